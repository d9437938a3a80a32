#pragma once
// The program's date and time formats and texts (the application base includes them for everyone).
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// Fixed for the whole program and never taken from, or written into, a process-wide locale setting.
inline constexpr char QV_DATE_FORMAT[] = "yyyy-MM-dd";
inline constexpr char QV_TIME_FORMAT[] = "HH:mm:ss";
inline constexpr char QV_DATETIME_FORMAT[] = "yyyy-MM-dd HH:mm:ss";

QString QvDateText(const QDate &date);             // "yyyy-MM-dd"
QString QvTimeText(const QTime &time);             // "HH:mm:ss"
QString QvDateTimeText(const QDateTime &dateTime); // "yyyy-MM-dd HH:mm:ss"
// Reads "yyyy-MM-dd HH:mm:ss" or a bare "yyyy-MM-dd" (midnight); an invalid date-time when it is neither.
QDateTime QvTextToDateTime(const QString &text);
