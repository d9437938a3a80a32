// The goods data module's shared data sets and the captions of the goods grids: the picker's and the
// set-up's ways of opening the catalogue, tax kinds shown by name, tax rates as percentages.
#include "tests/warehouse/WareWorld.h"

#include "warehouse/UWareCaptions.h"

class WareModule : public WareWorldTest {};

TEST_P(WareModule, TheCatalogueOpensForTheSetUpAndForThePicker)
{
    const TxfKind empty = AddKind(QStringLiteral("杂项"));
    AddWare(empty, QStringLiteral("雨伞"), QStringLiteral("把"), 20, 12, 5, false);
    TADOQuery *kinds = goodsModule->adoxfKindSet.get();
    TADOQuery *items = goodsModule->adoxfDetailSet.get();

    goodsModule->OpenKinds(true); // the picker of stocked goods: a category without any is not offered
    EXPECT_EQ(kinds->RecordCount(), 1);
    goodsModule->OpenWares(0, true);
    EXPECT_EQ(items->RecordCount(), 2);
    goodsModule->OpenWares(empty.kindId, false);
    EXPECT_EQ(items->RecordCount(), 1);

    goodsModule->OpenKinds(false); // the set-up: the items follow the current category
    EXPECT_EQ(kinds->FieldByName("WareKind")->DisplayLabel(), QStringLiteral("商品类别"));
    goodsModule->OpenKindWares();
    EXPECT_EQ(items->RecordCount(), 2);
    ASSERT_TRUE(kinds->Locate("kindId", empty.kindId));
    EXPECT_EQ(items->RecordCount(), 1);
    EXPECT_EQ(items->FieldByName("WareName")->AsString(), QStringLiteral("雨伞"));
    EXPECT_FALSE(items->FieldByName("WareId")->Visible());
    EXPECT_EQ(items->FieldByName("TaxRate")->DisplayText(), QStringLiteral("5%"));
    // A price edited in the grid asks nothing and is stored.
    items->Edit();
    items->FieldByName("UnitPrice")->SetAsCurrency(25);
    items->Post();
    EXPECT_TRUE(Prompt().questions.empty());
    EXPECT_EQ(Int("select UnitPrice from xfDetailSet where WareName = '雨伞'"), 25);

    goodsModule->OpenWareHouses();
    EXPECT_TRUE(goodsModule->adoWareHouseSet->FieldByName("HouseId")->Visible() == false);
    EXPECT_EQ(goodsModule->adoWareHouseSet->RecordCount(), 2);
}

TEST_P(WareModule, TaxKindsShownByNameAndTypedBack)
{
    Exec("update WareHouseIn set TaxKind = 2, TaxRate = 17 where djNum = 1");
    Exec("update WareHouseIn set TaxKind = 7 where djNum = 2");
    TADOQuery q(dmConnect->ADOConnection.get());
    q.AfterOpen = [](TDataSet *ds) { SetWareHouseInCaptions(ds); };
    q.SQL.SetText("select * from WareHouseIn order by djNum");
    q.Open();
    TField *kind = q.FieldByName("TaxKind");
    const char *const names[] = {"所得税", "", "增值税", "营业税"}; // batches 1 … 4
    for (const char *name : names) {
        EXPECT_EQ(kind->DisplayText(), QString::fromUtf8(name)) << q.FieldByName("djNum")->AsInteger();
        q.Next();
    }
    q.First();
    EXPECT_EQ(q.FieldByName("TaxRate")->DisplayText(), QStringLiteral("17%"));
    EXPECT_EQ(q.FieldByName("TaxRate")->Text(), QStringLiteral("17"));
    EXPECT_EQ(q.FieldByName("djNum")->DisplayLabel(), QStringLiteral("登记序号"));
    q.Edit();
    kind->SetText(QStringLiteral("增值税"));
    EXPECT_EQ(kind->AsInteger(), 1);
    kind->SetText(QStringLiteral("关税"));
    EXPECT_EQ(kind->AsInteger(), -1);
    q.Cancel();
    // An empty result shows no tax kind.
    q.Close();
    q.SQL.SetText("select * from WareHouseIn where djNum = 0");
    q.Open();
    EXPECT_EQ(kind = q.FieldByName("TaxKind"), kind);
    EXPECT_EQ(kind->DisplayText(), QString());
}

VEXO_WARE_DB_SUITE(WareModule);
