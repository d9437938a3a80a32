/*
 * Shows the operation log in a modal, read-only text window. The constructor does the work: it
 * creates the trace object, has LoadLog fill a list of lines, joins them through DisplayText and
 * scrolls to the end. ShowFrmMachineLog sets frmMachineLog after construction, so FrmMachineLog
 * does not yet return the window while its log loads.
 */
#include "core/forms/Ufrmmachinelog.h"
#include "core/Uqvprompt.h"

#include "core/UTraceInfo.h"
#include "core/Uqvappbase.h"

#include <QApplication>
#include <QCursor>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>
#include <memory>

namespace {
QPointer<TfrmMachineLog> frmMachineLog;
} // namespace

TfrmMachineLog *FrmMachineLog()
{
    return frmMachineLog;
}

namespace {
// Restores the cursor on every path out of the loading.
// The lines as shown: without their CR LF, the first without the byte-order mark.
QString DisplayText(QStringList lines)
{
    if (!lines.isEmpty() && lines.first().startsWith(QChar(0xFEFF)))
        lines.first().remove(0, 1);
    for (QString &line : lines) {
        // A line "text\r\n" loses first the LF, then the CR. Left in place, they would add empty
        // lines to the breaks that join inserts.
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines.join(QLatin1Char('\n'));
}
} // namespace

TfrmMachineLog::TfrmMachineLog(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmMachineLog"));
    setWindowTitle(QStringLiteral("操作日志"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    resize(720, 480);

    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    // The log pads its columns with blanks: a fixed-pitch font keeps them under each other.
    Memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo);

    m_traceInfo = CreateTraceInfo(this);
    // Lets waiting events through first, as the loading below keeps this thread busy.
    QCoreApplication::processEvents();
    {
        TqvWaitCursor cursor;
        QStringList lines;
        m_traceInfo->LoadLog(lines);
        Memo->setPlainText(DisplayText(lines));
        Memo->moveCursor(QTextCursor::End);
        Memo->verticalScrollBar()->setValue(Memo->verticalScrollBar()->maximum());
    }
}

TfrmMachineLog::~TfrmMachineLog()
{
    // Also covers an exception out of exec, where the lines after it in ShowFrmMachineLog are
    // skipped.
    if (frmMachineLog == this)
        frmMachineLog = nullptr;
}

void ShowFrmMachineLog(QWidget *owner)
{
    auto form = std::make_unique<TfrmMachineLog>(owner);
    frmMachineLog = form.get();
    form->exec();
    form.reset();
    frmMachineLog = nullptr;
}
