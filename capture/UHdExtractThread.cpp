/*
 * Turns received bytes into queued lines and, on the thread's own pass, each line into an item for
 * the processing thread. AddBytes and AddLine only fill m_queue and wake the thread; Execute
 * empties it through ExtractAll. That pass gives every line to the forwarder and the raw-line sink
 * if they are set, parses it, hands unreadable lines to KeepUnparsed, and then passes the whole
 * batch on.
 */
#include "capture/UHdExtractThread.h"

#include "capture/UHdForwardThread.h"
#include "capture/UHdProcessThread.h"
#include "capture/UHdUnparsed.h"
#include "capture/URawDataSaveThread.h"
#include "capture/format/UHdLineParser.h"
#include "capture/format/UqvDataRecvStyle.h"
#include "capture/format/Uqvhdgsclasses.h"
#include "platform/Exception.h"

#include <algorithm>

std::atomic<THdExtractThread *> g_HdExtractThread{nullptr};

namespace {
QMutex g_rawLineLock;
std::function<void(const QString &)> g_rawLineSink;
} // namespace

void THdExtractThread::SetRawLineSink(std::function<void(const QString &line)> sink)
{
    QMutexLocker lock(&g_rawLineLock);
    g_rawLineSink = std::move(sink);
}

THdExtractThread::THdExtractThread() : TJfThread("THdExtractThread")
{
    if (Refused())
        return;
    try {
        const TRawDataSaveOpt raw; // the kept lines are bounded like the raw data
        m_rawOpt = {raw.MaxSize, raw.LeftSize};
    } catch (const std::exception &) {
        // defaults
    }
    try {
        m_format = CreateCurrentHdgs();
    } catch (const std::exception &e) {
        PostCommInfo(QStringLiteral("读取话单格式时出错：") + QString::fromLocal8Bit(e.what()), kCommColorError);
    }
    // Without a format, lines are still cut and queued, but each one that is not blank ends in
    // KeepUnparsed.
    if (m_format) {
        m_separator = m_format->HuanHang;
        m_cutter = TqvLineCutter(m_separator);
        PostStatusText(m_format->MachineName); // the main window's record-format panel
    } else
        PostCommInfo(QStringLiteral("当前话单格式的提取方式无效，话单行不被解析。"), kCommColorError);
}

THdExtractThread::~THdExtractThread()
{
    THdExtractThread *self = this;
    // Clears the global only while it still points to this object, so a newer thread's pointer
    // survives.
    g_HdExtractThread.compare_exchange_strong(self, nullptr);
}

void THdExtractThread::AddBytes(const char *data, qint64 count, qint64 endPos)
{
    std::vector<TqvHdLine> lines;
    {
        // Lines enter the queue in the order of their bytes, also with several producers.
        QMutexLocker lock(&m_bufferLock);
        m_cutter.Add(data, count, endPos, lines);
        if (lines.empty())
            return;
        // Lock order is m_bufferLock, then m_queueLock; the other methods take only m_queueLock.
        QMutexLocker queueLock(&m_queueLock);
        for (TqvHdLine &l : lines)
            m_queue.push_back(std::move(l));
    }
    Wake();
}

void THdExtractThread::AddLine(const QString &text, qint64 endPos)
{
    {
        QMutexLocker lock(&m_queueLock);
        m_queue.push_back({text, endPos});
    }
    Wake();
}

int THdExtractThread::LineCount() const
{
    QMutexLocker lock(&m_queueLock);
    return int(m_queue.size());
}

int THdExtractThread::ExtractAll()
{
    std::deque<TqvHdLine> lines;
    {
        QMutexLocker lock(&m_queueLock);
        // The swap keeps the lock short: producers can go on queueing while this pass parses.
        lines.swap(m_queue);
    }
    if (lines.empty())
        return 0;
    std::function<void(const QString &)> rawSink;
    {
        QMutexLocker lock(&g_rawLineLock);
        // The sink is copied so that it runs outside the lock; a replaced sink may still be called
        // until this pass ends.
        rawSink = g_rawLineSink;
    }
    std::vector<TqvHdItem> items;
    items.reserve(lines.size());
    TUnparsed unparsed;
    for (const TqvHdLine &line : lines) {
        if (THdForwardThread *fwd = g_HdForwardThread.load())
            fwd->AddLine(line.Text);
        if (rawSink)
            rawSink(line.Text);
        TqvHdItem item;
        item.EndPos = line.EndPos;
        if (m_format) {
            try {
                // If parsing throws, HasRecord stays false and the line is treated as unreadable.
                item.HasRecord = ParseHdRecord(m_format.get(), line.Text, item.Record);
            } catch (const std::exception &e) {
                PostCommInfoLimited(QStringLiteral("parse"),
                                    QStringLiteral("解析话单行时出错：") + QString::fromLocal8Bit(e.what()));
            }
        }
        // Must come before m_lastEndPos moves on. With lines ending at 100, 160 and 220 and the
        // second unreadable, Add gets 100, the position to hold at.
        if (!item.HasRecord)
            unparsed.Add(line, m_lastEndPos);
        m_lastEndPos = qMax(m_lastEndPos, line.EndPos);
        // Items without a record go on too, because ProcessBatch needs their EndPos to advance the
        // handled position.
        items.push_back(std::move(item));
    }
    // Any hold has to be set before the processing thread gets the batch and can mark it
    // processed.
    KeepUnparsed(unparsed);
    if (THdProcessThread *proc = g_HdProcessThread.load())
        proc->AddRecords(std::move(items));
    return int(lines.size());
}

void THdExtractThread::TUnparsed::Add(const TqvHdLine &line, qint64 before)
{
    const QString text = KeepPrintable(line.Text);
    if (text.trimmed().isEmpty())
        return; // blanks carry no call
    // Only the first unreadable line sets HoldAt, so it is the earliest position to return to.
    if (Lines.isEmpty())
        HoldAt = before;
    Lines << text;
    EndPos << line.EndPos;
}

void THdExtractThread::KeepUnparsed(const TUnparsed &unparsed)
{
    if (unparsed.Lines.isEmpty())
        return;
    // A line of an earlier run taken again at the start may be kept already.
    TRawDataSaveThread *raw = g_RawDataSaveThread.load();
    QStringList keep;
    for (qsizetype i = 0; i < unparsed.Lines.size(); ++i) {
        if (raw && unparsed.EndPos[i] >= 0 && unparsed.EndPos[i] <= raw->RecoveredEnd()) {
            // The kept lines are read at the first repeated line only; the optional tells "not
            // read yet" from an empty set.
            if (!m_keptAtStart)
                m_keptAtStart = KeptUnparsedHdLines();
            if (m_keptAtStart->contains(unparsed.Lines[i]))
                continue;
        }
        keep << unparsed.Lines[i];
    }
    if (!KeepUnparsedHdLines(keep, m_rawOpt.first, m_rawOpt.second)) {
        // Neither billed nor kept: the handled position must not pass them, so the next start takes them
        // again.
        if (raw && std::any_of(unparsed.EndPos.begin(), unparsed.EndPos.end(), [](qint64 p) { return p >= 0; }))
            raw->HoldProcessed(unparsed.HoldAt);
        return;
    }
    const QString why =
        m_format ? QStringLiteral("话单行不能按当前话单格式“%1”解析，已存入待处理话单行：").arg(m_format->MachineName)
                 : QStringLiteral("没有有效的话单格式，话单行已存入待处理话单行：");
    for (const QString &line : keep)
        PostCommInfo(why + line, kCommColorError);
}

void THdExtractThread::Execute()
{
    // After termination the loop runs on without waiting until the queue is empty.
    while (!Terminated() || LineCount() > 0) {
        ExtractAll();
        if (!Terminated())
            WaitPeriod(kIdleWaitMs);
    }
}

void StartHdExtractThread()
{
    if (JfThreadExists(QStringLiteral("THdExtractThread")))
        return;
    if (!JfThreadExists(QStringLiteral("THdProcessThread")))
        throw Exception(QStringLiteral("HdProcessThread does not exist."));
    auto *t = new THdExtractThread;
    g_HdExtractThread = t;
    t->start();
}
