#include "core/USchemaServices.h"

#include "core/UDBConnMgr.h"
#include "core/UdmConnect.h"
#include "core/UqvDbAccount.h"
#include "core/UqvScriptRunner.h"
#include "core/Uqvprompt.h"
#include "core/Uqvsqlfunc.h"
#include "core/Uqvvexoappmgr.h"
#include "platform/db/UADOConnection.h"
#include "platform/db/UDataSet.h"
#include "platform/db/UField.h"

#include <QFileInfo>

namespace {

QString ScriptPath(const QString &folder, const QString &file)
{
    return folder + QLatin1Char('/') + file;
}

} // namespace

namespace {
TdmConnect &Module()
{
    if (!dmConnect)
        throw Exception(QStringLiteral("TdmConnect instance does not exist."));
    return *dmConnect;
}
} // namespace

bool TriggerExists(const QString &database, const QString &trigger)
{
    TdmConnect &dm = Module();
    if (dm.Dialect() != TSqlDialect::Postgres)
        return false;
    g_SqlFunc->UseDatabase(database);
    TqvSqlParams params;
    params.Add(QStringLiteral("name"), trigger.trimmed(), ftString);
    return g_SqlFunc->QueryInt(QStringLiteral("select count(*) from pg_trigger where not tgisinternal "
                                              "and lower(tgname) = lower(:name)"),
                               params) > 0;
}

bool ProcedureExists(const QString &database, const QString &procedure)
{
    TdmConnect &dm = Module();
    if (dm.Dialect() != TSqlDialect::Postgres)
        return false;
    g_SqlFunc->UseDatabase(database);
    TqvSqlParams params;
    params.Add(QStringLiteral("name"), procedure.trimmed(), ftString);
    return g_SqlFunc->QueryInt(
               QStringLiteral("select count(*) from pg_proc p join pg_namespace n on n.oid = p.pronamespace "
                              "where n.nspname = current_schema() and lower(p.proname) = lower(:name)"),
               params) > 0;
}

TField *FindAutoIncField(TDataSet *dataSet)
{
    if (!dataSet || !dataSet->Active())
        return nullptr;
    for (int i = 0; i < dataSet->FieldCount(); ++i)
        if (dataSet->Fields()[i]->DataType() == ftAutoInc)
            return dataSet->Fields()[i];
    return nullptr;
}

bool RunTriggerScript(const QString &table)
{
    TdmConnect &dm = Module();
    if (!dm.TableExists(table))
        return false;
    const QString path = FindScriptFile(dm.TriggerScriptDir(), QStringLiteral("Trigger_%1.sql").arg(table.trimmed()));
    if (path.isEmpty())
        return false;
    RunSqlScriptFile(*g_SqlFunc, path);
    return true;
}

bool CreateProcedureFromScript(const QString &database, const QString &procedure)
{
    TdmConnect &dm = Module();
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
    TdmConnect &dm = Module();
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
        g_SqlFunc->QueryInt(QStringLiteral("select setval(pg_get_serial_sequence(:tableName, :columnName), "
                                           "coalesce((select max(%1) from %2), 0) + 1, false)")
                                .arg(column.name, name),
                            params);
    }
}

bool RebuildDatabase(const QString &database)
{
    TdmConnect &dm = Module();
    const bool server = dm.Dialect() == TSqlDialect::Postgres;
    TADOConnection *conn = dm.ADOConnection.get();
    if (server) {
        g_SqlFunc->UseDatabase(database);
        // Never the maintenance database, whose account-set list would go with its tables.
        const QString on = conn->DatabaseName();
        if (on.compare(ResolveDatabaseName(database), Qt::CaseInsensitive) != 0 ||
            on.compare(g_LoginParam.MasterDatabaseName(), Qt::CaseInsensitive) == 0)
            throw Exception(QStringLiteral("The database %1 cannot be rebuilt here.").arg(on));
        dm.EnsureServerExtensions();
    }
    QStringList names;
    conn->GetTableNames(names);
    QStringList views, tables;
    for (const QString &name : names) {
        if (name.compare(QLatin1String("USER"), Qt::CaseInsensitive) == 0)
            continue;
        (dm.IsView(name) ? views : tables) << name;
    }
    {
        TqvWaitCursor wait;
        conn->BeginTrans();
        try {
            for (const QString &view : views)
                g_SqlFunc->ExecSql(QStringLiteral(" Drop View ") + view);
            for (const QString &table : tables)
                g_SqlFunc->ExecSql(QStringLiteral(" Drop Table ") + table);
            const QString folder = dm.ScriptDataDir();
            QStringList files;
            ListFiles(folder, files);
            for (const QString &file : files) {
                const QString path = ScriptPath(folder, file);
                if (QFileInfo(path).isFile())
                    RunSqlScriptFile(*g_SqlFunc, path);
            }
            conn->CommitTrans();
        } catch (const Exception &) {
            if (conn->InTransaction()) {
                try {
                    conn->RollbackTrans();
                } catch (const Exception &) {
                }
            }
            throw;
        }
    }
    if (server)
        UpgradeDatabaseSchema(database, false);
    return true;
}
