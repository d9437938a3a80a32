#pragma once
// What the journeys read of the program's grids and lists to check a step (on the main thread, inside
// TJourney::OnMain or a wait's condition): rows, the text of a cell by its field, a footer's text.
#include <QString>

class TDBGridEh;

namespace journey {

// The rows of the grid or list view found by name; -1 when none is visible.
int RowsOf(const QString &viewName);
// The data grid found by name (visible), or null.
TDBGridEh *GridOf(const QString &gridName);
// The text the grid shows in the row for the field (empty when the grid has no such column or row).
QString CellText(TDBGridEh *grid, int row, const QString &field);
// The row of the grid whose field shows exactly `text`; -1 when none does.
int RowWith(TDBGridEh *grid, const QString &field, const QString &text);
// The text of the field's footer.
QString FooterOf(TDBGridEh *grid, const QString &field);
// The number of a money text as a grid shows it ("￥1,234.50" gives 1234.5); NaN when there is none.
double MoneyOf(const QString &text);
// Two amounts of money equal to the fen.
inline bool SameMoney(double a, double b)
{
    return a > b - 0.005 && a < b + 0.005;
}

} // namespace journey
