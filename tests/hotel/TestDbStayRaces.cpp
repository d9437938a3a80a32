// Two desks at once: while one desk's check-in, check-out, room change or settling is open, a second desk
// (its own connection, on another thread) works on the same room or stay. The second one is seen waiting for
// the first and is then refused; nothing of it remains, and every room agrees with its stay.
#include "hotel/UHuanFangJiLu.h"
#include "hotel/UStayEdit.h"
#include "tests/hotel/SecondDesk.h"
#include "tests/hotel/StayDbFixture.h"

class StayRaces : public StayDbTest {
protected:
    // Runs the work in a transaction of the second desk while the first desk's work holds the test's
    // transaction open; expects the second desk to wait for the first. Returns its failure text.
    QString SecondDesk(const std::function<void()> &work, const std::function<void()> &firstDesk)
    {
        TSecondDesk second;
        QvTransaction([&] {
            firstDesk();
            second.Start([&] { QvTransaction(work); });
            EXPECT_TRUE(second.SeenWaiting()) << "the second desk did not wait for the first";
        });
        return second.Finish();
    }
};

// Two desks let room 101 at once: two check-ins, or a check-in and another stay's room change into 101. A
// room change draws no registration serial, so there the room's row alone orders the two desks. The second
// desk waits for the first and is refused; 101 holds the first desk's stay.
TEST_P(StayRaces, TwoDesksLetTheSameRoom)
{
    enum TWay { CheckInto101, MoveInto101 };
    struct Case {
        const char *what;
        TWay first, second;
    };
    const Case cases[] = {
        {"two check-ins", CheckInto101, CheckInto101},
        {"a check-in, then a room change", CheckInto101, MoveInto101},
        {"a room change, then a check-in", MoveInto101, CheckInto101},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Exec("delete from RuZhuDengJi");
        Exec("delete from HuanFangJiLu");
        Exec("delete from FangJianSheZhi");
        InsertRoom("101");
        InsertRoom("102");
        TRoomOption moving = NewStay("102", At("2024-05-01 10:00:00"));
        moving.GuestInfo.LvKeName = QStringLiteral("赵六");
        CheckIn(moving);
        TRoomOption desks[2] = {NewStay("101", At("2024-05-01 14:00:00")), NewStay("101", At("2024-05-01 14:00:05"))};
        desks[1].GuestInfo.LvKeName = QStringLiteral("王五");
        const auto let = [&](TWay way, TRoomOption &stay) {
            if (way == CheckInto101)
                stay.CheckIn();
            else
                stay = ChangeStayRoom(moving, "101", 180, At("2024-05-01 14:00:00"), QStringLiteral("前台"), 0);
        };
        const QString failure = SecondDesk([&] { let(c.second, desks[1]); }, [&] { let(c.first, desks[0]); });
        EXPECT_EQ(failure, QStringLiteral(" 101 房间已经被出租，请重新选择房间。"));
        EXPECT_EQ(Count("select count(*) from RuZhuDengJi where RoomNum = '101'"), 1);
        EXPECT_EQ(RoomDjlsh("101"), desks[0].djlsh);
        EXPECT_EQ(Count("select count(*) from RuZhuDengJi where LvKeName = '王五'"), 0);
        // The stay that was to move is where it was, or in 101 when it moved first.
        EXPECT_EQ(RoomDjlsh("102"), c.first == MoveInto101 ? 0 : moving.djlsh);
        EXPECT_EQ(Count("select count(*) from RuZhuDengJi"), c.first == MoveInto101 ? 1 : 2);
    }
}

TEST_P(StayRaces, TwoDesksCheckOutTheSameStay)
{
    InsertRoom("101");
    TRoomOption stay = NewStay("101", At("2024-05-01 14:00:00"));
    CheckIn(stay);
    stay.CalcCharges(true, At("2024-05-02 11:00:00"));
    TRoomOption second = stay;
    second.jzYuan = QStringLiteral("第二台");
    const QString sql = GetCheckOutInsertSql();
    const QString failure =
        SecondDesk([&] { second.MoveToCheckedOut(sql, 0); }, [&] { stay.MoveToCheckedOut(sql, 0); });
    EXPECT_EQ(failure, QStringLiteral("101 房间已经不在入住房间中。"));
    EXPECT_EQ(Count("select count(*) from LvKeJieZhangJiLu"), 1);
    EXPECT_EQ(Count("select count(*) from LvKeJieZhangJiLu where jzYuan = '第二台'"), 0);
    EXPECT_EQ(RoomState("101"), 0);
}

TEST_P(StayRaces, TwoDesksRegisterTeamsAtOnce)
{
    TTuanDuiInfo a, b;
    a.JDDX = QStringLiteral("甲团");
    b.JDDX = QStringLiteral("乙团");
    const QString sql = GetTeamInsertSql();
    const QString failure = SecondDesk([&] { b.Insert(sql); }, [&] { a.Insert(sql); });
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(a.Tuandui_id, 1);
    EXPECT_EQ(b.Tuandui_id, 2);
    EXPECT_EQ(Count("select count(*) from TuanDuiHuiYiDengJi"), 2);
}

// A check-out, a room change, a settling and a move into a team of one stay at two desks, in both orders. The stay's
// in-house row is taken first by each, so the second waits for the first and then finds the stay gone from (or moved
// out of) the room it knew, and is refused; every room holds the stay that is in it, and nothing else.
TEST_P(StayRaces, ACheckOutARoomChangeAndASettlingOfOneStayAreOrdered)
{
    const QString changed = QStringLiteral("101 房间的旅客已经结帐，没有更换房间。");
    const QString movedTo102 = QStringLiteral("101 房间的旅客已经换到 102 房间，没有更换房间。");
    const QString left = QStringLiteral("101 房间已经不在入住房间中。");
    const QString leftCheckOut = left + QStringLiteral("\r\n\r\n请稍后再试一次。");
    enum TWork { CheckOutWork, ChangeTo102, ChangeTo103, Settle, IntoTeam };
    struct Case {
        const char *what;
        TWork first, second;
        QString refusal;  // of the second desk
        QString stayRoom; // where the stay is in the end ("" : checked out from 101)
    };
    const Case cases[] = {
        {"a room change, then a check-out", ChangeTo102, CheckOutWork, leftCheckOut, "102"},
        {"a check-out, then a room change", CheckOutWork, ChangeTo103, changed, ""},
        {"two room changes", ChangeTo102, ChangeTo103, movedTo102, "102"},
        {"a room change, then a settling", ChangeTo102, Settle, left, "102"},
        {"a settling, then a room change", Settle, ChangeTo102, QString(), "102"},
        // The move finds the stay gone from its room and changes nothing.
        {"a room change, then a move into a team", ChangeTo102, IntoTeam, QString(), "102"},
    };
    SetPolicy(0, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Exec("delete from RuZhuDengJi");
        Exec("delete from LvKeJieZhangJiLu");
        Exec("delete from HuanFangJiLu");
        Exec("delete from FangJianSheZhi");
        Exec("delete from TuanDuiHuiYiDengJi");
        InsertTeam(7, QStringLiteral("会议团"));
        for (const char *room : {"101", "102", "103"})
            InsertRoom(QString::fromLatin1(room));
        TRoomOption stay = NewStay("101", At("2024-05-01 14:00:00"));
        CheckIn(stay);
        stay.CalcCharges(true, At("2024-05-02 11:00:00"));
        stay.jzStyle = QStringLiteral("现金");
        stay.jzYuan = QStringLiteral("收银员");
        // Each desk works on its own copy of the stay as it was read before either began.
        const auto work = [&stay](TWork w) {
            TRoomOption mine = stay;
            switch (w) {
            case CheckOutWork:
                mine.CheckOut();
                break;
            case ChangeTo102:
            case ChangeTo103:
                ChangeStayRoom(mine, QString::fromLatin1(w == ChangeTo102 ? "102" : "103"), 200,
                               At("2024-05-02 10:00:00"), QStringLiteral("前台"), 0);
                break;
            case Settle:
                mine.CalcCharges(true, At("2024-05-02 10:30:00"));
                break;
            case IntoTeam: {
                TTuanDuiInfo team;
                EXPECT_TRUE(team.LoadByTeamId(7, "TuanDuiHuiYiDengJi"));
                EXPECT_FALSE(mine.TurnIntoTeam(team));
                break;
            }
            }
        };
        EXPECT_EQ(SecondDesk([&] { work(c.second); }, [&] { work(c.first); }), c.refusal);

        // The rooms agree with the stays: the stay's room holds it, the others hold nobody.
        for (const char *room : {"101", "102", "103"}) {
            const QString r = QString::fromLatin1(room);
            SCOPED_TRACE(room);
            const bool holds = r == c.stayRoom;
            EXPECT_EQ(RoomState(r), holds ? 1 : 0);
            EXPECT_EQ(RoomDjlsh(r), holds ? stay.djlsh : 0);
        }
        TqvSqlParams p;
        p.Add("d", stay.djlsh, ftInteger);
        if (c.stayRoom.isEmpty()) {
            EXPECT_FALSE(IsStayInHouse(stay.djlsh));
            EXPECT_EQ(Int("select count(*) from LvKeJieZhangJiLu where djlsh = :d and RoomNum = '101'", p), 1);
            EXPECT_EQ(Count("select count(*) from HuanFangJiLu"), 0);
        } else {
            EXPECT_FALSE(IsStayCheckedOut(stay.djlsh));
            TRoomOption now;
            now.LoadByDjlsh(stay.djlsh, "RuZhuDengJi");
            EXPECT_EQ(now.RoomNum, c.stayRoom);
            EXPECT_EQ(now.djTime, At("2024-05-02 10:00:00"));
            EXPECT_EQ(now.hfCiShu, 1);
            EXPECT_EQ(now.Tuandui_id, 0);
            EXPECT_EQ(Int("select count(*) from HuanFangJiLu where RegNumber = :d and OldRoom = '101' and "
                          "NewRoom = '102'",
                          p),
                      1);
            EXPECT_EQ(Count("select count(*) from HuanFangJiLu"), 1);
        }
    }
}

// A bill is settled; then one desk confirms the check-out while another saves an edit of the stay's check-in time,
// in both orders. The second waits for the first. An edit saved first refuses the check-out (the bill was settled
// from the old time: settle again), a check-out first refuses the edit; the edit is never written over silently.
TEST_P(StayRaces, ACheckOutAndAnEditOfTheCheckInTimeAreOrdered)
{
    for (const bool checkOutFirst : {false, true}) {
        SCOPED_TRACE(checkOutFirst ? "the check-out first" : "the edit first");
        Exec("delete from RuZhuDengJi");
        Exec("delete from LvKeJieZhangJiLu");
        Exec("delete from FangJianSheZhi");
        InsertRoom("101");
        TRoomOption settled = NewStay("101", At("2024-05-01 14:00:00"));
        CheckIn(settled);
        settled.CalcCharges(true, At("2024-05-02 11:00:00"));
        settled.LoadByDjlsh(settled.djlsh, "RuZhuDengJi");
        const TRoomOption asRead = settled; // by the edit dialog
        TRoomOption edited = settled;
        edited.djTime = At("2024-05-01 09:00:00");
        settled.jzYuan = QStringLiteral("收银员");
        const auto checkOut = [&] { settled.CheckOut(); };
        const auto edit = [&] { SaveEditedStay(edited, asRead); };
        const QString failure = checkOutFirst ? SecondDesk(edit, checkOut) : SecondDesk(checkOut, edit);
        TqvSqlParams p;
        p.Add("d", settled.djlsh, ftInteger);
        if (checkOutFirst) {
            EXPECT_TRUE(failure.contains(QStringLiteral("可能已经被其他操作员结帐"))) << failure.toStdString();
            p.Add("t", At("2024-05-01 14:00:00"), ftDateTime);
            EXPECT_EQ(Int("select count(*) from LvKeJieZhangJiLu where djlsh = :d and djTime = :t", p), 1);
        } else {
            EXPECT_EQ(failure, QStringLiteral("101 房间的旅客登记信息在结算后有变动，请重新结算费用。"));
            p.Add("t", At("2024-05-01 09:00:00"), ftDateTime);
            EXPECT_EQ(Int("select count(*) from RuZhuDengJi where djlsh = :d and djTime = :t", p), 1);
            EXPECT_EQ(Count("select count(*) from LvKeJieZhangJiLu"), 0);
        }
    }
}

VEXO_HOTEL_DB_SUITE(StayRaces);
