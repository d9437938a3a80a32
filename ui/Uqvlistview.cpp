/*
 * Extends a tree widget with column objects that hold caption, alignment, sort mark and header
 * image, while the widths stay in the tree itself. The list view owns the columns and copies their
 * captions to the tree whenever columns are added or cleared. The header reads the column objects
 * each time it paints a section, so a change to a mark or image only needs a repaint of its
 * viewport. It also notices presses on a divider and reports the release back to the list view,
 * which calls the owner's handler.
 */
#include "ui/Uqvlistview.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>

int TListColumn::Width() const
{
    return m_owner ? m_owner->columnWidth(m_index) : 0;
}
void TListColumn::SetWidth(int width)
{
    if (m_owner)
        m_owner->setColumnWidth(m_index, width);
}

TqvListHeader::TqvListHeader(TqvListView *owner) : QHeaderView(Qt::Horizontal, owner), m_owner(owner)
{
    setSectionsClickable(true);
    // With fixed sections the logical order is also the visual order; mousePressEvent relies on
    // this when it takes section - 1 as the left neighbour.
    setSectionsMovable(false);
    setStretchLastSection(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void TqvListHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    TListColumn *column = m_owner->Column(logicalIndex);
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logicalIndex;
    // The style paints only the empty section; caption, image and arrow follow below from the
    // column's own data.
    opt.text.clear();
    opt.sortIndicator = QStyleOptionHeader::None;
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
    if (!column)
        return;
    QRect r = rect.adjusted(6, 0, -6, 0);
    const bool rtl = m_owner->layoutDirection() == Qt::RightToLeft;
    int align = column->m_alignment == taRightJustify ? Qt::AlignRight
                : column->m_alignment == taCenter     ? Qt::AlignHCenter
                                                      : Qt::AlignLeft;
    // In a right-to-left layout only left-justified columns change sides; right-justified and
    // centred ones stay as they are.
    if (rtl && column->m_alignment == taLeftJustify)
        align = Qt::AlignRight;
    const QFontMetrics fm(font());
    TqvImageList *images = m_owner->m_headerImages;
    const bool withImage = images && column->m_headerImage >= 0;
    const int imageSpace = withImage ? images->Width() + 4 : 0;
    // The image keeps its space and the caption gets the rest. In a section 100 wide, 88 remain
    // after the margins; a 16-pixel image takes 20 with its gap, so a caption of 120 is cut to 68
    // and elided.
    const int textWidth = std::max(0, std::min(fm.horizontalAdvance(column->m_caption), r.width() - imageSpace));
    // Caption and image are placed together by the column's alignment.
    const QRect content = QStyle::alignedRect(Qt::LeftToRight, Qt::Alignment(align) | Qt::AlignVCenter,
                                              QSize(textWidth + imageSpace, fm.height()), r);
    QRect textRect(content.x(), content.y(), textWidth, content.height());
    if (withImage) {
        const int iy = rect.y() + (rect.height() - images->Height()) / 2;
        int ix;
        if (column->m_imageOnRight) {
            // right() is the last pixel inside the rectangle, so + 5 leaves the 4-pixel gap
            // counted in imageSpace.
            ix = textRect.right() + 5;
        } else {
            ix = content.x();
            textRect.translate(imageSpace, 0);
        }
        images->Draw(*painter, ix, iy, column->m_headerImage, isEnabled());
    }
    painter->save();
    painter->setPen(palette().color(QPalette::ButtonText));
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      fm.elidedText(column->m_caption, Qt::ElideRight, textRect.width()));
    painter->restore();
    if (column->m_sortMark & (HDF_SORTUP | HDF_SORTDOWN)) {
        QStyleOptionHeader arrow;
        arrow.initFrom(this);
        const int size = 8;
        // The arrow sits at the end opposite a right-aligned caption, otherwise at the right: a
        // section from 0 to 99 has it at 87 to 94.
        const int ax = align == Qt::AlignRight ? rect.x() + 4 : rect.right() - size - 4;
        arrow.rect = QRect(ax, rect.y() + (rect.height() - size) / 2, size, size);
        arrow.sortIndicator =
            (column->m_sortMark & HDF_SORTUP) ? QStyleOptionHeader::SortUp : QStyleOptionHeader::SortDown;
        style()->drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &arrow, painter, this);
    }
}

void TqvListHeader::mousePressEvent(QMouseEvent *event)
{
    m_tracked = -1;
    const int pos = event->position().toPoint().x();
    // A press just right of a divider already belongs to the next section, so the left neighbour
    // is tested too. With a divider at 100, a press at 103 falls in section 1 but tracks section
    // 0. If both edges are near, the left neighbour wins because it is tested last.
    const int section = logicalIndexAt(pos);
    // A press within a few pixels of a section's right edge starts dragging that divider.
    for (int s : {section, section - 1}) {
        if (s < 0 || s >= count())
            continue;
        const int edge = sectionViewportPosition(s) + sectionSize(s);
        if (std::abs(pos - edge) <= 4)
            m_tracked = s;
    }
    QHeaderView::mousePressEvent(event);
}

void TqvListHeader::mouseReleaseEvent(QMouseEvent *event)
{
    // The tracked section is cleared before any other code runs, and the base class finishes its
    // resize before the handler is told, so the handler reads the final width. A press and release
    // on a divider without movement is reported as well.
    const int tracked = m_tracked;
    m_tracked = -1;
    QHeaderView::mouseReleaseEvent(event);
    if (tracked >= 0)
        m_owner->OnNotifyHdnEndTrack(tracked);
}

TqvListView::TqvListView(QWidget *parent) : QTreeWidget(parent), m_header(new TqvListHeader(this))
{
    setHeader(m_header);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    // A tree widget starts with one column; this matches it to the still empty m_columns.
    setColumnCount(0);
}

TqvListView::~TqvListView() = default;

TListColumn *TqvListView::AddColumn(const QString &caption, int width, TAlignment alignment)
{
    auto column = std::make_unique<TListColumn>();
    column->m_owner = this;
    // Taken before the push, so the index equals the column's position in m_columns.
    column->m_index = ColumnCount();
    column->m_caption = caption;
    column->m_alignment = alignment;
    m_columns.push_back(std::move(column));
    SyncHeaderLabels();
    // The section exists only after SyncHeaderLabels, so the width has to be set after it.
    setColumnWidth(ColumnCount() - 1, width);
    // The pointer survives later additions, since the vector holds pointers to the columns, but
    // ClearColumns destroys the column behind it.
    return m_columns.back().get();
}

void TqvListView::ClearColumns()
{
    m_columns.clear();
    SyncHeaderLabels();
}

void TqvListView::SyncHeaderLabels()
{
    QStringList labels;
    for (const auto &c : m_columns)
        labels << c->m_caption;
    // Setting labels can add columns to the tree but does not remove surplus ones, so the count is
    // set explicitly first.
    setColumnCount(ColumnCount());
    setHeaderLabels(labels);
}

TListColumn *TqvListView::Column(int index) const
{
    if (index < 0 || index >= ColumnCount())
        return nullptr;
    return m_columns[static_cast<size_t>(index)].get();
}

void TqvListView::SetHeaderImages(TqvImageList *list)
{
    // The list is not owned. The guarded pointer becomes null when the list is destroyed, and the
    // header then paints without images.
    m_headerImages = list;
    InitHeaderImages(list);
}

void TqvListView::InitHeaderImages(TqvImageList *list)
{
    if (list && m_header)
        m_header->viewport()->update();
}

void TqvListView::CreateWnd()
{
    InitHeaderImages(m_headerImages);
    if (OnCreateWnd)
        OnCreateWnd(this);
}

bool TqvListView::SetColumnSortMark(TListColumn *column, TqvLvSortMark mark)
{
    if (!column)
        return false;
    // The header format is rebuilt from the mark, so a header image goes.
    column->m_sortMark = mark;
    // m_imageIndex is kept, so ImageIndex() still gives the last index set although the image is
    // no longer drawn; a later mark of 0 does not bring it back.
    column->m_headerImage = -1;
    column->m_imageOnRight = false;
    m_header->viewport()->update();
    return true;
}

bool TqvListView::SetColumnSortMark(int index, TqvLvSortMark mark)
{
    TListColumn *column = Column(index);
    if (!column)
        return false;
    SetColumnSortMark(column, mark);
    return true;
}

bool TqvListView::SetColumnImageIdx(TListColumn *column, int imageIndex)
{
    if (!column)
        return false;
    column->m_imageIndex = imageIndex;
    if (!m_header)
        return false;
    // Arrow and image exclude each other here too. The mark goes even when a negative index
    // removes the image, so ClearAllColumnImageIdx also clears every sort arrow.
    column->m_sortMark = 0;
    column->m_headerImage = imageIndex < 0 ? -1 : imageIndex;
    // Only a left-justified column has its image after the caption; in the others the image comes
    // first. A negative index resets the side.
    column->m_imageOnRight = imageIndex >= 0 && column->m_alignment == taLeftJustify;
    m_header->viewport()->update();
    return true;
}

bool TqvListView::SetColumnImageIdx(int index, int imageIndex)
{
    TListColumn *column = Column(index);
    if (!column)
        return false;
    return SetColumnImageIdx(column, imageIndex);
}

void TqvListView::ClearAllColumnImageIdx()
{
    for (const auto &c : m_columns)
        SetColumnImageIdx(c.get(), -1);
}

void TqvListView::OnNotifyHdnEndTrack(int section)
{
    // The range check ensures that the handler never receives a null column.
    if (section >= 0 && section < ColumnCount() && OnColumnHeaderEndTrack)
        OnColumnHeaderEndTrack(Column(section));
}
