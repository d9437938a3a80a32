#include "hotel/UHuanFangJiLu.h"

#include "hotel/URoomOption.h"
#include "hotel/UStayDbHelpers.h"
#include "core/UdmConnect.h"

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
