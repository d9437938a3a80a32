// The call-accounting month on the database: charge statistics by phone, group and account, the monthly
// settlement (by hand and through the monthly thread's runner), business-hall shift statistics and the
// deletion of listed call records, against a small hand-counted set of calls.
#include "tests/rating/MonthTestFixture.h"

#include "capture/UJfThread.h"
#include "capture/UYueTongJiThread.h"
#include "core/UTmpTableMgr.h"
#include "core/UqvJfThreadControl.h"
#include "core/UqvSubsystemLinks.h"
#include "platform/db/UADODataSet.h"
#include "rating/UDHCXOption.h"
#include "rating/UFenZu.h"
#include "rating/UHdTongJi.h"
#include "rating/UHuaDanGuanLi.h"
#include "rating/UYYTTongJi.h"
#include "rating/UYueJieSuan.h"
#include "rating/forms/URatingLinks.h"

#include <QElapsedTimer>

using namespace ratingtest;
using namespace monthtest;

class DbMonth : public MonthDbTest {};

TEST_P(DbMonth, ChargeStatisticsByPhoneGroupAndAccount)
{
    TDHCXOption o;
    o.SetPeriod(At("2024-03-01 00:00:00"), At("2024-03-31 23:59:59"));
    TTmpTableMgr tables;

    // Every phone user with a phone number; account calls, internal calls and phone 8004 (no user) are out.
    TFieldCompare all{"PhoneNum", QStringLiteral("主叫号码"), Cmp("like", "包含"), QStringLiteral("全部电话"), true};
    EXPECT_EQ(RunHuaFeiTongJi(o, all, tables), 3);
    EXPECT_EQ(StatRows(o), QStringList({QStringLiteral("8001|张三|前厅 gj2/35 gn0/0 bd0/0 ip1/3 pt1/1.5 =39.5"),
                                        QStringLiteral("8002|李四| gj0/0 gn0/0 bd0/0 ip0/0 pt1/2 =2"),
                                        QStringLiteral("8003|王五|前厅 gj0/0 gn0/0 bd0/0 ip0/0 pt0/0 =0")}));
    const QString first = o.strTableName;

    // One department, by a bound value; the second run drops the first run's work table.
    TFieldCompare dept{"Dept", QStringLiteral("部门名称"), Cmp("=", "等于"), QStringLiteral("前厅"), false};
    o.SetPeriod(At("2024-02-21 00:00:00"), At("2024-03-20 23:59:59"));
    EXPECT_EQ(RunHuaFeiTongJi(o, dept, tables), 2);
    EXPECT_FALSE(dmConnect->TableExists(first));
    EXPECT_EQ(StatRows(o).first(), QStringLiteral("8001|张三|前厅 gj1/30 gn1/10 bd0/0 ip1/3 pt1/1.5 =44.5"));

    // "all" with 不等于 / 小于 / 大于 is refused with the operator's text.
    TFieldCompare refused{"Dept", QStringLiteral("部门名称"), Cmp("<>", "不等于"), QStringLiteral("所有部门"), true};
    try {
        RunHuaFeiTongJi(o, refused, tables);
        ADD_FAILURE() << "not refused";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("\"部门名称 不等于 所有部门\"的含义是不需要查询！"));
    }

    // A group: its members, a number without a phone user included ("没有登记").
    ASSERT_FALSE(AddFenZu(QStringLiteral("经理")).IsRefused());
    EXPECT_EQ(AddFenZu(QStringLiteral(" 经理 ")).Text, QStringLiteral("已有该分组。"));
    ASSERT_FALSE(AddFenZuUser(QStringLiteral("经理"), "8001").IsRefused());
    EXPECT_EQ(AddFenZuUser(QStringLiteral("经理"), "8001").Text, QStringLiteral("分组用户中已有该用户"));
    Exec("insert into groupuser (groupname, PhoneNum, UserName) values ('经理', '8004', '旧用户')", {});
    o.SetPeriod(At("2024-03-01 00:00:00"), At("2024-03-31 23:59:59"));
    o.strGroupName = QStringLiteral(" 经理 ");
    EXPECT_EQ(RunFenZuTongJi(o, tables), 2);
    EXPECT_EQ(StatRows(o), QStringList({QStringLiteral("8001|张三|前厅 gj2/35 gn0/0 bd0/0 ip1/3 pt1/1.5 =39.5"),
                                        QStringLiteral("8004|旧用户|没有登记 gj1/12 gn0/0 bd0/0 ip0/0 pt0/0 =12")}));
    // "<<" leaves exactly one member per phone user.
    ASSERT_FALSE(AddAllPhonesToFenZu(QStringLiteral("经理")).IsRefused());
    EXPECT_EQ(FenZuPhones(QStringLiteral("经理")), QStringList({"8001", "8002", "8003"}));
    EXPECT_EQ(AddFenZuUser(QStringLiteral("无此组"), "8001").Text, QStringLiteral("请先增加分组!"));

    // Accounts: only the calls made with the code; an account without calls gets zeros.
    TFieldCompare accounts{"Account", QStringLiteral("帐号"), Cmp("like", "包含"), QStringLiteral("全部帐号"), true};
    EXPECT_EQ(RunZhangHaoTongJi(o, accounts, tables), 3);
    EXPECT_EQ(StatRows(o, true), QStringList({QStringLiteral("A1|甲| gj1/7 gn0/0 bd0/0 ip0/0 pt0/0 =7"),
                                              QStringLiteral("A2|乙| gj0/0 gn0/0 bd0/0 ip1/8 pt0/0 =8"),
                                              QStringLiteral("A3|丙| gj0/0 gn0/0 bd0/0 ip0/0 pt0/0 =0")}));
    const THuaFeiListRows list = HuaFeiListRows(o, true);
    EXPECT_DOUBLE_EQ(list.Total.sumMoney, 15);
    EXPECT_EQ(list.Total.ipCS, 1);
}

TEST_P(DbMonth, GroupedRowsKeepTheEmptyKey)
{
    TDHCXOption o;
    o.SetPeriod(At("2024-03-01 00:00:00"), At("2024-03-31 23:59:59"));
    TTmpTableMgr tables;
    TFieldCompare all{"PhoneNum", QStringLiteral("主叫号码"), Cmp(">=", "大于或等于"), QString(), true};
    ASSERT_EQ(RunHuaFeiTongJi(o, all, tables), 3);
    o.strMasterField = "Dept";
    const std::vector<THuaFeiGroup> groups = HuaFeiMasterDetailRows(o);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].Key, QString()); // 8002 has no department
    ASSERT_EQ(groups[0].Rows.size(), 1u);
    EXPECT_DOUBLE_EQ(groups[0].Total.sumMoney, 2);
    EXPECT_EQ(groups[1].Key, QStringLiteral("前厅"));
    EXPECT_EQ(groups[1].Rows.size(), 2u);
    EXPECT_DOUBLE_EQ(groups[1].Total.sumMoney, 39.5);
    o.strMasterField = "callMoney; drop table gjhd";
    EXPECT_THROW(HuaFeiMasterDetailRows(o), Exception);
}

TEST_P(DbMonth, MonthRecomputedTwiceGivesTheSameRows)
{
    TYueTongJiRun feb = RecomputeYueTongJiMonth(2024, 2);
    EXPECT_EQ(feb.Settled, 2);
    ASSERT_EQ(feb.Errors.size(), 1);
    EXPECT_EQ(
        feb.Errors[0],
        QStringLiteral("没有指定电话号码为:8003,用户名称为:王五 的月统计结算日,请在'月统计管理'中指定月统计规则！"));
    // Day 31 in February: the month ends with February's last day.
    EXPECT_EQ(
        MonthRows(2024, 2)[1],
        QStringLiteral("8002 2024-01-31 00:00..2024-02-29 00:00 0/0/1/0/0 0/0/6/0/0 =6 rent0 allow50 last0 left44 "
                       "due0"));

    const QStringList expected = {
        QStringLiteral("8001 2024-02-21 00:00..2024-03-21 00:00 1/1/0/1/1 30/10/0/3/1.5 =44.5 rent20 allow50 last30 "
                       "left15.5 due0"),
        QStringLiteral("8002 2024-02-29 00:00..2024-03-31 00:00 0/1/0/0/0 0/4/0/0/0 =4 rent0 allow50 last44 left90 "
                       "due0")};
    EXPECT_EQ(RecomputeYueTongJiMonth(2024, 3).Settled, 2);
    EXPECT_EQ(MonthRows(2024, 3), expected);
    EXPECT_EQ(RecomputeYueTongJiMonth(2024, 3).Settled, 2);
    EXPECT_EQ(MonthRows(2024, 3), expected);
    EXPECT_EQ(g_SqlFunc->QueryInt("select count(*) from YueJieSuan"), 4);

    // The monthly query copies the month's rows and describes them.
    TTmpTableMgr tables;
    TDHCXOption o;
    TYueJieSuan first;
    TYueJieSuanQuery query{2024, 3, "PhoneNum", QStringLiteral("主叫号码"), 0, QStringLiteral("等于"), "8002", false};
    ASSERT_TRUE(RunYueJieSuanQuery(query, tables, o, first));
    EXPECT_EQ(first.PhoneNum, "8002");
    // The bounds read as they are counted: the month ends before the settlement day (31: the last of March).
    EXPECT_EQ(o.CxTiaoJian, QStringLiteral("主叫号码等于8002   查询月份:2024年3月    结算日:31\r\n\r\n起止时间: 从 "
                                           "2024-02-29 00:00:00 至 2024-03-30 23:59:59"));
    const TYueTongJiBiaoRows sheet = YueTongJiBiaoRows(o);
    ASSERT_EQ(sheet.Rows.size(), 1u);
    EXPECT_DOUBLE_EQ(sheet.Total.LeftBuZhu, 90);
    // Phones of different settlement days: each day with its own bounds.
    TYueJieSuanQuery all{
        2024, 3, "PhoneNum", QStringLiteral("主叫号码"), 1, QStringLiteral("包含"), QStringLiteral("全部电话"), true};
    TDHCXOption both;
    ASSERT_TRUE(RunYueJieSuanQuery(all, tables, both, first));
    EXPECT_EQ(both.CxTiaoJian,
              QStringLiteral("主叫号码包含全部电话   查询月份:2024年3月    结算日:21、31\r\n\r\n起止时间: 结算日21 从 "
                             "2024-02-21 00:00:00 至 2024-03-20 23:59:59；结算日31 从 2024-02-29 00:00:00 至 "
                             "2024-03-30 23:59:59"));
    query.Yue = 5;
    EXPECT_FALSE(RunYueJieSuanQuery(query, tables, o, first));

    // Re-initialising a phone's rule deletes its settlement rows, and only those.
    TPhoneUser u;
    u.SetCmdFormat(TPhoneCmdFormat());
    u.LoadByPhoneNum("8002");
    ApplyYueTongJiRule(u, 0);
    EXPECT_EQ(g_SqlFunc->QueryInt("select count(*) from YueJieSuan"), 2);
}

// A phone's charges add its calls as shown, to the fen; the rows the charge print-outs and grids take carry
// the amounts as shown and their totals add those, so a total is what its rows add up to. The settlement's
// own amounts (rent, allowance, due, left) keep their precision. Figures worked out in AddHalfFenPhones.
TEST_P(DbMonth, PrintedRowsAreTheAmountsAsShownAndTheTotalsAddThem)
{
    AddHalfFenPhones();
    TDHCXOption o;
    o.SetPeriod(At("2024-03-01 00:00:00"), At("2024-03-31 23:59:59"));
    TTmpTableMgr tables;
    TFieldCompare rooms{"Dept", QStringLiteral("部门名称"), Cmp("=", "等于"), QStringLiteral("客房"), false};
    ASSERT_EQ(RunHuaFeiTongJi(o, rooms, tables), 4);
    EXPECT_DOUBLE_EQ(
        g_SqlFunc->QueryFloat(QStringLiteral("select sumMoney from %1 where PhoneNum = '8101'").arg(o.strTableName)),
        3.00); // 0.85 + 0.13 + 0.34 + 1.01 + 0.67, the calls as shown (2.975 as they are stored)
    EXPECT_EQ(StatRows(o),
              QStringList({QStringLiteral("8101|赵六|客房 gj1/0.85 gn1/0.13 bd1/0.34 ip1/1.01 pt1/0.67 =3"),
                           QStringLiteral("8102|钱七|客房 gj1/0.13 gn1/0.85 bd1/0.67 ip1/0.34 pt1/1.01 =3"),
                           QStringLiteral("8103|孙八|客房 gj1/0.85 gn0/0 bd0/0 ip0/0 pt0/0 =0.85"),
                           QStringLiteral("8104|周九|客房 gj0/0 gn1/0.13 bd0/0 ip0/0 pt0/0 =0.13")}));
    o.strMasterField = "Dept";
    const THuaFeiListRows list = HuaFeiListRows(o);
    const std::vector<THuaFeiGroup> groups = HuaFeiMasterDetailRows(o);
    ASSERT_EQ(groups.size(), 1u);
    const struct {
        const char *column;
        double THdTongJi::*money;
        double total;
    } charges[] = {{"gjMoney", &THdTongJi::gjMoney, 1.83}, {"gnMoney", &THdTongJi::gnMoney, 1.11},
                   {"bdMoney", &THdTongJi::bdMoney, 1.01}, {"ipMoney", &THdTongJi::ipMoney, 1.35},
                   {"ptMoney", &THdTongJi::ptMoney, 1.68}, {"sumMoney", &THdTongJi::sumMoney, 6.98}};
    for (const auto &c : charges) {
        EXPECT_DOUBLE_EQ(list.Total.*c.money, c.total) << c.column;
        EXPECT_DOUBLE_EQ(groups[0].Total.*c.money, c.total) << c.column;
    }

    // The month: the settlement stores the calls as shown and what it computes from them (rent and allowance
    // as saved); the sheet's rows and totals are as shown.
    RecomputeYueTongJiMonth(2024, 3);
    EXPECT_TRUE(MonthRows(2024, 3).contains(
        QStringLiteral("8101 2024-02-21 00:00..2024-03-21 00:00 1/1/1/1/1 0.85/0.13/0.34/1.01/0.67 =3 "
                       "rent10.005 allow2.125 last0.33 left0 due10.55")))
        << MonthRows(2024, 3).join('\n').toStdString();
    TYueJieSuanQuery query{
        2024, 3, "Dept", QStringLiteral("部门名称"), 0, QStringLiteral("等于"), QStringLiteral("客房"), false};
    TDHCXOption month;
    month.strOrderBy = "PhoneNum";
    TYueJieSuan first;
    ASSERT_TRUE(RunYueJieSuanQuery(query, tables, month, first));
    const TYueTongJiBiaoRows sheet = YueTongJiBiaoRows(month);
    ASSERT_EQ(sheet.Rows.size(), 4u);
    EXPECT_DOUBLE_EQ(sheet.Rows[0].YingJiaoHuaFei, 10.55);
    EXPECT_DOUBLE_EQ(sheet.Rows[2].LeftBuZhu, 19.85);
    const struct {
        const char *column;
        double TYueJieSuan::*money;
        double total;
    } settled[] = {{"gjMoney", &TYueJieSuan::gjMoney, 1.83},
                   {"gnMoney", &TYueJieSuan::gnMoney, 1.11},
                   {"bdMoney", &TYueJieSuan::bdMoney, 1.01},
                   {"ipMoney", &TYueJieSuan::ipMoney, 1.35},
                   {"ptMoney", &TYueJieSuan::ptMoney, 1.68},
                   {"sumMoney", &TYueJieSuan::sumMoney, 6.98},
                   {"YueZuJin", &TYueJieSuan::YueZuJin, 15.27},
                   {"YueBuZhu", &TYueJieSuan::YueBuZhu, 3.58},
                   {"LastLeftBuZhu", &TYueJieSuan::LastLeftBuZhu, 24.60},
                   {"LeftBuZhu", &TYueJieSuan::LeftBuZhu, 24.06},
                   {"YingJiaoHuaFei", &TYueJieSuan::YingJiaoHuaFei, 18.14}};
    for (const auto &c : settled)
        EXPECT_DOUBLE_EQ(sheet.Total.*c.money, c.total) << c.column;
}

// A phone's settlement rows as the management window lists them, and a call list's charge total, carry the
// amounts as shown and add those (figures in AddHalfFenPhones); the stored amounts keep their precision.
TEST_P(DbMonth, APhonesSettlementsAndACallListTotalTheAmountsAsShown)
{
    AddHalfFenPhones();
    RecomputeYueTongJiMonth(2024, 3);
    const TYueTongJiBiaoRows rows = YueJieSuanRowsOfPhone("8104");
    ASSERT_EQ(rows.Rows.size(), 2u);
    EXPECT_EQ(rows.Rows[0].Yue, 2);
    EXPECT_DOUBLE_EQ(rows.Rows[1].LeftBuZhu, 4.21);     // 3.335 + 1.005 − 0.13
    EXPECT_DOUBLE_EQ(rows.Rows[1].LastLeftBuZhu, 3.34); // 3.335 as stored
    EXPECT_DOUBLE_EQ(g_SqlFunc->QueryFloat(
                         "select LastLeftBuZhu from YueJieSuan where PhoneNum = '8104' and Nian = 2024 and Yue = 3"),
                     3.335);
    EXPECT_DOUBLE_EQ(rows.Total.YueBuZhu, 2.02);  // 1.01 + 1.01 (2.01 stored)
    EXPECT_DOUBLE_EQ(rows.Total.LeftBuZhu, 7.55); // 3.34 + 4.21
    EXPECT_TRUE(YueJieSuanRowsOfPhone("8003").Rows.empty());

    // International calls of 81..: 0.85 + 0.13 + 0.85 (1.815 stored); ordinary ones 0.67 + 1.01 (1.67).
    TqvSqlParams p;
    p.Add("phone", QStringLiteral("81%"), ftString);
    EXPECT_DOUBLE_EQ(ShownCallMoneyTotal(" select * from gjhd where PhoneNum like :phone order by startDateTime ", &p),
                     1.83);
    EXPECT_DOUBLE_EQ(ShownCallMoneyTotal(" select callMoney from pthd where PhoneNum like '81%' "), 1.68);
}

TEST_P(DbMonth, EachPhoneKeepsItsOwnStartAndFreeDirections)
{
    // Read in one pass with the other phones of the month, each phone still counts only its own calls:
    //  8005 (day 21, started 2024-03-05 12:00, free directions filtered): gj before its start and gj to the
    //       free direction 00852 are out; gn 9 is in;
    //  8006 (day 21, started after the month): nothing counts, its period is its start;
    //  8007 (day 1, free directions not filtered): March 2024-02-01 .. 2024-03-01 excluded: gj to 00852 is in.
    AddUser("8005", QStringLiteral("赵六"), QString(), 21, "2024-03-05 12:00:00", 0, 0, true);
    AddUser("8006", QStringLiteral("钱七"), QString(), 21, "2024-04-01 00:00:00", 0, 0, true);
    AddUser("8007", QStringLiteral("孙八"), QString(), 1, "2024-01-01 00:00:00", 0, 0, true);
    TqvSqlParams on;
    on.Add("on", true, ftBoolean);
    Exec("update JiXiangPeiZhi set BGuoLvJuXiang = :on where PhoneNum = '8005'", on);
    Exec("insert into MianFeiJuXiang (JuXiang) values (' 00852 '), ('  ')", {});
    const Call calls[] = {
        {"gjhd", "8005", "2024-03-05 11:59:59", 100},                     // before its start
        {"gjhd", "8005", "2024-03-06 10:00:00", 50, "", "0085212345678"}, // free direction
        {"gnhd", "8005", "2024-03-07 10:00:00", 9},
        {"gnhd", "8006", "2024-03-10 10:00:00", 70},
        {"gjhd", "8007", "2024-02-01 00:00:00", 40, "", "0085212345678"},
        {"gjhd", "8007", "2024-03-01 00:00:00", 60}, // April's
    };
    for (const Call &c : calls)
        AddCall(c);

    EXPECT_EQ(RecomputeYueTongJiMonth(2024, 3).Settled, 5);
    const QStringList rows = MonthRows(2024, 3);
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[2], QStringLiteral("8005 2024-03-05 12:00..2024-03-21 00:00 0/1/0/0/0 0/9/0/0/0 =9 rent0 allow0 "
                                      "last0 left0 due9"));
    EXPECT_EQ(rows[3], QStringLiteral("8006 2024-04-01 00:00..2024-04-01 00:00 0/0/0/0/0 0/0/0/0/0 =0 rent0 allow0 "
                                      "last0 left0 due0"));
    EXPECT_EQ(rows[4], QStringLiteral("8007 2024-02-01 00:00..2024-03-01 00:00 1/0/0/0/0 40/0/0/0/0 =40 rent0 allow0 "
                                      "last0 left0 due40"));

    // One phone at a time (the monthly thread's way) gives the same rows.
    Exec("delete from YueJieSuan", {});
    for (const char *phone : {"8001", "8002", "8005", "8006", "8007"}) {
        TPhoneUser u;
        u.SetCmdFormat(TPhoneCmdFormat());
        u.LoadByPhoneNum(QLatin1String(phone));
        u.CalcMonth(2024, 3);
    }
    EXPECT_EQ(MonthRows(2024, 3), rows);
}

TEST_P(DbMonth, OnePhoneSettledByItsJobAndRefusedWithoutRule)
{
    SetYueTongJiRunner(&RunYueTongJiJob);
    TPhoneUser u;
    u.SetCmdFormat(TPhoneCmdFormat());
    u.LoadByPhoneNum("8001");
    YueTongJiRunner()(u, 2024, 3);
    YueTongJiRunner()(u, 2024, 3);
    EXPECT_EQ(MonthRows(2024, 3).size(), 1);
    EXPECT_TRUE(MonthRows(2024, 3)[0].endsWith("due14.5")) << MonthRows(2024, 3)[0].toStdString();

    u.LoadByPhoneNum("8003");
    try {
        u.CalcMonth(2024, 3);
        ADD_FAILURE() << "no refusal";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("没有设置电话: 8003 的月统计结算日。"));
    }
    EXPECT_EQ(MonthRows(2024, 3).size(), 1);
    SetYueTongJiRunner(nullptr);
}

TEST_P(DbMonth, StoredCallSettlesItsMonthThroughTheMonthlyThread)
{
    // As the program is put together: the call-accounting links install the runner, the capture chain the
    // job sink, and the monthly thread runs.
    TqvSubsystemLinks links;
    InstallRatingLinks(links);
    InstallCaptureChain();
    StartYueTongJiThread();
    TqvSqlParams on;
    on.Add("on", true, ftBoolean);
    Exec("update JiXiangPeiZhi set BAutoYueTongJi = :on where PhoneNum = '8001'", on);
    TRatedHd call;
    call.User.SetCmdFormat(TPhoneCmdFormat());
    call.User.LoadByPhoneNum("8001");
    ASSERT_TRUE(call.User.Rule.BAutoYueTongJi);
    call.m_zj = "8001";
    call.m_bj = "02012345678";
    call.m_qssj = At("2024-03-20 23:00:00"); // March's last hour for settlement day 21
    call.m_strThsc = "00:01:00";
    call.m_hdKind = hkGuoNei;
    call.m_huafei = 6;
    ASSERT_EQ(TqvHuaDanStore().Store({call}), std::vector<bool>({true}));

    // The settlement runs on this thread when the monthly thread hands it over: pump until the row is there.
    QElapsedTimer waited;
    waited.start();
    while (MonthRows(2024, 3).isEmpty() && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    StopYueTongJiThread();
    SetYueTongJiRunner(nullptr);
    SetJfThreadControl(nullptr);
    SetPhoneCmdSink(nullptr);
    ASSERT_EQ(MonthRows(2024, 3).size(), 1);
    // 44.5 of the fixture and the 6 stored now, no February row: due 50.5 + 20 - 50.
    EXPECT_TRUE(MonthRows(2024, 3)[0].contains("/16/0/3/1.5 =50.5")) << MonthRows(2024, 3)[0].toStdString();
    EXPECT_TRUE(MonthRows(2024, 3)[0].endsWith("due20.5")) << MonthRows(2024, 3)[0].toStdString();
}

TEST_P(DbMonth, BusinessHallShiftStatistics)
{
    struct Rec {
        int lsh;
        const char *czy;
        const char *start;
        double money;
    };
    const Rec recs[] = {{1, "甲", "2024-03-05 07:59:59", 1},  {2, "甲", "2024-03-05 08:00:00", 2},
                        {3, "乙", "2024-03-05 19:00:00", 4},  {4, "甲", "2024-03-05 20:00:00", 8},
                        {5, "甲", "2024-03-06 02:00:00", 16}, {6, "甲", "2024-03-06 08:00:01", 32}};
    for (const Rec &r : recs) {
        TqvSqlParams p;
        p.Add("LSH", r.lsh, ftInteger).Add("CZY", QString::fromUtf8(r.czy)).Add("start", At(r.start), ftDateTime);
        p.Add("money", r.money, ftFloat);
        Exec("insert into YinYeTingHD (LSH, CZY, PhoneNum, UserName, callNum, callPlace, startDateTime, Duration, "
             "coefficient, callMoney) values (:LSH, :CZY, '8101', 'hall', '123', 'x', :start, '00:01:00', '1', :money)",
             p);
    }
    struct Case {
        TYYTTongJiMode mode;
        const char *from, *to; // shift times
        const char *czy;       // empty: all operators
        int count;
        double total;
    };
    const Case cases[] = {
        {TYYTTongJiMode::Shift, "08:00:00", "20:00:00", "", 3, 14},
        {TYYTTongJiMode::Shift, "08:00:00", "20:00:00", "甲", 2, 10},
        {TYYTTongJiMode::Shift, "20:00:00", "08:00:00", "", 2, 24}, // the night shift ends next morning
        {TYYTTongJiMode::Day, "", "", "", 4, 15},
        {TYYTTongJiMode::Span, "", "", "甲", 5, 59},
    };
    TTmpTableMgr tables;
    for (const Case &c : cases) {
        TYYTTongJiInput in;
        in.Mode = c.mode;
        in.Day = QDate(2024, 3, 5);
        in.ShiftFrom = QTime::fromString(QLatin1String(c.from), "HH:mm:ss");
        in.ShiftTo = QTime::fromString(QLatin1String(c.to), "HH:mm:ss");
        in.SpanFrom = QDate(2024, 3, 5);
        in.SpanTo = QDate(2024, 3, 6);
        in.AllOperators = !*c.czy;
        in.Operator = in.AllOperators ? QStringLiteral("所有操作员") : QString::fromUtf8(c.czy);
        TDHCXOption o;
        const TYYTTongJiResult r = RunYYTTongJi(in, tables, o);
        EXPECT_EQ(r.Count, c.count) << c.from << c.czy;
        EXPECT_DOUBLE_EQ(r.Total, c.total) << c.from << c.czy;
        EXPECT_EQ(tables.Count(), 1);
        EXPECT_EQ(g_SqlFunc->QueryInt(QStringLiteral("select count(*) from %1").arg(o.strTableName)), c.count);
        EXPECT_TRUE(o.CxTiaoJian.contains(QStringLiteral("话 单 数:  %1").arg(c.count)));
    }
    TYYTTongJiInput night;
    night.Mode = TYYTTongJiMode::Shift;
    night.Day = QDate(2024, 3, 5);
    night.ShiftFrom = QTime(20, 0);
    night.ShiftTo = QTime(8, 0);
    night.Operator = QStringLiteral("所有操作员");
    night.AllOperators = true;
    TDHCXOption o;
    RunYYTTongJi(night, tables, o);
    EXPECT_EQ(o.CxTiaoJian, QStringLiteral("操 作 员:  所有操作员\r\n\r\n统计方式:  当班统计\r\n\r\n当班时间:  从 "
                                           "2024-03-05 20:00:00 至 2024-03-06 08:00:00\r\n\r\n话 单 数:  2\r\n\r\n"
                                           "话费合计： ￥24.00"));

    // The record query by serial numbers and a phone that contains the digits.
    TYYTRecordQuery q;
    q.FromLsh = 2;
    q.ToLsh = 4;
    q.Phone = "10";
    q.AllPhones = false;
    TqvSqlParams p;
    const QString sql = YYTRecordQuerySql(q, p);
    EXPECT_EQ(g_SqlFunc->QueryInt(QStringLiteral("select count(*) from (%1) x").arg(sql), p), 3);
}

TEST_P(DbMonth, DeletingAListedPeriodSparesCallsStoredAfterTheListing)
{
    THuaDanGuanLiInput in{"PhoneNum", "8001", false, At("2024-03-01 00:00:00"), At("2024-03-31 23:59:59")};
    TqvSqlParams p;
    TADOQuery listing(dmConnect->ADOConnection.get());
    listing.SQL.SetText(HuaDanGuanLiListSql(in, p));
    listing.Parameters.AssignValues(*p.Params());
    listing.Open();
    // 8001 in March: gj 30, gj 5, gj by account 7, ip 3, pt 1.5, nx 9.
    EXPECT_EQ(listing.RecordCount(), 6);
    const THuaDanListedIds listed = HuaDanListedIds(&listing);
    listing.Close();

    // Calls keep arriving: one in a table that had listed rows, one in a table that had none.
    AddCall({"gjhd", "8001", "2024-03-15 10:00:00", 50});
    AddCall({"gnhd", "8001", "2024-03-15 10:00:00", 60});
    EXPECT_EQ(DeleteListedHuaDan(in, listed), 6);
    EXPECT_EQ(g_SqlFunc->QueryInt("select count(*) from gjhd where PhoneNum = '8001' and callMoney = 50"), 1);
    EXPECT_EQ(g_SqlFunc->QueryInt("select count(*) from gnhd where PhoneNum = '8001' and callMoney = 60"), 1);
    EXPECT_EQ(g_SqlFunc->QueryInt("select count(*) from gnhd where PhoneNum = '8001'"), 2); // February's stays
    EXPECT_EQ(g_SqlFunc->QueryInt("select count(*) from pthd where PhoneNum = '8002'"), 1);

    // Selected rows by (hdType, id): exactly those; an unknown type deletes nothing.
    const int id = g_SqlFunc->QueryInt("select id from gnhd where callMoney = 60");
    EXPECT_EQ(DeleteHuaDanRecords({{1, id}, {9, id}}), 1);
    EXPECT_EQ(g_SqlFunc->QueryInt("select count(*) from gnhd where PhoneNum = '8001'"), 1);
}

VEXO_CORE_DB_SUITE(DbMonth);
