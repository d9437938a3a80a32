#pragma once
// The rebate audit ("会员返点审核"): the applications filtered by member, application date and state; the
// auditor sets an application's state in the dialog "审核返点申请", prints application forms and lists,
// looks at the member's points and the team's stay, and clears away applications that can no longer be
// used. An MDI child (one at a time); the window owns its list and its report option.
#include "hotel/UAgreeCustomer.h"
#include "hotel/UAgreeReward.h"
#include "hotel/USQLOption.h"

#include <QDialog>
#include <QWidget>
#include <memory>

namespace Ui {
class TfrmAgreeRewardAudit;
}
class QComboBox;
class QDateEdit;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TADOQuery;
class TDBGridEh;
class TDataSource;

class TfrmAgreeRewardAudit : public QWidget {
    Q_OBJECT
public:
    explicit TfrmAgreeRewardAudit(QWidget *owner);
    ~TfrmAgreeRewardAudit() override;

    TAgreeCustomer AgreeCustomer;
    TAgreeReward AgreeReward;
    TSQLOption SqlOption;

    void BuildFilter();

private:
    friend TfrmAgreeRewardAudit *ShowFrmAgreeRewardAudit(QWidget *owner);

    QComboBox *ComboBoxAgreeCodeSelect;
    QDateEdit *DatePickerFrom, *DatePickerTo;
    QListWidget *CheckListBoxAudit;
    TDBGridEh *DBGridEhRewardJiLu;
    QToolButton *btnSelectAgree, *tbnQuery, *tbnAudit, *tbnPointsInfo, *tbnZhuSuInfo, *tbnPrnApply, *tbnReport,
        *tbnCleanReward, *tbnHelp, *tbnClose;
    std::unique_ptr<TADOQuery> adoAgreeReward;
    std::unique_ptr<TDataSource> dsAgreeReward;
    void tbnQueryClick();
    void tbnAuditClick();
    void btnSelectAgreeClick();
    void tbnPointsInfoClick();
    void tbnZhuSuInfoClick();
    void tbnPrnApplyClick();
    void tbnReportClick();
    void tbnCleanRewardClick();

    void SetUpRewardGrid();
    void FillConditions();
    void BindCommands();

    int LoadCurrent();
    std::unique_ptr<Ui::TfrmAgreeRewardAudit> ui;
    bool m_building = true;
};

class TfrmAgreeRewardAuditStateSet : public QDialog {
    Q_OBJECT
public:
    TfrmAgreeRewardAuditStateSet(QWidget *owner, TAgreeReward &reward);

private:
    QLabel *lblTotalPoints, *lblAuditedReturnPoints, *lblNotAuditedReturnPoints, *lblLeftPoints;
    QLabel *lblReturnPoints, *lblAgreeReward, *lblRewardStyle, *tbnTitle;
    QPlainTextEdit *Memo;
    QListWidget *ListBoxAuditState;
    QPushButton *btnOk, *btnCancel;
    void btnOkClick();

    TAgreeReward &m_reward;
    TAgreeReward m_copy;
};

// Closes an open audit window, opens a new one and runs its query.
TfrmAgreeRewardAudit *ShowFrmAgreeRewardAudit(QWidget *owner);
