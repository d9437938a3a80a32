#pragma once
// Reaching a window's controls the way an operator does: by object name. A window's header shows only its
// contract (its Show… function, the values in and out and a few seams), so a test finds a control with
// Find<QLineEdit>(window, "EditName"), presses a button or a tool-bar command with Click(window, "btnOk") and
// reads the rows a grid shows with GridRows(window, "DBGridEh1"); where what is typed matters, MouseClick,
// ClickCell, ClickInto, TypeKeys and PressKey give real clicks and keys, typing only once its box has the
// focus (AwaitFocus). A control that is not there, or a box the focus does not come into, fails the case
// with its name (an exception, caught by GoogleTest or by a step in a modal window, tests/support/ModalSteps.h,
// instead of a null pointer that would stop the whole program).
#include "platform/db/UDataSet.h"
#include "ui/UDBGridEh.h"
#include "ui/html/UqvBalloonHintMgr.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QListWidget>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QThread>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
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

// How long typing waits for its box to have the focus: the box's window becomes active through the window
// system's events, which a busy machine may deliver late.
constexpr int kFocusWaitMs = 5000;

// The name of a control in a failure: its object name, else its class.
inline std::string ControlName(const QWidget *w)
{
    if (!w)
        return "nothing";
    return (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName())
        .toStdString();
}

// Whether the keyboard's keys go into the box: its window is the active one and the focus is the box, inside
// it (a grid's cell editor), or where its focus proxies lead (an editable combo box's line edit hands the
// focus to the box around it).
inline bool FocusIsIn(const QWidget *box)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus || !box->isActiveWindow())
        return false;
    const QWidget *target = box;
    while (target->focusProxy())
        target = target->focusProxy();
    return focus == box || focus == target || box->isAncestorOf(focus);
}

// How the focus is given again while it has not come.
enum class Refocus {
    Activate, // the box's window made active again (the program or the test put the focus into the box)
    Click,    // that, and the box clicked again (a click into it should have given it the focus)
};

// Waits, events running, until the condition holds, trying `retry` every quarter of a second; past
// kFocusWaitMs a failure that tells `what` (and an exception, so the step or test stops there, as Find does).
inline void AwaitCondition(const std::function<bool()> &condition, const std::function<void()> &retry,
                           const std::function<std::string()> &what)
{
    QElapsedTimer waited;
    waited.start();
    qint64 lastTry = 0;
    while (!condition()) {
        if (waited.elapsed() > kFocusWaitMs) {
            const std::string text = what();
            ADD_FAILURE() << text;
            throw std::runtime_error(text);
        }
        if (waited.elapsed() - lastTry >= 250) {
            lastTry = waited.elapsed();
            retry();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

// Makes the window the active one, as the operator's click on it does.
inline void ActivateWindow(QWidget *window)
{
    if (window->isActiveWindow())
        return;
    window->raise();
    window->activateWindow();
    QApplication::setActiveWindow(window);
}

// Waits until the box's window is the active window and the focus is in the box, giving it again as `how`
// says while it has not come; a failure naming the box and where the focus is after kFocusWaitMs. Every
// test that types goes through it (TypeKeys, PressKey, ClickInto).
inline void AwaitFocus(QWidget *box, Refocus how = Refocus::Activate)
{
    if (!box) {
        ADD_FAILURE() << "no box to type into";
        throw std::runtime_error("no box to type into");
    }
    QPointer<QWidget> target = box;
    const std::string name = ControlName(box);
    AwaitCondition([target] { return target && FocusIsIn(target); },
                   [target, how] {
                       if (!target || !target->isVisible())
                           return;
                       ActivateWindow(target->window());
                       if (how == Refocus::Click && target->isActiveWindow() && !FocusIsIn(target)) {
                           QTest::mouseClick(target, Qt::LeftButton);
                           if (target && !FocusIsIn(target))
                               target->setFocus(Qt::MouseFocusReason);
                       }
                   },
                   [target, name] {
                       std::string text = "the focus did not come into " + name + " within " +
                                          std::to_string(kFocusWaitMs / 1000) + " s";
                       if (!target)
                           return text + ": it is gone";
                       if (!target->isVisible())
                           text += " (not shown)";
                       else if (!target->isEnabled())
                           text += " (disabled)";
                       QWidget *active = QApplication::activeWindow();
                       return text + "; the active window is " +
                              (active ? ControlName(active) + " \"" + active->windowTitle().toStdString() + "\""
                                      : std::string("none")) +
                              ", the focus is on " + ControlName(QApplication::focusWidget());
                   });
}

// A mouse click into the box as the operator gives it the focus, then the wait until it has it (clicked
// again while it has not).
inline void ClickInto(QWidget *box)
{
    if (box) {
        QTest::mouseClick(box, Qt::LeftButton);
        PumpEvents();
    }
    AwaitFocus(box, Refocus::Click);
}

// Keys typed into the box, one after the other, where the focus is once it is in the box (AwaitFocus), as the
// keyboard gives them: the first key into a grid opens the cell's editor, which takes the rest; "\t" is the
// Tab key, which moves the focus on as it does for the operator; a character without a key of its own
// (Chinese) comes as a key event carrying its text, as an input method commits it.
inline void TypeKeys(QWidget *box, const QString &text)
{
    AwaitFocus(box);
    QPointer<QWidget> window = box->window();
    for (const QChar ch : text) {
        if (!QApplication::focusWidget() && window) // the window lost the keyboard meanwhile
            AwaitCondition([] { return QApplication::focusWidget() != nullptr; },
                           [window] {
                               if (window && window->isVisible())
                                   ActivateWindow(window);
                           },
                           [] { return std::string("nothing has the focus any more to type into"); });
        QWidget *to = QApplication::focusWidget();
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

// A click into the box, then the keys (ClickInto, TypeKeys).
inline void ClickAndType(QWidget *box, const QString &text)
{
    ClickInto(box);
    TypeKeys(box, text);
}

// One key (with modifiers: Ctrl+A, Shift+Tab) pressed in the box once the focus is in it, where the focus is.
inline void PressKey(QWidget *box, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    AwaitFocus(box);
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    PumpEvents();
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
