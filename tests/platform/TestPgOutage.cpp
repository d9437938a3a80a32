// A lost server connection: the test server is stopped and started again under open connections
// (suites PgOutage…, run alone by ctest).
#include "platform/db/UADODataSet.h"
#include "tests/support/VexoTestSupport.h"

#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace {

class PgOutage : public ::testing::Test {
protected:
    void SetUp() override
    {
        VEXO_REQUIRE_PG(pg);
        VEXO_REQUIRE_PG_CONTROL(control);
        server = std::move(control);
        db = std::make_unique<vexotest::PgScratchDatabase>(pg);
        conn = std::make_unique<TADOConnection>(vexotest::PgConnectionString(*db));
        conn->Open();
        conn->Execute(QStringLiteral("CREATE TABLE Stay (Id int PRIMARY KEY, Room text)"));
        conn->Execute(QStringLiteral("INSERT INTO Stay VALUES (1, '101')"));
    }

    void TearDown() override
    {
        conn.reset();
        if (server && server->IsStopped())
            server->Start();
        db.reset();
        server.reset();
    }

    int Count(TADOConnection &c)
    {
        TSqlRun run = c.Run(QStringLiteral("SELECT count(*) FROM Stay"), {});
        return run.Query().next() ? run.Query().value(0).toInt() : -1;
    }

    // Runs `f`, expecting EConnectionLost; returns it.
    template <class F> EConnectionLost ExpectLost(F f)
    {
        try {
            f();
        } catch (const EConnectionLost &e) {
            return e;
        } catch (const Exception &e) {
            ADD_FAILURE() << "another failure: " << e.Message().toStdString();
            return EConnectionLost(QString(), true);
        }
        ADD_FAILURE() << "no failure";
        return EConnectionLost(QString(), true);
    }

    std::unique_ptr<vexotest::PgServerControl> server;
    std::unique_ptr<vexotest::PgScratchDatabase> db;
    std::unique_ptr<TADOConnection> conn;
};

TEST_F(PgOutage, ReadsAndUnsentWritesGoOnAfterARestart)
{
    server->Stop();
    server->Start();
    // The first read finds the old connection broken, opens a new one and reads.
    EXPECT_EQ(Count(*conn), 1);
    EXPECT_EQ(conn->ReconnectCount(), 1);

    server->Stop();
    server->Start();
    // A write the server refused as it shut down never ran: it runs once on the new connection.
    conn->Execute(QStringLiteral("INSERT INTO Stay VALUES (2, '102')"));
    EXPECT_EQ(Count(*conn), 2);

    server->Stop();
    server->Start();
    // A transaction whose BEGIN found the connection broken starts on a new one.
    conn->BeginTrans();
    conn->Execute(QStringLiteral("INSERT INTO Stay VALUES (3, '103')"));
    conn->CommitTrans();
    EXPECT_EQ(Count(*conn), 3);

    // A data set opens on the new connection too.
    server->Stop();
    server->Start();
    TADOQuery q(conn.get());
    q.SQL.SetText(QStringLiteral("SELECT Room FROM Stay ORDER BY Id"));
    q.Open();
    EXPECT_EQ(q.RecordCount(), 3);
}

TEST_F(PgOutage, DuringTheOutageNothingIsWrittenAndTheProgramGoesOn)
{
    server->Stop();
    // A write while the server is down: reported, in plain words, with the reason; not done.
    const EConnectionLost write = ExpectLost([&] {
        conn->BeginTrans();
        conn->Execute(QStringLiteral("INSERT INTO Stay VALUES (2, '102')"));
        conn->CommitTrans();
    });
    EXPECT_FALSE(write.MayHaveRun);
    EXPECT_TRUE(write.Message().contains(QStringLiteral("连接中断"))) << write.Message().toStdString();
    EXPECT_TRUE(write.Message().contains(QStringLiteral("没有写入任何数据"))) << write.Message().toStdString();
    EXPECT_TRUE(write.Message().contains(conn->ServerText())) << write.Message().toStdString();
    EXPECT_TRUE(write.Message().contains(QStringLiteral("无法连接"))) << write.Message().toStdString();
    EXPECT_FALSE(conn->InTransaction());
    // Reads fail the same way, again and again, without a hang.
    for (int i = 0; i < 2; ++i)
        ExpectLost([&] { Count(*conn); });

    server->Start();
    EXPECT_EQ(Count(*conn), 1); // the write was not done
    conn->Execute(QStringLiteral("INSERT INTO Stay VALUES (2, '102')"));
    EXPECT_EQ(Count(*conn), 2);
}

TEST_F(PgOutage, ABreakInsideATransactionLeavesNothingHalfWritten)
{
    conn->BeginTrans();
    conn->Execute(QStringLiteral("INSERT INTO Stay VALUES (2, '102')"));
    server->Stop();
    server->Start();
    // The server rolled the transaction back: its next statement and its commit fail, the rollback is quiet,
    // and nothing of it runs on a new connection.
    const EConnectionLost lost =
        ExpectLost([&] { conn->Execute(QStringLiteral("INSERT INTO Stay VALUES (3, '103')")); });
    EXPECT_FALSE(lost.MayHaveRun);
    ExpectLost([&] { conn->Execute(QStringLiteral("INSERT INTO Stay VALUES (4, '104')")); });
    ExpectLost([&] { conn->CommitTrans(); });
    EXPECT_FALSE(conn->InTransaction());
    EXPECT_EQ(Count(*conn), 1);

    // The usual pattern of a transaction owner: roll back after a failure.
    conn->BeginTrans();
    conn->Execute(QStringLiteral("INSERT INTO Stay VALUES (2, '102')"));
    server->Stop();
    server->Start();
    try {
        conn->Execute(QStringLiteral("UPDATE Stay SET Room = '999'"));
        conn->CommitTrans();
        ADD_FAILURE() << "no failure";
    } catch (const EConnectionLost &) {
        conn->RollbackTrans();
    }
    EXPECT_FALSE(conn->InTransaction());
    EXPECT_EQ(Count(*conn), 1);
    TSqlRun run = conn->Run(QStringLiteral("SELECT Room FROM Stay WHERE Id = 1"), {});
    ASSERT_TRUE(run.Query().next());
    EXPECT_EQ(run.Query().value(0).toString(), QStringLiteral("101"));
}

TEST_F(PgOutage, AWorkerThreadReconnectsOnItsOwnConnection)
{
    std::promise<int> before, after;
    std::promise<void> restarted;
    std::future<void> restartedDone = restarted.get_future();
    std::thread worker([&] {
        TADOConnection *own = conn->ForCurrentThread();
        before.set_value(Count(*own));
        restartedDone.wait();
        try {
            after.set_value(Count(*conn->ForCurrentThread()));
        } catch (const Exception &e) {
            ADD_FAILURE() << e.Message().toStdString();
            after.set_value(-1);
        }
        TADOConnection::ReleaseThreadConnections();
    });
    EXPECT_EQ(before.get_future().get(), 1);
    server->Stop();
    server->Start();
    restarted.set_value();
    EXPECT_EQ(after.get_future().get(), 1);
    worker.join();
    EXPECT_EQ(Count(*conn), 1); // the main thread's connection mends itself too
}

} // namespace
