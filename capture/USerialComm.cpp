/*
 * Keeps the line settings of a serial port in the registry and moves bytes through the device
 * opened with them. Load fills the fields that Open then turns into QSerialPort values; Read and
 * Write do their work only between Open and Close. The three style ids are plain indexes shared by
 * the name tables here and the Qt value tables in Open, so an id has to stay in range everywhere.
 * The receive port adds commands sent as paced bytes or as text, and the forward port adds a
 * switch kept in the same key; both end in Write.
 */
#include "capture/USerialComm.h"

#include "capture/format/UCmdOpt.h"
#include "platform/Exception.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSerialPort>
#include <QThread>

namespace {
// A position in these tables is the id stored in the registry, and it has to match the arrays in
// Open: stop bit id 2 is shown as "2" and opened as TwoStop. Reordering one table alone would make
// the shown name differ from the setting in use.
const char *const kStopNames[] = {"1", "1.5", "2"};
const char *const kParityNames[] = {"偶", "标志", "无", "奇", "空格"};
const char *const kFlowNames[] = {"Xon/Xoff", "硬件", "无"};
} // namespace

// Does not load the settings: a virtual call made here would not reach the Load of a derived
// class, so each derived constructor calls it itself.
TSerialComm::TSerialComm(const QString &keyName) : TqvCaptureOptBase(keyName) {}

// Defined here because the header only declares QSerialPort, and the unique_ptr needs the complete
// type to delete it.
TSerialComm::~TSerialComm()
{
    Close();
}

void TSerialComm::Load()
{
    // The defaults come first so that a missing key, or a missing value in it, still leaves a
    // complete set: 9600 baud, 8 data bits, 1 stop bit, no parity, hardware flow control.
    ComPort = 1;
    BaudRate = 9600;
    ByteSize = 8;
    StopBitValueId = 0;
    ParityStyleId = 2;
    FlowCtrlStyleId = 1;
    DevicePath.clear();
    const TKeyScope key(*this);
    if (!key.IsOpen())
        return;
    ComPort = IntOr("ComPort", ComPort);
    BaudRate = IntOr("BaudRate", BaudRate);
    ByteSize = IntOr("ByteSize", ByteSize);
    // The setters replace an id out of range by its default, for example a stored parity id of 9
    // by 2. Open indexes its arrays with these ids without a check of its own.
    SetStopBitValueId(IntOr("StopBitValueId", 0));
    SetParityStyleId(IntOr("ParityStyleId", 2));
    SetFlowCtrlStyleId(IntOr("FlowCtrlStyleId", 1));
    DevicePath = StringOr("DevicePath", QString());
}

void TSerialComm::Save()
{
    const TKeyScope key(*this);
    Reg().WriteInteger(QStringLiteral("ComPort"), ComPort);
    Reg().WriteInteger(QStringLiteral("BaudRate"), BaudRate);
    Reg().WriteInteger(QStringLiteral("ByteSize"), ByteSize);
    Reg().WriteInteger(QStringLiteral("StopBitValueId"), StopBitValueId);
    Reg().WriteInteger(QStringLiteral("ParityStyleId"), ParityStyleId);
    Reg().WriteInteger(QStringLiteral("FlowCtrlStyleId"), FlowCtrlStyleId);
    if (!DevicePath.isEmpty())
        Reg().WriteString(QStringLiteral("DevicePath"), DevicePath);
}

QString TSerialComm::DeviceName() const
{
    return DevicePath.isEmpty() ? QStringLiteral("/dev/ttyS%1").arg(ComPort - 1) : DevicePath;
}

bool TSerialComm::Open()
{
    // An earlier device is released first, so opening again takes up the current settings with a
    // fresh object.
    Close();
    m_port = std::make_unique<QSerialPort>();
    m_port->setPortName(DeviceName());
    static const QSerialPort::StopBits stops[] = {QSerialPort::OneStop, QSerialPort::OneAndHalfStop,
                                                  QSerialPort::TwoStop};
    static const QSerialPort::Parity parities[] = {QSerialPort::EvenParity, QSerialPort::MarkParity,
                                                   QSerialPort::NoParity, QSerialPort::OddParity,
                                                   QSerialPort::SpaceParity};
    static const QSerialPort::FlowControl flows[] = {QSerialPort::SoftwareControl, QSerialPort::HardwareControl,
                                                     QSerialPort::NoFlowControl};
    // The chain stops at the first step that fails, so the error read below belongs to that step.
    // ByteSize is forced into 5 to 8, the numbers DataBits itself uses: 9 becomes 8.
    const bool ok = m_port->open(QIODevice::ReadWrite) && m_port->setBaudRate(BaudRate) &&
                    m_port->setDataBits(QSerialPort::DataBits(qBound(5, ByteSize, 8))) &&
                    m_port->setStopBits(stops[StopBitValueId]) && m_port->setParity(parities[ParityStyleId]) &&
                    m_port->setFlowControl(flows[FlowCtrlStyleId]);
    if (!ok) {
        // The text is built before the reset because it reads the error from the port object.
        // After the throw IsOpen is false; failure is never reported through the return value.
        const QString text = QStringLiteral("error %1: %2\nFailed to open or setup Com%3.\r\n")
                                 .arg(int(m_port->error()))
                                 .arg(m_port->errorString())
                                 .arg(ComPort);
        m_port.reset();
        throw Exception(text);
    }
    m_port->setDataTerminalReady(true);
    // With hardware flow control the driver works the RTS line and Qt refuses to set it by hand.
    // The results of both line requests are not checked, so a device that refuses them still
    // opens.
    if (FlowCtrlStyleId != 1)
        m_port->setRequestToSend(true);
    return true;
}

bool TSerialComm::IsOpen() const
{
    return m_port && m_port->isOpen();
}

bool TSerialComm::Close()
{
    if (m_port) {
        m_port->close();
        m_port.reset();
    }
    return true;
}

QByteArray TSerialComm::Read(int waitMs, QString *error)
{
    if (!IsOpen())
        return {};
    // Waits only when nothing is buffered, so bytes already there are returned without delay.
    if (waitMs > 0 && m_port->bytesAvailable() == 0)
        m_port->waitForReadyRead(waitMs);
    // The bytes are taken before the error is looked at, so what arrived ahead of a failure is
    // still returned along with the error text.
    const QByteArray bytes = m_port->readAll();
    const QSerialPort::SerialPortError e = m_port->error();
    if (e != QSerialPort::NoError && e != QSerialPort::TimeoutError && e != QSerialPort::UnsupportedOperationError) {
        // The device is gone (an adapter pulled) or no longer ours.
        if (error)
            *error = m_port->errorString();
    } else if (e != QSerialPort::NoError) {
        m_port->clearError(); // a passing failure (a line-control request the device does not know)
    }
    return bytes;
}

bool TSerialComm::Write(const QByteArray &bytes)
{
    if (!IsOpen())
        return false;
    // This only fills Qt's buffer; the loop below gets the bytes out to the device.
    if (m_port->write(bytes) != bytes.size())
        return false;
    // The 5 seconds cover the whole call, not each wait. On false a part of the bytes may already
    // have left.
    QDeadlineTimer deadline(5000);
    while (m_port->bytesToWrite() > 0 && !deadline.hasExpired())
        if (!m_port->waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
    return m_port->bytesToWrite() == 0;
}

// Row n of each list is id n, the order the matching setter expects.
void TSerialComm::ListStopBitNames(QStringList &list)
{
    list.clear();
    for (const char *n : kStopNames)
        list << QString::fromUtf8(n);
}
void TSerialComm::ListParityNames(QStringList &list)
{
    list.clear();
    for (const char *n : kParityNames)
        list << QString::fromUtf8(n);
}
void TSerialComm::ListFlowCtrlNames(QStringList &list)
{
    list.clear();
    for (const char *n : kFlowNames)
        list << QString::fromUtf8(n);
}
// The name functions give an empty string for an id out of range instead of reading past the
// table.
QString TSerialComm::StopBitNameOf(int id)
{
    return id >= 0 && id <= 2 ? QString::fromUtf8(kStopNames[id]) : QString();
}
QString TSerialComm::ParityNameOf(int id)
{
    return id >= 0 && id <= 4 ? QString::fromUtf8(kParityNames[id]) : QString();
}
QString TSerialComm::FlowCtrlNameOf(int id)
{
    return id >= 0 && id <= 2 ? QString::fromUtf8(kFlowNames[id]) : QString();
}

// --- TPBXComm ----------------------------------------------------------------------------------------------

TPBXComm::TPBXComm() : TSerialComm(QStringLiteral("HuaDanGeShi\\SerialComm"))
{
    Load();
}

bool TPBXComm::SendHexCmd(const QString &command, int chrInterval)
{
    if (!IsOpen())
        return false;
    QByteArray bytes;
    if (!CmdTextToBytes(command, cssHexBytes, bytes) || bytes.isEmpty())
        return false;
    // Write returns once the byte has left the buffer, so the pause counts from there. It follows
    // the last byte too: 3 bytes at 50 ms hold the calling thread for at least 150 ms.
    for (char b : bytes) {
        if (!Write(QByteArray(1, b)))
            return false;
        if (chrInterval > 0) {
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < chrInterval)
                QThread::usleep(200);
        }
    }
    return true;
}

bool TPBXComm::SendTextCmd(const QString &command)
{
    if (!IsOpen())
        return false;
    QByteArray bytes;
    if (!CmdTextToBytes(command, cssText, bytes) || bytes.isEmpty())
        return false;
    return Write(bytes);
}

// --- TForwardComm ------------------------------------------------------------------------------------------

TForwardComm::TForwardComm() : TSerialComm(QStringLiteral("ForwardComm\\SerialComm"))
{
    // Inside this constructor the call resolves to TForwardComm::Load, which reads the switch as
    // well as the line settings.
    Load();
}

void TForwardComm::Load()
{
    BForwardComm = false;
    {
        // The inner block ends this key scope before the base Load opens its own on the same key;
        // Save does likewise.
        const TKeyScope key(*this);
        if (key.IsOpen())
            BForwardComm = BoolOr("BForwardComm", false);
    }
    TSerialComm::Load();
}

void TForwardComm::Save()
{
    {
        const TKeyScope key(*this);
        Reg().WriteBool(QStringLiteral("BForwardComm"), BForwardComm);
    }
    TSerialComm::Save();
}

bool TForwardComm::SendText(const QByteArray &text)
{
    if (!IsOpen() || text.isEmpty())
        return false;
    return Write(text);
}
