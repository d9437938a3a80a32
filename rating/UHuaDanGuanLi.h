#pragma once
// Call-record management without widgets: the listing of the rated calls of all eight call tables for a
// period (optionally of one caller or one phone user), and the deletion of listed records.
//
//     THuaDanGuanLiInput in{QStringLiteral("PhoneNum"), QStringLiteral("8001"), false, from, to};
//     TqvSqlParams p;
//     query.SQL.SetText(HuaDanGuanLiListSql(in, p));   // the window's own query over the union
//     query.Parameters.AssignValues(*p.Params());  query.Open();
//     const THuaDanListedIds listed = HuaDanListedIds(&query);   // right after opening
//     ...                                                        // confirmation, login and right checked
//     DeleteListedHuaDan(in, listed);          // every listed row: never a call stored after the listing
//     DeleteHuaDanRecords({{4, 1234}, {0, 77}});   // the selected rows by (hdType, id)
//
// Each deletion runs in one transaction: all of it or nothing.
#include "core/Uqvsqlfunc.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <utility>
#include <vector>

class TDataSet;

// The call table of an hdType 0..7 (gjhd, gnhd, teshuhuadan, IPhd, pthd, nxhd, Cominghd, Wakehd); empty
// outside.
QString HuaDanGuanLiTable(int hdType);

struct THuaDanGuanLiInput {
    QString Field;          // PhoneNum ("主叫号码") or UserName ("用户名称")
    QString Value;          // compared for equality, bound
    bool AllValues = false; // the value box's first entry: no value condition
    QDateTime From, To;     // startDateTime between, both ends included
};

// The union of the eight tables (id, the record columns and hdType), ordered by startDateTime.
QString HuaDanGuanLiListSql(const THuaDanGuanLiInput &input, TqvSqlParams &params);

// The largest listed id of each table (0: the table had no listed row).
using THuaDanListedIds = std::array<qint64, 8>;
THuaDanListedIds HuaDanListedIds(TDataSet *listing);

// Deletes, table by table, the rows of the listing's condition up to the largest listed id of the table;
// returns the number of rows deleted.
int DeleteListedHuaDan(const THuaDanGuanLiInput &input, const THuaDanListedIds &listed);
// Deletes each (hdType, id); an hdType outside 0..7 deletes nothing. Returns the rows deleted.
int DeleteHuaDanRecords(const std::vector<std::pair<int, qint64>> &records);
