// Block-wise reading of large results and the item model over a data source, on both databases.
#include "tests/platform/TestDbFixture.h"

#include "platform/db/UDataSetModel.h"

#include <QSet>
#include <QSignalSpy>
#include <QTableView>

// Tests for reading a query in blocks. Each test creates its own table, opens a TADOQuery on the
// fixture's connection and compares what the cursor delivers with FetchedRowCount, AllFetched and
// RecordCount, so a result can be right and still fail for having read too many rows.
class DataSetFetch : public DbTest {};
VEXO_DB_SUITE(DataSetFetch);

TEST_P(DataSetFetch, MillionRowQueryOpensWithoutReadingEveryRow)
{
    Exec(QStringLiteral("create table big (id int primary key, name varchar(20))"));
    // Both statements produce ids 1 to 1000000 without gaps. The recursive form adds its last row
    // from x = 999999, the last value that passes x < 1000000.
    Exec(Sql(QStringLiteral("insert into big with recursive c(x) as (select 1 union all select x + 1 from c "
                            "where x < 1000000) select x, 'row ' || x from c"),
             QStringLiteral("insert into big select x, 'row ' || x from generate_series(1, 1000000) as x")));
    TADOQuery q(conn.get());
    q.SQL.SetText(QStringLiteral("select * from big order by id"));
    TDataSource src(&q);
    TDataSetModel model;
    // The model is attached while the query is still closed, so the rows checked below reach it
    // through the opening itself.
    model.SetDataSource(&src);
    q.Open();

    // The first screen: 50 rows through the model and through the data set.
    for (int row = 0; row < 50; ++row)
        ASSERT_EQ(model.data(model.index(row, 1)).toString(), QStringLiteral("row %1").arg(row + 1));
    for (int i = 0; i < 50; ++i)
        q.Next();
    // Opening stands on id 1, so 50 steps end on id 51. Reading 50 rows through the model
    // beforehand must not have moved this cursor.
    EXPECT_EQ(q.FieldByName(QStringLiteral("id"))->AsInteger(), 51);
    EXPECT_LE(q.FetchedRowCount(), 1000) << "opening read only the first block";
    EXPECT_FALSE(q.AllFetched());
    EXPECT_EQ(model.rowCount(), q.FetchedRowCount());
    EXPECT_TRUE(model.canFetchMore(QModelIndex()));

    // The count comes from the database, not from reading the rows.
    EXPECT_EQ(q.RecordCount(), 1000000);
    // Repeated after RecordCount, because a count obtained by walking the rows would show up here
    // as a million fetched rows.
    EXPECT_LE(q.FetchedRowCount(), 1000);

    // Scrolling to the end of the fetched rows reads the next block; the model grows with it.
    const int before = model.rowCount();
    model.fetchMore(QModelIndex());
    EXPECT_GT(model.rowCount(), before);
    EXPECT_EQ(model.rowCount(), q.FetchedRowCount());
    EXPECT_LT(q.FetchedRowCount(), 5000);
    // Id 3000 may lie beyond the rows read so far, so Locate has to keep fetching until it meets
    // it. As ids start at 1 without gaps, the record number equals the id, and the upper bound
    // shows that the search stops soon after the match.
    EXPECT_TRUE(q.Locate(QStringLiteral("id"), 3000));
    EXPECT_EQ(q.RecNo(), 3000);
    EXPECT_LT(q.FetchedRowCount(), 20000);
}

TEST_P(DataSetFetch, BlocksStayInOrderAroundOwnInsertsAndDeletes)
{
    CreateGuests();
    QStringList names;
    // Zero padding gives G00 to G34, so text order equals numeric order and record 5 is G04.
    for (int i = 0; i < 35; ++i)
        names << QStringLiteral("G%1").arg(i, 2, 10, QLatin1Char('0'));
    AddGuests(names);
    TADOQuery q(conn.get());
    q.FetchBlockSize = 10;
    q.SQL.SetText(QStringLiteral("select * from Guest order by Name"));
    q.Open();
    EXPECT_EQ(q.FetchedRowCount(), 10);
    q.SetRecNo(5);
    q.Delete(); // G04
    // G99 sorts after all the generated names and G045 falls between G04 and G05. Both match the
    // query, so a later block could deliver them a second time unless own inserts are recognised.
    q.Append();
    q.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("G99"));
    q.Post();
    q.Insert();
    q.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("G045"));
    q.Post();
    q.First();
    QStringList seen;
    QSet<QString> unique;
    for (; !q.Eof(); q.Next()) {
        seen << q.FieldByName(QStringLiteral("Name"))->AsString();
        unique.insert(seen.last());
    }
    // 35 rows less one deleted plus two inserted gives 36. The list counts visits and the set
    // counts distinct names, so a repeated row makes the two differ.
    EXPECT_EQ(seen.size(), 36);
    EXPECT_EQ(unique.size(), 36);
    EXPECT_FALSE(unique.contains(QStringLiteral("G04")));
    EXPECT_TRUE(unique.contains(QStringLiteral("G34")));
    EXPECT_EQ(q.RecordCount(), 36);
}

TEST_P(DataSetFetch, RowsWithEqualSortKeysAreNeitherRepeatedNorLostAcrossBlocks)
{
    // The key x % 3 gives 1000 rows for each of 0, 1 and 2. Since 3001 is prime, (x * 7919) % 3001
    // is different for every x, which makes it a true shuffle: x = 1 sorts at 1917 and x = 2 at
    // 833.
    Exec(QStringLiteral("create table tie (id int primary key, k int)"));
    // Rows in a shuffled physical order with only three distinct sort keys.
    Exec(Sql(
        QStringLiteral("insert into tie with recursive c(x) as (select 1 union all select x + 1 from c where x < 3000) "
                       "select x, x % 3 from c order by (x * 7919) % 3001"),
        QStringLiteral(
            "insert into tie select x, x % 3 from generate_series(1, 3000) as x order by (x * 7919) % 3001")));
    // With blocks of 50, each key's 1000 rows span many blocks. "order by k" alone leaves the
    // order among equal keys open, so separate reads need not agree on it. The block size 0 runs
    // the same checks with everything read at once.
    for (int block : {50, 0}) {
        SCOPED_TRACE(block);
        TADOQuery q(conn.get());
        q.FetchBlockSize = block;
        q.SQL.SetText(QStringLiteral("select * from tie order by k"));
        q.Open();
        if (block == 0)
            EXPECT_TRUE(q.AllFetched()) << "a block size of 0 reads every row at opening";
        QSet<int> ids;
        int rows = 0;
        // Starts below the smallest key, 0, so the first row passes the order check.
        int lastK = -1;
        for (; !q.Eof(); q.Next()) {
            ids.insert(q.FieldByName(QStringLiteral("id"))->AsInteger());
            const int k = q.FieldByName(QStringLiteral("k"))->AsInteger();
            EXPECT_GE(k, lastK);
            lastK = k;
            ++rows;
        }
        EXPECT_EQ(rows, 3000);
        // One repeated row and one lost row would still add up to 3000 visits; only the distinct
        // ids reveal that.
        EXPECT_EQ(ids.size(), 3000);
    }
}

TEST_P(DataSetFetch, RecordCountFollowsOwnChangesBeforeEveryRowIsRead)
{
    CreateGuests();
    QStringList names;
    for (int i = 0; i < 30; ++i)
        names << QStringLiteral("N%1").arg(i, 2, 10, QLatin1Char('0'));
    AddGuests(names);
    TADOQuery q(conn.get());
    q.FetchBlockSize = 5;
    q.SQL.SetText(QStringLiteral("select * from Guest order by Name"));
    q.Open();
    EXPECT_EQ(q.RecordCount(), 30);
    q.Delete();
    EXPECT_EQ(q.RecordCount(), 29);
    q.Insert();
    EXPECT_EQ(q.RecordCount(), 30) << "the pending new record counts";
    q.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("A"));
    q.Post();
    // Posting turns the pending record into a stored one, so it must not be counted twice: 30 - 1
    // + 1 stays 30.
    EXPECT_EQ(q.RecordCount(), 30);
    // Shows that the counts above were kept right while part of the result was still unread.
    EXPECT_FALSE(q.AllFetched());
}

// Fixture for the model tests: a query over three guests, a data source on it and a model on that
// source. The query is left closed so that a test can set handlers or the block size before
// opening. With all fields visible, the columns are Id 0, Name 1, Room 2 and Price 3.
class DataSetModel : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        CreateGuests();
        AddGuests({QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cid")});
        q = std::make_unique<TADOQuery>(conn.get());
        q->SQL.SetText(QStringLiteral("select Id, Name, Room, Price from Guest order by Room"));
        src = std::make_unique<TDataSource>(q.get());
        model = std::make_unique<TDataSetModel>();
        model->SetDataSource(src.get());
    }
    void TearDown() override
    {
        // Released from the model down to the query, each user before what it refers to, and all
        // before the base teardown. Left to the destructors, they would outlive DbTest::TearDown.
        // After a skipped SetUp the pointers are null and reset does nothing.
        model.reset();
        src.reset();
        q.reset();
        DbTest::TearDown();
    }
    QString Cell(int row, int col) { return model->data(model->index(row, col)).toString(); }

    std::unique_ptr<TADOQuery> q;
    std::unique_ptr<TDataSource> src;
    std::unique_ptr<TDataSetModel> model;
};
VEXO_DB_SUITE(DataSetModel);

TEST_P(DataSetModel, ColumnsAreTheVisibleFieldsWithTheirLabelsAndTexts)
{
    EXPECT_EQ(model->rowCount(), 0);
    // The changes are made between DisableControls and EnableControls during opening, yet the
    // model has to show them by the time Open returns.
    q->AfterOpen = [](TDataSet *ds) {
        ds->DisableControls();
        ds->FieldByName(QStringLiteral("Id"))->SetVisible(false);
        ds->FieldByName(QStringLiteral("Name"))->SetDisplayLabel(QStringLiteral("姓名"));
        ds->FieldByName(QStringLiteral("Room"))->SetDisplayLabel(QStringLiteral("房号"));
        // A get-text handler reads another field of the same row.
        ds->FieldByName(QStringLiteral("Room"))->OnGetText = [](TField *f, QString &text, bool) {
            text = f->DataSet()->FieldByName(QStringLiteral("Name"))->AsString() + QLatin1Char(':') + f->AsString();
        };
        ds->EnableControls();
    };
    q->Open();
    // Hiding Id shifts the rest, so Name, Room and Price become columns 0, 1 and 2.
    ASSERT_EQ(model->columnCount(), 3);
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("姓名"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("房号"));
    EXPECT_EQ(model->headerData(2, Qt::Vertical).toInt(), 3);
    // The handler must see the name from the row being drawn, although the data set stands on
    // record 1.
    EXPECT_EQ(Cell(2, 1), QStringLiteral("Cid:103"));
    EXPECT_EQ(q->RecNo(), 1) << "drawing other rows does not move the data set";
    EXPECT_EQ(model->data(model->index(0, 1), Qt::TextAlignmentRole).toInt() & Qt::AlignRight, Qt::AlignRight);
    // The lookup uses "name" for the field Name, so it also relies on field names ignoring case.
    EXPECT_EQ(model->FieldOfColumn(0), q->FieldByName(QStringLiteral("name")));

    q->FieldByName(QStringLiteral("Price"))->SetVisible(false);
    EXPECT_EQ(model->columnCount(), 2);
    q->Close();
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(model->columnCount(), 0);
}

TEST_P(DataSetModel, FollowsInsertsDeletesAndMoves)
{
    q->Open();
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy current(model.get(), &TDataSetModel::currentRowChanged);
    q->Next();
    ASSERT_FALSE(current.isEmpty());
    // The signal carries a row counted from 0, while RecNo counts from 1: the second record is row
    // 1.
    EXPECT_EQ(current.last().at(0).toInt(), 1);
    // A new record takes up a model row before it is posted, and Cancel has to take that row away
    // again.
    q->Insert();
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(model->rowCount(), 4);
    q->Cancel();
    EXPECT_EQ(removed.size(), 1);
    EXPECT_EQ(model->rowCount(), 3);
    q->Delete();
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(Cell(1, 1), QStringLiteral("Cid"));
}

TEST_P(DataSetModel, EditingACellEditsTheRecord)
{
    q->Open();
    const QModelIndex cell = model->index(2, 2); // Cid's room
    ASSERT_TRUE(model->flags(cell) & Qt::ItemIsEditable);
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    // Writing to row 2 moves the data set to record 3 and leaves it in edit state; nothing is
    // posted yet.
    ASSERT_TRUE(model->setData(cell, QStringLiteral("305")));
    EXPECT_EQ(q->RecNo(), 3);
    EXPECT_EQ(q->State(), dsEdit);
    EXPECT_FALSE(changed.isEmpty());
    EXPECT_EQ(Cell(2, 2), QStringLiteral("305"));
    EXPECT_FALSE(model->setData(model->index(0, 2), QStringLiteral("x")))
        << "moving away posts; the bad text is refused";
    EXPECT_FALSE(model->LastError().isEmpty());
    q->Cancel();
    // Cancel cannot undo the 305, because leaving Cid's row for row 0 had already posted it. The
    // count reads it back from the database.
    EXPECT_EQ(CountRows(QStringLiteral("Guest where Room = 305")), 1);
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable) << "the identity column is read-only";
}

TEST_P(DataSetModel, GridViewShowsTheFirstBlock)
{
    QStringList names;
    for (int i = 0; i < 500; ++i)
        names << QStringLiteral("Guest %1").arg(i, 3, 10, QLatin1Char('0'));
    AddGuests(names);
    q->FetchBlockSize = 100;
    q->Open();
    // Being local, the view is destroyed before TearDown releases the model it shows.
    QTableView view;
    view.setModel(model.get());
    view.resize(500, 300);
    view.show();
    // Lets the pending show and paint events run, so that the view really asks the model for rows.
    QCoreApplication::processEvents();
    EXPECT_GE(model->rowCount(), 100);
    // The table holds 3 + 500 = 503 guests. The view may fetch beyond the first 100, but showing
    // it must not pull in the whole result.
    EXPECT_LT(q->FetchedRowCount(), 503);
    const QImage shot = view.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    // The picture is written only when this variable is set; otherwise the test leaves no file
    // behind.
    const QString out = qEnvironmentVariable("VEXO_SHOT_DIR");
    if (!out.isEmpty())
        shot.save(out + QStringLiteral("/dataset-grid.png"));
}
