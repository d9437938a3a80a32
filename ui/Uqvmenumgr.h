#pragma once
// The menu manager: gives one menu at a time a flat, owner-drawn look (an icon column, a coloured text
// area, a selection band, section titles) and fills that menu from other controls: the buttons of a tool
// bar, single tool buttons, speed buttons, push buttons and items of other menus.
//
// Menus and items. A menu is a QMenuBar (the main menu) or a QMenu (a pop-up menu); its items are its
// QActions, and an item's sub-items are the actions of the item's sub-menu (QAction::menu()). Items carry:
//  - Tag (MenuItemTag): 1 marks a title item: disabled, no click handler, drawn as a coloured band with
//    light text, never highlighted;
//  - the image index (Uqvimagelist.h) of the menu's image list (MenuImages), and as Bitmap the action's icon;
//  - the click handler (SetOnClick): called with the item as sender;
//  - a command identifier (MenuItemCommand), by which the main window finds a main-menu item.
// An item copied from a leaf of a main menu keeps its source (SourceItemOf) and its click posts a
// TqvCommandEvent (the window command, wParam = the source's command identifier, lParam 0) to the window
// that holds the main menu, which checks the operator's right and then runs the source item. The event
// is posted, so the action runs after the pop-up menu has closed.
//
// Items that the manager creates belong to the menu they are added to, so clearing the menu (ClearMenu)
// frees them; copies are taken at the moment of the call (caption, enabled and visible state, image
// index) and only the click handler stays shared, so callers rebuild pop-up menus each time before they
// show them (QMenu::aboutToShow).
//
// Drawing: while OwnerDraw is on, every item that went through the manager is measured and drawn by it
// (a style set on the menu and on its sub-menus); other items keep the default look. Main thread only.
#include "platform/Exception.h"
#include "ui/Uqvcolor.h"
#include "ui/Uqvimagelist.h"
#include "ui/Uqvusercomponent.h"

#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <memory>

class QAbstractButton;
class QAction;
class QFont;
class QMenu;
class QMenuBar;
class QPainter;
class QPushButton;
class QToolBar;
class QToolButton;
class QWidget;
class TqvMenuStyle;

// --- The window command ---------------------------------------------------------------------------------
// The event of a window command: WParam the command identifier (high word 0 for a menu command), LParam 0
// for a menu command. The receiver sets Handled when it acted on it.
inline constexpr QEvent::Type QvCommandEvent = static_cast<QEvent::Type>(QEvent::User + 0x0111);
class TqvCommandEvent : public QEvent {
public:
    TqvCommandEvent(quintptr wParam, qintptr lParam) : QEvent(QvCommandEvent), WParam(wParam), LParam(lParam) {}
    quintptr WParam;
    qintptr LParam;
    bool Handled = false;
};

// --- Menu items -------------------------------------------------------------------------------------------
int MenuItemTag(const QObject *item);
void SetMenuItemTag(QObject *item, int tag);
// The main-menu item a copy came from; null for other items.
QAction *SourceItemOf(const QObject *item);
// The item's command identifier (1 to 0xFFFF, unique among the items alive), given at its first request.
int MenuItemCommand(QAction *item);
// The item of the menu (searched through all sub-menus) with the command identifier; null when none.
QAction *FindItemByCommand(QWidget *menu, int command);
// The menu (QMenuBar, or the outermost QMenu) that holds the item; null when it is in none.
QWidget *MenuOfItem(const QAction *item);
// True for a main menu (a menu bar).
bool IsMainMenu(const QWidget *menu);
// The item's sub-items (none for a leaf).
QList<QAction *> SubItems(const QAction *item);
// The item's sub-menu, created when it has none (it goes with the item).
QMenu *SubMenuOf(QAction *item);
// The top-level items of a menu (QMenuBar or QMenu); none for another widget.
QList<QAction *> MenuItems(const QWidget *menu);
// Removes every item of the menu and frees those that belong to it.
void ClearMenu(QWidget *menu);
// The image list of a menu (its "Images"); null when none.
TqvImageList *MenuImages(const QWidget *menu);
void SetMenuImages(QWidget *menu, TqvImageList *images);
// The click handler of an item (QAction) or a button (QAbstractButton): called with the object as sender
// when it is triggered or clicked. An empty handler removes it.
void SetOnClick(QObject *item, TqvNotifyEvent handler);
TqvNotifyEvent OnClickOf(const QObject *item);
// The manager whose drawing the item has; null when it has none.
QObject *MenuItemDrawer(const QAction *item);

// State of an item being drawn.
enum TqvOwnerDrawStateFlag : unsigned {
    odSelected = 0x0001,
    odDisabled = 0x0004,
    odChecked = 0x0008,
    odHotLight = 0x0200,
};
using TqvOwnerDrawState = unsigned;

class TqvMenuMgr : public QObject {
    Q_OBJECT
public:
    // No menu yet (for pop-up menus).
    explicit TqvMenuMgr(QObject *Owner);
    // Over a main menu (not null): owner-drawn, with the image list its items use (the menu's Images).
    TqvMenuMgr(QMenuBar *Menu, QObject *Owner);
    ~TqvMenuMgr() override;

    // The managed menu (QMenuBar or QMenu); not owned; null until set.
    QWidget *m_Menu = nullptr;

    bool OwnerDraw() const { return m_ownerDraw; }
    void SetOwnerDraw(bool value);
    TColor IconAreaBackColor = clBtnFace;
    TColor TextAreaBackColor = static_cast<TColor>(0xF0F0F0);
    TColor SelItemBackColor = static_cast<TColor>(0xC8B4AA);
    TColor TitleItemBackColor = clTeal;
    void InitColor();

    // Attaching. SetMenu throws Exception " Menu is null" for null; the menu already managed: nothing.
    void SetMenu(QMenu *Menu);
    void SetMenu(QMenuBar *Menu);
    // Gives the managed menu the image list (null clears it). The list already held: nothing; no menu set:
    // throws Exception "m_Menu can not be null.".
    void SetImageList(TqvImageList *List);
    TqvImageList *ImageList() const { return m_images; }
    void InitMenuItemsDrawEvent(QWidget *Menu);
    // Gives the item and all its sub-items the manager's drawing (or takes it away while OwnerDraw is off);
    // returns the item's sub-item count.
    int SetItemDrawEvent(QAction *Item);

    // Adding. Each throws Exception "Please specify Menu of TqvMenuMgr" without a menu (AddButtonToMenu:
    // "Please assign Menu to TqvMenuMgr"). Owner is kept for the callers; the new items belong to the menu.
    // Clears the menu first when asked, then adds the bar's plain and drop-down buttons; returns the bar's
    // button count.
    int AddToolBarToMenu(QObject *Owner, QToolBar *Bar, bool Clear);
    // A plain button: the new item (caption, click handler, enabled, visible, image index); a drop-down
    // button goes to AddDropDownToolButtonToMenu and returns its item when one was added; anything else:
    // null.
    QAction *AddToolButtonToMenu(QObject *Owner, QAction *Button);
    void AddDropDownToolButtonToMenu(QObject *Owner, QAction *Button);
    // Caption, click handler, glyph (its icon) and enabled state.
    void AddSpeedButtonToMenu(QObject *Owner, QToolButton *Button);
    // Only for push buttons: caption, click handler, image index, enabled state.
    void AddButtonToMenu(QObject *Owner, QAbstractButton *Button);
    // An item already among the menu's top-level items: its index. Otherwise appends it (with the
    // manager's drawing) and returns its sub-item count.
    int AddSrcItemToMenu(QAction *Item);
    // Appends a copy of the source with copies of its sub-items; returns the source's sub-item count.
    int AssignItemToMenu(QObject *Owner, QAction *Source);
    // Appends a separator (also after a separator and in an empty menu).
    void NewBottomLine(QObject *Owner);
    // Appends a title item.
    void AddMenuItemTitle(const QString &Caption);

    // Copy helpers. AssignMenuItem copies caption, shortcut, image index, bitmap (icon), tag, enabled and
    // visible state, and the click handler when the source has no sub-items; a copy of a main-menu leaf
    // gets the source as its source item and OnVerifyItemClick as its click handler.
    void AssignMenuItem(QAction *Target, QAction *Source);
    // Copies of the source's sub-items (and theirs) under the target; returns the source's sub-item count.
    int CreateSubItem(QAction *Target, QAction *Source);
    // Posts the window command of the sender's source item to the window that holds the main menu.
    void OnVerifyItemClick(QObject *Sender);

    // Measuring and drawing (the style of the managed menus calls them).
    int IconWidth() const;
    int IconHeight() const;
    void MeasureMenuItem(QAction *Sender, const QFont &canvasFont, int &Width, int &Height) const;
    void AdvancedDrawMenuItem(QAction *Sender, QPainter &Canvas, const QRect &Rect, TqvOwnerDrawState State) const;
    // The rectangles of an item (not of a main-menu bar item) drawn in Rect.
    QRect IconColumnRect(const QRect &Rect) const;
    QRect IconRect(const QRect &Rect) const;
    QRect TextAreaRect(const QRect &Rect) const;
    // The height of a menu item of the system (the least an item is high).
    static int SystemMenuHeight();

private:
    void RequireMenu() const;
    QAction *NewItem(QObject *Owner);
    void AppendItem(QAction *item);
    void AttachMenu(QWidget *Menu);
    void InstallStyle(QWidget *menuWidget);
    bool IsTopOfMainMenu(const QAction *item) const;
    void DrawMenuItemIcon(QPainter &Canvas, const QRect &iconRect, QAction *Item) const;
    void DrawMenuItemBitmap(QPainter &Canvas, const QRect &iconRect, QAction *Item) const;
    void DrawMenuItemText(QPainter &Canvas, const QRect &Rect, const QString &Text, TColor Color, QAction *Item,
                          int Format) const;

    bool m_ownerDraw = true;
    QPointer<TqvImageList> m_images;
    std::unique_ptr<TqvMenuStyle> m_style;
    QList<QPointer<QWidget>> m_styledMenus;
};
