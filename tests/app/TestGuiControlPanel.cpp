// The control panel: the menu's groups as a tree, the commands of a group as a list, commands sent to the
// main window through its right check, sub-menus entered from the list, and a rebuilt panel after closing.
#include "tests/app/AppTestSupport.h"
#include "tests/support/WindowControls.h"

#include "app/UfrmControlPanel.h"
#include "ui/Uqvmdichildmgr.h"

#include <QLabel>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTreeWidget>

using namespace apptest;

namespace {

// Drives the control panel inside a real main window and checks what it shows: the tree of menu
// groups, the command list and the caption above the list. Open builds the main window and waits
// for the panel to become active; the other helpers look the panel up again through
// FrmControlPanel() on each call, so they also work on a rebuilt panel but need one to exist. A
// test clicks a tree node to fill the list, reads it with Entries and runs a command by
// double-clicking its row, then looks at a counter or at the recorded prompts.
class GuiControlPanel : public AppFixture {
protected:
    // The returned reference is good only while this panel lives; after closing it or resetting
    // main, go through FrmControlPanel() again.
    TfrmControlPanel &Open(int edition = roGuestRoom)
    {
        MakeMain(edition);
        main->show();
        ShowControlPanel(main.get(), vexotest::Find<QMenuBar>(main, "MainMenu1"));
        // The panel's own command goes disabled once the panel is the active child. Tests that
        // compare the whole system group depend on this state.
        WaitFor([this] { return !main->MenuItem("NCtrlPanel")->isEnabled(); });
        return *FrmControlPanel();
    }
    QStringList Roots() const
    {
        QStringList names;
        for (int i = 0; i < vexotest::Find<QTreeWidget>(FrmControlPanel(), "TreeView")->topLevelItemCount(); ++i)
            names << vexotest::Find<QTreeWidget>(FrmControlPanel(), "TreeView")->topLevelItem(i)->text(0);
        return names;
    }
    QStringList Entries() const
    {
        QStringList names;
        for (int i = 0; i < vexotest::Find<TqvCommandListView>(FrmControlPanel(), "ListView")->Count(); ++i)
            names << vexotest::Find<TqvCommandListView>(FrmControlPanel(), "ListView")->Text(i);
        return names;
    }
    // Compares the full node text and gives null when no group carries it.
    QTreeWidgetItem *Root(const QString &text) const
    {
        for (int i = 0; i < vexotest::Find<QTreeWidget>(FrmControlPanel(), "TreeView")->topLevelItemCount(); ++i)
            if (vexotest::Find<QTreeWidget>(FrmControlPanel(), "TreeView")->topLevelItem(i)->text(0) == text)
                return vexotest::Find<QTreeWidget>(FrmControlPanel(), "TreeView")->topLevelItem(i);
        return nullptr;
    }
    void ClickNode(QTreeWidgetItem *node)
    {
        vexotest::ClickItem(vexotest::Find<QTreeWidget>(FrmControlPanel(), "TreeView"), node);
    }
    // Must stay void, because ASSERT_GE returns from the function it stands in. That leaves this
    // helper only; the calling test runs on.
    void DoubleClickEntry(const QString &text)
    {
        const int row = Entries().indexOf(text);
        ASSERT_GE(row, 0) << text.toStdString();
        auto *list = vexotest::Find<TqvCommandListView>(FrmControlPanel(), "ListView");
        list->Select(row);
        // The list keeps a separate view for the report style, so the click has to go to the view
        // in use; row numbers are the same as in Entries.
        QAbstractItemView *shown = list->ViewStyle() == TqvCommandListView::vsReport
                                       ? static_cast<QAbstractItemView *>(list->ReportView())
                                       : list->IconView();
        vexotest::ClickIndex(shown, shown->model()->index(row, 0), true);
    }
};

} // namespace

TEST_F(GuiControlPanel, TreeShowsTheEditionsGroupsAndTheFirstGroupsCommands)
{
    TfrmControlPanel &panel = Open(roGuestRoom);
    EXPECT_EQ(Roots(), QStringList({"系统管理", "商品管理", "会员管理", "住宿登记", "客房查询", "结帐、查询", "帮助"}));
    EXPECT_EQ(vexotest::Find<QLabel>(panel, "PanelLeftTop")->text(), "　功能选项");
    EXPECT_EQ(vexotest::Find<QLabel>(panel, "PanelRightTop")->text(), "　系统管理");
    // The group is already selected, as the caption above shows. The click fills the list again
    // now that "控制面板" is disabled.
    ClickNode(Root("系统管理"));
    // Enabled, visible items of the group, in menu order, named without their accelerators ("控制面板" is
    // disabled while the panel is the active child).
    EXPECT_EQ(Entries(), QStringList({"修改口令", "更换操作员", "数据备份及恢复", "数据库优化", "退出系统"}));
    EXPECT_EQ(vexotest::Find<TqvCommandListView>(panel, "ListView")->Hint(0), "修改当前操作员的口令");
    Snapshot(main.get(), QStringLiteral("control-panel"));

    // The panel goes with its main window, so the reference from Open is dead from here on. The
    // second edition adds two groups after the first one, nine instead of seven.
    main.reset();
    EXPECT_EQ(FrmControlPanel(), nullptr);
    Open(roCallBilling);
    EXPECT_EQ(Roots(), QStringList({"系统管理", "查询统计", "电话营业厅", "商品管理", "会员管理", "住宿登记",
                                    "客房查询", "结帐、查询", "帮助"}));
}

TEST_F(GuiControlPanel, GroupsGetTheirSubMenusAsChildNodesOnFirstClick)
{
    TfrmControlPanel &panel = Open();
    // No click is needed for this group: the panel opens with it selected, so its sub-menu node is
    // already there.
    QTreeWidgetItem *system = Root("系统管理");
    ASSERT_NE(system, nullptr);
    // The guest-room edition hides the phone users; the backup sub-menu remains.
    ASSERT_EQ(system->childCount(), 1);
    EXPECT_EQ(system->child(0)->text(0), "数据备份及恢复");

    QTreeWidgetItem *help = Root("帮助");
    // Before the first click the node shows an expander although nothing is known about its
    // children. The click finds no sub-menu under this group and takes the expander away.
    EXPECT_EQ(help->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    ClickNode(help);
    EXPECT_EQ(help->childCount(), 0);
    EXPECT_EQ(help->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    EXPECT_EQ(vexotest::Find<QLabel>(panel, "PanelRightTop")->text(), "　帮助");
    // The help pages installed beside the program make the two help commands available.
    EXPECT_EQ(Entries(), QStringList({"关于系统", "Oem设置", "系统帮助", "升级说明", "检查新版本", "操作日志"}));
}

TEST_F(GuiControlPanel, DoubleClickedSubMenuIsEnteredInListAndTree)
{
    TfrmControlPanel &panel = Open();
    int *backups = nullptr;
    auto counter = std::make_shared<int>(0);
    // Has to come before the sub-menu is entered: giving the item a command enables it, and only
    // enabled items get into the list.
    main->SetCommand("NBackupData", [counter] { ++*counter; });
    backups = counter.get();
    ClickNode(Root("系统管理"));
    DoubleClickEntry("数据备份及恢复");
    EXPECT_EQ(Entries(), QStringList({"数据备份", "数据恢复"}));
    // Entering from the list must also move the tree's current node to the sub-menu and open its
    // parent.
    ASSERT_NE(vexotest::Find<QTreeWidget>(panel, "TreeView")->currentItem(), nullptr);
    EXPECT_EQ(vexotest::Find<QTreeWidget>(panel, "TreeView")->currentItem()->text(0), "数据备份及恢复");
    EXPECT_TRUE(Root("系统管理")->isExpanded());
    // Moving through groups works with nobody logged in; running the backup command needs an
    // operator who has the right to it.
    LoginAdmin();
    DoubleClickEntry("数据备份");
    EXPECT_EQ(*backups, 1);
}

TEST_F(GuiControlPanel, CommandsGoThroughTheMainWindowsRightCheck)
{
    Open();
    auto about = std::make_shared<int>(0);
    main->SetCommand("NAbout", [about] { ++*about; });
    // An operator with an empty list of rights. The entry still shows in the list, since filling
    // it looks at the enabled state and not at rights.
    AddOperator("王五", "pw", "客房部", {});
    ASSERT_TRUE(g_LoginUser.Login("王五", "pw"));
    ClickNode(Root("帮助"));
    DoubleClickEntry("关于系统");
    EXPECT_EQ(*about, 0);
    EXPECT_TRUE(Prompt().WasTold("对不起，王五 没有 \"关于系统\" 的操作权限。"));
    // The list is not filled again after the change of operator, so the right is checked at the
    // double-click.
    LoginAdmin();
    DoubleClickEntry("关于系统");
    EXPECT_EQ(*about, 1);
}

TEST_F(GuiControlPanel, DisabledCommandsAreLeftOutWhenTheListIsFilled)
{
    Open();
    main->MenuItem("NChangeCZY")->setEnabled(false);
    ClickNode(Root("系统管理"));
    EXPECT_FALSE(Entries().contains("更换操作员"));
    main->MenuItem("NChangeCZY")->setEnabled(true);
    // Clicking the node that is already current still fills the list anew; without that the
    // enabled command would not come back.
    ClickNode(Root("系统管理"));
    EXPECT_TRUE(Entries().contains("更换操作员"));
}

TEST_F(GuiControlPanel, ClosedPanelIsRebuiltWithTheFirstGroupSelected)
{
    TfrmControlPanel &panel = Open();
    ClickNode(Root("帮助"));
    // Leaves the icon style on purpose, so that the check after rebuilding can tell a fresh panel
    // from one that kept its style.
    vexotest::Click(panel, "N3");
    EXPECT_EQ(vexotest::Find<TqvCommandListView>(panel, "ListView")->ViewStyle(), TqvCommandListView::vsReport);
    // Closing deletes the panel only once events have run. The guarded pointer turns null at that
    // moment, which is what the wait looks for.
    QPointer<TfrmControlPanel> old = &panel;
    MdiChildMgrOf(&panel)->SubWindow()->close();
    ASSERT_TRUE(WaitFor([&] { return old.isNull(); }));
    EXPECT_EQ(FrmControlPanel(), nullptr);
    // Without the panel its command can open it again.
    EXPECT_TRUE(WaitFor([&] { return main->MenuItem("NCtrlPanel")->isEnabled(); }));
    ShowControlPanel(main.get(), vexotest::Find<QMenuBar>(main, "MainMenu1"));
    ASSERT_NE(FrmControlPanel(), nullptr);
    EXPECT_EQ(vexotest::Find<QTreeWidget>(FrmControlPanel(), "TreeView")->currentItem(),
              vexotest::Find<QTreeWidget>(FrmControlPanel(), "TreeView")->topLevelItem(0));
    EXPECT_EQ(vexotest::Find<TqvCommandListView>(FrmControlPanel(), "ListView")->ViewStyle(),
              TqvCommandListView::vsIcon);
    EXPECT_EQ(vexotest::Find<QLabel>(FrmControlPanel(), "PanelRightTop")->text(), "　系统管理");
    EXPECT_EQ(Entries().value(0), "修改口令");
}

TEST_F(GuiControlPanel, ViewStylesSwitchTheList)
{
    TfrmControlPanel &panel = Open();
    vexotest::Click(panel, "N4");
    EXPECT_EQ(vexotest::Find<TqvCommandListView>(panel, "ListView")->ViewStyle(), TqvCommandListView::vsSmallIcon);
    // Three of the four styles share IconView and differ in its settings, so each is checked by
    // the property that sets it apart; the report style has a widget of its own.
    EXPECT_EQ(vexotest::Find<TqvCommandListView>(panel, "ListView")->IconView()->iconSize(), QSize(16, 16));
    vexotest::Click(panel, "N2");
    EXPECT_EQ(vexotest::Find<TqvCommandListView>(panel, "ListView")->ViewStyle(), TqvCommandListView::vsList);
    EXPECT_EQ(vexotest::Find<TqvCommandListView>(panel, "ListView")->IconView()->flow(), QListView::TopToBottom);
    vexotest::Click(panel, "N3");
    EXPECT_EQ(vexotest::Find<TqvCommandListView>(panel, "ListView")->currentWidget(),
              vexotest::Find<TqvCommandListView>(panel, "ListView")->ReportView());
    vexotest::Click(panel, "N1");
    EXPECT_EQ(vexotest::Find<TqvCommandListView>(panel, "ListView")->IconView()->viewMode(), QListView::IconMode);
    // Switching back has to undo the 16 by 16 size that the small-icon style put on the same view.
    EXPECT_EQ(vexotest::Find<TqvCommandListView>(panel, "ListView")->IconView()->iconSize(), QSize(32, 32));
}
