// Start-up on a fresh program folder: the schema is complete, the built-in administrator exists and
// can log in; the upgrade runs the modules' steps in their fixed order and upgrades an older schema.
#include "tests/core/TestDbCoreFixture.h"

#include "core/UqvScriptRunner.h"
#include "platform/UqvFolders.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QStringList kCoreTables = {"GuanLiYuan", "Users",      "UserGroup",     "CaoZuoQuanXian", "BuMenSheZhi",
                                 "SoftClient", "SoftVender", "InnerMailSend", "InnerMailRecv"};
} // namespace

class DbStartup : public CoreDbTest {};

TEST_P(DbStartup, FreshProgramFolderGetsCompleteSchemaAndAdministratorLogsIn)
{
    Upgrade();
    if (!Pg()) {
        EXPECT_TRUE(QFileInfo::exists(qvfolders::InProgramFolder("dulv.mdb")));
    }
    for (const QString &table : kCoreTables)
        EXPECT_TRUE(dm->TableExists(table)) << table.toStdString();
    // Every script present has its table.
    QStringList scripts;
    ListFiles(dm->ScriptDataDir(), scripts);
    EXPECT_GE(scripts.size(), kCoreTables.size());
    for (const QString &script : scripts)
        EXPECT_TRUE(dm->TableExists(QFileInfo(script).completeBaseName())) << script.toStdString();

    EXPECT_EQ(Count("GuanLiYuan"), 1);
    EXPECT_TRUE(g_LoginUser.Login(QStringLiteral("系统管理员"), QStringLiteral("abc")));
    EXPECT_TRUE(g_LoginUser.IsLoggedIn());
    EXPECT_TRUE(g_LoginUser.isAdmin);
    EXPECT_TRUE(g_LoginUser.LoginTime().isValid());
    EXPECT_EQ(CurrentOperatorName(), QStringLiteral("系统管理员"));
    // The stored password is hashed, never the password itself.
    QStringList stored;
    g_SqlFunc->QueryStrings("select strPassword from GuanLiYuan", "strPassword", stored);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(stored.first().startsWith("$pbkdf2-sha256$"));
    // The salt and hash are random text that may hold any three letters; the password itself is never the value.
    EXPECT_NE(stored.first().compare(QStringLiteral("abc"), Qt::CaseInsensitive), 0);
}

TEST_P(DbStartup, UpgradeTwiceChangesNothing)
{
    Upgrade();
    ASSERT_TRUE(g_LoginUser.Login(QStringLiteral("系统管理员"), QStringLiteral("ABC")));
    ChangePassword(QStringLiteral("系统管理员"), QStringLiteral("secret"));
    Upgrade();
    EXPECT_EQ(Count("GuanLiYuan"), 1);
    EXPECT_TRUE(g_LoginUser.Login(QStringLiteral("系统管理员"), QStringLiteral("secret")));
}

TEST_P(DbStartup, ModuleStepsRunInTheirFixedOrderAndUpgradeAnOlderSchema)
{
    Upgrade();
    // An older goods table: a missing column and a column under its old name.
    g_SqlFunc->ExecSql(Sql("create table WareStock (Id INTEGER PRIMARY KEY AUTOINCREMENT, WareName varchar(50) COLLATE "
                           "NOCASE, UnitCount int)",
                           "create table WareStock (Id serial primary key, WareName citext, UnitCount int)"));
    g_SqlFunc->ExecSql("insert into WareStock (WareName, UnitCount) values ('tea', 7)");
    QStringList order;
    RegisterUpgradeStep(TqvUpgradeStep::CallAccounting, [&]() { order << "calls"; });
    RegisterUpgradeStep(TqvUpgradeStep::Hotel, [&]() {
        order << "hotel";
        dm->AddFieldIfMissing("WareStock", "Price", Sql(" real ", " numeric(19,4) "));
    });
    RegisterUpgradeStep(TqvUpgradeStep::WareHouse, [&]() {
        order << "goods";
        dm->RenameField("WareStock", "UnitCount", " int ", "StockCount");
    });
    Upgrade();
    Upgrade();
    UnregisterUpgradeStep(TqvUpgradeStep::CallAccounting);
    UnregisterUpgradeStep(TqvUpgradeStep::Hotel);
    UnregisterUpgradeStep(TqvUpgradeStep::WareHouse);

    EXPECT_EQ(order, QStringList({"hotel", "goods", "calls", "hotel", "goods", "calls"}));
    EXPECT_TRUE(dm->FieldExists("WareStock", "price"));
    EXPECT_TRUE(dm->FieldExists("WareStock", "StockCount"));
    EXPECT_FALSE(dm->FieldExists("WareStock", "UnitCount"));
    EXPECT_EQ(g_SqlFunc->QueryInt("select StockCount from WareStock where WareName = 'TEA'"), 7);
}

TEST_P(DbStartup, UpgradeWithoutTheConnectionModuleRaises)
{
    dm.reset();
    try {
        app->UpgradeDatabase("x", true);
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TdmConnect instance does not exist."));
    }
}

VEXO_CORE_DB_SUITE(DbStartup);
