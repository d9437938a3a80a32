/*
 * Copies record lines to a serial port, a TCP server or both, from a queue that its own thread
 * empties. AddLine only appends and wakes the thread; Execute owns the socket and the port, opens
 * them, retries them by a timer and writes to whichever is up. Socket signals and the retry timer
 * are served in ServeEvents, between passes over the queue. Which targets are used is read at
 * construction and stays fixed for the object's life.
 */
#include "capture/UHdForwardThread.h"

#include "capture/USerialComm.h"
#include "capture/format/UHdLineParser.h"
#include "capture/format/UqvDataRecvStyle.h"
#include "capture/format/Uqvhdgsclasses.h"
#include "platform/Exception.h"

#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

std::atomic<THdForwardThread *> g_HdForwardThread{nullptr};

THdForwardThread::THdForwardThread() : TJfThread("THdForwardThread")
{
    TTcpClientFwdOpt opt;
    m_byTcp = opt.BForwardByTcp;
    m_host = opt.RemoteSrvIp;
    m_port = opt.RemoteSrvPort;
    TForwardComm comm;
    m_byComm = comm.BForwardComm;
    PostCommInfo(QStringLiteral("数据转发线程启动。 "));
}

THdForwardThread::~THdForwardThread()
{
    PostCommInfo(QStringLiteral("数据转发线程关闭。 "));
    THdForwardThread *self = this;
    g_HdForwardThread.compare_exchange_strong(self, nullptr);
}

void THdForwardThread::AddLine(const QString &line)
{
    // With no target nothing is queued, so the queue cannot grow with lines that would go nowhere.
    if (!m_byTcp && !m_byComm)
        return;
    {
        QMutexLocker lock(&m_lock);
        m_queue.append(line);
    }
    Wake();
}

int THdForwardThread::LineCount() const
{
    QMutexLocker lock(&m_lock);
    return int(m_queue.size());
}

void THdForwardThread::Execute()
{
    // If no format can be created, m_separator keeps its default of 10, a line feed.
    try {
        if (auto format = CreateCurrentHdgs())
            m_separator = format->HuanHang;
    } catch (const std::exception &) {
    }
    TForwardComm comm;
    // Created here and not as a member, because a QTcpSocket belongs to the thread that creates
    // it.
    QTcpSocket socket;
    const QString where = QStringLiteral("%1:%2").arg(m_host).arg(m_port);
    QObject::connect(&socket, &QTcpSocket::connected, &socket,
                     [&] { PostCommInfo(QStringLiteral(" TCP数据转发线程成功连接到服务端 %1 ").arg(where)); });
    QObject::connect(&socket, &QTcpSocket::disconnected, &socket, [&] {
        PostCommInfo(QStringLiteral("TCP数据转发线程与服务端 %1 的连接中断.").arg(where), kCommColorError);
    });
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &socket, [&](QAbstractSocket::SocketError e) {
        // The disconnected handler already reports this case.
        if (e == QAbstractSocket::RemoteHostClosedError)
            return;
        if (e == QAbstractSocket::ConnectionRefusedError || e == QAbstractSocket::HostNotFoundError ||
            e == QAbstractSocket::SocketTimeoutError || e == QAbstractSocket::NetworkError)
            PostCommInfo(QStringLiteral("Tcp数据转发线程未能建立和服务端 %1 的连接。").arg(where), kCommColorError);
        else
            PostCommInfo(QStringLiteral("An unhandled error. ") + socket.errorString(), kCommColorError);
    });
    const auto openComm = [&] {
        try {
            comm.Open();
        } catch (const Exception &e) {
            PostCommInfo(e.Message(), kCommColorError);
        }
        // Open may throw or just leave the port closed, so IsOpen decides the message. The width
        // of -3 pads on the right: port 5 becomes "5" and two spaces.
        if (comm.IsOpen())
            PostCommInfo(QStringLiteral("转发线程串口: Com%1 打开成功.").arg(comm.ComPort, -3));
        else
            PostCommInfo(QStringLiteral("转发线程串口: Com%1 打开失败.").arg(comm.ComPort, -3), kCommColorError);
    };
    const auto reconnect = [&] {
        // Only an idle socket is connected, so an attempt still under way is not started again.
        // The call returns at once and the result arrives through the handlers above.
        if (m_byTcp && socket.state() == QAbstractSocket::UnconnectedState)
            socket.connectToHost(m_host, quint16(m_port));
        if (m_byComm && !comm.IsOpen())
            openComm();
    };
    // The first attempt is made now, as the timer first fires after 6000 ms.
    reconnect();
    QTimer retry;
    QObject::connect(&retry, &QTimer::timeout, &socket, reconnect);
    retry.start(6000);
    while (!Terminated() || LineCount() > 0) {
        QStringList lines;
        {
            QMutexLocker lock(&m_lock);
            lines.swap(m_queue);
        }
        for (const QString &line : lines) {
            if (line.isEmpty())
                continue;
            // With separator 10, the line "ABC" goes out as six bytes: A, B, C, LF, CR, LF.
            const QByteArray text = line.toLatin1() + char(m_separator) + "\r\n";
            if (m_byComm && comm.IsOpen() && !comm.SendText(text))
                PostCommInfoLimited(QStringLiteral("fwd-comm"),
                                    QStringLiteral("转发线程串口: Com%1 写入失败.").arg(comm.ComPort));
            if (m_byTcp && socket.state() == QAbstractSocket::ConnectedState) {
                // write only puts the bytes in the socket's buffer; its result tells how many were
                // accepted, not delivered.
                if (socket.write(text) != text.size())
                    PostCommInfoLimited(
                        QStringLiteral("fwd-tcp"),
                        QStringLiteral("An error occurred when trying to write to the socket connection. "));
            }
        }
        ServeEvents(kIdleWaitMs); // the socket's events; a queued line ends it
    }
    if (comm.IsOpen()) {
        PostCommInfo(QStringLiteral("关闭转发串口 Com%1").arg(comm.ComPort));
        comm.Close();
    }
    if (socket.state() == QAbstractSocket::ConnectedState) {
        // No event loop runs from here on, so buffered bytes are pushed out by hand, with a wait
        // of at most 1000 ms.
        socket.flush();
        socket.waitForBytesWritten(1000);
    }
    // This is QObject::disconnect: it detaches the handlers, so that abort does not report a lost
    // connection.
    socket.disconnect();
    socket.abort();
}

void StartHdForwardThread()
{
    if (JfThreadExists(QStringLiteral("THdForwardThread")))
        return;
    TTcpClientFwdOpt tcp;
    TForwardComm comm;
    // g_HdForwardThread then stays null and ExtractAll skips forwarding.
    if (!tcp.BForwardByTcp && !comm.BForwardComm)
        return;
    auto *t = new THdForwardThread;
    g_HdForwardThread = t;
    t->start();
}
