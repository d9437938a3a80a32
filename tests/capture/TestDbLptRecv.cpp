// The parallel-port receive style: the channel receives from the simulated port and the chain stores the
// records once each (SQLite and PostgreSQL); a port this system lacks is refused with a clear message.
#include "capture/ULptIoRecv.h"
#include "tests/capture/CaptureTestSupport.h"

#include <QDir>

using namespace capturetest;

namespace {

// Drives the port class directly with two unusable paths, then runs the whole capture chain
// against a plain file that plays the part of the line. The chain tests save a device path or a
// simulation file as the setting, start the threads, and append bytes to the file while the
// receiver runs. The stored and rejected calls are counted only after the threads have stopped.
TEST(LptPort, APortThatIsNoParallelPortOrIsMissingIsRefusedWithItsReason)
{
    TqvPpdevPort notAPort(QStringLiteral("/dev/null"));
    QString error;
    EXPECT_FALSE(notAPort.Open(&error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("/dev/null"))) << error.toStdString();
    quint8 b = 0;
    EXPECT_EQ(notAPort.ReadByte(b, 0, &error), -1);
    TqvPpdevPort missing(QStringLiteral("/dev/parport-missing"));
    EXPECT_FALSE(missing.Open(&error));
    EXPECT_FALSE(error.isEmpty());
}

class LptChain : public CaptureDbTest {
protected:
    void SetUp() override
    {
        CaptureDbTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be tested here.
        if (IsSkipped() || HasFailure())
            return;
        line = QDir(qvfolders::ProgramFolder()).filePath(QStringLiteral("lpt-line"));
        UseRecvStyle(rsLptDirect);
    }
    void UseDevice(const QString &device, const QString &simulation)
    {
        TLptDeviceOpt opt;
        opt.DevicePath = device;
        opt.SimulationFile = simulation;
        opt.Save();
    }
    QString line;
};

TEST_P(LptChain, RecordsOnTheSimulatedPortAreStoredOnce)
{
    UseDevice(QString(), line);
    {
        QFile f(line); // on the line before the port opened: not received
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("2017/07/04 09:00:00,00:00:09,1,217,O,0123456789,0123456789,,,,,0,,,T9001,\r\n");
    }
    const QList<QByteArray> lines = AvayaLines().mid(1, 60);
    const QSet<QString> expected = ExpectedCalls(lines);
    ASSERT_GT(expected.size(), 40);
    StartPbxThreads();
    // Bytes that are on the line before the port opens are not received, so nothing may be
    // appended until PortOpen() is true.
    ASSERT_TRUE(WaitFor([] { return g_LptIoRecvThread.load() && g_LptIoRecvThread.load()->PortOpen(); }))
        << comm->All().toStdString();
    EXPECT_TRUE(WaitFor([&] { return comm->Has(QStringLiteral("本机接收状态：LPT并口接收线程已经启动。")); }));
    QByteArray stream;
    for (const QByteArray &l : lines)
        stream += l + "\r\n";
    // Pieces of 97 bytes take no notice of line ends, so a record can arrive split over two
    // appends. Each QFile closes at the end of its pass, which flushes the piece to the reader.
    for (qsizetype i = 0; i < stream.size(); i += 97) {
        QFile f(line);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(stream.mid(i, 97));
    }
    ASSERT_TRUE(WaitFor([&] { return StoredCalls() + RejectedCalls() >= expected.size(); }, 60000));
    // stream does not include the line written before the start, so an exact match shows that this
    // line was skipped and that no later byte was lost.
    ASSERT_TRUE(WaitFor([&] { return g_LptIoRecvThread.load()->BytesReceived() == stream.size(); }))
        << g_LptIoRecvThread.load()->BytesReceived() << " of " << stream.size();
    StopAllJfThreads();
    EXPECT_TRUE(comm->Has(QStringLiteral("关闭LPT并口。 ")));
    const QStringList keys = StoredKeys();
    EXPECT_EQ(keys.size(), QSet<QString>(keys.begin(), keys.end()).size());
    EXPECT_EQ(StoredCalls() + RejectedCalls(), expected.size());
}

TEST_P(LptChain, AMissingPortIsReportedAtTheStartAndTheChainRunsOn)
{
    UseDevice(QStringLiteral("/dev/parport-missing"), QString());
    StartPbxThreads();
    ASSERT_TRUE(WaitFor([&] { return comm->Has(QStringLiteral("并口设备 /dev/parport-missing 不存在")); }));
    EXPECT_EQ(g_LptIoRecvThread.load(), nullptr);
    EXPECT_TRUE(JfThreadExists(QStringLiteral("THdProcessThread")));
    StopAllJfThreads();
}

VEXO_RATING_DB_SUITE(LptChain);

} // namespace
