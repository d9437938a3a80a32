/*
 * Turns call records read from a folder into stored, rated calls on one worker thread. Execute
 * sets up the reader, the start positions and the folder watch, then alternates ReadPass with a
 * wait for events. ReadPass moves chunks from the reader through StoreChunk, which rates them,
 * drops duplicates and stores the rest, and then writes the read history. That order carries the
 * recovery: positions advance in memory while reading, go back if storing raises, and reach the
 * disk after the chunk is settled. The free functions at the end start, stop and reset the
 * receiver from outside.
 */
#include "capture/UPbxHdFileThread.h"

#include "capture/UHdForwardThread.h"
#include "capture/UHdProcessThread.h"
#include "capture/UHdSaveThread.h"
#include "capture/UPbxHdFileRead.h"
#include "capture/format/UqvHdView.h"
#include "core/UdmConnect.h"
#include "core/Uqvmessages.h"
#include "platform/Exception.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UqvBulkInsert.h"
#include "rating/UHdRejects.h"
#include "rating/UHuaDanBulkStore.h"
#include "rating/UHuaDanStore.h"
#include "rating/URatingDb.h"
#include "ui/Uqvmdichildmgr.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPointer>
#include <QWidget>
#include <array>
#include <ctime>
#include <memory>
#include <optional>

std::atomic<TPbxHdFileThread *> g_PbxHdFileThread{nullptr};

namespace {

// CLOCK_THREAD_CPUTIME_ID counts the calling thread's own CPU time, so StartLap and Lap must run
// on the same thread for their difference to mean anything.
qint64 NowNs(clockid_t id)
{
    timespec ts{};
    clock_gettime(id, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

} // namespace

void SendCaptureStatusText(const QString &text)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // Queued onto the application object's thread because widgets may be touched there only; the
    // text is captured by value since the caller has moved on by then. sendEvent is synchronous,
    // so the message can live on the stack.
    QMetaObject::invokeMethod(
        app,
        [text] {
            if (QWidget *main = MdiMainForm()) {
                TqvMessageEvent message(WM_QV_STATUSTEXT, QVariant(int(text.size())), QVariant(text));
                QCoreApplication::sendEvent(main, &message);
            }
        },
        Qt::QueuedConnection);
}

TPbxHdFileThread::TPbxHdFileThread() : TJfThread("TPbxHdFileThread")
{
    m_opt.Validate();
}

TPbxHdFileThread::~TPbxHdFileThread()
{
    // A running thread still uses the members, so it has to finish before they are destroyed.
    if (isRunning()) {
        Stop();
        wait();
    }
    TPbxHdFileThread *self = this;
    // Clears the global only while it still names this object, so a receiver registered later
    // keeps its entry. A failed exchange overwrites its first argument, hence the local copy of
    // this.
    g_PbxHdFileThread.compare_exchange_strong(self, nullptr);
}

TPbxHdFileThread::TStepTimes TPbxHdFileThread::StepTimes() const
{
    QMutexLocker lock(&m_timesLock);
    return m_times;
}

void TPbxHdFileThread::StartLap()
{
    m_lapWall = NowNs(CLOCK_MONOTONIC);
    m_lapCpu = NowNs(CLOCK_THREAD_CPUTIME_ID);
}

void TPbxHdFileThread::Lap(qint64 TStepTimes::*wallNs, qint64 TStepTimes::*cpuNs)
{
    // Both clocks are read before the lock is taken, and the next step begins at these same
    // values: a wait for the lock falls into the next step and no time is lost between steps. A
    // step begun at 100 and ended at 350 adds 250, and the next one counts from 350.
    const qint64 wall = NowNs(CLOCK_MONOTONIC), cpu = NowNs(CLOCK_THREAD_CPUTIME_ID);
    {
        QMutexLocker lock(&m_timesLock);
        m_times.*wallNs += wall - m_lapWall;
        m_times.*cpuNs += cpu - m_lapCpu;
    }
    m_lapWall = wall;
    m_lapCpu = cpu;
}

void TPbxHdFileThread::SignalReload()
{
    // Sets a flag and nothing more, so any thread may call it; StoreChunk takes the flag back when
    // it begins its next chunk, and the rater is never swapped in the middle of one.
    m_reload = true;
}

void TPbxHdFileThread::PostState(const QString &state) const
{
    PostCommInfo(QStringLiteral("话单接收方式：") + m_styleDesc + QStringLiteral("\r\n") +
                 QStringLiteral("话单文件路径：") + m_opt.PbxHdFilePath + QStringLiteral("\r\n") +
                 QStringLiteral("话单文件类型：") + PbxHdFileTypeNameOf(m_opt.PbxHdFileType) + QStringLiteral("\r\n") +
                 QStringLiteral("服务状态    ：") + state);
}

bool TPbxHdFileThread::LoadRater()
{
    // The tables are read on the main thread's connection, as the process thread reads them.
    TRatingTables tables;
    QString error;
    // Exceptions are caught inside the lambda and carried back as text, so a failed load on the
    // main thread is reported here. A false result means the lambda did not run, and then the
    // tables are unusable too.
    const bool called = RunOnMainThread([&] {
        try {
            tables = LoadRatingTables();
        } catch (const std::exception &e) {
            error = ratingdb::ErrorText(e);
        }
    });
    if (!called || !error.isEmpty()) {
        // A failed reload keeps the tariffs in use.
        PostCommInfoLimited(QStringLiteral("pbxfile-rater"),
                            QStringLiteral("读取计费数据时出错，继续使用原有计费数据：\r\n") +
                                (called ? error : QStringLiteral("main thread unavailable")));
        return false;
    }
    // The new rater is fully built before the assignment releases the old one, so an exception
    // from the constructor leaves the old one in place.
    m_rater = std::make_unique<TPBXHuaDan>(tables);
    for (const QString &w : m_rater->LoadWarnings())
        NotifyRatingStatus(TqvRatingEvent::LoadWarning, w);
    return true;
}

namespace {

// The identity of a call for the duplicate guard and the rejected-records check. Keys are compared
// as text, so the sources must format the start and the duration alike; a missing leading zero
// would already make it a different call.
QString PbxFileCallKey(const QString &zj, const QString &bj, const QString &trk, const QString &start,
                       const QString &duration)
{
    return zj + QLatin1Char('|') + bj + QLatin1Char('|') + trk + QLatin1Char('|') + start + QLatin1Char('|') + duration;
}

QString StampText(const TqvHdStamp &stamp)
{
    return stamp.IsNull() ? QString() : stamp.ToText();
}

} // namespace

void TPbxHdFileThread::DropStoredCalls(std::vector<TqvRatedRow> &rows)
{
    // One look per call table over the chunk's time span (the tables' start-time index answers it),
    // instead of one statement per call.
    QSet<QString> seen;
    // Finds the earliest and latest start among the rows of one kind. Rows starting at 10:00:05,
    // 10:02:00 and 10:01:00 give one query from 10:00:05 to 10:02:00; a kind without a dated row
    // costs no query.
    for (int kind = 0; kind < 8; ++kind) {
        TqvHdStamp first, last;
        for (const TqvRatedRow &r : rows)
            if (r.m_hdKind == kind && !r.m_qssj.IsNull()) {
                if (first.IsNull() || r.m_qssj.Seconds() < first.Seconds())
                    first = r.m_qssj;
                if (last.IsNull() || r.m_qssj.Seconds() > last.Seconds())
                    last = r.m_qssj;
            }
        if (first.IsNull())
            continue;
        TADOQuery q(dmConnect->ADOConnection.get());
        q.FetchBlockSize = 0;
        // Both bounds are inclusive because the first and last rows of the chunk may themselves be
        // stored already.
        q.SQL.SetText(QStringLiteral("select PhoneNum, callNum, Trk, startDateTime, Duration from %1 "
                                     "where startDateTime >= :first and startDateTime <= :last")
                          .arg(HuaDanTableOfKind(kind)));
        q.Parameters.ParamByName(QStringLiteral("first"))->Value = first.ToDateTime();
        q.Parameters.ParamByName(QStringLiteral("first"))->DataType = ftDateTime;
        q.Parameters.ParamByName(QStringLiteral("last"))->Value = last.ToDateTime();
        q.Parameters.ParamByName(QStringLiteral("last"))->DataType = ftDateTime;
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            seen.insert(PbxFileCallKey(q.Fields()[0]->AsString(), q.Fields()[1]->AsString(), q.Fields()[2]->AsString(),
                                       q.Fields()[3]->AsDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                       q.Fields()[4]->AsString()));
    }
    int dropped = 0;
    std::vector<TqvRatedRow> kept;
    kept.reserve(rows.size());
    std::array<std::unique_ptr<TqvCallTextLimits>, 8> limits; // the trunk as each table keeps it
    for (TqvRatedRow &r : rows) {
        const QString start = StampText(r.m_qssj);
        const int kind = r.m_hdKind >= 0 && r.m_hdKind < 8 ? r.m_hdKind : int(hkPuTong);
        auto &of = limits[static_cast<size_t>(kind)];
        if (!of)
            of = std::make_unique<TqvCallTextLimits>(nullptr, HuaDanTableOfKind(kind));
        // The trunk is cut as the table keeps it before the key is built; a longer one would
        // otherwise never equal its stored form, and the call would be stored again.
        const QString key = PbxFileCallKey(r.m_zj, r.m_bj, of->Cut(ctTrk, r.m_trkNum).toString(), start, r.m_strThsc);
        if (seen.contains(key)) {
            // Names the first 20 dropped calls and sums up the rest, so rereading a whole folder
            // does not flood the message list: 25 duplicates give 20 lines and one that says 5
            // more.
            if (++dropped <= 20)
                PostCommInfo(
                    QStringLiteral("话单已存在，不再保存：%1 → %2 %3 %4").arg(r.m_zj, r.m_bj, start, r.m_strThsc));
            continue;
        }
        // Adding the kept call's key makes a second copy later in the same chunk a duplicate; the
        // first one wins.
        seen.insert(key);
        kept.push_back(std::move(r));
    }
    if (dropped > 20)
        PostCommInfo(QStringLiteral("另有 %1 条话单已存在，不再保存。").arg(dropped - 20));
    rows.swap(kept);
}

void TPbxHdFileThread::StoreChunk(const std::vector<TqvFetchedHd> &records, const std::vector<char> &retaken)
{
    // The exchange consumes the reload request even if loading then fails. With a rater in hand a
    // failed reload goes on with the old tariffs; without one the chunk raises, and ReadPass takes
    // the read positions back.
    if ((m_reload.exchange(false) || !m_rater) && !LoadRater() && !m_rater)
        throw Exception(QStringLiteral("计费数据未能读取，文件话单等待下次读取。"));
    StartLap();
    // Filled at the first retaken record of the chunk, so a chunk without any never reads the
    // rejected-records file.
    std::optional<QSet<QString>> rejected;
    std::vector<TqvRatedRow> rows;
    rows.reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        const TqvFetchedHd &record = records[i];
        // A record without a start time is neither rated nor rejected, yet its position is
        // confirmed with the rest of the chunk.
        if (!record.HasStart())
            continue;
        if (retaken[i]) {
            // Taken again after a run that was killed: a call it rejected already is not rejected twice.
            if (!rejected) {
                rejected.emplace();
                for (const TRejectedHd &e : ReadRejectedHd())
                    rejected->insert(PbxFileCallKey(e.Record.m_zj, e.Record.m_bj, e.Record.m_trkNum,
                                                    e.Record.m_qssj.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                                    e.Record.m_strThsc));
            }
            if (rejected->contains(PbxFileCallKey(record.m_zj, record.m_bj, record.m_trkNum,
                                                  record.m_qssj.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                                  record.m_strThsc)))
                continue;
        }
        TqvRatedRow row;
        try {
            m_rater->RateView(TqvHdView::Of(record), row);
        } catch (const std::exception &e) {
            // One record that cannot be rated goes to the rejected records and the loop continues,
            // so it does not hold up the chunk.
            RejectHd(record, TRaterKind::Pbx, QStringLiteral("rate"), ratingdb::ErrorText(e));
            continue;
        }
        rows.push_back(std::move(row));
    }
    Lap(&TStepTimes::RateNs, &TStepTimes::RateCpuNs);
    DropStoredCalls(rows);
    Lap(&TStepTimes::GuardNs, &TStepTimes::GuardCpuNs);
    // Nothing left to store is still a success: the caller goes on to write the history past these
    // records.
    if (rows.empty())
        return;
    TqvHuaDanBulkStore store;
    const std::vector<bool> ok = store.Store(rows);
    Lap(&TStepTimes::StoreNs, &TStepTimes::StoreCpuNs);
    // The live call page and the daily record files take the stored calls as rated calls (only made
    // when one of them is there).
    TqvHdSaveThread *saver = g_HdSaveThread.load();
    if (!saver && !THdProcessThread::HasLiveCallSink())
        return;
    std::vector<TRatedHd> stored;
    stored.reserve(rows.size());
    for (size_t i = 0; i < rows.size() && i < ok.size(); ++i)
        if (ok[i])
            stored.push_back(rows[i].ToRatedHd());
    // Must come before the calls are moved into the lambda below, which leaves the vector without
    // them.
    if (saver)
        for (const TRatedHd &c : stored)
            saver->AddPhoneBill(c);
    // The live call page takes them when the main thread comes to it; the reading goes on meanwhile.
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app,
            [calls = std::move(stored)] {
                for (const TRatedHd &c : calls)
                    THdProcessThread::ShowLiveCall(c);
            },
            Qt::QueuedConnection);
}

void TPbxHdFileThread::ReadPass(QFileSystemWatcher &watcher)
{
    m_reader->ScanPbxHdFile();
    // The folder's own watch sees names come and go; a file's appends only its own watch. A new file is
    // watched before its size is taken, so that an append in between wakes the next pass rather than
    // waiting for the rescan.
    QStringList add;
    const QStringList watched = watcher.files();
    for (const TPbxHdFileInfo &f : m_reader->ScanList())
        if (!watched.contains(f.Path))
            add << f.Path;
    if (!add.isEmpty()) {
        watcher.addPaths(add);
        m_reader->ScanPbxHdFile();
    }
    m_reader->UpdatePbxHdFileInfo();

    // A backlog of more than one chunk is stored with the bulk road's page cache (given back when the pass
    // ends): the call tables' index pages stay at hand from chunk to chunk.
    qint64 backlog = 0;
    // Counts whole records only, as the reader does. With 118-byte records, a size of 1300 and a
    // read position of 236 give 11 - 2 = 9; the 2 trailing bytes wait until their record is
    // complete. Files not larger than their position are passed over, which also keeps the
    // unsigned difference from wrapping.
    for (const TPbxHdFileInfo &h : m_reader->History())
        if (h.Size > h.ReadPos)
            backlog += qint64(h.Size / quint64(m_reader->RecordSize()) - h.ReadPos / quint64(m_reader->RecordSize()));
    std::optional<TqvBulkSettings> bulk;
    if (backlog > kChunkRecords)
        bulk.emplace(dmConnect->ADOConnection.get());

    THdForwardThread *forwarder = g_HdForwardThread.load();
    std::vector<TqvFetchedHd> records;
    std::vector<char> retaken;
    qint64 chunk = kChunkRecords;
    while (!Terminated()) {
        // ReadNewHd advances the positions as it hands records over, so the copy for going back
        // has to be taken first.
        const std::vector<TPbxHdFileInfo> confirmed = m_reader->History();
        records.clear();
        retaken.clear();
        QElapsedTimer took;
        took.start();
        StartLap();
        m_reader->ReadNewHd(
            [&](const TqvFetchedHd &record) {
                records.push_back(record);
                // A record up to the largest chunk beyond where this run started (or in the file's first
                // chunk, for a file the history did not know) may have been handled by a run that was killed.
                const TPbxHdFileInfo *file = m_reader->CurrentFile();
                // Kept index for index with records. A run that started at byte 11800 of a file
                // with 118-byte records began at record 100, so numbers below 32100 count as
                // retaken; in a file unknown at the start, numbers below 32000 do.
                retaken.push_back(file && m_reader->CurrentRecordNo() <
                                              qint64(m_startPos.value(file->Path, 0)) / m_reader->RecordSize() +
                                                  kMaxChunkRecords);
                if (forwarder)
                    forwarder->AddLine(record.ToText());
            },
            chunk);
        // Includes records that could not be decoded. A chunk may therefore deliver nothing and
        // still need its history written, which is why this count and not the size of records
        // decides when to stop.
        const qint64 read = m_reader->RecordsRead();
        Lap(&TStepTimes::ReadNs, &TStepTimes::ReadCpuNs);
        if (read == 0)
            break;
        try {
            StoreChunk(records, retaken);
        } catch (...) {
            m_reader->SetHistory(confirmed); // not stored: read again at the next pass
            throw;
        }
        StartLap();
        // Stands outside the try block on purpose of order: the chunk is stored by now, so if this
        // write raises, the advanced positions stay in memory and a later write carries them.
        m_reader->WritePbxHdFileHis();
        Lap(&TStepTimes::HistoryNs, &TStepTimes::HistoryCpuNs);
        // Fewer records than asked for means the files are read up to their scanned sizes; later
        // appends belong to the next pass.
        if (read < chunk)
            break;
        // The time covers reading, storing and the history write. Fast chunks grow 2000, 4000,
        // 8000, 16000, 32000 and stay there; a slow one keeps the current size.
        if (took.elapsed() < kChunkTargetMs)
            chunk = qMin(chunk * 2, kMaxChunkRecords);
    }
    ++m_passes;
}

void TPbxHdFileThread::Execute()
{
    TqvDataRecvStyle style;
    // The style supplies just the description shown in the state messages, so a failure to load it
    // does not stop the receiver.
    try {
        style.Load();
    } catch (const std::exception &) {
    }
    m_styleDesc = style.m_StyleDesc;
    m_reader = CreatePbxHdFileReader(m_opt.PbxHdFileType, m_opt.PbxHdFilePath, m_opt.HistoryFilePath);
    if (!m_reader) {
        PostCommInfo(QStringLiteral("Creating object of IqvPbxHdFileRead failed."), kCommColorError);
        PostState(QStringLiteral("文件话单读取线程已关闭."));
        return;
    }
    m_reader->SetErrorSink([](const QString &text) { PostCommInfo(text, kCommColorError); });
    SendCaptureStatusText(PbxHdFileTypeNameOf(m_opt.PbxHdFileType));
    PostState(QStringLiteral("文件话单读取线程已启动."));
    try {
        m_reader->ReadPbxHdFileHis();
    } catch (const std::exception &e) {
        PostCommInfo(ratingdb::ErrorText(e), kCommColorError);
    }
    // Taken once, before the first pass moves any position, because the retaken test needs where
    // the run began and not where it is now.
    for (const TPbxHdFileInfo &h : m_reader->History())
        m_startPos.insert(h.Path, h.ReadPos);

    const QString folder = m_opt.PbxHdFilePath.trimmed();
    QFileSystemWatcher watcher;
    if (folder.isEmpty() || !QFileInfo(folder).isDir() || !watcher.addPath(folder)) {
        PostCommInfo(QStringLiteral("Creating monitoring object to directory failed."), kCommColorError);
        return;
    }
    // The watcher lives on this thread and is also the context of the connections, so the wake-ups
    // are delivered while ServeEvents runs.
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &watcher, [this] { Wake(); });
    QObject::connect(&watcher, &QFileSystemWatcher::fileChanged, &watcher, [this] { Wake(); });
    // Limits the wait to 1 to 60 seconds: a setting of 0 gives 1000 ms, one of 90 gives 60000 ms.
    const int rescanMs = qBound(1, m_opt.ReadInterval, 60) * 1000;
    while (!Terminated()) {
        try {
            ReadPass(watcher);
        } catch (const std::exception &e) {
            // A failed pass is reported and the loop goes on; the next wake-up or rescan tries
            // again.
            PostCommInfo(ratingdb::ErrorText(e), kCommColorError);
        }
        if (!Terminated())
            ServeEvents(rescanMs);
    }
    try {
        m_reader->WritePbxHdFileHis();
    } catch (const std::exception &e) {
        PostCommInfo(ratingdb::ErrorText(e), kCommColorError);
    }
    PostState(QStringLiteral("文件话单读取线程已关闭."));
    m_reader.reset();
}

void StartPbxHdFileThread()
{
    if (JfThreadExists(QStringLiteral("TPbxHdFileThread")))
        return;
    if (!JfThreadExists(QStringLiteral("THdProcessThread")))
        throw Exception(QStringLiteral("HdProcessThread does not exist."));
    auto *t = new TPbxHdFileThread;
    // Published before the start, so the pointer is already set when Execute begins.
    g_PbxHdFileThread = t;
    t->start();
}

void StopPbxHdFileThread()
{
    StopJfThreadsOfClass(QStringLiteral("TPbxHdFileThread"));
    g_PbxHdFileThread = nullptr;
}

void ResetPbxHdFileReadHistory()
{
    // The receiver has to be stopped before the file is deleted, since Execute writes the history
    // once more as it ends and would bring the file back.
    const bool running = JfThreadExists(QStringLiteral("TPbxHdFileThread"));
    if (running)
        StopPbxHdFileThread();
    const TPbxHdFileOpt opt;
    QString error;
    if (QFile::exists(opt.HistoryFilePath)) {
        QFile f(opt.HistoryFilePath);
        // The error is held back until the receiver has been restarted, so a file that cannot be
        // deleted does not leave reception switched off.
        if (!f.remove())
            error = QStringLiteral("无法删除话单文件读取历史 %1：%2").arg(opt.HistoryFilePath, f.errorString());
    }
    if (running)
        StartPbxHdFileThread();
    if (!error.isEmpty())
        throw Exception(error);
}
