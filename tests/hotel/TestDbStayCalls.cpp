// Which calls a bill holds when the times people type do not match the moments the records were written: a
// check-out or room change stated later than the moment it was written, and a check-out record deleted before
// a stay is undone across its time. Every call of the room is on exactly one bill.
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
        for (const char *table : {"RuZhuDengJi", "LvKeJieZhangJiLu", "HuanFangJiLu", "gjhd"})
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
        KeepDeletedStayTimes(y.djlsh);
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

// A leaves 101 (stated three hours ago) with calls at −3.6 h and −3.25 h on its bill; B's check-in is typed
// back to −4 h and B leaves at −3.5 h: the call at −3.6 h was on A's bill, closed first, and B's bill gave it
// up. A's check-out is undone and A leaves again, by check-out or a room change, stated at −3.75 h, before
// both calls. The call B gave up stays on A's bill (else it would be on none); the one at −3.25 h, which no
// other stay's bill gave up, is on none, as for any check-out stated earlier. D, whose check-in is typed to
// −3.22 h after all that, holds its own call at −3.2 h: A's last bill never held it.
TEST_P(StayCalls, AnUndoneCheckOutsCallsAreKeptWhereAnotherBillGaveThemUp)
{
    for (const bool moves : {false, true}) {
        SCOPED_TRACE(moves ? "A moves to 102" : "A checks out");
        TRoomOption a = NewStay("101", Hours(-6));
        Exec("delete from RuZhuDengJi");
        for (const char *table : {"LvKeJieZhangJiLu", "FanJieZhangJiLu", "HuanFangJiLu", "gjhd"})
            Exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
        Exec("update FangJianSheZhi set RoomState = 0, djlsh = 0");
        CheckIn(a);
        InsertCall("gjhd", "101", Hours(-5.5), 1);
        InsertCall("gjhd", "101", Hours(-3.6), 2);
        InsertCall("gjhd", "101", Hours(-3.25), 4);
        CheckOutAt(a, Hours(-3));
        EXPECT_DOUBLE_EQ(StoredBill(a.djlsh), 1 + 2 + 4);

        QThread::msleep(1100); // B's bill closes a second after A's
        TRoomOption b = NewStay("101", Hours(-4));
        CheckIn(b);
        CheckOutAt(b, Hours(-3.5));
        EXPECT_DOUBLE_EQ(StoredBill(b.djlsh), 0);
        QThread::msleep(1100); // A's last bill closes a second after B's

        TRoomOption record;
        record.LoadByDjlsh(a.djlsh, "LvKeJieZhangJiLu");
        record.UndoCheckOut();
        TRoomOption back;
        back.LoadByDjlsh(a.djlsh, "RuZhuDengJi");
        double aBill = 0;
        TqvSqlParams p;
        p.Add("d", a.djlsh, ftInteger);
        if (moves) {
            ChangeStayRoom(back, "102", 180, Hours(-3.75), QStringLiteral("前台"), 0);
            aBill = Float("select DianHuaFei from HuanFangJiLu where RegNumber = :d", p);
        } else {
            CheckOutAt(back, Hours(-3.75));
            aBill = StoredBill(a.djlsh);
        }
        EXPECT_DOUBLE_EQ(aBill, 1 + 2) << "the call B's bill gave up is on no bill";

        // B's bill as the rule works it out now is still what was stored.
        const auto q = hotelstay::NewQuery();
        q->SQL.SetText(QStringLiteral("select jzXieRuTime from LvKeJieZhangJiLu where djlsh = %1").arg(b.djlsh));
        q->Open();
        const QDateTime bWritten = hotelstay::ReadDateTime(q->Fields()[0]);
        ASSERT_TRUE(bWritten.isValid());
        EXPECT_DOUBLE_EQ(SumStayPhoneCharges(StayCallTimes(b.djlsh, "101", Hours(-4), Hours(-3.5), {}, bWritten)), 0);

        TRoomOption d = NewStay("101", Hours(-3.22));
        CheckIn(d);
        InsertCall("gjhd", "101", Hours(-3.2), 8);
        d.CalcCharges(false, now);
        EXPECT_DOUBLE_EQ(d.dhFei, 8) << "D's call is on no bill";
    }
}

// A is checked out of 101 stated at −1 h with a call at −3 h on its bill; B's check-in is typed back to
// −3.5 h and B leaves stated at −0.75 h, so B's bill gives that call up to A's. A's check-out is undone, and A
// moves to 102 stated at −5 h, back to 101 stated at −4 h and to 102 again stated at −0.5 h. The undone
// check-out was of A's first time in 101, which the first move ended: that move's bill keeps the call B gave
// up, and A's second time in 101, which began after, does not hold it again.
TEST_P(StayCalls, AnUndoneCheckOutIsOfTheTimeItEndedNotOfALaterTimeInTheRoom)
{
    TRoomOption a = NewStay("101", Hours(-6));
    CheckIn(a);
    InsertCall("gjhd", "101", Hours(-5.5), 1);
    InsertCall("gjhd", "101", Hours(-3), 2);
    CheckOutAt(a, Hours(-1));
    EXPECT_DOUBLE_EQ(StoredBill(a.djlsh), 1 + 2);
    QThread::msleep(1100); // B's bill closes a second after A's
    TRoomOption b = NewStay("101", Hours(-3.5));
    CheckIn(b);
    CheckOutAt(b, Hours(-0.75));
    EXPECT_DOUBLE_EQ(StoredBill(b.djlsh), 0);
    QThread::msleep(1100); // A's moves close a second after B's bill

    TRoomOption record;
    record.LoadByDjlsh(a.djlsh, "LvKeJieZhangJiLu");
    record.UndoCheckOut();
    TRoomOption back;
    back.LoadByDjlsh(a.djlsh, "RuZhuDengJi");
    TRoomOption in102 = ChangeStayRoom(back, "102", 180, Hours(-5), QStringLiteral("前台"), 0);
    TRoomOption in101 = ChangeStayRoom(in102, "101", 180, Hours(-4), QStringLiteral("前台"), 0);
    ChangeStayRoom(in101, "102", 180, Hours(-0.5), QStringLiteral("前台"), 0);
    TqvSqlParams p;
    p.Add("d", a.djlsh, ftInteger);
    EXPECT_DOUBLE_EQ(Float("select DianHuaFei from HuanFangJiLu where RegNumber = :d and OldRoom = '101' and "
                           "NewRegTime = (select min(NewRegTime) from HuanFangJiLu where RegNumber = :d)",
                           p),
                     1 + 2)
        << "the call B gave up is not on the first move's bill";
    EXPECT_DOUBLE_EQ(Float("select sum(DianHuaFei) from HuanFangJiLu where RegNumber = :d", p), 1 + 2)
        << "the call B gave up is on two bills";
}

// A is checked out of 101 stated at −1 h, undone, and checked out again stated at −5 h. B's check-in is then
// typed back to −4 h, B calls at −3 h and leaves: A's check-out then in force did not hold that time, so the
// call is B's. A's second check-out is undone too and A leaves a third time, stated at −5 h: the first
// check-out's time past −5 h is not A's again where B's bill closed after that check-out was undone.
TEST_P(StayCalls, ABillThatClosedAfterTheUndoneCheckOutsTimeWasGivenBackKeepsItsCalls)
{
    TRoomOption a = NewStay("101", Hours(-6));
    CheckIn(a);
    InsertCall("gjhd", "101", Hours(-5.5), 1);
    const auto undoAndReload = [&] {
        TRoomOption record;
        record.LoadByDjlsh(a.djlsh, "LvKeJieZhangJiLu");
        record.UndoCheckOut();
        TRoomOption back;
        back.LoadByDjlsh(a.djlsh, "RuZhuDengJi");
        return back;
    };
    CheckOutAt(a, Hours(-1));
    QThread::msleep(1100); // each bill closes in a second of its own
    TRoomOption again = undoAndReload();
    CheckOutAt(again, Hours(-5));
    QThread::msleep(1100);
    TRoomOption b = NewStay("101", Hours(-4));
    CheckIn(b);
    InsertCall("gjhd", "101", Hours(-3), 2);
    CheckOutAt(b, Hours(-2));
    EXPECT_DOUBLE_EQ(StoredBill(b.djlsh), 2);
    QThread::msleep(1100);
    TRoomOption third = undoAndReload();
    CheckOutAt(third, Hours(-5));
    EXPECT_DOUBLE_EQ(StoredBill(a.djlsh), 1) << "B's call is on two bills";
}

VEXO_HOTEL_DB_SUITE(StayCalls);
