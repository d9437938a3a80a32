// Random access over large results (grids), aggregates computed by the database, and the data set's
// own sort order, on both databases.
#include "tests/platform/TestDbFixture.h"

#include "platform/db/UDataSetModel.h"

#include <QSet>
#include <QSignalSpy>

namespace {

// Reads the current record, so the answer follows the last move of the data set.
int IdOf(TDataSet &ds)
{
    return ds.FieldByName(QStringLiteral("id"))->AsInteger();
}

// Rows count from 0 here while RecNo counts from 1, so in a result ordered by id, row r holds id r
// + 1. The scope object has to live until the field is read, because it is what points the field
// at that row.
int IdAtRow(TDataSet &ds, int row)
{
    TDataSet::TRowScope scope(&ds, row);
    return ds.FieldByName(QStringLiteral("id"))->AsInteger();
}

} // namespace

// Runs on both databases through the suite macro below. Big gives ids without gaps, so in an
// "order by id" result the id, the RecNo and the row number plus one are the same number, and the
// tests can check positions by reading ids.
class DataSetRandom : public DbTest {
protected:
    // "big": ids 1..n, names "row <id>", amount (id % 1000) * 1.5, room id % 500 (no index on it).
    void Big(int n)
    {
        Exec(QStringLiteral("create table big (id int primary key, name varchar(20), amount float8, room int)"));
        // Both forms give x from 1 to n inclusive: the recursive one stops adding once x reaches
        // n, and generate_series includes its upper end. The number is filled in after Sql has
        // picked the text for the database.
        Exec(Sql(QStringLiteral("insert into big with recursive c(x) as (select 1 union all select x + 1 from c "
                                "where x < %1) select x, 'row ' || x, (x % 1000) * 1.5, x % 500 from c"),
                 QStringLiteral("insert into big select x, 'row ' || x, (x % 1000) * 1.5, x % 500 "
                                "from generate_series(1, %1) as x"))
                 .arg(n));
    }
};
VEXO_DB_SUITE(DataSetRandom);

TEST_P(DataSetRandom, MillionRowsJumpToTheEndReadingABoundedNumberOfRows)
{
    Big(1000000);
    TADOQuery q(conn.get());
    q.RandomAccess = true;
    q.SQL.SetText(QStringLiteral("select * from big order by id"));
    q.Open();
    // An assertion, since the limits on rows read further down mean nothing if the data set is not
    // in this mode.
    ASSERT_TRUE(q.RandomAccessActive());
    EXPECT_EQ(q.RowCount(), 1000000) << "the count comes from the database";

    q.Last();
    EXPECT_EQ(IdOf(q), 1000000);
    EXPECT_EQ(q.RecNo(), 1000000);
    EXPECT_TRUE(q.Eof());
    // Last stands on the last record with Eof already true, not behind it, so one Prior leads to
    // 999999.
    q.Prior();
    EXPECT_EQ(IdOf(q), 999999);

    // Rows far from the current record read through the page cache.
    EXPECT_EQ(IdAtRow(q, 500000), 500001);
    EXPECT_EQ(IdAtRow(q, 0), 1);
    // The stride gives 20 probes, from row 0 to row 950399, far enough apart to ask for new pages
    // again and again. The limit on cached pages is checked after them, when the cache has had
    // reason to drop some.
    for (int row = 0; row < 1000000; row += 50021)
        ASSERT_EQ(IdAtRow(q, row), row + 1);
    EXPECT_LE(q.CachedPageCount(), q.MaxCachedPages);

    q.SetRecNo(300000);
    EXPECT_EQ(IdOf(q), 300000);
    EXPECT_LE(q.VisibleRecordCount(), 400) << "a jump reads one block";
    // Walking on from there reads each row once; the window lets go of the rows behind.
    const quint64 before = q.RowsRead();
    for (int i = 0; i < 5000; ++i)
        q.Next();
    EXPECT_EQ(IdOf(q), 305000);
    EXPECT_LE(q.RowsRead() - before, 7000u);
    EXPECT_LE(q.VisibleRecordCount(), 8000) << "at most two of the growing blocks";
    q.First();
    EXPECT_EQ(IdOf(q), 1);
    EXPECT_TRUE(q.Bof());
    EXPECT_LT(q.RowsRead(), 60000u) << "nothing reads the whole result";
}

TEST_P(DataSetRandom, NextAndPriorWalkEveryRowOnceWithABoundedBuffer)
{
    Big(1000);
    TADOQuery q(conn.get());
    q.RandomAccess = true;
    // Small, uneven sizes make 1000 rows pass through the window many times. Blocks of 10 and
    // pages of 7 rarely end at the same row, so mistakes at either border would show up as a wrong
    // id.
    q.FetchBlockSize = 10;
    q.MaxBufferRows = 40;
    q.PageSize = 7;
    q.SQL.SetText(QStringLiteral("select * from big order by id"));
    q.Open();
    int expected = 1;
    // Eof turns true only when Next is called on the last row, so the body still runs for id 1000
    // and leaves expected at 1001. Comparing both id and RecNo catches a window that moved without
    // its row number.
    for (; !q.Eof(); q.Next()) {
        ASSERT_EQ(IdOf(q), expected);
        ASSERT_EQ(q.RecNo(), expected);
        ++expected;
    }
    EXPECT_EQ(expected, 1001);
    EXPECT_LE(q.RowsRead(), 1100u) << "each row read once, in growing blocks";
    // Backwards from the end: the rows before the window are read again in order.
    q.Last();
    expected = 1000;
    // The mirror image: Bof turns true on the Prior after id 1, so that row is still checked and
    // expected ends at 0.
    for (; !q.Bof(); q.Prior()) {
        ASSERT_EQ(IdOf(q), expected);
        --expected;
    }
    EXPECT_EQ(expected, 0);
    // MoveBy past either end stops at the end.
    q.SetRecNo(995);
    // MoveBy returns the distance really moved. From record 995 only 5 of the 10 steps exist; from
    // record 1000 the way back to record 1 is 999 steps, whatever more was asked for.
    EXPECT_EQ(q.MoveBy(10), 5);
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(q.MoveBy(-2000), -999);
    EXPECT_TRUE(q.Bof());
}

TEST_P(DataSetRandom, EditsInsertsAndDeletesKeepTheRowsConsistent)
{
    Big(500);
    TADOQuery q(conn.get());
    q.RandomAccess = true;
    q.FetchBlockSize = 20;
    q.PageSize = 15;
    q.SQL.SetText(QStringLiteral("select * from big order by id"));
    q.Open();

    // RecNo 249 is id 249, so the edit lands there and the Next after Post stands on id 250, the
    // row to be deleted. The record after the deleted one becomes current, which is why 251 is
    // expected below.
    q.SetRecNo(249);
    q.Edit();
    q.FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("changed"));
    q.Post();
    q.Next();
    q.Delete(); // id 250
    EXPECT_EQ(q.RowCount(), 499);
    EXPECT_EQ(IdOf(q), 251);
    // Rows after the window are the database's rows, shifted by the delete.
    EXPECT_EQ(IdAtRow(q, 400), 402);
    EXPECT_EQ(IdAtRow(q, 100), 101);

    // The new record goes in at the current place, before id 251, and fills the gap the delete
    // left. So row 400 holds id 401 again, although the new id 100000 belongs at the end of the
    // sort order; it shows up there once the rows are read again.
    q.Insert();
    q.FieldByName(QStringLiteral("id"))->SetAsInteger(100000);
    q.FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("new"));
    EXPECT_EQ(q.RowCount(), 500) << "the pending record counts";
    q.Post();
    EXPECT_EQ(q.RowCount(), 500);
    EXPECT_EQ(IdAtRow(q, 400), 401);

    // A jump far away counts the rows again; every row is then there once.
    q.Last();
    EXPECT_EQ(IdOf(q), 100000);
    QSet<int> ids;
    // Ids 1 to 500 without 250, plus 100000, make 500 different values. A row lost where window
    // and database rows meet would make the set smaller.
    for (q.First(); !q.Eof(); q.Next())
        ids.insert(IdOf(q));
    EXPECT_EQ(ids.size(), 500);
    EXPECT_FALSE(ids.contains(250));
    EXPECT_TRUE(ids.contains(100000));
    // A second query reads the table itself, so the posted name is checked in the database and not
    // in the buffer of q.
    TADOQuery check(conn.get());
    check.SQL.SetText(QStringLiteral("select name from big where id = 249"));
    check.Open();
    EXPECT_EQ(check.Fields()[0]->AsString(), QStringLiteral("changed"));
}

TEST_P(DataSetRandom, LocateLookupAndBookmarksFindRowsOutsideTheWindow)
{
    Big(3000);
    TADOQuery q(conn.get());
    q.RandomAccess = true;
    q.FetchBlockSize = 50;
    q.SQL.SetText(QStringLiteral("select * from big order by id"));
    q.Open();

    // Row 9 is id 10. The bookmark is taken while the window is at the start and used after it has
    // moved to the far end.
    const TBookmark early = q.BookmarkOfRow(9);
    q.Last();
    EXPECT_EQ(q.Lookup(QStringLiteral("id"), 1500, QStringLiteral("name")).toString(), QStringLiteral("row 1500"));
    EXPECT_EQ(IdOf(q), 3000) << "Lookup does not move";
    // The search starts with record 3000 current, so the match lies far behind the window. The
    // failed search after it must leave the current record at 20.
    EXPECT_TRUE(q.Locate(QStringLiteral("name"), QStringLiteral("ROW 20"), loCaseInsensitive));
    EXPECT_EQ(q.RecNo(), 20);
    EXPECT_FALSE(q.Locate(QStringLiteral("id"), 5000));
    EXPECT_EQ(q.RecNo(), 20);

    const TBookmark late = q.BookmarkOfRow(2899);
    EXPECT_TRUE(q.BookmarkValid(late));
    q.GotoBookmark(late);
    EXPECT_EQ(IdOf(q), 2900);
    q.GotoBookmark(early);
    EXPECT_EQ(IdOf(q), 10);
    const TBookmark here = q.GetBookmark();
    q.Last();
    q.Refresh();
    q.GotoBookmark(here); // another opening: found by its key
    EXPECT_EQ(IdOf(q), 10);
    // Rows run from 0 to 2999, so 3000 is one past the end and gives an empty bookmark instead of
    // an error.
    EXPECT_TRUE(q.BookmarkOfRow(3000).IsEmpty());
    // Bookmarks of a range far from the window, read in one pass.
    const std::vector<TBookmark> range = q.BookmarksOfRows(2000, 700);
    ASSERT_EQ(range.size(), 700u);
    q.GotoBookmark(range.back());
    EXPECT_EQ(IdOf(q), 2700);
    q.GotoBookmark(range.front());
    EXPECT_EQ(IdOf(q), 2001);
    EXPECT_EQ(q.BookmarksOfRows(2990, 50).size(), 10u);
}

TEST_P(DataSetRandom, RefreshKeepsTheRowAndAFilterReadsFromTheFirstRow)
{
    Big(2000);
    TADOQuery q(conn.get());
    q.RandomAccess = true;
    q.FetchBlockSize = 50;
    q.SQL.SetText(QStringLiteral("select * from big order by id"));
    q.Open();
    q.SetRecNo(1500);
    q.Refresh();
    EXPECT_EQ(IdOf(q), 1500);
    EXPECT_EQ(q.RecNo(), 1500);

    // The matches lie at both ends: ids 1 to 4 and 1998 to 2000, 7 rows. Reaching that count takes
    // reading through to the last row, and random access is off while the filter is on.
    q.SetFilter(QStringLiteral("id < 5 or id > 1997"));
    q.SetFiltered(true);
    EXPECT_FALSE(q.RandomAccessActive());
    EXPECT_EQ(q.RecordCount(), 7);
    q.SetFiltered(false);
    EXPECT_TRUE(q.RandomAccessActive());
    EXPECT_EQ(q.RowCount(), 2000);
}

TEST_P(DataSetRandom, FarWindowsOfAnUnindexedSortComeInTheSortedOrder)
{
    Big(30000);
    TADOQuery q(conn.get());
    q.RandomAccess = true;
    // The id as second key makes the order complete. With room alone, the 60 rows of one room
    // could come in a different order each time a distant window is read.
    q.SQL.SetText(QStringLiteral("select * from big order by room desc, id"));
    q.Open();
    q.Last();
    EXPECT_EQ(q.FieldByName(QStringLiteral("room"))->AsInteger(), 0);
    EXPECT_EQ(IdOf(q), 30000);
    // Row 25000 of (room desc, id): rooms 499..0 with 60 ids each → room 499 - 25000 / 60.
    TDataSet::TRowScope scope(&q, 25000);
    // The division is an integer one: 25000 / 60 is 416, the group of rows 24960 to 25019, so the
    // room is 83.
    EXPECT_EQ(q.FieldByName(QStringLiteral("room"))->AsInteger(), 499 - 25000 / 60);
}

TEST_P(DataSetRandom, ModelHasEveryRowAndReadsOnlyWhatItShows)
{
    Big(100000);
    TADOQuery q(conn.get());
    q.RandomAccess = true;
    q.SQL.SetText(QStringLiteral("select id, name from big order by id"));
    TDataSource src(&q);
    TDataSetModel model;
    model.SetDataSource(&src);
    q.Open();
    EXPECT_EQ(model.rowCount(), 100000);
    // The model reports the full row count at once, so a view has nothing left to fetch step by
    // step.
    EXPECT_FALSE(model.canFetchMore(QModelIndex()));
    EXPECT_EQ(model.data(model.index(99999, 1)).toString(), QStringLiteral("row 100000"));
    EXPECT_EQ(model.data(model.index(50000, 0)).toString(), QStringLiteral("50001"));

    // While reads are deferred, a cell outside the rows in memory gives an invalid value and
    // RowsRead stays put. Ending the deferral sends one dataChanged, which tells a view to ask
    // again; the spy has to exist before that call to catch it.
    model.SetDeferPageReads(true);
    const quint64 before = q.RowsRead();
    EXPECT_FALSE(model.data(model.index(70000, 1)).isValid()) << "no read while deferred";
    EXPECT_EQ(q.RowsRead(), before);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.SetDeferPageReads(false);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.data(model.index(70000, 1)).toString(), QStringLiteral("row 70001"));

    // Moving the data set is a row of the model; an insert is a new row at its place.
    QSignalSpy moved(&model, &TDataSetModel::currentRowChanged);
    q.Last();
    // An assertion, because taking the last entry of an empty spy is not allowed. The signal's row
    // counts from 0, so record 100000 is row 99999.
    ASSERT_FALSE(moved.isEmpty());
    EXPECT_EQ(moved.last().at(0).toInt(), 99999);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    q.Insert();
    ASSERT_EQ(inserted.count(), 1);
    // The arguments of rowsInserted are parent, first and last, so index 1 is the first new row.
    // The record goes in before the current one and takes over its row number.
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 99999);
    EXPECT_EQ(model.rowCount(), 100001);
    q.Cancel();
    EXPECT_EQ(model.rowCount(), 100000);

    // Explicit columns by field name.
    model.SetFieldNames({QStringLiteral("name"), QStringLiteral("nosuch"), QStringLiteral("ID")});
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.FieldOfColumn(1), nullptr);
    EXPECT_EQ(model.data(model.index(4, 2)).toString(), QStringLiteral("5"));
    EXPECT_LT(q.RowsRead(), 10000u);
}

class DataSetAggregate : public DbTest {};
VEXO_DB_SUITE(DataSetAggregate);

TEST_P(DataSetAggregate, SumsCountsAndExtremesComeFromTheDatabaseOrTheRows)
{
    CreateGuests();
    AddGuests({QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cid"), QStringLiteral("Dan")});
    Exec(QStringLiteral("update Guest set Price = Room * 1.25, Rate = 0.5"));
    Exec(QStringLiteral("update Guest set Price = NULL where Name = 'Dan'"));
    TADOQuery q(conn.get());
    // Smaller than the four guests, so a fetched count still at 2 afterwards shows that the sums
    // did not come from reading the rows.
    q.FetchBlockSize = 2;
    q.SQL.SetText(QStringLiteral("select * from Guest order by Room"));
    q.AddCalcField(QStringLiteral("Twice"), ftInteger);
    q.OnCalcFields = [](TDataSet *ds) {
        ds->FieldByName(QStringLiteral("Twice"))
            ->SetAsInteger(ds->FieldByName(QStringLiteral("Room"))->AsInteger() * 2);
    };
    q.Open();
    TField *room = q.FieldByName(QStringLiteral("Room"));
    TField *price = q.FieldByName(QStringLiteral("Price"));
    // A count without a field counts rows; a count of price leaves out NULL and is one lower
    // because of Dan. The results come back in the order of this list.
    const std::vector<TAggregate> items{{agSum, room}, {agSum, price}, {agCount, nullptr}, {agCount, price},
                                        {agAvg, room}, {agMin, price}, {agMax, room}};
    struct Case {
        const char *what;
        std::function<void()> setUp;
        qint64 rows;
        qint64 roomSum;
    };
    const std::vector<Case> cases{
        {"by the database", [] {}, 4, 101 + 102 + 103 + 104},
        {"over the filtered rows",
         [&] {
             q.SetFilter(QStringLiteral("Room > 101"));
             q.SetFiltered(true);
         },
         3, 102 + 103 + 104},
    };
    // The cases share one open query and run in order: the filter set by the second stays on until
    // it is switched off after the loop.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.setUp();
        const QVariantList v = q.Aggregate(items);
        ASSERT_EQ(v.size(), 7);
        EXPECT_EQ(v[0].toLongLong(), c.roomSum);
        // Without the filter this is (410 - 104) * 1.25 = 382.5, with it (309 - 104) * 1.25 =
        // 256.25.
        EXPECT_NEAR(v[1].toDouble(), (c.roomSum - 104) * 1.25, 1e-9); // Dan (104) has no price
        EXPECT_EQ(v[2].toLongLong(), c.rows);
        EXPECT_EQ(v[3].toLongLong(), c.rows - 1);
        EXPECT_DOUBLE_EQ(v[4].toDouble(), double(c.roomSum) / c.rows);
        EXPECT_DOUBLE_EQ(v[5].toDouble(), c.rows == 4 ? 126.25 : 127.5);
        EXPECT_EQ(v[6].toLongLong(), 104);
        if (c.rows == 4)
            EXPECT_EQ(q.FetchedRowCount(), 2) << "the database computed them";
    }
    // A calculated field and a pending new record are summed over the rows.
    q.SetFiltered(false);
    EXPECT_EQ(q.Aggregate({{agSum, q.FieldByName(QStringLiteral("Twice"))}}).at(0).toLongLong(), 2 * 410);
    // The new record is not posted, so the database does not know it. The sum still has to include
    // it: 410 + 1000 for the room and 5 rows.
    q.Append();
    q.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Eve"));
    q.FieldByName(QStringLiteral("Room"))->SetAsInteger(1000);
    const QVariantList pending = q.Aggregate({{agSum, room}, {agCount, nullptr}});
    EXPECT_EQ(pending[0].toLongLong(), 1410);
    EXPECT_EQ(pending[1].toLongLong(), 5);
    q.Cancel();
    // An empty result: counts 0, sums NULL.
    q.Close();
    q.SQL.SetText(QStringLiteral("select * from Guest where Room < 0"));
    q.Open();
    const QVariantList none = q.Aggregate({{agSum, q.FieldByName(QStringLiteral("Price"))}, {agCount, nullptr}});
    // A sum over no rows is an invalid variant, which callers must tell apart from a sum of 0.
    EXPECT_FALSE(none[0].isValid());
    EXPECT_EQ(none[1].toLongLong(), 0);
}

TEST_P(DataSetAggregate, SortOrdersByResultFieldsAndRefusesAnythingElse)
{
    CreateGuests();
    AddGuests({QStringLiteral("Cid"), QStringLiteral("Ann"), QStringLiteral("Bob")});
    TADOQuery q(conn.get());
    q.SQL.SetText(QStringLiteral("select Id, Name, Room from Guest where Room > :r"));
    q.Parameters.ParamByName(QStringLiteral("r"))->Value = 0;
    q.SetSort(QStringLiteral("Name"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Ann"));
    // Moves off the first row, so that RecNo 1 after the new sort shows a real return to the
    // start.
    q.Last();
    q.SetSort(QStringLiteral("room desc"));
    EXPECT_EQ(q.RecNo(), 1) << "a new order starts at the first row";
    EXPECT_EQ(q.FieldByName(QStringLiteral("Room"))->AsInteger(), 103);
    // The field name keeps the spelling it was given, while the direction comes back in capitals.
    EXPECT_EQ(q.Sort(), QStringLiteral("room DESC"));
    // Price is a column of Guest but not of this result, so it is refused like the others: a
    // second statement, an unknown direction, a word too many and a column number. The sort text
    // becomes part of the SQL, hence the strict check.
    for (const char *bad : {"Price", "Name; drop table Guest", "Name sideways", "Name DESC extra", "1"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(q.SetSort(QString::fromLatin1(bad)), EDatabaseError);
    }
    EXPECT_EQ(CountRows(QStringLiteral("Guest")), 3);
    q.SetSort(QString());
    EXPECT_TRUE(q.Sort().isEmpty());
}
