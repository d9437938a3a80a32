#pragma once
// The program's icon in the desktop's notification area (system tray): the icon with a tip and a balloon
// text, the main window restored on a left click, and an owner-drawn pop-up menu on a right click. The
// main window creates the only instance at start-up:
//   TqvTrayIcon(main window); SetTrayImages(ImageListMenu16); SetIconIndex(0);
//   fill PopupMenu() through MenuMgr() (AssignItemToMenu copies of main-menu items, NewBottomLine);
//   AddIcon(product title, "系统启动运行.");
// and before it goes, ModifyIcon(product title, "退出系统").
//
// The first balloon shows with AddIcon for 5000 ms; once it has been hidden or has timed out, balloons are
// off (ModifyIcon then changes only the tip and the icon). Texts are cut to the notification area's limits:
// the tip to 127 characters, the balloon text to 255, the balloon title (always the tip) to 63.
//
// The icon works the same where the desktop has no notification area (QSystemTrayIcon::
// isSystemTrayAvailable() false, as under offscreen or a bare X server): nothing then shows.
// Main thread only.
#include "platform/Exception.h"
#include "ui/Uqvimagelist.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;
class QTimer;
class TqvMenuMgr;

// The tray callback message (its notifications reach TrayNotify) and the mouse and balloon notifications.
inline constexpr int WM_QV_TRAYICON = 1124;
inline constexpr unsigned qvWmLButtonUp = 0x0202;
inline constexpr unsigned qvWmRButtonUp = 0x0205;
inline constexpr unsigned qvWmLButtonDblClk = 0x0203;
inline constexpr unsigned qvNinBalloonShow = 0x0402;
inline constexpr unsigned qvNinBalloonHide = 0x0403;
inline constexpr unsigned qvNinBalloonTimeout = 0x0404;
inline constexpr unsigned qvNinBalloonUserClick = 0x0405;
// Window messages of the hidden window.
inline constexpr unsigned qvWmQueryEndSession = 0x0011;
inline constexpr unsigned qvWmEndSession = 0x0016;

// Flags of the notify data.
inline constexpr unsigned NIF_MESSAGE = 0x01;
inline constexpr unsigned NIF_ICON = 0x02;
inline constexpr unsigned NIF_TIP = 0x04;
inline constexpr unsigned NIF_INFO = 0x10;
inline constexpr unsigned NIIF_INFO = 1;

// What the icon hands to the notification area.
struct TqvNotifyIconData {
    unsigned uID = 0;
    unsigned uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_INFO;
    int uCallbackMessage = WM_QV_TRAYICON;
    QIcon hIcon;
    int uTimeout = 5000;
    unsigned dwInfoFlags = NIIF_INFO;
    QString szTip;
    QString szInfo;
    QString szInfoTitle;
};

// Brings a top-level window back whole: out of the minimised state, shown (maximised again when it was),
// its frame inside the screen's work area, raised and activated.
void ShowWindowWhole(QWidget *window);

class TqvTrayIcon : public QObject {
    Q_OBJECT
public:
    // The longest tip, balloon text and balloon title kept.
    static constexpr int MaxTip = 127;
    static constexpr int MaxInfo = 255;
    static constexpr int MaxInfoTitle = 63;

    // Owner: the main window (restored by a left click); the icon is not shown yet.
    explicit TqvTrayIcon(QObject *Owner);
    ~TqvTrayIcon() override;

    void SetTrayImages(TqvImageList *List);
    TqvImageList *TrayImages() const { return m_trayImages; }
    // Takes image Index of the tray images as the icon (shown at the next AddIcon or ModifyIcon). Throws
    // Exception "TqvTrayIcon::TrayImages is not assigned " without tray images.
    void SetIconIndex(int Index);
    int IconIndex() const { return m_iconIndex; }
    QIcon Icon() const { return m_icon; }

    // Shows the icon with the tip and, while balloons are on, the balloon (title = tip, text = Info).
    void AddIcon(const QString &Tip, const QString &Info);
    // Changes tip and icon (and shows the balloon while balloons are on).
    void ModifyIcon(const QString &Tip, const QString &Info);

    TqvMenuMgr *MenuMgr() const { return m_menuMgr; }
    // The pop-up menu; null once it was destroyed elsewhere.
    QMenu *PopupMenu() const;
    const TqvNotifyIconData &NotifyData() const { return m_nid; }
    // True between AddIcon and the icon's removal.
    bool IsAdded() const { return m_added; }
    // True when the desktop has a notification area and the icon shows in it, so that a window hidden
    // into it can be brought back by a click. Without one (bare window managers, a desktop without the
    // extension) the main window minimises instead of hiding.
    bool CanHideInto() const;
    // Whether the desktop has a notification area (QSystemTrayIcon's answer; tests may replace it).
    static bool TrayAvailable();
    static void SetTrayAvailableCheck(std::function<bool()> check);
    QSystemTrayIcon *SystemTrayIcon() const { return m_trayIcon.get(); }

    // The hidden window's procedure of the original, kept as the one entry of the notifications: the
    // tray callback (WM_QV_TRAYICON with wParam = uID) goes to TrayNotify; TaskbarCreatedMessage() adds
    // the icon again; a session end removes it. Returns the message's result. The Qt tray icon feeds its
    // clicks in here; the task bar's re-creation and the session messages have no Linux counterpart (Qt
    // puts the icon back itself when the notification area restarts), so nothing else sends them.
    qintptr TrayWndProc(unsigned Message, quintptr WParam, qintptr LParam);
    // A left button release restores the main window, a right button release opens the pop-up menu at the
    // mouse, a balloon's hiding or time-out turns balloons off; anything else does nothing.
    void TrayNotify(unsigned Event);
    // The number of the "TaskbarCreated" message (registered once).
    static unsigned TaskbarCreatedMessage();

private:
    void FillTexts(const QString &Tip, const QString &Info);
    void Notify(bool add);
    void RestoreMainWindow();
    void ShowPopupMenu();

    TqvNotifyIconData m_nid;
    QIcon m_icon;
    int m_iconIndex = -1;
    QPointer<TqvImageList> m_trayImages;
    TqvMenuMgr *m_menuMgr = nullptr;
    QPointer<QMenu> m_popupMenu;
    std::unique_ptr<QMenu> m_ownedMenu;
    std::unique_ptr<QSystemTrayIcon> m_trayIcon;
    QTimer *m_balloonTimer = nullptr;
    bool m_added = false;
};
