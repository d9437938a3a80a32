#pragma once
// The login dialog and the password change.
//
// ShowLoginDialog sets the operator of g_LoginUser: once at start-up, when an operator takes over, and
// right before actions that move money or delete records. Cancelling it, or a failed login, logs
// everybody out (the system is locked until the next login). ShowModifyPassword lets the logged-in
// operator change the own password.
//
// Messages go through QvPrompt() (Uqvprompt.h), so tests answer them; the dialogs themselves are modal.
#include <QDialog>
#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TqvManualHintWnd;

// Registers the core's own resource texts (":/qvres/…"); calling it again does nothing.
void InitCoreResources();

class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget *owner = nullptr);
    ~TfrmLogin() override;

    // The text the readme hint shows.
    static QString ReadmeHintText();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QComboBox *ComboBoxCZY = nullptr;
    QLineEdit *EditPassword = nullptr;
    QLineEdit *StaticOperatorId = nullptr;
    QLabel *lblAccountName = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnGetPassword = nullptr;
    TqvManualHintWnd *HintWnd = nullptr;
    void btnOkClick();
    void btnGetPasswordClick();

    void BindCommands();
    void LayOut(QLabel *prompt);
    void FillForm();
    void OperatorNameChanged(const QString &name);
};

// The modal login; true when an operator is logged in afterwards.
bool ShowLoginDialog();

class TfrmModifyPassword : public QDialog {
    Q_OBJECT
public:
    explicit TfrmModifyPassword(QWidget *owner = nullptr);
    ~TfrmModifyPassword() override;

private:
    QLabel *LabelCaoZuoYuan = nullptr;
    QLabel *lblAccountName = nullptr;
    QLineEdit *EditOldPassword = nullptr;
    QLineEdit *EditNewPassword = nullptr;
    QLineEdit *EditRePassword = nullptr;
    QPushButton *ButtonOk = nullptr;
    QPushButton *ButtonCancel = nullptr;
    void ButtonOkClick();
};

// The window while it is shown; null otherwise.
TfrmModifyPassword *FrmModifyPassword();

// The modal password change of the logged-in operator; with nobody logged in only the lock message.
void ShowModifyPassword(QWidget *owner);
