// The text layer of written PDF files: a radical that a CJK font draws with an ideograph's glyph reads as
// the ideograph, for every such radical of the installed CJK fonts; a line of those ideographs written by
// Qt's PDF writer reads back as written (pdftotext) and renders as before (pdftoppm); the ToUnicode maps'
// forms (single codes, arrays, counted ranges) are mended with the file's lengths and offsets kept right;
// files the mender cannot follow come back untouched.
#include "platform/UqvPdfText.h"
#include "tests/support/VexoTestSupport.h"

#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <map>
#include <set>

using qvpdftext::FixedTextLayer;
using qvpdftext::PrintedCharacter;

namespace {

#define REQUIRE_TOOL(tool)                                                                                             \
    if (QStandardPaths::findExecutable(QStringLiteral(tool)).isEmpty()) {                                              \
        if (::vexotest::IsCi())                                                                                        \
            FAIL() << tool " is missing (Debian poppler-utils)";                                                       \
        else                                                                                                           \
            GTEST_SKIP() << tool " is missing (Debian poppler-utils)";                                                 \
    }

const char *const kCjkFamilies[] = {"Noto Sans CJK SC",  "Noto Sans CJK TC",  "Noto Sans CJK JP",
                                    "Noto Sans CJK KR",  "Noto Sans CJK HK",  "Noto Serif CJK SC",
                                    "Noto Serif CJK TC", "Noto Serif CJK JP", "Noto Serif CJK KR"};

bool HasCjkFont()
{
    return QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK SC"));
}

#define REQUIRE_CJK_FONT()                                                                                             \
    if (!HasCjkFont()) {                                                                                               \
        if (::vexotest::IsCi())                                                                                        \
            FAIL() << "Noto Sans CJK SC is missing (Debian fonts-noto-cjk)";                                           \
        else                                                                                                           \
            GTEST_SKIP() << "Noto Sans CJK SC is missing (Debian fonts-noto-cjk)";                                     \
    }

struct TToolRun {
    QByteArray out, err;
};

TToolRun RunTool(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(60000);
    return {p.readAllStandardOutput(), p.readAllStandardError()};
}

// Each in-use entry of the cross-reference table points at its object, and startxref at the table.
::testing::AssertionResult XrefPointsAtObjects(const QByteArray &pdf)
{
    const qsizetype sx = pdf.lastIndexOf("startxref");
    if (sx < 0)
        return ::testing::AssertionFailure() << "no startxref";
    const qsizetype table = pdf.mid(sx + 9, 30).trimmed().split('\n').value(0).trimmed().toLongLong();
    if (!pdf.mid(table).startsWith("xref"))
        return ::testing::AssertionFailure() << "startxref " << table << " is not at the table";
    static const QRegularExpression section(QStringLiteral("^(\\d+) (\\d+)$"), QRegularExpression::MultilineOption);
    const QString text = QString::fromLatin1(pdf.mid(table, sx - table));
    int entries = 0;
    for (auto it = section.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int first = m.captured(1).toInt(), count = m.captured(2).toInt();
        const qsizetype at = table + m.capturedEnd() + 1;
        for (int k = 0; k < count; ++k) {
            const QByteArray entry = pdf.mid(at + 20 * k, 18);
            if (!entry.endsWith('n'))
                continue;
            const qint64 offset = entry.left(10).toLongLong();
            const QByteArray head = QByteArray::number(first + k) + " 0 obj";
            if (!pdf.mid(offset).startsWith(head))
                return ::testing::AssertionFailure() << "object " << first + k << " is not at " << offset;
            ++entries;
        }
    }
    if (entries == 0)
        return ::testing::AssertionFailure() << "no objects listed";
    return ::testing::AssertionSuccess();
}

// The data of the stream of object `number`, as its /Length says.
QByteArray StreamOf(const QByteArray &pdf, int number)
{
    const qsizetype obj = pdf.indexOf("\n" + QByteArray::number(number) + " 0 obj");
    static const QRegularExpression length(QStringLiteral("/Length (\\d+)"));
    const QRegularExpressionMatch m = length.match(QString::fromLatin1(pdf.mid(obj, 200)));
    const qsizetype data = pdf.indexOf("stream\n", obj) + 7;
    return pdf.mid(data, m.captured(1).toLongLong());
}

// A small PDF in the shape Qt writes: a font whose ToUnicode map (object 5) has `cmapBody` between its
// head and tail, a cross-reference table, `trailerExtra` in the trailer; `toUnicodeDict` is the map's
// dictionary.
QByteArray MiniPdf(const QByteArray &cmapBody, const QByteArray &trailerExtra = {},
                   const QByteArray &toUnicodeDict = "<< /Length %1 >>")
{
    const QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                            "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n" +
                            cmapBody + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    QByteArray pdf = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
    std::vector<qsizetype> offsets;
    auto add = [&](const QByteArray &body) {
        offsets.push_back(pdf.size());
        pdf += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    add("<< /Type /Catalog /Pages 2 0 R >>");
    add("<< /Type /Pages /Kids [] /Count 0 >>");
    add("<< /Type /Font /Subtype /Type0 /BaseFont /X /Encoding /Identity-H /ToUnicode 5 0 R >>");
    add("<< /Length 3 >>\nstream\nabc\nendstream");
    add(QByteArray(toUnicodeDict).replace("%1", QByteArray::number(cmap.size())) + "\nstream\n" + cmap + "\nendstream");
    add("<< /Type /Font /Subtype /Type0 /BaseFont /Y /Encoding /Identity-H /ToUnicode 5 0 R >>");
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype o : offsets)
        pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<<\n/Size " + QByteArray::number(offsets.size() + 1) + "\n/Root 1 0 R\n" + trailerExtra +
           ">>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace

TEST(PdfText, RadicalsReadAsTheIdeographsTheyAreDrawnFor)
{
    struct Case {
        char32_t in, out;
    };
    const Case cases[] = {
        {0x2F54, U'水'},  {0x2F45, U'方'},  {0x2FA6, U'金'},   {0x2F94, U'言'},    {0x2FB7, U'食'},
        {0x2F49, U'月'},  {0x2F47, U'日'},  {0x2F08, U'人'},   {0x2ECB, U'车'},    {0x2ED3, U'长'},
        {0x2ED4, U'门'},  {0x2EA0, U'民'},  {0x2EC5, U'见'},   {0x2EE2, U'马'},    {0x2E9F, U'母'},
        {0x2EF3, U'龟'},  {0x2EC0, U'艹'},  {0x2E87, 0x20628}, // an ideograph beyond the BMP
        {0x2329, U'〈'},  {0x232A, U'〉'},  {0xF900, U'豈'},   // canonical singletons
        {0x09, U' '},                                          // the space's glyph
        {U'水', U'水'},   {U'A', U'A'},     {0x2E80, 0x2E80},  // no ideograph of its own
        {0x3000, 0x3000}, {0xFF0F, 0xFF0F}, {0xFF5E, 0xFF5E},  {0x1F600, 0x1F600},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PrintedCharacter(c.in), c.out) << std::hex << static_cast<unsigned>(c.in);
}

// What Qt's writer names a glyph by is the first character of the BMP the font maps to it; whatever radical
// a CJK face draws with an ideograph's glyph must read as that ideograph (or its unified form).
TEST(PdfText, EveryRadicalThatSharesAnIdeographsGlyphInTheCjkFontsReadsAsTheIdeograph)
{
    REQUIRE_CJK_FONT();
    const std::pair<char32_t, char32_t> ideographs[] = {
        {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xF900, 0xFAFF}, {0x20000, 0x3134F}};
    int shared = 0;
    for (const char *family : kCjkFamilies) {
        for (const bool bold : {false, true}) {
            QFont font(QString::fromLatin1(family));
            font.setBold(bold);
            const QRawFont raw = QRawFont::fromFont(font);
            if (!raw.familyName().startsWith(QString::fromLatin1(family)))
                continue;
            auto glyph = [&](char32_t c) {
                const QString s = QString::fromUcs4(&c, 1);
                quint32 g[2] = {0, 0};
                int n = 2;
                raw.glyphIndexesForChars(s.constData(), static_cast<int>(s.size()), g, &n);
                return g[0];
            };
            std::map<quint32, std::set<char32_t>> byGlyph;
            for (const auto &[from, to] : ideographs)
                for (char32_t c = from; c <= to; ++c)
                    if (const quint32 g = glyph(c))
                        byGlyph[g].insert(c);
            for (char32_t r = 0x2E80; r <= 0x2FDF; ++r) {
                const quint32 g = glyph(r);
                const auto it = byGlyph.find(g);
                if (g == 0 || it == byGlyph.end())
                    continue;
                ++shared;
                // Faces draw the door radical U+2F3E with their own form of the door (SC U+6237, JP U+6238,
                // the others U+6236): it reads as Unicode's U+6236.
                if (r == 0x2F3E) {
                    EXPECT_EQ(PrintedCharacter(r), char32_t(0x6236));
                    continue;
                }
                std::set<char32_t> fits = it->second;
                for (char32_t c : it->second)
                    fits.insert(PrintedCharacter(c)); // a compatibility ideograph's unified form
                EXPECT_TRUE(fits.count(PrintedCharacter(r)))
                    << family << (bold ? " bold " : " ") << std::hex << static_cast<unsigned>(r) << " reads as "
                    << static_cast<unsigned>(PrintedCharacter(r));
            }
        }
    }
    EXPECT_GT(shared, 200);
}

// Qt's PDF writer, the mended file read back and rendered: the text as drawn, the pages as before.
TEST(PdfText, AWrittenLineOfSharedGlyphsReadsBackAsWrittenAndLooksTheSame)
{
    REQUIRE_CJK_FONT();
    REQUIRE_TOOL("pdftotext");
    REQUIRE_TOOL("pdftoppm");
    // pdftotext spaces words by their gaps: the lines have none between ideographs.
    const QStringList lines = {
        QStringLiteral("水方金言食月日人车门长见贝页风飞马鱼鸟黄龙民西青麦齐"),
        QStringLiteral("现金 矿泉水 长途电话 人民币"),
        QStringLiteral("水火爪父爻爿片牙牛犬"), // radicals in a row: one counted range in Qt's map
        QStringLiteral("〈备注〉 301 房"),
    };
    QTemporaryDir dir;
    const QString raw = dir.filePath(QStringLiteral("raw.pdf")), fixed = dir.filePath(QStringLiteral("fixed.pdf"));
    {
        QPdfWriter pdf(raw);
        pdf.setResolution(600);
        QPainter painter(&pdf);
        for (const bool serif : {false, true}) {
            QFont font(QLatin1String(serif ? "Noto Serif CJK SC" : "Noto Sans CJK SC"));
            font.setPointSize(12);
            font.setBold(serif);
            painter.setFont(font);
            for (int i = 0; i < lines.size(); ++i)
                painter.drawText(QPointF(300, 600 + (i + (serif ? lines.size() : 0)) * 400), lines[i]);
        }
    }
    ASSERT_TRUE(QFile::copy(raw, fixed));
    QString why;
    ASSERT_TRUE(qvpdftext::FixTextLayer(fixed, &why)) << why.toStdString();
    QFile file(fixed);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(XrefPointsAtObjects(bytes));

    const TToolRun text = RunTool(QStringLiteral("pdftotext"),
                                  {QStringLiteral("-enc"), QStringLiteral("UTF-8"), fixed, QStringLiteral("-")});
    EXPECT_EQ(text.err, QByteArray()); // poppler says nothing of lengths or offsets it had to find itself
    QStringList read;
    for (const QString &line : QString::fromUtf8(text.out).split(QLatin1Char('\n')))
        if (!line.simplified().isEmpty())
            read << line.simplified();
    ASSERT_EQ(read.size(), 2 * lines.size()) << text.out.toStdString();
    for (int i = 0; i < read.size(); ++i)
        EXPECT_EQ(read[i], lines[i % lines.size()]);

    // The same pixels before and after.
    for (const QString &pdf : {raw, fixed})
        RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"),
                                             QStringLiteral("-singlefile"), pdf, pdf});
    const QImage before(raw + QStringLiteral(".png")), after(fixed + QStringLiteral(".png"));
    ASSERT_FALSE(before.isNull());
    EXPECT_TRUE(before == after);
    if (const QString grabs = qEnvironmentVariable("VEXO_GRAB_DIR"); !grabs.isEmpty())
        after.save(QDir(grabs).filePath(QStringLiteral("pdftext-line.png")));
}

TEST(PdfText, EveryFormOfTheMapIsMendedWithLengthsAndOffsetsMoved)
{
    struct Case {
        const char *name;
        QByteArray body, mended;
    };
    const Case cases[] = {
        {"single codes", "2 beginbfchar\n<0003> <2F54>\n<0004> <0041>\nendbfchar\n",
         "2 beginbfchar\n<0003> <6C34>\n<0004> <0041>\nendbfchar\n"},
        {"an array", "1 beginbfrange\n<0001> <0003> [<2F54> <0041> <2ECB> ]\nendbfrange\n",
         "1 beginbfrange\n<0001> <0003> [<6C34> <0041> <8F66> ]\nendbfrange\n"},
        {"a counted range over radicals becomes an array", "1 beginbfrange\n<0004> <0006> <2F54>\nendbfrange\n",
         "1 beginbfrange\n<0004> <0006> [<6C34> <706B> <722A>]\nendbfrange\n"},
        {"a one-code range", "1 beginbfrange\n<0004> <0004> <2ED4>\nendbfrange\n",
         "1 beginbfrange\n<0004> <0004> <95E8>\nendbfrange\n"},
        {"beyond the BMP", "1 beginbfchar\n<0007> <2E87>\nendbfchar\n",
         "1 beginbfchar\n<0007> <D841DE28>\nendbfchar\n"},
        {"both kinds, lower-case digits",
         "1 beginbfrange\n<0000> <0000> <0000>\nendbfrange\n1 beginbfchar\n<0002> <2f45>\nendbfchar\n",
         "1 beginbfrange\n<0000> <0000> <0000>\nendbfrange\n1 beginbfchar\n<0002> <65B9>\nendbfchar\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray in = MiniPdf(c.body), out = FixedTextLayer(in);
        EXPECT_EQ(out, MiniPdf(c.mended)); // the same file as if written mended: lengths, offsets, startxref
        EXPECT_TRUE(XrefPointsAtObjects(out));
        EXPECT_TRUE(StreamOf(out, 5).contains(c.mended));
    }
}

TEST(PdfText, FilesItCannotFollowOrNeedNotMendComeBackAsTheyWere)
{
    const QByteArray radical = "1 beginbfchar\n<0003> <2F54>\nendbfchar\n";
    QByteArray truncated = MiniPdf(radical);
    truncated.chop(40);
    struct Case {
        const char *name;
        QByteArray pdf;
    };
    const Case cases[] = {
        {"not a PDF", QByteArray("hello")},
        {"nothing to mend", MiniPdf("2 beginbfrange\n<0001> <0002> <6C34>\n<0003> <0003> <0041>\nendbfrange\n")},
        {"a range that counts within ideographs", MiniPdf("1 beginbfrange\n<0001> <000A> <6C34>\nendbfrange\n")},
        {"an incremental update", MiniPdf(radical, "/Prev 9\n")},
        {"encrypted", MiniPdf(radical, "/Encrypt 9 0 R\n")},
        {"a compressed map", MiniPdf(radical, {}, "<< /Length %1 /Filter /FlateDecode >>")},
        {"an indirect length", MiniPdf(radical, {}, "<< /Length 9 0 R >>")},
        {"cut off", truncated},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FixedTextLayer(c.pdf), c.pdf) << c.name;
}

TEST(PdfText, AFileThatCannotBeReadIsReportedAndLeftAlone)
{
    QTemporaryDir dir;
    QString why;
    EXPECT_FALSE(qvpdftext::FixTextLayer(dir.filePath(QStringLiteral("none.pdf")), &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none.pdf"))));
}
