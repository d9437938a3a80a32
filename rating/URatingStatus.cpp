/*
 * Keeps one process-wide callback under a mutex and calls a copy of it.
 */
#include "rating/URatingStatus.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex g_statusLock;
TqvRatingStatusFn g_status;
} // namespace

void SetRatingStatusCallback(TqvRatingStatusFn callback)
{
    QMutexLocker lock(&g_statusLock);
    g_status = std::move(callback);
}

void NotifyRatingStatus(TqvRatingEvent event, const QString &text)
{
    TqvRatingStatusFn fn;
    {
        QMutexLocker lock(&g_statusLock);
        fn = g_status;
    }
    // Called after the lock is released, so a callback may itself register another one without
    // deadlocking.
    if (fn)
        fn(event, text);
}
