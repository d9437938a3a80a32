#include "reports/UReportLinks.h"

#include "core/UqvSubsystemLinks.h"
#include "reports/UPJzStyleSum.h"
#include "reports/UPZaiZhuDrXiaoFei.h"

void InstallReportLinks(TqvSubsystemLinks &links)
{
    // One line per menu item, e.g.
    //     links.MenuCommands.insert(QStringLiteral("NEmptyRoomReport"), [](QWidget *main) { PreviewReportKongFang(main); });
    (void)links;
    links.MenuCommands.insert(QStringLiteral("NZzDrXiaoFei"), [](QWidget *main) { PreviewZaiZhuDrXiaoFei(main); });
    links.MenuCommands.insert(QStringLiteral("NDrJzStyleTongJi"), [](QWidget *main) { PreviewJzStyleSum(main); });
}
