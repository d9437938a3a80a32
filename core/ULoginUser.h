#pragma once
// Operators, user groups and rights: the logged-in operator g_LoginUser, the login, the rights checks
// every guarded action calls, the user groups with their rights rows, departments, the using
// organisation and the tax-kind names of the goods store.
//
// Tables: GuanLiYuan (administrators: strName, strPassword, bEncoded), Users (operators: strName, Dept,
// strPassword, UserGroup, isAdmin, bEncoded, OperatorId), UserGroup (UserGroup, StrMemo), CaoZuoQuanXian
// (UserGroup, MenuItemName, MenuItemCaption, MenuIndex, BCanUse, UserName), BuMenSheZhi (Id, BuMenName),
// SoftClient (one row). Names, groups and keys compare ignoring case.
//
// Checking a right before an action:
//     if (!g_LoginUser.CheckRight(QStringLiteral("NLvKeJieZhang"), action->text())) return;
//     if (g_LoginUser.HasRight(QStringLiteral("XiuGaiFangJia"))) priceEdit->setReadOnly(false);
//     record.Operator = g_LoginUser.GetOperatorIdOrName(); // raises while nobody is logged in
// Administrators pass every check; with nobody logged in every check refuses.
#include "core/UDepartment.h"   // TBuMenOpt, SetDepartmentLabels, AttachDepartmentEvents
#include "core/UOperatorName.h" // CurrentOperatorName
#include "core/UqvStringList.h"
#include "platform/Exception.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class TDataSet;
class QAction;
class QWidget;

class TLoginUser {
public:
    TLoginUser();

    QString strName;
    QString Dept;
    QString OperatorId;
    QString UserGroup;
    bool isAdmin = false;
    QString strPassword; // the stored form, never the password itself
    bool bEncoded = true;

    // Nobody logged in (the system is locked).
    void Clear();
    // strName, strPassword, Dept, UserGroup, isAdmin, bEncoded, OperatorId of the current row (texts trimmed).
    void AssignUserFromDataSet(TDataSet *dataSet);
    // The row of that name, administrators first; empty texts when there is none. The login state stays.
    void LoadUser(const QString &name);
    // Writes the record into the current row of a Users data set in insert or edit state. A new password
    // is stored in the hashed form; without one the stored form is written back as it is.
    void WriteUserToDataSet(TDataSet *dataSet, const std::optional<QString> &newPassword = std::nullopt) const;
    // Logs in when the name (ignoring the case of a-z) and the password match; a row in an older password
    // form is rewritten in the hashed form. A failure logs out whoever was logged in.
    bool Login(const QString &name, const QString &password);
    // True when the typed password is the record's stored one.
    bool PasswordMatches(const QString &typed) const;
    // Silent test of a right key (a main-menu item's name or another key).
    bool HasRight(const QString &key) const;
    // The test with its messages: the lock message while nobody is logged in, else the refusal naming the
    // action (its caption cut before the first "(").
    bool CheckRight(const QString &key, const QString &caption) const;
    // The job number, else the name; raises "系统已被锁定,请更换操作员。" while nobody is logged in.
    QString GetOperatorIdOrName() const;
    // Shows the lock message and gives false while nobody is logged in.
    bool CheckLoggedIn() const;
    bool IsLoggedIn() const { return m_loggedIn; }
    QDateTime LoginTime() const { return m_loginTime; }

private:
    void Publish() const;

    QDateTime m_loginTime;
    bool m_loggedIn = false;
};

extern TLoginUser g_LoginUser;

// --- Operators and administrators ---
// The built-in administrator's name.
QString BuiltInAdministratorName();
// Re-creates the missing GuanLiYuan, Users and CaoZuoQuanXian tables (with a notice each), makes sure
// the built-in administrator exists, then appends every operator name and then every administrator name.
void FillOperatorNames(QStringList &list);
// Stores a new password (hashed) for the administrator or operator of that name.
void ChangePassword(const QString &name, const QString &newPassword);
bool UserNameExists(const QString &name);
bool OperatorIdExists(const QString &operatorId);
// Re-creates the built-in administrator with the installation's initial password (one transaction).
void ResetAdministrator();
// ResetAdministrator when the administrator table has no built-in administrator; an existing one is
// left as it is.
void EnsureAdministrator();

// --- Tax kinds of the goods store ---
QString GetTaxKindName(int index);
int FindTaxKind(const QString &name);
void FillTaxKinds(QStringList &list);

// --- User groups and rights ---
class TqvUserGroup {
public:
    QString UserGroup;
    QString StrMemo;
    void LoadFromDataSet(TDataSet *dataSet);
    bool operator==(const TqvUserGroup &other) const; // both texts ignoring case
    bool operator!=(const TqvUserGroup &other) const { return !(*this == other); }
};

void FillUserGroupNames(QStringList &list);
void LoadUserGroups(TqvStringList<TqvUserGroup> &list);
// False, after the warning "用户分组 %s 已经存在。", when the name is taken.
bool AddUserGroup(const TqvUserGroup &group);
// Renames (and re-describes) the group in UserGroup, CaoZuoQuanXian and Users, in one transaction.
void UpdateUserGroup(const TqvUserGroup &group, const QString &oldName);
// Deletes the group and its rights rows in one transaction.
void DeleteUserGroup(const QString &name);
bool GetGroupRight(const QString &groupName, const QString &key);
bool UserGroupExists(const QString &name);
// Deletes the group's row for the menu item's name (its objectName) and, recursively, its sub-items';
// nothing for a null item, a separator or an item without a name.
void DeleteMenuRights(const QString &groupName, QAction *item);
// DeleteMenuRights for every top item of the menu (a QMenuBar or QMenu), when CaoZuoQuanXian exists.
void DeleteGroupMenuRights(const QString &groupName, QWidget *menu);

// One rights row as the rights window writes it.
struct TqvRightRow {
    QString MenuItemName;
    QString MenuItemCaption;
    int MenuIndex = 0;
    bool BCanUse = false;
};
// Replaces the group's rows of the given keys by the given rows, in one transaction (the rows of other
// keys stay).
void SaveGroupRights(const QString &groupName, const QList<TqvRightRow> &rows);
// Deletes the rows of per-operator rights of older databases (UserName not null).
void DeleteOperatorRightRows();

// --- Departments (the record and the data-set rules in core/UDepartment) ---
void FillDepartmentNames(QStringList &list);
// Before-post check of a department data set on the connection module's executor (core/UDepartment).
void ValidateDepartment(TDataSet *dataSet);

// --- The using organisation (one row of SoftClient) ---
class TSoftClient {
public:
    // Empty fields, then the stored row (when the connection module exists).
    TSoftClient();
    QString ClientName, Area, Address, PostCode, PhoneNum, FaxNum, WebSite, Email, ContactPerson;
    void LoadFromDataSet(TDataSet *dataSet);
    void SaveToDataSet(TDataSet *dataSet) const;
    // "%s   电话:%s    地址:%s" with ClientName, PhoneNum and Address.
    QString GetReportLine() const;
};
void LoadSoftClient(TSoftClient &client);
// Replaces the row by the record (texts trimmed) in one transaction.
void SaveSoftClient(const TSoftClient &client);
// The using organisation's name, "xxxxxxxxxx" when none is set.
QString SoftClientName();
