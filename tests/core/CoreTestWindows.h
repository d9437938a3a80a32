#pragma once
// Helpers of the window tests of core.
#include <QApplication>
#include <QElapsedTimer>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace coretest {

// Saves a picture of the window as <name>.png into $VEXO_GRAB_DIR when that is set (to look at the windows
// a test builds); nothing otherwise.
inline void Grab(QWidget &w, const char *name)
{
    const QString dir = qEnvironmentVariable("VEXO_GRAB_DIR");
    if (dir.isEmpty())
        return;
    w.show();
    QTest::qWait(50);
    w.grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// Hands the next modal dialog of that class (waited for up to 10 s) to `answer`, from the event loop.
template <class TDialog> void WhenModal(std::function<void(TDialog *)> answer)
{
    auto *timer = new QTimer;
    auto *started = new QElapsedTimer;
    started->start();
    QObject::connect(timer, &QTimer::timeout, [timer, started, answer] {
        auto *dialog = qobject_cast<TDialog *>(QApplication::activeModalWidget());
        if (!dialog && started->elapsed() < 10000)
            return;
        timer->stop();
        timer->deleteLater();
        delete started;
        if (dialog)
            answer(dialog);
    });
    timer->start(20);
}

} // namespace coretest
