/*
 * Presents a data set to Qt views as a table: rows carry the data set's own numbering, columns are
 * its fields. The model holds just a row count and field pointers; cell values are read from the
 * data set each time a view asks. Changes arrive through a private link on the data source and
 * become model resets, row insertions or removals, or repaints. Edits travel the other way: the
 * edited row is made current, the data set enters edit state and the text goes into the field.
 */
#include "platform/db/UDataSetModel.h"

// Translates data-link notifications into model signals. A scroll changes no cell, so it just
// announces the current row; a state change repaints like a whole-record change.
class TDataSetModel::Link : public TDataLink {
public:
    explicit Link(TDataSetModel *model) : m_model(model) {}

protected:
    void ActiveChanged() override { m_model->Rebuild(); }
    void DataSetChanged() override { m_model->Rebuild(); }
    void LayoutChanged() override { m_model->Rebuild(); }
    void DataSetScrolled(int) override { emit m_model->currentRowChanged(m_model->CurrentRow()); }
    void RecordChanged(TField *field) override { m_model->OnRecordChanged(field); }
    void EditingChanged() override { m_model->OnRecordChanged(nullptr); }
    void RowsInserted(int first, int count) override { m_model->OnRowsInserted(first, count); }
    void RowsRemoved(int first, int count) override { m_model->OnRowsRemoved(first, count); }

private:
    TDataSetModel *m_model;
};

TDataSetModel::TDataSetModel(QObject *parent) : QAbstractTableModel(parent), m_link(std::make_unique<Link>(this)) {}

TDataSetModel::~TDataSetModel() = default;

void TDataSetModel::SetDataSource(TDataSource *source)
{
    m_link->SetDataSource(source); // ActiveChanged rebuilds
    Rebuild();
}

TDataSource *TDataSetModel::DataSource() const
{
    return m_link->DataSource();
}

TDataSet *TDataSetModel::DataSet() const
{
    return m_link->DataSet();
}

void TDataSetModel::SetFieldNames(const QStringList &names)
{
    m_names = names;
    // An empty list switches back to automatic columns, the visible fields of the open data set.
    m_explicit = !names.isEmpty();
    Rebuild();
}

// While deferring, data() answers empty for rows that would need a database read and notes that in
// m_skipped. Ending the deferral repaints the table if a cell was withheld that way.
void TDataSetModel::SetDeferPageReads(bool defer)
{
    if (defer == m_defer)
        return;
    m_defer = defer;
    if (!defer && m_skipped) {
        m_skipped = false;
        if (m_rows > 0 && !m_columns.empty())
            emit dataChanged(index(0, 0), index(m_rows - 1, static_cast<int>(m_columns.size()) - 1));
    }
}

void TDataSetModel::Rebuild()
{
    beginResetModel();
    m_columns.clear();
    m_rows = 0;
    TDataSet *ds = DataSet();
    const bool active = ds && m_link->Active();
    if (m_explicit) {
        // A name without a field still takes a column, so positions match the list: with A, X, B
        // and X unknown, B stays column 2. The same nulls keep the column count while the data set
        // is closed.
        for (const QString &name : m_names)
            m_columns.push_back(active ? ds->FindField(name) : nullptr);
    } else if (active) {
        for (const auto &f : ds->Fields())
            if (f->Visible())
                m_columns.push_back(f.get());
    }
    if (active) {
        // Counting may query the database. A failure is caught here so that endResetModel still
        // runs; the model then shows no rows.
        try {
            m_rows = ds->RowCount();
        } catch (const Exception &e) {
            m_lastError = e.Message();
        }
    }
    endResetModel();
    emit currentRowChanged(CurrentRow());
}

void TDataSetModel::OnRowsInserted(int first, int count)
{
    // first may equal m_rows, which is an append. A range that does not fit the known count means
    // model and data set disagree, so everything is read anew.
    if (count <= 0 || first < 0 || first > m_rows) {
        Rebuild();
        return;
    }
    // Qt expects the last row inclusively: 200 rows plus 400 appended announces 200 to 599, and
    // m_rows becomes 600.
    beginInsertRows(QModelIndex(), first, first + count - 1);
    m_rows += count;
    endInsertRows();
}

void TDataSetModel::OnRowsRemoved(int first, int count)
{
    // With 10 rows, removing 3 from row 7 fits exactly; removing 4 leads to a rebuild.
    if (count <= 0 || first < 0 || first + count > m_rows) {
        Rebuild();
        return;
    }
    beginRemoveRows(QModelIndex(), first, first + count - 1);
    m_rows -= count;
    endRemoveRows();
}

void TDataSetModel::OnRecordChanged(TField *field)
{
    TDataSet *ds = DataSet();
    if (!field && ds && ds->RandomAccessActive() && m_rows > 0 && !m_columns.empty()) {
        // A post or delete may have moved the rows the cached pages hold.
        emit dataChanged(index(0, 0), index(m_rows - 1, columnCount() - 1));
        return;
    }
    const int row = CurrentRow();
    if (row < 0 || row >= m_rows || m_columns.empty())
        return;
    const int col = field ? ColumnOfField(field) : -1;
    if (field && col < 0) {
        // A hidden field may still feed the text of others (get-text handlers): redraw the row.
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        return;
    }
    // Without a field the whole current row is repainted, otherwise the one cell.
    emit dataChanged(index(row, col < 0 ? 0 : col), index(row, col < 0 ? columnCount() - 1 : col));
}

TField *TDataSetModel::FieldOfColumn(int column) const
{
    if (column < 0 || column >= static_cast<int>(m_columns.size()))
        return nullptr;
    return m_columns[static_cast<size_t>(column)];
}

int TDataSetModel::ColumnOfField(const TField *field) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i] == field)
            return static_cast<int>(i);
    // -1 also stands for a field that has no column, which OnRecordChanged answers by redrawing
    // the row.
    return -1;
}

int TDataSetModel::CurrentRow() const
{
    TDataSet *ds = DataSet();
    if (!ds || !m_link->Active())
        return -1;
    return ds->CurrentRow();
}

int TDataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int TDataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant TDataSetModel::data(const QModelIndex &index, int role) const
{
    TDataSet *ds = DataSet();
    // An invalid index has column -1, which yields null here, so the lookup may precede the
    // validity test.
    TField *f = FieldOfColumn(index.column());
    if (!ds || !f || !index.isValid() || index.row() >= m_rows || !ds->Active())
        return QVariant();
    try {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: {
            // Must be asked before the scope is built, because building it may read a page.
            if (m_defer && !ds->RowAvailable(index.row())) {
                m_skipped = true;
                return QVariant();
            }
            // Points the fields at this row until the block ends, without events and without
            // moving the current record.
            TDataSet::TRowScope scope(ds, index.row());
            return role == Qt::DisplayRole ? f->DisplayText() : f->Text();
        }
        case Qt::TextAlignmentRole: {
            const TAlignment a = f->Alignment();
            const Qt::Alignment h =
                a == taRightJustify ? Qt::AlignRight : (a == taCenter ? Qt::AlignHCenter : Qt::AlignLeft);
            return QVariant::fromValue(int(h | Qt::AlignVCenter));
        }
        default:
            return QVariant();
        }
    } catch (const std::exception &) {
        return QVariant(); // a failing get-text handler leaves the cell empty
    }
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole)
            return section + 1;
        return QVariant();
    }
    const TField *f = FieldOfColumn(section);
    if (!f)
        return QVariant();
    if (role == Qt::DisplayRole)
        return f->DisplayLabel();
    if (role == Qt::TextAlignmentRole) {
        const TAlignment a = f->Alignment();
        return QVariant::fromValue(
            int((a == taRightJustify ? Qt::AlignRight : (a == taCenter ? Qt::AlignHCenter : Qt::AlignLeft)) |
                Qt::AlignVCenter));
    }
    return QVariant();
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    TDataSet *ds = DataSet();
    const TField *f = FieldOfColumn(index.column());
    const TDataSource *src = DataSource();
    // Calculated fields are never editable because their kind is not fkData.
    if (ds && f && src && src->AutoEdit && ds->CanModify() && !f->ReadOnly() && f->FieldKind() == fkData)
        fl |= Qt::ItemIsEditable;
    return fl;
}

bool TDataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    TDataSet *ds = DataSet();
    TField *f = FieldOfColumn(index.column());
    TDataSource *src = DataSource();
    if (role != Qt::EditRole || !ds || !f || !src || !index.isValid())
        return false;
    try {
        // Fields write into the current record, so the row must be current before SetText; RecNo
        // counts from 1, model rows from 0. The state is tested after the move, and a data set
        // already editing or inserting skips the AutoEdit test.
        if (ds->CurrentRow() != index.row())
            ds->SetRecNo(index.row() + 1);
        if (ds->State() == dsBrowse) {
            if (!src->AutoEdit)
                return false;
            src->Edit();
        }
        f->SetText(value.toString());
        m_lastError.clear();
        m_lastErrorField.clear();
        return true;
    } catch (const EAbort &) {
        m_lastError.clear(); // stopped without a word
        m_lastErrorField.clear();
        return false;
    } catch (const Exception &e) {
        m_lastError = e.Message();
        // An error that names no subject is attributed to the field being edited.
        m_lastErrorField = e.Subject().isEmpty() ? f->FieldName() : e.Subject();
        return false;
    }
}

bool TDataSetModel::canFetchMore(const QModelIndex &parent) const
{
    TDataSet *ds = DataSet();
    // In random access RowCount already covers the whole result, so there is nothing to append.
    return !parent.isValid() && ds && m_link->Active() && !ds->RandomAccessActive() && !ds->AllFetched();
}

void TDataSetModel::fetchMore(const QModelIndex &parent)
{
    TDataSet *ds = DataSet();
    if (parent.isValid() || !ds || !m_link->Active() || ds->RandomAccessActive())
        return;
    try {
        ds->FetchMore(); // the rows arrive through RowsInserted
    } catch (const Exception &e) {
        m_lastError = e.Message();
    }
}
