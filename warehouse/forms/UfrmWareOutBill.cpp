#include "warehouse/forms/UfrmWareOutBill.h"

#include "core/UDataSetHelpers.h"
#include "core/ULoginUser.h"
#include "core/Uqvappbase.h"
#include "core/forms/UFormKit.h"
#include "core/forms/Ufrmlogin.h"
#include "platform/db/UDataSet.h"
#include "platform/db/UDbFormat.h"
#include "ui/Uqvcolor.h"
#include "ui/Uqvcontrolsfunc.h"
#include "ui/html/UqvBalloonHintMgr.h"
#include "warehouse/UWareHouseSchema.h"
#include "warehouse/UWareReportLinks.h"
#include "warehouse/forms/UWareBillGrid.h"
#include "warehouse/forms/UWarePickers.h"
#include "warehouse/forms/ui_UfrmWareOutBill.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>
#include <limits>

namespace {

QPointer<TfrmWareOutBill> frmWareOutBill;

enum : int { kColCount = 5, kColPrice = 7, kColMoney = 8, kColMemo = 11 };

const TBillGridColumn kOutColumns[] = {{"", 40},         {"登记序号", 60}, {"仓库", 80},      {"商品名称", 120},
                                       {"计量单位", 60}, {"出库数量", 60}, {"进货单价", 100}, {"销售单价", 100},
                                       {"金额", 100},    {"税种", 60},     {"税率", 60},      {"摘要", 100}};

const QString kNoCount = QStringLiteral("出库数量只能输入大于 0 的整数。");

bool IsEditableColumn(int col)
{
    return col == kColCount || col == kColPrice || col == kColMemo;
}

// A quantity as the clerk types it: a whole number of at least 1, digits only (blanks around it aside); no
// sign, point or exponent. More than any count can hold is read as the most there is: the batch's stock
// cuts it down.
bool ReadOutCount(const QString &text, qint64 &count)
{
    const QString digits = text.trimmed();
    if (digits.isEmpty())
        return false;
    for (const QChar ch : digits)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    bool ok = false;
    count = digits.toLongLong(&ok);
    if (!ok)
        count = std::numeric_limits<qint64>::max();
    return count >= 1;
}

// The cell editor still open goes with its text taken, as leaving the cell would.
void CommitCellEditor(QTableWidget *grid)
{
    if (QWidget *editor = grid->indexWidget(grid->currentIndex()); editor && grid->itemDelegate()) {
        emit grid->itemDelegate()->commitData(editor);
        emit grid->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

// A cell editor still open goes, its text untaken: the bill is being dropped.
void DropCellEditor(QTableWidget *grid)
{
    if (QWidget *editor = grid->indexWidget(grid->currentIndex()); editor && grid->itemDelegate())
        emit grid->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

QString SellText(double value)
{
    return dbfmt::FormatFloat(QStringLiteral("￥###,###,###,##0.00"), value);
}

} // namespace

TfrmWareOutBill::TfrmWareOutBill(QWidget *owner, TDataSet *batches)
    : QWidget(owner), Batches(batches), ui(std::make_unique<Ui::TfrmWareOutBill>())
{
    ui->setupUi(this);
    frmWareOutBill = this;
    setAttribute(Qt::WA_DeleteOnClose);
    hide();
    ConfirmLogin = [] { return ShowLoginDialog(); };
    ui->lblCKCode->setStyleSheet(
        QStringLiteral("QLabel { color: white; background: navy; font-family: \"黑体\"; font-size: 16px; }"));
    ui->lblCKCode->installEventFilter(this);

    BindButtons(this, {{QStringLiteral("ButtonAddToWareOut"), {}, {}, [this](QWidget *) { ButtonAddToWareOutClick(); }},
                       {QStringLiteral("btnDelWareItem"), {}, {}, [this](QWidget *) { btnDelWareItemClick(); }},
                       {QStringLiteral("ButtonOkToWareOut"), {}, {}, [this](QWidget *) { ButtonOkToWareOutClick(); }},
                       {QStringLiteral("ButtonCancel"), {}, {}, [this](QWidget *) { close(); }}});
    SetupGrid();
    const QStringList names = ReadOperatorNames(false);
    for (QComboBox *box : {ui->ComboBoxExecuteBy, ui->ComboBoxPermitBy}) {
        box->addItems(names);
        box->setCurrentIndex(-1);
    }
    const QString table = QLatin1String(wareschema::kOutBill);
    LimitToColumn(ui->ComboBoxCustomer, table, QLatin1String(wareschema::col::Customer), ui->LabelCustomer->text());
    LimitToColumn(ui->ComboBoxExecuteBy, table, QLatin1String(wareschema::col::ExecuteBy), ui->LabelExecuteBy->text());
    LimitToColumn(ui->ComboBoxPermitBy, table, QLatin1String(wareschema::col::PermitBy), ui->LabelPermitBy->text());
    ShowOutCode();
    m_trace = CreateTraceInfo(this);
}

TfrmWareOutBill::~TfrmWareOutBill()
{
    m_closing = true; // no cell is taken into a record any more
    // Left to the grid's own end, an open cell editor losing the focus would hand its text to this window
    // after it is gone.
    DropCellEditor(ui->StringGrid1);
    disconnect(ui->StringGrid1, nullptr, this, nullptr);
    if (frmWareOutBill == this)
        frmWareOutBill = nullptr;
}

void TfrmWareOutBill::SetupGrid()
{
    QTableWidget *grid = ui->StringGrid1;
    SetupBillGrid(grid, kOutColumns);
    grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    SetBillGridLook(grid,
                    [this](int row, int col, TBillCellLook &look) {
                        if (Items.Count() == 0 && col > 0)
                            return;
                        const bool current = row == CurrentRow();
                        if (col == 0) {
                            look.Text = BillRowNumber(row, current ? QLatin1Char('>') : QChar());
                            return;
                        }
                        look.PointSize = 9;
                        look.TextColor = current ? QColor(Qt::white) : ColorToQColor(clNavy);
                        look.Background = current ? ColorToQColor(clMenuHighlight) : ColorToQColor(clBtnFace);
                        if (IsEditableColumn(col)) {
                            look.Background = Qt::white;
                            look.TextColor = ColorToQColor(clNavy);
                        }
                        if (const TWareHouseOutItem *item = Items.GetItem(row - 1)) {
                            if (col == kColPrice)
                                look.Text = SellText(item->UnitPrice);
                            else if (col == kColMoney)
                                look.Text = SellText(item->SellMoney);
                        }
                    },
                    {[this](int row, int col, QLineEdit *editor) {
                         // The price takes an amount's keys only; the quantity is checked as a whole when it
                         // is committed (ReadOutCount), so that no key of it is dropped unseen ("1e9" is no 19).
                         if (col != kColPrice)
                             return;
                         InstallMoneyKeyFilter(editor);
                         if (const TWareHouseOutItem *item = Items.GetItem(row - 1))
                             editor->setText(dbfmt::FormatFloat(QStringLiteral("#########0.00"), item->UnitPrice));
                     },
                     [this](int row, int col, const QString &text) {
                         if (!m_closing)
                             RunGuarded([&] { TakeCellText(row, col, text); });
                     }});
    connect(grid, &QTableWidget::currentCellChanged, this, [grid] { grid->viewport()->update(); });
    grid->setCurrentCell(0, kColCount);
}

void TfrmWareOutBill::ShowOutCode()
{
    ui->lblCKCode->setText(QLatin1Char(' ') + Bill.NewOutCode() + QLatin1Char(' '));
}

int TfrmWareOutBill::CurrentRow() const
{
    return ui->StringGrid1->currentRow() + 1;
}

void TfrmWareOutBill::SetCell(int row, int col, const QString &text)
{
    SetBillCellText(ui->StringGrid1, row, col, text);
    QTableWidgetItem *item = ui->StringGrid1->item(row - 1, col);
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    item->setFlags(IsEditableColumn(col) && Items.GetItem(row - 1) ? flags | Qt::ItemIsEditable : flags);
}

void TfrmWareOutBill::ShowSellMoney(int row, const TWareHouseOutItem &item)
{
    SetCell(row, kColMoney, BillMoneyText(item.SellMoney));
}

void TfrmWareOutBill::ShowItemInRow(int row, const TWareHouseOutItem &r)
{
    const QString texts[] = {QString::number(row),
                             QString::number(r.djNum),
                             r.HouseName,
                             r.WareName,
                             r.UnitName,
                             QString::number(r.OutCount),
                             BillMoneyText(r.UnitCost),
                             ShortNumberText(r.UnitPrice),
                             BillMoneyText(r.SellMoney),
                             GetTaxKindName(r.TaxKind),
                             BillRateText(r.TaxRate),
                             r.strMemo};
    for (int c = 0; c < ui->StringGrid1->columnCount(); ++c)
        SetCell(row, c, texts[c]);
}

void TfrmWareOutBill::ButtonAddToWareOutClick()
{
    if (IsDataSetEmpty(Batches))
        throw Exception(QStringLiteral("请先查询库存中要出库的商品."));
    Batch.Clear();
    Batch.LoadFromDataSet(Batches);
    for (int i = 0; i < Items.Count(); ++i)
        if (Items.GetItem(i)->djNum == Batch.djNum)
            throw Exception(
                QStringLiteral("入库序号为 %1  的商品 '%2' 已经加入到出库单中。").arg(Batch.djNum).arg(Batch.WareName));
    // What the batch has left now, not what the grid showed when it was read.
    TWareHouseOutItem row;
    row.AssignBatch(Batch);
    if (GetBatchCurCount(row) <= 0)
        throw Exception(QStringLiteral("入库序号为 %1  的商品 '%2' 库存为零。 ").arg(Batch.djNum).arg(Batch.WareName));
    row.CalcPayMoney();
    row.CalcSellMoney();
    Items.Add(row);
    const int n = Items.Count();
    ui->StringGrid1->setRowCount(n);
    ShowItemInRow(n, row);
    ui->StringGrid1->setCurrentCell(n - 1, kColCount);
    ui->StringGrid1->viewport()->update();
}

void TfrmWareOutBill::TakeCellText(int row, int col, const QString &text)
{
    TWareHouseOutItem *item = Items.GetItem(row - 1);
    if (row < 1 || !item)
        return;
    if (col == kColCount) {
        qint64 count = 0;
        if (!ReadOutCount(text, count)) {
            // The entry stays in its cell, refused there; the row keeps its quantity, and the bill is not saved
            // while the cell shows it. Pointed at once the grid has finished leaving the cell (Tab moves on).
            SetCell(row, kColCount, text);
            QTimer::singleShot(0, this, [this, row] {
                qint64 shown = 0;
                if (!m_closing && row <= Items.Count() &&
                    !ReadOutCount(BillCellText(ui->StringGrid1, row, kColCount), shown))
                    PointAtCountCell(row, kNoCount);
            });
            ui->StringGrid1->viewport()->update();
            return;
        }
        const int left = GetBatchCurCount(*item);
        item->OutCount = count > left ? left : int(count);
        if (count > left)
            QvTell(QStringLiteral("入库序号为: %1 的商品 '%2' 当前库存为 %3 %4 。 ")
                       .arg(item->djNum)
                       .arg(item->WareName)
                       .arg(left)
                       .arg(item->UnitName),
                   TqvMsgIcon::Warning);
        SetCell(row, kColCount, QString::number(item->OutCount));
        item->CalcSellMoney();
        ShowSellMoney(row, *item);
    } else if (col == kColPrice) {
        bool ok = true;
        const double price = text.trimmed().isEmpty() ? 0 : text.trimmed().toDouble(&ok);
        // A text that is no number ("-", ".") leaves the price as it was.
        if (ok)
            item->UnitPrice = price;
        SetCell(row, kColPrice, ShortNumberText(item->UnitPrice));
        item->CalcSellMoney();
        ShowSellMoney(row, *item);
    } else if (col == kColMemo) {
        item->strMemo = text.trimmed();
        SetCell(row, kColMemo, item->strMemo);
    }
    ui->StringGrid1->viewport()->update();
}

void TfrmWareOutBill::btnDelWareItemClick()
{
    if (Items.Count() == 0)
        throw Exception(QStringLiteral("请先加入要出库的商品。"));
    const int r = CurrentRow();
    if (r <= 0 || r > Items.Count())
        return;
    if (!QvAsk(QStringLiteral("确认删除第 %1 行吗？").arg(r), TqvMsgButtons::YesNo))
        return;
    Items.Delete(r - 1);
    RemoveBillRow(ui->StringGrid1, r);
    ui->StringGrid1->viewport()->update();
}

void TfrmWareOutBill::ButtonOkToWareOutClick()
{
    if (Items.Count() == 0)
        throw Exception(QStringLiteral("请先加入要出库的商品。 "));
    // The quantities first: one still being typed is taken, and a cell that shows no quantity stops the
    // save at that cell before anything is asked.
    CommitCellEditor(ui->StringGrid1);
    for (int r = 1; r <= Items.Count(); ++r) {
        qint64 count = 0;
        if (!ReadOutCount(BillCellText(ui->StringGrid1, r, kColCount), count))
            return PointAtCountCell(r, kNoCount);
    }
    Bill.Customer = ui->ComboBoxCustomer->currentText().trimmed();
    Bill.ExecuteBy = ui->ComboBoxExecuteBy->currentText().trimmed();
    Bill.PermitBy = ui->ComboBoxPermitBy->currentText().trimmed();
    if (const TqvRefusal refusal = CheckWareHouseOutBill(Bill, Items); refusal.IsRefused())
        return ShowRefusal(this, refusal);
    if (!QvAsk(QStringLiteral("确认要将出库单 ") + Bill.OutCode + QStringLiteral(" 的商品出库吗？")))
        return;
    if (!ConfirmLogin || !ConfirmLogin())
        return;
    try {
        // The code is drawn and every batch re-read and locked inside the save's transaction.
        Bill.OutTime.clear();
        Bill.djYuan.clear();
        SaveWareHouseOutBill(Bill, Items);
    } catch (const EqvRefused &e) {
        if (!e.Refusal().Control.isEmpty())
            throw; // the guard of the button shows it at its control
        return PointAtOverdrawnRow(e.Refusal().Text);
    }
    m_saved = true;
    ui->lblCKCode->setText(QLatin1Char(' ') + Bill.OutCode + QLatin1Char(' '));
    QvTell(QStringLiteral("商品出库完毕。 \r\n出库单号：%1").arg(Bill.OutCode));
    WareReportLinks().PreviewWareOutBill(this, Bill);
    close();
}

// A refused save: the balloon points at the quantity of the first row that asks for more than its batch
// has left now (at the grid when none does any more).
void TfrmWareOutBill::PointAtOverdrawnRow(const QString &text)
{
    for (int r = 1; r <= Items.Count(); ++r) {
        const TWareHouseOutItem *item = Items.GetItem(r - 1);
        if (item->OutCount > GetBatchCurCount(*item))
            return PointAtCountCell(r, text);
    }
    ShowBalloon(ui->StringGrid1, text);
}

// The balloon in the middle of the quantity cell of the row (from 1), the cell current and the grid focused.
void TfrmWareOutBill::PointAtCountCell(int row, const QString &text)
{
    QTableWidget *grid = ui->StringGrid1;
    QTableWidgetItem *cell = grid->item(row - 1, kColCount);
    if (!cell)
        return ShowBalloon(grid, text);
    grid->setCurrentItem(cell); // the cell's editor may open on it, with the focus
    if (QWidget *focus = QApplication::focusWidget(); focus != grid && !grid->isAncestorOf(focus))
        grid->setFocus();
    grid->scrollToItem(cell);
    const QRect rect = grid->visualItemRect(cell).intersected(grid->viewport()->rect());
    const QPoint at = grid->viewport()->mapToGlobal(rect.center());
    g_BalloonHintMgr->ShowHintAt(QString(), text, at.x(), at.y());
}

void TfrmWareOutBill::closeEvent(QCloseEvent *event)
{
    if (!m_saved && Items.Count() > 0 && !QvAsk(QStringLiteral("确认取消该出库单吗？"), TqvMsgButtons::YesNo)) {
        event->ignore();
        return;
    }
    m_closing = true; // the bill is dropped: a quantity still being typed is not checked any more
    DropCellEditor(ui->StringGrid1);
    QWidget::closeEvent(event);
}

bool TfrmWareOutBill::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->lblCKCode && event->type() == QEvent::MouseButtonDblClick) {
        RunGuarded([this] { ShowOutCode(); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

TfrmWareOutBill *FrmWareOutBill()
{
    return frmWareOutBill;
}
