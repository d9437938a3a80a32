#pragma once
// The batch room assignment "批量安排房间": every room of the hotel in a list; double-clicking a vacant room
// ticks it (occupied, repaired … and rooms locked by a reservation are refused with a balloon); on
// confirmation every ticked room is read again and checked in at once for the team, or as individual
// rooms, in one transaction (CheckInBatch). The guests are registered afterwards with the check-in dialog.
#include "core/UqvStringList.h"
#include "frontdesk/UFangJianInfoEx.h"
#include "hotel/UFangJianInfo.h"

#include <QDialog>
#include <QList>
#include <memory>

class QAction;
class QComboBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QStatusBar;
class QLabel;
class QStackedWidget;
class QToolButton;
class QTreeWidgetItem;
class TqvListView;
namespace Ui {
class TfrmBatAddRoom;
}

class TfrmBatAddRoom : public QDialog {
    Q_OBJECT
public:
    // teamId > 0: rooms for that in-house team; 0: individual rooms.
    TfrmBatAddRoom(QWidget *owner, int teamId);
    ~TfrmBatAddRoom() override;

    int RoomCount() const { return static_cast<int>(m_rooms.size()); }
    const TFangJianInfoEx &Room(int index) const { return m_rooms.at(index); }
    QString SortField() const { return m_sortField; }
    int SelectedCount() const { return m_selected.Count(); }
    QString StatusText(int panel) const;

    // Ticks or unticks the room at the list index (the double click).
    void ToggleRoom(int index);
    void LocateRoom(const QString &roomNum);
    // 0 icons, 1 small icons, 2 list, 3 report.
    void SetViewStyle(int style);

private:
    QComboBox *ComboBoxSortField;
    QLineEdit *lblEditIndx;
    QToolButton *tbnViewStyle, *tbnRefresh, *tbnOK, *tbnCancel;
    TqvListView *ListViewRooms;
    QListWidget *ListViewRoomIcons; // the icon, small-icon and list views
    QListWidget *ListBoxSelRooms;
    QStatusBar *StatusBar1;
    QMenu *PopupMenu1;
    QAction *N1, *N2, *N3, *N4; // 图标, 小图标, 列表, 详细
    void tbnOKClick();
    void tbnRefreshClick();
    void ComboBoxSortFieldSelect();
    void ListViewRoomsColumnClick(int column);

    void SetupStatusBarAndViewMenu(); // the count panels and the view-style menu
    void ConnectHandlers();
    void FillSortFields();
    void BuildColumns();
    void LoadRooms();
    void FillItems();
    void FillItem(int index);
    bool IsRoomSelected(const QString &roomNum) const;
    int RebuildSelectedRooms();
    int CurrentIndex() const;

    std::unique_ptr<Ui::TfrmBatAddRoom> ui;
    QStackedWidget *m_views;
    int m_teamId;
    QString m_jddx;
    QList<TFangJianInfoEx> m_rooms;
    TqvStrItems<TFangJianInfoEx> m_selected;
    TqvStrItems<TRoomListColumn> m_sortFields;
    QString m_sortField = QStringLiteral("kfDengJi");
    int m_viewStyle = 3;
    bool m_filling = false; // the items' tick boxes are being set from the rooms
    QList<QLabel *> m_panels;
};

// Opens the batch room assignment modally (right NLvKeDengJi); true when rooms were checked in.
bool ShowFrmBatAddRoom(QWidget *owner, int teamId);
// The window while it is shown (for tests), else null.
TfrmBatAddRoom *frmBatAddRoom();
