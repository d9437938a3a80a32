#pragma once
// The check-out records' query and corrections without widgets: the condition of the records window over
// LvKeJieZhangJiLu (alias jz) with the typed value bound as a parameter (LIKE wildcards escaped) and the
// column taken only from the searchable stay columns; the value list of a column; the batch change of the
// paying organisation or settlement style and the deletion of records with everything that hangs on them,
// each in one transaction after the re-login and the right NJieZhangJiLuGuanLi.
#include "hotel/USQLOption.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

struct TQvCXField;

// The searchable columns of the check-out records, and whether a name is one of them (ignoring case).
QList<TQvCXField> JzQueryFields();
bool IsJzQueryField(const QString &fieldName, TQvCXField *found = nullptr);
bool IsJzTimeField(const QString &fieldName); // jzTime or djTime

// The operator's choice in the records window.
struct TJzQueryInput {
    QString FieldName;    // a searchable column
    QString FieldCaption; // its display name as the field box shows it
    int CmpCode = 0;      // FillCmpSymbols' code: 0 "=", 1 like, 2 "<>", 3 "<", 4 "<=", 5 ">", 6 ">=", 7 between
    QString CmpCaption;
    QString Value;
    QDate From;
    QDate To;
};

// Fills the option: condition, condition text, period, the value as the parameter "value"; throws for a
// column outside the fixed list or a non-numeric value for a numeric column.
void BuildJzQueryOption(const TJzQueryInput &input, TSQLOption &option);
// The statement of the result ordered by the sort column (a searchable column or djlsh); sets option.SQL.
QString BuildJzQuerySql(TSQLOption &option, const QString &sortField);
// " like " value of "包含": the typed text with %, _ and the escape character escaped, inside % … %.
QString LikeContains(const QString &typed);
// The escape clause that goes with LikeContains.
QString LikeEscapeClause();

// The distinct trimmed values of a searchable column among records checked out from `from` minus 100 days
// to the end of `to`.
QStringList JzFieldValues(const QString &fieldName, const QDate &from, const QDate &to);

// The columns a batch change may write.
enum class TJzBatchColumn { JzDanWei, JzStyle };
// Writes the value into each record (and, for a team record, its whole team) in one transaction; progress
// gets the text of each step. Throws with the database's text; nothing is changed then.
void ChangeJzRecords(const std::vector<int> &djlshs, TJzBatchColumn column, const QString &value,
                     const std::function<void(const QString &)> &progress = {});
// Deletes the records and their dependants in one transaction (see DeleteCheckOutDependants). A record no
// longer there (undone or deleted at another desk meanwhile) refuses the whole deletion: nothing is deleted.
void DeleteJzRecords(const std::vector<int> &djlshs, const std::function<void(const QString &)> &progress = {});
