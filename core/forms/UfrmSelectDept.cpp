/*
 * Lists the departments in an editable grid and copies the chosen row into the caller's TBuMenOpt.
 * The window has its own query and data source on the shared connection; the buttons act on that
 * query, and its state changes come back through StateChanged() to the record count. Accepting and
 * rejecting both pass through done(), which stores a row still being typed before it lets the
 * window close. SelectDept() creates, places and runs the window, one at a time.
 */
#include "core/forms/UfrmSelectDept.h"

#include "core/UCoreSchema.h"
#include "core/UDepartment.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "core/forms/UfrmSoftClient.h"
#include "core/forms/ui_UfrmSelectDept.h"
#include "ui/UDBGridEh.h"
#include "ui/Uqvcontrolsfunc.h"

#include <QLabel>
#include <QPointer>
#include <QStatusBar>

namespace {
QPointer<TfrmSelectDept> frmSelectDept;

constexpr TqvColumnSpec kDeptColumns[] = {{"BuMenName", "部门名称", 220}};
} // namespace

TfrmSelectDept::TfrmSelectDept(QWidget *owner, TBuMenOpt *dept)
    : QDialog(owner), ui(std::make_unique<Ui::TfrmSelectDept>()), m_dept(dept)
{
    ui->setupUi(this);
    // The members are shortcuts to widgets made by setupUi(), which Qt frees with the dialog. They
    // must be set before OpenDepartments(), which hands the buttons to KeepGridButtons().
    StatusBar = ui->StatusBar;
    BtnSelect = ui->BtnSelect;
    BtnSoftClient = ui->BtnSoftClient;
    BtnNew = ui->BtnNew;
    BtnDelete = ui->BtnDelete;
    BtnClose = ui->BtnClose;
    BtnApply = ui->BtnApply;
    BtnCancel = ui->BtnCancel;
    setWindowTitle(QStringLiteral("选择部门"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    StatusText = new QLabel(QStringLiteral("记录数"), StatusBar);
    StatusCount = new QLabel(StatusBar);
    StatusCount->setObjectName(QStringLiteral("StatusCount"));
    StatusBar->addWidget(StatusText);
    StatusBar->addWidget(StatusCount, 1);

    DBGridEhDept = new TDBGridEh(this);
    DBGridEhDept->setObjectName(QStringLiteral("DBGridEhDept"));
    DBGridEhDept->setMinimumSize(260, 280);
    ui->gridLayout->addWidget(DBGridEhDept);

    OpenDepartments();

    BindButtons(this, {
                          {"BtnSelect", "", "", [this](QWidget *) { BtnSelectClick(); }},
                      });
    connect(DBGridEhDept, &QAbstractItemView::doubleClicked, this, [this] { BtnSelectClick(); });
    BindButtons(this, {
                          {"BtnSoftClient", "", "", [this](QWidget *) { EditSoftClient(this); }},
                          {"BtnNew", "", "", [this](QWidget *) { BtnNewClick(); }},
                          {"BtnDelete", "", "", [this](QWidget *) { BtnDeleteClick(); }},
                          {"BtnApply", "", "", [this](QWidget *) { BtnApplyClick(); }},
                          {"BtnCancel", "", "", [this](QWidget *) { BtnCancelClick(); }},
                          {"BtnClose", "", "", [this](QWidget *) { reject(); }},
                      });
    CreateTraceInfo(this);
}

// The query and the data source are members and are destroyed before the grid, a child widget that
// goes with the QWidget base. The grid is therefore detached first. The query is closed only while
// dmConnect, whose connection it uses, still exists.
TfrmSelectDept::~TfrmSelectDept()
{
    DBGridEhDept->SetDataSource(nullptr);
    if (dmConnect)
        qryDept->Close();
}

void TfrmSelectDept::OpenDepartments()
{
    qryDept = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
    qryDept->Name = QStringLiteral("qryDept");
    // The rules are attached before Open(), so they are in place for the first edit.
    AttachDepartmentEvents(qryDept.get(), *g_SqlFunc);
    dsDept = std::make_unique<TDataSource>(qryDept.get());
    dsDept->Name = QStringLiteral("dsDept");
    // StateChanged() uses qryDept, so the query has to exist before this handler can fire.
    dsDept->OnStateChange = [this](TDataSource *) { StateChanged(); };
    qryDept->SQL.SetText(QStringLiteral(" select * from %1 order by Id").arg(QLatin1String(coreschema::kDepartments)));
    qryDept->Open();
    // Starts on the caller's present department, if it names one; m_dept may be null. This comes
    // before the grid is connected, so the grid finds the cursor already there.
    if (m_dept && !m_dept->BuMenName.isEmpty())
        qryDept->Locate(QStringLiteral("BuMenName"), m_dept->BuMenName);
    DBGridEhDept->SetDataSource(dsDept.get());
    AddGridColumns(DBGridEhDept, kDeptColumns);
    KeepGridButtons(this, qryDept.get(), {.Add = BtnNew, .Delete = BtnDelete, .Apply = BtnApply, .Cancel = BtnCancel});
    StateChanged();
}

// Updates the count in browse state only. With 5 departments the panel still says 5 while a sixth
// is being typed, and RecordCount() is read again once the row is posted or cancelled.
void TfrmSelectDept::StateChanged()
{
    TADOQuery *q = qryDept.get();
    if (q->State() == dsBrowse)
        StatusCount->setText(QString::number(q->RecordCount()));
}

// Does nothing on an empty list. The caller's object is filled from the current row before
// accept(), because the query is closed when the window is destroyed.
void TfrmSelectDept::BtnSelectClick()
{
    TADOQuery *q = qryDept.get();
    if (IsDataSetEmpty(q))
        return;
    if (m_dept)
        m_dept->LoadFromDataSet(q);
    accept();
}

void TfrmSelectDept::BtnNewClick()
{
    AppendGridRow(DBGridEhDept); // a row being typed is stored first
}

// A refused post leaves the row in edit state, and StateChanged() then leaves the count as it was.
void TfrmSelectDept::BtnApplyClick()
{
    TADOQuery *q = qryDept.get();
    if (DataSetEditing(q))
        RunGuarded([&] { q->Post(); });
    StateChanged();
}

// Drops the row being typed and keeps the window open; leaving the window is the job of BtnClose.
void TfrmSelectDept::BtnCancelClick()
{
    TADOQuery *q = qryDept.get();
    if (DataSetEditing(q))
        q->Cancel();
    StateChanged();
}

void TfrmSelectDept::BtnDeleteClick()
{
    TADOQuery *q = qryDept.get();
    if (IsDataSetEmpty(q))
        return;
    const QString name = q->FieldByName(QStringLiteral("BuMenName"))->AsString().trimmed();
    if (!QvAsk(QStringLiteral("确认删除部门：\"%1\"  吗？").arg(name)))
        return;
    q->Delete();
    RefreshDataSet(q);
    StateChanged();
}

// QDialog sends accept(), reject() and the title bar's close box through here, so this one check
// covers each way out. Closing without a choice therefore posts a pending row as well.
void TfrmSelectDept::done(int result)
{
    TADOQuery *q = qryDept.get();
    if (DataSetEditing(q) && !RunGuarded(this, [q] { q->Post(); }))
        return; // the row stays for correction, its refusal at the cell it names
    QDialog::done(result);
}

bool SelectDept(QWidget *owner, TBuMenOpt &dept, const QPoint &at)
{
    // A second call while the list is open returns false, the same answer as closing without a
    // choice, and leaves `dept` unchanged.
    if (frmSelectDept)
        return false;
    auto form = std::make_unique<TfrmSelectDept>(owner, &dept);
    frmSelectDept = form.get();
    // The size is needed before the position can be fitted to the work area; `position` is a copy
    // that FitFormToWorkArea() may change.
    form->adjustSize();
    QPoint position = at;
    FitFormToWorkArea(form.get(), position);
    form->move(position);
    return form->exec() == QDialog::Accepted;
}
