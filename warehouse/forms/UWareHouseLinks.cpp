#include "warehouse/forms/UWareHouseLinks.h"

#include "core/UqvSubsystemLinks.h"
#include "warehouse/UWareHouseUpgrade.h"
#include "warehouse/forms/UWarePickers.h"
#include "warehouse/forms/UfrmWareHouse.h"
#include "warehouse/forms/UfrmWareHouseSet.h"
#include "warehouse/forms/UfrmWareSelect.h"

void InstallWareHouseLinks(TqvSubsystemLinks &links)
{
    // The goods data module after the hotel's, and the goods upgrade.
    InstallWareHouseModule(links);
    // The pickers a goods-in bill opens.
    WarePickers().SelectWare = [](QWidget *owner, goods::TxfDetail &ware, bool stockedOnly, QPoint at) {
        return SelectWare(owner, &ware, stockedOnly, at);
    };
    WarePickers().SelectWareHouse = [](QWidget *owner, TWareHouse &house, QPoint at) {
        return SelectWareHouse(owner, house, at);
    };
    // The goods window: "商品入库、出库" manages, "商品查询" only looks; each use opens a new one.
    links.MenuCommands.insert(QStringLiteral("NWareInOut"), [](QWidget *main) { ShowFrmWareHouse(main, 0); });
    links.MenuCommands.insert(QStringLiteral("NWareQuery"), [](QWidget *main) { ShowFrmWareHouse(main, 1); });
}
