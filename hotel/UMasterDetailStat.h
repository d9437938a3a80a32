#pragma once
// The figures of the three master-detail reports: stays grouped by reception object (JDDX), by settlement
// unit (jzDanWei) or by settlement method (jzStyle), for the guests in house or for the guests checked out
// under a report option's condition. Each report gets work tables of its own from the caller's
// TTmpTableMgr, which this unit fills just before the report opens:
//
//     TTmpTableMgr tables;
//     QString master, detail;
//     GetJDDXMasterTableName(tables, master);
//     GetCheckedOutTmpTableName(tables, detail);
//     BuildCheckedOutJDDXMaster(option, master);        // one row for the individual guests, one per team
//     FillJDDXDetail(1, option, master, detail);        // the stays behind each master row
//
// Modes: 0 the guests in house, 1 the guests checked out under the option's condition (over
// LvKeJieZhangJiLu aliased jz). Everything runs on the main thread with the progress window and without a
// transaction: a failure leaves the work tables as far as they were written. Building the in-house figures
// recomputes stays and teams at the server time without saving them.
#include <QString>
#include <QStringList>

class TDataSet;
class TRoomOption;
class TSQLOption;
class TTmpTableMgr;
class TTuanDuiInfo;

// Work tables from the bases "JDDXMaster", "LvKeJieZhangJiLu" (the detail copy) and "JzDanWeiOrStyle".
void GetJDDXMasterTableName(TTmpTableMgr &tables, QString &name);
void GetCheckedOutTmpTableName(TTmpTableMgr &tables, QString &name);
void GetJzDanWeiOrStyleTableName(TTmpTableMgr &tables, QString &name);

// JDDXMaster: the individual guests' row (Tuandui_id 0, JDDX "散客") and one row per team.
void BuildInHouseJDDXMaster(const QString &masterTable);
void BuildCheckedOutJDDXMaster(const TSQLOption &option, const QString &masterTable);
// Copies the stays behind every master row into the detail copy; checked-out stays are marked GuestState 1
// in LvKeJieZhangJiLu (the detail's GuestState tells in-house 0 from checked-out 1).
void FillJDDXDetail(int mode, const TSQLOption &option, const QString &masterTable, const QString &detailTable);

// JzDanWeiOrStyle by settlement unit / method: a row per individual stay and per team of each unit.
// An empty list writes nothing; a mode other than 0 or 1 raises "未指定旅客状态...".
void BuildJzDanWeiMaster(int mode, const TSQLOption &option, const QStringList &units, const QString &table);
void BuildJzStyleMaster(int mode, const TSQLOption &option, const QStringList &styles, const QString &table);

// One row of JzDanWeiOrStyle for a stay / for a team with its totals filled.
void InsertStayStatRow(const TRoomOption &stay, const QString &table);
void InsertTeamStatRow(const TTuanDuiInfo &team, const QString &table);

// Display set-up of a JDDXMaster or JzDanWeiOrStyle data set.
void SetJDDXMasterCaptions(TDataSet *dataSet);
