#pragma once
// The in-house guests' consumption of the day "在住旅客当日消费": every in-house stay is recomputed and
// saved at the server time first, then listed with its rent style, room price and the day shares of
// lodging, telephone, room change and other charges with their day total, and the column sums (a zero
// share or sum prints empty).
#include "reports/UqvReport.h"

#include <QDateTime>

class QWidget;

class TPZaiZhuDrXiaoFei : public TqvReport {
public:
    explicit TPZaiZhuDrXiaoFei(QWidget *owner);
    ~TPZaiZhuDrXiaoFei() override;

    QDateTime QueryTime; // the moment the stays were recomputed at ("查询时间")
    void ApplyPaperMethod() override;
};

// Builds the list and shows it in the preview; returns when the preview is closed.
void PreviewZaiZhuDrXiaoFei(QWidget *owner);
