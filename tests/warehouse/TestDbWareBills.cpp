// Stock-in and stock-out bills on both back ends, with figures counted by hand: a catalogue, two
// warehouses and a supplier; stock-in bills whose rows become batches; a stock-out bill drawing from two
// batches with cost, sales, tax and profit; the batches' remaining counts; the stock state; the bill codes
// of a day; refusals that store nothing; the batch settings of saved rows; the rows of the goods reports.
#include "tests/warehouse/WareWorld.h"

#include "warehouse/UHouseQueryOptions.h"
#include "warehouse/UWareDb.h"
#include "warehouse/UWareHouseState.h"

namespace {
constexpr double kCent = 1e-9;
} // namespace

class WareBills : public WareWorldTest {};

TEST_P(WareBills, StockInBillsMakeNumberedBatches)
{
    // Bill 1 and 2 on 2024-05-01, the second stamped half a second before midnight; bill 3 the next day.
    EXPECT_EQ(bill1.InCode, QStringLiteral("RK-2024-05-01-0001"));
    EXPECT_EQ(bill2.InCode, QStringLiteral("RK-2024-05-01-0002"));
    EXPECT_EQ(bill3.InCode, QStringLiteral("RK-2024-05-02-0001"));
    EXPECT_EQ(bill2.djTime, At("2024-05-01 23:59:59"));
    EXPECT_NEAR(bill1.PayMoney, 60.0, kCent); // 10 x 4.00 + 10 x 2.00
    EXPECT_NEAR(bill2.PayMoney, 150.0, kCent);

    TWareHouseInBill stored;
    stored.LoadByInCode(QStringLiteral(" RK-2024-05-01-0001 "));
    EXPECT_EQ(stored.HouseName, QStringLiteral("一号库"));
    EXPECT_NEAR(stored.PayMoney, 60.0, kCent);
    EXPECT_EQ(stored.djYuan, QStringLiteral("系统管理员"));

    // Consecutive batch numbers in row order, each carrying its bill and starting with all its stock.
    const TWareInBillSheet sheet = WareInBillSheet(bill1.InCode);
    ASSERT_EQ(sheet.Items.size(), 2u);
    EXPECT_EQ(sheet.Items[0].djNum, 1);
    EXPECT_EQ(sheet.Items[1].djNum, 2);
    EXPECT_EQ(sheet.Items[0].CurCount, 10);
    EXPECT_NEAR(sheet.Items[0].PayMoney, 40.0, kCent);
    EXPECT_EQ(sheet.Items[1].InCode, bill1.InCode);
    EXPECT_EQ(sheet.Items[1].HouseName, QStringLiteral("一号库"));
    EXPECT_EQ(sheet.Items[1].djTime, bill1.djTime);
    EXPECT_EQ(sheet.Items[1].Vender, QStringLiteral("红星商贸"));
    EXPECT_EQ(WareInBillSheet(bill2.InCode).Items.at(0).djNum, 3);
}

TEST_P(WareBills, StockInRefusalsStoreNothing)
{
    const int bills = Count("WareHouseInBill"), rows = Count("WareHouseIn");
    auto refusal = [&](const std::function<void(TWareHouseInBill &, TqvItems<TWareHouseInItem> &)> &change) {
        TWareHouseInBill bill = InHead(house1);
        TqvItems<TWareHouseInItem> items;
        items.Add(InRow(beer, 5, 4));
        change(bill, items);
        try {
            SaveWareHouseInBill(bill, items);
        } catch (const EqvRefused &e) {
            return e.Refusal().Control + QLatin1Char('|') + e.Message();
        } catch (const Exception &e) {
            return QLatin1Char('|') + e.Message();
        }
        return QString();
    };
    using B = TWareHouseInBill;
    using L = TqvItems<TWareHouseInItem>;
    const struct {
        std::function<void(B &, L &)> change;
        const char *expected;
    } cases[] = {
        {[](B &, L &l) { l.Delete(0); }, "btnNewWareItem|请先加入要入库的商品。"},
        {[](B &b, L &) { b.HouseName = QStringLiteral("  "); }, "EditWareHouse| 请选择仓库. "},
        {[](B &b, L &) { b.ExecuteBy.clear(); }, "ComboBoxExecuteBy| 请选择经办人. "},
        {[](B &b, L &) { b.PermitBy = QStringLiteral(" "); }, "ComboBoxPermitBy| 请选择批准人. "},
        {[](B &b, L &) { b.HouseId = 99; }, "EditWareHouse|仓库 '一号库' 已经不存在，请重新选择仓库。"},
        {[](B &, L &l) { l.GetItem(0)->InCount = 0; }, "|入库数量不能为零."},
        {[](B &, L &l) { l.GetItem(0)->InCount = -2; }, "|入库数量不能为负数."},
        {[](B &, L &l) { l.GetItem(0)->UnitName = QStringLiteral(" "); }, "|计量单位不能为空."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(refusal(c.change), QString::fromUtf8(c.expected));

    // A failure at the second row: neither the head nor the first row remains.
    Exec("create unique index UX_WareHouseIn_test_name on WareHouseIn (InCode, WareName)");
    const QString failure = refusal([&](B &, L &l) { l.Add(InRow(beer, 1, 4)); });
    EXPECT_TRUE(failure.startsWith(QStringLiteral("|AppendToWareHouseIn()\r\n"))) << failure.toStdString();
    EXPECT_EQ(Count("WareHouseInBill"), bills);
    EXPECT_EQ(Count("WareHouseIn"), rows);
}

TEST_P(WareBills, AStockInBillTakesItsGoodsItemsAsTheyAreWhenItIsSaved)
{
    // 可乐 is put on a bill; meanwhile it is deleted (it has no stock rows yet): the bill is refused whole.
    const goods::TxfDetail cola = AddWare(drinks, QStringLiteral("可乐"), QStringLiteral("罐"), 5, 2);
    const int bills = Count("WareHouseInBill"), rows = Count("WareHouseIn");
    TWareHouseInBill bill = InHead(house1);
    TqvItems<TWareHouseInItem> items;
    items.Add(InRow(water, 3, 2));
    items.Add(InRow(cola, 5, 2));
    DeleteWare(cola.WareId);
    try {
        SaveWareHouseInBill(bill, items);
        ADD_FAILURE() << "a bill naming a deleted goods item was saved";
    } catch (const EqvRefused &e) {
        EXPECT_EQ(e.Refusal().Control, QStringLiteral("StringGrid1"));
        EXPECT_EQ(e.Message(), QStringLiteral("商品 '可乐' 已经被删除，入库单没有保存。"));
    }
    EXPECT_EQ(Count("WareHouseInBill"), bills);
    EXPECT_EQ(Count("WareHouseIn"), rows);
    EXPECT_TRUE(bill.InCode.isEmpty());

    // The water and its category renamed after the row was entered: the batch carries the names of now.
    Exec("update xfDetailSet set WareName = '纯净水', UnitName = '桶', WareCode = 'W02' where WareId = " +
         QString::number(water.WareId));
    drinks.WareKind = QStringLiteral("酒水饮料");
    drinks.UpdateWareKind();
    const TWareHouseInBill saved = SaveInBill(house1, {InRow(water, 3, 2)});
    const TWareHouseInItem batch = WareInBillSheet(saved.InCode).Items.at(0);
    EXPECT_EQ(batch.WareId, water.WareId);
    EXPECT_EQ(batch.WareName, QStringLiteral("纯净水"));
    EXPECT_EQ(batch.UnitName, QStringLiteral("桶"));
    EXPECT_EQ(batch.WareCode, QStringLiteral("W02"));
    EXPECT_EQ(batch.kindId, drinks.kindId);
    EXPECT_EQ(batch.WareKind, QStringLiteral("酒水饮料"));
}

TEST_P(WareBills, StockOutAcrossTwoBatchesWithTaxAndProfit)
{
    // Beer: batch 1 (一号库, cost 4.00, business tax 5 %) and batch 3 (二号库, cost 5.00, value-added tax 17 %).
    TWareHouseOutBill bill = OutHead();
    TqvItems<TWareHouseOutItem> rows;
    rows.Add(OutRow(beerBatch1, 10, 8.00));
    rows.Add(OutRow(beerBatch3, 6, 9.00));
    SaveWareHouseOutBill(bill, rows);

    // Batch 1: cost 40, sales 80, profit 40, tax 80 x 5 % = 4, after tax 36.
    // Batch 3: cost 30, sales 54, profit 24, tax 24 x 17 % = 4.08, after tax 19.92.
    EXPECT_TRUE(bill.OutCode.startsWith(QStringLiteral("CK-"))) << bill.OutCode.toStdString();
    const TWareOutBillSheet sheet = WareOutBillSheet(bill.OutCode);
    EXPECT_EQ(sheet.Bill.Customer, QStringLiteral("305房"));
    EXPECT_EQ(sheet.Bill.HouseId, 0);
    EXPECT_NEAR(sheet.Bill.PayMoney, 70.0, kCent);
    EXPECT_NEAR(sheet.Bill.SellMoney, 134.0, kCent);
    EXPECT_NEAR(sheet.Bill.GainBeforeTax, 64.0, kCent);
    EXPECT_NEAR(sheet.Bill.Tax, 8.08, kCent);
    EXPECT_NEAR(sheet.Bill.GainAfterTax, 55.92, kCent);
    ASSERT_EQ(sheet.Items.size(), 2u);
    const struct {
        int djNum;
        const char *house;
        double pay, sell, before, tax, after;
    } expected[] = {{1, "一号库", 40, 80, 40, 4, 36}, {3, "二号库", 30, 54, 24, 4.08, 19.92}};
    for (size_t i = 0; i < 2; ++i) {
        const TWareHouseOutItem &r = sheet.Items[i];
        const auto &e = expected[i];
        EXPECT_EQ(r.djNum, e.djNum);
        EXPECT_EQ(r.HouseName, QString::fromUtf8(e.house));
        EXPECT_NEAR(r.PayMoney, e.pay, kCent);
        EXPECT_NEAR(r.SellMoney, e.sell, kCent);
        EXPECT_NEAR(r.GainBeforeTax, e.before, kCent);
        EXPECT_NEAR(r.Tax, e.tax, kCent);
        EXPECT_NEAR(r.GainAfterTax, e.after, kCent);
        EXPECT_EQ(r.OutTime, sheet.Bill.OutDateTime()); // the bill's time, in whole seconds
        EXPECT_EQ(r.OutTime.time().msec(), 0);
        EXPECT_EQ(r.Customer, QStringLiteral("305房"));
    }
    EXPECT_EQ(sheet.Items[0].djTime, bill1.djTime); // the batch's stock-in time
    // Every batch drawn from: its InCount less all drawn from it.
    EXPECT_EQ(Int("select CurCount from WareHouseIn where djNum = 1"), 0);
    EXPECT_EQ(Int("select CurCount from WareHouseIn where djNum = 3"), 24);
    EXPECT_EQ(Int("select CurCount from WareHouseIn where djNum = 2"), 10);

    // A second bill from batch 3 counts the first one's rows too.
    TWareHouseOutBill second = OutHead(QStringLiteral("酒吧"));
    TqvItems<TWareHouseOutItem> more;
    more.Add(OutRow(beerBatch3, 4, 9.00));
    SaveWareHouseOutBill(second, more);
    EXPECT_EQ(Int("select CurCount from WareHouseIn where djNum = 3"), 20);
    EXPECT_NE(second.OutCode, bill.OutCode);
}

TEST_P(WareBills, StockOutRefusalsStoreNothing)
{
    auto refusal = [&](std::initializer_list<TWareHouseOutItem> rows, TWareHouseOutBill bill = OutHead()) {
        TqvItems<TWareHouseOutItem> items;
        for (const auto &r : rows)
            items.Add(r);
        try {
            SaveWareHouseOutBill(bill, items);
        } catch (const EqvRefused &e) {
            return e.Refusal().Control + QLatin1Char('|') + e.Message();
        } catch (const Exception &e) {
            return QLatin1Char('|') + e.Message();
        }
        return QString();
    };
    TWareHouseOutBill noCustomer = OutHead(QStringLiteral(" ")), noHandler = OutHead(), noApprover = OutHead();
    noHandler.ExecuteBy.clear();
    noApprover.PermitBy.clear();
    TWareHouseInItem gone = beerBatch3;
    gone.djNum = 77;
    const struct {
        QString got;
        const char *expected;
    } cases[] = {
        {refusal({}), "ButtonAddToWareOut|请先加入要出库的商品。 "},
        {refusal({OutRow(beerBatch1, 1, 8)}, noCustomer), "ComboBoxCustomer|请输入用户名称。"},
        {refusal({OutRow(beerBatch1, 1, 8)}, noHandler), "ComboBoxExecuteBy|请选择经办人。"},
        {refusal({OutRow(beerBatch1, 1, 8)}, noApprover), "ComboBoxPermitBy|请选择批准人。"},
        // Batch 1 holds 10: 11 overdraw it, also split over two rows.
        {refusal({OutRow(beerBatch1, 11, 8)}),
         "|入库序号为: 1 的商品 '啤酒' 当前库存为 10 瓶 。 出库数量 11 超过当前库存，出库单没有保存。"},
        {refusal({OutRow(waterBatch2, 1, 3), OutRow(beerBatch1, 6, 8), OutRow(beerBatch1, 5, 8)}),
         "|入库序号为: 1 的商品 '啤酒' 当前库存为 10 瓶 。 出库数量 11 超过当前库存，出库单没有保存。"},
        {refusal({OutRow(beerBatch1, 0, 8)}), "|入库序号:1,商品名称:啤酒, 出库数量不能为 0 。"},
        {refusal({OutRow(beerBatch1, -3, 8)}), "|入库序号:1,商品名称:啤酒, 出库数量不能为负数（-3）。"},
        {refusal({OutRow(gone, 1, 8)}), "|入库序号为 77 的商品已经不存在，出库单没有保存。"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.got, QString::fromUtf8(c.expected));
    EXPECT_EQ(Count("WareHouseOutBill"), 0);
    EXPECT_EQ(Count("WareHouseOut"), 0);
    EXPECT_EQ(Int("select CurCount from WareHouseIn where djNum = 1"), 10);
}

TEST_P(WareBills, StockStateFromTheStockRows)
{
    TWareHouseOutBill bill = OutHead();
    TqvItems<TWareHouseOutItem> rows;
    rows.Add(OutRow(beerBatch1, 10, 8.00));
    rows.Add(OutRow(beerBatch3, 6, 9.00));
    SaveWareHouseOutBill(bill, rows);

    TWareQueryChoice all;
    all.House.HouseName = QStringLiteral("所有仓库");
    all.Kind.WareKind = QStringLiteral("所有类别");
    all.Ware.WareName = QStringLiteral("所有类别的所有商品");
    all.SortField = QStringLiteral("HouseName");
    THouseQueryOptions options;
    MakeStockStateQuery(all, options);
    EXPECT_EQ(options.Condition,
              QStringLiteral(" 仓库：所有仓库 ; 商品类别：所有类别 ；商品名称：所有类别的所有商品 "));
    const std::vector<TWareStateRow> state = StockStateRows(options);
    ASSERT_EQ(state.size(), 3u);
    const struct {
        const char *house, *ware;
        int in;
        double pay, aveCost;
        int cur, out;
        double sell, avePrice, before, tax, after;
        bool issued;
    } expected[] = {
        // Water: two batches in one warehouse, 10 at 2.00 and 30 at 3.00, never issued.
        {"一号库", "啤酒", 10, 40, 4, 0, 10, 80, 8, 40, 4, 36, true},
        {"一号库", "矿泉水", 40, 110, 2.75, 40, 0, 0, 0, 0, 0, 0, false},
        {"二号库", "啤酒", 30, 150, 5, 24, 6, 54, 9, 24, 4.08, 19.92, true},
    };
    for (size_t i = 0; i < state.size(); ++i) {
        const TWareStateRow &r = state[i];
        const auto &e = expected[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(r.HouseName, QString::fromUtf8(e.house));
        EXPECT_EQ(r.WareName, QString::fromUtf8(e.ware));
        EXPECT_EQ(r.WareKind, QStringLiteral("饮料"));
        EXPECT_EQ(r.UnitName, QStringLiteral("瓶"));
        EXPECT_EQ(r.InCount, e.in);
        EXPECT_NEAR(r.PayMoney, e.pay, kCent);
        EXPECT_NEAR(r.AveUnitCost, e.aveCost, kCent);
        EXPECT_EQ(r.CurCount, e.cur);
        EXPECT_EQ(r.OutCount, e.out);
        EXPECT_NEAR(r.SellMoney, e.sell, kCent);
        EXPECT_NEAR(r.AveUnitPrice, e.avePrice, kCent);
        EXPECT_NEAR(r.GainBeforeTax, e.before, kCent);
        EXPECT_NEAR(r.Tax, e.tax, kCent);
        EXPECT_NEAR(r.GainAfterTax, e.after, kCent);
        EXPECT_EQ(r.Issued, e.issued);
    }

    // One warehouse and one goods item.
    TWareQueryChoice one = all;
    one.House = house2;
    one.Ware = beer;
    one.SortField = QStringLiteral("no such column; drop table x");
    MakeStockStateQuery(one, options);
    const std::vector<TWareStateRow> beerIn2 = StockStateRows(options);
    ASSERT_EQ(beerIn2.size(), 1u);
    EXPECT_EQ(beerIn2[0].CurCount, 24);
    EXPECT_EQ(options.OrderBy, QStringLiteral("HouseName"));
}

TEST_P(WareBills, QueriesAndTheRowsOfTheBillLists)
{
    // Stock-in rows of beer in the day of 2024-05-01, whole: both bills of that day, each with all its rows.
    TWareQueryChoice choice;
    choice.House.HouseName = QStringLiteral("所有仓库");
    choice.Kind = drinks;
    choice.Ware = beer;
    choice.UseDate = true;
    choice.FromDate = QDate(2024, 5, 1);
    choice.ToDate = QDate(2024, 5, 1);
    THouseQueryOptions options;
    MakeWareInQuery(choice, options);
    EXPECT_EQ(options.OrderBy, QStringLiteral("InCode"));
    EXPECT_EQ(options.Condition,
              QStringLiteral(" 仓库：所有仓库 ;商品类别: 饮料 ;商品名称: 啤酒 ；入库时间：2024-05-01 至 2024-05-01 "));
    EXPECT_EQ(options.ToTime, At("2024-05-02 00:00:00"));
    int matched = 0;
    waredb::ForEachRow(options.Sql, options.Params, [&](TDataSet *) { ++matched; });
    EXPECT_EQ(matched, 2); // batch 1 and batch 3 (stamped 23:59:59.5 that day)
    const std::vector<TWareInBillSheet> sheets = WareInBillSheets(options);
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].Bill.InCode, bill1.InCode);
    EXPECT_EQ(sheets[0].Items.size(), 2u); // the water row too
    EXPECT_EQ(sheets[1].Bill.InCode, bill2.InCode);

    // Stock-out rows and their bills, sorted by a column the grid asked for.
    TWareHouseOutBill out = OutHead();
    TqvItems<TWareHouseOutItem> rows;
    rows.Add(OutRow(beerBatch1, 2, 8.00));
    rows.Add(OutRow(waterBatch2, 3, 3.00));
    SaveWareHouseOutBill(out, rows);
    choice.Kind = TxfKind();
    choice.Ware = goods::TxfDetail();
    choice.UseDate = false;
    choice.SortField = QStringLiteral("outcount");
    MakeWareOutQuery(choice, options);
    EXPECT_EQ(options.Where, QString());
    EXPECT_EQ(options.OrderBy.compare(QStringLiteral("OutCount"), Qt::CaseInsensitive), 0);
    const std::vector<TWareOutBillSheet> outSheets = WareOutBillSheets(options);
    ASSERT_EQ(outSheets.size(), 1u);
    ASSERT_EQ(outSheets[0].Items.size(), 2u);
    EXPECT_EQ(outSheets[0].Items[0].OutCount, 2);
    EXPECT_NEAR(outSheets[0].Bill.SellMoney, 25.0, kCent);
}

TEST_P(WareBills, BatchSettingsRecomputeRowsAndBills)
{
    BatchSetWareInField({beerBatch1.djNum, waterBatch2.djNum}, QStringLiteral("UnitCost"), 5.0);
    EXPECT_NEAR(Float("select PayMoney from WareHouseIn where djNum = 1"), 50.0, kCent);
    EXPECT_NEAR(Float("select PayMoney from WareHouseInBill where InCode = 'RK-2024-05-01-0001'"), 100.0, kCent);
    EXPECT_EQ(Int("select CurCount from WareHouseIn where djNum = 1"), 10);

    TWareHouseOutBill out = OutHead();
    TqvItems<TWareHouseOutItem> rows;
    rows.Add(OutRow(beerBatch3, 2, 10.00)); // cost 10, sales 20, rate 17 %
    SaveWareHouseOutBill(out, rows);
    const int rowId = Int("select Id from WareHouseOut");
    BatchSetWareOutField({rowId}, QStringLiteral("TaxKind"), 0); // business tax: 17 % of the sales 20
    EXPECT_NEAR(Float("select Tax from WareHouseOut"), 3.4, kCent);
    EXPECT_NEAR(Float("select GainAfterTax from WareHouseOutBill"), 6.6, kCent);

    // A field that is not a batch setting, and a row that is gone, change nothing.
    EXPECT_THROW(BatchSetWareInField({1}, QStringLiteral("InCount"), 1), Exception);
    EXPECT_THROW(BatchSetWareOutField({rowId, 999}, QStringLiteral("UnitPrice"), 1.0), Exception);
    EXPECT_NEAR(Float("select UnitPrice from WareHouseOut"), 10.0, kCent);
}

TEST_P(WareBills, CodesShownBeforeASaveArePreviews)
{
    TWareHouseInBill preview;
    const QString code = preview.NewInCode();
    const QDate today = dmConnect->GetServerTime().date();
    EXPECT_EQ(code, QStringLiteral("RK-%1-0001").arg(today.toString(QStringLiteral("yyyy-MM-dd"))));
    EXPECT_FALSE(preview.InCodeExists());
    // Another desk saves first: this bill gets the next code of the day.
    const TWareHouseInBill other = SaveInBill(house1, {InRow(beer, 1, 4)});
    EXPECT_EQ(other.InCode, code);
    const TWareHouseInBill mine = SaveInBill(house1, {InRow(beer, 1, 4)});
    EXPECT_EQ(mine.InCode, QStringLiteral("RK-%1-0002").arg(today.toString(QStringLiteral("yyyy-MM-dd"))));
    TWareHouseOutBill outPreview;
    EXPECT_EQ(outPreview.NewOutCode(), QStringLiteral("CK-%1-0001").arg(today.toString(QStringLiteral("yyyy-MM-dd"))));
}

VEXO_WARE_DB_SUITE(WareBills);
