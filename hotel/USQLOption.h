#pragma once
// The query option (TSQLOption) that a query window hands to a report or a statistics routine: the
// statement of its last query, the row condition over the check-out table (alias jz, may use :time1 and
// :time2), the named parameters, the period and the condition text printed on the report.
//
// A receiver that runs the condition binds :time1 to FromTime and :time2 to ToTime and every other named
// parameter from Params() by name (BindTo does exactly that). Text typed by an operator never goes into
// the condition: it is a bound parameter.
#include <QDateTime>
#include <QString>
#include <memory>

class TParameters;
class TqvSqlParams;

class TSQLOption {
public:
    TSQLOption();
    TSQLOption(const TSQLOption &source);
    TSQLOption &operator=(const TSQLOption &source);
    virtual ~TSQLOption();

    QString SQL;           // a complete statement for receivers that open it unchanged
    QString Condition;     // the row condition, e.g. " jz.jzTime between :time1 and :time2"
    QDateTime FromTime;    // bound to :time1 (first day 00:00:00)
    QDateTime ToTime;      // bound to :time2 (last day 23:59:59)
    QString ConditionText; // printed on the report, e.g. "结帐日期为 2024-03-01"

    TqvSqlParams &Params() { return *m_params; }
    const TqvSqlParams &Params() const { return *m_params; }

    // Sets the period over whole days: from 00:00:00 of the first day to 23:59:59 of the last.
    void SetPeriod(const QDate &first, const QDate &last);
    // Binds the statement's parameters: time1 and time2 from the period, every other one from Params()
    // by name (ignoring case). A parameter of the statement without a value raises its name.
    void BindTo(TParameters *statementParams) const;

private:
    std::unique_ptr<TqvSqlParams> m_params;
};
