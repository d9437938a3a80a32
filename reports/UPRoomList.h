#pragma once
// The in-house room list "在住房间列表": one line per in-house stay (room, check-in time, standard and
// granted price, guest, reception object, paying unit, settlement style) in the order the caller names,
// with the sums of both prices and the number of rooms. It reads the stored stays as they are; nothing
// is recomputed. The totals band prints only when there is a stay.
#include "reports/UqvReport.h"

#include <QDateTime>

class QWidget;

class TPRoomList : public TqvReport {
public:
    // order: a column of RuZhuDengJi (the callers pass "djlsh"); anything but a plain column name raises.
    TPRoomList(QWidget *owner, const QString &order);
    ~TPRoomList() override;

    QString OrderField;
    QDateTime QueryTime; // the server time the list was read at ("查询时间")
    void ApplyPaperMethod() override;
};

// Builds the list and shows it in the preview; returns when the preview is closed.
void PreviewRoomList(QWidget *owner, const QString &order);
