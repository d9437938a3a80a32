#pragma once
// Questions and notices to the user, and the small waits around long operations.
//
// The logic of the core (account sets, operators and rights, schema repairs) asks and tells through
// QvPrompt(), never through a message box of its own, so that it runs without windows: the program
// keeps the default (top-most message boxes), tests install a prompt that answers and records.
#include <QString>
#include <memory>

enum class TqvMsgIcon { None, Information, Warning, Error, Question };
enum class TqvMsgButtons { Ok, OkCancel, YesNo };

class TqvPrompt {
public:
    virtual ~TqvPrompt() = default;
    // A question in a top-most box; true for OK or Yes.
    virtual bool Ask(const QString &text, const QString &caption, TqvMsgButtons buttons, TqvMsgIcon icon) = 0;
    // A notice in a top-most box with an OK button.
    virtual void Tell(const QString &text, const QString &caption, TqvMsgIcon icon) = 0;
    // The application's error display (the exception box captioned "Prompt").
    virtual void ShowError(const QString &text) = 0;
};

// The prompt in use: the installed one, else the default message boxes.
TqvPrompt &QvPrompt();
// Installs a prompt (null: back to the default); returns the one installed before.
std::unique_ptr<TqvPrompt> SetQvPrompt(std::unique_ptr<TqvPrompt> prompt);

// Shorthands with the program's caption "提示".
bool QvAsk(const QString &text, TqvMsgButtons buttons = TqvMsgButtons::OkCancel, TqvMsgIcon icon = TqvMsgIcon::Question,
           const QString &caption = QStringLiteral("提示"));
void QvTell(const QString &text, TqvMsgIcon icon = TqvMsgIcon::Information,
            const QString &caption = QStringLiteral("提示"));
void QvShowError(const QString &text);

// The hourglass cursor while the object lives (nothing without a GUI application).
class TqvWaitCursor {
public:
    TqvWaitCursor();
    ~TqvWaitCursor();
    TqvWaitCursor(const TqvWaitCursor &) = delete;
    TqvWaitCursor &operator=(const TqvWaitCursor &) = delete;

private:
    bool m_set = false;
};

// Lets the window messages waiting in the main thread's queue run (nothing off the main thread).
void QvProcessMessages();
// Sends the main window the message WM_QV_SYNCMAINUI (4029) when one is registered, so that its menus,
// tool bar and status bar follow the operator and the account set.
void QvSyncMainUi();
