#include "reports/UReportLinks.h"

#include "core/UqvSubsystemLinks.h"
#include "reports/UPJzStyleMasterDetail.h"
#include "reports/UpJDDXMasterDetail.h"

void InstallReportLinks(TqvSubsystemLinks &links)
{
    // One line per menu item, e.g.
    //     links.MenuCommands.insert(QStringLiteral("NEmptyRoomReport"), [](QWidget *main) { PreviewReportKongFang(main); });
    (void)links;
    links.MenuCommands.insert(QStringLiteral("NDrJzJddx"), [](QWidget *main) { PreviewTodayCheckedOutJDDX(main); });
    links.MenuCommands.insert(QStringLiteral("NDrJzStyleMasterDetail"),
                              [](QWidget *main) { PreviewTodayJzStyleMasterDetail(main); });
}
