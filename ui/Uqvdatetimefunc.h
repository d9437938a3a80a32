#pragma once
// Reading a date-time picker's text; the date and time texts themselves live in platform/.
#include "platform/Uqvdatetimefunc.h"

class QDateTimeEdit;

// Reads the text shown in the picker back into its value (nothing for a null picker); a text that is not
// a date-time throws EConvertError and leaves the value unchanged.
void ApplyPickerText(QDateTimeEdit *picker);
