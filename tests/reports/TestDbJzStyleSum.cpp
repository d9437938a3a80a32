// The settlement-style totals and the checked-out room list, rendered to PDF and read back: the day,
// month and all-time amounts per style (blank styles left out, zero amounts empty, the month's bounds
// both included), the work table dropped with the report; the rooms under a query option with their
// stays, each room's own count and total, the condition text on the first page only, and options with
// and without a period.
#include "core/UdmConnect.h"
#include "platform/db/UDbFormat.h"
#include "reports/UPJzStyleSum.h"
#include "reports/UpJieZhangKeFangMingXiList.h"
#include "reports/UqvReportExport.h"
#include "reports/Uqvreportmgr.h"
#include "tests/reports/ReportStayDbTest.h"
#include "tests/reports/ReportTestSupport.h"

#include <QRegularExpression>

namespace {

using rpttest::NoSpace;

using rpttest::Money;

// Puts settled stays into the test database, builds a report on them and searches the text of the
// exported PDF. Out writes the rows, the report object is constructed afterwards, Pdf exports it
// and PdfText turns the file back into text. The style report already holds its rows when its
// constructor returns, so the stays must be in place before that. Expected text mostly goes
// through NoSpace like the extracted text, so the gaps between columns do not matter. The suite
// runs once for each database backend it is given as parameter.
class CheckedOutReports : public ReportStayDbTest {
protected:
    // A checked-out stay with its charges; jzMoney is their sum.
    void Out(int djlsh, const QString &room, const QString &style, const char *jzTime, double zs, double dh = 0,
             double hf = 0, double qt = 0, const QString &member = QString())
    {
        StayRow s;
        s.djlsh = djlsh;
        s.room = room;
        s.jzStyle = style;
        // The insert sets only serial, room and style. The update below finds the row by djlsh
        // alone, so a test must not use the same serial twice.
        InsertStay(s, QStringLiteral("LvKeJieZhangJiLu"));
        TqvSqlParams p;
        p.Add("t", At(jzTime), ftDateTime).Add("zs", zs, ftCurrency).Add("dh", dh, ftCurrency);
        // The total is derived here, so a row's jzMoney cannot disagree with its four charges: 100
        // + 5 + 0 + 20 gives 125.
        p.Add("hf", hf, ftCurrency).Add("qt", qt, ftCurrency).Add("m", zs + dh + hf + qt, ftCurrency);
        p.Add("a", member, ftString).Add("d", djlsh, ftInteger);
        Exec("update LvKeJieZhangJiLu set jzTime = :t, zsFei = :zs, dhFei = :dh, hfFei = :hf, qtFei = :qt, "
             "jzMoney = :m, AgreementCode = :a where djlsh = :d",
             p);
    }
    QString Pdf(TqvReport &r, const QString &name)
    {
        const QString file = dir.filePath(name + QStringLiteral(".pdf"));
        ExportReportToPdf(r, file);
        // The picture's name carries "-pg" for a backend other than SQLite, so the runs of one
        // test on two backends do not overwrite each other's image.
        rpttest::PdfToPng(file, QStringLiteral("rpt-") + name +
                                    (GetParam() == CoreBackend::Sqlite ? QString() : QStringLiteral("-pg")));
        return file;
    }
    // googletest builds a new fixture for each test, so each gets its own directory, which is
    // removed with the PDFs in it when the fixture is destroyed.
    QTemporaryDir dir;
};

} // namespace

TEST_P(CheckedOutReports, StyleTotalsGiveTheDayTheMonthAndAllTime)
{
    RPT_REQUIRE_TOOL("pdftotext");
    Out(1, "101", QStringLiteral("现金"), "2024-03-15 10:00:00", 100, 5, 0, 20); // day, month, total: 125
    Out(2, "102", QStringLiteral("现金"), "2024-03-02 09:00:00", 200);           // month, total
    Out(3, "103", QStringLiteral("现金"), "2024-02-10 12:00:00", 50);            // total
    Out(4, "104", QStringLiteral("现金"), "2024-04-01 00:00:00", 10);            // next month's first moment
    Out(5, "105", QStringLiteral("信用卡"), "2024-01-05 08:00:00", 80);          // an earlier month only
    // Blank comes in two forms, spaces only here and a null string in the next stay. Both carry
    // 999, an amount no other stay or sum produces, so finding it in the text would show that a
    // blank style got through.
    Out(6, "106", QStringLiteral("   "), "2024-03-15 11:00:00", 999);            // blank: no row
    Out(7, "107", QString(), "2024-03-15 11:00:00", 999);
    Out(8, "108", QStringLiteral("挂帐"), "2024-03-01 00:00:00", 30, 0, 5); // the month's first moment

    // Kept outside the block below, because the table's name is still needed after the report has
    // been destroyed.
    QString table;
    {
        TPJzStyleSum report(nullptr, QDate(2024, 3, 15));
        table = report.TableName;
        EXPECT_TRUE(dmConnect->TableExists(table));
        EXPECT_EQ(report.ReportTitle, QStringLiteral("结帐方式统计表"));
        // One row each for 现金, 信用卡 and 挂帐, although seven stays with a time in or before March and
        // one in April were entered.
        ASSERT_EQ(report.table->rows.size(), 3u);
        const QString text = rpttest::PdfText(Pdf(report, QStringLiteral("jzstylesum")));
        const QString flat = NoSpace(text);
        for (const char *head : {"结帐方式统计表", "页码:1", "结帐日期：2024-03-15", "结帐方式", "当日结帐金额",
                                 "当月结帐金额", "结帐金额累计", "打印时间:", "操作员:系统管理员"})
            EXPECT_TRUE(flat.contains(NoSpace(QString::fromUtf8(head)))) << head;
        // 现金: day 125, month 125 + 200 + 10 = 335, total 385; 信用卡 only its total; 挂帐 month and total.
        EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("现金") + Money(125) + Money(335) + Money(385))))
            << text.toStdString();
        // The day and month cells are empty, so the single amount follows the style directly. The
        // lookahead rejects a second amount after it, which a plain search for the first one would
        // miss.
        EXPECT_TRUE(flat.contains(QRegularExpression(QStringLiteral("信用卡¥80\\.00(?!¥)")))) << text.toStdString();
        // 30 + 5 = 35 for the month and for all time. The stay is from the 1st, not the 15th, so
        // the day's cell adds no text.
        EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("挂帐") + Money(35) + Money(35)))) << text.toStdString();
        EXPECT_FALSE(flat.contains(NoSpace(Money(999))));
        // Day 125; month 335 + 35 = 370; all time 385 + 80 + 35 = 500.
        EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("合计:") + Money(125) + Money(370) + Money(500))))
            << text.toStdString();
    }
    // The block has ended and the report's destructor has run, so its work table must be gone.
    EXPECT_FALSE(dmConnect->TableExists(table));

    // The first day of April: the stay at 00:00:00 counts for the day and for both months.
    TPJzStyleSum april(nullptr, QDate(2024, 4, 1));
    const QString flat = NoSpace(rpttest::PdfText(Pdf(april, QStringLiteral("jzstylesum-april"))));
    // Only the stay of 10 falls on the day and in April. The all-time figure is again 385 (125 +
    // 200 + 50 + 10), as in the March report, so it does not depend on the report's date.
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("现金") + Money(10) + Money(10) + Money(385))))
        << flat.toStdString();
}

TEST_P(CheckedOutReports, StyleTotalsWithoutStaysPrintHeadsAndZeroSums)
{
    RPT_REQUIRE_TOOL("pdftotext");
    TPJzStyleSum report(nullptr, QDate(2024, 3, 15));
    EXPECT_TRUE(report.table->rows.empty());
    const QString flat = NoSpace(rpttest::PdfText(Pdf(report, QStringLiteral("jzstylesum-empty"))));
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("结帐方式 当日结帐金额 当月结帐金额 结帐金额累计"))));
    // The sum line prints its zeros as amounts, unlike the style rows, where a zero cell stays
    // empty.
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("合计:") + Money(0) + Money(0) + Money(0)))) << flat.toStdString();
}

TEST_P(CheckedOutReports, RoomListGroupsTheStaysByRoomWithEachRoomsTotals)
{
    RPT_REQUIRE_TOOL("pdftotext");
    Out(1, "101", QStringLiteral("现金"), "2024-03-05 10:00:00", 100);
    Out(2, "102", QStringLiteral("挂帐"), "2024-03-06 10:00:00", 80);
    // Serial 3 returns to room 101 after serial 2 went to 102, so plain serial order would split
    // the room's block. Its amount is 120 + 30 = 150.
    Out(3, "101", QStringLiteral("现金"), "2024-03-20 10:00:00", 120, 30);
    Out(4, "101", QStringLiteral("现金"), "2024-02-20 10:00:00", 500); // outside the period
    TSQLOption option;
    option.Condition = QStringLiteral(" jz.jzTime between :time1 and :time2 ");
    // Supplies the values for :time1 and :time2 in the condition. The text set next is written by
    // hand and has to be kept in step with these dates.
    option.SetPeriod(QDate(2024, 3, 1), QDate(2024, 3, 31));
    option.ConditionText = QStringLiteral("结帐时间 从 2024-03-01 00:00:00 至 2024-03-31 23:59:59");
    TPJieZhangKeFangMingXiList list(nullptr, option);
    EXPECT_EQ(list.ReportTitle, QStringLiteral("结帐客房明细表"));
    const QString text = rpttest::PdfText(Pdf(list, QStringLiteral("kefangmingxi")));
    const QString flat = NoSpace(text);
    for (const char *head : {"已结帐客房明细表", "页码:1", "查询条件:", "流水号", "结帐时间", "结帐金额", "接待对象",
                             "结帐单位", "结帐方式", "制表:系统管理员"})
        EXPECT_TRUE(flat.contains(NoSpace(QString::fromUtf8(head)))) << head;
    EXPECT_TRUE(flat.contains(NoSpace(option.ConditionText)));
    // Compares with the time the report itself recorded, so the check does not depend on the clock
    // when the test runs.
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("打印时间:") + QvDateTimeText(list.PrintTime))));
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("房间号:101"))));
    // One unbroken string covers both stays and the room's footer, so a stay of another room
    // between them would fail it. The total is 100 + 150 = 250.
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("1 2024-03-05 10:00:00 ￥100.00 散客 个人 现金 3 2024-03-20 "
                                                     "10:00:00 ￥150.00 散客 个人 现金 合计:￥250.00 纪录数:2"))))
        << text.toStdString();
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("房间号:102"))));
    EXPECT_TRUE(
        flat.contains(NoSpace(QStringLiteral("2 2024-03-06 10:00:00 ￥80.00 散客 个人 挂帐 合计:￥80.00 纪录数:1"))))
        << text.toStdString();
    EXPECT_FALSE(flat.contains(QStringLiteral("500.00")));
}

TEST_P(CheckedOutReports, RoomListWithoutAPeriodAndOverManyPages)
{
    RPT_REQUIRE_TOOL("pdftotext");
    // A condition without time parameters: only the named parameter is bound.
    for (int i = 1; i <= 40; ++i)
        Out(i, QString::number(300 + i), i % 2 ? QStringLiteral("现金") : QStringLiteral("挂帐"), "2024-03-05 10:00:00",
            10 * i);
    // The loop above leaves 20 现金 stays, the odd serials 1 to 39 in rooms 301 to 339, and 20 挂帐
    // stays that the condition must filter out.
    TSQLOption option;
    option.Condition = QStringLiteral(" jz.jzStyle = :value ");
    option.Params().Add(QStringLiteral("value"), QStringLiteral("现金"), ftString);
    option.ConditionText = QStringLiteral("结帐方式 等于 现金");
    TPJieZhangKeFangMingXiList list(nullptr, option);
    const QString file = Pdf(list, QStringLiteral("kefangmingxi-long"));
    // With a single page the loop below could not show that the condition text is missing from
    // later pages.
    ASSERT_GE(list.PageCount(), 2);
    for (int p = 1; p <= list.PageCount(); ++p) {
        const QString flat = NoSpace(rpttest::PdfText(file, p));
        EXPECT_TRUE(flat.contains(QStringLiteral("已结帐客房明细表页码:%1").arg(p))) << p;
        EXPECT_EQ(flat.contains(QStringLiteral("查询条件:")), p == 1) << p;
        EXPECT_FALSE(flat.contains(QStringLiteral("挂帐")));
    }
    const QString all = NoSpace(rpttest::PdfText(file));
    // Each room has one stay, so each of the 20 selected rooms closes with a count of 1.
    EXPECT_EQ(all.count(QStringLiteral("纪录数:1")), 20);
    EXPECT_TRUE(all.contains(NoSpace(QStringLiteral("房间号:339"))));
    // The last odd serial, 39, has room 300 + 39 and amount 10 * 39 = 390.
    EXPECT_TRUE(all.contains(NoSpace(QStringLiteral("39 2024-03-05 10:00:00 ￥390.00 散客 个人 现金 合计:￥390.00"))));
}

// TEST_P bodies run only for the parameter values an instantiation supplies; here these are the
// backends GetParam returns.
VEXO_HOTEL_DB_SUITE(CheckedOutReports);
