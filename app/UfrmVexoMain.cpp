/*
 * Runs the program's main window: it builds menu, tool bar, tray and status bar, binds each
 * command name to a function and keeps the frame in step with the active MDI child. Menu clicks,
 * control panel entries and window messages pass through ExecMenuCommand, tool buttons through
 * ToolButtonClick; both check the right and go on to ClickItem and RunCommand. Names are looked up
 * without regard to case in three tables for items, buttons and functions. An item can be used
 * only while a function stands behind it. Menu and tool bar have to be built before the commands,
 * because binding also sets their enabled state.
 */
#include "app/UfrmVexoMain.h"

#include "app/UMainMenuDef.h"
#include "app/UMainStatusBarMgr.h"
#include "app/UfrmControlPanel.h"
#include "app/UqvSubsystems.h"
#include "core/ULoginUser.h"
#include "core/UTraceInfo.h"
#include "core/UdmConnect.h"
#include "core/UqvDbAccount.h"
#include "core/UqvDbAccountSets.h"
#include "core/UqvJfThreadControl.h"
#include "core/Uqvappbase.h"
#include "core/Uqvcommonfunc.h"
#include "core/Uqvinnermailthread.h"
#include "core/Uqvmessages.h"
#include "core/Uqvprompt.h"
#include "core/Uqvsqlfunc.h"
#include "core/Uqvvexoappmgr.h"
#include "core/forms/UfrmAbout.h"
#include "core/forms/UfrmOemSet.h"
#include "core/forms/Ufrmlogin.h"
#include "core/forms/Ufrmmachinelog.h"
#include "hotel/UStaySchema.h"
#include "platform/UqvFolders.h"
#include "platform/UqvIniFile.h"
#include "ui/Udmimagelist.h"
#include "ui/UfrmWebBrowser.h"
#include "ui/Ufrmtraypopupwindow.h"
#include "ui/Uqvcolor.h"
#include "ui/Uqvmdichildmgr.h"
#include "ui/Uqvmenumgr.h"
#include "ui/Uqvstatusbar.h"
#include "ui/Uqvtoolbarmgr.h"
#include "ui/Uqvtrayicon.h"
#include "ui/Uqvwebbrowser.h"
#include "ui/html/UqvBalloonHintMgr.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QResizeEvent>
#include <QSessionManager>
#include <QSet>
#include <QSystemTrayIcon>
#include <QToolBar>
#include <QToolButton>

namespace {
// Set at the start of the constructor, so code called during the building finds the window; the
// QPointer becomes null when the window goes.
QPointer<TfrmVexoMain> frmVexoMain;
} // namespace

TfrmVexoMain *FrmVexoMain()
{
    return frmVexoMain;
}

namespace {

// The form of a name used as key of the tables, so "NAbout" and "nabout" meet in one entry.
// Insertions and lookups both have to go through it.
QString Key(const QString &name)
{
    return name.toLower();
}

QString ExeFolderFile(const QString &name)
{
    return QFileInfo(GetExeFileName()).absoluteDir().filePath(name);
}

// The maker's download page (Install.ini, [Update] DownloadPage).
QString DownloadPage()
{
    TIniFile ini(qvfolders::InResourceFolder(QStringLiteral("Install.ini")));
    return ini.ReadString(QStringLiteral("Update"), QStringLiteral("DownloadPage"), QString()).trimmed();
}

// False without an application object, so the window then takes on the look of an edition without
// options.
bool HasRunOpt(int option)
{
    return g_App && g_App->HasRunOpt(option);
}

// Runs the function when the scope ends, on every path.
class TScopeExit {
public:
    explicit TScopeExit(std::function<void()> f) : m_f(std::move(f)) {}
    ~TScopeExit()
    {
        if (m_f)
            m_f();
    }
    // A copy would run the function a second time. The function runs in a destructor, so it must
    // not throw.
    TScopeExit(const TScopeExit &) = delete;
    TScopeExit &operator=(const TScopeExit &) = delete;

private:
    std::function<void()> m_f;
};

// The commands that are disabled while their own window is being built.
// The windows that stay open beside the function windows, by the command that opens them: opening one
// that exists already brings it forward as the active child.
const char *HomeWindowClass(const QString &name)
{
    // The window is named by its class name as text, which RunCommand tests with inherits(), so
    // the classes need not be known here. Null means that the command has no such window.
    if (name.compare(QStringLiteral("NFangTaiChaXun"), Qt::CaseInsensitive) == 0)
        return "Tfrmfantai";
    if (name.compare(QStringLiteral("NHuaDanLiuShui"), Qt::CaseInsensitive) == 0)
        return "TfrmHuaDanLiuShui";
    return nullptr;
}

// While one of these three builds its window, events may still be handled; the disabled item and
// button keep a second click from starting it again.
bool DisabledWhileRunning(const QString &name)
{
    return name.compare(QStringLiteral("NChaXunHuaDan"), Qt::CaseInsensitive) == 0 ||
           name.compare(QStringLiteral("NHuaFeiTongJi"), Qt::CaseInsensitive) == 0 ||
           name.compare(QStringLiteral("NLvKeJieZhang"), Qt::CaseInsensitive) == 0;
}

} // namespace

// --- construction ------------------------------------------------------------------------------------

TfrmVexoMain::TfrmVexoMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmVexoMain"));
    // The window refuses to close and goes to the tray, so Qt must not delete it on a close.
    setAttribute(Qt::WA_DeleteOnClose, false);
    frmVexoMain = this;
    // The message loop ends at once (quit() would first ask every window to close, which this one refuses).
    OnTerminate = [] { QCoreApplication::exit(0); };

    MdiArea = new QMdiArea(this);
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    MdiArea->setBackground(ColorToQColor(clAppWorkSpace));
    setCentralWidget(MdiArea);
    // Registered before anything opens a child, because the functions for MDI children find the
    // area and the main window through this.
    SetMdiMainWindow(MdiArea, this);
    // Also after a child has gone (the child's own notice comes while it is still the current one): the
    // child active before it comes back (the board, the control panel or the live call list), so the
    // frame never stays empty.
    connect(
        MdiArea, &QMdiArea::subWindowActivated, this,
        [this] {
            ActivatePreviousChild();
            SyncMainMenu();
        },
        Qt::QueuedConnection);

    // The menu comes first: the menu manager, the tray menu and the commands all take their items
    // from it.
    BuildMenu();
    m_menuMgr = std::make_unique<TqvMenuMgr>(MainMenu1, this);
    if (dmImageList)
        m_menuMgr->SetImageList(dmImageList->ImageListMenu16);
    BuildTray();
    setWindowTitle(Title());
    if (dmImageList)
        setWindowIcon(dmImageList->ImageListMenu16->Icon(0));
    // Before BuildCommands, which also disables the buttons whose command has no function, and
    // before ApplyEditionMenus, which hides buttons by name.
    BuildToolBar();
    BuildCommands();
    ApplyEditionMenus();
    m_toolBarMgr = std::make_unique<TToolBarMgr>(this, ToolBarMain);
    m_toolBarMgr->m_bRunOptGate = false;
    BuildStatusBar();
    // The internal-mail thread: this window receives its notices (WM_QV_NEWMAIL).
    g_InnerMailThread = new TqvInnerMailThread(this);
    // Started after BuildStatusBar, since ShowNewMailState drops a notice as long as there is no
    // status bar manager.
    g_InnerMailThread->Start(this);
    if (dmImageList) {
        QList<QIcon> images;
        for (int i = 0; i < dmImageList->ImageListMenu16->Count(); ++i)
            images.append(dmImageList->ImageListMenu16->Icon(i));
        // The balloon hints get the complete menu image list in its order, so an image number
        // means the same there as in the menu table.
        g_BalloonHintMgr->SetImages(images);
        g_BalloonHintMgr->SetImageIndex(98);
    }
    // A log-off or shut-down of the desktop session is refused while the program runs.
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
            // Cancelling is possible only when the session manager permits interaction. release()
            // then hands that permission back so that other programs can have their turn.
            if (manager.allowsInteraction()) {
                manager.cancel();
                manager.release();
            }
            AppRestore();
        });
    m_traceInfo = CreateTraceInfo(this);
    resize(1024, 700);
}

TfrmVexoMain::~TfrmVexoMain()
{
    if (m_trayIcon && m_trayIcon->IsAdded())
        m_trayIcon->ModifyIcon(Title(), QStringLiteral("退出系统"));
    // The thread goes before the rest, because it sends its notices to this window.
    delete g_InnerMailThread; // stops the thread
    g_InnerMailThread = nullptr;
    // The MDI children go first (they may still ask the main window to re-synchronise).
    if (MdiArea)
        for (QMdiSubWindow *sub : MdiArea->subWindowList())
            delete sub;
    // After the children, which may still look up the main window while they go. The managers
    // follow for the same reason: SyncMainMenu uses the status bar manager.
    SetMdiMainWindow(nullptr, nullptr);
    m_statusBarMgr.reset();
    m_menuMgr.reset();
    m_toolBarMgr.reset();
    // Holds the menu that ApplyEditionMenus took off the menu bar; otherwise it is null, which
    // delete accepts.
    delete m_removedMenu.data();
    if (frmVexoMain == this)
        frmVexoMain = nullptr;
}

QString TfrmVexoMain::Title() const
{
    return g_App ? g_App->GetProductTitle() : QString();
}

// Two passes over the table: the first collects the names used as Parent, the second creates a
// QMenu for those names and a plain action for the others.
void TfrmVexoMain::BuildMenu()
{
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    QSet<QString> groups;
    for (const TqvMenuItemDef &def : MainMenuItemDefs())
        if (!def.Parent.isEmpty())
            groups.insert(Key(def.Parent));
    QHash<QString, QMenu *> menus;
    for (const TqvMenuItemDef &def : MainMenuItemDefs()) {
        // menus holds just the menus made so far. A Parent that comes later in the table, or not
        // at all, gives null, and an item then lands on the menu bar while a separator is dropped.
        QMenu *parentMenu = def.Parent.isEmpty() ? nullptr : menus.value(Key(def.Parent));
        if (def.Name == QLatin1String("-")) {
            if (parentMenu)
                parentMenu->addSeparator();
            continue;
        }
        QAction *item = nullptr;
        if (groups.contains(Key(def.Name))) {
            auto *menu = new QMenu(def.Caption, parentMenu ? static_cast<QWidget *>(parentMenu) : this);
            // The suffix leaves the plain name to the action: "NHelp" is the action and
            // "NHelpMenu" the menu it opens.
            menu->setObjectName(def.Name + QStringLiteral("Menu"));
            menus.insert(Key(def.Name), menu);
            // A menu is treated through its action, so name, hint, image and lookup below work the
            // same way for menus and commands.
            item = menu->menuAction();
        } else {
            item = new QAction(def.Caption, parentMenu ? static_cast<QObject *>(parentMenu) : this);
            // A click takes the same way as a command from outside, by number through
            // ExecMenuCommand, so the right check sits in one place for both.
            SetOnClick(item, [this](QObject *sender) {
                if (auto *action = qobject_cast<QAction *>(sender))
                    ExecMenuCommand(static_cast<quintptr>(MenuItemCommand(action)), 0);
            });
        }
        item->setObjectName(def.Name);
        item->setStatusTip(def.Hint);
        SetImageIndex(item, def.ImageIndex);
        // The result is not used here. It is the number by which ExecMenuCommand finds the item
        // again through FindItemByCommand.
        MenuItemCommand(item);
        if (parentMenu)
            parentMenu->addAction(item);
        else
            MainMenu1->addAction(item);
        m_items.insert(Key(def.Name), item);
    }
}

void TfrmVexoMain::BuildToolBar()
{
    ToolBarMain = new QToolBar(this);
    ToolBarMain->setObjectName(QStringLiteral("ToolBarMain"));
    ToolBarMain->setWindowTitle(QStringLiteral("工具栏"));
    ToolBarMain->setMovable(false);
    ToolBarMain->setFloatable(false);
    ToolBarMain->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBarMain->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, ToolBarMain);
    for (const TqvToolButtonDef &def : ToolButtonDefs()) {
        auto *button = new QAction(def.Caption, ToolBarMain);
        button->setObjectName(def.Name);
        button->setToolTip(def.Hint);
        button->setStatusTip(def.Hint);
        SetImageIndex(button, def.ImageIndex);
        const QString name = def.Name;
        // The button passes its own name, and ToolButtonClick looks up the menu item and the right
        // check in the table.
        SetOnClick(button, [this, name](QObject *) { ToolButtonClick(name); });
        ToolBarMain->addAction(button);
        // The action carries the plain name and the widget that Qt made for it gets the suffix, as
        // in "tbnCtrlPanelButton", so the two can be told apart when searching by name.
        if (QToolButton *widget = ToolButtonOf(button))
            widget->setObjectName(def.Name + QStringLiteral("Button"));
        m_buttons.insert(Key(def.Name), button);
    }
    if (dmImageList)
        SetToolBarImages(ToolBarMain, dmImageList->ImageListToolBar32);
}

void TfrmVexoMain::BuildStatusBar()
{
    StatusBarMain = new TqvStatusBar(this);
    StatusBarMain->setObjectName(QStringLiteral("StatusBarMain"));
    StatusBarMain->setSizeGripEnabled(false);
    setStatusBar(StatusBarMain);
    // The callback brings no position, so the mouse position is taken and converted to the status
    // bar's own coordinates, in which the panels are measured.
    StatusBarMain->OnDblClick = [this](QObject *) {
        StatusBarMainDblClick(StatusBarMain->mapFromGlobal(QCursor::pos()));
    };
    m_statusBarMgr = std::make_unique<TMainStatusBarMgr>(StatusBarMain, this);
}

void TfrmVexoMain::BuildTray()
{
    m_trayIcon = new TqvTrayIcon(this);
    if (dmImageList) {
        m_trayIcon->SetTrayImages(dmImageList->ImageListMenu16);
        m_trayIcon->SetIconIndex(0);
    }
    // The copies take the items' state when the menu opens.
    if (QMenu *popup = m_trayIcon->PopupMenu())
        connect(popup, &QMenu::aboutToShow, this, [this] { BuildTrayMenu(); });
    // Filled once already here, before the commands are bound; the refill on opening brings the
    // enabled states up to date.
    BuildTrayMenu();
    m_trayIcon->AddIcon(Title(), QStringLiteral("系统启动运行."));
}

// Empties the menu and copies the items again, which keeps repeated openings from piling up
// entries. A name without an item is skipped.
void TfrmVexoMain::BuildTrayMenu()
{
    TqvMenuMgr *mgr = m_trayIcon ? m_trayIcon->MenuMgr() : nullptr;
    if (!mgr || !mgr->m_Menu)
        return;
    ClearMenu(mgr->m_Menu);
    const auto copy = [this, mgr](const char *name) {
        if (QAction *item = MenuItem(QString::fromLatin1(name)))
            mgr->AssignItemToMenu(this, item);
    };
    copy("NAbout");
    copy("NSysHelp");
    copy("NUpgrade");
    mgr->NewBottomLine(this);
    copy("NWindowStyle");
    mgr->NewBottomLine(this);
    copy("NBackAndRestore");
    copy("NChangeCZY");
}

// --- commands ----------------------------------------------------------------------------------------

void TfrmVexoMain::BuildCommands()
{
    // A later add for the same name replaces the earlier function.
    const auto add = [this](const char *name, std::function<void()> command) {
        m_commands.insert(Key(QString::fromLatin1(name)), std::move(command));
    };
    add("NCloseSystem", [this] { NCloseSystemClick(); });
    add("NModifyPassword", [this] { ShowModifyPassword(this); });
    add("NChangeCZY", [] { ShowLoginDialog(); });
    add("NCtrlPanel", [this] { ShowControlPanel(this, MainMenu1); });
    add("NAbout", [this] { ShowAbout(this); });
    add("NOemSet", [this] { ShowOemSet(this); });
    add("NMachineLog", [this] { ShowFrmMachineLog(this); });
    // The help documents: the page installed beside the program (help.htm for help.chm) in the help window,
    // else the help file itself in the desktop's viewer.
    for (const char *help : {"help.chm", "AboutUpdate.chm"}) {
        // Each help file belongs to one command: help.chm to NSysHelp, AboutUpdate.chm to
        // NUpgrade. For the second one, the page looked for first is AboutUpdate.htm. If neither
        // page nor file exists, no function is bound and the item stays disabled. The choice is
        // made once, when the window is built.
        const char *command = QLatin1String(help) == QLatin1String("help.chm") ? "NSysHelp" : "NUpgrade";
        const QString file = ExeFolderFile(QString::fromLatin1(help));
        const QString page = ExeFolderFile(QFileInfo(file).completeBaseName() + QStringLiteral(".htm"));
        if (QFileInfo(page).isFile())
            add(command, [this, page] {
                TfrmWebBrowser window(this, page);
                window.exec();
            });
        else if (QFileInfo(file).isFile())
            add(command, [file] { ShowHelpTopicOrTell(file); });
    }
    if (const QString page = DownloadPage(); !page.isEmpty())
        add("NCheckNewVersion", [page] { ShellOpenOrTell(page); });

    // The maintenance commands and the live call list through the services the subsystems install.
    add("NResetDJLSH", [this] { NResetDJLSHClick(); });
    add("NRestoreData", [this] { NRestoreDataClick(); });
    add("NAccountManage", [this] { NAccountManageClick(); });
    add("NSetConnect", [this] { NSetConnectClick(); });
    add("NCompactMDB", [this] { NCompactMDBClick(); });
    // The lambdas fetch the links at the time of the click, so a service installed after this
    // point is used as well. The MenuCommands below are different: they are read now, and later
    // ones have to come in through SetCommand.
    add("NFilterHuaDan", [] { SubsystemLinks().FilterDuplicateHuaDan(); });
    add("NYYTLiuShuiHaoReset", [] { SubsystemLinks().ResetYytSerialNumbers(); });
    add("NDataRecvStyle", [this] { SubsystemLinks().ShowDataRecvAndForwardOpt(this); });
    add("NHuaDanLiuShui", [this] { SubsystemLinks().ShowLiveCallList(this); });
    // The windows of the menu table: a menu item that no subsystem fills stays disabled.
    const TqvSubsystemLinks &links = SubsystemLinks();
    for (auto it = links.MenuCommands.cbegin(); it != links.MenuCommands.cend(); ++it) {
        // Functions bound above take precedence over a subsystem's entry of the same name, and an
        // empty entry counts as none.
        if (!it.value() || m_commands.contains(Key(it.key())))
            continue;
        // Copied, so the lambda does not depend on the iterator or on the entry staying in the
        // table.
        const auto open = it.value();
        m_commands.insert(Key(it.key()), [this, open] { open(this); });
    }

    // Commands are enabled or disabled by whether they have a function. Items with a submenu are
    // left out: they have no function of their own and would otherwise become unreachable together
    // with their entries.
    for (QAction *item : std::as_const(m_items))
        if (SubItems(item).isEmpty())
            EnableCommandItem(item->objectName(), HasCommand(item->objectName()));
}

bool TfrmVexoMain::HasCommand(const QString &name) const
{
    // An unknown name gives an empty function, which converts to false.
    return static_cast<bool>(m_commands.value(Key(name)));
}

// Binds, replaces or, with an empty function, removes a command after the window has been built,
// and sets menu item and tool button to match.
void TfrmVexoMain::SetCommand(const QString &name, std::function<void()> command)
{
    if (command)
        m_commands.insert(Key(name), std::move(command));
    else
        m_commands.remove(Key(name));
    EnableCommandItem(name, HasCommand(name));
}

// Lists, in menu order, the commands without a function. Separators drop out because no item is
// stored under "-", and menus because they have entries of their own.
QStringList TfrmVexoMain::UnavailableCommands() const
{
    QStringList names;
    for (const TqvMenuItemDef &def : MainMenuItemDefs()) {
        QAction *item = MenuItem(def.Name);
        if (item && SubItems(item).isEmpty() && !HasCommand(def.Name))
            names << def.Name;
    }
    return names;
}

void TfrmVexoMain::EnableCommandItem(const QString &name, bool enabled)
{
    // A request to enable gives way when no function is bound, so callers such as SyncMainMenu may
    // pass true without asking first.
    enabled = enabled && HasCommand(name);
    if (QAction *item = MenuItem(name))
        item->setEnabled(enabled);
    // The buttons are found through the menu item they name; the mail box button names none and is
    // left to tbnInnerMsgClick.
    for (const TqvToolButtonDef &def : ToolButtonDefs())
        if (def.MenuItem.compare(name, Qt::CaseInsensitive) == 0)
            if (QAction *button = ToolButton(def.Name))
                button->setEnabled(enabled);
}

QAction *TfrmVexoMain::MenuItem(const QString &name) const
{
    return m_items.value(Key(name));
}

QAction *TfrmVexoMain::ToolButton(const QString &name) const
{
    return m_buttons.value(Key(name));
}

// The result tells whether the number was recognised, not whether the command ran: a refused right
// or a disabled item still gives true. False means that the event is not a menu command, and
// event() then passes it on. Numbers above 0xFFFF and a second argument other than 0 are turned
// down before the search.
bool TfrmVexoMain::ExecMenuCommand(quintptr wParam, qintptr lParam)
{
    if (wParam > 0xFFFF || lParam != 0)
        return false;
    QAction *item = FindItemByCommand(MainMenu1, static_cast<int>(wParam));
    if (!item)
        return false;
    const QString name = item->objectName();
    // For an unchecked command the right is not asked for at all, so no refusal can appear.
    if (IsUncheckedCommand(name) || g_LoginUser.CheckRight(name, item->text()))
        ClickItem(item);
    return true;
}

void TfrmVexoMain::ClickItem(const QString &name)
{
    ClickItem(MenuItem(name));
}

// Drops null, disabled items and items with a submenu. It asks for no right; callers do that
// before, unless the command is one of those that run unchecked.
void TfrmVexoMain::ClickItem(QAction *item)
{
    if (!item || !item->isEnabled() || !SubItems(item).isEmpty())
        return;
    RunCommand(item->objectName());
}

// Runs the bound function, reports its exceptions, and afterwards brings a window that stays open
// to the front.
void TfrmVexoMain::RunCommand(const QString &name)
{
    // A copy, so the function stays alive even if the command rebinds or removes itself through
    // SetCommand while it runs.
    const std::function<void()> command = m_commands.value(Key(name));
    if (!command)
        return;
    // The command may run for a long time and handle events; the QPointer shows afterwards whether
    // the item still exists.
    QPointer<QAction> item = MenuItem(name);
    const bool disable = DisabledWhileRunning(name) && item;
    if (disable)
        EnableCommandItem(name, false);
    try {
        command();
    } catch (const std::exception &e) {
        // Enabled again before the message box appears, because the function has ended. The return
        // after the box skips the activation below, as the window may not have been made.
        if (disable && item)
            EnableCommandItem(name, true);
        if (g_App)
            g_App->ShowExceptionBox(this, e);
        return;
    }
    if (disable && item)
        EnableCommandItem(name, true);
    // For NFangTaiChaXun and NHuaDanLiuShui alone. If the window existed before, the command may
    // have left another child active, so the first visible one of that class is activated here.
    if (const char *home = HomeWindowClass(name); home && MdiArea)
        for (QMdiSubWindow *sub : MdiArea->subWindowList())
            if (sub->isVisible() && sub->widget() && sub->widget()->inherits(home)) {
                MdiArea->setActiveSubWindow(sub);
                break;
            }
}

// A button with CheckRight asks for the right under the name and caption of its menu item, so menu
// and button share one right. tbnLvKeDengJi, for example, asks for NLvKeDengJi and then clicks
// that item. An unknown button name does nothing.
void TfrmVexoMain::ToolButtonClick(const QString &buttonName)
{
    for (const TqvToolButtonDef &def : ToolButtonDefs()) {
        if (def.Name.compare(buttonName, Qt::CaseInsensitive) != 0)
            continue;
        if (def.MenuItem.isEmpty()) {
            tbnInnerMsgClick();
            return;
        }
        QAction *item = MenuItem(def.MenuItem);
        if (!item)
            return;
        if (def.CheckRight && !g_LoginUser.CheckRight(item->objectName(), item->text()))
            return;
        ClickItem(item);
        return;
    }
}

// --- the edition's menus -----------------------------------------------------------------------------

void TfrmVexoMain::ApplyEditionMenus()
{
    // Takes names of items and of buttons in one list: each name is tried in both tables, and the
    // one without a match is skipped.
    const auto hide = [this](std::initializer_list<const char *> names) {
        for (const char *name : names) {
            if (QAction *item = MenuItem(QString::fromLatin1(name)))
                item->setVisible(false);
            if (QAction *button = ToolButton(QString::fromLatin1(name)))
                button->setVisible(false);
        }
    };
    const auto show = [this](std::initializer_list<const char *> names) {
        for (const char *name : names) {
            if (QAction *item = MenuItem(QString::fromLatin1(name)))
                item->setVisible(true);
            if (QAction *button = ToolButton(QString::fromLatin1(name)))
                button->setVisible(true);
        }
    };
    if (!HasRunOpt(roBillingBox))
        hide({"NXianBoJuXiang", "NBoHaoCanShu", "NVerifyTime", "NYYTMonitor"});
    if (!HasRunOpt(roCallBilling))
        hide({"NHdgsSet", "NDataRecvStyle", "NFilterHuaDan"});
    // Exactly one side applies: with SQL Server there is no database file to compact, without it
    // there is no server connection or account set to manage.
    if (HasRunOpt(roSqlServer))
        hide({"NCompactMDB"});
    else
        hide({"NSetConnect", "NAccountManage"});
    // The case of guest rooms without call billing and without the other options tested here.
    // Menus and buttons about calls disappear.
    if (HasRunOpt(roGuestRoom) && !HasRunOpt(roCallBilling) && !HasRunOpt(roModelA) && !HasRunOpt(roModelB) &&
        !HasRunOpt(6)) {
        hide({"NHuaDanLiuShui", "NHdgsSet", "NDataRecvStyle", "NFeiLvGuanLi", "NHuaDanXiShu", "NFreeJuXiangSet"});
        if (QAction *hall = MenuItem(QStringLiteral("NDianHuaYYT"))) {
            // Taken off the bar rather than hidden. Its items stay in the lookup table, and the
            // menu is remembered so that the destructor can delete it.
            MainMenu1->removeAction(hall);
            m_removedMenu = hall->menu();
        }
        hide({"NHuaDanGuanLi", "NPhoneUserAndAccount", "NChaXunAndTongJi", "tbnHuaDanliuShui", "tbnChaXunHuaDan",
              "tbnHuaFeiTongJi"});
        // Has to come after the hide above, which it partly takes back: with guest rooms and SQL
        // Server, the query menu and its two buttons end up visible, while NHuaDanGuanLi and
        // NPhoneUserAndAccount stay hidden.
        if (HasRunOpt(roSqlServer))
            show({"NChaXunAndTongJi", "tbnChaXunHuaDan", "tbnHuaFeiTongJi"});
    }
    if (HasRunOpt(roSqlServer) && !HasRunOpt(roGuestRoom))
        hide({"NWareHouse", "NAgreeMember", "NZhuSuDengJi", "NKeFangChaXun", "NJieZhangChaXun", "tbnLvKeDengJi",
              "tbnFangTaiChaXun", "tbnLvKeJieZhang", "tbnYuDingInfo", "tbnNightAudit"});
}

// --- synchronisation ---------------------------------------------------------------------------------

void TfrmVexoMain::ActivatePreviousChild()
{
    if (!MdiArea)
        return;
    // Both the MDI frame and the widget in it have to be visible, since a window can be hidden
    // through either.
    const auto inUse = [](const QMdiSubWindow *sub) {
        return sub && sub->isVisible() && sub->widget() && sub->widget()->isVisible();
    };
    const auto remember = [this](QMdiSubWindow *sub) {
        // Removing before appending moves a known child to the end and keeps the list free of
        // duplicates.
        m_childHistory.removeAll(QPointer<QMdiSubWindow>(sub));
        m_childHistory.append(sub);
    };
    // When the child in use last has gone (closed or hidden), the one in use before it comes back, not the
    // one the area picks by its own order (it picks the control panel over the window that opened a preview
    // that just closed). A child shown for the first time is taken as it comes.
    const bool lastGone = !m_childHistory.isEmpty() && !inUse(m_childHistory.constLast());
    m_childHistory.removeAll(QPointer<QMdiSubWindow>());
    QMdiSubWindow *current = MdiArea->currentSubWindow();
    if (inUse(current) && (!lastGone || !m_childHistory.contains(current))) {
        remember(current);
        return;
    }
    // Ours (the latest last) after the area's, so that ours are tried first.
    QList<QMdiSubWindow *> candidates = MdiArea->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (const QPointer<QMdiSubWindow> &sub : m_childHistory)
        candidates.append(sub);
    for (auto it = candidates.crbegin(); it != candidates.crend(); ++it)
        if (inUse(*it)) {
            // Entered before the activation: when the signal leads back here, the last child is in
            // use and is accepted at once, so the exchange ends.
            remember(*it);
            if (*it != current)
                MdiArea->setActiveSubWindow(*it); // comes back here through subWindowActivated
            return;
        }
}

void TfrmVexoMain::SyncMainMenu()
{
    // The three are enabled first and the one whose window is in front is disabled below, so no
    // state is left over from the child before. One without a function stays disabled all the
    // same.
    for (const char *name : {"NCtrlPanel", "NHuaDanLiuShui", "NFangTaiChaXun"})
        EnableCommandItem(QString::fromLatin1(name), true);
    QMdiSubWindow *sub = MdiArea ? MdiArea->currentSubWindow() : nullptr;
    QWidget *child = sub ? sub->widget() : nullptr;
    if (!child || !sub->isVisible()) {
        // No function window: the frame's own menu bar and tool bar.
        MainMenu1->setVisible(true);
        ToolBarMain->setVisible(true);
    } else if (qobject_cast<TfrmControlPanel *>(child)) {
        MainMenu1->setVisible(true);
        ToolBarMain->setVisible(true);
        EnableCommandItem(QStringLiteral("NCtrlPanel"), false);
    } else if (child->inherits("TfrmHuaDanLiuShui")) {
        // The live call list keeps the menu but gives up the tool bar.
        MainMenu1->setVisible(true);
        ToolBarMain->setVisible(false);
        EnableCommandItem(QStringLiteral("NHuaDanLiuShui"), false);
    } else if (child->inherits("Tfrmfantai")) {
        MainMenu1->setVisible(true);
        ToolBarMain->setVisible(true);
        EnableCommandItem(QStringLiteral("NFangTaiChaXun"), false);
        SubsystemLinks().ResizeBoardStatusBar(child);
    } else {
        // Other function windows take the whole frame; menu and tool bar come back when the child
        // in front is one of the three above or none is left.
        MainMenu1->setVisible(false);
        ToolBarMain->setVisible(false);
    }
    if (m_statusBarMgr) {
        m_statusBarMgr->StretchLastPanel();
        // An empty name clears the operator panel while nobody is logged in.
        m_statusBarMgr->SetOperatorName(g_LoginUser.IsLoggedIn() ? g_LoginUser.strName : QString());
        m_statusBarMgr->SetLoginTime(g_LoginUser.LoginTime());
        m_statusBarMgr->SetAccountName(g_DbAccount.AccountName);
    }
}

// A count of 0 resets icon and text. Other values show that there is mail, and a popup follows
// only when the notice brought a text.
void TfrmVexoMain::ShowNewMailState(int found, const QString &text)
{
    if (!m_statusBarMgr)
        return;
    if (found == 0) {
        m_statusBarMgr->SetNewMail(false);
        m_statusBarMgr->SetMailText(QStringLiteral("目前没有新的邮件。"));
        return;
    }
    m_statusBarMgr->SetNewMail(true);
    m_statusBarMgr->SetMailText(QStringLiteral("你有新的邮件。"));
    if (!text.isEmpty())
        ShowTrayPopup(QStringLiteral("您有新的邮件"), text, 20000);
}

// A null text, as from a message without content, leaves the panel as it is; an empty text that is
// not null clears it.
void TfrmVexoMain::ShowCommStatus(const QString &text)
{
    if (text.isNull())
        return;
    // Cleared first, so in an edition without call billing the panel stays blank whatever text
    // arrives.
    StatusBarMain->SetPanelText(TMainStatusBarMgr::PanelComm, QString());
    if (HasRunOpt(roCallBilling))
        StatusBarMain->SetPanelText(TMainStatusBarMgr::PanelComm, text);
    StatusBarMain->update();
}

void TfrmVexoMain::RefreshRoomStatusBoard()
{
    SubsystemLinks().RefreshRoomStatusBoard();
}

// --- the window's events -----------------------------------------------------------------------------

bool TfrmVexoMain::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate)
        RememberChildBeforeModal();
    else if (event->type() == QEvent::WindowActivate)
        BringBackChildAfterModal();
    // Null for Qt's own events and for a message type sent without content; AnswerMessage allows
    // for that, and the result is stored only where there is a place for it.
    auto *message = dynamic_cast<TqvMessageEvent *>(event);
    if (const std::optional<qintptr> result = AnswerMessage(static_cast<int>(event->type()), message)) {
        if (message)
            message->Result = *result;
        return true;
    }
    if (event->type() == QvCommandEvent) {
        auto *command = static_cast<TqvCommandEvent *>(event);
        // Handled tells the sender whether the number belonged to a menu item. An unhandled
        // command falls through to the base class.
        command->Handled = ExecMenuCommand(command->WParam, command->LParam);
        if (command->Handled)
            return true;
    }
    if (event->type() == QEvent::Show)
        AppRestore();
    return QMainWindow::event(event);
}

// Called when the window loses activation. Without a modal window, m_childBeforeModal is emptied,
// so switching to another program and back changes nothing.
void TfrmVexoMain::RememberChildBeforeModal()
{
    // The child in use now is the one in use when the modal window is answered (the frame's focus, kept in a
    // child shown earlier, would otherwise bring that one back).
    m_childBeforeModal = QApplication::activeModalWidget() && !m_childHistory.isEmpty() ? m_childHistory.constLast()
                                                                                        : QPointer<QMdiSubWindow>();
    // The children visible now, so that one opened while the modal window is up can be recognised
    // later as new.
    m_shownBeforeModal.clear();
    if (MdiArea)
        for (QMdiSubWindow *sub : MdiArea->subWindowList())
            if (sub->isVisible())
                m_shownBeforeModal.append(sub);
}

// Queued, so that Qt's own return of the focus is finished before the remembered child is
// activated; done directly, it could be undone again.
void TfrmVexoMain::BringBackChildAfterModal()
{
    if (m_childBeforeModal)
        QMetaObject::invokeMethod(
            this,
            [this, sub = m_childBeforeModal] {
                // The conditions are tested when the call runs, since the child may have been
                // closed or hidden in between, or may be in front already.
                if (!sub || !MdiArea || !sub->isVisible() || !sub->widget() || !sub->widget()->isVisible() ||
                    MdiArea->currentSubWindow() == sub)
                    return;
                // A child shown while the modal window was up (a preview) comes to the front by itself.
                for (QMdiSubWindow *other : MdiArea->subWindowList())
                    if (other->isVisible() && !m_shownBeforeModal.contains(QPointer<QMdiSubWindow>(other)))
                        return;
                MdiArea->setActiveSubWindow(sub);
            },
            Qt::QueuedConnection);
    // Cleared at once, so that the next activation does not bring the same child back again; the
    // queued call keeps its own copy.
    m_childBeforeModal.clear();
}

// Answers the messages other parts send to the main window. A value is the result for the sender,
// mostly 1; nullopt says that the type is not one of these and event() should go on.
std::optional<qintptr> TfrmVexoMain::AnswerMessage(int type, const TqvMessageEvent *message)
{
    switch (type) {
    case WM_QV_SYNCMAINUI:
        SyncMainMenu();
        return 1;
    case WM_QV_OPENHDQUERY:
    case WM_QV_OPENHFSTAT:
    case WM_QV_OPENPHONEUSERS: {
        const char *name = type == WM_QV_OPENHDQUERY  ? "NChaXunHuaDan"
                           : type == WM_QV_OPENHFSTAT ? "NHuaFeiTongJi"
                                                      : "NYongHuSheZhi";
        // Passed on unchanged, and ExecMenuCommand turns down anything but 0, so a message with
        // another value opens nothing and gets 0 as its answer.
        const qintptr lParam = message ? static_cast<qintptr>(message->LParam.toLongLong()) : 0;
        if (QAction *item = MenuItem(QString::fromLatin1(name)))
            return ExecMenuCommand(static_cast<quintptr>(MenuItemCommand(item)), lParam) ? 1 : 0;
        return 0;
    }
    case WM_QV_OPENCTRLPANEL:
        // Goes past ExecMenuCommand and so past the right check, which is in order because
        // NCtrlPanel is one of the unchecked commands.
        ClickItem(QStringLiteral("NCtrlPanel"));
        return 1;
    case WM_QV_STATUSTEXT:
        ShowCommStatus(message ? message->LParam.toString() : QString());
        return 1;
    case WM_QV_REFRESHFANGTAI:
        if (HasRunOpt(roGuestRoom))
            RefreshRoomStatusBoard();
        return 1;
    case WM_QV_NEWMAIL:
        // A notice without content counts as 0 and resets the mail display.
        ShowNewMailState(message ? message->WParam.toInt() : 0, message ? message->LParam.toString() : QString());
        return 1;
    case WM_QV_CLOSEMAILBOX:
        SubsystemLinks().CloseMailBox();
        return 1;
    default:
        return std::nullopt;
    }
}

void TfrmVexoMain::closeEvent(QCloseEvent *event)
{
    // The title bar's close sends the program to the tray; only "退出系统" ends it.
    event->ignore();
    AppMinimize();
}

void TfrmVexoMain::changeEvent(QEvent *event)
{
    // The base class goes first, since the window may be hidden right after.
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        AppMinimize();
}

// Without a usable tray, showMinimized raises another state change that comes back here through
// changeEvent; the test for isMinimized ends that circle.
void TfrmVexoMain::AppMinimize()
{
    // A minimised program lives in the tray; without a notification area (or while its icon does not show
    // there) it stays in the task bar, so that it can always be brought back.
    if (m_trayIcon && m_trayIcon->CanHideInto())
        hide();
    else if (!isMinimized())
        showMinimized();
}

// Sends the status bar a resize event with its present size, which makes it arrange its panels
// again although nothing has changed. The window itself is not shown by this.
void TfrmVexoMain::AppRestore()
{
    if (StatusBarMain) {
        QResizeEvent resize(StatusBarMain->size(), StatusBarMain->size());
        QCoreApplication::sendEvent(StatusBarMain, &resize);
        StatusBarMain->update();
    }
}

// The point is in the status bar's coordinates. The mail panel opens the mail box, the operator
// panel the login; a double-click elsewhere does nothing.
void TfrmVexoMain::StatusBarMainDblClick(const QPoint &at)
{
    if (GetStatusPanelRect(StatusBarMain, TMainStatusBarMgr::PanelMail).contains(at))
        tbnInnerMsgClick();
    else if (GetStatusPanelRect(StatusBarMain, TMainStatusBarMgr::PanelOperator).contains(at))
        ShowLoginDialog();
}

void TfrmVexoMain::tbnInnerMsgClick()
{
    QAction *button = ToolButton(QStringLiteral("tbnInnerMsg"));
    if (button)
        button->setEnabled(false);
    // Enables the button again even if the mail box ends with an exception, so it cannot stay
    // disabled for the rest of the run.
    TScopeExit enable([button] {
        if (button)
            button->setEnabled(true);
    });
    SubsystemLinks().ShowMailBox(this);
}

void TfrmVexoMain::Terminate()
{
    // Set before the callback, so that code running from it already sees the program as ending.
    m_terminated = true;
    if (OnTerminate)
        OnTerminate();
}

// --- shut-down and maintenance commands ------------------------------------------------------------

void TfrmVexoMain::NCloseSystemClick()
{
    QAction *item = MenuItem(QStringLiteral("NCloseSystem"));
    // Asked here as well, since ClickItem checks no right. It comes before the question, so an
    // operator without the right is not asked to confirm.
    if (!g_LoginUser.CheckRight(QStringLiteral("NCloseSystem"), item ? item->text() : QStringLiteral("退出系统")))
        return;
    if (!QvAsk(QStringLiteral("确定关闭\" ") + Title() + QStringLiteral("\" 吗？")))
        return;
    TqvWaitCursor wait;
    // The order matters: the threads stop first, so nothing arrives for windows that are being
    // closed, and the message loop ends last.
    StopJfThreads();
    CloseAllMdiChildren(MdiArea);
    Terminate();
}

void TfrmVexoMain::NRestoreDataClick()
{
    // Objects are destroyed in the reverse order of their declaration: the board is refreshed
    // first, and the threads resume after that, also when the restore fails with an exception.
    TqvJfThreadsPause pause;
    TScopeExit refresh([this] { RefreshRoomStatusBoard(); });
    SubsystemLinks().ShowDataRestore(this);
}

void TfrmVexoMain::NCompactMDBClick()
{
    SubsystemLinks().CompactBillingDatabase();
    RefreshRoomStatusBoard();
}

void TfrmVexoMain::NAccountManageClick()
{
    // A pointer because the pause is needed only in editions that receive billing data. In others
    // it stays null, and reset() below does nothing.
    std::unique_ptr<TqvJfThreadsPause> pause;
    if (HasRunOpt(roCallBilling) || HasRunOpt(roBillingBox)) {
        if (!QvAsk(QStringLiteral("进入帐套管理前 ，系统会停止计费相关的数据接收和处理，完成后重新启动，确认继续吗？")))
            return;
        pause = std::make_unique<TqvJfThreadsPause>();
    }
    SubsystemLinks().ShowAccountSetWindow(this);
    // The current account set may have been deleted in the window just closed. If it is still
    // listed and its database exists, the program goes on with it after an upgrade and a new
    // login.
    if (g_DbAccount.DatabaseListed() && DatabaseExists(g_DbAccount.DataBaseName)) {
        if (g_AppMgr)
            g_AppMgr->UpgradeDatabase(g_DbAccount.DataBaseName, true);
        // The threads resume before the login, so receiving does not stand still while the dialog
        // waits for the operator.
        pause.reset();
        ShowLoginDialog();
        RefreshRoomStatusBoard();
        return;
    }
    QvTell(QStringLiteral("帐套名称：%1 \r\n数据库名称：%2 ").arg(g_DbAccount.AccountName, g_DbAccount.DataBaseName) +
           QStringLiteral("\r\n\r\n当前帐套已经不存在，必须强制关闭系统。"));
    // Reached when the account set is gone: the connection is closed before the program ends.
    if (dmConnect)
        dmConnect->CloseConnection();
    if (pause)
        pause.release(); // the program ends: the threads stay stopped
    Terminate();
}

void TfrmVexoMain::NResetDJLSHClick()
{
    // As long as guests are registered, the numbers are in use and the reset is refused. This
    // comes before the questions, so nobody confirms something that cannot be done.
    if (g_SqlFunc &&
        g_SqlFunc->QueryInt(
            QStringLiteral(" select count(djlsh) as num from %1 ").arg(QLatin1String(stayschema::kInHouse))) > 0) {
        QvTell(QStringLiteral("因登记有旅客住宿，不允许重置流水号."));
        return;
    }
    if (!QvAsk(QStringLiteral("流水号重置将删除全部结帐记录,同时将流水号设置为从1开始，建议重置前先做好数据备份."
                              "\r\n\r\n确认要重置流水号吗?")))
        return;
    if (HasRunOpt(roSqlServer) && !QvAsk(QStringLiteral("请确认其他操作员已经退出本帐套\" ") + g_DbAccount.AccountName +
                                         QStringLiteral(" \"的操作！")))
        return;
    // A fresh login is demanded although someone is logged in already. The right is checked after
    // it, because a different operator may have logged in.
    if (!ShowLoginDialog())
        return;
    QAction *item = MenuItem(QStringLiteral("NResetDJLSH"));
    if (!g_LoginUser.CheckRight(QStringLiteral("NResetDJLSH"), item ? item->text() : QString()))
        return;
    TqvWaitCursor wait;
    TqvJfThreadsPause pause;
    // Runs before the threads resume. The refresh goes through the window's own message, so it
    // happens only in editions with guest rooms, unlike a direct call of RefreshRoomStatusBoard.
    TScopeExit refresh([this] {
        TqvMessageEvent refreshBoard(WM_QV_REFRESHFANGTAI);
        QCoreApplication::sendEvent(this, &refreshBoard);
    });
    SubsystemLinks().ResetRegistrationSerials();
    QvTell(QStringLiteral("重置流水号完毕."));
}

void TfrmVexoMain::NSetConnectClick()
{
    // Connection settings exist only for a database server. The item is hidden without that
    // option, and this test covers calls that come another way.
    if (!HasRunOpt(roSqlServer))
        return;
    if (!QvAsk(QStringLiteral("设置与数据库服务器的链接需要退出本系统，是否继续？"), TqvMsgButtons::YesNo,
               TqvMsgIcon::Question, QStringLiteral("Prompt")))
        return;
    // The settings take effect at the next start: the program ends once they are saved.
    if (SubsystemLinks().ShowConnectSettings(this)) {
        // Runs when the settings window reports success; after a cancel the program goes on with
        // the old connection and its threads untouched.
        StopJfThreads();
        Terminate();
    }
}
