/*
 * Adds up the money figures of the business report, mostly by SQL sums. The item sums split on the
 * type: 0 to 2 read a column of a stay table, and other types go to SumConsumption, with a
 * condition that can tie the consumption to in-house or checked-out stays. The checked-out day
 * share of full-day stays is worked out row by row from days and price instead. The Report
 * functions give day and month bounds that fit the half-open periods of the sums.
 */
#include "hotel/UStayReportSums.h"

#include "core/UdmConnect.h"
#include "core/Uqvsqlfunc.h"
#include "hotel/UStayDbHelpers.h"

using namespace hotelstay;

namespace {

// The stay columns of the item types 0-2: whole charge and check-out day share (a fixed list).
const char *WholeColumn(int type)
{
    // Anything other than 0 and 1 ends at hfFei, so callers test IsStayColumn first. The name is
    // joined into the SQL text because a column cannot be bound as a parameter.
    return type == 0 ? "zsFei" : type == 1 ? "dhFei" : "hfFei";
}
const char *DayColumn(int type)
{
    return type == 0 ? "drzsFei" : type == 1 ? "drdhFei" : "drhfFei";
}
bool IsStayColumn(int type)
{
    return type >= 0 && type <= 2;
}

// The names must match :fromtime and :totime in the SQL that the parameters are used with.
void AddPeriod(TqvSqlParams &p, const QDateTime &from, const QDateTime &to)
{
    p.Add(QStringLiteral("fromtime"), from, ftDateTime);
    p.Add(QStringLiteral("totime"), to, ftDateTime);
}

double Float(const QString &sql, const TqvSqlParams &p)
{
    // In SQL, sum() over no rows gives NULL, not 0, so the figure for an empty period is what
    // QueryFloat makes of NULL.
    return g_SqlFunc->QueryFloat(sql, p);
}

// The item's consumption: the stay condition (a fixed text) and, when asked, the period.
double SumConsumption(const QString &itemName, const char *stayCondition, bool period, const QDateTime &from,
                      const QDateTime &to)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("xfMingCheng"), itemName.trimmed(), ftString);
    // The condition lands inside a where clause, so it must be empty or begin with "and".
    QString sql = QStringLiteral(" select sum(xfMoney) as SumMoney from QiTaShouFei "
                                 " where trim(xfMingCheng) = :xfMingCheng ") +
                  QLatin1String(stayCondition);
    if (period) {
        sql += QStringLiteral(" and RegTime >= :fromtime and RegTime < :totime ");
        AddPeriod(p, from, to);
    }
    return Float(sql, p);
}

// With exists instead of a join, a consumption row counts once however many stay rows match.
const char *const kItemOfInHouseStay =
    " and exists ( select djlsh from RuZhuDengJi where RuZhuDengJi.djlsh = QiTaShouFei.djlsh ) ";
const char *const kItemOfCheckedOutStay =
    " and exists ( select djlsh from LvKeJieZhangJiLu where LvKeJieZhangJiLu.djlsh = QiTaShouFei.djlsh ) ";

} // namespace

// Other rent styles come from one sum of stored shares; full-day stays are computed here, so their
// part does not depend on RecalcCheckedOutDrzsFei having run.
double SumCheckedOutDayRoomCharge(const QDateTime &from, const QDateTime &to)
{
    TqvSqlParams p;
    AddPeriod(p, from, to);
    double sum = Float(QStringLiteral(" select sum(drzsFei) from LvKeJieZhangJiLu "
                                      " where RentStyle <> 0 and jzTime >= :fromtime and jzTime < :totime "),
                       p);
    auto q = NewQuery();
    q->SQL.SetText(QStringLiteral(" select djTime, jzTime, zsDays, FangJia from LvKeJieZhangJiLu "
                                  " where RentStyle = 0 and jzTime >= :fromtime and jzTime < :totime "));
    q->Parameters.ParamByName(QStringLiteral("fromtime"))->Value = from;
    q->Parameters.ParamByName(QStringLiteral("totime"))->Value = to;
    q->Open();
    for (q->First(); !q->Eof(); q->Next()) {
        const QDateTime djTime = ReadDateTime(q->FieldByName(QStringLiteral("djTime")));
        const QDateTime jzTime = ReadDateTime(q->FieldByName(QStringLiteral("jzTime")));
        const double days = q->FieldByName(QStringLiteral("zsDays"))->AsFloat();
        const double price = q->FieldByName(QStringLiteral("FangJia"))->AsCurrency();
        // Registered on the 1st and checked out on the 3rd, with zsDays 3 at a price of 200: two
        // days lie between the dates, so the share is (3 - 2) * 200 = 200. With zsDays 2.5 it is
        // 100, with 2 it is 0.
        sum += (days - double(CalendarDays(OrDayZero(djTime), OrDayZero(jzTime)))) * price;
    }
    return sum;
}

// Uses the same formula as SumCheckedOutDayRoomCharge, so the two must change together. It writes
// only drzsFei, which the formula does not read, so a second run over unchanged stays stores the
// same values.
void RecalcCheckedOutDrzsFei(const QDateTime &from, const QDateTime &to)
{
    auto q = NewQuery();
    q->FetchBlockSize = 0; // one read of every row; the rows are rewritten while the loop runs
    // Unlike the half-open sums, between includes :totime: given the next midnight as the end, it
    // also rewrites a stay checked out exactly then.
    q->SQL.SetText(QStringLiteral(" select djlsh, djTime, jzTime, zsDays, FangJia from LvKeJieZhangJiLu "
                                  " where RentStyle = 0 and jzTime between :fromtime and :totime "));
    q->Parameters.ParamByName(QStringLiteral("fromtime"))->Value = from;
    q->Parameters.ParamByName(QStringLiteral("totime"))->Value = to;
    q->Open();
    for (q->First(); !q->Eof(); q->Next()) {
        const QDateTime djTime = ReadDateTime(q->FieldByName(QStringLiteral("djTime")));
        const QDateTime jzTime = ReadDateTime(q->FieldByName(QStringLiteral("jzTime")));
        const double days = q->FieldByName(QStringLiteral("zsDays"))->AsFloat();
        const double price = q->FieldByName(QStringLiteral("FangJia"))->AsCurrency();
        TqvSqlParams p;
        p.Add(QStringLiteral("drzsFei"), (days - double(CalendarDays(OrDayZero(djTime), OrDayZero(jzTime)))) * price,
              ftCurrency);
        p.Add(QStringLiteral("djlsh"), q->FieldByName(QStringLiteral("djlsh"))->AsInteger(), ftInteger);
        g_SqlFunc->ExecSql(QStringLiteral(" update LvKeJieZhangJiLu set drzsFei = :drzsFei where djlsh = :djlsh "), p);
    }
    q->Close();
}

double SumInHouseDayItem(const QString &itemName, int itemType, const QDateTime &from, const QDateTime &to)
{
    if (IsStayColumn(itemType))
        return Float(QStringLiteral(" select sum(") + QLatin1String(DayColumn(itemType)) +
                         QStringLiteral(") from RuZhuDengJi "),
                     TqvSqlParams());
    return SumConsumption(itemName, kItemOfInHouseStay, true, from, to);
}

double SumCheckedOutDayItem(const QString &itemName, int itemType, const QDateTime &from, const QDateTime &to)
{
    // Must precede the general branch, which would sum the stored drzsFei of full-day stays
    // instead of computing the share.
    if (itemType == 0)
        return SumCheckedOutDayRoomCharge(from, to);
    if (IsStayColumn(itemType)) {
        TqvSqlParams p;
        AddPeriod(p, from, to);
        return Float(QStringLiteral(" select sum(") + QLatin1String(DayColumn(itemType)) +
                         QStringLiteral(") from LvKeJieZhangJiLu where jzTime >= :fromtime and jzTime < :totime "),
                     p);
    }
    return SumConsumption(itemName, kItemOfCheckedOutStay, true, from, to);
}

double SumInHouseItem(const QString &itemName, int itemType)
{
    if (IsStayColumn(itemType))
        return Float(QStringLiteral(" select sum(") + QLatin1String(WholeColumn(itemType)) +
                         QStringLiteral(") from RuZhuDengJi "),
                     TqvSqlParams());
    // The empty date-times only fill the argument list; with period false they are not bound.
    return SumConsumption(itemName, kItemOfInHouseStay, false, QDateTime(), QDateTime());
}

double SumCheckedOutItem(const QString &itemName, int itemType, const QDateTime &from, const QDateTime &to)
{
    if (IsStayColumn(itemType)) {
        TqvSqlParams p;
        AddPeriod(p, from, to);
        return Float(QStringLiteral(" select sum(") + QLatin1String(WholeColumn(itemType)) +
                         QStringLiteral(") from LvKeJieZhangJiLu where jzTime >= :fromtime and jzTime < :totime "),
                     p);
    }
    return SumConsumption(itemName, kItemOfCheckedOutStay, true, from, to);
}

double SumAllItem(const QString &itemName, int itemType)
{
    if (IsStayColumn(itemType)) {
        const QString column = QLatin1String(WholeColumn(itemType));
        return Float(QStringLiteral(" select sum(") + column + QStringLiteral(") from RuZhuDengJi "), TqvSqlParams()) +
               Float(QStringLiteral(" select sum(") + column + QStringLiteral(") from LvKeJieZhangJiLu "),
                     TqvSqlParams());
    }
    // Without a stay condition, consumption rows count even when their stay is in neither table.
    return SumConsumption(itemName, "", false, QDateTime(), QDateTime());
}

QDateTime ReportDayStart(const QDateTime &value)
{
    return QDateTime(value.date(), QTime(0, 0));
}

QDateTime ReportNextDayStart(const QDateTime &value)
{
    // addDays carries over month and year ends: 31 December gives 1 January at 00:00.
    return QDateTime(value.date().addDays(1), QTime(0, 0));
}

QDateTime ReportMonthStart(const QDateTime &value)
{
    return QDateTime(QDate(value.date().year(), value.date().month(), 1), QTime(0, 0));
}

QDateTime ReportNextMonthStart(const QDateTime &value)
{
    // Stepping from the first of the month avoids trouble with short months: 31 January becomes 1
    // January and then 1 February, whereas adding a month to the 31st itself would give the last
    // day of February.
    return QDateTime(QDate(value.date().year(), value.date().month(), 1).addMonths(1), QTime(0, 0));
}
