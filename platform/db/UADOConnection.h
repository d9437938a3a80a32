#pragma once
// The database connection (TADOConnection) and the statement runner the data sets share.
//
// The connection takes the program's connection strings:
//   "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=<file>;..."  → the SQLite file named by Data Source
//       (WAL journal, busy time-out, foreign keys on);
//   "Provider=SQLOLEDB.1;Data Source=<host>[:port|,port];Initial Catalog=<db>;User ID=..;Password=.."
//       → PostgreSQL; "Integrated Security=SSPI" logs in as the local user (peer login over the local
//       socket when Data Source names this machine: ".", "(local)", "localhost" or empty).
// Dialect() tells callers which SQL form to use.
//
// A lost server connection (the server stopped or restarted, the network went): the statement that
// finds the connection broken opens a new one once and runs again when that is safe — a read, or a write
// that the server never received or refused before doing anything (it said it was shutting down). A
// statement inside a transaction is never run again: the server has rolled the whole transaction back,
// every further statement of it raises, its commit raises and its rollback ends it quietly. What cannot
// be run again raises EConnectionLost, whose text says plainly that the connection broke and whether the
// action was done; the connection opens anew at its next use.
//
// Threads: a connection belongs to the thread that created it. ForCurrentThread() gives any other
// thread its own connection to the same database (created on first use, closed when that thread
// ends or calls ReleaseThreadConnections()); data sets and commands do this by themselves, so code
// on a worker thread may simply name the program's connection. Transactions are per connection:
// a transaction begun on the main thread does not cover a worker thread's statements.
#include "platform/db/UDbCommon.h"
#include "platform/db/UParameters.h"
#include "platform/db/USqlText.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <list>
#include <memory>
#include <mutex>

class TADOConnection;
using TConnectionNotifyEvent = std::function<void(TADOConnection *Connection)>;

// What a connection string asks for (the password is kept only here and in the driver).
struct TConnectionParams {
    TSqlDialect dialect = TSqlDialect::Sqlite;
    QString file;     // SQLite: the database file
    QString host;     // PostgreSQL: host name, address or socket folder; empty = local socket
    int port = 0;     // 0 = the default port
    QString database; // PostgreSQL: the database
    QString user;     // empty with integrated security = the local user
    QString password;
    bool integratedSecurity = false;
};

// One column of a table as the database declares it.
struct TColumnInfo {
    QString name;
    QString declaredType; // as declared ("varchar(20)", "datetime", "numeric(19,4)", ...)
    TFieldType type = ftUnknown;
    int size = 0; // text: the characters it holds (declared, else as its script declares: UDeclaredLengths.h)
    bool notNull = false;
    bool hasDefault = false;
    bool primaryKey = false;
    bool autoIncrement = false;
};

struct TTableInfo {
    QString name;
    bool exists = false;
    QList<TColumnInfo> columns;
    QStringList primaryKey;                               // column names in key order
    const TColumnInfo *Find(const QString &column) const; // ignoring case
};

// The field kind of a declared column type ("datetime" → ftDateTime, "money" → ftCurrency,
// "bit"/"boolean" → ftBoolean, "int" → ftInteger, "real" → ftFloat, "text"/"citext" → ftString,
// "varchar(20)" → ftString of size 20, "memo"/"ntext" → ftMemo, "blob"/"bytea" → ftBlob, ...);
// ftUnknown for an empty type.
TFieldType FieldTypeFromDeclared(const QString &declared, int *size = nullptr);

class TSqlRun;

class TADOConnection {
public:
    TADOConnection();
    explicit TADOConnection(const QString &connectionString);
    ~TADOConnection();
    TADOConnection(const TADOConnection &) = delete;
    TADOConnection &operator=(const TADOConnection &) = delete;

    QString Name;                         // used in messages
    bool LoginPrompt = false;             // kept for code written that way; never prompts
    bool CreateDatabaseIfMissing = false; // SQLite: create a missing database file instead of failing
    int BusyTimeoutMs = 5000;             // SQLite: how long a statement waits for another writer

    TConnectionNotifyEvent BeforeConnect; // may set the connection string
    TConnectionNotifyEvent AfterConnect;
    TConnectionNotifyEvent BeforeDisconnect;
    TConnectionNotifyEvent AfterDisconnect;

    QString ConnectionString() const;
    // Raises when the connection is open.
    void SetConnectionString(const QString &connectionString);
    static TConnectionParams ParseConnectionString(const QString &connectionString);

    void Open();
    void Close(); // closes every open data set of this connection first; rolls back an open transaction
    bool Connected() const;
    void SetConnected(bool value);

    TSqlDialect Dialect() const; // of the current connection string (SQLite when none is set)
    bool IsSqlite() const { return Dialect() == TSqlDialect::Sqlite; }
    bool IsPostgres() const { return Dialect() == TSqlDialect::Postgres; }
    QString DatabaseName() const; // the file (SQLite) or the database (PostgreSQL)

    // Transactions; a nested BeginTrans makes a save point. BeginTrans returns the new level.
    int BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    bool InTransaction() const { return m_transLevel > 0; }
    int TransactionLevel() const { return m_transLevel; }

    // Runs a statement (or several separated by ';') with named parameters taken from `params` by name;
    // returns the number of rows the last statement affected (-1 when unknown). Raises EDatabaseError.
    // A text parameter longer than the column it is written into is refused (Bind) before anything runs.
    int Execute(const QString &sql, const TParameters *params = nullptr);

    // Tables and views of the database (system tables excluded), and the column names of a table.
    void GetTableNames(QStringList &list, bool systemTables = false);
    void GetFieldNames(const QString &table, QStringList &list);
    TTableInfo TableInfo(const QString &table);
    // The same, kept per connection for the data sets that open the same tables again and again. A table
    // that does not exist is not kept; any create, alter or drop run through a connection of this program
    // forgets what every connection kept (ForgetTableInfo forgets one table of this connection).
    TTableInfo CachedTableInfo(const QString &table);
    void ForgetTableInfo(const QString &table);

    // This connection on its own thread, else the calling thread's own connection to the same database.
    TADOConnection *ForCurrentThread();
    // Closes and forgets the calling thread's own connections (also done when the thread ends).
    static void ReleaseThreadConnections();
    QThread *OwnerThread() const { return m_thread; }

    // ---- for the data sets of this layer ----
    QSqlDatabase Database(); // opens the connection when needed
    // Runs one statement with positional driver values (prepared and cached when it has values).
    TSqlRun Run(const QString &driverSql, const QVariantList &values);
    // Turns a parsed statement plus parameters into driver text and values. Every statement with named
    // parameters passes here, whichever way it runs (Execute, a query, a data set's statement): a text
    // parameter that an insert or update writes straight into a column (sqltext::ParamTargets, "returning"
    // and "insert … select" included) and that is longer than the column holds (its declared length) is
    // refused with EFieldTooLong, naming the table and the column, before anything runs.
    void Bind(const sqltext::ParsedSql &parsed, const TParameters *params, QString &driverSql, QVariantList &values,
              bool requireAll = true);
    void RegisterDataSet(TDataSet *ds);
    void UnregisterDataSet(TDataSet *ds);
    // Statement-cache statistics (prepared statements are reused for the same text).
    int PrepareCount() const { return m_prepareCount; }
    int CachedStatementCount() const { return static_cast<int>(m_cache.size()); }
    // Raises the database error of a failed query as EDatabaseError (EConnectionLost when the connection broke).
    [[noreturn]] void RaiseQueryError(const QSqlQuery &q, const QString &sql);
    // True for a statement that only reads (select, explain, show, values, pragma): run again after a break.
    static bool IsReadStatement(const QString &sql);
    // How often this connection was opened anew after a break.
    int ReconnectCount() const { return m_reconnects; }
    // The server as messages name it: "host:port" ("localhost" for the local socket); the file for SQLite.
    QString ServerText() const;

private:
    struct CachedStatement {
        std::shared_ptr<QSqlQuery> query;
        bool inUse = false;
    };
    friend class TSqlRun;

    void DoOpen();
    void DoClose();
    void ApplySessionSettings();
    void ClearCache();
    void NoteError();
    void ExecControl(const QString &sql);
    TSqlRun RunOnce(const QString &driverSql, const QVariantList &values);
    void ReadTableNames(QStringList &list, bool systemTables);
    TTableInfo ReadTableInfo(const QString &table);
    void CheckTextLengths(const sqltext::ParsedSql &parsed, const TParameters *params);
    QString ConnectFailureText(const TConnectionParams &p, const QString &detail) const;
    // Whether a failed statement's error means the connection broke, and whether the server may have run it.
    enum class TLoss { None, NotRun, MayHaveRun };
    TLoss LossOf(const QSqlError &err) const;
    // Forgets the broken driver connection (the open data sets stay; they read on the new one).
    void DropBrokenConnection();
    // Opens the connection after a break; a failure raises EConnectionLost naming the reason.
    void ReopenAfterBreak();
    // Runs `f` (which uses the connection) and, after a break outside a transaction, once more on a new
    // connection when `safe` or when the server never ran the statement.
    template <class F> auto WithReconnect(bool safe, F f) -> decltype(f());
    QString LostText(bool mayHaveRun, const QString &reason) const;

    mutable std::mutex m_mutex; // guards m_connectionString for other threads' clones
    QString m_connectionString;
    QThread *m_thread;
    QString m_qtName;
    QSqlDatabase m_db;
    bool m_open = false;
    TSqlDialect m_dialect = TSqlDialect::Sqlite;
    QString m_password; // of the open connection, kept out of messages
    int m_transLevel = 0;
    bool m_transFailed = false;
    bool m_broken = false;    // the connection broke: the next use opens a new one
    bool m_transLost = false; // ... inside a transaction, which the server has rolled back
    int m_reconnects = 0;
    QString m_serverText; // of the last connection string opened
    quint64 m_serial;
    std::list<TDataSet *> m_dataSets;
    QHash<QString, CachedStatement> m_cache;
    std::list<QString> m_lru; // most recent first
    int m_prepareCount = 0;
    // Tables read by CachedTableInfo (key: name in lower case), valid while m_tableInfoGeneration is the
    // program's schema generation.
    QHash<QString, TTableInfo> m_tableInfos;
    quint64 m_tableInfoGeneration = 0;
    quint64 m_statementGeneration = 0; // of the prepared statements in m_cache
    // The statements of texts run through Execute, read once (the same text comes again and again).
    QHash<QString, std::shared_ptr<const std::vector<sqltext::ParsedSql>>> m_parsed;
};

// One statement run: gives the active query and finishes it when it goes out of scope.
class TSqlRun {
public:
    TSqlRun() = default;
    TSqlRun(TSqlRun &&other) noexcept;
    TSqlRun &operator=(TSqlRun &&other) noexcept;
    ~TSqlRun();
    QSqlQuery &Query() { return *m_query; }

private:
    friend class TADOConnection;
    std::shared_ptr<QSqlQuery> m_query;
    TADOConnection *m_conn = nullptr;
    QString m_key; // cache key when the query is a cached statement
};

// ---- TADOCommand: a statement that returns no rows -------------------------------------------------

class TADOCommand {
public:
    TADOCommand() = default;
    explicit TADOCommand(TADOConnection *connection) : Connection(connection) {}

    TADOConnection *Connection = nullptr;
    bool ParamCheck = true; // build Parameters from the ":name" markers of the text
    bool Prepared = false;  // kept for code written that way; statements are always prepared and reused

    QString CommandText() const { return m_text; }
    void SetCommandText(const QString &text);
    TParameters Parameters;

    // Runs the statement; returns the number of affected rows (also kept in RowsAffected).
    int Execute();
    int RowsAffected = -1;

private:
    QString m_text;
};
