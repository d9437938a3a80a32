#include "capture/forms/UCaptureLinks.h"

#include "capture/UCaptureMaintenance.h"
#include "capture/UJfThread.h"
#include "capture/forms/UfrmDataRecvAndForwardOpt.h"
#include "capture/forms/UfrmHuaDanLiuShui.h"
#include "capture/forms/Ufrmhuadangeshi.h"
#include "core/UqvSubsystemLinks.h"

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
}
