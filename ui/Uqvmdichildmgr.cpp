#include "ui/Uqvmdichildmgr.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

namespace {
QPointer<QMdiArea> g_area;
QPointer<QWidget> g_mainForm;
} // namespace

void SetMdiMainWindow(QMdiArea *area, QWidget *mainForm)
{
    g_area = area;
    g_mainForm = mainForm;
}

QMdiArea *MdiArea()
{
    return g_area;
}
QWidget *MdiMainForm()
{
    return g_mainForm;
}

TqvMdiChildMgr::TqvMdiChildMgr(QWidget *form) : QObject(form), m_form(form)
{
    setObjectName(QStringLiteral("qvMdiChildMgr"));
    if (g_area) {
        m_subWindow = g_area->addSubWindow(form, Qt::SubWindow | Qt::FramelessWindowHint);
        m_subGuard = m_subWindow;
        form->hide(); // until the caller shows it
        m_subWindow->setAttribute(Qt::WA_DeleteOnClose);
        // The frame tells when it becomes the active child and when it stops being it.
        connect(m_subWindow, &QMdiSubWindow::windowStateChanged, this,
                [this](Qt::WindowStates, Qt::WindowStates now) { ActiveChanged((now & Qt::WindowActive) != 0); });
        m_subWindow->hide(); // shown maximised with the form
    } else {
        form->setWindowState(Qt::WindowMaximized);
    }
    form->installEventFilter(this);
}

TqvMdiChildMgr::~TqvMdiChildMgr()
{
    if (m_form)
        m_form->removeEventFilter(this);
    if (m_frontWhenActive)
        m_frontWhenActive->removeEventFilter(this);
    // The form is going (it closed and frees itself): its frame goes with it, so no empty frame is left
    // covering the other children.
    if (m_subGuard && (!m_form || m_form->isHidden()))
        m_subGuard->deleteLater();
}

void TqvMdiChildMgr::SyncMainUi()
{
    if (QWidget *main = g_mainForm) {
        QEvent sync(QvSyncMainUiEvent);
        QCoreApplication::sendEvent(main, &sync);
    }
}

void TqvMdiChildMgr::DoActivate(QObject *sender)
{
    if (QMdiSubWindow *sub = SubWindow(); sub && !sub->isMaximized())
        sub->showMaximized();
    SyncMainUi();
    if (OnActivate)
        OnActivate(sender);
}

void TqvMdiChildMgr::DoDeactivate(QObject *sender)
{
    SyncMainUi();
    if (OnDeactivate)
        OnDeactivate(sender);
}

void TqvMdiChildMgr::ActiveChanged(bool nowActive)
{
    if (!m_subGuard || !m_form)
        return;
    // A child becomes active for its user when it is shown.
    if (nowActive && !m_form->isVisible())
        return;
    if (nowActive == m_active)
        return;
    m_active = nowActive;
    if (nowActive)
        DoActivate(m_form);
    else
        DoDeactivate(m_form);
}

bool TqvMdiChildMgr::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_form && m_subWindow) {
        // Showing the form shows its MDI frame maximised.
        if (QMdiSubWindow *sub = SubWindow(); sub && event->type() == QEvent::ShowToParent && !sub->isVisible()) {
            sub->showMaximized();
            // While another window of the program is the active one (a report opened from a dialog that
            // stepped aside), the area activates no child and leaves the new one behind the child that was
            // active: it comes to the front once the main window is active again.
            if (g_area && !g_area->isActiveWindow() && !m_frontWhenActive) {
                m_frontWhenActive = g_area->window();
                m_frontWhenActive->installEventFilter(this);
            }
            if (sub->windowState() & Qt::WindowActive)
                ActiveChanged(true);
        }
        // The form closed or hid itself: its frame hides too (the next child becomes the active one); showing
        // the form again shows the frame again.
        if (QMdiSubWindow *sub = SubWindow();
            sub && event->type() == QEvent::HideToParent && m_form->isHidden() && sub->isVisible())
            sub->hide();
    } else if (watched == m_frontWhenActive && event->type() == QEvent::WindowActivate) {
        m_frontWhenActive->removeEventFilter(this);
        m_frontWhenActive = nullptr;
        // After the area's own handling of the activation, which brings back the child that was active.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (QMdiSubWindow *sub = SubWindow(); sub && g_area && sub->isVisible()) {
                    g_area->setActiveSubWindow(sub);
                    sub->raise();
                }
            },
            Qt::QueuedConnection);
    } else if (watched == m_form && !m_subWindow) {
        if (event->type() == QEvent::WindowActivate && !m_active) {
            m_active = true;
            DoActivate(m_form);
        } else if (event->type() == QEvent::WindowDeactivate && m_active) {
            m_active = false;
            DoDeactivate(m_form);
        }
    }
    return QObject::eventFilter(watched, event);
}

TqvMdiChildMgr *SetAsMDIChildForm(QWidget *form)
{
    if (!form)
        throw Exception(QStringLiteral("form parameter can not be null in SetAsMDIChildForm( TForm *form ) "));
    auto *mgr = new TqvMdiChildMgr(form);
    if (!mgr)
        throw Exception(QStringLiteral("Creating object of TqvMdiChildMgr type failed."));
    return mgr;
}

TqvMdiChildMgr *MdiChildMgrOf(QWidget *form)
{
    return form ? form->findChild<TqvMdiChildMgr *>(QStringLiteral("qvMdiChildMgr"), Qt::FindDirectChildrenOnly)
                : nullptr;
}

void CloseAllMdiChildren(QMdiArea *area)
{
    if (!area)
        area = g_area;
    if (!area)
        return;
    const QList<QMdiSubWindow *> children = area->subWindowList(QMdiArea::CreationOrder);
    QList<QPointer<QMdiSubWindow>> guarded;
    for (QMdiSubWindow *w : children)
        guarded.append(w);
    for (int i = guarded.size() - 1; i >= 0; --i)
        if (guarded[i])
            guarded[i]->close();
}
