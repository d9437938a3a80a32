#include "hotel/UHuanFangJiLu.h"

#include "core/URecordColumns.h"
#include "core/UdmConnect.h"
#include "hotel/UFangJianInfo.h"
#include "hotel/URoomOption.h"
#include "hotel/UStayCalls.h"
#include "hotel/UStayDbHelpers.h"
#include "hotel/UStaySchema.h"
#include "rating/UHuaDanStore.h"

using namespace hotelstay;

namespace {

namespace huanfangjilu {

// The room change's columns; the texts are bound as they stand, the memo is written empty.
using R = THuanFangJiLu;
using C = TRecordColumn<THuanFangJiLu>;
namespace col = stayschema::roomchangecol;
const C kRoomChangeColumns[] = {
    C::Int(
        col::Id, [](R &r) -> int & { return r.Id; }, cfOptional | cfNoBind),
    C::Int(col::RegNumber, [](R &r) -> int & { return r.RegNumber; }),
    C::Int(col::Tuandui_id, [](R &r) -> int & { return r.Tuandui_id; }),
    C::Text(
        col::OldRoom, [](R &r) -> QString & { return r.OldRoom; }, cfBindAsIs),
    C::Int(col::OldRentStyle, [](R &r) -> int & { return r.OldRentStyle; }),
    C::Date(col::OldRegTime, [](R &r) -> QDateTime & { return r.OldRegTime; }),
    C::Money(col::OldFangJia, [](R &r) -> double & { return r.OldFangJia; }),
    C::Float(col::ZhuSuTS, [](R &r) -> double & { return r.ZhuSuTS; }),
    C::Float(
        col::ZhuSuFei, [](R &r) -> double & { return r.ZhuSuFei; }, cfBindAsMoney),
    C::Float(
        col::DianHuaFei, [](R &r) -> double & { return r.DianHuaFei; }, cfBindAsMoney),
    C::Float(
        col::HuanFangFei, [](R &r) -> double & { return r.HuanFangFei; }, cfBindAsMoney),
    C::Text(
        col::NewRoom, [](R &r) -> QString & { return r.NewRoom; }, cfBindAsIs),
    C::Date(col::NewRegTime, [](R &r) -> QDateTime & { return r.NewRegTime; }),
    C::Text(
        col::HuanFangMemo, [](R &r) -> QString & { return r.HuanFangMemo; }, cfNoBind),
    C::Text(
        col::CaoZuoYuan, [](R &r) -> QString & { return r.CaoZuoYuan; }, cfBindAsIs),
    C::Date(
        col::XieRuTime, [](R &r) -> QDateTime & { return r.XieRuTime; }, cfOptional),
};

} // namespace huanfangjilu
using huanfangjilu::kRoomChangeColumns;

} // namespace

void THuanFangJiLu::LoadFromDataSet(TDataSet *ds)
{
    LoadColumns(kRoomChangeColumns, *this, ds);
}

void THuanFangJiLu::AssignStay(const TRoomOption &stay)
{
    RegNumber = stay.djlsh;
    Tuandui_id = stay.Tuandui_id;
}

void THuanFangJiLu::Insert(const QString &insertSql)
{
    HuanFangFei = ZhuSuFei + DianHuaFei;
    TqvSqlParams p;
    BindColumns(kRoomChangeColumns, *this, p);
    p.Add(QLatin1String(stayschema::roomchangecol::HuanFangMemo), QString(), ftString); // written empty
    // The new row is known by the key the insert returns.
    Id = g_SqlFunc->QueryInt(insertSql + QStringLiteral(" returning Id "), p);
}

void THuanFangJiLu::RecordRoomChange(const QString &insertSql, const TRoomOption &before, const TRoomOption &after,
                                     const QDateTime &closed)
{
    RegNumber = before.djlsh;
    Tuandui_id = before.Tuandui_id;
    OldRoom = before.RoomNum;
    OldRentStyle = before.RentStyle;
    OldRegTime = before.djTime;
    OldFangJia = before.FangJia;
    ZhuSuTS = before.zsDays;
    ZhuSuFei = before.zsFei;
    DianHuaFei = before.dhFei;
    HuanFangFei = before.zsFei + before.dhFei;
    NewRoom = after.RoomNum;
    NewRegTime = after.djTime;
    CaoZuoYuan = after.djYuan;
    HuanFangMemo.clear();
    // When the old room's bill closed: its calls after this moment are not on it, whatever change time was
    // stated (hotel/UStayCalls.h).
    XieRuTime = closed.isValid() ? closed : BillClosingMoment();
    Insert(insertSql);
    // Its calls: those of its time, and those stored by now that are stamped after it (as the figure counted
    // them at the same moment).
    const double posted = PostBillCalls({RegNumber, Id}, OldRoom, OldRegTime, NewRegTime, XieRuTime, XieRuTime).Money;
    if (MoneyMoved(DianHuaFei, posted))
        throw Exception(
            QStringLiteral("%1 房间换房时记入帐单的话单与换房的电话费不符，没有更换房间。").arg(OldRoom.trimmed()));
}

void THuanFangJiLu::MoveToTeam(int teamId)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("Tuandui_id"), teamId, ftInteger);
    p.Add(QStringLiteral("RegNumber"), RegNumber, ftInteger);
    g_SqlFunc->ExecSql(QStringLiteral(" Update HuanFangJiLu Set Tuandui_id = :Tuandui_id ") +
                           QStringLiteral(" where RegNumber = :RegNumber "),
                       p);
}

QString GetHuanFangJiLuInsertSql()
{
    return dmConnect->BuildInsertSql(QLatin1String(stayschema::kRoomChanges));
}

double CalcRoomChangeFigures(TRoomOption &stay, const QDateTime &changeTime, const QDateTime &closed)
{
    stay.jzTime = changeTime;
    stay.zsFei = stay.CalcRoomChangeCharge();
    const QDateTime end = closed.isValid() && closed < changeTime ? closed : changeTime;
    stay.dhFei = SumStayPhoneCharges(stay.djlsh, stay.RoomNum.trimmed(), stay.djTime, end, QDateTime(), closed);
    stay.CalcRoomChangeFees();
    return stay.zsFei + stay.dhFei;
}

TRoomOption ChangeStayRoom(TRoomOption &stay, const QString &newRoom, double price, const QDateTime &typedTime,
                           const QString &clerk, int oldRoomState, bool typed)
{
    // A change time nobody typed is "now": the moment the old room's bill closes (below); until then the
    // server's time stands for it.
    QDateTime changeTime = typed ? typedTime : dmConnect->GetServerTime();
    const QString room = newRoom.trimmed();
    const QString oldRoom = stay.RoomNum.trimmed();
    const QString insertSql = GetHuanFangJiLuInsertSql();
    TRoomOption before;
    TRoomOption after;
    QvTransaction([&] {
        // The stay's in-house row first, in the room it leaves, as a check-out takes it: a check-out or another
        // room change of the same stay at another desk waits here until this one ends (or this one for it),
        // and the second finds the stay gone or moved and is refused.
        if (!TakeInHouseStay(stay.djlsh, oldRoom)) {
            if (!IsStayInHouse(stay.djlsh))
                throw Exception(QStringLiteral("%1 房间的旅客已经结帐，没有更换房间。").arg(oldRoom));
            TRoomOption moved;
            moved.LoadByDjlsh(stay.djlsh, QStringLiteral("RuZhuDengJi"));
            throw Exception(
                QStringLiteral("%1 房间的旅客已经换到 %2 房间，没有更换房间。").arg(oldRoom, moved.RoomNum.trimmed()));
        }
        // The stay as it is now, under its row.
        before.LoadByDjlsh(stay.djlsh, QStringLiteral("RuZhuDengJi"));
        before.jzTime = changeTime;
        before.CalcRoomChangeCharge(); // refuses a change time before the check-in time
        TFangJianInfo info;
        if (!info.LoadByRoomNum(room))
            throw Exception(QStringLiteral("%1 房间不存在。").arg(room));
        // The stay in the new room: the old one with the new room, its price, the change time as its
        // check-in, the clerk, and the old room's charges added to its room-change fees.
        const auto moveTo = [&] {
            after = before;
            after.AssignRoom(info);
            after.FangJia = price;
            after.djTime = changeTime;
            after.djYuan = clerk;
            after.hfCiShu = before.hfCiShu + 1;
            after.hfFei = before.hfFei + before.zsFei + before.dhFei;
        };
        moveTo();
        // The new room is let only while it is still free (raises otherwise, and everything rolls back); the
        // old one takes the state after check-out.
        ClaimRoomForStay(after, false);
        SetRoomState(oldRoom, oldRoomState);
        // The old room's bill is closed: its calls are read once every row is taken and the calls' bill lock
        // is held, so a call being stored for it is counted here or stored after this change.
        LockCallsForBill(nullptr);
        const QDateTime closed = BillClosingMoment();
        if (!typed)
            changeTime = closed;
        CalcRoomChangeFigures(before, changeTime, closed);
        moveTo();
        TqvSqlParams p;
        p.Add(QStringLiteral("RoomNum"), after.RoomNum, ftString);
        p.Add(QStringLiteral("kfDengJi"), after.kfDengJi, ftString);
        p.Add(QStringLiteral("stdFangJia"), after.stdFangJia, ftCurrency);
        p.Add(QStringLiteral("FangJia"), after.FangJia, ftCurrency);
        p.Add(QStringLiteral("HourLimit"), after.HourRentOpt.HourLimit, ftInteger);
        p.Add(QStringLiteral("sdHour"), after.HourRentOpt.sdHour, ftInteger);
        p.Add(QStringLiteral("sdPrice"), after.HourRentOpt.sdPrice, ftCurrency);
        p.Add(QStringLiteral("PricePerHour"), after.HourRentOpt.PricePerHour, ftCurrency);
        p.Add(QStringLiteral("djTime"), after.djTime, ftDateTime);
        p.Add(QStringLiteral("djYuan"), after.djYuan, ftString);
        p.Add(QStringLiteral("jzTime"), after.jzTime, ftDateTime);
        p.Add(QStringLiteral("zsDays"), after.zsDays, ftFloat);
        p.Add(QStringLiteral("zsFei"), after.zsFei, ftCurrency);
        p.Add(QStringLiteral("dhFei"), after.dhFei, ftCurrency);
        p.Add(QStringLiteral("hfCiShu"), after.hfCiShu, ftInteger);
        p.Add(QStringLiteral("hfFei"), after.hfFei, ftCurrency);
        p.Add(QStringLiteral("djlsh"), after.djlsh, ftInteger);
        g_SqlFunc->ExecSql(
            QStringLiteral(" update RuZhuDengJi set RoomNum = :RoomNum , kfDengJi = :kfDengJi , "
                           "        stdFangJia = :stdFangJia , FangJia = :FangJia , HourLimit = :HourLimit , "
                           "        sdHour = :sdHour , sdPrice = :sdPrice , PricePerHour = :PricePerHour , "
                           "        djTime = :djTime , djYuan = :djYuan , jzTime = :jzTime , zsDays = :zsDays , "
                           "        zsFei = :zsFei , dhFei = :dhFei , hfCiShu = :hfCiShu , hfFei = :hfFei "
                           " where djlsh = :djlsh "),
            p);
        THuanFangJiLu change;
        change.RecordRoomChange(insertSql, before, after, closed);
        // The stay is in the new room from the moment the old room's bill closed.
        KeepCallsMadeBeforeArrival(after.djlsh, after.RoomNum, closed);
    });
    stay = before;
    return after;
}
