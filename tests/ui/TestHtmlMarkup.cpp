// The hint markup: preprocessing and entities, the tokenizer, attributes, colours, lengths, tags, the
// style sheet and the style of the text runs.
#include "tests/ui/TestHtmlSupport.h"
#include "ui/html/UqvHtmlEscape.h"

#include <gtest/gtest.h>

using htmltest::Render;

namespace {

// Runs the tokenizer to its end. The position is kept in tok, and each NextToken call yields the
// text up to the next tag together with that tag; either can be empty.
QString Tokens(const QString &text)
{
    // Runs and tags as "run|<tag>|run..." for a compact comparison.
    TqvHtmlDrawer::TTokenizer tok(text);
    QString run, tag, out;
    while (TqvHtmlDrawer::NextToken(tok, run, tag)) {
        // Empty parts are left out, so a leading tag or two tags in a row add no lone separator.
        if (!run.isEmpty())
            out += run + QLatin1Char('|');
        if (!tag.isEmpty())
            out += QLatin1Char('<') + tag + QLatin1String(">|");
    }
    return out;
}

} // namespace

// --- preprocessing and tokens ------------------------------------------------------------------

struct TextCase {
    // UTF-8, like the expected text, and decoded as such in the test.
    const char *markup;
    // The text of the drawn pieces joined in order. Line breaks do not show in it.
    const char *drawn;
};

// Empty on purpose: it only ties the parameter type to the tests.
class HtmlDrawnText : public ::testing::TestWithParam<TextCase> {};

TEST_P(HtmlDrawnText, DrawsTheTextItStands)
{
    const TextCase c = GetParam();
    // The markup is added to the message because the parameter index alone would not tell which
    // case failed.
    EXPECT_EQ(Render(QString::fromUtf8(c.markup)).AllText(), QString::fromUtf8(c.drawn)) << c.markup;
}

// A doubled "<" stands for one literal "<", and a "<" that is the very last character is kept.
// Entity names match in any case, while "&apos;" is not decoded at all. An unknown tag disappears
// but the text after it stays. In "r\r\nn" the line feed turns into a break, which is why no
// character is left between the letters.
INSTANTIATE_TEST_SUITE_P(Markup, HtmlDrawnText,
                         ::testing::Values(TextCase{"a &lt;b&gt; c", "a <b> c"},
                                           // Entities are decoded once: an escaped "&lt;" stays text.
                                           TextCase{"&amp;lt;", "&lt;"}, TextCase{"&amp;amp;", "&amp;"},
                                           TextCase{"x&NBSP;y", "x y"}, TextCase{"&apos;", "&apos;"},
                                           TextCase{"&copy;&euro;&trade;&bull;", "\u00A9\u20AC\u2122\u2022"},
                                           TextCase{"&quot;q&quot;", "\"q\""},
                                           // A "<" without a later ">" disappears; "<>" leaves the ">".
                                           TextCase{"a < b", "a  b"}, TextCase{"x <> y", "x > y"},
                                           TextCase{"a<<b", "a<b"}, TextCase{"end<", "end<"}, TextCase{"<B>x</B>", "x"},
                                           TextCase{"<br/>a", "a"}, TextCase{"<unknown a=1>z", "z"},
                                           TextCase{"r\r\nn", "rn"}, TextCase{"<b>&lt;table&gt;</b>", "<table>"}));

TEST(HtmlMarkup, TokenizerSplitsRunsAndLowerCasesTags)
{
    // The whole tag is lowered, quoted values included: 'X' becomes 'x'. The quotes stay for the
    // attribute parser to remove.
    EXPECT_EQ(Tokens(QStringLiteral("ab<B Href='X'>cd</b>")), QStringLiteral("ab|<b href='x'>|cd|</b>|"));
    // "<<" yields a literal "<", and what follows is plain text, so "b>" does not become a tag.
    EXPECT_EQ(Tokens(QStringLiteral("a<<b>")), QStringLiteral("a<b>|"));
    // With nothing after it, the "<" opens no tag and stays in the run.
    EXPECT_EQ(Tokens(QStringLiteral("a <")), QStringLiteral("a <|"));
}

TEST(HtmlMarkup, LineFeedsAndTabsBecomeTagsOrGo)
{
    TqvHtmlDrawer d;
    // Conversion is on by default. The carriage return is dropped and the line feed alone makes
    // the break, so "\r\n" gives one "<br>" and not two.
    EXPECT_EQ(d.PreprocessText(QStringLiteral("a\r\nb\tc")), QStringLiteral("a<br>b<t>c"));
    d.SetConvertLineBreaks(false);
    // With conversion off the characters vanish without a blank in their place, so the words on
    // both sides join up.
    EXPECT_EQ(d.PreprocessText(QStringLiteral("a\r\nb\tc")), QStringLiteral("abc"));
}

TEST(HtmlMarkup, TagNamesAndAttributes)
{
    QString name, attrs;
    // The name ends at the "=", which stays with the attributes. That is how the count of "br=3"
    // is told from a named attribute.
    TqvHtmlDrawer::SplitTag(QStringLiteral("br=3"), name, attrs);
    EXPECT_EQ(name, QStringLiteral("br"));
    EXPECT_EQ(attrs, QStringLiteral("=3"));
    // Here the name ends at the blank, which belongs to neither part.
    TqvHtmlDrawer::SplitTag(QStringLiteral("br /"), name, attrs);
    EXPECT_EQ(name, QStringLiteral("br"));
    EXPECT_EQ(attrs, QStringLiteral("/"));

    // Covers the accepted forms: bare, double-quoted and single-quoted values, blanks around the
    // "=", and a flag without a value.
    const QString text = QStringLiteral("a=1  b = \"x y\" c='q' flag d=z");
    int pos = 0;
    QString n, v;
    QStringList got;
    // pos is moved on by each call and must start at 0. The loop ends when no attribute is left,
    // and a flag is still reported, with an empty value.
    while (TqvHtmlDrawer::NextAttribute(text, pos, n, v))
        got << n + QLatin1Char(':') + v;
    EXPECT_EQ(got, (QStringList{"a:1", "b:x y", "c:q", "flag:", "d:z"}));
}

// --- colours and lengths ---------------------------------------------------------------------------

TEST(HtmlMarkup, ColourValues)
{
    TqvHtmlDrawer d;
    // A colour that none of the tested values stands for, so a fallback cannot be mistaken for a
    // parsed result.
    const TColorRef def = RGBRef(1, 2, 3);
    EXPECT_EQ(d.ParseColor(QStringLiteral("#0000ff"), def), RGBRef(0, 0, 255));
    EXPECT_EQ(d.ParseColor(QStringLiteral("#ff9900"), def), RGBRef(255, 0x99, 0));
    // The "#" form needs all six digits, and six digits without the "#" are no colour either. Both
    // fall back to the default.
    EXPECT_EQ(d.ParseColor(QStringLiteral("#00f"), def), def);
    EXPECT_EQ(d.ParseColor(QStringLiteral("ff0000"), def), def);
    // A plain number is the raw colour value with red in the lowest byte. So 255 is red and
    // 0xff0000 is blue, the reverse of the "#rrggbb" order.
    EXPECT_EQ(d.ParseColor(QStringLiteral("255"), def), RGBRef(255, 0, 0));
    EXPECT_EQ(d.ParseColor(QStringLiteral("0xff0000"), def), RGBRef(0, 0, 255));
    EXPECT_EQ(d.ParseColor(QString(), def), def);
    // The same byte order: 0x808000 has blue and green at 0x80 and red at 0.
    EXPECT_EQ(d.ParseColor(QStringLiteral("teal"), def), 0x808000u);
    // The spelling "grey" is not accepted on its own, although "lightgrey" is known next to
    // "lightgray".
    EXPECT_EQ(d.ParseColor(QStringLiteral("grey"), def), def);
    EXPECT_EQ(d.ParseColor(QStringLiteral("lightgrey"), def), RGBRef(0xD3, 0xD3, 0xD3));
    EXPECT_EQ(d.ParseColor(QStringLiteral("lightgray"), def), RGBRef(0xD3, 0xD3, 0xD3));
    EXPECT_EQ(d.ParseColor(QStringLiteral("darkseagreen"), def), RGBRef(0x8F, 0xBC, 0x8B));
    EXPECT_EQ(d.ParseColor(QStringLiteral("lightslategray"), def), RGBRef(0x77, 0x88, 0x99));
    // Fixes the number of names, so that an entry lost from the table or added to it is noticed.
    EXPECT_EQ(d.Colors().size(), 141u + 28u);
    EXPECT_EQ(d.Colors().count(QStringLiteral("buttonshadow")), 1u);

    d.SetDisabledColor(RGBRef(9, 9, 9));
    d.SetEnabled(false);
    // While the drawer is disabled, even a valid name gives the disabled colour, not its own and
    // not the default.
    EXPECT_EQ(d.ParseColor(QStringLiteral("red"), def), RGBRef(9, 9, 9));
}

// One call of ParseLength and the pixels it must return.
struct LengthCase {
    const char *text;
    // Returned for an empty text, and the base of a percentage: 150% of 12 is 18. It does not
    // stand in for unreadable text: "abc" gives 0, not 5.
    int def;
    // Reads a small bare number as a font size step and not as pixels: "3" is 12 with it and 3
    // without. A number with "px" is taken as it is in both cases.
    bool fontSize;
    int expected;
};

class HtmlLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(HtmlLength, ReadsTheValue)
{
    const LengthCase c = GetParam();
    TqvHtmlDrawer d; // outside a pass the resolution is 96 dpi
    EXPECT_EQ(d.ParseLength(QString::fromLatin1(c.text), c.def, c.fontSize), c.expected) << c.text;
}

// At 96 dpi a point is 96 / 72 pixels, so 12pt is 16; a pica is 16, so 2pc is 32. Fractions are
// cut: 1cm is 37.8 and gives 37. A leading 0 means octal, as "010" is 8. The blank in "10pt "
// keeps the unit from being recognised, which leaves a plain 10. Bare font sizes are steps only
// while small: 5 gives 18, but 20 stays 20. A value too large for an int ends at 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Markup, HtmlLength,
    ::testing::Values(LengthCase{"", 7, false, 7}, LengthCase{"010", 0, false, 8}, LengthCase{"0x10", 0, false, 16},
                      LengthCase{"3", 0, true, 12}, LengthCase{"3", 0, false, 3}, LengthCase{"3px", 0, true, 3},
                      LengthCase{"12pt", 0, false, 16}, LengthCase{"150%", 12, false, 18}, LengthCase{"+1", 0, true, 8},
                      LengthCase{"5", 0, true, 18}, LengthCase{"20", 0, true, 20}, LengthCase{"10pt ", 0, true, 10},
                      LengthCase{"1in", 0, false, 96}, LengthCase{"2pc", 0, false, 32}, LengthCase{"1cm", 0, false, 37},
                      LengthCase{"10mm", 0, false, 37}, LengthCase{"abc", 5, false, 0},
                      LengthCase{"12abc", 5, false, 12}, LengthCase{"1000000000", 0, false, 1000000000},
                      LengthCase{"99999999999999in", 0, false, 2147483647}));

// --- tags and the style sheet ----------------------------------------------------------------------

TEST(HtmlStyle, BoldDoublesTheWeight)
{
    const auto r = Render(QStringLiteral("<b><b>x</b></b><font weight=lighter><b>y</b></font><b>z</b>"));
    // The normal weight 400 doubles to 800, and the second doubling stops at 900 instead of
    // reaching 1600.
    EXPECT_EQ(r.Run(QStringLiteral("x"))->fontWeight, 900);
    // "lighter" sets 100, which the bold tag doubles.
    EXPECT_EQ(r.Run(QStringLiteral("y"))->fontWeight, 200);
    EXPECT_EQ(r.Run(QStringLiteral("z"))->fontWeight, 800);
}

TEST(HtmlStyle, BodyFontIsTenPoints)
{
    const auto r = Render(QStringLiteral("x"));
    // 10 points are 10 * 96 / 72 = 13.3 pixels, cut to 13.
    EXPECT_EQ(r.Run(QStringLiteral("x"))->fontSize, htmltest::kBodyFont);
    EXPECT_EQ(r.Run(QStringLiteral("x"))->color, 0x808000u); // teal
    EXPECT_EQ(r.Run(QStringLiteral("x"))->fontFace, QStringLiteral("verdana"));
}

TEST(HtmlStyle, FontAttributes)
{
    const auto r = Render(QStringLiteral("<font size=5>a</font><font size=20>b</font><font size=+1>c</font>"
                                         "<i><font style=b-i>d</font></i><font face=Arial color=#00ff00>e</font>"
                                         "<font bkgnd=yellow>f</font><font bkgnd=transparent>g</font>"));
    // A size step, while the 20 of the next run is taken as pixels.
    EXPECT_EQ(r.Run(QStringLiteral("a"))->fontSize, 18);
    EXPECT_EQ(r.Run(QStringLiteral("b"))->fontSize, 20);
    // "+1" is not added to the current size. It gives the fixed value 8, as in the length cases
    // above.
    EXPECT_EQ(r.Run(QStringLiteral("c"))->fontSize, 8);
    // The style attribute sets 700 outright where the bold tag would double 400 to 800. Its "-i"
    // switches off the italic of the surrounding tag.
    EXPECT_EQ(r.Run(QStringLiteral("d"))->fontWeight, 700);
    EXPECT_FALSE(r.Run(QStringLiteral("d"))->italic);
    // In lower case because the whole tag was lowered before its attributes were read.
    EXPECT_EQ(r.Run(QStringLiteral("e"))->fontFace, QStringLiteral("arial"));
    EXPECT_EQ(r.Run(QStringLiteral("e"))->color, RGBRef(0, 255, 0));
    // Naming a background colour also makes the text opaque. "transparent" is the value that does
    // not.
    EXPECT_TRUE(r.Run(QStringLiteral("f"))->opaque);
    EXPECT_EQ(r.Run(QStringLiteral("f"))->backColor, RGBRef(255, 255, 0));
    EXPECT_FALSE(r.Run(QStringLiteral("g"))->opaque);
}

TEST(HtmlStyle, ScopesCloseOnlyInOrder)
{
    // "/b" after "i" is ignored; "/i" restores the state before "i", which is still bold.
    const auto r = Render(QStringLiteral("<b>a<i>b</b>c</i>d</b>e"));
    EXPECT_EQ(r.Run(QStringLiteral("c"))->fontWeight, 800);
    EXPECT_TRUE(r.Run(QStringLiteral("c"))->italic);
    EXPECT_EQ(r.Run(QStringLiteral("d"))->fontWeight, 800);
    EXPECT_FALSE(r.Run(QStringLiteral("d"))->italic);
    // The last "/b" meets the bold scope as the innermost one, so this time it closes it.
    EXPECT_EQ(r.Run(QStringLiteral("e"))->fontWeight, 400);
    // Nested toggles cancel.
    const auto n = Render(QStringLiteral("<i><i>x</i></i><u>u</u><s>s</s><strike>t</strike><em>m</em>"));
    EXPECT_FALSE(n.Run(QStringLiteral("x"))->italic);
    EXPECT_TRUE(n.Run(QStringLiteral("u"))->underline);
    EXPECT_TRUE(n.Run(QStringLiteral("s"))->strikeOut);
    EXPECT_TRUE(n.Run(QStringLiteral("t"))->strikeOut);
    EXPECT_TRUE(n.Run(QStringLiteral("m"))->italic);
}

TEST(HtmlStyle, StyleClassesOfTheBuiltInSheet)
{
    // No style sheet is set, so the built-in rules apply. The class name is written in mixed case
    // and still matches, as the tag is lowered first.
    const auto r = Render(QStringLiteral("<h1>a</h1><h2>b</h2><code>c</code><span class=Cpp-Comment>d</span>"
                                         "<span class=nothing>e</span><big>f</big><small>g</small><a>h</a>"));
    // 14 * 96 / 72 is 18.7, cut to 18.
    EXPECT_EQ(r.Run(QStringLiteral("a"))->fontSize, 18); // 14 pt
    EXPECT_EQ(r.Run(QStringLiteral("a"))->color, 0u);
    EXPECT_EQ(r.Run(QStringLiteral("b"))->color, RGBRef(0xFF, 0x99, 0x00));
    EXPECT_EQ(r.Run(QStringLiteral("c"))->color, RGBRef(0x99, 0, 0));
    EXPECT_EQ(r.Run(QStringLiteral("d"))->color, RGBRef(0, 0x80, 0));
    EXPECT_TRUE(r.Run(QStringLiteral("d"))->italic);
    // A class without a rule changes nothing, so the body colour stays.
    EXPECT_EQ(r.Run(QStringLiteral("e"))->color, 0x808000u);
    EXPECT_EQ(r.Run(QStringLiteral("f"))->fontSize, 16);
    EXPECT_EQ(r.Run(QStringLiteral("g"))->fontSize, 10);
    EXPECT_EQ(r.Run(QStringLiteral("h"))->color, RGBRef(0, 0, 255));
    EXPECT_FALSE(r.Run(QStringLiteral("h"))->underline);
}

TEST(HtmlStyle, DeclarationsOfAStyleSheet)
{
    // Each letter is styled by its own rule, so a run can be looked up by the letter it shows.
    const auto r =
        Render(QStringLiteral("<span class=a>a</span><span class=b>b</span><span class=c>c</span><span class=d>d</span>"
                              "<span class=e>e</span><h1>h</h1><span class=g>g</span>"),
               [](TqvHtmlDrawer &d) {
                   d.SetStyleSheet(QStringLiteral(
                       ".a {font-size: 10pt ; text-decoration: underline overline; background-color: red}\n"
                       ".b {text-decoration: ; background-color: transparent; font-style: oblique}\n"
                       ".c {text-transform: uppercase; font-weight: 600; font-family: \"Courier\"}\n"
                       ".d {text-decoration: none underline; color: #123456}\n"
                       ".e {text-transform: capitalize}\n"
                       "h1 {color:red} h1 {font-size:20px}\n"
                       "h1, .g {color: blue}"));
               });
    // The rule has a blank between "10pt" and the semicolon. The unit is then not recognised and
    // the size is 10 instead of 13.
    EXPECT_EQ(r.Run(QStringLiteral("a"))->fontSize, 10);
    EXPECT_TRUE(r.Run(QStringLiteral("a"))->underline);
    EXPECT_TRUE(r.Run(QStringLiteral("a"))->overline);
    EXPECT_TRUE(r.Run(QStringLiteral("a"))->opaque);
    EXPECT_EQ(r.Run(QStringLiteral("a"))->backColor, RGBRef(255, 0, 0));
    // An empty value is accepted and sets no decoration.
    EXPECT_FALSE(r.Run(QStringLiteral("b"))->underline);
    EXPECT_FALSE(r.Run(QStringLiteral("b"))->opaque);
    EXPECT_TRUE(r.Run(QStringLiteral("b"))->italic);
    // Looked up as "C" because the transform changes the drawn text itself and the search is
    // case-sensitive.
    EXPECT_EQ(r.Run(QStringLiteral("C"))->fontWeight, 600);
    EXPECT_EQ(r.Run(QStringLiteral("C"))->fontFace, QStringLiteral("courier"));
    // The words are applied together: "none" does not cancel the "underline" after it.
    EXPECT_TRUE(r.Run(QStringLiteral("d"))->underline);
    EXPECT_EQ(r.Run(QStringLiteral("d"))->color, RGBRef(0x12, 0x34, 0x56));
    // A later rule replaces an earlier one of the same selector; grouped selectors are one name.
    EXPECT_EQ(r.Run(QStringLiteral("h"))->fontSize, 20);
    // Neither red nor blue: the second h1 rule dropped the colour of the first, and the grouped
    // rule does not count for h1.
    EXPECT_EQ(r.Run(QStringLiteral("h"))->color, 0x808000u);
    EXPECT_EQ(r.Run(QStringLiteral("g"))->color, 0x808000u);

    TqvHtmlDrawer d;
    d.SetStyleSheet(QStringLiteral("h1, h2 {color:red}"));
    // The selector name ends at the first blank, so the comma remains part of it and "h2" gets no
    // entry.
    EXPECT_EQ(d.Classes().count(QStringLiteral("h1,")), 1u);
    EXPECT_EQ(d.Classes().count(QStringLiteral("h2")), 0u);
    d.SetStyleSheet(QString());
    // An empty sheet does not leave an empty table: 19 classes are present after it.
    EXPECT_EQ(d.Classes().size(), 19u);
}

TEST(HtmlStyle, CapitalizeLowersTheRest)
{
    const auto r = Render(QStringLiteral("<span class=e>hello world mcDonald</span>"),
                          [](TqvHtmlDrawer &d) { d.SetStyleSheet(QStringLiteral(".e {text-transform:capitalize}")); });
    // The rest of each word is lowered too, so "mcDonald" loses its inner capital.
    EXPECT_EQ(r.AllText(), QStringLiteral("Hello World Mcdonald"));
}

TEST(HtmlStyle, BordersCoupleStyleAndWidth)
{
    TqvHtmlDrawer d;
    TqvHtmlDrawer::_Struct_DrawStyle s;
    // ParseDeclarations changes the style it is given, so every step below starts from the result
    // of the one before. The width starts at 0 to show that a style alone raises it.
    s.BorderWidth = 0;
    d.ParseDeclarations(QStringLiteral("border-style: dashed"), s);
    EXPECT_EQ(s.BorderStyle, 2);
    // A border with a style needs a visible width, so 0 becomes 1.
    EXPECT_EQ(s.BorderWidth, 1);
    d.ParseDeclarations(QStringLiteral("border-width: 0"), s);
    // The other way round, a width of 0 takes the style away.
    EXPECT_EQ(s.BorderStyle, 0);
    d.ParseDeclarations(QStringLiteral("border-width: 4; border-style: double; border-color: red"), s);
    // A width that is already above 0 is kept when the style follows.
    EXPECT_EQ(s.BorderWidth, 4);
    EXPECT_EQ(s.BorderStyle, 6);
    EXPECT_EQ(s.BorderDarkColor, RGBRef(255, 0, 0));
    d.ParseDeclarations(QStringLiteral("border-width: thin"), s);
    EXPECT_EQ(s.BorderWidth, 3);
    d.ParseDeclarations(QStringLiteral("border-collapse: collapse; margin: 5; padding: 7"), s);
    EXPECT_EQ(s.BorderCollapse, 1);
    EXPECT_EQ(s.Margin, 5);
    EXPECT_EQ(s.Padding, 7);
}

TEST(HtmlStyle, DisabledDrawerUsesTheDisabledColour)
{
    // Text colour, background and rule colour are all given explicitly, to show that the disabled
    // state overrides each of them.
    const auto r = Render(QStringLiteral("<font color=red bkgnd=yellow>x</font><hr color=blue>"), [](TqvHtmlDrawer &d) {
        d.SetDisabledColor(RGBRef(1, 2, 3));
        d.SetEnabled(false);
    });
    EXPECT_EQ(r.Run(QStringLiteral("x"))->color, RGBRef(1, 2, 3));
    // The background is dropped altogether, not merely recoloured.
    EXPECT_FALSE(r.Run(QStringLiteral("x"))->opaque);
    ASSERT_EQ(r.Of(htmltest::Item::Rule).size(), 1u);
    EXPECT_EQ(r.Of(htmltest::Item::Rule)[0].color, RGBRef(1, 2, 3));
}

// --- escaping --------------------------------------------------------------------------------------

class HtmlEscaped : public ::testing::TestWithParam<const char *> {};

TEST_P(HtmlEscaped, ShowsTheValueAsText)
{
    const QString value = QString::fromUtf8(GetParam());
    // The value is put inside a bold scope so that a "</b>" getting through as a tag would show in
    // the weight.
    const auto r = Render(QStringLiteral("<b>") + HtmlEscape(value) + QStringLiteral("</b>"));
    // Escaping and then drawing must give back the value unchanged, entity-like text such as
    // "&lt;" included.
    EXPECT_EQ(r.AllText(), value);
    for (const auto &item : r.Texts())
        EXPECT_EQ(item.fontWeight, 800) << item.text.toStdString();
    // One of the values is a complete table, which must come out as characters.
    EXPECT_TRUE(r.tables.empty());
}

// Besides plain tags, the list holds values that are escaped already, that end in "<", or that
// contain "<<", since the markup treats each of these specially.
INSTANTIATE_TEST_SUITE_P(Markup, HtmlEscaped,
                         ::testing::Values("张三 <b>Smith</b>", "&lt;", "&amp;lt;", "a<<b>", "x<", "<",
                                           "<table><tr><td>1</td></tr></table>", "\"quoted\" 'single'", "</b></b>plain",
                                           "<font color=red>", "&&&;;", "<<table", "a>b"));

TEST(HtmlEscape, EscapesTheMarkupCharacters)
{
    // The "&" of the new entities must not be escaped again, or "<" would come out as "&amp;lt;".
    EXPECT_EQ(HtmlEscape(QStringLiteral("a&b<c>d\"e")), QStringLiteral("a&amp;b&lt;c&gt;d&quot;e"));
    EXPECT_EQ(HtmlEscape(QStringLiteral("普通文字")), QStringLiteral("普通文字"));
}
