#include "platform/UqvPdfText.h"

#include <QFile>
#include <QFont>
#include <QGlyphRun>
#include <QPaintEngine>
#include <QSaveFile>
#include <QTextItem>
#include <QTextLayout>
#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <set>

namespace qvpdftext {

namespace {

// The CJK radicals supplement forms that CJK fonts draw with an ideograph's glyph, and that ideograph (the
// equivalent unified ideograph Unicode lists for the form). Unlike the Kangxi radicals, these forms have
// no decomposition (but U+2E9F and U+2EF3, which PrintedCharacter takes from theirs).
struct TRadicalForm {
    char32_t form;
    char32_t ideograph;
};
constexpr TRadicalForm kSupplementForms[] = {
    {0x2E82, 0x4E5B},  {0x2E83, 0x4E5A},  {0x2E85, 0x4EBB}, {0x2E87, 0x20628}, {0x2E89, 0x5202},  {0x2E8B, 0x353E},
    {0x2E8D, 0x2D544}, {0x2E8E, 0x5140},  {0x2E8F, 0x5C23}, {0x2E90, 0x5C22},  {0x2E92, 0x5DF3},  {0x2E93, 0x5E7A},
    {0x2E94, 0x5F51},  {0x2E95, 0x5F50},  {0x2E96, 0x5FC4}, {0x2E98, 0x624C},  {0x2E99, 0x6535},  {0x2E9B, 0x65E1},
    {0x2E9E, 0x6B7A},  {0x2EA0, 0x6C11},  {0x2EA1, 0x6C35}, {0x2EA3, 0x706C},  {0x2EA4, 0x722B},  {0x2EA6, 0x4E2C},
    {0x2EA8, 0x72AD},  {0x2EA9, 0x248E9}, {0x2EAB, 0x7F52}, {0x2EAD, 0x793B},  {0x2EAE, 0x25AD7}, {0x2EAF, 0x7CF9},
    {0x2EB0, 0x7E9F},  {0x2EB1, 0x7F53},  {0x2EB2, 0x7F52}, {0x2EB3, 0x34C1},  {0x2EB9, 0x8002},  {0x2EBA, 0x8080},
    {0x2EBD, 0x26951}, {0x2EBE, 0x8279},  {0x2EBF, 0x8279}, {0x2EC0, 0x8279},  {0x2EC1, 0x864E},  {0x2EC2, 0x8864},
    {0x2EC3, 0x8980},  {0x2EC4, 0x897F},  {0x2EC5, 0x89C1}, {0x2EC6, 0x89D2},  {0x2EC7, 0x278B2}, {0x2EC8, 0x8BA0},
    {0x2EC9, 0x8D1D},  {0x2ECA, 0x27FB7}, {0x2ECB, 0x8F66}, {0x2ECC, 0x8FB6},  {0x2ECD, 0x8FB6},  {0x2ECE, 0x8FB6},
    {0x2ED0, 0x9485},  {0x2ED1, 0x9577},  {0x2ED2, 0x9578}, {0x2ED3, 0x957F},  {0x2ED4, 0x95E8},  {0x2ED5, 0x28E0F},
    {0x2ED6, 0x961D},  {0x2ED8, 0x9752},  {0x2ED9, 0x97E6}, {0x2EDA, 0x9875},  {0x2EDB, 0x98CE},  {0x2EDC, 0x98DE},
    {0x2EDD, 0x98DF},  {0x2EDE, 0x2967F}, {0x2EDF, 0x98E0}, {0x2EE0, 0x9963},  {0x2EE1, 0x29810}, {0x2EE2, 0x9A6C},
    {0x2EE3, 0x9AA8},  {0x2EE4, 0x9B3C},  {0x2EE5, 0x9C7C}, {0x2EE6, 0x9E1F},  {0x2EE7, 0x5364},  {0x2EE8, 0x9EA6},
    {0x2EE9, 0x9EC4},  {0x2EEA, 0x9EFE},  {0x2EEB, 0x6589}, {0x2EEC, 0x9F50},  {0x2EED, 0x6B6F},  {0x2EEE, 0x9F7F},
    {0x2EEF, 0x7ADC},  {0x2EF0, 0x9F99},  {0x2EF1, 0x9F9C}, {0x2EF2, 0x4E80},
};
constexpr bool FormsInOrder()
{
    for (size_t i = 1; i < std::size(kSupplementForms); ++i)
        if (kSupplementForms[i - 1].form >= kSupplementForms[i].form)
            return false;
    return true;
}
static_assert(FormsInOrder());

// ---- texts ------------------------------------------------------------------------------------------------

// The text with each character as printed; unpaired surrogates stay as they are.
QString Printed(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            const char32_t p = PrintedCharacter(QChar::surrogateToUcs4(s[i], s[i + 1]));
            out += QString::fromUcs4(&p, 1);
            ++i;
        } else if (s[i].isSurrogate()) {
            out += s[i];
        } else {
            const char32_t p = PrintedCharacter(s[i].unicode());
            out += QString::fromUcs4(&p, 1);
        }
    }
    return out;
}

// The one character of `s`, or nullopt when it holds none or several.
std::optional<char32_t> OneCharacter(const QString &s)
{
    const QList<uint> ucs = s.toUcs4();
    if (ucs.size() != 1)
        return std::nullopt;
    return ucs.constFirst();
}

// The glyph a face's character map gives `c` (0: none).
quint32 GlyphOf(const QRawFont &font, char32_t c)
{
    const QString s = QString::fromUcs4(&c, 1);
    quint32 glyphs[2] = {0, 0};
    int count = 2;
    if (!font.glyphIndexesForChars(s.constData(), static_cast<int>(s.size()), glyphs, &count) || count < 1)
        return 0;
    return glyphs[0];
}

// ---- the ToUnicode map ----------------------------------------------------------------------------------

bool IsPdfSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// The bytes of a hexadecimal string token "<…>" (white space inside ignored, an odd last digit counting as
// followed by 0); nullopt when it holds anything else.
std::optional<QByteArray> HexBytes(QByteArrayView token)
{
    if (token.size() < 2 || token.front() != '<' || token.back() != '>')
        return std::nullopt;
    QByteArray digits;
    for (char c : token.sliced(1, token.size() - 2)) {
        if (IsPdfSpace(c))
            continue;
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        digits += c;
    }
    if (digits.size() % 2)
        digits += '0';
    return QByteArray::fromHex(digits);
}

// UTF-16BE bytes as text; nullopt for an odd count.
std::optional<QString> Utf16(const QByteArray &bytes)
{
    if (bytes.size() % 2)
        return std::nullopt;
    QString s(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i)
        s[i] = QChar(
            static_cast<char16_t>((static_cast<uchar>(bytes[2 * i]) << 8) | static_cast<uchar>(bytes[2 * i + 1])));
    return s;
}

QByteArray Utf16Hex(const QString &s)
{
    QByteArray bytes;
    bytes.reserve(2 * s.size());
    for (QChar c : s) {
        bytes += static_cast<char>(c.unicode() >> 8);
        bytes += static_cast<char>(c.unicode() & 0xFF);
    }
    return bytes.toHex().toUpper();
}

// A code of a map (big-endian bytes) as a number.
std::optional<quint32> CodeOf(QByteArrayView token)
{
    const std::optional<QByteArray> bytes = HexBytes(token);
    if (!bytes || bytes->isEmpty() || bytes->size() > 4)
        return std::nullopt;
    quint32 v = 0;
    for (char b : *bytes)
        v = (v << 8) | static_cast<uchar>(b);
    return v;
}

std::optional<QString> TextOf(QByteArrayView token)
{
    const std::optional<QByteArray> bytes = HexBytes(token);
    return bytes ? Utf16(*bytes) : std::nullopt;
}

// The tokens of a bfchar or bfrange section: hexadecimal strings, array brackets, anything else.
std::vector<QByteArrayView> CMapTokens(QByteArrayView text)
{
    std::vector<QByteArrayView> tokens;
    qsizetype i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (IsPdfSpace(c)) {
            ++i;
        } else if (c == '<') {
            const qsizetype close = text.indexOf('>', i);
            const qsizetype end = close < 0 ? text.size() : close + 1;
            tokens.push_back(text.sliced(i, end - i));
            i = end;
        } else if (c == '[' || c == ']') {
            tokens.push_back(text.sliced(i, 1));
            ++i;
        } else {
            const qsizetype from = i;
            while (i < text.size() && !IsPdfSpace(text[i]) && text[i] != '<' && text[i] != '[' && text[i] != ']')
                ++i;
            tokens.push_back(text.sliced(from, i - from));
        }
    }
    return tokens;
}

using TCodeMap = std::map<quint32, QString>;

// The pairs of one bfchar section (code, text).
bool ReadChars(QByteArrayView text, TCodeMap &map)
{
    const std::vector<QByteArrayView> t = CMapTokens(text);
    if (t.size() % 2)
        return false;
    for (size_t i = 0; i < t.size(); i += 2) {
        const std::optional<quint32> code = CodeOf(t[i]);
        const std::optional<QString> dst = TextOf(t[i + 1]);
        if (!code || !dst)
            return false;
        map[*code] = *dst;
    }
    return true;
}

// The ranges of one bfrange section: "<lo> <hi> <text>" (codes lo..hi to the text and its successors, the
// last code unit counting up) or "<lo> <hi> [<text> …]" (one text per code).
bool ReadRanges(QByteArrayView text, TCodeMap &map)
{
    const std::vector<QByteArrayView> t = CMapTokens(text);
    size_t i = 0;
    while (i < t.size()) {
        if (i + 2 >= t.size())
            return false;
        const std::optional<quint32> lo = CodeOf(t[i]), hi = CodeOf(t[i + 1]);
        if (!lo || !hi || *hi < *lo || *hi - *lo > 0xFFFF)
            return false;
        if (t[i + 2] == "[") {
            size_t j = i + 3;
            for (quint32 code = *lo; j < t.size() && t[j] != "]"; ++j, ++code) {
                const std::optional<QString> dst = TextOf(t[j]);
                if (!dst)
                    return false;
                if (code <= *hi)
                    map[code] = *dst;
            }
            if (j >= t.size())
                return false;
            i = j + 1;
            continue;
        }
        const std::optional<QString> first = TextOf(t[i + 2]);
        if (!first)
            return false;
        i += 3;
        if (first->isEmpty())
            continue;
        const char16_t last = first->back().unicode();
        for (quint32 k = 0; k <= *hi - *lo && last + k <= 0xFFFF; ++k) {
            QString dst = *first;
            dst.back() = QChar(static_cast<char16_t>(last + k));
            map[*lo + k] = dst;
        }
    }
    return true;
}

// The code → text pairs of a ToUnicode map; nullopt for one that cannot be read.
std::optional<TCodeMap> ReadCMap(const QByteArray &cmap)
{
    TCodeMap map;
    qsizetype at = 0;
    for (;;) {
        const qsizetype chars = cmap.indexOf("beginbfchar", at), ranges = cmap.indexOf("beginbfrange", at);
        if (chars < 0 && ranges < 0)
            break;
        const bool isChars = ranges < 0 || (chars >= 0 && chars < ranges);
        const qsizetype begin = isChars ? chars + 11 : ranges + 12;
        const qsizetype end = cmap.indexOf(isChars ? "endbfchar" : "endbfrange", begin);
        if (end < 0)
            return std::nullopt;
        const QByteArrayView section = QByteArrayView(cmap).sliced(begin, end - begin);
        if (!(isChars ? ReadChars(section, map) : ReadRanges(section, map)))
            return std::nullopt;
        at = end;
    }
    return map;
}

// A ToUnicode map of two-byte codes holding `map`.
QByteArray WriteCMap(const TCodeMap &map)
{
    QByteArray out = "/CIDInit /ProcSet findresource begin\n"
                     "12 dict begin\n"
                     "begincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n"
                     "/CMapType 2 def\n"
                     "1 begincodespacerange\n"
                     "<0000> <FFFF>\n"
                     "endcodespacerange\n";
    std::vector<std::pair<quint32, const QString *>> entries;
    for (const auto &[code, text] : map)
        if (!text.isEmpty() && code <= 0xFFFF)
            entries.emplace_back(code, &text);
    // At most 100 pairs a section.
    for (size_t from = 0; from < entries.size(); from += 100) {
        const size_t to = std::min(entries.size(), from + 100);
        out += QByteArray::number(static_cast<qulonglong>(to - from)) + " beginbfchar\n";
        for (size_t i = from; i < to; ++i)
            out += '<' + QByteArray::number(entries[i].first, 16).toUpper().rightJustified(4, '0') + "> <" +
                   Utf16Hex(*entries[i].second) + ">\n";
        out += "endbfchar\n";
    }
    out += "endcmap\n"
           "CMapName currentdict /CMap defineresource pop\n"
           "end\n"
           "end\n";
    return out;
}

// ---- the record -----------------------------------------------------------------------------------------

// The PostScript name of a face (its 'name' table's name 6), as the PDF writer names the font; empty when
// the face has none.
QByteArray PostscriptName(const QRawFont &font)
{
    const QByteArray t = font.fontTable("name");
    auto u16 = [&](qsizetype at) {
        return at >= 0 && at + 2 <= t.size() ? (static_cast<uchar>(t[at]) << 8) | static_cast<uchar>(t[at + 1]) : -1;
    };
    const int count = u16(2), strings = u16(4);
    QByteArray mac;
    for (int i = 0; i < count; ++i) {
        const qsizetype r = 6 + 12 * qsizetype(i);
        const int platform = u16(r), nameId = u16(r + 6), length = u16(r + 8), offset = u16(r + 10);
        if (nameId != 6 || length <= 0 || strings + offset + length > t.size())
            continue;
        const QByteArray raw = t.mid(strings + offset, length);
        if (platform == 0 || platform == 3) {
            if (const std::optional<QString> s = Utf16(raw))
                return s->toLatin1();
        } else if (platform == 1 && mac.isEmpty()) {
            mac = raw;
        }
    }
    return mac;
}

// A font name as the PDF writer writes it, without a subset tag ("ABCDEF+").
QByteArray PlainFontName(QByteArray name)
{
    if (name.startsWith('/'))
        name.remove(0, 1);
    if (name.size() > 7 && name[6] == '+' &&
        std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; }))
        name.remove(0, 7);
    return name.replace(' ', '_');
}

struct TPlacedGlyph {
    int face;
    quint32 glyph;
    QPointF at;
    bool operator==(const TPlacedGlyph &o) const { return face == o.face && glyph == o.glyph && at == o.at; }
};

} // namespace

int TDrawnText::FaceOf(const QRawFont &font)
{
    const QString quick = font.familyName() + QChar(0x1F) + font.styleName() + QChar(0x1F) +
                          QString::number(font.weight()) + QChar(0x1F) + QString::number(font.style());
    if (const auto it = m_faceByName.constFind(quick); it != m_faceByName.cend())
        return *it;
    // Faces differing only in weight or slant may be one font file drawn emboldened or slanted: the PDF
    // writer keeps one font per file.
    const QByteArray name = PlainFontName(PostscriptName(font)), identity = font.fontTable("head");
    int face = 0;
    for (; face < static_cast<int>(m_faces.size()); ++face)
        if (m_faces[face].postscriptName == name && m_faces[face].identity == identity)
            break;
    if (face == static_cast<int>(m_faces.size())) {
        TFace f;
        f.font = font;
        f.postscriptName = name;
        f.identity = identity;
        f.glyphs.push_back(0); // the writer numbers the missing glyph first
        f.seen.insert(0);
        m_faces.push_back(std::move(f));
    }
    m_faceByName.insert(quick, face);
    return face;
}

void TDrawnText::AddText(const QString &text, const QFont &font)
{
    if (text.isEmpty())
        return;
    const QString key = font.key() + QChar(0x1F) + text;
    auto shaped = m_shaped.constFind(key);
    if (shaped == m_shaped.cend()) {
        QTextLayout layout(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
            line.setLineWidth(1e6);
        layout.endLayout();
        // The glyphs of a part of the text, run after run as they stand (the runs of several faces in
        // the order of their places).
        auto glyphs = [&](int from, int length) {
            QList<QGlyphRun> runs = layout.glyphRuns(from, length);
            std::stable_sort(runs.begin(), runs.end(), [](const QGlyphRun &a, const QGlyphRun &b) {
                const QPointF pa = a.positions().value(0), pb = b.positions().value(0);
                return pa.y() < pb.y() || (pa.y() == pb.y() && pa.x() < pb.x());
            });
            std::vector<TPlacedGlyph> out;
            for (const QGlyphRun &run : runs) {
                const int face = FaceOf(run.rawFont());
                const QList<quint32> indexes = run.glyphIndexes();
                const QList<QPointF> positions = run.positions();
                for (qsizetype i = 0; i < indexes.size(); ++i)
                    out.push_back({face, indexes[i], positions.value(i)});
            }
            return out;
        };
        // A cluster is the characters drawn with the same glyphs at the same places (a ligature's); its
        // text goes to its first glyph.
        std::vector<std::pair<std::vector<TPlacedGlyph>, QString>> clusters;
        for (qsizetype i = 0; i < text.size();) {
            const int n = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
            std::vector<TPlacedGlyph> g = glyphs(static_cast<int>(i), n);
            if (!g.empty() && !clusters.empty() && clusters.back().first == g)
                clusters.back().second += text.mid(i, n);
            else if (!g.empty())
                clusters.emplace_back(std::move(g), text.mid(i, n));
            i += n;
        }
        std::vector<TRun> runs;
        for (const TPlacedGlyph &g : glyphs(-1, -1)) {
            if (runs.empty() || runs.back().face != g.face)
                runs.push_back({g.face, {}, {}});
            QString t;
            for (const auto &[cluster, ct] : clusters)
                if (cluster.front() == g) {
                    t = ct;
                    break;
                }
            runs.back().glyphs.push_back(g.glyph);
            runs.back().texts.push_back(t);
        }
        shaped = m_shaped.insert(key, std::move(runs));
    }
    for (const TRun &run : *shaped)
        Add(run);
}

void TDrawnText::Add(const TRun &run)
{
    TFace &face = m_faces[run.face];
    for (size_t i = 0; i < run.glyphs.size(); ++i) {
        const quint32 g = run.glyphs[i];
        if (face.seen.insert(g).second)
            face.glyphs.push_back(g);
        if (run.texts[i].isEmpty())
            continue;
        std::vector<std::pair<QString, int>> &texts = face.texts[g];
        const auto it =
            std::find_if(texts.begin(), texts.end(), [&](const auto &t) { return t.first == run.texts[i]; });
        if (it == texts.end())
            texts.emplace_back(run.texts[i], 1);
        else
            ++it->second;
    }
    m_pages.back().push_back(run);
}

void TDrawnText::NewPage()
{
    m_pages.emplace_back();
}

// ---- the recording device -------------------------------------------------------------------------------

class TTextRecorder::TEngine : public QPaintEngine {
public:
    TEngine(TDrawnText &drawn, PaintEngineFeatures features) : QPaintEngine(features), m_drawn(drawn) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState &) override {}
    void drawTextItem(const QPointF &, const QTextItem &item) override { m_drawn.AddText(item.text(), item.font()); }
    // Nothing else is recorded.
    using QPaintEngine::drawEllipse;
    using QPaintEngine::drawLines;
    using QPaintEngine::drawPoints;
    using QPaintEngine::drawPolygon;
    using QPaintEngine::drawRects;
    void drawRects(const QRectF *, int) override {}
    void drawLines(const QLineF *, int) override {}
    void drawEllipse(const QRectF &) override {}
    void drawPath(const QPainterPath &) override {}
    void drawPoints(const QPointF *, int) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}

private:
    TDrawnText &m_drawn;
};

namespace {

// What the engine of `device` can do, so that a painter emulates the same for the recorder.
QPaintEngine::PaintEngineFeatures FeaturesOf(const QPaintDevice &device)
{
    const QPaintEngine *engine = device.paintEngine();
    if (!engine)
        return QPaintEngine::AllFeatures;
    QPaintEngine::PaintEngineFeatures features;
    for (quint32 bit = 1; bit != 0; bit <<= 1)
        if (engine->hasFeature(QPaintEngine::PaintEngineFeature(bit)))
            features |= QPaintEngine::PaintEngineFeature(bit);
    return features;
}

} // namespace

TTextRecorder::TTextRecorder(const QPaintDevice &like) : m_engine(std::make_unique<TEngine>(m_drawn, FeaturesOf(like)))
{
    m_metrics = {{PdmWidth, like.width()},
                 {PdmHeight, like.height()},
                 {PdmWidthMM, like.widthMM()},
                 {PdmHeightMM, like.heightMM()},
                 {PdmNumColors, like.colorCount()},
                 {PdmDepth, like.depth()},
                 {PdmDpiX, like.logicalDpiX()},
                 {PdmDpiY, like.logicalDpiY()},
                 {PdmPhysicalDpiX, like.physicalDpiX()},
                 {PdmPhysicalDpiY, like.physicalDpiY()},
                 {PdmDevicePixelRatio, static_cast<int>(like.devicePixelRatio())},
                 {PdmDevicePixelRatioScaled, static_cast<int>(like.devicePixelRatioF() * devicePixelRatioFScale())}};
}

TTextRecorder::~TTextRecorder() = default;

QPaintEngine *TTextRecorder::paintEngine() const
{
    return m_engine.get();
}

int TTextRecorder::metric(PaintDeviceMetric metric) const
{
    const auto it = m_metrics.find(metric);
    return it == m_metrics.end() ? QPaintDevice::metric(metric) : it->second;
}

// ---- the file -------------------------------------------------------------------------------------------

namespace {

QByteArray Bytes(const std::shared_ptr<Buffer> &buffer)
{
    return QByteArray(reinterpret_cast<const char *>(buffer->getBuffer()), static_cast<qsizetype>(buffer->getSize()));
}

// One font of the file whose text the map gives: a Type0 font of two-byte codes with a ToUnicode map.
struct TPdfFont {
    QPDFObjGen id;
    QPDFObjectHandle toUnicode;
    QByteArray name;
    TCodeMap written;               // the map as the file has it
    quint32 codes = 0;              // codes 0 … codes - 1 are in use
    int face = -1;                  // the recorded face it was drawn with
    QHash<quint32, quint32> glyphs; // code → glyph of the face, where known
    TCodeMap fixed;                 // the map as it is written back
};

// The highest code a CID font's width array gives a width (0 when it has none).
quint32 HighestWidthCode(QPDFObjectHandle font)
{
    QPDFObjectHandle descendants = font.getKey("/DescendantFonts");
    if (!descendants.isArray() || descendants.getArrayNItems() < 1)
        return 0;
    QPDFObjectHandle w = descendants.getArrayItem(0).getKey("/W");
    if (!w.isArray())
        return 0;
    long long highest = 0;
    const int n = w.getArrayNItems();
    for (int i = 0; i + 1 < n;) {
        QPDFObjectHandle first = w.getArrayItem(i), next = w.getArrayItem(i + 1);
        if (!first.isInteger())
            return 0;
        if (next.isArray()) { // c [w1 w2 …]
            highest = std::max(highest, first.getIntValue() + next.getArrayNItems() - 1);
            i += 2;
        } else if (next.isInteger() && i + 2 < n) { // c1 c2 w
            highest = std::max(highest, next.getIntValue());
            i += 3;
        } else {
            return 0;
        }
    }
    return static_cast<quint32>(std::clamp<long long>(highest, 0, 0xFFFF));
}

std::vector<TPdfFont> FontsOf(QPDF &doc)
{
    std::vector<TPdfFont> fonts;
    for (QPDFObjectHandle o : doc.getAllObjects()) {
        if (!o.isDictionary() || !o.getKey("/Type").isNameAndEquals("/Font") ||
            !o.getKey("/Subtype").isNameAndEquals("/Type0") || !o.getKey("/Encoding").isNameAndEquals("/Identity-H"))
            continue;
        QPDFObjectHandle map = o.getKey("/ToUnicode");
        if (!map.isStream())
            continue;
        TPdfFont f;
        f.id = o.getObjGen();
        f.toUnicode = map;
        f.name = o.getKey("/BaseFont").isName()
                     ? PlainFontName(QByteArray::fromStdString(o.getKey("/BaseFont").getName()))
                     : QByteArray();
        try {
            const std::optional<TCodeMap> written = ReadCMap(Bytes(map.getStreamData(qpdf_dl_generalized)));
            if (!written)
                continue;
            f.written = *written;
        } catch (const std::exception &) {
            continue; // a map that cannot be decoded stays as it is
        }
        f.codes = std::max(f.written.empty() ? 0 : f.written.rbegin()->first, HighestWidthCode(o)) + 1;
        fonts.push_back(std::move(f));
    }
    return fonts;
}

// Each font with the recorded face it was drawn with. The writer makes a font at a face's first use, so the
// files's fonts (by object number) and the record's faces come in one order; a face that reached no font
// (text drawn as outlines) or a font no face reached makes the names decide.
void PairFaces(std::vector<TPdfFont> &fonts, const TDrawnText &drawn)
{
    std::sort(fonts.begin(), fonts.end(), [](const TPdfFont &a, const TPdfFont &b) { return a.id < b.id; });
    const std::vector<TDrawnText::TFace> &faces = drawn.Faces();
    auto fits = [&](const TPdfFont &f, const TDrawnText::TFace &face) {
        return f.name.isEmpty() || face.postscriptName.isEmpty() || f.name == face.postscriptName;
    };
    bool inOrder = fonts.size() == faces.size();
    for (size_t i = 0; inOrder && i < fonts.size(); ++i)
        inOrder = fits(fonts[i], faces[i]);
    if (inOrder) {
        for (size_t i = 0; i < fonts.size(); ++i)
            fonts[i].face = static_cast<int>(i);
        return;
    }
    std::vector<bool> taken(faces.size());
    for (TPdfFont &f : fonts) {
        for (size_t i = 0; i < faces.size(); ++i)
            if (!taken[i] && !f.name.isEmpty() && f.name == faces[i].postscriptName) {
                f.face = static_cast<int>(i);
                taken[i] = true;
                break;
            }
    }
}

// The glyph behind each code. The writer numbers a font's glyphs in the order of their first use, as the
// record keeps them; that numbering stands when every code the writer named by a character is that
// character's glyph. Otherwise only the named codes are known, by their characters.
void FindGlyphs(TPdfFont &f, const TDrawnText::TFace &face)
{
    bool ordered = f.codes <= face.glyphs.size();
    for (const auto &[code, text] : f.written) {
        if (!ordered)
            break;
        const std::optional<char32_t> c = OneCharacter(text);
        if (code != 0 && c && *c >= 0x20)
            ordered = GlyphOf(face.font, *c) == face.glyphs[code];
    }
    if (ordered) {
        for (quint32 code = 0; code < f.codes; ++code)
            f.glyphs.insert(code, face.glyphs[code]);
        return;
    }
    for (const auto &[code, text] : f.written)
        if (const std::optional<char32_t> c = OneCharacter(text); c && code != 0)
            if (const quint32 g = GlyphOf(face.font, *c))
                f.glyphs.insert(code, g);
}

// The text a glyph of a face was drawn for most often (the first drawn of equals); empty when unknown.
QString MostDrawn(const TDrawnText::TFace &face, quint32 glyph)
{
    const auto it = face.texts.constFind(glyph);
    if (it == face.texts.cend())
        return {};
    const std::pair<QString, int> *best = nullptr;
    for (const auto &t : *it)
        if (!best || t.second > best->second)
            best = &t;
    return best ? best->first : QString();
}

// The map written back: each code's glyph as drawn, else as the writer named it, a radical as its
// ideograph.
void FixMap(TPdfFont &f, const TDrawnText *drawn)
{
    f.fixed = f.written;
    for (auto &[code, text] : f.fixed)
        if (code != 0)
            text = Printed(text);
    if (!drawn || f.face < 0)
        return;
    const TDrawnText::TFace &face = drawn->Faces()[f.face];
    for (auto it = f.glyphs.cbegin(); it != f.glyphs.cend(); ++it)
        if (const QString t = MostDrawn(face, it.value()); it.key() != 0 && !t.isEmpty())
            f.fixed[it.key()] = t;
}

// ---- marked text where one glyph stood for several texts ------------------------------------------------

// The operators of a content stream as they pass, with their operands; counts the text-showing ones.
class TContentReader : public QPDFObjectHandle::TokenFilter {
public:
    void handleToken(QPDFTokenizer::Token const &token) override
    {
        const QPDFTokenizer::token_type_e type = token.getType();
        if (type == QPDFTokenizer::tt_word) {
            const std::string &op = token.getValue();
            const bool shows = op == "Tj" || op == "TJ" || op == "'" || op == "\"";
            Operator(op, shows ? m_shown++ : -1, token);
            if (op == "BDC" || op == "BMC") {
                const bool actual = std::any_of(m_operands.begin(), m_operands.end(), [](const auto &t) {
                    return t.getType() == QPDFTokenizer::tt_name && t.getValue() == "/ActualText";
                });
                m_marked.push_back(actual || (!m_marked.empty() && m_marked.back()));
            } else if (op == "EMC" && !m_marked.empty()) {
                m_marked.pop_back();
            }
            m_operands.clear();
        } else {
            if (type != QPDFTokenizer::tt_space && type != QPDFTokenizer::tt_comment)
                m_operands.push_back(token);
            Operand(token);
        }
    }

protected:
    // `shown`: the number of a text-showing operator (from 0 on), else -1.
    virtual void Operator(const std::string &op, int shown, QPDFTokenizer::Token const &token) = 0;
    virtual void Operand(QPDFTokenizer::Token const &) {}
    // The two-byte codes of a text-showing operator's strings.
    std::vector<quint32> ShownCodes() const
    {
        std::vector<quint32> codes;
        for (const QPDFTokenizer::Token &t : m_operands)
            if (t.getType() == QPDFTokenizer::tt_string) {
                const std::string &s = t.getValue();
                for (size_t i = 0; i + 1 < s.size(); i += 2)
                    codes.push_back((static_cast<uchar>(s[i]) << 8) | static_cast<uchar>(s[i + 1]));
            }
        return codes;
    }
    // Whether what is shown now already has a text of its own (the writer's second stroke of an
    // emboldened run has an empty one).
    bool InActualText() const { return !m_marked.empty() && m_marked.back(); }
    std::vector<QPDFTokenizer::Token> m_operands;

private:
    int m_shown = 0;
    std::vector<bool> m_marked; // per open marked-content sequence: inside an ActualText span
};

struct TShown {
    int number;
    std::vector<quint32> codes;
    bool hasText; // inside a span that gives its text
};
struct TTextObject {
    std::string font; // resource name
    std::vector<TShown> shown;
};

// The text objects of a page: the font each sets and the codes each shows.
class TTextObjects : public TContentReader {
public:
    std::vector<TTextObject> objects;

protected:
    void Operator(const std::string &op, int shown, QPDFTokenizer::Token const &) override
    {
        if (op == "BT") {
            objects.emplace_back();
            objects.back().font = m_font;
        } else if (op == "Tf" && !m_operands.empty() && m_operands.front().getType() == QPDFTokenizer::tt_name) {
            m_font = m_operands.front().getValue();
            if (!objects.empty())
                objects.back().font = m_font;
        } else if (shown >= 0 && !objects.empty()) {
            objects.back().shown.push_back({shown, ShownCodes(), InActualText()});
        }
    }

private:
    std::string m_font;
};

// The page's content with the text-showing operators named in `texts` each inside a span that gives its
// text ("/Span <</ActualText <FEFF…>>> BDC … EMC").
class TActualTextWriter : public TContentReader {
public:
    explicit TActualTextWriter(std::map<int, QString> texts) : m_texts(std::move(texts)) {}
    void handleEOF() override { Flush(); }

protected:
    void Operand(QPDFTokenizer::Token const &token) override { m_pending.push_back(token); }
    void Operator(const std::string &, int shown, QPDFTokenizer::Token const &token) override
    {
        const auto it = shown >= 0 ? m_texts.find(shown) : m_texts.end();
        if (it != m_texts.end())
            write(("\n/Span <</ActualText <FEFF" + Utf16Hex(it->second) + ">>> BDC\n").toStdString());
        Flush();
        writeToken(token);
        if (it != m_texts.end())
            write(" EMC");
    }

private:
    void Flush()
    {
        for (const QPDFTokenizer::Token &t : m_pending)
            writeToken(t);
        m_pending.clear();
    }
    std::map<int, QString> m_texts;
    std::vector<QPDFTokenizer::Token> m_pending;
};

// The spans a page needs: its text objects are matched, in order, with the runs recorded for it (one text
// object per run; a run the writer drew twice, emboldened, fills its object twice), and a text-showing
// operator gets a span when a glyph it shows was drawn for other text than the map gives.
std::map<int, QString> SpansOfPage(QPDFPageObjectHelper &page, const std::vector<TDrawnText::TRun> &runs,
                                   const std::vector<TPdfFont> &fonts)
{
    QPDFObjectHandle resources = page.getAttribute("/Resources", false);
    QPDFObjectHandle fontResources = resources.isDictionary() ? resources.getKey("/Font") : QPDFObjectHandle();
    auto fontNamed = [&](const std::string &name) -> const TPdfFont * {
        if (!fontResources.isDictionary() || !fontResources.hasKey(name))
            return nullptr;
        const QPDFObjGen id = fontResources.getKey(name).getObjGen();
        for (const TPdfFont &f : fonts)
            if (f.id == id)
                return &f;
        return nullptr;
    };
    TTextObjects read;
    page.filterContents(&read);
    std::map<int, QString> spans;
    constexpr size_t kLookAhead = 16;
    size_t next = 0;
    for (const TTextObject &object : read.objects) {
        const TPdfFont *font = fontNamed(object.font);
        if (!font || font->face < 0)
            continue;
        std::vector<quint32> codes;
        for (const TShown &s : object.shown)
            codes.insert(codes.end(), s.codes.begin(), s.codes.end());
        for (size_t r = next; r < runs.size() && r < next + kLookAhead; ++r) {
            const TDrawnText::TRun &run = runs[r];
            const size_t n = run.glyphs.size();
            if (run.face != font->face || n == 0 || (codes.size() != n && codes.size() != 2 * n))
                continue;
            bool same = true;
            for (size_t i = 0; same && i < codes.size(); ++i)
                if (const auto g = font->glyphs.constFind(codes[i]); g != font->glyphs.cend())
                    same = g.value() == run.glyphs[i % n];
            if (!same)
                continue;
            size_t at = 0;
            for (const TShown &s : object.shown) {
                QString text;
                bool differs = false;
                for (quint32 code : s.codes) {
                    const QString &drawn = run.texts[at++ % n];
                    const auto mapped = font->fixed.find(code);
                    const QString inMap = mapped == font->fixed.end() ? QString() : mapped->second;
                    differs = differs || (!drawn.isEmpty() && drawn != inMap);
                    text += drawn.isEmpty() ? inMap : drawn;
                }
                if (differs && !s.hasText)
                    spans[s.number] = text;
            }
            next = r + 1;
            break;
        }
    }
    return spans;
}

// Whether a page's runs hold a glyph drawn for other text than its font's map gives.
bool NeedsSpans(const std::vector<TDrawnText::TRun> &runs, const std::vector<TPdfFont> &fonts, const TDrawnText &drawn)
{
    for (const TDrawnText::TRun &run : runs) {
        const TDrawnText::TFace &face = drawn.Faces()[run.face];
        for (size_t i = 0; i < run.glyphs.size(); ++i)
            if (!run.texts[i].isEmpty() && face.texts.value(run.glyphs[i]).size() > 1 &&
                run.texts[i] != MostDrawn(face, run.glyphs[i]))
                for (const TPdfFont &f : fonts)
                    if (f.face == run.face)
                        return true;
    }
    return false;
}

// What libqpdf warned of first, as it says it.
QString FirstWarning(QPDF &doc)
{
    const std::vector<QPDFExc> warnings = doc.getWarnings();
    return warnings.empty() ? QString() : QString::fromLocal8Bit(warnings.front().what());
}

} // namespace

char32_t PrintedCharacter(char32_t c)
{
    if (c == 0x09)
        return 0x20; // fonts draw the tab with the space's glyph, and the tab comes first
    if (c >= 0x2E80 && c <= 0x2FDF) {
        const QString d = QChar::decomposition(c);
        if (QChar::decompositionTag(c) == QChar::Compat && d.toUcs4().size() == 1)
            return d.toUcs4().constFirst();
        const auto *end = std::end(kSupplementForms);
        const auto *it = std::lower_bound(std::begin(kSupplementForms), end, c,
                                          [](const TRadicalForm &f, char32_t v) { return f.form < v; });
        return it != end && it->form == c ? it->ideograph : c;
    }
    if (QChar::decompositionTag(c) == QChar::Canonical) {
        const QList<uint> d = QChar::decomposition(c).toUcs4();
        if (d.size() == 1)
            return d.constFirst();
    }
    return c;
}

QByteArray FixedTextLayer(const QByteArray &pdf, const TDrawnText *drawn, QString *unmended)
{
    const auto cannot = [&](const QString &why) {
        if (unmended)
            *unmended = QStringLiteral("PDF 的文字层无法修正（%1）").arg(why);
        return pdf;
    };
    if (unmended)
        unmended->clear();
    try {
        QPDF doc;
        doc.setSuppressWarnings(true);
        doc.setAttemptRecovery(false);
        doc.processMemoryFile("pdf", pdf.constData(), static_cast<size_t>(pdf.size()));
        if (doc.isEncrypted())
            return cannot(QStringLiteral("文件已加密"));
        std::vector<TPdfFont> fonts = FontsOf(doc);
        if (drawn)
            PairFaces(fonts, *drawn);
        bool changed = false;
        for (TPdfFont &f : fonts) {
            if (drawn && f.face >= 0)
                FindGlyphs(f, drawn->Faces()[f.face]);
            FixMap(f, drawn);
            if (f.fixed != f.written) {
                const QByteArray cmap = WriteCMap(f.fixed);
                f.toUnicode.replaceStreamData(cmap.toStdString(), QPDFObjectHandle::newNull(),
                                              QPDFObjectHandle::newNull());
                changed = true;
            }
        }
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(doc).getAllPages();
        if (drawn && pages.size() == drawn->Pages().size()) {
            for (size_t p = 0; p < pages.size(); ++p) {
                if (!NeedsSpans(drawn->Pages()[p], fonts, *drawn))
                    continue;
                std::map<int, QString> spans = SpansOfPage(pages[p], drawn->Pages()[p], fonts);
                if (spans.empty())
                    continue;
                pages[p].addContentTokenFilter(std::make_shared<TActualTextWriter>(std::move(spans)));
                changed = true;
            }
        }
        if (doc.anyWarnings())
            return cannot(FirstWarning(doc));
        if (!changed)
            return pdf;
        QPDFWriter writer(doc);
        writer.setOutputMemory();
        writer.setDeterministicID(true);
        writer.write();
        if (doc.anyWarnings())
            return cannot(FirstWarning(doc)); // something had to be guessed on the way
        return Bytes(writer.getBufferSharedPointer());
    } catch (const std::exception &e) {
        return cannot(QString::fromLocal8Bit(e.what())); // a file libqpdf cannot follow stays as it is
    }
}

bool FixTextLayer(const QString &fileName, const TDrawnText *drawn, QString *error)
{
    QFile in(fileName);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = in.errorString();
        return false;
    }
    const QByteArray pdf = in.readAll();
    in.close();
    QString unmended;
    const QByteArray fixed = FixedTextLayer(pdf, drawn, &unmended);
    if (!unmended.isEmpty()) {
        if (error)
            *error = unmended;
        return false;
    }
    if (fixed == pdf)
        return true;
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly) || out.write(fixed) != fixed.size() || !out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}

} // namespace qvpdftext
