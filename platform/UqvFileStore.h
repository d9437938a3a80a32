#pragma once
// File helpers shared by the registry store and the ini files:
//  - a stamp that tells whether a file changed since it was last read (another object or another
//    process rewrote it);
//  - an inter-process lock for writing a file: an advisory lock (flock) on the folder that holds it,
//    which the system releases when the holder ends, plus a lock inside this process per file;
//  - atomic replacement of a file's content: a temporary file in the same folder is written, flushed
//    to disk and renamed over the old file, so that a crash leaves either the old or the new content.
#include <QByteArray>
#include <QString>
#include <memory>
#include <mutex>

namespace qvstore {

struct FileStamp {
    bool exists = false;
    qint64 size = 0;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0;

    bool operator==(const FileStamp &other) const = default;
};

// The stamp of the file as it is on disk now.
FileStamp StampOf(const QString &path);

// Holds the write lock of one file for its lifetime. Check IsLocked(): the lock fails when another
// writer keeps it longer than the time-out. Writers of other files in the same folder wait too.
class FileLock {
public:
    explicit FileLock(const QString &path, int timeoutMs = 15000);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    bool IsLocked() const { return m_locked; }
    // Why the lock was not taken; empty when it was.
    QString ErrorText() const { return m_error; }

private:
    std::shared_ptr<std::timed_mutex> m_inProcess;
    int m_folderFd = -1;
    bool m_inProcessLocked = false;
    bool m_locked = false;
    QString m_error;
};

// Replaces the content of `path` atomically. Returns an empty text on success, else why it failed
// (the old file is then unchanged).
QString WriteFileAtomically(const QString &path, const QByteArray &bytes);

// Reads the whole file. False when it cannot be read (`error` tells why); a missing file is reported
// through `missing` = true with an empty content and a true result.
bool ReadWholeFile(const QString &path, QByteArray &bytes, bool &missing, QString &error);

} // namespace qvstore
