#pragma once
// The room-price discount list "房价折扣明细表": every in-house stay (by reception object) with its standard
// and actual room price, and the number of rooms and the sums of both prices at the end.
#include "reports/UqvReport.h"

class QWidget;

class TPReportZheKouMingXi : public TqvReport {
public:
    explicit TPReportZheKouMingXi(QWidget *owner = nullptr);
    ~TPReportZheKouMingXi() override;

    int RowCount = 0;
    void ApplyPaperMethod() override;
};

// Builds the report, shows it in the preview and frees it when the preview is closed (also on errors).
void PreviewReportZheKouMingXi(QWidget *owner);
