// The program as it ships: every subsystem's links installed, start-up with the login, then every enabled
// menu command run from the main window. Each one must open something an operator sees (a window, a
// dialog or a message); after every window it opened has closed, the main window shows its menu bar and
// tool bar again, with the room-status board or the control panel under them.
#include "tests/app/AppTestSupport.h"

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
#include "rating/UHdReportLinks.h"
#include "ui/Uqvmdichildmgr.h"
#include "ui/Uqvmenumgr.h"

#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolBar>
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

// Closes every modal dialog as soon as it shows (its Cancel), and every report preview (the command that
// shows one waits until it is closed), and remembers which ones showed.
class ModalCloser : public QObject {
public:
    ModalCloser()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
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
                login->ComboBoxCZY->setEditText(AdminName());
                login->EditPassword->setText(AdminPassword());
                login->btnOk->click();
                return;
            }
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        });
        m_timer.start(20);
    }
    std::set<QString> shown;

private:
    QTimer m_timer;
};

// The commands that leave the program or hand over to another program (browser, help viewer, desktop
// settings); each is tested on its own.
const QStringList kOutside = {"NCloseSystem", "NSetConnect", "NAccountManage", "NCheckNewVersion",
                              "NSysHelp",     "NUpgrade",    "NWindowStyle"};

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
            login->ComboBoxCZY->setEditText(AdminName());
            login->EditPassword->setText(AdminPassword());
            login->btnOk->click();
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
        for (QMdiSubWindow *sub : main->MdiArea->subWindowList())
            if (sub->isVisible() && sub->widget() && sub->widget()->isVisible())
                list << sub;
        return list;
    }
    QString ActiveClass() const
    {
        QMdiSubWindow *sub = main->MdiArea->activeSubWindow();
        return sub && sub->widget() ? QString::fromLatin1(sub->widget()->metaObject()->className()) : QString();
    }
    // The main window as the operator finds it between two functions.
    void ExpectMainWindowWhole(const QString &after)
    {
        SCOPED_TRACE(after.toStdString());
        Snapshot(main, after);
        const QString active = ActiveClass();
        EXPECT_TRUE(main->MainMenu1->isVisible());
        // The live call list has the frame's menu bar without its tool bar.
        EXPECT_EQ(main->ToolBarMain->isVisible(), active != "TfrmHuaDanLiuShui");
        EXPECT_TRUE(active == "TfrmControlPanel" || active == "Tfrmfantai" || active == "TfrmHuaDanLiuShui")
            << active.toStdString();
        // Alt+letter reaches the menu bar: its items are enabled and it takes the keyboard.
        EXPECT_TRUE(main->MainMenu1->isEnabled());
        EXPECT_TRUE(main->MenuItem("NSysAdmin")->isVisible());
    }

    // Whether the item and every menu above it are visible, the top one on the menu bar.
    bool OnMenuBar(const TqvMenuItemDef &def) const
    {
        QString parent = def.Parent;
        QString top = def.Name;
        while (!parent.isEmpty()) {
            QAction *group = main->MenuItem(parent);
            if (!group || !group->isVisible())
                return false;
            top = parent;
            parent.clear();
            for (const TqvMenuItemDef &d : MainMenuItemDefs())
                if (d.Name == top)
                    parent = d.Parent;
        }
        return main->MainMenu1->actions().contains(main->MenuItem(top));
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

TEST_P(GuiComposedProgram, EveryEnabledCommandOpensSomethingAndTheMainWindowComesBack)
{
    ExpectMainWindowWhole("start-up");
    ModalCloser closer;
    QStringList silent;
    int windows = 0;
    for (const TqvMenuItemDef &def : MainMenuItemDefs()) {
        QAction *item = main->MenuItem(def.Name);
        if (!item || !SubItems(item).isEmpty() || !item->isEnabled() || !item->isVisible() ||
            kOutside.contains(def.Name))
            continue;
        // A menu the edition hides or takes off the menu bar is not there for the operator.
        if (!OnMenuBar(def))
            continue;
        SCOPED_TRACE(def.Name.toStdString());
        const QList<QMdiSubWindow *> before = Children();
        const size_t toldBefore = Prompt().told.size() + Prompt().questions.size() + Prompt().errors.size();
        closer.shown.clear();
        EXPECT_TRUE(main->ExecMenuCommand(static_cast<quintptr>(MenuItemCommand(item)), 0));
        Pump();
        QList<QMdiSubWindow *> opened;
        for (QMdiSubWindow *sub : Children())
            if (!before.contains(sub))
                opened << sub;
        const bool said = Prompt().told.size() + Prompt().questions.size() + Prompt().errors.size() > toldBefore;
        const bool modal = !closer.shown.empty();
        EXPECT_TRUE(g_LoginUser.IsLoggedIn());
        for (size_t i = 0; i < Prompt().told.size(); ++i)
            EXPECT_FALSE(Prompt().told[i].contains(QStringLiteral("尚未"))) << Prompt().told[i].toStdString();
        const bool reopened =
            (def.Name == "NCtrlPanel" || def.Name == "NFangTaiChaXun" || def.Name == "NHuaDanLiuShui");
        if (opened.isEmpty() && !said && !modal && !reopened)
            silent << def.Name;
        for (QMdiSubWindow *sub : opened) {
            ++windows;
            EXPECT_EQ(main->MdiArea->activeSubWindow(), sub);
            sub->widget()->close();
            Pump();
            WaitFor([&] { return !Children().contains(sub); }, 3000);
            ExpectMainWindowWhole(def.Name + " closed");
        }
    }
    EXPECT_TRUE(silent.isEmpty()) << silent.join(' ').toStdString();
    EXPECT_GT(windows, 0);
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
        main->MdiArea->activeSubWindow()->widget()->close();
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
