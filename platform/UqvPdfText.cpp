#include "platform/UqvPdfText.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <vector>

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
static_assert(std::is_sorted(std::begin(kSupplementForms), std::end(kSupplementForms),
                             [](const TRadicalForm &a, const TRadicalForm &b) { return a.form < b.form; }));

// ---- the ToUnicode map ---------------------------------------------------------------------------------

bool IsSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// The bytes of a hexadecimal string token "<…>" (white space inside ignored, an odd last digit counting as
// followed by 0); nullopt when it holds anything else.
std::optional<QByteArray> HexBytes(QByteArrayView token)
{
    QByteArray digits;
    for (char c : token.sliced(1, token.size() - 2)) {
        if (IsSpace(c))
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

QByteArray HexToken(const QString &s)
{
    QByteArray bytes;
    for (QChar c : s) {
        bytes += static_cast<char>(c.unicode() >> 8);
        bytes += static_cast<char>(c.unicode() & 0xFF);
    }
    return '<' + bytes.toHex().toUpper() + '>';
}

// The dictionary's character string `hex` as printed, or nullopt when it stays as it is.
std::optional<QByteArray> PrintedToken(QByteArrayView token)
{
    const std::optional<QByteArray> bytes = HexBytes(token);
    if (!bytes)
        return std::nullopt;
    const std::optional<QString> text = Utf16(*bytes);
    if (!text)
        return std::nullopt;
    const QString printed = Printed(*text);
    if (printed == *text)
        return std::nullopt;
    return HexToken(printed);
}

struct TToken {
    enum Kind { Hex, Open, Close, Other } kind;
    qsizetype start, end;
};

// The tokens of a bfchar or bfrange section: hexadecimal strings, array brackets, anything else.
std::vector<TToken> Tokens(QByteArrayView text)
{
    std::vector<TToken> tokens;
    qsizetype i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (IsSpace(c)) {
            ++i;
        } else if (c == '<') {
            const qsizetype close = text.indexOf('>', i);
            if (close < 0) {
                tokens.push_back({TToken::Other, i, text.size()});
                break;
            }
            tokens.push_back({TToken::Hex, i, close + 1});
            i = close + 1;
        } else if (c == '[' || c == ']') {
            tokens.push_back({c == '[' ? TToken::Open : TToken::Close, i, i + 1});
            ++i;
        } else {
            const qsizetype from = i;
            while (i < text.size() && !IsSpace(text[i]) && text[i] != '<' && text[i] != '[' && text[i] != ']')
                ++i;
            tokens.push_back({TToken::Other, from, i});
        }
    }
    return tokens;
}

struct TEdit {
    qsizetype start, end;
    QByteArray text;
};

// A code of a range bound as a number (big-endian bytes).
std::optional<quint32> Code(QByteArrayView token)
{
    const std::optional<QByteArray> bytes = HexBytes(token);
    if (!bytes || bytes->isEmpty() || bytes->size() > 4)
        return std::nullopt;
    quint32 v = 0;
    for (char b : *bytes)
        v = (v << 8) | static_cast<uchar>(b);
    return v;
}

// The edits of one bfchar section (pairs: code, character string).
void EditChars(QByteArrayView text, std::vector<TEdit> &edits)
{
    const std::vector<TToken> t = Tokens(text);
    for (size_t i = 0; i + 1 < t.size(); i += 2) {
        if (t[i].kind != TToken::Hex || t[i + 1].kind != TToken::Hex)
            return;
        const QByteArrayView dst = text.sliced(t[i + 1].start, t[i + 1].end - t[i + 1].start);
        if (const std::optional<QByteArray> p = PrintedToken(dst))
            edits.push_back({t[i + 1].start, t[i + 1].end, *p});
    }
}

// The edits of one bfrange section: "<lo> <hi> <string>" (codes lo..hi to the string and its successors,
// the last character counting up) or "<lo> <hi> [<string> …]" (one string per code). A counted range whose
// characters change becomes an array.
void EditRanges(QByteArrayView text, std::vector<TEdit> &edits)
{
    const std::vector<TToken> t = Tokens(text);
    size_t i = 0;
    auto slice = [&](const TToken &k) { return text.sliced(k.start, k.end - k.start); };
    while (i + 2 < t.size()) {
        if (t[i].kind != TToken::Hex || t[i + 1].kind != TToken::Hex)
            return;
        const std::optional<quint32> lo = Code(slice(t[i])), hi = Code(slice(t[i + 1]));
        if (!lo || !hi || *hi < *lo)
            return;
        const TToken &dst = t[i + 2];
        if (dst.kind == TToken::Open) {
            size_t j = i + 3;
            for (; j < t.size() && t[j].kind == TToken::Hex; ++j)
                if (const std::optional<QByteArray> p = PrintedToken(slice(t[j])))
                    edits.push_back({t[j].start, t[j].end, *p});
            if (j >= t.size() || t[j].kind != TToken::Close)
                return;
            i = j + 1;
            continue;
        }
        if (dst.kind != TToken::Hex)
            return;
        i += 3;
        const std::optional<QByteArray> bytes = HexBytes(slice(dst));
        const std::optional<QString> first = bytes ? Utf16(*bytes) : std::nullopt;
        if (!first || first->isEmpty())
            continue;
        const quint32 count = *hi - *lo + 1;
        if (count == 1) {
            if (const std::optional<QByteArray> p = PrintedToken(slice(dst)))
                edits.push_back({dst.start, dst.end, *p});
            continue;
        }
        // Counting up is defined on the last code unit: a single unit counts through its plane.
        if (first->size() != 1 || first->at(0).unicode() + count - 1 > 0xFFFF)
            continue;
        const char16_t base = first->at(0).unicode();
        QByteArray array = "[";
        bool changed = false;
        for (quint32 k = 0; k < count; ++k) {
            const QString c(QChar(static_cast<char16_t>(base + k)));
            const QString p = Printed(c);
            changed = changed || p != c;
            array += (k ? " " : "") + HexToken(p);
        }
        if (changed)
            edits.push_back({dst.start, dst.end, array + ']'});
    }
}

QByteArray Apply(const QByteArray &text, std::vector<TEdit> edits)
{
    std::sort(edits.begin(), edits.end(), [](const TEdit &a, const TEdit &b) { return a.start < b.start; });
    QByteArray out;
    out.reserve(text.size() + 1024);
    qsizetype at = 0;
    for (const TEdit &e : edits) {
        out += QByteArrayView(text).sliced(at, e.start - at);
        out += e.text;
        at = e.end;
    }
    out += QByteArrayView(text).sliced(at);
    return out;
}

// The ToUnicode map with its character strings as printed; nullopt when nothing changes.
std::optional<QByteArray> FixedCMap(const QByteArray &cmap)
{
    std::vector<TEdit> edits;
    qsizetype at = 0;
    for (;;) {
        const qsizetype chars = cmap.indexOf("beginbfchar", at), ranges = cmap.indexOf("beginbfrange", at);
        if (chars < 0 && ranges < 0)
            break;
        const bool isChars = ranges < 0 || (chars >= 0 && chars < ranges);
        const qsizetype begin = (isChars ? chars : ranges) + (isChars ? 11 : 12);
        const qsizetype end = cmap.indexOf(isChars ? "endbfchar" : "endbfrange", begin);
        if (end < 0)
            break;
        std::vector<TEdit> section;
        const QByteArrayView text = QByteArrayView(cmap).sliced(begin, end - begin);
        if (isChars)
            EditChars(text, section);
        else
            EditRanges(text, section);
        for (TEdit &e : section)
            edits.push_back({begin + e.start, begin + e.end, std::move(e.text)});
        at = end;
    }
    if (edits.empty())
        return std::nullopt;
    return Apply(cmap, std::move(edits));
}

// ---- the file around it ---------------------------------------------------------------------------------

qsizetype SkipSpace(const QByteArray &d, qsizetype i)
{
    while (i < d.size() && IsSpace(d[i]))
        ++i;
    return i;
}

// A non-negative integer at `i` (after white space): its value, start and end.
struct TNumber {
    qint64 value;
    qsizetype start, end;
};
std::optional<TNumber> NumberAt(const QByteArray &d, qsizetype i)
{
    i = SkipSpace(d, i);
    const qsizetype start = i;
    qint64 v = 0;
    while (i < d.size() && std::isdigit(static_cast<unsigned char>(d[i])) && i - start < 15)
        v = v * 10 + (d[i++] - '0');
    if (i == start)
        return std::nullopt;
    return TNumber{v, start, i};
}

bool KeywordAt(const QByteArray &d, qsizetype i, QByteArrayView word)
{
    return QByteArrayView(d).sliced(std::min(i, d.size())).startsWith(word);
}

struct TXrefEntry {
    qint64 offset;
    qsizetype field; // where its ten offset digits stand
};

struct TXref {
    std::map<qint64, TXrefEntry> objects; // in use, by number
    TNumber start;                        // the number after "startxref"
};

// The classic cross-reference table; nullopt for anything else (streams, incremental updates, encryption).
std::optional<TXref> ReadXref(const QByteArray &d)
{
    const qsizetype sx = d.lastIndexOf("startxref");
    if (sx < 0)
        return std::nullopt;
    const std::optional<TNumber> start = NumberAt(d, sx + 9);
    if (!start || start->value >= d.size() || !KeywordAt(d, start->value, "xref"))
        return std::nullopt;
    TXref x{{}, *start};
    qsizetype i = start->value + 4;
    for (;;) {
        i = SkipSpace(d, i);
        if (KeywordAt(d, i, "trailer"))
            break;
        const std::optional<TNumber> first = NumberAt(d, i);
        const std::optional<TNumber> count = first ? NumberAt(d, first->end) : std::nullopt;
        if (!count)
            return std::nullopt;
        i = SkipSpace(d, count->end);
        for (qint64 k = 0; k < count->value; ++k, i += 20) {
            if (i + 18 > d.size() || d[i + 10] != ' ' || d[i + 16] != ' ')
                return std::nullopt;
            const std::optional<TNumber> offset = NumberAt(d, i);
            if (!offset || offset->start != i || offset->end != i + 10)
                return std::nullopt;
            if (d[i + 17] == 'n')
                x.objects[first->value + k] = {offset->value, i};
            else if (d[i + 17] != 'f')
                return std::nullopt;
        }
    }
    const qsizetype dictEnd = d.indexOf(">>", i);
    if (dictEnd < 0 || dictEnd > sx)
        return std::nullopt;
    const QByteArrayView trailer = QByteArrayView(d).sliced(i, dictEnd - i);
    if (trailer.contains("/Prev") || trailer.contains("/Encrypt"))
        return std::nullopt;
    return x;
}

// The data of the stream object `number` at `offset` ("n g obj << … /Length L … >> stream"), when its
// length is direct, it is not filtered, and it is a CMap: the edits that mend it, else none.
void EditToUnicode(const QByteArray &d, qint64 number, qint64 offset, std::vector<TEdit> &edits)
{
    const std::optional<TNumber> n = NumberAt(d, offset);
    const std::optional<TNumber> g = n ? NumberAt(d, n->end) : std::nullopt;
    if (!g || n->value != number)
        return;
    qsizetype i = SkipSpace(d, g->end);
    if (!KeywordAt(d, i, "obj"))
        return;
    i = SkipSpace(d, i + 3);
    if (!KeywordAt(d, i, "<<"))
        return;
    const qsizetype dictStart = i;
    int depth = 0;
    for (; i + 1 < d.size(); ++i) {
        if (d[i] == '<' && d[i + 1] == '<') {
            ++depth;
            ++i;
        } else if (d[i] == '>' && d[i + 1] == '>') {
            ++i;
            if (--depth == 0)
                break;
        }
    }
    if (depth != 0)
        return;
    const QByteArray dict = d.mid(dictStart, i + 1 - dictStart);
    if (dict.contains("/Filter") || dict.contains("/DecodeParms"))
        return;
    static const QRegularExpression lengthKey(QStringLiteral("/Length(?![A-Za-z0-9])"));
    const QRegularExpressionMatch m = lengthKey.match(QString::fromLatin1(dict));
    if (!m.hasMatch())
        return;
    const std::optional<TNumber> length = NumberAt(d, dictStart + m.capturedEnd());
    if (!length)
        return;
    const std::optional<TNumber> indirect = NumberAt(d, length->end);
    if (indirect && KeywordAt(d, SkipSpace(d, indirect->end), "R"))
        return;
    i = SkipSpace(d, i + 1);
    if (!KeywordAt(d, i, "stream"))
        return;
    i += 6;
    if (KeywordAt(d, i, "\r\n"))
        i += 2;
    else if (KeywordAt(d, i, "\n"))
        i += 1;
    else
        return;
    const qsizetype dataStart = i, dataEnd = i + length->value;
    if (dataEnd > d.size() || !KeywordAt(d, SkipSpace(d, dataEnd), "endstream"))
        return;
    const QByteArray data = d.mid(dataStart, dataEnd - dataStart);
    if (!data.contains("begincmap"))
        return;
    const std::optional<QByteArray> fixed = FixedCMap(data);
    if (!fixed)
        return;
    edits.push_back({length->start, length->end, QByteArray::number(fixed->size())});
    edits.push_back({dataStart, dataEnd, *fixed});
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

QByteArray FixedTextLayer(const QByteArray &pdf)
{
    const std::optional<TXref> xref = ReadXref(pdf);
    if (!xref)
        return pdf;
    std::vector<TEdit> edits;
    static const QRegularExpression ref(QStringLiteral("/ToUnicode\\s+(\\d+)\\s+(\\d+)\\s+R"));
    std::vector<qint64> done;
    for (auto it = ref.globalMatch(QString::fromLatin1(pdf)); it.hasNext();) {
        const qint64 number = it.next().captured(1).toLongLong();
        const auto entry = xref->objects.find(number);
        if (entry == xref->objects.end() || std::find(done.begin(), done.end(), number) != done.end())
            continue;
        done.push_back(number);
        EditToUnicode(pdf, number, entry->second.offset, edits);
    }
    if (edits.empty())
        return pdf;
    // Every object and the table itself move by what the edits before them added.
    std::vector<std::pair<qsizetype, qsizetype>> shifts; // (end of an edit, growth up to there)
    std::sort(edits.begin(), edits.end(), [](const TEdit &a, const TEdit &b) { return a.start < b.start; });
    qsizetype growth = 0;
    for (const TEdit &e : edits)
        shifts.emplace_back(e.end, growth += e.text.size() - (e.end - e.start));
    auto moved = [&](qint64 at) {
        qint64 by = 0;
        for (const auto &[end, total] : shifts)
            if (end <= at)
                by = total;
        return at + by;
    };
    for (const auto &[number, entry] : xref->objects)
        if (const qint64 to = moved(entry.offset); to != entry.offset)
            edits.push_back({entry.field, entry.field + 10, QByteArray::number(to).rightJustified(10, '0')});
    edits.push_back({xref->start.start, xref->start.end, QByteArray::number(moved(xref->start.value))});
    return Apply(pdf, std::move(edits));
}

bool FixTextLayer(const QString &fileName, QString *error)
{
    QFile in(fileName);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = in.errorString();
        return false;
    }
    const QByteArray pdf = in.readAll();
    in.close();
    const QByteArray fixed = FixedTextLayer(pdf);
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
