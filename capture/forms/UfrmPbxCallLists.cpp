/*
 * Two modal editor windows over the call-right list and the call-type list of one exchange format.
 * Both work the same way: the constructor loads the list from the registry, Fill copies it into
 * the grid, and edits go straight into the list item of the same row, so grid row and list index
 * must stay equal. Adding or deleting changes the list first and then calls Fill again. Only
 * SaveAndClose writes to pbx.xml and the registry. m_filling keeps the grid's change signals from
 * writing back while code fills it.
 */
#include "capture/forms/UfrmPbxCallLists.h"

#include "capture/format/Uqvhdgsclasses.h"
#include "capture/forms/ui_UfrmPBXCallRight.h"
#include "capture/forms/ui_UfrmPbxCallType.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPointer>
#include <QTableWidget>

namespace {
QPointer<TfrmPBXCallRight> frmPBXCallRight;
QPointer<TfrmPbxCallType> frmPbxCallType;
} // namespace

namespace {

void SetUpGrid(QTableWidget *grid, const QStringList &titles, const QList<int> &widths)
{
    grid->setColumnCount(int(titles.size()));
    grid->setHorizontalHeaderLabels(titles);
    for (int i = 0; i < widths.size(); ++i)
        grid->setColumnWidth(i, widths[i]);
    grid->verticalHeader()->setMinimumWidth(40);
    // The last section stretches, so the last entry of widths gives way to whatever room is left.
    grid->horizontalHeader()->setStretchLastSection(true);
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(10);
    grid->setFont(font);
    QPalette pal = grid->palette();
    pal.setColor(QPalette::Text, QColor(0, 0, 128)); // navy
    grid->setPalette(pal);
}

// Row numbers, "n >>" on the current row.
void NumberRows(QTableWidget *grid, const char *plain, const char *current)
{
    // With three rows and the current one at index 1, the formats of the call-right grid give "1
    // ", "2 >>" and "3 ". Both formats must take exactly one integer.
    QStringList labels;
    for (int r = 0; r < grid->rowCount(); ++r)
        labels << QString::asprintf(r == grid->currentRow() ? current : plain, r + 1);
    grid->setVerticalHeaderLabels(labels);
}

} // namespace

// --- call rights ------------------------------------------------------------------------------------------

TfrmPBXCallRight::TfrmPBXCallRight(QWidget *owner, ThdgsBase &format)
    : QDialog(owner), ui(std::make_unique<Ui::TfrmPBXCallRight>()), m_format(format)
{
    ui->setupUi(this);
    setWindowTitle(format.MachineName + QStringLiteral(" 分机等级设置"));
    m_format.CallRights().LoadFromRegistry();
    SetUpGrid(ui->StringGrid1, {QStringLiteral("分机等级"), QStringLiteral("等级说明")}, {100, 240});
    Fill(0);
    connect(ui->StringGrid1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (m_filling)
            return;
        TCallRightItem *right = m_format.CallRights().GetItem(item->row());
        if (!right)
            return;
        if (item->column() == 0) {
            // Text that is empty or no integer leaves the stored level alone, and the cell is then
            // rewritten from the item: " 7 " stores and shows 7, "abc" brings the old level back.
            bool ok = false;
            const int level = item->text().trimmed().toInt(&ok);
            if (!item->text().trimmed().isEmpty() && ok)
                right->CallRight = level;
            // Without the block, setText would raise itemChanged again and re-enter this handler.
            const QSignalBlocker block(ui->StringGrid1);
            item->setText(QString::number(right->CallRight));
        } else {
            right->strMemo = item->text();
        }
    });
    connect(ui->StringGrid1, &QTableWidget::currentCellChanged, this,
            [this] { NumberRows(ui->StringGrid1, "%i ", "%i >>"); });
    BindButtons(this, {{"btnAdd", "", "", [this](QWidget *) { AddRight(); }},
                       {"btnDelete", "", "", [this](QWidget *) { DeleteRight(); }},
                       {"btnSave", "", "", [this](QWidget *) { SaveAndClose(); }},
                       {"btnCancel", "", "", [this](QWidget *) { reject(); }}});
    frmPBXCallRight = this;
}

TfrmPBXCallRight::~TfrmPBXCallRight()
{
    if (frmPBXCallRight == this)
        frmPBXCallRight = nullptr;
}

QTableWidget *TfrmPBXCallRight::Grid() const
{
    return ui->StringGrid1;
}

// Rebuilds the grid from the list and selects the row asked for, which may lie past the end: after
// the last of three rows is deleted DeleteRight passes 2, and qBound makes it 1. An empty list
// selects nothing.
void TfrmPBXCallRight::Fill(int current)
{
    m_filling = true;
    TPBXCallRight &rights = m_format.CallRights();
    QTableWidget *grid = ui->StringGrid1;
    grid->setRowCount(rights.Count());
    for (int r = 0; r < rights.Count(); ++r) {
        const TCallRightItem *item = rights.GetItem(r);
        grid->setItem(r, 0, new QTableWidgetItem(QString::number(item->CallRight)));
        grid->setItem(r, 1, new QTableWidgetItem(item->strMemo));
    }
    if (rights.Count() > 0)
        grid->setCurrentCell(qBound(0, current, rights.Count() - 1), 1);
    grid->setEditTriggers(rights.Count() > 0 ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    // Needed besides the currentCellChanged handler, because the current row can stay the same
    // while the number of rows changes.
    NumberRows(grid, "%i ", "%i >>");
    m_filling = false;
}

// A new level is refused while some row has a blank description; the cursor goes to that row
// before the exception, so the operator sees which one is meant.
void TfrmPBXCallRight::AddRight()
{
    TPBXCallRight &rights = m_format.CallRights();
    for (int r = 0; r < rights.Count(); ++r)
        if (rights.GetItem(r)->strMemo.trimmed().isEmpty()) {
            ui->StringGrid1->setCurrentCell(r, 1);
            throw Exception(QStringLiteral("请输入第 %1 行的分机等级说明。").arg(r + 1));
        }
    TCallRightItem item;
    item.MachineName = m_format.MachineName;
    rights.Add(item);
    Fill(rights.Count() - 1);
    ui->StringGrid1->setFocus();
}

// The grid row serves as the list index. After the delete, Fill gets the same number, so the
// cursor lands on the row that moved up, or on the new last row.
void TfrmPBXCallRight::DeleteRight()
{
    const int row = ui->StringGrid1->currentRow();
    if (m_format.CallRights().Count() == 0 || row < 0)
        return;
    if (!QvAsk(QStringLiteral("确认删除第 %1 行吗？").arg(row + 1), TqvMsgButtons::YesNo, TqvMsgIcon::Question))
        return;
    m_format.CallRights().Delete(row);
    Fill(row);
}

// The descriptions are all checked before anything is written, so a refusal leaves pbx.xml and the
// registry as they were and the window open.
void TfrmPBXCallRight::SaveAndClose()
{
    TPBXCallRight &rights = m_format.CallRights();
    for (int r = 0; r < rights.Count(); ++r)
        if (rights.GetItem(r)->strMemo.trimmed().isEmpty()) {
            ui->StringGrid1->setCurrentCell(r, 1);
            throw Exception(QStringLiteral("第 %1 行等级说明不能为空。").arg(r + 1));
        }
    for (int r = 0; r < rights.Count(); ++r)
        rights.GetItem(r)->MachineName = m_format.MachineName;
    // The delete must come before the save; the other way round it would remove the rows just
    // written.
    rights.DeleteFromXml(m_format.MachineName);
    rights.SaveToXml(m_format.MachineName);
    rights.SaveToRegistry(m_format.MachineName);
    accept();
}

int ShowPbxCallRight(QWidget *owner, ThdgsBase &format)
{
    TfrmPBXCallRight form(owner, format);
    return form.exec() == QDialog::Accepted ? 1 : 0;
}

// --- call types -------------------------------------------------------------------------------------------

TfrmPbxCallType::TfrmPbxCallType(QWidget *owner, ThdgsBase &format)
    : QDialog(owner), ui(std::make_unique<Ui::TfrmPbxCallType>()), m_format(format)
{
    ui->setupUi(this);
    setWindowTitle(format.MachineName + QStringLiteral("  信息标识符设置："));
    m_format.CallTypes().LoadFromRegistry();
    SetUpGrid(
        ui->StringGrid1,
        {QStringLiteral("标识符"), QStringLiteral("通话类型"), QStringLiteral("是否计费"), QStringLiteral("说明")},
        {100, 100, 60, 160});
    resize(520, height());
    Fill(0);
    connect(ui->StringGrid1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (m_filling)
            return;
        TCallTypeItem *type = m_format.CallTypes().GetItem(item->row());
        if (!type)
            return;
        // Only columns 0 and 3 hold typed text. The call kind goes through SetKind and the billed
        // mark through ToggleBilled.
        if (item->column() == 0)
            type->strCallTypeId = item->text();
        else if (item->column() == 3)
            type->strMemo = item->text();
    });
    connect(ui->StringGrid1, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == 2)
            ToggleBilled(row);
    });
    connect(ui->StringGrid1, &QTableWidget::currentCellChanged, this,
            [this] { NumberRows(ui->StringGrid1, "%u", "%u >> "); });
    BindButtons(this, {{"btnAdd", "", "", [this](QWidget *) { AddType(); }},
                       {"btnDelete", "", "", [this](QWidget *) { DeleteType(); }},
                       {"btnSave", "", "", [this](QWidget *) { SaveAndClose(); }},
                       {"btnCancel", "", "", [this](QWidget *) { reject(); }}});
    frmPbxCallType = this;
}

TfrmPbxCallType::~TfrmPbxCallType()
{
    if (frmPbxCallType == this)
        frmPbxCallType = nullptr;
}

QTableWidget *TfrmPbxCallType::Grid() const
{
    return ui->StringGrid1;
}

// Same filling as in the call-right window, with a list box per row. Each list box captures its
// row number, which stays right because adding and deleting both rebuild all rows.
void TfrmPbxCallType::Fill(int current)
{
    m_filling = true;
    TPBXCallType &types = m_format.CallTypes();
    QTableWidget *grid = ui->StringGrid1;
    grid->setRowCount(types.Count());
    for (int r = 0; r < types.Count(); ++r) {
        const TCallTypeItem *item = types.GetItem(r);
        grid->setItem(r, 0, new QTableWidgetItem(item->strCallTypeId));
        auto *kind = new QComboBox(grid);
        for (int k = 0; k < CallKindCount; ++k)
            kind->addItem(CallKindNames[k]);
        // A stored kind outside the list is shown as the nearest entry, -1 as the first one; the
        // item keeps its own value until the operator picks a kind.
        kind->setCurrentIndex(qBound(0, item->callType, CallKindCount - 1));
        kind->setObjectName(QStringLiteral("ComboCallKind%1").arg(r));
        // activated comes only from the operator's choice, so an index set by code does not lead
        // back to SetKind.
        connect(kind, &QComboBox::activated, this, [this, r](int k) { SetKind(r, k); });
        grid->setCellWidget(r, 1, kind);
        auto *billed = new QTableWidgetItem;
        // Without ItemIsUserCheckable Qt does not change the tick on a click. The click arrives as
        // cellClicked instead, and ToggleBilled changes item and tick together.
        billed->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        billed->setCheckState(item->BCount ? Qt::Checked : Qt::Unchecked);
        grid->setItem(r, 2, billed);
        grid->setItem(r, 3, new QTableWidgetItem(item->strMemo));
    }
    if (types.Count() > 0)
        grid->setCurrentCell(qBound(0, current, types.Count() - 1), 0);
    NumberRows(grid, "%u", "%u >> ");
    m_filling = false;
}

// Stores the kind first and then brings the list box into step, so it also works when called from
// code. A null item or a kind outside 0 to CallKindCount - 1 changes nothing.
void TfrmPbxCallType::SetKind(int row, int kind)
{
    if (TCallTypeItem *type = m_format.CallTypes().GetItem(row))
        if (kind >= 0 && kind < CallKindCount) {
            type->callType = kind;
            if (auto *list = qobject_cast<QComboBox *>(ui->StringGrid1->cellWidget(row, 1))) {
                const QSignalBlocker block(list);
                list->setCurrentIndex(kind);
            }
        }
}

void TfrmPbxCallType::ToggleBilled(int row)
{
    TCallTypeItem *type = m_format.CallTypes().GetItem(row);
    if (!type)
        return;
    type->BCount = !type->BCount;
    m_filling = true;
    ui->StringGrid1->item(row, 2)->setCheckState(type->BCount ? Qt::Checked : Qt::Unchecked);
    m_filling = false;
}

// A new type starts with kind 0 and billed. Other than in AddRight, rows still blank do not stop a
// further one.
void TfrmPbxCallType::AddType()
{
    TCallTypeItem item;
    item.MachineName = m_format.MachineName;
    item.callType = 0;
    item.BCount = true;
    item.strMemo.clear();
    m_format.CallTypes().Add(item);
    Fill(m_format.CallTypes().Count() - 1);
}

void TfrmPbxCallType::DeleteType()
{
    const int row = ui->StringGrid1->currentRow();
    if (m_format.CallTypes().Count() == 0 || row < 0)
        return;
    if (!QvAsk(QStringLiteral("确认删除第 %1 行吗？").arg(row + 1), TqvMsgButtons::YesNo, TqvMsgIcon::Question))
        return;
    m_format.CallTypes().Delete(row);
    Fill(row);
}

// Deletes the format's old rows before writing the new ones, in the same order as the call-right
// window.
void TfrmPbxCallType::SaveAndClose()
{
    TPBXCallType &types = m_format.CallTypes();
    types.DeleteFromXml(m_format.MachineName);
    types.SaveToXml(m_format.MachineName);
    types.SaveToRegistry(m_format.MachineName);
    accept();
}

bool ShowPbxCallType(QWidget *owner, ThdgsBase &format)
{
    TfrmPbxCallType form(owner, format);
    return form.exec() == QDialog::Accepted;
}
