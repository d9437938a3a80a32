#include "cashier/forms/UCashierLinks.h"

#include "cashier/forms/UfrmJzStyleSet.h"
#include "cashier/forms/UfrmLvKeXiaoFei.h"
#include "cashier/forms/UfrmYaJinJiLu.h"
#include "cashier/forms/UfrmYaJinStyle.h"
#include "core/UqvSubsystemLinks.h"
#include "hotel/forms/UHotelWindowLinks.h"

void InstallCashierLinks(TqvSubsystemLinks &links)
{
    // Each window adds its menu commands here, e.g.
    //     links.MenuCommands.insert(QStringLiteral("NFangTaiChaXun"), [](QWidget *main) { ShowFrmFanTai(main); });
    // and fills its openers in HotelWindowLinks().
    (void)links;

    // Consumption and deposits of a stay, the deposit and settlement styles.
    THotelWindowLinks &open = HotelWindowLinks();
    open.ShowFrmLvKeXiaoFei = [](QWidget *owner, TRoomOption &stay) { ShowFrmLvKeXiaoFei(owner, stay); };
    open.ShowFrmYaJinJiLu = [](QWidget *owner, const TRoomOption &stay, const QRect *place) {
        ShowFrmYaJinJiLu(owner, stay, place);
    };
    open.CreateFrmYaJinJiLu = [](QWidget *owner, const TRoomOption &stay) { return CreateFrmYaJinJiLu(owner, stay); };
    open.ShowFrmJzStyleSet = [](QWidget *owner) { ShowFrmJzStyleSet(owner); };
    open.ShowFrmYaJinStyle = [](QWidget *owner) { ShowFrmYaJinStyle(owner); };
}
