#pragma once
// The daily business report's figures: for every kind of income (room charges, phone charges, room-change
// fees, every goods item, every ordinary and every make-up consumption name) what was consumed and settled
// on the report day, in the report month and in all, computed into a private work table (a temporary copy
// of RiBaoBiao, dropped with the object) that the report reads ordered by id.
//
//     TYingYeDataItem report;            // report date: the server time
//     report.ReportDate = someDay;       // or another day
//     report.Execute();
//     ... " select * from " + report.TableName() + " order by id " ...
//
// The in-house stays' charges are computed as if they were checked out at the report date, in memory: the
// report writes nothing into the stay tables. Days and months are half-open periods.
#include "core/UTmpTableMgr.h"

#include <QDateTime>
#include <QString>
#include <memory>

// The base table of the report's work tables.
extern const char *const kRiBaoBiaoTable;

class TYingYeDataItem {
public:
    TYingYeDataItem();
    ~TYingYeDataItem();
    TYingYeDataItem(const TYingYeDataItem &) = delete;
    TYingYeDataItem &operator=(const TYingYeDataItem &) = delete;

    QDateTime ReportDate;

    const QString &TableName() const { return m_table; }
    // BuildItems, then CalcItems for ReportDate. Run once per object.
    void Execute();
    void BuildItems(const QDateTime &date);
    void CalcItems(const QDateTime &date);

private:
    std::unique_ptr<TTmpTableMgr> m_tmp;
    QString m_table;
};
