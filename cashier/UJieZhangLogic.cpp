/*
 * Carries out the decisions and database work of checking guests and teams out of a hotel. The
 * logic object holds no data: a settling computes charges into the caller's TRoomOption or
 * TTuanDuiInfo, and the confirmation, re-check and check-out calls then work from that same
 * object. The order therefore matters: settle, confirm, check out, then lock phones. Since other
 * desks work on the same tables, the in-house state is read again before each check-out instead of
 * relying on what was settled. The remaining methods list a stay's calls, add charges after
 * check-out and feed the in-house reminder list.
 */
#include "cashier/UJieZhangLogic.h"

#include "core/UTmpTableMgr.h"
#include "core/UdmConnect.h"
#include "core/Uqvsqlfunc.h"
#include "hotel/UFangJianInfo.h"
#include "hotel/UJzStyle.h"
#include "hotel/UQiTaShouFei.h"
#include "hotel/URoomOption.h"
#include "hotel/UStayCalls.h"
#include "hotel/UTeamTotals.h"
#include "hotel/UTuanDuiInfo.h"
#include "hotel/UqvJzPolicy.h"
#include "platform/Exception.h"
#include "platform/db/UDbFormat.h"
#include "rating/UDHCXOption.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

// Both tables hold only what is still in house. A checked-out team has to be looked for elsewhere,
// as RecalcAfterMakeUp does.
const QString kStayTable = QStringLiteral("RuZhuDengJi");
const QString kTeamTable = QStringLiteral("TuanDuiHuiYiDengJi");

// The registration serial of the stay now in house in the room (0 when none).
int InHouseDjlshOfRoom(const QString &room)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("RoomNum"), room, ftString);
    return g_SqlFunc->QueryInt(QStringLiteral("select djlsh from RuZhuDengJi where RoomNum = :RoomNum"), p);
}

// Callers test for a nonzero balance first, because zero would take the refund text. The amount
// goes in with its sign: 50 gives the collect text with ￥50.00, -50 the refund text with -￥50.00.
QString ZeroRuleSuffix(double yingBu, const QString &collect, const QString &refund)
{
    return (yingBu > 0 ? collect : refund).arg(FormatYuan(yingBu));
}

} // namespace

QString FormatYuan(double value)
{
    // Rounding the absolute value treats both signs alike, and the sign is put back in front of
    // the currency mark. The test on the rounded figure prevents a negative zero: -0.004 becomes
    // ￥0.00, while -12.5 becomes -￥12.50.
    const double rounded = std::round(std::fabs(value) * 100.0) / 100.0;
    const QString digits = dbfmt::FormatFloat(QStringLiteral("####,###,###,##0.00"), rounded);
    return (value < 0 && rounded != 0.0 ? QStringLiteral("-") : QString()) + QStringLiteral("￥") + digits;
}

QString CheckMoneyInput(const QString &text, double &value)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QStringLiteral("请输入金额。");
    // Group 2 holds the decimals. A bare trailing point is accepted ("5." has an empty group 2),
    // but a leading point, a plus sign or thousands separators are not, so ".5" and "1,000" are
    // refused.
    static const QRegularExpression number(QStringLiteral("^-?\\d+(\\.(\\d*))?$"));
    const QRegularExpressionMatch m = number.match(t);
    if (!m.hasMatch())
        return QStringLiteral("“%1”不是有效的金额。").arg(t);
    const int accuracy = g_JzPolicyMgr.GetPolicy().MoneyAccuracyType;
    // Accuracy type 1 allows one decimal, type 2 none, and every other value two.
    const int allowed = accuracy == 1 ? 1 : accuracy == 2 ? 0 : 2;
    // Typed digits are counted, not their value, so "5.0" is refused when only whole yuan are
    // allowed although it equals 5.
    if (m.captured(2).size() > allowed)
        return allowed == 0 ? QStringLiteral("金额只能精确到元。")
                            : QStringLiteral("金额最多只能有 %1 位小数。").arg(allowed);
    const double v = t.toDouble();
    // The limit is tested on the amount as typed, before policy rounding; exactly 10,000,000
    // passes. The caller's value is written only after this last check, so a refusal leaves it as
    // it was.
    if (std::fabs(v) > 10000000.0)
        return QStringLiteral("金额不能超过 10,000,000。");
    value = g_JzPolicyMgr.GetPolicy().RoundMoney(v);
    return QString();
}

TqvRefusal TJieZhangLogic::CheckSettleRoom(const QString &roomText) const
{
    const QString room = roomText.trimmed();
    const QString box = QStringLiteral("ComboBoxSanKeRoom");
    if (room.isEmpty())
        return {box, QStringLiteral("请输入或选择结帐房间。   ")};
    if (!RoomExists(room))
        return {box, QStringLiteral("没有 %1 房间。").arg(room)};
    if (!IsRoomOccupied(room))
        return {box, QStringLiteral("%1 房间没有旅客在住。  ").arg(room)};
    // Team stays have an id of 1 or more, individual guests 0. If the stay cannot be loaded here,
    // no refusal is given; SettleStay loads it again and returns false in that case.
    TRoomOption stay;
    if (stay.LoadByRoomNum(room, kStayTable) && stay.Tuandui_id >= 1)
        return {
            box,
            QStringLiteral("%1 房间为团队房间，\r\n接待对象是: \"%2\"，\r\n请使用团队会议结帐。").arg(room, stay.JDDX)};
    return {};
}

// All work is done on a local copy that reaches the caller's stay only once the transaction has
// finished. A false result or an exception therefore leaves the caller's earlier figures intact.
bool TJieZhangLogic::SettleStay(const QString &roomText, const QDateTime &typedTime, TRoomOption &stay,
                                bool typed) const
{
    const QString room = roomText.trimmed();
    if (!IsRoomOccupied(room))
        return false;
    TRoomOption loaded;
    if (!loaded.LoadByRoomNum(room, kStayTable))
        return false;
    // Without a typed time the database server's clock decides, so desks whose own clocks differ
    // settle on the same time base.
    const QDateTime checkOutTime = typed ? typedTime : dmConnect->GetServerTime();
    if (checkOutTime < loaded.djTime)
        throw EqvRefused({QStringLiteral("SanKeDtPicker"), QStringLiteral("结算时间不能早于登记时间。")});
    loaded.jzTime = checkOutTime;
    // The stay's row in the room first: a stay checked out or moved by another desk since it was read is
    // told as gone, and nothing is written.
    bool inHouse = false;
    QvTransaction([&] {
        inHouse = TakeInHouseStay(loaded.djlsh, room);
        // Charges are computed only after the in-house row has been confirmed in this same
        // transaction, so a stay that has gone gets no charges saved.
        if (inHouse)
            loaded.CalcCharges(true, checkOutTime, typed);
    });
    if (!inHouse)
        return false;
    stay = loaded;
    return true;
}

QString TJieZhangLogic::ConfirmText(TRoomOption &stay, const TJzStyle &style) const
{
    // The style is set before the zero rule is tested, so the stay keeps it even when the
    // exception below is thrown.
    stay.jzStyle = style.JzStyle;
    QString text = QStringLiteral("结帐房间：%1 \r\n").arg(stay.RoomNum);
    text += QStringLiteral("旅客姓名：%1 \r\n\r\n").arg(stay.GuestInfo.LvKeName);
    text += QStringLiteral("结帐方式：%1 \r\n\r\n").arg(stay.jzStyle);
    if (stay.YingBu != 0 && style.BZeroYingBu) {
        text += QStringLiteral("尚未结清该旅客款项  \r\n\r\n");
        text += ZeroRuleSuffix(stay.YingBu, QStringLiteral("请通过按钮\"押金记录\"加收旅客款项: %1 \r\n\r\n"),
                               QStringLiteral("请通过按钮\"押金记录\"退给旅客款项: %1 \r\n\r\n"));
        // The exception carries the room, guest and style lines built so far, so the operator sees
        // which stay was refused and the amount to collect or refund.
        throw Exception(text);
    }
    return text + QStringLiteral("确认要给该旅客结帐吗？");
}

void TJieZhangLogic::CheckStayAsSettled(const TRoomOption &stay) const
{
    // Occupancy alone is not enough: the room may have been let to a new guest since the settling.
    // Comparing the registration serial catches that, as the new stay has another djlsh.
    const QString room = stay.RoomNum.trimmed();
    if (!IsRoomOccupied(room) || InHouseDjlshOfRoom(room) != stay.djlsh)
        throw Exception(QStringLiteral("%1 房间已经不在入住房间中。").arg(room));
    stay.CheckRegistrationAsSettled();
    stay.CheckFiguresAsSettled();
}

void TJieZhangLogic::CheckTeamAsSettled(const TTuanDuiInfo &team, const TqvStrItems<TRoomOption> &list) const
{
    // Rooms are checked before the team, so a change in one stay is reported for that room rather
    // than as a difference in the team totals.
    for (int i = 0; i < list.Count(); ++i)
        CheckStayAsSettled(*list.GetItem(i));
    if (!TeamExists(team.Tuandui_id))
        throw Exception(QStringLiteral("接待对象：%1 已经不在入住团队中。").arg(team.JDDX));
    CheckTeamSettledTotals(team);
}

void TJieZhangLogic::CheckOutStay(TRoomOption &stay, const QString &styleName, const QString &clerk) const
{
    const QString room = stay.RoomNum.trimmed();
    // Another desk may have checked the stay out (or moved it to another room) since it was settled.
    if (!IsRoomOccupied(room) || InHouseDjlshOfRoom(room) != stay.djlsh)
        throw Exception(QStringLiteral("%1 房间已经不在入住房间中。").arg(room));
    // The check-out time is not set here: the stay still carries the jzTime that SettleStay gave
    // it, which is the time its charges were computed for.
    stay.jzStyle = styleName;
    stay.jzYuan = clerk;
    stay.CheckOut();
}

QString TJieZhangLogic::LockPhones(const TqvStrItems<TRoomOption> &rooms) const
{
    if (!g_JzPolicyMgr.GetPolicy().BLockPhoneAfterLeave || rooms.Count() == 0)
        return QString();
    // The call returns the rooms whose phones were not locked, so an empty list means success.
    // Failures come back as text to append to the check-out message, not as an exception.
    const QStringList notLocked = ApplyPhoneRightsAfterCheckOut(rooms);
    if (notLocked.isEmpty())
        return QString();
    // The queue is looked at only after a failure, to choose the wording: either no process is
    // serving phone commands, or the locking failed for the listed rooms although one is.
    if (!PhoneCmdQueueServed())
        return QStringLiteral("\r\n\r\n电话命令没有发送（话单采集没有运行），房间 %1 的电话没有锁定。")
            .arg(notLocked.join(QStringLiteral(", ")));
    return QStringLiteral("\r\n\r\n房间 %1 的电话没有锁定。").arg(notLocked.join(QStringLiteral(", ")));
}

QString TJieZhangLogic::CheckedOutMessage(const QString &room, const QString &phoneNote)
{
    return QStringLiteral("房间 %1 结帐完毕。  ").arg(room) + phoneNote;
}

QString TJieZhangLogic::CopyStayCalls(const QString &room, TDHCXOption &option, TTmpTableMgr &tables,
                                      const QDateTime &to, const QDateTime &from) const
{
    const QString roomNum = room.trimmed();
    if (roomNum.isEmpty())
        throw Exception(QStringLiteral("房间号不能为空！"));
    // Dropping the earlier work tables first keeps repeated queries from piling them up. The
    // caller must be done with a previous list, since its table is gone after this.
    if (tables.Count() > 0)
        tables.DropAll();
    option.strTableName = tables.CreateTempTable(QStringLiteral("HDChaXun"));
    option.strOrderBy = QStringLiteral("startDateTime");
    // Exactly the calls the bill of the stay in house in the room would take (hotel/UStayCalls.h): those of
    // its time up to the present and those stored already and stamped after it, that no bill holds and that lie
    // in no other stay's closed time.
    const int djlsh = InHouseDjlshOfRoom(roomNum);
    // The present moment is read once and serves both as the latest end of the period and as the
    // :present bound. Two separate readings could leave a gap or an overlap between the two halves
    // of the time condition.
    const QDateTime present = PresentMoment();
    option.SetPeriod(StayTimeStart(djlsh, roomNum, from), std::min(to, present));
    option.Params.insert(QStringLiteral("djlsh"), djlsh);
    option.Params.insert(QStringLiteral("present"), present);
    option.UserName = roomNum;
    const QString where = QStringLiteral(" where UserName = :UserName and BAccount = :BAccount ");
    // The outer parentheses keep the "or" together when this is combined with the room and account
    // conditions. With an end of 10:00 and a present of 12:00, a call at 11:00 is left out, but
    // one stamped 12:30 is taken.
    const QString starts = QStringLiteral(" ( startDateTime between :time1 and :time2 or startDateTime > :present ) ");
    struct TKind {
        bool on;
        const char *label;
        const char *table;
    };
    // The order of this array fixes both the order in which kinds are copied and the order of the
    // labels.
    const TKind kinds[] = {{option.bguoji, "国际长途√ ", "gjhd"},
                           {option.bguonei, "国内长途√ ", "gnhd"},
                           {option.bbendi, "本地网电话√ ", "teshuhuadan"},
                           {option.bip, "IP电话√ ", "IPhd"},
                           {option.bshihua, "普通市话√ ", "pthd"}};
    QString labels;
    for (const TKind &kind : kinds) {
        if (!kind.on)
            continue;
        labels += QString::fromUtf8(kind.label);
        option.strWhere = where + OpenBillCallCondition(QLatin1String(kind.table), starts);
        option.CopyRecordsTo(QLatin1String(kind.table), option.strTableName);
    }
    if (!option.bshihua) {
        // Ordinary calls above the free limit are charged, so they are listed too.
        option.Params.insert(QStringLiteral("xiane"), option.ShiHuaFreeLimit);
        // The comparison is strict: with a free limit of 1.00, a call costing 1.00 is not listed
        // and one costing 1.10 is. No label is added, so the printed condition does not name
        // ordinary calls here.
        option.strWhere =
            where + QStringLiteral(" and callMoney > :xiane ") + OpenBillCallCondition(QStringLiteral("pthd"), starts);
        option.CopyRecordsTo(QStringLiteral("pthd"), option.strTableName);
    }
    // The option now names the work table, whose rows are already filtered. Resetting the
    // condition leaves just the room and account test, without the open-bill and free-limit
    // conditions meant for the source tables.
    option.strWhere = where;
    return labels;
}

QString TJieZhangLogic::StayCallsCondition(const QString &room, const QString &labels, const QDateTime &from,
                                           const QDateTime &to)
{
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    return QStringLiteral("房 间 号：%1").arg(room.trimmed()) + QStringLiteral("\r\n\r\n查询话单：%1").arg(labels) +
           QStringLiteral("\r\n\r\n起止时间：从 %1 至 %2").arg(from.toString(format), to.toString(format));
}

QDateTime TJieZhangLogic::StayCallsEnd(const QDateTime &to, bool typed)
{
    const QDateTime present = PresentMoment();
    // A typed end in the future is cut back, so the heading never promises time that has not yet
    // passed.
    return typed ? std::min(to, present) : present;
}

bool TJieZhangLogic::LoadTeam(int teamId, TTuanDuiInfo &team) const
{
    return team.LoadByTeamId(teamId, kTeamTable);
}

QDateTime TJieZhangLogic::SettleTeam(TTuanDuiInfo &team, const QDateTime &typedTime, bool typed) const
{
    // One moment is fixed before the transaction starts, so all the team's rooms are settled at
    // the same time, and the caller gets that moment back.
    const QDateTime checkOutTime = typed ? typedTime : dmConnect->GetServerTime();
    QvTransaction([&] { RecomputeTeam(team, checkOutTime, true, false, typed); });
    return checkOutTime;
}

void TJieZhangLogic::FillTeamRoomList(const TTuanDuiInfo &team, const TRoomOption *oneStay,
                                      const QDateTime &checkOutTime, const QString &clerk,
                                      TqvStrItems<TRoomOption> &list) const
{
    TqvStrItems<TRoomOption> stays;
    if (oneStay) {
        TRoomOption s = *oneStay;
        s.jzTime = checkOutTime;
        stays.Add(s.RoomNum, s);
    } else {
        FillInHouseStays(team.Tuandui_id, stays);
    }
    for (int i = 0; i < stays.Count(); ++i) {
        TRoomOption s = *stays.GetItem(i);
        s.AssignTeam(team);
        s.jzYuan = clerk;
        // What the team's settling settled the room on (its check-out closes the room's bill over it).
        if (const auto settled = team.SettledRooms.find(s.djlsh); settled != team.SettledRooms.end())
            s.Settled = settled->second;
        list.Add(s.RoomNum, s);
    }
}

QString TJieZhangLogic::TeamConfirmText(TTuanDuiInfo &team, const TJzStyle &style, const TqvStrItems<TRoomOption> &list,
                                        bool wholeTeam) const
{
    team.jzStyle = style.JzStyle;
    QString text;
    if (wholeTeam) {
        text = QStringLiteral("接待对象：%1 \r\n\r\n").arg(team.JDDX);
    } else {
        text = QStringLiteral("接待对象：%1 \r\n").arg(team.JDDX);
        text += QStringLiteral("房间号：  %1 \r\n\r\n").arg(list.Count() > 0 ? list.GetItem(0)->RoomNum : QString());
    }
    text += QStringLiteral("结帐方式：%1 \r\n\r\n").arg(team.jzStyle);
    // The zero rule applies only when the list covers all rooms the team still has in house. With
    // five rooms in house and one listed, a balance may stay open for the other four; when the
    // last room is listed, 1 equals 1 and the balance must be zero.
    const int inHouse = CountTeamInHouseRooms(team.Tuandui_id);
    if (inHouse == list.Count() && team.YingBu != 0 && style.BZeroYingBu) {
        text += QStringLiteral("尚未结清 \"%1\"  的款项  \r\n\r\n").arg(team.JDDX);
        text += ZeroRuleSuffix(team.YingBu, QStringLiteral("请通过按钮\"押金记录\"加收该团队款项: %1 \r\n\r\n"),
                               QStringLiteral("请通过按钮\"押金记录\"退给该团队款项: %1 \r\n\r\n"));
        throw Exception(text);
    }
    if (wholeTeam)
        return text + QStringLiteral("确认要将 \"%1\" 的所有房间结帐吗？").arg(team.JDDX);
    return text + QStringLiteral("确认要将 \"%1\" 房间结帐吗？").arg(list.GetItem(0)->RoomNum);
}

void TJieZhangLogic::CheckOutTeamRooms(TTuanDuiInfo &team, TqvStrItems<TRoomOption> &list, const QString &clerk) const
{
    // Every room, and then the team, is verified before CheckOutRooms is called. One room that has
    // gone stops the whole batch, so no part of the list is checked out before the error is
    // raised.
    for (int i = 0; i < list.Count(); ++i) {
        TRoomOption *s = list.GetItem(i);
        const QString room = s->RoomNum.trimmed();
        if (!IsRoomOccupied(room) || InHouseDjlshOfRoom(room) != s->djlsh)
            throw Exception(QStringLiteral("%1 房间已经不在入住房间中。").arg(room));
        s->jzYuan = clerk;
    }
    if (!TeamExists(team.Tuandui_id))
        throw Exception(QStringLiteral("接待对象：%1 已经不在入住团队中。").arg(team.JDDX));
    team.CheckOutRooms(list);
}

QString TJieZhangLogic::TeamCheckedOutMessage(const TTuanDuiInfo &team, const TqvStrItems<TRoomOption> &list,
                                              int roomsLeft, const QString &phoneNote)
{
    if (roomsLeft <= 0)
        return QStringLiteral("接待对象 \"%1\" 结帐完毕。  ").arg(team.JDDX) + phoneNote;
    QString text = QStringLiteral("房间: ");
    // A comma goes between rooms and a space after the last, so rooms 101 and 102 read "101, 102
    // ".
    for (int i = 0; i < list.Count(); ++i)
        text += list.GetItem(i)->RoomNum + (i + 1 < list.Count() ? QStringLiteral(", ") : QStringLiteral(" "));
    return text + QStringLiteral(" 结帐完毕。   ") + phoneNote;
}

void TJieZhangLogic::AddMakeUpCharge(TQiTaShouFei &item, const QString &clerk, const QString &remoteIp) const
{
    // The absolute value is tested because corrections may be negative; both signs share the limit
    // used by CheckMoneyInput.
    if (std::fabs(item.xfMoney) > 10000000.0)
        throw Exception(QStringLiteral("金额不能超过 10,000,000。"));
    // The server time is left in item.RegTime, which is where a caller finds the stamp of the new
    // charge.
    item.RegTime = dmConnect->GetServerTime();
    item.BChongZhang = true;
    item.djYuan = clerk;
    item.RemoteIp = remoteIp;
    // Insert(false) checks inside its transaction that the stay is still a checked-out record: a check-out
    // undone meanwhile refuses the charge and nothing is written.
    item.Insert(false);
}

void TJieZhangLogic::RecalcAfterMakeUp(const TRoomOption &stay) const
{
    // The caller's stay is const, so the recalculation runs on a copy and the new figures are not
    // handed back; a window showing them has to read the record again.
    TRoomOption record = stay;
    record.RecalcCheckOutRecord(stay.djlsh);
    if (stay.Tuandui_id > 0) {
        TTuanDuiInfo team;
        team.Tuandui_id = stay.Tuandui_id;
        // One room may have left while the rest of the team is still in house, so the in-house
        // table is tried first. The check-out records are used when the whole team has left.
        if (!team.LoadByTeamId(stay.Tuandui_id, kTeamTable))
            team.LoadByTeamId(stay.Tuandui_id, QStringLiteral("TuanDuiHuiYiJieZhangJiLu"));
        QvTransaction([&] { RecomputeTeam(team, dmConnect->GetServerTime(), true, false); });
    }
}

// Rows are grouped by team id alone, so the team name has to pass through max(). The left join
// keeps individual guests, who have no team row to match.
QString TJieZhangLogic::InHouseMasterSql()
{
    // Individual guests are one row whatever their JDDX; a team's row takes the team's name.
    return QStringLiteral(
        " select s.Tuandui_id as Tuandui_id, "
        " case when s.Tuandui_id = 0 then '散客' else max(t.JDDX) end as JDDX, "
        " count(*) as RoomCnt, sum(s.FangJia) as FangJia, sum(s.zsFei) as zsFei, sum(s.hfFei) as hfFei, "
        " sum(s.dhFei) as dhFei, sum(s.qtFei) as qtFei, sum(s.jzMoney) as jzMoney, sum(s.YaJin) as YaJin, "
        " sum(s.LeftYaJin) as LeftYaJin, sum(s.YingBu) as YingBu "
        " from RuZhuDengJi s left join TuanDuiHuiYiDengJi t on t.Tuandui_id = s.Tuandui_id "
        " group by s.Tuandui_id order by s.Tuandui_id ");
}

void TJieZhangLogic::RecomputeInHouse(const QDateTime &at) const
{
    QvTransaction([&] { RecomputeInHouseStays(at); });
}

bool TJieZhangLogic::IsDepositLow(int teamId, double leftYaJin, double threshold)
{
    if (teamId != 0)
        return false;
    // Both sides are rounded by the policy, so fractions below the money accuracy do not decide
    // the colour. With rounding to two decimals, 100.004 left against a threshold of 100 counts as
    // low.
    return g_JzPolicyMgr.GetPolicy().RoundMoney(leftYaJin) <= g_JzPolicyMgr.GetPolicy().RoundMoney(threshold);
}
