#include "UqvFolders.h"
#include "UqvClock.h"
#include "support/VexoTestSupport.h"

#include <QDir>

TEST(Folders, ProgramAndUserFoldersFollowTheEnvironment)
{
    vexotest::TempFolders folders;
    EXPECT_EQ(qvfolders::ProgramFolder(), folders.ProgramFolder());
    EXPECT_EQ(qvfolders::UserDataFolder(), folders.UserDataFolder());
    EXPECT_EQ(qvfolders::InProgramFolder(QStringLiteral("data\\hdgeshi")), folders.ProgramFolder() + "data/hdgeshi");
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
    {
        vexotest::PgScratchDatabase db(pg);
        name = db.Name();
        EXPECT_TRUE(name.startsWith("vexotest_"));
    }
}
