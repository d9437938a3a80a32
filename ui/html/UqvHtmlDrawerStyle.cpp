// TqvHtmlDrawer: the style record, the style stack, the style sheet and its properties, the tags that
// change the style, and the font and colours of the running pass.
#include "ui/html/UqvHtmlDrawer.h"
#include "ui/html/UqvHtmlDrawerLimits.h"

#include <QPainter>
#include <QStringList>

using namespace qvhtml::limits;

namespace {

// Keeps the current text style in FStyle and turns it into a font for the running pass.
// SetStyleSheet splits a sheet into declaration texts keyed by lower-case selector;
// ApplyStyleClass looks one up and ParseDeclarations lays it over a style record, changing only
// the properties it names. Tags change FStyle through DoStyleTag, while PushStyle and PopStyle
// save and restore it around a scope. A changed style reaches the painter and the text metrics
// only after SelectStyleFont has run.
bool IsWordChar(QChar c)
{
    const char16_t u = c.unicode();
    // The dot counts as a word character so that a class selector keeps it. A hyphen does not,
    // which matters only for the first character, since names run on to a space or separator.
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.';
}

// Runs after every set of declarations and every style tag, so layout code can add these values
// without overflow. FontSize is not among them; SelectStyleFont limits it.
void SanitizeStyle(TqvHtmlDrawer::_Struct_DrawStyle &s)
{
    s.FontWeight = Clamp(s.FontWeight, 0, 1000);
    s.BorderWidth = Clamp(s.BorderWidth, 0, kMaxBorder);
    s.Margin = Clamp(s.Margin, 0, kMaxSpacing);
    s.Padding = Clamp(s.Padding, 0, kMaxSpacing);
    s.Width = Clamp(s.Width, 0, kMaxLength);
    s.Height = Clamp(s.Height, 0, kMaxLength);
}

// These rules pass through the same parser as an owner's sheet. DoLink looks up "a:link" and
// "a:hover", and a selector with a leading dot is reached through a "class" attribute.
const char *const kDefaultSheet[] = {
    "body {font-size: 10pt; color:teal; font-family:Verdana}",
    "p {font-size: 10pt; color:black; font-family:Verdana; font-weight:bold}",
    "h1 {font-size: 14pt; color:black; font-family:Verdana; font-weight:bold}",
    "h2 {font-size: 13pt; color:#ff9900; font-family:Verdana; font-weight:bold}",
    "h3 {font-size: 12pt; color:#ff9900; font-family:Arial; font-weight:bold}",
    "h4 {font-size: 10pt; color:#ff9900; font-family:Verdana; font-weight:bold}",
    "h5 {font-size: 9pt; color:#ff9900; font-family:Verdana; font-weight:bold}",
    "h6 {font-size: 65%; color:#626262; font-family:Verdana; font-weight:normal}",
    "pre {font-size: 9pt; font-family:\"Courier\"; background-color:#fbedbb}",
    "code {color:#990000; font-family:Arial}",
    "a:link {text-decoration:none; color:blue}",
    "a:hover {text-decoration:underline; color:blue}",
    "sub {font-size:65%; vertical-align:bottom}",
    "sup {font-size:65%; vertical-align:top}",
    "big {font-size:125%}",
    "small {font-size:75%}",
    ".cpp-comment {color:green; font-style:italic}",
    "td {text-align:center; color:#ff0000; vertical-align:middle}",
    "table {padding:2; border-width:0; color:red}",
};

} // namespace

// --- the style sheet ----------------------------------------------------------------------------

void TqvHtmlDrawer::LoadDefaultStyleSheet()
{
    QString sheet;
    for (const char *rule : kDefaultSheet)
        sheet += QString::fromUtf8(rule) + QLatin1String("\r\n");
    // The joined text is never null, so SetStyleSheet does not call back here and the two methods
    // cannot loop.
    SetStyleSheet(sheet);
}

// Replaces the whole sheet; no rule of the previous one survives.
void TqvHtmlDrawer::SetStyleSheet(const QString &text)
{
    FClasses.clear();
    // Null and empty differ: a null string brings back the default rules, while an empty one
    // leaves no rules at all.
    if (text.isNull()) {
        LoadDefaultStyleSheet();
        return;
    }
    FStyleSheet = text;
    const int n = int(text.size());
    int p = 0;
    while (p < n) {
        while (p < n && !IsWordChar(text[p]))
            ++p;
        if (p >= n)
            break;
        const int start = p;
        // The selector is the first word only; anything between it and the opening brace is
        // skipped.
        while (p < n && text[p] != QLatin1Char(' ') && text[p] != QLatin1Char('{'))
            ++p;
        const QString selector = text.mid(start, p - start);
        const int open = int(text.indexOf(QLatin1Char('{'), p));
        // A rule without its opening or closing brace ends the parsing, and the rules read before
        // it stay in force.
        if (open < 0)
            break;
        const int close = int(text.indexOf(QLatin1Char('}'), open + 1));
        if (close < 0)
            break;
        const QString declarations = text.mid(open + 1, close - open - 1);
        // Moved past the brace before the test, so that a skipped rule is not read again from its
        // middle.
        p = close + 1;
        if (selector.isEmpty() || declarations.isEmpty())
            continue;
        // A repeated selector replaces the earlier declarations and does not merge with them:
        // after "p {color:red} p {margin:2}" only the margin is left.
        FClasses[selector.toLower()] = declarations;
    }
}

// A name without a rule leaves the style as it is, so callers need not check first. Lower-casing
// here matches the keys SetStyleSheet stores.
void TqvHtmlDrawer::ApplyStyleClass(const QString &name, _Struct_DrawStyle &style) const
{
    const auto it = FClasses.find(name.toLower());
    if (it != FClasses.end())
        ParseDeclarations(it->second, style);
}

// The words stand for fixed weights, so "bolder" is 900 whatever the current weight. A numeric 0
// is allowed here and becomes 400 when the font is selected.
int TqvHtmlDrawer::ParseFontWeight(const QString &value) const
{
    if (value.isEmpty() || value == u"normal")
        return 400;
    if (value == u"bold")
        return 700;
    if (value == u"bolder")
        return 900;
    if (value == u"lighter")
        return 100;
    return Clamp(ParseDecimal(value), 0, 1000);
}

// Reads one declaration from p and leaves p behind it, so callers loop until false. In "color:
// red; size:2" the first call gives "color" and "red" and stops at the semicolon, which the next
// call skips. Each success moves p forward, so such a loop ends.
bool TqvHtmlDrawer::NextDeclaration(const QString &t, int &p, QString &name, QString &value)
{
    const int n = int(t.size());
    while (p < n && !IsWordChar(t[p]))
        ++p;
    if (p >= n)
        return false;
    const int start = p;
    while (p < n && t[p] != QLatin1Char(' ') && t[p] != QLatin1Char(':'))
        ++p;
    // A last word with no space or colon after it is not a declaration, so a lone "bold" yields
    // nothing.
    if (p >= n)
        return false;
    name = t.mid(start, p - start);
    while (p < n && t[p] == QLatin1Char(' '))
        ++p;
    value.clear();
    // Without a colon the name is still returned, with an empty value, which many properties read
    // as their default.
    if (p < n && t[p] == QLatin1Char(':')) {
        ++p;
        while (p < n && (t[p] == QLatin1Char(' ') || t[p] == QLatin1Char(';')))
            ++p;
        // Quotes let a value contain semicolons, and they are not part of the result.
        if (p < n && t[p] == QLatin1Char('"')) {
            const int end = int(t.indexOf(QLatin1Char('"'), p + 1));
            if (end < 0) {
                // An unclosed quote uses up the rest of the text: this declaration comes back
                // empty and the next call returns false.
                p = n;
            } else {
                value = t.mid(p + 1, end - p - 1);
                p = end + 1;
            }
        } else {
            int end = int(t.indexOf(QLatin1Char(';'), p));
            if (end < 0)
                end = n;
            value = t.mid(p, end - p);
            p = end;
        }
    }
    return true;
}

// An unknown word keeps the current alignment, while an empty value means left. Vertical alignment
// below follows the same rule, with baseline for empty.
void TqvHtmlDrawer::ApplyTextAlign(const QString &value, _Struct_DrawStyle &s)
{
    if (value.isEmpty() || value == u"left")
        s.HAlign = 0;
    else if (value == u"center")
        s.HAlign = 1;
    else if (value == u"right")
        s.HAlign = 2;
}

void TqvHtmlDrawer::ApplyVerticalAlign(const QString &value, _Struct_DrawStyle &s)
{
    if (value.isEmpty() || value == u"baseline")
        s.VAlign = 3;
    else if (value == u"middle" || value == u"vcenter")
        s.VAlign = 1;
    else if (value == u"top")
        s.VAlign = 0;
    else if (value == u"bottom")
        s.VAlign = 2;
}

void TqvHtmlDrawer::ApplyBorderStyle(const QString &value, _Struct_DrawStyle &s, Qt::CaseSensitivity cs)
{
    if (value.isEmpty() || value.compare(u"none", cs) == 0)
        s.BorderStyle = 0;
    else if (value.compare(u"solid", cs) == 0)
        s.BorderStyle = 1;
    else if (value.compare(u"dotted", cs) == 0)
        s.BorderStyle = 3;
    else if (value.compare(u"dashed", cs) == 0)
        s.BorderStyle = 2;
    else if (value.compare(u"double", cs) == 0)
        s.BorderStyle = 6;
    // A visible style needs some width, so "border-style:solid" on a style with width 0 gives a
    // border of 1.
    if (s.BorderStyle != 0 && s.BorderWidth == 0)
        s.BorderWidth = 1;
}

// Width and style follow each other: zero width removes the style, and a width without a style
// becomes solid. So "border-style:none; border-width:2" ends with a solid border of 2, since the
// later declaration wins.
void TqvHtmlDrawer::SetBorderWidth(int width, _Struct_DrawStyle &s)
{
    s.BorderWidth = Clamp(width, 0, kMaxBorder);
    if (s.BorderWidth == 0)
        s.BorderStyle = 0;
    else if (s.BorderStyle == 0)
        s.BorderStyle = 1;
}

void TqvHtmlDrawer::ParseDeclarations(const QString &declarations, _Struct_DrawStyle &s) const
{
    // Names and keywords can then be compared directly. Font family names are lower-cased along
    // with them.
    const QString t = declarations.toLower();
    int p = 0;
    QString name, value;
    while (NextDeclaration(t, p, name, value)) {
        if (name == u"font-size") {
            s.FontSize = ParseLength(value, s.FontSize, true);
        } else if (name == u"font-family") {
            if (!value.isEmpty())
                s.FontFace = value;
        } else if (name == u"font-style") {
            if (value.isEmpty() || value == u"normal")
                s.Italic = 0;
            else if (value == u"italic" || value == u"oblique")
                s.Italic = 1;
        } else if (name == u"font-weight") {
            s.FontWeight = ParseFontWeight(value);
        } else if (name == u"text-align") {
            ApplyTextAlign(value, s);
        } else if (name == u"text-transform") {
            if (value.isEmpty() || value == u"none")
                s.TextTransform = 0;
            else if (value == u"uppercase")
                s.TextTransform = 1;
            else if (value == u"lowercase")
                s.TextTransform = 2;
            else if (value == u"capitalize")
                s.TextTransform = 3;
        } else if (name == u"color") {
            s.TextColor = ParseColor(value, s.TextColor);
        } else if (name == u"background-color") {
            // BackMode 1 means no background fill and 2 means fill with BackColor. A disabled
            // control gets 1 for any colour, so its background colours vanish.
            if (!FEnabled || value.isEmpty() || value == u"transparent") {
                s.BackMode = 1;
            } else {
                s.BackMode = 2;
                s.BackColor = ParseColor(value, s.BackColor);
            }
        } else if (name == u"text-decoration") {
            if (value.isEmpty())
                value = QStringLiteral("none");
            int q = 0;
            const int m = int(value.size());
            // Takes the words one by one, so "underline line-through" sets both flags. Flags
            // already set stay on unless "none" appears, which clears all three, including any set
            // earlier in the same value.
            while (q < m) {
                while (q < m && !IsWordChar(value[q]))
                    ++q;
                const int ws = q;
                while (q < m && value[q] != QLatin1Char(' ') && value[q] != QLatin1Char(','))
                    ++q;
                const QStringView word = QStringView(value).mid(ws, q - ws);
                if (word == u"none")
                    s.Underline = s.StrikeOut = s.Overline = 0;
                else if (word == u"underline")
                    s.Underline = 1;
                else if (word == u"line-through")
                    s.StrikeOut = 1;
                else if (word == u"overline")
                    s.Overline = 1;
            }
        } else if (name == u"vertical-align") {
            ApplyVerticalAlign(value, s);
        } else if (name == u"border-color") {
            s.BorderLightColor = s.BorderDarkColor = ParseColor(value, s.BorderLightColor);
        } else if (name == u"border-width" || name == u"size") {
            // "thin" and "thick" scale the current width: 4 becomes 3 or 5. "medium" keeps it, and
            // anything else is read as a length.
            int width = s.BorderWidth;
            if (value.compare(u"thin", Qt::CaseInsensitive) == 0)
                width = qvhtml::MulDiv(75, width, 100);
            else if (value.compare(u"thick", Qt::CaseInsensitive) == 0)
                width = qvhtml::MulDiv(125, width, 100);
            else if (value.compare(u"medium", Qt::CaseInsensitive) != 0)
                width = ParseLength(value, width, false);
            // Goes through the helper so that the border style is switched on or off together with
            // the width.
            SetBorderWidth(width, s);
        } else if (name == u"border-style") {
            ApplyBorderStyle(value, s, Qt::CaseInsensitive);
        } else if (name == u"border-collapse") {
            s.BorderCollapse = value == u"collapse" ? 1 : 0;
        } else if (name == u"margin") {
            s.Margin = ParseLength(value, s.Margin, false);
        } else if (name == u"padding") {
            s.Padding = ParseLength(value, s.Padding, false);
        }
    }
    SanitizeStyle(s);
}

// --- the style record and the stack ----------------------------------------------------------------

void TqvHtmlDrawer::ResetStyle()
{
    // Width and height outlive the reset; everything else returns to the record's defaults. The
    // style stack is not touched.
    const int width = FStyle.Width, height = FStyle.Height;
    FStyle = _Struct_DrawStyle();
    FStyle.Width = width;
    FStyle.Height = height;
}

void TqvHtmlDrawer::PushStyle()
{
    // Saves the whole record including Name, which PopStyle later compares, so the scope's name
    // must already be in FStyle when this is called.
    FStyleStack.push_back(FStyle);
}

bool TqvHtmlDrawer::PopStyle()
{
    bool popped = false;
    // Restores only when the innermost saved scope has the name now in FStyle.Name, so the caller
    // sets that name first. A closing tag that does not match leaves the stack and the other style
    // values alone.
    if (!FStyleStack.empty() && FStyleStack.back().Name == FStyle.Name) {
        FStyle = std::move(FStyleStack.back());
        FStyleStack.pop_back();
        popped = true;
    }
    // Cleared in both cases, so a restored or unmatched name cannot serve for a later comparison.
    FStyle.Name.clear();
    return popped;
}

void TqvHtmlDrawer::ParseFontStyleFlags(const QString &flags, _Struct_DrawStyle &s) const
{
    // A minus holds only for the next known letter, because each letter switches back to on. "-bi"
    // gives weight 400 and then italic on.
    bool on = true;
    for (const QChar c : flags) {
        switch (c.unicode()) {
        case '-':
            on = false;
            break;
        case '+':
            on = true;
            break;
        case 'b':
            s.FontWeight = on ? 700 : 400;
            on = true;
            break;
        case 'i':
            s.Italic = on;
            on = true;
            break;
        case 'o':
            s.Overline = on;
            on = true;
            break;
        case 's':
            s.StrikeOut = on;
            on = true;
            break;
        case 'u':
            s.Underline = on;
            on = true;
            break;
        default:
            break;
        }
    }
}

void TqvHtmlDrawer::DoStyleTag(int id, const QString &attributes)
{
    // An alias of FStyle, so what DoLink writes there directly is also covered by the clamping at
    // the end.
    _Struct_DrawStyle &s = FStyle;
    switch (id) {
    case 1:
        // Doubling with a ceiling: 400 becomes 800, and a nested tag takes that to 900.
        s.FontWeight = std::min(s.FontWeight * 2, 900);
        break;
    case 2:
        s.Italic = !s.Italic;
        // Italic, underline and strike-out toggle, so the same tag nested inside itself turns the
        // effect off again.
        break;
    case 3:
        s.Underline = !s.Underline;
        break;
    case 4:
        s.StrikeOut = !s.StrikeOut;
        break;
    case 5: {
        int pos = 0;
        QString name, value;
        while (NextAttribute(attributes, pos, name, value)) {
            if (name == u"face") {
                if (!value.isEmpty())
                    s.FontFace = value;
            } else if (name == u"size") {
                s.FontSize = ParseLength(value, s.FontSize, true);
            } else if (name == u"color") {
                s.TextColor = ParseColor(value, s.TextColor);
            } else if (name == u"style") {
                ParseFontStyleFlags(value, s);
            } else if (name == u"weight") {
                s.FontWeight = ParseFontWeight(value);
            } else if (name == u"bkgnd") {
                // Follows the same rule as "background-color" in a sheet: no fill for a disabled
                // control, an empty value or "transparent".
                if (!FEnabled || value.isEmpty() || value == u"transparent") {
                    s.BackMode = 1;
                } else {
                    s.BackMode = 2;
                    s.BackColor = ParseColor(value, s.BackColor);
                }
            }
        }
        break;
    }
    case 9:
    case 10:
    case 11:
    case 12:
        // Ids 9 to 12 map to alignments 0 to 3. The value 3 is set only here, as "text-align"
        // reaches just 0 to 2.
        s.HAlign = id - 9;
        break;
    case 13:
        // Ids 13 to 16 give baseline, top, middle and bottom, with the same codes that
        // ApplyVerticalAlign uses.
        s.VAlign = 3;
        break;
    case 14:
        s.VAlign = 0;
        break;
    case 15:
        s.VAlign = 1;
        break;
    case 16:
        s.VAlign = 2;
        break;
    case 21:
        // The tag's own name is the selector, so Name must be set before this runs; the rule is
        // laid over the style inherited from outside.
        ApplyStyleClass(s.Name, s);
        break;
    case 22: {
        int pos = 0;
        QString name, value;
        // The dot is added here because class rules are stored with it; an unknown class changes
        // nothing.
        while (NextAttribute(attributes, pos, name, value))
            if (name == u"class")
                ApplyStyleClass(QLatin1Char('.') + value, s);
        break;
    }
    case 23:
        DoLink(attributes);
        break;
    default:
        break;
    }
    SanitizeStyle(s);
}

// --- font and colours of the pass ---------------------------------------------------------------

void TqvHtmlDrawer::MeasureFontCell(QFont &font, int cellHeight)
{
    // The style's size is the font's cell height (ascent plus descent), as the fonts of the original
    // hint texts were given; Qt sizes fonts by their em, so the em is scaled to give that cell.
    const QString face = font.family();
    // The ratio of em to cell is measured once per family and kept, since this runs for every
    // style change.
    auto it = m_cellRatio.find(face);
    if (it == m_cellRatio.end()) {
        // Measured at 100 pixels, upright and in normal weight, so the stored ratio does not
        // depend on which style happened to ask first.
        QFont probe(font);
        probe.setPixelSize(100);
        probe.setWeight(QFont::Normal);
        probe.setItalic(false);
        const int h = QFontMetrics(probe).height();
        // A probe height of 125 gives 0.8, so a cell of 20 asks for 16 pixels. A height of 0 falls
        // back to 1.0 and avoids the division.
        it = m_cellRatio.emplace(face, h > 0 ? 100.0 / h : 1.0).first;
    }
    // Adding 0.5 rounds to the nearest pixel, and the lower bound of 1 is needed because Qt does
    // not accept a pixel size of 0.
    font.setPixelSize(std::max(1, int(cellHeight * it->second + 0.5)));
}

// Must run after each style change that affects the font and before text is measured, since the
// width and line metrics come from the members set here.
void TqvHtmlDrawer::SelectStyleFont()
{
    QFont font;
    font.setFamily(FStyle.FontFace.left(31));
    // The sign of the size is ignored, and a size of 0 falls back to 12.
    int cell = FStyle.FontSize < 0 ? -FStyle.FontSize : FStyle.FontSize;
    if (cell == 0)
        cell = 12;
    MeasureFontCell(font, Clamp(cell, 1, kMaxFontSize));
    // A weight of 0 or less means not set and becomes 400; the rest is kept within the range 1 to
    // 1000.
    font.setWeight(QFont::Weight(Clamp(FStyle.FontWeight <= 0 ? 400 : FStyle.FontWeight, 1, 1000)));
    font.setItalic(FStyle.Italic != 0);
    font.setUnderline(FStyle.Underline != 0);
    font.setStrikeOut(FStyle.StrikeOut != 0);
    // Without kerning the advance of a character does not depend on its neighbour.
    font.setKerning(false);
    m_font = font;
    // Metrics are taken for the output device, so that measured widths agree with what is drawn
    // there.
    m_fm.emplace(font, m_device);
    m_tmAscent = m_fm->ascent();
    m_tmHeight = m_fm->height();
    m_tmDescent = m_fm->descent();
    // Without a painter only the font and metrics are updated, which is enough for measuring.
    if (m_painter)
        m_painter->setFont(font);
}

void TqvHtmlDrawer::BeginPassFont()
{
    SelectStyleFont();
}

void TqvHtmlDrawer::EndPassFont()
{
    // Clears the extra word spacing of the last line, so it does not carry over into later
    // measuring.
    SetTextJustification(0, 0);
}
