#pragma once
// Payments after check-out (caption "旅客结帐后的付款记录"): the payments of a checked-out stay, or of a
// whole team once none of its rooms is in house, with the dialog "新增付款记录" that enters one. The list
// owns its query of FuKuanJiLu; the panel beside it shows the stay or team with the payments' total.
#include "hotel/UFuKuanJiLu.h"
#include "hotel/URoomOption.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmFuKuanJiLu;
}
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class TADOQuery;
class TDataSource;
class TDBGridEh;
class TDockedRoomHint;

class TfrmAddFuKuanJiLu : public QDialog {
    Q_OBJECT
public:
    TfrmAddFuKuanJiLu(QWidget *owner, TFuKuanJiLu &record, const TRoomOption &stay);

private:
    void BitBtnAddClick();
    QDateEdit *FuKuanDateTimePicker = nullptr;
    QComboBox *ComboBoxFuKuanStyle = nullptr;
    QLineEdit *EditFuKuanRen = nullptr;
    QLineEdit *EditFuKuanMoney = nullptr;
    QPushButton *BitBtnAdd = nullptr;
    QPushButton *BitBtnCancel = nullptr;

    TFuKuanJiLu &m_record;
    const TRoomOption &m_stay;
};

class TfrmFuKuanJiLu : public QDialog {
    Q_OBJECT
public:
    TfrmFuKuanJiLu(QWidget *owner, const TRoomOption &stay);
    ~TfrmFuKuanJiLu() override;

    void LoadStayPayments();
    void LoadTeamPayments(int teamId);
    void ShowStayHint();

private:
    void tbnAddClick();
    TDBGridEh *DBGridEh1 = nullptr;
    std::unique_ptr<TADOQuery> tbFuKuanJiLu;
    std::unique_ptr<TDataSource> dsFuKuanJiLu;

    void Reopen();
    void DockStayHint();

    std::unique_ptr<Ui::TfrmFuKuanJiLu> ui;
    const TRoomOption &m_stay;
    TFuKuanJiLu m_record;
    // The room information panel docked in PanelJzInfo (null when the front desk offers none).
    std::unique_ptr<TDockedRoomHint> m_hint;
};

// Right tbnFuKuanJiLu; refuses a team with rooms in house (the money is then a deposit); the modal list.
void ShowFrmFuKuanJiLu(QWidget *owner, const TRoomOption &stay);
// The open list and its dialog, for tests (null when none).
TfrmFuKuanJiLu *FrmFuKuanJiLu();
TfrmAddFuKuanJiLu *FrmAddFuKuanJiLu();
