#pragma once
// The date and time texts (platform/) and reading a date-time picker's text back into its value
// (ApplyPickerText, with the picker in Uqvdatetimepicker.h).
#include "platform/Uqvdatetimefunc.h"
#include "ui/Uqvdatetimepicker.h"
