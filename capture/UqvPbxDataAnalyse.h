#pragma once
// PBX data analysis and data upload, without widgets: the byte listing of the last raw data received
// (one line per byte with its character, decimal and hexadecimal value, so that the record separator and
// the field columns can be read off), and the request that hands a sample of it, with the exchange's name
// and a contact address, to the maker's analysis service, which answers with a finished format by e-mail.
// The window (the format editor's "数据分析", "交换机数据分析") shows the listing and calls these.
//
//     if (!PbxRawDataExists()) tell(kNoPbxDataText);
//     const QString sample = MakePbxDataSample();           // the last 30720 bytes, a temporary file
//     TqvPbxDataAnalyse a;  a.ListFile(sample);              // a.Lines(): 3 heading lines + one per byte
//     TqvPbxUploadRequest r{name, email, phone};
//     const TqvRefusal no = SendPbxData(r, sample);        // checks, copies, opens the page in the browser
//
// The address is built from settings with no built-in value (key "PbxDataUploadOpt": UploadHost, the
// service's https or http address; ContactEmail, the maker's contact shown in the notice); every query
// value is percent-encoded as UTF-8, and no local path leaves the machine (the service learns the sample's
// file name only: the operator attaches the file the page asks for).
#include "capture/format/UqvDataRecvStyle.h"
#include "core/UqvRefusal.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

inline constexpr qint64 kPbxDataSampleBytes = 30720;

class TqvPbxDataAnalyse {
public:
    // Replaces the listing by that of the file. Raises path + " is not exist!" for a missing file, the open
    // failure, and "The file: <path> is empty." for an empty one. `progress` (done, total) after each block.
    void ListFile(const QString &path, const std::function<void(qint64 done, qint64 total)> &progress = {});
    const QStringList &Lines() const { return m_lines; }
    // "%-20s%-10s%-10s%-#10s" of No, Char, Dec, Hex.
    static QString HeadingLine();
    // "%-20i%-10C%-10d%-#10x": offset, the byte as a character of the code page (a control character as a
    // blank, so that a listing line never breaks), its value in decimal and hexadecimal.
    static QString ByteLine(qint64 offset, quint8 byte);

private:
    QStringList m_lines;
};

// "没有收到数据，请检查数据接收方式及参数设置是否正确，然后多收几条含话单的数据。"
QString NoPbxDataText();
// Whether the raw-data file PbxData.dat of the program folder exists.
bool PbxRawDataExists();
// A new temporary file (name beginning "pbx") holding the last 30720 bytes of PbxData.dat (all of it when
// shorter); its path. Raises NoPbxDataText() without the raw-data file.
QString MakePbxDataSample();

class TPbxDataUploadOpt : public TqvCaptureOptBase {
public:
    TPbxDataUploadOpt();
    void Load() override;
    void Save() override;
    QString UploadHost;   // e.g. "https://service.example"; empty: no upload
    QString ContactEmail; // the maker's contact; empty: none
};

// The notice of the analysis window: PbxNotice.rtf of the program folder with its "%s" replaced by the
// contact address; empty without the file.
QString PbxNoticeText();
// The text of a rich-text (RTF) notice for the window: paragraphs and line breaks as line ends, tabs,
// hexadecimal bytes of the program's code page and Unicode escapes kept; control words, font, colour and
// style tables and other destinations left out. A text that is no RTF comes back as it is.
QString RtfPlainText(const QString &rtf);

struct TqvPbxUploadRequest {
    QString PbxNameAndType; // "交换机名称和型号*"
    QString Email;          // "您的Email地址*"
    QString Phone;          // "您的联系电话"
};
// The upload page's address for the request and the upload file's name; an empty address with `why` when
// the service's address is not set or not an http(s) address.
QUrl PbxUploadUrl(const TqvPbxUploadRequest &request, const QString &uploadFileName, QString *why = nullptr);
// "发送邮件": the two required fields (trimmed), then the upload file pbxUploadData.dat in the user's
// documents folder replaced by the sample (raises when it is missing afterwards), then the page opened by
// `open` (default: the user's browser). A refusal when a field is missing or no service address is set.
TqvRefusal SendPbxData(const TqvPbxUploadRequest &request, const QString &samplePath,
                       const std::function<bool(const QUrl &)> &open = {});
// The upload file's path (pbxUploadData.dat in the user's documents folder).
QString PbxUploadFilePath();
