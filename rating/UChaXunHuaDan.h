#pragma once
// The call-record query of the query window (TfrmChaXunHuaDan) without its widgets: the conditions the
// operator chose, the WHERE clause and description they make, and the run that copies the matching calls
// of the ticked call tables into a private copy of HDChaXun.
//
// Column names come only from the fixed list of searchable columns (kChaXunColumns); every typed value
// is a bound parameter (":PhoneNum", ":UserName", ":Dept", ":Account", ":AgreeNum" through the option's
// fields, ":CxValue" and ":CxDuration" through its Params). A "包含" search escapes the LIKE wildcards of
// the typed text (escape character "!"), so "%" and "_" are found literally.
#include "core/UqvRefusal.h"
#include "rating/UDHCXOption.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class TTmpTableMgr;

// The searchable columns, in the order of the call tables.
extern const QStringList kChaXunColumns;

// The category texts of the run, by category (0 international … 7 wake-up).
struct TChaXunCategory {
    const char *table;
    const char *progress;
    const char *listText;
    const char *checkText;
};
extern const std::array<TChaXunCategory, 8> kChaXunCategories;

// What the window's controls hold.
struct TChaXunInput {
    QString Field;         // a column of kChaXunColumns
    QString FieldCaption;  // its caption in the field box
    QString CmpSymbol;     // "like", "=", "<>", "<", "<=", ">" or ">=" (FillCmpSymbols' symbols)
    QString CmpCaption;    // the comparison's caption
    QString Value;         // the value text
    bool AllEntry = false; // the value box is on its "all" entry ("全部电话", "全部用户", "所有电话帐号")
    bool ByDateTime = false; // "时间段查询": the pickers' full date-times; else whole days
    QDateTime From, To;
    bool DurationOn = false;
    QString DurationCmpSymbol = QStringLiteral(">="); // ">=", ">", "<=" or "<"
    QString DurationCmpCaption;
    QTime Duration;
    bool JuXiangFilter = false; // 局向过滤: leave out the user-defined free directions
    std::array<bool, 8> Tables{{true, true, true, true, true, false, false, false}};
};

// The comparison as it goes into the statement: one of the fixed symbols (ignoring case), else empty.
QString ChaXunCmpSymbol(const QString &symbol);
// Fills the options from the input: table flags, bZhangHao, bJuXiangFilter, the period, strWhere,
// Params, the value fields and CxTiaoJian (without the category list, which the run adds). Refused at the
// window's box (ComboBoxField, ComboBoxCompare, ComboBoxValue, ComboBoxDurationCmp) for a missing field,
// comparison or value, a duration condition without comparison and a money value that is no number (the
// option then partly filled, not to be run); raises for an "all" entry with "不等于", "小于" or "大于".
TqvRefusal BuildChaXunOption(const TChaXunInput &input, TDHCXOption &option);
// The run: a new copy of "HDChaXun" (earlier copies of `tables` dropped first) becomes strTableName, then
// each ticked category's matching calls are copied (`step` is told each category's progress text before
// it runs); the category list and period are appended to CxTiaoJian. Raises what the copy raises.
void RunChaXun(TDHCXOption &option, TTmpTableMgr &tables, const std::function<void(const QString &)> &step = {});
// The statement that shows a run's result, sorted by one column of the call tables.
QString ChaXunResultSql(const TDHCXOption &option);
