// The buttons and menu commands that open the in-house and checked-out consumption reports: each opens
// the preview of its report (the date dialog first for the settlement-style totals, nothing when it is
// cancelled), the in-house room consumption only when there are rooms, and the member's history hides
// the points window while the preview shows.
#include "cashier/forms/UfrmAgreePointsInfo.h"
#include "cashier/forms/UfrmJddxXiaoFeiInfo.h"
#include "cashier/forms/UfrmJzChaXun.h"
#include "core/UqvSubsystemLinks.h"
#include "hotel/UAgreeReward.h"
#include "reports/UPRoomList.h"
#include "reports/UReportLinks.h"
#include "reports/UpfrmPreview.h"
#include "reports/Uqvreportmgr.h"
#include "tests/cashier/CashierDbFixture.h"
#include "tests/support/ModalSteps.h"
#include "tests/support/WindowControls.h"
#include "ui/html/UfrmSelectDate.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Clicks the buttons and runs the menu commands against a seeded database, then checks the report
// behind the preview that opened. Each test seeds stays with InHouse or Out and passes its click
// or command to Preview, which returns the TqvReport it caught. Preview polls only while the
// action runs, so the windows have to be answered before the action returns. The returned
// shared_ptr keeps the report readable after its window has been told to close.
class ConsumptionButtons : public CashierDbTest {
protected:
    void SetUp() override
    {
        CashierDbTest::SetUp();
        // A skip or fatal failure inside the base SetUp only leaves that function, so it is tested
        // here before the set-up goes on.
        if (IsSkipped() || HasFailure())
            return;
        g_ReportMgr.ForgetMemoryPapers();
    }

    // Runs the action and closes the preview it opens (answering the date dialog when one shows, or
    // cancelling it); the report shown, null when none.
    std::shared_ptr<TqvReport> Preview(const std::function<void()> &action, bool acceptDate = true,
                                       std::function<void()> whileShown = {})
    {
        std::shared_ptr<TqvReport> shown;
        // The step runs again and again during the action, handling one window state per pass.
        vexotest::PollingStep timer([&] {
            if (FrmSelectDate() && FrmSelectDate()->isVisible()) {
                // The fixed day keeps the run independent of today's date; it is set before a
                // cancel too, where it has no effect on the expected result.
                FrmSelectDate()->DatePicker->setDate(QDate(2024, 3, 15));
                (acceptDate ? FrmSelectDate()->btnOk : FrmSelectDate()->btnCancel)->click();
                // The preview can only follow once the dialog is answered, so it is left to a
                // later pass.
                return;
            }
            // The test on shown limits this to the first visible preview, so a later pass does not
            // run whileShown or click close a second time.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *p = qobject_cast<Tpfrmpreview *>(w); p && p->isVisible() && !shown) {
                    shown = p->Report();
                    // Called before the close click, while the preview is still visible, so the
                    // callback can look at the state of other windows.
                    if (whileShown)
                        whileShown();
                    p->FinishLayout();
                    vexotest::Click(p, "tbnClose");
                }
        });
        action();
        // Stopped before returning, because the step's lambda refers to locals and parameters of
        // this call.
        timer.Stop();
        return shown;
    }
    // A missing report gives an empty title, so a title comparison fails with a message instead of
    // dereferencing null.
    static QString Title(const std::shared_ptr<TqvReport> &r) { return r ? r->ReportTitle : QString(); }

    void InHouse(int djlsh, const QString &room)
    {
        InsertRoom(room);
        StayRow s;
        s.djlsh = djlsh;
        s.room = room;
        InsertStay(s);
    }
    // Writes the stay straight into LvKeJieZhangJiLu, then stamps it as checked out at the current
    // server time with an amount of 100. An empty member stands for a stay without an agreement
    // code. No room row is inserted, unlike InHouse.
    void Out(int djlsh, const QString &room, const QString &member)
    {
        StayRow s;
        s.djlsh = djlsh;
        s.room = room;
        InsertStay(s, QStringLiteral("LvKeJieZhangJiLu"));
        TqvSqlParams p;
        p.Add("t", dmConnect->GetServerTime(), ftDateTime).Add("a", member, ftString).Add("d", djlsh, ftInteger);
        Exec("update LvKeJieZhangJiLu set jzTime = :t, jzMoney = 100, AgreementCode = :a where djlsh = :d", p);
    }
};

} // namespace

TEST_P(ConsumptionButtons, InHouseListOpensTheRoomListAndTheRoomConsumption)
{
    TfrmJddxXiaoFeiInfo *f = ShowFrmJddxXiaoFeiInfo(nullptr, false);
    vexotest::Click(f, "BtnReFresh");
    // No room in house: the room consumption opens nothing, the room list shows its heads.
    EXPECT_EQ(Preview([&] { Child<QToolButton>(f, "tbnXiaoFeiList")->click(); }), nullptr);
    EXPECT_EQ(Title(Preview([&] { Child<QToolButton>(f, "tbnRoomList")->click(); })), QStringLiteral("在住房间列表"));

    // The numbers run against the rooms on purpose: stay 1 is in 102 and stay 2 in 101. Ordered by
    // djlsh the first row is 102, ordered by room it would be 101, so the check on row 0 below
    // tells the two orders apart.
    InHouse(1, "102");
    InHouse(2, "101");
    // The window was filled while the house was empty, so it has to be refreshed to see the two
    // new stays.
    vexotest::Click(f, "BtnReFresh");
    const auto cards = Preview([&] { Child<QToolButton>(f, "tbnXiaoFeiList")->click(); });
    EXPECT_EQ(Title(cards), QStringLiteral("在住客房消费明细表"));
    // Guards the dereference below, since Title accepts a null report without complaint.
    ASSERT_TRUE(cards && cards->table);
    EXPECT_EQ(cards->table->rows.size(), 2u);
    // The room list follows the order of the room grid.
    const auto shown = Preview([&] { Child<QToolButton>(f, "tbnRoomList")->click(); });
    auto *list = dynamic_cast<TPRoomList *>(shown.get());
    // The cast gives null both when no preview opened and when the report has another type, so one
    // check covers both.
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->OrderField, QStringLiteral("djlsh"));
    EXPECT_EQ(list->table->Value(0, QStringLiteral("RoomNum")).toString(), QStringLiteral("102"));
    EXPECT_TRUE(Prompt().errors.empty());
}

TEST_P(ConsumptionButtons, CheckOutRecordsOpenTheHistoryAndTheRoomList)
{
    Out(1, "101", QString());
    // Room 101 is used twice, so the three rows expected from both reports count stays; counting
    // distinct rooms would give two.
    Out(2, "101", QString());
    Out(3, "102", QString());
    TfrmJzChaXun f(nullptr, false);
    // Both ends of the range are the server's day, because Out stamps jzTime with server time and
    // not with the local clock.
    vexotest::Find<QDateEdit>(f, "DateTimePickerFrom")->setDate(dmConnect->GetServerTime().date());
    vexotest::Find<QDateEdit>(f, "DateTimePickerTo")->setDate(dmConnect->GetServerTime().date());
    // The field is picked by the column name kept in the item data, so the test does not depend on
    // the caption shown or on its position.
    vexotest::Find<QComboBox>(f, "ComboBoxField")
        ->setCurrentIndex(vexotest::Find<QComboBox>(f, "ComboBoxField")
                              ->findData(QStringLiteral("jzTime"), Qt::UserRole, Qt::MatchFixedString));
    f.RunQuery();
    const auto history = Preview([&] { Child<QToolButton>(&f, "tbnXiaoFeiLeiJi")->click(); });
    EXPECT_EQ(Title(history), QStringLiteral("历史消费累计"));
    ASSERT_TRUE(history);
    EXPECT_EQ(history->table->rows.size(), 3u);
    const auto rooms = Preview([&] { Child<QToolButton>(&f, "tbnKeFangMingXi")->click(); });
    EXPECT_EQ(Title(rooms), QStringLiteral("结帐客房明细表"));
    ASSERT_TRUE(rooms);
    EXPECT_EQ(rooms->table->rows.size(), 3u);
    EXPECT_TRUE(Prompt().errors.empty()) << Prompt().LastError().toStdString();
}

TEST_P(ConsumptionButtons, MemberHistoryHidesThePointsWindowWhileItShows)
{
    Out(1, "101", QStringLiteral("M1"));
    // The stay of M2 is there to be left out: a history limited to M1 has one row, an unfiltered
    // one would have two.
    Out(2, "102", QStringLiteral("M2"));
    TAgreeReward reward;
    reward.AgreementCode = QStringLiteral("M1");
    TfrmAgreePointsInfo *points = ShowFrmAgreePointsInfo(nullptr, &reward, QPoint(10, 10));
    // The guard turns null if the window is destroyed during the preview, so the later checks fail
    // cleanly instead of using a dangling pointer.
    QPointer<TfrmAgreePointsInfo> guard(points);
    bool hiddenMeanwhile = false;
    const auto history = Preview([&] { Child<QToolButton>(points, "tbnXiaoFeiInfo")->click(); }, true,
                                 [&] { hiddenMeanwhile = guard && !guard->isVisible(); });
    EXPECT_EQ(Title(history), QStringLiteral("历史消费累计"));
    ASSERT_TRUE(history);
    EXPECT_EQ(history->table->rows.size(), 1u);
    EXPECT_TRUE(hiddenMeanwhile);
    ASSERT_TRUE(guard);
    EXPECT_TRUE(guard->isVisible());
    CloseFrmAgreePointsInfo();
}

TEST_P(ConsumptionButtons, MenuCommandsOpenTheDayListAndTheStyleTotals)
{
    TqvSubsystemLinks links;
    InstallReportLinks(links);
    // Checked first because value() on a missing name returns an empty function, which must not be
    // called.
    ASSERT_TRUE(links.MenuCommands.contains(QStringLiteral("NZzDrXiaoFei")));
    ASSERT_TRUE(links.MenuCommands.contains(QStringLiteral("NDrJzStyleTongJi")));
    EXPECT_EQ(Title(Preview([&] { links.MenuCommands.value(QStringLiteral("NZzDrXiaoFei"))(nullptr); })),
              QStringLiteral("在住旅客当日消费"));
    EXPECT_EQ(Title(Preview([&] { links.MenuCommands.value(QStringLiteral("NDrJzStyleTongJi"))(nullptr); })),
              QStringLiteral("结帐方式统计表"));
    // With the date cancelled the polling step sees no preview, so the result stays null.
    EXPECT_EQ(Preview([&] { links.MenuCommands.value(QStringLiteral("NDrJzStyleTongJi"))(nullptr); }, false), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Gui, ConsumptionButtons, ::testing::Values(CoreBackend::Sqlite), CoreBackendName);
