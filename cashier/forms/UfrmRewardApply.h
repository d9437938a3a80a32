#pragma once
// The salesman commission applications of one stay or one team ("销售员提成申请"): apply, modify and delete
// while waiting for the audit, print the application form, keep the salesmen. A team's stay shows and
// makes the team's applications (stored without stay and room). Modal; the window owns its list.
#include "hotel/URewardJiLu.h"
#include "hotel/URoomOption.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmRewardApply;
}
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TADOQuery;
class TDBGridEh;
class TDataSource;

class TfrmRewardApply : public QDialog {
    Q_OBJECT
public:
    TfrmRewardApply(QWidget *owner, const TRoomOption &stay);
    ~TfrmRewardApply() override;

    TRewardJiLu RewardJiLu;

    QString Title() const;
    void LoadList();

private:
    TDBGridEh *DBGridEhRewardJiLu;
    QToolButton *tbnRefresh, *tbnAddApply, *tbnModifyApply, *tbnDeleteApply, *tbnPrint, *tbnSalesMan, *tbnHelp,
        *tbnClose;
    std::unique_ptr<TADOQuery> tbRewardJiLu;
    std::unique_ptr<TDataSource> dsRewardJiLu;
    void tbnAddApplyClick();
    void tbnModifyApplyClick();
    void tbnDeleteApplyClick();
    void tbnPrintClick();

    int LoadCurrent();
    std::unique_ptr<Ui::TfrmRewardApply> ui;
    TRoomOption m_stay;
};

class TfrmRewardModify : public QDialog {
    Q_OBJECT
public:
    // mode 0: a new application; 1: a change of the record's.
    TfrmRewardModify(QWidget *owner, TRewardJiLu &claim, int mode);

private:
    QComboBox *ComboBoxRewarder;
    QLineEdit *EditReward;
    QPlainTextEdit *Memo;
    QPushButton *btnOk, *btnCancel;
    void btnOkClick();

    TRewardJiLu &m_claim;
};

// Checks the right RewardApply, then shows the stay's (or its team's) applications modally.
void ShowFrmRewardApply(QWidget *owner, const TRoomOption &stay);
