#pragma once
// A right click on a control as the operator gives it: the context-menu event goes to the control (to its
// viewport when it scrolls), and the pop-up menu that opens is handed to a check before it is closed again.
#include "tests/support/ModalSteps.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <functional>

// Right-clicks the control at the point (control coordinates, or viewport coordinates for a scrolling
// control) and runs the check on the menu that opened; false when none opened.
inline bool WithContextMenu(QWidget *control, QPoint at, const std::function<void(QMenu *)> &check)
{
    auto *area = qobject_cast<QAbstractScrollArea *>(control);
    QWidget *target = area ? area->viewport() : control;
    bool opened = false;
    const auto look = [&] {
        QPointer<QMenu> menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || opened)
            return;
        opened = true;
        vexotest::RunModalStep(menu, [&] { check(menu); }); // a failure closes the menu (tests/support/ModalSteps.h)
        if (menu)
            menu->close();
    };
    // A menu run in a loop of its own (exec) is looked at from inside that loop; one merely shown, after.
    QTimer inLoop;
    inLoop.setSingleShot(true);
    QObject::connect(&inLoop, &QTimer::timeout, look);
    inLoop.start(0);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
    look();
    return opened;
}

// The items of the menu as text: "-" for a separator, "(disabled)" after the caption of a disabled item.
inline QStringList MenuItemTexts(const QMenu *menu)
{
    QStringList items;
    for (const QAction *a : menu->actions())
        if (a->isVisible())
            items << (a->isSeparator() ? QStringLiteral("-")
                                       : a->text() + (a->isEnabled() ? QString() : QStringLiteral("(disabled)")));
    return items;
}
