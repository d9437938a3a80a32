#pragma once
// The new-room picker ("选择入住房间"): the rooms as coloured board panels, one tab per room level; a click
// on a vacant room hands it to the owner (OnRoomSelected), a click on an occupied room shows its guest.
// Shows a read-only rooms table of its own, ordered by RoomNum and filtered to the chosen level.
#include "hotel/URoomOption.h"

#include <QWidget>
#include <functional>
#include <memory>

class QTabBar;
class TADOTable;
class TDataSource;
class TDBCtrlGrid;
class TFangJianInfo;
class TftDBCtrlGridMgr;
namespace Ui {
class TfrmSelNewRoom;
}

class TfrmSelNewRoom : public QWidget {
    Q_OBJECT
public:
    TfrmSelNewRoom(QWidget *owner, TFangJianInfo *room);
    ~TfrmSelNewRoom() override;

    std::function<void(TfrmSelNewRoom *sender, TFangJianInfo &room)> OnRoomSelected;

    void FillLevelTabs();
    // Locates the room number ignoring case.
    void LocateRoom(const QString &roomNum);
    // Docks the picker into a parent: no border, filling it, with its background.
    void PlaceInto(QWidget *parent);

private:
    QTabBar *TabControlKFDJ;
    TDBCtrlGrid *DBCtrlGridFangTai;
    std::unique_ptr<TADOTable> tbfangjianshezhi; // the rooms of the chosen level
    std::unique_ptr<TDataSource> dsfangjianshezhi;
    void LevelTabChanged();
    // A click on the current panel (at a screen point).
    void PanelClick(const QPoint &globalPos);

    std::unique_ptr<Ui::TfrmSelNewRoom> ui;
    TFangJianInfo *m_room;
    TRoomOption m_stay;
    TftDBCtrlGridMgr *m_gridMgr = nullptr;
    bool m_filling = false;
};

// The picker while it exists (one per owner use), else null.
TfrmSelNewRoom *frmSelNewRoom();
// Creates the picker into its global pointer (an existing one is closed first).
TfrmSelNewRoom *CreateFrmSelNewRoom(QWidget *owner, TFangJianInfo *room);
