// Saving a report: plain text, RTF, XLSX, HTML and PDF read back; a PDF spoilt before its text layer is
// written; a folder that cannot be written; file names proposed from data.
#include "platform/Exception.h"
#include "reports/URoomReportParts.h"
#include "reports/UqvReport.h"
#include "reports/UqvReportExport.h"
#include "tests/reports/ReportTestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextDocument>
#include <QXmlStreamReader>
#include <iterator>

using namespace rpttest;

namespace {

// Exports reports into a temporary folder and reads the files back with readers independent of the
// exporter: a small RTF parser, Qt's XML reader, unzip and the PDF tools. The fixture's report of
// 120 rows serves the format and failure tests, while the tests on PDF characters build their own.
// Expected page counts come from the report itself after the export, which has laid it out by
// then. ReadAll gives an empty array for a file that cannot be opened, so the content checks that
// follow fail instead of stopping the run.
QByteArray ReadAll(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The text of an RTF file: control words dropped, \uN? turned back into characters.
QString RtfText(const QByteArray &rtf, int *depthAtEnd)
{
    QString out;
    // Groups still open. It falls below zero on a surplus closing brace and is handed back so the
    // caller can demand 0.
    int depth = 0;
    for (int i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            --depth;
        } else if (c == '\\') {
            const char n = i + 1 < rtf.size() ? rtf[i + 1] : 0;
            // An escaped brace or backslash is text. It is taken here, before the brace could be
            // counted as a group.
            if (n == '\\' || n == '{' || n == '}') {
                out += QLatin1Char(n);
                ++i;
                continue;
            }
            int j = i + 1;
            while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j])))
                ++j;
            const QByteArray word = rtf.mid(i + 1, j - i - 1);
            int k = j;
            if (k < rtf.size() && (rtf[k] == '-' || std::isdigit(static_cast<unsigned char>(rtf[k])))) {
                ++k;
                while (k < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[k])))
                    ++k;
            }
            // Without digits the slice is empty and toInt gives 0.
            const int num = rtf.mid(j, k - j).toInt();
            // One space after a control word ends it and is not part of the text; a second one
            // would be.
            if (k < rtf.size() && rtf[k] == ' ')
                ++k;
            if (word == "u") {
                // RTF writes the code unit as a signed 16-bit number. 项 is U+9879, or 39033, and
                // is written as -26503; the two casts bring it back.
                out += QChar(static_cast<ushort>(static_cast<short>(num)));
                // The question mark is the substitute for readers without Unicode and would
                // otherwise appear after each character.
                if (k < rtf.size() && rtf[k] == '?')
                    ++k;
            } else if (word == "par" || word == "line") {
                out += QLatin1Char('\n');
            } else if (word == "tab") {
                out += QLatin1Char('\t');
            }
            // One less than the next position, because the loop adds one.
            i = k - 1;
        } else if (c != '\n' && c != '\r') {
            // Raw line breaks in the source mean nothing in RTF and were sorted out above; real
            // ones come from `par` and `line`.
            out += QLatin1Char(c);
        }
    }
    *depthAtEnd = depth;
    return out;
}

// One member of the XLSX (zip) file, through unzip.
QString ZipMember(const QString &file, const QString &member)
{
    // With -p unzip writes the member to its output. No result becomes an empty string, on which
    // the content checks fail.
    return RunTool(QStringLiteral("unzip"), {QStringLiteral("-p"), file, member}).value_or(QString());
}

class Export : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Groups of 50, 50 and 20 rows add up to 1275, 3775 and 2210, together the 7260 the tests
        // look for.
        report = ListReport(NumberedRows(120, 50));
        report->ReportTitle = QStringLiteral("导出测试");
    }
    QString Path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
    std::unique_ptr<TqvReport> report;
};

} // namespace

TEST_F(Export, PlainTextHasEveryRowAndOnePagePerFormFeed)
{
    ExportReport(*report, TqvExportFormat::Text, Path("r.txt"));
    const QString text = QString::fromUtf8(ReadAll(Path("r.txt")));
    // Form feeds stand between pages, so there is one fewer than there are pages.
    EXPECT_EQ(text.count(QLatin1Char('\f')), report->PageCount() - 1);
    EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("项目\\d+号"))), 120);
    EXPECT_TRUE(text.contains(QStringLiteral("总计=7260.00")));
    EXPECT_TRUE(text.contains(QStringLiteral("组合计=1275.00")));
}

TEST_F(Export, RtfParsesWithBalancedGroupsAndTheChineseTextBack)
{
    // The format comes from the enum and not from the name: the file is called .doc and holds RTF.
    ExportReport(*report, TqvExportFormat::Rtf, Path("r.doc"));
    const QByteArray rtf = ReadAll(Path("r.doc"));
    ASSERT_TRUE(rtf.startsWith("{\\rtf1"));
    // Starts at a wrong value, so a depth that was not set cannot pass as balanced.
    int depth = -1;
    const QString text = RtfText(rtf, &depth);
    EXPECT_EQ(depth, 0);
    EXPECT_TRUE(text.contains(QStringLiteral("导出测试")));
    EXPECT_TRUE(text.contains(QStringLiteral("项目00120号")));
    EXPECT_TRUE(text.contains(QStringLiteral("总计=7260.00")));
    // Counts any control word beginning with "page", so another such word in the output would
    // break this check too.
    EXPECT_EQ(rtf.count("\\page"), report->PageCount() - 1);
}

TEST_F(Export, HtmlIsWellFormedUtf8WithTheReportsTexts)
{
    // Markup characters in the title would break the XML parse or come back changed if they were
    // not escaped.
    report->ReportTitle = QStringLiteral("导出 <测试> & \"引号\"");
    ExportReport(*report, TqvExportFormat::Html, Path("r.html"));
    const QByteArray html = ReadAll(Path("r.html"));
    EXPECT_TRUE(html.contains("<meta charset=\"utf-8\"/>"));
    QXmlStreamReader xml(html.mid(html.indexOf("<html")));
    QStringList texts;
    int pages = 0;
    QString title;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("div") &&
            xml.attributes().value(QLatin1String("class")) == QLatin1String("page"))
            ++pages;
        // Reads on to the closing tag, so the title does not end up among `texts` and cannot stand
        // in for text on a page.
        if (xml.isStartElement() && xml.name() == QLatin1String("title"))
            title = xml.readElementText();
        if (xml.isCharacters() && !xml.isWhitespace())
            texts << xml.text().toString();
    }
    // atEnd is also true after a parse error, so a broken file ends the loop early and has to be
    // told apart here.
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(title, report->ReportTitle);
    EXPECT_EQ(pages, report->PageCount());
    EXPECT_TRUE(texts.contains(QStringLiteral("项目00001号")));
    EXPECT_TRUE(texts.contains(QStringLiteral("总计=7260.00")));
}

TEST_F(Export, XlsxHasTextsAsStringsAndAmountsAsNumbers)
{
    RPT_REQUIRE_TOOL_FROM("unzip", "unzip");
    ExportReport(*report, TqvExportFormat::Xls, Path("r.xlsx"));
    // No partial file may be left beside the finished one.
    EXPECT_FALSE(QFile::exists(Path("r.xlsx.part")));
    // The format keeps texts in a shared table apart from the sheet, so a name is sought in one
    // member and an amount in the other.
    const QString strings = ZipMember(Path("r.xlsx"), QStringLiteral("xl/sharedStrings.xml"));
    const QString sheet = ZipMember(Path("r.xlsx"), QStringLiteral("xl/worksheets/sheet1.xml"));
    const QString book = ZipMember(Path("r.xlsx"), QStringLiteral("xl/workbook.xml"));
    // The report title has to reach the workbook part, where sheet names are kept.
    EXPECT_TRUE(book.contains(QStringLiteral("导出测试")));
    EXPECT_TRUE(strings.contains(QStringLiteral("项目00120号")));
    EXPECT_TRUE(strings.contains(QStringLiteral("名称")));
    // Amounts of the detail rows and the sums are numbers; the grand total 7260 is one of them.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>7260</v>")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>120</v>")));
    // The page header once, not once a page.
    EXPECT_EQ(strings.count(QStringLiteral(">测试清单<")), 1);
}

TEST_F(Export, PdfHasThePagesOfTheReport)
{
    RPT_REQUIRE_TOOL("pdfinfo");
    ExportReport(*report, TqvExportFormat::Pdf, Path("r.pdf"));
    EXPECT_EQ(PdfPages(Path("r.pdf")), report->PageCount());
    EXPECT_FALSE(QFile::exists(Path("r.pdf.part")));
}

// A PDF spoilt between its pages and its text layer. Whole, but with a text layer that cannot be mended, it is
// kept for a caller that takes the reason and fails for one that does not; cut short, it fails either way;
// left alone, no reason is given. A failure leaves nothing of the file.
TEST_F(Export, APdfWhoseTextLayerCannotBeMendedIsKeptOnlyForACallerThatTakesTheReason)
{
    const struct {
        PdfSpoil spoil;
        bool takesReason, kept;
        const char *reason; // what the reason given, or the failure after the file's name, begins with
    } cases[] = {
        {PdfSpoil::None, true, true, ""},
        {PdfSpoil::None, false, true, ""},
        {PdfSpoil::Astray, true, true, "PDF 的文字层无法修正（"},
        {PdfSpoil::Astray, false, false, "PDF 的文字层无法修正（"},
        {PdfSpoil::CutShort, true, false, "PDF 文件不完整"},
        {PdfSpoil::CutShort, false, false, "PDF 文件不完整"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto &c = cases[i];
        SCOPED_TRACE(i);
        // A file of its own for each case, so one left by an earlier case cannot satisfy or spoil
        // the checks.
        const QString file = dir.filePath(QStringLiteral("spoilt%1.pdf").arg(i));
        const QString reason = QString::fromUtf8(c.reason);
        // Lasts until the end of this pass, so the export below runs under it and the next case
        // starts with its own.
        PdfSpoilScope spoilt(c.spoil);
        // Filled beforehand, so the case without damage also proves that the export clears an old
        // reason.
        QString unmended = QStringLiteral("left from before");
        QString failure;
        try {
            // A null pointer stands for the caller that does not take the reason; the same damage
            // then has to surface as an exception.
            ExportReport(*report, TqvExportFormat::Pdf, file, c.takesReason ? &unmended : nullptr);
        } catch (const Exception &e) {
            failure = e.Message();
        }
        EXPECT_FALSE(QFile::exists(file + QStringLiteral(".part")));
        if (!c.kept) {
            EXPECT_FALSE(QFile::exists(file));
            EXPECT_TRUE(
                failure.startsWith(QStringLiteral("无法保存文件 %1：%2").arg(QDir::toNativeSeparators(file), reason)))
                << failure.toStdString();
            continue;
        }
        EXPECT_EQ(failure, QString());
        EXPECT_TRUE(StartsAsPdf(file));
        if (c.takesReason) {
            // startsWith accepts any text when the prefix is empty, so a case without a reason is
            // tested with isEmpty instead.
            EXPECT_TRUE(reason.isEmpty() ? unmended.isEmpty() : unmended.startsWith(reason)) << unmended.toStdString();
        }
    }
}

TEST_F(Export, PdfGivesBackDigitsThatFollowLatinLetters)
{
    // Digits after Latin letters (bill codes, rooms, extensions) once printed with glyphs the PDF gave no
    // text for: "入库单：RK-2024-05-01-0002" read back as "RK-     -".
    RPT_REQUIRE_TOOL("pdftotext");
    auto rows = std::make_shared<TqvRptTable>();
    rows->columns = {QStringLiteral("grp"), QStringLiteral("name"), QStringLiteral("amount")};
    const QStringList texts = {QStringLiteral("入库单：RK-2024-05-01-0002"), QStringLiteral("CK-2024-05-02-0013"),
                               QStringLiteral("房间A301"), QStringLiteral("分机 Ext 8012"),
                               QStringLiteral("入库时间：2024-05-01 23:59:59")};
    for (const QString &t : texts)
        rows->rows.push_back({QStringLiteral("组"), t, 1.0});
    auto codes = ListReport(rows, false);
    ExportReport(*codes, TqvExportFormat::Pdf, Path("codes.pdf"));
    // Spaces are removed on both sides, since pdftotext may add or drop them between glyphs
    // according to their distance.
    const QString text = NoSpace(PdfText(Path("codes.pdf")));
    for (const QString &t : texts)
        EXPECT_TRUE(text.contains(NoSpace(t))) << t.toStdString() << "\n" << text.toStdString();

    // A remark printed as a document keeps them too.
    const QString remark = QStringLiteral("车牌 ZJ-A12345，押金单 YJ-0042");
    TqvReport note;
    note.ReportTitle = QStringLiteral("备注");
    // Rich text is drawn from a QTextDocument and not as a field item, so it needs a check of its
    // own.
    note.AddBand(TqvBandKind::Title, 8).richText = roomrpt::NavyRemarkDocument(remark, [](QTextDocument *) {});
    ExportReport(note, TqvExportFormat::Pdf, Path("remark.pdf"));
    EXPECT_TRUE(NoSpace(PdfText(Path("remark.pdf"))).contains(NoSpace(remark)))
        << PdfText(Path("remark.pdf")).toStdString();
}

TEST_F(Export, PdfTextHoldsTheCharactersPrintedWhereCjkFontsShareGlyphsWithRadicals)
{
    // The fonts draw 水 and the radical ⽔ with one glyph, and Qt's writer named the radical: read back as
    // pdftotext gives it (no folding), every character is the one printed, in each report font.
    RPT_REQUIRE_TOOL("pdftotext");
    const QStringList lines = {QStringLiteral("水方金言食月日人车门长见贝页风飞马鱼鸟黄龙民西青麦齐"),
                               QStringLiteral("现金 矿泉水 长途电话 人民币 押金"), QStringLiteral("〈旅客备注〉")};
    TqvReport report;
    report.ReportTitle = QStringLiteral("字表");
    // Four fonts with three lines of 6 mm need 72 mm, which fits into the 80 mm band.
    TqvRptBand &title = report.AddBand(TqvBandKind::Title, 80);
    struct Font {
        const char *family;
        bool bold;
    };
    const Font fonts[] = {{"宋体", false}, {"黑体", false}, {"宋体", true}, {"Courier New", false}};
    double top = 0;
    for (const Font &f : fonts) {
        for (const QString &line : lines) {
            TqvRptItem &item = title.Add(TqvItemKind::Label, QRectF(0, top, 190, 6), line);
            item.fontFamily = QString::fromUtf8(f.family);
            item.fontPt = 12;
            item.bold = f.bold;
            top += 6;
        }
    }
    ExportReport(report, TqvExportFormat::Pdf, Path("shared.pdf"));
    QStringList read;
    // Blank lines are dropped and runs of spaces reduced to one, but the characters are compared
    // as read.
    for (const QString &line : RawPdfText(Path("shared.pdf")).split(QLatin1Char('\n')))
        if (!line.simplified().isEmpty())
            read << line.simplified();
    ASSERT_EQ(read.size(), std::size(fonts) * lines.size()) << read.join(QLatin1Char('\n')).toStdString();
    for (qsizetype i = 0; i < read.size(); ++i)
        EXPECT_EQ(read[i], lines[i % lines.size()]) << fonts[i / lines.size()].family;
}

TEST_F(Export, AFolderThatCannotBeWrittenIsReportedWithTheReason)
{
    // A path below a plain file can never be created, whoever runs the test.
    QFile blocker(Path("plain"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    for (TqvExportFormat f : {TqvExportFormat::Text, TqvExportFormat::Rtf, TqvExportFormat::Xls, TqvExportFormat::Html,
                              TqvExportFormat::Pdf}) {
        // "plain" is a file, so the folder "sub" cannot be created below it, even with full
        // rights.
        const QString target = Path("plain") + QStringLiteral("/sub/r.out");
        try {
            ExportReport(*report, f, target);
            // Reached when no exception came, which the catch block alone would not notice.
            ADD_FAILURE() << "no failure for format " << static_cast<int>(f);
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("无法保存文件"))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("r.out")));
            // Longer than the fixed words and the path together, so some reason must follow the
            // file name.
            EXPECT_GT(e.Message().size(), QStringLiteral("无法保存文件 ").size() + target.size() + 2);
        }
        EXPECT_FALSE(QFile::exists(target));
    }
}

TEST(ExportFileName, DataCannotLeaveTheFolderOrHideCharacters)
{
    struct Case {
        QString in, out;
    };
    // Slashes and other reserved characters become underscores, control characters vanish and
    // leading dots go. In "../../etc/passwd" the first two dots are dropped, the slashes turn into
    // "_" and the inner pair of dots shrinks to one, giving "_._etc_passwd". A name with nothing
    // left becomes "report".
    const Case cases[] = {
        {QStringLiteral("旅客结帐记录2024-05-02"), QStringLiteral("旅客结帐记录2024-05-02")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("_._etc_passwd")},
        {QStringLiteral("a/b\\c:d*e?f\"g<h>i|j"), QStringLiteral("a_b_c_d_e_f_g_h_i_j")},
        {QStringLiteral("名\x01称\n\t"), QStringLiteral("名称")},
        {QStringLiteral("...hidden"), QStringLiteral("hidden")},
        {QStringLiteral(".."), QStringLiteral("report")},
        {QString(), QStringLiteral("report")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CleanExportFileName(c.in), c.out) << c.in.toStdString();
    // The title is cleaned the same way and the date follows as year-month-day, without a
    // separator.
    EXPECT_EQ(ProposedExportFileName(QStringLiteral("房/间"), QDate(2024, 5, 2)), QStringLiteral("房_间2024-05-02"));
}
