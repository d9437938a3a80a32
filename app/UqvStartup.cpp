#include "app/UqvStartup.h"

#include "platform/Exception.h"
#include "core/UDBConnMgr.h"
#include "core/ULoginUser.h"
#include "core/UTraceInfo.h"
#include "core/UdmConnect.h"
#include "ui/Udmimagelist.h"
#include "app/UfrmControlPanel.h"
#include "core/forms/UfrmStartWindow.h"
#include "app/UfrmVexoMain.h"
#include "core/forms/Ufrmlogin.h"
#include "core/UqvDbAccount.h"
#include "platform/UqvInstanceGuard.h"
#include "core/UqvJfThreadControl.h"
#include "app/UqvSubsystems.h"
#include "app/UqvVexoApplication.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/Uqvvexoappmgr.h"

#include <QApplication>
#include <QMenuBar>
#include <QScreen>
#include <cstdio>
#include <cstdlib>

namespace {
const QString kMainWindowClass = QStringLiteral("TfrmVexoMain");

// Leaves the start-up lock on every path out of start-up.
class TStartupLockScope {
public:
    explicit TStartupLockScope(TqvStartupLock *lock) : m_lock(lock)
    {
        if (m_lock)
            m_lock->Lock();
    }
    ~TStartupLockScope()
    {
        if (m_lock && m_lock->IsLocked())
            m_lock->Unlock();
    }
    TStartupLockScope(const TStartupLockScope &) = delete;
    TStartupLockScope &operator=(const TStartupLockScope &) = delete;

private:
    TqvStartupLock *m_lock;
};

// "/setconnect" (any case, at any position): the connection settings open before the database. Removed
// from the arguments; true when it was among them.
bool TakeSetConnectArgument(QStringList &arguments)
{
    const qsizetype before = arguments.size();
    arguments.removeIf([](const QString &a) { return IsSameText(a, QStringLiteral("/setconnect")); });
    return arguments.size() != before;
}

// The server back end (roSqlServer) on or off as the connection settings choose; the other run options stay.
void SetServerEdition(TqvApp &app, bool server)
{
    if (app.HasRunOpt(roSqlServer) == server)
        return;
    std::vector<int> kept;
    for (int option = 0; option < 16; ++option)
        if (option != roSqlServer && app.HasRunOpt(option))
            kept.push_back(option);
    app.ClearEditionFlags();
    for (int option : kept)
        app.SetEditionFlag(option);
    if (server)
        app.SetEditionFlag(roSqlServer);
}

// The connection settings window; true when they were saved.
bool ShowConnectSettings()
{
    const auto &show = SubsystemLinks().ShowConnectSettings;
    return show && show(nullptr);
}
} // namespace

void SetEditionFromArguments(TqvApp &app, const QStringList &arguments)
{
    app.SetEditionFlag(roGuestRoom);
    const QString first = arguments.value(0);
    if (IsSameText(first, QStringLiteral("TOLQ"))) {
        app.ClearEditionFlags();
        app.SetEditionFlag(roGuestRoom);
    }
    if (IsSameText(first, QStringLiteral("RUVO"))) {
        app.ClearEditionFlags();
        app.SetEditionFlag(roCallBilling);
    }
}

TqvWorkstation::TqvWorkstation() = default;

TqvWorkstation::~TqvWorkstation()
{
    Shutdown();
}

bool TqvWorkstation::Start(const QStringList &arguments)
{
    // What unit initialisation does before the entry function: the application manager with its
    // start-up lock and folders (the account set of the embedded database is always the default one).
    m_appMgr = std::make_unique<TqvVEXOAppMgr>();
    g_LoginUser.Clear();
    TStartupLockScope startupLock(m_appMgr->GetStartupMutex());

    QStringList editionArguments = arguments;
    const bool setConnect = TakeSetConnectArgument(editionArguments);
    SetEditionFromArguments(*m_appMgr, editionArguments);
    // The server back end when the connection settings choose it.
    SetServerEdition(*m_appMgr, TLoginParam::ServerEditionChosen());
    // One running instance per executable: a second start brings the first to the front and ends.
    if (m_appMgr->ActivateRunningInstance(kMainWindowClass, true) ||
        m_appMgr->ActivateRunningInstance(kMainWindowClass, false))
        return false;
    if (m_appMgr->CheckRunAsAdmin())
        return false;
    m_appMgr->SetProductCode(8);
    m_appMgr->ApplyLocaleFormats();

    try {
        m_traceInfo = CreateTraceInfo(QCoreApplication::instance());
        if (setConnect && ShowConnectSettings())
            SetServerEdition(*m_appMgr, TLoginParam::ServerEditionChosen());
        ShowStartWindow();
        // A server that cannot be reached: its message, then the connection settings; saved settings are
        // tried again, a cancel ends the program.
        while (!m_dmConnect) {
            try {
                m_dmConnect = std::make_unique<TdmConnect>();
            } catch (const EConnSqlServer &e) {
                QvTell(e.Message(), TqvMsgIcon::Warning);
                if (!ShowConnectSettings())
                    return false;
                SetServerEdition(*m_appMgr, TLoginParam::ServerEditionChosen());
            }
        }
        m_imageList = std::make_unique<TdmImageList>();
        if (SubsystemLinks().CreateDataModules)
            SubsystemLinks().CreateDataModules(m_modules);
        m_main = std::make_unique<TfrmVexoMain>();
        m_appMgr->UpgradeDatabase(g_DbAccount.DataBaseName, true);

        if (!ShowLoginDialog()) {
            // No operator: the program ends without its main window.
            CloseStartWindow();
            m_main.reset();
            return false;
        }
        ShowControlPanel(m_main.get(), m_main->MainMenu1);
        if (m_appMgr->HasRunOpt(roCallBilling)) {
            if (SubsystemLinks().ShowLiveCallList)
                SubsystemLinks().ShowLiveCallList(m_main.get());
            StartJfThreads();
        }
        if (m_appMgr->HasRunOpt(roGuestRoom) && SubsystemLinks().ShowRoomStatusBoard)
            SubsystemLinks().ShowRoomStatusBoard(m_main.get());
        CloseStartWindow();
        return true;
    } catch (const Exception &e) {
        QvTell(e.Message(), TqvMsgIcon::Error, m_appMgr->GetProductTitle());
    }
    m_main.reset();
    return false;
}

void TqvWorkstation::ShowMainWindow()
{
    if (m_main) {
        // The work area first: a desktop without a window manager does not maximise by itself.
        if (QScreen *screen = m_main->screen())
            m_main->setGeometry(screen->availableGeometry());
        m_main->showMaximized();
        m_main->raise();
        m_main->activateWindow();
    }
}

int TqvWorkstation::Run()
{
    ShowMainWindow();
    return QCoreApplication::exec();
}

void TqvWorkstation::Shutdown()
{
    CloseStartWindow();
    // The call-record threads end before the windows and data modules they use.
    if (JfThreadsRunning())
        StopJfThreads();
    m_main.reset();
    while (!m_modules.empty())
        m_modules.pop_back();
    m_imageList.reset();
    m_dmConnect.reset();
    delete m_traceInfo;
    m_traceInfo = nullptr;
    m_appMgr.reset();
}

namespace {
QtMessageHandler g_previousMessageHandler = nullptr;

// While the application object is being built: a fatal message (the window system cannot be reached, so
// no platform can be initialised) ends the program with a clear message instead of an abort.
void StartupMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtFatalMsg) {
        if (g_previousMessageHandler)
            g_previousMessageHandler(type, context, message);
        return;
    }
    // Qt's own reason first, then what to do about it.
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    const QByteArray display = qgetenv("DISPLAY");
    std::fprintf(stderr,
                 "vexo: the display could not be opened%s%s%s. Start it on a desktop, or under a virtual "
                 "display: xvfb-run ./run.sh\n",
                 display.isEmpty() ? "" : " (DISPLAY=", display.constData(), display.isEmpty() ? "" : ")");
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
}
} // namespace

int RunVexo(int argc, char *argv[])
{
    g_previousMessageHandler = qInstallMessageHandler(&StartupMessageHandler);
    TqvVexoApplication app(argc, argv);
    qInstallMessageHandler(g_previousMessageHandler);
    WireApplicationServices();
    InstallSubsystemLinks();
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    int result = 0;
    {
        TqvWorkstation workstation;
        if (workstation.Start(arguments))
            result = workstation.Run();
    }
    return result;
}
