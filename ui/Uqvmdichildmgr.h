#pragma once
// Function windows as maximised MDI children of the main window.
//
// The main window registers its MDI area and itself once (SetMdiMainWindow); SetAsMDIChildForm then puts a
// window into that area as a maximised child, and each activation or deactivation of the child sends the
// main window the event QvSyncMainUiEvent (4029) synchronously, so that it re-synchronises its menu bar,
// tool bar and status bar with the active child before the child's own activation handler runs. A form
// that closes or hides itself takes its frame with it (hidden, or freed with the form), so no empty frame
// stays over the other children.
// Main thread only.
#include "platform/Exception.h"
#include "ui/Uqvusercomponent.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QObject>
#include <QPointer>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

// The event a main window receives to re-synchronise its menu, tool bar and status bar.
inline constexpr QEvent::Type QvSyncMainUiEvent = static_cast<QEvent::Type>(4029);

// Registers the main window's MDI area and the window that receives QvSyncMainUiEvent (either may be null
// to unregister).
void SetMdiMainWindow(QMdiArea *area, QWidget *mainForm);
QMdiArea *MdiArea();
QWidget *MdiMainForm();

// Keeps one form an MDI child; owned by the form.
class TqvMdiChildMgr : public QObject {
    Q_OBJECT
public:
    explicit TqvMdiChildMgr(QWidget *form);
    ~TqvMdiChildMgr() override;

    QWidget *Form() const { return m_form; }
    // The MDI frame window around the form (none when no MDI area was registered).
    QMdiSubWindow *SubWindow() const { return qobject_cast<QMdiSubWindow *>(m_subGuard.data()); }
    bool Active() const { return m_active; }

    void DoActivate(QObject *sender);
    void DoDeactivate(QObject *sender);

    // The form's own activation handlers, run after the main window has re-synchronised.
    TqvNotifyEvent OnActivate;
    TqvNotifyEvent OnDeactivate;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ActiveChanged(bool nowActive);
    void SyncMainUi();

    QPointer<QWidget> m_form;
    QMdiSubWindow *m_subWindow = nullptr; // compared only; reached through m_subGuard
    QPointer<QObject> m_subGuard;
    bool m_active = false;
    QPointer<QWidget> m_frontWhenActive; // the main window, watched until it is active again
};

// Makes the form a maximised MDI child of the registered area (without an area it stays a top-level
// window, shown maximised). Throws for a null form. The caller then shows the form. Returns the manager.
TqvMdiChildMgr *SetAsMDIChildForm(QWidget *form);
// The manager of a form made an MDI child, or none.
TqvMdiChildMgr *MdiChildMgrOf(QWidget *form);

// Asks every MDI child of the area to close, from the last to the first; a child that refuses does not
// keep the others from being asked. Without an argument: the registered area.
void CloseAllMdiChildren(QMdiArea *area = nullptr);
