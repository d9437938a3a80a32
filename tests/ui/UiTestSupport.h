#pragma once
// Helpers of the ui tests: font set-up for the whole program, pumping events, rendering widgets.
#include "tests/support/ModalSteps.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>

namespace uitest {

// Runs the event loop until the condition holds or ms pass; true when it held.
inline bool WaitFor(const std::function<bool()> &condition, int ms = 3000)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Processes pending events, deferred deletions included.
inline void Pump()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The widget as painted.
inline QImage Render(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The colour of one pixel of the widget as drawn.
inline QColor Pixel(QWidget *w, int x, int y)
{
    return QColor::fromRgb(Render(w).pixel(x, y));
}

// Saves a picture of the widget when $VEXO_UI_SNAPSHOT_DIR is set (for looking at the controls).
inline void Snapshot(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("VEXO_UI_SNAPSHOT_DIR");
    if (!dir.isEmpty())
        widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Saves a drawn picture the same way.
inline void SnapshotImage(const QImage &image, const QString &name)
{
    const QString dir = qEnvironmentVariable("VEXO_UI_SNAPSHOT_DIR");
    if (!dir.isEmpty())
        image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Runs `work` once, on the next shown modal window that `wanted` takes, as a step of the test
// (tests/support/ModalSteps.h); the caller then starts what opens it. The watch ends with `scope` (an object
// of the test) at the latest.
inline void OnNextModalWhere(QObject *scope, std::function<bool(QWidget *)> wanted, std::function<void(QWidget *)> work)
{
    vexotest::OnNextModalWhere(std::move(wanted), std::move(work), scope);
}

// The same for the next modal window other than `except`.
inline void OnNextModal(QObject *scope, std::function<void(QWidget *)> work, QWidget *except = nullptr)
{
    vexotest::OnNextModal(std::move(work), except, scope);
}

// The same for the next modal window that is, or holds, a window of type T: a window that steps aside for a
// nested one leaves the one under it modal for a moment, which is not the window awaited.
template <class T> void OnNextModalHolding(QObject *scope, std::function<void(QWidget *)> work)
{
    OnNextModalWhere(
        scope, [](QWidget *modal) { return qobject_cast<T *>(modal) || modal->findChild<T *>(); }, std::move(work));
}

// Runs `work` once the object is gone, as a step of the test; the watch ends with `scope` at the latest.
inline void WhenGone(QObject *scope, QObject *object, std::function<void()> work)
{
    vexotest::WhenGone(object, std::move(work), scope);
}

// A shown top-level window with one button that counts its clicks: the window under the dialogs of a test,
// whose count tells whether it still takes input.
class CountingWindow : public QWidget {
public:
    explicit CountingWindow(const QString &caption) : button(new QPushButton(caption, this))
    {
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        resize(300, 200);
        show();
        static_cast<void>(QTest::qWaitForWindowExposed(this));
    }
    QPushButton *button;
    int clicks = 0;
};

// Clicks the middle of a widget as the window system delivers a click: into its top-level window, where a
// window blocked by a modal one gets nothing (QTest::mouseClick on the widget itself would bypass that).
// The widget's window must be shown.
inline void ClickAsUser(QWidget *widget)
{
    QWidget *top = widget->window();
    const QPoint at = widget->mapTo(top, widget->rect().center());
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace uitest
