#pragma once
// Schema services of the program's database outside the connection module: triggers and stored functions
// (server only), auto-numbered fields, the trigger and function scripts, explicit values in auto-numbered
// columns (the restore) and the rebuild of a database from its scripts. They work on dmConnect's connection
// and raise "TdmConnect instance does not exist." without it.
#include <QString>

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
