/*
 * Log window for the status reports of the capture. The constructor registers the window as the
 * current instance and as the sink for reports; the destructor clears the sink before the window
 * is gone. CommInfoForm creates the instance on demand, FrmCommInfo only looks it up.
 */
#include "capture/forms/Ufrmcomminfo.h"

#include "capture/UJfThread.h"
#include "capture/forms/ui_Ufrmcomminfo.h"

#include <QDateTime>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace {
QPointer<TfrmCommInfo> frmCommInfo;
} // namespace

TfrmCommInfo *FrmCommInfo()
{
    return frmCommInfo;
}

namespace {
// Red sits in the low byte: 0x00C08040 gives red 64, green 128 and blue 192.
QColor FromColorRef(unsigned c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
} // namespace

TfrmCommInfo::TfrmCommInfo(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::TfrmCommInfo>())
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("通讯状态"));
    setWindowFlag(Qt::Tool, parent == nullptr);
    QPalette pal = ui->RichEditMsg->palette();
    pal.setColor(QPalette::Base, QColor(0, 128, 128)); // teal
    pal.setColor(QPalette::Text, Qt::white);
    ui->RichEditMsg->setPalette(pal);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    ui->RichEditMsg->setFont(font);
    ui->RichEditMsg->setPlainText(QString());
    SetCommInfoSink([this](const QString &text, unsigned colour) { AddInfo(text, colour); });
    frmCommInfo = this;
}

TfrmCommInfo::~TfrmCommInfo()
{
    SetCommInfoSink(nullptr);
    if (frmCommInfo == this)
        frmCommInfo = nullptr;
}

QLabel *TfrmCommInfo::PanelTitle() const
{
    return ui->PanelTitle;
}

QTextEdit *TfrmCommInfo::RichEditMsg() const
{
    return ui->RichEditMsg;
}

void TfrmCommInfo::AddInfo(const QString &text, unsigned colour)
{
    QTextEdit *edit = ui->RichEditMsg;
    QTextDocument *doc = edit->document();
    edit->setUpdatesEnabled(false);
    // Trimming comes before the append, so the log may pass the limit until the next report: 99
    // lines kept plus time, one line of text and separator make 102.
    while (doc->blockCount() >= 100) {
        QTextCursor c(doc->firstBlock());
        c.select(QTextCursor::BlockUnderCursor);
        c.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    QTextCursor c(doc);
    c.movePosition(QTextCursor::End);
    QTextCharFormat fmt;
    fmt.setForeground(FromColorRef(colour));
    const QString time = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QString body = text;
    // The pair is replaced first; otherwise its carriage return would become a second line break.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    c.insertText(QStringLiteral("\n更新时间：") + time + QLatin1Char('\n') + body, fmt);
    QTextCharFormat plain;
    plain.setForeground(Qt::white);
    c.insertText(QStringLiteral("\n") + QString(34, QLatin1Char('-')), plain);
    edit->setUpdatesEnabled(true);
    edit->verticalScrollBar()->setValue(edit->verticalScrollBar()->maximum());
}

TfrmCommInfo *CommInfoForm()
{
    // The result of new is not lost: the constructor stores the window in frmCommInfo, which is
    // returned below.
    if (!frmCommInfo)
        new TfrmCommInfo(nullptr);
    return frmCommInfo;
}
