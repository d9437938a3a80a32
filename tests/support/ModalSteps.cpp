// The steps a test runs in modal windows and the watch over them (ModalSteps.h).
#include "tests/support/ModalSteps.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <gtest/gtest.h>
#include <map>
#include <utility>
#include <vector>

namespace vexotest {

namespace {

// A step armed for the moment `ready` says has come (it names the modal window the step runs in).
struct Armed {
    std::function<bool(QWidget *&window)> ready;
    ModalStep step;
    QPointer<QObject> scope;
    bool scoped = false;
    bool repeated = false;   // runs at every look, not once
    QTimer *timer = nullptr; // looks for the window; a child of the watch's owner
};

// Forgets the window being timed when it hides: shown again (the same dialog run once more), it waits anew.
class HideFilter : public QObject {
public:
    QPointer<QWidget> *waiting = nullptr;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && waiting && watched == waiting->data())
            *waiting = nullptr;
        return false;
    }
};

// A state per test program; the watch resets it at each test's start and end.
struct Watch {
    QObject owner;              // parent of the timers
    HideFilter hideFilter;      // on the window being timed
    QTimer idleWatch;           // looks for a loop that waits with nothing of the test in it
    std::map<int, Armed> armed; // by number
    int nextId = 1;
    std::vector<int> stepLevels; // the event-loop depth at which each running step began, innermost last
    int stepsRun = 0;            // counts the steps' starts and ends
    bool failedInModal = false;  // a step failed: later modal windows are closed at once
    int deadlineMs = 30000;      // ModalDeadlineMs()
    QPointer<QWidget> waiting;   // the window last seen waiting with nothing of the test in it
    QElapsedTimer waitingSince;
    std::pair<int, int> held{-1, -1}; // the loop depth and stepsRun while the test's code is held
    QElapsedTimer heldSince;
};

Watch *g_watch = nullptr;
std::atomic<int> g_failures{0}; // failed results of the running test (any thread)

int LoopLevel()
{
    return QThread::currentThread()->loopLevel();
}

// The window that holds the innermost loop: a pop-up menu's, else a modal window's.
QWidget *Innermost()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup;
    return QApplication::activeModalWidget();
}

void Drop(int id)
{
    if (!g_watch)
        return;
    const auto it = g_watch->armed.find(id);
    if (it == g_watch->armed.end())
        return;
    QTimer *timer = it->second.timer;
    g_watch->armed.erase(it);
    if (timer) {
        timer->stop();
        timer->deleteLater(); // possibly the timer whose time-out runs this
    }
}

void DropAll()
{
    if (!g_watch)
        return;
    std::vector<int> ids;
    for (const auto &[id, armed] : g_watch->armed)
        ids.push_back(id);
    for (const int id : ids)
        Drop(id);
}

// Closes one window: a dialog as its cancel does (done() bypassed by a refusal is followed by hide(), which
// ends a dialog's loop whatever its handlers say), any other window by close() and hide().
void CloseWindow(QWidget *w)
{
    QPointer<QWidget> window = w;
    if (auto *dialog = qobject_cast<QDialog *>(window.data()))
        dialog->reject();
    else if (window)
        window->close();
    if (window && window->isVisible())
        window->hide();
}

// After a failed step: the test's business with modal windows ends.
void FailedInModal(const std::string &where, const std::string &why)
{
    if (g_watch)
        g_watch->failedInModal = true;
    DropAll();
    const QStringList closed = CloseModalWindows();
    ADD_FAILURE() << why << " in " << where << "; closed "
                  << (closed.isEmpty() ? std::string("no window (none was open)") : closed.join("; ").toStdString())
                  << ", and a modal window that opens later in this test with no step for it is closed as it waits";
}

// Stops the program when its code has been held in a loop that no closing of a window ends: better a clear
// message and the place it waits than ctest's time-out.
[[noreturn]] void StopHeldProgram(qint64 ms)
{
    std::string windows;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            windows += (windows.empty() ? "" : "; ") + DescribeWindow(w);
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::fprintf(stderr,
                 "\n%s.%s has been held %lld s in an event loop with nothing of the test working in it, and closing "
                 "its modal windows did not end it (windows shown: %s); the program stops here rather than wait "
                 "for ctest's time-out.\n",
                 test ? test->test_suite_name() : "a test", test ? test->name() : "", static_cast<long long>(ms / 1000),
                 windows.empty() ? "none" : windows.c_str());
    std::fflush(stderr);
    std::abort();
}

// Whether an armed step is ready to run now (in the window that waits).
bool StepArmedFor()
{
    for (auto &[id, armed] : g_watch->armed) {
        QWidget *window = nullptr;
        if (armed.ready(window))
            return true;
    }
    return false;
}

void OnIdleWatch()
{
    Watch &w = *g_watch;
    const int stepLevel = w.stepLevels.empty() ? 0 : w.stepLevels.back();
    // The code of the test that runs (the body, or the innermost step) is held in a deeper loop: a modal
    // window's or a pop-up menu's, which nothing but their closing ends.
    if (LoopLevel() <= stepLevel || w.deadlineMs <= 0) {
        w.waiting = nullptr;
        w.held = {-1, -1};
        return;
    }
    if (w.held != std::pair(LoopLevel(), w.stepsRun)) {
        w.held = {LoopLevel(), w.stepsRun};
        w.heldSince.start();
    }
    if (w.heldSince.elapsed() > 4 * static_cast<qint64>(w.deadlineMs))
        StopHeldProgram(w.heldSince.elapsed());
    QWidget *open = Innermost();
    if (!open || !open->isVisible()) {
        w.waiting = nullptr;
        return;
    }
    if (open != w.waiting) {
        if (w.waiting)
            w.waiting->removeEventFilter(&w.hideFilter);
        w.waiting = open;
        open->installEventFilter(&w.hideFilter);
        w.waitingSince.start();
    }
    // After a failed step a window waits no longer, unless a step armed since is about to run in it.
    const bool atOnce = w.failedInModal && !StepArmedFor();
    if (!atOnce && w.waitingSince.elapsed() < w.deadlineMs)
        return;
    const std::string name = DescribeWindow(open);
    w.waiting = nullptr;
    if (atOnce) {
        ADD_FAILURE() << "closed " << name << ", opened after a step in a modal window failed";
    } else {
        ADD_FAILURE() << name << " waited " << w.waitingSince.elapsed() / 1000
                      << " s for input with no step of the test in it; it is closed";
        w.failedInModal = true;
        DropAll();
    }
    // Closed from the loop rather than here: a window that asks something as it closes runs a loop of its
    // own, which this watch looks after as well.
    QPointer<QWidget> target = open;
    QTimer::singleShot(0, &w.owner, [target] {
        if (target)
            CloseWindow(target);
    });
}

// The test's results as they come (failures of threads as well).
class FailureCounter : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo &) override
    {
        g_failures = 0;
        if (!g_watch)
            return;
        DropAll();
        g_watch->failedInModal = false;
        g_watch->waiting = nullptr;
        g_watch->held = {-1, -1};
        g_watch->stepLevels.clear();
        g_watch->idleWatch.start();
    }
    void OnTestPartResult(const ::testing::TestPartResult &result) override
    {
        if (result.failed())
            ++g_failures;
    }
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        if (!g_watch)
            return;
        DropAll();
        g_watch->idleWatch.stop();
    }
};

FailureCounter *g_listener = nullptr;

} // namespace

int ModalDeadlineMs()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("VEXO_TEST_MODAL_SECONDS", &ok);
    return (ok ? seconds : 30) * 1000;
}

std::string DescribeWindow(const QWidget *window)
{
    if (!window)
        return "a window that is gone";
    QString name = QString::fromLatin1(window->metaObject()->className());
    if (!window->objectName().isEmpty())
        name += QLatin1Char(' ') + window->objectName();
    if (!window->windowTitle().isEmpty())
        name += QStringLiteral(" \"") + window->windowTitle() + QLatin1Char('"');
    if (const auto *box = qobject_cast<const QMessageBox *>(window))
        name += QStringLiteral(" saying \"") + box->text() + QLatin1Char('"');
    return name.toStdString();
}

QStringList CloseModalWindows()
{
    QStringList closed;
    for (int i = 0; i < 20; ++i) { // a window that keeps coming back is not closed for ever
        QWidget *open = Innermost();
        if (!open || !open->isVisible())
            break;
        closed << QString::fromStdString(DescribeWindow(open));
        CloseWindow(open);
    }
    return closed;
}

bool RunModalStep(QWidget *modal, const std::function<void()> &step)
{
    QPointer<QWidget> window = modal ? modal : QApplication::activeModalWidget();
    const std::string name = window ? DescribeWindow(window) : std::string("no modal window");
    const int failuresBefore = g_failures;
    const bool failedBefore = g_watch && g_watch->failedInModal;
    if (g_watch) {
        g_watch->stepLevels.push_back(LoopLevel());
        ++g_watch->stepsRun;
    }
    std::string thrown;
    try {
        step();
    } catch (const std::exception &e) {
        thrown = e.what();
    } catch (...) {
        thrown = "an exception of no standard type";
    }
    if (g_watch && !g_watch->stepLevels.empty()) {
        g_watch->stepLevels.pop_back();
        ++g_watch->stepsRun;
    }
    if (thrown.empty() && g_failures == failuresBefore)
        return true;
    if (!failedBefore && g_watch && g_watch->failedInModal) // a step nested in this one failed and said so
        CloseModalWindows();
    else
        FailedInModal(name, thrown.empty() ? std::string("a check failed in a step")
                                           : "a step stopped on \"" + thrown + "\"");
    return false;
}

namespace {

int Arm(std::function<bool(QWidget *&)> ready, ModalStep step, QObject *scope, bool repeated = false,
        int intervalMs = 10)
{
    if (!g_watch) {
        ADD_FAILURE() << "no watch over the modal windows (the program's main() did not start one)";
        return 0;
    }
    const int id = g_watch->nextId++;
    Armed &armed = g_watch->armed[id];
    armed.ready = std::move(ready);
    armed.step = std::move(step);
    armed.scope = scope;
    armed.scoped = scope != nullptr;
    armed.repeated = repeated;
    armed.timer = new QTimer(&g_watch->owner);
    armed.timer->setInterval(intervalMs);
    QObject::connect(armed.timer, &QTimer::timeout, armed.timer, [id] {
        if (!g_watch)
            return;
        const auto it = g_watch->armed.find(id);
        if (it == g_watch->armed.end())
            return;
        if (it->second.scoped && !it->second.scope) {
            Drop(id);
            return;
        }
        QWidget *window = nullptr;
        if (!it->second.ready(window))
            return;
        QPointer<QWidget> in = window;
        if (it->second.repeated) { // kept while it runs (its timer does not fire again meanwhile)
            ModalStep run = it->second.step;
            RunModalStep(window, [&] { run(in); });
            return;
        }
        // Taken out before it runs: it may arm, drop or wait for others.
        ModalStep run = std::move(it->second.step);
        Drop(id);
        RunModalStep(window, [&] { run(in); });
    });
    armed.timer->start();
    return id;
}

} // namespace

int OnNextModalWhere(ModalWanted wanted, ModalStep step, QObject *scope)
{
    return Arm(
        [wanted = std::move(wanted)](QWidget *&window) {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || (wanted && !wanted(modal)))
                return false;
            window = modal;
            return true;
        },
        std::move(step), scope);
}

int OnNextTurn(std::function<void()> step, QObject *scope)
{
    return Arm(
        [](QWidget *&window) {
            window = QApplication::activeModalWidget();
            return true;
        },
        [step = std::move(step)](QWidget *) { step(); }, scope, false, 0);
}

int OnNextWindowWhere(ModalWanted wanted, ModalStep step, QObject *scope)
{
    return Arm(
        [wanted = std::move(wanted)](QWidget *&window) {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && wanted(w)) {
                    window = w;
                    return true;
                }
            return false;
        },
        std::move(step), scope);
}

int OnNextModal(ModalStep step, QWidget *except, QObject *scope)
{
    QPointer<QWidget> other = except; // once gone, no window is it
    return OnNextModalWhere([other](QWidget *w) { return !other || w != other.data(); }, std::move(step), scope);
}

void DropModalStep(int id)
{
    Drop(id);
}

ModalStepScope::ModalStepScope(ModalStep step, ModalWanted wanted)
    : m_id(OnNextModalWhere(std::move(wanted), std::move(step)))
{
}

ModalStepScope::~ModalStepScope()
{
    Drop(m_id);
}

PollingStep::PollingStep(std::function<void()> step)
    : m_id(Arm(
          [](QWidget *&window) {
              window = QApplication::activeModalWidget();
              return true;
          },
          [step = std::move(step)](QWidget *) { step(); }, nullptr, true, 20))
{
}

PollingStep::~PollingStep()
{
    Drop(m_id);
}

void PollingStep::Stop()
{
    Drop(m_id);
}

void WhenGone(QObject *object, std::function<void()> work, QObject *scope)
{
    QPointer<QObject> watched = object;
    Arm(
        [watched](QWidget *&window) {
            if (watched)
                return false;
            window = QApplication::activeModalWidget();
            return true;
        },
        [work = std::move(work)](QWidget *) { work(); }, scope);
}

ModalWatchScope::ModalWatchScope()
{
    g_watch = new Watch;
    g_watch->deadlineMs = ModalDeadlineMs();
    g_watch->hideFilter.waiting = &g_watch->waiting;
    g_watch->idleWatch.setInterval(100);
    QObject::connect(&g_watch->idleWatch, &QTimer::timeout, &g_watch->owner, &OnIdleWatch);
    g_listener = new FailureCounter;
    ::testing::UnitTest::GetInstance()->listeners().Append(g_listener);
}

ModalWatchScope::~ModalWatchScope()
{
    ::testing::UnitTest::GetInstance()->listeners().Release(g_listener);
    delete g_listener;
    g_listener = nullptr;
    DropAll();
    delete g_watch;
    g_watch = nullptr;
}

} // namespace vexotest
