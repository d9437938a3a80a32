/*
 * Runs the modal account-set window and the start-up mode that opens it on a connection of its
 * own. Account is the working set: TakeCurrentRow fills it from the row under the cursor, the
 * creation page fills it from its edits, and its own methods then create, delete or select.
 * g_DbAccount is the set in use and is replaced only by assignment or through calls on Account.
 * The rows come from the data set owned by dmConnect, so dmConnect must exist before the window is
 * built.
 */
#include "core/forms/UfrmDBAccountMgr.h"

#include "core/UCoreSchema.h"
#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/UqvDbAccountSets.h"
#include "core/Uqvappbase.h"
#include "core/Uqvapprunopt.h"
#include "core/Uqvprompt.h"
#include "core/Uqvsqlfunc.h"
#include "core/forms/UFormKit.h"
#include "core/forms/Ufrmlogin.h"
#include "core/forms/ui_UfrmDBAccountMgr.h"
#include "ui/UDBGridEh.h"

#include <QApplication>
#include <QPointer>

namespace {
// A QPointer turns null when its dialog is destroyed, so the next ShowAccountSetManager is let
// through without any reset here.
QPointer<TfrmDBAccountMgr> frmDBAccountMgr;

void UseMaster()
{
    // The list lives on the maintenance database; AccountQuery binds the data set to it.
    dmConnect->AccountQuery();
}
} // namespace

TfrmDBAccountMgr::TfrmDBAccountMgr(QWidget *owner) : QDialog(owner), ui(std::make_unique<Ui::TfrmDBAccountMgr>())
{
    ui->setupUi(this);
    PageControlDBAccount = ui->PageControlDBAccount;
    TabAccountInfo = ui->TabAccountInfo;
    TabNewAccount = ui->TabNewAccount;
    DBMemo1 = ui->DBMemo1;
    Memo = ui->Memo;
    ButtonOk = ui->ButtonOk;
    btnDeleteAccount = ui->btnDeleteAccount;
    btnNewAccount = ui->btnNewAccount;
    btnCreateAccount = ui->btnCreateAccount;
    btnCancelNewAccount = ui->btnCancelNewAccount;
    EditAccountName = ui->EditAccountName;
    EditDBName = ui->EditDBName;
    setWindowTitle(QStringLiteral("帐套管理"));

    DBGrid1 = new TDBGridEh(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetReadOnly(true);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setMinimumSize(520, 220);
    ui->gridLayout->addWidget(DBGrid1);

    // Both callers treat an empty function as a refused login, so a replacement must be callable
    // for creating or deleting to go on.
    ConfirmLogin = [] { return ShowLoginDialog(); };

    // The data set is bound and the table created before the edits are limited to that table's
    // columns.
    UseMaster();
    CreateAccountTable();
    LimitToColumn(EditAccountName, QLatin1String(coreschema::kAccountSets), QStringLiteral("AccountName"));
    LimitToColumn(EditDBName, QLatin1String(coreschema::kAccountSets), QStringLiteral("DataBaseName"));
    Account.RefreshAccountList();
    PageControlDBAccount->setCurrentWidget(TabAccountInfo);
    DBGrid1->SetDataSource(dmConnect->dsQvDBAccount.get());

    // A double click takes the same path as the OK button, with the same checks and question.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { ButtonOkClick(); });
    BindButtons(this, {
                          {"ButtonOk", "", "", [this](QWidget *) { ButtonOkClick(); }},
                          {"btnDeleteAccount", "", "", [this](QWidget *) { btnDeleteAccountClick(); }},
                          {"btnNewAccount", "", "",
                           [this](QWidget *) { PageControlDBAccount->setCurrentWidget(TabNewAccount); }},
                          {"btnCancelNewAccount", "", "",
                           [this](QWidget *) {
                               PageControlDBAccount->setCurrentWidget(TabAccountInfo);
                               TabAccountInfoShow();
                           }},
                          {"btnCreateAccount", "", "", [this](QWidget *) { btnCreateAccountClick(); }},
                      });
    // Connected after SetDataSource, because a Qt view gets a new selection model when its model
    // is replaced, and a connection to the old one would fall silent.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { ShowMemo(); });
    CreateTraceInfo(this);
}

TfrmDBAccountMgr::~TfrmDBAccountMgr()
{
    // The connection module may be gone before the window. While it exists, the grid is detached
    // first, since the grid itself is a child widget destroyed only after this body and must not
    // show a closed data set.
    if (dmConnect) {
        DBGrid1->SetDataSource(nullptr);
        dmConnect->adoQvDBAccount->Close();
    }
}

// Runs the query anew with its full text, whatever state the data set was in. DBMemo1 is a plain
// text box not bound to the field, so ShowMemo has to follow each reload.
void TfrmDBAccountMgr::ReopenList()
{
    TADOQuery *q = dmConnect->AccountQuery();
    q->Close();
    q->SQL.SetText(
        QStringLiteral(" select * from %1 order By AccountId ").arg(QLatin1String(coreschema::kAccountSets)));
    q->Open();
    ShowMemo();
}

// Refreshes an open data set in place and falls back to ReopenList for a closed one, since the
// constructor binds the data set without opening it.
void TfrmDBAccountMgr::RefreshList()
{
    UseMaster();
    TADOQuery *q = dmConnect->AccountQuery();
    if (q->Active())
        RefreshDataSet(q);
    else
        ReopenList();
    ShowMemo();
}

// A closed or empty data set has no row to read StrMemo from, so the box is cleared instead.
void TfrmDBAccountMgr::ShowMemo()
{
    TADOQuery *q = dmConnect->adoQvDBAccount.get();
    DBMemo1->setPlainText(q->Active() && !IsDataSetEmpty(q) ? q->FieldByName(QStringLiteral("StrMemo"))->AsString()
                                                            : QString());
}

// On false, Account still holds whatever set it held before, so callers must stop rather than use
// it. On true, anything typed on the creation page and copied into Account is overwritten.
bool TfrmDBAccountMgr::TakeCurrentRow()
{
    TADOQuery *q = dmConnect->adoQvDBAccount.get();
    if (!q->Active() || IsDataSetEmpty(q))
        return false;
    Account.LoadFromDataSet(q);
    return true;
}

void TfrmDBAccountMgr::CreateDefaultSet()
{
    // The very first set of an empty server: the server login of the connection settings.
    if (!AnyAccountExists() && !ServerLoginVerified())
        VerifyServerLogin(g_LoginParam.UserName, g_LoginParam.Password);
    Account.CreateDefaultAccountSet();
}

// Runs when the window opens, when the creation page is cancelled and after a set was created.
// ReopenList stands outside the guarded block, so the list is still loaded when a guarded step
// fails.
void TfrmDBAccountMgr::TabAccountInfoShow()
{
    RunGuarded([&] {
        Account.RefreshAccountList();
        if (!AnyAccountExists() &&
            QvAsk(QStringLiteral("系统没有帐套可供选择,是否创建默认帐套？"), TqvMsgButtons::YesNo))
            CreateDefaultSet();
    });
    ReopenList();
}

// With no sets at all it only offers the default one and stays open. Otherwise the selected set
// must have an existing database and be confirmed before it becomes current.
void TfrmDBAccountMgr::ButtonOkClick()
{
    if (!AnyAccountExists()) {
        if (QvAsk(QStringLiteral("系统没有帐套可供选择,是否创建默认帐套？"), TqvMsgButtons::YesNo)) {
            CreateDefaultSet();
            RefreshList();
        }
        return;
    }
    // Refreshed first, so that the choice is made from the table's present rows and not from what
    // was loaded earlier.
    RefreshList();
    if (!TakeCurrentRow())
        return;
    if (!DatabaseExists(Account.DataBaseName)) {
        QvTell(QStringLiteral("数据库 ") + Account.DataBaseName + QStringLiteral(" 已经不存在。"), TqvMsgIcon::Warning);
        // Only the list row goes, as there is no database left to drop. The window stays open for
        // another choice.
        dmConnect->adoQvDBAccount->Delete();
        ShowMemo();
        return;
    }
    if (!QvAsk(QStringLiteral("帐套名称：\"%1\"\r\n\r\n").arg(Account.AccountName) +
                   QStringLiteral("数据库名：\"%1\"\r\n\r\n").arg(Account.DataBaseName) +
                   QStringLiteral("要选择该帐套作为当前使用的帐套吗？"),
               TqvMsgButtons::YesNo))
        return;
    Account.MakeCurrent();
    accept();
}

// The trimmed inputs are checked in turn and the first failure ends the attempt with a balloon at
// its field. A name of three spaces trims to an empty string and is refused as missing.
void TfrmDBAccountMgr::btnCreateAccountClick()
{
    Account.AccountName = EditAccountName->text().trimmed();
    Account.DataBaseName = EditDBName->text().trimmed();
    Account.strMemo = Memo->toPlainText().trimmed();
    const auto balloon = [](QWidget *at, const QString &text) { ShowBalloon(at, text); };
    if (Account.AccountName.isEmpty())
        return balloon(EditAccountName, QStringLiteral("请输入要创建的帐套名称."));
    if (Account.DataBaseName.isEmpty())
        return balloon(EditDBName, QStringLiteral("请输入要创建的数据库名称。"));
    if (Account.AccountNameExists())
        return balloon(EditAccountName, QStringLiteral("帐套名称:\"%1\" 已经存在。").arg(Account.AccountName));
    if (Account.DatabaseListed())
        return balloon(EditDBName, QStringLiteral("数据库名称:\"%1\"已经存在.").arg(Account.DataBaseName));
    if (!QvAsk(QStringLiteral("确认创建这个帐套吗？\r\n\r\n\r\n") +
               QStringLiteral("帐套名称：%1\r\n").arg(Account.AccountName) +
               QStringLiteral("数据库：%1").arg(Account.DataBaseName)))
        return;
    // Where sets exist, an operator must log in and hold the right. On a server without any, the
    // server login is verified instead, unless that was done before.
    if (AnyAccountExists()) {
        // If the current set's database is gone, the row under the cursor is made the current set
        // before the login is asked for.
        if (!DatabaseExists(g_DbAccount.DataBaseName)) {
            ReopenList();
            if (TakeCurrentRow()) {
                g_DbAccount = Account;
                g_DbAccount.WriteCurrent();
                QvSyncMainUi();
            }
            // TakeCurrentRow has put an existing set into Account, so the inputs are read again
            // and the id copied from that row is cleared. Without this, CreateAccountSet would
            // work with the existing set's name and database.
            Account.AccountName = EditAccountName->text().trimmed();
            Account.DataBaseName = EditDBName->text().trimmed();
            Account.strMemo = Memo->toPlainText().trimmed();
            Account.AccountId = 0;
        }
        if (!ConfirmLogin || !ConfirmLogin())
            return;
        if (!g_LoginUser.CheckRight(QStringLiteral("NAccountManage"), QStringLiteral("帐套管理")))
            return;
    } else if (!ServerLoginVerified()) {
        VerifyServerLogin(g_LoginParam.UserName, g_LoginParam.Password);
    }
    // The wait cursor lives inside the lambda, so it covers the creation alone and is gone before
    // the page changes.
    const bool created = RunGuarded([this] {
        TqvWaitCursor wait;
        Account.CreateAccountSet();
    });
    if (!created)
        return; // stays on the creation page
    PageControlDBAccount->setCurrentWidget(TabAccountInfo);
    TabAccountInfoShow();
}

void TfrmDBAccountMgr::btnDeleteAccountClick()
{
    if (!AnyAccountExists()) {
        if (QvAsk(QStringLiteral("系统已经没有帐套可供选择,是否创建默认帐套？"), TqvMsgButtons::YesNo)) {
            CreateDefaultSet();
            RefreshList();
        }
        return;
    }
    if (!TakeCurrentRow())
        return;
    // Set by either branch once a row is gone, and read at the end to decide whether the current
    // set has to be chosen again.
    bool changed = false;
    if (!DatabaseExists(Account.DataBaseName)) {
        // The row is deleted before the message, which can still name the database because
        // TakeCurrentRow loaded it into Account.
        dmConnect->adoQvDBAccount->Delete();
        QvTell(QStringLiteral("数据库 ") + Account.DataBaseName + QStringLiteral(" 已经不存在。"), TqvMsgIcon::Warning);
        changed = true;
    } else if (ConfirmLogin && ConfirmLogin() &&
               g_LoginUser.CheckRight(QStringLiteral("NAccountManage"), QStringLiteral("帐套管理"))) {
        // The drop runs outside any transaction, after the login; a failed drop keeps the row.
        if (Account.DeleteAccountSet()) {
            changed = true;
            RefreshList();
            if (!AnyAccountExists() &&
                QvAsk(QStringLiteral("系统已经没有帐套可供选择,是否创建默认帐套？"), TqvMsgButtons::YesNo))
                CreateDefaultSet();
        }
    }
    // Brings in a default set created just above and settles the cursor before TakeCurrentRow
    // reads it.
    RefreshList();
    // A cancelled login or refused deletion changes nothing; after a deletion the set under the cursor
    // becomes the current one.
    if (changed && TakeCurrentRow()) {
        // An emptied list makes TakeCurrentRow return false, and g_DbAccount is then not written
        // here.
        g_DbAccount = Account;
        g_DbAccount.WriteCurrent();
        QvSyncMainUi();
    }
    QvProcessMessages();
}

// The flag governs the two buttons only. The question about a default set still comes when there
// are no sets.
void TfrmDBAccountMgr::Open(bool allowCreateDelete)
{
    btnNewAccount->setEnabled(allowCreateDelete);
    btnDeleteAccount->setEnabled(allowCreateDelete);
    TabAccountInfoShow();
}

bool ShowAccountSetManager(QWidget *owner, bool allowCreateDelete)
{
    // A second call while the window is open returns false, the same answer as a cancelled window.
    if (frmDBAccountMgr)
        return false;
    auto form = std::make_unique<TfrmDBAccountMgr>(owner);
    frmDBAccountMgr = form.get();
    form->Open(allowCreateDelete);
    const int result = form->exec();
    // Destroyed before pending events are processed, so the data set is closed and frmDBAccountMgr
    // is null by then.
    form.reset();
    QvProcessMessages();
    return result == QDialog::Accepted;
}

bool RunAccountSetAdministration(QWidget *owner)
{
    // Refused while a connection module exists, because this function builds its own for the run.
    if (!g_App || dmConnect)
        return false;
    // Raised before admin is constructed, so that the connection is made in this mode.
    g_App->SetEditionFlag(roSqlServerMaster);
    bool chosen = false;
    RunGuarded([&] {
        TdmConnect admin; // on the maintenance database
        ForgetServerLogin();
        ShowAccountSetManager(owner, true);
        // The current set decides, not the window's result: cancelling still gives true if that
        // set's database exists. An exception before this line leaves chosen false.
        chosen = DatabaseExists(g_DbAccount.DataBaseName);
    });
    // Back to the ordinary server mode.
    std::vector<int> kept;
    // The flags to keep are collected before clearing and raised again afterwards. With bits 1 and
    // 4 set beside roSqlServerMaster, kept becomes 1, 4. Only bits 0 to 13 are looked at, so a
    // flag above 13 would not be put back.
    for (int bit = 0; bit <= 13; ++bit)
        if (bit != roSqlServerMaster && g_App->HasRunOpt(bit))
            kept.push_back(bit);
    g_App->ClearEditionFlags();
    for (int bit : kept)
        g_App->SetEditionFlag(bit);
    // Forgotten a second time, so a server login verified during the administration run is not
    // carried into ordinary mode.
    ForgetServerLogin();
    return chosen;
}
