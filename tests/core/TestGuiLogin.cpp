// The login dialog and the password change, driven offscreen: dialogs are answered by timers, messages
// by the recording prompt.
#include "tests/core/CoreTestWindows.h"
#include "tests/core/TestDbCoreFixture.h"
#include "tests/support/WindowControls.h"

#include "core/UqvInstallSettings.h"
#include "core/forms/Ufrmlogin.h"
#include "ui/Uqvreinitvclres.h"
#include "ui/html/Uqvhintwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Calls `answer` with the next modal dialog of the class once it shows.
using coretest::WhenModal;

// Fixture for the two dialogs. A modal dialog blocks its caller, so a test first hands WhenModal a
// lambda that types and clicks, then calls the function that shows the window; the lambda runs
// while that call is waiting. SetUp adds the ordinary operator 张三 with password pw and job number
// A007, next to the built-in administrator the tests also log in with.
class LoginDialog : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the
        // upgrade and the insert would still run.
        if (IsSkipped())
            return;
        Upgrade();
        TqvSqlParams p;
        p.Add("strName", QStringLiteral("张三"), ftString);
        // The row holds a hash and is marked bEncoded, while the tests type the plain text pw.
        p.Add("strPassword", qvpassword::Hash(QStringLiteral("pw")), ftString);
        p.Add("isAdmin", false, ftBoolean);
        p.Add("bEncoded", true, ftBoolean);
        p.Add("OperatorId", QStringLiteral("A007"), ftString);
        g_SqlFunc->ExecSql("insert into Users (strName, Dept, strPassword, UserGroup, isAdmin, bEncoded, OperatorId) "
                           "values (:strName, '', :strPassword, '前台', :isAdmin, :bEncoded, :OperatorId)",
                           p);
    }
    QString Admin() const { return BuiltInAdministratorName(); }
    QString AccountName() const { return Pg() ? QStringLiteral("测试帐套") : QStringLiteral("默认帐套"); }
    QString AdminPassword() const { return qvinstall::AdminInitialPassword(); }

    // Runs ShowLoginDialog, typing the name and the password and pressing the button.
    bool Login(const QString &name, const QString &password, const char *button = "btnOk")
    {
        // Has to be registered before ShowLoginDialog, which returns only after a button has
        // closed the dialog. What the window showed is copied into the fixture because the dialog
        // is closed by the time the test compares it.
        WhenModal<TfrmLogin>([this, name, password, button](TfrmLogin *login) {
            shownName = vexotest::Find<QComboBox>(login, "ComboBoxCZY")->currentText();
            shownAccount = vexotest::Find<QLabel>(login, "lblAccountName")->text();
            // Appends without clearing, so a second Login in the same test would list the
            // operators twice.
            for (int i = 0; i < vexotest::Find<QComboBox>(login, "ComboBoxCZY")->count(); ++i)
                names << vexotest::Find<QComboBox>(login, "ComboBoxCZY")->itemText(i);
            vexotest::Find<QComboBox>(login, "ComboBoxCZY")->setEditText(name);
            // Read after the name is typed, since the job number follows the name in the box: 张三
            // gives A007, the administrator an empty text.
            shownJobNumber = vexotest::Find<QLineEdit>(login, "StaticOperatorId")->text();
            vexotest::Find<QLineEdit>(login, "EditPassword")->setText(password);
            login->findChild<QPushButton *>(button)->click();
        });
        return ShowLoginDialog();
    }

    QString shownName, shownAccount, shownJobNumber;
    QStringList names;
};

} // namespace

TEST_P(LoginDialog, AdministratorLogsInWithTheInitialPassword)
{
    EXPECT_TRUE(Login(Admin(), AdminPassword()));
    EXPECT_TRUE(g_LoginUser.IsLoggedIn());
    EXPECT_TRUE(g_LoginUser.isAdmin);
    // No operator has logged in before this dialog, so no name is offered.
    EXPECT_EQ(shownName, "");
    EXPECT_EQ(shownAccount, AccountName());
    // Operators first, then administrators.
    EXPECT_EQ(names, QStringList({"张三", Admin()}));
    // An administrator has no job number.
    EXPECT_EQ(shownJobNumber, "");
}

TEST_P(LoginDialog, BlanksAroundNameAndPasswordAreIgnoredAndTheJobNumberShows)
{
    // Two blanks before the name and one after it, and the lookup of A007 already has to cope with
    // them, because the helper reads the job number before it presses OK.
    EXPECT_TRUE(Login(QStringLiteral("  张三 "), QStringLiteral(" pw  ")));
    EXPECT_EQ(g_LoginUser.strName, "张三");
    EXPECT_EQ(shownJobNumber, "A007");
    // The next dialog starts with the operator logged in before.
    EXPECT_TRUE(Login(QStringLiteral("张三"), QStringLiteral("pw")));
    EXPECT_EQ(shownName, "张三");
}

TEST_P(LoginDialog, WrongPasswordLocksTheSystem)
{
    ASSERT_TRUE(Login(Admin(), AdminPassword()));
    // The helper presses OK once and never cancels, so a wrong password must close the dialog by
    // itself; the administrator's earlier session ends with it.
    EXPECT_FALSE(Login(Admin(), QStringLiteral("wrong")));
    EXPECT_FALSE(g_LoginUser.IsLoggedIn());
    ASSERT_FALSE(Prompt().told.empty());
    EXPECT_EQ(Prompt().told.back().text, "没有通过验证。");
    EXPECT_EQ(Prompt().told.back().icon, TqvMsgIcon::Error);
}

TEST_P(LoginDialog, CancelLogsEverybodyOut)
{
    ASSERT_TRUE(Login(Admin(), AdminPassword()));
    // The right password is typed, yet btnCancel wins: the session from the line before is ended
    // rather than kept.
    EXPECT_FALSE(Login(Admin(), AdminPassword(), "btnCancel"));
    EXPECT_FALSE(g_LoginUser.IsLoggedIn());
    EXPECT_EQ(CurrentOperatorName(), "");
}

TEST_P(LoginDialog, EmptyNameKeepsTheDialogOpen)
{
    bool stillOpen = false;
    WhenModal<TfrmLogin>([&](TfrmLogin *login) {
        vexotest::Find<QComboBox>(login, "ComboBoxCZY")->setEditText(QStringLiteral("   "));
        vexotest::Find<QLineEdit>(login, "EditPassword")->setText(AdminPassword());
        vexotest::Find<QPushButton>(login, "btnOk")->click();
        // click() runs the handler at once, so visibility here tells whether OK was refused.
        // Cancel must follow, or ShowLoginDialog would keep waiting.
        stillOpen = login->isVisible();
        vexotest::Find<QPushButton>(login, "btnCancel")->click();
    });
    EXPECT_FALSE(ShowLoginDialog());
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(Prompt().told.empty());
}

TEST_P(LoginDialog, ReadmeHintNeverShowsTheInitialPassword)
{
    const QString hint = TfrmLogin::ReadmeHintText();
    EXPECT_TRUE(hint.startsWith("<center> <h2 >提示</h2></center><br><hr color=\"red\"><br>"));
    EXPECT_TRUE(hint.contains("如果您忘记了您的口令，请找系统管理员先重设您的口令，您登录后再修改您的口令即可。"));
    EXPECT_TRUE(hint.contains("数据备份及恢复"));
    EXPECT_FALSE(hint.contains(AdminPassword()));
}

TEST_P(LoginDialog, ReadmeHintLinesFitBesideTheDialog)
{
    // The hint renderer does not wrap: the readme carries its own line breaks, so the hint stays a
    // readable block beside the dialog instead of one screen-wide line per point.
    TfrmLogin login;
    const QString english = QCoreApplication::applicationDirPath() + QStringLiteral("/lang/vexo.ENU");
    // First pass with the program's own readme, second with the English module installed; both
    // must measure between 201 and 799 pixels wide.
    for (bool module : {false, true}) {
        if (module)
            InstallResourceModule(TqvLanguageModule::LoadFromFile(english));
        vexotest::Find<TqvManualHintWnd>(login, "HintWnd")->ShowAt(TfrmLogin::ReadmeHintText(), 100, 100);
        EXPECT_GT(vexotest::Find<TqvManualHintWnd>(login, "HintWnd")->width(), 200) << module;
        EXPECT_LT(vexotest::Find<TqvManualHintWnd>(login, "HintWnd")->width(), 800) << module;
        vexotest::Find<TqvManualHintWnd>(login, "HintWnd")->HideWindow();
    }
    // Puts the program's own texts back, so the module does not leak into the tests that follow.
    FreeResourceModule();
}

TEST_P(LoginDialog, ReadmeHintUnderALanguageModule)
{
    // A module without its own readme (it translates a few texts only): the program's readme serves.
    InstallResourceModule(TqvLanguageModule::FromText(QStringLiteral("[TEXT]\n退出系统\tExit\n")));
    QString hint;
    EXPECT_NO_THROW(hint = TfrmLogin::ReadmeHintText());
    EXPECT_TRUE(hint.contains("如果您忘记了您的口令"));
    // The shipped English module has its own, which names no password either.
    const QString english = QCoreApplication::applicationDirPath() + QStringLiteral("/lang/vexo.ENU");
    auto module = TqvLanguageModule::LoadFromFile(english);
    // Checked before the move, which leaves this pointer null.
    ASSERT_NE(module, nullptr);
    InstallResourceModule(std::move(module));
    hint = TfrmLogin::ReadmeHintText();
    FreeResourceModule();
    EXPECT_TRUE(hint.contains("If you have forgotten your password"));
    EXPECT_FALSE(hint.contains(AdminPassword()));
}

TEST_P(LoginDialog, PasswordChangeChecksOldAndConfirmation)
{
    // Nobody is logged in yet: only the message appears, no window, so no WhenModal is set up.
    ShowModifyPassword(nullptr);
    EXPECT_EQ(Prompt().told.back().text, "系统已被锁定,请更换操作员。");
    EXPECT_EQ(FrmModifyPassword(), nullptr);

    ASSERT_TRUE(g_LoginUser.Login("张三", "pw"));
    struct Attempt {
        QString old, fresh, again, message;
    };
    // The attempts run in order on one account, and the first two must leave pw in force for the
    // third. That one passes because blanks are trimmed and case is ignored: " pw " matches pw,
    // and "Secret " and "SECRET" are the same new password.
    const Attempt attempts[] = {
        {"bad", "new1", "new1", "因旧口令不符，修改口令失败。"},
        {"pw", "new1", "new2", "因确认新口令不符，修改口令失败。"},
        {" pw ", "Secret ", "SECRET", "口令修改成功。"},
    };
    for (const Attempt &a : attempts) {
        WhenModal<TfrmModifyPassword>([&a, this](TfrmModifyPassword *window) {
            EXPECT_EQ(vexotest::Find<QLabel>(window, "LabelCaoZuoYuan")->text(), "张三");
            EXPECT_EQ(vexotest::Find<QLabel>(window, "lblAccountName")->text(), AccountName());
            EXPECT_TRUE(vexotest::Find<QLineEdit>(window, "EditOldPassword")->text().isEmpty());
            vexotest::Find<QLineEdit>(window, "EditOldPassword")->setText(a.old);
            vexotest::Find<QLineEdit>(window, "EditNewPassword")->setText(a.fresh);
            vexotest::Find<QLineEdit>(window, "EditRePassword")->setText(a.again);
            vexotest::Find<QPushButton>(window, "ButtonOk")->click();
            // ShowModifyPassword returns only when the window closes, so a window left open by a
            // refused attempt is cancelled here; after a successful change it may already be gone.
            if (window->isVisible())
                vexotest::Find<QPushButton>(window, "ButtonCancel")->click();
        });
        ShowModifyPassword(nullptr);
        EXPECT_EQ(Prompt().told.back().text, a.message);
    }
    EXPECT_TRUE(g_LoginUser.IsLoggedIn());
    // The old password no longer works, and the lower-case secret does, which shows that the case
    // typed above does not matter.
    EXPECT_FALSE(g_LoginUser.Login("张三", "pw"));
    EXPECT_TRUE(g_LoginUser.Login("张三", "secret"));
}

// Offscreen widgets on the embedded database ("Gui/…"), and the same on the server database, an account set
// of PostgreSQL ("Pg/…").
INSTANTIATE_TEST_SUITE_P(Gui, LoginDialog, ::testing::Values(CoreBackend::Sqlite), CoreBackendName);
INSTANTIATE_TEST_SUITE_P(Pg, LoginDialog, ::testing::Values(CoreBackend::Postgres), CoreBackendName);
