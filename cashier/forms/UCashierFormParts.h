#pragma once
// What several cashier windows share: the money picture of their amounts, a grid column's definition and
// whether a data set is being edited.
#include "platform/db/UDataSet.h"

#include <QString>

// The money picture of the amounts the cashier's windows show.
inline const QString kMoneyPicture = QStringLiteral("￥###,###,###,##0.00");

// A grid column: the field, its caption and its width (0: the grid's own).
struct TGridColumnDef {
    const char *field;
    const char *caption;
    int width = 0;
};

// True while the data set is in edit or insert.
inline bool DataSetEditing(TDataSet *q)
{
    return q && (q->State() == dsEdit || q->State() == dsInsert);
}
