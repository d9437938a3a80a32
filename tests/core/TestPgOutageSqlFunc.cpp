// The statement executor under a lost server connection (suites PgOutage…, run alone by ctest).
#include "core/Uqvsqlfunc.h"
#include "platform/db/UADOConnection.h"
#include "tests/support/VexoTestSupport.h"

#include <gtest/gtest.h>

TEST(PgOutageSqlFunc, ReadsGoOnAfterARestartAndAWriteDuringTheOutageIsReportedPlainly)
{
    VEXO_REQUIRE_PG(pg);
    // The server handle lets the test stop and start PostgreSQL itself, so the connection is lost
    // for real.
    VEXO_REQUIRE_PG_CONTROL(server);
    auto db = std::make_unique<vexotest::PgScratchDatabase>(pg);
    auto conn = std::make_unique<TADOConnection>(vexotest::PgConnectionString(*db));
    TqvSqlFunc sql(conn.get());
    sql.ExecSql(QStringLiteral("create table Stay (Id int primary key, Room text)"));
    sql.ExecSql(QStringLiteral("insert into Stay values (1, '101')"));

    server->Stop();
    TqvSqlParams params;
    params.Add(QStringLiteral("id"), 2).Add(QStringLiteral("room"), QStringLiteral("102"));
    try {
        sql.ExecSql(QStringLiteral("insert into Stay values (:id, :room)"), params);
        ADD_FAILURE() << "no failure";
    } catch (const EConnectionLost &e) {
        // Plain words, no statement text, the reason last.
        EXPECT_FALSE(e.Message().contains(QStringLiteral("Error occured"))) << e.Message().toStdString();
        EXPECT_FALSE(e.Message().contains(QStringLiteral("insert"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("没有完成"))) << e.Message().toStdString();
    }
    server->Start();
    // The count is still 1: the failed insert left no row and was not replayed after the restart.
    EXPECT_EQ(sql.QueryInt(QStringLiteral("select count(*) from Stay")), 1);
    // No statement runs between this stop and start, so the loss first shows at the next query,
    // which must still succeed.
    server->Stop();
    server->Start();
    EXPECT_EQ(sql.QueryInt(QStringLiteral("select count(*) from Stay")), 1);
    // Id is the primary key, so this insert would fail as a duplicate had the earlier one reached
    // the table.
    sql.ExecSql(QStringLiteral("insert into Stay values (:id, :room)"), params);
    EXPECT_EQ(sql.QueryInt(QStringLiteral("select count(*) from Stay")), 2);
    // The connection goes before the scratch database, since PostgreSQL refuses a plain DROP
    // DATABASE while sessions are connected.
    conn.reset();
    db.reset();
}
