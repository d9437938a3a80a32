// The bulk statement: values of every kind written row after row through one statement, NULLs and byte
// strings included, on SQLite (its own interface) and PostgreSQL (a prepared query), and the connection
// settings held only for the bulk work.
#include "tests/platform/TestDbFixture.h"

#include "platform/db/UqvBulkInsert.h"

#include <QSqlQuery>
#include <sqlite3.h>

class BulkInsert : public DbTest {
protected:
    // One text per row, in the order of the ids.
    QStringList Column(const QString &expression)
    {
        QSqlQuery q(conn->Database());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT %1 FROM Guest ORDER BY Id").arg(expression)));
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
};

TEST_P(BulkInsert, NullsAndByteStringsLandAsBound)
{
    CreateGuests();
    const QByteArray zeros("\0\x01\0\xff", 4);
    struct Case {
        const char *name;
        std::function<void(TqvBulkStatement &)> bind; // binds parameters 1 and 2 (Photo, Room)
        const char *sqlite;                           // typeof(Photo):quote(Photo)|typeof(Room)
        const char *pg;                               // Photo in hex or NULL|Room or NULL
    };
    const std::vector<Case> cases{
        {"bytes with zero bytes",
         [&](TqvBulkStatement &s) {
             s.BindBytes(1, zeros);
             s.BindInt(2, 101);
         },
         "blob:X'000100FF'|integer", "000100ff|101"},
        {"nulls after values",
         [](TqvBulkStatement &s) {
             s.BindNull(1);
             s.BindNull(2);
         },
         "null:NULL|null", "NULL|NULL"},
        {"empty bytes are no NULL",
         [](TqvBulkStatement &s) {
             s.BindBytes(1, QByteArray(""));
             s.BindInt(2, 102);
         },
         "blob:X''|integer", "|102"},
        {"a null byte string is empty too",
         [](TqvBulkStatement &s) {
             s.BindBytes(1, QByteArrayView());
             s.BindNull(2);
         },
         "blob:X''|null", "|NULL"},
        {"text bytes",
         [](TqvBulkStatement &s) {
             s.BindBytes(1, QByteArrayView("照片", 6));
             s.BindInt(2, 103);
         },
         "blob:X'E785A7E78987'|integer", "e785a7e78987|103"},
    };
    QStringList expected;
    {
        TqvBulkStatement ins(conn.get(), QStringLiteral("INSERT INTO Guest (Name, Photo, Room) VALUES (?, ?, ?)"));
        conn->BeginTrans();
        for (const Case &c : cases) {
            const QString name = QString::fromUtf8(c.name);
            ins.BindText(0, name);
            c.bind(ins);
            ins.Exec();
            expected << QString::fromUtf8(Pg() ? c.pg : c.sqlite);
        }
        conn->CommitTrans();
    }
    const QStringList got = Pg()
                                ? Column(QStringLiteral("coalesce(encode(Photo, 'hex'), 'NULL') || '|' || "
                                                        "coalesce(cast(Room as varchar(10)), 'NULL')"))
                                : Column(QStringLiteral("typeof(Photo) || ':' || quote(Photo) || '|' || typeof(Room)"));
    ASSERT_EQ(got.size(), static_cast<qsizetype>(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(got[i], expected[i]) << cases[i].name;
    // Every other kind next to a NULL in one row.
    {
        TqvBulkStatement ins(
            conn.get(),
            QStringLiteral("INSERT INTO Guest (Name, Room, Rate, VIP, Note, Photo) VALUES (?, ?, ?, ?, ?, ?)"));
        ins.BindText(0, u"王芳");
        ins.BindNull(1);
        ins.BindDouble(2, 0.5);
        ins.BindBool(3, true);
        ins.BindNull(4);
        ins.BindBytes(5, zeros);
        ins.Exec();
    }
    EXPECT_EQ(
        Column(Sql(QStringLiteral("Name || coalesce(Room, 'N') || Rate || VIP || coalesce(Note, 'N') || hex(Photo)"),
                   QStringLiteral("Name || coalesce(cast(Room as text), 'N') || cast(Rate as text) || "
                                  "cast(VIP as text) || coalesce(Note, 'N') || upper(encode(Photo, 'hex'))")))
            .last(),
        Pg() ? QStringLiteral("王芳N0.5trueN000100FF") : QStringLiteral("王芳N0.51N000100FF"));
}

TEST_P(BulkInsert, SettingsComeBackAfterTheBulkWork)
{
    sqlite3 *db = SqliteHandleOf(conn.get());
    if (Pg()) {
        EXPECT_EQ(db, nullptr);
        TqvBulkSettings bulk(conn.get()); // nothing to do on the server
        return;
    }
    ASSERT_NE(db, nullptr);
    const auto pragma = [&](const char *name) {
        QSqlQuery q(conn->Database());
        EXPECT_TRUE(q.exec(QStringLiteral("PRAGMA %1").arg(QLatin1String(name))));
        EXPECT_TRUE(q.next());
        return q.value(0).toLongLong();
    };
    const qint64 cache = pragma("cache_size");
    {
        TqvBulkSettings bulk(conn.get(), 64, 0);
        EXPECT_EQ(pragma("cache_size"), -64 * 1024);
    }
    EXPECT_EQ(pragma("cache_size"), cache);
}

VEXO_DB_SUITE(BulkInsert);
