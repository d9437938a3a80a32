#include "hotel/UHuanFangJiLu.h"

#include "core/UdmConnect.h"
#include "hotel/UFangJianInfo.h"
#include "hotel/URoomOption.h"
#include "hotel/UStayDbHelpers.h"
#include "hotel/UStaySchema.h"

using namespace hotelstay;

void THuanFangJiLu::LoadFromDataSet(TDataSet *ds)
{
    RegNumber = Req(ds, "RegNumber")->AsInteger();
    Tuandui_id = Req(ds, "Tuandui_id")->AsInteger();
    OldRoom = Trimmed(ds, "OldRoom");
    OldRentStyle = Req(ds, "OldRentStyle")->AsInteger();
    OldRegTime = ReadDateTime(Req(ds, "OldRegTime"));
    OldFangJia = Req(ds, "OldFangJia")->AsCurrency();
    ZhuSuTS = Req(ds, "ZhuSuTS")->AsFloat();
    ZhuSuFei = Req(ds, "ZhuSuFei")->AsFloat();
    DianHuaFei = Req(ds, "DianHuaFei")->AsFloat();
    HuanFangFei = Req(ds, "HuanFangFei")->AsFloat();
    NewRoom = Trimmed(ds, "NewRoom");
    NewRegTime = ReadDateTime(Req(ds, "NewRegTime"));
    HuanFangMemo = Trimmed(ds, "HuanFangMemo");
    CaoZuoYuan = Trimmed(ds, "CaoZuoYuan");
}

void THuanFangJiLu::AssignStay(const TRoomOption &stay)
{
    RegNumber = stay.djlsh;
    Tuandui_id = stay.Tuandui_id;
}

void THuanFangJiLu::Insert(const QString &insertSql)
{
    HuanFangFei = ZhuSuFei + DianHuaFei;
    auto date = [](const QDateTime &d) { return d.isValid() ? QVariant(d) : QVariant(); };
    TqvSqlParams p;
    p.Add(QStringLiteral("RegNumber"), RegNumber, ftInteger);
    p.Add(QStringLiteral("Tuandui_id"), Tuandui_id, ftInteger);
    p.Add(QStringLiteral("OldRoom"), OldRoom, ftString);
    p.Add(QStringLiteral("OldRentStyle"), OldRentStyle, ftInteger);
    p.Add(QStringLiteral("OldRegTime"), date(OldRegTime), ftDateTime);
    p.Add(QStringLiteral("OldFangJia"), OldFangJia, ftCurrency);
    p.Add(QStringLiteral("ZhuSuTS"), ZhuSuTS, ftFloat);
    p.Add(QStringLiteral("ZhuSuFei"), ZhuSuFei, ftCurrency);
    p.Add(QStringLiteral("DianHuaFei"), DianHuaFei, ftCurrency);
    p.Add(QStringLiteral("HuanFangFei"), HuanFangFei, ftCurrency);
    p.Add(QStringLiteral("NewRoom"), NewRoom, ftString);
    p.Add(QStringLiteral("NewRegTime"), date(NewRegTime), ftDateTime);
    p.Add(QStringLiteral("HuanFangMemo"), QString(), ftString);
    p.Add(QStringLiteral("CaoZuoYuan"), CaoZuoYuan, ftString);
    g_SqlFunc->ExecSql(insertSql, p);
}

void THuanFangJiLu::RecordRoomChange(const QString &insertSql, const TRoomOption &before, const TRoomOption &after)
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
    Insert(insertSql);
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
    return dmConnect->BuildInsertSql(QStringLiteral("HuanFangJiLu"));
}

double CalcRoomChangeFigures(TRoomOption &stay, const QDateTime &changeTime)
{
    stay.jzTime = changeTime;
    stay.zsFei = stay.CalcRoomChangeCharge();
    stay.dhFei = SumRoomPhoneCharges(stay.RoomNum.trimmed(), stay.djTime, changeTime);
    stay.CalcRoomChangeFees();
    return stay.zsFei + stay.dhFei;
}

TRoomOption ChangeStayRoom(TRoomOption &stay, const QString &newRoom, double price, const QDateTime &changeTime,
                           const QString &clerk, int oldRoomState)
{
    const QString room = newRoom.trimmed();
    const QString oldRoom = stay.RoomNum.trimmed();
    const QString insertSql = GetHuanFangJiLuInsertSql();
    TRoomOption before;
    TRoomOption after;
    QvTransaction([&] {
        // The stay as it is now: another desk may have checked it out or moved it since the window opened.
        if (!IsStayInHouse(stay.djlsh))
            throw Exception(QStringLiteral("%1 房间的旅客已经结帐，没有更换房间。").arg(oldRoom));
        before.LoadByDjlsh(stay.djlsh, QStringLiteral("RuZhuDengJi"));
        if (before.RoomNum.trimmed().compare(oldRoom, Qt::CaseInsensitive) != 0)
            throw Exception(
                QStringLiteral("%1 房间的旅客已经换到 %2 房间，没有更换房间。").arg(oldRoom, before.RoomNum.trimmed()));
        CalcRoomChangeFigures(before, changeTime);
        TFangJianInfo info;
        if (!info.LoadByRoomNum(room))
            throw Exception(QStringLiteral("%1 房间不存在。").arg(room));
        after = before;
        after.AssignRoom(info);
        after.FangJia = price;
        after.djTime = changeTime;
        after.djYuan = clerk;
        after.hfCiShu = before.hfCiShu + 1;
        after.hfFei = before.hfFei + before.zsFei + before.dhFei;
        // The new room is let only while it is still free (raises otherwise, and everything rolls back).
        ClaimRoomForStay(after, false);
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
        p.Add(QStringLiteral("OldRoom"), before.RoomNum, ftString);
        const int rows = ExecSqlRows(
            QStringLiteral(" update RuZhuDengJi set RoomNum = :RoomNum , kfDengJi = :kfDengJi , "
                           "        stdFangJia = :stdFangJia , FangJia = :FangJia , HourLimit = :HourLimit , "
                           "        sdHour = :sdHour , sdPrice = :sdPrice , PricePerHour = :PricePerHour , "
                           "        djTime = :djTime , djYuan = :djYuan , jzTime = :jzTime , zsDays = :zsDays , "
                           "        zsFei = :zsFei , dhFei = :dhFei , hfCiShu = :hfCiShu , hfFei = :hfFei "
                           " where djlsh = :djlsh and RoomNum = :OldRoom "),
            p);
        if (rows != 1)
            throw Exception(QStringLiteral("%1 房间的旅客已经结帐，没有更换房间。").arg(oldRoom));
        SetRoomState(before.RoomNum.trimmed(), oldRoomState);
        THuanFangJiLu change;
        change.RecordRoomChange(insertSql, before, after);
    });
    stay = before;
    return after;
}
