#include "app/UqvSubsystems.h"

#include "hotel/UHotelProgress.h"
#include "hotel/UHotelUpgrade.h"
#include "rating/Udmodule.h"
#include "hotel/Udmtolq.h"
#include "core/Uqvrestoremgr.h"
#include "core/forms/UfrmCzyOpts.h"
#include "core/forms/UfrmDBAccountMgr.h"
#include "core/forms/UfrmDataBackup.h"
#include "core/forms/UfrmDataRestore.h"
#include "core/forms/UfrmDbConnect.h"
#include "core/forms/UfrmSoftClient.h"
#include "ui/Ufrmprogress.h"

#include <QApplication>
#include <QMenuBar>

TqvSubsystemLinks &SubsystemLinks()
{
    static TqvSubsystemLinks links;
    return links;
}

void InstallSubsystemLinks()
{
    TqvSubsystemLinks &links = SubsystemLinks();
    // The data modules of the subsystems built so far, in start-up order: call accounting, hotel (goods
    // follows once it exists). The hotel's column upgrade runs with every database upgrade from here on.
    links.CreateDataModules = [](std::vector<std::unique_ptr<QObject>> &modules) {
        modules.push_back(std::make_unique<Tdmodule>());
        modules.push_back(std::make_unique<Tdmtolq>()); // dmtolq
        RegisterHotelUpgrade();
    };
    // The server connection is set up in the program's own window.
    links.ShowConnectSettings = [](QWidget *owner) { return ShowDbConnectSettings(owner); };
    // The hotel's registration-serial reset (the main window checks, asks and pauses the threads first).
    links.ResetRegistrationSerials = [] { ResetRegistrationSerials(); };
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
    // The hotel model's long operations show the program's progress window.
    SetHotelProgressMaker([](int minValue, int maxValue, bool resetOverallTime) -> std::unique_ptr<THotelProgress> {
        class TWindowProgress : public THotelProgress {
        public:
            TWindowProgress(int minValue, int maxValue, bool resetOverallTime)
                : m_window(QApplication::activeWindow(), minValue, maxValue, resetOverallTime)
            {
            }
            void Step(const QString &text, int delta) override { m_window.Step(text, delta); }

        private:
            TfrmProgress m_window;
        };
        return std::make_unique<TWindowProgress>(minValue, maxValue, resetOverallTime);
    });
    // The front desk, cashiering, capture, call-accounting windows, reports, goods store, internal mail,
    // backup and restore, the account-set window and the rights windows plug in here as they are built:
    // each fills its links above and its menu commands, e.g.
    //     links.MenuCommands.insert(QStringLiteral("NLvKeDengJi"), [](QWidget *main) { ShowFrmLvKeXinXi(main); });
}
