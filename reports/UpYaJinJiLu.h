#pragma once
// The deposit receipt "押金记录": the deposit movements of one stay or of one team (a team when the stay's
// Tuandui_id is above 0), or a single movement, with the sum of all the stay's or team's movements and a
// line for the guest's signature. Paper title "押金记录", 210 × 120 mm by default.
#include "hotel/URoomOption.h"
#include "reports/UqvReport.h"

class QWidget;

class TpYaJinJiLu : public TqvReport {
public:
    // id 0: every movement of the stay or team with the sum; above 0: that movement alone, no sum.
    TpYaJinJiLu(int id, const TRoomOption &stay, QWidget *owner = nullptr);
    ~TpYaJinJiLu() override;

    int RecordId;
    bool Team;
    // The sum of all the stay's or team's movements, as stored (negative after a net refund).
    double SumYaJin = 0.0;
    // The text after "合计：" (empty for a single movement).
    QString SumText;
    void ApplyPaperMethod() override;
};

// Builds the receipt and shows it in the preview; returns when the preview is closed.
void PreviewYaJinJiLu(QWidget *owner, const TRoomOption &stay, int id);
