/*
 * Lets one process per application id, executable and user hold a lock file, and lets later starts
 * send that process a line of text over a local socket beside it. Claim() takes the lock before it
 * touches the socket: the lock alone decides who owns the instance, the socket merely carries
 * requests. A request is one UTF-8 line, answered with "1" or "0", after which the owner closes
 * the connection. TqvStartupLock shares the folder and lock settings but uses its own file name
 * and no socket.
 */
#include "platform/UqvInstanceGuard.h"
#include "platform/UqvFolders.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QTimer>
#include <unistd.h>

namespace {
constexpr qint64 kMaxRequestBytes = 4096;

using qvfolders::WithSlash;

QString UserId()
{
    return QString::number(::getuid());
}

// A short name for a key: hex of its SHA-1, cut to 20 characters (keeps socket paths short).
QString KeyHash(const QString &key)
{
    // Hashing also turns slashes and line breaks of the key into characters fit for a file name.
    return QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(20));
}

QString AbsoluteExePath(const QString &exePath)
{
    QString path = exePath;
    if (path.isEmpty())
        path = QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                            : QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // Links are resolved, so a start through a symbolic link gets the same hash as a direct one.
    // The canonical path is empty for a file that does not exist; the absolute path then stands
    // in.
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

std::unique_ptr<QLockFile> MakeLock(const QString &path)
{
    auto lock = std::make_unique<QLockFile>(path);
    // A holder may run for days: only a dead holder makes a lock stale, never its age.
    lock->setStaleLockTime(0);
    return lock;
}
} // namespace

QString DefaultInstanceLockFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return WithSlash(runtime);
    const QString folder = QDir::tempPath() + QStringLiteral("/vexo-runtime-") + UserId();
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return WithSlash(folder);
}

// --- TqvInstanceGuard ----------------------------------------------------------------------------

TqvInstanceGuard::TqvInstanceGuard(const QString &appId, const QString &exePath, const QString &lockFolder,
                                   QObject *parent)
    : QObject(parent)
{
    const QString folder = lockFolder.isEmpty() ? DefaultInstanceLockFolder() : WithSlash(lockFolder);
    QDir().mkpath(folder);
    // The line breaks keep the parts apart: joined directly, "a/b" with "/c" and "a" with "/b/c"
    // would give the same key.
    const QString hash = KeyHash(appId + QLatin1Char('\n') + AbsoluteExePath(exePath) + QLatin1Char('\n') + UserId());
    m_lockPath = folder + QStringLiteral("vexo-") + hash + QStringLiteral(".lock");
    m_serverName = folder + QStringLiteral("vexo-") + hash + QStringLiteral(".sock");
}

TqvInstanceGuard::~TqvInstanceGuard()
{
    // The socket goes before the lock. In the other order a successor could claim the lock and
    // listen, and this close would then remove its socket file.
    if (m_server)
        m_server->close();
    m_server.reset();
    if (m_lock)
        m_lock->unlock();
}

bool TqvInstanceGuard::Claim()
{
    // A second lock object on the same path would fail against this guard's own lock, so a
    // repeated call has to end here.
    if (IsOwner())
        return true;
    auto lock = MakeLock(m_lockPath);
    if (!lock->tryLock(0))
        return false;
    m_lock = std::move(lock);
    // Whatever socket is left there belongs to a holder that is gone.
    QLocalServer::removeServer(m_serverName);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server.get(), &QLocalServer::newConnection, this, &TqvInstanceGuard::OnNewConnection);
    // A failed listen leaves the lock held and the claim valid: other starts are still kept out,
    // but their requests find no one.
    if (!m_server->listen(m_serverName))
        qWarning("instance guard: cannot listen on %s: %s", qPrintable(m_serverName),
                 qPrintable(m_server->errorString()));
    return true;
}

bool TqvInstanceGuard::IsOwner() const
{
    return m_lock && m_lock->isLocked();
}

void TqvInstanceGuard::SetActivateHandler(ActivateHandler handler)
{
    m_handler = std::move(handler);
}

void TqvInstanceGuard::OnNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnRequestData(socket); });
        // Bytes that came before readyRead was connected may raise no further signal, so they are
        // handled at once.
        if (socket->bytesAvailable() > 0)
            OnRequestData(socket);
    }
}

void TqvInstanceGuard::OnRequestData(QLocalSocket *socket)
{
    if (!socket->canReadLine()) {
        // An unfinished line waits for more data, up to the limit: 4096 bytes without a line break
        // still wait, 4097 drop the connection.
        if (socket->bytesAvailable() > kMaxRequestBytes)
            socket->abort();
        return;
    }
    const QString request = QString::fromUtf8(socket->readLine(kMaxRequestBytes)).trimmed();
    bool met = false;
    if (m_handler)
        met = m_handler(request);
    socket->write(met ? "1\n" : "0\n");
    socket->flush();
    // Closes only after the pending answer is written; abort() here could discard it.
    socket->disconnectFromServer();
}

bool TqvInstanceGuard::AskRunningInstance(const QString &request, int timeoutMs)
{
    // Declared before the loop and so destroyed after it: the loop is the context of the handlers
    // below, and signals from the socket's destruction no longer reach them.
    QLocalSocket socket;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool failed = false;
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(&socket, &QLocalSocket::connected, &loop, [&] {
        QByteArray line = request.toUtf8();
        // A line break inside the request would end it early at the receiver; "show\nfile" goes
        // out as "show file".
        line.replace('\n', ' ');
        socket.write(line + '\n');
        socket.flush();
    });
    connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
        if (socket.canReadLine())
            loop.quit();
    });
    connect(&socket, &QLocalSocket::errorOccurred, &loop, [&](QLocalSocket::LocalSocketError error) {
        // The peer closing after its answer is no failure; the answer is read below.
        if (error != QLocalSocket::PeerClosedError)
            failed = true;
        loop.quit();
    });
    connect(&socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    socket.connectToServer(m_serverName);
    // The connection may succeed or fail inside connectToServer(). A quit() before exec() has no
    // effect, so a failure already seen must skip the loop or it would wait for the timer.
    if (!failed && !socket.canReadLine() && socket.state() != QLocalSocket::UnconnectedState)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The buffer decides, whatever ended the wait: an answer followed by a close still counts,
    // while a timeout or a failed connection leaves no line.
    if (!socket.canReadLine())
        return false;
    const QByteArray answer = socket.readLine().trimmed();
    socket.abort();
    return answer == "1";
}

// --- TqvStartupLock ------------------------------------------------------------------------------

TqvStartupLock::TqvStartupLock(const QString &name, const QString &lockFolder)
{
    const QString folder = lockFolder.isEmpty() ? DefaultInstanceLockFolder() : WithSlash(lockFolder);
    QDir().mkpath(folder);
    // The executable is not part of this key, so different programs giving the same name share one
    // lock.
    m_lockPath = folder + QStringLiteral("vexo-startup-") + KeyHash(name + QLatin1Char('\n') + UserId()) +
                 QStringLiteral(".lock");
    m_lock = MakeLock(m_lockPath);
}

TqvStartupLock::~TqvStartupLock()
{
    Unlock();
}

void TqvStartupLock::Lock()
{
    // Nested calls are not counted: after Lock(), Lock(), Unlock() the lock is free.
    if (!m_lock->isLocked())
        m_lock->lock();
}

bool TqvStartupLock::TryLock(int timeoutMs)
{
    // A timeout of 0 tries once; a negative one waits without limit.
    return m_lock->isLocked() || m_lock->tryLock(timeoutMs);
}

void TqvStartupLock::Unlock()
{
    if (m_lock->isLocked())
        m_lock->unlock();
}

bool TqvStartupLock::IsLocked() const
{
    return m_lock->isLocked();
}
