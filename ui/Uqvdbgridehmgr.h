#pragma once
// Functions over the data-aware grid (TDBGridEh) that the windows share. They keep no state.
#include "ui/UDBGridEh.h"

#include <QPoint>
#include <QRect>
#include <functional>
#include <span>

// Copies the current record's value of `field` into every selected row of the grid: the field becomes
// the grid's selected field; under the hourglass and with the data set's controls held, each selected
// row is visited, put into edit state (unless it is already) and posted with the value. Nothing happens
// when the grid's data set is missing, closed or empty. The cursor and the controls come back also
// when a post fails (the failure passes on).
void CopyFieldToSelectedRows(TDBGridEh *grid, TField *field);

// The look of the program's list grids: one footer row in money green with maroon text and footer sums on;
// titles, resizable columns, column and row lines, whole-row selection always shown; no editing, indicator,
// tabbing, delete confirmation, cancel on exit or multi-selection.
void SetupListGridStyle(TDBGridEh *grid);

// A column's title and footer kind, by the field it shows.
struct TqvGridTitle {
    const char *field;
    const char *caption; // UTF-8
    TFooterValueType footer;
};
// Gives every column showing one of the fields (names compared ignoring case) its caption and, unless fvtNon,
// its footer kind; `more` runs for each such column afterwards. Other columns keep their titles.
void ApplyGridTitles(TDBGridEh *grid, std::span<const TqvGridTitle> titles,
                     const std::function<void(TColumnEh *, const TqvGridTitle &)> &more = {});

// True when y lies within the current row's cells (top and bottom included); x is not used.
bool IsPointInCurrentRow(TDBGridEh *grid, int x, int y);

// The field name of the first column, in column order, that carries a sort marker (sort index above 0)
// and a field name; `defaultName` when none does.
QString GetSortFieldName(TDBGridEh *grid, const QString &defaultName);

// The field of the first column whose field name equals `fieldName` ignoring case; null when none.
TField *FindGridField(TDBGridEh *grid, const QString &fieldName);

// The cell, in the current row, of the last column whose field name equals `fieldName` ignoring case,
// in the grid's client coordinates (written only when `rect` is given); false when no column shows the
// field.
bool GetFieldCellRect(TDBGridEh *grid, const QString &fieldName, QRect *rect);

// The screen point of the bottom-left corner of the field's cell in the current row (the first column
// showing the field), where pop-up editors and hints go; the grid's own top-left corner when no column
// shows the field or the row is out of sight.
QPoint GetFieldCellScreenPoint(TDBGridEh *grid, TField *field);
