// Changes to settled records: the settlement style and paying organisation of a settled stay or team, the
// undo of a check-out within 24 hours and the removal of what hangs on a deleted check-out record.
#include "hotel/URoomOption.h"

#include "core/UdmConnect.h"
#include "core/Uqvsqlfunc.h"
#include "hotel/UFangJianInfo.h"
#include "hotel/UHotelEnums.h"
#include "hotel/UStayDbHelpers.h"
#include "hotel/UStaySchema.h"
#include "hotel/UTuanDuiInfo.h"
#include "rating/UHuaDanStore.h"

using namespace hotelstay;

namespace {

// Writes one settlement column (jzStyle or jzDanWei) of an individual stay or of a whole team through the
// in-house and checked-out tables. The column name comes from the callers' fixed list.
void ApplySettledColumn(const TRoomOption &stay, const QString &column, const QString &value)
{
    if (stay.Tuandui_id < 0)
        return;
    TqvSqlParams p;
    p.Add(QStringLiteral("value"), value, ftString);
    QStringList tables;
    QString condition;
    if (stay.Tuandui_id == 0) {
        tables << QStringLiteral("RuZhuDengJi") << QStringLiteral("LvKeJieZhangJiLu");
        condition = QStringLiteral(" where djlsh = :key ");
        p.Add(QStringLiteral("key"), stay.djlsh, ftInteger);
    } else {
        tables << QStringLiteral("TuanDuiHuiYiDengJi") << QStringLiteral("TuanDuiHuiYiJieZhangJiLu")
               << QStringLiteral("RuZhuDengJi") << QStringLiteral("LvKeJieZhangJiLu");
        condition = QStringLiteral(" where TuanDui_id = :key ");
        p.Add(QStringLiteral("key"), stay.Tuandui_id, ftInteger);
    }
    for (const QString &table : tables) {
        // A team's stays in house are taken in the order of their numbers before the statement that changes
        // them all (after the team's rows).
        if (stay.Tuandui_id > 0 && table == QLatin1String("RuZhuDengJi"))
            TakeTeamInHouseStays(stay.Tuandui_id);
        g_SqlFunc->ExecSql(QStringLiteral(" update ") + table + QStringLiteral(" set ") + column +
                               QStringLiteral(" = :value ") + condition,
                           p);
    }
}

int RoomStateOf(const QString &room, bool *found)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("RoomNum"), room, ftString);
    *found =
        g_SqlFunc->QueryInt(QStringLiteral(" select count(*) from FangJianSheZhi where RoomNum = :RoomNum "), p) > 0;
    return g_SqlFunc->QueryInt(
        QStringLiteral(" select coalesce(RoomState, 0) from FangJianSheZhi where RoomNum = :RoomNum "), p);
}

// The refusals of an undo, as the room and the stay stand now.
void CheckUndoPossible(const TRoomOption &stay)
{
    const QString room = stay.RoomNum.trimmed();
    if (IsStayInHouse(stay.djlsh))
        throw Exception(QStringLiteral("流水号为 %1 的结帐记录已经被恢复为在住记录。").arg(stay.djlsh));
    if (!IsStayCheckedOut(stay.djlsh))
        throw Exception(QStringLiteral("流水号 %1  的旅客结帐记录不存在。").arg(stay.djlsh));
    bool found = false;
    const int state = RoomStateOf(room, &found);
    if (!found)
        throw Exception(QStringLiteral("房间设置中没有该房间：%1 。").arg(room));
    if (state == ftRepair)
        throw Exception(QStringLiteral("%1 房间已经被设为 %2 房，不能使用反结帐。").arg(room, RoomStateName(state)));
    if (IsRoomOccupied(room) || state == ftSanKe || state == ftTuanDui)
        throw Exception(QStringLiteral("%1 房间已经安排有旅客在住，不能使用反结帐。").arg(room));
}

} // namespace

void TRoomOption::ApplyJzStyle()
{
    ApplySettledColumn(*this, QStringLiteral("jzStyle"), jzStyle);
}

void TRoomOption::ApplyJzDanWei()
{
    ApplySettledColumn(*this, QStringLiteral("jzDanWei"), jzDanWei);
}

void TRoomOption::CheckUndoCheckOut() const
{
    const QDateTime now = dmConnect->GetServerTime();
    if (jzTime.isValid() && WallMsecs(jzTime, now) > qint64(24) * 3600 * 1000)
        throw Exception(QStringLiteral("对不起，反结帐操作只能结帐后24小时内进行。"));
    CheckUndoPossible(*this);
}

void TRoomOption::UndoCheckOut()
{
    CheckUndoCheckOut();

    const QString room = RoomNum.trimmed();
    const QString teamColumns = dmConnect->BuildFieldList(QStringLiteral("TuanDuiHuiYiDengJi"));
    const QString stayColumns = dmConnect->BuildFieldList(QStringLiteral("RuZhuDengJi"));
    QvTransaction([&] {
        // The room first, by the same kind of conditional claim as a check-in: it is let to the stay only
        // while no stay is in it and it is not under repair. A second desk undoing the same stay (or letting
        // the room) waits here for this transaction and is then refused.
        TqvSqlParams r;
        r.Add(QStringLiteral("RoomState"), Tuandui_id < 1 ? int(ftSanKe) : int(ftTuanDui), ftInteger);
        r.Add(QStringLiteral("djlsh"), djlsh, ftInteger);
        r.Add(QStringLiteral("RentStyle"), RentStyle, ftInteger);
        r.Add(QStringLiteral("CurJDDX"), JDDX.trimmed(), ftString);
        r.Add(QStringLiteral("CurLeaveDate"), LeaveDate.isValid() ? QVariant(LeaveDate) : QVariant(), ftDateTime);
        r.Add(QStringLiteral("RoomNum"), room, ftString);
        const int claimed = ExecSqlRows(
            QStringLiteral(" update FangJianSheZhi set RoomState = :RoomState , djlsh = :djlsh , "
                           "        RentStyle = :RentStyle , CurJDDX = :CurJDDX , CurLeaveDate = :CurLeaveDate "
                           " where RoomNum = :RoomNum "
                           "   and coalesce(RoomState, 0) not in (1, 2, 3) "
                           "   and not exists ( select djlsh from RuZhuDengJi "
                           "                    where RuZhuDengJi.RoomNum = :RoomNum ) "),
            r);
        if (claimed != 1) {
            CheckUndoPossible(*this);
            throw Exception(QStringLiteral("%1 房间已经安排有旅客在住，不能使用反结帐。").arg(room));
        }
        // The record as it is now, under the room: another desk may have undone it and checked the stay out
        // again since this one was read. Its room must be the one let back; its end and the moment its bill
        // closed say from when the guest was checked out.
        QDateTime statedEnd, closed;
        {
            const auto q = NewQuery();
            q->SQL.SetText(QStringLiteral(" select RoomNum, jzTime, %1 from LvKeJieZhangJiLu where djlsh = :djlsh ")
                               .arg(QLatin1String(stayschema::kCheckOutWritten)));
            q->Parameters.ParamByName(QStringLiteral("djlsh"))->Value = djlsh;
            q->Open();
            if (q->IsEmpty())
                throw Exception(QStringLiteral("流水号 %1  的旅客结帐记录不存在。").arg(djlsh));
            if (q->Fields()[0]->AsString().trimmed().compare(room, Qt::CaseInsensitive) != 0)
                throw Exception(
                    QStringLiteral("流水号 %1 的结帐记录在查询后已经变动，没有反结帐，请重新查询。").arg(djlsh));
            statedEnd = ReadDateTime(q->Fields()[1]);
            closed = ReadDateTime(q->Fields()[2]);
        }

        TqvSqlParams key;
        key.Add(QStringLiteral("djlsh"), djlsh, ftInteger);
        key.Add(QStringLiteral("Tuandui_id"), Tuandui_id, ftInteger);
        if (Tuandui_id >= 1) {
            // The team's in-house row comes back from its checked-out row when it is gone; its checked-out
            // row stays and is replaced at the team's next check-out.
            g_SqlFunc->ExecSql(QStringLiteral(" insert into TuanDuiHuiYiDengJi (") + teamColumns +
                                   QStringLiteral(") select ") + teamColumns +
                                   QStringLiteral(" from TuanDuiHuiYiJieZhangJiLu where Tuandui_id = :Tuandui_id "
                                                  " and not exists ( select Tuandui_id from TuanDuiHuiYiDengJi "
                                                  "                  where Tuandui_id = :Tuandui_id ) "),
                               key);
        }
        const int restored =
            ExecSqlRows(QStringLiteral(" insert into RuZhuDengJi (") + stayColumns + QStringLiteral(") select ") +
                            stayColumns + QStringLiteral(" from LvKeJieZhangJiLu where djlsh = :djlsh "),
                        key);
        const int removed = ExecSqlRows(QStringLiteral(" delete from LvKeJieZhangJiLu where djlsh = :djlsh "), key);
        if (restored != 1 || removed != 1)
            throw Exception(QStringLiteral("流水号 %1  的旅客结帐记录不存在。").arg(djlsh));
        TqvSqlParams charges;
        charges.Add(QStringLiteral("BChongZhang"), false, ftBoolean);
        charges.Add(QStringLiteral("djlsh"), djlsh, ftInteger);
        g_SqlFunc->ExecSql(QStringLiteral(" update QiTaShouFei set BChongZhang = :BChongZhang where djlsh = :djlsh "),
                           charges);
        g_SqlFunc->ExecSql(QStringLiteral(" update RuZhuDengJi set GuestState = 0 where djlsh = :djlsh "), key);
        // The bill is open again: its calls are free for the stay's next bill and its time for the next bill
        // that closes over it, but for the time the guest was checked out, up to now (UStayCalls.h). Under the
        // calls' bill lock, as bills close: a bill closing at another desk meanwhile cuts its time with this
        // one's or without it, never with half of it.
        LockCallsForBill(nullptr);
        ReleaseCheckOutCalls(djlsh, room, statedEnd, closed);
    });
}

void DeleteCheckOutDependants(int number, int teamId)
{
    const bool teamGone = teamId > 0 && CountTeamInHouseRooms(teamId) == 0 && CountTeamCheckedOutRooms(teamId) == 0;
    TqvSqlParams stay;
    stay.Add(QStringLiteral("djlsh"), number, ftInteger);
    TqvSqlParams team;
    team.Add(QStringLiteral("Tuandui_id"), teamId, ftInteger);
    auto run = [](const char *sql, const TqvSqlParams &p) { g_SqlFunc->ExecSql(QString::fromLatin1(sql), p); };
    if (teamGone)
        run(" delete from TuanDuiHuiYiJieZhangJiLu where Tuandui_id = :Tuandui_id ", team);
    run(" delete from HuanFangJiLu where RegNumber = :djlsh ", stay);
    run(" delete from LvKePhoto where djlsh = :djlsh ", stay);
    run(" delete from QiTaShouFei where djlsh = :djlsh ", stay);
    if (teamId == 0) {
        run(" delete from YaJinJiLu where djlsh = :djlsh ", stay);
        run(" delete from FuKuanJiLu where djlsh = :djlsh ", stay);
        run(" delete from RewardJiLu where djlsh = :djlsh ", stay);
    } else if (teamGone) {
        run(" delete from YaJinJiLu where Tuandui_id = :Tuandui_id ", team);
        run(" delete from FuKuanJiLu where TuanduiId = :Tuandui_id ", team);
        run(" delete from AgreeReward where Tuandui_id = :Tuandui_id ", team);
        run(" delete from RewardJiLu where Tuandui_id = :Tuandui_id ", team);
    }
}
