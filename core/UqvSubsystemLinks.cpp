/*
 * Keeps one shared set of subsystem links, runs menu commands by name and chains data-module
 * makers into a single slot.
 */
#include "core/UqvSubsystemLinks.h"

TqvSubsystemLinks &SubsystemLinks()
{
    // Built on the first call, so even a caller during static initialisation gets a constructed
    // object.
    static TqvSubsystemLinks links;
    return links;
}

void TqvSubsystemLinks::RunMenuCommand(const QString &name, QWidget *mainWindow) const
{
    // An unknown name yields an empty function and adds no entry to the table.
    const auto command = MenuCommands.value(name);
    if (!command)
        LinkNotFilled(QStringLiteral("MenuCommands[%1]").arg(name));
    command(mainWindow);
}

std::vector<const TqvLinkSlot *> TqvSubsystemLinks::Slots() const
{
    return {&CreateDataModules,      &ShowLiveCallList,         &ShowRoomStatusBoard,
            &RefreshRoomStatusBoard, &ResizeBoardStatusBar,     &ShowMailBox,
            &CloseMailBox,           &ResetRegistrationSerials, &ShowDataRestore,
            &ShowAccountSetWindow,   &ShowConnectSettings,      &CompactBillingDatabase,
            &FilterDuplicateHuaDan,  &ResetYytSerialNumbers,    &ShowDataRecvAndForwardOpt,
            &ReloadJfSettings};
}

void AppendDataModules(TqvSubsystemLinks &links,
                       std::function<void(std::vector<std::unique_ptr<QObject>> &modules)> create)
{
    // The first maker stands alone; each later one runs after the ones before it.
    if (!links.CreateDataModules) {
        links.CreateDataModules = std::move(create);
        return;
    }
    // The old link is captured by value; through a reference the new maker would call itself
    // endlessly. After adding A, B and C, before runs A then B, and create runs C.
    links.CreateDataModules = [before = links.CreateDataModules,
                               create = std::move(create)](std::vector<std::unique_ptr<QObject>> &modules) {
        before(modules);
        create(modules);
    };
}
