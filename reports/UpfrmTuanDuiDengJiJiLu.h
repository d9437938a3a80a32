#pragma once
// The registration record of an in-house team "团队登记记录": the team of the current row of the hotel
// module's in-house team query (dmtolq->tbtuanduihuiyidengji) with its room counts, contacts, deposit and
// memo, and one line per room of its in-house stay query (dmtolq->tbzhusudengji) as the registration desk
// has them open. It changes no query: the rows are copied when it is built.
#include "reports/UqvReport.h"

class QWidget;

class TpfrmTuanDuiDengJiJiLu : public TqvReport {
public:
    explicit TpfrmTuanDuiDengJiJiLu(QWidget *owner);
    ~TpfrmTuanDuiDengJiJiLu() override;

    void ApplyPaperMethod() override;
    // Lays the bands out again for the current paper (the preview does it after a paper change).
    void BuildBands();

    int TeamId = 0;
    // Room counts as printed (empty below 1).
    QString RoomCnt, JzCnt, ZzCnt;

private:
    TqvRptTablePtr m_team;
    QString m_orgLine, m_operator;
};

// Builds the record of the desk's current team and shows it; returns when the preview is closed.
void PreviewTuanDuiDengJiJiLu(QWidget *owner);
