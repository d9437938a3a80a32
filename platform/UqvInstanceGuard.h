#pragma once
// The instance guard: one running instance per executable and user, and a start-up lock that makes
// programs started at the same moment go through their start-up one after the other.
//
// Both stand on lock files (QLockFile: a lock held by a process that died is taken over) in a per-user
// folder, by default the user's runtime folder. The running instance also listens on a local socket
// next to its lock file; a second start of the same executable connects to it and asks it to come to
// the front.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLockFile;
class QLocalServer;
class QLocalSocket;

// The per-user folder of the lock files and sockets: the user's runtime folder, else the temporary
// folder. Always ends in '/'.
QString DefaultInstanceLockFolder();

class TqvInstanceGuard : public QObject {
    Q_OBJECT
public:
    // Called in the running instance when another start asks it to come to the front; `request` is the
    // text that start sent. Returns whether the request was met (for example, a main window was raised).
    using ActivateHandler = std::function<bool(const QString &request)>;

    // `appId` names the program, `exePath` the executable (empty: this process's executable). Two
    // guards refer to the same instance when the application id, the executable's absolute path and
    // the user are the same. `lockFolder` empty: DefaultInstanceLockFolder().
    TqvInstanceGuard(const QString &appId, const QString &exePath = QString(), const QString &lockFolder = QString(),
                     QObject *parent = nullptr);
    ~TqvInstanceGuard() override;

    // Tries to become the running instance. True when this guard now holds the instance (it then
    // answers other starts until it is destroyed); false when another live guard holds it.
    bool Claim();
    bool IsOwner() const;

    // Asks the running instance to come to the front, waiting at most `timeoutMs` for its answer
    // (events of the calling thread are handled meanwhile). True when it answered that it met the
    // request; false when it could not be reached, did not answer, or refused.
    bool AskRunningInstance(const QString &request, int timeoutMs = 3000);

    void SetActivateHandler(ActivateHandler handler);

    QString LockFilePath() const { return m_lockPath; }
    QString ServerName() const { return m_serverName; }

private:
    void OnNewConnection();
    void OnRequestData(QLocalSocket *socket);

    QString m_lockPath;
    QString m_serverName;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
    ActivateHandler m_handler;
};

// The start-up lock. Lock() waits without a time limit; the lock is also given up when its holder dies.
// Not re-entrant: one object is locked once.
class TqvStartupLock {
public:
    explicit TqvStartupLock(const QString &name, const QString &lockFolder = QString());
    ~TqvStartupLock();
    TqvStartupLock(const TqvStartupLock &) = delete;
    TqvStartupLock &operator=(const TqvStartupLock &) = delete;

    void Lock();
    bool TryLock(int timeoutMs);
    void Unlock();
    bool IsLocked() const;
    QString LockFilePath() const { return m_lockPath; }

private:
    QString m_lockPath;
    std::unique_ptr<QLockFile> m_lock;
};
