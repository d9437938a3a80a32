/*
 * Runs a modal picker that copies one row of the goods catalogue into a record the caller owns.
 * SelectWare builds the dialog, runs it and reports whether it was accepted; the constructor has
 * by then filled the category tree and opened the goods query for its first entry. A category
 * click rebuilds that query, and a search hit first switches the category and then moves the
 * query's cursor, so the query's current row is what Choose copies. Tree nodes and result lines
 * carry an index into m_kinds and m_found, so each vector has to be refilled together with its
 * widget.
 */
#include "warehouse/forms/UfrmWareSelect.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "platform/db/UADODataSet.h"
#include "ui/UDBGridEh.h"
#include "ui/UQvTitleToolBar.h"
#include "ui/Uqvcontrolsfunc.h"
#include "ui/Uqvimagelist.h"
#include "warehouse/UWareCaptions.h"
#include "warehouse/UWareHouseSchema.h"
#include "warehouse/forms/UWareFormParts.h"
#include "warehouse/forms/UfrmWareSetup.h"
#include "warehouse/forms/ui_UfrmWareSelect.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

namespace {

QPointer<TfrmWareSelect> g_frmWareSelect;

// Label of the made-up first node. ShowKindWares recognises that node by a kindId of 0, not by
// this text.
const QString kAllKinds = QStringLiteral("所有类别");
constexpr int kSelectedKindImage = 53;

// The goods grid's columns; titles from the goods items' captions.
constexpr TqvColumnSpec kWareColumns[] = {{"WareName", "", 118}, {"UnitName", "", 73}, {"UnitPrice", "", 99}};

} // namespace

// Opens queries and may throw, which is why SelectWare runs it inside RunGuarded. The data set,
// grid and signal connections must be ready before LoadKindTree near the end, because that call
// selects the first node and loads its goods.
TfrmWareSelect::TfrmWareSelect(QWidget *owner, goods::TxfDetail *result, bool stockedOnly, QPoint at)
    : QDialog(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ResultDetail(result), StockedOnly(stockedOnly), ui(std::make_unique<Ui::TfrmWareSelect>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmWareSelect"));
    TreeViewXfKind = ui->TreeViewXfKind;
    DBGridEh1 = ui->DBGridEh1;
    EditIndex = ui->EditIndex;
    btnSearch = ui->btnSearch;
    ListBoxSearchResult = ui->ListBoxSearchResult;
    SpeedButtonOk = ui->SpeedButtonOk;
    SpeedButtonEditWare = ui->SpeedButtonEditWare;
    SpeedButtonCancel = ui->SpeedButtonCancel;

    setWindowTitle(QStringLiteral("选择商品"));
    tbnTitle = SetTitleButton(ui->QvTitleToolBar1, QStringLiteral("tbnTitle"), kAllKinds);
    tbnSearchResult =
        SetTitleButton(ui->QvTitleToolBar2, QStringLiteral("tbnSearchResult"), QStringLiteral("商品搜索"));
    // 137 + 547 gives the 684 that resize sets below, and 352 + 195 divides the 547 again. The
    // stretch factors give extra room to the second pane of Splitter1 and the first pane of
    // Splitter2.
    ui->Splitter1->setSizes({137, 547});
    ui->Splitter2->setSizes({352, 195});
    ui->Splitter1->setStretchFactor(1, 1);
    ui->Splitter2->setStretchFactor(0, 1);

    // Categories: navy text, the whole row highlighted with white text when selected.
    TreeViewXfKind->setStyleSheet(QStringLiteral("QTreeWidget { color: navy; }"
                                                 "QTreeWidget::item:selected { background: palette(highlight); "
                                                 "color: white; }"));
    TreeViewXfKind->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListBoxSearchResult->setStyleSheet(QStringLiteral("QListWidget { color: navy; }"));
    EditIndex->setToolTip(QStringLiteral("输入商品名称中包含的字或词，然后按回车键或点击\"搜索\"按钮。"));
    EditIndex->setAttribute(Qt::WA_InputMethodEnabled, true);
    EditIndex->installEventFilter(this);

    // The goods of the chosen category, read-only, in a query of the picker's own.
    m_wares = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
    // Set before the first Open and run again by each later one, since ShowKindWares closes and
    // reopens the query for every category.
    m_wares->AfterOpen = [](TDataSet *ds) { SetxfDetailSetCaptions(ds); };
    m_dsWares = std::make_unique<TDataSource>(m_wares.get());
    m_dsWares->AutoEdit = false;
    DBGridEh1->SetReadOnly(true);
    DBGridEh1->SetOptions((DefaultDBGridOptions | dgRowSelect | dgAlwaysShowSelection) & ~dgEditing);
    DBGridEh1->SetDataSource(m_dsWares.get());
    AddGridColumns(DBGridEh1, kWareColumns);
    DBGridEh1->OnDblClick = [this](QObject *) { Choose(); };

    // A click loads goods, while currentItemChanged below just moves the image. Code that sets the
    // current node itself must therefore also call KindClicked, as LoadKindTree and LocateResult
    // do.
    connect(TreeViewXfKind, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *node) { RunGuarded([&] { KindClicked(node); }); });
    connect(TreeViewXfKind, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *now, QTreeWidgetItem *before) {
                // A category shows no image until it is selected.
                TqvImageList *images = MenuImages16();
                // Nothing is current before the first selection, so the previous node can be null.
                if (before)
                    before->setIcon(0, QIcon());
                if (now && images && kSelectedKindImage < images->Count())
                    now->setIcon(0, images->Icon(kSelectedKindImage));
            });
    // The results belong to the text they were searched with, so any change of the text drops
    // them.
    connect(EditIndex, &QLineEdit::textChanged, this, [this] { ClearSearchResults(); });
    connect(ListBoxSearchResult, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *line) { RunGuarded([&] { LocateResult(ListBoxSearchResult->row(line)); }); });
    BindButtons(this, {{"btnSearch", "", "", [this](QWidget *) { Search(); }},
                       {"SpeedButtonOk", "", "", [this](QWidget *) { Choose(); }},
                       {"SpeedButtonEditWare", "", "", [this](QWidget *) { EditWares(); }},
                       {"SpeedButtonCancel", "", "", [this](QWidget *) { reject(); }}});

    LoadKindTree();
    resize(684, 375);
    // Keeps the point as the caller asked for it; showEvent starts from it again.
    m_at = at;
    FitFormToWorkArea(this, at);
    move(at);
    CreateTraceInfo(this);
}

// Works on a copy of m_at, so a repeated show, as after EditWares, begins at the caller's point
// and not at one already shifted.
void TfrmWareSelect::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    QPoint at = m_at;
    FitFormToWorkArea(this, at);
}

// The query and data source are members and die before the child widgets, which the base class
// deletes. Detaching the grid first keeps it from holding a pointer to a destroyed data source.
TfrmWareSelect::~TfrmWareSelect()
{
    DBGridEh1->SetDataSource(nullptr);
    m_wares->Close();
}

bool TfrmWareSelect::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the search edit searches; the key goes on as it is.
    if (watched == EditIndex && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btnSearch->click();
            return true; // a dialog's Enter would otherwise press its default button
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Entry 0 is the made-up "all" record, so the tree has a first node even when ListKinds returns
// nothing. With two categories the nodes carry the indexes 0, 1 and 2 into m_kinds.
void TfrmWareSelect::LoadKindTree()
{
    TreeViewXfKind->clear();
    m_kinds.clear();
    TxfKind all;
    all.WareKind = kAllKinds;
    m_kinds.push_back(all);
    for (const TxfKind &kind : ListKinds(StockedOnly))
        m_kinds.push_back(kind);
    for (size_t i = 0; i < m_kinds.size(); ++i) {
        auto *node = new QTreeWidgetItem(TreeViewXfKind, QStringList{m_kinds[i].WareKind});
        node->setData(0, Qt::UserRole, static_cast<int>(i));
    }
    QTreeWidgetItem *first = TreeViewXfKind->topLevelItem(0);
    TreeViewXfKind->setCurrentItem(first);
    KindClicked(first);
}

void TfrmWareSelect::KindClicked(QTreeWidgetItem *node)
{
    if (!node)
        return;
    SetTitleText(tbnTitle, node->text(0)); // cut with "…" to the title's room, so the picker keeps its width
    ShowKindWares(node);
}

// The "1 = 1" lets each filter begin with "and". For kindId 7 with StockedOnly the condition
// becomes "1 = 1 and kindId = :kindId and BeWareHouse = :BeWareHouse"; for the first node without
// StockedOnly it stays "1 = 1".
void TfrmWareSelect::ShowKindWares(QTreeWidgetItem *node)
{
    if (!node)
        return;
    const int index = node->data(0, Qt::UserRole).toInt();
    if (index < 0 || index >= static_cast<int>(m_kinds.size()))
        return;
    const int kindId = m_kinds[index].kindId;
    QString sql = QStringLiteral(" select * from %1 where 1 = 1 ").arg(QLatin1String(wareschema::kDetailSet));
    if (kindId != 0)
        sql += QStringLiteral(" and kindId = :kindId ");
    if (StockedOnly)
        sql += QStringLiteral(" and BeWareHouse = :BeWareHouse ");
    m_wares->Close();
    m_wares->SQL.SetText(sql + QStringLiteral(" order by id "));
    // Parameters can be filled once SetText has supplied their placeholders, and under the same
    // conditions that added them; asking for one that is not in the text would fail.
    if (kindId != 0)
        m_wares->Parameters.ParamByName(QStringLiteral("kindId"))->SetAsInteger(kindId);
    if (StockedOnly)
        m_wares->Parameters.ParamByName(QStringLiteral("BeWareHouse"))->SetAsBoolean(true);
    m_wares->Open();
    DBGridEh1->setFocus();
}

// Both are emptied together, because a line's stored index is meaningless without its m_found
// entry.
void TfrmWareSelect::ClearSearchResults()
{
    ListBoxSearchResult->clear();
    m_found.clear();
}

void TfrmWareSelect::Search()
{
    ClearSearchResults();
    const QString text = EditIndex->text().trimmed();
    if (text.isEmpty()) {
        // A message line (no record behind it).
        ListBoxSearchResult->addItem(QStringLiteral("请输入商品名称中包含的字或词。"));
        EditIndex->setFocus();
        return;
    }
    if (IsDataSetEmpty(m_wares.get()))
        return; // only while the goods grid shows an item
    // After a failure the list stays empty, as cleared above.
    if (!RunTelling([&] { m_found = SearchWares(text, StockedOnly); }))
        return;
    if (m_found.empty()) {
        ListBoxSearchResult->addItem(QStringLiteral("没有找到满足条件商品！"));
        return;
    }
    for (size_t i = 0; i < m_found.size(); ++i) {
        auto *line = new QListWidgetItem(m_found[i].WareName, ListBoxSearchResult);
        line->setData(Qt::UserRole, static_cast<int>(i));
    }
    // Setting the row from code does not raise itemClicked, so the first hit is located by a
    // direct call.
    ListBoxSearchResult->setCurrentRow(0);
    LocateResult(0);
}

// Switches to the category of the hit before locating it, since the grid holds just one category's
// goods at a time. If no node matches, the search runs in the goods already shown.
void TfrmWareSelect::LocateResult(int line)
{
    if (IsDataSetEmpty(m_wares.get()))
        return;
    QListWidgetItem *item = ListBoxSearchResult->item(line);
    if (!item || !item->data(Qt::UserRole).isValid())
        return; // a message line
    const int index = item->data(Qt::UserRole).toInt();
    if (index < 0 || index >= static_cast<int>(m_found.size()))
        return;
    // The reference stays valid through KindClicked, which reloads the goods but leaves m_found
    // alone.
    const goods::TxfDetail &found = m_found[index];
    for (int i = 0; i < TreeViewXfKind->topLevelItemCount(); ++i) {
        QTreeWidgetItem *node = TreeViewXfKind->topLevelItem(i);
        const int k = node->data(0, Qt::UserRole).toInt();
        // Index 0 is passed over, so the made-up "all" node is not taken for a real category.
        if (k > 0 && k < static_cast<int>(m_kinds.size()) && m_kinds[k].kindId == found.kindId) {
            TreeViewXfKind->setCurrentItem(node);
            KindClicked(node);
            break;
        }
    }
    // The found item itself (names may share their beginning; the item's number is its own).
    m_wares->Locate(QStringLiteral("WareId"), found.WareId);
}

void TfrmWareSelect::Choose()
{
    // Without an item shown there is nothing to choose: the caller's record stays as it is.
    if (IsDataSetEmpty(m_wares.get()))
        return;
    // A null ResultDetail is allowed: the dialog is accepted and nothing is copied.
    if (ResultDetail)
        ResultDetail->LoadFromDataSet(m_wares.get());
    accept();
}

void TfrmWareSelect::EditWares()
{
    if (!g_LoginUser.CheckRight(QStringLiteral("NWareSetup"), QStringLiteral("商品设置")))
        return;
    {
        // The picker steps aside while the set-up runs and comes back as the modal window, whatever the
        // set-up did, offering the changed catalogue.
        TqvHiddenWhileNested aside(this);
        QvProcessMessages();
        ShowWareSetupModal(this);
        QvProcessMessages();
        // Runs while the picker is still aside, so it reappears with the tree refilled and the
        // first entry current.
        LoadKindTree();
    }
    QvProcessMessages();
}

TfrmWareSelect *frmWareSelect()
{
    return g_frmWareSelect.data();
}

// The inner block destroys the dialog before the last messages are processed. If construction
// fails, exec is not reached, the result is false and the caller's record is untouched.
bool SelectWare(QWidget *owner, goods::TxfDetail *result, bool stockedOnly, QPoint at)
{
    bool chosen = false;
    {
        std::unique_ptr<TfrmWareSelect> form;
        if (!RunGuarded([&] { form = std::make_unique<TfrmWareSelect>(owner, result, stockedOnly, at); }))
            return false;
        g_frmWareSelect = form.get();
        chosen = form->exec() == QDialog::Accepted;
    }
    g_frmWareSelect = nullptr;
    QvProcessMessages();
    return chosen;
}
