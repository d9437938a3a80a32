#pragma once
// The check-in and guest-edit dialog "安排散客房间" / "房间 … 的旅客信息": arranges a room for an individual
// guest or for the current team, or edits an in-house guest's registration, over the current row of the hotel
// module's in-house stays (dmtolq->tbzhusudengji). Only the confirmation writes, in one transaction; closing
// the dialog any other way cancels the row. Its pages host the new-room picker, the phone service, the
// deposit list, the hourly prices, the guest history and the identity-card reader.
#include "frontdesk/UXiuGaiLvKeXinXi.h"
#include "hotel/UFangJianInfo.h"
#include "hotel/UJzStyle.h"
#include "hotel/URoomOption.h"
#include "hotel/UTuanDuiInfo.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TDBComboBox;
class TDBEdit;
class TDBMemo;
class TDBText;
class TDataSet;
class TfrmSelNewRoom;
class TTraceInfo;
namespace Ui {
class TfrmXiuGaiLvKeXinXi;
}

class TfrmXiuGaiLvKeXinXi : public QDialog {
    Q_OBJECT
public:
    TfrmXiuGaiLvKeXinXi(QWidget *owner, int mode);
    ~TfrmXiuGaiLvKeXinXi() override;

    int Mode() const { return m_mode; }
    TRoomOption &Stay() { return m_stay; }
    TFangJianInfo &Room() { return m_room; }

    // The picker's choice of a vacant room.
    void RoomPicked(TfrmSelNewRoom *sender, TFangJianInfo &room);
    // In modify modes: the guest page of the row's guest kind (also on message 4037).
    void ShowGuestKindPage();

    // Sets a combo's index without running its handlers (an index outside the items becomes -1).
    static void SetComboIndexSilently(QComboBox *combo, int index);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    friend bool EditGuestRegistration(QWidget *owner, int mode, const QString &roomNum);

    QTabWidget *PageControl;
    QWidget *TabGuoNei, *TabHuaQiao, *TabGuoWai, *TabFangTai, *TabPhoneService, *TabYaJin, *TabClockRoom, *TabHistory,
        *TabIdentity;
    QWidget *PanelClockRoom;
    TDBComboBox *DBComboBoxRoomNum, *DBComboBoxGuestKind, *DBComboBoxJzDanWei, *DBComboBoxJzStyle;
    TDBEdit *DBEditFangJia;
    TDBText *DBTextStdFangJia;
    QDateTimeEdit *RegDateTimePicker;
    QDateEdit *DBDateTimeLeaveDate;
    QSpinBox *CSpinEditRenShu;
    QComboBox *ComboBoxRentStyle;
    QPushButton *btnOk, *btnCancel, *btnHelp, *btnSelJzStyle;
    // --- handlers ---
    void btnOkClick();
    void btnCancelClick();
    void btnHelpClick();
    void btnSelJzStyleClick();
    // The chosen room (sender: the room combo, or the picker).
    void DBComboBoxRoomNumChange(QObject *sender);
    void ComboBoxRentStyleChange();
    void DBComboBoxGuestKindChange();
    void RegDateTimePickerChange();
    // "常用备注" of a guest page: a common remark appended to the remark.
    void sbtnAddMemoClick(const QPoint &at);
    void TabPhoneServiceShow();
    void TabYaJinShow();
    void TabHistoryShow();
    void TabIdentityShow();

    TRoomCheck CheckRoom(const QString &roomNum);
    void BindFields();
    void StartNewStay();     // the room picker and a new row for the new stay
    void StartInHouseStay(); // the current stay's row in edit
    void ConnectHandlers();
    void FillPickLists();
    void FillVacantRooms();
    void ApplyRights();
    void WriteStayToRow();
    // The checks of the input before the stay is taken from the dialog; false after the clerk was told.
    bool InputAccepted();
    // The stay from the row and the dialog, with the record's corrections.
    void TakeStay();
    bool RowEditing() const;
    void PageShown(int index);
    void SetPageVisible(QWidget *page, bool visible);
    void FormClose();

    std::unique_ptr<Ui::TfrmXiuGaiLvKeXinXi> ui;
    int m_mode;
    TTuanDuiInfo m_team;
    TRoomOption m_stay;
    TRoomOption m_asRead; // the stay as the dialog read it (modify modes)
    TFangJianInfo m_room;
    TqvStrItems<TJzStyle> m_styles;
    TDataSet *m_stays;
    bool m_roomChangeAttached = true;
    bool m_roomTyped = false; // keys typed into the room box since a room was last chosen
    bool m_closing = false;
    QWidget *m_phoneService = nullptr;
    QWidget *m_deposits = nullptr;
    QWidget *m_history = nullptr;
    QWidget *m_identity = nullptr;
    TTraceInfo *m_trace = nullptr;
};

// The dialog while it is shown, else null.
TfrmXiuGaiLvKeXinXi *frmXiuGaiLvKeXinXi();
// Shows the dialog modally in the mode (TXiuGaiLvKeMode) over the current row of the in-house stays
// (mode 1 and 3: of the current team row too); with a room number a new-room mode starts with that room
// chosen. True when the clerk confirmed and the stay was saved.
bool EditGuestRegistration(QWidget *owner, int mode, const QString &roomNum = QString());
