#include "app/UqvSubsystems.h"

#include "capture/forms/UCaptureLinks.h"
#include "cashier/forms/UCashierLinks.h"
#include "core/forms/UCoreLinks.h"
#include "frontdesk/forms/UFrontDeskLinks.h"
#include "hotel/forms/UHotelLinks.h"
#include "rating/forms/URatingLinks.h"
#include "reports/UReportLinks.h"
#include "reports/UPHuaFeiList.h"
#include "reports/UpHuaDanLieBiao.h"
#include "warehouse/UWareHouseUpgrade.h"

void InstallSubsystemLinks()
{
    TqvSubsystemLinks &links = SubsystemLinks();
    links.CreateDataModules = nullptr; // filled again below, in order
    // Data modules in start-up order: call accounting (dmodule), hotel (dmtolq), goods (dmWareHouse). Each
    // subsystem's Install…Links fills its links and its menu commands, e.g.
    //     links.MenuCommands.insert(QStringLiteral("NLvKeDengJi"), [](QWidget *main) { ShowFrmLvKeXinXi(main); });
    InstallCoreLinks(links);
    InstallRatingLinks(links);
    InstallCallReportLinks(); // the call-record print-outs of the call-accounting windows
    InstallChargeReportLinks(); // the charge and monthly print-outs of the statistics windows
    InstallHotelLinks(links);
    InstallWareHouseModule(links); // the goods data module after the hotel's
    InstallCaptureLinks(links);
    InstallFrontDeskLinks(links);
    InstallCashierLinks(links);
    InstallReportLinks(links); // the hotel reports of the main menu
}
