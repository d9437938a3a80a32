#pragma once
// Port access for the parallel-port capture: the exchange's printer output wired to the PC's parallel
// port, each byte strobed in (the strobe raises the port's interrupt), read one byte at a time.
//
//   TqvPpdevPort            Linux ppdev (/dev/parport<N>): the port is claimed, its data lines turned to
//                           input, and each interrupt the port reports delivers the byte on the data lines.
//   TqvSimulatedParallelPort a file standing for the line: the bytes appended to it after the port was
//                           opened are delivered in order (tests and demonstrations).
//
//     std::unique_ptr<IqvParallelPort> port = std::make_unique<TqvPpdevPort>("/dev/parport0");
//     QString error;
//     if (!port->Open(&error)) report(error);
//     quint8 b;
//     while (running) if (port->ReadByte(b, 20, &error) == 1) handOn(b);
#include <QFile>
#include <QString>
#include <QStringList>
#include <memory>

class IqvParallelPort {
public:
    virtual ~IqvParallelPort() = default;
    // False with the reason when the port cannot be had.
    virtual bool Open(QString *error) = 0;
    // Waits at most `ms` for a byte: 1 and the byte, 0 when none came, -1 when the port failed (reason).
    virtual int ReadByte(quint8 &byte, int ms, QString *error) = 0;
    virtual void Close() = 0;
    virtual QString DeviceName() const = 0;
    // The port's I/O base address and interrupt as the system reports them (0 / -1 when not known).
    virtual quint32 PortBase() const { return 0; }
    virtual int Irq() const { return -1; }
};

// The parallel-port devices of this system (/dev/parport0, …), in number order.
QStringList ParallelPortDevices();
// The device whose I/O base address is `portBase` (the kernel's parport table), else the first device,
// else empty.
QString ParallelPortForBase(quint32 portBase);

class TqvPpdevPort : public IqvParallelPort {
public:
    explicit TqvPpdevPort(QString device);
    ~TqvPpdevPort() override;
    bool Open(QString *error) override;
    int ReadByte(quint8 &byte, int ms, QString *error) override;
    void Close() override;
    QString DeviceName() const override { return m_device; }
    quint32 PortBase() const override;
    int Irq() const override;

private:
    QString m_device;
    int m_fd = -1;
    bool m_claimed = false;
};

class TqvSimulatedParallelPort : public IqvParallelPort {
public:
    explicit TqvSimulatedParallelPort(QString file);
    bool Open(QString *error) override;
    int ReadByte(quint8 &byte, int ms, QString *error) override;
    void Close() override;
    QString DeviceName() const override { return m_file.fileName(); }

private:
    QFile m_file;
    QByteArray m_pending;
    qsizetype m_next = 0;
};
