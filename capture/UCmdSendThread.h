#pragma once
// TCmdSendThread: the one queue of commands for the exchange. Commands leave one by one, at least the
// format's cmdInterval apart, through every receive channel that is up (serial, TCP server, TCP client).
// A command whose sending fails is reported in the command-error colour.
#include "capture/UJfThread.h"

#include <QStringList>

class TCmdSendThread : public TJfThread {
    Q_OBJECT
public:
    TCmdSendThread();
    ~TCmdSendThread() override;
    void AddCmd(const QString &command);
    QString PopCmd();
    int CmdCount() const;
    int Interval() const { return m_interval; }

protected:
    void Execute() override;

private:
    // Sends to every channel that is up; raises when a channel's send fails. False when none was up.
    bool SendCmd(const QString &command);

    int m_interval = 10;
    mutable QMutex m_lock;
    QStringList m_queue;
};

// A receive channel that carries commands back to the exchange (the receive threads).
class TqvCmdChannel {
public:
    virtual ~TqvCmdChannel() = default;
    virtual bool ChannelUp() const = 0;
    // Sends one command in the format's send style; the write's result.
    virtual bool SendCmd(const QString &command) = 0;
};

extern std::atomic<TCmdSendThread *> g_CmdSendThread;
void StartCmdSendThread();
void StopCmdSendThread();
// Queues a command when the sender runs; false when none runs (the command is then not sent).
bool QueuePbxCmd(const QString &command);
