#include "frontdesk/forms/UFrontDeskLinks.h"

#include "core/UqvSubsystemLinks.h"
#include "frontdesk/forms/UfrmFanTai.h"
#include "frontdesk/forms/UfrmGuestHint.h"
#include "frontdesk/forms/UfrmKeFangSheZhi.h"
#include "frontdesk/forms/UfrmRoomHint.h"
#include "frontdesk/forms/UFrontDeskOpeners.h"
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
    links.RefreshRoomStatusBoard = [] {
        if (Tfrmfantai *board = frmfantai())
            board->RefreshFangTai();
    };
    links.ResizeBoardStatusBar = [](QWidget *board) {
        if (auto *form = qobject_cast<Tfrmfantai *>(board))
            if (form->StatusBarMgr())
                form->StatusBarMgr()->StretchLastPanel();
    };
    links.MenuCommands.insert(QStringLiteral("NFangTaiChaXun"), [](QWidget *main) { ShowFrmFanTai(main); });

    // The hotel settings window.
    links.MenuCommands.insert(QStringLiteral("N29"), [](QWidget *main) { ShowFrmKeFangSheZhi(main, 0); });

    // Identity capture: the ID-card reading window and the guest photo window.
    TFrontDeskOpeners &o = FrontDeskOpeners();
    o.ShowReadIdentity = [](QWidget *owner, TRoomOption &stay) { ShowReadIdentity(owner, stay); };
    o.CreateReadIdentity = [](QWidget *page, TRoomOption &stay) -> QWidget * { return CreateReadIdentity(page, stay); };
    o.ShowFrmLvKePhoto = [](QWidget *owner, TRoomOption &stay, int mode) { ShowFrmLvKePhoto(owner, stay, mode); };

    THotelWindowLinks &w = HotelWindowLinks();
    w.ShowGuestHint = [](QWidget *owner, TRoomOption &stay, QPoint at, bool autoHide, const QDateTime &now) {
        ShowGuestHint(owner, stay, at, autoHide, now);
    };
    w.CreateGuestHintPanel = [](QWidget *owner, TRoomOption &stay) -> QWidget * {
        // Laid out by the owner in its panel.
        auto *hint = new TfrmGuestHint(owner, false, &stay);
        hint->setWindowFlags(Qt::Widget);
        hint->tbnClose->setVisible(false);
        hint->ShowGuest(stay);
        return hint;
    };
    w.ShowRoomHint = [](const TRoomOption &stay, bool show, QPoint at) { ShowRoomHint(stay, show, at); };
    w.ShowTeamHint = [](const TRoomOption &stay, bool show, QPoint at) { ShowTeamHint(stay, show, at); };
    w.ShowCheckedOutHint = [](const TRoomOption &stay, int show, QPoint at) {
        ShowCheckedOutHint(stay, show != 0, at);
    };
}
