/*
 * Checks the tray icon: its images, the notify data with its text limits, and its reactions to
 * balloon, session, taskbar and mouse messages. No real notification area is needed, because the
 * tests hand messages straight to the icon's window procedure and read the state it keeps. A small
 * main window with two named menu items serves as owner and records the commands that the copies
 * in the tray menu send back to it.
 */
#include "tests/ui/UiTestSupport.h"
#include "ui/Udmimagelist.h"
#include "ui/Uqvmenumgr.h"
#include "ui/Uqvtrayicon.h"

#include <QAction>
#include <QCursor>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

namespace {

class TrayMainWindow : public QMainWindow {
public:
    QList<quintptr> commands;
    QAction *about = nullptr;
    QAction *changeOperator = nullptr;

    TrayMainWindow()
    {
        QMenu *sys = menuBar()->addMenu(QStringLiteral("系统管理(&S)"));
        changeOperator = sys->addAction(QStringLiteral("更换操作员(&G)"));
        changeOperator->setObjectName(QStringLiteral("NChangeCZY"));
        QMenu *help = menuBar()->addMenu(QStringLiteral("帮助(&H)"));
        about = help->addAction(QStringLiteral("关于系统(&A)"));
        about->setObjectName(QStringLiteral("NAbout"));
        setCentralWidget(new QWidget);
        resize(300, 200);
    }

protected:
    bool event(QEvent *e) override
    {
        // Commands are recorded and end here; the other events take the normal way, without which
        // the window would not work.
        if (e->type() == QvCommandEvent) {
            commands.append(static_cast<TqvCommandEvent *>(e)->WParam);
            return true;
        }
        return QMainWindow::event(e);
    }
};

} // namespace

TEST(GuiTrayIcon, IconNeedsTheTrayImages)
{
    TrayMainWindow main;
    TqvTrayIcon tray(&main);
    // Caught by hand instead of with EXPECT_THROW so that the message can be compared, including
    // the space at its end.
    try {
        tray.SetIconIndex(0);
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TqvTrayIcon::TrayImages is not assigned "));
    }
    TdmImageList images;
    // With an image list assigned, the same call that threw before must succeed.
    tray.SetTrayImages(images.ImageListMenu16);
    tray.SetIconIndex(0);
    EXPECT_EQ(tray.IconIndex(), 0);
    EXPECT_FALSE(tray.Icon().isNull());
    EXPECT_FALSE(tray.NotifyData().hIcon.isNull());
    EXPECT_FALSE(tray.IsAdded()); // the area learns of it at the next add or modify
}

TEST(GuiTrayIcon, NotifyDataAndTextLimits)
{
    TrayMainWindow main;
    TdmImageList images;
    TqvTrayIcon tray(&main);
    tray.SetTrayImages(images.ImageListMenu16);
    tray.SetIconIndex(0);
    // Kept as a reference on purpose: the checks in the loop read through it what each later add
    // or modify has stored.
    const TqvNotifyIconData &nid = tray.NotifyData();
    EXPECT_EQ(nid.uCallbackMessage, 1124);
    EXPECT_EQ(nid.uTimeout, 5000);
    EXPECT_EQ(nid.uFlags, 0x17u);
    EXPECT_EQ(nid.dwInfoFlags, 1u);
    EXPECT_NE(nid.uID, 0u);

    // The limits are 127 characters for the tip, 255 for the info and 63 for the title, which is
    // cut from the tip. In the third row the tip keeps all 64, the info loses one of 256 and the
    // title one of 64.
    const struct {
        int tip, info;
        int keptTip, keptInfo, keptTitle;
    } cases[] = {
        {10, 20, 10, 20, 10},     {63, 255, 63, 255, 63},    {64, 256, 64, 255, 63},
        {127, 300, 127, 255, 63}, {200, 1000, 127, 255, 63},
    };
    for (const auto &c : cases) {
        const QString tip(c.tip, QChar(u'酒')), info(c.info, QChar(u'店'));
        tray.AddIcon(tip, info);
        EXPECT_EQ(nid.szTip, tip.left(c.keptTip)) << c.tip;
        EXPECT_EQ(nid.szInfo, info.left(c.keptInfo)) << c.info;
        EXPECT_EQ(nid.szInfoTitle, tip.left(c.keptTitle)) << c.tip;
        // Modifying must cut the texts at the same limits as adding.
        tray.ModifyIcon(tip, info);
        EXPECT_EQ(nid.szTip.size(), c.keptTip);
        EXPECT_EQ(nid.szInfo.size(), c.keptInfo);
        EXPECT_EQ(nid.szInfoTitle.size(), c.keptTitle);
    }
    EXPECT_TRUE(tray.IsAdded());
    EXPECT_EQ(tray.SystemTrayIcon()->toolTip(), nid.szTip); // also where there is no notification area
}

TEST(GuiTrayIcon, BalloonsStopAfterTheFirstTimesOut)
{
    TrayMainWindow main;
    TdmImageList images;
    TqvTrayIcon tray(&main);
    tray.SetTrayImages(images.ImageListMenu16);
    tray.SetIconIndex(0);
    tray.AddIcon(QStringLiteral("酒店管理系统"), QStringLiteral("系统启动运行."));
    EXPECT_TRUE(tray.NotifyData().uFlags & NIF_INFO);
    // Another icon's notification changes nothing.
    tray.TrayWndProc(WM_QV_TRAYICON, tray.NotifyData().uID + 1, qvNinBalloonTimeout);
    EXPECT_TRUE(tray.NotifyData().uFlags & NIF_INFO);
    tray.TrayWndProc(WM_QV_TRAYICON, tray.NotifyData().uID, qvNinBalloonTimeout);
    EXPECT_FALSE(tray.NotifyData().uFlags & NIF_INFO);
    // Once a balloon has timed out, new info text does not bring the flag back, but the tip is
    // still updated.
    tray.ModifyIcon(QStringLiteral("酒店管理系统"), QStringLiteral("退出系统"));
    EXPECT_FALSE(tray.NotifyData().uFlags & NIF_INFO);
    EXPECT_EQ(tray.NotifyData().szTip, QStringLiteral("酒店管理系统"));
}

TEST(GuiTrayIcon, SessionAndTaskbarMessages)
{
    TrayMainWindow main;
    TdmImageList images;
    TqvTrayIcon tray(&main);
    tray.SetTrayImages(images.ImageListMenu16);
    tray.SetIconIndex(0);
    tray.AddIcon(QStringLiteral("酒店管理系统"), QString());
    // The query is answered with 1 and leaves the icon alone; only the actual end of the session
    // removes it.
    EXPECT_EQ(tray.TrayWndProc(qvWmQueryEndSession, 0, 0), 1);
    EXPECT_TRUE(tray.IsAdded());
    EXPECT_EQ(tray.TrayWndProc(qvWmEndSession, 1, 0), 1);
    EXPECT_FALSE(tray.IsAdded());
    // The end of the session has removed the icon, so it is added again before the taskbar message
    // is tried.
    tray.AddIcon(QStringLiteral("酒店管理系统"), QString());
    // A new taskbar has lost its icons, so ours must be added again with the tip it had.
    EXPECT_EQ(tray.TrayWndProc(TqvTrayIcon::TaskbarCreatedMessage(), 0, 0), 0);
    EXPECT_TRUE(tray.IsAdded());
    EXPECT_EQ(tray.NotifyData().szTip, QStringLiteral("酒店管理系统"));
}

TEST(GuiTrayIcon, LeftClickRestoresTheMainWindow)
{
    TrayMainWindow main;
    TqvTrayIcon tray(&main);
    main.showMinimized();
    uitest::Pump();
    // The first click takes the whole way through the window procedure for a minimised window; the
    // second calls the notification step directly for a hidden one.
    tray.TrayWndProc(WM_QV_TRAYICON, tray.NotifyData().uID, qvWmLButtonUp);
    EXPECT_FALSE(main.isMinimized());
    EXPECT_TRUE(main.isVisible());
    main.hide(); // minimised to the tray
    tray.TrayNotify(qvWmLButtonUp);
    EXPECT_TRUE(main.isVisible());
}

TEST(GuiTrayIcon, RightClickOpensTheOwnerDrawnMenuWhoseCopiesGoToTheMainWindow)
{
    TrayMainWindow main;
    main.show();
    TdmImageList images;
    // Set on the original item before it is copied into the tray menu.
    SetImageIndex(main.about, 12);
    TqvTrayIcon tray(&main);
    tray.SetTrayImages(images.ImageListMenu16);
    tray.SetIconIndex(0);
    tray.MenuMgr()->SetImageList(images.ImageListMenu16);
    // The order of these calls is the order in the menu: the copy of about, a line, the copy of
    // changeOperator, three entries in all.
    tray.MenuMgr()->AssignItemToMenu(&main, main.about);
    tray.MenuMgr()->NewBottomLine(&main);
    tray.MenuMgr()->AssignItemToMenu(&main, main.changeOperator);
    tray.AddIcon(QStringLiteral("酒店管理系统"), QStringLiteral("系统启动运行."));
    QMenu *menu = tray.PopupMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 3);
    for (QAction *item : menu->actions())
        EXPECT_EQ(MenuItemDrawer(item), tray.MenuMgr());

    // The menu is expected to open at the cursor; the check allows two pixels of difference.
    QCursor::setPos(QPoint(200, 150));
    tray.TrayWndProc(WM_QV_TRAYICON, tray.NotifyData().uID, qvWmRButtonUp);
    ASSERT_TRUE(uitest::WaitFor([&] { return menu->isVisible(); }));
    EXPECT_LE((menu->pos() - QPoint(200, 150)).manhattanLength(), 2);
    uitest::Snapshot(menu, QStringLiteral("trayicon_menu"));
    // Entry 2 is the copy of changeOperator, after the first item at 0 and the line at 1.
    menu->actions()[2]->trigger();
    menu->hide();
    uitest::Pump();
    ASSERT_EQ(main.commands.size(), 1);
    // The recorded number must lead back to the original item in the menu bar, not to the copy in
    // the tray menu.
    EXPECT_EQ(FindItemByCommand(main.menuBar(), static_cast<int>(main.commands[0])), main.changeOperator);
}

TEST(GuiTrayIcon, MenuDestroyedElsewhereIsForgotten)
{
    TrayMainWindow main;
    // Held by pointer so that the tray can be destroyed at a chosen point, while the main window
    // still exists.
    auto tray = std::make_unique<TqvTrayIcon>(&main);
    // Both the tray and its menu manager hold this menu, so both must drop their pointers when it
    // is deleted from outside.
    delete tray->PopupMenu();
    EXPECT_EQ(tray->PopupMenu(), nullptr);
    EXPECT_EQ(tray->MenuMgr()->m_Menu, nullptr);
    tray->TrayNotify(qvWmRButtonUp); // nothing to show, nothing breaks
    // The destructor has to cope with the menu being gone already.
    tray.reset();
}
