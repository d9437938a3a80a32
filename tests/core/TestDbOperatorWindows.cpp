// The operator set-up, the rights window, the department pick and the organisation window on SQLite and
// PostgreSQL: an operator made in a group with rights logs in with only those rights; the refusals.
#include "tests/core/CoreTestWindows.h"
#include "tests/core/TestDbCoreFixture.h"
#include "tests/support/WindowControls.h"

#include "core/UqvOperatorMgr.h"
#include "core/forms/UfrmCzyOpts.h"
#include "core/forms/UfrmCzySet.h"
#include "core/forms/UfrmSelectDept.h"
#include "core/forms/UfrmSoftClient.h"
#include "ui/Uqvelidedlabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <functional>

namespace {
using coretest::Grab;

QTreeWidgetItem *FindNode(QTreeWidget *tree, const QString &text)
{
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Where the node's tick box stands in the tree, as the style lays out a checkable entry.
QPoint TickBoxOf(QTreeWidget *tree, QTreeWidgetItem *node)
{
    QStyleOptionViewItem option;
    option.initFrom(tree);
    option.rect = tree->visualItemRect(node);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = node->text(0);
    return tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree).center();
}
} // namespace

class OperatorWindows : public CoreSchemaDbTest {
protected:
    void SetUp() override
    {
        CoreSchemaDbTest::SetUp();
        if (!dm)
            return;
        auto *sys = menu.addMenu(QStringLiteral("系统管理(&S)"));
        sys->menuAction()->setObjectName("NSysAdmin");
        auto *backup = sys->addMenu(QStringLiteral("数据备份与恢复"));
        backup->menuAction()->setObjectName("NBackAndRestore");
        backup->addAction(QStringLiteral("数据备份(&B)"))->setObjectName("NBackupData");
        backup->addAction(QStringLiteral("数据恢复(&H)"))->setObjectName("NRestoreData");
        sys->addSeparator();
        sys->addAction(QStringLiteral("操作员、操作权限设置(&C)"))->setObjectName("NOperatorSet");
    }
    QMenuBar menu;
};

TEST_P(OperatorWindows, InputChecksAndClashesAreRefused)
{
    struct Case {
        TqvOperatorInput in;
        const char *control; // null: nothing refused
    };
    const std::vector<Case> cases{
        {{"", "前台", "01", "g", false, "", ""}, "EditOperatorName"},
        {{QString(51, QChar(0x5F20)), "前台", "01", "g", false, "", ""},
         "EditOperatorName"}, // longer than records keep
        {{QString(50, QChar(0x5F20)), "前台", "01", "g", false, "", ""}, nullptr},
        {{"张三", " ", "01", "g", false, "", ""}, "EditDept"},
        {{"张三", "前台", "", "g", false, "", ""}, "EditOperatorId"},
        {{"张三", "前台", "01", "g", false, "abc", "abd"}, "EditReKouLing"},
        {{"张三", "前台", "01", "", false, "abc", "ABC"}, "ComboBoxUserGroup"},
        {{"张三", "前台", "01", "g", false, "abc", "ABC"}, nullptr},
    };
    for (const Case &c : cases) {
        const TqvRefusal refusal = CheckOperatorInput(c.in);
        EXPECT_EQ(refusal.IsRefused(), c.control != nullptr) << c.in.Name.toStdString();
        EXPECT_EQ(refusal.Control, QLatin1String(c.control ? c.control : "")) << c.in.Name.toStdString();
    }

    ASSERT_TRUE(AddUserGroup({QStringLiteral("前台"), QString()}));
    TqvOperatorInput in{
        QStringLiteral("张三"), QStringLiteral("客房部"), QStringLiteral("A01"), QStringLiteral("前台"), false,
        QStringLiteral("pw"),   QStringLiteral("PW")};
    SaveOperator(in, QString());
    // An administrator's name, another operator's name or job number (ignoring case) are taken.
    TqvOperatorInput admin = in;
    admin.Name = BuiltInAdministratorName();
    admin.OperatorId = "B01";
    try {
        SaveOperator(admin, QString());
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("操作员 %1 已经存在.").arg(admin.Name));
    }
    TqvOperatorInput job = in;
    job.Name = "李四";
    job.OperatorId = "a01";
    EXPECT_THROW(SaveOperator(job, QString()), Exception);
    EXPECT_EQ(Count("Users"), 1);
    // Changing the case of the job number and the department without a password keeps the password.
    TqvOperatorInput change = in;
    change.OperatorId = "a01";
    change.Dept = "餐饮部";
    change.Password.clear();
    change.RePassword.clear();
    SaveOperator(change, in.Name);
    TLoginUser user;
    EXPECT_TRUE(user.Login(QStringLiteral("张三"), QStringLiteral("pw")));
    EXPECT_EQ(user.Dept, QStringLiteral("餐饮部"));
    g_LoginUser.Clear();

    // A group with operators is not deleted; a rename reaches them.
    EXPECT_THROW(DeleteUserGroupChecked(QStringLiteral("前台")), Exception);
    EXPECT_TRUE(UserGroupExists(QStringLiteral("前台")));
    UpdateUserGroup({QStringLiteral("总台"), QString()}, QStringLiteral("前台"));
    user.LoadUser(QStringLiteral("张三"));
    EXPECT_EQ(user.UserGroup, QStringLiteral("总台"));
    DeleteOperator(QStringLiteral("张三"));
    DeleteUserGroupChecked(QStringLiteral("总台"));
    EXPECT_FALSE(UserGroupExists(QStringLiteral("总台")));
}

TEST_P(OperatorWindows, OperatorMadeInAGroupLogsInWithOnlyItsRights)
{
    TfrmCzyOpts w(nullptr, &menu);
    w.EditGroup = [](TqvUserGroup &g, const QString &) {
        g.UserGroup = QStringLiteral("收银");
        g.StrMemo = QStringLiteral("收银员的权限");
        return true;
    };
    vexotest::Find<QTabWidget>(w, "PageControl")
        ->setCurrentWidget(vexotest::Find<QWidget>(w, "TabSheetUserGroupRights"));
    vexotest::Find<QToolButton>(w, "tbnNewUserGroup")->click();
    ASSERT_EQ(vexotest::Find<QTreeWidget>(w, "TvUserGroup")->topLevelItemCount(), 1);
    EXPECT_EQ(vexotest::Find<QLabel>(w, "PanelRightTop")->text(), QStringLiteral("收银 的操作权限"));
    QTreeWidgetItem *backup =
        FindNode(vexotest::Find<QTreeWidget>(w, "TreeViewGroupRight"), QStringLiteral("数据备份"));
    QTreeWidgetItem *parent =
        FindNode(vexotest::Find<QTreeWidget>(w, "TreeViewGroupRight"), QStringLiteral("数据备份与恢复"));
    ASSERT_TRUE(backup && parent);
    EXPECT_EQ(TfrmCzyOpts::NodeState(backup), 1);
    emit vexotest::Find<QTreeWidget>(w, "TreeViewGroupRight")->itemDoubleClicked(backup, 0);
    emit vexotest::Find<QTreeWidget>(w, "TreeViewGroupRight")
        ->itemDoubleClicked(parent, 0); // a node with sub-items does not toggle
    EXPECT_EQ(TfrmCzyOpts::NodeState(backup), 2);
    EXPECT_EQ(TfrmCzyOpts::NodeState(parent), -1);
    Grab(w, "frmCzyOpts-rights");
    // The groups' pop-up offers the commands of the group tool bar, in its order.
    QStringList popup, buttons;
    for (QAction *item : vexotest::Find<QMenu>(w, "PopupMenu1")->actions())
        popup << item->text();
    for (QToolButton *b :
         {vexotest::Find<QToolButton>(w, "tbnNewUserGroup"), vexotest::Find<QToolButton>(w, "tbnModifyUserGroup"),
          vexotest::Find<QToolButton>(w, "tbnDeleteUserGroup"), vexotest::Find<QToolButton>(w, "tbnHelp"),
          vexotest::Find<QToolButton>(w, "tbnUserGroupClose")})
        buttons << b->text();
    EXPECT_EQ(popup, buttons);

    // The operator page: a new operator in the group.
    vexotest::Find<QTabWidget>(w, "PageControl")
        ->setCurrentWidget(vexotest::Find<QWidget>(w, "TabSheetSetCaoZuoYuan")); // leaving the rights page saves them
    TfrmCzySet *set = vexotest::Find<TfrmCzySet>(w, "TfrmCzySet");
    set->PickDept = [](QString &dept) {
        dept = QStringLiteral(" 前厅部 ");
        return true;
    };
    vexotest::Find<QLineEdit>(set, "EditOperatorName")->setText(QStringLiteral("小王"));
    vexotest::Find<QPushButton>(set, "btnAdd")->click(); // no department yet
    EXPECT_EQ(Count("Users"), 0);
    vexotest::Find<QToolButton>(set, "btnSelDept")->click();
    EXPECT_EQ(vexotest::Find<QLineEdit>(set, "EditDept")->text(), QStringLiteral("前厅部"));
    vexotest::Find<QLineEdit>(set, "EditOperatorId")->setText("007");
    vexotest::Find<QLineEdit>(set, "EditKouLing")->setText("secret");
    vexotest::Find<QLineEdit>(set, "EditReKouLing")->setText("SECRET");
    vexotest::Find<QComboBox>(set, "ComboBoxUserGroup")
        ->setCurrentIndex(vexotest::Find<QComboBox>(set, "ComboBoxUserGroup")->findText(QStringLiteral("收银")));
    vexotest::Find<QPushButton>(set, "btnAdd")->click();
    EXPECT_EQ(Count("Users"), 1);
    Grab(w, "frmCzyOpts-operators");
    vexotest::Find<QPushButton>(set, "btnAdd")->click(); // the same name again
    EXPECT_EQ(Prompt().told.back().text, QStringLiteral("操作员 小王 已经存在."));
    w.reject();

    ASSERT_TRUE(g_LoginUser.Login(QStringLiteral("小王"), QStringLiteral("secret")));
    EXPECT_TRUE(g_LoginUser.HasRight("NBackupData"));
    EXPECT_FALSE(g_LoginUser.HasRight("NRestoreData"));
    EXPECT_FALSE(g_LoginUser.HasRight("NOperatorSet"));

    // Saving twice leaves one row per node; deleting the group with its operator is refused.
    {
        TfrmCzyOpts again(nullptr, &menu);
        vexotest::Find<QTabWidget>(again, "PageControl")
            ->setCurrentWidget(vexotest::Find<QWidget>(again, "TabSheetUserGroupRights"));
        EXPECT_EQ(TfrmCzyOpts::NodeState(
                      FindNode(vexotest::Find<QTreeWidget>(again, "TreeViewGroupRight"), QStringLiteral("数据备份"))),
                  2);
        vexotest::Find<QToolButton>(again, "tbnDeleteUserGroup")->click();
        EXPECT_TRUE(Prompt().told.back().text.contains(QStringLiteral("还有 1 个操作员")));
        again.reject();
    }
    TqvSqlParams p;
    p.Add("g", QStringLiteral("收银"));
    EXPECT_EQ(g_SqlFunc->QueryInt(QStringLiteral("select count(*) from CaoZuoQuanXian where UserGroup = :g"), p),
              23); // 5 menu nodes, 18 other rights
}

// A right of the rights tree turns over on one click on its tick box and on Space on the current node, as
// every tick box does; a double click turns it once, on its box as on its text; a node with sub-items has no
// box and never turns. What the boxes show is what is saved.
TEST_P(OperatorWindows, RightsTreeBoxesTurnOnOneClickAndOnSpace)
{
    TfrmCzyOpts w(nullptr, &menu);
    w.EditGroup = [](TqvUserGroup &g, const QString &) {
        g.UserGroup = QStringLiteral("前台");
        return true;
    };
    w.resize(760, 560);
    w.show();
    vexotest::Find<QTabWidget>(w, "PageControl")
        ->setCurrentWidget(vexotest::Find<QWidget>(w, "TabSheetUserGroupRights"));
    vexotest::Find<QToolButton>(w, "tbnNewUserGroup")->click();
    vexotest::PumpEvents();
    auto *tree = vexotest::Find<QTreeWidget>(w, "TreeViewGroupRight");
    QTreeWidgetItem *backup = FindNode(tree, QStringLiteral("数据备份"));
    QTreeWidgetItem *parent = FindNode(tree, QStringLiteral("数据备份与恢复"));
    ASSERT_TRUE(backup && parent);
    ASSERT_EQ(TfrmCzyOpts::NodeState(backup), 1);

    struct Step {
        const char *what;
        std::function<void()> act;
        int backupState;
    };
    const auto click = [tree](QTreeWidgetItem *node) {
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, TickBoxOf(tree, node));
    };
    const auto doubleClickBox = [tree](QTreeWidgetItem *node) { // the second press comes as the double click
        const QPoint at = TickBoxOf(tree, node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    };
    const auto space = [tree](QTreeWidgetItem *node) {
        tree->setFocus();
        tree->setCurrentItem(node);
        QTest::keyClick(tree, Qt::Key_Space);
    };
    const std::vector<Step> steps{
        {"one click on the box", [&] { click(backup); }, 2},
        {"another click", [&] { click(backup); }, 1},
        {"Space", [&] { space(backup); }, 2},
        {"Space again", [&] { space(backup); }, 1},
        {"a double click on the box", [&] { doubleClickBox(backup); }, 2},
        {"a double click on the text", [&] { vexotest::ClickItem(tree, backup, true); }, 1},
        {"a click and Space on a node with sub-items", [&] { click(parent), space(parent); }, 1},
        {"a double click on a node with sub-items", [&] { vexotest::ClickItem(tree, parent, true); }, 1},
        {"a click on the text", [&] { vexotest::ClickItem(tree, backup); }, 1},
        {"a last click on the box", [&] { click(backup); }, 2},
    };
    for (const Step &step : steps) {
        step.act();
        vexotest::PumpEvents();
        EXPECT_EQ(TfrmCzyOpts::NodeState(backup), step.backupState) << step.what;
        EXPECT_EQ(TfrmCzyOpts::NodeState(parent), -1) << step.what;
    }
    Grab(w, "frmCzyOpts-ticked");
    vexotest::Find<QTabWidget>(w, "PageControl")
        ->setCurrentWidget(vexotest::Find<QWidget>(w, "TabSheetSetCaoZuoYuan")); // leaving the page saves
    TqvSqlParams p;
    p.Add("g", QStringLiteral("前台")).Add("yes", true, ftBoolean);
    EXPECT_EQ(g_SqlFunc->QueryInt(QStringLiteral("select count(*) from CaoZuoQuanXian where UserGroup = :g and "
                                                 "MenuItemName = 'NBackupData' and BCanUse = :yes"),
                                  p),
              1);
    w.reject();
}

// A group's name of the 100 characters its column holds leaves the rights page as wide as a short one does:
// the caption above the rights tree is cut with "…" and tells the whole name in its tool tip, and the buttons
// beside it and below stay on a 1280 x 1024 screen.
TEST_P(OperatorWindows, ALongGroupNameLeavesTheRightsPageAtItsWidth)
{
    QString longName;
    while (longName.size() < 100)
        longName += QStringLiteral("前台收银夜班领班组");
    longName.truncate(100);
    const auto rightsPage = [this](const QString &group) {
        TqvUserGroup g;
        g.UserGroup = group;
        EXPECT_TRUE(AddUserGroup(g));
        auto w = std::make_unique<TfrmCzyOpts>(nullptr, &menu);
        vexotest::Find<QTabWidget>(w, "PageControl")
            ->setCurrentWidget(vexotest::Find<QWidget>(w, "TabSheetUserGroupRights"));
        auto *groups = vexotest::Find<QTreeWidget>(w, "TvUserGroup");
        vexotest::ClickItem(groups, FindNode(groups, group));
        w->show(); // as exec shows it: at the size its layout asks for
        vexotest::PumpEvents();
        return w;
    };
    const auto normal = rightsPage(QStringLiteral("前台"));
    const QSize normalSize = normal->size();
    const QSize normalHint = normal->sizeHint(), normalLeast = normal->minimumSizeHint();
    normal->reject();
    const auto wide = rightsPage(longName);
    auto *caption = vexotest::Find<TqvElidedLabel>(wide, "PanelRightTop");
    EXPECT_EQ(caption->text(), longName + QStringLiteral(" 的操作权限"));
    EXPECT_EQ(wide->size(), normalSize);
    EXPECT_EQ(wide->sizeHint(), normalHint);
    EXPECT_EQ(wide->minimumSizeHint(), normalLeast);
    EXPECT_LE(normalSize.width(), 1280);
    EXPECT_LE(normalSize.height(), 1024);
    for (const char *button : {"tbnCheckAll", "tbnUnCheckAll", "tbnNewUserGroup", "tbnModifyUserGroup",
                               "tbnDeleteUserGroup", "tbnHelp", "tbnUserGroupClose"}) {
        auto *b = vexotest::Find<QToolButton>(wide, button);
        EXPECT_TRUE(b->isVisible()) << button;
        EXPECT_TRUE(wide->rect().contains(QRect(b->mapTo(wide.get(), QPoint(0, 0)), b->size()))) << button;
    }
    EXPECT_TRUE(caption->ShownText().endsWith(QStringLiteral("…")));
    EXPECT_TRUE(caption->ShownText().startsWith(longName.left(4)));
    EXPECT_EQ(qvlabel::ElidedLabelFullText(caption), caption->text()); // the tool tip's text
    EXPECT_TRUE(qvlabel::ElidedLabelFullText(vexotest::Find<QLabel>(normal, "PanelRightTop")).isEmpty());
    Grab(*wide, "frmCzyOpts-long-group");
    // The operator page's group box: the long name chosen, cut in the box.
    vexotest::Find<QTabWidget>(wide, "PageControl")
        ->setCurrentWidget(vexotest::Find<QWidget>(wide, "TabSheetSetCaoZuoYuan"));
    vexotest::Pick(vexotest::Find<QComboBox>(wide, "ComboBoxUserGroup"), longName);
    EXPECT_EQ(wide->size(), normalSize);
    Grab(*wide, "frmCzyOpts-long-group-operators");
    wide->reject();
}

// "选择部门" clicked and typed as a clerk does on a database without departments: the first 增加 begins a row
// and hands it the keys; 应用 on the row left empty says why at its cell and keeps the row; the name typed
// then is stored; 取消 drops a row begun.
TEST_P(OperatorWindows, TheDepartmentPickBeginsARowAtTheFirstClickAndRefusesAnEmptyOneAtItsCell)
{
    bool answered = false;
    coretest::WhenModal<TfrmSelectDept>([&](TfrmSelectDept *pick) {
        answered = true;
        auto *grid = vexotest::Find<TDBGridEh>(pick, "DBGridEhDept");
        TDataSet *rows = grid->DataSet();
        ASSERT_EQ(rows->RecordCount(), 0);

        vexotest::MouseClick(pick, "BtnNew");
        EXPECT_EQ(rows->State(), dsInsert);
        EXPECT_EQ(grid->Model()->rowCount(), 1);
        vexotest::MouseClick(pick, "BtnApply");
        EXPECT_TRUE(vexotest::BalloonAtCell(grid, "BuMenName", QStringLiteral("\"部门名称\" 不能为空。")));
        EXPECT_EQ(rows->State(), dsInsert) << "the empty row was dropped";
        EXPECT_TRUE(Prompt().errors.empty());
        Grab(*pick, "frmSelectDept-empty-refused");

        vexotest::TypeKeys(grid, QStringLiteral("客房部"));
        vexotest::MouseClick(pick, "BtnApply");
        EXPECT_EQ(rows->State(), dsBrowse);
        EXPECT_EQ(Count("BuMenSheZhi"), 1);
        EXPECT_EQ(vexotest::Find<QLabel>(pick, "StatusCount")->text(), "1");

        vexotest::MouseClick(pick, "BtnNew");
        EXPECT_EQ(rows->State(), dsInsert);
        vexotest::MouseClick(pick, "BtnCancel");
        EXPECT_EQ(rows->State(), dsBrowse);
        vexotest::MouseClick(pick, "BtnSelect");
    });
    TBuMenOpt dept;
    EXPECT_TRUE(SelectDept(nullptr, dept, QPoint(100, 100)));
    EXPECT_TRUE(answered);
    EXPECT_EQ(dept.BuMenName, QStringLiteral("客房部"));
    EXPECT_EQ(Count("BuMenSheZhi"), 1);
}

TEST_P(OperatorWindows, DepartmentsAndOrganisation)
{
    TBuMenOpt dept;
    dept.BuMenName = QStringLiteral("不存在");
    TfrmSelectDept pick(nullptr, &dept);
    EXPECT_TRUE(vexotest::Find<QPushButton>(pick, "BtnNew")->isEnabled());
    EXPECT_FALSE(vexotest::Find<QPushButton>(pick, "BtnApply")->isEnabled());
    vexotest::Find<QPushButton>(pick, "BtnSelect")->click(); // an empty list keeps the window open
    EXPECT_NE(pick.result(), QDialog::Accepted);
    vexotest::Find<QPushButton>(pick, "BtnNew")->click();
    EXPECT_TRUE(vexotest::Find<QPushButton>(pick, "BtnNew")->isEnabled()); // it stores the row being typed first
    EXPECT_TRUE(vexotest::Find<QPushButton>(pick, "BtnApply")->isEnabled());
    vexotest::GridRows(pick, "DBGridEhDept")->FieldByName("BuMenName")->SetAsString(QStringLiteral("客房部"));
    vexotest::Find<QPushButton>(pick, "BtnApply")->click();
    EXPECT_TRUE(vexotest::Find<QPushButton>(pick, "BtnNew")->isEnabled());
    EXPECT_EQ(vexotest::Find<QLabel>(pick, "StatusCount")->text(), "1");
    Grab(pick, "frmSelectDept");
    vexotest::Find<QPushButton>(pick, "BtnSelect")->click();
    EXPECT_EQ(pick.result(), QDialog::Accepted);
    EXPECT_EQ(dept.BuMenName, QStringLiteral("客房部"));

    TfrmSoftClient client;
    vexotest::Find<QLineEdit>(client, "EditClientName")->setText(QStringLiteral("  海景酒店 "));
    vexotest::Find<QLineEdit>(client, "EditPhoneNum")->setText("0898-1234567");
    Grab(client, "frmSoftClient");
    vexotest::Find<QPushButton>(client, "btnOk")->click();
    TSoftClient stored;
    EXPECT_EQ(stored.ClientName, QStringLiteral("海景酒店"));
    EXPECT_EQ(stored.PhoneNum, QStringLiteral("0898-1234567"));
    EXPECT_EQ(Count("SoftClient"), 1);
}

VEXO_CORE_DB_SUITE(OperatorWindows);
