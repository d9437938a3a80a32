#pragma once
// The rooms of one reservation: every room of the hotel with its level, price, state, current party and
// any other reservation's mark; the operator ticks rooms (their tick box or a double click) and confirms, and the
// reservation's rooms are replaced by the ticked ones in one transaction (a refusal or failure leaves the old rooms).
// Opened modally by the reservations window for the reservation at the current row of its list; the
// window reads its reserved rooms again afterwards.
#include "frontdesk/UFangJianInfoEx.h"
#include "hotel/UFangJianInfo.h"
#include "hotel/UYuDingInfo.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <memory>

namespace Ui {
class TfrmSelectYuDingRoom;
}
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QStatusBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QListWidgetItem;

class TfrmSelectYuDingRoom : public QDialog {
    Q_OBJECT
public:
    // The rooms of the reservation given; asMdiChild is accepted for the callers' signature, the dialog is
    // always an ordinary window.
    TfrmSelectYuDingRoom(QWidget *owner, bool asMdiChild, const TYuDingInfo &reservation);
    ~TfrmSelectYuDingRoom() override;

    TYuDingInfo YuDingInfo;
    QList<TFangJianInfoEx> Rooms;
    QStringList SelRoomNums;
    TqvStrItems<TRoomListColumn> SortFields;
    int SortIndex = 1;

    // 0 icons, 1 small icons, 2 list, 3 report.
    void SetViewStyle(int style);
    int ViewStyle() const { return m_viewStyle; }
    // Toggles the tick of the room at the index of Rooms.
    void ToggleRoom(int index);
    // Makes the first room whose number equals the text (ignoring case) current; false when none.
    bool LocateRoom(const QString &roomNum);
    int CurrentRoomIndex() const;

private:
    QToolButton *tbnViewStyle, *tbnRefresh, *tbnOK, *tbnCancel;
    QComboBox *ComboBoxSortField;
    QLineEdit *lblEditIndx;
    QTreeWidget *ListViewRooms;     // the report view
    QListWidget *ListViewRoomIcons; // the icon, small-icon and list views
    QListWidget *ListBoxSelRooms;
    QStatusBar *StatusBar1;
    QLabel *StatusRoomCount, *StatusSelCount; // panels 1 and 3
    QMenu *PopupMenu1;
    void tbnRefreshClick();
    void tbnOKClick();
    void tbnCancelClick();
    void ComboBoxSortFieldSelect();
    void lblEditIndxChange(const QString &text);
    void ListBoxSelRoomsClick();

    void TakeControls();
    void SetUpStatusBar();
    void BindCommands();
    void LoadReservation();
    void SetUpSortFields();
    void SetUpRoomColumns();
    void ConnectSignals();
    QString SortFieldName() const;
    void LoadRooms();
    void FillViews();
    void FillSelRooms();
    void ColumnClicked(int column);
    void Confirm();

    std::unique_ptr<Ui::TfrmSelectYuDingRoom> ui;
    int m_viewStyle = 3;
};

TfrmSelectYuDingRoom *frmSelectYuDingRoom();
