// The banded report engine: pages laid out one at a time, page numbers, group and grand totals, page
// sums, an empty report, long detail lists, long words and characters outside GBK, and the PDF read back.
#include "reports/UqvReport.h"
#include "reports/UqvReportExport.h"
#include "tests/reports/ReportTestSupport.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTextDocument>

using namespace rpttest;

namespace {

// Builds small reports in memory, lays them out and checks the result at three levels: the placed
// bands of each page, the pixels of a drawn page, and the PDF read back with command-line tools.
// ExportReportToPdf also completes the layout, so tests read PageCount and Page after calling Pdf.
// Most expected sums follow from NumberedRows, whose amounts are the row numbers, so n rows add up
// to n(n+1)/2. Tests that need a tool ask for it before anything else.
QString Pdf(TqvReport &r, const QTemporaryDir &dir, const QString &name = QStringLiteral("r.pdf"))
{
    const QString file = dir.filePath(name);
    ExportReportToPdf(r, file);
    return file;
}

// The first number after the label, or -1 when there is none. Expected sums are zero or more, so a
// lost label cannot pass for a total of zero.
double Number(const QString &text, const QString &after)
{
    const QRegularExpression re(QRegularExpression::escape(after) + QStringLiteral("\\s*([0-9.]+)"));
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

} // namespace

TEST(ReportEngine, GroupedReportOverManyPagesHasPageNumbersGroupAndGrandTotals)
{
    RPT_REQUIRE_TOOL("pdftotext");
    QTemporaryDir dir;
    // 230 rows in groups of 40 make five full groups and one of 30. The first group adds up to 40
    // * 41 / 2 = 820.
    auto report = ListReport(NumberedRows(230, 40));
    const QString file = Pdf(*report, dir);
    PdfToPng(file, QStringLiteral("rpt-grouped"));
    const int pages = report->PageCount();
    ASSERT_GE(pages, 4);
    EXPECT_EQ(PdfPages(file), pages);

    double groupTotal = 0;
    double pageSums = 0;
    QStringList seenRows;
    for (int p = 1; p <= pages; ++p) {
        const QString text = PdfText(file, p);
        SCOPED_TRACE(p);
        EXPECT_TRUE(Squeeze(text).contains(QStringLiteral("页码:%1").arg(p))) << text.left(300).toStdString();
        // The page total already stands on page 1, so the number of pages has to be known before
        // the first page is drawn.
        EXPECT_TRUE(Squeeze(text).contains(QStringLiteral("共%1").arg(pages)));
        EXPECT_TRUE(text.contains(QStringLiteral("制表时间:2024-05-02 11:00:00")));
        // The column heads repeat on every page.
        EXPECT_TRUE(text.contains(QStringLiteral("名称")));
        const auto rows = QRegularExpression(QStringLiteral("项目(\\d+)号")).globalMatch(text);
        for (auto it = rows; it.hasNext();)
            seenRows << it.next().captured(1);
        // A page may close several groups or none, so all matches on it are added.
        for (auto it = QRegularExpression(QStringLiteral("组合计=\\s*([0-9.]+)")).globalMatch(text); it.hasNext();)
            groupTotal += it.next().captured(1).toDouble();
        // A page without its sum would add -1 and spoil the comparison with the grand total below.
        pageSums += Number(text, QStringLiteral("本页合计="));
    }
    // Every row printed once, in order.
    ASSERT_EQ(seenRows.size(), 230);
    // Rows were collected page by page, so this finds a row lost, repeated or moved at a page
    // break.
    for (int i = 0; i < 230; ++i)
        EXPECT_EQ(seenRows[i].toInt(), i + 1);
    // 26565. Group totals and page sums split the same rows in two different ways and must both
    // come back to it.
    const double grand = 230.0 * 231 / 2;
    EXPECT_DOUBLE_EQ(groupTotal, grand);
    EXPECT_DOUBLE_EQ(pageSums, grand);
    // The first group's total, and the grand total and count on the last page only.
    EXPECT_TRUE(PdfText(file).contains(QStringLiteral("组合计=820.00")));
    const QString last = PdfText(file, pages);
    EXPECT_EQ(Number(last, QStringLiteral("总计=")), grand);
    EXPECT_TRUE(Squeeze(last).contains(QStringLiteral("记录数:230")));
    // The label is not contained in those of the group total or the page sum, so finding it would
    // mean a real grand total.
    EXPECT_FALSE(PdfText(file, 1).contains(QStringLiteral("总计=")));
}

TEST(ReportEngine, PagesAreLaidOutOneAtATime)
{
    auto report = ListReport(NumberedRows(10000, 100));
    ASSERT_TRUE(report->LayoutNextPage());
    // One call gives one page, and the report is not complete while rows remain.
    EXPECT_EQ(report->PageCount(), 1);
    EXPECT_FALSE(report->Complete());
    EXPECT_LT(report->Progress(), 5);
    // Carries on from the page already made to the end.
    report->LayoutAll();
    EXPECT_TRUE(report->Complete());
    EXPECT_GT(report->PageCount(), 200);
    EXPECT_EQ(report->DetailCount(), 10000);
    // Laid out again from the start gives the same pages.
    const int pages = report->PageCount();
    // Layout starts over at the first row; a leftover position or page would change the count.
    report->ResetLayout();
    report->LayoutAll();
    EXPECT_EQ(report->PageCount(), pages);
}

TEST(ReportEngine, EmptyReportIsOnePageWithItsHeadersAndZeroTotals)
{
    RPT_REQUIRE_TOOL("pdftotext");
    QTemporaryDir dir;
    // A table with neither columns nor rows.
    auto report = ListReport(std::make_shared<TqvRptTable>());
    const QString file = Pdf(*report, dir);
    EXPECT_EQ(report->PageCount(), 1);
    EXPECT_EQ(PdfPages(file), 1);
    const QString text = Squeeze(PdfText(file));
    EXPECT_TRUE(text.contains(QStringLiteral("测试清单")));
    EXPECT_TRUE(text.contains(QStringLiteral("名称")));
    EXPECT_TRUE(text.contains(QStringLiteral("总计=0.00")));
    EXPECT_TRUE(text.contains(QStringLiteral("记录数:0")));
    EXPECT_TRUE(text.contains(QStringLiteral("本页合计=0.00")));

    // No table at all is the same.
    TqvReport bare;
    // `bare.table` is left unset, so the count item has to cope without a table to count.
    bare.AddBand(TqvBandKind::Summary, 5).Add(TqvItemKind::Count, QRectF(0, 0, 40, 5));
    bare.LayoutAll();
    EXPECT_EQ(bare.PageCount(), 1);
}

TEST(ReportEngine, FiveThousandRowsBreakIntoPagesWithoutLosingTheLastLine)
{
    RPT_REQUIRE_TOOL("pdftotext");
    QTemporaryDir dir;
    auto report = ListReport(NumberedRows(5000, 5000), false);
    const QString file = Pdf(*report, dir);
    const int pages = report->PageCount();
    const QString last = PdfText(file, pages);
    // The last row and the grand total of 12502500 have to share the last page, so neither was
    // dropped at the final break.
    EXPECT_TRUE(last.contains(QStringLiteral("项目05000号")));
    EXPECT_EQ(Number(last, QStringLiteral("总计=")), 5000.0 * 5001 / 2);
    // Every band lies above the page footer of its page.
    for (int p = 0; p < pages; ++p) {
        // Page counts from 0, while PdfText above takes page numbers from 1.
        const TqvRptPage &page = report->Page(p);
        // The footer is looked up in a pass of its own, so its place among the bands does not
        // matter. Without a footer the huge value lets the page pass.
        double footerTop = 1e9;
        for (const TqvPlacedBand &b : page.bands)
            if (b.band->kind == TqvBandKind::PageFooter)
                footerTop = b.top;
        for (const TqvPlacedBand &b : page.bands) {
            if (b.band->kind != TqvBandKind::PageFooter) {
                // The tolerance absorbs rounding in the added band heights.
                EXPECT_LE(b.top + b.height, footerTop + 1e-6) << "page " << p + 1;
            }
        }
    }
}

TEST(ReportEngine, LongWordsAndCharactersOutsideGbkWrapIntoAGrowingBand)
{
    RPT_REQUIRE_TOOL("pdftotext");
    QTemporaryDir dir;
    auto rows = std::make_shared<TqvRptTable>();
    rows->columns = {QStringLiteral("text")};
    // 173 characters without a space, so the line has to be broken inside the word.
    const QString longWord =
        QStringLiteral("Supercalifragilistic") + QString(150, QLatin1Char('x')) + QStringLiteral("END");
    // The emoji and the rare ideograph lie beyond U+FFFF and take two QChars each, which a break
    // must not tear apart.
    const QString outside = QStringLiteral("€ © 😀 𠀀 ㈱ Ω");
    rows->rows.push_back({longWord});
    rows->rows.push_back({outside});
    TqvReport r;
    r.table = rows;
    TqvRptBand &d = r.AddBand(TqvBandKind::Detail, 5);
    // The item is 50 mm wide and one line high, so long text can only fit if the band grows.
    TqvRptItem &it = d.Add(TqvItemKind::Field, QRectF(0, 0, 50, 5), QStringLiteral("text"));
    it.wordWrap = true;
    const QString file = Pdf(r, dir);
    const TqvRptPage &page = r.Page(0);
    // One band per row, both on the first page.
    ASSERT_EQ(page.bands.size(), 2u);
    EXPECT_GT(page.bands[0].height, 10); // the long word took several lines
    // Wrapping may put a line break inside "END", so white space is removed before searching.
    const QString text = PdfText(file).remove(QRegularExpression(QStringLiteral("\\s")));
    EXPECT_TRUE(text.contains(QStringLiteral("END")));
    EXPECT_TRUE(text.contains(QStringLiteral("€")));
    EXPECT_TRUE(text.contains(QStringLiteral("Ω")));
}

TEST(ReportEngine, RichTextFlowsOverPagesAtLineBoundaries)
{
    TqvReport r;
    auto doc = std::make_shared<QTextDocument>();
    QString html;
    for (int i = 1; i <= 200; ++i)
        html += QStringLiteral("<p>第 %1 行 rich text line</p>").arg(i);
    doc->setHtml(html);
    // Header and footer take 20 mm from the height the text can use on a page.
    TqvRptBand &ph = r.AddBand(TqvBandKind::PageHeader, 10);
    ph.Add(TqvItemKind::PageNumber, QRectF(0, 0, 30, 6));
    // Declared 1 mm high; the real height comes from the document and is split over the pages.
    TqvRptBand &b = r.AddBand(TqvBandKind::Title, 1);
    b.richText = doc;
    r.AddBand(TqvBandKind::PageFooter, 10).Add(TqvItemKind::Label, QRectF(0, 0, 30, 6), QStringLiteral("footer"));
    r.LayoutAll();
    ASSERT_GE(r.PageCount(), 3);
    double printed = 0;
    for (int p = 0; p < r.PageCount(); ++p) {
        int headers = 0, footers = 0;
        for (const TqvPlacedBand &pb : r.Page(p).bands) {
            headers += pb.band->kind == TqvBandKind::PageHeader;
            footers += pb.band->kind == TqvBandKind::PageFooter;
            if (pb.band->richText) {
                // Each slice must begin exactly where the one before ended: a gap would lose text,
                // an overlap would print it twice.
                EXPECT_DOUBLE_EQ(pb.richOffset, printed);
                printed += pb.height;
            }
        }
        EXPECT_EQ(headers, 1);
        EXPECT_EQ(footers, 1);
    }
    // Bands are measured in millimetres and the document in tenths, hence the factor 10; the
    // tolerance is 0.1 mm.
    EXPECT_NEAR(printed * 10, doc->size().height(), 1.0);
}

namespace {

// A 100 × 100 mm page with 10 mm margins: a cream page header (a rule across its middle), one unfilled
// detail line and a light-grey summary, 10 mm each, from 10 mm down.
std::unique_ptr<TqvReport> FilledBandsReport()
{
    auto r = std::make_unique<TqvReport>();
    r->ReportTitle = QStringLiteral("底色测试");
    r->page = QPageLayout(QPageSize(QSizeF(100, 100), QPageSize::Millimeter), QPageLayout::Portrait,
                          QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    // In full-page mode the paint area is the whole paper, so positions count from its corner and
    // not from the margins.
    r->page.setMode(QPageLayout::FullPageMode);
    auto rows = std::make_shared<TqvRptTable>();
    rows->columns = {QStringLiteral("name")};
    rows->rows.push_back({QStringLiteral("一")});
    r->table = rows;
    TqvRptBand &header = r->AddBand(TqvBandKind::PageHeader, 10);
    header.background = QColor(255, 251, 240);
    // At 5 mm into a header that starts at 10 mm the rule lies at 15 mm. Its width is given as 0,
    // yet it has to run across the band.
    header.Add(TqvItemKind::HLine, QRectF(0, 5, 0, 0));
    // The text starts at 10 + 60 = 70 mm, clear of the point at 20 mm where the tests expect bare
    // paper.
    r->AddBand(TqvBandKind::Detail, 10).Add(TqvItemKind::Field, QRectF(60, 0, 20, 5), QStringLiteral("name"));
    r->AddBand(TqvBandKind::Summary, 10).background = QColor(200, 200, 200);
    return r;
}

// Draws the page at 4 pixels per mm on white.
QImage DrawnPage(TqvReport &r)
{
    r.LayoutAll();
    QImage image(400, 400, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and the tests expect white where nothing is drawn.
    image.fill(Qt::white);
    QPainter p(&image);
    r.DrawPage(0, p, 4);
    // The painter has to let go of the image before it is returned and read.
    p.end();
    return image;
}

} // namespace

TEST(ReportEngine, FilledBandPaintsItsColourBehindItsItemsAndAnUnfilledBandNothing)
{
    auto r = FilledBandsReport();
    const QImage image = DrawnPage(*r);
    // The point 20, 12 mm is pixel 80, 48. Header, detail and summary cover 10 to 20, 20 to 30 and
    // 30 to 40 mm, and the samples keep clear of their edges.
    EXPECT_EQ(QColor(image.pixel(20 * 4, 12 * 4)), QColor(255, 251, 240)); // header, left part
    EXPECT_EQ(QColor(image.pixel(85 * 4, 18 * 4)), QColor(255, 251, 240)); // header, right edge
    EXPECT_EQ(QColor(image.pixel(20 * 4, 35 * 4)), QColor(200, 200, 200)); // summary
    EXPECT_EQ(QColor(image.pixel(20 * 4, 25 * 4)), QColor(Qt::white));     // detail: no fill
    EXPECT_EQ(QColor(image.pixel(5 * 4, 12 * 4)), QColor(Qt::white));      // the margin stays white
    EXPECT_EQ(QColor(image.pixel(95 * 4, 35 * 4)), QColor(Qt::white));
    // The rule across the header is drawn over the fill.
    bool dark = false;
    // Searches 1 mm either side of the expected 15 mm, as line width and rounding can shift the
    // dark pixels. The cream fill is far lighter than the limit of 100.
    for (int y = 14 * 4; y <= 16 * 4; ++y)
        dark = dark || qGray(image.pixel(50 * 4, y)) < 100;
    EXPECT_TRUE(dark);

    // Monochrome printing leaves the fills out.
    r->forceBlack = true;
    const QImage mono = DrawnPage(*r);
    EXPECT_EQ(QColor(mono.pixel(20 * 4, 12 * 4)), QColor(Qt::white));
    EXPECT_EQ(QColor(mono.pixel(20 * 4, 35 * 4)), QColor(Qt::white));
}

TEST(ReportEngine, FilledBandIsFilledInThePdf)
{
    RPT_REQUIRE_TOOL("pdftoppm");
    auto r = FilledBandsReport();
    QTemporaryDir dir;
    const QString pdf = Pdf(*r, dir);
    // 127 dots per inch are 5 per millimetre, so sample points fall on whole pixels. With
    // -singlefile the tool adds no page number, which gives the name page.png.
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("127"),
                                         QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("page"))});
    const QImage image(dir.filePath(QStringLiteral("page.png")));
    ASSERT_FALSE(image.isNull());
    // Taken from the picture itself, so a rounded image size does not shift the sample points.
    const double px = image.width() / 100.0; // pixels per mm
    auto at = [&](double x, double y) { return QColor(image.pixel(int(x * px), int(y * px))); };
    EXPECT_EQ(at(20, 12), QColor(255, 251, 240));
    EXPECT_EQ(at(20, 35), QColor(200, 200, 200));
    EXPECT_EQ(at(20, 25), QColor(Qt::white));
}
