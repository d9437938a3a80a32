/*
 * Connects the cashier's windows to the rest of the program without the callers including their
 * headers. InstallCashierLinks stores lambdas in two places: menu commands under their menu item
 * names in the links it is given, and window openers in the shared HotelWindowLinks() object. It
 * must run before a menu item or another subsystem uses one of these entries; the lambdas capture
 * nothing, so they depend on no state from the installation.
 */
#include "cashier/forms/UCashierLinks.h"

#include "cashier/forms/UfrmAddLvKeXiaoFei.h"
#include "cashier/forms/UfrmAgreeRewardApply.h"
#include "cashier/forms/UfrmAgreeRewardAudit.h"
#include "cashier/forms/UfrmAgreementCustomer.h"
#include "cashier/forms/UfrmJddxXiaoFeiInfo.h"
#include "cashier/forms/UfrmJieZhang.h"
#include "cashier/forms/UfrmJzChaXun.h"
#include "cashier/forms/UfrmJzStyleSet.h"
#include "cashier/forms/UfrmLvKeXiaoFei.h"
#include "cashier/forms/UfrmMoneyHandOver.h"
#include "cashier/forms/UfrmRewardApply.h"
#include "cashier/forms/UfrmRewardAudit.h"
#include "cashier/forms/UfrmTeamJzQuery.h"
#include "cashier/forms/UfrmYaJinJiLu.h"
#include "cashier/forms/UfrmYaJinStyle.h"
#include "cashier/forms/Ufrmdanweizhichu.h"
#include "core/UqvSubsystemLinks.h"
#include "hotel/forms/UHotelWindowLinks.h"
#include "warehouse/forms/UfrmWareSelect.h"

namespace {

// The goods store's picker for the consumption entry, which takes over nine fields of the chosen item.
bool PickGoodsItem(QWidget *owner, TxfDetail &ware, bool stockedOnly, QPoint at)
{
    // The store's picker fills its own goods::TxfDetail, a different type from the cashier's
    // TxfDetail, so the fields are carried over one by one. On a cancelled choice ware is left
    // untouched, and on success its other fields keep their values; a field added to both types
    // must be copied here too.
    goods::TxfDetail picked;
    if (!SelectWare(owner, &picked, stockedOnly, at))
        return false;
    ware.kindId = picked.kindId;
    ware.WareKind = picked.WareKind;
    ware.WareId = picked.WareId;
    ware.WareCode = picked.WareCode;
    ware.WareName = picked.WareName;
    ware.UnitName = picked.UnitName;
    ware.UnitPrice = picked.UnitPrice;
    ware.TaxRate = picked.TaxRate;
    ware.UnitCost = picked.UnitCost;
    return true;
}

} // namespace

void InstallCashierLinks(TqvSubsystemLinks &links)
{
    // Check-out and the reminder list.
    links.MenuCommands.insert(QStringLiteral("NLvKeJieZhang"), [](QWidget *main) { ShowFrmJieZhang(main); });
    // The menu asks for an MDI child; the opener CreateFrmJddxXiaoFeiInfo below runs the same
    // function but leaves that choice to its caller.
    links.MenuCommands.insert(QStringLiteral("NZzJddxXiaoFei"),
                              [](QWidget *main) { ShowFrmJddxXiaoFeiInfo(main, true); });

    // Check-out records: a new window on every choice. These Show… functions build the MDI child and leave
    // showing it to the caller.
    links.MenuCommands.insert(QStringLiteral("NJzQuery"), [](QWidget *main) { ShowFrmJzChaXun(main, false)->show(); });
    // The same window as NJzQuery, opened with the flag true instead of false.
    links.MenuCommands.insert(QStringLiteral("NJieZhangJiLuGuanLi"),
                              [](QWidget *main) { ShowFrmJzChaXun(main, true)->show(); });
    links.MenuCommands.insert(QStringLiteral("NMoneyHandOver"),
                              [](QWidget *main) { ShowFrmMoneyHandOver(main)->show(); });
    links.MenuCommands.insert(QStringLiteral("N8"), [](QWidget *main) { ShowFrmDanWeiZhiChu(main)->show(); });
    links.MenuCommands.insert(QStringLiteral("NTuanDuiJzQuery"),
                              [](QWidget *main) { ShowFrmTeamJzQuery(main)->show(); });

    // Must be a reference: the assignments below have to reach the shared object, and filling a
    // copy would leave the other subsystems' openers unset.
    THotelWindowLinks &w = HotelWindowLinks();
    // The stay and team are passed by reference just for the call; the lambda keeps neither.
    w.ShowFrmJieZhangForRoom = [](QWidget *owner, const TRoomOption &stay) { ShowFrmJieZhangForRoom(owner, stay); };
    w.ShowFrmJieZhangForTeam = [](QWidget *owner, const TTuanDuiInfo &team) { ShowFrmJieZhangForTeam(owner, team); };
    // The return type is spelled out so that callers receive a plain QWidget pointer and need not
    // know the window's class.
    w.CreateFrmJddxXiaoFeiInfo = [](QWidget *owner, bool asMdiChild) -> QWidget * {
        return ShowFrmJddxXiaoFeiInfo(owner, asMdiChild);
    };

    // Consumption and deposits of a stay, the deposit and settlement styles.
    w.ShowFrmLvKeXiaoFei = [](QWidget *owner, TRoomOption &stay) { ShowFrmLvKeXiaoFei(owner, stay); };
    // The item is passed by non-const reference and the window's result is returned, so the caller
    // can both see the outcome and read what was entered.
    w.ShowFrmAddLvKeXiaoFei = [](QWidget *owner, TQiTaShouFei &item) { return ShowFrmAddLvKeXiaoFei(owner, item); };
    // PickGoodsItem is local to this source, so handing over its address is how the consumption
    // entry reaches the goods picker.
    SetSelectWare(PickGoodsItem);
    // Shows the window at once and returns nothing, passing place through unchanged;
    // CreateFrmYaJinJiLu below returns the window to the caller instead.
    w.ShowFrmYaJinJiLu = [](QWidget *owner, const TRoomOption &stay, const QRect *place) {
        ShowFrmYaJinJiLu(owner, stay, place);
    };
    w.CreateFrmYaJinJiLu = [](QWidget *owner, const TRoomOption &stay) { return CreateFrmYaJinJiLu(owner, stay); };
    w.ShowFrmJzStyleSet = [](QWidget *owner) { ShowFrmJzStyleSet(owner); };
    w.ShowFrmYaJinStyle = [](QWidget *owner) { ShowFrmYaJinStyle(owner); };

    // Members, their rebates, and the salesmen's commissions.
    links.MenuCommands.insert(QStringLiteral("NAgreementCustomer"),
                              [](QWidget *main) { CreateFrmAgreementCustomer(main, true); });
    // Unlike the record windows above, these commands make no show() call of their own on the
    // result.
    links.MenuCommands.insert(QStringLiteral("NAgreeRewardApply"),
                              [](QWidget *main) { ShowFrmAgreeRewardApply(main); });
    links.MenuCommands.insert(QStringLiteral("NAgreeRewardAudit"),
                              [](QWidget *main) { ShowFrmAgreeRewardAudit(main); });
    links.MenuCommands.insert(QStringLiteral("NRewardAudit"), [](QWidget *main) { ShowFrmRewardAudit(main); });
    // Shares its function with the NAgreementCustomer command, which fixes the MDI flag at true;
    // here the caller decides.
    w.CreateFrmAgreementCustomer = [](QWidget *owner, bool asMdiChild) -> QWidget * {
        return CreateFrmAgreementCustomer(owner, asMdiChild);
    };
    w.ShowFrmRewardApply = [](QWidget *owner, const TRoomOption &stay) { ShowFrmRewardApply(owner, stay); };
    // Takes the team's information, not a TRoomOption, although the opener is named for a stay;
    // ShowFrmRewardApply above is the one that takes a stay.
    w.ShowFrmAgreeRewardApplyForStay = [](QWidget *owner, const TTuanDuiInfo &team) {
        ShowFrmAgreeRewardApplyForStay(owner, team);
    };
}
