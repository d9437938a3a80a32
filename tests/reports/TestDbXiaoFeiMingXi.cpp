// The consumption detail report in its four modes over a seeded hotel: the three fixed groups first, one
// group per consumption name in scope, lines per stay or entry, the group totals and line counts read
// back from the PDF; the checked-out day report's stored day shares and make-up entries; empty scope;
// a long report over several pages; the work tables per report.
#include "core/UTmpTableMgr.h"
#include "hotel/UStayReportSums.h"
#include "platform/db/UDbFormat.h"
#include "reports/UPXiaoFeiMingXiList.h"
#include "reports/UqvReportExport.h"
#include "reports/Uqvreportmgr.h"
#include "tests/reports/ReportStayDbTest.h"
#include "tests/reports/ReportTestSupport.h"

#include <QRegularExpression>

namespace {

using rpttest::NoSpace;

// Fixture for the report's mode tests. Stay writes a row to the in-house or the checked-out table,
// and Entry adds consumption tied to it by djlsh. The table that holds the stay therefore decides
// which report modes can see its entries. Tests seed first and construct the report afterwards,
// because its groups and totals are already filled once the constructor returns.
class XiaoFeiMingXi : public ReportStayDbTest {
protected:
    // A stay row with its charges (whole and day shares).
    void Stay(const char *table, int djlsh, const char *room, const char *guest, double zs, double hf, double dh,
              double drzs = 0, double drhf = 0, double drdh = 0, const QDateTime &jzTime = QDateTime(), int team = 0)
    {
        StayRow s;
        s.djlsh = djlsh;
        s.room = QString::fromLatin1(room);
        s.guest = QString::fromUtf8(guest);
        s.teamId = team;
        s.djTime = At("2024-05-09 14:00:00");
        // Stays in the in-house table get a room row before the stay goes in; checked-out stays
        // are inserted without one.
        if (QString::fromLatin1(table) == QLatin1String("RuZhuDengJi"))
            InsertRoom(s.room);
        InsertStay(s, QString::fromLatin1(table));
        TqvSqlParams p;
        p.Add("zs", zs, ftCurrency).Add("hf", hf, ftCurrency).Add("dh", dh, ftCurrency);
        p.Add("drzs", drzs, ftCurrency).Add("drhf", drhf, ftCurrency).Add("drdh", drdh, ftCurrency);
        // An invalid jzTime is bound as a null of type ftDateTime, so an in-house stay ends up
        // with no check-out time.
        p.Add("jz", jzTime.isValid() ? QVariant(jzTime) : QVariant(), ftDateTime).Add("d", djlsh, ftInteger);
        // The charges go in by an update keyed on djlsh, so the insert has to come first. A table
        // name cannot be a bound parameter, which is why it is pasted into the text.
        Exec(QStringLiteral("update %1 set zsFei = :zs, hfFei = :hf, dhFei = :dh, drzsFei = :drzs, drhfFei = :drhf, "
                            "drdhFei = :drdh, jzTime = :jz, RentStyle = 1 where djlsh = :d")
                 .arg(QString::fromLatin1(table)),
             p);
    }

    // Room, guest and clerk are the same literals for every entry, so djlsh alone links an entry
    // to its stay.
    void Entry(int djlsh, const QString &name, double money, const QDateTime &at, bool makeUp = false)
    {
        TqvSqlParams p;
        p.Add("djlsh", djlsh, ftInteger).Add("n", name, ftString).Add("m", money, ftCurrency);
        p.Add("t", at, ftDateTime).Add("b", makeUp, ftBoolean);
        Exec("insert into QiTaShouFei (djlsh, RoomNum, Tuandui_id, JDDX, LvKeName, xfMingCheng, xfMoney, RegTime, "
             "djYuan, BChongZhang) values (:djlsh, '900', 0, '散客', '客人', :n, :m, :t, '前台', :b)",
             p);
    }

    // Two in-house stays, one checked-out stay and their consumption.
    void Seed()
    {
        // Whole charges come first, then the day shares: lodging 180 with 90 for the day, phone
        // 3.5 with 1.5 for the day.
        Stay("RuZhuDengJi", 1, "101", "甲", 180, 0, 3.5, 90, 0, 1.5);
        // Lodging is zero here on purpose: the stay must still count as a line of the lodging
        // group.
        Stay("RuZhuDengJi", 2, "102", "乙", 0, 20, 0, 0, 20, 0);
        Stay("LvKeJieZhangJiLu", 3, "103", "丙", 360, 0, 0, 0, 0, 0, At("2024-05-10 11:00:00"));
        Entry(1, QStringLiteral("洗衣"), 45, At("2024-05-10 09:30:00"));
        // The blanks around the name must not open a second laundry group: 45 + 30 = 75 in two
        // lines. The entry is dated the 9th, so the day mode for the 10th leaves it out.
        Entry(2, QStringLiteral(" 洗衣 "), 30, At("2024-05-09 20:00:00"));
        Entry(1, QStringLiteral("餐饮"), 12, At("2024-05-10 12:00:00"));
        Entry(1, QStringLiteral("住宿费"), 50, At("2024-05-10 08:00:00"));      // never a line
        Entry(2, QStringLiteral("O'Brien's 酒"), 8, At("2024-05-10 21:00:00")); // an apostrophe
        Entry(3, QStringLiteral("洗衣"), 99, At("2024-05-10 10:00:00"));        // checked out
        Entry(3, QStringLiteral("按摩"), 70, At("2024-05-10 10:00:00"));        // checked out only
    }

    // Exports the report and returns its text with the spaces removed. Expected strings that
    // contain spaces must go through NoSpace too, or they will not match.
    QString Pdf(TqvReport &report, const char *name)
    {
        const QString file = dir.filePath(QString::fromLatin1(name) + QStringLiteral(".pdf"));
        ExportReportToPdf(report, file);
        // The picture's name does not carry the backend, so just the SQLite run writes it.
        if (GetParam() == CoreBackend::Sqlite)
            rpttest::PdfToPng(file, QStringLiteral("rpt-xf-") + QString::fromLatin1(name));
        return NoSpace(rpttest::PdfText(file));
    }

    // Keyed by name, the map loses the order of the groups, and a repeated name would overwrite
    // the earlier one. Order and duplicates have to be checked on Items itself.
    static std::map<QString, std::pair<double, int>> Totals(const TPXiaoFeiMingXiList &r)
    {
        std::map<QString, std::pair<double, int>> m;
        for (const auto &item : r.Items)
            m[item.xfMingCheng] = {item.xfMoney, item.count};
        return m;
    }

    // Removed with the fixture. Each test gets its own directory, so PDF names need to differ only
    // within one test.
    QTemporaryDir dir;
};

} // namespace

TEST_P(XiaoFeiMingXi, InHouseGroupsListEveryItemOnceWithItsTotalAndCount)
{
    RPT_REQUIRE_TOOL("pdftotext");
    Seed();
    // The position of the nullptr and the type of the other argument pick the mode. A time in
    // second place means all consumption of in-house stays, a time in first place their
    // consumption of that day; a TSQLOption does the same for checked-out stays.
    TPXiaoFeiMingXiList r(nullptr, At("2024-05-10 18:30:00"));
    EXPECT_EQ(r.ReportTitle, QStringLiteral("在住旅客消费明细"));
    // Three fixed groups plus laundry, meals and the name with the apostrophe. Massage was sold
    // only to the checked-out stay and gets no group. The assert stops the test before Items is
    // indexed.
    ASSERT_EQ(r.Items.size(), 6u);
    EXPECT_EQ(r.Items[0].xfMingCheng, QStringLiteral("住宿费"));
    EXPECT_EQ(r.Items[1].xfMingCheng, QStringLiteral("换房费"));
    EXPECT_EQ(r.Items[2].xfMingCheng, QStringLiteral("电话费"));
    const auto t = Totals(r);
    // Hand-computed: lodging 180 + 0 (both stays listed), room change 20, phone 3.5, laundry 45 + 30.
    const std::map<QString, std::pair<double, int>> expected = {
        {QStringLiteral("住宿费"), {180, 2}}, {QStringLiteral("换房费"), {20, 1}},
        {QStringLiteral("电话费"), {3.5, 1}}, {QStringLiteral("洗衣"), {75, 2}},
        {QStringLiteral("餐饮"), {12, 1}},    {QStringLiteral("O'Brien's 酒"), {8, 1}}};
    // Stay 2's zero lodging counts as a line, but zero room change and phone amounts do not, hence
    // counts of 2, 1 and 1.
    EXPECT_EQ(t, expected);

    const QString flat = Pdf(r, "inhouse");
    for (const char *s : {"在住旅客‘消费明细表’", "查询条件:所有在住旅客,查询时间:2024-05-1018:30:00", "流水号",
                          "房间号", "登记时间", "消费金额", "接待对象", "旅客姓名", "合计:￥180.00记录数:2",
                          "合计:￥20.00记录数:1", "合计:￥3.50记录数:1", "合计:￥75.00记录数:2", "合计:￥12.00记录数:1",
                          "合计:￥8.00记录数:1", "O'Brien's酒", "页码:1", "制表时间:", "制表:"})
        EXPECT_TRUE(flat.contains(NoSpace(QString::fromUtf8(s)))) << s << "\n" << flat.toStdString();
    EXPECT_FALSE(flat.contains(NoSpace(QStringLiteral("按摩"))));
    EXPECT_FALSE(flat.contains(NoSpace(QStringLiteral("￥99.00"))));
    // The name appears once, as the group's own. A second hit would mean the 50 entry booked under
    // this name had become a line or group.
    EXPECT_EQ(flat.count(NoSpace(QStringLiteral("住宿费"))), 1);
    // Fixed items show the stay's check-in time, consumption lines the entry's registration time.
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("2024-05-0914:00:00"))));
    // With spaces removed, time and amount touch, so this also shows that they stand next to each
    // other on one line.
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("2024-05-1009:30:00￥45.00"))));
}

TEST_P(XiaoFeiMingXi, WithNoStaysTheThreeFixedGroupsPrintEmpty)
{
    RPT_REQUIRE_TOOL("pdftotext");
    TPXiaoFeiMingXiList r(nullptr, At("2024-05-10 18:30:00"));
    ASSERT_EQ(r.Items.size(), 3u);
    const QString flat = Pdf(r, "empty");
    for (const char *s : {"住宿费", "换房费", "电话费", "合计:"})
        EXPECT_TRUE(flat.contains(NoSpace(QString::fromUtf8(s)))) << s;
    // One column heading per group, so the headings print even where a group has no lines.
    EXPECT_EQ(flat.count(QStringLiteral("流水号")), 3);
    // An empty group keeps its total label but shows neither a line count nor an amount.
    EXPECT_FALSE(flat.contains(NoSpace(QStringLiteral("记录数"))));
    EXPECT_FALSE(flat.contains(NoSpace(QStringLiteral("￥"))));
}

TEST_P(XiaoFeiMingXi, InHouseTodayTakesTheDaySharesAndTheDaysEntries)
{
    Seed();
    TPXiaoFeiMingXiList r(At("2024-05-10 18:30:00"), nullptr);
    EXPECT_EQ(r.ReportTitle, QStringLiteral("在住旅客当日消费明细表"));
    EXPECT_EQ(r.ConditionText, QStringLiteral("在住旅客在 2024-05-10 当日发生的消费"));
    EXPECT_EQ(r.AmountCaption, QStringLiteral("当日消费"));
    // Lodging is 90 + 0 over two stays, and laundry drops to 45 because the 30 was entered on the
    // 9th. The 21:00 entry of 8 counts although the report time is 18:30: the day is not cut off
    // at that time.
    const std::map<QString, std::pair<double, int>> expected = {
        {QStringLiteral("住宿费"), {90, 2}},  {QStringLiteral("换房费"), {20, 1}},
        {QStringLiteral("电话费"), {1.5, 1}}, {QStringLiteral("洗衣"), {45, 1}},
        {QStringLiteral("餐饮"), {12, 1}},    {QStringLiteral("O'Brien's 酒"), {8, 1}}};
    EXPECT_EQ(Totals(r), expected);
}

TEST_P(XiaoFeiMingXi, CheckedOutModeFollowsTheCallersConditionAndParameters)
{
    RPT_REQUIRE_TOOL("pdftotext");
    Seed();
    Stay("LvKeJieZhangJiLu", 4, "104", "丁", 200, 10, 0, 0, 0, 0, At("2024-05-10 12:00:00"), 7);
    // Settled on the 1st, outside the period: neither its charges nor its entry of 1000 may reach
    // the totals.
    Stay("LvKeJieZhangJiLu", 5, "105", "戊", 500, 0, 9, 0, 0, 0, At("2024-05-01 12:00:00"));
    Entry(4, QStringLiteral("洗衣"), 11, At("2024-05-10 09:00:00"));
    Entry(5, QStringLiteral("洗衣"), 1000, At("2024-05-01 09:00:00"));
    TSQLOption o;
    // Supplies :time1 and :time2 for the condition below. Both ends are the same date, yet
    // check-outs at 11:00 and 12:00 must fall inside, so the period has to cover the day and not
    // just its midnight.
    o.SetPeriod(QDate(2024, 5, 10), QDate(2024, 5, 10));
    // The condition is written against the alias jz, which the report's own statements must give
    // to the stay table.
    o.Condition = QStringLiteral(" jz.jzTime between :time1 and :time2");
    o.ConditionText = QStringLiteral("结帐日期为 2024-05-10");
    TPXiaoFeiMingXiList r(nullptr, o);
    EXPECT_EQ(r.ReportTitle, QStringLiteral("已结帐旅客消费明细"));
    // Lodging 360 + 200, laundry 99 + 11. Nobody in scope has a phone fee, but the fixed group
    // stays with 0 and no lines.
    const std::map<QString, std::pair<double, int>> expected = {{QStringLiteral("住宿费"), {560, 2}},
                                                                {QStringLiteral("换房费"), {10, 1}},
                                                                {QStringLiteral("电话费"), {0, 0}},
                                                                {QStringLiteral("洗衣"), {110, 2}},
                                                                {QStringLiteral("按摩"), {70, 1}}};
    EXPECT_EQ(Totals(r), expected);
    const QString flat = Pdf(r, "checkedout");
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("查询条件:结帐日期为 2024-05-10"))));
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("已结帐旅客‘消费明细表’"))));

    // A condition with a parameter of its own (the team window's).
    TSQLOption team;
    team.Condition = QStringLiteral(" Tuandui_id = :Tuandui_id ");
    team.Params().Add(QStringLiteral("Tuandui_id"), 7, ftInteger);
    TPXiaoFeiMingXiList t(nullptr, team);
    // Just stay 4 belongs to team 7. Its laundry entry carries Tuandui_id 0 and is still counted,
    // so the filter works on the stay and not on the entry.
    const std::map<QString, std::pair<double, int>> teamExpected = {{QStringLiteral("住宿费"), {200, 1}},
                                                                    {QStringLiteral("换房费"), {10, 1}},
                                                                    {QStringLiteral("电话费"), {0, 0}},
                                                                    {QStringLiteral("洗衣"), {11, 1}}};
    EXPECT_EQ(Totals(t), teamExpected);
}

TEST_P(XiaoFeiMingXi, CheckedOutTodayStoresDaySharesAndListsMakeUpEntriesOfTheDay)
{
    // Checked out on the 10th after two days at 180 from the 9th: the day share is (2 - 1) x 180.
    StayRow s;
    s.djlsh = 11;
    s.room = QStringLiteral("201");
    s.djTime = At("2024-05-09 14:00:00");
    // Inserted directly instead of through Stay, which would set RentStyle to 1 and write a
    // lodging day share. Here that share is left for the report to work out.
    InsertStay(s, "LvKeJieZhangJiLu");
    Exec("update LvKeJieZhangJiLu set RentStyle = 0, zsDays = 2, zsFei = 360, jzTime = '2024-05-10 11:00:00', "
         "drhfFei = 0, drdhFei = 2 where djlsh = 11");
    // Checked out on the 7th: its day shares are not the 10th's, but a make-up entry of the 10th is.
    Stay("LvKeJieZhangJiLu", 12, "202", "己", 180, 0, 0, 180, 0, 4, At("2024-05-07 11:00:00"));
    Entry(12, QStringLiteral("补录餐费"), 25, At("2024-05-10 15:00:00"), true);
    Entry(12, QStringLiteral("餐饮"), 99, At("2024-05-07 10:00:00"));
    Entry(11, QStringLiteral("餐饮"), 15, At("2024-05-10 09:00:00"));

    TSQLOption o;
    o.SetPeriod(QDate(2024, 5, 10), QDate(2024, 5, 10));
    o.Condition = QStringLiteral(" jz.jzTime between :time1 and :time2");
    TPXiaoFeiMingXiList r(o, nullptr);
    EXPECT_EQ(r.ReportTitle, QStringLiteral("结帐旅客当日消费明细表"));
    // Read back from the stay table, not from the report: constructing the report in this mode
    // writes the share into the stay's row.
    EXPECT_DOUBLE_EQ(Float("select drzsFei from LvKeJieZhangJiLu where djlsh = 11"), 180.0);
    // Stay 11 gives lodging 180, phone 2 and the meal of 15. Stay 12 adds just its make-up entry
    // of 25; its day shares of 180 and 4 and its meal of 99 from the 7th stay out.
    const std::map<QString, std::pair<double, int>> expected = {{QStringLiteral("住宿费"), {180, 1}},
                                                                {QStringLiteral("换房费"), {0, 0}},
                                                                {QStringLiteral("电话费"), {2, 1}},
                                                                {QStringLiteral("补录餐费"), {25, 1}},
                                                                {QStringLiteral("餐饮"), {15, 1}}};
    EXPECT_EQ(Totals(r), expected);
}

TEST_P(XiaoFeiMingXi, EachReportHasItsOwnWorkTablesDroppedWithIt)
{
    Seed();
    QString master, detail;
    {
        // Both reports are alive together over the same data, so shared work tables would show up
        // as equal names or mixed totals.
        TPXiaoFeiMingXiList a(nullptr, At("2024-05-10 18:30:00"));
        TPXiaoFeiMingXiList b(nullptr, At("2024-05-10 18:30:00"));
        EXPECT_NE(a.MasterTableName, b.MasterTableName);
        EXPECT_NE(a.DetailTableName, b.DetailTableName);
        EXPECT_EQ(Totals(a), Totals(b));
        master = a.MasterTableName;
        detail = a.DetailTableName;
        EXPECT_TRUE(dmConnect->TableExists(master));
    }
    EXPECT_FALSE(dmConnect->TableExists(master));
    EXPECT_FALSE(dmConnect->TableExists(detail));
    // A failing statement (a condition naming no column) drops what was made and raises.
    TSQLOption bad;
    bad.Condition = QStringLiteral(" jz.NoSuchColumn = 1 ");
    EXPECT_THROW(TPXiaoFeiMingXiList(nullptr, bad), Exception);
    // The constructor threw, so there is no object to ask for its table names, and leftovers are
    // looked for in the database's own list. Case is ignored because a database may fold table
    // names to lower case.
    QStringList names;
    dmConnect->ADOConnection->GetTableNames(names);
    for (const QString &n : names)
        EXPECT_FALSE(n.size() > 20 && n.startsWith(QStringLiteral("XiaoFeiMingXi"), Qt::CaseInsensitive))
            << n.toStdString();
}

TEST_P(XiaoFeiMingXi, ALongItemRunsOverPagesWithItsTotalAtTheEnd)
{
    RPT_REQUIRE_TOOL("pdftotext");
    // Sixty in-house stays, 101 to 160, with lodging of 1 to 60 and one water entry of 2 each.
    // That makes two groups of 60 lines, with totals of 60 x 61 / 2 = 1830 and 60 x 2 = 120.
    for (int i = 1; i <= 60; ++i) {
        StayRow s;
        s.djlsh = 100 + i;
        s.room = QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0'));
        InsertRoom(s.room);
        InsertStay(s);
        TqvSqlParams p;
        p.Add("d", s.djlsh, ftInteger).Add("z", double(i), ftCurrency);
        Exec("update RuZhuDengJi set zsFei = :z where djlsh = :d", p);
        Entry(s.djlsh, QStringLiteral("矿泉水"), 2, At("2024-05-10 09:00:00"));
    }
    TPXiaoFeiMingXiList r(nullptr, At("2024-05-10 18:30:00"));
    // The file path is kept here instead of using Pdf, because the text is read page by page below
    // as well as whole.
    const QString file = dir.filePath(QStringLiteral("long.pdf"));
    ExportReportToPdf(r, file);
    if (GetParam() == CoreBackend::Sqlite)
        rpttest::PdfToPng(file, QStringLiteral("rpt-xf-long"));
    ASSERT_GE(r.PageCount(), 3);
    for (int p = 1; p <= r.PageCount(); ++p) {
        const QString page = NoSpace(rpttest::PdfText(file, p));
        EXPECT_TRUE(page.contains(NoSpace(QStringLiteral("页码:%1").arg(p)))) << p;
        EXPECT_TRUE(page.contains(QStringLiteral("制表时间:"))) << p;
    }
    const QString all = NoSpace(rpttest::PdfText(file));
    EXPECT_TRUE(all.contains(NoSpace(QStringLiteral("合计:￥1,830.00记录数:60")))); // 1 + 2 + … + 60
    EXPECT_TRUE(all.contains(NoSpace(QStringLiteral("合计:￥120.00记录数:60"))));
}

// TEST_P bodies run only once their suite is instantiated with parameters; the backend returned by
// GetParam comes from here.
VEXO_HOTEL_DB_SUITE(XiaoFeiMingXi);
