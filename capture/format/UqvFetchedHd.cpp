#include "capture/format/UqvFetchedHd.h"

#include "platform/Uqvdatetimefunc.h"

namespace {

// printf "%-w.ws" (left) or "%w.ws" (right) on characters.
QString Fixed(const QString &text, int width, bool left)
{
    const QString cut = text.left(width);
    return left ? cut.leftJustified(width, QLatin1Char(' ')) : cut.rightJustified(width, QLatin1Char(' '));
}

QString StampText(const QDateTime &value)
{
    const QDateTime t = value.isValid() ? value : DateTimeZero();
    const QDate d = t.date();
    const QTime tm = t.time();
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(d.year(), 4, 10, QLatin1Char(' '))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(tm.hour(), 2, 10, QLatin1Char('0'))
        .arg(tm.minute(), 2, 10, QLatin1Char('0'))
        .arg(tm.second(), 2, 10, QLatin1Char('0'));
}

} // namespace

TqvFetchedHd::TqvFetchedHd()
{
    m_callType.strMemo = kDefaultCallTypeMemo;
}

TqvFetchedHd &TqvFetchedHd::Assign(const TqvFetchedHd &source)
{
    if (&source != this)
        *this = source;
    return *this;
}

void TqvFetchedHd::SetDuration(qint64 seconds)
{
    m_thsc = seconds;
    m_strThsc = SecondsToText(static_cast<std::uint64_t>(seconds < 0 ? 0 : seconds));
}

bool TqvFetchedHd::HasStart() const
{
    if (!m_qssj.isValid())
        return false;
    // A local time is the day-zero value exactly when it reads 1899-12-30 00:00:00 (no zone changed its
    // offset back then); this spares the zone look-ups of a date-time comparison.
    if (m_qssj.timeSpec() == Qt::LocalTime)
        return !(m_qssj.date() == QDate(1899, 12, 30) && m_qssj.time() == QTime(0, 0));
    return !IsZeroDateTime(m_qssj);
}

QString TqvFetchedHd::ToText() const
{
    const QChar bar = QLatin1Char('|');
    QString line;
    line += Fixed(m_zj, 15, true) + bar;
    line += Fixed(m_bj, 30, true) + bar;
    line += Fixed(m_trkNum.isEmpty() ? QStringLiteral(" ") : m_trkNum, 10, true) + bar;
    line += QString::number(m_bZh ? 1 : 0) + bar;
    line += Fixed(m_zh.isEmpty() ? QStringLiteral(" ") : m_zh, 15, true) + bar;
    line += StampText(m_qssj) + bar;
    line += StampText(m_zzsj) + bar;
    line += Fixed(m_strThsc, 15, false) + bar;
    // "%4.4u": at least four digits; the kind is 0..4, negative values print as their unsigned form.
    line += QStringLiteral("%1").arg(static_cast<unsigned>(m_callType.callType), 4, 10, QLatin1Char('0')) + bar;
    return line;
}
