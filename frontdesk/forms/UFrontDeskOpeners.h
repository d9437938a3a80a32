#pragma once
// The front desk's windows as the other front-desk windows open them. The registration desk, the check-in
// dialog, the board and the reservations call one another's windows; each window's unit fills its opener
// in InstallFrontDeskLinks, and a caller whose opener is empty tells the operator the window is not
// available (HotelWindowNotAvailable). The front desk's openers that the cashier uses are in
// hotel/forms/UHotelWindowLinks.h.
#include "core/Uqvmessages.h" // WM_QV_GUESTCOPIED: guest data copied into the check-in dialog's stay

#include <QPoint>
#include <QString>
#include <functional>

class QWidget;
class TDataSet;
class TFangJianInfo;
class TRoomOption;
class TTuanDuiInfo;

struct TFrontDeskOpeners {
    // ---- the registration desk and its team page ----
    // The registration desk TfrmLvKeXinXi (checks the right NLvKeDengJi itself).
    std::function<void(QWidget *owner)> ShowFrmLvKeXinXi;
    // The reception-object dialog: mode 0 new, 1 modify the given team; true when saved.
    std::function<bool(QWidget *owner, int mode, TTuanDuiInfo &team)> ShowReceptionObject;
    // Moving an in-house room into a team (TfrmTurnToTuanDui); true when moved.
    std::function<bool(QWidget *owner, TRoomOption &stay)> ShowTurnToTuanDui;

    // ---- check-in and guest editing ----
    // The check-in and guest-edit dialog over the current row of the hotel data module's in-house stays,
    // mode a TXiuGaiLvKeMode (0 new individual, 1 new room of the team, 2 modify individual, 3 modify team
    // guest); true when it was confirmed.
    std::function<bool(QWidget *owner, int mode)> EditGuestRegistration;
    // The common-remark picker at a screen point: the chosen text, empty when closed without a choice.
    std::function<QString(QWidget *owner, QPoint at)> SelectCommonMemo;
    // The guest history as an MDI child over the given in-house stays data set.
    std::function<void(QWidget *desk, TDataSet *stays)> ShowGuestHistory;

    // ---- room changes, batch assignment, pickers, phone service ----
    // The room change of the stay at the current row of the in-house stays; true when moved.
    std::function<bool(QWidget *owner)> ShowFrmHuanFang;
    // Batch room assignment for a team (teamId > 0) or as individual rooms (0); true when rooms were let.
    std::function<bool(QWidget *owner, int teamId)> ShowFrmBatAddRoom;
    // The room-grade picker (which can also define grades), at a screen point; true unless cancelled.
    std::function<bool(QWidget *owner, TFangJianInfo &room, QPoint at)> SelectRoomGrade;
    // The room's phone service as a modal dialog / as a page the check-in dialog docks.
    std::function<void(QWidget *owner, TRoomOption &stay)> ShowRoomPhoneService;
    std::function<QWidget *(QWidget *page, TRoomOption &stay)> CreateRoomPhoneService;

    // ---- reservations and the in-house guest query ----
    // The reservations window (checks the right NYuDingInfo where its callers do not).
    std::function<void(QWidget *owner)> ShowReservations;

    // ---- identity capture ----
    // Reading an identity card for the stay, modal / docked into a page of the check-in dialog.
    std::function<void(QWidget *owner, TRoomOption &stay)> ShowReadIdentity;
    std::function<QWidget *(QWidget *page, TRoomOption &stay)> CreateReadIdentity;
    // The guest photo window of the stay: mode 0 normal, 1 view only.
    std::function<void(QWidget *owner, TRoomOption &stay, int mode)> ShowFrmLvKePhoto;
};

// The openers in use.
TFrontDeskOpeners &FrontDeskOpeners();
