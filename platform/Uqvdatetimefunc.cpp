/*
 * Converts spans and calendar dates to and from text and works out day and month limits. Spans are
 * numbers of days, with 86400 seconds to the day in both directions. Bad input is met in two ways:
 * TextToDuration counts an unreadable part as 0, while StrToDateTime tries its formats in turn and
 * raises EConvertError when none fits.
 */
#include "platform/Uqvdatetimefunc.h"

#include <cmath>

QString SecondsToText(std::uint64_t seconds)
{
    const std::uint64_t hours = seconds / 3600;
    const int minutes = static_cast<int>((seconds % 3600) / 60);
    const int secs = static_cast<int>(seconds % 60);
    return QStringLiteral("%1:%2:%3")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(secs, 2, 10, QLatin1Char('0'));
}

QString DurationToText(double days)
{
    // A whole number of seconds stored as a fraction of a day may come back a hair too small, and
    // truncation would lose a second. The small addition prevents that. 1.5 days give 129600
    // seconds, "36:00:00"; negative spans give "00:00:00".
    const double seconds = std::trunc(days * 86400.0 + 1e-7);
    return SecondsToText(seconds <= 0 ? 0 : static_cast<std::uint64_t>(seconds));
}

namespace {
// A part read as a 16-bit unsigned number; 0 when unreadable.
unsigned Part(const QString &text)
{
    bool ok = false;
    const unsigned v = text.trimmed().toUInt(&ok);
    // 65536 counts as 0; it is not wrapped.
    if (!ok || v > 0xFFFF)
        return 0;
    return v;
}

// Splits at the first ':': the part before it (empty when none) and the part after it (all when none).
void SplitFirst(const QString &text, QString &before, QString &after)
{
    const int pos = text.indexOf(QLatin1Char(':'));
    before = pos < 0 ? QString() : text.left(pos);
    after = pos < 0 ? text : text.mid(pos + 1);
}
} // namespace

double TextToDuration(const QString &text)
{
    QString hours, rest, minutes, seconds;
    SplitFirst(text, hours, rest);
    // For "5:30" the rest is "30", which has no colon and so goes to the seconds: 5 hours and 30
    // seconds.
    SplitFirst(rest.trimmed(), minutes, seconds);
    return Part(hours) / 24.0 + Part(minutes) / 1440.0 + Part(seconds) / 86400.0;
}

QString TimestampText(bool withMilliseconds, const QDateTime &time)
{
    return time.toString(withMilliseconds ? QStringLiteral("yyyy-MM-dd-HH-mm-ss-zzz")
                                          : QStringLiteral("yyyy-MM-dd-HH-mm-ss"));
}

void DayBounds(const QDateTime &date, QDateTime &start, QDateTime &end)
{
    start = QDateTime(date.date(), QTime(0, 0, 0));
    // The end is inclusive, unlike that of MonthBounds, whose second result already belongs to the
    // next month.
    end = QDateTime(date.date(), QTime(23, 59, 59));
}

void MonthBounds(const QDateTime &date, QDateTime &first, QDateTime &nextFirst)
{
    const QDate d = date.date();
    first = QDateTime(QDate(d.year(), d.month(), 1), QTime(0, 0));
    nextFirst = QDateTime(first.date().addMonths(1), QTime(0, 0));
}

QDateTime DateTimeZero()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

bool IsZeroDateTime(const QDateTime &value)
{
    return !value.isValid() || value == DateTimeZero();
}

QDateTime StrToDateTime(const QString &text)
{
    const QString t = text.trimmed();
    const QString both = kDateFormat + QLatin1Char(' ') + kTimeFormat;
    QDateTime dt = QDateTime::fromString(t, both);
    if (!dt.isValid())
        dt = QDateTime::fromString(t, kDateFormat + QStringLiteral(" HH:mm"));
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(t, kDateFormat);
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    if (!dt.isValid()) {
        QTime tm = QTime::fromString(t, kTimeFormat);
        if (!tm.isValid())
            tm = QTime::fromString(t, QStringLiteral("H:mm:ss"));
        if (!tm.isValid())
            tm = QTime::fromString(t, QStringLiteral("H:mm"));
        // The time "00:00:00" alone gives the zero value, which IsZeroDateTime reports as zero.
        if (tm.isValid())
            dt = QDateTime(DateTimeZero().date(), tm);
    }
    if (!dt.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
    return dt;
}
