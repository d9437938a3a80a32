/*
 * Carries a member's reward applications from the request through the audit to the clean-up. The
 * record class loads, stores and checks a row through one column table and sums the member's
 * points; the free functions do the work of applicant and auditor. Where points are spent, the
 * member's lock is taken before they are counted; where a stored application is changed, its row
 * is taken before its state is judged. Applicants may modify or delete an application in state 0
 * or 1, but no longer in 2 or 3.
 */
#include "hotel/UAgreeReward.h"

#include "core/ULoginUser.h"
#include "core/URecordColumns.h"
#include "core/UdmConnect.h"
#include "core/Uqvsqlfunc.h"
#include "hotel/UAgreementSchema.h"
#include "hotel/UHotelEnums.h"
#include "hotel/UHotelFieldTexts.h"
#include "hotel/UStayDbHelpers.h"
#include "hotel/UTuanDuiInfo.h"

#include <cmath>

using namespace hotelstay;

TAgreeReward::TAgreeReward()
{
    // Without a login djYuan keeps its initial value. ApplyAgreeReward and ModifyAgreeReward set
    // it again from the operator logged in at that moment.
    if (g_LoginUser.IsLoggedIn())
        djYuan = g_LoginUser.GetOperatorIdOrName();
}

// Gives the reward the team id and member code by which SetTeamAuditState and IsTeamCheckedOut
// find their rows.
void TAgreeReward::AssignTeam(const TTuanDuiInfo &team)
{
    Tuandui_id = team.Tuandui_id;
    JDDX = team.JDDX;
    AgreementCode = team.AgreementCode;
}

// Moves this team's rewards of one style from oldState to newState in a single statement. Rows in
// another state are left alone, so repeating a call from 2 to 3 finds nothing more to change. The
// AuditState of this record itself is not touched.
void TAgreeReward::SetTeamAuditState(int rewardStyle, int oldState, int newState)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("AgreementCode"), AgreementCode, ftString);
    p.Add(QStringLiteral("newState"), newState, ftInteger);
    p.Add(QStringLiteral("Tuandui_id"), Tuandui_id, ftInteger);
    p.Add(QStringLiteral("RewardStyle"), rewardStyle, ftInteger);
    p.Add(QStringLiteral("oldState"), oldState, ftInteger);
    g_SqlFunc->ExecSql(QStringLiteral(" Update AgreeReward Set AuditState = :newState "
                                      " where Tuandui_id = :Tuandui_id and RewardStyle = :RewardStyle "
                                      "   and AuditState = :oldState and AgreementCode = :AgreementCode "),
                       p);
}

// --- names, record, points ----------------------------------------------------------------------------

QString AgreeAuditStateName(int state)
{
    // The range check keeps a stray number from the table from indexing outside the names; 0 to 3
    // are looked up, and 4 or -1 give the text for an unknown state.
    return state >= 0 && state <= 3 ? g_AgreeAuditStateDesc[state] : QStringLiteral("未知状态");
}

QString RewardStyleName(int style)
{
    return style >= 0 && style <= 1 ? g_AgreeRewardStyleDesc[style] : QStringLiteral("未知方式");
}

void hoteltext::AuditStateGetText(TField *Sender, QString &Text, bool DisplayText)
{
    Text.clear();
    // The text stays empty for an empty data set, and also when the field is asked for its edit
    // text (DisplayText false).
    if (!Sender || !DisplayText || IsDataSetEmpty(Sender->DataSet()))
        return;
    Text = AgreeAuditStateName(Sender->AsInteger());
}

void hoteltext::RewardStyleGetText(TField *Sender, QString &Text, bool DisplayText)
{
    Text.clear();
    if (!Sender || !DisplayText || IsDataSetEmpty(Sender->DataSet()))
        return;
    // Aligned here at each call, because SetAgreeRewardCaptions sets the alignment of AuditState
    // but not of this column.
    Sender->SetAlignment(taLeftJustify);
    Text = RewardStyleName(Sender->AsInteger());
}

TAgreeReward::TAgreeReward(const TAgreeReward &other)
{
    *this = other;
}

// Copies the stored columns, but not TotalPoints, ApprovedPoints, PendingPoints and
// AvailablePoints: the target keeps its own, and CalcPoints has to fill them. The copy constructor
// goes through here as well, so a new stored member must be added to this list, or the row copies
// made before saving would lose it.
TAgreeReward &TAgreeReward::operator=(const TAgreeReward &o)
{
    if (this == &o)
        return *this;
    djlsh = o.djlsh;
    RoomNum = o.RoomNum;
    Tuandui_id = o.Tuandui_id;
    JDDX = o.JDDX;
    AgreementCode = o.AgreementCode;
    ReturnPoints = o.ReturnPoints;
    AgreeReward = o.AgreeReward;
    djTime = o.djTime;
    djYuan = o.djYuan;
    AuditState = o.AuditState;
    RewardStyle = o.RewardStyle;
    Auditer = o.Auditer;
    AuditTime = o.AuditTime;
    strMemo = o.strMemo;
    return *this;
}

namespace agreereward {

// The application's columns, texts trimmed; RewardStyle reads 0 when the table lacks it.
using R = TAgreeReward;
using C = TRecordColumn<TAgreeReward>;
namespace col = agreementschema::rewardcol;
// Loading, saving and binding all walk this table, so a column left out here is missing from all
// three.
const C kColumns[] = {
    C::Int(col::djlsh, [](R &r) -> int & { return r.djlsh; }),
    C::Text(col::RoomNum, [](R &r) -> QString & { return r.RoomNum; }),
    C::Int(col::Tuandui_id, [](R &r) -> int & { return r.Tuandui_id; }),
    C::Text(col::JDDX, [](R &r) -> QString & { return r.JDDX; }),
    C::Text(col::AgreementCode, [](R &r) -> QString & { return r.AgreementCode; }),
    C::Int(col::ReturnPoints, [](R &r) -> int & { return r.ReturnPoints; }),
    C::Money(col::AgreeReward, [](R &r) -> double & { return r.AgreeReward; }),
    C::Date(col::djTime, [](R &r) -> QDateTime & { return r.djTime; }),
    C::Text(col::djYuan, [](R &r) -> QString & { return r.djYuan; }),
    C::Int(col::AuditState, [](R &r) -> int & { return r.AuditState; }),
    C::Int(
        col::RewardStyle, [](R &r) -> int & { return r.RewardStyle; }, cfOptional | cfZeroWhenAbsent),
    C::Text(col::Auditer, [](R &r) -> QString & { return r.Auditer; }),
    C::Date(col::AuditTime, [](R &r) -> QDateTime & { return r.AuditTime; }),
    C::Text(col::strMemo, [](R &r) -> QString & { return r.strMemo; }),
};

} // namespace agreereward

void TAgreeReward::LoadFromDataSet(TDataSet *ds)
{
    if (!ds || !ds->Active())
        return;
    LoadColumns(agreereward::kColumns, *this, ds);
}

void TAgreeReward::SaveToDataSet(TDataSet *ds) const
{
    if (!ds || !ds->Active())
        return;
    SaveColumns(agreereward::kColumns, *this, ds);
}

void TAgreeReward::AppendToDataSet(TDataSet *ds) const
{
    // Checked before Append, so a refused reward does not leave the data set in insert state.
    Validate();
    ds->Append();
    SaveToDataSet(ds);
    ds->Post();
}

void TAgreeReward::UpdateDataSet(TDataSet *ds) const
{
    // Checked before Edit for the same reason: a refusal leaves the data set's state as it was.
    Validate();
    ds->Edit();
    SaveToDataSet(ds);
    ds->Post();
}

void TAgreeReward::SetSqlParams(TqvSqlParams &p) const
{
    BindColumns(agreereward::kColumns, *this, p);
}

void TAgreeReward::Validate() const
{
    if (AgreementCode.trimmed().isEmpty())
        throw Exception(QStringLiteral("请选择会员(协议)客户。"));
    if (ReturnPoints < 0)
        throw Exception(QStringLiteral("返点数不能小于 0 。"));
    // isfinite refuses NaN and infinity; a NaN compared with < 0 gives false and would otherwise
    // pass.
    if (!std::isfinite(AgreeReward) || AgreeReward < 0)
        throw Exception(QStringLiteral("返点金额不能小于 0 。"));
    // One of the two may be 0, but not both: 100 points with no money pass here. CheckApplication
    // is stricter and wants both above 0.
    if (ReturnPoints == 0 && AgreeReward == 0)
        throw Exception(QStringLiteral("请输入返点数和返点金额。"));
    if (RewardStyle < 0 || RewardStyle > 1)
        throw Exception(QStringLiteral("返点方式无效，请重新选择。"));
}

void TAgreeReward::Insert()
{
    Validate();
    // The changes are made on a copy that is assigned back after the transaction, so an insert
    // that throws leaves this record unchanged. State, time and audit stamp are reset, so the row
    // starts unaudited whatever the caller had set.
    TAgreeReward row = *this;
    row.AuditState = 0;
    row.djTime = dmConnect->GetServerTime();
    row.Auditer.clear();
    row.AuditTime = QDateTime();
    const QString sql = dmConnect->BuildInsertSql(QStringLiteral("AgreeReward"));
    QvTransaction([&] {
        TqvSqlParams p;
        row.SetSqlParams(p);
        g_SqlFunc->ExecSql(sql, p);
    });
    *this = row;
}

int TAgreeReward::CalcTotalPoints()
{
    TqvSqlParams p;
    p.Add(QStringLiteral("AgreementCode"), AgreementCode.trimmed(), ftString);
    const double money = g_SqlFunc->QueryFloat(
        QStringLiteral(" select sum(jzMoney) as Points from LvKeJieZhangJiLu where AgreementCode = :AgreementCode "),
        p);
    // One unit of settled money makes one point. In the default rounding mode 2.5 gives 2 and 3.5
    // gives 4.
    TotalPoints = int(std::nearbyint(money)); // ties to even
    return TotalPoints;
}

int TAgreeReward::CalcApprovedPoints()
{
    TqvSqlParams p;
    p.Add(QStringLiteral("AgreementCode"), AgreementCode.trimmed(), ftString);
    // States 2 and 3 count as approved. CalcPendingPoints takes those below 2, so no application
    // is counted in both sums.
    ApprovedPoints = g_SqlFunc->QueryInt(QStringLiteral(" select sum(ReturnPoints) from AgreeReward "
                                                        " where AgreementCode = :AgreementCode and AuditState >= 2 "),
                                         p);
    return ApprovedPoints;
}

int TAgreeReward::CalcPendingPoints()
{
    TqvSqlParams p;
    p.Add(QStringLiteral("AgreementCode"), AgreementCode.trimmed(), ftString);
    // Open applications count as well, so points are tied up from the moment they are applied for
    // and not first at the audit.
    PendingPoints = g_SqlFunc->QueryInt(QStringLiteral(" select sum(ReturnPoints) from AgreeReward "
                                                       " where AgreementCode = :AgreementCode and AuditState < 2 "),
                                        p);
    return PendingPoints;
}

void TAgreeReward::CalcPoints()
{
    CalcTotalPoints();
    CalcApprovedPoints();
    CalcPendingPoints();
    // With 1000 points in total, 300 approved and 200 pending, 500 are available. The three sums
    // come from separate queries, so a caller that decides on the result has to hold the member's
    // lock, as CheckAvailable's callers do.
    AvailablePoints = TotalPoints - ApprovedPoints - PendingPoints;
}

bool TAgreeReward::IsTeamCheckedOut() const
{
    TqvSqlParams p;
    p.Add(QStringLiteral("Tuandui_id"), Tuandui_id, ftInteger);
    p.Add(QStringLiteral("AgreementCode"), AgreementCode.trimmed(), ftString);
    const int inHouse = g_SqlFunc->QueryInt(QStringLiteral(" select count(*) from TuanDuiHuiYiDengJi "
                                                           " where Tuandui_id = :Tuandui_id "
                                                           "   and AgreementCode = :AgreementCode "),
                                            p);
    const int out = g_SqlFunc->QueryInt(QStringLiteral(" select count(*) from TuanDuiHuiYiJieZhangJiLu "
                                                       " where Tuandui_id = :Tuandui_id "
                                                       "   and AgreementCode = :AgreementCode "),
                                        p);
    // Two conditions are needed: a team that is still registered gives false even if it has a
    // settled record, and a team found in neither table gives false too.
    return inHouse == 0 && out > 0;
}

void SetAgreeRewardState(int id, int state, const QString &auditor, const QDateTime &at)
{
    if (state < 0 || state > 3)
        throw Exception(QStringLiteral("审核状态无效。"));
    TqvSqlParams p;
    p.Add(QStringLiteral("AuditState"), state, ftInteger);
    p.Add(QStringLiteral("Auditer"), auditor.trimmed(), ftString);
    p.Add(QStringLiteral("AuditTime"), at, ftDateTime);
    p.Add(QStringLiteral("Id"), id, ftInteger);
    QvTransaction([&] {
        // The row is taken first, so its style cannot change between the check and the update.
        ExecSqlRows(QStringLiteral(" update AgreeReward set AuditState = AuditState where Id = :Id "), p);
        // min over no rows is NULL, which coalesce turns into -1; a missing application can so be
        // told from one with style 0.
        const int style = g_SqlFunc->QueryInt(
            QStringLiteral(" select coalesce(min(RewardStyle), -1) from AgreeReward where Id = :Id "), p);
        if (style < 0)
            throw Exception(QStringLiteral("该返点申请已经不存在。"));
        // Style 0 is redeemed when the team settles its bill, so state 3 can be set by hand for
        // style 1 alone.
        if (state == 3 && style == 0)
            throw Exception(QStringLiteral("结帐时抵扣团队消费的返点在团队结帐时自动兑现，不能手工设为已兑现。"));
        ExecSqlRows(QStringLiteral(" update AgreeReward set AuditState = :AuditState , Auditer = :Auditer , "
                                   " AuditTime = :AuditTime where Id = :Id "),
                    p);
    });
}

int CleanUpAgreeRewards()
{
    int removed = 0;
    QvTransaction([&] {
        TqvSqlParams p;
        p.Add(QStringLiteral("AuditState"), 2, ftInteger);
        // Removes applications still below state 2 whose team has a settled record and is no
        // longer registered. Those in state 2 or 3 are kept by this statement.
        removed += ExecSqlRows(QStringLiteral(" delete from AgreeReward where AuditState < :AuditState "
                                              " and exists ( select Tuandui_id from TuanDuiHuiYiJieZhangJiLu t "
                                              "              where t.Tuandui_id = AgreeReward.Tuandui_id ) "
                                              " and not exists ( select Tuandui_id from TuanDuiHuiYiDengJi t "
                                              "                  where t.Tuandui_id = AgreeReward.Tuandui_id ) "),
                               p);
        // Removes rewards whose team is in neither table, whatever their audit state. No row is
        // counted twice in the total: the first delete requires a settled record, this one
        // requires that there is none.
        removed += ExecSqlRows(QStringLiteral(" delete from AgreeReward "
                                              " where not exists ( select Tuandui_id from TuanDuiHuiYiJieZhangJiLu t "
                                              "                    where t.Tuandui_id = AgreeReward.Tuandui_id ) "
                                              "   and not exists ( select Tuandui_id from TuanDuiHuiYiDengJi t "
                                              "                    where t.Tuandui_id = AgreeReward.Tuandui_id ) "));
    });
    return removed;
}

void SetAgreeRewardCaptions(TDataSet *ds)
{
    if (!ds || !ds->Active())
        return;
    const std::pair<const char *, const char *> captions[] = {{"djlsh", "流水号"},
                                                              {"RoomNum", "房间号"},
                                                              {"Tuandui_id", "入住团队编号"},
                                                              {"JDDX", "会员名称"},
                                                              {"AgreementCode", "会员编号或协议编号"},
                                                              {"ReturnPoints", "本次返点数"},
                                                              {"AgreeReward", "本次返点金额"},
                                                              {"djTime", "申请时间"},
                                                              {"djYuan", "申请登记"},
                                                              {"AuditState", "审核状态"},
                                                              {"Auditer", "审核"},
                                                              {"AuditTime", "审核时间"},
                                                              {"strMemo", "备注"}};
    for (const auto &c : captions)
        Req(ds, c.first)->SetDisplayLabel(QString::fromUtf8(c.second));
    for (const char *name : {"djlsh", "RoomNum", "Tuandui_id", "JDDX"})
        Req(ds, name)->SetVisible(false);
    for (const char *name : {"djlsh", "Tuandui_id", "ReturnPoints"})
        Req(ds, name)->OnGetText = &TdmConnect::IntegerGetText;
    Req(ds, "Tuandui_id")->SetAlignment(taLeftJustify);
    Req(ds, "AgreeReward")->OnGetText = &TdmConnect::CurrencyGetText;
    for (const char *name : {"djTime", "AuditTime"})
        Req(ds, name)->OnGetText = &TdmConnect::DateTimeGetText;
    Req(ds, "AuditState")->SetAlignment(taLeftJustify);
    AttachGetText(Req(ds, "AuditState"), hoteltext::AuditStateGetText);
    // RewardStyle may be absent from the data set, which the column table allows for as well;
    // hence Opt and the null check.
    if (TField *style = Opt(ds, "RewardStyle")) {
        style->SetDisplayLabel(QStringLiteral("返点方式"));
        AttachGetText(style, hoteltext::RewardStyleGetText);
    }
}

// --- the applicant's and the auditor's operations ----------------------------------------------------------

namespace {

// Stricter than Validate, since points and money must both be above 0. Its own checks come first
// so that their messages are the ones shown; of Validate's rules, the one on RewardStyle alone can
// still fail afterwards.
void CheckApplication(const TAgreeReward &r)
{
    if (r.AgreementCode.trimmed().isEmpty())
        throw Exception(QStringLiteral("请选择在住会员。"));
    if (r.ReturnPoints <= 0)
        throw Exception(QStringLiteral("返点数必须大于 0 。"));
    if (!std::isfinite(r.AgreeReward) || r.AgreeReward <= 0)
        throw Exception(QStringLiteral("返点金额必须大于 0 。"));
    r.Validate();
}

// The stored state, style, points and audit stamp of application `id`; raises when it is gone.
// The first key of the advisory locks on member point accounts (the second is the code's hash).
constexpr int kMemberPointsLockClass = 20211;

// What the database holds now, as opposed to a record that the caller loaded earlier. Decisions on
// state and style are taken from this one.
struct TStoredReward {
    int AuditState = 0;
    int RewardStyle = 0;
    int ReturnPoints = 0;
    QString Auditer;
    QDateTime AuditTime;
};

// Takes application `id` for the rest of the caller's transaction (a write that changes nothing) and reads
// what is stored: a second desk modifying, deleting or auditing the same application waits here and then
// reads what this one wrote. Raises when it is gone.
TStoredReward TakeStoredReward(int id)
{
    TqvSqlParams key;
    key.Add(QStringLiteral("Id"), id, ftInteger);
    // The statement must hit exactly one row; 0 means that the application was deleted before this
    // transaction could take it.
    if (ExecSqlRows(QStringLiteral(" update AgreeReward set AuditState = AuditState where Id = :Id "), key) != 1)
        throw Exception(QStringLiteral("该返点申请已经不存在，请刷新后重试。"));
    const auto q = NewQuery();
    q->SQL.SetText(QStringLiteral(" select AuditState, RewardStyle, ReturnPoints, Auditer, AuditTime "
                                  " from AgreeReward where Id = :Id "));
    q->Parameters.ParamByName(QStringLiteral("Id"))->Value = id;
    q->Open();
    if (q->IsEmpty())
        throw Exception(QStringLiteral("该返点申请已经不存在，请刷新后重试。"));
    TStoredReward s;
    s.AuditState = Req(q.get(), "AuditState")->AsInteger();
    s.RewardStyle = Req(q.get(), "RewardStyle")->AsInteger();
    s.ReturnPoints = Req(q.get(), "ReturnPoints")->AsInteger();
    s.Auditer = Trimmed(q.get(), "Auditer");
    s.AuditTime = ReadDateTime(Req(q.get(), "AuditTime"));
    q->Close();
    return s;
}

// Takes the member's point account for the rest of the caller's transaction, before its points are read: a
// second desk applying for (or raising an application of) the same member waits here until this
// transaction ends and then counts what this one took. On SQLite the write transaction (BEGIN IMMEDIATE)
// holds the database's one write lock from its start; PostgreSQL takes a transaction advisory lock on the
// member code as codes compare (trimmed, ignoring case).
void LockMemberPoints(const QString &code)
{
    if (dmConnect->Dialect() != TSqlDialect::Postgres)
        return;
    TqvSqlParams p;
    // Trimmed and in lower case, M01 and m01 give the same hash and so the same lock. Two
    // different codes may share a hash as well, which merely makes their desks wait for each
    // other.
    p.Add(QStringLiteral("AgreementCode"), code.trimmed().toLower(), ftString);
    // pg_advisory_xact_lock returns void, so it is called in a subquery, and the outer count gives
    // QueryInt a number to read. The lock ends with the transaction and needs no release.
    g_SqlFunc->QueryInt(QStringLiteral(" select count(*) from ( select pg_advisory_xact_lock(%1, "
                                       " hashtext(cast(:AgreementCode as text))) ) as member_lock ")
                            .arg(kMemberPointsLockClass),
                        p);
}

void CheckAvailable(TAgreeReward &r, int ownPendingPoints)
{
    // Counts on a record of its own, so the point members of the caller's reward stay as they are.
    // LockMemberPoints has to come before this call, or another desk could spend the points
    // between the count and the write.
    TAgreeReward account;
    account.AgreementCode = r.AgreementCode;
    account.CalcPoints();
    const int available = account.AvailablePoints + ownPendingPoints;
    if (r.ReturnPoints > available)
        throw Exception(QStringLiteral("返点数不能大于可用积分（可用点数）。\r\n\r\n可用积分: %1 点").arg(available));
}

} // namespace

int ApplyAgreeReward(TAgreeReward &reward)
{
    CheckApplication(reward);
    // Built as a copy and handed back after the transaction, so a refused application leaves the
    // caller's reward unchanged.
    TAgreeReward row = reward;
    // An application starts in state 0 under the operator logged in, whatever the caller filled
    // in.
    row.AuditState = 0;
    row.djYuan = g_LoginUser.GetOperatorIdOrName();
    const QString sql = dmConnect->BuildInsertSql(QStringLiteral("AgreeReward"));
    int id = 0;
    QvTransaction([&] {
        // Lock, count and insert have to follow in this order. If two desks each ask for 80 of a
        // member's 100 points, the second waits here, then finds the first 80 pending and is
        // refused with 20 left; without the lock both could pass the check.
        LockMemberPoints(row.AgreementCode);
        row.djTime = dmConnect->GetServerTime();
        CheckAvailable(row, 0);
        TqvSqlParams p;
        row.SetSqlParams(p);
        // The new row is known by the key the insert returns, never by the largest key of the table.
        id = g_SqlFunc->QueryInt(sql + QStringLiteral(" returning Id "), p);
    });
    reward = row;
    return id;
}

void ModifyAgreeReward(int id, TAgreeReward &reward)
{
    CheckApplication(reward);
    TAgreeReward row = reward;
    row.AuditState = 0;
    row.djYuan = g_LoginUser.GetOperatorIdOrName();
    QvTransaction([&] {
        // The member's lock comes before the application's row. Code that took the two the other
        // way round could end up waiting for this transaction while this one waits for it.
        LockMemberPoints(row.AgreementCode);
        const TStoredReward stored = TakeStoredReward(id);
        // Judged by the stored state and not by the caller's record, which may be older than an
        // audit made at another desk.
        if (stored.AuditState >= 2)
            throw Exception(QStringLiteral("当前审核状态为:%1，已经不允许修改该记录。 ")
                                .arg(AgreeAuditStateName(stored.AuditState)));
        row.djTime = dmConnect->GetServerTime();
        CheckAvailable(row, 0);
        TqvSqlParams p;
        // Just these columns are written. Member, team and room stay as stored, while applicant
        // and time are stamped anew.
        p.Add(QStringLiteral("ReturnPoints"), row.ReturnPoints, ftInteger);
        p.Add(QStringLiteral("AgreeReward"), row.AgreeReward, ftCurrency);
        p.Add(QStringLiteral("RewardStyle"), row.RewardStyle, ftInteger);
        p.Add(QStringLiteral("strMemo"), row.strMemo.trimmed(), ftString);
        p.Add(QStringLiteral("djTime"), row.djTime, ftDateTime);
        p.Add(QStringLiteral("djYuan"), row.djYuan.trimmed(), ftString);
        p.Add(QStringLiteral("Id"), id, ftInteger);
        // Puts the state back to 0, so an application in state 1 has to be audited afresh after a
        // change. The where clause repeats the state rule, so the statement itself cannot match a
        // row in state 2 or 3.
        if (ExecSqlRows(QStringLiteral(" update AgreeReward set ReturnPoints = :ReturnPoints , "
                                       " AgreeReward = :AgreeReward , RewardStyle = :RewardStyle , "
                                       " strMemo = :strMemo , djTime = :djTime , djYuan = :djYuan , "
                                       " AuditState = 0 where Id = :Id and AuditState in (0, 1) "),
                        p) != 1)
            throw Exception(QStringLiteral("该返点申请已经审核或已经不存在，不能修改。"));
    });
    reward = row;
}

void DeleteAgreeReward(int id)
{
    QvTransaction([&] {
        // Taking the row first means that an audit under way at another desk ends before the state
        // is read here. The member's lock is not taken, since a deletion lowers the pending sum
        // and cannot overdraw the account.
        const TStoredReward stored = TakeStoredReward(id);
        if (stored.AuditState >= 2)
            throw Exception(QStringLiteral("当前审核状态为:%1，已经不允许删除该记录。 ")
                                .arg(AgreeAuditStateName(stored.AuditState)));
        TqvSqlParams p;
        p.Add(QStringLiteral("Id"), id, ftInteger);
        // Anything but one deleted row throws inside the transaction, so a deletion that did not
        // happen is not reported as done.
        if (ExecSqlRows(QStringLiteral(" delete from AgreeReward where Id = :Id and AuditState in (0, 1) "), p) != 1)
            throw Exception(QStringLiteral("该返点申请已经审核或已经不存在，不能删除。"));
    });
}

void AuditAgreeReward(int id, const TAgreeReward &loaded, const TAgreeReward &audited)
{
    if (!g_LoginUser.HasRight(QStringLiteral("NAgreeRewardAudit")))
        throw Exception(QStringLiteral("对不起，%1 没有 \"会员返点审核\" 的操作权限。").arg(g_LoginUser.strName));
    // The auditor may choose each of the states 0 to 3, also going back from 2 to 0, subject to
    // the checks inside the transaction.
    const int state = audited.AuditState;
    if (state < 0 || state > 3)
        throw Exception(QStringLiteral("审核状态无效。"));
    QvTransaction([&] {
        const TStoredReward stored = TakeStoredReward(id);
        // State, auditor and audit time must still be what the auditor had loaded. If another desk
        // has approved meanwhile, the stored 2 differs from the loaded 0, and the refusal names
        // that desk's auditor and result.
        if (stored.AuditState != loaded.AuditState || stored.Auditer != loaded.Auditer.trimmed() ||
            stored.AuditTime != loaded.AuditTime)
            throw Exception(QStringLiteral("该返点申请已经被 %1 审核为:\"%2\"，请刷新后重新审核。")
                                .arg(stored.Auditer, AgreeAuditStateName(stored.AuditState)));
        // The style comes from the stored row, because the records passed in may be out of date.
        if (state == 3 && stored.RewardStyle == 0)
            throw Exception(QStringLiteral("结帐时抵扣团队消费的返点在团队结帐时自动兑现，不能手工设为已兑现。"));
        // Style 0 is deducted when the team settles, so its audit closes with the team's
        // check-out; style 1 can still be audited afterwards.
        if (stored.RewardStyle == 0 && loaded.IsTeamCheckedOut())
            throw Exception(QStringLiteral("%1 本次住宿已经结帐，已经不可以修改这条返点记录。").arg(loaded.JDDX));
        TqvSqlParams p;
        p.Add(QStringLiteral("AuditState"), state, ftInteger);
        p.Add(QStringLiteral("Auditer"), audited.Auditer.trimmed(), ftString);
        p.Add(QStringLiteral("AuditTime"), audited.AuditTime, ftDateTime);
        p.Add(QStringLiteral("strMemo"), audited.strMemo.trimmed(), ftString);
        // A team's reward belongs to no single room: with Tuandui_id 12 the row gets djlsh 0 and
        // an empty RoomNum, with Tuandui_id 0 it gets the values of the audited record.
        p.Add(QStringLiteral("djlsh"), audited.Tuandui_id > 0 ? 0 : audited.djlsh, ftInteger);
        p.Add(QStringLiteral("RoomNum"), audited.Tuandui_id > 0 ? QString() : audited.RoomNum.trimmed(), ftString);
        p.Add(QStringLiteral("Id"), id, ftInteger);
        // The row count is not checked here, because TakeStoredReward has found the row and holds
        // it until the transaction ends.
        ExecSqlRows(QStringLiteral(" update AgreeReward set AuditState = :AuditState , Auditer = :Auditer , "
                                   " AuditTime = :AuditTime , strMemo = :strMemo , djlsh = :djlsh , "
                                   " RoomNum = :RoomNum where Id = :Id "),
                    p);
    });
}
