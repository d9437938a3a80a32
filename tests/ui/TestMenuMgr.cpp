/*
 * Tests the manager that fills a menu with copies of tool buttons, push buttons and other menu
 * items, and draws the entries itself. SetMenu has to come first, since the filling calls raise an
 * exception without a menu. A copy takes over caption, image index and state, and a click on it
 * goes back to its source: directly for buttons and popup items, through a posted command for
 * items of the main menu bar. The drawing tests measure entries and read single pixels from
 * off-screen images, so they depend on exact colours and coordinates.
 */
#include "tests/ui/UiTestSupport.h"
#include "ui/UQvTitleToolBar.h"
#include "ui/Udmimagelist.h"
#include "ui/Uqvmenumgr.h"
#include "ui/Uqvtoolbarmgr.h"

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A window that records the window commands it receives.
class CommandWindow : public QMainWindow {
public:
    // The numbers in order of arrival, one for each command event.
    QList<quintptr> commands;

protected:
    // The type check makes the cast valid. Returning true ends the handling here, so the original
    // menu item is not run and the test sees just the number.
    bool event(QEvent *e) override
    {
        if (e->type() == QvCommandEvent) {
            auto *command = static_cast<TqvCommandEvent *>(e);
            EXPECT_EQ(command->LParam, 0);
            commands.append(command->WParam);
            command->Handled = true;
            return true;
        }
        return QMainWindow::event(e);
    }
};

// The bar is parent of the action and deletes it; callers only borrow the pointer. The image is
// stored as an index into an image list, not as an icon.
QAction *AddButton(QToolBar *bar, const QString &name, const QString &caption, int image)
{
    auto *a = new QAction(caption, bar);
    a->setObjectName(name);
    SetImageIndex(a, image);
    bar->addAction(a);
    return a;
}

QString ExceptionText(const std::function<void()> &call)
{
    try {
        call();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("<none>");
}

} // namespace

TEST(GuiMenuMgr, CallsWithoutAMenuRaise)
{
    TqvMenuMgr mgr(nullptr);
    QToolBar bar;
    QAction *button = AddButton(&bar, QStringLiteral("tbnA"), QStringLiteral("A"), 1);
    QPushButton push(QStringLiteral("P"));
    QToolButton speed;
    TdmImageList images;
    const QString specify = QStringLiteral("Please specify Menu of TqvMenuMgr");
    // Each row holds a call that needs a menu and the exact text it must raise. The wording
    // differs between the methods, and the leading space in " Menu is null" counts. The casts
    // choose between the popup and the menu bar overload. The lambdas refer to the locals above,
    // so the table must not outlive them.
    const struct {
        const char *call;
        std::function<void()> run;
        QString text;
    } cases[] = {
        {"SetMenu(null popup)", [&] { mgr.SetMenu(static_cast<QMenu *>(nullptr)); }, QStringLiteral(" Menu is null")},
        {"SetMenu(null bar)", [&] { mgr.SetMenu(static_cast<QMenuBar *>(nullptr)); }, QStringLiteral(" Menu is null")},
        {"main-menu constructor", [&] { TqvMenuMgr m(static_cast<QMenuBar *>(nullptr), nullptr); },
         QStringLiteral(" Menu is null")},
        {"SetImageList", [&] { mgr.SetImageList(images.ImageListMenu16); }, QStringLiteral("m_Menu can not be null.")},
        {"AddToolBarToMenu", [&] { mgr.AddToolBarToMenu(nullptr, &bar, true); }, specify},
        {"AddToolButtonToMenu", [&] { mgr.AddToolButtonToMenu(nullptr, button); }, specify},
        {"AddDropDownToolButtonToMenu", [&] { mgr.AddDropDownToolButtonToMenu(nullptr, button); }, specify},
        {"AddSpeedButtonToMenu", [&] { mgr.AddSpeedButtonToMenu(nullptr, &speed); }, specify},
        {"AddSrcItemToMenu", [&] { mgr.AddSrcItemToMenu(button); }, specify},
        {"AssignItemToMenu", [&] { mgr.AssignItemToMenu(nullptr, button); }, specify},
        {"NewBottomLine", [&] { mgr.NewBottomLine(nullptr); }, specify},
        {"AddMenuItemTitle", [&] { mgr.AddMenuItemTitle(QStringLiteral("T")); }, specify},
        {"AddButtonToMenu", [&] { mgr.AddButtonToMenu(nullptr, &push); },
         QStringLiteral("Please assign Menu to TqvMenuMgr")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExceptionText(c.run), c.text) << c.call;
    // The list already held (none) never raises, even without a menu.
    EXPECT_EQ(ExceptionText([&] { mgr.SetImageList(nullptr); }), QStringLiteral("<none>"));
}

// Fills a bar with one button of each kind and checks which of them reach the popup. Separators,
// check buttons and foreign widgets are passed over; hidden and disabled buttons are copied along
// with their state.
TEST(GuiMenuMgr, ToolBarCopiesPlainAndDropDownButtonsOnly)
{
    QWidget window;
    TdmImageList images;
    auto *bar = new QToolBar(&window);
    QAction *open = AddButton(bar, QStringLiteral("tbnOpen"), QStringLiteral("打开"), 3);
    bar->addSeparator();
    QAction *check = AddButton(bar, QStringLiteral("tbnCheck"), QStringLiteral("勾选"), 4);
    check->setCheckable(true);
    QAction *hidden = AddButton(bar, QStringLiteral("tbnHidden"), QStringLiteral("隐藏"), 5);
    hidden->setVisible(false);
    QAction *disabled = AddButton(bar, QStringLiteral("tbnOff"), QStringLiteral("禁用"), 6);
    disabled->setEnabled(false);
    QAction *emptyDrop = AddButton(bar, QStringLiteral("tbnEmpty"), QStringLiteral("空下拉"), 7);
    emptyDrop->setMenu(new QMenu(&window)); // a drop-down menu without items still counts as one
    QAction *noDrop = AddButton(bar, QStringLiteral("tbnDrop"), QStringLiteral("下拉"), 8);
    auto *dropMenu = new QMenu(&window);
    dropMenu->addAction(QStringLiteral("甲"));
    QMenu *nested = dropMenu->addMenu(QStringLiteral("乙"));
    nested->addAction(QStringLiteral("丙"));
    noDrop->setMenu(dropMenu);
    // A widget that is no tool button still takes a place in actions(), where its style is
    // tbsNone.
    bar->addWidget(new QPushButton(QStringLiteral("foreign")));
    // Confirms how the buttons are classed first, since the choice of what to copy rests on it.
    ASSERT_EQ(ToolButtonStyleOf(open), tbsButton);
    ASSERT_EQ(ToolButtonStyleOf(check), tbsCheck);
    ASSERT_EQ(ToolButtonStyleOf(noDrop), tbsDropDown);
    ASSERT_EQ(ToolButtonStyleOf(bar->actions()[1]), tbsSeparator);
    ASSERT_EQ(ToolButtonStyleOf(bar->actions().last()), tbsNone);

    QMenu popup;
    TqvMenuMgr mgr(&window);
    mgr.SetMenu(&popup);
    mgr.SetImageList(images.ImageListMenu16);
    EXPECT_EQ(MenuImages(&popup), images.ImageListMenu16);
    // The result counts the bar's entries, not the copies: there are 8, of which the separator,
    // the check button and the foreign widget are left out, so 5 items appear.
    EXPECT_EQ(mgr.AddToolBarToMenu(&window, bar, true), bar->actions().size());

    const QList<QAction *> items = popup.actions();
    ASSERT_EQ(items.size(), 5);
    // In the order of the bar. The empty drop-down is copied as an item with 0 sub-items, the
    // filled one with 2.
    const struct {
        QString caption;
        int image;
        bool enabled, visible;
        int subItems;
    } expected[] = {
        {QStringLiteral("打开"), 3, true, true, 0},  {QStringLiteral("隐藏"), 5, true, false, 0},
        {QStringLiteral("禁用"), 6, false, true, 0}, {QStringLiteral("空下拉"), 7, true, true, 0},
        {QStringLiteral("下拉"), 8, true, true, 2},
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i]->text(), expected[i].caption);
        EXPECT_EQ(ImageIndexOf(items[i]), expected[i].image);
        if (expected[i].visible) { // Qt counts a hidden action as disabled
            EXPECT_EQ(items[i]->isEnabled(), expected[i].enabled);
        }
        EXPECT_EQ(items[i]->isVisible(), expected[i].visible);
        EXPECT_EQ(SubItems(items[i]).size(), expected[i].subItems);
        EXPECT_EQ(MenuItemDrawer(items[i]), &mgr);
        EXPECT_TRUE(items[i]->objectName().isEmpty()); // the name stays with the button
    }
    const QList<QAction *> dropItems = SubItems(items[4]);
    EXPECT_EQ(dropItems[0]->text(), QStringLiteral("甲"));
    // Drop-down menus are copied to full depth: the nested menu arrives with its single item.
    EXPECT_EQ(SubItems(dropItems[1]).size(), 1);
    EXPECT_EQ(SubItems(dropItems[1])[0]->text(), QStringLiteral("丙"));
    EXPECT_EQ(MenuItemDrawer(SubItems(dropItems[1])[0]), &mgr);
    // For an item two levels down the result is the popup at the top, not the submenu that holds
    // it.
    EXPECT_EQ(MenuOfItem(SubItems(dropItems[1])[0]), &popup);
}

// The last argument of AddToolBarToMenu decides between clearing the menu first (true) and
// appending to it (false).
TEST(GuiMenuMgr, ClearFreesThePreviousItemsAndAppendOtherwise)
{
    QWidget window;
    auto *bar = new QToolBar(&window);
    AddButton(bar, QStringLiteral("tbnA"), QStringLiteral("A"), 1);
    QAction *drop = AddButton(bar, QStringLiteral("tbnB"), QStringLiteral("B"), 2);
    drop->setMenu(new QMenu(&window));
    drop->menu()->addAction(QStringLiteral("子项"));
    QMenu popup;
    TqvMenuMgr mgr(&window);
    mgr.SetMenu(&popup);
    mgr.AddToolBarToMenu(&window, bar, true);
    // Guarded pointers to the first copies; they turn null once the objects are deleted, which
    // shows that clearing frees them and does not merely take them out of the menu.
    QPointer<QAction> first = popup.actions()[0];
    QPointer<QMenu> copiedDropDown = popup.actions()[1]->menu();
    ASSERT_FALSE(copiedDropDown.isNull());
    mgr.NewBottomLine(&window);
    mgr.AddToolBarToMenu(&window, bar, false);
    // Two copies, the line and two more copies make 5, with the line at index 2. The clearing call
    // after this removes the line too and leaves 2.
    EXPECT_EQ(popup.actions().size(), 5);
    EXPECT_TRUE(popup.actions()[2]->isSeparator());
    mgr.AddToolBarToMenu(&window, bar, true);
    EXPECT_EQ(popup.actions().size(), 2);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(copiedDropDown.isNull()); // the copied drop-down menu goes with its item
}

TEST(GuiMenuMgr, CopiedButtonRunsTheButtonHandlerWithTheItemAsSender)
{
    QWidget window;
    auto *bar = new QToolBar(&window);
    QAction *withHandler = AddButton(bar, QStringLiteral("tbnA"), QStringLiteral("A"), 1);
    QAction *connected = AddButton(bar, QStringLiteral("tbnB"), QStringLiteral("B"), 2);
    QObject *sender = nullptr;
    // A handler set through SetOnClick is told its sender, so it can be checked that this is the
    // copied item and not the button.
    SetOnClick(withHandler, [&](QObject *s) { sender = s; });
    int triggered = 0;
    // This button has no such handler, only a connected signal; the copy has to trigger the
    // original action to reach it.
    QObject::connect(connected, &QAction::triggered, [&] { ++triggered; });
    auto *push = new QPushButton(QStringLiteral("确定"), &window);
    SetImageIndex(push, 45);
    QObject *pushSender = nullptr;
    SetOnClick(push, [&](QObject *s) { pushSender = s; });
    auto *speed = new QToolButton(&window);
    speed->setText(QStringLiteral("速"));
    // The speed button has an icon but no image index, so its copy must carry the icon itself.
    // Only the presence of the pixmap matters, not its content.
    speed->setIcon(QIcon(QPixmap(16, 16)));
    int speedClicks = 0;
    QObject::connect(speed, &QToolButton::clicked, [&] { ++speedClicks; });

    QMenu popup;
    TqvMenuMgr mgr(&window);
    mgr.SetMenu(&popup);
    QAction *item = mgr.AddToolButtonToMenu(&window, withHandler);
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_EQ(sender, item);
    mgr.AddToolButtonToMenu(&window, connected)->trigger();
    EXPECT_EQ(triggered, 1);
    mgr.AddButtonToMenu(&window, push);
    popup.actions().last()->trigger();
    EXPECT_EQ(pushSender, popup.actions().last());
    EXPECT_EQ(ImageIndexOf(popup.actions().last()), 45);
    mgr.AddSpeedButtonToMenu(&window, speed);
    EXPECT_FALSE(popup.actions().last()->icon().isNull());
    popup.actions().last()->trigger();
    EXPECT_EQ(speedClicks, 1);
    // Only push buttons go through AddButtonToMenu.
    const qsizetype count = popup.actions().size();
    // A QToolButton is not a QPushButton, so the call adds nothing and raises nothing.
    mgr.AddButtonToMenu(&window, speed);
    EXPECT_EQ(popup.actions().size(), count);
}

// Copies of main-menu items do not run their source. They post a command number to the main
// window, which can find the original through FindItemByCommand.
TEST(GuiMenuMgr, MainMenuCopiesPostTheCommandToTheMainWindow)
{
    CommandWindow main;
    QMenuBar *menuBar = main.menuBar();
    QMenu *help = menuBar->addMenu(QStringLiteral("帮助(&H)"));
    help->menuAction()->setObjectName(QStringLiteral("NHelp"));
    QAction *about = help->addAction(QStringLiteral("关于系统(&A)"));
    about->setObjectName(QStringLiteral("NAbout"));
    SetImageIndex(about, 12);
    about->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    int aboutRuns = 0;
    QObject::connect(about, &QAction::triggered, [&] { ++aboutRuns; });
    QMenu *backup = help->addMenu(QStringLiteral("数据备份及恢复(&R)"));
    QAction *backupData = backup->addAction(QStringLiteral("数据备份(&B)"));
    backupData->setObjectName(QStringLiteral("NBackupData"));
    QAction *restore = backup->addAction(QStringLiteral("数据恢复(&H)"));
    restore->setEnabled(false);

    QMenu popup;
    TqvMenuMgr mgr(&main);
    mgr.SetMenu(&popup);
    // The result is the number of sub-items copied along: 0 for a plain entry, 2 for the backup
    // menu.
    EXPECT_EQ(mgr.AssignItemToMenu(&main, about), 0);
    EXPECT_EQ(mgr.AssignItemToMenu(&main, backup->menuAction()), 2);
    const QList<QAction *> items = popup.actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), about->text());
    EXPECT_EQ(items[0]->shortcut(), about->shortcut());
    EXPECT_EQ(ImageIndexOf(items[0]), 12);
    // A copy of a main-menu item remembers its original, unlike a copy of a popup item.
    EXPECT_EQ(SourceItemOf(items[0]), about);
    EXPECT_FALSE(OnClickOf(items[1])); // an item with sub-items has no click handler
    ASSERT_EQ(SubItems(items[1]).size(), 2);
    EXPECT_FALSE(SubItems(items[1])[1]->isEnabled());

    items[0]->trigger();
    SubItems(items[1])[0]->trigger();
    EXPECT_EQ(aboutRuns, 0); // nothing runs before the window has the command
    EXPECT_TRUE(main.commands.isEmpty());
    // Delivers the posted events; until then the window's list is empty.
    uitest::Pump();
    ASSERT_EQ(main.commands.size(), 2);
    // Each number leads back to the item it was made from, also for one inside a submenu. It has
    // to fit in 16 bits and differ between items.
    EXPECT_EQ(FindItemByCommand(menuBar, static_cast<int>(main.commands[0])), about);
    EXPECT_EQ(FindItemByCommand(menuBar, static_cast<int>(main.commands[1])), backupData);
    EXPECT_LE(main.commands[0], 0xFFFFu);
    EXPECT_NE(main.commands[0], main.commands[1]);
}

// The source sits in a popup and not in a menu bar, so there is no command to post: its handler
// runs at once, with the copy as sender, and SourceItemOf gives null.
TEST(GuiMenuMgr, CopiesOfPopupItemsRunTheirSourceDirectly)
{
    QWidget window;
    QMenu source;
    QAction *a = source.addAction(QStringLiteral("来源"));
    QObject *sender = nullptr;
    SetOnClick(a, [&](QObject *s) { sender = s; });
    QMenu popup;
    TqvMenuMgr mgr(&window);
    mgr.SetMenu(&popup);
    mgr.AssignItemToMenu(&window, a);
    popup.actions()[0]->trigger();
    EXPECT_EQ(sender, popup.actions()[0]);
    EXPECT_EQ(SourceItemOf(popup.actions()[0]), nullptr);
}

TEST(GuiMenuMgr, TitlesLinesAndAdoptedItems)
{
    QWidget window;
    QMenu popup;
    QAction *preTitle = popup.addAction(QStringLiteral("旧标题"));
    // Tag 1 marks an item as a title; it has to be set before SetMenu goes through the items.
    SetMenuItemTag(preTitle, 1);
    TqvMenuMgr mgr(&window);
    mgr.SetMenu(&popup);
    EXPECT_FALSE(preTitle->isEnabled()); // a title among the items is disabled at SetMenu
    EXPECT_EQ(MenuItemDrawer(preTitle), &mgr);

    // The menu already managed is not walked again.
    QAction *direct = popup.addAction(QStringLiteral("直接加入"));
    mgr.SetMenu(&popup);
    // Items added straight to the QMenu are not noticed by the manager; AddSrcItemToMenu or
    // SetItemDrawEvent has to hook them up.
    EXPECT_EQ(MenuItemDrawer(direct), nullptr);
    EXPECT_EQ(mgr.AddSrcItemToMenu(direct), 1); // already listed: its index
    QAction *loose = new QAction(QStringLiteral("外来"), &popup);
    EXPECT_EQ(mgr.AddSrcItemToMenu(loose), 0); // appended: its sub-item count
    EXPECT_EQ(MenuItemDrawer(loose), &mgr);

    QMenu empty;
    mgr.SetMenu(&empty);
    // A line is added to an empty menu as well, and a second one right after the first; lines are
    // not merged.
    mgr.NewBottomLine(&window);
    ASSERT_EQ(empty.actions().size(), 1);
    EXPECT_TRUE(empty.actions()[0]->isSeparator());
    mgr.NewBottomLine(&window);
    EXPECT_EQ(empty.actions().size(), 2);
    mgr.AddMenuItemTitle(QStringLiteral("批量设置↓"));
    QAction *title = empty.actions().last();
    EXPECT_EQ(MenuItemTag(title), 1);
    EXPECT_FALSE(title->isEnabled());
    EXPECT_FALSE(OnClickOf(title));
    EXPECT_EQ(MenuItemDrawer(title), &mgr);
    // Items of the previous menu keep the drawing.
    EXPECT_EQ(MenuItemDrawer(loose), &mgr);

    // Takes the drawer off the items of the current menu and puts it back, so the setting can be
    // switched after the menu is filled.
    mgr.SetOwnerDraw(false);
    EXPECT_EQ(MenuItemDrawer(title), nullptr);
    mgr.SetOwnerDraw(true);
    EXPECT_EQ(MenuItemDrawer(title), &mgr);
}

TEST(GuiMenuMgr, MeasuresWithTheIconWidthFromTheFirstPopup)
{
    QMainWindow main;
    QMenu *sys = main.menuBar()->addMenu(QStringLiteral("系统管理(&S)"));
    QAction *quit = sys->addAction(QStringLiteral("退出系统(&Q)"));
    quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    TdmImageList images;
    // The images must be set on the bar before the manager is built, because its constructor takes
    // over the bar's list.
    SetMenuImages(main.menuBar(), images.ImageListMenu16);
    TqvMenuMgr mgr(main.menuBar(), &main);
    EXPECT_EQ(mgr.ImageList(), images.ImageListMenu16);
    const QFont font = main.font();
    const QFontMetrics fm(font);
    int width = 0, height = 0;
    mgr.MeasureMenuItem(sys->menuAction(), font, width, height);
    // An entry on the bar is as wide as its title plus 2. The ampersand of the mnemonic is
    // counted, as title() still contains it. The height is at least 20 and grows with a larger
    // font.
    EXPECT_EQ(width, fm.horizontalAdvance(sys->title()) + 2);
    EXPECT_EQ(height, std::max(20, fm.height()));
    const QString shortcut = quit->shortcut().toString(QKeySequence::NativeText);
    mgr.MeasureMenuItem(quit, font, width, height);
    // Inside a popup the width is caption and shortcut joined without a gap, plus 16 + 30 = 46.
    // The shortcut is measured in its native spelling, so both sides must use the same format.
    EXPECT_EQ(width, fm.horizontalAdvance(quit->text() + shortcut) + 16 + 30);

    // The drawn menu is as wide as measured (plus the frame) at its first showing.
    sys->popup(QPoint(10, 10));
    ASSERT_TRUE(uitest::WaitFor([&] { return sys->isVisible(); }));
    EXPECT_GE(sys->width(), fm.horizontalAdvance(quit->text() + shortcut) + 16 + 30);
    sys->hide();

    QAction *separator = sys->addSeparator();
    // The line was added after the manager took over the menu, so it has to be hooked up by hand.
    mgr.SetItemDrawEvent(separator);
    // 7 lies below the minimum of 20 for text items, so a separator treated like one of them would
    // be noticed.
    height = 7;
    mgr.MeasureMenuItem(separator, font, width, height);
    EXPECT_EQ(height, 7); // a separator keeps the proposed height
}

TEST(GuiMenuMgr, DrawsColumnsSelectionTitlesAndLines)
{
    TdmImageList images;
    QMenu popup;
    TqvMenuMgr mgr(nullptr);
    mgr.SetMenu(&popup);
    mgr.SetImageList(images.ImageListMenu16);
    QAction *plain = popup.addAction(QStringLiteral("普通"));
    SetImageIndex(plain, 45);
    QAction *off = popup.addAction(QStringLiteral("禁用"));
    SetImageIndex(off, 45);
    off->setEnabled(false);
    // The item is in the menu already, so this does not add it again; it only gives it the
    // manager's drawing.
    mgr.AddSrcItemToMenu(plain);
    mgr.AddMenuItemTitle(QStringLiteral("功能菜单↓"));
    mgr.NewBottomLine(nullptr);
    // The popup now holds the plain item, the disabled one, the title and the line, in this order.
    QAction *title = popup.actions()[2];
    QAction *line = popup.actions()[3];

    const QRect r(0, 0, 160, 20);
    // Paints one entry into an image of its own, with the state given by the caller, so no menu
    // has to be open. Magenta shows up as a wrong colour wherever the drawing leaves a pixel
    // untouched.
    auto draw = [&](QAction *item, TqvOwnerDrawState state) {
        QImage img(r.size(), QImage::Format_RGB32);
        img.fill(Qt::magenta);
        QPainter p(&img);
        p.setFont(popup.font());
        mgr.AdvancedDrawMenuItem(item, p, r, state);
        return img;
    };
    const QColor btnFace = ColorToQColor(clBtnFace);
    QImage img = draw(plain, 0);
    // Pixel (1, 19) lies left of the image, which starts at x = 2, and below its 16 rows; x = 150
    // is well to the right of the short caption. Both therefore show bare background.
    EXPECT_EQ(QColor(img.pixel(1, 19)), btnFace);                // icon column
    EXPECT_EQ(QColor(img.pixel(150, 2)), QColor(240, 240, 240)); // text area
    // The image at the icon rectangle's top-left corner (left + 2).
    const QImage icon = images.ImageListMenu16->Image(45);
    // Looks for one fully opaque icon pixel that appears unchanged at its shifted place.
    // Translucent pixels are skipped because they blend with the background, and a single match is
    // enough.
    bool sawIcon = false;
    for (int y = 0; y < 16 && !sawIcon; ++y)
        for (int x = 0; x < 16 && !sawIcon; ++x)
            if (qAlpha(icon.pixel(x, y)) == 255)
                sawIcon = QColor(img.pixel(2 + x, y)) == QColor(icon.pixel(x, y));
    EXPECT_TRUE(sawIcon);

    img = draw(plain, odSelected);
    EXPECT_EQ(QColor(img.pixel(150, 10)), QColor(170, 180, 200));      // selection band
    EXPECT_EQ(QColor(img.pixel(2, 0)), ColorToQColor(clBtnHighlight)); // raised frame around the image

    img = draw(off, odSelected); // a disabled item is not highlighted; its image stays in colour
    EXPECT_EQ(QColor(img.pixel(150, 10)), QColor(240, 240, 240));
    // Also asks for a pixel whose red and green differ: a grey version of the image has equal
    // channels and could not match it.
    bool colourIcon = false;
    for (int y = 0; y < 16 && !colourIcon; ++y)
        for (int x = 0; x < 16 && !colourIcon; ++x)
            if (qAlpha(icon.pixel(x, y)) == 255 && qRed(icon.pixel(x, y)) != qGreen(icon.pixel(x, y)))
                colourIcon = QColor(img.pixel(2 + x, y)) == QColor(icon.pixel(x, y));
    EXPECT_TRUE(colourIcon);

    img = draw(title, odSelected); // titles are never highlighted
    // The band begins between the two samples: x = 8 still has the face colour and x = 10 already
    // the title colour.
    EXPECT_EQ(QColor(img.pixel(150, 10)), QColor(0, 128, 128));
    EXPECT_EQ(QColor(img.pixel(10, 10)), QColor(0, 128, 128)); // the band reaches into the icon column
    EXPECT_EQ(QColor(img.pixel(8, 10)), ColorToQColor(clBtnFace));

    img = draw(line, 0);
    // The line runs through the middle of the 20-pixel row; at y = 5 there is only the usual text
    // background.
    EXPECT_EQ(QColor(img.pixel(100, 10)), QColor(215, 215, 215));
    EXPECT_EQ(QColor(img.pixel(100, 5)), QColor(240, 240, 240));
}

TEST(GuiMenuMgr, RendersThePopupAndTheMenuBar)
{
    TdmImageList images;
    QMainWindow main;
    main.resize(420, 260);
    QMenuBar *bar = main.menuBar();
    SetMenuImages(bar, images.ImageListMenu16);
    QMenu *sys = bar->addMenu(QStringLiteral("系统管理(&S)"));
    bar->addMenu(QStringLiteral("查询统计(&C)"));
    bar->addMenu(QStringLiteral("帮助(&H)"));
    QAction *backup = sys->addAction(QStringLiteral("数据备份(&B)"));
    SetImageIndex(backup, 45);
    QAction *quit = sys->addAction(QStringLiteral("退出系统(&Q)"));
    quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    SetImageIndex(quit, 42);
    TqvMenuMgr barMgr(bar, &main);
    main.setCentralWidget(new QWidget);
    main.show();
    // Making the entry active also opens its menu, which is hidden again so that only the bar is
    // drawn.
    bar->setActiveAction(sys->menuAction());
    sys->hide();
    uitest::Snapshot(bar, QStringLiteral("menumgr_bar"));
    const QImage barImage = uitest::Render(bar);
    // Three pixels from the right end, beyond the last entry, the empty part of the bar must have
    // the face colour too.
    EXPECT_EQ(QColor(barImage.pixel(bar->width() - 3, bar->height() / 2)), ColorToQColor(clBtnFace));
    // A hot bar item: the text-area colour in a raised frame.
    const QRect itemRect = bar->actionGeometry(sys->menuAction());
    // Hovering is simulated by passing the state to the drawing call. A raised frame is light at
    // the top left corner and dark at the bottom right, and (2, 2) is just inside it.
    QImage hot(itemRect.size(), QImage::Format_RGB32);
    {
        QPainter p(&hot);
        p.setFont(bar->font());
        barMgr.AdvancedDrawMenuItem(sys->menuAction(), p, QRect(QPoint(0, 0), itemRect.size()), odHotLight);
    }
    EXPECT_EQ(QColor(hot.pixel(0, 0)), ColorToQColor(clBtnHighlight));
    EXPECT_EQ(QColor(hot.pixel(hot.width() - 1, hot.height() - 1)), ColorToQColor(clBtnShadow));
    EXPECT_EQ(QColor(hot.pixel(2, 2)), QColor(240, 240, 240));

    QWidget window;
    auto *tools = new QToolBar(&window);
    QAction *add = AddButton(tools, QStringLiteral("tbnAdd"), QStringLiteral("增加"), 3);
    AddButton(tools, QStringLiteral("tbnEdit"), QStringLiteral("修改"), 5);
    AddButton(tools, QStringLiteral("tbnDel"), QStringLiteral("删除"), 42)->setEnabled(false);
    (void)add;
    QMenu popup;
    TqvMenuMgr mgr(&window);
    mgr.SetMenu(&popup);
    mgr.SetImageList(images.ImageListMenu16);
    // Gives the rows title, line, three buttons, line and the quit item, so index 0 is the title
    // and index 3 the second button.
    mgr.AddMenuItemTitle(QStringLiteral("功能菜单↓"));
    mgr.NewBottomLine(&window);
    mgr.AddToolBarToMenu(&window, tools, false);
    mgr.NewBottomLine(&window);
    mgr.AssignItemToMenu(&window, quit);
    popup.popup(QPoint(20, 20));
    ASSERT_TRUE(uitest::WaitFor([&] { return popup.isVisible(); }));
    // Selects the row without a mouse; the pump afterwards lets the repaint happen before the
    // picture is taken.
    popup.setActiveAction(popup.actions()[3]);
    uitest::Pump();
    uitest::Snapshot(&popup, QStringLiteral("menumgr_popup"));
    const QImage img = uitest::Render(&popup);
    const QRect selected = popup.actionGeometry(popup.actions()[3]);
    // Sampled four pixels from the right edge at half height, clear of the caption, so only the
    // band's colour is read.
    EXPECT_EQ(QColor(img.pixel(selected.right() - 4, selected.center().y())), QColor(170, 180, 200));
    const QRect titleRect = popup.actionGeometry(popup.actions()[0]);
    EXPECT_EQ(QColor(img.pixel(titleRect.right() - 4, titleRect.center().y())), QColor(0, 128, 128));
    popup.hide();
}
