// Reservations: the conversion into an in-house team (one transaction that re-checks every room and
// deletes the reservation; a room let, removed or a reservation gone meanwhile changes nothing), the
// refresh of reserved rooms and marks, the reservations window (new reservation and its checks, the
// "today" tab, re-opening while open, conversion from the window) and the room-assignment dialog (ticks,
// refusals, a failed replacement that leaves the old rooms).
#include "tests/frontdesk/BoardDbFixture.h"
#include "tests/frontdesk/LinksScope.h"
#include "tests/support/WindowControls.h"

#include "core/UdmConnect.h"
#include "core/Uqvmessages.h"
#include "core/Uqvprompt.h"
#include "frontdesk/forms/UfrmSelectYuDingRoom.h"
#include "frontdesk/forms/UfrmYuDingInfo.h"
#include "hotel/URoomOption.h"
#include "hotel/UTuanDuiInfo.h"
#include "hotel/UYuDingInfo.h"
#include "platform/db/UADODataSet.h"
#include "tests/frontdesk/WindowGrab.h"
#include "ui/UDBCtrls.h"
#include "ui/UDBGridEh.h"
#include "ui/Uqvdatetimepicker.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Answers every question with `answer` and keeps what was asked, told and shown.
class RecordingPrompt : public TqvPrompt {
public:
    // The title, buttons and icon are ignored, so tests can check the wording of a question but
    // not how it was presented.
    bool Ask(const QString &text, const QString &, TqvMsgButtons, TqvMsgIcon) override
    {
        asked << text;
        return answer;
    }
    void Tell(const QString &text, const QString &, TqvMsgIcon) override { told << text; }
    void ShowError(const QString &text) override { errors << text; }
    // Yes by default, so conversions and deletions go through unless a test sets this to false
    // first.
    bool answer = true;
    QStringList asked, told, errors;
};

// Shared ground for the reservation tests: a recording prompt in place of the real one, a booking
// helper, and checks that read the tables directly. Tests work either on the conversion functions
// or through the windows, and both end in the same tables, so ExpectUnconverted serves both.
class Reservation : public BoardDbTest {
protected:
    void SetUp() override
    {
        BoardDbTest::SetUp();
        auto p = std::make_unique<RecordingPrompt>();
        // The plain pointer is taken before ownership moves into SetQvPrompt, because p is empty
        // afterwards. The call returns the prompt that was installed before, which is kept for
        // TearDown.
        prompt = p.get();
        m_previous = SetQvPrompt(std::move(p));
    }
    void TearDown() override
    {
        // The window goes first, while its prompt and the database are still there. Deleting null
        // does nothing, so tests that never open the window need no check.
        delete frmYuDingInfo();
        // Puts the earlier prompt back. The recording one is handed back by this call and
        // destroyed, so prompt must not be used after this line.
        SetQvPrompt(std::move(m_previous));
        BoardDbTest::TearDown();
    }

    // Inserts the reservation first, since its rooms refer to ydNumber. The head count is two per
    // room, so three rooms give 6, and a payment style is set only with a deposit above 0. The
    // stay is fixed at 1 to 3 June 2030.
    TYuDingInfo Booking(const char *name, const QStringList &rooms, double prePay = 0)
    {
        TYuDingInfo r;
        r.JDDX = QString::fromUtf8(name);
        r.jzDanWei = QStringLiteral("上海海天贸易有限公司");
        r.jzStyle = QStringLiteral("挂帐");
        r.ArrivedDate = At("2030-06-01 00:00:00");
        r.LeaveDate = At("2030-06-03 00:00:00");
        r.RenShu = 2 * int(rooms.size());
        r.lxRen = QStringLiteral("陈经理");
        r.lxPhone = QStringLiteral("13901234567");
        r.PrePay = prePay;
        r.PrePayStyle = prePay > 0 ? QStringLiteral("现金") : QString();
        r.Insert();
        // An empty list skips the rooms, which lets a test change the dates or the lock before it
        // reserves them itself.
        if (!rooms.isEmpty())
            ReserveRooms(r, rooms);
        return r;
    }
    int Count(const QString &sql) { return Int(sql); }
    // Turns a refusal into its message. Work that throws nothing gives an empty text, so comparing
    // the result with an expected message also fails when no refusal happened.
    template <class Work> static QString Failure(Work work)
    {
        try {
            work();
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    }
    // Nothing of a conversion was written.
    void ExpectUnconverted(const TYuDingInfo &r, int rooms)
    {
        // Only teams that came from a reservation carry a number above 0, so the seeded team does
        // not disturb the count.
        EXPECT_EQ(Count("select count(*) from TuanDuiHuiYiDengJi where ydNumber > 0"), 0);
        TqvSqlParams p;
        p.Add("ydNumber", r.ydNumber, ftInteger);
        EXPECT_EQ(Int("select count(*) from RuZhuDengJi where ydNumber = :ydNumber", p), 0);
        // Counts the whole deposit table, so this helper suits only tests that have recorded no
        // other deposits.
        EXPECT_EQ(Count("select count(*) from YaJinJiLu"), 0);
        EXPECT_EQ(Int("select count(*) from YuDingInfo where ydNumber = :ydNumber", p), 1);
        // The reservation must survive with the rooms it had, which is why the caller passes their
        // number.
        EXPECT_EQ(Int("select count(*) from YuDingRoom where ydNumber = :ydNumber", p), rooms);
    }
    // Reads the reservation back from the database, so the conversion starts from the stored
    // values and not from the object a test has been holding.
    TYuDingInfo Reload(int ydNumber)
    {
        TADOQuery q(dmConnect->ADOConnection.get());
        q.SQL.SetText("select * from YuDingInfo where ydNumber = :n");
        q.Parameters.ParamByName("n")->Value = ydNumber;
        q.Open();
        TYuDingInfo r;
        r.LoadFromDataSet(&q);
        return r;
    }
    // Not owned here; valid from SetUp until TearDown puts the earlier prompt back.
    RecordingPrompt *prompt = nullptr;

private:
    std::unique_ptr<TqvPrompt> m_previous;
};

TEST_P(Reservation, ConversionLetsEveryRoomToTheNewTeamWithItsDeposit)
{
    SeedHotel();
    TYuDingInfo r = Booking("江南商务考察团", {"108", "204", "301"}, 1500);
    // The time of day is deliberately not midnight: the team must take the arrival day at 00:00,
    // while each stay must take this exact moment.
    const QDateTime now = At("2030-06-01 15:42:10");
    TTuanDuiInfo team;
    QList<TRoomOption> stays;
    QStringList checked;
    // The first of two steps: it checks the rooms and fills team and stays, which the second step
    // writes. The callback receives the room numbers as they are checked.
    PrepareReservationConversion(Reload(r.ydNumber), now, team, stays, [&](const QString &room) { checked << room; });
    // Sorted so that the order in which the rooms are checked does not matter.
    checked.sort();
    EXPECT_EQ(checked, (QStringList{"108", "204", "301"}));
    ASSERT_EQ(stays.size(), 3);
    EXPECT_EQ(team.djTime, At("2030-06-01 00:00:00"));
    // The returned number is the key for the checks that follow: one team row, three stays and the
    // deposit all have to carry it.
    const int teamId = TurnReservationIntoTeam(Reload(r.ydNumber), team, stays);
    ASSERT_GT(teamId, 0);
    TqvSqlParams p;
    p.Add("Tuandui_id", teamId, ftInteger);
    EXPECT_EQ(Int("select count(*) from TuanDuiHuiYiDengJi where Tuandui_id = :Tuandui_id", p), 1);
    EXPECT_EQ(Int("select count(*) from RuZhuDengJi where Tuandui_id = :Tuandui_id", p), 3);
    for (const char *room : {"108", "204", "301"}) {
        // Each room must be in state 2 with its BookStyle back at 0, so the reservation mark has
        // to go along with the reservation.
        EXPECT_EQ(StateOf(QString::fromLatin1(room)), 2) << room;
        TqvSqlParams q;
        q.Add("RoomNum", QString::fromLatin1(room), ftString);
        EXPECT_EQ(Int("select BookStyle from FangJianSheZhi where RoomNum = :RoomNum", q), 0) << room;
    }
    // Compares the sum, so the check holds however the 1500 is spread over deposit rows.
    EXPECT_DOUBLE_EQ(Float("select sum(YaJin) from YaJinJiLu where Tuandui_id = :Tuandui_id", p), 1500.0);
    EXPECT_EQ(Count("select count(*) from YuDingInfo where JDDX = '江南商务考察团'"), 0);
    EXPECT_EQ(Count("select count(*) from YuDingRoom where RoomNum in ('108', '204', '301')"), 0);
    TRoomOption stay;
    ASSERT_TRUE(stay.LoadByRoomNum(QStringLiteral("204"), QStringLiteral("RuZhuDengJi")));
    EXPECT_EQ(stay.djTime, now);
    EXPECT_EQ(stay.JDDX, QStringLiteral("江南商务考察团"));
    // With no member code on this reservation, 204 is charged its own price of 280.
    EXPECT_DOUBLE_EQ(stay.FangJia, 280.0);
    // A member reservation takes the member price of a level where one is set.
    Exec("insert into AgreementRoomPrice (AgreementCode, RoomLevel, FangJia) values ('M01', '标准间', 150)");
    // Booking sets no member code, so it is added and stored with Update; the Reload below would
    // not see it otherwise.
    TYuDingInfo member = Booking("会员协议团", {"101"});
    member.AgreementCode = QStringLiteral("M01");
    member.Update();
    // Emptied before reuse, so that stays of the first team cannot be carried into the second.
    stays.clear();
    PrepareReservationConversion(Reload(member.ydNumber), now, team, stays);
    TurnReservationIntoTeam(Reload(member.ydNumber), team, stays);
    ASSERT_TRUE(stay.LoadByRoomNum(QStringLiteral("101"), QStringLiteral("RuZhuDengJi")));
    // The member price of 150 is charged, while stdFangJia keeps the ordinary price of 180 beside
    // it.
    EXPECT_DOUBLE_EQ(stay.FangJia, 150.0);
    EXPECT_DOUBLE_EQ(stay.stdFangJia, 180.0);
    // The same name may not come in twice.
    TYuDingInfo again = Booking("江南商务考察团", {"201"});
    EXPECT_TRUE(Failure([&] {
                    PrepareReservationConversion(Reload(again.ydNumber), now, team, stays);
                }).startsWith(QStringLiteral("接待对象 江南商务考察团 已经存在")));
}

TEST_P(Reservation, ConversionRefusalsChangeNothing)
{
    SeedHotel();
    const QDateTime now = At("2030-06-01 15:00:00");
    // Check pass: a room that is let or waiting for cleaning is named with its state.
    {
        // 101 is free and 102 is let, so one unsuitable room is enough to refuse the whole
        // reservation.
        TYuDingInfo r = Booking("东方旅行社", {"101", "102"});
        TTuanDuiInfo team;
        QList<TRoomOption> stays;
        EXPECT_EQ(Failure([&] { PrepareReservationConversion(Reload(r.ydNumber), now, team, stays); }),
                  QStringLiteral("102 房间当前为 %1 房,不能转为在住房间，请重新安排房间。").arg(RoomStateName(1)));
        // Removed so that the next booking starts without this one's hold on its rooms.
        DeleteReservation(r.ydNumber);
        TYuDingInfo c = Booking("东方旅行社二团", {"106"});
        EXPECT_EQ(Failure([&] { PrepareReservationConversion(Reload(c.ydNumber), now, team, stays); }),
                  QStringLiteral("106 房间当前为 %1 房,不能转为在住房间，请重新安排房间。").arg(RoomStateName(5)));
        DeleteReservation(c.ydNumber);
    }
    // Inside the transaction: what another desk did between the check and the confirmation.
    struct Case {
        // Each case pairs an action that happens between the two conversion steps with the refusal
        // it must cause. The messages are compared by their beginning, so the variable rest can be
        // left out.
        const char *what;
        std::function<void(const TYuDingInfo &)> meanwhile;
        const char *message; // start of the refusal
    } cases[] = {
        {"room let meanwhile",
         [this](const TYuDingInfo &) {
             StayRow s;
             // The number 50 is what the clean-up at the end of the loop deletes by.
             s.djlsh = 50, s.room = "204", s.guest = QStringLiteral("刘洋");
             InsertStay(s);
         },
         " 204 房间已经被出租"},
        {"room removed meanwhile",
         [this](const TYuDingInfo &) { Exec("delete from FangJianSheZhi where RoomNum = '204'"); },
         "房间设置中没有该房间：204"},
        {"reservation deleted meanwhile", [](const TYuDingInfo &r) { DeleteReservation(r.ydNumber); }, "预定号为"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TYuDingInfo r = Booking("华北会议团", {"108", "204"}, 800);
        TTuanDuiInfo team;
        QList<TRoomOption> stays;
        // This step must succeed, with both rooms still free. The refusal checked below can then
        // come only from the writing step.
        PrepareReservationConversion(Reload(r.ydNumber), now, team, stays);
        c.meanwhile(r);
        // Passes r itself and not a reloaded copy, because in the last case the stored row no
        // longer exists.
        const QString failure = Failure([&] { TurnReservationIntoTeam(r, team, stays); });
        EXPECT_TRUE(failure.startsWith(QString::fromUtf8(c.message))) << failure.toStdString();
        EXPECT_EQ(Count("select count(*) from TuanDuiHuiYiDengJi where JDDX = '华北会议团'"), 0);
        EXPECT_EQ(Count("select count(*) from RuZhuDengJi where JDDX = '华北会议团'"), 0);
        EXPECT_EQ(Count("select count(*) from YaJinJiLu"), 0);
        // Room 108 is free in all three cases and the trouble lies elsewhere, so state 0 shows
        // that no partial letting was left behind.
        EXPECT_EQ(StateOf("108"), 0);
        // A deleted reservation has no row to count, and ExpectUnconverted requires exactly one,
        // so that case skips both the check and the deletion.
        if (std::string(c.what) != "reservation deleted meanwhile") {
            ExpectUnconverted(r, 2);
            DeleteReservation(r.ydNumber);
        }
        // Put the hotel back for the next case.
        Exec("delete from RuZhuDengJi where djlsh = 50");
        // Needed after the case that removed 204; in the other cases the room is still there and
        // inserting it again would duplicate it.
        if (Count("select count(*) from FangJianSheZhi where RoomNum = '204'") == 0)
            InsertRoom("204", QStringLiteral("豪华间"), 280);
        // Undoes the let state left by the inserted stay, since deleting the stay row alone does
        // not touch the room row.
        Exec("update FangJianSheZhi set RoomState = 0, djlsh = 0 where RoomNum = '204'");
    }
}

TEST_P(Reservation, RefreshKeepsEachRoomUnderItsReservationAndClearsStaleMarks)
{
    SeedHotel();
    TYuDingInfo a = Booking("甲公司年会", {"108"});
    TYuDingInfo b = Booking("乙公司培训", {"204"});
    // Takes the rows away behind the two room marks, so that the refresh has marks with nothing to
    // support them.
    Exec("delete from YuDingRoom where RoomNum in ('201', '202')"); // room marks left without a reservation
    Exec("update TuanDuiHuiYiDengJi set JDDX = JDDX");
    // The reservation is changed: it is now locked.
    Exec("update YuDingInfo set BeLockRoom = :lock where ydNumber = :n",
         TqvSqlParams().Add("lock", true, ftBoolean).Add("n", a.ydNumber, ftInteger));
    // Has to work in both directions: the new lock brings BookStyle 2 to 108 in both tables, 204
    // keeps its own reservation number, and the unsupported marks on 201 and 202 fall to 0.
    RefreshAllReservationRooms();
    EXPECT_EQ(Int("select ydNumber from FangJianSheZhi where RoomNum = '108'"), a.ydNumber);
    EXPECT_EQ(Int("select BookStyle from FangJianSheZhi where RoomNum = '108'"), 2);
    EXPECT_EQ(Int("select BookStyle from YuDingRoom where RoomNum = '108'"), 2);
    EXPECT_EQ(Int("select ydNumber from FangJianSheZhi where RoomNum = '204'"), b.ydNumber);
    EXPECT_EQ(Int("select BookStyle from FangJianSheZhi where RoomNum = '201'"), 0);
    EXPECT_EQ(Int("select BookStyle from FangJianSheZhi where RoomNum = '202'"), 0);
}

TEST_P(Reservation, WindowRecordsAReservationWithItsChecks)
{
    SeedHotel();
    Exec("insert into JzStyle (JzStyle) values ('现金')");
    Exec("insert into JzStyle (JzStyle) values ('挂帐')");
    Booking("远航国际旅行社", {"108", "204"}, 2000);
    // Returns with the window left open, unlike the modal pickers, so the test goes on using it.
    // The accessor gives the instance, and TearDown deletes it.
    ShowReservations(nullptr);
    TfrmYuDingInfo *form = frmYuDingInfo();
    ASSERT_NE(form, nullptr);
    form->showNormal();
    form->resize(1180, 720);
    QApplication::processEvents();
    // The same data set that the window edits. The test sets its fields directly and uses the
    // buttons for the actions.
    TDataSet *list = vexotest::GridRows(form, "DBGridYdInfo");
    ASSERT_TRUE(list->Active());
    EXPECT_EQ(list->RecordCount(), 1);
    EXPECT_EQ(vexotest::GridRows(form, "DBGridYdRooms")->RecordCount(), 2);
    EXPECT_EQ(vexotest::Find<QLabel>(form, "StatusRoomCount")->text(), QStringLiteral("2"));
    // Nothing is being edited yet, so there is nothing to apply. Starting a new reservation must
    // swap the two buttons.
    EXPECT_FALSE(vexotest::Find<QToolButton>(form, "tbnApply")->isEnabled());
    SnapshotWindow(form, QStringLiteral("reservations-browse"));

    // A new reservation starts today at 00:00 and leaves tomorrow.
    vexotest::Find<QToolButton>(form, "tbnNewYuDing")->click();
    EXPECT_EQ(list->State(), dsInsert);
    EXPECT_TRUE(vexotest::Find<QToolButton>(form, "tbnApply")->isEnabled());
    EXPECT_FALSE(vexotest::Find<QToolButton>(form, "tbnNewYuDing")->isEnabled());
    // The day comes from the server clock, not from this machine's, so the expected defaults do
    // not depend on the two agreeing.
    const QDate today = dmConnect->GetServerTime().date();
    EXPECT_EQ(list->FieldByName("ArrivedDate")->AsDateTime(), QDateTime(today, QTime(0, 0)));
    EXPECT_EQ(list->FieldByName("LeaveDate")->AsDateTime(), QDateTime(today.addDays(1), QTime(0, 0)));
    // The checks keep the row in insert state with the input.
    list->FieldByName("JDDX")->SetAsString(QStringLiteral("  散客 "));
    // The payer and the style are filled in so that the name 散客, with its spaces, is the one thing
    // left to refuse.
    list->FieldByName("jzDanWei")->SetAsString(QStringLiteral("个人"));
    list->FieldByName("jzStyle")->SetAsString(QStringLiteral("现金"));
    vexotest::Find<QToolButton>(form, "tbnApply")->click();
    EXPECT_EQ(list->State(), dsInsert);
    EXPECT_EQ(Count("select count(*) from YuDingInfo"), 1);
    list->FieldByName("JDDX")->SetAsString(QStringLiteral("星光婚宴"));
    // The name is now acceptable and the style blank; the style is put back afterwards so that
    // each later refusal has a single cause.
    list->FieldByName("jzStyle")->SetAsString(QString());
    vexotest::Find<QToolButton>(form, "tbnApply")->click();
    EXPECT_EQ(list->State(), dsInsert);
    list->FieldByName("jzStyle")->SetAsString(QStringLiteral("现金"));
    // Leaving before arriving.
    list->FieldByName("LeaveDate")->SetAsDateTime(QDateTime(today.addDays(-1), QTime(12, 0)));
    vexotest::Find<QToolButton>(form, "tbnApply")->click();
    EXPECT_EQ(list->State(), dsInsert);
    list->FieldByName("LeaveDate")->SetAsDateTime(QDateTime(today.addDays(1), QTime(0, 0)));
    list->FieldByName("PrePay")->SetAsFloat(-5);
    vexotest::Find<QToolButton>(form, "tbnApply")->click();
    EXPECT_EQ(list->State(), dsInsert);
    EXPECT_EQ(Count("select count(*) from YuDingInfo"), 1);
    // The earlier refusals must not have been reported as errors, so the negative deposit is the
    // only entry. Taking it out empties the list for the check at the end of the test.
    ASSERT_EQ(prompt->errors.size(), 1);
    EXPECT_EQ(prompt->errors.takeLast(), QStringLiteral("预付金额不能小于 0 "));
    list->FieldByName("PrePay")->SetAsFloat(0);
    SnapshotWindow(form, QStringLiteral("reservations-edit"));
    vexotest::Find<QToolButton>(form, "tbnApply")->click();
    // With the deposit back at 0 the same button now stores the row, and the data set returns to
    // browsing.
    EXPECT_EQ(list->State(), dsBrowse);
    EXPECT_EQ(Count("select count(*) from YuDingInfo where JDDX = '星光婚宴'"), 1);
    // The operator's name was not entered by the test, so the window has to fill it in itself.
    EXPECT_EQ(Count("select count(*) from YuDingInfo where JDDX = '星光婚宴' and DengJiYuan = '系统管理员'"), 1);

    // Today's arrivals: only the new one.
    vexotest::Find<QTabBar>(form, "TabControlYuDing")->setCurrentIndex(1);
    EXPECT_EQ(list->RecordCount(), 1);
    EXPECT_EQ(list->FieldByName("JDDX")->AsString().trimmed(), QStringLiteral("星光婚宴"));
    vexotest::Find<QTabBar>(form, "TabControlYuDing")->setCurrentIndex(0);
    EXPECT_EQ(list->RecordCount(), 2);

    // Opening again while open keeps the window's list open and current.
    list->Locate("JDDX", QStringLiteral("远航国际旅行社"), 0);
    ShowReservations(nullptr);
    EXPECT_EQ(frmYuDingInfo(), form);
    ASSERT_TRUE(list->Active());
    EXPECT_EQ(list->RecordCount(), 2);
    EXPECT_EQ(list->FieldByName("JDDX")->AsString().trimmed(), QStringLiteral("远航国际旅行社"));

    // A plain click on a room of the reservation marks it alone, and 删除房间 takes that room.
    QApplication::setActiveWindow(form);
    auto *rooms = vexotest::Find<TDBGridEh>(form, "DBGridYdRooms");
    TDataSet *roomRows = vexotest::GridRows(form, "DBGridYdRooms");
    ASSERT_EQ(roomRows->RecordCount(), 2);
    // Clicks the second row, not the one the list is likely to stand on already, so the click
    // itself has to move the cursor. The point is relative to the viewport, as visualRect gives
    // it.
    QTest::mouseClick(rooms->viewport(), Qt::LeftButton, Qt::NoModifier,
                      rooms->visualRect(rooms->Model()->index(1, 0)).center());
    ASSERT_EQ(roomRows->CurrentRow(), 1);
    // Read before the deletion, because afterwards the data set stands on another row.
    const QString clicked = roomRows->FieldByName("RoomNum")->AsString().trimmed();
    vexotest::Click(form, "tbnDelRoom");
    ASSERT_FALSE(prompt->asked.isEmpty()) << prompt->told.join('|').toStdString();
    EXPECT_EQ(prompt->asked.last(), QStringLiteral("确定删除所选的预定房间吗？"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from YuDingRoom where RoomNum = '%1'").arg(clicked)), 0);
    // One of the two rooms must remain, which shows that only the clicked one was taken.
    EXPECT_EQ(Count("select count(*) from YuDingRoom where RoomNum in ('108', '204')"), 1);

    // Delete asks and removes it with its rooms.
    list->Locate("JDDX", QStringLiteral("星光婚宴"), 0);
    vexotest::Find<QToolButton>(form, "tbnDelYuDing")->click();
    EXPECT_EQ(prompt->asked.last(), QStringLiteral("确定删除 星光婚宴 的预定记录吗？"));
    EXPECT_EQ(Count("select count(*) from YuDingInfo where JDDX = '星光婚宴'"), 0);
    EXPECT_TRUE(prompt->errors.isEmpty()) << prompt->errors.join("\n").toStdString();
}

// Typing a year, a month or an hour over the selected part of a date field of the reservation changes
// that part of the reservation's date, and the typed value stays in the field.
TEST_P(Reservation, TypingIntoADateFieldChangesTheReservationsDate)
{
    SeedHotel();
    Booking("远航国际旅行社", {"108"}, 0);
    ShowReservations(nullptr);
    TfrmYuDingInfo *form = frmYuDingInfo();
    ASSERT_NE(form, nullptr);
    form->showNormal();
    TDataSet *list = vexotest::GridRows(form, "DBGridYdInfo");
    ASSERT_TRUE(list->Active());
    auto *arrived = form->findChild<QDateTimeEdit *>(QStringLiteral("DateTimeArrivedDate"));
    ASSERT_NE(arrived, nullptr);
    vexotest::Find<QToolButton>(form, "tbnModifyYuDing")->click(); // "修改" opens the fields for typing
    ASSERT_EQ(list->State(), dsEdit);
    // The starting point for the expected values: 1 June 2030 at 00:00, as Booking stores it.
    const QDateTime before = list->FieldByName("ArrivedDate")->AsDateTime();
    // The steps build on one another: 2031 gives 2031-06-01 00:00, then 11 gives 2031-11-01 00:00,
    // then 09 gives 2031-11-01 09:00. Changing their order would make the expected dates wrong.
    const struct {
        QDateTimeEdit::Section section;
        const char *typed;
        QDateTime want;
    } cases[] = {
        {QDateTimeEdit::YearSection, "2031",
         QDateTime(QDate(2031, before.date().month(), before.date().day()), before.time())},
        {QDateTimeEdit::MonthSection, "11", QDateTime(QDate(2031, 11, before.date().day()), before.time())},
        {QDateTimeEdit::HourSection, "09",
         QDateTime(QDate(2031, 11, before.date().day()), QTime(9, before.time().minute()))},
    };
    arrived->setFocus();
    vexotest::AwaitFocus(arrived); // its focus-in selects a section of its own
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // Selected again for each step, since typing goes into the selected part and leaves the
        // others as they are.
        arrived->setSelectedSection(c.section);
        vexotest::TypeKeys(arrived, QString::fromLatin1(c.typed));
        EXPECT_EQ(list->FieldByName("ArrivedDate")->AsDateTime(), c.want)
            << list->FieldByName("ArrivedDate")->AsDateTime().toString(Qt::ISODate).toStdString() << " shown "
            << arrived->text().toStdString();
        // The field is checked as well as the data set, so a value that reached the reservation
        // but was reset on screen would fail here.
        EXPECT_EQ(arrived->dateTime(), c.want);
    }
    EXPECT_EQ(list->State(), dsEdit);
    // Drops the edit, so the window is not deleted in TearDown with a row still being edited.
    list->Cancel();
}

// A reservation without a leaving date shows an empty field; a clerk clicks into it and types the date and
// time as written, and the reservation takes it.
TEST_P(Reservation, AnEmptyDateFieldTakesADateTypedAsWritten)
{
    InstallDateFieldSectionClicks(); // as the program does at start-up
    SeedHotel();
    TYuDingInfo r = Booking("远航国际旅行社", {"108"}, 0);
    // Cleared in the table, because Booking fills in a leaving date for each reservation it makes.
    Exec("update YuDingInfo set LeaveDate = null where ydNumber = " + QString::number(r.ydNumber));
    ShowReservations(nullptr);
    TfrmYuDingInfo *form = frmYuDingInfo();
    ASSERT_NE(form, nullptr);
    form->showNormal();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    TDataSet *list = vexotest::GridRows(form, "DBGridYdInfo");
    auto *leave = form->findChild<QDateTimeEdit *>(QStringLiteral("DateTimeLeaveDate"));
    ASSERT_NE(leave, nullptr);
    vexotest::Find<QToolButton>(form, "tbnModifyYuDing")->click();
    ASSERT_EQ(list->State(), dsEdit);
    ASSERT_TRUE(list->FieldByName("LeaveDate")->IsNull());
    // The click goes to the line edit inside the date field, since that is the widget under the
    // mouse when a clerk clicks the text.
    auto *text = leave->findChild<QLineEdit *>();
    ASSERT_NE(text, nullptr);
    // Six pixels from the left edge, to land at the start of the text, where the typing is to
    // begin.
    QTest::mouseClick(text, Qt::LeftButton, Qt::NoModifier, QPoint(6, text->height() / 2));
    // One run of keys with the separators included, so moving from part to part has to follow from
    // the typing alone.
    vexotest::TypeKeys(leave, QStringLiteral("2030-06-04 12:00"));
    EXPECT_EQ(list->FieldByName("LeaveDate")->AsDateTime(), At("2030-06-04 12:00:00"))
        << "shown " << leave->text().toStdString();
    list->Cancel();
}

// Stands for the registration desk: counts the requests to show the teams again.
class DeskStandIn : public QWidget {
public:
    int teamRefreshes = 0;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() != static_cast<QEvent::Type>(WM_QV_REFRESHTEAMS))
            return QWidget::event(e);
        ++teamRefreshes;
        return true;
    }
};

TEST_P(Reservation, WindowConvertsAndRefusesALetRoom)
{
    SeedHotel();
    // The registration desk is open: a conversion tells it to show the new team, a refusal does not.
    TLinksScope links;
    DeskStandIn desk;
    // Gives the window a desk to notify. The link returns a pointer to the local object, so it may
    // be used only while this test runs.
    FrontDeskOpeners().RegistrationDesk = [&desk]() -> QWidget * { return &desk; };
    TYuDingInfo r = Booking("远航国际旅行社", {"108", "204"}, 2000);
    ShowReservations(nullptr);
    TfrmYuDingInfo *form = frmYuDingInfo();
    ASSERT_NE(form, nullptr);
    // Another desk lets 204 first: refused with the room and its state; nothing written.
    StayRow s;
    // This stay carries no reservation number, so the count of converted stays in
    // ExpectUnconverted remains 0 although 204 is occupied.
    s.djlsh = 60, s.room = "204", s.guest = QStringLiteral("周杰");
    InsertStay(s);
    vexotest::Find<QToolButton>(form, "tbnTurnToZzJDDX")->click();
    ASSERT_EQ(prompt->errors.size(), 1);
    // The same wording as the refusal in the preparing step, here shown as an error by the window.
    EXPECT_EQ(prompt->errors.last(),
              QStringLiteral("204 房间当前为 %1 房,不能转为在住房间，请重新安排房间。").arg(RoomStateName(1)));
    ExpectUnconverted(r, 2);
    // Answering No writes nothing either.
    Exec("delete from RuZhuDengJi where djlsh = 60");
    // Together with the deletion above, this makes 204 free again, so the next attempt stops at
    // the question and not at the room check.
    Exec("update FangJianSheZhi set RoomState = 0, djlsh = 0 where RoomNum = '204'");
    prompt->answer = false;
    vexotest::Find<QToolButton>(form, "tbnTurnToZzJDDX")->click();
    EXPECT_EQ(prompt->asked.last(), QStringLiteral("是否将接待对象 \"远航国际旅行社\" 转为在住对象？"));
    ExpectUnconverted(r, 2);
    prompt->answer = true;
    vexotest::Find<QToolButton>(form, "tbnTurnToZzJDDX")->click();
    EXPECT_EQ(prompt->told.last(), QStringLiteral("接待对象：远航国际旅行社 已经成功转为在住对象."));
    EXPECT_EQ(Count("select count(*) from YuDingInfo"), 0);
    EXPECT_EQ(Count("select count(*) from RuZhuDengJi where JDDX = '远航国际旅行社'"), 2);
    // No earlier attempt wrote a deposit, so the whole table must add up to this reservation's
    // 2000.
    EXPECT_DOUBLE_EQ(Float("select sum(YaJin) from YaJinJiLu"), 2000.0);
    // The window has to refresh its own list: the converted reservation is gone without being
    // opened again.
    EXPECT_EQ(vexotest::GridRows(form, "DBGridYdInfo")->RecordCount(), 0);
    // Still the one error from the let room, so neither the refused question nor the conversion
    // added another.
    EXPECT_EQ(prompt->errors.size(), 1);
    // Three attempts were made and one succeeded, so exactly one notice may have reached the desk.
    EXPECT_EQ(desk.teamRefreshes, 1);
}

// The screen point of the tick box of a view's item (the style's own place for it).
QPoint TickBoxAt(QAbstractItemView *view, const QModelIndex &index)
{
    // Describes the item to the style much as the view does when painting it, so that the style
    // can work out where the box lies.
    QStyleOptionViewItem option;
    option.initFrom(view->viewport());
    option.rect = view->visualRect(index);
    // Without this flag the style lays the item out with no tick box and there is no rectangle to
    // aim at.
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    option.checkState = index.data(Qt::CheckStateRole).value<Qt::CheckState>();
    option.showDecorationSelected = true;
    return view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view->viewport()).center();
}

// A click on a room's tick box ticks or unticks it as a double click on its row does, in the detail view
// and in the list view, and the rooms ticked so are the reservation's after "确定".
TEST_P(Reservation, ATickBoxClickTicksARoomAsADoubleClickDoes)
{
    SeedHotel();
    TYuDingInfo r = Booking("远航国际旅行社", {"108"});
    TfrmSelectYuDingRoom dialog(nullptr, false, Reload(r.ydNumber));
    dialog.resize(1100, 520);
    dialog.show();
    // The view must be on screen and laid out before visualRect gives usable positions.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // One position serves the Rooms list and the rows of both views. An unknown room gives -1.
    const auto indexOf = [&](const char *room) {
        for (int i = 0; i < dialog.Rooms.size(); ++i)
            if (dialog.Rooms[i].RoomNum == QLatin1String(room))
                return i;
        return -1;
    };
    const auto tickRow = [&](const char *room) {
        QTreeWidget *view = vexotest::Find<QTreeWidget>(dialog, "ListViewRooms");
        const QModelIndex index = view->model()->index(indexOf(room), 0);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, TickBoxAt(view, index));
    };
    tickRow("101");
    tickRow("108"); // off
    // 108 came in ticked with the reservation and the click took it off, which leaves the newly
    // ticked 101 alone.
    EXPECT_EQ(dialog.SelRoomNums, QStringList{QStringLiteral("101")});
    EXPECT_EQ(vexotest::Find<QListWidget>(dialog, "ListBoxSelRooms")->count(), 1);
    EXPECT_EQ(vexotest::Find<QLabel>(dialog, "StatusSelCount")->text(), QStringLiteral("1"));
    EXPECT_EQ(vexotest::Find<QListWidget>(dialog, "ListViewRoomIcons")->item(indexOf("101"))->checkState(), Qt::Checked)
        << "both views";

    // Switches to the other view before clicking, since positions are needed from a view that is
    // being shown.
    dialog.SetViewStyle(2);
    QListWidget *list = vexotest::Find<QListWidget>(dialog, "ListViewRoomIcons");
    const QModelIndex index = list->model()->index(indexOf("106"), 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, TickBoxAt(list, index));
    // A tick made in this view must reach the shared room list and, through it, the row in the
    // detail view.
    EXPECT_TRUE(dialog.Rooms[indexOf("106")].bSelected);
    EXPECT_EQ(vexotest::Find<QTreeWidget>(dialog, "ListViewRooms")->topLevelItem(indexOf("106"))->checkState(0),
              Qt::Checked);
    SnapshotWindow(&dialog, QStringLiteral("reservation-rooms-ticked"));

    vexotest::Find<QToolButton>(dialog, "tbnOK")->click();
    EXPECT_TRUE(prompt->errors.isEmpty()) << prompt->errors.join(',').toStdString();
    // This count and the total below belong together: 101 and 106 are present and there are two
    // rows in all, so 108 is gone. A room the conversion would refuse for its present state, such
    // as 106, can still be reserved.
    EXPECT_EQ(Count("select count(*) from YuDingRoom where ydNumber = " + QString::number(r.ydNumber) +
                    " and RoomNum in ('101', '106')"),
              2);
    EXPECT_EQ(Count("select count(*) from YuDingRoom where ydNumber = " + QString::number(r.ydNumber)), 2);
}

TEST_P(Reservation, RoomDialogTicksRefusesAndKeepsTheOldRoomsOnFailure)
{
    SeedHotel();
    // Booked without rooms, so that the lock and the July dates are stored before 301 is reserved
    // under them.
    TYuDingInfo other = Booking("锁房会议", {});
    other.BeLockRoom = true;
    other.ArrivedDate = At("2030-07-01 00:00:00");
    other.LeaveDate = At("2030-07-02 00:00:00");
    other.Update();
    ReserveRooms(other, {"301"});
    TYuDingInfo r = Booking("远航国际旅行社", {"108", "204"});
    Exec("update FangJianSheZhi set CurLeaveDate = '2030-06-02 12:00:00' where RoomNum in ('102', '103')");
    TfrmSelectYuDingRoom dialog(nullptr, false, Reload(r.ydNumber));
    dialog.resize(1100, 520);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("选择 远航国际旅行社 的预定房间"));
    EXPECT_EQ(vexotest::Find<QListWidget>(dialog, "ListBoxSelRooms")->count(), 2);
    QStringList shown;
    for (int i = 0; i < vexotest::Find<QListWidget>(dialog, "ListBoxSelRooms")->count(); ++i)
        shown << vexotest::Find<QListWidget>(dialog, "ListBoxSelRooms")->item(i)->text();
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"108(标准间)", "204(豪华间)"}));
    EXPECT_EQ(vexotest::Find<QLabel>(dialog, "StatusRoomCount")->text(), QStringLiteral("15"));
    // Looked up afresh for each use, because sorting the dialog changes the positions in Rooms.
    auto indexOf = [&](const char *room) {
        for (int i = 0; i < dialog.Rooms.size(); ++i)
            if (dialog.Rooms[i].RoomNum == QLatin1String(room))
                return i;
        return -1;
    };
    // Sorting keeps the ticks; an unknown room number changes nothing.
    {
        auto *sort = vexotest::Find<QComboBox>(dialog, "ComboBoxSortField");
        vexotest::Pick(sort, sort->itemText(0));
    }
    EXPECT_EQ(dialog.SelRoomNums, (QStringList{"108", "204"})) << "in room-number order";
    EXPECT_TRUE(dialog.LocateRoom("101"));
    // A number has to match in full. The beginning of one, such as 10, finds nothing, and 101
    // stays current.
    EXPECT_FALSE(dialog.LocateRoom("10"));
    EXPECT_EQ(dialog.Rooms[dialog.CurrentRoomIndex()].RoomNum, QStringLiteral("101"));
    // The other reservation's lock is shown.
    QTreeWidgetItem *locked = vexotest::Find<QTreeWidget>(dialog, "ListViewRooms")->topLevelItem(indexOf("301"));
    EXPECT_EQ(locked->text(6), QStringLiteral("预定锁定"));
    EXPECT_EQ(locked->text(7), QStringLiteral("锁房会议"));
    SnapshotWindow(&dialog, QStringLiteral("reservation-rooms"));

    // 104 and 105 are refused for their state. 301 is refused for the lock, although that
    // reservation runs from 1 to 2 July and this one from 1 to 3 June, so a lock counts even when
    // the dates do not overlap.
    struct Case {
        const char *room;
        QString message;
    } refusals[] = {
        {"104", QStringLiteral("104 房间为 %1 房 ,请重新安排预订房间。").arg(RoomStateName(3))},
        {"105", QStringLiteral("105 房间为 %1 房 ,请重新安排预订房间。").arg(RoomStateName(4))},
        {"301", QStringLiteral("301 房间已被 锁房会议 锁定预订，请重新安排预订房间。")},
    };
    for (const Case &c : refusals) {
        prompt->errors.clear();
        dialog.ToggleRoom(indexOf(c.room));
        vexotest::Find<QToolButton>(dialog, "tbnOK")->click();
        ASSERT_EQ(prompt->errors.size(), 1) << c.room;
        EXPECT_EQ(prompt->errors.last(), c.message);
        // The dialog must also move to the room it refused, so that the operator sees which one to
        // change.
        EXPECT_EQ(dialog.Rooms[dialog.CurrentRoomIndex()].RoomNum, QLatin1String(c.room)) << "located";
        // Unticked again, so the next case holds the two old rooms and its own refused one, and
        // nothing else.
        dialog.ToggleRoom(indexOf(c.room));
        EXPECT_EQ(Count("select count(*) from YuDingRoom where ydNumber = " + QString::number(r.ydNumber)), 2);
    }
    // A failure inside the replacement (a room removed after the check) leaves the old rooms and marks.
    prompt->errors.clear();
    // Ticked while the room still exists. It stays ticked through the next two failures and
    // belongs to the set that is stored at last.
    dialog.ToggleRoom(indexOf("101"));
    Exec("delete from FangJianSheZhi where RoomNum = '101'");
    dialog.Rooms[indexOf("101")].RoomNum = QStringLiteral("101"); // still ticked in the dialog
    vexotest::Find<QToolButton>(dialog, "tbnOK")->click();
    ASSERT_EQ(prompt->errors.size(), 1);
    EXPECT_EQ(prompt->errors.last(), QStringLiteral("房间设置中没有该房间：101 。"));
    // The room returns under the same number, so the tick in the dialog is valid again for the
    // next attempt.
    InsertRoom("101");
    // Another reservation holding 204 for an overlapping period: refused inside the transaction.
    prompt->errors.clear();
    TYuDingInfo rival = Booking("抢房团", {});
    // Written straight into the table for exactly the same dates, without marking the room. The
    // overlap therefore has to be found in the reservation rows.
    Exec(QStringLiteral("insert into YuDingRoom (ydNumber, RoomNum, kfDengJi, JDDX, ArrivedDate, LeaveDate, BookStyle) "
                        "values (%1, '101', '标准间', '抢房团', :a, :l, 1)")
             .arg(rival.ydNumber),
         TqvSqlParams().Add("a", r.ArrivedDate, ftDateTime).Add("l", r.LeaveDate, ftDateTime));
    vexotest::Find<QToolButton>(dialog, "tbnOK")->click();
    ASSERT_EQ(prompt->errors.size(), 1);
    EXPECT_TRUE(prompt->errors.last().startsWith(QStringLiteral("101 房间在该时段已经被预定")));
    TqvSqlParams own;
    own.Add("ydNumber", r.ydNumber, ftInteger);
    QStringList kept;
    g_SqlFunc->QueryStrings("select RoomNum from YuDingRoom where ydNumber = :ydNumber order by RoomNum", "RoomNum",
                            kept, own);
    // Neither failed replacement may have removed an old room or added 101; the old set is read
    // back complete.
    EXPECT_EQ(kept, (QStringList{"108", "204"}));
    EXPECT_EQ(Int("select BookStyle from FangJianSheZhi where RoomNum = '101'"), 0);
    // Without the rival the new set is written and marked.
    Exec(QStringLiteral("delete from YuDingRoom where ydNumber = %1").arg(rival.ydNumber));
    // The ticks are now 101 and 204: one room added, one dropped and one kept, so the replacement
    // covers all three changes at once.
    dialog.ToggleRoom(indexOf("108"));
    vexotest::Find<QToolButton>(dialog, "tbnOK")->click();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    // Emptied so that the second read is compared on its own.
    kept.clear();
    g_SqlFunc->QueryStrings("select RoomNum from YuDingRoom where ydNumber = :ydNumber order by RoomNum", "RoomNum",
                            kept, own);
    EXPECT_EQ(kept, (QStringList{"101", "204"}));
    EXPECT_EQ(Int("select ydNumber from FangJianSheZhi where RoomNum = '101'"), r.ydNumber);
}

} // namespace

// Supplies the parameters for this suite; without an instantiation the TEST_P bodies above would
// not run.
VEXO_HOTEL_DB_SUITE(Reservation);
