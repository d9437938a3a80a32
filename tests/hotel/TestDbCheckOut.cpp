// Check-out of a single stay and of a team's rooms, the refusal of a second check-out, the rollback of a
// failed one, the recomputation of a checked-out stay, and the phone lock after check-out.
#include "tests/hotel/StayDbFixture.h"
#include "hotel/UAgreeReward.h"
#include "capture/format/Uqvhdgsclasses.h"

#include <QThread>
#include <atomic>

class CheckOut : public StayDbTest {
protected:
    // An in-house stay of the room, checked in through the model, with its bill computed.
    TRoomOption Settled(const QString &room, int teamId = 0)
    {
        TRoomOption stay = NewStay(room, At("2024-05-01 14:00:00"), teamId);
        CheckIn(stay);
        stay.CalcCharges(true, At("2024-05-02 11:00:00"));
        stay.jzYuan = QStringLiteral("收银员");
        stay.jzStyle = QStringLiteral("现金");
        return stay;
    }

    void InsertReward(int teamId, const char *code, int style, int state)
    {
        TqvSqlParams p;
        p.Add("t", teamId, ftInteger).Add("c", QString::fromUtf8(code), ftString);
        p.Add("s", style, ftInteger).Add("a", state, ftInteger);
        Exec("insert into AgreeReward (Tuandui_id, AgreementCode, RewardStyle, AuditState, AgreeReward) values "
             "(:t, :c, :s, :a, 10)",
             p);
    }
    int RewardState(int teamId, const char *code, int style, int state0)
    {
        TqvSqlParams p;
        p.Add("t", teamId, ftInteger).Add("c", QString::fromUtf8(code), ftString).Add("s", style, ftInteger);
        p.Add("a", state0, ftInteger);
        return Int("select count(*) from AgreeReward where Tuandui_id = :t and AgreementCode = :c and RewardStyle = :s "
                   "and AuditState = :a",
                   p);
    }
};

TEST_P(CheckOut, SingleStayMovesAndFreesItsRoomByThePolicy)
{
    for (int after : {0, 5}) {
        SCOPED_TRACE(after);
        const QString room = after == 0 ? QStringLiteral("101") : QStringLiteral("102");
        InsertRoom(room);
        SetPolicy(0, after);
        TRoomOption stay = Settled(room);
        stay.CheckOut();
        EXPECT_FALSE(IsStayInHouse(stay.djlsh));
        EXPECT_TRUE(IsStayCheckedOut(stay.djlsh));
        EXPECT_EQ(RoomState(room), after);
        TFangJianInfo info;
        ASSERT_TRUE(info.LoadByRoomNum(room));
        EXPECT_EQ(info.CurJddx.djlsh, 0);
        EXPECT_TRUE(info.CurJddx.CurJDDX.isEmpty());
        EXPECT_FALSE(info.CurJddx.CurLeaveDate.isValid());
        TRoomOption gone;
        gone.LoadByDjlsh(stay.djlsh, "LvKeJieZhangJiLu");
        EXPECT_EQ(gone.jzYuan, QStringLiteral("收银员"));
        EXPECT_EQ(gone.jzTime, At("2024-05-02 11:00:00"));
        EXPECT_DOUBLE_EQ(gone.jzMoney, 180.0);
        EXPECT_EQ(gone.GuestInfo.LvKeName, QStringLiteral("李四"));
    }
}

TEST_P(CheckOut, SecondCheckOutOfTheSameStayIsRefused)
{
    InsertRoom("101");
    SetPolicy(0, 5);
    TRoomOption stay = Settled("101");
    TRoomOption staleCopy = stay; // what a second desk still shows
    stay.CheckOut();
    // Meanwhile the room was cleaned and let to the next guest.
    SetRoomStateByHand("101", 0);
    TRoomOption next = NewStay("101", At("2024-05-02 15:00:00"));
    CheckIn(next);

    EXPECT_EQ(Failure([&] { staleCopy.CheckOut(); }),
              QStringLiteral("101 房间已经不在入住房间中。\r\n\r\n请稍后再试一次。"));
    EXPECT_EQ(Count("select count(*) from LvKeJieZhangJiLu"), 1);
    EXPECT_TRUE(IsStayInHouse(next.djlsh));
    EXPECT_EQ(RoomState("101"), 1);
    EXPECT_EQ(RoomDjlsh("101"), next.djlsh);
}

TEST_P(CheckOut, AFailedCheckOutLeavesTheStayInHouse)
{
    InsertRoom("101");
    TRoomOption stay = Settled("101");
    // A checked-out row with the same serial makes the insert fail after the delete.
    StayRow clash;
    clash.djlsh = stay.djlsh;
    clash.room = "999";
    InsertStay(clash, "LvKeJieZhangJiLu");
    const QString error = Failure([&] { stay.CheckOut(); });
    EXPECT_TRUE(error.endsWith(QStringLiteral("\r\n\r\n请稍后再试一次。"))) << error.toStdString();
    EXPECT_TRUE(IsStayInHouse(stay.djlsh));
    EXPECT_EQ(RoomState("101"), 1);
    EXPECT_EQ(RoomDjlsh("101"), stay.djlsh);
    EXPECT_EQ(Count("select count(*) from LvKeJieZhangJiLu"), 1);
}

TEST_P(CheckOut, TeamRoomsPartlyThenTheLastOne)
{
    InsertTeam(7, "会议团");
    Exec("update TuanDuiHuiYiDengJi set AgreementCode = 'VIP' where Tuandui_id = 7");
    for (const char *room : {"101", "102", "103"})
        InsertRoom(room);
    TRoomOption a = Settled("101", 7), b = Settled("102", 7), c = Settled("103", 7);
    InsertReward(7, "VIP", 0, 2); // cashed when the last room leaves
    InsertReward(7, "VIP", 0, 0);
    InsertReward(7, "VIP", 0, 1);
    InsertReward(7, "VIP", 1, 2);
    InsertReward(7, "OTHER", 0, 2);
    InsertReward(8, "VIP", 0, 2);

    TTuanDuiInfo team;
    ASSERT_TRUE(team.LoadByTeamId(7, "TuanDuiHuiYiDengJi"));
    team.jzMoney = 360;
    TqvStrItems<TRoomOption> rooms;
    a.jzStyle = QStringLiteral("挂帐");
    b.jzStyle = QStringLiteral("挂帐");
    rooms.Add(a.RoomNum, a);
    rooms.Add(b.RoomNum, b);
    team.CheckOutRooms(rooms);
    EXPECT_TRUE(TeamExists(7));
    EXPECT_EQ(CountTeamInHouseRooms(7), 1);
    EXPECT_EQ(CountTeamCheckedOutRooms(7), 2);
    EXPECT_EQ(Count("select count(*) from TuanDuiHuiYiJieZhangJiLu where Tuandui_id = 7"), 1);
    EXPECT_DOUBLE_EQ(Float("select jzMoney from TuanDuiHuiYiJieZhangJiLu where Tuandui_id = 7"), 360.0);
    // The settlement style of the last listed stay goes to the team and all its stays.
    EXPECT_EQ(Count("select count(*) from RuZhuDengJi where jzStyle = '挂帐'"), 1);
    EXPECT_EQ(Count("select count(*) from LvKeJieZhangJiLu where jzStyle = '挂帐'"), 2);
    EXPECT_EQ(Count("select count(*) from TuanDuiHuiYiDengJi where jzStyle = '挂帐'"), 1);
    EXPECT_EQ(RewardState(7, "VIP", 0, 2), 1);

    team.jzMoney = 540;
    TqvStrItems<TRoomOption> last;
    last.Add(c.RoomNum, c);
    team.CheckOutRooms(last);
    EXPECT_FALSE(TeamExists(7));
    EXPECT_EQ(Count("select count(*) from TuanDuiHuiYiJieZhangJiLu where Tuandui_id = 7"), 1);
    EXPECT_DOUBLE_EQ(Float("select jzMoney from TuanDuiHuiYiJieZhangJiLu where Tuandui_id = 7"), 540.0);
    EXPECT_EQ(RoomState("103"), 0);
    EXPECT_EQ(RewardState(7, "VIP", 0, 3), 1);
    EXPECT_EQ(RewardState(7, "VIP", 0, 0), 1);
    EXPECT_EQ(RewardState(7, "VIP", 0, 1), 1);
    EXPECT_EQ(RewardState(7, "VIP", 1, 2), 1);
    EXPECT_EQ(RewardState(7, "OTHER", 0, 2), 1);
    EXPECT_EQ(RewardState(8, "VIP", 0, 2), 1);
}

TEST_P(CheckOut, EmptyTeamListStillReplacesTheRecord)
{
    InsertTeam(7, "会议团");
    InsertTeam(7, "旧名", "TuanDuiHuiYiJieZhangJiLu");
    InsertRoom("101");
    Settled("101", 7);
    TTuanDuiInfo team;
    ASSERT_TRUE(team.LoadByTeamId(7, "TuanDuiHuiYiDengJi"));
    TqvStrItems<TRoomOption> none;
    team.CheckOutRooms(none);
    EXPECT_TRUE(TeamExists(7)); // a room is still in house
    EXPECT_EQ(Count("select count(*) from TuanDuiHuiYiJieZhangJiLu where JDDX = '会议团'"), 1);
    EXPECT_EQ(Count("select count(*) from TuanDuiHuiYiJieZhangJiLu"), 1);
    Exec("delete from RuZhuDengJi");
    team.CheckOutRooms(none);
    EXPECT_FALSE(TeamExists(7));
}

// Two desks check out the same team's rooms at once, each on its own connection and thread: while the first
// desk's check-out transaction is open the second waits for it, then is refused, and nothing of it remains.
TEST_P(CheckOut, ASecondDeskCheckingOutTheSameTeamRoomsIsRefused)
{
    InsertTeam(7, "会议团");
    InsertRoom("101");
    InsertRoom("102");
    TRoomOption a = Settled("101", 7), b = Settled("102", 7);
    TTuanDuiInfo team;
    ASSERT_TRUE(team.LoadByTeamId(7, "TuanDuiHuiYiDengJi"));
    TqvStrItems<TRoomOption> rooms;
    rooms.Add(a.RoomNum, a);
    rooms.Add(b.RoomNum, b);
    // The second desk loaded the same team and rooms before the first one checked them out.
    TTuanDuiInfo secondTeam;
    ASSERT_TRUE(secondTeam.LoadByTeamId(7, "TuanDuiHuiYiDengJi"));
    TqvStrItems<TRoomOption> secondRooms;
    for (TRoomOption *stay : {&a, &b}) {
        TRoomOption copy = *stay;
        copy.jzYuan = QStringLiteral("第二台");
        secondRooms.Add(copy.RoomNum, copy);
    }

    QString failure;
    std::atomic<bool> started{false}, finished{false};
    std::unique_ptr<QThread> secondDesk(QThread::create([&] {
        started = true;
        try {
            secondTeam.CheckOutRooms(secondRooms);
        } catch (const Exception &e) {
            failure = e.Message();
        }
        finished = true;
        TADOConnection::ReleaseThreadConnections();
    }));
    QvTransaction([&] {
        team.CheckOutRooms(rooms);
        secondDesk->start();
        while (!started)
            QThread::msleep(5);
        QThread::msleep(400); // the second desk now waits for this transaction
        EXPECT_FALSE(finished) << "the second desk did not wait for the first";
    });
    secondDesk->wait();

    EXPECT_EQ(failure, QStringLiteral("101 房间已经不在入住房间中。\r\n\r\n请稍后再试一次。"));
    EXPECT_EQ(Count("select count(*) from LvKeJieZhangJiLu"), 2);
    EXPECT_EQ(Count("select count(*) from LvKeJieZhangJiLu where jzYuan = '第二台'"), 0);
    EXPECT_EQ(Count("select count(*) from TuanDuiHuiYiJieZhangJiLu"), 1);
}

TEST_P(CheckOut, RecomputingACheckedOutStay)
{
    SetPolicy(1);
    InsertRoom("101");
    TRoomOption stay = Settled("101");
    stay.CheckOut();
    TRoomOption settled;
    settled.LoadByDjlsh(stay.djlsh, "LvKeJieZhangJiLu");
    InsertConsumption(stay.djlsh, 12.34, At("2024-05-02 12:00:00")); // a make-up charge
    InsertDeposit(stay.djlsh, 100);
    TRoomOption record;
    record.RecalcCheckOutRecord(stay.djlsh);
    TRoomOption stored;
    stored.LoadByDjlsh(stay.djlsh, "LvKeJieZhangJiLu");
    EXPECT_DOUBLE_EQ(stored.qtFei, 12.3);
    EXPECT_DOUBLE_EQ(stored.jzMoney, 192.3);
    EXPECT_DOUBLE_EQ(stored.YaJin, 100.0);
    EXPECT_DOUBLE_EQ(stored.YingBu, 92.3);
    // What was settled at check-out stays as it was; the make-up amount shows in YingBu.
    EXPECT_DOUBLE_EQ(settled.LeftYaJin, -180.0);
    EXPECT_DOUBLE_EQ(stored.LeftYaJin, settled.LeftYaJin);
    EXPECT_DOUBLE_EQ(stored.zsFei, 180.0);
    EXPECT_DOUBLE_EQ(stored.dhFei, settled.dhFei);
    EXPECT_DOUBLE_EQ(stored.drXiaoFei, settled.drXiaoFei);
    EXPECT_DOUBLE_EQ(stored.drzsFei, settled.drzsFei);
    EXPECT_DOUBLE_EQ(stored.drqtFei, settled.drqtFei);

    InsertRoom("102");
    TRoomOption inHouse = Settled("102");
    EXPECT_EQ(Failure([&] { record.RecalcCheckOutRecord(inHouse.djlsh); }),
              QStringLiteral("流水号 %1  的旅客结帐记录不存在。").arg(inHouse.djlsh));
}

TEST_P(CheckOut, PhoneLockAfterCheckOut)
{
    InsertRoom("101");
    TRoomOption stay = Settled("101");
    stay.CheckOut();
    TPhoneUser phone;
    phone.PhoneNum = "8101";
    phone.UserName = "101";
    phone.PortNum = 21;
    TqvSqlParams p;
    p.Add("PhoneNum", phone.PhoneNum).Add("UserName", phone.UserName).Add("PortNum", phone.PortNum, ftInteger);
    Exec(
        "insert into JiXiangPeiZhi (PhoneNum, UserName, Dept, PortNum) values (:PhoneNum, :UserName, '客房', :PortNum)",
        p);
    QStringList sent;
    SetPhoneCmdSink([&sent](const QString &cmd) {
        sent << cmd;
        return true;
    });
    TqvStrItems<TRoomOption> rooms;
    rooms.Add(stay.RoomNum, stay);

    // An edition without telephone functions locks nothing.
    EXPECT_FALSE(ApplyRoomPhoneRights("101"));
    EXPECT_EQ(ApplyPhoneRightsAfterCheckOut(rooms), QStringList{"101"});
    EXPECT_TRUE(sent.isEmpty());

    {
        ThdgsBase format;
        format.CmdOpt.cmdSendStyle = 1;
        format.CmdOpt.cmdLockPhoneFormat = QStringLiteral("LOCK PortNum");
        ASSERT_TRUE(format.SaveToRegistry()) << format.LastErrorText().toStdString();
    }
    app->SetEditionFlag(roCallBilling);
    // The command is built, but nobody serves the exchange's queue: the window is told.
    EXPECT_EQ(ApplyPhoneRightsAfterCheckOut(rooms), QStringList{"101"});
    auto *threads = new FakeJfThreads(true);
    SetJfThreadControl(std::unique_ptr<TqvJfThreadControl>(threads));
    EXPECT_TRUE(ApplyPhoneRightsAfterCheckOut(rooms).isEmpty());
    EXPECT_EQ(sent, (QStringList{"LOCK 21", "LOCK 21"}));
    EXPECT_EQ(threads->stops, 0);

    // A room without phones has nothing to lock.
    EXPECT_TRUE(ApplyRoomPhoneRights("102"));
}

VEXO_HOTEL_DB_SUITE(CheckOut);
