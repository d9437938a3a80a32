#pragma once
// Fixtures of the capture tests: the call-accounting database of the rating tests (SQLite "Db/…",
// PostgreSQL "Pg/…"), the current format in the format key, the communication window's lines recorded,
// a pseudo-terminal pair standing in for the exchange's serial line, and the real record lines of the
// shared samples.
#include "capture/UHdProcessThread.h"
#include "capture/UJfThread.h"
#include "capture/format/UHdLineParser.h"
#include "capture/format/UhdgsOfPos.h"
#include "capture/format/UhdgsOfSep.h"
#include "capture/format/UqvDataRecvStyle.h"
#include "tests/capture/format/FormatTestSupport.h"
#include "tests/rating/TestRatingDbFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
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
    std::unique_ptr<capturetest::CommLines> comm;
};
