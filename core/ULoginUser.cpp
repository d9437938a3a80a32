/*
 * Signs operators in against the administrator and operator tables, keeps the current one in
 * g_LoginUser and answers what that person may do; it also maintains passwords, user groups, menu
 * rights and the row describing the using organisation. Database work goes through
 * ConnectModule(), directly or by way of Sql(). Login loads a row, checks the password and only
 * then marks the object as logged in, and the right checks depend on that mark. Group names link
 * groups, rights and operators, so renaming a group or replacing its rights runs in a transaction.
 */
#include "core/ULoginUser.h"

#include "core/USoftClientRow.h"
#include "core/UdmConnect.h"
#include "core/UqvDbAccount.h"
#include "core/UqvInstallSettings.h"
#include "core/UqvPasswordHash.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/Uqvsqlfunc.h"
#include "platform/db/UADODataSet.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

TLoginUser g_LoginUser;

namespace {

const char16_t kLockedText[] = u"系统已被锁定,请更换操作员。";

TqvSqlFunc &Sql()
{
    // ConnectModule() has to come first, because g_SqlFunc is dereferenced right after it.
    ConnectModule();
    return *g_SqlFunc;
}

// The table is created from its script when missing; true when it was.
bool RepairTable(const QString &table)
{
    TdmConnect &dm = ConnectModule();
    if (dm.TableExists(table))
        return false;
    // A table without a script raises instead of returning false, so false means that the table
    // was already there.
    if (!dm.RecreateTable(table))
        throw Exception(QStringLiteral("The table %1 is missing and has no script.").arg(table));
    return true;
}

// Points the SQL helper at the current account set's database before a user is looked up. Without
// g_App or the roSqlServer run option nothing is switched.
void UseAccountDatabase()
{
    if (g_App && g_App->HasRunOpt(roSqlServer))
        Sql().UseDatabase(g_DbAccount.DataBaseName);
}

// A missing field reads as empty text, so one loading routine can serve rows that lack some of the
// columns.
QString Text(TDataSet *ds, const char *field)
{
    TField *f = ds->FindField(QLatin1String(field));
    return f ? f->AsString().trimmed() : QString();
}

// A missing field and a null value both give the fallback instead of raising.
bool Flag(TDataSet *ds, const char *field, bool fallback)
{
    TField *f = ds->FindField(QLatin1String(field));
    return f && !f->IsNull() ? f->AsBoolean() : fallback;
}

} // namespace

// --- TLoginUser -------------------------------------------------------------------------------------------

TLoginUser::TLoginUser()
{
    // For g_LoginUser this runs during static initialisation and already calls
    // SetCurrentOperatorName through Publish().
    Clear();
}

void TLoginUser::Clear()
{
    strName.clear();
    Dept.clear();
    OperatorId.clear();
    UserGroup.clear();
    isAdmin = false;
    strPassword.clear();
    bEncoded = true;
    m_loginTime = QDateTime();
    m_loggedIn = false;
    Publish();
}

// Passes the name on only for the global object, so a temporary TLoginUser that looks up or edits
// a user does not replace the current operator. While nobody is logged in the name passed is
// empty.
void TLoginUser::Publish() const
{
    if (this != &g_LoginUser)
        return;
    SetCurrentOperatorName(m_loggedIn ? strName : QString());
}

// Leaves m_loggedIn and the login time alone: loading a row is not a login. The password is taken
// as stored, together with the bEncoded flag that tells how to read it.
void TLoginUser::AssignUserFromDataSet(TDataSet *dataSet)
{
    strName = Text(dataSet, "strName");
    strPassword = Text(dataSet, "strPassword");
    Dept = Text(dataSet, "Dept");
    UserGroup = Text(dataSet, "UserGroup");
    isAdmin = Flag(dataSet, "isAdmin", false);
    bEncoded = Flag(dataSet, "bEncoded", false);
    OperatorId = Text(dataSet, "OperatorId");
}

// Administrators are looked up first, so a name present in both tables is loaded as an
// administrator. An unknown name raises nothing but leaves strName empty, which Login and
// PasswordMatches test.
void TLoginUser::LoadUser(const QString &name)
{
    UseAccountDatabase();
    const QString trimmed = name.trimmed();
    TqvSqlParams count;
    count.Add(QStringLiteral("strName"), trimmed, ftString);
    const bool admin =
        Sql().QueryInt(QStringLiteral(" select count(*) as cnt from GuanLiYuan where strName = :strName "), count) > 0;
    TADOQuery q(ConnectModule().ADOConnection.get());
    q.Name = QStringLiteral("LoadUser");
    // Constants stand in for the department, group and operator id, and isAdmin is given as 1, so
    // that AssignUserFromDataSet can read either result in the same way.
    if (admin)
        q.SQL.SetText(QStringLiteral(" select strName, strPassword, bEncoded, '' as Dept, '' as UserGroup, "
                                     "'' as OperatorId, 1 as isAdmin from GuanLiYuan where strName = :strName "));
    else
        q.SQL.SetText(QStringLiteral(" select * from Users where strName = :strName "));
    q.Parameters.ParamByName(QStringLiteral("strName"))->SetAsString(trimmed);
    q.Open();
    if (q.IsEmpty()) {
        strName.clear();
        Dept.clear();
        OperatorId.clear();
        UserGroup.clear();
        strPassword.clear();
        isAdmin = false;
        bEncoded = false;
    } else {
        AssignUserFromDataSet(&q);
    }
    q.Close();
    // Reloading an operator who is already logged in publishes the name just read; before a login
    // an empty name is published.
    Publish();
}

// Fills the fields of the current row and does not post; the data set must already be in edit or
// insert state. Without a new password the stored text and its bEncoded flag are copied together,
// since one cannot be read without the other.
void TLoginUser::WriteUserToDataSet(TDataSet *dataSet, const std::optional<QString> &newPassword) const
{
    dataSet->FieldByName(QStringLiteral("strName"))->SetAsString(strName.trimmed());
    dataSet->FieldByName(QStringLiteral("Dept"))->SetAsString(Dept.trimmed());
    dataSet->FieldByName(QStringLiteral("UserGroup"))->SetAsString(UserGroup.trimmed());
    dataSet->FieldByName(QStringLiteral("isAdmin"))->SetAsBoolean(isAdmin);
    dataSet->FieldByName(QStringLiteral("OperatorId"))->SetAsString(OperatorId.trimmed());
    if (newPassword) {
        dataSet->FieldByName(QStringLiteral("strPassword"))->SetAsString(qvpassword::Hash(newPassword->trimmed()));
        dataSet->FieldByName(QStringLiteral("bEncoded"))->SetAsBoolean(true);
    } else {
        dataSet->FieldByName(QStringLiteral("strPassword"))->SetAsString(strPassword);
        dataSet->FieldByName(QStringLiteral("bEncoded"))->SetAsBoolean(bEncoded);
    }
}

bool TLoginUser::PasswordMatches(const QString &typed) const
{
    // The name test makes an object without a loaded user refuse even an empty password.
    return !strName.isEmpty() && qvpassword::Matches(typed, strPassword, bEncoded);
}

// Works in a fixed order: load the row, compare, renew an old stored password, then mark and
// publish. A failed load or a rejected password clears the object, so the previous operator does
// not stay logged in after it.
bool TLoginUser::Login(const QString &name, const QString &password)
{
    try {
        LoadUser(name);
    } catch (...) {
        Clear();
        throw;
    }
    const bool ok = !strName.isEmpty() && IsSameText(strName, name.trimmed()) && PasswordMatches(password);
    if (!ok) {
        Clear();
        return false;
    }
    if (!qvpassword::IsHashed(strPassword)) {
        // A password stored in an older form is stored hashed from now on.
        ChangePassword(strName, password);
        // Read again so that strPassword and bEncoded match the new hash; otherwise a later
        // WriteUserToDataSet would put the old text back.
        LoadUser(strName);
    }
    // Fetched before the mark is set, so a failure here does not turn m_loggedIn on.
    m_loginTime = ConnectModule().GetServerTime();
    m_loggedIn = true;
    // On a first login LoadUser published while the mark was still unset, so the name has to be
    // published again.
    Publish();
    return true;
}

// The tests go from cheap to costly: nobody logged in is refused, an administrator is allowed
// without a query, an operator without a group is refused, and otherwise the group's BCanUse for
// the key decides.
bool TLoginUser::HasRight(const QString &key) const
{
    if (!m_loggedIn)
        return false;
    if (isAdmin)
        return true;
    if (UserGroup.trimmed().isEmpty())
        return false;
    TqvSqlParams params;
    params.Add(QStringLiteral("UserGroup"), UserGroup.trimmed(), ftString);
    params.Add(QStringLiteral("MenuItemName"), key.trimmed(), ftString);
    return Sql().QueryInt(QStringLiteral(" select BCanUse from CaoZuoQuanXian "
                                         " where UserGroup = :UserGroup and MenuItemName = :MenuItemName "),
                          params) != 0;
}

// Gives the answer of HasRight and also tells the user why an action is refused, so a caller can
// simply stop on false.
bool TLoginUser::CheckRight(const QString &key, const QString &caption) const
{
    if (!m_loggedIn) {
        QvTell(QString::fromUtf16(kLockedText), TqvMsgIcon::Information);
        return false;
    }
    if (HasRight(key))
        return true;
    QString action = caption;
    // Drops a bracketed suffix such as a menu shortcut from the message: "退房(&T)" is reported as
    // "退房". A caption without a bracket is used whole.
    const int bracket = action.indexOf(QLatin1Char('('));
    if (bracket >= 0)
        action.truncate(bracket);
    QvTell(QStringLiteral("对不起，%1 没有 \"%2\" 的操作权限。").arg(strName, action), TqvMsgIcon::Error);
    return false;
}

// Raises when nobody is logged in, where CheckLoggedIn shows the message and returns false.
// LoadUser gives administrators an empty id, so for them the name is returned.
QString TLoginUser::GetOperatorIdOrName() const
{
    if (!m_loggedIn)
        throw Exception(QString::fromUtf16(kLockedText));
    return OperatorId.isEmpty() ? strName : OperatorId;
}

bool TLoginUser::CheckLoggedIn() const
{
    if (!m_loggedIn)
        QvTell(QString::fromUtf16(kLockedText), TqvMsgIcon::Information);
    return m_loggedIn;
}

// --- Operators and administrators -------------------------------------------------------------------------

QString BuiltInAdministratorName()
{
    return QStringLiteral("系统管理员");
}

void FillOperatorNames(QStringList &list)
{
    struct Repair {
        const char *table;
        const char16_t *first;
        const char16_t *second;
    };
    static const Repair repairs[] = {
        {"GuanLiYuan", u"没有找到管理员表，可能已被非法删除，系统已经重建该表。",
         u"通过系统验证后，应该修改系统管理员的口令。"},
        {"Users", u"没有找到操作员表，可能已被非法删除，系统已经重建该表！",
         u"通过系统验证后，需要重新建立操作员及权限。"},
        {"CaoZuoQuanXian", u"操作权限表不存在，可能已经被非法删除，系统已经重建该表。", u"需要重新设置操作员权限。"},
    };
    // Runs before the name queries because they need these tables; each table that had to be
    // rebuilt is reported in a message of its own.
    for (const Repair &r : repairs)
        if (RepairTable(QLatin1String(r.table)))
            QvTell(QString::fromUtf16(r.first) + QStringLiteral("\r\n\r\n") + QString::fromUtf16(r.second),
                   TqvMsgIcon::Information);
    Sql().QueryStrings(QStringLiteral(" select strName from Users "), QStringLiteral("strName"), list);
    // Placed before the administrators are listed, so the built-in one is in the table when it is
    // read.
    EnsureAdministrator();
    Sql().QueryStrings(QStringLiteral(" select strName from GuanLiYuan "), QStringLiteral("strName"), list);
}

// Picks the table as LoadUser does, administrators first, so the row changed is the one a login
// reads. A name in neither table matches no row of the update.
void ChangePassword(const QString &name, const QString &newPassword)
{
    TqvSqlParams params;
    params.Add(QStringLiteral("strName"), name.trimmed(), ftString);
    const bool admin =
        Sql().QueryInt(QStringLiteral(" select count(*) as cnt from GuanLiYuan where strName = :strName "), params) > 0;
    // Added to the list that already holds strName, which the update uses again in its where
    // clause.
    params.Add(QStringLiteral("strPassword"), qvpassword::Hash(newPassword), ftString);
    params.Add(QStringLiteral("bEncoded"), true, ftBoolean);
    Sql().ExecSql(QStringLiteral(" update %1 set strPassword = :strPassword, bEncoded = :bEncoded "
                                 " where strName = :strName ")
                      .arg(admin ? QStringLiteral("GuanLiYuan") : QStringLiteral("Users")),
                  params);
}

// Looks in both tables because a login by name does so too: the same name in each would hide the
// operator behind the administrator. A blank name counts as not existing and costs no query.
bool UserNameExists(const QString &name)
{
    if (name.trimmed().isEmpty())
        return false;
    TqvSqlParams params;
    params.Add(QStringLiteral("strName"), name.trimmed(), ftString);
    return Sql().QueryInt(QStringLiteral(" select count(*) from GuanLiYuan where strName = :strName "), params) > 0 ||
           Sql().QueryInt(QStringLiteral(" select count(*) from Users where strName = :strName "), params) > 0;
}

// A blank id counts as not taken, so this test lets several operators go without one;
// GetOperatorIdOrName then falls back to the name.
bool OperatorIdExists(const QString &operatorId)
{
    if (operatorId.trimmed().isEmpty())
        return false;
    TqvSqlParams params;
    params.Add(QStringLiteral("OperatorId"), operatorId.trimmed(), ftString);
    return Sql().QueryInt(QStringLiteral(" select count(*) from Users where OperatorId = :OperatorId "), params) > 0;
}

// Replaces the built-in administrator's row, which also puts its password back to the
// installation's initial one; administrators with other names keep their rows. Delete and insert
// share a transaction, so a failed insert does not lose the old row.
void ResetAdministrator()
{
    TqvSqlParams params;
    params.Add(QStringLiteral("strName"), BuiltInAdministratorName(), ftString);
    params.Add(QStringLiteral("strPassword"), qvpassword::Hash(qvinstall::AdminInitialPassword()), ftString);
    params.Add(QStringLiteral("bEncoded"), true, ftBoolean);
    QvTransaction([&params]() {
        Sql().ExecSql(QStringLiteral(" delete from GuanLiYuan where strName = :strName "), params);
        Sql().ExecSql(QStringLiteral(" insert into GuanLiYuan (strName, strPassword, bEncoded) "
                                     " values (:strName, :strPassword, :bEncoded) "),
                      params);
    });
}

void EnsureAdministrator()
{
    TqvSqlParams params;
    params.Add(QStringLiteral("strName"), BuiltInAdministratorName(), ftString);
    // Only a missing row leads to the reset; an existing one keeps its password.
    if (Sql().QueryInt(QStringLiteral(" select count(*) from GuanLiYuan where strName = :strName "), params) == 0)
        ResetAdministrator();
}

// --- Tax kinds --------------------------------------------------------------------------------------------

namespace {
// The position in this array is the index the functions below translate, so the order has to stay.
// GetTaxKindName and FindTaxKind also carry the count of three in their own code.
const char16_t *const kTaxKinds[] = {u"营业税", u"增值税", u"所得税"};
}

QString GetTaxKindName(int index)
{
    if (index < 0 || index > 2)
        return QString();
    return QString::fromUtf16(kTaxKinds[index]);
}

// Gives -1 for an unknown name, an index that GetTaxKindName turns into an empty text.
int FindTaxKind(const QString &name)
{
    for (int i = 0; i < 3; ++i)
        if (QString::fromUtf16(kTaxKinds[i]).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void FillTaxKinds(QStringList &list)
{
    // Offers the first two kinds for choosing; the third is still known to the two lookups above.
    list << GetTaxKindName(0) << GetTaxKindName(1);
}

// --- User groups and rights -------------------------------------------------------------------------------

void TqvUserGroup::LoadFromDataSet(TDataSet *dataSet)
{
    // A null or closed data set leaves the earlier values standing instead of clearing them.
    if (!dataSet || !dataSet->Active())
        return;
    UserGroup = Text(dataSet, "UserGroup");
    StrMemo = Text(dataSet, "StrMemo");
}

bool TqvUserGroup::operator==(const TqvUserGroup &other) const
{
    return UserGroup.compare(other.UserGroup, Qt::CaseInsensitive) == 0 &&
           StrMemo.compare(other.StrMemo, Qt::CaseInsensitive) == 0;
}

void FillUserGroupNames(QStringList &list)
{
    // Creates a missing table without a message to the user, unlike the repairs in
    // FillOperatorNames.
    RepairTable(QStringLiteral("UserGroup"));
    Sql().QueryStrings(QStringLiteral(" select distinct UserGroup from UserGroup order by UserGroup "),
                       QStringLiteral("UserGroup"), list);
}

void LoadUserGroups(TqvStringList<TqvUserGroup> &list)
{
    RepairTable(QStringLiteral("UserGroup"));
    TADOQuery q(ConnectModule().ADOConnection.get());
    q.SQL.SetText(QStringLiteral(" select * from UserGroup order by UserGroup "));
    q.FetchBlockSize = 0;
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        auto group = std::make_unique<TqvUserGroup>();
        group->LoadFromDataSet(&q);
        // Copied beforehand because arguments are evaluated in no fixed order: reading the name in
        // the same call could happen after the group was moved away.
        const QString key = group->UserGroup;
        list.AddObject(key, std::move(group));
    }
    q.Close();
}

bool UserGroupExists(const QString &name)
{
    TqvSqlParams params;
    params.Add(QStringLiteral("UserGroup"), name.trimmed(), ftString);
    return Sql().QueryInt(QStringLiteral(" select count(*) from UserGroup where UserGroup = :UserGroup "), params) > 0;
}

bool AddUserGroup(const TqvUserGroup &group)
{
    // A taken name is reported to the user here, so a caller needs no message of its own on false.
    if (UserGroupExists(group.UserGroup)) {
        QvTell(QStringLiteral("用户分组 %1 已经存在。").arg(group.UserGroup), TqvMsgIcon::Warning);
        return false;
    }
    TqvSqlParams params;
    params.Add(QStringLiteral("UserGroup"), group.UserGroup.trimmed(), ftString);
    params.Add(QStringLiteral("StrMemo"), group.StrMemo.trimmed(), ftString);
    Sql().ExecSql(QStringLiteral(" insert into UserGroup (UserGroup, StrMemo) values (:UserGroup, :StrMemo) "), params);
    return true;
}

// Rights and operators refer to a group by its name, so a rename has to reach three tables or the
// members would lose their rights. Renaming "A" to "B" turns "A" into "B" in UserGroup,
// CaoZuoQuanXian and Users; with the name unchanged, only the memo gets a new value.
void UpdateUserGroup(const TqvUserGroup &group, const QString &oldName)
{
    TqvSqlParams params;
    params.Add(QStringLiteral("UserGroup"), group.UserGroup.trimmed(), ftString);
    params.Add(QStringLiteral("StrMemo"), group.StrMemo.trimmed(), ftString);
    params.Add(QStringLiteral("OldName"), oldName.trimmed(), ftString);
    QvTransaction([&params]() {
        Sql().ExecSql(QStringLiteral(" update UserGroup set UserGroup = :UserGroup, StrMemo = :StrMemo "
                                     " where UserGroup = :OldName "),
                      params);
        Sql().ExecSql(QStringLiteral(" update CaoZuoQuanXian set UserGroup = :UserGroup where UserGroup = :OldName "),
                      params);
        Sql().ExecSql(QStringLiteral(" update Users set UserGroup = :UserGroup where UserGroup = :OldName "), params);
    });
}

// The rights go together with the group; left behind, they would pass to a group created later
// under the same name.
void DeleteUserGroup(const QString &name)
{
    TqvSqlParams params;
    params.Add(QStringLiteral("UserGroup"), name.trimmed(), ftString);
    QvTransaction([&params]() {
        Sql().ExecSql(QStringLiteral(" delete from UserGroup where UserGroup = :UserGroup "), params);
        Sql().ExecSql(QStringLiteral(" delete from CaoZuoQuanXian where UserGroup = :UserGroup "), params);
    });
}

// Reads the right of a named group directly, without the login and administrator tests that
// HasRight applies to the current operator.
bool GetGroupRight(const QString &groupName, const QString &key)
{
    TqvSqlParams params;
    params.Add(QStringLiteral("UserGroup"), groupName.trimmed(), ftString);
    params.Add(QStringLiteral("MenuItemName"), key.trimmed(), ftString);
    return Sql().QueryInt(QStringLiteral(" select BCanUse from CaoZuoQuanXian "
                                         " where UserGroup = :UserGroup and MenuItemName = :MenuItemName "),
                          params) != 0;
}

// Deletes the group's row for this item and then descends into its submenu. A separator or an item
// without an object name ends the walk at that point, so a submenu below an unnamed item is not
// visited.
void DeleteMenuRights(const QString &groupName, QAction *item)
{
    if (!item || item->isSeparator() || item->objectName().trimmed().isEmpty())
        return;
    TqvSqlParams params;
    params.Add(QStringLiteral("UserGroup"), groupName.trimmed(), ftString);
    params.Add(QStringLiteral("MenuItemName"), item->objectName().trimmed(), ftString);
    Sql().ExecSql(QStringLiteral(" delete from CaoZuoQuanXian where UserGroup = :UserGroup "
                                 " and MenuItemName = :MenuItemName "),
                  params);
    if (QMenu *sub = item->menu())
        for (QAction *child : sub->actions())
            DeleteMenuRights(groupName, child);
}

void DeleteGroupMenuRights(const QString &groupName, QWidget *menu)
{
    // Without the rights table there is nothing to delete, and the statements below would fail.
    // The menu comes as a QWidget, whose actions() serves a menu bar and a popup menu alike.
    if (!menu || !ConnectModule().TableExists(QStringLiteral("CaoZuoQuanXian")))
        return;
    for (QAction *item : menu->actions())
        DeleteMenuRights(groupName, item);
}

// Replaces the rights of the listed items and leaves the group's other rows as they are. The
// transaction brings the old rows back if an insert fails.
void SaveGroupRights(const QString &groupName, const QList<TqvRightRow> &rows)
{
    QvTransaction([&]() {
        for (const TqvRightRow &row : rows) {
            TqvSqlParams params;
            params.Add(QStringLiteral("UserGroup"), groupName.trimmed(), ftString);
            params.Add(QStringLiteral("MenuItemName"), row.MenuItemName.trimmed(), ftString);
            Sql().ExecSql(QStringLiteral(" delete from CaoZuoQuanXian where UserGroup = :UserGroup "
                                         " and MenuItemName = :MenuItemName "),
                          params);
        }
        // Starts after the deletes are finished, so a name listed twice does not have its first
        // new row removed by the second delete.
        for (const TqvRightRow &row : rows) {
            TqvSqlParams params;
            params.Add(QStringLiteral("UserGroup"), groupName.trimmed(), ftString);
            params.Add(QStringLiteral("MenuItemName"), row.MenuItemName.trimmed(), ftString);
            params.Add(QStringLiteral("MenuItemCaption"), row.MenuItemCaption, ftString);
            params.Add(QStringLiteral("MenuIndex"), row.MenuIndex, ftInteger);
            params.Add(QStringLiteral("BCanUse"), row.BCanUse, ftBoolean);
            Sql().ExecSql(QStringLiteral(" insert into CaoZuoQuanXian (UserGroup, MenuItemName, MenuItemCaption, "
                                         " MenuIndex, BCanUse) values (:UserGroup, :MenuItemName, "
                                         " :MenuItemCaption, :MenuIndex, :BCanUse) "),
                          params);
        }
    });
}

// Removes the rows tied to a single operator. The group rows written by SaveGroupRights do not
// fill UserName, so they stay as long as that column is null.
void DeleteOperatorRightRows()
{
    Sql().ExecSql(QStringLiteral(" delete from CaoZuoQuanXian where UserName is not null "));
}

// --- Departments ------------------------------------------------------------------------------------------

void FillDepartmentNames(QStringList &list)
{
    Sql().QueryStrings(QStringLiteral(" select distinct BuMenName from BuMenSheZhi order by BuMenName "),
                       QStringLiteral("BuMenName"), list);
}

// Runs the shared check with this unit's SQL helper, for callers that have none to hand over.
void ValidateDepartment(TDataSet *dataSet)
{
    ValidateDepartment(dataSet, Sql());
}

// --- The using organisation ---------------------------------------------------------------------------------

namespace {
// Pairs a column name with the member that holds its text. Loading, saving and the insert
// statement all walk the one table below, so a further column needs an entry there and a member in
// the class.
struct ClientColumn {
    const char *name;
    QString TSoftClient::*member;
};
const ClientColumn kClientColumns[] = {
    {"ClientName", &TSoftClient::ClientName},
    {"Area", &TSoftClient::Area},
    {"Address", &TSoftClient::Address},
    {"PostCode", &TSoftClient::PostCode},
    {"PhoneNum", &TSoftClient::PhoneNum},
    {"FaxNum", &TSoftClient::FaxNum},
    {"WebSite", &TSoftClient::WebSite},
    {"Email", &TSoftClient::Email},
    {"ContactPerson", &TSoftClient::ContactPerson},
};
} // namespace

TSoftClient::TSoftClient()
{
    // Without a connection module the object simply stays empty, since loading goes through
    // ConnectModule().
    if (dmConnect)
        LoadSoftClient(*this);
}

void TSoftClient::LoadFromDataSet(TDataSet *dataSet)
{
    // The pointer to member selects the text to fill; a column the data set lacks comes out empty.
    for (const ClientColumn &c : kClientColumns)
        this->*c.member = Text(dataSet, c.name);
}

void TSoftClient::SaveToDataSet(TDataSet *dataSet) const
{
    // FieldByName raises on a missing column, where loading accepts one. The data set must already
    // be in edit or insert state.
    for (const ClientColumn &c : kClientColumns)
        dataSet->FieldByName(QLatin1String(c.name))->SetAsString((this->*c.member).trimmed());
}

QString TSoftClient::GetReportLine() const
{
    // The three-argument arg() replaces the markers in one pass, so a "%2" inside the client's
    // name is not taken for a marker.
    return QStringLiteral("%1   电话:%2    地址:%3").arg(ClientName, PhoneNum, Address);
}

void LoadSoftClient(TSoftClient &client)
{
    ReadSoftClientRow(ConnectModule().ADOConnection.get(), [&client](TDataSet *ds) { client.LoadFromDataSet(ds); });
}

void SaveSoftClient(const TSoftClient &client)
{
    TqvSqlParams params;
    QStringList columns, markers;
    // Columns, markers and parameters grow in step, so the insert begins "ClientName, Area"
    // against ":ClientName, :Area" and each value meets its own column.
    for (const ClientColumn &c : kClientColumns) {
        params.Add(QLatin1String(c.name), (client.*c.member).trimmed(), ftString);
        columns << QLatin1String(c.name);
        markers << QLatin1Char(':') + QLatin1String(c.name);
    }
    const QString insert = QStringLiteral(" insert into SoftClient (%1) values (%2) ")
                               .arg(columns.join(QStringLiteral(", ")), markers.join(QStringLiteral(", ")));
    // The table is kept at one row by emptying it and inserting anew; the transaction keeps the
    // old row if the insert fails.
    QvTransaction([&]() {
        Sql().ExecSql(QStringLiteral(" delete from SoftClient "));
        Sql().ExecSql(insert, params);
    });
}

// Loads the row afresh through the constructor on each call, so a changed name is seen at once. An
// empty name, or no connection module, gives the row of x's.
QString SoftClientName()
{
    TSoftClient client;
    const QString name = client.ClientName.trimmed();
    return name.isEmpty() ? QStringLiteral("xxxxxxxxxx") : name;
}
