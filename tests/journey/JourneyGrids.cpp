/*
 * Looks up what a grid or list on screen displays, so that a journey can compare it with what it
 * expects. Widgets are found by name among the visible ones, and cells are then addressed by field
 * name through the grid's model. Lookups that find nothing give -1, null, an empty string or NaN.
 */
#include "tests/journey/JourneyGrids.h"

#include "tests/journey/JourneyDriver.h"
#include "ui/UDBGridEh.h"

#include <QAbstractItemView>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace journey {

namespace {

// The model column that shows the field; -1 when none does.
int ModelColumnOf(TDBGridEh *grid, const QString &field)
{
    if (!grid || !grid->model())
        return -1;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (const TColumnEh *column = grid->ColumnOfModelColumn(c);
            column && column->FieldName().compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

} // namespace

int RowsOf(const QString &viewName)
{
    auto *view = qobject_cast<QAbstractItemView *>(TJourney::FindVisible(viewName));
    return view && view->model() ? view->model()->rowCount() : -1;
}

TDBGridEh *GridOf(const QString &gridName)
{
    return qobject_cast<TDBGridEh *>(TJourney::FindVisible(gridName));
}

QString CellText(TDBGridEh *grid, int row, const QString &field)
{
    const int column = ModelColumnOf(grid, field);
    // A null grid or model has already given column -1, so the test order keeps grid->model() from
    // being reached through null.
    if (column < 0 || row < 0 || row >= grid->model()->rowCount())
        return QString();
    return grid->model()->index(row, column).data(Qt::DisplayRole).toString().trimmed();
}

int RowWith(TDBGridEh *grid, const QString &field, const QString &text)
{
    if (!grid || !grid->model())
        return -1;
    // Cells are compared trimmed and case-sensitively, and the first match wins.
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (CellText(grid, r, field) == text)
            return r;
    return -1;
}

QString FooterOf(TDBGridEh *grid, const QString &field)
{
    TColumnEh *column = grid ? grid->FieldColumns(field) : nullptr;
    return column ? grid->FooterText(column->Index()).trimmed() : QString();
}

double MoneyOf(const QString &text)
{
    // The first number counts: "-1,234.50" gives -1234.5, but in "-￥5" the sign is not next to a
    // digit, so the result is 5.
    static const QRegularExpression number(QStringLiteral("-?[0-9][0-9,]*(\\.[0-9]+)?"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return std::numeric_limits<double>::quiet_NaN();
    return m.captured(0).remove(QLatin1Char(',')).toDouble();
}

} // namespace journey
