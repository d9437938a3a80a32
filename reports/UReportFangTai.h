#pragma once
// The room-status report "房态报表": the house totals at the moment it is built (rooms, empty, own use,
// under repair, in house, individual, team, waiting for cleaning, occupancy rate, departures and arrivals
// expected today), then per room level its rooms with their state, current party and reservation, and the
// level's counts. The counts come from the room-state statistics work table, which the report's room
// record owns and drops with the report.
//
//     PreviewReportFangTai(owner);   // builds, shows and frees it; returns when the preview is closed
#include "hotel/UFangJianInfo.h"
#include "reports/UqvReport.h"

#include <QDateTime>
#include <QMap>

class QWidget;

class TReportFangTai : public TqvReport {
public:
    explicit TReportFangTai(QWidget *owner = nullptr);
    ~TReportFangTai() override;

    TFangJianInfo FangJianInfo; // owns the statistics work table
    QDateTime ReportTime;       // the server time the report was built at
    // The house-total labels by name (QRLFangJian, QRLKongFang, …, QRLZhuSuLv) as printed.
    QMap<QString, QString> Totals;

    void ApplyPaperMethod() override;
};

// Builds the report, shows it in the preview and frees it when the preview is closed (also on errors).
void PreviewReportFangTai(QWidget *owner);
