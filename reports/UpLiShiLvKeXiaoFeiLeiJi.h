#pragma once
// The historic consumption totals "历史消费累计": the checked-out stays a query option selects (its
// condition over lvkejiezhangjilu under the alias jz, in serial order), each with its identity and its
// charges, and the number of stays with the sums of every charge. The option's condition text heads
// the first page.
#include "hotel/USQLOption.h"
#include "reports/UqvReport.h"

class QWidget;

class TPLiShiLvKeXiaoFeiLeiJi : public TqvReport {
public:
    // A failing statement (a condition the database refuses) raises its message.
    TPLiShiLvKeXiaoFeiLeiJi(QWidget *owner, const TSQLOption &option);
    ~TPLiShiLvKeXiaoFeiLeiJi() override;

    void ApplyPaperMethod() override;
};

// Builds the report and shows it in the preview; returns when the preview is closed.
void PreviewLiShiLvKeXiaoFeiLeiJi(QWidget *owner, const TSQLOption &option);
