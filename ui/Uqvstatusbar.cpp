/*
 * Keeps a list of panels and paints them from left to right, each in the rectangle
 * GetStatusPanelRect works out from the widths before it. Changes made through the bar's methods
 * ask for a repaint; a field set directly on a panel does not. Owner-drawn panels go to a handler
 * that paints through the canvas, which is set just while painting runs.
 */
#include "ui/Uqvstatusbar.h"

#include "ui/Uqvcolor.h"
#include "ui/Uqvgdidraw.h"

#include <QMouseEvent>
#include <QPainter>

TqvStatusBar::TqvStatusBar(QWidget *parent) : QStatusBar(parent)
{
    setSizeGripEnabled(false);
    // Without tracking, move events would arrive only while a button is held.
    setMouseTracking(true);
}

TqvStatusBar::~TqvStatusBar() = default;

TqvStatusPanel *TqvStatusBar::Panel(int index) const
{
    if (index < 0 || index >= PanelCount())
        return nullptr;
    return m_panels[static_cast<size_t>(index)].get();
}

TqvStatusPanel *TqvStatusBar::AddPanel(int width, const QString &text, TqvStatusPanelStyle style)
{
    // Each panel is allocated on its own, so the returned pointer stays valid when the list grows,
    // until ClearPanels or the bar's end.
    auto panel = std::make_unique<TqvStatusPanel>();
    panel->Index = PanelCount();
    panel->Width = width;
    panel->Text = text;
    panel->Style = style;
    m_panels.push_back(std::move(panel));
    update();
    return m_panels.back().get();
}

void TqvStatusBar::ClearPanels()
{
    m_panels.clear();
    update();
}

void TqvStatusBar::SetPanelText(int index, const QString &text)
{
    if (TqvStatusPanel *panel = Panel(index)) {
        panel->Text = text;
        update();
    }
}

void TqvStatusBar::SetPanelWidth(int index, int width)
{
    if (TqvStatusPanel *panel = Panel(index)) {
        panel->Width = width;
        update();
    }
}

void TqvStatusBar::SetBorderWidth(int width)
{
    m_borderWidth = std::max(0, width);
    updateGeometry();
    update();
}

QSize TqvStatusBar::sizeHint() const
{
    return QSize(QStatusBar::sizeHint().width(), std::max(19, fontMetrics().height() + 6 + 2 * m_borderWidth));
}

QSize TqvStatusBar::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

void TqvStatusBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ColorToQColor(clBtnFace));
    m_canvas = &p;
    for (const auto &panel : m_panels) {
        const QRect r = GetStatusPanelRect(this, panel->Index);
        // The edges take 3 pixels, so a panel of width 3 or less has no area and is skipped.
        if (r.width() <= 0 || r.height() <= 0)
            continue;
        // A lowered bevel around the panel's area.
        QRect bevel = r.adjusted(-1, -1, 1, 1);
        Frame3D(p, bevel, clBtnShadow, clBtnHighlight, 1);
        if (panel->Style == psOwnerDraw) {
            if (OnDrawPanel) {
                // Keeps the handler's pen, font or clip from carrying over to the next panel. The
                // handler must not add or clear panels, as this loop is walking the list.
                p.save();
                OnDrawPanel(this, panel.get(), r);
                p.restore();
            }
            continue;
        }
        p.setPen(ColorToQColor(clBtnText));
        p.drawText(r.adjusted(2, 0, -1, 0), int(panel->Alignment | Qt::AlignVCenter) | Qt::TextSingleLine, panel->Text);
    }
    m_canvas = nullptr;
}

void TqvStatusBar::mouseMoveEvent(QMouseEvent *event)
{
    if (OnMouseMove) {
        const QPoint pos = event->position().toPoint();
        OnMouseMove(this, event->buttons(), event->modifiers(), pos.x(), pos.y());
    }
    QStatusBar::mouseMoveEvent(event);
}

void TqvStatusBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (OnDblClick)
        OnDblClick(this);
    QStatusBar::mouseDoubleClickEvent(event);
}

QRect GetStatusPanelRect(QWidget *Control, int Index)
{
    auto *bar = qobject_cast<TqvStatusBar *>(Control);
    if (!bar || Index < 0 || Index >= bar->PanelCount())
        return QRect(0, 0, 0, 0);
    // With widths 50 and 80, height 19 and no border, panel 1 has s = 50 and runs from 52 to 129
    // across and 1 to 18 down: 77 by 17.
    int s = 0;
    for (int i = 0; i < Index; ++i)
        s += bar->Panel(i)->Width;
    const int b = bar->BorderWidth();
    const int left = s + 2, top = b + 1, right = s + bar->Panel(Index)->Width - 1, bottom = bar->height() - b - 1;
    return QRect(left, top, right - left, bottom - top);
}
