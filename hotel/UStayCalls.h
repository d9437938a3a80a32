#pragma once
// Which calls a bill holds. A stay's bill for a room is closed by its check-out (single or with its team) or
// by a room change (the bill of the room it leaves). Closing a bill writes down, in the closing transaction
// under the calls' bill lock, the time it took in the room (ZhangDanShiDuan, one row per piece) and the calls
// it holds (one row per call in ZhangDanHuaDan, with a unique key on the call, so the database refuses a call
// on two bills).
//   - A bill's time is the stay's time in the room (from its check-in or arrival to its check-out or
//     departure, as stated; an arrival stated later than the room change was written counts from that moment;
//     a departure stated later than the moment the bill closes ends at that moment) less the closed times of
//     the room's other stays in force when it closes: one row per piece left.
//   - A bill takes the charged calls of its room that started within its time and that no bill holds, and
//     the calls already stored that are stamped after the present: the exchange's clock runs ahead, and such a
//     call was made before it was stored, by the stay that has the room.
//   - Every figure of a closed bill is the sum of its rows. A stay in house shows the calls its bill would take,
//     up to the earlier of its end and the present moment, with those stamped after the present, so a
//     check-out posts what was settled.
//   - Undoing a check-out removes its bill's time and rows (the calls are free again for the stay's next bill,
//     unless another bill took them meanwhile; the time is free for the next bill that closes over it); a call
//     it took for its stamp after the moment it closed stays with the stay (its row kept, bill number -1) and
//     goes on the stay's next bill in that room, since another guest's time may cover its stamp by then;
//     deleting a check-out record keeps both: those calls were billed and that time was that guest's. The reset
//     of the registration serials removes all of them with the bills.
// So a call reported after its guest's bill closed is on no bill, whoever's check-out is undone later, and
// two guests undone in turn each take back the time that was theirs.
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
// check-out takes the calls stored by then and stamped after it, as the settling did) and how many calls,
// consumption entries and deposit entries it counted and what they came to, rounded as the bill shows them
// (count -1: not known), so that a check-out refused because they changed can say what changed.
struct TSettledItems {
    QDateTime At;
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
// in the room, and either started in that time up to `present` or stamped after `present`; of those started
// from `from` on when it is given.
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

// The undo of stay `djlsh`'s check-out: its bill's time and calls go (in the undoing transaction, which holds
// the calls' bill lock).
void ReleaseCheckOutCalls(int djlsh);

// The condition, on call table `table` (its columns qualified by its name), that keeps the calls an open bill of
// the stay numbered by the parameter :djlsh in the room named by the parameter :UserName takes: those that
// meet `starts` (the caller's condition on their starts), held by no bill and in no other stay's closed time in
// that room, and those an undone check-out of the stay gave back to it. `table` is one of the call tables,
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
