/*
 * Moves commands from any calling thread to the receive channels on a thread of its own.
 * QueuePbxCmd finds the sender through g_CmdSendThread and AddCmd appends under m_lock; Execute
 * takes one command at a time, lets SendCmd offer it to the channels and then sleeps for the
 * interval. A failed send becomes a posted message and the loop goes on.
 */
#include "capture/UCmdSendThread.h"

#include "capture/format/UHdLineParser.h"
#include "capture/format/Uqvhdgsclasses.h"
#include "platform/Exception.h"

std::atomic<TCmdSendThread *> g_CmdSendThread{nullptr};

TCmdSendThread::TCmdSendThread() : TJfThread("TCmdSendThread")
{
    // The interval is the larger of 10 ticks and the format's own value. Without a format, or when
    // creating it throws, the default of 10 stays and the thread is still usable.
    try {
        if (auto format = CreateCurrentHdgs())
            m_interval = qMax(10 * Tick(), format->CmdOpt.cmdInterval);
    } catch (const std::exception &) {
    }
}

TCmdSendThread::~TCmdSendThread()
{
    // Clears the global only while it still points to this object, so a sender published later is
    // not lost. The local copy is needed because a failed exchange overwrites it.
    TCmdSendThread *self = this;
    g_CmdSendThread.compare_exchange_strong(self, nullptr);
}

void TCmdSendThread::AddCmd(const QString &command)
{
    {
        // The inner block releases the lock before Wake, so the woken thread need not wait for it.
        QMutexLocker lock(&m_lock);
        m_queue.append(command);
    }
    Wake();
}

// An empty string means that the queue is empty, so Execute never sends an empty command.
QString TCmdSendThread::PopCmd()
{
    QMutexLocker lock(&m_lock);
    return m_queue.isEmpty() ? QString() : m_queue.takeFirst();
}

int TCmdSendThread::CmdCount() const
{
    QMutexLocker lock(&m_lock);
    return int(m_queue.size());
}

bool TCmdSendThread::SendCmd(const QString &command)
{
    bool any = false;
    QStringList failed;
    // A thread that was not found arrives as null; the cast keeps it null and the channel is
    // skipped.
    const auto sendOn = [&](TJfThread *thread, const char *name) {
        auto *channel = dynamic_cast<TqvCmdChannel *>(thread);
        if (!channel || !channel->ChannelUp())
            return;
        any = true;
        if (!channel->SendCmd(command))
            failed << QString::fromLatin1(name);
    };
    sendOn(FindJfThread(QStringLiteral("TSerialThread")), "TSerialThread");
    sendOn(FindJfThread(QStringLiteral("TTcpServerRecv")), "TTcpServerRecv");
    sendOn(FindJfThread(QStringLiteral("TTcpClientRecv")), "TTcpClientRecv");
    // Raised only after all channels were tried: when the serial write fails, the TCP channels
    // have still been offered the command.
    if (!failed.isEmpty())
        throw Exception(QStringLiteral("写入失败：") + failed.join(QStringLiteral(", ")));
    return any;
}

void TCmdSendThread::Execute()
{
    // Stopping first drains the queue: three waiting commands still mean three sends and three
    // pauses.
    while (!Terminated() || CmdCount() > 0) {
        const QString command = PopCmd();
        if (!command.isEmpty()) {
            try {
                SendCmd(command);
            } catch (const std::exception &e) {
                QString text = QString::fromLocal8Bit(e.what());
                if (auto *ex = dynamic_cast<const Exception *>(&e))
                    text = ex->Message();
                PostCommInfo(QStringLiteral("发送指令:") + command + QStringLiteral(" 时出错，\r\n") + text,
                             kCommColorCmdError);
            }
            QThread::msleep(m_interval); // commands stay apart, also while stopping
            continue;
        }
        if (!Terminated())
            WaitPeriod(kIdleWaitMs);
    }
}

void StartCmdSendThread()
{
    if (JfThreadExists(QStringLiteral("TCmdSendThread")))
        return;
    auto *t = new TCmdSendThread;
    // Published before the start; commands queued in between wait until Execute runs.
    g_CmdSendThread = t;
    t->start();
}

void StopCmdSendThread()
{
    StopJfThreadsOfClass(QStringLiteral("TCmdSendThread"));
    g_CmdSendThread = nullptr;
}

bool QueuePbxCmd(const QString &command)
{
    TCmdSendThread *sender = g_CmdSendThread.load();
    if (!sender)
        return false;
    sender->AddCmd(command);
    return true;
}
