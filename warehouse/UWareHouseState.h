#pragma once
// Stock levels. A batch's remaining quantity WareHouseIn.CurCount is its InCount less the OutCount of
// every stock-out row drawn from it; it is stored, and brought up to date by the stock-out save for each
// batch the bill draws from. The stock state per warehouse and goods item (received, left, issued,
// average prices, sales, tax and profit) is computed by one set-based statement over the stock rows,
// with no work table:
//
//     TqvSqlParams params;
//     const QString sql = StockStateSql(filter, QStringLiteral("HouseName"), params); // a window's grid
//     const std::vector<TWareStateRow> rows = ReadStockState(sql, params);          // a report's rows
#include <QList>
#include <QString>
#include <vector>

class TDataSet;
class TqvSqlParams;

// CurCount of the batch = InCount - everything drawn from it (one statement).
void UpdateBatchCurCount(int djNum);
// The same for every listed batch, in one statement.
void UpdateBatchCurCounts(const QList<int> &djNums);
// The parameters ":djNum0, :djNum1, …" of an "in ( … )" list of batch numbers, added to `params`.
QString BatchNumberList(const QList<int> &djNums, TqvSqlParams &params);

// One row of the stock state: the columns of WareHouseState.
struct TWareStateRow {
    int HouseId = 0;
    QString HouseName;
    int kindId = 0;
    QString WareKind;
    int WareId = 0;
    QString WareCode;
    QString WareName;
    QString UnitName;
    int InCount = 0;         // total received
    double PayMoney = 0;     // total purchase value: sum of UnitCost x InCount
    double AveUnitCost = 0;  // PayMoney / InCount (0 when the quantities add up to 0)
    int CurCount = 0;        // total still in stock
    int OutCount = 0;        // total issued (0 and the figures below 0 for goods never issued)
    double SellMoney = 0;    // total sales: sum of UnitPrice x OutCount
    double AveUnitPrice = 0; // SellMoney / OutCount
    double GainBeforeTax = 0;
    double Tax = 0;
    double GainAfterTax = 0;
    bool Issued = false; // the goods item has stock-out rows

    void LoadFromDataSet(TDataSet *dataSet);
};

// Which stock to show: 0 means every warehouse, category or goods item.
struct TStockFilter {
    int HouseId = 0;
    int kindId = 0;
    int WareId = 0;
};

// The statement of the stock state: one row per warehouse and goods item of the stocked batches (with the
// names its latest batch carries), the stock-in figures from WareHouseIn, the stock-out figures from
// WareHouseOut (NULL for goods never issued; the purchase value and sales computed from prices and
// quantities); restricted by the filter (its values go into `params`, named with the prefix "st") and ordered by the
// column named (one of the state's columns, else HouseName).
QString StockStateSql(const TStockFilter &filter, const QString &orderBy, TqvSqlParams &params);
inline constexpr char kStockParamPrefix[] = "st";
// The rows of such a statement.
std::vector<TWareStateRow> ReadStockState(const QString &sql, const TqvSqlParams &params);
// True for a column of the stock state (a name a window may sort by).
bool IsStockStateColumn(const QString &name);
