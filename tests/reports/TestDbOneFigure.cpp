// One figure for the same calls, on SQLite and PostgreSQL: the calls of phone 8201 (MonthTestFixture's
// AddOneFigurePhone: four calls of 0.125 and one of 0.33495, 0.85 as shown and added, 0.83 stored and
// rounded) read the same money in every window and print-out that sums them: the call list and its
// print-outs, the charge statistics by phone, group and account and their print-outs, the monthly
// settlement (query window, management window, a phone's job) and its sheet, and the business hall.
#include "tests/rating/MonthTestFixture.h"
#include "tests/reports/ReportTestSupport.h"

#include "core/UTmpTableMgr.h"
#include "rating/UChaXunHuaDan.h"
#include "rating/UFenZu.h"
#include "rating/UShownMoney.h"
#include "rating/UYYTTongJi.h"
#include "reports/UPHuaFeiList.h"
#include "reports/UpHuaDanLieBiao.h"

#include <functional>

using namespace monthtest;

// CallQuery, Statistics and Month each put a new option on the options list, run one query with it
// and return a reference, so that a grid function or a report can then read its money from the
// same option. The test compares the figures of all these routes with one constant, and a route
// that adds first and rounds last gives 0.83 and fails.
class OneFigure : public MonthDbTest {
protected:
    void SetUp() override
    {
        MonthDbTest::SetUp();
        // A skip or failure in the base SetUp only returns from that function, so without this
        // test the phone would be added to a database that was not prepared.
        if (IsSkipped() || HasFailure())
            return;
        AddOneFigurePhone();
    }
    void TearDown() override
    {
        // Work tables go first, in the reverse order of the set-up, before the base fixture takes
        // down what it made.
        tables.DropAll();
        MonthDbTest::TearDown();
    }

    // The call-record query of March 2024 whose field equals the value, run as the query window runs it.
    TDHCXOption &CallQuery(const char *field, const char *caption, const char *value)
    {
        TChaXunInput in;
        in.Field = QLatin1String(field);
        in.FieldCaption = QString::fromUtf8(caption);
        in.CmpSymbol = "=";
        in.CmpCaption = QStringLiteral("等于");
        in.Value = QLatin1String(value);
        in.From = At("2024-03-01 00:00:00");
        in.To = At("2024-03-31 00:00:00");
        // The option lives on the heap, so the returned reference stays valid when a later
        // push_back moves the vector's elements.
        options.push_back(std::make_unique<TDHCXOption>());
        TDHCXOption &o = *options.back();
        // A fatal ASSERT works only in a function returning void, so a refusal is recorded here
        // and the query still runs.
        EXPECT_FALSE(BuildChaXunOption(in, o).IsRefused());
        RunChaXun(o, tables);
        o.strOrderBy = "startDateTime";
        return o;
    }
    // The charge statistics of March 2024 of the field's value (phone or account).
    TDHCXOption &Statistics(const char *field, const char *caption, const char *value)
    {
        options.push_back(std::make_unique<TDHCXOption>());
        TDHCXOption &o = *options.back();
        o.SetPeriod(At("2024-03-01 00:00:00"), At("2024-03-31 23:59:59"));
        const TFieldCompare cmp{QLatin1String(field), QString::fromUtf8(caption), Cmp("=", "等于"),
                                QLatin1String(value), false};
        // Accounts have their own statistics run; another field goes through the phone statistics.
        // Both must return 1, because the figures below read Rows[0] or Groups()[0] without
        // checking that it exists.
        if (QLatin1String(field) == QLatin1String("Account"))
            EXPECT_EQ(RunZhangHaoTongJi(o, cmp, tables), 1);
        else
            EXPECT_EQ(RunHuaFeiTongJi(o, cmp, tables), 1);
        o.strOrderBy = QLatin1String(field);
        return o;
    }
    // The monthly query of March 2024 for 8201, after the month is settled.
    TDHCXOption &Month()
    {
        // The query reads the settled month, so the settlement has to come first. It is repeated
        // at each call of Month, which must not change the figure.
        RecomputeYueTongJiMonth(2024, 3);
        options.push_back(std::make_unique<TDHCXOption>());
        TDHCXOption &o = *options.back();
        o.strOrderBy = "PhoneNum";
        TYueJieSuanQuery q{2024, 3, "PhoneNum", QStringLiteral("主叫号码"), 0, QStringLiteral("等于"), "8201", false};
        TYueJieSuan first;
        EXPECT_TRUE(RunYueJieSuanQuery(q, tables, o, first));
        return o;
    }
    static double Money(const QString &printed) { return QString(printed).remove(QStringLiteral("￥")).toDouble(); }

    TTmpTableMgr tables;
    std::vector<std::unique_ptr<TDHCXOption>> options;
};

// The rule behind the expected figure is to round each call and then add: 0.125 is shown as 0.13,
// so 4 × 0.13 + 0.33 = 0.85. Adding first gives 4 × 0.125 + 0.33495 = 0.83495, which rounds to
// 0.83.
TEST_P(OneFigure, EveryWindowAndPrintOutReadsThePhonesCallsAsTheCallListShowsThem)
{
    // The calls as stored, added, and rounded only then, read less: the fixture tells the two rules apart.
    EXPECT_DOUBLE_EQ(ShownMoney(kOneFigureStored), 0.83);
    // The lambdas only describe the figures; their queries run in the loop below, in this order,
    // and the text names the route that differs.
    const struct {
        const char *where;
        std::function<double()> figure;
    } figures[] = {
        {"查询话单 (footer)",
         [&] { return ShownCallMoneyTotal(ChaXunResultSql(CallQuery("PhoneNum", "主叫号码", "8201"))); }},
        {"话单列表", [&] { return TpHuaDanLieBiao(nullptr, CallQuery("PhoneNum", "主叫号码", "8201")).Total(); }},
        {"主叫明细",
         [&] {
             TDHCXOption &o = CallQuery("PhoneNum", "主叫号码", "8201");
             o.strMasterField = "PhoneNum";
             o.strMasterCaption = QStringLiteral("主叫号码");
             const TPHuaDanMasterDetail grouped(nullptr, o);
             // Anything but a single group gives -1, which cannot equal the expected figure, so
             // the entry fails without reading past the list.
             return grouped.Groups().size() == 1 ? grouped.Groups()[0].second : -1.0;
         }},
        {"查询话单 by account (footer)",
         [&] { return ShownCallMoneyTotal(ChaXunResultSql(CallQuery("Account", "帐号", "A8"))); }},
        {"帐号话单列表", [&] { return TpAccHuaDanList(nullptr, CallQuery("Account", "帐号", "A8")).Total(); }},
        {"话费统计 (row)", [&] { return HuaFeiListRows(Statistics("PhoneNum", "主叫号码", "8201")).Rows[0].sumMoney; }},
        {"话费统计 (work table as the grid reads it)",
         [&] {
             // Reads the stored column past the report code. The table name comes from the option
             // that the run filled, and no condition is needed as the run returned 1.
             const TDHCXOption &o = Statistics("PhoneNum", "主叫号码", "8201");
             return ShownMoney(g_SqlFunc->QueryFloat(QStringLiteral("select sumMoney from %1").arg(o.strTableName)));
         }},
        {"话费列表",
         [&] { return Money(TPHuaFeiList(nullptr, Statistics("PhoneNum", "主叫号码", "8201")).TotalTexts()[5]); }},
        {"用户明细",
         [&] {
             TDHCXOption &o = Statistics("PhoneNum", "主叫号码", "8201");
             o.strMasterField = "UserName";
             o.strMasterCaption = QStringLiteral("用户名称");
             return TPHuaFeiMasterDetail(nullptr, o).Groups()[0].Total.sumMoney;
         }},
        {"自定义分组",
         [&] {
             // The group and its member have to exist before the statistics run that names the
             // group.
             EXPECT_FALSE(AddFenZu(QStringLiteral("总机组")).IsRefused());
             EXPECT_FALSE(AddFenZuUser(QStringLiteral("总机组"), "8201").IsRefused());
             options.push_back(std::make_unique<TDHCXOption>());
             TDHCXOption &o = *options.back();
             o.SetPeriod(At("2024-03-01 00:00:00"), At("2024-03-31 23:59:59"));
             o.strGroupName = QStringLiteral("总机组");
             EXPECT_EQ(RunFenZuTongJi(o, tables), 1);
             return HuaFeiListRows(o).Total.sumMoney;
         }},
        {"帐号统计", [&] { return HuaFeiListRows(Statistics("Account", "帐号", "A8"), true).Rows[0].sumMoney; }},
        {"帐号话费列表",
         [&] { return Money(TPHuaFeiList(nullptr, Statistics("Account", "帐号", "A8"), true).TotalTexts()[5]); }},
        {"话费月统计查询 (话费合计)", [&] { return YueTongJiBiaoRows(Month()).Rows[0].sumMoney; }},
        {"话费月统计查询 (本月应缴: no rent, no allowance)",
         [&] { return YueTongJiBiaoRows(Month()).Rows[0].YingJiaoHuaFei; }},
        {"话费月统计表", [&] { return TpHuaFeiYueTongJiBiao(nullptr, Month()).Total().sumMoney; }},
        {"话费月统计表 (本月应缴)", [&] { return TpHuaFeiYueTongJiBiao(nullptr, Month()).Total().YingJiaoHuaFei; }},
        {"电话月统计管理",
         [&] {
             // Settles the month again, so this figure does not rely on an earlier entry having
             // run.
             RecomputeYueTongJiMonth(2024, 3);
             return YueJieSuanRowsOfPhone("8201").Total.sumMoney;
         }},
        {"a phone's monthly job",
         [&] {
             TPhoneUser user;
             user.SetCmdFormat(TPhoneCmdFormat());
             user.LoadByPhoneNum("8201");
             TYueJieSuan settled;
             settled.Calc(2024, 3, user);
             return ShownMoney(settled.sumMoney);
         }},
        {"营业厅话费统计",
         [&] {
             TYYTTongJiInput in;
             in.Mode = TYYTTongJiMode::Day;
             // A single day here, not the month: the total matches only if the phone's five calls
             // all count on 5 March and no other money does.
             in.Day = QDate(2024, 3, 5);
             in.Operator = QStringLiteral("所有操作员");
             in.AllOperators = true;
             options.push_back(std::make_unique<TDHCXOption>());
             return RunYYTTongJi(in, tables, *options.back()).Total;
         }},
    };
    for (const auto &f : figures)
        EXPECT_DOUBLE_EQ(f.figure(), kOneFigureShown) << f.where;
}

VEXO_RATING_DB_SUITE(OneFigure);
