#pragma once
// The registration record of an in-house team "团队登记记录": the team row it is given with its room
// counts (read from the database by its team number), contacts, deposit and memo, and one line per room row
// it is given. It reads no data set of the caller:
//
//     PreviewTuanDuiDengJiJiLu(this, TuanDuiDengJiTeamRow(teams), RptDisplayRows(rooms));
#include "reports/UqvReport.h"

class QWidget;
class TDataSet;

// The current row of the teams as the record prints it (display texts; the memo and the team number as
// stored).
TqvRptTablePtr TuanDuiDengJiTeamRow(TDataSet *teams);

class TpfrmTuanDuiDengJiJiLu : public TqvReport {
public:
    // team: the team's row (TuanDuiDengJiTeamRow); rooms: its room rows (none for null).
    TpfrmTuanDuiDengJiJiLu(QWidget *owner, TqvRptTablePtr team, TqvRptTablePtr rooms);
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

// Builds the record of the team and its rooms and shows it; returns when the preview is closed.
void PreviewTuanDuiDengJiJiLu(QWidget *owner, TqvRptTablePtr team, TqvRptTablePtr rooms);
