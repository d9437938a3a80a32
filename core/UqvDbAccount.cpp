/*
 * Keeps the server login settings and the current account-set record, and applies the rules of the
 * account-set list's data set. Login settings live in the registry and the password in a separate
 * owner-only file; reading them falls back to defaults on failure, while saving raises to the
 * caller. A TqvDbAccount carries the same fields between DBAccount.ini, a data set row and an HTML
 * hint. AccountBeforePost loads the row into such a record to check it before numbering a new one.
 * The program shares one instance of each class, g_LoginParam and g_DbAccount.
 */
#include "core/UqvDbAccount.h"

#include "core/UqvInstallSettings.h"
#include "core/Uqvsqlfunc.h"
#include "platform/UqvFolders.h"
#include "platform/UqvIniFile.h"
#include "platform/UqvRegistry.h"
#include "platform/db/UDataSet.h"
#include "platform/db/UField.h"
#include "ui/html/UqvHtmlEscape.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TLoginParam g_LoginParam;
TqvDbAccount g_DbAccount;

namespace {

const char16_t kIniSection[] = u"CurDBAccount";

QString Section()
{
    return QString::fromUtf16(kIniSection);
}

// Writes the file so that only its owner may read it: a new file of mode 0600 replaces the old one.
void WriteOwnerOnlyFile(const QString &path, const QByteArray &content)
{
    const QByteArray target = QFile::encodeName(path);
    // The temporary file lies beside the target, so the rename stays within one file system and
    // replaces the old file in one step.
    const QByteArray temp = target + ".tmp";
    ::unlink(temp.constData());
    // A leftover temporary file was unlinked just before; O_EXCL and O_NOFOLLOW then refuse a name
    // that has reappeared or is a link. The umask can only take bits away from 0600, and fchmod
    // sets the exact mode.
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw Exception(QStringLiteral("Unable to write to %1").arg(path));
    ::fchmod(fd, 0600);
    qsizetype done = 0;
    bool ok = true;
    // write may accept only part of the data: if 4 of 10 bytes are taken, the next round offers
    // the remaining 6 from offset 4.
    while (ok && done < content.size()) {
        const ssize_t n = ::write(fd, content.constData() + done, static_cast<size_t>(content.size() - done));
        // A signal interrupted the call before anything was written, so the same bytes are tried
        // again.
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 counts as failure too; otherwise the loop could spin without progress.
        ok = n > 0;
        if (ok)
            done += n;
    }
    // The content must reach the disk before the rename, or a crash could leave the final name on
    // an incomplete file.
    ok = ok && ::fsync(fd) == 0;
    // close stands first in the expression so that the descriptor is released even when an earlier
    // step failed.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.constData(), target.constData()) == 0;
    // The old target is still in place here, because the rename is the last step and did not
    // succeed.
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
    // lstat does not follow links, so a link, a directory or a missing file all count as "no
    // password file" and raise nothing.
    if (::lstat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return QString();
    if (st.st_uid != ::getuid())
        throw Exception(QStringLiteral("The password file %1 belongs to another user.").arg(path));
    // 077 selects the group and other bits: 0644 gives 044 and is tightened, 0600 gives 0 and is
    // left alone.
    if ((st.st_mode & 077) != 0)
        ::chmod(name.constData(), 0600);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("The password file %1 cannot be read.").arg(path));
    *found = true;
    // With found set, an empty file means a stored empty password, and the caller does not look in
    // the registry.
    return QString::fromUtf8(file.readAll());
}

} // namespace

// --- TLoginParam --------------------------------------------------------------------------------------

TLoginParam::TLoginParam() = default;

// A maintenance database name set through SetMasterDatabaseName survives this, as does UseServer.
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
        // A static function has no object of its own, so a temporary one supplies the key path.
        if (!reg.OpenKeyReadOnly(TLoginParam().KeyPath()))
            return false;
        return reg.ValueExists(QStringLiteral("UseServer")) && reg.ReadInteger(QStringLiteral("UseServer")) != 0;
    } catch (const Exception &) {
        return false;
    }
}

void TLoginParam::ReadFromRegistry()
{
    // Read outside the try block, so a failure among the other settings does not change which
    // edition is used.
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
        // The registry value is considered only when there is no password file, so an old value
        // cannot override a newer password.
        if (!found && reg.ValueExists(QStringLiteral("Password"))) {
            // An older installation kept the password as Base64 text in the registry: move it.
            const QByteArray stored = reg.ReadString(QStringLiteral("Password")).trimmed().toLatin1();
            const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
                stored, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
            // Text that is not valid Base64 leaves the password empty and writes no file; "YWJj"
            // would give "abc".
            if (decoded) {
                Password = QString::fromUtf8(*decoded);
                WriteOwnerOnlyFile(PasswordFileName(), Password.toUtf8());
            }
            // Not reached when writing the file raised, so the registry copy remains for the next
            // attempt.
            reg.DeleteValue(QStringLiteral("Password"));
        }
        reg.CloseKey();
    } catch (const Exception &) {
        // Replaces everything read so far, so that a failure halfway does not leave a mix of
        // stored and default settings.
        SetDefaults();
    }
}

// The registry values are stored first and the password file last, so an exception from the file
// arrives when the registry already holds the new settings.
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
    // An empty password is represented by the absence of the file; removing it also keeps the
    // previous password from being read again.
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

// The fields are listed by hand here and in the copy constructor; a new field has to be added to
// both to be copied.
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
    // An invalid time stands for "unknown"; SaveToDataSet then clears the field.
    CreateTime = QDateTime();
}

// CreateTime is not kept in the ini file, so the object retains the value it had before.
void TqvDbAccount::ReadCurrent()
{
    TIniFile ini(GetIniFileName());
    AccountId = ini.ReadInteger(Section(), QStringLiteral("AccountId"), 0);
    AccountName = ini.ReadString(Section(), QStringLiteral("AccountName"), QStringLiteral("默认帐套"));
    DataBaseName = ini.ReadString(Section(), QStringLiteral("DataBaseName"), QStringLiteral("TesmoraDULV"));
    strMemo = ini.ReadString(Section(), QStringLiteral("strMemo"), QStringLiteral("系统默认使用的帐套"));
    // Missing keys have already taken their defaults above, so this catches keys that are present
    // but blank. Name and database are replaced together: "A" with a blank database becomes the
    // default pair, so that a name is not joined to a database it does not belong to.
    if (DataBaseName.trimmed().isEmpty() || AccountName.trimmed().isEmpty()) {
        AccountName = QStringLiteral("默认帐套");
        DataBaseName = QStringLiteral("TesmoraDULV");
        strMemo = QStringLiteral("系统默认使用的帐套");
        // Written back so that the next read finds complete values.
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
    // Without an open data set the object keeps its current values.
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

// The name and the memo are free text placed inside markup, so both pass through HtmlEscape first.
QString TqvDbAccount::GetHintHtml() const
{
    return QStringLiteral("<center><h4>帐套信息</h4><br><hr color=red></center><br>") +
           QStringLiteral("帐套名称：<a>") + HtmlEscape(AccountName) + QStringLiteral("</a><br>") +
           QStringLiteral("<br>") + QStringLiteral("帐套说明：<a>") + HtmlEscape(strMemo) + QStringLiteral("</a><br>") +
           QStringLiteral("<center><hr color=red></center>");
}

// --- The account-set list's data set --------------------------------------------------------------------

int NextAccountId(TqvSqlFunc &master)
{
    // Gaps are not refilled: with the ids 1, 2 and 7 the next one is 8.
    return master.QueryInt(QStringLiteral(" select max(AccountId) as maxid from QvDBAccount ")) + 1;
}

void SetAccountFieldLabels(TDataSet *dataSet)
{
    if (!dataSet || !dataSet->Active())
        return;
    // A width of 0 leaves the field's display width as it is; both rows that use it are hidden
    // columns.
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
        // Columns the query did not deliver are skipped, so the table may list more fields than
        // the data set has.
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

void AccountBeforePost(TDataSet *dataSet, const std::function<int()> &nextAccountId,
                       const std::function<QDateTime()> &now)
{
    TqvDbAccount row;
    row.LoadFromDataSet(dataSet);
    // LoadFromDataSet has already trimmed the names, so one made only of spaces is rejected like
    // an empty one.
    if (row.AccountName.trimmed().isEmpty())
        throw Exception(QStringLiteral("帐套名称不能为空。"));
    if (row.DataBaseName.trimmed().isEmpty())
        throw Exception(QStringLiteral("数据库名称不能为空。"));
    // Runs after the checks, so a rejected row does not ask for a number. An edited row keeps its
    // id and creation time, while a new row has whatever it held in these two fields overwritten.
    if (dataSet->State() == dsInsert) {
        dataSet->FieldByName(QStringLiteral("AccountId"))->SetAsInteger(nextAccountId());
        dataSet->FieldByName(QStringLiteral("CreateTime"))->SetAsDateTime(now());
    }
}
