#pragma once
// The front desk's windows as the other front-desk windows open them. The registration desk, the check-in
// dialog, the board and the reservations call one another's windows; each window's unit fills its opener
// in InstallFrontDeskLinks, and the callers call them as they stand (core/UqvLink.h):
//     FrontDeskOpeners().EditGuestRegistration(this, 0);   // the check-in dialog, from the desk
// The front desk's openers that the cashier uses are in hotel/forms/UHotelWindowLinks.h.
#include "core/UqvLink.h"
#include "core/Uqvmessages.h" // WM_QV_GUESTCOPIED: guest data copied into the check-in dialog's stay

#include <QPoint>
#include <QString>
#include <vector>

class QWidget;
class TDataSet;
class TFangJianInfo;
class TRoomOption;
class TTuanDuiInfo;

struct TFrontDeskOpeners {
    // ---- the registration desk and its team page ----
    // The registration desk TfrmLvKeXinXi (checks the right NLvKeDengJi itself).
    TqvLink<void(QWidget *owner)> ShowFrmLvKeXinXi{"ShowFrmLvKeXinXi"};
    // The registration desk while it is open, else null: the window the others send their messages to
    // (WM_QV_REFRESHTEAMS from the reservations window after a conversion).
    TqvLink<QWidget *()> RegistrationDesk{"RegistrationDesk"};
    // The reception-object dialog: mode 0 new, 1 modify the given team; true when saved.
    TqvLink<bool(QWidget *owner, int mode, TTuanDuiInfo &team)> ShowReceptionObject{"ShowReceptionObject"};
    // Moving an in-house room into a team (TfrmTurnToTuanDui); true when moved.
    TqvLink<bool(QWidget *owner, TRoomOption &stay)> ShowTurnToTuanDui{"ShowTurnToTuanDui"};

    // ---- check-in and guest editing ----
    // The check-in and guest-edit dialog over the current row of the hotel data module's in-house stays,
    // mode a TXiuGaiLvKeMode (0 new individual, 1 new room of the team, 2 modify individual, 3 modify team
    // guest); true when it was confirmed.
    TqvLink<bool(QWidget *owner, int mode)> EditGuestRegistration{"EditGuestRegistration"};
    // The common-remark picker at a screen point: the chosen text, empty when closed without a choice.
    TqvLink<QString(QWidget *owner, QPoint at)> SelectCommonMemo{"SelectCommonMemo"};
    // The guest history as an MDI child over the given in-house stays data set.
    TqvLink<void(QWidget *desk, TDataSet *stays)> ShowGuestHistory{"ShowGuestHistory"};

    // ---- room changes, batch assignment, pickers, phone service ----
    // The room change of the stay at the current row of the in-house stays; true when moved.
    TqvLink<bool(QWidget *owner)> ShowFrmHuanFang{"ShowFrmHuanFang"};
    // Batch room assignment for a team (teamId > 0) or as individual rooms (0); true when rooms were let.
    TqvLink<bool(QWidget *owner, int teamId)> ShowFrmBatAddRoom{"ShowFrmBatAddRoom"};
    // The room-grade picker (which can also define grades), at a screen point; true unless cancelled.
    TqvLink<bool(QWidget *owner, TFangJianInfo &room, QPoint at)> SelectRoomGrade{"SelectRoomGrade"};
    // The room's phone service as a modal dialog / as a page the check-in dialog docks.
    TqvLink<void(QWidget *owner, TRoomOption &stay)> ShowRoomPhoneService{"ShowRoomPhoneService"};
    TqvLink<QWidget *(QWidget *page, TRoomOption &stay)> CreateRoomPhoneService{"CreateRoomPhoneService"};

    // ---- reservations and the in-house guest query ----
    // The reservations window (checks the right NYuDingInfo where its callers do not).
    TqvLink<void(QWidget *owner)> ShowReservations{"ShowReservations"};

    // ---- identity capture ----
    // Reading an identity card for the stay, modal / docked into a page of the check-in dialog.
    TqvLink<void(QWidget *owner, TRoomOption &stay)> ShowReadIdentity{"ShowReadIdentity"};
    TqvLink<QWidget *(QWidget *page, TRoomOption &stay)> CreateReadIdentity{"CreateReadIdentity"};
    // The guest photo window of the stay: mode 0 normal, 1 view only.
    TqvLink<void(QWidget *owner, TRoomOption &stay, int mode)> ShowFrmLvKePhoto{"ShowFrmLvKePhoto"};

    // Every slot, for the test that sees them filled.
    std::vector<const TqvLinkSlot *> Slots() const;
};

// The openers in use.
TFrontDeskOpeners &FrontDeskOpeners();
