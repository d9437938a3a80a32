#include "tests/soak/SoakWorkstation.h"

#include "core/ULoginUser.h"
#include "core/UqvDbAccount.h"
#include "core/UqvPasswordHash.h"
#include "hotel/UqvJzPolicy.h"
#include "platform/Exception.h"

TSoakWorkstation::TSoakWorkstation(const TSoakRun &run)
{
    const std::optional<vexotest::PgSettings> pg = vexotest::PgTestSettings();
    if (!pg)
        throw Exception(QStringLiteral("no PostgreSQL server configured ($VEXO_TEST_PGHOST)"));
    qvpassword::SetIterations(1000);
    m_app.SetEditionFlag(roGuestRoom);
    m_app.SetEditionFlag(roSqlServer);
    g_LoginParam.SetMasterDatabaseName(run.masterDatabase);
    TLoginParam settings;
    settings.ServerName = QStringLiteral("%1,%2").arg(pg->host).arg(pg->port);
    settings.UserName = pg->user;
    settings.Password = pg->password;
    settings.LoginStyle = 0;
    settings.ConnProtocol = 0;
    settings.SaveToRegistry();
    TqvDbAccount current;
    current.AccountName = QStringLiteral("测试帐套");
    current.DataBaseName = run.accountDatabase;
    current.WriteCurrent();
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
    m_hotel.reset();
    m_calls.reset();
    m_dm.reset();
}
