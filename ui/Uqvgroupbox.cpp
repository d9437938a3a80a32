/*
 * Paints a group box entirely by hand. Each setter stores its value and schedules a repaint, and
 * paintEvent then fills the background if asked and hands over to one of two frame painters. Both
 * take their geometry from CaptionRect and FrameRect, draw the frame with the caption area clipped
 * out, and write the caption last.
 */
#include "ui/Uqvgroupbox.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

TqvGroupBox::TqvGroupBox(QWidget *parent) : QGroupBox(parent) {}
TqvGroupBox::TqvGroupBox(const QString &caption, QWidget *parent) : QGroupBox(caption, parent) {}

void TqvGroupBox::SetThemed(bool themed)
{
    m_themed = themed;
    update();
}
void TqvGroupBox::SetCtl3D(bool value)
{
    m_ctl3D = value;
    update();
}
void TqvGroupBox::SetParentBackground(bool value)
{
    m_parentBackground = value;
    update();
}
void TqvGroupBox::SetColor(TColor color)
{
    m_color = color;
    update();
}
void TqvGroupBox::SetFontColor(TColor color)
{
    m_fontColor = color;
    update();
}

QRect TqvGroupBox::CaptionRect() const
{
    if (title().isEmpty())
        return {};
    const QFontMetrics fm(font());
    const int w = fm.horizontalAdvance(title());
    const int h = fm.height();
    // The caption starts 8 pixels in from the leading edge, which is the right one in a
    // right-to-left layout.
    const int left = layoutDirection() == Qt::RightToLeft ? width() - w - 8 : 8;
    return QRect(left, 0, w, h);
}

QRect TqvGroupBox::FrameRect() const
{
    const int h = QFontMetrics(font()).height();
    // The top line runs through the middle of the caption while the bottom stays at the widget's
    // edge: a font height of 16 gives y = 7 and a height of height() - 7.
    return QRect(0, h / 2 - 1, width(), height() - (h / 2 - 1));
}

void TqvGroupBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_parentBackground)
        painter.fillRect(rect(), ColorToQColor(m_color));
    if (m_themed)
        DrawVistaGroupBox(painter);
    else
        DrawXpGroupBox(painter);
}

void TqvGroupBox::DrawVistaGroupBox(QPainter &painter)
{
    const QRect caption = CaptionRect();
    painter.save();
    // Keeps the frame line out of the caption. Over the parent's background nothing is filled
    // behind the text, so the line would show through it.
    if (!caption.isEmpty())
        painter.setClipRegion(QRegion(rect()).subtracted(QRegion(caption)));
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.rect = FrameRect();
    frame.features = QStyleOptionFrame::None;
    frame.lineWidth = 1;
    frame.midLineWidth = 0;
    if (!isEnabled())
        frame.state &= ~QStyle::State_Enabled;
    style()->drawPrimitive(QStyle::PE_FrameGroupBox, &frame, &painter, this);
    // Drops the clip, which would otherwise cut away the caption drawn next.
    painter.restore();
    if (!caption.isEmpty()) {
        painter.setFont(font());
        painter.setPen(isEnabled() ? ColorToQColor(m_fontColor) : ColorToQColor(clGrayText));
        painter.drawText(caption, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title());
    }
}

void TqvGroupBox::DrawXpGroupBox(QPainter &painter)
{
    QRect frame = FrameRect();
    const QRect caption = CaptionRect();
    painter.save();
    if (!caption.isEmpty())
        painter.setClipRegion(QRegion(rect()).subtracted(QRegion(caption)));
    painter.setBrush(Qt::NoBrush);
    auto frameRect = [&](const QRect &r, TColor color) {
        painter.setPen(ColorToQColor(color));
        // A one-pixel pen draws a rectangle one pixel wider and higher than its size, hence the
        // -1.
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    };
    if (m_ctl3D) {
        // The highlight goes one pixel right and down, then the shadow covers it from the original
        // corner; shrinking first keeps both inside the frame rectangle.
        frame.adjust(1, 1, 0, 0);
        frameRect(frame, clBtnHighlight);
        frame.translate(-1, -1);
        frameRect(frame, clBtnShadow);
    } else {
        frameRect(frame, clWindowFrame);
    }
    painter.restore();
    if (!caption.isEmpty()) {
        painter.setFont(font());
        painter.setPen(ColorToQColor(m_fontColor));
        painter.drawText(caption, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title());
    }
}
