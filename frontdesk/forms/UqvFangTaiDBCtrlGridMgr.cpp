/*
 * Draws grid panels through the grid's paint callback and, while tracing is on, follows the mouse
 * through its move callback. Painting and hint building load the data set's row into the same
 * m_room, so its content lasts no longer than the next paint or hint. A mouse move makes the panel
 * beneath current before the hint is built. Both callbacks capture this object, so the destructor
 * has to take them off the grid.
 */
#include "frontdesk/forms/UqvFangTaiDBCtrlGridMgr.h"

#include "core/Uqvprompt.h"
#include "frontdesk/UFangTaiBoard.h"
#include "frontdesk/forms/UDBCtrlGrid.h"
#include "hotel/Udmtolq.h"
#include "ui/Uqvcolor.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QToolTip>

namespace {
// Glyphs are stored on white: white is their transparent colour.
void DrawGlyph(QPainter &canvas, const QPoint &at, const QImage &glyph)
{
    // Works on an ARGB copy of its own: scanLine detaches it, so the shared glyph keeps its white
    // pixels.
    QImage shown = glyph.convertToFormat(QImage::Format_ARGB32);
    const QRgb white = qRgb(255, 255, 255);
    for (int y = 0; y < shown.height(); ++y) {
        // The comparison masks out the alpha byte, so white matches at any opacity; writing 0
        // makes the pixel fully transparent.
        auto *line = reinterpret_cast<QRgb *>(shown.scanLine(y));
        for (int x = 0; x < shown.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (white & 0xFFFFFF))
                line[x] = 0;
    }
    canvas.drawImage(at, shown);
}
} // namespace

TftDBCtrlGridMgr::TftDBCtrlGridMgr(QObject *owner, TDBCtrlGrid *grid) : QObject(owner), m_grid(grid)
{
    // Qt then skips erasing the widget before a paint, so the painting has to cover the background
    // itself.
    m_grid->setAttribute(Qt::WA_OpaquePaintEvent);
    m_grid->OnPaintPanel = [this](TDBCtrlGrid *g, int index) { PaintPanel(g, index); };
    SetTraceMouse(false);
}

TftDBCtrlGridMgr::~TftDBCtrlGridMgr()
{
    // m_grid is a QPointer and reads null when the grid was destroyed first.
    if (m_grid) {
        m_grid->OnPaintPanel = nullptr;
        m_grid->OnMouseMove = nullptr;
    }
}

void TftDBCtrlGridMgr::SetTraceMouse(bool on)
{
    m_trace = on;
    if (on) {
        m_grid->OnMouseMove = [this](TDBCtrlGrid *, int x, int y) { GridMouseMove(x, y); };
    } else {
        m_hint.clear();
        m_grid->setToolTip(QString());
        m_grid->OnMouseMove = nullptr;
    }
}

QRect TftDBCtrlGridMgr::GetPanelRect(int index) const
{
    return m_grid->PanelRect(index);
}

void TftDBCtrlGridMgr::PaintPanel(TDBCtrlGrid *grid, int index)
{
    TDataSet *ds = grid->DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty() || !dmtolq)
        return;
    QPainter *canvas = grid->Canvas();
    if (!canvas)
        return;
    m_room.LoadFromDataSet(ds);
    const TFangTaiColor &colors = dmtolq->FangTaiColor();
    const int state = m_room.RoomState;
    if (state < 0 || state > 5) {
        // The colour lookups refuse such a state; a paint cannot raise, so the application's error display
        // gets the message (once a room) after the paint and the panel keeps the grid's colours.
        if (m_reported.contains(m_room.RoomNum))
            return; // said once for this room
        m_reported.insert(m_room.RoomNum);
        try {
            // Called for its exception alone, whose text is then shown.
            colors.GetStateColor(state);
        } catch (const Exception &e) {
            const QString text = e.Message();
            // Queued on this object, so the message is dropped if the manager is destroyed before
            // the event loop reaches it.
            QMetaObject::invokeMethod(
                this, [text] { QvShowError(text); }, Qt::QueuedConnection);
        }
        return;
    }
    grid->SetLabelFont(colors.GetStateFont(state).ToFont(), ColorToQColor(colors.GetStateFontColor(state)));

    const QRect r = grid->PanelRect(index);
    // The outermost ring of one pixel is left to the frame that an unselected panel gets below.
    QRect inner = r.adjusted(1, 1, -1, -1);
    canvas->fillRect(inner, ColorToQColor(colors.GetStateColor(state)));
    if (index == grid->PanelIndex()) {
        PaintSelectedPanel(*canvas, inner);
    } else {
        QRect frame = r;
        Frame3D(*canvas, frame, clBtnShadow, colors.BorderColor, 1);
    }
    const QImage &clock = colors.ClockGlyph;
    // Without a clock image a place of 16 by 16 is still reserved, because the lock glyphs are
    // positioned from it.
    const int glyphW = clock.isNull() ? 16 : clock.width();
    const int glyphH = clock.isNull() ? 16 : clock.height();
    const QRect glyph(inner.x() + inner.width() - glyphW, inner.y(), glyphW, glyphH);
    if ((state == 1 || state == 2) && m_room.CurJddx.RentStyle == 1 && !clock.isNull())
        DrawGlyph(*canvas, glyph.topLeft(), clock);
    // QRect::bottom() is the last row inside the rectangle, so the first 1 steps below the clock
    // and the second leaves a gap: a clock 16 high at y 1 ends at row 16, and the lock glyph
    // starts at 18.
    const QPoint bookAt(glyph.left(), glyph.bottom() + 1 + 1);
    if (m_room.BookStyle == 1 && !colors.NoLockGlyph.isNull())
        DrawGlyph(*canvas, bookAt, colors.NoLockGlyph);
    else if (m_room.BookStyle == 2 && !colors.LockGlyph.isNull())
        DrawGlyph(*canvas, bookAt, colors.LockGlyph);
}

void TftDBCtrlGridMgr::PaintSelectedPanel(QPainter &canvas, QRect &rect)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    QImage shade(rect.size(), QImage::Format_RGB32);
    shade.fill(QColor(200, 200, 200));
    m_gdiDraw.AlphaBlendRect(canvas, rect.x(), rect.y(), rect.width(), rect.height(), shade, 0, 0, 25);
    const TFangTaiColor &colors = dmtolq->FangTaiColor();
    Frame3D(canvas, rect, colors.SelBorderColor, colors.SelBorderColor, 2);
    if (m_trace) {
        canvas.save();
        QPen pen(Qt::black);
        pen.setStyle(Qt::DotLine);
        canvas.setPen(pen);
        canvas.setBrush(Qt::NoBrush);
        // drawRect outlines one pixel beyond the given width and height, so the right and bottom
        // edges are pulled in by one.
        canvas.drawRect(rect.adjusted(0, 0, -1, -1));
        canvas.restore();
    }
}

void TftDBCtrlGridMgr::GridMouseMove(int x, int y)
{
    // The old hint goes first, so the early returns below leave none behind.
    m_hint.clear();
    m_grid->setToolTip(QString());
    if (!m_trace)
        return;
    const int index = m_grid->PanelAt(QPoint(x, y));
    if (index < 0)
        return;
    // BuildHint takes no index and reads the data set as it stands, so the panel under the mouse
    // must become current before it runs.
    if (index != m_grid->PanelIndex())
        m_grid->SetPanelIndex(index);
    m_grid->update();
    BuildHint();
}

void TftDBCtrlGridMgr::BuildHint()
{
    m_hint.clear();
    m_grid->setToolTip(QString());
    TDataSet *ds = m_grid->DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty() || QCoreApplication::closingDown())
        return;
    m_room.LoadFromDataSet(ds);
    m_hint = BuildFangTaiHint(m_room);
    if (m_hint.isEmpty())
        return;
    m_grid->setToolTipDuration(6000);
    m_grid->setToolTip(m_hint);
}
