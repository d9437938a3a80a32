#pragma once
// Money as the call-accounting windows and print-outs show it, and the one rule of every sum of calls.
//
// A call's charge is rounded once, to the fen, half away from zero on its decimal value (0.33495 is 0.33,
// 1.005 is 1.01), when it is rated (THuaDan), so that the call tables, the live page, the business hall's
// receipts and the record files hold the charge the lists show. A call stored before that rule keeps what
// it was stored with, and every list shows it rounded the same way, once: ShownCallMoney. Every figure that
// sums calls adds the calls as shown: the call lists' totals, the charge statistics (by phone, group and
// account), the monthly settlement's charges and the business hall's total. So a phone user's call list and
// his month statement read the same money for the same calls, and a guest's bill, which adds the room's
// calls as stored, reads what his call list adds up to (within half a fen a call stored before the rule).
//
// In SQL the sums go through ShownCallMoneySumSql, the same rounding on both back ends (PostgreSQL rounds
// the numeric of the double's 15 significant digits; SQLite works on the digits of its 15-digit form where a
// value lies near a half fen, and on the double elsewhere, as ShownMoney does):
//
//     " select PhoneNum, " + ShownCallMoneySumSql("callMoney") + " as hf from gjhd group by PhoneNum "
//
// A total of amounts that are already to the fen (statistics rows, settlement rows) adds them as shown
// (ShownMoney) and is rounded again.
#include "core/Uqvsqlfunc.h"

#include <QString>

class TField;

// An amount as the lists show it: rounded to the fen, half away from zero on its 15-digit decimal form
// (dbfmt::RoundTo), never -0.
double ShownMoney(double value);

// A call's charge as the lists show it and as rating stores it: rounded once to the fen (ShownMoney).
double ShownCallMoney(double callMoney);

// The text of a call's charge field (callMoney) in the lists and print-outs, its OnGetText: the charge as shown
// (ShownCallMoney) in the money picture "￥###,###,###,##0.00", blank for 0, so that a row reads what the
// total adds; the edit text is the money field's (dispfmt::CurrencyGetText).
void CallMoneyGetText(TField *Sender, QString &Text, bool DisplayText);

// SQL of a call's charge as shown (a decimal of two places) for a column or expression of callMoney, in the
// dialect of dmConnect; NULL stays NULL. Equal to ShownCallMoney on both back ends for charges below 10^13.
QString ShownCallMoneySql(const QString &callMoney);
// SQL of the sum of the calls' charges as shown (an aggregate; NULL over no rows).
QString ShownCallMoneySumSql(const QString &callMoney);

// The total of the charges (callMoney) of the calls a statement reads (its parameters bound by name from
// `params`), each as shown, added. The charge footers of the call lists and the business hall's total.
double ShownCallMoneyTotal(const QString &sql, const TqvSqlParams *params = nullptr);
