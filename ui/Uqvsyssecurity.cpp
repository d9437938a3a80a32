/*
 * Answers privilege and process queries with what Linux offers. A privilege request is a look-up
 * in a fixed name table, with a message for a name that is not there; TqvProcess likewise switches
 * nothing. The parent id can be had by two routes, straight from the process's stat file or by
 * scanning /proc and reading the status file, and both give -1 on failure. The functions share no
 * changing state and need no order of calls.
 */
#include "ui/Uqvsyssecurity.h"

#include "ui/Uqvcontrolsfunc.h"
#include "ui/Uqvmessages.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QThread>
#include <cerrno>
#include <sys/utsname.h>

namespace {

// The privilege names of the original platform.
const char *const kPrivilegeNames[] = {
    "SeCreateTokenPrivilege",
    "SeAssignPrimaryTokenPrivilege",
    "SeLockMemoryPrivilege",
    "SeIncreaseQuotaPrivilege",
    "SeMachineAccountPrivilege",
    "SeTcbPrivilege",
    "SeSecurityPrivilege",
    "SeTakeOwnershipPrivilege",
    "SeLoadDriverPrivilege",
    "SeSystemProfilePrivilege",
    "SeSystemtimePrivilege",
    "SeProfileSingleProcessPrivilege",
    "SeIncreaseBasePriorityPrivilege",
    "SeCreatePagefilePrivilege",
    "SeCreatePermanentPrivilege",
    "SeBackupPrivilege",
    "SeRestorePrivilege",
    "SeShutdownPrivilege",
    "SeDebugPrivilege",
    "SeAuditPrivilege",
    "SeSystemEnvironmentPrivilege",
    "SeChangeNotifyPrivilege",
    "SeRemoteShutdownPrivilege",
    "SeUndockPrivilege",
    "SeSyncAgentPrivilege",
    "SeEnableDelegationPrivilege",
    "SeManageVolumePrivilege",
    "SeImpersonatePrivilege",
    "SeCreateGlobalPrivilege",
    "SeTrustedCredManAccessPrivilege",
    "SeRelabelPrivilege",
    "SeIncreaseWorkingSetPrivilege",
    "SeTimeZonePrivilege",
    "SeCreateSymbolicLinkPrivilege",
    "SeDelegateSessionUserImpersonatePrivilege",
};

// Without a QApplication no box can be shown, so the text goes to the log. The lambda holds its
// own copy of the text because a queued call runs later, when this function may have returned; a
// caller on another thread does not wait for the box.
void ShowHintBox(const QString &text)
{
    auto show = [text] {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Hint"), text, QMessageBox::Ok);
        ExecMessageBox(box);
    };
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        qWarning("%s", qPrintable(text));
        return;
    }
    if (QThread::currentThread() == qApp->thread())
        show();
    else
        QMetaObject::invokeMethod(qApp, show, Qt::QueuedConnection);
}

// The fields of /proc/<pid>/stat after the command name (which may hold blanks and parentheses).
QStringList StatFields(int processId)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(processId));
    if (processId <= 0 || !f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = f.readAll();
    // The last ')' ends the name even when the name contains one: "12 (a) b) S 1 ..." leaves "S",
    // "1" and so on.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return {};
    return QString::fromLatin1(line.mid(close + 1)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

bool IsKnownPrivilegeName(const QString &privilegeName)
{
    for (const char *name : kPrivilegeNames)
        if (privilegeName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool EnablePrivilege(const QString &privilegeName, bool enable)
{
    // Switching a known privilege off succeeds just like switching it on.
    Q_UNUSED(enable);
    if (IsKnownPrivilegeName(privilegeName))
        return true;
    ShowHintBox(QStringLiteral("LookupPrivilegeValue error: %1").arg(GetSysErrorText(EINVAL)));
    return false;
}

TqvProcess::TqvProcess()
{
    SetDebugPrivilege(true);
}

TqvProcess::~TqvProcess()
{
    SetDebugPrivilege(false);
}

bool TqvProcess::SetDebugPrivilege(bool enable)
{
    Q_UNUSED(enable);
    return true;
}

bool IsWow64()
{
    // A 64-bit build has 8-byte pointers and answers here, without asking the kernel.
    if (sizeof(void *) != 4)
        return false;
    utsname name{};
    if (uname(&name) != 0)
        return false;
    const QByteArray machine(name.machine);
    return machine == "x86_64" || machine == "aarch64" || machine.startsWith("ppc64") || machine == "s390x";
}

int GetParentProcessId(int processId)
{
    // Fields after the name: state, ppid, …
    const QStringList fields = StatFields(processId);
    // An unreadable process gives an empty list and so ends here. A process whose parent lies
    // outside its view, such as process 1, yields 0, which is distinct from the failure value -1.
    if (fields.size() < 2)
        return -1;
    bool ok = false;
    const int parent = fields[1].toInt(&ok);
    return ok ? parent : -1;
}

int GetParentProcessIdBySnapshot(int processId)
{
    if (processId <= 0)
        return -1;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool ok = false;
        // Other names, such as "sys", convert to 0, which cannot equal the positive id required
        // above.
        if (entry.toInt(&ok) != processId || !ok)
            continue;
        QFile f(QStringLiteral("/proc/%1/status").arg(entry));
        // The process may have ended since the listing was made.
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        // Files of /proc report no size: read them whole.
        const QList<QByteArray> lines = f.readAll().split('\n');
        for (const QByteArray &line : lines) {
            if (line.startsWith("PPid:")) {
                // "PPid:" has five characters, and trimming removes the tab that follows it, so a
                // tab and "42" after the colon give 42.
                const int parent = line.mid(5).trimmed().toInt(&ok);
                return ok ? parent : -1;
            }
        }
        return -1;
    }
    return -1;
}

QString GetProcessFileName(int processId)
{
    if (processId <= 0)
        return {};
    // For an executable deleted while it runs, the kernel adds " (deleted)" to the link's target,
    // so the path need not name an existing file.
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(processId)).symLinkTarget();
}

void InitComSecurity() {}
