// The connection settings window, driven offscreen: what it saves and shows again (the password only in
// its owner-only file, never back in a control), its refusals, cancel, and "测试连接" against an
// unreachable server and against the test server.
#include "tests/core/TestDbCoreFixture.h"
#include "tests/support/ModalSteps.h"
#include "tests/support/WindowControls.h"

#include "core/forms/UfrmDbConnect.h"
#include "platform/UqvRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <sys/stat.h>

namespace {

const QString kPassword = QStringLiteral("s3cret;Pwd");

// Fixture with temporary folders for the settings and the password file, and a prompt that records
// messages instead of waiting for an operator. Each test therefore starts with no stored settings.
class GuiDbConnect : public ::testing::Test {
protected:
    void SetUp() override
    {
        folders = std::make_unique<vexotest::TempFolders>();
        prompts = std::make_unique<PromptScope>();
    }
    // g_LoginParam is global and outlives the test, so it is put back to its defaults here;
    // otherwise one test's login would reach the next.
    void TearDown() override
    {
        g_LoginParam = TLoginParam();
        prompts.reset();
        folders.reset();
    }

    // Opens the window without a modal loop, so a test can drive it step by step and read result()
    // itself. It waits until the window is exposed because the simulated clicks and keys need it
    // on screen. The caller owns the window.
    std::unique_ptr<TfrmDbConnect> Open()
    {
        auto window = std::make_unique<TfrmDbConnect>();
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }
    // Clears the box and types the text into it; a disabled box takes no keys, as for the operator.
    static void Type(QLineEdit *edit, const QString &text)
    {
        // The box is cleared even when it is disabled or the new text is empty; only the typing
        // depends on both.
        edit->clear();
        if (edit->isEnabled() && !text.isEmpty())
            vexotest::ClickAndType(edit, text);
    }
    static void Click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Looks the entry up by its data and not by its position, so the order in the list does not
    // matter. A style the list lacks gives index -1, which leaves nothing selected.
    static void SetLoginStyle(TfrmDbConnect &w, int style)
    {
        vexotest::Find<QComboBox>(w, "ComboBoxLoginStyle")
            ->setCurrentIndex(vexotest::Find<QComboBox>(w, "ComboBoxLoginStyle")->findData(style));
    }
    // Every text value of the DSN key, to look for the password in it.
    static QStringList HiveTexts()
    {
        TRegistry reg(HKEY_LOCAL_MACHINE);
        QStringList texts;
        // A missing key gives an empty list, which the tests below take as the sign that nothing
        // was stored.
        if (!reg.OpenKeyReadOnly(TLoginParam().KeyPath()))
            return texts;
        // Integer values such as UseServer are left out here; HiveInteger reads those.
        for (const QString &name : reg.GetValueNames())
            if (reg.GetDataType(name) == rdString)
                texts << name + QLatin1Char('=') + reg.ReadString(name);
        return texts;
    }
    // Reads the stored value directly and not through TLoginParam, so a test sees what was written
    // and not what the class makes of it.
    static int HiveInteger(const QString &name)
    {
        TRegistry reg(HKEY_LOCAL_MACHINE);
        EXPECT_TRUE(reg.OpenKeyReadOnly(TLoginParam().KeyPath()));
        return reg.ReadInteger(name);
    }
    RecordingPrompt &Prompt() { return *prompts->prompt; }

    std::unique_ptr<vexotest::TempFolders> folders;
    std::unique_ptr<PromptScope> prompts;
};

} // namespace

TEST_F(GuiDbConnect, SavedSettingsComeBackAndThePasswordStaysInItsOwnerOnlyFile)
{
    EXPECT_FALSE(TLoginParam::ServerEditionChosen());
    {
        // The block destroys the window before the settings are read back, so the values below can
        // only come from the store.
        auto w = Open();
        EXPECT_EQ(w->windowTitle(), "数据库连接设置");
        EXPECT_FALSE(vexotest::Find<QCheckBox>(w, "chkUseServer")->isChecked());
        EXPECT_EQ(vexotest::Find<QPushButton>(w, "btnTest")->text(), "测试连接");
        EXPECT_EQ(vexotest::Find<QPushButton>(w, "btnOk")->text(), "确定");
        EXPECT_EQ(vexotest::Find<QPushButton>(w, "btnCancel")->text(), "取消");
        EXPECT_EQ(vexotest::Find<QLineEdit>(w, "EditPassword")->echoMode(), QLineEdit::Password);
        Click(vexotest::Find<QCheckBox>(w, "chkUseServer"));
        Type(vexotest::Find<QLineEdit>(w, "EditServerName"), "db.hotel.lan:5433");
        Type(vexotest::Find<QLineEdit>(w, "EditUserName"), "frontdesk");
        Type(vexotest::Find<QLineEdit>(w, "EditPassword"), kPassword);
        Click(vexotest::Find<QPushButton>(w, "btnOk"));
        EXPECT_EQ(w->result(), QDialog::Accepted);
    }
    EXPECT_TRUE(TLoginParam::ServerEditionChosen());
    EXPECT_EQ(HiveInteger("UseServer"), 1);
    EXPECT_EQ(HiveInteger("LoginStyle"), 0);
    // Names are part of the texts, so the password is searched for in the name and the value of
    // each string entry.
    for (const QString &text : HiveTexts())
        EXPECT_FALSE(text.contains(kPassword)) << text.toStdString();
    EXPECT_TRUE(HiveTexts().contains("ServerName=db.hotel.lan:5433"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(TLoginParam::PasswordFileName()).constData(), &st), 0);
    // The mask drops the file type bits: a regular file with mode 0100600 gives 0600, read and
    // write for its owner and nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    TLoginParam read;
    // Reading the settings brings the password along too, although it is kept in a file apart from
    // the other values.
    read.ReadFromRegistry();
    EXPECT_EQ(read.Password, kPassword);
    EXPECT_EQ(read.UserName, "frontdesk");
    EXPECT_TRUE(read.UseServer);

    // Shown again without the password; an empty password box keeps the saved one.
    {
        auto w = Open();
        EXPECT_TRUE(vexotest::Find<QCheckBox>(w, "chkUseServer")->isChecked());
        EXPECT_EQ(vexotest::Find<QLineEdit>(w, "EditServerName")->text(), "db.hotel.lan:5433");
        EXPECT_EQ(vexotest::Find<QLineEdit>(w, "EditUserName")->text(), "frontdesk");
        EXPECT_TRUE(vexotest::Find<QLineEdit>(w, "EditPassword")->text().isEmpty());
        EXPECT_FALSE(vexotest::Find<QLineEdit>(w, "EditPassword")->placeholderText().isEmpty());
        for (QLineEdit *edit : w->findChildren<QLineEdit *>())
            EXPECT_FALSE(edit->text().contains(kPassword)) << edit->objectName().toStdString();
        // Only the server name is retyped. The password box stays empty, and saving must take that
        // as "unchanged" and not as "no password".
        Type(vexotest::Find<QLineEdit>(w, "EditServerName"), "db2");
        Click(vexotest::Find<QPushButton>(w, "btnOk"));
    }
    // The same object is read again, so ReadFromRegistry has to replace values left from the
    // reading before. Further down it must even empty the password.
    read.ReadFromRegistry();
    EXPECT_EQ(read.ServerName, "db2");
    EXPECT_EQ(read.Password, kPassword);

    // A new password replaces it; the local user's own login keeps none; the embedded database again.
    {
        auto w = Open();
        Type(vexotest::Find<QLineEdit>(w, "EditPassword"), "other");
        Click(vexotest::Find<QPushButton>(w, "btnOk"));
    }
    read.ReadFromRegistry();
    EXPECT_EQ(read.Password, "other");
    {
        auto w = Open();
        // Login style 1 needs neither name nor password: both boxes are disabled, and saving
        // removes the password file instead of leaving the old one behind.
        SetLoginStyle(*w, 1);
        EXPECT_FALSE(vexotest::Find<QLineEdit>(w, "EditUserName")->isEnabled());
        EXPECT_FALSE(vexotest::Find<QLineEdit>(w, "EditPassword")->isEnabled());
        // The box has been checked since the first window, so this click turns the server off
        // again.
        Click(vexotest::Find<QCheckBox>(w, "chkUseServer"));
        Click(vexotest::Find<QPushButton>(w, "btnOk"));
        EXPECT_EQ(w->result(), QDialog::Accepted);
    }
    read.ReadFromRegistry();
    EXPECT_EQ(read.LoginStyle, 1);
    EXPECT_TRUE(read.Password.isEmpty());
    EXPECT_FALSE(QFile::exists(TLoginParam::PasswordFileName()));
    EXPECT_FALSE(TLoginParam::ServerEditionChosen());
    EXPECT_EQ(HiveInteger("UseServer"), 0);
    EXPECT_TRUE(Prompt().told.empty());
}

TEST_F(GuiDbConnect, IncompleteServerSettingsAndCancelStoreNothing)
{
    struct Case {
        const char *server, *user;
        int style;
        QString told;
    };
    // Blanks alone count as no server name, and the server is required with either login style.
    // The missing user name is tried with style 0, where the name box is in use.
    const Case cases[] = {
        {"", "frontdesk", 0, "请输入数据库服务器的名称或地址。"},
        {"  ", "frontdesk", 1, "请输入数据库服务器的名称或地址。"},
        {"db", "", 0, "请输入登录名。"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.told.toStdString());
        // The prompt lives through the whole loop, so it is emptied for the count below to cover
        // this case alone.
        Prompt().told.clear();
        auto w = Open();
        Click(vexotest::Find<QCheckBox>(w, "chkUseServer"));
        Type(vexotest::Find<QLineEdit>(w, "EditServerName"), c.server);
        // The style is set before the user name is typed, because style 1 disables that box and
        // Type then only clears it.
        SetLoginStyle(*w, c.style);
        Type(vexotest::Find<QLineEdit>(w, "EditUserName"), c.user);
        Click(vexotest::Find<QPushButton>(w, "btnOk"));
        // A refused OK leaves the window open without a result, so the operator can correct the
        // entry.
        EXPECT_TRUE(w->isVisible());
        EXPECT_NE(w->result(), QDialog::Accepted);
        ASSERT_EQ(Prompt().told.size(), 1u);
        EXPECT_EQ(Prompt().told[0].text, c.told);
        EXPECT_TRUE(HiveTexts().isEmpty());
    }
    // Cancelled: nothing is stored, and the modal window reports it.
    vexotest::OnNextModal([](QWidget *) {
        // The window is created inside ShowDbConnectSettings, so the step finds it as the active
        // modal widget. The step is registered before that call because the call does not return
        // until the window closes.
        if (auto *w = qobject_cast<TfrmDbConnect *>(QApplication::activeModalWidget())) {
            vexotest::Find<QLineEdit>(w, "EditServerName")->setText("db");
            vexotest::Find<QLineEdit>(w, "EditPassword")->setText(kPassword);
            vexotest::Find<QPushButton>(w, "btnCancel")->click();
        }
    });
    EXPECT_FALSE(ShowDbConnectSettings(nullptr));
    EXPECT_TRUE(HiveTexts().isEmpty());
    EXPECT_FALSE(QFile::exists(TLoginParam::PasswordFileName()));
    // Saved: the modal window reports it.
    vexotest::OnNextModal([](QWidget *) {
        // OK on untouched settings is accepted: the server box is unchecked, so no server name is
        // asked for. The call returns true and yet the server edition stays unchosen.
        if (auto *w = qobject_cast<TfrmDbConnect *>(QApplication::activeModalWidget()))
            vexotest::Find<QPushButton>(w, "btnOk")->click();
    });
    EXPECT_TRUE(ShowDbConnectSettings(nullptr));
    EXPECT_FALSE(TLoginParam::ServerEditionChosen());
}

TEST_F(GuiDbConnect, TestingAnUnreachableServerTellsWhyWithoutThePassword)
{
    auto w = Open();
    Click(vexotest::Find<QCheckBox>(w, "chkUseServer"));
    // Port 1 of the local machine, where a listener is hardly to be expected, so the attempt fails
    // without using an outside network.
    Type(vexotest::Find<QLineEdit>(w, "EditServerName"), "127.0.0.1:1");
    Type(vexotest::Find<QLineEdit>(w, "EditUserName"), "frontdesk");
    Type(vexotest::Find<QLineEdit>(w, "EditPassword"), kPassword);
    Click(vexotest::Find<QPushButton>(w, "btnTest"));
    ASSERT_EQ(Prompt().told.size(), 1u);
    // Only the first sentence is compared as a whole; the reason after it varies, so it is merely
    // searched for the address and for the password.
    EXPECT_TRUE(Prompt().told[0].text.startsWith("连接数据库服务器失败。")) << Prompt().told[0].text.toStdString();
    EXPECT_TRUE(Prompt().told[0].text.contains("127.0.0.1")) << Prompt().told[0].text.toStdString();
    EXPECT_FALSE(Prompt().told[0].text.contains(kPassword));
    EXPECT_EQ(Prompt().told[0].icon, TqvMsgIcon::Warning);
    // Testing stores nothing.
    EXPECT_TRUE(HiveTexts().isEmpty());
}

TEST(DbConnectSettings, TheServerEditionIsChosenByANonZeroInteger)
{
    vexotest::TempFolders folders;
    EXPECT_FALSE(TLoginParam::ServerEditionChosen()); // no hive at all
    // Asking for the edition must not create the hive file as a side effect.
    EXPECT_FALSE(QFile::exists(TRegistry::HiveFileName(HKEY_LOCAL_MACHINE)));
    struct Case {
        std::function<void(TRegistry &)> write;
        bool chosen;
    };
    // Any integer but 0 chooses the server, so 2 counts like 1. A string "1" does not, because the
    // type of the value matters as well as its content.
    const Case cases[] = {
        {[](TRegistry &) {}, false}, // the key without the value
        {[](TRegistry &r) { r.WriteInteger("UseServer", 0); }, false},
        {[](TRegistry &r) { r.WriteInteger("UseServer", 1); }, true},
        {[](TRegistry &r) { r.WriteInteger("UseServer", 2); }, true},
        {[](TRegistry &r) { r.WriteString("UseServer", "1"); }, false}, // not an integer
    };
    for (const Case &c : cases) {
        TRegistry reg(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey(TLoginParam().KeyPath(), true));
        // The hive lasts through all the cases, so the value of the case before is removed;
        // otherwise a case that writes nothing would read the old one.
        reg.DeleteValue("UseServer");
        c.write(reg);
        reg.CloseKey();
        EXPECT_EQ(TLoginParam::ServerEditionChosen(), c.chosen);
        TLoginParam read;
        read.ReadFromRegistry(); // the other values are missing: their defaults, UseServer still read
        EXPECT_EQ(read.UseServer, c.chosen);
    }
}

// "测试连接" against the test server: the maintenance database and the current account set's database.
TEST(PgDbConnect, TestingTellsWhetherTheServerAndTheAccountSetDatabaseOpen)
{
    VEXO_REQUIRE_PG(pg);
    vexotest::TempFolders folders;
    PromptScope prompts;
    // A database that exists for the length of this test and plays the account set that can be
    // opened.
    vexotest::PgScratchDatabase account(pg);
    TLoginParam settings;
    settings.UseServer = true;
    settings.ServerName = QStringLiteral("%1:%2").arg(pg.host).arg(pg.port);
    settings.UserName = pg.user;
    settings.Password = pg.password;
    // The windows below are built without arguments, so the settings have to be saved first for
    // them to find.
    settings.SaveToRegistry();

    struct Case {
        QString database;
        bool ok;
        QString start;
    };
    // The second case reaches the server but names a database that does not exist, so the message
    // must tell these two results apart. It is a warning, although the server itself answered.
    const Case cases[] = {
        {account.Name(), true, "连接成功。"},
        {"acct_no_such_database", false, "已连接到数据库服务器，但无法打开当前帐套的数据库 acct_no_such_database。"},
    };
    for (const Case &c : cases) {
        TqvDbAccount current;
        current.AccountName = QStringLiteral("测试帐套");
        current.DataBaseName = c.database;
        // The test button looks at the current account set, so that is written before the window
        // is built.
        current.WriteCurrent();
        prompts.prompt->told.clear();
        TfrmDbConnect w;
        vexotest::Find<QPushButton>(w, "btnTest")->click();
        ASSERT_EQ(prompts.prompt->told.size(), 1u);
        EXPECT_TRUE(prompts.prompt->told[0].text.startsWith(c.start)) << prompts.prompt->told[0].text.toStdString();
        EXPECT_EQ(prompts.prompt->told[0].icon, c.ok ? TqvMsgIcon::Information : TqvMsgIcon::Warning);
    }
    // A login the server refuses.
    TfrmDbConnect w;
    // Only the user name in the window changes and nothing is saved, so the test must use what the
    // box shows and not the stored name.
    vexotest::Find<QLineEdit>(w, "EditUserName")->setText("no_such_login");
    prompts.prompt->told.clear();
    vexotest::Find<QPushButton>(w, "btnTest")->click();
    ASSERT_EQ(prompts.prompt->told.size(), 1u);
    EXPECT_TRUE(prompts.prompt->told[0].text.startsWith("连接数据库服务器失败。"));
    // This test has no fixture to reset the global login, so it does it here.
    g_LoginParam = TLoginParam();
}
