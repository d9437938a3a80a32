#pragma once
// The in-house room consumption "在住客房消费明细表": one account card per in-house stay (serial order)
// with its charges as last computed and saved, its deposit and deposit left, its remark, its hourly-rent
// settings when it is let by the hour, and its consumption items in order of registration (the heads
// print also when it has none). Nothing is recomputed here: the in-house list recomputes on refresh.
#include "reports/UqvReport.h"

class QWidget;

class TpKeFangXiaoFeiMingXi : public TqvReport {
public:
    explicit TpKeFangXiaoFeiMingXi(QWidget *owner);
    ~TpKeFangXiaoFeiMingXi() override;

    void ApplyPaperMethod() override;
};

// Builds the report and shows it in the preview; returns when the preview is closed.
void PreviewKeFangXiaoFeiMingXi(QWidget *owner);
