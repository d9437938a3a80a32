/*
 * Turns a report's bands and data table into pages and paints them. A Layouter first unrolls the
 * bands into a flat list of steps, one per printing of a band, and then fills a page per call,
 * moving a band that does not fit to the next page and keeping the running sums in step. Placed
 * bands hold resolved texts and heights but still point to the report's bands, so these must stay
 * unchanged until ResetLayout. DrawPage paints a finished page at any scale, working in tenths of
 * a millimetre. Measuring and drawing have to use the same fonts, widths and wrapping rules, or
 * texts would overrun their bands.
 */
#include "reports/UqvReport.h"

#include "core/Uqvappbase.h"
#include "reports/UqvLayoutDevice.h"
#include "reports/Uqvreportmgr.h"

#include <QAbstractTextDocumentLayout>
#include <QDateTime>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>
#include <map>

namespace {

constexpr double kUnitsPerMm = 10.0; // layout units: 0.1 mm

QTextOption WrapOption(Qt::Alignment align)
{
    // The vertical flags are dropped: wrapped text always starts at the top of its rectangle.
    QTextOption o(align & Qt::AlignHorizontal_Mask);
    // A word longer than the line is broken inside, so text without spaces does not run out of its
    // column.
    o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return o;
}

// Height in layout units of a wrapped text in the given width.
double WrappedHeight(const QString &text, const QFont &font, double width)
{
    // Stacks the lines exactly as DrawWrapped does, so the measured height is the drawn one.
    // Alignment moves lines sideways but does not change where they break, so left is good enough
    // here.
    QTextLayout layout(text, font);
    layout.setTextOption(WrapOption(Qt::AlignLeft));
    layout.setCacheEnabled(true);
    double h = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, h));
        h += line.height();
    }
    layout.endLayout();
    return h;
}

void DrawWrapped(QPainter &p, const QString &text, const QFont &font, const QRectF &rect, Qt::Alignment align)
{
    // The lines are laid out from 0 and then moved to the rectangle's corner; its height is not
    // used, as the layout has already stretched the band to fit.
    QTextLayout layout(text, font);
    layout.setTextOption(WrapOption(align));
    double h = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(rect.width());
        line.setPosition(QPointF(0, h));
        h += line.height();
    }
    layout.endLayout();
    p.save();
    p.setFont(font);
    layout.draw(&p, rect.topLeft());
    p.restore();
}

// Where a document part that may run up to `limit` (document units) ends: at the top of the first line
// that does not end by then, so that no line is cut and none prints on both pages; `limit` when no line
// starts between `from` and `limit`.
double RichBreak(QTextDocument *doc, double from, double limit)
{
    double cut = limit;
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QRectF r = layout->blockBoundingRect(b);
        QTextLayout *tl = b.layout();
        if (!tl)
            continue;
        for (int i = 0; i < tl->lineCount(); ++i) {
            const QTextLine line = tl->lineAt(i);
            const double top = r.top() + line.y();
            // With lines of 40 units, from 0 and limit 100, the line at 80 would end at 120, so
            // the part ends at 80. A line starting at `from` itself is passed over, since cutting
            // there would make an empty part.
            if (top + line.height() > limit && top > from && top < cut)
                cut = top;
        }
    }
    return cut;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
int TqvRptTable::ColumnIndex(const QString &name) const
{
    // Case is ignored and the first match wins; -1 means that there is no such column.
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// An unknown column or a row outside the table gives an invalid value. The layout relies on this
// and passes row -1 where there is no row. Each row must have a cell for every column.
QVariant TqvRptTable::Value(int row, const QString &name) const
{
    const int c = ColumnIndex(name);
    if (c < 0 || row < 0 || row >= static_cast<int>(rows.size()))
        return QVariant();
    return rows[row][c];
}

TqvRptItem &TqvRptBand::Add(TqvItemKind kind, const QRectF &rect, const QString &text)
{
    TqvRptItem item;
    item.kind = kind;
    item.rect = rect;
    item.text = text;
    items.push_back(std::move(item));
    return items.back();
}

// Null prints as nothing and floating-point numbers get two decimals, so 3.5 becomes 3.50;
// integers and texts pass unchanged.
QString RptDefaultText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (value.typeId() == QMetaType::QDateTime)
        return QvDateTimeText(value.toDateTime());
    if (value.typeId() == QMetaType::QDate)
        return QvDateText(value.toDate());
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return QString::number(value.toDouble(), 'f', 2);
    return value.toString();
}

QFont RptFont(const QString &family, double pt, bool bold)
{
    RptEnsureFonts();
    QFont f(family);
    // The size is set in pixels, which are layout units here, so it does not depend on the
    // device's resolution: 10 pt are 35.28 units, rounded to 35, or 3.5 mm. A pixel size must be
    // above 0, hence the lower bound of 1.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(pt * 25.4 / 72.0 * kUnitsPerMm))));
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferNoShaping); // as RptTextFont: every glyph has its text in a PDF
    return f;
}

// ---------------------------------------------------------------------------------------------------------
// The layout state: the bands in print order as steps, a cursor into them, and the running sums.
struct TqvReport::Layouter {
    struct Step {
        // Null for a step that just runs its action and prints nothing.
        const TqvRptBand *band;
        const TqvRptTable *table;
        int row;
        int depth;      // 0 for a band, 1.. for its children
        int action = 0; // 1: add the master row to the sums first; 2: start a sub-detail; 3: add a sub row;
                        // 4: start the group of `level`
        int level = -1; // group level of group bands
        bool subFooter = false;
    };
    TqvReport &r;
    std::vector<Step> steps;
    size_t cursor = 0;
    // Above 0 only while a document is being continued on a further page; it then also keeps the
    // step's action from running a second time.
    double richOffset = 0; // of the rich-text band at the cursor, mm
    // Tells for each depth whether the latest band there printed, so children can follow their
    // parent. The 16 entries limit nesting to depth 15.
    std::vector<bool> printedAtDepth = std::vector<bool>(16, true);
    std::vector<const TqvRptBand *> groupHeaders, groupFooters;
    std::vector<const TqvRptBand *> pageHeaders, columnHeaders, pageFooters;
    // The sum arrays share the index of this list; groupSums has one such array per group level.
    QStringList sumColumns;
    std::vector<double> reportSums, pageSums, subSums;
    std::vector<std::vector<double>> groupSums;
    int reportCount = 0, pageCount = 0, subCount = 0;
    std::vector<int> groupCounts;
    int masterRows = 0, masterDone = 0;
    QDateTime printTime;
    bool firstPage = true;

    explicit Layouter(TqvReport &report) : r(report) { Build(); }

    void AddBand(const TqvRptBand &band, const TqvRptTable *table, int row, int depth, int action = 0, int level = -1,
                 bool subFooter = false)
    {
        // The band comes first and its children right after it, each with the same row. The
        // children get action 0, so a row is not added to the sums once more for each child.
        steps.push_back({&band, table, row, depth, action, level, subFooter});
        for (const TqvRptBand &c : band.children)
            AddBand(c, table, row, depth + 1, 0, level, subFooter);
    }

    void CollectSums(const TqvRptBand &b)
    {
        // Has to see all bands before the sum arrays are sized, including the headers and footers
        // of sub-details, which are not part of the children.
        for (const TqvRptItem &it : b.items)
            if (it.kind == TqvItemKind::Sum && !sumColumns.contains(it.text, Qt::CaseInsensitive))
                sumColumns << it.text;
        for (const TqvRptBand &c : b.children)
            CollectSums(c);
        if (b.subHeader)
            CollectSums(*b.subHeader);
        if (b.subFooter)
            CollectSums(*b.subFooter);
    }

    void Build()
    {
        const TqvRptTable *t = r.table.get();
        masterRows = t ? static_cast<int>(t->rows.size()) : 0;
        std::vector<const TqvRptBand *> titles, details, subs, summaries;
        // Kinds decide the print order; the order in the report's list matters just among bands of
        // one kind. The pointers collected here lead into that list, so it must not change while
        // the layout runs.
        for (const TqvRptBand &b : r.bands) {
            CollectSums(b);
            switch (b.kind) {
            case TqvBandKind::Title:
                titles.push_back(&b);
                break;
            case TqvBandKind::PageHeader:
                pageHeaders.push_back(&b);
                break;
            case TqvBandKind::ColumnHeader:
                columnHeaders.push_back(&b);
                break;
            case TqvBandKind::GroupHeader:
                groupHeaders.push_back(&b);
                break;
            case TqvBandKind::GroupFooter:
                groupFooters.push_back(&b);
                break;
            case TqvBandKind::Detail:
                details.push_back(&b);
                break;
            case TqvBandKind::SubDetail:
                subs.push_back(&b);
                break;
            case TqvBandKind::Summary:
                summaries.push_back(&b);
                break;
            case TqvBandKind::PageFooter:
                pageFooters.push_back(&b);
                break;
            // A child prints through its parent's list of children; standing alone among the bands
            // it gets no step.
            case TqvBandKind::Child:
                break;
            }
        }
        const int n = sumColumns.size();
        reportSums.assign(n, 0);
        pageSums.assign(n, 0);
        subSums.assign(n, 0);
        groupSums.assign(groupHeaders.size(), std::vector<double>(n, 0));
        groupCounts.assign(groupHeaders.size(), 0);

        // Titles and column headers can show fields of the first row; with no rows, -1 leaves
        // their fields empty.
        const int row0 = masterRows > 0 ? 0 : -1;
        for (const TqvRptBand *b : titles)
            AddBand(*b, t, row0, 0);
        // These steps are for the first page. On later pages NextPage places the column headers
        // itself.
        for (const TqvRptBand *b : columnHeaders)
            AddBand(*b, t, row0, 0);
        steps.reserve(steps.size() + static_cast<size_t>(masterRows) * (details.size() + 1));
        auto key = [&](int row, int level) { return t->Value(row, groupHeaders[level]->groupColumn); };
        // Looks for a footer with the same group column first and otherwise takes the one at the
        // same position; a level may have none.
        auto footerOf = [&](int level) -> const TqvRptBand * {
            const QString &col = groupHeaders[level]->groupColumn;
            for (const TqvRptBand *f : groupFooters)
                if (f->groupColumn.compare(col, Qt::CaseInsensitive) == 0)
                    return f;
            return level < static_cast<int>(groupFooters.size()) ? groupFooters[level] : nullptr;
        };
        const int levels = static_cast<int>(groupHeaders.size());
        auto addSubs = [&]() {
            for (const TqvRptBand *s : subs) {
                const TqvRptTable *st = s->subTable.get();
                // The band is needed just for the push and is cleared on the next line; what
                // remains is the reset of the sub sums, which has to come before the first sub
                // row.
                steps.push_back({s, st, -1, 0, 2, -1, false});
                steps.back().band = nullptr; // marker: start of the sub-detail, prints nothing
                if (s->subHeader)
                    AddBand(*s->subHeader, st, -1, 0, 0, -1, true);
                const int count = st ? static_cast<int>(st->rows.size()) : 0;
                for (int i = 0; i < count; ++i)
                    AddBand(*s, st, i, 0, 3);
                // The footer reads fields from the last sub row, or from none when the table is
                // empty, and takes its sums from the sub-detail.
                if (s->subFooter)
                    AddBand(*s->subFooter, st, count - 1, 0, 0, -1, true);
            }
        };
        for (int row = 0; row < masterRows; ++row) {
            // Finds the outermost level whose value differs from the row before; all levels inside
            // it restart too. With two levels and rows (A,1), (A,2), (B,2), the second row
            // restarts level 1, and the third restarts levels 0 and 1 although its inner value is
            // the same.
            int changed = levels;
            if (row == 0)
                changed = 0;
            else
                for (int l = 0; l < levels; ++l)
                    if (key(row, l) != key(row - 1, l)) {
                        changed = l;
                        break;
                    }
            // Footers close from the inside out and get the previous row, the last one of the
            // ending group.
            if (row > 0)
                for (int l = levels - 1; l >= changed; --l)
                    if (const TqvRptBand *f = footerOf(l))
                        AddBand(*f, t, row - 1, 0, 0, l);
            // Headers open from the outside in. Their reset comes before the row's own step, so
            // the first row of a group is counted in it.
            for (int l = changed; l < levels; ++l)
                AddBand(*groupHeaders[l], t, row, 0, 4, l);
            // A report without detail bands still needs its rows in the totals, so a step without
            // a band adds them.
            if (details.empty()) {
                steps.push_back({nullptr, t, row, 0, 1, -1, false});
            } else {
                // Several detail bands may print one row, but just the first adds it to the sums.
                for (size_t d = 0; d < details.size(); ++d)
                    AddBand(*details[d], t, row, 0, d == 0 ? 1 : 0);
            }
            addSubs();
        }
        // No further row follows to close the last groups, so their footers are added here.
        if (masterRows > 0)
            for (int l = levels - 1; l >= 0; --l)
                if (const TqvRptBand *f = footerOf(l))
                    AddBand(*f, t, masterRows - 1, 0, 0, l);
        // Without master rows the sub-details are printed once on their own; otherwise they follow
        // each row.
        if (masterRows == 0)
            addSubs();
        for (const TqvRptBand *b : summaries)
            AddBand(*b, t, masterRows - 1, 0);
        // Taken once, so all pages carry the same time.
        printTime = r.PrintTimeSource ? r.PrintTimeSource() : QDateTime::currentDateTime();
    }

    void Accumulate(const TqvRptTable *t, int row, std::vector<double> *targets[], int targetCount)
    {
        if (!t)
            return;
        for (int i = 0; i < sumColumns.size(); ++i) {
            const int c = t->ColumnIndex(sumColumns[i]);
            if (c < 0)
                continue;
            // The row is used unchecked and must exist. A cell that is not a number counts as 0.
            const double v = t->rows[row][c].toDouble();
            for (int k = 0; k < targetCount; ++k)
                (*targets[k])[i] += v;
        }
    }

    void RunAction(const Step &s)
    {
        switch (s.action) {
        case 1: {
            // A master row goes to the report, the page and every open group at once; UndoAction
            // has to mirror this list exactly.
            std::vector<std::vector<double> *> targets = {&reportSums, &pageSums};
            for (auto &g : groupSums)
                targets.push_back(&g);
            Accumulate(s.table, s.row, targets.data(), static_cast<int>(targets.size()));
            ++reportCount;
            ++pageCount;
            for (int &c : groupCounts)
                ++c;
            // Serves the progress display.
            ++masterDone;
            break;
        }
        case 2:
            std::fill(subSums.begin(), subSums.end(), 0);
            subCount = 0;
            break;
        case 3: {
            std::vector<double> *targets[] = {&subSums};
            Accumulate(s.table, s.row, targets, 1);
            ++subCount;
            break;
        }
        case 4:
            std::fill(groupSums[s.level].begin(), groupSums[s.level].end(), 0);
            groupCounts[s.level] = 0;
            break;
        default:
            break;
        }
    }

    // Resolves the texts of one printing of a band; false when its hook leaves it out.
    bool Resolve(const TqvRptBand &band, const TqvRptTable *t, int row, int level, bool subFooter, int pageNo,
                 TqvPlacedBand &out)
    {
        TqvBandPrint bp;
        bp.table = t;
        bp.row = row;
        // Sized before the hook runs, so that it can hide or colour items by their index.
        bp.hidden.assign(band.items.size(), false);
        bp.color.assign(band.items.size(), QColor());
        if (band.beforePrint)
            band.beforePrint(bp);
        // A band left out leaves `out` untouched and takes no height; its children are then
        // skipped by the caller.
        if (!bp.print)
            return false;
        out.band = &band;
        out.hidden = std::move(bp.hidden);
        out.colors = std::move(bp.color);
        out.texts.resize(band.items.size());
        out.values.resize(band.items.size());
        for (size_t i = 0; i < band.items.size(); ++i) {
            const TqvRptItem &it = band.items[i];
            QVariant value;
            QString text;
            switch (it.kind) {
            case TqvItemKind::Label:
                text = it.text;
                break;
            case TqvItemKind::Field:
                value = t ? t->Value(row, it.text) : QVariant();
                text = it.format ? it.format(value) : RptDefaultText(value);
                break;
            // The place of the item decides the range: sub-detail, group, page or, in any other
            // band, the report so far. In a detail band it is therefore a running total: rows of
            // 100 and 50 print 100.00 and 150.00.
            case TqvItemKind::Sum: {
                const int c = sumColumns.indexOf(it.text);
                double v = 0;
                if (subFooter)
                    v = subSums[c];
                else if (band.kind == TqvBandKind::GroupFooter && level >= 0)
                    v = groupSums[level][c];
                else if (band.kind == TqvBandKind::PageFooter)
                    v = pageSums[c];
                else
                    v = reportSums[c];
                value = v;
                text = it.format ? it.format(value) : QString::number(v, 'f', 2);
                break;
            }
            case TqvItemKind::Count: {
                // Follows the same choice as the sums above.
                const int v = subFooter                                             ? subCount
                              : band.kind == TqvBandKind::GroupFooter && level >= 0 ? groupCounts[level]
                              : band.kind == TqvBandKind::PageFooter                ? pageCount
                                                                                    : reportCount;
                value = v;
                text = QString::number(v);
                break;
            }
            case TqvItemKind::PageNumber:
                value = pageNo;
                text = QString::number(pageNo);
                break;
            case TqvItemKind::PageCount:
                break; // drawn with the count known then
            case TqvItemKind::PrintTime:
                text = QvDateTimeText(printTime);
                break;
            default:
                break;
            }
            out.texts[i] = it.prefix + text;
            out.values[i] = value;
        }
        // Comes last, because the height depends on the resolved texts and on what the hook has
        // hidden.
        out.height = Height(band, out);
        return true;
    }

    double Height(const TqvRptBand &band, const TqvPlacedBand &placed) const
    {
        // The set height is a minimum. An item at 0.5 mm whose text wraps to 8 mm needs 9 mm with
        // the gap below, so a band of 6 mm grows to 9. Items without wordWrap do not stretch the
        // band.
        double h = band.height;
        for (size_t i = 0; i < band.items.size(); ++i) {
            const TqvRptItem &it = band.items[i];
            if (!it.wordWrap || placed.hidden[i])
                continue;
            const QFont f = RptFont(it.fontFamily, it.fontPt, it.bold);
            const double th = WrappedHeight(placed.texts[i], f, it.rect.width() * kUnitsPerMm) / kUnitsPerMm;
            h = std::max(h, it.rect.top() + th + 0.5);
        }
        if (band.richText) {
            // The layout device has to be set before measuring, or the document's size would not
            // be in tenths of a millimetre.
            RptPrepareDocument(band.richText.get());
            band.richText->setTextWidth(BandWidth() * kUnitsPerMm - band.richLeft * kUnitsPerMm);
            h = std::max(h, band.richText->size().height() / kUnitsPerMm);
        }
        return h;
    }

    double BandWidth() const
    {
        // DrawPage computes its width the same way; if the two differed, documents would wrap for
        // another width than the one they are drawn in.
        const QMarginsF m = r.page.margins(QPageLayout::Millimeter);
        return r.PageSizeMm().width() - m.left() - m.right();
    }

    // Places the page-level bands of `list` at y; returns the new y.
    double PlaceFixed(TqvRptPage &page, const std::vector<const TqvRptBand *> &list, double y, int pageNo)
    {
        for (const TqvRptBand *b : list) {
            std::vector<std::pair<const TqvRptBand *, int>> chain;
            // The band and its children are walked parent first; a child whose parent did not
            // print is marked as not printed itself, so deeper levels drop out too.
            Chain(*b, 0, chain);
            std::vector<bool> printed(16, true);
            for (auto &[band, depth] : chain) {
                if (depth > 0 && !printed[depth - 1]) {
                    printed[depth] = false;
                    continue;
                }
                TqvPlacedBand pb;
                // Page-level bands get row -1, so their fields are empty here; fixed texts, sums
                // and page numbers work.
                printed[depth] = Resolve(*band, r.table.get(), -1, -1, false, pageNo, pb);
                if (!printed[depth])
                    continue;
                pb.top = y;
                y += pb.height;
                page.bands.push_back(std::move(pb));
            }
        }
        return y;
    }

    static void Chain(const TqvRptBand &b, int depth, std::vector<std::pair<const TqvRptBand *, int>> &out)
    {
        out.push_back({&b, depth});
        for (const TqvRptBand &c : b.children)
            Chain(c, depth + 1, out);
    }

    double FixedHeight(const std::vector<const TqvRptBand *> &list) const
    {
        // Adds the set heights, children included, before any text is known. A footer that grows
        // by wrapping would need more than is kept free, and one that its hook leaves out still
        // has its room reserved.
        double h = 0;
        for (const TqvRptBand *b : list) {
            std::vector<std::pair<const TqvRptBand *, int>> chain;
            Chain(*b, 0, chain);
            for (auto &c : chain)
                h += c.first->height;
        }
        return h;
    }

    bool NextPage()
    {
        // The first call always makes a page, so a report without any steps still gets one with
        // its header and footer.
        if (cursor >= steps.size() && !firstPage)
            return false;
        const int pageNo = static_cast<int>(r.m_pages.size()) + 1;
        const QMarginsF m = r.page.margins(QPageLayout::Millimeter);
        const double pageLength = r.PageSizeMm().height();
        // The lowest point for body bands: on a 297 mm page with a 15 mm margin and an 8 mm footer
        // it is 274.
        const double limit = pageLength - m.bottom() - FixedHeight(pageFooters);
        TqvRptPage page;
        // The page sums start anew before the header is placed, while report and group sums run on
        // across pages.
        std::fill(pageSums.begin(), pageSums.end(), 0);
        pageCount = 0;
        double y = PlaceFixed(page, pageHeaders, m.top(), pageNo);
        if (!firstPage)
            y = PlaceFixed(page, columnHeaders, y, pageNo);
        const double bodyTop = y;
        firstPage = false;
        bool placedAny = false;
        while (cursor < steps.size()) {
            const Step &s = steps[cursor];
            if (!s.band) {
                RunAction(s);
                ++cursor;
                continue;
            }
            // Marking the skipped child as not printed passes the decision on to its own children.
            if (s.depth > 0 && !printedAtDepth[s.depth - 1]) {
                printedAtDepth[s.depth] = false;
                ++cursor;
                continue;
            }
            // Sums of a master row include it when its first detail band prints; a hook sees them then.
            TqvPlacedBand pb;
            // A document continued from the page before has already run its action.
            if (s.action != 0 && richOffset == 0)
                RunAction(s);
            const bool print = Resolve(*s.band, s.table, s.row, s.level, s.subFooter, pageNo, pb);
            printedAtDepth[s.depth] = print;
            if (!print) {
                ++cursor;
                continue;
            }
            const double available = limit - y;
            if (s.band->richText) {
                // pb.height is the height of the whole document, so the part already printed is
                // taken off.
                const double remaining = pb.height - richOffset;
                if (remaining > available) {
                    // Print what fits, up to the last whole line, and go on on the next page.
                    const double cut = RichBreak(s.band->richText.get(), richOffset * kUnitsPerMm,
                                                 (richOffset + available) * kUnitsPerMm) /
                                       kUnitsPerMm;
                    // Less than a millimetre is not worth starting on a page that already holds
                    // something, so the band moves on as a whole.
                    if (cut - richOffset < 1.0 && placedAny) {
                        UndoAction(s);
                        break;
                    }
                    pb.top = y;
                    pb.richOffset = richOffset;
                    // At least 1 mm is used up each time, so a document always advances and the
                    // layout cannot repeat forever. Of a 100 mm memo with 40 mm left and a line
                    // break at 38, the next page starts at 38 and has 62 to go.
                    pb.height = std::max(cut - richOffset, 1.0);
                    richOffset += pb.height;
                    page.bands.push_back(std::move(pb));
                    placedAny = true;
                    // The cursor stays on this step, so the next page goes on with the same
                    // document.
                    break;
                }
                pb.top = y;
                pb.richOffset = richOffset;
                pb.height = remaining;
                // Back to 0, so that the next step runs its action and starts at its own top.
                richOffset = 0;
            } else {
                // A band taller than an empty page is placed all the same; moving it on would find
                // no more room on the next page and never end.
                if (pb.height > available && (placedAny || y > bodyTop)) {
                    UndoAction(s);
                    break;
                }
                pb.top = y;
            }
            y += pb.height;
            page.bands.push_back(std::move(pb));
            placedAny = true;
            ++cursor;
        }
        // The page footer at the bottom of the page.
        PlaceFixed(page, pageFooters, limit, pageNo);
        r.m_pages.push_back(std::move(page));
        return true;
    }

    // A band that moves to the next page runs its action there again: take it back here.
    void UndoAction(const Step &s)
    {
        switch (s.action) {
        case 1: {
            // Take the row off the sums again; it is added on the next page.
            for (int i = 0; i < sumColumns.size(); ++i) {
                // The same column lookup as in Accumulate, so exactly what was added is taken off.
                // If a row of 80 brought the page sum to 300 and then does not fit, this page's
                // footer shows 220 and the next page begins with 80.
                const int c = s.table ? s.table->ColumnIndex(sumColumns[i]) : -1;
                if (c < 0)
                    continue;
                const double v = s.table->rows[s.row][c].toDouble();
                reportSums[i] -= v;
                pageSums[i] -= v;
                for (auto &g : groupSums)
                    g[i] -= v;
            }
            --reportCount;
            --pageCount;
            for (int &c : groupCounts)
                --c;
            // Keeps the progress from counting the moved row twice.
            --masterDone;
            break;
        }
        case 3: {
            for (int i = 0; i < sumColumns.size(); ++i) {
                const int c = s.table ? s.table->ColumnIndex(sumColumns[i]) : -1;
                if (c >= 0)
                    subSums[i] -= s.table->rows[s.row][c].toDouble();
            }
            // Sub rows touch just the sub sums and their count, so nothing else has to be
            // restored.
            --subCount;
            break;
        }
        default:
            break; // starting a group or sub-detail again resets what is already reset
        }
    }
};

// ---------------------------------------------------------------------------------------------------------
TqvReport::TqvReport()
{
    page = QPageLayout(QPageSize(QSizeF(210, 297), QPageSize::Millimeter), QPageLayout::Portrait,
                       QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    // In full page mode the drawing area covers the whole sheet; the layout and DrawPage apply the
    // margins themselves.
    page.setMode(QPageLayout::FullPageMode);
}

TqvReport::~TqvReport() = default;

TqvRptBand &TqvReport::AddBand(TqvBandKind kind, double height, const QString &name)
{
    TqvRptBand b;
    b.kind = kind;
    b.height = height;
    b.name = name;
    bands.push_back(std::move(b));
    return bands.back();
}

TqvRptBand *TqvReport::FindBand(const QString &name)
{
    // Searches depth first and returns the first band of that name, or null. It is a std::function
    // because the lambda calls itself.
    std::function<TqvRptBand *(TqvRptBand &)> find = [&](TqvRptBand &b) -> TqvRptBand * {
        if (b.name == name)
            return &b;
        for (TqvRptBand &c : b.children)
            if (TqvRptBand *f = find(c))
                return f;
        if (b.subHeader)
            if (TqvRptBand *f = find(*b.subHeader))
                return f;
        if (b.subFooter)
            if (TqvRptBand *f = find(*b.subFooter))
                return f;
        return nullptr;
    };
    for (TqvRptBand &b : bands)
        if (TqvRptBand *f = find(b))
            return f;
    return nullptr;
}

void TqvReport::ApplyPaperMethod()
{
    TqvReportSize paper;
    InitReportPaper(paper);
    // The paper settings are looked up by the report's title, so ReportTitle has to be set before
    // this is called.
    g_ReportMgr.LoadPaper(ReportTitle, paper);
    page = g_ReportMgr.ApplyPaper();
}

QSizeF TqvReport::PageSizeMm() const
{
    // The full sheet in its orientation, margins included; callers subtract them.
    return page.fullRect(QPageLayout::Millimeter).size();
}

// Needed after a change to bands, table or paper: the pages and the layouter hold pointers into
// the bands and heights worked out for the old paper.
void TqvReport::ResetLayout()
{
    m_pages.clear();
    m_done = false;
    m_detailCount = 0;
    m_layouter.reset();
}

// Adds one page per call, so a caller can show the first pages before the rest is laid out. The
// layouter is created on the first call and takes the bands and rows as they are then.
bool TqvReport::LayoutNextPage()
{
    if (m_done)
        return false;
    if (!m_layouter)
        m_layouter = std::make_unique<Layouter>(*this);
    // Also checks the cursor right after a page, so the last page is recognised at once and not by
    // a further call.
    if (!m_layouter->NextPage() || m_layouter->cursor >= m_layouter->steps.size()) {
        m_done = true;
        // Must be copied before the layouter goes, as it owns the counter.
        m_detailCount = m_layouter->reportCount;
        // The steps are no longer needed; the pages hold every text.
        m_layouter.reset();
    }
    return !m_pages.empty();
}

void TqvReport::LayoutAll()
{
    while (!m_done)
        LayoutNextPage();
}

int TqvReport::Progress() const
{
    if (m_done)
        return 100;
    if (!m_layouter || m_layouter->masterRows == 0)
        return 0;
    // Stays at 99 until the layout is done, since summaries or long texts may follow the last row.
    // 37 of 120 rows give 30.
    return std::min(99, m_layouter->masterDone * 100 / m_layouter->masterRows);
}

void TqvReport::DrawPage(int index, QPainter &p, double unitsPerMm) const
{
    const TqvRptPage &pg = m_pages.at(index);
    const QMarginsF m = page.margins(QPageLayout::Millimeter);
    const double width = (PageSizeMm().width() - m.left() - m.right()) * kUnitsPerMm;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // From here on one unit is 0.1 mm. A device with 4 units to the millimetre gets a scale of
    // 0.4.
    p.scale(unitsPerMm / kUnitsPerMm, unitsPerMm / kUnitsPerMm);
    QPen rule(Qt::black);
    rule.setWidthF(2); // 0.2 mm
    for (const TqvPlacedBand &pb : pg.bands) {
        const TqvRptBand &band = *pb.band;
        p.save();
        // Moves the origin to the band's top left corner, so rules and items use coordinates
        // within the band; the restore at the end of the loop undoes it for the next one.
        p.translate(m.left() * kUnitsPerMm, pb.top * kUnitsPerMm);
        const double h = pb.height * kUnitsPerMm;
        // Painted first, so it lies under rules and texts; black printing leaves it out.
        if (band.background.isValid() && !forceBlack)
            p.fillRect(QRectF(0, 0, width, h), band.background);
        p.setPen(rule);
        if (band.ruleTop)
            p.drawLine(QPointF(0, 0), QPointF(width, 0));
        if (band.ruleBottom)
            p.drawLine(QPointF(0, h), QPointF(width, h));
        if (band.frameSides) {
            p.drawLine(QPointF(0, 0), QPointF(0, h));
            p.drawLine(QPointF(width, 0), QPointF(width, h));
        }
        if (band.richText) {
            p.save();
            const double off = pb.richOffset * kUnitsPerMm;
            // Shifts the document up by what earlier pages have printed, so that this part begins
            // at the band's top.
            p.translate(band.richLeft * kUnitsPerMm, -off);
            QAbstractTextDocumentLayout::PaintContext ctx;
            // Lines that only touch the part's edges belong to the neighbouring page: the document's
            // clip takes a hair off both edges, so they are not drawn (and not found in the text) twice.
            ctx.clip = QRectF(0, off + 0.5, width, std::max(0.0, h - 1.0));
            if (forceBlack)
                ctx.palette.setColor(QPalette::Text, Qt::black);
            // The clip is given in document coordinates, after the shift, and keeps the
            // neighbouring parts out of this page.
            p.setClipRect(QRectF(0, off, width, h));
            band.richText->documentLayout()->draw(&p, ctx);
            p.restore();
        }
        for (size_t i = 0; i < band.items.size(); ++i) {
            if (pb.hidden[i])
                continue;
            const TqvRptItem &it = band.items[i];
            const QRectF r(it.rect.left() * kUnitsPerMm, it.rect.top() * kUnitsPerMm, it.rect.width() * kUnitsPerMm,
                           it.rect.height() * kUnitsPerMm);
            switch (it.kind) {
            case TqvItemKind::HLine:
                p.setPen(rule);
                // A width of 0 means up to the right edge of the print area.
                p.drawLine(QPointF(r.left(), r.top()), QPointF(r.width() > 0 ? r.right() : width, r.top()));
                continue;
            case TqvItemKind::VLine:
                p.setPen(rule);
                // Uses the placed height, so the line grows with a stretched band.
                p.drawLine(QPointF(r.left(), 0), QPointF(r.left(), h));
                continue;
            case TqvItemKind::Frame:
                p.setPen(rule);
                p.setBrush(Qt::NoBrush);
                // A width or height of 0 stretches the frame to the band's right or bottom edge.
                p.drawRect(QRectF(r.left(), r.top(), r.width() > 0 ? r.width() : width,
                                  r.height() > 0 ? r.height() : h - r.top()));
                continue;
            case TqvItemKind::Image:
                if (!it.image.isNull() && r.width() > 0 && r.height() > 0) {
                    // Scaled to fit with its proportions kept, then centred: a 200 by 100 pixel
                    // image in a 40 by 40 mm box becomes 40 by 20 mm with 10 mm free above and
                    // below.
                    QSizeF s = QSizeF(it.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
                    const QRectF target(r.left() + (r.width() - s.width()) / 2, r.top() + (r.height() - s.height()) / 2,
                                        s.width(), s.height());
                    p.drawImage(target, it.image);
                }
                continue;
            default:
                break;
            }
            QString text = pb.texts[i];
            // The text is made here because the number of pages is not known while the page is
            // being laid out.
            if (it.kind == TqvItemKind::PageCount)
                text = it.prefix + QString::number(PageCount());
            if (text.isEmpty())
                continue;
            const QFont f = RptFont(it.fontFamily, it.fontPt, it.bold);
            // A colour from the band's hook goes before the item's own, and black printing
            // overrides both.
            QColor c = pb.colors[i].isValid() ? pb.colors[i] : it.color;
            if (forceBlack)
                c = Qt::black;
            p.setPen(c);
            if (it.wordWrap) {
                DrawWrapped(p, text, f, QRectF(r.left(), r.top(), r.width(), h - r.top()), it.align);
            } else {
                p.setFont(f);
                QRectF tr = r;
                // An item without a height gets one line of its font.
                if (tr.height() <= 0)
                    tr.setHeight(QFontMetricsF(f).height());
                p.drawText(tr, static_cast<int>(it.align) | Qt::TextSingleLine, text);
            }
        }
        p.restore();
    }
    p.restore();
}
