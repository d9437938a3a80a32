#pragma once
// The agreement (member) customers ("会员(协议)客户设置"): the customers with their salesman and details, the
// member room price of each room level of the customer under the cursor, and the member's points. An MDI
// child of the main window (a new one at each menu choice) or the page "会员-协议客户" of the hotel settings
// window. The window owns its customer and price queries; the rows are checked as the hotel model checks
// them (a code is unique ignoring case).
#include "hotel/UAgreeCustomer.h"
#include "hotel/UAgreeReward.h"

#include <QWidget>
#include <memory>

namespace Ui {
class TfrmAgreementCustomer;
}
class QLineEdit;
class QPushButton;
class QToolButton;
class TADOQuery;
class TDBGridEh;
class TDBMemo;
class TDataSource;

class TfrmAgreementCustomer : public QWidget {
    Q_OBJECT
public:
    TfrmAgreementCustomer(QWidget *owner, bool asMdiChild);
    ~TfrmAgreementCustomer() override;

    TAgreeCustomer AgreeCustomer;
    TAgreeReward AgreeReward;

    // Moves to the first customer whose code begins with the text, ignoring case.
    void LocateIndex(const QString &text);
    void FillPickLists();
    // The prices of the customer under the cursor (none while a new customer is inserted).
    void ReloadPrices();

private:
    TDBGridEh *DBGridEhAgreeMember;
    TDBGridEh *DBGridAgreePrice;
    TDBMemo *DBMemo1;
    QLineEdit *LabeledEditIndx;
    QToolButton *tbnRefresh, *tbnAgreePointsInfo, *tbnAdd, *tbnApply, *tbnCancel, *tbnDelete, *tbnSalesManSet, *tbnHelp,
        *tbnClose;
    QPushButton *BitBtnAdd, *BitBtnDelete;
    std::unique_ptr<TADOQuery> tbAgreementCustomer;
    std::unique_ptr<TDataSource> dsAgreementCustomer;
    std::unique_ptr<TADOQuery> tbAgreeRoomPrice;
    std::unique_ptr<TDataSource> dsAgreeRoomPrice;
    void tbnAddClick();
    // True when nothing is pending any more.
    bool tbnApplyClick();
    void tbnCancelClick();
    void tbnDeleteClick();
    void tbnRefreshClick();
    void tbnSalesManSetClick();
    void tbnAgreePointsInfoClick();
    void BitBtnAddClick();
    void BitBtnDeleteClick();
    void StateChanged();

    void CreateDataSets();
    std::unique_ptr<Ui::TfrmAgreementCustomer> ui;
};

// The open window (the last one created; null when none).
TfrmAgreementCustomer *FrmAgreementCustomer();
// A new window: an MDI child of the main window (shown), or docked into owner (not shown).
TfrmAgreementCustomer *CreateFrmAgreementCustomer(QWidget *owner, bool asMdiChild);
