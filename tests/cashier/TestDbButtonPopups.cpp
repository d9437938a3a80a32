// The pop-up menus of the cashier's grids: a right click on the grid opens the window's menu at the click
// with a copy of each tool button shown (a separator where the bar has its lines), in the state the buttons
// have at that moment.
#include "cashier/forms/UMemberLists.h"
#include "cashier/forms/UfrmAgreementCustomer.h"
#include "cashier/forms/UfrmJddxXiaoFeiInfo.h"
#include "cashier/forms/UfrmJzChaXun.h"
#include "cashier/forms/UfrmTeamJzQuery.h"
#include "cashier/forms/Ufrmdanweizhichu.h"
#include "tests/cashier/CashierDbFixture.h"
#include "tests/frontdesk/ContextMenuProbe.h"
#include "ui/UDBGridEh.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>

// Fixture for the menu tests. ItemNames reduces an open menu to a list of object names, so a
// single comparison covers which items are shown, their order and where the separators stand.
class ButtonPopups : public CashierDbTest {
protected:
    // The menu's shown items by object name, "-" for a separator.
    static QStringList ItemNames(const QMenu *menu)
    {
        QStringList names;
        // Hidden actions are dropped before separators are looked at, so a hidden separator leaves
        // no "-" in the list either.
        for (const QAction *a : menu->actions())
            if (a->isVisible())
                names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        return names;
    }
};

TEST_P(ButtonPopups, AGridsMenuCopiesTheButtonsShownAsTheyStandWhenItOpens)
{
    // One row per window. TfrmJzChaXun has two rows because its second constructor argument
    // changes the bar: with false the menu starts at tbnChaXun, with true at tbnJzMgrChaXun.
    const struct {
        const char *window;
        // Hands back a plain new window; the loop takes ownership of it.
        std::function<QWidget *()> open;
        const char *grid;
        QStringList items;
        // Has to be one of the names in items: it is looked up among the window's buttons and
        // again among the menu's actions.
        const char *disabled; // a button disabled before the menu opens
    } cases[] = {
        {"jddx-consumption",
         [] { return new TfrmJddxXiaoFeiInfo(nullptr, false); },
         "DBGridEhRooms",
         {"tbnFindGuest", "-", "tbnTuanDuiInfo", "tbnRoomInfo", "-", "BtnReFresh", "ButtonQiTaShouFei", "tbnYaJinJiLu",
          "tbnYaJinStyle", "btnJDDXList", "tbnXiaoFeiLeiJi", "btnJzDanWei", "btnJzStyle", "tbnMingXiList",
          "tbnHuanFangJiLu", "tbnRoomList", "tbnXiaoFeiList", "tbnXiaoFeiClose"},
         "tbnRoomInfo"},
        {"checkout-records",
         [] { return new TfrmJzChaXun(nullptr, false); },
         "DBGridEh",
         {"tbnChaXun",
          "-",
          "tbnLvKeZiLiao",
          "tbnJieZhangJiLu",
          "tbnYaJinJiLu",
          "tbnHuanFangJiLu",
          "-",
          "tbnJDDX",
          "tbnJzDanWei",
          "tbnJZStyleMingXi",
          "tbnXiaoFeiMingXi",
          "tbnXiaoFeiLeiJi",
          "tbnKeFangMingXi",
          "-",
          "tbnBuZhang",
          "tbnFuKuanJiLu",
          "tbnReward",
          "-",
          "tbnJzManage",
          "tbnClose"},
         "tbnJieZhangJiLu"},
        {"checkout-records-manage",
         [] { return new TfrmJzChaXun(nullptr, true); },
         "DBGridEh",
         {"tbnJzMgrChaXun", "tbnHelp", "-", "ToolButton2", "ToolButton4", "ToolButton5", "-", "tbnModifyMemo",
          "tbnTuanDuiMemo", "-", "tbnReverse", "tbnSelectAll", "tbnModifyJzDanWei", "tbnModifyJzStyle", "tbnDelete",
          "-", "tbnJzTongJi", "ToolButton16"},
         "tbnDelete"},
        {"team-checkout-records",
         [] { return new TfrmTeamJzQuery(nullptr); },
         "DBGridEhRooms",
         {"ToolButtonTuanDuiJiLu", "tbnTuanduiInfo", "-", "ToolButtonFangJianJiLu", "tbnYaJinJiLu",
          "ToolButtonLvKeZiLiao", "tbnHuanFangJiLu", "tbnXiaoFeiMingXi", "-", "tbnChongZhang", "tbnFuKuanJiLu",
          "tbnReward", "-", "ToolButtonClose"},
         "tbnChongZhang"},
        {"expenses",
         [] { return new Tfrmdanweizhichu(nullptr); },
         "DBGridEh1",
         {"tbnRefresh", "tbnAdd", "tbnModify", "tbnDelete", "-", "tbnTongJi", "-", "tbnClose"},
         "tbnModify"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window);
        // Owned here so that the window is destroyed even when an ASSERT below leaves the test
        // early.
        std::unique_ptr<QWidget> w(c.open());
        w->resize(1200, 760);
        // Qt reports a child as not visible until its window is shown, and the menu is expected to
        // hold only the buttons shown.
        w->show();
        auto *grid = w->findChild<TDBGridEh *>(QLatin1String(c.grid));
        ASSERT_NE(grid, nullptr);
        auto *off = w->findChild<QAbstractButton *>(QLatin1String(c.disabled));
        ASSERT_NE(off, nullptr);
        off->setEnabled(false);
        QStringList shown;
        QString disabledText;
        const QPoint at(30, 20);
        // The names and the caption are copied into locals while the menu is open, so they can be
        // compared after the call has returned.
        ASSERT_TRUE(WithContextMenu(grid, at, [&](QMenu *menu) {
            EXPECT_EQ(menu->objectName(), QStringLiteral("PopupMenu1"));
            shown = ItemNames(menu);
            for (QAction *a : menu->actions())
                if (a->objectName() == QLatin1String(c.disabled))
                    disabledText = a->text() + (a->isEnabled() ? QString() : QStringLiteral("(disabled)"));
            SaveGrab(*menu, QStringLiteral("popup-%1").arg(QLatin1String(c.window)));
        }));
        EXPECT_EQ(shown, c.items);
        // Checks the copied caption and the copied state together. An item left enabled gives the
        // caption without the suffix, and a missing item leaves the text empty; both fail.
        EXPECT_EQ(disabledText, off->text() + QStringLiteral("(disabled)"));

        // The state of the moment: enabled again, the item is too.
        off->setEnabled(true);
        // Starts as false, so a second menu without the item fails as well. The same grid and
        // point are used again, which shows that the state is read at each opening and not kept
        // from the first.
        bool enabled = false;
        ASSERT_TRUE(WithContextMenu(grid, at, [&](QMenu *menu) {
            for (QAction *a : menu->actions())
                if (a->objectName() == QLatin1String(c.disabled))
                    enabled = a->isEnabled();
        }));
        EXPECT_TRUE(enabled);
        w->close();
    }
}

// The member lists (agreement customers, commission applications and audits) offer their tool bar's buttons.
TEST_P(ButtonPopups, AMemberListsGridOffersItsToolBarsButtons)
{
    TfrmAgreementCustomer form(nullptr, false);
    form.resize(1000, 600);
    form.show();
    auto *grid = form.findChild<TDBGridEh *>(QStringLiteral("DBGridEhAgreeMember"));
    ASSERT_NE(grid, nullptr);
    QStringList shown;
    ASSERT_TRUE(WithContextMenu(grid, QPoint(30, 20), [&](QMenu *menu) {
        EXPECT_EQ(menu->objectName(), QStringLiteral("PopupMenu1"));
        shown = ItemNames(menu);
        SaveGrab(*menu, QStringLiteral("popup-agreement-customers"));
    }));
    // The expected list has no "-": this menu shows no separator. The extra parentheses keep the
    // commas between the braces from splitting the macro's arguments.
    EXPECT_EQ(shown, (QStringList{"tbnRefresh", "tbnAgreePointsInfo", "tbnAdd", "tbnApply", "tbnCancel", "tbnDelete",
                                  "tbnSalesManSet", "tbnHelp", "tbnClose"}));
}

VEXO_HOTEL_DB_SUITE(ButtonPopups);
