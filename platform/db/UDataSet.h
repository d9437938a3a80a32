#pragma once
// The data set: an open result with a current record, states (inactive, browse, edit, insert), the
// classic navigation, editing with Before/After events and post errors, filters, bookmarks, locate and
// lookup, calculated fields, controls that can be held, and data sources that tell data-aware views
// (grids, edits, the item model) what changed.
//
// Rows are fetched in blocks as they are needed (moving past the last fetched row, Locate, Last,
// the item model's fetchMore), so opening a large result reads only its first block. RecordCount asks
// the database for the count while not every row has been fetched.
//
// Random access (RandomAccess set before opening, for grids over large results): the data set then
// holds a window of the result around its current record instead of every row from the first one.
// Moving far (Last, RecNo, a bookmark, Locate) reads a block around the target; the window stays
// bounded while the data set has no posted inserts or deletes of its own; views read the rows they
// show through a bounded page cache (TRowScope). Rows are numbered over the whole result (RecNo,
// RowCount, CurrentRow), so the current-record semantics stay those of a data set that read every row.
//
// A data set belongs to one thread (the one that opens it); so do its fields and data sources.
#include "platform/db/UDbCommon.h"
#include "platform/db/UField.h"

#include <QSet>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <vector>

class TDataSource;
class TADOConnection;
class TFilterExpr;

// One buffered row.
struct TRecord {
    quint64 id = 0;               // identity for bookmarks
    std::vector<QVariant> values; // by field index (data fields, then calculated fields)
    bool inserted = false;        // a new row not yet posted
    bool fromServer = false;      // read from the database (random access: counts in the rows the buffer covers)
};

// A value computed over every row of a data set (grid footers).
enum TAggregateKind { agSum, agCount, agAvg, agMin, agMax };
struct TAggregate {
    TAggregateKind Kind = agCount;
    TField *Field = nullptr; // null with agCount: the number of rows
};

class TDataSet {
public:
    TDataSet();
    virtual ~TDataSet();
    TDataSet(const TDataSet &) = delete;
    TDataSet &operator=(const TDataSet &) = delete;

    QString Name; // used in messages ("tbuser: Field 'x' not found.")

    // ---- opening and state ----
    bool Active() const { return m_state != dsInactive; }
    void SetActive(bool value);
    void Open();
    void Close(); // discards a pending edit
    TDataSetState State() const { return m_state; }
    bool IsEmpty();
    bool Modified() const { return m_modified; }
    virtual bool CanModify() const { return !ReadOnly; }
    bool ReadOnly = false;

    // ---- fields ----
    const TFields &Fields() const { return m_fields; }
    int FieldCount() const { return m_fields.Count(); }
    TField *FindField(const QString &name) const;   // ignoring case; null when absent
    TField *FieldByName(const QString &name) const; // raises "<Name>: Field 'x' not found."
    void GetFieldNames(QStringList &list) const;
    QVariant FieldValues(const QString &name) const { return FieldByName(name)->Value(); }
    // A calculated field, kept across openings; OnCalcFields fills it.
    void AddCalcField(const QString &name, TFieldType type, int size = 0);
    void ClearCalcFields();

    // ---- navigation ----
    void First();
    void Last(); // fetches every row
    void Next();
    void Prior();
    int MoveBy(int distance); // returns the distance moved
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    int RecNo() const; // 1-based over the whole result; 0 when there is no current record
    void SetRecNo(int recNo);
    int RecordCount(); // every row of the result (through the filter when filtered)

    // ---- editing ----
    void Edit();   // on an empty data set: Insert
    void Insert(); // a new record before the current one
    void Append(); // a new record after the last one (fetches every row)
    void Post();
    void Cancel();
    void Delete();          // of the current record (cancels a pending insert)
    void CheckBrowseMode(); // posts a modified pending record, cancels an unmodified one
    void UpdateRecord();    // asks the views to write their pending edits into the fields

    // ---- searching ----
    // Moves to the first record whose key fields ("A;B") equal the values (one value, or a QVariantList);
    // true when found; the position stays when not.
    bool Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options = 0);
    // The result field value(s) of the first matching record without moving; NULL when none matches.
    QVariant Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields);

    // ---- filtering ----
    // A simple condition over the fields: comparisons (= <> < > <= >=, LIKE with * or %, IS [NOT] NULL)
    // joined by AND/OR/NOT and parentheses; texts in quotes ('it''s'), numbers, dates as #yyyy-mm-dd#.
    // Texts compare ignoring case.
    QString Filter() const { return m_filterText; }
    void SetFilter(const QString &filter);
    bool Filtered() const { return m_filtered; }
    void SetFiltered(bool filtered);
    TFilterRecordEvent OnFilterRecord; // applies together with Filter while Filtered

    // ---- bookmarks ----
    TBookmark GetBookmark() const;
    void GotoBookmark(const TBookmark &bookmark);
    void FreeBookmark(TBookmark &bookmark) { bookmark = TBookmark(); }
    bool BookmarkValid(const TBookmark &bookmark);
    TBookmark Bookmark() const { return GetBookmark(); }
    void SetBookmark(const TBookmark &bookmark) { GotoBookmark(bookmark); }

    // ---- views ----
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    // Re-reads the result from the database: Requery goes to the first record, Refresh keeps the
    // current one where it can. A pending edit is posted or cancelled first.
    void Requery();
    void Refresh();

    // ---- fetching ----
    int FetchBlockSize = 200; // rows of the first block, later blocks grow; 0 or less: every row at opening
    bool AllFetched() const { return m_allFetched; }
    int FetchedRowCount() const { return static_cast<int>(m_rows.size()); } // rows read so far
    void FetchAll();
    bool FetchMore(); // reads the next block; false when none was left

    // ---- random access ----
    // Set before opening. Takes effect when the back end can read ranges of rows and the data set is not
    // filtered (a filter reads from the first row again).
    bool RandomAccess = false;
    bool RandomAccessActive() const { return m_random; }
    int PageSize = 100;       // rows of a page of the view cache
    int MaxCachedPages = 40;  // pages kept; the least recently used page goes first
    int MaxBufferRows = 2000; // the window around the current record (without own inserts or deletes)
    quint64 RowsRead() const { return m_rowsRead; } // rows read from the database since opening
    int CachedPageCount() const { return static_cast<int>(m_pages.size()); }

    // ---- aggregates ----
    // The values over every row of the result (the filtered rows while filtered): sums and averages as
    // numbers (NULL when there is no value), counts as integers. The database computes them when the back
    // end can (no filter, data fields only), so a large result is not read for them; a pending edit that
    // is not posted yet does not count then.
    QVariantList Aggregate(const std::vector<TAggregate> &items);

    // ---- events ----
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent BeforeRefresh, AfterRefresh;
    TDataSetNotifyEvent OnNewRecord;
    TDataSetNotifyEvent OnCalcFields;
    TDataSetErrorEvent OnPostError, OnDeleteError;
    bool AutoCalcFields = true;

    // ---- for views: rows numbered over the result ----
    // The rows a view shows: every row of the result in random access, else the rows read so far.
    int RowCount();
    int CurrentRow() const { return m_cur < 0 ? -1 : m_base + m_cur; } // 0-based, -1 when none
    // True when the row can be read without asking the database (buffered or in the page cache).
    bool RowAvailable(int row) const;
    // A bookmark of any row (the current one stays); empty outside the rows.
    TBookmark BookmarkOfRow(int row);
    // Bookmarks of `count` rows from `first` on (random access reads them in growing blocks).
    std::vector<TBookmark> BookmarksOfRows(int first, int count);
    // While it lives, the fields read the given row (0-based over the result; a row outside the result
    // reads as NULL); in random access it may read a page. No events; the current record stays.
    class TRowScope {
    public:
        TRowScope(TDataSet *ds, int row);
        ~TRowScope();
        TRowScope(const TRowScope &) = delete;
        TRowScope &operator=(const TRowScope &) = delete;
        bool Valid() const { return m_valid; }

    private:
        TDataSet *m_ds;
        TRecord *m_saved;
        bool m_valid;
    };

    // ---- the buffered records in order (all rows read so far; a window of them in random access) ----
    int VisibleRecordCount() const { return static_cast<int>(m_view.size()); }
    int CurrentIndex() const { return m_cur; } // 0-based among the buffered records, -1 when none
    // While it lives, the fields read the given visible record (no events; the current record stays).
    class TRecordScope {
    public:
        TRecordScope(TDataSet *ds, int visibleIndex);
        ~TRecordScope();
        TRecordScope(const TRecordScope &) = delete;
        TRecordScope &operator=(const TRecordScope &) = delete;

    private:
        TDataSet *m_ds;
        TRecord *m_saved;
    };

    // ---- used by fields and data sources ----
    void SetFieldValue(TField *field, const QVariant &value);
    QVariant GetFieldValue(const TField *field) const;
    QVariant GetOldFieldValue(const TField *field) const;
    void LayoutChanged();
    void AttachDataSource(TDataSource *source);
    void DetachDataSource(TDataSource *source);
    virtual void ConnectionDestroyed(TADOConnection *) {}

protected:
    // A column of the result, as the back end describes it.
    struct TFieldDef {
        QString name;
        TFieldType type = ftUnknown;
        int size = 0;
        bool required = false;
        bool readOnly = false;
    };

    // Back-end hooks. InternalOpen sets the field definitions (SetFieldDefs) and reads nothing yet.
    virtual void InternalOpen() = 0;
    virtual void InternalClose() {}
    // Appends up to maxRows rows with AddFetchedRow; returns false when the result had no more rows.
    virtual bool InternalFetch(int maxRows) = 0;
    virtual void InternalPost(TRecord &record, bool inserting) = 0;
    virtual void InternalDelete(TRecord &record) = 0;
    // The number of rows of the whole result (used while not every row is fetched).
    virtual int InternalRecordCount();
    // Re-runs the statement for Requery/Refresh (the field definitions may stay as they are).
    virtual void InternalRequery()
    {
        InternalClose();
        InternalOpen();
    }
    // The key values of a record (for bookmarks that survive a re-read); empty when unknown.
    virtual QVariantList RecordKey(const TRecord &) const { return QVariantList(); }
    // Called after the fields are made and before AfterOpen.
    virtual void FieldsCreated() {}
    // Random access: whether the back end can read ranges, and reading `maxRows` rows after `offset`
    // rows of the result into `rows` (values by data field index); false when it cannot.
    virtual bool CanFetchRange() const { return false; }
    virtual bool InternalFetchRange(int offset, int maxRows, std::vector<std::vector<QVariant>> &rows) { return false; }
    // The aggregates by the database (one value per item); false when the back end cannot compute them.
    virtual bool InternalAggregate(const std::vector<TAggregate> &items, QVariantList &out) { return false; }

    void SetFieldDefs(const std::vector<TFieldDef> &defs);
    const std::vector<TFieldDef> &FieldDefs() const { return m_fieldDefs; }
    // Adds a fetched row (values by data field index, already in the fields' value forms).
    void AddFetchedRow(std::vector<QVariant> values);
    TRecord *ActiveRecord() const;
    void DataEvent(int event, TField *field = nullptr, int info = 0, int count = 0);
    QString Prefix() const { return Name.isEmpty() ? QString() : Name + QStringLiteral(": "); }
    void CheckActive() const;
    // Re-reads after the statement changed without closing (master–detail, Requery).
    void ReloadRows(bool keepPosition);
    bool RowsChangedSinceOpen() const { return m_ownInserts != 0 || m_ownDeletes != 0; }
    int OwnRowBalance() const { return m_ownInserts - m_ownDeletes; }
    int OwnDeletes() const { return m_ownDeletes; }
    // During an edit or insert: whether a field was given a value, and the record before the edit.
    bool FieldAssigned(int index) const
    {
        return index < static_cast<int>(m_assigned.size()) && m_assigned[static_cast<size_t>(index)];
    }
    const std::vector<QVariant> &SavedValues() const { return m_savedValues; }
    int DataFieldCount() const { return static_cast<int>(m_fieldDefs.size()); }

private:
    friend class TField;
    friend class TDataSource;
    friend class TRecordScope;
    friend class TRowScope;

    struct Page {
        std::vector<std::unique_ptr<TRecord>> rows;
        quint64 used = 0;
    };

    struct CalcDef {
        QString name;
        TFieldType type;
        int size;
    };

    void SetState(TDataSetState state);
    void CreateFields();
    void DestroyFields();
    bool EnsureRow(int visibleIndex); // fetches until the visible row exists
    bool FetchBlock();
    bool PassesFilter(TRecord *record);
    void RebuildView(TRecord *keep);
    void CalculateFields(TRecord *record);
    void ResetBuffer();
    void DoScrollTo(int index, bool fireEvents);
    void BeginInsertAppend(bool append);
    void CheckRequiredFields();
    void CheckTextLengths();
    bool RecordMatches(TRecord *record, const QList<TField *> &fields, const QVariantList &values,
                       TLocateOptions options);
    // The first row (0-based over the result) whose key fields match, -1 when none; onMatch sees its record.
    int FindRecord(const QString &keyFields, const QVariant &keyValues, TLocateOptions options,
                   const std::function<void(TRecord *)> &onMatch);
    // Calls fn with each row from `from` on, in order, until it returns true; returns that row or -1.
    // Random access reads the rows outside the buffer in growing blocks that are not kept.
    int ScanRows(int from, const std::function<bool(int, TRecord *)> &fn);
    int RowOfBookmark(const TBookmark &bookmark);
    std::unique_ptr<TRecord> MakeRecord(std::vector<QVariant> values);
    // The record of a row: buffered, else (random access) from the page cache; null outside the rows.
    // With fetch, sequential reading reads on up to the row.
    TRecord *RecordAtRow(int row, bool fetch);
    // Random access.
    bool FetchBlockRandom();
    void SeekRow(int row); // makes the row current (no events but the scroll notification)
    void JumpTo(int row);
    void PrependBlock();
    void TrimBuffer();
    void ClearPages();
    bool OwnChangesSinceCount() const { return m_ownInserts != 0 || m_ownDeletes != 0; }
    int ServerRowOf(int row) const;
    void NotifyScrolledFrom(int oldRow);
    void UpdateRandomMode() { m_random = RandomAccess && !m_filtered && CanFetchRange(); }
    int IndexOfRecord(const TRecord *record) const;
    int IndexOfRowId(quint64 id) const;
    void Fire(const TDataSetNotifyEvent &ev)
    {
        if (ev)
            ev(this);
    }
    void NotifyRowsInserted(int first, int count);
    void NotifyRowsRemoved(int first, int count);

    TDataSetState m_state = dsInactive;
    TFields m_fields;
    std::vector<TFieldDef> m_fieldDefs;
    std::vector<CalcDef> m_calcDefs;
    std::deque<std::unique_ptr<TRecord>> m_rows; // fetched rows in result order
    std::vector<TRecord *> m_view;               // the rows that pass the filter
    int m_cur = -1;
    bool m_eof = true;
    bool m_bof = true;
    bool m_allFetched = true;
    int m_nextBlock = 0;
    quint64 m_nextRowId = 1;
    quint64 m_openCount = 0;
    int m_knownTotal = -1; // row count of the whole result from the database, -1 = not asked
    int m_ownInserts = 0, m_ownDeletes = 0;
    quint64 m_rowsRead = 0;

    // Random access: the buffer holds rows [m_base, m_base + m_view.size()) of the result; it covers
    // m_bufCovered rows of the database's result from row m_base on (own inserts and deletes make the
    // difference). Rows before the buffer are the database's rows of the same number.
    bool m_random = false;
    int m_base = 0;
    int m_prevBlock = 1; // rows of the next block read before the window
    int m_bufCovered = 0;
    std::map<int, Page> m_pages; // by page number over the database's result
    quint64 m_pageClock = 0;
    TRecord m_noRecord; // what a row scope outside the rows reads (no values)

    // Editing.
    std::vector<QVariant> m_savedValues; // the record before the edit
    std::vector<bool> m_assigned;        // fields given a value in this edit or insert
    bool m_modified = false;
    TRecord *m_scopeRecord = nullptr; // TRecordScope / calculation / filter target

    // Filter.
    QString m_filterText;
    bool m_filtered = false;
    std::shared_ptr<TFilterExpr> m_filterExpr;

    // Views.
    int m_disableCount = 0;
    bool m_pendingChange = false;
    bool m_pendingLayout = false;
    std::list<TDataSource *> m_sources;
    int m_quietRows = 0; // row notifications held while the whole view is rebuilt
};

// Data events sent to data sources and their links.
enum TDataEvent {
    deFieldChange,     // a field of the current record changed (field given)
    deRecordChange,    // the current record's values changed as a whole
    deDataSetChange,   // the rows changed (open, refresh, filter, post, delete)
    deDataSetScroll,   // the current record moved (info = distance)
    deLayoutChange,    // fields or their display settings changed
    deUpdateRecord,    // views: write your pending edits into the fields
    deUpdateState,     // the state changed
    deCheckBrowseMode, // a pending edit is about to be posted or cancelled
    deRowsInserted,    // rows were added to the visible records (info = first, count in DataEventCount)
    deRowsRemoved,     // rows were removed from the visible records
};

// An observer of a data source (grids, data-aware controls, the item model, master–detail links).
class TDataLink {
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink &) = delete;
    TDataLink &operator=(const TDataLink &) = delete;

    TDataSource *DataSource() const { return m_source; }
    void SetDataSource(TDataSource *source);
    TDataSet *DataSet() const;
    bool Active() const;

protected:
    friend class TDataSource;
    virtual void ActiveChanged() {}
    virtual void DataSetChanged() {}
    virtual void DataSetScrolled(int /*distance*/) {}
    virtual void RecordChanged(TField * /*field*/) {}
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void EditingChanged() {}
    virtual void UpdateData() {}
    virtual void CheckBrowseMode() {}
    // Visible rows [first, first + count) were added or removed (already done when this is called).
    virtual void RowsInserted(int /*first*/, int /*count*/) { DataSetChanged(); }
    virtual void RowsRemoved(int /*first*/, int /*count*/) { DataSetChanged(); }
    // The title under which the view shows the field; empty when it gives it none of its own.
    virtual QString FieldCaption(const TField * /*field*/) const { return QString(); }

private:
    TDataSource *m_source = nullptr;
};

// Connects a data set to data-aware views and reports its state and data changes.
class TDataSource {
public:
    TDataSource() = default;
    explicit TDataSource(TDataSet *dataSet) { SetDataSet(dataSet); }
    ~TDataSource();
    TDataSource(const TDataSource &) = delete;
    TDataSource &operator=(const TDataSource &) = delete;

    QString Name;
    TDataSet *DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet *dataSet);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool AutoEdit = true;
    // The data set's state; dsInactive when there is none or the source is disabled.
    TDataSetState State() const;
    // Puts the data set into edit state when AutoEdit allows (views call it before changing a field).
    void Edit();

    TDataSourceNotifyEvent OnStateChange;
    TDataChangeEvent OnDataChange;
    TDataSourceNotifyEvent OnUpdateData;

    // The title under which the first of its views that titles the field shows it; empty when none does.
    QString FieldCaption(const TField *field) const;

private:
    friend class TDataSet;
    friend class TDataLink;
    void DataEvent(int event, TField *field, int info, int count);
    void NotifyState();
    std::list<TDataLink *> m_links;
    TDataSet *m_dataSet = nullptr;
    bool m_enabled = true;
    TDataSetState m_lastState = dsInactive;
    bool m_lastActive = false;
};
