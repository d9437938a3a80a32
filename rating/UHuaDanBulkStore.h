#pragma once
// Storing many rated calls of the bulk road (TqvRatedRow, THuaDan::RateView) at once: re-rating a month,
// importing a record file. The rows land exactly as the store step (TqvHuaDanStore) writes them; a batch
// is one transaction through one prepared statement per call table, the descriptive texts cut to their
// columns as there (TqvCallTextLimits). A batch holding a business-hall phone's call, or one that cannot be
// written whole (a call whose number is longer than its column among them), goes the store step's road (its
// save point per call, its rejected-records file and print-outs). Monthly-statistics jobs are queued and the
// calls with texts cut reported after the commit, as there.
//
//     TqvBulkSettings bulk(conn);          // large page cache for the whole bulk run (platform/db)
//     TqvHuaDanBulkStore store(conn);
//     std::vector<bool> stored = store.Store(rows);
//     TqvBulkLines done = store.StoreLines(lines, cutter, rater); // cut, rate and store record lines
// Live capture keeps the store step and commits every record as it comes.
#include "capture/format/UqvHdView.h"
#include "rating/UHuaDan.h"
#include "rating/UHuaDanStore.h"

#include <array>
#include <memory>
#include <span>
#include <vector>

class TADOConnection;
class TqvBulkStatement;

// What StoreLines did with a batch of lines.
struct TqvBulkLines {
    qint64 Lines = 0;  // lines handed over
    qint64 Calls = 0;  // lines the cutter read as a call record (the others are no record and are skipped)
    qint64 Rated = 0;  // calls rated (the others went to the rejected-records file, stage "rate")
    qint64 Stored = 0; // rated calls stored (the others went to the file, stage "store")
};

// The time StoreLines spent in each step, wall and the thread's CPU time in nanoseconds, added up over
// calls (for the bench and a run's log).
struct TqvBulkStepTimes {
    qint64 CutNs = 0, CutCpuNs = 0;
    qint64 RateNs = 0, RateCpuNs = 0;
    qint64 StoreNs = 0, StoreCpuNs = 0;
};

class TqvHuaDanBulkStore {
public:
    // Lines of a chunk of StoreLines: a chunk's lines, views and rows stay in the processor's cache while
    // they are cut, rated and bound.
    static constexpr size_t kChunkLines = 2048;

    explicit TqvHuaDanBulkStore(TADOConnection *connection = nullptr);
    ~TqvHuaDanBulkStore();

    // Stores the rows in one transaction; for each row whether it was stored (one that was not went to the
    // rejected-records file with the reason).
    std::vector<bool> Store(std::span<const TqvRatedRow> rows);

    // The bulk road for a batch of record lines (re-rating a month, importing a record file, restoring):
    // chunk by chunk of `chunk` lines, each line is cut (cutter), rated (rater.RateView) and bound to its
    // call table's statement while it is hot, all in the batch's one transaction. The rows are those
    // cutting each line, RateView and Store would give: a line that is no call record is skipped, a call
    // that cannot be rated goes to the rejected-records file (stage "rate") as RateOrReject sends it, and a
    // batch holding a business-hall phone's call, or one that cannot be written whole, goes the store
    // step's road as in Store. `times` (when given) receives the time of each step.
    TqvBulkLines StoreLines(std::span<const QString> lines, TqvHdLineCutter &cutter, const THuaDan &rater,
                            TqvBulkStepTimes *times = nullptr, size_t chunk = kChunkLines);
    // The rated calls of the last StoreLines, in the order of their lines (valid until the next call and
    // while the rating object lives).
    std::span<const TqvRatedRow> LastRows() const { return {m_rows.data(), m_rowCount}; }

private:
    TqvBulkStatement &Statement(int kind);
    const TqvCallTextLimits &Limits(int kind);
    // Binds the row's values, its descriptive texts cut to their columns (noted for the notices); raises
    // when a text that decides the money is too long, so that the batch goes the store step's road, which
    // refuses that call.
    void Bind(const TqvRatedRow &row);
    std::vector<bool> StoreStep(std::span<const TqvRatedRow> rows);
    static void QueueMonthlyJobs(std::span<const TqvRatedRow> rows);
    // After a commit: the notices of the calls stored with texts cut (TqvRatingEvent::TextCut).
    void ReportCuts();

    TADOConnection *m_connection;
    std::vector<TqvRatedRow> m_rows; // reused: their texts keep their buffers from batch to batch
    size_t m_rowCount = 0;
    std::vector<TqvHdView> m_views; // one chunk's
    std::vector<size_t> m_order;    // one chunk's rows, table by table
    std::array<std::unique_ptr<TqvBulkStatement>, 8> m_statements;
    std::array<std::unique_ptr<TqvCallTextLimits>, 8> m_limits;
    QStringList m_cutNotices; // of the rows bound since the last commit
};
