// The cashier's buttons of the consumption detail and deposit-style print-outs: each opens its report in
// the preview (answering the date question where the report asks one) with the figures of the window's
// stays.
#include "cashier/forms/UfrmJddxXiaoFeiInfo.h"
#include "cashier/forms/UfrmJzChaXun.h"
#include "cashier/forms/UfrmTeamJzQuery.h"
#include "reports/UPXiaoFeiMingXiList.h"
#include "reports/UpfrmPreview.h"
#include "reports/Uqvreportmgr.h"
#include "tests/cashier/CashierDbFixture.h"
#include "tests/support/ModalSteps.h"
#include "tests/support/WindowControls.h"
#include "ui/html/UfrmSelectDate.h"

#include <QComboBox>
#include <QDateEdit>
#include <QTimer>
#include <QToolButton>

namespace {

// OutStay puts checked-out stays straight into the tables for the query windows, and OpenedPreview
// presses a button and sees the dialogs through. The tests mostly judge a report by whether a
// caption came back.
class MoneyReportButtons : public CashierDbTest {
protected:
    void SetUp() override
    {
        CashierDbTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        g_ReportMgr.ForgetMemoryPapers();
    }

    // Clicks the button, confirms the date question when one comes and closes the preview that opens;
    // the preview's caption, or nothing when none opened.
    QString OpenedPreview(QWidget *window, const char *button, const QString &grab = QString())
    {
        // Filled by the poll through its reference capture; it stays empty when no preview was
        // seen, which is what the callers test.
        QString title;
        // The poll has to be running before the click, because it is stopped as soon as Click
        // returns: the date question and the preview are both dealt with while the click is in
        // progress.
        vexotest::PollingStep poll([&] {
            // The question is confirmed with the dates it already shows. The early return leaves
            // the preview to a later round of the poll.
            if (FrmSelectDate() && FrmSelectDate()->isVisible()) {
                FrmSelectDate()->btnOk->click();
                return;
            }
            // A preview that is still generating is passed over and met again in a later round, so
            // the caption and the picture come from a finished one.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *p = qobject_cast<Tpfrmpreview *>(w); p && p->isVisible() && !p->Generating()) {
                    title = p->windowTitle();
                    if (!grab.isEmpty()) {
                        p->resize(1000, 760);
                        SaveGrab(*p, grab);
                    }
                    vexotest::Click(p, "tbnClose");
                }
        });
        Click(window, button);
        poll.Stop();
        return title;
    }

    // A team number above 0 makes the stay one of the group 会议团, and 0 makes it a 散客 stay.
    void OutStay(int djlsh, const QString &room, int team, const QDateTime &jzTime)
    {
        InsertRoom(room);
        StayRow s;
        s.djlsh = djlsh;
        s.room = room;
        s.teamId = team;
        s.jddx = team > 0 ? QStringLiteral("会议团") : QStringLiteral("散客");
        InsertStay(s, "LvKeJieZhangJiLu");
        TqvSqlParams p;
        p.Add("t", jzTime, ftDateTime).Add("d", djlsh, ftInteger);
        // The time and the amounts are written after the insert, found by djlsh, so each call
        // needs a number of its own. Charge and payment are both 180.
        Exec("update LvKeJieZhangJiLu set jzTime = :t, zsFei = 180, jzMoney = 180 where djlsh = :d", p);
    }
};

} // namespace

TEST_P(MoneyReportButtons, TheInHouseListOpensTheConsumptionAndDepositReports)
{
    InsertRoom("301");
    TRoomOption stay = NewStay("301", dmConnect->GetServerTime().addDays(-1));
    CheckIn(stay);
    // The deposit is booked under the stay's djlsh, so the check-in comes first.
    InsertDeposit(stay.djlsh, 300);
    TfrmJddxXiaoFeiInfo *f = ShowFrmJddxXiaoFeiInfo(nullptr, false);
    ASSERT_NE(f, nullptr);
    vexotest::Click(f, "BtnReFresh");
    EXPECT_FALSE(OpenedPreview(f, "tbnMingXiList", QStringLiteral("rpt-xf-button")).isEmpty());
    // The report recomputed the stay: its lodging charge is stored.
    EXPECT_GT(Money("select zsFei from RuZhuDengJi where djlsh = :d", stay.djlsh), 0.0);
    EXPECT_FALSE(OpenedPreview(f, "tbnXiaoFeiLeiJi").isEmpty());
    EXPECT_FALSE(OpenedPreview(f, "tbnYaJinStyle").isEmpty());
    EXPECT_TRUE(Prompt().errors.empty()) << Prompt().LastError().toStdString();
}

TEST_P(MoneyReportButtons, TheCheckOutQueriesOpenTheConsumptionReportOfTheirStays)
{
    // A fixed day lets both windows be set to exactly the day of the stays, whenever the test
    // runs.
    const QDateTime t = At("2024-05-10 10:00:00");
    OutStay(1, "101", 0, t);
    OutStay(2, "102", 9, t);
    InsertTeam(9, QStringLiteral("会议团"), "TuanDuiHuiYiJieZhangJiLu");

    TfrmJzChaXun q(nullptr, false);
    vexotest::Find<QDateEdit>(q, "DateTimePickerFrom")->setDate(t.date());
    vexotest::Find<QDateEdit>(q, "DateTimePickerTo")->setDate(t.date());
    // The field is chosen by its stored data and not by its caption or position; MatchFixedString
    // compares without regard to case.
    vexotest::Find<QComboBox>(q, "ComboBoxField")
        ->setCurrentIndex(vexotest::Find<QComboBox>(q, "ComboBoxField")
                              ->findData(QStringLiteral("jzTime"), Qt::UserRole, Qt::MatchFixedString));
    q.RunQuery();
    ASSERT_TRUE(vexotest::GridRows(q, "DBGridEh")->Active());
    EXPECT_FALSE(OpenedPreview(&q, "tbnXiaoFeiMingXi").isEmpty());

    TfrmTeamJzQuery team(nullptr);
    vexotest::Find<QDateEdit>(team, "DateFrom")->setDate(t.date());
    vexotest::Find<QDateEdit>(team, "DateTo")->setDate(t.date());
    vexotest::Click(team, "BitBtnQuery");
    // Two stays were checked out, but only stay 2 belongs to a team, so the team query lists one
    // row.
    ASSERT_EQ(vexotest::GridRows(team, "DBGridJDDX")->RecordCount(), 1);
    EXPECT_FALSE(OpenedPreview(&team, "tbnXiaoFeiMingXi").isEmpty());
    EXPECT_TRUE(Prompt().errors.empty()) << Prompt().LastError().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Gui, MoneyReportButtons, ::testing::Values(CoreBackend::Sqlite), CoreBackendName);
