// Warehouses and suppliers on both back ends: numbers, names, the rename carried into the stock rows and
// bill heads in one transaction, deletes refused while in use, and the supplier grid's check.
#include "tests/warehouse/WareWorld.h"

class WareHouses : public WareWorldTest {
protected:
    int Named(const char *table, const char *name)
    {
        return Int(QStringLiteral("select count(*) from %1 where HouseName = '%2'")
                       .arg(QLatin1String(table), QString::fromUtf8(name)));
    }
};

TEST_P(WareHouses, NumbersNamesAndStamps)
{
    EXPECT_EQ(house1.HouseId, 1);
    EXPECT_EQ(house2.HouseId, 2);
    EXPECT_EQ(house1.CreateBy, QStringLiteral("系统管理员"));
    EXPECT_TRUE(house1.CreateTime.isValid());
    EXPECT_EQ(Text("select CreateBy as t from WareHouseSet where HouseId = 1"), QStringLiteral("系统管理员"));
    const TWareHouse third = AddHouse(QStringLiteral(" 冷库 "));
    EXPECT_EQ(third.HouseName, QStringLiteral("冷库"));
    EXPECT_EQ(third.HouseId, 3);
    // A blank name is refused by the record itself with its own text (the dialog's balloon has another).
    EXPECT_EQ(Refusal([&] { AddHouse(QStringLiteral("   ")); }), QStringLiteral("仓库名称不能为空. "));
    TWareHouse blank = third;
    blank.HouseName = QStringLiteral("  ");
    EXPECT_EQ(Refusal([&] { blank.Update(third); }), QStringLiteral("仓库名称不能为空. "));
    EXPECT_EQ(Text("select HouseName as t from WareHouseSet where HouseId = 3"), QStringLiteral("冷库"));
    EXPECT_EQ(Refusal([&] { AddHouse(QStringLiteral("冷库")); }), QStringLiteral("仓库名称： '冷库'  已经存在。  "));
    EXPECT_EQ(Count("WareHouseSet"), 3);
    const std::vector<TWareHouse> list = ListWareHouses();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].HousePlace, QStringLiteral("地下室"));
}

TEST_P(WareHouses, ARenameReachesItsStockRowsInOneTransaction)
{
    TWareHouseOutBill out = OutHead();
    TqvItems<TWareHouseOutItem> rows;
    rows.Add(OutRow(beerBatch1, 1, 8));
    rows.Add(OutRow(beerBatch3, 1, 8));
    SaveWareHouseOutBill(out, rows);
    ASSERT_TRUE(WareHouseInUse(house1.HouseId));

    // A failing copy rolls the rename back.
    TWareHouse renamed = house1;
    renamed.HouseName = QStringLiteral("总库");
    Exec("alter table WareHouseOut rename to WareHouseOutAway");
    EXPECT_THROW(renamed.Update(house1), Exception);
    Exec("alter table WareHouseOutAway rename to WareHouseOut");
    EXPECT_EQ(Named("WareHouseSet", "一号库"), 1);
    EXPECT_EQ(Named("WareHouseIn", "一号库"), 3);

    // Renamed: every row of its HouseId and no other; stock-out heads carry no warehouse.
    renamed.Update(house1);
    EXPECT_EQ(Named("WareHouseSet", "总库"), 1);
    EXPECT_EQ(Named("WareHouseIn", "总库"), 3);
    EXPECT_EQ(Named("WareHouseInBill", "总库"), 2);
    EXPECT_EQ(Named("WareHouseOut", "总库"), 1);
    EXPECT_EQ(Named("WareHouseIn", "二号库"), 1);
    EXPECT_EQ(Named("WareHouseOut", "二号库"), 1);
    EXPECT_EQ(Text("select HouseName as t from WareHouseOutBill"), QString());

    // Another warehouse's name is refused; a change of place alone checks no name.
    TWareHouse clash = renamed;
    clash.HouseName = QStringLiteral("二号库");
    EXPECT_EQ(Refusal([&] { clash.Update(renamed); }), QStringLiteral("仓库名称： '二号库'  已经存在。  "));
    TWareHouse moved = renamed;
    moved.HousePlace = QStringLiteral("二楼");
    moved.Update(renamed);
    EXPECT_EQ(Text("select HousePlace as t from WareHouseSet where HouseId = 1"), QStringLiteral("二楼"));
    EXPECT_EQ(Named("WareHouseSet", "总库"), 1);
}

TEST_P(WareHouses, DeletesRefusedWhileInUse)
{
    EXPECT_EQ(Refusal([&] { DeleteWareHouse(house2.HouseId); }),
              QStringLiteral("‘二号库’已经在商品管理业务中使用，不允许删除！"));
    const TWareHouse empty = AddHouse(QStringLiteral("空库"));
    DeleteWareHouse(empty.HouseId);
    DeleteWareHouse(empty.HouseId); // gone already: nothing
    EXPECT_EQ(Count("WareHouseSet"), 2);
    // A bill into a warehouse deleted meanwhile is refused.
    EXPECT_THROW(SaveInBill(empty, {InRow(beer, 1, 4)}), EqvRefused);
}

TEST_P(WareHouses, TheSupplierGridCheck)
{
    TADOQuery *venders = goodsModule->adoVender.get();
    goodsModule->OpenVenders();
    EXPECT_EQ(venders->FieldByName("VenderName")->DisplayLabel(), QStringLiteral("单位名称"));
    EXPECT_FALSE(venders->FieldByName("StrMemo")->Visible());
    venders->Append();
    venders->FieldByName("VenderName")->SetAsString("红星商贸"); // the same name again is accepted
    venders->FieldByName("ContactPerson")->SetAsString("赵六");
    venders->Post();
    EXPECT_EQ(venders->FieldByName("VenderId")->AsInteger(), 2);
    venders->Append();
    venders->FieldByName("VenderName")->SetAsString("  ");
    EXPECT_THROW(venders->Post(), EqvRefused);
    // Closing with the nameless row pending cancels it and says why.
    venders->Close();
    ASSERT_EQ(Prompt().told.size(), 1u);
    EXPECT_EQ(Prompt().told[0].text, QStringLiteral("供货商的设置操作被取消，\r\n\"单位名称\" 不能为空。"));
    EXPECT_EQ(Count("Vender"), 2);
    EXPECT_EQ(ListVenderNames(), QStringList{QStringLiteral("红星商贸")});
}

VEXO_WARE_DB_SUITE(WareHouses);
