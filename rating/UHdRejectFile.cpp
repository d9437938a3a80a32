/*
 * Keeps rejected calls as one JSON object per line and moves them between the main file and a work
 * file for re-rating. RejectHd appends to the main file; TakeRejectedHdForReRating merges both
 * into the work file and removes the main one. The caller then shortens the work file with
 * KeepReRatingWork as it gets on, and finally calls EndReRatingWork. One mutex covers reading and
 * writing of both files within the process.
 */
#include "rating/UHdRejectFile.h"

#include "platform/UqvClock.h"
#include "platform/UqvFolders.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QTextStream>

namespace {

// Guards the file against the capture threads and the main thread of this process.
QMutex g_fileLock;

const QString kFileName = QStringLiteral("RejectedHd.jsonl");
// Holds the calls a run has taken and not finished; if it still exists when the next run starts,
// that run takes them up first.
const QString kWorkFileName = QStringLiteral("RejectedHd.rerating.jsonl");

// An invalid time becomes empty text, which TimeFromText turns back into an invalid time, so a
// missing start or end survives the round trip.
QString TimeText(const QDateTime &t)
{
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) : QString();
}

QDateTime TimeFromText(const QString &text)
{
    if (text.isEmpty())
        return QDateTime();
    QDateTime t = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    // The second form reads times without milliseconds, which is how RejectedHdToLine writes
    // "when".
    if (!t.isValid())
        t = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return t;
}

bool AppendLines(const QString &path, const QStringList &lines)
{
    QFile f(path);
    // Append creates a missing file and keeps the lines already there. Without the Text flag the
    // line end stays a single '\n' on every platform.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    QByteArray bytes;
    for (const QString &l : lines)
        bytes += l.toUtf8() + '\n';
    return f.write(bytes) == bytes.size();
}

// A file that is missing or cannot be opened gives an empty list, so a first run without a work
// file needs no special case.
QStringList ReadLines(const QString &path)
{
    QStringList lines;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        // Trimming drops a '\r' left by an editor; the empty piece after the last '\n' is skipped
        // below.
        const QString line = QString::fromUtf8(raw).trimmed();
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

bool WriteLines(const QString &path, const QStringList &lines)
{
    // QSaveFile writes to a temporary file and replaces the target on commit, so a crash midway
    // leaves the old content whole.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes;
    for (const QString &l : lines)
        bytes += l.toUtf8() + '\n';
    // The result needs no test here: QSaveFile remembers a failed write and commit then returns
    // false.
    f.write(bytes);
    return f.commit();
}

} // namespace

QString RejectedHdFileName()
{
    return qvfolders::InProgramFolder(kFileName);
}

QString RejectedHdToLine(const TRejectedHd &e)
{
    const TqvFetchedHd &r = e.Record;
    QJsonObject type{{QStringLiteral("machine"), r.m_callType.MachineName},
                     {QStringLiteral("id"), r.m_callType.strCallTypeId},
                     {QStringLiteral("kind"), r.m_callType.callType},
                     {QStringLiteral("memo"), r.m_callType.strMemo},
                     {QStringLiteral("billed"), r.m_callType.BCount}};
    // The duration goes out as text, because a JSON number handled as a double is exact only up to
    // 2^53. RejectedHdFromLine expects text as well.
    QJsonObject rec{{QStringLiteral("zj"), r.m_zj},
                    {QStringLiteral("bj"), r.m_bj},
                    {QStringLiteral("trk"), r.m_trkNum},
                    {QStringLiteral("zh"), r.m_zh},
                    {QStringLiteral("bzh"), r.m_bZh},
                    {QStringLiteral("qssj"), TimeText(r.m_qssj)},
                    {QStringLiteral("zzsj"), TimeText(r.m_zzsj)},
                    {QStringLiteral("thsc"), QString::number(r.m_thsc)},
                    {QStringLiteral("strThsc"), r.m_strThsc},
                    {QStringLiteral("infoId"), r.m_infoId},
                    {QStringLiteral("callType"), type},
                    {QStringLiteral("jxhao"), r.m_jxhao},
                    {QStringLiteral("kahao"), r.m_kahao},
                    {QStringLiteral("lnum"), r.m_lnum}};
    QJsonObject o{
        {QStringLiteral("when"), e.When.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
        {QStringLiteral("stage"), e.Stage},
        {QStringLiteral("reason"), e.Reason},
        {QStringLiteral("rater"), e.Kind == TRaterKind::Pexa ? QStringLiteral("pexa") : QStringLiteral("pbx")},
        {QStringLiteral("record"), rec}};
    // Compact output has no line breaks, and a "\r\n" inside a reason is escaped, so a call stays
    // on one line.
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Fails on bad JSON, a missing or empty record, or an unusable duration; other missing fields take
// default values. The entry may be partly filled on failure, so use it only after true.
bool RejectedHdFromLine(const QString &line, TRejectedHd &e)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    const QJsonObject rec = o.value(QStringLiteral("record")).toObject();
    if (rec.isEmpty())
        return false;
    e = TRejectedHd();
    e.When = TimeFromText(o.value(QStringLiteral("when")).toString());
    e.Stage = o.value(QStringLiteral("stage")).toString();
    e.Reason = o.value(QStringLiteral("reason")).toString();
    // Any text other than "pexa", including a missing field, is read as Pbx.
    e.Kind = o.value(QStringLiteral("rater")).toString() == QLatin1String("pexa") ? TRaterKind::Pexa : TRaterKind::Pbx;
    TqvFetchedHd &r = e.Record;
    r.m_zj = rec.value(QStringLiteral("zj")).toString();
    r.m_bj = rec.value(QStringLiteral("bj")).toString();
    r.m_trkNum = rec.value(QStringLiteral("trk")).toString();
    r.m_zh = rec.value(QStringLiteral("zh")).toString();
    r.m_bZh = rec.value(QStringLiteral("bzh")).toBool();
    r.m_qssj = TimeFromText(rec.value(QStringLiteral("qssj")).toString());
    r.m_zzsj = TimeFromText(rec.value(QStringLiteral("zzsj")).toString());
    bool ok = false;
    // Text such as "65" is accepted; empty text or text that is not a whole number makes the line
    // unreadable.
    r.m_thsc = rec.value(QStringLiteral("thsc")).toString().toLongLong(&ok);
    if (!ok)
        return false;
    r.m_strThsc = rec.value(QStringLiteral("strThsc")).toString();
    r.m_infoId = rec.value(QStringLiteral("infoId")).toString();
    const QJsonObject type = rec.value(QStringLiteral("callType")).toObject();
    r.m_callType.MachineName = type.value(QStringLiteral("machine")).toString();
    r.m_callType.strCallTypeId = type.value(QStringLiteral("id")).toString();
    r.m_callType.callType = type.value(QStringLiteral("kind")).toInt();
    r.m_callType.strMemo = type.value(QStringLiteral("memo")).toString();
    // A line without this field counts as billed.
    r.m_callType.BCount = type.value(QStringLiteral("billed")).toBool(true);
    r.m_jxhao = rec.value(QStringLiteral("jxhao")).toInt();
    r.m_kahao = rec.value(QStringLiteral("kahao")).toInt();
    r.m_lnum = rec.value(QStringLiteral("lnum")).toInt();
    return true;
}

void RejectHd(const TqvFetchedHd &record, TRaterKind kind, const QString &stage, const QString &reason)
{
    TRejectedHd e;
    e.When = qvclock::Now();
    e.Stage = stage;
    e.Reason = reason;
    e.Kind = kind;
    e.Record = record;
    bool written = false;
    {
        QMutexLocker lock(&g_fileLock);
        written = AppendLines(RejectedHdFileName(), {RejectedHdToLine(e)});
    }
    QString text =
        QStringLiteral("话单未能%1，已存入待处理话单文件：主叫 %2，被叫 %3，起始 %4\r\n%5")
            .arg(stage == QLatin1String("store") ? QStringLiteral("保存") : QStringLiteral("计费"), record.m_zj,
                 record.m_bj,
                 record.m_qssj.isValid() ? record.m_qssj.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString(),
                 reason);
    // A failed append is not raised; the operator learns of it from the same notice.
    if (!written)
        text += QStringLiteral("\r\n待处理话单文件 %1 无法写入！").arg(RejectedHdFileName());
    // Outside the lock, so a callback that reads the file through ReadRejectedHd does not wait for
    // a lock its own thread holds.
    NotifyRatingStatus(TqvRatingEvent::Rejected, text);
}

QList<TRejectedHd> ReadRejectedHd(QStringList *unreadable)
{
    QStringList lines;
    {
        QMutexLocker lock(&g_fileLock);
        // Only the main file is read: calls a run has moved to the work file are not in the
        // result. Parsing follows after the lock is released.
        lines = ReadLines(RejectedHdFileName());
    }
    QList<TRejectedHd> result;
    for (const QString &line : lines) {
        TRejectedHd e;
        if (RejectedHdFromLine(line, e))
            result << e;
        else if (unreadable)
            *unreadable << line;
    }
    return result;
}

QStringList TakeRejectedHdForReRating()
{
    const QString file = RejectedHdFileName();
    const QString work = qvfolders::InProgramFolder(kWorkFileName);
    // Held over reading, writing and removing: otherwise a call appended by a capture thread after
    // the read would be removed unread.
    QMutexLocker lock(&g_fileLock);
    // With A left in the work file and B, C in the main file, the work file then holds A, B, C.
    QStringList lines = ReadLines(work);
    lines << ReadLines(file);
    if (!WriteLines(work, lines))
        throw Exception(QStringLiteral("待处理话单文件 %1 无法写入。").arg(work));
    // Removed only now that the work file holds its lines; the throw above leaves the main file in
    // place.
    QFile::remove(file);
    return lines;
}

void ReturnRejectedHdLines(const QStringList &lines)
{
    QMutexLocker lock(&g_fileLock);
    // Appends instead of replacing, since capture threads may have rejected new calls since the
    // file was taken.
    AppendLines(RejectedHdFileName(), lines);
}

// Replaces the whole work file. An empty list leaves an empty file, which the next take reads as
// no lines.
void KeepReRatingWork(const QStringList &rest)
{
    QMutexLocker lock(&g_fileLock);
    WriteLines(qvfolders::InProgramFolder(kWorkFileName), rest);
}

// Lines still in the work file go with it, so call this only when every taken call has been dealt
// with.
void EndReRatingWork()
{
    QMutexLocker lock(&g_fileLock);
    QFile::remove(qvfolders::InProgramFolder(kWorkFileName));
}
