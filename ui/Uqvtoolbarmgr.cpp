/*
 * Classifies tool-bar actions, attaches image lists to bars and paints one bar through an event
 * filter. The constructor filters the bar and the buttons it finds there; eventFilter then draws
 * the bar's background itself, sends the paint of plain buttons to DrawButton and leaves other
 * buttons to Qt. Mouse events update m_bHot, ask for a repaint and still reach the button; the
 * next paint combines that flag with the cursor position. The run-option query is shared by all
 * managers, and gated buttons keep Qt's drawing until it is set.
 */
#include "ui/Uqvtoolbarmgr.h"

#include "ui/UQvTitleToolBar.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionToolBar>
#include <QToolButton>
#include <QWidgetAction>

namespace {
const char *const kToolBarImagesProperty = "qvToolBarImages";
const char *const kPaintHookProperty = "qvToolBarMgrPaint";
const char *const kMouseHookProperty = "qvToolBarMgrMouse";

// A local static is built at its first use, so the query can be set in any start-up order. It is
// empty until then.
std::function<bool(int)> &RunOptQuery()
{
    static std::function<bool(int)> query;
    return query;
}
} // namespace

// --- Tool buttons -------------------------------------------------------------------------------------

QToolBar *ToolBarOf(const QAction *button)
{
    if (!button)
        return nullptr;
    // An action can also sit in menus, so the list is searched for the first tool bar.
    for (QObject *object : button->associatedObjects())
        if (auto *bar = qobject_cast<QToolBar *>(object))
            return bar;
    return nullptr;
}

QToolButton *ToolButtonOf(const QAction *button)
{
    QToolBar *bar = ToolBarOf(button);
    // The widget of a QWidgetAction may itself be a QToolButton and would pass the cast below.
    if (!bar || qobject_cast<const QWidgetAction *>(button))
        return nullptr;
    return qobject_cast<QToolButton *>(bar->widgetForAction(const_cast<QAction *>(button)));
}

TqvToolButtonStyle ToolButtonStyleOf(const QAction *button)
{
    QToolBar *bar = ToolBarOf(button);
    if (!bar)
        return tbsNone;
    // The order of the tests decides: a separator has no QToolButton and would otherwise come out
    // as tbsNone, and a checkable action that also has a menu counts as tbsDropDown.
    if (button->isSeparator())
        return tbsSeparator;
    if (!ToolButtonOf(button))
        return tbsNone;
    if (button->menu())
        return tbsDropDown;
    if (button->isCheckable())
        return tbsCheck;
    return tbsButton;
}

TqvImageList *ToolBarImages(const QToolBar *bar)
{
    if (!bar)
        return nullptr;
    if (auto *title = qobject_cast<const TQvTitleToolBar *>(bar))
        return title->Images();
    return qobject_cast<TqvImageList *>(bar->property(kToolBarImagesProperty).value<QObject *>());
}

void SetToolBarImages(QToolBar *bar, TqvImageList *images)
{
    if (!bar)
        return;
    if (auto *title = qobject_cast<TQvTitleToolBar *>(bar)) {
        title->SetImages(images);
        return;
    }
    // The property holds a plain pointer and does not own the list, so the list must live as long
    // as it is set here.
    bar->setProperty(kToolBarImagesProperty, QVariant::fromValue<QObject *>(images));
    if (images)
        bar->setIconSize(QSize(images->Width(), images->Height()));
    // This reaches the actions already on the bar; one added later gets no icon from here.
    for (QAction *a : bar->actions())
        if (!a->isSeparator())
            a->setIcon(images ? images->Icon(ImageIndexOf(a)) : QIcon());
    bar->update();
}

void SetToolBarRunOptQuery(std::function<bool(int)> query)
{
    RunOptQuery() = std::move(query);
}

// --- TToolBarMgr --------------------------------------------------------------------------------------

TToolBarMgr::TToolBarMgr(QWidget *Owner, QToolBar *Bar) : QObject(Owner), m_toolBar(Bar)
{
    setObjectName(QStringLiteral("ToolBarMgr"));
    if (!Bar)
        return;
    // Qt paints every widget double-buffered already.
    Bar->installEventFilter(this);
    for (QAction *a : Bar->actions())
        if (auto *button = qobject_cast<QToolButton *>(Bar->widgetForAction(a)))
            HookButton(button, true);
    m_bHot = true;
    m_bRunOptGate = true;
    m_form = Bar->window();
}

TToolBarMgr::~TToolBarMgr() = default;

void TToolBarMgr::HookButton(QToolButton *button, bool mouse)
{
    // The mark sits on the button itself, so the filter is installed once per button, by the first
    // manager that hooks it.
    if (!button->property(kPaintHookProperty).toBool()) {
        button->setProperty(kPaintHookProperty, true);
        button->installEventFilter(this);
    }
    if (mouse) {
        button->setProperty(kMouseHookProperty, true);
        // Without tracking, moves would arrive only while a mouse button is pressed.
        button->setMouseTracking(true);
    }
}

QAction *TToolBarMgr::ActionOf(const QToolButton *button) const
{
    if (!m_toolBar || !button)
        return nullptr;
    for (QAction *a : m_toolBar->actions())
        if (m_toolBar->widgetForAction(a) == button)
            return a;
    return nullptr;
}

bool TToolBarMgr::DrawsButton(const QAction *button) const
{
    if (ToolButtonStyleOf(button) != tbsButton)
        return false;
    // With the gate on, a missing query counts as an option that is not set.
    if (m_bRunOptGate && !(RunOptQuery() && RunOptQuery()(qvRunOptComComponent)))
        return false;
    return true;
}

QColor TToolBarMgr::BackgroundColor() const
{
    if (!m_toolBar)
        return QColor();
    // A palette set on the bar counts only if it names a window colour; one that changes just the
    // text colour still leaves the parent's background.
    const bool ownColor = m_toolBar->testAttribute(Qt::WA_SetPalette) &&
                          m_toolBar->palette().isBrushSet(QPalette::Active, QPalette::Window);
    if (!ownColor && m_toolBar->parentWidget())
        return m_toolBar->parentWidget()->palette().color(QPalette::Window);
    return m_toolBar->palette().color(QPalette::Window);
}

bool TToolBarMgr::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_toolBar) {
        if (event->type() == QEvent::ChildAdded) {
            // Buttons added later are drawn like the others but keep their own mouse handling.
            if (auto *button = qobject_cast<QToolButton *>(static_cast<QChildEvent *>(event)->child()))
                HookButton(button, false);
        } else if (event->type() == QEvent::Paint) {
            // The bar's background in the parent's colour, then the handle; the buttons paint themselves.
            QPainter p(m_toolBar);
            // Returning true below suppresses the bar's own painting, so background and handle
            // both have to be drawn here.
            p.fillRect(m_toolBar->rect(), BackgroundColor());
            if (m_toolBar->isMovable()) {
                QStyleOptionToolBar opt;
                opt.initFrom(m_toolBar);
                opt.features = QStyleOptionToolBar::Movable;
                opt.state |= m_toolBar->orientation() == Qt::Horizontal ? QStyle::State_Horizontal : QStyle::State_None;
                const QRect handle = m_toolBar->style()->subElementRect(QStyle::SE_ToolBarHandle, &opt, m_toolBar);
                if (handle.isValid()) {
                    opt.rect = handle;
                    m_toolBar->style()->drawPrimitive(QStyle::PE_IndicatorToolBarHandle, &opt, &p, m_toolBar);
                }
            }
            return true;
        }
        return false;
    }
    auto *button = qobject_cast<QToolButton *>(watched);
    // The filter stays on a button that has moved to another parent; its events are left alone.
    if (!button || button->parentWidget() != m_toolBar)
        return false;
    const bool mouse = button->property(kMouseHookProperty).toBool();
    switch (event->type()) {
    case QEvent::Paint: {
        QAction *action = ActionOf(button);
        // False lets the button paint itself, as check and drop-down buttons do.
        if (!action || !DrawsButton(action))
            return false;
        QPainter p(button);
        DrawButton(p, action, button);
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (mouse)
            ButtonMouseDown(button, static_cast<QMouseEvent *>(event)->button());
        return false;
    case QEvent::MouseButtonRelease:
        if (mouse)
            ButtonMouseUp(button, static_cast<QMouseEvent *>(event)->button());
        return false;
    case QEvent::MouseMove:
        if (mouse)
            ButtonMouseMove();
        return false;
    case QEvent::Enter:
    case QEvent::Leave:
        // The frame depends on where the cursor is at paint time, so entering or leaving must
        // repaint, whether or not the button has the mouse mark.
        button->update();
        return false;
    default:
        return false;
    }
}

void TToolBarMgr::ButtonMouseDown(QToolButton *, Qt::MouseButton mouseButton)
{
    // The frame disappears while the left button is held.
    m_bHot = mouseButton != Qt::LeftButton;
    if (m_toolBar)
        m_toolBar->update();
}

void TToolBarMgr::ButtonMouseUp(QToolButton *button, Qt::MouseButton mouseButton)
{
    // A release allows the frame again, except after a right click on a button with a menu or
    // while the window is not active.
    m_bHot = true;
    QAction *action = ActionOf(button);
    if (mouseButton == Qt::RightButton && action && action->menu())
        m_bHot = false;
    if (m_form && !m_form->isActiveWindow())
        m_bHot = false;
    if (m_toolBar)
        m_toolBar->update();
}

void TToolBarMgr::ButtonMouseMove()
{
    // A move brings the frame back after ButtonMouseUp has switched it off; entering a button
    // repaints it but does not set the flag.
    m_bHot = true;
    if (m_toolBar)
        m_toolBar->update();
}

void TToolBarMgr::DrawButton(QPainter &canvas, QAction *button, QToolButton *widget)
{
    if (!button || !widget)
        return;
    if (widget->isEnabled()) {
        const QRect bounds = widget->rect();
        // One flag serves all buttons of the bar, so the cursor position picks the one that gets
        // the frame.
        if (m_bHot && bounds.contains(widget->mapFromGlobal(QCursor::pos())))
            DrawHotFrame(canvas, bounds);
    }
    DrawButtonIcon(canvas, button, widget);
    DrawButtonCaption(canvas, button, widget);
}

void TToolBarMgr::DrawHotFrame(QPainter &canvas, const QRect &rect)
{
    // Rectangles as the platform reads them: right and bottom exclusive.
    const int left = rect.x(), top = rect.y(), right = rect.x() + rect.width(), bottom = rect.y() + rect.height();
    // For a 40 x 30 button at 0,0 this is 1,1 with 38 x 27 pixels: one silver pixel stays at the
    // left, top and right and two at the bottom. A button up to 2 pixels wide or 3 high has no
    // inside and gets no frame at all.
    const QRect inner(left + 1, top + 1, (right - 1) - (left + 1), (bottom - 2) - (top + 1));
    if (inner.width() <= 0 || inner.height() <= 0)
        return;
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    QPainterPath outer;
    outer.addRoundedRect(QRectF(left, top, rect.width(), rect.height()), 3, 3);
    canvas.fillPath(outer, ColorToQColor(clSilver));
    m_draw.GradientFillRect(canvas, inner, static_cast<TColor>(0xEFF2F2), static_cast<TColor>(0xDCDCDC), 0);
    // The outline comes after the gradient, whose square corners reach into the rounded ones. The
    // half-pixel inset keeps the one-pixel pen within the rectangle.
    QPainterPath frame;
    frame.addRoundedRect(QRectF(left + 0.5, top + 0.5, rect.width() - 1, rect.height() - 1), 3, 3);
    canvas.setPen(QPen(ColorToQColor(clSilver), 1));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawPath(frame);
    canvas.restore();
}

void TToolBarMgr::DrawButtonIcon(QPainter &canvas, QAction *button, QToolButton *widget)
{
    // A null bar has no list either, so leaving here also guards the uses of m_toolBar below.
    TqvImageList *images = ToolBarImages(m_toolBar);
    if (!images)
        return;
    const bool list = m_toolBar->toolButtonStyle() == Qt::ToolButtonTextBesideIcon;
    // Beside a caption the image starts at the left edge; otherwise it is centred one pixel to the
    // right: a 40-pixel button and a 16-pixel image give 20 - 8 + 1 = 13.
    const int x = list ? 0 : widget->width() / 2 - images->Width() / 2 + 1;
    // A disabled button's picture in the disabled look of the image list (greyed), like its caption.
    images->Draw(canvas, x, 1, ImageIndexOf(button), widget->isEnabled());
}

void TToolBarMgr::DrawButtonCaption(QPainter &canvas, QAction *button, QToolButton *widget)
{
    if (m_toolBar->toolButtonStyle() == Qt::ToolButtonIconOnly)
        return;
    QRect rect = widget->rect();
    // Keeps the caption 4 pixels clear of the lower edge; for a centred caption this moves the
    // middle up by about 2.
    rect.setBottom(rect.bottom() - 4);
    int flags;
    if (m_toolBar->toolButtonStyle() == Qt::ToolButtonTextBesideIcon) {
        TqvImageList *images = ToolBarImages(m_toolBar);
        // Only a button with an image gives up room for it, so a caption without one is centred
        // over the full width.
        if (images && ImageIndexOf(button) >= 0)
            rect.setLeft(rect.left() + images->Width());
        flags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine;
    } else {
        flags = Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine;
    }
    canvas.setFont(widget->font());
    DrawShadowText(canvas, rect, button->text(), clBlack, flags, widget->isEnabled());
}
