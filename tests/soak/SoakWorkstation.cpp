/*
 * Points the process at the run's two databases, then builds the connection, call and hotel
 * modules and logs in last. A missing server setting or a refused login ends construction with an
 * exception.
 */
#include "tests/soak/SoakWorkstation.h"

#include "core/ULoginUser.h"
#include "core/UqvDbAccount.h"
#include "core/UqvPasswordHash.h"
#include "hotel/UqvJzPolicy.h"
#include "platform/Exception.h"
#include "tests/support/PgAccountSet.h"

TSoakWorkstation::TSoakWorkstation(const TSoakRun &run)
{
    const std::optional<vexotest::PgSettings> pg = vexotest::PgTestSettings();
    if (!pg)
        throw Exception(QStringLiteral("no PostgreSQL server configured ($VEXO_TEST_PGHOST)"));
    qvpassword::SetIterations(1000);
    m_app.SetEditionFlag(roGuestRoom);
    m_app.SetEditionFlag(roSqlServer);
    vexotest::UsePgAccountSet(pg->host, pg->port, pg->user, pg->password, run.masterDatabase, run.accountDatabase);
    m_dm = std::make_unique<TdmConnect>();
    m_calls = std::make_unique<Tdmodule>();
    m_hotel = std::make_unique<Tdmtolq>();
    g_JzPolicyMgr.Reset();
    if (!g_LoginUser.Login(QStringLiteral("系统管理员"), QStringLiteral("abc")))
        throw Exception(QStringLiteral("the administrator cannot log in"));
}

TSoakWorkstation::~TSoakWorkstation()
{
    g_LoginUser.Clear();
    g_JzPolicyMgr.Reset();
    // Reset by hand, last built first, so the modules go while the application object, prompt and
    // folders, destroyed only after this body, still exist.
    m_hotel.reset();
    m_calls.reset();
    m_dm.reset();
}
