// Texts through the bulk statement land as the data-set layer writes them: every kind of character, the
// empty and the null text, and one statement's parameters bound again from row to row.
#include "tests/platform/TestDbFixture.h"

#include "platform/db/UqvBulkInsert.h"

namespace {

class BulkText : public DbTest {};

TEST_P(BulkText, TextsLandAsTheyWereWhateverTheirCharacters)
{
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
        EXPECT_FALSE(q.FieldByName(QStringLiteral("A"))->IsNull()) << "a null text is stored as ''";
        EXPECT_EQ(q.FieldByName(QStringLiteral("B"))->AsString(), QStringView(c.stored).left(2).toString());
        q.Next();
    }
    EXPECT_TRUE(q.Eof());
    if (!Pg()) {
        // Stored as text, and a lone half of a pair as the replacement character.
        TqvBulkStatement st(conn.get(), QStringLiteral("insert into T (A, B) values (?, ?)"));
        const char16_t lone[] = {u'a', char16_t(0xD83D), u'b', char16_t(0xDCDE)};
        st.BindText(0, QStringView(lone, 4));
        st.BindText(1, QStringView(lone, 2));
        st.Exec();
        TADOQuery t(conn.get());
        t.SQL.SetText(QStringLiteral("SELECT A, B, typeof(A) AS ta, length(A) AS la FROM T ORDER BY Id DESC"));
        t.Open();
        EXPECT_EQ(t.FieldByName(QStringLiteral("A"))->AsString(), QString::fromUtf16(u"a\uFFFDb\uFFFD"));
        EXPECT_EQ(t.FieldByName(QStringLiteral("B"))->AsString(), QString::fromUtf16(u"a\uFFFD"));
        EXPECT_EQ(t.FieldByName(QStringLiteral("ta"))->AsString(), QStringLiteral("text"));
        EXPECT_EQ(t.FieldByName(QStringLiteral("la"))->AsInteger(), 4);
    }
}

} // namespace

VEXO_DB_SUITE(BulkText);
