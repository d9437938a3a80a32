/*
 * Logs an operator in and changes the logged-in operator's password, through two small modal
 * windows that share g_LoginUser. ShowLoginDialog runs TfrmLogin, whose confirm button passes name
 * and password to g_LoginUser.Login; a result other than Accepted clears g_LoginUser, and the
 * caller gets the login state that is left. ShowModifyPassword runs TfrmModifyPassword, which
 * checks the old password against a newly loaded TLoginUser, stores the new one and reloads
 * g_LoginUser. Both windows build their controls in code and name them before BindButtons, which
 * is given the buttons by object name.
 */
#include "core/forms/Ufrmlogin.h"
#include "core/forms/UFormLabels.h"

#include "core/ULoginUser.h"
#include "core/UTraceInfo.h"
#include "core/UdmConnect.h"
#include "core/UqvDbAccount.h"
#include "core/Uqvappbase.h"
#include "core/Uqvinnermailthread.h"
#include "core/Uqvmessages.h"
#include "core/Uqvprompt.h"
#include "core/Uqvsqlfunc.h"
#include "core/forms/UFormKit.h"
#include "ui/Udmimagelist.h"
#include "ui/Uqvmdichildmgr.h"
#include "ui/Uqvreinitvclres.h"
#include "ui/html/UqvBalloonHintMgr.h"
#include "ui/html/Uqvhintwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <memory>

// Stands at file scope because Q_INIT_RESOURCE declares a function of the global namespace and
// does not link when used inside a named or unnamed one.
static void InitQvResources()
{
    Q_INIT_RESOURCE(qvres);
}

void InitCoreResources()
{
    // The comma expression runs the registration and yields true. As the initialiser of a local
    // static it runs on the first call alone, and C++ makes a second thread wait until it is done.
    static const bool done = (InitQvResources(), true);
    Q_UNUSED(done);
}

namespace {

// The dialogs have a title bar with the close box alone (the original's tool-window border).
constexpr Qt::WindowFlags kLoginDialogFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                              Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

// Gives the password field of the login and the three of the password change the same masking, so
// that both windows behave alike.
QLineEdit *NewPasswordEdit(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    // Typed characters show as "*".
    edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    // Keeps an input method from composing text here, so that keystrokes reach the field as typed.
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    return edit;
}

// The picture at the left of both windows: the key of the tool-bar images.
QLabel *NewKeyPicture(QWidget *parent)
{
    auto *picture = new QLabel(parent);
    picture->setObjectName(QStringLiteral("Image1"));
    // Without the image list the label stays empty, but the minimum width below still reserves its
    // column, so the fields stand in the same place.
    if (dmImageList)
        picture->setPixmap(dmImageList->ImageListToolBar32->Pixmap(7));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    picture->setMinimumWidth(48);
    return picture;
}

// Sizes the window first, because before it is shown its width and height are not yet those of its
// layout. On an available area of 1920 x 1040 at the origin the centre is (959, 519), so a window
// of 300 x 200 moves to (809, 419). Without a primary screen it is sized but not moved.
void CentreOnScreen(QWidget *window)
{
    window->adjustSize();
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
    }
}

} // namespace

// --- TfrmLogin ---------------------------------------------------------------------------------------

TfrmLogin::TfrmLogin(QWidget *owner) : QDialog(owner, kLoginDialogFlags | Qt::WindowStaysOnTopHint)
{
    InitCoreResources();
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("操作员验证"));

    auto *prompt = new QLabel(QStringLiteral("请输入操作员和口令"), this);
    prompt->setObjectName(QStringLiteral("Label1"));
    QFont bold = prompt->font();
    bold.setBold(true);
    prompt->setFont(bold);

    ComboBoxCZY = new QComboBox(this);
    ComboBoxCZY->setObjectName(QStringLiteral("ComboBoxCZY"));
    ComboBoxCZY->setEditable(true);
    // An editable box completes typed names by default and adds them to its list on Enter. Both
    // are off, so the text stays exactly what the operator typed and the list holds only what
    // FillForm put there.
    ComboBoxCZY->setCompleter(nullptr);
    ComboBoxCZY->setInsertPolicy(QComboBox::NoInsert);
    ComboBoxCZY->setAttribute(Qt::WA_InputMethodEnabled, false);
    ComboBoxCZY->lineEdit()->setAttribute(Qt::WA_InputMethodEnabled, false);
    ComboBoxCZY->setMinimumWidth(180);

    EditPassword = NewPasswordEdit(QStringLiteral("EditPassword"), this);

    StaticOperatorId = new QLineEdit(this);
    StaticOperatorId->setObjectName(QStringLiteral("StaticOperatorId"));
    StaticOperatorId->setReadOnly(true);
    StaticOperatorId->setFocusPolicy(Qt::NoFocus);

    lblAccountName = new QLabel(this);
    lblAccountName->setObjectName(QStringLiteral("lblAccountName"));
    lblAccountName->setFrameShape(QFrame::StyledPanel);
    lblAccountName->setFrameShadow(QFrame::Sunken);

    btnOk = new QPushButton(QStringLiteral("确认"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnGetPassword = new QPushButton(QStringLiteral("获取口令"), this);
    btnGetPassword->setObjectName(QStringLiteral("btnGetPassword"));
    btnGetPassword->setToolTip(QStringLiteral("获取口令"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in the password
    // field would then click one in addition to the returnPressed connection below. With this off,
    // Enter reaches btnOkClick once.
    for (QPushButton *b : {btnOk, btnCancel, btnGetPassword}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    if (dmImageList) {
        btnOk->setIcon(dmImageList->ImageListMenu16->Icon(45));
        btnCancel->setIcon(dmImageList->ImageListMenu16->Icon(42));
        btnGetPassword->setIcon(dmImageList->ImageListMenu16->Icon(30));
    }

    LayOut(prompt);

    HintWnd = new TqvManualHintWnd(this);
    HintWnd->setObjectName(QStringLiteral("HintWnd"));
    HintWnd->SetShapeStyle(2);

    BindCommands();
    connect(EditPassword, &QLineEdit::returnPressed, this, [this] { btnOkClick(); });
    connect(ComboBoxCZY, &QComboBox::currentTextChanged, this,
            [this](const QString &name) { OperatorNameChanged(name); });
    // Installed after HintWnd exists, since eventFilter uses that window as soon as the mouse
    // enters or leaves the button.
    btnGetPassword->installEventFilter(this);

    CreateTraceInfo(this);
    FillForm();
    // Comes after FillForm, because the account name and the operator names filled in there can
    // change the size the layout asks for.
    CentreOnScreen(this);
}

// The key picture beside the prompt and the fields, the buttons below them.
void TfrmLogin::LayOut(QLabel *prompt)
{
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    grid->addWidget(NewFieldLabel(QStringLiteral("操作员"), this), 0, 0);
    grid->addWidget(ComboBoxCZY, 0, 1);
    grid->addWidget(NewFieldLabel(QStringLiteral("口  令"), this), 1, 0);
    grid->addWidget(EditPassword, 1, 1);
    grid->addWidget(NewFieldLabel(QStringLiteral("工  号"), this), 2, 0);
    grid->addWidget(StaticOperatorId, 2, 1);
    grid->addWidget(NewFieldLabel(QStringLiteral("帐  套"), this), 3, 0);
    grid->addWidget(lblAccountName, 3, 1);

    auto *fields = new QVBoxLayout;
    fields->addWidget(prompt);
    fields->addSpacing(4);
    fields->addLayout(grid);

    auto *top = new QHBoxLayout;
    top->addWidget(NewKeyPicture(this));
    top->addLayout(fields, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnGetPassword);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 12);
    layout->addLayout(top);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // Ties the window to the size hint of its contents: the operator cannot resize it, and it
    // follows when a label needs more room.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The cancel button only rejects; logging the operator out is left to ShowLoginDialog, which
// treats a cancelled and a failed login the same way.
void TfrmLogin::BindCommands()
{
    BindButtons(this, {
                          {"btnOk", "", "", [this](QWidget *) { btnOkClick(); }},
                          {"btnCancel", "", "", [this](QWidget *) { reject(); }},
                          {"btnGetPassword", "", "", [this](QWidget *) { btnGetPasswordClick(); }},
                      });
}

TfrmLogin::~TfrmLogin()
{
    // The button is a child widget and is destroyed only after this body, by the base class.
    // Unhooking it here keeps late events of the button away from a window already being torn
    // down.
    if (btnGetPassword)
        btnGetPassword->removeEventFilter(this);
}

void TfrmLogin::FillForm()
{
    // The switch to the account's database comes before FillOperatorNames below, so the names are
    // asked for with the right database in use.
    if (g_App && g_App->HasRunOpt(roSqlServer) && g_SqlFunc)
        g_SqlFunc->UseDatabase(g_DbAccount.DataBaseName);
    lblAccountName->setText(g_DbAccount.AccountName);

    // Holds to the end of the method. Clearing, filling and selecting would otherwise emit
    // currentTextChanged and run OperatorNameChanged, with a user lookup, for texts nobody
    // entered. Because the signal is blocked, StaticOperatorId has to be set by hand below.
    const QSignalBlocker block(ComboBoxCZY);
    ComboBoxCZY->clear();
    EditPassword->clear();
    QStringList names;
    FillOperatorNames(names);
    ComboBoxCZY->addItems(names);
    // Adding entries to an empty box selects the first of them; -1 takes that back, so with nobody
    // logged in no operator is suggested.
    ComboBoxCZY->setCurrentIndex(-1);
    ComboBoxCZY->setEditText(g_LoginUser.IsLoggedIn() ? g_LoginUser.strName : QString());
    StaticOperatorId->setText(g_LoginUser.IsLoggedIn() ? g_LoginUser.OperatorId : QString());
}

// Starts in the password field instead of the name box, which is first in the tab order: when an
// operator is logged in the name is already filled in. This also happens when the name box is
// empty.
void TfrmLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    EditPassword->setFocus(Qt::OtherFocusReason);
}

// Runs on each edit of the text, not only on a choice from the list: typing a name of three
// characters loads a user three times. The password is dropped because it was entered for the
// previous name.
void TfrmLogin::OperatorNameChanged(const QString &name)
{
    EditPassword->clear();
    // The job number of the operator of that name (empty for administrators and unknown names); the
    // logged-in operator stays as it is.
    TLoginUser named;
    named.LoadUser(name);
    StaticOperatorId->setText(named.OperatorId);
}

// Reached from the button and from Enter in the password field. Name and password are both
// trimmed, as ButtonOkClick trims the passwords of a change, so blanks around a password count in
// neither place.
void TfrmLogin::btnOkClick()
{
    const QString name = ComboBoxCZY->currentText().trimmed();
    if (name.isEmpty()) {
        // The balloon points 10 pixels into the box at half its height. An empty name leaves the
        // window open, unlike a failed login.
        const QPoint at = ComboBoxCZY->mapToGlobal(QPoint(10, ComboBoxCZY->height() / 2));
        g_BalloonHintMgr->ShowHintAt(QString(), QStringLiteral("请输入或选择操作员."), at.x(), at.y());
        ComboBoxCZY->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (g_LoginUser.Login(name, EditPassword->text().trimmed())) {
        accept();
        return;
    }
    // There is one attempt per window: after the message the dialog closes as rejected, and
    // ShowLoginDialog then clears g_LoginUser.
    QvTell(QStringLiteral("没有通过验证。"), TqvMsgIcon::Error, QStringLiteral("警告"));
    reject();
}

QString TfrmLogin::ReadmeHintText()
{
    // The method is static and can be called without a login window, so it cannot rely on the
    // constructor having registered the resources.
    InitCoreResources();
    return QStringLiteral("<center> <h2 >提示</h2></center><br><hr color=\"red\"><br>") +
           LoadResourceText(QStringLiteral("RCDATA"), QStringLiteral("QV_SOFT_README")).trimmed();
}

// Serves both a click and the mouse entering the button, for which eventFilter calls it.
void TfrmLogin::btnGetPasswordClick()
{
    HintWnd->SetShapeStyle(2);
    const QPoint at = btnGetPassword->mapToGlobal(QPoint(10, btnGetPassword->height() / 2));
    HintWnd->ShowHint(ReadmeHintText(), at.x(), at.y());
}

bool TfrmLogin::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == btnGetPassword) {
        if (event->type() == QEvent::Enter) {
            // The ordinary tool tip set by the constructor is emptied on the first entry,
            // otherwise it would pop up over the hint window.
            btnGetPassword->setToolTip(QString());
            btnGetPasswordClick();
        } else if (event->type() == QEvent::Leave) {
            HintWnd->HideHint();
        }
    }
    // The events are only watched: they go on to the base class, so the button still gets its own
    // hover handling.
    return QDialog::eventFilter(watched, event);
}

bool ShowLoginDialog()
{
    // sendEvent returns after the main form has handled the request, so the event may live on the
    // stack. The pending events are then worked off before the modal dialog starts. At start-up
    // there may be no main form, and the step is skipped.
    if (QWidget *main = MdiMainForm()) {
        TqvMessageEvent close(WM_QV_CLOSEMAILBOX);
        QCoreApplication::sendEvent(main, &close);
        QvProcessMessages();
    }
    // The inner block destroys the dialog before the operator state is settled and the main window
    // is brought up to date.
    int result = QDialog::Rejected;
    {
        TfrmLogin dialog;
        result = dialog.exec();
    }
    // This also logs out whoever was logged in before: if A is logged in and B's attempt fails,
    // nobody is logged in afterwards.
    if (result != QDialog::Accepted)
        g_LoginUser.Clear();
    // Asked for again instead of reusing the earlier pointer, because the dialog ran an event loop
    // in between. The sync follows Clear, so the main window shows the final state.
    if (MdiMainForm()) {
        QvSyncMainUi();
        QvProcessMessages();
    }
    // The new operator's inbox is looked at once.
    if (g_InnerMailThread && g_LoginUser.IsLoggedIn())
        g_InnerMailThread->CheckNow();
    return g_LoginUser.IsLoggedIn();
}

// --- TfrmModifyPassword ------------------------------------------------------------------------------

namespace {
// A QPointer turns null when its window is destroyed, so FrmModifyPassword does not hand out a
// dangling pointer.
QPointer<TfrmModifyPassword> frmModifyPassword;
} // namespace

TfrmModifyPassword *FrmModifyPassword()
{
    return frmModifyPassword;
}

TfrmModifyPassword::TfrmModifyPassword(QWidget *owner) : QDialog(owner, kLoginDialogFlags)
{
    setObjectName(QStringLiteral("frmModifyPassword"));
    setWindowTitle(QStringLiteral("修改口令"));

    // Name and account are read once, at construction; ShowModifyPassword makes sure beforehand
    // that somebody is logged in.
    LabelCaoZuoYuan = new QLabel(g_LoginUser.strName, this);
    LabelCaoZuoYuan->setObjectName(QStringLiteral("LabelCaoZuoYuan"));
    LabelCaoZuoYuan->setStyleSheet(QStringLiteral("color: navy;"));
    lblAccountName = new QLabel(g_DbAccount.AccountName, this);
    lblAccountName->setObjectName(QStringLiteral("lblAccountName"));
    lblAccountName->setStyleSheet(QStringLiteral("color: navy;"));
    EditOldPassword = NewPasswordEdit(QStringLiteral("EditOldPassword"), this);
    EditNewPassword = NewPasswordEdit(QStringLiteral("EditNewPassword"), this);
    EditRePassword = NewPasswordEdit(QStringLiteral("EditRePassword"), this);
    EditOldPassword->setMinimumWidth(180);

    ButtonOk = new QPushButton(QStringLiteral("确认"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonCancel = new QPushButton(QStringLiteral("取消"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    // With auto-default off, Enter in one of the password fields does not click a button by
    // itself.
    ButtonOk->setAutoDefault(false);
    ButtonCancel->setAutoDefault(false);
    if (dmImageList) {
        ButtonOk->setIcon(dmImageList->ImageListMenu16->Icon(45));
        ButtonCancel->setIcon(dmImageList->ImageListMenu16->Icon(42));
    }

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    grid->addWidget(NewFieldLabel(QStringLiteral("操作员"), this), 0, 0);
    grid->addWidget(LabelCaoZuoYuan, 0, 1);
    grid->addWidget(NewFieldLabel(QStringLiteral("帐  套"), this), 1, 0);
    grid->addWidget(lblAccountName, 1, 1);
    grid->addWidget(NewFieldLabel(QStringLiteral("旧口令"), this), 2, 0);
    grid->addWidget(EditOldPassword, 2, 1);
    grid->addWidget(NewFieldLabel(QStringLiteral("新口令"), this), 3, 0);
    grid->addWidget(EditNewPassword, 3, 1);
    grid->addWidget(NewFieldLabel(QStringLiteral("确认新口令"), this), 4, 0);
    grid->addWidget(EditRePassword, 4, 1);

    auto *top = new QHBoxLayout;
    top->addWidget(NewKeyPicture(this));
    top->addLayout(grid, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 12);
    layout->addLayout(top);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    BindButtons(this, {
                          {"ButtonOk", "", "", [this](QWidget *) { ButtonOkClick(); }},
                          {"ButtonCancel", "", "", [this](QWidget *) { reject(); }},
                      });
    CreateTraceInfo(this);
    CentreOnScreen(this);
}

TfrmModifyPassword::~TfrmModifyPassword()
{
    // Clears the pointer only if it still refers to this window, so that the end of one window
    // does not hide another registered since.
    if (frmModifyPassword == this)
        frmModifyPassword = nullptr;
}

void TfrmModifyPassword::ButtonOkClick()
{
    const QString name = g_LoginUser.strName;
    // The old password is checked against a user loaded at this moment, not against the data
    // g_LoginUser has held since the login. A mismatch here or in the repeated password leaves the
    // window open with the fields as typed.
    TLoginUser stored;
    stored.LoadUser(name);
    if (!stored.PasswordMatches(EditOldPassword->text().trimmed())) {
        QvTell(QStringLiteral("因旧口令不符，修改口令失败。"));
        return;
    }
    const QString newPassword = EditNewPassword->text().trimmed();
    if (!IsSameText(newPassword, EditRePassword->text().trimmed())) {
        QvTell(QStringLiteral("因确认新口令不符，修改口令失败。"));
        return;
    }
    ChangePassword(name, newPassword);
    // Brings the logged-in operator in line with the password just changed; otherwise g_LoginUser
    // would keep the data loaded earlier.
    g_LoginUser.LoadUser(name);
    QvTell(QStringLiteral("口令修改成功。"));
    accept();
}

void ShowModifyPassword(QWidget *owner)
{
    if (!g_LoginUser.CheckLoggedIn())
        return;
    auto window = std::make_unique<TfrmModifyPassword>(owner);
    // Set before exec, which returns only when the window closes, so that FrmModifyPassword finds
    // it meanwhile. The unique_ptr frees the window on return and also when an exception passes
    // through.
    frmModifyPassword = window.get();
    window->exec();
}
