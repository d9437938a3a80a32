// The deposit-style and payment-style print-outs over seeded deposits and payments: the detail lists of
// one day grouped by style with each style's sum (team entries with their team number, single guests with
// their serial number, the day's bounds both included), the summaries' day, month and all-time sums with
// their totals, an empty day, entries without a style, and the work tables dropped with the reports.
#include "hotel/UFuKuanJiLu.h"
#include "reports/UPFuKuanStyleMingXi.h"
#include "reports/UPFuKuanStyleSum.h"
#include "reports/UPYaJinStyleMingXi.h"
#include "reports/UPYaJinStyleSum.h"
#include "reports/UqvReportExport.h"
#include "reports/Uqvreportmgr.h"
#include "tests/reports/ReportStayDbTest.h"
#include "tests/reports/ReportTestSupport.h"

#include <QRegularExpression>

namespace {

using rpttest::NoSpace;

// Deposits and payments lie in two tables with different column names but carry the same facts.
// The two insert helpers share one parameter list, so one seed and one set of expected sums serve
// both kinds of report.
class StyleReports : public ReportStayDbTest {
protected:
    // An entry belongs either to a team or to a single guest, and the number that does not apply
    // is passed as 0. Reception object and cashier are fixed, so the expected print lines can be
    // written out as plain text.
    void Deposit(int djlsh, int team, const QString &style, double money, const char *at)
    {
        TqvSqlParams p;
        p.Add("d", djlsh, ftInteger).Add("t", team, ftInteger).Add("s", style, ftString);
        p.Add("m", money, ftCurrency).Add("at", At(at), ftDateTime);
        Exec("insert into YaJinJiLu (djlsh, Tuandui_id, JDDX, YaJin, PayStyle, djYuan, RegTime) values "
             "(:d, :t, '会议团', :m, :s, '收银员', :at)",
             p);
    }
    // The same as Deposit for the payments table, where the team column is spelled TuanduiId,
    // without the underscore.
    void Payment(int djlsh, int team, const QString &style, double money, const char *at)
    {
        TqvSqlParams p;
        p.Add("d", djlsh, ftInteger).Add("t", team, ftInteger).Add("s", style, ftString);
        p.Add("m", money, ftCurrency).Add("at", At(at), ftDateTime);
        Exec("insert into FuKuanJiLu (djlsh, TuanduiId, JDDX, FuKuanMoney, FuKuanStyle, CaoZuoYuan, DengJiTime) values "
             "(:d, :t, '会议团', :m, :s, '收银员', :at)",
             p);
    }

    // The same figures as deposits or as payments.
    template <class Add> void Seed(Add add)
    {
        // Cash on the 10th is 1000+500 = 1500. The month adds 200 and 30 to make 1730, and the 70
        // of April brings all time to 1800.
        add(0, 7, QStringLiteral("现金"), 1000, "2024-05-10 23:59:59"); // a team, the day's last second
        add(51, 0, QStringLiteral("现金"), 500, "2024-05-10 09:00:00");
        add(52, 0, QStringLiteral("现金"), 200, "2024-05-11 00:00:00"); // the next day
        add(53, 0, QStringLiteral("现金"), 70, "2024-04-30 10:00:00");
        add(54, 0, QStringLiteral("现金"), 30, "2024-06-01 00:00:00"); // the month's upper bound
        add(55, 0, QStringLiteral("信用卡"), 300, "2024-05-10 10:00:00");
        add(56, 0, QStringLiteral("信用卡"), -100, "2024-05-10 11:00:00"); // stored negative
        add(57, 0, QString(), 60, "2024-05-10 12:00:00");
        add(58, 0, QStringLiteral("支票"), 40, "2024-03-01 12:00:00");
    }

    // Exports the report and returns the text of all its pages without white space, so expected
    // texts have to go through NoSpace too. The file is overwritten when a name is used again,
    // which does no harm because the text is read at once.
    QString Pdf(TqvReport &report, const QString &name)
    {
        const QString file = dir.filePath(name + QStringLiteral(".pdf"));
        ExportReportToPdf(report, file);
        // The images are rendered for one backend only.
        if (GetParam() == CoreBackend::Sqlite)
            rpttest::PdfToPng(file, QStringLiteral("rpt-style-") + name);
        return NoSpace(rpttest::PdfText(file));
    }
    QTemporaryDir dir;
};

// What differs between the two detail lists: the title, the line with the query condition, the
// name given to entries without a style, and the label in front of each style.
struct DetailCase {
    bool deposits;
    const char *title, *condition, *noStyle, *styleLabel;
};

} // namespace

TEST_P(StyleReports, DetailListsTheDaysEntriesByStyleWithEachStylesSum)
{
    RPT_REQUIRE_TOOL("pdftotext");
    // In the condition line the start at midnight prints as a bare date, while the end prints with
    // its time.
    const DetailCase cases[] = {{true, "押金方式明细表", "查询条件:登记时间从2024-05-10至2024-05-1023:59:59的押金记录",
                                 "未指定押金方式", "押金方式："},
                                {false, "结帐后付款方式明细表",
                                 "查询条件:登记时间从2024-05-10至2024-05-1023:59:59的付款记录", "未指定付款方式",
                                 "付款方式："}};
    // The payments come second, so their rows are still in the table for the check after the loop.
    for (const DetailCase &c : cases) {
        SCOPED_TRACE(c.title);
        // Both turns run in the same database, so the tables are emptied before each seeding.
        Exec("delete from YaJinJiLu");
        Exec("delete from FuKuanJiLu");
        if (c.deposits)
            Seed([&](int d, int t, const QString &s, double m, const char *at) { Deposit(d, t, s, m, at); });
        else
            Seed([&](int d, int t, const QString &s, double m, const char *at) { Payment(d, t, s, m, at); });
        // The end is the last second of the day, exactly the time of the team's entry, which shows
        // that the upper bound is included.
        const QDateTime from = At("2024-05-10 00:00:00"), to = At("2024-05-10 23:59:59");
        // The styles and the table name are members of the two concrete classes. They are copied
        // out before the report is moved into the common base pointer, through which they can no
        // longer be reached.
        std::unique_ptr<TqvReport> r;
        QStringList styles;
        QString table;
        if (c.deposits) {
            auto d = std::make_unique<TPYaJinStyleMingXi>(nullptr, from, to);
            styles = d->Styles;
            table = d->WorkTableName;
            r = std::move(d);
        } else {
            auto p = std::make_unique<TPFuKuanStyleMingXi>(nullptr, from, to);
            styles = p->Styles;
            table = p->WorkTableName;
            r = std::move(p);
        }
        // Both lists are sorted because only the set of styles matters here. 支票 must not be in it:
        // its single entry dates from March.
        styles.sort();
        QStringList want = {QStringLiteral("信用卡"), QStringLiteral("现金"), QString::fromUtf8(c.noStyle)};
        want.sort();
        EXPECT_EQ(styles, want);
        const QString flat = Pdf(*r, c.deposits ? QStringLiteral("yj-detail") : QStringLiteral("fk-detail"));
        EXPECT_TRUE(flat.contains(NoSpace(QString::fromUtf8(c.title)))) << flat.toStdString();
        EXPECT_TRUE(flat.contains(NoSpace(QString::fromUtf8(c.condition)))) << flat.toStdString();
        const QString label = QString::fromUtf8(c.styleLabel);
        // 现金: the single guest first (serial 51, no team number), then team 7 (no serial number).
        EXPECT_TRUE(flat.contains(NoSpace(label + QStringLiteral("现金")))) << flat.toStdString();
        // A detail row runs number, reception object, cashier, time and amount. A single guest
        // shows the serial number.
        EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("51会议团收银员2024-05-1009:00:00￥500.00"))))
            << flat.toStdString();
        // The same layout for a team entry, led by the team number 7 since its serial number is 0.
        EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("7会议团收银员2024-05-1023:59:59￥1,000.00"))))
            << flat.toStdString();
        EXPECT_FALSE(flat.contains(NoSpace(QStringLiteral("2024-05-1100:00:00")))); // the next day's first second
        EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("合计：￥1,500.00"))));
        EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("合计：￥200.00")))); // 300 - 100
        // The heads of the columns follow directly after the label of a group, so this match shows
        // that the entries without a style form a group of their own.
        EXPECT_TRUE(flat.contains(NoSpace(label + QString::fromUtf8(c.noStyle) + QStringLiteral("流水号"))));
        EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("合计：￥60.00"))));
        EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("页数:1"))));
        // The work table lives exactly as long as the report. It is there after the export and
        // must be gone once reset() has destroyed the report.
        EXPECT_TRUE(dmConnect->TableExists(table));
        r.reset();
        EXPECT_FALSE(dmConnect->TableExists(table));
    }
    // The style of an entry without one is stored.
    EXPECT_EQ(Int("select count(*) from FuKuanJiLu where FuKuanStyle = '未指定付款方式'"), 1);
}

TEST_P(StyleReports, SummaryGivesDayMonthAndAllTimeSumsPerStyle)
{
    RPT_REQUIRE_TOOL("pdftotext");
    for (bool deposits : {true, false}) {
        SCOPED_TRACE(deposits);
        Exec("delete from YaJinJiLu");
        Exec("delete from FuKuanJiLu");
        if (deposits)
            Seed([&](int d, int t, const QString &s, double m, const char *at) { Deposit(d, t, s, m, at); });
        else
            Seed([&](int d, int t, const QString &s, double m, const char *at) { Payment(d, t, s, m, at); });
        // Both summaries are checked through the base class, since the rows of their table are
        // reached the same way.
        std::unique_ptr<TqvReport> r;
        if (deposits)
            r = std::make_unique<TPYaJinStyleSum>(nullptr, QDate(2024, 5, 10));
        else
            r = std::make_unique<TPFuKuanStyleSum>(nullptr, QDate(2024, 5, 10));
        // Hand-computed per style: day, month (May 1st 00:00 to June 1st 00:00, both included), all time.
        const QString noStyle = deposits ? QStringLiteral("未指定押金方式") : QStringLiteral("未指定付款方式");
        // The day's column for 支票 is 0, not missing: a style is listed as soon as it has an entry
        // at any time.
        std::map<QString, std::vector<double>> want = {{QStringLiteral("现金"), {1500, 1730, 1800}},
                                                       {QStringLiteral("信用卡"), {200, 200, 200}},
                                                       {noStyle, {60, 60, 60}},
                                                       {QStringLiteral("支票"), {0, 0, 40}}};
        std::map<QString, std::vector<double>> got;
        // Column 0 is the style and columns 1 to 3 are the sums for day, month and all time. The
        // map makes the comparison independent of the row order, and whole amounts compare exactly
        // as doubles.
        for (const auto &row : r->table->rows)
            got[row[0].toString()] = {row[1].toDouble(), row[2].toDouble(), row[3].toDouble()};
        EXPECT_EQ(got, want);
        const QString flat = Pdf(*r, deposits ? QStringLiteral("yj-sum") : QStringLiteral("fk-sum"));
        if (deposits) {
            // A zero sum prints empty in a style's row, so 支票 is followed at once by its 40. The
            // totals are 1500+200+60 = 1760 for the day, 1730+200+60 = 1990 for the month and
            // 1800+200+60+40 = 2100 for all time.
            for (const char *s :
                 {"押金方式统计表（2024-05-10）", "押金支付方式当日押金当月押金押金累计",
                  "现金￥1,500.00￥1,730.00￥1,800.00", "支票￥40.00", "合计:￥1,760.00￥1,990.00￥2,100.00"})
                EXPECT_TRUE(flat.contains(NoSpace(QString::fromUtf8(s)))) << s << "\n" << flat.toStdString();
        } else {
            for (const char *s :
                 {"结帐后付款方式统计表（2024-05-10）", "支付方式当日付款当月付款付款累计",
                  "现金￥1,500.00￥1,730.00￥1,800.00", "支票￥40.00", "合计:￥1,760.00￥1,990.00￥2,100.00"})
                EXPECT_TRUE(flat.contains(NoSpace(QString::fromUtf8(s)))) << s << "\n" << flat.toStdString();
        }
    }
}

TEST_P(StyleReports, ADayWithoutEntriesPrintsNoGroupsButTheSummaryListsEveryStyle)
{
    RPT_REQUIRE_TOOL("pdftotext");
    // The only entry is one day before the day asked for, yet in the same month. The detail lists
    // must leave it out and the summaries must still find it.
    Deposit(51, 0, QStringLiteral("现金"), 500, "2024-05-09 09:00:00");
    Payment(51, 0, QStringLiteral("现金"), 500, "2024-05-09 09:00:00");
    const QDateTime from = At("2024-05-10 00:00:00"), to = At("2024-05-10 23:59:59");
    TPYaJinStyleMingXi yj(nullptr, from, to);
    TPFuKuanStyleMingXi fk(nullptr, from, to);
    for (TqvReport *r : {static_cast<TqvReport *>(&yj), static_cast<TqvReport *>(&fk)}) {
        const QString flat = Pdf(*r, QStringLiteral("none"));
        EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("查询条件:登记时间从2024-05-10至2024-05-1023:59:59"))));
        // The column heads and the sum belong to a style's group. Without entries there is no
        // group, and only the title and the condition remain.
        EXPECT_FALSE(flat.contains(NoSpace(QStringLiteral("流水号"))));
        EXPECT_FALSE(flat.contains(NoSpace(QStringLiteral("合计"))));
    }
    TPYaJinStyleSum yjSum(nullptr, QDate(2024, 5, 10));
    TPFuKuanStyleSum fkSum(nullptr, QDate(2024, 5, 10));
    for (TqvReport *r : {static_cast<TqvReport *>(&yjSum), static_cast<TqvReport *>(&fkSum)}) {
        const QString flat = Pdf(*r, QStringLiteral("none-sum"));
        // The day is empty, the month and all time hold the deposit of the 9th.
        EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("现金￥500.00￥500.00")))) << flat.toStdString();
        // Unlike the rows of the styles, the line of totals prints a zero as an amount.
        EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("合计:￥0.00￥500.00￥500.00")))) << flat.toStdString();
    }
}

TEST_P(StyleReports, ManyEntriesRunOverPagesWithTheSumOnTheLast)
{
    RPT_REQUIRE_TOOL("pdftotext");
    // Seventy equal entries in one style make a single group too long for one page.
    for (int i = 1; i <= 70; ++i)
        Deposit(100 + i, 0, QStringLiteral("现金"), 10, "2024-05-10 09:00:00");
    TPYaJinStyleMingXi r(nullptr, At("2024-05-10 00:00:00"), At("2024-05-10 23:59:59"));
    const QString file = dir.filePath(QStringLiteral("many.pdf"));
    ExportReportToPdf(r, file);
    // The count must be known to be at least 2, otherwise the checks below would hold for a single
    // page and show nothing.
    ASSERT_GE(r.PageCount(), 2);
    for (int p = 1; p <= r.PageCount(); ++p)
        EXPECT_TRUE(NoSpace(rpttest::PdfText(file, p)).contains(NoSpace(QStringLiteral("页数:%1").arg(p))));
    // The sum covers the whole group and not the entries of its last page: 70 times 10 is 700.
    EXPECT_TRUE(NoSpace(rpttest::PdfText(file, r.PageCount())).contains(NoSpace(QStringLiteral("合计：￥700.00"))));
}

// Runs the whole suite on the database backends, as for the other report suites.
VEXO_HOTEL_DB_SUITE(StyleReports);
