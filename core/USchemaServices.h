#pragma once
// Schema services of the program's database: tables, views and columns of the live database, the table
// scripts that make them, and the triggers and stored functions of the server back end.
//
// TSchemaServices works on one connection and its executor (the connection module's schema members forward
// to it on the module's own). The free functions further down work on dmConnect's connection and raise
// "TdmConnect instance does not exist." without it.
#include "platform/db/UDbCommon.h"

#include <QString>
#include <QStringList>

class TADOConnection;
class TqvSqlFunc;

class TSchemaServices {
public:
    // The executor runs on the connection; its UseDatabase switches the connection's database. The dialect
    // is the connection's once connected, else that of the back end the server mode names.
    TSchemaServices(TADOConnection *connection, TqvSqlFunc &sql, bool serverMode);

    TSqlDialect Dialect() const;
    // The table-script folder of the connection's back end.
    QString ScriptDataDir() const;
    QString TriggerScriptDir() const;
    QString StoredProcScriptDir() const;

    // Tables and views, names compared ignoring case.
    bool TableExists(const QString &table) const;
    bool IsView(const QString &name) const;
    bool FieldExists(const QString &table, const QString &field) const;
    // " alter table <t> add <column> <definition>" when the column is missing.
    void AddFieldIfMissing(const QString &table, const QString &field, const QString &definition) const;
    // Adds the new column, copies the old one into it and drops the old one, in one transaction; nothing
    // when the new column exists. A failure rolls back and raises.
    void RenameField(const QString &table, const QString &oldField, const QString &definition,
                     const QString &newField) const;
    // Drops and re-creates the table from its script (and, on the server, its trigger script), in one
    // transaction. False, with nothing dropped, when the table has no script.
    bool RecreateTable(const QString &table) const;
    // Drops the table (a view as a view) when it exists.
    void DropTableIfExists(const QString &table) const;
    // Server: the citext extension in the current database (names and codes compare ignoring case).
    void EnsureServerExtensions() const;
    // Runs the script of every table that is missing (every script of the table-script folder whose name,
    // cut before ".sql", names no table or view); on the server after switching to the database and making
    // sure of the citext extension.
    void CreateMissingTables(const QString &database) const;
    // Keeps one row of each group of rows equal in all columns but the auto-numbered one and "id"; in one
    // transaction, so a failure leaves the table as it was.
    void RemoveDuplicateRows(const QString &table) const;

private:
    TADOConnection *m_connection;
    TqvSqlFunc &m_sql;
    bool m_serverMode;
};

class TDataSet;
class TField;

// Server only (false on SQLite): a trigger or stored function of that name in the database.
bool TriggerExists(const QString &database, const QString &trigger);
bool ProcedureExists(const QString &database, const QString &procedure);
// The first auto-numbered field of an open data set; null when none.
TField *FindAutoIncField(TDataSet *dataSet);
// Runs "Trigger_<table>.sql" when the table and the script exist; true when it ran.
bool RunTriggerScript(const QString &table);
// True when the function exists or its script ran; false when it has no script.
bool CreateProcedureFromScript(const QString &database, const QString &procedure);
// Around inserts with explicit values in auto-numbered columns (the restore). Both back ends accept them
// without a switch; switching off on the server sets the table's sequences past the largest value, so
// that the next ordinary insert gets a new number.
void SetIdentityInsert(const QString &table, bool on);
// Drops every table and view and runs every table script (one transaction), then on the server the
// upgrade without table creation. Returns true.
bool RebuildDatabase(const QString &database);
