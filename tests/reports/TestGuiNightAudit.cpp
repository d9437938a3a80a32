// The night audit: eighteen numbered reports in their order; "生成报表" without a row says so and opens
// nothing; an entry opens its report while the window is out of sight, and the window comes back when the
// preview closes, also when the report fails; the menu command shows the window and frees it.
#include "core/UqvSubsystemLinks.h"
#include "reports/UReportLinks.h"
#include "reports/Ufrmnightaudit.h"
#include "reports/UpfrmPreview.h"
#include "reports/Uqvreportmgr.h"
#include "tests/reports/ReportStayDbTest.h"
#include "tests/reports/ReportTestSupport.h"
#include "tests/support/ModalSteps.h"
#include "tests/support/WindowControls.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/html/UfrmSelectDate.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <vector>

namespace {

class NightAudit : public ReportStayDbTest {
protected:
    // Clicks "生成报表" on a row; answers a date question, notes whether the window was hidden while the
    // preview showed and closes the preview. The caption of the preview that opened.
    QString Open(TfrmNightAudit &form, int row, bool *hiddenMeanwhile)
    {
        vexotest::Find<QTreeWidget>(form, "ListView1")
            ->setCurrentItem(vexotest::Find<QTreeWidget>(form, "ListView1")->topLevelItem(row));
        return Opened(
            form, [&] { vexotest::Find<QPushButton>(form, "BtnGenReport")->click(); }, hiddenMeanwhile);
    }

    // Runs `trigger`, answering a date question and closing the preview it opens as Open does.
    QString Opened(TfrmNightAudit &form, const std::function<void()> &trigger, bool *hiddenMeanwhile)
    {
        QString title;
        vexotest::PollingStep poll([&] {
            if (FrmSelectDate() && FrmSelectDate()->isVisible()) {
                FrmSelectDate()->btnOk->click();
                return;
            }
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *p = qobject_cast<Tpfrmpreview *>(w); p && p->isVisible() && !p->Generating()) {
                    title = p->windowTitle();
                    *hiddenMeanwhile = !form.isVisible();
                    vexotest::Click(p, "tbnClose");
                }
        });
        trigger();
        poll.Stop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return title;
    }
};

} // namespace

TEST_P(NightAudit, ListsTheEighteenReportsAndOpensThemOutOfSight)
{
    TfrmNightAudit form(nullptr);
    form.show();
    ASSERT_EQ(vexotest::Find<QTreeWidget>(form, "ListView1")->topLevelItemCount(), 18);
    EXPECT_EQ(vexotest::Find<QTreeWidget>(form, "ListView1")->topLevelItem(0)->text(0),
              QStringLiteral("01 房态统计表"));
    EXPECT_EQ(vexotest::Find<QTreeWidget>(form, "ListView1")->topLevelItem(3)->text(0),
              QStringLiteral("04 在住房间列表"));
    EXPECT_EQ(vexotest::Find<QTreeWidget>(form, "ListView1")->topLevelItem(17)->text(0),
              QStringLiteral("18 结帐后付款方式明细表"));
    EXPECT_EQ(form.RowText(18), QString());

    // No row chosen: the message, and nothing opens.
    vexotest::Find<QTreeWidget>(form, "ListView1")->setCurrentItem(nullptr);
    vexotest::Find<QTreeWidget>(form, "ListView1")->clearSelection();
    vexotest::Find<QPushButton>(form, "BtnGenReport")->click();
    ASSERT_FALSE(Prompt().told.empty());
    EXPECT_EQ(Prompt().told.back().text, QStringLiteral("请选择报表所在行或双击所在行。"));
    EXPECT_TRUE(form.isVisible());

    // Every entry opens a report; the window is hidden while it shows and back afterwards.
    InsertRoom("301", QStringLiteral("标准间"), 180);
    for (int row = 0; row < 18; ++row) {
        SCOPED_TRACE(form.RowText(row).toStdString());
        bool hidden = false;
        EXPECT_FALSE(Open(form, row, &hidden).isEmpty());
        EXPECT_TRUE(hidden);
        EXPECT_TRUE(form.isVisible());
    }
}

TEST_P(NightAudit, TheKeyboardMovesThroughTheWindowOpensARowWithEnterAndClosesWithEscape)
{
    InsertRoom("301", QStringLiteral("标准间"), 180);
    TfrmNightAudit form(nullptr);
    form.show();
    form.activateWindow();
    QApplication::setActiveWindow(&form);
    vexotest::Find<QTreeWidget>(form, "ListView1")->setFocus(Qt::TabFocusReason);
    vexotest::AwaitFocus(vexotest::Find<QTreeWidget>(form, "ListView1"));

    // Tab goes from the list through the buttons left to right and back to the list.
    const std::vector<QWidget *> order = {
        vexotest::Find<QPushButton>(form, "BtnGenReport"), vexotest::Find<QPushButton>(form, "BtnHelp"),
        vexotest::Find<QPushButton>(form, "BtnClose"), vexotest::Find<QTreeWidget>(form, "ListView1")};
    QWidget *from = vexotest::Find<QTreeWidget>(form, "ListView1");
    for (QWidget *next : order) {
        vexotest::PressKey(from, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
        from = next;
    }

    // Home and Down pick the second row; Enter opens its report as "生成报表" does.
    QTest::keyClick(vexotest::Find<QTreeWidget>(form, "ListView1"), Qt::Key_Home);
    QTest::keyClick(vexotest::Find<QTreeWidget>(form, "ListView1"), Qt::Key_Down);
    ASSERT_EQ(vexotest::Find<QTreeWidget>(form, "ListView1")
                  ->indexOfTopLevelItem(vexotest::Find<QTreeWidget>(form, "ListView1")->currentItem()),
              1);
    EXPECT_TRUE(vexotest::Find<QTreeWidget>(form, "ListView1")->currentItem()->isSelected());
    bool hidden = false;
    EXPECT_EQ(
        Opened(
            form, [&] { QTest::keyClick(vexotest::Find<QTreeWidget>(form, "ListView1"), Qt::Key_Return); }, &hidden),
        QStringLiteral("房态报表"));
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(form.isVisible());

    // Escape closes the window.
    QTest::keyClick(vexotest::Find<QTreeWidget>(form, "ListView1"), Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);

    // Enter on "关闭" closes the window, not opens the selected report.
    form.show();
    QApplication::setActiveWindow(&form);
    vexotest::Find<QPushButton>(form, "BtnClose")->setFocus(Qt::TabFocusReason);
    bool opened = false;
    vexotest::PollingStep watch([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<Tpfrmpreview *>(w); p && p->isVisible() && !p->Generating()) {
                opened = true;
                vexotest::Click(p, "tbnClose");
            }
    });
    QTest::keyClick(vexotest::Find<QPushButton>(form, "BtnClose"), Qt::Key_Return);
    watch.Stop();
    EXPECT_FALSE(opened);
    EXPECT_FALSE(form.isVisible());
}

TEST_P(NightAudit, TheWindowComesBackWhenAReportFails)
{
    TfrmNightAudit form(nullptr);
    form.show();
    Exec("drop table FangJianSheZhi"); // the room reports cannot read their rooms
    vexotest::Find<QTreeWidget>(form, "ListView1")
        ->setCurrentItem(vexotest::Find<QTreeWidget>(form, "ListView1")->topLevelItem(1));
    vexotest::Click(form, "BtnGenReport"); // the button shows the error
    EXPECT_FALSE(Prompt().errors.empty());
    EXPECT_TRUE(form.isVisible());
}

// The window keeps its modal run while a report shows out of sight: back and modal when the preview closes,
// closed later by the operator, and the window under it takes clicks afterwards.
TEST_P(NightAudit, TheWindowKeepsItsModalRunThroughAReport)
{
    QObject scope;
    uitest::CountingWindow main(QStringLiteral("主窗口"));
    InsertRoom("301", QStringLiteral("标准间"), 180);
    TfrmNightAudit form(&main);
    bool hiddenMeanwhile = false, back = false;
    QString title;
    uitest::OnNextModal(&scope, [&](QWidget *) {
        title = Open(form, 2, &hiddenMeanwhile);
        uitest::OnNextModal(&scope, [&](QWidget *modal) {
            back = modal == &form;
            vexotest::Click(form, "BtnClose");
        });
    });
    form.exec();
    EXPECT_FALSE(title.isEmpty()) << "no preview showed";
    EXPECT_TRUE(hiddenMeanwhile);
    EXPECT_TRUE(back) << "the window's run ended with the report";
    EXPECT_FALSE(form.isVisible());
    uitest::ClickAsUser(main.button);
    EXPECT_EQ(main.clicks, 1);
}

TEST_P(NightAudit, TheMenuCommandShowsTheWindowAndFreesIt)
{
    TqvSubsystemLinks links;
    InstallReportLinks(links);
    ASSERT_TRUE(links.MenuCommands.contains(QStringLiteral("NNightAudit")));
    bool shown = false;
    vexotest::OnNextModal([&](QWidget *) {
        shown = FrmNightAudit() && FrmNightAudit()->isVisible() && FrmNightAudit()->isModal();
        if (FrmNightAudit())
            vexotest::Find<QPushButton>(FrmNightAudit(), "BtnClose")->click();
    });
    links.MenuCommands.value(QStringLiteral("NNightAudit"))(nullptr);
    EXPECT_TRUE(shown);
    EXPECT_EQ(FrmNightAudit(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Gui, NightAudit, ::testing::Values(CoreBackend::Sqlite), CoreBackendName);
