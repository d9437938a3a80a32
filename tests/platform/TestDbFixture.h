/*
 * Gives a database test an open connection to a new database and takes both away afterwards. SetUp
 * makes the SQLite file or the PostgreSQL database that GetParam asks for, keeps its connection
 * string and opens conn on it; the helpers and the tests then work through conn. Whatever differs
 * between the back ends is chosen with Pg or Sql. A suite derives from DbTest and is registered
 * with VEXO_DB_SUITE, which runs its tests once for each back end.
 */
#pragma once
// The fixture of the data-set layer's tests: each test runs once on a fresh SQLite file ("Db/…") and
// once on a scratch PostgreSQL database ("Pg/…", skipped without a server, failed under CI).
#include "platform/db/UADODataSet.h"
#include "tests/support/VexoTestSupport.h"

#include <gtest/gtest.h>
#include <memory>

enum class Backend { Sqlite, Postgres };

inline std::string BackendName(const ::testing::TestParamInfo<Backend> &info)
{
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

class DbTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        // A skip returns from here before conn is made, so an override that calls this SetUp must
        // ask IsSkipped before it touches conn.
        if (GetParam() == Backend::Postgres) {
            VEXO_REQUIRE_PG(pg);
            m_pg = std::make_unique<vexotest::PgScratchDatabase>(pg);
            m_connectionString = vexotest::PgConnectionString(*m_pg);
        } else {
            m_sqlite = std::make_unique<vexotest::SqliteTempDatabase>();
            m_connectionString = m_sqlite->ConnectionString();
        }
        conn = std::make_unique<TADOConnection>(m_connectionString);
        conn->Open();
        if (Pg())
            conn->Execute(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"));
    }

    void TearDown() override
    {
        // The connection goes first, so that the file or scratch database is no longer in use when
        // its owner goes. At most one of the two owners is set; resetting an empty one does
        // nothing.
        conn.reset();
        m_pg.reset();
        m_sqlite.reset();
    }

    bool Pg() const { return GetParam() == Backend::Postgres; }
    const QString &ConnectionString() const { return m_connectionString; }
    // The SQLite or the PostgreSQL form of a statement.
    QString Sql(const QString &sqlite, const QString &postgres) const { return Pg() ? postgres : sqlite; }
    void Exec(const QString &sql) { conn->Execute(sql); }

    // The guests table with a column of every kind.
    void CreateGuests()
    {
        Exec(Sql(QStringLiteral("CREATE TABLE Guest (Id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                "Name varchar(20) COLLATE NOCASE NOT NULL, Room int, Price money, Rate real, "
                                "VIP bit, Arrive datetime, Note text, Photo blob)"),
                 QStringLiteral("CREATE TABLE Guest (Id serial PRIMARY KEY, Name citext NOT NULL, Room int, "
                                "Price numeric(19,4), Rate float8, VIP boolean, Arrive timestamp(0), Note text, "
                                "Photo bytea)")));
    }

    // Inserts guests named by the list, rooms 101, 102, …
    void AddGuests(const QStringList &names)
    {
        // Numbering starts again at 101 on each call, so a second call repeats the rooms of the
        // first.
        int room = 101;
        for (const QString &name : names) {
            TParameters p;
            p.CreateParameter(QStringLiteral("Name"), ftString)->Value = name;
            p.CreateParameter(QStringLiteral("Room"), ftInteger)->Value = room++;
            conn->Execute(QStringLiteral("INSERT INTO Guest (Name, Room) VALUES (:Name, :Room)"), &p);
        }
    }

    int CountRows(const QString &table)
    {
        TADOQuery q(conn.get());
        // A table name cannot be a bound parameter, so it is joined into the text. COUNT without
        // GROUP BY gives one row even for an empty table, so the field can be read without asking
        // Eof.
        q.SQL.SetText(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table);
        q.Open();
        return q.Fields()[0]->AsInteger();
    }

    std::unique_ptr<TADOConnection> conn;

private:
    std::unique_ptr<vexotest::PgScratchDatabase> m_pg;
    std::unique_ptr<vexotest::SqliteTempDatabase> m_sqlite;
    QString m_connectionString;
};

#define VEXO_DB_SUITE(Suite)                                                                                           \
    INSTANTIATE_TEST_SUITE_P(Db, Suite, ::testing::Values(Backend::Sqlite), BackendName);                              \
    INSTANTIATE_TEST_SUITE_P(Pg, Suite, ::testing::Values(Backend::Postgres), BackendName)
