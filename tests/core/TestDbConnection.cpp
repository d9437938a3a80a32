// The connection module: the clock, compaction, a damaged database file, display texts, data-set helpers.
#include "core/UCompactDatabase.h"
#include "tests/core/TestDbCoreFixture.h"

#include "platform/db/UDbFormat.h"

#include <QFile>

// Checks the connection module on both back ends, then the embedded file and the display helpers
// on SQLite alone. The DbConnection cases get a fresh account set and `dm` from CoreDbTest; those
// that need tables call Upgrade() first, because the fixture's SetUp stops before building the
// schema. The later suites do without that fixture: one puts its own file in the program folder,
// another opens a scratch database with a single table T, and the last case builds a TdmConnect
// directly.
class DbConnection : public CoreDbTest {};

TEST_P(DbConnection, TheClockIsTheServersInServerModeElseTheWorkstations)
{
    const QDateTime fixed(QDate(2001, 2, 3), QTime(4, 5, 6));
    vexotest::FixedClock clock(fixed);
    const QDateTime now = dm->GetServerTime();
    // The two clocks are kept decades apart, so a wrong source cannot pass: the pinned 2001 time
    // would miss the real time by far more than the 60 seconds allowed for drift between server
    // and workstation.
    if (Pg())
        EXPECT_LT(qAbs(now.secsTo(QDateTime::currentDateTime())), 60);
    else
        EXPECT_EQ(now, fixed);
}

TEST_P(DbConnection, CompactionKeepsTheData)
{
    Upgrade();
    g_SqlFunc->ExecSql("insert into BuMenSheZhi (BuMenName) values ('前台')");
    dm->CompactDatabase();
    EXPECT_EQ(Count("BuMenSheZhi"), 1);
    // In server mode compaction has to raise while a transaction is open. The transaction is still
    // open after the exception, so the case ends it itself.
    if (Pg()) {
        dm->ADOConnection->BeginTrans();
        EXPECT_THROW(dm->CompactDatabase(), Exception);
        dm->ADOConnection->RollbackTrans();
    }
}

TEST_P(DbConnection, AnAccountSetIsCurrentWithItsName)
{
    Upgrade();
    if (Pg()) {
        // The fixture registers the set as "测试"; the name read back carries the suffix "帐套".
        EXPECT_EQ(g_DbAccount.AccountName, QStringLiteral("测试帐套"));
        EXPECT_EQ(dm->ADOConnection->DatabaseName(), account->Name());
    } else {
        EXPECT_EQ(g_DbAccount.AccountName, QStringLiteral("默认帐套"));
        EXPECT_EQ(g_DbAccount.DataBaseName, QStringLiteral("dulv.mdb"));
    }
}

// The scoped transaction on the module's connection: kept by Commit, rolled back by every other way out of its
// scope, a save point inside another, and never raising from its destructor.
TEST_P(DbConnection, AScopedTransactionKeepsOnlyWhatWasCommittedAndNests)
{
    Upgrade();
    TADOConnection *conn = dm->ADOConnection.get();
    const auto add = [](const char *name) {
        TqvSqlParams p;
        p.Add(QStringLiteral("name"), QString::fromUtf8(name));
        g_SqlFunc->ExecSql(QStringLiteral("insert into BuMenSheZhi (BuMenName) values (:name)"), p);
    };
    // The query has no order, so the names are sorted here, and the expected list below is sorted
    // the same way before the two are compared.
    const auto names = [] {
        QStringList list;
        g_SqlFunc->QueryStrings(QStringLiteral("select BuMenName from BuMenSheZhi"), QStringLiteral("BuMenName"), list);
        list.sort();
        return list;
    };
    {
        TqvTransaction t;
        add("前台");
        t.Commit();
    }
    // Leaves the scope by a plain return, so only the destructor of `t` can undo the insert.
    const auto earlyReturn = [&](bool nothingToKeep) {
        TqvTransaction t;
        add("早退");
        if (nothingToKeep)
            return; // rolled back
        t.Commit();
    };
    earlyReturn(true);
    EXPECT_THROW(
        {
            TqvTransaction t;
            add("失败");
            throw Exception(QStringLiteral("work"));
        },
        Exception);
    // QvTransaction runs the function in a scope of its own: an exception undoes the insert and
    // still reaches the caller, while a normal return commits, as the "财务" insert further down
    // relies on.
    EXPECT_THROW(QvTransaction([&] {
                     add("函数");
                     throw Exception(QStringLiteral("work"));
                 }),
                 Exception);
    // Three abandoned inserts (早退, 失败, 函数) are gone; only the committed first one is left.
    EXPECT_EQ(names(), QStringList{QStringLiteral("前台")});
    EXPECT_FALSE(conn->InTransaction());

    // Nested: an inner scope rolled back leaves the outer's work; an outer rolled back takes the inner's with it.
    {
        TqvTransaction outer;
        add("客房");
        {
            // Level 2 is a save point within the outer transaction. This scope ends without
            // Commit, so "餐厅" is dropped while "客房", added at level 1, stays.
            TqvTransaction inner;
            EXPECT_EQ(conn->TransactionLevel(), 2);
            add("餐厅");
        }
        QvTransaction([&] { add("财务"); });
        outer.Commit();
    }
    {
        TqvTransaction outer;
        TqvTransaction inner(conn);
        add("保安");
        // An inner Commit only hands the work to the outer scope; the outer Rollback then takes
        // "保安" away too.
        inner.Commit();
        outer.Rollback();
        // Checked before the scope closes: Rollback itself ends the transaction, and the
        // destructors that follow have nothing left to undo.
        EXPECT_FALSE(conn->InTransaction());
    }
    QStringList kept{QStringLiteral("前台"), QStringLiteral("客房"), QStringLiteral("财务")};
    kept.sort();
    EXPECT_EQ(names(), kept);

    // A rollback that fails (its save point released behind its back) is dropped by the destructor; the
    // outer scope ends as well and the connection is out of every transaction afterwards.
    EXPECT_NO_THROW({
        TqvTransaction outer;
        {
            TqvTransaction inner;
            add("丢失");
            g_SqlFunc->ExecSql(QStringLiteral("release savepoint vexo_sp_1"));
        }
        EXPECT_EQ(conn->TransactionLevel(), 1);
    });
    EXPECT_FALSE(conn->InTransaction());
    // Releasing the save point merged "丢失" into the outer transaction, which was never committed,
    // so the count is still the three kept names.
    EXPECT_EQ(names().size(), 3);
}

VEXO_CORE_DB_SUITE(DbConnection);

// --- The embedded database file ----------------------------------------------------------------------

class DbEmbeddedFile : public ::testing::Test {
protected:
    vexotest::TempFolders folders;
    PromptScope prompts;
};

TEST_F(DbEmbeddedFile, ADamagedFileIsReportedByNameAndLeftAsItWas)
{
    // The file must be in place before TdmConnect is built. SQLite notices a bad header only when
    // it first reads the file, hence the TableExists call as the trigger.
    const QString file = qvfolders::InProgramFolder("dulv.mdb");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray junk(8192, 'x');
    f.write(junk);
    f.close();
    TdmConnect dm;
    try {
        dm.TableExists("Users");
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(file)) << e.what();
    }
    // Read again through a new handle: the failed open must not have repaired, truncated or
    // replaced the user's file.
    QFile check(file);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), junk);
    EXPECT_THROW(CompactDatabaseFile(file), Exception);
}

TEST_F(DbEmbeddedFile, CompactionAsksFirstAndNamesAMissingFile)
{
    const QString missing = qvfolders::InProgramFolder("none.mdb");
    // The first call is declined and returns false without complaining about the file; the second
    // is confirmed and only then raises.
    prompts.prompt->answers = {false, true};
    EXPECT_FALSE(CompactAccessDatabase(missing, QString()));
    try {
        CompactAccessDatabase(missing, QString());
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(missing)) << e.what();
    }
    // SQLite creates a missing file when it opens one by default, so this makes sure that no empty
    // database was left behind.
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_EQ(prompts.prompt->questions.front(), QStringLiteral("确认要进行数据库优化吗?"));
}

// --- Display texts and data-set helpers -------------------------------------------------------------------

class DbDisplayTexts : public ::testing::Test {
protected:
    // The query is set up but not opened, so each case can insert its rows first. Ordering by Id
    // returns them in insertion order.
    void SetUp() override
    {
        conn = std::make_unique<TADOConnection>(db.ConnectionString());
        conn->Execute("create table T (Id INTEGER PRIMARY KEY AUTOINCREMENT, Money money, N int, B bit, D datetime)");
        q = std::make_unique<TADOQuery>(conn.get());
        q->SQL.SetText("select * from T order by Id");
    }
    // Calls the field's handler directly for the current row, so OnGetText must be assigned
    // beforehand. `display` true asks for the text shown, false for the text offered for editing.
    QString Text(const char *field, bool display)
    {
        QString text;
        TField *f = q->FieldByName(field);
        f->OnGetText(f, text, display);
        return text;
    }
    // Members are destroyed in reverse order: the query goes before its connection, and the
    // connection before the database file.
    vexotest::SqliteTempDatabase db;
    std::unique_ptr<TADOConnection> conn;
    std::unique_ptr<TADOQuery> q;
};

TEST_F(DbDisplayTexts, MoneyIntegersFlagsAndDatesShowAsThePartsOfTheProgram)
{
    struct Row {
        const char *values;
        const char *money, *moneyEdit, *n, *b, *d;
    };
    // Edge cases: zero money shows blank but edits as 0.00, and a zero integer shows blank.
    // Midnight drops the time, 1899-12-30 shows the time only, and 1900-01-01 is blank only at
    // exactly midnight; at 08:00 it shows in full.
    const Row rows[] = {
        {"1234567.5, 12, 1, '2021-05-06 07:08:09'", "￥1,234,567.50", "1234567.50", "12", "√", "2021-05-06 07:08:09"},
        {"0, 0, 0, '1900-01-01 00:00:00'", "", "0.00", "", "×", ""},
        {"-2, 3, 0, '2021-05-06 00:00:00'", "-￥2.00", "-2.00", "3", "×", "2021-05-06"},
        {"1, 1, 1, '1899-12-30 12:00:00'", "￥1.00", "1.00", "1", "√", "12:00:00"},
        {"1, 1, 1, '1900-01-01 08:00:00'", "￥1.00", "1.00", "1", "√", "1900-01-01 08:00:00"},
    };
    for (const Row &r : rows)
        conn->Execute(QStringLiteral("insert into T (Money, N, B, D) values (%1)").arg(QString::fromUtf8(r.values)));
    q->Open();
    q->FieldByName("Money")->OnGetText = &TdmConnect::CurrencyGetText;
    q->FieldByName("N")->OnGetText = &TdmConnect::IntegerGetText;
    q->FieldByName("B")->OnGetText = &TdmConnect::BooleanGetText;
    q->FieldByName("D")->OnGetText = &TdmConnect::DateTimeGetText;
    // The cursor moves in step with the table of rows, which holds only because the query sorts by
    // Id.
    for (const Row &r : rows) {
        EXPECT_EQ(Text("Money", true), QString::fromUtf8(r.money)) << r.values;
        EXPECT_EQ(Text("Money", false), QString::fromUtf8(r.moneyEdit)) << r.values;
        EXPECT_EQ(Text("N", true), QString::fromUtf8(r.n)) << r.values;
        EXPECT_EQ(Text("B", true), QString::fromUtf8(r.b)) << r.values;
        EXPECT_EQ(Text("B", false), QString()) << r.values;
        EXPECT_EQ(Text("D", true), QString::fromUtf8(r.d)) << r.values;
        q->Next();
    }
    q->First();
    EXPECT_EQ(Text("N", false), QStringLiteral("12"));
    EXPECT_EQ(q->FieldByName("Money")->Alignment(), taRightJustify);
    EXPECT_EQ(q->FieldByName("B")->Alignment(), taCenter);
}

TEST_F(DbDisplayTexts, SearchableColumnsAreDescribedByTheirFields)
{
    q->Open();
    q->FieldByName("Money")->SetDisplayLabel(QStringLiteral("金额"));
    TqvStrItems<TQvCXField> list;
    AddCXField(q->FieldByName("Money"), list);
    AddCXField(q->FieldByName("D"), list);
    ASSERT_EQ(list.Count(), 2);
    // The list is searched by display label, not by field name: "金额" finds the Money column.
    EXPECT_EQ(list.IndexOf(QStringLiteral("金额")), 0);
    EXPECT_EQ(list.GetItem(0)->FieldName, QStringLiteral("Money"));
    EXPECT_EQ(list.GetItem(0)->DisplayLabel, QStringLiteral("金额"));
    EXPECT_EQ(list.GetItem(1)->DataType, ftDateTime);
}

TEST_F(DbDisplayTexts, HelpersRefreshAndKeepTheRow)
{
    EXPECT_TRUE(IsDataSetEmpty(nullptr));
    EXPECT_TRUE(IsDataSetEmpty(q.get()));
    for (int i = 1; i <= 3; ++i)
        conn->Execute(QStringLiteral("insert into T (N) values (%1)").arg(i));
    EXPECT_TRUE(IsDataSetEmpty(q.get())); // closed, though it has rows
    q->Open();
    EXPECT_FALSE(IsDataSetEmpty(q.get()));
    q->Next();
    TDataSource source(q.get());
    EXPECT_EQ(DataSetOf(&source), q.get());
    EXPECT_EQ(DataSetOf(nullptr), nullptr);
    // Written through the connection, so the open query sees 20 only after the refresh, which must
    // also stay on the second row.
    conn->Execute("update T set N = 20 where N = 2");
    RefreshDataSource(&source, false);
    EXPECT_EQ(q->FieldByName("N")->AsInteger(), 20);
    q->Next();
    // The cursor is now on the third row; a refresh that jumped back to the start would read 1
    // instead of 3.
    RefreshDataSet(q.get());
    EXPECT_EQ(q->FieldByName("N")->AsInteger(), 3);
    TBookmark mark;
    EXPECT_THROW(SaveBookmark(q.get(), nullptr), Exception);
    SaveBookmark(q.get(), &mark);
    q->First();
    RestoreBookmark(q.get(), &mark);
    EXPECT_EQ(q->FieldByName("N")->AsInteger(), 3);
    CloseDataSource(&source);
    EXPECT_FALSE(q->Active());
    // The auto-increment field is found only while the data set is open, so the same query gives
    // null here and Id after Open().
    EXPECT_EQ(FindAutoIncField(q.get()), nullptr);
    q->Open();
    ASSERT_NE(FindAutoIncField(q.get()), nullptr);
    EXPECT_EQ(FindAutoIncField(q.get())->FieldName(), QStringLiteral("Id"));
}

TEST(Connection, TempFilesAndFolders)
{
    vexotest::TempFolders folders;
    TdmConnect dm;
    EXPECT_TRUE(TdmConnect::GetTempDir().endsWith('/'));
    const QString a = dm.MakeTempFileName("bak");
    const QString b = dm.MakeTempFileName("bak");
    EXPECT_NE(a, b);
    EXPECT_TRUE(QFileInfo(a).fileName().startsWith("bak"));
    // The name is reserved by creating the file, so the caller has to remove it, as the case does
    // below.
    EXPECT_TRUE(QFile::exists(a));
    QFile::remove(a);
    QFile::remove(b);
    // Constructing a TdmConnect also makes it the one the global dmConnect points to.
    EXPECT_EQ(dmConnect, &dm);
}
