// The login dialog and the password change, driven offscreen: dialogs are answered by timers, messages
// by the recording prompt.
#include "TestDbCoreFixture.h"

#include "Ufrmlogin.h"
#include "UqvInstallSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Calls `answer` with the next modal dialog of the class once it shows.
template <class TDialog> void WhenModal(std::function<void(TDialog *)> answer)
{
    auto *timer = new QTimer;
    auto *started = new QElapsedTimer;
    started->start();
    QObject::connect(timer, &QTimer::timeout, [timer, started, answer] {
        auto *dialog = qobject_cast<TDialog *>(QApplication::activeModalWidget());
        if (!dialog && started->elapsed() < 10000)
            return;
        timer->stop();
        timer->deleteLater();
        delete started;
        if (dialog)
            answer(dialog);
    });
    timer->start(20);
}

class GuiLogin : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        Upgrade();
        TqvSqlParams p;
        p.Add("strName", QStringLiteral("张三"), ftString);
        p.Add("strPassword", qvpassword::Hash(QStringLiteral("pw")), ftString);
        p.Add("OperatorId", QStringLiteral("A007"), ftString);
        g_SqlFunc->ExecSql("insert into Users (strName, Dept, strPassword, UserGroup, isAdmin, bEncoded, OperatorId) "
                           "values (:strName, '', :strPassword, '前台', 0, 1, :OperatorId)",
                           p);
    }
    QString Admin() const { return BuiltInAdministratorName(); }
    QString AdminPassword() const { return qvinstall::AdminInitialPassword(); }

    // Runs ShowLoginDialog, typing the name and the password and pressing the button.
    bool Login(const QString &name, const QString &password, const char *button = "btnOk")
    {
        WhenModal<TfrmLogin>([this, name, password, button](TfrmLogin *login) {
            shownName = login->ComboBoxCZY->currentText();
            shownAccount = login->lblAccountName->text();
            for (int i = 0; i < login->ComboBoxCZY->count(); ++i)
                names << login->ComboBoxCZY->itemText(i);
            login->ComboBoxCZY->setEditText(name);
            shownJobNumber = login->StaticOperatorId->text();
            login->EditPassword->setText(password);
            login->findChild<QPushButton *>(button)->click();
        });
        return ShowLoginDialog();
    }

    QString shownName, shownAccount, shownJobNumber;
    QStringList names;
};

} // namespace

TEST_P(GuiLogin, AdministratorLogsInWithTheInitialPassword)
{
    EXPECT_TRUE(Login(Admin(), AdminPassword()));
    EXPECT_TRUE(g_LoginUser.IsLoggedIn());
    EXPECT_TRUE(g_LoginUser.isAdmin);
    EXPECT_EQ(shownName, "");
    EXPECT_EQ(shownAccount, "默认帐套");
    // Operators first, then administrators.
    EXPECT_EQ(names, QStringList({"张三", Admin()}));
    // An administrator has no job number.
    EXPECT_EQ(shownJobNumber, "");
}

TEST_P(GuiLogin, BlanksAroundNameAndPasswordAreIgnoredAndTheJobNumberShows)
{
    EXPECT_TRUE(Login(QStringLiteral("  张三 "), QStringLiteral(" pw  ")));
    EXPECT_EQ(g_LoginUser.strName, "张三");
    EXPECT_EQ(shownJobNumber, "A007");
    // The next dialog starts with the operator logged in before.
    EXPECT_TRUE(Login(QStringLiteral("张三"), QStringLiteral("pw")));
    EXPECT_EQ(shownName, "张三");
}

TEST_P(GuiLogin, WrongPasswordLocksTheSystem)
{
    ASSERT_TRUE(Login(Admin(), AdminPassword()));
    EXPECT_FALSE(Login(Admin(), QStringLiteral("wrong")));
    EXPECT_FALSE(g_LoginUser.IsLoggedIn());
    ASSERT_FALSE(Prompt().told.empty());
    EXPECT_EQ(Prompt().told.back().text, "没有通过验证。");
    EXPECT_EQ(Prompt().told.back().icon, TqvMsgIcon::Error);
}

TEST_P(GuiLogin, CancelLogsEverybodyOut)
{
    ASSERT_TRUE(Login(Admin(), AdminPassword()));
    EXPECT_FALSE(Login(Admin(), AdminPassword(), "btnCancel"));
    EXPECT_FALSE(g_LoginUser.IsLoggedIn());
    EXPECT_EQ(CurrentOperatorName(), "");
}

TEST_P(GuiLogin, EmptyNameKeepsTheDialogOpen)
{
    bool stillOpen = false;
    WhenModal<TfrmLogin>([&](TfrmLogin *login) {
        login->ComboBoxCZY->setEditText(QStringLiteral("   "));
        login->EditPassword->setText(AdminPassword());
        login->btnOk->click();
        stillOpen = login->isVisible();
        login->btnCancel->click();
    });
    EXPECT_FALSE(ShowLoginDialog());
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(Prompt().told.empty());
}

TEST_P(GuiLogin, ReadmeHintNeverShowsTheInitialPassword)
{
    const QString hint = TfrmLogin::ReadmeHintText();
    EXPECT_TRUE(hint.startsWith("<center> <h2 >提示</h2></center><br><hr color=\"red\"><br>"));
    EXPECT_TRUE(hint.contains("如果您忘记了您的口令，请找系统管理员先重设您的口令，您登录后再修改您的口令即可。"));
    EXPECT_TRUE(hint.contains("数据备份及恢复"));
    EXPECT_FALSE(hint.contains(AdminPassword()));
}

TEST_P(GuiLogin, PasswordChangeChecksOldAndConfirmation)
{
    ShowModifyPassword(nullptr);
    EXPECT_EQ(Prompt().told.back().text, "系统已被锁定,请更换操作员。");
    EXPECT_EQ(frmModifyPassword, nullptr);

    ASSERT_TRUE(g_LoginUser.Login("张三", "pw"));
    struct Attempt {
        QString old, fresh, again, message;
    };
    const Attempt attempts[] = {
        {"bad", "new1", "new1", "因旧口令不符，修改口令失败。"},
        {"pw", "new1", "new2", "因确认新口令不符，修改口令失败。"},
        {" pw ", "Secret ", "SECRET", "口令修改成功。"},
    };
    for (const Attempt &a : attempts) {
        WhenModal<TfrmModifyPassword>([&a](TfrmModifyPassword *window) {
            EXPECT_EQ(window->LabelCaoZuoYuan->text(), "张三");
            EXPECT_EQ(window->lblAccountName->text(), "默认帐套");
            EXPECT_TRUE(window->EditOldPassword->text().isEmpty());
            window->EditOldPassword->setText(a.old);
            window->EditNewPassword->setText(a.fresh);
            window->EditRePassword->setText(a.again);
            window->ButtonOk->click();
            if (window->isVisible())
                window->ButtonCancel->click();
        });
        ShowModifyPassword(nullptr);
        EXPECT_EQ(Prompt().told.back().text, a.message);
    }
    EXPECT_TRUE(g_LoginUser.IsLoggedIn());
    EXPECT_FALSE(g_LoginUser.Login("张三", "pw"));
    EXPECT_TRUE(g_LoginUser.Login("张三", "secret"));
}

INSTANTIATE_TEST_SUITE_P(Gui, GuiLogin, ::testing::Values(CoreBackend::Sqlite), CoreBackendName);
