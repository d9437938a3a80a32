/*
 * Records money handed from one operator to another, and lists, deletes and prints the handovers
 * already stored. The list window opens a verification dialog, which collects the amounts in
 * memory through a small item dialog. Nothing is stored until the giver and then the taker have
 * logged in and the final question is answered with yes; the giver's login also locks the amounts.
 * The list window keeps its last search in SearchOpt, which the report receives, and it queries
 * again after a handover, a deletion or a print.
 */
#include "cashier/forms/UfrmMoneyHandOver.h"

#include "cashier/forms/UqvCashierHelp.h"
#include "cashier/forms/ui_UfrmMoneyHandOver.h"
#include "cashier/forms/ui_UfrmMoneyHandOverVerify.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/Uqvsqlfunc.h"
#include "core/forms/UFormKit.h"
#include "core/forms/Ufrmlogin.h"
#include "hotel/UFinanceSchema.h"
#include "platform/db/UADODataSet.h"
#include "reports/UpfrmPreview.h"
#include "ui/UDBGridEh.h"
#include "ui/Uqvblocking.h"
#include "ui/Uqvcontrolsfunc.h"
#include "ui/Uqvmdichildmgr.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QToolTip>
#include <QTreeWidget>
#include <cmath>

namespace {

QPointer<TfrmMoneyHandOver> frmMoneyHandOver;

// The ok flag only picks the colour. ResetVerification passes true for its neutral "not yet
// verified" texts as well.
void SetResult(QLabel *label, const QString &text, bool ok)
{
    label->setText(text);
    label->setStyleSheet(ok ? QStringLiteral("color: navy;") : QStringLiteral("color: red;"));
}

// Midnight is shown as the date alone. In the search text the start of a range therefore has no
// time, while its end shows 23:59:59.
QString TimeText(const QDateTime &t)
{
    return t.time() == QTime(0, 0) ? t.toString(QStringLiteral("yyyy-MM-dd"))
                                   : t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The person columns a search may use, with what the operator sees.
struct TPersonColumn {
    // Goes into the SQL text as a column name and into the combo box as item data, by which
    // QueryHandOvers finds it again.
    const char *field;
    const char *label;
};
// The first entry is the one selected at the start and the fallback when the combo box data
// matches none.
const TPersonColumn kPersonColumns[] = {{"HandOverperson", "移交人"}, {"TakeOverperson", "接管人"}};

constexpr TqvColumnSpec kHandOverColumns[] = {{"HandOverTime", "交接时间"}, {"HandOverMoney", "交接金额"},
                                              {"MoneyKind", "币种"},        {"HandOverPerson", "移交人"},
                                              {"TakeOverPerson", "接管人"}, {"strMemo", "备注"}};

} // namespace

// ---- one item ----

TfrmHandOverItem::TfrmHandOverItem(QWidget *owner, TMoneyHandOver &item) : QDialog(owner), m_item(item)
{
    setObjectName(QStringLiteral("TfrmHandOverItem"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *form = new QFormLayout(this);
    EditHandOverMoney = new QLineEdit(this);
    EditHandOverMoney->setObjectName(QStringLiteral("EditHandOverMoney"));
    InstallMoneyKeyFilter(EditHandOverMoney);
    ComboBoxMoneyKind = new QComboBox(this);
    ComboBoxMoneyKind->setObjectName(QStringLiteral("ComboBoxMoneyKind"));
    // Other currencies may be typed; btnOkClick only asks that the text is not empty.
    ComboBoxMoneyKind->setEditable(true);
    ComboBoxMoneyKind->addItems({QStringLiteral("人民币"), QStringLiteral("支票"), QStringLiteral("有价票卷"),
                                 QStringLiteral("美元"), QStringLiteral("欧元")});
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setMaximumHeight(80);
    form->addRow(QStringLiteral("移交金额"), EditHandOverMoney);
    form->addRow(QStringLiteral("币种"), ComboBoxMoneyKind);
    form->addRow(QStringLiteral("备注"), Memo1);
    const QString table = QLatin1String(financeschema::kHandOvers);
    // Both boxes are limited by the table columns that store them, so a change of those columns
    // reaches the dialog through these two calls.
    LimitToColumn(ComboBoxMoneyKind, table, QLatin1String(financeschema::handovercol::MoneyKind));
    LimitToColumn(Memo1, table, QLatin1String(financeschema::handovercol::strMemo));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOk = new QPushButton(QStringLiteral("确认"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    form->addRow(buttons);
    // The inputs start empty; ShowItem fills them for a change.
    EditHandOverMoney->clear();
    // Filling an empty combo box selects its first entry. Blanking the text makes the operator
    // name the currency instead of taking the first one by default.
    ComboBoxMoneyKind->setEditText(QString());
    Memo1->clear();
    BindButtons(this, {
                          {"btnOk", "", "", [this](QWidget *) { btnOkClick(); }},
                          {"btnCancel", "", "", [this](QWidget *) { reject(); }},
                      });
}

void TfrmHandOverItem::ShowItem()
{
    EditHandOverMoney->setText(QString::number(m_item.HandOverMoney, 'f', 2));
    ComboBoxMoneyKind->setEditText(m_item.MoneyKind);
    Memo1->setPlainText(m_item.strMemo);
}

// Makes all checks before it writes to m_item, which belongs to the caller. A refusal or an
// exception therefore leaves the item as it was and the dialog open.
void TfrmHandOverItem::btnOkClick()
{
    auto refuse = [](QWidget *c, const QString &text) {
        ShowBalloon(c, text, TqvBalloonFocus::Keep);
        c->setFocus();
    };
    const QString amountText = EditHandOverMoney->text().trimmed();
    if (amountText.isEmpty())
        return refuse(EditHandOverMoney, QStringLiteral("请输入移交金额."));
    const QString kind = ComboBoxMoneyKind->currentText().trimmed();
    if (kind.isEmpty())
        return refuse(ComboBoxMoneyKind, QStringLiteral("请输入币种."));
    if (const TqvRefusal tooLong = CheckColumnBoxes(this); tooLong.IsRefused())
        return ShowRefusal(this, tooLong);
    bool ok = false;
    const double value = amountText.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw Exception(QStringLiteral("'%1' 不是有效的数值。").arg(amountText));
    // 12.34567 becomes 123456.7, is rounded to 123457 and gives 12.3457. The zero test must come
    // after this step: 0.00004 is not zero when typed but rounds to 0.
    const double money = std::round(value * 10000) / 10000; // currency, four decimals
    if (money == 0)
        return refuse(EditHandOverMoney, QStringLiteral("请输入移交金额。"));
    if (money < 0)
        return refuse(EditHandOverMoney, QStringLiteral("移交金额必须大于 0 。"));
    m_item.HandOverMoney = money;
    m_item.MoneyKind = kind;
    m_item.strMemo = Memo1->toPlainText();
    accept();
}

// ---- verification ----

TfrmMoneyHandOverVerify::TfrmMoneyHandOverVerify(QWidget *owner)
    : QDialog(owner), ui(std::make_unique<Ui::TfrmMoneyHandOverVerify>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::Tool);
    setWindowTitle(QStringLiteral("财务交接验证"));
    ComboBoxHandOverPerson = ui->ComboBoxHandOverPerson;
    ComboBoxTakeOverPerson = ui->ComboBoxTakeOverPerson;
    EditHandOverPassword = ui->EditHandOverPassword;
    EditTakeOverPassword = ui->EditTakeOverPassword;
    ListViewHandOver = ui->ListViewHandOver;
    // Both the new and the modify button run the item dialog through this callable and treat any
    // result but Rejected as confirmed.
    RunItemDialog = [](TfrmHandOverItem &d) { return d.exec(); };
    ListViewHandOver->setHeaderLabels(
        {QString(), QStringLiteral("移交金额"), QStringLiteral("币种"), QStringLiteral("备注")});
    ListViewHandOver->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    ListViewHandOver->setColumnWidth(0, 40);
    ListViewHandOver->setColumnWidth(1, 130);
    ListViewHandOver->setColumnWidth(2, 90);
    QStringList names;
    FillOperatorNames(names);
    ComboBoxHandOverPerson->clear();
    ComboBoxHandOverPerson->addItems(names);
    ComboBoxTakeOverPerson->clear();
    ComboBoxTakeOverPerson->addItems(names);
    // Adding the names has selected the first one in each box; this blanks them again. It runs
    // before the signals are connected.
    ResetVerification();
    // A password belongs to the name it was typed for, so it is dropped as soon as the name
    // changes.
    connect(ComboBoxHandOverPerson, &QComboBox::currentTextChanged, this, [this] { EditHandOverPassword->clear(); });
    connect(ComboBoxTakeOverPerson, &QComboBox::currentTextChanged, this, [this] { EditTakeOverPassword->clear(); });
    BindButtons(this, {
                          {"tbnReset", "", "", [this](QWidget *) { ResetVerification(); }},
                          {"tbnHandOverClose", "", "", [this](QWidget *) { reject(); }},
                          {"btnNew", "", "", [this](QWidget *) { btnNewClick(); }},
                          {"btnModify", "", "", [this](QWidget *) { btnModifyClick(); }},
                          {"btnDelete", "", "", [this](QWidget *) { btnDeleteClick(); }},
                      });
    // Going through the button makes the double click obey its state: click() does nothing on a
    // disabled button, so a locked list stays locked.
    connect(ListViewHandOver, &QTreeWidget::itemDoubleClicked, this, [this] { ui->btnModify->click(); });
    BindButtons(this, {
                          {"btnHandOverVerfy", "", "", [this](QWidget *) { btnHandOverVerfyClick(); }},
                          {"btnTakeOverVerfy", "", "", [this](QWidget *) { btnTakeOverVerfyClick(); }},
                      });
    resize(620, 460);
    CreateTraceInfo(this);
}

TfrmMoneyHandOverVerify::~TfrmMoneyHandOverVerify() = default;

// Returns to the state before any login and unlocks the giver's inputs and the item buttons. The
// amounts collected in Items are kept. It serves both the constructor and the reset button.
void TfrmMoneyHandOverVerify::ResetVerification()
{
    HandOverUser.Clear();
    TakeOverUser.Clear();
    for (QComboBox *c : {ComboBoxHandOverPerson, ComboBoxTakeOverPerson}) {
        // The text handlers stay silent during the reset; the passwords they would clear are
        // cleared explicitly below.
        c->blockSignals(true);
        c->setCurrentIndex(-1);
        c->setEditText(QString());
        c->blockSignals(false);
    }
    EditHandOverPassword->clear();
    EditTakeOverPassword->clear();
    ComboBoxHandOverPerson->setEnabled(true);
    EditHandOverPassword->setEnabled(true);
    SetResult(ui->lblHandOverResult, QStringLiteral("尚未进行移交验证."), true);
    SetResult(ui->lblTakeOverResult, QStringLiteral("尚未进行接管验证."), true);
    for (QPushButton *b : {ui->btnNew, ui->btnModify, ui->btnDelete})
        b->setEnabled(true);
}

// Rebuilds the rows so that row i always shows item i, numbered i + 1. Changing and deleting use
// the row index as the item index, so this must run after each change of Items, and the rows must
// not be sorted.
void TfrmMoneyHandOverVerify::RefreshList()
{
    ListViewHandOver->clear();
    for (int i = 0; i < Items.Count(); ++i) {
        const TMoneyHandOver *item = Items.GetItem(i);
        auto *row =
            new QTreeWidgetItem(ListViewHandOver, {QString::number(i + 1), HandOverMoneyText(item->HandOverMoney),
                                                   item->MoneyKind, item->strMemo});
        row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
}

// The dialog writes into the local item, which joins Items only when the dialog was not cancelled.
void TfrmMoneyHandOverVerify::btnNewClick()
{
    TMoneyHandOver item;
    TfrmHandOverItem dialog(this, item);
    dialog.setWindowTitle(QStringLiteral("新增交接项"));
    if (RunItemDialog(dialog) == QDialog::Rejected)
        return;
    Items.Add(item);
    RefreshList();
}

// The dialog works directly on the element in Items. Cancelling needs no undo, because the dialog
// writes to it only on a successful confirmation.
void TfrmMoneyHandOverVerify::btnModifyClick()
{
    if (!ui->btnModify->isEnabled() || Items.Count() == 0)
        return;
    // A tree widget can have a current row that is not selected, so both conditions are tested
    // before the row counts as chosen.
    QTreeWidgetItem *current = ListViewHandOver->selectedItems().isEmpty() ? nullptr : ListViewHandOver->currentItem();
    if (!current || !current->isSelected())
        throw Exception(QStringLiteral("请选择要修改的交接项。"));
    TMoneyHandOver *item = Items.GetItem(ListViewHandOver->indexOfTopLevelItem(current));
    if (!item)
        throw Exception(QStringLiteral("请选择要修改的交接项。"));
    TfrmHandOverItem dialog(this, *item);
    dialog.setWindowTitle(QStringLiteral("修改交接项"));
    dialog.ShowItem();
    if (RunItemDialog(dialog) != QDialog::Rejected)
        RefreshList();
}

void TfrmMoneyHandOverVerify::btnDeleteClick()
{
    if (!ui->btnDelete->isEnabled() || Items.Count() == 0)
        return;
    if (ListViewHandOver->selectedItems().isEmpty())
        throw Exception(QStringLiteral("请选择要删除的交接项。"));
    if (!QvAsk(QStringLiteral("确认删除选择的交接项吗？")))
        return;
    // Runs from the last row down because Delete moves the later items up. With rows 1 and 3
    // selected, 3 goes first and 1 keeps its place; in the other direction old item 3 would
    // already be at index 2. The rows themselves stay until RefreshList.
    for (int i = ListViewHandOver->topLevelItemCount() - 1; i >= 0; --i)
        if (ListViewHandOver->topLevelItem(i)->isSelected())
            Items.Delete(i);
    RefreshList();
}

// The giver's login, possible only once there is an amount to hand over. Success locks the name,
// the password and the item buttons, so the taker confirms the same amounts the giver did;
// ResetVerification unlocks them.
void TfrmMoneyHandOverVerify::btnHandOverVerfyClick()
{
    if (Items.Count() == 0) {
        ShowBalloon(ui->btnNew, QStringLiteral("没有财务移交项，请先增加移交项。"), TqvBalloonFocus::Keep);
        return;
    }
    const QString name = ComboBoxHandOverPerson->currentText().trimmed();
    if (name.isEmpty()) {
        ShowBalloon(ComboBoxHandOverPerson, QStringLiteral("请输入移交人."), TqvBalloonFocus::Keep);
        return;
    }
    // The operators' own login: the stored (hashed) password, compared exactly.
    if (HandOverUser.Login(name, EditHandOverPassword->text().trimmed())) {
        SetResult(ui->lblHandOverResult, QStringLiteral("通过验证."), true);
        // The list type is spelled out because the widgets have different classes and no common
        // type could be deduced.
        for (QWidget *w : std::initializer_list<QWidget *>{ComboBoxHandOverPerson, EditHandOverPassword, ui->btnNew,
                                                           ui->btnModify, ui->btnDelete})
            w->setEnabled(false);
        return;
    }
    SetResult(ui->lblHandOverResult, QStringLiteral("没有通过验证."), false);
    QvTell(QStringLiteral("没有通过移交验证."), TqvMsgIcon::Error);
}

// The steps depend on their order: the giver must be logged in before the names can be compared,
// and the taker logs in only as a different person. The amounts are stored after both logins and
// the final question.
void TfrmMoneyHandOverVerify::btnTakeOverVerfyClick()
{
    if (!HandOverUser.IsLoggedIn()) {
        ShowBalloon(ui->btnHandOverVerfy, QStringLiteral("尚未通过移交验证."), TqvBalloonFocus::Keep);
        return;
    }
    const QString name = ComboBoxTakeOverPerson->currentText().trimmed();
    if (name.isEmpty()) {
        ShowBalloon(ComboBoxTakeOverPerson, QStringLiteral("请输入接管人."), TqvBalloonFocus::Keep);
        return;
    }
    // Spaces at the ends and upper or lower case do not make a different person: "Op1 " and "op1"
    // are refused as the same.
    if (name.compare(HandOverUser.strName.trimmed(), Qt::CaseInsensitive) == 0) {
        QvTell(QStringLiteral("移交人和接管人不能为同一个人。"), TqvMsgIcon::Error);
        return;
    }
    if (!TakeOverUser.Login(name, EditTakeOverPassword->text().trimmed())) {
        SetResult(ui->lblTakeOverResult, QStringLiteral("没有通过验证."), false);
        QvTell(QStringLiteral("没有通过接管验证."), TqvMsgIcon::Error);
        return;
    }
    SetResult(ui->lblTakeOverResult, QStringLiteral("接管验证已通过."), true);
    // Answering no stores nothing and leaves the dialog open; pressing the button again repeats
    // the taker's login.
    if (!QvAsk(QStringLiteral("移交和接管验证均已通过，是否确认进行本次交接？"), TqvMsgButtons::YesNo))
        return;
    // If saving throws, neither the success message nor accept is reached, so the dialog stays
    // open with its amounts.
    SaveMoneyHandOverItems(Items, HandOverUser, TakeOverUser);
    QvTell(QStringLiteral("财务交接完毕."));
    accept();
}

// ---- the list ----

TfrmMoneyHandOver::TfrmMoneyHandOver(QWidget *owner) : QWidget(owner), ui(std::make_unique<Ui::TfrmMoneyHandOver>())
{
    ui->setupUi(this);
    // Closing the window destroys it, so a pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    DateFrom = ui->DateFrom;
    DateTo = ui->DateTo;
    ComboBoxField = ui->ComboBoxField;
    ComboBoxJiaoJieRen = ui->ComboBoxJiaoJieRen;
    DBGridEhHandOver = ui->DBGridEhHandOver;
    // Login, verification and report are called through these members, so each has to be set
    // before its button can be used.
    ConfirmLogin = [] { return ShowLoginDialog(); };
    RunVerify = [](TfrmMoneyHandOverVerify &d) { return d.exec(); };
    ShowReport = [](std::shared_ptr<TpMoneyHandOver> r) { ShowReportPreview(r); };

    UpgradeMoneyHandOverTable();
    adoMoneyHandOver = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
    dsMoneyHandOver = std::make_unique<TDataSource>(adoMoneyHandOver.get());
    // Each search closes and reopens the query, so the captions are set from this hook rather than
    // once.
    adoMoneyHandOver->AfterOpen = [](TDataSet *ds) { SetMoneyHandOverCaptions(ds); };
    DBGridEhHandOver->SetReadOnly(true);
    DBGridEhHandOver->SetOptions(((DBGridEhHandOver->Options() | dgRowSelect | dgMultiSelect) & ~dgEditing) &
                                 ~dgConfirmDelete);
    AddGridColumns(DBGridEhHandOver, kHandOverColumns);
    DBGridEhHandOver->SetDataSource(dsMoneyHandOver.get());
    // Tooltip events arrive at the grid's viewport, not at the grid itself; eventFilter answers
    // them there.
    DBGridEhHandOver->viewport()->installEventFilter(this);
    ui->StatusBarCnt->addWidget(new QLabel(QStringLiteral("记录数："), this));
    auto *count = new QLabel(this);
    count->setObjectName(QStringLiteral("StatusPanel1"));
    ui->StatusBarCnt->addWidget(count, 1);

    ComboBoxJiaoJieRen->clear();
    QStringList names;
    FillOperatorNames(names);
    ComboBoxJiaoJieRen->addItems(names);
    ComboBoxJiaoJieRen->setEditText(QString());
    // Both dates start at the server's day, so a wrong clock on this machine does not shift the
    // first search.
    const QDate today = dmConnect->GetServerTime().date();
    DateFrom->setDate(today);
    DateTo->setDate(today);
    for (const TPersonColumn &c : kPersonColumns)
        ComboBoxField->addItem(QString::fromUtf8(c.label), QString::fromLatin1(c.field));
    ComboBoxField->setCurrentIndex(0);

    // Connected only after the inputs are filled, as each change would otherwise start a query of
    // its own. The single first query is the call at the end of the constructor, which is not
    // guarded: an error there leaves the constructor.
    auto requery = [this] { RunGuarded([this] { QueryHandOvers(); }); };
    connect(DateFrom, &QDateEdit::dateChanged, this, requery);
    connect(DateTo, &QDateEdit::dateChanged, this, requery);
    connect(ComboBoxField, &QComboBox::currentIndexChanged, this, requery);
    connect(ComboBoxJiaoJieRen, &QComboBox::currentTextChanged, this, requery);
    connect(ui->tbnFind, &QToolButton::clicked, this, requery);
    BindButtons(this, {
                          {"tbnAddHandOver", "", "", [this](QWidget *) { tbnAddHandOverClick(); }},
                          {"tbnDelete", "", "", [this](QWidget *) { tbnDeleteClick(); }},
                          {"tbnPrintList", "", "", [this](QWidget *) { Print(false); }},
                          {"tbnPrintCurrent", "", "", [this](QWidget *) { Print(true); }},
                          {"tbnHelp", "", "", [](QWidget *) { ShowCashierHelp(QStringLiteral("MoneyHandOver")); }},
                          {"tbnClose", "", "", [this](QWidget *) { close(); }},
                      });
    CreateTraceInfo(this);
    QueryHandOvers();
}

// The grid outlives the query and data source members, because child widgets are destroyed by the
// base class afterwards; hence it is detached first. The filter goes too, since its hints read the
// query. The global pointer is cleared only when it still means this window and not a newer one.
TfrmMoneyHandOver::~TfrmMoneyHandOver()
{
    DBGridEhHandOver->viewport()->removeEventFilter(this);
    DBGridEhHandOver->SetDataSource(nullptr);
    adoMoneyHandOver->Close();
    if (frmMoneyHandOver == this)
        frmMoneyHandOver = nullptr;
}

// Turns the inputs into a query and keeps its range, person, text and SQL in SearchOpt, from which
// Print later builds the report. Only the column name is set into the text; times and person are
// parameters.
void TfrmMoneyHandOver::QueryHandOvers()
{
    // The range covers whole days: the same day in both boxes runs from 00:00:00 to 23:59:59. A
    // start after the end finds nothing.
    SearchOpt.FromTime = QDateTime(DateFrom->date(), QTime(0, 0, 0));
    SearchOpt.ToTime = QDateTime(DateTo->date(), QTime(23, 59, 59));
    // The column comes from the fixed list, never from typed text.
    QString column = QString::fromLatin1(kPersonColumns[0].field);
    for (const TPersonColumn &c : kPersonColumns)
        if (ComboBoxField->currentData().toString() == QLatin1String(c.field))
            column = QString::fromLatin1(c.field);
    const QString display = ComboBoxField->currentText();
    const QString name = ComboBoxJiaoJieRen->currentText();
    const QString range = QStringLiteral("移交时间从 ") + TimeText(SearchOpt.FromTime) + QStringLiteral(" 至 ") +
                          TimeText(SearchOpt.ToTime) + QStringLiteral("，");
    QString sql = QStringLiteral(" select * from %1 where HandOverTime between :fromtime and :totime ")
                      .arg(QLatin1String(financeschema::kHandOvers));
    // Without a name all persons are wanted, but rows whose chosen column is null are left out.
    if (name.trimmed().isEmpty()) {
        sql += QStringLiteral(" and ") + column + QStringLiteral(" is not null ");
        SearchOpt.PersonName.clear();
        SearchOpt.ConditionText = range + display + QStringLiteral("=所有") + display;
    } else {
        sql += QStringLiteral(" and ") + column + QStringLiteral(" = :person ");
        SearchOpt.PersonName = name;
        SearchOpt.ConditionText = range + display + QStringLiteral("=") + name;
    }
    sql += QStringLiteral(" order by HandOverTime ");
    SearchOpt.SqlText = sql;
    adoMoneyHandOver->Close();
    adoMoneyHandOver->SQL.SetText(sql);
    adoMoneyHandOver->Parameters.ParamByName(QStringLiteral("fromtime"))->SetAsDateTime(SearchOpt.FromTime);
    adoMoneyHandOver->Parameters.ParamByName(QStringLiteral("totime"))->SetAsDateTime(SearchOpt.ToTime);
    // The parameter exists only when a name was given, so it is looked up with FindParam and may
    // be null.
    if (TParameter *p = adoMoneyHandOver->Parameters.FindParam(QStringLiteral("person")))
        p->SetAsString(name);
    adoMoneyHandOver->Open();
    if (auto *l = findChild<QLabel *>(QStringLiteral("StatusPanel1")))
        l->setText(QString::number(adoMoneyHandOver->RecordCount()));
}

void TfrmMoneyHandOver::tbnAddHandOverClick()
{
    TfrmMoneyHandOverVerify dialog(this);
    if (RunVerify(dialog) != QDialog::Rejected)
        QueryHandOvers();
}

// Deletes the selected rows after four gates in turn: a selection, the question, a login and the
// right to delete. Stopping at any of them changes nothing.
void TfrmMoneyHandOver::tbnDeleteClick()
{
    if (!adoMoneyHandOver->Active() || adoMoneyHandOver->IsEmpty())
        return;
    if (DBGridEhHandOver->ShownSelectedRows().Count() == 0) { // a plain click chooses the row it marks
        QvTell(QStringLiteral("请选择要删除的记录，Ctrl键+鼠标左键可选多项。"));
        return;
    }
    if (!QvAsk(QStringLiteral("确认删除所选记录吗?")))
        return;
    if (!ConfirmLogin || !ConfirmLogin())
        return;
    if (!g_LoginUser.CheckRight(QStringLiteral("DeleteMoneyHandOver"), QStringLiteral("删除财务交接记录")))
        return;
    // The keys are collected first, because reading them moves the dataset from row to row. Grid
    // rows count from 0 and record numbers from 1, so row 0 is record 1. The deletes then share
    // one transaction.
    std::vector<int> ids;
    for (int row : DBGridEhHandOver->SelectedRows().Rows()) {
        adoMoneyHandOver->SetRecNo(row + 1);
        ids.push_back(adoMoneyHandOver->FieldByName(QStringLiteral("Id"))->AsInteger());
    }
    QvTransaction([&] {
        for (int id : ids) {
            TqvSqlParams p;
            p.Add(QStringLiteral("Id"), id, ftInteger);
            g_SqlFunc->ExecSql(
                QStringLiteral(" delete from %1 where Id = :Id ").arg(QLatin1String(financeschema::kHandOvers)), p);
        }
    });
    // The selection holds row positions, which would mean other records after the new query.
    DBGridEhHandOver->SelectedRows().Clear();
    QueryHandOvers();
}

// Prints either the current record, named by its key, or the whole search result. Both use the
// SearchOpt left by the last query.
void TfrmMoneyHandOver::Print(bool current)
{
    if (!adoMoneyHandOver->Active() || adoMoneyHandOver->IsEmpty())
        return;
    if (current) {
        SearchOpt.PrintMode = 1;
        SearchOpt.HandOverId = adoMoneyHandOver->FieldByName(QStringLiteral("Id"))->AsInteger();
    } else {
        SearchOpt.PrintMode = 0;
    }
    {
        // The inner block makes this run before the Locate below, and also when ShowReport throws.
        TqvAtExit requery([this] { QueryHandOvers(); }); // read again in every case
        ShowReport(std::make_shared<TpMoneyHandOver>(this, SearchOpt));
    }
    // The new query has lost the current row, so the printed record is looked up again by its key.
    if (SearchOpt.HandOverId > 0)
        adoMoneyHandOver->Locate(QStringLiteral("Id"), SearchOpt.HandOverId);
}

// Gives a hint only over the current record, because GetHtmlInfo is handed the dataset as it
// stands and the mouse must not move it. Rows count from 0 and RecNo from 1: row 2 matches record
// 3.
QString TfrmMoneyHandOver::RowHint(const QPoint &pos)
{
    if (!adoMoneyHandOver->Active() || adoMoneyHandOver->IsEmpty())
        return QString();
    const int row = DBGridEhHandOver->DataRowAt(pos);
    if (row < 0 || row + 1 != adoMoneyHandOver->RecNo())
        return QString();
    return m_row.GetHtmlInfo(adoMoneyHandOver.get());
}

bool TfrmMoneyHandOver::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGridEhHandOver->viewport() && event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        QString html;
        // An exception must not escape from a Qt event handler. A hint that cannot be built counts
        // as empty, which hides the tooltip still showing.
        try {
            html = RowHint(help->pos());
        } catch (const Exception &) {
        }
        if (html.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), html, DBGridEhHandOver->viewport());
        // The event ends here, so the grid shows no tooltip of its own over this one.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Creates a new window on each call, with the global pointer following the latest. The window
// deletes itself on closing, so the caller does not own the result.
TfrmMoneyHandOver *ShowFrmMoneyHandOver(QWidget *mainWindow)
{
    auto *w = new TfrmMoneyHandOver(mainWindow);
    frmMoneyHandOver = w;
    SetAsMDIChildForm(w);
    return w;
}
