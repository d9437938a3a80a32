#pragma once
// TLptIoRecv: the receive thread of receive style 1, the exchange's record output wired to the PC's
// parallel port. It reads the port one byte at a time (platform's parallel-port access: Linux ppdev, or
// the simulated port of the settings) and hands each byte to the raw-data file and the line extractor,
// as every receiver does.
//
// Which port: the device path of the settings when set; else the parallel port whose I/O base address is
// PortBase (0x378 by default; the kernel's parport table), else the first one. A system without a parallel
// port refuses the style with a clear message (the settings window before saving, the chain start when the
// style is stored).
#include "capture/UJfThread.h"
#include "capture/format/UqvDataRecvStyle.h"
#include "platform/UqvParallelPort.h"

#include <memory>

// The Linux side of the parallel-port settings, beside PortBase and Irql in the key "LptDirectOpt":
// DevicePath (a ppdev device such as /dev/parport1; empty: chosen by PortBase) and SimulationFile (a file
// standing for the line; set, it is used instead of a real port).
class TLptDeviceOpt : public TqvCaptureOptBase {
public:
    TLptDeviceOpt();
    void Load() override;
    void Save() override;
    QString DevicePath;
    QString SimulationFile;
};

// The port the settings name (not opened); null with the reason when this system has none.
std::unique_ptr<IqvParallelPort> ConfiguredParallelPort(QString *why);
// Whether receive style 1 can run here; `why` the operator's message when not.
bool LptPortAvailable(QString *why);

class TLptIoRecv : public TJfThread {
    Q_OBJECT
public:
    explicit TLptIoRecv(std::unique_ptr<IqvParallelPort> port);
    ~TLptIoRecv() override;
    // Bytes handed on (tests, status).
    qint64 BytesReceived() const { return m_received.load(); }
    bool PortOpen() const { return m_open.load(); }

protected:
    void Execute() override;

private:
    std::unique_ptr<IqvParallelPort> m_port;
    TLptOpt m_opt;
    std::atomic<qint64> m_received{0};
    std::atomic_bool m_open{false};
};

extern std::atomic<TLptIoRecv *> g_LptIoRecvThread;
// Nothing when one runs; raises the reason when this system has no parallel port, and
// "HdExtractThread does not exists." without an extractor.
void StartLptIoRecv();
