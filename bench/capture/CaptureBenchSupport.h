#pragma once
// What the capture benches share: an installation of their own, the process's CPU time, the rows of the
// eight call tables, and a wait that serves the main thread's events.
#include "core/UdmConnect.h"
#include "core/UqvDbAccount.h"
#include "core/Uqvsqlfunc.h"
#include "core/Uqvvexoappmgr.h"
#include "rating/UHuaDan.h"
#include "rating/Udmodule.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <memory>
#include <sys/resource.h>

namespace capturebench {

// A call-accounting installation for one run: program and user folders in temporary folders, the
// application object of the call-billing edition, the connection and call-accounting modules, the
// database made, and one local tariff ("SH", 0.2 a minute) that rates every call.
class TBenchInstallation {
public:
    TBenchInstallation()
    {
        qputenv("VEXO_HOME", m_home.path().toUtf8());
        qputenv("VEXO_USER_DATA", m_user.path().toUtf8());
        m_app = std::make_unique<TqvVEXOAppMgr>();
        m_app->SetEditionFlag(roCallBilling);
        m_dm = std::make_unique<TdmConnect>();
        m_module = std::make_unique<Tdmodule>();
        m_app->UpgradeDatabase(g_DbAccount.DataBaseName, true);
        g_SqlFunc->ExecSql(QStringLiteral("insert into MrFeiLv (AreaCode, AreaName, strDaiMa, strDaiMa2, Delay) "
                                          "values ('', '本地', 'SH', '', 0)"));
        g_SqlFunc->ExecSql(QStringLiteral("insert into FeiLvDaiMa (strDaiMa, sdSeconds, sdJCMS, sdFeiLv, JCMS, FeiLv, "
                                          "hdFJ, fwFJ, qtFJ) values ('SH', 0, 60, 0, 60, 0.2, 0, 0, 0)"));
    }
    // The user data folder.
    QString UserFolder() const { return m_user.path(); }

private:
    QTemporaryDir m_home, m_user;
    std::unique_ptr<TqvVEXOAppMgr> m_app;
    std::unique_ptr<TdmConnect> m_dm;
    std::unique_ptr<Tdmodule> m_module;
};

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
