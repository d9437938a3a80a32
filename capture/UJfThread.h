#pragma once
// The capture threads: the base of every capture thread (one running instance per class, the list of
// running threads, a uniform bounded stop), the status lines every thread writes into the communication
// window, the windows the threads talk to, and the start and stop of the whole capture chain.
//
// Threads hand work to the main thread with queued calls that carry copies; no lock is held across such
// a call. Stopping waits for each thread a bounded time while the main thread's events are served.
#include "core/UqvJfThreadControl.h"

#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>
#include <atomic>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

// Status colours (colour references, red in the low byte).
inline constexpr unsigned kCommColorNormal = 0xFFFFFF;
inline constexpr unsigned kCommColorError = 0x00FFFF;
inline constexpr unsigned kCommColorCmdError = 0xF0FBFF;

class TJfThread : public QThread {
    Q_OBJECT
public:
    // `className` is the class as it calls itself (e.g. "THdExtractThread"). When a thread of the same
    // class runs, the new one posts the refusal line and is never registered (Refused()).
    explicit TJfThread(const char *className);
    ~TJfThread() override;

    const QString &ClassName() const { return m_className; }
    bool Refused() const { return m_refused; }
    // Terminated flag, wake-up and event-loop quit; returns at once.
    virtual void Stop();
    bool Terminated() const { return m_terminated.load(); }
    // Wakes the thread's wait (producers call it after queuing work).
    void Wake();
    // Timer base of the wait periods (ms).
    static int Tick();
    // Runs `fn` on this thread (through its events; the thread serves them between its passes) and waits
    // at most `timeoutMs` for the result; false when the thread did not take it in time or has ended.
    bool RunInThread(const std::function<bool()> &fn, int timeoutMs = 5000);

protected:
    void run() final;
    virtual void Execute() = 0;
    // Waits up to `ms` for a Wake or a Stop.
    void WaitPeriod(int ms);
    // Serves the thread's events (sockets, timers, calls of RunInThread) for up to `ms`; a Wake or a Stop
    // ends it early.
    void ServeEvents(int ms);
    // Serves the thread's events until Stop.
    void ServeEventsUntilStopped();
    // The longest a waiting thread sleeps without being woken. Every producer wakes its consumer, so this
    // is only a safety net; an idle chain costs next to nothing.
    static constexpr int kIdleWaitMs = 1000;

private:
    QString m_className;
    bool m_refused = false;
    std::atomic_bool m_terminated{false};
    QMutex m_contextLock;
    QObject *m_context = nullptr; // lives on the thread while it runs
    QMutex m_waitLock;
    QWaitCondition m_wake;
    bool m_woken = false;
    class QEventLoop *m_loop = nullptr; // the loop ServeEvents runs, under m_waitLock
};

// The running thread of that class name (exact class), or null.
TJfThread *FindJfThread(const QString &className);
bool JfThreadExists(const QString &className);
int JfThreadCount();
// The newest running thread, or null.
TJfThread *LastJfThread();
// Stops every running thread of the class and deletes it (bounded wait; see StopOneJfThread).
void StopJfThreadsOfClass(const QString &className);
// Stops one thread and waits at most `timeoutMs` while serving the main thread's events; a thread that did
// not end is reported and left registered (returns false).
bool StopOneJfThread(TJfThread *thread, int timeoutMs = -1);
// The per-thread stop time-out (ms); 10000 unless set (tests shorten it).
int JfStopTimeoutMs();
void SetJfStopTimeoutMs(int ms);

// --- status lines -----------------------------------------------------------------------------------------
// Where status lines go (the communication window registers itself); called on the main thread.
using TqvCommInfoSink = std::function<void(const QString &text, unsigned colour)>;
// Registers the receiver of status lines (empty: none; lines are then dropped). Any thread.
void SetCommInfoSink(TqvCommInfoSink sink);
// Hands a copy of the line to the main thread (queued); dropped when no receiver is registered.
void PostCommInfo(const QString &text, unsigned colour = kCommColorNormal);
// Like PostCommInfo, at most one line per key every `intervalMs` (repeated failures, e.g. a file that
// cannot be opened); returns whether it was posted.
bool PostCommInfoLimited(const QString &key, const QString &text, unsigned colour = kCommColorError,
                         int intervalMs = 60000);

// The main window's record-format panel (message WM_QV_STATUSTEXT with the text); nothing without a main
// window. Any thread.
void PostStatusText(const QString &text);

// --- the chain ---------------------------------------------------------------------------------------------
// Starts the whole chain (a restart when it runs); never raises (failures become status lines).
void StartPbxThreads();
// Stops every thread, newest first (bounded per thread); never raises.
void StopAllJfThreads();
// Sets the processor's tariff reload flag (nothing when none runs).
void SignalTariffReload();
// Installs the capture side into the program: the thread control of core, the phone-command sink of
// rating (the command sender), the monthly-job sink and the rating status lines.
void InstallCaptureChain();

// Runs `fn` on the main thread and waits for it; runs it directly on the main thread. Returns false when
// the thread is being stopped and the main thread could not take the call.
bool RunOnMainThread(const std::function<void()> &fn);
