/*
 * Shows stock-in batches, stock-out records and the stock state on three tabs, each with its own
 * query, grid and tool bar. The tabs share one panel of conditions: RunQuery reads it, lets a
 * maker function put the SQL and parameters into QueryOptions, and opens the tab's query. A
 * changed condition or tab closes the results, so QueryOptions, which the printed lists reuse,
 * still belongs to the rows on show. Bill windows dock below the tabs and report back when
 * destroyed. Mode 0 allows booking and batch setting; mode 1 hides those buttons.
 */
#include "warehouse/forms/UfrmWareHouse.h"

#include "core/UDataSetHelpers.h"
#include "core/ULoginUser.h"
#include "core/UTraceInfo.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvcommonfunc.h"
#include "core/Uqvmessages.h"
#include "core/forms/UFormKit.h"
#include "core/forms/Ufrmlogin.h"
#include "platform/db/UADODataSet.h"
#include "ui/UDBGridEh.h"
#include "ui/Uqvdbgridehmgr.h"
#include "ui/Uqvmdichildmgr.h"
#include "ui/Uqvmenumgr.h"
#include "ui/html/UfrmSelFieldValue.h"
#include "ui/html/UqvPickerSources.h"
#include "warehouse/UWareCaptions.h"
#include "warehouse/UWareReportLinks.h"
#include "warehouse/forms/UfrmWareInBill.h"
#include "warehouse/forms/UfrmWareOutBill.h"
#include "warehouse/forms/ui_UfrmWareHouse.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace {

// Points to the window opened last. Opening another one replaces it, and the destructor clears it
// only when it still points to the window being destroyed.
QPointer<TfrmWareHouse> frmWareHouse;

// The right of the batch setting of saved stock rows (granted among the other rights of the operator window).
const QString kBatchSetRight = QStringLiteral("WareBatchSet");
const QString kBatchSetCaption = QStringLiteral("批量设置入库、出库商品");

// The column marked colSortUp, InCode, is the field tbnQueryClick passes as its default sort; the
// mark and that argument have to name the same field, or the grid shows an order the rows do not
// have.
constexpr TqvColumnSpec kWareInColumns[] = {{"djNum", "入库序号"},
                                            {"HouseName", "仓库"},
                                            {"InCode", "入库单号", 0, colSortUp},
                                            {"WareKind", "商品类别"},
                                            {"WareName", "商品名称"},
                                            {"UnitName", "计量单位"},
                                            {"InCount", "入库数量"},
                                            {"CurCount", "当前库存"},
                                            {"UnitCost", "进货单价"},
                                            {"UnitPrice", "销售单价"},
                                            {"PayMoney", "付款金额", 0, colSum},
                                            {"TaxKind", "税种"},
                                            {"TaxRate", "税率"},
                                            {"Vender", "供货商"},
                                            {"InvoiceKind", "凭证种类"},
                                            {"InvoiceNum", "凭证号码"},
                                            {"strMemo", "摘要"},
                                            {"ExecuteBy", "经手人"},
                                            {"PermitBy", "批准人"},
                                            {"djTime", "入库时间", 140},
                                            {"djYuan", "登记员"}};
// Sorted by OutCode at first, the default that tbnOutQueryClick passes.
constexpr TqvColumnSpec kWareOutColumns[] = {{"djNum", "入库序号"},
                                             {"HouseName", "仓库"},
                                             {"OutCode", "出库单号", 0, colSortUp},
                                             {"WareKind", "商品类别"},
                                             {"WareName", "商品名称"},
                                             {"UnitName", "计量单位"},
                                             {"OutCount", "出库数量"},
                                             {"UnitCost", "进货单价"},
                                             {"UnitPrice", "销售单价"},
                                             {"PayMoney", "付款金额", 0, colSum},
                                             {"SellMoney", "销售金额", 0, colSum},
                                             {"GainBeforeTax", "税前利润", 0, colSum},
                                             {"TaxKind", "税种"},
                                             {"TaxRate", "税率"},
                                             {"Tax", "税金", 0, colSum},
                                             {"GainAfterTax", "税后利润", 0, colSum},
                                             {"djTime", "入库时间", 140},
                                             {"OutTime", "出库时间", 140},
                                             {"Customer", "客户名称"},
                                             {"strMemo", "摘要"},
                                             {"ExecuteBy", "经手人"},
                                             {"PermitBy", "批准人"},
                                             {"djYuan", "登记员"}};
// Sorted by HouseName at first, as in tbnStateQueryClick. The rows are totals and carry no bill
// code, so this tab offers no bill to open.
constexpr TqvColumnSpec kStateColumns[] = {{"HouseName", "仓库", 0, colSortUp},
                                           {"WareKind", "商品类别"},
                                           {"WareName", "商品名称"},
                                           {"UnitName", "计量单位"},
                                           {"InCount", "入库数量"},
                                           {"OutCount", "出库数量"},
                                           {"CurCount", "当前库存"},
                                           {"AveUnitCost", "平均进货单价"},
                                           {"AveUnitPrice", "平均销售单价"},
                                           {"PayMoney", "付款金额", 0, colSum},
                                           {"SellMoney", "销售金额", 0, colSum},
                                           {"GainBeforeTax", "税前利润", 0, colSum},
                                           {"Tax", "税金", 0, colSum},
                                           {"GainAfterTax", "税后利润", 0, colSum}};

// The fields of each grid whose value can be set for many rows at once.
const QStringList kWareInBatchFields = {QStringLiteral("UnitCost"), QStringLiteral("UnitPrice"),
                                        QStringLiteral("TaxKind"), QStringLiteral("TaxRate")};
// Shorter than the stock-in list: UnitCost is a column of the stock-out grid too, but it is not
// offered for setting there.
const QStringList kWareOutBatchFields = {QStringLiteral("UnitPrice"), QStringLiteral("TaxKind"),
                                         QStringLiteral("TaxRate")};

// Case is ignored, so a column the database spells "unitcost" still matches "UnitCost" in the
// lists above.
bool ListHas(const QStringList &list, const QString &name)
{
    return list.contains(name, Qt::CaseInsensitive);
}

} // namespace

TfrmWareHouse::TfrmWareHouse(QWidget *owner) : QWidget(owner), ui(std::make_unique<Ui::TfrmWareHouse>())
{
    // Mode is set before Init, which reads it when it hides the managing buttons.
    Mode = 0;
    Init();
    setWindowTitle(QStringLiteral("商品出入库管理"));
}

TfrmWareHouse::TfrmWareHouse(int mode, QWidget *owner) : QWidget(owner), ui(std::make_unique<Ui::TfrmWareHouse>())
{
    Mode = mode;
    Init();
    setWindowTitle(QStringLiteral("商品查询"));
}

void TfrmWareHouse::Init()
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // Both steps of BatchSetField that need the operator are kept as replaceable functions; an
    // empty one counts there as a refusal.
    ConfirmLogin = [] { return ShowLoginDialog(); };
    PickValue = [](QWidget *o, TqvBatchField &f, QPoint at) { return SelectFieldValueForRecords(o, f, at); };

    // The captions function hangs on AfterOpen because it needs the fields of an open result; it
    // therefore runs again after each new query.
    auto makeQuery = [this](std::unique_ptr<TADOQuery> &q, std::unique_ptr<TDataSource> &ds, const QString &name,
                            void (*captions)(TDataSet *)) {
        q = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
        q->Name = name;
        q->AfterOpen = [captions](TDataSet *d) { captions(d); };
        ds = std::make_unique<TDataSource>(q.get());
    };
    makeQuery(adoWareHouseIn, dsWareHouseIn, QStringLiteral("adoWareHouseIn"), &SetWareHouseInCaptions);
    makeQuery(adoWareHouseOut, dsWareHouseOut, QStringLiteral("adoWareHouseOut"), &SetWareHouseOutCaptions);
    makeQuery(adoWareHouseState, dsWareHouseState, QStringLiteral("adoWareHouseState"), &SetWareHouseStateCaptions);
    adoWareHouseState->FetchBlockSize = 0; // an aggregate statement: read once, not again per block

    // The menu is made and named before BuildToolBars, since the two "调整商品" buttons refer to it by
    // the name WarePopMenu.
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("WarePopMenu"));
    MenuMgr = new TqvMenuMgr(this);
    MenuMgr->SetMenu(m_popup);
    // The items are built anew just before the menu shows, whether it comes from a button or from
    // a right click, so they match the current tab and the buttons' present state.
    connect(m_popup, &QMenu::aboutToShow, this, [this] {
        TDBGridEh *grid = ActiveGrid();
        RunGuarded([&] { BuildPopupMenu(grid && grid->DataSource() ? grid->DataSource()->DataSet() : nullptr); });
    });

    BuildToolBars();
    SetupGrids();
    ui->PanelDockSite->hide();

    // The boxes are filled before their signals are connected below, so loading triggers no reload
    // and closes nothing. The kinds come before the names, because LoadWareNames looks its index
    // up in WareKindList.
    m_loading = true;
    LoadWareHouses();
    LoadWareKinds();
    LoadWareNames(0);
    ResetDateCondition();
    m_loading = false;
    // The tab signal is connected further down, so this call does not run TabShown.
    ui->PageControl1->setCurrentWidget(ui->TabWareHouseIn);

    for (QComboBox *box : {ui->ComboBoxWareHouse, ui->ComboBoxWareKind, ui->ComboBoxWareName})
        box->installEventFilter(this);
    connect(ui->ComboBoxWareHouse, &QComboBox::currentIndexChanged, this, [this] { CloseResults(); });
    connect(ui->ComboBoxWareName, &QComboBox::currentIndexChanged, this, [this] { CloseResults(); });
    // The goods names depend on the kind, so they are refilled before the results are closed. The
    // m_loading test keeps a fill in progress from starting a second one.
    connect(ui->ComboBoxWareKind, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_loading)
            RunGuarded([&] { LoadWareNames(index); });
        CloseResults();
    });
    // clicked comes from the operator's click alone; setChecked in ResetDateCondition does not
    // raise it.
    connect(ui->CheckBoxDate, &QCheckBox::clicked, this, [this] { CloseResults(); });
    connect(ui->DateFromPicker, &QDateEdit::dateChanged, this, [this] { CloseResults(); });
    connect(ui->DateToPicker, &QDateEdit::dateChanged, this, [this] { CloseResults(); });
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, [this](int index) { TabShown(index); });

    // Hiding also takes the buttons out of the pop-up menu, because BuildPopupMenu passes over
    // invisible actions. Disabling them as well keeps their actions from being triggered.
    if (Mode == 1)
        for (const char *name : {"tbnAddWareIn", "tbnAddWareOut", "tbnModifyWareIn", "tbnWareInSelectAll",
                                 "tbnWareOutModify", "tbnWareOutSelectAll"})
            if (QAction *a = FormAction(this, QString::fromLatin1(name))) {
                a->setVisible(false);
                a->setEnabled(false);
            }
    m_trace = CreateTraceInfo(this);
}

TfrmWareHouse::~TfrmWareHouse()
{
    // The docked bill windows go with this window: they no longer report their undocking to it.
    for (QWidget *bill : ui->PanelDockSite->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        disconnect(bill, nullptr, this, nullptr);
    // The queries and sources are members and go before the grids, which are child widgets freed
    // later by QWidget. The grids let go of them here, while both sides still exist.
    for (TDBGridEh *grid : {ui->DBGridEhWareHouseIn, ui->DBGridEhWareHouseOut, ui->DBGridEhWareHouseState})
        grid->SetDataSource(nullptr);
    for (TADOQuery *q : {adoWareHouseIn.get(), adoWareHouseOut.get(), adoWareHouseState.get()}) {
        q->AfterOpen = nullptr;
        q->Close();
    }
    // The main form is notified whenever a goods window is destroyed, whether or not anything was
    // booked in it.
    if (QWidget *main = MdiMainForm(); main && main != this)
        SendMessageWithTimeout(main, WM_QV_REFRESHFANGTAI, 0, 0);
    // If another goods window has been opened since, the pointer is that window's and stays.
    if (frmWareHouse == this)
        frmWareHouse = nullptr;
}

void TfrmWareHouse::BuildToolBars()
{
    // Wraps a member function as the callback the action table expects, which passes a widget the
    // handlers have no use for.
    auto run = [this](void (TfrmWareHouse::*handler)()) { return [this, handler](QWidget *) { (this->*handler)(); }; };
    // Reads Mode when it is called, not when the table is built.
    auto managing = [this] { return Mode == 0; };
    const TqvFormAction sep{QStringLiteral("-"), {}, {}, {}};
    // The object names given here are used elsewhere: Init hides buttons by name, Dock and
    // Undocked switch them by name, and BuildPopupMenu leaves some out by name. A renamed button
    // has to be renamed there too.
    ToolBarWareIn =
        BuildToolBar(this, QStringLiteral("ToolBarWareIn"),
                     {{QStringLiteral("tbnQuery"), QStringLiteral("  查询  "), QStringLiteral("查询库存商品"),
                       run(&TfrmWareHouse::tbnQueryClick)},
                      sep,
                      {QStringLiteral("tbnAddWareIn"),
                       QStringLiteral("商品入库"),
                       QStringLiteral("填写商品入库单"),
                       run(&TfrmWareHouse::tbnAddWareInClick),
                       -1,
                       {},
                       0,
                       {},
                       managing},
                      {QStringLiteral("tbnHouseInBill"), QStringLiteral(" 入库单 "),
                       QStringLiteral("打印当前商品的入库单"), run(&TfrmWareHouse::tbnHouseInBillClick)},
                      {QStringLiteral("tbnHouseInBillList"), QStringLiteral("入库单列表"),
                       QStringLiteral("打印查询结果的入库单列表"), run(&TfrmWareHouse::tbnHouseInBillListClick)},
                      sep,
                      {QStringLiteral("tbnWareInSelectAll"),
                       QStringLiteral("  全选  "),
                       QStringLiteral("选择全部记录"),
                       [this](QWidget *) { SelectAll(ui->DBGridEhWareHouseIn); },
                       -1,
                       {},
                       0,
                       {},
                       managing},
                      {QStringLiteral("tbnModifyWareIn"),
                       QStringLiteral("调整商品"),
                       QStringLiteral("批量设置所选商品的价格和税"),
                       {},
                       -1,
                       {},
                       0,
                       QStringLiteral("WarePopMenu"),
                       managing},
                      sep,
                      {QStringLiteral("tbnAddWareOut"),
                       QStringLiteral("商品出库"),
                       QStringLiteral("填写商品出库单"),
                       run(&TfrmWareHouse::tbnAddWareOutClick),
                       -1,
                       {},
                       0,
                       {},
                       managing},
                      sep,
                      {QStringLiteral("tbnClose"), QStringLiteral("  关闭  "), {}, [this](QWidget *) { close(); }}});
    // "调整商品" has no handler on either bar; it drops down WarePopMenu, whose batch items depend on
    // the tab that is showing.
    ToolBarWareOut =
        BuildToolBar(this, QStringLiteral("ToolBarWareOut"),
                     {{QStringLiteral("tbnOutQuery"), QStringLiteral("  查询  "), QStringLiteral("查询商品出库记录"),
                       run(&TfrmWareHouse::tbnOutQueryClick)},
                      sep,
                      {QStringLiteral("tbnOutBill"), QStringLiteral(" 出库单 "), QStringLiteral("打印当前记录的出库单"),
                       run(&TfrmWareHouse::tbnOutBillClick)},
                      {QStringLiteral("tbnHouseOutBillList"), QStringLiteral("出库单列表"),
                       QStringLiteral("打印查询结果的出库单列表"), run(&TfrmWareHouse::tbnHouseOutBillListClick)},
                      sep,
                      {QStringLiteral("tbnWareOutSelectAll"),
                       QStringLiteral("  全选  "),
                       QStringLiteral("选择全部记录"),
                       [this](QWidget *) { SelectAll(ui->DBGridEhWareHouseOut); },
                       -1,
                       {},
                       0,
                       {},
                       managing},
                      {QStringLiteral("tbnWareOutModify"),
                       QStringLiteral("调整商品"),
                       QStringLiteral("批量设置所选记录的价格和税"),
                       {},
                       -1,
                       {},
                       0,
                       QStringLiteral("WarePopMenu"),
                       managing},
                      sep,
                      {QStringLiteral("tbnOutClose"), QStringLiteral("  关闭  "), {}, [this](QWidget *) { close(); }}});
    // Nothing here changes data, so no entry carries the managing test and the bar is the same in
    // both modes.
    ToolBarHouseState =
        BuildToolBar(this, QStringLiteral("ToolBarHouseState"),
                     {{QStringLiteral("tbnStateQuery"), QStringLiteral("查询"), QStringLiteral("统计库存状态"),
                       run(&TfrmWareHouse::tbnStateQueryClick)},
                      {QStringLiteral("tbnHouseStateReport"), QStringLiteral("库存状态"),
                       QStringLiteral("打印库存状态表"), run(&TfrmWareHouse::tbnHouseStateReportClick)},
                      sep,
                      {QStringLiteral("tbnStateClose"), QStringLiteral("关闭"), {}, [this](QWidget *) { close(); }}});
    // Index 0 puts the bar at the top of its tab; TabShown relies on this when it inserts the
    // conditions at index 1, between the bar and the grid.
    static_cast<QVBoxLayout *>(ui->TabWareHouseIn->layout())->insertWidget(0, ToolBarWareIn);
    static_cast<QVBoxLayout *>(ui->TabWareHouseOut->layout())->insertWidget(0, ToolBarWareOut);
    static_cast<QVBoxLayout *>(ui->TabWareHouseState->layout())->insertWidget(0, ToolBarHouseState);
}

void TfrmWareHouse::SetupGrids()
{
    const struct {
        TDBGridEh *grid;
        TDataSource *source;
        std::span<const TqvColumnSpec> columns;
        void (TfrmWareHouse::*query)();
    } grids[] = {
        {ui->DBGridEhWareHouseIn, dsWareHouseIn.get(), kWareInColumns, &TfrmWareHouse::tbnQueryClick},
        {ui->DBGridEhWareHouseOut, dsWareHouseOut.get(), kWareOutColumns, &TfrmWareHouse::tbnOutQueryClick},
        {ui->DBGridEhWareHouseState, dsWareHouseState.get(), kStateColumns, &TfrmWareHouse::tbnStateQueryClick}};
    for (const auto &g : grids) {
        TDBGridEh *grid = g.grid;
        SetupListGridStyle(grid);
        // Added to the options the grid already has; SelectAll and BatchSetField need more than
        // one row to be selectable.
        grid->SetOptions(grid->Options() | dgMultiSelect);
        AddGridColumns(grid, g.columns);
        grid->SetDataSource(g.source);
        // Copied out of the table because the handler below outlives it: the table is local to
        // this method, the handler stays with the grid.
        auto query = g.query;
        // A title click sorts by its column (ascending) and runs the tab's query again; nothing while closed.
        grid->OnTitleClick = [this, grid, query](TColumnEh *column) {
            if (!column || !column->Field() || !grid->DataSource()->DataSet()->Active())
                return;
            // The mark is set before the query runs, since RunQuery takes its sort field from the
            // grid through GetSortFieldName.
            column->Title.SetSortMarker(smUpEh);
            RunGuarded([&] { (this->*query)(); });
        };
        // Only the position is passed here; the items are put in by the aboutToShow handler that
        // Init connected.
        connect(grid, &QWidget::customContextMenuRequested, this,
                [this, grid](const QPoint &at) { m_popup->exec(grid->viewport()->mapToGlobal(at)); });
        // A row of the state grid sums up stock and has no single bill behind it, so a double
        // click does nothing there.
        if (grid != ui->DBGridEhWareHouseState)
            connect(grid, &QAbstractItemView::doubleClicked, this,
                    [this, grid] { RunGuarded([&] { GridDoubleClicked(grid); }); });
    }
}

// Keeps the box and WareHouseList in step, entry by entry, because ReadChoice uses the box's index
// to fetch the record. Entry 0 is a default record with just the "all" name: with three warehouses
// the box has four entries, and index 2 is the second warehouse.
void TfrmWareHouse::LoadWareHouses()
{
    TWareHouse all;
    all.HouseName = QStringLiteral("所有仓库");
    WareHouseList = {all};
    for (const TWareHouse &h : ListWareHouses())
        WareHouseList.push_back(h);
    ui->ComboBoxWareHouse->clear();
    for (const TWareHouse &h : WareHouseList)
        ui->ComboBoxWareHouse->addItem(h.HouseName);
    ui->ComboBoxWareHouse->setCurrentIndex(0);
}

// Built like the warehouse list, with the "all" record at index 0; LoadWareNames and ReadChoice
// both index WareKindList by the box's position.
void TfrmWareHouse::LoadWareKinds()
{
    TxfKind all;
    all.WareKind = QStringLiteral("所有类别");
    WareKindList = {all};
    for (const TxfKind &k : ListKinds(true))
        WareKindList.push_back(k);
    ui->ComboBoxWareKind->clear();
    for (const TxfKind &k : WareKindList)
        ui->ComboBoxWareKind->addItem(k.WareKind);
    ui->ComboBoxWareKind->setCurrentIndex(0);
}

void TfrmWareHouse::LoadWareNames(int kindIndex)
{
    // An index of -1, which a box without a selection reports, leaves the present names as they
    // are.
    if (kindIndex < 0 || kindIndex >= int(WareKindList.size()))
        return;
    const TxfKind &kind = WareKindList[size_t(kindIndex)];
    goods::TxfDetail all;
    // The first entry stands for the whole kind and is named after it: for a kind "饮料" it reads
    // "饮料的所有商品". Its other columns keep their defaults.
    all.WareName = kind.WareKind + QStringLiteral("的所有商品");
    WareNameList = {all};
    for (const goods::TxfDetail &w : ListWares(kind.kindId, true))
        WareNameList.push_back(w);
    // The earlier value is put back instead of plain false, because Init calls this with m_loading
    // already set and is still loading when it returns.
    const bool loading = m_loading;
    m_loading = true;
    ui->ComboBoxWareName->clear();
    for (const goods::TxfDetail &w : WareNameList)
        ui->ComboBoxWareName->addItem(w.WareName);
    ui->ComboBoxWareName->setCurrentIndex(0);
    m_loading = loading;
}

void TfrmWareHouse::ResetDateCondition()
{
    // With the box unticked, UseDate is false and the two dates are just a starting point for when
    // the operator ticks it.
    ui->CheckBoxDate->setChecked(false);
    const QDate today = QDate::currentDate();
    ui->DateFromPicker->setDate(today);
    ui->DateToPicker->setDate(today);
}

// Closes all three results, not just the one on show. A closed query gives the printed lists and
// the pop-up menu nothing to work on, so no old rows can be used with new conditions.
void TfrmWareHouse::CloseResults()
{
    for (TADOQuery *q : {adoWareHouseIn.get(), adoWareHouseOut.get(), adoWareHouseState.get()})
        q->Close();
}

void TfrmWareHouse::TabShown(int index)
{
    QWidget *tab = ui->PageControl1->widget(index);
    if (!tab)
        return;
    // There is one panel of conditions for all tabs, and adding it to another tab's layout moves
    // it there. The move changes its parent, which hides a widget, so show() has to follow.
    static_cast<QVBoxLayout *>(tab->layout())->insertWidget(1, ui->PanelQueryChoice);
    ui->PanelQueryChoice->show();
    ui->CheckBoxDate->setText(tab == ui->TabWareHouseOut ? QStringLiteral("出库日期从") : QStringLiteral("入库日期从"));
    // The stock state is asked for without dates, so their part of the panel is hidden on that
    // tab.
    ui->PanelDateCondition->setVisible(tab != ui->TabWareHouseState);
    CloseResults();
}

TDBGridEh *TfrmWareHouse::ActiveGrid() const
{
    QWidget *tab = ui->PageControl1->currentWidget();
    if (tab == ui->TabWareHouseIn)
        return ui->DBGridEhWareHouseIn;
    if (tab == ui->TabWareHouseOut)
        return ui->DBGridEhWareHouseOut;
    if (tab == ui->TabWareHouseState)
        return ui->DBGridEhWareHouseState;
    // Without a current tab there is no grid, and the pop-up handler then builds an empty menu.
    return nullptr;
}

// Fills choice from the panel and returns true, or reports the first box without a selection, in
// the order warehouse, kind, name. With balloons the message appears at the box and the result is
// false; without them it is raised as an Exception for the caller's guard. On failure choice is
// left untouched.
bool TfrmWareHouse::ReadChoice(TWareQueryChoice &choice, bool balloons)
{
    const struct {
        QComboBox *box;
        const char *balloon;
        const char *exception;
        size_t count;
    } boxes[] = {{ui->ComboBoxWareHouse, "请选择仓库。 ", "请选择仓库", WareHouseList.size()},
                 {ui->ComboBoxWareKind, "请选择商品类别。 ", "请选择商品类别", WareKindList.size()},
                 {ui->ComboBoxWareName, "请选择商品名称。 ", "请选择商品名称", WareNameList.size()}};
    for (const auto &b : boxes) {
        if (b.box->currentIndex() >= 0)
            continue;
        if (!balloons)
            throw Exception(QString::fromUtf8(b.exception));
        ShowBalloon(b.box, QString::fromUtf8(b.balloon));
        return false;
    }
    // Negative indexes are ruled out above, so the cast to size_t cannot turn -1 into a huge
    // number.
    for (const auto &b : boxes)
        if (size_t(b.box->currentIndex()) >= b.count)
            return false; // an entry without its record: nothing to query
    choice.House = WareHouseList[size_t(ui->ComboBoxWareHouse->currentIndex())];
    choice.Kind = WareKindList[size_t(ui->ComboBoxWareKind->currentIndex())];
    choice.Ware = WareNameList[size_t(ui->ComboBoxWareName->currentIndex())];
    choice.UseDate = ui->CheckBoxDate->isChecked();
    choice.FromDate = ui->DateFromPicker->date();
    choice.ToDate = ui->DateToPicker->date();
    return true;
}

void TfrmWareHouse::OpenQuery(TADOQuery *query, const QString &sql, const THouseQueryOptions &options)
{
    TqvWaitCursor wait;
    // The order matters: the old result is closed, the new text is set, its parameters are filled
    // in, and only then is the query opened.
    query->Close();
    query->SQL.SetText(sql);
    AssignSqlParams(&query->Parameters, options.Params.Params());
    query->Open();
}

// The common path of the three query buttons and of the title clicks. They differ in the grid, the
// default sort, the query, the way a missing choice is reported and the function that writes the
// SQL.
void TfrmWareHouse::RunQuery(TDBGridEh *grid, const QString &defaultSort, TADOQuery *query, bool balloons,
                             void (*make)(const TWareQueryChoice &, THouseQueryOptions &))
{
    TWareQueryChoice choice;
    if (!ReadChoice(choice, balloons))
        return;
    // The column marked in the grid decides the order; the default applies when the grid names
    // none.
    choice.SortField = GetSortFieldName(grid, defaultSort);
    // QueryOptions is a member, not a local, because the printed lists are later made from the
    // same statement and parameters.
    make(choice, QueryOptions);
    OpenQuery(query, QueryOptions.Sql, QueryOptions);
}

void TfrmWareHouse::tbnQueryClick()
{
    RunQuery(ui->DBGridEhWareHouseIn, QStringLiteral("InCode"), adoWareHouseIn.get(), true, &MakeWareInQuery);
}

void TfrmWareHouse::tbnOutQueryClick()
{
    RunQuery(ui->DBGridEhWareHouseOut, QStringLiteral("OutCode"), adoWareHouseOut.get(), false, &MakeWareOutQuery);
}

void TfrmWareHouse::tbnStateQueryClick()
{
    RunQuery(ui->DBGridEhWareHouseState, QStringLiteral("HouseName"), adoWareHouseState.get(), false,
             &MakeStockStateQuery);
}

// --- the docked bill windows ---

void TfrmWareHouse::tbnAddWareInClick()
{
    // FrmWareInBill() finds the bill wherever it is open, so a second click, even from another
    // goods window, brings that one forward instead of starting a second.
    if (TfrmWareInBill *bill = FrmWareInBill()) {
        bill->activateWindow();
        bill->setFocus();
        return;
    }
    Dock(new TfrmWareInBill(ui->PanelDockSite), ToolBarWareIn, QStringLiteral("tbnAddWareIn"));
}

void TfrmWareHouse::tbnAddWareOutClick()
{
    if (TfrmWareOutBill *bill = FrmWareOutBill()) {
        bill->activateWindow();
        bill->setFocus();
        return;
    }
    // The bill is handed this window's stock-in query, so it works with the batches listed here
    // and must not outlive them; as a child of the dock panel it goes with this window.
    Dock(new TfrmWareOutBill(ui->PanelDockSite, adoWareHouseIn.get()), ToolBarWareIn, QStringLiteral("tbnAddWareOut"));
}

void TfrmWareHouse::Dock(QWidget *bill, QToolBar *, const QString &buttonName)
{
    ui->PanelDockSite->layout()->addWidget(bill);
    if (QAction *button = FormAction(this, buttonName))
        button->setEnabled(false);
    // Tied to the destruction of the bill, not to its closing, so the button stays disabled as
    // long as the bill exists. The name is copied into the handler because the argument is gone by
    // then.
    connect(bill, &QObject::destroyed, this, [this, buttonName](QObject *gone) { Undocked(gone, buttonName); });
    const int docked = ui->PanelDockSite->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size();
    ui->PanelDockSite->show();
    // The count already includes the new bill, so 1 means the panel was empty. A second bill
    // leaves the division as the operator has set it.
    if (docked == 1) {
        // A height of 601 gives 301 above and 300 below. The minimum of 2 leaves each part at
        // least 1 when the splitter has no height yet.
        const int total = std::max(ui->VerSplitter->height(), 2);
        ui->VerSplitter->setSizes({total - total / 2, total / 2});
    }
    bill->show();
}

// Runs while the bill is being destroyed. Its derived part no longer exists, so gone serves for
// comparing addresses and nothing is called on it.
void TfrmWareHouse::Undocked(QObject *gone, const QString &buttonName)
{
    // In any mode but 0 the button stays disabled.
    if (QAction *button = FormAction(this, buttonName))
        button->setEnabled(Mode == 0);
    // The one going may still be listed while it is destroyed.
    bool othersLeft = false;
    for (QWidget *w : ui->PanelDockSite->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        othersLeft = othersLeft || (w != gone && (w->inherits("TfrmWareInBill") || w->inherits("TfrmWareOutBill")));
    if (!othersLeft)
        ui->PanelDockSite->hide();
    // Stock booked meanwhile shows.
    if (adoWareHouseIn->Active())
        RunGuarded([this] { RefreshDataSet(adoWareHouseIn.get()); });
}

// In the stock-in grid a double click has two uses: while a stock-out bill is docked in this
// window it adds the current batch to that bill, otherwise it previews the batch's stock-in bill.
// In the stock-out grid it previews the record's bill.
void TfrmWareHouse::GridDoubleClicked(TDBGridEh *grid)
{
    if (grid == ui->DBGridEhWareHouseIn) {
        TfrmWareOutBill *bill = FrmWareOutBill();
        // A stock-out bill docked in another goods window does not count, since it draws on that
        // window's rows.
        if (bill && bill->parentWidget() == ui->PanelDockSite) {
            bill->raise();
            // The bill's own button is clicked, so a double click goes through the same checks as
            // the button. It is found by its object name, which has to stay as it is.
            if (auto *add = bill->findChild<QAbstractButton *>(QStringLiteral("ButtonAddToWareOut")))
                add->click();
            return;
        }
        return tbnHouseInBillClick();
    }
    tbnOutBillClick();
}

// --- print-outs ---

void TfrmWareHouse::tbnHouseInBillClick()
{
    if (IsDataSetEmpty(adoWareHouseIn.get()))
        return;
    TWareHouseInItem item;
    item.LoadFromDataSet(adoWareHouseIn.get());
    TWareHouseInBill bill;
    // The grid's row supplies just the bill's code. The bill itself is loaded anew, because the
    // grid may show only those of its rows that meet the conditions.
    bill.LoadByInCode(item.InCode);
    WareReportLinks().PreviewWareInBill(this, bill);
}

void TfrmWareHouse::tbnHouseInBillListClick()
{
    // Prints from the options of the last query, not from the grid's rows. They still match, as
    // any change of the conditions would have closed the result.
    if (!IsDataSetEmpty(adoWareHouseIn.get()))
        WareReportLinks().PreviewWareInBillList(this, QueryOptions);
}

void TfrmWareHouse::tbnOutBillClick()
{
    if (IsDataSetEmpty(adoWareHouseOut.get()))
        return;
    TWareHouseOutItem item;
    item.LoadFromDataSet(adoWareHouseOut.get());
    TWareHouseOutBill bill;
    // As with the stock-in bill, the code leads to the whole bill, including rows the conditions
    // have left out of the grid.
    bill.LoadByOutCode(item.OutCode);
    WareReportLinks().PreviewWareOutBill(this, bill);
}

void TfrmWareHouse::tbnHouseOutBillListClick()
{
    if (!IsDataSetEmpty(adoWareHouseOut.get()))
        WareReportLinks().PreviewWareOutBillList(this, QueryOptions);
}

void TfrmWareHouse::tbnHouseStateReportClick()
{
    if (!IsDataSetEmpty(adoWareHouseState.get()))
        WareReportLinks().PreviewStockState(this, QueryOptions);
}

// --- selection, pop-up menu and batch setting ---

void TfrmWareHouse::SelectAll(TDBGridEh *grid)
{
    TDataSet *ds = grid->DataSource()->DataSet();
    // A closed or empty result has no rows to select, and the focus then stays where it is.
    if (!ds->Active() || ds->IsEmpty())
        return;
    TqvWaitCursor wait;
    grid->SelectedRows().SelectAll();
    grid->setFocus();
}

// Fills the menu for the given result: batch items for the settable fields first, then copies of
// the tool bar's buttons. The old items go first, so a closed result or none leaves the menu
// empty.
void TfrmWareHouse::BuildPopupMenu(TDataSet *dataSet)
{
    ClearMenu(m_popup);
    if (!dataSet || !dataSet->Active())
        return;
    auto copyButtons = [this](QToolBar *bar, const QStringList &skipped) {
        for (QAction *a : bar->actions()) {
            if (a->isSeparator() || !a->isVisible() || skipped.contains(a->objectName()))
                continue;
            auto *item = new QAction(a->text().trimmed(), m_popup);
            item->setObjectName(QStringLiteral("mi") + a->objectName());
            item->setEnabled(a->isEnabled());
            // The item triggers the button's action, so both share one handler. Its enabled state
            // is a copy, which holds because the menu is rebuilt at each showing.
            connect(item, &QAction::triggered, a, &QAction::trigger);
            MenuMgr->AddSrcItemToMenu(item);
        }
    };
    // The stock state consists of computed totals with no field to set, so it gets the button
    // copies alone.
    if (dataSet == adoWareHouseState.get()) {
        copyButtons(ToolBarHouseState, {});
        return;
    }
    const bool in = dataSet == adoWareHouseIn.get();
    TDBGridEh *grid = in ? ui->DBGridEhWareHouseIn : ui->DBGridEhWareHouseOut;
    MenuMgr->NewBottomLine(this);
    MenuMgr->AddMenuItemTitle(QStringLiteral("批量设置↓"));
    MenuMgr->NewBottomLine(this);
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        TField *field = dataSet->Fields()[i];
        if (!ListHas(in ? kWareInBatchFields : kWareOutBatchFields, field->FieldName()))
            continue;
        auto *item = new QAction(field->DisplayLabel(), m_popup);
        item->setObjectName(QStringLiteral("miBatch") + field->FieldName());
        item->setEnabled(Mode == 0);
        // The handler keeps the name, not the TField, and BatchSetField looks the field up again
        // in the result open at that time.
        const QString name = field->FieldName();
        connect(item, &QAction::triggered, this,
                [this, grid, name] { RunGuarded([&] { BatchSetField(grid, name); }); });
        MenuMgr->AddSrcItemToMenu(item);
    }
    MenuMgr->NewBottomLine(this);
    MenuMgr->AddMenuItemTitle(QStringLiteral("功能菜单↓"));
    MenuMgr->NewBottomLine(this);
    // Left out are the query button and the button that opens this very menu.
    if (in)
        copyButtons(ToolBarWareIn, {QStringLiteral("tbnQuery"), QStringLiteral("tbnModifyWareIn")});
    else
        copyButtons(ToolBarWareOut, {QStringLiteral("tbnOutQuery"), QStringLiteral("tbnWareOutModify")});
}

// Sets one field in all selected rows. The value is picked first, then the rows' keys are noted,
// the login is confirmed and the right checked; only after that are the rows written, the action
// traced and the result read again. Each step before the write can end the whole thing.
void TfrmWareHouse::BatchSetField(TDBGridEh *grid, const QString &fieldName)
{
    TDataSet *ds = grid->DataSource()->DataSet();
    // Mode is tested here as well as in the menu, so the rule does not hang on a disabled item.
    if (Mode != 0 || !ds->Active() || ds->IsEmpty())
        return;
    const bool in = ds == adoWareHouseIn.get();
    // Without a selection the current row is taken, so the menu also works for a single row.
    if (grid->SelectedRows().Count() == 0)
        grid->SelectedRows().SetCurrentRowSelected(true);
    TField *field = ds->FieldByName(fieldName);
    TqvDataFieldBatch batch(field);
    // The picker puts its value into the current row's field, which may leave the data set in
    // edit; when nothing was picked, that edit is dropped.
    if (!PickValue || !PickValue(this, batch, GetFieldCellScreenPoint(grid, field))) {
        if (DataSetEditing(ds))
            ds->Cancel();
        return;
    }
    // Value and text are read before Cancel, which brings the row's old content back.
    const QVariant value = field->Value();
    const QString shown = field->DisplayText();
    if (DataSetEditing(ds))
        ds->Cancel(); // the rows are written by the record operation, not through the grid
    // The rows chosen: their batch numbers (stock-in) or row numbers (stock-out), in selection order.
    QList<int> keys;
    // The loop moves the data set from row to row, so the current record is remembered and the
    // controls are switched off to keep the grid from following.
    const int current = ds->RecNo();
    ds->DisableControls();
    {
        // Runs when the block is left, also by an exception: first the old record, then the
        // controls, so the grid shows just the final position.
        TqvAtExit restore([&] {
            if (current > 0)
                ds->SetRecNo(current);
            ds->EnableControls();
        });
        for (int row : grid->SelectedRows().Rows()) {
            // The grid counts rows from 0 and the data set counts records from 1: selected rows 0
            // and 4 are records 1 and 5.
            ds->SetRecNo(row + 1);
            keys << ds->FieldByName(in ? QStringLiteral("djNum") : QStringLiteral("Id"))->AsInteger();
        }
    }
    if (!ConfirmLogin || !ConfirmLogin())
        return;
    // Checked after the login dialog, so it applies to the user who is logged in once the dialog
    // has closed.
    if (!g_LoginUser.CheckRight(kBatchSetRight, kBatchSetCaption))
        return;
    {
        TqvWaitCursor wait;
        // The grid takes no input while the rows are written, and the guard enables it again even
        // if the write fails.
        grid->setEnabled(false);
        TqvAtExit enable([grid] { grid->setEnabled(true); });
        if (in)
            BatchSetWareInField(keys, fieldName, value);
        else
            BatchSetWareOutField(keys, fieldName, value);
    }
    // Keys 12 and 15 appear in the trace as "12,15". An exception from the write skips this part,
    // so what is traced has been written.
    QStringList numbers;
    for (int k : keys)
        numbers << QString::number(k);
    m_trace->AppendActionLine(
        QStringLiteral("批量设置%1 %2 为 %3：%4 %5")
            .arg(in ? QStringLiteral("入库商品") : QStringLiteral("出库记录"), field->DisplayLabel(), shown,
                 in ? QStringLiteral("入库序号") : QStringLiteral("出库记录号"), numbers.join(QLatin1Char(','))));
    // The write went past the data set, so the new values appear only after this.
    RefreshDataSet(ds);
}

// --- closing ---

void TfrmWareHouse::closeEvent(QCloseEvent *event)
{
    // A docked bill with rows asks before it goes; kept, it keeps this window open too.
    for (QWidget *bill : ui->PanelDockSite->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (!bill->close()) {
            // The first bill that stays stops the closing; bills closed earlier in the loop are
            // not brought back.
            event->ignore();
            return;
        }
    QWidget::closeEvent(event);
}

// Keys with printable text are swallowed. Arrow keys carry no text and Enter a control character,
// so both still reach the box and the operator can choose by keyboard. The cast to QKeyEvent is
// valid because the type is tested first.
bool TfrmWareHouse::eventFilter(QObject *watched, QEvent *event)
{
    // The condition lists take no typing.
    if (event->type() == QEvent::KeyPress &&
        (watched == ui->ComboBoxWareHouse || watched == ui->ComboBoxWareKind || watched == ui->ComboBoxWareName) &&
        !static_cast<QKeyEvent *>(event)->text().isEmpty() && static_cast<QKeyEvent *>(event)->text().at(0).isPrint())
        return true;
    return QWidget::eventFilter(watched, event);
}

// Opens a new window at each call. The window deletes itself when closed, so the returned pointer
// must not be kept beyond that; FrmWareHouse() gives the last one opened, or null.
TfrmWareHouse *ShowFrmWareHouse(QWidget *mainWindow, int mode)
{
    auto *w = mode == 0 ? new TfrmWareHouse(mainWindow) : new TfrmWareHouse(mode, mainWindow);
    frmWareHouse = w;
    SetAsMDIChildForm(w);
    w->show();
    return w;
}

TfrmWareHouse *FrmWareHouse()
{
    return frmWareHouse;
}
