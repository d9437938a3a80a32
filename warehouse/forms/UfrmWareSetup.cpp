/*
 * Maintains the goods catalogue through two linked queries, one for categories and one for the
 * items of the current category. The constructor repairs the stored data, builds the toolbars and
 * grids and then opens the queries; from there on, moving in the categories refreshes the items
 * and their title. Categories are changed through a name dialog and direct record operations, each
 * followed by ReopenKinds, while items are typed into the grid and checked when posted. An item
 * still in edit holds back renaming or deleting a category, and ResolvePending must settle it
 * before closing. The form runs either as a window of its own or inside a modal host.
 */
#include "warehouse/forms/UfrmWareSetup.h"

#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "platform/db/UADODataSet.h"
#include "ui/UDBGridEh.h"
#include "ui/UQvTitleToolBar.h"
#include "ui/Uqvcontrolsfunc.h"
#include "ui/Uqvimagelist.h"
#include "ui/Uqvmdichildmgr.h"
#include "warehouse/UWareCaptions.h"
#include "warehouse/UWareHouseSchema.h"
#include "warehouse/UxfDetail.h"
#include "warehouse/forms/UWareFormParts.h"
#include "warehouse/forms/ui_UfrmWareSetup.h"

#include <QAction>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPainter>
#include <QToolBar>

namespace {

// Set at the end of the constructor, so a form whose construction throws is not published; it
// turns null by itself when the form is destroyed.
QPointer<TfrmWareSetup> g_frmWareSetup;

const QLatin1String kBeWareHouse("BeWareHouse");

constexpr TqvColumnSpec kKindColumns[] = {{"WareKind", "", 150}};
constexpr TqvColumnSpec kDetailColumns[] = {{"WareName", "", 170}, {"UnitName", "", 70},  {"UnitPrice", "", 100},
                                            {"TaxRate", "", 70},   {"UnitCost", "", 100}, {"BeWareHouse", "", 70}};

// Accepts a null column and answers false, so the caller needs no check of its own first.
bool IsBeWareHouse(const TColumnEh *column)
{
    return column && column->FieldName().compare(kBeWareHouse, Qt::CaseInsensitive) == 0;
}

// The stocked-goods flag as a check image in the middle of its cell.
void DrawBeWareHouseCell(TDBGridEh *grid, const QRect &rect, int, TColumnEh *column, TGridDrawState)
{
    TqvImageList *images = StateImages16();
    TField *field = column ? column->Field() : nullptr;
    // Leaving early keeps whatever the grid has drawn; for the flag column that is the tick or
    // cross text.
    if (!IsBeWareHouse(column) || !images || !field || !grid->Canvas()->Painter)
        return;
    // Wipes the text first, otherwise it would show around the image.
    grid->Canvas()->FillRect(rect);
    const int image = field->AsBoolean() ? 2 : 1;
    // Centres the image in both directions. A cell starting at x 100, 70 wide, with a 16 wide
    // image puts it at 100 + 35 - 8 = 127; in a 20 high cell a 16 high image starts 2 below the
    // top.
    images->Draw(*grid->Canvas()->Painter, rect.left() + rect.width() / 2 - images->Width() / 2,
                 rect.top() + (rect.height() - images->Height()) / 2, image);
}

} // namespace

// The order matters: tbnTitle must exist before the queries open, because scrolling the categories
// writes to it, and the toolbars must exist before FormAction looks their actions up by name.
TfrmWareSetup::TfrmWareSetup(QWidget *owner) : QWidget(owner), ui(std::make_unique<Ui::TfrmWareSetup>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmWareSetup"));
    setWindowTitle(QStringLiteral("商品资料设置"));
    DBGridEhXfKind = ui->DBGridEhXfKind;
    DBGridEhXfDetail = ui->DBGridEhXfDetail;
    ui->Splitter1->setSizes({179, 626});
    ui->Splitter1->setStretchFactor(1, 1);
    SetTitleButton(ui->QvTitleToolBar2, QStringLiteral("ToolButton1"), QStringLiteral("商品类别"));
    tbnTitle = SetTitleButton(ui->QvTitleToolBar1, QStringLiteral("tbnTitle"), QString());
    BuildToolBars();
    // Held as a function so that the dialog can be replaced. The kindId goes on to CheckKindName:
    // 0 for a new category, the category's own number when it is renamed.
    ExecuteKindDialog = [this](const QString &caption, TxfKind &kind, int kindId) {
        TfrmAddWareKind dialog(this, &kind, [kindId](const QString &name) { return CheckKindName(name, kindId); });
        dialog.setWindowTitle(caption);
        return dialog.exec() == QDialog::Accepted;
    };

    // The catalogue is repaired before anything is shown.
    SyncDetailWareKinds();
    RepairWareIds();

    CreateDataSets();
    SetUpKindGrid();
    SetUpDetailGrid();
    // The categories open first, since the item query takes its kindId from their current row.
    adoxfKindSet->Open();
    adoxfDetailSet->Open();
    ShowKindTitle();
    // While an item is typed the categories wait, and the category stays where it is.
    KeepGridButtons(this, adoxfDetailSet.get(),
                    {.Add = FormAction(this, QStringLiteral("tbnNewXfDetail")),
                     .Delete = FormAction(this, QStringLiteral("tbnDelXfDetail")),
                     .Apply = FormAction(this, QStringLiteral("tbnApplyDetail")),
                     .Cancel = FormAction(this, QStringLiteral("tbnCancelDetail")),
                     .BrowseOnly = {FormAction(this, QStringLiteral("tbnNewKind")),
                                    FormAction(this, QStringLiteral("tbnModifyXfKind")),
                                    FormAction(this, QStringLiteral("tbnDelKind")), DBGridEhXfKind}});
    resize(805, 483);
    g_frmWareSetup = this;
    CreateTraceInfo(this);
}

// The action names are repeated in the constructor's FormAction calls, so renaming one here means
// renaming it there. Closing goes through RequestClose, which knows whether a modal host has to
// end as well.
void TfrmWareSetup::BuildToolBars()
{
    ToolBarXfKind =
        BuildToolBar(this, QStringLiteral("ToolBarXfKind"),
                     {{"tbnNewKind", " 新增 ", "新增商品类别", [this](QWidget *) { tbnNewKindClick(); }},
                      {"tbnModifyXfKind", " 修改 ", "修改商品类别名称", [this](QWidget *) { tbnModifyXfKindClick(); }},
                      {"tbnDelKind", " 删除 ", "删除商品类别", [this](QWidget *) { tbnDelKindClick(); }}});
    ToolBarXfDetail = BuildToolBar(
        this, QStringLiteral("ToolBarXfDetail"),
        {{"tbnNewXfDetail", " 新增 ", "新增商品", [this](QWidget *) { tbnNewXfDetailClick(); }},
         {"tbnApplyDetail", "应用", "保存正在编辑的商品", [this](QWidget *) { tbnApplyDetailClick(); }, 45},
         {"tbnCancelDetail", "取消", "取消正在编辑的商品", [this](QWidget *) { tbnCancelDetailClick(); }, 42},
         {"tbnDelXfDetail", " 删除 ", "删除商品", [this](QWidget *) { tbnDelXfDetailClick(); }},
         {"-"},
         {"tbnClose", " 关闭 ", "关闭商品资料设置", [this](QWidget *) { RequestClose(); }}},
        Qt::ToolButtonTextBesideIcon);
    ui->PanelXfLeftLayout->addWidget(ToolBarXfKind);
    ui->PanelClientLayout->addWidget(ToolBarXfDetail);
}

// The categories, and the items following the current category; both are opened by the constructor.
void TfrmWareSetup::CreateDataSets()
{
    TADOConnection *conn = dmConnect->ADOConnection.get();
    adoxfKindSet = std::make_unique<TADOQuery>(conn);
    adoxfKindSet->SQL.SetText(
        QStringLiteral(" select * from %1 Order By kindId ").arg(QLatin1String(wareschema::kKindSet)));
    adoxfKindSet->AfterOpen = [](TDataSet *ds) { SetxfKindSetCaptions(ds); };
    // Runs on each move to another category, so the title above the items follows the current row.
    adoxfKindSet->AfterScroll = [this](TDataSet *) { ShowKindTitle(); };
    dsxfKindSet = std::make_unique<TDataSource>(adoxfKindSet.get());
    dsxfKindSet->AutoEdit = false; // categories change through their dialog only

    adoxfDetailSet = std::make_unique<TADOQuery>(conn);
    adoxfDetailSet->SQL.SetText(QStringLiteral(" select * from %1 where kindId = :kindId Order By id ")
                                    .arg(QLatin1String(wareschema::kDetailSet)));
    // Ties the :kindId placeholder to the field of the same name in the current category. Moving
    // from category 3 to category 5 thus reruns the query with 5, and renaming either side breaks
    // the link.
    adoxfDetailSet->SetDataSource(dsxfKindSet.get());
    adoxfDetailSet->AfterOpen = [](TDataSet *ds) {
        SetxfDetailSetCaptions(ds);
        // Under the check image (and without one): a tick or a cross.
        ds->FieldByName(kBeWareHouse)->OnGetText = &TdmConnect::BooleanGetText;
    };
    // Gives a new item a definite flag. The column takes no typing, so an item whose box is not
    // clicked is stored as not stocked.
    adoxfDetailSet->OnNewRecord = [](TDataSet *ds) { ds->FieldByName(kBeWareHouse)->SetAsBoolean(false); };
    dsxfDetailSet = std::make_unique<TDataSource>(adoxfDetailSet.get());
}

void TfrmWareSetup::SetUpKindGrid()
{
    DBGridEhXfKind->SetReadOnly(true);
    DBGridEhXfKind->SetOptions((DefaultDBGridOptions | dgRowSelect | dgAlwaysShowSelection) & ~(dgEditing | dgTitles));
    DBGridEhXfKind->SetDataSource(dsxfKindSet.get());
    AddGridColumns(DBGridEhXfKind, kKindColumns);
    // A double click renames, by the same method as the toolbar button.
    DBGridEhXfKind->OnDblClick = [this](QObject *) { tbnModifyXfKindClick(); };
}

void TfrmWareSetup::SetUpDetailGrid()
{
    DBGridEhXfDetail->SetOptionsEh(DBGridEhXfDetail->OptionsEh() | dghRowHighlight);
    DBGridEhXfDetail->SetDataSource(dsxfDetailSet.get());
    AddGridColumns(DBGridEhXfDetail, kDetailColumns);
    // The stocked-goods flag takes no typing; a click on its tick box (or a double click, or Space) inverts it
    // and puts the row into edit.
    if (TColumnEh *flag = DBGridEhXfDetail->FieldColumns(kBeWareHouse)) {
        flag->ReadOnly = true;
        flag->Checkboxes = true;
    }
    DBGridEhXfDetail->OnDrawColumnCell = &DrawBeWareHouseCell;
    // A refused item is shown at the grid; the row stays in edit.
    GuardGridPosts(adoxfDetailSet.get(), DBGridEhXfDetail,
                   [this](TDataSet *ds) { CheckxfDetailBeforePost(ds, adoxfKindSet.get()); });
    // An item posted while another desk deletes its category is not left without one.
    adoxfDetailSet->AfterPost = KeepPostedWareInItsKind;
}

// The current category's name in the title of the items (cut with "…" to the title's room).
void TfrmWareSetup::ShowKindTitle()
{
    SetTitleText(tbnTitle,
                 IsDataSetEmpty(adoxfKindSet.get()) ? QString() : adoxfKindSet->FieldByName("WareKind")->AsString());
}

// The data sources are members and go before the child grids, so the grids are detached first. The
// item query is closed ahead of the category query it depends on.
TfrmWareSetup::~TfrmWareSetup()
{
    DBGridEhXfDetail->SetDataSource(nullptr);
    DBGridEhXfKind->SetDataSource(nullptr);
    adoxfDetailSet->Close();
    adoxfKindSet->Close();
}

// Reopening loses the current row, so the category to return to is passed in; 0 means no
// particular one and leaves the position that opening gives. The item query follows the category
// landed on.
void TfrmWareSetup::ReopenKinds(int kindId)
{
    adoxfKindSet->Close();
    adoxfKindSet->Open();
    if (kindId != 0)
        adoxfKindSet->Locate(QStringLiteral("kindId"), kindId);
    ShowKindTitle();
}

void TfrmWareSetup::tbnNewKindClick()
{
    if (!adoxfKindSet->Active())
        return;
    TxfKind kind;
    if (!ExecuteKindDialog(QStringLiteral("新增商品类别"), kind, 0))
        return;
    kind.Insert(); // a name another desk took meanwhile is refused here
    // Uses the number Insert has left in the record to land on the new category.
    ReopenKinds(kind.kindId);
}

void TfrmWareSetup::tbnModifyXfKindClick()
{
    // Checked here too because a double click arrives without the toolbar. Reopening the
    // categories would pull the current category away from under an item still being typed.
    if (IsDataSetEmpty(adoxfKindSet.get()) || DataSetEditing(adoxfDetailSet.get()))
        return;
    TxfKind kind;
    kind.LoadFromDataSet(adoxfKindSet.get());
    // The dialog writes the new name into kind, so the old one is kept for the comparison below.
    const TxfKind before = kind;
    if (!ExecuteKindDialog(QStringLiteral("修改商品类别"), kind, kind.kindId))
        return;
    // Spaces around the name do not count: "Tea" retyped as "Tea " ends here without a write.
    if (kind.WareKind.trimmed() == before.WareKind)
        return;
    // The question is put just for a category already in use; an unused one is renamed without
    // asking.
    if (KindInUse(kind.kindId) &&
        !QvAsk(QStringLiteral(
            "修改商品类别名称将同时修改商品出入库记录和旅客消费记录中相同类别标识的类别名称，确认继续吗？")))
        return;
    kind.UpdateWareKind();
    ReopenKinds(kind.kindId);
}

void TfrmWareSetup::tbnDelKindClick()
{
    if (IsDataSetEmpty(adoxfKindSet.get()) || DataSetEditing(adoxfDetailSet.get()))
        return;
    TxfKind kind;
    kind.LoadFromDataSet(adoxfKindSet.get());
    // Tested before the question, so nobody confirms a deletion that is then refused.
    if (const TqvRefusal refusal = CheckDeleteKind(kind.kindId); refusal.IsRefused()) {
        QvTell(refusal.Text, TqvMsgIcon::Warning);
        return;
    }
    // The category's items are not deleted with it: the question says where they go.
    QString question = QStringLiteral("确认删除商品类 '") + kind.WareKind + QStringLiteral("' 吗？");
    // The item query holds just the current category's rows, so its record count is the number of
    // items that will move. With none, the sentence is left out.
    if (const int items = adoxfDetailSet->Active() ? adoxfDetailSet->RecordCount() : 0; items > 0)
        question +=
            QStringLiteral("\n\n该类中的 %1 种商品不会删除，将移到商品类 '%2' 中。").arg(items).arg(kUnsortedKind);
    if (!QvAsk(question))
        return;
    DeleteKind(kind.kindId);
    // The deleted number can no longer be located, hence 0.
    ReopenKinds(0);
}

void TfrmWareSetup::tbnNewXfDetailClick()
{
    if (!adoxfKindSet->Active())
        return;
    // An item has to belong to a category, so without one the operator is sent to create it first.
    if (adoxfKindSet->IsEmpty()) {
        QvTell(QStringLiteral("请先增加商品类别。 "), TqvMsgIcon::Warning);
        return;
    }
    AppendGridRow(DBGridEhXfDetail); // an item being typed is stored first
}

void TfrmWareSetup::tbnApplyDetailClick()
{
    if (!DataSetEditing(adoxfDetailSet.get()))
        return;
    // Catches nothing but EAbort, the silent exception a refused post raises; any other error goes
    // on to the caller.
    try {
        adoxfDetailSet->Post();
    } catch (const EAbort &) {
        // refused: shown at the grid, the row stays in edit
    }
}

void TfrmWareSetup::tbnCancelDetailClick()
{
    if (DataSetEditing(adoxfDetailSet.get()))
        adoxfDetailSet->Cancel();
}

void TfrmWareSetup::tbnDelXfDetailClick()
{
    // An item in edit has to be applied or cancelled before it can be deleted, since its row may
    // not be stored yet.
    if (IsDataSetEmpty(adoxfDetailSet.get()) || DataSetEditing(adoxfDetailSet.get()))
        return;
    goods::TxfDetail ware;
    ware.LoadFromDataSet(adoxfDetailSet.get());
    // An item that stock or guest records refer to is refused before any question is asked.
    if (WareInUse(ware.WareId)) {
        QvTell(QStringLiteral("商品 '") + ware.WareName + QStringLiteral("' 的标识符") +
                   QStringLiteral("已经在商品管理业务或旅客消费记录中使用，不允许删除。"),
               TqvMsgIcon::Warning);
        return;
    }
    if (!QvAsk(QStringLiteral(" 确认删除商品名称\" ") + ware.WareName + QStringLiteral("\" 吗？")))
        return;
    DeleteWare(ware.WareId);
    // DeleteWare works by WareId and not through this data set, so the grid shows the deleted row
    // until the refresh.
    RefreshDataSet(adoxfDetailSet.get());
}

// False means the form must stay open. Both ways of closing ask here: closeEvent for a window of
// its own, the host's check for the modal form.
bool TfrmWareSetup::ResolvePending()
{
    return ResolvePendingRow(adoxfDetailSet.get(), DBGridEhXfDetail, QStringLiteral("商品资料"));
}

// Inside a host, close() would hide just this form and leave the modal dialog running, so the host
// is rejected instead.
void TfrmWareSetup::RequestClose()
{
    if (m_host)
        m_host->reject();
    else
        close();
}

void TfrmWareSetup::closeEvent(QCloseEvent *event)
{
    if (!ResolvePending()) {
        event->ignore();
        return;
    }
    event->accept();
}

// --- the category name dialog ------------------------------------------------------------------------------

TfrmAddWareKind::TfrmAddWareKind(QWidget *owner, TxfKind *kind, std::function<TqvRefusal(const QString &)> check)
    : TqvInputBox(owner, QString(), QString(), kind ? kind->WareKind : QString(),
                  [kind, check = std::move(check)](const QString &name) {
                      // The name is written to the caller's record after the check has passed, so
                      // a refused name leaves the record as it was. Without a check every name is
                      // taken.
                      if (check)
                          if (TqvRefusal refusal = check(name); refusal.IsRefused())
                              return refusal;
                      if (kind)
                          kind->WareKind = name;
                      return TqvRefusal();
                  })
{
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setObjectName(QStringLiteral("frmAddWareKind"));
    Field()->setObjectName(QStringLiteral("EditWareKind"));
    LimitToColumn(Field(), QLatin1String(wareschema::kKindSet), QLatin1String(wareschema::col::WareKind),
                  QStringLiteral("商品类别"));
    resize(294, 95);
}

// --- opening ---------------------------------------------------------------------------------------------

TfrmWareSetup *CreateFrmWareSetup(QWidget *owner)
{
    auto *form = new TfrmWareSetup(owner);
    // The form deletes itself once a close is accepted, so the caller must not delete it. A close
    // that closeEvent ignores leaves it alive.
    form->setAttribute(Qt::WA_DeleteOnClose);
    return form;
}

void ShowWareSetupModal(QWidget *owner)
{
    // Declared before the host because the host's check refers to it and must not outlive it.
    // While it is null, before the form is created or after it is gone, the check lets the host
    // close.
    QPointer<TfrmWareSetup> setup;
    TWareFormHost host(owner, QStringLiteral("frmWareSetupHost"),
                       [&setup] { return !setup || setup->ResolvePending(); });
    setup = new TfrmWareSetup(&host);
    // Makes RequestClose end the host's exec instead of closing the form alone.
    setup->m_host = &host;
    host.Hold(setup);
    // Centres the host on the main window: with the centre at (500, 400) and an 800 by 480 host,
    // whose own centre is (399, 239), the corner goes to (101, 161). Without a main window the
    // host is not moved.
    if (QWidget *main = MdiMainForm())
        host.move(main->geometry().center() - host.rect().center());
    host.exec();
}

TfrmWareSetup *frmWareSetup()
{
    return g_frmWareSetup.data();
}
