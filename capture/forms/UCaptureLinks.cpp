#include "capture/forms/UCaptureLinks.h"

#include "capture/UJfThread.h"
#include "capture/forms/UfrmHuaDanLiuShui.h"
#include "core/UqvSubsystemLinks.h"

void InstallCaptureLinks(TqvSubsystemLinks &links)
{
    InstallCaptureChain();
    links.ShowLiveCallList = [](QWidget *mainWindow) { ShowHuaDanLiuShui(mainWindow, true); };
    links.ReloadJfSettings = [] { SignalTariffReload(); };
}
