#pragma once
// TFileReadThread: the format editor's file test. Feeds the bytes of a data file into the running extract
// thread as a receiver would, one block of 64 KiB at a time with a short pause between blocks, so its record
// lines are parsed, rated and stored like received calls. Counts the record separators it met (line feeds
// for a ".txt" file) and reports the time taken and that count in a tray notice; a failure goes to the
// communication window. At most one runs; it ends by itself, or when the capture threads are stopped.
#include "capture/UJfThread.h"

#include <QString>
#include <atomic>

inline constexpr qint64 kFileReadBlock = 64 * 1024;

class TFileReadThread : public TJfThread {
    Q_OBJECT
public:
    explicit TFileReadThread(const QString &path);
    ~TFileReadThread() override;
    const QString &Path() const { return m_path; }
    quint64 SeparatorCount() const { return m_count.load(); }
    // The text the run ends with (the completion notice, or the failure), once it has ended.
    QString ResultText() const;

    // "处理文件数据时出错：…" / "文件数据处理完毕, …": the texts of the run (for the window's tests).
    static QString DoneText(qint64 elapsedMs, quint64 lines);

protected:
    void Execute() override;

private:
    // Reads the file into the extractor; returns the error text when it stopped before the end.
    QString ReadFile();

    QString m_path;
    std::atomic<quint64> m_count{0};
    mutable QMutex m_resultLock;
    QString m_result;
};

// The running file test, or null.
extern std::atomic<TFileReadThread *> g_FileReadThread;
// Starts the test on the file; false (nothing started) when one runs already.
bool StartFileReadThread(const QString &path);
