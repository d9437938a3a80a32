// TqvHtmlDrawer: tables. Finding tables, rows and cells in the text, sizing their grid with spans,
// laying out and drawing each cell's content (tables may nest), backgrounds and borders.
#include "ui/html/UqvHtmlDrawer.h"
#include "ui/html/UqvHtmlDrawerLimits.h"

#include <QPainter>
#include <algorithm>

using namespace qvhtml::limits;

namespace {

// A forward-moving search for one tag name that remembers its last answer, so that loops which look
// for several tags at once scan the text only once for each. A search may stop at a limit (the nearest
// end tag) so that a tag that does not occur is not looked for to the end of the text again and again.
struct TCachedFind {
    // The constructor only binds to the text; nothing is searched until the first Find.
    TCachedFind(const QString &text, QStringView name) : Text(text), Name(name) {}
    // Held by reference, so the caller's string must outlive the search object and stay unchanged
    // while it is in use.
    const QString &Text;
    QStringView Name;
    // Start of the last real search, or -1 while there has been none; a remembered answer holds
    // only for positions at or after it.
    int From = -1;
    int At = -1;
    int Covered = -1; // how far the last unsuccessful search looked
    bool Found = false;
    // Returns the position of the next tag at or after pos and before limit, or -1. Calls are
    // cheap while pos moves forward; a pos before From starts a new search.
    int Find(int pos, int limit = INT_MAX)
    {
        limit = std::min(limit, int(Text.size()));
        if (From >= 0 && From <= pos) {
            // The last search found nothing between From and At, so for a pos in that range At is
            // still the next tag. It may lie beyond this call's limit, which then counts as not
            // found.
            if (Found && At >= pos)
                return At < limit ? At : -1;
            if (!Found && Covered >= limit)
                return -1;
        }
        // FindTag moves its position argument even when it fails, so it gets a copy and pos stays
        // usable for From.
        int p = pos;
        Found = TqvHtmlDrawer::FindTag(Text, p, Name, limit);
        At = Found ? p : -1;
        From = pos;
        Covered = limit;
        return At;
    }
};

// Smallest non-negative position, or -1 when every search failed. FindRowEnd uses it to decide
// which tag comes next.
int FirstOf(std::initializer_list<int> positions)
{
    int best = -1;
    for (int p : positions)
        if (p >= 0 && (best < 0 || p < best))
            best = p;
    return best;
}

// The attributes of the tag the tokenizer stands before.
QString LeadingTagAttributes(TqvHtmlDrawer::TTokenizer &tok)
{
    // Reading the tag also moves the tokenizer past it; LayoutCell relies on this and takes
    // tok.Pos afterwards as the start of the cell's content.
    QString run, tag, name, attributes;
    TqvHtmlDrawer::NextToken(tok, run, tag);
    TqvHtmlDrawer::SplitTag(tag, name, attributes);
    return attributes;
}

// Adds in 64 bits so that many large widths or heights cannot overflow before the caller clamps
// the total.
qint64 Sum(const std::vector<int> &v)
{
    qint64 s = 0;
    for (int x : v)
        s += x;
    return s;
}

} // namespace

// --- finding tables, rows and cells ------------------------------------------------------------

bool TqvHtmlDrawer::FindTag(const QString &text, int &pos, QStringView name)
{
    return FindTag(text, pos, name, int(text.size()));
}

// Compares the letters right after "<" without regard to case, so "<TR>" and "<tr align=..." both
// match "tr"; end tags are looked up with the slash in the name. On success pos is the position of
// the "<".
bool TqvHtmlDrawer::FindTag(const QString &text, int &pos, QStringView name, int limit)
{
    const int n = int(text.size());
    const int m = int(name.size());
    limit = std::clamp(limit, 0, n);
    int i = std::max(pos, 0);
    while (i < limit) {
        const int lt = int(text.indexOf(QLatin1Char('<'), i));
        // The limit applies to where the "<" stands, while the name may run past it. The last test
        // stops when the name no longer fits into the text.
        if (lt < 0 || lt >= limit || lt + m >= n)
            break;
        if (QStringView(text).mid(lt + 1, m).compare(name, Qt::CaseInsensitive) == 0) {
            // "<<" is an escaped "<": the tag starts only where an even number of "<" precede it.
            int before = 0;
            // In "<<td" the second "<" has one before it, so it is escaped text; in "<<<td" the
            // third has two before it and starts a tag.
            for (int k = lt - 1; k >= 0 && text[k] == QLatin1Char('<'); --k)
                ++before;
            if (before % 2 == 0) {
                pos = lt;
                return true;
            }
        }
        i = lt + 1;
    }
    // On failure pos goes to the end of the whole text, not to the limit.
    pos = n;
    return false;
}

// Expects pos at the "<" of an opening table tag and returns the position of the matching
// "</table", or the text length if there is none. In "<table><table></table></table>" the depth
// goes 1, 2, 1, 0 and the result is 22, the second end tag.
int TqvHtmlDrawer::FindTableEnd(const QString &text, int pos)
{
    const int n = int(text.size());
    TCachedFind opens(text, u"table"), closes(text, u"/table");
    int depth = 1;
    // Openings and closings have separate cursors, each moving only past tags of its own kind, so
    // that both cached searches only go forward. 7 is the length of "<table>".
    int openFrom = pos + 7, closeFrom = pos + 7;
    for (;;) {
        const int c = closes.Find(closeFrom);
        // Only an opening before the nearest end tag can change the depth at this step, so the
        // search stops there.
        const int o = opens.Find(openFrom, c >= 0 ? c : n);
        if (o >= 0 && (c < 0 || o < c)) {
            ++depth;
            openFrom = o + 7;
        } else if (c >= 0) {
            if (--depth == 0)
                return c;
            closeFrom = c + 8;
        } else {
            return n;
        }
    }
}

// Expects pos at the "<" of a row tag and returns the position of its "</tr", or the text length.
// Rows opened directly inside this one are counted: in "<tr><tr></tr></tr>" the first row ends at
// 13, not at 8.
int TqvHtmlDrawer::FindRowEnd(const QString &text, int pos)
{
    const int n = int(text.size());
    TCachedFind rows(text, u"tr"), ends(text, u"/tr"), tables(text, u"table");
    int depth = 1;
    int p = pos + 4;
    while (p < n && depth != 0) {
        const int b = ends.Find(p);
        const int limit = b >= 0 ? b : n;
        const int a = rows.Find(p, limit), t = tables.Find(p, limit);
        const int first = FirstOf({a, b, t});
        if (first < 0)
            return n;
        if (first == t) {
            // A nested table is skipped as a whole, so its rows do not affect the depth. If it is
            // never closed, p lands past the end and the loop stops.
            p = FindTableEnd(text, t) + 6;
        } else if (first == a) {
            ++depth;
            p = a + 4;
        } else {
            if (--depth == 0)
                return b;
            p = b + 5;
        }
    }
    return n;
}

// Returns the first "</td" that is outside nested tables, or the text length. Unlike rows, cells
// are not counted by depth; only tables are stepped over.
int TqvHtmlDrawer::FindCellEnd(const QString &text, int pos)
{
    const int n = int(text.size());
    TCachedFind ends(text, u"/td"), tables(text, u"table");
    int p = pos + 4;
    for (;;) {
        const int c = ends.Find(p);
        const int t = tables.Find(p, c >= 0 ? c : n);
        if (t >= 0) {
            // The "</td" found above may belong to a cell of this nested table, so the search for
            // the end starts again behind the table.
            p = FindTableEnd(text, t) + 7;
            continue;
        }
        return c >= 0 ? c : n;
    }
}

// --- attributes of tables, rows and cells --------------------------------------------------------

int TqvHtmlDrawer::ParseBackEffect(const QString &value, int def) const
{
    // The position in this list is the effect number that is returned, "solid" being 0 and "metal"
    // 15, so the order must be kept and the loop bound below must match the length.
    static const char *const kEffects[] = {
        "solid",     "hgradient", "vgradient", "hcgradient", "vcgradient", "3hgradient", "3vgradient", "noise",
        "diagshade", "hshade",    "vshade",    "hbump",      "vbump",      "softbump",   "hardbump",   "metal"};
    if (value.isEmpty())
        return def;
    // A negative effect means no fill: LayoutTable and LayoutCell paint a background only for
    // values of 0 and above.
    if (value == u"transparent")
        return -1;
    for (int i = 0; i < 16; ++i)
        if (value == QLatin1String(kEffects[i]))
            return i;
    // Other text is read as a number, so an effect may also be given by its index. Names match in
    // lower case only.
    return ParseLength(value, def, false);
}

// Writes the attributes into s and returns the spans, columns as width and rows as height. With
// table false, the attributes that belong to a whole table, such as cellspacing, are ignored.
QSize TqvHtmlDrawer::ParseTableAttributes(const QString &attributes, _Struct_DrawStyle &s, bool table) const
{
    // Without attributes s keeps exactly what it inherited; even the border adjustment at the end
    // is not applied.
    if (attributes.isEmpty())
        return QSize(1, 1);
    int colspan = 1, rowspan = 1;
    int pos = 0;
    QString name, value;
    // Evaluated at the return, so it sees the spans parsed by then. A span can come out as 0,
    // which the callers raise to 1.
    auto spans = [&]() { return QSize(Clamp(colspan, 0, kMaxSpan), Clamp(rowspan, 0, kMaxSpan)); };
    while (NextAttribute(attributes, pos, name, value)) {
        if (table && name == u"cellpadding") {
            // The padding inside cells is kept in Margin, and the spacing between cells in
            // Padding; LayoutCell insets by the first, and LayoutTable and LayoutRow space the
            // grid by the second.
            s.Margin = Clamp(ParseLength(value, s.Margin, false), 0, kMaxSpacing);
        } else if (table && name == u"cellspacing") {
            s.Padding = Clamp(ParseLength(value, s.Padding, false), 0, kMaxSpacing);
        } else if (table && name == u"background") {
            s.BackImage = value;
        } else if (table && name == u"style") {
            const int colon = int(value.indexOf(QLatin1Char(':')));
            if (colon < 0)
                return spans();
            if (value.left(colon).trimmed() == u"border-collapse" && value.mid(colon + 1).trimmed() == u"collapse")
                s.BorderCollapse = 1;
        } else if (name == u"rowspan") {
            rowspan = ParseLength(value, 1, false);
        } else if (name == u"colspan") {
            colspan = ParseLength(value, 1, false);
        } else if (name == u"border") {
            SetBorderWidth(ParseLength(value, s.BorderWidth, false), s);
        } else if (name == u"borderstyle") {
            ApplyBorderStyle(value, s, Qt::CaseSensitive);
        } else if (name == u"bordercolor") {
            // Sets both edges; attributes apply in the order they are written, so a later
            // bordercolorlight or bordercolordark overrides one of them.
            s.BorderLightColor = s.BorderDarkColor = ParseColor(value, s.BorderLightColor);
        } else if (name == u"bordercolorlight") {
            s.BorderLightColor = ParseColor(value, s.BorderLightColor);
        } else if (name == u"bordercolordark") {
            s.BorderDarkColor = ParseColor(value, s.BorderDarkColor);
        } else if (name == u"bgcolor") {
            // Background attributes are ignored while the control is disabled.
            if (FEnabled) {
                s.BackColor = ParseColor(value, s.BackColor);
                // A colour alone would not show while the effect is negative, so it turns on the
                // plain fill. An effect already set is kept.
                if (s.BackEffect < 0)
                    s.BackEffect = 0;
            }
        } else if (name == u"bgmidcolor") {
            if (FEnabled)
                s.BackMidColor = ParseColor(value, s.BackMidColor);
        } else if (name == u"bgendcolor") {
            if (FEnabled)
                s.BackEndColor = ParseColor(value, s.BackEndColor);
        } else if (name == u"bgeffect") {
            if (FEnabled)
                s.BackEffect = ParseBackEffect(value, s.BackEffect);
        } else if (name == u"align") {
            ApplyTextAlign(value, s);
        } else if (name == u"valign") {
            ApplyVerticalAlign(value, s);
        } else if (name == u"width") {
            s.Width = Clamp(ParseLength(value, s.Width, false), 0, kMaxLength);
        } else if (name == u"height") {
            s.Height = Clamp(ParseLength(value, s.Height, false), 0, kMaxLength);
        }
    }
    // Only solid table borders may be wider than one pixel; row and cell borders are one pixel.
    if (s.BorderStyle == 0 || s.BorderWidth == 0) {
        // Style and width are cleared together, so later code may test either one to see whether
        // there is a border.
        s.BorderStyle = 0;
        s.BorderWidth = 0;
    } else {
        if (s.BorderStyle != 1)
            s.BorderWidth = 1;
        if (!table)
            s.BorderWidth = 1;
    }
    return spans();
}

// Counts the rows and the widest row's columns, where a cell adds its colspan: a row with colspans
// 2 and 1 needs 3 columns. Only tags are read here; nothing is laid out.
QSize TqvHtmlDrawer::MeasureTableGrid(const QString &text)
{
    const int n = int(text.size());
    int rows = 0, cols = 0;
    // Parsing a cell tag writes into a style, so a copy takes those changes and the current style
    // stays as it is. Only the returned span matters.
    _Struct_DrawStyle scratch = FStyle;
    TCachedFind rowStarts(text, u"tr"), rowEnds(text, u"/tr"), cells(text, u"td");
    int pos = 0;
    while (pos < n) {
        const int r = rowStarts.Find(pos);
        if (r < 0)
            break;
        ++rows;
        int c = 0;
        int p = r + 3;
        for (;;) {
            const int e = rowEnds.Find(p), d = cells.Find(p);
            // The row is over when its end tag comes before the next cell, or when there are no
            // more cells.
            if (d < 0 || (e >= 0 && e < d)) {
                p = e >= 0 ? e : n;
                break;
            }
            TTokenizer tok(text, d);
            const int span = std::max(1, ParseTableAttributes(LeadingTagAttributes(tok), scratch, false).width());
            c = Clamp(qint64(c) + span, 0, kMaxGridCols);
            // FindCellEnd steps over nested tables, so their rows and cells are not counted in
            // this grid. The lower bound of d + 1 makes sure the loop moves on.
            p = std::max(FindCellEnd(text, d), d + 1);
        }
        cols = std::max(cols, c);
        pos = std::max(p, r + 1);
    }
    return QSize(cols, rows);
}

// --- layout --------------------------------------------------------------------------------------

void TqvHtmlDrawer::ComputeGridSizes(_Struct_Table &t) const
{
    // Turns the cell sizes collected in the measuring pass into column widths and row heights. It
    // must run after every row has been laid out, since it needs all spans and sizes.
    const int rows = int(t.RowHeights.size()), cols = int(t.ColWidths.size());
    struct Entry {
        int span, row, col;
    };
    // One entry for each slot where a cell starts; slots covered by a neighbour's span hold -1 and
    // are left out. Spans are cut at the edge of the grid.
    std::vector<Entry> entries;
    for (int r = 0; r < rows; ++r)
        for (int j = 0; j < cols; ++j)
            if (t.Rows[size_t(r)][size_t(j)].ColSpan >= 1)
                entries.push_back({std::min(t.Rows[size_t(r)][size_t(j)].ColSpan, cols - j), r, j});
    // Narrow spans go first: single cells set the column widths, and a wider cell then adds only
    // what its columns still lack. The stable sort keeps equal spans in reading order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.span < b.span; });
    for (const Entry &e : entries) {
        const _Struct_Cell &cell = t.Rows[size_t(e.row)][size_t(e.col)];
        if (e.span == 1) {
            t.ColWidths[size_t(e.col)] = std::max(t.ColWidths[size_t(e.col)], cell.Width);
            if (cell.FixedWidth)
                t.FixedCols[size_t(e.col)] = 1;
            continue;
        }
        qint64 sum = 0;
        for (int k = e.col; k < e.col + e.span; ++k) {
            if (cell.FixedWidth)
                t.FixedCols[size_t(k)] = 1;
            sum += t.ColWidths[size_t(k)];
        }
        // The shortage is shared evenly and the last column takes the remainder: a cell 100 wide
        // over columns of 30, 30 and 30 makes them 33, 33 and 34.
        if (sum < cell.Width) {
            const int d = int(cell.Width - sum);
            t.ColWidths[size_t(e.col + e.span - 1)] += d % e.span;
            for (int k = e.col; k < e.col + e.span; ++k)
                t.ColWidths[size_t(k)] += d / e.span;
        }
    }

    // The same procedure for heights, with row spans.
    entries.clear();
    for (int r = 0; r < rows; ++r)
        for (int j = 0; j < cols; ++j)
            if (t.Rows[size_t(r)][size_t(j)].RowSpan >= 1)
                entries.push_back({std::min(t.Rows[size_t(r)][size_t(j)].RowSpan, rows - r), r, j});
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.span < b.span; });
    for (const Entry &e : entries) {
        const _Struct_Cell &cell = t.Rows[size_t(e.row)][size_t(e.col)];
        if (e.span == 1) {
            t.RowHeights[size_t(e.row)] = std::max(t.RowHeights[size_t(e.row)], cell.Height);
            continue;
        }
        qint64 sum = 0;
        for (int k = e.row; k < e.row + e.span; ++k)
            sum += t.RowHeights[size_t(k)];
        if (sum < cell.Height) {
            // Here the remainder goes to the first row: 7 missing pixels over two rows add 4 and
            // 3.
            const int d = int(cell.Height - sum);
            t.RowHeights[size_t(e.row)] += d % e.span;
            for (int k = e.row; k < e.row + e.span; ++k)
                t.RowHeights[size_t(k)] += d / e.span;
        }
    }
}

// Runs once in each pass. Pass 0 builds the grid, measures the cells and stores the sizes in
// FTables; pass 1 takes them from there, places the table in rect and draws it. Cells call back
// here for nested tables, with depth one higher. Returns the size taken up.
QSize TqvHtmlDrawer::LayoutTable(const QString &text, TRect rect, int depth)
{
    if (depth >= kMaxTableDepth) {
        // Tables nested deeper than any hint needs are shown as running text.
        return LayoutFlow(text, rect);
    }
    // The running number is the only link between a table's measured sizes and its drawing, so
    // both passes must meet the tables in the same order.
    const int tableIndex = ++FTableIndex;
    FBorderStyle = TqvBorderStyle();
    if (FPass == 0) {
        const QSize grid = MeasureTableGrid(text);
        int cols = grid.width(), rows = grid.height();
        // Limits rows times columns to kMaxGridCells; without columns the rows are limited
        // directly, which avoids a division by zero.
        if (cols > 0)
            rows = std::min(rows, kMaxGridCells / cols);
        else
            rows = std::min(rows, kMaxGridCells);
        // All tables share one cell budget. A table that would exceed it gets an empty grid, so
        // none of its rows are laid out.
        if (m_totalCells + qint64(rows) * std::max(cols, 1) > kMaxTotalCells)
            rows = cols = 0;
        m_totalCells += qint64(rows) * std::max(cols, 1);
        _Struct_Table table;
        table.Rows.assign(size_t(rows), std::vector<_Struct_Cell>(size_t(cols)));
        table.ColWidths.assign(size_t(cols), 0);
        table.FixedCols.assign(size_t(cols), 0);
        table.RowHeights.assign(size_t(rows), 0);
        if (size_t(tableIndex) >= FTables.size())
            FTables.resize(size_t(tableIndex) + 1);
        FTables[size_t(tableIndex)] = std::move(table);
    }
    // Works on a copy, because a nested table can resize FTables while the cells are laid out and
    // a reference into it would dangle. The result is put back at the end.
    _Struct_Table T = size_t(tableIndex) < FTables.size() ? FTables[size_t(tableIndex)] : _Struct_Table();
    const int cols = int(T.ColWidths.size()), rows = int(T.RowHeights.size());

    FStyle.Name = QStringLiteral("table");
    PushStyle();
    // The class style comes first, so that attributes written in the tag override it.
    ApplyStyleClass(QStringLiteral("table"), FStyle);
    {
        TTokenizer tok(text);
        ParseTableAttributes(LeadingTagAttributes(tok), FStyle, true);
    }
    SelectStyleFont();

    const int S = FStyle.Padding;
    // Border thickness of both sides together; style 6 takes 3 pixels on each side whatever its
    // width. This must agree with shrink below.
    const int B = FStyle.BorderStyle == 6 ? 6 : 2 * FStyle.BorderWidth;
    TRect inner = rect;
    TRect tableRect;
    if (FPass == 1) {
        // Columns, spacing around each of them, one pixel between neighbours, and the border.
        // Columns of 40 and 60 with spacing 2 and border 1 give 100 + 6 + 1 + 2 = 109. LayoutRow
        // places cells by the same rule.
        qint64 G = Sum(T.ColWidths) + qint64(cols + 1) * S + cols - 1 + B;
        const qint64 height = Sum(T.RowHeights) + qint64(rows + 1) * S + rows - 1 + B;
        const qint64 avail = rect.Width();
        int left = rect.Left;
        // Spare width goes to columns without a fixed width. A table wider than the space is not
        // shrunk.
        if (G < avail) {
            int free = 0;
            for (int j = 0; j < cols; ++j)
                free += T.FixedCols[size_t(j)] ? 0 : 1;
            qint64 diff = avail - G;
            for (int j = 0; j < cols && free > 0; ++j) {
                if (T.FixedCols[size_t(j)])
                    continue;
                // Dividing by the columns still to be served leaves no remainder over: 10 spare
                // pixels for three columns become 3, 3 and 4.
                const qint64 add = diff / free;
                T.ColWidths[size_t(j)] = ClampCoord(T.ColWidths[size_t(j)] + add);
                diff -= add;
                --free;
                G += add;
            }
        }
        // Still narrower only when no column could grow; then the alignment moves the table, 1 to
        // the middle and 2 to the right.
        if (G < avail) {
            if (FStyle.HAlign == 1)
                left = ClampCoord(left + (avail - G) / 2);
            else if (FStyle.HAlign == 2)
                left = ClampCoord(left + avail - G);
        }
        tableRect = TRect{left, rect.Top, ClampCoord(left + G), ClampCoord(rect.Top + height)};
        // The background is painted before the border and the cells so that they stay on top. An
        // image is used only when there is no fill effect.
        if (FStyle.BackEffect >= 0) {
            m_gdi.FillRectEffect(*m_painter, FStyle.BackEffect, tableRect.ToQRect(), FStyle.BackColor,
                                 FStyle.BackMidColor, FStyle.BackEndColor, 5, 0, eeVisible);
            TDrawnItem item;
            item.kind = TDrawnItem::Fill;
            item.rect = tableRect.ToQRect();
            item.effect = FStyle.BackEffect;
            item.color = FStyle.BackColor;
            item.color2 = FStyle.BackEndColor;
            Record(std::move(item));
        } else if (!FStyle.BackImage.isEmpty()) {
            DrawBackImage(tableRect, FStyle.BackImage);
        }
        if (FStyle.BorderWidth > 0) {
            TqvBorderStyle border;
            border.LeftTopColor = FEnabled ? FStyle.BorderLightColor : FDisabledColor;
            border.RightBottomColor = FEnabled ? FStyle.BorderDarkColor : FDisabledColor;
            border.Style = FStyle.BorderStyle;
            border.Width = FStyle.BorderWidth;
            m_gdi.DrawBorder(*m_painter, tableRect.ToQRect(), border);
            TDrawnItem item;
            item.kind = TDrawnItem::Border;
            item.rect = tableRect.ToQRect();
            item.color = border.LeftTopColor;
            item.color2 = border.RightBottomColor;
            item.style = border.Style;
            item.width = border.Width;
            // All four sides, in the bit values LayoutCell uses: 1 left, 2 top, 4 right, 8 bottom.
            item.sides = 15;
            Record(std::move(item));
        }
        const int shrink = FStyle.BorderStyle == 6 ? 3 : FStyle.BorderWidth;
        inner =
            TRect{tableRect.Left + shrink, tableRect.Top + shrink, tableRect.Right - shrink, tableRect.Bottom - shrink};
    }

    if (cols > 0 && rows > 0) {
        // Offsets of the columns and rows: the sums of the widths and heights before each.
        std::vector<qint64> colOffsets(size_t(cols) + 1, 0), rowOffsets(size_t(rows) + 1, 0);
        for (int j = 0; j < cols; ++j)
            colOffsets[size_t(j) + 1] = colOffsets[size_t(j)] + T.ColWidths[size_t(j)];
        for (int r = 0; r < rows; ++r)
            rowOffsets[size_t(r) + 1] = rowOffsets[size_t(r)] + T.RowHeights[size_t(r)];
        const int n = int(text.size());
        int pos = 0;
        for (int i = 0; i < rows && pos < n; ++i) {
            int p = pos;
            // The grid may hold fewer rows than the text because of the limits above, or the text
            // may run out first; either one ends the loop.
            if (!FindTag(text, p, u"tr"))
                break;
            const int end = FindRowEnd(text, p);
            LayoutRow(text.mid(p, end - p), inner, T, i, depth, colOffsets, rowOffsets);
            pos = std::max(end + 5, p + 1);
        }
    }

    QSize result;
    if (FPass == 0) {
        ComputeGridSizes(T);
        // The same formula as in the drawing pass; the two must be changed together, or the space
        // reserved would differ from the space drawn.
        const qint64 w = Sum(T.ColWidths) + qint64(cols + 1) * S + cols - 1 + B;
        const qint64 h = Sum(T.RowHeights) + qint64(rows + 1) * S + rows - 1 + B;
        result = QSize(Clamp(w, 0, kMaxCoord), Clamp(h, 0, kMaxCoord));
    } else {
        result = QSize(std::max(0, tableRect.Width()), std::max(0, tableRect.Height()));
    }
    // In pass 0 this keeps the measured grid for the drawing pass.
    if (size_t(tableIndex) < FTables.size())
        FTables[size_t(tableIndex)] = std::move(T);

    FStyle.Name = QStringLiteral("table");
    if (PopStyle())
        SelectStyleFont();
    return result;
}

// Assigns the row's cells to free grid slots and lays each one out. Pass 0 fills in the slots and
// marks those covered by spans; pass 1 follows the same marks, so each cell gets its measured slot
// again.
void TqvHtmlDrawer::LayoutRow(const QString &rowText, TRect inner, _Struct_Table &T, int r, int depth,
                              const std::vector<qint64> &colOffsets, const std::vector<qint64> &rowOffsets)
{
    FStyle.Name = QStringLiteral("tr");
    PushStyle();
    ApplyStyleClass(QStringLiteral("tr"), FStyle);
    {
        TTokenizer tok(rowText);
        ParseTableAttributes(LeadingTagAttributes(tok), FStyle, false);
    }
    SelectStyleFont();
    FBorderStyle = TqvBorderStyle();

    const int cols = int(T.ColWidths.size()), rows = int(T.RowHeights.size());
    const qint64 S = FStyle.Padding;
    TCachedFind cells(rowText, u"td"), rowEnds(rowText, u"/tr");
    int j = 0;
    int pos = 0;
    for (;;) {
        const int d = cells.Find(pos), e = rowEnds.Find(pos);
        if (d < 0 || (e >= 0 && e < d))
            break;
        const int cellEnd = std::max(FindCellEnd(rowText, d), d + 1);
        // Skips slots taken by a span, such as a cell reaching down from a row above.
        while (j < cols && T.Rows[size_t(r)][size_t(j)].ColSpan < 0)
            ++j;
        if (j >= cols) {
            // No slot left in the row: the cell is not shown.
            pos = cellEnd;
            continue;
        }
        // Refers to LayoutTable's own copy of the grid, so it stays valid while nested tables
        // resize FTables.
        _Struct_Cell &cell = T.Rows[size_t(r)][size_t(j)];
        TRect cellRect;
        if (FPass == 1) {
            // A span may reach past the grid, and the offset lookups below must stay inside their
            // arrays.
            const int cs = std::clamp(cell.ColSpan, 1, cols - j);
            const int rs = std::clamp(cell.RowSpan, 1, rows - r);
            // Each earlier column adds its width, one spacing and one pixel. With widths 40 and 60
            // and spacing 2, column 1 starts 2 + 40 + 3 = 45 pixels into the inner area; a cell
            // over both columns is 40 + 60 + 3 wide.
            const qint64 left = inner.Left + S + colOffsets[size_t(j)] + qint64(j) * (S + 1);
            const qint64 right = left + (colOffsets[size_t(j + cs)] - colOffsets[size_t(j)]) + (S + 1) * (cs - 1);
            const qint64 top = inner.Top + S + rowOffsets[size_t(r)] + qint64(r) * (S + 1);
            const qint64 bottom = top + (rowOffsets[size_t(r + rs)] - rowOffsets[size_t(r)]) + (S + 1) * (rs - 1);
            cellRect = TRect{ClampCoord(left), ClampCoord(top), ClampCoord(right), ClampCoord(bottom)};
        }
        // Set again for each cell, since a nested table in the previous one resets FBorderStyle.
        FBorderStyle.Left = FBorderStyle.Top = FBorderStyle.Right = FBorderStyle.Bottom = true;
        // With collapsed borders a cell draws only its right and bottom lines, and not those in
        // the last column or row, so neighbours do not draw a line twice.
        if (FStyle.BorderCollapse) {
            FBorderStyle.Left = false;
            FBorderStyle.Top = false;
            FBorderStyle.Bottom = r != rows - 1;
            FBorderStyle.Right = j != cols - 1;
        }
        LayoutCell(rowText.mid(d, cellEnd - d), cellRect, cell, depth);
        // Must follow LayoutCell, which reads the spans. A 2 by 2 cell in slot 0,0 marks the slots
        // 0,1 and 1,0 and 1,1 as covered.
        if (FPass == 0) {
            const int lastRow = std::min(rows, r + std::max(cell.RowSpan, 1));
            const int lastCol = std::min(cols, j + std::max(cell.ColSpan, 1));
            for (int rr = r; rr < lastRow; ++rr)
                for (int jj = j; jj < lastCol; ++jj)
                    if (rr != r || jj != j) {
                        T.Rows[size_t(rr)][size_t(jj)].ColSpan = -1;
                        T.Rows[size_t(rr)][size_t(jj)].RowSpan = -1;
                    }
        }
        j += std::max(cell.ColSpan, 1);
        pos = cellEnd;
    }

    FStyle.Name = QStringLiteral("tr");
    if (PopStyle())
        SelectStyleFont();
}

// In pass 0 measures the content and fills in the cell's spans and sizes; in pass 1 paints
// background and border inside rect and then draws the content. Text and nested tables are stacked
// from top to bottom.
void TqvHtmlDrawer::LayoutCell(const QString &cellText, TRect rect, _Struct_Cell &cell, int depth)
{
    if (FPass == 0) {
        cell.ContentWidth = 0;
        cell.ContentHeight = 0;
    }
    FStyle.Name = QStringLiteral("td");
    PushStyle();
    ApplyStyleClass(QStringLiteral("td"), FStyle);
    TTokenizer tok(cellText);
    {
        // Size is not inherited: a width given for the table or row would otherwise count as the
        // width of each cell.
        FStyle.Width = 0;
        FStyle.Height = 0;
        const QSize spans = ParseTableAttributes(LeadingTagAttributes(tok), FStyle, false);
        if (FPass == 0) {
            cell.ColSpan = std::max(1, spans.width());
            cell.RowSpan = std::max(1, spans.height());
        }
    }
    const int margin = FStyle.Margin + FStyle.BorderWidth;
    TRect area;
    if (FPass == 0) {
        cell.ContentWidth = FStyle.Width;
        // A column with a fixed cell does not take part when LayoutTable hands out spare width.
        cell.FixedWidth = FStyle.Width > 0 ? 1 : 0;
        area = TRect{rect.Left, rect.Top, rect.Left + FStyle.Width, rect.Top};
    } else {
        if (FStyle.BackEffect >= 0) {
            m_gdi.FillRectEffect(*m_painter, FStyle.BackEffect, rect.ToQRect(), FStyle.BackColor, FStyle.BackMidColor,
                                 FStyle.BackEndColor, 5, 0, eeVisible);
            TDrawnItem item;
            item.kind = TDrawnItem::Fill;
            item.rect = rect.ToQRect();
            item.effect = FStyle.BackEffect;
            item.color = FStyle.BackColor;
            item.color2 = FStyle.BackEndColor;
            Record(std::move(item));
        }
        // Dark and light are swapped compared with the table's border, so cells look sunken where
        // the table looks raised.
        FBorderStyle.LeftTopColor = FEnabled ? FStyle.BorderDarkColor : FDisabledColor;
        FBorderStyle.RightBottomColor = FEnabled ? FStyle.BorderLightColor : FDisabledColor;
        FBorderStyle.Style = FStyle.BorderStyle;
        if (FBorderStyle.Style != 0) {
            m_gdi.DrawBorder(*m_painter, rect.ToQRect(), FBorderStyle);
            TDrawnItem item;
            item.kind = TDrawnItem::Border;
            item.rect = rect.ToQRect();
            item.color = FBorderStyle.LeftTopColor;
            item.color2 = FBorderStyle.RightBottomColor;
            item.style = FBorderStyle.Style;
            item.width = FBorderStyle.Width;
            item.sides = (FBorderStyle.Left ? 1 : 0) | (FBorderStyle.Top ? 2 : 0) | (FBorderStyle.Right ? 4 : 0) |
                         (FBorderStyle.Bottom ? 8 : 0);
            Record(std::move(item));
        }
        area = TRect{rect.Left + margin, rect.Top + margin, rect.Right - margin, rect.Bottom - margin};
        // Uses the content height from pass 0. With 50 pixels available and 20 used, middle
        // alignment moves the content down by 15 and bottom alignment by 30.
        const int freeHeight = area.Height() - cell.ContentHeight;
        if (FStyle.VAlign == 1)
            area.Top = ClampCoord(area.Top + qint64(freeHeight) / 2);
        else if (FStyle.VAlign == 2)
            area.Top = ClampCoord(qint64(area.Bottom) - cell.ContentHeight);
    }

    const int n = int(cellText.size());
    int pos = tok.Pos;
    TCachedFind ends(cellText, u"/td"), tables(cellText, u"table");
    // Books one finished piece: the next one starts below it, the widest piece sets the content
    // width and the heights add up.
    auto account = [&](QSize s) {
        AddY(area.Top, s.height());
        if (FPass == 0) {
            cell.ContentWidth = std::max(cell.ContentWidth, s.width());
            cell.ContentHeight = ClampCoord(qint64(cell.ContentHeight) + s.height());
        }
    };
    while (pos < n) {
        const int e = ends.Find(pos);
        // The first "</td" may belong to a nested table, but that table opens before it and is
        // therefore handled first; the cell's own end is found once the tables are passed.
        const int t = tables.Find(pos, e >= 0 ? e : n);
        if (t >= 0) {
            if (t > pos)
                account(LayoutFlow(cellText.mid(pos, t - pos), area));
            const int tableEnd = FindTableEnd(cellText, t);
            // The nested text stops before its "</table", so that end tag begins the next stretch
            // of running text.
            account(LayoutTable(cellText.mid(t, tableEnd - t), area, depth + 1));
            if (tableEnd <= pos)
                break;
            pos = tableEnd;
        } else {
            const int end = e >= 0 ? e : n;
            if (end > pos)
                account(LayoutFlow(cellText.mid(pos, end - pos), area));
            break;
        }
    }

    if (FPass == 0) {
        // Declared width and height are minimums, and the margin is added on both sides: width 50
        // with content 30 and margin 3 gives 56. This must happen before PopStyle, while FStyle
        // still belongs to the cell.
        cell.Width = ClampCoord(qint64(std::max(FStyle.Width, cell.ContentWidth)) + 2 * qint64(margin));
        cell.Height = ClampCoord(qint64(std::max(FStyle.Height, cell.ContentHeight)) + 2 * qint64(margin));
    }
    FStyle.Name = QStringLiteral("td");
    if (PopStyle())
        SelectStyleFont();
}
