// No record of the exchange's call-record files is billed twice or skipped when the program is killed: a
// child process runs the chain with the PBX-file receive style on a SQLite database; the test writes the
// record files, kills the child with SIGKILL ten times while it is in the middle of a file (some of the
// file's calls stored, others not yet; every other time while the child waits to store a chunk it has
// read, the database held by another connection), appends to the files between the runs, and at the end
// finds every record stored exactly once.
#include "capture/UPbxHdFileThread.h"
#include "core/Uqvvexoappmgr.h"
#include "tests/capture/CaptureTestSupport.h"
#include "tests/capture/PbxFileTestSupport.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <csignal>
#include <cstdio>

using namespace capturetest;
using namespace pbxfiletest;

namespace {

struct KillTableWriter : RatingDbTest {
    void TestBody() override {}
    using RatingDbTest::InsertTables;
};

QByteArray KillRecords(int from, int count)
{
    static const char *const callers[] = {"8001", "8002", "8003"};
    static const char *const called[] = {"010123456", "02087654321", "001212555", "153111222", "0311555"};
    QByteArray out;
    for (int i = from; i < from + count; ++i) {
        const QDateTime start = At("2026-05-01 00:00:00").addSecs(13 * i);
        out += Cc08Record(callers[i % 3], called[i % 5], quint16(i % 9), start, start.addSecs(5 + i % 300));
    }
    return out;
}

// The child: runs only when the parent starts it (VEXO_PBXFILE_CHILD names its folder).
TEST(DbPbxFileKillChild, RunChain)
{
    const QString dir = qEnvironmentVariable("VEXO_PBXFILE_CHILD");
    if (dir.isEmpty())
        GTEST_SKIP() << "started by DbPbxFileKill only";
    qputenv("VEXO_HOME", dir.toUtf8());
    qputenv("VEXO_USER_DATA", (dir + QStringLiteral("/user")).toUtf8());
    qvpassword::SetIterations(1000);
    PromptScope prompts;
    TqvVEXOAppMgr app;
    app.SetEditionFlag(roCallBilling);
    TdmConnect dm;
    Tdmodule module;
    app.UpgradeDatabase(g_DbAccount.DataBaseName, true);
    if (!QFile::exists(dir + QStringLiteral("/tables.done"))) {
        KillTableWriter w;
        w.InsertTables(ratingtest::FixtureTables());
        UseRecvStyle(rsPbxFile);
        TPbxHdFileOpt opt;
        opt.PbxHdFilePath = dir + QStringLiteral("/exchange");
        opt.PbxHdFileType = pftHuaweiCC08;
        opt.Save();
        QFile f(dir + QStringLiteral("/tables.done"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    SetRatingStatusCallback(nullptr);
    SetCommInfoSink([](const QString &text, unsigned colour) {
        if (colour != kCommColorNormal)
            std::fprintf(stderr, "child: %s\n", qPrintable(text));
    });
    StartPbxThreads();
    ASSERT_TRUE(WaitFor([] { return g_PbxHdFileThread.load() != nullptr; }));
    {
        QFile ready(dir + QStringLiteral("/ready"));
        ASSERT_TRUE(ready.open(QIODevice::WriteOnly));
    }
    // Runs until killed, or until told to end.
    WaitFor([&] { return QFile::exists(dir + QStringLiteral("/end")); }, 600000);
    StopAllJfThreads();
}

TEST(DbPbxFileKill, EveryRecordIsStoredOnceThroughTenKillsInTheMiddleOfAFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("exchange"))));
    const QString fileA = dir.filePath(QStringLiteral("exchange/b0001.bil"));
    const QString fileB = dir.filePath(QStringLiteral("exchange/b0002.bil"));
    const int total = 60000;
    const int first = 40000;
    ASSERT_TRUE(Append(fileA, KillRecords(0, first)));

    QSet<QString> expected;
    {
        TqvHuaWeiCC08File decoder{QString(), QString()};
        const QByteArray all = KillRecords(0, total);
        for (int i = 0; i < total; ++i) {
            TqvFetchedHd r;
            QString error;
            ASSERT_TRUE(decoder.Decode(all.constData() + i * 118, r, error));
            expected.insert(QStringLiteral("%1|%2|%3|%4|%5")
                                .arg(r.m_zj, r.m_bj, r.m_trkNum,
                                     r.m_qssj.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), r.m_strThsc));
        }
    }
    ASSERT_EQ(expected.size(), total);

    const QString db = dir.filePath(QStringLiteral("dulv.mdb"));
    QStringList keys;
    // The rows of the call tables (with `all`, their keys into `keys`), read beside the running child.
    const auto read = [&](bool all) {
        keys.clear();
        int rows = 0;
        const QString name = QStringLiteral("pbxkillcheck");
        {
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            c.setDatabaseName(db);
            if (c.open())
                for (int kind = 0; kind < 8; ++kind) {
                    QSqlQuery q(c);
                    if (!all) {
                        q.exec(QStringLiteral("select count(*) from %1").arg(HuaDanTableOfKind(kind)));
                        rows += q.next() ? q.value(0).toInt() : 0;
                        continue;
                    }
                    q.exec(QStringLiteral("select PhoneNum || '|' || callNum || '|' || Trk || '|' || startDateTime "
                                          "|| '|' || Duration from %1")
                               .arg(HuaDanTableOfKind(kind)));
                    while (q.next())
                        keys << q.value(0).toString();
                }
        }
        QSqlDatabase::removeDatabase(name);
        return all ? int(keys.size()) : rows;
    };
    const auto readKeys = [&] { return read(true); };
    const auto rowCount = [&] { return read(false); };
    const auto startChild = [&](QProcess &child) {
        QFile::remove(dir.filePath(QStringLiteral("ready")));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VEXO_PBXFILE_CHILD"), dir.path());
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=DbPbxFileKillChild.RunChain")});
        return child.waitForStarted(10000) &&
               WaitFor([&] { return QFile::exists(dir.filePath(QStringLiteral("ready"))); }, 60000);
    };

    QRandomGenerator rng(QRandomGenerator::global()->generate());
    int appended = first;
    int midFile = 0;
    for (int k = 0; k < 10; ++k) {
        QProcess child;
        ASSERT_TRUE(startChild(child)) << "child " << k << " did not start";
        // Killed once it has stored some of the records it found and before it stored them all: in the
        // middle of a file, at a random point of a chunk.
        const int before = rowCount();
        ASSERT_TRUE(WaitFor([&] { return rowCount() > before; }, 60000)) << "run " << k << " stored nothing";
        // Every other kill comes while another workstation holds the database for writing: the child has
        // read its next chunk and waits to store it, the moment where confirming too early would lose it.
        const QString holder = QStringLiteral("pbxkillholder");
        {
            QSqlDatabase h = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), holder);
            h.setDatabaseName(db);
            const bool hold = k % 2 == 0 && h.open() && QSqlQuery(h).exec(QStringLiteral("BEGIN IMMEDIATE"));
            QThread::msleep(hold ? 150 + rng.bounded(200) : rng.bounded(60));
            ::kill(pid_t(child.processId()), SIGKILL);
            if (hold)
                QSqlQuery(h).exec(QStringLiteral("ROLLBACK"));
        }
        QSqlDatabase::removeDatabase(holder);
        ASSERT_TRUE(child.waitForFinished(10000));
        const int after = rowCount();
        if (after < appended)
            ++midFile;
        // The exchange writes on while the program is down: the first file grows, the second begins.
        const int more = qMin(1500, total - appended);
        if (more > 0) {
            ASSERT_TRUE(Append(k % 2 ? fileB : fileA, KillRecords(appended, more)));
            appended += more;
        }
    }
    EXPECT_GE(midFile, 8) << "the kills should land while records of a file are still to be stored";
    ASSERT_TRUE(Append(fileB, KillRecords(appended, total - appended)));
    // A last run that ends normally.
    QProcess child;
    ASSERT_TRUE(startChild(child));
    EXPECT_TRUE(WaitFor([&] { return rowCount() >= total; }, 300000)) << rowCount() << " of " << total;
    QFile end(dir.filePath(QStringLiteral("end")));
    ASSERT_TRUE(end.open(QIODevice::WriteOnly));
    ASSERT_TRUE(child.waitForFinished(60000));
    readKeys();
    const QSet<QString> stored(keys.begin(), keys.end());
    EXPECT_EQ(keys.size(), stored.size()) << "a record was stored twice";
    EXPECT_EQ((expected - stored).size(), 0) << "records never stored";
    EXPECT_EQ((stored - expected).size(), 0) << "calls stored that the files do not hold";
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("RejectedHd.jsonl"))));
}

} // namespace
