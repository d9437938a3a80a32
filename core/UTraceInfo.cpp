/*
 * Keeps a UTF-16 log with a line when a TTraceInfo is made, one when it is destroyed and one for
 * each action reported in between. AppendLogLine opens, locks, writes and closes the file for each
 * line, so several processes can share one log. After a leave line or a notice, TrimLogFile cuts a
 * log that has reached the limit down to roughly its newer half. The operator and title texts come
 * from provider functions that other code registers; both are guarded by g_providerLock.
 */
#include "core/UTraceInfo.h"
#include "core/Uqvfilereadwrite.h"

#include "core/Uqvdatetext.h"
#include "core/Uqvexefileinfo.h"
#include "platform/UqvClock.h"
#include "platform/UqvFolders.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QVariant>
#include <QWidget>
#include <QtEndian>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// The byte order mark of little-endian UTF-16. It takes one whole unit, so the text after it stays
// at even offsets.
constexpr char kBom[2] = {char(0xFF), char(0xFE)};
constexpr qint64 kCopyChunk = 64 * 1024;
// Bounds the retries when the file keeps being replaced; after the last one the log stays closed
// and the line is dropped.
constexpr int kOpenAttempts = 20;

// Guards both providers. Readers copy the function under the lock and call it after letting go, so
// a provider may take its own locks or set a provider without a deadlock.
std::mutex g_providerLock;
TTraceOperatorFunc g_operatorProvider;
TTraceTitleFunc g_titleProvider;

QByteArray Utf16Le(const QString &text)
{
    // size() counts UTF-16 units, so two bytes each is exact also for characters that need a
    // surrogate pair.
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    qToLittleEndian<quint16>(text.utf16(), text.size(), bytes.data());
    return bytes;
}

// The log file, opened and locked exclusively. A trim replaces the file by renaming; whoever locked the
// replaced file opens the path again, so nothing is ever written into a file that is gone.
class LockedLog {
public:
    // Failure is not raised: the descriptor stays -1, and callers must ask IsOpen before using it.
    LockedLog(const QString &path, int flags)
    {
        const QByteArray name = QFile::encodeName(path);
        for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
            int fd;
            // A signal can interrupt the call without a real error, so it is repeated. O_CLOEXEC
            // matters for the lock as well: a child process that inherited the descriptor would
            // keep the file locked.
            do
                fd = ::open(name.constData(), flags | O_CLOEXEC, 0644);
            while (fd < 0 && errno == EINTR);
            if (fd < 0)
                return;
            int rc;
            do
                rc = ::flock(fd, LOCK_EX);
            while (rc < 0 && errno == EINTR);
            struct stat opened {
            }, current{};
            // Compares the locked file with the one the path names now. If another process renames
            // a new log into place while this one waits, the lock lands on the old inode, the
            // numbers differ, and the loop opens the path again.
            if (rc == 0 && ::fstat(fd, &opened) == 0 && ::stat(name.constData(), &current) == 0 &&
                opened.st_dev == current.st_dev && opened.st_ino == current.st_ino) {
                if (!S_ISREG(opened.st_mode)) {
                    ::close(fd);
                    return;
                }
                m_fd = fd;
                // Read under the lock, so it stays right as long as other writers take the lock
                // too.
                m_size = static_cast<qint64>(opened.st_size);
                return;
            }
            ::close(fd);
        }
    }
    ~LockedLog()
    {
        // Closing the descriptor also releases the lock.
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor twice.
    LockedLog(const LockedLog &) = delete;
    LockedLog &operator=(const LockedLog &) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }
    qint64 Size() const { return m_size; }

private:
    int m_fd = -1;
    qint64 m_size = 0;
};

// Position just past the first line feed (a UTF-16 unit 10) at or after `from`; the end when none.
qint64 PastNextLineFeed(int fd, qint64 from, qint64 size)
{
    std::vector<char> block(static_cast<size_t>(kCopyChunk));
    qint64 pos = from;
    // Needs a whole unit before the end. `from` must be even, or the two halves of neighbouring
    // characters would be read as one.
    while (pos + 1 < size) {
        const ssize_t got = ::pread(fd, block.data(), block.size(), pos);
        if (got < 0 && errno == EINTR)
            continue;
        // A read error or an early end counts as "no line feed found".
        if (got < 2)
            return size;
        // An odd byte at the end of a read is left out here and read again, since pos moves by
        // whole units: 5 bytes give 2 units and a step of 4.
        const qint64 units = got / 2;
        for (qint64 i = 0; i < units; ++i) {
            const quint16 unit = qFromLittleEndian<quint16>(block.data() + 2 * i);
            // Whole units are compared because a single byte 10 also occurs inside other
            // characters, such as U+010A. A match at unit 3 of a block read from 100 returns 108.
            if (unit == 10)
                return pos + 2 * (i + 1);
        }
        pos += 2 * units;
    }
    return size;
}

// True when the object's class or one of its bases has the given name (namespaces left aside).
bool InheritsClass(const QObject *object, const char *name)
{
    for (const QMetaObject *meta = object->metaObject(); meta; meta = meta->superClass()) {
        std::string_view className(meta->className());
        // Only the part after the last "::" is compared, so a class matches in whatever namespace
        // it lives. Going by name avoids including the headers of the report and data module
        // layers.
        const auto colon = className.rfind("::");
        if (colon != std::string_view::npos)
            className.remove_prefix(colon + 2);
        if (className == name)
            return true;
    }
    return false;
}

QString OwnerColumn(QObject *owner)
{
    // Pads to 16 characters and does not cut, so a longer class name pushes the rest of the line
    // to the right.
    auto padded = [](const QString &word) { return word.leftJustified(16, QLatin1Char(' ')); };
    if (!owner)
        return padded(QStringLiteral("QObject")) + QStringLiteral("。");
    if (owner == QCoreApplication::instance()) {
        // The application's title is the edition's product title once the application object knows it.
        TTraceTitleFunc provider;
        {
            std::lock_guard guard(g_providerLock);
            provider = g_titleProvider;
        }
        QString title = provider ? provider() : QString();
        // The display name belongs to QGuiApplication; an application object without a GUI has
        // only its application name.
        if (title.isEmpty())
            title = qobject_cast<QGuiApplication *>(owner) ? QGuiApplication::applicationDisplayName()
                                                           : QCoreApplication::applicationName();
        return padded(QStringLiteral("系统，")) + title + QStringLiteral("。");
    }
    // The report layer's report class; its title is the property "ReportTitle".
    if (InheritsClass(owner, "TQuickRep"))
        return padded(QStringLiteral("报表模块，")) + owner->property("ReportTitle").toString() + QStringLiteral("。 ");
    // The data modules derive from TDataModule.
    if (InheritsClass(owner, "TDataModule"))
        return padded(QStringLiteral("数据模块。"));
    // Comes after the two tests by class name, so a widget of one of those classes keeps its more
    // exact label.
    if (auto *form = qobject_cast<QWidget *>(owner))
        return padded(QStringLiteral("窗口，")) + form->windowTitle() + QStringLiteral("。");
    return padded(QString::fromLatin1(owner->metaObject()->className())) + QStringLiteral("。");
}

// The log of this executable in the per-user data folder.
QString TraceLogPath()
{
    QString folder = qvfolders::UserDataFolder();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // Only the last suffix is cut: "app.v2.exe" logs to "app.v2.log".
    return folder + QFileInfo(GetExeFileName()).completeBaseName() + QStringLiteral(".log");
}

// The operator column: the name of the operator logged in now and "，" in 20 characters, else twenty "-".
QString OperatorColumnNow()
{
    TTraceOperatorFunc provider;
    {
        std::lock_guard guard(g_providerLock);
        provider = g_operatorProvider;
    }
    const QString name = provider ? provider() : QString();
    // A name of 3 characters plus the comma is followed by 16 spaces. Longer names are not cut.
    return name.isEmpty() ? QString(20, QLatin1Char('-'))
                          : (name + QStringLiteral("，")).leftJustified(20, QLatin1Char(' '));
}

void AppendLogLine(const QString &path, const QString &line)
{
    const QByteArray bytes = Utf16Le(line + QStringLiteral("\r\n"));
    LockedLog log(path, O_WRONLY | O_APPEND | O_CREAT);
    // A log that cannot be opened loses the line silently; tracing must not disturb the program.
    if (!log.IsOpen())
        return;
    // The size was read under the lock that is still held, so of two processes starting a new log
    // only the first writes the mark. The joined array is a temporary that lives until WriteAll
    // returns.
    if (log.Size() == 0)
        WriteAll(log.Fd(), QByteArray(kBom, 2).append(bytes).constData(), bytes.size() + 2);
    else
        WriteAll(log.Fd(), bytes.constData(), bytes.size());
}

void TrimLogFile(const QString &path, qint64 limit)
{
    // Held until the function ends, so no line can reach the old file between the copy and the
    // rename. Reading access is enough for the lock, and without O_CREAT a missing log is not
    // created.
    LockedLog log(path, O_RDONLY);
    if (!log.IsOpen() || log.Size() < limit)
        return;
    const qint64 size = log.Size();
    // Halves the size and rounds down to an even offset: 1002 gives 501, then 250, then 500.
    // Moving on past the next line feed makes the new log begin with a whole line; if there is
    // none, only the mark is kept.
    const qint64 from = PastNextLineFeed(log.Fd(), (size / 2 / 2) * 2, size);

    // In the log's own folder, because a rename cannot replace a file across file systems.
    const QString tmpPath = QFileInfo(path).absolutePath() + QStringLiteral("/tmpLog.log");
    // A copy left by an interrupted trim would make the O_EXCL open below fail.
    QFile::remove(tmpPath);
    const QByteArray tmpName = QFile::encodeName(tmpPath);
    const int tmp = ::open(tmpName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (tmp < 0)
        return;
    // The old mark lies before the part that is copied, so the new file needs its own.
    bool copied = WriteAll(tmp, kBom, 2);
    std::vector<char> block(static_cast<size_t>(kCopyChunk));
    for (qint64 pos = from; copied && pos < size;) {
        const ssize_t got = ::pread(log.Fd(), block.data(), block.size(), pos);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        copied = WriteAll(tmp, block.data(), got);
        pos += got;
    }
    // The close stands first in the condition so that it also runs after a failed copy; its own
    // failure counts, as it can report a late write error.
    copied = ::close(tmp) == 0 && copied;
    // The new log takes the old one's place in one step; a failed copy or rename leaves the log as it was.
    if (!copied || ::rename(tmpName.constData(), QFile::encodeName(path).constData()) != 0)
        ::unlink(tmpName.constData());
}
} // namespace

void SetTraceOperatorProvider(TTraceOperatorFunc provider)
{
    std::lock_guard guard(g_providerLock);
    // An empty function is allowed and brings back the dashes in the operator column.
    g_operatorProvider = std::move(provider);
}

void SetTraceTitleProvider(TTraceTitleFunc provider)
{
    std::lock_guard guard(g_providerLock);
    // An empty function, or an empty title from it, leads back to the application's own name.
    g_titleProvider = std::move(provider);
}

TTraceInfo::TTraceInfo(QObject *owner) : QObject(owner)
{
    InitLogPath();
    m_operator.clear();
    // Making the line also fills m_object, which the leave line needs later.
    AppendLine(MakeEnterLine());
}

TTraceInfo::~TTraceInfo()
{
    // An exception leaving a destructor would end the program.
    try {
        AppendLine(MakeLeaveLine());
        TrimLog(kLogLimit);
    } catch (...) {
        // The log never raises to its owner.
    }
}

void TTraceInfo::InitLogPath()
{
    m_logPath = TraceLogPath();
}

QString TTraceInfo::MakeOperatorColumn()
{
    // Asked anew for each line, since the operator can change between entering and leaving.
    m_operator = OperatorColumnNow();
    return m_operator;
}

QString TTraceInfo::MakeEnterLine()
{
    m_object = OwnerColumn(parent());
    // The values are inserted in one pass, so a "%1" inside a window title is not taken for a
    // placeholder.
    return QStringLiteral("%1，%2进入%3").arg(QvDateTimeText(qvclock::Now()), MakeOperatorColumn(), m_object);
}

QString TTraceInfo::MakeLeaveLine()
{
    // Uses the text stored on entering and does not ask the owner again: when the owner deletes
    // this child from its QObject destructor, its derived parts, such as the window title, are
    // already gone.
    return QStringLiteral("%1，%2退出%3").arg(QvDateTimeText(qvclock::Now()), MakeOperatorColumn(), m_object);
}

void TTraceInfo::AppendActionLine(const QString &action)
{
    if (m_object.isEmpty())
        m_object = OwnerColumn(parent());
    AppendLine(
        QStringLiteral("%1，%2%3 %4").arg(QvDateTimeText(qvclock::Now()), MakeOperatorColumn(), m_object, action));
}

void TTraceInfo::AppendLine(const QString &line) const
{
    AppendLogLine(m_logPath, line);
}

void TTraceInfo::LoadLog(QStringList &lines) const
{
    // Cleared first, so a log that is missing or cannot be read gives an empty list.
    lines.clear();
    QFile file(m_logPath);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    // A single odd byte at the end is ignored.
    const qsizetype units = bytes.size() / 2;
    QString text(units, Qt::Uninitialized);
    qFromLittleEndian<quint16>(bytes.constData(), units, text.data());
    qsizetype start = 0;
    for (qsizetype i = 0; i < units; ++i) {
        if (text.at(i) == QLatin1Char('\n')) {
            // Each line keeps its line break, and the first also keeps the byte order mark. Text
            // after the last line feed is not returned.
            lines << text.mid(start, i + 1 - start);
            start = i + 1;
        }
    }
}

void TTraceInfo::TrimLog(qint64 limit) const
{
    TrimLogFile(m_logPath, limit);
}

void AppendTraceNotice(const QString &object, const QString &text)
{
    try {
        const QString path = TraceLogPath();
        QString action = text;
        // The pair is replaced first so that it becomes one space and not two. A notice must stay
        // on one line, because trimming and LoadLog both split at line feeds.
        action.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(QLatin1Char('\r'), QLatin1Char(' '));
        action.replace(QLatin1Char('\n'), QLatin1Char(' '));
        // Laid out like the application's own entry in OwnerColumn, so notices line up with the
        // other lines.
        const QString column =
            QStringLiteral("系统，").leftJustified(16, QLatin1Char(' ')) + object + QStringLiteral("。");
        AppendLogLine(
            path,
            QStringLiteral("%1，%2%3 %4").arg(QvDateTimeText(qvclock::Now()), OperatorColumnNow(), column, action));
        TrimLogFile(path, TTraceInfo::kLogLimit);
    } catch (...) {
        // The log never raises to whoever noticed something.
    }
}
