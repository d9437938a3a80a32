/*
 * Receives from the serial port on a thread of its own and passes the bytes on. Port signals run a
 * reader in Execute, which gives each chunk to HandOnReceivedBytes, the step where the arrival
 * sink, the raw file and the extractor are served in that order. Commands travel the other way:
 * they are queued, and SendCmd writes them on the thread that owns the port. The extractor thread
 * has to exist before StartSerialThread is called.
 */
#include "capture/USerialThread.h"

#include "capture/UHdExtractThread.h"
#include "capture/URawDataSaveThread.h"
#include "capture/format/UHdLineParser.h"
#include "capture/format/UqvDataRecvStyle.h"
#include "capture/format/Uqvhdgsclasses.h"
#include "platform/Exception.h"

#include <QCoreApplication>
#include <QScopedValueRollback>
#include <QSerialPort>

std::atomic<TSerialThread *> g_SerialThread{nullptr};

namespace {
QMutex g_arrivedLock;
std::function<void()> g_arrivedSink;
} // namespace

void SetRawDataArrivedSink(std::function<void()> sink)
{
    // The sink is called under this same lock, so once this function returns the previous sink is
    // no longer running. A sink must not call this function itself: the mutex is not recursive and
    // the thread would block on itself.
    QMutexLocker lock(&g_arrivedLock);
    g_arrivedSink = std::move(sink);
}

void HandOnReceivedBytes(const char *data, qint64 count)
{
    if (count <= 0)
        return;
    {
        QMutexLocker lock(&g_arrivedLock);
        if (g_arrivedSink)
            g_arrivedSink();
    }
    // Stays -1 when there is no raw-data thread or its write failed; the extractor still gets the
    // bytes, only without a stream position.
    qint64 endPos = -1;
    if (TRawDataSaveThread *raw = g_RawDataSaveThread.load())
        endPos = raw->AddData(data, count);
    if (THdExtractThread *extractor = g_HdExtractThread.load())
        extractor->AddBytes(data, count, endPos);
}

TSerialThread::TSerialThread() : TJfThread("TSerialThread")
{
    // A format that cannot be read leaves the default command options, and the thread still
    // starts.
    try {
        if (auto format = CreateCurrentHdgs())
            m_cmdOpt = format->CmdOpt;
    } catch (const std::exception &) {
    }
    PostCommInfo(QStringLiteral("串口接收线程启动。 "));
}

TSerialThread::~TSerialThread()
{
    PostCommInfo(QStringLiteral("串口接收线程关闭。 "));
    TSerialThread *self = this;
    // Clears the global pointer only if it still names this object, so a successor already entered
    // there is kept.
    g_SerialThread.compare_exchange_strong(self, nullptr);
}

QString TSerialThread::Describe() const
{
    TqvDataRecvStyle style;
    try {
        style.Load();
    } catch (const std::exception &) {
    }
    return QStringLiteral("数据接收方式：%1\r\n").arg(style.m_StyleDesc) + QStringLiteral("串口参数    ：") +
           QStringLiteral("Com%1,%2,%3").arg(m_port.ComPort).arg(m_port.BaudRate).arg(m_port.ByteSize) +
           QStringLiteral(",%1,%2,%3")
               .arg(TSerialComm::StopBitNameOf(m_port.StopBitValueId), TSerialComm::ParityNameOf(m_port.ParityStyleId),
                    TSerialComm::FlowCtrlNameOf(m_port.FlowCtrlStyleId));
}

bool TSerialThread::SendCmd(const QString &command)
{
    // The port belongs to this thread: the command is written there, between two reads.
    const TCmdOpt opt = m_cmdOpt;
    // Command and options are captured by value, so the queued call does not depend on the
    // caller's variables. A send style other than the two known ones gives false.
    return RunInThread([this, command, opt] {
        if (opt.cmdSendStyle == cssHexBytes)
            return m_port.SendHexCmd(command, opt.chrInterval);
        if (opt.cmdSendStyle == cssText)
            return m_port.SendTextCmd(command);
        return false;
    });
}

// Drops blank commands, so an option left empty sends nothing.
void TSerialThread::Queue(const QString &command)
{
    if (!command.trimmed().isEmpty())
        QueuePbxCmd(command);
}

void TSerialThread::Execute()
{
    // Loading and opening happen here and not in the constructor, so the QSerialPort is created on
    // the thread that serves its events.
    m_port.Load();
    try {
        m_port.Open();
    } catch (const Exception &e) {
        PostCommInfo(e.Message(), kCommColorError);
    }
    if (!m_port.IsOpen()) {
        PostCommInfo(Describe() + QStringLiteral("\r\n串口状态    ：串口打开失败."), kCommColorError);
        return;
    }
    PostCommInfo(Describe() + QStringLiteral("\r\n串口状态    ：正常"));
    m_open = true;
    // With software flow control, XON tells the exchange that it may send; XOFF is its counterpart
    // at the end.
    if (m_port.FlowCtrlStyleId == 0)
        m_port.Write(QByteArray(1, '\x11'));
    Queue(m_cmdOpt.cmdBeginSendHd);
    // Bytes and failures arrive as the port's events, the sender's commands as calls on this thread; in
    // between the thread sleeps.
    bool failed = false;
    bool reading = false;
    const auto readWaiting = [&] {
        if (failed || reading) // clearing a passing failure signals again
            return;
        // Resets the flag on every way out of the reader.
        const QScopedValueRollback<bool> guard(reading, true);
        QString error;
        const QByteArray bytes = m_port.Read(0, &error);
        if (!bytes.isEmpty())
            HandOnReceivedBytes(bytes.constData(), bytes.size());
        // The request for more records goes out only after bytes have come in, once per read, so
        // each answer asks for the next.
        if (!m_cmdOpt.cmdRequestHD.trimmed().isEmpty() && !bytes.isEmpty())
            Queue(m_cmdOpt.cmdRequestHD);
        if (!error.isEmpty()) {
            PostCommInfo(QStringLiteral("串口 %1 出错，已关闭：%2").arg(m_port.DeviceName(), error), kCommColorError);
            failed = true;
            m_port.Device()->blockSignals(true); // a dead device keeps signalling until it is closed
            // Ends the wait in ServeEvents at once, so the loop sees the failure without sitting
            // out the idle period.
            Wake();
        }
    };
    QSerialPort *device = m_port.Device();
    const QMetaObject::Connection onRead = QObject::connect(device, &QSerialPort::readyRead, device, readWaiting);
    const QMetaObject::Connection onError =
        QObject::connect(device, &QSerialPort::errorOccurred, device, [&](QSerialPort::SerialPortError e) {
            // Errors go through the reader as well, because Read decides which are passing and
            // which end the reception.
            if (e != QSerialPort::NoError && e != QSerialPort::TimeoutError)
                readWaiting();
        });
    readWaiting(); // what came before the connection
    while (!Terminated() && !failed)
        ServeEvents(kIdleWaitMs);
    // The handlers refer to local variables of this function and have to be gone before it ends.
    // From here on no received bytes are handed on.
    QObject::disconnect(onRead);
    QObject::disconnect(onError);
    device->blockSignals(false);
    Queue(m_cmdOpt.cmdStopSendHd);
    if (m_port.FlowCtrlStyleId == 0 && m_port.IsOpen())
        m_port.Write(QByteArray(1, '\x13'));
    StopCmdSendThread(); // sends what is queued while the port is still open
    m_open = false;
    m_port.Close();
    // A port that failed stays closed until the chain is restarted; commands sent meanwhile fail at once.
    ServeEventsUntilStopped();
}

void StartSerialThread()
{
    if (JfThreadExists(QStringLiteral("TSerialThread")))
        return;
    // Without the extractor the received bytes would have no taker, so the start is refused with
    // an exception.
    if (!JfThreadExists(QStringLiteral("THdExtractThread")))
        throw Exception(QStringLiteral("HdExtractThread does not exists."));
    auto *t = new TSerialThread;
    // The pointer is published before the thread runs, so code on the new thread already finds it.
    g_SerialThread = t;
    t->start();
}
