/*
 * Sets up the lists and grids of the member and commission windows. The two grid functions rebuild
 * a grid's columns, footers and state colours; the other helpers add pick lists to columns, attach
 * a toolbar menu and fill the four-item state list of the audit dialogs. Columns must exist before
 * colours or pick lists are attached, because these look a column up by field name and quietly do
 * nothing when it is missing.
 */
#include "cashier/forms/UMemberLists.h"
#include "core/forms/UFormKit.h"

#include "platform/db/UADODataSet.h"
#include "ui/UDBGridEh.h"
#include "ui/Udmimagelist.h"
#include "ui/Uqvcolor.h"

#include <QAbstractButton>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVariant>

#include <algorithm>

namespace {

// The audit dialogs' state list: each item on the dialog's colour in black, the set-item picture for the
// selected state and the unset-item picture for the others in a 16-pixel cell at its left.
class TAuditStateDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Paints the whole item without calling the base class, so there is no style highlight or
    // focus frame: the picture alone tells which state is selected.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const auto *list = qobject_cast<const QListWidget *>(option.widget);
        // The background comes from the list's parent, which makes the items blend into the
        // dialog; without a parent the widget's own colour is used.
        const QWidget *dialog = list && list->parentWidget() ? list->parentWidget() : option.widget;
        const QRect r = option.rect;
        painter->save();
        painter->fillRect(r, dialog ? dialog->palette().color(QPalette::Window) : option.palette.window().color());
        const bool selected = option.state & QStyle::State_Selected;
        // Centres the picture vertically: in a 24-pixel row it starts 4 pixels down. The cell
        // covers left+2 to left+17, so the text below starts at left+22.
        const QRect cell(r.left() + 2, r.top() + (r.height() - 16) / 2, 16, 16);
        // Without the image list the picture is skipped and the text is still drawn.
        if (dmImageList)
            dmImageList->ImageListMenu16->Draw(*painter, cell.left(), cell.top(), AuditStateImageIndex(selected));
        painter->setPen(Qt::black);
        painter->setFont(option.font);
        const QRect text(cell.right() + 1 + 4, r.top() + 2, r.right() - 2 - (cell.right() + 1 + 4), r.height() - 4);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(24, option.fontMetrics.height()));
        return size;
    }
};

} // namespace

// Picture numbers within ImageListMenu16, which the delegate above draws from.
int AuditStateImageIndex(bool selected)
{
    return selected ? 64 : 65;
}

// Colours a state column through its OnGetCellParams, replacing a handler set earlier on that
// column. States 0 and 1 share one pair of colours, 2 and 3 have their own, and other values keep
// the grid's colours.
void DrawAuditStateCell(TDBGridEh *grid, const QString &stateField)
{
    TColumnEh *column = grid->FieldColumns(stateField);
    if (!column)
        return;
    column->OnGetCellParams = [stateField](TColumnEh *sender, bool editMode, TColCellParamsEh &params) {
        // The cell being edited keeps its normal colours.
        if (editMode)
            return;
        TDataSet *ds = sender->Grid()->DataSet();
        if (!ds || !ds->Active() || ds->IsEmpty())
            return;
        TField *f = sender->Field();
        if (!f)
            return;
        switch (f->AsInteger()) {
        case 0:
        case 1:
            params.Background = clNavy;
            params.Font.Color = clCream;
            break;
        case 2:
            params.Background = clFuchsia;
            params.Font.Color = clNavy;
            break;
        case 3:
            params.Background = clRed;
            params.Font.Color = clNavy;
            break;
        default:
            break;
        }
    };
}

// Makes a read-only, row-selecting grid. Clearing the columns first lets the function run again
// without doubling them.
void SetupAgreeRewardGrid(TDBGridEh *grid)
{
    grid->SetReadOnly(true);
    grid->SetOptions((grid->Options() | dgRowSelect | dgAlwaysShowSelection) & ~dgEditing);
    grid->Columns().Clear();
    // The grid's own titles: the list may stay closed until a member is chosen.
    static constexpr TqvColumnSpec columns[] = {{"AgreementCode", "会员编号", 140},
                                                {"ReturnPoints", "本次返点数", 90, colSum},
                                                {"AgreeReward", "本次返点金额", 110, colSum},
                                                {"RewardStyle", "返点方式", 150},
                                                {"AuditState", "审核状态", 90},
                                                {"djTime", "申请时间", 140},
                                                {"djYuan", "登记", 80},
                                                {"Auditer", "审核", 80},
                                                {"AuditTime", "审核时间", 140}};
    AddGridColumns(grid, columns);
    grid->SetFooterRowCount(1);
    // The lookup is used without a null check because AddGridColumns has just added this field;
    // renaming it in the table means renaming it here too.
    grid->FieldColumns(QStringLiteral("AgreementCode"))->Footer().ValueType = fvtCount;
    // The footer totals of the colSum columns and the count depend on the sum list being active.
    grid->SumList().SetActive(true);
    DrawAuditStateCell(grid, QStringLiteral("AuditState"));
}

void SetupRewardJiLuGrid(TDBGridEh *grid)
{
    grid->SetReadOnly(true);
    grid->SetOptions((grid->Options() | dgRowSelect | dgAlwaysShowSelection) & ~dgEditing);
    // Needed for the titles below: the part before "|" is a shared heading, so the first four
    // columns stand together under one.
    grid->SetUseMultiTitle(true);
    grid->Columns().Clear();
    static constexpr TqvColumnSpec columns[] = {{"djlsh", "销售记录|流水号", 70},
                                                {"RoomNum", "销售记录|房间号", 70},
                                                {"Tuandui_id", "销售记录|团队编号", 70},
                                                {"JDDX", "销售记录|接待对象", 130},
                                                {"Rewarder", "提成人员", 90},
                                                {"Reward", "提成金额", 100, colSum},
                                                {"RewardState", "审核状态", 90},
                                                {"djTime", "申请时间", 140},
                                                {"djYuan", "登记", 70},
                                                {"Auditer", "审核", 70},
                                                {"AuditTime", "审核时间", 140}};
    AddGridColumns(grid, columns);
    grid->SetFooterRowCount(1);
    // The row count sits under the first column outside the shared heading.
    grid->FieldColumns(QStringLiteral("Rewarder"))->Footer().ValueType = fvtCount;
    grid->SumList().SetActive(true);
    DrawRewardStateCell(grid);
}

// The lambda keeps the toolBar pointer, so the tool bar must live as long as the menu can be
// opened.
void AttachToolBarMenu(TDBGridEh *grid, QWidget *toolBar)
{
    AttachControlPopup(grid, {grid}, QStringLiteral("PopupMenu1"), [toolBar] { return QList<QWidget *>{toolBar}; });
}

// Stores the names in a property of the grid, keyed by lower-case field name, so one click handler
// serves several columns. A second call for the same field replaces its list.
void SetColumnPickList(TDBGridEh *grid, const QString &field, const QStringList &names)
{
    TColumnEh *column = grid->FieldColumns(field);
    if (!column)
        return;
    column->ButtonStyle = cbsEllipsis;
    // This is a copy of the stored map, so the changed map has to be written back below.
    auto lists = grid->property("vexoPickLists").value<QVariantMap>();
    lists.insert(field.toLower(), names);
    grid->setProperty("vexoPickLists", lists);
    // Belongs to the grid, not the column, and replaces any earlier handler. It captures nothing
    // and reads the lists at click time, so setting it again for the next column does no harm.
    grid->OnEditButtonClick = [](TDBGridEh *g) {
        TField *f = g->SelectedField();
        TDataSet *ds = g->DataSet();
        if (!f || !ds || !ds->Active())
            return;
        const QStringList names =
            g->property("vexoPickLists").value<QVariantMap>().value(f->FieldName().toLower()).toStringList();
        if (names.isEmpty())
            return;
        QMenu menu(g);
        menu.setObjectName(QStringLiteral("PickList"));
        for (const QString &n : names)
            menu.addAction(n);
        // A fallback at half the grid's height, used when the current cell has no visible
        // rectangle; otherwise the menu opens under the cell.
        QPoint at = g->mapToGlobal(QPoint(0, g->height() / 2));
        const QRect cell = g->CellRect(g->Col(), g->Row());
        if (!cell.isEmpty())
            at = g->viewport()->mapToGlobal(cell.bottomLeft());
        // Waits for the choice; a dismissed menu returns null and leaves the record out of edit
        // mode.
        QAction *chosen = menu.exec(at);
        if (!chosen)
            return;
        // Edit is called only from browsing, so a record already being inserted or edited stays in
        // its state. The new value is set but not posted here.
        if (ds->State() == dsBrowse)
            ds->Edit();
        f->SetAsString(chosen->text());
    };
}

// Reads exactly four strings, so names must point to at least four. A current outside 0 to 3
// selects no row.
void FillStateList(QListWidget *list, const QString *names, int current)
{
    list->clear();
    // The list may be refilled often, so the delegate is created once. It gets the list as parent
    // because setItemDelegate takes no ownership.
    if (!dynamic_cast<TAuditStateDelegate *>(list->itemDelegate()))
        list->setItemDelegate(new TAuditStateDelegate(list));
    for (int i = 0; i < 4; ++i) {
        auto *item = new QListWidgetItem(names[i], list);
        QSize hint = item->sizeHint();
        // At least 24 pixels: a font height of 16 gives 22 and is raised to 24, while 20 gives 26.
        hint.setHeight(std::max(24, list->fontMetrics().height() + 6));
        item->setSizeHint(hint);
    }
    if (current >= 0 && current < 4)
        list->setCurrentRow(current);
}

// Gives screen coordinates for placing a popup under a control; a null widget gives the point 0,0.
QPoint BelowLeft(QWidget *w)
{
    return w ? w->mapToGlobal(QPoint(0, w->height())) : QPoint();
}
