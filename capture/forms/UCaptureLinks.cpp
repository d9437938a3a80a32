/*
 * Sets up the capture chain and fills the link table through which the rest of the program reaches
 * the capture code, so callers need the table and not the capture headers. The chain is installed
 * first; the entries are lambdas without captures, so nothing local has to outlive this call.
 */
#include "capture/forms/UCaptureLinks.h"

#include "capture/UCaptureMaintenance.h"
#include "capture/UJfThread.h"
#include "capture/forms/UfrmDataRecvAndForwardOpt.h"
#include "capture/forms/UfrmHuaDanLiuShui.h"
#include "capture/forms/Ufrmhuadangeshi.h"
#include "core/UqvGuarded.h"
#include "core/UqvSubsystemLinks.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "rating/UBillingBoxLinks.h"

void InstallCaptureLinks(TqvSubsystemLinks &links)
{
    InstallCaptureChain();
    links.ShowLiveCallList = [](QWidget *mainWindow) { ShowHuaDanLiuShui(mainWindow, true); };
    links.ShowDataRecvAndForwardOpt = [](QWidget *owner) { ShowDataRecvAndForwardOpt(owner); };
    links.MenuCommands.insert(QStringLiteral("NHdgsSet"), [](QWidget *mainWindow) { ShowHdgsSetup(mainWindow, true); });
    links.ReloadJfSettings = [] { SignalTariffReload(); };
    links.FilterDuplicateHuaDan = [] { FilterDuplicateHuaDan(); };
    links.ResetYytSerialNumbers = [] { ResetYytSerialNumbers(); };
    links.CompactBillingDatabase = [] { CompactBillingDatabase(); };
    // "校准下位机时间" (direct-dial edition): the server's time to every billing box, the box thread stopped
    // meanwhile.
    links.MenuCommands.insert(QStringLiteral("NVerifyTime"), [](QWidget *) {
        // Tested at each click rather than at installation, so without the billing box option the
        // command does nothing.
        if (!g_App || !g_App->HasRunOpt(roBillingBox))
            return;
        TqvWaitCursor wait;
        RunGuarded([] { BillingBoxLinks().CalibrateClock(); });
    });
}
