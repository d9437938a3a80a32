// The reception-object report over the house of MasterDetailReportSeed.h, rendered to PDF and read back:
// the checked-out form of a day lists the individual guests and each team with their stays and the
// reception object's totals (a team's room still in house marked "在住"), the in-house form lists
// everybody in house with the deposit left (a team's room already gone marked "已离店"); a day without
// check-outs prints only the heads; a long group runs over pages; two reports use their own work tables.
#include "core/UdmConnect.h"
#include "reports/UpJDDXMasterDetail.h"
#include "tests/reports/MasterDetailReportSeed.h"

using namespace mdseed;

namespace {

class JDDXReport : public MasterDetailReportTest {};

} // namespace

TEST_P(JDDXReport, CheckedOutFormListsTheDaysReceptionObjectsWithTheirStaysAndTotals)
{
    RPT_REQUIRE_TOOL("pdftotext");
    SeedHouse();
    TPJDDXMasterDetail report(nullptr, Day("2024-06-10"));
    EXPECT_EQ(report.ReportTitle, QStringLiteral("已结帐旅客接待对象明细"));
    EXPECT_EQ(report.Form, 1);
    EXPECT_EQ(report.Groups(), (std::vector<int>{0, 7}));
    EXPECT_NEAR(report.PageSizeMm().width(), 297, 0.01);
    EXPECT_NEAR(report.page.margins(QPageLayout::Millimeter).bottom(), 12, 0.01);
    const QString text = Render(report, QStringLiteral("jddx-out"));
    const QString flat = NoSpace(text);

    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("已结帐旅客 ‘接待对象明细表’页码:1")))) << text.toStdString();
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("查询条件：结帐日期为2024-06-10"))));
    for (const char *head : {"流水号", "房间号", "登记时间", "结帐时间", "房价/天", "天数.钟点", "住宿费", "电话费",
                             "换房费", "其它消费", "结帐金额", "押金", "应补金额"})
        EXPECT_TRUE(flat.contains(QString::fromUtf8(head))) << head;
    EXPECT_FALSE(flat.contains(QStringLiteral("剩余押金")));

    // The individual guests: no team number, time or member code, no team figures.
    const QStringList individuals = LinesWith(text, {QStringLiteral("接待对象:散客")});
    ASSERT_EQ(individuals.size(), 1) << text.toStdString();
    EXPECT_FALSE(individuals[0].contains(QStringLiteral("团队编号")));
    EXPECT_FALSE(individuals[0].contains(QStringLiteral("会员-协议")));
    EXPECT_EQ(LinesWith(text, {QStringLiteral("房间数:")}).size(), 1); // the team's only
    EXPECT_EQ(LinesWith(text, {QStringLiteral("5"), QStringLiteral("103"), QStringLiteral("2024-06-09 14:00:00"),
                               QStringLiteral("2024-06-10 12:00:00"), Money(60), Money(5), Money(65), Money(65)})
                  .size(),
              1);
    EXPECT_EQ(LinesWith(text, {QStringLiteral("9"), QStringLiteral("105"), QStringLiteral("2024-06-10 15:00:00"),
                               Money(40), Money(40), Money(40)})
                  .size(),
              1);
    // Stay 6 was checked out on another day.
    EXPECT_TRUE(LinesWith(text, {QStringLiteral("104")}).isEmpty());

    // The team: its figures, its room still in house marked "在住", no rebate caption.
    const QStringList team = LinesWith(text, {QStringLiteral("接待对象:会议团"), QStringLiteral("团队编号:7")});
    ASSERT_EQ(team.size(), 1);
    EXPECT_EQ(LinesWith(text, {QStringLiteral("房间数:2"), QStringLiteral("已结帐:1"), QStringLiteral("在住:1"),
                               QStringLiteral("结帐单位:团队"), QStringLiteral("结帐方式:现金")})
                  .size(),
              1);
    EXPECT_FALSE(flat.contains(QStringLiteral("已审核返点金额")));
    EXPECT_EQ(LinesWith(text, {QStringLiteral("3"), QStringLiteral("201"), QStringLiteral("在住"), Money(150)}).size(),
              1);
    EXPECT_EQ(
        LinesWith(text, {QStringLiteral("4"), QStringLiteral("202"), QStringLiteral("2024-06-10 11:00:00"), Money(80)})
            .size(),
        1);

    // Counts restart for each group; the totals are the reception object's own, the team's over both rooms.
    const QStringList counts = LinesWith(text, {QStringLiteral("记录数：")});
    ASSERT_EQ(counts.size(), 2);
    EXPECT_TRUE(NoSpace(counts[0]).contains(NoSpace(QStringLiteral("记录数：2住宿费合计")))) << counts[0].toStdString();
    EXPECT_TRUE(NoSpace(counts[1]).contains(NoSpace(QStringLiteral("记录数：2住宿费合计"))));
    EXPECT_TRUE(counts[0].contains(QStringLiteral("应补金额合计")));
    const QStringList totals = LinesWith(text, {Money(100), Money(5), Money(105), Money(105)});
    ASSERT_EQ(totals.size(), 1) << text.toStdString();
    EXPECT_EQ(NoSpace(totals[0]), NoSpace(Money(100) + Money(5) + Money(105) + Money(105)));
    EXPECT_EQ(LinesWith(text, {Money(230), Money(230), Money(230)}).size(), 1);
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("制表时间:"))));
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("制表:系统管理员"))));
}

TEST_P(JDDXReport, InHouseFormShowsConsumptionAndDepositLeftAndMarksRoomsAlreadyGone)
{
    RPT_REQUIRE_TOOL("pdftotext");
    SeedHouse();
    Exec("update RuZhuDengJi set LeftYaJin = YaJin - jzMoney");
    TPJDDXMasterDetail report(nullptr, At("2024-06-11 08:30:00"));
    EXPECT_EQ(report.ReportTitle, QStringLiteral("在住旅客接待对象明细"));
    EXPECT_EQ(report.Form, 0);
    EXPECT_EQ(report.Groups(), (std::vector<int>{0, 7}));
    const QString text = Render(report, QStringLiteral("jddx-in"));
    const QString flat = NoSpace(text);
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("在住旅客‘接待对象明细表’"))));
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("查询条件：所有在住旅客,查询时间:2024-06-11 08:30:00"))));
    for (const char *head : {"预计离店", "消费合计", "剩余押金", "剩余押金合计"})
        EXPECT_TRUE(flat.contains(QString::fromUtf8(head))) << head;
    EXPECT_FALSE(flat.contains(QStringLiteral("应补金额")));
    EXPECT_FALSE(flat.contains(QStringLiteral("结帐时间")));

    // Individuals: both in-house stays with their deposit left, the group's figures.
    EXPECT_EQ(LinesWith(text, {QStringLiteral("101"), Money(100), Money(10), Money(110), Money(50), Money(-60)}).size(),
              1)
        << text.toStdString();
    EXPECT_EQ(LinesWith(text, {QStringLiteral("102"), Money(200), Money(200), Money(-200)}).size(), 1);
    EXPECT_EQ(LinesWith(text, {Money(300), Money(10), Money(310), Money(50), Money(-260)}).size(), 1);
    // The team: the in-house room and the room already gone.
    EXPECT_EQ(LinesWith(text, {QStringLiteral("202"), QStringLiteral("已离店"), Money(80)}).size(), 1);
    EXPECT_EQ(LinesWith(text, {QStringLiteral("201"), Money(150)}).size(), 1);
    EXPECT_EQ(LinesWith(text, {Money(230), Money(230), Money(-230)}).size(), 1);
    const QStringList counts = LinesWith(text, {QStringLiteral("记录数：")});
    ASSERT_EQ(counts.size(), 2);
    EXPECT_TRUE(NoSpace(counts[0]).contains(NoSpace(QStringLiteral("记录数：2"))));
    EXPECT_TRUE(NoSpace(counts[1]).contains(NoSpace(QStringLiteral("记录数：2"))));
}

TEST_P(JDDXReport, NobodyPrintsOnlyTheHeadsAndALongGroupRunsOverPages)
{
    RPT_REQUIRE_TOOL("pdftotext");
    SetPolicy(0);
    {
        // Nobody in house, nobody checked out that day.
        TPJDDXMasterDetail in(nullptr, At("2024-06-11 08:30:00"));
        const QString text = Render(in, QStringLiteral("jddx-empty-in"));
        EXPECT_TRUE(in.Groups().empty());
        EXPECT_EQ(in.PageCount(), 1);
        EXPECT_TRUE(NoSpace(text).contains(NoSpace(QStringLiteral("查询条件：所有在住旅客"))));
        EXPECT_TRUE(NoSpace(text).contains(NoSpace(QStringLiteral("制表时间:"))));
        EXPECT_FALSE(text.contains(QStringLiteral("接待对象:")));
        EXPECT_FALSE(text.contains(QStringLiteral("记录数")));
        TPJDDXMasterDetail out(nullptr, Day("2024-06-11"));
        EXPECT_FALSE(Render(out, QStringLiteral("jddx-empty-out")).contains(QStringLiteral("接待对象:")));
    }

    for (int i = 1; i <= 45; ++i)
        Stay({100 + i, 0, QByteArray::number(500 + i).constData(), "个人", 10, 0, "2024-06-12 10:00:00"},
             "LvKeJieZhangJiLu");
    TPJDDXMasterDetail report(nullptr, Day("2024-06-12"));
    const QString text = Render(report, QStringLiteral("jddx-long"));
    ASSERT_GE(report.PageCount(), 2);
    for (int p = 1; p <= report.PageCount(); ++p) {
        const QString page = NoSpace(rpttest::PdfText(lastFile, p));
        EXPECT_TRUE(page.contains(QStringLiteral("页码:%1").arg(p))) << p;
        EXPECT_TRUE(page.contains(NoSpace(QStringLiteral("制表时间:"))));
        EXPECT_EQ(page.contains(NoSpace(QStringLiteral("查询条件："))), p == 1);
    }
    for (int i = 1; i <= 45; ++i)
        EXPECT_EQ(LinesWith(text, {QString::number(100 + i), QString::number(500 + i)}).size(), 1) << i;
    const QString last = rpttest::PdfText(lastFile, report.PageCount());
    EXPECT_EQ(LinesWith(last, {QStringLiteral("记录数：45")}).size(), 1);
    EXPECT_EQ(LinesWith(last, {Money(450), Money(450), Money(450)}).size(), 1);
}

TEST_P(JDDXReport, EachReportHasItsOwnWorkTablesDroppedWithIt)
{
    SeedHouse();
    auto first = std::make_unique<TPJDDXMasterDetail>(nullptr, Day("2024-06-10"));
    auto second = std::make_unique<TPJDDXMasterDetail>(nullptr, At("2024-06-11 08:30:00"));
    EXPECT_NE(first->MasterTable, second->MasterTable);
    EXPECT_NE(first->DetailTable, second->DetailTable);
    const QString master = first->MasterTable, detail = first->DetailTable;
    EXPECT_TRUE(dmConnect->TableExists(master));
    EXPECT_TRUE(dmConnect->TableExists(detail));
    first.reset();
    EXPECT_FALSE(dmConnect->TableExists(master));
    EXPECT_FALSE(dmConnect->TableExists(detail));
    EXPECT_TRUE(dmConnect->TableExists(second->MasterTable));

    // A failing statement raises from the constructor.
    TSQLOption bad = Day("2024-06-10");
    bad.Condition = QStringLiteral(" jz.NoSuchColumn = 1 ");
    EXPECT_THROW(TPJDDXMasterDetail(nullptr, bad), Exception);
}

VEXO_HOTEL_DB_SUITE(JDDXReport);
