#pragma once
// TRawDataSaveThread: every byte received from the exchange, in arrival order, in "PbxData.dat" of the
// program folder, trimmed to its last LeftSize MiB when it reaches MaxSize MiB.
//
// Nothing received is lost: a receiver hands each chunk to AddData, which appends it to the file before
// the bytes go on to the line extractor. The processor reports, after each stored batch, up to which
// stream position every line has been handled (MarkProcessed); that position is kept in "PbxData.pos"
// beside the file, written at construction already, before the run's first byte. At the next start the
// chain feeds what lies after it to the extractor again (Unprocessed), so lines received but not yet
// stored when the program ended are stored then; the duplicate guard of the processor refuses a call that
// was stored just before the end. The file is trimmed only while every byte in it is handled (at twice
// the maximum size in any case, keeping the unhandled bytes).
#include "capture/UJfThread.h"

#include <QByteArray>
#include <QFile>
#include <QString>

class TRawDataSaveThread : public TJfThread {
    Q_OBJECT
public:
    TRawDataSaveThread();
    ~TRawDataSaveThread() override;

    // Appends the chunk to the raw file at once; returns the stream position after it, or -1 when the
    // file could not be written (reported in the communication window, at most once a minute).
    qint64 AddData(const char *data, qint64 count);
    // Every line ending at or before `streamPos` has been handled.
    void MarkProcessed(qint64 streamPos);
    // A line after `streamPos` could not be handled: for the rest of this run the handled position stays at
    // or before it, so that the next start takes that line again.
    void HoldProcessed(qint64 streamPos);
    // The bytes after the last handled position (at most the file's tail) and the stream position of
    // their first byte.
    QByteArray Unprocessed(qint64 &startPos);
    qint64 ProcessedPos() const;
    // The stream position of the file's end when this run began: lines ending at or before it are bytes of
    // an earlier run, taken again by the recovery.
    qint64 RecoveredEnd() const { return m_recoveredEnd; }

    static QString FileName();     // <program folder>/PbxData.dat
    static QString MarkFileName(); // <program folder>/PbxData.pos
    // Keeps the last `keep` bytes of the file (through "<name>.tmp"); false when the file was left as is.
    static bool TrimFileToTail(const QString &fileName, qint64 keep);
    // The check the thread makes after every write: once the file reaches MaxSize MiB (its size in whole
    // KiB compared) and every byte in it is handled, it keeps its last LeftSize MiB. True when it trimmed.
    bool TrimIfNeeded();

protected:
    void Execute() override;

private:
    void SaveMark();

    mutable QMutex m_fileLock; // the file, its size and the positions
    QFile m_file;
    qint64 m_base = 0;      // stream position of the file's first byte
    qint64 m_processed = 0; // stream position up to which every line is handled
    qint64 m_savedProcessed = -1;
    qint64 m_recoveredEnd = -1;
    qint64 m_hold = -1; // the handled position goes no further (-1: no limit)
    qint64 m_maxBytes = 0, m_leftBytes = 0;
};

extern std::atomic<TRawDataSaveThread *> g_RawDataSaveThread;
void StartRawDataSaveThread();
