#pragma once
// Business-hall statistics and record query without widgets.
//
// Statistics: the business-hall records (YinYeTingHD) of one operator, or of all, in a shift of one day,
// in one day or in a span of days, copied into a private work table (a copy of YinYeTinghd) with their
// count, charge total (the charges as the records list shows them, to the fen, added: ShownCallMoneyTotal)
// and the summary text the statistics sheet prints.
//
//     TYYTTongJiInput in;  in.Mode = TYYTTongJiMode::Shift;  in.Day = d;  in.ShiftFrom = QTime(20, 0);
//     in.ShiftTo = QTime(8, 0);          // a night shift: ends at 08:00 of the next day
//     in.Operator = QStringLiteral("所有操作员");  in.AllOperators = true;
//     const TYYTTongJiResult r = RunYYTTongJi(in, tables, option);   // option.CxTiaoJian: the summary
//     // the grid shows " select * from " + r.Table + " order by " + the sort field
//
// Record query: the records of a serial-number range or a start-time span, of every business-hall phone
// or of those whose number contains the chosen one.
#include "core/Uqvsqlfunc.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

class TDHCXOption;
class TTmpTableMgr;

enum class TYYTTongJiMode { Shift, Day, Span };

struct TYYTTongJiInput {
    QString Operator;          // the operator box's text
    bool AllOperators = false; // its first entry
    TYYTTongJiMode Mode = TYYTTongJiMode::Day;
    QDate Day;                // the shift's or the day's date
    QTime ShiftFrom, ShiftTo; // the shift; an end before the start is on the next day
    QDate SpanFrom, SpanTo;   // the span of days
    QString SortField;        // a column of YinYeTingHD; empty: startDateTime
};

// The period [from, to], both ends included.
void YYTTongJiPeriod(const TYYTTongJiInput &input, QDateTime &from, QDateTime &to);

struct TYYTTongJiResult {
    QString Table; // the work table (also option.strTableName)
    int Count = 0;
    double Total = 0; // the records' charges as shown, added
    QDateTime From, To;
};
// Drops the earlier work tables, copies the records and sets option.strTableName and option.CxTiaoJian.
// An empty operator text raises "请选择操作员!".
TYYTTongJiResult RunYYTTongJi(const TYYTTongJiInput &input, TTmpTableMgr &tables, TDHCXOption &option);

struct TYYTRecordQuery {
    bool BySerial = true; // "流水号": LSH from FromLsh to ToLsh, both included
    int FromLsh = 1, ToLsh = 1;
    QDateTime From, To;    // "通话起始时间": startDateTime between, both included
    QString Phone;         // the phone box's text
    bool AllPhones = true; // its first entry
    QString SortField;     // a column of YinYeTingHD; empty: startDateTime
};
// The statement over YinYeTingHD and its parameters. An empty phone text raises "请选择查询对象!".
QString YYTRecordQuerySql(const TYYTRecordQuery &query, TqvSqlParams &params);

// The column of YinYeTingHD a sort may name (empty: startDateTime); anything else raises.
QString CheckedYYTColumn(const QString &column);
