#pragma once
// Reading the second-generation resident identity card.
//
// TqvIdReader is the abstract reader: it keeps the card's text block (110 UTF-16LE code units) and photo
// block, decodes the text block into eight display texts (ParseIdText) and reports every step as a coloured
// line to its owner (message WM_QV_IDREADERINFO). TCvr100Reader drives a CVR-100 reader through the vendor's
// reader library, a Linux shared object with the entry points CVR_InitComm, CVR_CloseComm, CVR_Ant,
// CVR_Authenticate, CVR_Read_Content and CVR_ReadBaseMsg; TqvIdBmpWltMgr turns the card's raw photo into a
// bitmap through the vendor's photo library (entry point GetBmp). Both libraries are loaded only from the
// absolute paths written in the reader settings (TIdReaderLibCfg, the file IdReader.ini in the per-user
// data folder); without them the reader says that no reader library is configured.
//
//     TqvStrItems<TqvIdReader> readers;  TIdReaderCfg cfg;
//     AddCvr100Reader(window, readers, cfg);
//     TqvIdReader *r = readers.Object(0);
//     if (r->Open()) { const bool ok = r->Read(); r->Close(); if (ok) { r->ParseText(); r->LoadPhoto(); } }
//
// The reader settings file IdReader.cfg (16 bytes: reader index, connection style, serial port index, USB
// port index, little-endian 32-bit) keeps the choices of the reading window. The card's photo files
// (zp.wlt, zp.bmp in the per-user data folder) are written for the owner only and deleted once imported.
#include "core/UqvStringList.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QLibrary>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

// The connection styles: "RS-232串口连接" (0), "Usb连接" (1), "Tcp/Ip 连接" (2).
QStringList IdReaderConnStyleNames();

// The nation name of a code of GB 3304-91 (1 汉 … 56 基诺, 97 其他, 98 外国血统中国籍人士); empty otherwise.
QString IdCardNationName(int code);

struct TIdReaderInfo {
    int Kind = -1;
    QString Maker;
    QString Name;
    QString Model;
    QString Version;
    QSet<int> SupportStyles;
    int ConnStyle = -1;
    int ComIndex = 0; // 0 automatic search, 1-16 COM1-COM16
    int UsbIndex = 0; // 0 automatic search, 1-16 USB ports 1-16
};

// IdReader.cfg.
struct TIdReaderCfg {
    int ReaderIndex = 0;
    int ConnStyle = 1;
    int ComIndex = 0;
    int UsbIndex = 0;
};
QString IdReaderCfgPath();
// Reads the 16 bytes when the file exists (a missing or short file leaves the record as it is).
void LoadIdReaderCfg(TIdReaderCfg &cfg);
// Writes the 16 bytes (created or truncated).
void SaveIdReaderCfg(const TIdReaderCfg &cfg);
// Out-of-range values become the defaults: reader index 0..count-1 (0), serial and USB index 0..16 (0),
// connection style 0 or 1 (1).
void ValidateIdReaderCfg(TIdReaderCfg &cfg, int readerCount);

// Where the vendor's libraries are: absolute paths of the reader library and the photo library
// ([Cvr100] ReaderLibrary, PhotoLibrary in IdReader.ini of the per-user data folder).
struct TIdReaderLibCfg {
    QString ReaderLibrary;
    QString PhotoLibrary;
    static QString FilePath();
    void Load();
    void Save() const;
};

// The colours of the progress lines.
inline QColor IdInfoNavy()
{
    return QColor(0, 0, 128);
}
inline QColor IdInfoRed()
{
    return QColor(255, 0, 0);
}

class TqvIdReader {
public:
    static constexpr int TextBlockSize = 220;
    static constexpr int PhotoBlockSize = 1024;

    explicit TqvIdReader(QObject *owner);
    virtual ~TqvIdReader();
    TqvIdReader(const TqvIdReader &) = delete;
    TqvIdReader &operator=(const TqvIdReader &) = delete;

    virtual bool Open() = 0;
    virtual void Close() = 0;
    virtual bool Read() = 0;
    virtual bool ParseText() = 0;
    virtual bool LoadPhoto() = 0;

    // Fills the eight fields from a text block; a block shorter than 220 bytes, one that is not UTF-16 text
    // (an unpaired surrogate, control characters such as the zeros of a truncated block) is refused with a
    // red line, the fields emptied, false.
    bool ParseIdText(const QByteArray &block);
    // A line to the owner window (nothing for an empty text).
    void SendInfo(const QString &text, const QColor &colour) const;

    QObject *Owner() const { return m_owner; }
    TIdReaderInfo Info;
    QString VersionText;
    QByteArray TextBlock;  // as the reader delivered it (its returned length)
    QByteArray PhotoBlock; // as the reader delivered it
    QString RawPhotoPath;  // per-user data folder + zp.wlt
    QString PhotoPath;     // per-user data folder + zp.bmp

    QString Name;
    QString Sex;
    QString Nation;
    QString Birth;
    QString Address;
    QString IdNum;
    QString Dept;           // issuing office
    QString IdentityPeriod; // validity
    QImage Photo;           // the decoded photo, null when none

    // The card search: SearchWaits waits of SearchSliceMs each.
    int SearchWaits = 30;
    int SearchSliceMs = 350;

protected:
    void ClearFields();

private:
    QPointer<QObject> m_owner;
};

// The photo decoder over the vendor's photo library.
class TqvIdBmpWltMgr {
public:
    explicit TqvIdBmpWltMgr(const QString &libraryPath);
    ~TqvIdBmpWltMgr();
    bool Loaded() const { return m_getBmp != nullptr; }
    // Decodes the raw photo file into a bitmap beside it (same name, .bmp): true on success; false without
    // the library; raises with the library's error text on other results.
    bool Decode(const QString &rawPhotoPath, int connStyle);

private:
    using GetBmpFn = int (*)(char *, int);
    QLibrary m_lib;
    GetBmpFn m_getBmp = nullptr;
};

class TCvr100Reader : public TqvIdReader {
public:
    explicit TCvr100Reader(QObject *owner, const TIdReaderLibCfg &libs = LoadedLibCfg());
    ~TCvr100Reader() override;

    bool Open() override;
    void Close() override;
    bool Read() override;
    bool ParseText() override;
    bool LoadPhoto() override;

    // True when the reader library was loaded with its entry points.
    bool LibraryLoaded() const { return m_initComm != nullptr; }
    const QString &LibraryError() const { return m_libError; }

private:
    static TIdReaderLibCfg LoadedLibCfg();
    void AntennaOff();

    using InitCommFn = int (*)(int);
    using CloseCommFn = int (*)();
    using AntFn = int (*)(int);
    using AuthenticateFn = int (*)();
    using ReadContentFn = int (*)(int);
    using ReadBaseMsgFn = int (*)(unsigned char *, unsigned int *, unsigned char *, unsigned int *, int);

    TIdReaderLibCfg m_libs;
    QLibrary m_lib;
    QString m_libError;
    InitCommFn m_initComm = nullptr;
    CloseCommFn m_closeComm = nullptr;
    AntFn m_ant = nullptr;
    AuthenticateFn m_authenticate = nullptr;
    ReadContentFn m_readContent = nullptr;
    ReadBaseMsgFn m_readBaseMsg = nullptr;
};

// Creates a CVR-100 reader for the owner, adds it to the list under its name, reads and checks
// IdReader.cfg, makes the saved reader index the list's current index and copies the connection style and
// port indexes into the current reader.
void AddCvr100Reader(QObject *owner, TqvStrItems<TqvIdReader> &readers, TIdReaderCfg &cfg);
