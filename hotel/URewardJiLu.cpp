/*
 * Moves commission claims between the record, a data set and the RewardJiLu table, and guards the
 * steps a claim may take. One column list serves loading, saving and parameter binding, while the
 * statements that change a stored claim name their columns themselves. A claim enters in state 0
 * and its applicant can change or delete it in states 0 and 1. Deleting, modifying and auditing
 * first take the row inside their transaction and decide on what is stored, not on what a window
 * loaded earlier. The other two updates rely on the number of rows their statement reports.
 */
#include "hotel/URewardJiLu.h"

#include "core/ULoginUser.h"
#include "core/URecordColumns.h"
#include "core/UdmConnect.h"
#include "core/Uqvsqlfunc.h"
#include "hotel/UHotelEnums.h"
#include "hotel/UHotelFieldTexts.h"
#include "hotel/URoomOption.h"
#include "hotel/UStayDbHelpers.h"
#include "hotel/UStaySchema.h"

#include <algorithm>
#include <cmath>

using namespace hotelstay;

namespace rewardjilu {

// The claim's columns: texts are trimmed, except the auditor's name read and the memo kept as they stand.
using R = TRewardJiLu;
using C = TRecordColumn<TRewardJiLu>;
namespace col = stayschema::rewardcol;
// Each entry's function returns a reference to the field, so the same entry serves reading and
// writing. Id has no entry and the record no field for it, which is why the functions that change
// a stored claim take the id as an argument of its own.
const C kColumns[] = {
    C::Int(col::djlsh, [](R &r) -> int & { return r.djlsh; }),
    C::Text(col::RoomNum, [](R &r) -> QString & { return r.RoomNum; }),
    C::Int(col::Tuandui_id, [](R &r) -> int & { return r.Tuandui_id; }),
    C::Text(col::JDDX, [](R &r) -> QString & { return r.JDDX; }),
    C::Text(col::Rewarder, [](R &r) -> QString & { return r.Rewarder; }),
    C::Money(col::Reward, [](R &r) -> double & { return r.Reward; }),
    C::Date(col::djTime, [](R &r) -> QDateTime & { return r.djTime; }),
    C::Text(col::djYuan, [](R &r) -> QString & { return r.djYuan; }),
    C::Int(col::RewardState, [](R &r) -> int & { return r.RewardState; }),
    C::Text(
        col::Auditer, [](R &r) -> QString & { return r.Auditer; }, cfLoadAsIs),
    C::Date(col::AuditTime, [](R &r) -> QDateTime & { return r.AuditTime; }),
    C::Text(
        col::strMemo, [](R &r) -> QString & { return r.strMemo; }, cfLoadAsIs | cfTextAsIs),
};

} // namespace rewardjilu

void TRewardJiLu::LoadFromDataSet(TDataSet *ds)
{
    LoadColumns(rewardjilu::kColumns, *this, ds);
}

void TRewardJiLu::SaveToDataSet(TDataSet *ds) const
{
    SaveColumns(rewardjilu::kColumns, *this, ds);
}

// The check runs before Append, so a refused claim does not leave the data set with a half-entered
// row.
void TRewardJiLu::AppendToDataSet(TDataSet *ds) const
{
    Validate();
    ds->Append();
    SaveToDataSet(ds);
    ds->Post();
}

// Writes into the row the data set stands on, so the caller positions it first. As in
// AppendToDataSet, a refused claim raises before the data set enters edit mode.
void TRewardJiLu::UpdateDataSet(TDataSet *ds) const
{
    Validate();
    ds->Edit();
    SaveToDataSet(ds);
    ds->Post();
}

// Takes only what identifies the stay; the salesman and the amount stay as they were and still
// have to pass Validate.
void TRewardJiLu::AssignStay(TRoomOption stay)
{
    djlsh = stay.djlsh;
    RoomNum = stay.RoomNum;
    Tuandui_id = stay.Tuandui_id;
    JDDX = stay.JDDX;
}

void TRewardJiLu::SetSqlParams(TqvSqlParams &p) const
{
    BindColumns(rewardjilu::kColumns, *this, p);
}

void TRewardJiLu::Validate() const
{
    if (Rewarder.trimmed().isEmpty())
        throw Exception(QStringLiteral("请选择提成人员。"));
    // The finite test is needed beside the comparison: NaN <= 0 is false, so NaN would pass the
    // second test alone, and so would infinity. 0 is refused, 0.01 accepted.
    if (!std::isfinite(Reward) || Reward <= 0)
        throw Exception(QStringLiteral("提成金额必须大于 0 。"));
}

// Works on a copy and assigns it back after the transaction, so a failed insert leaves the
// caller's record unchanged. State, audit fields, time and operator are set here whatever the
// caller put into them.
void TRewardJiLu::Insert()
{
    Validate();
    TRewardJiLu row = *this;
    row.RewardState = 0;
    row.djTime = dmConnect->GetServerTime();
    row.djYuan = g_LoginUser.GetOperatorIdOrName();
    row.Auditer.clear();
    row.AuditTime = QDateTime();
    const QString sql = dmConnect->BuildInsertSql(QStringLiteral("RewardJiLu"));
    QvTransaction([&] {
        TqvSqlParams p;
        row.SetSqlParams(p);
        g_SqlFunc->ExecSql(sql, p);
    });
    *this = row;
}

// Changes three values and returns the claim to state 0, but leaves djTime and djYuan as stored;
// ModifyRewardClaim is the variant that renews them.
void UpdateRewardClaim(int id, const TRewardJiLu &claim)
{
    claim.Validate();
    TqvSqlParams p;
    p.Add(QStringLiteral("Rewarder"), claim.Rewarder.trimmed(), ftString);
    p.Add(QStringLiteral("Reward"), claim.Reward, ftCurrency);
    p.Add(QStringLiteral("strMemo"), claim.strMemo, ftString);
    p.Add(QStringLiteral("Id"), id, ftInteger);
    QvTransaction([&] {
        // The state test is part of the update, so no other desk can audit the claim between test
        // and write. A claim in state 1 becomes 0; one in state 2 matches no row, the count is 0
        // and the change is refused.
        if (ExecSqlRows(QStringLiteral(" update RewardJiLu set Rewarder = :Rewarder , Reward = :Reward , "
                                       " strMemo = :strMemo , RewardState = 0 "
                                       " where Id = :Id and RewardState in (0, 1) "),
                        p) != 1)
            throw Exception(QStringLiteral("该提成申请已经审核或已经不存在，不能修改。"));
    });
}

// The stored state plays no part here: a count other than 1 means only that the claim is gone.
// AuditRewardClaim is the one that compares with what the desk had loaded.
void SetRewardClaimState(int id, int state, const QString &auditor, const QDateTime &at)
{
    if (state < 0 || state > 3)
        throw Exception(QStringLiteral("审核状态无效。"));
    TqvSqlParams p;
    p.Add(QStringLiteral("RewardState"), state, ftInteger);
    p.Add(QStringLiteral("Auditer"), auditor.trimmed(), ftString);
    p.Add(QStringLiteral("AuditTime"), at, ftDateTime);
    p.Add(QStringLiteral("Id"), id, ftInteger);
    QvTransaction([&] {
        if (ExecSqlRows(QStringLiteral(" update RewardJiLu set RewardState = :RewardState , Auditer = :Auditer , "
                                       " AuditTime = :AuditTime where Id = :Id "),
                        p) != 1)
            throw Exception(QStringLiteral("该提成申请已经不存在。"));
    });
}

// Adds to the list without emptying it, so names already there are kept and not repeated.
void FillRewarderNames(QStringList &names)
{
    QStringList raw;
    g_SqlFunc->QueryStrings(QStringLiteral(" select distinct Rewarder from RewardJiLu "), QStringLiteral("Rewarder"),
                            raw);
    // The database's distinct works on the stored text, so "Li" and " Li" can both arrive; they
    // become one entry only after trimming, hence the second test.
    for (const QString &name : raw) {
        const QString t = name.trimmed();
        if (!names.contains(t))
            names << t;
    }
}

void SetRewardJiLuCaptions(TDataSet *ds)
{
    // Id may be absent from the query. The columns below are used without a test, so the data set
    // must have them all before this is called.
    if (TField *id = Opt(ds, "Id"))
        id->SetVisible(false);
    const std::pair<const char *, const char *> captions[] = {{"djlsh", "销售记录|流水号"},
                                                              {"RoomNum", "销售记录|房间号"},
                                                              {"Tuandui_id", "销售记录|团队编号"},
                                                              {"JDDX", "销售记录|接待对象"},
                                                              {"Rewarder", "提成人员"},
                                                              {"Reward", "提成金额"},
                                                              {"djTime", "申请时间"},
                                                              {"djYuan", "登记"},
                                                              {"RewardState", "审核状态"},
                                                              {"Auditer", "审核"},
                                                              {"AuditTime", "审核时间"},
                                                              {"strMemo", "备注"}};
    for (const auto &c : captions)
        Req(ds, c.first)->SetDisplayLabel(QString::fromUtf8(c.second));
    for (const char *name : {"djlsh", "Tuandui_id", "RewardState"})
        Req(ds, name)->SetAlignment(taLeftJustify);
    // RewardState is left out of this loop because it gets a handler of its own at the end, which
    // shows the state as text.
    for (const char *name : {"djlsh", "Tuandui_id"})
        Req(ds, name)->OnGetText = &TdmConnect::IntegerGetText;
    Req(ds, "Reward")->OnGetText = &TdmConnect::CurrencyGetText;
    for (const char *name : {"djTime", "AuditTime"})
        Req(ds, name)->OnGetText = &TdmConnect::DateTimeGetText;
    AttachGetText(Req(ds, "RewardState"), hoteltext::RewardStateGetText);
}

namespace {

// The part of a stored claim that decides whether it may still change. Deleting and modifying look
// at the state alone; the audit compares all three values.
struct TStoredClaim {
    int RewardState = 0;
    QString Auditer;
    QDateTime AuditTime;
};

// Takes claim `id` for the rest of the caller's transaction (a write that changes nothing) and reads what is
// stored: a second desk modifying, deleting or auditing the same claim waits here and then reads what this
// one wrote. Raises when it is gone.
TStoredClaim TakeStoredClaim(int id)
{
    TqvSqlParams key;
    key.Add(QStringLiteral("Id"), id, ftInteger);
    // The count has to be of matched rows, since the statement alters no value; 0 then means that
    // the claim no longer exists.
    if (ExecSqlRows(QStringLiteral(" update RewardJiLu set RewardState = RewardState where Id = :Id "), key) != 1)
        throw Exception(QStringLiteral("该提成申请已经不存在，请刷新后重试。"));
    const auto q = NewQuery();
    q->SQL.SetText(QStringLiteral(" select RewardState, Auditer, AuditTime from RewardJiLu where Id = :Id "));
    q->Parameters.ParamByName(QStringLiteral("Id"))->Value = id;
    q->Open();
    if (q->IsEmpty())
        throw Exception(QStringLiteral("该提成申请已经不存在，请刷新后重试。"));
    TStoredClaim s;
    s.RewardState = Req(q.get(), "RewardState")->AsInteger();
    // Trimmed here because the audit compares it with the trimmed name of the loaded record;
    // stored padding would otherwise look like another desk's audit.
    s.Auditer = Trimmed(q.get(), "Auditer");
    s.AuditTime = ReadDateTime(Req(q.get(), "AuditTime"));
    q->Close();
    return s;
}

} // namespace

void DeleteRewardClaim(int id)
{
    QvTransaction([&] {
        const TStoredClaim stored = TakeStoredClaim(id);
        // States 2 and 3 are closed to the applicant. The clamp keeps the index within the four
        // state texts: a stored 7 is shown with the text of state 3.
        if (stored.RewardState >= 2)
            throw Exception(QStringLiteral("当前审核状态为:%1，已经不允许删除该记录！")
                                .arg(g_SalesRewardStatDesc[std::clamp(stored.RewardState, 0, 3)]));
        TqvSqlParams p;
        p.Add(QStringLiteral("Id"), id, ftInteger);
        // The condition also catches what the test above lets through: a stored state of -1 is
        // below 2 but not in (0, 1), so no row goes and the deletion is refused.
        if (ExecSqlRows(QStringLiteral(" delete from RewardJiLu where Id = :Id and RewardState in (0, 1) "), p) != 1)
            throw Exception(QStringLiteral("该提成申请已经审核或已经不存在，不能删除。"));
    });
}

// Changes a copy, so that the caller's claim keeps its old values when the transaction fails.
void ModifyRewardClaim(int id, TRewardJiLu &claim)
{
    claim.Validate();
    TRewardJiLu row = claim;
    row.djYuan = g_LoginUser.GetOperatorIdOrName();
    row.RewardState = 0;
    // A team's claim is not tied to one stay or room. This reaches only the record handed back, as
    // the update below names neither column.
    if (row.Tuandui_id > 0) {
        row.djlsh = 0;
        row.RoomNum.clear();
    }
    QvTransaction([&] {
        const TStoredClaim stored = TakeStoredClaim(id);
        if (stored.RewardState >= 2)
            throw Exception(QStringLiteral("当前审核状态为:%1，已经不允许修改该记录！")
                                .arg(g_SalesRewardStatDesc[std::clamp(stored.RewardState, 0, 3)]));
        // Read after the row is taken: when another desk holds the claim, the time is that of the
        // change and not of the start of the wait.
        row.djTime = dmConnect->GetServerTime();
        TqvSqlParams p;
        p.Add(QStringLiteral("Rewarder"), row.Rewarder.trimmed(), ftString);
        p.Add(QStringLiteral("Reward"), row.Reward, ftCurrency);
        p.Add(QStringLiteral("strMemo"), row.strMemo, ftString);
        p.Add(QStringLiteral("djTime"), row.djTime, ftDateTime);
        p.Add(QStringLiteral("djYuan"), row.djYuan, ftString);
        p.Add(QStringLiteral("Id"), id, ftInteger);
        if (ExecSqlRows(QStringLiteral(" update RewardJiLu set Rewarder = :Rewarder , Reward = :Reward , "
                                       " strMemo = :strMemo , djTime = :djTime , djYuan = :djYuan , "
                                       " RewardState = 0 where Id = :Id and RewardState in (0, 1) "),
                        p) != 1)
            throw Exception(QStringLiteral("该提成申请已经审核或已经不存在，不能修改。"));
    });
    // Reached only when the transaction went through, so the caller sees the new time, operator
    // and state together.
    claim = row;
}

// `loaded` must be the claim as it was read and `audited` the edited one; passing the edited
// record for both would make the comparison below refuse a plain change of state.
void AuditRewardClaim(int id, const TRewardJiLu &loaded, const TRewardJiLu &audited)
{
    if (!g_LoginUser.HasRight(QStringLiteral("NRewardAudit")))
        throw Exception(QStringLiteral("对不起，%1 没有 \"销售员提成审核\" 的操作权限。").arg(g_LoginUser.strName));
    const int state = audited.RewardState;
    if (state < 0 || state > 3)
        throw Exception(QStringLiteral("审核状态无效。"));
    QvTransaction([&] {
        const TStoredClaim stored = TakeStoredClaim(id);
        // State 3 is final. From state 2 a claim may still go to any of 0..3, so an approval can
        // be taken back until it is paid out.
        if (stored.RewardState == 3)
            throw Exception(QStringLiteral("该提成已经兑现，已经不再允许修改！"));
        // Example: loaded in state 0, meanwhile set to 2 by another desk, so 2 differs from 0 and
        // this audit is refused. Auditor and time are compared too, because a second audit may
        // have ended in the same state.
        if (stored.RewardState != loaded.RewardState || stored.Auditer != loaded.Auditer.trimmed() ||
            stored.AuditTime != loaded.AuditTime)
            throw Exception(QStringLiteral("该提成申请已经被 %1 审核为:'%2'，请刷新后重新审核。")
                                .arg(stored.Auditer, g_SalesRewardStatDesc[std::clamp(stored.RewardState, 0, 3)]));
        TqvSqlParams p;
        p.Add(QStringLiteral("RewardState"), state, ftInteger);
        p.Add(QStringLiteral("Auditer"), audited.Auditer.trimmed(), ftString);
        p.Add(QStringLiteral("AuditTime"), audited.AuditTime, ftDateTime);
        p.Add(QStringLiteral("strMemo"), audited.strMemo, ftString);
        // A claim with Tuandui_id 17 is stored with serial 0 and no room; with Tuandui_id 0 it
        // keeps its own.
        p.Add(QStringLiteral("djlsh"), audited.Tuandui_id > 0 ? 0 : audited.djlsh, ftInteger);
        p.Add(QStringLiteral("RoomNum"), audited.Tuandui_id > 0 ? QString() : audited.RoomNum.trimmed(), ftString);
        p.Add(QStringLiteral("Id"), id, ftInteger);
        // The count needs no test: TakeStoredClaim has found the row and holds it until this
        // transaction ends.
        ExecSqlRows(QStringLiteral(" update RewardJiLu set RewardState = :RewardState , Auditer = :Auditer , "
                                   " AuditTime = :AuditTime , strMemo = :strMemo , djlsh = :djlsh , "
                                   " RoomNum = :RoomNum where Id = :Id "),
                    p);
    });
}
