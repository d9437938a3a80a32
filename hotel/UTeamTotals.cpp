/*
 * Works out what a team owes in two ways: from sums already stored, or by computing the charges of
 * the rooms still in house again and adding the stored figures of the rooms checked out. Both take
 * consumption, deposits and the rebate from the same sum functions. A recomputation leaves in the
 * team's SettledRooms what each room was settled on. The check made during check-out reads it to
 * count the calls over the same span, and throws if a figure has moved, so the recomputation comes
 * first, on the same team object.
 */
#include "hotel/UTeamTotals.h"

#include "core/UdmConnect.h"
#include "core/Uqvsqlfunc.h"
#include "hotel/UHotelProgress.h"
#include "hotel/URoomOption.h"
#include "hotel/UStayCalls.h"
#include "hotel/UStayDbHelpers.h"
#include "hotel/UqvJzPolicy.h"

#include <QStringList>

using namespace hotelstay;

namespace {

// Rounding goes through the shared policy object, so a change of policy changes every total formed
// here.
double Round(double value)
{
    return g_JzPolicyMgr.GetPolicy().RoundMoney(value);
}

// The sum of the statement's first column for the team (0 over no rows). The statement comes from the fixed
// texts below and takes the team as :Tuandui_id.
double TeamSum(const char *sql, int teamId)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("Tuandui_id"), teamId, ftInteger);
    return g_SqlFunc->QueryFloat(QString::fromLatin1(sql), p);
}

} // namespace

// Deposits hang on the team's number alone, so one table covers rooms in house and checked out
// alike.
double SumTeamDeposits(int teamId)
{
    return Round(TeamSum(" select sum(YaJin) as sumYaJin from YaJinJiLu where Tuandui_id = :Tuandui_id ", teamId));
}

double SumTeamRewardDeduction(int teamId, const QString &agreementCode)
{
    // The code is trimmed here and the column is trimmed in the SQL, so padding on either side
    // does not hide a rebate. A blank code returns 0 before any query runs.
    const QString code = agreementCode.trimmed();
    if (code.isEmpty())
        return 0;
    TqvSqlParams p;
    p.Add(QStringLiteral("Tuandui_id"), teamId, ftInteger);
    p.Add(QStringLiteral("AgreementCode"), code, ftString);
    p.Add(QStringLiteral("AuditState"), 2, ftInteger);
    p.Add(QStringLiteral("RewardStyle"), 0, ftInteger);
    return Round(g_SqlFunc->QueryFloat(QStringLiteral(" select sum(AgreeReward) as AgreeReward from AgreeReward "
                                                      " where Tuandui_id = :Tuandui_id "
                                                      " and trim(AgreementCode) = :AgreementCode "
                                                      " And AuditState >= :AuditState "
                                                      " And RewardStyle = :RewardStyle "),
                                       p));
}

double SumTeamRoomCharges(int teamId)
{
    // A room's row is in RuZhuDengJi while it is in house and in LvKeJieZhangJiLu once it is
    // checked out, so both are summed. Rounding comes after the addition, once for the team.
    return Round(TeamSum(" select sum(zsFei) as zsFei from RuZhuDengJi where Tuandui_id = :Tuandui_id ", teamId) +
                 TeamSum(" select sum(zsFei) as zsFei from LvKeJieZhangJiLu where Tuandui_id = :Tuandui_id ", teamId));
}

double SumTeamPhoneCharges(int teamId)
{
    return Round(TeamSum(" select sum(dhFei) as dhFei from RuZhuDengJi where Tuandui_id = :Tuandui_id ", teamId) +
                 TeamSum(" select sum(dhFei) as dhFei from LvKeJieZhangJiLu where Tuandui_id = :Tuandui_id ", teamId));
}

// Sums the room-change records themselves, not the hfFei stored with the rooms. The records are
// picked by team number, so one query serves whether a room is still in house or not.
double SumTeamRoomChangeFees(int teamId)
{
    return Round(
        TeamSum(" select sum(HuanFangFei) as hfFei from HuanFangJiLu where Tuandui_id = :Tuandui_id ", teamId));
}

double SumTeamOtherCharges(int teamId)
{
    return Round(TeamSum(" select sum( xfMoney ) as qtFei from QiTaShouFei where Tuandui_id = :Tuandui_id ", teamId));
}

// Adds the jzMoney stored on each room's row; nothing is formed from the separate charges here.
double SumTeamCheckOutAmounts(int teamId)
{
    return Round(
        TeamSum(" select sum(jzMoney) as jzMoney from RuZhuDengJi where Tuandui_id = :Tuandui_id ", teamId) +
        TeamSum(" select sum(jzMoney) as jzMoney from LvKeJieZhangJiLu where Tuandui_id = :Tuandui_id ", teamId));
}

// Needs Tuandui_id and AgreementCode filled in beforehand, since they select the rows; the eight
// totals are overwritten.
double ComputeTeamTotals(TTuanDuiInfo &team)
{
    // Loaded before the first sum because Round reads this same policy, so all the figures below
    // follow one rule.
    g_JzPolicyMgr.GetPolicy().Load();
    const int id = team.Tuandui_id;
    team.YaJin = SumTeamDeposits(id);
    team.AgreeReward = SumTeamRewardDeduction(id, team.AgreementCode);
    team.zsFei = SumTeamRoomCharges(id);
    team.dhFei = SumTeamPhoneCharges(id);
    team.hfFei = SumTeamRoomChangeFees(id);
    team.qtFei = SumTeamOtherCharges(id);
    team.jzMoney = SumTeamCheckOutAmounts(id);
    // With 1000 to settle, deposits of 300 and a rebate of 50, 650 is left to pay. With 200 to
    // settle and deposits of 300 the result is -100, so a negative value means the deposits exceed
    // the bill.
    team.YingBu = Round(team.jzMoney - team.YaJin - team.AgreeReward);
    return team.YingBu;
}

// Room, phone and room-change charges are built up room by room and then completed with the stored
// figures of the checked-out rooms. Consumption, deposits and the rebate are read whole for the
// team, so they are not added inside the loop.
void RecomputeTeam(TTuanDuiInfo &team, const QDateTime &checkOutTime, bool save, bool resetProgressTime, bool typed)
{
    const int id = team.Tuandui_id;
    team.zsFei = team.dhFei = team.hfFei = team.qtFei = 0;
    team.jzMoney = team.YaJin = team.AgreeReward = team.YingBu = 0;
    int inHouse = 0;
    if (save)
        TakeInHouseTeam(id);
    // Every room settled at one moment (the calls stamped after it are the rooms'); each room keeps what it was
    // settled on for the team's check-out.
    const QDateTime present = PresentMoment();
    // Emptied first so that a room which has left the team since an earlier run leaves no entry
    // behind.
    team.SettledRooms.clear();
    {
        auto q = NewQuery();
        q->FetchBlockSize = 0; // one read of every row; the rows are rewritten while the loop runs
        q->SQL.SetText(QStringLiteral(" select * from RuZhuDengJi where Tuandui_id = :Tuandui_id order by djlsh "));
        q->Parameters.ParamByName(QStringLiteral("Tuandui_id"))->Value = id;
        q->Open();
        inHouse = q->RecordCount();
        auto progress = OpenHotelProgress(0, inHouse, resetProgressTime);
        TRoomOption stay;
        for (q->First(); !q->Eof(); q->Next()) {
            stay.LoadFromDataSet(q.get());
            progress->Step(QStringLiteral("正在计算房间: %1 的消费，请稍候....").arg(stay.RoomNum), 1);
            // Without save the row just loaded is computed in memory only. With save the stay is
            // read again under its own row, so its Tuandui_id is compared afterwards: it may
            // differ from the one the query selected by.
            if (!save)
                stay.CalcCharges(false, checkOutTime, typed);
            else if (!RecalcInHouseStay(stay, checkOutTime, present, typed) || stay.Tuandui_id != id)
                continue; // checked out, or moved out of the team, meanwhile
            // Keyed by djlsh, the key CheckTeamSettledTotals looks the room up by. Skipped rooms
            // get no entry and add nothing to the sums.
            team.SettledRooms[stay.djlsh] = stay.Settled;
            team.zsFei += stay.zsFei;
            team.dhFei += stay.dhFei;
            team.hfFei += stay.hfFei;
        }
    }
    // The checked-out sums are queried after the loop, so a room passed over because it was
    // checked out meanwhile can still be counted from its stored row. With 300 from the loop and
    // 200 stored, the room charges are 500.
    team.zsFei = Round(
        team.zsFei + TeamSum(" select sum(zsFei) as zsFei from LvKeJieZhangJiLu where Tuandui_id = :Tuandui_id ", id));
    team.dhFei = Round(
        team.dhFei + TeamSum(" select sum(dhFei) as dhFei from LvKeJieZhangJiLu where Tuandui_id = :Tuandui_id ", id));
    team.hfFei = Round(
        team.hfFei + TeamSum(" select sum(hfFei) as hfFei from LvKeJieZhangJiLu where Tuandui_id = :Tuandui_id ", id));
    team.qtFei = SumTeamOtherCharges(id);
    team.YaJin = SumTeamDeposits(id);
    team.AgreeReward = SumTeamRewardDeduction(id, team.AgreementCode);
    // The amount is formed from the four charges, whereas ComputeTeamTotals adds up the jzMoney
    // stored with the rooms. CheckTeamSettledTotals tests against this same formula, so the two
    // must change together.
    team.jzMoney = team.zsFei + team.dhFei + team.hfFei + team.qtFei;
    team.YingBu = team.jzMoney - team.YaJin - team.AgreeReward;
    if (!save)
        return;
    TqvSqlParams p;
    p.Add(QStringLiteral("zsFei"), team.zsFei, ftCurrency).Add(QStringLiteral("dhFei"), team.dhFei, ftCurrency);
    p.Add(QStringLiteral("hfFei"), team.hfFei, ftCurrency).Add(QStringLiteral("qtFei"), team.qtFei, ftCurrency);
    p.Add(QStringLiteral("jzMoney"), team.jzMoney, ftCurrency).Add(QStringLiteral("YaJin"), team.YaJin, ftCurrency);
    p.Add(QStringLiteral("AgreeReward"), team.AgreeReward, ftCurrency);
    p.Add(QStringLiteral("YingBu"), team.YingBu, ftCurrency).Add(QStringLiteral("Tuandui_id"), id, ftInteger);
    // One SET text and one parameter list serve both team tables, because the columns have the
    // same names in each.
    const QString set = QStringLiteral(" Set zsFei = :zsFei , dhFei = :dhFei , hfFei = :hfFei , qtFei = :qtFei , "
                                       " jzMoney = :jzMoney , YaJin = :YaJin , AgreeReward = :AgreeReward , "
                                       " YingBu = :YingBu where Tuandui_id = :Tuandui_id ");
    if (inHouse > 0)
        g_SqlFunc->ExecSql(QStringLiteral(" Update TuanDuiHuiYiDengJi ") + set, p);
    if (CountTeamCheckedOutRooms(id) > 0)
        g_SqlFunc->ExecSql(QStringLiteral(" Update TuanDuiHuiYiJieZhangJiLu ") + set, p);
}

// Forms each figure from the database again and compares it with the one in the team. It writes
// nothing, and it gathers all the differences before throwing, so the user sees the whole list at
// once.
void CheckTeamSettledTotals(const TTuanDuiInfo &team)
{
    const int id = team.Tuandui_id;
    // The room-change fees of the rooms still in house as the charge computation forms them (each room's
    // fees rounded), those of the checked-out rooms as stored.
    double inHouseHf = 0;
    // Room and call figures of the stays in house gather here in a single pass; the stored figures
    // of the checked-out rooms are added after it.
    double inHouseDh = 0;
    int calls = 0;
    {
        auto q = NewQuery();
        q->FetchBlockSize = 0;
        q->SQL.SetText(
            QStringLiteral(" select djlsh, RoomNum, djTime, jzTime from RuZhuDengJi where Tuandui_id = :Tuandui_id "));
        q->Parameters.ParamByName(QStringLiteral("Tuandui_id"))->Value = id;
        q->Open();
        TRoomOption stay;
        for (q->First(); !q->Eof(); q->Next()) {
            // Only djlsh is set on the reused stay object, since the room-change fees are computed
            // from it here without loading the whole row.
            stay.djlsh = q->FieldByName(QStringLiteral("djlsh"))->AsInteger();
            inHouseHf += Round(stay.CalcRoomChangeFees());
            // Its calls as the settling counted them: up to the moment it was settled at, and stamped after it.
            const auto settled = team.SettledRooms.find(stay.djlsh);
            const bool known = settled != team.SettledRooms.end();
            // A room without a valid settled moment is measured up to the present one. A room
            // without an entry also counts its end time as typed.
            const QDateTime at = known && settled->second.At.isValid() ? settled->second.At : PresentMoment();
            const TCallsFigure figure = StayPhoneCalls(
                stay.djlsh, Trimmed(q.get(), "RoomNum"), ReadDateTime(Req(q.get(), "djTime")),
                StayTimeEnd(ReadDateTime(Req(q.get(), "jzTime")), !known || settled->second.Typed, at), at);
            inHouseDh += Round(figure.Money);
            calls += figure.Count;
        }
    }
    const double zs = SumTeamRoomCharges(id);
    const double dh = Round(
        inHouseDh + TeamSum(" select sum(dhFei) as dhFei from LvKeJieZhangJiLu where Tuandui_id = :Tuandui_id ", id));
    const double hf = Round(
        inHouseHf + TeamSum(" select sum(hfFei) as hfFei from LvKeJieZhangJiLu where Tuandui_id = :Tuandui_id ", id));
    const double qt = SumTeamOtherCharges(id);
    const double deposits = SumTeamDeposits(id);
    const double reward = SumTeamRewardDeduction(id, team.AgreementCode);
    // What moved, each with how many entries it has now (the settling kept only the team's sums).
    const auto count = [id](const char *sql) {
        TqvSqlParams p;
        p.Add(QStringLiteral("Tuandui_id"), id, ftInteger);
        return g_SqlFunc->QueryInt(QString::fromLatin1(sql), p);
    };
    QStringList moved;
    // A count of -1 stands where there is none to give: for the settled side, and on both sides
    // for room charges and the rebate.
    if (MoneyMoved(team.zsFei, zs))
        moved << MovedItemLine(QStringLiteral("房费"), QString(), {-1, team.zsFei}, {-1, zs});
    if (MoneyMoved(team.dhFei, dh)) {
        // The loop has counted only the calls of rooms in house; the checked-out rooms' calls are
        // added so that the count covers the same rooms as the money. With 3 from the loop and 5
        // here the line reports 8.
        calls += count(" select count(*) from ZhangDanHuaDan z where z.HuanFangId = 0 and z.djlsh in "
                       " ( select c.djlsh from LvKeJieZhangJiLu c where c.Tuandui_id = :Tuandui_id ) ");
        moved << MovedItemLine(QStringLiteral("话单"), QStringLiteral("条"), {-1, team.dhFei}, {calls, dh});
    }
    if (MoneyMoved(team.hfFei, hf))
        moved << MovedItemLine(QStringLiteral("换房"), QStringLiteral("次"), {-1, team.hfFei},
                               {count(" select count(*) from HuanFangJiLu where Tuandui_id = :Tuandui_id "), hf});
    if (MoneyMoved(team.qtFei, qt))
        moved << MovedItemLine(QStringLiteral("消费"), QStringLiteral("笔"), {-1, team.qtFei},
                               {count(" select count(*) from QiTaShouFei where Tuandui_id = :Tuandui_id "), qt});
    if (MoneyMoved(team.YaJin, deposits))
        moved << MovedItemLine(QStringLiteral("押金"), QStringLiteral("笔"), {-1, team.YaJin},
                               {count(" select count(*) from YaJinJiLu where Tuandui_id = :Tuandui_id "), deposits});
    if (MoneyMoved(team.AgreeReward, reward))
        moved << MovedItemLine(QStringLiteral("返点"), QString(), {-1, team.AgreeReward}, {-1, reward});
    // Looked at only when no single item has moved, to catch totals that disagree with their own
    // parts. Charges of 500, 20, 0 and 30 make 550; with deposits of 300 and a rebate of 50,
    // YingBu must be 200.
    if (moved.isEmpty() && (MoneyMoved(team.jzMoney, team.zsFei + team.dhFei + team.hfFei + team.qtFei) ||
                            MoneyMoved(team.YingBu, team.jzMoney - team.YaJin - team.AgreeReward)))
        moved << QStringLiteral("结帐金额：%1，应补 %2，与各项费用不符。")
                     .arg(YuanText(team.jzMoney), YuanText(team.YingBu));
    if (!moved.isEmpty())
        throw ESettledBillMoved(
            QStringLiteral("接待对象：%1 的消费、押金、换房、话单或返点在结算后有变动，请重新结算费用。")
                .arg(team.JDDX.trimmed()) +
            QStringLiteral("\r\n\r\n") + moved.join(QStringLiteral("\r\n")));
}

// Adds one entry per row in order of team number; rows numbered 0 or below are left out. The
// record is reused, and each load overwrites its columns before it is added.
void FillInHouseTeams(TqvStrItems<TTuanDuiInfo> &list)
{
    auto q = NewQuery();
    q->SQL.SetText(QStringLiteral(" select * from TuanDuiHuiYiDengJi where Tuandui_id > 0 order by Tuandui_id "));
    q->Open();
    TTuanDuiInfo team;
    for (q->First(); !q->Eof(); q->Next()) {
        team.LoadFromDataSet(q.get());
        list.Add(team.JDDX, team);
    }
}
