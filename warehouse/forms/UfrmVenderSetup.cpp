/*
 * Edits the supplier table in a grid, with a memo bound to the same data source so that it follows
 * the current row. The constructor connects query, source, grid and memo before it opens the
 * query. Adding goes through the grid, deleting through the query, and closing first passes
 * PostPending, which can refuse and keep the window open.
 */
#include "warehouse/forms/UfrmVenderSetup.h"

#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "platform/Exception.h"
#include "platform/db/UADODataSet.h"
#include "ui/UDBCtrls.h"
#include "ui/UDBGridEh.h"
#include "ui/UQvTitleToolBar.h"
#include "warehouse/UWareCaptions.h"
#include "warehouse/UWareHouse.h"
#include "warehouse/UWareHouseSchema.h"
#include "warehouse/forms/UWareFormParts.h"
#include "warehouse/forms/ui_UfrmVenderSetup.h"

#include <QCloseEvent>
#include <QPointer>
#include <QToolBar>

namespace {
// Cleared by itself when the window is destroyed, so frmVenderSetup() needs no reset in the
// destructor.
QPointer<TfrmVenderSetup> g_frmVenderSetup;
} // namespace

TfrmVenderSetup::TfrmVenderSetup(QWidget *owner) : QWidget(owner), ui(std::make_unique<Ui::TfrmVenderSetup>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmVenderSetup"));
    setWindowTitle(QStringLiteral("供货商设置"));
    DBGridEh1 = ui->DBGridEh1;
    DBMemo1 = ui->DBMemo1;
    SetTitleButton(ui->QvTitleToolBar1, QStringLiteral("tbnVenderList"), QStringLiteral("供货商列表"));
    ToolBarVender = BuildToolBar(this, QStringLiteral("ToolBarVender"),
                                 {{"tbnNew", "  新增  ", "新增供货商", [this](QWidget *) { tbnNewClick(); }},
                                  {"tbnDelete", "  删除  ", "删除当前供货商", [this](QWidget *) { tbnDeleteClick(); }},
                                  {"-"},
                                  {"tbnClose", "  关闭  ", "关闭供货商设置", [this](QWidget *) { close(); }, 42}},
                                 Qt::ToolButtonTextBesideIcon);
    ui->PanelTopLayout->addWidget(ToolBarVender);
    ui->Splitter1->setSizes({320, 80});
    ui->Splitter1->setStretchFactor(0, 1);

    adoVender = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
    adoVender->SQL.SetText(
        QStringLiteral(" select * from %1 Order By VenderId ").arg(QLatin1String(wareschema::kVender)));
    // The captions and the row check are attached before Open() below, so they already apply to
    // the first result.
    adoVender->AfterOpen = [](TDataSet *ds) { SetVenderCaptions(ds); };
    dsVender = std::make_unique<TDataSource>(adoVender.get());
    DBGridEh1->SetOptions(DefaultDBGridOptions | dgMultiSelect);
    DBGridEh1->SetFrozenCols(1);
    DBGridEh1->SetDataSource(dsVender.get());
    GuardGridPosts(adoVender.get(), DBGridEh1, [](TDataSet *ds) { CheckVenderBeforePost(ds); });
    DBMemo1->SetDataSource(dsVender.get());
    DBMemo1->SetDataField(QStringLiteral("StrMemo"));
    adoVender->Open();
    resize(760, 420);
    g_frmVenderSetup = this;
    CreateTraceInfo(this);
}

TfrmVenderSetup::~TfrmVenderSetup()
{
    // The source and the query are members and are destroyed before the grid and the memo, which
    // are child widgets freed later by QWidget. Both are detached first so that neither keeps a
    // pointer to a source that is gone.
    DBGridEh1->SetDataSource(nullptr);
    DBMemo1->SetDataSource(nullptr);
    adoVender->Close();
}

void TfrmVenderSetup::tbnNewClick()
{
    AppendGridRow(DBGridEh1); // a supplier being typed is stored first
}

void TfrmVenderSetup::tbnDeleteClick()
{
    if (!QvAsk(QStringLiteral("确认删除该记录吗？")))
        return;
    if (IsDataSetEmpty(adoVender.get()))
        return;
    if (adoVender->State() == dsInsert) {
        adoVender->Cancel(); // a row not yet stored goes without a statement
        return;
    }
    adoVender->Delete();
}

bool TfrmVenderSetup::PostPending()
{
    // With the query closed there is no row to post, so closing may go on.
    if (!adoVender->Active())
        return true;
    try {
        adoVender->CheckBrowseMode(); // a changed row is posted, an untouched new one dropped
    } catch (const EAbort &) {
        return false; // the refusal is shown at the grid
    } catch (const Exception &e) {
        ShowRowRefusal(DBGridEh1, e.Subject(), e.Message()); // at the cell of the field it names
        return false;
    }
    return true;
}

void TfrmVenderSetup::closeEvent(QCloseEvent *event)
{
    // An ignored close event leaves the window open, and WA_DeleteOnClose then does not delete it;
    // the refused row can be corrected or cancelled.
    if (!PostPending()) {
        event->ignore();
        return;
    }
    event->accept();
}

TfrmVenderSetup *CreateFrmVenderSetup(QWidget *owner)
{
    auto *form = new TfrmVenderSetup(owner);
    form->setAttribute(Qt::WA_DeleteOnClose);
    return form;
}

TfrmVenderSetup *frmVenderSetup()
{
    return g_frmVenderSetup.data();
}
