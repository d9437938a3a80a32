#pragma once
// The rebate application dialog ("新增返点申请" / "修改返点申请"): points, amount, remark and how the rebate is
// paid, beside the member's point account. Confirming checks the input and fills the record; the opener
// stores it.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TAgreeReward;

class TfrmAgreeRewardEdit : public QDialog {
    Q_OBJECT
public:
    // mode 0: a new application; 1: a change of the record's.
    TfrmAgreeRewardEdit(QWidget *owner, TAgreeReward &reward, int mode);

private:
    QLineEdit *EditReturnPoints, *EditAgreeReward;
    QPlainTextEdit *Memo1;
    QRadioButton *RadioStyle[2];
    QLabel *lblTotalPoints, *lblAuditedReturnPoints, *lblNotAuditedReturnPoints, *lblLeftPoints;
    QPushButton *btnOk, *btnCancel;
    void btnOkClick();

    TAgreeReward &m_reward;
};

bool ShowFrmAgreeRewardEdit(QWidget *owner, TAgreeReward &reward, int mode);
