// The night audit: eighteen numbered reports in their order; "生成报表" without a row says so and opens
// nothing; an entry opens its report while the window is out of sight, and the window comes back when the
// preview closes, also when the report fails; the menu command shows the window and frees it.
#include "core/UqvSubsystemLinks.h"
#include "reports/UReportLinks.h"
#include "reports/Ufrmnightaudit.h"
#include "reports/UpfrmPreview.h"
#include "reports/Uqvreportmgr.h"
#include "tests/hotel/StayDbFixture.h"
#include "tests/reports/ReportTestSupport.h"
#include "ui/html/UfrmSelectDate.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace {

class NightAudit : public StayDbTest {
protected:
    void SetUp() override
    {
        StayDbTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        g_ReportMgr.ForgetMemoryPapers();
    }

    // Clicks "生成报表" on a row; answers a date question, notes whether the window was hidden while the
    // preview showed and closes the preview. The caption of the preview that opened.
    QString Open(TfrmNightAudit &form, int row, bool *hiddenMeanwhile)
    {
        form.ListView1->setCurrentItem(form.ListView1->topLevelItem(row));
        QString title;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (frmSelectDate && frmSelectDate->isVisible()) {
                frmSelectDate->btnOk->click();
                return;
            }
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *p = qobject_cast<Tpfrmpreview *>(w); p && p->isVisible() && !p->Generating()) {
                    title = p->windowTitle();
                    *hiddenMeanwhile = !form.isVisible();
                    p->tbnCloseClick();
                }
        });
        poll.start();
        form.BtnGenReport->click();
        poll.stop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return title;
    }
};

} // namespace

TEST_P(NightAudit, ListsTheEighteenReportsAndOpensThemOutOfSight)
{
    TfrmNightAudit form(nullptr);
    form.show();
    ASSERT_EQ(form.ListView1->topLevelItemCount(), 18);
    EXPECT_EQ(form.ListView1->topLevelItem(0)->text(0), QStringLiteral("01 房态统计表"));
    EXPECT_EQ(form.ListView1->topLevelItem(3)->text(0), QStringLiteral("04 在住房间列表"));
    EXPECT_EQ(form.ListView1->topLevelItem(17)->text(0), QStringLiteral("18 结帐后付款方式明细表"));
    EXPECT_EQ(form.RowText(18), QString());

    // No row chosen: the message, and nothing opens.
    form.ListView1->setCurrentItem(nullptr);
    form.ListView1->clearSelection();
    form.BtnGenReport->click();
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

TEST_P(NightAudit, TheWindowComesBackWhenAReportFails)
{
    TfrmNightAudit form(nullptr);
    form.show();
    Exec("drop table FangJianSheZhi"); // the room reports cannot read their rooms
    form.ListView1->setCurrentItem(form.ListView1->topLevelItem(1));
    EXPECT_ANY_THROW(form.BtnGenReportClick());
    form.BtnGenReport->click(); // the button shows the error instead
    EXPECT_FALSE(Prompt().errors.empty());
    EXPECT_TRUE(form.isVisible());
}

TEST_P(NightAudit, TheMenuCommandShowsTheWindowAndFreesIt)
{
    TqvSubsystemLinks links;
    InstallReportLinks(links);
    ASSERT_TRUE(links.MenuCommands.contains(QStringLiteral("NNightAudit")));
    bool shown = false;
    QTimer::singleShot(0, [&] {
        shown = frmNightAudit && frmNightAudit->isVisible() && frmNightAudit->isModal();
        if (frmNightAudit)
            frmNightAudit->BtnClose->click();
    });
    links.MenuCommands.value(QStringLiteral("NNightAudit"))(nullptr);
    EXPECT_TRUE(shown);
    EXPECT_EQ(frmNightAudit, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Gui, NightAudit, ::testing::Values(CoreBackend::Sqlite), CoreBackendName);
