// The hotel step of the schema upgrade: an older database gets the columns the hotel records expect and
// keeps its rows; a current one is left as it is; the bills' one-time work says what it does and how far it is.
#include "tests/hotel/HotelDbFixture.h"

#include "hotel/UHotelProgress.h"
#include "hotel/UQiTaShouFei.h"
#include "hotel/UYaJinOption.h"

#include "platform/db/UADODataSet.h"

#include <QElapsedTimer>
#include <vector>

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

namespace {
// The steps a hotel progress showed: each one's text, how many steps it added and when (ms).
struct TShownSteps {
    struct Shown {
        QString text;
        int delta;
        qint64 atMs;
    };
    int opened = 0;
    int maxValue = -1;
    std::vector<Shown> steps;
    QElapsedTimer clock;
};

class TRecordedProgress : public THotelProgress {
public:
    explicit TRecordedProgress(TShownSteps &shown) : m_shown(shown) {}
    void Step(const QString &text, int delta) override
    {
        m_shown.steps.push_back({text, delta, m_shown.clock.elapsed()});
    }

private:
    TShownSteps &m_shown;
};
} // namespace

// A database from before the bills kept their calls and times (their markers in QvSerial missing, as far as
// each older version got): the upgrade's one-time work on the closed bills tells the clerk what it does, and
// shows how far it is a step at most every kHotelProgressIntervalMs, the first at once and the last reaching
// the count of the bills, whichever part of the work the database needs.
TEST_P(DbHotelUpgrade, TheBillsOneTimeWorkShowsWhatItDoesAndHowFarItIs)
{
    const int bills = 200;
    for (int i = 1; i <= bills; ++i) {
        const QDateTime in = At("2024-03-01 14:00:00").addDays(i / 40);
        TqvSqlParams p;
        p.Add("djlsh", i, ftInteger).Add("RoomNum", QString::number(101 + i % 40), ftString);
        p.Add("djTime", in, ftDateTime).Add("jzTime", in.addSecs(20 * 3600), ftDateTime);
        p.Add("at", in.addSecs(3600), ftDateTime).Add("BAccount", false, ftBoolean);
        Exec("insert into LvKeJieZhangJiLu (djlsh, Tuandui_id, JDDX, RoomNum, kfDengJi, LvKeName, djTime, jzTime, "
             "jzStyle, jzDanWei, djYuan) values (:djlsh, 0, '散客', :RoomNum, '标准间', '张三', :djTime, :jzTime, "
             "'现金', '个人', '前台')",
             p);
        Exec("insert into pthd (PhoneNum, UserName, BAccount, startDateTime, callMoney) values ('8001', :RoomNum, "
             ":BAccount, :at, 0.5)",
             p);
    }
    struct Case {
        const char *what;
        const char *missing; // the markers of the older database
    };
    const Case cases[] = {
        {"nothing kept: the calls and the times", "'ZhangDanHuaDan', 'ZhangDanShiDuan', 'ZhangDanShiDuanFenDuan'"},
        {"the calls kept: the times", "'ZhangDanShiDuan', 'ZhangDanShiDuanFenDuan'"},
        {"the times kept whole: their pieces", "'ZhangDanShiDuanFenDuan'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Exec(QStringLiteral("delete from QvSerial where SerialName in (%1)").arg(QLatin1String(c.missing)));
        TShownSteps shown;
        shown.clock.start();
        THotelProgressMaker before = SetHotelProgressMaker([&shown](int, int maxValue, bool) {
            ++shown.opened;
            shown.maxValue = maxValue;
            return std::make_unique<TRecordedProgress>(shown);
        });
        EXPECT_NO_THROW(Upgrade());
        SetHotelProgressMaker(std::move(before));

        EXPECT_EQ(Int("select count(*) from QvSerial where SerialName in ('ZhangDanHuaDan', 'ZhangDanShiDuan', "
                      "'ZhangDanShiDuanFenDuan')"),
                  3);
        ASSERT_EQ(shown.opened, 1);
        EXPECT_EQ(shown.maxValue, bills);
        ASSERT_FALSE(shown.steps.empty());
        EXPECT_EQ(shown.steps.front().delta, 1);
        int done = 0;
        for (const TShownSteps::Shown &step : shown.steps) {
            EXPECT_EQ(step.text, "正在为新版本整理已退房客人的话费帐单(只需整理这一次),请稍候...");
            done += step.delta;
        }
        EXPECT_EQ(done, bills);
        // Paced: the steps before the last come no faster than one an interval. A step is recorded a moment
        // after the progress decided to show it, and on a loaded machine that moment varies, so the span from
        // the first to the one before the last is measured (allowing the first a late record), not each gap.
        const size_t n = shown.steps.size();
        if (n > 2)
            EXPECT_GE(shown.steps[n - 2].atMs - shown.steps[0].atMs + kHotelProgressIntervalMs,
                      qint64(n - 2) * kHotelProgressIntervalMs)
                << n << " steps shown";
    }
}

VEXO_HOTEL_DB_SUITE(DbHotelUpgrade);
