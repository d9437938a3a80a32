// Team totals from the stored rows and recomputed; the report sums over half-open days and months; the
// daily business report of a small day whose figures are worked out by hand below.
#include "hotel/UStayReportSums.h"
#include "hotel/UTeamTotals.h"
#include "hotel/UYingYeDataItem.h"
#include "tests/hotel/StayDbFixture.h"

class TeamTotalsAndReport : public StayDbTest {
protected:
    struct Row {
        int djlsh;
        int team = 0;
        const char *room = "101";
        const char *djTime;
        const char *jzTime = nullptr;
        double fangJia = 0, zsDays = 0, zsFei = 0, dhFei = 0, hfFei = 0, jzMoney = 0, drzsFei = 0, drdhFei = 0;
        int rentStyle = 0;
    };
    void Stay(const Row &r, const char *table)
    {
        TqvSqlParams p;
        p.Add("djlsh", r.djlsh, ftInteger).Add("t", r.team, ftInteger).Add("room", QString::fromLatin1(r.room));
        p.Add("dj", At(r.djTime), ftDateTime).Add("jz", r.jzTime ? QVariant(At(r.jzTime)) : QVariant(), ftDateTime);
        p.Add("fj", r.fangJia, ftCurrency).Add("days", r.zsDays, ftFloat).Add("zs", r.zsFei, ftCurrency);
        p.Add("dh", r.dhFei, ftCurrency).Add("hf", r.hfFei, ftCurrency).Add("jm", r.jzMoney, ftCurrency);
        p.Add("drzs", r.drzsFei, ftCurrency).Add("drdh", r.drdhFei, ftCurrency).Add("rs", r.rentStyle, ftInteger);
        Exec(QStringLiteral(
                 "insert into %1 (djlsh, Tuandui_id, JDDX, RoomNum, kfDengJi, djTime, jzTime, stdFangJia, "
                 "FangJia, zsDays, zsFei, dhFei, hfFei, jzMoney, drzsFei, drdhFei, RentStyle, jzStyle, "
                 "jzDanWei) values (:djlsh, :t, '散客', :room, '标准间', :dj, :jz, :fj, :fj, :days, :zs, :dh, "
                 ":hf, :jm, :drzs, :drdh, :rs, '现金', '个人')")
                 .arg(QLatin1String(table)),
             p);
    }
    void Consumption(int djlsh, const char *name, double money, const char *at, bool makeUp = false, int team = 0)
    {
        TqvSqlParams p;
        p.Add("d", djlsh, ftInteger).Add("n", QString::fromUtf8(name)).Add("m", money, ftCurrency);
        p.Add("at", At(at), ftDateTime).Add("b", makeUp, ftBoolean).Add("t", team, ftInteger);
        Exec("insert into QiTaShouFei (djlsh, Tuandui_id, xfMingCheng, xfMoney, RegTime, BChongZhang) values "
             "(:d, :t, :n, :m, :at, :b)",
             p);
    }
    void Rebate(int team, const char *code, int state, int style, double money)
    {
        TqvSqlParams p;
        p.Add("t", team, ftInteger).Add("c", QString::fromLatin1(code)).Add("a", state, ftInteger);
        p.Add("s", style, ftInteger).Add("m", money, ftCurrency);
        Exec("insert into AgreeReward (Tuandui_id, AgreementCode, AuditState, RewardStyle, AgreeReward) values "
             "(:t, :c, :a, :s, :m)",
             p);
    }
};

TEST_P(TeamTotalsAndReport, TeamTotalsFromStoredRows)
{
    SetPolicy(0);
    InsertTeam(7, "会议团");
    InsertTeam(7, "会议团", "TuanDuiHuiYiJieZhangJiLu");
    Exec("update TuanDuiHuiYiDengJi set AgreementCode = 'M1'");
    Stay({1, 7, "101", "2024-06-09 14:00:00", nullptr, 100, 1, 100, 10, 0, 110}, "RuZhuDengJi");
    Stay({2, 7, "102", "2024-06-08 14:00:00", "2024-06-09 11:00:00", 200, 1, 200, 5, 0, 205}, "LvKeJieZhangJiLu");
    Exec("insert into HuanFangJiLu (RegNumber, Tuandui_id, HuanFangFei) values (1, 7, 30)");
    Consumption(1, "餐饮", 40, "2024-06-09 20:00:00", false, 7);
    InsertDeposit(0, 500, 7);
    Rebate(7, "M1", 2, 0, 20);  // approved, deducted: counts
    Rebate(7, "M1", 3, 0, 5);   // cashed, deducted: counts
    Rebate(7, "M1", 1, 0, 100); // not approved
    Rebate(7, "M1", 2, 1, 50);  // handled separately
    Rebate(7, "M2", 2, 0, 7);   // another member
    TTuanDuiInfo team;
    ASSERT_TRUE(team.LoadByTeamId(7, "TuanDuiHuiYiDengJi"));
    EXPECT_DOUBLE_EQ(ComputeTeamTotals(team), 315.0 - 500.0 - 25.0);
    EXPECT_DOUBLE_EQ(team.YaJin, 500.0);
    EXPECT_DOUBLE_EQ(team.AgreeReward, 25.0);
    EXPECT_DOUBLE_EQ(team.zsFei, 300.0);
    EXPECT_DOUBLE_EQ(team.dhFei, 15.0);
    EXPECT_DOUBLE_EQ(team.hfFei, 30.0);
    EXPECT_DOUBLE_EQ(team.qtFei, 40.0);
    EXPECT_DOUBLE_EQ(team.jzMoney, 315.0);
    team.AgreementCode.clear();
    ComputeTeamTotals(team);
    EXPECT_DOUBLE_EQ(team.AgreeReward, 0.0);

    // All rooms checked out: the totals come from the checked-out rows and go to the checked-out team only.
    Exec("delete from RuZhuDengJi");
    team.AgreementCode = QStringLiteral("M1");
    RecomputeTeam(team, At("2024-06-10 11:00:00"), true, false);
    EXPECT_DOUBLE_EQ(team.zsFei, 200.0);
    EXPECT_DOUBLE_EQ(team.jzMoney, 200.0 + 5.0 + 0.0 + 40.0);
    EXPECT_DOUBLE_EQ(team.YingBu, 245.0 - 500.0 - 25.0);
    EXPECT_DOUBLE_EQ(Float("select jzMoney from TuanDuiHuiYiJieZhangJiLu where Tuandui_id = 7"), 245.0);
    EXPECT_DOUBLE_EQ(Float("select jzMoney from TuanDuiHuiYiDengJi where Tuandui_id = 7"), 0.0);

    TqvStrItems<TTuanDuiInfo> teams;
    FillInHouseTeams(teams);
    ASSERT_EQ(teams.Count(), 1);
    EXPECT_EQ(teams.GetItem(0)->JDDX, QStringLiteral("会议团"));
}

TEST_P(TeamTotalsAndReport, PeriodsAreHalfOpenAtMidnight)
{
    Stay({1, 0, "101", "2024-06-09 14:00:00", "2024-06-10 00:00:00", 100, 1, 100}, "LvKeJieZhangJiLu");
    Consumption(1, "  洗衣 ", 15, "2024-06-10 00:00:00");
    const QDateTime day9 = At("2024-06-09 00:00:00"), day10 = At("2024-06-10 00:00:00"),
                    day11 = At("2024-06-11 00:00:00");
    EXPECT_DOUBLE_EQ(SumCheckedOutItem("", 0, day9, day10), 0.0);
    EXPECT_DOUBLE_EQ(SumCheckedOutItem("", 0, day10, day11), 100.0);
    EXPECT_DOUBLE_EQ(SumCheckedOutItem("洗衣", 4, day9, day10), 0.0);
    EXPECT_DOUBLE_EQ(SumCheckedOutItem("洗衣", 4, day10, day11), 15.0); // stored name trimmed
    EXPECT_EQ(ReportNextDayStart(At("2024-06-10 23:59:59")), day11);
    EXPECT_EQ(ReportNextMonthStart(At("2024-12-31 23:59:59")), At("2025-01-01 00:00:00"));
    EXPECT_EQ(ReportMonthStart(At("2024-06-10 13:00:00")), At("2024-06-01 00:00:00"));
}

TEST_P(TeamTotalsAndReport, DailyBusinessReportOfAHandMadeDay)
{
    SetPolicy(0);
    InsertRoom("101");
    // In house: a stay of 180 a night since yesterday 14:00; at the report time (10th, 11:00, before the
    // 12:00 settling time) it owes one day: 180, all of it today's share.
    InsertStay(StayRow{1, "101", 0, "散客", "张三", At("2024-06-09 14:00:00"), 180.0});
    // Checked out on the report day: two nights at 200 (day share (2 − 2) × 200 = 0, whatever is stored),
    // phone 12 of which 5 today.
    Stay({2, 0, "102", "2024-06-08 14:00:00", "2024-06-10 10:00:00", 200, 2, 400, 12, 0, 412, 999, 5},
         "LvKeJieZhangJiLu");
    // Checked out at midnight after the report day (in the month, not in the day), on the month's first
    // midnight (in the month) and a second before the month (not in it).
    Stay({3, 0, "103", "2024-06-10 14:00:00", "2024-06-11 00:00:00", 100, 1, 100}, "LvKeJieZhangJiLu");
    Stay({4, 0, "104", "2024-05-31 14:00:00", "2024-06-01 00:00:00", 50, 1, 50}, "LvKeJieZhangJiLu");
    Stay({5, 0, "105", "2024-05-30 14:00:00", "2024-05-31 23:59:59", 70, 1, 70}, "LvKeJieZhangJiLu");
    Consumption(1, "餐饮", 30, "2024-06-10 09:00:00");
    Consumption(1, "餐饮", 10, "2024-06-09 20:00:00");
    Consumption(2, "餐饮", 20, "2024-06-10 08:00:00");
    Consumption(2, "餐饮", 7, "2024-06-10 12:00:00", true); // make-up charge after check-out
    Consumption(1, "洗衣", 15, "2024-06-10 00:00:00");
    Consumption(1, "洗衣", 4, "2024-06-11 00:00:00");

    QString table;
    {
        TYingYeDataItem report;
        report.ReportDate = At("2024-06-10 11:00:00");
        report.Execute();
        table = report.TableName();
        struct Expected {
            const char *item;
            int kind;
            double zz, zzDr, jzDr, dr, drJz, drSum, dyJz, dySum, all;
        } expected[] = {
            // in house 180 (today 180); settled today 400, share 0; month 400+100+50; all 180+400+100+50+70
            {"住宿费", 0, 180, 180, 0, 180, 400, 580, 550, 730, 800},
            {"电话费", 1, 0, 0, 5, 5, 12, 12, 12, 12, 12},
            {"换房费", 2, 0, 0, 0, 0, 0, 0, 0, 0, 0},
            // in house 30+10 (today 30); checked-out stay's today 20+7
            {"餐饮", 4, 40, 30, 27, 57, 27, 67, 27, 67, 67},
            {"餐饮", 5, 40, 30, 27, 57, 27, 67, 27, 67, 67},
            // midnight of the 10th is today, midnight of the 11th is not
            {"洗衣", 4, 19, 15, 0, 15, 0, 19, 0, 19, 19},
        };
        EXPECT_EQ(Int("select count(*) from " + table), 6);
        for (const Expected &e : expected) {
            TqvSqlParams p;
            p.Add("n", QString::fromUtf8(e.item)).Add("k", e.kind, ftInteger);
            auto value = [&](const char *column) {
                return Float(QStringLiteral("select %1 from %2 where ItemName = :n and yyDataSrcType = :k")
                                 .arg(QLatin1String(column), table),
                             p);
            };
            SCOPED_TRACE(e.item);
            EXPECT_DOUBLE_EQ(value("zzRoomXiaoFei"), e.zz);
            EXPECT_DOUBLE_EQ(value("zzRoomDrXiaoFei"), e.zzDr);
            EXPECT_DOUBLE_EQ(value("jzRoomDrXiaoFei"), e.jzDr);
            EXPECT_DOUBLE_EQ(value("drXiaoFei"), e.dr);
            EXPECT_DOUBLE_EQ(value("drJzMoney"), e.drJz);
            EXPECT_DOUBLE_EQ(value("drSumMoney"), e.drSum);
            EXPECT_DOUBLE_EQ(value("dyJzMoney"), e.dyJz);
            EXPECT_DOUBLE_EQ(value("dySumMoney"), e.dySum);
            EXPECT_DOUBLE_EQ(value("SumXiaoFei"), e.all);
        }
    }
    // The report wrote nothing into the stays, and its work table went with it.
    EXPECT_DOUBLE_EQ(Float("select zsFei from RuZhuDengJi where djlsh = 1"), 0.0);
    EXPECT_DOUBLE_EQ(Float("select drzsFei from LvKeJieZhangJiLu where djlsh = 2"), 999.0);
    EXPECT_FALSE(dmConnect->TableExists(table));
}

VEXO_HOTEL_DB_SUITE(TeamTotalsAndReport);
