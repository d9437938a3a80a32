#include "warehouse/forms/UWareHouseLinks.h"

#include "core/UqvSubsystemLinks.h"
#include "warehouse/UWareHouseUpgrade.h"
#include "warehouse/forms/UfrmWareHouse.h"

void InstallWareHouseLinks(TqvSubsystemLinks &links)
{
    // The goods data module after the hotel's, and the goods upgrade.
    InstallWareHouseModule(links);
    // The goods window: "商品入库、出库" manages, "商品查询" only looks; each use opens a new one.
    links.MenuCommands.insert(QStringLiteral("NWareInOut"), [](QWidget *main) { ShowFrmWareHouse(main, 0); });
    links.MenuCommands.insert(QStringLiteral("NWareQuery"), [](QWidget *main) { ShowFrmWareHouse(main, 1); });
}
