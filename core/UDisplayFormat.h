#pragma once
// The display texts that every module puts on its fields (assign to a field's OnGetText; the connection
// module's TdmConnect::CurrencyGetText … forward here):
//     field->OnGetText = &dispfmt::CurrencyGetText;
// Money "￥###,###,###,##0.00" (blank for 0, right-aligned), a rate in money as stored, to four places
// ("￥0.335", "￥0.20"), integers (blank for 0), booleans "√"/"×" (centred), date-times as date, time or both
// (blank for the zero dates). Edit texts are the plain values (a rate's with all its places).
#include <QString>

class TField;

namespace dispfmt {

void CurrencyGetText(TField *Sender, QString &Text, bool DisplayText);
void RateGetText(TField *Sender, QString &Text, bool DisplayText);
void IntegerGetText(TField *Sender, QString &Text, bool DisplayText);
void BooleanGetText(TField *Sender, QString &Text, bool DisplayText);
void DateTimeGetText(TField *Sender, QString &Text, bool DisplayText);

} // namespace dispfmt
