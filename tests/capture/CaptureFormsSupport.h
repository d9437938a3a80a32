#pragma once
// Helpers of the capture window tests: answering a modal window when it shows, pictures of the windows.
#include "tests/support/ModalSteps.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace captureforms {

// Runs `action` on the next modal window that shows, as a step of the test (tests/support/ModalSteps.h),
// while the object lives; the answer is dropped when the object goes first.
using OnModal = vexotest::ModalStepScope;

// The window's picture as PNG in $VEXO_UI_SNAPSHOT_DIR when that is set (for looking at the windows).
inline void Grab(QWidget *window, const QString &name)
{
    const QString dir = qEnvironmentVariable("VEXO_UI_SNAPSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    if (window)
        window->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

template <class T> T *Child(QWidget *parent, const char *name)
{
    return parent ? parent->findChild<T *>(QLatin1String(name)) : nullptr;
}

inline void SetText(QWidget *parent, const char *name, const QString &text)
{
    if (auto *edit = Child<QLineEdit>(parent, name)) {
        edit->setText(text);
        return;
    }
    if (auto *combo = Child<QComboBox>(parent, name))
        combo->setCurrentText(text);
}

inline void Click(QWidget *parent, const char *name)
{
    if (auto *b = Child<QPushButton>(parent, name))
        b->click();
}

} // namespace captureforms
