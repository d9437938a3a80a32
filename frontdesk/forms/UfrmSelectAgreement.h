#pragma once
// The member (agreement) customer picker "选择会员.协议客户": the customers of AgreementCustomer in a
// read-only query of its own, located by code or by name as the operator types; confirming fills the caller's
// TAgreeCustomer. It closes when it loses activation (counted as cancel).
#include <QDialog>
#include <memory>

namespace Ui {
class TfrmSelectAgreement;
}

class QComboBox;
class QLineEdit;
class QPushButton;
class TADOQuery;
class TAgreeCustomer;
class TDataSource;
class TDBGridEh;
class TDBMemo;

class TfrmSelectAgreement : public QDialog {
    Q_OBJECT
public:
    TfrmSelectAgreement(QWidget *owner, TAgreeCustomer *customer);
    ~TfrmSelectAgreement() override;

    // Locates the first customer whose code ("编号索引") or name ("名称索引") begins with the text, ignoring case.
    void LocateText(const QString &text);

protected:
    void changeEvent(QEvent *event) override;
    void done(int result) override;

private:
    QComboBox *ComboBoxIndexFld;
    QLineEdit *EditIndexValue;
    TDBGridEh *DBGridEh1;
    TDBMemo *DBMemo1;
    QPushButton *sbtnOk, *SpeedButton1;
    std::unique_ptr<TADOQuery> tbAgreementCustomer; // the customers by code
    std::unique_ptr<TDataSource> dsAgreementCustomer;
    void sbtnOkClick();

    std::unique_ptr<Ui::TfrmSelectAgreement> ui;
    TAgreeCustomer *m_customer;
    bool m_wasActive = false;
};

// Shows the picker at the screen point; true unless cancelled (the customer is then filled). The
// customer's AgreementCode, when set, is the row it opens on.
bool SelectAgreement(QWidget *owner, TAgreeCustomer &customer, QPoint at);
// The picker while it is shown (for tests), else null.
TfrmSelectAgreement *frmSelectAgreement();
