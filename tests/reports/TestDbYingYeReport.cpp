// The business report over a day counted by hand: every item in the builder's order with its eight
// amounts (zero amounts empty), the day and month settled amounts, the totals under their columns, the
// notes; an empty hotel prints the three fixed items and zero totals.
#include "core/UdmConnect.h"
#include "platform/db/UDbFormat.h"
#include "reports/UpYingYeReport.h"
#include "reports/UqvReportExport.h"
#include "reports/Uqvreportmgr.h"
#include "tests/reports/ReportStayDbTest.h"
#include "tests/reports/ReportTestSupport.h"

#include <QRegularExpression>

namespace {

using rpttest::NoSpace;

using rpttest::BlankMoney;

std::vector<QStringList> PrintedFieldsAndSums(TqvReport &report, const QString &band)
{
    report.LayoutAll();
    std::vector<QStringList> out;
    for (int p = 0; p < report.PageCount(); ++p)
        for (const TqvPlacedBand &b : report.Page(p).bands)
            if (b.band->name == band) {
                QStringList texts;
                for (size_t i = 0; i < b.texts.size(); ++i)
                    if (b.band->items[i].kind == TqvItemKind::Field || b.band->items[i].kind == TqvItemKind::Sum)
                        texts << b.texts[i];
                out.push_back(texts);
            }
    return out;
}

class YingYeReport : public ReportStayDbTest {
protected:
    void SetUp() override
    {
        ReportStayDbTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        SetPolicy();
        today = dmConnect->GetServerTime().date();
    }
    void Item(int djlsh, const char *name, double money, const QDateTime &at, bool makeUp = false)
    {
        TqvSqlParams p;
        p.Add("d", djlsh, ftInteger).Add("n", QString::fromUtf8(name), ftString).Add("m", money, ftCurrency);
        p.Add("at", at, ftDateTime).Add("b", makeUp, ftBoolean);
        Exec("insert into QiTaShouFei (djlsh, Tuandui_id, xfMingCheng, xfMoney, RegTime, BChongZhang) values "
             "(:d, 0, :n, :m, :at, :b)",
             p);
    }
    void CheckedOut(int djlsh, const char *room, const QDateTime &jzTime, double zsFei, double dhFei)
    {
        StayRow s;
        s.djlsh = djlsh, s.room = QString::fromLatin1(room), s.fangJia = 100, s.djTime = jzTime.addDays(-2);
        InsertStay(s, QStringLiteral("LvKeJieZhangJiLu"));
        TqvSqlParams p;
        p.Add("d", djlsh, ftInteger).Add("t", jzTime, ftDateTime).Add("z", zsFei, ftCurrency);
        p.Add("h", dhFei, ftCurrency);
        Exec("update LvKeJieZhangJiLu set jzTime = :t, zsFei = :z, dhFei = :h, hfFei = 0 where djlsh = :d", p);
    }
    QDateTime Today(int h, int m) const { return QDateTime(today, QTime(h, m)); }

    QDate today;
    QTemporaryDir dir;
    rpttest::PromptScope prompts;
};

} // namespace

TEST_P(YingYeReport, ItemsAmountsAndTotalsOfADayCountedByHand)
{
    RPT_REQUIRE_TOOL("pdftotext");
    // The goods catalogue (its table comes with the goods scripts): one item never sold.
    Exec("insert into xfDetailSet (KindId, WareKind, WareId, WareName) values (1, '饮料', 1, '矿泉水')");
    // In house: a free room (no lodging fee) with meals of 30 today and 10 yesterday.
    InsertRoom(QStringLiteral("101"));
    StayRow s;
    s.djlsh = 1, s.room = QStringLiteral("101"), s.fangJia = 0, s.djTime = QDateTime(today.addDays(-1), QTime(8, 0));
    InsertStay(s);
    Exec("update RuZhuDengJi set stdFangJia = 0 where djlsh = 1");
    Item(1, "餐饮", 30, Today(8, 0));
    Item(1, "餐饮", 10, QDateTime(today.addDays(-1), QTime(20, 0)));
    // Checked out today: lodging 200, phone 12, meal 20 today.
    CheckedOut(2, "102", Today(0, 10), 200, 12);
    Item(2, "餐饮", 20, Today(0, 5));
    // Checked out long ago, a make-up laundry entry today.
    CheckedOut(3, "103", QDateTime(today.addDays(-40), QTime(11, 0)), 300, 0);
    Item(3, "洗衣", 15, Today(9, 0), true);

    TPYingYeReport report;
    EXPECT_EQ(report.ReportTitle, QStringLiteral("营业报表"));
    EXPECT_NEAR(report.PageSizeMm().width(), 297, 0.5);
    EXPECT_NEAR(report.PageSizeMm().height(), 210, 0.5);
    EXPECT_EQ(report.TitleText, dmConnect->GetClientName() + QStringLiteral(" 营业报表（") +
                                    report.DataItem.ReportDate.toString(QStringLiteral("yyyy-MM-dd")) +
                                    QStringLiteral("）"));
    const auto rows = PrintedFieldsAndSums(report, QStringLiteral("DetailBand1"));
    QStringList names;
    for (const QStringList &r : rows)
        names << r[0];
    EXPECT_EQ(names.join(','), QStringLiteral("住宿费,电话费,换房费,矿泉水,餐饮,洗衣"));
    ASSERT_EQ(rows.size(), 6u);
    // Columns: in-house day, checked-out day, day total, in-house running, settled day, day sum, settled
    // month, month sum.
    const auto money = [](std::initializer_list<double> v) {
        QStringList out;
        for (double d : v)
            out << BlankMoney(d);
        return out;
    };
    EXPECT_EQ(rows[1].mid(5, 1), money({12}));                  // the phone fee settled today
    EXPECT_EQ(rows[0][5], BlankMoney(200));                     // the lodging fee settled today
    EXPECT_EQ(rows[0][7], BlankMoney(200));                     // and in the month; the old stay is not
    EXPECT_EQ(rows[3].mid(1), money({0, 0, 0, 0, 0, 0, 0, 0})); // never sold: all empty
    EXPECT_EQ(rows[4].mid(1), money({30, 20, 50, 40, 20, 60, 20, 60}));
    EXPECT_EQ(rows[5].mid(1), money({0, 15, 15, 0, 15, 15, 15, 15}));
    // Every row: day sum = in-house running + settled day; month sum = running + settled month.
    const QString table = report.DataItem.TableName();
    for (const char *item : {"住宿费", "电话费", "换房费"}) {
        TqvSqlParams p;
        p.Add("n", QString::fromUtf8(item), ftString);
        auto v = [&](const char *c) {
            return Float(QStringLiteral("select %1 from %2 where ItemName = :n").arg(QLatin1String(c), table), p);
        };
        const int r = names.indexOf(QString::fromUtf8(item));
        SCOPED_TRACE(item);
        EXPECT_EQ(rows[r].mid(1), money({v("zzRoomDrXiaoFei"), v("jzRoomDrXiaoFei"), v("drXiaoFei"), v("zzRoomXiaoFei"),
                                         v("drJzMoney"), v("drSumMoney"), v("dyJzMoney"), v("dySumMoney")}));
        EXPECT_DOUBLE_EQ(v("drSumMoney"), v("zzRoomXiaoFei") + v("drJzMoney"));
        EXPECT_DOUBLE_EQ(v("dySumMoney"), v("zzRoomXiaoFei") + v("dyJzMoney"));
    }
    // Totals under their columns, always with the mask.
    const auto totals = PrintedFieldsAndSums(report, QStringLiteral("SummaryBand1"));
    ASSERT_EQ(totals.size(), 1u);
    const char *columns[] = {"zzRoomDrXiaoFei", "jzRoomDrXiaoFei", "drXiaoFei", "zzRoomXiaoFei",
                             "drJzMoney",       "drSumMoney",      "dyJzMoney", "dySumMoney"};
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(
            totals[0][c],
            dbfmt::FormatFloat(QStringLiteral("￥###,###,###,##0.00"),
                               Float(QStringLiteral("select sum(%1) from %2").arg(QLatin1String(columns[c]), table))))
            << columns[c];

    const QString file = dir.filePath(QStringLiteral("yingye.pdf"));
    ExportReportToPdf(report, file);
    rpttest::PdfToPng(file, GetParam() == CoreBackend::Sqlite ? QStringLiteral("rpt-yingye")
                                                              : QStringLiteral("rpt-yingye-pg"));
    const QString flat = NoSpace(rpttest::PdfText(file));
    for (const char *text :
         {"营业报表（", "页码:1", "查询条件:当月发生的消费项目", "消费项目", "在住房间", "当日消费", "结帐房间",
          "消费累计", "当日结帐", "当月累计", "合计：", "备注：", "1、结帐房间当日消费含义：",
          "(b)已结帐房间当日发生的补帐记录", "4、当月累计金额=在住房间消费累计+当月结帐金额。",
          "(b)换房当日原房间发生的电话费", "制表时间:", "制表:"})
        EXPECT_TRUE(flat.contains(NoSpace(QString::fromUtf8(text)))) << text;
    EXPECT_TRUE(flat.indexOf(QStringLiteral("住宿费")) < flat.indexOf(QStringLiteral("电话费")));
    EXPECT_TRUE(flat.indexOf(QStringLiteral("换房费")) < flat.indexOf(QStringLiteral("矿泉水")));
}

// In-house stays with a lodging fee. With the day rules' noon and evening additions set to 0 the figures
// do not depend on the hour the report is made. Computed by hand for the report date D (today):
//   room 201, 180 a day, in since D-2 14:00 (after the early-morning limit of 06:00, so no extra day):
//       zsDays = 2 calendar days + 0 = 2, zsFei = 2 x 180 = 360; its day share drzsFei = FangJia = 180
//       (a full-day stay's share of the check-out day is one day's price);
//   room 202, 268 a day, in since D-1 14:00: zsDays = 1, zsFei = 268; drzsFei = 268.
// "住宿费": in-house day share 180 + 268 = 448; nothing checked out, so the checked-out day share 0 and the
// day total 448; in-house running total 360 + 268 = 628; settled today and this month 0; day and month
// sums 628 + 0 = 628.
TEST_P(YingYeReport, InHouseLodgingDaySharesCountedByHand)
{
    Exec("update djjzshezhi set Add_day1 = 0, Add_day2 = 0");
    g_JzPolicyMgr.GetPolicy().Load();
    const struct {
        int djlsh;
        const char *room;
        double price;
        int daysAgo;
    } stays[] = {{1, "201", 180, 2}, {2, "202", 268, 1}};
    for (const auto &st : stays) {
        InsertRoom(QString::fromLatin1(st.room));
        StayRow s;
        s.djlsh = st.djlsh, s.room = QString::fromLatin1(st.room), s.fangJia = st.price;
        s.djTime = QDateTime(today.addDays(-st.daysAgo), QTime(14, 0));
        InsertStay(s);
    }

    TPYingYeReport report;
    ASSERT_EQ(report.DataItem.ReportDate.date(), today) << "the report's day changed while the test ran";
    const auto rows = PrintedFieldsAndSums(report, QStringLiteral("DetailBand1"));
    ASSERT_GE(rows.size(), 1u);
    ASSERT_EQ(rows[0][0], QStringLiteral("住宿费"));
    QStringList expected;
    for (double d : {448.0, 0.0, 448.0, 628.0, 0.0, 628.0, 0.0, 628.0})
        expected << BlankMoney(d);
    EXPECT_EQ(rows[0].mid(1), expected);
}

TEST_P(YingYeReport, AnEmptyHotelPrintsTheFixedItemsAndZeroTotals)
{
    QString table;
    {
        TPYingYeReport report;
        table = report.DataItem.TableName();
        EXPECT_TRUE(dmConnect->TableExists(table));
        const auto rows = PrintedFieldsAndSums(report, QStringLiteral("DetailBand1"));
        ASSERT_EQ(rows.size(), 3u);
        for (const QStringList &r : rows)
            for (int c = 1; c < r.size(); ++c)
                EXPECT_EQ(r[c], QString());
        const auto totals = PrintedFieldsAndSums(report, QStringLiteral("SummaryBand1"));
        ASSERT_EQ(totals.size(), 1u);
        for (const QString &t : totals[0])
            EXPECT_EQ(t, QStringLiteral("￥0.00"));
    }
    EXPECT_FALSE(dmConnect->TableExists(table)); // the work table goes with the report
}

VEXO_HOTEL_DB_SUITE(YingYeReport);
