#pragma once
// Number and date-time formatting of the data-set layer (field display and edit formats), the storage
// form of date-times, and the day-number form of date-times (days since 30 December 1899).
#include <QDateTime>
#include <QString>

namespace dbfmt {

// Formats a number with a picture in the classic style: "0" forces a digit, "#" shows a digit when
// needed, "." places the decimal point, a "," in the integer part groups thousands; text in quotes
// and any other characters before and after the digits are kept ("￥###,###,##0.00" → "￥1,234.50").
// Up to three sections separated by ';' serve positive, negative and zero values. Rounds half away
// from zero on the decimal value (15 significant digits), so 1.005 with two decimals gives 1.01.
QString FormatFloat(const QString &format, double value);

// Rounds to `decimals` places, half away from zero, on the value's 15-digit decimal form.
double RoundTo(double value, int decimals);

// Formats a date-time with the classic tokens (case-insensitive): yyyy yy m mm mmm mmmm d dd ddd dddd
// h hh n nn s ss z zzz am/pm ampm; "m"/"mm" right after an hour token means minutes; quoted text is
// literal. "yyyy-MM-dd HH:mm:ss" thus gives the storage form.
QString FormatDateTime(const QString &format, const QDateTime &value);

// The storage text of a date-time on SQLite: "yyyy-MM-dd HH:mm:ss".
QString DateTimeToStorage(const QDateTime &value);

// Reads a date-time from text: "yyyy-MM-dd HH:mm:ss" (also with '/', 'T', fractions, single-digit
// parts), a date alone, or a time alone (which falls on day zero, 1899-12-30). Invalid when unreadable.
QDateTime ParseDateTimeText(const QString &text);

// Day zero of the day-number form: 1899-12-30 00:00:00.
QDate DayZero();
// The day-number form: days since day zero with the time as the fraction of a day.
double DateTimeToDouble(const QDateTime &value);
QDateTime DoubleToDateTime(double days);

} // namespace dbfmt
