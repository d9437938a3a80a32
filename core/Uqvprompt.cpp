/*
 * Sends questions, notices and errors to one replaceable prompt object, and guards cursor, event
 * and main window work with thread checks. The free functions look the prompt up on each call, so
 * an exchanged prompt takes effect from the next call on. Without an installed prompt, message
 * boxes answer.
 */
#include "core/Uqvprompt.h"

#include "core/Uqvmessages.h"
#include "ui/Uqvcontrolsfunc.h"
#include "ui/Uqvmdichildmgr.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QMessageBox>
#include <QThread>
#include <mutex>

// The toolkit below core sends the activation message of an MDI child itself; it is the core's number.
static_assert(static_cast<int>(QvSyncMainUiEvent) == WM_QV_SYNCMAINUI);

namespace {

QMessageBox::Icon BoxIcon(TqvMsgIcon icon)
{
    // There is no default branch, so a compiler can warn when a new icon is left out; None ends at
    // NoIcon below.
    switch (icon) {
    case TqvMsgIcon::Information:
        return QMessageBox::Information;
    case TqvMsgIcon::Warning:
        return QMessageBox::Warning;
    case TqvMsgIcon::Error:
        return QMessageBox::Critical;
    case TqvMsgIcon::Question:
        return QMessageBox::Question;
    case TqvMsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

class TqvBoxPrompt : public TqvPrompt {
public:
    bool Ask(const QString &text, const QString &caption, TqvMsgButtons buttons, TqvMsgIcon icon) override
    {
        // Whatever is neither YesNo nor Ok gets OK and Cancel.
        const QMessageBox::StandardButtons set = buttons == TqvMsgButtons::YesNo ? (QMessageBox::Yes | QMessageBox::No)
                                                 : buttons == TqvMsgButtons::Ok
                                                     ? QMessageBox::StandardButtons(QMessageBox::Ok)
                                                     : (QMessageBox::Ok | QMessageBox::Cancel);
        QMessageBox box(BoxIcon(icon), caption, text, set);
        const int answer = ExecMessageBox(box);
        // Any other answer, such as No or Cancel, counts as a refusal.
        return answer == QMessageBox::Ok || answer == QMessageBox::Yes;
    }
    void Tell(const QString &text, const QString &caption, TqvMsgIcon icon) override
    {
        QMessageBox box(BoxIcon(icon), caption, text, QMessageBox::Ok);
        ExecMessageBox(box);
    }
    void ShowError(const QString &text) override { Tell(text, QStringLiteral("Prompt"), TqvMsgIcon::Warning); }
};

// Guards the pointer only, not the calls made through it: whoever exchanges the prompt must keep
// the returned one alive while another thread may still be using it.
std::mutex g_promptMutex;
std::unique_ptr<TqvPrompt> g_prompt;

bool OnGuiThread()
{
    // The cast fails for a console application and for none at all, and then the thread
    // comparison, which needs an instance, is not reached.
    return qobject_cast<QApplication *>(QCoreApplication::instance()) &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

TqvPrompt &QvPrompt()
{
    // Static, so the returned reference stays valid after the call.
    static TqvBoxPrompt boxes;
    std::lock_guard<std::mutex> lock(g_promptMutex);
    return g_prompt ? *g_prompt : static_cast<TqvPrompt &>(boxes);
}

std::unique_ptr<TqvPrompt> SetQvPrompt(std::unique_ptr<TqvPrompt> prompt)
{
    std::lock_guard<std::mutex> lock(g_promptMutex);
    // After the swap the parameter holds the previous prompt, whose ownership passes to the
    // caller; null means the default was in use.
    std::swap(g_prompt, prompt);
    return prompt;
}

bool QvAsk(const QString &text, TqvMsgButtons buttons, TqvMsgIcon icon, const QString &caption)
{
    return QvPrompt().Ask(text, caption, buttons, icon);
}

void QvTell(const QString &text, TqvMsgIcon icon, const QString &caption)
{
    QvPrompt().Tell(text, caption, icon);
}

void QvShowError(const QString &text)
{
    QvPrompt().ShowError(text);
}

TqvWaitCursor::TqvWaitCursor()
{
    // Qt stacks override cursors, so nested objects work as long as each set is matched by one
    // restore; m_set records whether this object owes one.
    if (OnGuiThread()) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_set = true;
    }
}

TqvWaitCursor::~TqvWaitCursor()
{
    if (m_set)
        QApplication::restoreOverrideCursor();
}

void QvProcessMessages()
{
    // A console application qualifies too, unlike in OnGuiThread. Handlers run inside this call,
    // so the caller's windows and data may have changed when it returns.
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        QCoreApplication::processEvents();
}

void QvSyncMainUi()
{
    if (!OnGuiThread())
        return;
    if (QWidget *main = MdiMainForm()) {
        // sendEvent delivers before it returns, which is why the event can live on the stack.
        QEvent sync(QvSyncMainUiEvent);
        QCoreApplication::sendEvent(main, &sync);
    }
}
