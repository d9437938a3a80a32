// The business-hall and phone-user print-outs on SQLite and PostgreSQL, printed to PDF and read back: the
// statistics sheet of a night shift with its count and total, the receipt and its stub of one record (a
// zero charge still printed through the mask), and the phone-user list in number order with the port
// column printed only in the call-billing edition.
#include "tests/rating/TestRatingDbFixture.h"
#include "tests/rating/YytSeed.h"
#include "tests/reports/ReportTestSupport.h"

#include "core/UTmpTableMgr.h"
#include "platform/db/UADODataSet.h"
#include "rating/UDHCXOption.h"
#include "rating/URatingDataSets.h"
#include "rating/UYYTTongJi.h"
#include "reports/UpYingYeTing.h"
#include "reports/UqvReportExport.h"

#include <QTemporaryDir>

using namespace ratingtest;

namespace {
QString Squeezed(const char *text)
{
    return rpttest::NoSpace(QString::fromUtf8(text));
}
} // namespace

class HallReports : public RatingDbTest {
protected:
    void SetUp() override
    {
        RatingDbTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        yytseed::Seed();
    }
    void TearDown() override
    {
        tables.DropAll();
        RatingDbTest::TearDown();
    }
    // The report as PDF, read back without white space.
    QString Pdf(TqvReport &report, const QString &name)
    {
        const QString file = dir.filePath(name + ".pdf");
        ExportReportToPdf(report, file);
        pages = rpttest::PdfPages(file);
        rpttest::PdfToPng(file, QStringLiteral("hall-") + name + (Pg() ? "-pg" : ""));
        // The CJK font shares the glyph of 户 with its variant 戶, which the read-back names.
        text = rpttest::PdfText(file).replace(QChar(u'戶'), QChar(u'户'));
        return rpttest::NoSpace(text);
    }
    TTmpTableMgr tables;
    QTemporaryDir dir;
    QString text;
    int pages = 0;
};

TEST_P(HallReports, TheStatisticsSheetPrintsTheNightShiftSummaryWithItsCountAndTotal)
{
    RPT_REQUIRE_TOOL("pdftotext");
    TYYTTongJiInput in;
    in.Operator = QStringLiteral("所有操作员");
    in.AllOperators = true;
    in.Mode = TYYTTongJiMode::Shift;
    in.Day = QDate(2024, 3, 4);
    in.ShiftFrom = QTime(20, 0);
    in.ShiftTo = QTime(8, 0);
    TDHCXOption option;
    const TYYTTongJiResult r = RunYYTTongJi(in, tables, option);
    ASSERT_EQ(r.Count, 3);
    TpYingYeTingTongJi report(nullptr, option);
    EXPECT_EQ(report.ReportTitle, "营业厅话费统计");
    const QString flat = Pdf(report, "statistics");
    EXPECT_EQ(pages, 1);
    for (const char *line :
         {"营业厅话费统计", "操作员:所有操作员", "统计方式:当班统计",
          "当班时间:从2024-03-0420:00:00至2024-03-0508:00:00", "话单数:3", "话费合计:￥5.40", "制表时间:", "制表:"})
        EXPECT_TRUE(flat.contains(Squeezed(line))) << line << "\n" << text.toStdString();
    // Each part of the summary is a line of its own, in order.
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (!rpttest::NoSpace(line).isEmpty())
            lines << rpttest::NoSpace(line);
    const int count = lines.indexOf(Squeezed("话单数:3"));
    ASSERT_GE(count, 0) << text.toStdString();
    EXPECT_EQ(lines.value(count + 1), Squeezed("话费合计:￥5.40")) << text.toStdString();
    EXPECT_EQ(lines.value(count - 1), Squeezed("当班时间:从2024-03-0420:00:00至2024-03-0508:00:00"))
        << text.toStdString();
}

TEST_P(HallReports, TheReceiptAndItsStubPrintTheCurrentRecordOnly)
{
    RPT_REQUIRE_TOOL("pdftotext");
    g_SqlFunc->ExecSql("insert into YinYeTingHD (LSH, CZY, PhoneNum, UserName, callNum, callPlace, startDateTime, "
                       "Duration, coefficient, callMoney) values (8, '张三', '8801', '营业厅8801', '88886666', "
                       "'本地', '2024-03-05 09:00:00', '00:00:20', '100%', 0)");
    // A charge as the lists show it, rounded once: 0.33495 is 0.33.
    TqvSqlParams p;
    p.Add("money", 0.33495, ftFloat);
    g_SqlFunc->ExecSql("insert into YinYeTingHD (LSH, CZY, PhoneNum, UserName, callNum, callPlace, startDateTime, "
                       "Duration, coefficient, callMoney) values (9, '张三', '8801', '营业厅8801', '88886666', "
                       "'本地', '2024-03-05 10:00:00', '00:00:20', '100%', :money)",
                       p);
    struct Case {
        int lsh;
        const char *money, *start;
    };
    for (const Case &c : {Case{5, "￥3.40", "2024-03-0423:30:00"}, Case{8, "￥0.00", "2024-03-0509:00:00"},
                          Case{9, "￥0.33", "2024-03-0510:00:00"}}) {
        SCOPED_TRACE(c.lsh);
        TADOQuery q(dmConnect->ADOConnection.get());
        q.SQL.SetText(" select * from YinYeTingHD order by LSH ");
        q.Open();
        ASSERT_TRUE(q.Locate("LSH", c.lsh));
        TpYYTLiuShuiHuaDan report(nullptr, &q);
        EXPECT_EQ(report.ReportTitle, "营业厅流水话单");
        ASSERT_EQ(report.table->rows.size(), 1u);
        const QString flat = Pdf(report, QStringLiteral("receipt-%1").arg(c.lsh));
        EXPECT_EQ(pages, 1);
        EXPECT_TRUE(flat.contains(Squeezed("营业厅话费收据"))) << text.toStdString();
        EXPECT_TRUE(flat.contains(Squeezed("营业厅话费存根"))) << text.toStdString();
        // Both halves carry the record.
        EXPECT_EQ(flat.count(Squeezed("流水号:") + QString::number(c.lsh)), 2) << text.toStdString();
        EXPECT_EQ(flat.count(Squeezed(c.money)), 2) << text.toStdString();
        EXPECT_EQ(flat.count(Squeezed(c.start)), 2) << text.toStdString();
        EXPECT_EQ(flat.count(Squeezed("打印时间:")), 2);
        // No other record is printed.
        EXPECT_FALSE(flat.contains(Squeezed("流水号:4")));
        q.Close();
    }
}

TEST_P(HallReports, ThePhoneUserListPrintsEveryUserInNumberOrderAndThePortOnlyForCallBilling)
{
    RPT_REQUIRE_TOOL("pdftotext");
    struct Row {
        const char *phone, *name;
        int port;
        double rent;
    };
    const Row rows[] = {{"8302", "三零二", 42, 30}, {"8101", "一零一", 17, 0}, {"8205", "二零五", 29, 12.5}};
    for (const Row &r : rows) {
        TPhoneUser u = User(QLatin1String(r.phone), QString::fromUtf8(r.name), QStringLiteral("客房部"), "");
        InsertUser(u);
        TqvSqlParams p;
        p.Add("PortNum", r.port, ftInteger).Add("YueZuJin", r.rent, ftFloat).Add("PhoneNum", QLatin1String(r.phone));
        g_SqlFunc->ExecSql(
            "update JiXiangPeiZhi set PortNum = :PortNum, YueZuJin = :YueZuJin where PhoneNum = :PhoneNum", p);
    }
    TPhoneUser format;
    const auto users = NewPhoneUserTable(format); // the phone-user window's table
    users->Open();
    users->Last();
    {
        TpYongHuLieBiao report(users.get());
        EXPECT_EQ(report.ReportTitle, "电话用户列表");
        const QString flat = Pdf(report, "users");
        EXPECT_EQ(users->FieldByName("PhoneNum")->AsString(), "8302"); // the table's row stays
        for (const char *head :
             {"电话用户列表", "电话号码", "用户名称", "部门名称", "端口号", "月租金", "月补助", "计费方式", "页码:1"})
            EXPECT_TRUE(flat.contains(Squeezed(head))) << head << "\n" << text.toStdString();
        const int a = flat.indexOf("8101"), b = flat.indexOf("8205"), c = flat.indexOf("8302");
        EXPECT_TRUE(a >= 0 && a < b && b < c) << text.toStdString();
        EXPECT_TRUE(flat.contains(Squeezed("8101一零一客房部17"))) << text.toStdString();
        EXPECT_TRUE(flat.contains(Squeezed("8302三零二客房部42"))) << text.toStdString();
    }
    app->ClearEditionFlags(); // not the call-billing edition: the head stays, the ports go
    TpYongHuLieBiao report(users.get());
    const QString flat = Pdf(report, "users-noport");
    EXPECT_TRUE(flat.contains(Squeezed("端口号")));
    EXPECT_FALSE(flat.contains(Squeezed("客房部17"))) << text.toStdString();
    EXPECT_FALSE(flat.contains(Squeezed("客房部42"))) << text.toStdString();
    users->Close();
}

VEXO_RATING_DB_SUITE(HallReports);
