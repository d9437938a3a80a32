// The statement executor: single values, text columns, parameters, error texts and worker threads.
#include "tests/core/TestDbCoreFixture.h"

#include <QSqlQuery>
#include <QThread>
#include <atomic>

// Runs the shared statement executor g_SqlFunc against the BuMenSheZhi table and checks what comes
// back: single values, trimmed text lists, bound parameters, error texts and the effect of calls
// from several threads. Rows enter through AddDepartments, and several expected values rely on the
// table starting empty with Ids counting from 1. Pg() selects the checks that differ between
// PostgreSQL and SQLite. The last two cases are plain tests that need no database, since they only
// fill lists and parameters in memory.
class DbSqlFunc : public CoreSchemaDbTest {
protected:
    // Inserts one row per name in list order, so with an empty table the first name gets Id 1, the
    // second Id 2.
    void AddDepartments(const QStringList &names)
    {
        for (const QString &name : names) {
            TqvSqlParams p;
            p.Add("BuMenName", name);
            g_SqlFunc->ExecSql("insert into BuMenSheZhi (BuMenName) values (:BuMenName)", p);
        }
    }
};

TEST_P(DbSqlFunc, SingleValuesOfEmptyResultsAreZero)
{
    // max() over an empty table still returns one row, holding NULL, while the next query returns
    // no row at all. Both must read as 0.
    EXPECT_EQ(g_SqlFunc->QueryInt(" select max(Id) as maxid from BuMenSheZhi "), 0);
    EXPECT_EQ(g_SqlFunc->QueryInt(" select Id from BuMenSheZhi "), 0);
    EXPECT_EQ(g_SqlFunc->QueryFloat(" select Id from BuMenSheZhi "), 0.0);
    AddDepartments({"前台", "客房部"});
    EXPECT_EQ(g_SqlFunc->QueryInt(" select max(Id) as maxid from BuMenSheZhi "), 2);
    EXPECT_EQ(g_SqlFunc->CountRows("BuMenSheZhi"), 2);
    // Two departments make this a result of two rows, each holding 2.5, and a single value is
    // still expected.
    EXPECT_DOUBLE_EQ(g_SqlFunc->QueryFloat(" select 2.5 as x from BuMenSheZhi "), 2.5);
}

TEST_P(DbSqlFunc, QueryStringsAppendsTrimmedTextsOfTheNamedColumn)
{
    AddDepartments({" 前台 ", "客房部"});
    QStringList list{"kept"};
    // The column is asked for in lower case although the select spells it BuMenName. The entry
    // already in the list must survive, and " 前台 " must arrive without its blanks.
    g_SqlFunc->QueryStrings("select BuMenName from BuMenSheZhi order by Id", "bumenname", list);
    EXPECT_EQ(list, QStringList({"kept", "前台", "客房部"}));
    // An unknown column adds nothing and raises nothing; the size stays 3.
    g_SqlFunc->QueryStrings("select BuMenName from BuMenSheZhi", "NoSuchColumn", list);
    EXPECT_EQ(list.size(), 3);
    g_SqlFunc->QueryStrings("select BuMenName from BuMenSheZhi where 1 = 0", "BuMenName", list);
    EXPECT_EQ(list.size(), 3);
}

TEST_P(DbSqlFunc, AParameterUsedTwiceTakesOneValueMatchedIgnoringCase)
{
    AddDepartments({"前台", "客房部"});
    TqvSqlParams p;
    p.Add("NAME", QStringLiteral("前台"));
    // The one value added as NAME has to fill both :name and :Name. If either stayed unbound, the
    // call would not return the single matching row.
    EXPECT_EQ(g_SqlFunc->QueryInt("select count(*) from BuMenSheZhi where BuMenName = :name or BuMenName = :Name", p),
              1);
    g_SqlFunc->ExecSql("update BuMenSheZhi set BuMenName = :name where BuMenName = :name", p);
}

TEST_P(DbSqlFunc, ErrorTextsNameTheStatementAndTheMissingParameter)
{
    TqvSqlParams p;
    p.Add("other", 1);
    try {
        // The list holds only "other", so :Id finds no value. The message must open with the
        // common heading and close with the name of the parameter that was not found.
        g_SqlFunc->ExecSql("delete from BuMenSheZhi where Id = :Id", p);
        // FAIL() records the failure and returns from the test; it throws nothing, so the catch
        // below does not swallow it.
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith("Error occured when executing sql sentence:\r\n")) << e.what();
        EXPECT_TRUE(e.Message().endsWith("ParamName: Id in sql not found.")) << e.what();
    }
    try {
        g_SqlFunc->ExecSql("update NoSuchTable set x = 1");
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(
            "Error occured when executing sql sentence:\r\nupdate NoSuchTable set x = 1\r\n\r\n"))
            << e.what();
    }
    EXPECT_THROW(g_SqlFunc->QueryInt("select count(*) from NoSuchTable"), EDatabaseError);
}

TEST_P(DbSqlFunc, TriggersNeedATable)
{
    try {
        g_SqlFunc->EnableTrigger("", "", false);
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("请指定 EnableTrigger()函数的表名称。 "));
    }
    // All of a table's own triggers off and on again (nothing to do on SQLite).
    g_SqlFunc->EnableTrigger("Users", "", false);
    g_SqlFunc->EnableTrigger("Users", "", true);
}

// Each worker thread works on a connection of its own: the connections differ by name and by their
// session (PostgreSQL: the server process; SQLite: the connection's last inserted row id, which is the
// thread's own last row, not another thread's).
TEST_P(DbSqlFunc, WorkerThreadsUseTheirOwnConnections)
{
    const bool pg = Pg();
    // Must be given the connection of the calling thread, because the query runs on it directly. A
    // failed query gives -1.
    auto sessionValue = [pg](TADOConnection *connection) {
        QSqlQuery q(connection->Database());
        if (!q.exec(pg ? QStringLiteral("select pg_backend_pid()") : QStringLiteral("select last_insert_rowid()")) ||
            !q.next())
            return qint64(-1);
        return q.value(0).toLongLong();
    };
    struct Seen {
        QString name;
        qint64 session = -1;
        // Starts at a different value than session, so a thread that never filled either field
        // cannot pass the SQLite equality check at the end.
        qint64 lastOwnId = -2;
    };
    std::atomic<int> failures{0};
    // Sized before any thread starts, so the elements never move. Each thread writes only its own
    // element, which needs no lock; the failure counter is shared and therefore atomic.
    std::vector<Seen> seen(3);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < 3; ++t) {
        // t is captured by value because the loop moves on before the threads run. The references
        // stay valid because the test waits for every thread before these locals go away.
        threads.push_back(std::unique_ptr<QThread>(QThread::create([t, &failures, &seen, &sessionValue]() {
            try {
                for (int i = 0; i < 10; ++i) {
                    TqvSqlParams p;
                    p.Add("BuMenName", QStringLiteral("部门%1-%2").arg(t).arg(i));
                    g_SqlFunc->ExecSql("insert into BuMenSheZhi (BuMenName) values (:BuMenName)", p);
                }
                // The other threads insert at the same time, so the count may be anything from 10
                // to 30 here. Only this thread's own ten rows are certain.
                if (g_SqlFunc->CountRows("BuMenSheZhi") < 10)
                    ++failures;
                if (!dmConnect->GetServerTime().isValid() || !dmConnect->TableExists("Users"))
                    ++failures;
                TADOConnection *own = dmConnect->ADOConnection->ForCurrentThread();
                seen[t].name = own->Database().connectionName();
                seen[t].session = sessionValue(own);
                QSqlQuery q(own->Database());
                q.prepare(QStringLiteral("select max(Id) from BuMenSheZhi where BuMenName = :n"));
                // The name ending in -9 belongs to the tenth and last insert of this thread, for
                // example 部门2-9 for thread 2. Its Id is what last_insert_rowid() should report on
                // the same connection.
                q.bindValue(QStringLiteral(":n"), QStringLiteral("部门%1-9").arg(t));
                if (q.exec() && q.next())
                    seen[t].lastOwnId = q.value(0).toLongLong();
            } catch (const std::exception &e) {
                ++failures;
                ADD_FAILURE() << e.what();
            }
            // Has to run in the worker itself, and stands after the try block so that it also runs
            // after a caught exception. By then the query above is destroyed, so none outlives its
            // connection.
            TADOConnection::ReleaseThreadConnections();
        })));
    }
    for (auto &t : threads)
        t->start();
    // Waiting comes before the QThread objects are destroyed, which is fatal for a running thread,
    // and before the results are read without a lock.
    for (auto &t : threads)
        t->wait();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(Count("BuMenSheZhi"), 30);

    const QString mainName = dmConnect->ADOConnection->Database().connectionName();
    // On SQLite the value stays -1 and is not compared; only the PostgreSQL branch uses it.
    const qint64 mainSession = pg ? sessionValue(dmConnect->ADOConnection.get()) : -1;
    for (int t = 0; t < 3; ++t) {
        EXPECT_FALSE(seen[t].name.isEmpty());
        EXPECT_NE(seen[t].name, mainName) << t;
        for (int u = t + 1; u < 3; ++u) {
            EXPECT_NE(seen[t].name, seen[u].name) << t << " " << u;
            if (pg)
                EXPECT_NE(seen[t].session, seen[u].session) << t << " " << u;
        }
        if (pg) {
            // Rules out the -1 of a failed query, which would otherwise pass as different from the
            // main session.
            EXPECT_GT(seen[t].session, 0);
            EXPECT_NE(seen[t].session, mainSession);
        } else {
            EXPECT_EQ(seen[t].session, seen[t].lastOwnId) << "thread " << t;
        }
    }
}

TEST(SqlFunc, ComparisonOperatorsComeInTheirFixedOrder)
{
    TqvStrItems<TqvCmpSymbol> list;
    // The numbers come unsorted, and 9 and -1 match no operator. What remains is 0, 1 and 7,
    // listed in that order whatever the order of the request.
    FillCmpSymbols({7, 0, 1, 9, -1}, list);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetItem(0)->Caption, QStringLiteral("包含"));
    EXPECT_EQ(list.GetItem(0)->Symbol, QStringLiteral("like"));
    EXPECT_EQ(list.GetItem(1)->Caption, QStringLiteral("等于"));
    EXPECT_EQ(list.GetItem(2)->Caption, QStringLiteral("从"));
    EXPECT_EQ(list.GetItem(2)->Symbol, QStringLiteral("Between"));
    TqvStrItems<TqvCmpSymbol> all;
    FillCmpSymbols({0, 1, 2, 3, 4, 5, 6, 7}, all);
    EXPECT_EQ(all.Count(), 8);
    EXPECT_EQ(all.GetItem(4)->Caption, QStringLiteral("小于或等于"));
}

TEST(SqlFunc, AssignSqlParamsCopiesByName)
{
    TParameters statement;
    statement.CreateParameter("djlsh");
    statement.CreateParameter("RoomNum");
    TqvSqlParams list;
    // ROOMNUM must reach the parameter RoomNum despite its case, the order differs from the
    // statement's, and "unused" has no counterpart there and is passed over without an error.
    list.Add("ROOMNUM", QStringLiteral("101")).Add("djlsh", 7).Add("unused", 1);
    AssignSqlParams(&statement, list);
    EXPECT_EQ(statement.ParamByName("djlsh")->AsInteger(), 7);
    EXPECT_EQ(statement.ParamByName("RoomNum")->AsString(), QStringLiteral("101"));
    AssignSqlParams(&statement, nullptr); // nothing
    TParameters more;
    more.CreateParameter("missing");
    try {
        // The opposite case is an error: a statement parameter that the list cannot supply raises,
        // here without the heading that ExecSql puts before the text.
        AssignSqlParams(&more, list);
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("ParamName: missing in sql not found."));
    }
}

VEXO_CORE_DB_SUITE(DbSqlFunc);
