#include "core/UqvGuarded.h"

#include "ui/html/UqvBalloonHintMgr.h"

#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>
#include <QtGlobal>
#include <vector>

namespace {

// The windows of the guarded actions running on this thread, innermost last.
thread_local std::vector<QPointer<QWidget>> t_guardWindows;

// The window's control of the refusal's name; null when the refusal names none or the window lacks it.
QWidget *RefusalControl(QWidget *window, const TqvRefusal &refusal)
{
    return window && !refusal.Control.isEmpty() ? window->findChild<QWidget *>(refusal.Control) : nullptr;
}

// Every tab or stacked page between the window and the control shows the page that holds the control.
void BringPagesForward(QWidget *window, QWidget *control)
{
    for (QWidget *w = control; w && w != window; w = w->parentWidget()) {
        auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget());
        if (!stack)
            continue;
        if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
            tabs->setCurrentWidget(w);
        else
            stack->setCurrentWidget(w);
    }
}

} // namespace

void ShowBalloon(QWidget *control, const QString &text, TqvBalloonFocus focus, const QString &title)
{
    if (control && focus == TqvBalloonFocus::Focus)
        control->setFocus();
    g_BalloonHintMgr->ShowControlHint(control, title, text);
}

void ShowRefusal(QWidget *window, const TqvRefusal &refusal, TqvBalloonFocus focus)
{
    QWidget *control = RefusalControl(window, refusal);
    if (control)
        BringPagesForward(window, control);
    ShowBalloon(control ? control : window, refusal.Text, focus);
}

TqvGuardWindow::TqvGuardWindow(QWidget *window)
{
    t_guardWindows.emplace_back(window);
}

TqvGuardWindow::~TqvGuardWindow()
{
    t_guardWindows.pop_back();
}

QWidget *TqvGuardWindow::Current()
{
    return t_guardWindows.empty() ? nullptr : t_guardWindows.back().data();
}

bool ShowRefusedAtControl(const EqvRefused &refused)
{
    QWidget *window = TqvGuardWindow::Current();
    if (!RefusalControl(window, refused.Refusal()))
        return false;
    ShowRefusal(window, refused.Refusal());
    return true;
}

namespace qvguard {

void RunDropping(const std::function<void()> &action) noexcept
{
    try {
        action();
    } catch (const std::exception &e) {
        qWarning("a restore failed while another failure left its scope: %s", e.what());
    } catch (...) {
        qWarning("a restore failed while another failure left its scope");
    }
}

void RunShowing(const std::function<void()> &action) noexcept
{
    try {
        RunGuarded(action);
    } catch (...) {
        // Not a std::exception (the guard lets those pass), or the display itself failed: nobody to tell.
        qWarning("a restore failed at the end of its scope");
    }
}

} // namespace qvguard
