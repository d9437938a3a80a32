/*
 * Writes batches of rated calls by a quick path and falls back to TqvHuaDanStore when that path
 * does not apply. The quick path needs an SQLite connection, a user on each row and no
 * business-hall phone; it binds rows to one prepared statement per call table inside a single
 * transaction. Any exception there rolls the transaction back, and the same rows then go through
 * StoreStep. Cut notices pile up in m_cutNotices while rows are bound and go out after the commit,
 * together with the monthly jobs. The statements, limits, rows and views are members reused from
 * batch to batch.
 */
#include "rating/UHuaDanBulkStore.h"

#include "core/UdmConnect.h"
#include "platform/db/UADOConnection.h"
#include "platform/db/UqvBulkInsert.h"
#include "rating/UHdRejects.h"
#include "rating/UHuaDanStore.h"
#include "rating/URatingDb.h"
#include "rating/URatingStatus.h"

#include <algorithm>
#include <ctime>
#include <optional>
#include <utility>

using ratingdb::ConnectionOrDefault;

namespace {

int TableSlot(int kind)
{
    // The result indexes the eight-entry statement and limit arrays, so a kind outside
    // hkGuoJi..hkWake must be folded into a valid slot; it shares the one of hkPuTong.
    return kind >= hkGuoJi && kind <= hkWake ? kind : hkPuTong;
}

} // namespace

TqvHuaDanBulkStore::TqvHuaDanBulkStore(TADOConnection *connection) : m_connection(ConnectionOrDefault(connection)) {}

TqvHuaDanBulkStore::~TqvHuaDanBulkStore() = default;

TqvBulkStatement &TqvHuaDanBulkStore::Statement(int kind)
{
    // Taken by reference, so the statement made on first use stays in the array and later rows of
    // that slot only rebind it.
    auto &st = m_statements[static_cast<size_t>(TableSlot(kind))];
    if (!st)
        st = std::make_unique<TqvBulkStatement>(
            m_connection, QStringLiteral("insert into %1 (PhoneNum,Account,AccountUser,BAccount,UserName,Dept,AgreeNum,"
                                         "Trk,callNum,callPlace,startDateTime,Duration,coefficient,callMoney) values "
                                         "(?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                              .arg(HuaDanTableOfKind(kind)));
    return *st;
}

const TqvCallTextLimits &TqvHuaDanBulkStore::Limits(int kind)
{
    auto &limits = m_limits[static_cast<size_t>(TableSlot(kind))];
    // The column widths are looked up once per slot and then kept as long as this store lives.
    if (!limits)
        limits = std::make_unique<TqvCallTextLimits>(m_connection, HuaDanTableOfKind(kind));
    return *limits;
}

void TqvHuaDanBulkStore::ReportCuts()
{
    // The exchange empties the member before the first notice is sent, so a later call cannot send
    // the same notices again.
    for (const QString &notice : std::exchange(m_cutNotices, {}))
        NotifyRatingStatus(TqvRatingEvent::TextCut, notice);
}

std::vector<bool> TqvHuaDanBulkStore::StoreStep(std::span<const TqvRatedRow> rows)
{
    m_cutNotices.clear(); // the store step reports what it cuts
    std::vector<TRatedHd> calls;
    calls.reserve(rows.size());
    for (const TqvRatedRow &r : rows)
        calls.push_back(r.ToRatedHd());
    return TqvHuaDanStore(m_connection).Store(calls);
}

void TqvHuaDanBulkStore::Bind(const TqvRatedRow &r)
{
    TqvBulkStatement &st = Statement(r.m_hdKind);
    const TqvCallTextLimits &limits = Limits(r.m_hdKind);
    // Checked before anything is bound. These texts are refused rather than cut, and the exception
    // makes the caller give up the quick path for the whole batch.
    if (limits.DecidingTextTooLong(r))
        throw Exception(QStringLiteral("话单的号码或时长超出字段长度：主叫 %1").arg(r.m_zj));
    const TCallTexts texts = DescriptiveTexts(r);
    const auto text = [&](TCallText t) { return limits.Cut(t, texts[static_cast<size_t>(t)]); };
    char16_t stamp[19];
    r.m_qssj.WriteText(stamp);
    // The buffer has no terminator, so the view carries its length of 19 explicitly; a null start
    // time is bound as an empty view instead.
    const QStringView start = r.m_qssj.IsNull() ? QStringView() : QStringView(stamp, 19);
    st.BindText(0, r.m_zj);
    st.BindText(1, r.m_zh);
    st.BindText(2, text(ctAccountUser));
    st.BindBool(3, r.m_bZh);
    st.BindText(4, text(ctUserName));
    st.BindText(5, text(ctDept));
    st.BindText(6, text(ctAgreeNum));
    st.BindText(7, text(ctTrk));
    st.BindText(8, r.m_bj);
    st.BindText(9, text(ctCallPlace));
    st.BindText(10, start);
    st.BindText(11, r.m_strThsc);
    st.BindText(12, text(ctCoefficient));
    st.BindDouble(13, r.m_huafei);
    st.Exec();
    // Noted only after Exec has succeeded, from the same texts that were bound, so the notice
    // names what was really shortened.
    if (const QStringList cut = limits.CutParts(texts); !cut.isEmpty())
        m_cutNotices << CallTextCutNotice(r.m_zj, r.m_bj, start.toString(), cut);
}

void TqvHuaDanBulkStore::QueueMonthlyJobs(std::span<const TqvRatedRow> rows)
{
    // Each row must have a user here; both callers come this way only after checking that.
    for (const TqvRatedRow &r : rows)
        if (r.User->Rule.BAutoYueTongJi) {
            // The settlement month read from the stamp.
            int y = 0, m = 0, day = 0, year = 0, month = 0;
            r.m_qssj.Parts(y, m, day);
            // With settlement day 26, a call of 27 December 2023 is queued for month 1 of 2024.
            YueTongJiMonthOfDay(y, m, day, r.User->Rule.Ri, year, month);
            QueueYueTongJiJob(*r.User, year, month);
        }
}

std::vector<bool> TqvHuaDanBulkStore::Store(std::span<const TqvRatedRow> rows)
{
    const size_t n = rows.size();
    if (n == 0)
        return {};
    TADOConnection *conn = m_connection->ForCurrentThread();
    // One unsuitable row is enough to send the whole batch by the store step: plain never becomes
    // true again.
    bool plain = conn->IsSqlite();
    for (const TqvRatedRow &r : rows)
        plain = plain && r.User && !r.User->bYingYeTing;
    if (!plain)
        return StoreStep(rows);

    m_cutNotices.clear();
    try {
        TqvTransaction transaction(conn);
        for (const TqvRatedRow &r : rows)
            Bind(r);
        // Leaving the block by an exception destroys the transaction before the handler runs, so
        // StoreStep starts with none of these rows in the tables.
        transaction.Commit();
    } catch (const std::exception &) {
        // The store step's road: a save point per call, rejected calls to the file.
        return StoreStep(rows);
    }
    ReportCuts();
    QueueMonthlyJobs(rows);
    // The commit covers the whole batch, so one answer holds for all rows.
    return std::vector<bool>(n, true);
}

namespace {

// Wall and thread CPU clocks of StoreLines' step times.
struct TStepClock {
    // When null, Start and Add read no clock, and a run without timing pays nothing for it.
    TqvBulkStepTimes *times;
    qint64 wall = 0, cpu = 0;
    static qint64 Now(clockid_t id)
    {
        timespec ts{};
        clock_gettime(id, &ts);
        return static_cast<qint64>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    }
    void Start()
    {
        if (times) {
            wall = Now(CLOCK_MONOTONIC);
            cpu = Now(CLOCK_THREAD_CPUTIME_ID);
        }
    }
    // Adds the time since the last Start; the start values stay as they are, so each step must
    // call Start anew.
    void Add(qint64 &wallNs, qint64 &cpuNs)
    {
        if (times) {
            wallNs += Now(CLOCK_MONOTONIC) - wall;
            cpuNs += Now(CLOCK_THREAD_CPUTIME_ID) - cpu;
        }
    }
};

} // namespace

TqvBulkLines TqvHuaDanBulkStore::StoreLines(std::span<const QString> lines, TqvHdLineCutter &cutter,
                                            const THuaDan &rater, TqvBulkStepTimes *times, size_t chunk)
{
    TqvBulkLines result;
    result.Lines = static_cast<qint64>(lines.size());
    // A chunk of 0 would never advance the loop below.
    chunk = std::max<size_t>(chunk, 1);
    // The vector only grows. Entries past m_rowCount are left over from earlier batches, so
    // m_rowCount and not the vector's size tells which rows count.
    if (m_rows.size() < lines.size())
        m_rows.resize(lines.size());
    if (m_views.size() < std::min(chunk, lines.size()))
        m_views.resize(std::min(chunk, lines.size()));
    m_rowCount = 0;
    m_cutNotices.clear();
    TADOConnection *conn = m_connection->ForCurrentThread();
    // Rows are bound as their chunk is rated while the batch may be written in one go; a business-hall
    // phone's call or a failed statement ends that, and the batch then goes the store step's road whole.
    bool binding = conn->IsSqlite();
    // Begun with the first bound chunk; leaving it unfinished (reset) rolls the batch back.
    std::optional<TqvTransaction> transaction;
    TStepClock clock{times};
    std::vector<char> cut(std::min(chunk, lines.size()));
    for (size_t at = 0; at < lines.size(); at += chunk) {
        const size_t k = std::min(chunk, lines.size() - at);
        clock.Start();
        // Cut's 0 marks a call record; the flag is kept because the views of other lines must not
        // be rated.
        for (size_t i = 0; i < k; ++i)
            cut[i] = cutter.Cut(lines[at + i], m_views[i]) == 0;
        if (times)
            clock.Add(times->CutNs, times->CutCpuNs);

        clock.Start();
        const size_t first = m_rowCount;
        for (size_t i = 0; i < k; ++i) {
            if (!cut[i])
                continue;
            ++result.Calls;
            try {
                // The row is rated in place and counted only afterwards. If RateView throws, the
                // next call overwrites the same entry and the rated rows stay without gaps.
                rater.RateView(m_views[i], m_rows[m_rowCount]);
                ++m_rowCount;
            } catch (const std::exception &e) {
                RejectHd(m_views[i].ToRecord(), rater.Kind(), QStringLiteral("rate"), ratingdb::ErrorText(e));
            }
        }
        if (times)
            clock.Add(times->RateNs, times->RateCpuNs);

        clock.Start();
        // Only this chunk's new rows are tested. Once binding is false it stays so for the rest of
        // the batch, while later chunks are still cut and rated.
        for (size_t i = first; binding && i < m_rowCount; ++i)
            binding = m_rows[i].User && !m_rows[i].User->bYingYeTing;
        if (binding && first < m_rowCount) {
            // The chunk's rows go in table by table, each table's rows in the order of their lines, so that
            // one table's insertions follow one another while its pages are at hand. The tables do not
            // depend on one another: the stored rows are those of binding in line order.
            std::array<size_t, 9> start{};
            // A counting sort by table slot. Each count is kept one place higher, so that the
            // running sum turns start[t] into the first position of slot t.
            for (size_t i = first; i < m_rowCount; ++i)
                ++start[static_cast<size_t>(TableSlot(m_rows[i].m_hdKind)) + 1];
            for (size_t t = 1; t < start.size(); ++t)
                start[t] += start[t - 1];
            m_order.resize(m_rowCount - first);
            // For rows a, b, c in slots 4, 0, 4 the sums give start[0] = 0 and start[4] = 1: a
            // goes to position 1, b to 0, c to 2. The order is b, a, c, with a still before c.
            for (size_t i = first; i < m_rowCount; ++i)
                m_order[start[static_cast<size_t>(TableSlot(m_rows[i].m_hdKind))]++] = i;
            try {
                if (!transaction)
                    transaction.emplace(conn);
                for (const size_t i : m_order)
                    Bind(m_rows[i]);
            } catch (const std::exception &) {
                binding = false;
            }
        }
        // Takes back the rows of earlier chunks too; they are all still in m_rows and are stored
        // again by the store step at the end.
        if (!binding)
            transaction.reset();
        if (times)
            clock.Add(times->StoreNs, times->StoreCpuNs);
    }
    result.Rated = static_cast<qint64>(m_rowCount);

    clock.Start();
    const std::span<const TqvRatedRow> rows = LastRows();
    // No transaction exists when no call was rated; then nothing is committed and the store step
    // is skipped as well.
    if (binding && transaction) {
        try {
            transaction->Commit();
            result.Stored = result.Rated;
        } catch (const std::exception &) {
            binding = false;
        }
        // Ended before the store step can begin its own transaction on the connection, also when
        // the commit failed.
        transaction.reset();
        if (binding) {
            ReportCuts();
            QueueMonthlyJobs(rows);
        }
    }
    if (!binding && !rows.empty()) {
        // The store step's road: a save point per call, rejected calls to the file.
        const std::vector<bool> stored = StoreStep(rows);
        // The store step decides call by call, so Stored may be less than Rated here.
        result.Stored = std::count(stored.begin(), stored.end(), true);
    }
    if (times)
        clock.Add(times->StoreNs, times->StoreCpuNs);
    return result;
}
