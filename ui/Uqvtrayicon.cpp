/*
 * Wraps a Qt tray icon behind a Windows-style message interface. The constructor translates the Qt
 * icon's signals and the balloon timer's time-out into numbered messages for TrayWndProc, which
 * passes tray callbacks on to TrayNotify, where a click becomes a window restore or a menu. In the
 * other direction, AddIcon and ModifyIcon fill m_nid, and Notify copies that record to the Qt
 * icon. SetTrayImages has to come before SetIconIndex, and ModifyIcon has no visible effect until
 * AddIcon has set m_added.
 */
#include "ui/Uqvtrayicon.h"

#include "ui/Uqvmenumgr.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace {
// Ids start at 1, so a created icon never carries the 0 that a fresh TqvNotifyIconData holds.
unsigned NextTrayId()
{
    static unsigned next = 0;
    return ++next;
}
} // namespace

unsigned TqvTrayIcon::TaskbarCreatedMessage()
{
    // Registered on the first call and then kept, so each later comparison in TrayWndProc sees the
    // same number.
    static const unsigned message = static_cast<unsigned>(QEvent::registerEventType());
    return message;
}

TqvTrayIcon::TqvTrayIcon(QObject *Owner) : QObject(Owner)
{
    setObjectName(QStringLiteral("TrayIcon"));
    TaskbarCreatedMessage();
    m_ownedMenu = std::make_unique<QMenu>();
    m_ownedMenu->setObjectName(QStringLiteral("TrayPopupMenu"));
    // m_ownedMenu owns the menu, while m_popupMenu is a guarded pointer that turns null when the
    // menu dies. If other code deletes the menu, the destroyed handler below gives up ownership so
    // that it is not deleted a second time.
    m_popupMenu = m_ownedMenu.get();
    // A menu destroyed elsewhere is simply gone.
    QObject::connect(m_ownedMenu.get(), &QObject::destroyed, this, [this] { (void)m_ownedMenu.release(); });
    m_menuMgr = new TqvMenuMgr(this);
    m_menuMgr->setObjectName(QStringLiteral("TrayMenuMgr"));
    m_menuMgr->SetMenu(m_ownedMenu.get());

    m_trayIcon = std::make_unique<QSystemTrayIcon>();
    m_nid.uID = NextTrayId();
    QObject::connect(m_trayIcon.get(), &QSystemTrayIcon::activated, this,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         // Other activation reasons, such as a middle click, return before a
                         // message is sent.
                         unsigned event = 0;
                         switch (reason) {
                         case QSystemTrayIcon::Trigger:
                             event = qvWmLButtonUp;
                             break;
                         case QSystemTrayIcon::Context:
                             event = qvWmRButtonUp;
                             break;
                         case QSystemTrayIcon::DoubleClick:
                             event = qvWmLButtonDblClk;
                             break;
                         default:
                             return;
                         }
                         TrayWndProc(WM_QV_TRAYICON, m_nid.uID, event);
                     });
    QObject::connect(m_trayIcon.get(), &QSystemTrayIcon::messageClicked, this,
                     [this] { TrayWndProc(WM_QV_TRAYICON, m_nid.uID, qvNinBalloonUserClick); });
    // The notification area reports no balloon time-out of its own: the icon keeps the time.
    m_balloonTimer = new QTimer(this);
    // Notify restarts this timer with each balloon, so the time-out counts from the latest one.
    m_balloonTimer->setSingleShot(true);
    QObject::connect(m_balloonTimer, &QTimer::timeout, this,
                     [this] { TrayWndProc(WM_QV_TRAYICON, m_nid.uID, qvNinBalloonTimeout); });
}

TqvTrayIcon::~TqvTrayIcon()
{
    if (m_trayIcon)
        m_trayIcon->hide();
    m_added = false;
}

QMenu *TqvTrayIcon::PopupMenu() const
{
    return m_popupMenu.data();
}

void TqvTrayIcon::SetTrayImages(TqvImageList *List)
{
    m_trayImages = List;
}

void TqvTrayIcon::SetIconIndex(int Index)
{
    // Checked before anything is stored, so a throw leaves the previous index and icon in place.
    if (!m_trayImages)
        throw Exception(QStringLiteral("TqvTrayIcon::TrayImages is not assigned "));
    m_iconIndex = Index;
    m_icon = m_trayImages->Icon(Index);
    m_nid.hIcon = m_icon;
}

void TqvTrayIcon::FillTexts(const QString &Tip, const QString &Info)
{
    // The title is cut from the full tip: a tip of 200 characters gives a 127-character tip and a
    // 63-character title.
    m_nid.szTip = Tip.left(MaxTip);
    m_nid.szInfo = Info.left(MaxInfo);
    m_nid.szInfoTitle = Tip.left(MaxInfoTitle);
}

void TqvTrayIcon::AddIcon(const QString &Tip, const QString &Info)
{
    // The texts must be in m_nid first, because Notify reads them from there.
    FillTexts(Tip, Info);
    Notify(true);
}

void TqvTrayIcon::ModifyIcon(const QString &Tip, const QString &Info)
{
    FillTexts(Tip, Info);
    Notify(false);
}

void TqvTrayIcon::Notify(bool add)
{
    if (!add && !m_added)
        return; // nothing to modify: the icon was never added (or is gone)
    // A null icon leaves the picture that is already set.
    if (!m_nid.hIcon.isNull())
        m_trayIcon->setIcon(m_nid.hIcon);
    m_trayIcon->setToolTip(m_nid.szTip);
    if (add)
        m_added = true;
    // Shown once it has a picture (Qt shows no icon without one).
    if (!m_nid.hIcon.isNull() && !m_trayIcon->isVisible())
        m_trayIcon->show();
    // An empty balloon text neither shows a balloon nor touches a running timer.
    if ((m_nid.uFlags & NIF_INFO) && !m_nid.szInfo.isEmpty()) {
        if (m_trayIcon->isVisible() && QSystemTrayIcon::supportsMessages())
            m_trayIcon->showMessage(m_nid.szInfoTitle, m_nid.szInfo, QSystemTrayIcon::Information, m_nid.uTimeout);
        // Started even where the desktop cannot show messages, so balloons also end there after
        // uTimeout. A second balloon 3000 ms after the first moves the end from 5000 to 8000 ms.
        m_balloonTimer->start(m_nid.uTimeout);
    }
}

qintptr TqvTrayIcon::TrayWndProc(unsigned Message, quintptr WParam, qintptr LParam)
{
    // The number is known only at run time, so it cannot be a case label; hence the chain of ifs.
    if (Message == TaskbarCreatedMessage()) {
        // The notification area came back: add the icon again with its current data.
        if (m_added)
            Notify(true);
        return 0;
    }
    if (Message == qvWmQueryEndSession)
        return 1;
    if (Message == qvWmEndSession) {
        // A zero WParam means that the session is not ending after all, and the icon stays. Once
        // m_added is cleared, ModifyIcon does nothing until the next AddIcon.
        if (WParam) {
            m_trayIcon->hide();
            m_added = false;
        }
        return 1;
    }
    if (Message == static_cast<unsigned>(WM_QV_TRAYICON) && WParam == m_nid.uID)
        TrayNotify(static_cast<unsigned>(LParam));
    return 0;
}

void TqvTrayIcon::TrayNotify(unsigned Event)
{
    switch (Event) {
    case qvWmLButtonUp:
        RestoreMainWindow();
        break;
    case qvWmRButtonUp:
        ShowPopupMenu();
        break;
    case qvNinBalloonHide:
    case qvNinBalloonTimeout:
        // Later changes show no balloon again.
        m_nid.uFlags &= ~NIF_INFO;
        // Needed when the balloon is hidden early; after a time-out the single-shot timer has
        // already stopped.
        m_balloonTimer->stop();
        break;
    default:
        break;
    }
}

void TqvTrayIcon::RestoreMainWindow()
{
    // An owner that is not a widget makes a left click do nothing.
    auto *owner = qobject_cast<QWidget *>(parent());
    if (!owner)
        return;
    ShowWindowWhole(owner->window());
}

namespace {
std::function<bool()> &TrayAvailableCheck()
{
    // One check for the whole process, shared by every tray icon; while it is empty, Qt's own
    // answer counts.
    static std::function<bool()> check;
    return check;
}
} // namespace

bool TqvTrayIcon::TrayAvailable()
{
    if (const auto &check = TrayAvailableCheck())
        return check();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TqvTrayIcon::SetTrayAvailableCheck(std::function<bool()> check)
{
    TrayAvailableCheck() = std::move(check);
}

bool TqvTrayIcon::CanHideInto() const
{
    // With a replaced check, the Qt icon need not be visible: after AddIcon the check alone
    // decides.
    return m_added && TrayAvailable() && (TrayAvailableCheck() || m_trayIcon->isVisible());
}

void ShowWindowWhole(QWidget *window)
{
    if (!window)
        return;
    // Removes just the minimised bit, so a window that was maximised before being minimised comes
    // back maximised.
    const Qt::WindowStates state = window->windowState() & ~Qt::WindowMinimized;
    if (state != window->windowState())
        window->setWindowState(state);
    if (!window->isVisible()) {
        if (state & Qt::WindowMaximized)
            window->showMaximized();
        else
            window->showNormal();
    }
    // A window that is not maximised keeps its frame (title bar and borders) inside the work area.
    if (!(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        if (QScreen *screen = window->screen()) {
            const QRect area = screen->availableGeometry();
            const QRect frame = window->frameGeometry();
            const QRect client = window->geometry();
            if (!area.contains(frame) && area.isValid()) {
                // The width of the window frame on each side: a frame starting at x 100 around a
                // client area starting at 104 gives a left margin of 4.
                const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                                       frame.right() - client.right(), frame.bottom() - client.bottom());
                // resize() sets the client size, so the frame is taken off the work area first:
                // 1920 x 1040 with margins 4, 30, 4, 4 leaves 1912 x 1006.
                const QSize room = area.marginsRemoved(margins).size();
                window->resize(client.size().boundedTo(room));
                QRect placed = window->frameGeometry();
                // QRect::right() is left + width - 1, hence the + 1: in an area 1920 wide, an 800
                // wide frame may start at 1120 at most. The std::max keeps the clamp's bounds in
                // order when a minimum size leaves the frame larger than the area; the frame then
                // sits at the top left.
                placed.moveTopLeft(QPoint(
                    std::clamp(placed.left(), area.left(), std::max(area.left(), area.right() - placed.width() + 1)),
                    std::clamp(placed.top(), area.top(), std::max(area.top(), area.bottom() - placed.height() + 1))));
                window->move(placed.topLeft());
            }
        }
    }
    window->raise();
    window->activateWindow();
}

void TqvTrayIcon::ShowPopupMenu()
{
    // Read before events are processed, so the menu opens where the click happened even if the
    // mouse moves on.
    const QPoint pos = QCursor::pos();
    if (QWidget *active = QApplication::activeWindow())
        active->activateWindow();
    // The handlers run here may destroy the menu, so the null test has to follow this call.
    QCoreApplication::processEvents();
    if (!m_popupMenu)
        return;
    m_popupMenu->setProperty("PopupComponent", QVariant::fromValue(parent()));
    m_popupMenu->popup(pos);
}
