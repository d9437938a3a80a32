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
// The figures are sums computed by the statement, read as they come (not rounded value by value).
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
    SC::Float(col::PayMoney, [](S &r) -> double & { return r.PayMoney; }),
    SC::Float(col::AveUnitCost, [](S &r) -> double & { return r.AveUnitCost; }),
    SC::Int(col::CurCount, [](S &r) -> int & { return r.CurCount; }),
    SC::Int(col::OutCount, [](S &r) -> int & { return r.OutCount; }),
    SC::Float(col::SellMoney, [](S &r) -> double & { return r.SellMoney; }),
    SC::Float(col::AveUnitPrice, [](S &r) -> double & { return r.AveUnitPrice; }),
    SC::Float(col::GainBeforeTax, [](S &r) -> double & { return r.GainBeforeTax; }),
    SC::Float(col::Tax, [](S &r) -> double & { return r.Tax; }),
    SC::Float(col::GainAfterTax, [](S &r) -> double & { return r.GainAfterTax; }),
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
    UpdateBatchCurCounts({djNum});
}

void UpdateBatchCurCounts(const QList<int> &djNums)
{
    if (djNums.isEmpty())
        return;
    TqvSqlParams p;
    const QString list = BatchNumberList(djNums, p);
    g_SqlFunc->ExecSql(QStringLiteral(" update WareHouseIn set CurCount = InCount - "
                                      "   (select coalesce(sum(o.OutCount), 0) from WareHouseOut o "
                                      "     where o.djNum = WareHouseIn.djNum) "
                                      " where djNum in (%1) ")
                           .arg(list),
                       p);
}

QString BatchNumberList(const QList<int> &djNums, TqvSqlParams &params)
{
    QStringList names;
    for (int i = 0; i < djNums.size(); ++i) {
        const QString name = QStringLiteral("djNum%1").arg(i);
        params.Add(name, djNums[i], ftInteger);
        names << QLatin1Char(':') + name;
    }
    return names.join(QStringLiteral(", "));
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
    const SC *sortColumn = &kStateColumns[1]; // HouseName
    for (const SC &c : kStateColumns)
        if (orderBy.trimmed().compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            sortColumn = &c;
    const bool server = waredb::OnServer();
    // A name column sorts ignoring case; on PostgreSQL by its lower-case text, made once per row, rather than
    // by comparing case-insensitive texts pair by pair.
    QString order = QLatin1String(sortColumn->name);
    if (server && sortColumn->kind == TColumnKind::Text)
        order = QStringLiteral("lower(cast(n.%1 as text))").arg(order);
    // Two grouped passes, one over the batches and one over the stock-out rows (each in the order of its
    // covering index on warehouse, category and goods item), joined on those three; the names come from
    // each group's latest batch (found by its unique number, not compared row by row); nothing is written.
    // The money sums, read as floating-point numbers on both back ends. SQLite keeps whole amounts of money columns as
    // integers and divides integers as integers: there each value is summed as a floating-point number. PostgreSQL sums
    // its numeric columns as they are and hands over the 5,000 sums as floating-point numbers (cheaper than a cast of
    // each of half a million values, and than reading numeric texts).
    auto sum = [server](const char *value, const char *times = "") {
        return server ? QStringLiteral("cast(sum(%1%2) as float)").arg(QLatin1String(value), QLatin1String(times))
                      : QStringLiteral("sum(cast(%1 as float)%2)").arg(QLatin1String(value), QLatin1String(times));
    };
    return QStringLiteral(
               " select i.HouseId, n.HouseName, i.kindId, n.WareKind, i.WareId, n.WareCode, n.WareName, n.UnitName, "
               "        i.InCount, i.PayMoney, i.AveUnitCost, i.CurCount, "
               "        o.OutCount, o.SellMoney, o.AveUnitPrice, o.GainBeforeTax, o.Tax, o.GainAfterTax "
               " from ( select HouseId, kindId, WareId, max(djNum) as djNum, "
               "               sum(InCount) as InCount, %3 as PayMoney, "
               "               case when sum(InCount) <> 0 then %3 / sum(InCount) end as AveUnitCost, "
               "               sum(CurCount) as CurCount "
               "        from WareHouseIn where 1 = 1 %1 "
               "        group by HouseId, kindId, WareId ) i "
               " join WareHouseIn n on n.djNum = i.djNum "
               " left join ( select HouseId, kindId, WareId, sum(OutCount) as OutCount, "
               "                    %4 as SellMoney, "
               "                    case when sum(OutCount) <> 0 then %4 / sum(OutCount) end as AveUnitPrice, "
               "                    %5 as GainBeforeTax, %6 as Tax, %7 as GainAfterTax "
               "             from WareHouseOut where 1 = 1 %1 "
               "             group by HouseId, kindId, WareId ) o "
               "   on o.HouseId = i.HouseId and o.kindId = i.kindId and o.WareId = i.WareId "
               " where LTrim(RTrim(n.WareName)) <> '' "
               " order by %2, i.HouseId, i.kindId, i.WareId ")
        .arg(where, order, sum("UnitCost", " * InCount"), sum("UnitPrice", " * OutCount"), sum("GainBeforeTax"),
             sum("Tax"), sum("GainAfterTax"));
}

std::vector<TWareStateRow> ReadStockState(const QString &sql, const TqvSqlParams &params)
{
    std::vector<TWareStateRow> rows;
    std::vector<TField *> fields; // the columns' fields, found once for all rows
    TField *outCount = nullptr;
    waredb::ForEachRow(sql, params, [&](TDataSet *ds) {
        if (fields.empty()) {
            rows.reserve(static_cast<size_t>(ds->RecordCount()));
            for (const SC &c : kStateColumns)
                fields.push_back(recordcolumns::FieldOf(ds, c.name, c.flags));
            outCount = ds->FieldByName(QLatin1String(col::OutCount));
        }
        TWareStateRow &r = rows.emplace_back();
        for (size_t i = 0; i < fields.size(); ++i) {
            const SC &c = kStateColumns[i];
            recordcolumns::Pointers<TWareStateRow> p(c, r);
            recordcolumns::Load(fields[i], c.kind, c.flags, p.i, p.s, p.d, p.b, p.t);
        }
        r.Issued = !outCount->IsNull();
    });
    return rows;
}
