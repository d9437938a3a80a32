// The hotel step of the schema upgrade: an older database gets the columns the hotel records expect and
// keeps its rows; a current one is left as it is.
#include "tests/hotel/HotelDbFixture.h"

#include "hotel/UQiTaShouFei.h"
#include "hotel/UYaJinOption.h"

#include "platform/db/UADODataSet.h"

class DbHotelUpgrade : public HotelDbTest {
protected:
    QStringList Columns(const QString &table)
    {
        QStringList names;
        dmConnect->ADOConnection->GetFieldNames(table, names);
        for (QString &n : names)
            n = n.toLower();
        return names;
    }
};

TEST_P(DbHotelUpgrade, AnOldDatabaseGetsItsNewColumnsAndKeepsItsRows)
{
    const QString id = Sql("Id INTEGER PRIMARY KEY AUTOINCREMENT", "Id serial primary key");
    const QString text = Sql("varchar(50)", "citext");
    const QString money = Sql("money", "numeric(19,4)");
    Exec("drop table FangJianSheZhi");
    Exec("create table FangJianSheZhi (" + id + ", RoomNum " + text + ", kfDengJi " + text + ", StrRoomState " + text +
         ")");
    const char *names[] = {"空", "散客", "团队", "维修", "自用", "待清洁", "其他"};
    for (int i = 0; i < 7; ++i) {
        TqvSqlParams p;
        p.Add("RoomNum", QString::number(101 + i), ftString).Add("s", QString::fromUtf8(names[i]), ftString);
        Exec("insert into FangJianSheZhi (RoomNum, kfDengJi, StrRoomState) values (:RoomNum, '标准间', :s)", p);
    }
    Exec("drop table QiTaShouFei");
    Exec("create table QiTaShouFei (" + id + ", djlsh int, RoomNum " + text + ", Tuandui_id int, JDDX " + text +
         ", LvKeName " + text + ", xfMingCheng " + text + ", UnitName " + text + ", UnitCount int, UnitPrice " + money +
         ", UnitCost " + money + ", TaxRate float, Tax " + money + ", strMemo " + text + ", xfDate " +
         Sql("datetime", "timestamp(0)") + ", RegTime " + Sql("datetime", "timestamp(0)") + ", xfMoney " + money +
         ", djYuan " + text + ", RemoteIp " + text + ", BChongZhang " + Sql("bit", "boolean") + ")");
    Exec("insert into QiTaShouFei (djlsh, xfMingCheng, xfMoney) values (3, '洗衣', 12)");
    // Before the upgrade the old table still takes new items and loads without the goods columns.
    TQiTaShouFei item;
    item.djlsh = 3;
    item.xfMingCheng = "早餐";
    item.xfMoney = 20;
    item.WareCode = "W1";
    TqvSqlParams params;
    item.SetSqlParams(params);
    g_SqlFunc->ExecSql(GetQiTaShouFeiInsertSql(), params);
    TADOQuery q(dmConnect->ADOConnection.get());
    q.SQL.SetText("select * from QiTaShouFei order by Id");
    q.Open();
    TQiTaShouFei loaded;
    loaded.WareCode = "kept";
    loaded.LoadFromDataSet(&q);
    SetQiTaShouFeiCaptions(&q);
    EXPECT_EQ(loaded.WareCode, QStringLiteral("kept"));
    EXPECT_EQ(loaded.xfMingCheng, QStringLiteral("洗衣"));
    q.Close();

    Exec("drop table YaJinJiLu");
    Exec("create table YaJinJiLu (" + id + ", djlsh int, RoomNum " + text + ", Tuandui_id int, JDDX " + text +
         ", YaJin " + money + ", PayStyle " + text + ", LvKeName " + text + ", djYuan " + text + ", RegTime " +
         Sql("datetime", "timestamp(0)") + ")");
    Exec("drop table RiBaoBiao");
    Exec("create table RiBaoBiao (" + Sql("id INTEGER PRIMARY KEY AUTOINCREMENT", "id serial primary key") +
         ", ItemName " + text + ")");
    Exec("drop table AgreeReward");
    Exec("create table AgreeReward (" + id + ", Tuandui_id int, AgreementCode " + text + ", AuditState int)");
    Exec("insert into AgreeReward (Tuandui_id, AgreementCode, AuditState) values (7, 'M1', 2)");

    Upgrade();

    EXPECT_FALSE(Columns("FangJianSheZhi").contains("strroomstate"));
    QStringList states;
    g_SqlFunc->QueryStrings("select RoomState from FangJianSheZhi order by RoomNum", "RoomState", states);
    EXPECT_EQ(states, QStringList({"0", "1", "2", "3", "4", "5", "0"}));
    const QStringList qt = Columns("QiTaShouFei");
    for (const char *c : {"kindid", "warekind", "wareid", "warecode"})
        EXPECT_TRUE(qt.contains(QLatin1String(c))) << c;
    EXPECT_EQ(Count("QiTaShouFei"), 2);
    EXPECT_TRUE(Columns("YaJinJiLu").contains("styleid"));
    for (const char *c : {"yydatasrctype", "kindid", "warekind", "wareid"})
        EXPECT_TRUE(Columns("RiBaoBiao").contains(QLatin1String(c))) << c;
    EXPECT_TRUE(Columns("AgreeReward").contains("rewardstyle"));
    EXPECT_EQ(Int("select RewardStyle from AgreeReward"), 0);
    // The added goods columns compare ignoring case like the others.
    Exec("update QiTaShouFei set WareKind = 'Drinks'");
    EXPECT_EQ(Int("select count(*) from QiTaShouFei where WareKind = 'DRINKS'"), 2);
}

TEST_P(DbHotelUpgrade, ACurrentDatabaseIsLeftAsItIs)
{
    const QStringList before = Columns("QiTaShouFei") + Columns("FangJianSheZhi") + Columns("YaJinJiLu") +
                               Columns("RiBaoBiao") + Columns("AgreeReward");
    Upgrade();
    Upgrade();
    const QStringList after = Columns("QiTaShouFei") + Columns("FangJianSheZhi") + Columns("YaJinJiLu") +
                              Columns("RiBaoBiao") + Columns("AgreeReward");
    EXPECT_EQ(before, after);
}

TEST_P(DbHotelUpgrade, AFailingStepStopsTheUpgradeAndKeepsWhatWasAdded)
{
    Exec("drop table QiTaShouFei");
    Exec(Sql("create view QiTaShouFei as select 1 as djlsh", "create view QiTaShouFei as select 1 as djlsh"));
    Exec("drop table YaJinJiLu");
    Exec(Sql("create table YaJinJiLu (id INTEGER PRIMARY KEY AUTOINCREMENT, djlsh int)",
             "create table YaJinJiLu (id serial primary key, djlsh int)"));
    Exec("drop table AgreeReward");
    Exec(Sql("create table AgreeReward (Id INTEGER PRIMARY KEY AUTOINCREMENT, AuditState int)",
             "create table AgreeReward (Id serial primary key, AuditState int)"));
    EXPECT_ANY_THROW(Upgrade()); // a view takes no new column
    EXPECT_TRUE(Columns("YaJinJiLu").contains("styleid"));
    EXPECT_FALSE(Columns("AgreeReward").contains("rewardstyle"));
}

VEXO_HOTEL_DB_SUITE(DbHotelUpgrade);
