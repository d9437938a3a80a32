#pragma once
// What the capture benches share: the process's CPU time, the rows of the eight call tables, and a wait
// that serves the main thread's events.
#include "core/UdmConnect.h"
#include "core/Uqvsqlfunc.h"
#include "rating/UHuaDan.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <sys/resource.h>

namespace capturebench {

inline double CpuSeconds()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

inline int StoredRows()
{
    int n = 0;
    for (int kind = 0; kind < 8; ++kind)
        n += g_SqlFunc->CountRows(HuaDanTableOfKind(kind));
    return n;
}

// Serves events (up to `eventsMs` a look) until the condition holds (true) or `ms` passed (false), with
// `pauseMs` of sleep between looks.
template <class F> bool WaitFor(F condition, int ms, int eventsMs = 5, int pauseMs = 0)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, eventsMs);
        if (pauseMs > 0)
            QThread::msleep(pauseMs);
    }
    return true;
}

} // namespace capturebench
