#pragma once
// The queries of the goods window and the rows of the goods reports.
//
// The goods window keeps one THouseQueryOptions, rewritten by each of its three queries (stock batches,
// stock-out rows, stock state) from what its condition boxes show; the bill lists and the stock-state
// report are made from the options of the last query:
//
//     TWareQueryChoice choice;  choice.House = house;  choice.Kind = kind;  choice.Ware = ware;
//     choice.UseDate = true;  choice.FromDate = from;  choice.ToDate = to;  choice.SortField = "InCode";
//     MakeWareInQuery(choice, options);          // options.Sql / Params open the window's own grid query
//     const auto bills = WareInBillSheets(options);           // "商品入库单列表": each bill with all its rows
//     const TWareInBillSheet one = WareInBillSheet(code);     // "商品入库单"
//     MakeStockStateQuery(choice, options);  const auto rows = StockStateRows(options);   // "库存状态表"
//
// Every value is a bound parameter; a sort field that is not a column of the table is replaced by the
// query's default. Date ranges cover whole days: from the first day at 00:00:00 up to, not including,
// the day after the last.
#include "core/Uqvsqlfunc.h"
#include "warehouse/UWareHouse.h"
#include "warehouse/UWareHouseInBill.h"
#include "warehouse/UWareHouseOutBill.h"
#include "warehouse/UWareHouseState.h"
#include "warehouse/UxfDetail.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <vector>

// What the goods window's condition boxes show: id 0 means all (named "所有仓库", "所有类别",
// "<category>的所有商品").
struct TWareQueryChoice {
    TWareHouse House;
    TxfKind Kind;
    goods::TxfDetail Ware;
    bool UseDate = false;
    QDate FromDate;
    QDate ToDate;
    QString SortField; // the field of the sorted grid column; empty: the query's default
};

class THouseQueryOptions {
public:
    QString Sql;   // the whole statement of the last query
    QString Where; // the conditions of the last stock-in or stock-out query, each beginning " and "
    bool UseDate = false;
    QDateTime FromTime;  // the first day at 00:00:00
    QDateTime ToTime;    // the day after the last at 00:00:00 (the range is half-open)
    TqvSqlParams Params; // the values of Sql's and Where's parameters
    QString Condition;   // printed after "查询条件:"
    QString OrderBy;     // the sort field
};

// Stock batches: " select * from WareHouseIn where LTrim(RTrim(WareName)) <>'' " with the conditions,
// ordered by the sort field (default InCode).
void MakeWareInQuery(const TWareQueryChoice &choice, THouseQueryOptions &options);
// Stock-out rows: " select * from WareHouseOut where WareName is Not NULL " with the conditions (dates on
// OutTime), ordered by the sort field (default OutCode).
void MakeWareOutQuery(const TWareQueryChoice &choice, THouseQueryOptions &options);
// The stock state (StockStateSql), ordered by the sort field (default HouseName); Where, the dates and
// the date parameters stay as the last stock-in or stock-out query left them.
void MakeStockStateQuery(const TWareQueryChoice &choice, THouseQueryOptions &options);

// A bill with its rows, as the bill reports print it.
struct TWareInBillSheet {
    TWareHouseInBill Bill;
    std::vector<TWareHouseInItem> Items;
};
struct TWareOutBillSheet {
    TWareHouseOutBill Bill;
    std::vector<TWareHouseOutItem> Items;
};

// The bills owning at least one stock-in row that the last stock-in query matched, oldest first, each with
// all its rows in the query's order.
std::vector<TWareInBillSheet> WareInBillSheets(const THouseQueryOptions &options);
// One bill (by its trimmed code) with its rows in batch order; an unknown code gives an empty head.
TWareInBillSheet WareInBillSheet(const QString &inCode);
std::vector<TWareOutBillSheet> WareOutBillSheets(const THouseQueryOptions &options);
TWareOutBillSheet WareOutBillSheet(const QString &outCode);
// The rows of the last stock-state query.
std::vector<TWareStateRow> StockStateRows(const THouseQueryOptions &options);
