#include "core/UqvSubsystemLinks.h"

TqvSubsystemLinks &SubsystemLinks()
{
    static TqvSubsystemLinks links;
    return links;
}

void AppendDataModules(TqvSubsystemLinks &links,
                       std::function<void(std::vector<std::unique_ptr<QObject>> &modules)> create)
{
    auto before = std::move(links.CreateDataModules);
    links.CreateDataModules = [before = std::move(before),
                               create = std::move(create)](std::vector<std::unique_ptr<QObject>> &modules) {
        if (before)
            before(modules);
        create(modules);
    };
}
