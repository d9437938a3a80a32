/*
 * Connects the call-accounting windows to the main menu. One call fills the links structure handed
 * in with a way to create the data module and a table from menu item to the function that opens
 * its window, then registers the runner of the monthly jobs. No window is opened here, as the
 * functions are only stored by address.
 */
#include "rating/forms/URatingLinks.h"

#include "core/UqvSubsystemLinks.h"
#include "rating/UYueJieSuan.h"
#include "rating/Udmodule.h"
#include "rating/forms/UfrmChaXunHuaDan.h"
#include "rating/forms/UfrmFenZuChaXun.h"
#include "rating/forms/UfrmHuaDanGuanLi.h"
#include "rating/forms/UfrmHuaFeiTongJi.h"
#include "rating/forms/UfrmJiXiangPeiZhi.h"
#include "rating/forms/UfrmSheZhiFeiLv.h"
#include "rating/forms/UfrmYYTHuaFeiTongJi.h"
#include "rating/forms/UfrmYYTLiushuihaochaxun.h"
#include "rating/forms/UfrmYingYeTingDianHua.h"
#include "rating/forms/UfrmYouHuiSheZhi.h"
#include "rating/forms/UfrmYueJieSuan.h"
#include "rating/forms/UfrmYueTongJiManage.h"
#include "rating/forms/UfrmZhangHaoTongJi.h"
#include "rating/forms/Ufrmjiankong.h"
#include "rating/forms/Ufrmmianfeijuxiang.h"
#include "rating/forms/Ufrmzhanghao.h"

void InstallRatingLinks(TqvSubsystemLinks &links)
{
    // The lambda creates the module when it is called and hands it to the vector, which owns it
    // from then on.
    AppendDataModules(links, [](std::vector<std::unique_ptr<QObject>> &modules) {
        modules.push_back(std::make_unique<Tdmodule>()); // dmodule
    });
    // The set-up and query windows of call accounting, by their main-menu items.
    links.MenuCommands.insert(QStringLiteral("NFeiLvGuanLi"), &ShowSheZhiFeiLv);
    // The keys are names of menu items, so an item renamed in the menu needs its key changed here
    // too.
    links.MenuCommands.insert(QStringLiteral("NHuaDanXiShu"), &ShowYouHuiSheZhi);
    // The menu has its own entry function; the statistics windows use ShowFreeJuXiangDialog, which
    // also takes an owner and a screen position.
    links.MenuCommands.insert(QStringLiteral("NFreeJuXiangSet"), &ShowFreeJuXiangFromMenu);
    links.MenuCommands.insert(QStringLiteral("NXianBoJuXiang"), &ShowXianBoJuHao);
    links.MenuCommands.insert(QStringLiteral("NBoHaoCanShu"), &ShowBoHaoCanShu);
    links.MenuCommands.insert(QStringLiteral("NYongHuSheZhi"), &ShowJiXiangPeiZhi);
    links.MenuCommands.insert(QStringLiteral("NChaXunHuaDan"), &ShowChaXunHuaDan);
    // The business hall.
    links.MenuCommands.insert(QStringLiteral("NYYTSheZhi"), &ShowYingYeTingDianHua);
    links.MenuCommands.insert(QStringLiteral("NYYTMonitor"), &ShowJianKong);
    // The keys N41 and N48 do not tell which window they open; go by the function beside them.
    links.MenuCommands.insert(QStringLiteral("N41"), &ShowYYTliushuihaochaxun);
    links.MenuCommands.insert(QStringLiteral("N48"), &ShowYYTHuaFeiTongJi);
    links.MenuCommands.insert(QStringLiteral("NHuaFeiTongJi"), &ShowHuaFeiTongJi);
    links.MenuCommands.insert(QStringLiteral("NYueTongJi"), &ShowYueJieSuan);
    links.MenuCommands.insert(QStringLiteral("NYueTongJiManage"), &ShowYueTongJiManage);
    links.MenuCommands.insert(QStringLiteral("NZhangHaoTongJi"), &ShowZhangHaoTongJi);
    links.MenuCommands.insert(QStringLiteral("NHuaDanGuanLi"), &ShowHuaDanGuanLi);
    links.MenuCommands.insert(QStringLiteral("NFenZuChaXun"), &ShowFenZuChaXun);
    links.MenuCommands.insert(QStringLiteral("NPhoneAccount"), &ShowZhangHao);
    // Not a menu command: the runner is registered as a function pointer along with the links.
    SetYueTongJiRunner(&RunYueTongJiJob); // the monthly thread's jobs settle their phone
}
