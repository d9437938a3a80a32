/*
 * Shows the records of a data set as a grid of panels and turns mouse, wheel, keys and scroll bar
 * into moves of that data set. Data events arrive through Link and end in DataChanged, which
 * settles the first visible record, then the scroll bar, then asks for a repaint. paintEvent walks
 * the data set over the visible rows and puts it back on its row afterwards. Record indexes here
 * are 0-based, while RecNo is 1-based, hence the many steps of one. m_painting mutes DataChanged
 * and the scroll bar handler while the grid itself causes the changes.
 */
#include "frontdesk/forms/UDBCtrlGrid.h"

#include "core/UqvGuarded.h"
#include "platform/db/UField.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <optional>

class TDBCtrlGrid::Link : public TDataLink {
public:
    explicit Link(TDBCtrlGrid *grid) : m_grid(grid) {}

protected:
    void ActiveChanged() override { m_grid->DataChanged(); }
    void DataSetChanged() override { m_grid->DataChanged(); }
    void DataSetScrolled(int) override { m_grid->DataChanged(); }
    // A changed field alters neither the row count nor the position, so a repaint is enough.
    void RecordChanged(TField *) override { m_grid->update(); }

private:
    TDBCtrlGrid *m_grid;
};

TDBCtrlGrid::TDBCtrlGrid(QWidget *parent) : QWidget(parent), m_link(std::make_unique<Link>(this))
{
    m_scroll = new QScrollBar(Qt::Vertical, this);
    m_scroll->setObjectName(QStringLiteral("ScrollBar"));
    // The bar counts rows of panels, not records: with 3 columns, value 2 puts record 6 in panel
    // 0. Values set by UpdateScrollBar are ignored through m_painting.
    connect(m_scroll, &QScrollBar::valueChanged, this, [this](int value) {
        if (m_painting)
            return;
        const int top = value * m_cols;
        if (top == m_top)
            return;
        // Set before MoveTo, so that a data event caused by the move finds the new top in
        // EnsureCurrentVisible and does not scroll back. With 3 x 2 panels and top 6, current
        // record 4 becomes 6.
        m_top = top;
        const int rec = DataSet() && DataSet()->Active() ? DataSet()->RecNo() - 1 : -1;
        // Keep the current record on a visible panel, as the data-control grid does.
        if (rec >= 0 && (rec < m_top || rec >= m_top + PanelCount()))
            MoveTo(std::clamp(rec, m_top, m_top + PanelCount() - 1));
        update();
    });
    // Without tracking, Qt sends move events only while a button is down, and OnMouseMove would
    // miss plain hovering.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt then does not clear the background, so paintEvent has to fill the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    setMinimumSize(80, 70);
}

TDBCtrlGrid::~TDBCtrlGrid()
{
    // Detached in the destructor body, while the scroll bar and the members that DataChanged uses
    // still exist.
    m_link->SetDataSource(nullptr);
}

void TDBCtrlGrid::SetDataSource(TDataSource *source)
{
    m_link->SetDataSource(source);
    // From the top, DataChanged scrolls only as far as the new current record needs.
    m_top = 0;
    DataChanged();
}

TDataSource *TDBCtrlGrid::DataSource() const
{
    return m_link->DataSource();
}

TDataSet *TDBCtrlGrid::DataSet() const
{
    return m_link->DataSet();
}

void TDBCtrlGrid::SetColCount(int count)
{
    // At least 1, because the column count is a divisor in the panel and scroll calculations.
    count = std::clamp(count, 1, 100);
    if (count == m_cols)
        return;
    m_cols = count;
    DataChanged();
}

void TDBCtrlGrid::SetRowCount(int count)
{
    count = std::clamp(count, 1, 100);
    if (count == m_rows)
        return;
    m_rows = count;
    DataChanged();
}

QRect TDBCtrlGrid::PanelArea() const
{
    QRect r = rect();
    if (m_scroll->isVisible())
        r.setRight(m_scroll->geometry().left() - 1);
    return r;
}

int TDBCtrlGrid::PanelWidth() const
{
    // The division drops the remainder: 200 pixels in 3 columns give panels of 66, and the last 2
    // pixels belong to no panel.
    return std::max(1, PanelArea().width() / m_cols);
}

int TDBCtrlGrid::PanelHeight() const
{
    return std::max(1, PanelArea().height() / m_rows);
}

QRect TDBCtrlGrid::PanelRect(int index) const
{
    // Panels are numbered along each row: with 3 columns, index 5 is column 2, row 1.
    const int col = index % m_cols;
    const int row = index / m_cols;
    return QRect(col * PanelWidth(), row * PanelHeight(), PanelWidth(), PanelHeight());
}

int TDBCtrlGrid::RecordCountOf() const
{
    TDataSet *ds = DataSet();
    // Callers take 0 as nothing to show and, after any other result, use DataSet() without a null
    // check.
    if (!ds || !ds->Active() || !m_link->Active())
        return 0;
    return ds->RecordCount();
}

int TDBCtrlGrid::PanelAt(const QPoint &at) const
{
    const int count = RecordCountOf();
    for (int i = 0; i < PanelCount() && m_top + i < count; ++i)
        if (PanelRect(i).contains(at))
            return i;
    return -1;
}

int TDBCtrlGrid::PanelIndex() const
{
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return -1;
    // During painting RecNo follows the panel being drawn, so the remembered row is used and
    // OnPaintPanel can still ask which panel is current. RecNo 8 with top record 6 gives panel 1.
    const int index = (m_painting ? m_paintCurrent : ds->RecNo()) - 1 - m_top;
    return index >= 0 && index < PanelCount() ? index : -1;
}

void TDBCtrlGrid::MoveTo(int record)
{
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    const int count = ds->RecordCount();
    if (count == 0)
        return;
    record = std::clamp(record, 0, count - 1);
    // No move when the record is already current, so clicking its panel does not post an edit in
    // progress.
    if (ds->RecNo() != record + 1)
        ds->SetRecNo(record + 1);
}

void TDBCtrlGrid::SetPanelIndex(int index)
{
    if (index < 0 || index >= PanelCount())
        return;
    // An index past the last record ends on the last record, since MoveTo clamps it.
    MoveTo(m_top + index);
    update();
}

void TDBCtrlGrid::DataChanged()
{
    if (m_painting)
        return;
    // Must come before UpdateScrollBar, which derives the bar's value from m_top.
    EnsureCurrentVisible();
    UpdateScrollBar();
    update();
}

void TDBCtrlGrid::EnsureCurrentVisible()
{
    const int count = RecordCountOf();
    if (count == 0) {
        m_top = 0;
        return;
    }
    const int rec = DataSet()->RecNo() - 1;
    const int per = PanelCount();
    // Scrolls by whole rows, just far enough. With 3 x 2 panels, record 4 above the top gives top
    // 3; record 13 below the view gives (4 - 2 + 1) * 3 = 9, its row being the last visible one.
    if (rec < m_top)
        m_top = rec / m_cols * m_cols;
    else if (rec >= m_top + per)
        m_top = (rec / m_cols - m_rows + 1) * m_cols;
    // The last top that still fills the grid with rows: 14 records in 3 columns make 5 rows, so
    // with 2 visible it is 9. It is 0 when everything fits.
    const int lastTop = std::max(0, ((count + m_cols - 1) / m_cols - m_rows) * m_cols);
    m_top = std::clamp(m_top, 0, lastTop);
}

void TDBCtrlGrid::UpdateScrollBar()
{
    const int count = RecordCountOf();
    const int lines = (count + m_cols - 1) / m_cols;
    const bool needed = lines > m_rows;
    // Both setRange and setValue can emit valueChanged; the flag stops the handler from taking
    // that for a user's scroll.
    m_painting = true;
    m_scroll->setRange(0, std::max(0, lines - m_rows));
    m_scroll->setPageStep(m_rows);
    m_scroll->setValue(m_top / m_cols);
    m_painting = false;
    const int w = m_scroll->sizeHint().width();
    m_scroll->setGeometry(width() - w, 0, w, height());
    // isVisibleTo gives the bar's own state even while the grid is not yet on screen.
    if (m_scroll->isVisibleTo(this) != needed)
        m_scroll->setVisible(needed);
}

void TDBCtrlGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    UpdateScrollBar();
}

void TDBCtrlGrid::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    TDataSet *ds = DataSet();
    const int count = RecordCountOf();
    if (count == 0)
        return;
    const int current = ds->RecNo();
    // While a record is being edited or inserted the data set must not move (a move would post it): the
    // other panels read their rows in place, the current one shows the record being typed.
    const bool browsing = ds->State() == dsBrowse;
    // Remembered, and m_painting raised, before the first move below, because PanelIndex and
    // DataChanged depend on them.
    m_paintCurrent = current;
    m_painting = true;
    m_canvas = &painter;
    if (browsing)
        ds->DisableControls();
    // The data set back on its row and the grid out of painting, whether the panels painted or not.
    const TqvAtExit restore([&] {
        // The row is restored before controls are enabled, and m_painting falls last, so a
        // notification sent in between does not make DataChanged ask for another repaint.
        if (browsing) {
            ds->SetRecNo(current);
            ds->EnableControls();
        }
        m_canvas = nullptr;
        m_painting = false;
    });
    {
        for (int i = 0; i < PanelCount() && m_top + i < count; ++i) {
            // Lives for one pass of the loop, so the row scope covers both the handler and the
            // labels of this panel.
            std::optional<TDataSet::TRowScope> inPlace;
            if (browsing)
                ds->SetRecNo(m_top + i + 1);
            else if (m_top + i + 1 != current)
                inPlace.emplace(ds, m_top + i);
            const QRect r = PanelRect(i);
            // Reset for each panel, so a font or colour chosen by OnPaintPanel does not carry over
            // to the next.
            m_labelFont = font();
            m_labelColor = palette().color(QPalette::WindowText);
            painter.save();
            if (OnPaintPanel)
                OnPaintPanel(this, i);
            painter.restore();
            // The labels, one line each, from the panel's top.
            painter.save();
            painter.setPen(m_labelColor);
            int y = r.top() + 4;
            // The labels share the height less 4 pixels above and below: 70 pixels and 3 labels
            // give lines of 20. An empty label list divides by 1.
            const int lineH = std::max(1, (r.height() - 8) / std::max<int>(1, static_cast<int>(m_labels.size())));
            int line = 0;
            for (const TLabel &label : m_labels) {
                QFont f = m_labelFont;
                f.setBold(label.Bold || m_labelFont.bold());
                painter.setFont(f);
                // An unknown field leaves its line blank but still takes up its height.
                TField *field = ds->FindField(label.FieldName);
                const QString text = field ? field->DisplayText() : QString();
                // The first two lines keep clear of the glyph column at the panel's right edge.
                const int glyphRoom = line < 2 ? GlyphWidth : 0;
                const QRect box(r.left() + 4, y, r.width() - 7 - glyphRoom, lineH);
                painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                                 painter.fontMetrics().elidedText(text, Qt::ElideRight, box.width()));
                y += lineH;
                ++line;
            }
            painter.restore();
            ++m_painted;
        }
    }
}

void TDBCtrlGrid::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    const int index = PanelAt(event->position().toPoint());
    if (index < 0)
        return;
    // The data set moves first, so the handler finds the clicked record current.
    SetPanelIndex(index);
    if (OnPanelClick)
        OnPanelClick(this, event->globalPosition().toPoint());
}

void TDBCtrlGrid::mouseMoveEvent(QMouseEvent *event)
{
    if (OnMouseMove)
        OnMouseMove(this, event->position().toPoint().x(), event->position().toPoint().y());
    QWidget::mouseMoveEvent(event);
}

void TDBCtrlGrid::wheelEvent(QWheelEvent *event)
{
    // A wheel notch is 120 units and scrolls one row of panels; a positive delta scrolls up.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        m_scroll->setValue(m_scroll->value() - steps);
    event->accept();
}

void TDBCtrlGrid::keyPressEvent(QKeyEvent *event)
{
    TDataSet *ds = DataSet();
    const int count = RecordCountOf();
    if (count == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int rec = ds->RecNo() - 1;
    int target = rec;
    switch (event->key()) {
    case Qt::Key_Left:
        target = rec - 1;
        break;
    case Qt::Key_Right:
        target = rec + 1;
        break;
    case Qt::Key_Up:
        target = rec - m_cols;
        break;
    case Qt::Key_Down:
        target = rec + m_cols;
        break;
    case Qt::Key_PageUp:
        target = rec - PanelCount();
        break;
    case Qt::Key_PageDown:
        target = rec + PanelCount();
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = count - 1;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Menu: {
        // There is no mouse position here, so the handler gets the centre of the current panel.
        const int index = PanelIndex();
        if (index >= 0 && OnPanelClick)
            OnPanelClick(this, mapToGlobal(PanelRect(index).center()));
        return;
    }
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // The keys above may aim outside the data: Up from record 1 with 3 columns gives -2, which
    // becomes 0.
    MoveTo(std::clamp(target, 0, count - 1));
}

void TDBCtrlGrid::contextMenuEvent(QContextMenuEvent *event)
{
    const int index = PanelAt(event->pos());
    if (index < 0)
        return;
    SetPanelIndex(index);
    if (OnPanelClick)
        OnPanelClick(this, event->globalPos());
}
