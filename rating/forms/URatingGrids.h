#pragma once
// Grid set-ups of the call-accounting data sets: the window side of the rating model.
class TDBGridEh;

// The look of a grid over a call table: `frozenCols` frozen columns, one footer row (money green, maroon
// font) with the row count under PhoneNum and the sum under callMoney, the sums on; exactly titles, column
// resizing, column and row lines, whole-row selection always shown (no editing, no indicator); every
// column of a call-table field (by name, ignoring case) gets its grid title, startDateTime the up sort
// marker. Other columns keep their titles.
void SetupHuaDanGrid(TDBGridEh *grid, int frozenCols);
// The look of a statistics or monthly grid: `frozenCols` frozen columns, one footer row (money green, maroon
// font), the sums on; exactly titles, column resizing, column and row lines, whole-row selection always
// shown; the columns of the statistics fields (by name, ignoring case) get their captions (two-level
// where they hold "|"), footers (record counts under PhoneNum and Account, sums under the counts and
// money) and widths, PhoneNum the up sort marker. Columns of other fields keep their settings.
void SetupStatGrid(TDBGridEh *grid, int frozenCols);
