#pragma once
// The maintenance actions of the call-accounting side that change the call tables or the database file
// under the capture: each asks first, holds the capture stopped while it works (TqvJfThreadsPause: stopped
// when it ran, started again afterwards on every path, never started when it did not run) and reports.
// They ask and tell through the program's prompt (core/Uqvprompt.h), show the program's progress window
// on a desktop and run on the main thread. The main menu reaches them through the subsystem links
// (NFilterHuaDan, NYYTLiuShuiHaoReset, NCompactMDB).
#include <QString>
#include <QStringList>

// "过滤重复话单": in the nine call tables, of rows equal in every column but the automatic number, the one
// with the smallest number stays. One transaction over all tables (a failure leaves every table as it
// was), rows deleted in place: no table is re-created and no row lives only in a work table. A table that
// does not exist is skipped. The failure's exception goes on to the caller after the capture restarted.
void FilterDuplicateHuaDan();
// The tables in the order they are filtered.
QStringList DuplicateFilterTables();
// The statement that removes the duplicates of one table given its columns (all but "id").
QString RemoveDuplicateCallsSql(const QString &table, const QStringList &columns);

// "营业厅流水号重置": re-creates the business-hall record table from its script, so that the next
// business-hall call gets serial number 1.
void ResetYytSerialNumbers();

// "数据库优化": compacts the embedded database file (nothing with the server database).
void CompactBillingDatabase();
