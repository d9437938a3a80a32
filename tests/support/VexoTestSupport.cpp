#include "tests/support/VexoTestSupport.h"

#include "platform/UqvClock.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <atomic>
#include <QProcess>
#include <stdexcept>

namespace vexotest {

TempFolders::TempFolders()
{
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

bool IsCi()
{
    return qEnvironmentVariable("CI").compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

std::unique_ptr<PgServerControl> PgServerControl::FromEnvironment()
{
    std::unique_ptr<PgServerControl> control(new PgServerControl);
    control->m_pgCtl = qEnvironmentVariable("VEXO_TEST_PGCTL");
    control->m_data = qEnvironmentVariable("VEXO_TEST_PGDATA");
    control->m_options = qEnvironmentVariable("VEXO_TEST_PGOPTS");
    control->m_runAs = qEnvironmentVariable("VEXO_TEST_PGRUNAS");
    if (control->m_pgCtl.isEmpty() || control->m_data.isEmpty() || !PgTestSettings())
        return nullptr;
    return control;
}

PgServerControl::~PgServerControl()
{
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
    if (!m_runAs.isEmpty()) {
        args = QStringList{QStringLiteral("-u"), m_runAs, QStringLiteral("--"), m_pgCtl} + args;
        program = QStringLiteral("runuser");
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(
            ("pg_ctl " + arguments.join(QLatin1Char(' ')) + " failed: " + QString::fromLocal8Bit(p.readAll()))
                .toStdString());
}

void PgServerControl::Stop()
{
    PgCtl({QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")});
    m_stopped = true;
}

void PgServerControl::Start()
{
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
    if (s.port == 0)
        s.port = 5432;
    s.user = qEnvironmentVariable("VEXO_TEST_PGUSER", QStringLiteral("postgres"));
    s.password = qEnvironmentVariable("VEXO_TEST_PGPASSWORD");
    return s;
}

namespace {
// Runs one statement on the server's maintenance database "postgres".
void RunOnMaster(const PgSettings &s, const QString &sql)
{
    static std::atomic<int> counter{0};
    const QString connName = QStringLiteral("vexotest-master-%1").arg(counter++);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connName);
        db.setHostName(s.host);
        db.setPort(s.port);
        db.setUserName(s.user);
        db.setPassword(s.password);
        db.setDatabaseName(QStringLiteral("postgres"));
        if (!db.open())
            throw std::runtime_error(("cannot reach the test PostgreSQL server: " + db.lastError().text()).toStdString());
        QSqlQuery q(db);
        if (!q.exec(sql))
            throw std::runtime_error((sql + ": " + q.lastError().text()).toStdString());
    }
    QSqlDatabase::removeDatabase(connName);
}
} // namespace

PgScratchDatabase::PgScratchDatabase(const PgSettings &settings) : m_settings(settings)
{
    m_name = QStringLiteral("vexotest_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    RunOnMaster(m_settings, QStringLiteral("CREATE DATABASE \"%1\"").arg(m_name));
}

PgScratchDatabase::~PgScratchDatabase()
{
    try {
        RunOnMaster(m_settings, QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(m_name));
    } catch (...) {
    }
}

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
    cs += QStringLiteral("Persist Security Info=True;User ID=%1;Initial Catalog=%2;Data Source=%3,%4")
              .arg(s.user, db.Name(), s.host)
              .arg(s.port);
    return cs;
}

} // namespace vexotest
