#pragma once
// Stock-in bills: one head row (TWareHouseInBill, table WareHouseInBill) and one row per goods item
// (TWareHouseInItem, table WareHouseIn); every row is a stock batch with its batch number djNum, the
// quantity received InCount, what is left of it CurCount and its purchase price UnitCost.
//
// A bill is written by one record operation: it takes the head and the rows, checks them, and in one
// transaction draws the bill code (the next free "RK-yyyy-MM-dd-nnnn" of the bill's day) and the batch
// numbers, inserts head and rows, and returns with the code in the head (the code the window showed
// when it opened is a preview: another desk may have saved a bill of that day meanwhile).
//
//     TWareHouseInBill bill;  bill.HouseId = house.HouseId;  bill.HouseName = house.HouseName;
//     bill.ExecuteBy = "李四";  bill.PermitBy = "王五";              // djTime, djYuan: now and the operator
//     TqvItems<TWareHouseInItem> rows;  rows.Add(item);            // item.InCount, UnitCost, …
//     if (const TqvRefusal r = CheckWareHouseInBill(bill, rows); r.IsRefused()) { balloon at r.Control; return; }
//     SaveWareHouseInBill(bill, rows);                              // bill.InCode, rows' djNum filled
#include "core/UqvList.h"
#include "core/UqvRefusal.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

class TDataSet;
class TqvSqlParams;
namespace goods {
struct TxfDetail;
}

class TWareHouseInBill {
public:
    int HouseId = 0;     // receiving warehouse
    QString HouseName;   // its name
    QString InCode;      // bill code
    double PayMoney = 0; // sum of the rows' PayMoney (money)
    QDateTime djTime;    // when the bill was saved
    QString djYuan;      // operator who saved it
    QString PermitBy;    // approver
    QString ExecuteBy;   // person who handled the goods
    QString strMemo;     // note

    // The code the next bill of today would get (nothing is reserved); stored in InCode and returned.
    QString NewInCode();
    bool InCodeExists() const;
    // The head of the code (trimmed); an unknown code leaves zero numbers and empty texts.
    void LoadByInCode(const QString &code);
    void LoadFromDataSet(TDataSet *dataSet);
    // One input parameter per column, named like it.
    void FillParams(TqvSqlParams &params) const;
    // Executes the head's insert statement (BuildWareHouseInBillInsertSql).
    void Insert(const QString &insertSql) const;
};

class TWareHouseInItem {
public:
    int djNum = 0;   // batch number
    int HouseId = 0; // warehouse (the bill's)
    QString HouseName;
    QString InCode; // the bill's code
    int kindId = 0; // category
    QString WareKind;
    int WareId = 0; // goods item
    QString WareCode;
    QString WareName;
    QString UnitName;
    int InCount = 0;      // quantity received
    int CurCount = 0;     // quantity still in stock in this batch
    double UnitCost = 0;  // purchase price per unit (money)
    double PayMoney = 0;  // InCount x UnitCost (money)
    double UnitPrice = 0; // sale price per unit (money)
    int TaxKind = 0;      // tax kind: 0 business tax, 1 value-added tax, 2 income tax
    double TaxRate = 0;   // tax rate in percent
    QString Vender;       // supplier's name
    QString InvoiceKind;  // kind of voucher
    QString InvoiceNum;   // voucher number
    QDateTime djTime;     // stock-in time (the bill's)
    QString djYuan;       // operator
    QString PermitBy;     // approver
    QString ExecuteBy;    // person who handled the goods
    QString strMemo;      // note

    void Clear() { *this = TWareHouseInItem(); }
    void LoadFromDataSet(TDataSet *dataSet);
    void SaveToDataSet(TDataSet *dataSet) const;
    void FillParams(TqvSqlParams &params) const;
    void Insert(const QString &insertSql) const;
    // HouseId, HouseName, InCode, djTime, djYuan, PermitBy and ExecuteBy of the head.
    void AssignBill(const TWareHouseInBill &bill);
    // kindId, WareKind, WareId, WareCode, WareName and UnitName of the goods item.
    void AssignWare(const goods::TxfDetail &ware);
    // Raises "商品名称不能为空.", "计量单位不能为空.", "入库数量不能为零." or "入库数量不能为负数.", in this order.
    void Validate() const;
    // PayMoney = InCount x UnitCost; returned.
    double CalcPayMoney();
};

QString BuildWareHouseInBillInsertSql();
QString BuildWareHouseInInsertSql();
// The next batch number; call inside the save's transaction (see UWareSerials.h).
int NextInDjNum();
// CalcPayMoney of every row; their sum.
double SumInItemsPayMoney(TqvItems<TWareHouseInItem> &items);
// Inserts the rows in list order: each takes the head's values and a new batch number, is inserted, and
// its PayMoney is added to the head's (set to 0 first). A failure is raised as "AppendToWareHouseIn()"
// followed by CR LF and its message. Runs inside the caller's transaction.
void AppendToWareHouseIn(TWareHouseInBill &bill, const QString &insertSql, TqvItems<TWareHouseInItem> &items);
// The bill's PayMoney becomes the sum of its rows' (one statement).
void UpdateInBillPayMoney(const QString &inCode);

// The checks of a bill before it is saved, in this order: no rows ("btnNewWareItem", "请先加入要入库的商品。"),
// no warehouse ("EditWareHouse", " 请选择仓库. "), no handler ("ComboBoxExecuteBy", " 请选择经办人. "), no
// approver ("ComboBoxPermitBy", " 请选择批准人. ").
TqvRefusal CheckWareHouseInBill(const TWareHouseInBill &bill, const TqvItems<TWareHouseInItem> &items);
// Saves the bill in one transaction: the checks above and every row's Validate; the warehouse must still
// exist ("EditWareHouse"), and so must every goods item of the rows (at "StringGrid1":
// "商品 '<name>' 已经被删除，入库单没有保存。"): the items' rows are taken, and the rows take over their
// current category, code, name and unit; djTime (the server time when not set, in whole seconds) and
// djYuan (the operator when empty) go to every row; each new batch starts with CurCount = InCount; the
// bill code and the batch numbers are drawn inside the transaction. On success the head holds its code
// and sum and the rows their batch numbers; on any failure nothing is stored and the head is unchanged.
void SaveWareHouseInBill(TWareHouseInBill &bill, TqvItems<TWareHouseInItem> &items);

// Batch setting of saved stock-in rows (the goods window): the field, one of UnitCost, UnitPrice,
// TaxKind and TaxRate, takes the value in every listed batch; each row's PayMoney and its bill's PayMoney
// follow; the batches' counts stay. One transaction: a failure leaves every row as it was.
void BatchSetWareInField(const QList<int> &djNums, const QString &field, const QVariant &value);
