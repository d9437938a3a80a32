#pragma once
// One table of a list's columns: the field, its title, its width and a few options. The same table sets up
// the fields of a data set (display label, display width, alignment, visibility, money text), which a grid
// shows in its default columns, or the columns of a grid (core/forms/UFormKit.h, AddGridColumns). It holds
// no widget, so the domain records use it for their caption setters.
//
//     constexpr TqvColumnSpec kExpenseColumns[] = {
//         {"djNum", "登记序号", 0, colLeft}, {"PayOutMoney", "支付金额", 15, colMoney},
//         {"Id", "", 0, colHidden | colOptional}};
//     ApplyFieldSpecs(dataSet, kExpenseColumns);               // width: characters
//     AddGridColumns(grid, kExpenseColumns);                    // width: pixels (the window kit)
#include <QString>
#include <span>

class TDataSet;

enum TqvColumnOption : unsigned {
    colLeft = 0x01,     // left aligned
    colRight = 0x02,    // right aligned
    colHidden = 0x04,   // not shown
    colOptional = 0x08, // the field may be missing (skipped); otherwise a missing field raises
    colMoney = 0x10,    // a data set's field shows its value as money (dispfmt::CurrencyGetText)
    colSum = 0x20,      // a grid column sums its values in the footer
    colSortUp = 0x40,   // a grid column's title carries the ascending sort marker
    colCenter = 0x80,   // centred
};

struct TqvColumnSpec {
    const char *Field;        // the field name (case does not matter)
    const char *Caption = ""; // UTF-8 title ("A|B": band A over title B); empty: the field's own display label
    int Width = 0;            // 0: as it is; a field's display width in characters, a grid column's in pixels
    unsigned Options = 0;     // TqvColumnOption flags
};

// The title of the spec as text.
inline QString ColumnCaption(const TqvColumnSpec &spec)
{
    return QString::fromUtf8(spec.Caption);
}

// Sets up the data set's fields by the table, in one pass with the data set's controls held (they are
// enabled again whatever happens). A missing field raises the data set's "field not found" failure unless
// the spec is optional.
void ApplyFieldSpecs(TDataSet *dataSet, std::span<const TqvColumnSpec> specs);

// The spec of the field (compared without regard to case); null when the table has none.
const TqvColumnSpec *FindColumnSpec(std::span<const TqvColumnSpec> specs, const QString &field);
