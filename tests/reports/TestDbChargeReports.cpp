// The call-charge print-outs over the statistics and monthly work tables of the hand-counted month, on
// SQLite and PostgreSQL, printed to PDF and their totals read back: the charge list (totals above zero
// only), the list by account, the list grouped by department (the rows without one under an empty
// heading), and the monthly sheet of a month settled twice.
#include "tests/rating/MonthTestFixture.h"
#include "tests/reports/ReportTestSupport.h"

#include "core/UTmpTableMgr.h"
#include "rating/UHdReportLinks.h"
#include "reports/UPHuaFeiList.h"
#include "reports/UqvReportExport.h"

#include <QRegularExpression>
#include <QTemporaryDir>

using namespace monthtest;

class ChargeReports : public MonthDbTest {
protected:
    void TearDown() override
    {
        tables.DropAll();
        MonthDbTest::TearDown();
    }
    // Charge statistics of March 2024 for every phone user.
    void StatisticsOfMarch()
    {
        option.SetPeriod(At("2024-03-01 00:00:00"), At("2024-03-31 23:59:59"));
        option.CxTiaoJian = QStringLiteral("主叫号码包含全部电话      ");
        TFieldCompare all{"PhoneNum", QStringLiteral("主叫号码"), Cmp("like", "包含"), QStringLiteral("全部电话"),
                          true};
        ASSERT_EQ(RunHuaFeiTongJi(option, all, tables), 3);
        option.strOrderBy = "PhoneNum";
    }
    // The PDF's text, white space removed and compatibility forms folded ("￥" reads "¥", "：" reads ":").
    QString Pdf(TqvReport &report, const QString &name)
    {
        const QString file = dir.filePath(name + ".pdf");
        ExportReportToPdf(report, file);
        EXPECT_TRUE(rpttest::EveryPrintedTextIsFound(report, file)) << name.toStdString();
        rpttest::PdfToPng(file, QStringLiteral("charge-") + name + (Pg() ? "-pg" : ""));
        return rpttest::NoSpace(rpttest::PdfText(file));
    }
    static QString N(const char *text) { return rpttest::NoSpace(QString::fromUtf8(text)); }
    // The text of a PDF written by Pdf() as pdftotext gives it, white space removed, nothing folded.
    QString Raw(const QString &name) const
    {
        return rpttest::RawPdfText(dir.filePath(name + ".pdf")).remove(QRegularExpression(QStringLiteral("\\s")));
    }

    TDHCXOption option;
    TTmpTableMgr tables;
    QTemporaryDir dir;
};

TEST_P(ChargeReports, TheChargeListPrintsEveryPhoneAndTheTotalsAboveZero)
{
    RPT_REQUIRE_TOOL("pdftotext");
    StatisticsOfMarch();
    TPHuaFeiList report(nullptr, option);
    EXPECT_EQ(report.ReportTitle, "话费列表");
    // gj, gn, bd, ip, pt, sum: the domestic and local columns have no charges, so their totals are empty.
    EXPECT_EQ(report.TotalTexts(), QStringList({"￥35.00", "", "", "￥3.00", "￥3.50", "￥41.50"}));
    const QString text = Pdf(report, "list");
    for (const char *s : {"话费列表", "查询条件:", "主叫号码包含全部电话", "电话号码", "话费合计", "8001张三",
                          "8002李四", "8003王五", "￥39.50", "￥41.50", "￥35.00", "制表:"})
        EXPECT_TRUE(text.contains(N(s))) << s << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(N("￥0.00"))) << text.toStdString(); // zero cells and totals stay blank
    // 户 is drawn with the glyph of the door radical ⼾: the heads read as printed, nothing folded.
    EXPECT_TRUE(Raw("list").contains(QStringLiteral("用户名称"))) << Raw("list").toStdString();
}

TEST_P(ChargeReports, TheListByAccountAndTheListGroupedByDepartment)
{
    RPT_REQUIRE_TOOL("pdftotext");
    StatisticsOfMarch();
    option.strMasterField = "Dept";
    option.strMasterCaption = "部门名称";
    TPHuaFeiMasterDetail grouped(nullptr, option);
    ASSERT_EQ(grouped.Groups().size(), 2u);
    EXPECT_EQ(grouped.Groups()[0].Key, "");
    EXPECT_DOUBLE_EQ(grouped.Groups()[0].Total.sumMoney, 2);
    EXPECT_EQ(grouped.Groups()[1].Key, "前厅");
    EXPECT_DOUBLE_EQ(grouped.Groups()[1].Total.sumMoney, 39.5);
    const QString text = Pdf(grouped, "grouped");
    EXPECT_TRUE(text.contains(N("部门名称'话费明细表'"))) << text.toStdString();
    EXPECT_EQ(text.count(N("部门名称：")), 2) << text.toStdString();
    EXPECT_TRUE(text.contains(N("部门名称：前厅"))) << text.toStdString();
    for (const char *sum : {"￥2.00", "￥39.50"})
        EXPECT_TRUE(text.contains(N(sum))) << sum;
    EXPECT_FALSE(text.contains(N("￥41.50"))); // no grand total

    TFieldCompare accounts{"Account", QStringLiteral("帐号"), Cmp("like", "包含"), QStringLiteral("全部帐号"), true};
    ASSERT_EQ(RunZhangHaoTongJi(option, accounts, tables), 3);
    option.strOrderBy = "Account";
    TPHuaFeiList byAccount(nullptr, option, true);
    EXPECT_EQ(byAccount.TotalTexts().last(), "￥15.00");
    const QString list = Pdf(byAccount, "accounts");
    for (const char *s : {"帐号", "甲", "乙", "丙", "￥7.00", "￥8.00", "￥15.00"})
        EXPECT_TRUE(list.contains(N(s))) << s << "\n" << list.toStdString();
}

TEST_P(ChargeReports, TheMonthlySheetOfAMonthSettledTwice)
{
    RPT_REQUIRE_TOOL("pdftotext");
    RecomputeYueTongJiMonth(2024, 2);
    RecomputeYueTongJiMonth(2024, 3);
    RecomputeYueTongJiMonth(2024, 3);
    TYueJieSuanQuery q;
    q.Nian = 2024;
    q.Yue = 3;
    q.Field = "PhoneNum";
    q.FieldCaption = "主叫号码";
    q.CmpCode = 1;
    q.CmpCaption = "包含";
    q.Value = "全部电话";
    q.AllValues = true;
    TYueJieSuan first;
    option.strOrderBy = "PhoneNum";
    ASSERT_TRUE(RunYueJieSuanQuery(q, tables, option, first));
    TpHuaFeiYueTongJiBiao sheet(nullptr, option);
    EXPECT_EQ(sheet.ReportTitle, "月统计表");
    EXPECT_DOUBLE_EQ(sheet.Total().sumMoney, 48.5);
    const QString text = Pdf(sheet, "sheet");
    // sum, rent, allowance, last month's and this month's allowance left, due.
    for (const char *s : {"话费月统计表", "查询月份:2024年3月", "本月剩余补助", "8001张三", "8002李四", "￥48.50",
                          "￥20.00", "￥100.00", "￥74.00", "￥105.50", "￥0.00", "制表日期:"})
        EXPECT_TRUE(text.contains(N(s))) << s << "\n" << text.toStdString();
    // The condition keeps its lines: the settlement days (21 and 31 here) on one, the bounds of each day as
    // they are counted below it.
    const QStringList lines = rpttest::PdfText(dir.filePath("sheet.pdf")).split(QLatin1Char('\n'));
    const auto lineWith = [&](const char *part) {
        for (const QString &line : lines)
            if (rpttest::NoSpace(line).contains(N(part)))
                return rpttest::NoSpace(line);
        return QString();
    };
    EXPECT_TRUE(lineWith("查询月份").contains(N("结算日:21、31"))) << lines.join('\n').toStdString();
    EXPECT_FALSE(lineWith("查询月份").contains(N("起止时间"))) << lines.join('\n').toStdString();
    EXPECT_TRUE(lineWith("起止时间").contains(N("结算日21从2024-02-2100:00:00至2024-03-2023:59:59")))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(Raw("sheet").contains(QStringLiteral("用户名称"))) << Raw("sheet").toStdString();
}

// Every total of the charge print-outs is what its rows add up to as printed, to the fen, on paper and in
// a text export, each row's charges its calls as shown: half-fen calls (figures in AddHalfFenPhones) would
// otherwise print totals a fen or more below their calls.
TEST_P(ChargeReports, EveryTotalIsWhatItsPrintedRowsAddUpTo)
{
    RPT_REQUIRE_TOOL("pdftotext");
    AddHalfFenPhones();
    option.SetPeriod(At("2024-03-01 00:00:00"), At("2024-03-31 23:59:59"));
    option.CxTiaoJian = QStringLiteral("部门名称等于客房      ");
    TFieldCompare rooms{"Dept", QStringLiteral("部门名称"), Cmp("=", "等于"), QStringLiteral("客房"), false};
    ASSERT_EQ(RunHuaFeiTongJi(option, rooms, tables), 4);
    option.strOrderBy = "PhoneNum";
    // gj, gn, bd, ip, pt, sum: the rows 0.85 + 0.13 + 0.85 and so on.
    const QStringList totals = {"￥1.83", "￥1.11", "￥1.01", "￥1.35", "￥1.68", "￥6.98"};
    TPHuaFeiList list(nullptr, option);
    EXPECT_EQ(list.TotalTexts(), totals);
    const QString listText = Pdf(list, "halffen-list");
    for (const char *s : {"8101赵六￥0.85￥0.13￥0.34￥1.01￥0.67￥3.00", "8104周九￥0.13￥0.13"})
        EXPECT_TRUE(listText.contains(N(s))) << s << "\n" << listText.toStdString();
    EXPECT_TRUE(listText.contains(N("￥1.83￥1.11￥1.01￥1.35￥1.68￥6.98"))) << listText.toStdString();

    // Grouped by department: one group, its totals those of the list.
    option.strMasterField = "Dept";
    option.strMasterCaption = "部门名称";
    TPHuaFeiMasterDetail grouped(nullptr, option);
    ASSERT_EQ(grouped.Groups().size(), 1u);
    EXPECT_DOUBLE_EQ(grouped.Groups()[0].Total.sumMoney, 6.98);
    const QString groupedText = Pdf(grouped, "halffen-grouped");
    EXPECT_TRUE(groupedText.contains(N("￥1.83￥1.11￥1.01￥1.35￥1.68￥6.98"))) << groupedText.toStdString();

    // The monthly sheet: sum, rent, allowance, last month's and this month's allowance left, due.
    RecomputeYueTongJiMonth(2024, 3);
    TYueJieSuanQuery q{2024, 3, "Dept", QStringLiteral("部门名称"), 0, QStringLiteral("等于"), QStringLiteral("客房"),
                       false};
    TYueJieSuan first;
    ASSERT_TRUE(RunYueJieSuanQuery(q, tables, option, first));
    TpHuaFeiYueTongJiBiao sheet(nullptr, option);
    EXPECT_DOUBLE_EQ(sheet.Total().YingJiaoHuaFei, 18.14);
    const QString sheetText = Pdf(sheet, "halffen-sheet");
    const char *sheetRow = "8101赵六￥3.00￥10.01￥2.13￥0.33￥0.00￥10.55";
    const char *sheetTotals = "￥6.98￥15.27￥3.58￥24.60￥24.06￥18.14";
    EXPECT_TRUE(sheetText.contains(N(sheetRow))) << sheetText.toStdString();
    EXPECT_TRUE(sheetText.contains(N(sheetTotals))) << sheetText.toStdString();
    const QString file = dir.filePath("halffen-sheet.txt");
    ExportReport(sheet, TqvExportFormat::Text, file);
    QFile exported(file);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QString exportedText = rpttest::NoSpace(QString::fromUtf8(exported.readAll()));
    EXPECT_TRUE(exportedText.contains(N(sheetRow))) << exportedText.toStdString();
    EXPECT_TRUE(exportedText.contains(N(sheetTotals))) << exportedText.toStdString();
}

TEST_P(ChargeReports, TheLinksReachTheShowFunctions)
{
    InstallChargeReportLinks();
    const THdReportLinks &l = HdReportLinks();
    EXPECT_TRUE(l.PreviewHuaFeiList && l.PreviewHuaFeiListByAccount && l.PreviewHuaFeiMasterDetail &&
                l.PreviewHuaFeiMasterDetailByAccount && l.PreviewHuaFeiYueTongJiBiao);
    HdReportLinks() = THdReportLinks();
}

VEXO_RATING_DB_SUITE(ChargeReports);
