#include "reports/UReportLinks.h"

#include "core/UqvSubsystemLinks.h"

void InstallReportLinks(TqvSubsystemLinks &links)
{
    // One line per menu item, e.g.
    //     links.MenuCommands.insert(QStringLiteral("NEmptyRoomReport"), [](QWidget *main) { PreviewReportKongFang(main); });
    (void)links;
}
