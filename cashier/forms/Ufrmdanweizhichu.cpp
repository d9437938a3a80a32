/*
 * Lists expenses filtered by a tree node and a date range, and lets the user add, change, delete
 * and report on them. The tree and the date pickers feed QueryExpenses, which turns m_node and the
 * dates into Option and reopens the query; grid, memo and row count follow from that, and the
 * report reuses the same Option and DepartmentText. The entry dialog edits its caller's record by
 * reference and saves it before accepting, so callers only requery afterwards. QueryExpenses needs
 * a node, so the tree is filled before the first query.
 */
#include "cashier/forms/Ufrmdanweizhichu.h"

#include "cashier/forms/ui_Ufrmdanweizhichu.h"
#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/Uqvsqlfunc.h"
#include "core/forms/UFormKit.h"
#include "core/forms/Ufrmlogin.h"
#include "hotel/UFinanceSchema.h"
#include "platform/db/UADODataSet.h"
#include "reports/UpDanWeiZhiChuTongJi.h"
#include "reports/UpfrmPreview.h"
#include "ui/UDBGridEh.h"
#include "ui/Uqvcontrolsfunc.h"
#include "ui/Uqvmdichildmgr.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTreeWidget>
#include <cmath>

namespace {

QPointer<Tfrmdanweizhichu> frmdanweizhichu;

void Refuse(QWidget *control, const QString &text)
{
    ShowBalloon(control, text, TqvBalloonFocus::Keep);
    control->setFocus();
}

} // namespace

// The record is held by reference and overwritten on success, so it must outlive the dialog.
TfrmAddDanWeiZhiChu::TfrmAddDanWeiZhiChu(QWidget *owner, TDanWeiZhiChu &record) : QDialog(owner), m_record(record)
{
    setObjectName(QStringLiteral("TfrmAddDanWeiZhiChu"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *form = new QFormLayout(this);
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    auto combo = [this](const char *name, bool editable) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(editable);
        c->setMinimumContentsLength(12);
        return c;
    };
    BuMenName = combo("BuMenName", false);
    PayItemName = edit("PayItemName");
    PayOutMoney = edit("PayOutMoney");
    InstallMoneyKeyFilter(PayOutMoney);
    InvoiceKind = edit("InvoiceKind");
    InvoiceNum = edit("InvoiceNum");
    Company = edit("Company");
    Payee = edit("Payee");
    ExecuteBy = combo("ExecuteBy", true);
    PermitBy = combo("PermitBy", true);
    StrMemo = edit("StrMemo");
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker1->setCalendarPopup(true);
    form->addRow(QStringLiteral("部门名称"), BuMenName);
    form->addRow(QStringLiteral("支出项目"), PayItemName);
    form->addRow(QStringLiteral("支出金额"), PayOutMoney);
    form->addRow(QStringLiteral("支出日期"), DateTimePicker1);
    form->addRow(QStringLiteral("凭证种类"), InvoiceKind);
    form->addRow(QStringLiteral("凭证号码"), InvoiceNum);
    form->addRow(QStringLiteral("收款单位"), Company);
    form->addRow(QStringLiteral("收款人"), Payee);
    form->addRow(QStringLiteral("经手人"), ExecuteBy);
    form->addRow(QStringLiteral("批准人"), PermitBy);
    form->addRow(QStringLiteral("备   注"), StrMemo);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOk = new QPushButton(QStringLiteral("确认"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    form->addRow(buttons);
    // The lists are filled before the record is shown: findText needs the departments, and the
    // first name added to an empty combo box becomes its current text, which setEditText replaces
    // afterwards. A department missing from the list gives index -1, no selection, and btnOkClick
    // refuses that until one is chosen.
    FillPickLists();
    // The typed texts take what their columns hold; a refusal names a box by the label beside it.
    const QString table = QLatin1String(financeschema::kExpenses);
    namespace col = financeschema::expensecol;
    LimitToColumn(PayItemName, table, QLatin1String(col::PayItemName));
    LimitToColumn(InvoiceKind, table, QLatin1String(col::Invoicekind));
    LimitToColumn(InvoiceNum, table, QLatin1String(col::InvoiceNum));
    LimitToColumn(Company, table, QLatin1String(col::Company));
    LimitToColumn(Payee, table, QLatin1String(col::Payee));
    LimitToColumn(ExecuteBy, table, QLatin1String(col::ExecuteBy));
    LimitToColumn(PermitBy, table, QLatin1String(col::PermitBy));
    LimitToColumn(StrMemo, table, QLatin1String(col::StrMemo));
    // The inputs show the record.
    BuMenName->setCurrentIndex(BuMenName->findText(record.BuMenName));
    PayItemName->setText(record.PayItemName);
    PayOutMoney->setText(record.PayOutMoney != 0 ? QString::number(record.PayOutMoney, 'f', 2) : QString());
    InvoiceKind->setText(record.Invoicekind);
    InvoiceNum->setText(record.InvoiceNum);
    Company->setText(record.Company);
    Payee->setText(record.Payee);
    ExecuteBy->setEditText(record.ExecuteBy);
    PermitBy->setEditText(record.PermitBy);
    StrMemo->setText(record.StrMemo);
    // A record without a valid date gets the day from GetServerTime, not from the workstation's
    // own clock.
    DateTimePicker1->setDate(record.PayTime.isValid() ? record.PayTime.date() : dmConnect->GetServerTime().date());
    BindButtons(this, {
                          {"btnOk", "", "", [this](QWidget *) { btnOkClick(); }},
                          {"btnCancel", "", "", [this](QWidget *) { reject(); }},
                      });
}

void TfrmAddDanWeiZhiChu::FillPickLists()
{
    QStringList departments;
    FillDepartmentNames(departments);
    BuMenName->addItems(departments);
    QStringList users;
    g_SqlFunc->QueryStrings(QStringLiteral(" select strName  from users "), QStringLiteral("strName"), users);
    ExecuteBy->addItems(users);
    PermitBy->addItems(users);
}

void TfrmAddDanWeiZhiChu::btnOkClick()
{
    // Work goes on in a copy: a refused input or a save that throws leaves m_record, and so the
    // caller's record, unchanged.
    TDanWeiZhiChu r = m_record;
    r.BuMenName = BuMenName->currentText().trimmed();
    r.PayItemName = PayItemName->text().trimmed();
    bool ok = false;
    const double money = PayOutMoney->text().trimmed().toDouble(&ok);
    r.PayOutMoney = ok && std::isfinite(money) ? money : 0;
    r.Invoicekind = InvoiceKind->text().trimmed();
    r.InvoiceNum = InvoiceNum->text().trimmed();
    r.Company = Company->text().trimmed();
    r.Payee = Payee->text().trimmed();
    r.ExecuteBy = ExecuteBy->currentText().trimmed();
    r.PermitBy = PermitBy->currentText().trimmed();
    r.StrMemo = StrMemo->text().trimmed();
    if (r.BuMenName.isEmpty())
        return Refuse(BuMenName, QStringLiteral("请选择部门名称."));
    if (r.PayItemName.isEmpty())
        return Refuse(PayItemName, QStringLiteral("请输入支出项目."));
    if (r.PayOutMoney == 0)
        return Refuse(PayOutMoney, QStringLiteral("请输入支出金额."));
    if (r.PayOutMoney < 0)
        return Refuse(PayOutMoney, QStringLiteral("支付金额必须大于 0 。"));
    if (r.ExecuteBy.isEmpty())
        return Refuse(ExecuteBy, QStringLiteral("请输入经手人."));
    // Only the day is kept; the time is fixed at midnight.
    r.PayTime = QDateTime(DateTimePicker1->date(), QTime(0, 0));
    // The model draws the number and stamps the operator inside its transaction.
    if (r.djNum > 0)
        r.Update();
    else
        r.Insert();
    // Reached only if the save did not throw. The copy carries back the number the model drew for
    // a new expense, which tbnAddClick uses to find the row.
    m_record = r;
    accept();
}

// The captions are blank here; SetDanWeiZhiChuCaptions runs after each open of the query. colSum
// on PayOutMoney goes with the footer row and the SumList switched on in the constructor.
constexpr TqvColumnSpec kExpenseColumns[] = {{"djNum", "", 70},
                                             {"BuMenName", "", 100},
                                             {"PayItemName", "", 130},
                                             {"PayTime", "", 90},
                                             {"PayOutMoney", "", 110, colSum},
                                             {"Invoicekind", "", 90},
                                             {"InvoiceNum", "", 100},
                                             {"Company", "", 130},
                                             {"Payee", "", 80},
                                             {"ExecuteBy", "", 80},
                                             {"PermitBy", "", 80},
                                             {"djTime", "", 140},
                                             {"djYuan", "", 80}};

// The order of steps matters. AfterOpen and AfterScroll are in place before the query first opens,
// FillDepartmentTree has set m_node by then, and the date pickers get their values before
// dateChanged is connected, so setting them does not start queries of its own.
Tfrmdanweizhichu::Tfrmdanweizhichu(QWidget *owner) : QWidget(owner), ui(std::make_unique<Ui::Tfrmdanweizhichu>())
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    TreeViewBuMen = ui->TreeViewBuMen;
    DatePickerFrom = ui->DatePickerFrom;
    DatePickerTo = ui->DatePickerTo;
    DBGridEh1 = ui->DBGridEh1;
    // Defaults for the replaceable steps. RunDialog and ShowReport are called without a test for
    // emptiness, so a replacement must be callable; an empty ConfirmLogin counts as a refusal.
    ConfirmLogin = [] { return ShowLoginDialog(); };
    RunDialog = [](TfrmAddDanWeiZhiChu &d) { return d.exec(); };
    ShowReport = [](std::shared_ptr<TpDanWeiZhiChuTongJi> r) { ShowReportPreview(r); };

    adoDanWeiZhiChu = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
    dsDanWeiZhiChu = std::make_unique<TDataSource>(adoDanWeiZhiChu.get());
    adoDanWeiZhiChu->AfterOpen = [](TDataSet *ds) { SetDanWeiZhiChuCaptions(ds); };
    adoDanWeiZhiChu->AfterScroll = [this](TDataSet *ds) {
        // An inactive or empty dataset has no current row to read, so the memo is cleared then
        // instead of keeping the previous text.
        TField *f = ds->Active() && !ds->IsEmpty() ? ds->FindField(QStringLiteral("StrMemo")) : nullptr;
        ui->DBMemo1->setPlainText(f ? f->AsString() : QString());
    };

    FillDepartmentTree();

    const QDate today = dmConnect->GetServerTime().date();
    // The range starts as the current month up to today: on 15 March it is 1 March to 15 March.
    DatePickerFrom->setDate(QDate(today.year(), today.month(), 1));
    DatePickerTo->setDate(today);

    DBGridEh1->SetReadOnly(true);
    DBGridEh1->SetOptions((DBGridEh1->Options() | dgRowSelect) & ~dgEditing);
    AddGridColumns(DBGridEh1, kExpenseColumns);
    DBGridEh1->SetFooterRowCount(1);
    DBGridEh1->SumList().SetActive(true);
    DBGridEh1->SetFrozenCols(3);
    DBGridEh1->SetDataSource(dsDanWeiZhiChu.get());
    ui->Splitter1->setStretchFactor(0, 1);
    ui->Splitter1->setStretchFactor(1, 4);
    ui->mainLayout->setStretch(0, 1);
    ui->StatusBar1->addWidget(new QLabel(QStringLiteral("记录数"), this));
    auto *count = new QLabel(this);
    count->setObjectName(QStringLiteral("StatusPanel1"));
    ui->StatusBar1->addWidget(count, 1);

    connect(TreeViewBuMen, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) {
        // QueryExpenses can throw, and an exception must not escape from a Qt slot, hence
        // RunGuarded in these handlers.
        RunGuarded([&] {
            if (!node)
                return;
            m_node = node;
            ui->tbnTitle->setText(node->text(0));
            if (adoDanWeiZhiChu->Active())
                QueryExpenses();
        });
    });
    connect(DatePickerFrom, &QDateEdit::dateChanged, this, [this] { RunGuarded([this] { QueryExpenses(); }); });
    connect(DatePickerTo, &QDateEdit::dateChanged, this, [this] { RunGuarded([this] { QueryExpenses(); }); });
    BindButtons(this, {
                          {"tbnRefresh", "", "", [this](QWidget *) { QueryExpenses(); }},
                          {"tbnAdd", "", "", [this](QWidget *) { tbnAddClick(); }},
                          {"tbnModify", "", "", [this](QWidget *) { tbnModifyClick(); }},
                          {"tbnDelete", "", "", [this](QWidget *) { tbnDeleteClick(); }},
                          {"tbnTongJi", "", "", [this](QWidget *) { tbnTongJiClick(); }},
                          {"tbnClose", "", "", [this](QWidget *) { close(); }},
                      });
    // The grid's pop-up menu: the tool bar's buttons, a separator at each of its lines.
    AttachControlPopup(this, {DBGridEh1}, QStringLiteral("PopupMenu1"),
                       [this] { return ui->ToolBar1->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly); });
    QueryExpenses();
    CreateTraceInfo(this);
}

void Tfrmdanweizhichu::FillDepartmentTree()
{
    // Tree: the organisation, its departments, then departments only old expenses still name.
    const QString client = dmConnect->GetClientName();
    TreeViewBuMen->clear();
    auto *root = new QTreeWidgetItem(TreeViewBuMen, QStringList{client});
    QStringList names;
    FillDepartmentNames(names);
    QStringList old;
    // The null test in the subquery matters: with a null among the names, SQL's "not in" is never
    // true and no old department would be found.
    g_SqlFunc->QueryStrings(QStringLiteral(" select distinct BuMenName from %1 where BuMenName not in "
                                           " ( select BuMenName from BuMenSheZhi where BuMenName is not null ) ")
                                .arg(QLatin1String(financeschema::kExpenses)),
                            QStringLiteral("BuMenName"), old);
    // The test runs against the growing list, so old names that differ only in surrounding spaces
    // are added once: " A" and "A" give one node.
    for (const QString &n : old)
        if (!n.trimmed().isEmpty() && !names.contains(n.trimmed()))
            names << n.trimmed();
    for (const QString &n : names)
        new QTreeWidgetItem(root, QStringList{n.trimmed()});
    // A node with children shows the open folder when expanded and the closed one when collapsed.
    auto nodeImage = [this](QTreeWidgetItem *node) {
        if (node->childCount() > 0)
            node->setIcon(
                0, style()->standardIcon(node->isExpanded() ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon));
    };
    connect(TreeViewBuMen, &QTreeWidget::itemExpanded, this, nodeImage);
    connect(TreeViewBuMen, &QTreeWidget::itemCollapsed, this, nodeImage);
    root->setExpanded(true);
    nodeImage(root);
    // Making the root current also selects it, which tbnAddClick requires, and m_node lets the
    // first query cover all departments.
    TreeViewBuMen->setCurrentItem(root);
    m_node = root;
    ui->tbnTitle->setText(client);
}

Tfrmdanweizhichu::~Tfrmdanweizhichu()
{
    // The grid is a child widget and outlives the query members, so it is detached first.
    // AfterScroll is dropped before Close so that no late call writes to the memo during teardown.
    DBGridEh1->SetDataSource(nullptr);
    adoDanWeiZhiChu->AfterScroll = nullptr;
    adoDanWeiZhiChu->Close();
    // With several windows open, only the one opened last may clear the pointer.
    if (frmdanweizhichu == this)
        frmdanweizhichu = nullptr;
}

void Tfrmdanweizhichu::QueryExpenses()
{
    if (!m_node)
        throw Exception(QStringLiteral(" TreeNode is null !"));
    const bool department = m_node->parent() != nullptr;
    DepartmentText = department ? m_node->text(0) : QStringLiteral("所有部门");
    Option.Condition = QStringLiteral(" and PayTime between :fromtime and :totime ");
    if (department)
        Option.Condition += QStringLiteral(" and BuMenName = :BuMenName ");
    // Both days count in full: 1 to 15 March becomes 1 March 00:00:00 to 15 March 23:59:59, so an
    // expense saved at midnight on either day is found.
    Option.FromTime = QDateTime(DatePickerFrom->date(), QTime(0, 0));
    Option.ToTime = QDateTime(DatePickerTo->date(), QTime(23, 59, 59));
    // Option lives on between queries, so the old parameters are cleared first. BuMenName is added
    // only together with its condition, which keeps parameters and placeholders matched. The name
    // travels as a parameter, so a quote in it does not break the statement.
    Option.Params().Clear();
    Option.Params().Add(QStringLiteral("fromtime"), Option.FromTime, ftDateTime);
    Option.Params().Add(QStringLiteral("totime"), Option.ToTime, ftDateTime);
    if (department)
        Option.Params().Add(QStringLiteral("BuMenName"), m_node->text(0), ftString);

    // Read before Close, after which there is no current row; 0 stands for no row to return to.
    // The Locate below brings the cursor back if the row still passes the new filter.
    const int id = adoDanWeiZhiChu->Active() && !adoDanWeiZhiChu->IsEmpty()
                       ? adoDanWeiZhiChu->FieldByName(QStringLiteral("id"))->AsInteger()
                       : 0;
    TqvWaitCursor wait;
    adoDanWeiZhiChu->Close();
    adoDanWeiZhiChu->SQL.SetText(
        QStringLiteral(" select * from %1 where id > 0 ").arg(QLatin1String(financeschema::kExpenses)) +
        Option.Condition + QStringLiteral(" order By id "));
    Option.BindTo(&adoDanWeiZhiChu->Parameters);
    adoDanWeiZhiChu->Open();
    if (id > 0)
        adoDanWeiZhiChu->Locate(QStringLiteral("id"), id);
    if (auto *l = findChild<QLabel *>(QStringLiteral("StatusPanel1")))
        l->setText(QString::number(adoDanWeiZhiChu->RecordCount()));
}

bool Tfrmdanweizhichu::ListEmpty() const
{
    return !adoDanWeiZhiChu->Active() || adoDanWeiZhiChu->IsEmpty();
}

void Tfrmdanweizhichu::tbnAddClick()
{
    QTreeWidgetItem *selected = TreeViewBuMen->currentItem();
    if (!selected || !selected->isSelected())
        return;
    // From here the list follows the selected node: the requery after saving filters on it, and a
    // department node also prefills the dialog.
    m_node = selected;
    TDanWeiZhiChu record;
    if (m_node->parent())
        record.BuMenName = m_node->text(0);
    TfrmAddDanWeiZhiChu dialog(this, record);
    dialog.setWindowTitle(QStringLiteral("新增支出记录"));
    if (RunDialog(dialog) != QDialog::Accepted)
        return;
    QueryExpenses();
    // The dialog wrote the saved record back, number included. An expense saved for another
    // department or for a day outside the range is not in the list and is then not found here.
    adoDanWeiZhiChu->Locate(QStringLiteral("djNum"), record.djNum);
}

void Tfrmdanweizhichu::tbnModifyClick()
{
    if (ListEmpty()) {
        QvTell(QStringLiteral("请先查询记录"));
        return;
    }
    if (!g_LoginUser.CheckRight(QStringLiteral("ModifyDanWeiZhiChu"), QStringLiteral("修改单位支出记录")))
        return;
    m_record.LoadFromDataSet(adoDanWeiZhiChu.get());
    TfrmAddDanWeiZhiChu dialog(this, m_record);
    dialog.setWindowTitle(QStringLiteral("修改支出记录"));
    if (RunDialog(dialog) != QDialog::Accepted)
        return;
    QueryExpenses();
}

void Tfrmdanweizhichu::tbnDeleteClick()
{
    if (ListEmpty()) {
        QvTell(QStringLiteral("请先查询记录"));
        return;
    }
    // Confirmation, login and right come in this order, and a refusal at any of them ends the
    // method before anything is deleted. The right is checked after the login, on g_LoginUser as
    // it stands by then.
    if (!QvAsk(QStringLiteral("真的删除该记录吗？")))
        return;
    if (!ConfirmLogin || !ConfirmLogin())
        return;
    if (!g_LoginUser.CheckRight(QStringLiteral("DeleteDanWeiZhiChu"), QStringLiteral("删除单位支出记录")))
        return;
    DeleteDanWeiZhiChu(adoDanWeiZhiChu->FieldByName(QStringLiteral("djNum"))->AsInteger());
    QueryExpenses();
}

void Tfrmdanweizhichu::tbnTongJiClick()
{
    if (!adoDanWeiZhiChu->Active()) {
        QvTell(QStringLiteral("请先查询记录"));
        return;
    }
    if (adoDanWeiZhiChu->IsEmpty()) {
        QvTell(QStringLiteral("没有支出记录可统计."));
        return;
    }
    // Option and DepartmentText were set by the last QueryExpenses, so the report gets the same
    // filter as the list on screen.
    ShowReport(std::make_shared<TpDanWeiZhiChuTongJi>(this, DepartmentText, Option));
}

// Each call makes a new window, which deletes itself on close through WA_DeleteOnClose; the
// returned pointer must not be used after that.
Tfrmdanweizhichu *ShowFrmDanWeiZhiChu(QWidget *mainWindow)
{
    auto *w = new Tfrmdanweizhichu(mainWindow);
    frmdanweizhichu = w;
    SetAsMDIChildForm(w);
    return w;
}
