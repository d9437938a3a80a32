/*
 * Shows the warehouse table in a read-only grid, either as a settings window that adds, renames
 * and deletes warehouses or as a picker that hands one back. The grid's query only reads. Changes
 * go through a TWareHouse copy of the current row: the edit dialog fills the copy, the record
 * operation writes it, and Reopen reads the table again. The picker runs inside a modal host, and
 * Finish turns the choice into that host's result. The edit dialog works directly on the caller's
 * record and puts it back when it is cancelled.
 */
#include "warehouse/forms/UfrmWareHouseSet.h"

#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "platform/db/UADODataSet.h"
#include "ui/UDBGridEh.h"
#include "ui/UQvTitleToolBar.h"
#include "ui/Uqvcontrolsfunc.h"
#include "warehouse/UWareCaptions.h"
#include "warehouse/UWareHouseSchema.h"
#include "warehouse/forms/UWareFormParts.h"
#include "warehouse/forms/ui_UfrmWareHouseSet.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The window constructed last, in either mode. QPointer turns null by itself when that window is
// destroyed, so nothing has to reset it.
QPointer<TfrmWareHouseSet> g_frmWareHouseSet;

constexpr TqvColumnSpec kHouseColumns[] = {{"HouseName", "", 110},
                                           {"HousePlace", "", 130},
                                           {"strMemo", "", 120},
                                           {"CreateTime", "", 140},
                                           {"CreateBy", "", 90}};

} // namespace

// A mode other than 1 counts as 0, so 2 also gives the settings window. The mode decides the
// toolbar, the title and whether a double click selects.
TfrmWareHouseSet::TfrmWareHouseSet(QWidget *owner, int mode)
    : QWidget(owner), ui(std::make_unique<Ui::TfrmWareHouseSet>()), m_mode(mode == 1 ? 1 : 0)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmWareHouseSet"));
    DBGridEh1 = ui->DBGridEh1;
    SetTitleButton(ui->QvTitleToolBar1, QStringLiteral("tbnHouseList"), QStringLiteral("仓库列表"));

    const TqvFormAction close{"tbnClose", "关闭", "", [this](QWidget *) { Finish(false); }, 42};
    if (m_mode == 1)
        ToolBarHouse = BuildToolBar(
            this, QStringLiteral("ToolBarHouse"),
            {{"tbnSelectHouse", "确认选择", "", [this](QWidget *) { tbnSelectHouseClick(); }, 45}, {"-"}, close},
            Qt::ToolButtonTextBesideIcon);
    else
        ToolBarHouse = BuildToolBar(this, QStringLiteral("ToolBarHouse"),
                                    {{"tbnAddNewHouse", "新增仓库", "", [this](QWidget *) { tbnAddNewHouseClick(); }},
                                     {"-"},
                                     {"tbnModify", "修改", "", [this](QWidget *) { tbnModifyClick(); }},
                                     {"-"},
                                     {"tbnDelWareHouse", "删除仓库", "", [this](QWidget *) { tbnDelWareHouseClick(); }},
                                     {"-"},
                                     close},
                                    Qt::ToolButtonTextBesideIcon);
    ui->MainLayout->insertWidget(1, ToolBarHouse);
    setWindowTitle(m_mode == 1 ? QStringLiteral("选择仓库") : QStringLiteral("仓库设置"));

    // The dialog edits the caller's record in place through the pointer, so the record must
    // outlive exec(). True means accepted; after a cancel the record holds its old values again.
    // The add and modify handlers both go through this function object.
    ExecuteHouseDialog = [this](const QString &caption, TWareHouse &house) {
        TfrmAddWareHouse dialog(this, &house);
        dialog.setWindowTitle(caption);
        return dialog.exec() == QDialog::Accepted;
    };

    adoWareHouseSet = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
    adoWareHouseSet->ReadOnly = true; // written by the warehouse's record operations only
    adoWareHouseSet->SQL.SetText(
        QStringLiteral(" Select * from %1 Order by HouseId ").arg(QLatin1String(wareschema::kWareHouseSet)));
    // Set before the first Open below, so the captions are applied then and again at each Reopen.
    adoWareHouseSet->AfterOpen = [](TDataSet *ds) { SetWareHouseSetCaptions(ds); };
    dsWareHouseSet = std::make_unique<TDataSource>(adoWareHouseSet.get());
    DBGridEh1->SetReadOnly(true);
    DBGridEh1->SetOptions((DefaultDBGridOptions | dgRowSelect | dgAlwaysShowSelection) & ~dgEditing);
    DBGridEh1->SetDataSource(dsWareHouseSet.get());
    AddGridColumns(DBGridEh1, kHouseColumns);
    DBGridEh1->OnDblClick = [this](QObject *) {
        if (m_mode == 1)
            tbnSelectHouseClick();
    };
    adoWareHouseSet->Open();
    resize(640, 360);
    g_frmWareHouseSet = this;
    CreateTraceInfo(this);
}

// The query and data source members are destroyed before QWidget deletes its child widgets, so the
// grid outlives them. It has to be detached here or it would keep a pointer to a dead data source.
TfrmWareHouseSet::~TfrmWareHouseSet()
{
    DBGridEh1->SetDataSource(nullptr);
    adoWareHouseSet->Close();
}

// Closing and opening runs the query again, which is how rows written outside this data set become
// visible. The cursor then goes to houseId; 0 means there is no row to look for, as after a
// delete.
void TfrmWareHouseSet::Reopen(int houseId)
{
    adoWareHouseSet->Close();
    adoWareHouseSet->Open();
    if (houseId != 0)
        adoWareHouseSet->Locate(QStringLiteral("HouseId"), houseId);
}

// With no rows it returns false and leaves the record as it was; otherwise the record is loaded
// from the row under the cursor.
bool TfrmWareHouseSet::CurrentHouse(TWareHouse &house) const
{
    if (IsDataSetEmpty(adoWareHouseSet.get()))
        return false;
    house.LoadFromDataSet(adoWareHouseSet.get());
    return true;
}

void TfrmWareHouseSet::tbnAddNewHouseClick()
{
    TWareHouse house;
    house.CreateTime = dmConnect->GetServerTime();
    if (!ExecuteHouseDialog(QStringLiteral("新增仓库"), house))
        return;
    house.Insert(); // a name another desk took meanwhile is refused here
    Reopen(house.HouseId);
}

void TfrmWareHouseSet::tbnModifyClick()
{
    TWareHouse house;
    if (!CurrentHouse(house))
        return;
    // Copied before the dialog runs, because the dialog overwrites house. The copy serves both the
    // rename test and Update.
    const TWareHouse before = house;
    if (!ExecuteHouseDialog(QStringLiteral("修改仓库"), house))
        return;
    // Asked only when the name differs and the warehouse is in use: a changed place or memo saves
    // without a question. Answering no drops the edited local copy, and nothing has been written
    // yet.
    if (house.HouseName != before.HouseName && WareHouseInUse(house.HouseId) &&
        !QvAsk(QStringLiteral("修改仓库名称将同时修改商品出入库记录中相同仓库标识的仓库名称，确认要修改吗？ ")))
        return;
    house.Update(before); // the rename and its copies in one transaction
    Reopen(house.HouseId);
}

void TfrmWareHouseSet::tbnDelWareHouseClick()
{
    TWareHouse house;
    if (!adoWareHouseSet->Active() || !CurrentHouse(house))
        return;
    // A warehouse in use is refused by exception before the user is asked, so the question appears
    // only for one that can be deleted.
    if (WareHouseInUse(house.HouseId))
        throw Exception(QStringLiteral("‘") + house.HouseName +
                        QStringLiteral("’已经在商品管理业务中使用，不允许删除！"));
    if (!QvAsk(QStringLiteral("确认删除仓库‘") + house.HouseName + QStringLiteral("’吗？"), TqvMsgButtons::YesNo))
        return;
    DeleteWareHouse(house.HouseId);
    Reopen(0);
}

void TfrmWareHouseSet::tbnSelectHouseClick()
{
    if (m_mode != 1 || IsDataSetEmpty(adoWareHouseSet.get()))
        return;
    Finish(true);
}

// In the picker this ends the host's exec() in SelectWareHouse with accepted or rejected. Without
// a host the window just closes, and chosen makes no difference.
void TfrmWareHouseSet::Finish(bool chosen)
{
    if (m_host) {
        if (chosen)
            m_host->accept();
        else
            m_host->reject();
    } else {
        close();
    }
}

// --- the warehouse dialog ----------------------------------------------------------------------------------

TfrmAddWareHouse::TfrmAddWareHouse(QWidget *owner, TWareHouse *house)
    : QDialog(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_house(house), m_before(*house)
{
    setObjectName(QStringLiteral("frmAddWareHouse"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    const auto edit = [&](const char *name, const char *label, const QString &text) {
        auto *e = new QLineEdit(text, this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMinimumWidth(240);
        form->addRow(QString::fromUtf8(label), e);
        return e;
    };
    EditHouseName = edit("EditHouseName", "仓库名称", house->HouseName);
    EditHousePlace = edit("EditHousePlace", "仓库地址", house->HousePlace);
    EditMemo = edit("EditMemo", "简要备注", house->strMemo);
    layout->addLayout(form);
    // (The labels are the dialog's once the form is in its layout: they name the boxes.)
    const QString table = QLatin1String(wareschema::kWareHouseSet);
    LimitToColumn(EditHouseName, table, QLatin1String(wareschema::col::HouseName));
    LimitToColumn(EditHousePlace, table, QLatin1String(wareschema::col::HousePlace));
    LimitToColumn(EditMemo, table, QLatin1String(wareschema::col::strMemo));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    ButtonOk = new QPushButton(QStringLiteral("确认"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("取消"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);
    // The buttons are passed by object name only, so they must already exist and their names must
    // match these strings.
    BindButtons(this, {{"ButtonOk", "", "", [this](QWidget *) { ButtonOkClick(); }},
                       {"ButtonCancel", "", "", [this](QWidget *) { ButtonCancelClick(); }}});
}

// The trimmed texts go into the caller's record before the checks, so " A " is checked and kept as
// "A". A refusal leaves the dialog open with the record already changed; the next OK overwrites it
// and reject() restores it.
void TfrmAddWareHouse::ButtonOkClick()
{
    m_house->HouseName = EditHouseName->text().trimmed();
    m_house->HousePlace = EditHousePlace->text().trimmed();
    m_house->strMemo = EditMemo->text().trimmed();
    if (const TqvRefusal refusal = CheckWareHouseName(m_house->HouseName, m_house->HouseId); refusal.IsRefused()) {
        ShowBalloon(EditHouseName, refusal.Text);
        return;
    }
    if (const TqvRefusal refusal = CheckColumnBoxes(this); refusal.IsRefused())
        return ShowRefusal(this, refusal);
    accept();
}

void TfrmAddWareHouse::ButtonCancelClick()
{
    reject();
}

// Cancel, Esc and the title bar's close button all arrive here, since QDialog routes them through
// reject(). Restoring the copy taken at construction undoes what a refused OK left in the record.
void TfrmAddWareHouse::reject()
{
    *m_house = m_before;
    QDialog::reject();
}

// --- opening ---------------------------------------------------------------------------------------------

TfrmWareHouseSet *CreateFrmWareHouseSet(QWidget *owner)
{
    auto *form = new TfrmWareHouseSet(owner, 0);
    // The window deletes itself on closing, so a caller must not keep the plain pointer past that;
    // frmWareHouseSet() returns null by then.
    form->setAttribute(Qt::WA_DeleteOnClose);
    return form;
}

bool SelectWareHouse(QWidget *owner, TWareHouse &house, QPoint at)
{
    TWareFormHost host(owner, QStringLiteral("frmWareHouseSelect"));
    auto *picker = new TfrmWareHouseSet(&host, 1);
    // Must be set before exec(), as Finish would otherwise close only the picker and leave the
    // host's modal loop without a result.
    picker->m_host = &host;
    host.Hold(picker);
    FitFormToWorkArea(&host, at);
    host.move(at);
    if (host.exec() != QDialog::Accepted)
        return false;
    // The host is a local object, so the picker and its open query still exist here and the
    // selected row can be read. On a cancel the caller's record stays untouched.
    return picker->CurrentHouse(house);
}

TfrmWareHouseSet *frmWareHouseSet()
{
    return g_frmWareHouseSet.data();
}
