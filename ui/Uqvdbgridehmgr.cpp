/*
 * Grid helpers shared by the windows: copying a value down the selected rows, finding columns and
 * cells by field, and setting up a list grid's look and titles. The functions keep nothing between
 * calls and work on the grid they are given; a null grid yields an empty or default result.
 * Copying writes through the grid's data set, with a scope object holding the cursor and controls;
 * the cell lookups translate a column index into the grid's own cell numbering.
 */
#include "ui/Uqvdbgridehmgr.h"

#include <QApplication>
#include <QCursor>

namespace {

// The override cursor and the held controls, given back on every way out.
class THourglass {
public:
    // The destructor undoes these two calls in reverse order, also while an exception from a post
    // unwinds the stack. Both calls need exactly one matching undo, which is why copying is
    // deleted.
    explicit THourglass(TDataSet *ds) : m_ds(ds)
    {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_ds->DisableControls();
    }
    ~THourglass()
    {
        m_ds->EnableControls();
        QApplication::restoreOverrideCursor();
    }
    THourglass(const THourglass &) = delete;
    THourglass &operator=(const THourglass &) = delete;

private:
    TDataSet *m_ds;
};

} // namespace

void CopyFieldToSelectedRows(TDBGridEh *grid, TField *field)
{
    TDataSet *ds = grid ? grid->DataSet() : nullptr;
    if (!ds || !ds->Active() || ds->IsEmpty() || !field)
        return;
    // Read before any move: once GotoBookmark changes the current record, the field gives that
    // row's value instead of the one to copy.
    const QVariant value = field->Value();
    grid->SetSelectedField(field);
    // The bookmarks are taken before the first post, which may move the rows' positions.
    std::vector<TBookmark> marks;
    for (int i = 0; i < grid->SelectedRows().Count(); ++i)
        marks.push_back(grid->SelectedRows().Items(i));
    THourglass wait(ds);
    for (const TBookmark &bm : marks) {
        ds->GotoBookmark(bm);
        if (ds->State() != dsEdit && ds->State() != dsInsert)
            ds->Edit();
        field->SetValue(value);
        ds->Post();
    }
}

// The bottom edge counts as inside: with a top of 40 and a height of 20, y from 40 to 60 is
// accepted, one more than QRect::bottom() gives.
bool IsPointInCurrentRow(TDBGridEh *grid, int x, int y)
{
    (void)x;
    if (!grid || grid->Row() < 0)
        return false;
    const QRect r = grid->CellRect(grid->Col(), grid->Row());
    if (r.isEmpty())
        return false;
    return y >= r.top() && y <= r.top() + r.height();
}

QString GetSortFieldName(TDBGridEh *grid, const QString &defaultName)
{
    // Column order decides, not sort priority: if the first marked column has sort index 2 and a
    // later one has 1, the first is returned.
    if (grid)
        for (const auto &c : grid->Columns())
            if (c->Title.SortIndex() > 0 && c->Title.SortMarker() != smNoneEh && !c->FieldName().isEmpty())
                return c->FieldName();
    return defaultName;
}

TField *FindGridField(TDBGridEh *grid, const QString &fieldName)
{
    if (!grid)
        return nullptr;
    // Only the name asked for is trimmed; the column's own name is compared as it stands.
    for (const auto &c : grid->Columns())
        if (c->FieldName().compare(fieldName.trimmed(), Qt::CaseInsensitive) == 0)
            return c->Field();
    return nullptr;
}

bool GetFieldCellRect(TDBGridEh *grid, const QString &fieldName, QRect *rect)
{
    if (!grid)
        return false;
    int found = -1;
    // The loop runs on after a match, so the last matching column wins: with matches at 1 and 4,
    // found ends as 4. FindGridField stops at the first.
    for (int i = 0; i < grid->Columns().Count(); ++i)
        if (grid->Columns()[i]->FieldName().compare(fieldName.trimmed(), Qt::CaseInsensitive) == 0)
            found = i;
    if (found < 0)
        return false;
    // True means that a column shows the field, not that its cell is visible: the rectangle may
    // still be empty. CellRect counts the cells before the data columns too, so with an offset of
    // 1 data column 2 is cell 3.
    if (rect)
        *rect = grid->Row() < 0 ? QRect() : grid->CellRect(found + grid->IndicatorOffset(), grid->Row());
    return true;
}

QPoint GetFieldCellScreenPoint(TDBGridEh *grid, TField *field)
{
    if (!grid)
        return QPoint();
    for (int i = 0; i < grid->Columns().Count(); ++i) {
        TColumnEh *c = grid->Columns()[i];
        // A null field is never matched, even by a column without a field, and so ends at the
        // grid's corner.
        if (field && c->Field() == field) {
            const QRect r = grid->Row() < 0 ? QRect() : grid->CellRect(i + grid->IndicatorOffset(), grid->Row());
            if (r.isEmpty())
                break;
            return grid->mapToGlobal(QPoint(r.left(), r.top() + r.height()));
        }
    }
    return grid->mapToGlobal(QPoint(0, 0));
}

void SetupListGridStyle(TDBGridEh *grid)
{
    if (!grid)
        return;
    grid->SetFooterRowCount(1);
    grid->SetFooterColor(clMoneyGreen);
    // The current font is taken and put back with only its colour changed, so the footer keeps its
    // typeface and size.
    TqvFont footerFont = grid->FooterFont();
    footerFont.Color = clMaroon;
    grid->SetFooterFont(footerFont);
    grid->SumList().SetActive(true);
    grid->SetOptions(dgTitles | dgColumnResize | dgColLines | dgRowLines | dgRowSelect | dgAlwaysShowSelection);
}

void ApplyGridTitles(TDBGridEh *grid, std::span<const TqvGridTitle> titles,
                     const std::function<void(TColumnEh *, const TqvGridTitle &)> &more)
{
    if (!grid)
        return;
    for (const auto &column : grid->Columns()) {
        // The first entry matching a column wins and later duplicates are passed over, while two
        // columns showing the same field both get the title. As `more` runs last, it can override
        // the caption and footer set here.
        for (const TqvGridTitle &t : titles) {
            if (column->FieldName().compare(QLatin1String(t.field), Qt::CaseInsensitive) != 0)
                continue;
            column->Title.SetCaption(QString::fromUtf8(t.caption));
            if (t.footer != fvtNon)
                column->Footer().ValueType = t.footer;
            if (more)
                more(column.get(), t);
            break;
        }
    }
}
