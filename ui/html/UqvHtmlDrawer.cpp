// TqvHtmlDrawer: construction, the markup's vocabulary (tags, entities, colours), preprocessing, the
// tokenizer, attributes, colour and length values, and the two passes.
#include "ui/html/UqvHtmlDrawer.h"
#include "ui/html/UqvHtmlDrawerLimits.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <climits>

using namespace qvhtml::limits;

// Computes a * b / c in 64 bits, so the product cannot overflow. Halves move away from zero: 5 * 1
// / 2 gives 3 and -7 * 1 / 2 gives -4. A zero divisor gives -1.
int qvhtml::MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const qint64 num = qint64(a) * qint64(b);
    qint64 q = num / c;
    const qint64 rem = num % c;
    // Round half away from zero.
    if (rem != 0) {
        // Division truncates toward zero, so doubling the remainder shows whether at least half of
        // the divisor was cut off. For 7 / 2 the remainder 1 doubles to 2, which reaches the
        // divisor, and 3 becomes 4.
        const qint64 twice = 2 * (rem < 0 ? -rem : rem);
        // Widened before it is negated, because INT_MIN has no positive counterpart in int.
        const qint64 absC = c < 0 ? -qint64(c) : qint64(c);
        if (twice >= absC)
            q += ((num < 0) != (c < 0)) ? -1 : 1;
    }
    // A quotient beyond the int range sticks at the nearest limit instead of wrapping.
    return int(std::clamp<qint64>(q, INT_MIN, INT_MAX));
}

namespace {

// Names are kept in lower case because NextToken lowers the whole tag text before a colour value
// is looked up.
struct NamedColor {
    const char *name;
    unsigned rgb; // 0xRRGGBB
};

// The extended colour keywords, without the "grey" spellings other than "lightgrey".
const NamedColor kCssColors[] = {
    {"aliceblue", 0xF0F8FF},
    {"antiquewhite", 0xFAEBD7},
    {"aqua", 0x00FFFF},
    {"aquamarine", 0x7FFFD4},
    {"azure", 0xF0FFFF},
    {"beige", 0xF5F5DC},
    {"bisque", 0xFFE4C4},
    {"black", 0x000000},
    {"blanchedalmond", 0xFFEBCD},
    {"blue", 0x0000FF},
    {"blueviolet", 0x8A2BE2},
    {"brown", 0xA52A2A},
    {"burlywood", 0xDEB887},
    {"cadetblue", 0x5F9EA0},
    {"chartreuse", 0x7FFF00},
    {"chocolate", 0xD2691E},
    {"coral", 0xFF7F50},
    {"cornflowerblue", 0x6495ED},
    {"cornsilk", 0xFFF8DC},
    {"crimson", 0xDC143C},
    {"cyan", 0x00FFFF},
    {"darkblue", 0x00008B},
    {"darkcyan", 0x008B8B},
    {"darkgoldenrod", 0xB8860B},
    {"darkgray", 0xA9A9A9},
    {"darkgreen", 0x006400},
    {"darkkhaki", 0xBDB76B},
    {"darkmagenta", 0x8B008B},
    {"darkolivegreen", 0x556B2F},
    {"darkorange", 0xFF8C00},
    {"darkorchid", 0x9932CC},
    {"darkred", 0x8B0000},
    {"darksalmon", 0xE9967A},
    {"darkseagreen", 0x8FBC8B},
    {"darkslateblue", 0x483D8B},
    {"darkslategray", 0x2F4F4F},
    {"darkturquoise", 0x00CED1},
    {"darkviolet", 0x9400D3},
    {"deeppink", 0xFF1493},
    {"deepskyblue", 0x00BFFF},
    {"dimgray", 0x696969},
    {"dodgerblue", 0x1E90FF},
    {"firebrick", 0xB22222},
    {"floralwhite", 0xFFFAF0},
    {"forestgreen", 0x228B22},
    {"fuchsia", 0xFF00FF},
    {"gainsboro", 0xDCDCDC},
    {"ghostwhite", 0xF8F8FF},
    {"gold", 0xFFD700},
    {"goldenrod", 0xDAA520},
    {"gray", 0x808080},
    {"green", 0x008000},
    {"greenyellow", 0xADFF2F},
    {"honeydew", 0xF0FFF0},
    {"hotpink", 0xFF69B4},
    {"indianred", 0xCD5C5C},
    {"indigo", 0x4B0082},
    {"ivory", 0xFFFFF0},
    {"khaki", 0xF0E68C},
    {"lavender", 0xE6E6FA},
    {"lavenderblush", 0xFFF0F5},
    {"lawngreen", 0x7CFC00},
    {"lemonchiffon", 0xFFFACD},
    {"lightblue", 0xADD8E6},
    {"lightcoral", 0xF08080},
    {"lightcyan", 0xE0FFFF},
    {"lightgoldenrodyellow", 0xFAFAD2},
    {"lightgray", 0xD3D3D3},
    {"lightgreen", 0x90EE90},
    {"lightgrey", 0xD3D3D3},
    {"lightpink", 0xFFB6C1},
    {"lightsalmon", 0xFFA07A},
    {"lightseagreen", 0x20B2AA},
    {"lightskyblue", 0x87CEFA},
    {"lightslategray", 0x778899},
    {"lightsteelblue", 0xB0C4DE},
    {"lightyellow", 0xFFFFE0},
    {"lime", 0x00FF00},
    {"limegreen", 0x32CD32},
    {"linen", 0xFAF0E6},
    {"magenta", 0xFF00FF},
    {"maroon", 0x800000},
    {"mediumaquamarine", 0x66CDAA},
    {"mediumblue", 0x0000CD},
    {"mediumorchid", 0xBA55D3},
    {"mediumpurple", 0x9370DB},
    {"mediumseagreen", 0x3CB371},
    {"mediumslateblue", 0x7B68EE},
    {"mediumspringgreen", 0x00FA9A},
    {"mediumturquoise", 0x48D1CC},
    {"mediumvioletred", 0xC71585},
    {"midnightblue", 0x191970},
    {"mintcream", 0xF5FFFA},
    {"mistyrose", 0xFFE4E1},
    {"moccasin", 0xFFE4B5},
    {"navajowhite", 0xFFDEAD},
    {"navy", 0x000080},
    {"oldlace", 0xFDF5E6},
    {"olive", 0x808000},
    {"olivedrab", 0x6B8E23},
    {"orange", 0xFFA500},
    {"orangered", 0xFF4500},
    {"orchid", 0xDA70D6},
    {"palegoldenrod", 0xEEE8AA},
    {"palegreen", 0x98FB98},
    {"paleturquoise", 0xAFEEEE},
    {"palevioletred", 0xDB7093},
    {"papayawhip", 0xFFEFD5},
    {"peachpuff", 0xFFDAB9},
    {"peru", 0xCD853F},
    {"pink", 0xFFC0CB},
    {"plum", 0xDDA0DD},
    {"powderblue", 0xB0E0E6},
    {"purple", 0x800080},
    {"red", 0xFF0000},
    {"rosybrown", 0xBC8F8F},
    {"royalblue", 0x4169E1},
    {"saddlebrown", 0x8B4513},
    {"salmon", 0xFA8072},
    {"sandybrown", 0xF4A460},
    {"seagreen", 0x2E8B57},
    {"seashell", 0xFFF5EE},
    {"sienna", 0xA0522D},
    {"silver", 0xC0C0C0},
    {"skyblue", 0x87CEEB},
    {"slateblue", 0x6A5ACD},
    {"slategray", 0x708090},
    {"snow", 0xFFFAFA},
    {"springgreen", 0x00FF7F},
    {"steelblue", 0x4682B4},
    {"tan", 0xD2B48C},
    {"teal", 0x008080},
    {"thistle", 0xD8BFD8},
    {"tomato", 0xFF6347},
    {"turquoise", 0x40E0D0},
    {"violet", 0xEE82EE},
    {"wheat", 0xF5DEB3},
    {"white", 0xFFFFFF},
    {"whitesmoke", 0xF5F5F5},
    {"yellow", 0xFFFF00},
    {"yellowgreen", 0x9ACD32},
};

// The system colours, read from the application's palette when there is one, else the classic values.
struct SystemColor {
    const char *name;
    // The group separates entries that share a role: captiontext and inactivecaptiontext both read
    // HighlightedText, one as Active and one as Inactive.
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
    unsigned classic; // 0xRRGGBB
};

// Several names share one palette entry, such as buttonshadow and threedshadow, because QPalette
// has fewer roles than there are names here.
const SystemColor kSystemColors[] = {
    {"activeborder", QPalette::Active, QPalette::Window, 0xD4D0C8},
    {"activecaption", QPalette::Active, QPalette::Highlight, 0x0A246A},
    {"appworkspace", QPalette::Active, QPalette::Dark, 0x808080},
    {"background", QPalette::Active, QPalette::Shadow, 0x3A6EA5},
    {"buttonface", QPalette::Active, QPalette::Button, 0xD4D0C8},
    {"buttonhighlight", QPalette::Active, QPalette::Light, 0xFFFFFF},
    {"buttonshadow", QPalette::Active, QPalette::Dark, 0x808080},
    {"buttontext", QPalette::Active, QPalette::ButtonText, 0x000000},
    {"captiontext", QPalette::Active, QPalette::HighlightedText, 0xFFFFFF},
    {"graytext", QPalette::Disabled, QPalette::Text, 0x808080},
    {"highlight", QPalette::Active, QPalette::Highlight, 0x0A246A},
    {"highlighttext", QPalette::Active, QPalette::HighlightedText, 0xFFFFFF},
    {"inactiveborder", QPalette::Inactive, QPalette::Window, 0xD4D0C8},
    {"inactivecaption", QPalette::Inactive, QPalette::Highlight, 0x808080},
    {"inactivecaptiontext", QPalette::Inactive, QPalette::HighlightedText, 0xD4D0C8},
    {"infobackground", QPalette::Active, QPalette::ToolTipBase, 0xFFFFE1},
    {"infotext", QPalette::Active, QPalette::ToolTipText, 0x000000},
    {"menu", QPalette::Active, QPalette::Window, 0xD4D0C8},
    {"menutext", QPalette::Active, QPalette::WindowText, 0x000000},
    {"scrollbar", QPalette::Active, QPalette::Midlight, 0xD4D0C8},
    {"threeddarkshadow", QPalette::Active, QPalette::Shadow, 0x404040},
    {"threedface", QPalette::Active, QPalette::Button, 0xD4D0C8},
    {"threedhighlight", QPalette::Active, QPalette::Light, 0xFFFFFF},
    {"threedlightshadow", QPalette::Active, QPalette::Midlight, 0xD4D0C8},
    {"threedshadow", QPalette::Active, QPalette::Dark, 0x808080},
    {"window", QPalette::Active, QPalette::Base, 0xFFFFFF},
    {"windowframe", QPalette::Active, QPalette::Shadow, 0x000000},
    {"windowtext", QPalette::Active, QPalette::Text, 0x000000},
};

// The tables hold red in the high byte, while a TColorRef is built from separate channels, so a
// table value must pass through here and not be cast.
TColorRef FromRgbHex(unsigned rgb)
{
    return RGBRef(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

TColorRef SystemColorValue(const SystemColor &sc)
{
    // QPalette colours need a GUI application. With no application, or with a plain
    // QCoreApplication, the cast gives null and the classic value is used.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QColorToRef(QGuiApplication::palette().color(sc.group, sc.role));
    return FromRgbHex(sc.classic);
}

// Tests ASCII ranges on purpose: QChar's own letter test would also accept Chinese and accented
// letters as the start of an attribute name.
bool IsAsciiLetterOrDigitOrDot(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.';
}

} // namespace

// --- construction -----------------------------------------------------------------------------

TqvHtmlDrawer::TqvHtmlDrawer()
{
    // The key is the tag name without brackets or slash. Aliases share both id and style, as "i"
    // and "em" do with id 2, so later code need not tell them apart.
    auto tag = [this](const char *name, int id, const QString &style) {
        FTags[QString::fromLatin1(name)] = _Struct_TagProp{id, style};
    };
    tag("b", 1, QStringLiteral("bold"));
    tag("i", 2, QStringLiteral("italic"));
    tag("em", 2, QStringLiteral("italic"));
    tag("u", 3, QStringLiteral("underline"));
    tag("s", 4, QStringLiteral("strikeout"));
    tag("strike", 4, QStringLiteral("strikeout"));
    tag("font", 5, QStringLiteral("font"));
    tag("hr", 6, QString());
    tag("br", 7, QString());
    tag("t", 8, QString());
    tag("left", 9, QStringLiteral("left"));
    tag("center", 10, QStringLiteral("center"));
    tag("right", 11, QStringLiteral("right"));
    tag("justify", 12, QStringLiteral("justify"));
    tag("baseline", 13, QStringLiteral("baseline"));
    tag("top", 14, QStringLiteral("top"));
    tag("vcenter", 15, QStringLiteral("vcenter"));
    tag("middle", 15, QStringLiteral("vcenter"));
    tag("bottom", 16, QStringLiteral("bottom"));
    tag("bmp", 17, QString());
    tag("icon", 18, QString());
    tag("ilst", 19, QString());
    tag("string", 20, QString());
    // These share id 21, so only the style name, equal to the tag name, tells them apart.
    for (const char *name : {"body", "h1", "h2", "h3", "h4", "h5", "h6", "code", "pre", "big", "small", "sub", "sup"})
        tag(name, 21, QString::fromLatin1(name));
    tag("span", 22, QStringLiteral("span"));
    tag("a", 23, QStringLiteral("link"));

    // Each key runs from "&" to ";". No key can thus be the start of another, and PreprocessText
    // may try them in whatever order the container gives.
    auto entity = [this](const char *name, const QString &replacement) {
        FEntities[QString::fromLatin1(name)] = replacement;
    };
    entity("&amp;", QStringLiteral("&"));
    entity("&bull;", QString(QChar(0x2022)));
    entity("&copy;", QString(QChar(0x00A9)));
    entity("&euro;", QString(QChar(0x20AC)));
    entity("&gt;", QStringLiteral(">"));
    entity("&iquest;", QString(QChar(0x00BF)));
    // Doubled because the result is tokenized afterwards: NextToken reads "<<" as a literal "<",
    // while a single one would open a tag.
    entity("&lt;", QStringLiteral("<<"));
    entity("&nbsp;", QStringLiteral(" "));
    entity("&para;", QString(QChar(0x00B6)));
    entity("&pound;", QString(QChar(0x00A3)));
    entity("&quot;", QStringLiteral("\""));
    entity("&reg;", QString(QChar(0x00AE)));
    entity("&trade;", QString(QChar(0x2122)));

    for (const NamedColor &c : kCssColors)
        FColors[QString::fromLatin1(c.name)] = FromRgbHex(c.rgb);
    // The palette is read once, here. A drawer that already exists keeps its old system colours
    // when the application's palette changes later.
    for (const SystemColor &c : kSystemColors)
        FColors[QString::fromLatin1(c.name)] = SystemColorValue(c);

    FHandCursor = QCursor(Qt::PointingHandCursor);
    FConvertBreaks = true;
    FMaxWidth = 0;
    SetImageShadow(4, 4, 50, true, 7, 7);
    FTabWidth = 32;
    LoadDefaultStyleSheet();
    FEnabled = true;
    // Must come after the colour table is filled, since it reads an entry from it.
    FDisabledColor = FColors[QStringLiteral("buttonshadow")];
}

TqvHtmlDrawer::~TqvHtmlDrawer() = default;

// --- settings ---------------------------------------------------------------------------------

void TqvHtmlDrawer::SetMaxWidth(int width)
{
    // Zero means no limit: MeasureHtml cuts the width down only for a non-zero maximum.
    FMaxWidth = Clamp(width, 0, kMaxLength);
}

void TqvHtmlDrawer::SetNotifyWindow(QObject *window, int message, int param)
{
    FNotifyWnd = window;
    // Without a window the message and its parameter are cleared too, so no stale pair is left
    // behind.
    FNotifyMsg = window ? message : 0;
    FNotifyParam = window ? param : 0;
}

void TqvHtmlDrawer::SetResourceModule(std::shared_ptr<const TqvHtmlResources> module)
{
    // Shared ownership keeps the resources alive for as long as this drawer refers to them.
    FResModule = std::move(module);
}

void TqvHtmlDrawer::SetTabWidth(int pixels)
{
    FTabWidth = Clamp(pixels, 0, kMaxTabWidth);
}

void TqvHtmlDrawer::SetConvertLineBreaks(bool convert)
{
    FConvertBreaks = convert;
}

void TqvHtmlDrawer::SetEnabled(bool enabled)
{
    // While disabled, LookupColor and ParseColor return the disabled colour for whatever they are
    // asked, so markup colours have no effect.
    FEnabled = enabled;
}

void TqvHtmlDrawer::SetDisabledColor(TColorRef color)
{
    FDisabledColor = color;
}

void TqvHtmlDrawer::SetImageShadow(int offsetX, int offsetY, int darkness, bool soft, int blurX, int blurY)
{
    FShadowOffsetX = Clamp(offsetX, -kMaxBorder, kMaxBorder);
    FShadowOffsetY = Clamp(offsetY, -kMaxBorder, kMaxBorder);
    FShadowDarkness = std::clamp(darkness, 0, 100);
    FShadowSoft = soft;
    FShadowBlurX = Clamp(blurX, 0, 255);
    FShadowBlurY = Clamp(blurY, 0, 255);
    // Turns darkness into a grey level: 0 gives 255 (white), 100 gives 0 (black), and the default
    // 50 gives 127.5, rounded to 128.
    const int g = qvhtml::MulDiv(255, 100 - FShadowDarkness, 100);
    FShadowColor = RGBRef(g, g, g);
}

void TqvHtmlDrawer::SetImageList(const QList<QIcon> &images, QSize iconSize)
{
    FImageList = images;
    FImageListSize = iconSize;
}

// --- preprocessing ------------------------------------------------------------------------------

QString TqvHtmlDrawer::PreprocessText(const QString &text) const
{
    QString out;
    out.reserve(std::min<qsizetype>(text.size(), kMaxTextLength));
    const QStringView view(text);
    const qsizetype n = text.size();
    // The limit is tested before each step, so the last replacement may take the output a few
    // characters past it.
    for (qsizetype i = 0; i < n && out.size() < kMaxTextLength;) {
        const QChar c = text[i];
        if (c == QLatin1Char('&')) {
            // One pass: what an entity gives is never read again, so "&amp;lt;" shows "&lt;".
            bool matched = false;
            for (const auto &[key, replacement] : FEntities) {
                // Compares without regard to case, so "&NBSP;" matches too. Near the end of the
                // text mid returns a shorter piece, which simply fails to match.
                if (view.mid(i, key.size()).compare(key, Qt::CaseInsensitive) == 0) {
                    out += replacement;
                    i += key.size();
                    matched = true;
                    break;
                }
            }
            if (!matched) {
                // An "&" that starts no known entity stays as ordinary text.
                out += c;
                ++i;
            }
            continue;
        }
        ++i;
        // Dropping the carriage return makes a CR LF pair count as one break.
        if (c == QLatin1Char('\r'))
            continue;
        if (c == QLatin1Char('\n')) {
            // With conversion off, line feeds and tabs vanish without leaving a space: "a", line
            // feed, "b" becomes "ab".
            if (FConvertBreaks)
                out += QLatin1String("<br>");
            continue;
        }
        if (c == QLatin1Char('\t')) {
            if (FConvertBreaks)
                out += QLatin1String("<t>");
            continue;
        }
        out += c;
    }
    return out;
}

// --- tokenizer and attributes ----------------------------------------------------------------

bool TqvHtmlDrawer::NextToken(TTokenizer &tok, QString &run, QString &tag)
{
    // Each call gives the text up to the next tag and then that tag. For "a<<b<i>c" the first call
    // gives run "a<b" with tag "i", the second gives run "c" with no tag.
    run.clear();
    tag.clear();
    const QString &t = *tok.Text;
    const int n = int(t.size());
    if (tok.Pos >= n)
        return false;
    while (tok.Pos < n) {
        const int lt = int(t.indexOf(QLatin1Char('<'), tok.Pos));
        if (lt < 0) {
            run += QStringView(t).mid(tok.Pos);
            tok.Pos = n;
            break;
        }
        run += QStringView(t).mid(tok.Pos, lt - tok.Pos);
        tok.Pos = lt;
        if (lt + 1 >= n) {
            // A "<" at the very end is a literal.
            run += QLatin1Char('<');
            tok.Pos = n;
            break;
        }
        // A doubled "<" is one literal character, and the run goes on past it.
        if (t[lt + 1] == QLatin1Char('<')) {
            run += QLatin1Char('<');
            tok.Pos = lt + 2;
            continue;
        }
        int gt;
        // Reuses the last search for ">" when it began at or before this place and found either
        // nothing or a position not yet passed. Without this, a text with many unclosed "<" would
        // be scanned to its end for each of them.
        if (tok.GtFrom >= 0 && tok.GtFrom <= lt + 1 && (tok.GtAt < 0 || tok.GtAt >= lt + 1)) {
            gt = tok.GtAt;
        } else {
            gt = int(t.indexOf(QLatin1Char('>'), lt + 1));
            tok.GtFrom = lt + 1;
            tok.GtAt = gt;
        }
        if (gt < 0 || gt == lt + 1) {
            // No tag: the "<" disappears, what follows stays text.
            tok.Pos = lt + 1;
            break;
        }
        // Lowers attribute names and values along with the tag name, to suit the lower-case
        // tables. The first ">" ends the tag, even inside quotes.
        tag = t.mid(lt + 1, gt - lt - 1).toLower();
        tok.Pos = gt + 1;
        break;
    }
    // Run and tag can both be empty here, as on the first call for "<>", so a caller must go on
    // until false and not stop at an empty result.
    return true;
}

// The name ends at a space or "=", and a leading slash stays part of it for LookupTag. "font
// color=red" gives "font" and "color=red"; "font=3" gives "font" and "=3".
void TqvHtmlDrawer::SplitTag(const QString &tagText, QString &name, QString &attributes)
{
    int i = 0;
    const int n = int(tagText.size());
    while (i < n && tagText[i] != QLatin1Char(' ') && tagText[i] != QLatin1Char('='))
        ++i;
    name = tagText.left(i);
    while (i < n && tagText[i] == QLatin1Char(' '))
        ++i;
    attributes = tagText.mid(i);
}

// Reads one name and value and leaves pos behind them for the next call. From size=3 color="red"
// it gives size with 3, then color with red, then false.
bool TqvHtmlDrawer::NextAttribute(const QString &attributes, int &pos, QString &name, QString &value)
{
    const int n = int(attributes.size());
    pos = std::max(pos, 0);
    // Skips quotes, "=" and other stray signs. The name therefore has at least one character, and
    // a caller's loop moves forward on each true result.
    while (pos < n && !IsAsciiLetterOrDigitOrDot(attributes[pos]))
        ++pos;
    if (pos >= n)
        return false;
    const int start = pos;
    while (pos < n && attributes[pos] != QLatin1Char(' ') && attributes[pos] != QLatin1Char('='))
        ++pos;
    name = attributes.mid(start, pos - start);
    value.clear();
    while (pos < n && attributes[pos] == QLatin1Char(' '))
        ++pos;
    // A name without "=" is still an attribute, with an empty value; pos already stands on the
    // next name.
    if (pos >= n || attributes[pos] != QLatin1Char('='))
        return true;
    while (pos < n && (attributes[pos] == QLatin1Char(' ') || attributes[pos] == QLatin1Char('=')))
        ++pos;
    if (pos < n && (attributes[pos] == QLatin1Char('"') || attributes[pos] == QLatin1Char('\''))) {
        const QChar quote = attributes[pos];
        ++pos;
        // A missing closing quote makes the value run to the end of the attributes.
        int end = int(attributes.indexOf(quote, pos));
        if (end < 0)
            end = n;
        value = attributes.mid(pos, end - pos);
        pos = std::min(n, end + 1);
    } else {
        const int vs = pos;
        while (pos < n && attributes[pos] != QLatin1Char(' '))
            ++pos;
        value = attributes.mid(vs, pos - vs);
    }
    return true;
}

// Finds the tag with or without its leading slash. On false prop is left untouched, while closing
// may already be true, as for an unknown "/x".
bool TqvHtmlDrawer::LookupTag(const QString &name, _Struct_TagProp &prop, bool &closing) const
{
    closing = false;
    if (name.isEmpty())
        return false;
    QString key = name;
    if (key.startsWith(QLatin1Char('/'))) {
        closing = true;
        key.remove(0, 1);
    }
    const auto it = FTags.find(key);
    if (it == FTags.end())
        return false;
    prop = it->second;
    return true;
}

// --- numbers, colours and lengths --------------------------------------------------------------

qint64 TqvHtmlDrawer::ParseCNumber(QStringView text)
{
    // Reads a number as C does: decimal, octal after a leading 0, hexadecimal after 0x. It stops
    // at the first character that is no digit of the base; "010" gives 8, "0x1F" gives 31 and no
    // digits give 0.
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    auto isHex = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
    };
    if (i < n && text[i] == QLatin1Char('0')) {
        // The prefix counts only with a hexadecimal digit behind it. A bare "0x" is read as octal
        // 0 and ends at the "x".
        if (i + 2 < n && (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X')) && isHex(text[i + 2])) {
            base = 16;
            i += 2;
        } else {
            base = 8;
        }
    }
    qint64 value = 0;
    constexpr qint64 kMax = 0x7FFFFFFF; // the 32-bit long of the original C run-time
    for (; i < n; ++i) {
        const char16_t u = text[i].unicode();
        int d;
        if (u >= '0' && u <= '9')
            d = u - '0';
        else if (u >= 'a' && u <= 'f')
            d = u - 'a' + 10;
        else if (u >= 'A' && u <= 'F')
            d = u - 'A' + 10;
        else
            break;
        if (d >= base)
            break;
        value = value * base + d;
        // Holding the value one above the maximum stops it from overflowing on long digit strings,
        // yet still lets a negative number reach -2147483648.
        if (value > kMax + 1)
            value = kMax + 1;
    }
    if (negative)
        return -std::min(value, kMax + 1);
    return std::min(value, kMax);
}

// Reads leading decimal digits and ignores the rest, so "12pt" gives 12. Unlike ParseCNumber it
// gives a leading zero no meaning: "010" is 10.
qint64 TqvHtmlDrawer::ParseDecimal(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    for (; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (u < '0' || u > '9')
            break;
        // Saturates at each digit, so the next multiplication by ten stays well within 64 bits.
        value = std::min<qint64>(value * 10 + (u - '0'), qint64(INT_MAX) + 1);
    }
    return negative ? -value : std::min<qint64>(value, INT_MAX);
}

TColorRef TqvHtmlDrawer::LookupColor(const QString &name, TColorRef def) const
{
    // Comes before the search, so even an unknown name gives the disabled colour and not the
    // default.
    if (!FEnabled)
        return FDisabledColor;
    const auto it = FColors.find(name);
    return it == FColors.end() ? def : it->second;
}

TColorRef TqvHtmlDrawer::ParseColor(const QString &value, TColorRef def) const
{
    if (!FEnabled)
        return FDisabledColor;
    if (value.isEmpty())
        return def;
    if (value[0] == QLatin1Char('#')) {
        if (value.size() != 7)
            return def;
        // Turns the pairs round because a TColorRef has red in its lowest byte: "#ff8000" becomes
        // "0x0080ff".
        const QString number = QLatin1String("0x") + value.mid(5, 2) + value.mid(3, 2) + value.mid(1, 2);
        return TColorRef(quint32(ParseCNumber(number)));
    }
    // A plain number is taken as the colour value itself, without swapping: 255 is pure red.
    if (value[0].unicode() >= '0' && value[0].unicode() <= '9')
        return TColorRef(quint32(ParseCNumber(value)));
    return LookupColor(value, def);
}

// Gives pixels for a length with a unit. The default serves both as the answer for an empty value
// and as the base of a percentage.
int TqvHtmlDrawer::ParseLength(const QString &value, int def, bool fontSize) const
{
    if (value.isEmpty())
        return def;
    if (value.endsWith(QLatin1Char('%'))) {
        const qint64 n = ParseDecimal(QStringView(value).chopped(1));
        // 150% of a default of 12 gives 18.
        return qvhtml::MulDiv(def, Clamp(n, INT_MIN, INT_MAX), 100);
    }
    QStringView s(value);
    // The sign is dropped, so "+2" and "-2" both give 2; whether the value is relative cannot be
    // told from the result.
    if (s.startsWith(QLatin1Char('+')) || s.startsWith(QLatin1Char('-')))
        s = s.mid(1);
    const qint64 n = ParseDecimal(s);
    const QStringView unit = s.size() >= 2 ? s.right(2) : QStringView();
    const qint64 dpi = m_dpiY;
    // Uses the metrics of the font in force during a pass, else those of the default font. Both
    // "ex" and "em" are measured by this height.
    auto height = [this]() -> qint64 { return m_fm ? m_fm->height() : QFontMetrics(QFont()).height(); };
    // Kept in 64 bits so that a huge number times the height or resolution does not overflow
    // before the final clamp. At 96 dpi "12pt" gives 12 * 96 / 72 = 16.
    qint64 result;
    if (unit == u"px")
        result = n;
    else if (unit == u"ex" || unit == u"em")
        result = n * height();
    else if (unit == u"in")
        result = n * dpi;
    else if (unit == u"cm")
        result = qint64(double(n) * double(dpi) * 0.39370078740157477);
    else if (unit == u"mm")
        result = qint64(double(n) * double(dpi) * 0.03937007874015748);
    else if (unit == u"pt")
        result = n * dpi / 72;
    else if (unit == u"pc")
        result = n * dpi / 6;
    else {
        // Without a known unit the text is read again by C rules, so "0x10" gives 16.
        result = ParseCNumber(s);
        static const int kHtmlSizes[] = {8, 10, 12, 14, 18, 24, 36};
        // Font sizes 1 to 7 are steps of the table, so 3 gives 12; a larger number such as 20 is
        // used as it stands.
        if (fontSize && result >= 1 && result <= 7)
            result = kHtmlSizes[result - 1];
    }
    return Clamp(result, INT_MIN, INT_MAX);
}

// --- the two passes ----------------------------------------------------------------------------

QSize TqvHtmlDrawer::MeasureHtml(const QPaintDevice *device, const QString &text)
{
    // The first pass lays the text out without a painter. It must run before DrawHtml, which takes
    // no text of its own and draws the FText prepared here.
    m_device = device;
    // Falls back to 96 dpi when there is no device or it reports no resolution, so lengths in
    // points or inches still have a scale.
    m_dpiY = (device && device->logicalDpiY() > 0) ? device->logicalDpiY() : 96;
    SetTextJustification(0, 0);
    FText = PreprocessText(text);
    if (FText.isEmpty())
        return QSize(0, 0);
    FPass = 0;
    // Cleared here and not in DrawHtml, so that what the first pass stores is still there for the
    // second.
    FTables.clear();
    m_totalCells = 0;
    const QSize size = LayoutDocument(TRect{0, 0, FMaxWidth, 0});
    int width = size.width();
    const int height = size.height();
    // A text that takes no space is dropped, which makes the following DrawHtml return early.
    if (width == 0 && height == 0)
        FText.clear();
    // With a maximum of 200, content laid out 230 wide is reported as 201, counting the extra
    // pixel added below.
    if (FMaxWidth != 0 && FMaxWidth < width)
        width = FMaxWidth;
    // The device is borrowed for the pass, and the metrics belong to it, so neither is kept
    // afterwards.
    m_device = nullptr;
    m_fm.reset();
    return QSize(width + 1, height + 1);
}

void TqvHtmlDrawer::DrawHtml(QPainter *painter, const QRect &rect)
{
    // Cleared before the early return, so a drawing of nothing does not leave the previous
    // drawing's items behind.
    m_drawn.clear();
    if (FText.isEmpty() || !painter)
        return;
    m_painter = painter;
    m_device = painter->device();
    // Taken afresh from the painter's device. For the measured size to fit, measure with a device
    // of the same resolution.
    m_dpiY = (m_device && m_device->logicalDpiY() > 0) ? m_device->logicalDpiY() : 96;
    FPass = 1;
    // The layout changes pens, fonts and the like; saving here gives the caller the painter back
    // in its former state.
    painter->save();
    // The right and bottom edges are exclusive here, one more than QRect::right() and bottom():
    // left 10 and width 100 give 110.
    LayoutDocument(TRect{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()});
    painter->restore();
    m_painter = nullptr;
    m_device = nullptr;
    m_fm.reset();
}

void TqvHtmlDrawer::Record(TDrawnItem item)
{
    // The link mark comes from the style in force now, so an item must be recorded before that
    // style changes.
    item.link = FStyle.LinkKind != 0;
    m_drawn.push_back(std::move(item));
}

void TqvHtmlDrawer::AddY(int &y, qint64 delta) const
{
    // Adds in 64 bits and then clamps, so a long document cannot wrap the int coordinate.
    y = ClampCoord(qint64(y) + delta);
}
