#pragma once
// What the business-hall windows share: the result a window shows, in a query of the window's own, and a grid
// over it whose heads read as the records' labels before the first query too.
//
//     TYYTQueryResult m_result;                                       // a member of the window
//     DBGridEh1 = NewYYTRecordGrid(this, ui->gridLayout, m_result);
//     m_result.Open(sql, &params);                                    // "查询话单"
#include <QPointer>
#include <QString>
#include <memory>

class QLayout;
class QWidget;
class TADOQuery;
class TDBGridEh;
class TDataSet;
class TDataSource;
class TqvSqlParams;

class TYYTQueryResult {
public:
    TYYTQueryResult();
    ~TYYTQueryResult();
    TYYTQueryResult(const TYYTQueryResult &) = delete;
    TYYTQueryResult &operator=(const TYYTQueryResult &) = delete;

    bool IsOpen() const;
    bool IsEmpty() const; // closed counts as empty
    void Close();
    // Runs the statement and labels its columns (SetupYYTHdColumns); the grid over it (NewYYTRecordGrid)
    // shows the charges as listed, added, in its charge footer while it is open.
    void Open(const QString &sql, const TqvSqlParams *params = nullptr);
    // The records shown, positioned on the grid's current row (what the receipt prints).
    TDataSet *Rows() const;
    TDataSource *Source() const { return m_source.get(); }

private:
    friend TDBGridEh *NewYYTRecordGrid(QWidget *form, QLayout *layout, TYYTQueryResult &result);
    std::unique_ptr<TADOQuery> m_query;
    std::unique_ptr<TDataSource> m_source; // after its query
    QPointer<TDBGridEh> m_grid;            // the grid over it, for its charge footer
};

// A new grid "DBGridEh1" in the layout over the result: the record columns with their heads, the call-grid
// look with three frozen columns. The window detaches it (SetDataSource(nullptr)) before the result goes.
TDBGridEh *NewYYTRecordGrid(QWidget *form, QLayout *layout, TYYTQueryResult &result);
