/*
 * Paints a check box or a radio button from one template: the style draws the indicator and the
 * code draws the caption beside it. BoxWidth is the base of the geometry, on which BoxRect,
 * CaptionRect and sizeHint build. The setters store a value and ask for a repaint, and paintEvent
 * applies the stored values.
 */
#include "ui/Uqvcheckbox.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <type_traits>

namespace {
// The style's indicator and its metric, for the check box or the radio button.
template <class TButton> constexpr bool kIsCheckBox = std::is_base_of_v<QCheckBox, TButton>;
// Chosen at compile time from the base class; a button not derived from QCheckBox counts as a
// radio button.
template <class TButton>
constexpr QStyle::PixelMetric kIndicatorMetric =
    kIsCheckBox<TButton> ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth;
template <class TButton>
constexpr QStyle::PrimitiveElement kIndicator =
    kIsCheckBox<TButton> ? QStyle::PE_IndicatorCheckBox : QStyle::PE_IndicatorRadioButton;
} // namespace

template <class TButton> void TqvCaptionButton<TButton>::SetWordWrap(bool wrap)
{
    m_wordWrap = wrap;
    this->update();
}

template <class TButton> void TqvCaptionButton<TButton>::SetParentBackground(bool value)
{
    m_parentBackground = value;
    this->update();
}

template <class TButton> void TqvCaptionButton<TButton>::SetColor(TColor color)
{
    m_color = color;
    this->update();
}

template <class TButton> void TqvCaptionButton<TButton>::SetFontColor(TColor color)
{
    m_fontColor = color;
    this->update();
}

// With an indicator of 13 pixels this is 17: the box is painted from x = 1 up to 14, which leaves
// 3 pixels before the caption.
template <class TButton> int TqvCaptionButton<TButton>::BoxWidth() const
{
    return this->style()->pixelMetric(kIndicatorMetric<TButton>, nullptr, this) + 4;
}

template <class TButton> QRect TqvCaptionButton<TButton>::BoxRect() const
{
    return QRect(0, 0, BoxWidth(), this->height());
}

template <class TButton> QRect TqvCaptionButton<TButton>::CaptionRect() const
{
    const int box = BoxWidth();
    return QRect(box, 0, std::max(0, this->width() - box), this->height());
}

template <class TButton> QSize TqvCaptionButton<TButton>::sizeHint() const
{
    const QFontMetrics fm(this->font());
    const int indicator = this->style()->pixelMetric(kIndicatorMetric<TButton>, nullptr, this);
    // The caption is measured unwrapped even with word wrap on: indicator 13, text 60 wide and
    // font height 16 give 17 + 60 + 4 = 81 by 16 + 4 = 20.
    return QSize(BoxWidth() + fm.horizontalAdvance(this->text()) + 4, std::max(indicator, fm.height()) + 4);
}

template <class TButton> void TqvCaptionButton<TButton>::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_parentBackground)
        painter.fillRect(this->rect(), ColorToQColor(m_color));
    const int indicator = this->style()->pixelMetric(kIndicatorMetric<TButton>, nullptr, this);
    QStyleOptionButton opt;
    opt.initFrom(this);
    opt.state |= this->isChecked() ? QStyle::State_On : QStyle::State_Off;
    if (this->isDown())
        opt.state |= QStyle::State_Sunken;
    opt.rect = QRect(1, (this->height() - indicator) / 2, indicator, indicator);
    this->style()->drawPrimitive(kIndicator<TButton>, &opt, &painter, this);

    const QString caption = this->text();
    // Without a caption no focus rectangle is drawn either.
    if (caption.isEmpty())
        return;
    painter.setFont(this->font());
    painter.setPen(ColorToQColor(CaptionColor()));
    painter.setBackgroundMode(Qt::TransparentMode);
    QRect r = CaptionRect();
    const int dir = this->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    int flags;
    if (m_wordWrap) // a wrapped check box caption is centred, a radio button's starts at the top
        flags = dir | Qt::TextWordWrap | (kIsCheckBox<TButton> ? Qt::AlignVCenter : Qt::AlignTop);
    else
        flags = dir | Qt::AlignVCenter | Qt::TextSingleLine;
    painter.drawText(r, flags, caption);
    if (this->hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // The focus frame follows the drawn text, one pixel wider on each side, and is clipped to
        // the caption area so that it does not run over the box.
        focus.rect = painter.boundingRect(r, flags, caption).adjusted(-1, 0, 1, 0) & r;
        this->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

// The method bodies are in this file and the header declares these two instantiations extern, so
// without them the users of the header would not link.
template class TqvCaptionButton<QCheckBox>;
template class TqvCaptionButton<QRadioButton>;
