// Operators, administrators, password forms, rights, user groups, departments and the organisation row.
#include "tests/core/TestDbCoreFixture.h"

#include "core/UqvInstallSettings.h"
#include "core/Uqvoemmgr.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <functional>

// Exercises login, rights and their master data against a test database, judging results through
// the called functions, through rows read back with SQL and through the messages collected in
// Prompt(). The helpers write operator rows with plain SQL, so a test can start from any stored
// password form. g_LoginUser is shared state: every Login replaces what later right checks read,
// so the order of calls inside a test matters. Refuse and Allow work as a pair around a change
// that must fail. Two tests at the end need no database and stand outside the fixture.
class DbLoginUser : public CoreSchemaDbTest {
protected:
    // An operator row in one of the stored password forms.
    void AddOperator(const QString &name, const QString &group, const QString &storedPassword, bool encoded,
                     const QString &operatorId = QString(), bool admin = false)
    {
        TqvSqlParams p;
        p.Add("strName", name).Add("Dept", QStringLiteral("前台")).Add("strPassword", storedPassword);
        p.Add("UserGroup", group).Add("isAdmin", admin, ftBoolean).Add("bEncoded", encoded, ftBoolean);
        p.Add("OperatorId", operatorId);
        // The password goes in exactly as passed, without hashing. Going through SaveOperator or
        // WriteUserToDataSet would leave no plain or base64 row to test.
        g_SqlFunc->ExecSql("insert into Users (strName, Dept, strPassword, UserGroup, isAdmin, bEncoded, OperatorId) "
                           "values (:strName, :Dept, :strPassword, :UserGroup, :isAdmin, :bEncoded, :OperatorId)",
                           p);
    }
    QString StoredPassword(const QString &table, const QString &name)
    {
        QStringList list;
        TqvSqlParams p;
        p.Add("strName", name);
        g_SqlFunc->QueryStrings("select strPassword from " + table + " where strName = :strName", "strPassword", list,
                                p);
        // value(0) gives an empty string when no row matched, so a missing row fails the caller's
        // check instead of reading past the list.
        return list.value(0);
    }
    void Grant(const QString &group, const QString &key, bool allowed)
    {
        // The key also serves as the caption. SaveGroupRights leaves rows with other keys alone,
        // so several Grant calls for one group add up.
        SaveGroupRights(group, {{key, key, 0, allowed}});
    }
    // A trigger that refuses one kind of write to the table, so that a change fails part-way.
    void Refuse(const QString &table, const QString &operation)
    {
        // A trigger in this dialect can only call a function, so the function comes first. Allow
        // drops the trigger but not the function, hence OR REPLACE for the next refusal.
        if (Pg()) {
            g_SqlFunc->ExecSql("CREATE OR REPLACE FUNCTION refuse_write() RETURNS trigger AS $$ "
                               "BEGIN RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql");
            // FOR EACH ROW fires only when a row is touched, so refusing UPDATE or DELETE has an
            // effect only if the table holds a matching row. Names of tables and operations cannot
            // be bound as parameters, so they are put into the text.
            g_SqlFunc->ExecSql(QStringLiteral("CREATE TRIGGER trg_refuse BEFORE %1 ON %2 FOR EACH ROW "
                                              "EXECUTE FUNCTION refuse_write()")
                                   .arg(operation, table));
        } else {
            // ABORT undoes only the failing statement and leaves an open transaction with its
            // earlier writes. The code under test therefore has to roll those back itself.
            g_SqlFunc->ExecSql(
                QStringLiteral("CREATE TRIGGER trg_refuse BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                    .arg(operation, table));
        }
    }
    void Allow(const QString &table)
    {
        // One form names the trigger together with its table, the other by its name alone. The
        // name is the same for every refusal, so it must be dropped before the next Refuse.
        g_SqlFunc->ExecSql(Pg() ? "DROP TRIGGER trg_refuse ON " + table : QStringLiteral("DROP TRIGGER trg_refuse"));
    }
};

TEST_P(DbLoginUser, EveryStoredPasswordFormLogsInAndIsStoredHashedAfterwards)
{
    struct Case {
        const char *name;
        QString stored;
        bool encoded;
    };
    // bEncoded is true for both base64 and hash, so the flag alone does not tell these two apart.
    // "Pass1" in base64 is "UGFzczE=".
    const Case cases[] = {
        {"plain", QStringLiteral("Pass1"), false},
        {"base64", QString::fromLatin1(QByteArray("Pass1").toBase64()), true},
        {"hashed", qvpassword::Hash(QStringLiteral("Pass1")), true},
    };
    for (const Case &c : cases) {
        AddOperator(QString::fromLatin1(c.name), QStringLiteral("前台组"), c.stored, c.encoded);
        EXPECT_FALSE(g_LoginUser.Login(QString::fromLatin1(c.name), QStringLiteral("wrong"))) << c.name;
        // Both the name and the password are typed in another case than stored, and the login must
        // still succeed.
        EXPECT_TRUE(g_LoginUser.Login(QString::fromLatin1(c.name).toUpper(), QStringLiteral("pASS1"))) << c.name;
        // The successful login has replaced the plain or base64 text by a hash; a row already
        // hashed keeps that form.
        EXPECT_TRUE(StoredPassword("Users", QString::fromLatin1(c.name)).startsWith("$pbkdf2-sha256$")) << c.name;
        // This login runs against the rewritten value, so it proves that the new hash still
        // accepts the password in any case.
        EXPECT_TRUE(g_LoginUser.Login(QString::fromLatin1(c.name), QStringLiteral("PASS1"))) << c.name;
    }
}

TEST_P(DbLoginUser, AFailedLoginLogsEverybodyOut)
{
    // Somebody has to be logged in first, otherwise the failed attempt below would have nothing to
    // clear.
    ASSERT_TRUE(g_LoginUser.Login(QStringLiteral("系统管理员"), qvinstall::AdminInitialPassword()));
    EXPECT_FALSE(g_LoginUser.Login(QStringLiteral("系统管理员"), QStringLiteral("nope")));
    EXPECT_FALSE(g_LoginUser.IsLoggedIn());
    EXPECT_TRUE(g_LoginUser.strName.isEmpty());
    EXPECT_FALSE(g_LoginUser.Login(QStringLiteral("nobody"), QString()));
    EXPECT_EQ(CurrentOperatorName(), QString());
    try {
        // With nobody logged in this throws rather than returning an empty name, so a record
        // cannot be signed by no one.
        g_LoginUser.GetOperatorIdOrName();
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("系统已被锁定,请更换操作员。"));
    }
}

TEST_P(DbLoginUser, AnAdministratorRowWinsOverAnOperatorOfTheSameName)
{
    AddOperator(QStringLiteral("系统管理员"), QStringLiteral("前台组"), QStringLiteral("x"), false,
                QStringLiteral("007"));
    // The operator row holds "x", so this password can only have matched the administrator's row.
    ASSERT_TRUE(g_LoginUser.Login(QStringLiteral("系统管理员"), QStringLiteral("abc")));
    EXPECT_TRUE(g_LoginUser.isAdmin);
    // The operator row of that name has a department, a group and the number 007; none of them may
    // reach the administrator's login.
    EXPECT_TRUE(g_LoginUser.Dept.isEmpty());
    EXPECT_TRUE(g_LoginUser.UserGroup.isEmpty());
    EXPECT_TRUE(g_LoginUser.OperatorId.isEmpty());
    // Without a job number the name is returned.
    EXPECT_EQ(g_LoginUser.GetOperatorIdOrName(), QStringLiteral("系统管理员"));
}

TEST_P(DbLoginUser, RightsFollowTheOperatorsGroup)
{
    // zhang has a group and a job number, li has neither, which covers both results of
    // GetOperatorIdOrName and the case without a group.
    AddOperator("zhang", QStringLiteral("前台组"), QStringLiteral("1"), false, QStringLiteral("A01"));
    AddOperator("li", QString(), QStringLiteral("1"), false);
    Grant(QStringLiteral("前台组"), "NLvKeJieZhang", true);
    Grant(QStringLiteral("前台组"), "NCloseSystem", false);

    // Nobody logged in: every check refuses, the check says the system is locked.
    EXPECT_FALSE(g_LoginUser.HasRight("NLvKeJieZhang"));
    EXPECT_FALSE(g_LoginUser.CheckRight("NLvKeJieZhang", QStringLiteral("结帐")));
    // Two checks were refused but one message is expected: HasRight stays silent, only CheckRight
    // reports. The ASSERT also guards back() against an empty list.
    ASSERT_EQ(Prompt().told.size(), 1u);
    EXPECT_EQ(Prompt().told.back().text, QStringLiteral("系统已被锁定,请更换操作员。"));

    ASSERT_TRUE(g_LoginUser.Login("ZHANG", "1"));
    EXPECT_EQ(g_LoginUser.GetOperatorIdOrName(), QStringLiteral("A01"));
    EXPECT_TRUE(g_LoginUser.HasRight("NLvKeJieZhang"));
    EXPECT_TRUE(g_LoginUser.HasRight("nlvkejiezhang")); // keys compare ignoring case
    EXPECT_FALSE(g_LoginUser.HasRight("NCloseSystem"));
    EXPECT_FALSE(g_LoginUser.HasRight("NoRowForThisKey"));
    EXPECT_TRUE(g_LoginUser.CheckRight("NLvKeJieZhang", QStringLiteral("旅客结帐(&J)")));
    EXPECT_FALSE(g_LoginUser.CheckRight("NCloseSystem", QStringLiteral("退出系统(&Q)")));
    // The message shows the name as stored, not "ZHANG" as typed, and the caption without its
    // bracketed shortcut: "退出系统(&Q)" becomes "退出系统".
    EXPECT_EQ(Prompt().told.back().text, QStringLiteral("对不起，zhang 没有 \"退出系统\" 的操作权限。"));
    EXPECT_EQ(Prompt().told.back().icon, TqvMsgIcon::Error);
    EXPECT_FALSE(g_LoginUser.CheckRight("NCloseSystem", QStringLiteral("(隐藏)")));
    // A caption that consists only of a bracketed part leaves nothing between the quotes.
    EXPECT_EQ(Prompt().told.back().text, QStringLiteral("对不起，zhang 没有 \"\" 的操作权限。"));

    ASSERT_TRUE(g_LoginUser.Login("li", "1"));
    EXPECT_FALSE(g_LoginUser.HasRight("NLvKeJieZhang")); // no group: no right
    EXPECT_EQ(g_LoginUser.GetOperatorIdOrName(), QStringLiteral("li"));

    ASSERT_TRUE(g_LoginUser.Login(QStringLiteral("系统管理员"), "abc"));
    // No rights row exists for this key, so the answer comes from being an administrator and not
    // from the table.
    EXPECT_TRUE(g_LoginUser.HasRight("AnyKeyAtAll")); // administrators pass every check
}

TEST_P(DbLoginUser, GroupsAreRenamedAndDeletedWithTheirRights)
{
    ASSERT_TRUE(AddUserGroup({QStringLiteral("前台组"), QStringLiteral("接待")}));
    // A taken name is reported and returns false; it does not throw, and the different memo makes
    // no difference.
    EXPECT_FALSE(AddUserGroup({QStringLiteral("前台组"), QString()}));
    EXPECT_EQ(Prompt().told.back().text, QStringLiteral("用户分组 前台组 已经存在。"));
    ASSERT_TRUE(AddUserGroup({QStringLiteral("Cashier"), QString()}));
    EXPECT_TRUE(UserGroupExists("CASHIER"));
    AddOperator("wang", "Cashier", "1", false);
    Grant("Cashier", "NLvKeJieZhang", true);

    // The old name is given in another case. The rename has to carry along the group row, its
    // rights and the operators in it, which the checks below read one by one.
    UpdateUserGroup({QStringLiteral("收银组"), QStringLiteral("收银")}, "cashier");
    EXPECT_FALSE(UserGroupExists("Cashier"));
    EXPECT_TRUE(GetGroupRight(QStringLiteral("收银组"), "NLvKeJieZhang"));
    // Logging in after the rename loads the new group name from the operator's row.
    ASSERT_TRUE(g_LoginUser.Login("wang", "1"));
    EXPECT_EQ(g_LoginUser.UserGroup, QStringLiteral("收银组"));
    EXPECT_TRUE(g_LoginUser.HasRight("NLvKeJieZhang"));

    QStringList names;
    FillUserGroupNames(names);
    EXPECT_EQ(names.size(), 2);
    TqvStringList<TqvUserGroup> groups;
    LoadUserGroups(groups);
    ASSERT_EQ(groups.Count(), 2);
    EXPECT_EQ(groups.Objects(groups.IndexOf(QStringLiteral("收银组")))->StrMemo, QStringLiteral("收银"));

    // wang is still in this group, and the deletion goes through all the same; the refusal for
    // groups with operators lies in DeleteUserGroupChecked.
    DeleteUserGroup(QStringLiteral("收银组"));
    EXPECT_FALSE(UserGroupExists(QStringLiteral("收银组")));
    EXPECT_EQ(g_SqlFunc->QueryInt(QStringLiteral("select count(*) from CaoZuoQuanXian where UserGroup = '收银组'")), 0);
    // wang has not logged in again, so the right must not be answered from a copy taken at login.
    EXPECT_FALSE(g_LoginUser.HasRight("NLvKeJieZhang"));
}

TEST_P(DbLoginUser, GroupAndSingleRowChangesAreAllOrNothing)
{
    ASSERT_TRUE(AddUserGroup({QStringLiteral("Cashier"), QString()}));
    AddOperator("wang", "Cashier", "1", false);
    Grant("Cashier", "NLvKeJieZhang", true);
    TSoftClient client;
    client.ClientName = QStringLiteral("海滨酒店");
    SaveSoftClient(client);
    TSoftVender vender;
    vender.CompanyName = QStringLiteral("代理商");
    vender.Save();
    // A password other than the initial one makes a reset that got through visible in the last
    // case.
    ChangePassword(BuiltInAdministratorName(), "kept");

    // table and refused name the write that the trigger stops, change must then throw, and
    // unchanged checks that the earlier state is still there.
    struct Case {
        const char *what;
        QString table;
        QString refused;
        std::function<void()> change;
        std::function<void()> unchanged;
    };
    // The refused write is only one of those a change makes. In the rename, for example, the
    // update of Users fails, yet the group row and its rights must also stand under the old name.
    // Where an INSERT is refused, the former row must still be there afterwards.
    const Case cases[] = {
        {"group rename", "Users", "UPDATE",
         [] {
             UpdateUserGroup({QStringLiteral("收银组"), QString()}, "Cashier");
         },
         [] {
             EXPECT_TRUE(UserGroupExists("Cashier"));
             EXPECT_TRUE(GetGroupRight("Cashier", "NLvKeJieZhang"));
             EXPECT_EQ(g_SqlFunc->QueryInt("select count(*) from Users where UserGroup = 'Cashier'"), 1);
         }},
        {"group rights", "CaoZuoQuanXian", "INSERT",
         [] {
             SaveGroupRights("Cashier", {{"NLvKeJieZhang", QString(), 0, false}});
         },
         [] { EXPECT_TRUE(GetGroupRight("Cashier", "NLvKeJieZhang")); }},
        {"group deletion", "CaoZuoQuanXian", "DELETE", [] { DeleteUserGroup("Cashier"); },
         [] { EXPECT_TRUE(UserGroupExists("Cashier")); }},
        {"organisation row", "SoftClient", "INSERT",
         [] {
             TSoftClient other;
             other.ClientName = QStringLiteral("山庄");
             SaveSoftClient(other);
         },
         [this] { EXPECT_EQ(dm->GetClientName(), QStringLiteral("海滨酒店")); }},
        {"reseller row", "SoftVender", "INSERT",
         [] {
             TSoftVender other;
             other.CompanyName = QStringLiteral("另一家");
             other.Save();
         },
         [] { EXPECT_EQ(TSoftVender().CompanyName, QStringLiteral("代理商")); }},
        {"administrator reset", "GuanLiYuan", "INSERT", [] { ResetAdministrator(); },
         [] { EXPECT_TRUE(g_LoginUser.Login(BuiltInAdministratorName(), "kept")); }},
    };
    // The checks are EXPECTs, so a failed one does not skip Allow, and the next case can create
    // its trigger under the same name.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Refuse(c.table, c.refused);
        EXPECT_THROW(c.change(), Exception);
        c.unchanged();
        Allow(c.table);
    }
}

TEST_P(DbLoginUser, SavingRightsTwiceKeepsOneRowPerKeyAndLeavesOtherKeys)
{
    const QList<TqvRightRow> rows = {{"NFile", QStringLiteral("文件(&F)"), 0, false},
                                     {"NCloseSystem", QStringLiteral("退出系统(&Q)"), 3, true}};
    Grant("G", "XiuGaiFangJia", true);
    SaveGroupRights("G", rows);
    SaveGroupRights("G", rows);
    // Three rows: XiuGaiFangJia from Grant plus the two in rows, which the second save replaces
    // instead of doubling.
    EXPECT_EQ(g_SqlFunc->QueryInt("select count(*) from CaoZuoQuanXian where UserGroup = 'G'"), 3);
    EXPECT_TRUE(GetGroupRight("G", "NCloseSystem"));
    EXPECT_TRUE(GetGroupRight("g", "XiuGaiFangJia"));

    // Deleting by the main menu: every item and sub-item of the menu, nothing else.
    QMenuBar bar;
    QMenu *file = bar.addMenu(QStringLiteral("文件(&F)"));
    // The object name of a menu's action is the key of its rights row, so the caption may change
    // without losing the right.
    file->menuAction()->setObjectName("NFile");
    QAction *close = file->addAction(QStringLiteral("退出系统(&Q)"));
    close->setObjectName("NCloseSystem");
    // A separator is an action too, but has no object name; the walk over the menu has to get past
    // it.
    file->addSeparator();
    DeleteGroupMenuRights("G", &bar);
    // Of the three rows NFile and NCloseSystem are gone. XiuGaiFangJia is no menu item and stays.
    EXPECT_EQ(g_SqlFunc->QueryInt("select count(*) from CaoZuoQuanXian where UserGroup = 'G'"), 1);

    TqvSqlParams old;
    old.Add("BCanUse", true, ftBoolean);
    // This row carries a UserName, unlike those written for a group. It brings the count to 2, and
    // DeleteOperatorRightRows takes it back to 1.
    g_SqlFunc->ExecSql("insert into CaoZuoQuanXian (UserGroup, MenuItemName, BCanUse, UserName) values ('G', 'Old', "
                       ":BCanUse, 'zhang')",
                       old);
    DeleteOperatorRightRows();
    EXPECT_EQ(g_SqlFunc->QueryInt("select count(*) from CaoZuoQuanXian where UserGroup = 'G'"), 1);
}

TEST_P(DbLoginUser, FillOperatorNamesRepairsOnlyMissingTables)
{
    AddOperator("zhang", "G", "1", false);
    // A changed password shows whether the administrator table was left alone or rebuilt.
    ChangePassword(QStringLiteral("系统管理员"), "changed");
    QStringList names;
    FillOperatorNames(names);
    // Operators come first, administrators after them.
    EXPECT_EQ(names, QStringList({"zhang", QStringLiteral("系统管理员")}));
    EXPECT_TRUE(Prompt().told.empty());
    EXPECT_TRUE(g_LoginUser.Login(QStringLiteral("系统管理员"), "changed")); // not reset

    g_SqlFunc->ExecSql("drop table GuanLiYuan");
    names.clear();
    FillOperatorNames(names);
    EXPECT_EQ(names, QStringList({"zhang", QStringLiteral("系统管理员")}));
    ASSERT_EQ(Prompt().told.size(), 1u);
    EXPECT_EQ(Prompt().told[0].text, QStringLiteral("没有找到管理员表，可能已被非法删除，系统已经重建该表。\r\n\r\n"
                                                    "通过系统验证后，应该修改系统管理员的口令。"));
    // The rebuilt table starts with the initial password again, which is why the message asks for
    // a change.
    EXPECT_TRUE(g_LoginUser.Login(QStringLiteral("系统管理员"), qvinstall::AdminInitialPassword()));
}

TEST_P(DbLoginUser, NamesAndJobNumbersAreUniqueIgnoringCase)
{
    AddOperator("Zhang", "G", "1", false, "a01");
    EXPECT_TRUE(UserNameExists("zhang"));
    // The check covers administrators as well as operators, since both log in by name.
    EXPECT_TRUE(UserNameExists(QStringLiteral("系统管理员")));
    // A blank name or number never counts as taken; refusing blanks is left to the input checks.
    EXPECT_FALSE(UserNameExists("  "));
    EXPECT_TRUE(OperatorIdExists("A01"));
    EXPECT_FALSE(OperatorIdExists(""));
}

TEST_P(DbLoginUser, OperatorRowsAreWrittenWithHashedPasswords)
{
    TADOTable &users = *dm->tbuser;
    users.Open();
    TLoginUser record;
    record.strName = "zhao";
    record.Dept = QStringLiteral("前台");
    record.OperatorId = "B02";
    record.UserGroup = "G";
    users.Append();
    // The call only fills the fields of the current record, so the dataset must be in insert or
    // edit state before it, and Post writes the row. The blanks around the password are cut, as
    // the login with "secret" shows.
    record.WriteUserToDataSet(&users, QStringLiteral(" Secret "));
    users.Post();
    EXPECT_EQ(users.FieldByName("isadmin")->DisplayText(), QStringLiteral("×"));
    EXPECT_TRUE(StoredPassword("Users", "zhao").startsWith("$pbkdf2-sha256$"));
    EXPECT_TRUE(g_LoginUser.Login("zhao", "secret"));

    // Changing the department without a new password keeps the password.
    record.LoadUser("zhao");
    record.Dept = QStringLiteral("客房部");
    users.Edit();
    // Leaving out the password argument means that the stored hash is not touched.
    record.WriteUserToDataSet(&users);
    users.Post();
    users.Close();
    EXPECT_TRUE(g_LoginUser.Login("zhao", "SECRET"));
    EXPECT_EQ(g_LoginUser.Dept, QStringLiteral("客房部"));
}

TEST_P(DbLoginUser, DepartmentsAreUniqueByName)
{
    TADOQuery &dept = *dm->tbbumen;
    dept.Open();
    EXPECT_EQ(dept.FieldByName("BuMenName")->DisplayLabel(), QStringLiteral("部门名称"));
    dept.Append();
    dept.FieldByName("BuMenName")->SetAsString(QStringLiteral("前台"));
    dept.Post();
    dept.Append();
    dept.FieldByName("BuMenName")->SetAsString(QStringLiteral("客房部"));
    dept.Post();
    EXPECT_EQ(dept.FieldByName("BuMenName")->AsString(), QStringLiteral("客房部")); // back on the posted row
    dept.Append();
    dept.FieldByName("BuMenName")->SetAsString(QStringLiteral("前台"));
    try {
        // A duplicate in a new row throws and leaves the row being typed, so Cancel is needed
        // before the next Append.
        dept.Post();
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("\"部门名称\" 前台 已经存在。"));
    }
    dept.Cancel();
    dept.Append();
    dept.FieldByName("BuMenName")->SetAsString("  ");
    // A name of blanks only is refused like an empty one.
    EXPECT_THROW(dept.Post(), Exception);
    dept.Cancel();
    // Renaming onto a taken name cancels the edit with a warning.
    ASSERT_TRUE(dept.Locate("BuMenName", QStringLiteral("客房部")));
    dept.Edit();
    dept.FieldByName("BuMenName")->SetAsString(QStringLiteral("前台"));
    // Unlike for a new row, Post does not throw here: it warns, drops the edit and returns to
    // browsing, so a caller cannot tell the failure by an exception.
    dept.Post();
    EXPECT_EQ(dept.State(), dsBrowse);
    EXPECT_EQ(Prompt().told.back().text, QStringLiteral("\"部门名称\" 前台 已经存在。"));
    dept.Close();
    QStringList names;
    FillDepartmentNames(names);
    EXPECT_EQ(names.size(), 2);
}

TEST_P(DbLoginUser, TheOrganisationAndResellerRowsAreReplacedWhole)
{
    TSoftClient client;
    // Until a name is saved, this placeholder is returned instead of an empty string.
    EXPECT_EQ(dm->GetClientName(), QStringLiteral("xxxxxxxxxx"));
    client.ClientName = QStringLiteral(" 海滨酒店 ");
    client.PhoneNum = "0571-1234";
    client.Address = QStringLiteral("湖滨路1号");
    SaveSoftClient(client);
    // The second save must replace the row, so the count stays at 1. The blanks around the name
    // are cut on the way.
    SaveSoftClient(client);
    EXPECT_EQ(Count("SoftClient"), 1);
    EXPECT_EQ(dm->GetClientName(), QStringLiteral("海滨酒店"));
    EXPECT_EQ(TSoftClient().GetReportLine(), QStringLiteral("海滨酒店   电话:0571-1234    地址:湖滨路1号"));
    // The constructor loads the stored row, so the fields have to be cleared by hand to get an
    // empty one.
    TSoftClient empty;
    empty.ClientName.clear();
    empty.PhoneNum.clear();
    empty.Address.clear();
    SaveSoftClient(empty);
    EXPECT_EQ(Count("SoftClient"), 1);
    // The labels stay even when every value is empty.
    EXPECT_EQ(TSoftClient().GetReportLine(), QStringLiteral("   电话:    地址:"));

    g_SqlFunc->ExecSql("drop table SoftVender");
    TSoftVender vender; // the missing table is made
    EXPECT_TRUE(vender.CompanyName.isEmpty());
    vender.CompanyName = QStringLiteral("代理商");
    vender.Save();
    // Saving again proves that this row too is replaced and not added to.
    vender.Save();
    EXPECT_EQ(Count("SoftVender"), 1);
    EXPECT_EQ(TSoftVender().CompanyName, QStringLiteral("代理商"));
}

TEST(LoginUser, TaxKindsAreAFixedTable)
{
    EXPECT_EQ(GetTaxKindName(0), QStringLiteral("营业税"));
    EXPECT_EQ(GetTaxKindName(2), QStringLiteral("所得税"));
    // Valid indexes run from 0 to 2; one past the end and -1 both give an empty name instead of
    // failing.
    EXPECT_TRUE(GetTaxKindName(3).isEmpty());
    EXPECT_TRUE(GetTaxKindName(-1).isEmpty());
    EXPECT_EQ(FindTaxKind(QStringLiteral("增值税")), 1);
    EXPECT_EQ(FindTaxKind(QStringLiteral("消费税")), -1);
    QStringList list;
    FillTaxKinds(list);
    // The list offered leaves out 所得税, although GetTaxKindName(2) knows it. The positions of the
    // two entries still equal their indexes.
    EXPECT_EQ(list, QStringList({QStringLiteral("营业税"), QStringLiteral("增值税")}));
}

TEST(LoginUser, PasswordHashesAreSaltedAndFoldAsciiLettersOnly)
{
    qvpassword::SetIterations(1000);
    const QString a = qvpassword::Hash("abc");
    const QString b = qvpassword::Hash("abc");
    // The salt differs for each hash, so two hashes of one password are never compared as text;
    // Matches has to do it.
    EXPECT_NE(a, b);
    EXPECT_TRUE(qvpassword::Matches("ABC", a, true));
    EXPECT_FALSE(qvpassword::Matches("abd", a, true));
    const QString umlaut = qvpassword::Hash(QStringLiteral("ä"));
    // "ABC" matches "abc", but "Ä" does not match "ä": only A to Z are folded.
    EXPECT_FALSE(qvpassword::Matches(QStringLiteral("Ä"), umlaut, true));
    // A value with the hash prefix but unreadable parts is a plain mismatch, not an error.
    EXPECT_FALSE(qvpassword::Matches("abc", "$pbkdf2-sha256$x$y$z", true));
    EXPECT_TRUE(qvpassword::Matches("abc", "ABC", false));
    // "YWJj" is "abc" in base64. With the flag false, as in the line before, the stored text is
    // compared as it stands, ignoring case.
    EXPECT_TRUE(qvpassword::Matches("abc", "YWJj", true));
}

// Tests written with TEST_P run only once their suite is instantiated; without this line they
// would not be run.
VEXO_CORE_DB_SUITE(DbLoginUser);
