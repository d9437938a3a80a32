/*
 * Checks the operation log viewer: the window records its own opening, then shows the stored log
 * with that entry last and scrolled into view. CreateTraceInfo ties one entering and one leaving
 * line to the life of a window, and the viewer goes through the same log. Each test works in its
 * own temporary folders, so line counts start from an empty log.
 */
#include "core/UTraceInfo.h"
#include "core/Uqvappbase.h"
#include "core/forms/Ufrmmachinelog.h"
#include "tests/support/ModalSteps.h"
#include "tests/support/VexoTestSupport.h"
#include "tests/support/WindowControls.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>

namespace {
void WriteSomeLines()
{
    for (const char *caption : {"房态图", "散客登记", "结帐"}) {
        QWidget form;
        form.setWindowTitle(QString::fromUtf8(caption));
        // The form dies at the end of each pass, which adds the leaving line; one call of this
        // function therefore writes six lines.
        CreateTraceInfo(&form);
    }
}
} // namespace

TEST(GuiMachineLog, ShowsTheWholeLogEndingWithItsOwnEntryLine)
{
    vexotest::TempFolders folders;
    vexotest::FixedClock clock(QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)));
    for (int i = 0; i < 20; ++i)
        WriteSomeLines();

    TfrmMachineLog form;
    EXPECT_EQ(form.objectName(), "frmMachineLog");
    EXPECT_EQ(form.windowTitle(), "操作日志");
    auto *memo = form.findChild<QPlainTextEdit *>("Memo");
    ASSERT_EQ(memo, vexotest::Find<QPlainTextEdit>(form, "Memo"));
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::NoWrap);

    const QStringList shown = memo->toPlainText().split('\n');
    // 20 calls, 3 windows each, 2 lines per window: 120 lines, plus the viewer's own entry makes
    // 121.
    ASSERT_EQ(shown.size(), 20 * 3 * 2 + 1);
    EXPECT_FALSE(shown.first().startsWith(QChar(0xFEFF)));
    EXPECT_FALSE(memo->toPlainText().contains('\r'));
    EXPECT_EQ(shown.first(),
              "2026-05-06 07:08:09，" + QString(20, '-') + "进入" + QString("窗口，").leftJustified(16) + "房态图。");
    EXPECT_EQ(shown.last(),
              "2026-05-06 07:08:09，" + QString(20, '-') + "进入" + QString("窗口，").leftJustified(16) + "操作日志。");

    form.show();
    QApplication::processEvents();
    EXPECT_EQ(memo->verticalScrollBar()->value(), memo->verticalScrollBar()->maximum());
    const QString shot = qEnvironmentVariable("VEXO_SCREENSHOT_DIR");
    if (!shot.isEmpty())
        form.grab().save(shot + "/machinelog.png");
}

TEST(GuiMachineLog, MissingLogShowsOnlyTheViewersOwnLine)
{
    vexotest::TempFolders folders;
    TfrmMachineLog form;
    const QStringList shown = vexotest::Find<QPlainTextEdit>(form, "Memo")->toPlainText().split('\n');
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().endsWith("操作日志。"));
}

TEST(GuiMachineLog, ShowFunctionHoldsTheGlobalPointerOnlyWhileShown)
{
    vexotest::TempFolders folders;
    TfrmMachineLog *seen = nullptr;
    // Set up before the modal call below; it closes the viewer with reject() once visible,
    // otherwise ShowFrmMachineLog would not return.
    vexotest::PollingStep poll([&] {
        if (FrmMachineLog() && FrmMachineLog()->isVisible()) {
            seen = FrmMachineLog();
            FrmMachineLog()->reject();
        }
    });
    ShowFrmMachineLog(nullptr);
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(FrmMachineLog(), nullptr);

    // The viewer's own pair of lines is in the log now.
    QObject owner;
    TTraceInfo reader(&owner);
    QStringList lines;
    reader.LoadLog(lines);
    ASSERT_GE(lines.size(), 2);
    // Index 0 is the viewer's entering line, so its leaving line is at index 1.
    EXPECT_TRUE(lines[1].contains("退出窗口，"));
}
