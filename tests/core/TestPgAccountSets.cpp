// Account sets on the PostgreSQL server: created, listed, chosen, switched to and deleted.
#include "core/UqvDbAccountSets.h"
#include "tests/core/TestDbCoreFixture.h"

#include "platform/UqvIniFile.h"

// Fixture for tests that create and drop real databases. Creation needs either a server login
// accepted by VerifyServerLogin or a logged-in operator with the right, so the tests arrange one
// of the two before they expect it to succeed.
class PgAccountSets : public CoreSchemaDbTest {
protected:
    TqvDbAccount NewSet(const QString &name)
    {
        TqvDbAccount set;
        set.AccountName = name;
        set.DataBaseName = NewDatabaseName();
        set.strMemo = QStringLiteral("说明 ") + name;
        return set;
    }
    // Called after Upgrade(), once the current set has its operators. A failed ASSERT_TRUE leaves
    // only this helper, and the calling test goes on.
    void LoginAsAdministrator() { ASSERT_TRUE(g_LoginUser.Login(QStringLiteral("系统管理员"), QStringLiteral("abc"))); }
};

TEST_P(PgAccountSets, TheFirstSetNeedsAServerLoginThenSetsAreCreatedSwitchedToAndDeleted)
{
    EXPECT_FALSE(AnyAccountExists());
    TqvDbAccount first = NewSet(QStringLiteral("总店"));
    EXPECT_THROW(first.CreateAccountSet(), Exception); // no login of any kind yet
    EXPECT_FALSE(DatabaseExists(first.DataBaseName));
    // A refused login must not count as a login: the creation after it still throws.
    EXPECT_FALSE(VerifyServerLogin("no_such_login", "wrong")); // a login the server refuses
    EXPECT_THROW(first.CreateAccountSet(), Exception);

    EXPECT_TRUE(VerifyServerLogin(PgServer().user, PgServer().password));
    first.CreateAccountSet();
    EXPECT_EQ(first.AccountId, 1);
    EXPECT_TRUE(first.CreateTime.isValid());
    // The upper-case name must find the same database, so the check ignores case.
    EXPECT_TRUE(DatabaseExists(first.DataBaseName.toUpper()));
    EXPECT_TRUE(first.DatabaseListed());
    EXPECT_TRUE(first.AccountNameExists());
    EXPECT_EQ(Prompt().told.back().text, QStringLiteral("帐套 '总店' 创建完毕。 "));
    // The new set is current, written to DBAccount.ini, and the connection works in it.
    EXPECT_EQ(g_DbAccount.DataBaseName, first.DataBaseName);
    // A fresh object read back from the file, so the file is compared and not the values still in
    // memory.
    TqvDbAccount ini;
    ini.ReadCurrent();
    EXPECT_EQ(ini.DataBaseName, first.DataBaseName);
    EXPECT_EQ(ini.AccountId, 1);
    EXPECT_EQ(dm->ADOConnection->DatabaseName(), first.DataBaseName);
    Upgrade(); // as the main window does after a switch
    EXPECT_TRUE(dm->TableExists("CaoZuoQuanXian"));
    LoginAsAdministrator();

    // A second set needs an operator with the right; it gets the next id.
    ForgetServerLogin();
    TqvDbAccount second = NewSet(QStringLiteral("分店"));
    second.CreateAccountSet();
    EXPECT_EQ(second.AccountId, 2);
    EXPECT_EQ(NextAccountId(), 3);
    EXPECT_EQ(g_DbAccount.DataBaseName, second.DataBaseName);
    Upgrade();

    // An existing database is refused before anything is written.
    TqvDbAccount clash = NewSet(QStringLiteral("重复"));
    // Differs from the first set's name only in case, which must be enough for a clash; the
    // message repeats the name as it was given.
    clash.DataBaseName = first.DataBaseName.toUpper();
    try {
        LoginAsAdministrator();
        clash.CreateAccountSet();
        // FAIL() returns from the test instead of throwing, so the catch below sees only an
        // exception from the program.
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("数据库 ") + clash.DataBaseName + QStringLiteral(" 已经存在."));
    }
    EXPECT_FALSE(clash.AccountNameExists());

    // Switching back to the first set, as the account-set window does.
    first.MakeCurrent();
    EXPECT_EQ(g_DbAccount.DataBaseName, first.DataBaseName);
    EXPECT_EQ(dm->ADOConnection->DatabaseName(), first.DataBaseName);
    ini.ReadCurrent();
    EXPECT_EQ(ini.AccountName, QStringLiteral("总店"));
    Upgrade();
    LoginAsAdministrator();

    // Deleting the second set: its database and its row go.
    EXPECT_TRUE(second.DeleteAccountSet());
    EXPECT_FALSE(DatabaseExists(second.DataBaseName));
    // The object still carries the deleted set's name, so switching to it has to fail and leave
    // the first set current.
    try {
        second.MakeCurrent();
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("数据库 ") + second.DataBaseName + QStringLiteral(" 已经不存在。"));
    }
    EXPECT_EQ(g_DbAccount.DataBaseName, first.DataBaseName);
    EXPECT_FALSE(second.DatabaseListed());
    EXPECT_EQ(Prompt().questions.back(), QStringLiteral("确认删除帐套 分店 吗？"));
    EXPECT_TRUE(Prompt().errors.empty());
    // Cancelled: nothing changes.
    Prompt().answers = {false};
    // The queued answer false declines the question, so the deletion returns false and the
    // database stays.
    EXPECT_FALSE(first.DeleteAccountSet());
    EXPECT_TRUE(DatabaseExists(first.DataBaseName));
}

TEST_P(PgAccountSets, DeletingNeedsTheRightAndShowsItsFailures)
{
    ASSERT_TRUE(VerifyServerLogin(PgServer().user, PgServer().password));
    TqvDbAccount set = NewSet(QStringLiteral("甲"));
    set.CreateAccountSet();
    Upgrade();
    // Without an operator the right is missing; the refusal goes to the error list and the call
    // returns false rather than throwing.
    g_LoginUser.Clear();
    EXPECT_FALSE(set.DeleteAccountSet());
    ASSERT_EQ(Prompt().errors.size(), 1u);
    EXPECT_EQ(Prompt().errors.back(), QStringLiteral("系统已被锁定,请更换操作员。"));
    EXPECT_TRUE(DatabaseExists(set.DataBaseName));

    // Another workstation still works in the set: the drop fails, is shown, and the row stays.
    LoginAsAdministrator();
    const vexotest::PgSettings &s = PgServer();
    const QString other = "coretest-other";
    {
        // PostgreSQL will not drop a database while another session is connected to it, and this
        // second connection plays that session. The block ends the life of db before
        // removeDatabase, which Qt wants called only when no object uses the connection any more.
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", other);
        db.setHostName(s.host);
        db.setPort(s.port);
        db.setUserName(s.user);
        db.setDatabaseName(set.DataBaseName);
        ASSERT_TRUE(db.open());
        EXPECT_FALSE(set.DeleteAccountSet());
        EXPECT_EQ(Prompt().errors.size(), 2u);
        EXPECT_TRUE(set.DatabaseListed());
        db.close();
    }
    QSqlDatabase::removeDatabase(other);
    EXPECT_TRUE(set.DeleteAccountSet());
}

TEST_P(PgAccountSets, RefreshingTheListDropsOnlyRowsWhoseDatabaseIsGone)
{
    ASSERT_TRUE(VerifyServerLogin(PgServer().user, PgServer().password));
    TqvDbAccount a = NewSet("A");
    a.CreateAccountSet();
    Upgrade();
    LoginAsAdministrator();
    TqvDbAccount b = NewSet("B");
    b.CreateAccountSet();
    Upgrade();
    const QString ini = g_DbAccount.GetIniFileName();
    ASSERT_TRUE(QFile::exists(ini));
    // B is the current set, so the program's own connection sits in the database about to be
    // dropped. WITH (FORCE) ends sessions that remain.
    dm->CloseConnection();
    PgAdminExec(PgServer(), "postgres", QStringLiteral("DROP DATABASE \"%1\" WITH (FORCE)").arg(b.DataBaseName));

    TqvDbAccount list;
    list.RefreshAccountList();
    EXPECT_TRUE(a.DatabaseListed());
    EXPECT_FALSE(b.DatabaseListed());
    EXPECT_TRUE(QFile::exists(ini)); // the current choice is kept
    TADOQuery *q = dm->AccountQuery();
    q->SQL.SetText(" select * from QvDBAccount order By AccountId ");
    q->Open();
    EXPECT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName("AccountName")->DisplayLabel(), QStringLiteral("帐套名称"));
    EXPECT_FALSE(q->FieldByName("AccountId")->Visible());
    q->Close();
}

TEST_P(PgAccountSets, AnUnreachableServerLeavesTheListAndTheCurrentChoiceAlone)
{
    ASSERT_TRUE(VerifyServerLogin(PgServer().user, PgServer().password));
    TqvDbAccount a = NewSet("A");
    a.CreateAccountSet();
    const QString ini = g_DbAccount.GetIniFileName();
    ASSERT_TRUE(QFile::exists(ini));
    const QString server = g_LoginParam.ServerName;
    // Host and port are separated by a comma: this is port 1, where no server is expected to
    // answer. Closing the master connection next forces RefreshAccountList to connect again with
    // this name.
    g_LoginParam.ServerName = "127.0.0.1,1";
    dm->MasterConnection()->Close();
    TqvDbAccount list;
    EXPECT_THROW(list.RefreshAccountList(), Exception);
    // Restored before the checks below, since DatabaseListed has to reach the real server.
    g_LoginParam.ServerName = server;
    EXPECT_TRUE(QFile::exists(ini));
    TqvDbAccount current;
    current.ReadCurrent();
    EXPECT_EQ(current.DataBaseName, a.DataBaseName);
    EXPECT_TRUE(a.DatabaseListed());
}

TEST_P(PgAccountSets, BadNamesAreRefusedBeforeAnythingIsWritten)
{
    ASSERT_TRUE(VerifyServerLogin(PgServer().user, PgServer().password));
    // A leading digit, letters outside ASCII, a semicolon that could start another connection
    // setting, and a double quote that could end a quoted identifier.
    for (const QString &bad :
         {QStringLiteral("1abc"), QStringLiteral("酒店"), QStringLiteral("a;Password=x"), QStringLiteral("a\"b")}) {
        TqvDbAccount set;
        set.AccountName = "X";
        set.DataBaseName = bad;
        EXPECT_THROW(set.CreateAccountSet(), Exception) << bad.toStdString();
    }
    // A single blank counts as an empty name, and that message comes although no database name was
    // filled in either.
    TqvDbAccount blank;
    blank.AccountName = " ";
    try {
        blank.CreateAccountSet();
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("帐套名称不能为空。"));
    }
    EXPECT_FALSE(AnyAccountExists());
}

TEST_P(PgAccountSets, AFailingSchemaRemovesTheNewSetAgain)
{
    ASSERT_TRUE(VerifyServerLogin(PgServer().user, PgServer().password));
    ResourceCopy resources;
    // The misspelt keyword is a syntax error, so the schema fails after the creation has begun and
    // everything has to be undone: database, row, current set and ini file.
    WriteScriptFile(dm->ScriptDataDir() + "/ZzBroken.sql", "create tabel ZzBroken (x int)");
    // Copied by value, because CreateAccountSet can change g_DbAccount and the old choice is
    // needed for comparison.
    const TqvDbAccount before = g_DbAccount;
    TqvDbAccount set = NewSet("Broken");
    EXPECT_THROW(set.CreateAccountSet(), Exception);
    EXPECT_FALSE(DatabaseExists(set.DataBaseName));
    EXPECT_FALSE(set.DatabaseListed());
    EXPECT_EQ(g_DbAccount.DataBaseName, before.DataBaseName);
    TqvDbAccount ini;
    ini.ReadCurrent();
    EXPECT_EQ(ini.DataBaseName, before.DataBaseName);
}

TEST_P(PgAccountSets, NamesAndCodesCompareIgnoringCase)
{
    ASSERT_TRUE(AddUserGroup({"FrontDesk", ""}));
    EXPECT_TRUE(UserGroupExists("frontdesk"));
    g_SqlFunc->ExecSql("insert into Users (strName, UserGroup) values ('Alice', 'FRONTDESK')");
    EXPECT_TRUE(UserNameExists("ALICE"));
    // The comparison happens inside the database: FRONTDESK must join FrontDesk, so ignoring case
    // cannot rest on the C++ helpers alone.
    EXPECT_EQ(g_SqlFunc->QueryInt("select count(*) from Users u join UserGroup g on u.UserGroup = g.UserGroup"), 1);
}

TEST_P(PgAccountSets, AServerThatRefusesStopsStartUpWithItsMessage)
{
    dm.reset();
    const QString server = QStringLiteral("%1,%2").arg(PgServer().host).arg(PgServer().port);
    const QString where = QStringLiteral("%1:%2").arg(PgServer().host).arg(PgServer().port);
    struct Case {
        const char *what;
        QString server, user, database;
        QString reason; // the message's last line
    };
    const Case cases[] = {
        {"unreachable server", "127.0.0.1,1", "postgres", account->Name(),
         "原因：数据库服务器 127.0.0.1:1 无法连接（服务器没有运行，或者地址、端口不对，或者网络不通）。"},
        {"unknown login", server, "no_such_login", account->Name(),
         "原因：数据库服务器 " + where +
             " 拒绝了登录名 \"no_such_login\" 的登录（登录名或口令不对，或者不允许从本机登录）。"},
        {"missing database", server, PgServer().user, "acct_no_such_database",
         "原因：数据库服务器 " + where + " 上不存在数据库 \"acct_no_such_database\"。"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // TdmConnect takes its settings from what is stored, so login and current set are written
        // first, then the constructor is run.
        TLoginParam settings;
        settings.ServerName = c.server;
        settings.UserName = c.user;
        settings.Password = "wrong";
        settings.SaveToRegistry();
        TqvDbAccount current;
        current.AccountName = QStringLiteral("测试帐套");
        current.DataBaseName = c.database;
        current.WriteCurrent();
        try {
            TdmConnect broken;
            FAIL() << "no exception";
        } catch (const EConnSqlServer &e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("系统需要设置与 PostgreSQL 服务器的连接")));
            // The password "wrong" is stored in every case and must not turn up in the message.
            EXPECT_FALSE(e.Message().contains("wrong"));
            EXPECT_EQ(e.Message().split(QStringLiteral("\r\n")).last(), c.reason) << e.Message().toStdString();
        }
        // A constructor that throws must leave both globals null, or later code would use an
        // object that was never completed.
        EXPECT_EQ(dmConnect, nullptr);
        EXPECT_EQ(g_SqlFunc, nullptr);
    }
}

TEST_P(PgAccountSets, TheAdministrationModeCreatesTheFirstSetOfAnEmptyServer)
{
    dm.reset();
    app->ClearEditionFlags();
    // Set before TdmConnect is built: in this mode the constructor succeeds with no account set to
    // connect to, and ADOConnection stays closed.
    app->SetEditionFlag(roSqlServerMaster);
    dm = std::make_unique<TdmConnect>();
    EXPECT_FALSE(dm->ADOConnection->Connected());
    EXPECT_FALSE(AnyAccountExists());
    ASSERT_TRUE(VerifyServerLogin(PgServer().user, PgServer().password));
    TqvDbAccount set = NewSet(QStringLiteral("默认帐套"));
    set.CreateAccountSet();
    EXPECT_EQ(dm->ADOConnection->DatabaseName(), set.DataBaseName);
    // No Upgrade() is called here, so the tables come from CreateAccountSet itself.
    EXPECT_TRUE(dm->TableExists("GuanLiYuan"));
    EXPECT_TRUE(set.DatabaseListed());
    EXPECT_EQ(g_DbAccount.DataBaseName, set.DataBaseName);
    EXPECT_TRUE(AnyAccountExists()); // the list in the maintenance database is untouched
    dm->CloseConnection();
}

INSTANTIATE_TEST_SUITE_P(Pg, PgAccountSets, ::testing::Values(CoreBackend::Postgres), CoreBackendName);
