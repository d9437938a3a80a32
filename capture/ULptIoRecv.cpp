/*
 * Receives call-record bytes from a parallel port, real or simulated, and passes them on in small
 * runs. ConfiguredParallelPort turns the stored settings into an unopened port; StartLptIoRecv
 * gives that port to a new thread, which opens, reads and closes it itself. The extractor thread
 * must exist before the start. A port that fails to open or read ends the loop with a status line,
 * not an exception.
 */
#include "capture/ULptIoRecv.h"

#include "capture/UHdExtractThread.h"
#include "capture/USerialThread.h"
#include "platform/Exception.h"

#include <QFileInfo>

std::atomic<TLptIoRecv *> g_LptIoRecvThread{nullptr};

// --- settings ----------------------------------------------------------------------------------------------

TLptDeviceOpt::TLptDeviceOpt() : TqvCaptureOptBase(QStringLiteral("LptDirectOpt"))
{
    Load();
}

void TLptDeviceOpt::Load()
{
    // Cleared first, so a missing settings key leaves both empty instead of keeping former values.
    DevicePath.clear();
    SimulationFile.clear();
    const TKeyScope key(*this);
    if (!key.IsOpen())
        return;
    DevicePath = StringOr("DevicePath", QString());
    SimulationFile = StringOr("SimulationFile", QString());
}

void TLptDeviceOpt::Save()
{
    const TKeyScope key(*this);
    Reg().WriteString(QStringLiteral("DevicePath"), DevicePath);
    Reg().WriteString(QStringLiteral("SimulationFile"), SimulationFile);
}

std::unique_ptr<IqvParallelPort> ConfiguredParallelPort(QString *why)
{
    const TLptDeviceOpt device;
    // A set SimulationFile wins and is not checked here; PortBase is consulted only when the
    // device path is blank too.
    if (!device.SimulationFile.trimmed().isEmpty())
        return std::make_unique<TqvSimulatedParallelPort>(device.SimulationFile.trimmed());
    QString path = device.DevicePath.trimmed();
    if (path.isEmpty()) {
        const TLptOpt opt;
        path = ParallelPortForBase(quint32(opt.PortBase));
    }
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        if (why)
            *why = path.isEmpty() ? QStringLiteral("此计算机没有并口（/dev/parport*），不能通过并口接收数据。")
                                  : QStringLiteral("并口设备 %1 不存在，不能通过并口接收数据。").arg(path);
        return nullptr;
    }
    return std::make_unique<TqvPpdevPort>(path);
}

bool LptPortAvailable(QString *why)
{
    // The port is built and dropped without being opened, so true does not promise that Open will
    // succeed.
    return ConfiguredParallelPort(why) != nullptr;
}

// --- the thread --------------------------------------------------------------------------------------------

TLptIoRecv::TLptIoRecv(std::unique_ptr<IqvParallelPort> port) : TJfThread("TLptIoRecv"), m_port(std::move(port))
{
    PostCommInfo(QStringLiteral("LPT并口接收线程启动。 "));
}

TLptIoRecv::~TLptIoRecv()
{
    // Execute uses m_port, so the thread must have ended before the members are destroyed.
    if (isRunning()) {
        Stop();
        wait();
    }
    PostCommInfo(QStringLiteral("LPT并口接收线程关闭。 "));
    // The exchange clears the global pointer only while it still names this object, and overwrites
    // its first argument on a mismatch, hence the local copy.
    TLptIoRecv *self = this;
    g_LptIoRecvThread.compare_exchange_strong(self, nullptr);
}

void TLptIoRecv::Execute()
{
    QString error;
    if (!m_port || !m_port->Open(&error)) {
        PostCommInfo(QStringLiteral(" LPT并口打开失败！ ") + error, kCommColorError);
        return;
    }
    m_open = true;
    const int irq = m_port->Irq();
    PostCommInfo(irq >= 0 ? QStringLiteral("中断响应设置成功。  %1 irq %2\n").arg(m_port->DeviceName()).arg(irq)
                          : QStringLiteral("中断响应设置成功。  %1\n").arg(m_port->DeviceName()));
    TqvDataRecvStyle style;
    // The style only supplies a description for the status line, so a failed load does not stop
    // the reception.
    try {
        style.Load();
    } catch (const std::exception &) {
    }
    const quint32 base = m_port->PortBase();
    PostCommInfo(QStringLiteral("话单接收方式：") + style.m_StyleDesc + QStringLiteral("\r\n") +
                 QStringLiteral("LPT口基地址 ：") +
                 (base ? QStringLiteral("%1").arg(base, 4, 16, QLatin1Char('0')) : QString()) + QStringLiteral("\r\n") +
                 QStringLiteral("LPT中断向量 ：") + QString::number(qMax(irq, 0)) + QStringLiteral("\r\n") +
                 QStringLiteral("本机接收状态：LPT并口接收线程已经启动。"));
    // Bytes go on in small runs: one chunk per wait, so the raw-data file and the extractor see them
    // together, each at once when the line is quiet.
    QByteArray chunk;
    while (!Terminated()) {
        quint8 b = 0;
        // An empty run waits up to 20 for its first byte; a begun run does not wait and ends when
        // no byte is ready or at 256. 300 bytes without a gap go on as 256 and 44.
        const int r = m_port->ReadByte(b, chunk.isEmpty() ? 20 : 0, &error);
        if (r == 1) {
            chunk.append(char(b));
            if (chunk.size() < 256)
                continue;
        } else if (r < 0) {
            PostCommInfo(QStringLiteral(" LPT并口读取失败！ ") + error, kCommColorError);
            break;
        }
        if (!chunk.isEmpty()) {
            HandOnReceivedBytes(chunk.constData(), chunk.size());
            m_received += chunk.size();
            chunk.clear();
        }
    }
    // Bytes gathered before a read failure or a stop are still handed on.
    if (!chunk.isEmpty()) {
        HandOnReceivedBytes(chunk.constData(), chunk.size());
        m_received += chunk.size();
    }
    m_port->Close();
    m_open = false;
    PostCommInfo(QStringLiteral("关闭LPT并口。 "));
}

void StartLptIoRecv()
{
    QString why;
    std::unique_ptr<IqvParallelPort> port = ConfiguredParallelPort(&why);
    if (!port)
        throw Exception(why);
    if (JfThreadExists(QStringLiteral("TLptIoRecv")))
        return;
    if (!g_HdExtractThread.load())
        throw Exception(QStringLiteral("HdExtractThread does not exists."));
    // Created only after the checks, since the constructor already announces the thread.
    auto *t = new TLptIoRecv(std::move(port));
    g_LptIoRecvThread = t;
    t->start();
}
