#pragma once
// A Qt item model over a data source, for grids and lists: one column per visible field (headed by
// its display label, drawn with its get-text handler, aligned as the field says), one row per visible
// record. Rows come as the data set fetches them: the model reports more rows while the data set has
// not read its whole result (canFetchMore / fetchMore read the next block), so a view over a million
// rows shows its first screen after reading only the first block.
//
// Over a data set in random access (TDataSet::RandomAccess) the model has every row of the result from
// the start (the count comes from the database) and reads the rows a view asks for through the data
// set's page cache; while page reads are deferred (a scroll bar being dragged) rows not yet read show
// empty and pageReadsDeferred() tells the view to repaint when the deferral ends.
//
// Editing a cell moves the data set to that record, puts it into edit state (the source's AutoEdit)
// and sets the field's text (through OnSetText); the data set posts when it moves on, as it does for
// any data-aware control. The model follows the data set's state and data changes through its data
// source. Like the data set, it belongs to one thread.
#include "platform/db/UDataSet.h"

#include <QAbstractTableModel>
#include <memory>
#include <vector>

class TDataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDataSetModel(QObject *parent = nullptr);
    ~TDataSetModel() override;

    void SetDataSource(TDataSource *source);
    TDataSource *DataSource() const;
    TDataSet *DataSet() const;
    // The columns by field name (a name without a field gives an empty column); an empty list shows
    // every visible field.
    void SetFieldNames(const QStringList &names);
    QStringList FieldNames() const { return m_names; }
    // Random access: while set, rows whose page is not read yet show empty instead of being read.
    void SetDeferPageReads(bool defer);
    bool DeferPageReads() const { return m_defer; }

    // Takes the data set's fields and rows again now. A view that hears of a layout change before the model
    // (its link comes first) calls it before asking for anything: the fields the model held may be gone.
    void Resync() { Rebuild(); }

    // The field shown in a column (null outside the columns) and the column of a field (-1 when hidden).
    TField *FieldOfColumn(int column) const;
    int ColumnOfField(const TField *field) const;
    // The data set's current record as a row (-1 when none).
    int CurrentRow() const;
    // The message of the last refused edit (setData returned false), and the field it is about (the one its
    // failure names, else the field edited).
    QString LastError() const { return m_lastError; }
    QString LastErrorField() const { return m_lastErrorField; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

signals:
    // The data set moved to another record (or the model was reset); -1 when there is none.
    void currentRowChanged(int row);

private:
    class Link;
    friend class Link;
    void Rebuild();
    void OnRowsInserted(int first, int count);
    void OnRowsRemoved(int first, int count);
    void OnRecordChanged(TField *field);

    std::unique_ptr<Link> m_link;
    std::vector<TField *> m_columns;
    QStringList m_names;
    bool m_explicit = false;
    int m_rows = 0;
    bool m_defer = false;
    mutable bool m_skipped = false; // a row was left empty while deferred
    QString m_lastError;
    QString m_lastErrorField;
};
