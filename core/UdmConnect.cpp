/*
 * Keeps the database connection and publishes it through two globals, which are set near the end
 * of a successful construction and cleared again on destruction. Opening passes through two hooks:
 * the first picks the connection string from the run options and an optional database override,
 * the second probes an embedded database file. Account sets are reached over a second connection
 * that is made on first request. Schema, folder, statement and display calls are handed to other
 * units together with this connection or mode. The transaction scope and the row replacement at
 * the end work by default on this connection, so they need the module to exist first.
 */
#include "core/UdmConnect.h"

#include "core/UCompactDatabase.h"
#include "core/UDepartment.h"
#include "core/UDisplayFormat.h"
#include "core/UOperatorName.h"
#include "core/UProgramFolders.h"
#include "core/USoftClientRow.h"
#include "core/UStatementBuilder.h"
#include "core/UTraceInfo.h"
#include "core/UqvDbAccount.h"
#include "core/UqvScriptRunner.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/Uqvsqlfunc.h"
#include "platform/UqvClock.h"
#include "platform/db/UDbFormat.h"
#include "platform/db/USqlDialect.h"

#include <QSqlQuery>
#include <QThread>

TdmConnect *dmConnect = nullptr;
TqvSqlFunc *g_SqlFunc = nullptr;

// Use this where a missing module should surface as an exception instead of a null pointer. It
// raises while the module's constructor is still connecting too, because the global is set after
// that.
TdmConnect &ConnectModule()
{
    if (!dmConnect)
        throw Exception(QStringLiteral("TdmConnect instance does not exist."));
    return *dmConnect;
}

namespace {

// Without an application object every option counts as not set, so the module then behaves as the
// embedded back end.
bool HasOpt(int option)
{
    return g_App && g_App->HasRunOpt(option);
}

} // namespace

// --- Construction ---------------------------------------------------------------------------------------

TdmConnect::TdmConnect(QObject *owner) : TDataModule(owner)
{
    setObjectName(QStringLiteral("dmConnect"));
    ADOConnection = std::make_unique<TADOConnection>();
    ADOConnection->Name = QStringLiteral("ADOConnection");
    ADOConnection->BeforeConnect = [this](TADOConnection *c) { ADOConnectionBeforeConnect(c); };
    ADOConnection->AfterConnect = [this](TADOConnection *c) { ADOConnectionAfterConnect(c); };
    m_sqlFunc = std::make_unique<TqvSqlFunc>(ADOConnection.get());
    // A request of the executor to change database comes back to the module, because the
    // connection has to be closed and reopened for it and the choice remembered for later opens.
    m_sqlFunc->OnUseDatabase = [this](const QString &database) { SwitchDatabase(database); };
    SetupDataSets();

    // The account set and the login settings are read before the connection is opened below, since
    // the server connection depends on them.
    if (IsServerMode()) {
        g_DbAccount.ReadCurrent();
        g_LoginParam.ReadFromRegistry();
    } else {
        g_DbAccount.AccountName = QStringLiteral("默认帐套");
    }
    // With roSqlServerMaster set, even together with roSqlServer, nothing is opened here, so an
    // administration session can start before any account set's database is reachable.
    if (HasOpt(roSqlServer) && !HasOpt(roSqlServerMaster)) {
        try {
            ADOConnection->Open();
        } catch (const Exception &e) {
            // Leaving the constructor here means the destructor does not run. The members made so
            // far free themselves, and the globals were not touched yet, so no half-built module
            // can be seen from outside.
            throw EConnSqlServer(ConnSqlServerText(ConnectFailureReasonText(e)));
        }
    }
    dmConnect = this;
    g_SqlFunc = m_sqlFunc.get();
    // Installed before the trace object is made, because that object writes its entry line, with
    // the operator column, as soon as it is constructed.
    SetTraceOperatorProvider([]() { return CurrentOperatorName(); });
    m_trace = CreateTraceInfo(this);
}

TdmConnect::~TdmConnect()
{
    // The globals and the operator provider are cleared if they belong to this instance;
    // destroying another one must not unhook the registered module.
    if (dmConnect == this) {
        SetTraceOperatorProvider(nullptr);
        dmConnect = nullptr;
        g_SqlFunc = nullptr;
    }
    delete m_trace; // writes its "left" line while the module still exists
    m_trace = nullptr;
    // Released from the outside in: data sources before the data sets they point to, and the data
    // sets before their connections are closed.
    dsQvDBAccount.reset();
    dsbumen.reset();
    dsuser.reset();
    adoQvDBAccount.reset();
    AdoStoredProc.reset();
    tbbumen.reset();
    tbuser.reset();
    Query.reset();
    ADOQuery.reset();
    // A failure on closing is dropped, because an exception that leaves a destructor ends the
    // program.
    try {
        if (ADOConnection)
            ADOConnection->Close();
        if (m_masterConnection)
            m_masterConnection->Close();
    } catch (const Exception &) {
    }
}

// Wires the data sets without opening any of them, so this can run before the connection has been
// opened.
void TdmConnect::SetupDataSets()
{
    TADOConnection *conn = ADOConnection.get();
    ADOQuery = std::make_unique<TADOQuery>(conn);
    ADOQuery->Name = QStringLiteral("ADOQuery");
    Query = std::make_unique<TADOQuery>(conn);
    Query->Name = QStringLiteral("Query");

    tbuser = std::make_unique<TADOTable>(conn);
    tbuser->Name = QStringLiteral("tbuser");
    tbuser->SetTableName(QStringLiteral("users"));
    tbuser->AfterOpen = [this](TDataSet *ds) { tbuserAfterOpen(ds); };
    dsuser = std::make_unique<TDataSource>(tbuser.get());
    dsuser->Name = QStringLiteral("dsuser");

    tbbumen = std::make_unique<TADOQuery>(conn);
    tbbumen->Name = QStringLiteral("tbbumen");
    tbbumen->SQL.SetText(QStringLiteral("select * from BuMenSheZhi"));
    AttachDepartmentEvents(tbbumen.get(), *m_sqlFunc);
    dsbumen = std::make_unique<TDataSource>(tbbumen.get());
    dsbumen->Name = QStringLiteral("dsbumen");

    // Made without a connection, because its table lives on the maintenance database; AccountQuery
    // binds it when it is first asked for.
    adoQvDBAccount = std::make_unique<TADOQuery>();
    adoQvDBAccount->Name = QStringLiteral("adoQvDBAccount");
    adoQvDBAccount->AfterOpen = [](TDataSet *ds) { SetAccountFieldLabels(ds); };
    // The next id and the server time are passed as functions, so the maintenance database is
    // asked for them when the handler calls them, not when the handler is installed.
    adoQvDBAccount->BeforePost = [this](TDataSet *ds) {
        AccountBeforePost(
            ds, [this] { return NextAccountId(*MasterSqlFunc()); }, [this] { return GetMasterServerTime(); });
    };
    dsQvDBAccount = std::make_unique<TDataSource>(adoQvDBAccount.get());
    dsQvDBAccount->Name = QStringLiteral("dsQvDBAccount");

    AdoStoredProc = std::make_unique<TADOStoredProc>(conn);
    AdoStoredProc->Name = QStringLiteral("AdoStoredProc");
    AdoStoredProc->SetProcedureName(QStringLiteral("qvGetMaxWareInDjNum"));
}

// --- Connection --------------------------------------------------------------------------------------------

bool TdmConnect::IsServerMode() const
{
    return HasOpt(roSqlServer) || HasOpt(roSqlServerMaster);
}

// An open connection answers for itself. Before that the run options foretell the dialect, so
// statements can be built without forcing a connection.
TSqlDialect TdmConnect::Dialect() const
{
    if (ADOConnection->Connected())
        return ADOConnection->Dialect();
    return IsServerMode() ? TSqlDialect::Postgres : TSqlDialect::Sqlite;
}

// The choice has an order: server mode wins over roComComponent, and the embedded file is the
// fallback. The string is built at connect time, so a changed override or account set takes effect
// with the next open.
void TdmConnect::ADOConnectionBeforeConnect(TADOConnection *connection)
{
    std::unique_ptr<TDBConnMgr> builder;
    if (IsServerMode()) {
        builder = std::make_unique<TMsSqlServerConnMgr>(m_databaseOverride);
    } else if (HasOpt(roComComponent)) {
        try {
            builder = std::make_unique<TRuvoComConnMgr>();
        } catch (const Exception &e) {
            throw Exception(e.Message() + QStringLiteral("\r\n\r\n") +
                            QStringLiteral("Com组件 RedozOve.dll 可能未成功注册。"));
        }
    } else {
        builder = std::make_unique<TAccessConnMgr>();
    }
    if (!builder)
        throw Exception(QStringLiteral("No connection string found."));
    // The embedded database is made on first use in a fresh program folder.
    connection->CreateDatabaseIfMissing = !IsServerMode();
    connection->SetConnectionString(builder->GetConnectionString());
}

void TdmConnect::ADOConnectionAfterConnect(TADOConnection *connection)
{
    if (!connection->IsSqlite())
        return;
    // A file that is no SQLite database (or a damaged one) is reported by name and left untouched.
    try {
        // SQLite opens a file without reading it, so a damaged file would show up at some later
        // statement. Reading the schema table forces the check now.
        connection->Execute(QStringLiteral("select count(*) from sqlite_master"));
    } catch (const Exception &) {
        // The name is taken while the connection is still open, then the file is released before
        // the error goes out.
        const QString file = connection->DatabaseName();
        connection->Close();
        throw EDatabaseError(DamagedDatabaseFileText(file));
    }
}

void TdmConnect::CloseConnection()
{
    ADOConnection->Close();
}

// The override has to be cleared between closing and opening; otherwise the connection would
// return to the database chosen by the last switch.
void TdmConnect::ConnectToCurrentAccount()
{
    ADOConnection->Close();
    m_databaseOverride.clear();
    ADOConnection->Open();
}

void TdmConnect::SwitchDatabase(const QString &database)
{
    const QString target = ResolveDatabaseName(database);
    // Checked before anything is closed, so a call from another thread leaves the connection and
    // its data sets as they were.
    if (QThread::currentThread() != ADOConnection->OwnerThread())
        throw EDatabaseError(
            QStringLiteral("Only the main thread may change the connection's database (to '%1').").arg(target));
    // Already there: returning early spares the open data sets, which a close would shut.
    if (ADOConnection->Connected() && ADOConnection->DatabaseName() == target)
        return;
    ADOConnection->Close();
    // The database the connection takes without a choice of its own: the account set's, or the maintenance
    // database in the administration mode.
    const QString usual =
        HasOpt(roSqlServerMaster) ? ResolveDatabaseName(QStringLiteral("master")) : g_DbAccount.DataBaseName.trimmed();
    // The usual database is stored as no override, so later opens follow the account set. With the
    // account set on "a", switching to "b" stores "b", and switching back to "a" stores an empty
    // text. The choice is stored before the open, so it also stands when the open fails.
    m_databaseOverride = target == usual ? QString() : target;
    ADOConnection->Open();
}

TADOConnection *TdmConnect::MasterConnection()
{
    if (!IsServerMode())
        throw Exception(QStringLiteral("Account sets are kept on the database server only."));
    // Connection and executor are made together, once, and kept for the life of the module. A
    // connection that was closed in the meantime is reopened below, not replaced.
    if (!m_masterConnection) {
        m_masterConnection = std::make_unique<TADOConnection>();
        m_masterConnection->Name = QStringLiteral("MasterConnection");
        m_masterConnection->BeforeConnect = [](TADOConnection *c) {
            c->SetConnectionString(TMsSqlServerConnMgr(QStringLiteral("master")).GetConnectionString());
        };
        m_masterSqlFunc = std::make_unique<TqvSqlFunc>(m_masterConnection.get());
    }
    if (!m_masterConnection->Connected())
        m_masterConnection->Open();
    return m_masterConnection.get();
}

TqvSqlFunc *TdmConnect::MasterSqlFunc()
{
    // Called for its effect: it creates the executor returned next and makes sure its connection
    // is open.
    MasterConnection();
    return m_masterSqlFunc.get();
}

TADOQuery *TdmConnect::AccountQuery()
{
    TADOConnection *master = MasterConnection();
    // True on the first call, when the query has no connection yet. Later calls skip the
    // rebinding, so a list that is already open stays open with its rows.
    if (adoQvDBAccount->Connection() != master) {
        adoQvDBAccount->Close();
        adoQvDBAccount->SetConnection(master);
    }
    return adoQvDBAccount.get();
}

namespace {
// The server's clock, read on the calling thread's connection.
QDateTime ServerClock(TADOConnection *connection)
{
    // Takes the calling thread's own connection, which is what lets other threads ask for the
    // time.
    TADOConnection *conn = connection->ForCurrentThread();
    // The (0) rounds to whole seconds, and localtimestamp carries no time zone. The run object
    // must outlive the query reference taken from it below.
    TSqlRun run = conn->Run(QStringLiteral("select localtimestamp(0) as dtime"), QVariantList());
    QSqlQuery &q = run.Query();
    if (!q.next())
        throw EDatabaseError(QStringLiteral("The server did not tell its time."));
    const QVariant v = q.value(0);
    // The value may arrive as a date-time or as text; both are accepted.
    QDateTime result = v.typeId() == QMetaType::QDateTime ? v.toDateTime() : dbfmt::ParseDateTimeText(v.toString());
    // Sets the time specification without converting: 14:30 on the server stays 14:30 and is
    // treated as local time, so it compares directly with workstation times.
    result.setTimeSpec(Qt::LocalTime);
    return result;
}
} // namespace

QDateTime TdmConnect::GetServerTime()
{
    // Tests roSqlServer alone, not server mode: with just roSqlServerMaster the workstation's
    // clock is used, and GetMasterServerTime is the way to the server's.
    if (!HasOpt(roSqlServer))
        return qvclock::Now();
    return ServerClock(ADOConnection.get());
}

QDateTime TdmConnect::GetMasterServerTime()
{
    return ServerClock(MasterConnection());
}

void TdmConnect::CompactDatabase()
{
    CompactConnectionDatabase(ADOConnection.get(), IsServerMode());
}

// --- Folders and names (core/UProgramFolders) ---------------------------------------------------------------

QString TdmConnect::GetSystemDir()
{
    return progfolders::SystemDir();
}

QString TdmConnect::GetTempDir()
{
    return progfolders::TempDir();
}

QString TdmConnect::MakeTempFileName(const QString &prefix)
{
    return progfolders::MakeTempFileName(prefix);
}

QString TdmConnect::GetClientName()
{
    return ReadSoftClientName(ADOConnection.get());
}

// --- Display-text handlers (core/UDisplayFormat) ----------------------------------------------------------

void TdmConnect::CurrencyGetText(TField *Sender, QString &Text, bool DisplayText)
{
    dispfmt::CurrencyGetText(Sender, Text, DisplayText);
}

void TdmConnect::IntegerGetText(TField *Sender, QString &Text, bool DisplayText)
{
    dispfmt::IntegerGetText(Sender, Text, DisplayText);
}

void TdmConnect::BooleanGetText(TField *Sender, QString &Text, bool DisplayText)
{
    dispfmt::BooleanGetText(Sender, Text, DisplayText);
}

void TdmConnect::DateTimeGetText(TField *Sender, QString &Text, bool DisplayText)
{
    dispfmt::DateTimeGetText(Sender, Text, DisplayText);
}

// --- Handlers of the module's data sets ------------------------------------------------------------------

void TdmConnect::tbuserAfterOpen(TDataSet *DataSet)
{
    // A users table without this column is accepted; the handler is then simply not attached.
    if (TField *f = DataSet->FindField(QStringLiteral("isadmin")))
        f->OnGetText = &TdmConnect::BooleanGetText;
}

// --- Schema services -----------------------------------------------------------------------------------------

TSchemaServices TdmConnect::Schema() const
{
    // Made anew for each call, so it carries the mode as it is at that moment and the module keeps
    // no second copy of it.
    return TSchemaServices(ADOConnection.get(), *m_sqlFunc, IsServerMode());
}

QString TdmConnect::ScriptDataDir() const
{
    return Schema().ScriptDataDir();
}

QString TdmConnect::TriggerScriptDir() const
{
    return Schema().TriggerScriptDir();
}

QString TdmConnect::StoredProcScriptDir() const
{
    return Schema().StoredProcScriptDir();
}

bool TdmConnect::TableExists(const QString &table)
{
    return Schema().TableExists(table);
}

bool TdmConnect::IsView(const QString &name)
{
    return Schema().IsView(name);
}

bool TdmConnect::FieldExists(const QString &table, const QString &field)
{
    return Schema().FieldExists(table, field);
}

void TdmConnect::AddFieldIfMissing(const QString &table, const QString &field, const QString &definition)
{
    Schema().AddFieldIfMissing(table, field, definition);
}

void TdmConnect::RenameField(const QString &table, const QString &oldField, const QString &definition,
                             const QString &newField)
{
    Schema().RenameField(table, oldField, definition, newField);
}

bool TdmConnect::RecreateTable(const QString &table)
{
    return Schema().RecreateTable(table);
}

void TdmConnect::DropTableIfExists(const QString &table)
{
    Schema().DropTableIfExists(table);
}

void TdmConnect::EnsureServerExtensions()
{
    Schema().EnsureServerExtensions();
}

void TdmConnect::CreateMissingTables(const QString &database)
{
    Schema().CreateMissingTables(database);
}

void TdmConnect::RemoveDuplicateRows(const QString &table)
{
    Schema().RemoveDuplicateRows(table);
}

// --- Statement builders (core/UStatementBuilder) ------------------------------------------------------------

QStringList TdmConnect::IncludedFields(const QString &table)
{
    return stmtbuild::IncludedFields(ADOConnection.get(), table);
}

QString TdmConnect::BuildInsertSql(const QString &table)
{
    return stmtbuild::BuildInsertSql(ADOConnection.get(), table);
}

QString TdmConnect::BuildUpdateSql(const QString &table)
{
    return stmtbuild::BuildUpdateSql(ADOConnection.get(), table);
}

QString TdmConnect::BuildFieldList(const QString &table)
{
    return stmtbuild::BuildFieldList(ADOConnection.get(), table);
}

TqvTransaction::TqvTransaction() : TqvTransaction(ConnectModule().ADOConnection.get()) {}

// The level returned by BeginTrans is remembered to recognise this transaction later. The
// connection member must stay declared before the level member, because members are initialised in
// declaration order and the level is obtained through the connection.
TqvTransaction::TqvTransaction(TADOConnection *connection)
    : m_connection(connection->ForCurrentThread()), m_level(m_connection->BeginTrans())
{
}

TqvTransaction::~TqvTransaction()
{
    if (!Open())
        return;
    // This may run while another exception is unwinding the stack, where a second one would end
    // the program, so everything is caught.
    try {
        m_connection->RollbackTrans();
    } catch (...) {
    }
}

// Not yet committed or rolled back, and the connection still inside it (a commit or rollback that failed, or
// a connection that broke, may have ended it already).
bool TqvTransaction::Open() const
{
    // Example: a save point begun at level 2 counts as ended once the connection reports level 1,
    // and a rollback then would hit the enclosing transaction instead.
    return !m_over && m_connection->TransactionLevel() >= m_level;
}

void TqvTransaction::Commit()
{
    // Set before the commit, so that when the commit raises, the destructor does not attempt a
    // rollback on top of it.
    m_over = true;
    m_connection->CommitTrans();
}

void TqvTransaction::Rollback()
{
    // A second call, or one after Commit, does nothing.
    if (!Open())
        return;
    m_over = true;
    m_connection->RollbackTrans();
}

void QvTransaction(const std::function<void()> &work)
{
    TqvTransaction transaction;
    // An exception from the work skips the commit and travels on to the caller; the rollback
    // happens as the scope is left.
    work();
    transaction.Commit();
}

bool ReadFirstRow(TADOQuery &query, const QString &sql, const std::function<void(TDataSet *)> &read,
                  const TParameters *params)
{
    // The query may still hold an earlier result; it is closed before its statement is replaced.
    query.Close();
    query.SQL.SetText(sql);
    bool found = false;
    try {
        AssignSqlParams(&query.Parameters, params);
        query.Open();
        // An empty result is no error: the reader is not called and the function returns false.
        // Rows after the first are ignored.
        if (!query.IsEmpty()) {
            read(&query);
            found = true;
        }
    } catch (...) {
        // Closed before rethrowing, so the caller gets the query back closed on this path as well.
        query.Close();
        throw;
    }
    query.Close();
    return found;
}

// The query must run on the module's connection for the calling thread. The transaction and the
// delete go there, and a row appended through a different connection would not be undone with
// them.
void ReplaceSingleRow(TADOQuery &query, const QString &table, const std::function<void(TDataSet *)> &write)
{
    query.Close();
    QvTransaction([&] {
        g_SqlFunc->ExecSql(QStringLiteral(" delete from %1 ").arg(table));
        query.SQL.SetText(QStringLiteral(" select * from %1 ").arg(table));
        try {
            query.Open();
            query.Append();
            write(&query);
            query.Post();
        } catch (...) {
            // The query is closed first, then the exception leaves the work and the transaction
            // rolls back, which brings the deleted rows back.
            query.Close();
            throw;
        }
        query.Close();
    });
}
