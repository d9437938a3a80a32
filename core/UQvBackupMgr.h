#pragma once
// Backup: every table of the current database into a new folder of table files (UqvBackupFile.h), with
// the three configuration files of the installation, recorded in the machine registry store so that the
// restore window lists it.
//
// Folder layout, for a backup taken at server time T into directory D:
//     D/YYYY-MM-DD-hh-mm-ss        the backup folder; when a folder of that name exists already (two
//                                  backups in one second) "-2", "-3" … is appended, so none overwrites another
//     folder/dbo.<table>           one table file per table that has rows ("USER" never)
//     folder/hdgeshi, pbx.xml      copies of data/hdgeshi and data/pbx.xml of the program folder
//     folder/DBAccount.ini         copy of DBAccount.ini of the program folder
// Registry: "SoftWare\TesmoraSoft\BackUpList\<exe base name>\<folder name>" with BackDir, BackTime
// (binary date-time), AccountName, DataBaseName, strMemo — written only after everything else succeeded.
//
// The tables are read on a connection of the backup's own, in one read transaction (SQLite: one
// deferred transaction, whose first read fixes the snapshot; PostgreSQL: REPEATABLE READ READ ONLY), so
// that the files show the database at one moment while other connections write.
//
// Use:
//     if (GetRunningBackupCount() == 0) StartBackupThread(dir);            // the worker, own connection
//     TqvBackupItem item = RunBackup(dir);                                  // the same, on this thread
#include "core/UqvStringList.h"
#include "platform/Exception.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QThread>
#include <functional>
#include <memory>

class TqvDbAccount;
class TqvProgressBar;

// Progress of a backup or restore: (steps in all, step done, text).
using TqvBackupProgress = std::function<void(int total, int done, const QString &text)>;

class TqvBackupItem {
public:
    TqvBackupItem() = default;
    TqvBackupItem(const QString &backDir, const QDateTime &backTime);

    QDateTime BackTime;
    QString BackDir;
    QString AccountName;
    QString DataBaseName;
    QString strMemo;

    void SetAccount(const TqvDbAccount &account);
    // Writes the record under its key (the folder's own name below the list key).
    void Save() const;
    // Reads the record from the key path (created when missing).
    void Load(const QString &keyPath);
    bool IsValid() const;
    QString KeyName() const;
};

class TqvBackupItems {
public:
    TqvBackupItems();
    virtual ~TqvBackupItems();
    void Load();
    int Count() const { return m_items.Count(); }
    TqvBackupItem *Get(int index) const;
    bool IsValid(int index) const;
    // Deletes the backup folder (only a folder that IsBackupFolder) and then its record. A folder that is
    // not a backup folder raises and is left alone, with its record.
    void Delete(int index);
    void DeleteInvalid();
    // "SoftWare\TesmoraSoft\BackUpList\<exe base name>".
    static QString ListKey();

private:
    TqvStringList<TqvBackupItem> m_items;
};

class TqvBackupOpt {
public:
    TqvBackupOpt();
    bool BAutoBackUp = false;
    bool BPopupDialog = true;
    QDateTime StartDateTime; // only its time of day is used
    int Days = 1;
    QString m_BackDir;

    bool operator==(const TqvBackupOpt &o) const;
    bool operator!=(const TqvBackupOpt &o) const { return !(*this == o); }
    // Days below 1 become 1, a missing folder the root folder "/", the question off without timed backup.
    void Validate();
};

// "YYYY-MM-DD-hh-mm-ss" with an optional "-N": the name of a backup folder.
bool IsBackupFolderName(const QString &name);
// A folder whose name has the backup pattern and which holds only backup files (table files and the
// three configuration files), at least one of them.
bool IsBackupFolder(const QString &path);

// Reads every table of the database of `connectionString` in one snapshot into a new folder under
// `directory` named after `time` (made unique). Returns the folder's path. Copies no configuration file.
// Any failure removes the new folder again and raises.
QString BackupTablesTo(const QString &connectionString, const QString &directory, const QDateTime &time,
                       const TqvBackupProgress &progress = {});

// The connection string of the current account set (server: after switching the connection to it).
// Main thread only.
QString CurrentAccountConnectionString();

// The whole backup of the current account set into `directory`: tables, configuration files, registry
// record. `connectionString` empty: CurrentAccountConnectionString() (main thread only). Raises on any
// failure; then no record is written and the new folder is removed.
TqvBackupItem RunBackup(const QString &directory, const QString &connectionString = {},
                        const TqvBackupProgress &progress = {});

// The number of backups running (threads and RunBackup calls).
int GetRunningBackupCount();

// The backup worker: runs RunBackup on its own thread and its own connection, steps a progress window
// made on the main thread, shows a failure as a tray notice, and deletes itself when done.
class TqvBackupThread : public QThread {
    Q_OBJECT
public:
    // Main thread. Takes the connection string of the current account set and counts itself running.
    TqvBackupThread(bool createSuspended, const QString &backDir);
    ~TqvBackupThread() override;
    // Emitted on the main thread when the backup ended: the new folder, or the failure text.
    QString ResultFolder() const { return m_folder; }
    QString ErrorText() const { return m_error; }

signals:
    void BackupDone(bool ok);

protected:
    void run() override;

private:
    QString m_backDir;
    QString m_connectionString;
    QString m_folder;
    QString m_error;
    std::unique_ptr<TqvProgressBar> m_progress;
};

// Starts a backup thread (main thread); the returned object deletes itself when it ends.
TqvBackupThread *StartBackupThread(const QString &backDir);
