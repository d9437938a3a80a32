#pragma once
// The settlement-style totals "结帐方式统计表": for every settlement style ever used on a checked-out stay
// (blank styles left out), the amount settled on the chosen day, in that day's month (first day 00:00:00
// to the next month's first day 00:00:00, both included) and in total, each the sum of lodging, telephone,
// room-change and other charges. The figures are computed once into a work table made from
// "JieZhangRiBao", which lives as long as the report.
#include "reports/UqvReport.h"

#include <QDate>
#include <memory>

class QWidget;
class TTmpTableMgr;

class TPJzStyleSum : public TqvReport {
public:
    TPJzStyleSum(QWidget *owner, const QDate &date);
    ~TPJzStyleSum() override;

    QDate JzDate;
    QString TableName; // the work table
    void ApplyPaperMethod() override;

private:
    void FillTable();
    std::unique_ptr<TTmpTableMgr> m_tables;
};

// Asks the day ("结帐方式统计表"), builds the report and shows it; nothing when the day is not chosen.
void PreviewJzStyleSum(QWidget *owner);
