#pragma once
// Fixtures of the capture tests: the call-accounting database of the rating tests (SQLite "Db/…",
// PostgreSQL "Pg/…"), the current format in the format key, the communication window's lines recorded,
// a pseudo-terminal pair standing in for the exchange's serial line, and the real record lines of the
// shared samples.
#include "capture/UHdProcessThread.h"
#include "capture/UJfThread.h"
#include "capture/URawDataSaveThread.h"
#include "capture/UTcpRecv.h"
#include "capture/format/UHdLineParser.h"
#include "capture/format/UhdgsOfPos.h"
#include "capture/format/UhdgsOfSep.h"
#include "capture/format/UqvDataRecvStyle.h"
#include "platform/UqvFolders.h"
#include "tests/capture/format/FormatTestSupport.h"
#include "tests/rating/TestRatingDbFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTcpSocket>
#include <QThread>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace capturetest {

// The lines of a sample file of ../shared/realdata/smdr/ without its comment lines.
inline QList<QByteArray> SampleLines(const char *file)
{
    QFile f(QStringLiteral(VEXO_REALDATA_DIR "/smdr/") + QLatin1String(file));
    QList<QByteArray> lines;
    if (!f.open(QIODevice::ReadOnly))
        return lines;
    for (QByteArray line : f.readAll().split('\n')) {
        if (line.startsWith('#'))
            continue;
        if (line.endsWith('\r'))
            line.chop(1);
        lines << line;
    }
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Part A of the Avaya IP Office sample (the collector's header line first).
inline QList<QByteArray> AvayaLines()
{
    QList<QByteArray> all = SampleLines("avaya-ip-office.txt");
    QList<QByteArray> partA;
    QFile f(QStringLiteral(VEXO_REALDATA_DIR "/smdr/avaya-ip-office.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return partA;
    for (QByteArray line : f.readAll().split('\n')) {
        if (line.startsWith("# ---- part B"))
            break;
        if (line.startsWith('#') || line.trimmed().isEmpty())
            continue;
        if (line.endsWith('\r'))
            line.chop(1);
        partA << line;
    }
    return partA;
}

using formattest::SetAvaya;

// The Avaya format as the current format (separator 10).
inline void InstallAvayaFormat(const TCmdOpt &cmdOpt = TCmdOpt())
{
    ThdgsOfSep s;
    SetAvaya(s);
    s.HdFieldExtractStyle = hesBySeparator;
    s.HuanHang = 10;
    s.CmdOpt = cmdOpt;
    s.SaveToRegistry();
}

// The distinct calls (caller, called, trunk, start, duration) the lines hold by the current format.
inline QSet<QString> ExpectedCalls(const QList<QByteArray> &lines)
{
    auto format = CreateCurrentHdgs();
    QSet<QString> keys;
    for (const QByteArray &l : lines) {
        TqvFetchedHd r;
        if (ParseHdLine(format.get(), KeepPrintable(l), r) == 0 && r.HasStart())
            keys.insert(QStringLiteral("%1|%2|%3|%4|%5")
                            .arg(r.m_zj, r.m_bj, r.m_trkNum, r.m_qssj.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                 r.m_strThsc));
    }
    return keys;
}

// Serves the main thread's events until the condition holds or the time is up.
template <class F> bool WaitFor(F condition, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// A pseudo-terminal pair: the master side is the exchange, the slave's name the port's device.
class Pty {
public:
    Pty()
    {
        char name[256] = {};
        if (openpty(&m_master, &m_slave, name, nullptr, nullptr) == 0) {
            m_name = QString::fromLocal8Bit(name);
            termios t{};
            tcgetattr(m_slave, &t);
            cfmakeraw(&t);
            tcsetattr(m_slave, TCSANOW, &t);
            fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
        }
    }
    ~Pty()
    {
        if (m_slave >= 0)
            ::close(m_slave);
        if (m_master >= 0)
            ::close(m_master);
    }
    bool Ok() const { return m_master >= 0; }
    const QString &Name() const { return m_name; }
    void Write(const QByteArray &bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0)
                done += n;
            else
                QThread::usleep(500);
        }
    }
    // What the program wrote to the line.
    QByteArray Read()
    {
        QByteArray out;
        char buf[4096];
        ssize_t n;
        while ((n = ::read(m_master, buf, sizeof buf)) > 0)
            out.append(buf, n);
        return out;
    }
    void CloseMaster()
    {
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
    }
    void CloseSlave()
    {
        if (m_slave >= 0)
            ::close(m_slave);
        m_slave = -1;
    }
    int Master() const { return m_master; }

private:
    int m_master = -1, m_slave = -1;
    QString m_name;
};

// Points the receive port at the device and sets the receive style.
inline void UseSerialPort(const QString &device, int flowId = 2)
{
    TqvDataRecvStyle style;
    style.m_RecvStyleId = rsSerialPort;
    style.m_StyleDesc = RecvStyleNameOf(rsSerialPort);
    style.Save();
    TRegistry reg(HKEY_LOCAL_MACHINE);
    reg.OpenKey(CaptureOptKeyPath(QStringLiteral("HuaDanGeShi\\SerialComm")), true);
    reg.WriteString(QStringLiteral("DevicePath"), device);
    reg.WriteInteger(QStringLiteral("FlowCtrlStyleId"), flowId);
    reg.WriteInteger(QStringLiteral("BaudRate"), 115200);
}

inline void UseRecvStyle(int id)
{
    TqvDataRecvStyle style;
    style.m_RecvStyleId = id;
    style.m_StyleDesc = RecvStyleNameOf(id);
    style.Save();
}

// The chain receiving as the TCP server on a free loopback port: the port it listens on, 0 when it did not
// listen. Every start takes a new port.
inline int StartTcpServerChain()
{
    UseRecvStyle(rsTcpServer);
    TTcpServerRecvOpt opt;
    opt.SrvPort = 0;
    opt.BindAddress = QStringLiteral("127.0.0.1");
    opt.Save();
    StartPbxThreads();
    if (!WaitFor([] { return g_TcpServerRecvThread.load() && g_TcpServerRecvThread.load()->ListenPort() > 0; }))
        return 0;
    return g_TcpServerRecvThread.load()->ListenPort();
}

// The exchange's side of a TCP connection: record lines sent as it prints them (CR LF after each), in
// pieces; counts every byte it sent.
class TcpExchange {
public:
    bool Connect(int port)
    {
        m_socket.abort();
        m_socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        return m_socket.waitForConnected(5000);
    }
    void Send(const QList<QByteArray> &lines)
    {
        QByteArray bytes;
        for (const QByteArray &l : lines)
            bytes += l + "\r\n";
        for (qsizetype i = 0; i < bytes.size(); i += 333) {
            m_socket.write(bytes.mid(i, 333));
            m_socket.flush();
            QCoreApplication::processEvents();
        }
        m_socket.waitForBytesWritten(5000);
        m_sent += bytes.size();
    }
    qint64 Sent() const { return m_sent; }
    QTcpSocket &Socket() { return m_socket; }

private:
    QTcpSocket m_socket;
    qint64 m_sent = 0;
};

// Waits until the raw-data file holds `bytes` bytes and every line in them is handled (the handled position
// reached them): the positive sign that the chain is done with what came.
inline bool HandledThrough(qint64 bytes, int ms = 60000)
{
    return WaitFor(
        [bytes] {
            TRawDataSaveThread *raw = g_RawDataSaveThread.load();
            return raw && QFileInfo(TRawDataSaveThread::FileName()).size() >= bytes && raw->ProcessedPos() >= bytes;
        },
        ms);
}

// The lines the chain keeps because no running format could read them, as the file holds them.
inline QStringList KeptUnparsedLines()
{
    QFile f(QDir(qvfolders::ProgramFolder()).filePath(QStringLiteral("UnparsedHd.txt")));
    QStringList lines;
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray &l : f.readAll().split('\n'))
            if (!l.isEmpty())
                lines << QString::fromLatin1(l);
    return lines;
}

// Records the communication window's lines.
struct CommLines {
    CommLines()
    {
        SetCommInfoSink([this](const QString &text, unsigned colour) { lines.push_back({text, colour}); });
    }
    ~CommLines() { SetCommInfoSink(nullptr); }
    bool Has(const QString &part) const
    {
        for (const auto &l : lines)
            if (l.first.contains(part))
                return true;
        return false;
    }
    int CountOf(const QString &part) const
    {
        int n = 0;
        for (const auto &l : lines)
            n += l.first.contains(part) ? 1 : 0;
        return n;
    }
    QString All() const
    {
        QStringList out;
        for (const auto &l : lines)
            out << l.first;
        return out.join(QLatin1Char('\n'));
    }
    std::vector<std::pair<QString, unsigned>> lines;
};

} // namespace capturetest

// The database fixture of the chain tests: the rating tables of the rating tests, the Avaya format, the
// status lines recorded; the chain is stopped after each test.
class CaptureDbTest : public RatingDbTest {
protected:
    void SetUp() override
    {
        RatingDbTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        InsertTables(ratingtest::FixtureTables());
        capturetest::InstallAvayaFormat();
        comm = std::make_unique<capturetest::CommLines>();
        SetJfStopTimeoutMs(15000);
    }
    void TearDown() override
    {
        StopAllJfThreads();
        comm.reset();
        RatingDbTest::TearDown();
    }
    // Calls stored in every call table.
    int StoredCalls()
    {
        int n = 0;
        for (int kind = 0; kind < 8; ++kind)
            n += Count(HuaDanTableOfKind(kind));
        return n;
    }
    int RejectedCalls() { return ReadRejectedHd().size(); }
    // The stored calls as keys (caller|called|trunk|start|duration), one per row.
    QStringList StoredKeys()
    {
        QStringList keys;
        for (int kind = 0; kind < 8; ++kind)
            g_SqlFunc->QueryStrings(
                QStringLiteral("select PhoneNum || '|' || callNum || '|' || Trk || '|' || startDateTime || '|' || "
                               "Duration as k from %1")
                    .arg(HuaDanTableOfKind(kind)),
                QStringLiteral("k"), keys);
        return keys;
    }
    // Every expected call (caller|called|trunk|start|duration) stored or rejected, none stored twice.
    void ExpectExactlyOnce(const QSet<QString> &expected)
    {
        const QStringList stored = StoredKeys();
        const QSet<QString> storedSet(stored.begin(), stored.end());
        EXPECT_EQ(stored.size(), storedSet.size()) << "a call was stored twice";
        QSet<QString> rejected;
        for (const TRejectedHd &r : ReadRejectedHd())
            rejected.insert(QStringLiteral("%1|%2|%3|%4|%5")
                                .arg(r.Record.m_zj, r.Record.m_bj, r.Record.m_trkNum,
                                     r.Record.m_qssj.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                     r.Record.m_strThsc));
        QSet<QString> handled = storedSet;
        handled.unite(rejected);
        for (const QString &k : expected)
            EXPECT_TRUE(handled.contains(k)) << "missing " << k.toStdString();
        EXPECT_EQ(storedSet.size() + rejected.size(), expected.size());
    }
    std::unique_ptr<capturetest::CommLines> comm;
};
