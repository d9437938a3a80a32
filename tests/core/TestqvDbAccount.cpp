// Login settings of the server and the connection strings built from them.
#include "tests/core/TestDbCoreFixture.h"

#include "platform/UqvIniFile.h"
#include "platform/UqvRegistry.h"

#include <sys/stat.h>

namespace {
// Gives each test temporary folders and an application manager. The folders are declared first, so
// they exist before the manager is made and outlast it.
class LoginSettings : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Both are globals, and building a connection string writes into them, so they are reset
        // to keep one test's server or account out of the next.
        g_LoginParam = TLoginParam();
        g_DbAccount = TqvDbAccount();
    }
    vexotest::TempFolders folders;
    std::unique_ptr<TqvVEXOAppMgr> app = std::make_unique<TqvVEXOAppMgr>();
};
} // namespace

TEST_F(LoginSettings, ThePasswordLivesOnlyInAnOwnerOnlyFile)
{
    TLoginParam p;
    p.ServerName = "db.example";
    p.UserName = "hotel";
    p.Password = "s3cret;x";
    p.LoginStyle = 0;
    p.ConnProtocol = 1;
    p.SaveToRegistry();

    // Reads the hive file itself rather than one value, so the password would be found under
    // whatever name it was stored, plain or as Base64.
    QFile hive(TRegistry::HiveFileName(HKEY_LOCAL_MACHINE));
    ASSERT_TRUE(hive.open(QIODevice::ReadOnly));
    const QByteArray text = hive.readAll();
    EXPECT_FALSE(text.contains("s3cret"));
    EXPECT_FALSE(text.contains(QByteArray("s3cret;x").toBase64()));

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(TLoginParam::PasswordFileName()).constData(), &st), 0);
    // The mask drops the file type bits; 0600 is read and write for the owner and nothing for
    // group and others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A fresh object, so the values can only come from what was stored.
    TLoginParam read;
    read.ReadFromRegistry();
    EXPECT_EQ(read.ServerName, "db.example");
    EXPECT_EQ(read.UserName, "hotel");
    EXPECT_EQ(read.Password, "s3cret;x");
    EXPECT_EQ(read.ConnProtocol, 1);
}

TEST_F(LoginSettings, AnOlderBase64PasswordIsMovedOutOfTheRegistry)
{
    TRegistry reg(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("\\software\\TesmoraSoft\\DSN", true));
    reg.WriteString("ServerName", "old");
    reg.WriteString("UserName", "sa");
    reg.WriteString("Password", QString::fromLatin1(QByteArray("old-pw").toBase64()));
    reg.WriteInteger("ConnProtocol", 0);
    reg.WriteInteger("LoginStyle", 0);
    reg.CloseKey();

    TLoginParam p;
    // Reading is what moves the password: it is decoded, kept, and its registry value deleted.
    p.ReadFromRegistry();
    EXPECT_EQ(p.Password, "old-pw");
    ASSERT_TRUE(reg.OpenKey("\\software\\TesmoraSoft\\DSN", false));
    EXPECT_FALSE(reg.ValueExists("Password"));
    reg.CloseKey();
    // The registry value is gone by now, so this second read shows that the password was stored in
    // its new place before it was deleted.
    TLoginParam again;
    again.ReadFromRegistry();
    EXPECT_EQ(again.Password, "old-pw");
}

TEST_F(LoginSettings, MissingValuesGiveTheDefaults)
{
    TRegistry reg(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("\\software\\TesmoraSoft\\DSN", true));
    // The key exists but is incomplete, and then the defaults apply as a whole: ServerName ends up
    // empty, neither the stored "x" nor the earlier "before".
    reg.WriteString("ServerName", "x");
    reg.CloseKey();
    TLoginParam p;
    p.ServerName = "before";
    p.ReadFromRegistry();
    EXPECT_TRUE(p.ServerName.isEmpty());
    EXPECT_EQ(p.UserName, QStringLiteral("postgres"));
    EXPECT_EQ(p.LoginStyle, 0);
}

TEST_F(LoginSettings, ServerConnectionStringsFollowTheLoginStyle)
{
    g_DbAccount.DataBaseName = "Hotel1";
    g_LoginParam.ServerName = "tcp:10.0.0.5,5433";
    g_LoginParam.UserName = "hotel";
    // The semicolon would end the value in a connection string, so the password has to be quoted;
    // parsing the string back below checks that it survives.
    g_LoginParam.Password = "a;b";
    g_LoginParam.LoginStyle = 0;
    g_LoginParam.ConnProtocol = 0;
    const QString s0 = TMsSqlServerConnMgr().GetConnectionString();
    EXPECT_EQ(s0,
              "Provider=SQLOLEDB.1;Password=\"a;b\";Persist Security Info=True;User ID=hotel;Initial Catalog=Hotel1;"
              "Data Source=10.0.0.5,5433;Network Library=dbmssocn");
    // Building the string also changes the settings: the "tcp:" prefix is removed from the server
    // name and the account's database name is copied in.
    EXPECT_EQ(g_LoginParam.ServerName, "10.0.0.5,5433");
    EXPECT_EQ(g_LoginParam.DatabaseName, "Hotel1");
    const TConnectionParams parsed = TADOConnection::ParseConnectionString(s0);
    EXPECT_EQ(parsed.password, "a;b");
    EXPECT_EQ(parsed.host, "10.0.0.5");
    EXPECT_EQ(parsed.port, 5433);

    // Style 1 signs in with the system account, so user and password are absent from the string.
    g_LoginParam.LoginStyle = 1;
    g_LoginParam.ConnProtocol = 2;
    EXPECT_EQ(TMsSqlServerConnMgr().GetConnectionString(),
              "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=Hotel1;"
              "Data Source=10.0.0.5,5433;Network Library=dbnmpntw");
    // ConnProtocol is still 2 here and the prefix stays in the data source, unlike the lower-case
    // one under protocol 0 above.
    g_LoginParam.ServerName = "TCP:host";
    EXPECT_TRUE(TMsSqlServerConnMgr().GetConnectionString().contains("Data Source=TCP:host;"));

    // The maintenance database stands for "master".
    g_LoginParam.LoginStyle = 0;
    EXPECT_TRUE(TMsSqlServerConnMgr("master").GetConnectionString().contains("Initial Catalog=postgres;"));
    app->SetEditionFlag(roSqlServerMaster);
    EXPECT_TRUE(TMsSqlServerConnMgr().GetConnectionString().contains("Initial Catalog=postgres;"));
    // Only the string names postgres; the settings go on saying "master".
    EXPECT_EQ(g_LoginParam.DatabaseName, "master");
}

TEST_F(LoginSettings, TheEmbeddedDatabaseIsDulvMdbInTheProgramFolder)
{
    // Set to show that the embedded database ignores the chosen account and overwrites its name.
    g_DbAccount.DataBaseName = "Elsewhere";
    const QString s = TAccessConnMgr().GetConnectionString();
    EXPECT_EQ(TADOConnection::ParseConnectionString(s).file, qvfolders::InProgramFolder("dulv.mdb"));
    EXPECT_EQ(g_DbAccount.AccountName, QStringLiteral("默认帐套"));
    EXPECT_EQ(g_DbAccount.DataBaseName, QStringLiteral("dulv.mdb"));
}

TEST_F(LoginSettings, TheCurrentAccountSetIsKeptInDBAccountIni)
{
    TqvDbAccount a;
    a.ReadCurrent();
    EXPECT_EQ(a.AccountName, QStringLiteral("默认帐套"));
    EXPECT_EQ(a.DataBaseName, QStringLiteral("TesmoraDULV"));
    EXPECT_EQ(a.strMemo, QStringLiteral("系统默认使用的帐套"));
    EXPECT_EQ(a.AccountId, 0);
    // Reading the defaults must not create the file; only WriteCurrent does.
    EXPECT_FALSE(QFile::exists(a.GetIniFileName()));

    a.AccountId = 4;
    a.AccountName = QStringLiteral("分店");
    a.DataBaseName = "Branch";
    a.WriteCurrent();
    TqvDbAccount b;
    b.ReadCurrent();
    EXPECT_EQ(b.AccountId, 4);
    EXPECT_EQ(b.DataBaseName, "Branch");

    TIniFile ini(a.GetIniFileName());
    // A name of blanks counts as missing. The next read falls back to the default account, its
    // name included, and writes the default database name back to the file.
    ini.WriteString("CurDBAccount", "DataBaseName", "  ");
    b.ReadCurrent();
    EXPECT_EQ(b.DataBaseName, "TesmoraDULV");
    EXPECT_EQ(ini.ReadString("CurDBAccount", "DataBaseName", ""), "TesmoraDULV");
    EXPECT_TRUE(b.GetHintHtml().contains(QStringLiteral("帐套名称：<a>默认帐套</a>")));
    // Names and memos typed by operators stay text in the hint.
    b.strMemo = QStringLiteral("<b>总店</b> & 分店");
    EXPECT_TRUE(b.GetHintHtml().contains(QStringLiteral("帐套说明：<a>&lt;b&gt;总店&lt;/b&gt; &amp; 分店</a>")));
}
