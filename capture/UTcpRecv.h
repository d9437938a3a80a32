#pragma once
// The TCP receive threads: TTcpServerRecv (receive style 2) listens on the configured address and port and
// takes the record stream of every allowed peer; TTcpClientRecv (style 3) connects to the host that serves
// the stream. Both keep their sockets on their own thread, re-open them every 6000 ms while they are down,
// hand every received byte to the raw-data file and the extractor, and carry the PBX commands.
//
// The server accepts only the peers on its allow-list (an empty list: peers on this machine only); every
// peer, accepted or refused, is logged in the communication window by its IPv4 address where it has one.
// Socket failures reach the operator in Chinese (TcpErrorText), not in the socket library's English.
#include "capture/UCmdSendThread.h"
#include "capture/format/UCmdOpt.h"

#include <QAbstractSocket>
#include <QHostAddress>
#include <QList>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

inline constexpr int kTcpRetryMs = 6000;

// Whether a peer may connect: on the list (addresses separated by blanks, commas or semicolons; IPv4
// addresses also match their IPv6-mapped form), or a loopback peer when the list is empty.
bool TcpPeerAllowed(const QHostAddress &peer, const QString &allowList);
// The entries of an allow-list.
QStringList TcpAllowListEntries(const QString &allowList);
// Why the text is no IP address ("\"x\" 不是有效的IP地址。"); empty when it is one.
QString TcpAddressError(const QString &text);
// An IPv4 address that came IPv4-mapped through an IPv6 socket (::ffff:a.b.c.d) as the IPv4 address.
QHostAddress PlainTcpAddress(const QHostAddress &address);
// A peer as the operator reads it: "a.b.c.d:port", an IPv6 address as "[address]:port".
QString TcpPeerText(const QHostAddress &peer, quint16 port);
// Why a socket operation failed, in the operator's language.
QString TcpErrorText(QAbstractSocket::SocketError error);
// Why the server cannot listen on the address and port, in the operator's language.
QString TcpListenErrorText(QAbstractSocket::SocketError error, const QString &bindAddress, int port);
// Empty when the TCP server could listen on the address (empty: every address) and port now; otherwise why
// not. What the running server holds (its port on its own address) is no conflict, another program on the
// same port at another address is; port 0 takes any free port.
QString TcpListenRefusal(const QString &bindAddress, int port);
// The bytes of a command in the send style (empty when there is nothing to send).
QByteArray PbxCmdBytes(const QString &command, int cmdSendStyle);

class TTcpServerRecv : public TJfThread, public TqvCmdChannel {
    Q_OBJECT
public:
    TTcpServerRecv();
    ~TTcpServerRecv() override;
    bool ChannelUp() const override { return m_listening.load(); }
    bool SendCmd(const QString &command) override;
    // The port listened on (0 before listening); for the settings text and tests.
    int ListenPort() const { return m_port.load(); }
    // The address it listens on as set up (empty: every address).
    QString BindAddress() const { return m_bindAddress; }

protected:
    void Execute() override;

private:
    bool SendToPeers(const QString &command);
    void OpenSocket();

    TCmdOpt m_cmdOpt;
    int m_srvPort = 5000;
    QString m_bindAddress, m_allowList;
    QTcpServer *m_server = nullptr; // on this thread while it runs
    QList<QTcpSocket *> m_peers;
    std::atomic_bool m_listening{false};
    std::atomic_int m_port{0};
};

class TTcpClientRecv : public TJfThread, public TqvCmdChannel {
    Q_OBJECT
public:
    TTcpClientRecv();
    ~TTcpClientRecv() override;
    bool ChannelUp() const override { return m_connected.load(); }
    bool SendCmd(const QString &command) override;

protected:
    void Execute() override;

private:
    bool SendOnSocket(const QString &command);

    TCmdOpt m_cmdOpt;
    QString m_host;
    int m_hostPort = 5000;
    QTcpSocket *m_socket = nullptr;
    std::atomic_bool m_connected{false};
};

extern std::atomic<TTcpServerRecv *> g_TcpServerRecvThread;
extern std::atomic<TTcpClientRecv *> g_TcpClientRecvThread;
void StartTcpServerRecv();
void StartTcpClientRecv();
