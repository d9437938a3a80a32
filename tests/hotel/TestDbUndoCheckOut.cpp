// Undo of a check-out, the settlement columns of settled records and the removal of what hangs on a deleted
// check-out record; two desks undoing the same stay at once.
#include "hotel/UHuanFangJiLu.h"
#include "tests/hotel/SecondDesk.h"
#include "tests/hotel/StayDbFixture.h"

#include <QThread>

class UndoCheckOut : public StayDbTest {
protected:
    // A stay of the room checked in and out through the model, checked out `hoursAgo` hours before now.
    TRoomOption CheckedOut(const QString &room, double hoursAgo = 1.0, int teamId = 0)
    {
        TRoomOption stay = NewStay(room, At("2024-05-01 14:00:00"), teamId);
        CheckIn(stay);
        stay.CalcCharges(true, At("2024-05-02 11:00:00"));
        stay.jzYuan = QStringLiteral("收银员");
        stay.jzTime = dmConnect->GetServerTime().addSecs(qint64(-hoursAgo * 3600));
        stay.CheckOut();
        TRoomOption record;
        record.LoadByDjlsh(stay.djlsh, "LvKeJieZhangJiLu");
        return record;
    }
    int Rows(const char *table, const char *where, int key)
    {
        TqvSqlParams p;
        p.Add("k", key, ftInteger);
        return Int(
            QStringLiteral("select count(*) from %1 where %2 = :k").arg(QLatin1String(table), QLatin1String(where)), p);
    }
};

TEST_P(UndoCheckOut, StayReturnsWithItsRoomAndMakeUpCharges)
{
    SetPolicy(0, 5);
    InsertRoom("101");
    TRoomOption stay = CheckedOut("101");
    ASSERT_EQ(RoomState("101"), 5); // waiting for cleaning still allows the undo
    TqvSqlParams p;
    p.Add("d", stay.djlsh, ftInteger);
    p.Add("yes", true, ftBoolean);
    Exec("insert into QiTaShouFei (djlsh, xfMingCheng, xfMoney, BChongZhang) values (:d, '补帐', 20, :yes)", p);
    stay.UndoCheckOut();
    EXPECT_EQ(Rows("RuZhuDengJi", "djlsh", stay.djlsh), 1);
    EXPECT_EQ(Rows("LvKeJieZhangJiLu", "djlsh", stay.djlsh), 0);
    EXPECT_EQ(RoomState("101"), 1);
    EXPECT_EQ(RoomDjlsh("101"), stay.djlsh);
    EXPECT_EQ(Int("select count(*) from QiTaShouFei where BChongZhang = :yes or BChongZhang is null", p), 0);
    EXPECT_EQ(Int("select GuestState from RuZhuDengJi", p), 0);
    TRoomOption back;
    back.LoadByDjlsh(stay.djlsh, "RuZhuDengJi");
    EXPECT_EQ(back.jzYuan, QStringLiteral("收银员"));
    EXPECT_DOUBLE_EQ(back.zsFei, stay.zsFei);
}

TEST_P(UndoCheckOut, RefusalsLeaveEverythingAsItWas)
{
    InsertRoom("101");
    InsertRoom("102");
    InsertRoom("103");
    TRoomOption late = CheckedOut("101", 24.0 + 1.0 / 60);
    TRoomOption inTime = CheckedOut("102", 23.0 + 59.0 / 60);
    TRoomOption repaired = CheckedOut("103");
    Exec("update FangJianSheZhi set RoomState = 3 where RoomNum = '103'");
    EXPECT_EQ(Failure([&] { late.UndoCheckOut(); }), QStringLiteral("对不起，反结帐操作只能结帐后24小时内进行。"));
    EXPECT_EQ(Failure([&] { repaired.UndoCheckOut(); }),
              QStringLiteral("103 房间已经被设为 %1 房，不能使用反结帐。").arg(RoomStateName(3)));
    // The room was let again to another guest.
    TRoomOption other = NewStay("102", At("2024-05-03 10:00:00"));
    CheckIn(other);
    EXPECT_EQ(Failure([&] { inTime.UndoCheckOut(); }), QStringLiteral("102 房间已经安排有旅客在住，不能使用反结帐。"));
    EXPECT_EQ(Count("select count(*) from LvKeJieZhangJiLu"), 3);
    EXPECT_EQ(Count("select count(*) from RuZhuDengJi"), 1);
    EXPECT_EQ(RoomDjlsh("102"), other.djlsh);
    EXPECT_EQ(RoomState("103"), 3);
    // Within 24 hours and with the room free it goes through.
    Exec("delete from RuZhuDengJi");
    Exec("update FangJianSheZhi set RoomState = 0, djlsh = 0");
    EXPECT_EQ(Failure([&] { inTime.UndoCheckOut(); }), QString());
    // Undoing it again is refused with a clear message.
    EXPECT_EQ(Failure([&] { inTime.UndoCheckOut(); }),
              QStringLiteral("流水号为 %1 的结帐记录已经被恢复为在住记录。").arg(inTime.djlsh));
}

TEST_P(UndoCheckOut, TeamRowComesBackOnce)
{
    InsertRoom("101");
    InsertRoom("102");
    TTuanDuiInfo team;
    team.JDDX = QStringLiteral("会议团");
    const QString sql = GetTeamInsertSql();
    QvTransaction([&] { team.Insert(sql); });
    TRoomOption a = NewStay("101", At("2024-05-01 14:00:00"), team.Tuandui_id);
    TRoomOption b = NewStay("102", At("2024-05-01 14:00:00"), team.Tuandui_id);
    CheckIn(a);
    CheckIn(b);
    a.jzTime = b.jzTime = dmConnect->GetServerTime();
    ASSERT_TRUE(team.LoadByTeamId(team.Tuandui_id, "TuanDuiHuiYiDengJi"));
    TqvStrItems<TRoomOption> rooms;
    rooms.Add(a.RoomNum, a);
    rooms.Add(b.RoomNum, b);
    team.CheckOutRooms(rooms);
    ASSERT_EQ(Rows("TuanDuiHuiYiDengJi", "Tuandui_id", team.Tuandui_id), 0);
    a.UndoCheckOut();
    EXPECT_EQ(Rows("TuanDuiHuiYiDengJi", "Tuandui_id", team.Tuandui_id), 1);
    EXPECT_EQ(Rows("TuanDuiHuiYiJieZhangJiLu", "Tuandui_id", team.Tuandui_id), 1);
    EXPECT_EQ(RoomState("101"), 2);
    b.UndoCheckOut();
    EXPECT_EQ(Rows("TuanDuiHuiYiDengJi", "Tuandui_id", team.Tuandui_id), 1);
    EXPECT_EQ(Rows("RuZhuDengJi", "Tuandui_id", team.Tuandui_id), 2);

    // The paying organisation of a team stay goes to both team tables and every stay of the team.
    a.jzDanWei = QStringLiteral("某公司");
    QvTransaction([&] { a.ApplyJzDanWei(); });
    EXPECT_EQ(Int("select count(*) from RuZhuDengJi where jzDanWei = '某公司'"), 2);
    EXPECT_EQ(Int("select count(*) from TuanDuiHuiYiDengJi where jzDanWei = '某公司'"), 1);
    EXPECT_EQ(Int("select count(*) from TuanDuiHuiYiJieZhangJiLu where jzDanWei = '某公司'"), 1);
}

// An undone check-out brings the stay back with its old check-in time. The guest who had the room meanwhile
// (checked out since, or moved to another room) paid for the calls of that time: they are not on the
// returned stay's bill again, also not the call at the very second that guest arrived, nor a call of that
// guest's time that the exchange reported only after that guest's bill closed (it is on no bill). Nor is a call
// made while the room stood empty: the returned guest was checked out then. A call of the returned stay's own
// time that the exchange reported after it left is on its bill. No call of the room is on two bills; the later
// guest's bill stays as it was.
TEST_P(UndoCheckOut, AnUndoneStayPaysOnlyForItsOwnCalls)
{
    SetPolicy(0, 0);
    struct Case {
        const char *what;
        bool nextGuestMoved; // else checked out
    };
    for (const Case c : {Case{"the next guest checked out", false}, Case{"the next guest moved to 102", true}}) {
        SCOPED_TRACE(c.what);
        for (const char *table : {"RuZhuDengJi", "LvKeJieZhangJiLu", "HuanFangJiLu", "FangJianSheZhi", "gjhd",
                                  "ZhangDanHuaDan", "ZhangDanShiDuan"})
            Exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
        InsertRoom("101");
        InsertRoom("102");
        QDateTime now = dmConnect->GetServerTime();
        now = now.addMSecs(-now.time().msec());
        InsertCall("gjhd", "101", At("2024-05-01 20:00:00"), 1); // the returned stay's, before it left
        TRoomOption returned = CheckedOut("101", 3.0);
        TRoomOption next = NewStay("101", now.addSecs(-2 * 3600));
        CheckIn(next);
        InsertCall("gjhd", "101", next.djTime, 2);           // at the second the next guest came
        InsertCall("gjhd", "101", now.addSecs(-90 * 60), 4); // the next guest's
        const QDateTime leftAt = now.addSecs(-3600);
        if (c.nextGuestMoved) {
            ChangeStayRoom(next, "102", 180, leftAt, QStringLiteral("前台"), 0);
        } else {
            next.CalcCharges(true, leftAt);
            next.jzYuan = QStringLiteral("收银员");
            next.CheckOut();
        }
        InsertCall("gjhd", "101", now.addSecs(-30 * 60), 8);      // the room empty: nobody's
        InsertCall("gjhd", "101", now.addSecs(-80 * 60), 16);     // the next guest's, reported after it left
        InsertCall("gjhd", "101", At("2024-05-01 21:00:00"), 32); // the returned stay's, reported after it left
        returned.UndoCheckOut();

        TRoomOption stay;
        stay.LoadByDjlsh(returned.djlsh, "RuZhuDengJi");
        ASSERT_EQ(stay.djTime, At("2024-05-01 14:00:00"));
        stay.CalcCharges(true, now);
        EXPECT_DOUBLE_EQ(stay.dhFei, 1 + 32);
        // What the next guest paid for its time in 101.
        TqvSqlParams p;
        p.Add("d", next.djlsh, ftInteger);
        const double paid = c.nextGuestMoved ? Float("select DianHuaFei from HuanFangJiLu where RegNumber = :d", p)
                                             : Float("select dhFei from LvKeJieZhangJiLu where djlsh = :d", p);
        EXPECT_DOUBLE_EQ(paid, 2 + 4);
        EXPECT_DOUBLE_EQ(stay.dhFei + paid + 16 + 8, Float("select sum(callMoney) from gjhd"));
        // A room change of the returned stay carries the same phone charges of 101, and so does its check-out.
        TRoomOption moving = stay;
        EXPECT_DOUBLE_EQ(CalcRoomChangeFigures(moving, now) - moving.zsFei, 1 + 32);
        stay.jzYuan = QStringLiteral("收银员");
        stay.CheckOut();
        TqvSqlParams r;
        r.Add("d", returned.djlsh, ftInteger);
        EXPECT_DOUBLE_EQ(Float("select dhFei from LvKeJieZhangJiLu where djlsh = :d", r), 1 + 32);
        EXPECT_DOUBLE_EQ(Float("select sum(callMoney) from ZhangDanHuaDan"), 1 + 2 + 4 + 32);
    }
}

// Two guests of the room, each checked out and undone in turn: the first left, the second had the room and
// left, the first came back and left again, then the second came back and leaves (checks out, or moves to
// 102). The first's second bill takes its own call and the call at the very second its first time ended (the
// second's bill could not take it), not the second's, nor the call made while the room stood empty (the first
// was checked out then): it closes over the first's time less the second's closed time and less the time he was
// checked out. Once the second is undone, that time is the second's again, and the second's next bill takes the
// second's own call: no call is on two bills, and a guest never pays a call of a time he did not have the room.
TEST_P(UndoCheckOut, TwoGuestsUndoneInTurnEachPayTheirOwnCalls)
{
    SetPolicy(0, 0);
    for (const bool moves : {false, true}) {
        SCOPED_TRACE(moves ? "the second guest moves to 102" : "the second guest checks out");
        for (const char *table : {"RuZhuDengJi", "LvKeJieZhangJiLu", "HuanFangJiLu", "FangJianSheZhi", "ZhangDanHuaDan",
                                  "ZhangDanShiDuan", "gjhd", "gnhd", "IPhd"})
            Exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
        InsertRoom("101");
        InsertRoom("102");
        TUndoneInTurn h = UndoneInTurn("101");
        EXPECT_DOUBLE_EQ(h.first.dhFei, 1 + 16);
        TqvSqlParams p;
        p.Add("d", h.second.djlsh, ftInteger);
        double second = 0;
        if (moves) {
            ChangeStayRoom(h.second, "102", 180, dmConnect->GetServerTime(), QStringLiteral("前台"), 0);
            second = Float("select DianHuaFei from HuanFangJiLu where RegNumber = :d", p);
        } else {
            h.second.CalcCharges(true, dmConnect->GetServerTime());
            h.second.jzYuan = QStringLiteral("收银员");
            h.second.CheckOut();
            second = Float("select dhFei from LvKeJieZhangJiLu where djlsh = :d", p);
        }
        EXPECT_DOUBLE_EQ(second, 2) << "the second guest's own call";
        // The first guest's bill, closed before, is as it was.
        p.Add("f", h.first.djlsh, ftInteger);
        EXPECT_DOUBLE_EQ(Float("select dhFei from LvKeJieZhangJiLu where djlsh = :f", p), 1 + 16);
        EXPECT_DOUBLE_EQ(Float("select sum(callMoney) from ZhangDanHuaDan"), 1 + 16 + 2);
    }
}

// One desk reads a check-out record of 101; meanwhile another desk undoes it, moves the guest to 102 and checks
// him out there. The first desk's undo of what it read is refused and changes nothing (101 is not let to a stay
// whose record is 102's); read again, the record is undone into 102, and the guest's checked-out time there is
// kept from the end of his bill's time.
TEST_P(UndoCheckOut, AnUndoOfARecordRewrittenSinceItWasReadIsRefused)
{
    SetPolicy(0, 0);
    InsertRoom("101");
    InsertRoom("102");
    const TRoomOption read = CheckedOut("101");
    TRoomOption other;
    other.LoadByDjlsh(read.djlsh, "LvKeJieZhangJiLu");
    other.UndoCheckOut();
    TRoomOption in;
    in.LoadByDjlsh(read.djlsh, "RuZhuDengJi");
    QDateTime now = dmConnect->GetServerTime();
    now = now.addMSecs(-now.time().msec());
    TRoomOption moved = ChangeStayRoom(in, "102", 180, now, QStringLiteral("前台"), 0);
    moved.CalcCharges(true, now);
    moved.jzYuan = QStringLiteral("收银员");
    moved.CheckOut();

    TRoomOption stale = read;
    EXPECT_EQ(Failure([&] { stale.UndoCheckOut(); }),
              QStringLiteral("流水号 %1 的结帐记录在查询后已经变动，没有反结帐，请重新查询。").arg(read.djlsh));
    EXPECT_EQ(Count("select count(*) from RuZhuDengJi"), 0);
    EXPECT_EQ(RoomState("101"), 0);
    EXPECT_EQ(RoomDjlsh("101"), 0);

    TRoomOption fresh;
    fresh.LoadByDjlsh(read.djlsh, "LvKeJieZhangJiLu");
    while (dmConnect->GetServerTime() <= now.addSecs(2))
        QThread::msleep(50);
    fresh.UndoCheckOut();
    EXPECT_EQ(RoomDjlsh("102"), read.djlsh);
    TqvSqlParams p;
    p.Add("d", read.djlsh, ftInteger).Add("t", now.addSecs(1), ftDateTime);
    EXPECT_EQ(Int("select count(*) from ZhangDanShiDuan where djlsh = :d and HuanFangId = -2 and RoomNum = '102' "
                  "and FromTime = :t",
                  p),
              1);
}

TEST_P(UndoCheckOut, TwoDesksUndoTheSameStay)
{
    InsertRoom("101");
    TRoomOption stay = CheckedOut("101");
    TRoomOption second = stay;
    TSecondDesk desk;
    // The first desk's undo runs inside a transaction that stays open while the second desk starts its own:
    // the second desk's checks still see the stay checked out, its claim of the room waits for the first
    // desk, and after the first one commits it finds the stay in house again.
    QvTransaction([&] {
        stay.UndoCheckOut();
        desk.Start([&] { second.UndoCheckOut(); });
        EXPECT_TRUE(desk.SeenWaiting()) << "the second desk did not wait for the first";
    });
    EXPECT_EQ(desk.Finish(), QStringLiteral("流水号为 %1 的结帐记录已经被恢复为在住记录。").arg(stay.djlsh));
    EXPECT_EQ(Count("select count(*) from RuZhuDengJi"), 1);
    EXPECT_EQ(Count("select count(*) from LvKeJieZhangJiLu"), 0);
}

TEST_P(UndoCheckOut, DependantsOfADeletedRecord)
{
    // An individual stay loses its own rows; a team stay whose team still has rooms keeps the team's.
    for (const char *table : {"YaJinJiLu", "QiTaShouFei", "RewardJiLu", "AgreeReward"}) {
        Exec(QStringLiteral("insert into %1 (djlsh, Tuandui_id) values (1, 0)").arg(QLatin1String(table)));
        Exec(QStringLiteral("insert into %1 (djlsh, Tuandui_id) values (2, 7)").arg(QLatin1String(table)));
        Exec(QStringLiteral("insert into %1 (djlsh, Tuandui_id) values (3, 7)").arg(QLatin1String(table)));
    }
    Exec("insert into FuKuanJiLu (djlsh, TuanduiId) values (1, 0)");
    Exec("insert into FuKuanJiLu (djlsh, TuanduiId) values (2, 7)");
    Exec("insert into HuanFangJiLu (RegNumber, Tuandui_id) values (1, 0)");
    Exec("insert into ZhangDanHuaDan (HdTable, HdId, djlsh, HuanFangId) values ('gjhd', 1, 1, 0)");
    InsertTeam(7, "会议团", "TuanDuiHuiYiJieZhangJiLu");
    StayRow other;
    other.djlsh = 3;
    other.teamId = 7;
    InsertStay(other, "LvKeJieZhangJiLu");
    QvTransaction([] { DeleteCheckOutDependants(1, 0); });
    EXPECT_EQ(Count("select count(*) from YaJinJiLu where djlsh = 1"), 0);
    EXPECT_EQ(Count("select count(*) from FuKuanJiLu where djlsh = 1"), 0);
    EXPECT_EQ(Count("select count(*) from RewardJiLu where djlsh = 1"), 0);
    EXPECT_EQ(Count("select count(*) from HuanFangJiLu"), 0);
    // The calls its bill held stay posted to it: they were billed.
    EXPECT_EQ(Count("select count(*) from ZhangDanHuaDan where djlsh = 1"), 1);
    QvTransaction([] { DeleteCheckOutDependants(2, 7); });
    EXPECT_EQ(Count("select count(*) from QiTaShouFei where djlsh = 2"), 0);
    EXPECT_EQ(Count("select count(*) from YaJinJiLu where Tuandui_id = 7"), 2);
    EXPECT_EQ(Count("select count(*) from TuanDuiHuiYiJieZhangJiLu"), 1);
    // The team's last record gone: everything of the team goes.
    Exec("delete from LvKeJieZhangJiLu");
    QvTransaction([] { DeleteCheckOutDependants(3, 7); });
    EXPECT_EQ(Count("select count(*) from TuanDuiHuiYiJieZhangJiLu"), 0);
    for (const char *table : {"YaJinJiLu", "RewardJiLu", "AgreeReward"})
        EXPECT_EQ(Count(QStringLiteral("select count(*) from %1 where Tuandui_id = 7").arg(QLatin1String(table))), 0)
            << table;
    EXPECT_EQ(Count("select count(*) from FuKuanJiLu where TuanduiId = 7"), 0);
}

VEXO_HOTEL_DB_SUITE(UndoCheckOut);
