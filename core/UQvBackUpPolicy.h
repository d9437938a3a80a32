#pragma once
// The timed backup: TqvBackUpPolicy (g_BackUpPolicy) keeps the settings TqvBackupOpt in the machine
// registry store ("SoftWare\TesmoraSoft\BackUpPolicy\<exe base name>": BAutoBackUp, BPopupDialog,
// StartDateTime, Days, m_BackDir) and, while timed backup is on, a timer on the main thread that falls
// due at the start time of day and then every Days days. When it falls due and no backup or restore
// runs, the question (when BPopupDialog is set) is asked on the main thread and the backup runs on a
// backup thread with its own connection. Stop never waits: a question still open when the policy stops
// counts as No. A due time that was missed is not made up; the next comes one period later.
#include "core/UQvBackupMgr.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <functional>

class TqvBackUpPolicy : public QObject {
    Q_OBJECT
public:
    explicit TqvBackUpPolicy(QObject *parent = nullptr);
    ~TqvBackUpPolicy() override;

    TqvBackupOpt Opts; // the current settings

    // Reads the values that exist (a missing one keeps the field), then Validate.
    void Load();
    // The stored settings read over `from` as Load reads them, without a policy (nothing armed).
    static TqvBackupOpt ReadOpts(TqvBackupOpt from = TqvBackupOpt());
    void Save();
    // Stop, then (with BAutoBackUp) arms the timer for the next due time.
    void Start();
    void Stop();
    bool IsRunning() const { return m_running; }
    // When the timer falls due next; invalid while stopped.
    QDateTime NextDue() const { return m_nextDue; }

    // The first due moment after `now`: today at the time of day of `start`, or tomorrow when that passed.
    static QDateTime FirstDueTime(const QDateTime &now, const QDateTime &start);
    // The timer fell due: the checks, the question and the backup (BackupTimerApc).
    void BackupTimerApc();

    // Starts the backup (tests replace it); default StartBackupThread.
    std::function<void(const QString &backDir)> StartBackup;
    static QString KeyPath();

private:
    void Arm();
    void Tick();

    QTimer m_timer;
    QDateTime m_nextDue;
    bool m_running = false;
    bool m_asking = false;
    quint64 m_generation = 0;
};

extern TqvBackUpPolicy *g_BackUpPolicy;
// Creates g_BackUpPolicy when missing (it loads its settings and starts); FreeBackUpPolicy deletes it.
void CreateBackUpPolicy();
void FreeBackUpPolicy();
