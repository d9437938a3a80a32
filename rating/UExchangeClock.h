#pragma once
// The exchange's clock as the stored calls show it. An exchange reports a call after the call has ended, so a
// call stored by live capture whose end (start + duration) lies after the server's present was stamped by a
// clock that runs ahead, by about the difference. The operator is told (TqvRatingEvent::ClockAhead: the capture
// side shows it in the communication window and writes it to the operation log) once, and again only when the
// offset has changed by a minute or more since the last notice; the process keeps the last offset told, for
// every thread. A clock that runs behind cannot be told from a call reported late, and is never reported.
//
// The store step of live capture hands over each committed batch's latest end:
//     std::vector<bool> stored = ...;                  // the batch is committed
//     NoteStoredCallsEnd(latestEnd, caller);           // one read of the server's present
// So do the billing boxes' calls and the rejected calls rated again, which go through the same store step; the
// bulk road (TqvHuaDanBulkStore) does not: its calls were made long ago.
#include <QDateTime>
#include <QString>

// Seconds an end may lie after the present without a clock ahead: a stamp and the server's present hold
// whole seconds and an exchange may round a duration up, so a call stored the moment it ended may seem to end
// up to a second and a half later than the present.
inline constexpr qint64 kExchangeClockSlack = 1;
// Seconds the offset must change by before it is told again.
inline constexpr qint64 kExchangeClockChange = 60;

// By how many whole seconds (rounded) the end lies after the present; 0 when not by more than the slack.
qint64 ExchangeClockAheadSeconds(const QDateTime &end, const QDateTime &present);
// The notice of a clock ahead by `seconds`, in lines as the communication window shows them: the call's end
// with the caller whose call showed it, and the present.
QString ExchangeClockAheadNotice(qint64 seconds, const QString &caller, const QDateTime &end, const QDateTime &present);
// Compares the end with the present and reports the clock ahead when it is due (never, once, or again after
// a change of kExchangeClockChange or more); returns whether it reported.
bool NoteExchangeClock(const QDateTime &end, const QString &caller, const QDateTime &present);
// The same with the server's present (dmConnect's GetServerTime, on the calling thread's connection); nothing
// without the connection module. Never raises: the calls are stored whatever the clock says.
void NoteStoredCallsEnd(const QDateTime &end, const QString &caller);
// Forgets the offset last told, so that the next call ahead is told again (tests).
void ForgetExchangeClockNotice();
