/*
 * Holds the rows of a database result in memory and moves a current record through them, with
 * editing, filtering, searching, bookmarks and aggregates; the Internal... calls supply the
 * database work. Records are owned by m_rows, while m_view lists the visible ones as raw pointers
 * and m_cur indexes into it. Without random access the buffer starts at row 0 and grows at its
 * end; with it, the buffer is a window whose first row is m_base, and rows outside it come from
 * cached pages. Fields store no value: they read and write whichever record ActiveRecord gives, so
 * a scope record put in place for a while redirects them to another row. Changes go out through
 * DataEvent to the data sources and from there to their links. Posting, cancelling and scrolling
 * follow a fixed order of events and state changes on which handlers and links depend.
 */
#include "platform/db/UDataSet.h"

#include "platform/db/UDbFormat.h"
#include "platform/db/UFilterExpr.h"
#include "platform/db/UParameters.h"

#include <algorithm>

namespace {
// Ceiling for the doubling of block sizes. Starting from 500 the blocks run 500, 1000, 2000 and so
// on to 64000, then stay at 65536.
constexpr int kMaxBlock = 65536;

// Restores a member on scope exit.
template <typename T> class Restore {
public:
    // The old value is copied before the new one is written, so nested scopes over the same member
    // unwind to the value the outer one had set.
    Restore(T &ref, T value) : m_ref(ref), m_old(ref) { m_ref = value; }
    ~Restore() { m_ref = m_old; }

private:
    T &m_ref;
    T m_old;
};

// Blank parts are dropped and names trimmed: " ID ; ;Name" gives "ID" and "Name". An empty result
// is possible, and FindRecord refuses it.
QStringList SplitFieldList(const QString &list)
{
    QStringList out;
    for (const QString &part : list.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = part.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}
} // namespace

// ---- construction ------------------------------------------------------------------------------------------

TDataSet::TDataSet() = default;

TDataSet::~TDataSet()
{
    // Subclasses close themselves; here only the links to data sources go.
    for (TDataSource *src : std::list<TDataSource *>(m_sources)) {
        // The pointer is cut before NotifyState, so the source reports dsInactive and its links
        // learn that the data is gone without reaching back into this object.
        src->m_dataSet = nullptr;
        src->NotifyState();
    }
    m_sources.clear();
}

// The temporary states dsCalcFields and dsFilter pass as open, so handlers that run in them may
// call methods guarded by this check.
void TDataSet::CheckActive() const
{
    if (m_state == dsInactive)
        throw EDatabaseError(Prefix() + QStringLiteral("Cannot perform this operation on a closed dataset"));
}

// Sends the state change to the sources. The temporary states are written to m_state through
// Restore instead, so calculating or filtering a row raises no state events.
void TDataSet::SetState(TDataSetState state)
{
    if (state == m_state)
        return;
    m_state = state;
    DataEvent(deUpdateState);
}

// ---- open / close ------------------------------------------------------------------------------------------

void TDataSet::SetActive(bool value)
{
    if (value)
        Open();
    else
        Close();
}

// The state stays dsInactive until the first visible row has been read, so FetchBlock sends no row
// notices and links hear of the opening once, from SetState. Opening an open data set does
// nothing.
void TDataSet::Open()
{
    if (Active())
        return;
    Fire(BeforeOpen);
    ResetBuffer();
    // ResetBuffer leaves the fetch progress and the counters alone, so they are set here;
    // ReloadRows does the same for itself.
    m_allFetched = false;
    m_nextBlock = std::max(1, FetchBlockSize);
    m_prevBlock = m_nextBlock;
    // -1 means not counted yet; RecordCount asks for the number when it first needs it.
    m_knownTotal = -1;
    m_ownInserts = m_ownDeletes = 0;
    m_rowsRead = 0;
    // Bookmarks carry this number. One from an earlier opening no longer matches by row id and is
    // looked up by key or row number instead.
    ++m_openCount;
    try {
        InternalOpen();
        CreateFields();
        FieldsCreated();
        UpdateRandomMode();
        // A filter may reject a whole block, so reading goes on until a row is visible or the
        // result ends.
        while (m_view.empty() && FetchBlock()) {
        }
    } catch (...) {
        // An error while closing is swallowed so that the caller gets the error that stopped the
        // opening.
        try {
            InternalClose();
        } catch (...) {
        }
        DestroyFields();
        ResetBuffer();
        throw;
    }
    m_cur = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
    SetState(dsBrowse);
    Fire(AfterOpen);
    if (!m_view.empty())
        Fire(AfterScroll);
}

// The links are told of the closing while fields and records still exist, and these are freed
// after that. A pending edit is not posted here: its values go with the buffer.
void TDataSet::Close()
{
    if (!Active())
        return;
    Fire(BeforeClose);
    SetState(dsInactive);
    // A failing InternalClose still leaves the data set closed and empty; the error goes on to the
    // caller and AfterClose does not fire.
    try {
        InternalClose();
    } catch (...) {
        DestroyFields();
        ResetBuffer();
        throw;
    }
    DestroyFields();
    ResetBuffer();
    Fire(AfterClose);
}

// Empties the buffer and the edit state. The view is cleared first because it holds raw pointers
// into m_rows. Fetch progress, block sizes and the known total are left for the caller to set.
void TDataSet::ResetBuffer()
{
    m_view.clear();
    m_rows.clear();
    ClearPages();
    m_base = 0;
    m_bufCovered = 0;
    m_cur = -1;
    m_eof = m_bof = true;
    m_savedValues.clear();
    m_assigned.clear();
    m_modified = false;
    m_scopeRecord = nullptr;
}

// Reads on until one row is visible, so under a filter that rejects much this can cost many
// blocks. A closed data set counts as empty.
bool TDataSet::IsEmpty()
{
    if (!Active())
        return true;
    EnsureRow(0);
    return m_view.empty();
}

// ---- fields ------------------------------------------------------------------------------------------------

void TDataSet::SetFieldDefs(const std::vector<TFieldDef> &defs)
{
    // The fields follow these definitions at the next CreateFields. ReloadRows compares the list
    // before and after a requery to decide whether the fields must be made again.
    m_fieldDefs = defs;
}

// Data fields take the first indexes and calculated ones follow: with 3 definitions and 2
// calculated fields they get 0 to 2 and 3 to 4. A field's index is also its place in
// TRecord::values, and CalculateFields relies on this order to tell the two groups apart.
void TDataSet::CreateFields()
{
    m_fields.Clear();
    int index = 0;
    for (const TFieldDef &d : m_fieldDefs) {
        std::unique_ptr<TField> f = CreateField(this, d.name, d.type, d.size, fkData);
        f->m_index = index++;
        f->m_required = d.required;
        f->m_readOnly = d.readOnly;
        m_fields.Add(std::move(f));
    }
    for (const CalcDef &c : m_calcDefs) {
        std::unique_ptr<TField> f = CreateField(this, c.name, c.type, c.size, fkCalculated);
        f->m_index = index++;
        m_fields.Add(std::move(f));
    }
}

// Destroys the field objects, so TField pointers taken earlier must not be used after a close.
void TDataSet::DestroyFields()
{
    m_fields.Clear();
}

// Gives null for an unknown name; FieldByName throws instead.
TField *TDataSet::FindField(const QString &name) const
{
    return m_fields.FindField(name);
}

TField *TDataSet::FieldByName(const QString &name) const
{
    TField *f = m_fields.FindField(name);
    if (!f)
        throw EDatabaseError(Prefix() + QStringLiteral("Field '%1' not found.").arg(name));
    return f;
}

void TDataSet::GetFieldNames(QStringList &list) const
{
    list.clear();
    for (const auto &f : m_fields)
        list << f->FieldName();
}

// Allowed only while closed, because the fields are made and the width of the records is settled
// when the data set opens.
void TDataSet::AddCalcField(const QString &name, TFieldType type, int size)
{
    if (Active())
        throw EDatabaseError(Prefix() + QStringLiteral("Cannot add a field to an open dataset."));
    m_calcDefs.push_back(CalcDef{name, type, size});
}

void TDataSet::ClearCalcFields()
{
    if (Active())
        throw EDatabaseError(Prefix() + QStringLiteral("Cannot remove a field of an open dataset."));
    m_calcDefs.clear();
}

// The record that fields read. A scope record goes before the current one, which is how filters,
// calculations, lookups and row scopes let a field read another row without moving the cursor.
// Null means there is no record at all.
TRecord *TDataSet::ActiveRecord() const
{
    if (m_scopeRecord)
        return m_scopeRecord;
    if (m_cur >= 0 && m_cur < static_cast<int>(m_view.size()))
        return m_view[static_cast<size_t>(m_cur)];
    return nullptr;
}

// A record with fewer values than fields, or no record, reads as an invalid QVariant and so as
// NULL.
QVariant TDataSet::GetFieldValue(const TField *field) const
{
    const TRecord *rec = ActiveRecord();
    if (!rec || field->Index() >= static_cast<int>(rec->values.size()))
        return QVariant();
    return rec->values[static_cast<size_t>(field->Index())];
}

// During an edit the old value of the current record is the copy taken by Edit. An inserted record
// has no old value, and a record not being edited gives the value it holds.
QVariant TDataSet::GetOldFieldValue(const TField *field) const
{
    const TRecord *rec = ActiveRecord();
    if (!rec)
        return QVariant();
    if (!m_scopeRecord && m_state == dsEdit && field->Index() < static_cast<int>(m_savedValues.size()))
        return m_savedValues[static_cast<size_t>(field->Index())];
    if (rec->inserted || field->Index() >= static_cast<int>(rec->values.size()))
        return QVariant();
    return rec->values[static_cast<size_t>(field->Index())];
}

// Calculated fields, and writes made while OnCalcFields runs, take a short path that stores the
// value without validation, OnChange or setting m_modified. A data field needs edit or insert
// mode, is validated after storing, and then triggers recalculation and a change event.
void TDataSet::SetFieldValue(TField *field, const QVariant &value)
{
    const size_t idx = static_cast<size_t>(field->Index());
    if (field->FieldKind() == fkCalculated || m_state == dsCalcFields) {
        if (m_state != dsCalcFields && !(m_state == dsEdit || m_state == dsInsert))
            throw EDatabaseError(Prefix() + QStringLiteral("Dataset not in edit or insert mode"));
        // While calculating, the target is the record being calculated, which may be a freshly
        // fetched row and not the current one.
        TRecord *rec =
            m_state == dsCalcFields ? m_scopeRecord : (m_cur >= 0 ? m_view[static_cast<size_t>(m_cur)] : nullptr);
        if (rec && idx < rec->values.size())
            rec->values[idx] = value;
        // No event goes out during a calculation, since rows outside the current record pass
        // through here as well.
        if (m_state != dsCalcFields)
            DataEvent(deFieldChange, field);
        return;
    }
    if (m_state != dsEdit && m_state != dsInsert)
        throw EDatabaseError(Prefix() + QStringLiteral("Dataset not in edit or insert mode"));
    if (field->ReadOnly())
        throw EFieldError(FieldReadOnlyText(field->Caption()), field->FieldName());
    TRecord *rec = m_view[static_cast<size_t>(m_cur)];
    const QVariant old = rec->values[idx];
    // The value is stored before OnValidate runs because the handler reads it through the field;
    // if the handler throws, the old value is put back.
    rec->values[idx] = value;
    if (field->OnValidate) {
        try {
            field->OnValidate(field);
        } catch (...) {
            rec->values[idx] = old;
            throw;
        }
    }
    if (idx < m_assigned.size())
        m_assigned[idx] = true;
    // CheckBrowseMode looks at this mark to choose between posting and cancelling.
    m_modified = true;
    if (field->OnChange)
        field->OnChange(field);
    // Recalculation comes after OnChange, so it sees what the handler set in other fields, and
    // before the event, so links show finished calculated values.
    if (AutoCalcFields)
        CalculateFields(rec);
    DataEvent(deFieldChange, field);
}

// Refills the calculated part of a record. The old results are cleared first, so a field that
// OnCalcFields leaves alone ends up NULL and does not keep a stale value.
void TDataSet::CalculateFields(TRecord *record)
{
    if (!OnCalcFields && m_calcDefs.empty())
        return;
    const size_t dataCount = m_fieldDefs.size();
    for (size_t i = dataCount; i < record->values.size(); ++i)
        record->values[i] = QVariant();
    if (!OnCalcFields)
        return;
    // In this state SetFieldValue writes into the scope record. Both members return to their old
    // values even if the handler throws.
    Restore<TDataSetState> st(m_state, dsCalcFields);
    Restore<TRecord *> sc(m_scopeRecord, record);
    OnCalcFields(this);
}

void TDataSet::LayoutChanged()
{
    if (Active())
        DataEvent(deLayoutChange);
}

// ---- fetching ----------------------------------------------------------------------------------------------

std::unique_ptr<TRecord> TDataSet::MakeRecord(std::vector<QVariant> values)
{
    auto rec = std::make_unique<TRecord>();
    // Ids keep counting up across reloads, so a row that is read again gets a new id and an old id
    // cannot match a different row.
    rec->id = m_nextRowId++;
    rec->values = std::move(values);
    // The database delivers data values only; the resize adds empty slots for the calculated
    // fields. With 4 data and 2 calculated fields a row of 4 values grows to 6.
    rec->values.resize(static_cast<size_t>(m_fields.Count()));
    // Delete uses this mark to know whether the row counts in m_bufCovered.
    rec->fromServer = true;
    ++m_rowsRead;
    CalculateFields(rec.get());
    return rec;
}

// Adds one row on the sequential path; FetchBlock sees the result as growth of m_rows and m_view.
// A row the filter rejects is still kept in m_rows, so RebuildView can show it later without
// reading it again.
void TDataSet::AddFetchedRow(std::vector<QVariant> values)
{
    std::unique_ptr<TRecord> rec = MakeRecord(std::move(values));
    TRecord *raw = rec.get();
    m_rows.push_back(std::move(rec));
    if (PassesFilter(raw))
        m_view.push_back(raw);
}

// Reads the next block and returns whether reading made progress or may still do so. True does not
// promise a new visible row, because the filter may have rejected the whole block, so callers
// loop.
bool TDataSet::FetchBlock()
{
    if (m_allFetched)
        return false;
    if (m_random)
        return FetchBlockRandom();
    const int before = static_cast<int>(m_view.size());
    const size_t rowsBefore = m_rows.size();
    const int wanted = m_nextBlock;
    const bool more = InternalFetch(wanted);
    if (!more)
        m_allFetched = true;
    // The next block is twice as large: 100 rows, then 200, then 400, up to kMaxBlock. A short
    // look stays cheap and a full read needs few calls.
    m_nextBlock = std::min(kMaxBlock, wanted * 2);
    const int added = static_cast<int>(m_view.size()) - before;
    // While Open is still filling the buffer the state is dsInactive and nobody is told about the
    // rows.
    if (added > 0 && m_state != dsInactive)
        NotifyRowsInserted(before, added);
    return m_rows.size() > rowsBefore || more;
}

bool TDataSet::FetchMore()
{
    if (!Active() || m_allFetched)
        return false;
    return FetchBlock();
}

// Ends when FetchBlock has set m_allFetched. With random access it reads from the window to the
// end of the result; rows before m_base are not loaded.
void TDataSet::FetchAll()
{
    while (!m_allFetched)
        FetchBlock();
}

// ---- random access ------------------------------------------------------------------------------------------

bool TDataSet::FetchBlockRandom()
{
    // Reading on past the window grows the blocks as sequential reading does (a walk over the whole
    // result then takes few statements); a jump starts small again.
    const int want = std::max(1, m_nextBlock);
    m_nextBlock = std::min(kMaxBlock, want * 2);
    std::vector<std::vector<QVariant>> rows;
    // The block starts right after the database rows the window covers: m_base 1000 with 200
    // covered rows reads from 1200.
    if (!InternalFetchRange(m_base + m_bufCovered, want, rows)) {
        m_allFetched = true;
        return false;
    }
    const int got = static_cast<int>(rows.size());
    // Counts rows of the database, including those skipped below as already held, because the next
    // read position is worked out from it.
    m_bufCovered += got;
    // A row this data set inserted may come again from the database: keep the one already held.
    QSet<QString> held;
    const bool dedupe = m_ownInserts > 0;
    // The separator keeps compound keys apart: "1" with "23" and "12" with "3" would otherwise
    // give the same text.
    auto keyText = [this](const TRecord &rec) {
        QStringList parts;
        for (const QVariant &v : RecordKey(rec))
            parts << v.toString();
        return parts.join(QChar(0x1f));
    };
    if (dedupe)
        for (TRecord *r : m_view)
            if (!r->inserted && !RecordKey(*r).isEmpty())
                held.insert(keyText(*r));
    for (auto &values : rows) {
        std::unique_ptr<TRecord> rec = MakeRecord(std::move(values));
        if (dedupe && !RecordKey(*rec).isEmpty()) {
            const QString key = keyText(*rec);
            if (held.contains(key)) {
                // The held copy now counts as covered by the window, so a later Delete has to take
                // it out of m_bufCovered.
                for (TRecord *r : m_view)
                    if (!r->inserted && !r->fromServer && keyText(*r) == key)
                        r->fromServer = true; // it now stands for the database's row
                continue;
            }
        }
        m_view.push_back(rec.get());
        m_rows.push_back(std::move(rec));
    }
    // Fewer rows than asked for means the result has ended.
    if (got < want)
        m_allFetched = true;
    return got > 0;
}

// Turns a row number outside the buffer into the database's row number. With m_base 100, 52 rows
// in the view and 50 of them covered, row 152 is database row 150. Rows inside the buffer must not
// be passed, since own inserts have no database number yet.
int TDataSet::ServerRowOf(int row) const
{
    if (row < m_base)
        return row;
    // Rows after the buffer: shifted by the own inserts and deletes inside it.
    return row - (static_cast<int>(m_view.size()) - m_bufCovered);
}

// Frees the cached records too, so pointers that RecordAtRow gave from a page are dead afterwards.
void TDataSet::ClearPages()
{
    m_pages.clear();
}

// Finds a row in the buffer or, with random access, in the page cache, reading the page when it is
// absent. The fetch flag matters only without random access; otherwise a page is read even when it
// is false. A pointer into a page stays good until that page is evicted or ClearPages runs.
TRecord *TDataSet::RecordAtRow(int row, bool fetch)
{
    if (row < 0 || !Active())
        return nullptr;
    if (!m_random) {
        if (fetch)
            EnsureRow(row);
        return row < static_cast<int>(m_view.size()) ? m_view[static_cast<size_t>(row)] : nullptr;
    }
    if (row >= m_base && row < m_base + static_cast<int>(m_view.size()))
        return m_view[static_cast<size_t>(row - m_base)];
    if (row >= RowCount())
        return nullptr;
    const int server = ServerRowOf(row);
    if (server < 0)
        return nullptr;
    const int size = std::max(1, PageSize);
    // With a page size of 100, database row 250 lies on page 2, which holds rows 200 to 299, at
    // position 50.
    const int page = server / size;
    auto it = m_pages.find(page);
    if (it == m_pages.end()) {
        std::vector<std::vector<QVariant>> rows;
        if (!InternalFetchRange(page * size, size, rows))
            return nullptr;
        // Makes room before the new page goes in by dropping the page with the oldest use stamp.
        // At least one page is kept whatever MaxCachedPages says.
        while (static_cast<int>(m_pages.size()) >= std::max(1, MaxCachedPages)) {
            auto oldest = m_pages.begin();
            for (auto p = m_pages.begin(); p != m_pages.end(); ++p)
                if (p->second.used < oldest->second.used)
                    oldest = p;
            m_pages.erase(oldest);
        }
        Page fresh;
        for (auto &values : rows)
            fresh.rows.push_back(MakeRecord(std::move(values)));
        it = m_pages.emplace(page, std::move(fresh)).first;
    }
    // The rising counter is the use stamp that eviction compares.
    it->second.used = ++m_pageClock;
    const size_t at = static_cast<size_t>(server - page * size);
    // The last page of a result may be short, so the position is checked again.
    return at < it->second.rows.size() ? it->second.rows[at].get() : nullptr;
}

// Tells whether a row's buffer or page is already in memory. It does not read from the database,
// so painting code can ask before it calls RecordAtRow.
bool TDataSet::RowAvailable(int row) const
{
    if (!Active() || row < 0)
        return false;
    if (row >= m_base && row < m_base + static_cast<int>(m_view.size()))
        return true;
    if (!m_random)
        return false;
    const int server = ServerRowOf(row);
    return server >= 0 && m_pages.count(server / std::max(1, PageSize)) > 0;
}

// With random access this is the size of the whole result; without it, the number of visible rows
// read so far, which grows as blocks arrive.
int TDataSet::RowCount()
{
    if (!Active())
        return 0;
    return m_random ? RecordCount() : static_cast<int>(m_view.size());
}

// Sends the signed distance in row numbers: a move from row 10 to row 25 sends 15, and no move
// sends nothing. Row numbers are used because m_cur shifts whenever the window does.
void TDataSet::NotifyScrolledFrom(int oldRow)
{
    const int now = CurrentRow();
    if (now != oldRow)
        DataEvent(deDataSetScroll, nullptr, now - oldRow);
}

// Extends the window backwards. Near the start the block is cut to what is there: m_base 30 with a
// block of 50 reads 30 rows.
void TDataSet::PrependBlock()
{
    const int count = std::min(m_base, std::max(1, m_prevBlock));
    m_prevBlock = std::min(kMaxBlock, std::max(1, m_prevBlock) * 2);
    if (count <= 0)
        return;
    std::vector<std::vector<QVariant>> rows;
    // A short answer cannot be joined to the window without shifting its row numbers, so a new
    // window is built around the row before it.
    if (!InternalFetchRange(m_base - count, count, rows) || static_cast<int>(rows.size()) != count) {
        JumpTo(m_base - 1);
        return;
    }
    // Going through the block backwards while inserting at the front keeps the rows in ascending
    // order.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        std::unique_ptr<TRecord> rec = MakeRecord(std::move(*it));
        m_view.insert(m_view.begin(), rec.get());
        m_rows.push_front(std::move(rec));
    }
    // These three move together, so the current record and its row number stay the same.
    m_base -= count;
    m_bufCovered += count;
    if (m_cur >= 0)
        m_cur += count;
}

// Drops the window and reads a new one with about a quarter of the block before the row. With a
// block of 100 in 5000 rows, row 1000 starts it at 975, row 10 at 0 and row 4990 at 4900, so the
// window is filled at both ends of the result.
void TDataSet::JumpTo(int row)
{
    // A new window around the row. Own inserts and deletes have moved the database's rows since they
    // were counted: count again, so that row numbers are the database's again.
    const bool recount = OwnChangesSinceCount();
    if (recount) {
        m_knownTotal = -1;
        m_ownInserts = m_ownDeletes = 0;
    }
    ClearPages();
    // Must come before the buffer is emptied: when the buffer holds the complete result,
    // RecordCount answers from m_view.
    const int total = RecordCount();
    const int block = std::max(1, FetchBlockSize);
    m_nextBlock = m_prevBlock = block;
    // A row outside the result lands on the nearest existing one.
    row = std::clamp(row, 0, std::max(0, total - 1));
    int start = std::max(0, row - block / 4);
    if (start + block > total)
        start = std::max(0, total - block);
    // The records of the old window are destroyed here, so pointers to them must not be kept
    // across a jump.
    m_view.clear();
    m_rows.clear();
    m_cur = -1;
    m_base = start;
    m_bufCovered = 0;
    m_allFetched = false;
    std::vector<std::vector<QVariant>> rows;
    if (!InternalFetchRange(start, block, rows)) {
        m_allFetched = true;
        return;
    }
    m_bufCovered = static_cast<int>(rows.size());
    for (auto &values : rows) {
        std::unique_ptr<TRecord> rec = MakeRecord(std::move(values));
        m_view.push_back(rec.get());
        m_rows.push_back(std::move(rec));
    }
    m_allFetched = static_cast<int>(rows.size()) < block || start + m_bufCovered >= total;
    if (!m_view.empty())
        m_cur = std::clamp(row - m_base, 0, static_cast<int>(m_view.size()) - 1);
    // After a recount the row numbers themselves may have changed, and a scroll distance could not
    // express that.
    if (recount)
        DataEvent(deDataSetChange);
}

// Makes a row current by the cheapest way. With m_base 500, 300 rows held and a block of 100, row
// 650 is in the window, row 850 is reached by reading on, row 450 by reading back, and row 10 or
// 2000 by a jump. Callers set m_bof and m_eof and fire the scroll events themselves.
void TDataSet::SeekRow(int row)
{
    const int oldRow = CurrentRow();
    const int block = std::max(1, FetchBlockSize);
    const int end = m_base + static_cast<int>(m_view.size());
    if (row >= m_base && row < end) {
        m_cur = row - m_base;
    } else if (row >= end && row < end + block && !m_allFetched) {
        // EnsureRow counts from the start of the window, not from the start of the result.
        EnsureRow(row - m_base);
        m_cur = std::min(row - m_base, static_cast<int>(m_view.size()) - 1);
    } else if (row < m_base && row >= m_base - block) {
        PrependBlock();
        // PrependBlock may have replaced the window by a jump, so the row is checked against the
        // new bounds.
        if (row >= m_base && row < m_base + static_cast<int>(m_view.size()))
            m_cur = row - m_base;
    } else {
        JumpTo(row);
    }
    // Trimming needs the new current row, as it decides which end of the window may go.
    TrimBuffer();
    NotifyScrolledFrom(oldRow);
}

// Keeps the window from growing without end during a long walk. With a limit of 1000, 1500 rows
// held and m_cur at 1200, the first 700 go: m_base rises by 700 and m_cur becomes 500.
void TDataSet::TrimBuffer()
{
    // The window holds at most `limit` rows, at most half of them behind the current record.
    const int limit = std::max({4 * std::max(1, FetchBlockSize), MaxBufferRows, 2 * m_nextBlock, 2 * m_prevBlock});
    // Cutting treats one buffer row as one database row, which own inserts and deletes would
    // upset, and it must not remove rows during an edit.
    if (!m_random || m_state != dsBrowse || OwnChangesSinceCount() || static_cast<int>(m_view.size()) <= limit ||
        m_cur < 0)
        return;
    const int dropFront = std::max(0, m_cur - limit / 2);
    if (dropFront > 0) {
        // The same count is cut from both lists, which works because with random access they hold
        // the same records in the same order.
        m_view.erase(m_view.begin(), m_view.begin() + dropFront);
        m_rows.erase(m_rows.begin(), m_rows.begin() + dropFront);
        m_base += dropFront;
        m_bufCovered -= dropFront;
        m_cur -= dropFront;
        m_prevBlock = std::max(1, FetchBlockSize);
    }
    const int dropBack = static_cast<int>(m_view.size()) - limit;
    if (dropBack > 0) {
        m_view.resize(static_cast<size_t>(limit));
        m_rows.resize(static_cast<size_t>(limit));
        m_bufCovered -= dropBack;
        // The rows after the cut exist in the database but no longer here, so reading on must be
        // possible again.
        m_allFetched = false;
        m_nextBlock = std::max(1, FetchBlockSize);
    }
}

// Reads blocks until the index, counted within m_view, exists or the result ends, and tells which.
// Loops use it as their end test.
bool TDataSet::EnsureRow(int visibleIndex)
{
    if (visibleIndex < 0)
        return false;
    while (visibleIndex >= static_cast<int>(m_view.size()) && !m_allFetched)
        FetchBlock();
    return visibleIndex < static_cast<int>(m_view.size());
}

// Counts by reading the result to its end. The count covers m_rows and so includes rows that a
// filter hides; RecordCount handles the filtered case before it comes here.
int TDataSet::InternalRecordCount()
{
    FetchAll();
    return static_cast<int>(m_rows.size());
}

// Counts the visible rows of the whole result. The complete buffer answers at once, a filter
// forces a full read, and otherwise the total is asked for once and kept.
int TDataSet::RecordCount()
{
    CheckActive();
    if (m_allFetched && (!m_random || m_base == 0))
        return static_cast<int>(m_view.size()); // every row is in the buffer
    if (m_filtered) {
        FetchAll();
        return static_cast<int>(m_view.size());
    }
    // The own balance is taken out of the stored total and added again on return, so own posts and
    // deletes move the result without a new count.
    if (m_knownTotal < 0)
        m_knownTotal = InternalRecordCount() - OwnRowBalance();
    int pendingInsert = 0;
    // A record that is being inserted is not posted yet, so the balance does not hold it.
    for (const auto &r : m_rows)
        if (r->inserted)
            ++pendingInsert;
    return m_knownTotal + OwnRowBalance() + pendingInsert;
}

// ---- filter ------------------------------------------------------------------------------------------------

bool TDataSet::PassesFilter(TRecord *record)
{
    if (!m_filtered)
        return true;
    // Fields used by the expression or the handler read the tested record through the scope, not
    // the current one.
    Restore<TDataSetState> st(m_state, dsFilter);
    Restore<TRecord *> sc(m_scopeRecord, record);
    if (m_filterExpr) {
        // Names are looked up when the expression is evaluated, so the filter works on whatever
        // fields exist then; an unknown name is answered with false.
        const bool ok = m_filterExpr->Evaluate([this](const QString &name, QVariant &value, TFieldType &type) {
            const TField *f = FindField(name);
            if (!f)
                return false;
            value = f->Value();
            type = f->DataType();
            return true;
        });
        if (!ok)
            return false;
    }
    // A row must pass both tests, and the handler is not asked about a row the expression has
    // refused.
    if (OnFilterRecord) {
        bool accept = true;
        OnFilterRecord(this, accept);
        return accept;
    }
    return true;
}

// Sorts the buffered rows into the view again, with no new read unless none of them is visible.
// The wanted record stays current if it is still there; otherwise the first row becomes current.
void TDataSet::RebuildView(TRecord *keep)
{
    // Rows found on the way raise no notices of their own; the callers send one change event for
    // the whole view.
    Restore<int> quiet(m_quietRows, m_quietRows + 1);
    m_view.clear();
    // A record still being inserted stays visible whatever the filter says, since its values are
    // not complete.
    for (const auto &r : m_rows)
        if (r->inserted || PassesFilter(r.get()))
            m_view.push_back(r.get());
    m_cur = -1;
    if (keep) {
        const int idx = IndexOfRecord(keep);
        if (idx >= 0)
            m_cur = idx;
    }
    EnsureRow(0);
    if (m_cur < 0 && !m_view.empty())
        m_cur = 0;
    m_bof = m_cur <= 0;
    m_eof = m_view.empty();
}

// The text is parsed before a member changes, so if Parse throws, the old filter stays in force.
// While m_filtered is off the filter is just stored and takes effect with SetFiltered.
void TDataSet::SetFilter(const QString &filter)
{
    std::shared_ptr<TFilterExpr> expr = filter.trimmed().isEmpty() ? nullptr : TFilterExpr::Parse(filter);
    m_filterText = filter;
    m_filterExpr = expr;
    if (Active() && m_filtered) {
        CheckBrowseMode();
        RebuildView(nullptr);
        DataEvent(deDataSetChange);
    }
}

void TDataSet::SetFiltered(bool filtered)
{
    if (filtered == m_filtered)
        return;
    // A pending edit is settled under the old filter setting, before the view changes beneath it.
    if (Active())
        CheckBrowseMode();
    m_filtered = filtered;
    if (Active()) {
        if (m_random || (RandomAccess && !filtered)) {
            // A filter needs every row from the first one on; without it, random access comes back.
            ReloadRows(false);
            return;
        }
        RebuildView(nullptr);
        DataEvent(deDataSetChange);
    }
}

// ---- navigation --------------------------------------------------------------------------------------------

void TDataSet::DoScrollTo(int index, bool fireEvents)
{
    // The callers pass false for fireEvents and fire AfterScroll themselves, once m_bof and m_eof
    // describe the new position.
    const int old = m_cur;
    m_cur = index;
    if (old != m_cur)
        DataEvent(deDataSetScroll, nullptr, m_cur - old);
    if (fireEvents)
        Fire(AfterScroll);
}

void TDataSet::First()
{
    CheckActive();
    CheckBrowseMode();
    // Fires after pending edits are settled and before the position changes, so a handler that
    // throws leaves the cursor where it was.
    Fire(BeforeScroll);
    if (m_random) {
        SeekRow(0);
        m_bof = true;
        m_eof = m_view.empty();
        Fire(AfterScroll);
        return;
    }
    EnsureRow(0);
    DoScrollTo(m_view.empty() ? -1 : 0, false);
    m_bof = true;
    m_eof = m_view.empty();
    Fire(AfterScroll);
}

// With random access only the window at the end is read; without it, the whole remainder of the
// result is loaded first.
void TDataSet::Last()
{
    CheckActive();
    CheckBrowseMode();
    Fire(BeforeScroll);
    if (m_random) {
        SeekRow(RowCount() - 1);
        // Last sets m_eof while the last record is current, so a loop that tests for the end does
        // not visit that record.
        m_eof = true;
        m_bof = m_view.empty();
        Fire(AfterScroll);
        return;
    }
    FetchAll();
    DoScrollTo(static_cast<int>(m_view.size()) - 1, false);
    m_eof = true;
    m_bof = m_view.empty();
    Fire(AfterScroll);
}

// Moves by a signed distance and returns how far it got. Reaching the last row does not set m_eof;
// trying to go past it does. With 10 rows and the ninth current, Next goes to the tenth with m_eof
// false, and another Next returns 0 from MoveBy and sets it.
int TDataSet::MoveBy(int distance)
{
    CheckActive();
    CheckBrowseMode();
    Fire(BeforeScroll);
    if (m_random) {
        const int from = CurrentRow();
        const int count = RowCount();
        if (count == 0 || from < 0) {
            m_eof = m_bof = true;
            Fire(AfterScroll);
            return 0;
        }
        // The sum is made in 64 bits, since a very large distance would overflow an int.
        const qint64 wanted = static_cast<qint64>(from) + distance;
        const int target = static_cast<int>(std::clamp<qint64>(wanted, 0, count - 1));
        if (distance > 0) {
            m_bof = false;
            m_eof = wanted > count - 1;
        } else if (distance < 0) {
            m_eof = false;
            m_bof = wanted < 0;
        }
        SeekRow(target);
        Fire(AfterScroll);
        return CurrentRow() - from;
    }
    int moved = 0;
    int target = m_cur;
    if (distance > 0) {
        m_bof = false;
        // Advances one row at a time because the number of rows ahead may be unknown; EnsureRow
        // reads further blocks when needed.
        while (moved < distance) {
            if (!EnsureRow(target + 1)) {
                m_eof = true;
                break;
            }
            ++target;
            ++moved;
            m_eof = false;
        }
    } else if (distance < 0) {
        m_eof = false;
        while (moved > distance) {
            if (target <= 0) {
                m_bof = true;
                break;
            }
            --target;
            --moved;
            m_bof = false;
        }
    }
    if (m_view.empty()) {
        m_eof = m_bof = true;
        target = -1;
    }
    DoScrollTo(target, false);
    Fire(AfterScroll);
    return moved;
}

void TDataSet::Next()
{
    MoveBy(1);
}

void TDataSet::Prior()
{
    MoveBy(-1);
}

// Counts from 1 over the whole result: m_base 200 with m_cur 4 is record 205. 0 means there is no
// current record.
int TDataSet::RecNo() const
{
    if (m_state == dsInactive || m_cur < 0)
        return 0;
    return m_base + m_cur + 1;
}

// Goes through MoveBy, so a pending edit is settled and the scroll events fire. A number below 1
// means the first record, and one past the end stops at the last.
void TDataSet::SetRecNo(int recNo)
{
    CheckActive();
    if (recNo < 1)
        recNo = 1;
    const int distance = recNo - RecNo();
    if (distance != 0)
        MoveBy(distance);
}

// The result is a position in m_view; m_base has to be added to get a row number.
int TDataSet::IndexOfRecord(const TRecord *record) const
{
    for (size_t i = 0; i < m_view.size(); ++i)
        if (m_view[i] == record)
            return static_cast<int>(i);
    return -1;
}

int TDataSet::IndexOfRowId(quint64 id) const
{
    for (size_t i = 0; i < m_view.size(); ++i)
        if (m_view[i]->id == id)
            return static_cast<int>(i);
    return -1;
}

// ---- editing -----------------------------------------------------------------------------------------------

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    // Links hear of this first, even when no edit is pending.
    DataEvent(deCheckBrowseMode);
    if (m_state == dsEdit || m_state == dsInsert) {
        // Links hand over their unfinished input before m_modified is read, because that input may
        // be the only change. An edit without changes is cancelled, so nothing is written for it.
        UpdateRecord();
        if (m_modified)
            Post();
        else
            Cancel();
    }
}

// Asks the links to store what the user has typed; on the way, each enabled source also calls its
// OnUpdateData.
void TDataSet::UpdateRecord()
{
    if (m_state != dsEdit && m_state != dsInsert)
        throw EDatabaseError(Prefix() + QStringLiteral("Dataset not in edit or insert mode"));
    DataEvent(deUpdateRecord);
}

// An empty data set goes to Insert instead, since there is no record to edit. Calling it during an
// edit or insert changes nothing.
void TDataSet::Edit()
{
    CheckActive();
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    if (IsEmpty()) {
        Insert();
        return;
    }
    if (!CanModify())
        throw EDatabaseError(Prefix() + QStringLiteral("Cannot modify a read-only dataset."));
    Fire(BeforeEdit);
    TRecord *rec = m_view[static_cast<size_t>(m_cur)];
    // This copy serves Cancel, OldValue and the length check in Post, and it must exist before the
    // state becomes dsEdit.
    m_savedValues = rec->values;
    m_assigned.assign(rec->values.size(), false);
    m_modified = false;
    SetState(dsEdit);
    DataEvent(deRecordChange);
    Fire(AfterEdit);
}

void TDataSet::Insert()
{
    BeginInsertAppend(false);
}

void TDataSet::Append()
{
    BeginInsertAppend(true);
}

// Insert places the new record before the current one, Append after the last. The record is in the
// buffer at once, marked as inserted, and the database hears of it in Post; Cancel takes it out
// again.
void TDataSet::BeginInsertAppend(bool append)
{
    CheckActive();
    if (!CanModify())
        throw EDatabaseError(Prefix() + QStringLiteral("Cannot modify a read-only dataset."));
    // Settling an earlier edit can change the buffer, so the position is worked out after it.
    CheckBrowseMode();
    Fire(BeforeInsert);
    Fire(BeforeScroll);
    int pos;
    if (append && m_random) {
        const int count = RowCount();
        if (count > 0)
            SeekRow(count - 1);
        // The window must reach the end of the result, or the new record would sit in front of
        // rows not read yet.
        while (!m_allFetched)
            FetchBlock();
        pos = static_cast<int>(m_view.size());
    } else if (append) {
        FetchAll();
        pos = static_cast<int>(m_view.size());
    } else {
        EnsureRow(0);
        pos = m_cur < 0 ? 0 : m_cur;
    }
    auto rec = std::make_unique<TRecord>();
    rec->id = m_nextRowId++;
    rec->inserted = true;
    rec->values.resize(static_cast<size_t>(m_fields.Count()));
    TRecord *raw = rec.get();
    if (pos < static_cast<int>(m_view.size())) {
        // Under a filter the positions in m_view and m_rows differ, so the place among the owned
        // records is found through the neighbour.
        TRecord *before = m_view[static_cast<size_t>(pos)];
        auto it = std::find_if(m_rows.begin(), m_rows.end(), [before](const auto &r) { return r.get() == before; });
        m_rows.insert(it, std::move(rec));
    } else {
        m_rows.push_back(std::move(rec));
    }
    m_view.insert(m_view.begin() + pos, raw);
    m_cur = pos;
    m_eof = m_bof = false;
    m_savedValues.clear();
    m_assigned.assign(raw->values.size(), false);
    m_modified = false;
    // OnNewRecord sets field values, and SetFieldValue accepts them only in insert or edit mode,
    // so the state changes first.
    SetState(dsInsert);
    NotifyRowsInserted(pos, 1);
    try {
        Fire(OnNewRecord);
    } catch (...) {
        // A failing handler leaves no half-made row: Cancel removes it and the error goes on.
        Cancel();
        throw;
    }
    // Defaults set by the handler do not count as changes, so leaving the new record without
    // further input cancels it.
    m_modified = false;
    CalculateFields(raw);
    DataEvent(deRecordChange);
    Fire(AfterInsert);
    Fire(AfterScroll);
}

// The first missing value throws before anything is written, and the record stays in edit mode.
// Read-only and calculated fields are passed over, since the user cannot fill them.
void TDataSet::CheckRequiredFields()
{
    for (const auto &f : m_fields) {
        if (f->FieldKind() == fkData && f->Required() && !f->ReadOnly() && f->IsNull())
            throw EFieldRequired(FieldRequiredText(f->Caption()), f->FieldName());
    }
}

// A text longer than its column holds is refused before anything is written. A value the row already held
// (stored before its column kept a length) is left as it is while the row is edited.
void TDataSet::CheckTextLengths()
{
    const TRecord *rec = m_view[static_cast<size_t>(m_cur)];
    for (const auto &f : m_fields) {
        const int limit = f->TextLimit();
        const size_t idx = static_cast<size_t>(f->Index());
        // A limit of 0 or less means the length is not checked. A text of exactly the limit
        // passes.
        if (limit <= 0 || idx >= rec->values.size() || dbvalue::IsNull(rec->values[idx]))
            continue;
        const int length = TextCharacters(rec->values[idx].toString());
        if (length <= limit)
            continue;
        if (m_state == dsEdit && idx < m_savedValues.size() && m_savedValues[idx] == rec->values[idx])
            continue;
        throw EFieldTooLong(FieldTooLongText(f->Caption(), limit, length), f->FieldName(), limit, length);
    }
}

// Collects input from the links, lets BeforePost adjust the record, checks it, writes it and goes
// back to dsBrowse. An error that gets out before the write succeeds leaves the record in edit or
// insert mode with its values, so it can be corrected and posted again. The filter is not applied
// again here: the record stays visible where it is.
void TDataSet::Post()
{
    CheckActive();
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    UpdateRecord();
    DataEvent(deCheckBrowseMode);
    Fire(BeforePost);
    if (m_state != dsEdit && m_state != dsInsert)
        return; // the handler cancelled
    CheckRequiredFields();
    CheckTextLengths();
    bool wasInsert = false;
    TRecord *rec = nullptr;
    // An action other than daFail or daAbort writes again. State and record are taken anew in each
    // round because the error handler may have changed them. Without a handler the action is
    // daFail and the error goes on.
    for (;;) {
        if (m_state != dsEdit && m_state != dsInsert)
            return; // an error handler cancelled and asked for a retry
        rec = m_view[static_cast<size_t>(m_cur)];
        wasInsert = m_state == dsInsert;
        try {
            InternalPost(*rec, wasInsert);
            break;
        } catch (EDatabaseError &e) {
            TDataAction action = daFail;
            if (OnPostError)
                OnPostError(this, e, action);
            if (action == daFail)
                throw;
            if (action == daAbort)
                Abort();
        }
    }
    // Happens after the write has succeeded. Until then RecordCount counts the row as a pending
    // insert; from here on m_ownInserts stands for it.
    rec->inserted = false;
    if (wasInsert)
        ++m_ownInserts;
    ClearPages(); // the database's rows changed under the cached pages
    m_savedValues.clear();
    m_assigned.clear();
    m_modified = false;
    // The write may have changed values of the record, so calculated fields are worked out again
    // before links are told.
    CalculateFields(rec);
    SetState(dsBrowse);
    DataEvent(deRecordChange);
    Fire(AfterPost);
}

// An edit gets its saved values back, calculated ones included; an insert loses its record. The
// state is dsBrowse before the links are notified, so they read a settled buffer.
void TDataSet::Cancel()
{
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    DataEvent(deCheckBrowseMode);
    Fire(BeforeCancel);
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    TRecord *rec = m_view[static_cast<size_t>(m_cur)];
    const bool inserting = m_state == dsInsert;
    int removedAt = -1;
    if (inserting) {
        removedAt = m_cur;
        // Leaves the view before its owner in m_rows destroys it; rec must not be used after that.
        m_view.erase(m_view.begin() + m_cur);
        auto it = std::find_if(m_rows.begin(), m_rows.end(), [rec](const auto &r) { return r.get() == rec; });
        if (it != m_rows.end())
            m_rows.erase(it);
        // The record that followed has moved into the freed position and becomes current. If the
        // inserted one was last, the row before it does, or -1 when nothing is left.
        if (m_cur >= static_cast<int>(m_view.size()))
            m_cur = static_cast<int>(m_view.size()) - 1;
        m_eof = m_view.empty();
    } else {
        rec->values = m_savedValues;
    }
    m_savedValues.clear();
    m_assigned.clear();
    m_modified = false;
    SetState(dsBrowse);
    if (removedAt >= 0)
        NotifyRowsRemoved(removedAt, 1);
    DataEvent(deRecordChange);
    Fire(AfterCancel);
}

// In insert mode this is just a Cancel, as the database holds nothing to delete. Otherwise the row
// is deleted in the database first and leaves the buffer when that has worked.
void TDataSet::Delete()
{
    CheckActive();
    if (m_state == dsInsert) {
        Cancel();
        return;
    }
    if (IsEmpty())
        throw EDatabaseError(Prefix() + QStringLiteral("Cannot perform this operation on an empty dataset"));
    if (!CanModify())
        throw EDatabaseError(Prefix() + QStringLiteral("Cannot modify a read-only dataset."));
    DataEvent(deCheckBrowseMode);
    Fire(BeforeDelete);
    Fire(BeforeScroll);
    for (;;) {
        // A handler may have emptied the data set or moved the position, in the first round or
        // after an error.
        if (m_view.empty() || m_cur < 0)
            return;
        TRecord *rec = m_view[static_cast<size_t>(m_cur)];
        if (m_state == dsEdit)
            rec->values = m_savedValues; // the pending edit goes with the record
        try {
            InternalDelete(*rec);
            break;
        } catch (EDatabaseError &e) {
            TDataAction action = daFail;
            if (OnDeleteError)
                OnDeleteError(this, e, action);
            if (action == daFail)
                throw;
            if (action == daAbort)
                Abort();
        }
    }
    TRecord *rec = m_view[static_cast<size_t>(m_cur)];
    const int pos = m_cur;
    // With m_base 100 and 50 covered rows, deleting one leaves 49, and row 149 then maps to
    // database row 149, the one that was 150 before.
    if (rec->fromServer && m_random)
        --m_bufCovered; // the database's result lost the row
    ClearPages();
    m_view.erase(m_view.begin() + pos);
    auto it = std::find_if(m_rows.begin(), m_rows.end(), [rec](const auto &r) { return r.get() == rec; });
    ++m_ownDeletes;
    if (it != m_rows.end())
        m_rows.erase(it);
    m_savedValues.clear();
    m_assigned.clear();
    m_modified = false;
    if (m_state == dsEdit)
        SetState(dsBrowse);
    NotifyRowsRemoved(pos, 1);
    // If the last buffered row was deleted, the next one is read so that the following record
    // becomes current rather than the one before.
    EnsureRow(pos);
    m_cur = pos < static_cast<int>(m_view.size()) ? pos : static_cast<int>(m_view.size()) - 1;
    m_eof = m_view.empty();
    m_bof = m_view.empty();
    // The distance is 0 because the position often stays the same while another record now stands
    // there.
    DataEvent(deDataSetScroll, nullptr, 0);
    Fire(AfterDelete);
    Fire(AfterScroll);
}

// ---- searching ---------------------------------------------------------------------------------------------

bool TDataSet::RecordMatches(TRecord *record, const QList<TField *> &fields, const QVariantList &values,
                             TLocateOptions options)
{
    // The record matches when every key field does; the first difference ends the test.
    for (int i = 0; i < fields.size(); ++i) {
        const TField *f = fields.at(i);
        const QVariant &v = record->values[static_cast<size_t>(f->Index())];
        const QVariant &target = values.at(i);
        const bool vNull = dbvalue::IsNull(v);
        const bool tNull = dbvalue::IsNull(target);
        // NULL matches NULL and nothing else.
        if (vNull || tNull) {
            if (vNull && tNull)
                continue;
            return false;
        }
        const TFieldType t = f->DataType();
        if (IsStringType(t) || t == ftMemo || t == ftWideMemo) {
            const Qt::CaseSensitivity cs = (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
            const QString s = v.toString();
            const QString k = target.toString();
            // A partial key is tested as the beginning of the text, in each text field of the key
            // and not just the last.
            if (options & loPartialKey) {
                if (!s.startsWith(k, cs))
                    return false;
            } else if (s.compare(k, cs) != 0) {
                return false;
            }
            continue;
        }
        bool ok = true;
        // The wanted value is brought to the field's type first, so a number given as text can
        // match an integer field. A value that cannot be converted means no match, not an error.
        const QVariant key = dbvalue::ToCanonical(target, t, &ok);
        if (!ok || dbvalue::IsNull(key))
            return false;
        if (IsFloatType(t) || IsIntegerType(t)) {
            // Integers are compared in 64 bits, because a double cannot tell very large neighbours
            // apart.
            if (IsIntegerType(t) ? v.toLongLong() != key.toLongLong() : v.toDouble() != key.toDouble())
                return false;
        } else if (IsDateTimeType(t)) {
            if (v.toDateTime() != key.toDateTime())
                return false;
        } else if (t == ftBoolean) {
            if (v.toBool() != key.toBool())
                return false;
        } else if (v != key) {
            return false;
        }
    }
    return true;
}

// Calls fn for rows from the given one on until it returns true, and gives that row's number, or
// -1 at the end. The cursor does not move. With random access, a record outside the buffer is
// destroyed after its call, so fn must copy what it needs and not keep the pointer.
int TDataSet::ScanRows(int from, const std::function<bool(int, TRecord *)> &fn)
{
    if (!m_random) {
        for (int i = std::max(0, from); EnsureRow(i); ++i)
            if (fn(i, m_view[static_cast<size_t>(i)]))
                return i;
        return -1;
    }
    // Random access: the database's rows before the buffer, the buffer, the database's rows after it,
    // read in growing blocks that are not kept.
    auto scanServer = [&](int firstServer, int lastServer, int rowOffset) -> int {
        int chunk = std::max(1, FetchBlockSize);
        // A negative lastServer means reading until the database gives a short block.
        for (int at = firstServer; lastServer < 0 || at < lastServer;) {
            int want = chunk;
            if (lastServer >= 0)
                want = std::min(want, lastServer - at);
            std::vector<std::vector<QVariant>> rows;
            if (!InternalFetchRange(at, want, rows))
                return -1;
            for (size_t i = 0; i < rows.size(); ++i) {
                std::unique_ptr<TRecord> rec = MakeRecord(std::move(rows[i]));
                // The offset turns a database row number back into a row number of this data set,
                // which counts own inserts and deletes.
                const int row = at + static_cast<int>(i) + rowOffset;
                if (fn(row, rec.get()))
                    return row;
            }
            if (static_cast<int>(rows.size()) < want)
                return -1;
            at += want;
            chunk = std::min(kMaxBlock, chunk * 2);
        }
        return -1;
    };
    from = std::max(0, from);
    if (from < m_base) {
        const int found = scanServer(from, m_base, 0);
        if (found >= 0)
            return found;
        from = m_base;
    }
    const int end = m_base + static_cast<int>(m_view.size());
    for (int row = from; row < end; ++row)
        if (fn(row, m_view[static_cast<size_t>(row - m_base)]))
            return row;
    if (m_allFetched)
        return -1;
    // With 52 rows in the view and 50 covered the shift is 2: at m_base 100 the scan goes on at
    // database row 150 and reports it as row 152.
    const int shift = static_cast<int>(m_view.size()) - m_bufCovered;
    const int serverFrom = std::max(m_base + m_bufCovered, from - shift);
    return scanServer(serverFrom, -1, shift);
}

// Returns the row number of the first match without moving to it. onMatch runs while the found
// record still exists, which is the moment to read its values.
int TDataSet::FindRecord(const QString &keyFields, const QVariant &keyValues, TLocateOptions options,
                         const std::function<void(TRecord *)> &onMatch)
{
    CheckActive();
    QList<TField *> fields;
    for (const QString &name : SplitFieldList(keyFields))
        fields << FieldByName(name);
    if (fields.isEmpty())
        throw EDatabaseError(Prefix() + QStringLiteral("No key fields given."));
    QVariantList values;
    // A single key field may be given as a plain value; several need a list with one value per
    // field, in the order of the names.
    if (keyValues.typeId() == QMetaType::QVariantList)
        values = keyValues.toList();
    else
        values << keyValues;
    if (values.size() != fields.size())
        throw EDatabaseError(Prefix() + QStringLiteral("The number of key values does not match the key fields."));
    return ScanRows(0, [&](int, TRecord *rec) {
        if (!RecordMatches(rec, fields, values, options))
            return false;
        if (onMatch)
            onMatch(rec);
        return true;
    });
}

// A pending edit is settled even if nothing is found. Without a match the position stays and no
// scroll event fires.
bool TDataSet::Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options)
{
    CheckActive();
    CheckBrowseMode();
    const int row = FindRecord(keyFields, keyValues, options, nullptr);
    if (row < 0)
        return false;
    Fire(BeforeScroll);
    if (m_random)
        SeekRow(row);
    else
        DoScrollTo(row, false);
    // The flags are cleared even when the match is the first or last row, since they report an
    // attempt to move, not a place.
    m_eof = m_bof = false;
    Fire(AfterScroll);
    return true;
}

// Reads from the first match without moving the cursor, settling an edit or firing scroll events.
// One result field gives its plain value, several give a list in the order of the names, and no
// match gives an invalid QVariant.
QVariant TDataSet::Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields)
{
    const QStringList names = SplitFieldList(resultFields);
    QVariant result;
    FindRecord(keyFields, keyValues, 0, [&](TRecord *rec) {
        // The fields read the found record through the scope for as long as the callback runs.
        Restore<TRecord *> scope(m_scopeRecord, rec);
        if (names.size() == 1) {
            result = FieldByName(names.first())->Value();
            return;
        }
        QVariantList out;
        for (const QString &n : names)
            out << FieldByName(n)->Value();
        result = out;
    });
    return result;
}

// ---- bookmarks ---------------------------------------------------------------------------------------------

TBookmark TDataSet::GetBookmark() const
{
    TBookmark bm;
    if (!Active() || m_cur < 0)
        return bm;
    const TRecord *rec = m_view[static_cast<size_t>(m_cur)];
    bm.rowId = rec->id;
    bm.openCount = m_openCount;
    bm.recNo = m_base + m_cur + 1;
    // A record not yet posted gets no key, so within this opening its row id is what identifies
    // it.
    if (!rec->inserted)
        bm.key = RecordKey(*rec);
    return bm;
}

// Without random access a row that has not been read gives an empty bookmark, as nothing is
// fetched for it.
TBookmark TDataSet::BookmarkOfRow(int row)
{
    TBookmark bm;
    TRecord *rec = Active() ? RecordAtRow(row, false) : nullptr;
    if (!rec)
        return bm;
    bm.rowId = rec->id;
    bm.openCount = m_openCount;
    bm.recNo = row + 1;
    if (!rec->inserted)
        bm.key = RecordKey(*rec);
    return bm;
}

// With random access the range is read by one scan in growing blocks, so a long selection does not
// push the visible pages out of the cache. Fewer bookmarks than asked for come back when the rows
// end.
std::vector<TBookmark> TDataSet::BookmarksOfRows(int first, int count)
{
    std::vector<TBookmark> out;
    if (!Active() || count <= 0 || first < 0)
        return out;
    if (!m_random) {
        for (int row = first; row < first + count && row < static_cast<int>(m_view.size()); ++row)
            out.push_back(BookmarkOfRow(row));
        return out;
    }
    ScanRows(first, [&](int row, TRecord *rec) {
        TBookmark bm;
        bm.rowId = rec->id;
        bm.openCount = m_openCount;
        bm.recNo = row + 1;
        if (!rec->inserted)
            bm.key = RecordKey(*rec);
        out.push_back(bm);
        // Returning true stops the scan as soon as enough rows are collected.
        return static_cast<int>(out.size()) >= count;
    });
    return out;
}

// Tries the cheap ways first: the row id in the buffer, the old row number checked by key, nearby
// rows, then a scan of everything. Gives -1 when the row is not found.
int TDataSet::RowOfBookmark(const TBookmark &bookmark)
{
    if (bookmark.IsEmpty() || !Active())
        return -1;
    if (bookmark.openCount == m_openCount) {
        const int idx = IndexOfRowId(bookmark.rowId);
        if (idx >= 0)
            return m_base + idx;
        // Without random access the rows read in this opening are still in the buffer, so a
        // missing id means the row is gone or hidden by the filter.
        if (!m_random)
            return -1;
        // Random access: the buffer moved since; the row is found by its key (or number) again.
    }
    const int row = bookmark.recNo - 1;
    if (!bookmark.key.isEmpty()) {
        auto matches = [&](TRecord *rec) { return rec && !rec->inserted && RecordKey(*rec) == bookmark.key; };
        if (matches(RecordAtRow(row, true)))
            return row;
        if (m_random) {
            // Inserts and deletes elsewhere usually shift a row a little. With a page size of 100
            // and old row 250, rows 150 to 350 are tried, which touches few pages.
            const int near = std::max(1, PageSize);
            for (int r = std::max(0, row - near); r <= row + near; ++r)
                if (r != row && RecordAtRow(r, false) && matches(RecordAtRow(r, false)))
                    return r;
        }
        return ScanRows(0, [&](int, TRecord *rec) { return matches(rec); });
    }
    // Without a key the row number is the only clue left, so whatever row stands there now is
    // accepted.
    return RecordAtRow(row, true) ? row : -1;
}

// This is a real search and can end in a scan of the whole result, so it is not a cheap test.
bool TDataSet::BookmarkValid(const TBookmark &bookmark)
{
    return RowOfBookmark(bookmark) >= 0;
}

void TDataSet::GotoBookmark(const TBookmark &bookmark)
{
    CheckActive();
    CheckBrowseMode();
    // Looked up after the pending edit is settled, because posting or cancelling can shift the
    // rows.
    const int row = RowOfBookmark(bookmark);
    if (row < 0)
        throw EDatabaseError(Prefix() + QStringLiteral("Record not found."));
    Fire(BeforeScroll);
    if (m_random)
        SeekRow(row);
    else
        DoScrollTo(row, false);
    m_eof = m_bof = false;
    Fire(AfterScroll);
}

// ---- controls ----------------------------------------------------------------------------------------------

void TDataSet::DisableControls()
{
    // Calls nest, so the pending marks are set by the outermost one only.
    if (m_disableCount == 0) {
        m_pendingLayout = false;
        m_pendingChange = true;
    }
    ++m_disableCount;
}

// The outermost call brings the sources up to date with one event, whatever happened in between. A
// call without a matching DisableControls is ignored.
void TDataSet::EnableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount > 0)
        return;
    // State events were held back, but NotifyState compares with the last state a source reported,
    // so links learn the net change.
    for (TDataSource *src : std::list<TDataSource *>(m_sources))
        src->NotifyState();
    if (m_state != dsInactive)
        DataEvent(m_pendingLayout ? deLayoutChange : deDataSetChange);
    m_pendingLayout = false;
    m_pendingChange = false;
}

void TDataSet::DataEvent(int event, TField *field, int info, int count)
{
    // While controls are disabled nothing reaches the sources, including the requests to hand over
    // typed input. A close is remembered as a layout change, since the fields may be new after the
    // next opening.
    if (m_disableCount > 0) {
        if (event == deLayoutChange || (event == deUpdateState && m_state == dsInactive))
            m_pendingLayout = true;
        return;
    }
    if (event == deUpdateState) {
        for (TDataSource *src : std::list<TDataSource *>(m_sources))
            if (std::find(m_sources.begin(), m_sources.end(), src) != m_sources.end())
                src->NotifyState();
        return;
    }
    // A handler may attach, detach or destroy sources while this runs. The loop goes over a copy,
    // and the check skips a source that has left the list in the meantime.
    for (TDataSource *src : std::list<TDataSource *>(m_sources))
        if (std::find(m_sources.begin(), m_sources.end(), src) != m_sources.end())
            src->DataEvent(event, field, info, count);
}

void TDataSet::NotifyRowsInserted(int first, int count)
{
    // Adding m_base turns the position in the view into the row number that links work with. The
    // quiet counter is above zero while a whole view is rebuilt or reloaded.
    if (m_quietRows == 0)
        DataEvent(deRowsInserted, nullptr, m_base + first, count);
}

void TDataSet::NotifyRowsRemoved(int first, int count)
{
    if (m_quietRows == 0)
        DataEvent(deRowsRemoved, nullptr, m_base + first, count);
}

void TDataSet::AttachDataSource(TDataSource *source)
{
    if (std::find(m_sources.begin(), m_sources.end(), source) == m_sources.end())
        m_sources.push_back(source);
}

void TDataSet::DetachDataSource(TDataSource *source)
{
    m_sources.remove(source);
}

// ---- re-reading --------------------------------------------------------------------------------------------

void TDataSet::ReloadRows(bool keepPosition)
{
    // The rows read again raise no notices; one event at the end stands for the whole reload.
    Restore<int> quiet(m_quietRows, m_quietRows + 1);
    // Must be taken before ResetBuffer destroys the current record.
    const TBookmark bm = GetBookmark();
    const std::vector<TFieldDef> oldDefs = m_fieldDefs;
    ResetBuffer();
    m_allFetched = false;
    m_nextBlock = std::max(1, FetchBlockSize);
    m_prevBlock = m_nextBlock;
    m_knownTotal = -1;
    m_ownInserts = m_ownDeletes = 0;
    ++m_openCount;
    InternalRequery();
    // With the same names and types in the same order the TField objects are kept, so pointers and
    // settings held outside survive a refresh. Otherwise they are made anew and links get a layout
    // change.
    bool same = oldDefs.size() == m_fieldDefs.size();
    for (size_t i = 0; same && i < oldDefs.size(); ++i)
        same = oldDefs[i].name == m_fieldDefs[i].name && oldDefs[i].type == m_fieldDefs[i].type;
    if (!same) {
        CreateFields();
        FieldsCreated();
    }
    UpdateRandomMode();
    while (m_view.empty() && FetchBlock()) {
    }
    m_cur = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
    if (keepPosition && !bm.IsEmpty() && m_random) {
        // The record where it was (or near it), else the same row number.
        const int row = bm.recNo - 1;
        int found = -1;
        if (!bm.key.isEmpty()) {
            const int near = std::max(1, PageSize);
            for (int r = std::max(0, row - near); r <= row + near && found < 0; ++r) {
                const TRecord *rec = RecordAtRow(r, false);
                if (rec && RecordKey(*rec) == bm.key)
                    found = r;
            }
        }
        if (RowCount() > 0) {
            // JumpTo clamps the row, so a result that has become shorter ends on its last record.
            JumpTo(found >= 0 ? found : row);
            m_bof = m_eof = false;
        }
    } else if (keepPosition && !bm.IsEmpty()) {
        int idx = -1;
        if (!bm.key.isEmpty()) {
            // Reads on until the key turns up. If the record is gone, the whole result has been
            // read and the first row stays current.
            for (int i = 0; EnsureRow(i); ++i)
                if (RecordKey(*m_view[static_cast<size_t>(i)]) == bm.key) {
                    idx = i;
                    break;
                }
        } else if (EnsureRow(bm.recNo - 1)) {
            idx = bm.recNo - 1;
        }
        if (idx >= 0) {
            m_cur = idx;
            m_bof = m_eof = false;
        }
    }
    DataEvent(same ? deDataSetChange : deLayoutChange);
}

// Reads the result again and goes to its first row, so AfterScroll fires when there is one.
// Refresh tries to keep the position and does not fire it.
void TDataSet::Requery()
{
    CheckActive();
    CheckBrowseMode();
    Fire(BeforeRefresh);
    ReloadRows(false);
    Fire(AfterRefresh);
    if (!m_view.empty())
        Fire(AfterScroll);
}

void TDataSet::Refresh()
{
    CheckActive();
    CheckBrowseMode();
    Fire(BeforeRefresh);
    ReloadRows(true);
    Fire(AfterRefresh);
}

// ---- record scope ------------------------------------------------------------------------------------------

TDataSet::TRecordScope::TRecordScope(TDataSet *ds, int visibleIndex) : m_ds(ds), m_saved(ds->m_scopeRecord)
{
    // Takes a position in the view, not a row number. An index outside the view leaves no scope,
    // so fields then read the current record.
    if (visibleIndex >= 0 && visibleIndex < static_cast<int>(ds->m_view.size()))
        ds->m_scopeRecord = ds->m_view[static_cast<size_t>(visibleIndex)];
    else
        ds->m_scopeRecord = nullptr;
    // An edited current record shows its pending values: it is the same record object.
}

TDataSet::TRecordScope::~TRecordScope()
{
    // Scopes nest and have to end in reverse order, each putting back what it found.
    m_ds->m_scopeRecord = m_saved;
}

TDataSet::TRowScope::TRowScope(TDataSet *ds, int row) : m_ds(ds), m_saved(ds->m_scopeRecord), m_valid(false)
{
    TRecord *rec = nullptr;
    try {
        rec = ds->RecordAtRow(row, false);
    } catch (...) {
        rec = nullptr; // a failed page read shows as an empty row
    }
    m_valid = rec != nullptr;
    // For a row that is not there the scope points at an empty record. Null would make
    // ActiveRecord fall back to the current record and show its values in the wrong row.
    ds->m_scopeRecord = rec ? rec : &ds->m_noRecord;
}

TDataSet::TRowScope::~TRowScope()
{
    m_ds->m_scopeRecord = m_saved;
}

// ---- aggregates --------------------------------------------------------------------------------------------

QVariantList TDataSet::Aggregate(const std::vector<TAggregate> &items)
{
    CheckActive();
    QVariantList out;
    if (items.empty())
        return out;
    // The database can do the work only if it sees the same rows and values: no filter, just data
    // fields of this data set, and no record waiting to be posted.
    bool byDatabase = !m_filtered;
    for (const TAggregate &a : items)
        if (a.Field && (a.Field->DataSet() != this || a.Field->FieldKind() != fkData))
            byDatabase = false;
    // Rows of this data set that the database does not hold yet.
    for (const auto &r : m_rows)
        if (r->inserted)
            byDatabase = false;
    if (byDatabase && InternalAggregate(items, out) && out.size() == static_cast<int>(items.size())) {
        // A count of the rows is the data set's row count as well.
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].Kind == agCount && !items[i].Field && m_knownTotal < 0 && !RowsChangedSinceOpen())
                m_knownTotal = static_cast<int>(out[static_cast<int>(i)].toLongLong());
        return out;
    }
    // An attempt by the database that did not succeed may have left values in the list.
    out.clear();
    // Over the rows.
    struct Acc {
        double sum = 0;
        // Integer sums are kept apart in 64 bits, so they stay exact where a double would round.
        qint64 isum = 0;
        qint64 count = 0;
        QVariant min, max;
    };
    std::vector<Acc> acc(items.size());
    ScanRows(0, [&](int, TRecord *rec) {
        Restore<TRecord *> scope(m_scopeRecord, rec);
        for (size_t i = 0; i < items.size(); ++i) {
            const TAggregate &a = items[i];
            // An item without a field counts rows; one with a field counts the values that are not
            // NULL.
            if (!a.Field) {
                ++acc[i].count;
                continue;
            }
            const QVariant v = a.Field->Value();
            // NULL is left out of both sum and count: 10, NULL and 20 average to 15, not 10.
            if (dbvalue::IsNull(v))
                continue;
            ++acc[i].count;
            if (IsIntegerType(a.Field->DataType()))
                acc[i].isum += v.toLongLong();
            else
                acc[i].sum += v.toDouble();
            if (!acc[i].min.isValid() || QVariant::compare(v, acc[i].min) == QPartialOrdering::Less)
                acc[i].min = v;
            if (!acc[i].max.isValid() || QVariant::compare(v, acc[i].max) == QPartialOrdering::Greater)
                acc[i].max = v;
        }
        // Returning false keeps the scan going to the last row.
        return false;
    });
    for (size_t i = 0; i < items.size(); ++i) {
        const TAggregate &a = items[i];
        const bool integer = a.Field && IsIntegerType(a.Field->DataType());
        switch (a.Kind) {
        case agCount:
            out << QVariant(acc[i].count);
            break;
        case agSum:
            // The sum of no values is NULL, not 0; average, minimum and maximum behave the same
            // way.
            if (acc[i].count == 0)
                out << QVariant();
            else
                out << (integer ? QVariant(acc[i].isum) : QVariant(acc[i].sum));
            break;
        case agAvg:
            // The division is made in double, so the integers 1 and 2 average to 1.5.
            out << (acc[i].count == 0
                        ? QVariant()
                        : QVariant((integer ? static_cast<double>(acc[i].isum) : acc[i].sum) / acc[i].count));
            break;
        case agMin:
            out << acc[i].min;
            break;
        case agMax:
            out << acc[i].max;
            break;
        }
    }
    return out;
}

// ---- TDataLink ----------------------------------------------------------------------------------------------

TDataLink::~TDataLink()
{
    if (m_source)
        m_source->m_links.remove(this);
}

void TDataLink::SetDataSource(TDataSource *source)
{
    if (source == m_source)
        return;
    if (m_source)
        m_source->m_links.remove(this);
    // The link is moved to its new source before ActiveChanged, so the handler already sees the
    // new data set.
    m_source = source;
    if (m_source)
        m_source->m_links.push_back(this);
    ActiveChanged();
}

TDataSet *TDataLink::DataSet() const
{
    return m_source ? m_source->DataSet() : nullptr;
}

// A disabled source reports dsInactive, so its links are inactive even while the data set is open.
bool TDataLink::Active() const
{
    return m_source && m_source->State() != dsInactive;
}

// ---- TDataSource --------------------------------------------------------------------------------------------

TDataSource::~TDataSource()
{
    if (m_dataSet)
        m_dataSet->DetachDataSource(this);
    for (TDataLink *link : std::list<TDataLink *>(m_links)) {
        // Cut before the call, so Active gives false and the link does not reach into the dying
        // source.
        link->m_source = nullptr;
        link->ActiveChanged();
    }
}

// Replacing one open data set by another may leave the state unchanged, and then NotifyState tells
// the links nothing; the change event after it makes them read the new data.
void TDataSource::SetDataSet(TDataSet *dataSet)
{
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet)
        m_dataSet->DetachDataSource(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->AttachDataSource(this);
    NotifyState();
    if (State() != dsInactive)
        DataEvent(deDataSetChange, nullptr, 0, 0);
}

// Disabling looks like a closed data set to the links. Enabling again sends a change event,
// because events in between were dropped.
void TDataSource::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    NotifyState();
    if (State() != dsInactive)
        DataEvent(deDataSetChange, nullptr, 0, 0);
}

// Calculating and filtering show as browsing, so links do not react to states that last for one
// row.
TDataSetState TDataSource::State() const
{
    if (!m_dataSet || !m_enabled)
        return dsInactive;
    const TDataSetState s = m_dataSet->State();
    return s == dsCalcFields || s == dsFilter ? dsBrowse : s;
}

// The first link with a title of its own for the field decides; empty means that none has one.
QString TDataSource::FieldCaption(const TField *field) const
{
    for (const TDataLink *link : m_links) {
        const QString caption = link->FieldCaption(field);
        if (!caption.isEmpty())
            return caption;
    }
    return QString();
}

// Does nothing unless AutoEdit is set and the data set is browsing, so a control may call it with
// each keystroke.
void TDataSource::Edit()
{
    if (AutoEdit && m_dataSet && State() == dsBrowse)
        m_dataSet->Edit();
}

// Compares the state with the one last reported and tells the links what changed: first activity,
// then editing. Going from edit to insert does not count as a change of editing, but OnStateChange
// still fires.
void TDataSource::NotifyState()
{
    const TDataSetState state = State();
    const bool active = state != dsInactive;
    const bool editingBefore = m_lastState == dsEdit || m_lastState == dsInsert;
    const bool editing = state == dsEdit || state == dsInsert;
    const bool changed = state != m_lastState;
    const bool activeChanged = active != m_lastActive;
    // Stored before the callbacks, so a nested call from one of them compares with the new state
    // and does not report the same change twice.
    m_lastState = state;
    m_lastActive = active;
    if (activeChanged)
        for (TDataLink *link : std::list<TDataLink *>(m_links))
            if (std::find(m_links.begin(), m_links.end(), link) != m_links.end())
                link->ActiveChanged();
    if (editing != editingBefore)
        for (TDataLink *link : std::list<TDataLink *>(m_links))
            if (std::find(m_links.begin(), m_links.end(), link) != m_links.end())
                link->EditingChanged();
    if (changed && OnStateChange)
        OnStateChange(this);
}

void TDataSource::DataEvent(int event, TField *field, int info, int count)
{
    if (!m_enabled)
        return;
    // Works on a copy and checks membership before each call, since a link may go away in the
    // callback of another.
    auto each = [this](auto fn) {
        for (TDataLink *link : std::list<TDataLink *>(m_links))
            if (std::find(m_links.begin(), m_links.end(), link) != m_links.end())
                fn(link);
    };
    switch (event) {
    case deFieldChange:
        each([field](TDataLink *l) { l->RecordChanged(field); });
        break;
    case deRecordChange:
        each([](TDataLink *l) { l->RecordChanged(nullptr); });
        break;
    case deDataSetChange:
        each([](TDataLink *l) { l->DataSetChanged(); });
        break;
    case deDataSetScroll:
        each([info](TDataLink *l) { l->DataSetScrolled(info); });
        break;
    case deLayoutChange:
        each([](TDataLink *l) { l->LayoutChanged(); });
        break;
    case deUpdateRecord:
        each([](TDataLink *l) { l->UpdateData(); });
        if (OnUpdateData)
            OnUpdateData(this);
        // This event and deCheckBrowseMode are requests to the links, not news of changed data, so
        // OnDataChange stays silent.
        return;
    case deCheckBrowseMode:
        each([](TDataLink *l) { l->CheckBrowseMode(); });
        return;
    case deRowsInserted:
        each([info, count](TDataLink *l) { l->RowsInserted(info, count); });
        break;
    case deRowsRemoved:
        each([info, count](TDataLink *l) { l->RowsRemoved(info, count); });
        break;
    default:
        return;
    }
    if (OnDataChange)
        OnDataChange(this, event == deFieldChange ? field : nullptr);
}

// The fields live with their data set: a field reads and writes the current record of its data set, and
// the data set makes, lists and notifies its fields (UField.h declares them).

// ---- TField ----------------------------------------------------------------------------------------------

TField::TField(TDataSet *dataSet, const QString &fieldName, TFieldType dataType, int size, TFieldKind kind)
    : m_dataSet(dataSet), m_fieldName(fieldName), m_dataType(dataType), m_size(size), m_kind(kind)
{
}

TField::~TField() = default;

void TField::SetDisplayLabel(const QString &label)
{
    // An unchanged value sends no layout event, which spares the controls a needless rebuild; the
    // other display setters do the same.
    if (label == m_displayLabel)
        return;
    m_displayLabel = label;
    m_dataSet->LayoutChanged();
}

QString TField::Caption() const
{
    // The field is named as the operator sees it titled: by a view that gives it a title of its own (a grid
    // column's), else by its label; a two-level title "A|B" reads "A B".
    for (const TDataSource *source : m_dataSet ? m_dataSet->m_sources : std::list<TDataSource *>()) {
        const QString caption = source->FieldCaption(this);
        if (!caption.isEmpty())
            return caption;
    }
    if (!m_displayLabel.isEmpty())
        return QString(m_displayLabel).replace(QLatin1Char('|'), QLatin1Char(' ')).simplified();
    return m_fieldName;
}

// A negative width means none was set, and the default by type applies.
int TField::DisplayWidth() const
{
    return m_displayWidth >= 0 ? m_displayWidth : DefaultDisplayWidth();
}

int TField::DefaultDisplayWidth() const
{
    if (IsStringType(m_dataType) && m_size > 0)
        return m_size;
    return 10;
}

void TField::SetDisplayWidth(int width)
{
    if (width == m_displayWidth)
        return;
    m_displayWidth = width;
    m_dataSet->LayoutChanged();
}

void TField::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    m_dataSet->LayoutChanged();
}

void TField::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
}

void TField::SetAlignment(TAlignment alignment)
{
    // Marked even when the value stays the same, so an explicit choice can be told from the
    // default.
    m_alignmentSet = true;
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    m_dataSet->LayoutChanged();
}

void TField::SetDisplayFormat(const QString &format)
{
    if (format == m_displayFormat)
        return;
    m_displayFormat = format;
    m_dataSet->LayoutChanged();
}

// Sends no layout event, unlike the display format, because it affects only the text used for
// editing.
void TField::SetEditFormat(const QString &format)
{
    m_editFormat = format;
}

QVariant TField::Value() const
{
    return m_dataSet->GetFieldValue(this);
}

bool TField::IsNull() const
{
    return dbvalue::IsNull(Value());
}

QVariant TField::OldValue() const
{
    return m_dataSet->GetOldFieldValue(this);
}

// Brings a value to the form the field's type is stored in, or throws an error that names the
// field by its caption. SetValue sends values through here, so a bad one is refused before the
// record is touched.
QVariant TField::Convert(const QVariant &value) const
{
    bool ok = true;
    const QVariant v = dbvalue::ToCanonical(value, m_dataType, &ok);
    if (!ok)
        throw EFieldError(InvalidFieldValueText(value.toString(), m_dataType, Caption()), m_fieldName);
    return v;
}

void TField::SetValue(const QVariant &value)
{
    m_dataSet->SetFieldValue(this, Convert(value));
}

// Uses the edit form of the text and does not ask OnGetText; NULL gives an empty string.
QString TField::AsString() const
{
    const QVariant v = Value();
    if (dbvalue::IsNull(v))
        return QString();
    return DefaultText(v, false);
}

void TField::SetAsString(const QString &value)
{
    // Empty input in a number, date or other field that is not text means NULL; in a text field it
    // is passed on as a text.
    if (value.isEmpty() && !IsStringType(m_dataType) && m_dataType != ftMemo && m_dataType != ftWideMemo)
        SetValue(QVariant());
    else
        SetValue(value);
}

// Cuts the 64-bit value down to an int, so wide values should be read with AsLargeInt.
int TField::AsInteger() const
{
    return static_cast<int>(AsLargeInt());
}

// NULL reads as 0 here, and as 0.0, false or an invalid date in the sister methods; IsNull tells
// the difference. A value that does not convert throws.
qint64 TField::AsLargeInt() const
{
    const QVariant v = Value();
    if (dbvalue::IsNull(v))
        return 0;
    bool ok = true;
    const QVariant c = dbvalue::ToCanonical(v, ftLargeint, &ok);
    if (!ok)
        throw EDatabaseError(InvalidFieldValueText(v.toString(), ftLargeint, Caption()));
    return c.toLongLong();
}

void TField::SetAsInteger(qint64 value)
{
    SetValue(qlonglong(value));
}

double TField::AsFloat() const
{
    const QVariant v = Value();
    if (dbvalue::IsNull(v))
        return 0.0;
    bool ok = true;
    const QVariant c = dbvalue::ToCanonical(v, ftFloat, &ok);
    if (!ok)
        throw EDatabaseError(InvalidFieldValueText(v.toString(), ftFloat, Caption()));
    return c.toDouble();
}

void TField::SetAsFloat(double value)
{
    SetValue(value);
}

// Reading and writing round in the same way, so a value set through SetAsCurrency reads back
// unchanged by a second rounding.
double TField::AsCurrency() const
{
    return dbfmt::RoundTo(AsFloat(), 4);
}

void TField::SetAsCurrency(double value)
{
    SetValue(dbfmt::RoundTo(value, 4));
}

bool TField::AsBoolean() const
{
    const QVariant v = Value();
    if (dbvalue::IsNull(v))
        return false;
    bool ok = true;
    const QVariant c = dbvalue::ToCanonical(v, ftBoolean, &ok);
    if (!ok)
        throw EDatabaseError(InvalidFieldValueText(v.toString(), ftBoolean, Caption()));
    return c.toBool();
}

void TField::SetAsBoolean(bool value)
{
    SetValue(value);
}

QDateTime TField::AsDateTime() const
{
    const QVariant v = Value();
    if (dbvalue::IsNull(v))
        return QDateTime();
    bool ok = true;
    const QVariant c = dbvalue::ToCanonical(v, ftDateTime, &ok);
    if (!ok)
        throw EDatabaseError(InvalidFieldValueText(v.toString(), ftDateTime, Caption()));
    return c.toDateTime();
}

void TField::SetAsDateTime(const QDateTime &value)
{
    // An invalid date is stored as NULL.
    SetValue(value.isValid() ? QVariant(value) : QVariant());
}

QByteArray TField::AsBytes() const
{
    const QVariant v = Value();
    if (dbvalue::IsNull(v))
        return QByteArray();
    // A value that is not held as bytes is given as its text in UTF-8.
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return v.toString().toUtf8();
}

void TField::SetAsBytes(const QByteArray &value)
{
    SetValue(value);
}

// The plain text of a value that is not NULL; field kinds replace it with their own formatting.
// Callers check for NULL first.
QString TField::DefaultText(const QVariant &value, bool /*displayText*/) const
{
    if (value.typeId() == QMetaType::QDateTime)
        return dbfmt::DateTimeToStorage(value.toDateTime());
    return value.toString();
}

namespace {
// A field's display or edit text: what its get-text handler gives when one is assigned and not already
// running (a handler that reads its own field's text gets the field's own text), else `ownText` of the
// value, empty for NULL. `inHandler` is the field's mark of a running handler.
template <typename OwnText> QString FieldText(const TField &field, bool &inHandler, bool displayText, OwnText ownText)
{
    if (field.OnGetText && !inHandler) {
        QString text;
        // The mark is taken back even if the handler throws; otherwise the field would ignore its
        // handler from then on.
        const Restore<bool> running(inHandler, true);
        field.OnGetText(const_cast<TField *>(&field), text, displayText);
        return text;
    }
    const QVariant v = field.Value();
    return dbvalue::IsNull(v) ? QString() : ownText(v);
}
} // namespace

QString TField::DisplayText() const
{
    return FieldText(*this, m_inGetText, true, [this](const QVariant &v) { return DefaultText(v, true); });
}

QString TField::Text() const
{
    return FieldText(*this, m_inGetText, false, [this](const QVariant &v) { return DefaultText(v, false); });
}

// An OnSetText handler replaces the storing, so it has to set the value itself.
void TField::SetText(const QString &text)
{
    if (OnSetText)
        OnSetText(this, text);
    else
        SetAsString(text);
}

// A calculated field counts as writable only while OnCalcFields runs. For a data field its own
// read-only mark goes before the answer of the data set.
bool TField::CanModify() const
{
    if (m_readOnly)
        return false;
    if (m_kind == fkCalculated)
        return m_dataSet->State() == dsCalcFields;
    return m_dataSet->CanModify();
}

// ---- kinds -------------------------------------------------------------------------------------------------

QString TIntegerField::DefaultText(const QVariant &value, bool displayText) const
{
    // Without a format the number is printed from its 64-bit value with all digits; a format works
    // on a double.
    const QString format = displayText ? DisplayFormat() : EditFormat();
    if (!format.isEmpty())
        return dbfmt::FormatFloat(format, static_cast<double>(value.toLongLong()));
    return QString::number(value.toLongLong());
}

// A format goes first, then the Currency style, then plain output. The edit text of a currency has
// no thousands separators, so it can be typed back as a number.
QString TFloatField::DefaultText(const QVariant &value, bool displayText) const
{
    const double v = value.toDouble();
    const QString format = displayText ? DisplayFormat() : EditFormat();
    if (!format.isEmpty())
        return dbfmt::FormatFloat(format, v);
    if (Currency)
        return dbfmt::FormatFloat(displayText ? QStringLiteral("#,##0.00") : QStringLiteral("0.00"), v);
    // Precision counts significant digits, not decimals: with 3, 1234.5 becomes 1.23e+03.
    return QString::number(v, 'g', Precision);
}

TCurrencyField::TCurrencyField(TDataSet *dataSet, const QString &fieldName, TFieldType dataType, int size,
                               TFieldKind kind)
    : TFloatField(dataSet, fieldName, dataType, size, kind)
{
    Currency = true;
}

void TBooleanField::SetDisplayValues(const QString &values)
{
    m_displayValues = values;
    DataSet()->LayoutChanged();
}

QString TBooleanField::DefaultText(const QVariant &value, bool displayText) const
{
    const QStringList parts = m_displayValues.split(QLatin1Char(';'));
    // Missing parts fall back to the standard words: "Yes;No" gives both texts, while "Yes" alone
    // gives "Yes" and "False".
    const QString yes = parts.value(0, QStringLiteral("True"));
    const QString no = parts.value(1, QStringLiteral("False"));
    (void)displayText;
    return value.toBool() ? yes : no;
}

// An explicit format wins, then the field's type. Without either the value decides, so a date and
// time field leaves out the part that carries nothing.
QString TDateTimeField::DefaultText(const QVariant &value, bool displayText) const
{
    const QDateTime dt = value.toDateTime();
    const QString format = displayText ? DisplayFormat() : EditFormat();
    if (!format.isEmpty())
        return dbfmt::FormatDateTime(format, dt);
    if (DataType() == ftDate)
        return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
    if (DataType() == ftTime)
        return dt.time().toString(QStringLiteral("HH:mm:ss"));
    // Tested before midnight, so a pure time of 00:00 shows as a time and not as the zero day.
    if (dt.date() == dbfmt::DayZero())
        return dt.time().toString(QStringLiteral("HH:mm:ss"));
    if (dt.time() == QTime(0, 0))
        return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
    return dbfmt::DateTimeToStorage(dt);
}

QString TBlobField::DefaultText(const QVariant &value, bool displayText) const
{
    // The display text is a fixed placeholder, so a grid does not decode large contents; the edit
    // text reads the bytes as UTF-8.
    if (displayText)
        return QStringLiteral("(BLOB)");
    return QString::fromUtf8(value.toByteArray());
}

QString TMemoField::DefaultText(const QVariant &value, bool /*displayText*/) const
{
    return value.toString();
}

// Picks the class for a type and passes the type on, so ftWord and ftBytes keep their own DataType
// although they share a class with others. A type not listed becomes a string field, and ftUnknown
// is turned into ftString.
std::unique_ptr<TField> CreateField(TDataSet *dataSet, const QString &name, TFieldType type, int size, TFieldKind kind)
{
    switch (type) {
    case ftGuid:
        return std::make_unique<TGuidField>(dataSet, name, type, size, kind);
    case ftSmallint:
        return std::make_unique<TSmallintField>(dataSet, name, type, size, kind);
    case ftInteger:
    case ftWord:
        return std::make_unique<TIntegerField>(dataSet, name, type, size, kind);
    case ftLargeint:
        return std::make_unique<TLargeintField>(dataSet, name, type, size, kind);
    case ftAutoInc:
        return std::make_unique<TAutoIncField>(dataSet, name, type, size, kind);
    case ftBoolean:
        return std::make_unique<TBooleanField>(dataSet, name, type, size, kind);
    case ftFloat:
        return std::make_unique<TFloatField>(dataSet, name, type, size, kind);
    case ftCurrency:
        return std::make_unique<TCurrencyField>(dataSet, name, type, size, kind);
    case ftBCD:
        return std::make_unique<TBCDField>(dataSet, name, type, size, kind);
    case ftDate:
        return std::make_unique<TDateField>(dataSet, name, type, size, kind);
    case ftTime:
        return std::make_unique<TTimeField>(dataSet, name, type, size, kind);
    case ftDateTime:
        return std::make_unique<TDateTimeField>(dataSet, name, type, size, kind);
    case ftMemo:
        return std::make_unique<TMemoField>(dataSet, name, type, size, kind);
    case ftWideMemo:
        return std::make_unique<TWideMemoField>(dataSet, name, type, size, kind);
    case ftBlob:
    case ftBytes:
        return std::make_unique<TBlobField>(dataSet, name, type, size, kind);
    case ftGraphic:
        return std::make_unique<TGraphicField>(dataSet, name, type, size, kind);
    default:
        return std::make_unique<TStringField>(dataSet, name, type == ftUnknown ? ftString : type, size, kind);
    }
}

// ---- TFields -------------------------------------------------------------------------------------------------

TField *TFields::Fields(int index) const
{
    if (index < 0 || index >= Count())
        throw EDatabaseError(QStringLiteral("Field index %1 out of range.").arg(index));
    return m_items[static_cast<size_t>(index)].get();
}

// The search ignores case and surrounding blanks, and gives null for an unknown name.
TField *TFields::FindField(const QString &name) const
{
    return m_byName.value(name.trimmed().toLower(), nullptr);
}

void TFields::Add(std::unique_ptr<TField> field)
{
    const QString key = field->FieldName().toLower();
    // When a result has two columns of the same name, the first one is found by name; the second
    // can still be reached by its index.
    if (!m_byName.contains(key))
        m_byName.insert(key, field.get());
    m_items.push_back(std::move(field));
}

void TFields::Clear()
{
    // The name table holds raw pointers into m_items, so it is emptied before the fields are
    // destroyed.
    m_byName.clear();
    m_items.clear();
}
