#include "warehouse/UWareHouseState.h"

#include "core/URecordColumns.h"
#include "core/Uqvsqlfunc.h"
#include "warehouse/UWareDb.h"
#include "warehouse/UWareHouseSchema.h"

#include "platform/db/UDataSet.h"

namespace {

namespace col = wareschema::col;

using S = TWareStateRow;
using SC = TRecordColumn<TWareStateRow>;
const SC kStateColumns[] = {
    SC::Int(col::HouseId, [](S &r) -> int & { return r.HouseId; }),
    SC::Text(col::HouseName, [](S &r) -> QString & { return r.HouseName; }),
    SC::Int(col::kindId, [](S &r) -> int & { return r.kindId; }),
    SC::Text(col::WareKind, [](S &r) -> QString & { return r.WareKind; }),
    SC::Int(col::WareId, [](S &r) -> int & { return r.WareId; }),
    SC::Text(col::WareCode, [](S &r) -> QString & { return r.WareCode; }),
    SC::Text(col::WareName, [](S &r) -> QString & { return r.WareName; }),
    SC::Text(col::UnitName, [](S &r) -> QString & { return r.UnitName; }),
    SC::Int(col::InCount, [](S &r) -> int & { return r.InCount; }),
    SC::Money(col::PayMoney, [](S &r) -> double & { return r.PayMoney; }),
    SC::Money(col::AveUnitCost, [](S &r) -> double & { return r.AveUnitCost; }),
    SC::Int(col::CurCount, [](S &r) -> int & { return r.CurCount; }),
    SC::Int(col::OutCount, [](S &r) -> int & { return r.OutCount; }),
    SC::Money(col::SellMoney, [](S &r) -> double & { return r.SellMoney; }),
    SC::Money(col::AveUnitPrice, [](S &r) -> double & { return r.AveUnitPrice; }),
    SC::Money(col::GainBeforeTax, [](S &r) -> double & { return r.GainBeforeTax; }),
    SC::Money(col::Tax, [](S &r) -> double & { return r.Tax; }),
    SC::Money(col::GainAfterTax, [](S &r) -> double & { return r.GainAfterTax; }),
};

// The conditions of one side of the statement on the filter's identifiers.
QString FilterWhere(const TStockFilter &filter)
{
    QString where;
    if (filter.HouseId > 0)
        where += QStringLiteral(" and HouseId = :stHouseId ");
    if (filter.kindId > 0)
        where += QStringLiteral(" and kindId = :stkindId ");
    if (filter.WareId > 0)
        where += QStringLiteral(" and WareId = :stWareId ");
    return where;
}

} // namespace

void UpdateBatchCurCount(int djNum)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("djNum"), djNum, ftInteger);
    g_SqlFunc->ExecSql(QStringLiteral(" update WareHouseIn set CurCount = InCount - "
                                      "   (select coalesce(sum(OutCount), 0) from WareHouseOut where djNum = :djNum) "
                                      " where djNum = :djNum "),
                       p);
}

void TWareStateRow::LoadFromDataSet(TDataSet *dataSet)
{
    *this = TWareStateRow();
    LoadColumns(kStateColumns, *this, dataSet);
    Issued = !dataSet->FieldByName(QLatin1String(col::OutCount))->IsNull();
}

bool IsStockStateColumn(const QString &name)
{
    for (const SC &c : kStateColumns)
        if (name.trimmed().compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString StockStateSql(const TStockFilter &filter, const QString &orderBy, TqvSqlParams &params)
{
    if (filter.HouseId > 0)
        params.Add(QStringLiteral("stHouseId"), filter.HouseId, ftInteger);
    if (filter.kindId > 0)
        params.Add(QStringLiteral("stkindId"), filter.kindId, ftInteger);
    if (filter.WareId > 0)
        params.Add(QStringLiteral("stWareId"), filter.WareId, ftInteger);
    const QString where = FilterWhere(filter);
    QString order = QStringLiteral("HouseName");
    for (const SC &c : kStateColumns)
        if (orderBy.trimmed().compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            order = QLatin1String(c.name);
    // Two grouped passes, one over the batches and one over the stock-out rows, joined on the warehouse
    // and goods item; nothing is written. The money sums are read as floating-point numbers on both back
    // ends (SQLite keeps whole amounts of money columns as integers, and divides integers as integers).
    return QStringLiteral(
               " select i.HouseId, i.HouseName, i.kindId, i.WareKind, i.WareId, i.WareCode, i.WareName, i.UnitName, "
               "        i.InCount, i.PayMoney, i.AveUnitCost, i.CurCount, "
               "        o.OutCount, o.SellMoney, o.AveUnitPrice, o.GainBeforeTax, o.Tax, o.GainAfterTax "
               " from ( select HouseId, kindId, WareId, max(HouseName) as HouseName, max(WareKind) as WareKind, "
               "               max(WareCode) as WareCode, max(WareName) as WareName, max(UnitName) as UnitName, "
               "               sum(InCount) as InCount, cast(sum(UnitCost * InCount) as float) as PayMoney, "
               "               case when sum(InCount) <> 0 "
               "                    then cast(sum(UnitCost * InCount) as float) / sum(InCount) end as AveUnitCost, "
               "               sum(CurCount) as CurCount "
               "        from WareHouseIn where 1 = 1 %1 "
               "        group by HouseId, kindId, WareId ) i "
               " left join ( select HouseId, kindId, WareId, sum(OutCount) as OutCount, "
               "                    cast(sum(UnitPrice * OutCount) as float) as SellMoney, "
               "                    case when sum(OutCount) <> 0 "
               "                         then cast(sum(UnitPrice * OutCount) as float) / sum(OutCount) end "
               "                      as AveUnitPrice, "
               "                    cast(sum(GainBeforeTax) as float) as GainBeforeTax, "
               "                    cast(sum(Tax) as float) as Tax, "
               "                    cast(sum(GainAfterTax) as float) as GainAfterTax "
               "             from WareHouseOut where 1 = 1 %1 "
               "             group by HouseId, kindId, WareId ) o "
               "   on o.HouseId = i.HouseId and o.kindId = i.kindId and o.WareId = i.WareId "
               " where LTrim(RTrim(i.WareName)) <> '' "
               " order by %2, i.HouseId, i.kindId, i.WareId ")
        .arg(where, order);
}

std::vector<TWareStateRow> ReadStockState(const QString &sql, const TqvSqlParams &params)
{
    std::vector<TWareStateRow> rows;
    waredb::ForEachRow(sql, params, [&](TDataSet *ds) {
        TWareStateRow r;
        r.LoadFromDataSet(ds);
        rows.push_back(r);
    });
    return rows;
}
