// Backup and restore of the current account set on SQLite and PostgreSQL: the table files, the folder
// and its record, the round trip, the refusals that leave the data untouched, a snapshot taken while
// another connection writes, and a restore killed half-way.
#include "tests/core/TestDbCoreFixture.h"

#include "core/UQvBackupMgr.h"
#include "core/UqvBackupFile.h"
#include "core/Uqvrestoremgr.h"
#include "platform/UqvIniFile.h"
#include "platform/UqvRegistry.h"
#include "platform/db/UADOConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <atomic>
#include <csignal>
#include <thread>
#include <unistd.h>

namespace {

// Maps file name to content, so that two backups can be compared with a plain ==. The dbo.* filter
// takes the table files and leaves out the copied configuration files.
QMap<QString, QByteArray> FolderBytes(const QString &folder)
{
    QMap<QString, QByteArray> out;
    for (const QFileInfo &f : QDir(folder).entryInfoList(QStringList{QStringLiteral("dbo.*")}, QDir::Files)) {
        QFile file(f.absoluteFilePath());
        file.open(QIODevice::ReadOnly);
        out.insert(f.fileName(), file.readAll());
    }
    return out;
}

// A table's file in a backup folder, its name compared ignoring case (the server lists lower-case names).
QString TableFile(const QString &folder, const QString &table)
{
    for (const QString &name : QDir(folder).entryList(QDir::Files))
        if (name.compare(QStringLiteral("dbo.") + table, Qt::CaseInsensitive) == 0)
            return QDir(folder).filePath(name);
    // With no match the result is a path that does not exist, which lets callers test for a
    // missing file or create one under that name.
    return QDir(folder).filePath(QStringLiteral("dbo.") + table);
}

// Rewrites a file in place through `change`. It returns void because ASSERT_TRUE needs that, and a
// failed assertion ends this helper but not the test that called it.
void Patch(const QString &file, const std::function<void(QByteArray &)> &change)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray b = f.readAll();
    f.close();
    change(b);
    // Truncating matters when `change` made the content shorter; otherwise old bytes would remain
    // at the end.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(b);
}

} // namespace

// Runs backups and restores against a database filled with known rows. The tests mostly judge the
// outcome by comparing Snapshot() results, so "untouched" and "restored" mean equal table files,
// byte for byte.
class BackupRestore : public CoreSchemaDbTest {
protected:
    void SetUp() override
    {
        CoreSchemaDbTest::SetUp();
        // Without dm the directories stay null, and Dir() and NewRestore() must not be used.
        if (!dm)
            return;
        backups = std::make_unique<QTemporaryDir>();
        safety = std::make_unique<QTemporaryDir>();
    }
    // Writes the given number of departments, then one user group and one payment row. Several
    // tests depend on these exact counts.
    void Fill(int departments = 5)
    {
        for (int i = 0; i < departments; ++i) {
            TqvSqlParams p;
            p.Add("n", QStringLiteral("部门%1").arg(i));
            g_SqlFunc->ExecSql(QStringLiteral("insert into BuMenSheZhi (BuMenName) values (:n)"), p);
        }
        TqvSqlParams g;
        g.Add("g", QStringLiteral("前台组"));
        // Quotes, a backslash and Chinese text in one value show whether the file format and the
        // later insert keep special characters.
        g.Add("m", QStringLiteral("前台 'quoted' \\ text"));
        g_SqlFunc->ExecSql(QStringLiteral("insert into UserGroup (UserGroup, StrMemo) values (:g, :m)"), g);
        // One row mixes an integer, a date with time, a currency amount with four decimals and a
        // null QString, so the round trip covers more than plain text.
        TqvSqlParams d;
        d.Add("djNum", 7);
        d.Add("BuMenName", QStringLiteral("客房部"));
        d.Add("PayTime", QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)), ftDateTime);
        d.Add("PayOutMoney", 1234.5678, ftCurrency);
        d.Add("StrMemo", QString(), ftString);
        g_SqlFunc->ExecSql(QStringLiteral("insert into DanWeiZhiChu (djNum, BuMenName, PayTime, PayOutMoney, StrMemo) "
                                          "values (:djNum, :BuMenName, :PayTime, :PayOutMoney, :StrMemo)"),
                           d);
    }
    QString Dir() const { return backups->path(); }
    std::unique_ptr<TqvRestoreMgr> NewRestore()
    {
        auto r = std::make_unique<TqvRestoreMgr>();
        // Sends the backup that a restore makes of the existing data to a directory of the test,
        // where it can be counted.
        r->SafetyBackupDir = safety->path();
        return r;
    }
    // A backup of the data as it is now, outside the list.
    QMap<QString, QByteArray> Snapshot()
    {
        QTemporaryDir dir;
        // The files are read before `dir` goes out of scope and deletes them. The comparison
        // relies on equal rows giving equal bytes, whatever time is passed in.
        return FolderBytes(BackupTablesTo(CurrentAccountConnectionString(), dir.path(), QDateTime::currentDateTime()));
    }
    // Target of the backups a test makes itself.
    std::unique_ptr<QTemporaryDir> backups;
    // Target of the backups made by a restore, kept apart so that neither disturbs the counts of
    // the other.
    std::unique_ptr<QTemporaryDir> safety;
};

TEST_P(BackupRestore, BackupWritesOneCheckedFilePerTableWithRowsTheConfigFilesAndARecord)
{
    Fill();
    QDir().mkpath(qvfolders::InProgramFolder("data"));
    QFile hd(qvfolders::InProgramFolder("data/hdgeshi"));
    ASSERT_TRUE(hd.open(QIODevice::WriteOnly));
    hd.write("formats");
    hd.close();
    g_DbAccount.WriteCurrent();
    // no data/pbx.xml: the backup goes on without it

    const TqvBackupItem item = RunBackup(Dir());
    EXPECT_TRUE(IsBackupFolderName(QFileInfo(item.BackDir).fileName()));
    EXPECT_TRUE(IsBackupFolder(item.BackDir));
    const QDir folder(item.BackDir);
    EXPECT_TRUE(QFileInfo::exists(TableFile(item.BackDir, "BuMenSheZhi")));
    EXPECT_TRUE(QFileInfo::exists(TableFile(item.BackDir, "DanWeiZhiChu")));
    EXPECT_FALSE(QFileInfo::exists(TableFile(item.BackDir, "RuZhuDengJi"))); // no rows, no file
    EXPECT_TRUE(folder.exists("hdgeshi"));
    EXPECT_TRUE(folder.exists("DBAccount.ini"));
    EXPECT_FALSE(folder.exists("pbx.xml"));
    // Validate reads the file through and returns its row count, here the 5 departments that Fill
    // writes by default.
    EXPECT_EQ(TqvBackupFileReader::Validate(TableFile(item.BackDir, "BuMenSheZhi")), 5u);

    TqvBackupItems list;
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Get(0)->BackDir, item.BackDir);
    EXPECT_EQ(list.Get(0)->AccountName, g_DbAccount.AccountName);
    EXPECT_EQ(list.Get(0)->DataBaseName, g_DbAccount.DataBaseName);
    // Compared as text down to the second, so a difference in milliseconds does not matter.
    EXPECT_EQ(list.Get(0)->BackTime.toString("yyyyMMddHHmmss"), item.BackTime.toString("yyyyMMddHHmmss"));

    // Two backups in the same second get folders and records of their own.
    const QDateTime t = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
    // The time is an argument, so passing the same `t` twice forces the name clash: the first
    // folder gets the plain name, the second the suffix "-2".
    const QString a = BackupTablesTo(CurrentAccountConnectionString(), Dir(), t);
    const QString b = BackupTablesTo(CurrentAccountConnectionString(), Dir(), t);
    EXPECT_NE(a, b);
    EXPECT_EQ(QFileInfo(a).fileName(), QStringLiteral("2026-01-02-03-04-05"));
    EXPECT_EQ(QFileInfo(b).fileName(), QStringLiteral("2026-01-02-03-04-05-2"));
    EXPECT_EQ(FolderBytes(a), FolderBytes(b));
}

TEST_P(BackupRestore, FailuresLeaveNoRecordAndNoFolder)
{
    Fill();
    // A folder that cannot be written.
    const QString locked = Dir() + "/locked";
    QDir().mkpath(locked);
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Root ignores permission bits and could write here all the same, so the check makes sense for
    // other users only.
    if (::geteuid() != 0) {
        EXPECT_THROW(RunBackup(locked), Exception);
        EXPECT_TRUE(QDir(locked).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }
    // Write permission comes back so that the temporary directory can be removed at the end.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A configuration file that cannot be copied (a folder in its place cannot be read as a file).
    g_DbAccount.WriteCurrent();
    QFile::remove(qvfolders::InProgramFolder("DBAccount.ini"));
    QFile::setPermissions(qvfolders::InProgramFolder(""),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir().mkpath(qvfolders::InProgramFolder("data"));
    QFile cfg(qvfolders::InProgramFolder("data/pbx.xml"));
    ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
    cfg.write("<pbx/>");
    cfg.close();
    if (::geteuid() != 0) {
        // Write-only for the owner: the file exists and is found, but opening it for reading
        // fails.
        QFile::setPermissions(cfg.fileName(), QFileDevice::WriteOwner); // unreadable
        try {
            RunBackup(Dir() + "/cfg");
            ADD_FAILURE() << "no exception";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains("pbx.xml")) << e.Message().toStdString();
        }
        // The list is also empty if the folder was not created at all; either way no partial
        // backup is left.
        EXPECT_TRUE(QDir(Dir() + "/cfg").entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
        QFile::setPermissions(cfg.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // A new list reads the stored records, so a record saved by one of the failed backups would
    // show up here.
    TqvBackupItems list;
    EXPECT_EQ(list.Count(), 0);
    // The disk fills: /dev/full refuses every write.
    if (QFileInfo(QStringLiteral("/dev/full")).exists()) {
        // The rows hold a million characters in total, far more than a buffer is likely to keep
        // back. The error may surface in WriteRow or only in Finish, so both are inside the check.
        EXPECT_THROW(
            {
                TqvBackupFileWriter w(QStringLiteral("/dev/full"), "T", {"a"});
                for (int i = 0; i < 10000; ++i)
                    w.WriteRow({TqvBackupValue{TqvBackupValueKind::Text, QString(100, 'x')}});
                w.Finish();
            },
            EqvBackupFileError);
    }
}

TEST_P(BackupRestore, RoundTripGivesBackEveryTableByteForByte)
{
    Fill();
    const QMap<QString, QByteArray> before = Snapshot();
    const TqvBackupItem item = RunBackup(Dir());

    // A delete, an update and an insert: the restore has to bring back a missing row, undo a
    // changed one and remove an extra one.
    g_SqlFunc->ExecSql(QStringLiteral("delete from BuMenSheZhi where BuMenName = '部门1'"));
    g_SqlFunc->ExecSql(QStringLiteral("update DanWeiZhiChu set djNum = 99"));
    g_SqlFunc->ExecSql(QStringLiteral("insert into BuMenSheZhi (BuMenName) values ('新部门')"));
    // Proves that a snapshot notices the changes; without this the equality after the restore
    // would say little.
    ASSERT_NE(Snapshot(), before);

    auto restore = NewRestore();
    restore->InitSysAdminPwd = false;
    ASSERT_TRUE(restore->Restore(item.BackDir))
        << (Prompt().told.empty() ? std::string() : Prompt().told.back().text.toStdString());
    EXPECT_TRUE(Prompt().told.back().text.startsWith(QStringLiteral("数据恢复和升级完毕，共耗时：")))
        << Prompt().told.back().text.toStdString();
    EXPECT_EQ(Snapshot(), before);
    // A safety backup of the data before the restore was kept.
    EXPECT_EQ(QDir(safety->path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
    // The auto numbers go on past the restored ones.
    g_SqlFunc->ExecSql(QStringLiteral("insert into BuMenSheZhi (BuMenName) values ('再加')"));
    // Fill used the Ids 1 to 5 and '新部门' took the next one before the restore removed it. The new
    // row must get 6 again, neither clashing with a restored Id nor skipping ahead.
    EXPECT_EQ(g_SqlFunc->QueryInt(QStringLiteral("select max(Id) from BuMenSheZhi")), 6);
}

TEST_P(BackupRestore, BadBackupsAreRefusedWithTheDataUntouched)
{
    Fill(30);
    const TqvBackupItem item = RunBackup(Dir());
    // Makes the present data differ from the backup, so a restore that went ahead despite the
    // damage would be noticed.
    g_SqlFunc->ExecSql(QStringLiteral("insert into BuMenSheZhi (BuMenName) values ('现在的')"));
    const QMap<QString, QByteArray> now = Snapshot();
    const QString file = TableFile(item.BackDir, "BuMenSheZhi");
    QFile original(file);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray good = original.readAll();
    original.close();

    // `change` damages the good bytes in one way, and `message` is the part of the refusal that
    // must name that damage.
    struct Case {
        const char *name;
        std::function<void(QByteArray &)> change;
        const char *message;
    };
    // Each damage aims at a different check. Flipping one bit in the middle keeps the length, so
    // only the checksum can tell; byte 7 carries the format version, as the expected "版本 9" shows;
    // a changed byte 0 makes the file unrecognisable as a backup.
    const std::vector<Case> cases{
        {"truncated", [](QByteArray &b) { b.chop(50); }, "截断"},
        {"edited", [](QByteArray &b) { b[b.size() / 2] = char(b[b.size() / 2] ^ 0x20); }, "校验和"},
        {"newer format", [](QByteArray &b) { b[7] = 9; }, "版本 9"},
        {"not ours", [](QByteArray &b) { b[0] = 'X'; }, "不是本系统的备份文件"},
        {"extra bytes", [](QByteArray &b) { b.append("zz"); }, "多余"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from the good bytes each time, so the damages do not pile up from case to case.
        Patch(file, [&](QByteArray &b) {
            b = good;
            c.change(b);
        });
        auto restore = NewRestore();
        EXPECT_FALSE(restore->Restore(item.BackDir));
        ASSERT_FALSE(Prompt().told.empty());
        EXPECT_TRUE(Prompt().told.back().text.contains(QString::fromUtf8(c.message)))
            << Prompt().told.back().text.toStdString();
        EXPECT_EQ(Snapshot(), now);
    }
    // A table file under another table's name.
    Patch(file, [&](QByteArray &b) { b = good; });
    // The copy is intact in itself, with a valid checksum, but its content names UserGroup while
    // the file name says CaoZuoQuanXian.
    QFile::copy(TableFile(item.BackDir, "UserGroup"), TableFile(item.BackDir, "CaoZuoQuanXian"));
    EXPECT_FALSE(NewRestore()->Restore(item.BackDir));
    EXPECT_TRUE(Prompt().told.back().text.contains(QStringLiteral("与文件名不符")));
    EXPECT_EQ(Snapshot(), now);
    // Has to go before the last restore below, which would otherwise be refused for the same
    // reason.
    QFile::remove(TableFile(item.BackDir, "CaoZuoQuanXian"));

    // A folder without backup files; a "no" to the overwrite question.
    EXPECT_FALSE(NewRestore()->Restore(safety->path()));
    EXPECT_TRUE(Prompt().told.back().text.startsWith(QStringLiteral("目录 \"")));
    // On PostgreSQL two other questions come first and get a yes, so that the "no" meets the
    // overwrite question; SQLite asks that one alone.
    Prompt().answers = Pg() ? std::deque<bool>{true, true, false} : std::deque<bool>{false};
    EXPECT_FALSE(NewRestore()->Restore(item.BackDir));
    EXPECT_EQ(Snapshot(), now);
    // The good backup still restores.
    EXPECT_TRUE(NewRestore()->Restore(item.BackDir));
    // 30 and not 31: the row added after the backup has been replaced along with the rest.
    EXPECT_EQ(g_SqlFunc->QueryInt(QStringLiteral("select count(*) from BuMenSheZhi")), 30);
}

TEST_P(BackupRestore, ServerAsksBeforeRestoringTheBackupOfAnotherAccountSet)
{
    if (!Pg())
        GTEST_SKIP() << "one account set on SQLite";
    Fill();
    g_DbAccount.WriteCurrent();
    const TqvBackupItem item = RunBackup(Dir());
    // Edits the account copied into the backup folder, so the backup looks as if it came from
    // another account set while its table files stay valid.
    TIniFile ini(QDir(item.BackDir).filePath("DBAccount.ini"));
    ini.WriteString("CurDBAccount", "AccountName", QStringLiteral("别的帐套"));
    ini.WriteString("CurDBAccount", "DataBaseName", QStringLiteral("otherdb"));
    // Empties the table so that a single restored row would be visible in the count at the end.
    g_SqlFunc->ExecSql(QStringLiteral("delete from BuMenSheZhi"));
    // The one queued answer goes to the first question asked, which must be the one about the
    // other account set.
    Prompt().answers = {false};
    EXPECT_FALSE(NewRestore()->Restore(item.BackDir));
    EXPECT_TRUE(Prompt().questions.back().contains(QStringLiteral("帐套名称：\"别的帐套\"")));
    EXPECT_EQ(g_SqlFunc->QueryInt(QStringLiteral("select count(*) from BuMenSheZhi")), 0);
}

TEST_P(BackupRestore, DeletingRemovesOnlyBackupFoldersAndTheirRecords)
{
    Fill();
    const TqvBackupItem a = RunBackup(Dir());
    // Puts the two backups into different seconds, since their times are kept to the second in the
    // folder names.
    QThread::msleep(1100);
    const TqvBackupItem b = RunBackup(Dir());
    // A record pointing at a folder that is not a backup.
    TqvBackupItem foreign(Dir() + "/documents", QDateTime::currentDateTime());
    QDir().mkpath(foreign.BackDir);
    QFile keep(foreign.BackDir + "/letter.txt");
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    // Saved by hand, this record enters the list without any backup having been made, giving three
    // records in all.
    foreign.Save();

    TqvBackupItems list;
    ASSERT_EQ(list.Count(), 3);
    // Runs from the last entry down, so removing one would not shift those still to be visited.
    for (int i = list.Count() - 1; i >= 0; --i) {
        if (list.Get(i)->BackDir == foreign.BackDir) {
            // The refusal has to come before anything is deleted: the letter is still there and
            // the count below stays at 3.
            EXPECT_THROW(list.Delete(i), Exception);
            EXPECT_TRUE(QFileInfo::exists(foreign.BackDir + "/letter.txt"));
        }
    }
    EXPECT_EQ(list.Count(), 3);
    for (int i = list.Count() - 1; i >= 0; --i)
        if (list.Get(i)->BackDir == a.BackDir)
            list.Delete(i);
    EXPECT_FALSE(QFileInfo::exists(a.BackDir));
    EXPECT_EQ(list.Count(), 2);
    // A folder removed by hand: only its record goes.
    QDir(b.BackDir).removeRecursively();
    // Drops the record of b, whose folder is missing. The foreign record stays because its folder
    // still exists, which leaves 1.
    list.DeleteInvalid();
    EXPECT_EQ(list.Count(), 1);
    // Loads the records again to show that the removals were stored and not just made in the first
    // list.
    TqvBackupItems reloaded;
    EXPECT_EQ(reloaded.Count(), 1);
}

TEST_P(BackupRestore, BackupWhileAnotherConnectionWritesIsOneMoment)
{
    // No departments and one group, so there is one group more than departments from the start.
    Fill(0);
    const QString conn = CurrentAccountConnectionString();
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    // A plain string shared by both threads: the writer sets it, and the test may read it only
    // after join().
    QString writerError;
    std::thread writer([&] {
        try {
            TADOConnection w(conn);
            for (int i = 0; !stop; ++i) {
                // Both inserts share one transaction, so every committed state keeps the rule
                // groups = departments + 1.
                w.BeginTrans();
                TParameters p;
                p.CreateParameter("n", ftString, pdInput, 0, QStringLiteral("并发%1").arg(i));
                w.Execute(QStringLiteral("insert into BuMenSheZhi (BuMenName) values (:n)"), &p);
                w.Execute(QStringLiteral("insert into UserGroup (UserGroup, StrMemo) values (:n, :n)"), &p);
                w.CommitTrans();
                ++written;
            }
        } catch (const Exception &e) {
            writerError = e.Message();
        }
        // Runs in the writer thread itself, after `w` is gone and on the error path too, because
        // the connections to release belong to that thread.
        TADOConnection::ReleaseThreadConnections();
    });
    QElapsedTimer t;
    t.start();
    // Waits for 20 pairs, so the writer is well under way and BuMenSheZhi has rows; an empty table
    // would get no file to validate. The time limit keeps a failed writer from hanging the test.
    while (written < 20 && t.elapsed() < 20000)
        QThread::msleep(5);
    int checked = 0;
    for (int round = 0; round < 4; ++round) {
        const QString folder = BackupTablesTo(conn, Dir(), QDateTime::currentDateTime());
        const quint64 departments = TqvBackupFileReader::Validate(TableFile(folder, "BuMenSheZhi"));
        const quint64 groups = TqvBackupFileReader::Validate(TableFile(folder, "UserGroup"));
        // With 25 pairs committed at the moment of the backup the files hold 25 and 26 rows. If
        // the tables were read at different moments, pairs committed in between would break the
        // difference of one.
        EXPECT_EQ(departments + 1, groups); // Fill's group plus one per pair
        ++checked;
    }
    stop = true;
    // Joined before any further check, since the thread uses local variables of this test by
    // reference.
    writer.join();
    EXPECT_TRUE(writerError.isEmpty()) << writerError.toStdString();
    EXPECT_EQ(checked, 4);
    EXPECT_GT(written.load(), 20);
}

// The restore run in a child process and killed half-way: the database stays as it was.
TEST_P(BackupRestore, RestoreKilledHalfWayLeavesTheDatabaseAsItWas)
{
    // Enough rows for the child to stop at 1500, the middle of this table.
    Fill(3000);
    const TqvBackupItem item = RunBackup(Dir());
    // Leaves 10 departments and adds a group the backup lacks, so both a finished and a partly
    // applied restore would differ from `before`.
    g_SqlFunc->ExecSql(QStringLiteral("delete from BuMenSheZhi where Id > 10"));
    g_SqlFunc->ExecSql(QStringLiteral("insert into UserGroup (UserGroup) values ('之后')"));
    g_DbAccount.WriteCurrent();
    const QMap<QString, QByteArray> before = Snapshot();

    // The child creates this file once it is in the middle of the rows; its existence is the
    // signal to kill.
    const QString marker = Dir() + "/child-started";
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child is a fresh process without this fixture, so it learns the folder, server kind,
    // master database and safety directory from its environment.
    env.insert("VEXO_RESTORE_CHILD_FOLDER", item.BackDir);
    env.insert("VEXO_RESTORE_CHILD_MARKER", marker);
    env.insert("VEXO_RESTORE_CHILD_SERVER", Pg() ? "1" : "0");
    env.insert("VEXO_RESTORE_CHILD_MASTER", Pg() ? master->Name() : QString());
    env.insert("VEXO_RESTORE_CHILD_SAFETY", safety->path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // Starts this same test program again, limited by the filter to the one test that plays the
    // child.
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=RestoreChild.RunsUntilKilled"});
    ASSERT_TRUE(child.waitForStarted());
    QElapsedTimer t;
    t.start();
    // Also ends when the child exits early, so a child that fails is reported at once and not
    // after two minutes.
    while (!QFileInfo::exists(marker) && t.elapsed() < 120000 && child.state() == QProcess::Running)
        QThread::msleep(20);
    ASSERT_TRUE(QFileInfo::exists(marker)) << "the child never reached the rows";
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    child.waitForFinished();
    // SIGKILL cannot be caught, so no destructor or rollback runs in the child; undoing the open
    // work is left to the database.
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    // Closes the connection opened before the kill, so the comparison does not depend on its
    // state.
    dm->CloseConnection();
    EXPECT_EQ(Snapshot(), before);
}

VEXO_CORE_DB_SUITE(BackupRestore);

// The child of RestoreKilledHalfWayLeavesTheDatabaseAsItWas: restores and stops in the middle of the
// rows, waiting to be killed. Skipped unless started by that test.
TEST(RestoreChild, RunsUntilKilled)
{
    const QString folder = qEnvironmentVariable("VEXO_RESTORE_CHILD_FOLDER");
    // In a normal run of all tests the variable is missing, and without this skip the test would
    // go on to replace data.
    if (folder.isEmpty())
        GTEST_SKIP() << "run by the restore test only";
    qvpassword::SetIterations(1000);
    PromptScope prompts;
    TqvVEXOAppMgr app;
    app.SetEditionFlag(roGuestRoom);
    if (qEnvironmentVariable("VEXO_RESTORE_CHILD_SERVER") == "1") {
        // The edition flag and master database name are set before TdmConnect is created, so the
        // child works on the same database as its parent.
        app.SetEditionFlag(roSqlServer);
        g_LoginParam.SetMasterDatabaseName(qEnvironmentVariable("VEXO_RESTORE_CHILD_MASTER"));
    }
    TdmConnect dmc;
    TqvRestoreMgr restore;
    restore.SafetyBackupDir = qEnvironmentVariable("VEXO_RESTORE_CHILD_SAFETY");
    const QString marker = qEnvironmentVariable("VEXO_RESTORE_CHILD_MARKER");
    // Called during the restore with the table and the number of its rows done so far. The name is
    // compared ignoring case because the server reports it in lower case.
    restore.OnRowRestored = [&](const QString &table, quint64 rows) {
        if (table.compare("BuMenSheZhi", Qt::CaseInsensitive) == 0 && rows == 1500) {
            // The marker is written from inside the callback, so once the parent sees it the
            // restore is certainly unfinished.
            QFile m(marker);
            m.open(QIODevice::WriteOnly);
            m.close();
            // Not returning keeps the restore stuck at row 1500 until the parent kills the
            // process.
            for (;;)
                QThread::sleep(1); // killed here
        }
    };
    restore.ReplaceData(folder, false);
    // Reached only if the callback did not stop the restore, for example when the backup holds
    // fewer than 1500 departments.
    FAIL() << "the restore ended without reaching the rows";
}
