#pragma once
// The journeys drive the composed program as an operator does: real mouse and keyboard events through the
// X server (XTest), while the program runs its own message loop (modal dialogs included) on the main
// thread. A journey script runs on a thread of its own: it finds controls by object name, reads their
// screen geometry and state on the main thread (a queued call with a time-out), and moves, clicks and
// types through the X server. It never calls a slot or sets a value to move on.
//
//   RunProgram({"RUVO"}, [](TJourney &j) {
//       j.Login();
//       j.Menu({"NSysAdmin", "NHuaDanLiuShui"});
//       j.WaitShown("frmHuaDanLiuShui");
//       j.CloseMdiChild();
//       j.CheckMainWindow();
//       j.ExitProgram();
//   });
//
// Every wait polls for a positive sign and fails after its time-out with a picture of the screen. A step
// that fails only because of a fault already reported is marked with KNOWN_FAULT(text): the rest of the
// case is skipped with that text on a developer's machine, and fails under CI ($CI=true), where no fault
// may pass unseen.
#include <QCoreApplication>
#include <QDate>
#include <QImage>
#include <QMetaObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>

class QAbstractItemView;
namespace vexotest {
class TempFolders;
}
class QAction;
class QMenu;

namespace journey {

// The buttons that answer a question box with yes.
inline const QStringList kYesButtons = {QStringLiteral("是(Y)"), QStringLiteral("Yes")};
// The buttons that answer a question box with OK.
inline const QStringList kOkButtons = {QStringLiteral("确定"), QStringLiteral("OK")};

// A step found a fault already reported elsewhere; the rest of the case is skipped with its text (a failure
// under CI).
struct TKnownFault {
    QString finding;
};

// A step failed (the message names the step and what was seen).
class TJourneyFailure : public std::runtime_error {
public:
    explicit TJourneyFailure(const QString &text) : std::runtime_error(text.toStdString()) {}
};

// Set by KNOWN_FAULT when $VEXO_JOURNEY_STRICT=1 (the faults are taken as fixed: the steps run on).
bool StrictKnownFaults();

#define KNOWN_FAULT(text)                                                                                              \
    do {                                                                                                               \
        if (!::journey::StrictKnownFaults())                                                                           \
            throw ::journey::TKnownFault{QStringLiteral(text)};                                                        \
    } while (false)

// The X modifiers of a key.
enum TModifier { ModNone = 0, ModShift = 1, ModCtrl = 2, ModAlt = 4 };

class TJourney {
public:
    // `shots`: the folder of the pictures; `programEnded`: set by the main thread when the program's
    // message loop has returned.
    TJourney(const QString &shots, const std::atomic<bool> *programEnded);
    ~TJourney();
    TJourney(const TJourney &) = delete;
    TJourney &operator=(const TJourney &) = delete;

    // --- the main thread ---
    // Runs f on the main thread and returns its result; fails when the main thread does not answer in ms
    // (a hung program: a picture of the screen is saved and the process ends, since nothing can unwind it).
    template <class F> auto OnMain(F f, int ms = 20000) -> decltype(f())
    {
        using R = decltype(f());
        auto task = std::make_shared<std::packaged_task<R()>>(std::move(f));
        std::future<R> result = task->get_future();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [task] { (*task)(); }, Qt::QueuedConnection);
        if (result.wait_for(std::chrono::milliseconds(ms)) != std::future_status::ready)
            MainThreadHung(ms);
        return result.get();
    }

    // Polls the condition (on the main thread) every 25 ms until it holds; fails after ms with `what`.
    void WaitFor(const QString &what, const std::function<bool()> &condition, int ms = 15000);
    // The same, true or false instead of failing.
    bool Within(const std::function<bool()> &condition, int ms);

    // --- finding controls (call on the main thread, inside OnMain) ---
    // The visible widget of that object name: in the active modal dialog first, then in the active window,
    // then anywhere; null when none is visible.
    static QWidget *FindVisible(const QString &name);
    // The widget's screen rectangle.
    static QRect GlobalRect(const QWidget *widget);
    // Whether the widget is what shows at that screen point (no window or MDI child in front of it).
    static bool OnTop(const QWidget *widget, const QPoint &at);

    // --- input through the X server ---
    void MoveTo(const QPoint &at);
    void Click(const QPoint &at, int button = 1);
    // A left click with modifier keys held down (ModCtrl adds a row to a grid's selection).
    void ClickWith(const QPoint &at, int modifiers);
    void DoubleClick(const QPoint &at);
    // A key by its X key symbol with modifiers held down.
    void Key(unsigned long keysym, int modifiers = ModNone);
    void Key(const char *keysymName, int modifiers = ModNone);
    // Types the text: ASCII through the keyboard, anything else through the clipboard and Ctrl+V.
    void Type(const QString &text);
    // Selects all of a text field's content (Ctrl+A) and types the text over it.
    void Retype(const QString &text);

    // --- steps on controls found by name ---
    // The window of the named control stands on the screen where the program takes it to stand (the X
    // server's word), within 3 s; fails otherwise.
    void ExpectInPlace(const QString &name);
    // Waits until the named control is visible and enabled, then clicks its centre (or the point `at` of it).
    void ClickOn(const QString &name, const QPoint &at = QPoint(-1, -1));
    void DoubleClickOn(const QString &name);
    // Clicks the box of the named check box or radio button (its left end, half way down), where a clerk
    // clicks: a layout may make the control much wider or taller than its box and text.
    void ClickBox(const QString &name);
    // Clicks into the named text field and types the text over its content.
    void Fill(const QString &name, const QString &text);
    // Opens the named drop-down, waits for its list, and picks the item with that text (or, when empty,
    // closes the list with Escape after looking at it); a drop-down that shows the item already is left as
    // it is.
    void Pick(const QString &comboName, const QString &itemText);
    // Clicks the cell of a grid or list view found by name.
    void ClickCell(const QString &viewName, int row, int column, bool twice = false);
    // The cell's screen point, once the cell is in view, not covered and in place (as a control for ClickOn).
    QPoint CellPoint(const QString &viewName, int row, int column);
    // Clicks (or double-clicks) the item of a list, tree or grid found by name whose text in the first
    // column is `text` (at any level of a tree; its parents must be open).
    void ClickItem(const QString &viewName, const QString &text, bool twice = false);
    // Clicks the tab of that caption of the named tab widget.
    void ClickTab(const QString &tabWidgetName, const QString &caption);
    // Clicks the button that shows the named action (a tool bar's button) in the active window.
    void ClickAction(const QString &actionName);
    // Clicks the main-menu path (object names, top menu first), e.g. {"NZhuSuDengJi", "N29"}.
    void Menu(const QStringList &path);
    // Clicks the tool-bar button of the main window (the action's object name, e.g. "tbnLvKeDengJi").
    void ToolButton(const QString &name);
    // Types the date into the named date (or date and time) field from its first section on, digits
    // only, as a clerk does; the time of a date-and-time field is left as it is.
    void EnterDate(const QString &name, const QDate &date);
    // Types the time into the named time field as "HH:mm:ss" from its first section on, as a clerk types it;
    // fails when the field does not show the time typed.
    void EnterTime(const QString &name, const QTime &time);
    // Qt's own file dialog (as the program opens it to save a file or to choose a folder): the type whose
    // filter holds `typePattern` (e.g. "*.pdf") chosen when one is given, the path typed into the name
    // field, Enter; waits until the dialog is gone.
    void AnswerFileDialog(const QString &path, const QString &typePattern = QString());
    // Waits until a visible widget of that object name exists.
    void WaitShown(const QString &name, int ms = 15000);
    // Waits until no visible widget of that object name exists.
    void WaitGone(const QString &name, int ms = 15000);
    // Waits for a message box (QMessageBox) whose text contains `textPart`, takes its picture and clicks
    // the button whose text is one of `buttons` (the first found); returns the box's whole text.
    QString AnswerBox(const QString &textPart,
                      const QStringList &buttons = {QStringLiteral("确定"), QStringLiteral("OK"),
                                                    QStringLiteral("是(Y)"), QStringLiteral("&Yes")},
                      int ms = 15000);
    // True when a message box shows now; its text in `text`.
    bool BoxShowing(QString *text = nullptr);
    // True when a message box shows within ms; its text in `text`.
    bool BoxWithin(int ms, QString *text = nullptr);

    // --- the program ---
    // Logs the administrator in at the login dialog and waits for the main window.
    void Login(const QString &name = QString(), const QString &password = QString());
    // Logs the administrator in again where an operation asks for it (the login dialog over a window) and
    // waits until the dialog is gone.
    void LoginAgain(const QString &name = QString(), const QString &password = QString());
    // The main window shows its menu bar, tool bar and the board or control panel (whichever is current),
    // and an Alt key opens a menu; takes its picture.
    void CheckMainWindow(const QString &after);
    // Closes the current MDI child through its window's close box (the MDI title bar's ✕ of a maximised child)
    // and waits until it is gone.
    void CloseMdiChild(const QString &name);
    // "退出系统" from the menu, confirmed: the message loop ends.
    void ExitProgram();
    // The object name of the current MDI child's widget (empty when none is); the second on the main thread.
    QString CurrentMdiChild();
    static QString CurrentMdiChildName();
    // The MDI child of that object name is still the current one after a message box over it was
    // answered (the known fault: the control panel comes in front of it).
    void StaysInFront(const QString &childName);
    // Reports a fault seen on the way that the journey steps around (on the error output).
    void Note(const QString &text);
    // The text of the active modal widget's window title (empty when none).
    QString ActiveModalTitle();

    // --- pictures ---
    // Saves a picture of the whole screen as <shots>/<nn>-<name>.png.
    QString Shot(const QString &name);
    const QString &ShotFolder() const { return m_shots; }

    // Fails the journey with the text and a picture of the screen.
    [[noreturn]] void Fail(const QString &text);

private:
    [[noreturn]] void MainThreadHung(int ms);
    // The screen point of the named control (its centre, or `at` within it) once it is visible, enabled,
    // not covered and no longer moving.
    QPoint SettledTarget(const QString &name, const QPoint &at);
    // The same for the point `pointIn` finds in the named widget (false while there is none yet); `what` names
    // it in the failure.
    QPoint SettledPoint(const QString &name, const QString &what,
                        const std::function<bool(QWidget *, QPoint &)> &pointIn);
    QImage GrabScreen();
    void KeyCode(unsigned int code, bool down);
    void Flush();
    void Pause(int ms);

    struct TX;
    std::unique_ptr<TX> m_x;
    QString m_shots;
    int m_shotIndex = 0;
    bool m_hung = false;
    const std::atomic<bool> *m_programEnded;
};

// Starts the composed program with the arguments as main() does (links, login dialog, main window) on
// fresh program and user folders, runs the script on its own thread against it, and ends it. Reports a
// failed step as a test failure and a known fault as a skip (as a failure under CI). `before` runs on the main thread
// before the start (settings in the program folder, a PostgreSQL account set). The pictures go to
// $VEXO_JOURNEY_SHOTS/<case> when that is set, else to the case's temporary folder (kept when it fails).
struct TProgramOptions {
    QStringList arguments;
    std::function<void()> before;
    // The program and user folders when the case starts the program more than once on the same folders (a
    // restart); fresh folders of the run when null.
    vexotest::TempFolders *folders = nullptr;
    // The run's name in a case that starts the program more than once: its pictures go to <case>-<run>.
    QString run = {};
};
void RunProgram(const TProgramOptions &options, const std::function<void(TJourney &)> &script);

} // namespace journey
