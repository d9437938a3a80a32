#pragma once
// Which of a room's calls a stay's bill holds: the one rule behind a stay's phone charges (its bill and the
// check-out day's share, the figures of a room change, the check-out's comparison of the settled bill, the
// team's totals) and behind its call list ("查询话单").
//
// A call is on the bill of the stay that had the room when the call started, and on no other:
//   - A stay has a room from its check-in (or its arrival by a room change) to its check-out (or its
//     departure by a room change), as the operator stated them. A check-out or room change also keeps the
//     server time at which it was written: its bill closed then and could hold no call after it, so the
//     stay's time there ends at the earlier of the two (a check-out time stated later than the moment it was
//     written gives the calls after that moment to whoever has the room next).
//   - An undone check-out brings the stay back with its old check-in time (into the time in the room that it
//     ended: the first of the stay's times there that closed at or after the undo): the time from the check-out it
//     undid to the undo (FanJieZhangJiLu) is the stay's away time; it is the stay's own only where no bill
//     that closed before the stay's next one holds it — the guest is taken never to have left, except while
//     the room was let to others. Each second of a stay's time is of the first of its bills that held it.
//   - A leave stated earlier than where a check-out undone before it had ended takes back nothing that
//     check-out's bill held against others: the seconds between the two ends stay the stay's where a time of
//     another stay covers them whose bill closed while that check-out was in force or while the stay was back
//     in house before its next closing (that bill gave them up), and are nobody's elsewhere, as after any leave
//     stated earlier.
//   - Where the times of two stays (or parts of them) meet — the second at which one left and the next came,
//     a check-in or check-out time typed earlier or later than the moment it was entered — the call is of
//     the bill that closed first (the moments written; a stay in house has not closed). Bills closed in the
//     same second: the stay that had the room before the one that was away, of two away the one undone
//     first, else the time that ended first.
//   - A deleted check-out record keeps its times in rooms (ShanChuJieZhangShiDuan): its calls were billed
//     once and are on no other bill.
// Every bill closes over what is stored when it closes, and what is stored later (a new stay, an undo)
// never takes a call from a closed bill: each call is on exactly one bill.
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

// The calls of a room that one stay's bill holds: those of `room` that started from `from` to `to` (both
// included), not made with an account code, and not inside any of the `excluded` periods (both included).
struct TStayCallTimes {
    QString room;
    QDateTime from;
    QDateTime to;
    QList<QPair<QDateTime, QDateTime>> excluded;
};

// The calls stay `djlsh` holds of its time in `room` from `start` to `end` (one stay there: from its
// check-in or arrival to its check-out, departure or the time it is computed for), taken from `from` on
// when that is later than `start` (the share of one day). `closedAt`: where that time ended by a room change
// that was written, the server time it was written (invalid: the stay is still in house there, its bill
// not yet closed). The stay's own row in the room and the room-change row ending at `end` are its own; every
// other stay's rows of the room, and its own earlier ones, are the others'.
TStayCallTimes StayCallTimes(int djlsh, const QString &room, const QDateTime &start, const QDateTime &end,
                             const QDateTime &from = QDateTime(), const QDateTime &closedAt = QDateTime());

// The phone charges of those calls (TDHCXOption::SumRoomPhoneCharges on a copy of the program's call-query
// options: the kinds the check-out counts, ordinary local calls above the free limit only when they are
// off). Not rounded.
double SumStayPhoneCharges(int djlsh, const QString &room, const QDateTime &start, const QDateTime &end,
                           const QDateTime &from = QDateTime());
// The same for calls already worked out by StayCallTimes, taken from `from` on when that is later than their
// start (one rule for a bill and its day's share without working it out twice).
double SumStayPhoneCharges(TStayCallTimes calls, const QDateTime &from = QDateTime());

// Before a check-out record is deleted (in the deleting transaction): keeps the times its stay had rooms or
// was away, as this rule cuts them, with the moments their bills closed (ShanChuJieZhangShiDuan), so that a
// stay undone across them later does not bill their calls again.
void KeepDeletedStayTimes(int djlsh);

// The moment a bill closes, for a check-out or room change that holds the calls' bill lock (LockCallsForBill)
// and has read the room's calls: the server's clock now (not the time its transaction began), up to the next
// whole second, so that every call stored before the bill read the calls started at or before it. The
// check-out and room-change rows keep it (jzXieRuTime, XieRuTime).
QDateTime BillClosingMoment();
// Writes that moment to the stay's check-out row (inside the check-out's transaction, after it read the calls).
void StampCheckOutClosed(int djlsh, const QDateTime &moment);
