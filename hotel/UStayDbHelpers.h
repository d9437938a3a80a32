#pragma once
// Small helpers shared by the stay, room, guest and team units: reading and writing optional date-times
// and fields, a statement run that tells how many rows it changed, a query of its own on the program's
// connection, and the date arithmetic of the charge rules.
#include "core/Uqvsqlfunc.h"
#include "platform/db/UADODataSet.h"

#include <QDateTime>
#include <QVariant>
#include <exception>
#include <memory>

namespace hotelstay {

// A date-time column: NULL reads as the zero date (an invalid QDateTime), the zero date writes NULL.
QDateTime ReadDateTime(TField *field);
void WriteDateTime(TField *field, const QDateTime &value);

// The field when the data set has it, else null.
TField *Opt(TDataSet *dataSet, const char *name);
// The field; a missing one raises the data set's field-not-found error.
TField *Req(TDataSet *dataSet, const char *name);
QString Trimmed(TDataSet *dataSet, const char *name);

// A date-time parameter's value: NULL for the zero date (invalid, or not after day zero), else the value.
QVariant DateOrNull(const QDateTime &value);
// The text of a failure: an Exception's message, else what() as UTF-8.
QString MessageOf(const std::exception &e);
// True when the program runs on the server back end (roSqlServer).
bool ServerBackEnd();

// Calls a stored function of the server back end through the connection module's component: the integer
// output parameter `outName` (the return value when empty), with one integer input parameter when `inName`
// is given.
int CallStoredFunction(const QString &procedure, const QString &outName, const QString &inName = QString(),
                       int inValue = 0);

// Runs one statement on the program's connection (the calling thread's own) and returns how many rows it
// changed. The parameters are taken by name from the list, as the statement executor does; a failure
// raises the executor's text ("Error occured when executing sql sentence:" …).
int ExecSqlRows(const QString &sql, const TParameters *params = nullptr);

// A query of its own on the program's connection; raises when the connection module does not exist.
std::unique_ptr<TADOQuery> NewQuery();

// Day zero (1899-12-30 00:00:00) for the zero date, else the value.
QDateTime OrDayZero(const QDateTime &value);
// True for the zero date (invalid, or not after day zero).
bool IsZeroDate(const QDateTime &value);
// Whole calendar days from the date of `from` to the date of `to`.
qint64 CalendarDays(const QDateTime &from, const QDateTime &to);
// Milliseconds from `from` to `to` as wall-clock times (no time-zone or daylight-saving shifts).
qint64 WallMsecs(const QDateTime &from, const QDateTime &to);
// The time of day in milliseconds since midnight (0 for the zero date).
int TimeOfDayMs(const QDateTime &value);
// The date of the value at 00:00:00 and at 23:59:59.
QDateTime DayStart(const QDateTime &value);
QDateTime DayEnd(const QDateTime &value);

// Two money amounts differ by more than storage noise (money is stored with four decimals): a settled
// figure that no longer agrees with what is stored now.
bool MoneyMoved(double settled, double now);

// Money as the check-out's messages show it: "￥1,234.50", a negative amount with its sign.
QString YuanText(double value);
// One item of a bill: how many entries and what they come to (count -1: not known).
struct TBillItem {
    int count = -1;
    double money = 0;
};
// One line of what moved since a bill was settled: "话单：结算时 2 条，￥3.00；现在 3 条，￥3.72。" (`unit`: 条, 笔,
// 次).
QString MovedItemLine(const QString &what, const QString &unit, const TBillItem &settled, const TBillItem &now);

} // namespace hotelstay
