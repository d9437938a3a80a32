#include "reports/UReportLinks.h"

#include "core/UqvSubsystemLinks.h"
#include "reports/UReportFangTai.h"
#include "reports/UpFangTaiTongJi.h"
#include "reports/UpReportKongFang.h"
#include "reports/UpReportZheKouMingXi.h"
#include "reports/UpYingYeReport.h"

#include <QDateTime>

void InstallReportLinks(TqvSubsystemLinks &links)
{
    // One line per menu item, e.g.
    //     links.MenuCommands.insert(QStringLiteral("NEmptyRoomReport"), [](QWidget *main) { PreviewReportKongFang(main); });
    (void)links;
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
