#pragma once
// TSerialThread: the receive thread of receive style 0. Reads what the exchange sends on the receive port,
// hands each chunk to the raw-data file first and then to the line extractor, and carries the PBX
// commands of the command sender. A port that fails while reading (a USB adapter pulled) is reported and
// closed; the thread then waits for the chain to be restarted.
#include "capture/UCmdSendThread.h"
#include "capture/USerialComm.h"
#include "capture/format/UCmdOpt.h"

#include <functional>

class TSerialThread : public TJfThread, public TqvCmdChannel {
    Q_OBJECT
public:
    TSerialThread();
    ~TSerialThread() override;
    QString Describe() const;
    bool ChannelUp() const override { return m_open.load(); }
    bool SendCmd(const QString &command) override;

protected:
    void Execute() override;

private:
    void Queue(const QString &command);

    TCmdOpt m_cmdOpt;
    TPBXComm m_port;
    std::atomic_bool m_open{false};
};

extern std::atomic<TSerialThread *> g_SerialThread;
void StartSerialThread();
// Hands one received chunk to the raw-data file and then to the extractor (every receiver does so).
void HandOnReceivedBytes(const char *data, qint64 count);
// Told (on the receiving thread) whenever bytes arrive from the exchange: the format editor's data lamp.
// Empty: nobody is told.
void SetRawDataArrivedSink(std::function<void()> sink);
