#pragma once
// The room phone service "电话服务": the services of the extensions of one in-house room. In the call-billing
// editions the extension class, wake-up call, do-not-disturb and lock, as far as the call-record format has
// their commands; the commands are queued for the capture side's command sender and the extension's row
// stored. In the direct-dial edition the dial right of the room's billing-box lines and the stay's
// deposit control. The check-in dialog docks the window into its phone-service page.
#include "capture/format/UPBXCallType.h"
#include "rating/UPhoneUser.h"

#include <QDialog>
#include <QList>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class TRoomOption;
namespace Ui {
class TfrmRoomPhoneSrv;
}

class TfrmRoomPhoneSrv : public QDialog {
    Q_OBJECT
public:
    // `format`: the command part of the call-record format to use; empty: the current format's.
    TfrmRoomPhoneSrv(QWidget *owner, TRoomOption *stay, const TPhoneCmdFormat *format = nullptr,
                     const QList<TCallRightItem> *callRights = nullptr);
    ~TfrmRoomPhoneSrv() override;

    const TPhoneUser &PhoneUser() const { return m_user; }

    // Docks the window into a parent: no border, filling it.
    void PlaceInto(QWidget *parent);

private:
    QToolButton *tbnTitle;
    QTabWidget *PageControl1;
    QWidget *TabSheetCallBilling, *TabSheetBillingBox;
    QListWidget *ListBoxRoomPhone;
    QComboBox *ComboBoxCallRight;
    QCheckBox *CheckBoxWakeCall, *CheckBoxFreeDisturb, *CheckBoxLockPhone, *DBCheckBoxYJCZ;
    QSpinBox *CSpinEditHour, *CSpinEditMin;
    QPushButton *BitBtnSendCmd, *BitBtnOkSet;
    QButtonGroup *RadioGroupBHQX;
    void ListBoxRoomPhoneClick();
    void BitBtnSendCmdClick();
    void BitBtnOkSetClick();

    bool HasAnyCmd() const;
    void PreparePages();
    void LoadRoom();

    std::unique_ptr<Ui::TfrmRoomPhoneSrv> ui;
    TRoomOption *m_stay;
    TPhoneCmdFormat m_format;
    QList<TCallRightItem> m_rights;
    TPhoneUser m_user;
    bool m_callBilling = false;
};

// Opens the phone service of the stay's room modally: the operator needs the right NLvKeDengJi, or passes the
// check of NRoomPhoneSrv ("电话服务设置").
void ShowRoomPhoneService(QWidget *owner, TRoomOption &stay);
// Builds the window for the stay and docks it into the page (the check-in dialog's phone-service page).
TfrmRoomPhoneSrv *CreateRoomPhoneService(QWidget *page, TRoomOption &stay);
// The window while it exists, else null.
TfrmRoomPhoneSrv *frmRoomPhoneSrv();
