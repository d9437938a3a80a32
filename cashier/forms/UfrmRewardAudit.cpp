/*
 * Lists commission applications by salesman, period and state, and lets the auditor change a
 * state, look at the stay or team behind a row and print. BuildFilter turns the condition controls
 * into SqlOption, which feeds both the list query and the list report. Actions on a single row
 * first load it into RewardJiLu and stop if there is none. The state dialog writes its result
 * straight into RewardJiLu, so the audit keeps a copy of the loaded values and passes both on for
 * storing.
 */
#include "cashier/forms/UfrmRewardAudit.h"

#include "cashier/forms/UMemberLists.h"
#include "cashier/forms/URewardWindowParts.h"
#include "cashier/forms/UqvCashierHelp.h"
#include "cashier/forms/ui_UfrmRewardAudit.h"
#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/Uqvsqlfunc.h"
#include "core/forms/UFormKit.h"
#include "hotel/UHotelEnums.h"
#include "hotel/URoomOption.h"
#include "hotel/UStaySchema.h"
#include "hotel/UTuanDuiInfo.h"
#include "hotel/forms/UHotelWindowLinks.h"
#include "platform/Exception.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UDbFormat.h"
#include "reports/UPRewardJiLu.h"
#include "ui/UDBCtrls.h"
#include "ui/UDBGridEh.h"
#include "ui/Uqvmdichildmgr.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Refers to the window opened last; older windows stay open without being tracked here. A QPointer
// turns null by itself when its widget is destroyed.
QPointer<TfrmRewardAudit> frmRewardAudit;
} // namespace

TfrmRewardAudit::TfrmRewardAudit(QWidget *owner) : QWidget(owner), ui(std::make_unique<Ui::TfrmRewardAudit>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmRewardAudit"));
    // Closing destroys the window, so a pointer returned by ShowFrmRewardAudit must not be used
    // after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("销售员提成审核"));
    ComboBoxRewarderSelect = ui->ComboBoxRewarderSelect;
    // Selection only: BuildFilter goes by the item's index, which typed text would not change
    // reliably.
    ComboBoxRewarderSelect->setEditable(false);
    DatePickerFrom = ui->DatePickerFrom;
    DatePickerTo = ui->DatePickerTo;
    CheckListBoxAudit = ui->CheckListBoxAudit;
    DBGridEh1 = ui->DBGridEh1;
    tbnQuery = ui->tbnQuery;
    tbnAudit = ui->tbnAudit;
    tbnSaleInfo = ui->tbnSaleInfo;
    tbnPrnApply = ui->tbnPrnApply;
    tbnReport = ui->tbnReport;
    tbnHelp = ui->tbnHelp;
    tbnClose = ui->tbnClose;

    // The list gets the same handler as the audit button.
    rewardwin::BuildList({DBGridEh1, ui->DBMemo1, ui->ToolBar1, ui->Splitter1, ui->mainLayout}, tbRewardJiLu,
                         dsRewardJiLu, &SetRewardJiLuCaptions, &SetupRewardJiLuGrid, [this] { tbnAuditClick(); });

    QStringList names;
    FillRewarderNames(names);
    // m_building is still true while the conditions are set up; it is cleared only once the
    // buttons are bound as well.
    rewardwin::SetUpAuditConditions({ComboBoxRewarderSelect, DatePickerFrom, DatePickerTo, CheckListBoxAudit},
                                    QStringLiteral("所有提成人员"), names, g_SalesRewardStatDesc, m_building,
                                    [this] { tbnQueryClick(); });
    BindButtons(this,
                {
                    {"tbnQuery", "", "", [this](QWidget *) { tbnQueryClick(); }},
                    {"tbnAudit", "", "", [this](QWidget *) { tbnAuditClick(); }},
                    {"tbnSaleInfo", "", "", [this](QWidget *) { tbnSaleInfoClick(); }},
                    {"tbnPrnApply", "", "", [this](QWidget *) { tbnPrnApplyClick(); }},
                    {"tbnReport", "", "", [this](QWidget *) { tbnReportClick(); }},
                    {"tbnHelp", "", "", [](QWidget *) { ShowCashierHelp(QStringLiteral("RewardApplyAndAudit")); }},
                    {"tbnClose", "", "", [this](QWidget *) { CloseCashierWindow(this); }},
                });
    m_building = false;
    CreateTraceInfo(this);
    SetAsMDIChildForm(this);
}

TfrmRewardAudit::~TfrmRewardAudit()
{
    // The child widgets are destroyed by the QWidget base after the query and the data source, so
    // the list is released while both still exist.
    rewardwin::ReleaseList(DBGridEh1, ui->DBMemo1, tbRewardJiLu.get());
    // A newer window may have taken the pointer over; closing an older one must leave it alone.
    if (frmRewardAudit == this)
        frmRewardAudit = nullptr;
}

void TfrmRewardAudit::BuildFilter()
{
    // Index 0 is the entry for all salesmen. No selection gives -1 and is treated the same way, so
    // only an index from 1 up narrows the query to one name.
    const bool one = ComboBoxRewarderSelect->currentIndex() > 0;
    const QString rewarder = ComboBoxRewarderSelect->currentText();
    const QString table = QLatin1String(stayschema::kRewardClaims);
    // Both texts leave the period open as :fromtime and :totime; the one for a single salesman has
    // :Rewarder as well. The name goes in as a parameter and not as part of the SQL text.
    QString sql = one ? QStringLiteral(" select * from %1  where  Rewarder = :Rewarder  and    djTime between "
                                       ":fromtime and :totime ")
                            .arg(table)
                      : QStringLiteral(" select * from %1  where djTime between :fromtime and :totime").arg(table);
    rewardwin::TAuditFilter filter;
    filter.select = sql;
    filter.stateColumn = QStringLiteral("RewardState");
    // The key is set only when the SQL contains its placeholder, and keyName must match the name
    // used there.
    if (one) {
        filter.keyName = QStringLiteral("Rewarder");
        filter.keyValue = rewarder;
    }
    filter.who = one ? QStringLiteral("提成人员: ") + rewarder : QStringLiteral("提成人员: 所有提成人员");
    filter.periodCaption = QStringLiteral("提成申请时间");
    SqlOption = rewardwin::BuildAuditOption(filter, CheckListBoxAudit, g_SalesRewardStatDesc, DatePickerFrom->date(),
                                            DatePickerTo->date());
}

void TfrmRewardAudit::tbnQueryClick()
{
    // SqlOption is built again for each query, so it follows the controls as they stand now.
    BuildFilter();
    rewardwin::ReopenAuditList(tbRewardJiLu.get(), SqlOption);
}

int TfrmRewardAudit::LoadCurrent()
{
    return rewardwin::LoadCurrentApplication(tbRewardJiLu.get(), RewardJiLu);
}

void TfrmRewardAudit::tbnAuditClick()
{
    const int id = LoadCurrent();
    if (id <= 0)
        return;
    // State 3 is final, so the row is turned away before the dialog opens.
    if (RewardJiLu.RewardState == 3) {
        QvTell(QStringLiteral("该提成已经兑现，已经不再允许修改！"));
        return;
    }
    // The dialog changes RewardJiLu itself. This copy keeps the values as loaded, and
    // AuditRewardClaim receives both the old and the new record.
    const TRewardJiLu loaded = RewardJiLu;
    TfrmRewardStateSet dialog(this, RewardJiLu);
    // The dialog writes only after its question is confirmed, so a cancel leaves RewardJiLu equal
    // to the loaded row.
    if (dialog.exec() != QDialog::Accepted)
        return;
    rewardwin::StoreAudit(tbRewardJiLu.get(), RewardJiLu, loaded, [&] { AuditRewardClaim(id, loaded, RewardJiLu); });
}

void TfrmRewardAudit::tbnSaleInfoClick()
{
    if (LoadCurrent() <= 0)
        return;
    const QPoint at = BelowLeft(tbnSaleInfo);
    TRoomOption stay;
    // Team number 0 means an application for a single stay. It is looked for among the stays in
    // house first, then among those checked out; if it is in neither, nothing is shown.
    if (RewardJiLu.Tuandui_id == 0) {
        if (IsStayInHouse(RewardJiLu.djlsh)) {
            // The table has to match the test just made, as the two kinds of stay are read from
            // different ones.
            stay.LoadByDjlsh(RewardJiLu.djlsh, QLatin1String(stayschema::kInHouse));
            HotelWindowLinks().ShowRoomHint(stay, true, at);
        } else if (IsStayCheckedOut(RewardJiLu.djlsh)) {
            stay.LoadByDjlsh(RewardJiLu.djlsh, QLatin1String(stayschema::kCheckedOut));
            HotelWindowLinks().ShowCheckedOutHint(stay, 1, at);
        }
        return;
    }
    // For a team only its number and guest party are filled in; the rest of stay keeps its
    // defaults.
    stay.Tuandui_id = RewardJiLu.Tuandui_id;
    stay.JDDX = RewardJiLu.JDDX;
    rewardwin::ShowTeamApplicationHint(stay, at);
}

void TfrmRewardAudit::tbnPrnApplyClick()
{
    if (LoadCurrent() <= 0)
        return;
    // The same option as in the application window: one form for the loaded row's team or stay.
    const TSQLOption option = rewardwin::ApplicationFormOption(QLatin1String(stayschema::kRewardClaims),
                                                               RewardJiLu.Tuandui_id, true, RewardJiLu.djlsh);
    PreviewRewardJiLu(this, 0, option);
}

void TfrmRewardAudit::tbnReportClick()
{
    // With no rows in the list there is no report.
    if (IsDataSetEmpty(tbRewardJiLu.get()))
        return;
    // Built again from the controls, so the report uses the conditions set at this moment, even if
    // they differ from those of the last query. Report kind 1 is the list.
    BuildFilter();
    PreviewRewardJiLu(this, 1, SqlOption);
}

TfrmRewardAudit *ShowFrmRewardAudit(QWidget *owner)
{
    // An open window is not reused; the pointer simply moves on to the new one.
    frmRewardAudit = new TfrmRewardAudit(owner);
    frmRewardAudit->show();
    // The query runs after show, so the window is already visible. The lambda needs no capture
    // because the pointer is a namespace variable.
    RunGuarded([] { frmRewardAudit->tbnQueryClick(); });
    return frmRewardAudit;
}

// --- the state dialog --------------------------------------------------------------------------------------

TfrmRewardStateSet::TfrmRewardStateSet(QWidget *owner, TRewardJiLu &claim) : QDialog(owner), m_claim(claim)
{
    // This group is built first because BuildAuditDialog takes it as content for the dialog's
    // frame.
    auto *apply = new QGroupBox(QStringLiteral("提成申请"), this);
    auto *al = new QVBoxLayout(apply);
    lblRewarder = new QLabel(QStringLiteral("提成人员: ") + claim.Rewarder, apply);
    lblRewarder->setObjectName(QStringLiteral("lblRewarder"));
    // The pattern groups thousands and keeps two decimals: 1250.5 becomes ￥1,250.50.
    lblReward = new QLabel(
        QStringLiteral("提成金额: ") + dbfmt::FormatFloat(QStringLiteral("￥###,###,###,##0.00"), claim.Reward), apply);
    lblReward->setObjectName(QStringLiteral("lblReward"));
    al->addWidget(lblRewarder);
    al->addWidget(lblReward);
    Memo = new QPlainTextEdit(apply);
    Memo->setObjectName(QStringLiteral("Memo"));
    // The applicant's remark can be edited here, and btnOkClick stores the whole text back.
    Memo->setPlainText(claim.strMemo);
    Memo->setMaximumHeight(80);
    al->addWidget(Memo);
    // The heading names the team if there is a team number, otherwise the stay and room. The list
    // of states starts from the claim's present state.
    const rewardwin::TAuditDialogFrame frame = rewardwin::BuildAuditDialog(
        this, "frmRewardStateSet", QStringLiteral("审核提成申请"),
        claim.Tuandui_id > 0
            ? QStringLiteral("接待对象: ") + claim.JDDX + QStringLiteral(" 团队编号:") +
                  QString::number(claim.Tuandui_id)
            : QStringLiteral("流水号: ") + QString::number(claim.djlsh) + QStringLiteral(" 房间号: ") + claim.RoomNum,
        {apply}, "ListBoxAudit", g_SalesRewardStatDesc, claim.RewardState, [this] { btnOkClick(); });
    tbnTitle = frame.Title;
    ListBoxAudit = frame.States;
    btnOk = frame.Buttons.Ok;
    btnCancel = frame.Buttons.Cancel;
}

void TfrmRewardStateSet::btnOkClick()
{
    // The row number is itself the state value, so the order of the list must match the states.
    // Without a selection the row is -1 and nothing happens.
    const int state = ListBoxAudit->currentRow();
    if (state < 0)
        return;
    // State 3 gets its own warning, because tbnAuditClick refuses the row from then on. Any other
    // choice names the present and the new state: going from 0 to 1 shows the names of both.
    const QString question = state == 3 ? QStringLiteral("\r\n将审核状态改为:'") + rewardwin::SalesRewardStateName(3) +
                                              QStringLiteral("'后系统将视为永久状态，不允许再做修改！") +
                                              QStringLiteral("\r\n\r\n确认要将审核状态改为:'") +
                                              rewardwin::SalesRewardStateName(3) + QStringLiteral("' 吗？")
                                        : QStringLiteral("\r\n该申请当前审核状态为:'") +
                                              rewardwin::SalesRewardStateName(m_claim.RewardState) +
                                              QStringLiteral("'，") + QStringLiteral("\r\n\r\n确认要将审核状态改为:'") +
                                              rewardwin::SalesRewardStateName(state) + QStringLiteral("' 吗？");
    // A refusal returns to the open dialog with m_claim untouched, so another state can be chosen.
    if (!QvAsk(question, TqvMsgButtons::OkCancel, TqvMsgIcon::Question))
        return;
    // m_claim is the caller's record; from here on its former values exist only in the copy made
    // by tbnAuditClick.
    m_claim.RewardState = state;
    m_claim.AuditTime = dmConnect->GetServerTime();
    m_claim.Auditer = g_LoginUser.GetOperatorIdOrName();
    m_claim.strMemo = Memo->toPlainText();
    // Keeps the rule of the entry dialog that a team's application carries no stay number or room.
    if (m_claim.Tuandui_id > 0) {
        m_claim.djlsh = 0;
        m_claim.RoomNum.clear();
    }
    accept();
}
