// The main window: names of menu items and tool buttons, the edition's menus, the commands this build
// lacks, the right check on every path into a command, the tray and shut-down, the synchronisation with
// the active child window, the status bar and the private messages, and the maintenance commands.
#include "tests/app/AppTestSupport.h"
#include "tests/support/WindowControls.h"

#include "app/UMainMenuDef.h"
#include "app/UMainStatusBarMgr.h"
#include "app/UfrmControlPanel.h"
#include "core/Uqvcommonfunc.h"
#include "core/Uqvinnermailthread.h"
#include "core/Uqvmessages.h"
#include "core/forms/Ufrmlogin.h"
#include "ui/UfrmWebBrowser.h"
#include "ui/Uqvmdichildmgr.h"
#include "ui/Uqvmenumgr.h"
#include "ui/Uqvstatusbar.h"
#include "ui/Uqvtrayicon.h"
#include "ui/Uqvwebbrowser.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolBar>

using namespace apptest;

namespace {

// Exercises the main window through the paths that lead into a command: menu items, tool buttons,
// tray copies, private messages and the close button. Count swaps a command for a counter, Exec
// passes a command number to ExecMenuCommand, Send delivers a message and Panel reads the status
// bar. What lies around the window is replaced: SubsystemLinks holds the hooks, jf records stops
// and starts of the call-record threads, Prompt answers and records questions, and terminated
// counts program ends. Hooks that decide whether an item is enabled go in before MakeMain; Count
// needs the window and comes after it.
class GuiMainWindow : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // The services the main window calls on its own after a login or a maintenance command, standing
        // in for the subsystems this program has none of; a test that watches one puts its own in.
        SubsystemLinks().CloseMailBox = [] {};
        SubsystemLinks().RefreshRoomStatusBoard = [] {};
    }
    // Replaces an item's command by a counter.
    int *Count(const QString &name)
    {
        // The fixture and the command share the counter, so the raw pointer handed out stays good
        // for the whole test, even after main is reset. Setting a command also enables an item
        // that had none, together with its tool button.
        auto counter = std::make_shared<int>(0);
        m_counters.push_back(counter);
        main->SetCommand(name, [counter] { ++*counter; });
        return counter.get();
    }
    // True means that the number was accepted as a menu command, not that the command ran: a
    // refusal by the right check also gives true. Tests therefore look at a counter as well. An
    // unknown name gives false.
    bool Exec(const QString &name)
    {
        QAction *item = main->MenuItem(name);
        return item && main->ExecMenuCommand(static_cast<quintptr>(MenuItemCommand(item)), 0);
    }
    void Send(int message, const QVariant &wParam = {}, const QVariant &lParam = {})
    {
        // The event lives on the stack, which is fine because sendEvent handles it before
        // returning. Callers can check the result at once, without Pump.
        TqvMessageEvent event(message, wParam, lParam);
        QCoreApplication::sendEvent(main.get(), &event);
    }
    QString Panel(int index) const { return vexotest::Find<TqvStatusBar>(main, "StatusBarMain")->Panel(index)->Text; }

    // Owns the counters until the fixture is destroyed, which keeps the pointers from Count valid.
    std::vector<std::shared_ptr<int>> m_counters;
};

// The commands whose windows belong to subsystems this build does not have (the menu table of the links is
// empty here); the main window's own commands and the maintenance services are always there.
const QStringList kUnavailable = {
    "NHdgsSet",
    "NFeiLvGuanLi",
    "NHuaDanXiShu",
    "NFreeJuXiangSet",
    "NXianBoJuXiang",
    "NBoHaoCanShu",
    "NVerifyTime",
    "NYongHuSheZhi",
    "NPhoneAccount",
    "NWindowStyle",
    "NOperatorSet",
    "NBackupData",
    "NHuaDanGuanLi",
    "NChaXunHuaDan",
    "NHuaFeiTongJi",
    "NFenZuChaXun",
    "NYueTongJiManage",
    "NYueTongJi",
    "NZhangHaoTongJi",
    "NYYTSheZhi",
    "NYYTMonitor",
    "N41",
    "N48",
    "NWareInOut",
    "NWareQuery",
    "NWareSetup",
    "NAgreeRewardApply",
    "NAgreeRewardAudit",
    "NAgreementCustomer",
    "NLvKeDengJi",
    "NYuDingInfo",
    "NMoneyHandOver",
    "N8",
    "N29",
    "NFangTaiChaXun",
    "NZzJddxXiaoFei",
    "NFindGuest",
    "NNightAudit",
    "NFangTaiTongJi",
    "NFangTaiBaoBiao",
    "NEmptyRoomReport",
    "NRoomZheKouInfo",
    "NZzDrXiaoFei",
    "NZzDrXiaoFeiMasterDetail",
    "NYaJinStyleSum",
    "NYaJinStyleMingXi",
    "NYingYeReport",
    "NLvKeJieZhang",
    "NDrJzJddx",
    "NDrJzStyleTongJi",
    "NDrJzStyleMasterDetail",
    "NFuKuanStyleSum",
    "NFuKuanStyleMingXi",
    "NJzQuery",
    "NTuanDuiJzQuery",
    "NRewardAudit",
    "NJieZhangJiLuGuanLi",
    "NSoftClient",
};

} // namespace

TEST_F(GuiMainWindow, MenuItemsToolButtonsAndBarsCarryTheirNames)
{
    MakeMain();
    EXPECT_EQ(vexotest::Find<QMenuBar>(main, "MainMenu1")->objectName(), "MainMenu1");
    EXPECT_EQ(vexotest::Find<QToolBar>(main, "ToolBarMain")->objectName(), "ToolBarMain");
    EXPECT_EQ(vexotest::Find<TqvStatusBar>(main, "StatusBarMain")->objectName(), "StatusBarMain");
    EXPECT_TRUE(main->inherits("TfrmVexoMain"));
    for (const TqvMenuItemDef &def : MainMenuItemDefs()) {
        // Separators share the name "-" and cannot be looked up by it.
        if (def.Name == "-")
            continue;
        // Looks the item up by object name, the same key that MenuItem, the rights and the links
        // use; the caption is compared with its accelerator.
        QAction *item = main->findChild<QAction *>(def.Name);
        ASSERT_NE(item, nullptr) << def.Name.toStdString();
        EXPECT_EQ(item->text(), def.Caption);
    }
    // The names are compared in tool bar order, so a button that is moved, added or left without a
    // name fails the test.
    QStringList buttons;
    for (QAction *a : vexotest::Find<QToolBar>(main, "ToolBarMain")->actions())
        buttons << a->objectName();
    EXPECT_EQ(buttons, QStringList({"tbnChaXunHuaDan", "tbnHuaFeiTongJi", "tbnHuaDanliuShui", "tbnCtrlPanel",
                                    "tbnFangTaiChaXun", "tbnLvKeDengJi", "tbnYuDingInfo", "tbnLvKeJieZhang",
                                    "tbnNightAudit", "tbnInnerMsg", "tbnCloseSystem"}));
    EXPECT_EQ(main->ToolButton("tbnCloseSystem")->text(), "关闭系统");
    EXPECT_EQ(main->ToolButton("tbnCloseSystem")->toolTip(), "退出系统");
    EXPECT_EQ(main->windowTitle(), "客房管理系统（单机版）");
}

// One edition with the names expected to be visible and hidden in it. A name may belong to a menu
// item or to a tool button.
struct EditionCase {
    int edition;
    QStringList shown;
    QStringList hidden;
    // Checked apart from the visible flag, because this menu is taken off the menu bar altogether
    // in the guest-room edition.
    bool businessHallOnMenuBar;
};

class GuiMainWindowEdition : public GuiMainWindow, public ::testing::WithParamInterface<EditionCase> {};

TEST_P(GuiMainWindowEdition, MenusFollowTheEdition)
{
    const EditionCase &c = GetParam();
    MakeMain(c.edition);
    for (const QString &name : c.shown) {
        // Tries the menu first and the tool bar second; only a name found in neither is null and
        // stops the test.
        QAction *a = main->MenuItem(name) ? main->MenuItem(name) : main->ToolButton(name);
        ASSERT_NE(a, nullptr) << name.toStdString();
        // An action's visible flag does not depend on its window being on screen, so main is never
        // shown here.
        EXPECT_TRUE(a->isVisible()) << name.toStdString();
    }
    for (const QString &name : c.hidden) {
        QAction *a = main->MenuItem(name) ? main->MenuItem(name) : main->ToolButton(name);
        ASSERT_NE(a, nullptr) << name.toStdString();
        EXPECT_FALSE(a->isVisible()) << name.toStdString();
    }
    EXPECT_EQ(vexotest::Find<QMenuBar>(main, "MainMenu1")->actions().contains(main->MenuItem("NDianHuaYYT")),
              c.businessHallOnMenuBar);
}

// Some names change sides between the cases, such as NHuaDanLiuShui, hidden for the guest room and
// shown for call billing. Others, such as NSetConnect, are hidden in both, as they need a further
// edition flag. The last argument names the cases, so a failure reads
// MenusFollowTheEdition/GuestRoom instead of a number.
INSTANTIATE_TEST_SUITE_P(
    Gui, GuiMainWindowEdition,
    ::testing::Values(
        EditionCase{roGuestRoom,
                    {"NZhuSuDengJi", "NKeFangChaXun", "NJieZhangChaXun", "NWareHouse", "NAgreeMember", "NCompactMDB",
                     "NCtrlPanel", "tbnLvKeDengJi", "tbnFangTaiChaXun", "tbnCtrlPanel", "tbnCloseSystem"},
                    {"NHuaDanLiuShui", "NHdgsSet", "NDataRecvStyle", "NFeiLvGuanLi", "NHuaDanXiShu", "NFreeJuXiangSet",
                     "NHuaDanGuanLi", "NPhoneUserAndAccount", "NChaXunAndTongJi", "NFilterHuaDan", "NSetConnect",
                     "NAccountManage", "NXianBoJuXiang", "NBoHaoCanShu", "NVerifyTime", "tbnHuaDanliuShui",
                     "tbnChaXunHuaDan", "tbnHuaFeiTongJi"},
                    false},
        EditionCase{roCallBilling,
                    {"NHuaDanLiuShui", "NHdgsSet", "NDataRecvStyle", "NFilterHuaDan", "NChaXunAndTongJi", "NDianHuaYYT",
                     "NZhuSuDengJi", "NKeFangChaXun", "NJieZhangChaXun", "NCompactMDB", "tbnHuaDanliuShui",
                     "tbnChaXunHuaDan", "tbnLvKeDengJi"},
                    {"NSetConnect", "NAccountManage", "NXianBoJuXiang", "NBoHaoCanShu", "NVerifyTime", "NYYTMonitor"},
                    true}),
    [](const ::testing::TestParamInfo<EditionCase> &info) {
        return info.param.edition == roGuestRoom ? std::string("GuestRoom") : std::string("CallBilling");
    });

TEST_F(GuiMainWindow, CommandsOfMissingSubsystemsAreDisabledAndListed)
{
    MakeMain();
    // Compares order as well as content, so kUnavailable has to list the names in the order in
    // which the window reports them.
    EXPECT_EQ(main->UnavailableCommands(), kUnavailable);
    for (const QString &name : kUnavailable)
        EXPECT_FALSE(main->MenuItem(name)->isEnabled()) << name.toStdString();
    for (const char *name : {"NModifyPassword", "NChangeCZY", "NCtrlPanel", "NCloseSystem", "NAbout", "NOemSet",
                             "NCheckNewVersion", "NMachineLog", "NRestoreData", "NResetDJLSH"})
        EXPECT_TRUE(main->MenuItem(name)->isEnabled()) << name;
    // Buttons follow their commands; the mail box is always there.
    EXPECT_FALSE(main->ToolButton("tbnLvKeDengJi")->isEnabled());
    EXPECT_TRUE(main->ToolButton("tbnInnerMsg")->isEnabled());
    EXPECT_TRUE(main->ToolButton("tbnCtrlPanel")->isEnabled());
    // A subsystem that plugs its window in enables the command.
    int *runs = Count("NLvKeDengJi");
    EXPECT_TRUE(main->MenuItem("NLvKeDengJi")->isEnabled());
    EXPECT_TRUE(main->ToolButton("tbnLvKeDengJi")->isEnabled());
    // Enabling needs nobody logged in, but running does: without this login Exec would still
    // return true and the counter would stay at 0.
    LoginAdmin();
    EXPECT_TRUE(Exec("NLvKeDengJi"));
    EXPECT_EQ(*runs, 1);
}

TEST_F(GuiMainWindow, LinkedSubsystemWindowsEnableTheirCommands)
{
    int opened = 0;
    // Entered before MakeMain, so the window finds the link when it sets up its menu; the item is
    // disabled without one. main is still empty at this point, which does no harm since the lambda
    // reads it only when the command runs.
    SubsystemLinks().MenuCommands.insert("NFindGuest", [&](QWidget *owner) {
        EXPECT_EQ(owner, main.get());
        ++opened;
    });
    SubsystemLinks().ShowMailBox = [&](QWidget *) { ++opened; };
    MakeMain();
    EXPECT_TRUE(main->MenuItem("NFindGuest")->isEnabled());
    EXPECT_FALSE(main->UnavailableCommands().contains("NFindGuest"));
    EXPECT_TRUE(main->ToolButton("tbnInnerMsg")->isEnabled());
    LoginAdmin();
    Exec("NFindGuest");
    main->ToolButton("tbnInnerMsg")->trigger();
    // One from the menu command and one from the mail box button; both hooks add to the same
    // counter.
    EXPECT_EQ(opened, 2);
    EXPECT_TRUE(main->ToolButton("tbnInnerMsg")->isEnabled());
}

TEST_F(GuiMainWindow, OperatorWithoutTheRightCannotRunTheCommandByAnyPath)
{
    MakeMain();
    // The group is granted NOemSet alone. NAbout is therefore refused, while NCtrlPanel runs
    // without being listed because it is not subject to the check.
    AddOperator("张三", "pw", "前台", {"NOemSet"});
    int *about = Count("NAbout");
    int *oem = Count("NOemSet");
    int *panel = Count("NCtrlPanel");
    ASSERT_TRUE(g_LoginUser.Login("张三", "pw"));

    // Menu bar (a triggered item goes through the same check).
    main->MenuItem("NAbout")->trigger();
    EXPECT_EQ(*about, 0);
    EXPECT_TRUE(Prompt().WasTold("对不起，张三 没有 \"关于系统\" 的操作权限。"));
    // Tray menu copies post the window command.
    main->BuildTrayMenu();
    QAction *copy = nullptr;
    // The tray menu holds copies, not the main menu's own actions, so the copy is found by its
    // text.
    for (QAction *a : main->TrayIcon()->PopupMenu()->actions())
        if (a->text() == main->MenuItem("NAbout")->text())
            copy = a;
    ASSERT_NE(copy, nullptr);
    copy->trigger();
    // The copy only posts the command. Without running the events the counter would be 0 whether
    // or not the check worked.
    Pump();
    EXPECT_EQ(*about, 0);
    // Allowed and unchecked commands run.
    EXPECT_TRUE(Exec("NOemSet"));
    EXPECT_EQ(*oem, 1);
    EXPECT_TRUE(Exec("NCtrlPanel"));
    EXPECT_EQ(*panel, 1);

    // The right granted: the same paths run it.
    SaveGroupRights("前台", {{"NAbout", "关于系统", 0, true}});
    // No new login in between: rights saved for the group count from the next command on, also for
    // a copy made before.
    copy->trigger();
    Pump();
    main->MenuItem("NAbout")->trigger();
    // One run from the tray copy and one from the menu item.
    EXPECT_EQ(*about, 2);
}

TEST_F(GuiMainWindow, WithNobodyLoggedInOnlyTheUncheckedCommandsRun)
{
    MakeMain();
    int *about = Count("NAbout");
    int *operatorChange = Count("NChangeCZY");
    int *password = Count("NModifyPassword");
    // Accepted as a menu command, yet refused by the right check, as the counter below shows.
    EXPECT_TRUE(Exec("NAbout"));
    EXPECT_TRUE(Exec("NChangeCZY"));
    EXPECT_TRUE(Exec("NModifyPassword"));
    EXPECT_EQ(*about, 0);
    // The prompt tells the user to change the operator, so that command has to run while nobody is
    // logged in.
    EXPECT_EQ(*operatorChange, 1);
    EXPECT_EQ(*password, 1);
    EXPECT_TRUE(Prompt().WasTold("系统已被锁定,请更换操作员。"));
}

TEST_F(GuiMainWindow, WindowCommandsThatAreNoMenuCommandsAreLeftAlone)
{
    MakeMain();
    LoginAdmin();
    QAction *about = main->MenuItem("NAbout");
    const auto id = static_cast<quintptr>(MenuItemCommand(about));
    // The command number sits in the low word, as in a Windows WM_COMMAND. Setting 0x10000 puts a
    // 1 in the high word, which must make the call return false although the low word still
    // matches NAbout.
    EXPECT_FALSE(main->ExecMenuCommand(id | 0x10000, 0)); // a notification code
    EXPECT_FALSE(main->ExecMenuCommand(id, 5));           // lParam from a control
    // An action outside the menu: its number matches no item, so it must not be taken for one.
    QAction stray(QStringLiteral("stray"));
    EXPECT_FALSE(main->ExecMenuCommand(static_cast<quintptr>(MenuItemCommand(&stray)), 0));
    // The business-hall menu is off the menu bar in the guest-room edition: no path reaches it.
    EXPECT_FALSE(Exec("NYYTSheZhi"));
}

TEST_F(GuiMainWindow, MessagesOpenTheQueryWindowsThroughTheRightCheck)
{
    MakeMain(); // guest-room: the query menu is hidden, yet still part of the menu
    // These commands have no window in this build. The counter gives them one and so enables them,
    // hidden or not.
    int *query = Count("NChaXunHuaDan");
    int *stat = Count("NHuaFeiTongJi");
    int *users = Count("NYongHuSheZhi");
    int *panel = Count("NCtrlPanel");
    LoginAdmin();
    // Each message stands for one command. Four different counters show that none of them runs a
    // neighbour's command.
    Send(WM_QV_OPENHDQUERY);
    Send(WM_QV_OPENHFSTAT);
    Send(WM_QV_OPENPHONEUSERS);
    Send(WM_QV_OPENCTRLPANEL);
    EXPECT_EQ(*query, 1);
    EXPECT_EQ(*stat, 1);
    EXPECT_EQ(*users, 1);
    EXPECT_EQ(*panel, 1);
    // With the operator gone the same message is refused, which shows that it takes the checked
    // path; the count stays at 1.
    g_LoginUser.Clear();
    Send(WM_QV_OPENHDQUERY);
    EXPECT_EQ(*query, 1);
}

TEST_F(GuiMainWindow, CloseSystemChecksTheRightAsksAndEnds)
{
    MakeMain();
    AddOperator("李四", "pw", "夜班", {});
    ASSERT_TRUE(g_LoginUser.Login("李四", "pw"));
    // Refused by menu, tool button and title bar alike.
    Exec("NCloseSystem");
    main->ToolButton("tbnCloseSystem")->trigger();
    main->close();
    EXPECT_EQ(terminated, 0);
    // The right is checked before the question is asked, so none of the three refused attempts may
    // leave one behind.
    EXPECT_TRUE(Prompt().questions.empty());

    LoginAdmin();
    // With the threads marked as running, ending the program has something to stop and the stop
    // shows up in calls.
    jf->running = true;
    auto *child = new QWidget; // the MDI frame deletes it when it closes
    SetAsMDIChildForm(child);
    child->show();
    // Answering "No" must leave everything as it was: nothing ended and no thread stopped.
    Prompt().answers = {false};
    main->ToolButton("tbnCloseSystem")->trigger();
    EXPECT_EQ(terminated, 0);
    ASSERT_EQ(Prompt().questions.size(), 1u);
    EXPECT_EQ(Prompt().questions[0], "确定关闭\" 客房管理系统（单机版）\" 吗？");
    EXPECT_TRUE(jf->calls.empty());

    Prompt().answers = {true};
    Exec("NCloseSystem");
    EXPECT_EQ(terminated, 1);
    // A stop without a start: unlike the maintenance commands, ending the program does not bring
    // the threads back.
    EXPECT_EQ(jf->calls, std::vector<std::string>({"stop"}));
    // The frame of the closed child is removed only when events run, so the list is checked after
    // them.
    Pump();
    EXPECT_TRUE(vexotest::Find<QMdiArea>(main, "MdiArea")->subWindowList().isEmpty());
}

TEST_F(GuiMainWindow, TitleBarCloseKeepsTheProgramRunning)
{
    MakeMain();
    LoginAdmin();
    main->show();
    // close() gives false because the window refuses the close event, although it then hides or
    // minimises itself.
    EXPECT_FALSE(main->close());
    Pump();
    EXPECT_EQ(terminated, 0);
    EXPECT_TRUE(Prompt().questions.empty());
    // Without a notification area the window stays reachable in the task bar.
    EXPECT_TRUE(main->isMinimized() || !main->isVisible());
    // The tray icon's left click restores it.
    main->TrayIcon()->TrayNotify(qvWmLButtonUp);
    Pump();
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(main->isMinimized());
}

// The title-bar close with and without a notification area; the way back shows the window whole.
TEST_F(GuiMainWindow, CloseHidesIntoATrayAndMinimisesWithoutOne)
{
    // The check is shared by all tray icons, so it would leak into later tests. The destructor
    // takes it out again, also when the test is left early.
    struct Reset {
        ~Reset() { TqvTrayIcon::SetTrayAvailableCheck(nullptr); }
    } reset;
    MakeMain();
    LoginAdmin();
    for (const bool tray : {true, false}) {
        SCOPED_TRACE(tray ? "with a tray" : "without a tray");
        TqvTrayIcon::SetTrayAvailableCheck([tray] { return tray; });
        // Maximised first, so that a window brought back in normal size can be told from one that
        // got its former state back.
        main->showMaximized();
        Pump();
        EXPECT_FALSE(main->close());
        Pump();
        EXPECT_EQ(terminated, 0);
        if (tray) {
            EXPECT_FALSE(main->isVisible()); // into the tray, whose icon brings it back
        } else {
            EXPECT_TRUE(main->isVisible()); // stays in the task bar
            EXPECT_TRUE(main->isMinimized());
        }
        // Brought back (tray click or a second start): whole, maximised as before, not minimised.
        ShowWindowWhole(main.get());
        Pump();
        EXPECT_TRUE(main->isVisible());
        EXPECT_FALSE(main->isMinimized());
        EXPECT_TRUE(main->isMaximized());
    }
    // A window that is not maximised comes back with its frame inside the work area.
    main->showNormal();
    const QRect area = main->screen()->availableGeometry();
    // Sticks out 200 pixels at the left and top and 300 at the right and bottom. For a work area
    // of 1000 by 700 that makes a window of 1500 by 1200, so moving it is not enough and it has to
    // shrink as well.
    main->setGeometry(area.adjusted(-200, -200, 300, 300));
    main->showMinimized();
    Pump();
    ShowWindowWhole(main.get());
    Pump();
    // Measured with the frame: a client area that just fits could still leave the title bar
    // outside the work area.
    EXPECT_TRUE(area.contains(main->frameGeometry())) << main->frameGeometry().x() << "," << main->frameGeometry().y();
}

// "检查新版本" on a desktop that cannot start a browser: the address in a message.
TEST_F(GuiMainWindow, CheckNewVersionWithoutABrowserTellsTheAddress)
{
    // PATH belongs to the whole process, so the old value is kept here and put back by Restore,
    // however the test ends.
    const QByteArray path = qgetenv("PATH");
    QTemporaryDir empty;
    qputenv("PATH", empty.path().toUtf8()); // no xdg-open, no browser
    struct Restore {
        QByteArray path;
        ~Restore() { qputenv("PATH", path); }
    } restore{path};
    const QString page = QStringLiteral("https://example.com/vexo/download");
    // False says that no browser was started; the user then gets the address in the message, which
    // has to end with it.
    EXPECT_FALSE(ShellOpenOrTell(page));
    ASSERT_EQ(Prompt().told.size(), 1u);
    EXPECT_TRUE(Prompt().told[0].startsWith(QStringLiteral("无法启动浏览器。"))) << Prompt().told[0].toStdString();
    EXPECT_TRUE(Prompt().told[0].endsWith(page));
    // The help of "如何升级？" that is not installed: the file named.
    EXPECT_FALSE(ShowHelpTopicOrTell(QStringLiteral("/nowhere/AboutUpdate.chm")));
    // The messages add up over the test: index 0 is the browser's, index 1 the one about the help
    // file.
    ASSERT_EQ(Prompt().told.size(), 2u);
    EXPECT_TRUE(Prompt().told[1].contains(QStringLiteral("/nowhere/AboutUpdate.chm")));
}

// The help commands show the pages installed beside the program in the help window; a link between the
// pages stays in the window.
TEST_F(GuiMainWindow, HelpCommandsOpenTheLocalPagesInTheHelpWindow)
{
    MakeMain();
    LoginAdmin();
    struct Case {
        const char *command;
        QString title;
        QString page;
    } cases[] = {{"NSysHelp", QStringLiteral("系统帮助"), QStringLiteral("help.htm")},
                 {"NUpgrade", QStringLiteral("升级说明"), QStringLiteral("AboutUpdate.htm")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_TRUE(main->MenuItem(c.command)->isEnabled());
        QString caption, shown, message;
        // Registered before Exec, because the command opens a modal window and does not return
        // until that window is closed. The handler reads what it needs and then closes it.
        WhenModal<TfrmWebBrowser>([&](TfrmWebBrowser *window) {
            caption = window->windowTitle();
            shown = window->qvWebBrowser->source().toLocalFile();
            message = window->qvWebBrowser->MessageText();
            // Optional: with VEXO_GRAB_DIR set, a picture of each window is saved under its
            // command's name, such as NSysHelp.png. Unset, this does nothing.
            if (const QString dir = qEnvironmentVariable("VEXO_GRAB_DIR"); !dir.isEmpty())
                window->grab().save(dir + QLatin1Char('/') + QLatin1String(c.command) + QStringLiteral(".png"));
            window->close();
        });
        EXPECT_TRUE(Exec(c.command));
        // The strings start out empty, so this also fails when no help window appeared and the
        // handler never ran.
        EXPECT_EQ(caption, c.title);
        EXPECT_EQ(QFileInfo(shown).fileName(), c.page);
        EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    }
    // The system help's link to the update notes opens them in the same window.
    TfrmWebBrowser window(main.get(), QFileInfo(GetExeFileName()).absoluteDir().filePath(QStringLiteral("help.htm")));
    // Emits the signal that a click on the link would give. The window is neither shown nor modal
    // here, so no handler is needed.
    emit window.qvWebBrowser->anchorClicked(QUrl(QStringLiteral("AboutUpdate.htm")));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("升级说明"));
}

// The main window runs the mail thread while it exists; its notice reaches the status bar.
TEST_F(GuiMainWindow, TheMainWindowRunsTheMailThread)
{
    MakeMain();
    ASSERT_NE(g_InnerMailThread, nullptr);
    EXPECT_FALSE(g_InnerMailThread->IsStopped());
    // The test sends the notice itself instead of waiting for the thread to find mail.
    Send(WM_QV_NEWMAIL, 1, QString());
    EXPECT_EQ(Panel(TMainStatusBarMgr::PanelMail), QStringLiteral("你有新的邮件。"));
    // Destroying the window must also end the thread and clear the global pointer, or the thread
    // would go on without the window it reports to.
    main.reset();
    EXPECT_EQ(g_InnerMailThread, nullptr);
}

TEST_F(GuiMainWindow, TrayMenuCopiesTheMainMenuItems)
{
    MakeMain();
    QStringList texts;
    // Separators are written as "-", so that their places are compared along with the texts.
    for (QAction *a : main->TrayIcon()->PopupMenu()->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // The copies keep the accelerators of the main menu, unlike the names in the control panel's
    // list.
    EXPECT_EQ(texts, QStringList({"关于系统(&A)", "系统帮助(&S)", "升级说明(&U)", "-", "Windows显示属性", "-",
                                  "数据备份及恢复(&R)", "更换操作员(&G)"}));
    EXPECT_EQ(main->TrayIcon()->NotifyData().szTip, "客房管理系统（单机版）");
    EXPECT_EQ(main->TrayIcon()->NotifyData().szInfo, "系统启动运行.");
}

TEST_F(GuiMainWindow, MenuAndToolBarFollowTheActiveChild)
{
    MakeMain();
    LoginAdmin();
    // Needed for the checks below: a menu bar or tool bar counts as visible only when the window
    // around it is shown.
    main->show();
    ShowControlPanel(main.get(), vexotest::Find<QMenuBar>(main, "MainMenu1"));
    ASSERT_TRUE(WaitFor([&] { return vexotest::Find<QMdiArea>(main, "MdiArea")->currentSubWindow() != nullptr; }));
    // Called directly, so the state can be checked at once after each change of the active child.
    main->SyncMainMenu();
    EXPECT_TRUE(vexotest::Find<QMenuBar>(main, "MainMenu1")->isVisible());
    EXPECT_TRUE(vexotest::Find<QToolBar>(main, "ToolBarMain")->isVisible());
    // With the panel already in front, the command to open it has nothing to do; item and button
    // go disabled together.
    EXPECT_FALSE(main->MenuItem("NCtrlPanel")->isEnabled());
    EXPECT_FALSE(main->ToolButton("tbnCtrlPanel")->isEnabled());

    // An ordinary function window has the frame to itself.
    auto *function = new QWidget;
    function->setObjectName("frmFunction");
    SetAsMDIChildForm(function);
    function->show();
    // Made active explicitly, so the test does not depend on show() bringing the new frame to the
    // front.
    vexotest::Find<QMdiArea>(main, "MdiArea")->setActiveSubWindow(MdiChildMgrOf(function)->SubWindow());
    main->SyncMainMenu();
    EXPECT_FALSE(vexotest::Find<QMenuBar>(main, "MainMenu1")->isVisible());
    EXPECT_FALSE(vexotest::Find<QToolBar>(main, "ToolBarMain")->isVisible());
    // The panel still exists but is no longer the active child, and that alone enables its command
    // again.
    EXPECT_TRUE(main->MenuItem("NCtrlPanel")->isEnabled());

    // Back to the control panel: both come back.
    vexotest::Find<QMdiArea>(main, "MdiArea")->setActiveSubWindow(MdiChildMgrOf(FrmControlPanel())->SubWindow());
    main->SyncMainMenu();
    EXPECT_TRUE(vexotest::Find<QMenuBar>(main, "MainMenu1")->isVisible());
    EXPECT_TRUE(vexotest::Find<QToolBar>(main, "ToolBarMain")->isVisible());
    // Commands without their window stay disabled whatever the active child.
    EXPECT_FALSE(main->MenuItem("NFangTaiChaXun")->isEnabled());
}

TEST_F(GuiMainWindow, StatusBarShowsOperatorLoginTimeAccountAndMail)
{
    MakeMain();
    LoginAdmin();
    Send(WM_QV_SYNCMAINUI);
    EXPECT_EQ(Panel(TMainStatusBarMgr::PanelOperator), AdminName());
    EXPECT_EQ(Panel(TMainStatusBarMgr::PanelLoginTime), QvDateTimeText(g_LoginUser.LoginTime()));
    EXPECT_EQ(Panel(TMainStatusBarMgr::PanelAccount), "默认帐套");
    EXPECT_EQ(Panel(TMainStatusBarMgr::PanelOperatorLabel), "操作员");
    // Sending the same state twice must not repaint, so the count is taken after the first message
    // and compared after the second.
    const int repaints = main->StatusBarMgr()->RepaintCount();
    Send(WM_QV_SYNCMAINUI);
    EXPECT_EQ(main->StatusBarMgr()->RepaintCount(), repaints);

    // wParam says whether there is new mail: 1 sets the flag and the text, 0 below takes both
    // back.
    Send(WM_QV_NEWMAIL, 1, QString());
    EXPECT_EQ(Panel(TMainStatusBarMgr::PanelMail), "你有新的邮件。");
    EXPECT_TRUE(main->StatusBarMgr()->NewMail());
    Send(WM_QV_NEWMAIL, 0, QString());
    EXPECT_EQ(Panel(TMainStatusBarMgr::PanelMail), "目前没有新的邮件。");
    EXPECT_FALSE(main->StatusBarMgr()->NewMail());

    // After the operator is cleared, the next synchronisation has to empty the panel instead of
    // leaving the last name in it.
    g_LoginUser.Clear();
    Send(WM_QV_SYNCMAINUI);
    EXPECT_EQ(Panel(TMainStatusBarMgr::PanelOperator), "");
}

TEST_F(GuiMainWindow, CaptureStatusShowsInTheCallBillingEditionOnly)
{
    MakeMain(roGuestRoom);
    // Puts a text in first. An empty panel afterwards then proves that the guest-room edition
    // cleared it, not just that nothing was written.
    vexotest::Find<TqvStatusBar>(main, "StatusBarMain")->SetPanelText(TMainStatusBarMgr::PanelComm, "old");
    Send(WM_QV_STATUSTEXT, {}, QStringLiteral("串口COM1 已打开"));
    EXPECT_EQ(Panel(TMainStatusBarMgr::PanelComm), "");
    main.reset();
    MakeMain(roCallBilling);
    Send(WM_QV_STATUSTEXT, {}, QStringLiteral("串口COM1 已打开"));
    EXPECT_EQ(Panel(TMainStatusBarMgr::PanelComm), "串口COM1 已打开");
}

TEST_F(GuiMainWindow, BoardRefreshFollowsTheEdition)
{
    int refreshed = 0;
    // Takes the place of the empty hook from SetUp, which would not count.
    SubsystemLinks().RefreshRoomStatusBoard = [&] { ++refreshed; };
    MakeMain(roGuestRoom);
    Send(WM_QV_REFRESHFANGTAI);
    EXPECT_EQ(refreshed, 1);
    main.reset();
    MakeMain(roCallBilling);
    Send(WM_QV_REFRESHFANGTAI);
    // Still 1 from the guest-room window: the call-billing edition gets the same message and
    // leaves the board alone.
    EXPECT_EQ(refreshed, 1);
}

// --- maintenance commands: the call-record threads run again afterwards only when they ran before ---

class GuiMaintenance : public GuiMainWindow, public ::testing::WithParamInterface<bool> {
protected:
    // The parameter says whether the threads ran before the command. True expects "stop" and then
    // "start"; false expects no call at all, so idle threads are not started by a maintenance
    // command.
    std::vector<std::string> Expected() const
    {
        return GetParam() ? std::vector<std::string>{"stop", "start"} : std::vector<std::string>{};
    }
};

TEST_P(GuiMaintenance, SerialResetRestartsOnlyThreadsThatRan)
{
    std::vector<std::string> order;
    SubsystemLinks().ResetRegistrationSerials = [&] {
        // Checked inside the hook, the one moment that matters: the threads must be down while the
        // serials are reset.
        EXPECT_FALSE(jf->running);
        order.push_back("reset");
    };
    SubsystemLinks().RefreshRoomStatusBoard = [&] { order.push_back("refresh"); };
    MakeMain();
    LoginAdmin();
    jf->running = GetParam();
    // The command asks for a login of its own, although the administrator is already logged in.
    // The handler has to be in place before Exec, which waits in that dialog.
    WhenModal<TfrmLogin>([](TfrmLogin *login) {
        vexotest::Find<QComboBox>(login, "ComboBoxCZY")->setEditText(AdminName());
        vexotest::Find<QLineEdit>(login, "EditPassword")->setText(AdminPassword());
        vexotest::Find<QPushButton>(login, "btnOk")->click();
    });
    Exec("NResetDJLSH");
    EXPECT_EQ(jf->calls, Expected());
    // The end state equals the start state in both cases, whichever calls were made in between.
    EXPECT_EQ(jf->running, GetParam());
    EXPECT_EQ(order, std::vector<std::string>({"reset", "refresh"}));
    EXPECT_TRUE(Prompt().WasTold("重置流水号完毕."));
}

TEST_P(GuiMaintenance, RestoreRestartsOnlyThreadsThatRanAlsoAfterAFailure)
{
    std::vector<std::string> order;
    SubsystemLinks().ShowDataRestore = [&](QWidget *) { throw Exception("restore failed"); };
    // Notes at the time of the call whether the threads were running. Started too early they would
    // leave "refresh-running", and the comparison at the end would fail.
    SubsystemLinks().RefreshRoomStatusBoard = [&] { order.push_back(jf->running ? "refresh-running" : "refresh"); };
    MakeMain();
    LoginAdmin();
    jf->running = GetParam();
    // The failure reaches the application's exception box.
    WhenModal<QMessageBox>([](QMessageBox *box) { box->accept(); });
    Exec("NRestoreData");
    // The hook has thrown, yet the calls are the same as after a success: threads that ran must
    // come back even when the restore fails.
    EXPECT_EQ(jf->calls, Expected());
    // The board is refreshed before the threads start again.
    EXPECT_EQ(order, std::vector<std::string>({"refresh"}));
}

// Bool() runs each test of the suite twice, with false and with true.
INSTANTIATE_TEST_SUITE_P(Gui, GuiMaintenance, ::testing::Bool(), [](const ::testing::TestParamInfo<bool> &info) {
    return info.param ? std::string("ThreadsRan") : std::string("ThreadsIdle");
});

TEST_F(GuiMainWindow, SerialResetWithAnInHouseStayIsRefusedBeforeAnyQuestion)
{
    // One stay in room 101 is enough to block the reset.
    g_SqlFunc->ExecSql("insert into RuZhuDengJi (djlsh, RoomNum) values (1, '101')");
    int resets = 0;
    SubsystemLinks().ResetRegistrationSerials = [&] { ++resets; };
    MakeMain();
    LoginAdmin();
    // No login handler is set up here, unlike in the test that succeeds: the refusal has to come
    // before the login dialog.
    Exec("NResetDJLSH");
    EXPECT_TRUE(Prompt().WasTold("因登记有旅客住宿，不允许重置流水号."));
    EXPECT_TRUE(Prompt().questions.empty());
    EXPECT_EQ(resets, 0);
}

TEST_F(GuiMainWindow, ConnectionSettingsAskOpenTheWindowAndEndTheProgramOnceSaved)
{
    struct Case {
        // The first three set the scene: whether the server edition is on, the answer to the
        // question, and what the settings window returns. The other two are the results expected
        // from them.
        bool server, yes, saved;
        int opened;
        bool ends;
    };
    // Each row gets one step further than the one before: no question, a question, an opened
    // window, and at last the end of the program. Saving alone changes nothing unless the steps
    // before it were passed, as the first two rows show.
    const Case cases[] = {
        {false, true, true, 0, false}, // the embedded edition: nothing happens
        {true, false, true, 0, false}, // "No"
        {true, true, false, 1, false}, // the window cancelled
        {true, true, true, 1, true},   // saved: threads stopped, program ends
    };
    for (const Case &c : cases) {
        int opened = 0;
        SubsystemLinks().ShowConnectSettings = [&](QWidget *owner) {
            EXPECT_EQ(owner, main.get());
            ++opened;
            return c.saved;
        };
        MakeMain(roCallBilling);
        LoginAdmin();
        // The command exists even without the server edition, where its menu item is hidden; the
        // edition decides what it does.
        EXPECT_TRUE(main->HasCommand("NSetConnect"));
        // The server edition for the command and its menu item alone (the test's database is the embedded
        // one).
        if (c.server) {
            app->SetEditionFlag(roSqlServer);
            main->MenuItem("NSetConnect")->setVisible(true);
            main->MenuItem("NSetConnect")->setEnabled(true);
        }
        jf->running = true;
        // Calls, ends and prompts add up across rounds, so they are emptied here. Otherwise the
        // question of the second row would still be counted in the third, which expects exactly
        // one.
        jf->calls.clear();
        terminated = 0;
        Prompt().questions.clear();
        Prompt().captions.clear();
        Prompt().answers = {c.yes};
        Exec("NSetConnect");
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(terminated, c.ends ? 1 : 0);
        // The threads are stopped only when the program really ends; a "No" or a cancelled window
        // leaves them running.
        EXPECT_EQ(jf->calls, c.ends ? std::vector<std::string>({"stop"}) : std::vector<std::string>());
        if (c.server) {
            ASSERT_EQ(Prompt().questions.size(), 1u);
            EXPECT_EQ(Prompt().questions[0], "设置与数据库服务器的链接需要退出本系统，是否继续？");
            EXPECT_EQ(Prompt().captions[0], "Prompt");
        } else {
            EXPECT_TRUE(Prompt().questions.empty());
        }
        // Takes the server flag off again before the next round builds its window.
        app->ClearEditionFlags();
    }
}
