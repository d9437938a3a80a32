#include "warehouse/forms/UWareHouseLinks.h"

#include "core/UqvSubsystemLinks.h"
#include "warehouse/UWareHouseUpgrade.h"

void InstallWareHouseLinks(TqvSubsystemLinks &links)
{
    // The goods data module after the hotel's, and the goods upgrade.
    InstallWareHouseModule(links);
    // The goods windows' menu commands, e.g.
    //     links.MenuCommands.insert(QStringLiteral("NWareInOut"), [](QWidget *main) { ... });
}
