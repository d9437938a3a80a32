#pragma once
// The commission audit ("销售员提成审核"): the salesmen's applications filtered by salesman, application date
// and state; the auditor sets an application's state in the dialog "审核提成申请" (state 3, paid out, is
// final), looks at the stay or team it is for and prints application forms and commission lists. An MDI
// child; each opening gives a new window, which owns its list and its report option.
#include "hotel/URewardJiLu.h"
#include "hotel/USQLOption.h"

#include <QDialog>
#include <QWidget>
#include <memory>

namespace Ui {
class TfrmRewardAudit;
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

class TfrmRewardAudit : public QWidget {
    Q_OBJECT
public:
    explicit TfrmRewardAudit(QWidget *owner);
    ~TfrmRewardAudit() override;

    TRewardJiLu RewardJiLu;
    TSQLOption SqlOption;

    void BuildFilter();

private:
    friend TfrmRewardAudit *ShowFrmRewardAudit(QWidget *owner);

    QComboBox *ComboBoxRewarderSelect;
    QDateEdit *DatePickerFrom, *DatePickerTo;
    QListWidget *CheckListBoxAudit;
    TDBGridEh *DBGridEh1;
    QToolButton *tbnQuery, *tbnAudit, *tbnSaleInfo, *tbnPrnApply, *tbnReport, *tbnHelp, *tbnClose;
    std::unique_ptr<TADOQuery> tbRewardJiLu;
    std::unique_ptr<TDataSource> dsRewardJiLu;
    void tbnQueryClick();
    void tbnAuditClick();
    void tbnSaleInfoClick();
    void tbnPrnApplyClick();
    void tbnReportClick();

    int LoadCurrent();
    std::unique_ptr<Ui::TfrmRewardAudit> ui;
    bool m_building = true;
};

class TfrmRewardStateSet : public QDialog {
    Q_OBJECT
public:
    TfrmRewardStateSet(QWidget *owner, TRewardJiLu &claim);

private:
    QLabel *tbnTitle, *lblRewarder, *lblReward;
    QListWidget *ListBoxAudit;
    QPlainTextEdit *Memo;
    QPushButton *btnOk, *btnCancel;
    void btnOkClick();

    TRewardJiLu &m_claim;
};

// A new audit window (an open one stays) with its query run.
TfrmRewardAudit *ShowFrmRewardAudit(QWidget *owner);
