/*
 * Stores and loads stock-out bills, works out cost, sales, tax and gain per row, and changes price
 * and tax settings of stored rows. Each row draws a quantity from one stock-in batch, named by
 * djNum. A save takes the batches, checks what is left in them, draws the bill code, then inserts
 * the rows and lastly the head with their totals. All of this shares one transaction, so the stock
 * that was checked is the stock that is drawn. The head is worked on as a copy, the rows in place.
 */
#include "warehouse/UWareHouseOutBill.h"

#include "core/ULoginUser.h"
#include "core/URecordColumns.h"
#include "core/UdmConnect.h"
#include "core/Uqvsqlfunc.h"
#include "warehouse/UWareDb.h"
#include "warehouse/UWareHouseInBill.h"
#include "warehouse/UWareHouseSchema.h"
#include "warehouse/UWareHouseState.h"
#include "warehouse/UWareSerials.h"

#include "platform/db/UDataSet.h"
#include "platform/db/UDbFormat.h"

#include <QMap>
#include <algorithm>

namespace {

namespace col = wareschema::col;

// The head's columns but OutTime, which the head keeps as text.
using OutB = TWareHouseOutBill;
using OutBC = TRecordColumn<TWareHouseOutBill>;
// Serves loading and binding alike. LoadFromDataSet and FillParams each handle OutTime by hand
// next to this table, so a change to that column concerns both.
const OutBC kOutBillColumns[] = {
    OutBC::Int(col::HouseId, [](OutB &r) -> int & { return r.HouseId; }),
    OutBC::Text(col::HouseName, [](OutB &r) -> QString & { return r.HouseName; }),
    OutBC::Text(col::OutCode, [](OutB &r) -> QString & { return r.OutCode; }),
    OutBC::Money(col::PayMoney, [](OutB &r) -> double & { return r.PayMoney; }),
    OutBC::Money(col::SellMoney, [](OutB &r) -> double & { return r.SellMoney; }),
    OutBC::Money(col::GainBeforeTax, [](OutB &r) -> double & { return r.GainBeforeTax; }),
    OutBC::Money(col::Tax, [](OutB &r) -> double & { return r.Tax; }),
    OutBC::Money(col::GainAfterTax, [](OutB &r) -> double & { return r.GainAfterTax; }),
    OutBC::Text(col::Customer, [](OutB &r) -> QString & { return r.Customer; }),
    OutBC::Text(col::djYuan, [](OutB &r) -> QString & { return r.djYuan; }),
    OutBC::Text(col::PermitBy, [](OutB &r) -> QString & { return r.PermitBy; }),
    OutBC::Text(col::ExecuteBy, [](OutB &r) -> QString & { return r.ExecuteBy; }),
    OutBC::Text(col::strMemo, [](OutB &r) -> QString & { return r.strMemo; }),
};

using OutI = TWareHouseOutItem;
using OutIC = TRecordColumn<TWareHouseOutItem>;
// Two times are kept per row: djTime is taken from the batch, OutTime from the bill. The key
// column Id is not listed, so code that needs it binds it separately.
const OutIC kOutItemColumns[] = {
    OutIC::Int(col::djNum, [](OutI &r) -> int & { return r.djNum; }),
    OutIC::Int(col::HouseId, [](OutI &r) -> int & { return r.HouseId; }),
    OutIC::Text(col::HouseName, [](OutI &r) -> QString & { return r.HouseName; }),
    OutIC::Text(col::OutCode, [](OutI &r) -> QString & { return r.OutCode; }),
    OutIC::Int(col::kindId, [](OutI &r) -> int & { return r.kindId; }),
    OutIC::Text(col::WareKind, [](OutI &r) -> QString & { return r.WareKind; }),
    OutIC::Int(col::WareId, [](OutI &r) -> int & { return r.WareId; }),
    OutIC::Text(col::WareCode, [](OutI &r) -> QString & { return r.WareCode; }),
    OutIC::Text(col::WareName, [](OutI &r) -> QString & { return r.WareName; }),
    OutIC::Text(col::UnitName, [](OutI &r) -> QString & { return r.UnitName; }),
    OutIC::Int(col::OutCount, [](OutI &r) -> int & { return r.OutCount; }),
    OutIC::Money(col::UnitCost, [](OutI &r) -> double & { return r.UnitCost; }),
    OutIC::Money(col::PayMoney, [](OutI &r) -> double & { return r.PayMoney; }),
    OutIC::Money(col::UnitPrice, [](OutI &r) -> double & { return r.UnitPrice; }),
    OutIC::Money(col::SellMoney, [](OutI &r) -> double & { return r.SellMoney; }),
    OutIC::Money(col::GainBeforeTax, [](OutI &r) -> double & { return r.GainBeforeTax; }),
    OutIC::Int(col::TaxKind, [](OutI &r) -> int & { return r.TaxKind; }),
    OutIC::Float(col::TaxRate, [](OutI &r) -> double & { return r.TaxRate; }),
    OutIC::Money(col::Tax, [](OutI &r) -> double & { return r.Tax; }),
    OutIC::Money(col::GainAfterTax, [](OutI &r) -> double & { return r.GainAfterTax; }),
    OutIC::Date(col::djTime, [](OutI &r) -> QDateTime & { return r.djTime; }),
    OutIC::Date(col::OutTime, [](OutI &r) -> QDateTime & { return r.OutTime; }),
    OutIC::Text(col::Customer, [](OutI &r) -> QString & { return r.Customer; }),
    OutIC::Text(col::djYuan, [](OutI &r) -> QString & { return r.djYuan; }),
    OutIC::Text(col::PermitBy, [](OutI &r) -> QString & { return r.PermitBy; }),
    OutIC::Text(col::ExecuteBy, [](OutI &r) -> QString & { return r.ExecuteBy; }),
    OutIC::Text(col::strMemo, [](OutI &r) -> QString & { return r.strMemo; }),
};

// The name must match the :OutCode placeholder; one parameter serves all places where a statement
// repeats it.
waredb::TWareParams OutCodeParam(const QString &code)
{
    return waredb::TWareParams(QStringLiteral("OutCode"), code.trimmed(), ftString);
}

} // namespace

// Leaves out the part that says nothing: 2024-03-05 at midnight becomes "2024-03-05", at 14:30:05
// it becomes "2024-03-05 14:30:05", and an invalid time gives an empty text. Fractions of a second
// are not shown.
QString WareTimeText(const QDateTime &time)
{
    if (!time.isValid())
        return QString();
    // Dates up to day zero stand for a time without a date. This test precedes the midnight one,
    // so midnight on such a day reads "00:00:00" and not as a date.
    if (time.date() <= dbfmt::DayZero())
        return time.time().toString(QStringLiteral("HH:mm:ss"));
    if (time.time() == QTime(0, 0))
        return time.date().toString(QStringLiteral("yyyy-MM-dd"));
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// --- head ----------------------------------------------------------------------------------------------------

QString TWareHouseOutBill::NewOutCode()
{
    // Only a preview by the server's day: SaveWareHouseOutBill draws the code anew, from the
    // bill's own time.
    OutCode = NextBillCode(TWareBill::Out, WareServerTime());
    return OutCode;
}

bool TWareHouseOutBill::OutCodeExists() const
{
    return g_SqlFunc->QueryInt(QStringLiteral(" select count(*) from WareHouseOutBill where OutCode = :OutCode "),
                               OutCodeParam(OutCode)) > 0;
}

// Starts from an empty head, so an unknown code leaves no values of a bill loaded earlier.
void TWareHouseOutBill::LoadByOutCode(const QString &code)
{
    *this = TWareHouseOutBill();
    bool first = true;
    waredb::ForEachRow(QStringLiteral(" select * from WareHouseOutBill where trim(OutCode) = :OutCode "),
                       OutCodeParam(code), [&](TDataSet *ds) {
                           // With several matches the first row wins and the others are ignored.
                           if (first)
                               LoadFromDataSet(ds);
                           first = false;
                       });
}

void TWareHouseOutBill::LoadFromDataSet(TDataSet *dataSet)
{
    LoadColumns(kOutBillColumns, *this, dataSet);
    // The column is turned into text here, and OutDateTime turns it back when the head is stored
    // or its rows are filled.
    OutTime = WareTimeText(dataSet->FieldByName(QLatin1String(col::OutTime))->AsDateTime());
}

void TWareHouseOutBill::FillParams(TqvSqlParams &params) const
{
    BindColumns(kOutBillColumns, *this, params);
    // A text that yields no valid time is bound as null rather than as an invalid date.
    const QDateTime time = OutDateTime();
    params.Add(QLatin1String(col::OutTime), time.isValid() ? QVariant(time) : QVariant(), ftDateTime);
}

void TWareHouseOutBill::Insert(const QString &insertSql) const
{
    TqvSqlParams p;
    FillParams(p);
    g_SqlFunc->ExecSql(insertSql, p);
}

// The text is parsed at each call, so a changed OutTime takes effect at once. Cutting to whole
// seconds matches the precision of WareTimeText.
QDateTime TWareHouseOutBill::OutDateTime() const
{
    return WholeSeconds(dbfmt::ParseDateTimeText(OutTime.trimmed()));
}

// --- rows ----------------------------------------------------------------------------------------------------

void TWareHouseOutItem::LoadFromDataSet(TDataSet *dataSet)
{
    Clear();
    LoadColumns(kOutItemColumns, *this, dataSet);
}

void TWareHouseOutItem::SaveToDataSet(TDataSet *dataSet) const
{
    SaveColumns(kOutItemColumns, *this, dataSet);
}

void TWareHouseOutItem::FillParams(TqvSqlParams &params) const
{
    BindColumns(kOutItemColumns, *this, params);
}

// Overwrites the sale price with the batch's and sets the quantity to 1 as a starting value. A
// caller refreshing a row the operator has already filled in must keep both and put them back, as
// SaveWareHouseOutBill does.
void TWareHouseOutItem::AssignBatch(const TWareHouseInItem &batch)
{
    djNum = batch.djNum;
    HouseId = batch.HouseId;
    HouseName = batch.HouseName;
    kindId = batch.kindId;
    WareKind = batch.WareKind;
    WareId = batch.WareId;
    WareCode = batch.WareCode;
    WareName = batch.WareName;
    UnitName = batch.UnitName;
    UnitCost = batch.UnitCost;
    UnitPrice = batch.UnitPrice;
    TaxKind = batch.TaxKind;
    TaxRate = batch.TaxRate;
    djTime = batch.djTime;
    OutCount = 1;
}

// The code and time must be final in the head before this runs. djTime is left alone, as it
// belongs to the batch.
void TWareHouseOutItem::AssignBill(const TWareHouseOutBill &bill)
{
    OutCode = bill.OutCode;
    Customer = bill.Customer;
    PermitBy = bill.PermitBy;
    ExecuteBy = bill.ExecuteBy;
    djYuan = bill.djYuan;
    OutTime = bill.OutDateTime();
}

double TWareHouseOutItem::CalcPayMoney()
{
    PayMoney = OutCount * UnitCost;
    return PayMoney;
}

double TWareHouseOutItem::CalcSellMoney()
{
    SellMoney = OutCount * UnitPrice;
    return SellMoney;
}

// Works on the stored SellMoney and PayMoney, so both must have been computed for the current
// quantity and prices.
double TWareHouseOutItem::CalcGainBeforeTax()
{
    GainBeforeTax = SellMoney - PayMoney;
    return GainBeforeTax;
}

// TaxRate is in percent, hence the factor 0.01. With sales of 50, cost of 30 and a rate of 3, kind
// 0 gives 1.5 and kind 1 gives 0.6; for other kinds the tax is 0 and the gain stays whole.
double TWareHouseOutItem::CalcTax()
{
    switch (TaxKind) {
    case 0: // business tax on the sales
        Tax = SellMoney * TaxRate * 0.01;
        break;
    case 1: // value-added tax on the margin
        Tax = TaxRate * (SellMoney - PayMoney) * 0.01;
        break;
    default:
        Tax = 0;
    }
    return Tax;
}

double TWareHouseOutItem::CalcGainAfterTax()
{
    GainAfterTax = GainBeforeTax - Tax;
    return GainAfterTax;
}

// The order is binding, as each step reads what earlier ones stored. For 5 units at cost 6 and
// price 10, kind 0, rate 3: cost 30, sales 50, gain 20, tax 1.5, gain after tax 18.5.
void TWareHouseOutItem::CalcAll()
{
    CalcPayMoney();
    CalcSellMoney();
    CalcGainBeforeTax();
    CalcTax();
    CalcGainAfterTax();
}

// The last check of a quantity, made row by row. The stock check adds up rows of the same batch,
// so 5 and -2 pass there as 3; the negative row is stopped here, and the exception ends the whole
// save.
void TWareHouseOutItem::Insert(const QString &insertSql) const
{
    if (OutCount < 0)
        throw Exception(QStringLiteral("入库序号:%1,商品名称:%2, 出库数量不能为负数（%3）。")
                            .arg(djNum)
                            .arg(WareName)
                            .arg(OutCount));
    if (OutCount < 1)
        throw Exception(QStringLiteral("入库序号:%1,商品名称:%2, 出库数量不能为 0 。").arg(djNum).arg(WareName));
    TqvSqlParams p;
    FillParams(p);
    g_SqlFunc->ExecSql(insertSql, p);
}

// --- functions -----------------------------------------------------------------------------------------------

QString BuildWareHouseOutBillInsertSql()
{
    return dmConnect->BuildInsertSql(QLatin1String(wareschema::kOutBill));
}

QString BuildWareHouseOutInsertSql()
{
    return dmConnect->BuildInsertSql(QLatin1String(wareschema::kOut));
}

// Reads the stored count without taking the row, so another desk may change it right after.
// SaveWareHouseOutBill does not rely on it and works out the rest itself.
int GetBatchCurCount(const TWareHouseOutItem &row)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("djNum"), row.djNum, ftInteger);
    return g_SqlFunc->QueryInt(QStringLiteral(" select CurCount from WareHouseIn where djNum = :djNum "), p);
}

void AppendToWareHouseOut(TWareHouseOutBill &bill, const QString &insertSql, TqvItems<TWareHouseOutItem> &items)
{
    // Cleared first, so the totals cover exactly the rows of this call, even if the head came with
    // amounts.
    bill.PayMoney = bill.SellMoney = bill.GainBeforeTax = bill.Tax = bill.GainAfterTax = 0;
    for (int i = 0; i < items.Count(); ++i) {
        TWareHouseOutItem *item = items.GetItem(i);
        if (!item)
            continue;
        item->AssignBill(bill);
        // Before the insert, because the computed amounts are columns of the row and are stored
        // with it.
        item->CalcAll();
        item->Insert(insertSql);
        bill.PayMoney += item->PayMoney;
        bill.SellMoney += item->SellMoney;
        bill.GainBeforeTax += item->GainBeforeTax;
        bill.Tax += item->Tax;
        bill.GainAfterTax += item->GainAfterTax;
    }
}

void UpdateOutBillTotals(const QString &outCode)
{
    QString sets;
    // Builds one assignment per total, such as PayMoney = (select coalesce(sum(PayMoney), 0) ...);
    // arg replaces both places of %1. The names come from the schema constants, and coalesce gives
    // 0 for a bill without rows.
    for (const char *c : {col::PayMoney, col::SellMoney, col::GainBeforeTax, col::Tax, col::GainAfterTax}) {
        if (!sets.isEmpty())
            sets += QStringLiteral(", ");
        sets += QStringLiteral("%1 = (select coalesce(sum(%1), 0) from WareHouseOut where OutCode = :OutCode)")
                    .arg(QLatin1String(c));
    }
    g_SqlFunc->ExecSql(QStringLiteral(" update WareHouseOutBill set ") + sets +
                           QStringLiteral(" where OutCode = :OutCode "),
                       OutCodeParam(outCode));
}

TqvRefusal CheckWareHouseOutBill(const TWareHouseOutBill &bill, const TqvItems<TWareHouseOutItem> &items)
{
    // Null entries do not count as rows, so the list must hold at least one real item.
    bool anyRow = false;
    for (int i = 0; i < items.Count(); ++i)
        anyRow = anyRow || items.GetItem(i);
    if (!anyRow)
        return {QStringLiteral("ButtonAddToWareOut"), QStringLiteral("请先加入要出库的商品。 ")};
    if (bill.Customer.trimmed().isEmpty())
        return {QStringLiteral("ComboBoxCustomer"), QStringLiteral("请输入用户名称。")};
    if (bill.ExecuteBy.trimmed().isEmpty())
        return {QStringLiteral("ComboBoxExecuteBy"), QStringLiteral("请选择经办人。")};
    if (bill.PermitBy.trimmed().isEmpty())
        return {QStringLiteral("ComboBoxPermitBy"), QStringLiteral("请选择批准人。")};
    return {};
}

// The batches are taken before they are read, and read before they are checked. Moving the reads
// in front would let another desk draw from a batch between the check and the insert.
void SaveWareHouseOutBill(TWareHouseOutBill &bill, TqvItems<TWareHouseOutItem> &items)
{
    RaiseIfRefused(CheckWareHouseOutBill(bill, items));
    const QString billSql = BuildWareHouseOutBillInsertSql();
    const QString rowSql = BuildWareHouseOutInsertSql();
    TWareHouseOutBill stored = bill;
    // The same value fills the head's text and decides the day of the bill code, so the two agree
    // even when the operator gave no time.
    QDateTime outTime = stored.OutDateTime();
    if (!outTime.isValid())
        outTime = WareServerTime();
    stored.OutTime = WareTimeText(outTime);
    if (stored.djYuan.trimmed().isEmpty())
        stored.djYuan = g_LoginUser.strName;
    // What the bill draws from each batch; the batches are taken in the order of their numbers, so two
    // desks never wait for each other the other way round.
    QMap<int, int> drawn;
    // Rows of one batch are added together: with 5 left, rows of 3 and 4 would each fit, but their
    // sum of 7 is what gets checked.
    for (int i = 0; i < items.Count(); ++i)
        if (const TWareHouseOutItem *item = items.GetItem(i))
            drawn[item->djNum] += item->OutCount;
    QvTransaction([&] {
        // QMap returns its keys in ascending order, which gives the locking order described above.
        const QList<int> numbers = drawn.keys();
        for (int djNum : numbers) {
            // Taking the batch's row makes a second desk drawing from it wait until this bill is stored; the
            // batches are taken before the bill code, so a bill drawing from other batches does not wait
            // here.
            TqvSqlParams p;
            p.Add(QStringLiteral("djNum"), djNum, ftInteger);
            // The assignment changes no value; it is there for the row lock and for the count of
            // rows hit, where anything but 1 means the batch is gone.
            if (waredb::ExecRows(QStringLiteral(" update WareHouseIn set CurCount = CurCount where djNum = :djNum "),
                                 p) != 1)
                throw EqvRefused(
                    {QString(), QStringLiteral("入库序号为 %1 的商品已经不存在，出库单没有保存。").arg(djNum)});
        }
        // The batches as they are now, and what has been drawn from each, every bill included.
        TqvSqlParams listParams;
        // The list text and its parameters belong together, and both queries below use the same
        // pair. It is not empty, since the check has found at least one row.
        const QString list = BatchNumberList(numbers, listParams);
        QMap<int, TWareHouseInItem> batches;
        waredb::ForEachRow(QStringLiteral(" select * from WareHouseIn where djNum in (%1) ").arg(list), listParams,
                           [&](TDataSet *ds) {
                               TWareHouseInItem batch;
                               batch.LoadFromDataSet(ds);
                               batches.insert(batch.djNum, batch);
                           });
        QMap<int, int> taken;
        // The rows of this bill are not inserted yet, so the sums hold only earlier draws. A batch
        // nobody has drawn from is absent here and counts as 0 below.
        waredb::ForEachRow(QStringLiteral(" select djNum, sum(OutCount) as drawn from WareHouseOut "
                                          " where djNum in (%1) group by djNum ")
                               .arg(list),
                           listParams, [&](TDataSet *ds) {
                               taken.insert(ds->FieldByName(QStringLiteral("djNum"))->AsInteger(),
                                            ds->FieldByName(QStringLiteral("drawn"))->AsInteger());
                           });
        for (int djNum : numbers) {
            const TWareHouseInItem &batch = batches[djNum];
            // What is left is worked out from the movements and not from CurCount. With InCount 10
            // and 6 drawn so far, 4 are left: a bill for 4 passes and one for 5 is refused.
            const int left = batch.InCount - taken.value(djNum);
            if (drawn.value(djNum) > left)
                throw EqvRefused({QString(), QStringLiteral("入库序号为: %1 的商品 '%2' 当前库存为 %3 %4 。 "
                                                            "出库数量 %5 超过当前库存，出库单没有保存。")
                                                 .arg(batch.djNum)
                                                 .arg(batch.WareName)
                                                 .arg(left)
                                                 .arg(batch.UnitName)
                                                 .arg(drawn.value(djNum))});
        }
        LockWareBillCodes(TWareBill::Out);
        stored.OutCode = NextBillCode(TWareBill::Out, outTime);
        // The rows carry their batch as it is now (a batch setting may have changed its prices).
        for (int i = 0; i < items.Count(); ++i) {
            TWareHouseOutItem *item = items.GetItem(i);
            if (!item)
                continue;
            // AssignBatch resets the quantity to 1 and the price to the batch's, so both are saved
            // here and put back. The operator's sale price therefore holds, while cost, tax kind
            // and tax rate come from the batch.
            const int count = item->OutCount;
            const double price = item->UnitPrice;
            item->AssignBatch(batches[item->djNum]);
            item->OutCount = count;
            item->UnitPrice = price;
        }
        // The rows go in before the head, the reverse of a stock-in, because their totals are only
        // added up here and the head is stored with them.
        AppendToWareHouseOut(stored, rowSql, items);
        stored.Insert(billSql);
        // Comes after the rows are inserted and inside the same transaction, so a failure here
        // takes back the bill too.
        UpdateBatchCurCounts(numbers);
    });
    bill = stored;
}

void BatchSetWareOutField(const QList<int> &rowIds, const QString &field, const QVariant &value)
{
    const QString f = field.trimmed();
    const bool price = f.compare(QLatin1String(col::UnitPrice), Qt::CaseInsensitive) == 0;
    const bool kind = f.compare(QLatin1String(col::TaxKind), Qt::CaseInsensitive) == 0;
    const bool rate = f.compare(QLatin1String(col::TaxRate), Qt::CaseInsensitive) == 0;
    // UnitCost is not accepted, unlike in the setting of stock-in rows. Past this point exactly
    // one flag is true, which lets the last branch below stand for the tax rate.
    if (!price && !kind && !rate)
        throw Exception(QStringLiteral("出库商品不能批量设置 %1。").arg(f));
    // The rows in the order of their keys, then their bills in the order of their codes (as the batch
    // setting of stock-in rows does).
    QList<int> rows = rowIds;
    // Sorted before std::unique, which removes only adjacent repeats; each row is thus handled
    // once.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QvTransaction([&] {
        QStringList bills;
        for (int id : rows) {
            TqvSqlParams key;
            key.Add(QStringLiteral("Id"), id, ftInteger);
            TWareHouseOutItem item;
            bool found = false;
            waredb::ForEachRow(QStringLiteral(" select * from WareHouseOut where Id = :Id "), key, [&](TDataSet *ds) {
                item.LoadFromDataSet(ds);
                found = true;
            });
            // One missing row ends the whole setting, and the rows changed before it are taken
            // back.
            if (!found)
                throw Exception(QStringLiteral("出库记录 %1 已经不存在。").arg(id));
            if (price)
                item.UnitPrice = value.toDouble();
            else if (kind)
                item.TaxKind = value.toInt();
            else
                item.TaxRate = value.toDouble();
            // One changed field moves several amounts. For 5 units at cost 6, kind 0, rate 3, a
            // price raised from 10 to 12 gives sales 60, gain 30, tax 1.8 and gain after tax 28.2.
            item.CalcAll();
            TqvSqlParams p;
            item.FillParams(p);
            // Id is not among the row's columns, so FillParams does not supply it for the where
            // clause.
            p.Add(QStringLiteral("Id"), id, ftInteger);
            // Quantity, cost price and batch number are not written, so the stock of the batches
            // is not affected.
            g_SqlFunc->ExecSql(
                QStringLiteral(" update WareHouseOut set UnitPrice = :UnitPrice, TaxKind = :TaxKind, "
                               " TaxRate = :TaxRate, PayMoney = :PayMoney, SellMoney = :SellMoney, "
                               " GainBeforeTax = :GainBeforeTax, Tax = :Tax, GainAfterTax = :GainAfterTax "
                               " where Id = :Id "),
                p);
            bills << item.OutCode;
        }
        bills.sort();
        bills.removeDuplicates();
        // Runs after all rows are updated, since the totals are read back from WareHouseOut.
        for (const QString &outCode : bills)
            UpdateOutBillTotals(outCode);
    });
}
