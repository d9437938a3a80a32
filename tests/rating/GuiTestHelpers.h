#pragma once
// Driving the call-accounting windows by object names in the window tests, and with real mouse clicks and
// keys where what is typed matters.
#include "tests/support/WindowControls.h"
#include "ui/UDBGridEh.h"

#include <QAbstractButton>
#include <QApplication>
#include <QObject>
#include <QTest>
#include <gtest/gtest.h>

namespace ratingtest {

template <class T> T *Child(QObject *parent, const char *name)
{
    T *c = parent->findChild<T *>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

inline void Click(QObject *form, const char *name)
{
    if (auto *b = form->findChild<QAbstractButton *>(QLatin1String(name)))
        b->click();
    else
        ADD_FAILURE() << "no button " << name;
}

inline void Pump()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Real clicks and keys (tests/support/WindowControls.h).
using vexotest::ClickCell;
using vexotest::MouseClick;
using vexotest::TypeKeys;

} // namespace ratingtest
