#pragma once
// The look of every data set of stay rows (RuZhuDengJi, LvKeJieZhangJiLu): captions, alignment, text
// handlers, hidden columns and display widths, so that a stay looks the same in every grid and report.
class TDataSet;

// Captions, alignment, text handlers and hidden columns; every stay column must exist (Id is optional).
void SetStayFieldCaptions(TDataSet *dataSet);
// Display widths of the stay columns.
void SetStayFieldWidths(TDataSet *dataSet);
