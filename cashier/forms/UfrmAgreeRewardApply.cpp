/*
 * Lists the rebate applications of one member team and lets the operator add, change, delete and
 * print them. AgreeReward carries the state: AssignTeam sets member and team, LoadList queries
 * with them, and the row commands load the current row into it. The rewardwin helpers work on the
 * same query and record, with callbacks from here supplying the dialog and the store step. The
 * points window refers to that record too, so it is closed before another team is picked and
 * before the form goes away.
 */
#include "cashier/forms/UfrmAgreeRewardApply.h"

#include "cashier/forms/UMemberLists.h"
#include "cashier/forms/URewardWindowParts.h"
#include "cashier/forms/UfrmAgreePointsInfo.h"
#include "cashier/forms/UfrmAgreeRewardEdit.h"
#include "cashier/forms/UqvCashierHelp.h"
#include "cashier/forms/ui_UfrmAgreeRewardApply.h"
#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/Uqvsqlfunc.h"
#include "core/forms/UFormKit.h"
#include "hotel/UAgreeCustomer.h"
#include "hotel/UAgreementSchema.h"
#include "hotel/URoomOption.h"
#include "hotel/USQLOption.h"
#include "hotel/UTuanDuiInfo.h"
#include "hotel/forms/UHotelWindowLinks.h"
#include "platform/Exception.h"
#include "platform/db/UADODataSet.h"
#include "reports/UPAgreeReward.h"
#include "ui/UDBCtrls.h"
#include "ui/UDBGridEh.h"

TfrmAgreeRewardApply::TfrmAgreeRewardApply(QWidget *owner, const TTuanDuiInfo *team)
    : QDialog(owner), ui(std::make_unique<Ui::TfrmAgreeRewardApply>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmAgreeRewardApply"));
    setWindowTitle(QStringLiteral("会员返点申请"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    DBGridEhRewardJiLu = ui->DBGridEhRewardJiLu;
    tbnSelectAgree = ui->tbnSelectAgree;
    tbnRefresh = ui->tbnRefresh;
    tbnAddApply = ui->tbnAddApply;
    tbnModifyApply = ui->tbnModifyApply;
    tbnDeleteApply = ui->tbnDeleteApply;
    tbnPrint = ui->tbnPrint;
    tbnViewPoints = ui->tbnViewPoints;
    tbnZhuShuInfo = ui->tbnZhuShuInfo;
    tbnHelp = ui->tbnHelp;
    tbnClose = ui->tbnClose;

    // The query and data source pointers are handed over here, and nothing else in the form sets
    // them. This must run before LoadList, which uses the query at once.
    rewardwin::BuildList({DBGridEhRewardJiLu, ui->DBMemo1, ui->ToolBar1, ui->Splitter1, ui->mainLayout}, adoAgreeReward,
                         dsAgreeReward, &SetAgreeRewardCaptions, &SetupAgreeRewardGrid,
                         [this] { tbnModifyApplyClick(); });

    BindButtons(this, {
                          {"tbnSelectAgree", "", "", [this](QWidget *) { tbnSelectAgreeClick(); }},
                          {"tbnRefresh", "", "", [this](QWidget *) { tbnRefreshClick(); }},
                          {"tbnAddApply", "", "", [this](QWidget *) { tbnAddApplyClick(); }},
                          {"tbnModifyApply", "", "", [this](QWidget *) { tbnModifyApplyClick(); }},
                          {"tbnDeleteApply", "", "", [this](QWidget *) { tbnDeleteApplyClick(); }},
                          {"tbnPrint", "", "", [this](QWidget *) { tbnPrintClick(); }},
                          {"tbnViewPoints", "", "", [this](QWidget *) { tbnViewPointsClick(); }},
                          {"tbnZhuShuInfo", "", "", [this](QWidget *) { tbnZhuShuInfoClick(); }},
                          {"tbnHelp", "", "", [](QWidget *) { ShowCashierHelp(QStringLiteral("AgreeRewardApply")); }},
                          {"tbnClose", "", "", [this](QWidget *) { close(); }},
                      });

    // A given team is assigned first, because LoadList takes its parameters from AgreeReward.
    // Without one the title asks for a choice and the query stays closed.
    if (team) {
        AgreeReward.AssignTeam(*team);
        LoadList();
    } else {
        ui->tbnTitle->setText(QStringLiteral("请选择在住会员"));
    }
    CreateTraceInfo(this);
}

// The query is a member and dies right after this body, while the grid and the memo are child
// widgets that the base class deletes later. They are released from the query here, so they do not
// refer to a destroyed one in between.
TfrmAgreeRewardApply::~TfrmAgreeRewardApply()
{
    CloseFrmAgreePointsInfo();
    rewardwin::ReleaseList(DBGridEhRewardJiLu, ui->DBMemo1, adoAgreeReward.get());
}

QString TfrmAgreeRewardApply::Title() const
{
    return ui->tbnTitle->text();
}

void TfrmAgreeRewardApply::LoadList()
{
    ui->tbnTitle->setText(QStringLiteral("会员编号:%1  会员名称:%2 入住团对编号:%3 ")
                              .arg(AgreeReward.AgreementCode, AgreeReward.JDDX)
                              .arg(AgreeReward.Tuandui_id));
    // Closed first, since the statement and its parameters are replaced. The table name is a
    // constant put into the text; member code and team number go in as parameters.
    adoAgreeReward->Close();
    adoAgreeReward->SQL.SetText(QStringLiteral(" select * from %1 where AgreementCode = :AgreementCode "
                                               " and Tuandui_id = :Tuandui_id order by djTime ")
                                    .arg(QLatin1String(agreementschema::kRewards)));
    adoAgreeReward->Parameters.ParamByName(QStringLiteral("AgreementCode"))->Value =
        AgreeReward.AgreementCode.trimmed();
    adoAgreeReward->Parameters.ParamByName(QStringLiteral("Tuandui_id"))->Value = AgreeReward.Tuandui_id;
    adoAgreeReward->Open();
    DBGridEhRewardJiLu->setFocus();
}

int TfrmAgreeRewardApply::LoadCurrent()
{
    return rewardwin::LoadCurrentApplication(adoAgreeReward.get(), AgreeReward);
}

void TfrmAgreeRewardApply::tbnSelectAgreeClick()
{
    CloseFrmAgreePointsInfo();
    // The pick goes into a local object. A cancelled choice or a guest without a member code
    // leaves the present team and its list as they are.
    TTuanDuiInfo team;
    const QPoint at = tbnSelectAgree->mapToGlobal(QPoint(0, tbnSelectAgree->height() / 2));
    if (!HotelWindowLinks().SelectReceptionObject(this, team, at))
        return;
    if (team.AgreementCode.trimmed().isEmpty()) {
        QvTell(QStringLiteral("\"%1\" 不是会员客户，不可以申请返点。 ").arg(team.JDDX));
        return;
    }
    AgreeReward.AssignTeam(team);
    LoadList();
}

void TfrmAgreeRewardApply::tbnAddApplyClick()
{
    if (AgreeReward.AgreementCode.trimmed().isEmpty()) {
        QvTell(QStringLiteral("请选择在住会员。"));
        return;
    }
    // Works out AvailablePoints afresh for the test below; the value in the record may date from
    // an earlier command. The customer is loaded just for the name in the message.
    AgreeReward.CalcPoints();
    TAgreeCustomer customer;
    customer.LoadByCode(AgreeReward.AgreementCode);
    if (AgreeReward.AvailablePoints <= 0) {
        QvTell(QStringLiteral("会员 \"%1\" 已经没有可用积分了。 ").arg(customer.JDDX));
        return;
    }
    // A copy, so a cancelled entry does not touch the current record. AgreeReward may still hold a
    // row loaded by another command, hence points, amount, memo and style are reset while member
    // and team are kept.
    TAgreeReward entry = AgreeReward;
    entry.ReturnPoints = 0;
    entry.AgreeReward = 0;
    entry.strMemo.clear();
    entry.RewardStyle = 0;
    if (!ShowFrmAgreeRewardEdit(this, entry, 0))
        return;
    // Stored with its checks against the stored points in one transaction (another desk may have applied).
    ApplyAgreeReward(entry);
    RefreshDataSet(adoAgreeReward.get());
    // The list is ordered by djTime, so the last row is the latest application, normally the one
    // just stored.
    adoAgreeReward->Last();
}

// The helper gets the refusal text, the editor and the store step. The editor is opened with 1 for
// an existing application, where tbnAddApplyClick passes 0 for a new one.
void TfrmAgreeRewardApply::tbnModifyApplyClick()
{
    rewardwin::ModifyApplication(
        adoAgreeReward.get(), AgreeReward, QStringLiteral("，已经不允许修改该记录。 "),
        [this](TAgreeReward &entry) { return ShowFrmAgreeRewardEdit(this, entry, 1); },
        [](int id, TAgreeReward &entry) { ModifyAgreeReward(id, entry); });
}

void TfrmAgreeRewardApply::tbnDeleteApplyClick()
{
    rewardwin::DeleteApplication(adoAgreeReward.get(), AgreeReward, QStringLiteral("，已经不允许删除该记录。 "),
                                 [](int id) { DeleteAgreeReward(id); });
}

void TfrmAgreeRewardApply::tbnPrintClick()
{
    if (LoadCurrent() <= 0)
        return;
    // Selected by the team number and not by the row's own Id; the current row serves to supply
    // that number.
    const TSQLOption option =
        rewardwin::ApplicationFormOption(QLatin1String(agreementschema::kRewards), AgreeReward.Tuandui_id);
    rewardwin::PreviewHidden(this, [&] { PreviewAgreeReward(this, 0, option); });
}

void TfrmAgreeRewardApply::tbnViewPointsClick()
{
    if (AgreeReward.AgreementCode.trimmed().isEmpty()) {
        QvTell(QStringLiteral("请选择在住会员。 "));
        return;
    }
    // The window keeps this pointer and writes the name and point totals into AgreeReward.
    ShowFrmAgreePointsInfo(this, &AgreeReward, BelowLeft(tbnViewPoints));
}

void TfrmAgreeRewardApply::tbnZhuShuInfoClick()
{
    // No team has been picked yet, so there is no stay to show.
    if (AgreeReward.Tuandui_id <= 0)
        return;
    TRoomOption stay;
    stay.AssignAgreeReward(AgreeReward);
    rewardwin::ShowTeamApplicationHint(stay, BelowLeft(tbnZhuShuInfo));
}

void TfrmAgreeRewardApply::tbnRefreshClick()
{
    // Before a team is picked the query has never been opened, and there is nothing to refresh.
    if (adoAgreeReward->Active())
        RefreshDataSet(adoAgreeReward.get());
}

void ShowFrmAgreeRewardApply(QWidget *owner)
{
    if (!g_LoginUser.CheckRight(QStringLiteral("NAgreeRewardApply"), QStringLiteral("会员返点申请")))
        return;
    // The form lives on the stack for the length of the modal run. The null team makes it start
    // with the request to pick a member.
    TfrmAgreeRewardApply form(owner, nullptr);
    form.exec();
}

void ShowFrmAgreeRewardApplyForStay(QWidget *owner, const TTuanDuiInfo &team)
{
    if (!g_LoginUser.CheckRight(QStringLiteral("NAgreeRewardApply"), QStringLiteral("会员返点申请")))
        return;
    // The team is read during construction and its address is not kept.
    TfrmAgreeRewardApply form(owner, &team);
    form.exec();
}
