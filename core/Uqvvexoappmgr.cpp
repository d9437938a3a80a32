/*
 * Gives the application its id, start-up lock and folders, and brings an account set's database up
 * to date. The constructor runs the set-up calls in order and publishes the object in g_AppMgr
 * last, so the pointer is null until set-up is done. Modules leave their upgrades in slots guarded
 * by a mutex; UpgradeDatabaseSchema runs them after table creation and before the server-only
 * triggers and functions. RebuildDatabase remakes the tables and, on the server, goes through the
 * same upgrade.
 */
#include "core/Uqvvexoappmgr.h"

#include "core/UDBConnMgr.h"
#include "core/ULoginUser.h"
#include "core/USchemaFunctions.h"
#include "core/UdmConnect.h"
#include "core/UqvDbAccount.h"
#include "core/Uqvsqlfunc.h"
#include "platform/UqvFolders.h"
#include "platform/UqvIniFile.h"
#include "platform/UqvInstanceGuard.h"

#include <QDir>
#include <QStandardPaths>
#include <array>
#include <mutex>

TqvVEXOAppMgr *g_AppMgr = nullptr;

namespace {
std::mutex g_stepMutex;
// Indexed by the value of TqvUpgradeStep without a bounds check, so the size has to grow with the
// enumeration: a fourth value, 3, would fall outside.
std::array<std::function<void()>, 3> g_steps;

// Returns the path with one trailing slash so that a name can be appended: "/data//x/" is cleaned
// to "/data/x" and comes back as "/data/x/". The root "/" keeps its slash and gets no second one.
QString Folder(const QString &path)
{
    QString p = QDir::cleanPath(path);
    QDir().mkpath(p);
    if (!p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}
} // namespace

TqvVEXOAppMgr::TqvVEXOAppMgr()
{
    InitAppId();
    CreateStartupMutex();
    InitFolders();
    ClearEditionFlags();
    g_AppMgr = this;
}

TqvVEXOAppMgr::~TqvVEXOAppMgr()
{
    // A later object may have taken the pointer over; then it is left alone.
    if (g_AppMgr == this)
        g_AppMgr = nullptr;
}

void TqvVEXOAppMgr::InitAppId()
{
    SetAppId(QStringLiteral("{51B74CC9-0756-4CE8-A849-80A3FADB8C23}"));
}

QString TqvVEXOAppMgr::StartupLockName()
{
    // Starts on one program folder (one database) go one after the other; other folders do not wait.
    return QStringLiteral("{28C7F7B3-F4D2-46A2-B096-F4E218EF2820}") + QLatin1Char('\n') +
           QDir::cleanPath(qvfolders::ProgramFolder());
}

void TqvVEXOAppMgr::CreateStartupMutex()
{
    SetStartupMutex(std::make_unique<TqvStartupLock>(StartupLockName()));
}

void TqvVEXOAppMgr::InitFolders()
{
    m_userDataFolder = qvfolders::UserDataFolder();
    m_controlResFolder = Folder(m_userDataFolder + QStringLiteral("ControlResData"));
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    m_documentsFolder = Folder(documents);
    QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    if (music.isEmpty())
        music = QDir::homePath();
    m_musicFolder = Folder(music);
}

bool TqvVEXOAppMgr::CheckRunAsAdmin()
{
    if (!NeedsRunAsAdmin())
        return false;
    AskRunAsAdmin();
    return true;
}

void TqvVEXOAppMgr::UpgradeDatabase(const QString &databaseName, bool createMissingTables)
{
    UpgradeDatabaseSchema(databaseName, createMissingTables);
}

void RegisterUpgradeStep(TqvUpgradeStep step, std::function<void()> upgrade)
{
    std::lock_guard<std::mutex> lock(g_stepMutex);
    g_steps[static_cast<size_t>(step)] = std::move(upgrade);
}

void UnregisterUpgradeStep(TqvUpgradeStep step)
{
    RegisterUpgradeStep(step, nullptr);
}

QStringList UpgradeStoredProcedures()
{
    return {QStringLiteral("qvGetMaxRoomDjlsh"),    QStringLiteral("qvGetMaxTeamId"),
            QStringLiteral("qvGetTuanduiZzCount"),  QStringLiteral("qvGetTuanduiJzCount"),
            QStringLiteral("qvGetMaxYuDingNumber"), QStringLiteral("qvGetMaxWareInDjNum")};
}

QString TriggerMapFileName()
{
    return qvfolders::InResourceFolder(QStringLiteral("TriggerMap.ini"));
}

void UpgradeDatabaseSchema(const QString &databaseName, bool createMissingTables)
{
    if (!dmConnect)
        throw Exception(QStringLiteral("TdmConnect instance does not exist."));
    if (createMissingTables) {
        dmConnect->CreateMissingTables(databaseName);
        EnsureAdministrator();
    }
    std::array<std::function<void()>, 3> steps;
    {
        std::lock_guard<std::mutex> lock(g_stepMutex);
        // Copied under the lock and run after its release: the mutex is not recursive, so a step
        // that registered or unregistered a step while it was held would deadlock.
        steps = g_steps;
    }
    for (const auto &step : steps)
        if (step)
            step();
    if (!(g_App && g_App->HasRunOpt(roSqlServer)))
        return;
    TIniFile map(TriggerMapFileName());
    const QStringList lines = map.ReadSectionValues(QStringLiteral("TriggerMap"));
    for (const QString &line : lines) {
        // Splits at the first '=', so "trgA = RoomB" gives trigger trgA and table RoomB; a line
        // without '=' or with an empty side is passed over.
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString trigger = line.left(eq).trimmed();
        const QString table = line.mid(eq + 1).trimmed();
        if (trigger.isEmpty() || table.isEmpty())
            continue;
        // The test goes by trigger but the script by table, so a table's script runs again for
        // each of its triggers still missing when that line is reached.
        if (!TriggerExists(databaseName, trigger))
            RunTriggerScript(table);
    }
    for (const QString &procedure : UpgradeStoredProcedures())
        CreateProcedureFromScript(databaseName, procedure);
}

bool RebuildDatabase(const QString &database)
{
    TdmConnect &dm = ConnectModule();
    const bool server = dm.Dialect() == TSqlDialect::Postgres;
    if (server) {
        // Switches first, then reads the name back from the connection; both checks below throw
        // before RebuildTables can drop anything.
        g_SqlFunc->UseDatabase(database);
        // Never the maintenance database, whose account-set list would go with its tables.
        const QString on = dm.ADOConnection->DatabaseName();
        if (on.compare(ResolveDatabaseName(database), Qt::CaseInsensitive) != 0 ||
            on.compare(g_LoginParam.MasterDatabaseName(), Qt::CaseInsensitive) == 0)
            throw Exception(QStringLiteral("The database %1 cannot be rebuilt here.").arg(on));
        dm.EnsureServerExtensions();
    }
    dm.Schema().RebuildTables();
    if (server)
        UpgradeDatabaseSchema(database, false);
    return true;
}
