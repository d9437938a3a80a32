#pragma once
// Stock-out bills: one head row (TWareHouseOutBill, table WareHouseOutBill) and one row per batch drawn
// from (TWareHouseOutItem, table WareHouseOut). A row takes its goods, warehouse, purchase price, tax kind
// and rate from its batch and computes, in double precision and in this order: cost PayMoney = OutCount x
// UnitCost, sales SellMoney = OutCount x UnitPrice, GainBeforeTax = SellMoney - PayMoney, Tax (kind 0
// business tax: SellMoney x TaxRate %; kind 1 value-added tax: (SellMoney - PayMoney) x TaxRate %; any
// other kind 0) and GainAfterTax = GainBeforeTax - Tax; the head carries the five sums.
//
// A bill is written by one record operation. In one transaction it takes and re-reads every batch it draws
// from and refuses the bill when a batch would be overdrawn (what is left of a batch is its InCount less
// everything drawn from it, other desks' bills included; a second desk drawing from the same batch waits
// for the first), then draws the code (the next free "CK-yyyy-MM-dd-nnnn" of the bill's day), inserts rows
// and head and brings the batches' CurCount up to date. No count ever goes below zero.
//
//     TWareHouseOutBill bill;  bill.Customer = "305 房";  bill.ExecuteBy = "李四";  bill.PermitBy = "王五";
//     TWareHouseOutItem row;  row.AssignBatch(batch);  row.OutCount = 3;  rows.Add(row);
//     if (const TqvRefusal r = CheckWareHouseOutBill(bill, rows); r.IsRefused()) { balloon at r.Control; return; }
//     SaveWareHouseOutBill(bill, rows);          // bill.OutCode and the sums filled; or EqvRefused
#include "core/UqvList.h"
#include "core/UqvRefusal.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

class TDataSet;
class TqvSqlParams;
class TWareHouseInItem;

class TWareHouseOutBill {
public:
    int HouseId = 0;          // 0: the rows carry their batches' warehouses
    QString HouseName;        // empty likewise
    QString OutCode;          // bill code
    double PayMoney = 0;      // sum of the rows' cost (money)
    double SellMoney = 0;     // sum of the rows' sales
    double GainBeforeTax = 0; // sum of the rows' profit before tax
    double Tax = 0;           // sum of the rows' tax
    double GainAfterTax = 0;  // sum of the rows' profit after tax
    QString OutTime;          // when the bill was saved, as text ("yyyy-MM-dd HH:mm:ss")
    QString Customer;         // who received the goods
    QString djYuan;           // operator
    QString PermitBy;         // approver
    QString ExecuteBy;        // person who handled the goods
    QString strMemo;          // note

    // The code the next bill of today would get (nothing is reserved); stored in OutCode and returned.
    QString NewOutCode();
    bool OutCodeExists() const;
    void LoadByOutCode(const QString &code);
    void LoadFromDataSet(TDataSet *dataSet);
    void FillParams(TqvSqlParams &params) const;
    void Insert(const QString &insertSql) const;
    // OutTime as a date-time (invalid for an empty or unreadable text).
    QDateTime OutDateTime() const;
};

// The program's text of a date-time: the time alone below one day, the date alone at midnight, else date
// and time.
QString WareTimeText(const QDateTime &time);

class TWareHouseOutItem {
public:
    int djNum = 0;   // the batch drawn from
    int HouseId = 0; // the batch's warehouse
    QString HouseName;
    QString OutCode; // the bill's code
    int kindId = 0;
    QString WareKind;
    int WareId = 0;
    QString WareCode;
    QString WareName;
    QString UnitName;
    int OutCount = 0;     // quantity issued, at least 1
    double UnitCost = 0;  // the batch's purchase price (money)
    double PayMoney = 0;  // cost
    double UnitPrice = 0; // sale price per unit
    double SellMoney = 0; // sales
    double GainBeforeTax = 0;
    int TaxKind = 0;
    double TaxRate = 0; // percent
    double Tax = 0;
    double GainAfterTax = 0;
    QDateTime djTime;  // stock-in time of the batch
    QDateTime OutTime; // the bill's
    QString Customer;  // the bill's
    QString djYuan;
    QString PermitBy;
    QString ExecuteBy;
    QString strMemo;

    void Clear() { *this = TWareHouseOutItem(); }
    void LoadFromDataSet(TDataSet *dataSet);
    void SaveToDataSet(TDataSet *dataSet) const;
    void FillParams(TqvSqlParams &params) const;
    // Starts a row from a batch: its goods, warehouse, prices, tax kind and rate and stock-in time; OutCount 1.
    void AssignBatch(const TWareHouseInItem &batch);
    // OutCode, Customer, PermitBy, ExecuteBy, djYuan and OutTime of the head.
    void AssignBill(const TWareHouseOutBill &bill);
    double CalcPayMoney();
    double CalcSellMoney();
    double CalcGainBeforeTax();
    double CalcTax();
    double CalcGainAfterTax();
    // The five calculations in their order.
    void CalcAll();
    // Refuses OutCount below 1 ("入库序号:%i,商品名称:%s, 出库数量不能为 0 。", a negative one "…出库数量不能为负数
    // （-3）。"); otherwise executes the statement.
    void Insert(const QString &insertSql) const;
};

QString BuildWareHouseOutBillInsertSql();
QString BuildWareHouseOutInsertSql();
// The stored CurCount of the row's batch; 0 when the batch does not exist.
int GetBatchCurCount(const TWareHouseOutItem &row);
// Computes, inserts and sums the rows into the head (its sums set to 0 first), inside the caller's
// transaction.
void AppendToWareHouseOut(TWareHouseOutBill &bill, const QString &insertSql, TqvItems<TWareHouseOutItem> &items);
// The head's five sums become those of its rows (one statement).
void UpdateOutBillTotals(const QString &outCode);

// The checks of a bill before it is saved, in this order: no rows ("ButtonAddToWareOut",
// "请先加入要出库的商品。 "), no customer ("ComboBoxCustomer", "请输入用户名称。"), no handler
// ("ComboBoxExecuteBy", "请选择经办人。"), no approver ("ComboBoxPermitBy", "请选择批准人。").
TqvRefusal CheckWareHouseOutBill(const TWareHouseOutBill &bill, const TqvItems<TWareHouseOutItem> &items);
// Saves the bill in one transaction (see above). OutTime is the server time when empty; djYuan the operator
// when empty. A batch that is gone or would be overdrawn refuses the bill (EqvRefused) with
// "入库序号为: <djNum> 的商品 '<name>' 当前库存为 <n> <unit> 。 出库数量 <m> 超过当前库存，出库单没有保存。";
// a row with a quantity below 1 is refused as its Insert refuses it. On success the head holds its code,
// time and sums and the rows their computed values; on any failure nothing is stored and the head is
// unchanged.
void SaveWareHouseOutBill(TWareHouseOutBill &bill, TqvItems<TWareHouseOutItem> &items);

// Batch setting of saved stock-out rows (the goods window), by their row numbers Id: the field, one of
// UnitPrice, TaxKind and TaxRate, takes the value in every listed row; each row's money is computed again
// and its bill's sums follow; the batches' counts stay. One transaction.
void BatchSetWareOutField(const QList<int> &rowIds, const QString &field, const QVariant &value);
