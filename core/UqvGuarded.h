#pragma once
// How a window's action reports, and the scope guards that put things back: the widget-free part of the window
// kit (core/forms/UFormKit.h offers it to every window; code below the windows may use it too).
//  - RunGuarded(work) / RunGuarded(window, work): a failure the work raises becomes the operator's message; a
//    refusal (EqvRefused, core/UqvRefusal.h) becomes the balloon at its control in the window of the action
//    (one naming no control of that window is shown as any other failure).
//  - ShowBalloon, ShowRefusal: the program's balloon at a control.
//  - TqvOnFailure: runs an action when the scope is left by an exception, never on an ordinary exit.
//  - TqvAtExit: runs an action whenever the scope is left.
//  Neither scope guard raises from its destructor (see each for what becomes of a failing action).
//
//     connect(button, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { Save(); }); });
//
//     grid->DisableControls();
//     TqvAtExit enable([&] { grid->EnableControls(); });     // in every case
//     TqvOnFailure showPage([&] { SelectPage(TabSheetCanShu); }); // only when Save raises
//     policy.Save();
#include "core/UqvRefusal.h"
#include "core/Uqvprompt.h"
#include "platform/Exception.h"

#include <QString>
#include <exception>
#include <functional>
#include <utility>

class QWidget;

// The text of a failure: the program's Exception's message, or the what() of any other std::exception.
inline QString FailureText(const std::exception &e)
{
    const auto *own = dynamic_cast<const Exception *>(&e);
    return own ? own->Message() : QString::fromUtf8(e.what());
}

// Shows a failure as the operator's message: the program's error box (QvShowError: captioned "Prompt", a
// warning, top-most) with the text of the program's Exception, or the what() of any other std::exception.
inline void ShowFailure(const std::exception &e)
{
    QvShowError(FailureText(e));
}

// --- Balloons ---------------------------------------------------------------------------------------------

enum class TqvBalloonFocus { Focus, Keep };

// Shows the text in the program's balloon pointing at the middle of the control (of the screen's work area
// for none), with the title (none when empty); the control gets the focus first unless asked to keep it.
void ShowBalloon(QWidget *control, const QString &text, TqvBalloonFocus focus = TqvBalloonFocus::Focus,
                 const QString &title = QString());
// The refusal as the balloon at the window's control of its name (a tab or stacked page that holds the control
// comes to the front first); a refusal that names a field of a grid's row (no control of the window has its
// name) at that cell of the grid's current row, focused (TDBGridEh::ShowCellHint: of several grids showing the
// field, the one whose row is being typed); at the window itself when it has neither or the refusal names none.
void ShowRefusal(QWidget *window, const TqvRefusal &refusal, TqvBalloonFocus focus = TqvBalloonFocus::Focus);

// --- Boxes of a column -------------------------------------------------------------------------------------

// Marks a window's text box (a line edit, an editable combo box, a plain-text box) as the place where the
// operator types a table's text column, which holds `size` characters, and names it by `caption`, the words
// the operator reads beside it. A refusal of a longer text for that column (EFieldTooLong, from a record
// operation or a post) that a guard of the window catches is shown as the balloon at the box, in those words:
// "\"消费名称\" 最多只能有 100 个字符，这里有 300 个。". (LimitToColumn of the window kit marks the box and stops
// it at the column's length.)
void MarkColumnBox(QWidget *box, const QString &table, const QString &column, const QString &caption, int size);
// The refusal of the first marked box of the window whose text is longer than its column holds, at the box
// (its object name) in its caption's words; a text the box showed when it was marked (stored longer before
// the column kept a length) and still shows unchanged is let pass. Nothing refused when every text fits. A
// dialog that closes before its record is written asks this at 确定.
TqvRefusal CheckColumnBoxes(QWidget *window);

// --- The guard --------------------------------------------------------------------------------------------

// While it lives, the window of the guarded action that runs on this thread (the innermost one counts): a
// refusal that a guard inside it catches is shown at its control there. RunGuarded(window, work) and the
// kit's actions make one; nobody else needs to.
class TqvGuardWindow {
public:
    explicit TqvGuardWindow(QWidget *window);
    ~TqvGuardWindow();
    TqvGuardWindow(const TqvGuardWindow &) = delete;
    TqvGuardWindow &operator=(const TqvGuardWindow &) = delete;

    // The window of the innermost scope on this thread; null outside every scope (or when it was destroyed).
    static QWidget *Current();
};

// Shows a refusal a guard caught as the balloon at its control in the window of the innermost TqvGuardWindow
// (ShowRefusal): an EqvRefused, or any failure that names what it is about (Exception::Subject: a grid row's
// field the data layer refused, a required one left empty; a text too long for a column at the box marked
// for it, MarkColumnBox). False, showing nothing, when there is no such window or the failure names no
// control of it and no field one of its grids shows: the guard then shows it as any other failure.
bool ShowRefusedAtControl(const Exception &refused);

// Runs the work; a failure it raises is shown instead of leaving the event handler: a refusal (EqvRefused, or
// a failure naming a field of a grid's row) at its control or cell (ShowRefusedAtControl), any other failure
// by ShowFailure. True when the work ran through, false after a failure was shown. Guards nest: the innermost
// one shows the failure, once, and the outer work goes on. Anything else raised (not a std::exception) passes
// through to the application's handler.
template <class Work> bool RunGuarded(Work &&work)
{
    try {
        std::forward<Work>(work)();
        return true;
    } catch (const Exception &e) {
        if (!ShowRefusedAtControl(e))
            ShowFailure(e);
    } catch (const std::exception &e) {
        ShowFailure(e);
    }
    return false;
}

// The same with the window the action belongs to: a refusal raised in the work points at its control there.
template <class Work> bool RunGuarded(QWidget *window, Work &&work)
{
    TqvGuardWindow scope(window);
    return RunGuarded(std::forward<Work>(work));
}

// The same guard for the actions whose failure the window tells as a notice ("提示", a warning unless
// another icon is given) rather than in the error box; a refusal at a control of the window is its balloon.
template <class Work> bool RunTelling(Work &&work, TqvMsgIcon icon = TqvMsgIcon::Warning)
{
    try {
        std::forward<Work>(work)();
        return true;
    } catch (const Exception &e) {
        if (!ShowRefusedAtControl(e))
            QvTell(e.Message(), icon);
    } catch (const std::exception &e) {
        QvTell(FailureText(e), icon);
    }
    return false;
}

// The same with the window the action belongs to (a handler of a grid's event or of closing, which no kit
// action guards): a refusal raised in the work points at its control or cell there.
template <class Work> bool RunTelling(QWidget *window, Work &&work, TqvMsgIcon icon = TqvMsgIcon::Warning)
{
    TqvGuardWindow scope(window);
    return RunTelling(std::forward<Work>(work), icon);
}

// --- Scope guards -----------------------------------------------------------------------------------------

namespace qvguard {
// Runs a scope guard's action while a failure leaves the scope: a failure of the action is written to the
// program's warning output and dropped (the first failure is the one reported).
void RunDropping(const std::function<void()> &action) noexcept;
// Runs an at-exit action on an ordinary exit: a failure of the action is shown to the operator as RunGuarded
// shows a failure, and the code after the scope goes on.
void RunShowing(const std::function<void()> &action) noexcept;
} // namespace qvguard

// Runs the action when the scope is left by an exception, never on an ordinary exit (an early return included):
// the undo of a half-done step.
//     TqvOnFailure cancel([ds] { ds->Cancel(); });
//     ds->Post();
class TqvOnFailure {
public:
    explicit TqvOnFailure(std::function<void()> action)
        : m_action(std::move(action)), m_failures(std::uncaught_exceptions())
    {
    }
    ~TqvOnFailure()
    {
        if (m_action && std::uncaught_exceptions() > m_failures)
            qvguard::RunDropping(m_action);
    }
    TqvOnFailure(const TqvOnFailure &) = delete;
    TqvOnFailure &operator=(const TqvOnFailure &) = delete;

private:
    std::function<void()> m_action;
    int m_failures;
};

// Runs the action whenever the scope is left: ordinary exit, early return or exception. Never raises from its
// destructor: while an exception leaves the scope a failing action is dropped (qvguard::RunDropping); on an
// ordinary exit its failure is shown to the operator (qvguard::RunShowing) and not raised.
//     grid->setEnabled(false);
//     TqvAtExit enable([grid] { grid->setEnabled(true); });
class TqvAtExit {
public:
    explicit TqvAtExit(std::function<void()> action)
        : m_action(std::move(action)), m_failures(std::uncaught_exceptions())
    {
    }
    ~TqvAtExit()
    {
        if (!m_action)
            return;
        if (std::uncaught_exceptions() > m_failures)
            qvguard::RunDropping(m_action);
        else
            qvguard::RunShowing(m_action);
    }
    TqvAtExit(const TqvAtExit &) = delete;
    TqvAtExit &operator=(const TqvAtExit &) = delete;

private:
    std::function<void()> m_action;
    int m_failures;
};
