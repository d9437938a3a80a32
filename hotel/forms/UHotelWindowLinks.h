#pragma once
// The windows the front desk and the cashier open of each other. Neither may include the other, so each
// fills its openers here when its links are installed (InstallFrontDeskLinks, InstallCashierLinks) and
// calls the other's through here, as they stand (core/UqvLink.h): the composition root installs both.
//     HotelWindowLinks().ShowFrmLvKeXiaoFei(this, stay);   // the cashier's consumption list, from the desk
#include "core/UqvLink.h"
#include "core/UqvStringList.h"

#include <QPoint>
#include <QString>
#include <memory>
#include <vector>

class QDateTime;
class QRect;
class QWidget;
class TAgreeCustomer;
class TJzStyle;
class TQiTaShouFei;
class TRoomOption;
class TTuanDuiInfo;

// A room information panel that a host window docks into its own layout (CreateCheckedOutHintPanel).
// Freeing it frees the panel, wherever it is docked, and the hidden window it came from.
class TDockedRoomHint {
public:
    virtual ~TDockedRoomHint() = default;
    // The content panel (its title with the save and print buttons, and the text); the host lays it out.
    virtual QWidget *Panel() const = 0;
    // Refills the panel with the text of a checked-out stay (of its checked-out team when Tuandui_id > 0).
    virtual void ShowCheckedOut(const TRoomOption &stay) = 0;
};

struct THotelWindowLinks {
    // ---- cashiering, opened from the board, the registration desk, check-in and the settings window ----
    // The check-out window on a stay's room / on a team (each checks the right NLvKeJieZhang itself).
    TqvLink<void(QWidget *owner, const TRoomOption &stay)> ShowFrmJieZhangForRoom{"ShowFrmJieZhangForRoom"};
    TqvLink<void(QWidget *owner, const TTuanDuiInfo &team)> ShowFrmJieZhangForTeam{"ShowFrmJieZhangForTeam"};
    // The modal consumption list of a stay; returns when it is closed.
    TqvLink<void(QWidget *owner, TRoomOption &stay)> ShowFrmLvKeXiaoFei{"ShowFrmLvKeXiaoFei"};
    // The modal deposit records of a stay (of its team for a team stay); centred on the main window
    // when place is null.
    TqvLink<void(QWidget *owner, const TRoomOption &stay, const QRect *place)> ShowFrmYaJinJiLu{"ShowFrmYaJinJiLu"};
    // The same deposit list as a page the check-in dialog docks (the window frmYaJinJiLu).
    TqvLink<QWidget *(QWidget *owner, const TRoomOption &stay)> CreateFrmYaJinJiLu{"CreateFrmYaJinJiLu"};
    // The modal consumption entry of one item (TfrmAddLvKeXiaoFei) over a filled template; true when the
    // operator confirmed it (the caller stores it).
    TqvLink<bool(QWidget *owner, TQiTaShouFei &item)> ShowFrmAddLvKeXiaoFei{"ShowFrmAddLvKeXiaoFei"};
    // The modal settlement-style and deposit-style set-ups.
    TqvLink<void(QWidget *owner)> ShowFrmJzStyleSet{"ShowFrmJzStyleSet"};
    TqvLink<void(QWidget *owner)> ShowFrmYaJinStyle{"ShowFrmYaJinStyle"};
    // The modal commission application of a stay (right RewardApply) and the member rebate application
    // of a team (right NAgreeRewardApply).
    TqvLink<void(QWidget *owner, const TRoomOption &stay)> ShowFrmRewardApply{"ShowFrmRewardApply"};
    TqvLink<void(QWidget *owner, const TTuanDuiInfo &team)> ShowFrmAgreeRewardApplyForStay{
        "ShowFrmAgreeRewardApplyForStay"};
    // The in-house consumption and deposit summary frmJddxXiaoFeiInfo, as an MDI child or borderless in
    // a page of the registration desk.
    TqvLink<QWidget *(QWidget *owner, bool asMdiChild)> CreateFrmJddxXiaoFeiInfo{"CreateFrmJddxXiaoFeiInfo"};
    // The agreement-customer window frmAgreementCustomer, as an MDI child or as a page of the hotel
    // settings window.
    TqvLink<QWidget *(QWidget *owner, bool asMdiChild)> CreateFrmAgreementCustomer{"CreateFrmAgreementCustomer"};

    // ---- the front desk, opened from the cashier's windows ----
    // Memo dialogs of an in-house / checked-out stay and team.
    TqvLink<void(QWidget *owner, TRoomOption &stay)> EditStayMemo{"EditStayMemo"};
    TqvLink<void(QWidget *owner, TRoomOption &stay)> EditCheckedOutMemo{"EditCheckedOutMemo"};
    TqvLink<void(QWidget *owner, TTuanDuiInfo &team)> EditTeamMemo{"EditTeamMemo"};
    TqvLink<void(QWidget *owner, TTuanDuiInfo &team)> EditCheckedOutTeamMemo{"EditCheckedOutTeamMemo"};
    // Modal pickers placed at a screen point; true unless cancelled. SelectCheckoutStyle leaves the chosen
    // index as the list's current index.
    TqvLink<bool(QWidget *owner, TAgreeCustomer &customer, QPoint at)> SelectAgreement{"SelectAgreement"};
    TqvLink<bool(QWidget *owner, TqvStrItems<TJzStyle> &styles, QPoint at)> SelectCheckoutStyle{"SelectCheckoutStyle"};
    TqvLink<bool(QWidget *owner, TTuanDuiInfo &team, QPoint at)> SelectReceptionObject{"SelectReceptionObject"};
    // The floating room information panel of a checked-out stay (its individual or team text by the stay's
    // Tuandui_id), of an in-house stay and of its in-house team. `show` 0 fills the panel but leaves it
    // hidden, for a host that docks it; any other value shows it at the point.
    TqvLink<void(const TRoomOption &stay, int show, QPoint at)> ShowCheckedOutHint{"ShowCheckedOutHint"};
    TqvLink<void(const TRoomOption &stay, bool show, QPoint at)> ShowRoomHint{"ShowRoomHint"};
    TqvLink<void(const TRoomOption &stay, bool show, QPoint at)> ShowTeamHint{"ShowTeamHint"};
    // The room information panel of a checked-out stay for a host that docks it: a window of its own,
    // filled like ShowCheckedOutHint and never shown, so that floating panels are not disturbed (given null,
    // the host shows the floating panel or its own summary).
    TqvLink<std::unique_ptr<TDockedRoomHint>(const TRoomOption &stay)> CreateCheckedOutHintPanel{
        "CreateCheckedOutHintPanel"};
    // The floating guest information of a stay (TfrmGuestHint): loads the stay by room and computes its
    // charges up to now.
    TqvLink<void(QWidget *owner, TRoomOption &stay, QPoint at, bool autoHide, const QDateTime &now)> ShowGuestHint{
        "ShowGuestHint"};
    // The guest information window of a stay (TfrmGuestHint) built into a panel of the owner (the
    // consumption list docks it at its left; given null, it shows the stay's totals itself).
    TqvLink<QWidget *(QWidget *owner, TRoomOption &stay)> CreateGuestHintPanel{"CreateGuestHintPanel"};
    // The in-house guest search (right NFindGuest).
    TqvLink<void(QWidget *owner, int mode, QPoint at)> ShowFrmFindGuest{"ShowFrmFindGuest"};

    // Every slot, for the test that sees them filled.
    std::vector<const TqvLinkSlot *> Slots() const;
};

// The openers in use.
THotelWindowLinks &HotelWindowLinks();
