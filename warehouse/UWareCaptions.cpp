/*
 * Sets how the columns of the goods tables look and edit in grids. The table functions hand a list
 * of captions, widths and flags to Apply, which looks up the fields and changes their display
 * properties without touching the rows. For tax-kind columns Apply also installs the two TaxKind
 * functions, which run later, when the field turns its number into text or typed text into a
 * number. The data set should be open when a table function runs, since the lookups need its
 * fields.
 */
#include "warehouse/UWareCaptions.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"

#include "platform/db/UDataSet.h"

#include <initializer_list>

namespace {

namespace warecaptions {

// Bits that combine with |: kMoney | kHidden is 2 + 1 = 3, and Apply tests them one by one. A
// further flag needs the next free power of two, 64.
enum : int {
    kPlain = 0,
    kHidden = 1,   // not shown in grids
    kMoney = 2,    // shown as money
    kPercent = 4,  // "##0%" shown, "##0" edited
    kLeft = 8,     // left-aligned
    kTaxKind = 16, // the tax kind's name shown and typed
    kOptional = 32 // an auto-numbered row column: nothing when the data set lacks it
};

struct TCaption {
    const char *field;
    const char *caption; // nullptr: the column name stays
    int width;           // 0: unchanged
    int flags;
};

// Works through the entries in order and ends at the first required column that is missing,
// because FieldByName raises; the columns before it have been changed by then. A null data set is
// ignored.
void Apply(TDataSet *ds, std::initializer_list<TCaption> captions)
{
    if (!ds)
        return;
    for (const TCaption &c : captions) {
        TField *f =
            (c.flags & kOptional) ? ds->FindField(QLatin1String(c.field)) : ds->FieldByName(QLatin1String(c.field));
        // Only an optional column can arrive here as null: FindField reports a missing one that
        // way, while FieldByName raises.
        if (!f)
            continue;
        // The captions are UTF-8 bytes and need decoding as such; the Latin-1 conversion that is
        // enough for the field names would garble the Chinese text.
        if (c.caption)
            f->SetDisplayLabel(QString::fromUtf8(c.caption));
        if (c.width > 0)
            f->SetDisplayWidth(c.width);
        // Flags only switch things on: a field without kHidden keeps the visibility it had and
        // isn't made visible again here.
        if (c.flags & kHidden)
            f->SetVisible(false);
        if (c.flags & kMoney)
            f->OnGetText = &TdmConnect::CurrencyGetText;
        // The edit format leaves out the percent sign, so the user edits a bare number.
        if (c.flags & kPercent) {
            f->SetDisplayFormat(QStringLiteral("##0%"));
            f->SetEditFormat(QStringLiteral("##0"));
        }
        if (c.flags & kLeft)
            f->SetAlignment(taLeftJustify);
        // The column stores a number while the user reads and types a name, so both directions are
        // replaced together; with the first alone, a typed name would reach the integer field as
        // plain text.
        if (c.flags & kTaxKind) {
            f->OnGetText = &TaxKindGetText;
            f->OnSetText = &TaxKindSetText;
        }
    }
}

} // namespace warecaptions
using namespace warecaptions;

} // namespace

// The last argument is ignored, so display and editing get the same text.
void TaxKindGetText(TField *field, QString &text, bool)
{
    TDataSet *ds = field ? field->DataSet() : nullptr;
    // The tests go from the outside in: ds may be null, and a closed or empty set has no current
    // row whose value could be read.
    if (!ds || !ds->Active() || ds->IsEmpty() || field->IsNull()) {
        text.clear();
        return;
    }
    text = GetTaxKindName(field->AsInteger());
}

// Blanks around the typed name are dropped before the lookup. An unknown name isn't refused here:
// -1 is stored, and TaxKindGetText then shows an empty text for it.
void TaxKindSetText(TField *field, const QString &text)
{
    if (field)
        field->SetAsInteger(FindTaxKind(text.trimmed()));
}

void SetxfKindSetCaptions(TDataSet *ds)
{
    // Because id is optional, the list serves a query with or without that column; kindId and
    // WareKind must be present.
    Apply(ds, {{"id", nullptr, 0, kHidden | kOptional},
               {"kindId", "类别Id", 0, kHidden},
               {"WareKind", "商品类别", 20, kPlain}});
}

void SetxfDetailSetCaptions(TDataSet *ds)
{
    // A caption on a hidden column still sets its label, which appears if the column is made
    // visible later.
    Apply(ds, {{"id", nullptr, 0, kHidden | kOptional},
               {"kindId", nullptr, 0, kHidden},
               {"WareKind", nullptr, 0, kHidden},
               {"WareId", nullptr, 0, kHidden},
               {"WareCode", "商品代码", 0, kHidden},
               {"WareName", "商品名称", 22, kPlain},
               {"UnitName", "计量单位", 4, kPlain},
               {"UnitPrice", "参考销售单价", 12, kMoney},
               {"TaxRate", "营业税率", 0, kPercent},
               {"UnitCost", "参考成本单价", 12, kMoney},
               {"BeWareHouse", "库存商品", 0, kPlain},
               {"strMemo", "备注", 0, kHidden}});
}

void SetWareHouseSetCaptions(TDataSet *ds)
{
    Apply(ds, {{"Id", nullptr, 0, kHidden | kOptional},
               {"HouseId", "仓库标识", 0, kHidden},
               {"HouseName", "仓库", 15, kPlain},
               {"HousePlace", "位置", 20, kPlain},
               {"CreateTime", "创建时间", 0, kPlain},
               {"CreateBy", "操作员", 15, kPlain},
               {"strMemo", "备注", 20, kPlain}});
}

void SetVenderCaptions(TDataSet *ds)
{
    Apply(ds, {{"Id", nullptr, 0, kHidden | kOptional},     {"VenderId", "供货商识别号", 0, kHidden},
               {"VenderName", "单位名称", 25, kPlain},      {"Area", "所在地区", 25, kPlain},
               {"Address", "详细地址", 25, kPlain},         {"PostCode", "邮政编码", 25, kPlain},
               {"PhoneNum", "单位电话", 25, kPlain},        {"FaxNum", "单位传真", 25, kPlain},
               {"JuridicalPerson", "法人", 25, kPlain},     {"WebAddress", "单位网址", 25, kPlain},
               {"Email", "单位Email", 25, kPlain},          {"ContactPerson", "联系人", 25, kPlain},
               {"ContactPhone", "联系人电话", 25, kPlain},  {"ContactMobile", "联系人手机", 25, kPlain},
               {"ContactEmail", "联系人Email", 25, kPlain}, {"TaxCode", "纳税号", 25, kPlain},
               {"BankName", "开户银行", 25, kPlain},        {"AccountName", "开户名称", 25, kPlain},
               {"BankAccount", "银行帐号", 25, kPlain},     {"StrMemo", "备注", 25, kHidden}});
}

void SetWareHouseInBillCaptions(TDataSet *ds)
{
    // No Id entry stands here or in the stock-out bill list; a column that isn't listed keeps its
    // name, width and visibility.
    Apply(ds, {{"HouseId", "仓库标识", 0, kHidden},
               {"HouseName", "仓库", 20, kPlain},
               {"InCode", "入库单号", 20, kPlain},
               {"PayMoney", "付款金额", 0, kMoney},
               {"djTime", "入库时间", 0, kPlain},
               {"djYuan", "操作员", 15, kPlain},
               {"PermitBy", "批准", 15, kPlain},
               {"ExecuteBy", "经办人", 15, kPlain},
               {"strMemo", "备注", 50, kPlain}});
}

void SetWareHouseInCaptions(TDataSet *ds)
{
    // Apply tests for null but not for a closed set, whose required fields might not exist yet;
    // leaving here keeps the lookup from raising.
    if (!ds || !ds->Active())
        return;
    Apply(ds, {{"Id", nullptr, 0, kHidden | kOptional}, {"djNum", "登记序号", 10, kLeft},
               {"HouseId", "仓库标识", 0, kHidden},     {"HouseName", "仓库", 15, kPlain},
               {"InCode", "入库单号", 20, kPlain},      {"kindId", "商品种类标识", 0, kHidden},
               {"WareKind", "商品种类", 10, kPlain},    {"WareId", "商品标识", 0, kHidden},
               {"WareCode", "商品代码", 0, kHidden},    {"WareName", "商品名称", 20, kPlain},
               {"UnitName", "计量单位", 6, kPlain},     {"InCount", "入库数量", 6, kPlain},
               {"CurCount", "当前库存", 6, kPlain},     {"UnitCost", "进货单价", 10, kMoney},
               {"PayMoney", "付款金额", 15, kMoney},    {"UnitPrice", "销售单价", 10, kMoney},
               {"TaxKind", "税种", 7, kTaxKind},        {"TaxRate", "税率", 6, kPercent},
               {"Vender", "供货商", 20, kPlain},        {"InvoiceKind", "凭证种类", 10, kPlain},
               {"InvoiceNum", "凭证号码", 15, kPlain},  {"djTime", "入库时间", 20, kPlain},
               {"djYuan", "登记员", 10, kPlain},        {"PermitBy", "批准人", 10, kPlain},
               {"ExecuteBy", "经办人", 10, kPlain},     {"strMemo", "摘要", 40, kPlain}});
}

void SetWareHouseOutBillCaptions(TDataSet *ds)
{
    Apply(ds, {{"HouseId", "仓库标识", 0, kHidden},
               {"HouseName", "仓库", 20, kPlain},
               {"OutCode", "出库单号", 20, kPlain},
               {"PayMoney", "付款金额", 0, kMoney},
               {"SellMoney", "销售金额", 0, kMoney},
               {"GainBeforeTax", "税前利润", 0, kMoney},
               {"Tax", "税金", 0, kMoney},
               {"GainAfterTax", "税后利润", 0, kMoney},
               {"Customer", "用户名称", 25, kPlain},
               {"OutTime", "出库时间", 0, kPlain},
               {"djYuan", "操作员", 15, kPlain},
               {"PermitBy", "批准", 15, kPlain},
               {"ExecuteBy", "经办人", 15, kPlain},
               {"strMemo", "备注", 50, kPlain}});
}

void SetWareHouseOutCaptions(TDataSet *ds)
{
    if (!ds || !ds->Active())
        return;
    // UnitCost and PayMoney are hidden but also marked as money, so they would read as amounts if
    // made visible. The stock-in list shows both.
    Apply(ds, {{"Id", nullptr, 0, kHidden | kOptional},
               {"djNum", "登记序号", 10, kLeft},
               {"HouseId", "仓库标识", 0, kHidden},
               {"HouseName", "仓库", 15, kPlain},
               {"OutCode", "出库单号", 20, kPlain},
               {"kindId", "商品种类Id", 0, kHidden},
               {"WareKind", "商品种类", 10, kPlain},
               {"WareId", "商品Id", 0, kHidden},
               {"WareCode", "商品代码", 0, kHidden},
               {"WareName", "商品名称", 20, kPlain},
               {"UnitName", "计量单位", 6, kPlain},
               {"OutCount", "出库数量", 6, kPlain},
               {"UnitCost", "进货单价", 10, kMoney | kHidden},
               {"PayMoney", "付款金额", 15, kMoney | kHidden},
               {"UnitPrice", "销售单价", 10, kMoney},
               {"SellMoney", "销售金额", 15, kMoney},
               {"TaxKind", "税种", 7, kTaxKind},
               {"TaxRate", "税率", 6, kPercent},
               {"GainBeforeTax", "税前利润", 15, kMoney},
               {"Tax", "税金", 15, kMoney},
               {"GainAfterTax", "税后利润", 15, kMoney},
               {"djTime", "入库时间", 20, kPlain},
               {"OutTime", "出库时间", 0, kPlain},
               {"Customer", "用户名称", 20, kPlain},
               {"djYuan", "登记员", 10, kPlain},
               {"PermitBy", "批准人", 10, kPlain},
               {"ExecuteBy", "经办人", 10, kPlain},
               {"strMemo", "摘要", 40, kPlain}});
}

void SetWareHouseStateCaptions(TDataSet *ds)
{
    // These names must match the columns of the stock-state statement: if one is renamed there and
    // not here, the required lookup raises.
    Apply(ds, {{"Id", nullptr, 0, kHidden | kOptional},
               {"HouseId", "仓库标识", 0, kHidden},
               {"HouseName", "仓库", 15, kPlain},
               {"kindId", "商品种类Id", 0, kHidden},
               {"WareKind", "商品种类", 15, kPlain},
               {"WareId", "商品Id", 0, kHidden},
               {"WareCode", "商品代码", 0, kHidden},
               {"WareName", "商品名称", 20, kPlain},
               {"UnitName", "计量单位", 5, kPlain},
               {"InCount", "入库数量", 5, kPlain},
               {"PayMoney", "付款金额", 15, kMoney},
               {"AveUnitCost", "平均进货单价", 15, kMoney},
               {"CurCount", "当前库存", 5, kPlain},
               {"OutCount", "出库数量", 5, kPlain},
               {"SellMoney", "销售金额", 15, kMoney},
               {"AveUnitPrice", "平均销售单价", 15, kMoney},
               {"GainBeforeTax", "税前利润", 0, kMoney},
               {"Tax", "税金", 0, kMoney},
               {"GainAfterTax", "税后利润", 0, kMoney}});
}
