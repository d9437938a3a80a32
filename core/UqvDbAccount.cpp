#include "core/UqvDbAccount.h"
#include "ui/html/UqvHtmlEscape.h"

#include "platform/db/UADODataSet.h"
#include "core/UDBConnMgr.h"
#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "platform/UqvFolders.h"
#include "platform/UqvIniFile.h"
#include "core/UqvInstallSettings.h"
#include "platform/UqvRegistry.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/Uqvsqlfunc.h"
#include "core/Uqvvexoappmgr.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>

TLoginParam g_LoginParam;
TqvDbAccount g_DbAccount;

namespace {

const char16_t kIniSection[] = u"CurDBAccount";
std::atomic<bool> g_serverLoginVerified{false};
TInitialDataLoader g_initialDataLoader;

QString Section()
{
    return QString::fromUtf16(kIniSection);
}

// Writes the file so that only its owner may read it: a new file of mode 0600 replaces the old one.
void WriteOwnerOnlyFile(const QString &path, const QByteArray &content)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temp = target + ".tmp";
    ::unlink(temp.constData());
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw Exception(QStringLiteral("Unable to write to %1").arg(path));
    ::fchmod(fd, 0600);
    qsizetype done = 0;
    bool ok = true;
    while (ok && done < content.size()) {
        const ssize_t n = ::write(fd, content.constData() + done, static_cast<size_t>(content.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += n;
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.constData(), target.constData()) == 0;
    if (!ok) {
        ::unlink(temp.constData());
        throw Exception(QStringLiteral("Unable to write to %1").arg(path));
    }
}

// The password of the file (empty without one); a file that others could read is made owner-only.
QString ReadPasswordFile(bool *found)
{
    const QString path = TLoginParam::PasswordFileName();
    *found = false;
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return QString();
    if (st.st_uid != ::getuid())
        throw Exception(QStringLiteral("The password file %1 belongs to another user.").arg(path));
    if ((st.st_mode & 077) != 0)
        ::chmod(name.constData(), 0600);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("The password file %1 cannot be read.").arg(path));
    *found = true;
    return QString::fromUtf8(file.readAll());
}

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
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// Account-set databases are named by letters, digits and '_', beginning with a letter, so that the name
// is safe in connection strings and file names as well.
void CheckDatabaseName(const QString &name)
{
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
    TADOConnection *conn = dmConnect->ADOConnection.get();
    return conn->Connected() && conn->IsPostgres() && conn->DatabaseName().compare(database, Qt::CaseInsensitive) == 0;
}

void DropDatabase(const QString &database)
{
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

// --- TLoginParam --------------------------------------------------------------------------------------

TLoginParam::TLoginParam() = default;

void TLoginParam::SetDefaults()
{
    ServerName.clear();
    DatabaseName.clear();
    UserName = qvinstall::DefaultUserName();
    Password.clear();
    ConnProtocol = 0;
    LoginStyle = 0;
}

QString TLoginParam::PasswordFileName()
{
    return qvfolders::InUserDataFolder(QStringLiteral("DSN.pwd"));
}

QString TLoginParam::MasterDatabaseName() const
{
    return m_masterDatabase.isEmpty() ? qvinstall::MasterDatabase() : m_masterDatabase;
}

bool TLoginParam::ServerEditionChosen()
{
    try {
        TRegistry reg(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKeyReadOnly(TLoginParam().KeyPath()))
            return false;
        return reg.ValueExists(QStringLiteral("UseServer")) && reg.ReadInteger(QStringLiteral("UseServer")) != 0;
    } catch (const Exception &) {
        return false;
    }
}

void TLoginParam::ReadFromRegistry()
{
    UseServer = ServerEditionChosen();
    try {
        TRegistry reg(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(KeyPath(), true))
            throw Exception(QStringLiteral("Failed to open key %1").arg(KeyPath()));
        ServerName = reg.ReadString(QStringLiteral("ServerName"));
        DatabaseName = reg.ReadString(QStringLiteral("DatabaseName"));
        UserName = reg.ReadString(QStringLiteral("UserName"));
        ConnProtocol = reg.ReadInteger(QStringLiteral("ConnProtocol"));
        LoginStyle = reg.ReadInteger(QStringLiteral("LoginStyle"));
        bool found = false;
        Password = ReadPasswordFile(&found);
        if (!found && reg.ValueExists(QStringLiteral("Password"))) {
            // An older installation kept the password as Base64 text in the registry: move it.
            const QByteArray stored = reg.ReadString(QStringLiteral("Password")).trimmed().toLatin1();
            const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
                stored, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
            if (decoded) {
                Password = QString::fromUtf8(*decoded);
                WriteOwnerOnlyFile(PasswordFileName(), Password.toUtf8());
            }
            reg.DeleteValue(QStringLiteral("Password"));
        }
        reg.CloseKey();
    } catch (const Exception &) {
        SetDefaults();
    }
}

void TLoginParam::SaveToRegistry()
{
    TRegistry reg(HKEY_LOCAL_MACHINE);
    if (!reg.OpenKey(KeyPath(), true))
        throw Exception(QStringLiteral("Failed to open key %1").arg(KeyPath()));
    reg.WriteString(QStringLiteral("ServerName"), ServerName);
    reg.WriteString(QStringLiteral("DatabaseName"), DatabaseName);
    reg.WriteString(QStringLiteral("UserName"), UserName);
    reg.WriteInteger(QStringLiteral("ConnProtocol"), ConnProtocol);
    reg.WriteInteger(QStringLiteral("LoginStyle"), LoginStyle);
    reg.WriteInteger(QStringLiteral("UseServer"), UseServer ? 1 : 0);
    if (reg.ValueExists(QStringLiteral("Password")))
        reg.DeleteValue(QStringLiteral("Password"));
    reg.CloseKey();
    if (Password.isEmpty())
        QFile::remove(PasswordFileName());
    else
        WriteOwnerOnlyFile(PasswordFileName(), Password.toUtf8());
}

// --- TqvDbAccount ---------------------------------------------------------------------------------------

TqvDbAccount::TqvDbAccount() = default;
TqvDbAccount::~TqvDbAccount() = default;

TqvDbAccount::TqvDbAccount(const TqvDbAccount &other)
    : AccountId(other.AccountId), AccountName(other.AccountName), DataBaseName(other.DataBaseName),
      CreateTime(other.CreateTime), strMemo(other.strMemo)
{
}

TqvDbAccount &TqvDbAccount::operator=(const TqvDbAccount &other)
{
    AccountId = other.AccountId;
    AccountName = other.AccountName;
    DataBaseName = other.DataBaseName;
    CreateTime = other.CreateTime;
    strMemo = other.strMemo;
    return *this;
}

QString TqvDbAccount::GetIniFileName() const
{
    return qvfolders::InProgramFolder(QStringLiteral("DBAccount.ini"));
}

void TqvDbAccount::TakeDefaults()
{
    AccountId = 0;
    AccountName = QStringLiteral("默认帐套");
    DataBaseName = QStringLiteral("TesmoraDULV");
    strMemo = QStringLiteral("系统默认使用的帐套");
    CreateTime = QDateTime();
}

void TqvDbAccount::ReadCurrent()
{
    TIniFile ini(GetIniFileName());
    AccountId = ini.ReadInteger(Section(), QStringLiteral("AccountId"), 0);
    AccountName = ini.ReadString(Section(), QStringLiteral("AccountName"), QStringLiteral("默认帐套"));
    DataBaseName = ini.ReadString(Section(), QStringLiteral("DataBaseName"), QStringLiteral("TesmoraDULV"));
    strMemo = ini.ReadString(Section(), QStringLiteral("strMemo"), QStringLiteral("系统默认使用的帐套"));
    if (DataBaseName.trimmed().isEmpty() || AccountName.trimmed().isEmpty()) {
        AccountName = QStringLiteral("默认帐套");
        DataBaseName = QStringLiteral("TesmoraDULV");
        strMemo = QStringLiteral("系统默认使用的帐套");
        WriteCurrent();
    }
}

void TqvDbAccount::WriteCurrent() const
{
    TIniFile ini(GetIniFileName());
    ini.WriteInteger(Section(), QStringLiteral("AccountId"), AccountId);
    ini.WriteString(Section(), QStringLiteral("AccountName"), AccountName);
    ini.WriteString(Section(), QStringLiteral("DataBaseName"), DataBaseName);
    ini.WriteString(Section(), QStringLiteral("strMemo"), strMemo);
}

void TqvDbAccount::LoadFromDataSet(TDataSet *dataSet)
{
    if (!dataSet || !dataSet->Active())
        return;
    AccountId = dataSet->FieldByName(QStringLiteral("AccountId"))->AsInteger();
    AccountName = dataSet->FieldByName(QStringLiteral("AccountName"))->AsString().trimmed();
    DataBaseName = dataSet->FieldByName(QStringLiteral("DataBaseName"))->AsString().trimmed();
    CreateTime = dataSet->FieldByName(QStringLiteral("CreateTime"))->AsDateTime();
    strMemo = dataSet->FieldByName(QStringLiteral("strMemo"))->AsString().trimmed();
}

void TqvDbAccount::SaveToDataSet(TDataSet *dataSet) const
{
    dataSet->FieldByName(QStringLiteral("AccountId"))->SetAsInteger(AccountId);
    dataSet->FieldByName(QStringLiteral("AccountName"))->SetAsString(AccountName.trimmed());
    dataSet->FieldByName(QStringLiteral("DataBaseName"))->SetAsString(DataBaseName.trimmed());
    if (CreateTime.isValid())
        dataSet->FieldByName(QStringLiteral("CreateTime"))->SetAsDateTime(CreateTime);
    else
        dataSet->FieldByName(QStringLiteral("CreateTime"))->Clear();
    dataSet->FieldByName(QStringLiteral("strMemo"))->SetAsString(strMemo.trimmed());
}

bool TqvDbAccount::AccountNameExists() const
{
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
    q->SQL.SetText(QStringLiteral(" Select * from QvDBAccount where 1 = 0 "));
    q->Open();
    try {
        q->Append();
        SaveToDataSet(q);
        q->Post();
        AccountId = q->FieldByName(QStringLiteral("AccountId"))->AsInteger();
        CreateTime = q->FieldByName(QStringLiteral("CreateTime"))->AsDateTime();
    } catch (...) {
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
    if (DatabaseExists(DataBaseName) && !DatabaseListed())
        InsertAccountRow();
    TADOQuery *q = dmConnect->AccountQuery();
    q->DisableControls();
    try {
        q->Close();
        q->SQL.SetText(QStringLiteral(" select * from QvDBAccount order By AccountId "));
        q->Open();
        q->First();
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
    CheckDatabaseName(DataBaseName);
    CreateAccountTable();
    CheckAccountSetRight();
    if (DatabaseExists(DataBaseName))
        throw Exception(QStringLiteral("数据库 ") + DataBaseName + QStringLiteral(" 已经存在."));

    // CREATE DATABASE runs outside any transaction.
    Master().ExecSql(QStringLiteral("CREATE DATABASE ") + QuotedDatabase(DataBaseName) +
                     QStringLiteral(" ENCODING 'UTF8' TEMPLATE template0"));
    const TqvDbAccount previous = g_DbAccount;
    bool rowInserted = false;
    bool switched = false;
    try {
        InsertAccountRow();
        rowInserted = true;
        WriteCurrent();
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
            dmConnect->ADOConnection->Close();
        }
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
        DropDatabase(DataBaseName);
        DeleteAccountRow(AccountId);
        return true;
    } catch (const Exception &e) {
        QvShowError(e.Message());
        return false;
    }
}

QString TqvDbAccount::GetHintHtml() const
{
    return QStringLiteral("<center><h4>帐套信息</h4><br><hr color=red></center><br>") +
           QStringLiteral("帐套名称：<a>") + HtmlEscape(AccountName) + QStringLiteral("</a><br>") +
           QStringLiteral("<br>") + QStringLiteral("帐套说明：<a>") + HtmlEscape(strMemo) + QStringLiteral("</a><br>") +
           QStringLiteral("<center><hr color=red></center>");
}

// --- Free functions ------------------------------------------------------------------------------------

int NextAccountId()
{
    return Master().QueryInt(QStringLiteral(" select max(AccountId) as maxid from QvDBAccount ")) + 1;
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
    for (const QString &t : tables)
        if (t.compare(QLatin1String("QvDBAccount"), Qt::CaseInsensitive) == 0)
            return;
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

void SetAccountFieldLabels(TDataSet *dataSet)
{
    if (!dataSet || !dataSet->Active())
        return;
    struct Label {
        const char *field;
        const char16_t *label;
        int width;
        bool visible;
    };
    static const Label labels[] = {
        {"AccountId", u"帐套ID", 0, false},
        {"AccountName", u"帐套名称", 18, true},
        {"DataBaseName", u"数据库名称", 18, true},
        {"CreateTime", u"创建时间", 20, true},
        {"strMemo", u"说明", 0, false},
    };
    for (const Label &l : labels) {
        if (TField *f = dataSet->FindField(QLatin1String(l.field))) {
            f->SetDisplayLabel(QString::fromUtf16(l.label));
            if (l.width > 0)
                f->SetDisplayWidth(l.width);
            f->SetVisible(l.visible);
        }
    }
    if (TField *id = dataSet->FindField(QStringLiteral("Id")))
        id->SetVisible(false);
}

void AccountBeforePost(TDataSet *dataSet)
{
    TqvDbAccount row;
    row.LoadFromDataSet(dataSet);
    if (row.AccountName.trimmed().isEmpty())
        throw Exception(QStringLiteral("帐套名称不能为空。"));
    if (row.DataBaseName.trimmed().isEmpty())
        throw Exception(QStringLiteral("数据库名称不能为空。"));
    if (dataSet->State() == dsInsert) {
        dataSet->FieldByName(QStringLiteral("AccountId"))->SetAsInteger(NextAccountId());
        dataSet->FieldByName(QStringLiteral("CreateTime"))->SetAsDateTime(dmConnect->GetMasterServerTime());
    }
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
    g_LoginParam = saved;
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
        return false;
    }
    g_serverLoginVerified = true;
    return true;
}

bool TestServerConnection(const TLoginParam &settings, const QString &database, QString *result)
{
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
    g_initialDataLoader = std::move(loader);
}

void CompactDatabaseFile(const QString &databaseFile)
{
    if (!QFileInfo(databaseFile).isFile())
        throw Exception(QStringLiteral("数据库文件 %1 不存在，无法优化。").arg(databaseFile));
    try {
        TADOConnection conn(AccessConnectionString(databaseFile));
        conn.Open();
        conn.Execute(QStringLiteral("VACUUM"));
        conn.Close();
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("数据库 %1 优化失败：%2").arg(databaseFile, e.Message()));
    }
}

bool CompactAccessDatabase(const QString &databaseFile, const QString &password)
{
    Q_UNUSED(password);
    if (!QvAsk(QStringLiteral("确认要进行数据库优化吗?")))
        return false;
    CompactDatabaseFile(databaseFile);
    return true;
}
