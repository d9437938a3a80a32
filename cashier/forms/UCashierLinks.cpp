#include "cashier/forms/UCashierLinks.h"

#include "cashier/forms/UfrmJddxXiaoFeiInfo.h"
#include "cashier/forms/UfrmJieZhang.h"
#include "core/UqvSubsystemLinks.h"
#include "hotel/forms/UHotelWindowLinks.h"

void InstallCashierLinks(TqvSubsystemLinks &links)
{
    // Each window adds its menu commands here and fills its openers in HotelWindowLinks().
    links.MenuCommands.insert(QStringLiteral("NLvKeJieZhang"), [](QWidget *main) { ShowFrmJieZhang(main); });
    links.MenuCommands.insert(QStringLiteral("NZzJddxXiaoFei"),
                              [](QWidget *main) { ShowFrmJddxXiaoFeiInfo(main, true); });

    THotelWindowLinks &w = HotelWindowLinks();
    w.ShowFrmJieZhangForRoom = [](QWidget *owner, const TRoomOption &stay) { ShowFrmJieZhangForRoom(owner, stay); };
    w.ShowFrmJieZhangForTeam = [](QWidget *owner, const TTuanDuiInfo &team) { ShowFrmJieZhangForTeam(owner, team); };
    w.CreateFrmJddxXiaoFeiInfo = [](QWidget *owner, bool asMdiChild) -> QWidget * {
        return ShowFrmJddxXiaoFeiInfo(owner, asMdiChild);
    };
}
