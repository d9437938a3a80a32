/*
 * Keeps phone groups, their members and phone accounts through SQL with bound parameters. Group
 * operations that can refuse run their database check and their write inside one QvTransaction;
 * the refusal is set in a variable outside the lambda and returned after it. Group names and phone
 * numbers are trimmed before binding, so check and write use the same key. The account check works
 * on a dataset row about to be posted and throws its refusal instead.
 */
#include "rating/UFenZu.h"

#include "core/UdmConnect.h"
#include "core/UqvRefusal.h"
#include "core/Uqvsqlfunc.h"
#include "platform/db/UField.h"

namespace {

int FenZuCount(const QString &sql, const TqvSqlParams &p)
{
    return g_SqlFunc->QueryInt(sql, p);
}

bool FenZuExists(const QString &group)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("groupname"), group.trimmed(), ftString);
    return FenZuCount(QStringLiteral(" select count(*) from groupname where groupname = :groupname "), p) > 0;
}

// The refusal of a group operation without the group; none when the group exists.
TqvRefusal NoFenZu(const QString &group)
{
    // A blank name is refused without a query.
    if (!group.trimmed().isEmpty() && FenZuExists(group))
        return {};
    return {QStringLiteral("groupname"), QStringLiteral("请先增加分组!")};
}

} // namespace

TqvRefusal AddFenZu(const QString &name)
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        return {QStringLiteral("groupname"), QStringLiteral("请输入分组名称。")};
    TqvRefusal refusal;
    QvTransaction([&] {
        if (FenZuExists(n)) {
            refusal = {QStringLiteral("groupname"), QStringLiteral("已有该分组。")};
            // Leaves only the lambda, before the insert; the refusal set above is returned once
            // QvTransaction is done.
            return;
        }
        TqvSqlParams p;
        p.Add(QStringLiteral("groupname"), n, ftString);
        g_SqlFunc->ExecSql(QStringLiteral(" insert into groupname (groupname) values (:groupname) "), p);
    });
    return refusal;
}

void DeleteFenZu(const QString &name)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("groupname"), name.trimmed(), ftString);
    QvTransaction([&] {
        // Members go first, so that between the two statements no member row names a group already
        // gone.
        g_SqlFunc->ExecSql(QStringLiteral(" delete from groupuser where groupname = :groupname "), p);
        g_SqlFunc->ExecSql(QStringLiteral(" delete from groupname where groupname = :groupname "), p);
    });
}

TqvRefusal AddFenZuUser(const QString &group, const QString &phoneNum)
{
    TqvRefusal refusal;
    QvTransaction([&] {
        if ((refusal = NoFenZu(group)).IsRefused())
            return;
        // One parameter set serves both the count and the insert below, which use the same two
        // names.
        TqvSqlParams p;
        p.Add(QStringLiteral("PhoneNum"), phoneNum.trimmed(), ftString);
        p.Add(QStringLiteral("groupname"), group.trimmed(), ftString);
        if (FenZuCount(QStringLiteral(" select count(PhoneNum) as cnt from groupuser  where PhoneNum=:PhoneNum "
                                      " and groupname=:groupname "),
                       p) > 0) {
            refusal = {QStringLiteral("PhoneNum"), QStringLiteral("分组用户中已有该用户")};
            return;
        }
        // The group comes from the parameter, number and user name from the phone user's row, so a
        // number without a row in JiXiangPeiZhi adds no member.
        g_SqlFunc->ExecSql(QStringLiteral(" insert into groupuser (groupname, PhoneNum, UserName) "
                                          " select :groupname, PhoneNum, UserName from JiXiangPeiZhi "
                                          " where PhoneNum = :PhoneNum "),
                           p);
    });
    return refusal;
}

void DeleteFenZuUser(const QString &group, const QString &phoneNum)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("PhoneNum"), phoneNum.trimmed(), ftString);
    p.Add(QStringLiteral("groupname"), group.trimmed(), ftString);
    g_SqlFunc->ExecSql(QStringLiteral(" delete from groupuser where groupname = :groupname and PhoneNum = :PhoneNum "),
                       p);
}

// Removes the members only: the row in groupname stays, so FenZuNames still lists the group,
// unlike after DeleteFenZu.
void ClearFenZu(const QString &group)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("groupname"), group.trimmed(), ftString);
    g_SqlFunc->ExecSql(QStringLiteral(" delete from groupuser where groupname = :groupname "), p);
}

TqvRefusal AddAllPhonesToFenZu(const QString &group)
{
    TqvRefusal refusal;
    QvTransaction([&] {
        if ((refusal = NoFenZu(group)).IsRefused())
            return;
        TqvSqlParams p;
        p.Add(QStringLiteral("groupname"), group.trimmed(), ftString);
        // The old members must go before the insert, or a phone user who was a member already
        // would be in the group twice.
        g_SqlFunc->ExecSql(QStringLiteral(" delete from groupuser where groupname = :groupname "), p);
        g_SqlFunc->ExecSql(QStringLiteral(" insert into groupuser (groupname, PhoneNum, UserName) "
                                          " select :groupname, PhoneNum, UserName from JiXiangPeiZhi "
                                          " order by PhoneNum "),
                           p);
    });
    return refusal;
}

QStringList FenZuNames()
{
    QStringList names;
    g_SqlFunc->QueryStrings(QStringLiteral(" select groupname from groupname order by groupname "),
                            QStringLiteral("groupname"), names);
    return names;
}

QStringList FenZuPhones(const QString &group)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("groupname"), group.trimmed(), ftString);
    QStringList phones;
    // Member order is the order of id, not of the number; a phone added singly later normally
    // comes after those already there.
    g_SqlFunc->QueryStrings(QStringLiteral(" select PhoneNum from groupuser where groupname = :groupname order by id "),
                            QStringLiteral("PhoneNum"), phones, p);
    return phones;
}

void CheckPhoneAccountBeforePost(TDataSet *ds)
{
    TField *account = ds->FieldByName(QStringLiteral("Account"));
    const QString code = account->AsString().trimmed();
    // Tested before the state is looked at, so a row with a blank code is refused even when the
    // edit touched another field.
    if (code.isEmpty())
        throw EqvRefused(FieldEmptyRefusal(account));
    const bool inserting = ds->State() == dsInsert;
    // An edit that changes only case or outer spaces, such as "ab12" to " AB12 ", does not count
    // as a change. The query below does not leave out the row being edited, so without this test
    // an unchanged code would find itself and be refused.
    const bool changed =
        ds->State() == dsEdit && account->OldValue().toString().trimmed().compare(code, Qt::CaseInsensitive) != 0;
    if (!inserting && !changed)
        return;
    TqvSqlParams p;
    // The code is already trimmed, so the query only lowers it, while the column needs both trim
    // and lower.
    p.Add(QStringLiteral("Account"), code, ftString);
    // Compared as the rating matches a keyed-in code: trimmed, ignoring case.
    const QString taken =
        QStringLiteral(" select count(*) from tel_zhanghao where lower(trim(Account)) = lower(:Account) ");
    if (g_SqlFunc->QueryInt(taken, p) > 0)
        throw EqvRefused(FieldTakenRefusal(account, code));
}

int DeletePhoneAccounts(const std::vector<qint64> &ids, TqvRefusal *refusal)
{
    // The refusal is written only in this case; with ids given, the caller's variable is left as
    // it was, and null is accepted in both cases.
    if (ids.empty()) {
        if (refusal)
            *refusal = {QStringLiteral("DBGrid1"), QStringLiteral("请选择要删除的帐号.")};
        return 0;
    }
    int deleted = 0;
    QvTransaction([&] {
        TADOConnection *conn = dmConnect->ADOConnection->ForCurrentThread();
        for (qint64 id : ids) {
            TqvSqlParams p;
            p.Add(QStringLiteral("id"), id, ftLargeint);
            // Adds up what the statements report, so the result can be lower than the number of
            // ids when some rows are already gone.
            deleted += conn->Execute(QStringLiteral(" delete from tel_zhanghao where id = :id "), p);
        }
    });
    return deleted;
}
