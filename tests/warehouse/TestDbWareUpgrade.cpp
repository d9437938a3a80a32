// The goods schema upgrade on both back ends: stock tables of an older database keep their quantities in
// the column UnitCount; the upgrade moves them into InCount / OutCount and drops the old column, and a
// second run changes nothing.
#include "tests/warehouse/WareDbFixture.h"

class WareUpgrade : public WareDbTest {};

TEST_P(WareUpgrade, OldQuantityColumnsBecomeTheCountColumns)
{
    // The older stock tables: the count columns are still called UnitCount.
    const QString text = Pg() ? QStringLiteral("citext") : QStringLiteral("varchar(100)");
    for (const char *table : {"WareHouseIn", "WareHouseOut", "WareHouseState"})
        Exec(QStringLiteral("drop table %1").arg(QLatin1String(table)));
    Exec(QStringLiteral("create table WareHouseIn (djNum int, WareName %1, UnitCount int, CurCount int)").arg(text));
    Exec(QStringLiteral("create table WareHouseOut (djNum int, WareName %1, UnitCount int)").arg(text));
    Exec(QStringLiteral("create table WareHouseState (HouseId int, WareName %1, UnitCount int)").arg(text));
    Exec("insert into WareHouseIn (djNum, WareName, UnitCount, CurCount) values (1, '啤酒', 12, 7)");
    Exec("insert into WareHouseOut (djNum, WareName, UnitCount) values (1, '啤酒', 5)");

    Upgrade();
    EXPECT_TRUE(Prompt().errors.empty());
    EXPECT_EQ(Int("select InCount from WareHouseIn where djNum = 1"), 12);
    EXPECT_EQ(Int("select OutCount from WareHouseOut where djNum = 1"), 5);
    for (const char *table : {"WareHouseIn", "WareHouseOut", "WareHouseState"})
        EXPECT_FALSE(dmConnect->FieldExists(QLatin1String(table), QStringLiteral("UnitCount"))) << table;
    EXPECT_TRUE(dmConnect->FieldExists(QStringLiteral("WareHouseState"), QStringLiteral("InCount")));

    Exec("update WareHouseIn set InCount = 13");
    Upgrade(); // nothing left to rename
    EXPECT_EQ(Int("select InCount from WareHouseIn where djNum = 1"), 13);
    EXPECT_TRUE(Prompt().errors.empty());
}

TEST_P(WareUpgrade, AFailedRenameIsShownAndTheOthersGoOn)
{
    // WareHouseOut is a view here, so no column can be added to it: that rename fails and is shown; the
    // renames before and after it are done.
    for (const char *table : {"WareHouseIn", "WareHouseOut", "WareHouseState"})
        Exec(QStringLiteral("drop table %1").arg(QLatin1String(table)));
    Exec("create table WareHouseIn (djNum int, UnitCount int)");
    Exec("create view WareHouseOut as select 1 as djNum, 2 as UnitCount");
    Exec("create table WareHouseState (HouseId int, UnitCount int)");
    Exec("insert into WareHouseIn (djNum, UnitCount) values (1, 4)");
    UpgradeWareHouseTables();
    ASSERT_EQ(Prompt().errors.size(), 1u);
    EXPECT_TRUE(Prompt().errors[0].contains(QStringLiteral("WareHouseOut"))) << Prompt().errors[0].toStdString();
    EXPECT_TRUE(dmConnect->FieldExists(QStringLiteral("WareHouseState"), QStringLiteral("InCount")));
    EXPECT_FALSE(dmConnect->FieldExists(QStringLiteral("WareHouseState"), QStringLiteral("UnitCount")));
    Exec("drop view WareHouseOut");
    EXPECT_EQ(Int("select InCount from WareHouseIn"), 4);
}

VEXO_WARE_DB_SUITE(WareUpgrade);
