/*
 * Exercises waiting that keeps the caller's events running, posting numbered messages to an object
 * with retries, and turning system error numbers into text. The waits run against set and unset
 * events, a worker thread and a quit message, and the result code tells what ended each one.
 * Receiver is the target of the posted messages and counts those it gets. A posted message stays
 * in the queue until the test pumps.
 */
#include "tests/ui/UiTestSupport.h"
#include "ui/Uqvmessages.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <gtest/gtest.h>

namespace {
class Receiver : public QObject {
public:
    int received = 0;
    qintptr lastW = 0;

protected:
    bool event(QEvent *e) override
    {
        // The number has to match before the cast, because ordinary Qt events reach this object
        // too and are not TqvThreadMessage.
        if (e->type() == static_cast<QEvent::Type>(3001)) {
            ++received;
            lastW = static_cast<TqvThreadMessage *>(e)->WParam;
            return true;
        }
        return QObject::event(e);
    }
};
} // namespace

TEST(GuiMessages, WaitOnASignalledEventReturnsAtOnce)
{
    TqvEvent event(true, true);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(WaitWithMessages(event, qvInfinite), qvWaitObject0);
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_TRUE(event.IsSet()); // manual reset stays set
    // With automatic reset the successful wait uses up the signal, so the event is unset
    // afterwards.
    TqvEvent automatic(false, true);
    EXPECT_EQ(WaitWithMessages(automatic, 100), qvWaitObject0);
    EXPECT_FALSE(automatic.IsSet());
}

TEST(GuiMessages, TimeOutCountsFromTheStartEvenWhileEventsKeepComing)
{
    QTimer busy;
    int ticks = 0;
    QObject::connect(&busy, &QTimer::timeout, [&] { ++ticks; });
    // If each tick restarted the 200 ms, a 1 ms timer would keep the wait from ever timing out.
    busy.start(1);
    TqvEvent never;
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(WaitWithMessages(never, 200), qvWaitTimeout);
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_GT(ticks, 5); // the caller's events were served meanwhile
}

TEST(GuiMessages, WorkerWaitingOnTheMainThreadIsServedDuringTheWait)
{
    TqvEvent done;
    int servedOnMain = 0;
    QObject context;
    // The worker blocks until the main thread runs its lambda. A wait that served no events would
    // leave both threads stuck until the 10 s limit.
    QThread *worker = QThread::create([&] {
        // A blocking call into the main thread, as a thread that shows a record in a window does.
        QMetaObject::invokeMethod(
            &context, [&] { servedOnMain = QThread::currentThread() == qApp->thread() ? 1 : -1; },
            Qt::BlockingQueuedConnection);
        done.Set();
    });
    worker->start();
    EXPECT_EQ(WaitWithMessages(worker, 10000), qvWaitObject0);
    EXPECT_EQ(servedOnMain, 1);
    EXPECT_TRUE(done.IsSet());
    worker->wait();
    delete worker;
}

TEST(GuiMessages, QuitMessageEndsTheWait)
{
    // Queued before the wait begins; with an unset event and no time limit, nothing else can end
    // it.
    QCoreApplication::postEvent(qApp, new QEvent(static_cast<QEvent::Type>(qvQuitWaitMessage)));
    TqvEvent never;
    EXPECT_EQ(WaitWithMessages(never, qvInfinite), qvWaitQuit);
}

TEST(GuiMessages, PostThreadMessageRetryReportsItsCalls)
{
    Receiver here;
    int attempts = 0;
    EXPECT_TRUE(PostThreadMessageRetry(&here, 3001, 7, 0, &attempts));
    EXPECT_EQ(attempts, 1);
    uitest::Pump();
    EXPECT_EQ(here.received, 1);
    EXPECT_EQ(here.lastW, 7);

    // A thread without an event queue: 101 calls by default, or limit + 1.
    QThread idle;
    Receiver there;
    there.moveToThread(&idle);
    // The counter is read as well as written: 0 selects the default limit, and the 5 below gives 5
    // + 1 = 6 calls.
    attempts = 0;
    EXPECT_FALSE(PostThreadMessageRetry(&there, 3001, 0, 0, &attempts));
    EXPECT_EQ(attempts, 101);
    attempts = 5;
    EXPECT_FALSE(PostThreadMessageRetry(&there, 3001, 0, 0, &attempts));
    EXPECT_EQ(attempts, 6);
    EXPECT_FALSE(PostThreadMessageRetry(nullptr, 3001, 0, 0, nullptr));
    there.moveToThread(nullptr);
}

TEST(Messages, SystemErrorTextHasNoTrailingLineBreak)
{
    const QString known = GetSysErrorText(ENOENT);
    EXPECT_TRUE(known.startsWith(QStringLiteral("error 2: ")));
    EXPECT_EQ(known, known.trimmed());
    EXPECT_TRUE(GetSysErrorText(987654).isEmpty());
    TqvWStr text;
    GetSysErrorText(EACCES, nullptr, text);
    EXPECT_TRUE(text.ToQString().startsWith(QStringLiteral("error 13: ")));
}
