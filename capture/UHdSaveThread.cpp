/*
 * Writes stored calls to bill files on a thread of its own, so that callers do not wait for the
 * disk. AddPhoneBill converts a call on the caller's thread and queues the result; Execute takes
 * the whole queue at once and writes the bills in order of arrival. The folder is fixed at
 * construction.
 */
#include "capture/UHdSaveThread.h"

#include "capture/format/UqvDataRecvStyle.h"
#include "platform/Exception.h"
#include "rating/UHuaDan.h"
#include "ui/Ufrmtraypopupwindow.h"

std::atomic<TqvHdSaveThread *> g_HdSaveThread{nullptr};

TqvHdSaveThread::TqvHdSaveThread() : TJfThread("TqvHdSaveThread")
{
    TqvHdSaveOpt opt;
    try {
        opt.Load();
    } catch (const std::exception &) {
    }
    m_save = opt.m_BSaveHd;
    m_folder = opt.m_SaveFilePath;
}

TqvHdSaveThread::~TqvHdSaveThread()
{
    TqvHdSaveThread *self = this;
    g_HdSaveThread.compare_exchange_strong(self, nullptr);
}

void TqvHdSaveThread::AddPhoneBill(const TRatedHd &call)
{
    if (!m_save)
        return;
    // Converted before locking, so the lock covers only the push.
    TqvPhoneBill bill = TqvPhoneBill::From(call.ToPhoneBillData());
    {
        QMutexLocker lock(&m_lock);
        m_queue.push_back(bill);
    }
    Wake();
}

int TqvHdSaveThread::RecordCount() const
{
    QMutexLocker lock(&m_lock);
    return int(m_queue.size());
}

void TqvHdSaveThread::Execute()
{
    bool notified = false;
    while (!Terminated() || RecordCount() > 0) {
        std::deque<TqvPhoneBill> bills;
        {
            QMutexLocker lock(&m_lock);
            bills.swap(m_queue);
        }
        // Shown at most once, and only when closing with a real backlog: 11 bills in one pass show
        // it, 10 do not.
        if (Terminated() && bills.size() > 10 && !notified) {
            notified = true;
            ShowTrayPopup(QStringLiteral("消息窗口提示"), QStringLiteral("正在保存话单文件，请稍候..."), 20000);
        }
        for (const TqvPhoneBill &bill : bills) {
            try {
                if (!WritePhoneBill(m_folder, bill))
                    PostCommInfoLimited(
                        QStringLiteral("day-file"),
                        QStringLiteral("话单文件无法写入（文件夹 %1），话单未保存到文件。").arg(m_folder));
            } catch (const Exception &e) {
                PostCommInfo(QStringLiteral("保存话单到文件时出错：") + e.Message(), kCommColorError);
            }
        }
        // Waits only after an empty pass; after work the queue is checked again at once.
        if (bills.empty() && !Terminated())
            WaitPeriod(kIdleWaitMs);
    }
}

void StartHdSaveThread()
{
    if (JfThreadExists(QStringLiteral("TqvHdSaveThread")))
        return;
    TqvHdSaveOpt opt;
    opt.Load();
    if (!opt.m_BSaveHd)
        return;
    auto *t = new TqvHdSaveThread;
    g_HdSaveThread = t;
    t->start();
}
