/*
 * Stores and loads stock-in bills and changes prices and tax settings of batches already stored.
 * Two column tables tie the fields to their database columns, so loading, saving and parameter
 * binding share one mapping. A save runs its checks first, then opens a transaction that takes the
 * warehouse and goods rows, draws the bill code, and inserts the head before its rows. The head is
 * worked on as a copy and handed back after the transaction, while the rows are filled in place.
 * Null entries in a row list are skipped.
 */
#include "warehouse/UWareHouseInBill.h"

#include "core/ULoginUser.h"
#include "core/URecordColumns.h"
#include "core/UdmConnect.h"
#include "core/Uqvsqlfunc.h"
#include "warehouse/UWareDb.h"
#include "warehouse/UWareHouseSchema.h"
#include "warehouse/UWareSerials.h"
#include "warehouse/UxfDetail.h"

#include "platform/db/UDataSet.h"

#include <QMap>
#include <algorithm>

namespace {

namespace col = wareschema::col;

using InB = TWareHouseInBill;
using InBC = TRecordColumn<TWareHouseInBill>;
// Each accessor returns a reference to the field, so one entry serves both loading the head and
// binding it for the insert. A head column left out here would be neither read nor written.
const InBC kInBillColumns[] = {
    InBC::Int(col::HouseId, [](InB &r) -> int & { return r.HouseId; }),
    InBC::Text(col::HouseName, [](InB &r) -> QString & { return r.HouseName; }),
    InBC::Text(col::InCode, [](InB &r) -> QString & { return r.InCode; }),
    InBC::Money(col::PayMoney, [](InB &r) -> double & { return r.PayMoney; }),
    InBC::Date(col::djTime, [](InB &r) -> QDateTime & { return r.djTime; }),
    InBC::Text(col::djYuan, [](InB &r) -> QString & { return r.djYuan; }),
    InBC::Text(col::PermitBy, [](InB &r) -> QString & { return r.PermitBy; }),
    InBC::Text(col::ExecuteBy, [](InB &r) -> QString & { return r.ExecuteBy; }),
    InBC::Text(col::strMemo, [](InB &r) -> QString & { return r.strMemo; }),
};

using InI = TWareHouseInItem;
using InIC = TRecordColumn<TWareHouseInItem>;
// Serves three directions: loading, saving into a data set and binding. CurCount is among the
// columns, so an insert stores whatever the row holds there; SaveWareHouseInBill sets it
// beforehand.
const InIC kInItemColumns[] = {
    InIC::Int(col::djNum, [](InI &r) -> int & { return r.djNum; }),
    InIC::Int(col::HouseId, [](InI &r) -> int & { return r.HouseId; }),
    InIC::Text(col::HouseName, [](InI &r) -> QString & { return r.HouseName; }),
    InIC::Text(col::InCode, [](InI &r) -> QString & { return r.InCode; }),
    InIC::Int(col::kindId, [](InI &r) -> int & { return r.kindId; }),
    InIC::Text(col::WareKind, [](InI &r) -> QString & { return r.WareKind; }),
    InIC::Int(col::WareId, [](InI &r) -> int & { return r.WareId; }),
    InIC::Text(col::WareCode, [](InI &r) -> QString & { return r.WareCode; }),
    InIC::Text(col::WareName, [](InI &r) -> QString & { return r.WareName; }),
    InIC::Text(col::UnitName, [](InI &r) -> QString & { return r.UnitName; }),
    InIC::Int(col::InCount, [](InI &r) -> int & { return r.InCount; }),
    InIC::Int(col::CurCount, [](InI &r) -> int & { return r.CurCount; }),
    InIC::Money(col::UnitCost, [](InI &r) -> double & { return r.UnitCost; }),
    InIC::Money(col::PayMoney, [](InI &r) -> double & { return r.PayMoney; }),
    InIC::Money(col::UnitPrice, [](InI &r) -> double & { return r.UnitPrice; }),
    InIC::Int(col::TaxKind, [](InI &r) -> int & { return r.TaxKind; }),
    InIC::Float(col::TaxRate, [](InI &r) -> double & { return r.TaxRate; }),
    InIC::Text(col::Vender, [](InI &r) -> QString & { return r.Vender; }),
    InIC::Text(col::InvoiceKind, [](InI &r) -> QString & { return r.InvoiceKind; }),
    InIC::Text(col::InvoiceNum, [](InI &r) -> QString & { return r.InvoiceNum; }),
    InIC::Date(col::djTime, [](InI &r) -> QDateTime & { return r.djTime; }),
    InIC::Text(col::djYuan, [](InI &r) -> QString & { return r.djYuan; }),
    InIC::Text(col::PermitBy, [](InI &r) -> QString & { return r.PermitBy; }),
    InIC::Text(col::ExecuteBy, [](InI &r) -> QString & { return r.ExecuteBy; }),
    InIC::Text(col::strMemo, [](InI &r) -> QString & { return r.strMemo; }),
};

// The name must match the :InCode placeholder of the statements using it. Blanks around the given
// code are removed here, so callers need not trim.
waredb::TWareParams InCodeParam(const QString &code)
{
    return waredb::TWareParams(QStringLiteral("InCode"), code.trimmed(), ftString);
}

} // namespace

// --- head ----------------------------------------------------------------------------------------------------

QString TWareHouseInBill::NewInCode()
{
    // The code's day comes from the server time, not from the desk's clock. SaveWareHouseInBill
    // draws a code again, so the one put here may differ from the one stored.
    InCode = NextBillCode(TWareBill::In, WareServerTime());
    return InCode;
}

bool TWareHouseInBill::InCodeExists() const
{
    return g_SqlFunc->QueryInt(QStringLiteral(" select count(*) from WareHouseInBill where InCode = :InCode "),
                               InCodeParam(InCode)) > 0;
}

// The head is reset before the query, so an object used for another bill keeps nothing of it when
// no row matches.
void TWareHouseInBill::LoadByInCode(const QString &code)
{
    *this = TWareHouseInBill();
    bool first = true;
    waredb::ForEachRow(QStringLiteral(" select * from WareHouseInBill where trim(InCode) = :InCode "),
                       InCodeParam(code), [&](TDataSet *ds) {
                           // Only the first matching row is loaded; further rows with the same
                           // trimmed code are passed over.
                           if (first)
                               LoadFromDataSet(ds);
                           first = false;
                       });
}

void TWareHouseInBill::LoadFromDataSet(TDataSet *dataSet)
{
    LoadColumns(kInBillColumns, *this, dataSet);
}

void TWareHouseInBill::FillParams(TqvSqlParams &params) const
{
    BindColumns(kInBillColumns, *this, params);
}

void TWareHouseInBill::Insert(const QString &insertSql) const
{
    TqvSqlParams p;
    FillParams(p);
    g_SqlFunc->ExecSql(insertSql, p);
}

// --- rows ----------------------------------------------------------------------------------------------------

void TWareHouseInItem::LoadFromDataSet(TDataSet *dataSet)
{
    Clear();
    LoadColumns(kInItemColumns, *this, dataSet);
}

void TWareHouseInItem::SaveToDataSet(TDataSet *dataSet) const
{
    SaveColumns(kInItemColumns, *this, dataSet);
}

void TWareHouseInItem::FillParams(TqvSqlParams &params) const
{
    BindColumns(kInItemColumns, *this, params);
}

void TWareHouseInItem::Insert(const QString &insertSql) const
{
    TqvSqlParams p;
    FillParams(p);
    g_SqlFunc->ExecSql(insertSql, p);
}

// Copies the head as it is at the moment of the call, so its code and time must be final by then.
// PayMoney and strMemo exist in both types but stay the row's own.
void TWareHouseInItem::AssignBill(const TWareHouseInBill &bill)
{
    HouseId = bill.HouseId;
    HouseName = bill.HouseName;
    InCode = bill.InCode;
    djTime = bill.djTime;
    djYuan = bill.djYuan;
    PermitBy = bill.PermitBy;
    ExecuteBy = bill.ExecuteBy;
}

// Replaces only what describes the goods item; quantities, prices, tax settings and supplier stay
// as entered.
void TWareHouseInItem::AssignWare(const goods::TxfDetail &ware)
{
    kindId = ware.kindId;
    WareKind = ware.WareKind;
    WareId = ware.WareId;
    WareCode = ware.WareCode;
    WareName = ware.WareName;
    UnitName = ware.UnitName;
}

// The first broken rule ends the check. Names are trimmed only for the test, so the row itself is
// left as it was.
void TWareHouseInItem::Validate() const
{
    if (WareName.trimmed().isEmpty())
        throw Exception(QStringLiteral("商品名称不能为空."));
    if (UnitName.trimmed().isEmpty())
        throw Exception(QStringLiteral("计量单位不能为空."));
    if (InCount == 0)
        throw Exception(QStringLiteral("入库数量不能为零."));
    // A batch's remaining count starts at its quantity: a negative batch would be a negative stock.
    if (InCount < 0)
        throw Exception(QStringLiteral("入库数量不能为负数."));
}

// Keeps the product in the row as well as returning it, without rounding: 12 units at 2.5 give 30.
// After a change of InCount or UnitCost the old amount stays until the next call.
double TWareHouseInItem::CalcPayMoney()
{
    PayMoney = InCount * UnitCost;
    return PayMoney;
}

// --- functions -----------------------------------------------------------------------------------------------

QString BuildWareHouseInBillInsertSql()
{
    return dmConnect->BuildInsertSql(QLatin1String(wareschema::kInBill));
}

QString BuildWareHouseInInsertSql()
{
    return dmConnect->BuildInsertSql(QLatin1String(wareschema::kIn));
}

int NextInDjNum()
{
    return NextWareSerial(TWareSerial::InDjNum);
}

// More than a sum: each row's PayMoney is refreshed on the way, and SaveWareHouseInBill relies on
// that when it inserts the rows.
double SumInItemsPayMoney(TqvItems<TWareHouseInItem> &items)
{
    double sum = 0;
    for (int i = 0; i < items.Count(); ++i)
        if (TWareHouseInItem *item = items.GetItem(i))
            sum += item->CalcPayMoney();
    return sum;
}

void AppendToWareHouseIn(TWareHouseInBill &bill, const QString &insertSql, TqvItems<TWareHouseInItem> &items)
{
    bill.PayMoney = 0;
    try {
        for (int i = 0; i < items.Count(); ++i) {
            TWareHouseInItem *item = items.GetItem(i);
            if (!item)
                continue;
            item->AssignBill(bill);
            item->djNum = NextInDjNum();
            // The insert stores the PayMoney the row already holds, since CalcPayMoney runs only
            // afterwards. A caller has to compute the amounts first, as SaveWareHouseInBill does
            // through SumInItemsPayMoney.
            item->Insert(insertSql);
            bill.PayMoney += item->CalcPayMoney();
        }
    } catch (const EFieldTooLong &) {
        throw; // a text too long for its column, said at the box the operator typed it into
    } catch (const std::exception &e) {
        // Handlers are tried in order, so the one for EFieldTooLong has to stay in front. Whatever
        // arrives here loses its own type and goes on as Exception with the prefixed message.
        throw Exception(QStringLiteral("AppendToWareHouseIn()\r\n") + waredb::MessageOf(e));
    }
}

void UpdateInBillPayMoney(const QString &inCode)
{
    // In SQL a sum over no rows is null; coalesce makes it 0, so a bill without rows gets a plain
    // zero.
    g_SqlFunc->ExecSql(QStringLiteral(" update WareHouseInBill set PayMoney = "
                                      "   (select coalesce(sum(PayMoney), 0) from WareHouseIn where InCode = :InCode) "
                                      " where InCode = :InCode "),
                       InCodeParam(inCode));
}

TqvRefusal CheckWareHouseInBill(const TWareHouseInBill &bill, const TqvItems<TWareHouseInItem> &items)
{
    // A list holding nothing but null entries counts as empty, so Count() alone would not do.
    bool anyRow = false;
    for (int i = 0; i < items.Count(); ++i)
        anyRow = anyRow || items.GetItem(i);
    if (!anyRow)
        return {QStringLiteral("btnNewWareItem"), QStringLiteral("请先加入要入库的商品。")};
    if (bill.HouseName.trimmed().isEmpty())
        return {QStringLiteral("EditWareHouse"), QStringLiteral(" 请选择仓库. ")};
    if (bill.ExecuteBy.trimmed().isEmpty())
        return {QStringLiteral("ComboBoxExecuteBy"), QStringLiteral(" 请选择经办人. ")};
    if (bill.PermitBy.trimmed().isEmpty())
        return {QStringLiteral("ComboBoxPermitBy"), QStringLiteral(" 请选择批准人. ")};
    return {};
}

void SaveWareHouseInBill(TWareHouseInBill &bill, TqvItems<TWareHouseInItem> &items)
{
    // This check and the rows' Validate come before the transaction, so a bill they turn down
    // takes no locks and draws no numbers.
    RaiseIfRefused(CheckWareHouseInBill(bill, items));
    for (int i = 0; i < items.Count(); ++i)
        if (const TWareHouseInItem *item = items.GetItem(i))
            item->Validate();
    const QString billSql = BuildWareHouseInBillInsertSql();
    const QString rowSql = BuildWareHouseInInsertSql();
    // Changes to the head go into this copy, which keeps the caller's head intact on failure. The
    // rows are changed in place and may then hold values that were never stored.
    TWareHouseInBill stored = bill;
    stored.djTime = bill.djTime.isValid() ? WholeSeconds(bill.djTime) : WareServerTime();
    if (stored.djYuan.trimmed().isEmpty())
        stored.djYuan = g_LoginUser.strName;
    QvTransaction([&] {
        LockWareBillCodes(TWareBill::In);
        // The warehouse's row is taken: a desk deleting it meanwhile waits, or has deleted it already.
        TqvSqlParams house;
        house.Add(QStringLiteral("HouseId"), stored.HouseId, ftInteger);
        // Setting the key to itself alters no data, but it holds the row until the transaction
        // ends, and the number of rows hit tells whether the warehouse exists.
        if (waredb::ExecRows(QStringLiteral(" update WareHouseSet set HouseId = HouseId where HouseId = :HouseId "),
                             house) != 1)
            throw EqvRefused(
                {QStringLiteral("EditWareHouse"),
                 QStringLiteral("仓库 '%1' 已经不存在，请重新选择仓库。").arg(stored.HouseName.trimmed())});
        // The goods items' rows are taken, in the order of their numbers: a desk deleting one meanwhile
        // waits (and then finds it in use), or has deleted it already and the bill is refused. The rows
        // carry the items as they are now (a rename meanwhile is taken over).
        QMap<int, QString> wares;
        // The map lists each item once in ascending order: rows with WareId 7, 3, 7 take 3 and
        // then 7. For a repeated item, the name in its last row is the one passed to TakeWare.
        for (int i = 0; i < items.Count(); ++i)
            if (const TWareHouseInItem *item = items.GetItem(i))
                wares.insert(item->WareId, item->WareName);
        QMap<int, goods::TxfDetail> taken;
        for (auto w = wares.cbegin(); w != wares.cend(); ++w)
            taken.insert(w.key(), TakeWare(w.key(), w.value(), QStringLiteral("StringGrid1"),
                                           QStringLiteral("入库单没有保存。")));
        // Drawn from the bill's own time, so a bill dated on an earlier day gets a code of that
        // day.
        stored.InCode = NextBillCode(TWareBill::In, stored.djTime);
        for (int i = 0; i < items.Count(); ++i)
            if (TWareHouseInItem *item = items.GetItem(i)) {
                // The lookup finds an entry for each row, because the map was built from these
                // same rows.
                item->AssignWare(taken.value(item->WareId));
                item->CurCount = item->InCount;
            }
        // Has to precede both inserts: the head is written with this total, and the rows with the
        // PayMoney computed here.
        stored.PayMoney = SumInItemsPayMoney(items);
        stored.Insert(billSql);
        // Sets the head's sum to 0 and adds it up again from the same rows, so it ends at the
        // amount just inserted.
        AppendToWareHouseIn(stored, rowSql, items);
    });
    // Not reached when the transaction raises, so the caller sees a new code only for a stored
    // bill.
    bill = stored;
}

void BatchSetWareInField(const QList<int> &djNums, const QString &field, const QVariant &value)
{
    const QString f = field.trimmed();
    // The field name never enters the SQL; it only selects the member to change. An unlisted name
    // must stop here, as the last branch below would otherwise treat it as TaxRate.
    const bool known = f.compare(QLatin1String(col::UnitCost), Qt::CaseInsensitive) == 0 ||
                       f.compare(QLatin1String(col::UnitPrice), Qt::CaseInsensitive) == 0 ||
                       f.compare(QLatin1String(col::TaxKind), Qt::CaseInsensitive) == 0 ||
                       f.compare(QLatin1String(col::TaxRate), Qt::CaseInsensitive) == 0;
    if (!known)
        throw Exception(QStringLiteral("入库商品不能批量设置 %1。").arg(f));
    // The batches in the order of their numbers, as a stock-out and a warehouse rename take them, then the
    // bills they belong to in the order of their codes: two desks never wait for each other the other way.
    QList<int> batches = djNums;
    // std::unique drops only equal neighbours, so the sort must come first: 9, 4, 9 becomes 4, 9.
    std::sort(batches.begin(), batches.end());
    batches.erase(std::unique(batches.begin(), batches.end()), batches.end());
    QvTransaction([&] {
        QStringList bills;
        for (int djNum : batches) {
            TqvSqlParams key;
            key.Add(QStringLiteral("djNum"), djNum, ftInteger);
            TWareHouseInItem item;
            bool found = false;
            // The whole batch is read because PayMoney needs InCount and UnitCost even when
            // another field is set.
            waredb::ForEachRow(QStringLiteral(" select * from WareHouseIn where djNum = :djNum "), key,
                               [&](TDataSet *ds) {
                                   item.LoadFromDataSet(ds);
                                   found = true;
                               });
            // Raising inside the transaction also takes back the batches already updated in this
            // loop.
            if (!found)
                throw Exception(QStringLiteral("入库序号 %1 的商品已经不存在。").arg(djNum));
            if (f.compare(QLatin1String(col::UnitCost), Qt::CaseInsensitive) == 0)
                item.UnitCost = value.toDouble();
            else if (f.compare(QLatin1String(col::UnitPrice), Qt::CaseInsensitive) == 0)
                item.UnitPrice = value.toDouble();
            else if (f.compare(QLatin1String(col::TaxKind), Qt::CaseInsensitive) == 0)
                item.TaxKind = value.toInt();
            else
                item.TaxRate = value.toDouble();
            // With InCount 10, a UnitCost raised from 2.5 to 3 moves PayMoney from 25 to 30; a new
            // price or tax setting leaves it unchanged.
            item.CalcPayMoney();
            TqvSqlParams p;
            item.FillParams(p);
            // Only these five columns are written, so the counts read above are never put back
            // over the stored ones.
            g_SqlFunc->ExecSql(QStringLiteral(" update WareHouseIn set UnitCost = :UnitCost, UnitPrice = :UnitPrice, "
                                              " TaxKind = :TaxKind, TaxRate = :TaxRate, PayMoney = :PayMoney "
                                              " where djNum = :djNum "),
                               p);
            bills << item.InCode;
        }
        // Several batches may belong to one bill. Each bill is summed once, after all its rows
        // have their new amounts.
        bills.sort();
        bills.removeDuplicates();
        for (const QString &inCode : bills)
            UpdateInBillPayMoney(inCode);
    });
}
