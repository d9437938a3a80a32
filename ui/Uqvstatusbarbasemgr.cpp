/*
 * Takes over three events of a status bar by saving the handlers it finds and installing lambdas
 * that call the manager's virtual methods. The base methods pass each event on to the saved
 * handler, so several managers on one bar form a chain, newest first. The destructor puts the
 * saved handlers back.
 */
#include "ui/Uqvstatusbarbasemgr.h"

#include "platform/Exception.h"

TqvStatusBarBaseMgr::TqvStatusBarBaseMgr(TqvStatusBar *Bar, QObject *Owner) : QObject(Owner), m_statusBar(Bar)
{
    if (!Bar)
        return;
    m_form = Bar->window();
    // Virtual dispatch, so a derived manager's operations receive the events.
    m_prevDrawPanel = Bar->OnDrawPanel;
    Bar->OnDrawPanel = [this](TqvStatusBar *bar, TqvStatusPanel *panel, const QRect &rect) {
        DrawPanel(bar, panel, rect);
    };
    m_prevMouseMove = Bar->OnMouseMove;
    Bar->OnMouseMove = [this](QObject *sender, Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y) {
        MouseMove(sender, buttons, shift, x, y);
    };
    m_prevDblClick = Bar->OnDblClick;
    Bar->OnDblClick = [this](QObject *sender) { DblClick(sender); };
    Bar->update();
}

TqvStatusBarBaseMgr::~TqvStatusBarBaseMgr()
{
    // The installed lambdas hold a plain this, so they must leave the bar before the manager is
    // gone. The pointer is null when the bar went first, and then there is nothing to restore.
    if (m_statusBar) {
        m_statusBar->OnDrawPanel = m_prevDrawPanel;
        m_statusBar->OnMouseMove = m_prevMouseMove;
        m_statusBar->OnDblClick = m_prevDblClick;
        m_statusBar->update();
    }
}

void TqvStatusBarBaseMgr::StretchLastPanel()
{
    if (!m_statusBar)
        return;
    TqvStatusPanel *last = m_statusBar->Panel(m_statusBar->PanelCount() - 1);
    if (!last)
        throw Exception(QStringLiteral("List index out of bounds (-1)"));
    // The full bar width is passed, not the space left: a 400-pixel bar with 150 pixels of earlier
    // panels still passes 400.
    m_statusBar->SetPanelWidth(last->Index, m_statusBar->rect().width());
}

void TqvStatusBarBaseMgr::DrawPanel(TqvStatusBar *StatusBar, TqvStatusPanel *Panel, const QRect &Rect)
{
    if (m_prevDrawPanel)
        m_prevDrawPanel(StatusBar, Panel, Rect);
}

void TqvStatusBarBaseMgr::MouseMove(QObject *Sender, Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, int X,
                                    int Y)
{
    if (m_prevMouseMove)
        m_prevMouseMove(Sender, Buttons, Shift, X, Y);
}

void TqvStatusBarBaseMgr::DblClick(QObject *Sender)
{
    if (m_prevDblClick)
        m_prevDblClick(Sender);
}
