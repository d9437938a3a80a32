#pragma once
// Driving the call-accounting windows by object names in the window tests, and with real mouse clicks and
// keys where what is typed matters.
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

// A mouse click on the button (nothing happens while it is disabled).
inline void MouseClick(QObject *form, const char *name)
{
    if (auto *b = form->findChild<QAbstractButton *>(QLatin1String(name))) {
        QTest::mouseClick(b, Qt::LeftButton);
        Pump();
    } else {
        ADD_FAILURE() << "no button " << name;
    }
}

// A mouse click into the cell of the grid's row and field.
inline void ClickCell(TDBGridEh *grid, int row, const char *field)
{
    Pump();
    TColumnEh *column = grid->FieldColumns(QLatin1String(field));
    ASSERT_NE(column, nullptr) << field;
    const QRect cell = grid->visualRect(grid->Model()->index(row, column->Index()));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    Pump();
}

// Keys typed where the focus is, one after the other (the first key into a grid opens the cell's editor, which
// takes the rest); "\t" is the Tab key.
inline void TypeKeys(const QString &text)
{
    for (const QChar ch : text) {
        QWidget *to = QApplication::focusWidget();
        ASSERT_NE(to, nullptr);
        if (ch == QLatin1Char('\t'))
            QTest::keyClick(to, Qt::Key_Tab);
        else
            QTest::keyClick(to, ch.toLatin1());
        Pump();
    }
}

} // namespace ratingtest
