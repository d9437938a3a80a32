/*
 * Keeps input from the program's other windows in two ways: DisableTaskWindows disables those
 * shown at the time, and one application-wide event filter swallows input for widgets whose window
 * carries no mark, later windows included. Both read the mark that MarkBlockingWindow sets. The
 * filter is shared through g_filter: the first owner creates it and removing the last one deletes
 * it. The list of disabled windows stays with the caller, who passes it to EnableTaskWindows.
 */
#include "ui/Uqvblocking.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QSet>

namespace {
const char *const kMark = "qvBlockingKind";

class TqvBlockingFilter : public QObject {
public:
    // Held as keys and never dereferenced, so an owner already being destroyed can still be
    // removed.
    QSet<QObject *> owners;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonDblClick: {
            auto *widget = qobject_cast<QWidget *>(watched);
            // Events for objects that are no widgets, such as a QWindow, pass here and are tested
            // when Qt hands them to a widget.
            if (!widget)
                return false;
            return !IsBlockingWindow(widget);
        }
        default:
            return false;
        }
    }
};

TqvBlockingFilter *g_filter = nullptr;
} // namespace

void MarkBlockingWindow(QWidget *window, TqvBlockingKind kind)
{
    if (window)
        window->setProperty(kMark, static_cast<int>(kind));
}

bool IsBlockingWindow(const QWidget *widget)
{
    const QWidget *window = widget ? widget->window() : nullptr;
    // A window without the mark has no such property, which reads as 0; the kinds therefore start
    // at 1.
    return window && window->property(kMark).toInt() != 0;
}

TqvWindowList DisableTaskWindows(QWidget *keepEnabled)
{
    // Each window's focus is noted before any is disabled: disabling a window disables the windows it owns as
    // well, and takes their focus too.
    TqvWindowList list;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // Windows already disabled are left out, which makes nesting work: if an outer call
        // disabled A and B, an inner call lists neither, and enabling its list leaves both
        // disabled.
        if (w == keepEnabled || !w->isVisible() || !w->isEnabled() || IsBlockingWindow(w))
            continue;
        if (w->windowType() == Qt::ToolTip || w->windowType() == Qt::Popup)
            continue;
        list.append(TqvDisabledWindow{w, w->focusWidget()});
    }
    for (const TqvDisabledWindow &d : std::as_const(list))
        d.window->setEnabled(false);
    return list;
}

void EnableTaskWindows(const TqvWindowList &windows)
{
    bool enabled = false;
    for (const TqvDisabledWindow &d : windows) {
        if (d.window) {
            d.window->setEnabled(true);
            enabled = true;
        }
    }
    // The focus once all of them are enabled again (a window stays disabled while its owner is).
    for (const TqvDisabledWindow &d : windows)
        if (d.window && d.focus && !d.window->focusWidget() && d.focus->isVisible() && d.focus->isEnabled())
            d.focus->setFocus(Qt::OtherFocusReason);
    if (!enabled || QApplication::activeWindow() || QApplication::activePopupWidget())
        return;
    // A modal dialog comes first because it keeps input from the main window.
    QWidget *target = QApplication::activeModalWidget();
    if (!target)
        target = MainForm();
    if (target && target->isVisible() && target->isEnabled() && !IsBlockingWindow(target))
        target->activateWindow();
}

void InstallBlockingHooks(QObject *owner)
{
    if (!owner || !QCoreApplication::instance())
        return;
    if (!g_filter) {
        g_filter = new TqvBlockingFilter;
        QCoreApplication::instance()->installEventFilter(g_filter);
    }
    // Repeated calls for one owner, as from each ApplyRange, must not add a second destroyed
    // connection.
    if (g_filter->owners.contains(owner))
        return;
    g_filter->owners.insert(owner);
    QObject::connect(owner, &QObject::destroyed, g_filter, [owner] { RemoveBlockingHooks(owner); });
}

void RemoveBlockingHooks(QObject *owner)
{
    if (!g_filter)
        return;
    // Removing an owner that is not in the set changes nothing, so an explicit call may be
    // followed by the one its destruction makes.
    g_filter->owners.remove(owner);
    if (g_filter->owners.isEmpty()) {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(g_filter);
        delete g_filter;
        g_filter = nullptr;
    }
}

bool BlockingHooksInstalled()
{
    return g_filter != nullptr;
}

QWidget *MainForm()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(w))
            return w;
    return nullptr;
}
