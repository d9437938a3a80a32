// Two desks issue the last units of one batch at once, each on its own connection: while the first desk's
// save is not yet committed, the second waits for it; then exactly one bill is stored, the second desk is
// refused with the batch's remaining count, and no count goes below zero.
#include "tests/hotel/SecondDesk.h"
#include "tests/warehouse/WareWorld.h"

class WareRaces : public WareWorldTest {};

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

VEXO_WARE_DB_SUITE(WareRaces);
