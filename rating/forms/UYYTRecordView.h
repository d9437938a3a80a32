#pragma once
// What the business-hall windows share: a grid over business-hall records in the data module's shared
// query, and the result a window shows there (open while the query still runs that window's statement,
// so a run in another window closes it).
#include <QString>

class QLayout;
class QWidget;
class TDBGridEh;
class TqvSqlParams;

// A new grid "DBGridEh1" in the layout over the shared query: the record columns, the call-grid look with
// three frozen columns.
TDBGridEh *NewYYTRecordGrid(QWidget *form, QLayout *layout);

class TYYTQueryResult {
public:
    bool IsOpen() const;
    bool IsEmpty() const; // closed counts as empty
    void Close();
    // Runs the statement in the shared query and labels its columns (SetupYYTHdColumns).
    void Open(const QString &sql, const TqvSqlParams *params = nullptr);

private:
    QString m_sql;
};
