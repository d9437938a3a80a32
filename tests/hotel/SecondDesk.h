#pragma once
// A second desk for the two-desk race tests: work on a thread of its own (so on a connection of its own)
// while the first desk, on the test's thread, holds its transaction open. The test proves the race: the
// second desk is seen waiting for a lock of the first one before the first commits —
//
//     TSecondDesk second;
//     QvTransaction([&] {
//         firstDeskWork();
//         second.Start([&] { secondDeskWork(); });
//         EXPECT_TRUE(second.SeenWaiting()) << "the second desk did not wait for the first";
//     });                                   // the first desk commits; the second one goes on
//     EXPECT_EQ(second.Finish(), QStringLiteral("…"));   // its failure text, "" when it succeeded
//
// Seen waiting means: on PostgreSQL a lock of the second desk's server process not granted (pg_locks); on
// SQLite its connection in SQLite's busy handler, asking for the database's write lock. Either is a
// positive sign, never a pause: SeenWaiting fails when the second desk finishes first or is not seen
// waiting within the time-out.
//
// Only PostgreSQL proves a lock. On SQLite every write transaction begins with BEGIN IMMEDIATE, which takes
// the database's one write lock, so a second desk that begins a write transaction while the first holds one
// waits whatever rows, tables or advisory locks the code takes: there the test shows only that the second
// desk's work is ordered after the first's. A race test whose point is a lock therefore runs on both back
// ends (VEXO_HOTEL_DB_SUITE) and must fail on PostgreSQL when that lock is taken out of the code.
#include "core/UdmConnect.h"
#include "core/Uqvsqlfunc.h"
#include "platform/Exception.h"
#include "platform/db/UADOConnection.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <sqlite3.h>

class TSecondDesk {
public:
    TSecondDesk() = default;
    TSecondDesk(const TSecondDesk &) = delete;
    TSecondDesk &operator=(const TSecondDesk &) = delete;
    ~TSecondDesk() { Finish(); }

    // Starts the work on the second desk's thread; returns once its connection is open (the work may not
    // have begun yet). The work's Exception becomes the failure text.
    void Start(std::function<void()> work)
    {
        m_work = std::move(work);
        m_thread.reset(QThread::create([this] { Run(); }));
        m_thread->start();
        while (!m_ready && !m_finished)
            QThread::msleep(1);
    }

    // True once the second desk is seen waiting for a lock; false when it finished first or was not seen
    // waiting within the time-out.
    bool SeenWaiting(int timeoutMs = 20000)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            if (m_finished)
                return false;
            if (m_pid > 0 ? PgWaiting() : m_sqliteWaits > 0)
                return !m_finished;
            QThread::msleep(2);
        }
        return false;
    }

    bool Finished() const { return m_finished; }

    // Waits for the second desk and returns its failure text ("" when the work succeeded).
    QString Finish()
    {
        if (m_thread) {
            m_thread->wait();
            m_thread.reset();
        }
        return m_failure;
    }

private:
    void Run()
    {
        try {
            TADOConnection *conn = dmConnect->ADOConnection->ForCurrentThread();
            QSqlDatabase db = conn->Database();
            if (conn->Dialect() == TSqlDialect::Postgres) {
                QSqlQuery q(db);
                if (q.exec(QStringLiteral("select pg_backend_pid()")) && q.next())
                    m_pid = q.value(0).toInt();
            } else {
                const QVariant handle = db.driver()->handle();
                if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
                    sqlite3 *raw = *static_cast<sqlite3 *const *>(handle.constData());
                    // In place of the connection's busy time-out: note each wait, then wait as it would.
                    sqlite3_busy_handler(raw, &TSecondDesk::Busy, this);
                }
            }
            m_ready = true;
            m_work();
        } catch (const Exception &e) {
            m_failure = e.Message();
        }
        m_finished = true;
        TADOConnection::ReleaseThreadConnections();
    }

    static int Busy(void *self, int count)
    {
        auto *desk = static_cast<TSecondDesk *>(self);
        ++desk->m_sqliteWaits;
        if (count >= 5000) // about as long as the program's own busy time-out of the test connections
            return 0;
        QThread::msleep(2);
        return 1;
    }

    // A lock of the second desk's server process is not granted. pg_locks is read live, also inside the
    // first desk's open transaction (unlike the activity view, which a transaction sees as of its start).
    bool PgWaiting() const
    {
        TqvSqlParams p;
        p.Add(QStringLiteral("pid"), int(m_pid), ftInteger);
        return g_SqlFunc->QueryInt(QStringLiteral("select count(*) from pg_locks where pid = :pid and not granted"),
                                   p) > 0;
    }

    std::function<void()> m_work;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_ready{false};
    std::atomic<bool> m_finished{false};
    std::atomic<int> m_pid{0};
    std::atomic<int> m_sqliteWaits{0};
    QString m_failure;
};
