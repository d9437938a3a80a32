#pragma once
// Phone groups (tables groupname and groupuser) and phone accounts (tel_zhanghao): the record operations
// behind the group window and the account window. Each takes values, checks, runs in one transaction and
// returns or raises; a rule the operator can meet comes back as a refusal (control + text).
//
//     if (const TqvRefusal r = AddFenZuUser(group, phone); r.IsRefused()) info(r.Text); // "分组用户中已有该用户"
//     AddAllPhonesToFenZu(group);        // the group ends with exactly one member per phone user
//     DeleteFenZu(group);                // members and group together
//     DeletePhoneAccounts({3, 7});       // the selected account rows by id
//     table->BeforePost = [](TDataSet *ds) { CheckPhoneAccountBeforePost(ds); }; // an account row's one check
//
// Member rows are copies of the phone user's PhoneNum and UserName taken when added.
#include "rating/UYueJieSuan.h"

#include <QString>
#include <QStringList>
#include <vector>

// "增加新组": the trimmed name must not be empty ("请输入分组名称。") nor taken ("已有该分组。").
TqvRefusal AddFenZu(const QString &name);
// The group and every member of it.
void DeleteFenZu(const QString &name);
// The phone user of the number (as JiXiangPeiZhi has it) as a member; refused with "请先增加分组!" without
// a group, "分组用户中已有该用户" when it is one already.
TqvRefusal AddFenZuUser(const QString &group, const QString &phoneNum);
void DeleteFenZuUser(const QString &group, const QString &phoneNum);
void ClearFenZu(const QString &group);
// Replaces the members by every phone user, in phone-number order.
TqvRefusal AddAllPhonesToFenZu(const QString &group);
// The group names in order, and the member phone numbers of a group in member order.
QStringList FenZuNames();
QStringList FenZuPhones(const QString &group);

// Before a tel_zhanghao row is stored: refuses (EqvRefused naming the field) an empty Account ("\"帐号\" 不能为
// 空。") and one that another row has already, compared trimmed and ignoring case ("\"帐号\" 5566 已经存在。"):
// a code on two rows would charge its calls to whichever row the rating met first.
void CheckPhoneAccountBeforePost(TDataSet *dataSet);

// The account rows of tel_zhanghao by id, all in one transaction; refused with "请选择要删除的帐号."
// when none is given. Returns the rows deleted.
int DeletePhoneAccounts(const std::vector<qint64> &ids, TqvRefusal *refusal = nullptr);
