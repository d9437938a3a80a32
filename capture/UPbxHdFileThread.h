#pragma once
// TPbxHdFileThread: the receiver of receive style 4, the call-record files the exchange writes into a
// folder. It runs the file reader of its file type (UPbxHdFileRead) at the start and whenever the folder
// or one of its record files changes (a file-system watcher), and at the latest every ReadInterval
// seconds. A file's records need no line cutting and no format: the thread rates and stores them itself,
// a chunk at a time on the bulk road of rating (THuaDan::RateView, TqvHuaDanBulkStore: one transaction a
// chunk, a business-hall call or a chunk that cannot be written whole on the store step's road), each
// call through the duplicate guard first; the stored calls then go to the live call page and the daily
// record files, and, when a forwarder runs, each record's fixed-width line to the forwarder.
//
// Nothing billed twice, nothing skipped: the read history is written (in one rename) only after the chunk
// was stored or rejected. A run that is killed leaves the history of its last stored chunk: the next run
// reads the rest again, the duplicate guard refuses the calls already stored, and a call of that window
// that is in the rejected-records file already is not rejected a second time.
#include "capture/UJfThread.h"
#include "capture/format/UqvDataRecvStyle.h"
#include "capture/format/UqvFetchedHd.h"

#include <QHash>
#include <QMutex>
#include <memory>
#include <vector>

class IqvPbxHdFileRead;
class QFileSystemWatcher;
class THuaDan;
struct TqvRatedRow;

class TPbxHdFileThread : public TJfThread {
    Q_OBJECT
public:
    // A pass reads the new records a chunk at a time; each chunk is rated, guarded and stored in one
    // transaction before the history is written. A pass starts with a chunk of kChunkRecords; under a
    // backlog each next chunk doubles while the last one took less than kChunkTargetMs, up to
    // kMaxChunkRecords: fewer commits and history writes, and no transaction keeps the other workstations
    // from writing for long.
    static constexpr qint64 kChunkRecords = 2000;
    static constexpr qint64 kMaxChunkRecords = 32000;
    static constexpr int kChunkTargetMs = 250;

    TPbxHdFileThread();
    ~TPbxHdFileThread() override;

    // Passes that read and stored every new record (for tests and the status line).
    int Passes() const { return m_passes.load(); }
    // Where the run's time went, wall and the thread's CPU time in nanoseconds (for the bench).
    struct TStepTimes {
        qint64 ReadNs = 0, ReadCpuNs = 0;       // records read and decoded
        qint64 RateNs = 0, RateCpuNs = 0;       // rated
        qint64 GuardNs = 0, GuardCpuNs = 0;     // the duplicate guard
        qint64 StoreNs = 0, StoreCpuNs = 0;     // stored
        qint64 HistoryNs = 0, HistoryCpuNs = 0; // the read history written
    };
    TStepTimes StepTimes() const;
    // Rebuild the rating tables before the next chunk.
    void SignalReload();

protected:
    void Execute() override;

private:
    // One pass: scan, merge, then chunk after chunk until nothing is new or the thread is stopped.
    void ReadPass(QFileSystemWatcher &watcher);
    // Rates, guards and stores one chunk (raises when it cannot be stored; nothing of it is then confirmed).
    void StoreChunk(const std::vector<TqvFetchedHd> &records, const std::vector<char> &retaken);
    // Drops the rows whose call is in its table already or twice in the chunk (reported).
    void DropStoredCalls(std::vector<TqvRatedRow> &rows);
    bool LoadRater();
    void PostState(const QString &state) const;
    // The step clock: StartLap begins a step, Lap adds its time to the step's counters and begins the next.
    void StartLap();
    void Lap(qint64 TStepTimes::*wallNs, qint64 TStepTimes::*cpuNs);

    TPbxHdFileOpt m_opt;
    QString m_styleDesc;
    std::unique_ptr<IqvPbxHdFileRead> m_reader;
    std::unique_ptr<THuaDan> m_rater;
    std::atomic_bool m_reload{false};
    // Per file: the read position the run started from; records up to the largest chunk beyond it may have
    // been handled by an earlier run that was killed.
    QHash<QString, quint64> m_startPos;
    std::atomic_int m_passes{0};
    mutable QMutex m_timesLock;
    TStepTimes m_times;
    qint64 m_lapWall = 0, m_lapCpu = 0;
};

extern std::atomic<TPbxHdFileThread *> g_PbxHdFileThread;
// Starts the receiver (nothing when it runs); raises "HdProcessThread does not exist." without a process
// thread (the chain's order: the receiver starts last).
void StartPbxHdFileThread();
// Stops and deletes every running receiver.
void StopPbxHdFileThread();
// The PBX-file settings page's "reset read history": stops the receiver when it runs, deletes the read
// history so that every record file is read again from its first record (the duplicate guard keeps the
// calls already stored from being stored again), and starts the receiver again when it ran. Raises when
// the history file cannot be deleted.
void ResetPbxHdFileReadHistory();
// Hands a status text to the main window's capture status panel (message 4034); nothing without one.
void SendCaptureStatusText(const QString &text);
