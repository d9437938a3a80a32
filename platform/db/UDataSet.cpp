#include "UDataSet.h"

#include "UDbFormat.h"
#include "UFilterExpr.h"
#include "UParameters.h"

#include <algorithm>

namespace {
constexpr int kMaxBlock = 65536;

// Restores a member on scope exit.
template <typename T> class Restore {
public:
    Restore(T &ref, T value) : m_ref(ref), m_old(ref) { m_ref = value; }
    ~Restore() { m_ref = m_old; }

private:
    T &m_ref;
    T m_old;
};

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
        src->m_dataSet = nullptr;
        src->NotifyState();
    }
    m_sources.clear();
}

void TDataSet::CheckActive() const
{
    if (m_state == dsInactive)
        throw EDatabaseError(Prefix() + QStringLiteral("Cannot perform this operation on a closed dataset"));
}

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

void TDataSet::Open()
{
    if (Active())
        return;
    Fire(BeforeOpen);
    ResetBuffer();
    m_allFetched = false;
    m_nextBlock = std::max(1, FetchBlockSize);
    m_knownTotal = -1;
    m_ownInserts = m_ownDeletes = 0;
    ++m_openCount;
    try {
        InternalOpen();
        CreateFields();
        FieldsCreated();
        while (m_view.empty() && FetchBlock()) {
        }
    } catch (...) {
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

void TDataSet::Close()
{
    if (!Active())
        return;
    Fire(BeforeClose);
    SetState(dsInactive);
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

void TDataSet::ResetBuffer()
{
    m_view.clear();
    m_rows.clear();
    m_cur = -1;
    m_eof = m_bof = true;
    m_savedValues.clear();
    m_assigned.clear();
    m_modified = false;
    m_scopeRecord = nullptr;
}

bool TDataSet::IsEmpty()
{
    if (!Active())
        return true;
    EnsureRow(0);
    return m_view.empty();
}

// ---- fields ------------------------------------------------------------------------------------------------

void TDataSet::SetFieldDefs(const std::vector<TFieldDef> &defs) { m_fieldDefs = defs; }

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

void TDataSet::DestroyFields() { m_fields.Clear(); }

TField *TDataSet::FindField(const QString &name) const { return m_fields.FindField(name); }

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

TRecord *TDataSet::ActiveRecord() const
{
    if (m_scopeRecord)
        return m_scopeRecord;
    if (m_cur >= 0 && m_cur < static_cast<int>(m_view.size()))
        return m_view[static_cast<size_t>(m_cur)];
    return nullptr;
}

QVariant TDataSet::GetFieldValue(const TField *field) const
{
    const TRecord *rec = ActiveRecord();
    if (!rec || field->Index() >= static_cast<int>(rec->values.size()))
        return QVariant();
    return rec->values[static_cast<size_t>(field->Index())];
}

QVariant TDataSet::GetOldFieldValue(const TField *field) const
{
    const TRecord *rec = ActiveRecord();
    if (!rec)
        return QVariant();
    if (!m_scopeRecord && m_state == dsEdit && field->Index() < static_cast<int>(m_savedValues.size()))
        return m_savedValues[static_cast<size_t>(field->Index())];
    if (rec->inserted)
        return QVariant();
    return rec->values[static_cast<size_t>(field->Index())];
}

void TDataSet::SetFieldValue(TField *field, const QVariant &value)
{
    const size_t idx = static_cast<size_t>(field->Index());
    if (field->FieldKind() == fkCalculated || m_state == dsCalcFields) {
        if (m_state != dsCalcFields && !(m_state == dsEdit || m_state == dsInsert))
            throw EDatabaseError(Prefix() + QStringLiteral("Dataset not in edit or insert mode"));
        TRecord *rec = m_state == dsCalcFields ? m_scopeRecord : (m_cur >= 0 ? m_view[static_cast<size_t>(m_cur)] : nullptr);
        if (rec && idx < rec->values.size())
            rec->values[idx] = value;
        if (m_state != dsCalcFields)
            DataEvent(deFieldChange, field);
        return;
    }
    if (m_state != dsEdit && m_state != dsInsert)
        throw EDatabaseError(Prefix() + QStringLiteral("Dataset not in edit or insert mode"));
    if (field->ReadOnly())
        throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(field->DisplayName()));
    TRecord *rec = m_view[static_cast<size_t>(m_cur)];
    const QVariant old = rec->values[idx];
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
    m_modified = true;
    if (field->OnChange)
        field->OnChange(field);
    if (AutoCalcFields)
        CalculateFields(rec);
    DataEvent(deFieldChange, field);
}

void TDataSet::CalculateFields(TRecord *record)
{
    if (!OnCalcFields && m_calcDefs.empty())
        return;
    const size_t dataCount = m_fieldDefs.size();
    for (size_t i = dataCount; i < record->values.size(); ++i)
        record->values[i] = QVariant();
    if (!OnCalcFields)
        return;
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

void TDataSet::AddFetchedRow(std::vector<QVariant> values)
{
    auto rec = std::make_unique<TRecord>();
    rec->id = m_nextRowId++;
    rec->values = std::move(values);
    rec->values.resize(static_cast<size_t>(m_fields.Count()));
    TRecord *raw = rec.get();
    CalculateFields(raw);
    m_rows.push_back(std::move(rec));
    if (PassesFilter(raw))
        m_view.push_back(raw);
}

bool TDataSet::FetchBlock()
{
    if (m_allFetched)
        return false;
    const int before = static_cast<int>(m_view.size());
    const size_t rowsBefore = m_rows.size();
    const int wanted = m_nextBlock;
    const bool more = InternalFetch(wanted);
    if (!more)
        m_allFetched = true;
    m_nextBlock = std::min(kMaxBlock, wanted * 2);
    const int added = static_cast<int>(m_view.size()) - before;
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

void TDataSet::FetchAll()
{
    while (!m_allFetched)
        FetchBlock();
}

bool TDataSet::EnsureRow(int visibleIndex)
{
    if (visibleIndex < 0)
        return false;
    while (visibleIndex >= static_cast<int>(m_view.size()) && !m_allFetched)
        FetchBlock();
    return visibleIndex < static_cast<int>(m_view.size());
}

int TDataSet::InternalRecordCount()
{
    FetchAll();
    return static_cast<int>(m_rows.size());
}

int TDataSet::RecordCount()
{
    CheckActive();
    if (m_allFetched)
        return static_cast<int>(m_view.size());
    if (m_filtered) {
        FetchAll();
        return static_cast<int>(m_view.size());
    }
    if (m_knownTotal < 0)
        m_knownTotal = InternalRecordCount() - OwnRowBalance();
    int pendingInsert = 0;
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
    Restore<TDataSetState> st(m_state, dsFilter);
    Restore<TRecord *> sc(m_scopeRecord, record);
    if (m_filterExpr) {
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
    if (OnFilterRecord) {
        bool accept = true;
        OnFilterRecord(this, accept);
        return accept;
    }
    return true;
}

void TDataSet::RebuildView(TRecord *keep)
{
    Restore<int> quiet(m_quietRows, m_quietRows + 1);
    m_view.clear();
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
    if (Active())
        CheckBrowseMode();
    m_filtered = filtered;
    if (Active()) {
        RebuildView(nullptr);
        DataEvent(deDataSetChange);
    }
}

// ---- navigation --------------------------------------------------------------------------------------------

void TDataSet::DoScrollTo(int index, bool fireEvents)
{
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
    Fire(BeforeScroll);
    EnsureRow(0);
    DoScrollTo(m_view.empty() ? -1 : 0, false);
    m_bof = true;
    m_eof = m_view.empty();
    Fire(AfterScroll);
}

void TDataSet::Last()
{
    CheckActive();
    CheckBrowseMode();
    Fire(BeforeScroll);
    FetchAll();
    DoScrollTo(static_cast<int>(m_view.size()) - 1, false);
    m_eof = true;
    m_bof = m_view.empty();
    Fire(AfterScroll);
}

int TDataSet::MoveBy(int distance)
{
    CheckActive();
    CheckBrowseMode();
    Fire(BeforeScroll);
    int moved = 0;
    int target = m_cur;
    if (distance > 0) {
        m_bof = false;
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

void TDataSet::Next() { MoveBy(1); }

void TDataSet::Prior() { MoveBy(-1); }

int TDataSet::RecNo() const
{
    if (m_state == dsInactive || m_cur < 0)
        return 0;
    return m_cur + 1;
}

void TDataSet::SetRecNo(int recNo)
{
    CheckActive();
    if (recNo < 1)
        recNo = 1;
    const int distance = recNo - RecNo();
    if (distance != 0)
        MoveBy(distance);
}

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
    DataEvent(deCheckBrowseMode);
    if (m_state == dsEdit || m_state == dsInsert) {
        UpdateRecord();
        if (m_modified)
            Post();
        else
            Cancel();
    }
}

void TDataSet::UpdateRecord()
{
    if (m_state != dsEdit && m_state != dsInsert)
        throw EDatabaseError(Prefix() + QStringLiteral("Dataset not in edit or insert mode"));
    DataEvent(deUpdateRecord);
}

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
    m_savedValues = rec->values;
    m_assigned.assign(rec->values.size(), false);
    m_modified = false;
    SetState(dsEdit);
    DataEvent(deRecordChange);
    Fire(AfterEdit);
}

void TDataSet::Insert() { BeginInsertAppend(false); }

void TDataSet::Append() { BeginInsertAppend(true); }

void TDataSet::BeginInsertAppend(bool append)
{
    CheckActive();
    if (!CanModify())
        throw EDatabaseError(Prefix() + QStringLiteral("Cannot modify a read-only dataset."));
    CheckBrowseMode();
    Fire(BeforeInsert);
    Fire(BeforeScroll);
    int pos;
    if (append) {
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
    SetState(dsInsert);
    NotifyRowsInserted(pos, 1);
    try {
        Fire(OnNewRecord);
    } catch (...) {
        Cancel();
        throw;
    }
    m_modified = false;
    CalculateFields(raw);
    DataEvent(deRecordChange);
    Fire(AfterInsert);
    Fire(AfterScroll);
}

void TDataSet::CheckRequiredFields()
{
    for (const auto &f : m_fields) {
        if (f->FieldKind() == fkData && f->Required() && !f->ReadOnly() && f->IsNull())
            throw EDatabaseError(QStringLiteral("Field '%1' must have a value").arg(f->DisplayName()));
    }
}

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
    bool wasInsert = false;
    TRecord *rec = nullptr;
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
    rec->inserted = false;
    if (wasInsert)
        ++m_ownInserts;
    m_savedValues.clear();
    m_assigned.clear();
    m_modified = false;
    CalculateFields(rec);
    SetState(dsBrowse);
    DataEvent(deRecordChange);
    Fire(AfterPost);
}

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
        m_view.erase(m_view.begin() + m_cur);
        auto it = std::find_if(m_rows.begin(), m_rows.end(), [rec](const auto &r) { return r.get() == rec; });
        if (it != m_rows.end())
            m_rows.erase(it);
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
    EnsureRow(pos);
    m_cur = pos < static_cast<int>(m_view.size()) ? pos : static_cast<int>(m_view.size()) - 1;
    m_eof = m_view.empty();
    m_bof = m_view.empty();
    DataEvent(deDataSetScroll, nullptr, 0);
    Fire(AfterDelete);
    Fire(AfterScroll);
}

// ---- searching ---------------------------------------------------------------------------------------------

bool TDataSet::RecordMatches(TRecord *record, const QList<TField *> &fields, const QVariantList &values,
                             TLocateOptions options)
{
    for (int i = 0; i < fields.size(); ++i) {
        const TField *f = fields.at(i);
        const QVariant &v = record->values[static_cast<size_t>(f->Index())];
        const QVariant &target = values.at(i);
        const bool vNull = dbvalue::IsNull(v);
        const bool tNull = dbvalue::IsNull(target);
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
            if (options & loPartialKey) {
                if (!s.startsWith(k, cs))
                    return false;
            } else if (s.compare(k, cs) != 0) {
                return false;
            }
            continue;
        }
        bool ok = true;
        const QVariant key = dbvalue::ToCanonical(target, t, &ok);
        if (!ok || dbvalue::IsNull(key))
            return false;
        if (IsFloatType(t) || IsIntegerType(t)) {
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

int TDataSet::FindRecord(const QString &keyFields, const QVariant &keyValues, TLocateOptions options,
                         QList<TField *> *fieldsOut)
{
    CheckActive();
    QList<TField *> fields;
    for (const QString &name : SplitFieldList(keyFields))
        fields << FieldByName(name);
    if (fields.isEmpty())
        throw EDatabaseError(Prefix() + QStringLiteral("No key fields given."));
    QVariantList values;
    if (keyValues.typeId() == QMetaType::QVariantList)
        values = keyValues.toList();
    else
        values << keyValues;
    if (values.size() != fields.size())
        throw EDatabaseError(Prefix() + QStringLiteral("The number of key values does not match the key fields."));
    if (fieldsOut)
        *fieldsOut = fields;
    for (int i = 0; EnsureRow(i); ++i)
        if (RecordMatches(m_view[static_cast<size_t>(i)], fields, values, options))
            return i;
    return -1;
}

bool TDataSet::Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options)
{
    CheckActive();
    CheckBrowseMode();
    const int idx = FindRecord(keyFields, keyValues, options, nullptr);
    if (idx < 0)
        return false;
    Fire(BeforeScroll);
    DoScrollTo(idx, false);
    m_eof = m_bof = false;
    Fire(AfterScroll);
    return true;
}

QVariant TDataSet::Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields)
{
    const int idx = FindRecord(keyFields, keyValues, 0, nullptr);
    if (idx < 0)
        return QVariant();
    const QStringList names = SplitFieldList(resultFields);
    TRecordScope scope(this, idx);
    if (names.size() == 1)
        return FieldByName(names.first())->Value();
    QVariantList out;
    for (const QString &n : names)
        out << FieldByName(n)->Value();
    return out;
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
    bm.recNo = m_cur + 1;
    if (!rec->inserted)
        bm.key = RecordKey(*rec);
    return bm;
}

bool TDataSet::BookmarkValid(const TBookmark &bookmark)
{
    if (bookmark.IsEmpty() || !Active())
        return false;
    if (bookmark.openCount == m_openCount)
        return IndexOfRowId(bookmark.rowId) >= 0;
    if (!bookmark.key.isEmpty()) {
        for (int i = 0; EnsureRow(i); ++i)
            if (RecordKey(*m_view[static_cast<size_t>(i)]) == bookmark.key)
                return true;
        return false;
    }
    return EnsureRow(bookmark.recNo - 1);
}

void TDataSet::GotoBookmark(const TBookmark &bookmark)
{
    CheckActive();
    CheckBrowseMode();
    int idx = -1;
    if (!bookmark.IsEmpty()) {
        if (bookmark.openCount == m_openCount) {
            idx = IndexOfRowId(bookmark.rowId);
        } else if (!bookmark.key.isEmpty()) {
            for (int i = 0; EnsureRow(i); ++i)
                if (RecordKey(*m_view[static_cast<size_t>(i)]) == bookmark.key) {
                    idx = i;
                    break;
                }
        } else if (EnsureRow(bookmark.recNo - 1)) {
            idx = bookmark.recNo - 1;
        }
    }
    if (idx < 0)
        throw EDatabaseError(Prefix() + QStringLiteral("Record not found."));
    Fire(BeforeScroll);
    DoScrollTo(idx, false);
    m_eof = m_bof = false;
    Fire(AfterScroll);
}

// ---- controls ----------------------------------------------------------------------------------------------

void TDataSet::DisableControls()
{
    if (m_disableCount == 0) {
        m_pendingLayout = false;
        m_pendingChange = true;
    }
    ++m_disableCount;
}

void TDataSet::EnableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount > 0)
        return;
    for (TDataSource *src : std::list<TDataSource *>(m_sources))
        src->NotifyState();
    if (m_state != dsInactive)
        DataEvent(m_pendingLayout ? deLayoutChange : deDataSetChange);
    m_pendingLayout = false;
    m_pendingChange = false;
}

void TDataSet::DataEvent(int event, TField *field, int info, int count)
{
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
    for (TDataSource *src : std::list<TDataSource *>(m_sources))
        if (std::find(m_sources.begin(), m_sources.end(), src) != m_sources.end())
            src->DataEvent(event, field, info, count);
}

void TDataSet::NotifyRowsInserted(int first, int count)
{
    if (m_quietRows == 0)
        DataEvent(deRowsInserted, nullptr, first, count);
}

void TDataSet::NotifyRowsRemoved(int first, int count)
{
    if (m_quietRows == 0)
        DataEvent(deRowsRemoved, nullptr, first, count);
}

void TDataSet::AttachDataSource(TDataSource *source)
{
    if (std::find(m_sources.begin(), m_sources.end(), source) == m_sources.end())
        m_sources.push_back(source);
}

void TDataSet::DetachDataSource(TDataSource *source) { m_sources.remove(source); }

// ---- re-reading --------------------------------------------------------------------------------------------

void TDataSet::ReloadRows(bool keepPosition)
{
    Restore<int> quiet(m_quietRows, m_quietRows + 1);
    const TBookmark bm = GetBookmark();
    const std::vector<TFieldDef> oldDefs = m_fieldDefs;
    ResetBuffer();
    m_allFetched = false;
    m_nextBlock = std::max(1, FetchBlockSize);
    m_knownTotal = -1;
    m_ownInserts = m_ownDeletes = 0;
    ++m_openCount;
    InternalRequery();
    bool same = oldDefs.size() == m_fieldDefs.size();
    for (size_t i = 0; same && i < oldDefs.size(); ++i)
        same = oldDefs[i].name == m_fieldDefs[i].name && oldDefs[i].type == m_fieldDefs[i].type;
    if (!same) {
        CreateFields();
        FieldsCreated();
    }
    while (m_view.empty() && FetchBlock()) {
    }
    m_cur = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
    if (keepPosition && !bm.IsEmpty()) {
        int idx = -1;
        if (!bm.key.isEmpty()) {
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
    if (visibleIndex >= 0 && visibleIndex < static_cast<int>(ds->m_view.size()))
        ds->m_scopeRecord = ds->m_view[static_cast<size_t>(visibleIndex)];
    else
        ds->m_scopeRecord = nullptr;
    // An edited current record shows its pending values: it is the same record object.
}

TDataSet::TRecordScope::~TRecordScope() { m_ds->m_scopeRecord = m_saved; }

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
    m_source = source;
    if (m_source)
        m_source->m_links.push_back(this);
    ActiveChanged();
}

TDataSet *TDataLink::DataSet() const { return m_source ? m_source->DataSet() : nullptr; }

bool TDataLink::Active() const { return m_source && m_source->State() != dsInactive; }

// ---- TDataSource --------------------------------------------------------------------------------------------

TDataSource::~TDataSource()
{
    if (m_dataSet)
        m_dataSet->DetachDataSource(this);
    for (TDataLink *link : std::list<TDataLink *>(m_links)) {
        link->m_source = nullptr;
        link->ActiveChanged();
    }
}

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

void TDataSource::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    NotifyState();
    if (State() != dsInactive)
        DataEvent(deDataSetChange, nullptr, 0, 0);
}

TDataSetState TDataSource::State() const
{
    if (!m_dataSet || !m_enabled)
        return dsInactive;
    const TDataSetState s = m_dataSet->State();
    return s == dsCalcFields || s == dsFilter ? dsBrowse : s;
}

void TDataSource::Edit()
{
    if (AutoEdit && m_dataSet && State() == dsBrowse)
        m_dataSet->Edit();
}

void TDataSource::NotifyState()
{
    const TDataSetState state = State();
    const bool active = state != dsInactive;
    const bool editingBefore = m_lastState == dsEdit || m_lastState == dsInsert;
    const bool editing = state == dsEdit || state == dsInsert;
    const bool changed = state != m_lastState;
    const bool activeChanged = active != m_lastActive;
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
