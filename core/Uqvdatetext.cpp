/*
 * Formats dates and times with the program's fixed patterns and reads such text back; an invalid
 * value comes out as an empty string.
 */
#include "core/Uqvdatetext.h"

QString QvDateText(const QDate &date)
{
    return date.toString(QLatin1String(QV_DATE_FORMAT));
}
QString QvTimeText(const QTime &time)
{
    return time.toString(QLatin1String(QV_TIME_FORMAT));
}
QString QvDateTimeText(const QDateTime &dateTime)
{
    return dateTime.toString(QLatin1String(QV_DATETIME_FORMAT));
}

QDateTime QvTextToDateTime(const QString &text)
{
    const QString trimmed = text.trimmed();
    QDateTime result = QDateTime::fromString(trimmed, QLatin1String(QV_DATETIME_FORMAT));
    // Text without a time part fails the full pattern and gets a second try.
    if (!result.isValid()) {
        const QDate date = QDate::fromString(trimmed, QLatin1String(QV_DATE_FORMAT));
        if (date.isValid())
            result = QDateTime(date, QTime(0, 0));
    }
    return result;
}
