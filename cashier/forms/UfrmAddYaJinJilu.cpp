/*
 * Takes one deposit movement from the operator and stores it through the record's own insert. The
 * typed amount is parsed on each change for the preview label and again on confirmation, where its
 * decimals, zero and the sign the chosen style asks for are checked. The style list m_styles and
 * the combo box run in parallel, so an index of one is an index of the other. The picker dialog
 * works on that same list and hands its choice back through ItemIndex. The caller's record is
 * overwritten after the insert has returned, just before the dialog accepts.
 */
#include "cashier/forms/UfrmAddYaJinJilu.h"

#include "cashier/UqvMoneyInput.h"
#include "cashier/forms/UCashierFormParts.h"
#include "cashier/forms/UfrmYaJinStyle.h"
#include "cashier/forms/ui_UfrmAddYaJinJilu.h"
#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "platform/db/UDbFormat.h"
#include "ui/Uqvcontrolsfunc.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The amount in the workstation's money picture: symbol, blank, groups and two decimals.
QString LocaleMoney(double value)
{
    const QLocale locale;
    // Group separators come from the locale: 1234.5 reads 1,234.50 in a Chinese or English one.
    QString text = locale.toString(value, 'f', 2);
    const QString symbol = locale.currencySymbol();
    // A locale without a currency symbol falls back to ￥. The sign belongs to the number, so -20
    // reads "￥ -20.00" with the minus after the symbol.
    return (symbol.isEmpty() ? QStringLiteral("￥") : symbol) + QLatin1Char(' ') + text;
}
} // namespace

// The record is held by reference and must outlive the dialog, because confirmation writes into
// it. The stay is copied, so later changes to the caller's object do not reach the stored
// movement.
TfrmAddYaJinJilu::TfrmAddYaJinJilu(QWidget *owner, TYaJinOption &record, const TRoomOption &stay)
    : QDialog(owner), ui(std::make_unique<Ui::TfrmAddYaJinJilu>()), m_record(record), m_stay(stay)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    EditYaJin = ui->EditYaJin;
    lblYaJin = ui->lblYaJin;
    ComboYaJinPayStyle = ui->ComboYaJinPayStyle;
    btnSelStyle = ui->btnSelStyle;
    btnYaJinStyleSet = ui->btnYaJinStyleSet;
    btnOk = ui->btnOk;
    btnCancel = ui->btnCancel;
    setWindowTitle(QStringLiteral("新增押金记录"));
    InstallMoneyKeyFilter(EditYaJin);
    // Qt asks the event filter installed last first, so this dialog sees the Enter key before a
    // filter put on the edit earlier.
    EditYaJin->installEventFilter(this);
    ComboYaJinPayStyle->clear();
    ReloadStyles();
    connect(EditYaJin, &QLineEdit::textChanged, this, &TfrmAddYaJinJilu::EditYaJinChange);
    BindButtons(this, {
                          {"btnSelStyle", "", "", [this](QWidget *) { btnSelStyleClick(); }},
                          {"btnYaJinStyleSet", "", "", [this](QWidget *) { btnYaJinStyleSetClick(); }},
                          {"btnOk", "", "", [this](QWidget *) { btnOkClick(); }},
                          {"btnCancel", "", "", [this](QWidget *) { reject(); }},
                      });
    // No textChanged has fired yet, so the label gets its first value from a direct call.
    EditYaJinChange();
    CreateTraceInfo(this);
}

TfrmAddYaJinJilu::~TfrmAddYaJinJilu() = default;

// Enter in the amount field presses OK. The key is swallowed, since passing it on would let the
// dialog's own Enter handling act on it a second time.
bool TfrmAddYaJinJilu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == EditYaJin && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btnOk->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmAddYaJinJilu::ReloadStyles()
{
    TYaJinStyle before;
    const int old = ComboYaJinPayStyle->currentIndex();
    const bool hadChoice = old >= 0 && old < m_styles.Count();
    // Copied by value, because the pointer from GetItem belongs to the list that is cleared next.
    if (hadChoice)
        before = *m_styles.GetItem(old);
    m_styles.Clear();
    LoadYaJinStyles(m_styles);
    m_styles.AssignTo(ComboYaJinPayStyle);
    // Three outcomes: an earlier choice is looked up in the fresh list, a first load picks row 0,
    // and an empty table gives -1. With -1 btnOkClick finds no style and stores nothing.
    int index = hadChoice ? FindYaJinStyle(m_styles, before) : (m_styles.Count() > 0 ? 0 : -1);
    ComboYaJinPayStyle->setCurrentIndex(index);
}

void TfrmAddYaJinJilu::btnSelStyleClick()
{
    // The combo's row travels to the picker as ItemIndex and comes back the same way. After a
    // cancel the combo keeps its row.
    m_styles.SetItemIndex(ComboYaJinPayStyle->currentIndex());
    TfrmSelYaJinStyle picker(this, m_styles);
    // The size is settled first, so the fit to the work area deals with the final dimensions.
    picker.adjustSize();
    QPoint at = ComboYaJinPayStyle->mapToGlobal(QPoint(0, ComboYaJinPayStyle->height()));
    FitFormToWorkArea(&picker, at);
    picker.move(at);
    if (picker.exec() != QDialog::Rejected)
        ComboYaJinPayStyle->setCurrentIndex(m_styles.ItemIndex);
}

void TfrmAddYaJinJilu::btnYaJinStyleSetClick()
{
    if (!g_LoginUser.CheckRight(QStringLiteral("NYaJinStyleSet"), QStringLiteral("押金方式设置")))
        return;
    {
        // This dialog stays on top of other windows and would cover the editor. The inner block
        // ends the hiding before the styles are read again, which happens however the editor was
        // closed.
        TqvHiddenWhileNested aside(this);
        TfrmYaJinStyle editor(this);
        editor.exec();
    }
    ReloadStyles();
}

void TfrmAddYaJinJilu::EditYaJinChange()
{
    const TqvMoneyInput amount = ParseMoneyInput(EditYaJin->text(), 4, 1e300);
    // Text that does not parse shows as zero, so the label never keeps the amount of an earlier
    // text.
    lblYaJin->setText(LocaleMoney(amount.Ok() ? amount.Value : 0.0));
}

void TfrmAddYaJinJilu::Refuse(const QString &text)
{
    ShowBalloon(EditYaJin, text);
}

// Runs the checks in order, asks, then stores. Each refusal returns with the dialog still open,
// and an exception from the style check, the server time or the insert skips accept() as well.
void TfrmAddYaJinJilu::btnOkClick()
{
    RunGuarded([&] {
        const int decimals = MoneyInputDecimals();
        const TqvMoneyInput amount = ParseMoneyInput(EditYaJin->text(), decimals);
        if (amount.Error == TqvMoneyInputError::Empty || amount.Error == TqvMoneyInputError::NotNumber) {
            Refuse(QStringLiteral("请输入要追加的押金."));
            return;
        }
        if (!amount.Ok()) {
            Refuse(MoneyInputMessage(amount.Error, QString(), decimals));
            return;
        }
        // Entries such as 0.00 end here too. Clearing the edit also resets the preview label
        // through textChanged.
        if (amount.Value == 0.0) {
            EditYaJin->clear();
            Refuse(QStringLiteral("不允许追加 0 押金"));
            return;
        }
        const TYaJinStyle *style = m_styles.GetItem(ComboYaJinPayStyle->currentIndex());
        if (!style)
            throw Exception(QStringLiteral("请选择押金方式。"));
        // The sign the style asks for is told at the amount, before the question.
        if (style->YaJinOpMode == 0 && amount.Value < 0) {
            Refuse(QStringLiteral("押金方式：\"%1\" 必须输入正数,如果押金方式设置有误，请和管理人员联系.")
                       .arg(style->PayStyle));
            return;
        }
        // Mode 1 takes -50 and refuses 50; mode 0 above does the opposite. Another mode value
        // would pass both checks with either sign.
        if (style->YaJinOpMode == 1 && amount.Value > 0) {
            Refuse(QStringLiteral("押金方式：\"%1\" 必须输入负数,如果押金方式设置有误，请和管理人员联系.")
                       .arg(style->PayStyle));
            return;
        }
        const QString question =
            QStringLiteral("押金金额：%1\r\n\r\n").arg(dbfmt::FormatFloat(kMoneyPicture, amount.Value)) +
            QStringLiteral("押金方式：\"%1\"\r\n\r\n").arg(ComboYaJinPayStyle->currentText()) +
            QStringLiteral("确认追加该笔押金吗？");
        if (!QvAsk(question, TqvMsgButtons::OkCancel, TqvMsgIcon::Question))
            return;
        const QString sql = GetYaJinJiLuInsertSql();
        // The movement is built on a copy. If the server time or the insert throws, the caller's
        // record still holds what it was opened with.
        TYaJinOption entry = m_record;
        entry.AssignStay(m_stay);
        entry.YaJin = amount.Value;
        entry.PayStyle = style->PayStyle;
        // The server's clock gives movements entered at different desks one common time base.
        entry.RegTime = dmConnect->GetServerTime();
        entry.djYuan = g_LoginUser.strName;
        m_newId = entry.InsertInHouse(sql);
        m_record = entry;
        accept();
    });
}

// --- the style picker ------------------------------------------------------------------------------------

TfrmSelYaJinStyle::TfrmSelYaJinStyle(QWidget *owner, TqvStrItems<TYaJinStyle> &styles)
    : QDialog(owner), m_styles(styles)
{
    setObjectName(QStringLiteral("frmSelYaJinStyle"));
    setWindowTitle(QStringLiteral("选择押金支付方式"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(this);
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setHeaderLabels({QStringLiteral("押金支付方式"), QStringLiteral("押金累计模式(相加项或相减项)")});
    ListView1->header()->resizeSection(0, 200);
    ListView1->header()->resizeSection(1, 180);
    ListView1->setMinimumSize(400, 220);
    // Rows are appended in list order and the tree is not sorted, so a row number is also the
    // index in m_styles. btnOkClick relies on that; turning on sorting would pick the wrong style.
    for (int i = 0; i < m_styles.Count(); ++i) {
        const TYaJinStyle *s = m_styles.GetItem(i);
        new QTreeWidgetItem(ListView1, {s->PayStyle, s->YaJinOpMode != 0 ? QStringLiteral("相减项(负数)")
                                                                         : QStringLiteral("相加项(正数)")});
    }
    // ItemIndex may be -1 when the combo had no choice; then no row is preselected.
    if (m_styles.ItemIndex >= 0 && m_styles.ItemIndex < ListView1->topLevelItemCount()) {
        ListView1->setCurrentItem(ListView1->topLevelItem(m_styles.ItemIndex));
        ListView1->scrollToItem(ListView1->currentItem());
    }
    layout->addWidget(ListView1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(QStringLiteral("确认"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    BindButtons(this, {
                          {"btnOk", "", "", [this](QWidget *) { btnOkClick(); }},
                      });
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { btnOkClick(); });
    BindButtons(this, {
                          {"btnCancel", "", "", [this](QWidget *) { reject(); }},
                      });
}

void TfrmSelYaJinStyle::btnOkClick()
{
    QTreeWidgetItem *item = ListView1->currentItem();
    // A tree can have a current item that is not selected, so both are required. ItemIndex is
    // written after this test and stays as it was on a refusal.
    if (!item || !item->isSelected()) {
        QvShowError(QStringLiteral("请选择押金支付方式"));
        return;
    }
    m_styles.SetItemIndex(ListView1->indexOfTopLevelItem(item));
    accept();
}
