// Nothing received is lost and nothing is billed twice when the program is killed: a child process runs
// the chain on a SQLite database and a pseudo-terminal; the test streams the real sample into the pty,
// kills the child with SIGKILL at random points, starts it again, and at the end finds every call of the
// stream stored (or rejected) exactly once. The random seed is printed; VEXO_KILL_TEST_SEED repeats a run.
#include "capture/URawDataSaveThread.h"
#include "capture/USerialThread.h"
#include "core/Uqvvexoappmgr.h"
#include "tests/capture/CaptureTestSupport.h"

#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <csignal>
#include <cstdio>

using namespace capturetest;

namespace {

// Writes the rating tables of the tests into the database of the running program.
struct TableWriter : RatingDbTest {
    void TestBody() override {}
    using RatingDbTest::InsertTables;
    using RatingDbTest::InsertUser;
};

// The child: runs only when the parent starts it (VEXO_CAPTURE_CHILD names its folder).
TEST(DbKillChild, RunChain)
{
    const QString dir = qEnvironmentVariable("VEXO_CAPTURE_CHILD");
    if (dir.isEmpty())
        GTEST_SKIP() << "started by DbKill only";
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
        TableWriter w;
        w.InsertTables(ratingtest::FixtureTables());
        InstallAvayaFormat();
        UseSerialPort(qEnvironmentVariable("VEXO_CAPTURE_PTY"));
        QFile f(dir + QStringLiteral("/tables.done"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    SetRatingStatusCallback(nullptr);
    SetCommInfoSink([](const QString &text, unsigned) { std::fprintf(stderr, "child: %s\n", qPrintable(text)); });
    StartPbxThreads();
    ASSERT_TRUE(WaitFor([] { return g_SerialThread.load() && g_SerialThread.load()->ChannelUp(); }));
    {
        QFile ready(dir + QStringLiteral("/ready"));
        ASSERT_TRUE(ready.open(QIODevice::WriteOnly));
    }
    // Runs until killed, or until told to end.
    WaitFor([&] { return QFile::exists(dir + QStringLiteral("/end")); }, 600000);
    StopAllJfThreads();
}

TEST(DbKill, EveryCallIsStoredOnceThroughTwentyKills)
{
    Pty pty;
    ASSERT_TRUE(pty.Ok());
    QTemporaryDir dir;
    const QList<QByteArray> lines = AvayaLines();
    QByteArray stream;
    for (const QByteArray &l : lines)
        stream += l + "\r\n";
    // The expected calls by the format itself.
    ThdgsOfSep format;
    SetAvaya(format);
    QSet<QString> expected;
    for (const QByteArray &l : lines) {
        TqvFetchedHd r;
        if (ParseHdLine(&format, KeepPrintable(l), r) == 0 && r.HasStart())
            expected.insert(QStringLiteral("%1|%2|%3|%4|%5")
                                .arg(r.m_zj, r.m_bj, r.m_trkNum,
                                     r.m_qssj.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), r.m_strThsc));
    }
    ASSERT_GT(expected.size(), 150);

    // The run is random; its seed is printed, and VEXO_KILL_TEST_SEED runs it again.
    bool seeded = false;
    quint32 seed = qEnvironmentVariable("VEXO_KILL_TEST_SEED").toUInt(&seeded);
    if (!seeded)
        seed = QRandomGenerator::global()->generate();
    std::printf("DbKill: seed %u (VEXO_KILL_TEST_SEED=%u repeats this run)\n", seed, seed);
    std::fflush(stdout);
    RecordProperty("seed", std::to_string(seed));
    SCOPED_TRACE(::testing::Message() << "VEXO_KILL_TEST_SEED=" << seed);
    QRandomGenerator rng(seed);
    const auto startChild = [&](QProcess &child) {
        QFile::remove(dir.filePath(QStringLiteral("ready")));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VEXO_CAPTURE_CHILD"), dir.path());
        env.insert(QStringLiteral("VEXO_CAPTURE_PTY"), pty.Name());
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=DbKillChild.RunChain")});
        return child.waitForStarted(10000) &&
               WaitFor([&] { return QFile::exists(dir.filePath(QStringLiteral("ready"))); }, 60000);
    };
    qsizetype sent = 0;
    const int kills = 22;
    for (int k = 0; k < kills; ++k) {
        QProcess child;
        ASSERT_TRUE(startChild(child)) << "child " << k << " did not start";
        // Stream a random part of the sample in random pieces, then kill at a random moment.
        const qsizetype part = qMin<qsizetype>(stream.size() - sent, 200 + rng.bounded(int(stream.size() / kills) * 2));
        const qsizetype end = sent + part;
        while (sent < end) {
            const qsizetype n = qMin<qsizetype>(end - sent, 1 + rng.bounded(200));
            pty.Write(stream.mid(sent, n));
            sent += n;
            if (rng.bounded(4) == 0)
                QThread::msleep(rng.bounded(30));
        }
        // Bytes still in the line when no program listens are the line's to lose: the kill comes once the
        // program has them in its raw-data file, at a random point of their processing.
        // The first run is killed as soon as its bytes are in the file, most likely before any line of it
        // is handled: the next start must still find them unhandled.
        if (k > 0 && rng.bounded(3) != 0)
            WaitFor([&] { return QFileInfo(dir.filePath(QStringLiteral("PbxData.dat"))).size() >= sent; }, 30000);
        if (k > 0)
            QThread::msleep(rng.bounded(150));
        WaitFor([&] { return QFileInfo(dir.filePath(QStringLiteral("PbxData.dat"))).size() >= sent; }, 30000);
        ::kill(pid_t(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(10000));
    }
    // The rest, then a last run that ends normally.
    {
        QProcess child;
        ASSERT_TRUE(startChild(child));
        pty.Write(stream.mid(sent));
        sent = stream.size();
        QSet<QString> stored;
        const QString db = dir.filePath(QStringLiteral("dulv.mdb"));
        QStringList keys;
        const auto readKeys = [&] {
            keys.clear();
            const QString name = QStringLiteral("killcheck");
            {
                QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                c.setDatabaseName(db);
                if (c.open()) {
                    for (int kind = 0; kind < 8; ++kind) {
                        QSqlQuery q(c);
                        q.exec(QStringLiteral("select PhoneNum || '|' || callNum || '|' || Trk || '|' || startDateTime "
                                              "|| '|' || Duration from %1")
                                   .arg(HuaDanTableOfKind(kind)));
                        while (q.next())
                            keys << q.value(0).toString();
                    }
                }
            }
            QSqlDatabase::removeDatabase(name);
            int rejected = 0;
            QFile rej(dir.filePath(QStringLiteral("RejectedHd.jsonl")));
            if (rej.open(QIODevice::ReadOnly))
                rejected = rej.readAll().count('\n');
            return int(keys.size()) + rejected;
        };
        EXPECT_TRUE(WaitFor([&] { return readKeys() >= expected.size(); }, 120000))
            << readKeys() << " of " << expected.size();
        QFile end(dir.filePath(QStringLiteral("end")));
        ASSERT_TRUE(end.open(QIODevice::WriteOnly));
        ASSERT_TRUE(child.waitForFinished(60000));
        const int handled = readKeys();
        const QSet<QString> keySet(keys.begin(), keys.end());
        EXPECT_EQ(keys.size(), keySet.size()) << "a call was stored twice";
        EXPECT_EQ(handled, expected.size());
        for (const QString &k : keySet)
            EXPECT_TRUE(expected.contains(k)) << k.toStdString();
    }
}

} // namespace
