/*
 * Edits the salesmen table in a grid with a memo for remarks, as a modal dialog. The constructor
 * opens one query, and the grid and the memo both show it through the same data source, so they
 * stay on the same row. Saving and deleting end in a shared handler that reads the list again and
 * finds the row, while state changes of the data source keep the number in the status bar current.
 * Closing goes through done, which posts a pending row first. The destructor unhooks handlers and
 * controls before the query goes away.
 */
#include "cashier/forms/UfrmSalesMan.h"

#include "cashier/forms/UMemberLists.h"
#include "cashier/forms/ui_UfrmSalesMan.h"
#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "hotel/UAgreementSchema.h"
#include "hotel/UHotelEnums.h"
#include "platform/Exception.h"
#include "platform/db/UADODataSet.h"
#include "ui/UDBCtrls.h"
#include "ui/UDBGridEh.h"

#include <QLabel>
#include <QStatusBar>

TfrmSalesMan::TfrmSalesMan(QWidget *owner) : QDialog(owner), ui(std::make_unique<Ui::TfrmSalesMan>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmSalesMan"));
    setWindowTitle(QStringLiteral("销售人员设置"));
    DBGrid1 = ui->DBGrid1;
    DBMemo1 = ui->DBMemo1;
    tbnRefresh = ui->tbnRefresh;
    tbnNew = ui->tbnNew;
    tbnDelete = ui->tbnDelete;
    tbnApply = ui->tbnApply;
    tbnClose = ui->tbnClose;
    ui->StatusBar1->addWidget(new QLabel(QStringLiteral("销售员人数:"), this));
    auto *count = new QLabel(this);
    count->setObjectName(QStringLiteral("StatusBarCount"));
    ui->StatusBar1->addWidget(count, 1);

    tbSalesMember = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
    // The handlers are set before Open further down, so the captions are applied at the first load
    // too and not just after a refresh.
    tbSalesMember->AfterOpen = [](TDataSet *ds) { SetSalesMemberCaptions(ds); };
    tbSalesMember->BeforePost = [](TDataSet *ds) { ValidateSalesMember(ds); };
    // After a save or a deletion the list is read again and the saved row is the current one.
    auto reopen = [](TDataSet *ds) {
        // Key and name must be read before Close, since the row is gone afterwards. After a
        // deletion the current row is a remaining neighbour, or there is none, and then both
        // values stay empty and nothing is searched.
        TField *id = ds->FindField(QStringLiteral("Id"));
        const QVariant key = id && !ds->IsEmpty() ? id->Value() : QVariant();
        const QString name = ds->IsEmpty() ? QString() : ds->FieldByName(QStringLiteral("SalesMan"))->AsString();
        ds->Close();
        ds->Open();
        // The Id is tried first; the name is the fallback for a row whose Id is still null after
        // the insert or is no longer found. Example: a new row "Li" with a null Id is found
        // through SalesMan = "Li".
        if (!(key.isValid() && !key.isNull() && ds->Locate(QStringLiteral("Id"), key)) && !name.isEmpty())
            ds->Locate(QStringLiteral("SalesMan"), name);
    };
    tbSalesMember->AfterPost = reopen;
    tbSalesMember->AfterDelete = reopen;
    dsSalesMember = std::make_unique<TDataSource>(tbSalesMember.get());
    dsSalesMember->OnStateChange = [this](TDataSource *) { StateChanged(); };

    static constexpr TqvColumnSpec columns[] = {{"SalesMan", "", 140}, {"Department", "", 150}, {"strMemo", "", 160}};
    AddGridColumns(DBGrid1, columns);
    // Both pick lists are read once here. Departments or operators added while the window is open
    // appear in them when it is opened again.
    QStringList departments;
    FillDepartmentNames(departments);
    SetColumnPickList(DBGrid1, QStringLiteral("Department"), departments);
    QStringList operators;
    FillOperatorNames(operators);
    SetColumnPickList(DBGrid1, QStringLiteral("SalesMan"), operators);
    // A table name cannot be a query parameter, so the constant from the schema is put into the
    // text itself.
    tbSalesMember->SQL.SetText(
        QStringLiteral("select * from %1 order by Id ").arg(QLatin1String(agreementschema::kSalesMen)));
    tbSalesMember->Open();
    DBGrid1->SetDataSource(dsSalesMember.get());
    DBMemo1->SetDataSource(dsSalesMember.get());
    DBMemo1->SetDataField(QStringLiteral("strMemo"));

    BindButtons(this, {
                          {"tbnNew", "", "", [this](QWidget *) { tbnNewClick(); }},
                          {"tbnDelete", "", "", [this](QWidget *) { tbnDeleteClick(); }},
                          {"tbnApply", "", "", [this](QWidget *) { tbnApplyClick(); }},
                          {"tbnRefresh", "", "", [this](QWidget *) { tbnRefreshClick(); }},
                          {"tbnClose", "", "", [this](QWidget *) { close(); }},
                      });
    KeepGridButtons(this, tbSalesMember.get(), {.Apply = tbnApply}); // the others stay
    StateChanged();
    CreateTraceInfo(this);
}

TfrmSalesMan::~TfrmSalesMan()
{
    // The grid and the memo are child widgets and are destroyed after the members of this class,
    // so they must let go of the data source here. The handlers go before Close, so that closing
    // does not call back into a window being taken down.
    dsSalesMember->OnStateChange = nullptr;
    DBGrid1->SetDataSource(nullptr);
    DBMemo1->SetDataSource(nullptr);
    tbSalesMember->AfterPost = nullptr;
    tbSalesMember->AfterDelete = nullptr;
    tbSalesMember->Close();
}

void TfrmSalesMan::StateChanged()
{
    // While a row is being added or edited the former number stays; it changes once the query is
    // back in browse state.
    if (tbSalesMember->State() == dsBrowse)
        if (auto *count = findChild<QLabel *>(QStringLiteral("StatusBarCount")))
            count->setText(QString::number(tbSalesMember->RecordCount()));
}

void TfrmSalesMan::tbnNewClick()
{
    if (!tbSalesMember->Active())
        return;
    RunGuarded([&] {
        tbSalesMember->Append();
        DBGrid1->setFocus();
    });
}

void TfrmSalesMan::tbnDeleteClick()
{
    if (IsDataSetEmpty(tbSalesMember.get()))
        return;
    const QString name = tbSalesMember->FieldByName(QStringLiteral("SalesMan"))->AsString().trimmed();
    if (!QvAsk(QStringLiteral("真的删除销售员：") + name + QStringLiteral(" 吗？"), TqvMsgButtons::YesNo,
               TqvMsgIcon::Question))
        return;
    tbSalesMember->Delete();
}

bool TfrmSalesMan::tbnApplyClick()
{
    DBGrid1->setFocus(); // a cell editor hands its text over first
    // Copies what the controls still hold, the memo included, into the record before it is posted.
    tbSalesMember->UpdateRecord();
    return PostPendingChanges(tbSalesMember.get());
}

void TfrmSalesMan::tbnRefreshClick()
{
    if (!tbSalesMember->Active())
        return;
    // Unlike the handler after a save, this keeps no key, so the former row is not looked up
    // again.
    tbSalesMember->Close();
    tbSalesMember->Open();
}

// QDialog sends accept, reject and the close box through done, so this one place covers the close
// button, Esc and the title bar.
void TfrmSalesMan::done(int result)
{
    // Closing saves a pending row; a refused one is discarded and the window stays for a second look.
    if (DataSetEditing(tbSalesMember.get()) && !tbnApplyClick())
        return;
    QDialog::done(result);
}

void ShowSalesMen(QWidget *owner)
{
    TfrmSalesMan form(owner);
    form.exec();
}
