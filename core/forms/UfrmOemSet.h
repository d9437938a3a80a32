#pragma once
// The reseller details window: the reseller's start picture (shown by the start window) and its contact
// details (shown by the About box).
#include "core/Uqvoemmgr.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

class TfrmOemSet : public QDialog {
    Q_OBJECT
public:
    explicit TfrmOemSet(QWidget *owner = nullptr);
    ~TfrmOemSet() override;

    TQvStartGraph StartGraph;
    TSoftVender Vender;

    // Shows the stored start picture in Image1 (its path as the hint).
    void ShowPreview();

private:
    QPushButton *btnSelectGraph = nullptr;
    QPushButton *btnClose = nullptr;
    QPushButton *btnCancel = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QLabel *Image1 = nullptr;
    QGroupBox *GroupBoxOemInfo = nullptr;
    QScrollArea *ScrollBox1 = nullptr;
    QLineEdit *EditCompanyName = nullptr;
    QLineEdit *EditArea = nullptr;
    QLineEdit *EditAddress = nullptr;
    QLineEdit *EditPostCode = nullptr;
    QLineEdit *EditPhoneNum = nullptr;
    QLineEdit *EditFaxNum = nullptr;
    QLineEdit *EditWebSite = nullptr;
    QLineEdit *EditEmail = nullptr;
    QLineEdit *EditContactPerson = nullptr;
    void btnSelectGraphClick();
    void btnCloseClick();
    void btnCancelClick();

    void CreateButtons();
    void CreatePreview();
    void CreateOemInfo();
    void LayOut();
    void ShowVender();
    void BindCommands();
};

// The window while it exists; null otherwise.
TfrmOemSet *FrmOemSet();
// Creates the reseller window into frmOemSet, shows it modally and frees it.
void ShowOemSet(QWidget *owner);
