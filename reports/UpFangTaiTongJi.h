#pragma once
// The room-state statistics report "房态统计表": per room level (ascending) its rooms, in house
// (individual, team), own use, repair, waiting for cleaning, empty, and the departures and arrivals
// expected today, with the sums of every count; as of the moment given. The counts are built into the
// room-state statistics work table, which the report's room record owns and drops with the report.
#include "hotel/UFangJianInfo.h"
#include "reports/UqvReport.h"

#include <QDateTime>

class QWidget;

class TpFangTaiTongJi : public TqvReport {
public:
    TpFangTaiTongJi(QWidget *owner, const QDateTime &moment);
    ~TpFangTaiTongJi() override;

    TFangJianInfo FangJianInfo; // owns the statistics work table
    QDateTime Moment;           // the report's moment ("查询时间：" and "制表时间:")

    void ApplyPaperMethod() override;
};

// Sets `moment` to the server's current time (the caller sees the moment used), builds the report for it,
// shows it in the preview and frees it when the preview is closed (also on errors).
void PreviewFangTaiTongJi(QWidget *owner, QDateTime &moment);
