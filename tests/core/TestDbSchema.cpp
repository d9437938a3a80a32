// Schema services: scripts that fail leave the data as it was, every script present gets its table,
// tables are re-created only from a script, duplicate rows are removed safely, whole-row statements
// follow the live table.
#include "tests/core/TestDbCoreFixture.h"

#include "core/USchemaFunctions.h"
#include "core/UqvScriptRunner.h"
#include "core/Uqvvexoappmgr.h"

// Runs the schema services against a live database on both back ends and checks what is left in it
// afterwards. Most tests put a few rows or a small table in place, call one service through dm or
// a free function, and then look at tables, columns and counts. The failure tests provoke an error
// midway and expect the earlier steps to be undone. Tests that add scripts of their own to the
// script folder first create a ResourceCopy, so that ScriptDataDir leads into a copy. Sql()
// supplies the SQLite and the PostgreSQL wording where they differ.
class DbSchema : public CoreSchemaDbTest {};

TEST_P(DbSchema, AScriptWithASyntaxErrorChangesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/Broken.sql";
    // Three batches separated by go. The first two are valid and have an effect of their own; only
    // the third, with "tabel", fails, so there is something to undo.
    WriteScriptFile(path, "create table Broken1 (x int)\ngo\ninsert into BuMenSheZhi (BuMenName) values ('前台')\ngo\n"
                          "create tabel Broken2 (y int)\ngo\n");
    try {
        RunSqlScriptFile(path);
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith("Script Broken.sql failed:")) << e.what();
        // The message must quote the failing batch alone, not the whole script, with Windows line
        // ends around it.
        EXPECT_TRUE(
            e.Message().contains("Error occured when executing sql sentence:\r\ncreate tabel Broken2 (y int)\r\n\r\n"))
            << e.what();
    }
    // The table from the first batch and the row from the second are both gone, so the batches of
    // a script succeed or fail together.
    EXPECT_FALSE(dm->TableExists("Broken1"));
    EXPECT_EQ(Count("BuMenSheZhi"), 0);
}

TEST_P(DbSchema, EveryScriptPresentGetsItsMissingTable)
{
    // Must come before ScriptDataDir is asked for its folder, as the path is expected to lie
    // inside this copy.
    ResourceCopy resources;
    const QString folder = dm->ScriptDataDir();
    // Stops the test before the write below if the folder is not inside the copy; otherwise the
    // script would land among the real ones.
    ASSERT_TRUE(folder.startsWith(resources.Path()));
    WriteScriptFile(
        folder + "/FangJianSheZhi.sql",
        Sql("create table FangJianSheZhi (Id INTEGER PRIMARY KEY AUTOINCREMENT, RoomNum varchar(20) COLLATE NOCASE)",
            "create table FangJianSheZhi (Id serial primary key, RoomNum citext)"));
    // Two ways for a table to be missing are covered: one whose script has just been added, and
    // this one, which existed and was dropped.
    g_SqlFunc->ExecSql("drop table UserGroup");
    g_SqlFunc->ExecSql("insert into BuMenSheZhi (BuMenName) values ('客房部')");
    dm->CreateMissingTables(DatabaseName());
    EXPECT_TRUE(dm->TableExists("fangjianshezhi"));
    EXPECT_TRUE(dm->TableExists("UserGroup"));
    EXPECT_EQ(Count("BuMenSheZhi"), 1); // existing tables are left alone
    // Room numbers compare ignoring case on both back ends.
    g_SqlFunc->ExecSql("insert into FangJianSheZhi (RoomNum) values ('A101')");
    // The lower-case search finds 'A101' through NOCASE on SQLite and citext on PostgreSQL.
    EXPECT_EQ(g_SqlFunc->QueryInt("select count(*) from FangJianSheZhi where RoomNum = 'a101'"), 1);
}

TEST_P(DbSchema, RecreateTableNeedsItsScriptBeforeDroppingAnything)
{
    // The table exists only in the database and has no script, so it could not be made again once
    // dropped.
    g_SqlFunc->ExecSql(Sql("create table NoScript (Id INTEGER PRIMARY KEY AUTOINCREMENT, x int)",
                           "create table NoScript (Id serial primary key, x int)"));
    g_SqlFunc->ExecSql("insert into NoScript (x) values (1)");
    // The lack of a script is reported by returning false, not by an exception, and the row must
    // still be there.
    EXPECT_FALSE(dm->RecreateTable("NoScript"));
    EXPECT_EQ(Count("NoScript"), 1);

    g_SqlFunc->ExecSql("insert into BuMenSheZhi (BuMenName) values ('前台')");
    // This table has a script: it is dropped and made again, so the row just inserted goes with
    // it.
    EXPECT_TRUE(dm->RecreateTable("BuMenSheZhi"));
    EXPECT_EQ(Count("BuMenSheZhi"), 0);
}

TEST_P(DbSchema, ViewsAreDroppedAsViews)
{
    g_SqlFunc->ExecSql("create view OperatorNames as select strName from Users");
    // TableExists answers true for views as well, so code that must tell them apart needs IsView.
    EXPECT_TRUE(dm->TableExists("OperatorNames"));
    EXPECT_TRUE(dm->IsView("operatornames"));
    EXPECT_FALSE(dm->IsView("Users"));
    // Both databases refuse "drop table" on a view, so the call has to find out what the name
    // stands for and use "drop view".
    dm->DropTableIfExists("OperatorNames");
    EXPECT_FALSE(dm->TableExists("OperatorNames"));
    dm->DropTableIfExists("OperatorNames"); // nothing to drop: nothing happens
}

TEST_P(DbSchema, RemoveDuplicateRowsKeepsOneOfEach)
{
    for (const char *name : {"前台", "客房部", "前台", "前台", "财务"})
        g_SqlFunc->ExecSql(
            QStringLiteral("insert into BuMenSheZhi (BuMenName) values ('%1')").arg(QString::fromUtf8(name)));
    dm->RemoveDuplicateRows("BuMenSheZhi");
    QStringList names;
    g_SqlFunc->QueryStrings("select BuMenName from BuMenSheZhi order by BuMenName", "BuMenName", names);
    // Five rows with 前台 three times leave three names.
    EXPECT_EQ(names.size(), 3);
    // removeDuplicates returns how many entries it took out of the list; 0 means that no name came
    // twice.
    EXPECT_EQ(names.removeDuplicates(), 0);
    QStringList tables;
    dm->ADOConnection->GetTableNames(tables);
    // Looks for working copies: BuMenSheZhi has 11 characters, so a longer name starting with it
    // would be a table the clean-up forgot.
    for (const QString &t : tables)
        EXPECT_FALSE(t.startsWith("BuMenSheZhi", Qt::CaseInsensitive) && t.size() > 11)
            << "left behind: " << t.toStdString();
}

TEST_P(DbSchema, RemoveDuplicateRowsThatFailsKeepsEveryRow)
{
    ResourceCopy resources;
    // The script's second batch runs once only, so the table's re-creation fails after its rows were copied
    // and the table dropped.
    const QString create =
        Sql("create table DupRows (Id INTEGER PRIMARY KEY AUTOINCREMENT, Name varchar(20) COLLATE NOCASE)",
            "create table DupRows (Id serial primary key, Name citext)");
    WriteScriptFile(dm->ScriptDataDir() + "/DupRows.sql", create + "\ngo\ncreate table OnceOnly (x int)\ngo\n");
    g_SqlFunc->ExecSql(create);
    for (const char *name : {"a", "a", "b"})
        g_SqlFunc->ExecSql(QStringLiteral("insert into DupRows (Name) values ('%1')").arg(QLatin1String(name)));
    EXPECT_THROW(dm->RemoveDuplicateRows("DupRows"), Exception);
    // Both rows named 'a' are still there beside 'b': after a failure the duplicates stay too,
    // rather than any row being lost.
    EXPECT_EQ(Count("DupRows"), 3);
    QStringList tables;
    dm->ADOConnection->GetTableNames(tables);
    // The same search for left-over copies, with 7 as the length of DupRows.
    for (const QString &t : tables)
        EXPECT_FALSE(t.startsWith("DupRows", Qt::CaseInsensitive) && t.size() > 7)
            << "left behind: " << t.toStdString();
    // Comes from the script's second batch, so its absence shows that what the script made was
    // undone as well.
    EXPECT_FALSE(dm->TableExists("OnceOnly"));
}

TEST_P(DbSchema, AutoNumbersGoOnPastExplicitValues)
{
    // As the restore writes rows with their numbers: the next ordinary row gets a new number.
    SetIdentityInsert("BuMenSheZhi", true);
    // The numbers leave gaps on purpose, so that counting rows or starting from 1 would not give
    // the expected result.
    g_SqlFunc->ExecSql("insert into BuMenSheZhi (Id, BuMenName) values (5, 'a')");
    g_SqlFunc->ExecSql("insert into BuMenSheZhi (Id, BuMenName) values (7, 'b')");
    SetIdentityInsert("BuMenSheZhi", false);
    g_SqlFunc->ExecSql("insert into BuMenSheZhi (BuMenName) values ('c')");
    // One past the highest explicit number, 7. A PostgreSQL sequence does not move when a number
    // is written explicitly, so without an adjustment the new row would get a number from the
    // sequence's old position.
    EXPECT_EQ(g_SqlFunc->QueryInt("select Id from BuMenSheZhi where BuMenName = 'c'"), 8);
    // A table without an auto number is left alone.
    g_SqlFunc->ExecSql("create table Plain (x int)");
    // Passes if nothing is raised: having no auto number is not an error, unlike a table that does
    // not exist, which the server reports below.
    SetIdentityInsert("Plain", false);
    if (Pg())
        EXPECT_THROW(SetIdentityInsert("NoSuchTable", false), EDatabaseError);
}

TEST_P(DbSchema, RenameFieldFailureRaisesAndKeepsTheTable)
{
    g_SqlFunc->ExecSql(Sql("create table Legacy (Id INTEGER PRIMARY KEY AUTOINCREMENT, OldName int)",
                           "create table Legacy (Id serial primary key, OldName int)"));
    g_SqlFunc->ExecSql("insert into Legacy (OldName) values (3)");
    // The type is handed over as SQL text, so a broken one makes the statement fail in the
    // database. The arguments are the table, old name, type and new name.
    EXPECT_THROW(dm->RenameField("Legacy", "OldName", " no such type ( ", "NewName"), EDatabaseError);
    EXPECT_TRUE(dm->FieldExists("Legacy", "OldName"));
    EXPECT_FALSE(dm->FieldExists("Legacy", "NewName"));
    EXPECT_EQ(g_SqlFunc->QueryInt("select OldName from Legacy"), 3);
    // The new column added and filled, then the old one's drop refused (a view uses it): nothing stays.
    g_SqlFunc->ExecSql("create view LegacyView as select OldName from Legacy");
    // With a valid type the early steps succeed and the failure comes last, which tests the
    // undoing of work already done.
    EXPECT_THROW(dm->RenameField("Legacy", "OldName", " int ", "NewName"), EDatabaseError);
    EXPECT_FALSE(dm->FieldExists("Legacy", "NewName"));
    EXPECT_EQ(g_SqlFunc->QueryInt("select OldName from LegacyView"), 3);
    g_SqlFunc->ExecSql("drop view LegacyView");
    // The old column missing: only the new one is added.
    dm->RenameField("Legacy", "Absent", " int ", "Added");
    // Found although it was added as "Added": field names are matched ignoring case.
    EXPECT_TRUE(dm->FieldExists("Legacy", "ADDED"));
}

TEST_P(DbSchema, WholeRowStatementsFollowTheLiveTable)
{
    // PostgreSQL folds the names of the live table to lower case; names are compared ignoring case.
    auto lower = [](const QString &s) { return s.toLower(); };
    // Id is a plain int here, with no auto number, and the generated statements leave it out all
    // the same.
    g_SqlFunc->ExecSql(Sql("create table Guest (Name varchar(20), Room int, Id int)",
                           "create table Guest (Name citext, Room int, Id int)"));
    // The comparison covers the spaces too, so a change to the layout of the generated text shows
    // up here.
    EXPECT_EQ(lower(dm->BuildInsertSql("Guest")),
              " insert into guest ( name, room ) " + QString(" values( :name, :room ) "));
    // The update ends without a where clause: run as it is, it would change every row, so a caller
    // has to append the condition.
    EXPECT_EQ(lower(dm->BuildUpdateSql("Guest")), " update guest set name = :name , room = :room ");
    EXPECT_EQ(lower(dm->BuildFieldList("Guest")), "name,room");
    EXPECT_EQ(lower(dm->BuildFieldList("BuMenSheZhi")), "bumenname");
    dm->AddFieldIfMissing("Guest", "Phone", " varchar(20) ");
    dm->AddFieldIfMissing("Guest", "PHONE", " varchar(20) ");
    // The second call with PHONE found the column already there, so phone is listed once.
    EXPECT_EQ(lower(dm->BuildFieldList("Guest")), "name,room,phone");
    // A missing table raises instead of giving an empty list, which would lead to a malformed
    // statement later.
    EXPECT_THROW(dm->BuildFieldList("NoSuchTable"), EDatabaseError);
    // A whole-row insert with one parameter per column.
    TqvSqlParams p;
    // One parameter for each placeholder of the generated insert; the names must match the
    // columns, and Id gets none.
    p.Add("Name", QStringLiteral("张三")).Add("Room", 101).Add("Phone", QStringLiteral("8001"));
    g_SqlFunc->ExecSql(dm->BuildInsertSql("Guest"), p);
    EXPECT_EQ(g_SqlFunc->QueryInt("select Room from Guest where Phone = '8001'"), 101);
}

TEST_P(DbSchema, RebuildDatabaseMakesEveryTableAnew)
{
    g_SqlFunc->ExecSql("insert into BuMenSheZhi (BuMenName) values ('前台')");
    // The view depends on the table, and PostgreSQL does not drop a table that a view still uses,
    // so views have to go first.
    g_SqlFunc->ExecSql("create view V1 as select BuMenName from BuMenSheZhi");
    EXPECT_TRUE(RebuildDatabase(DatabaseName()));
    // A view made by hand is not brought back, while the table returns empty.
    EXPECT_FALSE(dm->TableExists("V1"));
    EXPECT_TRUE(dm->TableExists("BuMenSheZhi"));
    EXPECT_EQ(Count("BuMenSheZhi"), 0);
}

VEXO_CORE_DB_SUITE(DbSchema);
