/*
 * Paints a tool bar's background itself and takes over the painting of its buttons through an
 * event filter. Adding an action creates its widget, actionEvent puts the filter on it, and each
 * paint event then goes to OnCustomDrawButton, which by default draws just image and caption. The
 * gradient direction and colours are held both here and in the option object; setters on the bar
 * write to the option, and the option's callback copies its values back.
 */
#include "ui/UQvTitleToolBar.h"

#include <QAction>
#include <QActionEvent>
#include <QPainter>
#include <QTimer>

// The gradient members start from the option's values, so m_opt must stay declared before them in
// the class; members are initialised in declaration order.
TQvTitleToolBar::TQvTitleToolBar(QWidget *parent)
    : QToolBar(parent), m_opt(new TqvToolBarOpt(this)), m_draw(std::make_unique<TqvGdiDraw>()),
      m_direction(m_opt->GradientDirection()), m_startColor(m_opt->GradientStartColor()),
      m_endColor(m_opt->GradientEndColor())
{
    m_opt->OnFontChange = [this](QObject *) { SetFont(m_opt->Font()); };
    m_opt->OnChange = [this](QObject *, int) { OnUserOptGradientChanged(); };
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon); // captions shown, image left of the caption
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    SetFont(TqvFont(QFont(QStringLiteral("宋体"), 10), m_fontColor));
    setContentsMargins(1, 1, 1, 1); // the edge borders
    Init();
}

TQvTitleToolBar::~TQvTitleToolBar()
{
    // Both callbacks capture this bar, so they are cleared before its members go away.
    m_opt->OnFontChange = nullptr;
    m_opt->OnChange = nullptr;
}

void TQvTitleToolBar::Init()
{
    // This assignment replaces any handler already installed, so a custom one has to be set after
    // the last call to Init or Loaded.
    OnCustomDrawButton = [this](QObject *sender, QAction *button, QToolButton *widget, bool &defaultDraw) {
        OnQvCustomDrawButton(sender, button, widget, defaultDraw);
    };
    // Without a parent the bar would appear as a window of its own, so it is left hidden.
    if (parentWidget())
        setVisible(true);
}

void TQvTitleToolBar::SetqvGradientColor(bool value)
{
    if (value == m_gradientColor)
        return;
    m_gradientColor = value;
    update();
}

void TQvTitleToolBar::SetqvGradientDirection(TqvGradientDirection value)
{
    if (value == m_direction)
        return;
    // The member is stored before the option is told. If the option reports back through OnChange,
    // the setter is entered again with an equal value and returns at once, which ends the round
    // trip. The two colour setters rely on the same order.
    m_direction = value;
    m_opt->SetqvGradientDirection(value);
    update();
}

void TQvTitleToolBar::SetqvGradientStartColor(TColor value)
{
    if (value == m_startColor)
        return;
    m_startColor = value;
    m_opt->SetqvGradientStartColor(value);
    update();
}

void TQvTitleToolBar::SetqvGradientEndColor(TColor value)
{
    if (value == m_endColor)
        return;
    m_endColor = value;
    m_opt->SetqvGradientEndColor(value);
    update();
}

void TQvTitleToolBar::SetColor(TColor color)
{
    // This colour shows only while the gradient is off.
    m_color = color;
    update();
}

void TQvTitleToolBar::SetFont(const TqvFont &font)
{
    m_opt->TakeControlFont(*this, m_fontColor, font);
    // Captions are painted with the bar's font and m_fontColor, so the button widgets need a
    // repaint as well as the bar.
    for (QAction *a : actions())
        if (QWidget *w = widgetForAction(a))
            w->update();
}

void TQvTitleToolBar::SetImages(TqvImageList *images)
{
    m_images = images;
    if (images)
        setIconSize(QSize(images->Width(), images->Height()));
    // Icons are looked up again from the index kept on each action; a null list clears them and
    // leaves the icon size alone.
    for (QAction *a : actions())
        a->setIcon(images ? images->Icon(ImageIndexOf(a)) : QIcon());
    update();
}

QAction *TQvTitleToolBar::AddButton(const QString &name, const QString &caption, int imageIndex)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(name);
    // The index is stored even when no list is set, so a later SetImages can still find the icon.
    SetImageIndex(action, imageIndex);
    if (m_images && imageIndex >= 0)
        action->setIcon(m_images->Icon(imageIndex));
    addAction(action);
    // The widget exists only once addAction has run, so its name cannot be set earlier.
    if (QWidget *w = widgetForAction(action))
        w->setObjectName(name);
    return action;
}

QToolButton *TQvTitleToolBar::ButtonWidget(QAction *button) const
{
    // Gives null for an action that is not on this bar and for one whose widget is not a tool
    // button, such as a separator.
    return qobject_cast<QToolButton *>(widgetForAction(button));
}

void TQvTitleToolBar::OnUserOptGradientChanged()
{
    // The notification does not say which setting changed, so all three are copied; setters given
    // an unchanged value do nothing.
    SetqvGradientDirection(m_opt->GradientDirection());
    SetqvGradientStartColor(m_opt->GradientStartColor());
    SetqvGradientEndColor(m_opt->GradientEndColor());
}

void TQvTitleToolBar::changeEvent(QEvent *event)
{
    // Passes a font set directly on the widget to the option; OnFontChange covers the opposite
    // direction.
    if (event->type() == QEvent::FontChange)
        m_opt->SetFont(Font());
    QToolBar::changeEvent(event);
}

void TQvTitleToolBar::actionEvent(QActionEvent *event)
{
    // The base class must run first, since it creates the widget looked up below.
    QToolBar::actionEvent(event);
    if (event->type() == QEvent::ActionAdded)
        if (QWidget *w = widgetForAction(event->action())) {
            w->installEventFilter(this);
            if (auto *tb = qobject_cast<QToolButton *>(w))
                tb->setAutoRaise(true);
        }
}

void TQvTitleToolBar::resizeEvent(QResizeEvent *event)
{
    QToolBar::resizeEvent(event);
    update(); // the gradient follows the new size
}

void TQvTitleToolBar::DrawBackGround(QPainter &painter, const QRect &rect)
{
    if (m_gradientColor)
        m_draw->FillGradientBands(painter, rect, ColorToRGB(m_startColor), ColorToRGB(m_endColor),
                                  m_direction == qvGradientHor);
    else
        painter.fillRect(rect, ColorToQColor(m_color));
}

void TQvTitleToolBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // QToolBar::paintEvent is not called, so the style adds no panel or handle over this
    // background.
    DrawBackGround(painter, rect());
    // Edge borders on all four sides.
    QRect edge = rect();
    Frame3D(painter, edge, clBtnHighlight, clBtnShadow, 1);
    if (OnCustomDraw) {
        bool defaultDraw = true;
        OnCustomDraw(this, rect(), defaultDraw);
    }
}

bool TQvTitleToolBar::HasImage(QAction *button) const
{
    return m_images && ImageIndexOf(button) != -1;
}

QRect TQvTitleToolBar::ImageRect(QAction *button) const
{
    // With 16 by 16 images and a button 24 high, the rectangle covers x 1 to 18 and y 4 to 19: the
    // image plus two spare pixels of width.
    QToolButton *w = ButtonWidget(button);
    if (!w || !HasImage(button))
        return {};
    const int bottom = w->height();
    const int iw = m_images->Width();
    const int left = 1;
    const int top = bottom / 2 - iw / 2;
    return QRect(QPoint(left, top), QPoint(left + iw + 2 - 1, bottom / 2 + iw / 2 - 1));
}

QRect TQvTitleToolBar::CaptionRect(QAction *button) const
{
    QToolButton *w = ButtonWidget(button);
    if (!w)
        return {};
    QRect r(0, 0, w->width(), w->height());
    if (HasImage(button)) {
        const QRect img = ImageRect(button);
        // Continuing the 16-pixel example, the caption starts at 1 + 18 + 4 = 23; without an image
        // it starts at 4.
        const int left = img.x() + img.width() + 4;
        return QRect(left, 0, r.width() + 24 - left, r.height());
    }
    return r.adjusted(4, 0, 0, 0);
}

void TQvTitleToolBar::OnQvCustomDrawButton(QObject *, QAction *button, QToolButton *widget, bool &defaultDraw)
{
    // Tells eventFilter to swallow the paint event, so the button's normal face is not drawn over
    // this.
    defaultDraw = false;
    // Painting on the widget works here because the filter calls this while the widget's own paint
    // event is being delivered.
    QPainter painter(widget);
    const QString caption = button->text();
    if (HasImage(button) && ImageIndexOf(button) >= 0) {
        const QRect img = ImageRect(button);
        m_images->Draw(painter, img.x(), img.y(), ImageIndexOf(button), true);
    }
    painter.setFont(font());
    painter.setPen(ColorToQColor(m_fontColor));
    const int dir = layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    painter.drawText(CaptionRect(button), dir | Qt::AlignVCenter | Qt::TextSingleLine, caption);
}

bool TQvTitleToolBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        auto *widget = qobject_cast<QToolButton *>(watched);
        if (widget && widget->defaultAction() && OnCustomDrawButton) {
            bool defaultDraw = true;
            OnCustomDrawButton(this, widget->defaultAction(), widget, defaultDraw);
            // Returning true keeps the event from the button. A handler that leaves defaultDraw
            // true lets the button paint itself afterwards, on top of whatever the handler drew.
            if (!defaultDraw)
                return true;
        }
    }
    return QToolBar::eventFilter(watched, event);
}
