#pragma once
// The readers of the call-record files some exchanges write into a folder instead of printing their
// records on a port: fixed-size binary records back to back, no header. One reader per file layout:
//   TqvHuaWeiCC08File  "*.bil", 118-byte records (start and end as bytes, numbers as packed digits)
//   TqvTl9000File      "*.dat", 64-byte text records with a call letter
// A reader keeps, for every record file of the folder, how far it was read (the read history, one
// 1040-byte TPbxHdFileInfo per file in "PbxHdFileRead.his"), decodes each whole record beyond that and
// hands it to a callback. The receive thread (UPbxHdFileThread) owns the reader:
//
//     auto reader = CreatePbxHdFileReader(pftHuaweiCC08, folder, historyPath);
//     reader->ReadPbxHdFileHis();                        // once
//     reader->ScanPbxHdFile();                           // on each wake-up, in this order
//     reader->UpdatePbxHdFileInfo();
//     reader->ReadNewHd([](const TqvFetchedHd &r) { ... }, 5000);   // at most 5000 records this call
//     reader->WritePbxHdFileHis();                       // after the records were handled
//
// A read position only grows and is always a whole number of records; a record counts as read once it
// was handed over, also when it could not be decoded (the error sink says why). The history file is
// replaced in one rename, so a crash leaves the old or the new history, never a torn one.
#include "capture/format/UqvFetchedHd.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

// One record file known to the reader; also the 1040-byte record of the history file:
//   0    1024  the path, UTF-16LE, at most 511 characters, NUL-padded
//   1024    8  the file's size at the last scan, unsigned little-endian
//   1032    8  the read position (bytes already read), unsigned little-endian
struct TPbxHdFileInfo {
    static constexpr int kRecordSize = 1040;
    static constexpr int kMaxPathLength = 511;

    QString Path;
    quint64 Size = 0;
    quint64 ReadPos = 0;

    QByteArray ToBytes() const;
    // False when the record holds no path (nothing after it is read then).
    static bool FromBytes(const char *bytes, TPbxHdFileInfo &info);
};

class IqvPbxHdFileRead {
public:
    using TRecordSink = std::function<void(const TqvFetchedHd &record)>;
    using TErrorSink = std::function<void(const QString &text)>;

    // `folder`: where the exchange writes its files; `historyPath`: the read-history file.
    IqvPbxHdFileRead(int recordSize, QString folder, QString historyPath);
    virtual ~IqvPbxHdFileRead();
    IqvPbxHdFileRead(const IqvPbxHdFileRead &) = delete;
    IqvPbxHdFileRead &operator=(const IqvPbxHdFileRead &) = delete;

    // "*.bil" or "*.dat".
    virtual QString GetFileMask() const = 0;
    // Decodes one record of RecordSize() bytes into `record` (a fresh record first). False when the record
    // is not delivered: `error` then says why, or stays empty for a record that holds no call (no date).
    virtual bool Decode(const char *bytes, TqvFetchedHd &record, QString &error) const = 0;

    int RecordSize() const { return m_recordSize; }
    const QString &Folder() const { return m_folder; }
    const QString &HistoryPath() const { return m_historyPath; }

    // The files of the folder whose extension is the mask's (ignoring case); sub-folders never. A path
    // longer than the history record holds is reported and left out.
    void ScanPbxHdFile();
    // Replaces the history by the history file (missing: empty); a trailing partial record is ignored.
    void ReadPbxHdFileHis();
    // Drops the history items of files that are gone; takes each scanned file's size, a new file with
    // read position 0.
    void UpdatePbxHdFileInfo();
    // Reads the whole records beyond each file's read position (by the size of the last scan), at most
    // `maxRecords` of them in this call (-1: all), and hands each decoded one to the sink (never called when
    // empty). A file that cannot be read is left for the next call. Returns the number of history items;
    // RecordsRead() tells how many records this call took.
    int ReadNewHd(const TRecordSink &sink, qint64 maxRecords = -1);
    // The records the last ReadNewHd took (delivered or not).
    qint64 RecordsRead() const { return m_recordsRead; }
    // During a sink call: the file and the 0-based number of the record being delivered.
    const TPbxHdFileInfo *CurrentFile() const { return m_current; }
    qint64 CurrentRecordNo() const { return m_currentNo; }
    // Writes the history file, replacing the old one in one step. Raises when it cannot be written.
    void WritePbxHdFileHis();
    // The history item of the path, or null.
    TPbxHdFileInfo *FindPbxHdFileInfo(const QString &path);

    const std::vector<TPbxHdFileInfo> &History() const { return m_history; }
    void SetHistory(std::vector<TPbxHdFileInfo> history) { m_history = std::move(history); }
    const std::vector<TPbxHdFileInfo> &ScanList() const { return m_scan; }
    // Where decoding and reading errors go (empty: dropped).
    void SetErrorSink(TErrorSink sink) { m_errorSink = std::move(sink); }

    // The history records of a history file's bytes.
    static std::vector<TPbxHdFileInfo> ParseHistory(const QByteArray &bytes);

private:
    void ReportError(const QString &text) const;

    int m_recordSize;
    QString m_folder;
    QString m_historyPath;
    std::vector<TPbxHdFileInfo> m_history;
    std::vector<TPbxHdFileInfo> m_scan;
    TErrorSink m_errorSink;
    const TPbxHdFileInfo *m_current = nullptr;
    qint64 m_currentNo = -1;
    qint64 m_recordsRead = 0;
};

class TqvHuaWeiCC08File : public IqvPbxHdFileRead {
public:
    static constexpr int kRecordSize = 118;
    TqvHuaWeiCC08File(QString folder, QString historyPath);
    QString GetFileMask() const override { return QStringLiteral("*.bil"); }
    bool Decode(const char *bytes, TqvFetchedHd &record, QString &error) const override;
};

class TqvTl9000File : public IqvPbxHdFileRead {
public:
    static constexpr int kRecordSize = 64;
    TqvTl9000File(QString folder, QString historyPath);
    QString GetFileMask() const override { return QStringLiteral("*.dat"); }
    bool Decode(const char *bytes, TqvFetchedHd &record, QString &error) const override;
};

// Packed digits: two per byte, high nibble first, as lowercase hexadecimal; the filler nibble f becomes
// a blank, and blanks at both ends are trimmed (86 57 12 3F FF → "8657123").
QString PbxPackedDigits(const char *bytes, int count);
// The call type of a call letter of the 64-byte records (upper-cased first): I, L, O, R, T, else outgoing.
TCallTypeItem Tl9000CallType(QChar letter);

// The reader of a file type (0 the 118-byte, 1 the 64-byte records); null for any other type.
std::unique_ptr<IqvPbxHdFileRead> CreatePbxHdFileReader(int fileType, const QString &folder,
                                                        const QString &historyPath);
