#pragma once
// The connection data module TdmConnect (global dmConnect): the program's one database connection and
// everything hung on it — the general queries, the operator, department and account-set data sets, the
// stored-procedure component, the server clock and the statement executor g_SqlFunc. Its schema members,
// whole-row statements, folders, compaction and display-text handlers forward to the units that do those
// jobs (core/USchemaServices, core/UStatementBuilder, core/UProgramFolders, core/UCompactDatabase,
// core/UDisplayFormat). The rules of its department and account-set data sets are core/UDepartment's and
// core/UqvDbAccount's. The services that run through the module sit above it: core/USchemaFunctions
// (TriggerExists … SetIdentityInsert), core/UqvDbAccountSets, core/ULoginUser, core/Uqvvexoappmgr
// (the upgrade, RebuildDatabase), core/UTmpTableMgr.
//
// Using it from another module:
//     TADOQuery q(dmConnect->ADOConnection.get());   // a query of its own for the call, closed when it goes
//     q.SQL.SetText("select * from FangJianSheZhi where RoomNum = :RoomNum"); ...
//     TqvSqlParams p; p.Add("djlsh", 12);
//     g_SqlFunc->ExecSql("delete from RuZhuDengJi where djlsh = :djlsh", p);
//     QvTransaction([&] { ... });                     // or, as a scope: TqvTransaction t; ...; t.Commit();
//     const QDateTime now = dmConnect->GetServerTime();
//     field->OnGetText = &TdmConnect::CurrencyGetText;
//     dmConnect->AddFieldIfMissing("RuZhuDengJi", "AccountUser", " varchar(100) ");
//
// Back ends: without roSqlServer the embedded SQLite database dulv.mdb in the program folder (made when
// missing, opened at first use); with roSqlServer the current account set's PostgreSQL database, opened
// by the constructor (failure: EConnSqlServer). Statements that differ take the connection's Dialect().
//
// Threads: the module and its data sets belong to the main thread. Any other thread reaches the same
// database through g_SqlFunc, GetServerTime and TableExists, which use that thread's own connection.
#include "core/UDBConnMgr.h"
#include "core/UDataModule.h"
#include "core/UDataSetHelpers.h" // IsDataSetEmpty … RefreshDataSet, for the module's callers
#include "core/USchemaServices.h" // TSchemaServices, FindAutoIncField
#include "core/Uqvcriticalsection.h"
#include "platform/db/UADODataSet.h"

#include <QDateTime>
#include <QStringList>
#include <functional>
#include <memory>

class TqvSqlFunc;
class TTraceInfo;

class TdmConnect : public TDataModule {
    Q_OBJECT
public:
    // Builds the module and sets dmConnect and g_SqlFunc. With roSqlServer (and not roSqlServerMaster)
    // it reads DBAccount.ini and the login settings and opens the connection; a failure raises
    // EConnSqlServer and leaves no module.
    explicit TdmConnect(QObject *owner = nullptr);
    ~TdmConnect() override;

private:
    TqvCriticalSection m_serverTimeLock; // first made, last gone

public:
    std::unique_ptr<TADOConnection> ADOConnection;

private:
    std::unique_ptr<TADOConnection> m_masterConnection; // server mode: the maintenance database
    std::unique_ptr<TqvSqlFunc> m_sqlFunc;
    std::unique_ptr<TqvSqlFunc> m_masterSqlFunc;

public:
    // The module's two general queries, kept as its members; the program reads through a query of its own
    // for each call (a TADOQuery on ADOConnection that closes itself when it goes).
    std::unique_ptr<TADOQuery> ADOQuery;
    std::unique_ptr<TADOQuery> Query;
    std::unique_ptr<TADOTable> tbuser; // table Users
    std::unique_ptr<TDataSource> dsuser;
    std::unique_ptr<TADOQuery> tbbumen; // "select * from BuMenSheZhi"
    std::unique_ptr<TDataSource> dsbumen;
    std::unique_ptr<TADOQuery> adoQvDBAccount; // the account-set list (on the maintenance database)
    std::unique_ptr<TDataSource> dsQvDBAccount;
    std::unique_ptr<TADOStoredProc> AdoStoredProc; // the stored functions of the server back end

    // --- connection ---
    void ADOConnectionBeforeConnect(TADOConnection *connection);
    void ADOConnectionAfterConnect(TADOConnection *connection);
    bool IsServerMode() const; // roSqlServer or roSqlServerMaster
    TSqlDialect Dialect() const;
    // Closes the connection (every data set on it closes); the next use opens it again.
    void CloseConnection();
    // Re-opens the connection on the current account set of g_DbAccount.
    void ConnectToCurrentAccount();
    // Server mode: the connection to the maintenance database (the account-set list) and its executor.
    TADOConnection *MasterConnection();
    TqvSqlFunc *MasterSqlFunc();
    // adoQvDBAccount bound to the maintenance database.
    TADOQuery *AccountQuery();

    // The current date and time: the server's clock with roSqlServer, else the workstation's.
    QDateTime GetServerTime();
    // Server mode: the clock of the server read on the maintenance database (the account-set list).
    QDateTime GetMasterServerTime();

    // Compacts the database (core/UCompactDatabase): VACUUM of the SQLite file (the connection is closed
    // for it), or the server's VACUUM ANALYZE of the account set's database. Failures raise.
    void CompactDatabase();

    // --- folders and names (core/UProgramFolders, the organisation's name core/USoftClientRow) ---
    static QString GetSystemDir();
    static QString GetTempDir();
    // A new empty file in the temporary folder whose name begins with the prefix; its full path.
    QString MakeTempFileName(const QString &prefix);
    // The using organisation's name, "xxxxxxxxxx" when none is set.
    QString GetClientName();

    // --- display-text handlers (assign to any field's OnGetText) ---
    static void CurrencyGetText(TField *Sender, QString &Text, bool DisplayText);
    static void IntegerGetText(TField *Sender, QString &Text, bool DisplayText);
    static void BooleanGetText(TField *Sender, QString &Text, bool DisplayText);
    static void DateTimeGetText(TField *Sender, QString &Text, bool DisplayText);

    // --- handlers of the module's own data sets (tbbumen's are AttachDepartmentEvents', core/UDepartment) ---
    void tbuserAfterOpen(TDataSet *DataSet);

    // --- schema services: TSchemaServices (core/USchemaServices) on the module's connection and executor;
    //     the statement builders are core/UStatementBuilder's ---
    // Tables and views, names compared ignoring case.
    bool TableExists(const QString &table);
    bool IsView(const QString &name);
    bool FieldExists(const QString &table, const QString &field);
    // " alter table <t> add <column> <definition>" when the column is missing.
    void AddFieldIfMissing(const QString &table, const QString &field, const QString &definition);
    // Adds the new column, copies the old one into it and drops the old one, in one transaction; nothing
    // when the new column exists. A failure rolls back and raises.
    void RenameField(const QString &table, const QString &oldField, const QString &definition, const QString &newField);
    // Drops and re-creates the table from its script (and, on the server, its trigger script), in one
    // transaction. False, with nothing dropped, when the table has no script.
    bool RecreateTable(const QString &table);
    // Drops the table (a view as a view) when it exists.
    void DropTableIfExists(const QString &table);
    // Runs the script of every table that is missing (every script of ScriptData whose name, cut before
    // ".sql", names no table or view); on the server after switching to the database and making sure of
    // the citext extension.
    void CreateMissingTables(const QString &database);
    // Keeps one row of each group of rows equal in all columns but the auto-numbered one and "id"; in one
    // transaction, so a failure leaves the table as it was.
    void RemoveDuplicateRows(const QString &table);
    // Whole-row statements over the live table (auto-numbered columns and "id" left out):
    // " insert into T ( a, b ) " " values( :a, :b ) ", " Update T set a = :a , b = :b ", "a,b".
    QString BuildInsertSql(const QString &table);
    QString BuildUpdateSql(const QString &table);
    QString BuildFieldList(const QString &table);
    // The columns those statements name, in table order.
    QStringList IncludedFields(const QString &table);
    // The table-script folder of the connection's back end.
    QString ScriptDataDir() const;
    QString TriggerScriptDir() const;
    QString StoredProcScriptDir() const;
    // Server: the citext extension in the current database (names and codes compare ignoring case).
    void EnsureServerExtensions();
    // The schema services on the module's connection and executor.
    TSchemaServices Schema() const;

private:
    void SwitchDatabase(const QString &database);
    void SetupDataSets();

    QString m_databaseOverride; // server: a database other than the account set's (UseDatabase)
    TTraceInfo *m_trace = nullptr;
};

extern TdmConnect *dmConnect;
// The module; raises "TdmConnect instance does not exist." when there is none.
TdmConnect &ConnectModule();
extern TqvSqlFunc *g_SqlFunc;

// A transaction as a scope: the constructor begins it on the connection of this thread (a save point inside a
// transaction already open there), Commit() keeps it, and the destructor rolls it back when the scope is left
// without Commit() (an exception or an early return). The destructor never raises: a rollback that fails is
// dropped, the connection's level is right afterwards all the same (the failure that left the scope, or the
// next statement, is the one reported). Above core nothing calls the connection's BeginTrans itself.
//
//     TqvTransaction t;                         // the module's connection (dmConnect) of this thread
//     g_SqlFunc->ExecSql(" update … ", p);
//     if (nothing) return;                      // rolled back
//     t.Commit();
//
//     TqvTransaction batch(conn);               // a given connection (its connection of this thread)
//     for (…) {
//         TqvTransaction one(conn);             // a save point
//         try { Write(conn, call); one.Commit(); } catch (const std::exception &) { one.Rollback(); … }
//     }
//     batch.Commit();
class TqvTransaction {
public:
    TqvTransaction();
    explicit TqvTransaction(TADOConnection *connection);
    ~TqvTransaction();
    TqvTransaction(const TqvTransaction &) = delete;
    TqvTransaction &operator=(const TqvTransaction &) = delete;

    // Keeps the work (releases the save point); raises what the commit raises, the transaction then over.
    void Commit();
    // Undoes the work now; raises what the rollback raises, the transaction then over.
    void Rollback();
    // The connection the transaction runs on (the one of this thread).
    TADOConnection *Connection() const { return m_connection; }

private:
    bool Open() const;

    TADOConnection *m_connection;
    int m_level;
    bool m_over = false;
};

// Runs the work in one transaction on the module's connection (a save point inside an open one): commits, or
// rolls back and raises the failure again (TqvTransaction as a function).
void QvTransaction(const std::function<void()> &work);

// The single-row settings tables (policy, pick lists, query options …):
// ReadFirstRow opens the statement (its parameters taken by name from `params`) on the query, hands its first
// row (when there is one) to `read` and closes the query, also on failure; returns whether a row was read.
bool ReadFirstRow(TADOQuery &query, const QString &sql, const std::function<void(TDataSet *)> &read,
                  const TParameters *params = nullptr);
// ReplaceSingleRow replaces the table's rows by one in one transaction: deletes them, appends a row through
// the query (" select * from <table> "), lets `write` fill it and posts it; a failure leaves the old row.
void ReplaceSingleRow(TADOQuery &query, const QString &table, const std::function<void(TDataSet *)> &write);
