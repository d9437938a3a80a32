#pragma once
// The account-set window ("帐套管理", server back end): the account sets of QvDBAccount; choose one as
// the current set, create one (database, schema, initial data) or delete one. The operations are
// TqvDbAccount's (UqvDbAccount.h); the window adds the checks, questions and the order of steps.
#include "core/UqvDbAccount.h"

#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class TfrmDBAccountMgr;
}
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class TDBGridEh;

class TfrmDBAccountMgr : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDBAccountMgr(QWidget *owner = nullptr);
    ~TfrmDBAccountMgr() override;

    TqvDbAccount Account; // the working account set
    // The window as it opens: 新建帐套 and 删除帐套 enabled or not, the account list shown (asking for a
    // default set when there is none). ShowAccountSetManager runs it before the modal run.
    void Open(bool allowCreateDelete);

    void RefreshList();
    // The login again before creating or deleting (a seam for tests, which replace it): true when an operator
    // logged in.
    std::function<bool()> ConfirmLogin;

private:
    QStackedWidget *PageControlDBAccount;
    QWidget *TabAccountInfo, *TabNewAccount;
    TDBGridEh *DBGrid1;
    QPlainTextEdit *DBMemo1, *Memo;
    QPushButton *ButtonOk, *btnDeleteAccount, *btnNewAccount, *btnCreateAccount, *btnCancelNewAccount;
    QLineEdit *EditAccountName, *EditDBName;
    void TabAccountInfoShow();
    void ButtonOkClick();
    void btnCreateAccountClick();
    void btnDeleteAccountClick();

    void ReopenList();
    bool TakeCurrentRow();
    void ShowMemo();
    void CreateDefaultSet();
    std::unique_ptr<Ui::TfrmDBAccountMgr> ui;
};

// The modal account-set window; allowCreateDelete enables 新建帐套 and 删除帐套. True when a set was chosen.
bool ShowAccountSetManager(QWidget *owner, bool allowCreateDelete);

// The administration mode of start-up: while the server holds no usable account set, the account-set
// window runs on the server's maintenance database (roSqlServerMaster) so that the first set can be
// created or another chosen. Only while no connection module exists. True when the current account set's
// database exists afterwards.
bool RunAccountSetAdministration(QWidget *owner);
