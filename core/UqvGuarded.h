#pragma once
// The guard around a window's action and the scope guard that puts things back when an action fails.
// Both are widget-free: the window kit (core/forms/UFormKit.h) offers them to every window, and code below
// the windows may use them too.
//
//     connect(button, &QPushButton::clicked, this, [this] { RunGuarded([this] { Save(); }); });
//
//     grid->DisableControls();
//     TqvRestoreOnFailure enable([&] { grid->EnableControls(); }); // instead of catch (...) { …; throw; }
//     Fill(grid);
//     enable.Dismiss();   // success: restore on failure only (leave it out to restore in every case)
#include "core/Uqvprompt.h"
#include "platform/Exception.h"

#include <QString>
#include <exception>
#include <functional>
#include <utility>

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

// Runs the work; an Exception or std::exception it raises is shown (ShowFailure) instead of leaving the
// event handler. True when the work ran through, false after a failure was shown. Guards nest: the
// innermost one shows the failure, once, and the outer work goes on. Anything else raised (not a
// std::exception) passes through to the application's handler.
template <class Work> bool RunGuarded(Work &&work)
{
    try {
        std::forward<Work>(work)();
        return true;
    } catch (const std::exception &e) {
        ShowFailure(e);
    }
    return false;
}

// The same guard for the actions whose failure the window tells as a notice ("提示", a warning unless
// another icon is given) rather than in the error box.
template <class Work> bool RunTelling(Work &&work, TqvMsgIcon icon = TqvMsgIcon::Warning)
{
    try {
        std::forward<Work>(work)();
        return true;
    } catch (const std::exception &e) {
        QvTell(FailureText(e), icon);
    }
    return false;
}

// Runs the restore action when the scope ends, unless Dismiss() was called first. Dismiss() where the work
// has succeeded restores only on failure; without Dismiss() the action runs in every case. A restore that
// fails while a failure is already leaving the scope is dropped (the first failure is the one reported);
// on an ordinary exit its failure leaves the scope.
class TqvRestoreOnFailure {
public:
    explicit TqvRestoreOnFailure(std::function<void()> restore)
        : m_restore(std::move(restore)), m_failures(std::uncaught_exceptions())
    {
    }
    ~TqvRestoreOnFailure() noexcept(false)
    {
        if (!m_restore)
            return;
        if (std::uncaught_exceptions() > m_failures) {
            try {
                m_restore();
            } catch (...) {
            }
            return;
        }
        m_restore();
    }
    TqvRestoreOnFailure(const TqvRestoreOnFailure &) = delete;
    TqvRestoreOnFailure &operator=(const TqvRestoreOnFailure &) = delete;

    void Dismiss() { m_restore = nullptr; }

private:
    std::function<void()> m_restore;
    int m_failures;
};
