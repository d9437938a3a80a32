/*
 * Looks up triggers and stored functions, runs their scripts and resets sequences on the
 * connection module's own connection. The PostgreSQL parts switch the shared executor g_SqlFunc to
 * a database with UseDatabase and then query the system catalogue there, with the names passed as
 * parameters. The switch is not undone here, so later statements on g_SqlFunc start from that
 * database. On SQLite the two existence checks answer false and SetIdentityInsert changes nothing.
 */
#include "core/USchemaFunctions.h"

#include "core/UdmConnect.h"
#include "core/UqvDbAccount.h"
#include "core/UqvScriptRunner.h"
#include "core/Uqvsqlfunc.h"
#include "platform/db/UADOConnection.h"
#include "platform/db/USqlDialect.h"

bool TriggerExists(const QString &database, const QString &trigger)
{
    TdmConnect &dm = ConnectModule();
    if (dm.Dialect() != TSqlDialect::Postgres)
        return false;
    g_SqlFunc->UseDatabase(database);
    TqvSqlParams params;
    params.Add(QStringLiteral("name"), trigger.trimmed(), ftString);
    // The tgisinternal test leaves out the triggers PostgreSQL makes itself, for example for
    // foreign keys. Trigger names are unique per table only, so the count can exceed 1.
    return g_SqlFunc->QueryInt(QStringLiteral("select count(*) from pg_trigger where not tgisinternal "
                                              "and lower(tgname) = lower(:name)"),
                               params) > 0;
}

bool ProcedureExists(const QString &database, const QString &procedure)
{
    TdmConnect &dm = ConnectModule();
    if (dm.Dialect() != TSqlDialect::Postgres)
        return false;
    g_SqlFunc->UseDatabase(database);
    TqvSqlParams params;
    params.Add(QStringLiteral("name"), procedure.trimmed(), ftString);
    // Overloads of one name have a row each in pg_proc, so any count above 0 means that it exists.
    // Functions in other schemas are not seen.
    return g_SqlFunc->QueryInt(
               QStringLiteral("select count(*) from pg_proc p join pg_namespace n on n.oid = p.pronamespace "
                              "where n.nspname = current_schema() and lower(p.proname) = lower(:name)"),
               params) > 0;
}

bool RunTriggerScript(const QString &table)
{
    return ConnectModule().Schema().RunTriggerScript(table);
}

bool CreateProcedureFromScript(const QString &database, const QString &procedure)
{
    TdmConnect &dm = ConnectModule();
    // On PostgreSQL this check also switches g_SqlFunc to the database, so the script below runs
    // there.
    if (ProcedureExists(database, procedure))
        return true;
    const QString path = FindScriptFile(dm.StoredProcScriptDir(), procedure.trimmed() + QStringLiteral(".sql"));
    if (path.isEmpty())
        return false;
    RunSqlScriptFile(*g_SqlFunc, path);
    return true;
}

void SetIdentityInsert(const QString &table, bool on)
{
    TdmConnect &dm = ConnectModule();
    // Both back ends take explicit values in auto-numbered columns. SQLite numbers on past the largest
    // value itself; a server sequence does not, so at the end its next number is set past the largest
    // value, else the next ordinary insert would take a number already used.
    if (on || dm.Dialect() != TSqlDialect::Postgres)
        return;
    g_SqlFunc->UseDatabase(g_DbAccount.DataBaseName);
    const QString name = table.trimmed();
    const TTableInfo info = dm.ADOConnection->TableInfo(name);
    if (!info.exists)
        throw EDatabaseError(QStringLiteral("Table '%1' does not exist.").arg(name));
    for (const TColumnInfo &column : info.columns) {
        if (!column.autoIncrement)
            continue;
        TqvSqlParams params;
        params.Add(QStringLiteral("tableName"), name, ftString);
        params.Add(QStringLiteral("columnName"), column.name, ftString);
        // With false as third argument, setval makes the next number exactly the given one: a
        // largest value of 41 sets 42, and the next insert gets 42. An empty table has no max, so
        // coalesce gives 0 and numbering starts at 1.
        g_SqlFunc->QueryInt(QStringLiteral("select setval(pg_get_serial_sequence(:tableName, :columnName), "
                                           "coalesce((select max(%1) from %2), 0) + 1, false)")
                                .arg(column.name, name),
                            params);
    }
}
