#pragma once
// A small goods store for the bill tests: the category 饮料 with beer and water, the warehouses 一号库 and
// 二号库, the supplier 红星商贸, and three stock-in bills:
//   bill 1, 一号库, 2024-05-01 10:00:00: beer 10 at 4.00 (business tax 5 %)  -> batch 1; water 10 at 2.00 -> batch 2
//   bill 2, 二号库, 2024-05-01 23:59:59.5: beer 30 at 5.00 (value-added tax 17 %) -> batch 3
//   bill 3, 一号库, 2024-05-02 00:00:00: water 30 at 3.00 -> batch 4
#include "tests/warehouse/WareDbFixture.h"

class WareWorldTest : public WareDbTest {
protected:
    void SetUp() override
    {
        WareDbTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        drinks = AddKind(QStringLiteral("饮料"));
        beer = AddWare(drinks, QStringLiteral("啤酒"), QStringLiteral("瓶"), 8, 4.5);
        water = AddWare(drinks, QStringLiteral("矿泉水"), QStringLiteral("瓶"), 3, 1.2);
        house1 = AddHouse(QStringLiteral("一号库"), QStringLiteral("一楼"));
        house2 = AddHouse(QStringLiteral("二号库"), QStringLiteral("地下室"));
        goodsModule->OpenVenders();
        goodsModule->adoVender->Append();
        goodsModule->adoVender->FieldByName("VenderName")->SetAsString("红星商贸");
        goodsModule->adoVender->Post();
        goodsModule->adoVender->Close();

        bill1 = SaveInBill(house1, {InRow(beer, 10, 4.00, 0, 5), InRow(water, 10, 2.00)}, At("2024-05-01 10:00:00"));
        bill2 = SaveInBill(house2, {InRow(beer, 30, 5.00, 1, 17)}, At("2024-05-01 23:59:59").addMSecs(500));
        bill3 = SaveInBill(house1, {InRow(water, 30, 3.00)}, At("2024-05-02 00:00:00"));
        const QList<TWareHouseInItem> beers = Batches(beer.WareId), waters = Batches(water.WareId);
        ASSERT_EQ(beers.size(), 2);
        ASSERT_EQ(waters.size(), 2);
        beerBatch1 = beers[0];
        beerBatch3 = beers[1];
        waterBatch2 = waters[0];
    }

    TxfKind drinks;
    goods::TxfDetail beer, water;
    TWareHouse house1, house2;
    TWareHouseInBill bill1, bill2, bill3;
    TWareHouseInItem beerBatch1, waterBatch2, beerBatch3;
};
