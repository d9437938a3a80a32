#pragma once
// The rebate applications of one member team ("会员返点申请"): the team's applications with the commands to
// apply (within the member's available points), modify and delete while waiting for the audit, print the
// application form and look at the member's points and the team's stay. Modal; the window owns its list.
#include "hotel/UAgreeReward.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmAgreeRewardApply;
}
class QToolButton;
class TADOQuery;
class TDBGridEh;
class TDataSource;
class TTuanDuiInfo;

class TfrmAgreeRewardApply : public QDialog {
    Q_OBJECT
public:
    // Without a team (null) the list stays closed until a member team is picked.
    TfrmAgreeRewardApply(QWidget *owner, const TTuanDuiInfo *team);
    ~TfrmAgreeRewardApply() override;

    // The member, team and the row last opened.
    TAgreeReward AgreeReward;

    void LoadList();
    QString Title() const;

private:
    TDBGridEh *DBGridEhRewardJiLu;
    QToolButton *tbnSelectAgree, *tbnRefresh, *tbnAddApply, *tbnModifyApply, *tbnDeleteApply, *tbnPrint, *tbnViewPoints,
        *tbnZhuShuInfo, *tbnHelp, *tbnClose;
    std::unique_ptr<TADOQuery> adoAgreeReward;
    std::unique_ptr<TDataSource> dsAgreeReward;
    void tbnSelectAgreeClick();
    void tbnAddApplyClick();
    void tbnModifyApplyClick();
    void tbnDeleteApplyClick();
    void tbnPrintClick();
    void tbnViewPointsClick();
    void tbnZhuShuInfoClick();
    void tbnRefreshClick();

    // Loads the current row into the record; its Id (0 when the list is empty).
    int LoadCurrent();
    std::unique_ptr<Ui::TfrmAgreeRewardApply> ui;
};

// Both check the right NAgreeRewardApply first.
void ShowFrmAgreeRewardApply(QWidget *owner);
void ShowFrmAgreeRewardApplyForStay(QWidget *owner, const TTuanDuiInfo &team);
