#pragma once
// The searchable stay columns of the guest query windows, each with the caption the operator sees and its
// field type, in the table's column order.
#include "core/UqvStringList.h"

struct TQvCXField;

// Appends the searchable columns (1: the checked-out mode, which adds jzTime and jzYuan; any other value:
// the in-house mode). Only the column set of RuZhuDengJi is read.
void FillStayQueryFields(TqvStrItems<TQvCXField> &list, int mode);
