/*
 * Reparses a picker's shown text into its value, through StoreValue where the picker keeps its own
 * copy.
 */
#include "ui/Uqvdatetimefunc.h"

#include "ui/Uqvdatetimepicker.h"

#include <QDateTimeEdit>

void ApplyPickerText(QDateTimeEdit *picker)
{
    if (!picker)
        return;
    const QDateTime value = StrToDateTime(picker->text());
    if (auto *qv = qobject_cast<TqvDateTimePicker *>(picker))
        qv->StoreValue(value);
    else
        picker->setDateTime(value);
}
