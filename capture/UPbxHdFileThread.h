#pragma once
// TPbxHdFileThread: the receiver of receive style 4, the call-record files the exchange writes into a
// folder. It runs the file reader of its file type (UPbxHdFileRead) at the start and whenever the folder
// or one of its record files changes (a file-system watcher), and at the latest every ReadInterval
// seconds; every decoded record goes straight to the process thread (no raw data, no line cutting, no
// format) and, when a forwarder runs, its fixed-width line to the forwarder.
//
// Nothing billed twice, nothing skipped: the records of a file are handed over in chunks; the read
// history is written (in one rename) only after the process thread has stored or rejected the whole
// chunk. A run that is killed leaves the history of its last handled chunk: the next run reads the rest
// again, and the duplicate guard of the process thread refuses the calls already stored, while a call
// already in the rejected-records file is not rejected a second time.
#include "capture/UJfThread.h"
#include "capture/format/UqvDataRecvStyle.h"

#include <QHash>
#include <memory>

class IqvPbxHdFileRead;
class THdProcessThread;
class QFileSystemWatcher;

class TPbxHdFileThread : public TJfThread {
    Q_OBJECT
public:
    // Records handed to the process thread before the history is written.
    static constexpr qint64 kChunkRecords = 2000;

    explicit TPbxHdFileThread(THdProcessThread *processor);
    ~TPbxHdFileThread() override;

    // Passes that read and handed over every new record (for tests and the status line).
    int Passes() const { return m_passes.load(); }

protected:
    void Execute() override;

private:
    struct THandOver;
    // One pass: scan, merge, then chunk after chunk until nothing is new or the thread is stopped.
    void ReadPass(QFileSystemWatcher &watcher);
    // Hands the chunk to the process thread and waits until it was handled; false when the thread was
    // stopped before (the chunk's positions are then not confirmed).
    bool HandOver(std::vector<struct TqvHdItem> items);
    void PostState(const QString &state) const;

    THdProcessThread *m_processor; // not owned
    TPbxHdFileOpt m_opt;
    QString m_styleDesc;
    std::unique_ptr<IqvPbxHdFileRead> m_reader;
    // Per file: the read position the run started from; records up to one chunk beyond it may have been
    // handled by an earlier run that was killed.
    QHash<QString, quint64> m_startPos;
    std::shared_ptr<THandOver> m_handOver;
    std::atomic_int m_passes{0};
};

extern std::atomic<TPbxHdFileThread *> g_PbxHdFileThread;
// Starts the receiver (nothing when it runs); raises "HdProcessThread does not exist." without a process
// thread.
void StartPbxHdFileThread();
// Stops and deletes every running receiver.
void StopPbxHdFileThread();
// The PBX-file settings page's "reset read history": stops the receiver when it runs, deletes the read
// history so that every record file is read again from its first record (the duplicate guard keeps the
// calls already stored from being stored again), and starts the receiver again when it ran. Raises when
// the history file cannot be deleted.
void ResetPbxHdFileReadHistory();
// Hands a status text to the main window's capture status panel (message 4034); nothing without one.
void SendCaptureStatusText(const QString &text);
