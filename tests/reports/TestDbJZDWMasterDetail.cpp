// The settlement-unit and settlement-style reports over the house of MasterDetailReportSeed.h, rendered to
// PDF and read back: the checked-out forms of a day group the individual stays and the teams by paying
// organisation or by style with a stay line or a team line each, the group's sums of the seven money
// columns and a count that restarts per group; the in-house forms head the amounts "消费合计" and
// "剩余押金" and print the stays recomputed as of now; a day without check-outs prints only the heads.
#include "core/UdmConnect.h"
#include "hotel/URoomOption.h"
#include "hotel/UTeamTotals.h"
#include "hotel/UTuanDuiInfo.h"
#include "reports/UPJZDWMasterDetail.h"
#include "reports/UPJzStyleMasterDetail.h"
#include "tests/reports/MasterDetailReportSeed.h"

using namespace mdseed;

namespace {

class JzUnitReports : public MasterDetailReportTest {};

// The sums of one group footer: count, then the seven sums.
QStringList FooterLine(double zs, double dh, double jz, double yj, double last, int count, double hf = 0, double qt = 0)
{
    return {QStringLiteral("记录数:%1").arg(count),
            Money(zs),
            Money(dh),
            Money(hf),
            Money(qt),
            Money(jz),
            Money(yj),
            Money(last)};
}

// Team 7 as the statistics see it now: its in-house room recomputed, its checked-out room as stored.
TTuanDuiInfo TeamNow(const char *table)
{
    TTuanDuiInfo team;
    EXPECT_TRUE(team.LoadByTeamId(7, QString::fromLatin1(table)));
    RecomputeTeam(team, dmConnect->GetServerTime(), false, false);
    return team;
}

} // namespace

TEST_P(JzUnitReports, CheckedOutByPayingOrganisationListsStaysAndTeamsWithGroupSums)
{
    RPT_REQUIRE_TOOL("pdftotext");
    SeedHouse();
    TPJZDWMasterDetail report(nullptr, Day("2024-06-10"));
    EXPECT_EQ(report.Keys, (QStringList{QStringLiteral("公司A"), QStringLiteral("公司B"), QStringLiteral("团队")}));
    EXPECT_EQ(report.Form, 1);
    EXPECT_NEAR(report.PageSizeMm().width(), 297, 0.01);
    const QString text = Render(report, QStringLiteral("jzdw-out"));
    const QString flat = NoSpace(text);
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("已结帐旅客 '结帐单位明细表' 页码:1")))) << text.toStdString();
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("查询条件：结帐日期为2024-06-10"))));
    EXPECT_TRUE(flat.contains(QStringLiteral("结帐金额")));
    EXPECT_TRUE(flat.contains(QStringLiteral("应补金额")));
    EXPECT_FALSE(flat.contains(QStringLiteral("剩余押金")));
    EXPECT_FALSE(flat.contains(QStringLiteral("消费合计")));

    // 公司A: stay 5 with its serial and room; 公司B: stay 9; 团队: team 7 with its room counts.
    const int a = flat.indexOf(NoSpace(QStringLiteral("结帐单位:公司A")));
    const int b = flat.indexOf(NoSpace(QStringLiteral("结帐单位:公司B")));
    const int t = flat.indexOf(NoSpace(QStringLiteral("结帐单位:团队")));
    ASSERT_TRUE(a >= 0 && a < b && b < t) << text.toStdString();
    EXPECT_EQ(LinesWith(text, {QStringLiteral("散客"), QStringLiteral("登记时间:2024-06-09 14:00:00"),
                               QStringLiteral("流水号:5"), QStringLiteral("房间号:103")})
                  .size(),
              1);
    EXPECT_EQ(LinesWith(text, {QStringLiteral("会议团"), QStringLiteral("登记时间:"), QStringLiteral("团队编号:7"),
                               QStringLiteral("房间数:2"), QStringLiteral("已结帐:1"), QStringLiteral("在住:1")})
                  .size(),
              1);
    EXPECT_GT(flat.indexOf(QStringLiteral("会议团")), t);
    EXPECT_EQ(LinesWith(text, {QStringLiteral("流水号:9"), QStringLiteral("房间号:105")}).size(), 1);
    EXPECT_TRUE(LinesWith(text, {QStringLiteral("房间号:104")}).isEmpty());
    EXPECT_EQ(LinesWith(text, {Money(60), Money(5), Money(65), Money(65)}).size(), 2); // the row and its sums

    // Sums per group and counts that restart; the team's figures as the statistics compute them.
    EXPECT_EQ(LinesWith(text, FooterLine(60, 5, 65, 0, 65, 1)).size(), 1) << text.toStdString();
    EXPECT_EQ(LinesWith(text, FooterLine(40, 0, 40, 0, 40, 1)).size(), 1);
    const TTuanDuiInfo team = TeamNow("TuanDuiHuiYiJieZhangJiLu");
    EXPECT_GE(team.zsFei, 80);
    EXPECT_EQ(LinesWith(text, FooterLine(team.zsFei, team.dhFei, team.jzMoney, team.YaJin, team.YingBu, 1, team.hfFei,
                                         team.qtFei))
                  .size(),
              1);
    EXPECT_EQ(report.Groups(),
              (std::vector<std::pair<QString, int>>{
                  {QStringLiteral("公司A"), 1}, {QStringLiteral("公司B"), 1}, {QStringLiteral("团队"), 1}}));
}

TEST_P(JzUnitReports, CheckedOutBySettlementStyleLeadsWithTheTeamLine)
{
    RPT_REQUIRE_TOOL("pdftotext");
    SeedHouse();
    TPJzStyleMasterDetail report(nullptr, Day("2024-06-10"));
    EXPECT_EQ(report.ReportTitle, QStringLiteral("结帐方式明细表"));
    QStringList keys = report.Keys;
    keys.sort();
    EXPECT_EQ(keys, (QStringList{QStringLiteral("挂帐"), QStringLiteral("现金")}));
    const QString text = Render(report, QStringLiteral("jzstyle-out"));
    const QString flat = NoSpace(text);
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("已结帐旅客 '结帐方式明细表' "))));
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("结帐方式:现金"))));
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("结帐方式:挂帐"))));
    // Team line: team number before the registration time; stay line: serial before it.
    EXPECT_EQ(LinesWith(text, {QStringLiteral("会议团"), QStringLiteral("团队编号:7"), QStringLiteral("登记时间:"),
                               QStringLiteral("房间数:2")})
                  .size(),
              1);
    EXPECT_EQ(LinesWith(text, {QStringLiteral("散客"), QStringLiteral("流水号:5"),
                               QStringLiteral("登记时间:2024-06-09 14:00:00"), QStringLiteral("房间号:103")})
                  .size(),
              1);
    const TTuanDuiInfo team = TeamNow("TuanDuiHuiYiJieZhangJiLu");
    EXPECT_EQ(LinesWith(text, FooterLine(60 + team.zsFei, 5 + team.dhFei, 65 + team.jzMoney, team.YaJin,
                                         65 + team.YingBu, 2, team.hfFei, team.qtFei))
                  .size(),
              1)
        << text.toStdString();
    EXPECT_EQ(LinesWith(text, FooterLine(40, 0, 40, 0, 40, 1)).size(), 1);
}

TEST_P(JzUnitReports, InHouseFormsRecomputeTheStaysAndShowTheDepositLeft)
{
    RPT_REQUIRE_TOOL("pdftotext");
    SeedHouse();
    InsertCall("gnhd", "101", At("2024-06-09 20:00:00"), 10);
    TPJZDWMasterDetail report(nullptr, At("2024-06-11 08:30:00"));
    TRoomOption stay;
    stay.LoadByDjlsh(1, "RuZhuDengJi");
    stay.CalcCharges(false, dmConnect->GetServerTime());
    EXPECT_EQ(report.Form, 0);
    QStringList keys = report.Keys;
    keys.sort();
    EXPECT_EQ(keys, (QStringList{QStringLiteral("个人"), QStringLiteral("公司A"), QStringLiteral("团队")}));
    const QString text = Render(report, QStringLiteral("jzdw-in"));
    const QString flat = NoSpace(text);
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("在住旅客‘结帐单位明细表’"))));
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("查询条件：所有在住旅客,查询时间:2024-06-11 08:30:00"))));
    EXPECT_TRUE(flat.contains(QStringLiteral("消费合计")));
    EXPECT_TRUE(flat.contains(QStringLiteral("剩余押金")));
    EXPECT_FALSE(flat.contains(QStringLiteral("应补金额")));
    // Stay 1 as the model computes it now: its phone charge and deposit stored, its room charge to date;
    // alone in 公司A, so the group's sums are its figures.
    ASSERT_GT(stay.zsFei, 100);
    ASSERT_DOUBLE_EQ(stay.dhFei, 10);
    ASSERT_DOUBLE_EQ(stay.YaJin, 50);
    EXPECT_EQ(
        LinesWith(text, {Money(stay.zsFei), Money(10), Money(stay.jzMoney), Money(50), Money(stay.LeftYaJin)}).size(),
        2)
        << text.toStdString();
    EXPECT_EQ(LinesWith(text, FooterLine(stay.zsFei, 10, stay.jzMoney, 50, stay.LeftYaJin, 1)).size(), 1);
    // The team is listed under its own paying organisation with its rooms.
    EXPECT_EQ(LinesWith(text, {QStringLiteral("会议团"), QStringLiteral("团队编号:7"), QStringLiteral("房间数:2"),
                               QStringLiteral("已结帐:1"), QStringLiteral("在住:1")})
                  .size(),
              1);
    // Nothing was saved.
    EXPECT_DOUBLE_EQ(Float("select zsFei from RuZhuDengJi where djlsh = 1"), 100.0);

    TPJzStyleMasterDetail style(nullptr, At("2024-06-11 08:30:00"));
    EXPECT_EQ(style.ReportTitle, QStringLiteral("结帐方式明细"));
    EXPECT_EQ(style.Keys, (QStringList{QStringLiteral("现金")}));
    const QString styleText = Render(style, QStringLiteral("jzstyle-in"));
    EXPECT_TRUE(NoSpace(styleText).contains(NoSpace(QStringLiteral("在住旅客‘结帐方式明细表’"))));
    EXPECT_EQ(LinesWith(styleText, {QStringLiteral("记录数:3")}).size(), 1) << styleText.toStdString();
}

TEST_P(JzUnitReports, ADayWithoutCheckOutsPrintsTheHeadsAndNoGroup)
{
    RPT_REQUIRE_TOOL("pdftotext");
    SeedHouse();
    TPJzStyleMasterDetail style(nullptr, Day("2024-06-11"));
    EXPECT_TRUE(style.Keys.isEmpty());
    const QString text = Render(style, QStringLiteral("jzstyle-empty"));
    EXPECT_EQ(style.PageCount(), 1);
    EXPECT_TRUE(NoSpace(text).contains(NoSpace(QStringLiteral("查询条件：结帐日期为2024-06-11"))));
    EXPECT_TRUE(NoSpace(text).contains(NoSpace(QStringLiteral("制表时间:"))));
    EXPECT_FALSE(NoSpace(text).contains(NoSpace(QStringLiteral("结帐方式:"))));
    EXPECT_FALSE(text.contains(QStringLiteral("记录数")));
    TPJZDWMasterDetail unit(nullptr, Day("2024-06-11"));
    EXPECT_EQ(Int("select count(*) from " + unit.TableName), 0);
    EXPECT_FALSE(NoSpace(Render(unit, QStringLiteral("jzdw-empty"))).contains(NoSpace(QStringLiteral("结帐单位:"))));
}

TEST_P(JzUnitReports, ManyStaysRunOverPagesWithTheirSums)
{
    RPT_REQUIRE_TOOL("pdftotext");
    SetPolicy(0);
    for (int i = 1; i <= 30; ++i)
        Stay({100 + i, 0, QByteArray::number(500 + i).constData(), i % 2 ? "甲公司" : "乙公司", 10, 1,
              "2024-06-12 10:00:00"},
             "LvKeJieZhangJiLu");
    TPJZDWMasterDetail report(nullptr, Day("2024-06-12"));
    const QString text = Render(report, QStringLiteral("jzdw-long"));
    ASSERT_GE(report.PageCount(), 2);
    for (int p = 1; p <= report.PageCount(); ++p) {
        const QString page = NoSpace(rpttest::PdfText(lastFile, p));
        EXPECT_TRUE(page.contains(QStringLiteral("页码:%1").arg(p))) << p;
        EXPECT_TRUE(page.contains(NoSpace(QStringLiteral("查询条件：结帐日期为2024-06-12"))));
    }
    for (int i = 1; i <= 30; ++i)
        EXPECT_EQ(LinesWith(text, {QStringLiteral("流水号:%1").arg(100 + i), QStringLiteral("房间号:%1").arg(500 + i)})
                      .size(),
                  1)
            << i;
    EXPECT_EQ(LinesWith(text, FooterLine(150, 15, 165, 0, 165, 15)).size(), 2) << text.toStdString();
}

VEXO_HOTEL_DB_SUITE(JzUnitReports);
