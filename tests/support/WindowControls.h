#pragma once
// Reaching a window's controls the way an operator does: by object name. A window's header shows only its
// contract (its Show… function, the values in and out and a few seams), so a test finds a control with
// Find<QLineEdit>(window, "EditName"), presses a button or a tool-bar command with Click(window, "btnOk") and
// reads the rows a grid shows with GridRows(window, "DBGridEh1"); where what is typed matters, MouseClick,
// ClickCell and TypeKeys give real clicks and keys. A control that is not there fails the case
// with its name (an exception, caught by GoogleTest, instead of a null pointer that would stop the whole
// program).
#include "platform/db/UDataSet.h"
#include "ui/UDBGridEh.h"
#include "ui/html/UqvBalloonHintMgr.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QObject>
#include <QString>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <type_traits>

namespace vexotest {

// The window behind a pointer, a smart pointer or a reference.
template <class W> QObject *WindowObject(W &&window)
{
    using Plain = std::remove_cv_t<std::remove_reference_t<W>>;
    if constexpr (std::is_pointer_v<Plain>)
        return window;
    else if constexpr (std::is_base_of_v<QObject, Plain>)
        return const_cast<QObject *>(static_cast<const QObject *>(&window));
    else
        return window ? &*window : nullptr; // std::unique_ptr, QPointer
}

// The child of that class and object name; a failure when there is none.
template <class T = QWidget, class W> T *Find(W &&window, const char *name)
{
    QObject *w = WindowObject(std::forward<W>(window));
    T *child = w ? w->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    if (!child) {
        ADD_FAILURE() << "no control " << name << " of that class in "
                      << (w ? w->objectName().toStdString() : std::string("(no window)"));
        throw std::runtime_error(std::string("no control ") + name);
    }
    return child;
}

// Presses the button of that name, or triggers the menu or tool-bar command of that name, as a click
// does; a failure when there is none or it is disabled.
template <class W> void Click(W &&window, const char *name)
{
    QObject *w = WindowObject(std::forward<W>(window));
    const QString objectName = QString::fromLatin1(name);
    if (auto *button = w ? w->findChild<QAbstractButton *>(objectName) : nullptr) {
        EXPECT_TRUE(button->isEnabled()) << name << " is disabled";
        button->click();
        return;
    }
    if (auto *action = w ? w->findChild<QAction *>(objectName) : nullptr) {
        EXPECT_TRUE(action->isEnabled()) << name << " is disabled";
        action->trigger();
        return;
    }
    ADD_FAILURE() << "no button or command " << name;
    throw std::runtime_error(std::string("no button or command ") + name);
}

// Chooses the entry of that text from a drop-down list as the operator does: it becomes the current one and
// the list reports the choice (activated), which a set-up by program does not.
inline void Pick(QComboBox *box, const QString &text)
{
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    box->setCurrentIndex(index);
    emit box->activated(index);
    emit box->textActivated(text);
}

// Lets the event queue deliver what a click or a key started (an editor's commit, a focus change).
inline void PumpEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// A mouse click on the button of that name where it shows (nothing happens while it is disabled, as for the
// operator); a failure when there is none. Unlike Click, the button takes the focus from the grid as a real
// click does.
template <class W> void MouseClick(W &&window, const char *name)
{
    auto *button = Find<QAbstractButton>(std::forward<W>(window), name);
    QTest::mouseClick(button, Qt::LeftButton);
    PumpEvents();
}

// A mouse click into the cell of the grid's row (of the rows it shows) and field.
inline void ClickCell(TDBGridEh *grid, int row, const char *field)
{
    PumpEvents();
    TColumnEh *column = grid->FieldColumns(QLatin1String(field));
    ASSERT_NE(column, nullptr) << field;
    const QModelIndex cell = grid->Model()->index(row, column->Index());
    static_cast<QAbstractItemView *>(grid)->scrollTo(cell);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(cell).center());
    PumpEvents();
}

// Keys typed where the focus is, one after the other, as the keyboard gives them (the first key into a grid
// opens the cell's editor, which takes the rest); "\t" is the Tab key, a character without a key of its own
// (Chinese) comes as a key event carrying its text, as an input method commits it.
inline void TypeKeys(const QString &text)
{
    for (const QChar ch : text) {
        QWidget *to = QApplication::focusWidget();
        ASSERT_NE(to, nullptr) << "nothing has the focus";
        if (ch == QLatin1Char('\t')) {
            QTest::keyClick(to, Qt::Key_Tab);
        } else if (ch.unicode() < 128) {
            QTest::keyClick(to, ch.toLatin1());
        } else {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(to, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(to, &release);
        }
        PumpEvents();
    }
}

// Clicks (or double-clicks) an entry of a list, tree or grid where it shows, the view scrolled to it first,
// as the mouse does.
inline void ClickIndex(QAbstractItemView *view, const QModelIndex &index, bool doubleClick = false)
{
    ASSERT_TRUE(index.isValid());
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    if (doubleClick) { // the second press comes as the double click, as the window system delivers it
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
}
inline void ClickItem(QTreeWidget *tree, QTreeWidgetItem *item, bool doubleClick = false)
{
    ClickIndex(tree, tree->indexFromItem(item), doubleClick);
}
inline void ClickRow(QListWidget *list, int row, bool doubleClick = false)
{
    ClickIndex(list, list->model()->index(row, 0), doubleClick);
}

// The program's balloon stands at the cell of the grid's field in its current row: it shows the text, its tail
// lies in that cell, and that cell is the grid's current one (a refusal shown where it names, focused there).
inline ::testing::AssertionResult BalloonAtCell(TDBGridEh *grid, const char *field, const QString &text)
{
    PumpEvents();
    const TqvBalloonHint &balloon = g_BalloonHintMgr->Balloon();
    const TColumnEh *column = grid ? grid->FieldColumns(QLatin1String(field)) : nullptr;
    if (!column)
        return ::testing::AssertionFailure() << "the grid shows no column " << field;
    if (!balloon.isVisible())
        return ::testing::AssertionFailure() << "no balloon shows (\"" << text.toStdString() << "\" expected)";
    if (balloon.Description != text)
        return ::testing::AssertionFailure() << "the balloon says \"" << balloon.Description.toStdString()
                                             << "\", not \"" << text.toStdString() << "\"";
    const QModelIndex cell = grid->currentIndex();
    if (!cell.isValid() || cell.column() != column->Index())
        return ::testing::AssertionFailure() << "the current cell is not in the column " << field;
    if (cell.row() != grid->Model()->CurrentRow())
        return ::testing::AssertionFailure() << "the current cell is not in the row being typed";
    const QRect rect = grid->visualRect(cell);
    const QPoint tip = grid->viewport()->mapFromGlobal(balloon.TipPoint());
    if (!rect.contains(tip))
        return ::testing::AssertionFailure()
               << "the balloon points at (" << tip.x() << ", " << tip.y() << "), off the cell of " << field << " ("
               << rect.x() << ", " << rect.y() << " " << rect.width() << "x" << rect.height() << ")";
    return ::testing::AssertionSuccess();
}

// The program's balloon stands at the control: it shows the text, visible, with its tail in the control (a
// refusal told where it belongs, not in a box).
inline ::testing::AssertionResult BalloonAt(const QWidget *control, const QString &text)
{
    PumpEvents();
    const TqvBalloonHint &balloon = g_BalloonHintMgr->Balloon();
    if (!control)
        return ::testing::AssertionFailure() << "no control";
    if (!balloon.isVisible())
        return ::testing::AssertionFailure() << "no balloon shows (\"" << text.toStdString() << "\" expected)";
    if (balloon.Description != text)
        return ::testing::AssertionFailure() << "the balloon says \"" << balloon.Description.toStdString()
                                             << "\", not \"" << text.toStdString() << "\"";
    const QPoint tip = control->mapFromGlobal(balloon.TipPoint());
    if (!control->rect().contains(tip))
        return ::testing::AssertionFailure() << "the balloon points at (" << tip.x() << ", " << tip.y() << "), off "
                                             << control->objectName().toStdString();
    return ::testing::AssertionSuccess();
}

// The data set the grid of that name (a TDBGridEh, or another grid over a data source) shows: the rows as
// the operator sees them; a failure when the grid shows none.
template <class TGrid = TDBGridEh, class W> TDataSet *GridRows(W &&window, const char *gridName)
{
    TDataSet *rows = Find<TGrid>(std::forward<W>(window), gridName)->DataSet();
    if (!rows) {
        ADD_FAILURE() << "the grid " << gridName << " shows no data set";
        throw std::runtime_error(std::string("no data set in the grid ") + gridName);
    }
    return rows;
}

} // namespace vexotest
