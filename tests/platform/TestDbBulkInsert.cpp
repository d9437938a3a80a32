// The bulk statement: values of every kind written row after row through one statement, NULLs, byte
// strings and texts of every kind of character included, on SQLite (its own interface) and PostgreSQL (a
// prepared query), and the connection settings held only for the bulk work.
#include "tests/platform/TestDbFixture.h"

#include "platform/db/UqvBulkInsert.h"

#include <QSqlQuery>
#include <sqlite3.h>

// Rows go in through the bulk statement and are read back by other means, so an error in binding
// cannot hide behind the same error in reading.
class BulkInsert : public DbTest {
protected:
    // One text per row, in the order of the ids.
    QStringList Column(const QString &expression)
    {
        QSqlQuery q(conn->Database());
        // The expression goes into the statement as SQL, which lets a test ask for the stored type
        // or the hex digits. A NULL would come out as an empty string, so expressions over columns
        // that may be NULL must make it visible themselves.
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
    // The length has to be given, since the text starts with a zero byte and would otherwise count
    // as empty.
    const QByteArray zeros("\0\x01\0\xff", 4);
    // Two expected texts are needed because each database describes a stored value in its own way.
    struct Case {
        const char *name;
        std::function<void(TqvBulkStatement &)> bind; // binds parameters 1 and 2 (Photo, Room)
        const char *sqlite;                           // typeof(Photo):quote(Photo)|typeof(Room)
        const char *pg;                               // Photo in hex or NULL|Room or NULL
    };
    // The order matters: one statement writes all the rows, so the row of NULLs right after a row
    // of values shows that nothing bound earlier stays behind. NULL comes from BindNull alone; an
    // empty byte string, even one without data, is stored with length 0.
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
             // Two characters of three UTF-8 bytes each, E785A7 and E78987, so the length is 6
             // bytes and not 2.
             s.BindBytes(1, QByteArrayView("照片", 6));
             s.BindInt(2, 103);
         },
         "blob:X'E785A7E78987'|integer", "e785a7e78987|103"},
    };
    QStringList expected;
    {
        // The inner block ends the statement before the rows are read back. Parameters count from
        // 0: the name is bound in the loop, the other two by the case.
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
    // On PostgreSQL joining anything with NULL gives NULL, so both parts need coalesce, and Room
    // is cast to text to go with the word 'NULL'. On SQLite typeof and quote already return text
    // for a NULL.
    const QStringList got = Pg()
                                ? Column(QStringLiteral("coalesce(encode(Photo, 'hex'), 'NULL') || '|' || "
                                                        "coalesce(cast(Room as varchar(10)), 'NULL')"))
                                : Column(QStringLiteral("typeof(Photo) || ':' || quote(Photo) || '|' || typeof(Room)"));
    // Checked first because the loop indexes got by the number of cases.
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
    // The row written last has the highest id, so it is the last entry. The expected texts differ
    // in the boolean alone: SQLite stores 1, so 0.5 and 1 join to "0.51", while PostgreSQL writes
    // "true".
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
    // Asks on the same connection, since SQLite keeps cache_size per connection and another one
    // would not show the change.
    const auto pragma = [&](const char *name) {
        QSqlQuery q(conn->Database());
        EXPECT_TRUE(q.exec(QStringLiteral("PRAGMA %1").arg(QLatin1String(name))));
        EXPECT_TRUE(q.next());
        return q.value(0).toLongLong();
    };
    const qint64 cache = pragma("cache_size");
    {
        TqvBulkSettings bulk(conn.get(), 64, 0);
        // A negative cache_size is an amount in KiB, so 64 MiB reads as -65536. The old value
        // returns when bulk goes out of scope, and it is compared with the value read before, not
        // with a fixed default.
        EXPECT_EQ(pragma("cache_size"), -64 * 1024);
    }
    EXPECT_EQ(pragma("cache_size"), cache);
}

TEST_P(BulkInsert, TextsLandAsTheyWereWhateverTheirCharacters)
{
    // The ids are handed out in order of insertion, so sorting by Id lines the rows up with the
    // cases. The longest text is 12 * 8 = 96 characters and fits the column A.
    Exec(Sql(QStringLiteral("CREATE TABLE T (Id INTEGER PRIMARY KEY AUTOINCREMENT, A varchar(100), B text)"),
             QStringLiteral("CREATE TABLE T (Id serial PRIMARY KEY, A varchar(100), B text)")));
    const QString pair = QString::fromUtf16(u"\U0001F4DE"); // a character outside the basic plane
    struct Case {
        QString text;
        QString stored;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("8001"), QStringLiteral("8001")},
        {QString::fromUtf8("北京市"), QString::fromUtf8("北京市")},
        {QString::fromUtf8("Café ü ß"), QString::fromUtf8("Café ü ß")},
        {QString::fromUtf8("话单") + pair + QStringLiteral("x"),
         QString::fromUtf8("话单") + pair + QStringLiteral("x")},
        {QString(), QString()},
        {QStringLiteral(""), QString()},
        {QStringLiteral("a long text ").repeated(8), QStringLiteral("a long text ").repeated(8)},
        {QStringLiteral("z"), QStringLiteral("z")}, // shorter than the row before: nothing of it left over
    };
    {
        TqvBulkStatement st(conn.get(), QStringLiteral("insert into T (A, B) values (?, ?)"));
        conn->BeginTrans();
        for (const Case &c : cases) {
            st.BindText(0, c.text);
            // Two UTF-16 units, not two characters. In the case with the pair the first two units
            // are plain characters, so the cut does not split the pair.
            st.BindText(1, QStringView(c.text).left(2));
            st.Exec();
        }
        conn->CommitTrans();
    }
    TADOQuery q(conn.get());
    q.SQL.SetText(QStringLiteral("SELECT A, B FROM T ORDER BY Id"));
    q.Open();
    for (const Case &c : cases) {
        ASSERT_FALSE(q.Eof());
        EXPECT_EQ(q.FieldByName(QStringLiteral("A"))->AsString(), c.stored) << c.text.toStdString();
        // Needed besides the comparison above, because a null and an empty QString compare equal.
        EXPECT_FALSE(q.FieldByName(QStringLiteral("A"))->IsNull()) << "a null text is stored as ''";
        EXPECT_EQ(q.FieldByName(QStringLiteral("B"))->AsString(), QStringView(c.stored).left(2).toString());
        q.Next();
    }
    EXPECT_TRUE(q.Eof());
    if (!Pg()) {
        // Stored as text, and a lone half of a pair as the replacement character.
        TqvBulkStatement st(conn.get(), QStringLiteral("insert into T (A, B) values (?, ?)"));
        // A high half before b and a low half at the end: neither has its partner next to it, so
        // each becomes one U+FFFD and the length stays 4. The array has no closing zero, so the
        // views are given their lengths.
        const char16_t lone[] = {u'a', char16_t(0xD83D), u'b', char16_t(0xDCDE)};
        st.BindText(0, QStringView(lone, 4));
        st.BindText(1, QStringView(lone, 2));
        st.Exec();
        TADOQuery t(conn.get());
        // Descending by Id puts the row just written first, so no move is needed before reading
        // it.
        t.SQL.SetText(QStringLiteral("SELECT A, B, typeof(A) AS ta, length(A) AS la FROM T ORDER BY Id DESC"));
        t.Open();
        EXPECT_EQ(t.FieldByName(QStringLiteral("A"))->AsString(), QString::fromUtf16(u"a\uFFFDb\uFFFD"));
        EXPECT_EQ(t.FieldByName(QStringLiteral("B"))->AsString(), QString::fromUtf16(u"a\uFFFD"));
        EXPECT_EQ(t.FieldByName(QStringLiteral("ta"))->AsString(), QStringLiteral("text"));
        EXPECT_EQ(t.FieldByName(QStringLiteral("la"))->AsInteger(), 4);
    }
}

VEXO_DB_SUITE(BulkInsert);
