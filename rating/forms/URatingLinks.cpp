#include "rating/forms/URatingLinks.h"

#include "core/UqvSubsystemLinks.h"
#include "rating/Udmodule.h"

void InstallRatingLinks(TqvSubsystemLinks &links)
{
    AppendDataModules(links, [](std::vector<std::unique_ptr<QObject>> &modules) {
        modules.push_back(std::make_unique<Tdmodule>()); // dmodule
    });
}
