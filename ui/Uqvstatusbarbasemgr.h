#pragma once
// The base of the program's status-bar managers (the main window's and the room-status board's): it
// routes the bar's OnDrawPanel, OnMouseMove and OnDblClick events to its virtual operations, which by
// default call whatever handlers the bar had before; it stretches the last panel; and it gives panel
// rectangles for hit tests. The bar gets its previous handlers back when the manager goes; managers on
// one bar are destroyed in the reverse order of their creation.
//
// The bar itself hands owner-drawn panels to OnDrawPanel while it paints (text panels it draws itself),
// so no window of the form needs to be taken over. Main thread only.
#include "ui/Uqvstatusbar.h"

#include <QObject>
#include <QPointer>
#include <QRect>

class TqvStatusBarBaseMgr : public QObject {
    Q_OBJECT
public:
    TqvStatusBarBaseMgr(TqvStatusBar *Bar, QObject *Owner);
    ~TqvStatusBarBaseMgr() override;

    TqvStatusBar *StatusBar() const { return m_statusBar; }
    // The bar's window.
    QWidget *Form() const { return m_form; }

    // The last panel becomes as wide as the bar's client area. Throws Exception "List index out of bounds
    // (-1)" for a bar without panels.
    void StretchLastPanel();

    // Call the bar's previous handlers (when it had them); the derived managers override them.
    virtual void DrawPanel(TqvStatusBar *StatusBar, TqvStatusPanel *Panel, const QRect &Rect);
    virtual void MouseMove(QObject *Sender, Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, int X, int Y);
    virtual void DblClick(QObject *Sender);

private:
    QPointer<QWidget> m_form;
    QPointer<TqvStatusBar> m_statusBar;
    TqvStatusBar::TqvDrawPanelEvent m_prevDrawPanel;
    TqvStatusBar::TqvMouseMoveEvent m_prevMouseMove;
    TqvNotifyEvent m_prevDblClick;
};

// GetStatusPanelRect (the rectangle of a panel, for hit tests) is declared with the bar, Uqvstatusbar.h.
