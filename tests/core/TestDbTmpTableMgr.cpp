// Work tables under unique names, made from a base table's script and dropped with their manager.
#include "tests/core/TestDbCoreFixture.h"

#include "core/UTmpTableMgr.h"
#include "core/UqvScriptRunner.h"

#include <QRegularExpression>

// Makes work tables through TTmpTableMgr and checks their names, the manager's count and their
// removal, either by DropAll or when the manager goes out of scope. The tables are real ones in
// the database, so dm is asked whether they are still there.
class DbTmpTableMgr : public CoreSchemaDbTest {};

TEST_P(DbTmpTableMgr, TwoManagersGetTheirOwnTablesDroppedAtTheEnd)
{
    // Declared outside the block so the names can still be looked up once both managers are gone.
    QString first, second;
    {
        TTmpTableMgr a;
        TTmpTableMgr b;
        first = a.CreateTempTable("BuMenSheZhi");
        second = b.CreateTempTable("BuMenSheZhi");
        EXPECT_NE(first.toLower(), second.toLower());
        // The suffix is a GUID in upper-case hex with underscores for hyphens, which keeps the
        // name usable in SQL without quotes, as the insert below does.
        const QRegularExpression form("^BuMenSheZhi[0-9A-F]{8}_[0-9A-F]{4}_[0-9A-F]{4}_[0-9A-F]{4}_[0-9A-F]{12}$");
        EXPECT_TRUE(form.match(first).hasMatch()) << first.toStdString();
        EXPECT_TRUE(a.TableExists(first));
        EXPECT_TRUE(b.TableExists(second));
        g_SqlFunc->ExecSql("insert into " + first + " (BuMenName) values ('x')");
        // The row went into the first copy only; the second shares no data with it.
        EXPECT_EQ(Count(second), 0);
        EXPECT_EQ(a.Count(), 1);
        a.CreateTempTable("Users");
        EXPECT_EQ(a.Count(), 2);
        // Only the tables of a are dropped here. The table of b is left to its destructor at the
        // end of the block.
        a.DropAll();
        EXPECT_EQ(a.Count(), 0);
        EXPECT_FALSE(dm->TableExists(first));
    }
    EXPECT_FALSE(dm->TableExists(second));
}

TEST_P(DbTmpTableMgr, IndexNamesTakeTheNewNameToo)
{
    // The Users script names its indexes after the table; two copies must not clash.
    TTmpTableMgr a;
    const QString t1 = a.CreateTempTable("Users");
    const QString t2 = a.CreateTempTable("users");
    EXPECT_TRUE(dm->TableExists(t1));
    EXPECT_TRUE(dm->TableExists(t2));
}

TEST_P(DbTmpTableMgr, ABaseWithoutScriptIsRefused)
{
    TTmpTableMgr a;
    try {
        a.CreateTempTable("NoSuchBase");
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), dm->ScriptDataDir() + "/NoSuchBase.sql does not exist.");
    }
    // The refused table must not be counted as one the manager holds.
    EXPECT_EQ(a.Count(), 0);
}

TEST_P(DbTmpTableMgr, AScriptWithGoLinesMakesItsTable)
{
    ResourceCopy resources;
    // Each go line ends a batch, so the table and its index are separate statements. The index
    // name contains the table name.
    WriteScriptFile(
        dm->ScriptDataDir() + "/JzDanWeiOrStyle.sql",
        Sql("create table JzDanWeiOrStyle (Id INTEGER PRIMARY KEY AUTOINCREMENT, Name varchar(20) COLLATE NOCASE)\n"
            "go\ncreate index IX_JzDanWeiOrStyle_Name on JzDanWeiOrStyle (Name)\ngo\n",
            "create table JzDanWeiOrStyle (Id serial primary key, Name citext)\n"
            "go\ncreate index IX_JzDanWeiOrStyle_Name on JzDanWeiOrStyle (Name)\ngo\n"));
    TTmpTableMgr a;
    EXPECT_TRUE(dm->TableExists(a.CreateTempTable("JzDanWeiOrStyle")));
}

VEXO_CORE_DB_SUITE(DbTmpTableMgr);
