#pragma once
// THdProcessThread: takes the parsed records of the extractor (and of other producers), rates them with
// its own rating object, and has the main thread store and show them (a call the store refused shown as
// refused, with the reason); then hands the stored calls to the daily record files and tells the raw-data
// saver how far the stream is handled.
//
// Records are taken in batches (all that are queued, up to kProcessBatch), so a burst is stored in few
// transactions. A call already stored (same caller, called number, trunk, start and duration in its call
// table) is refused by the duplicate guard and reported; a call that cannot be rated or stored goes to
// the rejected-records file (rating) with a line in the communication window. A line of an earlier run,
// taken again at the start, whose call is in the rejected-records file already is not handled again.
// When it starts, the thread first bills the kept lines that the format in use reads (UHdUnparsed.h).
#include "capture/UJfThread.h"
#include "capture/format/UqvFetchedHd.h"
#include "rating/UHuaDan.h"

#include <deque>
#include <functional>
#include <vector>

inline constexpr int kProcessBatch = 500;

class ThdgsBase;

// One line as the extractor hands it on: the record when the line was one, and the raw-file position.
struct TqvHdItem {
    TqvFetchedHd Record;
    bool HasRecord = false;
    qint64 EndPos = -1;
};

class THdProcessThread : public TJfThread {
    Q_OBJECT
public:
    THdProcessThread();
    ~THdProcessThread() override;

    void AddRecord(const TqvFetchedHd &record);
    void AddRecords(std::vector<TqvHdItem> items);
    int RecordCount() const;
    // Rebuild the rating tables before the next record.
    void SignalReload();

    // The live call page (main thread; empty: none). It takes each rated call once the store has decided
    // on it: `refusal` empty when the call was stored, else why it was not (it went to the
    // rejected-records file).
    using TLiveCallSink = std::function<void(const TRatedHd &call, const QString &refusal)>;
    static void SetLiveCallSink(TLiveCallSink sink);
    // Hands a call stored by another road (the billing boxes, the exchange's files) to the live call page
    // (main thread); whether a live call page is registered.
    static void ShowLiveCall(const TRatedHd &call);
    static bool HasLiveCallSink();

protected:
    void Execute() override;

private:
    bool LoadRater(bool report);
    void ProcessBatch(std::vector<TqvHdItem> &items);
    // The kept lines that the format in use reads are billed (before any new line) and leave the file.
    void TakeUnparsedLines();

    std::unique_ptr<ThdgsBase> m_format; // the format in use when the chain started

    mutable QMutex m_queueLock;
    std::deque<TqvHdItem> m_queue;
    std::atomic_bool m_reload{false};
    std::unique_ptr<THuaDan> m_rater;
};

extern std::atomic<THdProcessThread *> g_HdProcessThread;
void StartHdProcessThread();

// The duplicate guard (main thread): true when the call's table already holds a row of the same caller,
// called number, trunk, start and duration.
bool HuaDanAlreadyStored(const TRatedHd &call);
// Its statement over one call table (parameters PhoneNum, callNum, Trk, startDateTime, Duration).
QString HuaDanAlreadyStoredSql(const QString &table);
