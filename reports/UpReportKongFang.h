#pragma once
// The empty-room report "空房报表": per room level (ascending) its empty rooms (state 0) in room order and
// the level's number of empty rooms, as of the moment it is built. The levels come from the room-state
// statistics work table, which the report's room record owns and drops with the report.
#include "hotel/UFangJianInfo.h"
#include "reports/UqvReport.h"

#include <QDateTime>

class QWidget;

class TPReportKongFang : public TqvReport {
public:
    explicit TPReportKongFang(QWidget *owner = nullptr);
    ~TPReportKongFang() override;

    TFangJianInfo FangJianInfo; // owns the statistics work table
    QDateTime ReportTime;       // the server time the report was built at

    void ApplyPaperMethod() override;
};

// Builds the report, shows it in the preview and frees it when the preview is closed (also on errors).
void PreviewReportKongFang(QWidget *owner);
