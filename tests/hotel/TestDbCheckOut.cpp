// Check-out of a single stay and of a team's rooms, the refusal of a second check-out, the rollback of a
// failed one, the recomputation of a checked-out stay, and the phone lock after check-out.
#include "capture/format/Uqvhdgsclasses.h"
#include "hotel/UAgreeReward.h"
#include "hotel/UTeamTotals.h"
#include "rating/UHuaDanStore.h"
#include "tests/hotel/SecondDesk.h"
#include "tests/hotel/StayDbFixture.h"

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
    // The team settled at the same time, as the check-out desk settles it before a check-out: every room
    // recomputed and saved, the team's totals saved; the team as stored.
    TTuanDuiInfo SettledTeam(int teamId)
    {
        TTuanDuiInfo team;
        EXPECT_TRUE(team.LoadByTeamId(teamId, "TuanDuiHuiYiDengJi"));
        QvTransaction([&] { RecomputeTeam(team, At("2024-05-02 11:00:00"), true, false); });
        EXPECT_TRUE(team.LoadByTeamId(teamId, "TuanDuiHuiYiDengJi"));
        return team;
    }
    // The refusal of a bill that moved after it was settled, with the line that says what moved.
    static QString Moved(const QString &room, const QString &line)
    {
        return QStringLiteral("%1 房间的消费、押金、换房或话单记录在结算后有变动，请重新结算费用。\r\n\r\n%2")
            .arg(room, line);
    }
    static QString TeamMoved(const QString &team, const QString &line)
    {
        return QStringLiteral("接待对象：%1 的消费、押金、换房、话单或返点在结算后有变动，请重新结算费用。\r\n\r\n%2")
            .arg(team, line);
    }
    // A call of the room's phone as the capture side stores it (rated, through the call store).
    static void StoreCall(const QString &room, double money, const QDateTime &start = At("2024-05-02 09:00:00"))
    {
        TRatedHd call;
        call.m_zj = QStringLiteral("8") + room;
        call.m_bj = QStringLiteral("02012345678");
        call.m_qssj = start;
        call.m_strThsc = QStringLiteral("00:01:00");
        call.m_hdKind = hkGuoJi;
        call.m_huafei = money;
        call.User.UserName = room;
        TqvHuaDanStore().StoreOne(call);
    }
    // The room's in-house stay as stored.
    TRoomOption InHouse(const QString &room)
    {
        TRoomOption stay;
        EXPECT_TRUE(stay.LoadByRoomNum(room, "RuZhuDengJi"));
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

    TTuanDuiInfo team = SettledTeam(7);
    EXPECT_DOUBLE_EQ(team.jzMoney, 540.0);
    EXPECT_DOUBLE_EQ(team.AgreeReward, 10.0); // the approved deduction of the team's member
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
    EXPECT_DOUBLE_EQ(Float("select jzMoney from TuanDuiHuiYiJieZhangJiLu where Tuandui_id = 7"), 540.0);
    // The settlement style of the last listed stay goes to the team and all its stays.
    EXPECT_EQ(Count("select count(*) from RuZhuDengJi where jzStyle = '挂帐'"), 1);
    EXPECT_EQ(Count("select count(*) from LvKeJieZhangJiLu where jzStyle = '挂帐'"), 2);
    EXPECT_EQ(Count("select count(*) from TuanDuiHuiYiDengJi where jzStyle = '挂帐'"), 1);
    EXPECT_EQ(RewardState(7, "VIP", 0, 2), 1);

    // The last room had a meal meanwhile and the team was settled again: the team's checked-out record is
    // replaced by the new totals.
    InsertConsumption(c.djlsh, 20, At("2024-05-02 08:00:00"), 7);
    team = SettledTeam(7);
    EXPECT_DOUBLE_EQ(team.jzMoney, 560.0);
    TqvStrItems<TRoomOption> last;
    last.Add(c.RoomNum, InHouse(c.RoomNum));
    team.CheckOutRooms(last);
    EXPECT_FALSE(TeamExists(7));
    EXPECT_EQ(Count("select count(*) from TuanDuiHuiYiJieZhangJiLu where Tuandui_id = 7"), 1);
    EXPECT_DOUBLE_EQ(Float("select jzMoney from TuanDuiHuiYiJieZhangJiLu where Tuandui_id = 7"), 560.0);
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
    TTuanDuiInfo team = SettledTeam(7);
    TqvStrItems<TRoomOption> none;
    team.CheckOutRooms(none);
    EXPECT_TRUE(TeamExists(7)); // a room is still in house
    EXPECT_EQ(Count("select count(*) from TuanDuiHuiYiJieZhangJiLu where JDDX = '会议团'"), 1);
    EXPECT_EQ(Count("select count(*) from TuanDuiHuiYiJieZhangJiLu"), 1);
    Exec("delete from RuZhuDengJi");
    RecomputeTeam(team, At("2024-05-02 11:00:00"), false, false); // settled again: no room left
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
    TTuanDuiInfo team = SettledTeam(7);
    TqvStrItems<TRoomOption> rooms;
    rooms.Add(a.RoomNum, a);
    rooms.Add(b.RoomNum, b);
    // The second desk loaded the same team and rooms before the first one checked them out.
    TTuanDuiInfo secondTeam = team;
    TqvStrItems<TRoomOption> secondRooms;
    for (TRoomOption *stay : {&a, &b}) {
        TRoomOption copy = *stay;
        copy.jzYuan = QStringLiteral("第二台");
        secondRooms.Add(copy.RoomNum, copy);
    }

    TSecondDesk second;
    QvTransaction([&] {
        team.CheckOutRooms(rooms);
        second.Start([&] { secondTeam.CheckOutRooms(secondRooms); });
        EXPECT_TRUE(second.SeenWaiting()) << "the second desk did not wait for the first";
    });
    const QString failure = second.Finish();

    EXPECT_EQ(failure, QStringLiteral("101 房间已经不在入住房间中。\r\n\r\n请稍后再试一次。"));
    EXPECT_EQ(Count("select count(*) from LvKeJieZhangJiLu"), 2);
    EXPECT_EQ(Count("select count(*) from LvKeJieZhangJiLu where jzYuan = '第二台'"), 0);
    EXPECT_EQ(Count("select count(*) from TuanDuiHuiYiJieZhangJiLu"), 1);
}

// A team's check-out while another desk recomputes every stay in house (the night audit, the reports, the
// reminder list): the recomputation takes the stays in the order of their numbers, and so does the team's
// check-out, whatever the order of its rooms. Room 102 was let first, so its stay has the lower number: the
// check-out waits for the recomputation to finish instead of holding 101 while it waits for 102.
TEST_P(CheckOut, ATeamCheckOutAndARecomputationOfEveryStayTakeTheStaysInOneOrder)
{
    InsertTeam(7, "会议团");
    InsertRoom("101");
    InsertRoom("102");
    TRoomOption b = Settled("102", 7), a = Settled("101", 7);
    ASSERT_LT(b.djlsh, a.djlsh);
    TTuanDuiInfo team = SettledTeam(7);
    TqvStrItems<TRoomOption> rooms;
    rooms.Add(a.RoomNum, a);
    rooms.Add(b.RoomNum, b);

    TSecondDesk second;
    QvTransaction([&] {
        // The recomputation of every in-house stay, one after the other in the order of their numbers.
        EXPECT_TRUE(RecalcInHouseStay(b, At("2024-05-02 11:00:00")));
        second.Start([&] { team.CheckOutRooms(rooms); });
        EXPECT_TRUE(second.SeenWaiting()) << "the second desk did not wait for the first";
        EXPECT_TRUE(RecalcInHouseStay(a, At("2024-05-02 11:00:00")));
    });
    EXPECT_EQ(second.Finish(), QString());
    EXPECT_EQ(Count("select count(*) from LvKeJieZhangJiLu"), 2);
    EXPECT_EQ(Count("select count(*) from RuZhuDengJi"), 0);
}

// What is stored is what was settled, or nothing. Another desk's consumption, deposit or room change after
// the bill was settled (or a bill read back after another desk's item had rolled the stay's total up)
// refuses the check-out: nothing is stored and the stay stays in house. Settled again, the stay leaves with
// the new figures.
TEST_P(CheckOut, ABillThatMovedAfterSettlingIsNotStored)
{
    struct Case {
        const char *what;
        std::function<void(TRoomOption &)> meanwhile;
        double qtFei, YaJin, hfFei, dhFei; // as settled again
        const char *moved;                 // what the refusal says moved
    };
    const Case cases[] = {
        {"consumption", [](TRoomOption &s) { AddConsumption(s, 25); }, 25, 0, 0, 0,
         "消费：结算时 0 笔，￥0.00；现在 1 笔，￥25.00。"},
        {"deposit", [](TRoomOption &s) { AddDeposit(s, 300); }, 0, 300, 0, 0,
         "押金：结算时 0 笔，￥0.00；现在 1 笔，￥300.00。"},
        {"room change",
         [this](TRoomOption &s) {
             InsertRoomChange(s.djlsh, "100", At("2024-05-01 09:00:00"), At("2024-05-01 14:00:00"), 1, 150, 40);
         },
         0, 0, 40, 0, "换房：结算时 0 次，￥0.00；现在 1 次，￥40.00。"},
        {"total read back after another desk's item",
         [this](TRoomOption &s) {
             AddConsumption(s, 25);
             TqvSqlParams p;
             p.Add("d", s.djlsh, ftInteger);
             s.qtFei = Float("select qtFei from RuZhuDengJi where djlsh = :d", p); // jzMoney and YingBu stale
         },
         25, 0, 0, 0, "消费：结算时 0 笔，￥0.00；现在 1 笔，￥25.00。"},
        // A call made before the check-out time and stored after the bill was settled.
        {"phone call", [](TRoomOption &s) { StoreCall(s.RoomNum, 12.5); }, 0, 0, 0, 12.5,
         "话单：结算时 0 条，￥0.00；现在 1 条，￥12.50。"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString room = QString::number(201 + n++);
        InsertRoom(room);
        TRoomOption stay = Settled(room);
        c.meanwhile(stay);
        EXPECT_EQ(Failure([&] { stay.CheckOut(); }), Moved(room, QString::fromUtf8(c.moved)));
        EXPECT_TRUE(IsStayInHouse(stay.djlsh));
        EXPECT_FALSE(IsStayCheckedOut(stay.djlsh));
        EXPECT_EQ(RoomState(room), 1);

        stay.CalcCharges(true, At("2024-05-02 11:00:00"));
        EXPECT_DOUBLE_EQ(stay.YingBu, 180 + c.qtFei + c.hfFei + c.dhFei - c.YaJin);
        stay.CheckOut();
        TRoomOption stored;
        stored.LoadByDjlsh(stay.djlsh, "LvKeJieZhangJiLu");
        ASSERT_EQ(stored.djlsh, stay.djlsh);
        EXPECT_DOUBLE_EQ(stored.qtFei, c.qtFei);
        EXPECT_DOUBLE_EQ(stored.YaJin, c.YaJin);
        EXPECT_DOUBLE_EQ(stored.hfFei, c.hfFei);
        EXPECT_DOUBLE_EQ(stored.dhFei, c.dhFei);
        EXPECT_DOUBLE_EQ(stored.YingBu, stay.YingBu);
    }
}

// The same for a team, room by room and whole: a deposit of the team, a consumption of the room leaving or
// of a room staying, a rebate approved after the team was settled. Nothing is stored; settled again, the
// room leaves and the team's checked-out record holds the new totals.
TEST_P(CheckOut, ATeamBillThatMovedAfterSettlingIsNotStored)
{
    struct Case {
        const char *what;
        std::function<void(TRoomOption &leaving, TRoomOption &staying)> meanwhile;
        bool roomRefuses;  // the room's own bill moved (else the team's)
        const char *moved; // what the refusal says moved (the rooms were read back: their settled counts unknown)
    };
    const Case cases[] = {
        {"team deposit", [](TRoomOption &leaving, TRoomOption &) { AddDeposit(leaving, 500); }, false,
         "押金：结算时 ￥0.00；现在 1 笔，￥500.00。"},
        {"consumption of the room leaving", [](TRoomOption &leaving, TRoomOption &) { AddConsumption(leaving, 25); },
         true, "消费：结算时 ￥0.00；现在 1 笔，￥25.00。"},
        {"consumption of a room staying", [](TRoomOption &, TRoomOption &staying) { AddConsumption(staying, 25); },
         false, "消费：结算时 ￥0.00；现在 1 笔，￥25.00。"},
        {"rebate approved",
         [this](TRoomOption &leaving, TRoomOption &) { InsertReward(leaving.Tuandui_id, "VIP", 0, 2); }, false,
         nullptr},
        {"call of the room leaving", [](TRoomOption &leaving, TRoomOption &) { StoreCall(leaving.RoomNum, 8); }, true,
         "话单：结算时 ￥0.00；现在 1 条，￥8.00。"},
        {"call of a room staying", [](TRoomOption &, TRoomOption &staying) { StoreCall(staying.RoomNum, 8); }, false,
         "话单：结算时 ￥0.00；现在 1 条，￥8.00。"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int id = 11 + n;
        const QString name = QStringLiteral("会议团%1").arg(id);
        InsertTeam(id, name);
        Exec(QStringLiteral("update TuanDuiHuiYiDengJi set AgreementCode = 'VIP' where Tuandui_id = %1").arg(id));
        const QString a = QString::number(301 + 2 * n), b = QString::number(302 + 2 * n);
        ++n;
        InsertRoom(a);
        InsertRoom(b);
        Settled(a, id);
        Settled(b, id);
        TTuanDuiInfo team = SettledTeam(id);
        TRoomOption leaving = InHouse(a), staying = InHouse(b);
        leaving.JDDX = staying.JDDX = name;
        c.meanwhile(leaving, staying);
        TqvStrItems<TRoomOption> list;
        list.Add(a, leaving);
        const QString refused = Failure([&] { team.CheckOutRooms(list); });
        if (c.moved)
            EXPECT_EQ(refused, c.roomRefuses ? Moved(a, QString::fromUtf8(c.moved))
                                             : TeamMoved(name, QString::fromUtf8(c.moved)));
        else
            EXPECT_TRUE(refused.startsWith(TeamMoved(name, QString()))) << refused.toStdString();
        EXPECT_EQ(CountTeamInHouseRooms(id), 2);
        EXPECT_EQ(CountTeamCheckedOutRooms(id), 0);
        TqvSqlParams p;
        p.Add("t", id, ftInteger);
        EXPECT_EQ(Int("select count(*) from TuanDuiHuiYiJieZhangJiLu where Tuandui_id = :t", p), 0);

        team = SettledTeam(id);
        list.Clear();
        list.Add(a, InHouse(a));
        team.CheckOutRooms(list);
        EXPECT_EQ(CountTeamCheckedOutRooms(id), 1);
        TTuanDuiInfo stored;
        ASSERT_TRUE(stored.LoadByTeamId(id, "TuanDuiHuiYiJieZhangJiLu"));
        EXPECT_DOUBLE_EQ(stored.YaJin, SumTeamDeposits(id));
        EXPECT_DOUBLE_EQ(stored.qtFei, SumTeamOtherCharges(id));
        EXPECT_DOUBLE_EQ(stored.AgreeReward, SumTeamRewardDeduction(id, QStringLiteral("VIP")));
        EXPECT_DOUBLE_EQ(stored.dhFei, SumTeamPhoneCharges(id));
        EXPECT_DOUBLE_EQ(stored.YingBu, stored.jzMoney - stored.YaJin - stored.AgreeReward);
    }
}

// A consumption being entered at another desk while the bill is confirmed. When the consumption takes the
// stay first, the check-out waits for it and then refuses the old bill; when the check-out takes it first,
// the consumption waits and is then refused. Either way the stored record agrees with the stay's items.
TEST_P(CheckOut, ACheckOutAndAConsumptionAtOnce)
{
    InsertRoom("101");
    InsertRoom("102");
    {
        SCOPED_TRACE("the consumption first");
        TRoomOption stay = Settled("101");
        TSecondDesk checkOut;
        QvTransaction([&] {
            AddConsumption(stay, 25);
            checkOut.Start([&] { stay.CheckOut(); });
            EXPECT_TRUE(checkOut.SeenWaiting()) << "the check-out did not wait for the consumption";
        });
        EXPECT_EQ(checkOut.Finish(), Moved("101", QStringLiteral("消费：结算时 0 笔，￥0.00；现在 1 笔，￥25.00。")));
        EXPECT_TRUE(IsStayInHouse(stay.djlsh));
        EXPECT_FALSE(IsStayCheckedOut(stay.djlsh));
        EXPECT_DOUBLE_EQ(CalcStayQtFei(stay.djlsh), 25.0);
    }
    {
        SCOPED_TRACE("the check-out first");
        TRoomOption stay = Settled("102");
        TSecondDesk consumption;
        QvTransaction([&] {
            stay.CheckOut();
            consumption.Start([&] { AddConsumption(stay, 25); });
            EXPECT_TRUE(consumption.SeenWaiting()) << "the consumption did not wait for the check-out";
        });
        EXPECT_EQ(consumption.Finish(), QStringLiteral("102 房间已经不在入住房间中，不能再登记消费。"));
        TRoomOption stored;
        stored.LoadByDjlsh(stay.djlsh, "LvKeJieZhangJiLu");
        ASSERT_EQ(stored.djlsh, stay.djlsh);
        EXPECT_DOUBLE_EQ(stored.qtFei, 0.0);
        EXPECT_DOUBLE_EQ(CalcStayQtFei(stay.djlsh), 0.0);
    }
}

// A team deposit being entered while the team's last room is checked out: the check-out waits for the
// deposit and then refuses the team's old bill; nothing is stored.
TEST_P(CheckOut, ATeamCheckOutWaitsForADepositAndRefusesTheOldBill)
{
    InsertTeam(7, "会议团");
    InsertRoom("101");
    Settled("101", 7);
    TTuanDuiInfo team = SettledTeam(7);
    TRoomOption stay = InHouse("101");
    TqvStrItems<TRoomOption> list;
    list.Add(stay.RoomNum, stay);
    TSecondDesk checkOut;
    QvTransaction([&] {
        AddDeposit(stay, 500);
        checkOut.Start([&] { team.CheckOutRooms(list); });
        EXPECT_TRUE(checkOut.SeenWaiting()) << "the check-out did not wait for the deposit";
    });
    EXPECT_EQ(checkOut.Finish(),
              TeamMoved(QStringLiteral("会议团"), QStringLiteral("押金：结算时 ￥0.00；现在 1 笔，￥500.00。")));
    EXPECT_TRUE(TeamExists(7));
    EXPECT_TRUE(IsStayInHouse(stay.djlsh));
    EXPECT_EQ(Count("select count(*) from TuanDuiHuiYiJieZhangJiLu"), 0);
    EXPECT_DOUBLE_EQ(SumTeamDeposits(7), 500.0);
}

// A call of the room being stored while the bill is confirmed. When the call's store is first, the check-out
// waits for it and then refuses the old bill; when the check-out is first, the store waits and the call is
// stored after the stay left (the record keeps the settled bill). A team's check-out waits for a call of a
// room leaving, and of a room staying, the same way.
TEST_P(CheckOut, ACheckOutAndACallAtOnce)
{
    for (const char *room : {"101", "102", "103", "104"})
        InsertRoom(QString::fromLatin1(room));
    {
        SCOPED_TRACE("the call first");
        TRoomOption stay = Settled("101");
        TSecondDesk checkOut;
        QvTransaction([&] {
            StoreCall("101", 12);
            checkOut.Start([&] { stay.CheckOut(); });
            EXPECT_TRUE(checkOut.SeenWaiting()) << "the check-out did not wait for the call";
        });
        EXPECT_EQ(checkOut.Finish(), Moved("101", QStringLiteral("话单：结算时 0 条，￥0.00；现在 1 条，￥12.00。")));
        EXPECT_TRUE(IsStayInHouse(stay.djlsh));
        EXPECT_FALSE(IsStayCheckedOut(stay.djlsh));
    }
    {
        SCOPED_TRACE("the check-out first");
        TRoomOption stay = Settled("102");
        TSecondDesk store;
        QvTransaction([&] {
            stay.CheckOut();
            store.Start([&] { StoreCall("102", 12); });
            EXPECT_TRUE(store.SeenWaiting()) << "the call's store did not wait for the check-out";
        });
        EXPECT_EQ(store.Finish(), QString());
        TRoomOption stored;
        stored.LoadByDjlsh(stay.djlsh, "LvKeJieZhangJiLu");
        ASSERT_EQ(stored.djlsh, stay.djlsh);
        EXPECT_DOUBLE_EQ(stored.dhFei, 0.0);
        EXPECT_EQ(Count("select count(*) from gjhd where UserName = '102'"), 1);
    }
    InsertTeam(7, "会议团");
    TRoomOption leaving = Settled("103", 7), staying = Settled("104", 7);
    for (const TRoomOption *called : {&leaving, &staying}) {
        SCOPED_TRACE(called == &leaving ? "a call of the team's room leaving" : "a call of the team's room staying");
        TTuanDuiInfo team = SettledTeam(7);
        TqvStrItems<TRoomOption> list;
        list.Add("103", InHouse("103"));
        TSecondDesk checkOut;
        QvTransaction([&] {
            StoreCall(called->RoomNum, 6);
            checkOut.Start([&] { team.CheckOutRooms(list); });
            EXPECT_TRUE(checkOut.SeenWaiting()) << "the team's check-out did not wait for the call";
        });
        // The team's calls: the one of the room leaving, stored first, was settled with the second settling.
        const QString line = called == &leaving ? QStringLiteral("话单：结算时 ￥0.00；现在 1 条，￥6.00。")
                                                : QStringLiteral("话单：结算时 ￥6.00；现在 2 条，￥12.00。");
        EXPECT_EQ(checkOut.Finish(),
                  called == &leaving ? Moved("103", line) : TeamMoved(QStringLiteral("会议团"), line));
        EXPECT_EQ(CountTeamInHouseRooms(7), 2);
        EXPECT_EQ(CountTeamCheckedOutRooms(7), 0);
    }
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

// Room 101 has an extension, room 102 none: only 101 has a phone that can stay unlocked.
TEST_P(CheckOut, PhoneLockAfterCheckOut)
{
    InsertRoom("101");
    InsertRoom("102");
    TRoomOption stay = Settled("101");
    stay.CheckOut();
    TRoomOption withoutPhone = Settled("102");
    withoutPhone.CheckOut();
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
    rooms.Add(withoutPhone.RoomNum, withoutPhone);

    // An edition without telephone functions locks nothing; only the room with an extension is reported.
    EXPECT_FALSE(ApplyRoomPhoneRights("101"));
    EXPECT_FALSE(ApplyRoomPhoneRights("102"));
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
