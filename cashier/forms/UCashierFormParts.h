#pragma once
// What several cashier windows share: the money picture of their amounts, whether a data set is being
// edited, and the query over stay rows that a window shows as its own.
#include "platform/db/UDataSet.h"

#include <QString>
#include <memory>

class TADOQuery;

// The money picture of the amounts the cashier's windows show.
inline const QString kMoneyPicture = QStringLiteral("￥###,###,###,##0.00");

// True while the data set is in edit or insert.
inline bool DataSetEditing(TDataSet *q)
{
    return q && (q->State() == dsEdit || q->State() == dsInsert);
}

// A query of the window's own over stay rows on the program's connection: the stay fields' captions, widths
// and display texts are set whenever it opens. The window sets its statement.
std::unique_ptr<TADOQuery> NewStayListQuery();
