/*
 * Connects the main menu to the reports by storing one function per menu item name in the links
 * table handed in. Nothing is queried or shown at that time; a report is built when its stored
 * function is called with the main window.
 */
#include "reports/UReportLinks.h"

#include "core/UqvSubsystemLinks.h"
#include "reports/UPFuKuanStyleMingXi.h"
#include "reports/UPFuKuanStyleSum.h"
#include "reports/UPJzStyleMasterDetail.h"
#include "reports/UPJzStyleSum.h"
#include "reports/UPXiaoFeiMingXiList.h"
#include "reports/UPYaJinStyleMingXi.h"
#include "reports/UPYaJinStyleSum.h"
#include "reports/UPZaiZhuDrXiaoFei.h"
#include "reports/UReportFangTai.h"
#include "reports/Ufrmnightaudit.h"
#include "reports/UpFangTaiTongJi.h"
#include "reports/UpJDDXMasterDetail.h"
#include "reports/UpReportKongFang.h"
#include "reports/UpReportZheKouMingXi.h"
#include "reports/UpYingYeReport.h"

#include <QDateTime>

// The table must exist before this call and is filled in place. The fifteen keys are all different
// and act as the contract with the menu: an item whose name is changed no longer finds its command
// under the old key.
void InstallReportLinks(TqvSubsystemLinks &links)
{
    // None of these functions captures anything. The window arrives as an argument at call time,
    // so they hold no reference to the links table or to a window that might be gone.
    links.MenuCommands.insert(QStringLiteral("NNightAudit"), [](QWidget *main) { ShowNightAudit(main); });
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
    // This preview takes a moment as a second argument. Each call starts with a fresh null
    // QDateTime, and whatever it holds afterwards is dropped when the function ends, so nothing
    // carries over to the next opening.
    links.MenuCommands.insert(QStringLiteral("NFangTaiTongJi"), [](QWidget *main) {
        QDateTime moment;
        PreviewFangTaiTongJi(main, moment);
    });
    links.MenuCommands.insert(QStringLiteral("NFangTaiBaoBiao"), [](QWidget *main) { PreviewReportFangTai(main); });
    links.MenuCommands.insert(QStringLiteral("NEmptyRoomReport"), [](QWidget *main) { PreviewReportKongFang(main); });
    links.MenuCommands.insert(QStringLiteral("NRoomZheKouInfo"),
                              [](QWidget *main) { PreviewReportZheKouMingXi(main); });
    links.MenuCommands.insert(QStringLiteral("NYingYeReport"), [](QWidget *main) { PreviewYingYeReport(main); });
}
