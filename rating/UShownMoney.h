#pragma once
// Money as the call-accounting windows and print-outs show it, and the one rule of every sum of calls.
//
// A call's charge is stored unrounded (callMoney, a double). Every list shows it as its currency value (to
// four places, as the data sets read money) written to the fen, half away from zero: ShownCallMoney. Every
// figure that sums calls adds the calls as shown: the call lists' totals, the charge statistics (by phone,
// group and account), the monthly settlement's charges and the business hall's total. So a phone user's call
// list and his month statement read the same money for the same calls: four calls of 0.125 show 0.13 each
// and add up to 0.52, not to 0.50.
//
// In SQL the sums go through ShownCallMoneySumSql, the same rounding on both back ends (PostgreSQL rounds
// the numeric of the double's 15 significant digits; SQLite works on the digits of its 15-digit form where a
// value lies near a half fen, and on the double elsewhere):
//
//     " select PhoneNum, " + ShownCallMoneySumSql("callMoney") + " as hf from gjhd group by PhoneNum "
//
// A total of amounts that are already to the fen (statistics rows, settlement rows) adds them as shown
// (ShownMoney) and is rounded again.
//
// A guest's bill (hotel/) is the hotel's and keeps its own rule: the stay's calls summed unrounded, the sum
// rounded once by the check-out policy.
#include "core/Uqvsqlfunc.h"

#include <QString>

// An amount as the lists show it: rounded to the fen, half away from zero (dbfmt::RoundTo), never -0.
double ShownMoney(double value);

// A call's charge as the lists show it: its currency value (four places) to the fen.
double ShownCallMoney(double callMoney);

// SQL of a call's charge as shown (a decimal of two places) for a column or expression of callMoney, in the
// dialect of dmConnect; NULL stays NULL. Equal to ShownCallMoney on both back ends for charges below 10^13.
QString ShownCallMoneySql(const QString &callMoney);
// SQL of the sum of the calls' charges as shown (an aggregate; NULL over no rows).
QString ShownCallMoneySumSql(const QString &callMoney);

// The total of the charges (callMoney) of the calls a statement reads (its parameters bound by name from
// `params`), each as shown, added. The charge footers of the call lists and the business hall's total.
double ShownCallMoneyTotal(const QString &sql, const TqvSqlParams *params = nullptr);
