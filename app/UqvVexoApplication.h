#pragma once
// The program's application object and the wiring of the services the lower folders leave to the
// composition root.
#include <QApplication>

class TqvVexoApplication : public QApplication {
    Q_OBJECT
public:
    TqvVexoApplication(int &argc, char **argv);
    ~TqvVexoApplication() override;

    // Every event passes here: an exception that no window caught goes to the application's exception box
    // (TqvApp::ShowExceptionBox) instead of ending the program.
    bool notify(QObject *receiver, QEvent *event) override;
};

// Connects the ui, html and core services to each other once the QApplication exists: font substitutes,
// the interface language over the registry store, the tool-bar managers' run-option test, the string
// table of the hint markup, the server clock of the tray notices and the pickers, the pickers' table
// loader, and the operator of the operation log.
void WireApplicationServices();

// The registry store of the interface language: HKEY_CURRENT_USER, key QV_LOCALES_KEY.
class TqvLocaleStore;
std::shared_ptr<TqvLocaleStore> NewRegistryLocaleStore();
