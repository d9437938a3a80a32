#include "app/UqvSubsystems.h"

#include "capture/UJfThread.h"
#include "capture/forms/UfrmHuaDanLiuShui.h"
#include "hotel/UHotelProgress.h"
#include "hotel/UHotelUpgrade.h"
#include "rating/Udmodule.h"
#include "hotel/Udmtolq.h"
#include "core/forms/UfrmDbConnect.h"
#include "ui/Ufrmprogress.h"

#include <QApplication>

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
    // The capture chain: the call-record threads of the call-billing edition, the command sender behind the
    // phone-service commands (check-out's phone lock, the desk's phone service), the live call page.
    InstallCaptureChain();
    links.ShowLiveCallList = [](QWidget *mainWindow) { ShowHuaDanLiuShui(mainWindow, true); };
    // The server connection is set up in the program's own window.
    links.ShowConnectSettings = [](QWidget *owner) { return ShowDbConnectSettings(owner); };
    // The hotel's registration-serial reset (the main window checks, asks and pauses the threads first).
    links.ResetRegistrationSerials = [] { ResetRegistrationSerials(); };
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
