/*
 * Shows the commission applications of one stay or one team and lets the user add, change, delete
 * and print them; a second dialog takes the input for a single application. RewardJiLu first
 * carries the stay's key fields, which decide the title and the rows selected, and later serves as
 * the buffer for the current row. The entry dialog works on a record passed by reference and
 * writes to it only when the input passes its checks. Storing is left to the list window, which
 * inserts a new entry itself and hands the steps for a change or deletion to shared helpers.
 */
#include "cashier/forms/UfrmRewardApply.h"

#include "cashier/UqvMoneyInput.h"
#include "cashier/forms/UMemberLists.h"
#include "cashier/forms/URewardWindowParts.h"
#include "cashier/forms/UfrmSalesMan.h"
#include "cashier/forms/UqvCashierHelp.h"
#include "cashier/forms/ui_UfrmRewardApply.h"
#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/Uqvsqlfunc.h"
#include "core/forms/UFormKit.h"
#include "hotel/UHotelEnums.h"
#include "hotel/USQLOption.h"
#include "hotel/UStaySchema.h"
#include "platform/Exception.h"
#include "platform/db/UADODataSet.h"
#include "reports/UPRewardJiLu.h"
#include "ui/UDBCtrls.h"
#include "ui/UDBGridEh.h"
#include "ui/Uqvcontrolsfunc.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmRewardApply::TfrmRewardApply(QWidget *owner, const TRoomOption &stay)
    : QDialog(owner), ui(std::make_unique<Ui::TfrmRewardApply>()), m_stay(stay)
{
    // The order matters from here on: AssignStay fills the fields that the title and LoadList
    // read, and BuildList receives the still empty tbRewardJiLu pointer that LoadList
    // dereferences.
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmRewardApply"));
    setWindowTitle(QStringLiteral("销售员提成申请"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    ui->PanelButtons->setTitle(QStringLiteral("销售员提成申请"));
    DBGridEhRewardJiLu = ui->DBGridEhRewardJiLu;
    tbnRefresh = ui->tbnRefresh;
    tbnAddApply = ui->tbnAddApply;
    tbnModifyApply = ui->tbnModifyApply;
    tbnDeleteApply = ui->tbnDeleteApply;
    tbnPrint = ui->tbnPrint;
    tbnSalesMan = ui->tbnSalesMan;
    tbnHelp = ui->tbnHelp;
    tbnClose = ui->tbnClose;

    RewardJiLu.AssignStay(m_stay);
    // A team number above zero makes this a team window. With Tuandui_id 12 the title shows the
    // guest party and team 12; with 0 it shows the stay number, the room and the party.
    if (RewardJiLu.Tuandui_id > 0)
        ui->tbnTitle->setText(QStringLiteral("接待对象:") + RewardJiLu.JDDX + QStringLiteral("    团队编号:") +
                              QString::number(RewardJiLu.Tuandui_id));
    else
        ui->tbnTitle->setText(QStringLiteral("流水号:") + QString::number(RewardJiLu.djlsh) +
                              QStringLiteral("   房间号:") + RewardJiLu.RoomNum + QStringLiteral("   接待对象:") +
                              RewardJiLu.JDDX);

    // The last argument gives the list the same handler as the modify button.
    rewardwin::BuildList({DBGridEhRewardJiLu, ui->DBMemo1, ui->ToolBar1, ui->Splitter1, ui->mainLayout}, tbRewardJiLu,
                         dsRewardJiLu, &SetRewardJiLuCaptions, &SetupRewardJiLuGrid, [this] { tbnModifyApplyClick(); });
    LoadList();

    // Refresh goes through RefreshDataSet and not LoadList, so the selection made at opening is
    // not built again from RewardJiLu, which may by then hold another row's data.
    BindButtons(this,
                {
                    {"tbnRefresh", "", "", [this](QWidget *) { RefreshDataSet(tbRewardJiLu.get()); }},
                    {"tbnAddApply", "", "", [this](QWidget *) { tbnAddApplyClick(); }},
                    {"tbnModifyApply", "", "", [this](QWidget *) { tbnModifyApplyClick(); }},
                    {"tbnDeleteApply", "", "", [this](QWidget *) { tbnDeleteApplyClick(); }},
                    {"tbnPrint", "", "", [this](QWidget *) { tbnPrintClick(); }},
                    {"tbnSalesMan", "", "", [this](QWidget *) { ShowSalesMen(this); }},
                    {"tbnHelp", "", "", [](QWidget *) { ShowCashierHelp(QStringLiteral("RewardApplyAndAudit")); }},
                    {"tbnClose", "", "", [this](QWidget *) { close(); }},
                });
    CreateTraceInfo(this);
}

TfrmRewardApply::~TfrmRewardApply()
{
    // The grid and the memo are child widgets, destroyed by the QDialog base after this class's
    // members. They would outlive the query and the data source, so the list is released here
    // while everything still exists.
    rewardwin::ReleaseList(DBGridEhRewardJiLu, ui->DBMemo1, tbRewardJiLu.get());
}

QString TfrmRewardApply::Title() const
{
    return ui->tbnTitle->text();
}

void TfrmRewardApply::LoadList()
{
    // Closed first because the SQL text and its parameter are about to be replaced. Both
    // selections sort by application time, oldest first, which tbnAddApplyClick relies on.
    tbRewardJiLu->Close();
    // Team applications are stored with djlsh 0, so a search by stay number would miss them; they
    // are found by the team number alone.
    if (RewardJiLu.Tuandui_id > 0) {
        tbRewardJiLu->SQL.SetText(QStringLiteral(" select * from %1 where Tuandui_id= :Tuandui_id order by djTime ")
                                      .arg(QLatin1String(stayschema::kRewardClaims)));
        tbRewardJiLu->Parameters.ParamByName(QStringLiteral("Tuandui_id"))->Value = RewardJiLu.Tuandui_id;
    } else {
        tbRewardJiLu->SQL.SetText(QStringLiteral(" select * from %1 where djlsh= :djlsh order by djTime ")
                                      .arg(QLatin1String(stayschema::kRewardClaims)));
        tbRewardJiLu->Parameters.ParamByName(QStringLiteral("djlsh"))->Value = RewardJiLu.djlsh;
    }
    tbRewardJiLu->Open();
}

int TfrmRewardApply::LoadCurrent()
{
    // Overwrites RewardJiLu with the current row. Callers take a result of zero or less as no
    // usable row and stop.
    return rewardwin::LoadCurrentApplication(tbRewardJiLu.get(), RewardJiLu);
}

void TfrmRewardApply::tbnAddApplyClick()
{
    if (!tbRewardJiLu->Active())
        return;
    // A copy, so cancelling the dialog leaves RewardJiLu as it was.
    TRewardJiLu entry = RewardJiLu;
    // RewardJiLu may hold the row last loaded for a change or a print; the stay's own fields are
    // put back before a new application is made.
    entry.AssignStay(m_stay);
    TfrmRewardModify dialog(this, entry, 0);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The dialog has already written the confirmed values into entry. RewardJiLu takes them only
    // after the insert, so an exception there leaves it unchanged.
    entry.Insert();
    RewardJiLu = entry;
    RefreshDataSet(tbRewardJiLu.get());
    // The list is sorted by djTime and the new entry carries the server time of its confirmation,
    // so it normally stands last.
    tbRewardJiLu->Last();
}

void TfrmRewardApply::tbnModifyApplyClick()
{
    // The helper gets the dialog and the storing step as callbacks. The first returns true only
    // for an accepted dialog, and mode 1 fills the inputs from the entry.
    rewardwin::ModifyApplication(
        tbRewardJiLu.get(), RewardJiLu, QStringLiteral("，已经不允许修改该记录！"),
        [this](TRewardJiLu &entry) {
            TfrmRewardModify dialog(this, entry, 1);
            return dialog.exec() == QDialog::Accepted;
        },
        [](int id, TRewardJiLu &entry) { ModifyRewardClaim(id, entry); });
}

void TfrmRewardApply::tbnDeleteApplyClick()
{
    rewardwin::DeleteApplication(tbRewardJiLu.get(), RewardJiLu, QStringLiteral("，已经不允许删除该记录！"),
                                 [](int id) { DeleteRewardClaim(id); });
}

void TfrmRewardApply::tbnPrintClick()
{
    if (LoadCurrent() <= 0)
        return;
    // The option is built from the loaded row's team and stay numbers, so the row must be loaded
    // first.
    const TSQLOption option = rewardwin::ApplicationFormOption(QLatin1String(stayschema::kRewardClaims),
                                                               RewardJiLu.Tuandui_id, true, RewardJiLu.djlsh);
    // The lambda refers to the local option, so it has to run before this method returns. Report
    // kind 0 is the application form; the audit window uses 1 for its list.
    rewardwin::PreviewHidden(this, [&] { PreviewRewardJiLu(this, 0, option); });
}

void ShowFrmRewardApply(QWidget *owner, const TRoomOption &stay)
{
    // The right is checked before the window is built, so without it no query is opened.
    if (!g_LoginUser.CheckRight(QStringLiteral("RewardApply"), QStringLiteral("申请提成")))
        return;
    TfrmRewardApply form(owner, stay);
    form.exec();
}

// --- the application dialog --------------------------------------------------------------------------------

TfrmRewardModify::TfrmRewardModify(QWidget *owner, TRewardJiLu &claim, int mode) : QDialog(owner), m_claim(claim)
{
    // The caller's record is only read here; btnOkClick writes it.
    setObjectName(QStringLiteral("frmRewardModify"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(this);
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelApply"));
    auto *form = new QFormLayout(panel);
    ComboBoxRewarder = new QComboBox(panel);
    ComboBoxRewarder->setObjectName(QStringLiteral("ComboBoxRewarder"));
    // Editable, so a name that is not among the salesmen can be typed too.
    ComboBoxRewarder->setEditable(true);
    ComboBoxRewarder->setMinimumWidth(180);
    EditReward = new QLineEdit(panel);
    EditReward->setObjectName(QStringLiteral("EditReward"));
    InstallMoneyKeyFilter(EditReward);
    Memo = new QPlainTextEdit(panel);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setMaximumHeight(80);
    form->addRow(QStringLiteral("提成人员"), ComboBoxRewarder);
    form->addRow(QStringLiteral("提成金额"), EditReward);
    form->addRow(QStringLiteral("备注"), Memo);
    // Ties the name box to the Rewarder column; CheckColumnBoxes in btnOkClick tests it before the
    // entry is accepted.
    LimitToColumn(ComboBoxRewarder, QLatin1String(stayschema::kRewardClaims),
                  QLatin1String(stayschema::rewardcol::Rewarder));
    layout->addWidget(panel);
    const rewardwin::TDialogButtons buttons = rewardwin::AddDialogButtons(this, layout, [this] { btnOkClick(); });
    btnOk = buttons.Ok;
    btnCancel = buttons.Cancel;

    QStringList names;
    FillSalesManNames(names);
    // Filling an empty combo box makes its first item current. The current text is therefore set
    // afterwards, and a new application gets an empty one so that the first salesman is not taken
    // by accident.
    ComboBoxRewarder->addItems(names);
    if (mode == 0) {
        setWindowTitle(QStringLiteral("加提成申请"));
        ComboBoxRewarder->setCurrentText(QString());
    } else {
        setWindowTitle(QStringLiteral("修改提成申请"));
        ComboBoxRewarder->setCurrentText(m_claim.Rewarder);
        // Two decimals, as btnOkClick parses them: 1250.5 is shown as 1250.50.
        EditReward->setText(QString::number(m_claim.Reward, 'f', 2));
        Memo->setPlainText(m_claim.strMemo);
    }
}

void TfrmRewardModify::btnOkClick()
{
    QString amountText = EditReward->text().trimmed();
    // An empty amount counts as 0. It passes the parser and is refused further down with the
    // message for a zero amount, not with a format error.
    if (amountText.isEmpty())
        amountText = QStringLiteral("0");
    const TqvMoneyInput amount = ParseMoneyInput(amountText, 2);
    if (!amount.Ok()) {
        EditReward->setFocus();
        // Thrown before m_claim is touched and before accept, so the caller's record keeps its old
        // values.
        throw Exception(MoneyInputMessage(amount.Error, QString(), 2));
    }
    // All values are collected in a copy. Each refusal below returns with the dialog still open
    // and the caller's record unchanged.
    TRewardJiLu entry = m_claim;
    entry.Rewarder = ComboBoxRewarder->currentText();
    entry.Reward = amount.Value;
    entry.strMemo = Memo->toPlainText();
    // Time, operator and state are set anew on a change as well as on a new application, so a
    // changed entry also goes back to state 0.
    entry.djTime = dmConnect->GetServerTime();
    entry.djYuan = g_LoginUser.GetOperatorIdOrName();
    entry.RewardState = 0;
    // A team's application belongs to no single stay; LoadList finds it by Tuandui_id.
    if (entry.Tuandui_id > 0) {
        entry.djlsh = 0;
        entry.RoomNum.clear();
    }
    if (entry.Rewarder.trimmed().isEmpty()) {
        QvTell(QStringLiteral("提成人员不能为空。 "));
        return;
    }
    if (const TqvRefusal tooLong = CheckColumnBoxes(this); tooLong.IsRefused())
        return ShowRefusal(this, tooLong);
    if (entry.Reward == 0) {
        QvTell(QStringLiteral("提成金额不能为零。 "));
        return;
    }
    // A commission is money paid to the salesman: a negative amount is refused.
    if (entry.Reward < 0) {
        QvTell(QStringLiteral("提成金额必须大于零。 "));
        return;
    }
    // The only write to the caller's record. It comes before accept, so the values are in place
    // when exec returns.
    m_claim = entry;
    accept();
}
