#pragma once
// Helpers of the window tests of core.
#include "tests/support/ModalSteps.h"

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

// Hands the next modal dialog of that class to `answer`, from the dialog's loop, as a step of the test
// (tests/support/ModalSteps.h).
template <class TDialog> void WhenModal(std::function<void(TDialog *)> answer)
{
    vexotest::OnNextModalOf<TDialog>(std::move(answer));
}

} // namespace coretest
