/*
 * Checks the surroundings that other code relies on: the program, user and resource folders, the
 * clock, and the scratch database of the PostgreSQL tests.
 */
#include "platform/UqvClock.h"
#include "platform/UqvFolders.h"
#include "platform/db/UADODataSet.h"
#include "tests/support/VexoTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

TEST(Folders, ProgramAndUserFoldersFollowTheEnvironment)
{
    vexotest::TempFolders folders;
    EXPECT_EQ(qvfolders::ProgramFolder(), folders.ProgramFolder());
    EXPECT_EQ(qvfolders::UserDataFolder(), folders.UserDataFolder());
    // The backslash comes back as a forward slash. The folder itself ends in a slash, so the name
    // is appended without one.
    EXPECT_EQ(qvfolders::InProgramFolder(QStringLiteral("data\\hdgeshi")), folders.ProgramFolder() + "data/hdgeshi");
}

TEST(Folders, RelativeFolderNamesAreTakenFromTheCurrentFolder)
{
    vexotest::TempFolders folders;
    QTemporaryDir work;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    // Both names are relative and resolve against the temporary folder made current above;
    // "./user/../user" must come out as plain "user".
    qputenv("VEXO_HOME", "home");
    qputenv("VEXO_USER_DATA", "./user/../user");
    const QString program = qvfolders::ProgramFolder();
    const QString user = qvfolders::UserDataFolder();
    // The current folder is put back before the results are checked, so a failed check cannot
    // leave later tests in the temporary folder.
    QDir::setCurrent(before);
    const QString base = QDir(work.path()).absolutePath();
    EXPECT_EQ(program, base + "/home/");
    EXPECT_EQ(user, base + "/user/");
    // The test never makes "home" itself, so asking for the program folder must have created it.
    EXPECT_TRUE(QFileInfo(program).isDir());
}

TEST(Folders, ResourceFolderIsBesideTheExecutable)
{
    EXPECT_TRUE(qvfolders::ResourceFolder().endsWith('/'));
    EXPECT_TRUE(QDir(qvfolders::ResourceFolder()).exists());
}

TEST(Clock, FixedClockIsRepeatable)
{
    const QDateTime at(QDate(2026, 1, 2), QTime(3, 4, 5));
    vexotest::FixedClock clock(at);
    EXPECT_EQ(qvclock::Now(), at);
}

TEST(PgSupport, ScratchDatabaseComesAndGoes)
{
    VEXO_REQUIRE_PG(pg);
    QString name;
    // Asks over a separate connection to the "postgres" database, since pg_database lists the
    // databases of the whole server and the scratch one must be free to be dropped.
    auto exists = [&pg](const QString &database) {
        TADOConnection master(QStringLiteral("Provider=SQLOLEDB.1;Password=%1;User ID=%2;Initial Catalog=postgres;"
                                             "Data Source=%3,%4")
                                  .arg(pg.password, pg.user, pg.host)
                                  .arg(pg.port));
        TADOQuery q(&master);
        q.SQL.SetText(QStringLiteral("SELECT COUNT(*) AS n FROM pg_database WHERE datname = :name"));
        q.Parameters.ParamByName(QStringLiteral("name"))->Value = database;
        q.Open();
        return q.FieldByName(QStringLiteral("n"))->AsInteger() == 1;
    };
    {
        // The inner block ends the life of the database object; its name is kept outside to look
        // for it afterwards.
        vexotest::PgScratchDatabase db(pg);
        name = db.Name();
        EXPECT_TRUE(name.startsWith("vexotest_"));
        EXPECT_TRUE(exists(name));
    }
    EXPECT_FALSE(exists(name));
}
