#pragma once
// The connection settings window ("数据库连接设置"): whether the workstation works on the database server
// or on its embedded database, where the server is (host, host:port) and how to log in to it. "测试连接"
// tries the server with the settings as shown; "确定" stores them (TLoginParam::SaveToRegistry: the
// registry store, the password only in its owner-only file). The saved password is never put back into
// a control: the password box starts empty, and left empty it keeps the saved one.
//
// Messages go through QvPrompt() (Uqvprompt.h), so tests answer them; the window itself is modal.
#include "core/UqvDbAccount.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class TfrmDbConnect : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDbConnect(QWidget *owner = nullptr);
    ~TfrmDbConnect() override;

    // The settings as the window shows them; the saved password unless another one was typed.
    TLoginParam Settings() const;

private:
    QCheckBox *chkUseServer = nullptr;
    QLineEdit *EditServerName = nullptr;
    QComboBox *ComboBoxLoginStyle = nullptr;
    QLineEdit *EditUserName = nullptr;
    QLineEdit *EditPassword = nullptr;
    QPushButton *btnTest = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    void btnTestClick();
    void btnOkClick();

    void BindCommands();
    void LayOut();
    void LoginStyleChanged();

    TLoginParam m_saved; // as read when the window opened
};

// The modal connection settings; true when they were saved.
bool ShowDbConnectSettings(QWidget *owner);
