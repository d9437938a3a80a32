#include "UqvSubsystems.h"

#include "Udmodule.h"

TqvSubsystemLinks &SubsystemLinks()
{
    static TqvSubsystemLinks links;
    return links;
}

void InstallSubsystemLinks()
{
    TqvSubsystemLinks &links = SubsystemLinks();
    // The data modules of the subsystems built so far, in start-up order: call accounting (hotel and goods
    // follow once they exist).
    links.CreateDataModules = [](std::vector<std::unique_ptr<QObject>> &modules) {
        modules.push_back(std::make_unique<Tdmodule>());
    };
    // The front desk, cashiering, capture, call-accounting windows, reports, goods store, internal mail,
    // backup and restore, the account-set window and the rights windows plug in here as they are built:
    // each fills its links above and its menu commands, e.g.
    //     links.MenuCommands.insert(QStringLiteral("NLvKeDengJi"), [](QWidget *main) { ShowFrmLvKeXinXi(main); });
}
