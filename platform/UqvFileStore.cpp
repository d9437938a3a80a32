/*
 * Stamps, locks, reads and replaces files shared between threads and processes. FileLock takes an
 * in-process mutex for the path, then an flock on the folder, which stays valid when
 * WriteFileAtomically renames a new file over the old one. Reading and writing do not lock by
 * themselves, so a caller holds a FileLock around a read and write that belong together.
 */
#include "platform/UqvFileStore.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace qvstore {

FileStamp StampOf(const QString &path)
{
    FileStamp stamp;
    struct stat st {};
    // Any failed stat, not only a missing file, returns the default stamp.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.size = st.st_size;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.ctimeNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return stamp;
}

namespace {
// One in-process mutex per file, so that threads of this process queue before the folder lock.
std::shared_ptr<std::timed_mutex> InProcessMutexFor(const QString &path)
{
    static std::mutex guard;
    // Weak pointers let a mutex die with its last holder. Lookup and creation happen under guard,
    // so two threads cannot get different mutexes for one path.
    static std::map<QString, std::weak_ptr<std::timed_mutex>> mutexes;
    std::lock_guard<std::mutex> lock(guard);
    auto &slot = mutexes[path];
    auto mutex = slot.lock();
    if (!mutex) {
        mutex = std::make_shared<std::timed_mutex>();
        slot = mutex;
    }
    return mutex;
}
} // namespace

FileLock::FileLock(const QString &path, int timeoutMs)
{
    using namespace std::chrono;
    const QFileInfo info(path);
    // One deadline covers both waits: time spent on the mutex shortens the wait for the folder.
    const auto deadline = steady_clock::now() + milliseconds(timeoutMs);
    m_inProcess = InProcessMutexFor(info.absoluteFilePath());
    if (!m_inProcess->try_lock_until(deadline)) {
        m_error = QStringLiteral("the file \"%1\" is kept locked by another thread").arg(path);
        return;
    }
    m_inProcessLocked = true;
    const QString folder = info.absolutePath();
    m_folderFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folderFd < 0) {
        m_error =
            QStringLiteral("cannot open the folder \"%1\": %2").arg(folder, QString::fromLocal8Bit(strerror(errno)));
        return;
    }
    auto pause = microseconds(200);
    for (;;) {
        if (::flock(m_folderFd, LOCK_EX | LOCK_NB) == 0) {
            m_locked = true;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            m_error = QStringLiteral("cannot lock the folder \"%1\": %2")
                          .arg(folder, QString::fromLocal8Bit(strerror(errno)));
            return;
        }
        if (steady_clock::now() >= deadline) {
            m_error = QStringLiteral("the file \"%1\" is kept locked by another process").arg(path);
            return;
        }
        std::this_thread::sleep_for(pause);
        // The pause doubles from 200 µs through 400 and 800 up to 12.8 ms, then stays at 20 ms.
        pause = std::min<microseconds>(pause * 2, milliseconds(20));
    }
}

// Undoes only what the constructor achieved, and frees the folder before the mutex lets the next
// thread in.
FileLock::~FileLock()
{
    if (m_folderFd >= 0) {
        if (m_locked)
            ::flock(m_folderFd, LOCK_UN);
        ::close(m_folderFd);
    }
    if (m_inProcessLocked)
        m_inProcess->unlock();
}

QString WriteFileAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // Without this, QSaveFile could write over the file in place where no temporary file can be
    // created, and a failure could leave it half written.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write \"%1\": %2").arg(path, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString error = QStringLiteral("cannot write \"%1\": %2").arg(path, file.errorString());
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return QStringLiteral("cannot write \"%1\": %2").arg(path, file.errorString());
    return {};
}

// A missing file counts as success, with missing set and bytes empty; false means a real error.
bool ReadWholeFile(const QString &path, QByteArray &bytes, bool &missing, QString &error)
{
    bytes.clear();
    missing = false;
    error.clear();
    // Whether the file is missing is the answer of the open itself: looking again afterwards could see
    // a file another writer created in between and take the failed open for an error.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            missing = true;
            return true;
        }
        error = QStringLiteral("cannot read \"%1\": %2").arg(path, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    QFile file;
    // On success QFile owns the descriptor and closes it; on failure it must be closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        error = QStringLiteral("cannot read \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    bytes = file.readAll();
    // readAll can return partial data after an error, so the error state has to be checked
    // separately.
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("cannot read \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace qvstore
