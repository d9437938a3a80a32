/*
 * Paints a tool button over a two-colour gradient and leaves the glyph and caption to the Qt
 * style. The setters and the enter and leave handlers only record state and schedule a repaint;
 * paintEvent then derives the colours, frame and label offset from it.
 */
#include "ui/UQvSpeedButton.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionToolButton>
#include <QStylePainter>

TQvSpeedButton::TQvSpeedButton(QWidget *parent) : QToolButton(parent), m_draw(std::make_unique<TqvGdiDraw>())
{
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

TQvSpeedButton::~TQvSpeedButton() = default;

void TQvSpeedButton::SetqvGradientColor(bool value)
{
    if (value == m_gradientColor)
        return;
    m_gradientColor = value;
    update();
}

void TQvSpeedButton::SetqvGradientDirection(TqvGradientDirection value)
{
    if (value == m_direction)
        return;
    m_direction = value;
    update();
}

void TQvSpeedButton::SetqvGradientStartColor(TColor value)
{
    if (value == m_startColor)
        return;
    m_startColor = value;
    update();
}

void TQvSpeedButton::SetqvGradientEndColor(TColor value)
{
    if (value == m_endColor)
        return;
    m_endColor = value;
    update();
}

void TQvSpeedButton::SetGlyph(const QImage &glyph)
{
    // A null image clears the icon but leaves the previous icon size in place.
    setIcon(QIcon(QPixmap::fromImage(glyph)));
    if (!glyph.isNull())
        setIconSize(glyph.size());
}

void TQvSpeedButton::enterEvent(QEnterEvent *event)
{
    m_mouseIn = true;
    update();
    QToolButton::enterEvent(event);
}

void TQvSpeedButton::leaveEvent(QEvent *event)
{
    m_mouseIn = false;
    update();
    QToolButton::leaveEvent(event);
}

void TQvSpeedButton::paintEvent(QPaintEvent *event)
{
    if (!parentWidget())
        return;
    // With the gradient off, QToolButton does all the drawing and the hover swap has no effect.
    if (!m_gradientColor) {
        QToolButton::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // The inset leaves room for the frame: a 100 by 24 button gets a 96 by 20 face at (2, 2).
    QRect face = rect().adjusted(2, 2, -2, -2);
    const TColor start = m_mouseIn ? m_endColor : m_startColor;
    const TColor end = m_mouseIn ? m_startColor : m_endColor;
    m_draw->GradientFillRect(painter, face, start, end, m_direction == qvGradientVer ? 1 : 0);
    // Frame, glyph and caption over the face.
    const bool down = isDown() || isChecked();
    // An auto-raise button shows its frame only while hovered, pressed or checked. Swapping
    // highlight and shadow makes it look sunken when down.
    if (!autoRaise() || m_mouseIn || down) {
        QRect frame = rect();
        Frame3D(painter, frame, down ? clBtnShadow : clBtnHighlight, down ? clBtnHighlight : clBtnShadow, 1);
    }
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    opt.rect = face;
    if (down)
        opt.rect.translate(1, 1);
    if (!isEnabled())
        opt.palette.setCurrentColorGroup(QPalette::Disabled);
    // Only the label element is drawn, because the complete tool button control would also paint a
    // panel over the gradient.
    style()->drawControl(QStyle::CE_ToolButtonLabel, &opt, &painter, this);
}
