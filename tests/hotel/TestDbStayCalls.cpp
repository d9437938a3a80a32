// Which calls a bill holds when the times people type do not match the moments the records were written: a
// check-out or room change stated earlier or later than the moment it was written, check-outs undone, check-out
// records deleted, bills closed in one second, a database from before the bills' calls were kept. Every call of
// the room is on one bill at most, the database's rows say which, and a bill's figure is the sum of its rows.
#include "hotel/UHuanFangJiLu.h"
#include "hotel/UStayCalls.h"
#include "hotel/UStayDbHelpers.h"
#include "hotel/UTeamTotals.h"
#include "hotel/Udmtolq.h"
#include "platform/UqvClock.h"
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
        for (const char *table :
             {"RuZhuDengJi", "LvKeJieZhangJiLu", "HuanFangJiLu", "gjhd", "ZhangDanHuaDan", "ZhangDanShiDuan"})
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
    // The check-out as the window makes it when nobody typed its time: settled "now", then confirmed.
    void CheckOutNow(TRoomOption &stay)
    {
        stay.CalcCharges(true, dmConnect->GetServerTime(), false);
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
    // The calls some bill holds.
    double PostedCalls() { return Float("select sum(callMoney) from ZhangDanHuaDan"); }
    double RoomChangeBill(int djlsh)
    {
        TqvSqlParams p;
        p.Add("d", djlsh, ftInteger);
        return Float("select DianHuaFei from HuanFangJiLu where RegNumber = :d", p);
    }
    QDateTime DateTime(const QString &sql, const TqvSqlParams &p)
    {
        const auto q = hotelstay::NewQuery();
        q->SQL.SetText(sql);
        AssignSqlParams(&q->Parameters, p.Params());
        q->Open();
        return q->IsEmpty() ? QDateTime() : hotelstay::ReadDateTime(q->Fields()[0]);
    }
    // Waits until the server's clock has passed `t` (a call may start only by the present to be counted).
    void WaitPast(const QDateTime &t)
    {
        while (dmConnect->GetServerTime() <= t)
            QThread::msleep(50);
    }
    // The moment the stay's last room change or its check-out was written.
    QDateTime Written(int djlsh, bool change)
    {
        TqvSqlParams p;
        p.Add("d", djlsh, ftInteger);
        return change ? DateTime("select XieRuTime from HuanFangJiLu where Id = (select max(Id) from HuanFangJiLu "
                                 "where RegNumber = :d)",
                                 p)
                      : DateTime("select jzXieRuTime from LvKeJieZhangJiLu where djlsh = :d", p);
    }
    // What B, checked into 101 the second after A's bill (its check-out, or its room change) was written, pays now.
    double NextGuestPays(const TRoomOption &a, bool moved)
    {
        const QDateTime next = Written(a.djlsh, moved).addSecs(1);
        WaitPast(next);
        TRoomOption b = NewStay("101", next);
        CheckIn(b);
        b.CalcCharges(false, dmConnect->GetServerTime(), false);
        return b.dhFei;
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
// later: by check-out, or by a room change to 102. Guest B checks into 101 a second after A's bill closed and
// calls at once. A's bill closed when it was written and could not hold B's call: it is on B's bill, and A's
// bill is as it was (its own call). The room change's share of the day for 101 holds only A's call too.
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
            aBill = RoomChangeBill(a.djlsh);
        } else {
            CheckOutAt(a, Hours(3));
            aBill = StoredBill(a.djlsh);
        }
        EXPECT_DOUBLE_EQ(aBill, 1);

        const QDateTime next = Written(a.djlsh, moves).addSecs(1);
        ASSERT_TRUE(next.isValid());
        WaitPast(next);
        TRoomOption b = NewStay("101", next);
        CheckIn(b);
        InsertCall("gjhd", "101", next, 2); // B's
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
    InsertCall("gjhd", "101", Hours(-0.25), 2);
    b.CalcCharges(false, Hours(1));
    EXPECT_DOUBLE_EQ(b.dhFei, 4 + 2);
}

// X had 101 and left; Y had it after X and left; Y's check-out record is deleted; then X's check-out is
// undone and X leaves again. Y's call was billed to Y once: X's bill, which spans Y's time, does not hold it,
// nor the call made while the room stood empty after Y left (X was checked out then).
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
    InsertCall("gjhd", "101", Hours(-2), 4); // the room empty: nobody's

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
    EXPECT_DOUBLE_EQ(back.dhFei, 1) << "Y's call billed again, or the empty room's";
    TRoomOption moving = back;
    EXPECT_DOUBLE_EQ(CalcRoomChangeFigures(moving, now) - moving.zsFei, 1);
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

// A leaves 101; B has the room after A and leaves; the exchange reports B's call, made while B had the room,
// only after B's bill closed (calls are reported when they end, and a capture may run late), so it is on no
// bill. Then A's check-out is undone and A leaves again: A's bill does not hold B's call (B's bill covered that
// time), nor the call made while the room stood empty (A was checked out then), and it does hold A's own call
// that the exchange reported after A had left. (The times are typed, the server's clock cannot be moved;
// nobody's bill ends where it was not stated.)
TEST_P(StayCalls, AnUndoneGuestDoesNotPayACallReportedAfterTheNextGuestLeft)
{
    for (const bool bMoves : {false, true}) {
        SCOPED_TRACE(bMoves ? "B moves to 102" : "B checks out");
        TRoomOption a = FreshStayIn101();          // in at −3 h
        InsertCall("gjhd", "101", Hours(-2.9), 1); // A's
        CheckOutAt(a, Hours(-2.5));
        EXPECT_DOUBLE_EQ(StoredBill(a.djlsh), 1);
        InsertCall("gjhd", "101", Hours(-2.7), 2); // A's, reported after A left
        TRoomOption b = NewStay("101", Hours(-2));
        CheckIn(b);
        InsertCall("gjhd", "101", Hours(-1.8), 4); // B's
        if (bMoves) {
            ChangeStayRoom(b, "102", 180, Hours(-1), QStringLiteral("前台"), 0);
            EXPECT_DOUBLE_EQ(RoomChangeBill(b.djlsh), 4);
        } else {
            CheckOutAt(b, Hours(-1));
            EXPECT_DOUBLE_EQ(StoredBill(b.djlsh), 4);
        }
        InsertCall("gjhd", "101", Hours(-1.5), 8);  // B's, reported after B's bill closed: on no bill
        InsertCall("gjhd", "101", Hours(-0.5), 16); // the room empty: nobody's
        TRoomOption back = Undone(a.djlsh);
        back.CalcCharges(false, now);
        EXPECT_DOUBLE_EQ(back.dhFei, 1 + 2) << "A's bill in house";
        TRoomOption moving = back;
        EXPECT_DOUBLE_EQ(CalcRoomChangeFigures(moving, now) - moving.zsFei, 1 + 2) << "A's room change";
        CheckOutAt(back, now);
        EXPECT_DOUBLE_EQ(StoredBill(a.djlsh), 1 + 2) << "A pays B's call or the empty room's";
        EXPECT_DOUBLE_EQ(PostedCalls(), 1 + 2 + 4);
    }
}

// D has 102 and leaves; E has it after D and leaves; D's check-out is undone and D leaves again; then E's is
// undone, E calls again and leaves (checks out, or moves to 101). Each guest's bills hold his own calls only:
// D's second bill takes D's time up to the end he stated and from his undo, never E's closed time, so once E is
// undone, E's time before D left again is E's again and E's next bill holds E's first call as well as the new
// one.
TEST_P(StayCalls, TwoGuestsUndoneInTurnEachPayTheirOwnCalls)
{
    for (const bool eMoves : {false, true}) {
        SCOPED_TRACE(eMoves ? "E moves to 101 at last" : "E checks out at last");
        for (const char *table :
             {"RuZhuDengJi", "LvKeJieZhangJiLu", "HuanFangJiLu", "gjhd", "ZhangDanHuaDan", "ZhangDanShiDuan"})
            Exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
        Exec("update FangJianSheZhi set RoomState = 0, djlsh = 0");
        TRoomOption d = NewStay("102", Hours(-3));
        CheckIn(d);
        InsertCall("gjhd", "102", Hours(-2.9), 128); // D's
        CheckOutAt(d, Hours(-2.5));
        TRoomOption e = NewStay("102", Hours(-2));
        CheckIn(e);
        InsertCall("gjhd", "102", Hours(-1.9), 256); // E's
        CheckOutAt(e, Hours(-1.5));
        ASSERT_DOUBLE_EQ(StoredBill(e.djlsh), 256);

        // D comes back in a second after the one he then states as his leaving (in that second he had the room
        // again, and his bill would keep it).
        WaitPast(now.addMSecs(999));
        TRoomOption dBack = Undone(d.djlsh);
        CheckOutAt(dBack, now);
        EXPECT_DOUBLE_EQ(StoredBill(d.djlsh), 128) << "D pays E's call";
        // D's time is his own up to the end he stated; from then to his undo he was checked out.
        TqvSqlParams p;
        p.Add("d", d.djlsh, ftInteger);
        EXPECT_EQ(Int("select count(*) from ZhangDanShiDuan where djlsh = :d and HuanFangId = 0", p), 1);
        EXPECT_EQ(DateTime("select max(ToTime) from ZhangDanShiDuan where djlsh = :d and HuanFangId = 0", p),
                  Hours(-2.5));

        const QDateTime dLeft = Written(d.djlsh, false);
        ASSERT_TRUE(dLeft.isValid());
        TRoomOption eBack = Undone(e.djlsh);
        const QDateTime eCalls = PresentMoment();
        InsertCall("gjhd", "102", eCalls, 1024); // E's, after D left again and E is back
        WaitPast(eCalls);
        double eBill = 0;
        if (eMoves) {
            ChangeStayRoom(eBack, "101", 180, Hours(1), QStringLiteral("前台"), 0);
            eBill = RoomChangeBill(e.djlsh);
        } else {
            CheckOutAt(eBack, Hours(1));
            eBill = StoredBill(e.djlsh);
        }
        EXPECT_DOUBLE_EQ(eBill, 256 + 1024) << "E's first call is on no bill";
        EXPECT_DOUBLE_EQ(PostedCalls(), 128 + 256 + 1024);
    }
}

// The exchange's clock runs a few seconds ahead: A's call is stored at once with a start after the present.
// It was made before it was stored, while A had the room: A's bill holds it when A leaves (checks out, or moves
// to 102), and B, who has the room next, does not pay it once its stamp has passed.
TEST_P(StayCalls, ACallStampedAheadIsThatOfTheGuestWhoHadTheRoom)
{
    for (const bool moves : {false, true}) {
        SCOPED_TRACE(moves ? "A moves to 102" : "A checks out");
        TRoomOption a = FreshStayIn101();
        InsertCall("gjhd", "101", Hours(-1), 1);
        const QDateTime stamp = PresentMoment().addSecs(3);
        InsertCall("gjhd", "101", stamp, 2); // stamped ahead, stored now
        double aBill = 0;
        if (moves) {
            ChangeStayRoom(a, "102", 180, now, QStringLiteral("前台"), 0);
            aBill = RoomChangeBill(a.djlsh);
        } else {
            CheckOutAt(a, now);
            aBill = StoredBill(a.djlsh);
        }
        EXPECT_DOUBLE_EQ(aBill, 1 + 2) << "A's call stamped ahead is on no bill of A's";
        const QDateTime next = Written(a.djlsh, moves).addSecs(1);
        WaitPast(next);
        TRoomOption b = NewStay("101", next);
        CheckIn(b);
        WaitPast(stamp);
        b.CalcCharges(false, Hours(1));
        EXPECT_DOUBLE_EQ(b.dhFei, 0) << "B pays A's call";
    }
}

// A's bill took his call stamped ahead; B then had the room over its stamp and left. A's check-out undone, the
// call stays A's: in his open bill, and on his bill when he leaves again, never on B's.
TEST_P(StayCalls, AnUndoneGuestKeepsTheCallHisBillTookForItsStampAhead)
{
    TRoomOption a = FreshStayIn101();
    InsertCall("gjhd", "101", Hours(-1), 1);
    const QDateTime stamp = PresentMoment().addSecs(3);
    InsertCall("gjhd", "101", stamp, 2); // stamped ahead, stored now
    CheckOutAt(a, now);
    ASSERT_DOUBLE_EQ(StoredBill(a.djlsh), 1 + 2);
    const QDateTime next = Written(a.djlsh, false).addSecs(1);
    WaitPast(next);
    TRoomOption b = NewStay("101", next);
    CheckIn(b);
    WaitPast(stamp.addSecs(1));
    CheckOutAt(b, dmConnect->GetServerTime());
    EXPECT_DOUBLE_EQ(StoredBill(b.djlsh), 0) << "B pays A's call";

    TRoomOption back = Undone(a.djlsh);
    back.CalcCharges(false, Hours(1));
    EXPECT_DOUBLE_EQ(back.dhFei, 1 + 2) << "A's call stamped into B's time left him with the undo";
    EXPECT_DOUBLE_EQ(PostedCalls(), 2) << "kept for A, on no other bill";
    CheckOutAt(back, dmConnect->GetServerTime());
    EXPECT_DOUBLE_EQ(StoredBill(a.djlsh), 1 + 2);
    EXPECT_DOUBLE_EQ(StoredBill(b.djlsh), 0);
    EXPECT_DOUBLE_EQ(PostedCalls(), 1 + 2);
}

// A call stamped ahead is settled with the stay that has the room, and once its stamp has passed the check-out
// posts it just the same: stated later than the present, or at the moment the room was picked, before the
// settling. Nothing changed, so the check-out goes through.
TEST_P(StayCalls, ASettledCallStampedAheadIsPostedOnceItsStampHasPassed)
{
    for (const bool statedLater : {true, false}) {
        SCOPED_TRACE(statedLater ? "stated three hours later" : "stated when the room was picked");
        TRoomOption a = FreshStayIn101();
        InsertCall("gjhd", "101", Hours(-1), 1);
        const QDateTime picked = dmConnect->GetServerTime();
        const QDateTime stamp = PresentMoment().addSecs(2);
        InsertCall("gjhd", "101", stamp, 2);
        a.CalcCharges(true, statedLater ? Hours(3) : picked);
        EXPECT_DOUBLE_EQ(a.dhFei, 1 + 2) << "settled";
        WaitPast(stamp);
        a.jzYuan = QStringLiteral("收银员");
        EXPECT_EQ(Failure([&] { a.CheckOut(); }), QString());
        EXPECT_DOUBLE_EQ(StoredBill(a.djlsh), 1 + 2);
        EXPECT_DOUBLE_EQ(PostedCalls(), 1 + 2);
    }
}

// A check-out refused because the bill moved since it was settled says what moved: how many calls, consumption
// entries and deposits there were and what they came to then and now.
TEST_P(StayCalls, ARefusedCheckOutSaysWhatChangedSinceItWasSettled)
{
    TRoomOption a = FreshStayIn101();
    InsertCall("gjhd", "101", Hours(-2), 1);
    a.CalcCharges(true, now);
    InsertCall("gjhd", "101", Hours(-1), 4);     // stored after the settling
    InsertConsumption(a.djlsh, 20, Hours(-0.5)); // entered at another desk
    a.jzYuan = QStringLiteral("收银员");
    const QString refused = Failure([&] { a.CheckOut(); });
    EXPECT_TRUE(
        refused.startsWith(QStringLiteral("101 房间的消费、押金、换房或话单记录在结算后有变动，请重新结算费用。")))
        << refused.toStdString();
    EXPECT_TRUE(refused.contains(QStringLiteral("话单：结算时 1 条，￥1.00；现在 2 条，￥5.00。")))
        << refused.toStdString();
    EXPECT_TRUE(refused.contains(QStringLiteral("消费：结算时 0 笔，￥0.00；现在 1 笔，￥20.00。")))
        << refused.toStdString();
    EXPECT_FALSE(refused.contains(QStringLiteral("押金："))) << "deposits did not change";
    EXPECT_EQ(Int("select count(*) from LvKeJieZhangJiLu"), 0);
    // The same, before anything is written or taken.
    EXPECT_EQ(Failure([&] { a.CheckFiguresAsSettled(); }), refused);
}

// The window sets 结算时间 when the room is picked (or the room-change window its time when it opens); nobody
// types it. The exchange's clock runs ahead: A's call, made and stored before the pick, is stamped a second or two
// after it, and the bill is settled and closed once that stamp has passed. A time nobody typed is "now": the call
// is A's, settled and posted, whether A checks out or moves to 102, and B, who has the room next, does not pay it.
TEST_P(StayCalls, ACallStampedBetweenThePickAndTheSettlingIsTheGuestsWhoHadTheRoom)
{
    for (const bool moves : {false, true}) {
        for (const int ahead : {1, 2}) {
            SCOPED_TRACE(QStringLiteral("%1, stamped %2 s after the pick")
                             .arg(moves ? QStringLiteral("A moves to 102") : QStringLiteral("A checks out"))
                             .arg(ahead)
                             .toStdString());
            TRoomOption a = FreshStayIn101();
            InsertCall("gjhd", "101", Hours(-1), 1);
            QDateTime picked = dmConnect->GetServerTime(); // the window's time, in whole seconds as it shows it
            picked = picked.addMSecs(-picked.time().msec());
            const QDateTime stamp = picked.addSecs(ahead);
            InsertCall("gjhd", "101", stamp, 2); // made and stored now, stamped ahead
            WaitPast(stamp);
            double aBill = 0;
            if (moves) {
                ChangeStayRoom(a, "102", 180, picked, QStringLiteral("前台"), 0, false);
                aBill = RoomChangeBill(a.djlsh);
            } else {
                a.CalcCharges(true, dmConnect->GetServerTime(), false);
                EXPECT_DOUBLE_EQ(a.dhFei, 1 + 2) << "settled without the call";
                a.jzYuan = QStringLiteral("收银员");
                EXPECT_EQ(Failure([&] { a.CheckOut(); }), QString());
                aBill = StoredBill(a.djlsh);
            }
            EXPECT_DOUBLE_EQ(aBill, 1 + 2) << "A's call is on no bill";
            EXPECT_DOUBLE_EQ(NextGuestPays(a, moves), 0) << "B pays A's call";
        }
    }
}

// A settled "now" (no time typed); with an exact clock, A's call is made and stored while the clerk confirms. The
// check-out is refused naming the call, settling again bills it, and A pays it: what a refusal names is what
// settling again bills.
TEST_P(StayCalls, TheCallARefusalNamesIsOnTheBillSettledAgain)
{
    TRoomOption a = FreshStayIn101();
    a.CalcCharges(true, dmConnect->GetServerTime(), false);
    EXPECT_DOUBLE_EQ(a.dhFei, 0);
    QDateTime made = dmConnect->GetServerTime();
    made = made.addMSecs(-made.time().msec());
    InsertCall("gjhd", "101", made, 4);
    a.jzYuan = QStringLiteral("收银员");
    const QString refused = Failure([&] { a.CheckOut(); });
    EXPECT_TRUE(refused.contains(QStringLiteral("话单：结算时 0 条，￥0.00；现在 1 条，￥4.00。")))
        << refused.toStdString();
    EXPECT_EQ(Int("select count(*) from LvKeJieZhangJiLu"), 0);
    a.CalcCharges(true, dmConnect->GetServerTime(), false);
    EXPECT_DOUBLE_EQ(a.dhFei, 4) << "settling again drops the call the refusal named";
    EXPECT_EQ(Failure([&] { a.CheckOut(); }), QString());
    EXPECT_DOUBLE_EQ(StoredBill(a.djlsh), 4);
    EXPECT_DOUBLE_EQ(NextGuestPays(a, false), 0) << "B pays A's call";
}

// C leaves (checked out at the present moment), and his check-out is undone later: a mistaken one a few seconds
// later with nobody in the room, or after D had the room and left. From C's bill's closing to its undo C was
// checked out: a call made in the room then (reported late) is nobody's, and C's next bill holds his own calls
// before and after only.
TEST_P(StayCalls, AnUndoneGuestDoesNotPayTheCallsOfTheTimeHeWasCheckedOut)
{
    for (const bool nextGuest : {false, true}) {
        SCOPED_TRACE(nextGuest ? "D had the room between" : "a mistaken check-out, nobody between");
        TRoomOption c = FreshStayIn101();
        InsertCall("gjhd", "101", Hours(-1), 1); // C's
        CheckOutAt(c, dmConnect->GetServerTime());
        const QDateTime out = Written(c.djlsh, false);
        ASSERT_TRUE(out.isValid());
        WaitPast(out.addSecs(2));
        InsertCall("gjhd", "101", out.addSecs(1), 4); // made while the room stood empty, reported now
        if (nextGuest) {
            TRoomOption d = NewStay("101", dmConnect->GetServerTime());
            CheckIn(d);
            CheckOutAt(d, dmConnect->GetServerTime());
            EXPECT_DOUBLE_EQ(StoredBill(d.djlsh), 0) << "D pays the empty room's call";
            WaitPast(Written(d.djlsh, false));
        }
        TRoomOption back = Undone(c.djlsh);
        const QDateTime again = PresentMoment();
        InsertCall("gjhd", "101", again, 16); // C's, back in the room
        WaitPast(again);
        back.CalcCharges(false, dmConnect->GetServerTime());
        EXPECT_DOUBLE_EQ(back.dhFei, 1 + 16) << "in house";
        CheckOutAt(back, dmConnect->GetServerTime());
        EXPECT_DOUBLE_EQ(StoredBill(c.djlsh), 1 + 16) << "C pays the call of the time he was checked out";
        EXPECT_DOUBLE_EQ(PostedCalls(), 1 + 16);
    }
}

// C's check-out, its time typed two hours ago, undone; closed again at the very same typed time and undone again.
// C was checked out from that time on, each time: the two checked-out times are one, no undo is refused, and C pays
// his own calls only, not the one made in between.
TEST_P(StayCalls, ACheckOutTypedAgainAtTheSameTimeIsUndoneAgain)
{
    TRoomOption c = FreshStayIn101();
    InsertCall("gjhd", "101", Hours(-2.5), 1); // C's
    InsertCall("gjhd", "101", Hours(-1), 4);   // after the time C left
    CheckOutAt(c, Hours(-2));
    TRoomOption back = Undone(c.djlsh);
    CheckOutAt(back, Hours(-2));
    EXPECT_DOUBLE_EQ(StoredBill(c.djlsh), 1);
    WaitPast(Written(c.djlsh, false));
    TRoomOption again;
    EXPECT_EQ(Failure([&] { again = Undone(c.djlsh); }), QString());
    TqvSqlParams p;
    p.Add("d", c.djlsh, ftInteger);
    EXPECT_EQ(Int("select count(*) from ZhangDanShiDuan where djlsh = :d and HuanFangId = -2", p), 1);
    const QDateTime present = PresentMoment();
    InsertCall("gjhd", "101", present, 16); // C's, back again
    WaitPast(present);
    CheckOutAt(again, dmConnect->GetServerTime());
    EXPECT_DOUBLE_EQ(StoredBill(c.djlsh), 1 + 16);
}

// 101 stands empty; its phone makes a call, which the exchange, whose clock runs a few seconds ahead, stores at
// once with a stamp after the present. Then a guest comes: checked in, moved in from 102, or back by an undo. The
// call was made before he came: it is on none of his bills, and no bill holds it.
TEST_P(StayCalls, ACallStoredBeforeAGuestCameIsNotHisWhateverItsStamp)
{
    for (const char *arrival : {"checked in", "moved in from 102", "back by an undo"}) {
        SCOPED_TRACE(arrival);
        const QString way = QString::fromLatin1(arrival);
        TRoomOption g = FreshStayIn101();
        if (way.startsWith(QLatin1String("moved"))) {
            Exec("delete from RuZhuDengJi");
            Exec("update FangJianSheZhi set RoomState = 0, djlsh = 0");
            g = NewStay("102", Hours(-3));
            CheckIn(g);
        } else {
            CheckOutAt(g, dmConnect->GetServerTime());
            WaitPast(Written(g.djlsh, false));
        }
        const QDateTime stamp = PresentMoment().addSecs(3);
        InsertCall("gjhd", "101", stamp, 2); // made in the empty room, stored now, stamped ahead
        TRoomOption in;
        if (way.startsWith(QLatin1String("checked"))) {
            in = NewStay("101", dmConnect->GetServerTime());
            CheckIn(in);
        } else if (way.startsWith(QLatin1String("moved"))) {
            in = ChangeStayRoom(g, "101", 180, dmConnect->GetServerTime(), QStringLiteral("前台"), 0, false);
        } else {
            in = Undone(g.djlsh);
        }
        WaitPast(stamp);
        in.CalcCharges(false, dmConnect->GetServerTime(), false);
        EXPECT_DOUBLE_EQ(in.dhFei, 0) << "in house";
        CheckOutNow(in);
        EXPECT_DOUBLE_EQ(StoredBill(in.djlsh), 0) << "he pays a call made before he came";
        EXPECT_EQ(Int("select count(*) from ZhangDanHuaDan where HuanFangId >= 0"), 0);
    }
}

// A database of the version before the times were kept in pieces and whose bills kept their calls but not their
// times: a check-out record deleted before the upgrade gets its time from its calls, up to the moment its bill
// closed, so a late call of that time does not go to a guest whose check-out is undone afterwards.
TEST_P(StayCalls, TheUpgradeGivesADeletedRecordsBillItsTime)
{
    TRoomOption x = FreshStayIn101();          // in at −3 h
    InsertCall("gjhd", "101", Hours(-2.9), 1); // X's
    CheckOutAt(x, Hours(-2.5));
    TRoomOption y = NewStay("101", Hours(-2));
    CheckIn(y);
    InsertCall("gjhd", "101", Hours(-1.9), 2); // Y's
    CheckOutAt(y, now);
    InsertCall("gjhd", "101", Hours(-1), 8); // Y's, reported after Y's bill closed
    TqvSqlParams p;
    p.Add("y", y.djlsh, ftInteger);
    QvTransaction([&] {
        Exec("delete from LvKeJieZhangJiLu where djlsh = :y", p);
        DeleteCheckOutDependants(y.djlsh, 0);
    });
    // The version before: the times are not kept.
    Exec("drop table ZhangDanShiDuan");
    Exec("delete from QvSerial where SerialName like 'ZhangDanShiDuan%'");
    Upgrade();
    EXPECT_GE(Int("select count(*) from ZhangDanShiDuan where djlsh = :y", p), 1) << "the deleted record has no time";
    TRoomOption back = Undone(x.djlsh);
    CheckOutAt(back, now);
    EXPECT_DOUBLE_EQ(StoredBill(x.djlsh), 1) << "X pays Y's late call";
}

// The reset of the registration serials removes every check-out record and room change, and with them the
// calls and times their bills held: numbers start at 1 again, and a stay given a number an old stay had (and a
// room change given the row number of an old one) is billed its own calls only, by its room change and its
// check-out.
TEST_P(StayCalls, AStayGivenANumberUsedBeforeTheResetPaysOnlyItsOwnCalls)
{
    FreshStayIn101();
    Exec("delete from RuZhuDengJi");
    Exec("update FangJianSheZhi set RoomState = 0, djlsh = 0");
    ResetRegistrationSerials();
    TRoomOption x = NewStay("101", Hours(-8));
    CheckIn(x);
    InsertCall("gjhd", "101", Hours(-7.5), 1);
    TRoomOption xMoved = ChangeStayRoom(x, "102", 180, Hours(-7), QStringLiteral("前台"), 0);
    InsertCall("gjhd", "102", Hours(-6.5), 2);
    CheckOutAt(xMoved, Hours(-6));
    ASSERT_DOUBLE_EQ(StoredBill(x.djlsh), 2);
    ASSERT_DOUBLE_EQ(PostedCalls(), 1 + 2);

    ResetRegistrationSerials();
    EXPECT_EQ(Int("select count(*) from ZhangDanHuaDan"), 0);
    EXPECT_EQ(Int("select count(*) from ZhangDanShiDuan"), 0);
    TRoomOption y = NewStay("101", Hours(-2));
    CheckIn(y);
    ASSERT_EQ(y.djlsh, x.djlsh) << "the reset starts the numbers again";
    InsertCall("gjhd", "101", Hours(-1.5), 4);
    TRoomOption yMoved = ChangeStayRoom(y, "102", 180, Hours(-1), QStringLiteral("前台"), 0);
    ASSERT_EQ(Int("select max(Id) from HuanFangJiLu"), 1) << "the room change has the old one's row number";
    EXPECT_DOUBLE_EQ(RoomChangeBill(y.djlsh), 4);
    InsertCall("gjhd", "102", Hours(-0.5), 8);
    yMoved.CalcCharges(false, now);
    EXPECT_DOUBLE_EQ(yMoved.dhFei, 8);
    CheckOutAt(yMoved, now);
    EXPECT_DOUBLE_EQ(StoredBill(y.djlsh), 8);
    EXPECT_DOUBLE_EQ(PostedCalls(), 4 + 8);
}

// A check-out, single or of a team's room, stated later than the present: the exchange's clock runs a few
// minutes ahead, so a call it reports carries a start after the present. The bill is settled with it (it was
// made before it was stored) and closes at the present with it, so what was settled is what the check-out
// posts, and it goes through at once.
TEST_P(StayCalls, ACheckOutStatedLaterPostsWhatWasSettled)
{
    for (const bool team : {false, true}) {
        SCOPED_TRACE(team ? "a team's room" : "a single guest");
        FreshStayIn101();
        Exec("delete from RuZhuDengJi");
        Exec("update FangJianSheZhi set RoomState = 0, djlsh = 0");
        TTuanDuiInfo group;
        if (team) {
            group.JDDX = QStringLiteral("会议团");
            group.jzStyle = QStringLiteral("现金");
            group.jzDanWei = QStringLiteral("团队");
            const QString sql = GetTeamInsertSql();
            QvTransaction([&] { group.Insert(sql); });
        }
        TRoomOption a = NewStay("101", Hours(-3), team ? group.Tuandui_id : 0);
        CheckIn(a);
        InsertCall("gjhd", "101", Hours(-1), 1);
        InsertCall("gjhd", "101", PresentMoment().addSecs(120), 2); // stamped two minutes ahead
        if (team) {
            QvTransaction([&] { RecomputeTeam(group, Hours(3), true, false); });
            group.LoadByTeamId(group.Tuandui_id, "TuanDuiHuiYiDengJi");
            TRoomOption room;
            room.LoadByDjlsh(a.djlsh, "RuZhuDengJi");
            EXPECT_DOUBLE_EQ(room.dhFei, 1 + 2) << "settled";
            room.jzYuan = QStringLiteral("收银员");
            TqvStrItems<TRoomOption> rooms;
            rooms.Add(room.RoomNum, room);
            EXPECT_NO_THROW(group.CheckOutRooms(rooms));
        } else {
            a.CalcCharges(true, Hours(3));
            EXPECT_DOUBLE_EQ(a.dhFei, 1 + 2) << "settled";
            a.jzYuan = QStringLiteral("收银员");
            EXPECT_NO_THROW(a.CheckOut());
        }
        EXPECT_DOUBLE_EQ(StoredBill(a.djlsh), 1 + 2);
        EXPECT_DOUBLE_EQ(PostedCalls(), 1 + 2);
    }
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
    // Once the call's start has passed on the server's clock, the stay in house and its check-out count it.
    WaitPast(written.addSecs(1));
    in102.CalcCharges(false, Hours(4));
    EXPECT_DOUBLE_EQ(in102.dhFei, 2) << "A's call in 102 is on no bill";
    CheckOutAt(in102, Hours(4));
    EXPECT_DOUBLE_EQ(StoredBill(a.djlsh), 2);
}

// A leaves 101 and B, whose check-in is typed back over A's call, leaves in the same second: A's bill holds the
// call, B's does not, and B's time is B's stated time less A's closed time. Then A's check-out is undone and A
// leaves again: A's new bill takes A's call again (B's bill never took that time), and no bill holds it twice,
// whichever of the two times was stated to end first. On the embedded database with the workstation's clock
// held: both bills close in one second every time (the server's clock cannot be held, so this runs on SQLite
// only).
class StayCallsOneSecond : public StayCalls {};

TEST_P(StayCallsOneSecond, BillsClosedInTheSameSecondThenAnUndoNeverHoldTheCallTwice)
{
    for (const bool aEndsFirst : {true, false}) {
        SCOPED_TRACE(aEndsFirst ? "A's time stated to end first" : "B's time stated to end first");
        vexotest::FixedClock clock(now);
        TRoomOption a = FreshStayIn101();
        InsertCall("gjhd", "101", Hours(-2), 7);
        CheckOutAt(a, aEndsFirst ? Hours(-1.5) : Hours(-1));
        TRoomOption b = NewStay("101", Hours(-3));
        CheckIn(b);
        CheckOutAt(b, aEndsFirst ? Hours(-1) : Hours(-1.5));
        TqvSqlParams p;
        p.Add("a", a.djlsh, ftInteger).Add("b", b.djlsh, ftInteger);
        ASSERT_EQ(DateTime("select jzXieRuTime from LvKeJieZhangJiLu where djlsh = :a", p), now);
        ASSERT_EQ(DateTime("select jzXieRuTime from LvKeJieZhangJiLu where djlsh = :b", p), now);
        EXPECT_DOUBLE_EQ(StoredBill(a.djlsh), 7);
        EXPECT_DOUBLE_EQ(StoredBill(b.djlsh), 0) << "A's time covers the call";
        // B's time: after A's closed time up to B's end (none when A's covers all of it).
        EXPECT_EQ(Int("select count(*) from ZhangDanShiDuan where djlsh = :b", p), aEndsFirst ? 1 : 0);
        qvclock::SetFixedNow(now.addSecs(600));
        TRoomOption back = Undone(a.djlsh);
        CheckOutAt(back, now.addSecs(600));
        EXPECT_DOUBLE_EQ(StoredBill(a.djlsh), 7) << "A's own call is on no bill";
        EXPECT_DOUBLE_EQ(StoredBill(b.djlsh), 0);
        EXPECT_DOUBLE_EQ(PostedCalls(), 7);
    }
}

INSTANTIATE_TEST_SUITE_P(Db, StayCallsOneSecond, ::testing::Values(CoreBackend::Sqlite), CoreBackendName);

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

// A database of the version before the bills' calls and times were kept (no tables for them, no marker): the
// program's start-up upgrade makes the tables and posts the calls once, each bill in the order the bills closed
// taking the calls of its time that no bill before it took, and writes each bill's time (the bills' stored
// figures stay as they were billed). A second start-up changes nothing; a database restored without them gets
// them again.
TEST_P(StayCalls, TheUpgradeOfAnOldDatabasePostsTheCallsOfOldBillsOnceInTheOrderTheyClosed)
{
    FreshStayIn101();
    Exec("delete from RuZhuDengJi");
    Exec("update FangJianSheZhi set RoomState = 0, djlsh = 0");
    Exec("drop table ZhangDanHuaDan");
    Exec("drop table ZhangDanShiDuan");
    Exec("delete from QvSerial where SerialName in ('ZhangDanHuaDan', 'ZhangDanShiDuan')");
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
    Upgrade();
    const auto held = [&](int djlsh, int change) {
        TqvSqlParams p;
        p.Add("d", djlsh, ftInteger).Add("h", change, ftInteger);
        return Float("select sum(callMoney) from ZhangDanHuaDan where djlsh = :d and HuanFangId = :h", p);
    };
    const auto time = [&](int djlsh, int change) {
        TqvSqlParams p;
        p.Add("d", djlsh, ftInteger).Add("h", change, ftInteger);
        const QString where = QStringLiteral(" from ZhangDanShiDuan where djlsh = :d and HuanFangId = :h");
        QStringList room;
        g_SqlFunc->QueryStrings("select RoomNum" + where, QStringLiteral("RoomNum"), room, p);
        return QStringList{room.value(0).trimmed(), DateTime("select FromTime" + where, p).toString(Qt::ISODate),
                           DateTime("select ToTime" + where, p).toString(Qt::ISODate)};
    };
    const auto at = [&](double hours) { return Hours(hours).toString(Qt::ISODate); };
    const int change = Int("select Id from HuanFangJiLu");
    EXPECT_DOUBLE_EQ(held(1, 0), 1 + 2);
    EXPECT_DOUBLE_EQ(held(2, change), 16);
    EXPECT_DOUBLE_EQ(held(2, 0), 4 + 8);
    EXPECT_EQ(time(1, 0), (QStringList{"101", at(-6), at(-4.75)}));
    EXPECT_EQ(time(2, change), (QStringList{"102", at(-8), at(-5)})) << "up to the moment the change was written";
    EXPECT_EQ(time(2, 0), (QStringList{"101", Hours(-4.75).addSecs(1).toString(Qt::ISODate), at(-1)}))
        << "from the moment the change was written, less X's time (X's bill closed first)";
    // Once: a second start-up leaves them as they are.
    Exec("delete from ZhangDanHuaDan where djlsh = 2");
    Upgrade();
    EXPECT_DOUBLE_EQ(held(2, 0), 0);
    // A restored database without the markers gets them again.
    Exec("delete from QvSerial where SerialName in ('ZhangDanHuaDan', 'ZhangDanShiDuan')");
    Upgrade();
    EXPECT_DOUBLE_EQ(held(2, 0), 4 + 8);
    EXPECT_EQ(Int("select count(*) from ZhangDanHuaDan"), 5);
    EXPECT_EQ(Int("select count(*) from ZhangDanShiDuan"), 3);
}

// A database of the version that kept the bills' calls but not their times: the upgrade keeps the calls as they
// were posted and writes each bill's time as the bill covered it when it closed.
TEST_P(StayCalls, TheUpgradeKeepsThePostedCallsAndWritesTheTimesTheBillsCovered)
{
    TRoomOption a = FreshStayIn101();
    InsertCall("gjhd", "101", Hours(-2.5), 1);
    TRoomOption moved = ChangeStayRoom(a, "102", 180, Hours(-2), QStringLiteral("前台"), 0);
    InsertCall("gjhd", "102", Hours(-1.5), 2);
    CheckOutAt(moved, Hours(3)); // stated later: the bill ends when it closed
    TRoomOption b = NewStay("101", Hours(-1));
    CheckIn(b);
    InsertCall("gjhd", "101", Hours(-0.5), 4);
    CheckOutAt(b, now);
    const auto rows = [&](const char *sql) {
        QStringList all;
        const auto q = hotelstay::NewQuery();
        q->SQL.SetText(QLatin1String(sql));
        q->Open();
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList fields;
            for (int i = 0; i < q->FieldCount(); ++i)
                fields << q->Fields()[i]->AsString().trimmed();
            all << fields.join(QLatin1Char('|'));
        }
        return all;
    };
    const char *const times = "select djlsh, HuanFangId, RoomNum, FromTime, ToTime, XieRuTime from ZhangDanShiDuan "
                              "order by djlsh, HuanFangId, FromTime";
    const char *const calls = "select HdTable, HdId, djlsh, HuanFangId, callMoney from ZhangDanHuaDan order by HdId";
    const QStringList liveTimes = rows(times);
    const QStringList liveCalls = rows(calls);
    ASSERT_EQ(liveTimes.size(), 3);
    ASSERT_EQ(liveCalls.size(), 3);
    Exec("drop table ZhangDanShiDuan");
    Exec("delete from QvSerial where SerialName = 'ZhangDanShiDuan'");
    Upgrade();
    EXPECT_EQ(rows(times), liveTimes);
    EXPECT_EQ(rows(calls), liveCalls);
}

VEXO_HOTEL_DB_SUITE(StayCalls);
