/*
 * Edits one stock-in row in a modal dialog that works on the caller's own row. The constructor
 * fills the lists and shows the row; picking a goods item writes into the row at once, while the
 * typed fields are taken over when OK has passed its checks. Any way out through reject() puts
 * back the copy taken at the start, so the caller sees either a finished row or the old one.
 * EditWareInItem wraps this life cycle and reports the outcome.
 */
#include "warehouse/forms/UfrmAddWareInItem.h"

#include "core/ULoginUser.h"
#include "core/forms/UFormKit.h"
#include "ui/Uqvcontrolsfunc.h"
#include "warehouse/UWareHouse.h"
#include "warehouse/UWareHouseSchema.h"
#include "warehouse/forms/UWareBillGrid.h"
#include "warehouse/forms/UWarePickers.h"
#include "warehouse/forms/ui_UfrmAddWareInItem.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace {

// The pointer clears itself when EditWareInItem destroys the dialog, which is why
// FrmAddWareInItem() gives null afterwards.
QPointer<TfrmAddWareInItem> frmAddWareInItem;

// The number of a money edit's text; false for an empty text or one that is no number.
bool MoneyOf(const QLineEdit *edit, double &value)
{
    bool ok = false;
    value = edit->text().trimmed().toDouble(&ok);
    return ok;
}

} // namespace

TfrmAddWareInItem::TfrmAddWareInItem(QWidget *owner, TWareHouseInItem *row)
    : QDialog(owner), Item(row), SavedItem(*row), ui(std::make_unique<Ui::TfrmAddWareInItem>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    // The up-down control's edit is the quantity edit: digits only, from 1 to 15728639.
    if (auto *count = ui->UnitCountUpDown->findChild<QLineEdit *>())
        count->setObjectName(QStringLiteral("EditInCount"));
    // btnOkClick parses the control's text with toInt, which takes no separators: "1,000" would be
    // refused where "1000" passes.
    ui->UnitCountUpDown->setGroupSeparatorShown(false);
    for (QLineEdit *money : {ui->EditUnitCost, ui->EditUnitPrice, ui->EditTaxRate})
        InstallMoneyKeyFilter(money);
    ui->EditWareName->installEventFilter(this);
    ui->ComboBoxInvoiceKind->setCurrentIndex(-1);

    BindButtons(this, {{QStringLiteral("btnWareName"), {}, {}, [this](QWidget *) { btnWareNameClick(); }},
                       {QStringLiteral("btnOk"), {}, {}, [this](QWidget *) { btnOkClick(); }},
                       {QStringLiteral("btnCancel"), {}, {}, [this](QWidget *) { btnCancelClick(); }}});

    // The lists are filled before ShowItem, because it checks TaxKind against TaxKinds and because
    // clearing a combo box afterwards would lose the text it had set.
    LoadTaxKinds();
    LoadVenderNames();
    LoadOperatorNames();
    ShowItem();
    // The typed texts take what the batch row's columns hold.
    const QString table = QLatin1String(wareschema::kIn);
    LimitToColumn(ui->ComboBoxVender, table, QLatin1String(wareschema::col::Vender), QStringLiteral("供货商"));
    LimitToColumn(ui->ComboBoxInvoiceKind, table, QLatin1String(wareschema::col::InvoiceKind),
                  QStringLiteral("凭证种类"));
    LimitToColumn(ui->EditInvoiceNum, table, QLatin1String(wareschema::col::InvoiceNum), QStringLiteral("凭证号码"));
    LimitToColumn(ui->ComboBoxPermitBy, table, QLatin1String(wareschema::col::PermitBy), QStringLiteral("批准"));
    LimitToColumn(ui->ComboBoxExecuteBy, table, QLatin1String(wareschema::col::ExecuteBy), QStringLiteral("经办人"));
}

TfrmAddWareInItem::~TfrmAddWareInItem() = default;

void TfrmAddWareInItem::LoadTaxKinds()
{
    TaxKinds = {{GetTaxKindName(0), 0}, {GetTaxKindName(1), 1}};
    ui->ComboBoxTaxKind->clear();
    for (const auto &kind : TaxKinds)
        ui->ComboBoxTaxKind->addItem(kind.first, kind.second);
    ui->ComboBoxTaxKind->setCurrentIndex(0);
}

void TfrmAddWareInItem::LoadVenderNames()
{
    ui->ComboBoxVender->clear();
    ui->ComboBoxVender->addItems(ListVenderNames());
}

void TfrmAddWareInItem::LoadOperatorNames()
{
    const QStringList names = ReadOperatorNames(true);
    for (QComboBox *box : {ui->ComboBoxExecuteBy, ui->ComboBoxPermitBy}) {
        box->clear();
        box->addItems(names);
    }
}

void TfrmAddWareInItem::ShowItem()
{
    const TWareHouseInItem &r = *Item;
    ui->EditWareName->setText(r.WareName);
    ui->EditUnitName->setText(r.UnitName);
    ui->UnitCountUpDown->setValue(r.InCount);
    // A cost or sale price of 0 is shown as an empty edit, which btnOkClick refuses, so the
    // operator has to enter a price; a typed "0" is a number and passes. The tax rate is shown
    // even when it is 0.
    ui->EditUnitCost->setText(r.UnitCost == 0 ? QString() : ShortNumberText(r.UnitCost));
    ui->EditUnitPrice->setText(r.UnitPrice == 0 ? QString() : ShortNumberText(r.UnitPrice));
    // With the two kinds loaded, 0 and 1 select their entry; a stored 2 or -1 selects none, and
    // btnOkClick then writes 0.
    ui->ComboBoxTaxKind->setCurrentIndex(r.TaxKind >= 0 && r.TaxKind < TaxKinds.size() ? r.TaxKind : -1);
    ui->EditTaxRate->setText(ShortNumberText(r.TaxRate));
    ui->ComboBoxVender->setCurrentText(r.Vender);
    ui->ComboBoxInvoiceKind->setCurrentText(r.InvoiceKind);
    ui->EditInvoiceNum->setText(r.InvoiceNum);
    ui->EditStrMemo->setText(r.strMemo);
    ui->ComboBoxExecuteBy->setCurrentText(r.ExecuteBy);
    ui->ComboBoxPermitBy->setCurrentText(r.PermitBy);
}

bool TfrmAddWareInItem::eventFilter(QObject *watched, QEvent *event)
{
    // A key typed into the goods name opens the picker instead.
    if (watched == ui->EditWareName && event->type() == QEvent::KeyPress) {
        // Tab, Backtab and Escape keep their usual work of moving the focus and closing. Other
        // keys open the picker and are consumed, so they never reach the edit.
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Escape)
            return false;
        RunGuarded([this] { btnWareNameClick(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmAddWareInItem::btnWareNameClick()
{
    goods::TxfDetail ware;
    const QPoint below = ui->EditWareName->mapToGlobal(QPoint(0, ui->EditWareName->height()));
    if (!WarePickers().SelectWare(this, ware, true, below))
        return;
    // The row is changed here, before OK; reject() undoes it from SavedItem. Supplier, voucher,
    // staff and note are left alone, but the quantity starts again at 1 for the new item.
    TWareHouseInItem &r = *Item;
    r.kindId = ware.kindId;
    r.WareKind = ware.WareKind;
    r.WareId = ware.WareId;
    r.WareCode = ware.WareCode;
    r.WareName = ware.WareName;
    r.UnitName = ware.UnitName;
    r.UnitCost = ware.UnitCost;
    r.UnitPrice = ware.UnitPrice;
    r.TaxRate = ware.TaxRate;
    r.InCount = 1;
    r.CurCount = 1;
    ui->EditWareName->setText(r.WareName);
    ui->EditUnitName->setText(r.UnitName);
    ui->UnitCountUpDown->setValue(1);
    ui->EditUnitCost->setText(ShortNumberText(r.UnitCost));
    ui->EditUnitPrice->setText(ShortNumberText(r.UnitPrice));
    ui->EditTaxRate->setText(ShortNumberText(r.TaxRate));
}

void TfrmAddWareInItem::btnOkClick()
{
    bool countOk = false;
    const int count = ui->UnitCountUpDown->cleanText().trimmed().toInt(&countOk);
    // The initialisers of the table below fill these three through MoneyOf while testing the
    // edits, so they hold the typed numbers once the table is built.
    double cost = 0, price = 0, rate = 0;
    // A price or rate that is no number is refused like an empty one, before anything is taken into the row.
    const struct {
        bool refused;
        QWidget *control;
        const char *text;
    } checks[] = {
        {ui->EditWareName->text().trimmed().isEmpty(), ui->EditWareName, "请输入商品名称."},
        {ui->EditUnitName->text().trimmed().isEmpty(), ui->EditUnitName, "请输入计量单位."},
        {!countOk || count == 0, ui->UnitCountUpDown, "请输入入库数量."},
        {!MoneyOf(ui->EditUnitCost, cost), ui->EditUnitCost, "请输入进货单价."},
        {!MoneyOf(ui->EditUnitPrice, price), ui->EditUnitPrice, "请输入销售单价."},
        {!MoneyOf(ui->EditTaxRate, rate), ui->EditTaxRate, "请输入税率."},
    };
    // The refusals are tried in the order of the table and the first one ends the click, so one
    // balloon appears at a time.
    for (const auto &check : checks)
        if (check.refused)
            return ShowBalloon(check.control, QString::fromUtf8(check.text));
    if (const TqvRefusal refusal = CheckColumnBoxes(this); refusal.IsRefused())
        return ShowRefusal(this, refusal);

    TWareHouseInItem &r = *Item;
    r.WareName = ui->EditWareName->text().trimmed();
    r.UnitName = ui->EditUnitName->text().trimmed();
    r.InCount = count;
    // The row is booked as wholly in stock: 10 pieces in means 10 pieces on hand.
    r.CurCount = count;
    r.UnitCost = cost;
    r.UnitPrice = price;
    r.TaxKind = ui->ComboBoxTaxKind->currentIndex() >= 0 ? ui->ComboBoxTaxKind->currentData().toInt() : 0;
    r.TaxRate = rate;
    r.Vender = ui->ComboBoxVender->currentText().trimmed();
    r.InvoiceKind = ui->ComboBoxInvoiceKind->currentText().trimmed();
    r.InvoiceNum = ui->EditInvoiceNum->text().trimmed();
    r.PermitBy = ui->ComboBoxPermitBy->currentText().trimmed();
    r.ExecuteBy = ui->ComboBoxExecuteBy->currentText().trimmed();
    r.strMemo = ui->EditStrMemo->text().trimmed();
    // Both work on the row as just written, so they follow the assignments; accept() is reached
    // only when both return without an exception.
    r.CalcPayMoney();
    r.Validate();
    accept();
}

void TfrmAddWareInItem::btnCancelClick()
{
    reject();
}

// Escape and the title bar's close button come through here as well as btnCancel, so the row is
// restored in one place.
void TfrmAddWareInItem::reject()
{
    *Item = SavedItem;
    QDialog::reject();
}

bool EditWareInItem(QWidget *owner, TWareHouseInItem &row, const QString &caption)
{
    auto dialog = std::make_unique<TfrmAddWareInItem>(owner, &row);
    dialog->setObjectName(QStringLiteral("frmAddWareInItem"));
    dialog->setWindowTitle(caption);
    frmAddWareInItem = dialog.get();
    if (owner)
        dialog->move(owner->window()->geometry().center() - dialog->rect().center());
    // exec() returns after accept() or reject(), and by then the row already holds its final
    // content.
    const int result = dialog->exec();
    return result != QDialog::Rejected;
}

TfrmAddWareInItem *FrmAddWareInItem()
{
    return frmAddWareInItem;
}
