#pragma once
// What a test does inside the modal windows the program opens, and the watch that keeps a modal window from
// holding a test for good.
//
// A modal window runs a loop of its own (exec()): the test's body waits inside it until the window closes, so
// what the test does in the window runs from that loop, as a step armed before the window opens:
//
//     vexotest::OnNextModal([&](QWidget *dialog) {
//         vexotest::ClickAndType(vexotest::Find<QLineEdit>(dialog, "EditName"), name);
//         vexotest::MouseClick(dialog, "btnOk");
//     });
//     vexotest::Click(window, "tbnNew"); // opens the dialog; returns once it has closed
//
// A step that fails ends the test's business with modal windows at once: when a check fails in it (EXPECT_…
// or ASSERT_…, which returns only from the step) or it throws (a control not found, the focus not come), every
// modal window and pop-up that is open is closed, the test fails naming the window, the steps still armed are
// dropped, and a modal window that opens later in the test with no step armed for it is closed as soon as it
// waits for input. Besides,
// a modal window (or a pop-up menu) that holds the test's code in its loop with no step of the test working in
// it is closed after ModalDeadlineMs(), failing the test with its name; a loop that holds the test's code four
// times as long (one that no closing of a window ends) stops the program with a message that names the test
// and the windows shown. So a window nobody answers, or one a failed step left open, never holds a test until
// ctest's time-out.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

namespace vexotest {

using ModalWanted = std::function<bool(QWidget *)>;
using ModalStep = std::function<void(QWidget *)>;

// Arms `step` for the next shown modal window that `wanted` takes (looked for every 10 ms): it runs once,
// from that window's loop, guarded as above. It is dropped unrun when `scope` (when given) goes, when
// DropModalStep is called with the number returned, when a step fails, or at the end of the test.
int OnNextModalWhere(ModalWanted wanted, ModalStep step, QObject *scope = nullptr);

// The same for the next modal window other than `except`.
int OnNextModal(ModalStep step, QWidget *except = nullptr, QObject *scope = nullptr);

// The same for the next modal window of class T (a window that steps aside for a nested one leaves the one
// under it modal for a moment, which is not the window awaited).
template <class T> int OnNextModalOf(std::function<void(T *)> step, QObject *scope = nullptr)
{
    return OnNextModalWhere([](QWidget *w) { return qobject_cast<T *>(w) != nullptr; },
                            [step = std::move(step)](QWidget *w) { step(qobject_cast<T *>(w)); }, scope);
}

// Runs `step` once, as a step, at the next turn of whichever event loop runs then (a step that looks at the
// loop its caller has come back to); dropped as the others.
int OnNextTurn(std::function<void()> step, QObject *scope = nullptr);

// The same for the next shown top-level window, modal or not, that `wanted` takes: a window whose closing a
// loop of the program waits for without its being modal (a report's preview).
int OnNextWindowWhere(ModalWanted wanted, ModalStep step, QObject *scope = nullptr);

void DropModalStep(int id);

// A step armed for the lifetime of the object (dropped unrun when the object goes first).
class ModalStepScope {
public:
    explicit ModalStepScope(ModalStep step, ModalWanted wanted = {});
    ~ModalStepScope();
    ModalStepScope(const ModalStepScope &) = delete;
    ModalStepScope &operator=(const ModalStepScope &) = delete;

private:
    int m_id;
};

// Runs `step` every 20 ms as a step of the test (in whichever modal window is open, if any) for the
// lifetime of the object: for windows that may show or not, answered as they come.
class PollingStep {
public:
    explicit PollingStep(std::function<void()> step);
    ~PollingStep();
    void Stop(); // before the object goes
    PollingStep(const PollingStep &) = delete;
    PollingStep &operator=(const PollingStep &) = delete;

private:
    int m_id;
};

// Runs `step` now as a step in the modal window `modal` (nullptr: whichever is open), guarded as the armed
// ones: for a test's code that runs inside a modal loop by another way (a call-back of the program, a
// pop-up menu's loop). True when it ran through without a failure.
bool RunModalStep(QWidget *modal, const std::function<void()> &step);

// Runs `work` once the object is gone (looked for every 10 ms), as a step; dropped at the end of the test, or
// when `scope` (when given) goes first.
void WhenGone(QObject *object, std::function<void()> work, QObject *scope = nullptr);

// Closes every pop-up and modal window that is open, the innermost first (a dialog is rejected, and hidden
// when it refuses); what was closed, as DescribeWindow names it.
QStringList CloseModalWindows();

// How a failure names a window: its class, object name and caption (a message box's text as well).
std::string DescribeWindow(const QWidget *window);

// How long a modal window may wait for input with no step in it before the watch closes it: 30 s, or
// $VEXO_TEST_MODAL_SECONDS (0 turns the watch off, for a test stopped in a debugger).
int ModalDeadlineMs();

// The watch over each test's modal windows, for the lifetime of the object (RunTestProgram keeps one while
// the tests run): it drops what a test armed at the test's end.
class ModalWatchScope {
public:
    ModalWatchScope();
    ~ModalWatchScope();
    ModalWatchScope(const ModalWatchScope &) = delete;
    ModalWatchScope &operator=(const ModalWatchScope &) = delete;
};

} // namespace vexotest
