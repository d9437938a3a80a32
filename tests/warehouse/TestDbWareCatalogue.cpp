// The goods catalogue on both back ends: categories by their record operations, items through the set-up
// grid's data set, names trimmed, refused when empty or taken, renames carried into the stock rows and the
// hotel's consumption rows in one transaction, deletes refused while in use, the repair of the catalogue
// and the picker's search.
#include "tests/warehouse/WareDbFixture.h"

#include "platform/db/UDbCommon.h"

class WareCatalogue : public WareDbTest {};

TEST_P(WareCatalogue, NumbersNamesAndTheGridCheck)
{
    const TxfKind drinks = AddKind(QStringLiteral("  饮料 "));
    EXPECT_EQ(drinks.kindId, 1);
    EXPECT_EQ(drinks.WareKind, QStringLiteral("饮料"));
    const TxfKind snacks = AddKind(QStringLiteral("零食"));
    EXPECT_EQ(snacks.kindId, 2);

    const goods::TxfDetail water = AddWare(drinks, QStringLiteral(" 矿泉水 "), QStringLiteral("瓶"), 3, 1.2);
    EXPECT_EQ(water.WareId, 1);
    EXPECT_EQ(water.kindId, drinks.kindId);
    EXPECT_EQ(water.WareKind, QStringLiteral("饮料"));
    EXPECT_EQ(water.WareName, QStringLiteral("矿泉水"));
    const goods::TxfDetail chips = AddWare(snacks, QStringLiteral("薯片"), QStringLiteral("袋"), 8, 5);
    EXPECT_EQ(chips.WareId, 2);

    // Category names: trimmed, refused when empty or taken (ignoring case, as the database compares).
    const struct {
        const char *name;
        const char *refusal;
    } kinds[] = {{"   ", "请输入商品类别名称。"}, {" 饮料", "商品类别名 '饮料' 已经存在。 "}};
    for (const auto &c : kinds)
        EXPECT_EQ(Refusal([&] { AddKind(QString::fromUtf8(c.name)); }), QString::fromUtf8(c.refusal)) << c.name;
    EXPECT_EQ(Refusal([&] { AddKind(QStringLiteral("abc")); }), QString());
    EXPECT_EQ(Refusal([&] { AddKind(QStringLiteral("ABC ")); }), QStringLiteral("商品类别名 'ABC' 已经存在。 "));

    // Items posted through the grid: the one check refuses and the row stays in insert state.
    const struct {
        const char *name;
        const char *unit;
        const char *refusal;
    } items[] = {
        {"矿泉水  ", "瓶", "\"商品名称\" 矿泉水 已经存在。"},
        {"  ", "瓶", "\"商品名称\" 不能为空。"},
        {"可乐", " ", "\"计量单位\" 不能为空。"},
        {"住宿费", "次", "\"住宿费\"  由系统保留使用，如果确有与此相关的消费或商品，请在名称上稍加区分。"},
        {"可乐-大", "瓶", "为避免系统歧义，禁止在消费名称或补帐说明中使用  -  符号。"},
    };
    for (const auto &c : items) {
        EXPECT_EQ(Refusal([&] { AddWare(drinks, QString::fromUtf8(c.name), QString::fromUtf8(c.unit), 1, 1); }),
                  QString::fromUtf8(c.refusal))
            << c.name;
        EXPECT_EQ(goodsModule->adoxfDetailSet->State(), dsInsert);
        goodsModule->adoxfDetailSet->Cancel();
    }
    EXPECT_EQ(Count("xfDetailSet"), 2);
    // Closing the grid with an invalid new item pending drops it without a message.
    goodsModule->adoxfDetailSet->Append();
    goodsModule->adoxfDetailSet->FieldByName("WareName")->SetAsString("无单位");
    goodsModule->adoxfDetailSet->Close();
    EXPECT_EQ(Count("xfDetailSet"), 2);
}

TEST_P(WareCatalogue, RenamesReachEveryCopyInOneTransaction)
{
    TxfKind drinks = AddKind(QStringLiteral("饮料"));
    const goods::TxfDetail water = AddWare(drinks, QStringLiteral("矿泉水"), QStringLiteral("瓶"), 3, 1.2);
    const TWareHouse house = AddHouse(QStringLiteral("一号库"));
    SaveInBill(house, {InRow(water, 10, 1.2)});
    InsertConsumption(water);
    EXPECT_TRUE(KindInUse(drinks.kindId));

    // A failing copy rolls the whole rename back.
    Exec(Sql("alter table QiTaShouFei rename to QiTaShouFeiAway", "alter table QiTaShouFei rename to QiTaShouFeiAway"));
    drinks.WareKind = QStringLiteral("酒水");
    EXPECT_THROW(drinks.UpdateWareKind(), Exception);
    Exec("alter table QiTaShouFeiAway rename to QiTaShouFei");
    EXPECT_EQ(Text("select WareKind as t from xfKindSet"), QStringLiteral("饮料"));
    EXPECT_EQ(Text("select WareKind as t from xfDetailSet"), QStringLiteral("饮料"));
    EXPECT_EQ(Text("select WareKind as t from WareHouseIn"), QStringLiteral("饮料"));

    drinks.WareKind = QStringLiteral(" 酒水饮料 ");
    drinks.UpdateWareKind();
    for (const char *table : {"xfKindSet", "xfDetailSet", "WareHouseIn", "QiTaShouFei"})
        EXPECT_EQ(Text(QStringLiteral("select WareKind as t from %1").arg(QLatin1String(table))),
                  QStringLiteral("酒水饮料"))
            << table;

    // The item renamed and given a new unit in the grid: asked twice (it is in use), then every copy.
    TADOQuery *items = goodsModule->adoxfDetailSet.get();
    ASSERT_TRUE(items->Locate("WareId", water.WareId));
    items->Edit();
    items->FieldByName("WareName")->SetAsString(" 纯净水 ");
    items->FieldByName("UnitName")->SetAsString("箱");
    items->Post();
    EXPECT_EQ(Prompt().questions.size(), 2u);
    EXPECT_EQ(Text("select WareName as t from xfDetailSet"), QStringLiteral("纯净水"));
    EXPECT_EQ(Text("select WareName as t from WareHouseIn"), QStringLiteral("纯净水"));
    EXPECT_EQ(Text("select xfMingCheng as t from QiTaShouFei"), QStringLiteral("纯净水"));
    EXPECT_EQ(Text("select UnitName as t from WareHouseIn"), QStringLiteral("箱"));
    EXPECT_EQ(Text("select UnitName as t from QiTaShouFei"), QStringLiteral("箱"));

    // Declining the second question leaves the row and every copy as they were.
    Prompt().answers = {true, false};
    items->Edit();
    items->FieldByName("WareName")->SetAsString("山泉水");
    items->FieldByName("UnitName")->SetAsString("桶");
    items->Post();
    EXPECT_EQ(items->State(), dsBrowse);
    EXPECT_EQ(Text("select WareName as t from xfDetailSet"), QStringLiteral("纯净水"));
    EXPECT_EQ(Text("select WareName as t from WareHouseIn"), QStringLiteral("纯净水"));
    EXPECT_EQ(Text("select UnitName as t from QiTaShouFei"), QStringLiteral("箱"));
}

TEST_P(WareCatalogue, DeletesRefusedWhileInUse)
{
    const TxfKind drinks = AddKind(QStringLiteral("饮料"));
    const TxfKind snacks = AddKind(QStringLiteral("零食"));
    const goods::TxfDetail water = AddWare(drinks, QStringLiteral("矿泉水"), QStringLiteral("瓶"), 3, 1.2);
    const goods::TxfDetail cola = AddWare(drinks, QStringLiteral("可乐"), QStringLiteral("罐"), 5, 2);
    AddWare(snacks, QStringLiteral("薯片"), QStringLiteral("袋"), 8, 5);
    InsertConsumption(water);

    EXPECT_EQ(Refusal([&] { DeleteWare(water.WareId); }),
              QStringLiteral("商品 '矿泉水' 的标识符已经在商品管理业务或旅客消费记录中使用，不允许删除。"));
    EXPECT_EQ(Refusal([&] { DeleteKind(drinks.kindId); }),
              QStringLiteral("商品类 '饮料' 的标识符已经在商品管理业务或旅客消费记录中使用，不允许删除。"));
    DeleteWare(cola.WareId);
    DeleteWare(cola.WareId); // gone already: nothing
    EXPECT_EQ(Count("xfDetailSet"), 2);
    // A deleted number is not handed out again.
    EXPECT_EQ(AddWare(drinks, QStringLiteral("果汁"), QStringLiteral("瓶"), 6, 3).WareId, 4);
}

TEST_P(WareCatalogue, DeletingACategoryMovesItsItemsToUnsortedInOneTransaction)
{
    const TxfKind snacks = AddKind(QStringLiteral("零食"));
    const TxfKind fruit = AddKind(QStringLiteral("水果"));
    const TxfKind empty = AddKind(QStringLiteral("香烟"));
    AddWare(snacks, QStringLiteral("薯片"), QStringLiteral("袋"), 8, 5);
    AddWare(snacks, QStringLiteral("饼干"), QStringLiteral("盒"), 6, 3);
    AddWare(fruit, QStringLiteral("苹果"), QStringLiteral("斤"), 9, 6);
    auto kindOf = [&](const char *ware) {
        return Text(
            QStringLiteral("select WareKind as t from xfDetailSet where WareName = '%1'").arg(QString::fromUtf8(ware)));
    };
    auto kindIdOf = [&](const char *ware) {
        return Int(QStringLiteral("select kindId from xfDetailSet where WareName = '%1'").arg(QString::fromUtf8(ware)));
    };

    // A failure at the end of the delete leaves the items where they were.
    Exec(Sql("create trigger refuse_kind_delete before delete on xfKindSet begin select raise(abort, 'refused'); end",
             "create function refuse_kind_delete() returns trigger language plpgsql as "
             "'begin raise exception ''refused''; end'"));
    if (Pg())
        Exec("create trigger refuse_kind_delete before delete on xfKindSet for each row "
             "execute function refuse_kind_delete()");
    EXPECT_THROW(DeleteKind(snacks.kindId), Exception);
    Exec(Sql("drop trigger refuse_kind_delete", "drop trigger refuse_kind_delete on xfKindSet"));
    EXPECT_EQ(kindOf("薯片"), QStringLiteral("零食"));
    EXPECT_EQ(Int("select count(*) from xfKindSet where WareKind = '未分类'"), 0);

    // The items move to "未分类" (made the first time) and are never deleted with their category.
    DeleteKind(snacks.kindId);
    const int unsorted = Int("select kindId from xfKindSet where WareKind = '未分类'");
    ASSERT_GT(unsorted, 0);
    EXPECT_EQ(Int("select count(*) from xfKindSet where kindId = " + QString::number(snacks.kindId)), 0);
    for (const char *ware : {"薯片", "饼干"}) {
        EXPECT_EQ(kindIdOf(ware), unsorted) << ware;
        EXPECT_EQ(kindOf(ware), QStringLiteral("未分类")) << ware;
    }
    DeleteKind(fruit.kindId); // into the same "未分类"
    EXPECT_EQ(kindIdOf("苹果"), unsorted);
    DeleteKind(empty.kindId); // nothing to move
    EXPECT_EQ(Count("xfDetailSet"), 3);
    EXPECT_EQ(Count("xfKindSet"), 1);

    // "未分类" itself is not deleted while it holds items: they would have nowhere to go.
    const QString kept = QStringLiteral("商品类 '未分类' 中还有商品，不允许删除，请先删除这些商品。");
    EXPECT_EQ(CheckDeleteKind(unsorted).Text, kept);
    EXPECT_EQ(Refusal([&] { DeleteKind(unsorted); }), kept);
    EXPECT_EQ(Count("xfDetailSet"), 3);
}

TEST_P(WareCatalogue, RepairMovesHomelessItemsAndNumbersTheUnnumbered)
{
    const TxfKind drinks = AddKind(QStringLiteral("饮料"));
    AddWare(drinks, QStringLiteral("矿泉水"), QStringLiteral("瓶"), 3, 1.2);
    // Rows an older program left: a category gone, an item without a number.
    Exec("insert into xfDetailSet (kindId, WareKind, WareId, WareName, UnitName) values (9, '旧类', 7, '旧货', '个')");
    Exec("insert into xfDetailSet (kindId, WareKind, WareId, WareName, UnitName) values (1, 'x', 0, '甲', '个')");
    SyncDetailWareKinds();
    RepairWareIds();
    EXPECT_EQ(Count("xfDetailSet"), 3);
    EXPECT_EQ(Int("select WareId from xfDetailSet where WareName = '甲'"), 8);
    EXPECT_EQ(Text("select WareKind as t from xfDetailSet where WareName = '甲'"), QStringLiteral("饮料"));
    const int unsorted = Int("select kindId from xfKindSet where WareKind = '未分类'");
    EXPECT_GT(unsorted, 0);
    EXPECT_EQ(Int("select kindId from xfDetailSet where WareName = '旧货'"), unsorted);
    EXPECT_EQ(Text("select WareKind as t from xfDetailSet where WareName = '旧货'"), QStringLiteral("未分类"));
    RepairWareIds(); // nothing left to repair
    EXPECT_EQ(Count("xfKindSet"), 2);
}

TEST_P(WareCatalogue, ListsAndTheSearchTakeWildcardsLiterally)
{
    const TxfKind drinks = AddKind(QStringLiteral("饮料"));
    const TxfKind other = AddKind(QStringLiteral("杂项"));
    AddWare(drinks, QStringLiteral("100%果汁"), QStringLiteral("瓶"), 6, 3);
    AddWare(drinks, QStringLiteral("1000果汁"), QStringLiteral("瓶"), 6, 3);
    AddWare(drinks, QStringLiteral("A_B茶"), QStringLiteral("瓶"), 4, 2);
    AddWare(other, QStringLiteral("AXB茶"), QStringLiteral("瓶"), 4, 2, 5, false);

    auto names = [](const std::vector<goods::TxfDetail> &wares) {
        QStringList out;
        for (const auto &w : wares)
            out << w.WareName;
        return out;
    };
    EXPECT_EQ(names(SearchWares(QStringLiteral("0%"), false)), QStringList{QStringLiteral("100%果汁")});
    EXPECT_EQ(names(SearchWares(QStringLiteral(" _B "), false)), QStringList{QStringLiteral("A_B茶")});
    EXPECT_EQ(names(SearchWares(QStringLiteral("茶"), false)),
              (QStringList{QStringLiteral("A_B茶"), QStringLiteral("AXB茶")}));
    EXPECT_EQ(names(SearchWares(QStringLiteral("茶"), true)), QStringList{QStringLiteral("A_B茶")});
    EXPECT_EQ(names(ListWares(other.kindId, false)), QStringList{QStringLiteral("AXB茶")});
    EXPECT_TRUE(ListWares(other.kindId, true).empty());
    EXPECT_EQ(ListKinds(true).size(), 1u); // a category without stocked goods is not offered
    EXPECT_EQ(ListKinds(false).size(), 2u);
}

VEXO_WARE_DB_SUITE(WareCatalogue);
