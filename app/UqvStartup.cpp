#include "app/UqvStartup.h"

#include "app/UfrmControlPanel.h"
#include "app/UfrmVexoMain.h"
#include "app/UqvSubsystems.h"
#include "app/UqvVexoApplication.h"
#include "core/UDBConnMgr.h"
#include "core/ULoginUser.h"
#include "core/UQvBackUpPolicy.h"
#include "core/UTraceInfo.h"
#include "core/UdmConnect.h"
#include "core/UqvDbAccount.h"
#include "core/UqvJfThreadControl.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/Uqvrestoremgr.h"
#include "core/Uqvvexoappmgr.h"
#include "core/forms/UfrmDBAccountMgr.h"
#include "core/forms/UfrmStartWindow.h"
#include "core/forms/Ufrmlogin.h"
#include "hotel/UHotelProgress.h"
#include "platform/Exception.h"
#include "platform/UqvFolders.h"
#include "platform/UqvInstanceGuard.h"
#include "ui/Udmimagelist.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QScreen>
#include <cstdio>
#include <cstdlib>

namespace {
const QString kMainWindowClass = QStringLiteral("TfrmVexoMain");

// Leaves the start-up lock on every path out of start-up.
class TStartupLockScope {
public:
    explicit TStartupLockScope(TqvStartupLock *lock) : m_lock(lock) {}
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

// Where the time of a start goes, by step; a start that took long (dialogs the operator answers not counted)
// names its slow steps on the error output, so that a slow start can be traced to the lock, the instance
// guard, the database or the upgrade.
class TStartupTimes {
public:
    TStartupTimes() { m_clock.start(); }
    void Mark(const char *step)
    {
        const qint64 now = m_clock.elapsed();
        m_steps.push_back({step, now - m_last});
        m_last = now;
    }
    // The time from here to Resume() is the operator's (a dialog), not the start's.
    void Pause() { Mark("before the dialog"); }
    void Resume() { m_last = m_clock.elapsed(); }
    ~TStartupTimes()
    {
        qint64 total = 0;
        for (const auto &s : m_steps)
            total += s.second;
        if (total < kReportMs)
            return;
        QString text = QStringLiteral("vexo: the start took %1 s:").arg(total / 1000.0, 0, 'f', 1);
        for (const auto &s : m_steps)
            if (s.second >= 100)
                text += QStringLiteral(" %1 %2 s;").arg(QLatin1String(s.first)).arg(s.second / 1000.0, 0, 'f', 1);
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }

private:
    static constexpr qint64 kReportMs = 3000;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    std::vector<std::pair<const char *, qint64>> m_steps;
};

// A start that gives way to the instance already running on this program folder says so, on the error output
// and to the operator: that its window came to the front, or, when it could not come forward on this start's
// display (it runs on another one, or does not answer), where it is.
void ReportGivingWay(bool shownHere)
{
    const QString folder = QDir::toNativeSeparators(QDir::cleanPath(qvfolders::ProgramFolder()));
    const QString running =
        QCoreApplication::translate("vexo", "本系统已经在运行（程序文件夹：%1），本次启动结束。").arg(folder);
    std::fprintf(stderr, "vexo: %s\n", running.toLocal8Bit().constData());
    std::fflush(stderr);
    const QString where =
        shownHere ? QCoreApplication::translate("vexo", "它的窗口已经显示在最前面，请在那里继续使用。")
                  : QCoreApplication::translate(
                        "vexo", "它的窗口不在这个显示器上：请到它所在的显示器上使用它，或者在那里退出系统后再启动。");
    QvTell(running + QStringLiteral("\r\n") + where, TqvMsgIcon::Information,
           g_App ? g_App->GetProductTitle() : QString());
}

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
    return SubsystemLinks().ShowConnectSettings(nullptr);
}

// A long piece of the hotel model's work shown at the start window's foot: its text, the steps done of all.
class TStartWindowProgress : public THotelProgress {
public:
    explicit TStartWindowProgress(int maxValue) : m_max(maxValue) {}
    ~TStartWindowProgress() override
    {
        if (TfrmStartWindow *window = FrmStartWindow())
            window->HideProgress();
    }
    TStartWindowProgress(const TStartWindowProgress &) = delete;
    TStartWindowProgress &operator=(const TStartWindowProgress &) = delete;
    void Step(const QString &text, int delta) override
    {
        m_done += delta;
        if (TfrmStartWindow *window = FrmStartWindow())
            window->ShowProgress(text, m_done, m_max);
    }

private:
    int m_max;
    int m_done = 0;
};

// While it lives, the hotel model's long work (the upgrade's one-time work on the bills of an older database)
// shows on the start window, which stays painted meanwhile, instead of in a progress window of its own; without
// a start window, where the program's progress window would.
class TStartWindowProgressScope {
public:
    TStartWindowProgressScope() : m_previous(SetHotelProgressMaker(nullptr))
    {
        SetHotelProgressMaker([previous = m_previous](int minValue, int maxValue,
                                                      bool resetOverallTime) -> std::unique_ptr<THotelProgress> {
            if (FrmStartWindow())
                return std::make_unique<TStartWindowProgress>(maxValue);
            return previous ? previous(minValue, maxValue, resetOverallTime) : nullptr;
        });
    }
    ~TStartWindowProgressScope() { SetHotelProgressMaker(std::move(m_previous)); }
    TStartWindowProgressScope(const TStartWindowProgressScope &) = delete;
    TStartWindowProgressScope &operator=(const TStartWindowProgressScope &) = delete;

private:
    THotelProgressMaker m_previous;
};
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

int TqvWorkstation::StartupWaitLimitMs = 60000;

bool TqvWorkstation::WaitForStartupLock()
{
    TqvStartupLock *lock = m_appMgr->GetStartupMutex();
    if (!lock)
        return true;
    // Another start goes through its start-up (or waits at its login): it is asked, now and then, to show
    // what it has — so the operator sees that dialog instead of this start waiting invisibly — and this
    // start ends once it did. The wait is bounded: a start that neither finishes nor answers is reported.
    QElapsedTimer waited;
    waited.start();
    while (!lock->TryLock(200)) {
        if (m_appMgr->AskRunningInstance(kMainWindowClass, 1000)) {
            ReportGivingWay(true);
            return false;
        }
        if (waited.elapsed() > StartupWaitLimitMs) {
            QvTell(
                QCoreApplication::translate("vexo", "本系统的另一次启动在 %1 秒内没有完成，也没有响应，本次启动结束。")
                        .arg(StartupWaitLimitMs / 1000) +
                    QStringLiteral("\r\n") +
                    QCoreApplication::translate("vexo", "如果屏幕上没有它的窗口，请结束那个程序后再启动。"),
                TqvMsgIcon::Warning, m_appMgr->GetProductTitle());
            return false;
        }
    }
    return true;
}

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
    TStartupTimes times;
    TStartupLockScope startupLock(m_appMgr->GetStartupMutex());
    if (!WaitForStartupLock())
        return false;
    times.Mark("start-up lock");

    const bool setConnect = SetEditionFrom(arguments);
    if (GiveWayToRunningInstance())
        return false;
    times.Mark("instance guard");
    if (m_appMgr->CheckRunAsAdmin())
        return false;
    m_appMgr->SetProductCode(8);
    m_appMgr->ApplyLocaleFormats();

    try {
        m_traceInfo = CreateTraceInfo(QCoreApplication::instance());
        if (setConnect && ShowConnectSettings())
            SetServerEdition(*m_appMgr, TLoginParam::ServerEditionChosen());
        ShowStartWindow();
        times.Mark("start window (fonts)");
        if (!ConnectDatabase())
            return false;
        times.Mark("database connection");
        CreateModulesAndMainWindow();
        times.Mark("data modules and main window");
        PrepareDatabase();
        times.Mark("database upgrade");

        times.Pause();
        const bool loggedIn = ShowLoginDialog();
        times.Resume();
        if (!loggedIn) {
            // No operator: the program ends without its main window.
            CloseStartWindow();
            m_main.reset();
            return false;
        }
        ShowEditionWindows();
        CloseStartWindow();
        times.Mark("edition windows");
        return true;
    } catch (const Exception &e) {
        QvTell(e.Message(), TqvMsgIcon::Error, m_appMgr->GetProductTitle());
    }
    m_main.reset();
    return false;
}

bool TqvWorkstation::SetEditionFrom(const QStringList &arguments)
{
    QStringList editionArguments = arguments;
    const bool setConnect = TakeSetConnectArgument(editionArguments);
    SetEditionFromArguments(*m_appMgr, editionArguments);
    // The server back end when the connection settings choose it.
    SetServerEdition(*m_appMgr, TLoginParam::ServerEditionChosen());
    return setConnect;
}

bool TqvWorkstation::GiveWayToRunningInstance()
{
    // One running instance per executable and program folder: a second start brings the first to the front
    // and ends.
    if (m_appMgr->ActivateRunningInstance(kMainWindowClass, true)) {
        ReportGivingWay(true);
        return true;
    }
    if (m_appMgr->ActivateRunningInstance(kMainWindowClass, false)) {
        ReportGivingWay(false);
        return true;
    }
    return false;
}

bool TqvWorkstation::ConnectDatabase()
{
    // A server that cannot be reached: its message, then the connection settings; saved settings are
    // tried again, a cancel ends the program.
    while (!m_dmConnect) {
        try {
            m_dmConnect = std::make_unique<TdmConnect>();
        } catch (const EConnSqlServer &e) {
            QvTell(e.Message(), TqvMsgIcon::Warning);
            // A server without the account set: the account-set window in the administration mode.
            if (QvAsk(QStringLiteral("是否进入帐套管理，在数据库服务器上新建或选择帐套？"), TqvMsgButtons::YesNo) &&
                RunAccountSetAdministration(nullptr))
                continue;
            if (!ShowConnectSettings())
                return false;
            SetServerEdition(*m_appMgr, TLoginParam::ServerEditionChosen());
        }
    }
    // The embedded database opens here, before the modules that read from it, so that a damaged file
    // is reported once, by start-up's own message.
    m_dmConnect->ADOConnection->Open();
    return true;
}

void TqvWorkstation::CreateModulesAndMainWindow()
{
    if (!m_appMgr->HasRunOpt(roComComponent) && !m_appMgr->HasRunOpt(roSqlServerMaster))
        CreateBackUpPolicy(); // the timed backup
    m_imageList = std::make_unique<TdmImageList>();
    SubsystemLinks().CreateDataModules(m_modules);
    m_main = std::make_unique<TfrmVexoMain>();
    m_main->setProperty("qvStarted", false); // a second start shows it only once start-up did
}

void TqvWorkstation::PrepareDatabase()
{
    // A database without any table is new (the embedded file start-up has just made, or an empty one on
    // the server): after its tables it gets the initial data every new database starts with.
    QStringList tables;
    m_dmConnect->ADOConnection->GetTableNames(tables);
    const bool newDatabase = tables.isEmpty();
    {
        const TStartWindowProgressScope progressOnStartWindow;
        m_appMgr->UpgradeDatabase(g_DbAccount.DataBaseName, true);
    }
    if (newDatabase)
        LoadInitialData(qvfolders::InResourceFolder(QStringLiteral("data")));
}

void TqvWorkstation::ShowEditionWindows()
{
    ShowControlPanel(m_main.get(), m_main->MainMenu());
    if (m_appMgr->HasRunOpt(roCallBilling)) {
        SubsystemLinks().ShowLiveCallList(m_main.get());
        StartJfThreads();
    }
    if (m_appMgr->HasRunOpt(roGuestRoom))
        SubsystemLinks().ShowRoomStatusBoard(m_main.get());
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
        // From now on a second start may bring it forward.
        m_main->setProperty("qvStarted", true);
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
    FreeBackUpPolicy();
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
