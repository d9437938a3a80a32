#include "frontdesk/forms/UFrontDeskLinks.h"

#include "core/UqvSubsystemLinks.h"
#include "hotel/forms/UHotelWindowLinks.h"

void InstallFrontDeskLinks(TqvSubsystemLinks &links)
{
    // Each window adds its menu commands here, e.g.
    //     links.MenuCommands.insert(QStringLiteral("NFangTaiChaXun"), [](QWidget *main) { ShowFrmFanTai(main); });
    // and fills its openers in HotelWindowLinks().
    (void)links;
}
