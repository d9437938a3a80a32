/*
 * Maintains an ordered list of named styles, each with a plus or minus mode, in one stay-on-top
 * modal window. The grid edits query rows through a data source, and validation hangs on the
 * query's BeforePost, so a refused row surfaces as a failed Post in btnApplyClick and stops done
 * from closing. The mode column bypasses typing: eventFilter and the cell button lead to
 * PickOpMode, which lets the second dialog write into m_style and copies that back to the row.
 * Reopen rereads the list after moves and failures.
 */
#include "cashier/forms/UfrmYaJinStyle.h"

#include "cashier/forms/UCashierFormParts.h"
#include "cashier/forms/ui_UfrmYaJinStyle.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "hotel/UStaySchema.h"
#include "platform/db/UADODataSet.h"
#include "ui/UDBGridEh.h"
#include "ui/Uqvcontrolsfunc.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr TqvColumnSpec kYaJinStyleColumns[] = {{"PayStyle", "押金支付方式", 210},
                                                {"YaJinOpMode", "押金累计模式(相加或相减)", 200}};

} // namespace

TfrmYaJinStyle::TfrmYaJinStyle(QWidget *owner) : QDialog(owner), ui(std::make_unique<Ui::TfrmYaJinStyle>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("押金方式设置"));
    btnAdd = ui->btnAdd;
    btnDelete = ui->btnDelete;
    btnApply = ui->btnApply;
    btnCancel = ui->btnCancel;
    btnHelp = ui->btnHelp;
    btnClose = ui->btnClose;
    btnMoveRecordPrior = ui->btnMoveRecordPrior;
    btnMoveRecordNext = ui->btnMoveRecordNext;

    // The table is created before the query opens on it, since the select would fail on a database
    // that lacks it.
    const QString table = QLatin1String(stayschema::kDepositStyles);
    if (!dmConnect->TableExists(table))
        dmConnect->RecreateTable(table);
    AdoYaJinStyle = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
    AdoYaJinStyle->SQL.SetText(QStringLiteral(" select * from %1 order by Id ").arg(table));
    AdoYaJinStyle->BeforePost = [this](TDataSet *ds) { m_style.Validate(ds); };
    dsYaJinStyle = std::make_unique<TDataSource>(AdoYaJinStyle.get());
    AdoYaJinStyle->Open();
    m_style.SetYaJinStyleCaptions(AdoYaJinStyle.get());

    DBGridEh1 = new TDBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setMinimumSize(430, 260);
    DBGridEh1->SetOptionsEh(DBGridEh1->OptionsEh() | dghRowHighlight);
    DBGridEh1->SetDataSource(dsYaJinStyle.get());
    AddGridColumns(DBGridEh1, kYaJinStyleColumns);
    TColumnEh *mode = DBGridEh1->FieldColumns(QStringLiteral("YaJinOpMode")); // picked from a menu
    mode->ReadOnly = true;
    mode->ButtonStyle = cbsEllipsis;
    DBGridEh1->OnEditButtonClick = [this](TDBGridEh *) { PickOpMode(); };
    // Qt delivers key presses to the focused grid and mouse events to its viewport, so the filter
    // goes on both. It is installed only after DBGridEh1 is assigned, because eventFilter
    // dereferences that pointer.
    DBGridEh1->installEventFilter(this);
    DBGridEh1->viewport()->installEventFilter(this);
    ui->gridLayout->addWidget(DBGridEh1);

    BindStyleListButtons(this, AdoYaJinStyle.get(),
                         {[this] { btnAddClick(); }, [this] { btnDeleteClick(); }, [this] { btnApplyClick(); },
                          [this] { btnCancelClick(); }, [this](bool up) { MoveRecord(up); },
                          QStringLiteral("YaJinStyleSet")});
    CreateTraceInfo(this);
}

TfrmYaJinStyle::~TfrmYaJinStyle()
{
    // The grid is a child widget that the base destructor deletes after this class's members are
    // gone, so it must let go of dsYaJinStyle here, before the data source and the query are
    // destroyed.
    DBGridEh1->SetDataSource(nullptr);
    AdoYaJinStyle->Close();
}

bool TfrmYaJinStyle::eventFilter(QObject *watched, QEvent *event)
{
    // A mode is chosen only through the picker: a key typed or a double click in a mode cell opens it.
    if (watched == DBGridEh1 || watched == DBGridEh1->viewport()) {
        const TField *field = DBGridEh1->SelectedField();
        const bool modeCell =
            field && field->FieldName().compare(QStringLiteral("YaJinOpMode"), Qt::CaseInsensitive) == 0;
        // text() is empty for arrows, function keys and Shift, so these keep their usual work in
        // the grid. Tab does carry text and needs its own exception, or it would open the picker.
        // Typing 1, for example, opens the picker and the character itself is swallowed.
        if (modeCell && event->type() == QEvent::KeyPress && !static_cast<QKeyEvent *>(event)->text().isEmpty() &&
            static_cast<QKeyEvent *>(event)->key() != Qt::Key_Tab) {
            PickOpMode();
            return true;
        }
        if (modeCell && event->type() == QEvent::MouseButtonDblClick) {
            PickOpMode();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmYaJinStyle::btnAddClick()
{
    AppendGridRow(DBGridEh1, [](TDataSet *ds) { ds->FieldByName(QStringLiteral("YaJinOpMode"))->SetAsInteger(0); });
}

bool TfrmYaJinStyle::btnApplyClick()
{
    if (!DataSetEditing(AdoYaJinStyle.get()))
        return true;
    return RunGuarded(this, [&] { AdoYaJinStyle->Post(); }); // a refusal at the cell it names
}

void TfrmYaJinStyle::btnCancelClick()
{
    if (DataSetEditing(AdoYaJinStyle.get()))
        AdoYaJinStyle->Cancel();
}

void TfrmYaJinStyle::btnDeleteClick()
{
    TADOQuery *q = AdoYaJinStyle.get();
    if (IsDataSetEmpty(q))
        return;
    // The loaded m_style supplies the name for the question. Answering no ends the guarded block
    // normally, so the list is reread only when loading or deleting failed.
    if (!RunGuarded([&] {
            m_style.LoadFromDataSet(q);
            if (QvAsk(QStringLiteral("确认删除押金方式 \"%1\"吗？ ").arg(m_style.PayStyle), TqvMsgButtons::YesNo,
                      TqvMsgIcon::Question))
                q->Delete();
        }))
        Reopen(0);
}

// A positive id closes and opens the query and looks for that row; 0 merely refreshes. Either way
// a pending edit is cancelled first, so typed input does not survive this call.
void TfrmYaJinStyle::Reopen(int locateId)
{
    TADOQuery *q = AdoYaJinStyle.get();
    if (DataSetEditing(q))
        q->Cancel();
    if (locateId > 0) {
        q->Close();
        q->Open();
        m_style.SetYaJinStyleCaptions(q);
        q->Locate(QStringLiteral("Id"), locateId);
    } else {
        RefreshDataSet(q);
        m_style.SetYaJinStyleCaptions(q);
    }
}

void TfrmYaJinStyle::MoveRecord(bool up)
{
    TADOQuery *q = AdoYaJinStyle.get();
    // Refused during an edit, because Reopen would cancel the typed row.
    if (DataSetEditing(q) || IsDataSetEmpty(q))
        return;
    const int id = q->FieldByName(QStringLiteral("Id"))->AsInteger();
    RunGuarded([&] {
        // Nothing of a failed move was kept: the list shows the rows as they are stored.
        TqvOnFailure reread([&] { Reopen(id); });
        // The list is ordered by Id, so the row to select afterwards is the one MoveYaJinStyle
        // returns, while a failure goes back to the id read above.
        Reopen(MoveYaJinStyle(id, up));
    });
}

void TfrmYaJinStyle::PickOpMode()
{
    TADOQuery *q = AdoYaJinStyle.get();
    // An empty list is accepted only while a row is being inserted, as that row is not stored yet.
    if (!q->Active() || (q->IsEmpty() && q->State() != dsInsert))
        return;
    QPoint at = DBGridEh1->mapToGlobal(QPoint(0, DBGridEh1->height() / 2));
    const QRect cell = DBGridEh1->CellRect(DBGridEh1->Col(), DBGridEh1->Row());
    if (!cell.isEmpty())
        at = DBGridEh1->viewport()->mapToGlobal(cell.bottomLeft());
    RunGuarded([&] {
        // SaveToDataSet writes m_style back, so it is first filled from the current row; otherwise
        // values of an earlier row could be carried over. The picker changes only YaJinOpMode,
        // through the pointer.
        m_style.LoadFromDataSet(q);
        TfrmSelYaJinOpMode picker(this, &m_style.YaJinOpMode);
        picker.adjustSize();
        FitFormToWorkArea(&picker, at);
        picker.move(at);
        if (picker.exec() != QDialog::Accepted)
            return;
        // Only a browsing dataset needs Edit; a row already in edit or insert state goes on with
        // its pending values.
        if (q->State() == dsBrowse)
            q->Edit();
        m_style.SaveToDataSet(q);
    });
}

// accept, reject and the title bar's close button all end in done, so none of these ways out skips
// the check.
void TfrmYaJinStyle::done(int result)
{
    // Closing stores a pending edit; a refused one keeps the window open for correction.
    if (!btnApplyClick())
        return;
    QDialog::done(result);
}

// --- the mode picker -------------------------------------------------------------------------------------

TfrmSelYaJinOpMode::TfrmSelYaJinOpMode(QWidget *owner, int *mode) : QDialog(owner), m_mode(mode)
{
    setObjectName(QStringLiteral("frmSelYaJinOpMode"));
    setWindowTitle(QStringLiteral("选择押金累计模式"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(this);
    auto *box = new QGroupBox(this);
    box->setObjectName(QStringLiteral("qvGroupBox1"));
    auto *boxLayout = new QVBoxLayout(box);
    qvRadioYaJinPlusMode = new QRadioButton(QStringLiteral("相加项（正数）"), box);
    qvRadioYaJinPlusMode->setObjectName(QStringLiteral("qvRadioYaJinPlusMode"));
    qvRadioYaJinMinusMode = new QRadioButton(QStringLiteral("相减项（负数）"), box);
    qvRadioYaJinMinusMode->setObjectName(QStringLiteral("qvRadioYaJinMinusMode"));
    boxLayout->addWidget(qvRadioYaJinPlusMode);
    boxLayout->addWidget(qvRadioYaJinMinusMode);
    layout->addWidget(box);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(QStringLiteral("确认"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // A mode other than 0 or 1, or a null pointer, leaves both buttons unchecked; if none is then
    // picked, btnOkClick accepts without writing anything.
    qvRadioYaJinPlusMode->setChecked(m_mode && *m_mode == 0);
    qvRadioYaJinMinusMode->setChecked(m_mode && *m_mode == 1);
    BindButtons(this, {
                          {"btnOk", "", "", [this](QWidget *) { btnOkClick(); }},
                          {"btnCancel", "", "", [this](QWidget *) { reject(); }},
                      });
}

void TfrmSelYaJinOpMode::btnOkClick()
{
    if (m_mode) {
        if (qvRadioYaJinPlusMode->isChecked())
            *m_mode = 0;
        else if (qvRadioYaJinMinusMode->isChecked())
            *m_mode = 1;
    }
    accept();
}

void ShowFrmYaJinStyle(QWidget *owner)
{
    TfrmYaJinStyle form(owner);
    form.exec();
}
