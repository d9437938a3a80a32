#pragma once
// The room-change list "换房记录表" of one stay: every move of the stay with the old and new room, the
// times, the old price, the days and the room, phone and room-change charges carried over, and the sums
// of those charges. Half an A4 page (210 × 148 mm) by default, paper title "换房记录表". The charges
// print in the data-set layer's currency format ("#,##0.00"), not in the stay columns' "￥" mask.
#include "hotel/URoomOption.h"
#include "reports/UqvReport.h"

class QWidget;

class TpHuanFangJiLuBiao : public TqvReport {
public:
    // Reads the stay's room changes by its djlsh; a failing statement raises its message.
    TpHuanFangJiLuBiao(QWidget *owner, const TRoomOption &stay);
    ~TpHuanFangJiLuBiao() override;

    int djlsh;
    QString JDDX, LvKeName;
    QString OperatorText; // after "制表:"
    // The printed sums of ZhuSuFei, DianHuaFei and HuanFangFei ("" without room changes).
    QString SumZhuSuFei, SumDianHuaFei, SumHuanFangFei;

    void ApplyPaperMethod() override;
    // Lays the bands out over the width of the current page.
    void BuildBands();
};

// Builds the list of the stay and shows it in the preview; returns when the preview is closed.
void PreviewHuanFangJiLuBiao(QWidget *owner, const TRoomOption &stay);
