#pragma once
// The option record a query window hands to a report or to a statistic of the hotel model: which rows the
// report is about and how to describe that choice on paper.
//
//     TSQLOption option;
//     option.Condition = " jz.jzTime between :time1 and :time2";   // over LvKeJieZhangJiLu aliased jz
//     option.FromTime = day.startOfDay();  option.ToTime = DayEnd(day);
//     option.ConditionText = "结帐日期为 " + day.toString("yyyy-MM-dd");
//     BindSqlOption(query->Parameters, option);                    // :time1, :time2 and the rest by name
//
// The condition is built by the window from fixed column names and comparisons; a value typed by the
// operator appears in it only as a string literal with every single quote doubled.
#include "core/Uqvsqlfunc.h"

#include <QDateTime>
#include <QString>

class TSQLOption {
public:
    TSQLOption() = default;
    TSQLOption(const TSQLOption &other);
    TSQLOption &operator=(const TSQLOption &other);

    QString SqlText;       // a whole statement for receivers that open it as it is
    QString Condition;     // the row condition over the check-out table aliased jz; may hold :time1 and :time2
    TqvSqlParams Params;   // the named parameters of SqlText (and of Condition besides :time1 and :time2)
    QDateTime FromTime;    // start of the period, bound to :time1
    QDateTime ToTime;      // end of the period, bound to :time2
    QString ConditionText; // the choice as printed on the report
};

// Binds a statement's parameters from the option: :time1 to FromTime, :time2 to ToTime, every other one
// from the option's parameters by name. A statement parameter the option does not have is left as it is.
void BindSqlOption(TParameters *statementParams, const TSQLOption &option);
