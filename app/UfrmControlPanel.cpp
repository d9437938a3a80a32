/*
 * Builds a window that offers the main menu a second time, as a tree of groups beside a list of
 * entries. Tree nodes and list rows carry a pointer to the QAction they stand for, and texts,
 * icons and submenus are read from that action when the node or row is made. Choosing a node fills
 * the list from its action. A double-click on a row either opens the submenu behind it or sends
 * the command's number to the main window, which checks the right and runs it. The actions belong
 * to the menu and have to outlive the nodes and rows that point to them.
 */
#include "app/UfrmControlPanel.h"

#include "core/UTraceInfo.h"
#include "core/Uqvappbase.h"
#include "core/forms/UFormKit.h"
#include "ui/Udmimagelist.h"
#include "ui/Uqvimagelist.h"
#include "ui/Uqvmdichildmgr.h"
#include "ui/Uqvmenumgr.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Set by ShowControlPanel after the constructor has returned, so FrmControlPanel() still gives
// null while Build runs. As a QPointer it also becomes null when the panel is deleted by its
// owner.
QPointer<TfrmControlPanel> frmControlPanel;
} // namespace

TfrmControlPanel *FrmControlPanel()
{
    return frmControlPanel;
}

namespace {
// Positions in ImageListMenu16: the first stands in for tree nodes whose menu has no image, the
// other two for list entries without one.
constexpr int kNodeImage = 47;
constexpr int kEntryImage = 48;
constexpr int kSelectedEntryImage = 49;
// The data role under which nodes and rows keep their QAction, stored as a QObject pointer. It
// lies above Qt::UserRole, so it cannot collide with the roles Qt uses for text, icon and tool
// tip.
constexpr int kItemRole = Qt::UserRole + 1;

// Gives an empty pixmap when there is no image list or the index is negative, so callers need no
// test of their own. An image whose width already equals the wanted size is returned as it is;
// another one is scaled with its proportions kept.
QPixmap MenuPixmap(int index, int size)
{
    if (!dmImageList || index < 0)
        return QPixmap();
    QPixmap pixmap = dmImageList->ImageListMenu16->Pixmap(index);
    if (size != pixmap.width())
        pixmap = pixmap.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return pixmap;
}

// An entry's icon: the item's image, or the page (the open page while selected) without one.
QIcon EntryIcon(int imageIndex)
{
    QIcon icon;
    // Both sizes go into one icon because the same rows serve the 32 pixel icon style and the
    // three 16 pixel styles; the view picks the fitting one and the rows need not be rebuilt when
    // the style changes.
    for (int size : {16, 32}) {
        if (imageIndex >= 0) {
            icon.addPixmap(MenuPixmap(imageIndex, size), QIcon::Normal);
        } else {
            icon.addPixmap(MenuPixmap(kEntryImage, size), QIcon::Normal);
            icon.addPixmap(MenuPixmap(kSelectedEntryImage, size), QIcon::Selected);
        }
    }
    return icon;
}

// Entries a little wider than their measured text, so that a caption measured with one font and drawn
// with its fallback for Chinese is never cut.
class TqvEntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.rwidth() += 12;
        return size;
    }
};

// The strip above each half of the window. The object name is set as well because it is the name
// under which the label can be found from outside.
QLabel *CaptionPanel(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFixedHeight(24);
    label->setStyleSheet(QStringLiteral("QLabel { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
                                        "stop:0 #006a6a, stop:1 #5fa8a8); color: white; font-weight: bold; }"));
    return label;
}
} // namespace

// --- TqvCommandListView ------------------------------------------------------------------------------

TqvCommandListView::TqvCommandListView(QWidget *parent) : QStackedWidget(parent)
{
    // Column 0 holds the name, the icon and the action, column 1 the hint. The icon view shows
    // column 0 alone; the report view shows both.
    m_model = new QStandardItemModel(0, 2, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("名称"), QStringLiteral("说明")});

    m_icons = new QListView(this);
    m_icons->setObjectName(QStringLiteral("ListViewIcons"));
    m_icons->setModel(m_model);
    m_icons->setModelColumn(0);
    m_icons->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_icons->setSelectionMode(QAbstractItemView::SingleSelection);
    m_icons->setWordWrap(false);
    m_icons->setTextElideMode(Qt::ElideNone);
    m_icons->setItemDelegate(new TqvEntryDelegate(m_icons));

    m_report = new QTreeView(this);
    m_report->setObjectName(QStringLiteral("ListViewReport"));
    m_report->setModel(m_model);
    // Both views share one selection, so an entry selected as an icon is still selected after the
    // change to details, and Selected() can ask either view. This has to follow both setModel
    // calls: setModel gives a view a fresh selection model, and a shared one must belong to the
    // same model.
    m_report->setSelectionModel(m_icons->selectionModel());
    m_report->setRootIsDecorated(false);
    m_report->setItemsExpandable(false);
    m_report->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_report->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_report->setSelectionMode(QAbstractItemView::SingleSelection);
    m_report->setIconSize(QSize(16, 16));
    m_report->header()->resizeSection(0, 200);
    m_report->header()->setStretchLastSection(true);

    addWidget(m_icons);
    addWidget(m_report);
    // The signal carries no row. A listener asks Selected(), which works because a double-click
    // selects the row first.
    connect(m_icons, &QAbstractItemView::doubleClicked, this, [this] { emit DoubleClicked(); });
    connect(m_report, &QAbstractItemView::doubleClicked, this, [this] { emit DoubleClicked(); });
    SetViewStyle(vsIcon);
}

TqvCommandListView::~TqvCommandListView() = default;

// Changes the presentation and leaves rows and selection alone. The three styles on the icon view
// set flow, grid and wrapping themselves, so the result does not depend on the style shown before.
void TqvCommandListView::SetViewStyle(TViewStyle style)
{
    m_style = style;
    switch (style) {
    case vsIcon:
        m_icons->setViewMode(QListView::IconMode);
        m_icons->setIconSize(QSize(32, 32));
        m_icons->setGridSize(QSize(136, 76));
        m_icons->setFlow(QListView::LeftToRight);
        m_icons->setWrapping(true);
        m_icons->setResizeMode(QListView::Adjust);
        // Icon mode lets the user drag the icons about by default; Static keeps them on the grid.
        m_icons->setMovement(QListView::Static);
        setCurrentWidget(m_icons);
        break;
    case vsSmallIcon:
        m_icons->setViewMode(QListView::ListMode);
        m_icons->setIconSize(QSize(16, 16));
        m_icons->setGridSize(QSize(190, 24));
        // Small icons and list differ mainly in direction: here entries run along a row and wrap
        // to the next one, in the list style they run down a column and wrap to the next column.
        m_icons->setFlow(QListView::LeftToRight);
        m_icons->setWrapping(true);
        m_icons->setResizeMode(QListView::Adjust);
        setCurrentWidget(m_icons);
        break;
    case vsList:
        m_icons->setViewMode(QListView::ListMode);
        m_icons->setIconSize(QSize(16, 16));
        m_icons->setGridSize(QSize(190, 22));
        m_icons->setFlow(QListView::TopToBottom);
        m_icons->setWrapping(true);
        m_icons->setResizeMode(QListView::Adjust);
        setCurrentWidget(m_icons);
        break;
    case vsReport:
        setCurrentWidget(m_report);
        break;
    }
}

void TqvCommandListView::Clear()
{
    // Removes the rows but keeps the two columns with their headings, which the model's own
    // clear() would drop as well.
    m_model->removeRows(0, m_model->rowCount());
}

// Appends one row. The hint serves twice, as tool tip of the name and as text of the second
// column. The action is only pointed to, so it must live as long as the row.
void TqvCommandListView::AddEntry(const QString &text, const QString &hint, QAction *item, int imageIndex)
{
    auto *name = new QStandardItem(EntryIcon(imageIndex), text);
    name->setData(QVariant::fromValue<QObject *>(item), kItemRole);
    name->setToolTip(hint);
    auto *description = new QStandardItem(hint);
    m_model->appendRow({name, description});
}

int TqvCommandListView::Count() const
{
    return m_model->rowCount();
}

// A row outside the list gives an invalid index and therefore an empty text; Hint() behaves alike
// and Item() gives null.
QString TqvCommandListView::Text(int row) const
{
    return m_model->index(row, 0).data(Qt::DisplayRole).toString();
}

QString TqvCommandListView::Hint(int row) const
{
    return m_model->index(row, 1).data(Qt::DisplayRole).toString();
}

QAction *TqvCommandListView::Item(int row) const
{
    return qobject_cast<QAction *>(m_model->index(row, 0).data(kItemRole).value<QObject *>());
}

int TqvCommandListView::Selected() const
{
    // The report view selects whole rows, so one selected entry can yield an index for both
    // columns. They share the row number, and the first one is enough.
    const QModelIndexList rows = m_icons->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TqvCommandListView::Select(int row)
{
    const QModelIndex index = m_model->index(row, 0);
    // Rows makes both columns selected, so the entry looks selected in the report view too.
    m_icons->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// --- TfrmControlPanel --------------------------------------------------------------------------------

TfrmControlPanel::TfrmControlPanel(QWidget *owner, QMenuBar *menu) : QWidget(owner), m_menu(menu)
{
    Build();
}

TfrmControlPanel::TfrmControlPanel(QWidget *owner) : QWidget(owner)
{
    // Without a main window the menu stays null, the tree stays empty, and the window still opens.
    if (auto *main = qobject_cast<QMainWindow *>(MdiMainForm()))
        m_menu = main->menuBar();
    Build();
}

TfrmControlPanel::~TfrmControlPanel()
{
    // A panel made directly, not through ShowControlPanel, is not the registered one and must not
    // clear the pointer to the one that is.
    if (frmControlPanel == this)
        frmControlPanel = nullptr;
}

// Shared by both constructors; m_menu has to be set before, because the tree is filled here. The
// widgets come first, then the connections, then the first filling.
void TfrmControlPanel::Build()
{
    setObjectName(QStringLiteral("frmControlPanel"));
    setWindowTitle(QStringLiteral("控制面板"));

    PanelLeft = new QWidget(this);
    PanelLeft->setObjectName(QStringLiteral("PanelLeft"));
    PanelLeftTop = CaptionPanel(QStringLiteral("PanelLeftTop"), QStringLiteral("　功能选项"), PanelLeft);
    TreeView = new QTreeWidget(PanelLeft);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    TreeView->setIconSize(QSize(16, 16));
    auto *left = new QVBoxLayout(PanelLeft);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    left->addWidget(PanelLeftTop);
    left->addWidget(TreeView, 1);

    PanelRight = new QWidget(this);
    PanelRight->setObjectName(QStringLiteral("PanelRight"));
    PanelRightTop = CaptionPanel(QStringLiteral("PanelRightTop"), QStringLiteral("　执行选项"), PanelRight);
    PopupMenu1 = BuildMenu(this, QStringLiteral("PopupMenu1"),
                           {{"N1", "图标", "", [this](QWidget *) { N1Click(); }},
                            {"N4", "小图标", "", [this](QWidget *) { N4Click(); }},
                            {"N2", "列表", "", [this](QWidget *) { N2Click(); }},
                            {"N3", "详细", "", [this](QWidget *) { N3Click(); }}});
    // The four actions are fetched by the names given to BuildMenu just above, so the names in
    // both places have to agree.
    N1 = FormAction(this, QStringLiteral("N1"));
    N4 = FormAction(this, QStringLiteral("N4"));
    N2 = FormAction(this, QStringLiteral("N2"));
    N3 = FormAction(this, QStringLiteral("N3"));
    tbnViewStyle = new QToolButton(PanelRight);
    tbnViewStyle->setObjectName(QStringLiteral("tbnViewStyle"));
    tbnViewStyle->setText(QStringLiteral("查看方式"));
    tbnViewStyle->setMenu(PopupMenu1);
    tbnViewStyle->setPopupMode(QToolButton::InstantPopup);
    tbnViewStyle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    if (dmImageList)
        tbnViewStyle->setIcon(dmImageList->ImageListMenu16->Icon(33));
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 2);
    bar->addWidget(tbnViewStyle);
    bar->addStretch(1);
    ListView = new TqvCommandListView(PanelRight);
    ListView->setObjectName(QStringLiteral("ListView"));
    auto *right = new QVBoxLayout(PanelRight);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addWidget(PanelRightTop);
    right->addLayout(bar);
    right->addWidget(ListView, 1);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->addWidget(PanelLeft);
    Splitter1->addWidget(PanelRight);
    // Extra width goes to the right half when the window grows; the tree keeps its starting width
    // of 220 unless the user moves the splitter.
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({220, 600});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Splitter1);

    connect(TreeView, &QTreeWidget::itemClicked, this, [this] { TreeViewClick(); });
    connect(TreeView, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *node) { AddChildNodes(node); });
    connect(ListView, &TqvCommandListView::DoubleClicked, this, [this] { ListViewDblClick(); });

    BuildTree();
    ListView->SetViewStyle(TqvCommandListView::vsIcon);
    // Filling the tree raises no click, so the handler is called by hand. It makes the first group
    // current and shows its entries.
    TreeViewClick();
    CreateTraceInfo(this);
    SetAsMDIChildForm(this);
}

// Only the ASCII bracket ends the name. "查询话单(&D)" becomes "查询话单", while "会员（协议）客户设置(&S)" becomes
// "会员（协议）客户设置", because its full-width brackets do not match. A caption without a bracket is
// returned whole, and null gives an empty text.
QString TfrmControlPanel::DisplayName(const QAction *item)
{
    if (!item)
        return QString();
    const QString caption = item->text();
    const int bracket = caption.indexOf(QLatin1Char('('));
    return bracket < 0 ? caption : caption.left(bracket);
}

QAction *TfrmControlPanel::NodeItem(const QTreeWidgetItem *node)
{
    return node ? qobject_cast<QAction *>(node->data(0, kItemRole).value<QObject *>()) : nullptr;
}

QTreeWidgetItem *TfrmControlPanel::NewNode(QAction *item)
{
    auto *node = new QTreeWidgetItem;
    node->setText(0, DisplayName(item));
    node->setData(0, kItemRole, QVariant::fromValue<QObject *>(item));
    const int image = ImageIndexOf(item) >= 0 ? ImageIndexOf(item) : kNodeImage;
    node->setIcon(0, QIcon(MenuPixmap(image, 16)));
    // Children are added the first time the node is clicked or expanded.
    node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return node;
}

// Makes the top level anew from the menu bar, leaving out hidden menus. Deeper levels are left to
// AddChildNodes. The menu is held by a QPointer, so a menu bar deleted meanwhile leaves the tree
// empty.
void TfrmControlPanel::BuildTree()
{
    TreeView->clear();
    if (!m_menu)
        return;
    for (QAction *item : MenuItems(m_menu))
        if (!item->isSeparator() && item->isVisible())
            TreeView->addTopLevelItem(NewNode(item));
}

// Adds the submenus of a node, not its commands, which belong in the list. Under NSysAdmin that
// gives NPhoneUserAndAccount and NBackAndRestore, as far as they are visible. A node that has
// children already is left alone, so clicking and expanding it in turn does not double them.
void TfrmControlPanel::AddChildNodes(QTreeWidgetItem *node)
{
    if (!node || node->childCount() > 0)
        return;
    QAction *item = NodeItem(node);
    if (!item)
        return;
    for (QAction *sub : SubItems(item)) {
        if (sub->isSeparator() || SubItems(sub).isEmpty() || !sub->isVisible())
            continue;
        node->addChild(NewNode(sub));
    }
}

void TfrmControlPanel::TreeViewClick()
{
    if (TreeView->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem *node = TreeView->currentItem();
    if (!node) {
        node = TreeView->topLevelItem(0);
        if (!node)
            return;
        TreeView->setCurrentItem(node);
    }
    AddChildNodes(node);
    // A group that holds nothing but commands turns out to have no child nodes, and the expand
    // mark given by NewNode is taken away.
    if (node->childCount() == 0)
        node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
    PanelRightTop->setText(QStringLiteral("　") + node->text(0));
    FillList(NodeItem(node));
}

// Shows the entries of one menu as they stand at this moment; a later change of an action shows
// after the next filling. NCtrlPanel, for example, is disabled by the main window while this panel
// is in front and is left out on a refill then. A null item leaves the list unchanged.
void TfrmControlPanel::FillList(QAction *item)
{
    if (!item)
        return;
    // Painting is held back while rows go and come, so the half-filled list does not flicker.
    ListView->setUpdatesEnabled(false);
    ListView->Clear();
    for (QAction *sub : SubItems(item)) {
        if (sub->isSeparator() || !sub->isEnabled() || !sub->isVisible())
            continue;
        ListView->AddEntry(DisplayName(sub), sub->statusTip(), sub, ImageIndexOf(sub));
    }
    ListView->setUpdatesEnabled(true);
}

void TfrmControlPanel::ListViewDblClick()
{
    const int row = ListView->Selected();
    if (row < 0)
        return;
    // Taken before FillList below, which removes the row it is read from.
    QAction *item = ListView->Item(row);
    if (!item)
        return;
    if (SubItems(item).isEmpty()) {
        QWidget *main = MdiMainForm();
        if (!main)
            return;
        // The event lives on the stack, which sendEvent allows because it returns after the main
        // window has handled it; postEvent would need one on the heap. The second argument has to
        // be 0, since ExecMenuCommand turns down anything else.
        TqvCommandEvent command(static_cast<quintptr>(MenuItemCommand(item)), 0);
        QCoreApplication::sendEvent(main, &command);
        return;
    }
    FillList(item);
    QTreeWidgetItem *node = TreeView->currentItem();
    if (!node)
        return;
    // The tree follows into the submenu. The child nodes may not exist yet if the group was chosen
    // without being expanded, so they are made before the search.
    AddChildNodes(node);
    node->setExpanded(true);
    for (int i = 0; i < node->childCount(); ++i) {
        if (NodeItem(node->child(i)) == item) {
            // Setting the current node by code raises no itemClicked, so TreeViewClick does not
            // run and the heading has to be set here. The list was filled above.
            TreeView->setCurrentItem(node->child(i));
            PanelRightTop->setText(QStringLiteral("　") + node->child(i)->text(0));
            break;
        }
    }
}

void TfrmControlPanel::N1Click()
{
    ListView->SetViewStyle(TqvCommandListView::vsIcon);
}
void TfrmControlPanel::N2Click()
{
    ListView->SetViewStyle(TqvCommandListView::vsList);
}
void TfrmControlPanel::N3Click()
{
    ListView->SetViewStyle(TqvCommandListView::vsReport);
}
void TfrmControlPanel::N4Click()
{
    ListView->SetViewStyle(TqvCommandListView::vsSmallIcon);
}

// Owner and menu count on the first call alone; while the panel exists, later calls show it again
// and bring its MDI window forward. A panel without an MDI window is just shown.
void ShowControlPanel(QWidget *mainWindow, QMenuBar *menu)
{
    if (!frmControlPanel)
        frmControlPanel = new TfrmControlPanel(mainWindow, menu);
    frmControlPanel->show();
    if (QMdiSubWindow *sub = MdiChildMgrOf(frmControlPanel) ? MdiChildMgrOf(frmControlPanel)->SubWindow() : nullptr)
        sub->mdiArea()->setActiveSubWindow(sub);
}
