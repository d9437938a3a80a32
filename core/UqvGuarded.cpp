#include "core/UqvGuarded.h"

#include "platform/db/UField.h"
#include "ui/UDBGridEh.h"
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

// The grid of the window that shows the field the refusal names (a refused row's field): of several, the one
// whose row is being typed, else one in sight; null when none shows it.
TDBGridEh *RefusalGrid(QWidget *window, const TqvRefusal &refusal)
{
    if (!window || refusal.Control.isEmpty())
        return nullptr;
    TDBGridEh *found = nullptr;
    int best = -1;
    for (TDBGridEh *grid : window->findChildren<TDBGridEh *>()) {
        const TColumnEh *column = grid->FieldColumns(refusal.Control);
        if (!column || !column->Visible() || !column->Field())
            continue;
        const TDataSet *ds = grid->DataSet();
        const int rank =
            (ds && (ds->State() == dsEdit || ds->State() == dsInsert) ? 2 : 0) + (grid->isVisible() ? 1 : 0);
        if (rank > best) {
            best = rank;
            found = grid;
        }
    }
    return found;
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
    if (!control) {
        if (TDBGridEh *grid = RefusalGrid(window, refusal)) {
            BringPagesForward(window, grid);
            if (grid->ShowCellHint(refusal.Control, refusal.Text))
                return;
            control = grid;
        }
    }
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

bool ShowRefusedAtControl(const Exception &refused)
{
    QWidget *window = TqvGuardWindow::Current();
    const TqvRefusal refusal{refused.Subject(), refused.Message()};
    if (!RefusalControl(window, refusal) && !RefusalGrid(window, refusal))
        return false;
    ShowRefusal(window, refusal);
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
