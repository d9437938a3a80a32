/*
 * Callers put jobs into m_queue under m_lock and wake the thread. Execute takes one job at a time,
 * reports it through Taken on its own thread and then has the runner compute it on the main
 * thread. A failed job ends in a tray popup, and the loop goes on with the next.
 */
#include "capture/UYueTongJiThread.h"

#include "platform/Exception.h"
#include "ui/Ufrmtraypopupwindow.h"

std::atomic<TYueTongJiThread *> g_YueTongJiThread{nullptr};

void TYueTongJiThread::SetRunner(TRunner runner)
{
    SetYueTongJiRunner(std::move(runner));
}

TYueTongJiThread::TYueTongJiThread() : TJfThread("TYueTongJiThread") {}

TYueTongJiThread::~TYueTongJiThread()
{
    TYueTongJiThread *self = this;
    // The exchange needs a local variable, as it overwrites it on a mismatch. The global is
    // cleared only if it still points to this object.
    g_YueTongJiThread.compare_exchange_strong(self, nullptr);
}

void TYueTongJiThread::AddJob(TYTJData job)
{
    {
        QMutexLocker lock(&m_lock);
        m_queue.push_back(std::move(job));
    }
    Wake();
}

void TYueTongJiThread::AddJobFirst(TYTJData job)
{
    {
        QMutexLocker lock(&m_lock);
        // Runs next, so two jobs put in front run in reverse order of their adding.
        m_queue.push_front(std::move(job));
    }
    Wake();
}

int TYueTongJiThread::JobCount() const
{
    QMutexLocker lock(&m_lock);
    return int(m_queue.size());
}

void TYueTongJiThread::Execute()
{
    // Termination doesn't drop queued jobs: the loop ends only once the queue is empty too.
    while (!Terminated() || JobCount() > 0) {
        bool have = false;
        TYTJData job;
        {
            QMutexLocker lock(&m_lock);
            if (!m_queue.empty()) {
                job = std::move(m_queue.front());
                m_queue.pop_front();
                have = true;
            }
        }
        if (have) {
            if (job.Taken)
                job.Taken();
            const TRunner runner = YueTongJiRunner();
            if (runner) {
                // The lambda uses job and runner by reference, so both must outlive the call.
                RunOnMainThread([&] {
                    try {
                        runner(job.User, job.Year, job.Month);
                    } catch (const Exception &e) {
                        ShowTrayPopup(QStringLiteral("消息窗口提示"),
                                      QStringLiteral("后台月统计线程出错：\r\n") + e.Message(), 20000);
                    } catch (const std::exception &e) {
                        ShowTrayPopup(QStringLiteral("消息窗口提示"),
                                      QStringLiteral("后台月统计线程出错：\r\n") + QString::fromLocal8Bit(e.what()),
                                      20000);
                    }
                });
            }
        }
        if (!Terminated())
            WaitPeriod(kIdleWaitMs);
    }
}

void StartYueTongJiThread()
{
    if (JfThreadExists(QStringLiteral("TYueTongJiThread")))
        return;
    auto *t = new TYueTongJiThread;
    g_YueTongJiThread = t;
    t->start();
}

void StopYueTongJiThread()
{
    StopJfThreadsOfClass(QStringLiteral("TYueTongJiThread"));
}
