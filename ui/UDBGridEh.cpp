/*
 * Shows the records of a data set as a table and lets the operator edit, sort, mark and total
 * them. A data source feeds both a link, which calls the grid's handlers, and a model, which
 * serves rows to Qt; the grid keeps its current cell and the data set's current record in step
 * both ways. Column changes end in ApplyColumns, which pushes widths and visibility to the main
 * view and to a second view laid over it for frozen columns. Painting reads the column objects
 * directly, and footer totals are computed on demand behind a validity flag.
 */
#include "ui/UDBGridEh.h"

#include "platform/db/UDbFormat.h"
#include "ui/UDBCtrls.h"
#include "ui/Uqvcontrolsfunc.h"
#include "ui/html/UqvBalloonHintMgr.h"

#include <QApplication>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {

// Gives the horizontal flag alone; callers add the vertical one themselves. A value other than
// right or center falls back to left.
Qt::Alignment QtAlign(TAlignment a)
{
    switch (a) {
    case taRightJustify:
        return Qt::AlignRight;
    case taCenter:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignLeft;
    }
}

QColor Q(TColor c)
{
    return ColorToQColor(c);
}

// The band (text before the first '|') and the column's own title of a caption.
void SplitCaption(const QString &caption, QString &band, QString &title)
{
    // Only the first bar splits: "A|B|C" gives the band "A" and the title "B|C". A caption that
    // starts with a bar gives an empty band, which the callers treat as having no band.
    const int bar = caption.indexOf(QLatin1Char('|'));
    if (bar < 0) {
        band.clear();
        title = caption;
    } else {
        band = caption.left(bar);
        title = caption.mid(bar + 1);
    }
}

TColor Blend(TColor a, TColor b, double share)
{
    const QColor x = Q(a), y = Q(b);
    return static_cast<TColor>(RGBRef(static_cast<int>(x.red() * share + y.red() * (1 - share)),
                                      static_cast<int>(x.green() * share + y.green() * (1 - share)),
                                      static_cast<int>(x.blue() * share + y.blue() * (1 - share))));
}

// The lines run on r.right() and r.bottom() themselves, which QRect counts as inside the
// rectangle. The dark pair is drawn second and so owns the top right and bottom left corners.
// Passing raised as false swaps the two colors and makes the edge look sunken.
void DrawBevel(QPainter *p, const QRect &r, bool raised)
{
    const QColor light = Q(raised ? clBtnHighlight : clBtnShadow);
    const QColor dark = Q(raised ? clBtnShadow : clBtnHighlight);
    p->setPen(light);
    p->drawLine(r.left(), r.top(), r.right(), r.top());
    p->drawLine(r.left(), r.top(), r.left(), r.bottom());
    p->setPen(dark);
    p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    p->drawLine(r.right(), r.top(), r.right(), r.bottom());
}

// The marker hangs on the right edge of the cell: its center is 8 pixels in, and with w = 7 its
// base runs from cx - 3 to cx + 4. The up marker has its tip at the top, any other marker except
// none has it at the bottom. The index, when wanted, starts right after the base.
void DrawSortMarker(QPainter *p, const QRect &cell, TSortMarkerEh marker, int index, bool showIndex)
{
    if (marker == smNoneEh)
        return;
    const int w = 7, h = 4;
    const int cx = cell.right() - 8;
    const int cy = cell.center().y();
    QPolygon tri;
    if (marker == smUpEh)
        tri << QPoint(cx - w / 2, cy + h / 2) << QPoint(cx + w / 2 + 1, cy + h / 2) << QPoint(cx, cy - h / 2 - 1);
    else
        tri << QPoint(cx - w / 2, cy - h / 2) << QPoint(cx + w / 2 + 1, cy - h / 2) << QPoint(cx, cy + h / 2 + 1);
    p->save();
    // Smoothing would blur the edges of so small a triangle.
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setPen(Q(clBtnShadow));
    p->setBrush(Q(clBtnShadow));
    p->drawPolygon(tri);
    if (showIndex) {
        QFont f = p->font();
        // A font set in pixels reports a point size of -1, so the floor of 5 also keeps the size
        // valid there. A 10 point title font gives a 7 point index.
        f.setPointSizeF(std::max(5.0, f.pointSizeF() * 0.7));
        p->setFont(f);
        p->setPen(Q(clBtnText));
        p->drawText(QRect(cx + w / 2 + 1, cell.top(), 8, cell.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    QString::number(index));
    }
    p->restore();
}

// Ctrl+Delete's question when the window asks none of its own.
bool AskDeleteRecord(QWidget *grid)
{
    // The grid as parent keeps the question in front of its window and blocks that window until it
    // is answered.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), QStringLiteral("Delete record?"),
                    QMessageBox::Ok | QMessageBox::Cancel, grid);
    KeepCaptionWhole(&box);
    // Closing the box or pressing Escape counts as Cancel, so only a clear OK deletes.
    return box.exec() == QMessageBox::Ok;
}

} // namespace

// ---- TGridCanvas ---------------------------------------------------------------------------------------------

void TGridCanvas::FillRect(const QRect &rect)
{
    // The grid sets Painter on its canvas just while a cell is painted and clears it afterwards;
    // at other times the drawing methods here do nothing.
    if (Painter)
        Painter->fillRect(rect, Q(Brush.Color));
}

// Fills the whole rectangle with the brush color first, then writes the text at (x, y) clipped to
// it, so x and y may lie partly outside without spilling into neighboring cells.
void TGridCanvas::TextRect(const QRect &rect, int x, int y, const QString &text)
{
    if (!Painter)
        return;
    Painter->save();
    Painter->fillRect(rect, Q(Brush.Color));
    Painter->setClipRect(rect);
    Painter->setFont(Font.Font);
    Painter->setPen(Q(Font.Color));
    // Here y is the top of the text, whereas Qt draws from the baseline, so the ascent is added: y
    // = 10 with an ascent of 12 draws at 22.
    Painter->drawText(QPoint(x, y + QFontMetrics(Font.Font).ascent()), text);
    Painter->restore();
}

// Unlike TextRect it leaves the background alone, so the caller must fill the rectangle first. The
// text keeps 2 pixels free on both sides.
void TGridCanvas::DrawText(const QRect &rect, const QString &text, TAlignment alignment)
{
    if (!Painter)
        return;
    Painter->save();
    Painter->setClipRect(rect);
    Painter->setFont(Font.Font);
    Painter->setPen(Q(Font.Color));
    Painter->drawText(rect.adjusted(2, 0, -2, 0), int(QtAlign(alignment) | Qt::AlignVCenter | Qt::TextSingleLine),
                      text);
    Painter->restore();
}

// Measures with the canvas font alone and so also works while no painter is set.
int TGridCanvas::TextWidth(const QString &text) const
{
    return QFontMetrics(Font.Font).horizontalAdvance(text);
}

int TGridCanvas::TextHeight(const QString &text) const
{
    return QFontMetrics(Font.Font).boundingRect(text).height();
}

// ---- titles ----------------------------------------------------------------------------------------------------

// The title row of the grid (and of its frozen part): titles, bands of two-level titles, sort markers.
class TDBGridEhTitle : public QHeaderView {
public:
    // The grid and the parent are given apart because the frozen part's titles are a child of the
    // frozen view, yet read their columns and options from the same grid.
    TDBGridEhTitle(TDBGridEh *grid, QWidget *parent) : QHeaderView(Qt::Horizontal, parent), m_grid(grid)
    {
        setSectionsClickable(true);
        setHighlightSections(false);
        setDefaultAlignment(Qt::AlignCenter);
        // A click is reported at the release, when the press position is gone; the flag kept from
        // the press tells whether it began on a band, which is no single column and must not sort.
        connect(this, &QHeaderView::sectionClicked, this, [this](int logical) {
            if (!m_pressInBand)
                m_grid->TitleClicked(logical);
        });
    }

    // Only visible columns count, so hiding the last column that has a band brings the title row
    // back to a single line. The answer is 1 or 2, however many bars a caption holds.
    int Levels() const
    {
        if (!m_grid->UseMultiTitle())
            return 1;
        for (const auto &c : m_grid->Columns())
            if (c->Visible() && c->Title.Caption().contains(QLatin1Char('|')))
                return 2;
        return 1;
    }

    int LineHeight() const { return QFontMetrics(m_grid->TitleFont().Font).height() + 5; }

    // Replaces the height Qt proposes by whole lines. With a line height of 21, two levels give 2
    // * 21 + 1 = 43 pixels.
    QSize sizeHint() const override
    {
        QSize s = QHeaderView::sizeHint();
        s.setHeight(Levels() * LineHeight() + 1);
        return s;
    }

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        const int logical = logicalIndexAt(e->pos());
        QString band, title;
        // With two-level titles off an empty caption is split instead, so no band is found and the
        // press counts as one on the column.
        if (const TColumnEh *c = m_grid->ColumnOfModelColumn(logical))
            SplitCaption(m_grid->UseMultiTitle() ? c->Title.Caption() : QString(), band, title);
        // The band takes the upper half of the header, the same split paintEvent uses for lineH;
        // the two must stay alike or clicks would land on the wrong level.
        m_pressInBand = Levels() > 1 && !band.isEmpty() && e->pos().y() < height() / 2;
        QHeaderView::mousePressEvent(e);
    }

    // Draws the whole header itself in place of Qt's section painting. The first pass goes over
    // the sections in visual order, paints each column's own title and gathers the bands; the
    // bands follow once their full spans are known.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(viewport());
        const TqvFont font = m_grid->TitleFont();
        p.setFont(font.Font);
        const int levels = Levels();
        const int lineH = levels > 1 ? height() / 2 : height();
        const TColor fixed = m_grid->FixedColor();
        p.fillRect(rect(), Q(fixed));
        // A band's text and its horizontal span in viewport pixels, with right lying just past its
        // last column.
        struct Band {
            QString text;
            int left, right;
        };
        std::vector<Band> bands;
        for (int v = 0; v < count(); ++v) {
            const int logical = logicalIndex(v);
            if (isSectionHidden(logical))
                continue;
            const int x = sectionViewportPosition(logical);
            const int w = sectionSize(logical);
            // Sections scrolled out of view are left out of the bands too, so a band's text is
            // centered over those of its columns that are in view.
            if (x + w < 0 || x > width())
                continue;
            const TColumnEh *c = m_grid->ColumnOfModelColumn(logical);
            if (!c)
                continue;
            QString band, title;
            if (m_grid->UseMultiTitle())
                SplitCaption(c->Title.Caption(), band, title);
            else
                title = c->Title.Caption();
            // A column without a band uses the full height of the header, one with a band only the
            // lower line.
            const QRect cell = band.isEmpty() ? QRect(x, 0, w, height()) : QRect(x, lineH, w, height() - lineH);
            if (!band.isEmpty()) {
                // Neighbors join when the band text is the same and the edges touch: columns at 0
                // to 50 and 50 to 120 under one band become a single span from 0 to 120. The same
                // text further along, past another column, starts a band of its own.
                if (!bands.empty() && bands.back().text == band && bands.back().right == x)
                    bands.back().right = x + w;
                else
                    bands.push_back(Band{band, x, x + w});
            }
            PaintTitleCell(p, cell, title, c->Title.Alignment, font);
            const bool multi = (m_grid->OptionsEh() & dghMultiSortMarking) != 0;
            // The number is shown only with multi-column marking on, where it tells the order in
            // which the columns sort.
            DrawSortMarker(&p, cell, c->Title.SortMarker(), c->Title.SortIndex(), multi && c->Title.SortIndex() > 0);
        }
        for (const Band &b : bands)
            PaintTitleCell(p, QRect(b.left, 0, b.right - b.left, lineH), b.text, taCenter, font);
    }

private:
    void PaintTitleCell(QPainter &p, const QRect &cell, const QString &text, TAlignment align, const TqvFont &font)
    {
        p.fillRect(cell, Q(m_grid->FixedColor()));
        if (m_grid->OptionsEh() & dghFixed3D) {
            DrawBevel(&p, cell.adjusted(0, 0, -1, -1), true);
        } else {
            p.setPen(Q(clBtnShadow));
            p.drawLine(cell.topRight(), cell.bottomRight());
            p.drawLine(cell.bottomLeft(), cell.bottomRight());
        }
        p.setPen(Q(font.Color));
        // A right-aligned title leaves 14 pixels free at its right edge, where the sort marker
        // reaches 11 pixels in; without that the text would run under the marker.
        const QRect textRect = cell.adjusted(3, 0, align == taRightJustify ? -14 : -3, 0);
        p.drawText(textRect, int(QtAlign(align) | Qt::AlignVCenter | Qt::TextSingleLine),
                   QFontMetrics(font.Font).elidedText(text, Qt::ElideRight, textRect.width()));
    }

    TDBGridEh *m_grid;
    // Set by each press on this header and read when the click is reported. The grid's titles and
    // the frozen titles hold one each.
    bool m_pressInBand = false;
};

// ---- indicator ---------------------------------------------------------------------------------------------

// The indicator column: the current record's marker (▶ browse, I edit, * insert) and record numbers.
class TDBGridEhIndicator : public QHeaderView {
public:
    // Row heights are set by the grid for the main and the frozen view together, so the operator
    // cannot drag them here.
    explicit TDBGridEhIndicator(TDBGridEh *grid) : QHeaderView(Qt::Vertical, grid), m_grid(grid)
    {
        setSectionResizeMode(QHeaderView::Fixed);
        setSectionsClickable(false);
        setHighlightSections(false);
    }

    QSize sizeHint() const override
    {
        // 12 pixels hold the marker alone. With record numbers the width follows the largest row
        // number, taken as at least 99, so that short lists do not make the column jump between
        // one and two digits.
        int w = 12;
        if (m_grid->ShowRecNo()) {
            const int rows = m_grid->Model() ? m_grid->Model()->rowCount() : 0;
            w = std::max(
                w, QFontMetrics(m_grid->TitleFont().Font).horizontalAdvance(QString::number(std::max(rows, 99))) + 14);
        }
        return QSize(w, QHeaderView::sizeHint().height());
    }

protected:
    // Paints background, state marker and record number for one row. It compares the row with the
    // data set's own current record, not with the view's current cell, so the marker stays true
    // while the two are being brought in step.
    void paintSection(QPainter *p, const QRect &rect, int logical) const override
    {
        p->save();
        p->fillRect(rect, Q(m_grid->FixedColor()));
        if (m_grid->OptionsEh() & dghFixed3D)
            DrawBevel(p, rect.adjusted(0, 0, -1, -1), true);
        else {
            p->setPen(Q(clBtnShadow));
            p->drawLine(rect.topRight(), rect.bottomRight());
            p->drawLine(rect.bottomLeft(), rect.bottomRight());
        }
        TDataSet *ds = m_grid->DataSet();
        const bool current = ds && ds->Active() && ds->CurrentRow() == logical;
        const QRect mark(rect.left() + 1, rect.top(), 10, rect.height());
        p->setPen(Q(clBtnText));
        p->setBrush(Q(clBtnText));
        if (current) {
            const TDataSetState st = ds->State();
            const int cy = rect.center().y();
            if (st == dsEdit) {
                p->drawText(mark, Qt::AlignCenter, QStringLiteral("I"));
            } else if (st == dsInsert) {
                p->drawText(mark, Qt::AlignCenter, QStringLiteral("*"));
            } else {
                QPolygon tri;
                tri << QPoint(mark.left() + 3, cy - 4) << QPoint(mark.left() + 3, cy + 4)
                    << QPoint(mark.left() + 7, cy);
                p->drawPolygon(tri);
            }
        } else if ((m_grid->Options() & dgMultiSelect) && m_grid->selectionModel() &&
                   m_grid->selectionModel()->isRowSelected(logical, QModelIndex())) {
            // The dot marks selected rows other than the current one, where the state marker takes
            // this place.
            p->drawEllipse(QPoint(mark.left() + 5, rect.center().y()), 2, 2);
        }
        if (m_grid->ShowRecNo()) {
            p->setFont(m_grid->TitleFont().Font);
            p->setPen(Q(m_grid->TitleFont().Color));
            // The number starts 11 pixels in, clear of the 10 pixel strip kept for the marker.
            // Rows count from 0 and are shown from 1.
            p->drawText(rect.adjusted(11, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter, QString::number(logical + 1));
        }
        p->restore();
    }

private:
    TDBGridEh *m_grid;
};

// ---- footer ------------------------------------------------------------------------------------------------

class TDBGridEhFooter : public QWidget {
public:
    // The paint handler fills its whole area first, so Qt need not clear the background, which
    // avoids flicker when the columns scroll.
    explicit TDBGridEhFooter(TDBGridEh *grid) : QWidget(grid), m_grid(grid) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    // Draws the totals under the columns by asking the views for column positions at paint time.
    // It keeps no layout of its own, so a scroll or a resize needs nothing more than a repaint.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Q(m_grid->FixedColor()));
        const int rowH = m_grid->RowHeight();
        // The viewport and the footer are both children of the grid, so the difference of their
        // left edges is where the cells begin in footer coordinates; what lies left of it belongs
        // to the indicator column.
        const int vx = m_grid->viewport()->geometry().left() - geometry().left();
        QTableView *frozen = m_grid->FrozenView();
        const int frozenCols = frozen && frozen->isVisible() ? m_grid->FrozenCols() : 0;
        int frozenRight = vx;
        // The first pixel right of the frozen part; scrolling columns may show only from there on.
        if (frozenCols > 0)
            frozenRight = frozen->geometry().right() + 1 - geometry().left();
        const int columns = m_grid->Model()->columnCount();
        for (int r = 0; r < m_grid->FooterRowCount(); ++r) {
            const QRect line(0, r * rowH, width(), rowH);
            if (vx > 0) {
                const QRect ind(0, line.top(), vx, rowH);
                p.fillRect(ind, Q(m_grid->FixedColor()));
                DrawBevel(&p, ind.adjusted(0, 0, -1, -1), true);
            }
            p.fillRect(QRect(vx, line.top(), width() - vx, rowH), Q(m_grid->FooterColor()));
            for (int c = 0; c < columns; ++c) {
                if (m_grid->isColumnHidden(c))
                    continue;
                QRect cell;
                if (c < frozenCols) {
                    // Frozen columns do not move with the horizontal scroll bar, so their position
                    // comes from the frozen view, while the other columns ask the grid.
                    const int x = frozen->geometry().left() - geometry().left() + frozen->columnViewportPosition(c);
                    cell = QRect(x, line.top(), frozen->columnWidth(c), rowH);
                    p.setClipping(false);
                } else {
                    const int x = vx + m_grid->columnViewportPosition(c);
                    cell = QRect(x, line.top(), m_grid->columnWidth(c), rowH);
                    // A column that ends before frozenRight lies wholly under the frozen part, and
                    // one that begins past the width is out of sight.
                    if (cell.right() < frozenRight || cell.left() > width())
                        continue;
                    p.setClipRect(QRect(frozenRight, line.top(), width() - frozenRight, rowH));
                }
                m_grid->PaintFooter(&p, cell, c, r);
                p.setClipping(false);
            }
        }
        p.setPen(Q(clBtnShadow));
        // The separating line comes last, or the cell backgrounds would cover it.
        p.drawLine(0, 0, width(), 0);
    }

private:
    TDBGridEh *m_grid;
};

// ---- cells ---------------------------------------------------------------------------------------------------

class TDBGridEhDelegate : public QStyledItemDelegate {
public:
    explicit TDBGridEhDelegate(TDBGridEh *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The grid's view and the frozen view each have a delegate of this class, and both end in
        // the grid's PaintCell, so a cell looks the same in either.
        m_grid->PaintCell(painter, option.rect, index.row(), index.column(), option.widget != m_grid);
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // A cell of a frozen column is edited over the frozen part, where the operator sees it marked: the
        // scrolling part's copy of the column lies under the frozen part (or scrolled off to the left).
        const bool grids = parent == m_grid->viewport();
        QWidget *host = grids ? m_grid->EditorHost(index) : parent;
        QWidget *editor = QStyledItemDelegate::createEditor(host, option, index);
        if (editor) {
            // A text cell takes no more characters typed than its column holds, or its grid column's rule
            // allows when that is fewer; its text is shown whole.
            if (const TColumnEh *c = m_grid->ColumnOfModelColumn(index.column()); c && c->Field()) {
                // A limit of 0 means none. A field limit of 20 with a column limit of 10 gives 10,
                // a field without a limit takes the column's 10, and a column limit of 20 cannot
                // widen a field that holds 10.
                int most = c->Field()->TextLimit();
                if (c->TextLimit > 0 && (most == 0 || c->TextLimit < most))
                    most = c->TextLimit;
                if (TqvTextLengthLimit *limit = LimitTypedText(qobject_cast<QLineEdit *>(editor), most))
                    limit->Allow(TextCharacters(index.data(Qt::EditRole).toString()));
            }
            editor->setFont(m_grid->CellFont().Font);
            editor->setAutoFillBackground(true);
            // Remembered so that UpdateData can store the pending text and CloseCellEditor can end
            // the edit when the data set asks for it.
            if (grids)
                m_grid->m_editor = editor;
        }
        return editor;
    }

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override
    {
        // The given rectangle is measured in the grid's viewport. An editor hosted by the frozen
        // part needs the cell's place in that viewport, where the column does not shift with the
        // scrolling.
        QStyleOptionViewItem placed(option);
        if (QTableView *frozen = m_grid->FrozenView(); frozen && editor->parentWidget() == frozen->viewport())
            placed.rect = frozen->visualRect(index);
        QStyledItemDelegate::updateEditorGeometry(editor, placed, index);
    }

    bool eventFilter(QObject *object, QEvent *event) override
    {
        // Enter stores the text at once and ends the edit inside the grid. Qt's own handling stores it only
        // later, through the event queue, and meanwhile lets the key go on to a dialog's default button
        // (which may append a record or close the window before the text was stored).
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (auto *editor = qobject_cast<QWidget *>(object);
                editor && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
                // The order matters: the text is taken while the editor still exists, then the
                // editor is closed. Returning true ends the key's journey, so neither the view nor
                // the dialog sees it.
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // The base class writes through the model and returns nothing, so a refused value can only
        // be noticed by asking the model for its last error afterwards.
        QStyledItemDelegate::setModelData(editor, model, index);
        auto *m = qobject_cast<TDataSetModel *>(model);
        if (m && !m->LastError().isEmpty()) // told at the cell of the field it names
            m_grid->ReportError(EFieldError(m->LastError(), m->LastErrorField()));
    }

private:
    TDBGridEh *m_grid;
};

// ---- data link ---------------------------------------------------------------------------------------------

class TDBGridEh::Link : public TDataLink {
public:
    // Passes the data set's events on to the grid's handlers. The link holds a plain pointer, and
    // the grid owns the link, so the grid outlives it.
    explicit Link(TDBGridEh *grid) : m_grid(grid) {}

protected:
    void ActiveChanged() override { m_grid->LinkActiveChanged(); }
    void DataSetChanged() override { m_grid->DataChanged(); }
    void LayoutChanged() override { m_grid->LayoutChanged(); }
    void DataSetScrolled(int) override { m_grid->DataSetScrolled(); }
    void RecordChanged(TField *field) override { m_grid->RecordChanged(field); }
    void EditingChanged() override { m_grid->EditingChanged(); }
    void UpdateData() override { m_grid->UpdateData(); }
    // The rows themselves reach the view through the model's own signals; here just the totals go
    // stale.
    void RowsInserted(int, int) override { m_grid->InvalidateFooters(); }
    void RowsRemoved(int, int) override { m_grid->InvalidateFooters(); }
    // Lets the field be named by the title the operator sees in this grid.
    QString FieldCaption(const TField *field) const override { return m_grid->TitleOfField(field); }

private:
    TDBGridEh *m_grid;
};

// ---- TColumnTitleEh / TColumnEh ------------------------------------------------------------------------------

QString TColumnTitleEh::Caption() const
{
    // A caption that was set wins even when it is empty. Otherwise the field's label is used, and
    // while the data set is closed, when there is no field to ask, the field name.
    if (m_captionSet)
        return m_caption;
    if (const TField *f = m_column->Field())
        return f->DisplayLabel();
    return m_column->FieldName();
}

void TColumnTitleEh::SetCaption(const QString &caption)
{
    m_caption = caption;
    m_captionSet = true;
    // A width that was not set is derived from the caption, so the columns must be laid out again
    // and not just repainted.
    m_column->Grid()->ColumnLookChanged();
}

// Removing a marker also drops its place in the sort order. The grid is then told with a null
// column, which makes it renumber those that remain.
void TColumnTitleEh::SetSortMarker(TSortMarkerEh marker)
{
    m_sortMarker = marker;
    if (marker == smNoneEh)
        m_sortIndex = 0;
    m_column->Grid()->SortMarkersChanged(marker == smNoneEh ? nullptr : m_column);
}

// Changes this column alone: negative values become 0, and the other marked columns keep their
// numbers.
void TColumnTitleEh::SetSortIndex(int index)
{
    m_sortIndex = std::max(0, index);
    m_column->Grid()->ColumnLookChanged();
}

TColumnEh::TColumnEh(TDBGridEh *grid) : m_grid(grid)
{
    // A column starts with one footer entry; more are made when they are asked for.
    m_footers.resize(1);
}

// Compares addresses along the list, whose order is also the order of the model's columns. A
// column that is not in the list, such as one set aside while the data set is closed, gives -1.
int TColumnEh::Index() const
{
    const auto &items = m_grid->Columns().m_items;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].get() == this)
            return static_cast<int>(i);
    return -1;
}

// The model serves its columns by field name, so a new name has to go through ColumnsChanged,
// which hands the model the new list.
void TColumnEh::SetFieldName(const QString &name)
{
    m_fieldName = name.trimmed();
    m_grid->ColumnsChanged();
}

TField *TColumnEh::Field() const
{
    // The field is looked up by name on each call and not kept, because a data set may make its
    // fields anew when it is opened again. The result is null while the data set is closed or the
    // name is unknown.
    TDataSet *ds = m_grid->DataSet();
    return ds && ds->Active() && !m_fieldName.isEmpty() ? ds->FindField(m_fieldName) : nullptr;
}

// Grows the list on demand: asking a new column for row 2 makes three entries. A later call for a
// higher row may move them, so the reference should not be kept across calls. A negative row gives
// the first entry.
TColumnFooterEh &TColumnEh::Footers(int row)
{
    row = std::max(0, row);
    if (row >= static_cast<int>(m_footers.size()))
        m_footers.resize(static_cast<size_t>(row) + 1);
    return m_footers[static_cast<size_t>(row)];
}

// A negative stored width means that none was set, and the width then follows the field and title
// on each call.
int TColumnEh::Width() const
{
    return m_width >= 0 ? m_width : m_grid->DefaultColumnWidth(this);
}

void TColumnEh::SetWidth(int width)
{
    // A negative argument becomes 0 and not the unset state, so this call cannot bring the
    // automatic width back.
    m_width = std::max(0, width);
    m_grid->ColumnLookChanged();
}

void TColumnEh::SetVisible(bool visible)
{
    m_visible = visible;
    m_grid->ColumnLookChanged();
}

// An alignment that was set wins, then the field's own, and left when there is no field.
TAlignment TColumnEh::Alignment() const
{
    if (m_alignmentSet)
        return m_alignment;
    const TField *f = Field();
    return f ? f->Alignment() : taLeftJustify;
}

void TColumnEh::SetAlignment(TAlignment alignment)
{
    m_alignment = alignment;
    m_alignmentSet = true;
    m_grid->ColumnLookChanged();
}

// ---- TDBGridColumnsEh ----------------------------------------------------------------------------------------

TColumnEh *TDBGridColumnsEh::Items(int index) const
{
    // An index out of range gives null and not an error; ColumnOfModelColumn passes this on, and
    // its callers test for it.
    if (index < 0 || index >= Count())
        return nullptr;
    return m_items[static_cast<size_t>(index)].get();
}

// The first column added by hand throws away those built from the fields, and from then on
// RebuildDefaultColumns leaves the list alone. The returned pointer stays valid as more are added,
// since the list holds owners and not the columns themselves.
TColumnEh *TDBGridColumnsEh::Add()
{
    if (!m_customized) {
        m_items.clear();
        m_customized = true;
    }
    m_items.push_back(std::make_unique<TColumnEh>(m_grid));
    m_grid->ColumnsChanged();
    return m_items.back().get();
}

// Writes the members directly, because each setter would lay the grid out again; one
// ColumnsChanged at the end covers them all. An empty caption leaves the title to the field, and a
// negative width keeps the automatic one.
TColumnEh *TDBGridColumnsEh::Add(const QString &fieldName, const QString &caption, int width)
{
    TColumnEh *c = Add();
    c->m_fieldName = fieldName.trimmed();
    if (!caption.isEmpty()) {
        c->Title.m_caption = caption;
        c->Title.m_captionSet = true;
    }
    if (width >= 0)
        c->m_width = width;
    m_grid->ColumnsChanged();
    return c;
}

// Goes back to columns built from the fields. The columns set aside are dropped too, so dragged
// widths and titles are forgotten, and pointers to earlier columns are no longer valid.
void TDBGridColumnsEh::Clear()
{
    m_customized = false;
    m_items.clear();
    m_parked.clear();
    m_grid->RebuildDefaultColumns();
}

// Takes the same steps as Clear: the automatic list is built from scratch, with nothing carried
// over.
void TDBGridColumnsEh::RebuildColumns()
{
    m_customized = false;
    m_items.clear();
    m_parked.clear();
    m_grid->RebuildDefaultColumns();
}

// ---- TBookmarkListEh -----------------------------------------------------------------------------------------

std::vector<int> TBookmarkListEh::Rows() const
{
    // Qt may keep the selection as several ranges in any order, and they may overlap. Sorting them
    // by top row and starting each no earlier than next gives ascending rows without repeats: 5 to
    // 7 and 2 to 5 become 2, 3, 4, 5, 6, 7.
    std::vector<std::pair<int, int>> spans;
    QItemSelectionModel *sel = m_grid->selectionModel();
    if (sel)
        for (const QItemSelectionRange &r : sel->selection())
            spans.emplace_back(r.top(), r.bottom());
    std::sort(spans.begin(), spans.end());
    std::vector<int> rows;
    int next = 0;
    for (const auto &s : spans) {
        for (int r = std::max(next, s.first); r <= s.second; ++r)
            rows.push_back(r);
        next = std::max(next, s.second + 1);
    }
    return rows;
}

int TBookmarkListEh::Count() const
{
    // A finished snapshot answers at once. Without one the rows are counted from the ranges alone,
    // so no bookmark is read from the data set just to give a number.
    if (m_valid)
        return static_cast<int>(m_snapshot.size());
    std::vector<std::pair<int, int>> spans;
    if (QItemSelectionModel *sel = m_grid->selectionModel())
        for (const QItemSelectionRange &r : sel->selection())
            spans.emplace_back(r.top(), r.bottom());
    std::sort(spans.begin(), spans.end());
    int count = 0, next = 0;
    for (const auto &s : spans) {
        // The part an earlier range covered is skipped: ranges 2 to 5 and 4 to 9 count 4 rows and
        // then 6 to 9, another 4, which makes 8.
        const int from = std::max(next, s.first);
        if (s.second >= from)
            count += s.second - from + 1;
        next = std::max(next, s.second + 1);
    }
    return count;
}

// Fills the snapshot the list hands out, once per change of the selection. A closed data set gives
// an empty snapshot that still counts as valid.
void TBookmarkListEh::Build() const
{
    if (m_valid)
        return;
    m_snapshot.clear();
    TDataSet *ds = m_grid->DataSet();
    if (ds && ds->Active()) {
        const std::vector<int> rows = Rows();
        // Consecutive rows are read in one pass over the data set.
        size_t i = 0;
        while (i < rows.size()) {
            // Here j ends one past the run: rows 3, 4, 5, 9 are asked for as three from row 3 and
            // one from row 9.
            size_t j = i + 1;
            while (j < rows.size() && rows[j] == rows[j - 1] + 1)
                ++j;
            const std::vector<TBookmark> run = ds->BookmarksOfRows(rows[i], static_cast<int>(j - i));
            m_snapshot.insert(m_snapshot.end(), run.begin(), run.end());
            i = j;
        }
    }
    m_valid = true;
}

// Throws for an index out of range, as callers walk from 0 to Count() - 1.
TBookmark TBookmarkListEh::Items(int index) const
{
    Build();
    if (index < 0 || index >= static_cast<int>(m_snapshot.size()))
        throw EDatabaseError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_snapshot[static_cast<size_t>(index)];
}

// Asks the live selection and not the snapshot, so the answer is right even before the snapshot is
// built.
bool TBookmarkListEh::CurrentRowSelected() const
{
    TDataSet *ds = m_grid->DataSet();
    QItemSelectionModel *sel = m_grid->selectionModel();
    if (!ds || !ds->Active() || !sel || ds->CurrentRow() < 0)
        return false;
    return sel->isRowSelected(ds->CurrentRow(), QModelIndex());
}

void TBookmarkListEh::SetCurrentRowSelected(bool selected)
{
    TDataSet *ds = m_grid->DataSet();
    // Without multi-select there is no selection to change, and the call is silently ignored.
    if (!ds || !ds->Active() || ds->CurrentRow() < 0 || !(m_grid->Options() & dgMultiSelect))
        return;
    // One cell is enough: the Rows flag widens the selection to the whole row.
    const QModelIndex idx = m_grid->Model()->index(ds->CurrentRow(), 0);
    m_grid->selectionModel()->select(idx, (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                              QItemSelectionModel::Rows);
    Invalidate();
}

void TBookmarkListEh::Clear()
{
    if (m_grid->selectionModel())
        m_grid->selectionModel()->clearSelection();
    Invalidate();
}

void TBookmarkListEh::SelectAll()
{
    TDataSetModel *m = m_grid->Model();
    if (!(m_grid->Options() & dgMultiSelect) || m->rowCount() == 0 || m->columnCount() == 0)
        return;
    // A single range from corner to corner stands for all the rows, so the cost does not grow with
    // their number until the bookmarks are asked for.
    m_grid->selectionModel()->select(QItemSelection(m->index(0, 0), m->index(m->rowCount() - 1, m->columnCount() - 1)),
                                     QItemSelectionModel::ClearAndSelect);
    Invalidate();
}

int TBookmarkListEh::IndexOf(const TBookmark &bookmark) const
{
    Build();
    for (size_t i = 0; i < m_snapshot.size(); ++i) {
        const TBookmark &b = m_snapshot[i];
        // Bookmarks of another opening do not match, whatever their row. Within one opening either
        // the row or the key decides, and an empty key is left out, or bookmarks without keys
        // would all be equal.
        if (b.openCount == bookmark.openCount &&
            (b.rowId == bookmark.rowId || (!b.key.isEmpty() && b.key == bookmark.key)))
            return static_cast<int>(i);
    }
    return -1;
}

bool TBookmarkListEh::Find(const TBookmark &bookmark, int &index) const
{
    index = IndexOf(bookmark);
    return index >= 0;
}

void TBookmarkListEh::Delete()
{
    TDataSet *ds = m_grid->DataSet();
    if (!ds || !ds->Active())
        return;
    Build();
    // A copy, because each deletion changes the rows and the selection, which may clear the
    // snapshot in the middle of the loop.
    const std::vector<TBookmark> marks = m_snapshot;
    // Keeps the controls from following each step. It must be paired with EnableControls on both
    // ways out, or the grid would stay cut off from its data.
    ds->DisableControls();
    try {
        // From the last row to the first, so that the rows still waiting keep their positions.
        for (auto it = marks.rbegin(); it != marks.rend(); ++it) {
            ds->GotoBookmark(*it);
            ds->Delete();
        }
    } catch (...) {
        ds->EnableControls();
        Clear();
        // The caller learns of the failure only after the controls are on again and the selection
        // is cleared.
        throw;
    }
    ds->EnableControls();
    Clear();
}

// ---- TDBGridEhSumList -----------------------------------------------------------------------------------------

void TDBGridEhSumList::SetActive(bool active)
{
    m_active = active;
    m_grid->InvalidateFooters();
}

void TDBGridEhSumList::RecalcAll()
{
    // ComputeFooters returns at once while the totals count as valid, so they must be marked stale
    // first.
    m_grid->InvalidateFooters();
    m_grid->ComputeFooters();
}

// ---- TDBGridEh ------------------------------------------------------------------------------------------------

TDBGridEh::TDBGridEh(QWidget *parent)
    : QTableView(parent), m_link(std::make_unique<Link>(this)), m_model(new TDataSetModel(this))
{
    m_footerFont = TqvFont(font(), clWindowText);
    m_titleFont = TqvFont(font(), clBtnText);
    m_title = new TDBGridEhTitle(this, this);
    // The view connects itself to the header's signals in this call, so the disconnects have to
    // come after it.
    setHorizontalHeader(m_title);
    // A title press must not select a column (nor move the data set to the first row).
    disconnect(m_title, &QHeaderView::sectionPressed, this, nullptr);
    disconnect(m_title, &QHeaderView::sectionEntered, this, nullptr);
    setVerticalHeader(new TDBGridEhIndicator(this));
    m_delegate = new TDBGridEhDelegate(this);
    setItemDelegate(m_delegate);
    // This also makes the selection model that the selectionChanged connection further down needs.
    setModel(m_model);
    setShowGrid(false);
    setWordWrap(false);
    // Qt's own clicks and keys select nothing; SelectionGesture and the bookmark list change the
    // selection model directly.
    setSelectionMode(QAbstractItemView::NoSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Scrolling by item makes the scroll bar's value a row number. The footer's range,
    // AlignRowsToScrollValue and scrollTo all count on that.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed |
                    QAbstractItemView::EditKeyPressed);
    setTabKeyNavigation(true);
    m_title->setSectionResizeMode(QHeaderView::Interactive);
    m_title->setMinimumSectionSize(8);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    // The frozen columns: a second view over the same model and selection, laid over the left part.
    m_frozen = new QTableView(this);
    m_frozenTitle = new TDBGridEhTitle(this, m_frozen);
    m_frozen->setHorizontalHeader(m_frozenTitle);
    disconnect(m_frozenTitle, &QHeaderView::sectionPressed, m_frozen, nullptr);
    disconnect(m_frozenTitle, &QHeaderView::sectionEntered, m_frozen, nullptr);
    // A delegate of its own: the frozen part only paints (it never edits), and the grid's cell editors must
    // not be announced to it.
    m_frozen->setItemDelegate(new TDBGridEhDelegate(this));
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->verticalHeader()->hide();
    m_frozen->setShowGrid(false);
    m_frozen->setFrameShape(QFrame::NoFrame);
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_frozen->setSelectionMode(QAbstractItemView::NoSelection);
    m_frozen->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_frozen->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozenTitle->setSectionResizeMode(QHeaderView::Interactive);
    m_frozenTitle->setMinimumSectionSize(8);
    connect(m_frozenTitle, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // A frozen column is resized on the frozen part's titles: the grid's own column follows.
        if (logical < m_frozenCols && columnWidth(logical) != size)
            setColumnWidth(logical, size);
    });
    // The frozen view takes no focus and has no click handling of its own, so its mouse events are
    // picked up in eventFilter.
    m_frozen->viewport()->installEventFilter(this);
    // The viewport and the frozen view are siblings, and the stacking order makes the frozen part
    // cover the columns below it.
    viewport()->stackUnder(m_frozen);
    m_frozen->hide();
    // The two scroll bars drive each other. This ends by itself, as setValue reports nothing when
    // the value is already the same.
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, this, [this](int value) {
        // Without a model the frozen scroll bar falls back to 0, which must not pull the grid to
        // its first row.
        if (FrozenViewAttached())
            verticalScrollBar()->setValue(value);
    });

    m_footer = new TDBGridEhFooter(this);
    m_footer->hide();
    // The base view connected its own scroll handling earlier and so runs first; the row offset
    // set here is the one that stays.
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, this, [this] { AlignRowsToScrollValue(); });

    connect(m_title, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // A width the operator drags becomes the column's set width. ApplyColumns silences this
        // signal, so widths it sets do not end up here.
        if (TColumnEh *c = ColumnOfModelColumn(logical))
            c->m_width = size;
        if (logical < m_frozenCols) {
            m_frozen->setColumnWidth(logical, size);
            UpdateFrozenGeometry();
        }
        m_footer->update();
    });
    connect(horizontalScrollBar(), &QAbstractSlider::valueChanged, m_footer, qOverload<>(&QWidget::update));
    // Dragging the thumb reads no page until it is let go.
    connect(verticalScrollBar(), &QAbstractSlider::sliderPressed, this, [this] { m_model->SetDeferPageReads(true); });
    connect(verticalScrollBar(), &QAbstractSlider::sliderReleased, this, [this] {
        // While reads are deferred, PaintCell leaves rows that are not at hand empty. Once the
        // flag is off, the repaint below reads and shows them.
        m_model->SetDeferPageReads(false);
        viewport()->update();
        if (m_frozen)
            m_frozen->viewport()->update();
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // After a reset the row numbers may mean other records, so the snapshot goes first. The
        // columns are then laid out before the current cell is placed, because that step looks for
        // a visible column.
        m_selectedRows.Invalidate();
        ApplyColumns();
        SyncCurrentFromDataSet();
    });
    // Rows leaving the model change the selection as well. The flag keeps the handler below from
    // dropping the bookmark snapshot for that reason.
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { m_removingRows = true; });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] {
        m_removingRows = false;
        SyncCurrentFromDataSet();
    });
    // An inserted or appended record is the data set's current one (the view would keep its old row, or move
    // it below the new one): the grid's current cell goes to it, in its first column that can be typed into,
    // so that what is typed next starts the record there.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] {
        TDataSet *ds = DataSet();
        // In a state other than insert, or when no column can be typed into, -1 leaves the current
        // column as it is.
        SyncCurrentFromDataSet(ds && ds->State() == dsInsert ? FirstEditableColumn() : -1);
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_removingRows)
            m_selectedRows.Invalidate();
        viewport()->update();
        if (m_frozen)
            m_frozen->viewport()->update();
        verticalHeader()->viewport()->update();
    });
    ApplyOptions();
    UpdateRowHeights();
}

TDBGridEh::~TDBGridEh()
{
    // Both listeners let go while the grid is still whole, so that no data event reaches a handler
    // whose members are already gone.
    m_link->SetDataSource(nullptr);
    m_model->SetDataSource(nullptr);
}

TDataSource *TDBGridEh::DataSource() const
{
    return m_link->DataSource();
}

TDataSet *TDBGridEh::DataSet() const
{
    return m_link->DataSet();
}

void TDBGridEh::SetDataSource(TDataSource *source)
{
    // Random access is set only on a closed data set. For one that is open, LinkActiveChanged sets
    // it when it hears of the closing.
    if (source && source->DataSet() && m_randomAccess && !source->DataSet()->Active())
        source->DataSet()->RandomAccess = true;
    // The grid hears of an opening before its model: the footers' query can give the row count too.
    m_link->SetDataSource(source);
    m_model->SetDataSource(source);
}

void TDBGridEh::SetRandomAccess(bool on)
{
    m_randomAccess = on;
    TDataSet *ds = DataSet();
    // An open data set is left as it is, and the new value waits until it closes. Turning the
    // option off is not carried over there, since LinkActiveChanged only turns it on.
    if (ds && !ds->Active())
        ds->RandomAccess = on;
}

void TDBGridEh::ReportError(const std::exception &e)
{
    // (A silent stop names no field: ReportDataError passes over it.)
    const auto *own = dynamic_cast<const Exception *>(&e);
    // An error that names a field is shown as a balloon at that field's cell. When the cell cannot
    // be shown, or no field is named, the general report is used.
    if (own && !own->Subject().isEmpty() && ShowCellHint(own->Subject(), own->Message()))
        return;
    ReportDataError(this, e);
}

// Moves to the data set's current record and shows the text over the cell of the field, or over
// the current cell when no field is named. The result is false whenever the hint could not be
// placed, so the caller can tell the error another way.
bool TDBGridEh::ShowCellHint(const QString &fieldName, const QString &text)
{
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active() || !m_model)
        return false;
    int column = -1;
    if (!fieldName.isEmpty()) {
        const TColumnEh *col = FieldColumns(fieldName);
        // A hint over a hidden column would point at nothing.
        if (!col || !col->Visible() || isColumnHidden(col->Index()))
            return false;
        column = col->Index();
    }
    SyncCurrentFromDataSet(column);
    if (column >= 0 && currentIndex().isValid() && currentIndex().column() != column)
        SetSelectedIndex(column); // the current index stood on the row already
    const QModelIndex cell = currentIndex();
    if (!cell.isValid())
        return false;
    // A page just brought forward, or a window just placed on it, is laid out before the cell is measured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    setFocus();
    scrollTo(cell);
    const QRect rect = visualRect(cell);
    // Even after scrolling, the cell may have no visible part, for instance while the grid itself
    // has no room.
    if (rect.isEmpty() || !viewport()->rect().intersects(rect))
        return false;
    // The center of the visible part is taken, since a wide cell's own center may lie outside the
    // viewport.
    const QPoint at = viewport()->mapToGlobal(rect.intersected(viewport()->rect()).center());
    g_BalloonHintMgr->ShowHintAt(QString(), text, at.x(), at.y());
    return true;
}

// ---- link events ----

void TDBGridEh::LinkActiveChanged()
{
    TDataSet *ds = DataSet();
    // The data set has just closed: the option is put in place now, ready for the next opening.
    if (ds && !ds->Active() && m_randomAccess)
        ds->RandomAccess = true;
    InvalidateFooters();
    if (!m_columns.m_customized)
        RebuildDefaultColumns(false);
    // One pass of the database gives the footers and the row count the rows need next.
    const bool footers = ds && ds->Active() && m_sumList.Active() && m_footerRows > 0;
    // Done before ColumnsChanged, because that call resets the model, which then needs the row
    // count this query brings along.
    if (footers)
        ComputeFooters();
    // ColumnsChanged marks the totals stale as a matter of course. Nothing they depend on has
    // changed since, so the flag is set back and a second query is avoided.
    ColumnsChanged();
    if (footers)
        m_footersValid = true; // computed for these very columns
}

void TDBGridEh::DataChanged()
{
    InvalidateFooters();
    SyncCurrentFromDataSet();
    viewport()->update();
    if (m_frozen)
        m_frozen->viewport()->update();
}

void TDBGridEh::LayoutChanged()
{
    // The data set's fields may have been made anew (closed and opened with its controls disabled).
    m_model->Resync();
    if (!m_columns.m_customized)
        RebuildDefaultColumns();
    else
        ColumnsChanged();
    InvalidateFooters();
}

void TDBGridEh::DataSetScrolled()
{
    SyncCurrentFromDataSet();
    verticalHeader()->viewport()->update();
    m_footer->update(); // field-value footers follow the current record
}

// The whole view is repainted and not just the field's cell, since a hook may color other cells of
// the row by this value.
void TDBGridEh::RecordChanged(TField *)
{
    verticalHeader()->viewport()->update();
    viewport()->update();
    if (m_frozen)
        m_frozen->viewport()->update();
    m_footer->update();
}

void TDBGridEh::EditingChanged()
{
    verticalHeader()->viewport()->update();
    TDataSet *ds = DataSet();
    // Being back in browse state means that an edit or insert has just ended.
    if (ds && ds->State() == dsBrowse) {
        // A post took the open cell editor's text first (UpdateData); a cancel drops it. Either way the editor
        // closes: left open, its text would be stored again into whichever record comes next (the one a
        // window's "新增" appends).
        CloseCellEditor();
        InvalidateFooters(); // a post or cancel changed the rows
    }
}

void TDBGridEh::CloseCellEditor()
{
    // The pointer alone is not enough: an editor that was closed may live on for a moment until Qt
    // deletes it. This closes without storing the text, and NoHint keeps Qt from opening a
    // neighboring cell.
    if (m_editor && state() == QAbstractItemView::EditingState && m_editor->isVisible())
        closeEditor(m_editor, QAbstractItemDelegate::NoHint);
}

void TDBGridEh::UpdateData()
{
    // A pending cell edit goes into its field before the data set posts (a window's tool button takes no
    // focus: the editor is still open when its "应用" posts).
    if (m_editor && state() == QAbstractItemView::EditingState && m_editor->isVisible())
        commitData(m_editor);
}

// ---- columns ----

void TDBGridEh::RebuildDefaultColumns(bool notify)
{
    // Columns added by hand are never replaced by automatic ones.
    if (m_columns.m_customized)
        return;
    // Keep what was set on a column of the same field (widths the user dragged, titles, sort markers),
    // also over a close and open of the data set.
    std::vector<std::unique_ptr<TColumnEh>> old = std::move(m_columns.m_items);
    m_columns.m_items.clear();
    for (auto &c : m_columns.m_parked)
        old.push_back(std::move(c));
    // The columns in use were put into old first and those set aside after them, so the search
    // below finds the current object of a field before an older one.
    m_columns.m_parked.clear();
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active()) {
        // A closed data set has no fields to build from. The columns wait here and the visible
        // list is empty until the next opening.
        m_columns.m_parked = std::move(old);
    } else {
        // The order follows the data set's fields and not the former columns. With A, B and C
        // before and A and C now, A and C keep their widths and titles, and B's column is deleted
        // with the old list.
        for (const auto &f : ds->Fields()) {
            if (!f->Visible())
                continue;
            std::unique_ptr<TColumnEh> col;
            for (auto &o : old)
                if (o && o->m_fieldName.compare(f->FieldName(), Qt::CaseInsensitive) == 0) {
                    // Moving out leaves a null entry behind, which the test above skips, so one
                    // old column cannot serve two fields.
                    col = std::move(o);
                    break;
                }
            if (!col) {
                col = std::make_unique<TColumnEh>(this);
                col->m_fieldName = f->FieldName();
            }
            m_columns.m_items.push_back(std::move(col));
        }
    }
    if (notify)
        ColumnsChanged();
}

void TDBGridEh::ColumnsChanged()
{
    QStringList names;
    // A column without a field name still gets a placeholder, so that the model has as many
    // columns as the list and both count alike.
    for (const auto &c : m_columns)
        names << (c->m_fieldName.isEmpty() ? QStringLiteral(" ") : c->m_fieldName);
    // With the same names a reset is avoided, as it would lose the current cell and the scroll
    // position. An empty list goes to the model even when it was empty before.
    if (names != m_model->FieldNames() || names.isEmpty())
        m_model->SetFieldNames(names); // resets: ApplyColumns follows
    else
        ApplyColumns();
    InvalidateFooters();
}

TColumnEh *TDBGridEh::ColumnOfModelColumn(int column) const
{
    // The model's column number is the index in the column list; ColumnsChanged keeps it so.
    return m_columns.Items(column);
}

// Ignores case and outer blanks and gives the first match; when several columns show one field,
// the later ones are not found.
TColumnEh *TDBGridEh::FieldColumns(const QString &fieldName) const
{
    for (const auto &c : m_columns)
        if (c->m_fieldName.compare(fieldName.trimmed(), Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

// Takes the larger of what the field and the title need, between 24 and 320 pixels. Twelve
// characters of 7 pixels need 12 * 7 + 6 = 90, a title 100 pixels wide needs 108, or 120 with a
// sort marker. The band is left out, since it may span several columns.
int TDBGridEh::DefaultColumnWidth(const TColumnEh *column) const
{
    const QFontMetrics fm(CellFont().Font);
    const QFontMetrics tm(TitleFont().Font);
    int chars = 10;
    if (const TField *f = column->Field())
        chars = std::clamp(f->DisplayWidth(), 1, 40);
    QString band, title;
    SplitCaption(column->Title.Caption(), band, title);
    const int byField = chars * fm.horizontalAdvance(QLatin1Char('0')) + 6;
    const int byTitle = tm.horizontalAdvance(title) + (column->Title.SortMarker() != smNoneEh ? 20 : 8);
    return std::clamp(std::max(byField, byTitle), 24, 320);
}

// Only visible columns whose caption was set count, and an empty answer means that this grid has
// no name for the field. The bar becomes a blank: "Amount|Net" reads "Amount Net".
QString TDBGridEh::TitleOfField(const TField *field) const
{
    for (const auto &c : m_columns) {
        if (!field || !c->Visible() || !c->Title.m_captionSet || c->Field() != field)
            continue;
        const QString caption = QString(c->Title.Caption()).replace(QLatin1Char('|'), QLatin1Char(' ')).simplified();
        if (!caption.isEmpty())
            return caption;
    }
    return QString();
}

// The common end of changes that leave the list of fields as it is: the columns are laid out and
// all parts repainted, without a reset of the model.
void TDBGridEh::ColumnLookChanged()
{
    ApplyColumns();
    m_title->viewport()->update();
    m_frozenTitle->viewport()->update();
    viewport()->update();
    if (m_frozen)
        m_frozen->viewport()->update();
    m_footer->update();
}

bool TDBGridEh::FrozenViewAttached() const
{
    return m_frozen && m_frozen->model() == m_model;
}

void TDBGridEh::AttachFrozenView(bool attach)
{
    // The frozen part is a second view over the model: its row header keeps an entry per row (a large
    // result makes that megabytes, set up again on every opening), so it sees the model only while
    // there are frozen columns.
    if (!m_frozen || attach == FrozenViewAttached())
        return;
    if (attach) {
        m_frozen->setModel(m_model);
        QItemSelectionModel *own = m_frozen->selectionModel(); // made for it by setModel
        // Shared with the grid, so that both parts show the same current cell and the same
        // selected rows. A view takes only a selection model made for its own model, so setModel
        // has to come first.
        m_frozen->setSelectionModel(selectionModel());
        if (own && own != selectionModel())
            own->deleteLater();
    } else {
        // Losing the model empties the scroll bar's range, and its signal would carry that jump
        // over to the grid.
        QSignalBlocker block(m_frozen->verticalScrollBar());
        m_frozen->setModel(nullptr);
    }
}

// Pushes visibility and width from the column objects into both views. It first attaches or drops
// the frozen view, since columns can be set on a view only while it has the model.
void TDBGridEh::ApplyColumns()
{
    AttachFrozenView(m_frozenCols > 0);
    const bool frozenView = FrozenViewAttached();
    const int count = m_model->columnCount();
    // With signals on, each setColumnWidth would reach the sectionResized handler and be stored as
    // a width the operator chose, turning automatic widths into fixed ones.
    QSignalBlocker block(m_title);
    for (int c = 0; c < count; ++c) {
        const TColumnEh *col = ColumnOfModelColumn(c);
        if (!col)
            continue;
        setColumnHidden(c, !col->Visible());
        setColumnWidth(c, col->Width());
        const bool frozen = c < m_frozenCols;
        if (!frozenView)
            continue;
        // The frozen view hides all but the frozen columns; the grid keeps its own copies of
        // those, lying underneath.
        m_frozen->setColumnHidden(c, !frozen || !col->Visible());
        if (frozen)
            m_frozen->setColumnWidth(c, col->Width());
    }
    m_title->updateGeometry();
    m_frozenTitle->updateGeometry();
    // Needed because the silenced header could not tell the view that its sections changed; the
    // footer and the frozen part are placed here too.
    updateGeometries();
}

// Keeps the sort numbers in order after a marker was set or removed. With a single marker the
// others are cleared and this one gets number 1; with several, a new one goes to the end; null
// means that one was removed.
void TDBGridEh::SortMarkersChanged(TColumnEh *marked)
{
    if (marked) {
        const bool multi = (m_optionsEh & dghMultiSortMarking) != 0;
        if (!multi) {
            for (const auto &c : m_columns)
                if (c.get() != marked) {
                    c->Title.m_sortMarker = smNoneEh;
                    c->Title.m_sortIndex = 0;
                }
            marked->Title.m_sortIndex = 1;
        } else if (marked->Title.m_sortIndex == 0) {
            // A newly marked column sorts last: beside 1 and 2 it becomes 3. A column that has a
            // number keeps it, so turning the direction does not change the order.
            int top = 0;
            for (const auto &c : m_columns)
                top = std::max(top, c->Title.m_sortIndex);
            marked->Title.m_sortIndex = top + 1;
        }
    } else {
        // Renumber the marked columns after one was unmarked.
        std::vector<TColumnEh *> order;
        for (const auto &c : m_columns)
            if (c->Title.m_sortMarker != smNoneEh && c->Title.m_sortIndex > 0)
                order.push_back(c.get());
            else
                c->Title.m_sortIndex = 0;
        std::sort(order.begin(), order.end(),
                  [](TColumnEh *a, TColumnEh *b) { return a->Title.m_sortIndex < b->Title.m_sortIndex; });
        // Closes the gap a removed marker leaves: 1 and 3 become 1 and 2.
        for (size_t i = 0; i < order.size(); ++i)
            order[i]->Title.m_sortIndex = static_cast<int>(i) + 1;
    }
    ColumnLookChanged();
}

void TDBGridEh::TitleClicked(int modelColumn)
{
    TColumnEh *col = ColumnOfModelColumn(modelColumn);
    if (!col)
        return;
    try {
        if (m_optionsEh & dghAutoSortMarking) {
            // A click turns up into down and anything else into up, so a click never takes the
            // marker away.
            const TSortMarkerEh next = col->Title.SortMarker() == smUpEh ? smDownEh : smUpEh;
            col->Title.SetSortMarker(next);
            // A window that handles the marking sorts by itself; the built-in sorting is for grids
            // without such a handler.
            if (OnSortMarkingChanged) {
                OnSortMarkingChanged(this);
            } else if (SortDataSet) {
                // Other kinds of data set get the marker but are not sorted here.
                if (auto *ado = dynamic_cast<TCustomADODataSet *>(DataSet())) {
                    std::vector<TColumnEh *> marked;
                    // Columns without a field are left out, as there is nothing to sort them by.
                    for (const auto &c : m_columns)
                        if (c->Title.SortMarker() != smNoneEh && c->Field())
                            marked.push_back(c.get());
                    std::sort(marked.begin(), marked.end(),
                              [](TColumnEh *a, TColumnEh *b) { return a->Title.SortIndex() < b->Title.SortIndex(); });
                    QStringList parts;
                    for (TColumnEh *c : marked)
                        parts << c->Field()->FieldName() +
                                     (c->Title.SortMarker() == smDownEh ? QStringLiteral(" DESC") : QString());
                    // The parts follow the sort numbers: Name marked up with 1 and Day marked down
                    // with 2 give "Name, Day DESC".
                    ado->SetSort(parts.join(QStringLiteral(", ")));
                }
            }
        }
        // Signal and hook run on each title click, also without automatic marking, and after the
        // sorting, so they see the new markers.
        emit titleClicked(modelColumn);
        if (OnTitleClick)
            OnTitleClick(col);
    } catch (const std::exception &e) {
        ReportError(e);
    }
}

// ---- options and look ----

void TDBGridEh::SetOptions(TDBGridOptions options)
{
    m_options = options;
    ApplyOptions();
}

void TDBGridEh::SetOptionsEh(TDBGridEhOptions options)
{
    m_optionsEh = options;
    ColumnLookChanged();
}

void TDBGridEh::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
}

void TDBGridEh::SetUseMultiTitle(bool use)
{
    m_useMultiTitle = use;
    ColumnLookChanged();
}

void TDBGridEh::SetShowRecNo(bool show)
{
    // The width of the indicator column depends on the numbers, so the geometry is redone before
    // the repaint.
    m_showRecNo = show;
    updateGeometries();
    verticalHeader()->viewport()->update();
}

void TDBGridEh::ApplyOptions()
{
    m_title->setVisible(m_options & dgTitles);
    m_frozenTitle->setVisible(m_options & dgTitles);
    verticalHeader()->setVisible(m_options & dgIndicator);
    m_title->setSectionResizeMode((m_options & dgColumnResize) ? QHeaderView::Interactive : QHeaderView::Fixed);
    m_frozenTitle->setSectionResizeMode((m_options & dgColumnResize) ? QHeaderView::Interactive : QHeaderView::Fixed);
    setTabKeyNavigation(m_options & dgTabs);
    // Without multi-select no rows may stay selected, or they would go on being painted and
    // counted.
    if (!(m_options & dgMultiSelect) && selectionModel())
        selectionModel()->clearSelection();
    // With all triggers on, a mere move of the current cell asks for an editor; edit() still
    // decides whether the cell may open one.
    setEditTriggers((m_options & dgAlwaysShowEditor)
                        ? QAbstractItemView::AllEditTriggers
                        : QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed |
                              QAbstractItemView::EditKeyPressed);
    updateGeometries();
    viewport()->update();
}

void TDBGridEh::SetFrozenCols(int count)
{
    m_frozenCols = std::max(0, count);
    // This attaches the second view when needed; UpdateFrozenGeometry would hide it as long as it
    // has no model.
    ApplyColumns();
    UpdateFrozenGeometry();
}

void TDBGridEh::SetFooterRowCount(int count)
{
    m_footerRows = std::max(0, count);
    // The entries for all rows are made now, so that painting and computing find them in place.
    for (const auto &c : m_columns)
        c->Footers(std::max(0, m_footerRows - 1));
    InvalidateFooters();
    updateGeometries();
}

void TDBGridEh::SetFooterColor(TColor color)
{
    m_footerColor = color;
    m_footer->update();
}

void TDBGridEh::SetFooterFont(const TqvFont &font)
{
    m_footerFont = font;
    m_footerFontSet = true;
    updateGeometries();
    m_footer->update();
}

void TDBGridEh::SetColor(TColor color)
{
    m_color = color;
    viewport()->update();
    if (m_frozen)
        m_frozen->viewport()->update();
}

void TDBGridEh::SetFixedColor(TColor color)
{
    m_fixedColor = color;
    ColumnLookChanged();
}

TqvFont TDBGridEh::TitleFont() const
{
    // Until a title font is set, the titles follow the grid's own font and its later changes. The
    // cell font follows the grid's in the same way.
    return m_titleFontSet ? m_titleFont : TqvFont(font(), clBtnText);
}

void TDBGridEh::SetTitleFont(const TqvFont &font)
{
    m_titleFont = font;
    m_titleFontSet = true;
    updateGeometries();
    ColumnLookChanged();
}

TqvFont TDBGridEh::CellFont() const
{
    return TqvFont(font(), m_fontColor);
}

void TDBGridEh::SetFontColor(TColor color)
{
    m_fontColor = color;
    viewport()->update();
}

int TDBGridEh::RowHeight() const
{
    // The text height plus 5 pixels of air. Scroll range, visible rows and footer are all computed
    // from this one value, which UpdateRowHeights makes the real height of the rows.
    return QFontMetrics(font()).height() + 5;
}

// The strip at the bottom of the viewport that rows must keep clear of; 0 when there is no footer,
// so callers can subtract it without asking first.
int TDBGridEh::FooterHeight() const
{
    if (m_footerRows <= 0)
        return 0;
    const TqvFont f = m_footerFontSet ? m_footerFont : TqvFont(font(), clWindowText);
    return m_footerRows * std::max(RowHeight(), QFontMetrics(f.Font).height() + 5);
}

void TDBGridEh::UpdateRowHeights()
{
    // Setting the default size walks every row's section even when it stays the same (a million rows
    // on a large result, on every geometry update): only a change is set.
    const int h = RowHeight();
    // Both row headers get the same height, or the frozen rows would drift away from the grid's
    // while scrolling.
    for (QHeaderView *rows : {verticalHeader(), m_frozen->verticalHeader()}) {
        if (rows->minimumSectionSize() != std::min(h, 8))
            rows->setMinimumSectionSize(std::min(h, 8));
        if (rows->defaultSectionSize() != h)
            rows->setDefaultSectionSize(h);
    }
}

// ---- geometry ----

void TDBGridEh::updateGeometries()
{
    if (!m_frozen || !m_footer) {
        QTableView::updateGeometries(); // still being built
        return;
    }
    // The steps below change header heights and scroll ranges, which can make Qt call this method
    // again. The flag stops that nesting.
    if (m_inGeometry)
        return;
    m_inGeometry = true;
    UpdateRowHeights();
    QTableView::updateGeometries();
    // The footer covers the bottom of the rows: the last rows scroll up above it.
    const int footerH = FooterHeight();
    if (footerH > 0) {
        const int rowH = std::max(1, RowHeight());
        // Must come after the base class, which sets a range that knows nothing of the footer.
        // With a viewport of 400, a footer of 42 and rows of 21, 358 / 21 = 17 rows fit, so 100
        // rows scroll from 0 to 83.
        const int fit = std::max(1, (viewport()->height() - footerH) / rowH);
        const int rows = m_model->rowCount();
        verticalScrollBar()->setRange(0, std::max(0, rows - fit));
        verticalScrollBar()->setPageStep(fit);
        const QRect vg = viewport()->geometry();
        // Aligned with the bottom of the viewport and drawn from the frame on, so that it also
        // covers the foot of the indicator column.
        m_footer->setGeometry(0 + frameWidth(), vg.bottom() + 1 - footerH, vg.right() + 1 - frameWidth(), footerH);
        m_footer->show();
        m_footer->raise();
        m_footer->update();
    } else {
        m_footer->hide();
    }
    // The frozen part copies the scroll range and the header height, so it follows when both are
    // final.
    UpdateFrozenGeometry();
    AlignRowsToScrollValue();
    m_inGeometry = false;
}

void TDBGridEh::AlignRowsToScrollValue()
{
    // At the end of the scroll range the table puts the last row at the bottom of the viewport, which
    // the footer covers: the rows start at the scroll value instead.
    if (FooterHeight() <= 0 || verticalScrollMode() != QAbstractItemView::ScrollPerItem)
        return;
    const int value = verticalScrollBar()->value();
    for (QTableView *view : {static_cast<QTableView *>(this), m_frozen}) {
        // A view without the model has no rows to align, and a scroll value past the last row has
        // no position to take.
        if (!view || value >= m_model->rowCount() || view->model() != m_model)
            continue;
        QHeaderView *rows = view->verticalHeader();
        const int wanted = rows->sectionPosition(value);
        // The offset is touched only on a difference, which spares a repaint on each scroll step
        // that is already right.
        if (rows->offset() != wanted) {
            rows->setOffset(wanted);
            view->viewport()->update();
        }
    }
}

void TDBGridEh::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    updateGeometries();
}

void TDBGridEh::UpdateFrozenGeometry()
{
    int count = 0;
    int width = 0;
    // Hidden frozen columns add no width but still count, since the number of frozen columns is a
    // range from the left and not a tally of what is seen.
    for (int c = 0; c < std::min(m_frozenCols, m_model->columnCount()); ++c) {
        if (!isColumnHidden(c))
            width += columnWidth(c);
        ++count;
    }
    if (count == 0 || width == 0 || !FrozenViewAttached()) {
        m_frozen->hide();
        return;
    }
    const QRect vg = viewport()->geometry();
    // The frozen part begins at the titles, so that its own title row covers the grid's.
    const int top = (m_options & dgTitles) ? horizontalHeader()->geometry().top() : vg.top();
    // With equal title heights the first rows of both parts start on the same line.
    m_frozen->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    m_frozen->setGeometry(vg.left(), top, width, vg.bottom() + 1 - top);
    // The frozen view computes a range of its own without the footer; the grid's is copied over
    // it, so both can reach the same last row.
    m_frozen->verticalScrollBar()->setRange(verticalScrollBar()->minimum(), verticalScrollBar()->maximum());
    if (m_frozen->isHidden()) {
        // A view scrolls to its current row when it is shown: the frozen part follows the grid instead.
        QSignalBlocker block(m_frozen->verticalScrollBar());
        m_frozen->show();
    }
    m_frozen->verticalScrollBar()->setValue(verticalScrollBar()->value());
    // The frozen part reaches down to the viewport's bottom edge and would otherwise cover the
    // totals.
    if (m_footer->isVisible())
        m_footer->raise();
}

void TDBGridEh::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    // Frozen columns never need a sideways scroll; the others must come out from under them.
    QModelIndex target = index;
    // For a frozen column the first scrolling column of the same row stands in, so that the base
    // class handles the vertical movement.
    if (index.column() < m_frozenCols)
        target = m_model->index(index.row(), std::min(m_frozenCols, std::max(0, m_model->columnCount() - 1)));
    if (index.column() >= m_frozenCols || m_frozenCols < m_model->columnCount()) {
        const int keepX = horizontalScrollBar()->value();
        QTableView::scrollTo(target, hint);
        if (index.column() < m_frozenCols)
            horizontalScrollBar()->setValue(keepX);
    }
    if (index.column() >= m_frozenCols && m_frozen->isVisible()) {
        const int left = columnViewportPosition(index.column());
        const int frozenW = m_frozen->width();
        // The base class takes the whole viewport as visible. A column at 40 under a frozen part
        // 100 wide is still covered by 60 pixels, so the view goes back by 60.
        if (left < frozenW)
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (frozenW - left));
    }
    // Rows under the footer scroll up.
    const int footerH = FooterHeight();
    if (footerH > 0) {
        const int bottom = rowViewportPosition(index.row()) + rowHeight(index.row());
        const int limit = viewport()->height() - footerH;
        if (bottom > limit) {
            const int rowH = std::max(1, RowHeight());
            // The scroll bar counts rows, so the hidden pixels are rounded up to whole rows: a
            // bottom at 410 with a limit of 358 and rows of 21 gives (52 + 20) / 21 = 3 rows.
            verticalScrollBar()->setValue(verticalScrollBar()->value() + (bottom - limit + rowH - 1) / rowH);
        }
    }
}

// ---- current record ----

void TDBGridEh::SyncCurrentFromDataSet(int column)
{
    // Moves the view's current cell to the data set's record. A column of -1 keeps the present
    // column; nothing happens while the data set is closed, has no current row, or the model does
    // not hold that row yet.
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active() || !selectionModel())
        return;
    const int row = m_model->CurrentRow();
    if (row < 0 || row >= m_model->rowCount())
        return;
    // The wanted column comes first, then that of the current cell, then the last one remembered,
    // which matters after a reset has taken the current cell away.
    int col = column >= 0 ? column : currentIndex().isValid() ? currentIndex().column() : m_currentColumn;
    if (col < 0 || col >= m_model->columnCount() || isColumnHidden(col)) {
        // Falls back to the first visible column; with all hidden the search runs off the end and
        // the method gives up.
        col = 0;
        while (col < m_model->columnCount() && isColumnHidden(col))
            ++col;
    }
    if (col >= m_model->columnCount())
        return;
    const QModelIndex idx = m_model->index(row, col);
    if (idx == currentIndex())
        return;
    // While this is set, currentChanged does not send the move back to the data set. NoUpdate
    // leaves the selected rows as they are.
    m_syncing = true;
    selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
    scrollTo(idx);
    m_syncing = false;
}

// The other direction of SyncCurrentFromDataSet: a move by mouse or key takes the data set to the
// new row. Moves within a row, and those the grid makes itself, do not touch the data set.
void TDBGridEh::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (current.isValid())
        m_currentColumn = current.column();
    if (!m_syncing && current.isValid() && current.row() != previous.row()) {
        TDataSet *ds = DataSet();
        if (ds && ds->Active() && ds->CurrentRow() != current.row()) {
            try {
                // Record numbers start at 1, rows at 0. Leaving a changed record can fail here,
                // and the data set then stays where it was.
                ds->SetRecNo(current.row() + 1);
            } catch (const std::exception &e) {
                // Back to the record the data set stayed on, where the failure is told (at the cell of the
                // field it names).
                const auto *own = dynamic_cast<const Exception *>(&e);
                const QString field = own ? own->Subject() : QString();
                // Without a field there is no cell to point at, so the error is told at once.
                if (field.isEmpty())
                    ReportError(e);
                // Queued, because the view is still in the middle of its own move; the way back
                // and the hint wait until that is done. As the grid is the context object, the
                // call is dropped if the grid goes away first.
                QMetaObject::invokeMethod(
                    this,
                    [this, field, text = own ? own->Message() : QString()] {
                        SyncCurrentFromDataSet();
                        if (!field.isEmpty())
                            ReportError(EFieldError(text, field));
                    },
                    Qt::QueuedConnection);
            }
        }
    }
    verticalHeader()->viewport()->update();
    viewport()->update();
    if (m_frozen)
        m_frozen->viewport()->update();
}

QWidget *TDBGridEh::EditorHost(const QModelIndex &index) const
{
    // The frozen part hosts the editor only when it really shows the cell; in all other cases the
    // grid's viewport does.
    if (index.isValid() && index.column() < m_frozenCols && FrozenViewAttached() && m_frozen->isVisible() &&
        !m_frozen->isColumnHidden(index.column()))
        return m_frozen->viewport();
    return viewport();
}

// Gives the column where typing can start, in the order the operator sees them, or -1 when the
// grid, the columns or the fields allow none.
int TDBGridEh::FirstEditableColumn() const
{
    if (!(m_options & dgEditing) || m_readOnly)
        return -1;
    // With no current record the first row stands in, since the model's flags are asked for a
    // concrete cell.
    const int row = std::max(0, m_model->CurrentRow());
    for (int visual = 0; visual < m_model->columnCount(); ++visual) {
        const int c = horizontalHeader()->logicalIndex(visual);
        const TColumnEh *col = ColumnOfModelColumn(c);
        const TField *f = col ? col->Field() : nullptr;
        if (c >= 0 && !isColumnHidden(c) && f && !col->ReadOnly && f->CanModify() &&
            (m_model->flags(m_model->index(row, c)) & Qt::ItemIsEditable))
            return c;
    }
    return -1;
}

int TDBGridEh::SelectedIndex() const
{
    // Without a current cell the answer is 0, which cannot be told from the first column.
    return currentIndex().isValid() ? currentIndex().column() : 0;
}

void TDBGridEh::SetSelectedIndex(int column)
{
    if (column < 0 || column >= m_model->columnCount())
        return;
    const int row = currentIndex().isValid() ? currentIndex().row() : m_model->CurrentRow();
    if (row < 0)
        return;
    // Only the column changes, so the data set need not hear of it, even when there was no current
    // cell before.
    m_syncing = true;
    selectionModel()->setCurrentIndex(m_model->index(row, column), QItemSelectionModel::NoUpdate);
    m_syncing = false;
}

TField *TDBGridEh::SelectedField() const
{
    const TColumnEh *c = ColumnOfModelColumn(SelectedIndex());
    return c ? c->Field() : nullptr;
}

void TDBGridEh::SetSelectedField(TField *field)
{
    // Gives way quietly: when no column shows the field, the current cell stays.
    for (int c = 0; c < m_columns.Count(); ++c)
        if (field && m_columns.Items(c)->Field() == field) {
            SetSelectedIndex(c);
            return;
        }
}

// ---- grid coordinates ----

int TDBGridEh::TitleRowCount() const
{
    // Grid coordinates count the title row and the indicator column when these are shown: with
    // both on, the first data cell is column 1, row 1, and with both off it is 0, 0.
    return (m_options & dgTitles) ? 1 : 0;
}

int TDBGridEh::IndicatorOffset() const
{
    return (m_options & dgIndicator) ? 1 : 0;
}

int TDBGridEh::TopRow() const
{
    // When no row lies at the top edge rowAt gives -1, which becomes 0.
    return m_model->rowCount() > 0 ? std::max(0, rowAt(0)) : 0;
}

int TDBGridEh::VisibleRowCount() const
{
    // Whole rows between the titles and the footer: (400 - 42) / 21 gives 17, and the partly
    // visible row below is not counted.
    return std::max(0, (viewport()->height() - FooterHeight()) / std::max(1, RowHeight()));
}

int TDBGridEh::Row() const
{
    const int cur = m_model->CurrentRow();
    if (cur < 0)
        return -1;
    const int rel = cur - TopRow();
    // A difference equal to the count is the row cut off at the bottom, which still passes as
    // visible. With current row 12, top row 10 and titles shown, the result is 1 + 2 = 3.
    if (rel < 0 || rel > VisibleRowCount())
        return -1;
    return TitleRowCount() + rel;
}

int TDBGridEh::Col() const
{
    return IndicatorOffset() + SelectedIndex();
}

// Gives the cell's place in the grid's own coordinates, title and indicator cells included. The
// rectangle is empty for cells that do not exist, are hidden or are scrolled out of view.
QRect TDBGridEh::CellRect(int aCol, int aRow) const
{
    const QRect vg = viewport()->geometry();
    // Carries just the top and height of the row; left and width are filled in by the column part
    // below.
    QRect rowRect;
    if (aRow < TitleRowCount()) {
        if (aRow < 0)
            return QRect();
        rowRect = QRect(0, horizontalHeader()->geometry().top(), 0, horizontalHeader()->height());
    } else {
        // Turns the grid row back into a data row: with titles and top row 10, grid row 3 is data
        // row 12.
        const int data = TopRow() + aRow - TitleRowCount();
        if (data >= m_model->rowCount())
            return QRect();
        const int y = rowViewportPosition(data);
        if (y < 0 || y >= vg.height() - FooterHeight())
            return QRect();
        rowRect = QRect(0, vg.top() + y, 0, rowHeight(data));
    }
    if (aCol < 0)
        return QRect();
    if (aCol < IndicatorOffset()) {
        const QRect ind = verticalHeader()->geometry();
        return QRect(ind.left(), rowRect.top(), ind.width(), rowRect.height());
    }
    const int c = aCol - IndicatorOffset();
    if (c >= m_model->columnCount() || isColumnHidden(c))
        return QRect();
    // A frozen column's place must come from the frozen view, as the copy in the grid moves with
    // the scroll bar.
    if (c < m_frozenCols && m_frozen->isVisible()) {
        const QRect fg = m_frozen->geometry();
        return QRect(fg.left() + m_frozen->columnViewportPosition(c), rowRect.top(), m_frozen->columnWidth(c),
                     rowRect.height());
    }
    const int x = columnViewportPosition(c);
    if (x + columnWidth(c) <= 0 || x >= vg.width())
        return QRect();
    return QRect(vg.left() + x, rowRect.top(), columnWidth(c), rowRect.height());
}

// The reverse of CellRect. Row and column are found independently, and the one that is not hit
// keeps the value a new TGridCoord has.
TGridCoord TDBGridEh::MouseCoord(int x, int y) const
{
    TGridCoord out;
    const QPoint pos(x, y);
    const QRect vg = viewport()->geometry();
    // Points on the footer are not on a row, though rows lie underneath.
    if (y >= vg.top() && y < vg.bottom() + 1 - FooterHeight()) {
        const int data = rowAt(y - vg.top());
        if (data >= 0)
            out.Y = TitleRowCount() + data - TopRow();
    } else if ((m_options & dgTitles) &&
               horizontalHeader()->geometry().contains(QPoint(horizontalHeader()->geometry().left(), y))) {
        out.Y = 0;
    }
    if ((m_options & dgIndicator) && x >= verticalHeader()->geometry().left() &&
        x <= verticalHeader()->geometry().right()) {
        out.X = 0;
    } else if (m_frozen->isVisible() && m_frozen->geometry().contains(QPoint(x, m_frozen->geometry().top()))) {
        // Tested before the grid's own columns, because those continue unseen under the frozen
        // part. The test uses x alone, so it also holds over the titles.
        const int c = m_frozen->columnAt(x - m_frozen->geometry().left());
        if (c >= 0)
            out.X = IndicatorOffset() + c;
    } else if (x >= vg.left()) {
        const int c = columnAt(x - vg.left());
        if (c >= 0)
            out.X = IndicatorOffset() + c;
    }
    (void)pos;
    return out;
}

// Takes a point in grid coordinates and asks the part that shows it. Over the titles or the footer
// the index is invalid and inFrozen is left untouched.
QModelIndex TDBGridEh::IndexAtGridPoint(const QPoint &pos, bool *inFrozen) const
{
    const QRect vg = viewport()->geometry();
    if (pos.y() < vg.top() || pos.y() > vg.bottom() - FooterHeight())
        return QModelIndex();
    if (m_frozen->isVisible() && m_frozen->geometry().contains(pos)) {
        if (inFrozen)
            *inFrozen = true;
        return m_frozen->indexAt(m_frozen->viewport()->mapFrom(this, pos));
    }
    if (inFrozen)
        *inFrozen = false;
    return indexAt(viewport()->mapFrom(this, pos));
}

int TDBGridEh::DataRowAt(const QPoint &pos) const
{
    const QModelIndex idx = IndexAtGridPoint(pos);
    return idx.isValid() ? idx.row() : -1;
}

// ---- mouse and keys ----

bool TDBGridEh::IsTickCell(const QModelIndex &index) const
{
    const TColumnEh *col = index.isValid() ? ColumnOfModelColumn(index.column()) : nullptr;
    return col && col->Checkboxes && col->Field();
}

// Inverts the field behind a tick box and tells whether it did. The grid, the field and the data
// set must all allow the change, and a failure is reported here.
bool TDBGridEh::ToggleTick(const QModelIndex &index)
{
    TColumnEh *col = ColumnOfModelColumn(index.column());
    TField *f = col ? col->Field() : nullptr;
    TDataSet *ds = DataSet();
    TDataSource *src = DataSource();
    // An empty data set has no record to change unless one is just being inserted.
    if (!col || !col->Checkboxes || !f || !ds || !src || !ds->Active() || !(m_options & dgEditing) || m_readOnly ||
        !f->CanModify() || (ds->IsEmpty() && ds->State() != dsInsert))
        return false;
    // Must come before the value is read: it may move to another record, and the tick to invert is
    // that record's.
    if (!EditRow(index.row()))
        return false;
    try {
        f->SetAsBoolean(!f->AsBoolean());
    } catch (const std::exception &e) {
        ReportError(e);
        return false;
    }
    return true;
}

// Brings the data set to the row and into edit state. Both the data set and its source must exist;
// the callers check that. The result is false when automatic editing is off or a step failed.
bool TDBGridEh::EditRow(int row)
{
    TDataSet *ds = DataSet();
    TDataSource *src = DataSource();
    try {
        // The move comes first, since leaving a record ends its edit, and the new one has to be
        // opened afterwards.
        if (ds->CurrentRow() != row)
            ds->SetRecNo(row + 1);
        // In edit or insert state there is nothing left to open, and typing goes on in the same
        // record.
        if (src->State() == dsBrowse) {
            if (!src->AutoEdit)
                return false;
            src->Edit();
        }
    } catch (const std::exception &e) {
        ReportError(e);
        return false;
    }
    return true;
}

// With row select the current row looks selected though the selection is empty. Here it is turned
// into a real selection in that case, so that a command works on what the operator sees.
TBookmarkListEh &TDBGridEh::ShownSelectedRows()
{
    TDataSet *ds = DataSet();
    const bool focusedGrid = hasFocus() || (QApplication::focusWidget() && isAncestorOf(QApplication::focusWidget()));
    const bool showsCurrent = (m_options & dgRowSelect) && (focusedGrid || (m_options & dgAlwaysShowSelection));
    if ((m_options & dgMultiSelect) && showsCurrent && ds && ds->Active() && !ds->IsEmpty() &&
        m_model->CurrentRow() >= 0 && !selectionModel()->hasSelection())
        m_selectedRows.SetCurrentRowSelected(true);
    return m_selectedRows;
}

// Changes the selection for a click or a Shift+arrow: Shift selects from the anchor row, Ctrl
// toggles a row, and a plain click clears the selection and sets the anchor.
void TDBGridEh::SelectionGesture(int row, Qt::KeyboardModifiers mods)
{
    if (!(m_options & dgMultiSelect) || row < 0)
        return;
    QItemSelectionModel *sel = selectionModel();
    const QModelIndex idx = m_model->index(row, 0);
    if (mods & Qt::ShiftModifier) {
        // The anchor stays where it is during Shift clicks: from 3, a click on 7 selects 3 to 7
        // and a following one on 1 selects 1 to 3. Ctrl keeps the earlier selection beside the new
        // range.
        const int anchor = m_anchorRow >= 0 ? m_anchorRow : std::max(0, m_model->CurrentRow());
        const int lo = std::min(anchor, row), hi = std::max(anchor, row);
        const int last = std::max(0, m_model->columnCount() - 1);
        sel->select(QItemSelection(m_model->index(lo, 0), m_model->index(hi, last)),
                    ((mods & Qt::ControlModifier) ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect) |
                        QItemSelectionModel::Rows);
    } else if (mods & Qt::ControlModifier) {
        // Ctrl+click adds to what the grid shows as selected: the row a plain click chose stays chosen.
        if (m_plainClicked && !sel->hasSelection() && row != m_model->CurrentRow())
            ShownSelectedRows();
        sel->select(idx, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
        m_anchorRow = row;
    } else {
        // The clicked row itself is not selected: it becomes the current row, and painting shows
        // it as such.
        sel->clearSelection();
        m_anchorRow = row;
    }
    // Tells a later Ctrl+click whether the current row was chosen by a plain click and so belongs
    // to the selection.
    m_plainClicked = !(mods & (Qt::ControlModifier | Qt::ShiftModifier));
    m_selectedRows.Invalidate();
}

// Handles the mouse on the frozen part as the grid does on its own. The event is not swallowed:
// the frozen view goes on to set the current cell through the shared selection model.
bool TDBGridEh::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_frozen->viewport()) {
        auto *me = dynamic_cast<QMouseEvent *>(event);
        if (me && me->button() == Qt::LeftButton) {
            const QModelIndex idx = m_frozen->indexAt(me->pos());
            if (event->type() == QEvent::MouseButtonPress) {
                m_pressPos = me->pos();
                if (idx.isValid())
                    SelectionGesture(idx.row(), me->modifiers());
                // The frozen view refuses the focus, so the grid takes it by hand and the keys
                // work after such a click.
                setFocus(Qt::MouseFocusReason);
            } else if (idx.isValid() &&
                       (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick)) {
                // Tick boxes as in the scrolling part (see mouseReleaseEvent and mouseDoubleClickEvent).
                const bool tick = IsTickCell(idx);
                const bool released = event->type() == QEvent::MouseButtonRelease;
                // The flag is read and cleared in one step, so it holds back just the release that
                // belongs to the double click.
                const bool tickDoubleClicked = released && std::exchange(m_tickDoubleClicked, false);
                // A mouse that moved more than 4 pixels in all, across and down, was dragging and
                // not clicking.
                const bool click = released && (me->pos() - m_pressPos).manhattanLength() <= 4 && !tickDoubleClicked;
                try {
                    if (event->type() == QEvent::MouseButtonDblClick) {
                        if (tick)
                            m_tickDoubleClicked = true;
                        else if (OnDblClick)
                            OnDblClick(this);
                    } else if (click) {
                        if (tick && !(me->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
                            ToggleTick(idx);
                        if (OnCellClick)
                            OnCellClick(ColumnOfModelColumn(idx.column()));
                    }
                } catch (const std::exception &e) {
                    ReportError(e);
                }
            }
        }
    }
    return QTableView::eventFilter(watched, event);
}

void TDBGridEh::mousePressEvent(QMouseEvent *event)
{
    // Compared at the release to tell a click from a drag.
    m_pressPos = event->pos();
    const QModelIndex idx = indexAt(event->pos());
    // Runs before the base class moves the current row: a Ctrl+click has to find the row that was
    // current until now, to keep it among the selected ones.
    if (idx.isValid() && event->button() == Qt::LeftButton)
        SelectionGesture(idx.row(), event->modifiers());
    if (idx.isValid() && event->pos().y() > viewport()->height() - FooterHeight())
        return; // under the footer
    QTableView::mousePressEvent(event);
}

void TDBGridEh::mouseReleaseEvent(QMouseEvent *event)
{
    QTableView::mouseReleaseEvent(event);
    // Cleared before the early return below, or a release outside the cells would leave it set for
    // the next click.
    const bool tickDoubleClicked = std::exchange(m_tickDoubleClicked, false);
    const QModelIndex idx = indexAt(event->pos());
    if (!idx.isValid() || event->button() != Qt::LeftButton || (event->pos() - m_pressPos).manhattanLength() > 4)
        return;
    TColumnEh *col = ColumnOfModelColumn(idx.column());
    // A plain click on a tick box inverts it (Ctrl and Shift clicks choose rows).
    if (!tickDoubleClicked && IsTickCell(idx) && !(event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
        ToggleTick(idx);
    try {
        // The button is painted only in the current cell, so only there does a click on it count.
        if (col && col->ButtonStyle == cbsEllipsis && idx == currentIndex()) {
            const QRect r = visualRect(idx);
            // The button is a square as wide as the row is high: with the cell's right edge at 199
            // and a height of 21, it takes clicks from 178 on. A click on it is not reported as a
            // cell click as well.
            if (event->pos().x() >= r.right() - r.height() && OnEditButtonClick) {
                OnEditButtonClick(this);
                return;
            }
        }
        if (OnCellClick)
            OnCellClick(col);
    } catch (const std::exception &e) {
        ReportError(e);
    }
}

void TDBGridEh::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A tick box took the first click of the double click already: the second does nothing more.
    if (IsTickCell(indexAt(event->pos()))) {
        // The events come as press, release, double click, release. The first release has inverted
        // the tick, and this flag keeps the second from inverting it back.
        m_tickDoubleClicked = true;
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
    if (!indexAt(event->pos()).isValid())
        return;
    try {
        if (OnDblClick)
            OnDblClick(this);
    } catch (const std::exception &e) {
        ReportError(e);
    }
}

// Decides whether a cell may open an editor, and brings the record into edit state before it does.
// The base class is asked directly when the trigger is not one of the grid's or an editor is
// already open.
bool TDBGridEh::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // Qt asks on every move (CurrentChanged) and key; only the triggers the grid has open an editor.
    if (trigger != QAbstractItemView::AllEditTriggers && !(editTriggers() & trigger))
        return QTableView::edit(index, trigger, event);
    if (state() == QAbstractItemView::EditingState)
        return QTableView::edit(index, trigger, event);
    if (trigger == QAbstractItemView::AnyKeyPressed) {
        // A printable key, or the text an input method commits (Chinese), starts editing with that text; an
        // input method still composing opens nothing yet.
        QString text;
        if (auto *key = dynamic_cast<QKeyEvent *>(event))
            text = key->text();
        else if (auto *composed = dynamic_cast<QInputMethodEvent *>(event))
            text = composed->commitString();
        // Control characters such as those of Enter, Escape or Backspace also arrive as key text,
        // and they must not start an edit.
        if (text.isEmpty() || !text.at(0).isPrint())
            return false;
    }
    const TColumnEh *col = ColumnOfModelColumn(index.column());
    TDataSet *ds = DataSet();
    TDataSource *src = DataSource();
    const TField *f = col ? col->Field() : nullptr;
    // Tick box columns never open an editor; their value is inverted by ToggleTick.
    if (!(m_options & dgEditing) || m_readOnly || !col || col->ReadOnly || col->Checkboxes || !f || !ds || !src ||
        !f->CanModify() || !(m_model->flags(index) & Qt::ItemIsEditable))
        return false;
    // Comes after all the tests, so that a key on a cell that cannot be edited leaves the data set
    // in browse state.
    if (!EditRow(index.row())) // typing puts the data set into edit state
        return false;
    auto *composed = dynamic_cast<QInputMethodEvent *>(event);
    // With the key passed along, the base class hands it to the new editor, so the first character
    // is not lost.
    if (!composed)
        return QTableView::edit(index, trigger, event);
    // The view opens the editor without the input method's text: it goes to the editor once it is open.
    if (!QTableView::edit(index, trigger, nullptr))
        return false;
    // An editor made of several widgets takes its typing through the focus proxy, so the text goes
    // there when there is one.
    if (m_editor && state() == QAbstractItemView::EditingState)
        QApplication::sendEvent(m_editor->focusProxy() ? m_editor->focusProxy() : m_editor.data(), composed);
    return true;
}

QModelIndex TDBGridEh::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    return QTableView::moveCursor(cursorAction, modifiers);
}

void TDBGridEh::keyPressEvent(QKeyEvent *event)
{
    // The space bar does for a tick box what a plain click does. It comes first, since the key
    // would otherwise be taken as typed text.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier &&
        state() != QAbstractItemView::EditingState && IsTickCell(currentIndex())) {
        ToggleTick(currentIndex());
        return;
    }
    TDataSet *ds = DataSet();
    // Whether records may be added or deleted. It looks at the grid and the data set as a whole,
    // not at the current column.
    const bool editable = (m_options & dgEditing) && !m_readOnly && ds && ds->Active() && ds->CanModify();
    try {
        // While a cell editor is open these keys belong to the text in it and not to the record.
        if (ds && ds->Active() && state() != QAbstractItemView::EditingState) {
            const TDataSetState st = ds->State();
            switch (event->key()) {
            case Qt::Key_Escape:
                // In browse state Escape goes on to the base class, so that a dialog can still
                // close on it.
                if (st == dsEdit || st == dsInsert) {
                    ds->Cancel();
                    return;
                }
                break;
            case Qt::Key_Insert:
                if (editable && event->modifiers() == Qt::NoModifier) {
                    ds->Insert();
                    return;
                }
                break;
            case Qt::Key_Delete:
                if (editable && (event->modifiers() & Qt::ControlModifier) && !ds->IsEmpty()) {
                    bool go = true;
                    // The window's own question replaces the grid's; with the option off the
                    // record is deleted without asking.
                    if (m_options & dgConfirmDelete)
                        go = OnConfirmDelete ? OnConfirmDelete(this) : AskDeleteRecord(this);
                    if (go)
                        ds->Delete();
                    return;
                }
                break;
            case Qt::Key_Down:
                // Down on the last record starts a new one. The browse state is required, so that
                // holding the key does not pile up empty records.
                if (editable && st == dsBrowse && event->modifiers() == Qt::NoModifier && ds->CurrentRow() >= 0 &&
                    ds->CurrentRow() == m_model->rowCount() - 1) {
                    ds->Append();
                    return;
                }
                break;
            case Qt::Key_Up:
                // Going up from a new record nobody typed into drops it, the counterpart of Down
                // adding one.
                if (st == dsInsert && !ds->Modified()) {
                    ds->Cancel();
                    return;
                }
                break;
            case Qt::Key_A:
                if ((event->modifiers() & Qt::ControlModifier) && (m_options & dgMultiSelect)) {
                    m_selectedRows.SelectAll();
                    return;
                }
                break;
            default:
                break;
            }
        }
        // Arrow keys extend a multi-selection with Shift.
        if ((m_options & dgMultiSelect) && (event->modifiers() & Qt::ShiftModifier) &&
            (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
            // The anchor must be fixed before the base class moves the current row, or the row the
            // selection starts from would be left out.
            if (m_anchorRow < 0)
                m_anchorRow = std::max(0, m_model->CurrentRow());
            QTableView::keyPressEvent(event);
            // The data set has followed the move by now, so its current row is the new end of the
            // range; if the move failed, the range ends at the row it stayed on.
            SelectionGesture(m_model->CurrentRow(), Qt::ShiftModifier);
            return;
        }
        QTableView::keyPressEvent(event);
    } catch (const std::exception &e) {
        ReportError(e);
    }
}

namespace {
// The property that marks a control KeepGridRowFor made.
constexpr char kWorksOnGridRow[] = "qvWorksOnGridRow";
} // namespace

// Marks a control that may take the focus without costing the operator a new, still empty record;
// focusOutEvent looks for the mark.
void KeepGridRowFor(QWidget *control)
{
    if (control)
        control->setProperty(kWorksOnGridRow, true);
}

void TDBGridEh::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    viewport()->update();
    if (m_frozen)
        m_frozen->viewport()->update();
    QWidget *now = QApplication::focusWidget();
    // The focus has already moved when this event arrives, so the new holder can be asked for. It
    // may also be null, and then the cancel rule below applies.
    if (now && (now == this || isAncestorOf(now)))
        return; // the cell editor took the focus
    if (now && now->property(kWorksOnGridRow).toBool())
        return; // a command on the row ("应用", "取消") decides what becomes of it
    TDataSet *ds = DataSet();
    // Drops only a new record without any input; one that was typed into stays open.
    if ((m_options & dgCancelOnExit) && ds && ds->Active() && ds->State() == dsInsert && !ds->Modified()) {
        try {
            ds->Cancel();
        } catch (const std::exception &e) {
            ReportError(e);
        }
    }
}

void TDBGridEh::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    viewport()->update();
    if (m_frozen)
        m_frozen->viewport()->update();
}

// ---- painting ----

void TDBGridEh::PaintCell(QPainter *painter, const QRect &rect, int row, int modelColumn, bool frozenView)
{
    // Paints one cell in a fixed order: state and defaults, text, selection colors, hooks,
    // drawing, and last the button, focus frame and lines. Both views come here for each visible
    // cell, so the work per call should stay small.
    TColumnEh *col = ColumnOfModelColumn(modelColumn);
    TDataSet *ds = DataSet();
    painter->save();
    painter->setClipRect(rect);
    const bool current = row == m_model->CurrentRow();
    const bool focusedGrid = hasFocus() || (QApplication::focusWidget() && isAncestorOf(QApplication::focusWidget()));
    // Without the focus the selection is hidden, unless the option keeps it shown.
    const bool showSelection = focusedGrid || (m_options & dgAlwaysShowSelection);
    const bool multi = m_options & dgMultiSelect;
    const bool multiSelected = multi && selectionModel()->isRowSelected(row, QModelIndex());
    // Beside selected rows, the current row of a multi-select grid shows as selected only when it is one.
    const bool currentShown = current && (!multi || multiSelected || !selectionModel()->hasSelection());
    const bool currentCell = current && currentIndex().column() == modelColumn;
    // The state serves both the coloring here and the hooks, which get it unchanged. With row
    // select the whole current row counts as selected, otherwise just the current cell.
    TGridDrawState state = 0;
    if (current)
        state |= gdCurrent;
    if (multiSelected || (currentShown && (m_options & dgRowSelect) && showSelection) ||
        (currentCell && showSelection && !(m_options & dgRowSelect)))
        state |= gdSelected;
    if (currentCell && focusedGrid)
        state |= gdFocused;

    TColCellParamsEh params;
    params.Row = row;
    params.State = state;
    // A column's own color and font win over the grid's. The selection colors and the hooks may
    // replace them further on.
    params.Background = col && col->Color != clDefault ? col->Color : m_color;
    params.Font = col && col->FontSet ? col->Font : CellFont();
    params.Alignment = col ? col->Alignment() : taLeftJustify;
    // While the scroll thumb is dragged, a row not yet read is painted empty, because fetching its
    // page for each step would make the dragging stall.
    const bool available = ds && ds->Active() && (!m_model->DeferPageReads() || ds->RowAvailable(row));
    std::unique_ptr<TDataSet::TRowScope> scope;
    TField *field = col ? col->Field() : nullptr;
    std::optional<bool> ticked; // the value of a tick box
    try {
        if (available) {
            // From here until the scope is released the fields give the values of this row and not
            // of the current record. The hooks run inside it, so they read the right row too.
            scope = std::make_unique<TDataSet::TRowScope>(ds, row);
            if (field && col->Checkboxes) {
                ticked = field->AsBoolean();
            } else if (field) {
                // The column's format gives way when the field makes its own text or has no value.
                // For types other than dates and numbers it has no effect, and the field's text is
                // shown.
                if (!col->DisplayFormat.isEmpty() && !field->OnGetText && !field->IsNull()) {
                    if (IsDateTimeType(field->DataType()))
                        params.Text = dbfmt::FormatDateTime(col->DisplayFormat, field->AsDateTime());
                    else if (IsFloatType(field->DataType()) || IsIntegerType(field->DataType()))
                        params.Text = dbfmt::FormatFloat(col->DisplayFormat, field->AsFloat());
                    else
                        params.Text = field->DisplayText();
                } else {
                    params.Text = field->DisplayText();
                }
            }
        }
        // Placed before the hooks, so that they see the selection colors and may change them.
        if (state & gdSelected) {
            params.Background = clHighlight;
            params.Font.Color = clHighlightText;
        } else if (current && (m_optionsEh & dghRowHighlight)) {
            // The highlight makes up 18 percent: a channel of 0 over a background channel of 255
            // gives 209, a light tint that keeps the text readable.
            params.Background = Blend(clHighlight, params.Background, 0.18);
        }
        if (available && col) {
            // The grid's hook comes first and changes font and background in place, so the
            // column's hook receives the result and has the last word.
            if (OnGetCellParams)
                OnGetCellParams(this, col, params.Font, params.Background, state);
            if (col->OnGetCellParams)
                col->OnGetCellParams(col, false, params);
        }
    } catch (const std::exception &) {
        // A failing hook leaves the cell as the grid prepared it.
    }

    // The canvas is ready from here until Painter is cleared at the end; a drawing hook that calls
    // DefaultDrawColumnCell depends on it.
    m_canvas.Painter = painter;
    m_canvas.Brush.Color = params.Background;
    m_canvas.Font = params.Font;
    // The right and bottom pixel rows are kept free for the grid lines when those are on, so that
    // neither text nor hooks paint over them.
    const QRect inner(rect.left(), rect.top(), rect.width() - ((m_options & dgColLines) ? 1 : 0),
                      rect.height() - ((m_options & dgRowLines) ? 1 : 0));
    // The grid draws the text itself unless default drawing is off and a hook is there to do it;
    // in that case only the background is filled.
    if (DefaultDrawing || !OnDrawColumnCell) {
        m_canvas.FillRect(inner);
        if (ticked)
            DrawTick(painter, inner, *ticked);
        else
            m_canvas.DrawText(inner.adjusted(1, 0, -1, 0), params.Text, params.Alignment);
    } else {
        m_canvas.FillRect(inner);
    }
    // With default drawing on, the hook still runs and paints over the finished cell.
    if (available && col && OnDrawColumnCell) {
        painter->save();
        painter->setClipRect(inner);
        // A failure ends here, since Qt does not support exceptions passing through its event
        // handling.
        try {
            OnDrawColumnCell(this, inner, modelColumn, col, state);
        } catch (const std::exception &) {
        }
        painter->restore();
    }
    // Released before the rest, which needs no field, and in any case before the grid does
    // anything else with the data set.
    scope.reset();
    if (col && col->ButtonStyle == cbsEllipsis && currentCell) {
        // A square at the right edge, the same area mouseReleaseEvent tests for a click.
        const QRect button(inner.right() - inner.height() + 1, inner.top(), inner.height(), inner.height());
        painter->fillRect(button, Q(clBtnFace));
        DrawBevel(painter, button.adjusted(0, 0, -1, -1), true);
        painter->setPen(Q(clBtnText));
        painter->drawText(button, Qt::AlignCenter, QStringLiteral("..."));
    }
    if ((state & gdFocused) && !(m_options & dgRowSelect)) {
        QPen pen(Q(clBlack));
        pen.setStyle(Qt::DotLine);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(inner.adjusted(0, 0, -1, -1));
    }
    const QColor line = Q(Blend(clBtnShadow, clWindow, 0.55));
    painter->setPen(line);
    if (m_options & dgColLines)
        painter->drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
    if (m_options & dgRowLines)
        painter->drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
    (void)frozenView;
    // The painter belongs to this one paint event; a pointer kept longer would lead nowhere.
    m_canvas.Painter = nullptr;
    painter->restore();
}

void TDBGridEh::DrawTick(QPainter *painter, const QRect &rect, bool ticked)
{
    // A check box in the middle of the cell.
    QStyleOptionButton box;
    box.initFrom(this);
    // The focus flag comes from the grid and would draw a focus frame around every tick box.
    box.state = (box.state & ~QStyle::State_HasFocus) | (ticked ? QStyle::State_On : QStyle::State_Off);
    // The style's own size, made smaller in low rows so that one pixel stays free above and below.
    const int side = std::min(style()->pixelMetric(QStyle::PM_IndicatorWidth, &box, this), rect.height() - 2);
    box.rect = QRect(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, this);
}

void TDBGridEh::DefaultDrawColumnCell(const QRect &rect, int, TColumnEh *column, TGridDrawState)
{
    // Works only from within a drawing hook, while the canvas has a painter and the fields stand
    // on the painted row.
    if (!m_canvas.Painter || !column)
        return;
    m_canvas.FillRect(rect);
    const TField *f = column->Field();
    if (column->Checkboxes && f)
        return DrawTick(m_canvas.Painter, rect, f->AsBoolean());
    m_canvas.DrawText(rect.adjusted(1, 0, -1, 0), f ? f->DisplayText() : QString(), column->Alignment());
}

// ---- footers ----

void TDBGridEh::InvalidateFooters()
{
    // Cheap to call often: the values are worked out at the next paint or request, so several
    // changes in a row cost one query.
    m_footersValid = false;
    if (m_footer)
        m_footer->update();
}

void TDBGridEh::ScheduleFooters()
{
    InvalidateFooters();
}

QString TDBGridEh::FooterSignature() const
{
    // What the footer values depend on besides the rows (footers are plain values a window sets freely).
    QString sig = QString::number(m_footerRows) + (m_sumList.Active() ? QLatin1Char('+') : QLatin1Char('-'));
    for (const auto &c : m_columns) {
        // The separators keep neighboring names apart, so that two different layouts cannot run
        // together into the same text.
        sig += c->m_fieldName + QLatin1Char('\x1f');
        for (int r = 0; r < m_footerRows; ++r) {
            const TColumnFooterEh &f = c->Footers(r);
            sig += QString::number(f.ValueType) + f.FieldName + QLatin1Char('\x1e');
        }
    }
    return sig;
}

// Works out the counts, sums and averages in one query and files them by column and footer row.
// Static texts and field values are not handled here; FooterValue reads them directly.
void TDBGridEh::ComputeFooters()
{
    const QString sig = FooterSignature();
    if (m_footersValid && sig == m_footerSignature)
        return;
    // Set before the query, so that a query that fails is not repeated and reported at every
    // repaint. The cells stay empty until the next invalidation.
    m_footersValid = true;
    m_footerSignature = sig;
    m_footerValues.assign(static_cast<size_t>(m_columns.Count()),
                          std::vector<QVariant>(static_cast<size_t>(m_footerRows)));
    TDataSet *ds = DataSet();
    if (!m_sumList.Active() || m_footerRows == 0 || !ds || !ds->Active())
        return;
    std::vector<TAggregate> items;
    // Column and footer row for each entry of items, at the same position: a count in column 0 and
    // a sum in column 2 give (0, 0) and (2, 0).
    std::vector<std::pair<int, int>> where;
    for (int c = 0; c < m_columns.Count(); ++c) {
        TColumnEh *col = m_columns.Items(c);
        for (int r = 0; r < m_footerRows; ++r) {
            const TColumnFooterEh &f = col->Footers(r);
            TField *field = f.FieldName.isEmpty() ? col->Field() : ds->FindField(f.FieldName);
            switch (f.ValueType) {
            case fvtCount:
                items.push_back(TAggregate{agCount, nullptr});
                break;
            case fvtSum:
            case fvtAvg:
                // This continues the loop over the rows and so also skips the entry in where,
                // which keeps the two lists in step.
                if (!field)
                    continue;
                items.push_back(TAggregate{f.ValueType == fvtSum ? agSum : agAvg, field});
                break;
            default:
                continue;
            }
            where.emplace_back(c, r);
        }
    }
    // Without a total to compute no query is made, not even for the row count.
    if (items.empty())
        return;
    // The data set keeps a count of the rows as its row count: one is asked for unless a footer does.
    if (std::none_of(items.begin(), items.end(), [](const TAggregate &a) { return a.Kind == agCount && !a.Field; }))
        items.push_back(TAggregate{agCount, nullptr});
    try {
        const QVariantList values = ds->Aggregate(items);
        // The loop ends with where, so the value of a count added above for the data set alone is
        // not put into a cell.
        for (size_t i = 0; i < where.size() && static_cast<int>(i) < values.size(); ++i)
            m_footerValues[static_cast<size_t>(where[i].first)][static_cast<size_t>(where[i].second)] =
                values[static_cast<int>(i)];
    } catch (const std::exception &e) {
        ReportError(e);
    }
}

QVariant TDBGridEh::FooterValue(int column, int footerRow) const
{
    // Reading a value may have to compute it first, which changes the stored totals though the
    // method is const.
    auto *self = const_cast<TDBGridEh *>(this);
    TColumnEh *col = m_columns.Items(column);
    if (!col || footerRow < 0 || footerRow >= m_footerRows)
        return QVariant();
    const TColumnFooterEh &f = col->Footers(footerRow);
    if (f.ValueType == fvtStaticText)
        return f.Value;
    // Follows the current record and is read directly, without a query.
    if (f.ValueType == fvtFieldValue) {
        TDataSet *ds = DataSet();
        TField *field =
            !ds || !ds->Active() ? nullptr : (f.FieldName.isEmpty() ? col->Field() : ds->FindField(f.FieldName));
        return field ? field->Value() : QVariant();
    }
    self->ComputeFooters();
    // The stored table may be smaller than asked for, for instance when the columns changed; an
    // empty value is given then.
    if (column >= static_cast<int>(m_footerValues.size()) ||
        footerRow >= static_cast<int>(m_footerValues[static_cast<size_t>(column)].size()))
        return QVariant();
    return m_footerValues[static_cast<size_t>(column)][static_cast<size_t>(footerRow)];
}

// Turns a footer's value into the text shown. Static text appears even while the data set is
// closed; everything else needs an open data set and active totals.
QString TDBGridEh::FooterText(int column, int footerRow) const
{
    TColumnEh *col = m_columns.Items(column);
    if (!col || footerRow < 0 || footerRow >= m_footerRows)
        return QString();
    const TColumnFooterEh &f = col->Footers(footerRow);
    if (f.ValueType == fvtNon)
        return QString();
    if (f.ValueType == fvtStaticText)
        return f.Value;
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active() || !m_sumList.Active())
        return QString();
    TField *field = f.FieldName.isEmpty() ? col->Field() : ds->FindField(f.FieldName);
    const QVariant v = FooterValue(column, footerRow);
    if (f.ValueType == fvtFieldValue)
        return field ? field->DisplayText() : QString();
    QString format = f.DisplayFormat;
    // The footer's own format comes first, then the column's, then the field's. Counts use only
    // the first, or a column with two decimals would show 12 records as 12.00.
    if (format.isEmpty() && f.ValueType != fvtCount)
        format = col->DisplayFormat;
    if (format.isEmpty() && f.ValueType != fvtCount && field)
        format = field->DisplayFormat();
    if (f.ValueType == fvtCount) {
        const qint64 n = v.toLongLong();
        return format.isEmpty() ? QString::number(n) : dbfmt::FormatFloat(format, static_cast<double>(n));
    }
    // A sum over no rows has no value and is shown as 0.
    const double d = v.isValid() ? v.toDouble() : 0.0;
    if (!format.isEmpty())
        return dbfmt::FormatFloat(format, d);
    const TFieldType t = field ? field->DataType() : ftFloat;
    // Sums of whole numbers stay whole numbers. Averages of them pass on to the last line, where 1
    // and 2 give 1.5.
    if (IsIntegerType(t) && f.ValueType == fvtSum)
        return QString::number(v.toLongLong());
    // Sums and averages of fractional columns are money in this program (charges kept as floats too): the
    // money format, which also rounds away the float's last digits (794.000000000011 shows as 794.00).
    if (IsFloatType(t))
        return dbfmt::FormatFloat(QString::fromLatin1(kFooterMoneyFormat), d);
    // Fifteen digits are what a double holds reliably; more would bring rounding noise into view.
    return QString::number(d, 'g', 15);
}

void TDBGridEh::PaintFooter(QPainter *painter, const QRect &rect, int modelColumn, int footerRow)
{
    TColumnEh *col = ColumnOfModelColumn(modelColumn);
    if (!col)
        return;
    const TColumnFooterEh &f = col->Footers(footerRow);
    const TColor bg = f.Color != clDefault ? f.Color : m_footerColor;
    // The footer's own font wins, then the one set for all footers, then the grid's font.
    const TqvFont font = f.FontSet ? f.Font : (m_footerFontSet ? m_footerFont : TqvFont(this->font(), clWindowText));
    painter->fillRect(rect, Q(bg));
    QString text;
    // A failing value leaves the cell blank, as an exception must not leave a paint event.
    try {
        text = FooterText(modelColumn, footerRow);
    } catch (const std::exception &) {
    }
    TAlignment align = f.Alignment;
    // Without a set alignment, texts go left, field values line up with their column, and totals
    // go right like numbers.
    if (!f.AlignmentSet)
        align = f.ValueType == fvtStaticText   ? taLeftJustify
                : f.ValueType == fvtFieldValue ? col->Alignment()
                                               : taRightJustify;
    painter->save();
    painter->setClipRect(rect);
    painter->setFont(font.Font);
    painter->setPen(Q(font.Color));
    painter->drawText(rect.adjusted(3, 0, -3, 0), int(QtAlign(align) | Qt::AlignVCenter | Qt::TextSingleLine), text);
    painter->setPen(Q(Blend(clBtnShadow, bg, 0.6)));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->restore();
}
