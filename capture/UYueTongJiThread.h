#pragma once
// TYueTongJiThread: queues the monthly statistics jobs of the phones whose calls were stored and runs
// them one after the other on the main thread (the settlement needs the main thread's database).
#include "capture/UJfThread.h"
#include "rating/UPhoneUser.h"
#include "rating/UYueJieSuan.h"

#include <deque>
#include <functional>

struct TYTJData {
    int Year = 0;
    int Month = 0;
    TPhoneUser User;
    std::function<void()> Taken; // told when the thread takes the job (before it runs), may be empty
};

class TYueTongJiThread : public TJfThread {
    Q_OBJECT
public:
    TYueTongJiThread();
    ~TYueTongJiThread() override;
    void AddJob(TYTJData job);
    void AddJobFirst(TYTJData job);
    int JobCount() const;

    // The computation of one job (main thread); raises on failure. Without one the job does nothing.
    // The runner is kept by call accounting (SetYueTongJiRunner), whose links install it.
    using TRunner = TYueTongJiRunner;
    static void SetRunner(TRunner runner);

protected:
    void Execute() override;

private:
    mutable QMutex m_lock;
    std::deque<TYTJData> m_queue;
};

extern std::atomic<TYueTongJiThread *> g_YueTongJiThread;
void StartYueTongJiThread();
void StopYueTongJiThread();
