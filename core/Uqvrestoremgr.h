#pragma once
// Restore: replaces all data of the current account set with the tables of one backup folder
// (UQvBackupMgr.h), with column renames of older versions taken from "FieldMap.ini" of the resource
// folder (section = current table; key "OrgTblName" = the table's old name; key = current column, value =
// the backup's column).
//
// The current data is never left half replaced:
//  1. every table file of the backup is read whole and checked (format, version, row count, checksum)
//     and its columns are matched, before anything is changed;
//  2. a safety backup of the current data is written (SafetyBackupDir);
//  3. the tables are dropped, made anew from their scripts and filled, all in one transaction; a table
//     whose rows cannot be written is rolled back to empty and the operator asked whether to go on
//     (no: the whole transaction is rolled back).
// Any failure (or a killed process) leaves the data as it was.
#include "platform/Exception.h"

#include <QString>
#include <QStringList>
#include <functional>

VEXO_DECLARE_EXCEPTION(EqvNoSrcFieldFound, Exception);

class TqvRestoreMgr {
public:
    TqvRestoreMgr();
    ~TqvRestoreMgr();
    TqvRestoreMgr(const TqvRestoreMgr &) = delete;
    TqvRestoreMgr &operator=(const TqvRestoreMgr &) = delete;

    // After a successful restore, reset the built-in administrator (ResetAdministrator).
    bool InitSysAdminPwd = false;
    // Where the safety backup of the current data goes (default: "RestoreSafety" in the program folder).
    QString SafetyBackupDir;
    bool TakeSafetyBackup = true;
    // Called after each row written (table, rows of the table written so far).
    std::function<void(const QString &table, quint64 rows)> OnRowRestored;

    // The whole restore with its questions and messages; true only when it ran to the end.
    bool Restore(const QString &folder);
    // Tables of the current database whose backup file exists in the folder.
    int CountBackupFiles(const QString &folder);
    // Server: the backup's and the current account set compared; true when the operator confirms.
    bool ConfirmRestore(const QString &folder);
    // Checks and replaces (steps 1 to 3 above) without the opening questions. askOnTableFailure: a
    // table that cannot be matched or written asks whether to go on, else it raises. Returns the
    // safety backup's folder (empty when none was taken). Raises with nothing changed.
    QString ReplaceData(const QString &folder, bool askOnTableFailure);

    // The continue-or-stop question's text for a table and an error.
    static QString TableFailureText(const QString &table, const QString &error);

private:
    struct Plan;
    QString m_folder;
};

// The work tables that are never restored (ignoring case).
bool IsRestoreSkippedTable(const QString &table);
int GetRunningRestoreCount();

// Loads the initial data of a new account set from a folder laid out as a backup (no questions, no safety
// backup); nothing when the folder has no table files.
void RestoreInitialData(const QString &folder);
// Runs the initial-data scripts of the connection's back end (InitialData/<dialect>/, UqvScriptRunner.h):
// the rows every new database starts with, on either back end.
void RunInitialDataScripts();
// The initial data of a new database: the backup-layout folder's tables, then the initial-data scripts.
// Start-up loads it into a database it has just created; a new account set gets it from its creation.
void LoadInitialData(const QString &folder);
// Installs LoadInitialData as the account sets' initial-data loader (SetInitialDataLoader).
void InstallInitialDataLoader();
