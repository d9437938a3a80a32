#pragma once
// The organisation details window ("单位设置"): the nine fields of the using organisation (SoftClient)
// that report headers print; 确认 stores them as the table's one row.
#include <QDialog>
#include <memory>

namespace Ui {
class TfrmSoftClient;
}
class QLineEdit;
class QPushButton;

class TfrmSoftClient : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSoftClient(QWidget *owner = nullptr);
    ~TfrmSoftClient() override;

private:
    QLineEdit *EditClientName, *EditArea, *EditAddress, *EditPostCode, *EditPhoneNum, *EditFaxNum, *EditWebSite,
        *EditEmail, *EditContactPerson;
    QPushButton *btnOk, *btnCancel;
    void btnOkClick();

    std::unique_ptr<Ui::TfrmSoftClient> ui;
};

// The modal organisation editor.
void EditSoftClient(QWidget *owner);
