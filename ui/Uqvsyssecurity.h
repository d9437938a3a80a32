#pragma once
// Process, privilege and COM security helpers.
//
// Linux has no token privileges, no debug privilege, no WOW64 layer of its own and no COM: the functions
// keep their callers' contract with the nearest Linux meaning.
//  - EnablePrivilege accepts the privilege names of the original platform ("SeBackupPrivilege",
//    "SeRestorePrivilege", …) and succeeds without changing anything: the registry store is a file that
//    the user's own rights already cover. An unknown name fails like a failed lookup.
//  - Process ids and image paths come from /proc.
//  - InitComSecurity does nothing.
// Every function may run on any thread.
#include <QString>

// Enables or disables a privilege of the process; true on success. An unknown privilege name shows
// "LookupPrivilegeValue error: %s" (with the system's text of the failure) in a top-most error box
// captioned "Hint" and returns false. A call off the main thread shows the box on the main thread.
bool EnablePrivilege(const QString &privilegeName, bool enable);
// True for a privilege name that the original platform defines (compared ignoring case).
bool IsKnownPrivilegeName(const QString &privilegeName);

// While an object exists the process may query other processes (nothing to enable on Linux: /proc
// answers for the user's own processes).
class TqvProcess {
public:
    TqvProcess();
    virtual ~TqvProcess();
    TqvProcess(const TqvProcess &) = delete;
    TqvProcess &operator=(const TqvProcess &) = delete;
    // True: there is no debug privilege to switch.
    static bool SetDebugPrivilege(bool enable);
};

// True when this is a 32-bit process on a 64-bit kernel.
bool IsWow64();
// The parent's process id (from /proc/<pid>/stat); -1 when the process does not exist or cannot be read.
int GetParentProcessId(int processId);
// The parent's process id found by walking every process of /proc (/proc/<n>/status); -1 when the process
// is not among them.
int GetParentProcessIdBySnapshot(int processId);
// The full path of the process's executable (/proc/<pid>/exe); empty when it cannot be read.
QString GetProcessFileName(int processId);
// Kept for the start-up that calls it once: there is no COM security to initialise on Linux.
void InitComSecurity();
