/*
 * Brings the tables of a live database in line with a folder of SQL scripts, and changes single
 * columns in place. Catalogue questions and transactions go to m_connection while statements go
 * through m_sql, so both must work on the same connection for a rollback to cover the statements.
 * The dialect selects the script folders. Changes of several steps, such as RecreateTable,
 * RemoveDuplicateRows and RebuildTables, run inside InOneTransaction, which rolls back and raises
 * the error again.
 */
#include "core/USchemaServices.h"

#include "core/UStatementBuilder.h"
#include "core/UqvScriptRunner.h"
#include "core/Uqvprompt.h"
#include "core/Uqvsqlfunc.h"
#include "platform/db/UADOConnection.h"
#include "platform/db/UDataSet.h"
#include "platform/db/UField.h"
#include "platform/db/USqlDialect.h"

#include <QFileInfo>
#include <QSet>
#include <QUuid>
#include <functional>

namespace {

QString ScriptPath(const QString &folder, const QString &file)
{
    return folder + QLatin1Char('/') + file;
}

// Runs `work` in one transaction of the connection; a failure rolls it back (when still open) and goes on.
void InOneTransaction(TADOConnection *conn, const std::function<void()> &work)
{
    // Calls can nest: RemoveDuplicateRows calls RecreateTable inside its own transaction, so
    // BeginTrans is then reached a second time before the outer commit.
    conn->BeginTrans();
    try {
        work();
        conn->CommitTrans();
    } catch (const Exception &) {
        // The failure may already have ended the transaction, hence the test. An error from the
        // rollback itself is swallowed so that the caller gets the first error, which tells the
        // cause.
        if (conn->InTransaction()) {
            try {
                conn->RollbackTrans();
            } catch (const Exception &) {
            }
        }
        throw;
    }
}

} // namespace

// --- TSchemaServices ---------------------------------------------------------------------------------------

TSchemaServices::TSchemaServices(TADOConnection *connection, TqvSqlFunc &sql, bool serverMode)
    : m_connection(connection), m_sql(sql), m_serverMode(serverMode)
{
}

TSqlDialect TSchemaServices::Dialect() const
{
    if (m_connection->Connected())
        return m_connection->Dialect();
    // Before the connection is open there is no server to ask, yet the script folders must already
    // be known, so the configured mode decides.
    return m_serverMode ? TSqlDialect::Postgres : TSqlDialect::Sqlite;
}

QString TSchemaServices::ScriptDataDir() const
{
    return GetScriptFolder(TqvScriptKind::TableScript, Dialect());
}

QString TSchemaServices::TriggerScriptDir() const
{
    return GetScriptFolder(TqvScriptKind::TriggerScript, Dialect());
}

QString TSchemaServices::StoredProcScriptDir() const
{
    return GetScriptFolder(TqvScriptKind::StoredProcScript, Dialect());
}

bool TSchemaServices::TableExists(const QString &table) const
{
    QStringList names;
    m_connection->GetTableNames(names);
    const QString wanted = table.trimmed();
    for (const QString &name : names)
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool TSchemaServices::IsView(const QString &name) const
{
    TADOConnection *conn = m_connection->ForCurrentThread();
    conn->Database();
    TqvSqlParams params;
    params.Add(QStringLiteral("name"), name.trimmed(), ftString);
    // The view query differs between the back ends, so the dialect of this thread's connection
    // picks it.
    return m_sql.QueryInt(sqldialect::CountViewsNamed(conn->Dialect()), params) > 0;
}

bool TSchemaServices::FieldExists(const QString &table, const QString &field) const
{
    const TTableInfo info = m_connection->TableInfo(table.trimmed());
    return info.Find(field.trimmed()) != nullptr;
}

void TSchemaServices::AddFieldIfMissing(const QString &table, const QString &field, const QString &definition) const
{
    if (FieldExists(table, field))
        return;
    // Names and a column definition cannot be bound as parameters, so they go into the text as
    // they stand and must be the program's own.
    m_sql.ExecSql(QStringLiteral(" alter table  ") + table + QStringLiteral(" add ") + field + QLatin1Char(' ') +
                  definition);
}

void TSchemaServices::RenameField(const QString &table, const QString &oldField, const QString &definition,
                                  const QString &newField) const
{
    const TTableInfo info = m_connection->TableInfo(table.trimmed());
    if (!info.exists)
        throw EDatabaseError(QStringLiteral("Table '%1' does not exist.").arg(table));
    // This makes a repeated call harmless: once the new column is there, nothing is copied again
    // and an old column is left alone.
    if (info.Find(newField.trimmed()))
        return;
    // Taken before the table changes. A table without the old column still gets the new one, only
    // without the copy and the drop.
    const bool hadOld = info.Find(oldField.trimmed()) != nullptr;
    TADOConnection *conn = m_connection;
    // Closing would end a transaction the caller has open, so the connection is reopened only
    // outside of one.
    if (!conn->InTransaction()) {
        // Statements prepared on the old columns go with the connection.
        conn->Close();
        conn->Open();
    }
    try {
        InOneTransaction(conn, [&] {
            m_sql.ExecSql(QStringLiteral(" alter table  ") + table + QStringLiteral(" add ") + newField +
                          QLatin1Char(' ') + definition);
            // The copy must come before the drop, as the old column's values exist nowhere else.
            if (hadOld) {
                m_sql.ExecSql(QStringLiteral(" update ") + table + QStringLiteral(" set ") + newField +
                              QStringLiteral(" = ") + oldField);
                m_sql.ExecSql(QStringLiteral(" alter table ") + table + QStringLiteral(" drop column ") + oldField);
            }
        });
    } catch (const Exception &e) {
        // The rollback has been tried by now; the new error adds the table and both column names
        // to the original message.
        throw EDatabaseError(QStringLiteral("The column %1.%2 could not be renamed to %3:\r\n%4")
                                 .arg(table, oldField, newField, e.Message()));
    }
}

bool TSchemaServices::RecreateTable(const QString &table) const
{
    // The script is looked up before anything is dropped, so a table without one keeps its rows.
    const QString path = FindScriptFile(ScriptDataDir(), table.trimmed() + QStringLiteral(".sql"));
    if (path.isEmpty())
        return false;
    InOneTransaction(m_connection, [&] {
        DropTableIfExists(table);
        RunSqlScriptFile(m_sql, path);
        // Dropping a table drops its triggers too, so they are made again. This must follow the
        // table script, because RunTriggerScript does nothing for a missing table.
        if (m_serverMode)
            RunTriggerScript(table);
    });
    return true;
}

void TSchemaServices::DropTableIfExists(const QString &table) const
{
    if (!TableExists(table))
        return;
    // TableExists also finds views, and Drop Table is refused for a view, so the kind is asked
    // first.
    if (IsView(table))
        m_sql.ExecSql(QStringLiteral("Drop View ") + table);
    else
        m_sql.ExecSql(QStringLiteral("Drop Table ") + table);
}

void TSchemaServices::EnsureServerExtensions() const
{
    if (Dialect() != TSqlDialect::Postgres)
        return;
    if (m_sql.QueryInt(QStringLiteral("select count(*) from pg_extension where extname = 'citext'")) == 0)
        m_sql.ExecSql(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"));
}

void TSchemaServices::CreateMissingTables(const QString &database) const
{
    if (Dialect() == TSqlDialect::Postgres) {
        m_sql.UseDatabase(database);
        // The extension must be there before the scripts run, since a script that declares a
        // citext column fails without it.
        EnsureServerExtensions();
    }
    QStringList names;
    m_connection->GetTableNames(names);
    // Names are kept in lower case on both sides: a file "Room.SQL" becomes "room.sql", is cut to
    // "room" and matches a table "ROOM".
    QSet<QString> existing;
    for (const QString &name : names)
        existing.insert(name.toLower());
    TqvWaitCursor wait;
    const QString folder = ScriptDataDir();
    QStringList files;
    ListFiles(folder, files);
    // No transaction is opened around the loop, so a failing script stops it without taking back
    // the tables made before.
    for (const QString &file : files) {
        QString table = file.trimmed().toLower();
        const int dot = table.indexOf(QLatin1String(".sql"));
        if (dot >= 0)
            table.truncate(dot);
        const QString path = ScriptPath(folder, file);
        if (!existing.contains(table) && QFileInfo(path).isFile())
            RunSqlScriptFile(m_sql, path);
    }
}

void TSchemaServices::RemoveDuplicateRows(const QString &table) const
{
    // The list leaves out the auto-numbered column and "id", which would make each row distinct.
    // Rows (1, A, 5) and (2, A, 5) both read as (A, 5), so one remains and gets a new number on
    // the way back.
    const QString columns = stmtbuild::BuildFieldList(m_connection, table);
    // Declared outside the transaction so that the handler below still knows the work table's
    // name.
    QString copy;
    try {
        InOneTransaction(m_connection, [&] {
            // The rows must be in the work table before RecreateTable drops the original. Both
            // tables come from the script, so it must have the listed columns; otherwise an insert
            // fails and everything is rolled back.
            copy = CreateWorkTable(table);
            m_sql.ExecSql(QStringLiteral(" Insert into ") + copy + QLatin1Char('(') + columns + QLatin1Char(')') +
                          QStringLiteral(" select distinct ") + columns + QStringLiteral(" from ") + table);
            // RecreateTable reports a missing script by returning false; raising here turns that
            // into a rollback.
            if (!RecreateTable(table))
                throw Exception(QStringLiteral("The table %1 has no script.").arg(table));
            m_sql.ExecSql(QStringLiteral(" insert into ") + table + QLatin1Char('(') + columns + QLatin1Char(')') +
                          QStringLiteral(" select distinct ") + columns + QStringLiteral(" from ") + copy);
            DropTableIfExists(copy);
            // An empty name tells the handler that there is no work table left to drop.
            copy.clear();
        });
    } catch (...) {
        // The work table goes also when the transaction could not take it back.
        try {
            if (!copy.isEmpty())
                DropTableIfExists(copy);
        } catch (...) {
        }
        throw;
    }
}

QString TSchemaServices::CreateWorkTable(const QString &baseTable) const
{
    // PostgreSQL keeps at most 63 bytes of a name.
    constexpr int maxNameLength = 63;
    const QString base = baseTable.trimmed();
    const QUuid guid = QUuid::createUuid();
    if (guid.isNull())
        throw Exception(QStringLiteral("Failed to create a GUID."));
    // Without its braces a GUID has 36 characters, and the hyphens become underscores so that the
    // name needs no quoting. That leaves 27 of the 63 for the base name.
    QString suffix = guid.toString(QUuid::WithBraces).toUpper();
    suffix.remove(QLatin1Char('{')).remove(QLatin1Char('}')).replace(QLatin1Char('-'), QLatin1Char('_'));
    const QString name = (base + suffix.trimmed()).trimmed();
    if (name.isEmpty())
        throw Exception(QStringLiteral("Temp table name is empty."));
    // PostgreSQL would cut a longer name silently, and the table could then not be found under the
    // name returned here.
    if (name.size() > maxNameLength)
        throw Exception(
            QStringLiteral("Temp table name %1 is longer than %2 characters.").arg(name).arg(maxNameLength));
    if (TableExists(name))
        DropTableIfExists(name);
    const QString path = FindScriptFile(ScriptDataDir(), base + QStringLiteral(".sql"));
    if (path.isEmpty())
        throw Exception(ScriptDataDir() + QLatin1Char('/') + base + QStringLiteral(".sql does not exist."));
    QString script = ReadScriptFile(path);
    // The replacement reaches constraint and index names too: for the base Room, "IX_Room_Code"
    // gets the GUID after "Room" and does not clash with the original's index. It also changes the
    // base name inside longer words, so a script must not mention another table whose name
    // contains it.
    script.replace(base, name, Qt::CaseInsensitive);
    RunSqlScriptText(m_sql, script, QFileInfo(path).fileName());
    return name;
}

bool TSchemaServices::RunTriggerScript(const QString &table) const
{
    // A false result means that no script ran; it does not tell whether the table has triggers.
    if (!TableExists(table))
        return false;
    const QString path = FindScriptFile(TriggerScriptDir(), QStringLiteral("Trigger_%1.sql").arg(table.trimmed()));
    if (path.isEmpty())
        return false;
    RunSqlScriptFile(m_sql, path);
    return true;
}

void TSchemaServices::RebuildTables() const
{
    QStringList names;
    m_connection->GetTableNames(names);
    QStringList views, tables;
    for (const QString &name : names) {
        // This table is neither dropped nor emptied by the rebuild.
        if (name.compare(QLatin1String("USER"), Qt::CaseInsensitive) == 0)
            continue;
        (IsView(name) ? views : tables) << name;
    }
    TqvWaitCursor wait;
    InOneTransaction(m_connection, [&] {
        // Views go first, because PostgreSQL refuses to drop a table that a view still depends on.
        for (const QString &view : views)
            m_sql.ExecSql(QStringLiteral(" Drop View ") + view);
        for (const QString &table : tables)
            m_sql.ExecSql(QStringLiteral(" Drop Table ") + table);
        const QString folder = ScriptDataDir();
        QStringList files;
        ListFiles(folder, files);
        // Scripts run in the order ListFiles gives, so one that refers to another table relies on
        // that table's script coming earlier.
        for (const QString &file : files) {
            const QString path = ScriptPath(folder, file);
            if (QFileInfo(path).isFile())
                RunSqlScriptFile(m_sql, path);
        }
    });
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
