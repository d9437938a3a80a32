#pragma once
// Data sets on a TADOConnection: queries (TADOQuery), tables by name (TADOTable) and stored procedures
// (TADOStoredProc). They read their rows in blocks, and write Edit/Insert/Delete back to the table the
// result comes from: by its primary key, or — for a table without one — by all original values of the
// row (one row at most). A result that joins tables cannot be written.
//
// Master–detail: a query whose DataSource (a table's MasterSource with MasterFields) names a master
// data source takes the values of its parameters from the master's fields of the same names, and is
// re-opened whenever the master moves to another record or changes.
#include "platform/db/UADOConnection.h"
#include "platform/db/UDataSet.h"

#include <QStringList>
#include <functional>

// The text lines of a query (SQL->Clear(); SQL->Add(...)).
class TSQLStrings {
public:
    explicit TSQLStrings(std::function<void()> changed) : m_changed(std::move(changed)) {}
    QString Text() const { return m_lines.join(QLatin1Char('\n')); }
    void SetText(const QString &text);
    void Add(const QString &line);
    void Clear();
    int Count() const { return static_cast<int>(m_lines.size()); }
    QString operator[](int i) const { return m_lines.value(i); }
    TSQLStrings &operator=(const QString &text)
    {
        SetText(text);
        return *this;
    }

private:
    QStringList m_lines;
    std::function<void()> m_changed;
};

class TCustomADODataSet : public TDataSet {
public:
    TCustomADODataSet();
    ~TCustomADODataSet() override;

    TADOConnection *Connection() const { return m_connection; }
    void SetConnection(TADOConnection *connection);
    TParameters Parameters;
    bool ParamCheck = true;
    TLockType LockType = ltOptimistic;
    bool Prepared = false; // kept for code written that way; statements are always prepared and reused

    bool CanModify() const override { return !ReadOnly && LockType != ltReadOnly; }
    // The table Edit/Insert/Delete write to (empty when the result cannot be written); valid while open.
    QString UpdateTableName() const { return m_updateTable; }
    // The connection the data set works on while open (the thread's own one on a worker thread).
    TADOConnection *ActiveConnection() const { return m_active; }
    // The order of the rows over the statement's own: field names of the result separated by ',', each
    // optionally followed by ASC or DESC ("RoomNum DESC, djlsh"); empty keeps the statement's order. The
    // database sorts (the statement is read as a sub-query ordered by these fields). Changing it on an
    // open data set reads the rows again from the first one.
    QString Sort() const { return m_sort; }
    void SetSort(const QString &sort);

    void ConnectionDestroyed(TADOConnection *connection) override;

protected:
    // The statement to open, with ":name" parameters; and the table it comes from when known.
    virtual QString SelectSql() = 0;
    virtual QString BaseTableName() const { return QString(); }
    // Takes master values into the parameters before opening.
    virtual void ApplyMasterValues() {}

    void InternalOpen() override;
    void InternalClose() override;
    bool InternalFetch(int maxRows) override;
    void InternalPost(TRecord &record, bool inserting) override;
    void InternalDelete(TRecord &record) override;
    int InternalRecordCount() override;
    void InternalRequery() override;
    bool CanFetchRange() const override { return m_windowed && m_active; }
    bool InternalFetchRange(int offset, int maxRows, std::vector<std::vector<QVariant>> &rows) override;
    bool InternalAggregate(const std::vector<TAggregate> &items, QVariantList &out) override;
    QVariantList RecordKey(const TRecord &record) const override;

    TADOConnection *ResolveConnection();
    void SetMasterSource(TDataSource *source);
    TDataSource *MasterSourceOf() const;
    // Values of the master's current record for the names asked (NULL where the master has none).
    QVariant MasterFieldValue(const QString &name, TFieldType *type) const;
    virtual bool IsMasterField(const QString &name) const;
    void MasterChanged();

private:
    class MasterLink;
    friend class MasterLink;

    void ExecuteOpen();
    void ReadMetadata(const class QSqlRecord &record, const QString &sql);
    std::vector<QVariant> ReadRow(class QSqlQuery &q) const;
    QString Placeholder(int n) const;
    QString WindowSql() const;
    QString FarWindowSql() const;
    bool SortsInTemporaryTree();
    QString WhereClause(const TRecord &record, const std::vector<QVariant> &original, QVariantList &values) const;
    bool KeyIsDuplicate(const std::vector<QVariant> &row);

    TADOConnection *m_connection = nullptr;
    TADOConnection *m_active = nullptr;
    QString m_baseSql; // driver text of the statement (no trailing ';')
    QVariantList m_baseValues;
    bool m_windowed = false;
    int m_serverRead = 0;                         // rows read from the database result
    std::vector<std::vector<QVariant>> m_pending; // the first block, read while opening
    bool m_pendingMore = false;
    bool m_pendingUsed = true;
    QString m_sort;
    int m_tempSort = -1; // SQLite: the statement sorts in a temporary tree (1), not (0), not asked yet (-1)

    QString m_updateTable;
    std::vector<int> m_keyFields; // field indexes of the primary key (empty: none)
    std::vector<bool> m_writable; // per data field: a column of the update table
    std::vector<TFieldType> m_types;
    QSet<QString> m_seenKeys; // keys of buffered rows, kept once rows were inserted here
    bool m_seenKeysBuilt = false;
    std::unique_ptr<MasterLink> m_masterLink;
    bool m_inMasterChange = false;
};

class TADOQuery : public TCustomADODataSet {
public:
    TADOQuery();
    explicit TADOQuery(TADOConnection *connection);
    ~TADOQuery() override;

    TSQLStrings SQL;
    // The master data source: parameters take the values of its fields of the same names.
    TDataSource *DataSource() const { return MasterSourceOf(); }
    void SetDataSource(TDataSource *source) { SetMasterSource(source); }
    // Runs a statement that returns no rows; returns the affected row count (also in RowsAffected).
    int ExecSQL();
    int RowsAffected = -1;

protected:
    QString SelectSql() override { return SQL.Text(); }
    void ApplyMasterValues() override;
    bool IsMasterField(const QString &name) const override;

private:
    void SqlChanged();
};

class TADOTable : public TCustomADODataSet {
public:
    TADOTable();
    explicit TADOTable(TADOConnection *connection);
    ~TADOTable() override;

    QString TableName() const { return m_tableName; }
    void SetTableName(const QString &name);
    // The sort order: field names separated by ';', each optionally followed by ASC or DESC. Changing it
    // on an open table re-reads the rows and keeps the current record.
    QString IndexFieldNames() const { return m_indexFieldNames; }
    void SetIndexFieldNames(const QString &names);
    QString IndexName() const { return m_indexName; } // a column name here: sorts as IndexFieldNames
    void SetIndexName(const QString &name);
    TDataSource *MasterSource() const { return MasterSourceOf(); }
    void SetMasterSource(TDataSource *source) { TCustomADODataSet::SetMasterSource(source); }
    // The master's field names (';'-separated) whose values the table's fields of the same names must have.
    QString MasterFields() const { return m_masterFields; }
    void SetMasterFields(const QString &fields);
    bool TableDirect = false; // kept for code written that way

protected:
    QString SelectSql() override;
    QString BaseTableName() const override { return m_tableName; }
    void ApplyMasterValues() override;
    bool IsMasterField(const QString &name) const override;

private:
    QString m_tableName;
    QString m_indexFieldNames;
    QString m_indexName;
    QString m_masterFields;
};

// A stored procedure: a PostgreSQL function, called with its input parameters in order. Output and
// return-value parameters take the result columns of the same names (without '@'); a single output or
// return value takes the only column. SQLite has no stored procedures: using one raises EDatabaseError.
class TADOStoredProc : public TCustomADODataSet {
public:
    TADOStoredProc();
    explicit TADOStoredProc(TADOConnection *connection);
    ~TADOStoredProc() override;

    QString ProcedureName() const { return m_procName; }
    void SetProcedureName(const QString &name);
    void ExecProc();

protected:
    QString SelectSql() override;

private:
    QString m_procName;
};

using TADODataSet = TADOQuery;
