#include "capture/UHdExtractThread.h"

#include "capture/UHdForwardThread.h"
#include "capture/UHdProcessThread.h"
#include "capture/format/UHdLineParser.h"
#include "capture/format/Uqvhdgsclasses.h"
#include "platform/Exception.h"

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
        m_format = CreateCurrentHdgs();
    } catch (const std::exception &e) {
        PostCommInfo(QStringLiteral("读取话单格式时出错：") + QString::fromLocal8Bit(e.what()), kCommColorError);
    }
    if (m_format) {
        m_separator = m_format->HuanHang;
        m_cutter = TqvLineCutter(m_separator);
    } else
        PostCommInfo(QStringLiteral("当前话单格式的提取方式无效，话单行不被解析。"), kCommColorError);
}

THdExtractThread::~THdExtractThread()
{
    THdExtractThread *self = this;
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
        lines.swap(m_queue);
    }
    if (lines.empty())
        return 0;
    std::function<void(const QString &)> rawSink;
    {
        QMutexLocker lock(&g_rawLineLock);
        rawSink = g_rawLineSink;
    }
    std::vector<TqvHdItem> items;
    items.reserve(lines.size());
    for (const TqvHdLine &line : lines) {
        if (THdForwardThread *fwd = g_HdForwardThread.load())
            fwd->AddLine(line.Text);
        if (rawSink)
            rawSink(line.Text);
        TqvHdItem item;
        item.EndPos = line.EndPos;
        if (m_format) {
            try {
                if (ParseHdLine(m_format.get(), line.Text, item.Record) == 0) {
                    SetHdCallType(*m_format, item.Record);
                    item.HasRecord = item.Record.HasStart();
                }
            } catch (const std::exception &e) {
                PostCommInfoLimited(QStringLiteral("parse"),
                                    QStringLiteral("解析话单行时出错：") + QString::fromLocal8Bit(e.what()));
            }
        }
        items.push_back(std::move(item));
    }
    if (THdProcessThread *proc = g_HdProcessThread.load())
        proc->AddRecords(std::move(items));
    return int(lines.size());
}

void THdExtractThread::Execute()
{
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
