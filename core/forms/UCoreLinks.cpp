#include "core/forms/UCoreLinks.h"

#include "core/UqvSubsystemLinks.h"
#include "core/forms/UfrmDbConnect.h"

void InstallCoreLinks(TqvSubsystemLinks &links)
{
    // The server connection is set up in the program's own window.
    links.ShowConnectSettings = [](QWidget *owner) { return ShowDbConnectSettings(owner); };
}
