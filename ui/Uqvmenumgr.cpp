/*
 * Builds and paints menus made of QActions, whether the items come from an existing menu or are
 * copied from tool bar buttons, push buttons and other menu items. Data that a QAction has no
 * field for, such as tag, source item, command number and drawer, is kept in dynamic properties,
 * and click handlers live in a child object of the item. The manager marks the items it draws and
 * installs its proxy style on the menu and its sub-menus; the style finds the item behind a paint
 * or size request and calls back into the manager. The methods that add items throw until a menu
 * has been attached.
 */
#include "ui/Uqvmenumgr.h"

#include "ui/Uqvgdidraw.h"
#include "ui/Uqvtoolbarmgr.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOption>
#include <QToolBar>
#include <QToolButton>

namespace {
// Keys of the dynamic properties on items and menus. A property that was never set reads as an
// invalid QVariant, which converts to 0 or a null pointer, so MenuItemTag and SourceItemOf need no
// extra check.
const char *const kTagProperty = "Tag";
const char *const kSourceProperty = "qvSourceItem";
const char *const kCommandProperty = "qvCommand";
const char *const kMenuImagesProperty = "qvMenuImages";
const char *const kDrawerProperty = "qvMenuDrawer";
const char *const kParentItemProperty = "qvParentItem";
const char *const kClickHolderName = "qvOnClick";

// The right and bottom edges are exclusive: MakeRect(0, 0, 21, 20) is 21 wide and 20 high.
// QRect::right() gives 20 for it, one less than the edge passed in, so RightOf and BottomOf are
// used to get the exclusive edges back.
QRect MakeRect(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}
int RightOf(const QRect &r)
{
    return r.x() + r.width();
}
int BottomOf(const QRect &r)
{
    return r.y() + r.height();
}

// Holds the click handler of an item; the connection goes with it.
class TqvClickHolder : public QObject {
public:
    explicit TqvClickHolder(QObject *item) : QObject(item) { setObjectName(QLatin1String(kClickHolderName)); }
    TqvNotifyEvent Handler;
};

// The holder class has no Q_OBJECT macro, so it is looked up by object name and cast unchecked. No
// other direct child of an item may carry this name.
TqvClickHolder *ClickHolderOf(const QObject *item)
{
    if (!item)
        return nullptr;
    return static_cast<TqvClickHolder *>(
        item->findChild<QObject *>(QLatin1String(kClickHolderName), Qt::FindDirectChildrenOnly));
}

// The click of the copy: the source's own handler with the copy as sender, else a click of the source.
TqvNotifyEvent ForwardedClick(QObject *source)
{
    // The handler is fetched while the copy is being made; one set on the source later does not
    // reach the copy.
    if (TqvNotifyEvent handler = OnClickOf(source))
        return handler;
    // Once the source is destroyed the guard is null, both casts fail and the click does nothing.
    QPointer<QObject> guard(source);
    return [guard](QObject *) {
        if (auto *action = qobject_cast<QAction *>(guard.data()))
            action->trigger();
        else if (auto *button = qobject_cast<QAbstractButton *>(guard.data()))
            button->click();
    };
}

// The widget's own enabled flag (not the state inherited from its parents).
bool OwnEnabled(const QWidget *widget)
{
    // Qt sets this attribute when the widget itself was disabled. isEnabled() would also be false
    // for an enabled button on a disabled parent, and the copied item would then stay disabled
    // after the parent is enabled again.
    return !widget->testAttribute(Qt::WA_ForceDisabled);
}

QString ShortCutToText(const QAction *item)
{
    return item->shortcut().toString(QKeySequence::NativeText);
}

// An item counts as a radio item only inside an exclusive action group; a checkable item without
// one gets a check mark instead of a dot.
bool IsRadioItem(const QAction *item)
{
    return item->isCheckable() && item->actionGroup() && item->actionGroup()->isExclusive();
}

bool HasBitmap(const QAction *item)
{
    return !item->icon().isNull();
}
} // namespace

// --- The style of the managed menus --------------------------------------------------------------------

class TqvMenuStyle : public QProxyStyle {
public:
    // The manager owns the style, so this plain back pointer stays valid for as long as the style
    // exists.
    explicit TqvMenuStyle(TqvMenuMgr *mgr) : m_mgr(mgr) {}

    // Items marked for this manager are painted by AdvancedDrawMenuItem, and the empty areas of
    // its menus get a plain fill. Whatever is not handled here falls through to the base style at
    // the end.
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (element == CE_MenuItem || element == CE_MenuBarItem) {
            QAction *item = ItemAt(widget, option->rect);
            if (Draws(item)) {
                TqvOwnerDrawState state = 0;
                // On a menu bar, hovering gives odHotLight and an opened or pressed entry gives
                // odSelected. In a pop-up menu the highlighted item gives odSelected.
                if (option->state & State_Selected)
                    state |= element == CE_MenuBarItem ? odHotLight : odSelected;
                if (option->state & State_Sunken)
                    state |= odSelected;
                if (!item->isEnabled())
                    state |= odDisabled;
                if (item->isChecked())
                    state |= odChecked;
                painter->save();
                painter->setFont(widget ? widget->font() : QApplication::font());
                // AdvancedDrawMenuItem draws the caption of a menu bar entry with this pen and
                // font and chooses neither itself.
                painter->setPen(ColorToQColor(clMenuText));
                m_mgr->AdvancedDrawMenuItem(item, *painter, option->rect, state);
                painter->restore();
                if (element == CE_MenuItem && item->menu() && !item->isSeparator()) {
                    // The sub-menu arrow, as the system draws it beside an owner-drawn item.
                    QStyleOption arrow = *option;
                    // The arrow is half as high as the item and stands 2 pixels off the right
                    // edge. For an item 120 wide and 20 high at the origin, size is 10, x is 119 -
                    // 10 - 2 = 107 and y is 5.
                    const int size = option->rect.height() / 2;
                    arrow.rect = QRect(option->rect.right() - size - 2, option->rect.y() + size / 2, size, size);
                    arrow.palette.setColor(QPalette::ButtonText, ColorToQColor(clMenuText));
                    arrow.palette.setColor(QPalette::WindowText, ColorToQColor(clMenuText));
                    QProxyStyle::drawPrimitive(PE_IndicatorArrowRight, &arrow, painter, widget);
                }
                return;
            }
        } else if ((element == CE_MenuBarEmptyArea || element == CE_MenuEmptyArea) && Managed(widget)) {
            // Uses the same colours as the item backgrounds, so the area without items does not
            // stand out.
            painter->fillRect(option->rect,
                              ColorToQColor(element == CE_MenuBarEmptyArea ? clBtnFace : m_mgr->TextAreaBackColor));
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    // PE_PanelMenu gets background and border, PE_FrameMenu the border alone, so a frame painted
    // after the items does not wipe them out.
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        if (Managed(widget)) {
            if (element == PE_PanelMenuBar) {
                painter->fillRect(option->rect, ColorToQColor(clBtnFace));
                return;
            }
            if (element == PE_PanelMenu || element == PE_FrameMenu) {
                if (element == PE_PanelMenu)
                    painter->fillRect(option->rect, ColorToQColor(m_mgr->TextAreaBackColor));
                painter->save();
                painter->setPen(ColorToQColor(clBtnShadow));
                painter->setBrush(Qt::NoBrush);
                // A one-pixel pen paints one pixel beyond the rectangle's width and height.
                // Shrinking 100 by 50 to 99 by 49 keeps the right and bottom lines inside the
                // widget.
                painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
                painter->restore();
                return;
            }
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    // The panel width of 1 leaves room for the border line that drawPrimitive paints. With zero
    // margins the items reach that border, so the icon column shows no gap around it.
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (Managed(widget) && qobject_cast<const QMenu *>(widget)) {
            switch (metric) {
            case PM_MenuPanelWidth:
                return 1;
            case PM_MenuHMargin:
            case PM_MenuVMargin:
            case PM_MenuTearoffHeight:
                return 0;
            default:
                break;
            }
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    // The base style's proposal is the starting point: MeasureMenuItem replaces the width, but
    // leaves the height of a separator as proposed.
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contentsSize,
                           const QWidget *widget) const override
    {
        if (type == CT_MenuItem || type == CT_MenuBarItem) {
            const auto *menuOption = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
            // The item positions are still being worked out here, so ItemAt cannot be used and the
            // item is matched by its kind and caption.
            QAction *item = menuOption ? ItemFor(widget, *menuOption) : nullptr;
            if (Draws(item)) {
                const QSize proposed = QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
                int width = proposed.width(), height = proposed.height();
                m_mgr->MeasureMenuItem(item, widget ? widget->font() : QApplication::font(), width, height);
                return QSize(width, height);
            }
        }
        return QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
    }

private:
    // An item marked by another manager is left to the base style, even when it sits in a menu
    // that carries this style.
    bool Draws(const QAction *item) const { return item && m_mgr->OwnerDraw() && MenuItemDrawer(item) == m_mgr; }

    // True for a menu in which the manager draws at least one item.
    bool Managed(const QWidget *widget) const
    {
        // Evaluated on each call from the current items, so an empty menu, or one whose last
        // marked item was removed, goes back to the base look.
        if (!m_mgr->OwnerDraw())
            return false;
        for (QAction *a : MenuItems(widget))
            if (MenuItemDrawer(a) == m_mgr)
                return true;
        return false;
    }

    // The option does not name its action, so the item is the one under the centre of the
    // rectangle being painted. Other kinds of widget give null and are drawn by the base style.
    static QAction *ItemAt(const QWidget *widget, const QRect &rect)
    {
        if (auto *menu = qobject_cast<const QMenu *>(widget))
            return menu->actionAt(rect.center());
        if (auto *bar = qobject_cast<const QMenuBar *>(widget))
            return bar->actionAt(rect.center());
        return nullptr;
    }

    // The item an option describes while the menu is laid out: the first one of the same kind and caption.
    static QAction *ItemFor(const QWidget *widget, const QStyleOptionMenuItem &option)
    {
        const bool separator = option.menuItemType == QStyleOptionMenuItem::Separator;
        // QMenu appends the shortcut to the option's text after a tab: "Open\tCtrl+O" has to be
        // compared as "Open".
        const QString caption = option.text.section(QLatin1Char('\t'), 0, 0);
        for (QAction *a : MenuItems(widget)) {
            // Hidden actions take no part in the layout; without this test a hidden item could be
            // picked for a visible one with the same caption.
            if (!a->isVisible())
                continue;
            if (separator ? a->isSeparator() : (!a->isSeparator() && a->text() == caption))
                return a;
        }
        return nullptr;
    }

    TqvMenuMgr *m_mgr;
};

// --- Menu items ---------------------------------------------------------------------------------------

int MenuItemTag(const QObject *item)
{
    return item ? item->property(kTagProperty).toInt() : 0;
}

void SetMenuItemTag(QObject *item, int tag)
{
    if (item)
        item->setProperty(kTagProperty, tag);
}

QAction *SourceItemOf(const QObject *item)
{
    if (!item)
        return nullptr;
    // The property holds a QPointer, so a source that has been destroyed reads as null and not as
    // a dangling pointer.
    return qobject_cast<QAction *>(item->property(kSourceProperty).value<QPointer<QObject>>().data());
}

int MenuItemCommand(QAction *item)
{
    if (!item)
        return 0;
    const QVariant v = item->property(kCommandProperty);
    if (v.isValid())
        return v.toInt();
    // One counter serves all items. It runs from 1 to 65535 and then starts again: 65535 % 0xFFFF
    // + 1 is 1. 0 is not handed out, as it stands for a null item, and each number fits the 16
    // bits that OnVerifyItemClick sends.
    static int next = 0;
    next = next % 0xFFFF + 1;
    item->setProperty(kCommandProperty, next);
    return next;
}

// Searches depth first, testing an item before its sub-menu. Asking an item for its number assigns
// one if it has none, so a search also numbers the items it passes.
QAction *FindItemByCommand(QWidget *menu, int command)
{
    for (QAction *a : MenuItems(menu)) {
        if (!a->isSeparator() && MenuItemCommand(a) == command)
            return a;
        if (QMenu *sub = a->menu())
            if (QAction *found = FindItemByCommand(sub, command))
                return found;
    }
    return nullptr;
}

bool IsMainMenu(const QWidget *menu)
{
    return qobject_cast<const QMenuBar *>(menu) != nullptr;
}

QList<QAction *> MenuItems(const QWidget *menu)
{
    if (qobject_cast<const QMenu *>(menu) || qobject_cast<const QMenuBar *>(menu))
        return menu->actions();
    return {};
}

QList<QAction *> SubItems(const QAction *item)
{
    if (!item || !item->menu())
        return {};
    return item->menu()->actions();
}

QMenu *SubMenuOf(QAction *item)
{
    if (!item)
        return nullptr;
    if (QMenu *sub = item->menu())
        return sub;
    // QAction::setMenu does not take ownership and an action cannot be a widget's parent, so the
    // new menu starts without one and is tied to the item by hand.
    auto *sub = new QMenu;
    // MenuOfItem climbs from the sub-menu to its item through this property.
    sub->setProperty(kParentItemProperty, QVariant::fromValue(QPointer<QObject>(item)));
    // The sub-menu goes with its item.
    QPointer<QMenu> guard(sub);
    // If the menu was deleted earlier the guard is null and the delete does nothing. A menu that
    // the item already had is returned above and gets no such tie.
    QObject::connect(item, &QObject::destroyed, [guard] { delete guard.data(); });
    item->setMenu(sub);
    return sub;
}

// Climbs from the item to the outermost menu that holds it. For an item in a File menu of a menu
// bar, the first round finds the File menu, whose own action becomes current, and the second round
// returns the bar. An item that is in no menu gives null.
QWidget *MenuOfItem(const QAction *item)
{
    const QAction *current = item;
    // The limit of 64 levels ends the climb if menus contain each other in a circle; the result is
    // then null.
    for (int depth = 0; current && depth < 64; ++depth) {
        QMenu *holder = nullptr;
        for (QObject *object : current->associatedObjects()) {
            if (auto *bar = qobject_cast<QMenuBar *>(object))
                return bar;
            // The first pop-up menu is only remembered, because a menu bar found later among the
            // same objects takes precedence.
            if (!holder)
                holder = qobject_cast<QMenu *>(object);
        }
        if (!holder)
            return nullptr;
        // The item whose sub-menu the holder is: the one recorded at its creation, else the menu's own
        // action when another menu shows it.
        const QAction *parentItem =
            qobject_cast<QAction *>(holder->property(kParentItemProperty).value<QPointer<QObject>>().data());
        if (!parentItem) {
            QAction *own = holder->menuAction();
            for (QObject *object : own->associatedObjects())
                if (object != holder && (qobject_cast<QMenu *>(object) || qobject_cast<QMenuBar *>(object)))
                    parentItem = own;
        }
        if (!parentItem)
            return holder;
        current = parentItem;
    }
    return nullptr;
}

void ClearMenu(QWidget *menu)
{
    // QMenu::clear deletes the actions that the menu owns and no other widget shows; other actions
    // are only taken out.
    if (auto *popup = qobject_cast<QMenu *>(menu))
        popup->clear();
    else if (auto *bar = qobject_cast<QMenuBar *>(menu))
        bar->clear();
}

TqvImageList *MenuImages(const QWidget *menu)
{
    if (!menu)
        return nullptr;
    return qobject_cast<TqvImageList *>(menu->property(kMenuImagesProperty).value<QPointer<QObject>>().data());
}

// The menu does not own the list: it is held through a QPointer, and after its destruction
// MenuImages returns null.
void SetMenuImages(QWidget *menu, TqvImageList *images)
{
    if (menu)
        menu->setProperty(kMenuImagesProperty, QVariant::fromValue(QPointer<QObject>(images)));
}

void SetOnClick(QObject *item, TqvNotifyEvent handler)
{
    if (!item)
        return;
    // Deleting the old holder also ends its connection, so an item has at most one handler and a
    // click is not reported twice. An empty handler simply removes the current one.
    delete ClickHolderOf(item);
    if (!handler)
        return;
    auto *holder = new TqvClickHolder(item);
    holder->Handler = std::move(handler);
    // item needs no guard: the holder is its child and the context of the connection, so the call
    // cannot arrive after the item is gone.
    auto call = [holder, item] {
        if (holder->Handler) {
            // Calling SetOnClick from inside the handler deletes the holder and the function
            // stored in it. The local copy keeps the running function alive, and the holder is not
            // touched after the call.
            TqvNotifyEvent handler = holder->Handler; // the handler may replace itself
            handler(item);
        }
    };
    // Objects that are neither an action nor a button keep the handler for OnClickOf, but nothing
    // here calls it.
    if (auto *action = qobject_cast<QAction *>(item))
        QObject::connect(action, &QAction::triggered, holder, call);
    else if (auto *button = qobject_cast<QAbstractButton *>(item))
        QObject::connect(button, &QAbstractButton::clicked, holder, call);
}

TqvNotifyEvent OnClickOf(const QObject *item)
{
    TqvClickHolder *holder = ClickHolderOf(item);
    return holder ? holder->Handler : TqvNotifyEvent();
}

// A destroyed manager reads as null, so the items it marked count as having no drawer.
QObject *MenuItemDrawer(const QAction *item)
{
    return item ? item->property(kDrawerProperty).value<QPointer<QObject>>().data() : nullptr;
}

// --- TqvMenuMgr ---------------------------------------------------------------------------------------

TqvMenuMgr::TqvMenuMgr(QObject *Owner) : QObject(Owner), m_style(std::make_unique<TqvMenuStyle>(this))
{
    InitColor();
}

TqvMenuMgr::TqvMenuMgr(QMenuBar *Menu, QObject *Owner) : QObject(Owner), m_style(std::make_unique<TqvMenuStyle>(this))
{
    if (!Menu)
        throw Exception(QStringLiteral(" Menu is null"));
    InitColor();
    AttachMenu(Menu);
    // Must come after AttachMenu, since SetImageList throws for a new list while no menu is
    // attached.
    SetImageList(MenuImages(Menu));
    InitMenuItemsDrawEvent(Menu);
}

// A menu that has been given another style in the meantime keeps it.
TqvMenuMgr::~TqvMenuMgr()
{
    // The menus go back to the application's style before the manager's style goes.
    for (const QPointer<QWidget> &menu : m_styledMenus)
        if (menu && menu->style() == m_style.get())
            menu->setStyle(nullptr);
}

void TqvMenuMgr::InitColor()
{
    IconAreaBackColor = clBtnFace;
    TextAreaBackColor = static_cast<TColor>(0xF0F0F0);
    SelItemBackColor = static_cast<TColor>(0xC8B4AA);
    TitleItemBackColor = clTeal;
}

void TqvMenuMgr::SetOwnerDraw(bool value)
{
    if (value == m_ownerDraw)
        return;
    m_ownerDraw = value;
    // Marks or unmarks the items again. When drawing is switched off the style stays installed,
    // but with no marked items it passes everything to the base style.
    if (m_Menu)
        InitMenuItemsDrawEvent(m_Menu);
}

// The menu attached before, if any, is not reset: it keeps the style and its marked items.
void TqvMenuMgr::AttachMenu(QWidget *Menu)
{
    m_Menu = Menu;
    QObject::connect(Menu, &QObject::destroyed, this, [this, Menu] {
        // After a switch to another menu, the end of the old one must not clear the new pointer.
        if (m_Menu == Menu)
            m_Menu = nullptr;
    });
    InstallStyle(Menu);
}

void TqvMenuMgr::InstallStyle(QWidget *menuWidget)
{
    // Makes repeated calls cheap; the marking methods call this for a whole menu tree each time.
    if (!menuWidget || menuWidget->style() == m_style.get())
        return;
    menuWidget->setStyle(m_style.get());
    // Drops menus that have been destroyed, so the list does not keep growing while sub-menus come
    // and go.
    m_styledMenus.removeIf([](const QPointer<QWidget> &menu) { return menu.isNull(); });
    m_styledMenus.append(menuWidget);
}

void TqvMenuMgr::SetMenu(QMenu *Menu)
{
    if (!Menu)
        throw Exception(QStringLiteral(" Menu is null"));
    if (m_Menu == Menu)
        return;
    AttachMenu(Menu);
    // Assigned directly because the list was just read from this menu and need not be written
    // back. A menu without images also replaces the previous menu's list with none.
    m_images = MenuImages(Menu);
    // Hot keys of pop-up menus are the captions' own "&" letters only (Qt assigns none by itself).
    InitMenuItemsDrawEvent(Menu);
}

void TqvMenuMgr::SetMenu(QMenuBar *Menu)
{
    if (!Menu)
        throw Exception(QStringLiteral(" Menu is null"));
    if (m_Menu == Menu)
        return;
    AttachMenu(Menu);
    m_images = MenuImages(Menu);
    InitMenuItemsDrawEvent(Menu);
}

// Setting the current list again returns before the menu check, so it does not throw even without
// a menu. A null list is allowed: icon sizes then fall back to 16 and the items' own icons are
// drawn.
void TqvMenuMgr::SetImageList(TqvImageList *List)
{
    if (List == m_images)
        return;
    if (!m_Menu)
        throw Exception(QStringLiteral("m_Menu can not be null."));
    m_images = List;
    SetMenuImages(m_Menu, List);
    m_Menu->update();
}

void TqvMenuMgr::InitMenuItemsDrawEvent(QWidget *Menu)
{
    if (!Menu)
        return;
    InstallStyle(Menu);
    for (QAction *item : MenuItems(Menu)) {
        // Tag 1 marks a title line. It is disabled so that it cannot be chosen, also when the menu
        // was filled elsewhere.
        if (MenuItemTag(item) == 1)
            item->setEnabled(false);
        SetItemDrawEvent(item);
    }
}

// Marks the item and everything below it, but returns only the number of direct sub-items: with
// three sub-items, one of which has five of its own, the result is 3.
int TqvMenuMgr::SetItemDrawEvent(QAction *Item)
{
    if (!Item)
        return 0;
    // An invalid QVariant removes the property, which hands the item back to the base style.
    Item->setProperty(kDrawerProperty, m_ownerDraw ? QVariant::fromValue(QPointer<QObject>(this)) : QVariant());
    const QList<QAction *> subItems = SubItems(Item);
    if (QMenu *sub = Item->menu()) {
        // A style set on a widget does not pass to other menus, so each sub-menu needs its own
        // installation.
        InstallStyle(sub);
        for (QAction *subItem : subItems)
            SetItemDrawEvent(subItem);
    }
    return static_cast<int>(subItems.size());
}

void TqvMenuMgr::RequireMenu() const
{
    if (!m_Menu)
        throw Exception(QStringLiteral("Please specify Menu of TqvMenuMgr"));
}

// The owner that callers pass has no effect. Callers must have made sure that m_Menu is set, or
// the item would have no parent to free it.
QAction *TqvMenuMgr::NewItem(QObject *)
{
    // The item belongs to the menu, so clearing the menu frees it.
    return new QAction(m_Menu);
}

void TqvMenuMgr::AppendItem(QAction *item)
{
    // Marked before it is added, so a layout triggered by the addition already measures it as an
    // owner-drawn item.
    SetItemDrawEvent(item);
    m_Menu->addAction(item);
}

int TqvMenuMgr::AddToolBarToMenu(QObject *Owner, QToolBar *Bar, bool Clear)
{
    RequireMenu();
    // Happens before the test for a bar, so a null bar with Clear set still empties the menu.
    if (Clear)
        ClearMenu(m_Menu);
    if (!Bar)
        return 0;
    const QList<QAction *> buttons = Bar->actions();
    for (QAction *button : buttons) {
        switch (ToolButtonStyleOf(button)) {
        case tbsButton:
            AddToolButtonToMenu(Owner, button);
            break;
        case tbsDropDown:
            AddDropDownToolButtonToMenu(Owner, button);
            break;
        default:
            break; // check buttons, separators and foreign controls give no item
        }
    }
    // Counts the actions of the bar, not the items created: three plain buttons and two separators
    // give 5, although three items were added.
    return static_cast<int>(buttons.size());
}

QAction *TqvMenuMgr::AddToolButtonToMenu(QObject *Owner, QAction *Button)
{
    RequireMenu();
    switch (ToolButtonStyleOf(Button)) {
    case tbsButton: {
        QAction *item = NewItem(Owner);
        item->setText(Button->text());
        SetOnClick(item, ForwardedClick(Button));
        item->setEnabled(Button->isEnabled());
        item->setVisible(Button->isVisible());
        SetImageIndex(item, ImageIndexOf(Button));
        AppendItem(item);
        return item;
    }
    case tbsDropDown: {
        // The helper returns nothing and adds nothing for a button without a menu, so the count
        // tells the cases apart: 4 before and 5 after gives the last item, 4 and 4 gives null.
        const qsizetype before = MenuItems(m_Menu).size();
        AddDropDownToolButtonToMenu(Owner, Button);
        const QList<QAction *> items = MenuItems(m_Menu);
        return items.size() > before ? items.last() : nullptr;
    }
    default:
        return nullptr;
    }
}

void TqvMenuMgr::AddDropDownToolButtonToMenu(QObject *Owner, QAction *Button)
{
    RequireMenu();
    if (ToolButtonStyleOf(Button) != tbsDropDown)
        return;
    QMenu *dropDown = Button->menu();
    if (!dropDown)
        return;
    QAction *item = NewItem(Owner);
    item->setText(Button->text());
    item->setEnabled(Button->isEnabled());
    item->setVisible(Button->isVisible());
    SetImageIndex(item, ImageIndexOf(Button));
    QMenu *sub = SubMenuOf(item);
    // The entries are copied, not moved, so the button's own drop-down menu stays as it is.
    for (QAction *source : dropDown->actions()) {
        auto *subItem = new QAction(sub);
        AssignMenuItem(subItem, source);
        sub->addAction(subItem);
        CreateSubItem(subItem, source);
    }
    // The direct sub-items made above carry no drawer yet; this call marks the item with its whole
    // sub-menu and then adds it.
    AddSrcItemToMenu(item);
}

// Visibility is not copied, unlike for tool bar actions: a hidden button still gives a visible
// item.
void TqvMenuMgr::AddSpeedButtonToMenu(QObject *Owner, QToolButton *Button)
{
    RequireMenu();
    if (!Button)
        return;
    QAction *item = NewItem(Owner);
    item->setText(Button->text());
    SetOnClick(item, ForwardedClick(Button));
    item->setIcon(Button->icon());
    item->setEnabled(OwnEnabled(Button));
    AppendItem(item);
}

void TqvMenuMgr::AddButtonToMenu(QObject *Owner, QAbstractButton *Button)
{
    if (!m_Menu)
        throw Exception(QStringLiteral("Please assign Menu to TqvMenuMgr"));
    // Only push buttons are accepted; null, check boxes, radio buttons and tool buttons add
    // nothing.
    if (!qobject_cast<QPushButton *>(Button))
        return;
    QAction *item = NewItem(Owner);
    item->setText(Button->text());
    SetOnClick(item, ForwardedClick(Button));
    SetImageIndex(item, ImageIndexOf(Button));
    item->setEnabled(OwnEnabled(Button));
    AppendItem(item);
}

// The result has two meanings. An item already in the menu gives its position, so the third item
// returns 2; a new one is added and gives its number of direct sub-items. The item keeps its own
// parent and is not copied.
int TqvMenuMgr::AddSrcItemToMenu(QAction *Item)
{
    RequireMenu();
    const QList<QAction *> items = MenuItems(m_Menu);
    const qsizetype index = items.indexOf(Item);
    if (index >= 0)
        return static_cast<int>(index);
    const int subCount = SetItemDrawEvent(Item);
    m_Menu->addAction(Item);
    return subCount;
}

int TqvMenuMgr::AssignItemToMenu(QObject *Owner, QAction *Source)
{
    RequireMenu();
    if (!Source)
        return 0;
    QAction *item = NewItem(Owner);
    AssignMenuItem(item, Source);
    AddSrcItemToMenu(item);
    const int count = CreateSubItem(item, Source);
    // The first marking, inside AddSrcItemToMenu, ran before the sub-menus existed. Only this
    // second pass installs the style on them; without it they would keep the application's look.
    SetItemDrawEvent(item);
    return count;
}

void TqvMenuMgr::NewBottomLine(QObject *Owner)
{
    RequireMenu();
    QAction *line = NewItem(Owner);
    line->setSeparator(true);
    AppendItem(line);
}

void TqvMenuMgr::AddMenuItemTitle(const QString &Caption)
{
    RequireMenu();
    QAction *title = NewItem(this);
    title->setText(Caption);
    title->setEnabled(false);
    // The drawing code recognises a title by this tag, not by its disabled state.
    SetMenuItemTag(title, 1);
    AppendItem(title);
}

// Copies the look and the click behaviour, but not the sub-items; callers follow with
// CreateSubItem for those.
void TqvMenuMgr::AssignMenuItem(QAction *Target, QAction *Source)
{
    if (!Target || !Source)
        return;
    Target->setText(Source->text());
    Target->setSeparator(Source->isSeparator());
    Target->setShortcut(Source->shortcut());
    SetImageIndex(Target, ImageIndexOf(Source));
    Target->setIcon(Source->icon());
    SetMenuItemTag(Target, MenuItemTag(Source));
    Target->setEnabled(Source->isEnabled());
    Target->setVisible(Source->isVisible());
    // An item with sub-items only opens them, so it gets no click handler.
    if (!SubItems(Source).isEmpty())
        return;
    // A copy of a main menu item remembers its source, and a click goes through OnVerifyItemClick
    // as a command for the window that owns the bar. Copies of other items run the source's
    // handler directly or, if it has none, trigger the source.
    if (IsMainMenu(MenuOfItem(Source))) {
        Target->setProperty(kSourceProperty, QVariant::fromValue(QPointer<QObject>(Source)));
        SetOnClick(Target, [this](QObject *sender) { OnVerifyItemClick(sender); });
    } else {
        if (TqvNotifyEvent handler = OnClickOf(Source))
            SetOnClick(Target, handler);
        else if (!Source->isSeparator())
            SetOnClick(Target, ForwardedClick(Source));
    }
}

// Copies the tree below Source recursively until it reaches items without sub-items. The copies
// are appended if Target already has a sub-menu. Returns the number of direct sub-items of Source,
// even for a null Target.
int TqvMenuMgr::CreateSubItem(QAction *Target, QAction *Source)
{
    const QList<QAction *> sources = SubItems(Source);
    if (!Target || sources.isEmpty())
        return static_cast<int>(sources.size());
    QMenu *sub = SubMenuOf(Target);
    for (QAction *source : sources) {
        auto *item = new QAction(sub);
        AssignMenuItem(item, source);
        SetItemDrawEvent(item);
        sub->addAction(item);
        CreateSubItem(item, source);
    }
    return static_cast<int>(sources.size());
}

void TqvMenuMgr::OnVerifyItemClick(QObject *Sender)
{
    if (!Sender)
        return;
    QAction *source = SourceItemOf(Sender);
    if (!source)
        return;
    // Looked up at the time of the click: if the source has been deleted or taken out of its menu
    // bar since the copy was made, nothing is sent.
    auto *bar = qobject_cast<QMenuBar *>(MenuOfItem(source));
    if (!bar || !bar->parentWidget())
        return;
    QWidget *form = bar->window();
    // window() returns the bar itself when the bar is a window of its own; there is then no form
    // to notify.
    if (!form || form == bar)
        return;
    // The event queue takes ownership of the event and delivers it after this click has returned.
    // FindItemByCommand turns the number back into the source item.
    QCoreApplication::postEvent(form, new TqvCommandEvent(static_cast<quintptr>(MenuItemCommand(source) & 0xFFFF), 0));
}

// --- Measuring and drawing ----------------------------------------------------------------------------

int TqvMenuMgr::IconWidth() const
{
    return m_images ? m_images->Width() : 16;
}

int TqvMenuMgr::IconHeight() const
{
    return m_images ? m_images->Height() : 16;
}

int TqvMenuMgr::SystemMenuHeight()
{
    return 20;
}

bool TqvMenuMgr::IsTopOfMainMenu(const QAction *item) const
{
    for (QObject *object : item->associatedObjects())
        if (qobject_cast<QMenuBar *>(object))
            return true;
    return false;
}

// With a text 60 pixels wide and 16-pixel icons, a pop-up item becomes 60 + 16 + 30 = 106 wide and
// a menu bar entry 62. The height is at least 20: a font 15 high gives 20, one 24 high gives 24. A
// separator keeps the height passed in.
void TqvMenuMgr::MeasureMenuItem(QAction *Sender, const QFont &canvasFont, int &Width, int &Height) const
{
    if (!Sender)
        return;
    const QFontMetrics fm(canvasFont);
    // Measured as one string because the shortcut is drawn to the right of the caption. Of the 30
    // extra pixels, 5 belong to the icon column and 4 to the gap before the caption; the rest is
    // free space.
    const QString text = Sender->text() + ShortCutToText(Sender);
    if (IsTopOfMainMenu(Sender))
        Width = fm.horizontalAdvance(text) + 2;
    else
        Width = fm.horizontalAdvance(text) + IconWidth() + 30;
    if (!Sender->isSeparator())
        Height = std::max(SystemMenuHeight(), fm.height());
}

// The column is 5 pixels wider than an icon, 21 for the default 16. IconRect and TextAreaRect use
// the same sum, so all three must change together or the areas overlap or leave a gap.
QRect TqvMenuMgr::IconColumnRect(const QRect &Rect) const
{
    const int b = Rect.x() + IconWidth() + 5;
    return MakeRect(Rect.x(), Rect.y(), b, BottomOf(Rect));
}

QRect TqvMenuMgr::IconRect(const QRect &Rect) const
{
    const int w = IconWidth();
    const int b = Rect.x() + w + 5;
    // Integer division: for 16-pixel icons at x = 0, b is 21 and pad is (21 - 16) / 2 = 2. The
    // rectangle runs from 2 to 19 and is 17 wide, one more than the icon.
    const int pad = (b - Rect.x() - w) / 2;
    return MakeRect(Rect.x() + pad, Rect.y(), b - pad, BottomOf(Rect));
}

QRect TqvMenuMgr::TextAreaRect(const QRect &Rect) const
{
    const int b = Rect.x() + IconWidth() + 5;
    return MakeRect(b, Rect.y(), RightOf(Rect), BottomOf(Rect));
}

// Paints a menu bar entry in a short branch of its own. Other items are built up in layers:
// backgrounds, selection, mark or picture, then text or separator line. The order matters, because
// the selection fill would cover a text drawn earlier.
void TqvMenuMgr::AdvancedDrawMenuItem(QAction *Sender, QPainter &Canvas, const QRect &Rect,
                                      TqvOwnerDrawState State) const
{
    if (!Sender)
        return;
    const QFontMetrics fm(Canvas.font());
    const QString caption = Sender->text();

    if (IsTopOfMainMenu(Sender)) {
        Canvas.fillRect(Rect, ColorToQColor(clBtnFace));
        if (State & (odHotLight | odSelected)) {
            Canvas.fillRect(Rect, ColorToQColor(TextAreaBackColor));
            QRect frame = Rect;
            Frame3D(Canvas, frame, clBtnHighlight, clBtnShadow, 1);
        }
        Canvas.setBackgroundMode(Qt::TransparentMode);
        Canvas.drawText(Rect, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic | Qt::TextDontClip, caption);
        return;
    }

    const QPen savedPen = Canvas.pen();
    const QBrush savedBrush = Canvas.brush();
    const bool title = MenuItemTag(Sender) == 1;
    const bool enabled = Sender->isEnabled() && !(State & odDisabled);
    const bool selected = State & odSelected;
    const QRect iconColumn = IconColumnRect(Rect);
    const QRect iconRect = IconRect(Rect);
    const QRect textArea = TextAreaRect(Rect);
    const int b = textArea.x();
    // With 16-pixel icons and an item from 0 to 120, the text area starts at 21. A caption 40 wide
    // then takes 25 to 65, and the shortcut is centred in the remaining 65 to 120.
    const QRect captionRect = MakeRect(b + 4, Rect.y(), b + 4 + fm.horizontalAdvance(caption), BottomOf(Rect));
    const QRect shortcutRect = MakeRect(RightOf(captionRect), Rect.y(), RightOf(Rect), BottomOf(Rect));

    // 1. Backgrounds.
    Canvas.fillRect(textArea, ColorToQColor(title ? TitleItemBackColor : TextAreaBackColor));
    Canvas.fillRect(iconColumn, ColorToQColor(IconAreaBackColor));

    // 2. Selection.
    if (selected && enabled && !title) {
        // The raised frame is drawn only around a picture, so an item without one keeps a flat
        // icon column.
        if (ImageIndexOf(Sender) != -1 || HasBitmap(Sender)) {
            QRect frame = iconRect;
            Frame3D(Canvas, frame, clBtnHighlight, clBtnShadow, 1);
        }
        Canvas.fillRect(textArea, ColorToQColor(SelItemBackColor));
        Canvas.save();
        QPen focus(ColorToQColor(clBlack), 1, Qt::DotLine);
        Canvas.setPen(focus);
        Canvas.setBrush(Qt::NoBrush);
        Canvas.drawRect(textArea.adjusted(0, 0, -1, -1));
        Canvas.restore();
    }

    // 3. Check mark and image.
    const bool useImage = m_images && ImageIndexOf(Sender) >= 0;
    // A checked item shows its image if it has one, and otherwise a dot or check mark. An
    // unchecked radio item also enters here and draws nothing, not even its picture; an unchecked
    // check item goes on to the picture branches.
    if (Sender->isChecked() || (Sender->isCheckable() && IsRadioItem(Sender))) {
        if (Sender->isChecked()) {
            if (useImage) {
                m_images->Draw(Canvas, iconRect.x(), iconRect.y(), ImageIndexOf(Sender), true);
            } else {
                Canvas.save();
                Canvas.setRenderHint(QPainter::Antialiasing, true);
                Canvas.setPen(QPen(ColorToQColor(clMenuText), 2));
                // For an icon rectangle from 2 to 19 and 20 high the centre is (10.5, 10), and the
                // check mark runs through (6.5, 10), (9.5, 13) and (14.5, 7).
                const QPointF c = QRectF(iconRect).center();
                if (IsRadioItem(Sender)) {
                    Canvas.setBrush(ColorToQColor(clMenuText));
                    Canvas.drawEllipse(c, 2.5, 2.5);
                } else {
                    const QPointF pts[] = {c + QPointF(-4, 0), c + QPointF(-1, 3), c + QPointF(4, -3)};
                    Canvas.drawPolyline(pts, 3);
                }
                Canvas.restore();
            }
        }
    } else if (useImage) {
        DrawMenuItemIcon(Canvas, iconRect, Sender);
    } else {
        DrawMenuItemBitmap(Canvas, iconRect, Sender);
    }

    // 4. and 5. Texts, or the separator line.
    Canvas.setBrush(Qt::NoBrush);
    if (!Sender->isSeparator()) {
        TColor color = clBlack;
        if (!Sender->isEnabled())
            color = clSilver;
        // Tested last because titles are disabled and would otherwise stay silver.
        if (title)
            color = static_cast<TColor>(0xF5F5F5);
        DrawMenuItemText(Canvas, captionRect, caption, color, Sender,
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic |
                             Qt::TextDontClip);
        const QString shortcut = ShortCutToText(Sender);
        // On a selected item the shortcut takes the caption's colour, as the blue is meant for the
        // unselected background.
        const TColor shortcutColor = selected ? color : clBlue;
        if (!shortcut.isEmpty())
            DrawMenuItemText(Canvas, shortcutRect, shortcut, shortcutColor, Sender,
                             Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip);
    } else {
        const TColorRef area = ColorToRGB(TextAreaBackColor);
        // Each channel is lowered by 25 but not below 0: 240 becomes 215, while 20 becomes 0. The
        // line therefore follows a changed TextAreaBackColor.
        auto darker = [](int channel) { return channel > 25 ? channel - 25 : 0; };
        const QColor line(darker(GetRValue(area)), darker(GetGValue(area)), darker(GetBValue(area)));
        const int y = textArea.y() + textArea.height() / 2;
        Canvas.setPen(QPen(line, 1));
        // Spans the text area only, so the icon column runs through without a break.
        Canvas.drawLine(textArea.x(), y, RightOf(textArea), y);
    }
    // Only pen and brush are put back here. The background mode set while drawing text stays
    // changed, which drawControl covers with its own save and restore.
    Canvas.setPen(savedPen);
    Canvas.setBrush(savedBrush);
}

void TqvMenuMgr::DrawMenuItemIcon(QPainter &Canvas, const QRect &iconRect, QAction *Item) const
{
    // Always in the enabled look, at the top of the item.
    if (m_images)
        m_images->Draw(Canvas, iconRect.x(), iconRect.y(), ImageIndexOf(Item), true);
}

void TqvMenuMgr::DrawMenuItemBitmap(QPainter &Canvas, const QRect &iconRect, QAction *Item) const
{
    const QIcon icon = Item->icon();
    if (icon.isNull())
        return;
    const QList<QSize> sizes = icon.availableSizes();
    // Icons that can be drawn at any size may list none; they are then asked for the size of the
    // icon rectangle.
    const QSize size = sizes.isEmpty() ? iconRect.size() : sizes.first();
    const QPixmap pixmap = icon.pixmap(size);
    // The top-left part of the icon rectangle's size.
    Canvas.drawPixmap(iconRect.topLeft(), pixmap, QRect(QPoint(0, 0), iconRect.size()));
}

// Disabled items are drawn as shadow text. Titles are left out of that although they are disabled,
// and get their own band and a plain text.
void TqvMenuMgr::DrawMenuItemText(QPainter &Canvas, const QRect &Rect, const QString &Text, TColor Color, QAction *Item,
                                  int Format) const
{
    Canvas.setBackgroundMode(Qt::TransparentMode);
    const bool title = MenuItemTag(Item) == 1;
    if (!Item->isEnabled() && !title) {
        DrawShadowText(Canvas, Rect, Text, Color, Format, false);
        return;
    }
    if (title) {
        QRect band = Rect;
        // Extends the band to the left by the width of an icon, into the icon column: a caption
        // starting at 25 with 16-pixel icons gets a band from 9. setLeft leaves the right edge
        // where it is.
        band.setLeft(band.left() - IconWidth());
        Canvas.fillRect(band, ColorToQColor(TitleItemBackColor));
    }
    Canvas.setPen(ColorToQColor(Color));
    Canvas.drawText(Rect, Format, Text);
}
