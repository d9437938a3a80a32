#pragma once
// Schema services of the program's database: tables, views and columns of the live database, the table
// scripts that make them, and the triggers and stored functions of the server back end.
//
// TSchemaServices works on one connection and its executor (the connection module's schema members forward
// to it on the module's own, TdmConnect::Schema()). The schema functions that work on the connection module
// (TriggerExists, RunTriggerScript …) are core/USchemaFunctions'; RebuildDatabase is core/Uqvvexoappmgr's.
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
    // A new empty work table made from the base table's script under the base name followed by a GUID (every
    // occurrence of the base name in the script, in any letter case, is replaced); its name. Raises the
    // script's path followed by " does not exist." when the base has no script.
    QString CreateWorkTable(const QString &baseTable) const;
    // Runs "Trigger_<table>.sql" of the trigger-script folder when the table and the script exist; true when
    // it ran.
    bool RunTriggerScript(const QString &table) const;
    // Drops every table and view (but "USER") and runs every table script, in one transaction.
    void RebuildTables() const;

private:
    TADOConnection *m_connection;
    TqvSqlFunc &m_sql;
    bool m_serverMode;
};

class TDataSet;
class TField;

// The first auto-numbered field of an open data set; null when none.
TField *FindAutoIncField(TDataSet *dataSet);
