#pragma once
// Which calls a bill holds. A stay's bill for a room is closed by its check-out (single or with its team) or
// by a room change (the bill of the room it leaves). Closing a bill writes down the calls it holds, one row
// per call in ZhangDanHuaDan (the call's table and key, the stay, the room-change row or 0 for the check-out),
// in the closing transaction under the calls' bill lock; a unique key on the call lets the database refuse a
// call on two bills.
//   - A bill takes the charged calls of its room that started within the stay's time there (from its check-in
//     or arrival to its check-out or departure, as stated; an arrival stated later than the room change was
//     written counts from that moment) and that no bill holds yet.
//   - Every figure of a closed bill is the sum of its rows; a stay in house shows the calls of its time that no
//     bill holds.
//   - Undoing a check-out removes its bill's rows (the calls are free again for the stay's next bill, unless
//     another bill took them meanwhile); deleting a check-out record keeps them: those calls were billed.
#include <QDateTime>
#include <QString>

// A bill: stay `djlsh`'s check-out (`huanFangId` 0), or the room change HuanFangJiLu.Id `huanFangId` that
// closed the stay's time in the room it left.
struct TStayBill {
    int djlsh = 0;
    int huanFangId = 0;
};

// Where stay `djlsh`'s time in `room` begins: `stated` (its check-in, or the change time of its arrival), or,
// where it arrived by a room change stated later than the change was written, the moment it was written.
// `beforeChange`: only the changes before that HuanFangJiLu.Id count (0: all of them).
QDateTime StayTimeStart(int djlsh, const QString &room, const QDateTime &stated, int beforeChange = 0);

// The charges of the calls a bill of stay `djlsh` in `room` from `start` (stated, moved by StayTimeStart) to
// `end` would take now: charged (the kinds the check-out counts; ordinary local calls above the free limit only
// when those are off), started in that time and from `from` on, held by no bill. Not rounded.
double SumStayPhoneCharges(int djlsh, const QString &room, const QDateTime &start, const QDateTime &end,
                           const QDateTime &from = QDateTime());

// Closes `bill` over those calls, up to `closed` at the latest (the moment the bill closes: calls after it are
// not on it, whatever end was stated): writes its rows, inside the caller's transaction, which holds the calls'
// bill lock (LockCallsForBill). Returns their charges, not rounded.
double PostBillCalls(const TStayBill &bill, const QString &room, const QDateTime &start, const QDateTime &end,
                     const QDateTime &closed);

// The charges of the calls a closed bill holds, of those started from `from` on. Not rounded.
double SumBillCalls(const TStayBill &bill, const QDateTime &from = QDateTime());

// The undo of stay `djlsh`'s check-out: its bill's rows go (in the undoing transaction).
void ReleaseCheckOutCalls(int djlsh);

// The condition, on call table `table` (its columns qualified by its name), that keeps the calls no bill holds: an
// open bill's calls (a stay in house, with its time in the statement). `table` is one of the call tables, never
// input.
QString StayCallListCondition(const QString &table);

// The rows of the bills closed before they were kept, once per database (the upgrade): every check-out record
// and room-change row in the order the bills closed (the moment written, else the end stated) takes the calls
// of its time that no earlier one took. A restored backup without them has them made again.
void BuildBillCallsOnce();

// The moment a bill closes, for a check-out or room change that holds the calls' bill lock: the server's clock
// now (not the time its transaction began), up to the next whole second, so that every call stored before the
// bill read the calls started at or before it. The check-out and room-change rows keep it (jzXieRuTime,
// XieRuTime).
QDateTime BillClosingMoment();
// Writes that moment to the stay's check-out row (inside the check-out's transaction).
void StampCheckOutClosed(int djlsh, const QDateTime &moment);
