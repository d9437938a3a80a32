#pragma once
// The receive style (the one channel over which the exchange's call records arrive) and the option
// records of the capture settings, each under its own key of HKEY_LOCAL_MACHINE:
//   "\Software\TesmoraSoft\" + key name + "\" + the executable's base name (GetExeBaseName),
// so several executables in one folder keep separate settings. Keys are created when missing; loading
// sets every default first and reads only the values that exist; saving writes every value. Integers and
// booleans are REG_DWORD (booleans 0 or 1), strings REG_SZ.
//
//   key name           record              values (defaults)
//   "JfRecvStyle"      TqvDataRecvStyle    m_RecvStyleId (0), m_StyleDesc ("通过RS232串口接收话单")
//   "SocketServerOpt"  TTcpServerRecvOpt   SrvPort (5000), BindAddress ("": every address),
//                                          AllowedPeers ("": loopback peers only)
//   "TcpClientRecvOpt" TTcpClientRecvOpt   Host (""), Port (5000)
//   "TcpClientFwdOpt"  TTcpClientFwdOpt    RemoteSrvPort (5000), RemoteSrvIp (""), BForwardByTcp (false)
//   "RawDataOpt"       TRawDataSaveOpt     MaxSize (20 MB), LeftSize (10 MB)
//   "HdFileSaveOpt"    TqvHdSaveOpt        m_BSaveHd (false), m_SaveFilePath ("")
//   "LptDirectOpt"     TLptOpt             PortBase (888), Irql (7)
//   "PbxHdFileOpt"     TPbxHdFileOpt       PbxHdFilePath (""), PbxHdFileType (0), ReadInterval (10)
// The serial ports' keys (HuaDanGeShi\SerialComm, ForwardComm\SerialComm) belong to the serial port class.
//
// Values are taken as stored (a value of the wrong type raises the registry's read error); the records
// that have a Validate correct what their users cannot take.
#include "core/UqvStringList.h"
#include "platform/UqvRegistry.h"

#include <QString>
#include <QStringList>
#include <memory>

// Receive styles.
enum TqvRecvStyleId : int {
    rsSerialPort = 0,
    rsLptDirect = 1,
    rsTcpServer = 2,
    rsTcpClient = 3,
    rsPbxFile = 4,
};
inline constexpr int kRecvStyleCount = 5;
// The style's display name; empty outside 0..4.
QString RecvStyleNameOf(int styleId);

// The registry path of an option key: "\Software\TesmoraSoft\" + keyName + "\" + GetExeBaseName().
QString CaptureOptKeyPath(const QString &keyName);

class TqvDataRecvStyle {
public:
    TqvDataRecvStyle();
    // Loads the stored style; raises Exception "Failed to open registry key :<path>" when the key can be
    // neither opened nor created.
    void Load();
    // Stores both values; the same failure.
    void Save();

    int m_RecvStyleId = rsSerialPort;
    QString m_StyleDesc;
};
// Clears the list and adds the five styles in id order (strings the names, objects owned records).
void FillRecvStyleList(TqvStringList<TqvDataRecvStyle> &list);

// The base of the option records: an owned registry object of the local machine and the key name.
class TqvCaptureOptBase {
public:
    explicit TqvCaptureOptBase(const QString &keyName);
    virtual ~TqvCaptureOptBase();
    TqvCaptureOptBase(const TqvCaptureOptBase &) = delete;
    TqvCaptureOptBase &operator=(const TqvCaptureOptBase &) = delete;
    virtual void Load() = 0;
    virtual void Save() = 0;
    QString KeyPath() const { return CaptureOptKeyPath(m_keyName); }

protected:
    // Opens the key (creating it) for its lifetime and closes it again, also when a read or write raises.
    class TKeyScope {
    public:
        explicit TKeyScope(TqvCaptureOptBase &owner) : m_owner(owner), m_open(owner.OpenKey()) {}
        ~TKeyScope() { m_owner.CloseKey(); }
        TKeyScope(const TKeyScope &) = delete;
        TKeyScope &operator=(const TKeyScope &) = delete;
        bool IsOpen() const { return m_open; }

    private:
        TqvCaptureOptBase &m_owner;
        bool m_open;
    };
    // Opens the key (creating it); false when it cannot be had.
    bool OpenKey();
    void CloseKey();
    int IntOr(const char *name, int value);
    bool BoolOr(const char *name, bool value);
    QString StringOr(const char *name, const QString &value);
    TRegistry &Reg() { return *m_reg; }

private:
    std::unique_ptr<TRegistry> m_reg;
    QString m_keyName;
};

class TTcpServerRecvOpt : public TqvCaptureOptBase {
public:
    TTcpServerRecvOpt();
    void Load() override;
    void Save() override;
    int SrvPort = 5000;
    // The local address the server listens on; empty: every address.
    QString BindAddress;
    // The peers allowed to connect: addresses separated by blanks, commas or semicolons. Empty: only
    // peers on this machine (loopback).
    QString AllowedPeers;
};

class TTcpClientRecvOpt : public TqvCaptureOptBase {
public:
    TTcpClientRecvOpt();
    void Load() override;
    void Save() override;
    QString Host;
    int Port = 5000;
};

class TTcpClientFwdOpt : public TqvCaptureOptBase {
public:
    TTcpClientFwdOpt();
    void Load() override;
    void Save() override;
    QString RemoteSrvIp;
    int RemoteSrvPort = 5000;
    bool BForwardByTcp = false;
};

class TRawDataSaveOpt : public TqvCaptureOptBase {
public:
    TRawDataSaveOpt();
    void Load() override;
    // When LeftSize is not below MaxSize (compared as unsigned numbers) LeftSize becomes MaxSize / 2 first.
    void Save() override;
    int MaxSize = 20;  // MB
    int LeftSize = 10; // MB
};

class TqvHdSaveOpt : public TqvCaptureOptBase {
public:
    TqvHdSaveOpt();
    void Load() override;
    void Save() override;
    // Only with m_BSaveHd: a blank folder becomes the program folder; the folder is created with its
    // missing parents.
    void EnsureFolder();
    bool m_BSaveHd = false;
    QString m_SaveFilePath;
};

class TLptOpt : public TqvCaptureOptBase {
public:
    TLptOpt();
    void Load() override;
    void Save() override;
    // Writes "ImagePath" = "\??\" + path under "\System\CurrentControlSet\Services\LPTIO" (created when
    // missing), where the parallel-port driver is registered.
    void SetDriverImagePath(const QString &driverPath);
    int PortBase = 0x378;
    int Irql = 7;
};

// PBX call-record file types.
enum TPbxHdFileType : int { pftHuaweiCC08 = 0, pftTongli9000 = 1 };
inline constexpr int kPbxHdFileTypeCount = 2;
// Clears the list and adds the type names in id order.
void ListPbxHdFileTypeNames(QStringList &list);
// The type's name; empty outside the table.
QString PbxHdFileTypeNameOf(int type);

class TPbxHdFileOpt : public TqvCaptureOptBase {
public:
    // Path empty, type 0, interval 10, Load, then the history file in the per-user data folder.
    TPbxHdFileOpt();
    void Load() override;
    void Save() override;
    // A type outside the table becomes 0; an interval of 0 or less 1, of 60 or more 60.
    void Validate();
    QString PbxHdFilePath;
    int PbxHdFileType = pftHuaweiCC08;
    int ReadInterval = 10;
    QString HistoryFilePath; // "PbxHdFileRead.his" in the per-user data folder
};
