#include "core/forms/UCoreLinks.h"

#include "core/UqvSubsystemLinks.h"
#include "core/Uqvrestoremgr.h"
#include "core/forms/UfrmCzyOpts.h"
#include "core/forms/UfrmDBAccountMgr.h"
#include "core/forms/UfrmDataBackup.h"
#include "core/forms/UfrmDataRestore.h"
#include "core/forms/UfrmDbConnect.h"
#include "core/forms/UfrmSoftClient.h"
#include "core/forms/Ufrminnermailmgr.h"

#include <QMenuBar>
#include <QWidget>

void InstallCoreLinks(TqvSubsystemLinks &links)
{
    // The server connection is set up in the program's own window.
    links.ShowConnectSettings = [](QWidget *owner) { return ShowDbConnectSettings(owner); };
    // Backup and restore (the main window pauses the call-record threads around the restore); the
    // initial data of a new account set comes through the restore.
    links.ShowDataRestore = [](QWidget *owner) { ShowDataRestore(owner); };
    links.MenuCommands.insert(QStringLiteral("NBackupData"), [](QWidget *main) { ShowDataBackup(main); });
    InstallInitialDataLoader();
    // The account-set window (server back end), with creating and deleting.
    links.ShowAccountSetWindow = [](QWidget *owner) { ShowAccountSetManager(owner, true); };
    // Operators, groups and rights over the main menu; the organisation details.
    links.MenuCommands.insert(QStringLiteral("NOperatorSet"),
                              [](QWidget *main) { ShowOperatorRights(main, main->findChild<QMenuBar *>()); });
    links.MenuCommands.insert(QStringLiteral("NSoftClient"), [](QWidget *main) { EditSoftClient(main); });
    // The operator's internal mail box (tool button and status bar of the main window); closed before a
    // new login.
    links.ShowMailBox = [](QWidget *main) { ShowFrmInnerMailMgr(main); };
    links.CloseMailBox = [] { CloseFrmInnerMailMgr(); };
}
