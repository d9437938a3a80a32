#pragma once
// The few places where the SQLite and PostgreSQL forms of a statement differ, in one spot: callers ask
// for the form of the connection's dialect instead of choosing between two texts themselves.
//
//     const QString greatest = sqldialect::Greatest(conn->Dialect());   // "max" / "greatest"
//     dm->AddFieldIfMissing(table, "AccountUser", sqldialect::NoCaseText(dm->Dialect()));
#include "platform/db/UDbCommon.h"

#include <QString>

namespace sqldialect {

// The scalar function that returns the largest of its arguments: "max" on SQLite, "greatest" on PostgreSQL.
QString Greatest(TSqlDialect dialect);

// The column type of a name or code that compares ignoring case (a short text):
// " varchar(100) COLLATE NOCASE " on SQLite, " citext " on PostgreSQL.
QString NoCaseText(TSqlDialect dialect);

// " select count(*) … " of the views whose name is :name (compared ignoring case).
QString CountViewsNamed(TSqlDialect dialect);

// The folder name of the dialect's scripts: "sqlite" or "postgres".
QString ScriptFolderName(TSqlDialect dialect);

// The dialect of a program started for a server database (the server run options) or for the embedded one.
TSqlDialect ForServerMode(bool serverMode);

} // namespace sqldialect
