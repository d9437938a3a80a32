#pragma once
// The business report "营业报表", the hotel's daily takings sheet at the server's current time: one row
// per revenue item (lodging, telephone and room-change fees, every goods item, every other consumption
// name) with the day's consumption of in-house and of checked-out rooms, the in-house running total, and
// the settled amounts of the day and of the month, with the column totals and the notes explaining them.
// The figures are computed by the hotel model's business-report builder into its own work table, which
// is dropped with the report.
#include "hotel/UYingYeDataItem.h"
#include "reports/UqvReport.h"

class QWidget;

class TPYingYeReport : public TqvReport {
public:
    explicit TPYingYeReport(QWidget *owner = nullptr);
    ~TPYingYeReport() override;

    TYingYeDataItem DataItem; // the figures and their work table
    QString TitleText;

    void ApplyPaperMethod() override;
};

// Builds the report, shows it in the preview and frees it when the preview is closed (also on errors).
void PreviewYingYeReport(QWidget *owner);
