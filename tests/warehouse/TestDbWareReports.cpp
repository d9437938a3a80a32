// The goods print-outs printed into PDF files and read back: the stock-in and stock-out bill lists behind a
// query (every row of each listed bill, the bills' totals), the single bills on their short page, and the stock
// state with blank zeros; no print-out without an operator.
#include "core/ULoginUser.h"
#include "reports/UPWareHouseReports.h"
#include "reports/UqvReportExport.h"
#include "tests/reports/ReportTestSupport.h"
#include "tests/warehouse/WareWorld.h"
#include "warehouse/UHouseQueryOptions.h"

namespace {

using rpttest::NoSpace;

// The fixture gives each test one saved stock-out bill, a choice that covers everything, and two
// ways to read a report. Printed shows what reaches the PDF file, while Laid takes the texts
// straight from the layout, where their positions can be compared.
class DbWareReports : public WareWorldTest {
protected:
    void SetUp() override
    {
        WareWorldTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be asked for here before a bill is saved on a world that is not there.
        if (IsSkipped() || HasFailure())
            return;
        // This bill takes 10 beers from 一号库 and 2 from 二号库, which the stock state test counts on.
        outBill = SaveBeerOutBill();
        all.House.HouseName = QStringLiteral("所有仓库");
        all.Kind.WareKind = QStringLiteral("所有类别");
        all.Ware.WareName = QStringLiteral("所有类别的所有商品");
    }

    // The report printed into a PDF file and read back without white space.
    QString Printed(TqvReport &report, const QString &name)
    {
        const QString file = dir.filePath(name + QStringLiteral(".pdf"));
        ExportReportToPdf(report, file);
        rpttest::PdfToPng(file, QStringLiteral("ware-") + name);
        // Cell texts run together once the white space is gone, so expected texts go through
        // NoSpace as well and name neighbouring cells in one string.
        return NoSpace(rpttest::PdfText(file));
    }

    // The texts the report laid out, in page order and without white space (the order of the bills is read
    // here).
    static QString Laid(TqvReport &report)
    {
        // The pages are filled by the layout, so it comes before PageCount and Page are asked.
        report.LayoutAll();
        QString s;
        for (int p = 0; p < report.PageCount(); ++p)
            for (const TqvPlacedBand &band : report.Page(p).bands)
                for (const QString &t : band.texts)
                    s += t;
        return NoSpace(s);
    }

    // The directory and its PDF files are removed with the fixture, so a name has to be unique
    // only within one test.
    QTemporaryDir dir;
    TWareHouseOutBill outBill;
    TWareQueryChoice all;
};

TEST_P(DbWareReports, TheStockInBillListHoldsEveryRowOfTheBillsTheQueryMatched)
{
    RPT_REQUIRE_TOOL("pdftotext");
    struct Case {
        const char *what;
        bool beerOnly;
        QDate from, to;    // an invalid date: no date condition
        QStringList bills; // listed, oldest first
        QStringList absent;
    };
    // Bill totals: bill 1 = 10 × 4.00 + 10 × 2.00 = 60.00, bill 2 = 30 × 5.00 = 150.00, bill 3 = 30 × 3.00 = 90.00.
    const Case cases[] = {
        {"all", false, {}, {}, {bill1.InCode, bill2.InCode, bill3.InCode}, {}},
        // Bill 1 is listed with its water row too.
        {"beer", true, {}, {}, {bill1.InCode, bill2.InCode}, {bill3.InCode}},
        {"2 May", false, QDate(2024, 5, 2), QDate(2024, 5, 2), {bill3.InCode}, {bill1.InCode, bill2.InCode}},
    };
    // Keyed by bill code, because the codes are known only once the bills exist.
    const QMap<QString, QString> totals = {{bill1.InCode, QStringLiteral("合计￥60.00")},
                                           {bill2.InCode, QStringLiteral("合计￥150.00")},
                                           {bill3.InCode, QStringLiteral("合计￥90.00")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TWareQueryChoice choice = all;
        if (c.beerOnly)
            choice.Ware = beer;
        // The empty dates of the first two cases are invalid and switch the date condition off; "2
        // May" has both ends on the same day. Only the from date is asked, so a case must give
        // both dates or neither.
        choice.UseDate = c.from.isValid();
        choice.FromDate = c.from;
        choice.ToDate = c.to;
        THouseQueryOptions options;
        MakeWareInQuery(choice, options);
        TPWareHouseInBill report(nullptr, options);
        EXPECT_TRUE(report.ListMode);
        EXPECT_EQ(report.ReportTitle, QStringLiteral("商品入库单列表"));
        EXPECT_DOUBLE_EQ(report.PageSizeMm().height(), 297);
        const QString text = Printed(report, QStringLiteral("in-list-") + QString::fromLatin1(c.what).remove(' '));
        const QString laid = Laid(report);
        EXPECT_TRUE(text.contains(NoSpace(QStringLiteral("商品入库单列表")))) << text.toStdString();
        EXPECT_TRUE(text.contains(NoSpace(QStringLiteral("查询条件:") + options.Condition)));
        // Starting at -1 lets a first bill at position 0 pass, while a missing one, also -1, fails
        // the comparison below.
        int at = -1;
        for (const QString &code : c.bills) {
            const int next = laid.indexOf(NoSpace(QStringLiteral("入库单：") + code));
            EXPECT_GT(next, at) << code.toStdString(); // present, in bill order
            EXPECT_TRUE(text.contains(NoSpace(QStringLiteral("入库单：") + code))) << code.toStdString();
            at = next;
            // The search begins at the bill's own heading, so a total standing before it does not
            // count, and a total not found gives -1 and fails.
            EXPECT_TRUE(laid.indexOf(NoSpace(totals[code]), next) > next) << code.toStdString();
            EXPECT_TRUE(text.contains(NoSpace(totals[code]))) << code.toStdString();
        }
        // The bare code is looked for, without the heading's words, so an unwanted bill is noticed
        // wherever its code appears.
        for (const QString &code : c.absent)
            EXPECT_FALSE(laid.contains(NoSpace(code))) << code.toStdString();
        // The ware condition selects bills, not rows: the water row, 10 × 2.00 = 20.00, must stay,
        // or the rows would not add up to the 60.00 of bill 1.
        if (c.beerOnly)
            EXPECT_TRUE(text.contains(NoSpace(QStringLiteral("矿泉水瓶10￥2.00￥20.00红星商贸"))));
    }
}

TEST_P(DbWareReports, ASingleBillPrintsOnItsShortPageWithoutTheListBands)
{
    RPT_REQUIRE_TOOL("pdftotext");
    TPWareHouseInBill in(nullptr, bill2);
    EXPECT_FALSE(in.ListMode);
    EXPECT_EQ(in.ReportTitle, QStringLiteral("商品入库单"));
    EXPECT_DOUBLE_EQ(in.PageSizeMm().height(), 120);
    const QString inText = Printed(in, QStringLiteral("in-bill"));
    EXPECT_TRUE(Laid(in).contains(NoSpace(QStringLiteral("入库单：") + bill2.InCode)));
    EXPECT_TRUE(inText.contains(NoSpace(QStringLiteral("入库单：") + bill2.InCode))) << inText.toStdString();
    EXPECT_TRUE(inText.contains(NoSpace(QStringLiteral("入库时间：2024-05-01 23:59:59"))));
    EXPECT_TRUE(inText.contains(NoSpace(QStringLiteral("仓库：二号库经办人：李四批准：王五")))) << inText.toStdString();
    EXPECT_TRUE(inText.contains(NoSpace(QStringLiteral("啤酒瓶30￥5.00￥150.00红星商贸"))));
    EXPECT_TRUE(inText.contains(NoSpace(QStringLiteral("合计￥150.00"))));
    // The report has the title 商品入库单 but must not print it here. The bill's heading 入库单： does not
    // match it, as it lacks 商品.
    for (const char *listOnly : {"页码", "查询条件", "商品入库单"})
        EXPECT_FALSE(inText.contains(NoSpace(QString::fromUtf8(listOnly)))) << listOnly;
    EXPECT_TRUE(inText.contains(NoSpace(QStringLiteral("制表:") + g_LoginUser.GetOperatorIdOrName())));

    // The stock-out bill: 10 × 8.00 from 一号库 and 2 × 8.00 from 二号库, 96.00 in all.
    TPWareHouseOutBill out(nullptr, outBill);
    EXPECT_DOUBLE_EQ(out.PageSizeMm().height(), 120);
    const QString outText = Printed(out, QStringLiteral("out-bill"));
    EXPECT_TRUE(Laid(out).contains(NoSpace(QStringLiteral("出库单：") + outBill.OutCode)));
    EXPECT_TRUE(outText.contains(NoSpace(QStringLiteral("出库单：") + outBill.OutCode))) << outText.toStdString();
    // Read from the layout, which is not subject to the PDF reader's changes of characters.
    EXPECT_TRUE(Laid(out).contains(NoSpace(QStringLiteral("用户名称：308房王先生"))));
    // (the reader gives some characters as their radicals: the rows are matched from the warehouse's 号)
    EXPECT_TRUE(outText.contains(NoSpace(QStringLiteral("号库啤酒瓶10￥8.00￥80.00")))) << outText.toStdString();
    EXPECT_TRUE(outText.contains(NoSpace(QStringLiteral("号库啤酒瓶2￥8.00￥16.00"))));
    EXPECT_TRUE(outText.contains(NoSpace(QStringLiteral("合计：￥96.00"))));
}

TEST_P(DbWareReports, TheStockOutBillListAndTheStockStateFollowTheLastQuery)
{
    RPT_REQUIRE_TOOL("pdftotext");
    // A second stock-out bill: 5 waters of batch 2 at 3.00 = 15.00.
    TWareHouseOutBill second = OutHead(QStringLiteral("前台"));
    TqvItems<TWareHouseOutItem> rows;
    rows.Add(OutRow(waterBatch2, 5, 3.00));
    // Saved before either report is made: the list must show this bill, and its 5 waters bring the
    // stock from 40 down to 35.
    SaveWareHouseOutBill(second, rows);

    THouseQueryOptions options;
    MakeWareOutQuery(all, options);
    TPWareHouseOutBill list(nullptr, options);
    const QString listText = Printed(list, QStringLiteral("out-list"));
    EXPECT_TRUE(listText.contains(NoSpace(QStringLiteral("商品出库单列表"))));
    EXPECT_TRUE(listText.contains(NoSpace(QStringLiteral("合计：￥96.00"))));
    EXPECT_TRUE(listText.contains(NoSpace(QStringLiteral("合计：￥15.00"))));
    const QString laid = Laid(list);
    const int first = laid.indexOf(NoSpace(QStringLiteral("出库单：") + outBill.OutCode));
    const int next = laid.indexOf(NoSpace(QStringLiteral("出库单：") + second.OutCode));
    // Together with the next check this proves that both bills are there and in order, since a
    // missing one gives -1.
    EXPECT_GE(first, 0);
    EXPECT_GT(next, first);
    EXPECT_GT(laid.indexOf(NoSpace(QStringLiteral("合计：￥96.00"))), first);
    EXPECT_GT(laid.indexOf(NoSpace(QStringLiteral("合计：￥15.00"))), next);

    // The stock: 一号库 beer 10 in and none left (blank), water 40 in, 35 left; 二号库 beer 30 in, 28 left.
    MakeStockStateQuery(all, options);
    // The options now hold the stock query. The list report was printed and read before they were
    // refilled, so it is not touched again.
    TPWareHouseState state(nullptr, options);
    // Printed is not used here because it drops the line breaks, and the rows are picked out line
    // by line.
    const QString file = dir.filePath(QStringLiteral("state.pdf"));
    ExportReportToPdf(state, file);
    rpttest::PdfToPng(file, QStringLiteral("ware-state"));
    QStringList lines;
    for (const QString &line : rpttest::PdfText(file).split(QLatin1Char('\n')))
        if (line.contains(QStringLiteral("饮料")))
            lines << NoSpace(line);
    // Sorting makes the comparison independent of the order in which the rows are printed.
    lines.sort();
    // The last two numbers of a row run together: 4035 is 40 in and 35 left, 3028 is 30 in and 28
    // left. The first beer row ends at 10 because its stock of 10 - 10 = 0 is printed blank.
    EXPECT_EQ(lines, QStringList({"一号库饮料啤酒瓶10", "一号库饮料矿泉水瓶4035", "二号库饮料啤酒瓶3028"}));
    const QString stateText = NoSpace(rpttest::PdfText(file));
    EXPECT_TRUE(stateText.contains(NoSpace(QStringLiteral("库存状态表"))));
    EXPECT_TRUE(stateText.contains(NoSpace(QStringLiteral("仓库商品类别商品名称计量单位进货总量当前库存"))));
}

TEST_P(DbWareReports, NoPrintOutWithoutAnOperator)
{
    // The operator is removed only now, after SetUp has saved outBill.
    g_LoginUser.Clear();
    THouseQueryOptions options;
    MakeWareInQuery(all, options);
    const QString locked = QStringLiteral("系统已被锁定,请更换操作员。");
    // The lambdas do nothing but construct a report, so the refusal has to come from the
    // constructor, before any layout or export.
    EXPECT_EQ(Refusal([&] { TPWareHouseInBill r(nullptr, options); }), locked);
    EXPECT_EQ(Refusal([&] { TPWareHouseOutBill r(nullptr, outBill); }), locked);
    EXPECT_EQ(Refusal([&] { TPWareHouseState r(nullptr, options); }), locked);
}

// TEST_P only defines the tests; without an instantiation of the suite none of them would run.
VEXO_WARE_DB_SUITE(DbWareReports);

} // namespace
