// A text longer than its column holds is refused by every operation of the goods store that stores what an
// operator typed, on SQLite and PostgreSQL alike, and nothing is stored: categories, goods items and suppliers
// (posted as their set-up windows post them), warehouses, and the heads and rows of stock bills.
#include "core/UqvGuarded.h"
#include "tests/core/LongTextCases.h"
#include "tests/warehouse/WareWorld.h"

// Feeds overlong text through one table of cases, each giving a label, the table and column
// concerned, and a lambda that stores the text it is handed. ExpectLongTextsRefused takes the
// whole table. The counts read around that call then cover stock rows and batch quantities, which
// a half-saved bill could change even if its head were refused.
class WareLongTexts : public WareWorldTest {};

TEST_P(WareLongTexts, EveryGoodsOperationRefusesATextLongerThanItsColumn)
{
    const TLongTextCase cases[] = {
        {"a new category", "xfKindSet", "WareKind", [&](const QString &text) { AddKind(text); }},
        {"a category renamed", "xfKindSet", "WareKind",
         [&](const QString &text) {
             // Works on a copy, because the next case still adds its item under drinks.
             TxfKind renamed = drinks;
             renamed.WareKind = text;
             renamed.UpdateWareKind();
         }},
        {"a goods item's unit", "xfDetailSet", "UnitName",
         [&](const QString &text) {
             // The goods data set is shared, so a row left pending by a refused post would still
             // be open when later code uses it.
             TqvOnFailure cancel([this] { goodsModule->adoxfDetailSet->Cancel(); });
             AddWare(drinks, QStringLiteral("可乐"), text, 5, 2);
         }},
        {"a supplier's name", "Vender", "VenderName",
         [&](const QString &text) {
             TADOQuery *venders = goodsModule->adoVender.get();
             goodsModule->OpenVenders();
             // Cancel must come before Close: closing with a pending row that fails the supplier
             // check cancels it with a message to the operator.
             TqvAtExit close([venders] {
                 venders->Cancel();
                 venders->Close();
             });
             venders->Append();
             venders->FieldByName(QStringLiteral("VenderName"))->SetAsString(text);
             venders->Post();
         }},
        {"a new warehouse", "WareHouseSet", "HouseName", [&](const QString &text) { AddHouse(text); }},
        {"a warehouse's place changed", "WareHouseSet", "HousePlace",
         [&](const QString &text) {
             TWareHouse changed = house1;
             changed.HousePlace = text;
             // The name is unchanged, so the duplicate name check plays no part here.
             changed.Update(house1);
         }},
        {"the handler of a stock-in bill", "WareHouseInBill", "ExecuteBy",
         [&](const QString &text) {
             TWareHouseInBill bill = InHead(house1);
             bill.ExecuteBy = text;
             TqvItems<TWareHouseInItem> items;
             items.Add(InRow(beer, 5, 4));
             SaveWareHouseInBill(bill, items);
         }},
        {"the supplier of a stock-in row", "WareHouseIn", "Vender",
         [&](const QString &text) {
             TWareHouseInBill bill = InHead(house1);
             TqvItems<TWareHouseInItem> items;
             TWareHouseInItem row = InRow(beer, 5, 4);
             // The head is valid here, so only the row can cause the refusal.
             row.Vender = text;
             items.Add(row);
             SaveWareHouseInBill(bill, items);
         }},
        {"the customer of a stock-out bill", "WareHouseOutBill", "Customer",
         [&](const QString &text) {
             TWareHouseOutBill bill = OutHead(text);
             TqvItems<TWareHouseOutItem> rows;
             // One unit of a batch of 10: a partly stored bill would leave 9.
             rows.Add(OutRow(beerBatch1, 1, 8.00));
             SaveWareHouseOutBill(bill, rows);
         }},
    };
    // Counted first because the fixture already has batches, whereas no stock-out rows exist yet.
    const int batches = Count("WareHouseIn");
    ExpectLongTextsRefused(cases);
    EXPECT_EQ(Count("WareHouseIn"), batches);
    EXPECT_EQ(Count("WareHouseOut"), 0);
    EXPECT_EQ(Int("select CurCount from WareHouseIn where djNum = " + QString::number(beerBatch1.djNum)), 10);
}

VEXO_WARE_DB_SUITE(WareLongTexts);
