// The connection: connection strings, dialects, statements with parameters, transactions, the
// statement cache and the worker threads' own connections.
#include "tests/platform/TestDbFixture.h"

#include "platform/db/USqlText.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <thread>

// ---- connection strings (no database needed) -----------------------------------------------------------

TEST(ConnectionString, JetProviderNamesTheSqliteFile)
{
    // The leading blank and the blanks after the semicolons are part of the test: keys must be
    // found without them, and the path must come out without them.
    const TConnectionParams p = TADOConnection::ParseConnectionString(QStringLiteral(
        " Provider=Microsoft.Jet.OLEDB.4.0; Data Source=/opt/vexo/dulv.mdb; Persist Security Info=False"));
    EXPECT_EQ(p.dialect, TSqlDialect::Sqlite);
    EXPECT_EQ(p.file, QStringLiteral("/opt/vexo/dulv.mdb"));
}

TEST(ConnectionString, SqlServerProviderNamesThePostgresServer)
{
    // Port 0 means that none was given, and an empty host means the local machine. The sources
    // cover a port after a colon or a comma, an instance name after a backslash, which is dropped,
    // and both "(local)" and "." for the local machine.
    struct Case {
        const char *text;
        const char *host;
        int port;
        const char *user;
        const char *password;
        bool integrated;
    } cases[] = {
        {"Provider=SQLOLEDB.1;Password=pw;Persist Security Info=True;User ID=sa;Initial Catalog=TesmoraDULV;"
         "Data Source=db.example;Network Library=dbmssocn",
         "db.example", 0, "sa", "pw", false},
        {"Provider=SQLOLEDB.1;Password=pw;User ID=sa;Initial Catalog=TesmoraDULV;Data Source=10.0.0.5:6543", "10.0.0.5",
         6543, "sa", "pw", false},
        {"Provider=SQLOLEDB.1;Password=pw;User ID=sa;Initial Catalog=TesmoraDULV;Data Source=10.0.0.5,1433", "10.0.0.5",
         1433, "sa", "pw", false},
        {"Provider=SQLOLEDB.1;Password=pw;User ID=sa;Initial Catalog=TesmoraDULV;Data Source=srv\\SQLEXPRESS", "srv", 0,
         "sa", "pw", false},
        // Windows login: the local user over the local socket (a peer login).
        {"Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=TesmoraDULV;"
         "Data Source=(local)",
         "", 0, "", "", true},
        {"Provider=SQLOLEDB.1;Integrated Security=SSPI;Initial Catalog=TesmoraDULV;Data Source=.:5433", "", 5433, "",
         "", true},
        {"Provider=SQLOLEDB.1;Integrated Security=SSPI;Initial Catalog=TesmoraDULV;Data Source=dbhost", "dbhost", 0, "",
         "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const TConnectionParams p = TADOConnection::ParseConnectionString(QString::fromUtf8(c.text));
        EXPECT_EQ(p.dialect, TSqlDialect::Postgres);
        EXPECT_EQ(p.database, QStringLiteral("TesmoraDULV"));
        EXPECT_EQ(p.host, QString::fromUtf8(c.host));
        EXPECT_EQ(p.port, c.port);
        EXPECT_EQ(p.user, QString::fromUtf8(c.user));
        EXPECT_EQ(p.password, QString::fromUtf8(c.password));
        EXPECT_EQ(p.integratedSecurity, c.integrated);
    }
}

TEST(ConnectionString, UnknownProviderAndMissingPartsAreRefused)
{
    EXPECT_THROW(TADOConnection::ParseConnectionString(QStringLiteral("Provider=MSDASQL;Data Source=x")),
                 EDatabaseError);
    // An empty string names no provider and is refused, and so is a server string without Initial
    // Catalog, since there would be no database to open.
    EXPECT_THROW(TADOConnection::ParseConnectionString(QString()), EDatabaseError);
    EXPECT_THROW(TADOConnection::ParseConnectionString(QStringLiteral("Provider=SQLOLEDB.1;Data Source=x")),
                 EDatabaseError);
    TADOConnection c;
    // A connection without a string counts as SQLite. Setting the string alone changes the
    // dialect; nothing is opened here.
    EXPECT_EQ(c.Dialect(), TSqlDialect::Sqlite);
    c.SetConnectionString(QStringLiteral("Provider=SQLOLEDB.1;Initial Catalog=a;Data Source=b"));
    EXPECT_TRUE(c.IsPostgres());
}

TEST(SqlText, ParametersOutsideLiteralsCommentsAndCasts)
{
    // A repeated name is listed once, but on SQLite every place gets its own "?", so the first
    // case has two names and three marks. PostgreSQL gets numbered marks. Colons stay untouched in
    // strings, quoted or bracketed names, comments, "::" casts and dollar-quoted bodies; in
    // E'\':no' the backslash keeps the string open past the inner quote.
    struct Case {
        const char *sql;
        TSqlDialect dialect;
        const char *names;  // distinct names joined by ','
        const char *driver; // the driver text
    } cases[] = {
        {"select * from t where a = :a and b = :B or c = :a", TSqlDialect::Sqlite, "a,B",
         "select * from t where a = ? and b = ? or c = ?"},
        {"select ':x' || \":y\" from t where a = :a -- :c\n and [z:w] = 1 /* :d */", TSqlDialect::Sqlite, "a",
         "select ':x' || \":y\" from t where a = ? -- :c\n and [z:w] = 1 /* :d */"},
        {"select a::text, '12:30' from t where b = :b and c = E'\\':no'", TSqlDialect::Postgres, "b",
         "select a::text, '12:30' from t where b = $1 and c = E'\\':no'"},
        {"create function f() returns int as $$ begin return :x; end $$ language plpgsql", TSqlDialect::Postgres, "",
         "create function f() returns int as $$ begin return :x; end $$ language plpgsql"},
        {"update t set n = :名称 where id=:id", TSqlDialect::Postgres, "名称,id", "update t set n = $1 where id=$2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        const sqltext::ParsedSql p = sqltext::ParseParams(QString::fromUtf8(c.sql), c.dialect);
        EXPECT_EQ(p.names.join(QLatin1Char(',')), QString::fromUtf8(c.names));
        EXPECT_EQ(sqltext::ToDriverSql(p, c.dialect), QString::fromUtf8(c.driver));
    }
}

TEST(SqlText, StatementsSplitAtTopLevelSemicolons)
{
    // Semicolons in the default text, in the comment and in the trigger body do not split. The
    // part between two semicolons that holds just blanks is dropped, which leaves three: the
    // table, the trigger and the insert.
    const QStringList parts = sqltext::SplitStatements(
        QStringLiteral("create table a(x text default ';'); -- c;\n"
                       "create trigger tr after insert on a begin insert into b values(1); delete from c; end;\n"
                       " ; insert into a values('x;y')"),
        TSqlDialect::Sqlite);
    ASSERT_EQ(parts.size(), 3);
    // A comment stays with the statement that follows it.
    EXPECT_TRUE(parts.at(1).startsWith(QLatin1String("-- c;\ncreate trigger")));
    EXPECT_TRUE(parts.at(1).endsWith(QLatin1String("end")));
    EXPECT_EQ(parts.at(2), QStringLiteral("insert into a values('x;y')"));
}

TEST(SqlText, FinalOrderByIsDroppedOnlyWhereTheOrderCannotMatter)
{
    struct Case {
        const char *sql;
        const char *expected; // nullptr: unchanged
    };
    // The order stays where LIMIT or OFFSET makes it decide which rows come, where FOR UPDATE
    // follows, and where it holds a parameter: cutting off $2 would leave a bound value without a
    // place. An "order by" inside parentheses, a literal, a quoted name or a comment is not the
    // final one.
    const Case cases[] = {
        {"select * from Room where State >= 0 order by RoomNum", "select * from Room where State >= 0 "},
        {"select * from Room ORDER\n  BY RoomNum desc, Level", "select * from Room "},
        {"select a, count(*) over (order by a) from t", nullptr},
        {"select * from t order by a limit 10", nullptr},
        {"select * from t order by a offset 5", nullptr},
        {"select * from t order by a for update", nullptr},
        {"select * from t where n = $1 order by case when a = $2 then 0 else 1 end", nullptr},
        {"select * from t where n = ? order by a", "select * from t where n = ? "},
        {"select * from t order by a = ?", nullptr},
        {"select x from (select x from t order by x limit 3) s", nullptr},
        {"select * from t where note = 'order by x'", nullptr},
        {"select \"order\" by_col from t -- order by x", nullptr},
        {"select a from t union select b from u order by 1", "select a from t union select b from u "},
        {"select * from t order by a /* newest first */", "select * from t "},
    };
    for (const Case &c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        const QString expected = c.expected ? QString::fromUtf8(c.expected) : sql;
        EXPECT_EQ(sqltext::WithoutFinalOrderBy(sql, TSqlDialect::Postgres), expected) << c.sql;
    }
}

TEST(DeclaredTypes, MapToFieldKinds)
{
    // Only character types with a length give a size; elsewhere it is 0. The digits matter for
    // numeric as well: numeric(19,4) is a currency, numeric(10,2) a float.
    struct Case {
        const char *declared;
        TFieldType type;
        int size;
    } cases[] = {
        {"datetime", ftDateTime, 0},
        {"timestamp(0) without time zone", ftDateTime, 0},
        {"money", ftCurrency, 0},
        {"currency", ftCurrency, 0},
        {"numeric(19,4)", ftCurrency, 0},
        {"numeric(10,2)", ftFloat, 0},
        {"bit", ftBoolean, 0},
        {"boolean", ftBoolean, 0},
        {"int", ftInteger, 0},
        {"integer", ftInteger, 0},
        {"bigint", ftLargeint, 0},
        {"smallint", ftSmallint, 0},
        {"real", ftFloat, 0},
        {"double precision", ftFloat, 0},
        {"text", ftString, 0},
        {"citext", ftString, 0},
        {"varchar(20)", ftString, 20},
        {"character varying(30)", ftString, 30},
        {"nchar(4)", ftString, 4},
        {"memo", ftMemo, 0},
        {"ntext", ftMemo, 0},
        {"blob", ftBlob, 0},
        {"bytea", ftBlob, 0},
        {"date", ftDate, 0},
        {"time without time zone", ftTime, 0},
        {"", ftUnknown, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.declared);
        // Starts at -1 so that an expected 0 shows the function really wrote the size, even for a
        // type without a length.
        int size = -1;
        EXPECT_EQ(FieldTypeFromDeclared(QString::fromUtf8(c.declared), &size), c.type);
        EXPECT_EQ(size, c.size);
    }
}

// ---- on both databases -----------------------------------------------------------------------------------

class Connection : public DbTest {};
// The tests below run once per database, with conn already open when the body starts.
VEXO_DB_SUITE(Connection);

TEST_P(Connection, DialectFollowsTheProvider)
{
    EXPECT_TRUE(conn->Connected());
    EXPECT_EQ(conn->Dialect(), Pg() ? TSqlDialect::Postgres : TSqlDialect::Sqlite);
    EXPECT_EQ(conn->IsPostgres(), Pg());
}

TEST_P(Connection, ExecuteBindsNamedParametersOncePerName)
{
    // PostgreSQL has no type called datetime, so the word is exchanged for timestamp(0), which
    // keeps whole seconds like the value bound below.
    Exec(QStringLiteral("CREATE TABLE t (a int, b int, s varchar(20), d datetime)")
             .replace(QLatin1String("datetime"), Pg() ? QLatin1String("timestamp(0)") : QLatin1String("datetime")));
    TParameters p;
    // One parameter serves both :v and :V, and "S" serves :s, because names match whatever their
    // case. The text value holds a colon and quotes to show that bound values are not searched for
    // parameters.
    p.CreateParameter(QStringLiteral("v"), ftInteger)->Value = 7;
    p.CreateParameter(QStringLiteral("S"), ftString)->Value = QStringLiteral("a:b 'x'");
    p.CreateParameter(QStringLiteral("d"), ftDateTime)->Value = QDateTime(QDate(2024, 3, 5), QTime(6, 7, 8));
    EXPECT_EQ(conn->Execute(QStringLiteral("INSERT INTO t (a, b, s, d) VALUES (:v, :V, :s, :d)"), &p), 1);
    // Clear makes the value NULL. The list still holds S and d, which the next statement does not
    // mention; parameters left over are no error.
    p.ParamByName(QStringLiteral("v"))->Clear();
    EXPECT_EQ(conn->Execute(QStringLiteral("INSERT INTO t (a, b, s) VALUES (:v, 2, ':not_a_param')"), &p), 1);

    TADOQuery q(conn.get());
    // The first row has b = 7 and the second b = 2, so descending order brings them back in the
    // order they were written.
    q.SQL.SetText(QStringLiteral("SELECT a, b, s, d FROM t ORDER BY b DESC"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("A"))->AsInteger(), 7);
    EXPECT_EQ(q.FieldByName(QStringLiteral("b"))->AsInteger(), 7);
    EXPECT_EQ(q.FieldByName(QStringLiteral("S"))->AsString(), QStringLiteral("a:b 'x'"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("d"))->AsDateTime(), QDateTime(QDate(2024, 3, 5), QTime(6, 7, 8)));
    q.Next();
    EXPECT_TRUE(q.FieldByName(QStringLiteral("a"))->IsNull());
    EXPECT_EQ(q.FieldByName(QStringLiteral("s"))->AsString(), QStringLiteral(":not_a_param"));

    // The storage form of a date-time on SQLite is "yyyy-MM-dd HH:mm:ss" text.
    if (!Pg()) {
        TADOQuery raw(conn.get());
        // In SQLite an expression has no declared type, so joining d with an empty text shows the
        // stored characters and not a converted date.
        raw.SQL.SetText(QStringLiteral("SELECT typeof(d) AS k, d || '' AS txt FROM t WHERE d IS NOT NULL"));
        raw.Open();
        EXPECT_EQ(raw.FieldByName(QStringLiteral("k"))->AsString(), QStringLiteral("text"));
        EXPECT_EQ(raw.FieldByName(QStringLiteral("txt"))->AsString(), QStringLiteral("2024-03-05 06:07:08"));
    }
    EXPECT_EQ(conn->Execute(QStringLiteral("UPDATE t SET b = b + 1")), 2);
}

TEST_P(Connection, CommandsReportTheRowsTheyAffected)
{
    CreateGuests();
    AddGuests({QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cid")});
    TADOCommand cmd(conn.get());
    cmd.SetCommandText(QStringLiteral("update Guest set Room = :room where Room >= :from"));
    // Setting the text has already created the parameters, one per name, so they can be filled
    // without being declared.
    ASSERT_EQ(cmd.Parameters.Count(), 2);
    cmd.Parameters.ParamByName(QStringLiteral("room"))->SetAsInteger(1);
    cmd.Parameters.ParamByName(QStringLiteral("FROM"))->SetAsInteger(102);
    // The rooms are 101, 102 and 103, so two rows match. Both now have room 1, which is what the
    // delete further down removes, leaving one guest.
    EXPECT_EQ(cmd.Execute(), 2);
    EXPECT_EQ(cmd.RowsAffected, 2);

    TADOQuery q(conn.get());
    q.SQL.Clear();
    q.SQL.Add(QStringLiteral("delete from Guest"));
    // The statement is built line by line, and its parameter can be found as soon as the line
    // naming it has been added.
    q.SQL.Add(QStringLiteral(" where Room = :r"));
    q.Parameters.ParamByName(QStringLiteral("r"))->Value = 1;
    EXPECT_EQ(q.ExecSQL(), 2);
    EXPECT_EQ(CountRows(QStringLiteral("Guest")), 1);
}

TEST_P(Connection, CastsAndLiteralsAreNotParameters)
{
    TADOQuery q(conn.get());
    // "::" casts are PostgreSQL's; SQLite takes CAST.
    q.SQL.SetText(Sql(QStringLiteral("SELECT CAST(:n AS int) + 1 AS x, '1:2' AS y -- :z"),
                      QStringLiteral("SELECT :n::int + 1 AS x, '1:2'::text AS y -- :z")));
    // Only :n counts. The cast, the '1:2' text and the :z in the comment are skipped.
    ASSERT_EQ(q.Parameters.Count(), 1);
    // The value is given as text, and the cast in the statement turns it into a number: 41 + 1 =
    // 42.
    q.Parameters.ParamByName(QStringLiteral("n"))->Value = QStringLiteral("41");
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("x"))->AsInteger(), 42);
    EXPECT_EQ(q.FieldByName(QStringLiteral("y"))->AsString(), QStringLiteral("1:2"));
}

TEST_P(Connection, ErrorsCarryTheDatabaseMessage)
{
    try {
        Exec(QStringLiteral("SELECT * FROM no_such_table"));
        // Without this line the test would pass when no error is thrown at all.
        FAIL() << "expected an error";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("no_such_table"))) << e.what();
    }
    TParameters none;
    // A name in the statement that the list does not hold is an error, not a silent NULL.
    EXPECT_THROW(conn->Execute(QStringLiteral("SELECT :missing"), &none), EDatabaseError);
}

TEST_P(Connection, TransactionsCommitRollBackAndNest)
{
    Exec(QStringLiteral("CREATE TABLE t (a int)"));
    EXPECT_FALSE(conn->InTransaction());
    // BeginTrans returns the depth. The second call sets a save point, so the rollback takes back
    // row 2 alone and leaves the outer transaction open; the commit then keeps row 1, and the
    // count is 1.
    EXPECT_EQ(conn->BeginTrans(), 1);
    Exec(QStringLiteral("INSERT INTO t VALUES (1)"));
    EXPECT_EQ(conn->BeginTrans(), 2);
    Exec(QStringLiteral("INSERT INTO t VALUES (2)"));
    conn->RollbackTrans(); // back to the save point
    EXPECT_TRUE(conn->InTransaction());
    conn->CommitTrans();
    EXPECT_FALSE(conn->InTransaction());
    EXPECT_EQ(CountRows(QStringLiteral("t")), 1);

    conn->BeginTrans();
    Exec(QStringLiteral("INSERT INTO t VALUES (3)"));
    conn->RollbackTrans();
    EXPECT_EQ(CountRows(QStringLiteral("t")), 1);
    // A commit needs an open transaction; the rollback above ended the last one.
    EXPECT_THROW(conn->CommitTrans(), EDatabaseError);
}

TEST_P(Connection, CommitAfterAFailedStatementIsNotReportedAsSuccess)
{
    Exec(QStringLiteral("CREATE TABLE t (a int PRIMARY KEY)"));
    conn->BeginTrans();
    Exec(QStringLiteral("INSERT INTO t VALUES (1)"));
    // The duplicate key fails in the middle of the transaction. SQLite undoes just that statement,
    // so the commit keeps the first row; PostgreSQL gives up the whole transaction, and the table
    // ends empty.
    EXPECT_THROW(Exec(QStringLiteral("INSERT INTO t VALUES (1)")), EDatabaseError);
    if (Pg()) {
        // The server abandoned the transaction: the commit says so instead of pretending.
        EXPECT_THROW(conn->CommitTrans(), EDatabaseError);
        // The failed commit still ends the transaction, so the caller has no rollback left to do.
        EXPECT_FALSE(conn->InTransaction());
        EXPECT_EQ(CountRows(QStringLiteral("t")), 0);
    } else {
        conn->CommitTrans();
        EXPECT_EQ(CountRows(QStringLiteral("t")), 1);
    }
}

TEST_P(Connection, RepeatedStatementsReuseOnePreparedStatement)
{
    Exec(QStringLiteral("CREATE TABLE t (a int, b varchar(10))"));
    TParameters p;
    // The pointers are kept for the whole loop, so each round changes just the values while the
    // statement text stays the same. That same text is what lets the prepared statement be found
    // again.
    TParameter *a = p.CreateParameter(QStringLiteral("a"), ftInteger);
    TParameter *b = p.CreateParameter(QStringLiteral("b"), ftString);
    // Read after the table was created, so that statement is not part of the difference.
    const int before = conn->PrepareCount();
    conn->BeginTrans();
    for (int i = 0; i < 500; ++i) {
        a->Value = i;
        b->Value = QString::number(i * 2);
        conn->Execute(QStringLiteral("INSERT INTO t (a, b) VALUES (:a, :b)"), &p);
    }
    conn->CommitTrans();
    EXPECT_EQ(conn->PrepareCount() - before, 1);
    EXPECT_EQ(CountRows(QStringLiteral("t")), 500);
}

TEST_P(Connection, WorkerThreadsGetTheirOwnConnection)
{
    CreateGuests();
    AddGuests({QStringLiteral("Ann")});
    int seen = -1;
    QString error;
    // Errors have to be caught inside the thread, because an exception leaving it would end the
    // program. The worker writes seen and error, and the main thread reads them after join, so no
    // lock is needed.
    std::thread worker([&] {
        try {
            TADOConnection *own = conn->ForCurrentThread();
            if (own == conn.get())
                throw Exception(QStringLiteral("the worker got the main thread's connection"));
            // A data set on the program's connection works on the thread's own one.
            TADOQuery q(conn.get());
            q.SQL.SetText(QStringLiteral("SELECT COUNT(*) AS n FROM Guest"));
            q.Open();
            seen = q.FieldByName(QStringLiteral("n"))->AsInteger();
            q.Close();
            TParameters p;
            p.CreateParameter(QStringLiteral("n"), ftString)->Value = QStringLiteral("Bob");
            conn->Execute(QStringLiteral("INSERT INTO Guest (Name) VALUES (:n)"), &p);
        } catch (const Exception &e) {
            error = e.Message();
        }
        // Runs on the worker itself and after the catch, so its connection is released on failure
        // too. The query was destroyed at the end of the try block, before its connection goes.
        TADOConnection::ReleaseThreadConnections();
    });
    worker.join();
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(seen, 1);
    // Ann and Bob: the main connection sees the worker's row, so the insert was committed.
    EXPECT_EQ(CountRows(QStringLiteral("Guest")), 2);
}

TEST_P(Connection, CloseClosesTheDataSetsAndReopensOnDemand)
{
    CreateGuests();
    AddGuests({QStringLiteral("Ann")});
    TADOQuery q(conn.get());
    q.SQL.SetText(QStringLiteral("SELECT * FROM Guest"));
    q.Open();
    int beforeConnect = 0;
    // Set after the first connect, so the counter sees just the reopening that q.Open causes
    // further down.
    conn->BeforeConnect = [&](TADOConnection *) { ++beforeConnect; };
    conn->Close();
    EXPECT_FALSE(q.Active());
    q.Open(); // the connection opens again for the first data set that needs it
    EXPECT_TRUE(conn->Connected());
    EXPECT_EQ(beforeConnect, 1);
    EXPECT_EQ(q.RecordCount(), 1);
}

TEST(DbConnectionErrors, MissingSqliteFileIsAnErrorUnlessCreationIsAsked)
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/dulv.mdb");
    // Declared after dir, so the connection is closed before the directory and the database file
    // in it are removed.
    TADOConnection c(
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Persist Security Info=False").arg(file));
    try {
        c.Open();
        FAIL() << "expected an error";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains(file)) << e.what();
    }
    // The failed opening must not leave an empty file behind, as the next attempt would take it
    // for a database.
    EXPECT_FALSE(QFileInfo::exists(file));
    // The same connection object is used again, so a failed Open can be repeated once the setting
    // has changed.
    c.CreateDatabaseIfMissing = true;
    c.Open();
    EXPECT_TRUE(QFileInfo::exists(file));
    // The file is in WAL mode.
    TADOQuery q(&c);
    q.SQL.SetText(QStringLiteral("PRAGMA journal_mode"));
    q.Open();
    EXPECT_EQ(q.Fields()[0]->AsString().toLower(), QStringLiteral("wal"));
}

TEST(PgConnectionErrors, FailureTextNamesTheDatabaseButNeverThePassword)
{
    VEXO_REQUIRE_PG(pg);
    // A text that would not turn up in a message by chance, so finding it there could only mean
    // that the password was copied from the connection string.
    const QString secret = QStringLiteral("Secret-Pw-4711");
    TADOConnection c(QStringLiteral("Provider=SQLOLEDB.1;Password=%1;Persist Security Info=True;User ID=%2;"
                                    "Initial Catalog=vexo_no_such_db;Data Source=%3,%4")
                         .arg(secret, pg.user, pg.host)
                         .arg(pg.port));
    try {
        c.Open();
        FAIL() << "expected an error";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("vexo_no_such_db"))) << e.what();
        EXPECT_FALSE(e.Message().contains(secret)) << e.what();
    }
    EXPECT_FALSE(c.Connected());
}

TEST(PgConnectionErrors, IntegratedSecurityLogsInAsTheLocalUser)
{
    VEXO_REQUIRE_PG(pg);
    vexotest::PgScratchDatabase db(pg);
    QString osUser = qEnvironmentVariable("USER");
    // USER may be missing from the environment; the name of the home directory then stands in for
    // it.
    if (osUser.isEmpty())
        osUser = QDir::home().dirName();
    {
        // The throw-away server trusts local logins; the local user needs a role of its name.
        TADOConnection admin(vexotest::PgConnectionString(db));
        TParameters p;
        p.CreateParameter(QStringLiteral("u"), ftString)->Value = osUser;
        TADOQuery q(&admin);
        // Roles belong to the whole server and not to one database, so an earlier run may have
        // left this one even though the scratch database is new.
        q.SQL.SetText(QStringLiteral("SELECT COUNT(*) AS n FROM pg_roles WHERE rolname = :u"));
        q.Parameters.ParamByName(QStringLiteral("u"))->Value = osUser;
        q.Open();
        if (q.FieldByName(QStringLiteral("n"))->AsInteger() == 0) {
            try {
                // A role name is an identifier and cannot be bound as a parameter, so it goes in
                // between quotes with any quotes of its own removed. The replace changes osUser
                // itself, so the check at the end compares with the name the role really got.
                admin.Execute(
                    QStringLiteral("CREATE ROLE \"%1\" LOGIN").arg(osUser.replace(QLatin1Char('"'), QString())));
            } catch (const EDatabaseError &) {
                // Another test program made it meanwhile.
            }
        }
    }
    // The string has no user and no password; the server must take the login from the local user,
    // which current_user then confirms.
    TADOConnection c(QStringLiteral("Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;"
                                    "Initial Catalog=%1;Data Source=%2,%3")
                         .arg(db.Name(), pg.host)
                         .arg(pg.port));
    c.Open();
    TADOQuery q(&c);
    q.SQL.SetText(QStringLiteral("SELECT current_user AS u"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("u"))->AsString(), osUser);
}
