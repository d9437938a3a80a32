/*
 * Runs the dialog that enters one goods consumption for a guest and fills a TQiTaShouFei with it.
 * The goods come from a picker that another unit installs with SetSelectWare; btnSelWareClick puts
 * the choice into m_ware, m_item and the edit boxes. Each change of price or count recomputes the
 * amount in EditUnitPriceChange, and BitBtnOKClick checks all boxes again, writes the final values
 * and asks before it accepts. m_item is changed while the operator types, so a caller may use the
 * item only when ShowFrmAddLvKeXiaoFei returned true.
 */
#include "cashier/forms/UfrmAddLvKeXiaoFei.h"

#include "cashier/UqvMoneyInput.h"
#include "cashier/forms/UCashierFormParts.h"
#include "cashier/forms/ui_UfrmAddLvKeXiaoFei.h"
#include "core/UForbidSymbol.h"
#include "core/UReservedMgr.h"
#include "core/UdmConnect.h"
#include "core/UqvLink.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "hotel/UStaySchema.h"
#include "platform/db/UDbFormat.h"
#include "ui/Uqvcontrolsfunc.h"

#include <QKeyEvent>
#include <QPointer>
#include <cmath>

namespace {
const QString kLabelMoney = QStringLiteral("￥###,###,###,###,##0.00");

TqvLink<bool(QWidget *owner, TxfDetail &ware, bool stockedOnly, QPoint at)> &WarePicker()
{
    // A static inside the function is made at its first use, so a picker can be registered during
    // program start whatever the order in which the units are initialised.
    static TqvLink<bool(QWidget * owner, TxfDetail & ware, bool stockedOnly, QPoint at)> picker{"SetSelectWare"};
    return picker;
}

// A QPointer turns null by itself when the dialog is destroyed, so it never points at a dead
// window.
QPointer<TfrmAddLvKeXiaoFei> frmAddLvKeXiaoFei;
} // namespace

void SetSelectWare(TSelectWareFunc picker)
{
    WarePicker() = std::move(picker);
}

bool SelectWare(QWidget *owner, TxfDetail &ware, bool stockedOnly, QPoint at)
{
    return WarePicker()(owner, ware, stockedOnly, at);
}

TfrmAddLvKeXiaoFei::TfrmAddLvKeXiaoFei(QWidget *owner, TQiTaShouFei &item)
    : QDialog(owner), ui(std::make_unique<Ui::TfrmAddLvKeXiaoFei>()), m_item(item)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    EditWareName = ui->EditWareName;
    EditUnitName = ui->EditUnitName;
    EditUnitPrice = ui->EditUnitPrice;
    EditCount = ui->EditCount;
    EditUnitCost = ui->EditUnitCost;
    EditTaxRate = ui->EditTaxRate;
    btnSelWare = ui->btnSelWare;
    UpDown1 = ui->UpDown1;
    lblXfMoney = ui->lblXfMoney;
    DatePicker = ui->DatePicker;
    BitBtnOK = ui->BitBtnOK;
    BitBtnCancel = ui->BitBtnCancel;

    setWindowTitle(m_item.BChongZhang ? QStringLiteral("补旅客消费记录") : QStringLiteral("新增旅客消费"));
    DatePicker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The date starts from the server's clock, so a workstation with a wrong date does not misdate
    // the entry.
    DatePicker->setDate(dmConnect->GetServerTime().date());
    for (QLineEdit *edit : {EditUnitPrice, EditCount, EditUnitCost, EditTaxRate})
        InstallMoneyKeyFilter(edit);
    EditWareName->installEventFilter(this);
    // The goods item's names go into the consumption row, whose columns may hold fewer characters than the
    // catalogue's.
    const QString table = QLatin1String(stayschema::kConsumption);
    LimitToColumn(EditWareName, table, QLatin1String(stayschema::consumptioncol::xfMingCheng),
                  QStringLiteral("消费名称"));
    LimitToColumn(EditUnitName, table, QLatin1String(stayschema::consumptioncol::UnitName), ui->Label2->text());
    UpDown1->setButtonSymbols(QAbstractSpinBox::UpDownArrows);

    BindButtons(this, {
                          {"btnSelWare", "", "", [this](QWidget *) { btnSelWareClick(); }},
                      });
    connect(EditUnitPrice, &QLineEdit::textChanged, this, &TfrmAddLvKeXiaoFei::EditUnitPriceChange);
    // Keeps the spin box in step with the typed count. Its signals are blocked because
    // valueChanged would write the number back into the edit: typing "05" would turn into "5"
    // under the cursor. A count outside the spin box's range stays in the edit alone, which is the
    // one that is read.
    connect(EditCount, &QLineEdit::textChanged, this, [this] {
        bool ok = false;
        const int n = EditCount->text().trimmed().toInt(&ok);
        if (ok && n >= UpDown1->minimum() && n <= UpDown1->maximum() && n != UpDown1->value()) {
            const QSignalBlocker block(UpDown1);
            UpDown1->setValue(n);
        }
        EditUnitPriceChange();
    });
    // The other direction: an arrow click sets the text, whose change recomputes the amount. The
    // loop ends there, as the count then equals the spin box's value.
    connect(UpDown1, &QSpinBox::valueChanged, this, [this](int v) { EditCount->setText(QString::number(v)); });
    BindButtons(this, {
                          {"BitBtnOK", "", "", [this](QWidget *) { BitBtnOKClick(); }},
                          {"BitBtnCancel", "", "", [this](QWidget *) { BitBtnCancelClick(); }},
                      });
    // Called once by hand, because the texts set by setupUi came before the connections and raised
    // no change here.
    EditUnitPriceChange();
    CreateTraceInfo(this);
}

TfrmAddLvKeXiaoFei::~TfrmAddLvKeXiaoFei() = default;

bool TfrmAddLvKeXiaoFei::eventFilter(QObject *watched, QEvent *event)
{
    // The name comes only from the goods list: a typed key or a double click opens the picker.
    if (watched == EditWareName) {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Keys without text, such as arrows and Shift, go on to the edit. Tab and Backtab are
            // let through so the focus can move; Backspace and Return carry text and open the
            // picker. Returning true swallows the key, so it is not typed into the box.
            if (!key->text().isEmpty() && key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) {
                btnSelWareClick();
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            btnSelWareClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmAddLvKeXiaoFei::btnSelWareClick()
{
    const QPoint at = EditWareName->mapToGlobal(QPoint(0, EditWareName->height()));
    // When the picker is given up, the boxes keep what they showed.
    if (!SelectWare(this, m_ware, false, at))
        return;
    m_item.AssignWare(m_ware);
    EditWareName->setText(m_ware.WareName);
    EditUnitName->setText(m_ware.UnitName);
    // Price and count each trigger a recalculation, so the amount may pass through a middle value:
    // with an old count of 3 and a price of 12.50 it is 37.50 until the count becomes 1, then
    // 12.50.
    EditUnitPrice->setText(dbfmt::FormatFloat(QStringLiteral("######0.00"), m_ware.UnitPrice));
    EditCount->setText(QStringLiteral("1"));
    EditUnitCost->setText(dbfmt::FormatFloat(QStringLiteral("######0.00"), m_ware.UnitCost));
    EditTaxRate->setText(dbfmt::FormatFloat(QStringLiteral("######0"), m_ware.TaxRate));
}

void TfrmAddLvKeXiaoFei::EditUnitPriceChange()
{
    // While typing, a text that is no amount (a lone "-") keeps the last amount shown.
    const QString priceText = EditUnitPrice->text().trimmed();
    bool ok = true;
    const double price = priceText.isEmpty() ? 0.0 : priceText.toDouble(&ok);
    if (!ok || !std::isfinite(price))
        return;
    bool countOk = false;
    // A count that is no whole number is taken as 0 here, so "2.5" shows an amount of 0.00; the
    // refusal waits until BitBtnOKClick.
    int count = EditCount->text().trimmed().toInt(&countOk);
    if (!countOk)
        count = 0;
    m_item.UnitPrice = price;
    m_item.UnitCount = count;
    m_item.xfMoney = RoundMoneyInput(count * price);
    lblXfMoney->setText(dbfmt::FormatFloat(kLabelMoney, m_item.xfMoney));
}

bool TfrmAddLvKeXiaoFei::Refuse(QWidget *control, const QString &text)
{
    // Only shows the text at the control and stops nothing, so each check in BitBtnOKClick returns
    // right after it.
    ShowBalloon(control, text);
    return false;
}

void TfrmAddLvKeXiaoFei::BitBtnOKClick()
{
    // The checks run inside the guard, so an exception thrown by one of them ends the entry
    // attempt but leaves the dialog open for correction.
    RunGuarded([&] {
        const QString name = EditWareName->text().trimmed();
        if (name.isEmpty()) {
            Refuse(EditWareName, QStringLiteral("请输入消费名称."));
            return;
        }
        // Neither call's result is used, so a refused name can stop the entry only by an exception
        // that leaves the lambda.
        TXfReservedMgr().CheckName(EditWareName->text());
        TKfForbidSymbol().CheckText(name);
        if (EditUnitName->text().trimmed().isEmpty()) {
            Refuse(EditUnitName, QStringLiteral("计量单位不能为空."));
            return;
        }
        if (const TqvRefusal tooLong = CheckColumnBoxes(this); tooLong.IsRefused())
            return ShowRefusal(this, tooLong);
        // Read once, so price, cost and their messages all go by the same number of decimals.
        const int decimals = MoneyInputDecimals();
        const TqvMoneyInput price = ParseMoneyInput(EditUnitPrice->text(), decimals);
        if (!price.Ok()) {
            Refuse(EditUnitPrice, MoneyInputMessage(price.Error, QStringLiteral("请输入消费单价."), decimals));
            return;
        }
        bool countOk = false;
        // Only the form is checked here: a negative count is allowed, and a count of 0 is caught
        // later through the zero amount.
        const int count = EditCount->text().trimmed().toInt(&countOk);
        if (!countOk) {
            Refuse(EditCount, QStringLiteral("请输入正确的消费数量."));
            return;
        }
        // An empty cost or tax rate means 0, and the zero is put into the box so the operator sees
        // what is stored.
        if (EditUnitCost->text().trimmed().isEmpty())
            EditUnitCost->setText(QStringLiteral("0"));
        if (EditTaxRate->text().trimmed().isEmpty())
            EditTaxRate->setText(QStringLiteral("0"));
        const TqvMoneyInput cost = ParseMoneyInput(EditUnitCost->text(), decimals);
        if (!cost.Ok()) {
            Refuse(EditUnitCost, MoneyInputMessage(cost.Error, QString(), decimals));
            return;
        }
        bool taxOk = false;
        const double tax = EditTaxRate->text().trimmed().toDouble(&taxOk);
        // The rate may lie between -100 and 100. The finite test is needed for "nan", which
        // compares as not greater than 100 and would otherwise pass.
        if (!taxOk || !std::isfinite(tax) || std::fabs(tax) > 100.0) {
            Refuse(EditTaxRate, QStringLiteral("请输入正确的营业税率."));
            return;
        }
        const double amount = RoundMoneyInput(static_cast<double>(count) * price.Value);
        // A price acceptable on its own can still go over the limit with its count: 6,000,000
        // times 2 is refused.
        if (std::fabs(amount) > MaxMoneyInput) {
            Refuse(EditCount, QStringLiteral("消费金额不能超过 10,000,000."));
            return;
        }
        // From here on m_item is written although the sign and zero checks and the question still
        // follow. If one of them stops the entry, the dialog stays open and the next confirmation
        // writes the same fields again.
        m_item.xfMingCheng = name;
        m_item.UnitName = EditUnitName->text().trimmed();
        m_item.UnitPrice = price.Value;
        m_item.UnitCount = count;
        m_item.xfDate = QDateTime(DatePicker->date(), QTime(0, 0));
        m_item.xfMoney = amount;
        m_item.UnitCost = cost.Value;
        m_item.TaxRate = tax;
        // The typed price must keep the sign of the goods item's own price: an item at -20 cannot
        // be entered at 20. A catalogue price of 0 allows either sign. Only the unit price is
        // compared, so a negative count at a positive price still gets through.
        if (m_ware.UnitPrice < 0 && m_item.UnitPrice > 0)
            throw Exception(QStringLiteral("商品设置中该项消费为负数，请检查消费单价或商品设置是否正确。 "));
        if (m_ware.UnitPrice > 0 && m_item.UnitPrice < 0)
            throw Exception(QStringLiteral("商品设置中该项消费为正数，请检查消费单价或商品设置是否正确。 "));
        // Catches a zero price, a zero count and a product that rounds to nothing, since the
        // amount was rounded before.
        if (m_item.xfMoney == 0.0)
            throw Exception(QStringLiteral("消费金额不能为零."));
        // Each arg() works on its own piece before the pieces are joined, so a "%1" inside a goods
        // name cannot take the value meant for a later line.
        const QString text =
            QStringLiteral("确认加入下列消费吗？                \n\n\n") +
            QStringLiteral("消费名称: %1\r\n\r\n").arg(m_item.xfMingCheng) +
            QStringLiteral("计量单位: %1\r\n\r\n").arg(m_item.UnitName) +
            QStringLiteral("    单价: %1\r\n\r\n").arg(dbfmt::FormatFloat(kMoneyPicture, m_item.UnitPrice)) +
            QStringLiteral("    数量: %1\r\n\r\n").arg(m_item.UnitCount) +
            QStringLiteral("消费金额: %1\r\n\r\n").arg(dbfmt::FormatFloat(kMoneyPicture, m_item.xfMoney)) +
            QStringLiteral("消费日期: %1\r\n\r\n").arg(m_item.xfDate.date().toString(QStringLiteral("yyyy-MM-dd"))) +
            QStringLiteral("单位成本: %1\r\n\r\n").arg(dbfmt::FormatFloat(kMoneyPicture, m_item.UnitCost)) +
            QStringLiteral("营业税率: %1\r\n\r\n").arg(QString::number(m_item.TaxRate, 'f', 2) + QLatin1Char('%'));
        // Answering no leaves the dialog open with its boxes unchanged.
        if (QvAsk(text, TqvMsgButtons::YesNo, TqvMsgIcon::Question))
            accept();
    });
}

void TfrmAddLvKeXiaoFei::BitBtnCancelClick()
{
    reject();
}

bool ShowFrmAddLvKeXiaoFei(QWidget *owner, TQiTaShouFei &item)
{
    auto form = std::make_unique<TfrmAddLvKeXiaoFei>(owner, item);
    frmAddLvKeXiaoFei = form.get();
    const bool ok = form->exec() != QDialog::Rejected;
    // The dialog is destroyed before the waiting messages are processed, so they are handled with
    // it gone and frmAddLvKeXiaoFei already null.
    form.reset();
    QvProcessMessages();
    return ok;
}
