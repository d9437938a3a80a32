#pragma once
// The blocking scheme of the progress window, the please-wait window and the stand-alone progress bar:
// while one of them exists the other top-level windows are disabled, and an application-wide filter lets
// only windows marked as blocking windows take clicks, wheel turns, context-menu requests, keys and
// shortcuts (mouse moves still pass, so hints show). Main thread only.
//
// Each blocking window marks itself (MarkBlockingWindow), disables the others (DisableTaskWindows, keeping
// the returned list), and installs the filter on its own behalf (InstallBlockingHooks); when it goes it
// removes its installation and enables the windows it disabled. The filter stays while any blocking window
// still holds an installation, so deleting a nested window never unblocks an outer one.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

enum TqvBlockingKind { bkProgressWindow = 1, bkLengthyHint = 2, bkProgressBar = 3 };

// A window the blocking disabled, with the control that had its focus then (disabling takes it away).
struct TqvDisabledWindow {
    QPointer<QWidget> window;
    QPointer<QWidget> focus;
};
using TqvWindowList = QList<TqvDisabledWindow>;

void MarkBlockingWindow(QWidget *window, TqvBlockingKind kind);
// True for a widget whose window is marked as a blocking window (of any kind).
bool IsBlockingWindow(const QWidget *widget);

// Disables every visible, enabled top-level window except `keepEnabled`, the blocking windows, tool tips
// and pop-ups; returns the windows it disabled.
TqvWindowList DisableTaskWindows(QWidget *keepEnabled);
// Enables the windows again, each with the focus back on the control that had it. When none of the program's
// windows is active then (the window the operator worked in closed itself as the job began, and the window
// manager handed the focus to none), every key would go nowhere: the modal dialog shown, else the main window,
// is activated.
void EnableTaskWindows(const TqvWindowList &windows);

// Installs the filter on behalf of `owner` (once per owner; the owner's destruction removes it).
void InstallBlockingHooks(QObject *owner);
void RemoveBlockingHooks(QObject *owner);
bool BlockingHooksInstalled();

// The program's main window: the first top-level QMainWindow, or null.
QWidget *MainForm();
