/*
 * Keeps account sets on the PostgreSQL server, each being one database plus one row in the list
 * table QvDBAccount. Statements on the server go through Master(), while the current set's own
 * database is reached over dmConnect's ADOConnection and recorded in g_DbAccount. Creating a set
 * makes the database, adds its row, switches the connection and builds the tables, undoing these
 * steps on failure; deleting drops the database before the row. The first set of an empty server
 * needs a successful VerifyServerLogin beforehand, later ones a logged-in operator with the right.
 */
#include "core/UqvDbAccountSets.h"

#include "core/UDBConnMgr.h"
#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/Uqvprompt.h"
#include "core/Uqvsqlfunc.h"
#include "core/Uqvvexoappmgr.h"
#include "platform/UqvFolders.h"
#include "platform/db/UADODataSet.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <atomic>

namespace {

// Set only by a successful VerifyServerLogin and cleared only by ForgetServerLogin;
// CheckAccountSetRight reads it while the list is empty.
std::atomic<bool> g_serverLoginVerified{false};
TInitialDataLoader g_initialDataLoader;

TqvSqlFunc &Master()
{
    if (!dmConnect)
        throw Exception(QStringLiteral("TdmConnect instance does not exist."));
    return *dmConnect->MasterSqlFunc();
}

// A database name as a delimited identifier (double quotes, inner quotes doubled).
QString QuotedDatabase(const QString &name)
{
    QString inner = name;
    // A database name cannot be bound as a parameter, so it is spliced into the statement: a"b
    // becomes "a""b". Quoting also keeps the letter case, which PostgreSQL would otherwise fold to
    // lower.
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// Account-set databases are named by letters, digits and '_', beginning with a letter, so that the name
// is safe in connection strings and file names as well.
void CheckDatabaseName(const QString &name)
{
    // One letter plus up to 62 more characters gives at most 63, the longest identifier PostgreSQL
    // keeps by default without cutting it.
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,62}$"));
    if (!valid.match(name).hasMatch())
        throw Exception(
            QStringLiteral("数据库名称 \"%1\" 不能使用：请以字母打头，只用字母、数字和下划线，不要使用汉字。")
                .arg(name));
}

// Creating or deleting account sets: an operator with the right NAccountManage; on an empty server the
// server login checked in this session.
void CheckAccountSetRight()
{
    // Once a set is listed, the operator's right decides alone and the server login is not asked
    // for.
    if (AnyAccountExists()) {
        if (!g_LoginUser.IsLoggedIn())
            throw Exception(QStringLiteral("系统已被锁定,请更换操作员。"));
        if (!g_LoginUser.HasRight(QStringLiteral("NAccountManage")))
            throw Exception(QStringLiteral("对不起，%1 没有 \"帐套管理\" 的操作权限。").arg(g_LoginUser.strName));
        return;
    }
    if (!ServerLoginVerified())
        throw Exception(QStringLiteral("创建第一个帐套前，请先用数据库服务器的登录名和口令登录。"));
}

void RequireServer()
{
    if (!dmConnect)
        throw Exception(QStringLiteral("TdmConnect instance does not exist."));
    if (!dmConnect->IsServerMode())
        throw Exception(QStringLiteral("Account sets are kept on the database server only."));
}

bool MainConnectionOn(const QString &database)
{
    // Uses dmConnect unchecked, so callers run RequireServer first.
    TADOConnection *conn = dmConnect->ADOConnection.get();
    return conn->Connected() && conn->IsPostgres() && conn->DatabaseName().compare(database, Qt::CaseInsensitive) == 0;
}

void DropDatabase(const QString &database)
{
    // PostgreSQL refuses to drop a database that still has sessions, so the program's own
    // connection to it is closed first. A database that is already gone is no error, which lets a
    // leftover row still be deleted.
    if (MainConnectionOn(database))
        dmConnect->ADOConnection->Close();
    if (DatabaseExists(database))
        Master().ExecSql(QStringLiteral("DROP DATABASE ") + QuotedDatabase(database));
}

void DeleteAccountRow(int accountId)
{
    TqvSqlParams params;
    params.Add(QStringLiteral("AccountId"), accountId, ftInteger);
    Master().ExecSql(QStringLiteral(" delete from QvDBAccount where AccountId = :AccountId "), params);
}

} // namespace

// --- The account-set operations of TqvDbAccount ------------------------------------------------------------

bool TqvDbAccount::AccountNameExists() const
{
    // On a new server the list table may not exist yet, and the count would fail without it.
    CreateAccountTable();
    TqvSqlParams params;
    params.Add(QStringLiteral("AccountName"), AccountName.trimmed(), ftString);
    return Master().QueryInt(QStringLiteral(" select count(AccountId) as cnt from QvDBAccount "
                                            " where lower(AccountName) = lower(:AccountName) "),
                             params) > 0;
}

bool TqvDbAccount::DatabaseListed() const
{
    CreateAccountTable();
    TqvSqlParams params;
    params.Add(QStringLiteral("DataBaseName"), DataBaseName.trimmed(), ftString);
    return Master().QueryInt(QStringLiteral(" select count(AccountId) as cnt from QvDBAccount "
                                            " where lower(DataBaseName) = lower(:DataBaseName) "),
                             params) > 0;
}

void TqvDbAccount::InsertAccountRow()
{
    CreateAccountTable();
    TADOQuery *q = dmConnect->AccountQuery();
    q->Close();
    // The condition is never true: the query brings the columns but no rows, enough to append one.
    q->SQL.SetText(QStringLiteral(" Select * from QvDBAccount where 1 = 0 "));
    q->Open();
    try {
        q->Append();
        SaveToDataSet(q);
        q->Post();
        // Read back from the posted row, because CreateAccountSet deletes by this AccountId when a
        // later step fails.
        AccountId = q->FieldByName(QStringLiteral("AccountId"))->AsInteger();
        CreateTime = q->FieldByName(QStringLiteral("CreateTime"))->AsDateTime();
    } catch (...) {
        // A failed Post can leave the new row pending; it is discarded before the query closes.
        if (q->State() == dsInsert)
            q->Cancel();
        q->Close();
        throw;
    }
    q->Close();
}

void TqvDbAccount::RefreshAccountList()
{
    RequireServer();
    CreateAccountTable();
    TakeDefaults();
    // A default database that exists without a row, for instance after the list table was newly
    // created, is put back on the list.
    if (DatabaseExists(DataBaseName) && !DatabaseListed())
        InsertAccountRow();
    TADOQuery *q = dmConnect->AccountQuery();
    q->DisableControls();
    try {
        q->Close();
        q->SQL.SetText(QStringLiteral(" select * from QvDBAccount order By AccountId "));
        q->Open();
        q->First();
        // Each row is loaded into this object, overwriting its fields. Delete moves the cursor to
        // the following row by itself, so Next is called only for rows that stay: with rows 1, 2,
        // 3 and the database of 2 gone, deleting 2 lands on 3.
        while (!q->Eof()) {
            LoadFromDataSet(q);
            if (DatabaseExists(DataBaseName))
                q->Next();
            else
                q->Delete();
        }
        q->Close();
    } catch (...) {
        q->Close();
        q->EnableControls();
        throw;
    }
    q->EnableControls();
}

void TqvDbAccount::CreateAccountSet()
{
    RequireServer();
    AccountName = AccountName.trimmed();
    DataBaseName = DataBaseName.trimmed();
    strMemo = strMemo.trimmed();
    if (AccountName.isEmpty())
        throw Exception(QStringLiteral("帐套名称不能为空。"));
    if (DataBaseName.isEmpty())
        throw Exception(QStringLiteral("数据库名称不能为空。"));
    // The checks up to here need no server statement, so a bad name is refused before anything is
    // created.
    CheckDatabaseName(DataBaseName);
    CreateAccountTable();
    CheckAccountSetRight();
    if (DatabaseExists(DataBaseName))
        throw Exception(QStringLiteral("数据库 ") + DataBaseName + QStringLiteral(" 已经存在."));

    // CREATE DATABASE runs outside any transaction.
    Master().ExecSql(QStringLiteral("CREATE DATABASE ") + QuotedDatabase(DataBaseName) +
                     QStringLiteral(" ENCODING 'UTF8' TEMPLATE template0"));
    const TqvDbAccount previous = g_DbAccount;
    // These two flags tell the handler below how far the work got, so that it undoes only what was
    // done.
    bool rowInserted = false;
    bool switched = false;
    try {
        InsertAccountRow();
        rowInserted = true;
        WriteCurrent();
        // Must precede ConnectToCurrentAccount, which takes its target from the current set.
        g_DbAccount = *this;
        switched = true;
        dmConnect->ConnectToCurrentAccount();
        RebuildDatabase(DataBaseName);
        QvSyncMainUi();
        if (g_initialDataLoader)
            g_initialDataLoader(qvfolders::InResourceFolder(QStringLiteral("data")));
    } catch (const Exception &) {
        // Leave the server as it was: the previous set current again, the new database and row gone.
        if (switched) {
            g_DbAccount = previous;
            try {
                previous.WriteCurrent();
            } catch (const Exception &) {
            }
            // The connection may be on the new database, which could not be dropped while in use.
            // It stays closed afterwards.
            dmConnect->ADOConnection->Close();
        }
        // If the drop fails, the row is kept too, so the remaining database stays listed. Errors
        // of the cleanup are swallowed so that the rethrow below reports the original failure.
        try {
            DropDatabase(DataBaseName);
            if (rowInserted)
                DeleteAccountRow(AccountId);
        } catch (const Exception &) {
        }
        throw;
    }
    QvTell(QStringLiteral("帐套 '") + AccountName + QStringLiteral("' 创建完毕。 "), TqvMsgIcon::Information);
    QvProcessMessages();
}

void TqvDbAccount::CreateDefaultAccountSet()
{
    TqvWaitCursor wait;
    // CreateAccountSet refuses an empty account or database name, so the defaults are taken first.
    TakeDefaults();
    CreateAccountSet();
}

void TqvDbAccount::MakeCurrent() const
{
    RequireServer();
    if (!DatabaseExists(DataBaseName))
        throw Exception(QStringLiteral("数据库 ") + DataBaseName + QStringLiteral(" 已经不存在。"));
    const TqvDbAccount previous = g_DbAccount;
    g_DbAccount = *this;
    try {
        dmConnect->ConnectToCurrentAccount();
    } catch (...) {
        g_DbAccount = previous;
        dmConnect->ADOConnection->Close();
        throw;
    }
    // Recorded only after the connection succeeded, so a set that cannot be opened is not written
    // as the current one.
    WriteCurrent();
    QvSyncMainUi();
}

bool TqvDbAccount::DeleteAccountSet()
{
    if (!QvAsk(QStringLiteral("确认删除帐套 %1 吗？").arg(AccountName)))
        return false;
    try {
        RequireServer();
        CheckAccountSetRight();
        // Database first: if the drop fails, the row remains and the set can be deleted again. If
        // only the row's deletion fails, RefreshAccountList removes it later.
        DropDatabase(DataBaseName);
        DeleteAccountRow(AccountId);
        return true;
    } catch (const Exception &e) {
        QvShowError(e.Message());
        return false;
    }
}

// --- Free functions ------------------------------------------------------------------------------------

int NextAccountId()
{
    return NextAccountId(Master());
}

bool AnyAccountExists()
{
    CreateAccountTable();
    return Master().QueryInt(QStringLiteral(" select count(AccountId) as cnt from QvDBAccount ")) > 0;
}

void CreateAccountTable()
{
    RequireServer();
    QStringList tables;
    dmConnect->MasterConnection()->GetTableNames(tables);
    // PostgreSQL folds the unquoted name in CREATE TABLE to qvdbaccount, so an exact comparison
    // would miss the existing table.
    for (const QString &t : tables)
        if (t.compare(QLatin1String("QvDBAccount"), Qt::CaseInsensitive) == 0)
            return;
    // The index on lower(DataBaseName) keeps Sales and SALES from both being listed. AccountName
    // has no such constraint; AccountNameExists is the check for it.
    Master().ExecSql(
        QStringLiteral("CREATE TABLE QvDBAccount (Id serial PRIMARY KEY, AccountId int NOT NULL UNIQUE, "
                       "AccountName varchar(100), DataBaseName varchar(100) NOT NULL, "
                       "CreateTime timestamp(0), strMemo text);\n"
                       "CREATE UNIQUE INDEX UX_QvDBAccount_DataBaseName ON QvDBAccount (lower(DataBaseName))"));
}

bool DatabaseExists(const QString &databaseName)
{
    TqvSqlParams params;
    params.Add(QStringLiteral("dbName"), databaseName.trimmed(), ftString);
    return Master().QueryInt(QStringLiteral(" select count(datname) as cnt from pg_database ") +
                                 QStringLiteral(" where lower(datname) = lower(:dbName) "),
                             params) > 0;
}

namespace {
// Opens and closes a connection to the database with the settings; the connection's error when it fails.
void ProbeServer(const TLoginParam &settings, const QString &database)
{
    // The connection-string builder reads g_LoginParam: it lends the settings for that moment.
    TLoginParam saved = g_LoginParam;
    g_LoginParam = settings;
    QString text;
    try {
        text = TMsSqlServerConnMgr(database).GetConnectionString();
    } catch (...) {
        g_LoginParam = saved;
        throw;
    }
    // Restored before the connection is tried, so a slow or failing Open never runs with the
    // borrowed settings in place.
    g_LoginParam = saved;
    // A separate connection, so the program's main one is left untouched.
    TADOConnection probe(text);
    probe.Open();
    probe.Close();
}
} // namespace

bool VerifyServerLogin(const QString &userName, const QString &password)
{
    TLoginParam settings = g_LoginParam;
    settings.UserName = userName.trimmed();
    settings.Password = password;
    settings.LoginStyle = 0;
    try {
        ProbeServer(settings, QStringLiteral("master"));
    } catch (const Exception &) {
        // An unreachable server gives false just as a wrong password does; TestServerConnection is
        // the one that tells the reason.
        return false;
    }
    g_serverLoginVerified = true;
    return true;
}

bool TestServerConnection(const TLoginParam &settings, const QString &database, QString *result)
{
    // Writes through result unchecked, so callers must pass a valid pointer.
    const auto failed = [&](const QString &text, const Exception &e) {
        // The reason in a sentence: the server, the database or the login, never the password.
        *result = text + QStringLiteral("\r\n\r\n") + QCoreApplication::translate("vexo", "原因：") +
                  ConnectFailureReasonText(e);
        return false;
    };
    if (settings.ServerName.trimmed().isEmpty()) {
        *result = QStringLiteral("请输入数据库服务器的名称或地址。");
        return false;
    }
    try {
        ProbeServer(settings, QStringLiteral("master"));
    } catch (const Exception &e) {
        return failed(QStringLiteral("连接数据库服务器失败。"), e);
    }
    // The server is probed before the database so that the message can tell which of them failed.
    // With a blank database name the server alone is tested.
    const QString name = database.trimmed();
    if (!name.isEmpty()) {
        try {
            ProbeServer(settings, name);
        } catch (const Exception &e) {
            return failed(QStringLiteral("已连接到数据库服务器，但无法打开当前帐套的数据库 %1。").arg(name), e);
        }
    }
    *result = QStringLiteral("连接成功。");
    return true;
}

bool ServerLoginVerified()
{
    return g_serverLoginVerified;
}
void ForgetServerLogin()
{
    g_serverLoginVerified = false;
}

void SetInitialDataLoader(TInitialDataLoader loader)
{
    // Replaces any earlier loader; an empty function turns initial loading off, since
    // CreateAccountSet tests it before the call.
    g_initialDataLoader = std::move(loader);
}
