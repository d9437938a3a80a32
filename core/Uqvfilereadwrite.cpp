/*
 * Reads, writes and appends raw bytes under advisory file locks, and runs the calling thread's
 * pending events. The file functions check their arguments, open a LockedFile, and pass its
 * descriptor to loops that finish partial transfers. The lock lasts as long as that local object,
 * so it covers the whole transfer and ends on every return path.
 */
#include "core/Uqvfilereadwrite.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr qint64 kChunk = 64 * 1024; // the copy block, one allocation granule

// An open file with an advisory lock, closed (and so unlocked) when it goes.
class LockedFile {
public:
    LockedFile(const QString &path, int flags, int lockKind)
    {
        const QByteArray name = QFile::encodeName(path);
        do
            m_fd = ::open(name.constData(), flags | O_CLOEXEC, 0666);
        while (m_fd < 0 && errno == EINTR);
        if (m_fd < 0)
            return;
        int rc;
        do
            rc = ::flock(m_fd, lockKind);
        while (rc < 0 && errno == EINTR);
        // A file that could not be locked counts as not open, so callers need just the one IsOpen
        // test.
        if (rc < 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~LockedFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    LockedFile(const LockedFile &) = delete;
    LockedFile &operator=(const LockedFile &) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }
    qint64 Size() const
    {
        struct stat st {};
        return ::fstat(m_fd, &st) == 0 ? static_cast<qint64>(st.st_size) : -1;
    }

private:
    int m_fd = -1;
};

bool ReadAll(int fd, char *buffer, qint64 n, qint64 offset)
{
    while (n > 0) {
        // pread may return fewer bytes than asked, so the loop moves on by what it got. A result
        // of 0 is the end of the file: fewer than n bytes exist, and the read fails.
        const ssize_t got = ::pread(fd, buffer, static_cast<size_t>(n), offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        buffer += got;
        offset += got;
        n -= got;
    }
    return true;
}

} // namespace

bool WriteAll(int fd, const char *bytes, qint64 n)
{
    while (n > 0) {
        const ssize_t put = ::write(fd, bytes, static_cast<size_t>(n));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        bytes += put;
        n -= put;
    }
    return true;
}

bool ReadFileBytes(const QString &path, void *buffer, qint64 n)
{
    if (path.isEmpty() || !QFileInfo::exists(path) || n < 0)
        return false;
    LockedFile file(path, O_RDONLY, LOCK_SH);
    return file.IsOpen() && ReadAll(file.Fd(), static_cast<char *>(buffer), n, 0);
}

bool WriteFileBytes(const QString &path, const void *bytes, qint64 n)
{
    if (path.isEmpty() || n < 0)
        return false;
    // The file is emptied by ftruncate once the exclusive lock is held. O_TRUNC would empty it at
    // open, while a reader may still hold its shared lock.
    LockedFile file(path, O_WRONLY | O_CREAT, LOCK_EX);
    if (!file.IsOpen() || ::ftruncate(file.Fd(), 0) != 0)
        return false;
    return WriteAll(file.Fd(), static_cast<const char *>(bytes), n);
}

bool AppendFileBytes(const QString &path, const void *bytes, qint64 n)
{
    if (path.isEmpty() || n < 0)
        return false;
    LockedFile file(path, O_WRONLY | O_CREAT | O_APPEND, LOCK_EX);
    return file.IsOpen() && WriteAll(file.Fd(), static_cast<const char *>(bytes), n);
}

bool QueryFileSize(const QString &path, qint64 &size)
{
    size = 0;
    if (path.isEmpty())
        return false;
    LockedFile file(path, O_RDONLY, LOCK_SH);
    if (!file.IsOpen())
        return false;
    const qint64 s = file.Size();
    if (s < 0)
        return false;
    size = s;
    return true;
}

bool ReadFileRecord(const QString &path, void *buffer, qint64 recordSize, qint64 recordNumber)
{
    if (path.isEmpty() || recordSize <= 0 || recordNumber < 0)
        return false;
    LockedFile file(path, O_RDONLY, LOCK_SH);
    if (!file.IsOpen())
        return false;
    // Dividing counts whole records and keeps the later product within the file size. With 250
    // bytes and records of 100, 250 / 100 = 2, so records 0 and 1 can be read and number 2 is
    // refused.
    const qint64 size = file.Size();
    if (size < 0 || size / recordSize <= recordNumber)
        return false;
    return ReadAll(file.Fd(), static_cast<char *>(buffer), recordSize, recordNumber * recordSize);
}

void AppendFileTail(const QString &sourcePath, const QString &targetPath, qint64 n)
{
    if (sourcePath.isEmpty() || targetPath.isEmpty() || n < 0)
        return;
    // This test must come before the locks: the same file opened twice would make the exclusive
    // lock wait for the shared one held by this very call. A target that does not exist yet has an
    // empty canonical path and passes.
    const QString source = QFileInfo(sourcePath).canonicalFilePath();
    if (source.isEmpty() || source == QFileInfo(targetPath).canonicalFilePath())
        return;
    LockedFile in(sourcePath, O_RDONLY, LOCK_SH);
    if (!in.IsOpen())
        return;
    LockedFile out(targetPath, O_WRONLY | O_CREAT | O_APPEND, LOCK_EX);
    if (!out.IsOpen())
        return;
    const qint64 size = in.Size();
    if (size < 0)
        return;
    // For 250 bytes and n = 100 the copy starts at 150; for n = 400 it starts at 0.
    qint64 offset = n < size ? size - n : 0;
    std::vector<char> chunk(static_cast<size_t>(kChunk));
    for (;;) {
        const ssize_t got = ::pread(in.Fd(), chunk.data(), chunk.size(), offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || !WriteAll(out.Fd(), chunk.data(), got))
            break;
        offset += got;
    }
}

void PumpMessages(bool *quit)
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (quit && QThread::currentThread()->isInterruptionRequested())
        *quit = true;
}
