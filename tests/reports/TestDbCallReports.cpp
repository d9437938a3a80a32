// The call-record print-outs over a query's work table on SQLite and PostgreSQL, printed to PDF and read
// back: the list with its grand total, the grouped list with a total per group (calls without a group
// value kept under an empty heading), each total what its printed calls add up to, the statistics list,
// and an empty result.
#include "tests/rating/TestRatingDbFixture.h"
#include "tests/reports/ReportTestSupport.h"

#include "core/UTmpTableMgr.h"
#include "rating/UChaXunHuaDan.h"
#include "rating/UHdReportLinks.h"
#include "reports/UpHuaDanLieBiao.h"
#include "reports/UqvReportExport.h"

#include <QFile>
#include <QTemporaryDir>

using namespace ratingtest;

namespace {
// A text as the PDF read-back gives it (compatibility forms: "￥" reads "¥", "：" reads ":").
QString N(const char *text)
{
    return QString::fromUtf8(text).normalized(QString::NormalizationForm_KC);
}
} // namespace

// Seeds calls in two call tables, lets the query collect a day of them into a work table, and
// hands the reports the option that names this table. The option therefore has to be complete,
// grouping and order included, before a report is constructed from it.
class CallReports : public RatingDbTest {
protected:
    void SetUp() override
    {
        RatingDbTest::SetUp();
        // The base SetUp may have skipped or failed and still returned here, in which case there
        // is no database to insert into.
        if (IsSkipped() || HasFailure())
            return;
        // The four calls of 2024-03-04 make 1.25 + 0.20 + 0.35 + 2.50 = 4.30. By trunk that is
        // 1.25 for 01, 2.50 for 02 and 0.55 for the two calls without one.
        Call("gnhd", "8001", "801", "01", "02088889999", "2024-03-04 10:00:00", 1.25);
        Call("pthd", "8001", "801", "", "88886666", "2024-03-04 11:00:00", 0.2);
        // A null trunk, where the call before has an empty one. The grouped list must put both
        // into the same group.
        Call("pthd", "8002", "802", nullptr, "88886667", "2024-03-04 12:00:00", 0.35);
        Call("gnhd", "8002", "802", "02", "01062345678", "2024-03-04 13:00:00", 2.5);
        // If the date condition were lost, the total would be 13.30 instead of 4.30.
        Call("gnhd", "8003", "803", "02", "01062345679", "2024-03-06 13:00:00", 9.0); // another day
    }
    void TearDown() override
    {
        // The work tables are dropped first, while the base fixture has not yet been torn down.
        tables.DropAll();
        RatingDbTest::TearDown();
    }
    // Inserts one call. The table name is placed into the statement text, as SQL cannot bind it,
    // so callers pass fixed names only; the values that vary are bound.
    void Call(const char *table, const char *phone, const char *user, const char *trk, const char *number,
              const char *start, double money)
    {
        TqvSqlParams p;
        p.Add("PhoneNum", phone).Add("UserName", user).Add("callNum", number);
        // A null pointer becomes a null of string type, not an empty string, so the parameter
        // keeps a definite type on both backends.
        p.Add("Trk", trk ? QVariant(QString::fromLatin1(trk)) : QVariant(QMetaType(QMetaType::QString)), ftString);
        p.Add("start", At(QString::fromLatin1(start)), ftDateTime).Add("money", money, ftFloat);
        p.Add("BAccount", false, ftBoolean);
        Exec(QStringLiteral("insert into %1 (PhoneNum, UserName, Dept, AgreeNum, Account, BAccount, Trk, callNum, "
                            "callPlace, startDateTime, Duration, coefficient, callMoney) values (:PhoneNum, :UserName, "
                            "'客房部', '', '', :BAccount, :Trk, :callNum, '北京', :start, '00:01:05', '100%', :money)")
                 .arg(QLatin1String(table)),
             p);
    }
    // Runs the query of the query window: every phone on the day (2024-03-04 unless named).
    void QueryDay(const QString &value = QStringLiteral("全部电话"), const char *day = "2024-03-04 00:00:00")
    {
        TChaXunInput in;
        in.Field = "PhoneNum";
        in.FieldCaption = "主叫号码";
        in.CmpSymbol = "like";
        in.CmpCaption = "包含";
        in.Value = value;
        // Only the entry 全部电话 means every phone. Any other value, such as "nobody", is matched
        // against the phone number.
        in.AllEntry = value == QStringLiteral("全部电话");
        // Both ends are midnight of the same day, yet calls at 13:00 are expected in the result:
        // the period takes in the whole of its last day.
        in.From = At(QLatin1String(day));
        in.To = At(QLatin1String(day));
        // A refused input stops the test here, before the query runs on an option that was not
        // properly filled.
        RaiseIfRefused(BuildChaXunOption(in, option));
        RunChaXun(option, tables);
        // The reports take their row order from the option, so it is set before any of them is
        // built.
        option.strOrderBy = "startDateTime";
    }
    // Exports the report, checks that every text it printed can be found in the file, keeps a
    // picture per backend and returns the text for the test's own checks. The name must be unique
    // within a test, since it names both files.
    QString Pdf(TqvReport &report, const QString &name)
    {
        const QString file = dir.filePath(name + ".pdf");
        ExportReportToPdf(report, file);
        EXPECT_TRUE(rpttest::EveryPrintedTextIsFound(report, file)) << name.toStdString();
        rpttest::PdfToPng(file, QStringLiteral("callq-") + name + (Pg() ? "-pg" : ""));
        return rpttest::PdfText(file);
    }
    TDHCXOption option;
    TTmpTableMgr tables;
    QTemporaryDir dir;
};

TEST_P(CallReports, TheListPrintsEveryCallOfTheQueryAndItsTotal)
{
    RPT_REQUIRE_TOOL("pdftotext");
    QueryDay();
    TpHuaDanLieBiao report(nullptr, option);
    EXPECT_EQ(report.ReportTitle, "话单列表");
    // The total is available before anything is printed, and must leave out the 9.00 of the other
    // day.
    EXPECT_DOUBLE_EQ(report.Total(), 4.3);
    const QString text = Pdf(report, "list");
    const QString flat = rpttest::Squeeze(text);
    EXPECT_TRUE(flat.contains("话单列表")) << text.toStdString();
    EXPECT_TRUE(flat.contains(N("查询条件："))) << text.toStdString();
    EXPECT_TRUE(flat.contains("主叫号码包含全部电话")) << text.toStdString();
    for (const char *number : {"02088889999", "88886666", "88886667", "01062345678"})
        EXPECT_TRUE(flat.contains(QLatin1String(number))) << number;
    // This number differs from a printed one in its last digit only, so the search uses it in
    // full.
    EXPECT_FALSE(flat.contains("01062345679")); // the other day
    EXPECT_TRUE(flat.contains(N("￥4.30"))) << text.toStdString();
    EXPECT_TRUE(flat.contains(N("￥1.25"))) << text.toStdString();
    // The condition keeps its lines: the field and value on one, the period on a line of its own.
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Gives the first line containing the part, without white space, or an empty string if there
    // is none. The endsWith and startsWith checks below then fail for a missing line too.
    const auto lineWith = [&](const char *part) {
        for (const QString &line : lines)
            if (rpttest::NoSpace(line).contains(N(part)))
                return rpttest::NoSpace(line);
        return QString();
    };
    // Ending with the value shows that the period was not run on to the same line.
    EXPECT_TRUE(lineWith("主叫号码包含全部电话").endsWith(N("主叫号码包含全部电话"))) << text.toStdString();
    EXPECT_TRUE(lineWith("查询话单").startsWith(N("查询话单："))) << text.toStdString();
    EXPECT_TRUE(lineWith("起止时间").startsWith(N("起止时间：从2024-03-0400:00:00"))) << text.toStdString();
}

TEST_P(CallReports, TheGroupedListKeepsCallsWithoutAGroupValueUnderAnEmptyHeading)
{
    RPT_REQUIRE_TOOL("pdftotext");
    QueryDay();
    // Grouping is a matter of the report, not of the query: the work table stays as it is and only
    // the option changes.
    option.strMasterField = "Trk";
    option.strMasterCaption = "中继号";
    TPHuaDanMasterDetail report(nullptr, option);
    // Null and empty trunks make one group, first; every call is printed under some heading.
    ASSERT_EQ(report.Groups().size(), 3u);
    EXPECT_EQ(report.Groups()[0].first, "");
    // 0.20 from the empty trunk and 0.35 from the null one. Adding doubles may miss 0.55 by a tiny
    // amount, hence the tolerance.
    EXPECT_NEAR(report.Groups()[0].second, 0.55, 1e-9);
    EXPECT_EQ(report.Groups()[1].first, "01");
    EXPECT_NEAR(report.Groups()[1].second, 1.25, 1e-9);
    EXPECT_EQ(report.Groups()[2].first, "02");
    EXPECT_NEAR(report.Groups()[2].second, 2.5, 1e-9);
    const QString text = Pdf(report, "grouped");
    const QString flat = rpttest::Squeeze(text);
    EXPECT_TRUE(flat.contains("中继号'话单明细表'")) << text.toStdString();
    // The colon keeps the title out of the count, where a quote follows the caption. That leaves
    // one heading per group, the empty one included.
    EXPECT_EQ(flat.count("中继号:"), 3) << text.toStdString();
    for (const char *sum : {"￥0.55", "￥1.25", "￥2.50"})
        EXPECT_TRUE(flat.contains(N(sum))) << sum << text.toStdString();
    for (const char *number : {"88886666", "88886667"})
        EXPECT_TRUE(flat.contains(QLatin1String(number))) << number;
}

// Every total of the call lists is what its printed calls add up to, each to the fen, on paper and in a
// text export: calls of half a fen would otherwise print totals a few fen below their rows. The calls of
// 2024-03-07 and their charges as printed:
//   trunk 01: 0.845 0.125 0.335 1.005 0.665 → 0.85 + 0.13 + 0.34 + 1.01 + 0.67 = 3.00  (stored 2.975 → 2.98)
//   trunk 02: 0.845 0.125                   → 0.85 + 0.13                     = 0.98  (stored 0.97)
//   all                                                                         3.98  (stored 3.945)
TEST_P(CallReports, EveryTotalIsWhatItsPrintedCallsAddUpTo)
{
    RPT_REQUIRE_TOOL("pdftotext");
    // The calls alternate between the two tables, so a total is right only if the query has merged
    // both. No call from SetUp falls on this day.
    const struct {
        const char *table, *phone, *trk, *number, *start;
        double money;
    } calls[] = {{"gnhd", "8001", "01", "02088880001", "2024-03-07 09:00:00", 0.845},
                 {"pthd", "8001", "01", "88880002", "2024-03-07 09:10:00", 0.125},
                 {"gnhd", "8001", "01", "02088880003", "2024-03-07 09:20:00", 0.335},
                 {"pthd", "8001", "01", "88880004", "2024-03-07 09:30:00", 1.005},
                 {"gnhd", "8001", "01", "02088880005", "2024-03-07 09:40:00", 0.665},
                 {"gnhd", "8002", "02", "02088880006", "2024-03-07 10:00:00", 0.845},
                 {"pthd", "8002", "02", "88880007", "2024-03-07 10:10:00", 0.125}};
    for (const auto &c : calls)
        Call(c.table, c.phone, c.phone == QLatin1String("8001") ? "801" : "802", c.trk, c.number, c.start, c.money);
    QueryDay(QStringLiteral("全部电话"), "2024-03-07 00:00:00");
    // The expected totals hold for exactly these seven rows, so a different count ends the test
    // before they are compared.
    ASSERT_EQ(g_SqlFunc->CountRows(option.strTableName), 7);

    TpHuaDanLieBiao list(nullptr, option);
    // Rounding only the finished sum of 3.945 could give 3.95 at most; 3.98 is reached only by
    // rounding each call first.
    EXPECT_DOUBLE_EQ(list.Total(), 3.98);
    const QString listText = rpttest::Squeeze(Pdf(list, "halffen-list"));
    for (const char *s : {"02088880001", "￥0.85", "￥0.13", "￥0.34", "￥1.01", "￥0.67", "￥3.98"})
        EXPECT_TRUE(listText.contains(N(s))) << s << "\n" << listText.toStdString();
    const QString file = dir.filePath("halffen-list.txt");
    // The same report object is exported a second time. A total that went on adding from the first
    // run would show 7.96 here.
    ExportReport(list, TqvExportFormat::Text, file);
    QFile exported(file);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QString exportedText = rpttest::NoSpace(QString::fromUtf8(exported.readAll()));
    EXPECT_TRUE(exportedText.contains(N("￥3.98"))) << exportedText.toStdString();

    option.strMasterField = "Trk";
    option.strMasterCaption = "中继号";
    TPHuaDanMasterDetail grouped(nullptr, option);
    ASSERT_EQ(grouped.Groups().size(), 2u);
    EXPECT_EQ(grouped.Groups()[0].first, "01");
    // Both group totals, 3.00 and 0.98, add up to the 3.98 of the plain list, so the two
    // print-outs agree.
    EXPECT_DOUBLE_EQ(grouped.Groups()[0].second, 3.00);
    EXPECT_EQ(grouped.Groups()[1].first, "02");
    EXPECT_DOUBLE_EQ(grouped.Groups()[1].second, 0.98);
    const QString groupedText = rpttest::Squeeze(Pdf(grouped, "halffen-grouped"));
    for (const char *sum : {"￥3.00", "￥0.98"})
        EXPECT_TRUE(groupedText.contains(N(sum))) << sum << "\n" << groupedText.toStdString();
}

TEST_P(CallReports, AnEmptyResultStillPrintsOnePageWithAZeroTotal)
{
    RPT_REQUIRE_TOOL("pdftotext");
    // No seeded phone matches this value, so the work table exists but has no rows.
    QueryDay("nobody");
    TpHuaDanLieBiao report(nullptr, option);
    const QString file = dir.filePath("empty.pdf");
    ExportReportToPdf(report, file);
    EXPECT_EQ(rpttest::PdfPages(file), 1);
    const QString flat = rpttest::Squeeze(rpttest::PdfText(file));
    // The column heads must be printed even though no row follows them.
    EXPECT_TRUE(flat.contains("被叫号码"));
    EXPECT_TRUE(flat.contains(N("￥0.00"))) << flat.toStdString();
}

TEST_P(CallReports, TheStatisticsListPrintsABlockPerRow)
{
    RPT_REQUIRE_TOOL("pdftotext");
    // No query runs here. The work table is created and filled by hand, and since it comes from
    // the fixture's table manager, TearDown drops it as well.
    option.strTableName = tables.CreateTempTable("HdTongJi");
    option.strOrderBy = "PhoneNum";
    option.CxTiaoJian = "2024年3月";
    // One phone with 3.5 and 0.2 in two of the call kinds and their sum of 3.7, so the row's part
    // and total amounts can be told apart in the text.
    Exec(QStringLiteral(
             "insert into %1 (PhoneNum, UserName, Dept, gjCS, gjMoney, gnCS, gnMoney, bdCS, bdMoney, ipCS, "
             "ipMoney, ptCS, ptMoney, sumMoney) values ('8001', '801', '客房部', 0, 0, 2, 3.5, 0, 0, 0, 0, 1, "
             "0.2, 3.7)")
             .arg(option.strTableName),
         {});
    TPHuaDanSumList report(nullptr, option);
    const QString flat = rpttest::Squeeze(Pdf(report, "stat"));
    EXPECT_TRUE(flat.contains("话单统计列表"));
    // Either spacing is accepted, because the gap between caption and value in the extracted text
    // depends on the layout.
    EXPECT_TRUE(flat.contains("电话号码: 8001") || flat.contains("电话号码:8001")) << flat.toStdString();
    EXPECT_TRUE(flat.contains(N("￥3.50"))) << flat.toStdString();
    EXPECT_TRUE(flat.contains(N("￥3.70"))) << flat.toStdString();
}

TEST_P(CallReports, TheLinksReachTheShowFunctions)
{
    InstallCallReportLinks();
    // Checks only that the links are set; none of them is called.
    EXPECT_TRUE(HdReportLinks().PreviewHuaDanLieBiao);
    EXPECT_TRUE(HdReportLinks().PreviewHuaDanMasterDetail);
    EXPECT_TRUE(HdReportLinks().PreviewHuaDanSumListByAccount);
    // The links are global, so they are emptied again and later tests do not find them installed.
    HdReportLinks() = THdReportLinks();
}

VEXO_RATING_DB_SUITE(CallReports);
