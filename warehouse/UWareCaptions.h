#pragma once
// The grid captions of the goods tables: for each column its caption, display width (characters), money
// display, the "##0%" / "##0" formats of TaxRate, the left alignment of djNum, the hidden columns, and the
// tax-kind names shown for TaxKind. Each operation takes one open data set of its table (a window's query
// of the table, or the stock state's statement); a listed column the data set lacks raises the data set's
// field-not-found error, except the auto-numbered row columns.
//
//     query->AfterOpen = [](TDataSet *ds) { SetWareHouseInCaptions(ds); };
class TDataSet;
class TField;
class QString;

void SetxfKindSetCaptions(TDataSet *dataSet);
void SetxfDetailSetCaptions(TDataSet *dataSet);
void SetWareHouseSetCaptions(TDataSet *dataSet);
void SetVenderCaptions(TDataSet *dataSet);
void SetWareHouseInBillCaptions(TDataSet *dataSet);
// Nothing for a missing or closed data set; TaxKind shows the tax kind's name and takes a typed one.
void SetWareHouseInCaptions(TDataSet *dataSet);
void SetWareHouseOutBillCaptions(TDataSet *dataSet);
void SetWareHouseOutCaptions(TDataSet *dataSet);
void SetWareHouseStateCaptions(TDataSet *dataSet);

// The tax-kind text of a TaxKind field: empty for a missing, closed or empty data set, else the kind's
// name ("营业税", "增值税", "所得税"; empty for any other number).
void TaxKindGetText(TField *field, QString &text, bool displayText);
// Stores the index of the typed name among the tax kinds (ignoring case); -1 for an unknown name.
void TaxKindSetText(TField *field, const QString &text);
