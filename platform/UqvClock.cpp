/*
 * Gives the current time or a fixed one; one mutex guards both functions, so threads can read
 * while another sets it.
 */
#include "platform/UqvClock.h"

#include <mutex>

namespace {
std::mutex g_clockLock;
std::optional<QDateTime> g_fixedNow;
} // namespace

namespace qvclock {
QDateTime Now()
{
    std::lock_guard guard(g_clockLock);
    return g_fixedNow ? *g_fixedNow : QDateTime::currentDateTime();
}

void SetFixedNow(std::optional<QDateTime> now)
{
    std::lock_guard guard(g_clockLock);
    g_fixedNow = std::move(now);
}
} // namespace qvclock
