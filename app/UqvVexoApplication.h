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

// The system locale as the language choice sees it: a session that names no language (the POSIX "C"
// locale of a bare X server or a service) counts as the program's own language, Simplified Chinese, so
// that it does not fall to the English module; any other locale stays as it is.
class QLocale;
QLocale InterfaceSystemLocale(const QLocale &system);

// Qt's own texts (standard buttons, the file dialog) in the interface language: Qt's translation for
// Simplified Chinese from the toolkit's translation folder; Qt's English otherwise. Replaces the
// translation installed before.
void InstallToolkitTranslations();

// The registry store of the interface language: HKEY_CURRENT_USER, key QV_LOCALES_KEY.
class TqvLocaleStore;
std::shared_ptr<TqvLocaleStore> NewRegistryLocaleStore();
