#include "capture/UJfThread.h"

#include "core/Uqvmessages.h"
#include "ui/Uqvblocking.h"
#include "ui/Uqvmdichildmgr.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QMetaObject>
#include <QTimer>
#include <algorithm>

namespace {

QMutex g_JfThreadListLock;
std::vector<TJfThread *> g_JfThreadList; // registration order

QMutex g_CommInfoLock;
TqvCommInfoSink g_CommInfoSink;

QMutex g_LimitLock;
QHash<QString, qint64> g_LimitLast;

std::atomic_int g_StopTimeoutMs{10000};

bool OnMainThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

// --- TJfThread ---------------------------------------------------------------------------------------------

TJfThread::TJfThread(const char *className) : m_className(QString::fromLatin1(className))
{
    setObjectName(QStringLiteral("RUZUZO-") + m_className.mid(1));
    QMutexLocker lock(&g_JfThreadListLock);
    const bool exists = std::any_of(g_JfThreadList.begin(), g_JfThreadList.end(),
                                    [&](TJfThread *t) { return t->m_className == m_className; });
    if (exists) {
        m_refused = true;
        m_terminated = true;
    } else {
        g_JfThreadList.push_back(this);
    }
    if (m_refused) {
        lock.unlock();
        PostCommInfo(QStringLiteral("线程类 ") + m_className + QStringLiteral(" 的实例已经存在。"));
    }
}

TJfThread::~TJfThread()
{
    {
        QMutexLocker lock(&g_JfThreadListLock);
        auto it = std::find(g_JfThreadList.begin(), g_JfThreadList.end(), this);
        if (it != g_JfThreadList.end())
            g_JfThreadList.erase(it);
    }
    if (isRunning()) {
        Stop();
        wait();
    }
}

int TJfThread::Tick()
{
    return 1; // Linux timers resolve far below a millisecond
}

void TJfThread::Stop()
{
    m_terminated = true;
    requestInterruption();
    Wake();
    quit();
}

void TJfThread::Wake()
{
    QMutexLocker lock(&m_waitLock);
    m_woken = true;
    m_wake.wakeAll();
    if (m_loop) // posted: the loop may be ended only on its own thread
        QMetaObject::invokeMethod(m_loop, &QEventLoop::quit, Qt::QueuedConnection);
}

void TJfThread::ServeEvents(int ms)
{
    QEventLoop loop;
    {
        QMutexLocker lock(&m_waitLock);
        if (m_woken || m_terminated) {
            m_woken = false;
            lock.unlock();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            return;
        }
        m_loop = &loop;
    }
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    // Stop also ends it: QThread::quit ends every loop of the thread, and one not yet running returns at once.
    loop.exec();
    QMutexLocker lock(&m_waitLock);
    m_loop = nullptr;
    m_woken = false;
}

void TJfThread::ServeEventsUntilStopped()
{
    while (!Terminated())
        ServeEvents(kIdleWaitMs);
}

void TJfThread::WaitPeriod(int ms)
{
    QMutexLocker lock(&m_waitLock);
    if (!m_woken && !m_terminated)
        m_wake.wait(&m_waitLock, ms);
    m_woken = false;
}

bool TJfThread::RunInThread(const std::function<bool()> &fn, int timeoutMs)
{
    if (QThread::currentThread() == this)
        return fn();
    struct TCall {
        QMutex lock;
        QWaitCondition done;
        bool finished = false;
        bool result = false;
    };
    auto call = std::make_shared<TCall>();
    {
        QMutexLocker lock(&m_contextLock);
        if (!m_context)
            return false;
        QMetaObject::invokeMethod(
            m_context,
            [call, fn] {
                const bool r = fn();
                QMutexLocker l(&call->lock);
                call->result = r;
                call->finished = true;
                call->done.wakeAll();
            },
            Qt::QueuedConnection);
    }
    Wake();
    QMutexLocker l(&call->lock);
    QDeadlineTimer deadline(timeoutMs);
    while (!call->finished)
        if (!call->done.wait(&call->lock, deadline))
            break;
    return call->finished && call->result;
}

void TJfThread::run()
{
    QObject context;
    {
        QMutexLocker lock(&m_contextLock);
        m_context = &context;
    }
    struct TClear {
        TJfThread *self;
        ~TClear()
        {
            QMutexLocker lock(&self->m_contextLock);
            self->m_context = nullptr;
        }
    } clear{this};
    try {
        Execute();
    } catch (const std::exception &e) {
        PostCommInfo(m_className + QStringLiteral(": ") + QString::fromLocal8Bit(e.what()), kCommColorError);
    } catch (...) {
        PostCommInfo(m_className + QStringLiteral(": unknown error"), kCommColorError);
    }
}

// --- registry ----------------------------------------------------------------------------------------------

TJfThread *FindJfThread(const QString &className)
{
    QMutexLocker lock(&g_JfThreadListLock);
    for (TJfThread *t : g_JfThreadList)
        if (t->ClassName() == className)
            return t;
    return nullptr;
}

bool JfThreadExists(const QString &className)
{
    return FindJfThread(className) != nullptr;
}

int JfThreadCount()
{
    QMutexLocker lock(&g_JfThreadListLock);
    return int(g_JfThreadList.size());
}

int JfStopTimeoutMs()
{
    return g_StopTimeoutMs;
}

void SetJfStopTimeoutMs(int ms)
{
    g_StopTimeoutMs = ms;
}

bool StopOneJfThread(TJfThread *thread, int timeoutMs)
{
    if (timeoutMs < 0)
        timeoutMs = JfStopTimeoutMs();
    thread->Stop();
    QElapsedTimer clock;
    clock.start();
    // The calling thread serves its own events meanwhile: the stopping thread may still need it (the main
    // thread stores calls; a receiver sends the last commands of the command sender).
    while (!thread->wait(5)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (clock.elapsed() > timeoutMs) {
            PostCommInfo(QStringLiteral("线程 %1 在 %2 毫秒内没有停止。").arg(thread->ClassName()).arg(timeoutMs),
                         kCommColorError);
            return false;
        }
    }
    delete thread; // the destructor removes the list entry
    return true;
}

void StopJfThreadsOfClass(const QString &className)
{
    while (TJfThread *t = FindJfThread(className))
        if (!StopOneJfThread(t))
            return;
}

// --- status lines ------------------------------------------------------------------------------------------

void SetCommInfoSink(TqvCommInfoSink sink)
{
    QMutexLocker lock(&g_CommInfoLock);
    g_CommInfoSink = std::move(sink);
}

void PostCommInfo(const QString &text, unsigned colour)
{
    {
        QMutexLocker lock(&g_CommInfoLock);
        if (!g_CommInfoSink)
            return;
    }
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // A copy of the text travels with the call; the sink is looked up again on the main thread, so a
    // window that closed meanwhile is never reached.
    QMetaObject::invokeMethod(
        app,
        [text, colour] {
            TqvCommInfoSink sink;
            {
                QMutexLocker lock(&g_CommInfoLock);
                sink = g_CommInfoSink;
            }
            if (sink)
                sink(text, colour);
        },
        Qt::QueuedConnection);
}

bool PostCommInfoLimited(const QString &key, const QString &text, unsigned colour, int intervalMs)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    {
        QMutexLocker lock(&g_LimitLock);
        auto it = g_LimitLast.find(key);
        if (it != g_LimitLast.end() && now - it.value() < intervalMs)
            return false;
        g_LimitLast.insert(key, now);
    }
    PostCommInfo(text, colour);
    return true;
}

void PostStatusText(const QString &text)
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app,
        [text] {
            QWidget *main = MdiMainForm(); // the program's main window; else the first one there is
            if (!main)
                main = MainForm();
            if (main) {
                TqvMessageEvent message(WM_QV_STATUSTEXT, int(text.size()), text);
                QCoreApplication::sendEvent(main, &message);
            }
        },
        Qt::QueuedConnection);
}

bool RunOnMainThread(const std::function<void()> &fn)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || OnMainThread()) {
        fn();
        return true;
    }
    return QMetaObject::invokeMethod(app, fn, Qt::BlockingQueuedConnection);
}

TJfThread *LastJfThread()
{
    QMutexLocker lock(&g_JfThreadListLock);
    return g_JfThreadList.empty() ? nullptr : g_JfThreadList.back();
}
