/*
 * Turns the choices of the goods window into SQL text, bound values and a printed condition line,
 * and reads the rows for the bill and stock reports. A query maker fills a THouseQueryOptions kept
 * by the caller, and the list readers take it afterwards, so a maker has to run first. The
 * stock-in and stock-out makers share MakeRowQuery and differ in table, time column and default
 * sort. Bill lists reuse Where, Params and OrderBy, while StockStateRows runs Sql itself, which
 * must then be the stock-state statement.
 */
#include "warehouse/UHouseQueryOptions.h"

#include "core/UdmConnect.h"
#include "core/Uqvsqlfunc.h"
#include "warehouse/UWareDb.h"

#include "platform/db/UDataSet.h"

namespace {

const QString kWareDateFormat = QStringLiteral("yyyy-MM-dd");

// The conditions on the chosen warehouse, category and goods item, and their values.
QString IdConditions(const TWareQueryChoice &choice, TqvSqlParams &params)
{
    // An id of 0 adds neither text nor value, so a condition and its parameter come and go
    // together. HouseId 3, KindId 0 and WareId 7 give two conditions and two parameters.
    QString where;
    if (choice.House.HouseId > 0) {
        where += QStringLiteral(" and HouseId = :HouseId ");
        params.Add(QStringLiteral("HouseId"), choice.House.HouseId, ftInteger);
    }
    if (choice.Kind.kindId > 0) {
        where += QStringLiteral(" and KindId = :KindId ");
        params.Add(QStringLiteral("KindId"), choice.Kind.kindId, ftInteger);
    }
    if (choice.Ware.WareId > 0) {
        where += QStringLiteral(" and WareId = :WareId ");
        params.Add(QStringLiteral("WareId"), choice.Ware.WareId, ftInteger);
    }
    return where;
}

// The sort field when the table has it, else the default.
QString SortColumn(const QString &field, const QString &table, const QString &fallback)
{
    // A column name can't be bound as a parameter and enters the statement as text, so the result
    // is either a name from the table's own column list, in that list's spelling, or the caller's
    // fallback. An empty field returns before the database is asked.
    const QString f = field.trimmed();
    if (f.isEmpty())
        return fallback;
    QStringList columns;
    dmConnect->ADOConnection->ForCurrentThread()->GetFieldNames(table, columns);
    for (const QString &c : columns)
        if (c.compare(f, Qt::CaseInsensitive) == 0)
            return c;
    return fallback;
}

// The stock-in or stock-out query: the statement from its start, the dates on the time column.
void MakeRowQuery(const TWareQueryChoice &choice, THouseQueryOptions &options, const QString &start,
                  const QString &table, const QString &timeColumn, const QString &defaultSort)
{
    options.Params.Clear();
    QString where = IdConditions(choice, options.Params);
    options.UseDate = choice.UseDate;
    options.FromTime = QDateTime(choice.FromDate, QTime(0, 0));
    // For 1 to 5 March the range stops before 6 March 00:00, so a row of 5 March 23:59:59 still
    // counts. Both times are stored even when UseDate is off, but then no condition uses them.
    options.ToTime = QDateTime(choice.ToDate.addDays(1), QTime(0, 0));
    if (choice.UseDate) {
        where += QStringLiteral(" and %1 >= :fromtime and %1 < :totime ").arg(timeColumn);
        options.Params.Add(QStringLiteral("fromtime"), options.FromTime, ftDateTime);
        options.Params.Add(QStringLiteral("totime"), options.ToTime, ftDateTime);
    }
    // Kept apart from Sql because the bill lists put the same conditions into a subselect. The
    // text begins with " and ", so it must follow an existing where clause, as it does after both
    // start strings.
    options.Where = where;
    options.OrderBy = SortColumn(choice.SortField, table, defaultSort);
    options.Sql = start + where + QStringLiteral(" Order By ") + options.OrderBy;
}

QString DateText(const QDate &date)
{
    return date.toString(kWareDateFormat);
}

// The rows of one bill: the statement with its code as the one parameter.
template <class Item>
void ReadItems(const QString &sql, const char *codeParam, const QString &code, std::vector<Item> &items)
{
    TqvSqlParams p;
    p.Add(QLatin1String(codeParam), code, ftString);
    waredb::ForEachRow(sql, p, [&](TDataSet *ds) {
        Item item;
        item.LoadFromDataSet(ds);
        items.push_back(item);
    });
}

// Reads the bill heads to the end first, then runs the detail statement once per bill with that
// bill's code: 20 bills take 21 statements. The caller names Sheet and Item explicitly, which lets
// a lambda without captures convert to the codeOf pointer.
template <class Sheet, class Item>
std::vector<Sheet> ReadSheets(const QString &masterSql, const TParameters *params, const QString &detailSql,
                              const char *codeParam, QString (*codeOf)(const Sheet &))
{
    std::vector<Sheet> sheets;
    waredb::ForEachRow(masterSql, params, [&](TDataSet *ds) {
        Sheet s;
        s.Bill.LoadFromDataSet(ds);
        sheets.push_back(s);
    });
    for (Sheet &s : sheets)
        ReadItems(detailSql, codeParam, codeOf(s), s.Items);
    return sheets;
}

} // namespace

void MakeWareInQuery(const TWareQueryChoice &choice, THouseQueryOptions &options)
{
    MakeRowQuery(choice, options, QStringLiteral(" select * from WareHouseIn  where LTrim(RTrim(WareName)) <>''  "),
                 QStringLiteral("WareHouseIn"), QStringLiteral("djTime"), QStringLiteral("InCode"));
    // A single arg call fills the three places in one pass, so a percent sign and digit inside a
    // name aren't taken for another place.
    options.Condition = QStringLiteral(" 仓库：%1 ;商品类别: %2 ;商品名称: %3 ")
                            .arg(choice.House.HouseName, choice.Kind.WareKind, choice.Ware.WareName);
    if (choice.UseDate)
        options.Condition +=
            QStringLiteral("；入库时间：%1 至 %2 ").arg(DateText(choice.FromDate), DateText(choice.ToDate));
}

void MakeWareOutQuery(const TWareQueryChoice &choice, THouseQueryOptions &options)
{
    MakeRowQuery(choice, options, QStringLiteral(" select * from WareHouseOut where WareName is Not NULL  "),
                 QStringLiteral("WareHouseOut"), QStringLiteral("OutTime"), QStringLiteral("OutCode"));
    options.Condition = QStringLiteral(" 仓库：") + choice.House.HouseName + QStringLiteral("；商品类别：") +
                        choice.Kind.WareKind + QStringLiteral("；商品名称：") + choice.Ware.WareName;
    if (choice.UseDate)
        options.Condition += QStringLiteral("；出库时间：") + DateText(choice.FromDate) + QStringLiteral(" 至 ") +
                             DateText(choice.ToDate);
}

void MakeStockStateQuery(const TWareQueryChoice &choice, THouseQueryOptions &options)
{
    TStockFilter filter;
    filter.HouseId = choice.House.HouseId;
    filter.kindId = choice.Kind.kindId;
    filter.WareId = choice.Ware.WareId;
    // The state's own values join the parameters (under names of their own); the last row query's
    // conditions and dates stay for the bill lists.
    TParameters *params = options.Params.Params();
    // Runs from the end because Delete moves later entries down, and a forward loop would skip the
    // one after each deletion. Without the removal, values of an earlier stock-state query would
    // remain beside the new ones.
    for (int i = params->Count() - 1; i >= 0; --i)
        if (params->Items(i)->Name.startsWith(QLatin1String(kStockParamPrefix), Qt::CaseInsensitive))
            params->Delete(i);
    const QString order =
        IsStockStateColumn(choice.SortField) ? choice.SortField.trimmed() : QStringLiteral("HouseName");
    options.Sql = StockStateSql(filter, order, options.Params);
    options.OrderBy = order;
    options.Condition = QStringLiteral(" 仓库：%1 ; 商品类别：%2 ；商品名称：%3 ")
                            .arg(choice.House.HouseName, choice.Kind.WareKind, choice.Ware.WareName);
}

std::vector<TWareInBillSheet> WareInBillSheets(const THouseQueryOptions &options)
{
    // Where filters the rows in the subselect, but the detail statement asks by code alone: a bill
    // with three rows of which one matches is listed with all three.
    return ReadSheets<TWareInBillSheet, TWareHouseInItem>(
        QStringLiteral(" select * from WareHouseInBill where InCode In ( select distinct InCode from WareHouseIn "
                       "   where LTrim(RTrim(InCode)) <>'' ") +
            options.Where + QStringLiteral(") Order by djTime, InCode "),
        options.Params,
        QStringLiteral(" select * from  WareHouseIn  where InCode=:InCode  Order By ") + options.OrderBy, "InCode",
        [](const TWareInBillSheet &s) { return s.Bill.InCode; });
}

TWareInBillSheet WareInBillSheet(const QString &inCode)
{
    TWareInBillSheet sheet;
    sheet.Bill.LoadByInCode(inCode);
    ReadItems(QStringLiteral(" select * from  WareHouseIn where RTrim(LTrim(InCode)) = :InCode  Order By djNum "),
              "InCode", inCode.trimmed(), sheet.Items);
    return sheet;
}

std::vector<TWareOutBillSheet> WareOutBillSheets(const THouseQueryOptions &options)
{
    return ReadSheets<TWareOutBillSheet, TWareHouseOutItem>(
        QStringLiteral(" select * from WareHouseOutBill where OutCode In ( select distinct OutCode from WareHouseOut "
                       "   where OutCode is not NULL ") +
            options.Where + QStringLiteral(") Order by OutTime, OutCode "),
        options.Params,
        QStringLiteral(" select * from  WareHouseOut  where OutCode=:OutCode  Order By ") + options.OrderBy, "OutCode",
        [](const TWareOutBillSheet &s) { return s.Bill.OutCode; });
}

TWareOutBillSheet WareOutBillSheet(const QString &outCode)
{
    TWareOutBillSheet sheet;
    sheet.Bill.LoadByOutCode(outCode);
    ReadItems(QStringLiteral(" select * from  WareHouseOut where RTrim( LTrim(OutCode) ) = :OutCode  Order By djNum "),
              "OutCode", outCode.trimmed(), sheet.Items);
    return sheet;
}

std::vector<TWareStateRow> StockStateRows(const THouseQueryOptions &options)
{
    return ReadStockState(options.Sql, options.Params);
}
