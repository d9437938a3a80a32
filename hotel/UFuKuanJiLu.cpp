#include "hotel/UFuKuanJiLu.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/Uqvsqlfunc.h"
#include "hotel/URoomOption.h"
#include "hotel/UStayDbHelpers.h"
#include "hotel/UTuanDuiInfo.h"

#include <cmath>

using namespace hotelstay;

const char *const kNoPaymentStyle = "未指定付款方式";

namespace {

// The stored style, or the name for none, as the statistics show it.
QString StyleExpr()
{
    return QStringLiteral(" coalesce(nullif(trim(FuKuanStyle), ''), :noStyle) ");
}

void AddNoStyle(TqvSqlParams &p)
{
    p.Add(QStringLiteral("noStyle"), QString::fromUtf8(kNoPaymentStyle), ftString);
}

QStringList Styles(bool period, const QDateTime &from, const QDateTime &to)
{
    TqvSqlParams p;
    AddNoStyle(p);
    QString sql =
        QStringLiteral(" select distinct ") + StyleExpr() + QStringLiteral(" as FuKuanStyle from FuKuanJiLu ");
    if (period) {
        sql += QStringLiteral(" where DengJiTime between :fromTime and :toTime ");
        p.Add(QStringLiteral("fromTime"), from, ftDateTime).Add(QStringLiteral("toTime"), to, ftDateTime);
    }
    QStringList styles;
    g_SqlFunc->QueryStrings(sql, QStringLiteral("FuKuanStyle"), styles, p);
    styles.sort();
    return styles;
}

void FillStyleTable(const QString &workTable, const QStringList &styles)
{
    // workTable is a work-table name made by the program, never input.
    QvTransaction([&] {
        // The style reports list payments by their stored style: a payment without one is given the name.
        TqvSqlParams none;
        AddNoStyle(none);
        g_SqlFunc->ExecSql(QStringLiteral(" update FuKuanJiLu set FuKuanStyle = :noStyle "
                                          " where FuKuanStyle is NULL or trim(FuKuanStyle) = '' "),
                           none);
        g_SqlFunc->ExecSql(QStringLiteral("delete from ") + workTable);
        for (const QString &style : styles) {
            TqvSqlParams p;
            p.Add(QStringLiteral("FuKuanStyle"), style, ftString);
            g_SqlFunc->ExecSql(QStringLiteral(" insert into ") + workTable +
                                   QStringLiteral(" (FuKuanStyle) values (:FuKuanStyle) "),
                               p);
        }
    });
}

} // namespace

void TFuKuanJiLu::LoadFromDataSet(TDataSet *ds)
{
    djlsh = Req(ds, "djlsh")->AsInteger();
    TuanduiId = Req(ds, "TuanduiId")->AsInteger();
    RoomNum = Trimmed(ds, "RoomNum");
    LvKeName = Trimmed(ds, "LvKeName");
    JDDX = Trimmed(ds, "JDDX");
    FuKuanTime = ReadDateTime(Req(ds, "FuKuanTime"));
    FuKuanStyle = Trimmed(ds, "FuKuanStyle");
    FuKuanMoney = Req(ds, "FuKuanMoney")->AsCurrency();
    FuKuanRen = Trimmed(ds, "FuKuanRen");
    DengJiTime = ReadDateTime(Req(ds, "DengJiTime"));
    CaoZuoYuan = Trimmed(ds, "CaoZuoYuan");
}

void TFuKuanJiLu::SaveToDataSet(TDataSet *ds) const
{
    Req(ds, "djlsh")->SetAsInteger(djlsh);
    Req(ds, "TuanduiId")->SetAsInteger(TuanduiId);
    Req(ds, "RoomNum")->SetAsString(RoomNum);
    Req(ds, "LvKeName")->SetAsString(LvKeName);
    Req(ds, "JDDX")->SetAsString(JDDX);
    WriteDateTime(Req(ds, "FuKuanTime"),
                  FuKuanTime.isValid() ? QDateTime(FuKuanTime.date(), QTime(0, 0)) : QDateTime());
    Req(ds, "FuKuanStyle")->SetAsString(FuKuanStyle);
    Req(ds, "FuKuanMoney")->SetAsCurrency(FuKuanMoney);
    Req(ds, "FuKuanRen")->SetAsString(FuKuanRen);
    WriteDateTime(Req(ds, "DengJiTime"), DengJiTime);
    Req(ds, "CaoZuoYuan")->SetAsString(CaoZuoYuan);
}

void TFuKuanJiLu::AssignStay(const TRoomOption &stay)
{
    djlsh = stay.djlsh;
    TuanduiId = stay.Tuandui_id;
    RoomNum = stay.RoomNum;
    LvKeName = stay.GuestInfo.LvKeName;
    JDDX = stay.JDDX;
}

void TFuKuanJiLu::SetSqlParams(TqvSqlParams &p) const
{
    p.Add(QStringLiteral("djlsh"), djlsh, ftInteger);
    p.Add(QStringLiteral("TuanduiId"), TuanduiId, ftInteger);
    p.Add(QStringLiteral("RoomNum"), RoomNum, ftString);
    p.Add(QStringLiteral("LvKeName"), LvKeName, ftString);
    p.Add(QStringLiteral("JDDX"), JDDX, ftString);
    p.Add(QStringLiteral("FuKuanTime"),
          FuKuanTime.isValid() ? QVariant(QDateTime(FuKuanTime.date(), QTime(0, 0))) : QVariant(), ftDateTime);
    p.Add(QStringLiteral("FuKuanStyle"), FuKuanStyle.trimmed(), ftString);
    p.Add(QStringLiteral("FuKuanMoney"), FuKuanMoney, ftCurrency);
    p.Add(QStringLiteral("FuKuanRen"), FuKuanRen, ftString);
    p.Add(QStringLiteral("DengJiTime"), DengJiTime.isValid() ? QVariant(DengJiTime) : QVariant(), ftDateTime);
    p.Add(QStringLiteral("CaoZuoYuan"), CaoZuoYuan, ftString);
}

double TFuKuanJiLu::GetPaymentSum() const
{
    TqvSqlParams p;
    if (TuanduiId != 0) {
        p.Add(QStringLiteral("TuanduiId"), TuanduiId, ftInteger);
        return g_SqlFunc->QueryFloat(
            QStringLiteral(" select sum(FuKuanMoney) as sumMoney from FuKuanJiLu where TuanduiId = :TuanduiId "), p);
    }
    p.Add(QStringLiteral("djlsh"), djlsh, ftInteger);
    return g_SqlFunc->QueryFloat(
        QStringLiteral("select sum(FuKuanMoney) as sumMoney from FuKuanJiLu where djlsh = :djlsh "), p);
}

void TFuKuanJiLu::Insert()
{
    if (FuKuanStyle.trimmed().isEmpty())
        throw Exception(QStringLiteral("请选择付款方式。"));
    if (!std::isfinite(FuKuanMoney) || FuKuanMoney <= 0)
        throw Exception(QStringLiteral("付款金额必须大于 0 。"));
    TFuKuanJiLu row = *this;
    row.DengJiTime = dmConnect->GetServerTime();
    if (!row.FuKuanTime.isValid())
        row.FuKuanTime = row.DengJiTime;
    row.CaoZuoYuan = g_LoginUser.GetOperatorIdOrName();
    const QString sql = dmConnect->BuildInsertSql(QStringLiteral("FuKuanJiLu"));
    QvTransaction([&] {
        if (row.TuanduiId > 0 && CountTeamInHouseRooms(row.TuanduiId) > 0)
            throw Exception(QStringLiteral("该团队还有房间在住，请以押金方式登记付款。"));
        if (row.TuanduiId <= 0 && !IsStayCheckedOut(row.djlsh))
            throw Exception(QStringLiteral("流水号 %1  的旅客结帐记录不存在。").arg(row.djlsh));
        TqvSqlParams p;
        row.SetSqlParams(p);
        g_SqlFunc->ExecSql(sql, p);
    });
    *this = row;
}

void SetFuKuanJiLuCaptions(TDataSet *ds)
{
    const std::pair<const char *, const char *> captions[] = {
        {"djlsh", "流水号"},        {"RoomNum", "房间号"},       {"LvKeName", "旅客姓名"},    {"JDDX", "接待对象"},
        {"FuKuanTime", "付款时间"}, {"FuKuanStyle", "付款方式"}, {"FuKuanMoney", "付款金额"}, {"FuKuanRen", "付款人"},
        {"DengJiTime", "登记时间"}, {"CaoZuoYuan", "登记员"}};
    for (const auto &c : captions)
        Req(ds, c.first)->SetDisplayLabel(QString::fromUtf8(c.second));
    Req(ds, "djlsh")->SetAlignment(taLeftJustify);
    Req(ds, "FuKuanMoney")->OnGetText = &TdmConnect::CurrencyGetText;
    Req(ds, "TuanduiId")->SetVisible(false);
}

QStringList PaymentStyles()
{
    return Styles(false, QDateTime(), QDateTime());
}

QStringList PaymentStylesInPeriod(const QDateTime &from, const QDateTime &to)
{
    return Styles(true, from, to);
}

void BuildFuKuanStyleTable(const QString &workTable)
{
    FillStyleTable(workTable, PaymentStyles());
}

void BuildFuKuanStyleTableForPeriod(const QString &workTable, const QDateTime &from, const QDateTime &to)
{
    FillStyleTable(workTable, PaymentStylesInPeriod(from, to));
}

double SumPaymentsByStyle(const QString &style)
{
    TqvSqlParams p;
    AddNoStyle(p);
    p.Add(QStringLiteral("FuKuanStyle"), style.trimmed(), ftString);
    return g_SqlFunc->QueryFloat(QStringLiteral(" select sum(FuKuanMoney) As SumFuKuan from FuKuanJilu where ") +
                                     StyleExpr() + QStringLiteral(" = :FuKuanStyle "),
                                 p);
}

double SumPaymentsByStyleInPeriod(const QString &style, const QDateTime &from, const QDateTime &to)
{
    TqvSqlParams p;
    AddNoStyle(p);
    p.Add(QStringLiteral("FuKuanStyle"), style.trimmed(), ftString);
    p.Add(QStringLiteral("fromtime"), from, ftDateTime).Add(QStringLiteral("totime"), to, ftDateTime);
    return g_SqlFunc->QueryFloat(
        QStringLiteral(" select sum(FuKuanMoney) As SumFuKuan from FuKuanJilu where ") + StyleExpr() +
            QStringLiteral(" = :FuKuanStyle and DengJiTime between :fromtime and :totime "),
        p);
}
