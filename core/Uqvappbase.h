#pragma once
// The application base: the application's identity (application id, product code and title), its
// folders, the run options that select the edition's features, the single-instance test, the version
// texts and the application-wide exception box. The one concrete application object derives from
// TqvApp and supplies its identity, its start-up lock and its folders.
//
// Also here: the program's date and time formats (Uqvdatetext.h), the application message hooks and a
// few helpers that the whole program uses.
#include "core/Uqvapprunopt.h"
#include "core/Uqvcriticalsection.h"
#include "core/Uqvdatetext.h"    // the program's date and time formats
#include "core/Uqvexefileinfo.h" // GetExeFileName
#include "ui/Uqvreinitvclres.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QEvent;
class QObject;
class TqvInstanceGuard;
class TqvStartupLock;
class TTraceInfo;

// --- Interface language ---------------------------------------------------------------------------
// The interface language id of this executable (the language chosen by InitInterfaceLanguage); 2052 is
// Simplified Chinese, also before a language has been chosen.
int GetInterfaceLanguageId();

// --- Helpers for the whole program ----------------------------------------------------------------
// True when both texts are equal with the ASCII letters folded to one case; every other character
// must match exactly (no locale rules).
bool IsSameText(const QString &a, const QString &b);
// Creates the operation-log writer owned by the given object (see UTraceInfo.h) and returns it; the
// owner destroys it.
TTraceInfo *CreateTraceInfo(QObject *owner);
// True when a window of the application is shown modally.
bool IsAnyFormModal();
// Kept for the threads that call it first: there is no COM apartment to initialise on Linux.
void InitComApartment();

// --- The application base --------------------------------------------------------------------------
// The interface-language service (TqvVclRes) is its base.
class TqvApp : public TqvVclRes {
public:
    TqvApp();
    virtual ~TqvApp();
    TqvApp(const TqvApp &) = delete;
    TqvApp &operator=(const TqvApp &) = delete;

    // The derived class sets its application id (TqvApp::SetAppId).
    virtual void InitAppId() = 0;
    // The derived class creates the start-up lock (SetStartupMutex).
    virtual void CreateStartupMutex() = 0;
    // The derived class fills and creates its folders.
    virtual void InitFolders() = 0;
    // The question of AskRunAsAdmin, in the interface language.
    virtual QString GetUacRequestText();
    // Stores the application id when it differs from the current one.
    virtual void SetAppId(const QString &appId);
    // The edition's product title for the product code; empty for a code without one.
    virtual QString GetProductTitle();
    virtual QString GetReservedText();
    virtual QChar GetReservedChar();
    // Opens GetWebSite with the desktop.
    virtual void OpenWebSite();
    // The maker's web address and support e-mail address (settings).
    virtual QString GetWebSite();
    virtual QString GetSupportEmail();
    // Opens "mailto:" + the support address with the desktop.
    virtual void SendSupportEmail();

    // Run options; each test or change takes the run-option lock for the single bit operation only,
    // so it may be called inside any other lock.
    // Adds the option when its bit is 0 to 13 (any other value changes nothing).
    void SetEditionFlag(int option);
    // True when the bit is 0 to 13 and set; false for any other value.
    bool HasRunOpt(int option) const;
    void ClearEditionFlags();

    // True when another instance of this executable already runs for this user on the same program
    // folder (its data: two starts on different folders are different installations). With `activate`,
    // that instance is asked to restore and raise its main window (a top-level window of the class
    // `mainWindowClassName`); the result is then true only when it did so on this start's display.
    bool ActivateRunningInstance(const QString &mainWindowClassName, bool activate);
    // Asks a running instance, without trying to become it, to show what it has: the dialog it waits at
    // (its login while it starts) or its main window once started. True when it answered that it did.
    bool AskRunningInstance(const QString &mainWindowClassName, int timeoutMs);
    // The program's date and time formats are the constants above; nothing process-wide is changed.
    void ApplyLocaleFormats();
    // There is no user-account control on Linux: never enabled, never needed, nothing to ask.
    bool IsUacEnabled();
    bool NeedsRunAsAdmin();
    bool AskRunAsAdmin();

    // "%d.%d.%d.%d" (major, minor, release, build) and "%d.%d.%d" of the executable's version.
    QString GetVersionText() const;
    QString GetShortVersionText() const;
    // The executable's file time as "%d-%02d-%02d %02d:%02d:%02d".
    QString GetFileTimeText();
    // The application-wide handler of exceptions that no window caught: a top-most warning box with
    // the exception's text, captioned "Prompt".
    void ShowExceptionBox(QObject *sender, const std::exception &e);
    // Brings the application back after another start asked for it: opens the active (or modal)
    // window when it is minimised, raises it and re-applies the stay-on-top windows.
    void RestoreOnShowWindow();

    const QString &GetAppId() const { return m_appId; }
    // The name of the running instance: the application id and the program folder.
    QString InstanceKey() const;
    // The display this process shows its windows on (platform and display name).
    static QString DisplayIdentity();
    int GetProductCode() const { return m_productCode; }
    void SetProductCode(int code) { m_productCode = code; }
    // The start-up lock created by CreateStartupMutex; null before.
    TqvStartupLock *GetStartupMutex() const { return m_startupMutex.get(); }
    const TqvExeFileInfo &GetExeFileInfo() const { return m_exeFileInfo; }

    // Folders, each ending in '/'. The user data folder holds the operation log, the ID-reader files
    // and the PBX-file history; the documents folder is where open and save dialogs begin.
    const QString &GetUserDataFolder() const { return m_userDataFolder; }
    const QString &GetDocumentsFolder() const { return m_documentsFolder; }
    const QString &GetMusicFolder() const { return m_musicFolder; }
    const QString &GetControlResFolder() const { return m_controlResFolder; }
    const QString &GetTempFolder() const { return m_tempFolder; }

protected:
    void SetStartupMutex(std::unique_ptr<TqvStartupLock> lock);
    // Where the lock files of the single-instance test live; empty: the user's runtime folder.
    void SetLockFolder(const QString &folder) { m_lockFolder = folder; }
    // Called in the running instance when another start asks it to come to the front: restores and
    // raises the first top-level window of the class. True when there was one.
    virtual bool ActivateMainWindow(const QString &mainWindowClassName);

    QString m_userDataFolder;
    QString m_documentsFolder;
    QString m_musicFolder;
    QString m_controlResFolder;
    QString m_tempFolder;

private:
    // The guard of this program folder's running instance, made on first use.
    TqvInstanceGuard &InstanceGuard();

    std::unique_ptr<TqvInstanceGuard> m_instanceGuard;
    QString m_appId;
    std::unique_ptr<TqvStartupLock> m_startupMutex;
    TqvExeFileInfo m_exeFileInfo;
    TqvAppRunOpts m_runOpts = 0;
    mutable TqvCriticalSection m_runOptLock;
    int m_productCode = 0;
    QString m_lockFolder;
};

// The one application object; set by its constructor, cleared by its destructor.
extern TqvApp *g_App;

// --- Application message hooks ----------------------------------------------------------------------
// A handler that sees every event of the main thread before its receiver; setting `handled` stops
// the event there.
using TqvAppMessageHook = std::function<void(QObject *receiver, QEvent *event, bool &handled)>;

// The list of application message hooks. A hook is identified by its address: the user keeps the
// handler object alive while it is listed.
class TqvOnAppMessageHooks {
public:
    TqvOnAppMessageHooks();
    ~TqvOnAppMessageHooks();
    TqvOnAppMessageHooks(const TqvOnAppMessageHooks &) = delete;
    TqvOnAppMessageHooks &operator=(const TqvOnAppMessageHooks &) = delete;

    // Nothing for null; appends the hook unless it is listed and routes the application's events to
    // CallHooks.
    void AddHook(const TqvAppMessageHook *hook);
    // Nothing for null; removes the hook when listed; with the list then empty, the application's
    // events no longer pass here.
    void RemoveHook(const TqvAppMessageHook *hook);
    // Calls every listed hook that holds a handler, in list order; true when one set `handled`.
    bool CallHooks(QObject *receiver, QEvent *event);
    int Count() const;

private:
    std::vector<const TqvAppMessageHook *> m_hooks;
    std::unique_ptr<QObject> m_filter;
    int m_dispatchDepth = 0;
    mutable TqvCriticalSection m_lock;
};

extern TqvOnAppMessageHooks g_AppMessageHooks;
