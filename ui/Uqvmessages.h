#pragma once
// Posting a message to a thread with retries, waiting for something to be signalled while the calling
// (main) thread keeps serving its events, and the text of a system error code.
#include "ui/Uqvstr.h"

#include <QEvent>
#include <QObject>
#include <condition_variable>
#include <functional>
#include <mutex>

class QThread;

// Results of WaitWithMessages.
enum TqvWaitResult : unsigned {
    qvWaitObject0 = 0,          // signalled
    qvWaitQuit = 1,             // the application is quitting (a quit or message 2054 arrived meanwhile)
    qvWaitTimeout = 258,        // the time-out elapsed
    qvWaitFailed = 0xFFFFFFFFu, // nothing to wait on
};
inline constexpr unsigned qvInfinite = 0xFFFFFFFFu;
// The private message that ends every wait, like the application's quit.
inline constexpr int qvQuitWaitMessage = 2054;

// A message posted to a thread: the event type is the message number.
class TqvThreadMessage : public QEvent {
public:
    TqvThreadMessage(int message, qintptr wParam, qintptr lParam)
        : QEvent(static_cast<QEvent::Type>(message)), WParam(wParam), LParam(lParam)
    {
    }
    qintptr WParam;
    qintptr LParam;
};

// Posts the message to the receiver's thread until the post succeeds (the receiver exists and its thread
// runs an event queue) or the number of calls exceeds the limit: *attempts when it points at a number
// above 0, else 100. The number of calls made is written back through attempts. True when posted.
bool PostThreadMessageRetry(QObject *receiver, int message, qintptr wParam, qintptr lParam, int *attempts);

// An event object that threads signal: manual reset (stays set until Reset) or automatic (a successful
// wait resets it).
class TqvEvent {
public:
    explicit TqvEvent(bool manualReset = true, bool initialState = false) : m_manual(manualReset), m_set(initialState)
    {
    }
    void Set();
    void Reset();
    bool IsSet() const;
    // Takes the signal (resets an automatic event); false when not set.
    bool TryTake();
    // Blocks up to ms (qvInfinite: no limit); true when signalled.
    bool Wait(unsigned ms);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_manual;
    bool m_set;
};

// Waits until `signalled` returns true or the time-out (ms, qvInfinite allowed) elapses, serving the
// calling thread's events meanwhile, so that workers' queued and blocking calls to it are answered. The
// time-out counts from the start of the wait. Returns qvWaitObject0, qvWaitTimeout or qvWaitQuit.
unsigned WaitWithMessages(const std::function<bool()> &signalled, unsigned ms);
unsigned WaitWithMessages(TqvEvent &event, unsigned ms);
// Waits for the thread to finish (a thread that is not running counts as finished).
unsigned WaitWithMessages(QThread *thread, unsigned ms);

// The system's text for an error code as "error %d: %s", trimmed; empty when the system has none. The
// module name is accepted for callers of message tables and not used: the system texts are errno texts.
void GetSysErrorText(int errorCode, const char *moduleName, TqvWStr &text);
QString GetSysErrorText(int errorCode);
