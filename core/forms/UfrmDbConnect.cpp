/*
 * Shows the stored database login in a fixed-size modal dialog, tries it on request and writes it
 * back. The constructor builds the controls, then reads the registry into m_saved and fills the
 * controls from it. The test and the OK path both take their values from Settings(), which lays
 * the controls over a copy of m_saved, so a test tries the same values that OK would store.
 * ShowDbConnectSettings() returns true when btnOkClick() has saved and accepted.
 */
#include "core/forms/UfrmDbConnect.h"
#include "core/UqvDbAccountSets.h"
#include "core/forms/UFormLabels.h"

#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "platform/Exception.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// A title bar with the close box alone, above the start window like the login dialog.
constexpr Qt::WindowFlags kDialogFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint |
                                         Qt::WindowStaysOnTopHint;

// Used as placeholder text, which QLineEdit does not return from text(). The password box
// therefore still counts as empty in Settings() while the hint is showing.
QString SavedPasswordHint()
{
    return QStringLiteral("已保存（不修改请留空）");
}

} // namespace

TfrmDbConnect::TfrmDbConnect(QWidget *owner) : QDialog(owner, kDialogFlags)
{
    setObjectName(QStringLiteral("frmDbConnect"));
    setWindowTitle(QStringLiteral("数据库连接设置"));

    chkUseServer = new QCheckBox(QStringLiteral("使用数据库服务器（网络版）"), this);
    chkUseServer->setObjectName(QStringLiteral("chkUseServer"));
    chkUseServer->setToolTip(QStringLiteral("不选时使用本机的内置数据库（单机版）"));

    EditServerName = new QLineEdit(this);
    EditServerName->setObjectName(QStringLiteral("EditServerName"));
    EditServerName->setPlaceholderText(QStringLiteral("主机名或地址，可加 :端口"));
    EditServerName->setMinimumWidth(220);

    ComboBoxLoginStyle = new QComboBox(this);
    ComboBoxLoginStyle->setObjectName(QStringLiteral("ComboBoxLoginStyle"));
    ComboBoxLoginStyle->addItem(QStringLiteral("使用登录名和口令"), 0);
    ComboBoxLoginStyle->addItem(QStringLiteral("使用本机用户的登录"), 1);

    EditUserName = new QLineEdit(this);
    EditUserName->setObjectName(QStringLiteral("EditUserName"));

    EditPassword = new QLineEdit(this);
    EditPassword->setObjectName(QStringLiteral("EditPassword"));
    EditPassword->setEchoMode(QLineEdit::Password);
    EditPassword->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    EditPassword->setAttribute(Qt::WA_InputMethodEnabled, false);

    btnTest = new QPushButton(QStringLiteral("测试连接"), this);
    btnTest->setObjectName(QStringLiteral("btnTest"));
    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Qt makes push buttons in a dialog auto-default, so Enter in an edit would press one of them.
    // Clearing both flags stops that.
    for (QPushButton *b : {btnTest, btnOk, btnCancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    // Needs all the controls above to exist, since it places the member pointers.
    LayOut();

    // The stored settings; the password stays in m_saved.
    m_saved = g_LoginParam;
    // m_saved is the window's own copy, and no line here assigns g_LoginParam. Fields without a
    // control travel in m_saved through Settings() back to the store.
    m_saved.ReadFromRegistry();
    chkUseServer->setChecked(m_saved.UseServer);
    EditServerName->setText(m_saved.ServerName);
    // The item data, not the index, is the stored style. With a stored style of 2, findData()
    // gives -1, a third entry with data 2 is added, and count() - 1 selects index 2; saving then
    // writes 2 again.
    int style = ComboBoxLoginStyle->findData(m_saved.LoginStyle);
    if (style < 0) {
        // The installation's own login, kept as it is unless another one is chosen.
        ComboBoxLoginStyle->addItem(QStringLiteral("使用安装设置中的登录"), m_saved.LoginStyle);
        style = ComboBoxLoginStyle->count() - 1;
    }
    ComboBoxLoginStyle->setCurrentIndex(style);
    EditUserName->setText(m_saved.UserName);
    if (!m_saved.Password.isEmpty())
        EditPassword->setPlaceholderText(SavedPasswordHint());
    // Called by hand because the signal is connected below, and because selecting index 0, already
    // current after the first addItem(), would emit nothing anyway.
    LoginStyleChanged();

    connect(ComboBoxLoginStyle, &QComboBox::currentIndexChanged, this, [this] { LoginStyleChanged(); });
    BindCommands();

    CreateTraceInfo(this);
    // The size must be settled before centring, as width() and height() enter the position. A
    // 400x260 window on an available area of 1920x1040 at the origin has the centre (959, 519) and
    // goes to (759, 389).
    adjustSize();
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

// The fields in a grid of captions, the buttons below them.
void TfrmDbConnect::LayOut()
{
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    grid->addWidget(NewFieldLabel(QStringLiteral("服务器"), this), 0, 0);
    grid->addWidget(EditServerName, 0, 1);
    grid->addWidget(NewFieldLabel(QStringLiteral("登录方式"), this), 1, 0);
    grid->addWidget(ComboBoxLoginStyle, 1, 1);
    grid->addWidget(NewFieldLabel(QStringLiteral("登录名"), this), 2, 0);
    grid->addWidget(EditUserName, 2, 1);
    grid->addWidget(NewFieldLabel(QStringLiteral("口  令"), this), 3, 0);
    grid->addWidget(EditPassword, 3, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnTest);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    // Passing the dialog installs this as its layout; the grid and the button row are owned by it
    // once added.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 12);
    layout->addWidget(chkUseServer);
    layout->addSpacing(4);
    layout->addLayout(grid);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // The dialog keeps to the layout's size hint and cannot be resized, so the minimum width of
    // EditServerName helps to decide how wide it is.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The entries refer to the buttons by object name, so a name changed in the constructor must be
// changed here too.
void TfrmDbConnect::BindCommands()
{
    BindButtons(this, {
                          {"btnTest", "", "", [this](QWidget *) { btnTestClick(); }},
                          {"btnOk", "", "", [this](QWidget *) { btnOkClick(); }},
                          {"btnCancel", "", "", [this](QWidget *) { reject(); }},
                      });
}

TfrmDbConnect::~TfrmDbConnect() = default;

// Disabling a box keeps its text, so switching to another login style and back loses nothing
// typed. Settings() still reads the user name while the box is disabled.
void TfrmDbConnect::LoginStyleChanged()
{
    // Only the login by name and password uses them.
    const bool named = ComboBoxLoginStyle->currentData().toInt() == 0;
    EditUserName->setEnabled(named);
    EditPassword->setEnabled(named);
}

// Starts from m_saved and overwrites what the controls show. With a saved password and an empty
// box, style 0 keeps the saved one, while styles 1 and above come out with no password. Server and
// user name are trimmed; a typed password is taken as it is, spaces included.
TLoginParam TfrmDbConnect::Settings() const
{
    TLoginParam settings = m_saved;
    settings.UseServer = chkUseServer->isChecked();
    settings.ServerName = EditServerName->text().trimmed();
    settings.LoginStyle = ComboBoxLoginStyle->currentData().toInt();
    settings.UserName = EditUserName->text().trimmed();
    if (!EditPassword->text().isEmpty())
        settings.Password = EditPassword->text();
    // A login without a password of its own keeps none.
    if (settings.LoginStyle != 0)
        settings.Password.clear();
    return settings;
}

// Nothing is stored and no field is checked first. The database name comes from the current
// account set, as this window has no control for it, and TestServerConnection() supplies the text
// for success and failure alike.
void TfrmDbConnect::btnTestClick()
{
    const TLoginParam settings = Settings();
    TqvDbAccount current;
    current.ReadCurrent();
    QString result;
    bool ok = false;
    {
        // The inner block ends the wait cursor's life before the message opens.
        TqvWaitCursor wait;
        ok = TestServerConnection(settings, current.DataBaseName, &result);
    }
    QvTell(result, ok ? TqvMsgIcon::Information : TqvMsgIcon::Warning);
}

void TfrmDbConnect::btnOkClick()
{
    TLoginParam settings = Settings();
    // The fields are checked just for server use, so the embedded database can be chosen with an
    // empty server name. A user name is required for style 0 alone; the other styles do not log in
    // by name.
    if (settings.UseServer) {
        if (settings.ServerName.isEmpty()) {
            QvTell(QStringLiteral("请输入数据库服务器的名称或地址。"), TqvMsgIcon::Warning);
            EditServerName->setFocus();
            return;
        }
        if (settings.LoginStyle == 0 && settings.UserName.isEmpty()) {
            QvTell(QStringLiteral("请输入登录名。"), TqvMsgIcon::Warning);
            EditUserName->setFocus();
            return;
        }
    }
    // Puts the failed action in front of the reason, so the user learns that the settings were not
    // saved. RunTelling() then reports the new exception, and a false result leaves the window
    // open with its entries.
    const auto save = [&settings] {
        try {
            settings.SaveToRegistry();
        } catch (const std::exception &e) {
            throw Exception(QStringLiteral("连接设置未能保存：") + FailureText(e));
        }
    };
    if (!RunTelling(save, TqvMsgIcon::Error))
        return;
    accept();
}

bool ShowDbConnectSettings(QWidget *owner)
{
    TfrmDbConnect window(owner);
    return window.exec() == QDialog::Accepted;
}
