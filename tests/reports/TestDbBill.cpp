// The check-out bill of a stay checked out through the hotel model: rendered to PDF and read back with
// pdftotext, it holds the guest, room, days, charges and totals the model computed and stored; its
// consumption list prints in registration order with make-up entries in maroon without unit and quantity;
// a stay without consumption and an unknown serial still print the heads and a zero sum.
#include "platform/db/UDbFormat.h"
#include "reports/UpJieZhangJiLu.h"
#include "reports/UpfrmPreview.h"
#include "reports/UqvReportExport.h"
#include "reports/Uqvreportmgr.h"
#include "tests/reports/ReportStayDbTest.h"
#include "tests/reports/ReportTestSupport.h"
#include "tests/support/WindowControls.h"

#include <QPrinter>
#include <QRegularExpression>

namespace {

using rpttest::BlankMoney;

// Without white space, full-width forms as their plain forms (as PdfText gives them).
using rpttest::NoSpace;

// Runs each test against the backend GetParam() names. A stay goes through check-in, charge
// calculation and check-out in the hotel model, and the bill is then built from nothing but its
// serial djlsh, so every figure on it must come out of the database.
class Bill : public ReportStayDbTest {
protected:
    void SetUp() override
    {
        ReportStayDbTest::SetUp();
        // A skip or fatal failure inside the base SetUp only leaves that function, not this one.
        // Without this check the policy would be set up on a fixture that is not ready.
        if (IsSkipped() || HasFailure())
            return;
        SetPolicy();
    }

    // Writes one consumption row straight to the table, tied to the stay by djlsh. The money is
    // the amount of the whole row, not a unit price: three pieces of 洗衣 at 45 add 45 to the sum,
    // not 135.
    void InsertItem(int djlsh, const char *name, const char *unit, int count, double money, const QDateTime &at,
                    bool makeUp)
    {
        TqvSqlParams p;
        p.Add("djlsh", djlsh, ftInteger)
            .Add("n", QString::fromUtf8(name), ftString)
            .Add("u", QString::fromUtf8(unit), ftString);
        p.Add("c", count, ftInteger).Add("m", money, ftCurrency).Add("t", at, ftDateTime).Add("b", makeUp, ftBoolean);
        p.Add("room", QStringLiteral("301"), ftString);
        Exec("insert into QiTaShouFei (djlsh, RoomNum, Tuandui_id, xfMingCheng, UnitName, UnitCount, xfMoney, RegTime, "
             "djYuan, BChongZhang) values (:djlsh, :room, 0, :n, :u, :c, :m, :t, '前台', :b)",
             p);
    }

    // A stay of room 301 checked in, charged and checked out through the model.
    TRoomOption CheckedOut(bool withItems)
    {
        InsertRoom("301", QStringLiteral("标准间"), 180);
        TRoomOption stay = NewStay("301", At("2024-05-01 14:00:00"));
        stay.GuestInfo.LvKeName = QStringLiteral("李四");
        CheckIn(stay);
        if (withItems) {
            // Registered out of order: the bill lists them by time.
            InsertItem(stay.djlsh, "补录餐费", "份", 1, 30, At("2024-05-01 19:00:00"), true);
            InsertItem(stay.djlsh, "矿泉水", "瓶", 2, 6, At("2024-05-01 15:00:00"), false);
            InsertItem(stay.djlsh, "洗衣", "件", 3, 45, At("2024-05-01 20:00:00"), false);
        }
        // The call starts at 20:30, between check-in at 14:00 and check-out at 11:00 the next day,
        // so it counts for this stay and gives its dhFei of 3.5.
        InsertCall("gnhd", "301", At("2024-05-01 20:30:00"), 3.5);
        InsertDeposit(stay.djlsh, 500);
        // Items, call and deposit are already in the tables at this point. One inserted later
        // would be missing from the figures that check-out stores.
        stay.CalcCharges(true, At("2024-05-02 11:00:00"));
        stay.jzYuan = QStringLiteral("收银员");
        stay.jzStyle = QStringLiteral("现金");
        stay.CheckOut();
        TRoomOption stored;
        // Returns the record read back after check-out, not the object in memory, so the tests
        // compare the bill with what was really stored.
        stored.LoadByDjlsh(stay.djlsh, "LvKeJieZhangJiLu");
        return stored;
    }
    // Removed together with the fixture. Every test gets its own directory, so file names need to
    // differ only within one test.
    QTemporaryDir dir;
};

} // namespace

TEST_P(Bill, TheBillOfACheckedOutStayHoldsTheModelsFigures)
{
    RPT_REQUIRE_TOOL("pdftotext");
    const TRoomOption stay = CheckedOut(true);
    // Guards the comparisons below: with charges of zero, a bill that lost its figures could still
    // match the stay.
    ASSERT_GT(stay.zsFei, 0);
    ASSERT_DOUBLE_EQ(stay.dhFei, 3.5);
    // 6 + 30 + 45 = 81, so the make-up entry counts towards the total like the other two.
    ASSERT_DOUBLE_EQ(stay.qtFei, 81);

    TpJieZhangJiLu bill(stay.djlsh);
    EXPECT_EQ(bill.ReportTitle, QStringLiteral("旅客结帐记录"));
    const QString file = dir.filePath(QStringLiteral("bill.pdf"));
    ExportReportToPdf(bill, file);
    rpttest::PdfToPng(file,
                      GetParam() == CoreBackend::Sqlite ? QStringLiteral("rpt-bill") : QStringLiteral("rpt-bill-pg"));
    const QString text = rpttest::PdfText(file);
    const QString flat = NoSpace(text);

    // The grid shows what the model stored.
    const auto &grid = bill.GridRows();
    // Fatal on purpose, since the lines below index rows up to 11 and would read past the end of a
    // shorter grid.
    ASSERT_EQ(grid.size(), 12u);
    EXPECT_EQ(grid[0][1], QStringLiteral("301"));
    EXPECT_EQ(grid[0][3], QString::number(stay.djlsh));
    EXPECT_EQ(grid[1][1], QStringLiteral("李四"));
    EXPECT_EQ(grid[2][1], QString()); // an individual guest has no team number
    EXPECT_EQ(grid[3][1], QStringLiteral("2024-05-01 14:00:00"));
    EXPECT_EQ(grid[4][1], QStringLiteral("2024-05-02 11:00:00"));
    EXPECT_EQ(grid[5][3], BlankMoney(stay.zsFei));
    EXPECT_EQ(grid[6][3], BlankMoney(stay.dhFei));
    // The 'g' format drops trailing zeros, so one day is expected as "1天" and half a day would be
    // "0.5天".
    EXPECT_EQ(grid[7][1], QString::number(stay.zsDays, 'g', 15) + QStringLiteral("天"));
    EXPECT_EQ(grid[8][3], BlankMoney(stay.qtFei));
    EXPECT_EQ(grid[9][3], BlankMoney(stay.jzMoney));
    EXPECT_EQ(grid[10][3], BlankMoney(stay.YaJin));
    EXPECT_EQ(grid[11][3], BlankMoney(stay.YingBu));

    // And the printed page shows the grid.
    for (const char *caption : {"旅客结帐单", "房间号", "姓名", "天数或钟点", "住宿费", "电话费", "其它消费",
                                "结帐金额", "押金", "应补金额", "旅客备注", "其它消费明细", "消费项目", "旅客签名："})
        EXPECT_TRUE(flat.contains(NoSpace(QString::fromUtf8(caption)))) << caption;
    // An empty cell, such as the team number, is contained in any text and passes here. Only the
    // grid checks above show that it is blank.
    for (const auto &row : grid)
        for (const QString &cell : row)
            EXPECT_TRUE(flat.contains(NoSpace(cell))) << cell.toStdString();
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("页码:1"))));
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("制表时间:"))));

    // Consumption in registration order, with its sum.
    const int water = flat.indexOf(QStringLiteral("矿泉水")), makeUp = flat.indexOf(QStringLiteral("补录餐费")),
              laundry = flat.indexOf(QStringLiteral("洗衣"));
    // indexOf gives -1 for a missing text. Because the first position must be at least 0 and the
    // others strictly greater, this one condition proves that all three are present as well as in
    // order 15:00, 19:00, 20:00.
    EXPECT_TRUE(water >= 0 && water < makeUp && makeUp < laundry) << text.toStdString();
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("其它消费合计：￥81.00"))));
}

TEST_P(Bill, ThePdfOfTheBillIsSearchableForTheCharactersItPrints)
{
    // CJK fonts draw 金, 水, 衣 and 页 with the glyphs of their radicals; the PDF, saved or printed to a file
    // from the preview, still gives the characters (read as pdftotext gives them, nothing folded), every
    // text the bill printed.
    RPT_REQUIRE_TOOL("pdftotext");
    const TRoomOption stay = CheckedOut(true);
    // The search for 现金 below means something only if the stored payment style really is that
    // word.
    ASSERT_EQ(stay.jzStyle, QStringLiteral("现金"));
    rpttest::PromptScope prompts;
    Tpfrmpreview preview;
    const auto bill = std::make_shared<TpJieZhangJiLu>(stay.djlsh);
    preview.SetReport(bill);
    preview.RunPreview();
    const QString saved = dir.filePath(QStringLiteral("saved.pdf")),
                  printed = dir.filePath(QStringLiteral("printed.pdf"));
    ASSERT_TRUE(preview.SaveAs(TqvExportFormat::Pdf, saved));
    // Stands in for the print dialog: it turns the printer to a PDF file and returns true, as if
    // the user had accepted. The two int arguments keep the values the preview passed in.
    preview.RunPrintDialog = [&](QPrinter &printer, int &, int &) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        return true;
    };
    vexotest::Click(&preview, "tbnPrint");
    EXPECT_TRUE(prompts.prompt->errors.isEmpty()) << prompts.prompt->errors.join(QLatin1Char('\n')).toStdString();
    for (const QString &file : {saved, printed}) {
        SCOPED_TRACE(file.toStdString());
        // Only white space is removed. Compatibility folding, as NoSpace does, would turn a
        // radical code such as that of 金 into the ordinary character and hide the very fault this
        // test looks for.
        const QString text = rpttest::RawPdfText(file).remove(QRegularExpression(QStringLiteral("\\s")));
        for (const char *word : {"现金", "矿泉水", "洗衣", "押金", "旅客结帐单", "页码", "李四"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word << "\n" << text.toStdString();
        EXPECT_TRUE(rpttest::EveryPrintedTextIsFound(*bill, file));
    }
}

TEST_P(Bill, MakeUpEntriesPrintInMaroonWithoutUnitAndQuantity)
{
    const TRoomOption stay = CheckedOut(true);
    TpJieZhangJiLu bill(stay.djlsh);
    // Laying out is enough here, because colours and hidden cells are read from the placed bands
    // and not from a PDF.
    bill.LayoutAll();
    std::vector<const TqvPlacedBand *> rows;
    for (int p = 0; p < bill.PageCount(); ++p)
        for (const TqvPlacedBand &b : bill.Page(p).bands)
            if (b.band->kind == TqvBandKind::SubDetail)
                rows.push_back(&b);
    ASSERT_EQ(rows.size(), 3u);
    const QColor maroon(128, 0, 0), navy(0, 0, 128);
    // Cells 0, 1 and 2 of a row are name, unit and quantity. The rows come by time, so the make-up
    // entry of 19:00 is the middle one although it was inserted first.
    EXPECT_EQ(rows[0]->texts[0], QStringLiteral("矿泉水"));
    EXPECT_EQ(rows[0]->colors[0], navy);
    EXPECT_FALSE(rows[0]->hidden[1]);
    EXPECT_EQ(rows[0]->texts[2], QStringLiteral("2"));
    EXPECT_EQ(rows[1]->texts[0], QStringLiteral("补录餐费"));
    EXPECT_EQ(rows[1]->colors[0], maroon);
    EXPECT_TRUE(rows[1]->hidden[1]);
    EXPECT_TRUE(rows[1]->hidden[2]);
    EXPECT_EQ(rows[2]->colors[3], navy);
    EXPECT_FALSE(rows[2]->hidden[2]);
}

TEST_P(Bill, NoConsumptionOrNoRecordStillPrintsTheHeadsAndAZeroSum)
{
    RPT_REQUIRE_TOOL("pdftotext");
    const TRoomOption stay = CheckedOut(false);
    // 99999 is a serial without a stay. Both bills must print the same empty list, and the number
    // in the file name keeps the second from overwriting the first.
    for (int number : {stay.djlsh, 99999}) {
        SCOPED_TRACE(number);
        TpJieZhangJiLu bill(number);
        const QString file = dir.filePath(QStringLiteral("b%1.pdf").arg(number));
        ExportReportToPdf(bill, file);
        const QString flat = NoSpace(rpttest::PdfText(file));
        EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("其它消费明细"))));
        EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("消费金额"))));
        EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("其它消费合计：￥0.00"))));
        EXPECT_EQ(bill.PageCount(), 1);
    }
    TpJieZhangJiLu none(99999);
    // Row 1, column 1 holds the guest name, which stays blank when there is no record.
    EXPECT_EQ(none.GridRows()[1][1], QString());
}

TEST_P(Bill, ALongConsumptionListRepeatsTheHeaderAndFooterOnEveryPage)
{
    RPT_REQUIRE_TOOL("pdftotext");
    const TRoomOption stay = CheckedOut(false);
    // The rows are added after check-out, when the stored stay has no consumption. The sum of 70 ×
    // 1 = 70.00 expected below can therefore only come from the rows themselves, not from the
    // stored total. The times run from 15:00 to 16:09.
    for (int i = 0; i < 70; ++i)
        InsertItem(stay.djlsh, "小食", "包", 1, 1, At("2024-05-01 15:00:00").addSecs(i * 60), false);
    TpJieZhangJiLu bill(stay.djlsh);
    const QString file = dir.filePath(QStringLiteral("long.pdf"));
    ExportReportToPdf(bill, file);
    // With a single page the loop below would say nothing about repeated heads.
    ASSERT_GE(bill.PageCount(), 2);
    for (int p = 1; p <= bill.PageCount(); ++p) {
        const QString flat = NoSpace(rpttest::PdfText(file, p));
        EXPECT_TRUE(flat.contains(QStringLiteral("旅客结帐单页码:%1").arg(p))) << p;
        EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("旅客签名："))));
        // Comparing with p == 1 checks both directions: the grid must be on the first page and
        // must be absent from every later one.
        EXPECT_EQ(flat.contains(NoSpace(QStringLiteral("天数或钟点"))), p == 1); // the grid only on the first page
    }
    EXPECT_TRUE(
        NoSpace(rpttest::PdfText(file, bill.PageCount())).contains(NoSpace(QStringLiteral("其它消费合计：￥70.00"))));
}

TEST_P(Bill, MarginsSavedForTheBillApplyToLaterBillsOnly)
{
    const TRoomOption stay = CheckedOut(false);
    {
        TpJieZhangJiLu bill(stay.djlsh);
        EXPECT_NEAR(bill.page.margins(QPageLayout::Millimeter).bottom(), 15, 0.01);
        // paper belongs to the global report manager and SavePaper is given no report name, so the
        // margin must be saved while the manager is still set to the bill constructed just above.
        g_ReportMgr.paper.leftmargin = 25;
        g_ReportMgr.SavePaper(QMargins());
    }
    // A new object is needed, as this one has to pick up the saved 25 mm when it is constructed.
    TpJieZhangJiLu later(stay.djlsh);
    EXPECT_NEAR(later.page.margins(QPageLayout::Millimeter).left(), 25, 0.01);
    TqvReportSize other;
    InitReportPaper(other);
    // Loading replaces the manager's current paper with that of another report. A left margin of
    // 10 instead of 25 shows that the saved value stayed with the bill.
    g_ReportMgr.LoadPaper(QStringLiteral("旅客信息"), other);
    EXPECT_EQ(g_ReportMgr.paper.leftmargin, 10);
}

// TEST_P bodies run only when their suite is instantiated with parameter values, here the database
// backends.
VEXO_HOTEL_DB_SUITE(Bill);
