#pragma once
// The schema functions on the connection module's connection (core/UdmConnect): triggers and stored
// functions of the server back end, and the auto numbers after rows written with their own. They raise
// "TdmConnect instance does not exist." without the module. The schema class on any connection is
// core/USchemaServices' TSchemaServices.
#include <QString>

// Server only (false on SQLite): a trigger or stored function of that name in the database.
bool TriggerExists(const QString &database, const QString &trigger);
bool ProcedureExists(const QString &database, const QString &procedure);
// Runs "Trigger_<table>.sql" when the table and the script exist; true when it ran.
bool RunTriggerScript(const QString &table);
// True when the function exists or its script ran; false when it has no script.
bool CreateProcedureFromScript(const QString &database, const QString &procedure);
// Around inserts with explicit values in auto-numbered columns (the restore). Both back ends accept them
// without a switch; switching off on the server sets the table's sequences past the largest value, so
// that the next ordinary insert gets a new number.
void SetIdentityInsert(const QString &table, bool on);
