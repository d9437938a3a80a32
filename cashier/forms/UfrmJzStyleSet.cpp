/*
 * Edits the list of settlement styles in a modal dialog: add, rename, delete, reorder, and set the
 * flag of each. The grid works directly on AdoJzStyle, and an edit is written by Post, where
 * BeforePost trims and validates it. After an action Reopen reads the list again, but only while
 * no edit is pending, so the buttons post or cancel first. Closing passes through done, which
 * applies a pending edit and keeps the dialog open if that is refused.
 */
#include "cashier/forms/UfrmJzStyleSet.h"

#include "cashier/forms/UCashierFormParts.h"
#include "cashier/forms/ui_UfrmJzStyleSet.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "hotel/UJzStyle.h"
#include "hotel/USettlementSchema.h"
#include "platform/db/UADODataSet.h"
#include "ui/UDBGridEh.h"
#include "ui/Udmimagelist.h"

#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace {
QPointer<TfrmJzStyleSet> frmJzStyleSet;

constexpr TqvColumnSpec kJzStyleColumns[] = {{"JzStyle", "结帐方式", 192}, {"BZeroYingBu", "结帐时须结清帐款", 120}};

} // namespace

TfrmJzStyleSet::TfrmJzStyleSet(QWidget *owner) : QDialog(owner), ui(std::make_unique<Ui::TfrmJzStyleSet>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("结帐方式设置"));
    btnAdd = ui->btnAdd;
    btnDelete = ui->btnDelete;
    btnApply = ui->btnApply;
    btnCancel = ui->btnCancel;
    btnHelp = ui->btnHelp;
    btnClose = ui->btnClose;
    btnMoveRecordPrior = ui->btnMoveRecordPrior;
    btnMoveRecordNext = ui->btnMoveRecordNext;

    // Has to come before the query is opened, which reads this table.
    EnsureJzStyleTable();
    AdoJzStyle = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
    // The Id decides the order of the list, and moving a style relies on that, see MoveRecord.
    AdoJzStyle->SQL.SetText(
        QStringLiteral(" select * from %1 order by Id ").arg(QLatin1String(settlementschema::kStyles)));
    // Runs at every Post, whichever way it was started. Trimming comes first, so a name typed with
    // a trailing blank is validated without it.
    AdoJzStyle->BeforePost = [](TDataSet *ds) {
        // The name is stored trimmed; the check reads it as stored.
        if (TField *f = ds->FindField(QStringLiteral("JzStyle")))
            if (f->AsString() != f->AsString().trimmed())
                f->SetAsString(f->AsString().trimmed());
        ValidateJzStyle(ds);
    };
    dsJzStyle = std::make_unique<TDataSource>(AdoJzStyle.get());
    AdoJzStyle->Open();
    SetJzStyleCaptions(AdoJzStyle.get());

    DBGridEh1 = new TDBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setMinimumSize(330, 260);
    DBGridEh1->SetDataSource(dsJzStyle.get());
    AddGridColumns(DBGridEh1, kJzStyleColumns);
    // The flag takes no typing: one click on its cell (or Space) turns it over, as every tick box of the program.
    TColumnEh *flag = DBGridEh1->FieldColumns(QStringLiteral("BZeroYingBu"));
    flag->ReadOnly = true;
    flag->Checkboxes = true;
    DBGridEh1->SetFrozenCols(1);
    // Returning early leaves the cell as the grid has drawn it, which covers the other columns and
    // the case without pictures.
    DBGridEh1->OnDrawColumnCell = [](TDBGridEh *grid, const QRect &rect, int, TColumnEh *column, TGridDrawState) {
        if (!column || column->FieldName().compare(QStringLiteral("BZeroYingBu"), Qt::CaseInsensitive) != 0)
            return;
        TField *field = column->Field();
        if (!field || !dmImageList || !dmImageList->ImageListMenu16 || !grid->Canvas()->Painter)
            return;
        // The flag's own pictures in place of the grid's check box.
        grid->Canvas()->FillRect(rect);
        TqvImageList *images = dmImageList->ImageListMenu16;
        // Centres the picture: a cell at 200 with a width of 120 and a picture 16 wide gives 200 +
        // 60 - 8 = 252.
        const int left = rect.left() + rect.width() / 2 - images->Width() / 2;
        images->Draw(*grid->Canvas()->Painter, left, rect.top(), field->AsBoolean() ? 64 : 65);
    };
    ui->gridLayout->addWidget(DBGridEh1);

    // The handlers are matched by position: add, delete, apply, cancel, move. The first four have
    // the same form, so swapping two would still compile.
    BindStyleListButtons(this, AdoJzStyle.get(),
                         {[this] { btnAddClick(); }, [this] { btnDeleteClick(); }, [this] { btnApplyClick(); },
                          [this] { btnCancelClick(); }, [this](bool up) { MoveRecord(up); },
                          QStringLiteral("JzStyleSet")});
    CreateTraceInfo(this);
}

TfrmJzStyleSet::~TfrmJzStyleSet()
{
    // The grid is deleted after the members, so it is detached while the source still exists.
    DBGridEh1->SetDataSource(nullptr);
    AdoJzStyle->Close();
}

void TfrmJzStyleSet::btnAddClick()
{
    AppendGridRow(DBGridEh1, [](TDataSet *ds) { TJzStyle().SaveToDataSet(ds); }); // empty name, flag set
}

// Returns false when the Post was refused; the list is then not read again, so the input is kept
// for correction. Without a pending edit it only refreshes and returns true.
bool TfrmJzStyleSet::btnApplyClick()
{
    TADOQuery *q = AdoJzStyle.get();
    if (DataSetEditing(q)) {
        if (!RunGuarded(this, [&] { q->Post(); })) // a refusal at the cell it names
            return false;
    }
    Reopen(0);
    return true;
}

void TfrmJzStyleSet::btnCancelClick()
{
    // The edit has to be cancelled first, as Reopen does nothing while one is pending.
    if (DataSetEditing(AdoJzStyle.get()))
        AdoJzStyle->Cancel();
    Reopen(0);
}

void TfrmJzStyleSet::btnDeleteClick()
{
    TADOQuery *q = AdoJzStyle.get();
    if (IsDataSetEmpty(q))
        return;
    // Becomes true only on a No. If loading or deleting fails, it stays false and the list is read
    // again.
    bool declined = false;
    RunGuarded([&] {
        TJzStyle style;
        style.LoadFromDataSet(q);
        declined = !QvAsk(QStringLiteral(" 确认删除结帐方式 \"%1\" 吗？").arg(style.JzStyle), TqvMsgButtons::YesNo,
                          TqvMsgIcon::Question);
        if (!declined)
            q->Delete();
    });
    if (!declined)
        Reopen(0);
}

void TfrmJzStyleSet::Reopen(int locateId)
{
    TADOQuery *q = AdoJzStyle.get();
    // A pending edit would be lost by reading the list again.
    if (DataSetEditing(q))
        return;
    // A positive Id asks for a full reopening and a search for that row; 0 just refreshes. The
    // captions are set again in both cases.
    if (locateId > 0) {
        q->Close();
        q->Open();
        q->Locate(QStringLiteral("Id"), locateId);
    } else {
        RefreshDataSet(q);
    }
    SetJzStyleCaptions(q);
}

void TfrmJzStyleSet::MoveRecord(bool up)
{
    TADOQuery *q = AdoJzStyle.get();
    if (DataSetEditing(q) || IsDataSetEmpty(q))
        return;
    const int id = q->FieldByName(QStringLiteral("Id"))->AsInteger();
    RunGuarded([&] {
        // The move runs in one transaction: nothing of a failed one was kept.
        TqvOnFailure reread([&] { Reopen(id); });
        // The Id may change with the move: if MoveJzStyle returns 3 for style 4, the row is found
        // again under 3. After a failure the guard above searches for the old Id.
        Reopen(MoveJzStyle(id, up));
    });
}

void TfrmJzStyleSet::done(int result)
{
    // QDialog brings accept, reject and the close button here, so Esc too posts a pending edit
    // instead of dropping it.
    if (DataSetEditing(AdoJzStyle.get()) && !btnApplyClick())
        return;
    QDialog::done(result);
}

void ShowFrmJzStyleSet(QWidget *owner)
{
    // exec returns when the dialog is closed; the form is then destroyed and frmJzStyleSet becomes
    // null by itself.
    auto form = std::make_unique<TfrmJzStyleSet>(owner);
    frmJzStyleSet = form.get();
    form->exec();
}
