#pragma once
// Serial ports of the capture: TSerialComm keeps a port's line settings in its registry key and opens the
// port through QSerialPort; TPBXComm is the receive port (which also carries PBX commands), TForwardComm
// the forward port with its on/off switch.
//
// Port names: "ComPort" n is the n-th serial device, /dev/ttyS<n-1>; the string value "DevicePath" of the
// same key, when set, names the device itself (a USB adapter /dev/ttyUSB0, a pseudo-terminal).
// A port object belongs to the thread that opened it.
#include "capture/format/UqvDataRecvStyle.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

class QSerialPort;

class TSerialComm : public TqvCaptureOptBase {
public:
    explicit TSerialComm(const QString &keyName);
    ~TSerialComm() override;

    void Load() override;
    void Save() override;
    // Opens the port with the settings; raises Exception "<system text>\nFailed to open or setup Com<n>.\r\n".
    bool Open();
    bool IsOpen() const;
    bool Close();
    // Reads what is waiting, waiting at most `waitMs` for it (0: not at all); empty when nothing came. `error` is set
    // when the port failed (e.g. the device was removed).
    QByteArray Read(int waitMs, QString *error = nullptr);
    // Writes every byte and waits until they left; the write's result.
    bool Write(const QByteArray &bytes);
    QString DeviceName() const;
    // The open device, for its signals (readyRead, errorOccurred) on the thread that owns it; null before
    // the first Open.
    QSerialPort *Device() const { return m_port.get(); }

    void SetStopBitValueId(int id) { StopBitValueId = (id >= 0 && id <= 2) ? id : 0; }
    void SetParityStyleId(int id) { ParityStyleId = (id >= 0 && id <= 4) ? id : 2; }
    void SetFlowCtrlStyleId(int id) { FlowCtrlStyleId = (id >= 0 && id <= 2) ? id : 1; }
    static void ListStopBitNames(QStringList &list);
    static void ListParityNames(QStringList &list);
    static void ListFlowCtrlNames(QStringList &list);
    static QString StopBitNameOf(int id);
    static QString ParityNameOf(int id);
    static QString FlowCtrlNameOf(int id);

    int ComPort = 1;
    int BaudRate = 9600;
    int ByteSize = 8;
    int StopBitValueId = 0;
    int ParityStyleId = 2;
    int FlowCtrlStyleId = 1;
    QString DevicePath;

protected:
    std::unique_ptr<QSerialPort> m_port;
};

class TPBXComm : public TSerialComm {
public:
    TPBXComm();
    // PBX commands: style 0 blank-separated byte values with `chrInterval` ms after each byte, style 1 the
    // text. False when the port is closed, the command is empty or the write failed.
    bool SendHexCmd(const QString &command, int chrInterval);
    bool SendTextCmd(const QString &command);
};

class TForwardComm : public TSerialComm {
public:
    TForwardComm();
    void Load() override;
    void Save() override;
    // False when the port is closed or the text is empty; otherwise the result of the write.
    bool SendText(const QByteArray &text);
    bool BForwardComm = false;
};
