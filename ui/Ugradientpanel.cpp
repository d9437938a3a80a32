/*
 * A panel painted with a gradient, a tiled picture or a plain colour under bevels and a caption,
 * together with the option objects that hold its look. Panel and options each keep a copy of the
 * font, colours and direction, and a change on one side is passed to the other. The loop this
 * could cause ends because a setter stores its value before passing it on and ignores a value it
 * already has. Painting reads the panel's own copies, except for the picture, which stays in the
 * options.
 */
#include "ui/Ugradientpanel.h"

#include <QEvent>
#include <QPainter>

// The comparison ends the round trip: a font change in the panel arrives here, the handler calls
// the panel's SetFont, and by then both sides agree.
void TqvFontOpt::SetFont(const TqvFont &font)
{
    if (font == m_font)
        return;
    m_font = font;
    if (OnFontChange)
        OnFontChange(this);
}

// Applies a font with colour to a widget whose QFont has no colour. The colour is stored first
// because setFont triggers changeEvent, which reads it through Font(). When the colour alone
// differs Qt sends no font event, so the options are told directly.
void TqvFontOpt::TakeControlFont(QWidget &control, TColor &fontColor, const TqvFont &font)
{
    const bool colorChanged = font.Color != fontColor;
    fontColor = font.Color;
    if (font.Font != control.font())
        control.setFont(font.Font);
    else if (colorChanged)
        SetFont(TqvFont(control.font(), fontColor));
}

void TqvGradientOpt::SetqvGradientDirection(TqvGradientDirection value)
{
    if (value == m_direction)
        return;
    const int previous = m_direction;
    // Stored before the notification, so that a handler reading the options finds the new value;
    // the old one goes along as the argument.
    m_direction = value;
    GradientChanged(previous);
}

void TqvGradientOpt::SetqvGradientStartColor(TColor value)
{
    if (value == m_startColor)
        return;
    const int previous = m_startColor;
    m_startColor = value;
    GradientChanged(previous);
}

void TqvGradientOpt::SetqvGradientEndColor(TColor value)
{
    if (value == m_endColor)
        return;
    const int previous = m_endColor;
    m_endColor = value;
    GradientChanged(previous);
}

TqvGradientPanelOpt::TqvGradientPanelOpt(QObject *owner)
    : TqvGradientOpt(TqvFont(QStringLiteral("Tahoma"), 9, clWhite), owner)
{
}

void TqvGradientPanelOpt::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TqvGradientPanelOpt::SetBGradientColor(bool value)
{
    if (value == m_gradientColor)
        return;
    m_gradientColor = value;
    Changed();
}

void TqvGradientPanelOpt::SetqvColor(TColor value)
{
    if (value == m_color)
        return;
    m_color = value;
    Changed();
}

// Pictures are not compared with the current one, so each call rebuilds the bitmap and notifies.
void TqvGradientPanelOpt::SetPicture(const QImage &picture)
{
    m_picture = picture;
    RebuildBitmap();
    if (OnBackgroundChange)
        OnBackgroundChange(this);
}

// Prepares the tile for painting: the picture goes onto white, so its transparent parts come out
// white. A tile taller than the owning widget is cut to the widget's height at this moment: 64 x
// 100 on a panel 25 high becomes 64 x 25. A null picture clears the tile, and painting falls back
// to the other backgrounds.
void TqvGradientPanelOpt::RebuildBitmap()
{
    if (m_picture.isNull()) {
        m_bitmap = QImage();
        return;
    }
    QImage bitmap(m_picture.size(), QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is copied below.
        QPainter p(&bitmap);
        p.drawImage(0, 0, m_picture);
    }
    if (auto *widget = qobject_cast<QWidget *>(parent()); widget && widget->height() < bitmap.height())
        bitmap = bitmap.copy(0, 0, bitmap.width(), widget->height());
    m_bitmap = bitmap;
}

TGradientPanel::TGradientPanel(QWidget *parent)
    : QWidget(parent), m_opt(new TqvGradientPanelOpt(this)), m_draw(std::make_unique<TqvGdiDraw>()),
      m_direction(m_opt->GradientDirection()), m_startColor(m_opt->GradientStartColor()),
      m_endColor(m_opt->GradientEndColor()), m_lastParent(parent)
{
    m_opt->OnFontChange = [this](QObject *) { OnUserOptFontChanged(); };
    m_opt->OnChange = [this](QObject *) { OnUserOptGradientChanged(); };
    m_opt->OnBackgroundChange = [this](QObject *) { Invalidate(); };
}

// The options are a child object, deleted by the base destructor after the panel's own members are
// gone. Without the callbacks they can no longer reach the panel during that time.
TGradientPanel::~TGradientPanel()
{
    m_opt->OnFontChange = nullptr;
    m_opt->OnChange = nullptr;
    m_opt->OnBackgroundChange = nullptr;
}

void TGradientPanel::Invalidate()
{
    update();
    // Direct child widgets are redrawn too, since they may show the panel's background through
    // themselves.
    for (QObject *child : children())
        if (auto *w = qobject_cast<QWidget *>(child))
            w->update();
}

void TGradientPanel::SetqvGradientColor(bool value)
{
    if (value == m_gradientColor)
        return;
    // The panel's copy must change first: the options call back into OnUserOptGradientChanged,
    // which calls this setter again with the same value and has to find it equal.
    m_gradientColor = value;
    m_opt->SetBGradientColor(value);
    Invalidate();
}

void TGradientPanel::SetqvGradientDirection(TqvGradientDirection value)
{
    if (value == m_direction)
        return;
    m_direction = value;
    m_opt->SetqvGradientDirection(value);
    Invalidate();
}

void TGradientPanel::SetqvGradientStartColor(TColor value)
{
    if (value == m_startColor)
        return;
    m_startColor = value;
    m_opt->SetqvGradientStartColor(value);
    Invalidate();
}

void TGradientPanel::SetqvGradientEndColor(TColor value)
{
    if (value == m_endColor)
        return;
    m_endColor = value;
    m_opt->SetqvGradientEndColor(value);
    Invalidate();
}

void TGradientPanel::SetCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

void TGradientPanel::SetShowCaption(bool show)
{
    m_showCaption = show;
    update();
}

void TGradientPanel::SetAlignment(Qt::Alignment alignment)
{
    // Only the horizontal bits are kept and SetVerticalAlignment keeps only the vertical ones, so
    // PaintText can combine the two without conflict.
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void TGradientPanel::SetVerticalAlignment(Qt::Alignment alignment)
{
    m_vAlignment = alignment & Qt::AlignVertical_Mask;
    update();
}

void TGradientPanel::SetBevelOuter(TBevelCut bevel)
{
    m_bevelOuter = bevel;
    update();
}

void TGradientPanel::SetBevelInner(TBevelCut bevel)
{
    m_bevelInner = bevel;
    update();
}

void TGradientPanel::SetBevelWidth(int width)
{
    // At least 1 here, so a bevel that is switched on stays visible; bvNone is the way to remove
    // it. The border width may be 0.
    m_bevelWidth = std::max(1, width);
    update();
}

void TGradientPanel::SetBorderWidth(int width)
{
    m_borderWidth = std::max(0, width);
    update();
}

void TGradientPanel::SetColor(TColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    m_opt->SetqvColor(color);
    update();
}

void TGradientPanel::SetParentBackground(bool value)
{
    m_parentBackground = value;
    update();
}

TqvFont TGradientPanel::Font() const
{
    return TqvFont(font(), m_fontColor);
}

void TGradientPanel::SetFont(const TqvFont &font)
{
    // The control's font and m_fontColor are both updated in TakeControlFont, which takes the
    // colour by reference.
    m_opt->TakeControlFont(*this, m_fontColor, font);
    update();
}

void TGradientPanel::OnUserOptFontChanged()
{
    SetFont(m_opt->Font());
}

// The callback does not say which option changed, so all are copied; setters whose value is
// unchanged return at once.
void TGradientPanel::OnUserOptGradientChanged()
{
    SetqvGradientColor(m_opt->GradientColor());
    SetColor(m_opt->Color());
    SetqvGradientDirection(m_opt->GradientDirection());
    SetqvGradientStartColor(m_opt->GradientStartColor());
    SetqvGradientEndColor(m_opt->GradientEndColor());
    Invalidate();
}

void TGradientPanel::changeEvent(QEvent *event)
{
    // Catches font changes that bypass SetFont, such as a font inherited from the parent widget,
    // and passes them to the options.
    if (event->type() == QEvent::FontChange)
        m_opt->SetFont(Font());
    QWidget::changeEvent(event);
}

bool TGradientPanel::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange) {
        QWidget *now = parentWidget();
        // OnParentChange is called only if the parent differs from the one last seen, not for each
        // such event.
        if (now != m_lastParent.data()) {
            m_lastParent = now;
            if (OnParentChange)
                OnParentChange(this);
        }
    }
    return QWidget::event(event);
}

// Light above and dark below looks raised; bvLowered swaps the two. Other values get the raised
// colours, so paintEvent leaves out bvNone before calling.
void TGradientPanel::AdjustBorderColor(TBevelCut bevel, TColor &topColor, TColor &bottomColor)
{
    topColor = clBtnHighlight;
    bottomColor = clBtnShadow;
    if (bevel == bvLowered)
        std::swap(topColor, bottomColor);
}

void TGradientPanel::qvFillRect(QPainter &painter, const QRect &rect, const QImage &bitmap)
{
    if (bitmap.isNull() || bitmap.width() <= 0 || bitmap.height() <= 0)
        return;
    // Tiles start at the painter's origin, not at the rectangle's corner.
    for (int y = 0; y < rect.height(); y += bitmap.height())
        for (int x = 0; x < rect.width(); x += bitmap.width())
            painter.drawImage(x, y, bitmap);
}

// The first background available wins: picture, then the parent's background, then gradient, then
// plain colour. If DrawParentThemeBackground returns false, the panel paints its own gradient or
// colour.
void TGradientPanel::PaintBackground(QPainter &painter, const QRect &rect)
{
    if (!m_opt->BackgroundBitmap().isNull()) {
        qvFillRect(painter, rect, m_opt->BackgroundBitmap());
        return;
    }
    if (m_parentBackground && DrawParentThemeBackground(this, painter, rect))
        return;
    if (m_gradientColor)
        m_draw->FillGradientBands(painter, rect, ColorToRGB(m_startColor), ColorToRGB(m_endColor),
                                  m_direction == qvGradientHor);
    else
        painter.fillRect(rect, ColorToQColor(m_color));
}

void TGradientPanel::PaintText(QPainter &painter, const QRect &rect)
{
    if (!m_showCaption || m_caption.isEmpty())
        return;
    // Saved and restored so that the caption's font and pen do not stay set on the caller's
    // painter.
    painter.save();
    painter.setFont(font());
    painter.setPen(ColorToQColor(m_fontColor));
    painter.drawText(rect, static_cast<int>(m_alignment | m_vAlignment) | Qt::TextSingleLine | Qt::TextExpandTabs,
                     m_caption);
    painter.restore();
}

// Works from the outside in: outer bevel, border, inner bevel, background, caption. The caption
// comes last because the background would cover it.
void TGradientPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QRect r = rect();
    TColor top, bottom;
    if (m_bevelOuter != bvNone) {
        AdjustBorderColor(m_bevelOuter, top, bottom);
        Frame3D(painter, r, top, bottom, m_bevelWidth);
    }
    // The border width comes off each side, so a width of 3 makes the area 6 pixels narrower and 6
    // lower.
    r.adjust(m_borderWidth, m_borderWidth, -m_borderWidth, -m_borderWidth);
    if (m_bevelInner != bvNone) {
        AdjustBorderColor(m_bevelInner, top, bottom);
        Frame3D(painter, r, top, bottom, m_bevelWidth);
    }
    // An opaque base colour goes under whatever PaintBackground draws; with a parent background it
    // is left out.
    if (!m_parentBackground)
        painter.fillRect(r, ColorToQColor(m_color));
    PaintBackground(painter, r);
    PaintText(painter, r);
}
