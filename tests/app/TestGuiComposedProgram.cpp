// The program as it ships: every subsystem's links installed, start-up with the login, then every entry of
// the main menu's and the tool bar's tables, as the operator finds them in each edition. An entry that the
// edition's visibility rule hides must be out of reach; every other one must be there, enabled, and open
// what the menu's table of commands says (a window of its class, a dialog, a print preview, a question or
// the browser). After every window it opened has closed, the main window shows its menu bar and tool bar
// again, with the room-status board, the live call list or the control panel under them.
#include "tests/app/AppTestSupport.h"
#include "tests/support/ModalSteps.h"
#include "tests/support/WindowControls.h"

#include "app/UMainMenuDef.h"
#include "app/UfrmControlPanel.h"
#include "app/UqvStartup.h"
#include "cashier/forms/UfrmAddLvKeXiaoFei.h"
#include "core/UqvSubsystemLinks.h"
#include "core/Uqvsqlfunc.h"
#include "core/forms/Ufrmlogin.h"
#include "frontdesk/forms/UFrontDeskOpeners.h"
#include "frontdesk/forms/UfrmFanTai.h"
#include "hotel/UQiTaShouFei.h"
#include "hotel/forms/UHotelWindowLinks.h"
#include "platform/UqvFolders.h"
#include "platform/UqvIniFile.h"
#include "rating/UHdReportLinks.h"
#include "ui/Uqvmdichildmgr.h"
#include "ui/Uqvmenumgr.h"
#include "ui/Uqvtoolbarmgr.h"
#include "ui/html/UfrmSelectDate.h"

#include <QDialog>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest/QTest>
#include <map>
#include <set>

using namespace apptest;

namespace {

// Answers "no" to every question (nothing is deleted, reset or compacted) and records what was said.
class NoPrompt : public RecordingPrompt {
public:
    bool Ask(const QString &text, const QString &caption, TqvMsgButtons buttons, TqvMsgIcon icon) override
    {
        RecordingPrompt::Ask(text, caption, buttons, icon);
        return false;
    }
};

// Closes every modal dialog as soon as it shows (its Cancel; the date of a daily report is confirmed, so
// that its preview follows), and every report preview (the command that shows one waits until it is
// closed), and remembers which ones showed; a step of the test every 20 ms (tests/support/ModalSteps.h).
class ModalCloser {
public:
    ModalCloser()
        : m_poll([this] {
              if (QMdiArea *area = MdiArea())
                  for (QMdiSubWindow *sub : area->subWindowList())
                      if (sub->isVisible() && sub->widget() && sub->widget()->inherits("Tpfrmpreview")) {
                          shown.insert(QStringLiteral("Tpfrmpreview"));
                          sub->widget()->close();
                          return;
                      }
              QWidget *modal = QApplication::activeModalWidget();
              if (!modal)
                  return;
              shown.insert(QString::fromLatin1(modal->metaObject()->className()));
              // The login that confirms an operator: the administrator again.
              if (auto *login = qobject_cast<TfrmLogin *>(modal)) {
                  vexotest::Find<QComboBox>(login, "ComboBoxCZY")->setEditText(AdminName());
                  vexotest::Find<QLineEdit>(login, "EditPassword")->setText(AdminPassword());
                  vexotest::Find<QPushButton>(login, "btnOk")->click();
                  return;
              }
              if (auto *date = qobject_cast<TfrmSelectDate *>(modal)) {
                  date->btnOk->click();
                  return;
              }
              if (auto *dialog = qobject_cast<QDialog *>(modal))
                  dialog->reject();
              else
                  modal->close();
          })
    {
    }
    std::set<QString> shown;

private:
    vexotest::PollingStep m_poll;
};

// What a command opens, after the main menu's table of commands. Child: the MDI child of that class is the
// active one afterwards (a new one, or the one that was there brought forward); Modal: exactly these modal
// windows showed (a report preview counts as one); Question: the operator was asked (and said no, so
// nothing changed) with a text that holds `text`; Browser: the desktop was asked to open the maker's download
// page; Disabled: the entry shows but cannot be chosen.
struct TOpens {
    enum Kind { Child, Modal, Question, Browser, Disabled } kind;
    std::set<QString> classes;
    QString text;
};

TOpens Child(const char *cls)
{
    return {TOpens::Child, {QString::fromLatin1(cls)}, {}};
}
TOpens Modal(std::initializer_list<const char *> classes)
{
    TOpens o{TOpens::Modal, {}, {}};
    for (const char *cls : classes)
        o.classes.insert(QString::fromLatin1(cls));
    return o;
}
TOpens Question(const char16_t *text)
{
    return {TOpens::Question, {}, QString::fromUtf16(text)};
}
TOpens Preview()
{
    return Modal({"Tpfrmpreview"});
}
// A daily report asks for its day first.
TOpens DatedPreview()
{
    return Modal({"TfrmSelectDate", "Tpfrmpreview"});
}

// Every command of the menu and the tool bar that an edition of this program shows, by its menu item (the
// mail box button by its own name). An entry that shows in an edition and is missing here fails the test.
const std::map<QString, TOpens> &ExpectedCommands()
{
    static const std::map<QString, TOpens> expected = {
        {"NDataRecvStyle", Modal({"TfrmDataRecvAndForwardOpt"})},
        {"NHdgsSet", Child("Tfrmhuadangeshi")},
        {"NFeiLvGuanLi", Child("TfrmSheZhiFeiLv")},
        {"NHuaDanXiShu", Modal({"TfrmYouHuiSheZhi"})},
        {"NFreeJuXiangSet", Modal({"Tfrmmianfeijuxiang"})},
        {"NYongHuSheZhi", Child("TfrmJiXiangPeiZhi")},
        {"NPhoneAccount", Modal({"Tfrmzhanghao"})},
        // The desktop's display settings have no stand-in on this platform.
        {"NWindowStyle", {TOpens::Disabled, {}, {}}},
        {"NOperatorSet", Modal({"TfrmCzyOpts"})},
        {"NModifyPassword", Modal({"TfrmModifyPassword"})},
        {"NChangeCZY", Modal({"TfrmLogin"})},
        {"NBackupData", Modal({"TfrmDataBackup"})},
        {"NRestoreData", Modal({"TfrmDataRestore"})},
        {"NCompactMDB", Question(u"优化")},
        {"NHuaDanGuanLi", Child("TfrmHuaDanGuanLi")},
        {"NFilterHuaDan", Question(u"确认要过滤重复话单吗")},
        {"NCtrlPanel", Child("TfrmControlPanel")},
        {"NHuaDanLiuShui", Child("TfrmHuaDanLiuShui")},
        {"NCloseSystem", Question(u"确定关闭")},
        {"NChaXunHuaDan", Child("TfrmChaXunHuaDan")},
        {"NHuaFeiTongJi", Child("TfrmHuaFeiTongJi")},
        {"NFenZuChaXun", Child("TfrmFenZuChaXun")},
        {"NYueTongJiManage", Child("TfrmYueTongJiManage")},
        {"NYueTongJi", Child("TfrmYueJieSuan")},
        {"NZhangHaoTongJi", Child("TfrmZhangHaoTongJi")},
        {"NYYTSheZhi", Child("TfrmYingYeTingDianHua")},
        {"N41", Child("TfrmYYTliushuihaochaxun")},
        {"N48", Child("TfrmYYTHuaFeiTongJi")},
        {"NYYTLiuShuiHaoReset", Question(u"营业厅流水号重置")},
        {"NWareInOut", Child("TfrmWareHouse")},
        {"NWareQuery", Child("TfrmWareHouse")},
        {"NWareSetup", Child("Tfrmkefangshezhi")},
        {"NAgreeRewardApply", Modal({"TfrmAgreeRewardApply"})},
        {"NAgreeRewardAudit", Child("TfrmAgreeRewardAudit")},
        {"NAgreementCustomer", Child("TfrmAgreementCustomer")},
        {"NLvKeDengJi", Child("TfrmLvKeXinXi")},
        {"NYuDingInfo", Child("TfrmYuDingInfo")},
        {"NMoneyHandOver", Child("TfrmMoneyHandOver")},
        {"N8", Child("Tfrmdanweizhichu")},
        {"N29", Child("Tfrmkefangshezhi")},
        {"NResetDJLSH", Question(u"流水号重置")},
        {"NFangTaiChaXun", Child("Tfrmfantai")},
        {"NZzJddxXiaoFei", Child("TfrmJddxXiaoFeiInfo")},
        {"NFindGuest", Child("TfrmFindGuest")},
        {"NNightAudit", Modal({"TfrmNightAudit"})},
        {"NFangTaiTongJi", Preview()},
        {"NFangTaiBaoBiao", Preview()},
        {"NEmptyRoomReport", Preview()},
        {"NRoomZheKouInfo", Preview()},
        {"NZzDrXiaoFei", Preview()},
        {"NZzDrXiaoFeiMasterDetail", Preview()},
        {"NYaJinStyleSum", DatedPreview()},
        {"NYaJinStyleMingXi", DatedPreview()},
        {"NYingYeReport", Preview()},
        {"NLvKeJieZhang", Child("TfrmJieZhang")},
        {"NDrJzJddx", DatedPreview()},
        {"NDrJzStyleTongJi", DatedPreview()},
        {"NDrJzStyleMasterDetail", DatedPreview()},
        {"NFuKuanStyleSum", DatedPreview()},
        {"NFuKuanStyleMingXi", DatedPreview()},
        {"NJzQuery", Child("TfrmJzChaXun")},
        {"NTuanDuiJzQuery", Child("TfrmTeamJzQuery")},
        {"NRewardAudit", Child("TfrmRewardAudit")},
        {"NJieZhangJiLuGuanLi", Child("TfrmJzChaXun")},
        {"NAbout", Modal({"TfrmAbout"})},
        {"NSoftClient", Modal({"TfrmSoftClient"})},
        {"NOemSet", Modal({"TfrmOemSet"})},
        {"NSysHelp", Modal({"TfrmWebBrowser"})},
        {"NUpgrade", Modal({"TfrmWebBrowser"})},
        {"NCheckNewVersion", {TOpens::Browser, {}, {}}},
        {"NMachineLog", Modal({"TfrmMachineLog"})},
        {"tbnInnerMsg", Child("TfrmInnerMailMgr")},
    };
    return expected;
}

std::string Joined(const std::set<QString> &names)
{
    return QStringList(names.begin(), names.end()).join(' ').toStdString();
}

// The windows that stay open beside the function windows: their command brings the one there forward.
bool IsHomeCommand(const QString &name)
{
    return name == "NCtrlPanel" || name == "NFangTaiChaXun" || name == "NHuaDanLiuShui";
}

// The main menu's visibility rule, by the run options of the edition: the menu items (a hidden menu hides
// everything under it; the business-hall menu leaves the menu bar) and tool buttons it hides.
std::set<QString> HiddenByEditionRule(const std::function<bool(int)> &has)
{
    std::set<QString> hidden;
    const auto hide = [&hidden](std::initializer_list<const char *> names) {
        for (const char *name : names)
            hidden.insert(QString::fromLatin1(name));
    };
    if (!has(roBillingBox))
        hide({"NXianBoJuXiang", "NBoHaoCanShu", "NVerifyTime", "NYYTMonitor"});
    if (!has(roCallBilling))
        hide({"NHdgsSet", "NDataRecvStyle", "NFilterHuaDan"});
    if (has(roSqlServer))
        hide({"NCompactMDB"});
    else
        hide({"NSetConnect", "NAccountManage"});
    if (has(roGuestRoom) && !has(roCallBilling) && !has(roModelA) && !has(roModelB) && !has(6)) {
        hide({"NHuaDanLiuShui", "NHdgsSet", "NDataRecvStyle", "NFeiLvGuanLi", "NHuaDanXiShu", "NFreeJuXiangSet",
              "NDianHuaYYT", "NHuaDanGuanLi", "NPhoneUserAndAccount", "NChaXunAndTongJi", "tbnHuaDanliuShui",
              "tbnChaXunHuaDan", "tbnHuaFeiTongJi"});
        if (has(roSqlServer))
            for (const char *name : {"NChaXunAndTongJi", "tbnChaXunHuaDan", "tbnHuaFeiTongJi"})
                hidden.erase(QString::fromLatin1(name));
    }
    if (has(roSqlServer) && !has(roGuestRoom))
        hide({"NWareHouse", "NAgreeMember", "NZhuSuDengJi", "NKeFangChaXun", "NJieZhangChaXun", "tbnLvKeDengJi",
              "tbnFangTaiChaXun", "tbnLvKeJieZhang", "tbnYuDingInfo", "tbnNightAudit"});
    return hidden;
}

// A stand-in for the desktop's opener on the PATH: it writes the address it was given into a file.
class FakeDesktopOpener {
public:
    FakeDesktopOpener() : m_path(qgetenv("PATH"))
    {
        QFile script(m_dir.filePath(QStringLiteral("xdg-open")));
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/opened\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", m_dir.path().toUtf8() + ':' + m_path);
    }
    ~FakeDesktopOpener() { qputenv("PATH", m_path); }
    // The address opened since the last call ("" when none).
    QString TakeOpened()
    {
        QFile f(m_dir.filePath(QStringLiteral("opened")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QString opened = QString::fromUtf8(f.readAll());
        f.remove();
        return opened;
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
};

class GuiComposedProgram : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        qvpassword::SetIterations(1000);
        folders = std::make_unique<vexotest::TempFolders>();
        prompts = std::make_unique<TPromptScope<NoPrompt>>();
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
        InstallSubsystemLinks();
        WhenModal<TfrmLogin>([](TfrmLogin *login) {
            vexotest::Find<QComboBox>(login, "ComboBoxCZY")->setEditText(AdminName());
            vexotest::Find<QLineEdit>(login, "EditPassword")->setText(AdminPassword());
            vexotest::Find<QPushButton>(login, "btnOk")->click();
        });
        ASSERT_TRUE(workstation->Start(GetParam() == roCallBilling ? QStringList{"RUVO"} : QStringList{}));
        main = workstation->MainWindow();
        main->OnTerminate = [] {};
        workstation->ShowMainWindow();
        Pump();
    }
    void TearDown() override
    {
        workstation.reset();
        SubsystemLinks() = TqvSubsystemLinks();
        g_LoginUser.Clear();
        prompts.reset();
        folders.reset();
        Pump();
    }

    QList<QMdiSubWindow *> Children() const
    {
        QList<QMdiSubWindow *> list;
        for (QMdiSubWindow *sub : vexotest::Find<QMdiArea>(main, "MdiArea")->subWindowList())
            if (sub->isVisible() && sub->widget() && sub->widget()->isVisible())
                list << sub;
        return list;
    }
    QString ActiveClass() const
    {
        QMdiSubWindow *sub = vexotest::Find<QMdiArea>(main, "MdiArea")->activeSubWindow();
        return sub && sub->widget() ? QString::fromLatin1(sub->widget()->metaObject()->className()) : QString();
    }
    // The main window as the operator finds it between two functions.
    void ExpectMainWindowWhole(const QString &after)
    {
        SCOPED_TRACE(after.toStdString());
        Snapshot(main, after);
        const QString active = ActiveClass();
        EXPECT_TRUE(vexotest::Find<QMenuBar>(main, "MainMenu1")->isVisible());
        // The live call list has the frame's menu bar without its tool bar.
        EXPECT_EQ(vexotest::Find<QToolBar>(main, "ToolBarMain")->isVisible(), active != "TfrmHuaDanLiuShui");
        EXPECT_TRUE(active == "TfrmControlPanel" || active == "Tfrmfantai" || active == "TfrmHuaDanLiuShui")
            << active.toStdString();
        // Alt+letter reaches the menu bar: its items are enabled and it takes the keyboard.
        EXPECT_TRUE(vexotest::Find<QMenuBar>(main, "MainMenu1")->isEnabled());
        EXPECT_TRUE(main->MenuItem("NSysAdmin")->isVisible());
    }

    // Whether the item and every menu above it are visible, the top one on the menu bar.
    bool OnMenuBar(const TqvMenuItemDef &def) const
    {
        QString top = def.Name;
        for (QString parent = def.Parent; !parent.isEmpty(); parent = ParentOf(parent)) {
            QAction *group = main->MenuItem(parent);
            if (!group || !group->isVisible())
                return false;
            top = parent;
        }
        return vexotest::Find<QMenuBar>(main, "MainMenu1")->actions().contains(main->MenuItem(top));
    }

    // The menu the item is in ("" for a menu of the menu bar).
    static QString ParentOf(const QString &name)
    {
        for (const TqvMenuItemDef &d : MainMenuItemDefs())
            if (d.Name == name)
                return d.Parent;
        return {};
    }

    NoPrompt &Prompt() { return *prompts->prompt; }

    std::unique_ptr<vexotest::TempFolders> folders;
    std::unique_ptr<TPromptScope<NoPrompt>> prompts;
    std::unique_ptr<TqvWorkstation> workstation = std::make_unique<TqvWorkstation>();
    TfrmVexoMain *main = nullptr;

private:
    QTemporaryDir m_runtime;
};

} // namespace

TEST_P(GuiComposedProgram, EveryEntryOfTheMenuAndToolBarOpensWhatItShouldOrIsHiddenByTheEditionsRule)
{
    const auto has = [](int option) { return g_App->HasRunOpt(option); };
    ASSERT_TRUE(has(GetParam()));
    ASSERT_FALSE(has(GetParam() == roGuestRoom ? roCallBilling : roGuestRoom));
    const std::set<QString> hidden = HiddenByEditionRule(has);
    // The rule and the expectations name entries of the tables: an entry that leaves the tables fails here.
    for (const QString &name : hidden)
        EXPECT_TRUE(main->MenuItem(name) || main->ToolButton(name)) << name.toStdString() << " is in no table";
    for (const auto &[name, opens] : ExpectedCommands())
        EXPECT_TRUE(main->MenuItem(name) || main->ToolButton(name)) << name.toStdString() << " is in no table";

    ExpectMainWindowWhole("start-up");
    ModalCloser closer;
    FakeDesktopOpener desktop;
    TIniFile install(qvfolders::InResourceFolder(QStringLiteral("Install.ini")));
    const QString downloadPage = install.ReadString(QStringLiteral("Update"), QStringLiteral("DownloadPage"), {});

    // Runs the command by `click` and checks that it opened what it should.
    const auto runAndCheck = [&](const QString &command, const std::function<bool()> &enabled,
                                 const std::function<void()> &click) {
        const auto expected = ExpectedCommands().find(command);
        ASSERT_TRUE(expected != ExpectedCommands().end()) << "shows, but what it opens is not known";
        const TOpens &opens = expected->second;
        if (opens.kind == TOpens::Disabled) {
            EXPECT_FALSE(enabled());
            return;
        }
        // The window that stays open is chosen from another one.
        if (IsHomeCommand(command) && opens.classes.count(ActiveClass())) {
            main->MenuItem(command == "NCtrlPanel" ? "NFangTaiChaXun" : "NCtrlPanel")->trigger();
            WaitFor([&] { return enabled() && !opens.classes.count(ActiveClass()); }, 3000);
        }
        ASSERT_TRUE(enabled());
        const QList<QMdiSubWindow *> before = Children();
        const size_t questions = Prompt().questions.size(), told = Prompt().told.size(),
                     errors = Prompt().errors.size();
        closer.shown.clear();
        desktop.TakeOpened();
        click();
        Pump();
        // A window manager gives the main window the focus back once a dialog has gone (the offscreen
        // platform has none).
        if (!closer.shown.empty() && QApplication::activeWindow() != main) {
            main->activateWindow();
            Pump();
        }
        QList<QMdiSubWindow *> opened;
        for (QMdiSubWindow *sub : Children())
            if (!before.contains(sub))
                opened << sub;
        EXPECT_TRUE(g_LoginUser.IsLoggedIn());
        for (size_t i = errors; i < Prompt().errors.size(); ++i)
            ADD_FAILURE() << Prompt().errors[i].toStdString();
        for (size_t i = told; i < Prompt().told.size(); ++i)
            EXPECT_FALSE(Prompt().told[i].contains(QStringLiteral("尚未"))) << Prompt().told[i].toStdString();
        switch (opens.kind) {
        case TOpens::Child:
            // The frame brings the window forward once the command has returned.
            WaitFor([&] { return opens.classes.count(ActiveClass()) > 0; }, 3000);
            Pump();
            EXPECT_EQ(ActiveClass().toStdString(), opens.classes.begin()->toStdString());
            EXPECT_EQ(Joined(closer.shown), "");
            if (!IsHomeCommand(command)) {
                EXPECT_EQ(opened.size(), 1);
            }
            break;
        case TOpens::Modal:
            EXPECT_EQ(Joined(closer.shown), Joined(opens.classes));
            EXPECT_TRUE(opened.isEmpty());
            break;
        case TOpens::Question: {
            QStringList asked;
            for (size_t i = questions; i < Prompt().questions.size(); ++i)
                asked << Prompt().questions[i];
            EXPECT_TRUE(asked.join('\n').contains(opens.text)) << asked.join('\n').toStdString();
            EXPECT_TRUE(opened.isEmpty());
            break;
        }
        case TOpens::Browser:
            EXPECT_FALSE(downloadPage.isEmpty());
            EXPECT_EQ(desktop.TakeOpened(), downloadPage);
            break;
        case TOpens::Disabled:
            break;
        }
        for (QMdiSubWindow *sub : opened) {
            if (IsHomeCommand(command))
                continue;
            sub->widget()->close();
            Pump();
            WaitFor([&] { return !Children().contains(sub); }, 3000);
            ExpectMainWindowWhole(command + " closed");
        }
    };

    for (const TqvMenuItemDef &def : MainMenuItemDefs()) {
        if (def.Name == "-")
            continue;
        SCOPED_TRACE(def.Name.toStdString());
        QAction *item = main->MenuItem(def.Name);
        ASSERT_NE(item, nullptr);
        // The entry or a menu above it hidden by the rule; every other entry is where the operator looks.
        bool ruleHides = false;
        for (QString name = def.Name; !name.isEmpty(); name = ParentOf(name))
            ruleHides = ruleHides || hidden.count(name) > 0;
        EXPECT_EQ(OnMenuBar(def) && item->isVisible(), !ruleHides);
        if (ruleHides || !SubItems(item).isEmpty())
            continue;
        runAndCheck(
            def.Name, [item] { return item->isEnabled(); }, [item] { item->trigger(); });
    }
    for (const TqvToolButtonDef &def : ToolButtonDefs()) {
        SCOPED_TRACE(def.Name.toStdString());
        QAction *button = main->ToolButton(def.Name);
        ASSERT_NE(button, nullptr);
        const bool ruleHides = hidden.count(def.Name) > 0;
        EXPECT_EQ(button->isVisible(), !ruleHides);
        if (ruleHides)
            continue;
        // The live call list takes the tool bar away: the operator goes to the control panel first.
        if (!vexotest::Find<QToolBar>(main, "ToolBarMain")->isVisible()) {
            main->MenuItem(QStringLiteral("NCtrlPanel"))->trigger();
            WaitFor([this] { return vexotest::Find<QToolBar>(main, "ToolBarMain")->isVisible(); }, 3000);
        }
        ASSERT_TRUE(vexotest::Find<QToolBar>(main, "ToolBarMain")->isVisible());
        QToolButton *widget = ToolButtonOf(button);
        ASSERT_NE(widget, nullptr);
        runAndCheck(
            def.MenuItem.isEmpty() ? def.Name : def.MenuItem,
            [widget] { return widget->isVisible() && widget->isEnabled(); },
            [widget] { QTest::mouseClick(widget, Qt::LeftButton); });
    }
}

TEST_P(GuiComposedProgram, TheBoardAndTheLiveListOpenAgainAfterAnotherWindow)
{
    const QString name = GetParam() == roCallBilling ? "NHuaDanLiuShui" : "NFangTaiChaXun";
    const QString cls = GetParam() == roCallBilling ? "TfrmHuaDanLiuShui" : "Tfrmfantai";
    ModalCloser closer;
    for (int round = 0; round < 2; ++round) {
        // Another window over it, then back to it through its command.
        main->ClickItem(QStringLiteral("NCtrlPanel"));
        Pump();
        ASSERT_EQ(ActiveClass(), "TfrmControlPanel");
        EXPECT_TRUE(main->MenuItem(name)->isEnabled());
        main->MenuItem(name)->trigger();
        Pump();
        EXPECT_EQ(ActiveClass(), cls) << round;
        // A function window, closed again.
        main->ClickItem(QStringLiteral("NFindGuest"));
        Pump();
        vexotest::Find<QMdiArea>(main, "MdiArea")->activeSubWindow()->widget()->close();
        Pump();
        main->MenuItem(name)->trigger();
        Pump();
        EXPECT_EQ(ActiveClass(), cls) << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Gui, GuiComposedProgram, ::testing::Values(roGuestRoom, roCallBilling),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return info.param == roGuestRoom ? std::string("GuestRoom") : std::string("CallBilling");
                         });

// The guest-room edition alone.
class GuiComposedGuestRoom : public GuiComposedProgram {};

// A board that cannot read its rooms says so in the program's language, naming no function of the program.
TEST_P(GuiComposedGuestRoom, ABoardFailureIsReportedInTheProgramsWords)
{
    Tfrmfantai *board = frmfantai();
    ASSERT_NE(board, nullptr);
    g_SqlFunc->ExecSql(QStringLiteral("alter table FangJianSheZhi rename to FangJianSheZhiGone"));
    try {
        board->DisplayFangTai();
        ADD_FAILURE() << "the board read a table that is gone";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("房态显示失败。\r\n"))) << e.Message().toStdString();
        EXPECT_FALSE(e.Message().contains(QStringLiteral("::"))) << e.Message().toStdString();
    }
    g_SqlFunc->ExecSql(QStringLiteral("alter table FangJianSheZhiGone rename to FangJianSheZhi"));
}

// Every window the board, the registration desk, the check-in dialog and the cashier's windows open of
// each other is there once the composition root has installed the links, and so are the call-record print
// outs and the goods picker of the consumption entry: no command an operator reaches answers that its
// window is not provided; nor does the month statistics management the phone-user window offers.
TEST_P(GuiComposedGuestRoom, EveryOpenerOfTheWindowsIsFilledAndTheConsumptionEntryPicksFromTheGoods)
{
    const THotelWindowLinks &h = HotelWindowLinks();
    const TFrontDeskOpeners &d = FrontDeskOpeners();
    const THdReportLinks &r = HdReportLinks();
    const std::pair<const char *, bool> openers[] = {
        {"ShowFrmJieZhangForRoom", bool(h.ShowFrmJieZhangForRoom)},
        {"ShowFrmJieZhangForTeam", bool(h.ShowFrmJieZhangForTeam)},
        {"ShowFrmLvKeXiaoFei", bool(h.ShowFrmLvKeXiaoFei)},
        {"ShowFrmYaJinJiLu", bool(h.ShowFrmYaJinJiLu)},
        {"CreateFrmYaJinJiLu", bool(h.CreateFrmYaJinJiLu)},
        {"ShowFrmAddLvKeXiaoFei", bool(h.ShowFrmAddLvKeXiaoFei)},
        {"ShowFrmJzStyleSet", bool(h.ShowFrmJzStyleSet)},
        {"ShowFrmYaJinStyle", bool(h.ShowFrmYaJinStyle)},
        {"ShowFrmRewardApply", bool(h.ShowFrmRewardApply)},
        {"ShowFrmAgreeRewardApplyForStay", bool(h.ShowFrmAgreeRewardApplyForStay)},
        {"CreateFrmJddxXiaoFeiInfo", bool(h.CreateFrmJddxXiaoFeiInfo)},
        {"CreateFrmAgreementCustomer", bool(h.CreateFrmAgreementCustomer)},
        {"EditStayMemo", bool(h.EditStayMemo)},
        {"EditCheckedOutMemo", bool(h.EditCheckedOutMemo)},
        {"EditTeamMemo", bool(h.EditTeamMemo)},
        {"EditCheckedOutTeamMemo", bool(h.EditCheckedOutTeamMemo)},
        {"SelectAgreement", bool(h.SelectAgreement)},
        {"SelectCheckoutStyle", bool(h.SelectCheckoutStyle)},
        {"SelectReceptionObject", bool(h.SelectReceptionObject)},
        {"ShowCheckedOutHint", bool(h.ShowCheckedOutHint)},
        {"ShowRoomHint", bool(h.ShowRoomHint)},
        {"ShowTeamHint", bool(h.ShowTeamHint)},
        {"CreateCheckedOutHintPanel", bool(h.CreateCheckedOutHintPanel)},
        {"ShowGuestHint", bool(h.ShowGuestHint)},
        {"CreateGuestHintPanel", bool(h.CreateGuestHintPanel)},
        {"ShowFrmFindGuest", bool(h.ShowFrmFindGuest)},
        {"ShowFrmLvKeXinXi", bool(d.ShowFrmLvKeXinXi)},
        {"RegistrationDesk", bool(d.RegistrationDesk)},
        {"ShowReceptionObject", bool(d.ShowReceptionObject)},
        {"ShowTurnToTuanDui", bool(d.ShowTurnToTuanDui)},
        {"EditGuestRegistration", bool(d.EditGuestRegistration)},
        {"SelectCommonMemo", bool(d.SelectCommonMemo)},
        {"ShowGuestHistory", bool(d.ShowGuestHistory)},
        {"ShowFrmHuanFang", bool(d.ShowFrmHuanFang)},
        {"ShowFrmBatAddRoom", bool(d.ShowFrmBatAddRoom)},
        {"SelectRoomGrade", bool(d.SelectRoomGrade)},
        {"ShowRoomPhoneService", bool(d.ShowRoomPhoneService)},
        {"CreateRoomPhoneService", bool(d.CreateRoomPhoneService)},
        {"ShowReservations", bool(d.ShowReservations)},
        {"ShowReadIdentity", bool(d.ShowReadIdentity)},
        {"CreateReadIdentity", bool(d.CreateReadIdentity)},
        {"ShowFrmLvKePhoto", bool(d.ShowFrmLvKePhoto)},
        {"PreviewHuaDanLieBiao", bool(r.PreviewHuaDanLieBiao)},
        {"PreviewAccHuaDanList", bool(r.PreviewAccHuaDanList)},
        {"PreviewHuaDanMasterDetail", bool(r.PreviewHuaDanMasterDetail)},
        {"PreviewAccountHdMasterDetail", bool(r.PreviewAccountHdMasterDetail)},
        {"PreviewHuaDanSumList", bool(r.PreviewHuaDanSumList)},
        {"PreviewHuaDanSumListByAccount", bool(r.PreviewHuaDanSumListByAccount)},
        {"PreviewHuaFeiList", bool(r.PreviewHuaFeiList)},
        {"PreviewHuaFeiListByAccount", bool(r.PreviewHuaFeiListByAccount)},
        {"PreviewHuaFeiMasterDetail", bool(r.PreviewHuaFeiMasterDetail)},
        {"PreviewHuaFeiMasterDetailByAccount", bool(r.PreviewHuaFeiMasterDetailByAccount)},
        {"PreviewHuaFeiYueTongJiBiao", bool(r.PreviewHuaFeiYueTongJiBiao)},
        {"PreviewYongHuLieBiao", bool(r.PreviewYongHuLieBiao)},
        {"PreviewYingYeTingTongJi", bool(r.PreviewYingYeTingTongJi)},
        {"PreviewYYTLiuShuiHuaDan", bool(r.PreviewYYTLiuShuiHuaDan)},
        {"NYueTongJiManage", SubsystemLinks().MenuCommands.contains(QStringLiteral("NYueTongJiManage")) &&
                                 bool(SubsystemLinks().MenuCommands.value(QStringLiteral("NYueTongJiManage")))},
    };
    QStringList empty;
    for (const auto &[name, filled] : openers)
        if (!filled)
            empty << QString::fromLatin1(name);
    EXPECT_TRUE(empty.isEmpty()) << empty.join(' ').toStdString();

    // 选择商品 of the consumption entry opens the goods store's picker (closed again at once).
    ModalCloser closer;
    TxfDetail ware;
    EXPECT_FALSE(SelectWare(main, ware, false, QPoint(100, 100)));
    EXPECT_EQ(closer.shown, std::set<QString>{QStringLiteral("TfrmWareSelect")});
    EXPECT_TRUE(Prompt().told.empty()) << Prompt().told.front().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Gui, GuiComposedGuestRoom, ::testing::Values(roGuestRoom),
                         [](const ::testing::TestParamInfo<int> &) { return std::string("GuestRoom"); });
