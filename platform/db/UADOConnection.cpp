/*
 * Runs SQL through Qt for SQLite and PostgreSQL behind a connection that belongs to the thread
 * that made it. Execute picks the calling thread's connection, parses and binds every statement,
 * and hands each to Run, which uses a cache of prepared statements. Database() opens the
 * connection when needed. A failed statement ends in RaiseQueryError, which tells a lost
 * connection from an ordinary error; WithReconnect repeats work after a loss where repeating does
 * no harm. Transaction level, failure and loss flags steer all of this, and a process-wide schema
 * generation makes cached statements and table descriptions expire.
 */
#include "platform/db/UADOConnection.h"

#include "platform/db/UDataSet.h"
#include "platform/db/UDeclaredLengths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlRecord>
#include <QTimeZone>
#include <atomic>
#include <utility>
#include <vector>

namespace {

// Numbers each connection of the process. The number names the Qt connection and keys the
// per-thread copies; unlike an address it is not reused by a later object.
std::atomic<quint64> g_connectionSerial{0};

constexpr int kCacheLimit = 100;

// Bumped by every statement of this program that may change a table's columns or keys.
std::atomic<quint64> g_schemaGeneration{1};

// A plain substring search: a column called "created_at" in an UPDATE also counts. Such a false
// hit only costs the cached statements and table descriptions.
bool MayChangeSchema(const QString &sql)
{
    for (const char *word : {"create", "alter", "drop"})
        if (sql.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    return false;
}

bool IsLocalServerName(const QString &host)
{
    const QString h = host.trimmed().toLower();
    return h.isEmpty() || h == QLatin1String(".") || h == QLatin1String("(local)") || h == QLatin1String("localhost");
}

bool IsTrue(const QString &v)
{
    const QString t = v.trimmed().toLower();
    return t == QLatin1String("true") || t == QLatin1String("yes") || t == QLatin1String("sspi") ||
           t == QLatin1String("1");
}

// The calling thread's own connections, by the serial number of the connection they copy.
struct ThreadConnections {
    std::unordered_map<quint64, std::unique_ptr<TADOConnection>> clones;
    ~ThreadConnections()
    {
        for (auto &entry : clones) {
            // Nothing may escape a destructor that runs while the thread ends. Close is used here,
            // not just destruction, so that the data sets of each copy are closed too.
            try {
                entry.second->Close();
            } catch (...) {
            }
        }
        clones.clear();
    }
};
thread_local ThreadConnections t_threadConnections;

} // namespace

// ---- declared types --------------------------------------------------------------------------------

TFieldType FieldTypeFromDeclared(const QString &declared, int *size)
{
    // The tests below look for parts of words, so their order decides. "interval" and "bigint"
    // both contain "int" and must be tested before it, "timestamp" must come before "time", and
    // "datetime" before "date".
    QString t = declared.trimmed().toLower();
    if (size)
        *size = 0;
    if (t.isEmpty())
        return ftUnknown;
    static const QRegularExpression args(QStringLiteral(R"(\(\s*(\d+)\s*(?:,\s*(\d+)\s*)?\))"));
    const QRegularExpressionMatch m = args.match(t);
    const int first = m.hasMatch() ? m.captured(1).toInt() : 0;
    // The scale is -1 when none is declared, which keeps a plain "numeric" apart from one with an
    // explicit scale.
    const int second = m.hasMatch() && !m.captured(2).isEmpty() ? m.captured(2).toInt() : -1;
    auto has = [&t](const char *word) { return t.contains(QLatin1String(word)); };
    auto starts = [&t](const char *word) { return t.startsWith(QLatin1String(word)); };

    if (has("interval"))
        return ftString;
    if (has("uuid") || has("guid") || has("uniqueidentifier")) {
        if (size)
            *size = 38;
        return ftGuid;
    }
    if (has("char") || has("string") || starts("character")) {
        // "character varying(50)" and "varchar(50)" both give ftString with size 50; without a
        // length the size is 0.
        if (size)
            *size = first;
        return ftString;
    }
    if (has("ntext") || has("memo") || has("clob") || has("longtext") || has("mediumtext"))
        return ftMemo;
    if (has("text"))
        return ftString; // text and citext: strings without a declared length
    if (t == QLatin1String("bit") || starts("bool") || has("yesno") || has("logical"))
        return ftBoolean;
    if (has("money") || has("currency"))
        return ftCurrency;
    // Only a scale of exactly 4 makes a currency: "numeric(18,4)" gives ftCurrency,
    // "numeric(10,2)" and plain "numeric" give ftFloat.
    if (starts("numeric") || starts("decimal") || starts("number"))
        return second == 4 ? ftCurrency : ftFloat;
    if (has("real") || has("floa") || has("doub") || has("single"))
        return ftFloat;
    if (has("serial") || has("counter") || has("autoinc"))
        return ftAutoInc;
    if (has("bigint") || t == QLatin1String("int8") || t == QLatin1String("long"))
        return ftLargeint;
    if (has("smallint") || has("tinyint") || t == QLatin1String("int2") || t == QLatin1String("byte"))
        return ftSmallint;
    if (has("int"))
        return ftInteger;
    if (has("timestamp") || has("datetime"))
        return ftDateTime;
    if (starts("date"))
        return ftDate;
    if (starts("time"))
        return ftTime;
    if (has("blob") || has("bytea") || has("binary") || has("image") || has("oleobject"))
        return ftBlob;
    return ftString;
}

// The pointer leads into this object's column list, so the table description must outlive its use.
const TColumnInfo *TTableInfo::Find(const QString &column) const
{
    for (const TColumnInfo &c : columns)
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// ---- TSqlRun -------------------------------------------------------------------------------------------

TSqlRun::TSqlRun(TSqlRun &&other) noexcept
{
    *this = std::move(other);
}

TSqlRun &TSqlRun::operator=(TSqlRun &&other) noexcept
{
    if (this != &other) {
        m_query = std::move(other.m_query);
        m_conn = other.m_conn;
        m_key = std::move(other.m_key);
        // The source is left without connection and key, so its destructor has nothing to give
        // back.
        other.m_conn = nullptr;
        other.m_key.clear();
    }
    return *this;
}

TSqlRun::~TSqlRun()
{
    if (!m_query)
        return;
    // finish() ends the result set but keeps the statement prepared for the next run.
    m_query->finish();
    if (m_conn && !m_key.isEmpty()) {
        auto it = m_conn->m_cache.find(m_key);
        // The cache may have been cleared since and hold another query under the same text. Only
        // the entry with this very query is released. The run reaches into its connection here and
        // must not outlive it.
        if (it != m_conn->m_cache.end() && it->query == m_query)
            it->inUse = false;
    }
}

// ---- TADOConnection ------------------------------------------------------------------------------------

TADOConnection::TADOConnection() : m_thread(QThread::currentThread()), m_serial(++g_connectionSerial)
{
    m_qtName = QStringLiteral("vexo-db-%1").arg(m_serial);
}

TADOConnection::TADOConnection(const QString &connectionString) : TADOConnection()
{
    SetConnectionString(connectionString);
}

TADOConnection::~TADOConnection()
{
    // DoClose is used and not Close, so no connect or disconnect handlers run during destruction.
    // The data sets are told through ConnectionDestroyed instead.
    try {
        DoClose();
    } catch (...) {
    }
    // The loop runs over a copy, since a data set may take itself off the list while it is being
    // told.
    for (TDataSet *ds : std::list<TDataSet *>(m_dataSets))
        ds->ConnectionDestroyed(this);
    m_dataSets.clear();
    // Qt wants no QSqlDatabase object left on a connection when it is removed, so the member lets
    // go first. The same order is kept wherever removeDatabase is called.
    m_db = QSqlDatabase();
    if (QSqlDatabase::contains(m_qtName))
        QSqlDatabase::removeDatabase(m_qtName);
}

QString TADOConnection::ConnectionString() const
{
    // ForCurrentThread reads the string from other threads, hence the mutex.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connectionString;
}

void TADOConnection::SetConnectionString(const QString &connectionString)
{
    // The comparison goes through ConnectionString(), which takes the mutex, so it has to come
    // before the lock below: std::mutex cannot be taken twice by one thread. Setting the same
    // string again on an open connection is allowed.
    if (m_open && connectionString != ConnectionString())
        throw EDatabaseError(QStringLiteral("Operation is not allowed when the connection is open."));
    std::lock_guard<std::mutex> lock(m_mutex);
    m_connectionString = connectionString;
}

TConnectionParams TADOConnection::ParseConnectionString(const QString &connectionString)
{
    const QHash<QString, QString> kv = sqltext::ParseConnectionString(connectionString);
    if (connectionString.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("No connection string found."));
    const QString provider = kv.value(QStringLiteral("provider")).trimmed().toLower();
    TConnectionParams p;
    // Strings written for Jet or ACE databases open an SQLite file, and those written for SQL
    // Server providers further down open a PostgreSQL database. Only the provider's name decides
    // this.
    if (provider.startsWith(QLatin1String("microsoft.jet.oledb")) ||
        provider.startsWith(QLatin1String("microsoft.ace.oledb")) || provider == QLatin1String("sqlite")) {
        p.dialect = TSqlDialect::Sqlite;
        p.file = kv.value(QStringLiteral("data source")).trimmed();
        p.file.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (p.file.isEmpty())
            throw EDatabaseError(QStringLiteral("The connection string names no database file (Data Source)."));
        return p;
    }
    if (provider.startsWith(QLatin1String("sqloledb")) || provider.startsWith(QLatin1String("sqlncli")) ||
        provider.startsWith(QLatin1String("msoledbsql")) || provider == QLatin1String("postgresql")) {
        p.dialect = TSqlDialect::Postgres;
        QString server = kv.value(QStringLiteral("data source"), kv.value(QStringLiteral("server"))).trimmed();
        if (server.startsWith(QLatin1String("tcp:")))
            server = server.mid(4);
        p.database = kv.value(QStringLiteral("initial catalog"), kv.value(QStringLiteral("database"))).trimmed();
        p.user = kv.value(QStringLiteral("user id"), kv.value(QStringLiteral("uid"))).trimmed();
        // Unlike the other fields the password is not trimmed, as blanks may be part of it.
        p.password = kv.value(QStringLiteral("password"), kv.value(QStringLiteral("pwd")));
        p.integratedSecurity = IsTrue(kv.value(QStringLiteral("integrated security"))) ||
                               IsTrue(kv.value(QStringLiteral("trusted_connection")));
        // "host\instance": the instance has no meaning here.
        if (!server.startsWith(QLatin1Char('/'))) {
            // A server that starts with '/' is a socket directory and skips this block whole.
            const int slash = server.indexOf(QLatin1Char('\\'));
            if (slash >= 0)
                server.truncate(slash);
            static const QRegularExpression hostPort(QStringLiteral(R"(^(.*?)[:,](\d+)$)"));
            const QRegularExpressionMatch m = hostPort.match(server);
            // "db1,5433" and "db1:5433" both give host db1 and port 5433. A host part that still
            // holds a colon is an IPv6 address such as "::1", whose last group is not a port.
            if (m.hasMatch() && !m.captured(1).contains(QLatin1Char(':'))) {
                server = m.captured(1).trimmed();
                p.port = m.captured(2).toInt();
            }
        }
        // With integrated security the user and password of the string are dropped, and the login
        // is left to the server's own rules for the operating system user.
        if (p.integratedSecurity) {
            p.user.clear();
            p.password.clear();
            if (IsLocalServerName(server))
                server.clear(); // the local socket: a peer login
        }
        p.host = server;
        if (p.database.isEmpty())
            throw EDatabaseError(QStringLiteral("The connection string names no database (Initial Catalog)."));
        return p;
    }
    throw EDatabaseError(QStringLiteral("Provider cannot be found. It may not be properly installed."));
}

TSqlDialect TADOConnection::Dialect() const
{
    if (m_open)
        return m_dialect;
    try {
        return ParseConnectionString(ConnectionString()).dialect;
    } catch (const Exception &) {
        // Callers need a dialect even without a usable connection string, for instance to parse
        // parameters; the error itself appears when the connection is opened.
        return TSqlDialect::Sqlite;
    }
}

QString TADOConnection::DatabaseName() const
{
    try {
        const TConnectionParams p = ParseConnectionString(ConnectionString());
        return p.dialect == TSqlDialect::Sqlite ? p.file : p.database;
    } catch (const Exception &) {
        return QString();
    }
}

bool TADOConnection::Connected() const
{
    return m_open;
}

void TADOConnection::SetConnected(bool value)
{
    if (value)
        Open();
    else
        Close();
}

void TADOConnection::Open()
{
    if (m_open)
        return;
    if (BeforeConnect)
        BeforeConnect(this);
    // The connection string is read in DoOpen, after BeforeConnect, so that handler may still set
    // it. When DoOpen throws, AfterConnect does not run.
    DoOpen();
    if (AfterConnect)
        AfterConnect(this);
}

namespace {

QString ServerTextOf(const TConnectionParams &p)
{
    if (p.dialect == TSqlDialect::Sqlite)
        return p.file;
    QString where = p.host.isEmpty() ? QStringLiteral("localhost") : p.host;
    if (p.port > 0)
        where += QLatin1Char(':') + QString::number(p.port);
    return where;
}

// Why the server refused or could not be reached, from the driver's text (connect failures carry no code).
EConnectFailed::TKind ConnectFailureKind(const TConnectionParams &p, const QString &detail)
{
    if (p.dialect == TSqlDialect::Sqlite)
        return EConnectFailed::ckOther;
    // Only the English wording of the driver and server is recognised; other texts fall through to
    // ckOther.
    const QString t = detail.toLower();
    if (t.contains(QLatin1String("database \"")) && t.contains(QLatin1String("does not exist")))
        return EConnectFailed::ckNoDatabase;
    // The login texts are tested before the unreachable ones. PostgreSQL's client starts many
    // messages with "connection to server at ... failed:", so a refused password would otherwise
    // match the last test below and be reported as an unreachable server.
    if (t.contains(QLatin1String("authentication failed")) || t.contains(QLatin1String("no pg_hba.conf entry")) ||
        t.contains(QLatin1String("password")) ||
        (t.contains(QLatin1String("role \"")) && t.contains(QLatin1String("does not exist"))) ||
        t.contains(QLatin1String("permission denied for database")) ||
        t.contains(QLatin1String("not permitted to log in")))
        return EConnectFailed::ckLoginRefused;
    if (t.contains(QLatin1String("connection refused")) || t.contains(QLatin1String("could not connect")) ||
        t.contains(QLatin1String("could not translate host name")) || t.contains(QLatin1String("timeout expired")) ||
        t.contains(QLatin1String("no route to host")) || t.contains(QLatin1String("network is unreachable")) ||
        t.contains(QLatin1String("no such file or directory")) || t.contains(QLatin1String("shutting down")) ||
        t.contains(QLatin1String("starting up")) || t.contains(QLatin1String("server closed the connection")) ||
        (t.contains(QLatin1String("connection to server")) && t.contains(QLatin1String("failed"))))
        return EConnectFailed::ckUnreachable;
    return EConnectFailed::ckOther;
}

} // namespace

QString TADOConnection::ServerText() const
{
    // Set by each successful open and kept after closing, so that the message about a lost
    // connection can still name the server.
    if (!m_serverText.isEmpty())
        return m_serverText;
    try {
        return ServerTextOf(ParseConnectionString(ConnectionString()));
    } catch (const Exception &) {
        return QString();
    }
}

QString TADOConnection::ConnectFailureText(const TConnectionParams &p, const QString &detail) const
{
    QString text;
    if (p.dialect == TSqlDialect::Sqlite) {
        text = QStringLiteral("Cannot open the database file '%1': %2").arg(p.file, detail);
    } else {
        QString where = p.host.isEmpty() ? QStringLiteral("the local server") : p.host;
        if (p.port > 0)
            where += QLatin1Char(':') + QString::number(p.port);
        const QString who = p.user.isEmpty() ? QStringLiteral("the local user") : p.user;
        // The arg() with several texts fills all places in one pass, so a "%1" inside the driver's
        // text is not taken for a place.
        text =
            QStringLiteral("Cannot connect to the database '%1' on %2 as %3: %4").arg(p.database, where, who, detail);
    }
    // Replacing a password of one or two characters would also hit ordinary letters of the
    // message.
    if (p.password.size() >= 3)
        text.replace(p.password, QStringLiteral("***"));
    return text.trimmed();
}

void TADOConnection::DoOpen()
{
    // A Qt database connection may be used only on the thread that created it.
    if (QThread::currentThread() != m_thread)
        throw EDatabaseError(
            QStringLiteral("A connection is used on another thread than its own; use ForCurrentThread()."));
    const TConnectionParams p = ParseConnectionString(ConnectionString());
    // Clears away what an earlier attempt may have left registered, since addDatabase needs the
    // name free.
    m_db = QSqlDatabase();
    if (QSqlDatabase::contains(m_qtName))
        QSqlDatabase::removeDatabase(m_qtName);
    if (p.dialect == TSqlDialect::Sqlite) {
        // SQLite would create a missing file when opening it, so a mistyped path would give an
        // empty database instead of an error.
        if (!CreateDatabaseIfMissing && !QFileInfo::exists(p.file))
            throw EDatabaseError(QStringLiteral("Could not find file '%1'.").arg(p.file));
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_qtName);
        m_db.setDatabaseName(p.file);
        m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    } else {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_qtName);
        if (!p.host.isEmpty())
            m_db.setHostName(p.host);
        if (p.port > 0)
            m_db.setPort(p.port);
        m_db.setDatabaseName(p.database);
        if (!p.user.isEmpty())
            m_db.setUserName(p.user);
        if (!p.password.isEmpty())
            m_db.setPassword(p.password);
        m_db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    }
    if (!m_db.open()) {
        // The error is copied before the connection is dropped, because it is read from the
        // connection's driver.
        const QSqlError err = m_db.lastError();
        QString detail = err.databaseText().trimmed();
        if (detail.isEmpty())
            detail = err.driverText().trimmed();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_qtName);
        QString cleanDetail = detail;
        if (p.password.size() >= 3)
            cleanDetail.replace(p.password, QStringLiteral("***"));
        throw EConnectFailed(ConnectFailureText(p, detail), ConnectFailureKind(p, detail), ServerTextOf(p), p.database,
                             p.user, cleanDetail);
    }
    m_serverText = ServerTextOf(p);
    m_dialect = p.dialect;
    m_password = p.password;
    // Set before the session settings run: RaiseQueryError and DoClose both look at this flag, and
    // DoClose would return without closing anything if it were still false.
    m_open = true;
    m_transLevel = 0;
    m_transFailed = false;
    try {
        ApplySessionSettings();
    } catch (...) {
        DoClose();
        throw;
    }
}

// Apart from the foreign keys, the settings are attempts whose failure is ignored. SQLite keeps
// foreign key checks per connection and ignores the switch inside a transaction, so it belongs
// here, right after opening.
void TADOConnection::ApplySessionSettings()
{
    QSqlQuery q(m_db);
    if (m_dialect == TSqlDialect::Sqlite) {
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL")); // not possible on some media: then the default journal
        q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        if (!q.exec(QStringLiteral("PRAGMA foreign_keys=ON")))
            RaiseQueryError(q, QStringLiteral("PRAGMA foreign_keys=ON"));
    } else {
        q.exec(QStringLiteral("SET client_min_messages = warning"));
        // Data sets read large results in blocks, one statement per block: every run of a statement must
        // give its rows in the same order, which scans that start mid-table or parallel workers do not.
        q.exec(QStringLiteral("SET synchronize_seqscans = off"));
        q.exec(QStringLiteral("SET max_parallel_workers_per_gather = 0"));
        // Server-side clock reads (localtimestamp) in the workstation's zone; an unknown zone keeps the server's.
        const QByteArray zone = QTimeZone::systemTimeZoneId();
        if (!zone.isEmpty()) {
            QSqlQuery tz(m_db);
            // SET takes no bound parameters, so the zone goes through set_config. The false makes
            // it last for the session and not just for one transaction.
            tz.prepare(QStringLiteral("SELECT set_config('TimeZone', ?, false)"));
            tz.addBindValue(QString::fromUtf8(zone));
            tz.exec();
        }
    }
}

void TADOConnection::Close()
{
    if (!m_open) {
        // After a break: the connection is already gone; nothing of a transaction is left to end.
        m_transLevel = 0;
        m_transFailed = false;
        m_transLost = false;
        // Clearing the flag ends the recovery: the next use of the connection goes through a plain
        // Open and not ReopenAfterBreak.
        m_broken = false;
        return;
    }
    // The handler and the data sets below still find the connection open. The list is copied
    // because closing a data set may change it.
    if (BeforeDisconnect)
        BeforeDisconnect(this);
    // Close the data sets of this connection (their BeforeClose/AfterClose handlers run).
    for (TDataSet *ds : std::list<TDataSet *>(m_dataSets))
        ds->Close();
    DoClose();
    if (AfterDisconnect)
        AfterDisconnect(this);
}

void TADOConnection::DoClose()
{
    if (!m_open)
        return;
    // The cached queries belong to the driver connection and must be gone before it is closed and
    // removed.
    ClearCache();
    if (m_transLevel > 0) {
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("ROLLBACK"));
    }
    m_transLevel = 0;
    m_transFailed = false;
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_qtName);
    m_open = false;
    m_password.clear();
}

// A TSqlRun still in use keeps its query through its own shared pointer. On destruction it no
// longer finds its entry and leaves the cache alone.
void TADOConnection::ClearCache()
{
    m_tableInfos.clear();
    m_cache.clear();
    m_lru.clear();
    m_parsed.clear();
}

QSqlDatabase TADOConnection::Database()
{
    // After a loss inside a transaction every statement is refused until the caller has ended all
    // levels. Otherwise the remaining statements would run on a new connection, outside the
    // transaction they were meant for.
    if (m_transLost)
        throw EConnectionLost(LostText(false, QString()), false);
    if (!m_open) {
        if (m_broken)
            ReopenAfterBreak();
        else
            Open();
    }
    return m_db;
}

// --- a lost connection ----------------------------------------------------------------------------------

bool TADOConnection::IsReadStatement(const QString &sql)
{
    static const QRegularExpression read(QStringLiteral(R"(^[\s(]*(select|explain|show|values|pragma)\b)"),
                                         QRegularExpression::CaseInsensitiveOption);
    // The answer decides whether Run may repeat a statement whose fate is unknown. A statement
    // that starts with WITH does not count as a read, since it may also write.
    return read.match(sql).hasMatch();
}

TADOConnection::TLoss TADOConnection::LossOf(const QSqlError &err) const
{
    // SQLite works on a local file and has no server session to lose.
    if (m_dialect != TSqlDialect::Postgres)
        return TLoss::None;
    const QString code = err.nativeErrorCode().trimmed();
    const QString t = (err.databaseText() + QLatin1Char('\n') + err.driverText()).toLower();
    // The server ended the session before it did anything of the statement (shut-down, restart, a session
    // ended by an administrator, a server still starting), or the statement never left this machine.
    if (code == QLatin1String("57P01") || code == QLatin1String("57P02") || code == QLatin1String("57P03") ||
        code == QLatin1String("08003") || code == QLatin1String("08001") || code == QLatin1String("08004") ||
        t.contains(QLatin1String("terminating connection due to administrator command")) ||
        t.contains(QLatin1String("the database system is shutting down")) ||
        t.contains(QLatin1String("the database system is starting up")) ||
        t.contains(QLatin1String("no connection to the server")) ||
        t.contains(QLatin1String("could not send data to server")) ||
        t.contains(QLatin1String("connection pointer is null")))
        return TLoss::NotRun;
    if (code.startsWith(QLatin1String("08")) || t.contains(QLatin1String("server closed the connection")) ||
        t.contains(QLatin1String("could not receive data from server")) ||
        t.contains(QLatin1String("terminating connection")) || t.contains(QLatin1String("connection reset")) ||
        t.contains(QLatin1String("broken pipe")) || t.contains(QLatin1String("ssl syscall error")) ||
        t.contains(QLatin1String("eof detected")) || t.contains(QLatin1String("lost synchronization with server")))
        return TLoss::MayHaveRun;
    return TLoss::None;
}

// Leaves the object closed but marked broken, so that the next Database() reopens it. No
// disconnect handlers run and the data sets are not closed. The transaction level is kept on
// purpose: the caller still has to end each level it began.
void TADOConnection::DropBrokenConnection()
{
    ClearCache();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_qtName);
    m_open = false;
    m_broken = true;
    m_password.clear();
    m_transFailed = false;
    // A transaction is gone with the connection: the server rolled it back.
    m_transLost = m_transLevel > 0;
}

// Every failure becomes EConnectionLost with MayHaveRun false, as nothing was sent. m_broken is
// cleared only after success, so a server that is still down is tried again at the next use.
void TADOConnection::ReopenAfterBreak()
{
    try {
        Open();
    } catch (const EConnectFailed &e) {
        throw EConnectionLost(LostText(false, ConnectFailureReason(e)), false);
    } catch (const EConnectionLost &) {
        throw;
    } catch (const Exception &e) {
        throw EConnectionLost(LostText(false, e.Message()), false);
    }
    m_broken = false;
    ++m_reconnects;
}

QString TADOConnection::LostText(bool mayHaveRun, const QString &reason) const
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("vexo", text); };
    const QString server = ServerText();
    QString text;
    // The two messages lead to different actions: when the outcome is unknown the user is asked to
    // look at the data first, otherwise to simply do the operation again.
    if (mayHaveRun)
        text = tr("与数据库服务器 %1 的连接在操作进行中中断了，无法确定这次操作是否已经保存。").arg(server) +
               QStringLiteral("\r\n") + tr("请等服务器恢复后先查看数据，再决定是否重做。");
    else
        text = tr("与数据库服务器 %1 的连接中断了，这次操作没有完成，没有写入任何数据。").arg(server) +
               QStringLiteral("\r\n") + tr("请等服务器恢复后再做一次。");
    if (!reason.trimmed().isEmpty())
        text += QStringLiteral("\r\n\r\n") + tr("原因：") + reason.trimmed();
    return text;
}

template <class F> auto TADOConnection::WithReconnect(bool safe, F f) -> decltype(f())
{
    // Calls `f` at most twice. It is repeated only when the connection was open before, no
    // transaction was active, and the statement either never ran or is harmless to repeat
    // (`safe`). An UPDATE whose answer was lost is therefore not sent again, while a SELECT is.
    // `f` must start afresh on its second call, and a failure of that call goes to the caller.
    if (m_transLost)
        throw EConnectionLost(LostText(false, QString()), false);
    // Both facts are noted before the call, since DropBrokenConnection clears m_open.
    const bool inTransaction = m_transLevel > 0;
    // Only a connection that was open can break under a statement; one that could not be opened again
    // has said so already.
    const bool wasOpen = m_open;
    try {
        return f();
    } catch (const EConnectionLost &e) {
        if (!wasOpen || inTransaction || (e.MayHaveRun && !safe))
            throw;
    }
    ReopenAfterBreak();
    return f();
}

void TADOConnection::NoteError()
{
    // PostgreSQL refuses further statements of a transaction after an error; in SQLite they can go
    // on. The flag lets CommitTrans report the rollback instead of a success.
    if (m_transLevel > 0 && m_dialect == TSqlDialect::Postgres)
        m_transFailed = true;
}

// Does not return normally. A lost connection is dropped and raised as EConnectionLost; anything
// else becomes EDatabaseError with the database's own text.
void TADOConnection::RaiseQueryError(const QSqlQuery &q, const QString &sql)
{
    const QSqlError err = q.lastError();
    TLoss loss = LossOf(err);
    if (loss == TLoss::None && m_open && m_dialect == TSqlDialect::Postgres && err.databaseText().trimmed().isEmpty() &&
        err.driverText().trimmed().isEmpty() && err.nativeErrorCode().isEmpty()) {
        // A failure without a word from the driver: the statement could not even be sent. A connection that
        // cannot run the simplest statement either is gone.
        QSqlQuery probe(m_db);
        if (!probe.exec(QStringLiteral("SELECT 1")))
            loss = TLoss::NotRun;
    }
    if (loss != TLoss::None && m_open) {
        // A commit whose answer was lost may have been carried out; any other statement of a transaction
        // went with the transaction.
        const bool commit = sql.trimmed().compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) == 0;
        // An INSERT inside a transaction that was cut off counts as not run, because its
        // transaction cannot have been committed. The same INSERT outside a transaction may have
        // been saved.
        const bool mayHaveRun = loss == TLoss::MayHaveRun && (m_transLevel == 0 || commit);
        DropBrokenConnection();
        throw EConnectionLost(LostText(mayHaveRun, QString()), mayHaveRun);
    }
    QString text = err.databaseText().trimmed();
    if (text.isEmpty())
        text = err.driverText().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("The statement failed: %1").arg(sql.trimmed());
    if (m_password.size() >= 3)
        text.replace(m_password, QStringLiteral("***"));
    NoteError();
    throw EDatabaseError(text);
}

void TADOConnection::ExecControl(const QString &sql)
{
    QSqlQuery q(Database());
    if (!q.exec(sql))
        RaiseQueryError(q, sql);
}

int TADOConnection::BeginTrans()
{
    // Opens the connection if needed, so that m_dialect is known below, and refuses to start while
    // a lost transaction is still being unwound.
    Database();
    if (m_transLevel == 0) {
        // Nothing of the transaction has reached the server yet: a break here is mended by a new connection.
        WithReconnect(true, [this] {
            // BEGIN IMMEDIATE takes SQLite's write lock at once. The busy timeout then applies
            // here and not halfway through, when a reading transaction first tries to write.
            ExecControl(m_dialect == TSqlDialect::Sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
        });
        m_transFailed = false;
    } else {
        // Inner levels are savepoints named after the level they start from. The second BeginTrans
        // makes vexo_sp_1 and raises the level to 2; ending it lowers the level to 1 and finds the
        // same name.
        ExecControl(QStringLiteral("SAVEPOINT vexo_sp_%1").arg(m_transLevel));
    }
    return ++m_transLevel;
}

// Each call ends its level even when it throws, so the caller must not follow a failed CommitTrans
// with RollbackTrans for the same level.
void TADOConnection::CommitTrans()
{
    if (m_transLevel <= 0)
        throw EDatabaseError(QStringLiteral("No transaction is active."));
    if (m_transLost) {
        // The server rolled the transaction back when the connection broke: this level ends as a rollback
        // would, and the outer levels follow with their own rollback.
        if (--m_transLevel == 0) {
            m_transLost = false;
            m_transFailed = false;
        }
        throw EConnectionLost(LostText(false, QString()), false);
    }
    if (m_transLevel == 1) {
        // PostgreSQL answers COMMIT of a failed transaction with a rollback and no error, which
        // would pass for success.
        if (m_transFailed) {
            // The server has already abandoned the transaction: say so instead of reporting a commit.
            m_transLevel = 0;
            m_transFailed = false;
            QSqlQuery q(m_db);
            q.exec(QStringLiteral("ROLLBACK"));
            throw EDatabaseError(QStringLiteral("The transaction was rolled back because a statement in it failed."));
        }
        try {
            ExecControl(QStringLiteral("COMMIT"));
        } catch (...) {
            // If the connection survived, for instance when SQLite was busy, the transaction is
            // still open in the database and has to be ended before the level goes to 0.
            if (m_open) {
                QSqlQuery q(m_db);
                q.exec(QStringLiteral("ROLLBACK"));
            }
            m_transLevel = 0;
            m_transFailed = false;
            // Set when the connection broke under the COMMIT. The only level ends here, so later
            // statements may use a new connection.
            m_transLost = false;
            throw;
        }
        m_transLevel = 0;
        return;
    }
    // Lowered before the statement runs, so that a connection lost during the release leaves just
    // the outer levels to unwind.
    --m_transLevel;
    ExecControl(QStringLiteral("RELEASE SAVEPOINT vexo_sp_%1").arg(m_transLevel));
}

void TADOConnection::RollbackTrans()
{
    if (m_transLevel <= 0)
        throw EDatabaseError(QStringLiteral("No transaction is active."));
    if (m_transLost) {
        // Nothing to undo: the server rolled the transaction back when the connection broke.
        if (--m_transLevel == 0) {
            m_transLost = false;
            m_transFailed = false;
        }
        return;
    }
    if (m_transLevel == 1) {
        // The level is 0 before the statement goes out. Should the connection break now,
        // DropBrokenConnection then finds no transaction to mark as lost.
        m_transLevel = 0;
        m_transFailed = false;
        ExecControl(QStringLiteral("ROLLBACK"));
        return;
    }
    --m_transLevel;
    const QString sp = QStringLiteral("vexo_sp_%1").arg(m_transLevel);
    ExecControl(QStringLiteral("ROLLBACK TO SAVEPOINT ") + sp);
    // ROLLBACK TO undoes the work but keeps the savepoint, so it is released as well.
    ExecControl(QStringLiteral("RELEASE SAVEPOINT ") + sp);
    // After the return to the savepoint PostgreSQL accepts statements again, and the outer
    // transaction can still be committed.
    m_transFailed = false;
}

void TADOConnection::Bind(const sqltext::ParsedSql &parsed, const TParameters *params, QString &driverSql,
                          QVariantList &values, bool requireAll)
{
    // Comes first, so a text that is too long is refused before any statement runs. The check may
    // itself query the table's columns.
    CheckTextLengths(parsed, params);
    const TSqlDialect d = Dialect();
    driverSql = sqltext::ToDriverSql(parsed, d);
    values.clear();
    QVariantList byName;
    for (const QString &name : parsed.names) {
        const TParameter *p = params ? params->FindParam(name) : nullptr;
        if (!p) {
            if (requireAll)
                throw EDatabaseError(QStringLiteral("Parameter '%1' has no value.").arg(name));
            // A parameter without a value is bound as NULL when the caller does not insist on all
            // of them.
            byName << QVariant();
            continue;
        }
        byName << dbvalue::ForDriver(p->Value, p->DataType, d);
    }
    if (d == TSqlDialect::Postgres) {
        // PostgreSQL gets one value for each name, SQLite one for each place. With the names a and
        // b used in the order a, b, a, the first list is [a, b] and the second [a, b, a].
        values = byName;
        return;
    }
    for (const sqltext::ParamRef &ref : parsed.refs)
        values << byName.at(parsed.IndexOf(ref.name));
}

TSqlRun TADOConnection::Run(const QString &driverSql, const QVariantList &values)
{
    // Writes are repeated only when the connection was lost before they ran; reads are repeated in
    // either case.
    return WithReconnect(IsReadStatement(driverSql), [&] { return RunOnce(driverSql, values); });
}

TSqlRun TADOConnection::RunOnce(const QString &driverSql, const QVariantList &values)
{
    Database();
    // A statement prepared before a table changed its columns must not run again: the driver would read
    // the rows by the old columns.
    const quint64 generation = g_schemaGeneration.load();
    if (m_statementGeneration != generation) {
        for (auto it = m_cache.begin(); it != m_cache.end();) {
            // An entry in use belongs to a live TSqlRun that is still reading its rows, so it
            // stays.
            if (it->inUse) {
                ++it;
                continue;
            }
            m_lru.remove(it.key());
            it = m_cache.erase(it);
        }
        m_statementGeneration = generation;
        if (m_dialect == TSqlDialect::Sqlite && !m_transLevel) {
            // After another connection's change SQLite would prepare the next statement by the columns it
            // knew: one statement that reads the schema brings it up to date first.
            QSqlQuery fresh(m_db);
            fresh.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        }
    }
    const bool schema = !IsReadStatement(driverSql) && MayChangeSchema(driverSql);
    // Raised before the statement so that what other connections prepared expires, and once more
    // afterwards by the guard below.
    if (schema)
        ++g_schemaGeneration;
    // Also after the statement (and when it fails), so that no table read meanwhile stays kept.
    auto bumpAfter = qScopeGuard([schema] {
        if (schema)
            ++g_schemaGeneration;
    });
    TSqlRun run;
    run.m_conn = this;
    // Without values the text is executed directly and not cached, which also lets one text hold
    // several statements for PostgreSQL.
    if (values.isEmpty()) {
        run.m_query = std::make_shared<QSqlQuery>(m_db);
        if (!run.m_query->exec(driverSql))
            RaiseQueryError(*run.m_query, driverSql);
        return run;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto it = m_cache.find(driverSql);
        std::shared_ptr<QSqlQuery> q;
        bool cached = false;
        // When the same text is already being read by another run, executing its query again would
        // destroy that run's rows. A second query is then prepared that stays out of the cache,
        // and `cached` remains false.
        if (it != m_cache.end() && !it->inUse) {
            q = it->query;
            cached = true;
            m_lru.remove(driverSql);
            m_lru.push_front(driverSql);
        } else {
            q = std::make_shared<QSqlQuery>(m_db);
            ++m_prepareCount;
            if (!q->prepare(driverSql))
                RaiseQueryError(*q, driverSql);
            if (it == m_cache.end()) {
                m_cache.insert(driverSql, CachedStatement{q, false});
                m_lru.push_front(driverSql);
                cached = true;
                // The least recently used texts leave at the back. An entry in use loses its place
                // in the list but stays in the cache; its next reuse puts it back at the front.
                while (static_cast<int>(m_lru.size()) > kCacheLimit) {
                    const QString old = m_lru.back();
                    m_lru.pop_back();
                    auto oldIt = m_cache.find(old);
                    if (oldIt != m_cache.end() && !oldIt->inUse)
                        m_cache.erase(oldIt);
                }
            }
        }
        for (int i = 0; i < values.size(); ++i)
            q->bindValue(i, values.at(i));
        if (q->exec()) {
            run.m_query = q;
            if (cached) {
                // Only a run with a key releases a cache entry when it is destroyed, so an
                // uncached query leaves the entry of the same text alone.
                run.m_key = driverSql;
                auto now = m_cache.find(driverSql);
                if (now != m_cache.end())
                    now->inUse = true;
            }
            return run;
        }
        // A statement prepared before the table changed its columns: prepare it anew once.
        const QString err = q->lastError().databaseText();
        // Not repeated inside a transaction: PostgreSQL has abandoned it with this error, and a
        // second attempt would fail as well.
        if (attempt == 0 && cached && m_dialect == TSqlDialect::Postgres && m_transLevel == 0 &&
            err.contains(QLatin1String("cached plan must not change result type"))) {
            m_cache.remove(driverSql);
            m_lru.remove(driverSql);
            continue;
        }
        RaiseQueryError(*q, driverSql);
    }
    throw EDatabaseError(QStringLiteral("The statement failed."));
}

int TADOConnection::Execute(const QString &sql, const TParameters *params)
{
    TADOConnection *conn = ForCurrentThread();
    // On another thread the work goes to that thread's own connection. It runs outside any
    // transaction begun on this one.
    if (conn != this)
        return conn->Execute(sql, params);
    Database();
    const TSqlDialect d = m_dialect;
    // The shared pointer keeps the parsed list alive even if m_parsed is cleared meanwhile, as
    // happens when the connection breaks while the text lengths are checked.
    std::shared_ptr<const std::vector<sqltext::ParsedSql>> parsedText = m_parsed.value(sql);
    if (!parsedText) {
        auto list = std::make_shared<std::vector<sqltext::ParsedSql>>();
        const sqltext::ParsedSql whole = sqltext::ParseParams(sql, d);
        // PostgreSQL accepts several statements in one text only without parameters; a prepared
        // statement holds just one. Other texts are therefore split and parsed one by one.
        if (whole.refs.isEmpty() && d == TSqlDialect::Postgres) {
            list->push_back(whole); // the server runs several statements of one text itself
        } else {
            for (const QString &stmt : sqltext::SplitStatements(sql, d))
                list->push_back(sqltext::ParseParams(stmt, d));
        }
        if (m_parsed.size() >= kCacheLimit)
            m_parsed.clear();
        m_parsed.insert(sql, list);
        parsedText = list;
    }
    // Every statement is bound (and its texts checked) before the first one runs.
    std::vector<std::pair<QString, QVariantList>> bound(parsedText->size());
    for (size_t i = 0; i < parsedText->size(); ++i)
        Bind((*parsedText)[i], params, bound[i].first, bound[i].second);
    int affected = -1;
    // No transaction is opened here. If the second of two split statements fails, the first stays
    // done unless the caller began one. The result is the count of the last statement, or -1 when
    // the text held none.
    for (const auto &[driverSql, values] : bound) {
        TSqlRun run = Run(driverSql, values);
        affected = run.Query().numRowsAffected();
    }
    return affected;
}

void TADOConnection::CheckTextLengths(const sqltext::ParsedSql &parsed, const TParameters *params)
{
    if (!params)
        return;
    for (const sqltext::ParamTarget &target : parsed.targets) {
        const TParameter *p = params->FindParam(target.param);
        if (!p || p->Value.typeId() != QMetaType::QString)
            continue;
        const int length = TextCharacters(p->Value.toString());
        // An empty text fits any column, so the table lookup is spared.
        if (length == 0)
            continue;
        const TTableInfo info = CachedTableInfo(target.table);
        const TColumnInfo *column = info.Find(target.column);
        // A size of 0 means that no length is known, and the text passes. Twelve characters for a
        // column of size 10 raise EFieldTooLong with both numbers.
        if (column && column->type == ftString && column->size > 0 && length > column->size)
            throw EFieldTooLong(FieldTooLongText(target.column, column->size, length), target.column, column->size,
                                length, target.table);
    }
}

void TADOConnection::GetTableNames(QStringList &list, bool systemTables)
{
    TADOConnection *conn = ForCurrentThread();
    if (conn != this) {
        conn->GetTableNames(list, systemTables);
        return;
    }
    list.clear();
    WithReconnect(true, [&] { ReadTableNames(list, systemTables); });
}

void TADOConnection::ReadTableNames(QStringList &list, bool systemTables)
{
    TADOConnection *conn = this;
    // Emptied here as well, because WithReconnect may call this a second time after part of the
    // names was read.
    list.clear();
    QSqlQuery q(conn->Database());
    QString sql;
    if (conn->m_dialect == TSqlDialect::Sqlite) {
        sql = systemTables
                  ? QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table','view') ORDER BY name")
                  : QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table','view') "
                                   "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name");
    } else {
        sql = systemTables ? QStringLiteral("SELECT table_name FROM information_schema.tables ORDER BY table_name")
                           : QStringLiteral("SELECT table_name FROM information_schema.tables "
                                            "WHERE table_schema = current_schema() ORDER BY table_name");
    }
    if (!q.exec(sql))
        conn->RaiseQueryError(q, sql);
    while (q.next())
        list << q.value(0).toString();
}

void TADOConnection::GetFieldNames(const QString &table, QStringList &list)
{
    list.clear();
    // Reads the table afresh and not from the cache. An unknown table gives an empty list.
    const TTableInfo info = TableInfo(table);
    for (const TColumnInfo &c : info.columns)
        list << c.name;
}

TTableInfo TADOConnection::CachedTableInfo(const QString &table)
{
    TADOConnection *conn = ForCurrentThread();
    if (conn != this)
        return conn->CachedTableInfo(table);
    // The generation is noted before the table is read and compared again before the result is
    // kept, so a description read while the table was being changed is returned but not stored.
    const quint64 generation = g_schemaGeneration.load();
    if (m_tableInfoGeneration != generation) {
        m_tableInfos.clear();
        m_tableInfoGeneration = generation;
    }
    const QString key = table.trimmed().toLower();
    auto it = m_tableInfos.constFind(key);
    if (it != m_tableInfos.constEnd())
        return it.value();
    TTableInfo info = TableInfo(table);
    // A table that does not exist is not remembered, so it is found as soon as it has been
    // created.
    if (info.exists && g_schemaGeneration.load() == generation)
        m_tableInfos.insert(key, info);
    return info;
}

void TADOConnection::ForgetTableInfo(const QString &table)
{
    TADOConnection *conn = ForCurrentThread();
    if (conn != this)
        return conn->ForgetTableInfo(table);
    // Only the calling thread's connection forgets the table; the copies of other threads keep
    // theirs. This is needed for changes made by other programs, which do not raise the schema
    // generation.
    m_tableInfos.remove(table.trimmed().toLower());
}

TTableInfo TADOConnection::TableInfo(const QString &table)
{
    TADOConnection *conn = ForCurrentThread();
    if (conn != this)
        return conn->TableInfo(table);
    return WithReconnect(true, [&] { return ReadTableInfo(table); });
}

TTableInfo TADOConnection::ReadTableInfo(const QString &table)
{
    TADOConnection *conn = this;
    TTableInfo info;
    info.name = table.trimmed();
    QSqlQuery q(conn->Database());
    if (conn->m_dialect == TSqlDialect::Sqlite) {
        const QString sql = QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)");
        q.prepare(sql);
        q.addBindValue(info.name);
        if (!q.exec())
            conn->RaiseQueryError(q, sql);
        QList<QPair<int, QString>> pk;
        while (q.next()) {
            TColumnInfo c;
            c.name = q.value(0).toString();
            c.declaredType = q.value(1).toString();
            c.type = FieldTypeFromDeclared(c.declaredType, &c.size);
            c.notNull = q.value(2).toInt() != 0;
            c.hasDefault = !q.value(3).isNull();
            const int pkPos = q.value(4).toInt();
            c.primaryKey = pkPos > 0;
            if (c.primaryKey)
                pk << qMakePair(pkPos, c.name);
            info.columns << c;
        }
        // Columns arrive in table order, while the key has its own. For PRIMARY KEY (b, a) on the
        // columns a, b the pairs are (2, a) and (1, b), and sorting gives b, a.
        std::sort(pk.begin(), pk.end());
        for (const auto &k : pk)
            info.primaryKey << k.second;
        // An INTEGER PRIMARY KEY column is the row id: the database numbers it.
        if (info.primaryKey.size() == 1) {
            for (TColumnInfo &c : info.columns)
                if (c.primaryKey &&
                    c.declaredType.trimmed().compare(QLatin1String("integer"), Qt::CaseInsensitive) == 0) {
                    c.autoIncrement = true;
                    c.type = ftAutoInc;
                }
        }
    } else {
        const QString sql = QStringLiteral(
            "SELECT a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, a.atthasdef, "
            "COALESCE(pg_get_expr(d.adbin, d.adrelid), ''), a.attidentity, "
            "COALESCE((SELECT k.n FROM unnest(i.indkey) WITH ORDINALITY AS k(attnum, n) WHERE k.attnum = a.attnum), 0) "
            "FROM pg_attribute a "
            "LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
            "LEFT JOIN pg_index i ON i.indrelid = a.attrelid AND i.indisprimary "
            "WHERE a.attrelid = to_regclass($1) AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum");
        q.prepare(sql);
        q.addBindValue(info.name);
        if (!q.exec())
            conn->RaiseQueryError(q, sql);
        QList<QPair<int, QString>> pk;
        while (q.next()) {
            TColumnInfo c;
            c.name = q.value(0).toString();
            c.declaredType = q.value(1).toString();
            c.type = FieldTypeFromDeclared(c.declaredType, &c.size);
            c.notNull = q.value(2).toBool();
            c.hasDefault = q.value(3).toBool();
            const QString def = q.value(4).toString();
            const QString identity = q.value(5).toString();
            // Serial columns show up as integers with a nextval default. Identity columns have no
            // default expression and are known by the letters a (always) and d (by default).
            c.autoIncrement = def.startsWith(QLatin1String("nextval(")) || identity == QLatin1String("a") ||
                              identity == QLatin1String("d");
            if (c.autoIncrement) {
                // Identity columns have atthasdef false, yet the server fills them, so callers may
                // leave them out of an INSERT just like serial ones.
                c.hasDefault = true;
                if (c.type == ftInteger || c.type == ftLargeint || c.type == ftSmallint)
                    c.type = ftAutoInc;
            }
            const int pkPos = q.value(6).toInt();
            c.primaryKey = pkPos > 0;
            if (c.primaryKey)
                pk << qMakePair(pkPos, c.name);
            info.columns << c;
        }
        std::sort(pk.begin(), pk.end());
        for (const auto &k : pk)
            info.primaryKey << k.second;
    }
    // A text type that keeps no length (PostgreSQL's citext) holds what the table's script declares.
    for (TColumnInfo &c : info.columns)
        if (c.type == ftString && c.size <= 0)
            c.size = dblength::DeclaredTextLength(info.name, c.name);
    info.exists = !info.columns.isEmpty();
    return info;
}

TADOConnection *TADOConnection::ForCurrentThread()
{
    // The connection's own thread, and any copy asked on its thread, is answered with the object
    // itself, so copies are not copied again.
    if (QThread::currentThread() == m_thread)
        return this;
    const QString cs = ConnectionString();
    if (cs.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("No connection string found."));
    auto &slot = t_threadConnections.clones[m_serial];
    if (!slot) {
        slot = std::make_unique<TADOConnection>(cs);
        // These settings are copied once, when the copy is made. Event handlers are not copied.
        slot->Name = Name;
        slot->CreateDatabaseIfMissing = CreateDatabaseIfMissing;
        slot->BusyTimeoutMs = BusyTimeoutMs;
    } else if (slot->ConnectionString() != cs) {
        slot->Close();
        slot->SetConnectionString(cs);
    }
    return slot.get();
}

// Closes and deletes the copies of the calling thread alone. Pointers that ForCurrentThread
// returned for them are no longer valid afterwards.
void TADOConnection::ReleaseThreadConnections()
{
    for (auto &entry : t_threadConnections.clones)
        entry.second->Close();
    t_threadConnections.clones.clear();
}

void TADOConnection::RegisterDataSet(TDataSet *ds)
{
    // A data set registered twice would be closed twice by Close. The list holds plain pointers
    // and owns nothing, so a data set has to unregister before it is destroyed.
    if (std::find(m_dataSets.begin(), m_dataSets.end(), ds) == m_dataSets.end())
        m_dataSets.push_back(ds);
}

void TADOConnection::UnregisterDataSet(TDataSet *ds)
{
    m_dataSets.remove(ds);
}

// ---- TADOCommand ---------------------------------------------------------------------------------------

void TADOCommand::SetCommandText(const QString &text)
{
    m_text = text;
    if (ParamCheck) {
        // The dialect is taken at this moment, and without a connection SQLite's rules apply.
        // Connection should be set before the text when the two dialects would read it
        // differently.
        const TSqlDialect d = Connection ? Connection->Dialect() : TSqlDialect::Sqlite;
        Parameters.Rebuild(sqltext::ParseParams(text, d).names);
    }
}

int TADOCommand::Execute()
{
    if (!Connection)
        throw EDatabaseError(QStringLiteral("Missing Connection or ConnectionString."));
    // Without ParamCheck no parameters are passed, not even ones set by hand. If Execute throws,
    // RowsAffected keeps the count of the previous run.
    RowsAffected = Connection->Execute(m_text, ParamCheck ? &Parameters : nullptr);
    return RowsAffected;
}
