#pragma once
// Durations, time stamps for names, day and month bounds, and the program's date and time texts.
// A duration ("span") is a number of days with the time of day as the fraction.
#include "platform/Exception.h"

#include <QDateTime>
#include <QString>
#include <cstdint>

VEXO_DECLARE_EXCEPTION(EConvertError, Exception);

// The span in days, times 86400, truncated to whole seconds, as SecondsToText.
QString DurationToText(double days);
// "%02lu:%02d:%02d": hours (not wrapped at 24, more digits when needed), minutes, seconds.
QString SecondsToText(std::uint64_t seconds);
// Parses h:m:s into days; missing or unreadable parts count 0, each read as a 16-bit unsigned number.
// With a single ':' the two numbers are hours and seconds; without one the number is seconds.
double TextToDuration(const QString &text);
// "yyyy-MM-dd-hh-mm-ss", with milliseconds "-zzz" appended; safe in file and folder names.
QString TimestampText(bool withMilliseconds, const QDateTime &time);
// The date's day at 00:00:00 and at 23:59:59.
void DayBounds(const QDateTime &date, QDateTime &start, QDateTime &end);
// The first day of the date's month at 00:00 and the first day of the following month.
void MonthBounds(const QDateTime &date, QDateTime &first, QDateTime &nextFirst);

// The program's date and time formats.
inline const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
inline const QString kTimeFormat = QStringLiteral("HH:mm:ss");
// The day numbers start at 1899-12-30 00:00:00: that date-time is the value 0.
QDateTime DateTimeZero();
bool IsZeroDateTime(const QDateTime &value);
// Reads a date, a time or both in the program's formats; a time alone lies on the zero day. Throws
// EConvertError "'<text>' is not a valid date and time" when the text is none of these.
QDateTime StrToDateTime(const QString &text);
