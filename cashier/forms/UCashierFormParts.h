#pragma once
// What several cashier windows share: the money picture of their amounts, the query over stay rows that
// a window shows as its own, and the button panel of the ordered style lists (and, from the window kit,
// whether a data set is being edited).
#include "core/forms/UGridEditButtons.h"

#include <QString>
#include <functional>
#include <memory>

class QWidget;
class TADOQuery;

// The money picture of the amounts the cashier's windows show.
inline const QString kMoneyPicture = QStringLiteral("￥###,###,###,##0.00");

// A query of the window's own over stay rows on the program's connection: the stay fields' captions, widths
// and display texts are set whenever it opens. The window sets its statement.
std::unique_ptr<TADOQuery> NewStayListQuery();

// The right-hand panel of an ordered style list (settlement and deposit styles): btnAdd, btnDelete, btnApply,
// btnCancel, btnMoveRecordPrior and btnMoveRecordNext run the window's commands and follow the list
// (KeepGridButtons), btnClose closes the window and btnHelp opens the window's help topic.
struct TStyleListCommands {
    std::function<void()> Add, Delete, Apply, Cancel;
    std::function<void(bool up)> Move;
    QString HelpTopic;
};
void BindStyleListButtons(QWidget *form, TDataSet *list, const TStyleListCommands &commands);
