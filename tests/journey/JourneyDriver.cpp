#include "tests/journey/JourneyDriver.h"
#include "tests/support/WindowControls.h"

#include "app/UfrmVexoMain.h"
#include "app/UqvStartup.h"
#include "core/ULoginUser.h"
#include "core/UqvDbAccount.h"
#include "core/UqvInstallSettings.h"
#include "tests/support/VexoTestSupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

// Xlib last: its macros (None, Bool, Status, KeyPress …) clash with Qt's names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace journey {

bool StrictKnownFaults()
{
    return qEnvironmentVariable("VEXO_JOURNEY_STRICT") == QLatin1String("1");
}

struct TJourney::TX {
    Display *display = nullptr;
    int width = 0;
    int height = 0;
};

TJourney::TJourney(const QString &shots, const std::atomic<bool> *programEnded)
    : m_x(std::make_unique<TX>()), m_shots(shots), m_programEnded(programEnded)
{
    // A connection of this thread's own: the program's connection belongs to the main thread.
    m_x->display = XOpenDisplay(nullptr);
    if (!m_x->display)
        throw TJourneyFailure(QStringLiteral("the X display %1 cannot be opened").arg(qEnvironmentVariable("DISPLAY")));
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(m_x->display, &eventBase, &errorBase, &major, &minor))
        throw TJourneyFailure(QStringLiteral("the X server has no XTest extension"));
    const int screen = DefaultScreen(m_x->display);
    m_x->width = DisplayWidth(m_x->display, screen);
    m_x->height = DisplayHeight(m_x->display, screen);
}

TJourney::~TJourney()
{
    if (m_x->display)
        XCloseDisplay(m_x->display);
}

// --- waiting ---------------------------------------------------------------------------------------------

void TJourney::Pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool TJourney::Within(const std::function<bool()> &condition, int ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (m_programEnded && m_programEnded->load())
            return false;
        if (OnMain([&condition] { return condition(); }))
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        Pause(25);
    }
}

void TJourney::WaitFor(const QString &what, const std::function<bool()> &condition, int ms)
{
    if (Within(condition, ms))
        return;
    if (m_programEnded && m_programEnded->load())
        Fail(QStringLiteral("the program ended while waiting for: %1").arg(what));
    Fail(QStringLiteral("not seen within %1 s: %2").arg(ms / 1000.0).arg(what));
}

void TJourney::MainThreadHung(int ms)
{
    m_hung = true;
    const QString shot = Shot(QStringLiteral("hung"));
    std::fprintf(stderr,
                 "journey: the program's main thread did not answer for %d s (hung); picture of the screen: %s\n",
                 ms / 1000, qPrintable(shot));
    std::fflush(stderr);
    // Nothing can unwind a main thread that does not run its loop: the run ends here, failed.
    std::_Exit(3);
}

[[noreturn]] void TJourney::Fail(const QString &text)
{
    const QString shot = Shot(QStringLiteral("failure"));
    throw TJourneyFailure(text + QStringLiteral("\n  picture of the screen: ") + shot);
}

// --- finding controls --------------------------------------------------------------------------------------

QWidget *TJourney::FindVisible(const QString &name)
{
    QList<QWidget *> roots;
    if (QWidget *popup = QApplication::activePopupWidget())
        roots << popup;
    if (QWidget *modal = QApplication::activeModalWidget())
        roots << modal;
    if (QWidget *active = QApplication::activeWindow())
        roots << active;
    roots << QApplication::topLevelWidgets();
    // Two windows may both hold a control of that name (a goods window's 关闭 under a preview's 关闭): the one
    // the operator sees in front wins, else the first visible one.
    QWidget *covered = nullptr;
    for (QWidget *root : std::as_const(roots)) {
        if (!root->isVisible())
            continue;
        if (root->objectName() == name)
            return root;
        for (QWidget *w : root->findChildren<QWidget *>(name)) {
            if (!w->isVisible())
                continue;
            if (OnTop(w, GlobalRect(w).center()))
                return w;
            if (!covered)
                covered = w;
        }
    }
    return covered;
}

QRect TJourney::GlobalRect(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

bool TJourney::OnTop(const QWidget *widget, const QPoint &at)
{
    // What the operator sees there: another window or MDI child in front of the widget hides it.
    QWidget *there = QApplication::widgetAt(at);
    return there && (there == widget || widget->isAncestorOf(there));
}

// --- input through the X server ------------------------------------------------------------------------------

void TJourney::Flush()
{
    XSync(m_x->display, False);
}

void TJourney::MoveTo(const QPoint &at)
{
    XTestFakeMotionEvent(m_x->display, -1, at.x(), at.y(), CurrentTime);
    Flush();
    Pause(40);
}

void TJourney::Click(const QPoint &at, int button)
{
    MoveTo(at);
    XTestFakeButtonEvent(m_x->display, static_cast<unsigned>(button), True, CurrentTime);
    Flush();
    Pause(30);
    XTestFakeButtonEvent(m_x->display, static_cast<unsigned>(button), False, CurrentTime);
    Flush();
    Pause(60);
}

void TJourney::ClickWith(const QPoint &at, int modifiers)
{
    std::vector<unsigned int> held;
    if (modifiers & ModCtrl)
        held.push_back(XKeysymToKeycode(m_x->display, XK_Control_L));
    if (modifiers & ModShift)
        held.push_back(XKeysymToKeycode(m_x->display, XK_Shift_L));
    if (modifiers & ModAlt)
        held.push_back(XKeysymToKeycode(m_x->display, XK_Alt_L));
    MoveTo(at);
    for (unsigned int m : held)
        KeyCode(m, true);
    Pause(20);
    Click(at);
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        KeyCode(*it, false);
    Pause(20);
}

void TJourney::DoubleClick(const QPoint &at)
{
    MoveTo(at);
    for (int i = 0; i < 2; ++i) {
        XTestFakeButtonEvent(m_x->display, 1, True, CurrentTime);
        Flush();
        Pause(20);
        XTestFakeButtonEvent(m_x->display, 1, False, CurrentTime);
        Flush();
        Pause(40);
    }
    Pause(60);
}

void TJourney::KeyCode(unsigned int code, bool down)
{
    XTestFakeKeyEvent(m_x->display, code, down ? True : False, CurrentTime);
    Flush();
}

void TJourney::Key(unsigned long keysym, int modifiers)
{
    const unsigned int code = XKeysymToKeycode(m_x->display, keysym);
    if (code == 0)
        Fail(QStringLiteral("no key of the X keyboard gives the key symbol 0x%1").arg(keysym, 0, 16));
    // Shift when the symbol is on the key's second level.
    bool shift = (modifiers & ModShift) != 0;
    if (XkbKeycodeToKeysym(m_x->display, static_cast<::KeyCode>(code), 0, 0) != keysym &&
        XkbKeycodeToKeysym(m_x->display, static_cast<::KeyCode>(code), 0, 1) == keysym)
        shift = true;
    std::vector<unsigned int> held;
    if (modifiers & ModCtrl)
        held.push_back(XKeysymToKeycode(m_x->display, XK_Control_L));
    if (modifiers & ModAlt)
        held.push_back(XKeysymToKeycode(m_x->display, XK_Alt_L));
    if (shift)
        held.push_back(XKeysymToKeycode(m_x->display, XK_Shift_L));
    for (unsigned int m : held)
        KeyCode(m, true);
    if (!held.empty())
        Pause(15);
    KeyCode(code, true);
    Pause(12);
    KeyCode(code, false);
    if (!held.empty())
        Pause(15);
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        KeyCode(*it, false);
    Pause(15);
}

void TJourney::Key(const char *keysymName, int modifiers)
{
    const KeySym sym = XStringToKeysym(keysymName);
    if (sym == NoSymbol)
        Fail(QStringLiteral("unknown key %1").arg(QLatin1String(keysymName)));
    Key(sym, modifiers);
}

void TJourney::Type(const QString &text)
{
    QString pasted;
    const auto paste = [this, &pasted] {
        if (pasted.isEmpty())
            return;
        const QString value = pasted;
        // An input method's text starts editing a grid cell as a typed key does; a paste needs the cell's
        // editor open first (F2).
        const bool cell = OnMain([value] {
            QGuiApplication::clipboard()->setText(value);
            // While a cell is edited its editor has the focus, not the view.
            return qobject_cast<QAbstractItemView *>(QApplication::focusWidget()) != nullptr;
        });
        if (cell)
            Key(XK_F2);
        Key(XK_v, ModCtrl);
        pasted.clear();
    };
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n') {
            paste();
            Key(XK_Return);
        } else if (u == u'\t') {
            paste();
            Key(XK_Tab);
        } else if (u >= 0x20 && u < 0x7f) {
            paste();
            // The Latin-1 key symbols are the characters' own codes.
            Key(static_cast<unsigned long>(u));
        } else {
            pasted += c;
        }
    }
    paste();
    Pause(40);
}

void TJourney::Retype(const QString &text)
{
    Key(XK_a, ModCtrl);
    Key(XK_BackSpace);
    Type(text);
}

// --- steps on controls ----------------------------------------------------------------------------------------

QPoint TJourney::SettledTarget(const QString &name, const QPoint &at)
{
    return SettledPoint(name, QStringLiteral("the control %1, visible, enabled").arg(name),
                        [&at](QWidget *w, QPoint &point) {
                            point = at.x() < 0 ? w->rect().center() : at;
                            return w->isEnabled();
                        });
}

QPoint TJourney::SettledPoint(const QString &name, const QString &what,
                              const std::function<bool(QWidget *, QPoint &)> &pointIn)
{
    // A window just shown may still be laid out, placed by the window manager or maximised: the point is
    // clicked once it stands at the same place in two looks in a row, where the X server shows it.
    QPoint target;
    QRect last;
    QPoint lastTarget;
    bool misplacedSeen = false;
    WaitFor(what + QStringLiteral(", not covered and in place"), [&] {
        QWidget *w = FindVisible(name);
        QPoint point;
        if (!w || !pointIn(w, point))
            return false;
        const QRect r = GlobalRect(w);
        target = w->mapToGlobal(point);
        const bool settled = r == last && target == lastTarget;
        last = r;
        lastTarget = target;
        if (!settled)
            return false;
        // Where the window really stands on the screen (the X server's word; the journey thread waits for
        // this call, so its connection is used by one thread at a time): a window the program takes to stand
        // elsewhere is clicked where the operator sees it.
        QWidget *window = w->window();
        int x = 0, y = 0;
        Window child = 0;
        if (!XTranslateCoordinates(m_x->display, static_cast<Window>(window->winId()), DefaultRootWindow(m_x->display),
                                   0, 0, &x, &y, &child))
            return false;
        const QPoint shift = QPoint(x, y) - window->mapToGlobal(QPoint(0, 0));
        if (shift.isNull())
            return OnTop(w, target);
        if (!misplacedSeen)
            std::fprintf(
                stderr,
                "journey: the window %s stands at %d,%d on the screen, the program takes it to stand at %d,%d\n",
                qPrintable(window->objectName()), x, y, x - shift.x(), y - shift.y());
        misplacedSeen = true;
        // What shows at that point: the window, and in it the control (in the window's own coordinates).
        QWindow *shown = QGuiApplication::topLevelAt(target + shift);
        QWidget *there = window->childAt(target - window->mapToGlobal(QPoint(0, 0)));
        if (shown != window->windowHandle() || !there || (there != w && !w->isAncestorOf(there)))
            return false;
        target += shift;
        return true;
    });
    return target;
}

void TJourney::ExpectInPlace(const QString &name)
{
    QPoint shown, taken;
    QString window;
    const bool inPlace = Within(
        [&] {
            QWidget *w = FindVisible(name);
            if (!w)
                return false;
            int x = 0, y = 0;
            Window child = 0;
            if (!XTranslateCoordinates(m_x->display, static_cast<Window>(w->window()->winId()),
                                       DefaultRootWindow(m_x->display), 0, 0, &x, &y, &child))
                return false;
            shown = QPoint(x, y);
            taken = w->window()->mapToGlobal(QPoint(0, 0));
            window = w->window()->objectName();
            return shown == taken;
        },
        3000);
    if (!inPlace)
        Fail(QStringLiteral("the window %1 stands at %2,%3 on the screen, the program takes it to stand at %4,%5")
                 .arg(window)
                 .arg(shown.x())
                 .arg(shown.y())
                 .arg(taken.x())
                 .arg(taken.y()));
}

void TJourney::ClickOn(const QString &name, const QPoint &at)
{
    Click(SettledTarget(name, at));
}

void TJourney::ClickBox(const QString &name)
{
    ClickOn(name, QPoint(8, OnMain([&name] {
                             QWidget *w = FindVisible(name);
                             return w ? w->height() / 2 : 0;
                         })));
}

void TJourney::DoubleClickOn(const QString &name)
{
    DoubleClick(SettledTarget(name, QPoint(-1, -1)));
}

void TJourney::Fill(const QString &name, const QString &text)
{
    ClickOn(name);
    Retype(text);
}

void TJourney::Pick(const QString &comboName, const QString &itemText)
{
    // What the drop-down already shows is not chosen again (its item would lie under the opening click).
    if (!itemText.isEmpty() && OnMain([&] {
            auto *combo = qobject_cast<QComboBox *>(FindVisible(comboName));
            return combo && combo->isEnabled() && combo->currentText() == itemText;
        }))
        return;
    // An editable drop-down opens by its arrow; a click elsewhere goes into its text.
    const int arrowInset = OnMain([&comboName] {
        auto *combo = qobject_cast<QComboBox *>(FindVisible(comboName));
        return combo && combo->isEditable() ? 9 : 0;
    });
    if (arrowInset > 0) {
        const QSize size = OnMain([&comboName] {
            QWidget *w = FindVisible(comboName);
            return w ? w->size() : QSize();
        });
        ClickOn(comboName, QPoint(size.width() - arrowInset, size.height() / 2));
    } else {
        ClickOn(comboName);
    }
    QPoint target;
    bool found = false;
    WaitFor(QStringLiteral("the list of the drop-down %1").arg(comboName), [&] {
        auto *combo = qobject_cast<QComboBox *>(FindVisible(comboName));
        if (!combo || !combo->view() || !combo->view()->isVisible())
            return false;
        if (itemText.isEmpty())
            return true;
        const int row = combo->findText(itemText);
        if (row < 0)
            return true;
        found = true;
        QAbstractItemView *view = combo->view();
        // Near the item's left end: a list wider than its drop-down window would put the centre outside.
        const QRect r = view->visualRect(view->model()->index(row, combo->modelColumn()));
        target = view->viewport()->mapToGlobal(QPoint(r.left() + std::min(r.width() / 2, 12), r.center().y()));
        return true;
    });
    Shot(QStringLiteral("dropdown-") + comboName);
    if (itemText.isEmpty()) {
        Key(XK_Escape);
        return;
    }
    if (!found)
        Fail(QStringLiteral("the drop-down %1 has no item %2").arg(comboName, itemText));
    Click(target);
    WaitFor(QStringLiteral("the drop-down %1 showing %2").arg(comboName, itemText), [&] {
        auto *combo = qobject_cast<QComboBox *>(FindVisible(comboName));
        return combo && !combo->view()->isVisible() && combo->currentText() == itemText;
    });
}

void TJourney::ClickCell(const QString &viewName, int row, int column, bool twice)
{
    const QPoint target = CellPoint(viewName, row, column);
    if (twice)
        DoubleClick(target);
    else
        Click(target);
}

QPoint TJourney::CellPoint(const QString &viewName, int row, int column)
{
    return SettledPoint(viewName, QStringLiteral("row %1, column %2 of %3").arg(row).arg(column).arg(viewName),
                        [row, column](QWidget *w, QPoint &point) {
                            auto *view = qobject_cast<QAbstractItemView *>(w);
                            if (!view || !view->model() || row >= view->model()->rowCount() ||
                                column >= view->model()->columnCount())
                                return false;
                            const QRect r = view->visualRect(view->model()->index(row, column));
                            if (!r.isValid() || !view->viewport()->rect().contains(r.center()))
                                return false;
                            point = view->viewport()->mapTo(view, r.center());
                            return true;
                        });
}

void TJourney::ClickItem(const QString &viewName, const QString &text, bool twice)
{
    // Where the item is: 0 not (yet) there, 1 in view at `target`, 2 above or 3 below the visible rows
    // (the wheel over the view scrolls it, at `wheelAt`).
    QPoint target;
    QPoint wheelAt;
    const auto locate = [&] {
        auto *view = qobject_cast<QAbstractItemView *>(FindVisible(viewName));
        if (!view || !view->model() || view->model()->rowCount() == 0)
            return 0;
        const QModelIndexList found = view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, text, 1,
                                                           Qt::MatchExactly | Qt::MatchRecursive);
        if (found.isEmpty())
            return 0;
        const QRect r = view->visualRect(found.first());
        const QRect shown = view->viewport()->rect();
        wheelAt = view->viewport()->mapToGlobal(shown.center());
        if (!r.isValid())
            return 0;
        if (r.center().y() < shown.top())
            return 2;
        if (r.center().y() > shown.bottom())
            return 3;
        target = view->viewport()->mapToGlobal(r.center());
        return 1;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    for (;;) {
        const int where = OnMain(locate);
        if (where == 1)
            break;
        if (std::chrono::steady_clock::now() > deadline)
            Fail(QStringLiteral("the item %1 of %2 not in view").arg(text, viewName));
        if (where >= 2)
            Click(wheelAt, where == 2 ? 4 : 5);
        else
            Pause(25);
    }
    if (twice)
        DoubleClick(target);
    else
        Click(target);
}

void TJourney::ClickTab(const QString &tabWidgetName, const QString &caption)
{
    QPoint target;
    WaitFor(QStringLiteral("the tab %1 of %2").arg(caption, tabWidgetName), [&] {
        auto *tabs = qobject_cast<QTabWidget *>(FindVisible(tabWidgetName));
        if (!tabs)
            return false;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i).remove(QLatin1Char('&')) == caption && tabs->isTabEnabled(i)) {
                QTabBar *bar = tabs->tabBar();
                target = bar->mapToGlobal(bar->tabRect(i).center());
                return OnTop(bar, target);
            }
        return false;
    });
    Click(target);
}

void TJourney::ClickAction(const QString &actionName)
{
    QPoint target;
    WaitFor(QStringLiteral("the button of the action %1").arg(actionName), [&] {
        // The window in front; when the window manager has not handed the focus on yet (just after a
        // dialog closed, on a loaded machine), every shown window: a click reaches a window without focus.
        QWidget *window =
            QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
        QList<QAction *> actions;
        if (window && window->isVisible())
            actions = window->findChildren<QAction *>(actionName);
        if (actions.isEmpty() && !QApplication::activeModalWidget())
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->isVisible())
                    actions += top->findChildren<QAction *>(actionName);
        for (QAction *action : actions) {
            if (!action->isEnabled() || !action->isVisible())
                continue;
            for (QObject *shown : action->associatedObjects()) {
                // The action's buttons, not the tool bars and menus it is in.
                auto *button = qobject_cast<QAbstractButton *>(shown);
                if (!button || !button->isVisible())
                    continue;
                target = GlobalRect(button).center();
                if (OnTop(button, target))
                    return true;
            }
        }
        return false;
    });
    Click(target);
}

void TJourney::Menu(const QStringList &path)
{
    for (int i = 0; i < path.size(); ++i) {
        const QString name = path[i];
        QPoint target;
        QString state;
        const bool seen = Within(
            [&] {
                if (!FrmVexoMain())
                    return false;
                QAction *item = FrmVexoMain()->MenuItem(name);
                if (!item) {
                    state = QStringLiteral("there is no such item");
                    return false;
                }
                if (i == 0) {
                    QMenuBar *bar = vexotest::Find<QMenuBar>(FrmVexoMain(), "MainMenu1");
                    if (!bar->isVisible()) {
                        state = QStringLiteral("the menu bar is hidden");
                        return false;
                    }
                    const QRect r = bar->actionGeometry(item);
                    if (r.isEmpty() || !item->isVisible()) {
                        state = QStringLiteral("the menu is not on the menu bar");
                        return false;
                    }
                    target = bar->mapToGlobal(r.center());
                    return true;
                }
                QMenu *parent = FrmVexoMain()->MenuItem(path[i - 1])->menu();
                if (!parent || !parent->isVisible()) {
                    state = QStringLiteral("the menu %1 did not open").arg(path[i - 1]);
                    return false;
                }
                if (!item->isVisible() || !item->isEnabled()) {
                    state = QStringLiteral("the item is hidden or disabled");
                    return false;
                }
                const QRect r = parent->actionGeometry(item);
                if (r.isEmpty())
                    return false;
                target = parent->mapToGlobal(r.center());
                return true;
            },
            8000);
        if (!seen)
            Fail(QStringLiteral("the menu item %1 (%2): %3").arg(name, path.join(QLatin1String(" → ")), state));
        if (i + 1 < path.size() && i > 0)
            MoveTo(target); // a sub-menu opens on hovering
        else
            Click(target);
    }
}

void TJourney::ToolButton(const QString &name)
{
    ClickOn(name + QStringLiteral("Button"));
}

void TJourney::EnterDate(const QString &name, const QDate &date)
{
    // The first section (the year) at the field's left edge; a full section moves on to the next one.
    ClickOn(name, QPoint(8, OnMain([&name] {
                             QWidget *w = FindVisible(name);
                             return w ? w->height() / 2 : 0;
                         })));
    Type(date.toString(QStringLiteral("yyyyMMdd")));
    // The keys reach the program in order: once a Tab has moved the focus on, the date is in the field. In a
    // date-and-time field Tab first passes the sections of the time.
    const auto left = [&name] {
        QWidget *w = FindVisible(name);
        QWidget *focus = QApplication::focusWidget();
        return w && focus && focus != w && !w->isAncestorOf(focus);
    };
    for (int tabs = 0; tabs < 4; ++tabs) {
        Key(XK_Tab);
        if (Within(left, 500))
            return;
    }
    WaitFor(QStringLiteral("the focus leaving %1 after its date was typed").arg(name), left);
}

namespace {
// The value of a date, time or date-and-time field (main thread).
QDateTime FieldDateTime(const QString &name)
{
    auto *edit = qobject_cast<QDateTimeEdit *>(TJourney::FindVisible(name));
    return edit ? edit->dateTime() : QDateTime();
}
} // namespace

void TJourney::EnterTime(const QString &name, const QTime &time)
{
    ClickOn(name, QPoint(8, OnMain([&name] {
                             QWidget *w = FindVisible(name);
                             return w ? w->height() / 2 : 0;
                         })));
    const QString typed = time.toString(QStringLiteral("HH:mm:ss"));
    Type(typed);
    // No Tab: it would enter the next field, and a picker entered may switch its window's choice.
    // Compared as shown: a field may keep the milliseconds of its first value.
    const bool shown = Within(
        [&] {
            return FieldDateTime(name).time().toString(QStringLiteral("HH:mm:ss")) ==
                   time.toString(QStringLiteral("HH:mm:ss"));
        },
        3000);
    if (!shown)
        Fail(QStringLiteral("the time field %1 shows %2 after \"%3\" was typed into it (a time typed as HH:mm:ss, as a "
                            "clerk types it, must stand in the field)")
                 .arg(name, OnMain([&name] { return FieldDateTime(name).time().toString(QStringLiteral("HH:mm:ss")); }),
                      typed));
}

void TJourney::AnswerFileDialog(const QString &path, const QString &typePattern)
{
    QString typeText;
    WaitFor(QStringLiteral("Qt's own file dialog with a type \"%1\"").arg(typePattern), [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return false;
        auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        if (!types || !dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            return false; // not Qt's own dialog
        if (typePattern.isEmpty())
            return true;
        for (int i = 0; i < types->count(); ++i)
            if (types->itemText(i).contains(typePattern))
                typeText = types->itemText(i);
        return !typeText.isEmpty();
    });
    Shot(QStringLiteral("file-dialog"));
    if (!typePattern.isEmpty() &&
        OnMain([] {
            auto *types = QApplication::activeModalWidget()->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            return types->currentText();
        }) != typeText)
        Pick(QStringLiteral("fileTypeCombo"), typeText);
    Fill(QStringLiteral("fileNameEdit"), path);
    Shot(QStringLiteral("file-dialog-typed"));
    Key(XK_Return);
    WaitFor(QStringLiteral("the file dialog closed"),
            [] { return !qobject_cast<QFileDialog *>(QApplication::activeModalWidget()); });
}

void TJourney::WaitShown(const QString &name, int ms)
{
    WaitFor(
        QStringLiteral("the window or control %1 shown").arg(name), [&] { return FindVisible(name) != nullptr; }, ms);
}

void TJourney::WaitGone(const QString &name, int ms)
{
    WaitFor(
        QStringLiteral("the window or control %1 gone").arg(name), [&] { return FindVisible(name) == nullptr; }, ms);
}

namespace {
QMessageBox *ShowingBox()
{
    if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
        return box->isVisible() ? box : nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
            return box;
    return nullptr;
}
} // namespace

bool TJourney::BoxShowing(QString *text)
{
    return OnMain([text] {
        QMessageBox *box = ShowingBox();
        if (box && text)
            *text = box->text();
        return box != nullptr;
    });
}

bool TJourney::BoxWithin(int ms, QString *text)
{
    QString seen;
    const bool shown = Within(
        [&seen] {
            QMessageBox *box = ShowingBox();
            if (box)
                seen = box->text();
            return box != nullptr;
        },
        ms);
    if (text)
        *text = seen;
    return shown;
}

QString TJourney::AnswerBox(const QString &textPart, const QStringList &buttons, int ms)
{
    QString text;
    QString title;
    QPoint target;
    QStringList offered;
    // The button is clicked once the window manager has placed the box: the button stands at the same
    // place in two looks in a row and nothing covers it.
    QRect last;
    bool settled = false;
    const auto look = [&] {
        QMessageBox *box = ShowingBox();
        if (!box)
            return false;
        text = box->text();
        title = box->windowTitle();
        if (!text.contains(textPart))
            return false;
        offered.clear();
        target = QPoint();
        settled = false;
        // Mnemonics aside: "是(&Y)" answers to "是(Y)".
        const auto plain = [](QString t) { return t.remove(QLatin1Char('&')); };
        for (QAbstractButton *b : box->buttons()) {
            offered << b->text();
            for (const QString &wanted : buttons)
                if (target.isNull() && plain(b->text()) == plain(wanted) && b->isVisible()) {
                    const QRect r = GlobalRect(b);
                    target = r.center();
                    settled = r == last && OnTop(b, target);
                    last = r;
                }
        }
        return true;
    };
    WaitFor(QStringLiteral("a message box saying \"%1\"").arg(textPart), look, ms);
    Shot(QStringLiteral("box"));
    if (target.isNull())
        Fail(QStringLiteral("the message box \"%1\" offers %2, none of %3")
                 .arg(text, offered.join(QLatin1Char('/')), buttons.join(QLatin1Char('/'))));
    WaitFor(
        QStringLiteral("the message box \"%1\" in place").arg(text), [&] { return look() && settled; }, ms);
    const auto closed = [&] {
        QMessageBox *box = ShowingBox();
        return !box || box->text() != text;
    };
    // A click the window manager took while it was still handing the box the focus is clicked again, as the
    // operator would; the answer may end the program (退出系统).
    for (int attempt = 0; attempt < 3; ++attempt) {
        Click(target);
        if (Within(closed, attempt < 2 ? 5000 : 15000) || m_programEnded->load())
            return title.isEmpty() ? text : title + QStringLiteral(": ") + text;
        if (!Within([&] { return look() && settled; }, 5000))
            break;
    }
    if (!m_programEnded->load())
        Fail(QStringLiteral("the message box \"%1\" did not close").arg(text));
    return title.isEmpty() ? text : title + QStringLiteral(": ") + text;
}

// --- the program -------------------------------------------------------------------------------------------------

void TJourney::LoginAgain(const QString &name, const QString &password)
{
    WaitShown(QStringLiteral("frmLogin"), 60000);
    Shot(QStringLiteral("login"));
    Fill(QStringLiteral("ComboBoxCZY"), name.isEmpty() ? BuiltInAdministratorName() : name);
    Fill(QStringLiteral("EditPassword"), password.isEmpty() ? qvinstall::AdminInitialPassword() : password);
    ClickOn(QStringLiteral("btnOk"));
    WaitGone(QStringLiteral("frmLogin"));
}

void TJourney::Login(const QString &name, const QString &password)
{
    LoginAgain(name, password);
    WaitFor(
        QStringLiteral("the main window, active"),
        [] {
            return FrmVexoMain() && FrmVexoMain()->isVisible() && FrmVexoMain()->property("qvStarted").toBool() &&
                   QApplication::activeWindow() == FrmVexoMain();
        },
        60000);
    Shot(QStringLiteral("main-window"));
}

QString TJourney::CurrentMdiChildName()
{
    if (!FrmVexoMain() || !vexotest::Find<QMdiArea>(FrmVexoMain(), "MdiArea"))
        return QString();
    QMdiSubWindow *sub = vexotest::Find<QMdiArea>(FrmVexoMain(), "MdiArea")->currentSubWindow();
    return sub && sub->widget() ? sub->widget()->objectName() : QString();
}

QString TJourney::CurrentMdiChild()
{
    return OnMain([] { return CurrentMdiChildName(); });
}

void TJourney::StaysInFront(const QString &childName)
{
    if (Within([&childName] { return CurrentMdiChildName() == childName; }, 3000))
        return;
    Note(QStringLiteral("after the message box %1 is behind %2").arg(childName, CurrentMdiChild()));
    Fail(QStringLiteral("after a message box over a function window is answered, the control panel comes in front of "
                        "that window (an MDI child shown while a box is active stays behind)"));
}

void TJourney::Note(const QString &text)
{
    const QString shot = Shot(QStringLiteral("note"));
    std::fprintf(stderr, "journey: fault seen on the way: %s (picture: %s)\n", qPrintable(text), qPrintable(shot));
}

QString TJourney::ActiveModalTitle()
{
    return OnMain([] {
        QWidget *modal = QApplication::activeModalWidget();
        return modal ? modal->windowTitle() : QString();
    });
}

void TJourney::CheckMainWindow(const QString &after)
{
    QString state;
    const bool whole = Within(
        [&] {
            if (!FrmVexoMain() || !FrmVexoMain()->isVisible()) {
                state = QStringLiteral("the main window is not shown");
                return false;
            }
            if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
                state = QStringLiteral("a dialog or menu is still open");
                return false;
            }
            QMdiSubWindow *sub = vexotest::Find<QMdiArea>(FrmVexoMain(), "MdiArea")->currentSubWindow();
            QWidget *child = sub ? sub->widget() : nullptr;
            // The board or the control panel with the menu bar and the tool bar; the live call page of the
            // call-billing edition has the menu bar alone (its own tool bar stands in for the main one).
            const bool home =
                child && child->isVisible() && (child->inherits("TfrmControlPanel") || child->inherits("Tfrmfantai"));
            const bool livePage = child && child->isVisible() && child->inherits("TfrmHuaDanLiuShui");
            state = QStringLiteral("menu bar %1, tool bar %2, current child %3")
                        .arg(vexotest::Find<QMenuBar>(FrmVexoMain(), "MainMenu1")->isVisible() ? "shown" : "hidden")
                        .arg(vexotest::Find<QToolBar>(FrmVexoMain(), "ToolBarMain")->isVisible() ? "shown" : "hidden")
                        .arg(child ? child->metaObject()->className() : "none");
            return vexotest::Find<QMenuBar>(FrmVexoMain(), "MainMenu1")->isVisible() &&
                   ((home && vexotest::Find<QToolBar>(FrmVexoMain(), "ToolBarMain")->isVisible()) || livePage);
        },
        5000);
    Shot(QStringLiteral("main-after-") + after);
    if (!whole) {
        std::fprintf(stderr, "journey: after %s the main window is not whole: %s\n", qPrintable(after),
                     qPrintable(state));
        Fail(
            QStringLiteral("blank main window after closing a module (no menu bar, tool bar, board or control panel)"));
    }
    // The keys go to the active window: the main window is it once the window manager has handed the focus
    // back (a moment after a window closed, longer on a loaded machine). None of the program's windows active
    // for good is a fault of the program: a clerk's keys would go nowhere.
    QString active;
    const bool isActive = Within(
        [&] {
            QWidget *window = QApplication::activeWindow();
            active = window ? QString::fromLatin1(window->metaObject()->className()) : QStringLiteral("none");
            return window == FrmVexoMain();
        },
        5000);
    if (!isActive) {
        std::fprintf(stderr, "journey: after %s the main window is not active (the active window: %s)\n",
                     qPrintable(after), qPrintable(active));
        Fail(QStringLiteral("the main window is not active after closing a module: the keys typed go nowhere"));
    }
    // An Alt key opens its menu ("系统管理(&S)" is in every edition), Escape closes it again.
    Key(XK_s, ModAlt);
    const bool opened = Within(
        [] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            return menu && menu->objectName() == QLatin1String("NSysAdminMenu");
        },
        4000);
    if (!opened) {
        std::fprintf(stderr, "journey: after %s Alt+S opens no menu\n", qPrintable(after));
        Fail(QStringLiteral("Alt keys do nothing in the main window after closing a module"));
    }
    Key(XK_Escape);
    Key(XK_Escape);
    WaitFor(QStringLiteral("the menu closed"), [] { return QApplication::activePopupWidget() == nullptr; });
}

void TJourney::ExitProgram()
{
    Menu({QStringLiteral("NSysAdmin"), QStringLiteral("NCloseSystem")});
    AnswerBox(QStringLiteral("确定关闭"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!m_programEnded->load()) {
        if (std::chrono::steady_clock::now() > deadline)
            Fail(QStringLiteral("the program did not end after 退出系统"));
        Pause(25);
    }
}

// --- pictures ------------------------------------------------------------------------------------------------------

QImage TJourney::GrabScreen()
{
    XImage *x = XGetImage(m_x->display, DefaultRootWindow(m_x->display), 0, 0, static_cast<unsigned>(m_x->width),
                          static_cast<unsigned>(m_x->height), AllPlanes, ZPixmap);
    if (!x)
        return QImage();
    QImage image(m_x->width, m_x->height, QImage::Format_RGB32);
    if (x->bits_per_pixel == 32) {
        for (int y = 0; y < m_x->height; ++y)
            std::memcpy(image.scanLine(y), x->data + static_cast<qsizetype>(y) * x->bytes_per_line,
                        static_cast<size_t>(m_x->width) * 4);
    } else {
        for (int y = 0; y < m_x->height; ++y)
            for (int col = 0; col < m_x->width; ++col) {
                const unsigned long p = XGetPixel(x, col, y);
                image.setPixel(col, y, 0xff000000u | static_cast<unsigned>(p & 0xffffffu));
            }
    }
    XDestroyImage(x);
    return image;
}

QString TJourney::Shot(const QString &name)
{
    // What was asked for so far is painted: a round trip through the main thread's queue, then a moment
    // for the window manager and the X server.
    if (!m_hung && (!m_programEnded || !m_programEnded->load()))
        OnMain([] { return true; });
    Pause(120);
    QDir().mkpath(m_shots);
    const QString file =
        QDir(m_shots).filePath(QStringLiteral("%1-%2.png").arg(++m_shotIndex, 2, 10, QLatin1Char('0')).arg(name));
    const QImage image = GrabScreen();
    if (image.isNull() || !image.save(file))
        return QStringLiteral("(no picture)");
    return file;
}

// --- the run ---------------------------------------------------------------------------------------------------

namespace {

// Sets an environment variable for the scope.
class TEnvScope {
public:
    TEnvScope(const char *name, const QByteArray &value) : m_name(name), m_had(qEnvironmentVariableIsSet(name))
    {
        m_old = qgetenv(name);
        qputenv(name, value);
    }
    ~TEnvScope()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    TEnvScope(const TEnvScope &) = delete;
    TEnvScope &operator=(const TEnvScope &) = delete;

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

// Ends a program whose journey broke off, one step per call (the unwinder's timer calls it again and
// again until start-up or the message loop has returned): an open menu is closed; the active modal
// window is rejected, and hidden when it refuses (a window that keeps itself open with a message);
// without one the message loop is left. The steps are posted, so that a message box they open runs in
// a loop of its own while the timer goes on.
void Unwind()
{
    if (QWidget *popup = QApplication::activePopupWidget()) {
        popup->close();
        return;
    }
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal) {
        QCoreApplication::exit(1);
        return;
    }
    const char *kAsked = "qvJourneyUnwound";
    const bool asked = modal->property(kAsked).toBool();
    if (modal->property("qvJourneyUnwinding").toBool())
        return;
    modal->setProperty(kAsked, true);
    modal->setProperty("qvJourneyUnwinding", true);
    QPointer<QWidget> target(modal);
    QTimer::singleShot(0, modal, [target, asked] {
        auto *dialog = qobject_cast<QDialog *>(target.data());
        if (asked)
            target->hide();
        else if (dialog)
            dialog->reject();
        else
            target->close();
        if (target)
            target->setProperty("qvJourneyUnwinding", false);
    });
}

} // namespace

void RunProgram(const TProgramOptions &options, const std::function<void(TJourney &)> &script)
{
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString caseName =
        QStringLiteral("%1.%2").arg(QLatin1String(info->test_suite_name()), QLatin1String(info->name())) +
        (options.run.isEmpty() ? QString() : QLatin1Char('-') + options.run);
    std::optional<vexotest::TempFolders> ownFolders;
    if (!options.folders)
        ownFolders.emplace();
    QTemporaryDir runtime;
    TEnvScope runtimeScope("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    QTemporaryDir shotsTemp;
    const QString shotsRoot = qEnvironmentVariable("VEXO_JOURNEY_SHOTS");
    const QString shots = shotsRoot.isEmpty() ? shotsTemp.path() : QDir(shotsRoot).filePath(caseName);
    if (!shotsRoot.isEmpty())
        QDir(shots).removeRecursively();

    if (options.before)
        options.before();

    enum class TOutcome { Passed, Failed, Known };
    TOutcome outcome = TOutcome::Passed;
    QString text;
    std::atomic<bool> ended{false};
    std::atomic<bool> unwind{false};
    std::atomic<bool> scriptDone{false};

    QTimer unwinder;
    unwinder.setInterval(50);
    bool loopReturned = false;
    QObject::connect(&unwinder, &QTimer::timeout, [&] {
        if (unwind.load() && !loopReturned)
            Unwind();
    });
    unwinder.start();

    QElapsedTimer clock;
    clock.start();
    std::thread thread([&] {
        try {
            TJourney journey(shots, &ended);
            try {
                script(journey);
            } catch (const TKnownFault &known) {
                outcome = TOutcome::Known;
                text = known.finding;
                journey.Shot(QStringLiteral("known-fault"));
            }
        } catch (const TJourneyFailure &failure) {
            outcome = TOutcome::Failed;
            text = QString::fromStdString(failure.what());
        } catch (const std::exception &e) {
            outcome = TOutcome::Failed;
            text = QString::fromStdString(e.what());
        }
        // The script ends the program itself; a journey that broke off leaves it to the unwinder.
        if (!ended.load()) {
            if (outcome == TOutcome::Passed) {
                outcome = TOutcome::Failed;
                text = QStringLiteral("the journey ended with the program still running");
            }
            unwind = true;
            for (int i = 0; i < 600 && !ended.load(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (!ended.load()) {
                std::fprintf(stderr, "journey: the program could not be ended after: %s\n", qPrintable(text));
                std::fflush(stderr);
                std::_Exit(3);
            }
        }
        scriptDone = true;
    });

    {
        TqvWorkstation workstation;
        if (workstation.Start(options.arguments))
            workstation.Run();
        loopReturned = true;
        workstation.Shutdown();
    }
    ended = true;
    while (!scriptDone.load()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    thread.join();
    unwinder.stop();
    // A loop left by the unwinder leaves the application quitting, so that the next start's dialogs would
    // return at once: a message loop of its own, left at once, takes that back.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    g_LoginUser.Clear();
    g_DbAccount = TqvDbAccount();
    g_LoginParam = TLoginParam();

    std::printf("[ journey  ] %s: %.1f s, pictures in %s\n", qPrintable(caseName), clock.elapsed() / 1000.0,
                qPrintable(shots));
    std::fflush(stdout);
    switch (outcome) {
    case TOutcome::Passed:
        break;
    case TOutcome::Failed:
        shotsTemp.setAutoRemove(false);
        ADD_FAILURE() << text.toStdString();
        break;
    case TOutcome::Known:
        // Under CI a known fault is a failure like any other: a skip there would let it pass unseen.
        if (vexotest::IsCi()) {
            shotsTemp.setAutoRemove(false);
            ADD_FAILURE() << "known fault (a failure under CI=true): " << text.toStdString();
            break;
        }
        GTEST_SKIP() << "known fault: " << text.toStdString();
    }
}

} // namespace journey
