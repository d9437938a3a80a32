/*
 * Receives call records over TCP, either as a server that accepts listed senders or as a client
 * that connects to one host. Both threads create their sockets in Execute, hand every chunk to
 * HandOnReceivedBytes and answer it with the request command if one is set. SendCmd moves a
 * command onto the thread that owns the sockets, where WriteCmd turns it into bytes. A timer keeps
 * retrying the listen or the connection until the thread is stopped. The free functions parse and
 * compare addresses, word the errors and try out a port before it is taken into use.
 */
#include "capture/UTcpRecv.h"

#include "capture/USerialThread.h"
#include "capture/format/UHdLineParser.h"
#include "capture/format/UqvDataRecvStyle.h"
#include "capture/format/Uqvhdgsclasses.h"
#include "platform/Exception.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <functional>

std::atomic<TTcpServerRecv *> g_TcpServerRecvThread{nullptr};
std::atomic<TTcpClientRecv *> g_TcpClientRecvThread{nullptr};

namespace {

// Falls back to default options when the current format is absent or cannot be read, so a receiver
// can start without one.
TCmdOpt CurrentCmdOpt()
{
    try {
        if (auto format = CreateCurrentHdgs())
            return format->CmdOpt;
    } catch (const std::exception &) {
    }
    return {};
}

QString StyleName()
{
    TqvDataRecvStyle style;
    try {
        style.Load();
    } catch (const std::exception &) {
    }
    return style.m_StyleDesc;
}

// Writes the command on the socket: byte values one by one with the pause after each, or the text.
bool WriteCmd(QTcpSocket *socket, const QString &command, const TCmdOpt &opt)
{
    QByteArray bytes;
    try {
        // Text that does not convert counts as a failed send, whether the conversion returns false
        // or throws; nothing has been written by then.
        if (!CmdTextToBytes(command, opt.cmdSendStyle, bytes))
            return false;
    } catch (const Exception &) {
        return false;
    }
    if (opt.cmdSendStyle == cssHexBytes && opt.chrInterval > 0) {
        for (char b : bytes) {
            if (socket->write(&b, 1) != 1)
                return false;
            // Flushing hands the byte to the system before the pause. Without it the bytes would
            // gather in Qt's buffer and could leave together, since no event loop runs during this
            // loop.
            socket->flush();
            QElapsedTimer t;
            t.start();
            // The pause blocks the thread that owns the socket: 3 bytes at 100 ms keep it from
            // receiving for at least 300 ms.
            while (t.elapsed() < opt.chrInterval)
                QThread::usleep(200);
        }
        return true;
    }
    // True means that the socket took all bytes into its buffer, not that the other side has them.
    const bool ok = socket->write(bytes) == bytes.size();
    socket->flush();
    return ok;
}

} // namespace

QByteArray PbxCmdBytes(const QString &command, int cmdSendStyle)
{
    QByteArray bytes;
    try {
        CmdTextToBytes(command, cmdSendStyle, bytes);
    } catch (const Exception &) {
        // A conversion that throws halfway may have left some bytes; none of them are returned.
        bytes.clear();
    }
    return bytes;
}

QStringList TcpAllowListEntries(const QString &allowList)
{
    // Runs of blanks, commas and semicolons count as one separator, so "a, b;;c" gives three
    // entries and an empty list gives none.
    return allowList.split(QRegularExpression(QStringLiteral("[\\s,;]+")), Qt::SkipEmptyParts);
}

QString TcpAddressError(const QString &text)
{
    // QHostAddress parses only literal addresses, so a host name is refused, and so is empty text.
    // An empty result means that the address is valid.
    if (QHostAddress(text.trimmed()).isNull())
        return QStringLiteral("\"%1\" 不是有效的IP地址。").arg(text.trimmed());
    return QString();
}

// A socket open to both families reports an IPv4 sender as an IPv4-mapped IPv6 address. This
// brings it back to the plain form, and other IPv6 addresses pass unchanged.
QHostAddress PlainTcpAddress(const QHostAddress &address)
{
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    return ok ? QHostAddress(v4) : address;
}

QString TcpPeerText(const QHostAddress &peer, quint16 port)
{
    const QHostAddress plain = PlainTcpAddress(peer);
    // An IPv6 address has colons of its own, so the brackets keep the port apart from it.
    const QString address = plain.protocol() == QAbstractSocket::IPv6Protocol
                                ? QLatin1Char('[') + plain.toString() + QLatin1Char(']')
                                : plain.toString();
    return address + QLatin1Char(':') + QString::number(port);
}

QString TcpErrorText(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("对方拒绝连接。");
    case QAbstractSocket::RemoteHostClosedError:
        return QStringLiteral("对方关闭了连接。");
    case QAbstractSocket::HostNotFoundError:
        return QStringLiteral("找不到对方主机。");
    case QAbstractSocket::SocketAccessError:
        return QStringLiteral("没有权限进行这项网络操作。");
    case QAbstractSocket::SocketResourceError:
        return QStringLiteral("系统的网络资源不足。");
    case QAbstractSocket::SocketTimeoutError:
        return QStringLiteral("网络操作超时。");
    case QAbstractSocket::NetworkError:
        return QStringLiteral("网络出错，连接中断。");
    case QAbstractSocket::AddressInUseError:
        return QStringLiteral("地址已被占用。");
    case QAbstractSocket::SocketAddressNotAvailableError:
        return QStringLiteral("本机没有这个地址。");
    default:
        // Errors without a text of their own are shown by their Qt number.
        return QStringLiteral("网络通讯出错（错误代码 %1）。").arg(int(error));
    }
}

QString TcpListenErrorText(QAbstractSocket::SocketError error, const QString &bindAddress, int port)
{
    const QString where = bindAddress.trimmed().isEmpty() ? QStringLiteral("本机") : bindAddress.trimmed();
    // These texts name the setting to change, port or bind address. Errors that have no special
    // meaning for listening take the general wording of TcpErrorText.
    switch (error) {
    case QAbstractSocket::AddressInUseError:
        return QStringLiteral("%1的端口 %2 已被本机其它程序占用，请换一个服务端口号。").arg(where).arg(port);
    case QAbstractSocket::SocketAccessError:
        return QStringLiteral("没有权限在端口 %1 上接收（1024 以下的端口须有系统管理员权限），请换一个服务端口号。")
            .arg(port);
    case QAbstractSocket::SocketAddressNotAvailableError:
    case QAbstractSocket::UnsupportedSocketOperationError:
        return QStringLiteral("本机没有地址 %1，请改正绑定地址。").arg(where);
    default:
        return QStringLiteral("不能在%1的端口 %2 上接收：%3").arg(where).arg(port).arg(TcpErrorText(error));
    }
}

namespace {

bool IsAnyAddress(const QHostAddress &a)
{
    return a == QHostAddress::Any || a == QHostAddress::AnyIPv4 || a == QHostAddress::AnyIPv6;
}

// Whether a server listening on `bound` takes the port on the machine's address `address` too (every
// address takes both families, 0.0.0.0 and :: only their own).
bool HoldsAddress(const QHostAddress &bound, const QHostAddress &address)
{
    if (bound == QHostAddress::Any)
        return true;
    if (bound == QHostAddress::AnyIPv4)
        return address.protocol() == QAbstractSocket::IPv4Protocol;
    if (bound == QHostAddress::AnyIPv6)
        return address.protocol() == QAbstractSocket::IPv6Protocol;
    // The tolerant comparison treats an IPv4 address and its IPv6-mapped form as the same.
    return bound.isEqual(address, QHostAddress::TolerantConversion);
}

// Whether listening on every address `wanted` would also take the port on what `bound` holds.
bool SharesAddresses(const QHostAddress &wanted, const QHostAddress &bound)
{
    // With a single bound address the question is only whether the wanted range covers it.
    if (!IsAnyAddress(bound))
        return HoldsAddress(wanted, bound);
    return wanted == QHostAddress::Any || bound == QHostAddress::Any || wanted == bound;
}

QHostAddress ListenAddress(const QString &bind)
{
    // An empty setting means every address of both families. Text that does not parse gives a null
    // address, which is why TcpListenRefusal checks the text before it comes here.
    return bind.isEmpty() ? QHostAddress(QHostAddress::Any) : QHostAddress(bind);
}

} // namespace

// Tells in advance why listening would fail, by really listening for a moment on each address in
// question; an empty result means no objection. The port is released again at once, so another
// program can still take it before the server does.
QString TcpListenRefusal(const QString &bindAddress, int port)
{
    // Port 0 lets the system pick a free port, so there is nothing to conflict with.
    if (port == 0)
        return QString();
    const QString bind = bindAddress.trimmed();
    if (!bind.isEmpty())
        if (const QString why = TcpAddressError(bind); !why.isEmpty())
            return why;
    const QHostAddress wanted = ListenAddress(bind);
    // The addresses to try the port on. The running server's own addresses are no conflict, and it holds
    // them while it runs: another program cannot have them, and a trial there would only meet the server.
    QList<QHostAddress> trials{wanted};
    bool eachAddress = false; // the machine's addresses one by one: only a program on one of them refuses
    const TTcpServerRecv *running = g_TcpServerRecvThread.load();
    // The running server matters only if it holds this very port; on another port the wanted
    // address is simply tried.
    if (running && running->ListenPort() == port) {
        const QHostAddress own = ListenAddress(running->BindAddress());
        if (!IsAnyAddress(wanted)) {
            // An address the running server already holds needs no trial. One it does not hold
            // stays in the list and is tried.
            if (HoldsAddress(own, wanted))
                trials.clear();
        } else if (SharesAddresses(wanted, own)) {
            trials.clear();
            eachAddress = true;
            for (const QHostAddress &a : QNetworkInterface::allAddresses())
                if (HoldsAddress(wanted, a) && !HoldsAddress(own, a))
                    trials << a;
        }
    }
    for (const QHostAddress &address : trials) {
        QTcpServer probe;
        if (probe.listen(address, quint16(port))) {
            probe.close();
            continue;
        }
        const QAbstractSocket::SocketError error = probe.serverError();
        if (eachAddress && error != QAbstractSocket::AddressInUseError && error != QAbstractSocket::SocketAccessError)
            continue; // an address the server could not take alone does not stop it listening on every address
        // The first real conflict decides; later addresses are not tried.
        return TcpListenErrorText(error, bind, port);
    }
    return QString();
}

// An empty list admits only senders on this machine. Entries that are not literal addresses are
// skipped, so a list made up of nothing else admits nobody, not even a local sender.
bool TcpPeerAllowed(const QHostAddress &peer, const QString &allowList)
{
    const QStringList entries = TcpAllowListEntries(allowList);
    if (entries.isEmpty())
        return peer.isLoopback();
    bool ok4 = false;
    // The IPv4 form is worked out once, so a mapped peer address can match an entry written in
    // plain IPv4.
    const quint32 v4 = peer.toIPv4Address(&ok4);
    for (const QString &e : entries) {
        QHostAddress a(e);
        if (a.isNull())
            continue;
        if (a.isEqual(peer, QHostAddress::TolerantConversion))
            return true;
        bool aok = false;
        // The flag has to be tested too: for an entry without an IPv4 form the conversion returns
        // 0, which is a number and not a match.
        if (ok4 && a.toIPv4Address(&aok) == v4 && aok)
            return true;
    }
    return false;
}

// --- TTcpServerRecv ----------------------------------------------------------------------------------------

TTcpServerRecv::TTcpServerRecv() : TJfThread("TTcpServerRecv")
{
    TTcpServerRecvOpt opt;
    // The options are copied into members here, and Execute works from these copies.
    m_srvPort = opt.SrvPort;
    m_bindAddress = opt.BindAddress.trimmed();
    m_allowList = opt.AllowedPeers;
    m_cmdOpt = CurrentCmdOpt();
}

TTcpServerRecv::~TTcpServerRecv()
{
    PostCommInfo(QStringLiteral("话单接收主机：%1\r\n服务端口号  ：%2\r\n服务状态    ：TCP接收线程关闭")
                     .arg(m_bindAddress.isEmpty() ? QStringLiteral("0.0.0.0") : m_bindAddress)
                     .arg(m_srvPort));
    TTcpServerRecv *self = this;
    g_TcpServerRecvThread.compare_exchange_strong(self, nullptr);
}

// A blank command and an empty peer list both count as success, since there was nothing to send.
// The write stands before "&& ok" so that one failing peer does not keep the command from the
// others.
bool TTcpServerRecv::SendToPeers(const QString &command)
{
    if (command.trimmed().isEmpty())
        return true;
    bool ok = true;
    for (QTcpSocket *peer : m_peers)
        if (peer->state() == QAbstractSocket::ConnectedState)
            ok = WriteCmd(peer, command, m_cmdOpt) && ok;
    return ok;
}

bool TTcpServerRecv::SendCmd(const QString &command)
{
    // The peer list and its sockets belong to the server thread, so the command is carried there
    // instead of touching them from the caller's thread.
    return RunInThread([this, command] { return SendToPeers(command); });
}

void TTcpServerRecv::OpenSocket()
{
    // The retry timer calls this again and again; once the server is listening, the call does
    // nothing.
    if (m_server->isListening())
        return;
    const QHostAddress address =
        m_bindAddress.isEmpty() ? QHostAddress(QHostAddress::Any) : QHostAddress(m_bindAddress);
    // Text that is no address gives a null QHostAddress. The message is rate limited because each
    // retry comes back here.
    if (address.isNull()) {
        PostCommInfoLimited(QStringLiteral("tcp-bind"),
                            QStringLiteral("TCP话单接收线程：绑定地址 %1 无效。").arg(m_bindAddress));
        return;
    }
    if (!m_server->listen(address, quint16(m_srvPort))) {
        PostCommInfo(QStringLiteral("TCP话单接收线程：") +
                         TcpListenErrorText(m_server->serverError(), m_bindAddress, m_srvPort),
                     kCommColorError);
        return;
    }
    m_listening = true;
    // Takes the port really in use, which differs from the setting when that is 0.
    m_port = m_server->serverPort();
    PostCommInfo(QStringLiteral("话单接收方式：%1\r\n").arg(StyleName()) +
                 QStringLiteral("话单接收主机：%1\r\n").arg(QHostInfo::localHostName()) +
                 QStringLiteral("主机IP地址  ：%1\r\n").arg(m_server->serverAddress().toString()) +
                 QStringLiteral("服务端口号  ：%1\r\n").arg(m_server->serverPort()) +
                 QStringLiteral("允许的发送端：%1\r\n")
                     .arg(m_allowList.trimmed().isEmpty() ? QStringLiteral("仅本机") : m_allowList.trimmed()) +
                 QStringLiteral("服务状态    ：TCP话单接收线程已启动"));
}

void TTcpServerRecv::Execute()
{
    // A local object created here, so it belongs to this thread and its signals are served by the
    // loop below.
    QTcpServer server;
    m_server = &server;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
        // One signal can stand for several waiting connections, so they are taken until none is
        // left.
        while (QTcpSocket *peer = server.nextPendingConnection()) {
            const QString who = TcpPeerText(peer->peerAddress(), peer->peerPort());
            // The check comes before the peer is listed or its readyRead is connected, so no byte
            // of a refused sender reaches the raw file or the extractor.
            if (!TcpPeerAllowed(peer->peerAddress(), m_allowList)) {
                PostCommInfo(QStringLiteral("话单发送端 %1 不在允许列表中，连接被拒绝。").arg(who), kCommColorError);
                peer->abort();
                peer->deleteLater();
                continue;
            }
            m_peers.append(peer);
            PostCommInfo(QStringLiteral("话单发送端 %1 与本机接收线程成功连接。").arg(who));
            QObject::connect(peer, &QTcpSocket::readyRead, peer, [this, peer] {
                // Once the thread is told to stop, arriving bytes are no longer handed on.
                if (Terminated())
                    return;
                while (peer->bytesAvailable() > 0) {
                    // Takes at most 1 MiB at a time, which bounds the size of one chunk; the loop
                    // goes on until the buffer is empty.
                    const QByteArray bytes = peer->read(1 << 20);
                    HandOnReceivedBytes(bytes.constData(), bytes.size());
                }
                if (!m_cmdOpt.cmdRequestHD.trimmed().isEmpty())
                    QueuePbxCmd(m_cmdOpt.cmdRequestHD);
            });
            QObject::connect(peer, &QTcpSocket::disconnected, peer, [this, peer, who] {
                PostCommInfo(QStringLiteral("话单发送端 %1 与本机接收线程断开连接。").arg(who));
                // The peer leaves the list first, so no later command goes to it. It is deleted
                // later because its own signal is still being delivered.
                m_peers.removeAll(peer);
                peer->deleteLater();
            });
            QObject::connect(peer, &QTcpSocket::errorOccurred, peer, [who](QAbstractSocket::SocketError e) {
                // A normal close by the sender is already reported by the disconnected handler.
                if (e == QAbstractSocket::RemoteHostClosedError)
                    return;
                PostCommInfo(QStringLiteral("话单发送端：%1\r\n%2").arg(who, TcpErrorText(e)), kCommColorError);
            });
            SendToPeers(m_cmdOpt.cmdBeginSendHd);
        }
    });
    QTimer retry;
    QObject::connect(&retry, &QTimer::timeout, &server, [this] { OpenSocket(); });
    // The timer runs for the whole life of the thread, so a port in use at the start is taken once
    // it becomes free.
    retry.start(kTcpRetryMs);
    OpenSocket();
    ServeEventsUntilStopped();
    // The command sender is stopped while the sockets are still open. The stop command is then
    // written directly, since nothing would take it from the queue any more.
    StopCmdSendThread();
    SendToPeers(m_cmdOpt.cmdStopSendHd);
    for (QTcpSocket *peer : m_peers)
        peer->flush();
    m_listening = false;
    server.close();
    for (QTcpSocket *peer : m_peers) {
        // Drops the handlers before closing. Otherwise the disconnected handler would remove the
        // peer from m_peers while this loop is walking through it.
        peer->disconnect();
        peer->close();
        delete peer;
    }
    m_peers.clear();
    // Points at a local object that ends with this function.
    m_server = nullptr;
}

// --- TTcpClientRecv ----------------------------------------------------------------------------------------

TTcpClientRecv::TTcpClientRecv() : TJfThread("TTcpClientRecv")
{
    TTcpClientRecvOpt opt;
    m_host = opt.Host;
    m_hostPort = opt.Port;
    m_cmdOpt = CurrentCmdOpt();
}

TTcpClientRecv::~TTcpClientRecv()
{
    TTcpClientRecv *self = this;
    g_TcpClientRecvThread.compare_exchange_strong(self, nullptr);
}

bool TTcpClientRecv::SendOnSocket(const QString &command)
{
    // For a blank command the result only tells whether the connection is up; nothing is written.
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState || command.trimmed().isEmpty())
        return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
    return WriteCmd(m_socket, command, m_cmdOpt);
}

bool TTcpClientRecv::SendCmd(const QString &command)
{
    return RunInThread([this, command] { return SendOnSocket(command); });
}

void TTcpClientRecv::Execute()
{
    // The socket lives on this thread's stack, and the handlers below capture it and other locals
    // by reference, so they must not run after this function ends.
    QTcpSocket socket;
    m_socket = &socket;
    const QString where = QStringLiteral("%1:%2").arg(m_host).arg(m_hostPort);
    QObject::connect(&socket, &QTcpSocket::connected, &socket, [&] {
        m_connected = true;
        PostCommInfo(QStringLiteral("话单接收方式：%1\r\n").arg(StyleName()) +
                     QStringLiteral("发送话单主机：%1\r\n").arg(m_host) +
                     QStringLiteral("服务端口号  ：%1\r\n").arg(m_hostPort) +
                     QStringLiteral("本机接收状态：TCP客户端接收线程已启动"));
        PostCommInfo(QStringLiteral("本机TCP客户端成功连接到主机 %1").arg(where));
        SendOnSocket(m_cmdOpt.cmdBeginSendHd);
    });
    QObject::connect(&socket, &QTcpSocket::disconnected, &socket, [&] {
        m_connected = false;
        PostCommInfo(QStringLiteral("本机TCP客户端与数据发送端 %1 的连接中断.").arg(where), kCommColorError);
    });
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &socket, [&](QAbstractSocket::SocketError e) {
        // The disconnected handler reports this case, so it is not shown twice.
        if (e == QAbstractSocket::RemoteHostClosedError)
            return;
        // These four are worded as a connection that could not be made; the rest get the text for
        // their error code.
        if (e == QAbstractSocket::ConnectionRefusedError || e == QAbstractSocket::HostNotFoundError ||
            e == QAbstractSocket::SocketTimeoutError || e == QAbstractSocket::NetworkError)
            PostCommInfo(QStringLiteral("Tcp客户端未能建立和数据发送端 %1 的连接.").arg(where), kCommColorError);
        else
            PostCommInfo(QStringLiteral("本机TCP客户端与数据发送端 %1：%2").arg(where, TcpErrorText(e)),
                         kCommColorError);
    });
    QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [&] {
        if (Terminated())
            return;
        // Empties the buffer in chunks of at most 1 MiB, then asks for more records once for the
        // whole batch.
        while (socket.bytesAvailable() > 0) {
            const QByteArray bytes = socket.read(1 << 20);
            HandOnReceivedBytes(bytes.constData(), bytes.size());
        }
        if (!m_cmdOpt.cmdRequestHD.trimmed().isEmpty())
            QueuePbxCmd(m_cmdOpt.cmdRequestHD);
    });
    const auto open = [&] {
        // Acts only on an idle socket, so a timer tick disturbs neither a live connection nor an
        // attempt still under way.
        if (socket.state() == QAbstractSocket::UnconnectedState)
            socket.connectToHost(m_host, quint16(m_hostPort));
    };
    QTimer retry;
    QObject::connect(&retry, &QTimer::timeout, &socket, open);
    // Keeps running after a successful connection, so one that breaks is set up again at a later
    // tick; the first attempt follows without waiting for the timer.
    retry.start(kTcpRetryMs);
    open();
    ServeEventsUntilStopped();
    StopCmdSendThread();
    SendOnSocket(m_cmdOpt.cmdStopSendHd);
    socket.flush();
    // Gives the stop command up to one second to leave, because abort throws away what is still
    // buffered.
    socket.waitForBytesWritten(1000);
    m_connected = false;
    // Removes the handlers first, so the abort is not reported as a broken connection.
    socket.disconnect();
    socket.abort();
    m_socket = nullptr;
}

void StartTcpServerRecv()
{
    // A receiver that already exists is left as it is, and the call has no further effect.
    if (JfThreadExists(QStringLiteral("TTcpServerRecv")))
        return;
    if (!JfThreadExists(QStringLiteral("THdExtractThread")))
        throw Exception(QStringLiteral("hdExtractThread is not exists."));
    auto *t = new TTcpServerRecv;
    g_TcpServerRecvThread = t;
    t->start();
}

void StartTcpClientRecv()
{
    if (JfThreadExists(QStringLiteral("TTcpClientRecv")))
        return;
    // The extractor is needed first here too, as the taker of the received bytes; the exception
    // leaves no thread behind.
    if (!JfThreadExists(QStringLiteral("THdExtractThread")))
        throw Exception(QStringLiteral("HdExtractThread is not exists."));
    auto *t = new TTcpClientRecv;
    g_TcpClientRecvThread = t;
    t->start();
}
