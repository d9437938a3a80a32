#pragma once
// Charge statistics: one row of call counts and charges per phone, per group member or per account for a
// period, written into a private copy of the work table HdTongJi ("HDTongJi" + GUID), and the rows the
// charge print-outs take from it.
//
// Each run is set-based: one insert … select over the selected keys and the per-category sums of the
// flagged call tables, whatever the number of phones or calls. A sum adds its calls' charges as the call
// lists show them (ShownCallMoneySumSql), so a phone's row reads what its call list adds up to.
//
//     TDHCXOption opt;                         // period, flags, strWhere (duration, free directions)
//     opt.SetPeriod(from, to);
//     TFieldCompare sel{"Dept", "部门名称", symbol /* a TqvCmpSymbol of FillCmpSymbols */, "前厅", false};
//     TTmpTableMgr tables;                     // the window's; dropped with it
//     RunHuaFeiTongJi(opt, sel, tables);       // opt.strTableName: the new work table
//     const THuaFeiListRows list = HuaFeiListRows(opt);
//
// A refused selection ("all" with <>, < or >) raises the operator's text; the earlier work tables are
// dropped by then.
#include "core/Uqvsqlfunc.h"
#include "rating/UShownMoney.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

class TDataSet;
class TDHCXOption;
class TTmpTableMgr;

// One statistics row (a row of HdTongJi).
class THdTongJi {
public:
    QString PhoneNum, UserName, Dept, Account, AccountUser, AgreeNum;
    QDateTime QSSJ, ZZSJ; // 起始/终止时间: the period
    qint32 gjCS = 0, gnCS = 0, bdCS = 0, ipCS = 0, ptCS = 0;
    double gjMoney = 0, gnMoney = 0, bdMoney = 0, ipMoney = 0, ptMoney = 0, sumMoney = 0;

    // The option's texts, period and per-table sums (nx, incoming and wake-up only in sumMoney).
    void AssignFromOption(const TDHCXOption &option);
    // Every column of the current row (a data set in insert or edit state); does not post.
    void SaveToDataSet(TDataSet *dataSet) const;
    void LoadFromDataSet(TDataSet *dataSet);
    // Adds the counts and charges of another row.
    void Add(const THdTongJi &row);
};

// Labels and displays of a data set over HdTongJi.
void SetupHuaFeiTongJiColumns(TDataSet *dataSet);

// One column's label and display: kind 0 text, 1 count (blank for zero, width 38), 2 money (currency,
// blank for zero), 3 flag ("√"/"×", centred). Columns the data set lacks are passed over; id is hidden.
struct TStatColumnLabel {
    const char *name;
    const char *label;
    int kind;
};
void ApplyStatColumnLabels(TDataSet *dataSet, const TStatColumnLabel *labels, int count);

// "field compares value" of the statistics and monthly windows. Field: a column name the window offers
// (PhoneNum, UserName, Dept, AgreeNum, Account, AccountUser); Cmp: one of FillCmpSymbols' operators.
struct TFieldCompare {
    QString Field;
    QString FieldCaption;
    TqvCmpSymbol Cmp;
    QString Value;
    bool AllValues = false; // the value box's first entry: every row whose field is not empty
};
// The condition (" <alias.>Field <op> :FieldValue ", value bound; "like" gets % around it), or for
// AllValues " Field <> '' ". With AllValues and <>, < or > raises "\"caption cmp value\"" + refusalTail.
QString FieldCompareCondition(const TFieldCompare &cmp, const QString &alias, TqvSqlParams &params,
                              const QString &refusalTail);

// The runs. Each drops the tables `tables` holds, creates a new copy of HDTongJi (its name into
// option.strTableName), fills it and returns the number of rows. The option's period, call-kind flags and
// strWhere (with its Params) decide which calls count.
// Phones of JiXiangPeiZhi selected by `selection`; calls without an account code (BAccount false).
int RunHuaFeiTongJi(TDHCXOption &option, const TFieldCompare &selection, TTmpTableMgr &tables);
// Members of the group option.strGroupName (trimmed): PhoneNum and UserName of the member row, Dept of the
// phone user ("没有登记" for a number without one); calls without an account code.
int RunFenZuTongJi(TDHCXOption &option, TTmpTableMgr &tables);
// Accounts of tel_zhanghao selected by `selection`: calls with the account code and BAccount true. An
// empty code gets a row of zeros and the warning "电话帐号不能为空" in `warnings`.
int RunZhangHaoTongJi(TDHCXOption &option, const TFieldCompare &selection, TTmpTableMgr &tables,
                      QStringList *warnings = nullptr);

// --- Rows of the charge print-outs (the work table named in the option) ---
// The rows carry their charges as shown (ShownMoney; each row's charges are already the sums of its calls as
// shown) and each total adds the charges as shown: a total is what its rows add up to.
struct THuaFeiListRows {
    std::vector<THdTongJi> Rows; // in strOrderBy order (PhoneNum, or Account by account); charges as shown
    THdTongJi Total;             // the counts and the charges as shown, added
};
THuaFeiListRows HuaFeiListRows(const TDHCXOption &option, bool byAccount = false);

// Rows grouped by option.strMasterField; rows whose value is NULL or empty form one group with an empty
// key, printed and totalled like the others.
struct THuaFeiGroup {
    QString Key;
    std::vector<THdTongJi> Rows; // charges as shown
    THdTongJi Total;             // the group's counts and charges as shown, added
};
std::vector<THuaFeiGroup> HuaFeiMasterDetailRows(const TDHCXOption &option, bool byAccount = false);

// A date-time parameter where the statement alone does not type it (a select list on the server):
// ":name", on PostgreSQL "cast(:name as timestamp)".
QString TimestampParam(const QString &name);

// The column names of HdTongJi a sort or grouping may name; anything else raises.
QString CheckedHdTongJiColumn(const QString &column);
