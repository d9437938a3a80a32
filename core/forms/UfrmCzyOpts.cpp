/*
 * Edits user groups and their rights next to an embedded operator page. The main menu is walked
 * once into a tree whose nodes carry their QAction, and the action's object name is the key under
 * which a right is read and saved. One tree serves all groups: m_shownGroup names the group its
 * ticks belong to, so the ticks have to be saved before another group is loaded into it. Selecting
 * a group does both steps through GroupChanged, which m_loading silences while the group list
 * itself is rebuilt. Changes to the groups are passed on to the operator page through
 * CzySet->RefreshGroups.
 */
#include "core/forms/UfrmCzyOpts.h"

#include "core/UdmConnect.h"
#include "core/UqvOperatorMgr.h"
#include "core/Uqvappbase.h"
#include "core/Uqvapprunopt.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "core/forms/UfrmCzySet.h"
#include "core/forms/ui_UfrmCzyOpts.h"
#include "core/forms/ui_UfrmUserGroup.h"
#include "ui/UDBCtrls.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTreeWidget>

namespace {
// A QPointer falls back to null by itself when the form is destroyed, so ShowOperatorRights needs
// no reset after the modal loop.
QPointer<TfrmCzyOpts> frmCzyOpts;

// The key becomes the object name of an action and so the name the right is stored under; changing
// a key cuts the link to rights already saved. The caption is only shown and saved along with it.
struct TOtherRight {
    const char *key;
    const char16_t *caption;
};
const TOtherRight kOtherRights[] = {
    {"XiuGaiLvKeDengJiShiJian", u"修改旅客登记时间"},
    {"XiuGaiLvKeJieZhangShiJian", u"修改旅客结帐时间"},
    {"XiuGaiFangJia", u"修改房价"},
    {"ModifyClockRoomPrice", u"修改钟点房价"},
    {"NLvKeXiaoFei", u"登记旅客消费"},
    {"NLvKeYaJin", u"登记旅客押金"},
    {"NYaJinStyleSet", u"押金方式设置"},
    {"NJzStyleSet", u"结帐方式设置"},
    {"NSetFangTai", u"设置房态"},
    {"DeleteMoneyHandOver", u"删除财务交接记录"},
    {"ModifyDanWeiZhiChu", u"修改单位支出记录"},
    {"DeleteDanWeiZhiChu", u"删除单位支出记录"},
    {"tbnChongZhang", u"补帐（结帐后补旅客消费记录）"},
    {"tbnFuKuanJiLu", u"付款记录（旅客结帐后的付款记录）"},
    {"RewardApply", u"销售员提成申请"},
    {"NRoomPhoneSrv", u"电话服务设置"},
    {"WareBatchSet", u"批量设置入库、出库商品"},
};

// Lies beside Qt::UserRole, which the group tree uses for an index into m_groups; the rights tree
// keeps its action here.
constexpr int kActionRole = Qt::UserRole + 1;

// Cuts a menu caption at the first ASCII bracket and drops the mnemonic sign: "设置(&S)" becomes
// "设置". The full-width brackets in kOtherRights are another character, so those captions stay
// whole.
QString NodeText(const QString &caption)
{
    const int cut = caption.indexOf(QLatin1Char('('));
    QString text = cut >= 0 ? caption.left(cut) : caption;
    return text.remove(QLatin1Char('&'));
}

// The cast relies on AddRightNode, which stores a QAction as QObject* in each node of the rights
// tree. Nodes of the group tree have no such data and must not be passed here.
QAction *ActionOf(QTreeWidgetItem *node)
{
    return static_cast<QAction *>(node->data(0, kActionRole).value<QObject *>());
}

// A leaf is a tick box the operator turns (a click on the box or Space on the current node, as every tick
// box); a node with sub-items has none.
void SetState(QTreeWidgetItem *node, bool granted)
{
    // The test needs the finished tree: a node asked before its children are added would count as
    // a leaf and get a tick box.
    if (node->childCount() > 0)
        return;
    node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
    node->setCheckState(0, granted ? Qt::Checked : Qt::Unchecked);
}

// Visits the node first, then its sub-items in order. The callback may change a node's data but
// must not add or delete nodes, as the loop runs over live child indexes.
void ForEachNode(QTreeWidgetItem *node, const std::function<void(QTreeWidgetItem *)> &f)
{
    f(node);
    for (int i = 0; i < node->childCount(); ++i)
        ForEachNode(node->child(i), f);
}
} // namespace

// --- the group dialog -------------------------------------------------------------------------------------

TfrmUserGroup::TfrmUserGroup(QWidget *owner, TqvUserGroup *group, const QString &caption)
    : QDialog(owner), ui(std::make_unique<Ui::TfrmUserGroup>()), m_group(group)
{
    // The dialog keeps a bare pointer to the record, so the caller's record must outlive it.
    ui->setupUi(this);
    EditUserGroup = ui->EditUserGroup;
    MemoUserGroup = ui->MemoUserGroup;
    btnOk = ui->btnOk;
    btnCancel = ui->btnCancel;
    setWindowTitle(caption);
    EditUserGroup->setText(group->UserGroup);
    MemoUserGroup->setPlainText(group->StrMemo);
    // The name and the note take no more characters than their columns hold (a longer text stored before is
    // shown whole: the limits are set once it is there).
    LimitToColumn(EditUserGroup, QStringLiteral("UserGroup"), QStringLiteral("UserGroup"), ui->Label1->text());
    LimitToColumn(MemoUserGroup, QStringLiteral("UserGroup"), QStringLiteral("StrMemo"), ui->Label2->text());
    BindButtons(this, {
                          {"btnOk", "", "", [this](QWidget *) { btnOkClick(); }},
                          {"btnCancel", "", "", [this](QWidget *) { reject(); }},
                      });
}

TfrmUserGroup::~TfrmUserGroup() = default;

// Writes the trimmed texts into the record before checking them, so the record can be changed even
// if the dialog is cancelled afterwards. Callers therefore pass a scratch record and use it only
// after Accepted. A name of blanks alone trims to empty and is refused.
void TfrmUserGroup::btnOkClick()
{
    m_group->UserGroup = EditUserGroup->text().trimmed();
    m_group->StrMemo = MemoUserGroup->toPlainText().trimmed();
    if (m_group->UserGroup.isEmpty()) {
        ShowBalloon(EditUserGroup, QStringLiteral("请输入分组名。 "), TqvBalloonFocus::Keep);
        return;
    }
    if (const TqvRefusal refusal = CheckColumnBoxes(this); refusal.IsRefused())
        return ShowRefusal(this, refusal);
    accept();
}

// --- the rights window ------------------------------------------------------------------------------------

TfrmCzyOpts::TfrmCzyOpts(QWidget *owner, QWidget *mainMenu)
    : QDialog(owner), ui(std::make_unique<Ui::TfrmCzyOpts>()), m_mainMenu(mainMenu)
{
    ui->setupUi(this);
    PageControl = ui->PageControl;
    TabSheetSetCaoZuoYuan = ui->TabSheetSetCaoZuoYuan;
    TabSheetUserGroupRights = ui->TabSheetUserGroupRights;
    TvUserGroup = ui->TvUserGroup;
    TreeViewGroupRight = ui->TreeViewGroupRight;
    PanelRightTop = ui->PanelRightTop;
    tbnCheckAll = ui->tbnCheckAll;
    tbnUnCheckAll = ui->tbnUnCheckAll;
    tbnNewUserGroup = ui->tbnNewUserGroup;
    tbnModifyUserGroup = ui->tbnModifyUserGroup;
    tbnDeleteUserGroup = ui->tbnDeleteUserGroup;
    tbnHelp = ui->tbnHelp;
    tbnUserGroupClose = ui->tbnUserGroupClose;
    setWindowTitle(QStringLiteral("操作员、操作权限设置"));
    // Done before currentChanged is connected, so choosing the first page here neither saves nor
    // loads rights.
    PageControl->setCurrentWidget(TabSheetSetCaoZuoYuan);

    // The extra rights are built as a menu of their own, so that AddMenuChildren can walk them
    // just like a real one. Neither object has a Qt parent; the unique_ptr members own them.
    m_otherRightsMenu = std::make_unique<QMenu>();
    m_otherRights = std::make_unique<QAction>(QStringLiteral("其它权限"));
    m_otherRights->setObjectName(QStringLiteral("QiTaShouFeiQuanXian"));
    for (const TOtherRight &r : kOtherRights) {
        QAction *a = m_otherRightsMenu->addAction(QString::fromUtf16(r.caption));
        a->setObjectName(QString::fromLatin1(r.key));
    }
    m_otherRights->setMenu(m_otherRightsMenu.get());

    // The default opens the real dialog on the caller's record. The handlers test EditGroup before
    // calling it, so an empty function counts as a cancel.
    EditGroup = [this](TqvUserGroup &group, const QString &caption) {
        TfrmUserGroup dialog(this, &group, caption);
        return dialog.exec() == QDialog::Accepted;
    };

    // Both trees are filled before their signals are connected, and CzySet is created before the
    // buttons and menu entries that call it can be used.
    LoadGroupTree();
    BuildRightsTree();
    CzySet = new TfrmCzySet(TabSheetSetCaoZuoYuan);
    TabSheetSetCaoZuoYuan->layout()->addWidget(CzySet);

    // The groups' pop-up: the commands of the group tool bar.
    PopupMenu1 = BuildMenu(this, QStringLiteral("PopupMenu1"),
                           {{"NNewUserGroup", "新增分组", "", [this](QWidget *) { tbnNewUserGroupClick(); }},
                            {"NModifyUserGroup", "修改分组", "", [this](QWidget *) { tbnModifyUserGroupClick(); }},
                            {"NDeleteUserGroup", "删除分组", "", [this](QWidget *) { tbnDeleteUserGroupClick(); }},
                            {"NHelp", "帮助", "", [this](QWidget *) { CzySet->ShowHelp(); }},
                            {"NUserGroupClose", "关闭", "", [this](QWidget *) { reject(); }}});
    connect(TvUserGroup, &QWidget::customContextMenuRequested, PopupMenu1,
            [this](const QPoint &at) { PopupMenu1->popup(TvUserGroup->viewport()->mapToGlobal(at)); });
    connect(TvUserGroup, &QTreeWidget::currentItemChanged, this, &TfrmCzyOpts::GroupChanged);
    // The node's index leads to its record for the tool tip. Name and note are escaped because the
    // tip is rich text: a group called "A<B" would otherwise be read as markup.
    connect(TvUserGroup, &QTreeWidget::itemEntered, this, [this](QTreeWidgetItem *node) {
        const TqvUserGroup *g = m_groups.Objects(node->data(0, Qt::UserRole).toInt());
        TvUserGroup->setToolTip(
            QStringLiteral("<h4><center>%1</center></h4><br><hr color=#ff0000><br>").arg(g->UserGroup.toHtmlEscaped()) +
            g->StrMemo.toHtmlEscaped());
    });
    // A double-click turns a leaf over: anything but Checked becomes Checked. Branches are left
    // out, having no state of their own.
    connect(TreeViewGroupRight, &QTreeWidget::itemDoubleClicked, this, [](QTreeWidgetItem *node) {
        if (node->childCount() == 0)
            SetState(node, node->checkState(0) != Qt::Checked);
    });
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) {
        if (PageControl->widget(index) == TabSheetUserGroupRights)
            ShowRightsPage();
        else {
            // Leaving the rights page saves its ticks first; then the operator page reads the
            // group names again, which is how a newly added group reaches its box.
            SaveGroupRights();
            CzySet->RefreshGroups();
        }
    });
    BindButtons(this, {
                          {"tbnCheckAll", "", "", [this](QWidget *) { tbnCheckAllClick(true); }},
                          {"tbnUnCheckAll", "", "", [this](QWidget *) { tbnCheckAllClick(false); }},
                          {"tbnNewUserGroup", "", "", [this](QWidget *) { tbnNewUserGroupClick(); }},
                          {"tbnModifyUserGroup", "", "", [this](QWidget *) { tbnModifyUserGroupClick(); }},
                          {"tbnDeleteUserGroup", "", "", [this](QWidget *) { tbnDeleteUserGroupClick(); }},
                          {"tbnHelp", "", "", [this](QWidget *) { CzySet->ShowHelp(); }},
                          {"tbnUserGroupClose", "", "", [this](QWidget *) { reject(); }},
                      });
    CreateTraceInfo(this);
}

TfrmCzyOpts::~TfrmCzyOpts()
{
    // The nodes hold bare pointers to actions, some of them owned by m_otherRightsMenu. Members go
    // before the base class deletes the child widgets, so the nodes are dropped while those
    // actions still exist.
    TreeViewGroupRight->clear();
}

// Reads the groups again and gives each node its index in m_groups. Pointers got from
// SelectedGroup earlier are no longer to be used after this.
void TfrmCzyOpts::LoadGroupTree()
{
    // Clearing the tree can report a change of the current node while the old indexes no longer
    // match m_groups; the flag makes GroupChanged ignore it.
    m_loading = true;
    m_groups.Clear();
    LoadUserGroups(m_groups);
    TvUserGroup->clear();
    for (int i = 0; i < m_groups.Count(); ++i) {
        auto *node = new QTreeWidgetItem(TvUserGroup, QStringList{m_groups.Objects(i)->UserGroup});
        node->setData(0, Qt::UserRole, i);
    }
    // No group's rights are shown now, so SaveGroupRights does nothing until LoadGroupRights has
    // run.
    m_shownGroup.clear();
    m_loading = false;
}

// Without a parent the node becomes a top-level one. It starts without a tick box, since only the
// finished tree tells which nodes are leaves.
QTreeWidgetItem *TfrmCzyOpts::AddRightNode(QTreeWidgetItem *parent, QAction *item)
{
    QTreeWidgetItem *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeViewGroupRight);
    node->setText(0, NodeText(item->text()));
    node->setData(0, kActionRole, QVariant::fromValue<QObject *>(item));
    node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return node;
}

// Goes down depth first, adding a node for an action and then the actions of its submenu.
// Separators get no node, so they do not count in the MenuIndex saved later: item, separator, item
// gives 0 and 1.
void TfrmCzyOpts::AddMenuChildren(QTreeWidgetItem *node, QAction *item)
{
    if (QMenu *sub = item->menu())
        for (QAction *child : sub->actions()) {
            if (child->isSeparator())
                continue;
            AddMenuChildren(AddRightNode(node, child), child);
        }
}

// Builds the tree in two passes: first the nodes, then the tick boxes, because SetState decides by
// the child count. The nodes point to the menu's own actions, so these must stay alive as long as
// the tree does.
void TfrmCzyOpts::BuildRightsTree()
{
    TreeViewGroupRight->setUpdatesEnabled(false);
    TreeViewGroupRight->clear();
    QList<QAction *> tops = m_mainMenu->actions();
    // The extra rights join only this local list, not the main menu itself, and only when the
    // guest room option is on.
    if (g_App && g_App->HasRunOpt(roGuestRoom))
        tops << m_otherRights.get();
    for (QAction *item : tops) {
        if (item->isSeparator())
            continue;
        AddMenuChildren(AddRightNode(nullptr, item), item);
    }
    for (int i = 0; i < TreeViewGroupRight->topLevelItemCount(); ++i)
        ForEachNode(TreeViewGroupRight->topLevelItem(i), [](QTreeWidgetItem *n) { SetState(n, false); });
    TreeViewGroupRight->expandAll();
    TreeViewGroupRight->setUpdatesEnabled(true);
}

int TfrmCzyOpts::NodeState(QTreeWidgetItem *node)
{
    if (node->childCount() > 0)
        return -1;
    return node->checkState(0) == Qt::Checked ? 2 : 1;
}

// Sets each leaf from the stored right for the group and the action's object name, and then
// records the group as the owner of the ticks. It overwrites what the tree held, so unsaved ticks
// must be saved before the call.
void TfrmCzyOpts::LoadGroupRights(const TqvUserGroup &group)
{
    TqvWaitCursor wait;
    setEnabled(false);
    for (int i = 0; i < TreeViewGroupRight->topLevelItemCount(); ++i)
        ForEachNode(TreeViewGroupRight->topLevelItem(i), [&group](QTreeWidgetItem *n) {
            SetState(n, GetGroupRight(group.UserGroup, ActionOf(n)->objectName()));
        });
    setEnabled(true);
    m_shownGroup = group.UserGroup;
    PanelRightTop->setText(group.UserGroup + QStringLiteral(" 的操作权限"));
}

// Collects one row per named node and stores them for m_shownGroup, not for the selected group:
// during a change of selection the selected one is already the next. With no group shown, or one
// no longer stored, it writes nothing.
void TfrmCzyOpts::SaveGroupRights()
{
    if (m_shownGroup.isEmpty() || !UserGroupExists(m_shownGroup))
        return;
    QList<TqvRightRow> rows;
    for (int i = 0; i < TreeViewGroupRight->topLevelItemCount(); ++i)
        ForEachNode(TreeViewGroupRight->topLevelItem(i), [&rows](QTreeWidgetItem *n) {
            QAction *a = ActionOf(n);
            // The object name is the key of a right, so an action without one cannot be stored.
            // Its sub-items are still visited.
            if (a->objectName().trimmed().isEmpty())
                return;
            TqvRightRow row;
            row.MenuItemName = a->objectName();
            row.MenuItemCaption = a->text();
            QTreeWidgetItem *parent = n->parent();
            // The position among its siblings, counted from 0; top-level nodes have no parent and
            // are counted in the tree itself.
            row.MenuIndex = parent ? parent->indexOfChild(n) : n->treeWidget()->indexOfTopLevelItem(n);
            // A node with sub-items has state -1, so its row is saved as not usable even when all
            // its leaves are ticked.
            row.BCanUse = NodeState(n) == 2;
            rows << row;
        });
    TqvWaitCursor wait;
    ::SaveGroupRights(m_shownGroup, rows); // one transaction
}

// The result points into m_groups and is valid only until the list is loaded again; null when no
// node is current.
TqvUserGroup *TfrmCzyOpts::SelectedGroup() const
{
    QTreeWidgetItem *node = TvUserGroup->currentItem();
    return node ? m_groups.Objects(node->data(0, Qt::UserRole).toInt()) : nullptr;
}

void TfrmCzyOpts::GroupChanged(QTreeWidgetItem *current, QTreeWidgetItem *)
{
    if (m_loading)
        return;
    // Save before load: the tree still shows the former group's ticks, and loading would overwrite
    // them.
    SaveGroupRights();
    if (current)
        LoadGroupRights(*m_groups.Objects(current->data(0, Qt::UserRole).toInt()));
}

// Opens the page on the group of the operator current in tbuser, compared without regard to case.
// With groups A, B and C, an operator of "b" selects B; one whose group matches none selects C,
// the last.
void TfrmCzyOpts::ShowRightsPage()
{
    TLoginUser user;
    TDataSet *users = dmConnect->tbuser.get();
    if (users->Active() && !IsDataSetEmpty(users))
        user.AssignUserFromDataSet(users);
    if (TvUserGroup->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem *pick = TvUserGroup->topLevelItem(TvUserGroup->topLevelItemCount() - 1);
    for (int i = 0; i < TvUserGroup->topLevelItemCount(); ++i)
        if (TvUserGroup->topLevelItem(i)->text(0).compare(user.UserGroup, Qt::CaseInsensitive) == 0) {
            pick = TvUserGroup->topLevelItem(i);
            break;
        }
    // setCurrentItem sends no signal for a node that is already current, so the rights are loaded
    // directly in that case; otherwise GroupChanged loads them.
    if (TvUserGroup->currentItem() == pick)
        LoadGroupRights(*m_groups.Objects(pick->data(0, Qt::UserRole).toInt()));
    else
        TvUserGroup->setCurrentItem(pick);
}

// After the question it changes only the ticks. They reach the database with the next
// SaveGroupRights, as single ticks do.
void TfrmCzyOpts::tbnCheckAllClick(bool grant)
{
    const TqvUserGroup *group = SelectedGroup();
    if (!group)
        return;
    const QString question =
        grant ? QStringLiteral("是否为分组 %1 开放所有权限？") : QStringLiteral("是否取消分组 %1 的所有权限？");
    if (!QvAsk(question.arg(group->UserGroup), TqvMsgButtons::YesNo))
        return;
    for (int i = 0; i < TreeViewGroupRight->topLevelItemCount(); ++i)
        ForEachNode(TreeViewGroupRight->topLevelItem(i), [grant](QTreeWidgetItem *n) { SetState(n, grant); });
}

void TfrmCzyOpts::tbnNewUserGroupClick()
{
    TqvUserGroup group;
    if (!EditGroup || !EditGroup(group, QStringLiteral("新增用户分组")))
        return;
    if (!AddUserGroup(group))
        return;
    auto copy = std::make_unique<TqvUserGroup>(group);
    const int index = m_groups.AddObject(group.UserGroup, std::move(copy));
    auto *node = new QTreeWidgetItem(TvUserGroup, QStringList{group.UserGroup});
    node->setData(0, Qt::UserRole, index);
    // Making the node current runs GroupChanged, which saves the former group's ticks and loads
    // the new group's rights. Its index must therefore be set before.
    TvUserGroup->setCurrentItem(node);
}

void TfrmCzyOpts::tbnModifyUserGroupClick()
{
    TqvUserGroup *group = SelectedGroup();
    if (!group)
        throw Exception(QStringLiteral("请选择用户分组"));
    // The dialog works on a copy, so a cancel leaves the listed record as it was, and the old name
    // stays at hand for the update.
    TqvUserGroup edited = *group;
    if (!EditGroup || !EditGroup(edited, QStringLiteral("修改用户分组")) || edited == *group)
        return;
    // A change of case only, such as "abc" to "ABC", skips the test, as the group could otherwise
    // be found to clash with itself.
    if (edited.UserGroup.compare(group->UserGroup, Qt::CaseInsensitive) != 0 && UserGroupExists(edited.UserGroup)) {
        QvTell(QStringLiteral("用户分组 %1 已经存在。").arg(edited.UserGroup), TqvMsgIcon::Warning);
        return;
    }
    SaveGroupRights();                         // the marks of the old name first
    UpdateUserGroup(edited, group->UserGroup); // one transaction: group, rights rows and operators
    *group = edited;
    // The tree's ticks now belong to the new name. With the old one kept, the next SaveGroupRights
    // would look for a group that has been renamed.
    m_shownGroup = edited.UserGroup;
    TvUserGroup->currentItem()->setText(0, edited.UserGroup);
    PanelRightTop->setText(edited.UserGroup + QStringLiteral(" 的操作权限 "));
    CzySet->RefreshGroups();
}

void TfrmCzyOpts::tbnDeleteUserGroupClick()
{
    TqvUserGroup *group = SelectedGroup();
    if (!group) {
        QvTell(QStringLiteral("请选择用户分组."));
        return;
    }
    // A copy of the name, since the record behind the pointer goes when LoadGroupTree clears
    // m_groups.
    const QString name = group->UserGroup;
    if (!QvAsk(QStringLiteral("真的删除用户组 %1 吗？").arg(name), TqvMsgButtons::YesNo))
        return;
    if (!RunTelling([&name] { DeleteUserGroupChecked(name); }))
        return;
    m_shownGroup.clear(); // nothing saved for it again
    // Deleting the current node makes the tree choose another; the flag keeps GroupChanged from
    // loading that one's rights just before the whole list is read again.
    m_loading = true;
    delete TvUserGroup->currentItem();
    m_loading = false;
    LoadGroupTree();
    // The last group becomes current and GroupChanged loads its rights; its save step does nothing
    // because m_shownGroup is empty.
    if (TvUserGroup->topLevelItemCount() > 0)
        TvUserGroup->setCurrentItem(TvUserGroup->topLevelItem(TvUserGroup->topLevelItemCount() - 1));
    CzySet->RefreshGroups();
}

// Accepting, rejecting and closing the dialog all end here, so the last ticks are saved whichever
// way it closes. If no group's rights were ever shown, SaveGroupRights writes nothing.
void TfrmCzyOpts::done(int result)
{
    RunGuarded([this] {
        DeleteOperatorRightRows();
        SaveGroupRights();
    });
    QDialog::done(result);
}

void ShowOperatorRights(QWidget *mainWindow, QWidget *mainMenu)
{
    // Checked before the form is made, because its constructor reads the menu's actions at once.
    if (!mainMenu)
        throw Exception(QStringLiteral("pMenu is NULL "));
    // One window at a time: a call while it is open returns without opening a second.
    if (frmCzyOpts)
        return;
    auto form = std::make_unique<TfrmCzyOpts>(mainWindow, mainMenu);
    frmCzyOpts = form.get();
    form->exec();
}
