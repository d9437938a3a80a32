#pragma once
// THdForwardThread: passes every record line on, unchanged, to a serial port and/or a TCP server (each
// line followed by the format's line-end character and CR LF). Targets that are down are retried every
// 6000 ms; lines that arrive while a target is down are not sent to it later. Failing writes are
// reported (at most once a minute).
#include "capture/UJfThread.h"

#include <QStringList>

class THdForwardThread : public TJfThread {
    Q_OBJECT
public:
    THdForwardThread();
    ~THdForwardThread() override;
    void AddLine(const QString &line);
    int LineCount() const;
    bool ForwardByTcp() const { return m_byTcp; }
    bool ForwardByComm() const { return m_byComm; }

protected:
    void Execute() override;

private:
    bool m_byTcp = false, m_byComm = false;
    QString m_host;
    int m_port = 0;
    int m_separator = 10;
    mutable QMutex m_lock;
    QStringList m_queue;
};

extern std::atomic<THdForwardThread *> g_HdForwardThread;
// Starts the forwarder when the forward port or TCP forwarding is switched on.
void StartHdForwardThread();
