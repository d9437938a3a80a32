// A text column holds what its script declares, on both back ends: the lengths read from the SQLite scripts'
// "varchar(n)" serve the PostgreSQL columns declared citext; a data set refuses to post, and a statement
// refuses to write from a parameter, a text longer than its column holds, before anything is written.
#include "platform/db/UDeclaredLengths.h"
#include "tests/platform/TestDbFixture.h"

namespace {

// The lengths of the test's own table in place of the scripts' while the test runs.
class DeclaredLengthsScope {
public:
    // The lengths are set through a free function and hold beyond this object, for whatever code
    // looks them up until the destructor runs.
    explicit DeclaredLengthsScope(dblength::TDeclaredLengths lengths)
    {
        dblength::SetDeclaredLengths(std::move(lengths));
    }
    // Sets an empty map, not the lengths that were there before, so scopes must not be nested: the
    // end of the inner one would take away the lengths of the outer.
    ~DeclaredLengthsScope() { dblength::SetDeclaredLengths({}); }
    // A copy would clear the lengths at its own end while the first object still needs them.
    DeclaredLengthsScope(const DeclaredLengthsScope &) = delete;
    DeclaredLengthsScope &operator=(const DeclaredLengthsScope &) = delete;
};

// The default character takes three bytes in UTF-8 but counts as one character. Chars(20) is 60
// bytes and must still fit varchar(20), so a limit counted in bytes would fail these tests.
QString Chars(int n, QChar c = QChar(0x540D)) // 名
{
    return QString(n, c);
}

} // namespace

TEST(DeclaredLengths, ScriptsGiveTheLengthsOfTheirTextColumns)
{
    // The script mixes what a parser may trip over: keywords in either case, blanks inside
    // "NVARCHAR ( 100 )", a comma within a quoted default and within numeric(19,4), a constraint
    // at the end of the column list, and an index that names a table and column again.
    const dblength::TDeclaredLengths lengths = dblength::ParseDeclaredLengths(QStringLiteral(
        "CREATE TABLE JzStyle (\n"
        "    Id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
        "    JzStyle varchar(50) COLLATE NOCASE NOT NULL,\n"
        "    BZeroYingBu bit DEFAULT 1\n"
        ")\n"
        "go\n"
        "CREATE UNIQUE INDEX UX_JzStyle_JzStyle ON JzStyle (JzStyle)\n"
        "go\n"
        "create table Vender (Id INTEGER PRIMARY KEY, VenderName NVARCHAR ( 100 ), Price numeric(19,4),\n"
        "    Code char(8) DEFAULT 'a,b', StrMemo text COLLATE NOCASE, Note memo, CONSTRAINT u UNIQUE (Code, Price))"));
    struct Case {
        const char *table;
        const char *column;
        int length;
    };
    const Case cases[] = {
        {"jzstyle", "jzstyle", 50},    {"vender", "vendername", 100}, {"vender", "code", 8},
        {"vender", "price", 0},        {"vender", "strmemo", 0},      {"vender", "note", 0},
        {"jzstyle", "bzeroyingbu", 0},
    };
    // Tables and columns are looked up in lower case. A length of 0 means none was declared, and a
    // missing table or column gives 0 too, so "price" shows that the 19 of numeric(19,4) is not
    // taken for a text length.
    for (const Case &c : cases)
        EXPECT_EQ(lengths.value(c.table).value(c.column, 0), c.length) << c.table << "." << c.column;
    // Two tables, so the CREATE INDEX statement and the "go" lines added no entry of their own.
    EXPECT_EQ(lengths.size(), 2);
}

TEST(DeclaredLengths, StatementsNameTheColumnsTheyWriteFromParameters)
{
    struct Case {
        const char *sql;
        const char *targets; // "table.column=param" separated by blanks
    };
    // A parameter is listed only where it goes unchanged into a column. In the third case
    // upper(:x) is left out because a function stands between, the quoted 'where, 1' neither ends
    // nor splits the SET list, and :d is only compared, which leaves "T.c=c". INSERT pairs columns
    // with values by position, for each row of VALUES and for a SELECT list alike; "select *" has
    // no positions to pair.
    const Case cases[] = {
        {" insert into UserGroup (UserGroup, StrMemo) values (:UserGroup, :StrMemo) ",
         "UserGroup.UserGroup=UserGroup UserGroup.StrMemo=StrMemo"},
        {" Update JzStyle set JzStyle = :JzStyle , BZeroYingBu = :B where Id = :Id",
         "JzStyle.JzStyle=JzStyle JzStyle.BZeroYingBu=B"},
        {"update T set a = upper(:x), b = 'where, 1', c = :c WHERE d = :d", "T.c=c"},
        {"insert into T (a, b, c) values (:a, coalesce(:b, 'x,y'), 3)", "T.a=a"},
        {"insert into T (a, b) select a, b from U where c = :c", ""},
        {" insert into T ( a, b ) values( :a, 'x' ) returning Id ", "T.a=a"},
        {"insert into T (a, b) values (:a, (select max(b) from U)) returning (Id)", "T.a=a"},
        {"insert into T (a, b) values (:a1, :b1), (:a2, :b2)", "T.a=a1 T.b=b1 T.a=a2 T.b=b2"},
        {"insert into G (name, phone, user) select :name, PhoneNum, UserName from U where x = :x", "G.name=name"},
        {"insert into G (a, b) select distinct :a, b from U", "G.a=a"},
        {"insert into G (a, b) select * from U", ""},
        {"update T set a = :a where b = :b returning Id", "T.a=a"},
        {"update T set a = :a from U where T.id = U.id", "T.a=a"},
        {"delete from T where a = :a", ""},
        {"select a from T where b = :b", ""},
    };
    for (const Case &c : cases) {
        QStringList found;
        // The targets are joined in the order they are returned, so the expected text fixes their
        // order as well as their content.
        for (const sqltext::ParamTarget &t : sqltext::ParamTargets(QString::fromUtf8(c.sql)))
            found << t.table + '.' + t.column + '=' + t.param;
        EXPECT_EQ(found.join(' ').toStdString(), c.targets) << c.sql;
    }
}

class TextLengths : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip in the base SetUp returns only from that function. Without this check the Exec
        // below would go through a null conn.
        if (IsSkipped())
            return;
        // Declared as the scripts declare a name: a length on SQLite, citext without one on PostgreSQL.
        Exec(Sql(QStringLiteral("CREATE TABLE Probe (Id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                "Name varchar(20) COLLATE NOCASE, Code varchar(4) COLLATE NOCASE, Note text)"),
                 QStringLiteral("CREATE TABLE Probe (Id serial PRIMARY KEY, Name citext, Code citext, Note citext)")));
    }
    // As a member it is in force from the making of the fixture, before SetUp creates the table,
    // until after TearDown. The keys are lower case, and Note has no entry because it has no
    // length.
    DeclaredLengthsScope lengths{dblength::TDeclaredLengths{
        {QStringLiteral("probe"), {{QStringLiteral("name"), 20}, {QStringLiteral("code"), 4}}}}};

    // Reads through a query of its own, so the result shows what is stored and not what the data
    // set under test holds in memory. The order by Id gives the names as they were inserted.
    QStringList Names()
    {
        TADOQuery q(conn.get());
        q.SQL.SetText(QStringLiteral("select Name from Probe order by Id"));
        q.Open();
        QStringList out;
        for (q.First(); !q.Eof(); q.Next())
            out << q.Fields()[0]->AsString();
        return out;
    }
};
VEXO_DB_SUITE(TextLengths);

TEST_P(TextLengths, FieldsKnowTheLengthOfTheirColumn)
{
    // The PostgreSQL column is a plain citext, so there the 20 can come only from the declared
    // lengths. A size or limit of 0 stands for no limit, both for Note and for the integer Id.
    const TTableInfo info = conn->TableInfo(QStringLiteral("Probe"));
    ASSERT_TRUE(info.Find(QStringLiteral("Name")));
    EXPECT_EQ(info.Find(QStringLiteral("Name"))->size, 20);
    EXPECT_EQ(info.Find(QStringLiteral("Note"))->size, 0);

    TADOQuery q(conn.get());
    q.SQL.SetText(QStringLiteral("select * from Probe"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("Name"))->TextLimit(), 20);
    EXPECT_EQ(q.FieldByName(QStringLiteral("Code"))->TextLimit(), 4);
    EXPECT_EQ(q.FieldByName(QStringLiteral("Note"))->TextLimit(), 0);
    EXPECT_EQ(q.FieldByName(QStringLiteral("Id"))->TextLimit(), 0);
}

TEST_P(TextLengths, APostOfATextLongerThanItsColumnIsRefusedAndNothingIsWritten)
{
    TADOQuery q(conn.get());
    q.SQL.SetText(QStringLiteral("select * from Probe order by Id"));
    q.Open();
    // The label is set to differ from the column name: the message for the user must show the
    // label, while FieldName in the exception still names the column.
    q.FieldByName(QStringLiteral("Name"))->SetDisplayLabel(QStringLiteral("名称"));

    q.Append();
    q.FieldByName(QStringLiteral("Name"))->SetAsString(Chars(21));
    // Caught by hand instead of with EXPECT_THROW, because the fields and the message of the
    // exception are checked too.
    try {
        q.Post();
        FAIL() << "a name of 21 characters was posted";
    } catch (const EFieldTooLong &e) {
        EXPECT_EQ(e.FieldName.toLower(), QStringLiteral("name")); // PostgreSQL folds the names
        EXPECT_EQ(e.Size, 20);
        EXPECT_EQ(e.Message(), QStringLiteral("\"名称\" 最多只能有 20 个字符，这里有 21 个。"));
    }
    EXPECT_EQ(q.State(), dsInsert); // kept for correction
    // The refused row is corrected and posted without a second Append. Twenty characters is
    // exactly the limit and passes.
    q.FieldByName(QStringLiteral("Name"))->SetAsString(Chars(20));
    q.FieldByName(QStringLiteral("Note"))->SetAsString(Chars(500)); // text: no length
    q.Post();
    EXPECT_EQ(Names(), QStringList{Chars(20)});

    // A name stored longer before its column kept a length stays as it is while the row is edited; it
    // is refused once it is changed and still too long.
    Exec(QStringLiteral("insert into Probe (Name) values ('%1')").arg(Chars(30, 'x'))); // as an older program did
    // The long name was written as a literal in the statement, not from a parameter, and so was
    // not refused. The row did not come through this data set, hence the reopening; Last lands on
    // it because the query orders by Id.
    q.Close();
    q.Open();
    q.Last();
    ASSERT_EQ(q.FieldByName(QStringLiteral("Name"))->AsString(), Chars(30, 'x'));
    // Only Note changes, so this post succeeds although Name still holds 30 characters against a
    // limit of 20.
    q.Edit();
    q.FieldByName(QStringLiteral("Note"))->SetAsString(QStringLiteral("备注"));
    q.Post();
    q.Edit();
    // Shorter than the stored 30 is not enough: 29 is still over 20, and the field has now been
    // changed.
    q.FieldByName(QStringLiteral("Name"))->SetAsString(Chars(29, 'x'));
    EXPECT_THROW(q.Post(), EFieldTooLong);
    // The refused edit is still pending after the exception; Cancel drops it, and the stored name
    // keeps its 30 characters.
    q.Cancel();
    EXPECT_EQ(Names(), (QStringList{Chars(20), Chars(30, 'x')}));
}

TEST_P(TextLengths, AStatementRefusesAParameterLongerThanItsColumnBeforeItRuns)
{
    // Whichever way a statement runs: as a command, or as a query that gives back the new key.
    enum class TRun { Command, Query };
    struct Case {
        TRun run;
        const char *sql;
        QString name;
        QString code;
        const char *refused; // the column named by the refusal; null: written
    };
    // The cases share one table and depend on their order. The first writes the row with Code
    // 'abcd' that the later SELECT and UPDATE statements look for, the refused ones must leave it
    // alone, and the last renames it to 19 characters. The lengths lie on both sides of the
    // limits: 20 and 21 for Name, 4 and 5 for Code.
    const std::vector<Case> cases{
        {TRun::Command, "insert into Probe (Name, Code) values (:Name, :Code)", Chars(20), QStringLiteral("abcd"),
         nullptr},
        {TRun::Command, "insert into Probe (Name, Code) values (:Name, :Code)", Chars(21), QStringLiteral("a"), "Name"},
        {TRun::Command, "insert into Probe (Name, Code) values (:Name, :Code)", Chars(3), QStringLiteral("abcde"),
         "Code"},
        {TRun::Query, "insert into Probe (Name, Code) values (:Name, :Code) returning Id", Chars(300),
         QStringLiteral("a"), "Name"},
        {TRun::Query, "insert into Probe (Name, Code) select :Name, :Code returning Id", Chars(5),
         QStringLiteral("abcdef"), "Code"},
        {TRun::Command, "insert into Probe (Name, Code) select :Name, Code from Probe where Code = 'abcd'", Chars(21),
         QStringLiteral("a"), "Name"},
        {TRun::Command, " Update Probe set Name = :Name , Code = :Code where Code = 'abcd'", Chars(21),
         QStringLiteral("b"), "Name"},
        {TRun::Query, " Update Probe set Name = :Name where Code = :Code returning Id", Chars(21),
         QStringLiteral("abcd"), "Name"},
        {TRun::Command, " Update Probe set Name = :Name , Code = :Code where Code = 'abcd'", Chars(19),
         QStringLiteral("b"), nullptr},
    };
    for (const Case &c : cases) {
        const QStringList before = Names();
        // Both parameters are made for every case, even where the statement names only :Name.
        TParameters p;
        p.CreateParameter(QStringLiteral("Name"), ftString)->Value = c.name;
        p.CreateParameter(QStringLiteral("Code"), ftString)->Value = c.code;
        try {
            if (c.run == TRun::Command) {
                conn->Execute(QString::fromUtf8(c.sql), &p);
            } else {
                TADOQuery q(conn.get());
                q.SQL.SetText(QString::fromUtf8(c.sql));
                q.Parameters.ParamByName(QStringLiteral("Name"))->Value = c.name;
                q.Parameters.ParamByName(QStringLiteral("Code"))->Value = c.code;
                q.Open();
            }
            // Reached only when nothing was thrown, so a case that expects a refusal fails here.
            EXPECT_EQ(c.refused, nullptr) << c.sql;
        } catch (const EFieldTooLong &e) {
            ASSERT_NE(c.refused, nullptr) << c.sql;
            EXPECT_EQ(e.FieldName.toLower(), QString::fromLatin1(c.refused).toLower()) << c.sql;
            EXPECT_EQ(e.Table.toLower(), QStringLiteral("probe")) << c.sql;
            // The exception reports the length of the offending text, not the limit: 21 for the
            // second case, 5 for the third.
            EXPECT_EQ(e.Length,
                      TextCharacters(QString::fromLatin1(c.refused) == QLatin1String("Name") ? c.name : c.code))
                << c.sql;
            EXPECT_EQ(Names(), before) << c.sql; // nothing ran
        }
    }
    // One row is left, the first case's with the name from the last, so no refused INSERT added a
    // row.
    EXPECT_EQ(Names(), QStringList{Chars(19)});
}
