// The grouped reports behind the cashier's buttons: "接待对象", "结帐单位" and "结帐方式" of the check-out
// records window preview the queried check-outs (and say "请先查询结帐记录." without a result); those of
// the in-house reminder list preview everybody in house.
#include "cashier/forms/UfrmJddxXiaoFeiInfo.h"
#include "cashier/forms/UfrmJzChaXun.h"
#include "core/UdmConnect.h"
#include "platform/db/UADODataSet.h"
#include "reports/UPJzStyleMasterDetail.h"
#include "reports/UpJDDXMasterDetail.h"
#include "reports/UpfrmPreview.h"
#include "reports/Uqvreportmgr.h"
#include "tests/cashier/CashierDbFixture.h"
#include "tests/support/ModalSteps.h"
#include "tests/support/WindowControls.h"

#include <QApplication>
#include <QComboBox>
#include <QTimer>

namespace {

// Press is the one entry point of the tests: it arms a step for the preview, clicks, and hands
// back the report. The step and Press talk through two members only: polling tells the step
// whether a press is under way, shown carries the report back.
class GuiMasterDetailButtons : public CashierDbTest {
protected:
    void SetUp() override
    {
        CashierDbTest::SetUp();
        // A skip or a fatal failure inside the base SetUp only returns from that function, so it
        // has to be looked for here before any more set-up is done.
        if (IsSkipped() || HasFailure())
            return;
        g_ReportMgr.ForgetMemoryPapers();
    }
    // Closes the next preview once laid out, as a step of the test (tests/support/ModalSteps.h), keeping its
    // report.
    void ClosePreview(const QString &png)
    {
        // The condition reads polling each time a window is tried, not once when the step is
        // armed, so a step whose press opened no preview matches nothing after that press has
        // ended.
        vexotest::OnNextWindowWhere([this](QWidget *w) { return polling && qobject_cast<Tpfrmpreview *>(w); },
                                    [this, png](QWidget *w) {
                                        auto *p = qobject_cast<Tpfrmpreview *>(w);
                                        // The layout is finished before the report is taken,
                                        // because the tests go on to read its groups and keys.
                                        p->FinishLayout();
                                        // The shared pointer keeps the report alive after the
                                        // preview is closed below.
                                        shown = p->Report();
                                        p->resize(1200, 800);
                                        SaveGrab(*p, png);
                                        p->close();
                                    });
    }
    // Presses the button and returns the report its preview showed (null when none opened).
    std::shared_ptr<TqvReport> Press(QWidget *window, const char *button)
    {
        shown.reset();
        // This must be set before the click: the step has to run while Click is still in progress,
        // since Press takes the result as soon as it returns.
        polling = true;
        ClosePreview(QStringLiteral("cash-") + QString::fromLatin1(button));
        Click(window, button);
        // A preview that has not opened by now never will: the click has returned.
        polling = false;
        // The exchange empties the member, so the caller holds the report and the next press
        // starts from null.
        return std::exchange(shown, nullptr);
    }
    std::shared_ptr<TqvReport> shown;
    bool polling = false;
};

} // namespace

TEST_P(GuiMasterDetailButtons, CheckOutRecordsPreviewTheQueriedCheckOuts)
{
    SetPolicy();
    // The team goes into the check-out table of teams, as its stay goes into the check-out table
    // of stays.
    InsertTeam(9, QStringLiteral("培训班"), QStringLiteral("TuanDuiHuiYiJieZhangJiLu"));
    StayRow a;
    a.djlsh = 31;
    a.room = QStringLiteral("301");
    a.jzDanWei = QStringLiteral("公司A");
    InsertStay(a, "LvKeJieZhangJiLu");
    // The second stay is a copy of the first, so whatever is not set below is the same in both.
    StayRow t = a;
    t.djlsh = 32;
    t.room = QStringLiteral("302");
    t.teamId = 9;
    t.jddx = QStringLiteral("培训班");
    t.jzStyle = QStringLiteral("挂帐");
    t.jzDanWei = QStringLiteral("团队"); // a team's stays pay as the team does
    InsertStay(t, "LvKeJieZhangJiLu");
    TqvSqlParams now;
    now.Add("t", dmConnect->GetServerTime(), ftDateTime);
    // Without a where clause both stays get the server's present time; the query further down is
    // run with the window's own date range, which the test leaves alone.
    Exec("update LvKeJieZhangJiLu set jzTime = :t", now);

    auto *window = new TfrmJzChaXun(nullptr, false);
    window->show();
    // Without a result nothing opens.
    ClearBalloon();
    EXPECT_EQ(Press(window, "tbnJDDX"), nullptr);
    EXPECT_EQ(Balloon(), QStringLiteral("请先查询结帐记录."));

    Click(window, "tbnChaXun");
    ASSERT_EQ(vexotest::GridRows(window, "DBGridEh")->RecordCount(), 2) << Prompt().LastError().toStdString();
    // The cast gives null both when no preview opened and when another kind of report did, so the
    // one assertion covers both.
    auto jddx = std::dynamic_pointer_cast<TPJDDXMasterDetail>(Press(window, "tbnJDDX"));
    ASSERT_NE(jddx, nullptr) << Prompt().LastError().toStdString();
    EXPECT_EQ(jddx->Form, 1);
    // Group 0 holds stay 31, which was given no team, and group 9 holds stay 32. Form is 1 here
    // and 0 for the in-house list.
    EXPECT_EQ(jddx->Groups(), (std::vector<int>{0, 9}));
    EXPECT_EQ(jddx->ConditionText, window->Option.ConditionText);
    auto unit = std::dynamic_pointer_cast<TPJZDWMasterDetail>(Press(window, "tbnJzDanWei"));
    ASSERT_NE(unit, nullptr);
    // Stay 31 names 公司A and stay 32 names 团队, so each unit comes with a 1.
    EXPECT_EQ(unit->Groups(),
              (std::vector<std::pair<QString, int>>{{QStringLiteral("公司A"), 1}, {QStringLiteral("团队"), 1}}));
    auto style = std::dynamic_pointer_cast<TPJzStyleMasterDetail>(Press(window, "tbnJZStyleMingXi"));
    ASSERT_NE(style, nullptr);
    // Stay 32 was set to 挂帐 and stay 31 keeps the fixture's style, which makes two keys.
    EXPECT_EQ(style->Keys.size(), 2);
    EXPECT_TRUE(Prompt().errors.empty()) << Prompt().LastError().toStdString();
    delete window;
}

TEST_P(GuiMasterDetailButtons, TheReminderListPreviewsEverybodyInHouse)
{
    SetPolicy();
    InsertRoom("101");
    InsertRoom("201");
    StayRow a;
    a.djlsh = 41;
    a.djTime = dmConnect->GetServerTime().addDays(-1);
    InsertStay(a);
    InsertTeam(9, QStringLiteral("培训班"));
    StayRow t = a;
    t.djlsh = 43;
    t.room = QStringLiteral("201");
    t.teamId = 9;
    t.jddx = QStringLiteral("培训班");
    InsertStay(t);
    InsertDeposit(41, 1000.0);

    TfrmJddxXiaoFeiInfo *list = ShowFrmJddxXiaoFeiInfo(nullptr, false);
    ASSERT_NE(list, nullptr);
    vexotest::Click(list, "BtnReFresh");
    auto jddx = std::dynamic_pointer_cast<TPJDDXMasterDetail>(Press(list, "btnJDDXList"));
    ASSERT_NE(jddx, nullptr) << Prompt().LastError().toStdString();
    EXPECT_EQ(jddx->Form, 0);
    EXPECT_EQ(jddx->Groups(), (std::vector<int>{0, 9}));
    EXPECT_TRUE(jddx->ConditionText.startsWith(QStringLiteral("所有在住旅客,查询时间:")));
    auto unit = std::dynamic_pointer_cast<TPJZDWMasterDetail>(Press(list, "btnJzDanWei"));
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->Form, 0);
    // The text must carry the time of the list's last refresh, to the second, and not the moment
    // the button was pressed.
    EXPECT_EQ(unit->ConditionText, QStringLiteral("所有在住旅客,查询时间:") +
                                       list->RefreshTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    auto style = std::dynamic_pointer_cast<TPJzStyleMasterDetail>(Press(list, "btnJzStyle"));
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->Keys, (QStringList{QStringLiteral("现金")}));
    // Neither stay sets a settlement style, so both fall under the single key 现金 and its group
    // counts 2.
    EXPECT_EQ(style->Groups().front().second, 2);
    EXPECT_TRUE(Prompt().errors.empty()) << Prompt().LastError().toStdString();
}

// A TEST_P suite runs only where it is instantiated; this one is given SQLite alone.
INSTANTIATE_TEST_SUITE_P(Gui, GuiMasterDetailButtons, ::testing::Values(CoreBackend::Sqlite), CoreBackendName);
