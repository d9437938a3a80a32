// Which calls a bill holds when the times people type do not match the moments the records were written: a
// check-out or room change stated earlier or later than the moment it was written, check-outs undone, check-out
// records deleted, bills closed in one second, a database from before the bills' calls were kept. Every call of
// the room is on one bill at most, the database's rows say which, and a bill's figure is the sum of its rows.
#include "hotel/UHuanFangJiLu.h"
#include "hotel/UStayCalls.h"
#include "hotel/UStayDbHelpers.h"
#include "tests/hotel/StayDbFixture.h"

#include <QThread>

class StayCalls : public StayDbTest {
protected:
    void SetUp() override
    {
        StayDbTest::SetUp();
        SetPolicy(0, 0);
        InsertRoom("101");
        InsertRoom("102");
        now = dmConnect->GetServerTime();
        now = now.addMSecs(-now.time().msec());
    }
    QDateTime Hours(double hours) const { return now.addSecs(qint64(hours * 3600)); }

    // Guest A checked into 101 three hours ago, with no other stay, room change or call left from a case before.
    TRoomOption FreshStayIn101()
    {
        for (const char *table : {"RuZhuDengJi", "LvKeJieZhangJiLu", "HuanFangJiLu", "gjhd", "ZhangDanHuaDan"})
            Exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
        Exec("update FangJianSheZhi set RoomState = 0, djlsh = 0");
        TRoomOption a = NewStay("101", Hours(-3));
        CheckIn(a);
        return a;
    }

    void CheckOutAt(TRoomOption &stay, const QDateTime &stated)
    {
        stay.CalcCharges(true, stated);
        stay.jzYuan = QStringLiteral("收银员");
        stay.CheckOut();
    }
    double StoredBill(int djlsh)
    {
        TqvSqlParams p;
        p.Add("d", djlsh, ftInteger);
        return Float("select dhFei from LvKeJieZhangJiLu where djlsh = :d", p);
    }
    double AllCalls() { return Float("select sum(callMoney) from gjhd"); }
    QDateTime DateTime(const QString &sql, const TqvSqlParams &p)
    {
        const auto q = hotelstay::NewQuery();
        q->SQL.SetText(sql);
        AssignSqlParams(&q->Parameters, p.Params());
        q->Open();
        return q->IsEmpty() ? QDateTime() : hotelstay::ReadDateTime(q->Fields()[0]);
    }
    // The stay's check-out undone: the stay as it is in house again.
    TRoomOption Undone(int djlsh)
    {
        TRoomOption record;
        record.LoadByDjlsh(djlsh, "LvKeJieZhangJiLu");
        record.UndoCheckOut();
        TRoomOption back;
        back.LoadByDjlsh(djlsh, "RuZhuDengJi");
        return back;
    }

    QDateTime now; // the server time at the start, whole seconds
};

// Guest A leaves 101 now (the moment the record is written), but the operator states a time three hours
// later: by check-out, or by a room change to 102. Guest B checks into 101 an hour from now and calls half an
// hour later. A's bill closed now and could not hold B's call: it is on B's bill, and A's bill is as it was
// (its own call). The room change's share of the day for 101 holds only A's call too.
TEST_P(StayCalls, ATimeStatedLaterThanTheBillClosedLeavesTheNextGuestsCallsToTheNextGuest)
{
    for (const bool moves : {false, true}) {
        SCOPED_TRACE(moves ? "A moves to 102" : "A checks out");
        TRoomOption a = FreshStayIn101();
        InsertCall("gjhd", "101", Hours(-2), 1); // A's
        double aBill = 0;
        TRoomOption aMoved;
        if (moves) {
            aMoved = ChangeStayRoom(a, "102", 180, Hours(3), QStringLiteral("前台"), 0);
            TqvSqlParams p;
            p.Add("d", a.djlsh, ftInteger);
            aBill = Float("select DianHuaFei from HuanFangJiLu where RegNumber = :d", p);
        } else {
            CheckOutAt(a, Hours(3));
            aBill = StoredBill(a.djlsh);
        }
        EXPECT_DOUBLE_EQ(aBill, 1);

        TRoomOption b = NewStay("101", Hours(1));
        CheckIn(b);
        InsertCall("gjhd", "101", Hours(1.5), 2); // B's
        b.CalcCharges(false, Hours(4));
        EXPECT_DOUBLE_EQ(b.dhFei, 2) << "B's call is on no bill";
        EXPECT_DOUBLE_EQ(aBill + b.dhFei, AllCalls());
        if (moves) {
            // A's day share of 101 (the change was stated for today): A's call only, not B's.
            aMoved.LoadByDjlsh(a.djlsh, "RuZhuDengJi");
            const double share = aMoved.CalcTodayRoomChangeFees(a.djlsh, Hours(3));
            Exec("delete from gjhd where callMoney = 2");
            EXPECT_DOUBLE_EQ(aMoved.CalcTodayRoomChangeFees(a.djlsh, Hours(3)), share);
        }
    }
}

// A desk's transaction that closes A's bill runs for a while (it waits for rows, for the calls' bill lock);
// a call of 101 is stored meanwhile, after the transaction began and before the bill reads the calls. The
// bill holds it (it read it), so the moment the bill closed is after the call started, and B, who comes next
// with a check-in typed back to when the transaction began, does not hold it too.
TEST_P(StayCalls, ACallStoredWhileTheBillIsClosingIsOnThatBillOnly)
{
    for (const bool moves : {false, true}) {
        SCOPED_TRACE(moves ? "A moves to 102" : "A checks out");
        TRoomOption a = FreshStayIn101();
        QDateTime began;
        double aBill = 0;
        QvTransaction([&] {
            began = dmConnect->GetServerTime(); // in a transaction on the server: when it began
            began = began.addMSecs(-began.time().msec());
            QThread::msleep(2100); // the transaction runs on while the call is stored
            InsertCall("gjhd", "101", began.addSecs(1), 4);
            if (moves) {
                ChangeStayRoom(a, "102", 180, Hours(3), QStringLiteral("前台"), 0);
            } else {
                CheckOutAt(a, Hours(3));
            }
        });
        TqvSqlParams p;
        p.Add("d", a.djlsh, ftInteger);
        aBill = moves ? Float("select DianHuaFei from HuanFangJiLu where RegNumber = :d", p) : StoredBill(a.djlsh);
        EXPECT_DOUBLE_EQ(aBill, 4);
        TRoomOption b = NewStay("101", began);
        CheckIn(b);
        b.CalcCharges(false, Hours(4));
        EXPECT_DOUBLE_EQ(b.dhFei, 0) << "the call is on two bills";
    }
}

// A check-out stated earlier than the moment it was written ends the guest's time where it was stated: a
// call between the two is not on that bill, and a guest whose check-in was typed into that time holds it.
TEST_P(StayCalls, ATimeStatedEarlierEndsTheBillWhereItWasStated)
{
    TRoomOption a = NewStay("101", Hours(-5));
    CheckIn(a);
    InsertCall("gjhd", "101", Hours(-4), 1);   // A's
    InsertCall("gjhd", "101", Hours(-0.5), 4); // after the time stated
    CheckOutAt(a, Hours(-1));
    EXPECT_DOUBLE_EQ(StoredBill(a.djlsh), 1);
    TRoomOption b = NewStay("101", Hours(-0.75));
    CheckIn(b);
    InsertCall("gjhd", "101", Hours(0.5), 2);
    b.CalcCharges(false, Hours(1));
    EXPECT_DOUBLE_EQ(b.dhFei, 4 + 2);
}

// X had 101 and left; Y had it after X and left; Y's check-out record is deleted; then X's check-out is
// undone and X leaves again. Y's call was billed to Y once: X's bill, which spans Y's time, does not hold it.
TEST_P(StayCalls, ADeletedRecordsCallsAreBilledOnce)
{
    TRoomOption x = NewStay("101", Hours(-6));
    CheckIn(x);
    InsertCall("gjhd", "101", Hours(-5.5), 1); // X's
    CheckOutAt(x, Hours(-5));
    TRoomOption y = NewStay("101", Hours(-4));
    CheckIn(y);
    InsertCall("gjhd", "101", Hours(-3.5), 2); // Y's
    CheckOutAt(y, Hours(-3));
    EXPECT_DOUBLE_EQ(StoredBill(y.djlsh), 2);
    InsertCall("gjhd", "101", Hours(-2), 4); // the room empty: X's once X is back

    QvTransaction([&] {
        TqvSqlParams p;
        p.Add("djlsh", y.djlsh, ftInteger);
        Exec("delete from LvKeJieZhangJiLu where djlsh = :djlsh", p);
        DeleteCheckOutDependants(y.djlsh, 0);
    });
    TRoomOption record;
    record.LoadByDjlsh(x.djlsh, "LvKeJieZhangJiLu");
    record.UndoCheckOut();
    TRoomOption back;
    back.LoadByDjlsh(x.djlsh, "RuZhuDengJi");
    back.CalcCharges(false, now);
    EXPECT_DOUBLE_EQ(back.dhFei, 1 + 4) << "Y's call billed again";
    TRoomOption moving = back;
    EXPECT_DOUBLE_EQ(CalcRoomChangeFigures(moving, now) - moving.zsFei, 1 + 4);
}

// A in at 08:00 with a call at 10:00, out at 11:00 (the bill holds the call); the check-out is undone and A
// leaves again stated 09:00 (the bill holds nothing); B's check-in is typed to 09:30 and B leaves at 11:40 (B's
// bill holds the call); A's second check-out is undone too and A leaves at 12:00. The call is B's: A's last
// bill does not hold it again. (Now is 12:00.)
TEST_P(StayCalls, TwoUndosDoNotPutACallOnTwoBills)
{
    TRoomOption a = NewStay("101", Hours(-4));
    CheckIn(a);
    InsertCall("gjhd", "101", Hours(-2), 7);
    CheckOutAt(a, Hours(-1));
    EXPECT_DOUBLE_EQ(StoredBill(a.djlsh), 7);
    TRoomOption back = Undone(a.djlsh);
    CheckOutAt(back, Hours(-3));
    EXPECT_DOUBLE_EQ(StoredBill(a.djlsh), 0);
    TRoomOption b = NewStay("101", Hours(-2.5));
    CheckIn(b);
    CheckOutAt(b, Hours(-1.0 / 3));
    EXPECT_DOUBLE_EQ(StoredBill(b.djlsh), 7);
    TRoomOption again = Undone(a.djlsh);
    CheckOutAt(again, now);
    EXPECT_DOUBLE_EQ(StoredBill(a.djlsh), 0) << "the call is on two bills";
    EXPECT_DOUBLE_EQ(StoredBill(a.djlsh) + StoredBill(b.djlsh), AllCalls());
}

// A moves from 101 to 102 now with the change time stated three hours later; A calls in 102 after the change
// was written. The call is A's: the time in 102 counts from the moment the change was written, not from the
// time stated. A's bill in house shows it, and the check-out closes over it.
TEST_P(StayCalls, AnArrivalStatedLaterCountsFromTheMomentTheChangeWasWritten)
{
    TRoomOption a = FreshStayIn101();
    InsertCall("gjhd", "101", Hours(-2), 1);
    TRoomOption in102 = ChangeStayRoom(a, "102", 180, Hours(3), QStringLiteral("前台"), 0);
    TqvSqlParams p;
    p.Add("d", a.djlsh, ftInteger);
    EXPECT_DOUBLE_EQ(Float("select DianHuaFei from HuanFangJiLu where RegNumber = :d", p), 1);
    const QDateTime written = DateTime("select XieRuTime from HuanFangJiLu where RegNumber = :d", p);
    ASSERT_TRUE(written.isValid());
    InsertCall("gjhd", "102", written.addSecs(1), 2);
    in102.CalcCharges(false, Hours(4));
    EXPECT_DOUBLE_EQ(in102.dhFei, 2) << "A's call in 102 is on no bill";
    // The check-out once the call's start has passed on the server's clock.
    while (dmConnect->GetServerTime() <= written.addSecs(1))
        QThread::msleep(50);
    CheckOutAt(in102, Hours(4));
    EXPECT_DOUBLE_EQ(StoredBill(a.djlsh), 2);
}

// A leaves 101 and B, whose check-in is typed back over A's call, leaves in the same second; then A's check-out
// is undone and A leaves again over the call's time. The call is on one bill, whichever of the two times was
// stated to end first.
TEST_P(StayCalls, BillsClosedInTheSameSecondThenAnUndoHoldTheCallOnce)
{
    for (const bool aEndsFirst : {true, false}) {
        SCOPED_TRACE(aEndsFirst ? "A's time stated to end first" : "B's time stated to end first");
        int tries = 0;
        for (;; ++tries) {
            TRoomOption a = FreshStayIn101();
            InsertCall("gjhd", "101", Hours(-2), 7);
            // Both bills close within one second: start at the beginning of one.
            while (dmConnect->GetServerTime().time().msec() > 300)
                QThread::msleep(10);
            CheckOutAt(a, aEndsFirst ? Hours(-1.5) : Hours(-1));
            TRoomOption b = NewStay("101", Hours(-3));
            CheckIn(b);
            CheckOutAt(b, aEndsFirst ? Hours(-1) : Hours(-1.5));
            TqvSqlParams p;
            p.Add("a", a.djlsh, ftInteger).Add("b", b.djlsh, ftInteger);
            if (DateTime("select jzXieRuTime from LvKeJieZhangJiLu where djlsh = :a", p) !=
                    DateTime("select jzXieRuTime from LvKeJieZhangJiLu where djlsh = :b", p) &&
                tries < 5)
                continue;
            TRoomOption back = Undone(a.djlsh);
            CheckOutAt(back, now);
            EXPECT_DOUBLE_EQ(StoredBill(a.djlsh) + StoredBill(b.djlsh), AllCalls()) << "the call on two bills or none";
            break;
        }
    }
}

// What the database keeps: a closed bill's calls are rows, one per call; a second row for a call is refused by
// the database; an undo frees its bill's calls, and a deleted check-out record keeps them.
TEST_P(StayCalls, AClosedBillKeepsItsCallsAsRowsTheDatabaseGuards)
{
    TRoomOption a = FreshStayIn101();
    Exec("delete from ZhangDanHuaDan");
    InsertCall("gjhd", "101", Hours(-2), 1);
    InsertCall("pthd", "101", Hours(-1), 2);
    InsertCall("gjhd", "102", Hours(-1), 4); // another room's
    CheckOutAt(a, now);
    TqvSqlParams p;
    p.Add("d", a.djlsh, ftInteger);
    EXPECT_EQ(Int("select count(*) from ZhangDanHuaDan where djlsh = :d and HuanFangId = 0", p), 2);
    EXPECT_DOUBLE_EQ(Float("select sum(callMoney) from ZhangDanHuaDan where djlsh = :d", p), StoredBill(a.djlsh));
    EXPECT_EQ(Failure([&] {
                  Exec("insert into ZhangDanHuaDan (HdTable, HdId, djlsh, HuanFangId) "
                       "select HdTable, HdId, djlsh + 1, 0 from ZhangDanHuaDan where djlsh = :d",
                       p);
              }).isEmpty(),
              false)
        << "a call posted to a second bill";

    // Undone: the calls are free again, and the stay's next bill takes them.
    TRoomOption back = Undone(a.djlsh);
    EXPECT_EQ(Int("select count(*) from ZhangDanHuaDan", p), 0);
    back.CalcCharges(false, now);
    EXPECT_DOUBLE_EQ(back.dhFei, 1 + 2);
    CheckOutAt(back, now);
    // Deleted: the rows stay, and a stay typed over that time later does not hold the calls.
    QvTransaction([&] {
        Exec("delete from LvKeJieZhangJiLu where djlsh = :d", p);
        DeleteCheckOutDependants(a.djlsh, 0);
    });
    EXPECT_EQ(Int("select count(*) from ZhangDanHuaDan where djlsh = :d", p), 2);
    TRoomOption b = NewStay("101", Hours(-3));
    CheckIn(b);
    b.CalcCharges(false, now);
    EXPECT_DOUBLE_EQ(b.dhFei, 0);
}

// A database kept before the bills' calls were posted: the upgrade posts them once, each bill in the order the
// bills closed taking the calls of its time that no bill before it took (their stored figures stay as they were
// billed). A second start-up changes nothing; a database restored without them gets them again.
TEST_P(StayCalls, TheUpgradePostsTheCallsOfOldBillsOnceInTheOrderTheyClosed)
{
    FreshStayIn101();
    Exec("delete from RuZhuDengJi");
    Exec("delete from ZhangDanHuaDan");
    // X had 101 from −6 h to −4.75 h, its bill written then. Y came to 101 from 102, where it had been since
    // −8 h, by a change stated −4 h and written at −5 h, and left 101 at −1 h (an older row: no moment written,
    // its bill ends at the time stated).
    const auto row = [&](int djlsh, double in, double out, const QVariant &written) {
        TqvSqlParams p;
        p.Add("d", djlsh, ftInteger);
        p.Add("i", Hours(in), ftDateTime).Add("o", Hours(out), ftDateTime).Add("w", written, ftDateTime);
        Exec("insert into LvKeJieZhangJiLu (djlsh, RoomNum, djTime, jzTime, jzXieRuTime, Tuandui_id) "
             "values (:d, '101', :i, :o, :w, 0)",
             p);
    };
    row(1, -6, -4.75, Hours(-4.75));
    row(2, -4, -1, QVariant());
    TqvSqlParams c;
    c.Add("o", Hours(-8), ftDateTime).Add("n", Hours(-4), ftDateTime).Add("w", Hours(-5), ftDateTime);
    Exec("insert into HuanFangJiLu (RegNumber, OldRoom, OldRegTime, NewRoom, NewRegTime, XieRuTime, DianHuaFei) "
         "values (2, '102', :o, '101', :n, :w, 0)",
         c);
    InsertCall("gjhd", "101", Hours(-5.5), 1);  // X's
    InsertCall("gjhd", "101", Hours(-4.9), 2);  // in both times: X's bill closed first
    InsertCall("gjhd", "101", Hours(-4.5), 4);  // Y's: after the change was written, before the time stated
    InsertCall("gjhd", "101", Hours(-2), 8);    // Y's
    InsertCall("gjhd", "102", Hours(-7), 16);   // Y's in 102, on the change's bill
    InsertCall("gjhd", "102", Hours(-4.5), 32); // in 102 after the change was written: nobody's
    Exec("delete from QvSerial where SerialName = 'ZhangDanHuaDan'");
    BuildBillCallsOnce();
    const auto held = [&](int djlsh, int change) {
        TqvSqlParams p;
        p.Add("d", djlsh, ftInteger).Add("h", change, ftInteger);
        return Float("select sum(callMoney) from ZhangDanHuaDan where djlsh = :d and HuanFangId = :h", p);
    };
    const int change = Int("select Id from HuanFangJiLu");
    EXPECT_DOUBLE_EQ(held(1, 0), 1 + 2);
    EXPECT_DOUBLE_EQ(held(2, change), 16);
    EXPECT_DOUBLE_EQ(held(2, 0), 4 + 8);
    // Once: a second start-up leaves them as they are.
    Exec("delete from ZhangDanHuaDan where djlsh = 2");
    BuildBillCallsOnce();
    EXPECT_DOUBLE_EQ(held(2, 0), 0);
    // A restored database without the marker gets them again.
    Exec("delete from QvSerial where SerialName = 'ZhangDanHuaDan'");
    BuildBillCallsOnce();
    EXPECT_DOUBLE_EQ(held(2, 0), 4 + 8);
    EXPECT_EQ(Int("select count(*) from ZhangDanHuaDan"), 5);
}

VEXO_HOTEL_DB_SUITE(StayCalls);
