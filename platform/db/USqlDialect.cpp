/*
 * Returns the SQL text or name that suits a dialect, with no state and no connection involved.
 * Each choice tests for one dialect and treats anything else as the other.
 */
#include "platform/db/USqlDialect.h"

namespace sqldialect {

QString Greatest(TSqlDialect dialect)
{
    return dialect == TSqlDialect::Postgres ? QStringLiteral("greatest") : QStringLiteral("max");
}

QString NoCaseText(TSqlDialect dialect)
{
    return dialect == TSqlDialect::Postgres ? QStringLiteral(" citext ")
                                            : QStringLiteral(" varchar(100) COLLATE NOCASE ");
}

// Both forms leave the :name marker in place for the caller to bind. The PostgreSQL one counts
// only views of the current schema.
QString CountViewsNamed(TSqlDialect dialect)
{
    return dialect == TSqlDialect::Postgres
               ? QStringLiteral("select count(*) from information_schema.views "
                                "where table_schema = current_schema() and lower(table_name) = lower(:name)")
               : QStringLiteral(
                     "select count(*) from sqlite_master where type = 'view' and lower(name) = lower(:name)");
}

QString ScriptFolderName(TSqlDialect dialect)
{
    return dialect == TSqlDialect::Postgres ? QStringLiteral("postgres") : QStringLiteral("sqlite");
}

TSqlDialect ForServerMode(bool serverMode)
{
    return serverMode ? TSqlDialect::Postgres : TSqlDialect::Sqlite;
}

} // namespace sqldialect
