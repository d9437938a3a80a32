#pragma once
// Helpers of the ui tests: font set-up for the whole program, pumping events, rendering widgets.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QWidget>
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

} // namespace uitest
