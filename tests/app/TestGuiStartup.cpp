// Start-up: the edition from the first argument, a fresh program folder that gets its database, the
// login of the built-in administrator, the main window of each edition, a cancelled login, a second
// start that brings the first to the front, an older database's one-time work shown on the start window, and
// the services wired by the composition root.
#include "tests/app/AppTestSupport.h"
#include "tests/support/WindowControls.h"

#include "app/UfrmControlPanel.h"
#include "app/UqvStartup.h"
#include "app/UqvVexoApplication.h"
#include "core/UDBConnMgr.h"
#include "core/Uqvoemmgr.h"
#include "core/forms/UfrmDbConnect.h"
#include "core/forms/UfrmStartWindow.h"
#include "core/forms/Ufrmlogin.h"
#include "hotel/UHotelProgress.h"
#include "hotel/Udmtolq.h"
#include "platform/UqvFolders.h"
#include "platform/UqvInstanceGuard.h"
#include "platform/UqvRegistry.h"
#include "rating/Udmodule.h"
#include "ui/Uqvreinitvclres.h"
#include "ui/Uqvtoolbarmgr.h"
#include "ui/html/UqvPickerSources.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QMessageBox>
#include <QMetaObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <utility>

using namespace apptest;

// --- the edition --------------------------------------------------------------------------------------

struct EditionArgs {
    QStringList arguments;
    bool callBilling;
};

class EditionFromArguments : public ::testing::TestWithParam<EditionArgs> {};

TEST_P(EditionFromArguments, FirstArgumentChoosesTheEdition)
{
    vexotest::TempFolders folders;
    TqvVEXOAppMgr app;
    SetEditionFromArguments(app, GetParam().arguments);
    EXPECT_EQ(app.HasRunOpt(roCallBilling), GetParam().callBilling);
    EXPECT_EQ(app.HasRunOpt(roGuestRoom), !GetParam().callBilling);
    for (int option = 0; option <= 13; ++option) {
        if (option != roCallBilling && option != roGuestRoom)
            EXPECT_FALSE(app.HasRunOpt(option)) << option;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, EditionFromArguments,
                         ::testing::Values(EditionArgs{{}, false}, EditionArgs{{"TOLQ"}, false},
                                           EditionArgs{{"tolq"}, false}, EditionArgs{{"RUVO"}, true},
                                           EditionArgs{{"ruvo"}, true}, EditionArgs{{"RuVo", "TOLQ"}, true},
                                           EditionArgs{{"/adminoption", "0"}, false}, EditionArgs{{"RUVOX"}, false},
                                           EditionArgs{{"xyz"}, false}));

// --- start-up on a fresh program folder -------------------------------------------------------------

namespace {

class GuiStartup : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvpassword::SetIterations(1000);
        folders = std::make_unique<vexotest::TempFolders>();
        prompts = std::make_unique<PromptScope>();
        // The start-up lock and the instance lock live in the user's runtime folder: the test's own, so
        // that programs and tests running beside it neither wait for it nor make it wait.
        m_hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
        InstallSubsystemLinks();
    }
    void TearDown() override
    {
        workstation.reset();
        SubsystemLinks() = TqvSubsystemLinks();
        g_LoginUser.Clear();
        g_DbAccount = TqvDbAccount();
        g_LoginParam = TLoginParam();
        prompts.reset();
        folders.reset();
        Pump();
        if (m_hadRuntime)
            qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }
    // Answers the login dialog with the name and password (or cancels it).
    void AnswerLogin(const QString &name, const QString &password, bool cancel = false)
    {
        WhenModal<TfrmLogin>([this, name, password, cancel](TfrmLogin *login) {
            loginNameShown = vexotest::Find<QComboBox>(login, "ComboBoxCZY")->currentText();
            Snapshot(login, QStringLiteral("login"));
            Snapshot(FrmStartWindow(), QStringLiteral("start-window"));
            startWindowShown = FrmStartWindow() != nullptr && FrmStartWindow()->isVisible();
            mainWindowHidden = FrmVexoMain() != nullptr && !FrmVexoMain()->isVisible();
            if (cancel) {
                vexotest::Find<QPushButton>(login, "btnCancel")->click();
                return;
            }
            vexotest::Find<QComboBox>(login, "ComboBoxCZY")->setEditText(name);
            vexotest::Find<QLineEdit>(login, "EditPassword")->setText(password);
            vexotest::Find<QPushButton>(login, "btnOk")->click();
        });
    }

    RecordingPrompt &Prompt() { return *prompts->prompt; }

    // The program started and logged in, its main window sent to the tray (or task bar).
    void StartAndMinimise()
    {
        AnswerLogin(AdminName(), AdminPassword());
        ASSERT_TRUE(workstation->Start({}));
        workstation->ShowMainWindow();
        FrmVexoMain()->AppMinimize();
        Pump();
        ASSERT_TRUE(FrmVexoMain()->isMinimized() || !FrmVexoMain()->isVisible());
    }

    std::unique_ptr<vexotest::TempFolders> folders;
    std::unique_ptr<PromptScope> prompts;
    std::unique_ptr<TqvWorkstation> workstation = std::make_unique<TqvWorkstation>();
    QString loginNameShown = QStringLiteral("unset");
    bool startWindowShown = false;
    bool mainWindowHidden = false;

private:
    QTemporaryDir m_runtime;
    QByteArray m_oldRuntime;
    bool m_hadRuntime = false;
};

} // namespace

TEST_F(GuiStartup, FreshProgramFolderStartsLogsTheAdministratorInAndShowsTheGuestRoomEdition)
{
    AnswerLogin(AdminName(), AdminPassword());
    ASSERT_TRUE(workstation->Start({}));
    EXPECT_TRUE(QFileInfo::exists(qvfolders::InProgramFolder("dulv.mdb")));
    EXPECT_TRUE(startWindowShown);
    EXPECT_TRUE(mainWindowHidden);
    EXPECT_EQ(loginNameShown, "");
    EXPECT_EQ(FrmStartWindow(), nullptr);
    ASSERT_NE(workstation->MainWindow(), nullptr);
    EXPECT_EQ(workstation->MainWindow(), FrmVexoMain());
    EXPECT_TRUE(g_LoginUser.IsLoggedIn());
    EXPECT_TRUE(g_LoginUser.isAdmin);
    EXPECT_TRUE(g_App->HasRunOpt(roGuestRoom));
    EXPECT_EQ(g_App->GetProductCode(), 8);
    ASSERT_NE(FrmControlPanel(), nullptr);
    // The data modules of the subsystems this build has, after the connection and the images.
    EXPECT_NE(dmodule, nullptr);
    EXPECT_NE(dmtolq, nullptr);
    // The hotel tables and the hotel's upgrade step come with the hotel module.
    EXPECT_TRUE(dmConnect->TableExists(QStringLiteral("RuZhuDengJi")));
    EXPECT_TRUE(dmConnect->FieldExists(QStringLiteral("FangJianSheZhi"), QStringLiteral("RoomState")));
    // The hotel's serial reset and the connection settings are wired.
    EXPECT_FALSE(FrmVexoMain()->UnavailableCommands().contains(QStringLiteral("NResetDJLSH")));
    EXPECT_FALSE(FrmVexoMain()->UnavailableCommands().contains(QStringLiteral("NSetConnect")));
    // The administrator's initial password shows in no caption or message.
    for (const QString &text : Prompt().told)
        EXPECT_FALSE(text.contains(AdminPassword())) << text.toStdString();

    workstation->ShowMainWindow();
    EXPECT_TRUE(FrmVexoMain()->isVisible());
    Pump();
    Snapshot(FrmVexoMain(), QStringLiteral("main-window"));
    EXPECT_FALSE(FrmVexoMain()->MenuItem("NChaXunAndTongJi")->isVisible());
    EXPECT_EQ(FrmVexoMain()->windowTitle(), "客房管理系统（单机版）");
}

TEST_F(GuiStartup, RuvoStartsTheCallBillingEdition)
{
    AnswerLogin(AdminName(), AdminPassword());
    ASSERT_TRUE(workstation->Start({"RUVO"}));
    EXPECT_TRUE(g_App->HasRunOpt(roCallBilling));
    EXPECT_FALSE(g_App->HasRunOpt(roGuestRoom));
    // Start-up sets the product code of the stand-alone guest-room edition in every edition.
    EXPECT_EQ(FrmVexoMain()->windowTitle(), "客房管理系统（单机版）");
    EXPECT_TRUE(FrmVexoMain()->MenuItem("NChaXunAndTongJi")->isVisible());
    EXPECT_TRUE(vexotest::Find<QMenuBar>(FrmVexoMain(), "MainMenu1")
                    ->actions()
                    .contains(FrmVexoMain()->MenuItem("NDianHuaYYT")));
}

TEST_F(GuiStartup, CancelledOrRefusedLoginEndsWithoutTheMainWindow)
{
    AnswerLogin(QString(), QString(), true);
    EXPECT_FALSE(workstation->Start({}));
    EXPECT_EQ(workstation->MainWindow(), nullptr);
    EXPECT_EQ(FrmVexoMain(), nullptr);
    EXPECT_EQ(FrmStartWindow(), nullptr);
    EXPECT_FALSE(g_LoginUser.IsLoggedIn());

    workstation = std::make_unique<TqvWorkstation>();
    AnswerLogin(AdminName(), QStringLiteral("wrong"));
    EXPECT_FALSE(workstation->Start({}));
    EXPECT_EQ(FrmVexoMain(), nullptr);
    EXPECT_TRUE(Prompt().WasTold("没有通过验证。"));
}

TEST_F(GuiStartup, EditionWindowsAndCallRecordThreadsFollowTheEdition)
{
    struct Case {
        QStringList arguments;
        bool cancel;
        int board, liveList;
        std::vector<std::string> threads;
    };
    const Case cases[] = {
        {{}, false, 1, 0, {}},
        {{"RUVO"}, false, 0, 1, {"start"}},
        {{"RUVO"}, true, 0, 0, {}}, // no login: no window of the edition, no thread
    };
    for (const Case &c : cases) {
        auto control = std::make_unique<FakeJfThreads>();
        FakeJfThreads *threads = control.get();
        SetJfThreadControl(std::move(control));
        int board = 0, liveList = 0;
        SubsystemLinks().ShowRoomStatusBoard = [&](QWidget *owner) {
            EXPECT_EQ(owner, FrmVexoMain());
            ++board;
        };
        SubsystemLinks().ShowLiveCallList = [&](QWidget *owner) {
            EXPECT_EQ(owner, FrmVexoMain());
            // The list opens before the threads start.
            EXPECT_TRUE(threads->calls.empty());
            ++liveList;
        };
        workstation = std::make_unique<TqvWorkstation>();
        AnswerLogin(AdminName(), AdminPassword(), c.cancel);
        EXPECT_EQ(workstation->Start(c.arguments), !c.cancel);
        EXPECT_EQ(board, c.board) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(liveList, c.liveList) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(threads->calls, c.threads) << c.arguments.join(' ').toStdString();
        workstation->Shutdown();
        SetJfThreadControl(nullptr);
    }
}

TEST_F(GuiStartup, SecondStartBringsTheFirstToTheFront)
{
    ASSERT_NO_FATAL_FAILURE(StartAndMinimise());

    // Another start of the same executable finds the running instance and asks it to come forward.
    TqvInstanceGuard second(g_App->InstanceKey(), GetExeFileName());
    EXPECT_FALSE(second.Claim());
    EXPECT_TRUE(second.AskRunningInstance(QStringLiteral("TfrmVexoMain")));
    Pump();
    EXPECT_TRUE(FrmVexoMain()->isVisible());
    EXPECT_FALSE(FrmVexoMain()->isMinimized());
    // It answers that it came forward only to a start on its own display.
    EXPECT_TRUE(second.AskRunningInstance(QStringLiteral("TfrmVexoMain\t") + TqvApp::DisplayIdentity()));
    EXPECT_FALSE(second.AskRunningInstance(QStringLiteral("TfrmVexoMain\txcb :97")));
}

// The running instance is the one of a program folder: a start on another folder (another installation,
// another user's data) runs beside it; a start on the same folder whose instance cannot come forward on this
// display gives way with a message naming the folder.
TEST_F(GuiStartup, ASecondStartGivesWayOnlyOnTheSameFolderAndSaysSo)
{
    const QByteArray home = qgetenv("VEXO_HOME");
    QTemporaryDir otherFolder;
    qputenv("VEXO_HOME", otherFolder.path().toUtf8());
    auto elsewhere = std::make_unique<TqvVEXOAppMgr>(); // an instance running on another folder
    ASSERT_FALSE(elsewhere->ActivateRunningInstance(QStringLiteral("TfrmVexoMain"), false));
    qputenv("VEXO_HOME", home);
    AnswerLogin(AdminName(), AdminPassword());
    EXPECT_TRUE(workstation->Start({}));
    EXPECT_TRUE(Prompt().told.empty());
    const QString key = g_App->InstanceKey();
    workstation->Shutdown();
    elsewhere.reset();

    // An instance of this folder that does not come forward here (on another display).
    TqvInstanceGuard running(key, GetExeFileName());
    ASSERT_TRUE(running.Claim());
    workstation = std::make_unique<TqvWorkstation>();
    EXPECT_FALSE(workstation->Start({}));
    ASSERT_EQ(Prompt().told.size(), 1u);
    EXPECT_TRUE(Prompt().told[0].contains(QDir::toNativeSeparators(QDir::cleanPath(qvfolders::ProgramFolder()))))
        << Prompt().told[0].toStdString();
    EXPECT_TRUE(Prompt().told[0].contains(QStringLiteral("显示器")));
    EXPECT_EQ(FrmVexoMain(), nullptr);
}

// A second program started on the same folder while the first runs: the first comes to the front, and the
// second tells the operator in a message box why it ends (a start that ends without a word looks like a start
// that failed). The second is this test program run again, started as the operator starts the program.
namespace {
class DeviceSecondStart : public GuiStartup {};
} // namespace

// The second program of DeviceSecondStart; skipped unless started by it. It answers the message box it shows
// with a click on its button, and prints the box's caption and text.
TEST(DeviceSecondStartProgram, Start)
{
    if (qEnvironmentVariableIsEmpty("VEXO_SECOND_START"))
        GTEST_SKIP() << "only run as the second program of DeviceSecondStart";
    InstallSubsystemLinks();
    QString shown;
    const vexotest::PollingStep answer([&] { // a step of the test (tests/support/ModalSteps.h)
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->buttons().isEmpty())
            return;
        shown = box->windowTitle() + QLatin1Char('|') + box->text();
        QTest::mouseClick(box->buttons().constFirst(), Qt::LeftButton);
    });
    TqvWorkstation second;
    EXPECT_FALSE(second.Start({}));
    EXPECT_EQ(FrmVexoMain(), nullptr);
    std::printf("shown: %s\n", shown.toUtf8().constData());
    std::fflush(stdout);
}

TEST_F(DeviceSecondStart, TheSecondProgramSaysWhyItEndsAndTheFirstComesToTheFront)
{
    ASSERT_NO_FATAL_FAILURE(StartAndMinimise());

    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment(); // this start's folders
    env.insert(QStringLiteral("VEXO_SECOND_START"), QStringLiteral("1"));
    second.setProcessEnvironment(env);
    second.setProcessChannelMode(QProcess::SeparateChannels);
    QEventLoop loop; // this program answers the second one's request meanwhile
    QObject::connect(&second, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&second, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(90000, &loop, &QEventLoop::quit);
    second.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=DeviceSecondStartProgram.Start")});
    loop.exec();
    if (second.state() != QProcess::NotRunning) {
        second.kill();
        second.waitForFinished();
        FAIL() << "the second program did not end";
    }
    const QString out = QString::fromUtf8(second.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(second.readAllStandardError());
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << out.toStdString() << err.toStdString();
    const QString folder = QDir::toNativeSeparators(QDir::cleanPath(qvfolders::ProgramFolder()));
    EXPECT_TRUE(out.contains(QStringLiteral("|本系统已经在运行（程序文件夹：%1），本次启动结束。").arg(folder)))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("它的窗口已经显示在最前面"))) << out.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("本系统已经在运行"))) << err.toStdString();
    Pump();
    EXPECT_TRUE(FrmVexoMain()->isVisible());
    EXPECT_FALSE(FrmVexoMain()->isMinimized());
}

TEST_F(GuiStartup, ShutdownFreesEverythingAndAllowsANewStart)
{
    AnswerLogin(AdminName(), AdminPassword());
    ASSERT_TRUE(workstation->Start({}));
    FrmVexoMain()->OnTerminate = [] {};
    Prompt().answers = {true};
    FrmVexoMain()->ClickItem("NCloseSystem");
    EXPECT_TRUE(FrmVexoMain()->Terminated());
    workstation->Shutdown();
    EXPECT_EQ(FrmVexoMain(), nullptr);
    EXPECT_EQ(dmConnect, nullptr);
    EXPECT_EQ(dmImageList, nullptr);
    EXPECT_EQ(dmodule, nullptr);
    EXPECT_EQ(g_App, nullptr);

    workstation = std::make_unique<TqvWorkstation>();
    AnswerLogin(AdminName(), AdminPassword());
    EXPECT_TRUE(workstation->Start({}));
    EXPECT_EQ(loginNameShown, "");
}

namespace {
// What the program shows of a long step of start-up, watched from its start: the start window's text and count
// each time the count painted differently, with the moment (ms); how many turns of the event loop let posted
// events through while the count showed (a queued call that posts itself again each time it runs, until the
// step is over); whether a progress window of its own showed. A picture of the start window is taken on the
// second turn (when $VEXO_UI_SNAPSHOT_DIR is set).
class TStartProgressWatch : public QObject {
public:
    struct Painted {
        QString text, count;
        qint64 atMs;
    };
    explicit TStartProgressWatch(QString pictureName) : m_pictureName(std::move(pictureName))
    {
        m_clock.start();
        qApp->installEventFilter(this);
        PostTurn();
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Paint && !m_grabbing && watched->objectName() == "LabelProgressCount") {
            const QString count = static_cast<QLabel *>(watched)->text();
            if (painted.empty() || painted.back().count != count)
                painted.push_back(
                    {vexotest::Find<QLabel>(FrmStartWindow(), "LabelProgress")->text(), count, m_clock.elapsed()});
        } else if (type == QEvent::Show && watched->objectName() == "frmProgress") {
            progressWindow = true;
        }
        return QObject::eventFilter(watched, event);
    }
    std::vector<Painted> painted;
    int turns = 0;
    bool progressWindow = false;

private:
    void PostTurn()
    {
        QMetaObject::invokeMethod(
            this,
            [this] {
                const bool shown =
                    FrmStartWindow() && vexotest::Find<QWidget>(FrmStartWindow(), "PanelProgress")->isVisible();
                if (!shown && turns > 0)
                    return; // the step is over
                if (shown && ++turns == 2) {
                    m_grabbing = true;
                    Snapshot(FrmStartWindow(), m_pictureName);
                    m_grabbing = false;
                }
                PostTurn();
            },
            Qt::QueuedConnection);
    }

    QElapsedTimer m_clock;
    QString m_pictureName;
    bool m_grabbing = false;
};
} // namespace

// A database from before this version: the start-up's upgrade puts the bills of the checked-out guests in order
// once (their calls and times). The start window says so and how far it is, at its foot (over the reseller's
// picture too), is painted anew as the work goes and lets the desktop's requests through; no progress window of
// its own opens; by the login the step's text has gone.
TEST_F(GuiStartup, TheStartWindowShowsTheBillsOneTimeWorkAndStaysPainted)
{
    const int bills = 600;
    const QString picture = QDir(folders->ProgramFolder()).filePath(QStringLiteral("start.png"));
    QImage image(520, 320, QImage::Format_RGB32);
    image.fill(QColor(200, 190, 160));
    ASSERT_TRUE(image.save(picture));
    struct Case {
        const char *what;
        bool picture;
    };
    for (const Case &c : {Case{"the title and version", false}, Case{"the reseller's picture", true}}) {
        SCOPED_TRACE(c.what);
        // The database as an older version left it: check-out records and calls, the bills' markers missing.
        AnswerLogin(AdminName(), AdminPassword());
        workstation = std::make_unique<TqvWorkstation>();
        ASSERT_TRUE(workstation->Start({}));
        g_SqlFunc->ExecSql(QStringLiteral("delete from LvKeJieZhangJiLu"));
        g_SqlFunc->ExecSql(QStringLiteral("delete from pthd"));
        const QDateTime first(QDate(2024, 3, 1), QTime(14, 0));
        for (int i = 1; i <= bills; ++i) {
            const QString room = QString::number(1101 + i % 50);
            const QDateTime in = first.addDays(i / 50);
            TqvSqlParams p;
            p.Add("djlsh", i, ftInteger).Add("RoomNum", room, ftString);
            p.Add("LvKeName", QStringLiteral("旅客%1").arg(i), ftString).Add("djTime", in, ftDateTime);
            p.Add("jzTime", in.addSecs(20 * 3600), ftDateTime).Add("at", in.addSecs(3600), ftDateTime);
            g_SqlFunc->ExecSql(
                QStringLiteral("insert into LvKeJieZhangJiLu (djlsh, Tuandui_id, JDDX, RoomNum, kfDengJi, "
                               "LvKeName, djTime, jzTime, FangJia, jzStyle, jzDanWei, djYuan) values "
                               "(:djlsh, 0, '散客', :RoomNum, '标准间', :LvKeName, :djTime, :jzTime, "
                               "180, '现金', '个人', '前台')"),
                p);
            g_SqlFunc->ExecSql(QStringLiteral("insert into pthd (PhoneNum, UserName, BAccount, startDateTime, "
                                              "callMoney) values ('8001', :RoomNum, 0, :at, 0.5)"),
                               p);
        }
        g_SqlFunc->ExecSql(QStringLiteral("delete from QvSerial where SerialName in "
                                          "('ZhangDanHuaDan', 'ZhangDanShiDuan', 'ZhangDanShiDuanFenDuan')"));
        workstation->Shutdown();
        workstation = std::make_unique<TqvWorkstation>();
        if (c.picture) {
            TQvStartGraph graph;
            graph.SetFileName(picture);
        }

        TStartProgressWatch watch(QStringLiteral("start-window-upgrade%1").arg(c.picture ? "-picture" : ""));
        bool progressAtLogin = false;
        const vexotest::PollingStep login([&] {
            if (qobject_cast<TfrmLogin *>(QApplication::activeModalWidget()) && FrmStartWindow())
                progressAtLogin =
                    progressAtLogin || vexotest::Find<QWidget>(FrmStartWindow(), "PanelProgress")->isVisible();
        });
        AnswerLogin(AdminName(), AdminPassword());
        ASSERT_TRUE(workstation->Start({}));
        EXPECT_EQ(g_SqlFunc->QueryInt(QStringLiteral("select count(*) from QvSerial where SerialName in "
                                                     "('ZhangDanHuaDan', 'ZhangDanShiDuan', "
                                                     "'ZhangDanShiDuanFenDuan')")),
                  3);

        // The clerk's words, and the count painted as it rose from the first bill to all of them.
        const std::vector<TStartProgressWatch::Painted> &painted = watch.painted;
        ASSERT_GE(painted.size(), 2u);
        EXPECT_EQ(painted.front().count, QStringLiteral("1 / %1").arg(bills));
        EXPECT_EQ(painted.back().count, QStringLiteral("%1 / %1").arg(bills));
        int last = 0;
        for (const TStartProgressWatch::Painted &p : painted) {
            EXPECT_EQ(p.text, "正在为新版本整理已退房客人的话费帐单(只需整理这一次),请稍候...");
            const int done = p.count.section(QStringLiteral(" / "), 0, 0).toInt();
            EXPECT_GT(done, last) << p.count.toStdString();
            last = done;
        }
        // Painted in between too, as often as the pace allows, when the work took a while; the events came
        // through each time.
        const qint64 took = painted.back().atMs - painted.front().atMs;
        if (took >= 4 * kHotelProgressIntervalMs)
            EXPECT_GE(painted.size(), 3u) << took << " ms";
        EXPECT_GE(watch.turns, int(painted.size()) - 1);
        EXPECT_FALSE(watch.progressWindow);
        EXPECT_FALSE(progressAtLogin);
        workstation->Shutdown();
        TQvStartGraph().ClearPicture();
    }
}

// A damaged embedded database: one message naming the file, the file left as it was, no main window.
TEST_F(GuiStartup, ADamagedDatabaseFileIsReportedOnceAndLeftUntouched)
{
    const QString file = qvfolders::InProgramFolder("dulv.mdb");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray junk(8192, 'x');
    f.write(junk);
    f.close();
    EXPECT_FALSE(workstation->Start({}));
    const size_t messages = Prompt().told.size() + Prompt().errors.size();
    EXPECT_EQ(messages, 1u);
    ASSERT_EQ(Prompt().told.size(), 1u);
    EXPECT_EQ(Prompt().told[0], DamagedDatabaseFileText(file));
    EXPECT_TRUE(Prompt().told[0].contains(file));
    EXPECT_TRUE(Prompt().told[0].contains("没有被改动"));
    EXPECT_FALSE(Prompt().told[0].contains("not a database")); // the program's language only
    EXPECT_EQ(FrmVexoMain(), nullptr);
    QFile check(file);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), junk);
}

// A second start while the first waits at its login: the first shows that dialog (its main window stays
// hidden), so the second can end at once.
TEST_F(GuiStartup, ASecondStartDuringTheLoginShowsTheLoginDialog)
{
    bool answered = false, mainHidden = false, loginShown = false;
    WhenModal<TfrmLogin>([&](TfrmLogin *login) {
        TqvInstanceGuard second(g_App->InstanceKey(), GetExeFileName());
        EXPECT_FALSE(second.Claim());
        answered = second.AskRunningInstance(QStringLiteral("TfrmVexoMain"));
        mainHidden = FrmVexoMain() && !FrmVexoMain()->isVisible();
        loginShown = login->isVisible();
        vexotest::Find<QPushButton>(login, "btnCancel")->click();
    });
    EXPECT_FALSE(workstation->Start({}));
    EXPECT_TRUE(answered);
    EXPECT_TRUE(mainHidden);
    EXPECT_TRUE(loginShown);
}

// A start that cannot get the start-up lock (another start holds it and does not answer) ends after a
// bounded wait with a message, instead of waiting invisibly.
TEST_F(GuiStartup, TheWaitForAnotherStartIsBounded)
{
    const int saved = TqvWorkstation::StartupWaitLimitMs;
    TqvWorkstation::StartupWaitLimitMs = 1500;
    TqvStartupLock other(TqvVEXOAppMgr::StartupLockName());
    other.Lock();
    QElapsedTimer t;
    t.start();
    const bool started = workstation->Start({});
    const qint64 took = t.elapsed();
    TqvWorkstation::StartupWaitLimitMs = saved;
    EXPECT_FALSE(started);
    EXPECT_LT(took, 15000);
    ASSERT_EQ(Prompt().told.size(), 1u);
    EXPECT_TRUE(Prompt().told[0].contains("没有完成")) << Prompt().told[0].toStdString();
    EXPECT_EQ(FrmVexoMain(), nullptr);
    other.Unlock();
    // Once the lock is free the start goes through.
    Prompt().told.clear();
    AnswerLogin(AdminName(), AdminPassword());
    EXPECT_TRUE(workstation->Start({}));
}

// --- the connection settings at start-up --------------------------------------------------------------

namespace {

const QString kServerNeededText = QStringLiteral("系统需要设置与 PostgreSQL 服务器的连接，你可以使用\r\nPostgreSQL(");

// Connection settings that choose the database server.
void SaveServerSettings(const QString &server, const QString &user, const QString &password)
{
    TLoginParam settings;
    settings.UseServer = true;
    settings.ServerName = server;
    settings.UserName = user;
    settings.Password = password;
    settings.SaveToRegistry();
}

size_t CountTold(const RecordingPrompt &prompt, const QString &start)
{
    return std::count_if(prompt.told.begin(), prompt.told.end(), [&](const QString &t) { return t.startsWith(start); });
}

} // namespace

TEST_F(GuiStartup, AnUnreachableServerShowsItsTextThenTheSettingsAndCancelEnds)
{
    SaveServerSettings("127.0.0.1:1", "frontdesk", "unused-secret");
    size_t toldBefore = 0;
    bool serverEdition = false;
    WhenModal<TfrmDbConnect>([&](TfrmDbConnect *w) {
        Snapshot(w, QStringLiteral("db-connect"));
        toldBefore = Prompt().told.size();
        serverEdition = g_App->HasRunOpt(roSqlServer);
        EXPECT_TRUE(vexotest::Find<QCheckBox>(w, "chkUseServer")->isChecked());
        EXPECT_EQ(vexotest::Find<QLineEdit>(w, "EditServerName")->text(), "127.0.0.1:1");
        vexotest::Find<QPushButton>(w, "btnCancel")->click();
    });
    EXPECT_FALSE(workstation->Start({}));
    // The text first (caption "提示", warning), then the settings; cancelled: the program ends.
    ASSERT_EQ(toldBefore, 1u);
    EXPECT_TRUE(Prompt().told[0].startsWith(kServerNeededText)) << Prompt().told[0].toStdString();
    // The rest of the wording stays; a last line gives the reason, never the password.
    EXPECT_TRUE(Prompt().told[0].contains("作为数据库服务器。\r\n\r\n单击确定按钮进入连接设置。\r\n\r\n原因："));
    const QString reason = Prompt().told[0].split(QStringLiteral("\r\n")).last();
    EXPECT_EQ(reason, "原因：数据库服务器 127.0.0.1:1 无法连接（服务器没有运行，或者地址、端口不对，或者网络不通）。");
    EXPECT_FALSE(Prompt().told[0].contains("unused-secret"));
    EXPECT_EQ(Prompt().captions[0], "提示");
    EXPECT_EQ(Prompt().icons[0], TqvMsgIcon::Warning);
    EXPECT_EQ(Prompt().told.size(), 1u);
    EXPECT_TRUE(serverEdition);
    EXPECT_EQ(FrmVexoMain(), nullptr);
    EXPECT_EQ(dmConnect, nullptr);
    EXPECT_FALSE(QFileInfo::exists(qvfolders::InProgramFolder("dulv.mdb")));
}

TEST_F(GuiStartup, SavedSettingsAreTriedAgainAndMayChooseTheEmbeddedDatabase)
{
    SaveServerSettings("127.0.0.1:1", "frontdesk", "unused-secret");
    int shown = 0;
    // Saved unchanged: the same failure and the window again; then the embedded database is chosen.
    WhenModal<TfrmDbConnect>([&](TfrmDbConnect *first) {
        ++shown;
        WhenModal<TfrmDbConnect>([&](TfrmDbConnect *second) {
            ++shown;
            vexotest::Find<QCheckBox>(second, "chkUseServer")->setChecked(false);
            vexotest::Find<QPushButton>(second, "btnOk")->click();
        });
        vexotest::Find<QPushButton>(first, "btnOk")->click();
    });
    AnswerLogin(AdminName(), AdminPassword());
    ASSERT_TRUE(workstation->Start({}));
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(CountTold(Prompt(), kServerNeededText), 2u);
    EXPECT_FALSE(g_App->HasRunOpt(roSqlServer));
    EXPECT_TRUE(g_App->HasRunOpt(roGuestRoom));
    EXPECT_TRUE(QFileInfo::exists(qvfolders::InProgramFolder("dulv.mdb")));
    EXPECT_FALSE(TLoginParam::ServerEditionChosen());
    EXPECT_TRUE(g_LoginUser.IsLoggedIn());
}

TEST_F(GuiStartup, SetConnectArgumentOpensTheSettingsBeforeTheDatabase)
{
    // At any position; the edition comes from the other arguments. Cancelled: the start goes on as before.
    bool databaseMissing = false, startWindowShown = true, callBilling = false;
    WhenModal<TfrmDbConnect>([&](TfrmDbConnect *w) {
        databaseMissing = !QFileInfo::exists(qvfolders::InProgramFolder("dulv.mdb"));
        startWindowShown = FrmStartWindow() != nullptr;
        callBilling = g_App->HasRunOpt(roCallBilling);
        EXPECT_FALSE(vexotest::Find<QCheckBox>(w, "chkUseServer")->isChecked());
        vexotest::Find<QPushButton>(w, "btnCancel")->click();
    });
    AnswerLogin(AdminName(), AdminPassword());
    ASSERT_TRUE(workstation->Start({"RUVO", "/SetConnect"}));
    EXPECT_TRUE(databaseMissing);
    EXPECT_FALSE(startWindowShown);
    EXPECT_TRUE(callBilling);
    EXPECT_TRUE(g_App->HasRunOpt(roCallBilling));
    EXPECT_FALSE(g_App->HasRunOpt(roSqlServer));
    workstation->Shutdown();

    // Switched to a server that cannot be reached: its text and the settings again; cancelled: the end.
    int shown = 0;
    WhenModal<TfrmDbConnect>([&](TfrmDbConnect *first) {
        ++shown;
        WhenModal<TfrmDbConnect>([&](TfrmDbConnect *second) {
            ++shown;
            vexotest::Find<QPushButton>(second, "btnCancel")->click();
        });
        vexotest::Find<QCheckBox>(first, "chkUseServer")->setChecked(true);
        vexotest::Find<QLineEdit>(first, "EditServerName")->setText("127.0.0.1:1");
        vexotest::Find<QLineEdit>(first, "EditUserName")->setText("frontdesk");
        vexotest::Find<QPushButton>(first, "btnOk")->click();
    });
    workstation = std::make_unique<TqvWorkstation>();
    EXPECT_FALSE(workstation->Start({"/setconnect"}));
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(CountTold(Prompt(), kServerNeededText), 1u);
    EXPECT_TRUE(TLoginParam::ServerEditionChosen());
    EXPECT_EQ(FrmVexoMain(), nullptr);
}

// The same start-up on the test server.
class PgStartup : public GuiStartup {};

TEST_F(PgStartup, TheServerChosenInTheSettingsOpensItsAccountSet)
{
    VEXO_REQUIRE_PG(pg);
    vexotest::PgScratchDatabase account(pg);
    TqvDbAccount current;
    current.AccountName = QStringLiteral("测试帐套");
    current.DataBaseName = account.Name();
    current.WriteCurrent();
    const QString server = QStringLiteral("%1:%2").arg(pg.host).arg(pg.port);

    struct Case {
        const char *what;
        QString savedServer;
        int settingsShown;
    };
    const Case cases[] = {
        {"settings saved before", server, 0},
        {"an unreachable server, then the right one saved", "127.0.0.1:1", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Prompt().told.clear();
        SaveServerSettings(c.savedServer, pg.user, pg.password);
        int shown = 0;
        if (c.settingsShown > 0)
            WhenModal<TfrmDbConnect>([&](TfrmDbConnect *w) {
                ++shown;
                vexotest::Find<QLineEdit>(w, "EditServerName")->setText(server);
                vexotest::Find<QPushButton>(w, "btnOk")->click();
            });
        AnswerLogin(AdminName(), AdminPassword());
        workstation = std::make_unique<TqvWorkstation>();
        ASSERT_TRUE(workstation->Start({}));
        EXPECT_EQ(shown, c.settingsShown);
        EXPECT_EQ(CountTold(Prompt(), kServerNeededText), size_t(c.settingsShown));
        EXPECT_TRUE(g_App->HasRunOpt(roSqlServer));
        EXPECT_TRUE(g_App->HasRunOpt(roGuestRoom));
        ASSERT_NE(dmConnect, nullptr);
        EXPECT_TRUE(dmConnect->ADOConnection->IsPostgres());
        EXPECT_EQ(dmConnect->ADOConnection->DatabaseName(), account.Name());
        EXPECT_TRUE(dmConnect->TableExists(QStringLiteral("RuZhuDengJi")));
        EXPECT_TRUE(g_LoginUser.IsLoggedIn());
        EXPECT_FALSE(QFileInfo::exists(qvfolders::InProgramFolder("dulv.mdb")));
        // In the server edition the main window offers the connection settings.
        EXPECT_TRUE(FrmVexoMain()->MenuItem("NSetConnect")->isVisible());
        EXPECT_TRUE(FrmVexoMain()->MenuItem("NSetConnect")->isEnabled());
        workstation->Shutdown();
    }
}

// --- a start without a display -----------------------------------------------------------------------

// The program itself, started with the environment changed: without a display, or with one that cannot be
// reached, it ends with a clear message and a failure code, not a crash.
TEST(GuiNoDisplay, StartWithoutAReachableDisplayEndsWithAClearMessage)
{
    const QString exe = QCoreApplication::applicationDirPath() + QStringLiteral("/vexo");
    ASSERT_TRUE(QFileInfo(exe).isExecutable()) << exe.toStdString();
    vexotest::TempFolders folders;
    for (const char *display : {"", ":973"}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (*display)
            env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        else
            env.remove(QStringLiteral("DISPLAY"));
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(exe, {});
        ASSERT_TRUE(program.waitForFinished(60000)) << display;
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << display << err.toStdString();
        EXPECT_EQ(program.exitCode(), 1) << display << err.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("xvfb-run"))) << display << err.toStdString();
        EXPECT_FALSE(err.contains(QStringLiteral("AddressSanitizer"))) << err.toStdString();
    }
    // Nothing was created: the program ended before its database.
    EXPECT_FALSE(QFileInfo::exists(qvfolders::InProgramFolder("dulv.mdb")));
}

// --- the wiring of the services -----------------------------------------------------------------------

TEST(GuiWiring, ServicesAreWiredToTheCoreAndTheRegistry)
{
    vexotest::TempFolders folders;
    TqvVEXOAppMgr app;
    WireApplicationServices();
    // The language choice is kept in the user's registry hive.
    TRegistry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKeyReadOnly(QString::fromUtf16(QV_LOCALES_KEY)));
    EXPECT_EQ(reg.ReadString(ExeFilePath()), GetCurrentLocale().Abbr);
    EXPECT_EQ(GetInterfaceLanguageId(), static_cast<int>(GetCurrentLocale().Lcid));
    WriteExeLocale(ExeFilePath(), QStringLiteral("CHS"));
    EXPECT_EQ(GetInterfaceLanguageId(), 2052);
    // The pickers' clock is the server clock (the workstation's without a connection).
    EXPECT_LE(std::abs(qvpickers::ServerTime().secsTo(QDateTime::currentDateTime())), 5);
    EXPECT_TRUE(static_cast<bool>(qvpickers::ValueTableLoader()));
    EXPECT_EQ(qvpickers::FieldValueLists()->TaxKinds(), QStringList({"营业税", "增值税"}));
    // The tool bars test the application's run options.
    app.SetEditionFlag(roComComponent);
    QToolBar bar;
    TToolBarMgr mgr(nullptr, &bar);
    QAction *button = bar.addAction("x");
    EXPECT_TRUE(mgr.DrawsButton(button));
    FreeResourceModule();
    SetLocaleStore(nullptr);
    SetSystemLocaleFunc(nullptr);
    qvpickers::SetFieldValueLists(nullptr);
    SetToolBarRunOptQuery(nullptr);
}

// The interface language on a system that names a language, and on one that names none (a bare X server or
// a service runs in the POSIX "C" locale): the program's own language then, with Qt's texts in it too.
namespace {
// A language store with nothing chosen yet.
class EmptyLocaleStore : public TqvLocaleStore {
public:
    QString Read(const QString &) override { return {}; }
    void Write(const QString &, const QString &) override {}
};
} // namespace

TEST(GuiLanguage, TheProgramAndQtsOwnTextsShareTheLanguage)
{
    vexotest::TempFolders folders;
    struct Case {
        const char *what;
        QLocale system;
        int lcid;
        const char *cancel; // Qt's text of a message box's Cancel button
    } cases[] = {
        {"no language (C)", QLocale::c(), 2052, "取消"},
        {"Simplified Chinese", QLocale(QLocale::Chinese, QLocale::China), 2052, "取消"},
        {"English", QLocale(QLocale::English, QLocale::UnitedStates), 1033, "Cancel"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetLocaleStore(std::make_shared<EmptyLocaleStore>()); // nothing chosen before: the system decides
        const QLocale system = c.system;
        SetSystemLocaleFunc([system] { return InterfaceSystemLocale(system); });
        InitInterfaceLanguage();
        InstallToolkitTranslations();
        EXPECT_EQ(GetInterfaceLanguageId(), c.lcid);
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8(c.cancel));
        if (c.lcid == 2052) {
            // The file dialog and the message texts of the program are Chinese as well.
            EXPECT_NE(QCoreApplication::translate("QFileDialog", "File &name:"), QStringLiteral("File &name:"));
            EXPECT_EQ(QCoreApplication::translate("vexo", "原因："), QStringLiteral("原因："));
        }
    }
    FreeResourceModule();
    SetSystemLocaleFunc(nullptr);
    SetLocaleStore(nullptr);
    InstallToolkitTranslations(); // the language of the test process again
}
