#include "frontdesk/forms/UFrontDeskLinks.h"

#include "core/UqvSubsystemLinks.h"
#include "frontdesk/forms/UfrmFanTai.h"
#include "frontdesk/forms/UqvFangTaiStatusBarMgr.h"
#include "hotel/forms/UHotelWindowLinks.h"
#include "ui/Uqvstatusbar.h"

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
}
