#pragma once
// The script files of the schema and the script runner.
//
// Table scripts (one per table, "<table>.sql"), trigger scripts ("Trigger_<table>.sql", server only),
// stored-function scripts ("<procedure>.sql", server only) and the initial data of a new database
// ("<table>.sql", rows every new database starts with; each statement leaves rows that are there already
// alone) live in the resource folder:
//   ScriptData/sqlite/, ScriptData/postgres/, TriggerScript/postgres/, StoredProcScript/postgres/,
//   InitialData/sqlite/, InitialData/postgres/
// The build writes them there from resources/sql/<dialect>/<kind>/ (a module adds a table by adding its
// script there: CreateMissingTables creates every table whose script is present). Each file holds the
// Base64 text (line breaks allowed) of UTF-8 SQL; batches are separated by lines that are exactly "go",
// optionally followed by a count ("go 2"), in any letter case.
#include "platform/db/UDbCommon.h"

#include <QString>
#include <QStringList>

class TqvSqlFunc;

enum class TqvScriptKind { TableScript, TriggerScript, StoredProcScript, InitialData };

// The folder of one kind of script for a back end (no trailing slash).
QString GetScriptFolder(TqvScriptKind kind, TSqlDialect dialect);
// The folders for the back end of the run options (roSqlServer or roSqlServerMaster: the server form).
QString GetScriptDataDir();
QString GetTriggerScriptDir();
QString GetStoredProcScriptDir();

// The path of a script file in the folder, its name matched ignoring case; empty when there is none.
QString FindScriptFile(const QString &folder, const QString &fileName);
// The whole file Base64-decoded to text. Raises Exception naming the file when it cannot be read or
// is not Base64 text.
QString ReadScriptFile(const QString &path);
// True for a line (already trimmed) that separates batches: "go" or "go <count>", any letter case.
bool IsGoLine(const QString &trimmedLine);
// The batches of a script: every line trimmed, blank lines dropped, split at the go lines.
QStringList SplitScriptBatches(const QString &script);
// Runs the batches of a script with the executor, all in one transaction (a save point inside the
// caller's transaction): a failing batch rolls back the whole script and raises
// "Script <name> failed:\r\n" + the executor's message.
void RunSqlScriptText(TqvSqlFunc &executor, const QString &script, const QString &name);
void RunSqlScriptFile(TqvSqlFunc &executor, const QString &path);
// The same with the program's executor g_SqlFunc.
void RunSqlScriptFile(const QString &path);
// Empties the list and adds the name of every file (not folder) in the folder, in name order.
void ListFiles(const QString &folder, QStringList &target);
