#include "app/UqvSubsystems.h"

#include "capture/UPEXAThread.h"
#include "capture/forms/UCaptureLinks.h"
#include "cashier/forms/UCashierLinks.h"
#include "core/UdmConnect.h"
#include "core/forms/UCoreLinks.h"
#include "frontdesk/forms/UFrontDeskLinks.h"
#include "hotel/URoomOption.h"
#include "hotel/UStaySchema.h"
#include "hotel/forms/UHotelLinks.h"
#include "rating/forms/URatingLinks.h"
#include "reports/UPHuaFeiList.h"
#include "reports/UPWareHouseReports.h"
#include "reports/UReportLinks.h"
#include "reports/UpHuaDanLieBiao.h"
#include "warehouse/forms/UWareHouseLinks.h"

void InstallSubsystemLinks()
{
    TqvSubsystemLinks &links = SubsystemLinks();
    links.CreateDataModules = nullptr; // filled again below, in order
    // Data modules in start-up order: call accounting (dmodule), hotel (dmtolq), goods (dmWareHouse). Each
    // subsystem's Install…Links fills its links and its menu commands, e.g.
    //     links.MenuCommands.insert(QStringLiteral("NLvKeDengJi"), [](QWidget *main) { ShowFrmLvKeXinXi(main); });
    InstallCoreLinks(links);
    InstallRatingLinks(links);
    InstallCallReportLinks();   // the call-record print-outs of the call-accounting windows
    InstallChargeReportLinks(); // the charge and monthly print-outs of the statistics windows
    InstallHotelLinks(links);
    InstallWareHouseLinks(links); // the goods data module after the hotel's, the goods windows
    InstallWareReportLinks();     // the goods print-outs of the goods windows
    InstallCaptureLinks(links);
    InstallFrontDeskLinks(links);
    InstallCashierLinks(links);
    InstallReportLinks(links); // the hotel reports of the main menu
    InstallBillingBoxHotelHooks();
}

void InstallBillingBoxHotelHooks()
{
    // Check-out and the room phone service write a room's dial right through the billing boxes.
    SetRoomDialRightSetter([](int dialRight, const QString &room) { return SetPexaRoomDialRight(dialRight, room); });
    // After each billing-box call: the room's in-house stay under deposit control, its charges up to now;
    // a used-up deposit bars the room's lines.
    SetPexaStayBalanceCheck([](const QString &room) {
        TRoomOption stay;
        if (!stay.LoadByRoomNum(room, QLatin1String(stayschema::kInHouse)) || !stay.bYaJinControl)
            return false;
        stay.CalcCharges(true, dmConnect->GetServerTime());
        return stay.LeftYaJin <= 0;
    });
}
