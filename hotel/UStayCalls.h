#pragma once
// Which calls a bill holds. A stay's bill for a room is closed by its check-out (single or with its team) or
// by a room change (the bill of the room it leaves). Closing a bill writes down, in the closing transaction
// under the calls' bill lock, the time it took in the room (ZhangDanShiDuan, one row per piece) and the calls
// it holds (one row per call in ZhangDanHuaDan, with a unique key on the call, so the database refuses a call
// on two bills).
//
// The rule: a guest's bill holds the calls made while he held the room.
//   - He holds it from his check-in, his arrival by a room change or the undo of his check-out, to the moment
//     his bill closes. A check-out or room-change time the clerk typed earlier ends it there (the clerk says he
//     left then); one typed later ends it at the closing. A time nobody typed is "now": the settling counts up to
//     its present, and the bill's time ends at the moment it closes (TSettledItems::Typed false).
//   - Never the time another stay's bill in force holds (its closed time), and never the time between his
//     bill's closing and its undo: he was checked out then (rows -2 of ZhangDanShiDuan), and a call made in the
//     empty room is on no bill.
//   - A call already stored when the bill closes was made before it was stored, whatever its stamp says: one
//     stamped after the present (an exchange whose clock runs ahead) is the guest's who has the room, and stays
//     his over an undo (its row kept with bill number -1 for his next bill in that room); one stored before a
//     guest arrived, stamped after his arrival, is nobody's (its row kept with bill number -3).
//   - Every figure of a closed bill is the sum of its rows. A stay in house shows what its bill would take now,
//     so a check-out posts what was settled, and what a refusal names is what settling again bills.
// What the books cannot know: a call the exchange reports after the bill over its stamp has closed is known by
// its stamp alone (it goes to the guest whose time holds that stamp, or to nobody); a call made before an end the
// clerk typed but stamped after it by a clock that runs ahead is not that guest's, nor one made after a check-in
// time the clerk typed earlier but stored before the check-in was written and stamped after it; and a bill the
// upgrade finds
// neither as a record nor as calls (a check-out record deleted before the times were kept, whose bill held no
// call) has no time (BuildBillCallsOnce).
#include <QDateTime>
#include <QString>

// A bill: stay `djlsh`'s check-out (`huanFangId` 0), or the room change HuanFangJiLu.Id `huanFangId` that
// closed the stay's time in the room it left.
struct TStayBill {
    int djlsh = 0;
    int huanFangId = 0;
};

// How many calls and what they cost (not rounded).
struct TCallsFigure {
    int Count = 0;
    double Money = 0;
};

// What a bill was settled on (kept in memory only, never stored): the present moment it was settled at (its
// check-out takes the calls stored by then and stamped after it, as the settling did), whether the clerk typed
// its end (false: the time nobody typed, "now", so the bill's time runs to the moment it closes) and how many
// calls, consumption entries and deposit entries it counted and what they came to, rounded as the bill shows them
// (count -1: not known), so that a check-out refused because they changed can say what changed.
struct TSettledItems {
    QDateTime At;
    bool Typed = true;
    int Calls = -1;
    double Phone = 0;
    int Consumption = -1;
    double ConsumptionMoney = 0;
    int Deposits = -1;
    double DepositMoney = 0;
};

// Where stay `djlsh`'s time in `room` begins: `stated` (its check-in, or the change time of its arrival), or,
// where it arrived by a room change stated later than the change was written, the moment it was written.
// `beforeChange`: only the changes before that HuanFangJiLu.Id count (0: all of them).
QDateTime StayTimeStart(int djlsh, const QString &room, const QDateTime &stated, int beforeChange = 0);

// The calls an open bill of stay `djlsh` in `room` from `start` (stated, moved by StayTimeStart) to `end` would
// take at the moment `present` (invalid: PresentMoment()): charged (the kinds the check-out counts; ordinary
// local calls above the free limit only when those are off), held by no bill, in no other stay's closed time
// in the room nor in the stay's checked-out time there, and either started in that time up to `present` or
// stamped after `present`; of those started from `from` on when it is given. An end nobody typed is `present`
// (StayTimeEnd).
TCallsFigure StayPhoneCalls(int djlsh, const QString &room, const QDateTime &start, const QDateTime &end,
                            const QDateTime &present = QDateTime(), const QDateTime &from = QDateTime());
// Their charges, not rounded.
double SumStayPhoneCharges(int djlsh, const QString &room, const QDateTime &start, const QDateTime &end,
                           const QDateTime &from = QDateTime(), const QDateTime &present = QDateTime());

// Closes `bill` over those calls, up to `closed` at the latest (the moment the bill closes: calls stamped
// after it are not in its time, whatever end was stated), with the stored calls stamped after `aheadAfter`
// (made before they were stored: the settling's moment, or `closed`; invalid: none, as when the upgrade replays
// old bills): writes its time (its pieces) and its calls, inside the caller's transaction, which holds the
// calls' bill lock (LockCallsForBill). Returns the calls it holds.
TCallsFigure PostBillCalls(const TStayBill &bill, const QString &room, const QDateTime &start, const QDateTime &end,
                           const QDateTime &closed, const QDateTime &aheadAfter);

// The charges of the calls a closed bill holds, of those started from `from` on. Not rounded.
double SumBillCalls(const TStayBill &bill, const QDateTime &from = QDateTime());

// Where a stay's time in a room ends for its bill: the end the clerk typed (`typed`), else `moment` (the
// settling's present, or the moment the bill closes).
QDateTime StayTimeEnd(const QDateTime &stated, bool typed, const QDateTime &moment);

// The undo of stay `djlsh`'s check-out from `room` (its stated end `statedEnd`, closed at `closed`, invalid where
// the record does not know): its bill's time and calls go, but for the calls it took for their stamps after it
// closed, which stay with the stay, and the time from the end of its bill's time to the present moment is kept
// as the stay's checked-out time, which none of its bills takes (in the undoing transaction, which holds the
// calls' bill lock); the stay arrives again then (KeepCallsMadeBeforeArrival).
void ReleaseCheckOutCalls(int djlsh, const QString &room, const QDateTime &statedEnd, const QDateTime &closed);

// The arrival of stay `djlsh` in `room` at the present moment `arrived` (its check-in, a room change into the room,
// the undo of its check-out), inside the arriving transaction, which holds the calls' bill lock: the calls of the
// room already stored and stamped after that moment (an exchange whose clock runs ahead) were made before the stay
// came, so they are nobody's: kept with the stay's number and bill number -3, off every bill.
void KeepCallsMadeBeforeArrival(int djlsh, const QString &room, const QDateTime &arrived);

// The condition, on call table `table` (its columns qualified by its name), that keeps the calls an open bill of
// the stay numbered by the parameter :djlsh in the room named by the parameter :UserName takes: those that
// meet `starts` (the caller's condition on their starts), held by no bill, in no other stay's closed time in
// that room and in no checked-out time of the stay there, and those an undone check-out of the stay gave back
// to it. `table` is one of the call tables,
// `starts` the caller's own text, never input.
QString OpenBillCallCondition(const QString &table, const QString &starts);

// The times and calls of the bills closed before they were kept as they are now, once per database (the
// upgrade). A database without the calls: every check-out record and room-change row, in the order the bills
// closed (the moment written, else the end stated), takes the calls of its time that no earlier one took and
// keeps its time less the times earlier ones of other stays kept. A database with the calls but not the times:
// each bill's time from its record (a deleted record's from its calls: the room, its first and last call, the
// moment it closed), in that order, less the times of earlier ones; its calls as they were posted. A database
// whose times were kept whole: each cut the same way. A restored backup without them has them made again.
void BuildBillCallsOnce();

// The server's present moment: its clock as it runs (on the embedded database the workstation's), not the time
// a transaction began, up to the next whole second.
QDateTime PresentMoment();

// The moment a bill closes, for a check-out or room change that holds the calls' bill lock: the present moment,
// so that every call stored before the bill read the calls started at or before it. The check-out and
// room-change rows keep it (jzXieRuTime, XieRuTime).
QDateTime BillClosingMoment();
// Writes that moment to the stay's check-out row (inside the check-out's transaction).
void StampCheckOutClosed(int djlsh, const QDateTime &moment);
