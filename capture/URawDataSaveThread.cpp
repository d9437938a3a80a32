#include "capture/URawDataSaveThread.h"

#include "capture/format/UqvDataRecvStyle.h"
#include "platform/UqvFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>

std::atomic<TRawDataSaveThread *> g_RawDataSaveThread{nullptr};

QString TRawDataSaveThread::FileName()
{
    return QDir(qvfolders::ProgramFolder()).filePath(QStringLiteral("PbxData.dat"));
}

QString TRawDataSaveThread::MarkFileName()
{
    return QDir(qvfolders::ProgramFolder()).filePath(QStringLiteral("PbxData.pos"));
}

TRawDataSaveThread::TRawDataSaveThread() : TJfThread("TRawDataSaveThread")
{
    if (Refused())
        return;
    TRawDataSaveOpt opt;
    try {
        opt.Load();
    } catch (const std::exception &) {
        // defaults
    }
    m_maxBytes = qint64(qMax(1, opt.MaxSize)) * 1048576;
    m_leftBytes = qint64(qMax(0, opt.LeftSize)) * 1048576;
    m_file.setFileName(FileName());
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Append))
        PostCommInfoLimited(QStringLiteral("raw-open"),
                            QStringLiteral("原始数据文件 %1 无法打开：%2").arg(FileName(), m_file.errorString()));
    const qint64 size = QFileInfo(FileName()).size();
    m_recoveredEnd = size;
    // The handled position of the last run; without one everything in the file counts as handled.
    m_processed = size;
    bool marked = false;
    QFile mark(MarkFileName());
    if (mark.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const qint64 pos = QString::fromLatin1(mark.readAll()).trimmed().toLongLong(&ok);
        if (ok && pos >= 0 && pos <= size) {
            m_processed = pos;
            marked = true;
        }
    }
    // The position is on disk before the first byte of this run is: without it, bytes received now and
    // not yet handled when the program ends would count as handled at the next start.
    m_savedProcessed = marked ? m_processed : -1;
    SaveMark();
}

TRawDataSaveThread::~TRawDataSaveThread()
{
    if (!Refused()) {
        QMutexLocker lock(&m_fileLock);
        SaveMark();
        m_file.close();
    }
    TRawDataSaveThread *self = this;
    g_RawDataSaveThread.compare_exchange_strong(self, nullptr);
}

qint64 TRawDataSaveThread::AddData(const char *data, qint64 count)
{
    QMutexLocker lock(&m_fileLock);
    if (!m_file.isOpen() && !m_file.open(QIODevice::ReadWrite | QIODevice::Append)) {
        PostCommInfoLimited(QStringLiteral("raw-open"),
                            QStringLiteral("原始数据文件 %1 无法打开：%2").arg(FileName(), m_file.errorString()));
        return -1;
    }
    if (count > 0) {
        if (m_file.write(data, count) != count || !m_file.flush()) {
            PostCommInfoLimited(QStringLiteral("raw-write"),
                                QStringLiteral("写原始数据文件 %1 时出错：%2").arg(FileName(), m_file.errorString()));
            return -1;
        }
    }
    const qint64 end = m_base + m_file.size();
    lock.unlock();
    Wake();
    return end;
}

void TRawDataSaveThread::MarkProcessed(qint64 streamPos)
{
    QMutexLocker lock(&m_fileLock);
    if (m_hold >= 0)
        streamPos = qMin(streamPos, m_hold);
    if (streamPos > m_processed) {
        m_processed = streamPos;
        SaveMark();
    }
}

void TRawDataSaveThread::HoldProcessed(qint64 streamPos)
{
    QMutexLocker lock(&m_fileLock);
    streamPos = qMax(streamPos, m_processed);
    m_hold = m_hold < 0 ? streamPos : qMin(m_hold, streamPos);
}

qint64 TRawDataSaveThread::ProcessedPos() const
{
    QMutexLocker lock(&m_fileLock);
    return m_processed;
}

QByteArray TRawDataSaveThread::Unprocessed(qint64 &startPos)
{
    QMutexLocker lock(&m_fileLock);
    startPos = m_processed;
    QFile in(FileName());
    if (!in.open(QIODevice::ReadOnly))
        return {};
    in.seek(m_processed - m_base);
    return in.readAll();
}

void TRawDataSaveThread::SaveMark()
{
    // m_fileLock held
    if (m_processed == m_savedProcessed)
        return;
    QSaveFile out(MarkFileName());
    if (out.open(QIODevice::WriteOnly)) {
        out.write(QByteArray::number(m_processed - m_base));
        if (out.commit()) {
            m_savedProcessed = m_processed;
            return;
        }
    }
    PostCommInfoLimited(QStringLiteral("raw-mark"),
                        QStringLiteral("无法写入 %1：%2").arg(MarkFileName(), out.errorString()));
}

bool TRawDataSaveThread::TrimFileToTail(const QString &fileName, qint64 keep)
{
    QFileInfo info(fileName);
    const QString tmpName = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".tmp");
    QFile in(fileName);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = in.size();
    in.seek(qMax<qint64>(0, size - keep));
    // A trimming file left by a trim that was cut short holds nothing of use: it is started afresh.
    QFile tmp(tmpName);
    if (!tmp.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    while (!in.atEnd()) {
        const QByteArray block = in.read(1 << 20);
        if (tmp.write(block) != block.size())
            return false;
    }
    if (!tmp.flush())
        return false;
    tmp.close();
    in.close();
    // Replaced in one step: there is no moment without a data file.
    return ::rename(QFile::encodeName(tmpName).constData(), QFile::encodeName(fileName).constData()) == 0;
}

bool TRawDataSaveThread::TrimIfNeeded()
{
    QMutexLocker lock(&m_fileLock);
    const qint64 size = m_file.size();
    if (size / 1024 < m_maxBytes / 1024)
        return false;
    // Never cut away bytes that are not yet handled. The file is trimmed once every byte in it is handled
    // and that position is on disk: should the program end between the trim and the new position being
    // written, the old position lies beyond the end of the shorter file, which at the next start counts
    // as everything handled, as it is. Only bytes that never end a line (a stream of junk) can hold the
    // trim off for long; at twice the maximum size the file is trimmed anyway, keeping them.
    const qint64 unhandled = m_base + size - m_processed;
    if ((unhandled > 0 || m_savedProcessed != m_processed) && size / 1024 < 2 * (m_maxBytes / 1024))
        return false;
    // With LeftSize at or above MaxSize the whole file is the tail: it stays as it is.
    const qint64 keep = qMax(m_leftBytes, unhandled);
    if (keep >= size)
        return false;
    m_file.close();
    const bool trimmed = TrimFileToTail(FileName(), keep);
    if (trimmed) {
        m_base += size - keep;
        m_savedProcessed = -1;
        SaveMark();
    } else {
        PostCommInfoLimited(QStringLiteral("raw-trim"), QStringLiteral("原始数据文件 %1 无法缩减。").arg(FileName()));
    }
    m_file.open(QIODevice::ReadWrite | QIODevice::Append);
    return trimmed;
}

void TRawDataSaveThread::Execute()
{
    while (!Terminated()) {
        TrimIfNeeded();
        WaitPeriod(kIdleWaitMs); // every write wakes it
    }
}

void StartRawDataSaveThread()
{
    if (JfThreadExists(QStringLiteral("TRawDataSaveThread")))
        return;
    auto *t = new TRawDataSaveThread;
    g_RawDataSaveThread = t;
    t->start();
}
