#pragma once
// The main window TfrmVexoMain (frmVexoMain): the MDI frame with the main menu MainMenu1, the tool bar
// ToolBarMain, the status bar StatusBarMain and the icon in the notification area. It is the hub of the
// private window messages, keeps menu bar, tool bar and status bar in step with the active child window
// and the operator, keeps the program in the tray instead of closing, is the only way to end the
// program, and runs the maintenance commands that must stop the call-record threads while they work.
//
// Every menu command passes one right check (the menu-item name is the right's key) before it runs,
// whether it comes from the menu bar, the tool bar, the control panel, the tray menu or a message
// (ExecMenuCommand). A command whose window belongs to a subsystem this build does not have is disabled
// (UnavailableCommands lists them).
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QMenuBar;
class QToolBar;
class TMainStatusBarMgr;
class TToolBarMgr;
class TqvMenuMgr;
class TqvMessageEvent;
class TqvStatusBar;
class TqvTrayIcon;
class TTraceInfo;

class TfrmVexoMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmVexoMain(QWidget *parent = nullptr);
    ~TfrmVexoMain() override;

    TqvTrayIcon *TrayIcon() const { return m_trayIcon; }
    TMainStatusBarMgr *StatusBarMgr() const { return m_statusBarMgr.get(); }
    TqvMenuMgr *MenuMgr() const { return m_menuMgr.get(); }
    // The main menu (another window calls it: the control panel and the rights window are built from it).
    QMenuBar *MainMenu() const { return MainMenu1; }

    // --- commands ---
    // Runs the window command: wParam the item's command identifier (high word 0), lParam 0. Unchecked
    // commands run at once, every other one after the operator's right check. False when the message is
    // no menu command of MainMenu1 (it then goes to the window's own handling).
    bool ExecMenuCommand(quintptr wParam, qintptr lParam);
    // "Clicks" the item: runs its command when it has one and is enabled (no right check).
    void ClickItem(QAction *item);
    void ClickItem(const QString &name);
    // Whether the item's command exists in this build.
    bool HasCommand(const QString &name) const;
    // The main-menu item (menus included) or tool button of that name, any case; null when there is none
    // (a seam for tests, which read an item's state as the operator sees it).
    QAction *MenuItem(const QString &name) const;
    QAction *ToolButton(const QString &name) const;
    // The commands of the menu whose windows do not exist in this build (disabled), in menu order.
    QStringList UnavailableCommands() const;
    // Replaces the command of an item (a null function removes it and disables the item).
    void SetCommand(const QString &name, std::function<void()> command);

    // --- the menu's visibility by edition, run once by the constructor ---
    void ApplyEditionMenus();

    // --- synchronisation and notices ---
    void SyncMainMenu();
    // After the active child closed or hid itself: the child that was active before it (the most recent
    // one still shown) becomes the active one again.
    void ActivatePreviousChild();
    void ShowNewMailState(int found, const QString &text);
    void ShowCommStatus(const QString &text);
    void BuildTrayMenu();
    void AppMinimize();
    void AppRestore();

    // Ends the message loop (QCoreApplication::exit); tests replace it.
    std::function<void()> OnTerminate;
    bool Terminated() const { return m_terminated; }

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QMenuBar *MainMenu1 = nullptr;
    QToolBar *ToolBarMain = nullptr;
    TqvStatusBar *StatusBarMain = nullptr;
    QMdiArea *MdiArea = nullptr;
    // --- handlers ---
    void StatusBarMainDblClick(const QPoint &at);
    void tbnInnerMsgClick();
    void NCloseSystemClick();
    void NRestoreDataClick();
    void NCompactMDBClick();
    void NAccountManageClick();
    void NResetDJLSHClick();
    void NSetConnectClick();

    // A message box or dialog of the program takes over / has been answered: the child in use before it is
    // the one in use after it.
    void RememberChildBeforeModal();
    void BringBackChildAfterModal();
    // The program's window messages to the main window: their result, or none for another event.
    std::optional<qintptr> AnswerMessage(int type, const TqvMessageEvent *message);
    void BuildMenu();
    void BuildToolBar();
    void BuildStatusBar();
    void BuildCommands();
    void BuildTray();
    void RunCommand(const QString &name);
    void ToolButtonClick(const QString &buttonName);
    void EnableCommandItem(const QString &name, bool enabled);
    void Terminate();
    void RefreshRoomStatusBoard();
    QString Title() const;

    std::unique_ptr<TToolBarMgr> m_toolBarMgr;
    std::unique_ptr<TqvMenuMgr> m_menuMgr;
    TqvTrayIcon *m_trayIcon = nullptr; // a Qt child of the window
    std::unique_ptr<TMainStatusBarMgr> m_statusBarMgr;
    QHash<QString, QAction *> m_items;                 // by lower-case name
    QHash<QString, QAction *> m_buttons;               // by lower-case name
    QHash<QString, std::function<void()>> m_commands;  // by lower-case name
    QList<QPointer<QMdiSubWindow>> m_childHistory;     // the children in the order they were in use, the latest last
    QPointer<QMdiSubWindow> m_childBeforeModal;        // the child in use when a modal window took over
    QList<QPointer<QMdiSubWindow>> m_shownBeforeModal; // the children shown then
    QPointer<QMenu> m_removedMenu;                     // a menu taken off the menu bar (still owned by the window)
    TTraceInfo *m_traceInfo = nullptr;
    bool m_terminated = false;
};

// The window while it exists; null otherwise.
TfrmVexoMain *FrmVexoMain();
