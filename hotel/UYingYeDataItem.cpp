/*
 * Fills the report's work table in two passes: one row for each kind of income, then nine money
 * figures written into each row. The constructor creates the table and sets the date, so an object
 * can run as soon as it exists. The number in yyDataSrcType ties the passes together: 0 to 2 are
 * the charges computed here from the in-house stays, 3 is goods, 4 and 5 are consumption names.
 * CalcItems uses that number to choose between the figures held in memory and the summing queries.
 */
#include "hotel/UYingYeDataItem.h"

#include "core/UdmConnect.h"
#include "core/Uqvsqlfunc.h"
#include "hotel/UHotelProgress.h"
#include "hotel/URoomOption.h"
#include "hotel/UStayDbHelpers.h"
#include "hotel/UStayReportSums.h"

#include <vector>

using namespace hotelstay;

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be local to its own source file.
const char *const kRiBaoBiaoTable = "RiBaoBiao";

namespace {

// The charges of the in-house stays as if checked out at the report date (not saved).
struct TInHouseCharges {
    // The index is the item's yyDataSrcType, in the same order as the names in BuildItems;
    // changing one order without the other would put the charges on the wrong lines.
    double whole[3] = {0, 0, 0}; // zsFei, dhFei, hfFei
    double day[3] = {0, 0, 0};   // drzsFei, drdhFei, drhfFei
};

// Runs CalcCharges for each row of RuZhuDengJi with the given date and adds the results up in
// memory. With no stays in house the six sums remain 0.
TInHouseCharges ComputeInHouse(const QDateTime &date)
{
    TInHouseCharges c;
    auto q = NewQuery();
    q->FetchBlockSize = 0;
    q->SQL.SetText(QStringLiteral(" select * from RuZhuDengJi order by djlsh "));
    q->Open();
    // One object serves all rows, so a member that LoadFromDataSet or CalcCharges does not set
    // again would carry over from the stay before.
    TRoomOption stay;
    for (q->First(); !q->Eof(); q->Next()) {
        stay.LoadFromDataSet(q.get());
        stay.CalcCharges(false, date);
        c.whole[0] += stay.zsFei;
        c.whole[1] += stay.dhFei;
        c.whole[2] += stay.hfFei;
        c.day[0] += stay.drzsFei;
        c.day[1] += stay.drdhFei;
        c.day[2] += stay.drhfFei;
    }
    return c;
}

} // namespace

TYingYeDataItem::TYingYeDataItem() : m_tmp(std::make_unique<TTmpTableMgr>())
{
    m_table = m_tmp->CreateTempTable(QLatin1String(kRiBaoBiaoTable));
    ReportDate = dmConnect->GetServerTime();
}

TYingYeDataItem::~TYingYeDataItem() = default;

// BuildItems comes first because CalcItems only updates rows that are already in the table.
// BuildItems does not empty the table, so a second run would list each item twice.
void TYingYeDataItem::Execute()
{
    BuildItems(ReportDate);
    CalcItems(ReportDate);
}

// The list of items does not depend on the date: a name found anywhere in xfDetailSet or
// QiTaShouFei gets its line even when nothing falls on the report day.
void TYingYeDataItem::BuildItems(const QDateTime &)
{
    // m_table is the work table's generated name, never input.
    const QString insert = QStringLiteral(" insert into ") + m_table;
    // The position in this array is the kind stored with the name, and CalcItems later uses it as
    // an index into the in-house sums.
    const char *const fixed[] = {"住宿费", "电话费", "换房费"};
    for (int kind = 0; kind < 3; ++kind) {
        TqvSqlParams p;
        p.Add(QStringLiteral("ItemName"), QString::fromUtf8(fixed[kind]), ftString);
        p.Add(QStringLiteral("kind"), kind, ftInteger);
        g_SqlFunc->ExecSql(insert + QStringLiteral(" (ItemName, yyDataSrcType) values (:ItemName, :kind) "), p);
    }
    // The goods table may be absent. The flag also guards the subquery further down, as a
    // statement naming a missing table would fail.
    const bool goods = dmConnect->TableExists(QStringLiteral("xfDetailSet"));
    if (goods) {
        TqvSqlParams p;
        p.Add(QStringLiteral("kind"), 3, ftInteger);
        // The cast gives the parameter a definite type in the select list, where no target column
        // settles it.
        g_SqlFunc->ExecSql(insert +
                               QStringLiteral(" (ItemName, yyDataSrcType, KindId, WareKind, WareId) "
                                              " select distinct WareName, cast(:kind as int), KindId, WareKind, WareId "
                                              " from xfDetailSet "),
                           p);
    }
    // Kind 4 takes the rows whose BChongZhang is false or NULL, kind 5 those where it is true. A
    // name used both ways therefore gets two lines, one of each kind.
    for (int kind : {4, 5}) {
        TqvSqlParams p;
        p.Add(QStringLiteral("kind"), kind, ftInteger);
        p.Add(QStringLiteral("bBuZhang"), kind == 5, ftBoolean);
        p.Add(QStringLiteral("no"), false, ftBoolean);
        // These three names already have their lines as kinds 0 to 2. A row whose xfMingCheng is
        // NULL is dropped by the same condition, since NULL not in a list is not true.
        p.Add(QStringLiteral("n1"), QStringLiteral("住宿费"), ftString);
        p.Add(QStringLiteral("n2"), QStringLiteral("电话费"), ftString);
        p.Add(QStringLiteral("n3"), QStringLiteral("换房费"), ftString);
        // An item's figures sum the rows whose trimmed name is the item's, so the names are compared and
        // listed trimmed: a name with blanks is neither a line of its own nor counted twice.
        QString sql = insert + QStringLiteral(" (ItemName, yyDataSrcType) "
                                              " select distinct trim(xfMingCheng), cast(:kind as int) from QiTaShouFei "
                                              " where trim(xfMingCheng) not in (:n1, :n2, :n3) "
                                              "   and coalesce(BChongZhang, :no) = :bBuZhang ");
        // A name that is also a goods item has its line as kind 3 and is not listed again as kind
        // 4 or 5.
        if (goods)
            sql += QStringLiteral(" and not exists ( select WareName from xfDetailSet "
                                  "                  where xfDetailSet.WareName = trim(QiTaShouFei.xfMingCheng) ) ");
        g_SqlFunc->ExecSql(sql, p);
    }
}

void TYingYeDataItem::CalcItems(const QDateTime &date)
{
    const QDateTime dayFrom = ReportDayStart(date), dayTo = ReportNextDayStart(date);
    const QDateTime monthFrom = ReportMonthStart(date), monthTo = ReportNextMonthStart(date);
    // Computed once before the loop, because the stays' charges are the same for all rows and each
    // call goes through the whole in-house table.
    const TInHouseCharges inHouse = ComputeInHouse(date);

    struct TRow {
        int id;
        QString name;
        int kind;
    };
    // The rows are copied out first, so the query on the work table is gone before the updates of
    // that table begin.
    std::vector<TRow> rows;
    {
        auto q = NewQuery();
        q->SQL.SetText(QStringLiteral(" select id, ItemName, yyDataSrcType from ") + m_table +
                       QStringLiteral(" order by id "));
        q->Open();
        for (q->First(); !q->Eof(); q->Next())
            rows.push_back({q->FieldByName(QStringLiteral("id"))->AsInteger(),
                            q->FieldByName(QStringLiteral("ItemName"))->AsString().trimmed(),
                            q->FieldByName(QStringLiteral("yyDataSrcType"))->AsInteger()});
    }
    auto progress = OpenHotelProgress(0, int(rows.size()), false);
    const QString update = QStringLiteral(" update ") + m_table +
                           QStringLiteral(" set zzRoomXiaoFei = :a, zzRoomDrXiaoFei = :b, jzRoomDrXiaoFei = :c, "
                                          " drXiaoFei = :d, drJzMoney = :e, drSumMoney = :f, dyJzMoney = :g, "
                                          " dySumMoney = :h, SumXiaoFei = :i where id = :id ");
    for (const TRow &row : rows) {
        progress->Step(QStringLiteral("正在统计消费项目：%1 ").arg(row.name), 1);
        // Guards the array access as well as choosing the source: the in-house sums have three
        // entries, so kinds 3 to 5 must go to the queries.
        const bool charge = row.kind >= 0 && row.kind <= 2;
        const double inHouseTotal = charge ? inHouse.whole[row.kind] : SumInHouseItem(row.name, row.kind);
        const double inHouseDay =
            charge ? inHouse.day[row.kind] : SumInHouseDayItem(row.name, row.kind, dayFrom, dayTo);
        const double outDay = SumCheckedOutDayItem(row.name, row.kind, dayFrom, dayTo);
        const double settledDay = SumCheckedOutItem(row.name, row.kind, dayFrom, dayTo);
        const double settledMonth = SumCheckedOutItem(row.name, row.kind, monthFrom, monthTo);
        // All time: the checked-out part as stored, the in-house part as computed for the report date.
        const double all = charge ? SumAllItem(row.name, row.kind) - SumInHouseItem(row.name, row.kind) + inHouseTotal
                                  : SumAllItem(row.name, row.kind);
        // Example for a room charge: in-house total 500, in-house day 200, outDay 100, settledDay
        // 300, settledMonth 2000. Then d is 200 + 100 = 300, f is 500 + 300 = 800 and h is 500 +
        // 2000 = 2500. With 10000 stored in all, 450 of it for stays in house, i is 10000 - 450 +
        // 500 = 10050.
        TqvSqlParams p;
        p.Add(QStringLiteral("a"), inHouseTotal, ftCurrency);
        p.Add(QStringLiteral("b"), inHouseDay, ftCurrency);
        p.Add(QStringLiteral("c"), outDay, ftCurrency);
        p.Add(QStringLiteral("d"), inHouseDay + outDay, ftCurrency);
        p.Add(QStringLiteral("e"), settledDay, ftCurrency);
        p.Add(QStringLiteral("f"), inHouseTotal + settledDay, ftCurrency);
        p.Add(QStringLiteral("g"), settledMonth, ftCurrency);
        p.Add(QStringLiteral("h"), inHouseTotal + settledMonth, ftCurrency);
        p.Add(QStringLiteral("i"), all, ftCurrency);
        p.Add(QStringLiteral("id"), row.id, ftInteger);
        g_SqlFunc->ExecSql(update, p);
    }
}
