// Tables of hint markup: grid and spans, column widths and row heights, cell geometry, borders,
// backgrounds, nesting, and malformed tables.
#include "tests/ui/TestHtmlSupport.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using htmltest::Item;
using htmltest::Render;

namespace {
// The tests pick entries by index, so they rely on paint order: a table's own fill comes before
// the fills of its cells, and the cells come row by row.
std::vector<Item> Fills(const htmltest::Rendered &r)
{
    return r.Of(Item::Fill);
}
std::vector<Item> Borders(const htmltest::Rendered &r)
{
    return r.Of(Item::Border);
}
} // namespace

TEST(HtmlTable, TwoCellsWithTheBuiltInSheet)
{
    const auto r = Render(QStringLiteral("<table><tr><td bgcolor=red>a</td><td bgcolor=blue>bbbb</td></tr></table>"));
    ASSERT_EQ(r.measured.size(), 1u);
    // measured holds the tables as laid out by the measuring pass, tables as they stand after
    // drawing. The sums against r.size need the measured one, because drawing may widen the last
    // column.
    const auto &t = r.measured[0];
    ASSERT_EQ(t.ColWidths.size(), 2u);
    ASSERT_EQ(t.RowHeights.size(), 1u);
    // Cell spacing 2, no border: width = columns + 3 x 2 + 1.
    EXPECT_EQ(r.size.width() - 1, t.ColWidths[0] + t.ColWidths[1] + 3 * 2 + 1);
    // One row has a gap above and below, 2 + height + 2. Across, the two columns give 2 + first +
    // 3 + second + 2, and that middle 3 is where the extra 1 in the width comes from.
    EXPECT_EQ(r.size.height() - 1, t.RowHeights[0] + 2 * 2);
    EXPECT_TRUE(Borders(r).empty());
    const auto fills = Fills(r);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].color, RGBRef(255, 0, 0));
    EXPECT_EQ(fills[0].rect.left(), 2);
    EXPECT_EQ(fills[0].rect.top(), 2);
    // Neighbouring cells are spacing + 1 apart.
    EXPECT_EQ(fills[1].rect.left(), fills[0].rect.right() + 1 + 3);
    // Content is centred in its cell, inside a margin of 2.
    const Item *b = r.Run(QStringLiteral("bbbb"));
    EXPECT_NEAR(b->rect.center().x(), fills[1].rect.center().x(), 1);
    EXPECT_GE(b->rect.left(), fills[1].rect.left() + 2);
    // The last column took the one pixel the drawing rectangle is wider than the table.
    EXPECT_EQ(r.tables[0].ColWidths[1], t.ColWidths[1] + 1);
}

TEST(HtmlTable, BordersOfTableAndCells)
{
    const auto r = Render(QStringLiteral("<table border=1 bordercolorlight=red bordercolordark=blue><tr><td>a</td>"
                                         "<td>b</td></tr></table>"));
    const auto borders = Borders(r);
    ASSERT_EQ(borders.size(), 3u);
    // The table is raised: light top-left, dark bottom-right; cells are sunk, the other way round.
    EXPECT_EQ(borders[0].color, RGBRef(255, 0, 0));
    EXPECT_EQ(borders[0].color2, RGBRef(0, 0, 255));
    EXPECT_EQ(borders[0].width, 1);
    EXPECT_EQ(borders[1].color, RGBRef(0, 0, 255));
    EXPECT_EQ(borders[1].color2, RGBRef(255, 0, 0));
    EXPECT_EQ(borders[1].width, 1);
    // Sides are bit flags, of which 4 is right and 8 is bottom; 15 has all four set, so the cell
    // draws its whole frame.
    EXPECT_EQ(borders[1].sides, 15);

    // A dashed border is one pixel wide although the markup asks for 3, while the solid one below
    // keeps 3. The attribute widens only the table's own frame: the cell stays at 1.
    const auto dashed = Render(QStringLiteral("<table border=3 borderstyle=dashed><tr><td>a</td></tr></table>"));
    ASSERT_FALSE(Borders(dashed).empty());
    EXPECT_EQ(Borders(dashed)[0].style, 2);
    EXPECT_EQ(Borders(dashed)[0].width, 1);

    const auto solid = Render(QStringLiteral("<table border=3><tr><td>a</td></tr></table>"));
    EXPECT_EQ(Borders(solid)[0].width, 3);
    EXPECT_EQ(Borders(solid)[1].width, 1);
}

TEST(HtmlTable, CollapsedBordersDrawOnlyInnerSides)
{
    const auto r = Render(QStringLiteral("<table style=border-collapse:collapse border=1><tr><td>a</td><td>b</td></tr>"
                                         "<tr><td>c</td><td>d</td></tr></table>"));
    const auto borders = Borders(r);
    ASSERT_EQ(borders.size(), 5u);
    // A cell draws its right side unless it is in the last column and its bottom side unless it is
    // in the last row. In the 2 x 2 grid that gives 12, 8, 4 and 0, and cell d still has an entry
    // although it draws no side.
    EXPECT_EQ(borders[1].sides, 4 | 8); // right and bottom
    EXPECT_EQ(borders[2].sides, 8);     // last column: bottom only
    EXPECT_EQ(borders[3].sides, 4);     // last row: right only
    EXPECT_EQ(borders[4].sides, 0);
}

TEST(HtmlTable, TheHintTablesOfTheSystem)
{
    const auto r = Render(QStringLiteral(
        "<center><h4>旅客信息提示</h4><br><hr color=red></center><br>"
        "<table border=1 bordercolor=lightslategray  style='border-collapse:collapse' cellspacing=1 cellpadding=2  >"
        "<tr><td>房 间 号：</td><td align=left ><a>8101</a></td></tr>"
        "<tr><td>旅客姓名：</td><td align=left ><a>张三</a></td></tr></table>"));
    const auto borders = Borders(r);
    ASSERT_EQ(borders.size(), 5u);
    for (const Item &b : borders)
        EXPECT_EQ(b.color, RGBRef(0x77, 0x88, 0x99));
    const Item *value = r.Run(QStringLiteral("8101"));
    const Item *label = r.Run(QStringLiteral("房 间 号"));
    ASSERT_TRUE(value && label);
    // The markup sets no text colour, so both come from built-in styling: blue for text in an a
    // element, another colour for the plain text of a cell.
    EXPECT_EQ(value->color, RGBRef(0, 0, 255));
    EXPECT_EQ(label->color, 0x808000u);
    // Value cells are left-aligned: 1 (spacing) + 1 (border) + 2 (margin) + 1 from the column's left.
    EXPECT_GT(value->rect.left(), label->rect.right());
    EXPECT_EQ(r.tables[0].ColWidths.size(), 2u);
}

TEST(HtmlTable, ColumnSpansWidenTheirColumns)
{
    const auto r = Render(QStringLiteral("<table><tr><td colspan=2><font size=7>a very wide cell</font></td></tr>"
                                         "<tr><td>a</td><td>b</td></tr></table>"));
    const auto &t = r.measured[0];
    ASSERT_EQ(t.ColWidths.size(), 2u);
    // Width in Rows is what each cell needs by itself, ColWidths what the columns finally got.
    // Only the surplus d is shared out, half to each column with the odd pixel to the last. With W
    // = 101 and wa = wb = 10, d is 81 and the columns become 50 and 51.
    const int wa = t.Rows[1][0].Width, wb = t.Rows[1][1].Width, W = t.Rows[0][0].Width;
    const int d = W - wa - wb;
    ASSERT_GT(d, 0);
    EXPECT_EQ(t.ColWidths[0], wa + d / 2);
    EXPECT_EQ(t.ColWidths[1], wb + d / 2 + d % 2);
    // A slot covered by a span stays in the grid and is marked with -1, so a column keeps the same
    // index in both rows.
    EXPECT_EQ(t.Rows[0][1].ColSpan, -1);
}

TEST(HtmlTable, RowSpansHeightenTheirRows)
{
    const auto r = Render(QStringLiteral("<table><tr><td rowspan=2><font size=7>T<br>T<br>T</font></td><td>a</td></tr>"
                                         "<tr><td>b</td></tr></table>"));
    const auto &t = r.measured[0];
    ASSERT_EQ(t.RowHeights.size(), 2u);
    // Rows share the surplus like columns, except that the odd pixel goes to the first row. With H
    // = 61 and ha = hb = 10, d is 41 and the rows become 31 and 30.
    const int ha = t.Rows[0][1].Height, hb = t.Rows[1][1].Height, H = t.Rows[0][0].Height;
    const int d = H - ha - hb;
    ASSERT_GT(d, 0);
    EXPECT_EQ(t.RowHeights[0], ha + d / 2 + d % 2);
    EXPECT_EQ(t.RowHeights[1], hb + d / 2);
}

TEST(HtmlTable, ASpanOfTwoByTwoCoversFourSlots)
{
    const auto r = Render(QStringLiteral("<table><tr><td rowspan=2 colspan=2>x</td><td>y</td></tr>"
                                         "<tr><td>z</td></tr></table>"));
    const auto &t = r.measured[0];
    // Two spanned columns plus the one of y. The second row's only cell, z, has to skip the two
    // slots held from above, so it is found at Rows[1][2] and not at Rows[1][0].
    ASSERT_EQ(t.ColWidths.size(), 3u);
    ASSERT_EQ(t.RowHeights.size(), 2u);
    EXPECT_EQ(t.Rows[0][0].ColSpan, 2);
    EXPECT_EQ(t.Rows[0][1].ColSpan, -1);
    EXPECT_EQ(t.Rows[1][0].ColSpan, -1);
    EXPECT_EQ(t.Rows[1][1].ColSpan, -1);
    EXPECT_EQ(t.Rows[1][2].ColSpan, 1);
    EXPECT_EQ(r.Run(QStringLiteral("z"))->rect.center().x(), r.Run(QStringLiteral("y"))->rect.center().x());
}

TEST(HtmlTable, FixedColumnsKeepTheirWidth)
{
    const auto r = Render(
        QStringLiteral("<table><tr><td width=80 bgcolor=red>a</td><td bgcolor=blue>b</td></tr></table>"), {}, 400);
    const auto fills = Fills(r);
    ASSERT_EQ(fills.size(), 2u);
    // The column with a given width is flagged as fixed, which keeps it out of the stretching to
    // 400; its width is the same before and after drawing.
    EXPECT_EQ(r.measured[0].FixedCols[0], 1);
    EXPECT_EQ(r.tables[0].ColWidths[0], r.measured[0].ColWidths[0]);
    // The width attribute counts the content only: the margin of 2 on both sides is added, which
    // makes 84.
    EXPECT_EQ(fills[0].rect.width(), 80 + 2 * 2);
    // The stretched table fills the drawing width; the free column took the rest.
    EXPECT_EQ(fills[1].rect.right() + 1 + 2, 400);

    const auto centred =
        Render(QStringLiteral("<table align=center bgcolor=yellow><tr><td width=80>a</td></tr></table>"), {}, 400);
    const auto fill = Fills(centred); // the table, and its cell that inherits the background
    ASSERT_EQ(fill.size(), 2u);
    EXPECT_NEAR(fill[0].rect.center().x(), 200, 1);
}

TEST(HtmlTable, Backgrounds)
{
    const auto solid = Render(QStringLiteral("<table bgcolor=#ffffe0><tr><td>abc</td></tr></table>"));
    ASSERT_EQ(Fills(solid).size(), 2u); // the table, and its cell that inherits the background
    EXPECT_EQ(Fills(solid)[0].effect, 0);
    // Pixel 1, 1 lies in the cell spacing of 2, outside the cell, so it shows the table's own
    // fill.
    EXPECT_EQ(solid.image.pixelColor(1, 1), QColor(0xff, 0xff, 0xe0));

    const auto faded = Render(QStringLiteral("<table bgcolor=#0000ff bgeffect=vgradient bgendcolor=white>"
                                             "<tr><td>abc<br>def<br>ghi</td></tr></table>"));
    ASSERT_EQ(Fills(faded).size(), 2u);
    EXPECT_EQ(Fills(faded)[0].effect, 2);
    const QRect rect = Fills(faded)[0].rect;
    // Blue is 255 at both ends of a fade from blue to white, so the red channel tells them apart:
    // near 0 at the top, above 200 at the bottom. The column left + 1 is in the spacing, where no
    // cell covers the gradient.
    EXPECT_EQ(faded.image.pixelColor(rect.left() + 1, rect.top()).blue(), 255);
    EXPECT_LT(faded.image.pixelColor(rect.left() + 1, rect.top()).red(), 20);
    EXPECT_GT(faded.image.pixelColor(rect.left() + 1, rect.bottom()).red(), 200);

    const auto disabled = Render(QStringLiteral("<table bgcolor=red><tr><td>x</td></tr></table>"),
                                 [](TqvHtmlDrawer &d) { d.SetEnabled(false); });
    EXPECT_TRUE(Fills(disabled).empty());
}

TEST(HtmlTable, TextBeforeAndAfterATableTakesLinesOfItsOwn)
{
    const auto r = Render(QStringLiteral("before<TABLE><TR><TD>x</TD></TR></TABLE>after"));
    EXPECT_EQ(r.measured.size(), 1u);
    const Item *before = r.Run(QStringLiteral("before"));
    const Item *x = r.Run(QStringLiteral("x"));
    const Item *after = r.Run(QStringLiteral("after"));
    ASSERT_TRUE(before && x && after);
    EXPECT_GT(x->rect.top(), before->rect.bottom());
    EXPECT_GT(after->rect.top(), x->rect.bottom());
    EXPECT_EQ(after->rect.left(), 0);
}

TEST(HtmlTable, NestedTables)
{
    const auto r = Render(QStringLiteral("<table border=1 bgcolor=yellow><tr><td>out<table border=1 bgcolor=red><tr>"
                                         "<td>in</td></tr></table></td><td>next</td></tr></table>"));
    ASSERT_EQ(r.measured.size(), 2u);
    // Table, cell "out", inner table, its cell, cell "next": cells inherit their table's background.
    const auto fills = Fills(r);
    ASSERT_EQ(fills.size(), 5u);
    // Index 2 is the inner table, painted after the cell that holds it; in the other order the
    // cell's yellow would cover it.
    EXPECT_EQ(fills[2].color, RGBRef(255, 0, 0));
    EXPECT_TRUE(fills[1].rect.contains(fills[2].rect));
    const Item *out = r.Run(QStringLiteral("out"));
    const Item *in = r.Run(QStringLiteral("in"));
    ASSERT_TRUE(out && in);
    EXPECT_GT(in->rect.top(), out->rect.bottom());
    EXPECT_TRUE(fills[2].rect.contains(in->rect.center()));
    EXPECT_GT(r.Run(QStringLiteral("next"))->rect.left(), fills[2].rect.right());
}

TEST(HtmlTable, MissingEndTags)
{
    // A new tr inside an open row does not begin another one: c continues the row of a and b, so
    // the tops are equal.
    const auto row = Render(QStringLiteral("<table><tr><td>a</td><td>b</td><tr><td>c</td></table>"));
    EXPECT_EQ(row.Run(QStringLiteral("a"))->rect.top(), row.Run(QStringLiteral("c"))->rect.top());
    const auto table = Render(QStringLiteral("<table><tr><td>a</td></tr><tr><td>b"));
    EXPECT_EQ(table.AllText(), QStringLiteral("ab"));
    EXPECT_EQ(table.measured[0].RowHeights.size(), 2u);
}

struct MalformedCase {
    const char *name;
    QString markup;
};

class HtmlMalformedTable : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(HtmlMalformedTable, DrawsWhatItCanWithinBounds)
{
    QElapsedTimer timer;
    timer.start();
    TqvHtmlDrawer d;
    QImage canvas = htmltest::Canvas(QSize(300, 300));
    const QSize size = d.MeasureHtml(&canvas, GetParam().markup);
    // HugeLengths asks for 1000000000, far above this limit of 33554432, so lengths have to be cut
    // down during layout.
    EXPECT_LT(size.width(), 1 << 25);
    EXPECT_LT(size.height(), 1 << 25);
    size_t cells = 0;
    // Slots are rows x columns summed over all tables; a table with rows but no columns counts one
    // per row. ManyTables shows why the sum is bounded: 400 tables of 2 x 999 slots would need
    // 799200.
    for (const auto &t : d.Tables())
        cells += t.RowHeights.size() * std::max<size_t>(t.ColWidths.size(), 1);
    EXPECT_LE(cells, 250000u);
    QPainter p(&canvas);
    d.DrawHtml(&p, QRect(QPoint(0, 0), size));
    EXPECT_LT(timer.elapsed(), 30000);
}

namespace {
QString Repeat(const char *piece, int n)
{
    return QString::fromLatin1(piece).repeated(n);
}
} // namespace

// HugeSpans asks for 1000000000 x 1000000000 slots from a single cell, DeepNesting for 3000 tables
// inside each other, and StrayEnds begins with end tags while no table is open. Passing means
// ending in time and within bounds; no particular picture is expected.
INSTANTIATE_TEST_SUITE_P(
    Markup, HtmlMalformedTable,
    ::testing::Values(
        MalformedCase{"NoCells", QStringLiteral("<table border=1 bgcolor=red></table>")},
        MalformedCase{"OnlyATag", QStringLiteral("<table")},
        MalformedCase{"HugeSpans",
                      QStringLiteral("<table><tr><td colspan=1000000000 rowspan=1000000000>x</td><td>y</td></tr>"
                                     "<tr><td colspan=-5>z</td></tr></table>")},
        MalformedCase{
            "HugeLengths",
            QStringLiteral("<table cellpadding=1000000000 cellspacing=1000000000 border=1000000000 "
                           "width=1000000000><tr><td width=1000000000 height=1000000000>x</td></tr></table>")},
        MalformedCase{"DeepNesting", Repeat("<table><tr><td>", 3000) + QStringLiteral("deep")},
        MalformedCase{"ManyRows",
                      Repeat("<tr><td>x</td><td colspan=1000>y</td>", 3000).prepend(QStringLiteral("<table>"))},
        MalformedCase{"ManyTables", Repeat("<table><tr><td colspan=999>x</td></tr><tr><td>y</td></tr></table>", 400)},
        MalformedCase{"StrayEnds", QStringLiteral("</table></tr></td><td>x</td></table>")},
        MalformedCase{"EscapedTable", QStringLiteral("<<table><tr><td>x</td></tr></table>")}),
    [](const ::testing::TestParamInfo<MalformedCase> &info) { return std::string(info.param.name); });

TEST(HtmlTable, AnEscapedTableIsText)
{
    // Entities are decoded after the tags have been recognised, so the escaped word becomes text
    // in angle brackets and only the real table is counted.
    const auto r = Render(QStringLiteral("&lt;table&gt;<table><tr><td>x</td></tr></table>"));
    EXPECT_EQ(r.measured.size(), 1u);
    EXPECT_TRUE(r.AllText().startsWith(QStringLiteral("<table>")));
}
