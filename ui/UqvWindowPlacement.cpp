#include "ui/UqvWindowPlacement.h"

#include "ui/Uqvblocking.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QWidget>

namespace {

// Set as a window is shown: whether the rule centres it (nobody placed it) or only keeps it on the screen.
const char *const kCentred = "qvCentredOnOwner";

// The window it was opened from, as the operator sees it: its parent's window, else the active window, else
// the main window; none that is hidden or minimised.
QWidget *OwnerOf(QWidget *window)
{
    const auto usable = [window](QWidget *owner) -> QWidget * {
        return owner && owner != window && owner->isVisible() && !owner->isMinimized() ? owner : nullptr;
    };
    if (QWidget *parent = window->parentWidget())
        if (QWidget *owner = usable(parent->window()))
            return owner;
    if (QWidget *owner = usable(QApplication::activeWindow()))
        return owner;
    return usable(MainForm());
}

QMargins MarginsOf(const QWidget *window)
{
    const QRect frame = window->frameGeometry(), inner = window->geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

// The frame the window manager draws round the window: known once the window is on the screen; until then
// taken to be its owner's, so that the title bar lies inside the work area too.
QMargins FrameMargins(const QWidget *window, const QWidget *owner)
{
    const QMargins own = MarginsOf(window);
    if (!own.isNull() || !owner || owner->isMaximized())
        return own;
    return MarginsOf(owner);
}

void Place(QWidget *window)
{
    QWidget *owner = OwnerOf(window);
    QScreen *screen = owner ? owner->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::screenAt(window->frameGeometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins margins = FrameMargins(window, owner);
    const bool centre = window->property(kCentred).toBool();
    const QRect ownerFrame = owner ? owner->frameGeometry() : area;
    QRect frame(window->pos(), window->size().grownBy(margins));
    QRect placed = PlacedFrame(frame, ownerFrame, area, centre);
    if (placed.size() != frame.size()) {
        window->resize(placed.size().shrunkBy(margins)); // no smaller than the window's least size
        frame.setSize(window->size().grownBy(margins));
        placed = PlacedFrame(frame, ownerFrame, area, centre);
    }
    // A window being centred is always moved: a dialog nobody moved would place itself once more.
    if (centre || placed.topLeft() != frame.topLeft())
        window->move(placed.topLeft());
}

} // namespace

bool TqvWindowPlacement::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::Show && type != QEvent::ShowToParent) || !watched->isWidgetType())
        return false;
    auto *window = static_cast<QWidget *>(watched);
    if (!IsPlacedWindow(window))
        return false;
    if (type == QEvent::Show) {
        // Before the window's own show: what the opener did decides between its place and the centre.
        if (event->spontaneous())
            return false;
        window->setProperty(kCentred, !window->testAttribute(Qt::WA_Moved));
    }
    // Once shown, again: a window that set its size as it was shown (a message box) is placed anew.
    Place(window);
    return false;
}

bool IsPlacedWindow(const QWidget *window)
{
    if (!window || !window->isWindow())
        return false;
    const Qt::WindowType type = window->windowType();
    if (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool)
        return false;
    if (window->windowFlags() & (Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint))
        return false;
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return false;
    return !qobject_cast<const QMainWindow *>(window);
}

QRect PlacedFrame(QRect frame, const QRect &owner, const QRect &area, bool centre)
{
    if (frame.width() > area.width())
        frame.setWidth(area.width());
    if (frame.height() > area.height())
        frame.setHeight(area.height());
    if (centre)
        frame.moveCenter(owner.center());
    if (frame.right() > area.right())
        frame.moveRight(area.right());
    if (frame.bottom() > area.bottom())
        frame.moveBottom(area.bottom());
    if (frame.left() < area.left())
        frame.moveLeft(area.left());
    if (frame.top() < area.top())
        frame.moveTop(area.top());
    return frame;
}

void InstallWindowPlacement()
{
    static QPointer<TqvWindowPlacement> installed;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || installed)
        return;
    installed = new TqvWindowPlacement(app);
    app->installEventFilter(installed);
}
