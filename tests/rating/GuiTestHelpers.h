#pragma once
// Driving the call-accounting windows by object names in the window tests.
#include <QAbstractButton>
#include <QObject>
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

} // namespace ratingtest
