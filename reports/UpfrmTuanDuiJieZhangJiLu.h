#pragma once
// The team check-out statement "团队结帐记录": the checked-out team (TuanDuiHuiYiJieZhangJiLu) with its room
// counts, contacts, totals (debit: room, phone, room-change, other charges and the amount settled; credit:
// deposits, the audited rebate and the amount still to pay) and memo, and, when the operator asks for it,
// one block per checked-out room of the team (LvKeJieZhangJiLu, in serial order).
//
// It reads the team and its rooms through read-only queries of its own and copies their rows; the hotel
// module's data sets are left as they are.
#include "reports/UqvReport.h"

#include <array>
#include <vector>

class QWidget;

class TpfrmTuanDuiJieZhangJiLu : public TqvReport {
public:
    // Asks whether the checked-out rooms are to be listed, then reads the team; a failing statement
    // raises its message. No team number (null) reads team 0, which prints empty fields.
    TpfrmTuanDuiJieZhangJiLu(QWidget *owner, const int *teamId);
    ~TpfrmTuanDuiJieZhangJiLu() override;

    void ApplyPaperMethod() override;
    // Lays the bands out again for the current paper (the preview does it after a paper change).
    void BuildBands();

    int TeamId = 0;
    bool ShowRooms = false;
    // Room counts as printed (empty below 1).
    QString RoomCnt, JzCnt, ZzCnt;

private:
    TqvRptTablePtr m_team;
    QString m_orgLine, m_operator;
};

// Builds the statement of the team and shows it; returns when the preview is closed.
void PreviewTuanDuiJieZhangJiLu(QWidget *owner, const int *teamId);
