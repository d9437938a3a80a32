#pragma once
// Storing many rated calls of the bulk road (TqvRatedRow, THuaDan::RateView) at once: re-rating a month,
// importing a record file. The rows land exactly as the store step (TqvHuaDanStore) writes them; a batch
// is one transaction through one prepared statement per call table. A batch holding a business-hall
// phone's call, or one that cannot be written whole, goes the store step's road (its save point per call,
// its rejected-records file and print-outs). Monthly-statistics jobs are queued after the commit, as
// there.
//
//     TqvBulkSettings bulk(conn);          // large page cache for the whole bulk run (platform/db)
//     TqvHuaDanBulkStore store(conn);
//     std::vector<bool> stored = store.Store(rows);
// Live capture keeps the store step and commits every record as it comes.
#include "rating/UHuaDan.h"

#include <array>
#include <memory>
#include <span>
#include <vector>

class TADOConnection;
class TqvBulkStatement;

class TqvHuaDanBulkStore {
public:
    explicit TqvHuaDanBulkStore(TADOConnection *connection = nullptr);
    ~TqvHuaDanBulkStore();

    // Stores the rows in one transaction; for each row whether it was stored (one that was not went to the
    // rejected-records file with the reason).
    std::vector<bool> Store(std::span<const TqvRatedRow> rows);

private:
    TqvBulkStatement &Statement(int kind);

    TADOConnection *m_connection;
    std::array<std::unique_ptr<TqvBulkStatement>, 8> m_statements;
};
