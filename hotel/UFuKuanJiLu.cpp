/*
 * Registers payments for stays already checked out and reads them back as sums and as lists of
 * payment styles. One column table drives loading, saving and parameter binding of a record. The
 * reporting functions treat a payment without a style as one named kNoPaymentStyle; the queries
 * that do so pair StyleExpr with AddNoStyle. The Build functions gather the styles first and then
 * write them into a work table.
 */
#include "hotel/UFuKuanJiLu.h"

#include "core/ULoginUser.h"
#include "core/URecordColumns.h"
#include "core/UdmConnect.h"
#include "core/Uqvsqlfunc.h"
#include "hotel/URoomOption.h"
#include "hotel/UStayDbHelpers.h"
#include "hotel/UStaySchema.h"
#include "hotel/UTuanDuiInfo.h"

#include <cmath>

using namespace hotelstay;

// Also written into FuKuanJiLu by FillStyleTable, so it is stored data as well as a label: with
// another text, rows already filled in would count as a style of their own.
const char *const kNoPaymentStyle = "未指定付款方式";

namespace {

// The stored style, or the name for none, as the statistics show it.
QString StyleExpr()
{
    // Trimming turns a style of blanks into an empty text, nullif turns that into null, and
    // coalesce puts the name in its place; ' A ' becomes 'A'. A query using this must also bind
    // :noStyle through AddNoStyle.
    return QStringLiteral(" coalesce(nullif(trim(FuKuanStyle), ''), :noStyle) ");
}

void AddNoStyle(TqvSqlParams &p)
{
    p.Add(QStringLiteral("noStyle"), QString::fromUtf8(kNoPaymentStyle), ftString);
}

// With period false the two dates are ignored. The period is matched on DengJiTime, the time of
// registration, not on the payment date, and both ends are included.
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
        // Covers the whole payment table, also when the styles come from one period. After it, the
        // name listed in the work table matches the stored style of these payments.
        g_SqlFunc->ExecSql(QStringLiteral(" update FuKuanJiLu set FuKuanStyle = :noStyle "
                                          " where FuKuanStyle is NULL or trim(FuKuanStyle) = '' "),
                           none);
        // Clears the previous report's styles; in the same transaction as the inserts, so a
        // failure brings the old list back.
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

namespace fukuanjilu {

// The payment's columns: texts are read trimmed and written as they stand (the style is bound trimmed);
// the payment's date is written as the date alone.
using R = TFuKuanJiLu;
using C = TRecordColumn<TFuKuanJiLu>;
namespace col = stayschema::paymentcol;
// Each accessor returns a reference, so one entry serves both reading and writing the field. A
// column added here takes part in loading, saving and binding at once.
const C kColumns[] = {
    C::Int(col::djlsh, [](R &r) -> int & { return r.djlsh; }),
    C::Int(col::TuanduiId, [](R &r) -> int & { return r.TuanduiId; }),
    C::Text(
        col::RoomNum, [](R &r) -> QString & { return r.RoomNum; }, cfTextAsIs),
    C::Text(
        col::LvKeName, [](R &r) -> QString & { return r.LvKeName; }, cfTextAsIs),
    C::Text(
        col::JDDX, [](R &r) -> QString & { return r.JDDX; }, cfTextAsIs),
    C::Date(
        col::FuKuanTime, [](R &r) -> QDateTime & { return r.FuKuanTime; }, cfStoreDateOnly),
    C::Text(
        col::FuKuanStyle, [](R &r) -> QString & { return r.FuKuanStyle; }, cfSaveAsIs),
    C::Money(col::FuKuanMoney, [](R &r) -> double & { return r.FuKuanMoney; }),
    C::Text(
        col::FuKuanRen, [](R &r) -> QString & { return r.FuKuanRen; }, cfTextAsIs),
    C::Date(col::DengJiTime, [](R &r) -> QDateTime & { return r.DengJiTime; }),
    C::Text(
        col::CaoZuoYuan, [](R &r) -> QString & { return r.CaoZuoYuan; }, cfTextAsIs),
};

} // namespace fukuanjilu

void TFuKuanJiLu::LoadFromDataSet(TDataSet *ds)
{
    LoadColumns(fukuanjilu::kColumns, *this, ds);
}

void TFuKuanJiLu::SaveToDataSet(TDataSet *ds) const
{
    SaveColumns(fukuanjilu::kColumns, *this, ds);
}

// Copies just what ties the payment to its stay. Amount, style, payer and times stay as they are,
// and the team number copied here decides whether GetPaymentSum and Insert work by team or by
// single stay.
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
    BindColumns(fukuanjilu::kColumns, *this, p);
}

double TFuKuanJiLu::GetPaymentSum() const
{
    TqvSqlParams p;
    // A team's payments count together and djlsh is ignored: with TuanduiId 7 and djlsh 120, the
    // rows of team 7 are summed, whichever stay they name. The record's own amount counts once it
    // has been stored.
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
    // The finite test is needed beside the comparison, because NaN <= 0 is false and NaN would
    // pass.
    if (!std::isfinite(FuKuanMoney) || FuKuanMoney <= 0)
        throw Exception(QStringLiteral("付款金额必须大于 0 。"));
    // The work is done on a copy that is assigned back after the transaction, so a refused or
    // failed insert leaves this record unchanged.
    TFuKuanJiLu row = *this;
    // The database server's clock gives desks a common registration time, which the period reports
    // filter on. It also serves as payment date when none was entered.
    row.DengJiTime = dmConnect->GetServerTime();
    if (!row.FuKuanTime.isValid())
        row.FuKuanTime = row.DengJiTime;
    row.CaoZuoYuan = g_LoginUser.GetOperatorIdOrName();
    const QString sql = dmConnect->BuildInsertSql(QStringLiteral("FuKuanJiLu"));
    QvTransaction([&] {
        // A team may pay here once none of its rooms is in house; until then the operator is told
        // to register the money as a deposit. A payment without a team needs its own stay checked
        // out. Both checks share the transaction with the insert.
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
    // TuanduiId has no caption because the column is hidden below.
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
    // The styles are read before the transaction of FillStyleTable begins.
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
    // Trimmed to match StyleExpr, which compares trimmed styles. Passing kNoPaymentStyle sums the
    // payments stored without a style together with those already given that name.
    p.Add(QStringLiteral("FuKuanStyle"), style.trimmed(), ftString);
    return g_SqlFunc->QueryFloat(QStringLiteral(" select sum(FuKuanMoney) As SumFuKuan from FuKuanJilu where ") +
                                     StyleExpr() + QStringLiteral(" = :FuKuanStyle "),
                                 p);
}

// Uses the same time column and inclusive ends as PaymentStylesInPeriod, so list and sums agree
// for the same period. The end is a point in time: with 31 May 00:00, a payment registered that
// day at 09:00 is left out.
double SumPaymentsByStyleInPeriod(const QString &style, const QDateTime &from, const QDateTime &to)
{
    TqvSqlParams p;
    AddNoStyle(p);
    p.Add(QStringLiteral("FuKuanStyle"), style.trimmed(), ftString);
    p.Add(QStringLiteral("fromtime"), from, ftDateTime).Add(QStringLiteral("totime"), to, ftDateTime);
    return g_SqlFunc->QueryFloat(QStringLiteral(" select sum(FuKuanMoney) As SumFuKuan from FuKuanJilu where ") +
                                     StyleExpr() +
                                     QStringLiteral(" = :FuKuanStyle and DengJiTime between :fromtime and :totime "),
                                 p);
}
