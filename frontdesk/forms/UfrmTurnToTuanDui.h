#pragma once
// Moving an in-house room into a team ("房间转入团队"): the room's guest information beside the in-house
// teams (never the room's own team); the operator picks a team, or creates a reception object on the spot,
// and the stay model moves the stay with its consumption and room changes in one transaction. Modal.
#include "core/UqvStringList.h"
#include "hotel/URoomOption.h"
#include "hotel/UTuanDuiInfo.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmTurnToTuanDui;
}

class QAction;
class QTreeWidget;
class TfrmGuestHint;
class TQvTitleToolBar;

class TfrmTurnToTuanDui : public QDialog {
    Q_OBJECT
public:
    // The stay's check-out time is set to now by the caller.
    TfrmTurnToTuanDui(QWidget *owner, const TRoomOption &stay);
    ~TfrmTurnToTuanDui() override;

    TRoomOption RoomOption;             // the stay being moved
    TqvStrItems<TTuanDuiInfo> TeamList; // the in-house teams offered

    void FillTeams();

private:
    QWidget *PanelRoomInfo;
    QTreeWidget *ListViewJDDX;
    QAction *tbnNewJDDX, *tbnOk, *tbnHelp, *tbnCancel;
    TfrmGuestHint *GuestHint = nullptr;
    void tbnNewJDDXClick();
    void tbnOkClick();

    std::unique_ptr<Ui::TfrmTurnToTuanDui> ui;
};

// Shows the dialog for the stay; true when the room was moved.
bool TurnRoomsIntoTeam(QWidget *owner, TRoomOption &stay);
