#pragma once
// Where a window of the program opens: whole on the screen, and centred on the window it was opened from
// unless its opener placed it (a picker below its box, a list at a button). One rule for every dialog and
// framed top-level window, applied as each is shown, so that no window computes it on its own:
//
//     InstallWindowPlacement();          // once, when the application starts
//
// A window the opener moved keeps its place, moved just enough to lie inside the work area of its screen;
// one nobody placed is centred on its owner: the window of its parent, else the active window, else the main
// window, else the work area itself. A window taller or wider than the work area is made to fit it. Frameless
// windows (hints, balloons, notices that slide in, pickers drawn without a frame), pop-ups, tool tips, the
// start window, the main window and maximised or full-screen windows place themselves.
#include <QObject>
#include <QRect>

class QWidget;

// The rule as an event filter of the application: it places each window as it is shown, and once more right
// after (a message box sets its size only as it is shown). A test installs one for its own scope.
class TqvWindowPlacement : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Installs the program's placement on the application (once; later calls do nothing).
void InstallWindowPlacement();

// Whether the rule applies to the window (a framed top-level window, dialog or tool window, shown normal).
bool IsPlacedWindow(const QWidget *window);
// The window's frame rectangle as the rule would place it: `frame` (its frame at its place, or wherever it
// is when `centre` asks for it to be centred) centred on `owner` when asked and moved, and if need be
// shrunk, into `area`.
QRect PlacedFrame(QRect frame, const QRect &owner, const QRect &area, bool centre);
