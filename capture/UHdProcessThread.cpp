#include "capture/UHdProcessThread.h"

#include "capture/UHdSaveThread.h"
#include "capture/UHdUnparsed.h"
#include "capture/URawDataSaveThread.h"
#include "capture/format/UHdLineParser.h"
#include "core/UdmConnect.h"
#include "core/Uqvsqlfunc.h"
#include "rating/UHdRejects.h"
#include "rating/UHuaDanStore.h"
#include "ui/Ufrmtraypopupwindow.h"

#include <QSet>
#include <algorithm>
#include <optional>

std::atomic<THdProcessThread *> g_HdProcessThread{nullptr};

namespace {
QMutex g_liveLock;
THdProcessThread::TLiveCallSink g_liveSink;

THdProcessThread::TLiveCallSink LiveCallSink()
{
    QMutexLocker lock(&g_liveLock);
    return g_liveSink;
}
} // namespace

void THdProcessThread::SetLiveCallSink(TLiveCallSink sink)
{
    QMutexLocker lock(&g_liveLock);
    g_liveSink = std::move(sink);
}

void THdProcessThread::ShowLiveCall(const TRatedHd &call)
{
    if (const TLiveCallSink live = LiveCallSink())
        live(call, QString());
}

bool THdProcessThread::HasLiveCallSink()
{
    QMutexLocker lock(&g_liveLock);
    return bool(g_liveSink);
}

bool HuaDanAlreadyStored(const TRatedHd &call)
{
    if (!g_SqlFunc)
        return false;
    const QString table = HuaDanTableOfKind(call.m_hdKind);
    // The trunk as the row keeps it (a longer one is cut to its column).
    const QString trunk = TqvCallTextLimits(nullptr, table).Cut(ctTrk, call.m_trkNum).toString();
    TqvSqlParams p;
    p.Add(QStringLiteral("PhoneNum"), call.m_zj, ftString)
        .Add(QStringLiteral("callNum"), call.m_bj, ftString)
        .Add(QStringLiteral("Trk"), trunk.isNull() ? QString::fromLatin1("") : trunk, ftString)
        .Add(QStringLiteral("startDateTime"), call.m_qssj, ftDateTime)
        .Add(QStringLiteral("Duration"), call.m_strThsc, ftString);
    return g_SqlFunc->QueryInt(HuaDanAlreadyStoredSql(table), p) > 0;
}

QString HuaDanAlreadyStoredSql(const QString &table)
{
    // The table name is one of the program's own call tables, never input. The call table's index on
    // (PhoneNum, startDateTime) answers it: the rows of one phone in one second.
    return QStringLiteral("select count(*) from %1 where PhoneNum = :PhoneNum and callNum = :callNum "
                          "and Trk = :Trk and startDateTime = :startDateTime and Duration = :Duration")
        .arg(table);
}

THdProcessThread::THdProcessThread() : TJfThread("THdProcessThread")
{
    if (Refused())
        return;
    try {
        m_format = CreateCurrentHdgs();
    } catch (const std::exception &) {
        // the extractor reports the format it cannot read; kept lines then wait for the next start
    }
}

THdProcessThread::~THdProcessThread()
{
    THdProcessThread *self = this;
    g_HdProcessThread.compare_exchange_strong(self, nullptr);
}

void THdProcessThread::AddRecord(const TqvFetchedHd &record)
{
    TqvHdItem item;
    item.Record = record;
    item.HasRecord = true;
    std::vector<TqvHdItem> items;
    items.push_back(std::move(item));
    AddRecords(std::move(items));
}

void THdProcessThread::AddRecords(std::vector<TqvHdItem> items)
{
    {
        QMutexLocker lock(&m_queueLock);
        for (TqvHdItem &i : items)
            m_queue.push_back(std::move(i));
    }
    Wake();
}

int THdProcessThread::RecordCount() const
{
    QMutexLocker lock(&m_queueLock);
    return int(m_queue.size());
}

void THdProcessThread::SignalReload()
{
    m_reload = true;
    Wake();
}

bool THdProcessThread::LoadRater(bool report)
{
    // The tables are read on the main thread's connection; the rating object is built here.
    TRatingTables tables;
    QString error;
    const bool called = RunOnMainThread([&] {
        try {
            tables = LoadRatingTables();
        } catch (const std::exception &e) {
            error = QString::fromLocal8Bit(e.what());
            if (auto *ex = dynamic_cast<const Exception *>(&e))
                error = ex->Message();
        }
    });
    if (!called)
        error = QStringLiteral("main thread unavailable");
    if (!error.isEmpty()) {
        // A failed reload keeps the tariffs in use.
        const QString text = QStringLiteral("读取计费数据时出错，继续使用原有计费数据：\r\n") + error;
        if (report)
            PostCommInfo(text, kCommColorError);
        else
            PostCommInfoLimited(QStringLiteral("rater-load"), text);
        return false;
    }
    m_rater = std::make_unique<TPBXHuaDan>(tables);
    for (const QString &w : m_rater->LoadWarnings())
        NotifyRatingStatus(TqvRatingEvent::LoadWarning, w);
    if (report)
        ShowTrayPopup(QStringLiteral("消息窗口提示"), QStringLiteral("计费数据更新完毕."), 20000);
    return true;
}

namespace {

QString CallKey(const TqvFetchedHd &r)
{
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(r.m_zj, r.m_bj, r.m_trkNum, r.m_qssj.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), r.m_strThsc);
}

} // namespace

void THdProcessThread::ProcessBatch(std::vector<TqvHdItem> &items)
{
    std::vector<TRatedHd> calls;
    qint64 endPos = -1;
    // A line of an earlier run taken again may have gone to the rejected-records file already (that run
    // ended before it recorded the line as handled): it is not rejected a second time, nor stored beside
    // its rejected copy, since re-rating stores that copy.
    TRawDataSaveThread *raw = g_RawDataSaveThread.load();
    const qint64 recoveredEnd = raw ? raw->RecoveredEnd() : -1;
    std::optional<QSet<QString>> rejected;
    for (const TqvHdItem &item : items) {
        endPos = qMax(endPos, item.EndPos);
        if (!item.HasRecord || !item.Record.HasStart())
            continue;
        if (item.EndPos >= 0 && item.EndPos <= recoveredEnd) {
            if (!rejected) {
                rejected.emplace();
                for (const TRejectedHd &e : ReadRejectedHd())
                    rejected->insert(CallKey(e.Record));
            }
            if (rejected->contains(CallKey(item.Record))) {
                PostCommInfo(QStringLiteral("话单已在待处理话单文件中，不再处理：%1 → %2 %3 %4")
                                 .arg(item.Record.m_zj, item.Record.m_bj,
                                      item.Record.m_qssj.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                      item.Record.m_strThsc));
                continue;
            }
        }
        if (!m_rater) {
            RejectHd(item.Record, TRaterKind::Pbx, QStringLiteral("rate"), QStringLiteral("计费数据未能读取"));
            continue;
        }
        try {
            if (RateOrReject(*m_rater, item.Record))
                calls.push_back(m_rater->RatedCall());
        } catch (const std::exception &e) {
            PostCommInfo(QStringLiteral("后台处理数据时出错: \r\n") + QString::fromLocal8Bit(e.what()),
                         kCommColorError);
        }
    }
    std::vector<TRatedHd> stored;
    if (!calls.empty()) {
        QString error;
        const bool called = RunOnMainThread([&] {
            std::vector<TRatedHd> fresh;
            std::vector<bool> ok;
            std::vector<QString> reasons;
            try {
                for (TRatedHd &c : calls) {
                    if (HuaDanAlreadyStored(c)) {
                        PostCommInfo(QStringLiteral("话单已存在，不再保存：%1 → %2 %3 %4")
                                         .arg(c.m_zj, c.m_bj, c.m_qssj.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                              c.m_strThsc));
                        continue;
                    }
                    fresh.push_back(c);
                }
                TqvHuaDanStore store;
                ok = store.Store(fresh);
                reasons = store.LastReasons();
            } catch (const Exception &e) {
                error = e.Message();
            } catch (const std::exception &e) {
                error = QString::fromLocal8Bit(e.what());
            }
            // The live page shows each call as the store decided: a refused one with its reason.
            const TLiveCallSink live = LiveCallSink();
            for (size_t i = 0; i < fresh.size(); ++i) {
                const bool isStored = i < ok.size() && ok[i];
                if (live && isStored) {
                    live(fresh[i], QString());
                } else if (live) {
                    QString reason = i < reasons.size() && !reasons[i].isEmpty() ? reasons[i] : error;
                    live(fresh[i], reason.isEmpty() ? QStringLiteral("话单未能保存。") : reason);
                }
                if (isStored)
                    stored.push_back(std::move(fresh[i]));
            }
        });
        if (!called || !error.isEmpty()) {
            // Not stored: the calls go to the rejected-records file, so that later batches may move the
            // handled position past them without losing them.
            if (!called)
                error = QStringLiteral("main thread unavailable");
            PostCommInfo(QStringLiteral("后台处理数据时出错: \r\n") + error, kCommColorError);
            for (const TRatedHd &c : calls)
                if (std::none_of(stored.begin(), stored.end(), [&](const TRatedHd &s) {
                        return s.m_zj == c.m_zj && s.m_bj == c.m_bj && s.m_qssj == c.m_qssj && s.m_thsc == c.m_thsc;
                    }))
                    RejectHd(c.Record, TRaterKind::Pbx, QStringLiteral("store"), error);
        }
    }
    if (TqvHdSaveThread *saver = g_HdSaveThread.load())
        for (const TRatedHd &c : stored)
            saver->AddPhoneBill(c);
    if (endPos >= 0 && raw)
        raw->MarkProcessed(endPos);
}

void THdProcessThread::TakeUnparsedLines()
{
    if (!m_format)
        return;
    const QStringList kept = ReadUnparsedHdLines();
    std::vector<TqvHdItem> items;
    QStringList readable;
    for (const QString &line : kept) {
        TqvHdItem item;
        try {
            item.HasRecord = ParseHdRecord(m_format.get(), line, item.Record);
        } catch (const std::exception &) {
            item.HasRecord = false;
        }
        if (!item.HasRecord)
            continue;
        items.push_back(std::move(item));
        readable << line;
    }
    if (items.empty())
        return;
    PostCommInfo(QStringLiteral("待处理话单行中有 %1 行可按当前话单格式“%2”解析，现在处理。")
                     .arg(items.size())
                     .arg(m_format->MachineName));
    for (std::ptrdiff_t from = 0, count = std::ptrdiff_t(items.size()); from < count; from += kProcessBatch) {
        const std::ptrdiff_t to = qMin<std::ptrdiff_t>(count, from + kProcessBatch);
        std::vector<TqvHdItem> batch(std::make_move_iterator(items.begin() + from),
                                     std::make_move_iterator(items.begin() + to));
        ProcessBatch(batch);
    }
    // Stored, refused as stored already or in the rejected-records file: handled. Should the program end
    // before this, the next start takes them again and the duplicate guard refuses the stored ones.
    RemoveUnparsedHdLines(readable);
}

void THdProcessThread::Execute()
{
    LoadRater(false);
    TakeUnparsedLines();
    while (!Terminated() || RecordCount() > 0) {
        if (m_reload.exchange(false))
            LoadRater(true);
        std::vector<TqvHdItem> items;
        {
            QMutexLocker lock(&m_queueLock);
            while (!m_queue.empty() && int(items.size()) < kProcessBatch) {
                items.push_back(std::move(m_queue.front()));
                m_queue.pop_front();
            }
        }
        if (!items.empty()) {
            ProcessBatch(items);
            continue;
        }
        if (!m_rater && !Terminated())
            LoadRater(false);
        if (!Terminated())
            WaitPeriod(kIdleWaitMs); // also the retry of a rater that could not be loaded
    }
}

void StartHdProcessThread()
{
    if (JfThreadExists(QStringLiteral("THdProcessThread")))
        return;
    auto *t = new THdProcessThread;
    g_HdProcessThread = t;
    t->start();
}
