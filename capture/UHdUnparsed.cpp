#include "capture/UHdUnparsed.h"

#include "capture/UJfThread.h"
#include "platform/UqvFolders.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QSaveFile>

namespace {

QMutex g_unparsedLock; // the file

QStringList LinesOf(const QByteArray &bytes)
{
    QStringList lines;
    for (const QByteArray &l : bytes.split('\n'))
        if (!l.isEmpty())
            lines << QString::fromLatin1(l);
    return lines;
}

bool WriteWhole(const QByteArray &bytes)
{
    QSaveFile out(UnparsedHdFileName());
    if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit())
        return true;
    PostCommInfoLimited(QStringLiteral("unparsed-write:") + UnparsedHdFileName(),
                        QStringLiteral("无法写入待处理话单行文件 %1：%2").arg(UnparsedHdFileName(), out.errorString()));
    return false;
}

// Keeps the newest whole lines of at most `keep` bytes once the file reaches `maxBytes` (g_unparsedLock
// held).
void TrimIfNeeded(qint64 size, qint64 maxBytes, qint64 keep)
{
    if (size < maxBytes)
        return;
    QFile in(UnparsedHdFileName());
    if (!in.open(QIODevice::ReadOnly))
        return;
    const QByteArray all = in.readAll();
    in.close();
    qsizetype from = all.size() - keep;
    if (from > 0) {
        const qsizetype lineEnd = all.indexOf('\n', from - 1);
        from = lineEnd < 0 ? all.size() : lineEnd + 1;
    }
    from = qMax<qsizetype>(0, from);
    if (WriteWhole(all.mid(from)))
        PostCommInfo(QStringLiteral("待处理话单行文件已达 %1 MB，只保留最新的 %2 KB。")
                         .arg(maxBytes / 1048576)
                         .arg((all.size() - from) / 1024),
                     kCommColorError);
}

} // namespace

QString UnparsedHdFileName()
{
    return QDir(qvfolders::ProgramFolder()).filePath(QStringLiteral("UnparsedHd.txt"));
}

bool KeepUnparsedHdLines(const QStringList &lines, int maxSizeMiB, int leftSizeMiB)
{
    if (lines.isEmpty())
        return true;
    QByteArray bytes;
    for (const QString &l : lines)
        bytes += l.toLatin1() + '\n';
    QMutexLocker lock(&g_unparsedLock);
    QFile out(UnparsedHdFileName());
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append) || out.write(bytes) != bytes.size() || !out.flush()) {
        PostCommInfoLimited(
            QStringLiteral("unparsed-write:") + UnparsedHdFileName(),
            QStringLiteral("无法写入待处理话单行文件 %1：%2").arg(UnparsedHdFileName(), out.errorString()));
        return false;
    }
    const qint64 size = out.size();
    out.close();
    const qint64 maxBytes = qint64(qMax(1, maxSizeMiB)) * 1048576;
    TrimIfNeeded(size, maxBytes, qMin(maxBytes / 2, qint64(qMax(0, leftSizeMiB)) * 1048576));
    return true;
}

QSet<QString> KeptUnparsedHdLines()
{
    const QStringList lines = ReadUnparsedHdLines();
    return QSet<QString>(lines.begin(), lines.end());
}

QStringList ReadUnparsedHdLines()
{
    QMutexLocker lock(&g_unparsedLock);
    QFile in(UnparsedHdFileName());
    return in.open(QIODevice::ReadOnly) ? LinesOf(in.readAll()) : QStringList();
}

bool RemoveUnparsedHdLines(const QStringList &handled)
{
    if (handled.isEmpty())
        return true;
    QHash<QString, int> toRemove;
    for (const QString &l : handled)
        ++toRemove[l];
    QMutexLocker lock(&g_unparsedLock);
    QFile in(UnparsedHdFileName());
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = LinesOf(in.readAll());
    in.close();
    QByteArray bytes;
    for (const QString &l : lines) {
        auto it = toRemove.find(l);
        if (it != toRemove.end() && it.value() > 0) {
            --it.value();
            continue;
        }
        bytes += l.toLatin1() + '\n';
    }
    return WriteWhole(bytes);
}
