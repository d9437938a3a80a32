/*
 * Turns the end of a stored call and a present time into a whole-second offset, and sends it as a
 * status notice unless a similar offset was the last one told. NoteStoredCallsEnd supplies the
 * server's time and NoteExchangeClock decides; the last told offset sits in one process-wide
 * optional guarded by a mutex.
 */
#include "rating/UExchangeClock.h"

#include "core/UdmConnect.h"
#include "rating/URatingStatus.h"

#include <QMutex>
#include <QMutexLocker>
#include <cstdlib>
#include <exception>
#include <optional>

namespace {

QMutex g_clockLock;
std::optional<qint64> g_toldSeconds; // the offset of the last notice

QString StampText(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

qint64 ExchangeClockAheadSeconds(const QDateTime &end, const QDateTime &present)
{
    if (!end.isValid() || !present.isValid())
        return 0;
    const qint64 ms = present.msecsTo(end);
    if (ms <= 0)
        return 0;
    // Rounds to the nearest second: 1499 ms gives 1, within the slack, while 1500 ms gives 2 and
    // is returned.
    const qint64 seconds = (ms + 500) / 1000;
    return seconds > kExchangeClockSlack ? seconds : 0;
}

QString ExchangeClockAheadNotice(qint64 seconds, const QString &caller, const QDateTime &end, const QDateTime &present)
{
    return QStringLiteral("交换机的时钟比服务器快约 %1 秒，请校准交换机的时钟。\r\n"
                          "话单结束于  ：%2（主叫 %3）\r\n"
                          "服务器时间  ：%4\r\n"
                          "时间超前的客房话单计入此刻住在该房间的客人。")
        .arg(seconds)
        .arg(StampText(end), caller, StampText(present));
}

bool NoteExchangeClock(const QDateTime &end, const QString &caller, const QDateTime &present)
{
    const qint64 seconds = ExchangeClockAheadSeconds(end, present);
    if (seconds == 0)
        return false;
    {
        QMutexLocker lock(&g_clockLock);
        // After 120 was told, offsets from 61 to 179 stay quiet; 60 or 180 is told.
        if (g_toldSeconds && std::llabs(seconds - *g_toldSeconds) < kExchangeClockChange)
            return false;
        g_toldSeconds = seconds;
    }
    // Sent after the lock is released: the mutex is not recursive, so a callback that came back
    // here would block.
    NotifyRatingStatus(TqvRatingEvent::ClockAhead, ExchangeClockAheadNotice(seconds, caller, end, present));
    return true;
}

void NoteStoredCallsEnd(const QDateTime &end, const QString &caller)
{
    if (!dmConnect || !end.isValid())
        return;
    try {
        NoteExchangeClock(end, caller, dmConnect->GetServerTime());
    } catch (const std::exception &) {
        // The server's time could not be read: the next stored call compares again.
    }
}

void ForgetExchangeClockNotice()
{
    QMutexLocker lock(&g_clockLock);
    g_toldSeconds.reset();
}
