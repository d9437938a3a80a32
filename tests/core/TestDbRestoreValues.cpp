// The values a restore writes: every kind a table file keeps lands in its column with the value and (on
// SQLite) the storage class the program has always written, NULLs and empty values included; a table whose
// rows cannot be written goes back to empty with the operator asked, and the others are restored.
#include "tests/core/TestDbCoreFixture.h"

#include "core/UqvBackupFile.h"
#include "core/Uqvrestoremgr.h"

#include <QElapsedTimer>
#include <cstdio>

namespace {

using K = TqvBackupValueKind;

// With no payload the QVariant stays invalid, which is how V(K::Null) says that a column has no
// value. Int and Text both build their values through here.
TqvBackupValue V(K kind, const QVariant &value = QVariant())
{
    return TqvBackupValue{kind, value};
}

// The payload stays a 64-bit integer. A detour through double would turn 9007199254740993 (2^53 +
// 1) into 9007199254740992, and the cases below would catch it.
TqvBackupValue Int(qint64 v)
{
    return V(K::Int, QVariant(v));
}

// Serves the kinds whose payload is a string: text, date-time, date, time and decimal. A null
// QString and an empty one are different input: QString() is expected back as NULL,
// QStringLiteral("") as an empty text.
TqvBackupValue Text(K kind, const QString &v)
{
    return V(kind, QVariant(v));
}

// Writes one table file into the folder that ReplaceData is later pointed at. The values of a row
// stand in the order of the column list, so a column added to one needs its value at the same
// place in the other.
void WriteTable(const QString &folder, const QString &table, const QStringList &columns,
                const QVector<QVector<TqvBackupValue>> &rows)
{
    // The file name carries the "dbo." prefix, while the writer is given the bare table name.
    TqvBackupFileWriter w(QDir(folder).filePath(QStringLiteral("dbo.") + table), table, columns);
    for (const QVector<TqvBackupValue> &row : rows)
        w.WriteRow(row);
    w.Finish();
}

// One value of the photo table's blob column: on SQLite the column keeps what it is given, so typeof()
// shows the storage class the value was bound with. The server's column is bytea: byte strings only.
struct PhotoCase {
    const char *name;
    TqvBackupValue value;
    const char *sqlite; // typeof(Photo):quote(Photo)
    // The pointer itself decides whether the case runs on the server. An empty string here is a
    // real expectation, the hex of zero bytes, and must not be confused with nullptr.
    const char *pg;     // the bytes in hex, "NULL"; nullptr: not on the server
};

// The order here fixes the row numbers in the photo table. SQLite gets the whole list; the server
// gets only the four cases with a pg text: null, bytes with zeros, empty bytes and null bytes.
std::vector<PhotoCase> PhotoCases()
{
    // The length has to be given: without it the constructor stops at the first zero byte and the
    // array would be empty. The four bytes are 00 01 00 FF.
    const QByteArray zeros("\0\x01\0\xff", 4);
    // The expected texts pin some fine points. A date-time ending in .000 loses its milliseconds,
    // one with .250 keeps them, and a time keeps its .000. A null string or null byte array
    // becomes NULL, while the empty one stays an empty text or blob. A double of 1.0 must stay
    // real and not turn into the integer 1.
    return {
        {"null", V(K::Null), "null:NULL", "NULL"},
        {"zero", Int(0), "integer:0", nullptr},
        {"largest integer", Int(std::numeric_limits<qint64>::max()), "integer:9223372036854775807", nullptr},
        {"smallest integer", Int(std::numeric_limits<qint64>::min()), "integer:-9223372036854775808", nullptr},
        {"2^53 + 1", Int(9007199254740993LL), "integer:9007199254740993", nullptr},
        {"double", V(K::Double, 1.5), "real:1.5", nullptr},
        {"double one", V(K::Double, 1.0), "real:1.0", nullptr},
        {"small double", V(K::Double, -0.1), "real:-0.1", nullptr},
        {"huge double", V(K::Double, 1e300), "real:1.0e+300", nullptr},
        {"true", V(K::Bool, true), "integer:1", nullptr},
        {"false", V(K::Bool, false), "integer:0", nullptr},
        {"empty text", Text(K::Text, QStringLiteral("")), "text:''", nullptr},
        {"null text", Text(K::Text, QString()), "null:NULL", nullptr},
        {"chinese text", Text(K::Text, QStringLiteral("前台 'quoted' \\ 房间")), "text:'前台 ''quoted'' \\ 房间'",
         nullptr},
        {"digits as text", Text(K::Text, QStringLiteral("0123")), "text:'0123'", nullptr},
        {"bytes with zeros", V(K::Bytes, zeros), "blob:X'000100FF'", "000100ff"},
        {"empty bytes", V(K::Bytes, QByteArray("")), "blob:X''", ""},
        {"null bytes", V(K::Bytes, QByteArray()), "null:NULL", "NULL"},
        {"date-time, no milliseconds", Text(K::DateTime, QStringLiteral("2026-03-04 05:06:07.000")),
         "text:'2026-03-04 05:06:07'", nullptr},
        {"date-time with milliseconds", Text(K::DateTime, QStringLiteral("2026-03-04 05:06:07.250")),
         "text:'2026-03-04 05:06:07.250'", nullptr},
        {"null date-time", Text(K::DateTime, QString()), "null:NULL", nullptr},
        {"date", Text(K::Date, QStringLiteral("2026-03-04")), "text:'2026-03-04'", nullptr},
        {"time", Text(K::Time, QStringLiteral("05:06:07.000")), "text:'05:06:07.000'", nullptr},
        {"decimal", Text(K::Decimal, QStringLiteral("1234.5678")), "text:'1234.5678'", nullptr},
    };
}

} // namespace

// Gives each test a temporary folder to play the backup. A test writes table files there with
// WriteTable, runs TqvRestoreMgr::ReplaceData on the folder and reads the tables back through
// Rows. The same bodies serve SQLite and PostgreSQL; Pg() picks the SQL and the expected texts
// where the two differ.
class RestoreValues : public CoreSchemaDbTest {
protected:
    void SetUp() override
    {
        CoreSchemaDbTest::SetUp();
        // The base class runs first because dm is looked at here; without it no folder is made and
        // backup stays null.
        if (!dm)
            return;
        backup = std::make_unique<QTemporaryDir>();
    }
    // The query must name its single result column r, and needs an "order by" when more than one
    // row is compared, since the list is matched by position.
    QStringList Rows(const QString &sql)
    {
        QStringList rows;
        g_SqlFunc->QueryStrings(sql, QStringLiteral("r"), rows);
        return rows;
    }
    // Builds an SQL expression giving class and content in one text, for example text:'60' or
    // real:1.25. quote() returns the word NULL for a null, so the joined text never becomes NULL
    // itself and no coalesce is needed.
    QString SqliteValue(const QString &column) { return QStringLiteral("typeof(%1) || ':' || quote(%1)").arg(column); }
    // Made anew in SetUp for each test; QTemporaryDir deletes the folder with its table files when
    // the fixture is destroyed.
    std::unique_ptr<QTemporaryDir> backup;
};

TEST_P(RestoreValues, EveryKindLandsAsItWasWritten)
{
    const std::vector<PhotoCase> cases = PhotoCases();
    QVector<QVector<TqvBackupValue>> photos;
    QStringList expectedPhotos;
    std::vector<const char *> names;
    for (const PhotoCase &c : cases) {
        // Skipped before anything is appended, so photos, expectedPhotos and names stay in step
        // and the row numbers have no gaps.
        if (Pg() && !c.pg)
            continue;
        names.push_back(c.name);
        // The size is read before the row is added and again after it in the expected text, so
        // both give the same number: the first case is written as 1 and expected as "1#null:NULL"
        // on SQLite.
        photos.push_back({Int(photos.size() + 1), c.value});
        expectedPhotos << QStringLiteral("%1#%2").arg(photos.size()).arg(QString::fromUtf8(Pg() ? c.pg : c.sqlite));
    }
    WriteTable(backup->path(), QStringLiteral("LvKePhoto"), {QStringLiteral("djlsh"), QStringLiteral("Photo")}, photos);

    // Typed columns on both databases.
    WriteTable(backup->path(), QStringLiteral("pthd"),
               {QStringLiteral("id"), QStringLiteral("PhoneNum"), QStringLiteral("BAccount"),
                QStringLiteral("startDateTime"), QStringLiteral("callMoney"), QStringLiteral("Duration")},
               {{Int(1), Text(K::Text, QStringLiteral("前台8001")), V(K::Bool, true),
                 Text(K::DateTime, QStringLiteral("2026-03-04 05:06:07.000")), V(K::Double, 1.25),
                 Text(K::Text, QStringLiteral(""))},
                {Int(2), V(K::Null), V(K::Bool, false), Text(K::DateTime, QStringLiteral("2026-12-31 23:59:58.250")),
                 V(K::Double, 0.1), Text(K::Decimal, QStringLiteral("60"))},
                {Int(3), Text(K::Text, QStringLiteral("")), V(K::Null), V(K::Null), Int(7), V(K::Null)}});
    // Both ends of the 64-bit range and 2^53 + 1 go through integer columns here, which also
    // covers the server, where the photo cases with integers do not run. The byte array again
    // needs its length, as it consists of zeros only.
    WriteTable(backup->path(), QStringLiteral("FangTaiColor"),
               {QStringLiteral("Id"), QStringLiteral("EmptyColor"), QStringLiteral("SanKeColor"),
                QStringLiteral("TuanDuiColor"), QStringLiteral("EmptyFont")},
               {{Int(1), Int(std::numeric_limits<qint64>::max()), Int(std::numeric_limits<qint64>::min()),
                 Int(9007199254740993LL), V(K::Bytes, QByteArray("\0\0", 2))}});

    // Keyed by the lower-case table name, so the checks do not depend on the case in which the
    // restore reports a table.
    std::map<QString, std::vector<quint64>> progress;
    TqvRestoreMgr restore;
    restore.TakeSafetyBackup = false;
    // The callback receives a running count for the table, not a step: three rows of pthd arrive
    // as 1, 2, 3.
    restore.OnRowRestored = [&](const QString &table, quint64 rows) { progress[table.toLower()].push_back(rows); };
    const QString cacheSize = QStringLiteral("select cache_size from pragma_cache_size()");
    const int cacheBefore = Pg() ? 0 : g_SqlFunc->QueryInt(cacheSize);
    restore.ReplaceData(backup->path(), false);
    if (!Pg()) // the bulk settings were held for the fill only
        EXPECT_EQ(g_SqlFunc->QueryInt(cacheSize), cacheBefore);

    // Only the number of reports is compared here, one for each photo row; the exact running
    // counts are checked on the two smaller tables.
    EXPECT_EQ(progress[QStringLiteral("lvkephoto")].size(), static_cast<size_t>(photos.size()));
    EXPECT_EQ(progress[QStringLiteral("pthd")], (std::vector<quint64>{1, 2, 3}));
    EXPECT_EQ(progress[QStringLiteral("fangtaicolor")], (std::vector<quint64>{1}));

    // In the server's SQL a NULL would swallow the whole joined text, row number included, so
    // coalesce turns it into the word NULL. Empty bytes encode to an empty text and remain
    // distinct from it.
    const QString photo = Pg() ? QStringLiteral("coalesce(encode(Photo, 'hex'), 'NULL')") : SqliteValue("Photo");
    const QStringList got = Rows(
        QStringLiteral("select cast(djlsh as varchar(10)) || '#' || %1 as r from LvKePhoto order by djlsh").arg(photo));
    // Has to stop the test on a mismatch: the loop below indexes expectedPhotos and names with
    // positions taken from got.
    ASSERT_EQ(got.size(), expectedPhotos.size());
    for (int i = 0; i < got.size(); ++i) {
        // Adds the name of the case to a failure message, which would otherwise show only a row's
        // text.
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(got[i], expectedPhotos[i]);
    }

    if (Pg()) {
        // The server's date-time column gives back 23:59:58 for the value written with .250,
        // unlike SQLite, which keeps the fraction. callMoney has no coalesce because each of the
        // three rows writes a number into it.
        EXPECT_EQ(
            Rows(QStringLiteral(
                "select coalesce(PhoneNum, 'NULL') || '|' || coalesce(cast(BAccount as varchar(5)), 'NULL') || '|' "
                "|| coalesce(cast(startDateTime as varchar(30)), 'NULL') || '|' || cast(callMoney as varchar(30)) "
                "|| '|' || coalesce(Duration, 'NULL') as r from pthd order by id")),
            QStringList({QStringLiteral("前台8001|true|2026-03-04 05:06:07|1.25|"),
                         QStringLiteral("NULL|false|2026-12-31 23:59:58|0.1|60"),
                         QStringLiteral("|NULL|NULL|7|NULL")}));
        EXPECT_EQ(Rows(QStringLiteral("select cast(EmptyColor as varchar(30)) || '|' || cast(SanKeColor as "
                                      "varchar(30)) || '|' || cast(TuanDuiColor as varchar(30)) || '|' || "
                                      "encode(EmptyFont, 'hex') as r from FangTaiColor")),
                  QStringList({QStringLiteral("9223372036854775807|-9223372036854775808|9007199254740993|0000")}));
    } else {
        // The integer 7 written for callMoney reads back as real:7.0, whereas the photo column
        // leaves integers as they are. The decimal 60 in Duration lands as text. The five
        // expressions go in through one arg call, which fills the places in a single pass.
        EXPECT_EQ(Rows(QStringLiteral("select %1 || '|' || %2 || '|' || %3 || '|' || %4 || '|' || %5 as r from "
                                      "pthd order by id")
                           .arg(SqliteValue("PhoneNum"), SqliteValue("BAccount"), SqliteValue("startDateTime"),
                                SqliteValue("callMoney"), SqliteValue("Duration"))),
                  QStringList({QStringLiteral("text:'前台8001'|integer:1|text:'2026-03-04 05:06:07'|real:1.25|text:''"),
                               QStringLiteral("null:NULL|integer:0|text:'2026-12-31 23:59:58.250'|real:0.1|text:'60'"),
                               QStringLiteral("text:''|null:NULL|null:NULL|real:7.0|null:NULL")}));
        EXPECT_EQ(
            Rows(QStringLiteral("select %1 || '|' || %2 || '|' || %3 || '|' || %4 as r from FangTaiColor")
                     .arg(SqliteValue("EmptyColor"), SqliteValue("SanKeColor"), SqliteValue("TuanDuiColor"),
                          SqliteValue("EmptyFont"))),
            QStringList({QStringLiteral(
                "integer:9223372036854775807|integer:-9223372036854775808|integer:9007199254740993|blob:X'0000'")}));
    }
}

// A row the database refuses (a key twice): that table goes back to empty, the operator is asked with the
// database's text, and the other tables are restored.
TEST_P(RestoreValues, ATableWhoseRowsFailIsLeftEmptyAndTheOthersRestored)
{
    // The key 1 comes back in the third row, so the refusal happens after two good rows have
    // already been written; those two must disappear as well.
    WriteTable(backup->path(), QStringLiteral("LvKePhoto"), {QStringLiteral("djlsh"), QStringLiteral("Photo")},
               {{Int(1), V(K::Bytes, QByteArray("a"))},
                {Int(2), V(K::Bytes, QByteArray("b"))},
                {Int(1), V(K::Bytes, QByteArray("c"))}});
    WriteTable(backup->path(), QStringLiteral("BuMenSheZhi"), {QStringLiteral("BuMenName")},
               {{Text(K::Text, QStringLiteral("客房部"))}, {Text(K::Text, QStringLiteral("前台"))}});
    // This row is in no backup file. It tells the two outcomes apart: still there after a refused
    // restore, gone after one that went on.
    g_SqlFunc->ExecSql(QStringLiteral("insert into LvKePhoto (djlsh) values (99)"));

    // Without a question the whole restore is refused and nothing changes.
    {
        // The block ends this manager's life before the second attempt creates its own.
        TqvRestoreMgr restore;
        restore.TakeSafetyBackup = false;
        try {
            restore.ReplaceData(backup->path(), false);
            // ADD_FAILURE records the failure without leaving the test, so the counts below are
            // still checked.
            ADD_FAILURE() << "no exception";
        } catch (const Exception &e) {
            // The message must hold both the program's own hint about backup versions and the
            // database's text, which is worded differently by PostgreSQL and SQLite.
            EXPECT_TRUE(e.Message().contains(
                QStringLiteral("如果是恢复字段值时出错，有可能是备份数据的版本和当前版本相差太大的原因。")))
                << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(Pg() ? QStringLiteral("duplicate key") : QStringLiteral("UNIQUE")))
                << e.Message().toStdString();
        }
        // One row is the 99 from before, so the emptying of the table was undone too. BuMenSheZhi
        // must have no rows even if it was filled before the photo table failed.
        EXPECT_EQ(g_SqlFunc->QueryInt(QStringLiteral("select count(*) from LvKePhoto")), 1);
        EXPECT_EQ(g_SqlFunc->QueryInt(QStringLiteral("select count(*) from BuMenSheZhi")), 0);
    }
    // Asked, the operator goes on.
    Prompt().answers = {true};
    TqvRestoreMgr restore;
    restore.TakeSafetyBackup = false;
    // The second argument allows the question; with false, as above, the same failure ends in an
    // exception.
    restore.ReplaceData(backup->path(), true);
    // Must be an ASSERT, because back() on an empty list is undefined.
    ASSERT_FALSE(Prompt().questions.empty());
    EXPECT_TRUE(Prompt().questions.back().contains(QStringLiteral(" Table Name:")))
        << Prompt().questions.back().toStdString();
    // Zero means that neither the rows 1 and 2 from the file nor the old row 99 is left.
    EXPECT_EQ(g_SqlFunc->QueryInt(QStringLiteral("select count(*) from LvKePhoto")), 0);
    // The file has no Id column, so the numbers are given out on insertion and ordering by them
    // shows the file's row order.
    EXPECT_EQ(Rows(QStringLiteral("select BuMenName as r from BuMenSheZhi order by Id")),
              QStringList({QStringLiteral("客房部"), QStringLiteral("前台")}));
    // The connection is usable afterwards.
    g_SqlFunc->ExecSql(QStringLiteral("insert into LvKePhoto (djlsh) values (5)"));
    // PostgreSQL refuses further statements in a failed transaction until it is rolled back, so
    // the insert going through shows that none was left open. The table was empty, hence 1.
    EXPECT_EQ(g_SqlFunc->QueryInt(QStringLiteral("select count(*) from LvKePhoto")), 1);
}

VEXO_CORE_DB_SUITE(RestoreValues);

// The time a restore of one call table takes; run by hand only, with VEXO_RESTORE_TIMING set to the rows
// (e.g. 300000). Prints rows per second for the whole restore and for the fill alone; asserts no time.
TEST_P(RestoreValues, TimingOfACallTable)
{
    // An unset variable and a text that is not a number both convert to 0, so the test is skipped
    // in an ordinary run.
    const qint64 rows = qEnvironmentVariable("VEXO_RESTORE_TIMING").toLongLong();
    if (rows <= 0)
        GTEST_SKIP() << "set VEXO_RESTORE_TIMING=rows to time a restore";
    // The positions matter: row[0] to row[14] below are filled by index in exactly this order.
    const QStringList columns{"id",        "PhoneNum", "Account",       "AccountUser", "BAccount",
                              "UserName",  "Dept",     "AgreeNum",      "Trk",         "callNum",
                              "callPlace", "Duration", "startDateTime", "coefficient", "callMoney"};
    {
        TqvBackupFileWriter w(QDir(backup->path()).filePath("dbo.pthd"), "pthd", columns);
        const QDateTime start(QDate(2026, 1, 1), QTime(8, 0, 0));
        // One row object is reused for the whole file. Each pass assigns all fifteen places, so
        // nothing carries over from the row before.
        QVector<TqvBackupValue> row(columns.size());
        for (qint64 i = 0; i < rows; ++i) {
            row[0] = Int(i + 1);
            row[1] = Text(K::Text, QString::number(8001 + i % 300));
            // Every seventh row counts as an account call: i = 7 gives account 1007. The others
            // get an empty text here but a NULL in the next column, so both kinds of missing value
            // are in the mix.
            row[2] = i % 7 == 0 ? Text(K::Text, QString::number(1000 + i % 50)) : Text(K::Text, QStringLiteral(""));
            row[3] = i % 7 == 0 ? Text(K::Text, QStringLiteral("张三")) : V(K::Null);
            row[4] = V(K::Bool, i % 7 == 0);
            row[5] = Text(K::Text, QStringLiteral("客房%1").arg(8001 + i % 300));
            row[6] = Text(K::Text, QStringLiteral("客房部"));
            row[7] = Text(K::Text, QStringLiteral(""));
            // Padded to two digits: 5 becomes "05", 15 stays "15".
            row[8] = Text(K::Text, QStringLiteral("%1").arg(i % 16, 2, 10, QLatin1Char('0')));
            // The remainder is taken first, so the added part is at most 996 * 7919 = 7887324 and
            // the sum at most 9887324. It always has seven digits and the numbers keep one length.
            row[9] = Text(K::Text, QStringLiteral("0106%1").arg(2000000 + i % 997 * 7919));
            row[10] = Text(K::Text, QStringLiteral("北京市"));
            row[11] = Text(K::Text, QString::number(30 + i % 600));
            // Calls lie 37 seconds apart: i = 100 is 3700 seconds after 08:00:00, which is
            // 09:01:40.000.
            row[12] = Text(K::DateTime, start.addSecs(i * 37).toString("yyyy-MM-dd HH:mm:ss.zzz"));
            row[13] = Text(K::Text, QStringLiteral("1"));
            row[14] = V(K::Double, (i % 600) * 0.07);
            w.WriteRow(row);
        }
        w.Finish();
    }
    QElapsedTimer fill;
    qint64 fillNs = 0;
    TqvRestoreMgr restore;
    restore.TakeSafetyBackup = false;
    // The count can be compared with rows directly because the folder holds just this one table.
    // The fill clock starts at the first reported row and is read at the last, leaving out the
    // work before and after.
    restore.OnRowRestored = [&](const QString &, quint64 n) {
        if (n == 1)
            fill.start();
        else if (n == static_cast<quint64>(rows))
            fillNs = fill.nsecsElapsed();
    };
    QElapsedTimer all;
    all.start();
    restore.ReplaceData(backup->path(), false);
    const qint64 allNs = all.nsecsElapsed();
    EXPECT_EQ(g_SqlFunc->QueryInt("select count(*) from pthd"), rows);
    // Nanoseconds divided by 1e9 give seconds: 300000 rows in 2.5e9 ns print as 120000 rows/s.
    std::printf("restore of %lld rows: %.0f rows/s whole (%.2f s), %.0f rows/s fill (%.2f s)\n",
                static_cast<long long>(rows), rows / (allNs / 1e9), allNs / 1e9, rows / (fillNs / 1e9), fillNs / 1e9);
}
