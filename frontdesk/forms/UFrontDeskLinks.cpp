/*
 * Connects the front-desk windows to the rest of the program by filling three tables of callbacks:
 * the subsystem links passed in, the front-desk openers and the hotel window links. Code that
 * holds a table can then open a window without including its form's header. The installer opens
 * nothing itself; each lambda runs its window function only when the entry is called. An entry can
 * therefore be used only after this function has run. The lambdas capture nothing, so they depend
 * on no object's lifetime.
 */
#include "frontdesk/forms/UFrontDeskLinks.h"

#include "core/UqvSubsystemLinks.h"
#include "frontdesk/forms/UFrontDeskOpeners.h"
#include "frontdesk/forms/UfrmAddJddx.h"
#include "frontdesk/forms/UfrmBatAddRoom.h"
#include "frontdesk/forms/UfrmFanTai.h"
#include "frontdesk/forms/UfrmGuestHint.h"
#include "frontdesk/forms/UfrmHistoryGuest.h"
#include "frontdesk/forms/UfrmKeFangMemo.h"
#include "frontdesk/forms/UfrmKeFangSheZhi.h"
#include "frontdesk/forms/UfrmLvKeXinXi.h"
#include "frontdesk/forms/UfrmOfnMemo.h"
#include "frontdesk/forms/UfrmRoomHint.h"
#include "frontdesk/forms/UfrmRoomPhoneSrv.h"
#include "frontdesk/forms/UfrmSelectAgreement.h"
#include "frontdesk/forms/UfrmSelectJDDX.h"
#include "frontdesk/forms/UfrmSelectJzStyle.h"
#include "frontdesk/forms/UfrmSelectKfDengJi.h"
#include "frontdesk/forms/UfrmTurnToTuanDui.h"
#include "frontdesk/forms/UfrmXiuGaiLvKeXinXi.h"
#include "frontdesk/forms/UfrmYuDingInfo.h"
#include "frontdesk/forms/Ufrmfindguest.h"
#include "frontdesk/forms/Ufrmhuanfang.h"
#include "frontdesk/forms/Ufrmlvkephoto.h"
#include "frontdesk/forms/Ufrmreadidentity.h"
#include "frontdesk/forms/UqvFangTaiStatusBarMgr.h"
#include "hotel/forms/UHotelWindowLinks.h"
#include "ui/Uqvstatusbar.h"

#include <QToolButton>

void InstallFrontDeskLinks(TqvSubsystemLinks &links)
{
    // The room-status board.
    links.ShowRoomStatusBoard = [](QWidget *main) { ShowFrmFanTai(main); };
    // Refreshes a board that already exists and does nothing otherwise; it does not open one.
    links.RefreshRoomStatusBoard = [] {
        if (Tfrmfantai *board = frmfantai())
            board->RefreshFangTai();
    };
    // Takes a plain QWidget, so the caller need not know the board's class. The cast yields null
    // for any other widget, and the status bar manager is checked as well; in both cases the call
    // does nothing.
    links.ResizeBoardStatusBar = [](QWidget *board) {
        if (auto *form = qobject_cast<Tfrmfantai *>(board))
            if (form->StatusBarMgr())
                form->StatusBarMgr()->StretchLastPanel();
    };
    // Opens the same window as ShowRoomStatusBoard, here under the key of a menu command.
    links.MenuCommands.insert(QStringLiteral("NFangTaiChaXun"), [](QWidget *main) { ShowFrmFanTai(main); });

    // The hotel settings window.
    links.MenuCommands.insert(QStringLiteral("N29"), [](QWidget *main) { ShowFrmKeFangSheZhi(main, 0); });
    // The goods pages of the settings window: catalogue, warehouses, suppliers.
    links.MenuCommands.insert(QStringLiteral("NWareSetup"), [](QWidget *main) { ShowFrmKeFangSheZhi(main, 1); });

    // The registration desk, its reception-object dialog and the move of a room into a team.
    links.MenuCommands.insert(QStringLiteral("NLvKeDengJi"), [](QWidget *main) { ShowFrmLvKeXinXi(main); });
    // Bound by reference, so the assignments below fill the shared table; a copy would be lost at
    // the end of this function.
    TFrontDeskOpeners &o = FrontDeskOpeners();
    o.ShowFrmLvKeXinXi = [](QWidget *owner) { ShowFrmLvKeXinXi(owner); };
    // The desk is looked up at each call, not when the link is installed, so the caller gets the
    // window as it is at that moment.
    o.RegistrationDesk = []() -> QWidget * { return frmLvKeXinXi(); };
    // The team goes through by reference, so whatever the dialog writes into it reaches the
    // caller's object. The same holds for the entries below that take a stay, room, customer or
    // styles without const.
    o.ShowReceptionObject = [](QWidget *owner, int mode, TTuanDuiInfo &team) {
        return ShowReceptionObject(owner, mode, team);
    };
    o.ShowTurnToTuanDui = [](QWidget *owner, TRoomOption &stay) { return TurnRoomsIntoTeam(owner, stay); };
    // Room changes, batch room assignment, the pickers and the room phone service.
    o.ShowFrmHuanFang = [](QWidget *owner) { return ShowFrmHuanFang(owner); };
    o.ShowFrmBatAddRoom = [](QWidget *owner, int teamId) { return ShowFrmBatAddRoom(owner, teamId); };
    o.ShowRoomPhoneService = [](QWidget *owner, TRoomOption &stay) { ShowRoomPhoneService(owner, stay); };
    // Unlike ShowRoomPhoneService, which returns nothing, this hands the built widget back to the
    // caller that supplied the page.
    o.CreateRoomPhoneService = [](QWidget *page, TRoomOption &stay) -> QWidget * {
        return CreateRoomPhoneService(page, stay);
    };
    o.SelectRoomGrade = [](QWidget *owner, TFangJianInfo &room, QPoint at) { return SelectRoomGrade(owner, room, at); };
    // The reservations window.
    links.MenuCommands.insert(QStringLiteral("NYuDingInfo"), [](QWidget *main) { ShowReservations(main); });
    // The window is registered twice: under its menu key with the main window as owner, and here
    // for callers that pass an owner of their own.
    FrontDeskOpeners().ShowReservations = [](QWidget *owner) { ShowReservations(owner); };

    // The in-house guest query: the full window from the main menu, the compact finder elsewhere.
    links.MenuCommands.insert(QStringLiteral("NFindGuest"), [](QWidget *main) { ShowFrmFindGuest(main, true); });
    // Identity capture: the ID-card reading window and the guest photo window.
    o.ShowReadIdentity = [](QWidget *owner, TRoomOption &stay) { ShowReadIdentity(owner, stay); };
    // The same pairing as for the phone service: Show returns nothing, Create returns the widget.
    o.CreateReadIdentity = [](QWidget *page, TRoomOption &stay) -> QWidget * { return CreateReadIdentity(page, stay); };
    o.ShowFrmLvKePhoto = [](QWidget *owner, TRoomOption &stay, int mode) { ShowFrmLvKePhoto(owner, stay, mode); };

    THotelWindowLinks &w = HotelWindowLinks();
    // Callers pass a number and the finder takes a flag: 0 opens the compact finder, and any other
    // value the full window that the menu command opens with true.
    w.ShowFrmFindGuest = [](QWidget *owner, int mode, QPoint at) { ShowFrmFindGuest(owner, mode != 0, at); };
    w.ShowGuestHint = [](QWidget *owner, TRoomOption &stay, QPoint at, bool autoHide, const QDateTime &now) {
        ShowGuestHint(owner, stay, at, autoHide, now);
    };
    // Builds the guest hint as part of another window instead of as a popup. The form receives the
    // address of the caller's own stay, not of a copy.
    w.CreateGuestHintPanel = [](QWidget *owner, TRoomOption &stay) -> QWidget * {
        // Laid out by the owner in its panel.
        auto *hint = new TfrmGuestHint(owner, false, &stay);
        // Turns the form into an ordinary child widget. Changing window flags hides a widget in
        // Qt, so this comes before ShowGuest.
        hint->setWindowFlags(Qt::Widget);
        hint->SetCloseVisible(false);
        hint->ShowGuest(stay);
        return hint;
    };
    // This picker and the two after it pass the picker's result back unchanged; the choice itself
    // travels in the referenced argument.
    w.SelectAgreement = [](QWidget *owner, TAgreeCustomer &customer, QPoint at) {
        return SelectAgreement(owner, customer, at);
    };
    w.SelectCheckoutStyle = [](QWidget *owner, TqvStrItems<TJzStyle> &styles, QPoint at) {
        return SelectCheckoutStyle(owner, styles, at);
    };
    w.SelectReceptionObject = [](QWidget *owner, TTuanDuiInfo &team, QPoint at) {
        return SelectReceptionObject(owner, team, at);
    };
    // One entry both shows and hides the hint, depending on the show argument. The stay is const,
    // so the hint cannot change it through this reference.
    w.ShowRoomHint = [](const TRoomOption &stay, bool show, QPoint at) { ShowRoomHint(stay, show, at); };
    w.ShowTeamHint = [](const TRoomOption &stay, bool show, QPoint at) { ShowTeamHint(stay, show, at); };
    // Check-in and guest editing, memos, common remarks and the guest history.
    TFrontDeskOpeners &open = FrontDeskOpeners();
    open.EditGuestRegistration = [](QWidget *owner, int mode) { return EditGuestRegistration(owner, mode); };
    open.SelectCommonMemo = [](QWidget *owner, QPoint at) { return SelectCommonMemo(owner, at); };
    open.ShowGuestHistory = [](QWidget *desk, TDataSet *stays) { ShowGuestHistory(desk, stays); };
    // Running and checked-out stays and teams have separate entries. The caller must pick the
    // right one, since nothing here looks at the stay or team to decide.
    w.EditStayMemo = [](QWidget *owner, TRoomOption &stay) { EditStayMemo(owner, stay); };
    w.EditCheckedOutMemo = [](QWidget *owner, TRoomOption &stay) { EditCheckedOutMemo(owner, stay); };
    w.EditTeamMemo = [](QWidget *owner, TTuanDuiInfo &team) { EditTeamMemo(owner, team); };
    w.EditCheckedOutTeamMemo = [](QWidget *owner, TTuanDuiInfo &team) { EditCheckedOutTeamMemo(owner, team); };
    // The show argument is a number in this entry but a bool in the two hints above; any value
    // other than 0 shows the hint.
    w.ShowCheckedOutHint = [](const TRoomOption &stay, int show, QPoint at) {
        ShowCheckedOutHint(stay, show != 0, at);
    };
    // Takes no owner, unlike CreateGuestHintPanel, so the panel is built without knowing where the
    // caller will put it.
    w.CreateCheckedOutHintPanel = [](const TRoomOption &stay) { return CreateDockedCheckedOutHint(stay); };
}
