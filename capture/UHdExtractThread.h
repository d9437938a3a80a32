#pragma once
// THdExtractThread: cuts the exchange's byte stream into record lines (printable bytes 32..126 kept, the
// format's line-end byte ends a line, a buffer of more than 900 characters cleared), and on its own thread
// forwards each line, shows it in the format window, parses it with the current format into a fresh
// record, gives it its call type and queues it for the processor. A line the format cannot read is
// reported and kept (UHdUnparsed.h) before it goes on as handled. At construction the format's name goes to
// the main window's record-format panel.
//
// Several producers may feed it at once (a receiver, the format file test): AddBytes is serialised by a
// lock, so their lines never interleave within one chunk. Each line carries the stream position of the
// raw-data file after its last byte (-1 when it did not come through the raw file), which the processor
// reports back once the line is handled.
#include "capture/UJfThread.h"
#include "capture/ULineCutter.h"
#include "capture/format/UqvFetchedHd.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <utility>

class ThdgsBase;

class THdExtractThread : public TJfThread {
    Q_OBJECT
public:
    THdExtractThread();
    ~THdExtractThread() override;

    // One received chunk; `endPos` is the raw-file stream position after its last byte (-1: none).
    void AddBytes(const char *data, qint64 count, qint64 endPos = -1);
    void AddLine(const QString &text, qint64 endPos = -1);
    int LineCount() const;
    // Handles every queued line; returns how many.
    int ExtractAll();
    bool HasFormat() const { return m_format != nullptr; }
    int Separator() const { return m_separator; }

    // The raw-line hook of the format window (any thread; empty: none).
    static void SetRawLineSink(std::function<void(const QString &line)> sink);

protected:
    void Execute() override;

private:
    // The lines of one pass that the format cannot read: reported and kept for a later format
    // (UHdUnparsed.h) before the pass's lines go on as handled.
    struct TUnparsed {
        QStringList Lines;
        QList<qint64> EndPos;
        qint64 HoldAt = -1; // the raw-file position before the first of them
        void Add(const TqvHdLine &line, qint64 before);
    };
    void KeepUnparsed(const TUnparsed &unparsed);

    std::unique_ptr<ThdgsBase> m_format;
    qint64 m_lastEndPos = -1;                   // the raw-file position after the last line taken
    std::optional<QSet<QString>> m_keptAtStart; // kept lines, read once for the lines taken again
    std::pair<int, int> m_rawOpt{20, 10};       // MaxSize and LeftSize (MiB) of the raw data
    int m_separator = 10;
    QMutex m_bufferLock; // producers
    TqvLineCutter m_cutter;
    mutable QMutex m_queueLock;
    std::deque<TqvHdLine> m_queue;
};

extern std::atomic<THdExtractThread *> g_HdExtractThread;
void StartHdExtractThread();
