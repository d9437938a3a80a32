/*
 * Maintains the agreement customers and, beside them, the room prices of the customer under the
 * cursor. Two queries carry the work: moving or posting in the customer query calls ReloadPrices,
 * which runs the price query again with that customer's code. Handlers on the data sets check rows
 * before they are posted, fill in the code of a new price row and remove the prices of a deleted
 * customer. The data sets must exist with their handlers before the first opening, and on closing
 * the handlers that call back into the window go first. One guarded pointer remembers the window
 * built last.
 */
#include "cashier/forms/UfrmAgreementCustomer.h"

#include "cashier/forms/UCashierFormParts.h"
#include "cashier/forms/UMemberLists.h"
#include "cashier/forms/UfrmAgreePointsInfo.h"
#include "cashier/forms/UfrmSalesMan.h"
#include "cashier/forms/UqvCashierHelp.h"
#include "cashier/forms/ui_UfrmAgreementCustomer.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/Uqvsqlfunc.h"
#include "core/forms/UFormKit.h"
#include "hotel/UAgreementSchema.h"
#include "hotel/UHotelEnums.h"
#include "hotel/URoomSchema.h"
#include "platform/Exception.h"
#include "platform/db/UADODataSet.h"
#include "ui/UDBCtrls.h"
#include "ui/UDBGridEh.h"
#include "ui/Uqvblocking.h"
#include "ui/Uqvmdichildmgr.h"

#include <QLabel>
#include <QPointer>
#include <QStatusBar>

namespace {

// A QPointer turns null by itself when the window is destroyed, so FrmAgreementCustomer never
// hands out a dangling pointer.
QPointer<TfrmAgreementCustomer> frmAgreementCustomer;

// The order matters: the constructor freezes the first two columns, so AgreementCode and JDDX stay
// in sight when the grid is scrolled sideways.
constexpr TqvColumnSpec kCustomerColumns[] = {{"AgreementCode", "", 100}, {"JDDX", "", 160},      {"SalesMan", "", 80},
                                              {"jddxPhone", "", 100},     {"jddxEmail", "", 120}, {"lxDanWei", "", 120},
                                              {"lxRen", "", 70},          {"lxPhone", "", 100},   {"lxEmail", "", 120},
                                              {"JieDaiRen", "", 80},      {"jzDanWei", "", 120},  {"jzFuZeRen", "", 90},
                                              {"Address", "", 160}};
constexpr TqvColumnSpec kPriceColumns[] = {{"RoomLevel", "", 140}, {"FangJia", "", 110}};

} // namespace

// The window deletes itself on closing, so it must be created with new, and a pointer kept
// elsewhere goes stale once it is closed.
TfrmAgreementCustomer::TfrmAgreementCustomer(QWidget *owner, bool asMdiChild)
    : QWidget(owner), ui(std::make_unique<Ui::TfrmAgreementCustomer>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmAgreementCustomer"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("会员(协议)客户设置"));
    DBGridEhAgreeMember = ui->DBGridEhAgreeMember;
    DBGridAgreePrice = ui->DBGridAgreePrice;
    DBMemo1 = ui->DBMemo1;
    LabeledEditIndx = ui->LabeledEditIndx;
    tbnRefresh = ui->tbnRefresh;
    tbnAgreePointsInfo = ui->tbnAgreePointsInfo;
    tbnAdd = ui->tbnAdd;
    tbnApply = ui->tbnApply;
    tbnCancel = ui->tbnCancel;
    tbnDelete = ui->tbnDelete;
    tbnSalesManSet = ui->tbnSalesManSet;
    tbnHelp = ui->tbnHelp;
    tbnClose = ui->tbnClose;
    BitBtnAdd = ui->BitBtnAdd;
    BitBtnDelete = ui->BitBtnDelete;
    ui->StatusBar->addWidget(new QLabel(QStringLiteral("会员(协议)客户数:"), this));
    // StateChanged finds this label again by its object name; renaming it in one place only would
    // leave the count empty.
    auto *count = new QLabel(this);
    count->setObjectName(QStringLiteral("StatusBarCount"));
    ui->StatusBar->addWidget(count, 1);

    // Comes before the first Open because the captions are set in AfterOpen and the state handler
    // is attached here.
    CreateDataSets();

    tbAgreementCustomer->SQL.SetText(
        QStringLiteral("select * from %1 order by AgreementCode ").arg(QLatin1String(agreementschema::kCustomers)));
    tbAgreementCustomer->Open();
    // Only the text is set here. The query needs a customer code first, so ReloadPrices supplies
    // the parameter and opens it.
    tbAgreeRoomPrice->SQL.SetText(
        QStringLiteral(" select * from %1   ").arg(QLatin1String(agreementschema::kRoomPrices)) +
        QStringLiteral(" where AgreementCode = :AgreementCode ") + QStringLiteral(" order by RoomLevel "));
    // The prices follow the customer under the cursor: re-read at each move and after each post.
    tbAgreementCustomer->AfterScroll = [this](TDataSet *) { ReloadPrices(); };
    tbAgreementCustomer->AfterPost = [this](TDataSet *) { ReloadPrices(); };
    // The customers were opened before AfterScroll was attached, so the first customer's prices
    // have to be loaded by hand.
    ReloadPrices();

    // Multiple selection is what tbnDeleteClick works on: it deletes the selected rows, not simply
    // the row under the cursor.
    DBGridEhAgreeMember->SetOptions(DBGridEhAgreeMember->Options() | dgMultiSelect | dgAlwaysShowSelection);
    AddGridColumns(DBGridEhAgreeMember, kCustomerColumns);
    DBGridEhAgreeMember->SetDataSource(dsAgreementCustomer.get());
    DBGridEhAgreeMember->SetFrozenCols(2);
    AddGridColumns(DBGridAgreePrice, kPriceColumns);
    DBGridAgreePrice->SetDataSource(dsAgreeRoomPrice.get());
    DBMemo1->SetDataSource(dsAgreementCustomer.get());
    DBMemo1->SetDataField(QStringLiteral("strMemo"));
    // Follows AddGridColumns, since the lists are attached to the columns RoomLevel and SalesMan.
    FillPickLists();
    AttachToolBarMenu(DBGridEhAgreeMember, ui->ToolBarAgreeCustomer);
    ui->Splitter1->setStretchFactor(0, 3);
    ui->Splitter1->setStretchFactor(1, 2);

    BindButtons(this, {
                          {"tbnAdd", "", "", [this](QWidget *) { tbnAddClick(); }},
                          {"tbnApply", "", "", [this](QWidget *) { tbnApplyClick(); }},
                          {"tbnCancel", "", "", [this](QWidget *) { tbnCancelClick(); }},
                          {"tbnDelete", "", "", [this](QWidget *) { tbnDeleteClick(); }},
                          {"tbnRefresh", "", "", [this](QWidget *) { tbnRefreshClick(); }},
                          {"tbnSalesManSet", "", "", [this](QWidget *) { tbnSalesManSetClick(); }},
                          {"tbnAgreePointsInfo", "", "", [this](QWidget *) { tbnAgreePointsInfoClick(); }},
                          {"tbnHelp", "", "", [](QWidget *) { ShowCashierHelp(QStringLiteral("AgreeCustomer")); }},
                          {"tbnClose", "", "", [this](QWidget *) { CloseCashierWindow(this); }},
                          {"BitBtnAdd", "", "", [this](QWidget *) { BitBtnAddClick(); }},
                          {"BitBtnDelete", "", "", [this](QWidget *) { BitBtnDeleteClick(); }},
                      });
    connect(LabeledEditIndx, &QLineEdit::textChanged, this, [this](const QString &t) { LocateIndex(t); });

    // A new customer has no prices yet: their grid waits until it is posted.
    KeepGridButtons(this, tbAgreementCustomer.get(),
                    {.Add = tbnAdd,
                     .Delete = tbnDelete,
                     .Apply = tbnApply,
                     .Cancel = tbnCancel,
                     .BrowseOnly = {tbnRefresh, tbnAgreePointsInfo, BitBtnAdd, BitBtnDelete},
                     .NotWhileInserting = {DBGridAgreePrice}});
    StateChanged();
    CreateTraceInfo(this);
    if (asMdiChild)
        SetAsMDIChildForm(this);
    frmAgreementCustomer = this;
}

// Creates and wires the queries and their data sources without opening anything. The lambdas that
// capture this are valid only while the window lives, which is why the destructor detaches those
// that could still fire.
void TfrmAgreementCustomer::CreateDataSets()
{
    // The customers, checked before posting as the hotel model checks them; a deleted customer takes its
    // prices along.
    tbAgreementCustomer = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
    tbAgreementCustomer->AfterOpen = [](TDataSet *ds) { SetAgreementCustomerCaptions(ds); };
    tbAgreementCustomer->BeforePost = [](TDataSet *ds) { ValidateAgreementCustomer(ds); };
    // Covers deletions made through the data set itself. tbnDeleteClick deletes by statement,
    // which does not pass through here, and so removes the prices on its own.
    tbAgreementCustomer->BeforeDelete = [](TDataSet *ds) {
        DeleteAgreementRoomPrices(ds->FieldByName(QStringLiteral("AgreementCode"))->AsString());
    };
    dsAgreementCustomer = std::make_unique<TDataSource>(tbAgreementCustomer.get());
    dsAgreementCustomer->OnStateChange = [this](TDataSource *) { StateChanged(); };

    // The prices of the customer under the cursor; a new one takes that customer's code.
    tbAgreeRoomPrice = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
    tbAgreeRoomPrice->AfterOpen = [](TDataSet *ds) { SetAgreeRoomPriceCaptions(ds); };
    // Runs before a price row is inserted or edited. A customer still being edited is posted
    // first, so the price belongs to a stored code; if that post is refused, its exception stops
    // the price edit as well. With no customer at all, the guard throws its own message.
    auto priceGuard = [this](TDataSet *) {
        TDataSet *customers = tbAgreementCustomer.get();
        if (DataSetEditing(customers))
            customers->Post();
        if (!customers->Active() || customers->IsEmpty())
            throw Exception(QStringLiteral("请先设置会员.协议客户"));
    };
    tbAgreeRoomPrice->BeforeInsert = priceGuard;
    tbAgreeRoomPrice->BeforeEdit = priceGuard;
    // The code is trimmed in the same way as in ReloadPrices, so the new row is found again under
    // the parameter used there. The price starts at 0 and ValidateAgreeRoomPrice sees the row
    // before it is posted.
    tbAgreeRoomPrice->AfterInsert = [this](TDataSet *ds) {
        ds->FieldByName(QStringLiteral("AgreementCode"))
            ->SetAsString(tbAgreementCustomer->FieldByName(QStringLiteral("AgreementCode"))->AsString().trimmed());
        ds->FieldByName(QStringLiteral("FangJia"))->SetAsCurrency(0);
    };
    tbAgreeRoomPrice->BeforePost = [](TDataSet *ds) { ValidateAgreeRoomPrice(ds); };
    dsAgreeRoomPrice = std::make_unique<TDataSource>(tbAgreeRoomPrice.get());
}

TfrmAgreementCustomer::~TfrmAgreementCustomer()
{
    // Posting and closing below would otherwise call StateChanged and ReloadPrices, and the latter
    // could reopen the price query in the middle of the teardown.
    dsAgreementCustomer->OnStateChange = nullptr;
    tbAgreementCustomer->AfterScroll = nullptr;
    tbAgreementCustomer->AfterPost = nullptr;
    // An exception leaving a destructor ends the program, so a database failure is caught here.
    // NULL codes need their own condition, because in SQL a NULL compared by NOT IN is never true.
    try {
        // Price rows of no customer (left by a customer whose code went) are cleaned away.
        g_SqlFunc->ExecSql(QStringLiteral(" delete from %1 where AgreementCode is NULL ")
                               .arg(QLatin1String(agreementschema::kRoomPrices)) +
                           QStringLiteral(" or AgreementCode not in  ") +
                           QStringLiteral(" (select distinct AgreementCode from %1) ")
                               .arg(QLatin1String(agreementschema::kCustomers)));
    } catch (const Exception &) {
        // Nothing is lost: the rows are cleaned at the next closing.
    }
    // The controls are detached before the data sets close, so they do not follow the posting and
    // closing below.
    DBGridEhAgreeMember->SetDataSource(nullptr);
    DBGridAgreePrice->SetDataSource(nullptr);
    DBMemo1->SetDataSource(nullptr);
    // An open edit is stored if it passes its checks and dropped if it is refused, as nobody can
    // correct it any more. The price row goes before the customer row, and each is handled
    // separately, so a refused price does not stop the customer from being stored.
    for (TDataSet *ds :
         {static_cast<TDataSet *>(tbAgreeRoomPrice.get()), static_cast<TDataSet *>(tbAgreementCustomer.get())}) {
        if (DataSetEditing(ds)) {
            try {
                ds->Post();
            } catch (const Exception &) {
                ds->Cancel();
            }
        }
        ds->Close();
    }
    // A window built later may already have taken the pointer; closing the older one must not
    // clear it.
    if (frmAgreementCustomer == this)
        frmAgreementCustomer = nullptr;
}

// Brings the price list in line with the customer under the cursor. Moving from A01 to A02, for
// example, finds A01 in the parameter, closes the query, sets A02 and opens it again.
void TfrmAgreementCustomer::ReloadPrices()
{
    TADOQuery *prices = tbAgreeRoomPrice.get();
    TADOQuery *customers = tbAgreementCustomer.get();
    // Closing would lose a price row still being typed, so it is posted first. If it is refused,
    // the exception leaves the old price list open with the row in it.
    if (DataSetEditing(prices))
        prices->Post();
    // With no customers, or while a new one is being inserted, there is no stored code to look up,
    // and the query runs with an empty one.
    const QString code = customers->Active() && !customers->IsEmpty() && customers->State() != dsInsert
                             ? customers->FieldByName(QStringLiteral("AgreementCode"))->AsString().trimmed()
                             : QString();
    // An open list for the same code is kept, which spares a query after posting a customer whose
    // code did not change. A caller that wants fresh rows for the same customer must close the
    // query first, as tbnRefreshClick does.
    if (prices->Active() && prices->Parameters.ParamByName(QStringLiteral("AgreementCode"))->Value.toString() == code)
        return;
    prices->Close();
    prices->Parameters.ParamByName(QStringLiteral("AgreementCode"))->Value = code;
    prices->Open();
}

// The room levels offered are those the rooms actually use, each once and trimmed. Called again
// after the salesmen window, so it must stand repeated calls.
void TfrmAgreementCustomer::FillPickLists()
{
    QStringList levels;
    g_SqlFunc->QueryStrings(QStringLiteral(" select distinct kfDengJi from %1 ").arg(QLatin1String(roomschema::kRooms)),
                            QStringLiteral("kfDengJi"), levels);
    for (QString &l : levels)
        l = l.trimmed();
    SetColumnPickList(DBGridAgreePrice, QStringLiteral("RoomLevel"), levels);
    QStringList salesMen;
    FillSalesManNames(salesMen);
    SetColumnPickList(DBGridEhAgreeMember, QStringLiteral("SalesMan"), salesMen);
}

// The count is renewed only in browse state; during an edit or insert the last figure stays, so an
// unposted row is not counted.
void TfrmAgreementCustomer::StateChanged()
{
    TDataSet *ds = tbAgreementCustomer.get();
    if (ds && ds->State() == dsBrowse)
        if (auto *count = findChild<QLabel *>(QStringLiteral("StatusBarCount")))
            count->setText(QString::number(ds->RecordCount()));
}

void TfrmAgreementCustomer::tbnAddClick()
{
    AppendGridRow(DBGridEhAgreeMember); // a row being typed is stored first
}

// True means that nothing is left unposted, including the case where there was nothing to post;
// otherwise the result of the guarded post is returned.
bool TfrmAgreementCustomer::tbnApplyClick()
{
    if (!DataSetEditing(tbAgreementCustomer.get()))
        return true;
    // A refused row stays in its edit for correction.
    return RunGuarded([this] { tbAgreementCustomer->Post(); });
}

void TfrmAgreementCustomer::tbnCancelClick()
{
    if (DataSetEditing(tbAgreementCustomer.get()))
        tbAgreementCustomer->Cancel();
}

// Works from the selection, confirms, collects the codes and then deletes by statement. Choosing
// A01 and A02 runs four statements, two for each customer.
void TfrmAgreementCustomer::tbnDeleteClick()
{
    TADOQuery *q = tbAgreementCustomer.get();
    if (IsDataSetEmpty(q))
        return;
    if (DBGridEhAgreeMember->SelectedRows().Count() == 0) {
        QvTell(QStringLiteral("请选择要删除的会员(协议)客户，Ctrl+鼠标左键可选多项。"), TqvMsgIcon::Warning);
        return;
    }
    if (!QvAsk(QStringLiteral("真的删除所选的会员(协议)客户吗？"), TqvMsgButtons::YesNo, TqvMsgIcon::Question))
        return;
    // Every chosen customer with its prices, all in one transaction: a failure deletes none.
    QStringList codes;
    // The codes are read before anything is deleted, since each bookmark has to be visited in the
    // open data set. These moves also fire AfterScroll, so the price list follows along until the
    // refresh.
    for (int i = 0; i < DBGridEhAgreeMember->SelectedRows().Count(); ++i) {
        q->GotoBookmark(DBGridEhAgreeMember->SelectedRows()[i]);
        codes << q->FieldByName(QStringLiteral("AgreementCode"))->AsString().trimmed();
    }
    // Prices go before their customer, so no statement leaves prices behind without an owner. The
    // code travels as a parameter, and quotes in it cannot disturb the statement.
    QvTransaction([&] {
        for (const QString &code : codes) {
            TqvSqlParams p;
            p.Add(QStringLiteral("AgreementCode"), code, ftString);
            g_SqlFunc->ExecSql(QStringLiteral(" delete from %1 where AgreementCode = :AgreementCode ")
                                   .arg(QLatin1String(agreementschema::kRoomPrices)),
                               p);
            g_SqlFunc->ExecSql(QStringLiteral(" delete from %1 where AgreementCode = :AgreementCode ")
                                   .arg(QLatin1String(agreementschema::kCustomers)),
                               p);
        }
    });
    // The bookmarks point at rows that are now deleted, so they are dropped before the query is
    // read again.
    DBGridEhAgreeMember->SelectedRows().Clear();
    tbnRefreshClick();
}

// A customer being edited is posted first; if it is refused, the exception ends the refresh and
// the edit remains.
void TfrmAgreementCustomer::tbnRefreshClick()
{
    if (DataSetEditing(tbAgreementCustomer.get()))
        tbAgreementCustomer->Post();
    TqvWaitCursor wait;
    RefreshDataSet(tbAgreementCustomer.get());
    // Needed because ReloadPrices keeps an open list whose code is unchanged; closed, it is read
    // again in any case.
    tbAgreeRoomPrice->Close();
    ReloadPrices();
    StateChanged();
}

// Moves the cursor to the first customer whose code begins with the typed text, ignoring case:
// with A100 and A12 in that order, a1 stops at A100 and a12 at A12. Nothing happens during an
// edit, because moving would leave the row being typed.
void TfrmAgreementCustomer::LocateIndex(const QString &text)
{
    TADOQuery *q = tbAgreementCustomer.get();
    const QString prefix = text.trimmed();
    if (prefix.isEmpty() || IsDataSetEmpty(q) || DataSetEditing(q))
        return;
    // Searched among the rows the window holds: the typed text never reaches a statement.
    const TBookmark here = q->GetBookmark();
    // The grid stands still during the scan and shows only the final position. The cursor returns
    // to its old row when nothing matches, and the controls are enabled again after that.
    q->DisableControls();
    bool found = false;
    for (q->First(); !q->Eof(); q->Next()) {
        if (q->FieldByName(QStringLiteral("AgreementCode"))
                ->AsString()
                .trimmed()
                .startsWith(prefix, Qt::CaseInsensitive)) {
            found = true;
            break;
        }
    }
    if (!found)
        q->GotoBookmark(here);
    q->EnableControls();
}

// Append passes through the guard and the AfterInsert handler set up in CreateDataSets, so the new
// row already has its customer code and a price of 0.
void TfrmAgreementCustomer::BitBtnAddClick()
{
    tbAgreeRoomPrice->Append();
    DBGridAgreePrice->setFocus();
}

// Deletes the one price row under the cursor, through the data set and after a question.
void TfrmAgreementCustomer::BitBtnDeleteClick()
{
    if (IsDataSetEmpty(tbAgreeRoomPrice.get()))
        return;
    if (!QvAsk(QStringLiteral("真的删除该记录吗？"), TqvMsgButtons::YesNo, TqvMsgIcon::Question))
        return;
    tbAgreeRoomPrice->Delete();
}

// The pick lists are filled again once the call returns, so that changed salesmen can be chosen in
// the grid.
void TfrmAgreementCustomer::tbnSalesManSetClick()
{
    ShowSalesMen(this);
    FillPickLists();
}

// The customer is read from the current row at each click, and its code and JDDX are copied into
// AgreeReward, so the points shown belong to the row under the cursor. The window's own
// AgreeReward is passed by address and has to stay alive while it is in use.
void TfrmAgreementCustomer::tbnAgreePointsInfoClick()
{
    if (IsDataSetEmpty(tbAgreementCustomer.get()))
        return;
    AgreeCustomer.LoadFromDataSet(tbAgreementCustomer.get());
    AgreeReward.AgreementCode = AgreeCustomer.AgreementCode;
    AgreeReward.JDDX = AgreeCustomer.JDDX;
    ShowFrmAgreePointsInfo(this, &AgreeReward, BelowLeft(tbnAgreePointsInfo));
}

// Null when no such window is open; callers must test for it.
TfrmAgreementCustomer *FrmAgreementCustomer()
{
    return frmAgreementCustomer;
}

// Only an MDI child is shown here. In the other case the caller gets a hidden window and decides
// where and when to show it; closing it deletes it either way.
TfrmAgreementCustomer *CreateFrmAgreementCustomer(QWidget *owner, bool asMdiChild)
{
    auto *form = new TfrmAgreementCustomer(owner, asMdiChild);
    if (asMdiChild)
        form->show();
    return form;
}
