// The capture chain end to end on an embedded SQLite database: real Avaya IP Office record lines
// (../shared/realdata/smdr/avaya-ip-office.txt, part A, start times shifted so that every record is a new
// call) are written into a pseudo-terminal or a loopback TCP connection; the chain cuts, parses, rates,
// stores them and hands them to the live page's hook. Reported per channel:
//  - burst: N records written at once, records per second from the first byte to the last stored row;
//  - paced: one record every 200 ms (an exchange's normal rate), the delay from the record's last byte to
//    its row being stored (median and maximum);
//  - idle: CPU time the process uses in 5 s with the chain running and nothing arriving.
//
//     bench_capture [records=20000]
#include "bench/capture/CaptureBenchSupport.h"
#include "capture/UHdProcessThread.h"
#include "capture/UJfThread.h"
#include "capture/USerialThread.h"
#include "capture/UTcpRecv.h"
#include "capture/format/UhdgsOfSep.h"
#include "capture/format/UqvDataRecvStyle.h"
#include "core/UdmConnect.h"
#include "core/UqvDbAccount.h"
#include "core/Uqvsqlfunc.h"
#include "core/Uqvvexoappmgr.h"
#include "platform/UqvRegistry.h"
#include "rating/UHuaDan.h"
#include "rating/Udmodule.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

using namespace capturebench;

namespace {

std::atomic<qint64> g_shown{0};

QList<QByteArray> SampleLines()
{
    QFile f(QStringLiteral(VEXO_REALDATA_DIR "/smdr/avaya-ip-office.txt"));
    QList<QByteArray> lines;
    if (!f.open(QIODevice::ReadOnly))
        return lines;
    for (QByteArray line : f.readAll().split('\n')) {
        if (line.startsWith("# ---- part B"))
            break;
        if (line.startsWith('#') || !line.startsWith("20"))
            continue;
        if (line.endsWith('\r'))
            line.chop(1);
        lines << line;
    }
    return lines;
}

// Record i: sample line i % n with its start moved i minutes on, so that no two records are one call.
QByteArray Record(const QList<QByteArray> &lines, qint64 i)
{
    const QByteArray &l = lines[int(i % lines.size())];
    const QDateTime start =
        QDateTime::fromString(QString::fromLatin1(l.left(19)), QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    return start.addSecs(60 * (i + 1)).toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")).toLatin1() + l.mid(19) + "\r\n";
}

struct Channel {
    virtual ~Channel() = default;
    virtual void Write(const QByteArray &bytes) = 0;
};

struct PtyChannel : Channel {
    int master = -1, slave = -1;
    QString name;
    PtyChannel()
    {
        char n[256] = {};
        openpty(&master, &slave, n, nullptr, nullptr);
        name = QString::fromLocal8Bit(n);
        termios t{};
        tcgetattr(slave, &t);
        cfmakeraw(&t);
        tcsetattr(slave, TCSANOW, &t);
    }
    ~PtyChannel() override
    {
        ::close(slave);
        ::close(master);
    }
    void Write(const QByteArray &bytes) override
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t k = ::write(master, bytes.constData() + done, size_t(bytes.size() - done));
            if (k > 0)
                done += k;
            else
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
    }
};

struct TcpChannel : Channel {
    QTcpSocket socket;
    void Write(const QByteArray &bytes) override
    {
        socket.write(bytes);
        while (socket.bytesToWrite() > 0) {
            socket.waitForBytesWritten(1);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
    }
};

void Run(const char *label, Channel &channel, const QList<QByteArray> &lines, qint64 &next, int records)
{
    // Burst.
    const int before = StoredRows();
    QByteArray burst;
    for (int i = 0; i < records; ++i)
        burst += Record(lines, next++);
    // Counted before the first byte: a channel whose writes serve events has records shown meanwhile.
    const qint64 shown = g_shown.load();
    QElapsedTimer t;
    t.start();
    for (qsizetype i = 0; i < burst.size(); i += 4096)
        channel.Write(burst.mid(i, 4096));
    WaitFor([&] { return g_shown.load() >= shown + records; }, 600000);
    const bool done = WaitFor([&] { return StoredRows() >= before + records; }, 60000);
    const double s = double(t.nsecsElapsed()) / 1e9;
    std::printf("%-4s burst: %d records in %.2f s = %.0f records/s%s\n", label, records, s, records / s,
                done ? "" : " (not all stored)");

    // Paced: one record every 200 ms; delay from its last byte to its row.
    std::vector<double> delays;
    for (int i = 0; i < 30; ++i) {
        const int have = StoredRows();
        const QByteArray rec = Record(lines, next++);
        QElapsedTimer d;
        channel.Write(rec);
        d.start();
        WaitFor(
            [&] {
                QThread::usleep(200);
                return StoredRows() > have;
            },
            10000);
        delays.push_back(double(d.nsecsElapsed()) / 1e6);
        WaitFor([] { return false; }, 200);
    }
    std::sort(delays.begin(), delays.end());
    std::printf("%-4s paced (5 records/s): line to stored row median %.1f ms, max %.1f ms\n", label,
                delays[delays.size() / 2], delays.back());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication qapp(argc, argv);
    const int records = argc > 1 ? std::atoi(argv[1]) : 20000;
    const TBenchInstallation installation;

    ThdgsOfSep format;
    format.FieldSeparator = QStringLiteral(",");
    format.qsDateTimeIndex = 1;
    format.durationIndex = 2;
    format.durationFmtId = 2;
    format.zjIndex = 4;
    format.infoIdIndex = 5;
    format.bjIndex = 6;
    format.trkIndex = 14;
    format.HdFieldExtractStyle = hesBySeparator;
    format.HuanHang = 10;
    format.SaveToRegistry();
    THdProcessThread::SetLiveCallSink([](const TRatedHd &, const QString &) { ++g_shown; }); // the live page's model
    const QList<QByteArray> lines = SampleLines();
    qint64 next = 0;

    {
        PtyChannel pty;
        TqvDataRecvStyle style;
        style.m_RecvStyleId = rsSerialPort;
        style.Save();
        TRegistry reg(HKEY_LOCAL_MACHINE);
        reg.OpenKey(CaptureOptKeyPath(QStringLiteral("HuaDanGeShi\\SerialComm")), true);
        reg.WriteString(QStringLiteral("DevicePath"), pty.name);
        reg.WriteInteger(QStringLiteral("FlowCtrlStyleId"), 2);
        StartPbxThreads();
        WaitFor([] { return g_SerialThread.load() && g_SerialThread.load()->ChannelUp(); }, 10000);
        Run("pty", pty, lines, next, records);
        const double cpu0 = CpuSeconds();
        QThread::sleep(5);
        std::printf("pty  idle: %.1f ms CPU in 5 s\n", (CpuSeconds() - cpu0) * 1000);
        StopAllJfThreads();
    }
    {
        TqvDataRecvStyle style;
        style.m_RecvStyleId = rsTcpServer;
        style.Save();
        TTcpServerRecvOpt opt;
        opt.SrvPort = 0;
        opt.BindAddress = QStringLiteral("127.0.0.1");
        opt.Save();
        StartPbxThreads();
        WaitFor([] { return g_TcpServerRecvThread.load() && g_TcpServerRecvThread.load()->ListenPort() > 0; }, 10000);
        TcpChannel tcp;
        tcp.socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(g_TcpServerRecvThread.load()->ListenPort()));
        tcp.socket.waitForConnected(5000);
        Run("tcp", tcp, lines, next, records);
        const double cpu0 = CpuSeconds();
        QThread::sleep(5);
        std::printf("tcp  idle: %.1f ms CPU in 5 s\n", (CpuSeconds() - cpu0) * 1000);
        StopAllJfThreads();
    }
    std::printf("rows stored %d, shown on the live page %lld\n", StoredRows(), static_cast<long long>(g_shown.load()));
    THdProcessThread::SetLiveCallSink(nullptr);
    return 0;
}
