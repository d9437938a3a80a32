#include "Uqvcheckbox.h"
#include "Uqvradiobutton.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace {
// Shared painting of the two controls.
template <class Control> int BoxWidth(const Control *c, QStyle::PixelMetric metric)
{
    return c->style()->pixelMetric(metric, nullptr, c) + 4;
}

template <class Control> QRect CaptionRectOf(const Control *c, int boxWidth)
{
    return QRect(boxWidth, 0, std::max(0, c->width() - boxWidth), c->height());
}

template <class Control>
void PaintControl(Control *c, QStyle::PrimitiveElement element, QStyle::PixelMetric metric, bool checkBoxFormat)
{
    QPainter painter(c);
    if (!c->ParentBackground())
        painter.fillRect(c->rect(), ColorToQColor(c->Color()));
    const int indicator = c->style()->pixelMetric(metric, nullptr, c);
    QStyleOptionButton opt;
    opt.initFrom(c);
    opt.state |= c->isChecked() ? QStyle::State_On : QStyle::State_Off;
    if (c->isDown())
        opt.state |= QStyle::State_Sunken;
    opt.rect = QRect(1, (c->height() - indicator) / 2, indicator, indicator);
    c->style()->drawPrimitive(element, &opt, &painter, c);

    const QString caption = c->text();
    if (caption.isEmpty())
        return;
    painter.setFont(c->font());
    painter.setPen(ColorToQColor(c->CaptionColor()));
    painter.setBackgroundMode(Qt::TransparentMode);
    QRect r = c->CaptionRect();
    const int dir = c->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    int flags;
    if (c->WordWrap())
        flags = dir | Qt::TextWordWrap | (checkBoxFormat ? Qt::AlignVCenter : Qt::AlignTop);
    else
        flags = dir | Qt::AlignVCenter | Qt::TextSingleLine;
    painter.drawText(r, flags, caption);
    if (c->hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(c);
        focus.rect = painter.boundingRect(r, flags, caption).adjusted(-1, 0, 1, 0) & r;
        c->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, c);
    }
}

template <class Control> QSize SizeHintOf(const Control *c, QStyle::PixelMetric metric)
{
    const QFontMetrics fm(c->font());
    const int box = BoxWidth(c, metric);
    const int indicator = c->style()->pixelMetric(metric, nullptr, c);
    return QSize(box + fm.horizontalAdvance(c->text()) + 4, std::max(indicator, fm.height()) + 4);
}
} // namespace

TqvCheckBox::TqvCheckBox(QWidget *parent) : QCheckBox(parent) {}
TqvCheckBox::TqvCheckBox(const QString &caption, QWidget *parent) : QCheckBox(caption, parent) {}

void TqvCheckBox::SetWordWrap(bool wrap)
{
    m_wordWrap = wrap;
    update();
}
void TqvCheckBox::SetParentBackground(bool value)
{
    m_parentBackground = value;
    update();
}
void TqvCheckBox::SetColor(TColor color)
{
    m_color = color;
    update();
}
void TqvCheckBox::SetFontColor(TColor color)
{
    m_fontColor = color;
    update();
}
QRect TqvCheckBox::BoxRect() const
{
    return QRect(0, 0, BoxWidth(this, QStyle::PM_IndicatorWidth), height());
}
QRect TqvCheckBox::CaptionRect() const
{
    return CaptionRectOf(this, BoxWidth(this, QStyle::PM_IndicatorWidth));
}
QSize TqvCheckBox::sizeHint() const
{
    return SizeHintOf(this, QStyle::PM_IndicatorWidth);
}
void TqvCheckBox::paintEvent(QPaintEvent *)
{
    PaintControl(this, QStyle::PE_IndicatorCheckBox, QStyle::PM_IndicatorWidth, true);
}
bool TqvCheckBox::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}

TqvRadioButton::TqvRadioButton(QWidget *parent) : QRadioButton(parent) {}
TqvRadioButton::TqvRadioButton(const QString &caption, QWidget *parent) : QRadioButton(caption, parent) {}

void TqvRadioButton::SetWordWrap(bool wrap)
{
    m_wordWrap = wrap;
    update();
}
void TqvRadioButton::SetParentBackground(bool value)
{
    m_parentBackground = value;
    update();
}
void TqvRadioButton::SetColor(TColor color)
{
    m_color = color;
    update();
}
void TqvRadioButton::SetFontColor(TColor color)
{
    m_fontColor = color;
    update();
}
QRect TqvRadioButton::BoxRect() const
{
    return QRect(0, 0, BoxWidth(this, QStyle::PM_ExclusiveIndicatorWidth), height());
}
QRect TqvRadioButton::CaptionRect() const
{
    return CaptionRectOf(this, BoxWidth(this, QStyle::PM_ExclusiveIndicatorWidth));
}
QSize TqvRadioButton::sizeHint() const
{
    return SizeHintOf(this, QStyle::PM_ExclusiveIndicatorWidth);
}
void TqvRadioButton::paintEvent(QPaintEvent *)
{
    PaintControl(this, QStyle::PE_IndicatorRadioButton, QStyle::PM_ExclusiveIndicatorWidth, false);
}
bool TqvRadioButton::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}
