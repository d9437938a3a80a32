// The flow layout of hint markup: lines, breaks, wrapping, tabs, alignment, rules, vertical placement,
// and the agreement of the two passes.
#include "tests/ui/TestHtmlSupport.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <gtest/gtest.h>

using htmltest::Item;
using htmltest::Render;

namespace {
// Gives Render a setup step that limits the line width. Render runs it before MeasureHtml, so the
// measuring and the drawing both work under the limit.
auto Wrap(int width)
{
    // The width is captured by value because the callback runs after this function has returned.
    return [width](TqvHtmlDrawer &d) { d.SetMaxWidth(width); };
}
} // namespace

TEST(HtmlLayout, BreaksMakeLines)
{
    const auto one = Render(QStringLiteral("abc<br>"));
    const auto two = Render(QStringLiteral("abc<br><br>"));
    // The measured height is one pixel more than the lines add up to, so 1 comes off before
    // heights are compared.
    const int h = one.size.height() - 1;
    EXPECT_GT(h, 0);
    // A break closes its line without opening another. "abc<br>" is therefore one line high, and
    // only the second break adds an empty line.
    EXPECT_EQ(two.size.height() - 1, 2 * h);
    // "</br>" breaks the line just as "<br>" does, so "b" lands on a second line.
    const auto closing = Render(QStringLiteral("a</br>b"));
    EXPECT_EQ(closing.size.height() - 1, 2 * h);
    // A count moves the next text down by that many lines: "b" starts 3 * h below "a".
    const auto three = Render(QStringLiteral("a<br=3>b"));
    EXPECT_EQ(three.Run(QStringLiteral("b"))->rect.top() - three.Run(QStringLiteral("a"))->rect.top(), 3 * h);
    // Huge counts are cut, never overflow.
    const auto huge = Render(QStringLiteral("a<br=1000000000>b<br=99999999999999>c"));
    // The second count does not even fit a 32-bit integer. Both breaks must still act as large
    // ones, yet stay under 3000 lines together.
    EXPECT_GT(huge.size.height(), 1000 * h);
    EXPECT_LT(huge.size.height(), 3000 * h);
}

TEST(HtmlLayout, EmptyAndInvisibleTexts)
{
    TqvHtmlDrawer d;
    QImage img = htmltest::Canvas(QSize(4, 4));
    EXPECT_EQ(d.MeasureHtml(&img, QString()), QSize(0, 0));
    // A carriage return is dropped in preprocessing, so this text is as empty as the one before.
    EXPECT_EQ(d.MeasureHtml(&img, QStringLiteral("\r")), QSize(0, 0));
    // Tags that draw nothing are still markup: the content is 0 by 0 and only the extra pixel in
    // each direction remains.
    EXPECT_EQ(d.MeasureHtml(&img, QStringLiteral("<p><div><img src=x>")), QSize(1, 1));
    QPainter p(&img);
    // DrawHtml takes no text of its own. It draws what the last MeasureHtml call was given.
    d.DrawHtml(&p, QRect(0, 0, 4, 4));
    EXPECT_TRUE(d.DrawnItems().empty());
}

TEST(HtmlLayout, NoWrappingWithoutAMaximumWidth)
{
    const QString text = QString(QStringLiteral("word ")).repeated(200);
    const auto r = Render(text);
    // 1000 characters with blanks throughout stay one piece, since without a limit there is no
    // reason to split a run.
    EXPECT_EQ(r.Texts().size(), 1u);
    EXPECT_GT(r.size.width(), 2000);
}

TEST(HtmlLayout, WrapsAtBreakCharacters)
{
    const auto r = Render(QStringLiteral("aaaa bbbb"), Wrap(50));
    const Item *a = r.Run(QStringLiteral("aaaa"));
    const Item *b = r.Run(QStringLiteral("bbbb"));
    ASSERT_TRUE(a && b);
    // Run finds a piece that merely contains the text, so the exact comparison is what shows that
    // the blank at the break is not drawn.
    EXPECT_EQ(a->text, QStringLiteral("aaaa"));
    EXPECT_EQ(b->rect.left(), 0);
    EXPECT_GT(b->rect.top(), a->rect.top());
    // The limit of 50 plus the extra pixel of the measured size.
    EXPECT_LE(r.size.width(), 51);

    // A hyphen also allows a break, but unlike a blank it is drawn, at the end of the line it
    // closes.
    const auto dash = Render(QStringLiteral("xxxxx-yyyyy"), Wrap(60));
    ASSERT_EQ(dash.Texts().size(), 2u);
    EXPECT_EQ(dash.Texts()[0].text, QStringLiteral("xxxxx-"));
    EXPECT_EQ(dash.Texts()[1].text, QStringLiteral("yyyyy"));
}

TEST(HtmlLayout, LongWordsAreCutOnlyAtTheStartOfALine)
{
    // The word has no break character and already starts its line, so moving it down would not
    // help and it has to be cut.
    const auto alone = Render(QStringLiteral("abcdefghijklmnopqrstuvwxyz"), Wrap(60));
    ASSERT_GE(alone.Texts().size(), 3u);
    for (const Item &i : alone.Texts())
        EXPECT_LE(i.rect.width(), 60) << i.text.toStdString();
    // Joined again, the pieces must give the whole word: a cut neither loses nor repeats a
    // character.
    EXPECT_EQ(alone.AllText(), QStringLiteral("abcdefghijklmnopqrstuvwxyz"));

    const auto after = Render(QStringLiteral("abcdefgh<b>ijklmn</b>"), Wrap(60));
    // The bold word does not fit after "abcdefgh": it moves whole to the next line.
    const Item *word = after.Run(QStringLiteral("ijklmn"));
    ASSERT_TRUE(word);
    EXPECT_EQ(word->text, QStringLiteral("ijklmn"));
    EXPECT_EQ(word->rect.left(), 0);
    EXPECT_GT(word->rect.top(), after.Run(QStringLiteral("abcdefgh"))->rect.top());
}

TEST(HtmlLayout, TabsGoToTheNextStop)
{
    // The first tab leads from 0 to 32. "a" ends before 64, so the next tab leads there and not a
    // full 32 pixels past the letter.
    const auto r = Render(QStringLiteral("<t>a<t>b"), [](TqvHtmlDrawer &d) { d.SetTabWidth(32); });
    EXPECT_EQ(r.Run(QStringLiteral("a"))->rect.left(), 32);
    EXPECT_EQ(r.Run(QStringLiteral("b"))->rect.left(), 64);
    // No tab width is set here, and the stops still lie 32 apart. "<t=2>" goes two stops on, to
    // 64, and "</t>" is a tab as well, taking "z" to 96.
    const auto two = Render(QStringLiteral("x<t=2>y</t>z"));
    EXPECT_EQ(two.Run(QStringLiteral("y"))->rect.left(), 64);
    EXPECT_EQ(two.Run(QStringLiteral("z"))->rect.left(), 96);
    // With a width of 0 there is no stop to go to, but the text on both sides of the tag must
    // still be drawn.
    const auto none = Render(QStringLiteral("x<t>y"), [](TqvHtmlDrawer &d) { d.SetTabWidth(0); });
    EXPECT_EQ(none.AllText(), QStringLiteral("xy"));
}

TEST(HtmlLayout, HorizontalAlignment)
{
    // The long first line sets the measured width, which leaves the short lines below it room to
    // be aligned in.
    const auto c = Render(QStringLiteral("a long first line of text here<br><center>abc</center><br><right>xyz</right>"
                                         "<br><right>uvw   </right>"));
    const Item *centred = c.Run(QStringLiteral("abc"));
    const Item *right = c.Run(QStringLiteral("xyz"));
    const Item *blanks = c.Run(QStringLiteral("uvw"));
    ASSERT_TRUE(centred && right && blanks);
    const int full = c.size.width(); // the drawing rectangle
    // Halving whole pixels loses up to one on either side, hence the tolerance of 2.
    EXPECT_NEAR(centred->rect.left() + centred->rect.width() / 2, full / 2, 2);
    // QRect::right() is the last pixel inside the rectangle, so the edge is one further.
    EXPECT_EQ(right->rect.right() + 1, full);
    // Trailing blanks of the line's last piece are not drawn but keep their room.
    EXPECT_EQ(blanks->text, QStringLiteral("uvw"));
    EXPECT_LT(blanks->rect.right() + 1, full);
}

TEST(HtmlLayout, JustifiedLinesReachTheRightEdge)
{
    const QString text = QStringLiteral("<justify>one two three four five six seven eight nine ten eleven twelve<br>"
                                        "last line</justify>");
    const auto r = Render(text, Wrap(150));
    const int full = r.size.width();
    int justified = 0;
    // Counts pieces that end exactly at the right edge. The blank is required because only a piece
    // with a gap in it can have been stretched.
    for (const Item &i : r.Texts())
        if (i.rect.right() + 1 == full && i.text.contains(QLatin1Char(' ')))
            ++justified;
    EXPECT_GE(justified, 2);
    // The paragraph's last line and a line ended by "br" stay left-aligned.
    EXPECT_LT(r.Run(QStringLiteral("last"))->rect.right() + 1, full - 20);
    // "last line" is the final piece, so the one before it ends the line that "br" closed.
    EXPECT_LT(r.Texts()[r.Texts().size() - 2].rect.right() + 1, full);
}

TEST(HtmlLayout, HorizontalRules)
{
    // The heading rule of the hint texts: red, one pixel thick, across the drawing width, 9 high.
    const auto r = Render(QStringLiteral("<center><h4>标题 heading</h4><br><hr color=red></center><br>"));
    const auto rules = r.Of(Item::Rule);
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].color, RGBRef(255, 0, 0));
    EXPECT_EQ(rules[0].width, 1);
    EXPECT_EQ(rules[0].rect.left(), 0);
    // The measured width includes the extra pixel, which the rule need not cover.
    EXPECT_GE(rules[0].rect.width(), r.size.width() - 1);
    ASSERT_GE(r.lines.size(), 2u);
    // A rule takes 8 pixels more than its thickness: 1 + 8 here, and 3 + 8 = 11 for the size=3
    // rule below.
    EXPECT_EQ(r.lines[1].Height, 9);
    EXPECT_EQ(r.lines[1].PercentWidth, 100);

    // The closing tag draws a rule of its own.
    const auto two = Render(QStringLiteral("<hr></hr>"));
    EXPECT_EQ(two.Of(Item::Rule).size(), 2u);
    const auto fixed = Render(QStringLiteral("<hr width=50 size=3>"));
    ASSERT_EQ(fixed.Of(Item::Rule).size(), 1u);
    EXPECT_EQ(fixed.Of(Item::Rule)[0].rect.width(), 50);
    EXPECT_EQ(fixed.lines[0].Height, 11);
    const auto half = Render(QStringLiteral("abcdefghijklmnop<br><hr width=50%>"));
    // Half of the drawing width, rounded up when that width is odd.
    EXPECT_EQ(half.Of(Item::Rule)[0].rect.width(), (half.size.width() + 1) / 2);
}

TEST(HtmlLayout, SubscriptAndSuperscript)
{
    const auto r = Render(QStringLiteral("H<sub>2</sub>O x<sup>2</sup>"));
    const Item *h = r.Run(QStringLiteral("H"));
    // Run returns the first match, which is the subscript. The superscript has the same text and
    // is fetched as the last piece further down.
    const Item *sub = r.Run(QStringLiteral("2"));
    ASSERT_TRUE(h && sub);
    EXPECT_LT(sub->fontSize, h->fontSize);
    // The subscript's baseline sits on the line's bottom edge, below the normal baseline.
    EXPECT_GT(sub->rect.bottom(), h->rect.bottom() - 4);
    EXPECT_GT(sub->rect.top(), h->rect.top());
    // Copied, because Texts() returns a temporary list. The pointers from Run stay valid as long
    // as r does, since they point into its items.
    const Item sup = r.Texts().back();
    EXPECT_EQ(sup.text, QStringLiteral("2"));
    EXPECT_EQ(sup.rect.top(), 0);
}

TEST(HtmlLayout, BothPassesAgree)
{
    const QString text = QStringLiteral("<h2>Title</h2><br><b>bold</b> and <i>italic</i> text, "
                                        "then more words to wrap around the width<br><center>centred</center>");
    TqvHtmlDrawer d;
    d.SetMaxWidth(120);
    QImage img = htmltest::Canvas(QSize(200, 200));
    const QSize size = d.MeasureHtml(&img, text);
    // A copy, so that the later comparison would notice if drawing changed the recorded lines.
    const auto lines = d.Lines();
    QPainter p(&img);
    d.DrawHtml(&p, QRect(QPoint(0, 0), size));
    const auto first = d.DrawnItems();
    // Drawn again without measuring: a draw must leave nothing behind that shifts the next one.
    // The drawn items start afresh each time, or the counts below would differ.
    d.DrawHtml(&p, QRect(QPoint(0, 0), size));
    EXPECT_EQ(d.Lines(), lines);
    ASSERT_EQ(d.DrawnItems().size(), first.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(d.DrawnItems()[i].rect, first[i].rect);
    for (const Item &i : first)
        EXPECT_LE(i.rect.bottom(), size.height());
}

TEST(HtmlLayout, DrawingIntoAnotherWidthNeverReadsPastTheLines)
{
    const QString text = QStringLiteral("many words in a paragraph that wraps onto several lines of text");
    TqvHtmlDrawer d;
    d.SetMaxWidth(200);
    QImage img = htmltest::Canvas(QSize(400, 400));
    d.MeasureHtml(&img, text);
    QPainter p(&img);
    d.DrawHtml(&p, QRect(0, 0, 30, 400)); // far narrower: more lines than measured
    // Only that drawing gets through and produces something is checked, not where the pieces land.
    EXPECT_FALSE(d.DrawnItems().empty());
}

TEST(HtmlLayout, LinksRecordTheirAreasOnEveryDraw)
{
    TqvHtmlDrawer d;
    QImage img = htmltest::Canvas(QSize(300, 50));
    // One link with href, one with msg and one with neither. The targets come back in lower case
    // because the tokenizer lowers the whole tag, values included.
    const QSize size = d.MeasureHtml(&img, QStringLiteral("x <a href=Page1>one</a> <a msg=Open>two</a> <a>v</a>"));
    QPainter p(&img);
    d.DrawHtml(&p, QRect(QPoint(0, 0), size));
    ASSERT_EQ(d.Links().size(), 3u);
    EXPECT_EQ(d.Links()[0].Kind, 1);
    EXPECT_EQ(d.Links()[0].Target, QStringLiteral("page1"));
    EXPECT_EQ(d.Links()[0].Number, 0);
    EXPECT_EQ(d.Links()[1].Kind, 2);
    EXPECT_EQ(d.Links()[1].Target, QStringLiteral("open"));
    // A link without attributes counts as the msg kind, with an empty target.
    EXPECT_EQ(d.Links()[2].Kind, 2);
    EXPECT_TRUE(d.Links()[2].Target.isEmpty());
    d.DrawHtml(&p, QRect(QPoint(0, 0), size));
    // Unlike the drawn items, the links are not cleared by a draw: 3 + 3 = 6.
    EXPECT_EQ(d.Links().size(), 6u);
}

TEST(HtmlLayout, OversizedValuesStayBounded)
{
    TqvHtmlDrawer d;
    QImage canvas = htmltest::Canvas(QSize(200, 200));
    // Three values of 1000000000 added up would overflow a 32-bit int, and 0x7fffffff is the
    // largest one there is, so the sizes have to be cut before they are summed.
    const QSize size = d.MeasureHtml(&canvas, QStringLiteral("<font size=1000000000>x</font><hr width=1000000000 "
                                                             "size=1000000000><t=1000000000>y<font size=0x7fffffff>"
                                                             "z</font>"));
    EXPECT_LT(size.width(), 1 << 25);
    EXPECT_LT(size.height(), 1 << 25);
    QPainter p(&canvas);
    d.DrawHtml(&p, QRect(QPoint(0, 0), size));
    ASSERT_FALSE(d.DrawnItems().empty());
    // The "x" asked for a font size of 1000000000.
    EXPECT_LE(d.DrawnItems().front().rect.height(), 1000);
}

TEST(HtmlLayout, DeepNestingOfScopesIsBounded)
{
    QString text;
    // Opens 40000 scopes and closes none of them.
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral("<b><i>");
    text += QStringLiteral("deep");
    TqvHtmlDrawer d;
    QImage img = htmltest::Canvas(QSize(4, 4));
    const QSize size = d.MeasureHtml(&img, text);
    // A width of 1 would mean that nothing was laid out, so the text inside the scopes must still
    // count.
    EXPECT_GT(size.width(), 1);
}

TEST(HtmlLayout, LongRunsWrapInTimeProportionalToTheirLength)
{
    // One word and one run of words far longer than a line: each line measures about its own
    // characters, not the whole rest of the run, so a long text wraps without stalling.
    const QString word(60000, QLatin1Char('x'));
    const QString words = QStringLiteral("ab cd, ").repeated(3000);
    QElapsedTimer timer;
    timer.start();
    const auto cut = Render(word, Wrap(100));
    const auto wrapped = Render(words, Wrap(100));
    // A generous ceiling in milliseconds: it catches a stall and does not measure speed.
    EXPECT_LT(timer.elapsed(), 60000);
    EXPECT_EQ(cut.AllText(), word);
    // More than 1000 lines for 60000 characters means fewer than 60 characters a line on average.
    EXPECT_GT(cut.lines.size(), 1000u);
    for (const Item &i : cut.Texts())
        ASSERT_LE(i.rect.right(), 100) << i.text.size();
    // Blanks at the wraps are not drawn, so both sides are compared without blanks. remove()
    // changes its string in place, hence the copy of the constant words.
    EXPECT_EQ(wrapped.AllText().remove(QLatin1Char(' ')), QString(words).remove(QLatin1Char(' ')));
    for (const Item &i : wrapped.Texts()) {
        ASSERT_LE(i.rect.right(), 110) << i.text.toStdString(); // the break character itself may stand out
        ASSERT_FALSE(i.text.startsWith(QLatin1Char(' '))) << i.text.toStdString();
    }
}
