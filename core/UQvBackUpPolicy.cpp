/*
 * Runs a repeating backup schedule on a single-shot timer. Construction reads the settings and
 * calls Start, which computes the due time; Arm sleeps toward it, and Tick either sleeps again or
 * moves the due time on and calls BackupTimerApc, which may ask the user before it calls
 * StartBackup. A changed BAutoBackUp or StartDateTime affects the schedule only at the next Start.
 */
#include "core/UQvBackUpPolicy.h"

#include "core/Uqvappbase.h"
#include "core/Uqvcommonfunc.h"
#include "core/Uqvprompt.h"
#include "core/Uqvrestoremgr.h"
#include "platform/UqvRegistry.h"
#include "ui/Ufrmtraypopupwindow.h"

#include <QPointer>
#include <algorithm>

TqvBackUpPolicy *g_BackUpPolicy = nullptr;

namespace {
// The timer is re-armed at most every hour, so that a changed clock or a suspended machine only delays
// the backup by that much.
constexpr qint64 kMaxWaitMs = 3600 * 1000;
} // namespace

TqvBackUpPolicy::TqvBackUpPolicy(QObject *parent) : QObject(parent)
{
    StartBackup = [](const QString &dir) { StartBackupThread(dir); };
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &TqvBackUpPolicy::Tick);
    Load();
    Start();
}

TqvBackUpPolicy::~TqvBackUpPolicy()
{
    Stop();
    if (g_BackUpPolicy == this)
        g_BackUpPolicy = nullptr;
}

QString TqvBackUpPolicy::KeyPath()
{
    return QStringLiteral("\\SoftWare\\TesmoraSoft\\BackUpPolicy\\") + GetExeBaseName();
}

void TqvBackUpPolicy::Load()
{
    Opts = ReadOpts(Opts);
}

TqvBackupOpt TqvBackUpPolicy::ReadOpts(TqvBackupOpt from)
{
    TRegistry reg(HKEY_LOCAL_MACHINE);
    if (reg.OpenKey(KeyPath(), true)) {
        try {
            if (reg.ValueExists(QStringLiteral("BAutoBackUp")))
                from.BAutoBackUp = reg.ReadBool(QStringLiteral("BAutoBackUp"));
            if (reg.ValueExists(QStringLiteral("BPopupDialog")))
                from.BPopupDialog = reg.ReadBool(QStringLiteral("BPopupDialog"));
            if (reg.ValueExists(QStringLiteral("StartDateTime")))
                from.StartDateTime = reg.ReadDateTime(QStringLiteral("StartDateTime"));
            if (reg.ValueExists(QStringLiteral("Days")))
                from.Days = reg.ReadInteger(QStringLiteral("Days"));
            if (reg.ValueExists(QStringLiteral("m_BackDir")))
                from.m_BackDir = reg.ReadString(QStringLiteral("m_BackDir"));
        } catch (const Exception &) {
            // a value of another type keeps the field
        }
    }
    // Runs even when the key could not be opened, so the values passed in are validated too.
    from.Validate();
    return from;
}

void TqvBackUpPolicy::Save()
{
    TRegistry reg(HKEY_LOCAL_MACHINE);
    if (!reg.OpenKey(KeyPath(), true))
        throw Exception(QStringLiteral("Failed to open key ") + KeyPath());
    reg.WriteBool(QStringLiteral("BAutoBackUp"), Opts.BAutoBackUp);
    reg.WriteBool(QStringLiteral("BPopupDialog"), Opts.BPopupDialog);
    reg.WriteDateTime(QStringLiteral("StartDateTime"), Opts.StartDateTime);
    reg.WriteInteger(QStringLiteral("Days"), Opts.Days);
    reg.WriteString(QStringLiteral("m_BackDir"), Opts.m_BackDir);
}

QDateTime TqvBackUpPolicy::FirstDueTime(const QDateTime &now, const QDateTime &start)
{
    // Only the time of day of start counts, its date is ignored. With start at 09:00, now 10:00
    // gives tomorrow 09:00 and now 08:00 gives today 09:00.
    QDateTime due(now.date(), start.time());
    if (now > due)
        due = due.addDays(1);
    return due;
}

void TqvBackUpPolicy::Start()
{
    Stop();
    if (!Opts.BAutoBackUp)
        return;
    m_nextDue = FirstDueTime(QDateTime::currentDateTime(), Opts.StartDateTime);
    m_running = true;
    Arm();
}

void TqvBackUpPolicy::Stop()
{
    // Start passes through here too, so a restart also voids an open question.
    ++m_generation; // an open question now counts as No
    m_timer.stop();
    m_running = false;
    m_nextDue = QDateTime();
}

void TqvBackUpPolicy::Arm()
{
    // A due time 5 hours off gives 18,000,000 ms, cut to 3,600,000; one already past gives 0. The
    // upper bound also keeps the cast to int in range.
    const qint64 wait = std::clamp<qint64>(QDateTime::currentDateTime().msecsTo(m_nextDue), 0, kMaxWaitMs);
    m_timer.start(static_cast<int>(wait));
}

void TqvBackUpPolicy::Tick()
{
    if (!m_running)
        return;
    const QDateTime now = QDateTime::currentDateTime();
    if (now < m_nextDue) {
        // The capped wait ended before the due time, so sleep again without a backup.
        Arm();
        return;
    }
    // Missed periods are not made up.
    while (m_nextDue <= now)
        m_nextDue = m_nextDue.addDays(std::max(1, Opts.Days));
    // With Days 2, a due time of Monday 09:00 handled on Thursday 10:00 has moved to Friday 09:00.
    // Arming comes before the question, because this object may be gone when that call returns.
    Arm();
    BackupTimerApc();
}

void TqvBackUpPolicy::BackupTimerApc()
{
    if (GetRunningRestoreCount() >= 1 || GetRunningBackupCount() >= 1 || m_asking)
        return;
    // Both copies are taken before the question, so settings edited while it is open don't
    // redirect this backup.
    const quint64 generation = m_generation;
    const QString dir = Opts.m_BackDir;
    if (Opts.BPopupDialog) {
        QPointer<TqvBackUpPolicy> self(this);
        m_asking = true;
        const bool yes =
            QvAsk(QStringLiteral("这是由备份策略启动的定时备份提醒，是否进行数据备份？"), TqvMsgButtons::YesNo,
                  TqvMsgIcon::Question, g_App ? g_App->GetProductTitle() : QStringLiteral("提示"));
        // The policy may have been deleted during the question; even resetting m_asking would then
        // touch freed memory.
        if (!self)
            return;
        m_asking = false;
        // The counts are tested again because a backup or restore may have begun while the
        // question was open.
        if (!yes || generation != m_generation || GetRunningBackupCount() >= 1 || GetRunningRestoreCount() >= 1)
            return;
    }
    if (StartBackup)
        StartBackup(dir);
}

void CreateBackUpPolicy()
{
    if (!g_BackUpPolicy)
        g_BackUpPolicy = new TqvBackUpPolicy();
}

void FreeBackUpPolicy()
{
    delete g_BackUpPolicy;
    g_BackUpPolicy = nullptr;
}
