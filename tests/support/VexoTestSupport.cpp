/*
 * Sets up what tests run on: environment variables and a clock held for an object's lifetime,
 * scratch databases, a cache of built schemas, and a PostgreSQL server stopped and started through
 * pg_ctl. CREATE and DROP DATABASE statements go through RunOnMaster, which on the main thread
 * reuses one admin session and otherwise opens a session for the single statement. The cache keeps
 * its state in one mutex-guarded object: a fixture asks for a key, builds and keeps the schema
 * when there is none, and later restores copies of it. Clear ends the cache and closes the admin
 * session, so it belongs after the last test.
 */
#include "tests/support/VexoTestSupport.h"

#include "platform/UqvClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>
#include <algorithm>
#include <atomic>
#include <stdexcept>

namespace vexotest {

// Only exceptions derived from std::exception are turned into text; others pass on to the caller.
// The text is read as UTF-8, which is what the toStdString() calls of the throwing code below
// produce.
QString ErrorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

TempFolders::TempFolders()
{
    // The flags are needed because qgetenv gives an empty array both for an unset variable and for
    // one set to nothing; the destructor must unset the first and put back the second.
    m_hadHome = qEnvironmentVariableIsSet("VEXO_HOME");
    m_hadUser = qEnvironmentVariableIsSet("VEXO_USER_DATA");
    m_oldHome = qgetenv("VEXO_HOME");
    m_oldUser = qgetenv("VEXO_USER_DATA");
    qputenv("VEXO_HOME", m_program.path().toUtf8());
    qputenv("VEXO_USER_DATA", m_user.path().toUtf8());
}

TempFolders::~TempFolders()
{
    if (m_hadHome)
        qputenv("VEXO_HOME", m_oldHome);
    else
        qunsetenv("VEXO_HOME");
    if (m_hadUser)
        qputenv("VEXO_USER_DATA", m_oldUser);
    else
        qunsetenv("VEXO_USER_DATA");
}

QString TempFolders::ProgramFolder() const
{
    return m_program.path() + QLatin1Char('/');
}
QString TempFolders::UserDataFolder() const
{
    return m_user.path() + QLatin1Char('/');
}

FixedClock::FixedClock(const QDateTime &now)
{
    qvclock::SetFixedNow(now);
}
FixedClock::~FixedClock()
{
    qvclock::SetFixedNow(std::nullopt);
}

QDateTime EarlierToday(const QDateTime &now, int seconds)
{
    // With 60 seconds, 12:00:00 gives 11:59:00, while 00:00:20 would give 23:59:40 of the day
    // before, so the later of the two, 00:00:00 today, is taken.
    return std::max(now.addSecs(-seconds), QDateTime(now.date(), QTime(0, 0)));
}

bool IsCi()
{
    return qEnvironmentVariable("CI").compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

std::unique_ptr<PgServerControl> PgServerControl::FromEnvironment()
{
    // The constructor is private, which std::make_unique cannot reach, hence the plain new.
    std::unique_ptr<PgServerControl> control(new PgServerControl);
    control->m_pgCtl = qEnvironmentVariable("VEXO_TEST_PGCTL");
    control->m_data = qEnvironmentVariable("VEXO_TEST_PGDATA");
    control->m_options = qEnvironmentVariable("VEXO_TEST_PGOPTS");
    control->m_runAs = qEnvironmentVariable("VEXO_TEST_PGRUNAS");
    // The options and the user to run as may stay empty; the pg_ctl path, the data folder and a
    // configured host are required.
    if (control->m_pgCtl.isEmpty() || control->m_data.isEmpty() || !PgTestSettings())
        return nullptr;
    return control;
}

PgServerControl::~PgServerControl()
{
    // m_stopped is set only once a stop has succeeded, so a failed Stop leads to no start here.
    // What Start throws is swallowed, as an exception leaving a destructor would end the program.
    if (m_stopped) {
        try {
            Start();
        } catch (...) {
        }
    }
}

void PgServerControl::PgCtl(const QStringList &arguments)
{
    QString program = m_pgCtl;
    QStringList args = QStringList{QStringLiteral("-D"), m_data} + arguments;
    // With a user set, the call becomes "runuser -u USER -- PGCTL -D DATA …"; the "--" ends
    // runuser's own options, so that -D and the rest reach pg_ctl.
    if (!m_runAs.isEmpty()) {
        args = QStringList{QStringLiteral("-u"), m_runAs, QStringLiteral("--"), m_pgCtl} + args;
        program = QStringLiteral("runuser");
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // waitForFinished is also false when the program could not be started or still runs after 60
    // s; in the latter case the QProcess destructor kills it. The merged channels put pg_ctl's
    // error output into the message.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(
            ("pg_ctl " + arguments.join(QLatin1Char(' ')) + " failed: " + QString::fromLocal8Bit(p.readAll()))
                .toStdString());
}

void PgServerControl::Stop()
{
    // The fast mode disconnects the clients instead of waiting for them to leave, so sessions a
    // test still holds do not delay the stop.
    PgCtl({QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")});
    m_stopped = true;
}

void PgServerControl::Start()
{
    // -l sends the server's output to a log file in the data folder instead of the pipe read by
    // PgCtl. The options go as one argument after -o, which pg_ctl hands on to the server.
    QStringList args{QStringLiteral("-w"), QStringLiteral("-l"), m_data + QStringLiteral("/server.log")};
    if (!m_options.isEmpty())
        args << QStringLiteral("-o") << m_options;
    args << QStringLiteral("start");
    PgCtl(args);
    m_stopped = false;
}

std::optional<PgSettings> PgTestSettings()
{
    const QString host = qEnvironmentVariable("VEXO_TEST_PGHOST");
    if (host.isEmpty())
        return std::nullopt;
    PgSettings s;
    s.host = host;
    s.port = qEnvironmentVariableIntValue("VEXO_TEST_PGPORT");
    // The int value is 0 when the variable is unset or not a number, so both cases fall back to
    // the default port.
    if (s.port == 0)
        s.port = 5432;
    s.user = qEnvironmentVariable("VEXO_TEST_PGUSER", QStringLiteral("postgres"));
    s.password = qEnvironmentVariable("VEXO_TEST_PGPASSWORD");
    return s;
}

namespace {
const QString kAdminSession = QStringLiteral("vexotest-admin-session");
PgSettings g_adminSettings; // of the open session kAdminSession

// A failed open is not reported here: callers check isOpen() and lastError(). The connection stays
// registered under connName until the caller removes it, after its own QSqlDatabase copies have
// gone.
QSqlDatabase OpenOnMaster(const PgSettings &s, const QString &connName)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connName);
    db.setHostName(s.host);
    db.setPort(s.port);
    db.setUserName(s.user);
    db.setPassword(s.password);
    db.setDatabaseName(QStringLiteral("postgres"));
    db.open();
    return db;
}

void CloseAdminSession()
{
    if (QSqlDatabase::contains(kAdminSession)) {
        // The false keeps database() from opening the session again. The temporary handle ends
        // with this statement, before removeDatabase, which needs the connection to be out of use.
        QSqlDatabase::database(kAdminSession, false).close();
        QSqlDatabase::removeDatabase(kAdminSession);
    }
}

// Runs one statement on the server's maintenance database "postgres". The main thread keeps one session
// for it (the tests make and drop several databases each); when that fails (the server was restarted, or
// the statement itself failed) the statement runs once more on a session of its own, whose error counts.
void RunOnMaster(const PgSettings &s, const QString &sql)
{
    // A QSqlDatabase connection may be used only in the thread that created it, so other threads
    // skip the shared session.
    const bool mainThread =
        QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    if (mainThread && schemacache::Enabled()) {
        // A session opened with other settings would run the statement on the wrong server or as
        // the wrong user.
        if (QSqlDatabase::contains(kAdminSession) &&
            (g_adminSettings.host != s.host || g_adminSettings.port != s.port || g_adminSettings.user != s.user ||
             g_adminSettings.password != s.password))
            CloseAdminSession();
        bool done = false;
        {
            // The block ends db and q before CloseAdminSession removes their connection.
            QSqlDatabase db = QSqlDatabase::contains(kAdminSession) ? QSqlDatabase::database(kAdminSession, false)
                                                                    : OpenOnMaster(s, kAdminSession);
            g_adminSettings = s;
            if (db.isOpen()) {
                QSqlQuery q(db);
                done = q.exec(sql);
            }
        }
        if (done)
            return;
        // Dropping the failed session makes the next call open a new one, which is how the admin
        // session recovers from a server restart.
        CloseAdminSession();
    }
    static std::atomic<int> counter{0};
    const QString connName = QStringLiteral("vexotest-master-%1").arg(counter++);
    // The error is kept as text and thrown only after removeDatabase, so a failure leaves no
    // connection registered.
    QString error;
    {
        QSqlDatabase db = OpenOnMaster(s, connName);
        if (!db.isOpen()) {
            error = "cannot reach the test PostgreSQL server: " + db.lastError().text();
        } else {
            QSqlQuery q(db);
            if (!q.exec(sql))
                error = sql + ": " + q.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(connName);
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
}

// CREATE DATABASE by copying the files of its template (much quicker than writing the copy to the log,
// the default since PostgreSQL 15; a server before 15 knows no choice and copies files anyway).
void CreateDatabase(const PgSettings &s, const QString &name, const QString &templ = QString())
{
    QString sql = QStringLiteral("CREATE DATABASE \"%1\"").arg(name);
    if (!templ.isEmpty())
        sql += QStringLiteral(" TEMPLATE \"%1\"").arg(templ);
    // Once false it stays so for the rest of the process, and later calls go straight to the plain
    // statement.
    static std::atomic<bool> strategyKnown{true};
    if (strategyKnown && schemacache::Enabled()) {
        try {
            RunOnMaster(s, sql + QStringLiteral(" STRATEGY = FILE_COPY"));
            return;
        } catch (const std::exception &e) {
            if (!QString::fromUtf8(e.what()).contains(QLatin1String("strategy"), Qt::CaseInsensitive))
                throw;
            strategyKnown = false;
        }
    }
    RunOnMaster(s, sql);
}
} // namespace

PgScratchDatabase::PgScratchDatabase(const PgSettings &settings) : m_settings(settings)
{
    // The prefix and 16 hex digits make 25 characters, well within PostgreSQL's limit of 63 bytes
    // for a name.
    m_name = QStringLiteral("vexotest_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    CreateDatabase(m_settings, m_name);
}

PgScratchDatabase::~PgScratchDatabase()
{
    try {
        // Without FORCE the server refuses to drop a database that still has sessions. Errors are
        // swallowed because a destructor must not throw, for instance while the server is down.
        RunOnMaster(m_settings, QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(m_name));
    } catch (...) {
    }
}

namespace schemacache {
namespace {
struct Kept {
    QMutex mutex;
    std::unique_ptr<QTemporaryDir> folder; // the kept SQLite files
    QHash<QString, QString> files;         // key -> kept file
    QHash<QString, QString> templates;     // key -> template database
    std::optional<PgSettings> server;      // of the templates
    // Clear leaves this set as it is, so a refused key stays refused until the process ends.
    QSet<QString> refused;
};
Kept &State()
{
    static Kept kept;
    return kept;
}
} // namespace

bool Enabled()
{
    // Read once per process, so a later change of the variable has no effect. Only "0" turns the
    // cache off; unset or empty leaves it on.
    static const bool enabled = qEnvironmentVariable("VEXO_TEST_SCHEMA_CACHE") != QLatin1String("0");
    return enabled;
}

QString SqliteFile(const QString &key)
{
    QMutexLocker lock(&State().mutex);
    return State().files.value(key);
}

bool KeepSqliteFile(const QString &key, const QString &file)
{
    Kept &k = State();
    QMutexLocker lock(&k.mutex);
    if (!k.folder)
        k.folder = std::make_unique<QTemporaryDir>();
    if (!k.folder->isValid())
        return false;
    const QString target = k.folder->filePath(QStringLiteral("schema-%1.db").arg(k.files.size()));
    static std::atomic<int> counter{0};
    const QString connName = QStringLiteral("vexotest-keep-%1").arg(counter++);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connName);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            // The path is bound as a value, so quotes in it need no escaping.
            q.prepare(QStringLiteral("VACUUM INTO ?"));
            q.addBindValue(target);
            ok = q.exec();
        }
    }
    QSqlDatabase::removeDatabase(connName);
    if (ok)
        k.files.insert(key, target);
    else
        QFile::remove(target);
    return ok;
}

void RestoreSqliteFile(const QString &kept, const QString &file)
{
    // QFile::copy does not overwrite, so the old file has to go first. Its side files go too,
    // since SQLite could otherwise apply a leftover journal or log to the new copy.
    for (const QString &suffix :
         {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(file + suffix);
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (!QFile::copy(kept, file))
        throw std::runtime_error(("cannot copy the kept schema to " + file).toStdString());
}

QString PgTemplate(const QString &key)
{
    QMutexLocker lock(&State().mutex);
    return State().templates.value(key);
}

bool KeepPgTemplate(const PgSettings &s, const QString &key, const QString &database)
{
    const QString name = QStringLiteral("vexotmpl_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    try {
        // Runs before the mutex is taken, so lookups from other threads need not wait for the
        // server, and a failure leaves the cache untouched.
        CreateDatabase(s, name, database);
    } catch (const std::exception &) {
        return false;
    }
    Kept &k = State();
    QMutexLocker lock(&k.mutex);
    // One server is remembered for all templates, and Clear drops them there, so the templates of
    // a run must share a server.
    k.server = s;
    k.templates.insert(key, name);
    return true;
}

void RecreatePgDatabase(const PgSettings &s, const QString &database, const QString &templ)
{
    // FORCE ends any session still on the database. When the creation then throws, the database no
    // longer exists.
    RunOnMaster(s, QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(database));
    CreateDatabase(s, database, templ);
}

bool Refused(const QString &key)
{
    QMutexLocker lock(&State().mutex);
    return State().refused.contains(key);
}

void MarkRefused(const QString &key)
{
    QMutexLocker lock(&State().mutex);
    State().refused.insert(key);
}

void Clear()
{
    Kept &k = State();
    // Held during the drops as well; this cannot deadlock because RunOnMaster does not take this
    // mutex.
    QMutexLocker lock(&k.mutex);
    if (k.server) {
        for (const QString &name : std::as_const(k.templates)) {
            // Each drop has its own try, so one failure does not keep the remaining templates from
            // being dropped.
            try {
                RunOnMaster(*k.server, QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name));
            } catch (...) {
            }
        }
    }
    k.templates.clear();
    k.files.clear();
    k.folder.reset();
    // Comes last because the drops above may use the admin session or open it again.
    CloseAdminSession();
}
} // namespace schemacache

// m_path is built from m_dir, so m_dir must stay declared first in the class. The file is created
// with no content, which SQLite accepts as an empty database.
SqliteTempDatabase::SqliteTempDatabase() : m_path(m_dir.path() + QStringLiteral("/test.db"))
{
    QFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot create the test database file");
}

QString SqliteTempDatabase::ConnectionString() const
{
    return QStringLiteral(" Provider=Microsoft.Jet.OLEDB.4.0; Data Source=%1; Persist Security Info=False").arg(m_path);
}

QString PgConnectionString(const PgScratchDatabase &db)
{
    const PgSettings &s = db.Settings();
    QString cs = QStringLiteral("Provider=SQLOLEDB.1;");
    if (!s.password.isEmpty())
        cs += QStringLiteral("Password=%1;").arg(s.password);
    // For user postgres, database d, host localhost and port 5432 this ends in "User
    // ID=postgres;Initial Catalog=d;Data Source=localhost,5432"; an empty password leaves out the
    // Password part altogether.
    cs += QStringLiteral("Persist Security Info=True;User ID=%1;Initial Catalog=%2;Data Source=%3,%4")
              .arg(s.user, db.Name(), s.host)
              .arg(s.port);
    return cs;
}

} // namespace vexotest
