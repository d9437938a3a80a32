#pragma once
// The row grid of the goods bill windows: a fixed caption row, a fixed first column with the row number
// ("001", and "001 >" / "001 *" on the current row) and one data row per bill row; the windows draw every
// cell through a look function of their own (background, text colour, size, text), always on one line,
// vertically centred, 3 pixels from the cell's left edge.
//
//     SetupBillGrid(ui->StringGrid1, kInColumns);
//     SetBillGridLook(ui->StringGrid1, [this](int row, int col, TBillCellLook &look) { ... });
#include <QColor>
#include <QString>
#include <functional>
#include <span>

class QLineEdit;
class QTableWidget;

struct TBillGridColumn {
    const char *Caption; // UTF-8
    int Width;           // pixels
};

// How one cell is drawn; the grid fills it with the defaults of the fixed cells first ("宋体" 10 points,
// black on the button face) and the cell's own text.
struct TBillCellLook {
    QColor Background;
    QColor TextColor;
    double PointSize = 10;
    QString Text;
};

// The grid's columns (column 0 the row number), 18-pixel rows, grid lines, one empty data row.
void SetupBillGrid(QTableWidget *grid, std::span<const TBillGridColumn> columns);
// Draws every cell through the function: (data row from 1, column, look to change). Cells that accept
// typing are edited in a line edit that `prepare` (when given) sets up after it took the cell's text; the
// text the operator commits (Enter, leaving the cell) goes to `commit`, also when it did not change, and the
// window writes the cell itself.
struct TBillGridEditing {
    std::function<void(int row, int col, QLineEdit *editor)> prepare;
    std::function<void(int row, int col, const QString &text)> commit;
};
void SetBillGridLook(QTableWidget *grid, std::function<void(int row, int col, TBillCellLook &look)> look,
                     TBillGridEditing editing = {});
// "001" for row 1; with the marker after a blank ("001 >").
QString BillRowNumber(int row, QChar marker = QChar());
// Data row i (from 1) shows i in column 0.
void NumberBillRows(QTableWidget *grid);
// Removes data row `row` (from 1): the rows below move up; the first data row always stays (emptied).
void RemoveBillRow(QTableWidget *grid, int row);
// The text of a cell (empty when it has none).
QString BillCellText(const QTableWidget *grid, int row, int col);
// Sets the text of a cell, making the cell when it has none.
void SetBillCellText(QTableWidget *grid, int row, int col, const QString &text);
// Money as the bill grids show it ("￥###,###,##0.00") and a tax rate ("##0.00%").
QString BillMoneyText(double value);
QString BillRateText(double value);
// A number in its shortest general form (12.5, 3, 0).
QString ShortNumberText(double value);
