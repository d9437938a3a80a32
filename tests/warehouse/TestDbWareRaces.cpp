// Two desks at once, each on its own connection: while the first desk's work is not yet committed, the
// second desk is seen waiting for it; then the second desk finds what the first one stored.
// - Both issue the last units of one batch: exactly one bill is stored, the second desk is refused with
//   the batch's remaining count, and no count goes below zero.
// - A stock-in bill naming a goods item and a delete of that item (or of its category): whichever comes
//   first wins, and no batch names an item or a category that is gone; a new item of a category being
//   deleted goes to "未分类".
#include "tests/hotel/SecondDesk.h"
#include "tests/warehouse/WareWorld.h"

#include <functional>

class WareRaces : public WareWorldTest {
protected:
    void SetUp() override
    {
        WareWorldTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        snacks = AddKind(QStringLiteral("零食"));
        chips = AddWare(snacks, QStringLiteral("薯片"), QStringLiteral("袋"), 8, 5); // on no bill yet
    }
    int Chips() { return Int("select count(*) from xfDetailSet where WareName = '薯片'"); }
    int ChipsBatches() { return Int("select count(*) from WareHouseIn where WareName = '薯片'"); }

    TxfKind snacks;
    goods::TxfDetail chips;
};

TEST_P(WareRaces, TwoDesksIssueTheLastUnitsOfABatch)
{
    // Batch 1 holds 10 bottles of beer; both desks issue all of them.
    auto bill = [&](const QString &customer, TqvItems<TWareHouseOutItem> &rows) {
        rows.Add(OutRow(beerBatch1, 10, 8.00));
        return OutHead(customer);
    };
    TqvItems<TWareHouseOutItem> firstRows, secondRows;
    TWareHouseOutBill first = bill(QStringLiteral("一号桌"), firstRows);
    TWareHouseOutBill second = bill(QStringLiteral("二号桌"), secondRows);

    TSecondDesk secondDesk;
    QvTransaction([&] {
        SaveWareHouseOutBill(first, firstRows); // stored, not yet committed
        secondDesk.Start([&] { SaveWareHouseOutBill(second, secondRows); });
        EXPECT_TRUE(secondDesk.SeenWaiting()) << "the second desk did not wait for the first";
    });
    const QString failure = secondDesk.Finish();

    EXPECT_EQ(
        failure,
        QStringLiteral("入库序号为: 1 的商品 '啤酒' 当前库存为 0 瓶 。 出库数量 10 超过当前库存，出库单没有保存。"));
    EXPECT_EQ(Count("WareHouseOutBill"), 1);
    EXPECT_EQ(Int("select count(*) from WareHouseOut where Customer = '二号桌'"), 0);
    EXPECT_EQ(Int("select CurCount from WareHouseIn where djNum = 1"), 0);
    EXPECT_EQ(Int("select min(CurCount) from WareHouseIn"), 0);
    EXPECT_TRUE(second.OutCode.isEmpty()); // the refused head is unchanged
}

TEST_P(WareRaces, AnItemIsNotDeletedUnderABillBeingSaved)
{
    TSecondDesk secondDesk;
    QvTransaction([&] {
        SaveInBill(house1, {InRow(chips, 20, 5)}); // stored, not yet committed
        secondDesk.Start([&] { DeleteWare(chips.WareId); });
        EXPECT_TRUE(secondDesk.SeenWaiting()) << "the delete did not wait for the bill";
    });
    EXPECT_EQ(secondDesk.Finish(),
              QStringLiteral("商品 '薯片' 的标识符已经在商品管理业务或旅客消费记录中使用，不允许删除。"));
    EXPECT_EQ(Chips(), 1);
    EXPECT_EQ(ChipsBatches(), 1);
}

TEST_P(WareRaces, ABillNamingAnItemBeingDeletedWaitsAndIsRefused)
{
    const int bills = Count("WareHouseInBill");
    TSecondDesk secondDesk;
    QvTransaction([&] {
        DeleteWare(chips.WareId); // deleted, not yet committed
        secondDesk.Start([&] { SaveInBill(house1, {InRow(water, 5, 2), InRow(chips, 20, 5)}); });
        EXPECT_TRUE(secondDesk.SeenWaiting()) << "the bill did not wait for the delete";
    });
    EXPECT_EQ(secondDesk.Finish(), QStringLiteral("商品 '薯片' 已经被删除，入库单没有保存。"));
    EXPECT_EQ(Chips(), 0);
    EXPECT_EQ(ChipsBatches(), 0);
    EXPECT_EQ(Count("WareHouseInBill"), bills);
}

TEST_P(WareRaces, ACategoryIsNotDeletedUnderABillBeingSaved)
{
    TSecondDesk secondDesk;
    QvTransaction([&] {
        SaveInBill(house1, {InRow(chips, 20, 5)}); // stored, not yet committed
        secondDesk.Start([&] { DeleteKind(snacks.kindId); });
        EXPECT_TRUE(secondDesk.SeenWaiting()) << "the delete did not wait for the bill";
    });
    EXPECT_EQ(secondDesk.Finish(),
              QStringLiteral("商品类 '零食' 的标识符已经在商品管理业务或旅客消费记录中使用，不允许删除。"));
    EXPECT_EQ(Int("select count(*) from xfKindSet where WareKind = '零食'"), 1);
    EXPECT_EQ(Int("select kindId from xfDetailSet where WareName = '薯片'"), snacks.kindId);
    EXPECT_EQ(Int("select kindId from WareHouseIn where WareName = '薯片'"), snacks.kindId);
}

// A new item posted into a category while another desk deletes the category (the item's check found the
// category still there): the item takes the category's row after its insert, waits for the delete and goes
// to "未分类" with the category's other items; no item is left without a category.
TEST_P(WareRaces, ANewItemOfACategoryBeingDeletedGoesToUnsorted)
{
    TSecondDesk secondDesk;
    bool moved = false;
    QvTransaction([&] {
        DeleteKind(snacks.kindId); // deleted, not yet committed
        secondDesk.Start([&] {
            // What the grid's post of the item writes, outside a transaction.
            TqvSqlParams p;
            p.Add("kindId", snacks.kindId, ftInteger);
            g_SqlFunc->ExecSql("insert into xfDetailSet (kindId, WareKind, WareId, WareName, UnitName) "
                               "values (:kindId, '零食', 9001, '瓜子', '袋')",
                               p);
            moved = KeepWareInItsKind(9001);
        });
        EXPECT_TRUE(secondDesk.SeenWaiting()) << "the new item did not wait for the delete";
    });
    EXPECT_EQ(secondDesk.Finish(), QString());
    EXPECT_TRUE(moved);
    EXPECT_EQ(Int("select count(*) from xfDetailSet where kindId not in (select kindId from xfKindSet)"), 0);
    EXPECT_EQ(Int("select count(*) from xfDetailSet d join xfKindSet k on k.kindId = d.kindId "
                  "where d.WareName in ('瓜子', '薯片') and k.WareKind = '未分类' and d.WareKind = '未分类'"),
              2);
    // An item whose category is there stays in it.
    EXPECT_FALSE(KeepWareInItsKind(beer.WareId));
    EXPECT_EQ(Int(QStringLiteral("select kindId from xfDetailSet where WareId = %1").arg(beer.WareId)), drinks.kindId);
}

// Desks that take several batches at once take them in the order of their numbers. A desk took batch 2
// (water in 一号库) and goes on to take the newer beer batch of 一号库: a batch setting of the two batches
// (chosen beer first) and a rename of 一号库 wait for it, instead of holding the beer batch while they wait
// for batch 2. (Batch 2's row is written last, so that it lies behind the others in the table, and the beer
// batch comes before it by item in the warehouse's index: in table or in index order it comes last.)
TEST_P(WareRaces, DesksTakeBatchesInTheOrderOfTheirNumbers)
{
    SaveInBill(house1, {InRow(beer, 5, 4.00)});
    const int newer = Int("select max(djNum) from WareHouseIn");
    struct Case {
        const char *what;
        std::function<void()> second;
    };
    const Case cases[] = {
        {"a batch setting",
         [&] {
             BatchSetWareInField({newer, 2}, QStringLiteral("UnitPrice"), 9.0);
         }},
        {"a warehouse rename",
         [this] {
             TWareHouse renamed = house1;
             renamed.HouseName = QStringLiteral("一号仓库");
             renamed.Update(house1);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Exec("update WareHouseIn set UnitCost = UnitCost where djNum = 2");
        TSecondDesk secondDesk;
        QvTransaction([&] {
            BatchSetWareInField({2}, QStringLiteral("UnitCost"), 2.5);
            secondDesk.Start(c.second);
            EXPECT_TRUE(secondDesk.SeenWaiting()) << "the second desk did not wait for the first";
            BatchSetWareInField({newer}, QStringLiteral("UnitCost"), 3.5);
        });
        EXPECT_EQ(secondDesk.Finish().toStdString(), std::string());
        EXPECT_NEAR(Float(QStringLiteral("select UnitCost from WareHouseIn where djNum = %1").arg(newer)), 3.5, 1e-9);
    }
    EXPECT_NEAR(Float("select UnitPrice from WareHouseIn where djNum = 2"), 9.0, 1e-9);
    EXPECT_EQ(Int("select count(*) from WareHouseIn where HouseName = '一号仓库'"), 4);
}

VEXO_WARE_DB_SUITE(WareRaces);
