#include "reports/UReportLinks.h"

#include "core/UqvSubsystemLinks.h"
#include "reports/UPFuKuanStyleMingXi.h"
#include "reports/UPFuKuanStyleSum.h"
#include "reports/UPXiaoFeiMingXiList.h"
#include "reports/UPYaJinStyleMingXi.h"
#include "reports/UPYaJinStyleSum.h"
#include "reports/UPJzStyleSum.h"
#include "reports/UPZaiZhuDrXiaoFei.h"
#include "reports/UPJzStyleMasterDetail.h"
#include "reports/UpJDDXMasterDetail.h"

void InstallReportLinks(TqvSubsystemLinks &links)
{
    // One line per menu item, e.g.
    //     links.MenuCommands.insert(QStringLiteral("NEmptyRoomReport"), [](QWidget *main) {
    //     PreviewReportKongFang(main); });
    (void)links;
    links.MenuCommands.insert(QStringLiteral("NZzDrXiaoFeiMasterDetail"),
                              [](QWidget *main) { PreviewInHouseTodayXiaoFeiMingXi(main); });
    links.MenuCommands.insert(QStringLiteral("NYaJinStyleSum"), [](QWidget *main) { PreviewYaJinStyleSum(main); });
    links.MenuCommands.insert(QStringLiteral("NYaJinStyleMingXi"),
                              [](QWidget *main) { PreviewYaJinStyleMingXi(main); });
    links.MenuCommands.insert(QStringLiteral("NFuKuanStyleSum"), [](QWidget *main) { PreviewFuKuanStyleSum(main); });
    links.MenuCommands.insert(QStringLiteral("NFuKuanStyleMingXi"),
                              [](QWidget *main) { PreviewFuKuanStyleMingXi(main); });
    links.MenuCommands.insert(QStringLiteral("NZzDrXiaoFei"), [](QWidget *main) { PreviewZaiZhuDrXiaoFei(main); });
    links.MenuCommands.insert(QStringLiteral("NDrJzStyleTongJi"), [](QWidget *main) { PreviewJzStyleSum(main); });
    links.MenuCommands.insert(QStringLiteral("NDrJzJddx"), [](QWidget *main) { PreviewTodayCheckedOutJDDX(main); });
    links.MenuCommands.insert(QStringLiteral("NDrJzStyleMasterDetail"),
                              [](QWidget *main) { PreviewTodayJzStyleMasterDetail(main); });
}
