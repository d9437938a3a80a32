#pragma once
// Start-up: a process start becomes a running workstation. Start-ups that happen at the same moment go
// one after the other; the first argument chooses the edition and the connection settings choose the
// database server or the embedded database ("/setconnect" at any position opens them first; a server
// that cannot be reached shows them too); one instance runs per executable (a
// second start brings the first to the front and ends); the data modules and the main window are built
// in their fixed order; the database is brought up to date; an operator logs in; the edition's windows
// open; then the message loop runs until "退出系统".
#include <QStringList>
#include <memory>
#include <vector>

class QObject;
class TdmConnect;
class TdmImageList;
class TfrmVexoMain;
class TqvApp;
class TqvVEXOAppMgr;
class TTraceInfo;

// The run options of the first argument: "RUVO" (any case) call billing alone, anything else (also
// "TOLQ" and none) the guest-room edition alone.
void SetEditionFromArguments(TqvApp &app, const QStringList &arguments);

class TqvWorkstation {
public:
    TqvWorkstation();
    // Shutdown().
    ~TqvWorkstation();
    TqvWorkstation(const TqvWorkstation &) = delete;
    TqvWorkstation &operator=(const TqvWorkstation &) = delete;

    // Start-up up to the message loop; `arguments` without the program's name. True when an operator
    // logged in and the main window is to be shown; false when start-up ended (another instance runs,
    // the login or the connection settings were cancelled, the login was refused, or a failure was shown).
    bool Start(const QStringList &arguments);
    // Shows the main window (maximised).
    void ShowMainWindow();
    // The message loop until the application terminates.
    int Run();
    // Frees the main window, the data modules and the application manager, in reverse order of creation.
    void Shutdown();

    TfrmVexoMain *MainWindow() const { return m_main.get(); }
    // How long a start waits for another start's start-up before it gives up with a message.
    static int StartupWaitLimitMs;
    TqvVEXOAppMgr *AppMgr() const { return m_appMgr.get(); }

private:
    // Takes the start-up lock; false when another start showed its window instead (or did not answer in time).
    bool WaitForStartupLock();
    // The edition and back end from the arguments and the connection settings; true when the arguments ask
    // for the connection settings first.
    bool SetEditionFrom(const QStringList &arguments);
    // True when another instance of the program runs (it was brought to the front; this start ends).
    bool GiveWayToRunningInstance();
    // The data connection, asking for other settings while the server cannot be reached; false when the
    // operator cancels.
    bool ConnectDatabase();
    void CreateModulesAndMainWindow();
    // The database's upgrade, and the initial data of a new one.
    void PrepareDatabase();
    // The windows the edition opens beside the main window, and its call threads.
    void ShowEditionWindows();

    std::unique_ptr<TqvVEXOAppMgr> m_appMgr;
    TTraceInfo *m_traceInfo = nullptr;
    std::unique_ptr<TdmConnect> m_dmConnect;
    std::unique_ptr<TdmImageList> m_imageList;
    std::vector<std::unique_ptr<QObject>> m_modules;
    std::unique_ptr<TfrmVexoMain> m_main;
};

// The whole program: the application object, the services' wiring, start-up and the message loop.
int RunVexo(int argc, char *argv[]);
