#pragma once
// TqvHdSaveThread: appends each stored call as a 320-byte record to the daily call-record file of its
// start day (when record files are switched on). A file that cannot be opened is reported (at most once a
// minute), never silent.
#include "capture/UJfThread.h"
#include "capture/format/UqvPhoneBill.h"

#include <deque>

struct TRatedHd;

class TqvHdSaveThread : public TJfThread {
    Q_OBJECT
public:
    TqvHdSaveThread();
    ~TqvHdSaveThread() override;
    // Process thread: queues the call's record when saving is on.
    void AddPhoneBill(const TRatedHd &call);
    int RecordCount() const;
    bool SaveOn() const { return m_save; }
    const QString &Folder() const { return m_folder; }

protected:
    void Execute() override;

private:
    bool m_save = false;
    QString m_folder;
    mutable QMutex m_lock;
    std::deque<TqvPhoneBill> m_queue;
};

extern std::atomic<TqvHdSaveThread *> g_HdSaveThread;
// Starts the saver when record files are switched on.
void StartHdSaveThread();
