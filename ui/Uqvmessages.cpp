/*
 * Posts numbered events to objects of other threads, keeps a mutex-guarded signal flag, waits for
 * conditions and turns errno values into text. The event and thread forms of WaitWithMessages wrap
 * their test in a lambda for the general form, which polls it and serves events between tests.
 * TqvEvent::Wait blocks without serving events.
 */
#include "ui/Uqvmessages.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <chrono>
#include <cstring>

// The count is tested after each try, and there is no pause between tries: a limit of 3 allows 4
// tries and writes back 4, while success at once writes back 1. A message outside 1 to MaxUser
// fails every try.
bool PostThreadMessageRetry(QObject *receiver, int message, qintptr wParam, qintptr lParam, int *attempts)
{
    const int limit = (attempts && *attempts > 0) ? *attempts : 100;
    int calls = 0;
    bool posted = false;
    while (!posted) {
        ++calls;
        QThread *thread = receiver ? receiver->thread() : nullptr;
        if (thread && thread->eventDispatcher() && message > 0 && message <= QEvent::MaxUser) {
            QCoreApplication::postEvent(receiver, new TqvThreadMessage(message, wParam, lParam));
            posted = true;
        }
        if (calls > limit)
            break;
    }
    if (attempts)
        *attempts = calls;
    return posted;
}

void TqvEvent::Set()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_set = true;
    }
    // Wakes every waiter; with an automatic event the first to get the mutex clears m_set and the
    // others go on waiting.
    m_cond.notify_all();
}

void TqvEvent::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_set = false;
}

bool TqvEvent::IsSet() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_set;
}

bool TqvEvent::TryTake()
{
    // Test and reset share one lock, so two threads cannot both take one automatic signal.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_set)
        return false;
    if (!m_manual)
        m_set = false;
    return true;
}

bool TqvEvent::Wait(unsigned ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    auto ready = [this] { return m_set; };
    if (ms == qvInfinite)
        m_cond.wait(lock, ready);
    else if (!m_cond.wait_for(lock, std::chrono::milliseconds(ms), ready))
        return false;
    if (!m_manual)
        m_set = false;
    return true;
}

namespace {
// Notes a quit of the application (or message 2054) while a wait runs.
class TqvQuitWatcher : public QObject {
public:
    TqvQuitWatcher()
    {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->installEventFilter(this);
    }
    ~TqvQuitWatcher() override
    {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(this);
    }
    bool quit = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == QCoreApplication::instance() &&
            (event->type() == QEvent::Quit || static_cast<int>(event->type()) == qvQuitWaitMessage))
            quit = true;
        return false;
    }
};
} // namespace

unsigned WaitWithMessages(const std::function<bool()> &signalled, unsigned ms)
{
    if (!signalled)
        return qvWaitFailed;
    QDeadlineTimer deadline = ms == qvInfinite ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(ms);
    const bool canPump = QThread::currentThread()->eventDispatcher() != nullptr;
    std::unique_ptr<TqvQuitWatcher> watcher;
    // An event filter works only within the thread of the watched object, so only the
    // application's thread can notice a quit.
    if (canPump && QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        watcher = std::make_unique<TqvQuitWatcher>();
    for (;;) {
        // The signal is tested before quit and time-out, so a 0 ms wait on something already
        // signalled succeeds. The test may take the signal, so a true result must end the wait at
        // once.
        if (signalled())
            return qvWaitObject0;
        if (watcher && watcher->quit)
            return qvWaitQuit;
        if (deadline.hasExpired())
            return qvWaitTimeout;
        if (canPump) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        if (signalled())
            return qvWaitObject0;
        QThread::usleep(500);
    }
}

unsigned WaitWithMessages(TqvEvent &event, unsigned ms)
{
    return WaitWithMessages([&event] { return event.TryTake(); }, ms);
}

unsigned WaitWithMessages(QThread *thread, unsigned ms)
{
    if (!thread)
        return qvWaitFailed;
    return WaitWithMessages([thread] { return thread->isFinished() || !thread->isRunning(); }, ms);
}

void GetSysErrorText(int errorCode, const char *, TqvWStr &text)
{
    text.Assign(GetSysErrorText(errorCode));
}

QString GetSysErrorText(int errorCode)
{
    // For an unlisted code strerror_r would make up an "Unknown error" text, so such codes are
    // sorted out first.
    if (strerrorname_np(errorCode) == nullptr)
        return {};
    char buffer[512];
    // The GNU strerror_r may return a static string and leave the buffer untouched, so only its
    // result is used.
    const char *message = strerror_r(errorCode, buffer, sizeof buffer);
    const QString trimmed = QString::fromLocal8Bit(message).trimmed();
    if (trimmed.isEmpty())
        return {};
    return QStringLiteral("error %1: %2").arg(errorCode).arg(trimmed);
}
