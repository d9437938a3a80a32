#pragma once
// Grid set-ups and grid drawing handlers of the hotel's data sets: the window side of the hotel model.
//
// The drawing handlers have the grid's draw-column-cell form (grid, rectangle, column index, column,
// state) and are attached by the windows that show the data sets:
//     grid->OnDrawColumnCell = StayGridDrawColumnCell;
#include <QRect>

class TDBGridEh;
class TColumnEh;

// Consumption lists: list style, titles of the QiTaShouFei columns, a record count under the name and
// the sum under the amount.
void SetupQiTaShouFeiGrid(TDBGridEh *grid);

// A cell in the grid's colours, the selected row highlighted (white on the highlight colour).
void PlainGridDrawColumnCell(TDBGridEh *Sender, const QRect &Rect, int DataCol, TColumnEh *Column, int State);
// A cell of a stay list: bold for a stay without a check-out style, the rent columns (RentStyle, zsDays) on
// the rent style's colour (also when selected, with the grid's font colour), "团队统一计算" in the deposit
// columns of a team member, other selected cells highlighted. Nothing on an empty data set.
void StayGridDrawColumnCell(TDBGridEh *Sender, const QRect &Rect, int DataCol, TColumnEh *Column, int State);
