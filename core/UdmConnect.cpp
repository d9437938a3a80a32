#include "core/UdmConnect.h"

#include "platform/db/UDbFormat.h"
#include "core/ULoginUser.h"
#include "core/UTmpTableMgr.h"
#include "core/UTraceInfo.h"
#include "platform/UqvClock.h"
#include "core/UqvDbAccount.h"
#include "core/UqvScriptRunner.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/Uqvsqlfunc.h"
#include "core/Uqvvexoappmgr.h"
#include "core/UDisplayFormat.h"
#include "core/UStatementBuilder.h"
#include "platform/db/USqlDialect.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QThread>

TdmConnect *dmConnect = nullptr;
TqvSqlFunc *g_SqlFunc = nullptr;

namespace {

bool HasOpt(int option)
{
    return g_App && g_App->HasRunOpt(option);
}

QString ScriptPath(const QString &folder, const QString &file)
{
    return folder + QLatin1Char('/') + file;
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
    m_sqlFunc->OnUseDatabase = [this](const QString &database) { SwitchDatabase(database); };
    SetupDataSets();

    if (IsServerMode()) {
        g_DbAccount.ReadCurrent();
        g_LoginParam.ReadFromRegistry();
    } else {
        g_DbAccount.AccountName = QStringLiteral("默认帐套");
    }
    if (HasOpt(roSqlServer) && !HasOpt(roSqlServerMaster)) {
        try {
            ADOConnection->Open();
        } catch (const Exception &e) {
            throw EConnSqlServer(ConnSqlServerText(ConnectFailureReasonText(e)));
        }
    }
    dmConnect = this;
    g_SqlFunc = m_sqlFunc.get();
    SetTraceOperatorProvider([]() { return CurrentOperatorName(); });
    m_trace = CreateTraceInfo(this);
}

TdmConnect::~TdmConnect()
{
    if (dmConnect == this) {
        SetTraceOperatorProvider(nullptr);
        dmConnect = nullptr;
        g_SqlFunc = nullptr;
    }
    delete m_trace; // writes its "left" line while the module still exists
    m_trace = nullptr;
    dsQvDBAccount.reset();
    dsbumen.reset();
    dsuser.reset();
    adoQvDBAccount.reset();
    AdoStoredProc.reset();
    tbbumen.reset();
    tbuser.reset();
    Query.reset();
    ADOQuery.reset();
    try {
        if (ADOConnection)
            ADOConnection->Close();
        if (m_masterConnection)
            m_masterConnection->Close();
    } catch (const Exception &) {
    }
}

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
    tbbumen->AfterOpen = [this](TDataSet *ds) { tbbumenAfterOpen(ds); };
    tbbumen->BeforePost = [this](TDataSet *ds) { tbbumenBeforePost(ds); };
    tbbumen->AfterPost = [this](TDataSet *ds) { tbbumenAfterPost(ds); };
    tbbumen->OnPostError = [this](TDataSet *ds, EDatabaseError &e, TDataAction &a) { tbbumenPostError(ds, e, a); };
    dsbumen = std::make_unique<TDataSource>(tbbumen.get());
    dsbumen->Name = QStringLiteral("dsbumen");

    adoQvDBAccount = std::make_unique<TADOQuery>();
    adoQvDBAccount->Name = QStringLiteral("adoQvDBAccount");
    adoQvDBAccount->AfterOpen = [](TDataSet *ds) { SetAccountFieldLabels(ds); };
    adoQvDBAccount->BeforePost = [](TDataSet *ds) { AccountBeforePost(ds); };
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

TSqlDialect TdmConnect::Dialect() const
{
    if (ADOConnection->Connected())
        return ADOConnection->Dialect();
    return IsServerMode() ? TSqlDialect::Postgres : TSqlDialect::Sqlite;
}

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
        connection->Execute(QStringLiteral("select count(*) from sqlite_master"));
    } catch (const Exception &) {
        const QString file = connection->DatabaseName();
        connection->Close();
        throw EDatabaseError(DamagedDatabaseFileText(file));
    }
}

void TdmConnect::CloseConnection()
{
    ADOConnection->Close();
}

void TdmConnect::ConnectToCurrentAccount()
{
    ADOConnection->Close();
    m_databaseOverride.clear();
    ADOConnection->Open();
}

void TdmConnect::SwitchDatabase(const QString &database)
{
    const QString target = ResolveDatabaseName(database);
    if (QThread::currentThread() != ADOConnection->OwnerThread())
        throw EDatabaseError(
            QStringLiteral("Only the main thread may change the connection's database (to '%1').").arg(target));
    if (ADOConnection->Connected() && ADOConnection->DatabaseName() == target)
        return;
    ADOConnection->Close();
    // The database the connection takes without a choice of its own: the account set's, or the maintenance
    // database in the administration mode.
    const QString usual =
        HasOpt(roSqlServerMaster) ? ResolveDatabaseName(QStringLiteral("master")) : g_DbAccount.DataBaseName.trimmed();
    m_databaseOverride = target == usual ? QString() : target;
    ADOConnection->Open();
}

TADOConnection *TdmConnect::MasterConnection()
{
    if (!IsServerMode())
        throw Exception(QStringLiteral("Account sets are kept on the database server only."));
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
    MasterConnection();
    return m_masterSqlFunc.get();
}

TADOQuery *TdmConnect::AccountQuery()
{
    TADOConnection *master = MasterConnection();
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
    TADOConnection *conn = connection->ForCurrentThread();
    TSqlRun run = conn->Run(QStringLiteral("select localtimestamp(0) as dtime"), QVariantList());
    QSqlQuery &q = run.Query();
    if (!q.next())
        throw EDatabaseError(QStringLiteral("The server did not tell its time."));
    const QVariant v = q.value(0);
    QDateTime result = v.typeId() == QMetaType::QDateTime ? v.toDateTime() : dbfmt::ParseDateTimeText(v.toString());
    result.setTimeSpec(Qt::LocalTime);
    return result;
}
} // namespace

QDateTime TdmConnect::GetServerTime()
{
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
    if (ADOConnection->IsPostgres() && IsServerMode()) {
        TADOConnection *conn = ADOConnection->ForCurrentThread();
        if (conn->InTransaction())
            throw Exception(QStringLiteral("The database cannot be compacted inside a transaction."));
        conn->Execute(QStringLiteral("VACUUM ANALYZE"));
        return;
    }
    ADOConnection->Close();
    CompactDatabaseFile(AccessDatabaseFileName());
}

// --- Folders and names -------------------------------------------------------------------------------------

QString TdmConnect::GetSystemDir()
{
    // The shared libraries of the system, nearest to the system folder of the original platform.
    return QStringLiteral("/usr/lib/");
}

QString TdmConnect::GetTempDir()
{
    QString path = QDir::tempPath();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

QString TdmConnect::MakeTempFileName(const QString &prefix)
{
    QTemporaryFile file(GetTempDir() + prefix + QStringLiteral("XXXXXX.tmp"));
    file.setAutoRemove(false);
    if (!file.open())
        throw Exception(QStringLiteral("Cannot create a temporary file in %1").arg(GetTempDir()));
    return file.fileName();
}

QString TdmConnect::GetClientName()
{
    TSoftClient client;
    const QString name = client.ClientName.trimmed();
    return name.isEmpty() ? QStringLiteral("xxxxxxxxxx") : name;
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
    if (TField *f = DataSet->FindField(QStringLiteral("isadmin")))
        f->OnGetText = &TdmConnect::BooleanGetText;
}

void TdmConnect::tbbumenAfterOpen(TDataSet *DataSet)
{
    SetDepartmentLabels(DataSet);
}

void TdmConnect::tbbumenBeforePost(TDataSet *DataSet)
{
    ValidateDepartment(DataSet);
}

void TdmConnect::tbbumenAfterPost(TDataSet *DataSet)
{
    TField *id = DataSet->FindField(QStringLiteral("Id"));
    const QVariant key = id ? id->Value() : QVariant();
    DataSet->Close();
    DataSet->Open();
    if (key.isValid())
        DataSet->Locate(QStringLiteral("Id"), key);
}

void TdmConnect::tbbumenPostError(TDataSet *DataSet, EDatabaseError &E, TDataAction &Action)
{
    Q_UNUSED(E);
    DataSet->Cancel();
    Action = daAbort;
}

// --- Schema services -----------------------------------------------------------------------------------------

QString TdmConnect::ScriptDataDir() const
{
    return GetScriptFolder(TqvScriptKind::TableScript, Dialect());
}

QString TdmConnect::TriggerScriptDir() const
{
    return GetScriptFolder(TqvScriptKind::TriggerScript, Dialect());
}

QString TdmConnect::StoredProcScriptDir() const
{
    return GetScriptFolder(TqvScriptKind::StoredProcScript, Dialect());
}

bool TdmConnect::TableExists(const QString &table)
{
    QStringList names;
    ADOConnection->GetTableNames(names);
    const QString wanted = table.trimmed();
    for (const QString &name : names)
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool TdmConnect::IsView(const QString &name)
{
    TADOConnection *conn = ADOConnection->ForCurrentThread();
    conn->Database();
    TqvSqlParams params;
    params.Add(QStringLiteral("name"), name.trimmed(), ftString);
    return m_sqlFunc->QueryInt(sqldialect::CountViewsNamed(conn->Dialect()), params) > 0;
}

bool TdmConnect::FieldExists(const QString &table, const QString &field)
{
    const TTableInfo info = ADOConnection->TableInfo(table.trimmed());
    return info.Find(field.trimmed()) != nullptr;
}

void TdmConnect::AddFieldIfMissing(const QString &table, const QString &field, const QString &definition)
{
    if (FieldExists(table, field))
        return;
    m_sqlFunc->ExecSql(QStringLiteral(" alter table  ") + table + QStringLiteral(" add ") + field + QLatin1Char(' ') +
                       definition);
}

void TdmConnect::RenameField(const QString &table, const QString &oldField, const QString &definition,
                             const QString &newField)
{
    const TTableInfo info = ADOConnection->TableInfo(table.trimmed());
    if (!info.exists)
        throw EDatabaseError(QStringLiteral("Table '%1' does not exist.").arg(table));
    if (info.Find(newField.trimmed()))
        return;
    const bool hadOld = info.Find(oldField.trimmed()) != nullptr;
    TADOConnection *conn = ADOConnection.get();
    if (!conn->InTransaction()) {
        // Statements prepared on the old columns go with the connection.
        conn->Close();
        conn->Open();
    }
    conn->BeginTrans();
    try {
        m_sqlFunc->ExecSql(QStringLiteral(" alter table  ") + table + QStringLiteral(" add ") + newField +
                           QLatin1Char(' ') + definition);
        if (hadOld) {
            m_sqlFunc->ExecSql(QStringLiteral(" update ") + table + QStringLiteral(" set ") + newField +
                               QStringLiteral(" = ") + oldField);
            m_sqlFunc->ExecSql(QStringLiteral(" alter table ") + table + QStringLiteral(" drop column ") + oldField);
        }
        conn->CommitTrans();
    } catch (const Exception &e) {
        if (conn->InTransaction()) {
            try {
                conn->RollbackTrans();
            } catch (const Exception &) {
            }
        }
        throw EDatabaseError(QStringLiteral("The column %1.%2 could not be renamed to %3:\r\n%4")
                                 .arg(table, oldField, newField, e.Message()));
    }
}

bool TdmConnect::RecreateTable(const QString &table)
{
    const QString path = FindScriptFile(ScriptDataDir(), table.trimmed() + QStringLiteral(".sql"));
    if (path.isEmpty())
        return false;
    TADOConnection *conn = ADOConnection.get();
    conn->BeginTrans();
    try {
        DropTableIfExists(table);
        RunSqlScriptFile(*m_sqlFunc, path);
        if (IsServerMode())
            RunTriggerScript(table);
        conn->CommitTrans();
    } catch (const Exception &) {
        if (conn->InTransaction()) {
            try {
                conn->RollbackTrans();
            } catch (const Exception &) {
            }
        }
        throw;
    }
    return true;
}

void TdmConnect::DropTableIfExists(const QString &table)
{
    if (!TableExists(table))
        return;
    if (IsView(table))
        m_sqlFunc->ExecSql(QStringLiteral("Drop View ") + table);
    else
        m_sqlFunc->ExecSql(QStringLiteral("Drop Table ") + table);
}

void TdmConnect::EnsureServerExtensions()
{
    if (Dialect() != TSqlDialect::Postgres)
        return;
    if (m_sqlFunc->QueryInt(QStringLiteral("select count(*) from pg_extension where extname = 'citext'")) == 0)
        m_sqlFunc->ExecSql(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"));
}

void TdmConnect::CreateMissingTables(const QString &database)
{
    if (Dialect() == TSqlDialect::Postgres) {
        m_sqlFunc->UseDatabase(database);
        EnsureServerExtensions();
    }
    QStringList names;
    ADOConnection->GetTableNames(names);
    QSet<QString> existing;
    for (const QString &name : names)
        existing.insert(name.toLower());
    TqvWaitCursor wait;
    const QString folder = ScriptDataDir();
    QStringList files;
    ListFiles(folder, files);
    for (const QString &file : files) {
        QString table = file.trimmed().toLower();
        const int dot = table.indexOf(QLatin1String(".sql"));
        if (dot >= 0)
            table.truncate(dot);
        const QString path = ScriptPath(folder, file);
        if (!existing.contains(table) && QFileInfo(path).isFile())
            RunSqlScriptFile(*m_sqlFunc, path);
    }
}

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

void TdmConnect::RemoveDuplicateRows(const QString &table)
{
    const QString columns = BuildFieldList(table);
    TADOConnection *conn = ADOConnection.get();
    TTmpTableMgr temp;
    conn->BeginTrans();
    try {
        const QString copy = temp.CreateTempTable(table);
        m_sqlFunc->ExecSql(QStringLiteral(" Insert into ") + copy + QLatin1Char('(') + columns + QLatin1Char(')') +
                           QStringLiteral(" select distinct ") + columns + QStringLiteral(" from ") + table);
        if (!RecreateTable(table))
            throw Exception(QStringLiteral("The table %1 has no script.").arg(table));
        m_sqlFunc->ExecSql(QStringLiteral(" insert into ") + table + QLatin1Char('(') + columns + QLatin1Char(')') +
                           QStringLiteral(" select distinct ") + columns + QStringLiteral(" from ") + copy);
        temp.DropAll();
        conn->CommitTrans();
    } catch (const Exception &) {
        if (conn->InTransaction()) {
            try {
                conn->RollbackTrans();
            } catch (const Exception &) {
            }
        }
        throw;
    }
}

void QvTransaction(const std::function<void()> &work)
{
    if (!dmConnect)
        throw Exception(QStringLiteral("TdmConnect instance does not exist."));
    TADOConnection *conn = dmConnect->ADOConnection->ForCurrentThread();
    const int level = conn->BeginTrans();
    try {
        work();
        conn->CommitTrans();
    } catch (...) {
        if (conn->TransactionLevel() >= level) {
            try {
                conn->RollbackTrans();
            } catch (const Exception &) {
            }
        }
        throw;
    }
}

bool ReadFirstRow(TADOQuery &query, const QString &sql, const std::function<void(TDataSet *)> &read,
                  const TParameters *params)
{
    query.Close();
    query.SQL.SetText(sql);
    bool found = false;
    try {
        AssignSqlParams(&query.Parameters, params);
        query.Open();
        if (!query.IsEmpty()) {
            read(&query);
            found = true;
        }
    } catch (...) {
        query.Close();
        throw;
    }
    query.Close();
    return found;
}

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
            query.Close();
            throw;
        }
        query.Close();
    });
}

// --- Data-set helpers ------------------------------------------------------------------------------------------

bool IsDataSetEmpty(TDataSet *dataSet)
{
    return !dataSet || !dataSet->Active() || dataSet->IsEmpty();
}

TDataSet *DataSetOf(TDataSource *source)
{
    return source ? source->DataSet() : nullptr;
}

void CloseDataSource(TDataSource *source)
{
    if (TDataSet *ds = DataSetOf(source); ds && ds->Active())
        ds->Close();
}

void SaveBookmark(TDataSet *dataSet, TBookmark *bookmark)
{
    if (!dataSet || !dataSet->Active())
        return;
    if (!bookmark)
        throw Exception(QStringLiteral("pBookmark can not be null."));
    *bookmark = dataSet->GetBookmark();
}

void RestoreBookmark(TDataSet *dataSet, const TBookmark *bookmark)
{
    if (!dataSet || !dataSet->Active() || !bookmark || bookmark->IsEmpty())
        return;
    if (dataSet->BookmarkValid(*bookmark))
        dataSet->GotoBookmark(*bookmark);
}

void RefreshDataSource(TDataSource *source, bool processMessages)
{
    TDataSet *ds = DataSetOf(source);
    if (!ds || !ds->Active())
        return;
    const TBookmark mark = ds->GetBookmark();
    if (ds->State() == dsEdit || ds->State() == dsInsert)
        ds->Cancel();
    source->SetEnabled(false);
    try {
        ds->Close();
        ds->Open();
    } catch (...) {
        source->SetEnabled(true);
        throw;
    }
    source->SetEnabled(true);
    if (processMessages)
        QvProcessMessages();
    ds->DisableControls();
    try {
        if (ds->BookmarkValid(mark))
            ds->GotoBookmark(mark);
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
}

void RefreshDataSet(TDataSet *dataSet)
{
    if (!dataSet || !dataSet->Active())
        return;
    if (dataSet->State() == dsEdit || dataSet->State() == dsInsert)
        dataSet->Cancel();
    const TBookmark mark = dataSet->GetBookmark();
    dataSet->Close();
    try {
        dataSet->Open();
    } catch (...) {
        if (dataSet->Active() && dataSet->BookmarkValid(mark))
            dataSet->GotoBookmark(mark);
        throw;
    }
    if (dataSet->BookmarkValid(mark))
        dataSet->GotoBookmark(mark);
}
