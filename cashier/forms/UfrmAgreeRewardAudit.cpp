/*
 * Lists rebate applications by member, period and audit state and lets an operator decide on them.
 * BuildFilter turns the condition controls into SqlOption, which tbnQueryClick opens in the grid
 * and tbnReportClick hands to the report. Row commands first call LoadCurrent, which puts the
 * current row into AgreeReward. The decision is made in TfrmAgreeRewardAuditStateSet on a copy
 * that is written back on confirmation; the window then stores it together with the values loaded
 * before. While m_building is set, condition changes made by code do not start a query.
 */
#include "cashier/forms/UfrmAgreeRewardAudit.h"

#include "cashier/forms/UMemberLists.h"
#include "cashier/forms/URewardWindowParts.h"
#include "cashier/forms/UfrmAgreePointsInfo.h"
#include "cashier/forms/UqvCashierHelp.h"
#include "cashier/forms/ui_UfrmAgreeRewardAudit.h"
#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/Uqvsqlfunc.h"
#include "core/forms/UFormKit.h"
#include "hotel/UAgreementSchema.h"
#include "hotel/UHotelEnums.h"
#include "hotel/URoomOption.h"
#include "hotel/UTuanDuiInfo.h"
#include "hotel/forms/UHotelWindowLinks.h"
#include "platform/Exception.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UDbFormat.h"
#include "reports/UPAgreeReward.h"
#include "ui/UDBCtrls.h"
#include "ui/UDBGridEh.h"
#include "ui/Uqvblocking.h"
#include "ui/Uqvmdichildmgr.h"

#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Turns null by itself when the window is closed and deletes itself.
QPointer<TfrmAgreeRewardAudit> frmAgreeRewardAudit;
} // namespace

TfrmAgreeRewardAudit::TfrmAgreeRewardAudit(QWidget *owner)
    : QWidget(owner), ui(std::make_unique<Ui::TfrmAgreeRewardAudit>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmAgreeRewardAudit"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("会员返点审核"));
    ComboBoxAgreeCodeSelect = ui->ComboBoxAgreeCodeSelect;
    DatePickerFrom = ui->DatePickerFrom;
    DatePickerTo = ui->DatePickerTo;
    CheckListBoxAudit = ui->CheckListBoxAudit;
    DBGridEhRewardJiLu = ui->DBGridEhRewardJiLu;
    btnSelectAgree = ui->btnSelectAgree;
    tbnQuery = ui->tbnQuery;
    tbnAudit = ui->tbnAudit;
    tbnPointsInfo = ui->tbnPointsInfo;
    tbnZhuSuInfo = ui->tbnZhuSuInfo;
    tbnPrnApply = ui->tbnPrnApply;
    tbnReport = ui->tbnReport;
    tbnCleanReward = ui->tbnCleanReward;
    tbnHelp = ui->tbnHelp;
    tbnClose = ui->tbnClose;
    // The grid and its query are built before the conditions, whose change callback runs a query
    // on them.
    SetUpRewardGrid();
    FillConditions();
    BindCommands();
    // From here on a changed condition queries again. The first query is not run here but by
    // ShowFrmAgreeRewardAudit, once the window is shown.
    m_building = false;
    CreateTraceInfo(this);
    SetAsMDIChildForm(this);
}

// The reward records (the window's own query) in the grid and the memo of the current one.
void TfrmAgreeRewardAudit::SetUpRewardGrid()
{
    rewardwin::BuildList({DBGridEhRewardJiLu, ui->DBMemo1, ui->ToolBar1, ui->Splitter1, ui->mainLayout}, adoAgreeReward,
                         dsAgreeReward, &SetAgreeRewardCaptions, &SetupAgreeRewardGrid, [this] { tbnAuditClick(); });
    // While the points window shows, a click on a row shows that row's member.
    DBGridEhRewardJiLu->OnCellClick = [this](TColumnEh *) {
        if (!FrmAgreePointsInfo() || !FrmAgreePointsInfo()->isVisible())
            return;
        RunGuarded([this] {
            // LoadCurrent overwrites the record the open points window refers to, and showing
            // replaces that window, so its labels match the clicked row. The offset of 20 pixels
            // keeps the new window from opening right under the mouse.
            if (LoadCurrent() > 0)
                ShowFrmAgreePointsInfo(this, &AgreeReward, QCursor::pos() + QPoint(20, 20));
        });
    };
}

// The conditions: every member code, today's dates, every audit state; a changed one queries again (not
// while the window is being built).
void TfrmAgreeRewardAudit::FillConditions()
{
    QStringList codes;
    g_SqlFunc->QueryStrings(
        QStringLiteral(" select distinct AgreementCode from %1 ").arg(QLatin1String(agreementschema::kCustomers)) +
            QStringLiteral(" Order By AgreementCode "),
        QStringLiteral("AgreementCode"), codes);
    // btnSelectAgreeClick searches the list for a trimmed code. With padding left on, the search
    // would miss the entry and the code would be listed twice.
    for (QString &c : codes)
        c = c.trimmed();
    // The entry for all members is the combo's first one; BuildFilter relies on that position.
    rewardwin::SetUpAuditConditions({ComboBoxAgreeCodeSelect, DatePickerFrom, DatePickerTo, CheckListBoxAudit},
                                    QStringLiteral("所有会员"), codes, g_AgreeAuditStateDesc, m_building,
                                    [this] { tbnQueryClick(); });
}

void TfrmAgreeRewardAudit::BindCommands()
{
    BindButtons(this, {
                          {"btnSelectAgree", "", "", [this](QWidget *) { btnSelectAgreeClick(); }},
                          {"tbnQuery", "", "", [this](QWidget *) { tbnQueryClick(); }},
                          {"tbnAudit", "", "", [this](QWidget *) { tbnAuditClick(); }},
                          {"tbnPointsInfo", "", "", [this](QWidget *) { tbnPointsInfoClick(); }},
                          {"tbnZhuSuInfo", "", "", [this](QWidget *) { tbnZhuSuInfoClick(); }},
                          {"tbnPrnApply", "", "", [this](QWidget *) { tbnPrnApplyClick(); }},
                          {"tbnReport", "", "", [this](QWidget *) { tbnReportClick(); }},
                          {"tbnCleanReward", "", "", [this](QWidget *) { tbnCleanRewardClick(); }},
                          {"tbnHelp", "", "", [](QWidget *) { ShowCashierHelp(QStringLiteral("AgreeRewardAudit")); }},
                          {"tbnClose", "", "", [this](QWidget *) { CloseCashierWindow(this); }},
                      });
}

TfrmAgreeRewardAudit::~TfrmAgreeRewardAudit()
{
    // The points window refers to this window's AgreeReward, so it goes first. Then grid and memo
    // are released from the query, which is destroyed before those child widgets are.
    CloseFrmAgreePointsInfo();
    rewardwin::ReleaseList(DBGridEhRewardJiLu, ui->DBMemo1, adoAgreeReward.get());
    if (frmAgreeRewardAudit == this)
        frmAgreeRewardAudit = nullptr;
}

// Reads the controls into SqlOption and also resets AgreeCustomer and the member fields of
// AgreeReward. It runs before each query and each list report, so both follow the same rules.
void TfrmAgreeRewardAudit::BuildFilter()
{
    // A typed code can leave the index at 0, so the text is compared too. Index 0 with its own
    // text means all members; index 0 with the text A100 means the one member A100.
    const bool oneMember = ComboBoxAgreeCodeSelect->currentIndex() != 0 ||
                           ComboBoxAgreeCodeSelect->currentText() != ComboBoxAgreeCodeSelect->itemText(0);
    const QString code = ComboBoxAgreeCodeSelect->currentText().trimmed();
    QString sql;
    if (oneMember) {
        sql = QStringLiteral(" select * from %1 ").arg(QLatin1String(agreementschema::kRewards)) +
              QStringLiteral(" where  AgreementCode = :AgreementCode ") +
              QStringLiteral(" and  djTime between :fromtime and :totime ");
        AgreeCustomer.Clear();
        if (!AgreeCustomer.LoadByCode(code)) {
            QvTell(QStringLiteral("编号为 %1 的会员(协议)客户不存在。").arg(code), TqvMsgIcon::Warning);
            // An unknown code only warns. It is put back after the failed load and the query still
            // runs with it, so applications whose customer record is gone can be listed.
            AgreeCustomer.AgreementCode = code;
        }
    } else {
        sql = QStringLiteral(" select * from %1 ").arg(QLatin1String(agreementschema::kRewards)) +
              QStringLiteral(" where djTime between :fromtime and :totime");
        AgreeCustomer.Clear();
        AgreeCustomer.JDDX = QStringLiteral("所有会员");
    }
    AgreeReward.AgreementCode = AgreeCustomer.AgreementCode;
    AgreeReward.JDDX = AgreeCustomer.JDDX;
    rewardwin::TAuditFilter filter;
    filter.select = sql;
    filter.stateColumn = QStringLiteral("AuditState");
    // The key parameter is set only for one member, because the statement for all members has no
    // :AgreementCode to bind.
    if (oneMember) {
        filter.keyName = QStringLiteral("AgreementCode");
        filter.keyValue = code;
    }
    filter.who = oneMember ? QStringLiteral("会员编号: ") + code : QStringLiteral("会员编号: 所有会员");
    filter.periodCaption = QStringLiteral("返点申请时间");
    SqlOption = rewardwin::BuildAuditOption(filter, CheckListBoxAudit, g_AgreeAuditStateDesc, DatePickerFrom->date(),
                                            DatePickerTo->date());
}

void TfrmAgreeRewardAudit::tbnQueryClick()
{
    // The filter comes first: it fills SqlOption for the list and AgreeCustomer for the group
    // title below.
    BuildFilter();
    rewardwin::ReopenAuditList(adoAgreeReward.get(), SqlOption);
    ui->PanelButton->setTitle(AgreeCustomer.JDDX + QStringLiteral("的返点记录"));
}

int TfrmAgreeRewardAudit::LoadCurrent()
{
    // Replaces the contents of AgreeReward with the current row. The callers go on only with a
    // result above 0.
    return rewardwin::LoadCurrentApplication(adoAgreeReward.get(), AgreeReward);
}

// Decides whether the current row may still be audited, runs the state dialog and stores the
// outcome. Each early return leaves the stored record untouched.
void TfrmAgreeRewardAudit::tbnAuditClick()
{
    const int id = LoadCurrent();
    if (id <= 0)
        return;
    // Style 0 is settled by the team's check-out, so afterwards its state is closed to changes.
    // From state 2 upwards the message says the record can no longer be modified; below 2 it
    // points to the clean-up, which removes such applications.
    if (AgreeReward.RewardStyle == 0 && AgreeReward.IsTeamCheckedOut()) {
        if (AgreeReward.AuditState >= 2)
            QvTell(QStringLiteral(" %1 本次住宿已经结帐，\r\n审核状态为：\"%2\" ，\r\n返点方式为：\"%3\"， ")
                       .arg(AgreeReward.JDDX, AgreeAuditStateName(AgreeReward.AuditState),
                            RewardStyleName(AgreeReward.RewardStyle)) +
                   QStringLiteral("\r\n\r\n已经不可以修改这条返点记录。"));
        else
            QvTell(AgreeReward.JDDX + QStringLiteral("本次住宿已经结帐，该返点申请未通过审核，") +
                   QStringLiteral("请通过记录清理删除该条返点申请。 "));
        return;
    }
    // Reached in state 3 when the style is not 0 or the team has not checked out. Auditing such a
    // record again needs a confirmation.
    if (AgreeReward.AuditState == 3 &&
        !QvAsk(QStringLiteral("该申请审核状态为 \"%1\" , 确认重新审核该申请吗？ ").arg(AgreeAuditStateName(3)),
               TqvMsgButtons::YesNo, TqvMsgIcon::Question))
        return;
    // Taken before the dialog, which overwrites AgreeReward on confirmation. The store step needs
    // both: the values the operator started from and the new ones.
    const TAgreeReward loaded = AgreeReward;
    TfrmAgreeRewardAuditStateSet dialog(this, AgreeReward);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Stored only when nobody audited it meanwhile and the operator may audit.
    rewardwin::StoreAudit(adoAgreeReward.get(), AgreeReward, loaded,
                          [&] { AuditAgreeReward(id, loaded, AgreeReward); });
}

void TfrmAgreeRewardAudit::btnSelectAgreeClick()
{
    TAgreeCustomer customer;
    if (!HotelWindowLinks().SelectAgreement(this, customer, BelowLeft(ComboBoxAgreeCodeSelect)))
        return;
    // Setting the index below would start a query through the change callback. The flag holds that
    // back, and one query is run at the end.
    m_building = true;
    // The match ignores case. A code not in the list is appended and selected: with 5 entries
    // present it becomes entry 6 at index 5.
    int index = ComboBoxAgreeCodeSelect->findText(customer.AgreementCode.trimmed(), Qt::MatchFixedString);
    if (index < 0) {
        ComboBoxAgreeCodeSelect->addItem(customer.AgreementCode.trimmed());
        index = ComboBoxAgreeCodeSelect->count() - 1;
    }
    ComboBoxAgreeCodeSelect->setCurrentIndex(index);
    m_building = false;
    tbnQueryClick();
}

void TfrmAgreeRewardAudit::tbnPointsInfoClick()
{
    // The row is loaded first, because the points window reads the member code from AgreeReward as
    // it is built.
    if (LoadCurrent() <= 0)
        return;
    ShowFrmAgreePointsInfo(this, &AgreeReward, BelowLeft(tbnPointsInfo));
}

void TfrmAgreeRewardAudit::tbnZhuSuInfoClick()
{
    if (LoadCurrent() <= 0)
        return;
    TRoomOption stay;
    stay.AssignAgreeReward(AgreeReward);
    rewardwin::ShowTeamApplicationHint(stay, BelowLeft(tbnZhuSuInfo));
}

void TfrmAgreeRewardAudit::tbnPrnApplyClick()
{
    if (LoadCurrent() <= 0)
        return;
    const TSQLOption option =
        rewardwin::ApplicationFormOption(QLatin1String(agreementschema::kRewards), AgreeReward.Tuandui_id);
    // The tag holds the kind of the last preview, the same number that PreviewAgreeReward gets: 0
    // for the form of one team's applications, 1 for the list report.
    setProperty("tag", 0);
    PreviewAgreeReward(this, 0, option);
}

void TfrmAgreeRewardAudit::tbnReportClick()
{
    if (IsDataSetEmpty(adoAgreeReward.get()))
        return;
    // Built again from the controls, so the report follows the conditions as they stand now. The
    // test for an empty list above looks at the rows of the last query.
    BuildFilter();
    setProperty("tag", 1);
    PreviewAgreeReward(this, 1, SqlOption);
}

void TfrmAgreeRewardAudit::tbnCleanRewardClick()
{
    if (!QvAsk(QStringLiteral("‘记录清理’将清除会员结帐后，返点申请未获通过的申请记录，确认要进行记录清理吗？"),
               TqvMsgButtons::OkCancel, TqvMsgIcon::Question))
        return;
    {
        // The block ends the wait cursor before the closing message appears.
        TqvWaitCursor wait;
        CleanUpAgreeRewards();
    }
    QvTell(QStringLiteral("‘记录清理’完毕。 "));
    // The grid still shows the rows that were just removed, so the list is read again.
    tbnQueryClick();
}

TfrmAgreeRewardAudit *ShowFrmAgreeRewardAudit(QWidget *owner)
{
    // An open window is replaced and not brought to the front, so each call starts with fresh
    // conditions.
    if (frmAgreeRewardAudit)
        delete frmAgreeRewardAudit.data();
    frmAgreeRewardAudit = new TfrmAgreeRewardAudit(owner);
    frmAgreeRewardAudit->show();
    // Guarded apart from the construction: when the first query fails, the window stays open and
    // the conditions can be changed.
    RunGuarded([] { frmAgreeRewardAudit->tbnQueryClick(); });
    return frmAgreeRewardAudit;
}

// --- the state dialog --------------------------------------------------------------------------------------

TfrmAgreeRewardAuditStateSet::TfrmAgreeRewardAuditStateSet(QWidget *owner, TAgreeReward &reward)
    : QDialog(owner), m_reward(reward), m_copy(reward)
{
    // Makes an empty value label with the given object name. The calls below assign the member
    // inside addRow, and the text is filled in at the end of the constructor.
    auto value = [](QWidget *parent, const char *name) {
        auto *l = new QLabel(parent);
        l->setObjectName(QString::fromLatin1(name));
        l->setMinimumWidth(110);
        return l;
    };
    auto *points = new QGroupBox(QStringLiteral("积分状态"), this);
    auto *pf = new QFormLayout(points);
    pf->addRow(QStringLiteral("积分累计"), lblTotalPoints = value(points, "lblTotalPoints"));
    pf->addRow(QStringLiteral("已使用返点数"), lblAuditedReturnPoints = value(points, "lblAuditedReturnPoints"));
    pf->addRow(QStringLiteral("待审核返点数"), lblNotAuditedReturnPoints = value(points, "lblNotAuditedReturnPoints"));
    pf->addRow(QStringLiteral("可用积分"), lblLeftPoints = value(points, "lblLeftPoints"));
    auto *apply = new QGroupBox(QStringLiteral("返点申请"), this);
    auto *af = new QFormLayout(apply);
    af->addRow(QStringLiteral("申请返点数"), lblReturnPoints = value(apply, "lblReturnPoints"));
    af->addRow(QStringLiteral("申请返点金额"), lblAgreeReward = value(apply, "lblAgreeReward"));
    af->addRow(QStringLiteral("返点方式"), lblRewardStyle = value(apply, "lblRewardStyle"));
    Memo = new QPlainTextEdit(apply);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setMaximumHeight(70);
    af->addRow(QStringLiteral("备注"), Memo);
    // The state list is filled from g_AgreeAuditStateDesc and starts at the present state. Its row
    // number is the state value itself, which btnOkClick reads back, so the order of those texts
    // must not change.
    const rewardwin::TAuditDialogFrame frame = rewardwin::BuildAuditDialog(
        this, "frmAgreeRewardAuditStateSet", QStringLiteral("审核返点申请"),
        QStringLiteral("会员编号:") + m_copy.AgreementCode + QStringLiteral("   会员名称:") + m_copy.JDDX,
        {points, apply}, "ListBoxAuditState", g_AgreeAuditStateDesc, m_copy.AuditState, [this] { btnOkClick(); });
    tbnTitle = frame.Title;
    ListBoxAuditState = frame.States;
    btnOk = frame.Buttons.Ok;
    btnCancel = frame.Buttons.Cancel;

    Memo->setPlainText(m_copy.strMemo);
    // The totals are worked out on the copy. The caller's record stays as it was until OK, and a
    // cancelled dialog leaves it unchanged.
    m_copy.CalcPoints();
    lblTotalPoints->setText(rewardwin::PointsText(m_copy.TotalPoints));
    lblAuditedReturnPoints->setText(rewardwin::PointsText(m_copy.ApprovedPoints));
    lblNotAuditedReturnPoints->setText(rewardwin::PointsText(m_copy.PendingPoints));
    lblLeftPoints->setText(rewardwin::PointsText(m_copy.AvailablePoints));
    lblReturnPoints->setText(rewardwin::PointsText(m_copy.ReturnPoints));
    lblAgreeReward->setText(dbfmt::FormatFloat(QStringLiteral("￥###,###,###,##0.00"), m_copy.AgreeReward));
    lblRewardStyle->setText(RewardStyleName(m_copy.RewardStyle));
}

void TfrmAgreeRewardAuditStateSet::btnOkClick()
{
    // No selected row gives -1, and OK then does nothing.
    const int state = ListBoxAuditState->currentRow();
    if (state < 0)
        return;
    m_copy.AuditState = state;
    // The audit time comes from the server, so the clock of the workstation plays no part in it.
    m_copy.AuditTime = dmConnect->GetServerTime();
    m_copy.Auditer = g_LoginUser.GetOperatorIdOrName();
    m_copy.strMemo = Memo->toPlainText();
    // A record with a team number refers to the team as a whole, so the fields naming a single
    // stay and room are emptied.
    if (m_copy.Tuandui_id > 0) {
        m_copy.djlsh = 0;
        m_copy.RoomNum.clear();
    }
    // For style 0 the check-out itself sets state 3, as the message explains. Choosing 3 by hand
    // is refused and the operator is sent to state 2; for other styles 3 may be set here.
    if (state == 3 && m_copy.RewardStyle == 0) {
        QvTell(QStringLiteral("该申请的返点方式为: \"%1\" ,\r\n\r\n").arg(RewardStyleName(0)) +
               QStringLiteral("系统会在团队结帐时自动将审核状态设为: \"%1\" ，\r\n\r\n").arg(AgreeAuditStateName(3)) +
               QStringLiteral("将审核状态设置为: \"%1\" 即可。\r\n\r\n").arg(AgreeAuditStateName(2)));
        return;
    }
    // Asked only when the state changes: going from 1 to 2 needs a confirmation, while a changed
    // memo with the same state is taken over directly. Cancelling keeps the dialog open with
    // m_reward untouched.
    if (state != m_reward.AuditState &&
        !QvAsk(
            QStringLiteral("\r\n该申请当前审核状态为: \"%1\"，\r\n\r\n").arg(AgreeAuditStateName(m_reward.AuditState)) +
                QStringLiteral("该申请返点方式为: \"%1\"，\r\n\r\n").arg(RewardStyleName(m_reward.RewardStyle)) +
                QStringLiteral("确认要将审核状态改为: \"%1\" 吗？ ").arg(AgreeAuditStateName(state)),
            TqvMsgButtons::OkCancel, TqvMsgIcon::Question))
        return;
    m_reward = m_copy; // the stored fields; the point totals are not copied
    accept();
}
