// The PBX-file receive style on SQLite and PostgreSQL: the exchange's record files in a folder become
// stored calls once each — at the start, as files grow and appear, across a restart and a reset of the
// read history — and each delivered record is forwarded once.
#include "capture/UHdProcessThread.h"
#include "capture/UPbxHdFileThread.h"
#include "tests/capture/CaptureTestSupport.h"
#include "tests/capture/PbxFileTestSupport.h"

#include <QDir>
#include <QTcpServer>
#include <QTcpSocket>

using namespace capturetest;
using namespace pbxfiletest;

namespace {

class PbxFileChain : public CaptureDbTest {
protected:
    void SetUp() override
    {
        CaptureDbTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        folder = QDir(qvfolders::ProgramFolder()).filePath(QStringLiteral("exchange"));
        ASSERT_TRUE(QDir().mkpath(folder));
        UseRecvStyle(rsPbxFile);
        UseFileType(pftHuaweiCC08);
    }
    void UseFileType(int type)
    {
        TPbxHdFileOpt opt;
        opt.PbxHdFilePath = folder;
        opt.PbxHdFileType = type;
        opt.ReadInterval = 60; // the watcher, not the rescan, brings the changes
        opt.Save();
    }
    // Calls of registered rooms to numbers the fixture rates.
    static QByteArray Records(int from, int count)
    {
        static const char *const callers[] = {"8001", "8002", "8003"};
        static const char *const called[] = {"010123456", "02087654321", "001212555", "153111222"};
        QByteArray out;
        for (int i = from; i < from + count; ++i) {
            const QDateTime start = At("2026-05-01 08:00:00").addSecs(97 * i);
            out += Cc08Record(callers[i % 3], called[i % 4], quint16(i % 7), start, start.addSecs(30 + i % 200));
        }
        return out;
    }
    QString File(const char *name) const { return folder + QLatin1Char('/') + QLatin1String(name); }
    int Passes() const
    {
        TPbxHdFileThread *t = g_PbxHdFileThread.load();
        return t ? t->Passes() : -1;
    }
    bool Stored(int n)
    {
        return WaitFor([&] { return StoredCalls() + RejectedCalls() >= n; }, 60000);
    }
    void ExpectOnceEach(int n)
    {
        const QStringList keys = StoredKeys();
        EXPECT_EQ(keys.size(), QSet<QString>(keys.begin(), keys.end()).size()) << "a call was stored twice";
        EXPECT_EQ(keys.size(), n);
        EXPECT_EQ(RejectedCalls(), 0);
    }

    QString folder;
};

TEST_P(PbxFileChain, FilesAtStartGrowingAndNewAreStoredOnceAcrossRestarts)
{
    ASSERT_TRUE(Append(File("b0001.bil"), Records(0, 30)));
    StartPbxThreads();
    ASSERT_TRUE(Stored(30)) << comm->All().toStdString();
    EXPECT_TRUE(comm->Has(QStringLiteral("服务状态    ：文件话单读取线程已启动.")));
    EXPECT_TRUE(comm->Has(QStringLiteral("话单文件类型：华为C&C08二进制话单文件(118字节)，*.bil文件")));

    // The exchange appends, then opens a new file: the watcher wakes the receiver.
    ASSERT_TRUE(Append(File("b0001.bil"), Records(30, 5)));
    ASSERT_TRUE(Stored(35));
    ASSERT_TRUE(Append(File("b0002.bil"), Records(35, 5)));
    ASSERT_TRUE(Stored(40));
    StopAllJfThreads();
    EXPECT_TRUE(comm->Has(QStringLiteral("文件话单读取线程已关闭.")));
    ExpectOnceEach(40);
    EXPECT_EQ(QFileInfo(TPbxHdFileOpt().HistoryFilePath).size(), 2 * 1040);

    // Written while the program was closed: read at the start, and nothing of before again.
    ASSERT_TRUE(Append(File("b0002.bil"), Records(40, 3)));
    StartPbxThreads();
    ASSERT_TRUE(Stored(43));
    ASSERT_TRUE(WaitFor([&] { return Passes() >= 1; }));
    StopAllJfThreads();
    ExpectOnceEach(43);
    EXPECT_FALSE(comm->Has(QStringLiteral("话单已存在")));
}

TEST_P(PbxFileChain, ResetReadHistoryReadsEveryFileAgainAndTheGuardStoresNothingTwice)
{
    ASSERT_TRUE(Append(File("b0001.bil"), Records(0, 12)));
    StartPbxThreads();
    ASSERT_TRUE(Stored(12));
    const int passes = Passes();
    ResetPbxHdFileReadHistory();
    // Restarted (a new receiver, its first pass done) and read again from the first record.
    ASSERT_TRUE(WaitFor([&] { return g_PbxHdFileThread.load() && Passes() >= 1; }));
    ASSERT_TRUE(WaitFor([&] { return comm->All().count(QStringLiteral("话单已存在")) >= 12; }))
        << comm->All().toStdString();
    EXPECT_LE(Passes(), passes + 1);
    StopAllJfThreads();
    ExpectOnceEach(12);

    // Not running: only the history goes.
    ASSERT_TRUE(QFile::exists(TPbxHdFileOpt().HistoryFilePath));
    ResetPbxHdFileReadHistory();
    EXPECT_FALSE(QFile::exists(TPbxHdFileOpt().HistoryFilePath));
    EXPECT_EQ(g_PbxHdFileThread.load(), nullptr);
}

TEST_P(PbxFileChain, Tl9000RecordsAreTypedByTheirLetterAndForwardedOnce)
{
    UseFileType(pftTongli9000);
    QTcpServer station; // where the records' lines are forwarded to
    ASSERT_TRUE(station.listen(QHostAddress::LocalHost));
    {
        TTcpClientFwdOpt fwd;
        fwd.BForwardByTcp = true;
        fwd.RemoteSrvIp = QStringLiteral("127.0.0.1");
        fwd.RemoteSrvPort = station.serverPort();
        fwd.Save();
    }
    QByteArray file;
    file += Tl9000Record("8001", 'O', "010123456", "3", "2026-05-02", "09:00:30", "00:00:30");
    file += Tl9000Record("8002", 'L', "8003", "", "2026-05-02", "09:10:00", "00:01:00");
    file += Tl9000Record("8003", 'I', "13900001111", "4", "2026-05-02", "09:20:00", "00:02:00");
    file += Tl9000Record("8001", 'O', "0311777", "3", "2026-05-02", "09:30:00", "00:00:40", "1234");
    StartPbxThreads();
    ASSERT_TRUE(WaitFor([&] { return station.hasPendingConnections() || station.waitForNewConnection(10); }));
    std::unique_ptr<QTcpSocket> fwd(station.nextPendingConnection());
    // The forwarder keeps no line while it is not connected: the exchange writes once it is.
    ASSERT_TRUE(WaitFor([&] { return comm->Has(QStringLiteral("成功连接到服务端")); }));
    ASSERT_TRUE(Append(File("t.DAT"), file));
    ASSERT_TRUE(Stored(4)) << comm->All().toStdString();
    QByteArray forwarded;
    ASSERT_TRUE(WaitFor([&] {
        if (fwd->bytesAvailable() || fwd->waitForReadyRead(5))
            forwarded += fwd->readAll();
        return forwarded.count('|') >= 4 * 9;
    }));
    StopAllJfThreads();
    ExpectOnceEach(4);
    EXPECT_EQ(Count(QStringLiteral("gnhd")), 2);     // 010…, 0311…
    EXPECT_EQ(Count(QStringLiteral("nxhd")), 1);     // L: internal
    EXPECT_EQ(Count(QStringLiteral("Cominghd")), 1); // I: incoming
    EXPECT_EQ(g_SqlFunc->QueryInt(QStringLiteral("select count(*) from gnhd where Account = '1234'"), TqvSqlParams()),
              1);
    // Each record's fixed-width line once, nothing else.
    EXPECT_EQ(forwarded.count('|'), 4 * 9);
    EXPECT_TRUE(forwarded.startsWith("8001           |010123456"));
    EXPECT_TRUE(forwarded.contains("|2026-05-02 09:00:00|2026-05-02 09:00:30|"));
}

TEST_P(PbxFileChain, AFolderThatCannotBeWatchedIsReportedAndCaptureRunsOn)
{
    TPbxHdFileOpt opt;
    opt.PbxHdFilePath = folder + QStringLiteral("/missing");
    opt.Save();
    StartPbxThreads();
    ASSERT_TRUE(WaitFor([&] { return comm->Has(QStringLiteral("Creating monitoring object to directory failed.")); }));
    EXPECT_NE(g_HdProcessThread.load(), nullptr);
    StopAllJfThreads();
}

VEXO_RATING_DB_SUITE(PbxFileChain);

} // namespace
