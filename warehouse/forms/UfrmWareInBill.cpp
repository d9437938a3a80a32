/*
 * Runs the goods-in entry as two parallel lists, the records in Items and the grid rows that show
 * them, which every add and delete must change together. The button handlers pass through the row
 * dialog, then update Items and the grid, while EntryState tells the grid's look callback which
 * marker to draw. Confirming copies the controls into Bill, checks it, asks twice and saves;
 * m_saved then lets the window close without a question. The event filter handles input on the
 * code label, the warehouse box and the grid's viewport.
 */
#include "warehouse/forms/UfrmWareInBill.h"

#include "core/ULoginUser.h"
#include "core/Uqvappbase.h"
#include "core/forms/UFormKit.h"
#include "core/forms/Ufrmlogin.h"
#include "ui/Uqvcolor.h"
#include "warehouse/UWareHouseSchema.h"
#include "warehouse/UWareReportLinks.h"
#include "warehouse/forms/UWareBillGrid.h"
#include "warehouse/forms/UWarePickers.h"
#include "warehouse/forms/UfrmAddWareInItem.h"
#include "warehouse/forms/ui_UfrmWareInBill.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTableWidget>
#include <QWheelEvent>

namespace {

// Set by the constructor and handed out by FrmWareInBill; a second window takes the place of the
// first.
QPointer<TfrmWareInBill> frmWareInBill;

// The order is shared with the texts in ShowItemInRow: a column added or moved here must be added
// or moved there too.
const TBillGridColumn kInColumns[] = {{"", 40},          {"商品名称", 120}, {"计量单位", 60},  {"入库数量", 60},
                                      {"进货单价", 100}, {"付款金额", 100}, {"销售单价", 100}, {"税种", 60},
                                      {"税率", 60},      {"供货商", 100},   {"凭证种类", 100}, {"凭证号码", 100},
                                      {"摘要", 100}};

} // namespace

TfrmWareInBill::TfrmWareInBill(QWidget *owner) : QWidget(owner), ui(std::make_unique<Ui::TfrmWareInBill>())
{
    ui->setupUi(this);
    frmWareInBill = this;
    // An accepted close frees the window, so a plain pointer kept elsewhere goes stale.
    setAttribute(Qt::WA_DeleteOnClose);
    hide();
    setWindowTitle(QStringLiteral("商品入库单"));
    ConfirmLogin = [] { return ShowLoginDialog(); };
    ui->lblInCode->setStyleSheet(
        QStringLiteral("QLabel { color: white; background: navy; font-family: \"黑体\"; font-size: 16px; }"));
    ui->lblInCode->installEventFilter(this);
    ui->EditWareHouse->installEventFilter(this);
    // The wheel events of a table arrive at its viewport, so a filter on the table itself would
    // miss them.
    ui->StringGrid1->viewport()->installEventFilter(this);

    BindButtons(this, {{QStringLiteral("btnNewWareItem"), {}, {}, [this](QWidget *) { btnNewWareItemClick(); }},
                       {QStringLiteral("btnModifyWare"), {}, {}, [this](QWidget *) { btnModifyWareClick(); }},
                       {QStringLiteral("btnDelWareItem"), {}, {}, [this](QWidget *) { btnDelWareItemClick(); }},
                       {QStringLiteral("btnOk"), {}, {}, [this](QWidget *) { btnOkClick(); }},
                       {QStringLiteral("btnCancel"), {}, {}, [this](QWidget *) { close(); }},
                       {QStringLiteral("btnWareHouse"), {}, {}, [this](QWidget *) { btnWareHouseClick(); }}});
    connect(ui->StringGrid1, &QTableWidget::cellDoubleClicked, this, [this] {
        // Clicking through the button gives the double click the same enabled state and handler as
        // the button.
        if (ui->btnModifyWare->isEnabled())
            ui->btnModifyWare->click();
    });
    // Marker and colours depend on which row is current, so the old and the new row both need
    // drawing again.
    connect(ui->StringGrid1, &QTableWidget::currentCellChanged, this, [this] { Repaint(); });

    ShowInCode();
    SetupGrid();
    LoadOperatorNames();
    m_trace = CreateTraceInfo(this);
}

TfrmWareInBill::~TfrmWareInBill()
{
    // The test leaves the pointer alone when a newer window has already replaced this one.
    if (frmWareInBill == this)
        frmWareInBill = nullptr;
}

void TfrmWareInBill::SetupGrid()
{
    SetupBillGrid(ui->StringGrid1, kInColumns);
    SetBillGridLook(ui->StringGrid1, [this](int row, int col, TBillCellLook &look) {
        const bool current = row == CurrentRow();
        if (col == 0) {
            // With row 2 current, it shows '>' while idle and '*' while its dialog is open; the
            // other rows get a null character, meaning no marker.
            const QChar marker = !current ? QChar() : EntryState == esIdle ? QLatin1Char('>') : QLatin1Char('*');
            look.Text = BillRowNumber(row, marker);
            return;
        }
        look.Background = current ? ColorToQColor(clMenuHighlight) : QColor(Qt::white);
        look.TextColor = current ? QColor(Qt::white) : ColorToQColor(clNavy);
        look.PointSize = 9;
    });
    SetCurrentRow(1);
}

void TfrmWareInBill::LoadOperatorNames()
{
    const QStringList names = ReadOperatorNames(false);
    for (QComboBox *box : {ui->ComboBoxExecuteBy, ui->ComboBoxPermitBy}) {
        box->clear();
        box->addItems(names);
        // Filling an empty box selects its first name; -1 leaves the choice open, so no operator
        // is entered by default.
        box->setCurrentIndex(-1);
    }
    const QString table = QLatin1String(wareschema::kInBill);
    LimitToColumn(ui->ComboBoxExecuteBy, table, QLatin1String(wareschema::col::ExecuteBy), ui->LabelExecuteBy->text());
    LimitToColumn(ui->ComboBoxPermitBy, table, QLatin1String(wareschema::col::PermitBy), ui->LabelPermitBy->text());
}

void TfrmWareInBill::ShowInCode()
{
    ui->lblInCode->setText(QLatin1Char(' ') + Bill.NewInCode() + QLatin1Char(' '));
}

int TfrmWareInBill::CurrentRow() const
{
    // Qt counts rows from 0 and gives -1 for none, so the first row becomes 1 and no row becomes
    // 0.
    return ui->StringGrid1->currentRow() + 1;
}

void TfrmWareInBill::SetCurrentRow(int row)
{
    ui->StringGrid1->setCurrentCell(row - 1, 1);
    // Needed even when the row was current already, because Qt then emits no change signal, though
    // EntryState may have changed the marker.
    Repaint();
}

void TfrmWareInBill::Repaint()
{
    ui->StringGrid1->viewport()->update();
}

void TfrmWareInBill::ShowItemInRow(int row, const TWareHouseInItem &r)
{
    QTableWidget *grid = ui->StringGrid1;
    const QString texts[] = {QString::number(row),
                             r.WareName,
                             r.UnitName,
                             QString::number(r.InCount),
                             BillMoneyText(r.UnitCost),
                             BillMoneyText(r.PayMoney),
                             BillMoneyText(r.UnitPrice),
                             GetTaxKindName(r.TaxKind),
                             BillRateText(r.TaxRate),
                             r.Vender,
                             r.InvoiceKind,
                             r.InvoiceNum,
                             r.strMemo};
    // The loop runs to the grid's column count, so texts must hold at least one entry per column
    // or it reads past the array.
    for (int c = 0; c < grid->columnCount(); ++c)
        SetBillCellText(grid, row, c, texts[c]);
}

// With two items the grid grows to three rows, and row 3 is current and marked '*' while the
// dialog is open. Accepting makes the record entry 2 of Items. The record stays local until then,
// so cancelling leaves Items untouched.
void TfrmWareInBill::btnNewWareItemClick()
{
    QTableWidget *grid = ui->StringGrid1;
    const int n = Items.Count();
    EntryState = esAdding;
    grid->setRowCount(n + 1);
    SetBillCellText(grid, n + 1, 0, QString::number(n + 1));
    SetCurrentRow(n + 1);
    TWareHouseInItem row;
    row.InCount = 1;
    row.CurCount = 1;
    const bool accepted = EditWareInItem(this, row, QStringLiteral("新增入库商品"));
    if (accepted) {
        Items.Add(row);
        ShowItemInRow(n + 1, row);
    } else if (n + 1 > 1) {
        grid->setRowCount(n); // the provisional row goes; the first data row always stays
        SetCurrentRow(n);
    }
    EntryState = esIdle;
    Repaint();
}

void TfrmWareInBill::btnModifyWareClick()
{
    // Tests the records, not the grid, because an empty bill still shows one blank row.
    if (Items.Count() == 0)
        throw Exception(QStringLiteral("请先加入要入库的商品!"));
    const int r = CurrentRow();
    if (r <= 0)
        return;
    TWareHouseInItem *item = Items.GetItem(r - 1);
    if (!item)
        throw Exception(QStringLiteral(" pWareInItem is NULL "));
    EntryState = esModifying;
    Repaint();
    // Returns the marker to idle however the dialog ends, by acceptance, cancelling or an
    // exception.
    TqvAtExit idle([this] {
        EntryState = esIdle;
        Repaint();
    });
    if (EditWareInItem(this, *item, QStringLiteral("修改入库商品")))
        ShowItemInRow(r, *item);
}

void TfrmWareInBill::btnDelWareItemClick()
{
    if (Items.Count() == 0)
        throw Exception(QStringLiteral("请先加入要入库的商品。"));
    const int r = CurrentRow();
    if (r <= 0 || r > Items.Count())
        return;
    if (!QvAsk(QStringLiteral("确认删除第 %1 行的入库商品吗？").arg(r), TqvMsgButtons::YesNo))
        return;
    // Record and grid row go together, so that grid row r again shows entry r - 1.
    Items.Delete(r - 1);
    RemoveBillRow(ui->StringGrid1, r);
    EntryState = esIdle;
    // The row that moved up becomes current. If row 3 of 3 went and two rows remain, min(3, 2)
    // selects row 2.
    SetCurrentRow(std::min(r, ui->StringGrid1->rowCount()));
}

void TfrmWareInBill::btnWareHouseClick()
{
    // The picker fills a local record, so cancelling it keeps the warehouse chosen before.
    TWareHouse house;
    const QPoint below = ui->EditWareHouse->mapToGlobal(QPoint(0, ui->EditWareHouse->height()));
    if (!WarePickers().SelectWareHouse(this, house, below))
        return;
    House = house;
    ui->EditWareHouse->setText(House.HouseName);
}

void TfrmWareInBill::btnOkClick()
{
    // The choices reach Bill here, before the check that reads them.
    Bill.HouseId = House.HouseId;
    Bill.HouseName = House.HouseName;
    Bill.ExecuteBy = ui->ComboBoxExecuteBy->currentText().trimmed();
    Bill.PermitBy = ui->ComboBoxPermitBy->currentText().trimmed();
    if (const TqvRefusal refusal = CheckWareHouseInBill(Bill, Items); refusal.IsRefused())
        return ShowRefusal(this, refusal);
    if (!QvAsk(QStringLiteral("确认要将入库单 %1 的商品入库吗？").arg(Bill.InCode)))
        return;
    // An unset ConfirmLogin counts as a refused login, so the bill is not saved.
    if (!ConfirmLogin || !ConfirmLogin())
        return;
    // The code is drawn inside the save's transaction: another desk may have taken the one shown. A refusal
    // found there reaches the operator through the guard of the button, as the balloon at its control.
    Bill.djTime = QDateTime();
    Bill.djYuan.clear();
    SaveWareHouseInBill(Bill, Items);
    // Must come after the save and before close(): an exception from the save leaves the bill open
    // with its rows, and closeEvent asks about cancelling while this is false.
    m_saved = true;
    ui->lblInCode->setText(QLatin1Char(' ') + Bill.InCode + QLatin1Char(' '));
    QvTell(QStringLiteral("商品入库完毕。 \r\n入库单号：%1").arg(Bill.InCode));
    WareReportLinks().PreviewWareInBill(this, Bill);
    close();
}

void TfrmWareInBill::closeEvent(QCloseEvent *event)
{
    // The tests run left to right, so a saved or empty bill closes without a question.
    if (!m_saved && Items.Count() > 0 && !QvAsk(QStringLiteral("确认取消该入库单吗？"), TqvMsgButtons::YesNo)) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

bool TfrmWareInBill::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->lblInCode && event->type() == QEvent::MouseButtonDblClick) {
        // A double click on the code label asks for the next code again, in case the one shown is
        // out of date.
        RunGuarded([this] { ShowInCode(); });
        return true;
    }
    if (watched == ui->EditWareHouse && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Tab and Backtab go on to move the focus; other keys open the picker and are swallowed,
        // so they type nothing into the box.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
            return false;
        RunGuarded([this] { btnWareHouseClick(); });
        return true;
    }
    // The wheel moves the current row by one instead of scrolling, and stops at the first and last
    // rows.
    if (watched == ui->StringGrid1->viewport() && event->type() == QEvent::Wheel) {
        const int rows = ui->StringGrid1->rowCount();
        const int r = CurrentRow();
        if (static_cast<QWheelEvent *>(event)->angleDelta().y() > 0) {
            if (r > 1)
                SetCurrentRow(r - 1);
        } else if (r < rows) {
            SetCurrentRow(r + 1);
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

TfrmWareInBill *FrmWareInBill()
{
    return frmWareInBill;
}
