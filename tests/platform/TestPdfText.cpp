// The text layer of written PDF files: every glyph reads as the text it was drawn for, as Qt's PDF writer
// wrote it and the recorder beside it saw it (radicals and ideographs that share a glyph, characters
// beyond the BMP, ligatures), one glyph drawn for two texts reading as each where it stands, the pages
// rendering as before; without a record a radical reads as the ideograph CJK fonts draw with its glyph;
// every form of the map is read, in files whose maps are compressed, sized indirectly or updated; files
// libqpdf cannot follow come back untouched.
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
#include <memory>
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

// The lines pdftotext reads from a page (1-based) or the whole file (0), each with its white space runs made
// one space, empty lines left out.
QStringList ReadLines(const QString &file, int page = 0)
{
    QStringList args = {QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    QStringList lines;
    for (const QString &line :
         QString::fromUtf8(RunTool(QStringLiteral("pdftotext"), args << file << QStringLiteral("-")).out)
             .split(QLatin1Char('\n')))
        if (!line.simplified().isEmpty())
            lines << line.simplified();
    return lines;
}

// Whether both files render to the same pixels (pdftoppm, 100 dpi, first page); the fixed one is kept as
// a picture under $VEXO_GRAB_DIR when that is named.
::testing::AssertionResult LookTheSame(const QString &raw, const QString &fixed, const QString &grab)
{
    for (const QString &pdf : {raw, fixed})
        RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"),
                                             QStringLiteral("-singlefile"), pdf, pdf});
    const QImage before(raw + QStringLiteral(".png")), after(fixed + QStringLiteral(".png"));
    if (const QString grabs = qEnvironmentVariable("VEXO_GRAB_DIR"); !grabs.isEmpty())
        after.save(QDir(grabs).filePath(grab + QStringLiteral(".png")));
    if (before.isNull())
        return ::testing::AssertionFailure() << "nothing rendered";
    if (before != after)
        return ::testing::AssertionFailure() << "the pages look different";
    return ::testing::AssertionSuccess();
}

// Lines drawn in one font with Qt's PDF writer.
struct TDrawing {
    const char *family;
    bool bold;
    QStringList lines;
};

// The pages (each its drawings, line under line) written to `file` as the program writes a report: drawn
// on the writer and on a recorder beside it, page by page; the recorder is returned.
std::unique_ptr<qvpdftext::TTextRecorder> WritePages(const QString &file,
                                                     const std::vector<std::vector<TDrawing>> &pages)
{
    QPdfWriter pdf(file);
    pdf.setResolution(600);
    auto recorder = std::make_unique<qvpdftext::TTextRecorder>(pdf);
    QPainter painter(&pdf), recording(recorder.get());
    for (size_t p = 0; p < pages.size(); ++p) {
        if (p > 0) {
            pdf.newPage();
            recorder->NewPage();
        }
        for (QPainter *on : {&painter, &recording}) {
            int line = 0;
            for (const TDrawing &d : pages[p]) {
                QFont font(QString::fromLatin1(d.family));
                font.setPointSize(12);
                font.setBold(d.bold);
                on->setFont(font);
                for (const QString &text : d.lines)
                    on->drawText(QPointF(300, 600 + 400 * line++), text);
            }
        }
    }
    return recorder;
}

// Data compressed as a /FlateDecode stream holds it (zlib, without Qt's length in front).
QByteArray Flate(const QByteArray &data)
{
    return qCompress(data).mid(4);
}

// A small PDF in the shape Qt writes: a font (object 3) whose ToUnicode map (object 5) has `cmapBody`
// between its head and tail, shared by a second font (6); one page showing the codes `shown` (hexadecimal)
// in the first; a cross-reference table, `trailerExtra` in the trailer. The map's dictionary is `mapDict`
// (%1: the length of its data), its data Flate-compressed when `flate`; `extra` (%1 likewise), when given,
// is object 11.
QByteArray MiniPdf(const QByteArray &cmapBody, const QByteArray &shown, const QByteArray &trailerExtra = {},
                   const QByteArray &mapDict = "<< /Length %1 >>", bool flate = false, const QByteArray &extra = {})
{
    const QByteArray head = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                            "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    const QByteArray tail = "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    const QByteArray cmap = flate ? Flate(head + cmapBody + tail) : head + cmapBody + tail;
    const QByteArray length = QByteArray::number(cmap.size());
    const QByteArray content = "BT /F1 12 Tf 10 20 Td <" + shown + "> Tj ET";
    QByteArray pdf = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
    std::vector<qsizetype> offsets;
    auto add = [&](const QByteArray &body) {
        offsets.push_back(pdf.size());
        pdf += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    add("<< /Type /Catalog /Pages 2 0 R >>");
    add("<< /Type /Pages /Kids [7 0 R] /Count 1 >>");
    add("<< /Type /Font /Subtype /Type0 /BaseFont /X /Encoding /Identity-H /DescendantFonts [8 0 R] "
        "/ToUnicode 5 0 R >>");
    add("<< /Length 3 >>\nstream\nabc\nendstream");
    add(QByteArray(mapDict).replace("%1", length) + "\nstream\n" + cmap + "\nendstream");
    add("<< /Type /Font /Subtype /Type0 /BaseFont /Y /Encoding /Identity-H /DescendantFonts [8 0 R] "
        "/ToUnicode 5 0 R >>");
    add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 40] /Resources << /Font << /F1 3 0 R /F2 6 0 R >> >> "
        "/Contents 9 0 R >>");
    add("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /X /CIDSystemInfo << /Registry (Adobe) /Ordering "
        "(Identity) /Supplement 0 >> /FontDescriptor 10 0 R /DW 1000 >>");
    add("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream");
    add("<< /Type /FontDescriptor /FontName /X /Flags 4 /FontBBox [0 0 1000 1000] /ItalicAngle 0 /Ascent 1000 "
        "/Descent 0 /CapHeight 1000 /StemV 80 >>");
    if (!extra.isEmpty())
        add(QByteArray(extra).replace("%1", length));
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype o : offsets)
        pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<<\n/Size " + QByteArray::number(offsets.size() + 1) + "\n/Root 1 0 R\n" + trailerExtra +
           ">>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// `pdf` with an incremental update that gives object 5 (the map) `cmapBody` instead.
QByteArray WithMapUpdated(const QByteArray &pdf, const QByteArray &cmapBody)
{
    const QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n1 begincodespacerange\n"
                            "<0000> <FFFF>\nendcodespacerange\n" +
                            cmapBody + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    const qsizetype sx = pdf.lastIndexOf("startxref");
    const QByteArray previous = pdf.mid(sx + 10).split('\n').value(0).trimmed();
    QByteArray out = pdf;
    const qsizetype object = out.size();
    out += "5 0 obj\n<< /Length " + QByteArray::number(cmap.size()) + " >>\nstream\n" + cmap + "\nendstream\nendobj\n";
    const qsizetype xref = out.size();
    out += "xref\n0 1\n0000000000 65535 f \n5 1\n" + QByteArray::number(object).rightJustified(10, '0') +
           " 00000 n \ntrailer\n<<\n/Size 11\n/Root 1 0 R\n/Prev " + previous + "\n>>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return out;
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

// Qt's PDF writer, its text layer written from the record and read back, the pages rendered: the text as
// drawn, the pages as before.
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
        QStringLiteral("用户名称 帐号用户 户籍"), // 户 is drawn with the glyph of the door radical ⼾
        QStringLiteral("𠮷野家 office"),          // beyond the BMP; a ligature
    };
    QTemporaryDir dir;
    const QString raw = dir.filePath(QStringLiteral("raw.pdf")), fixed = dir.filePath(QStringLiteral("fixed.pdf"));
    const auto recorder = WritePages(raw, {{{"Noto Sans CJK SC", false, lines}, {"Noto Serif CJK SC", true, lines}}});
    ASSERT_TRUE(QFile::copy(raw, fixed));
    QString why;
    ASSERT_TRUE(qvpdftext::FixTextLayer(fixed, &recorder->Drawn(), &why)) << why.toStdString();
    QFile file(fixed);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(XrefPointsAtObjects(file.readAll()));

    const TToolRun text = RunTool(QStringLiteral("pdftotext"),
                                  {QStringLiteral("-enc"), QStringLiteral("UTF-8"), fixed, QStringLiteral("-")});
    EXPECT_EQ(text.err, QByteArray()); // poppler says nothing of lengths or offsets it had to find itself
    const QStringList read = ReadLines(fixed);
    ASSERT_EQ(read.size(), 2 * lines.size()) << text.out.toStdString();
    for (int i = 0; i < read.size(); ++i)
        EXPECT_EQ(read[i], lines[i % lines.size()]);
    EXPECT_TRUE(LookTheSame(raw, fixed, QStringLiteral("pdftext-line")));
}

// A font that draws two characters with one glyph: where both are printed, each reads as itself where it
// stands, whichever of them the map names, on every page.
TEST(PdfText, OneGlyphDrawnForTwoCharactersReadsAsEachWhereItStands)
{
    REQUIRE_CJK_FONT();
    REQUIRE_TOOL("pdftotext");
    REQUIRE_TOOL("pdftoppm");
    const QRawFont sans = QRawFont::fromFont(QFont(QStringLiteral("Noto Sans CJK SC")));
    auto glyph = [&](char16_t c) {
        quint32 g = 0;
        int n = 1;
        const QChar ch(c);
        sans.glyphIndexesForChars(&ch, 1, &g, &n);
        return g;
    };
    struct Pair {
        char16_t a, b;
    };
    // A radical and its ideograph, an angle bracket and its CJK form, a compatibility ideograph and its
    // unified one: one glyph each.
    for (const Pair p :
         {Pair{0x2F54, u'水'}, Pair{0x2ECB, u'车'}, Pair{0x2329, 0x3008}, Pair{0x232A, 0x3009}, Pair{0xF900, 0x8C48}})
        ASSERT_EQ(glyph(p.a), glyph(p.b)) << std::hex << static_cast<unsigned>(p.a);
    const QString water(QChar(0x2F54)), car(QChar(0x2ECB)), open(QChar(0x2329)), close(QChar(0x232A)),
        compat(QChar(0xF900));
    const std::vector<std::vector<TDrawing>> pages = {
        {{"Noto Sans CJK SC",
          false,
          {QStringLiteral("矿泉水 水 %1 水").arg(water), QStringLiteral("%1车 车%1").arg(car)}}},
        {{"Noto Sans CJK SC",
          false,
          {QStringLiteral("%1 %2备注%3 〈备注〉").arg(water, open, close), QStringLiteral("%1 豈 %1").arg(compat)}}},
    };
    QTemporaryDir dir;
    const QString raw = dir.filePath(QStringLiteral("raw.pdf")), fixed = dir.filePath(QStringLiteral("fixed.pdf"));
    const auto recorder = WritePages(raw, pages);
    ASSERT_TRUE(QFile::copy(raw, fixed));
    ASSERT_TRUE(qvpdftext::FixTextLayer(fixed, &recorder->Drawn()));
    // pdftotext takes the narrow gap of a space between ideographs for none: the characters are compared.
    static const QRegularExpression space(QStringLiteral("\\s"));
    for (size_t p = 0; p < pages.size(); ++p) {
        const QStringList read = ReadLines(fixed, static_cast<int>(p + 1));
        ASSERT_EQ(read.size(), pages[p].front().lines.size()) << "page " << p + 1;
        for (qsizetype i = 0; i < read.size(); ++i)
            EXPECT_EQ(QString(read[i]).remove(space), QString(pages[p].front().lines[i]).remove(space))
                << "page " << p + 1;
    }
    EXPECT_TRUE(LookTheSame(raw, fixed, QStringLiteral("pdftext-shared")));
}

TEST(PdfText, EveryFormOfTheMapIsReadInFilesCompressedSizedIndirectlyOrUpdated)
{
    REQUIRE_TOOL("pdftotext");
    const QByteArray radical = "1 beginbfchar\n<0003> <2F54>\nendbfchar\n";
    struct Case {
        const char *name;
        QByteArray pdf;
        QString text; // what the page reads as
    };
    const Case cases[] = {
        {"single codes", MiniPdf("2 beginbfchar\n<0003> <2F54>\n<0004> <0041>\nendbfchar\n", "00030004"),
         QStringLiteral("水A")},
        {"an array", MiniPdf("1 beginbfrange\n<0001> <0003> [<2F54> <0041> <2ECB> ]\nendbfrange\n", "000100020003"),
         QStringLiteral("水A车")},
        {"a counted range over radicals", MiniPdf("1 beginbfrange\n<0004> <0006> <2F54>\nendbfrange\n", "000400050006"),
         QStringLiteral("水火爪")},
        {"a one-code range", MiniPdf("1 beginbfrange\n<0004> <0004> <2ED4>\nendbfrange\n", "0004"),
         QStringLiteral("门")},
        {"beyond the BMP", MiniPdf("1 beginbfchar\n<0007> <2E87>\nendbfchar\n", "0007"),
         QString::fromUcs4(U"\U00020628", 1)},
        {"both kinds, lower-case digits",
         MiniPdf("1 beginbfrange\n<0000> <0000> <0000>\nendbfrange\n1 beginbfchar\n<0002> <2f45>\nendbfchar\n", "0002"),
         QStringLiteral("方")},
        {"a compressed map", MiniPdf(radical, "0003", {}, "<< /Length %1 /Filter /FlateDecode >>", true),
         QStringLiteral("水")},
        {"an indirect length", MiniPdf(radical, "0003", {}, "<< /Length 11 0 R >>", false, "%1"), QStringLiteral("水")},
        {"an incremental update", WithMapUpdated(MiniPdf("1 beginbfchar\n<0003> <0041>\nendbfchar\n", "0003"), radical),
         QStringLiteral("水")},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray out = FixedTextLayer(c.pdf);
        EXPECT_NE(out, c.pdf);
        EXPECT_TRUE(XrefPointsAtObjects(out));
        const QString file = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(out);
        f.close();
        EXPECT_EQ(ReadLines(file), QStringList{c.text});
    }
}

// A file that needs nothing comes back as it was and counts as mended; one whose text layer cannot be mended
// comes back as it was too, but is said to be so, and FixTextLayer leaves such a file alone and says why.
TEST(PdfText, FilesItCannotFollowOrNeedNotMendComeBackAsTheyWere)
{
    const QByteArray radical = "1 beginbfchar\n<0003> <2F54>\nendbfchar\n";
    QByteArray truncated = MiniPdf(radical, "0003");
    truncated.chop(40);
    struct Case {
        const char *name;
        QByteArray pdf;
        bool mended; // nothing left as it was that needed mending
    };
    const Case cases[] = {
        {"not a PDF", QByteArray("hello"), false},
        {"nothing to mend", MiniPdf("2 beginbfrange\n<0001> <0002> <6C34>\n<0003> <0003> <0041>\nendbfrange\n", "0001"),
         true},
        {"a range that counts within ideographs", MiniPdf("1 beginbfrange\n<0001> <000A> <6C34>\nendbfrange\n", "0001"),
         true},
        {"an update whose earlier table is not there", MiniPdf(radical, "0003", "/Prev 9\n"), false},
        {"encrypted", MiniPdf(radical, "0003", "/Encrypt 9 0 R\n"), false},
        {"a map said to be compressed that is not",
         MiniPdf(radical, "0003", {}, "<< /Length %1 /Filter /FlateDecode >>"), false},
        {"a length in an object that is not there", MiniPdf(radical, "0003", {}, "<< /Length 99 0 R >>"), false},
        {"cut off", truncated, false},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString unmended = QStringLiteral("stale");
        EXPECT_EQ(FixedTextLayer(c.pdf, nullptr, &unmended), c.pdf);
        EXPECT_EQ(unmended.isEmpty(), c.mended) << unmended.toStdString();
        if (!c.mended)
            EXPECT_TRUE(unmended.startsWith(QStringLiteral("PDF 的文字层无法修正（"))) << unmended.toStdString();
        const QString file = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.pdf);
        f.close();
        QString why;
        EXPECT_EQ(qvpdftext::FixTextLayer(file, nullptr, &why), c.mended);
        EXPECT_EQ(why, c.mended ? QString() : unmended);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.pdf);
    }
}

TEST(PdfText, AFileThatCannotBeReadIsReportedAndLeftAlone)
{
    QTemporaryDir dir;
    QString why;
    EXPECT_FALSE(qvpdftext::FixTextLayer(dir.filePath(QStringLiteral("none.pdf")), nullptr, &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none.pdf"))));
}
