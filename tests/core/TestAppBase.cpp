/*
 * Checks the application object and the helpers around it: option bits, product titles, version
 * and time texts, event hooks, the hand-over to a running first instance, and the program's
 * message boxes. TestApp runs the set-up steps of TqvApp in its own constructor, with an id and a
 * lock folder chosen by the test, and g_App points to it while it lives. The box tests start a
 * poll before they open a box, because the opening call returns after the box is closed; the poll
 * reads the box and accepts it. The hook list and the installed prompt are shared by the whole
 * process, so a test that changes them puts them back.
 */
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "platform/Exception.h"
#include "platform/UqvInstanceGuard.h"
#include "tests/support/ModalSteps.h"
#include "tests/support/VexoTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <QWidget>

// A main window class to look for; named apart from the program's own main window.
class TfrmTestMain : public QWidget {
    Q_OBJECT
};

namespace {
// An application whose id, start-up lock and folders come from the test. Two objects built with
// the same id and folder name the same lock and so can play two starts of one program.
class TestApp : public TqvApp {
public:
    // The steps are virtual and run in this body, where calls already reach the overrides below;
    // from the base constructor they would not. The overrides read m_id and m_folder, which are
    // therefore set in the initialiser list.
    TestApp(const QString &appId, const QString &lockFolder) : m_id(appId), m_folder(lockFolder)
    {
        SetLockFolder(lockFolder);
        InitAppId();
        CreateStartupMutex();
        InitFolders();
        // Starts with no option set, which the first loop of the run-option test relies on.
        ClearEditionFlags();
    }
    void InitAppId() override { SetAppId(m_id); }
    void CreateStartupMutex() override
    {
        // The name is derived from the id, so it differs between tests as long as each takes a new
        // id.
        SetStartupMutex(std::make_unique<TqvStartupLock>(m_id + "-startup", m_folder));
    }
    // The trailing slash belongs to the value: the identity test expects the folder to end in
    // "/user/".
    void InitFolders() override { m_userDataFolder = m_folder + "/user/"; }

private:
    QString m_id;
    QString m_folder;
};

QString NewId()
{
    // Random for each call, so an instance of one test does not find the lock of another.
    return QUuid::createUuid().toString();
}

class AppBaseTest : public ::testing::Test {
protected:
    // Declared before app, because app's initialiser reads the path; members go in reverse order,
    // so app is also destroyed before the folder is deleted.
    QTemporaryDir folder;
    TestApp app{NewId(), folder.path()};
};
} // namespace

TEST_F(AppBaseTest, RunOptionsTakeOnlyBitsZeroToThirteen)
{
    EXPECT_EQ(g_App, &app);
    // The range runs past both ends of the bits 0 to 13, so a query for a bit that does not exist
    // must answer false.
    for (int bit = -2; bit <= 16; ++bit)
        EXPECT_FALSE(app.HasRunOpt(bit)) << bit;
    app.SetEditionFlag(roGuestRoom);
    app.SetEditionFlag(roSqlServerMaster);
    // These three lie outside the range and must be ignored. The loop below would also show a bit
    // that landed elsewhere, for instance if -1 had been turned into a shift that wraps.
    app.SetEditionFlag(14);
    app.SetEditionFlag(15);
    app.SetEditionFlag(-1);
    for (int bit = -2; bit <= 16; ++bit)
        EXPECT_EQ(app.HasRunOpt(bit), bit == roGuestRoom || bit == roSqlServerMaster) << bit;
    app.ClearEditionFlags();
    EXPECT_FALSE(app.HasRunOpt(roGuestRoom));
}

TEST_F(AppBaseTest, IdentityTitlesAndSettings)
{
    EXPECT_FALSE(app.GetAppId().isEmpty());
    EXPECT_EQ(app.GetProductCode(), 0);
    EXPECT_TRUE(app.GetProductTitle().isEmpty());
    app.SetProductCode(8);
    EXPECT_EQ(app.GetProductTitle(), "客房管理系统（单机版）");
    // Eleven editions and products, the powers of two from 1 to 1024, each with a title of its own.
    QStringList titles;
    for (int code = 1; code <= 1024; code *= 2) {
        app.SetProductCode(code);
        EXPECT_FALSE(app.GetProductTitle().isEmpty()) << code;
        EXPECT_FALSE(titles.contains(app.GetProductTitle())) << code;
        titles << app.GetProductTitle();
    }
    // A title belongs to one exact code: 3 (1 + 2) and 12 (4 + 8) do not combine titles, and 2048
    // is the first power of two past the last title.
    for (int code : {-1, 3, 12, 2048}) {
        app.SetProductCode(code);
        EXPECT_TRUE(app.GetProductTitle().isEmpty()) << code;
    }
    EXPECT_TRUE(app.GetWebSite().startsWith("https://"));
    EXPECT_TRUE(app.GetWebSite().contains("vexo"));
    EXPECT_TRUE(app.GetSupportEmail().contains("@vexo"));
    EXPECT_EQ(app.GetReservedChar(), QChar('x'));
    EXPECT_TRUE(app.GetReservedText().isEmpty());
    EXPECT_TRUE(app.GetTempFolder().endsWith('/'));
    EXPECT_TRUE(app.GetUserDataFolder().endsWith("/user/"));
    ASSERT_NE(app.GetStartupMutex(), nullptr);
    // Can be taken at once, as the fixture's new id gives a lock that nobody else holds.
    app.GetStartupMutex()->Lock();
    EXPECT_TRUE(app.GetStartupMutex()->IsLocked());
    app.GetStartupMutex()->Unlock();
}

TEST_F(AppBaseTest, VersionTextsComeFromTheProgramsOwnVersion)
{
    const QString version = app.GetVersionText();
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+\\.\\d+\\.\\d+$").match(version).hasMatch()) << version.toStdString();
    EXPECT_TRUE(version.startsWith(app.GetShortVersionText() + "."));
    // Zeros would match the pattern above as well, so a version that was not filled in is ruled
    // out here.
    EXPECT_NE(version, "0.0.0.0");
    EXPECT_TRUE(
        QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$").match(app.GetFileTimeText()).hasMatch());
}

TEST_F(AppBaseTest, NoUserAccountControlOnLinux)
{
    EXPECT_FALSE(app.IsUacEnabled());
    EXPECT_FALSE(app.NeedsRunAsAdmin());
    // True although nothing had to be asked, so true means that the caller can go on, not that
    // rights were raised.
    EXPECT_TRUE(app.AskRunAsAdmin());
    EXPECT_TRUE(app.GetUacRequestText().startsWith("在启用了UAC(用户帐户控制)的Windows中，"));
}

TEST(AppBase, GlobalPointerIsClearedWithItsObject)
{
    QTemporaryDir folder;
    {
        // Built in an inner block rather than taken from the fixture, whose object would live past
        // the end of the test body.
        TestApp app(NewId(), folder.path());
        EXPECT_EQ(g_App, &app);
    }
    EXPECT_EQ(g_App, nullptr);
}

TEST(AppBase, IsSameTextFoldsOnlyAsciiLetters)
{
    struct Case {
        QString a, b;
        bool same;
    };
    // "Äbc" equals "ÄBC" because the Ä is the same on both sides and just b and c are folded; "ä"
    // and "Ä" alone stay different. "ß" is not widened to "SS".
    const Case cases[] = {
        {"ruvo", "RUVO", true}, {"TolQ", "tOLq", true}, {"", "", true},        {"a", "ab", false},
        {"ä", "Ä", false},      {"Äbc", "ÄBC", true},   {"abc", "abd", false}, {"/opt/Vexo", "/OPT/vexo", true},
        {"a1-", "A1-", true},   {"ß", "SS", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsSameText(c.a, c.b), c.same) << c.a.toStdString() << " / " << c.b.toStdString();
}

TEST(AppBase, ProgramDateAndTimeFormats)
{
    const QDateTime at(QDate(2026, 1, 2), QTime(3, 4, 5));
    EXPECT_EQ(QvDateText(at.date()), "2026-01-02");
    EXPECT_EQ(QvTimeText(at.time()), "03:04:05");
    EXPECT_EQ(QvDateTimeText(at), "2026-01-02 03:04:05");
    EXPECT_EQ(QvTextToDateTime("2026-01-02 03:04:05"), at);
    // Blanks around the text are dropped, and a date without a time means midnight. A day-first
    // date or an empty text gives an invalid value, not an exception.
    EXPECT_EQ(QvTextToDateTime(" 2026-01-02 "), QDateTime(QDate(2026, 1, 2), QTime(0, 0)));
    EXPECT_FALSE(QvTextToDateTime("02/01/2026").isValid());
    EXPECT_FALSE(QvTextToDateTime("").isValid());
    EXPECT_EQ(GetInterfaceLanguageId(), 2052);
}

TEST(AppBase, MessageHooksSeeEventsUntilRemoved)
{
    struct Receiver : QObject {
        int events = 0;
        bool event(QEvent *e) override
        {
            if (e->type() == QEvent::User + 17)
                ++events;
            return QObject::event(e);
        }
    } receiver;
    int seen = 0;
    // The list is given the address of the hook, so the hook must live until it is removed. It
    // tests target and type because other events of the application can pass through it too.
    const TqvAppMessageHook stopper = [&](QObject *target, QEvent *event, bool &handled) {
        if (target == &receiver && event->type() == QEvent::User + 17) {
            ++seen;
            handled = true;
        }
    };
    const TqvAppMessageHook empty;
    // Sent twice below; sendEvent does not take ownership, so an event on the stack will do.
    QEvent event(QEvent::Type(QEvent::User + 17));

    // Null is ignored and the second entry of stopper is not listed again, which leaves two:
    // stopper and empty. A double entry would also raise seen to 2 for one event.
    g_AppMessageHooks.AddHook(nullptr);
    g_AppMessageHooks.AddHook(&stopper);
    g_AppMessageHooks.AddHook(&stopper);
    g_AppMessageHooks.AddHook(&empty); // listed, holds no handler: skipped
    EXPECT_EQ(g_AppMessageHooks.Count(), 2);
    QCoreApplication::sendEvent(&receiver, &event);
    EXPECT_EQ(seen, 1);
    // The hook ran first and set handled, so the event did not reach the receiver.
    EXPECT_EQ(receiver.events, 0);

    // One removal is enough for the hook that was added twice, and removing null does nothing.
    g_AppMessageHooks.RemoveHook(&stopper);
    g_AppMessageHooks.RemoveHook(&empty);
    g_AppMessageHooks.RemoveHook(nullptr);
    EXPECT_EQ(g_AppMessageHooks.Count(), 0);
    QCoreApplication::sendEvent(&receiver, &event);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(receiver.events, 1);
}

TEST(GuiAppBase, SecondStartRaisesTheFirstInstancesMainWindow)
{
    QTemporaryDir folder;
    const QString id = NewId();
    // Both objects live in this process and share id and folder. The first call on first finds no
    // other instance and returns false without touching the window; from then on second counts as
    // the later start.
    TestApp first(id, folder.path());
    TestApp second(id, folder.path());
    // Looked up by class name. Q_OBJECT in the class is what gives it a run-time name other than
    // QWidget.
    TfrmTestMain mainWindow;

    EXPECT_FALSE(first.ActivateRunningInstance("TfrmTestMain", true)); // the first start
    EXPECT_FALSE(mainWindow.isVisible());
    EXPECT_TRUE(second.ActivateRunningInstance("TfrmTestMain", true));
    EXPECT_TRUE(mainWindow.isVisible()); // a hidden main window is shown

    mainWindow.showMinimized();
    QApplication::processEvents();
    EXPECT_TRUE(second.ActivateRunningInstance("TfrmTestMain", true));
    EXPECT_FALSE(mainWindow.isMinimized()); // and opened from an icon

    // The last argument decides the answer when an instance runs but no window of that class is
    // found: false still reports the instance, true lets the start continue.
    EXPECT_TRUE(second.ActivateRunningInstance("TfrmNoSuchWindow", false));
    EXPECT_FALSE(second.ActivateRunningInstance("TfrmNoSuchWindow", true)); // start-up goes on
}

TEST(GuiAppBase, ExceptionBoxIsATopMostWarningCaptionedPrompt)
{
    QTemporaryDir folder;
    TestApp app(NewId(), folder.path());
    QString title, text;
    bool topMost = false;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Set up before the box opens, since ShowExceptionBox blocks until accept() below ends it. The
    // same poll also serves the second box.
    vexotest::PollingStep poll([&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            topMost = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            box->accept();
        }
    });
    app.ShowExceptionBox(nullptr, Exception("房间已被占用"));
    EXPECT_EQ(title, "Prompt");
    EXPECT_EQ(text, "房间已被占用");
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_TRUE(topMost);

    app.ShowExceptionBox(nullptr, std::runtime_error("internal fault"));
    // An exception that is not of the program's own class shows its what() text.
    EXPECT_EQ(text, "internal fault");
}

TEST(GuiAppBase, AShortMessageBoxLeavesItsCaptionRoomBesideTheFramesButtons)
{
    // A window manager draws the caption between the frame's icon and its three buttons (about 120 pixels
    // together): a box only as wide as "过滤完毕." showed "…" instead of "提示".
    std::unique_ptr<TqvPrompt> installed = SetQvPrompt(nullptr); // the program's own boxes
    struct Seen {
        QString title;
        int width = 0;
    } seen;
    vexotest::PollingStep poll([&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            seen = {box->windowTitle(), box->width()};
            box->accept();
        }
    });
    // The width left beside the caption, measured in the bold application font: a box 200 pixels
    // wide with a caption of 28 leaves 172, which passes the limit of 120.
    const auto captionRoom = [&seen] {
        QFont bold = QApplication::font();
        bold.setBold(true);
        return seen.width - QFontMetrics(bold).horizontalAdvance(seen.title);
    };
    QvTell(QStringLiteral("过滤完毕."));
    EXPECT_EQ(seen.title, QStringLiteral("提示"));
    EXPECT_GE(captionRoom(), 120) << seen.width;
    // Emptied before the next box, so that the values of the previous one cannot satisfy its
    // checks.
    seen = {};
    QvAsk(QStringLiteral("确认?"), TqvMsgButtons::YesNo);
    EXPECT_EQ(seen.title, QStringLiteral("提示"));
    EXPECT_GE(captionRoom(), 120) << seen.width;
    // Hands back the prompt taken out at the start; later tests in this process would otherwise
    // meet real boxes with nobody to close them.
    SetQvPrompt(std::move(installed));
    // The application's exception box as well.
    QTemporaryDir folder;
    TestApp app(NewId(), folder.path());
    seen = {};
    app.ShowExceptionBox(nullptr, Exception("完毕"));
    EXPECT_EQ(seen.title, QStringLiteral("Prompt"));
    EXPECT_GE(captionRoom(), 120) << seen.width;
}

TEST(GuiAppBase, AnyFormModalWhileADialogRuns)
{
    EXPECT_FALSE(IsAnyFormModal());
    bool during = false;
    QDialog dialog;
    // Registered before exec(), which blocks. The state is read while the dialog's loop runs, and
    // reject() then lets exec() return.
    vexotest::OnNextModal([&](QWidget *) {
        during = IsAnyFormModal();
        dialog.reject();
    });
    dialog.exec();
    EXPECT_TRUE(during);
    EXPECT_FALSE(IsAnyFormModal());
}

#include "TestAppBase.moc"
