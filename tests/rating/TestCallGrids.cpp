// The look of the call-record grids and the statistics grids over SQLite data sets, offscreen.
#include "tests/rating/TestRatingDbFixture.h"

#include "platform/db/UADODataSet.h"
#include "rating/UDHCXOption.h"
#include "rating/forms/URatingGrids.h"
#include "ui/UDBGridEh.h"

// Each test runs against a database seeded with two priced calls. Show() opens a query and feeds
// it through a data source into an offscreen grid, one of the grid setup functions is applied to
// that grid, and the test then reads back titles, footers, widths and sort markers through
// Column(). The query has to be open before Column() is used, since the columns are looked up by
// field name.
class RatingGrids : public RatingDbTest {
protected:
    void SetUp() override
    {
        RatingDbTest::SetUp();
        // A skip or fatal failure in the base SetUp() only returns from that function, so it is
        // checked here before the inserts use the database.
        if (IsSkipped() || HasFailure())
            return;
        // The two charges, 0.2 and 0.56, add up to the 0.76 that both tests expect in the money
        // footer, and the two rows give the footer count of 2.
        g_SqlFunc->ExecSql("insert into pthd (PhoneNum, UserName, Account, AgreeNum, Dept, Trk, callNum, callPlace, "
                           "Duration, coefficient, callMoney) values ('8001', '801', '', '', '', '01', '88886666', "
                           "'市话', '00:01:00', '100%', 0.2)");
        g_SqlFunc->ExecSql("insert into pthd (PhoneNum, UserName, Account, AgreeNum, Dept, Trk, callNum, callPlace, "
                           "Duration, coefficient, callMoney) values ('8002', '802', '', '', '', '02', '88886667', "
                           "'市话', '00:04:01', '100%', 0.56)");
    }
    void TearDown() override
    {
        // Released from the user to the used: the grid refers to the source, the source to the
        // query, and the query to the connection, so all go before the base teardown.
        grid.reset();
        source.reset();
        query.reset();
        RatingDbTest::TearDown();
    }

    void Show(const QString &sql)
    {
        query = std::make_unique<TADOQuery>(dm->ADOConnection.get());
        query->SQL.SetText(sql);
        source = std::make_unique<TDataSource>(query.get());
        grid = std::make_unique<TDBGridEh>();
        grid->SetDataSource(source.get());
        query->Open();
        grid->resize(900, 300);
        grid->show();
    }

    // ASSERT_* cannot be used in a function that returns a value, so a missing column is recorded
    // under its field name and null is still returned.
    TColumnEh *Column(const char *field) const
    {
        TColumnEh *c = grid->FieldColumns(QLatin1String(field));
        EXPECT_NE(c, nullptr) << field;
        return c;
    }

    // Declared in order of dependency, so that implicit destruction, which runs in reverse, also
    // takes the grid first and the query last.
    std::unique_ptr<TADOQuery> query;
    std::unique_ptr<TDataSource> source;
    std::unique_ptr<TDBGridEh> grid;
};

TEST_P(RatingGrids, CallRecordGridTitlesFootersAndOptions)
{
    Show("select * from pthd order by id");
    SetupHuaDanColumns(query.get());
    SetupHuaDanGrid(grid.get(), 2);

    EXPECT_EQ(grid->Options(), TDBGridOptions(dgTitles | dgColumnResize | dgColLines | dgRowLines | dgRowSelect |
                                              dgAlwaysShowSelection));
    EXPECT_EQ(grid->FrozenCols(), 2);
    EXPECT_EQ(grid->FooterRowCount(), 1);
    EXPECT_EQ(grid->FooterColor(), clMoneyGreen);
    EXPECT_EQ(grid->FooterFont().Color, clMaroon);
    EXPECT_TRUE(grid->SumList().Active());

    // The grid titles, which differ from the column labels for UserName and Trk.
    EXPECT_EQ(Column("PhoneNum")->Title.Caption(), QStringLiteral("主叫号码"));
    EXPECT_EQ(Column("UserName")->Title.Caption(), QStringLiteral("电话用户"));
    EXPECT_EQ(query->FieldByName("UserName")->DisplayLabel(), QStringLiteral("用户名称"));
    EXPECT_EQ(Column("Trk")->Title.Caption(), QStringLiteral("中继号"));
    EXPECT_EQ(Column("accountuser")->Title.Caption(), QStringLiteral("帐号用户"));
    EXPECT_EQ(Column("callMoney")->Title.Caption(), QStringLiteral("话费"));
    // The rows are ordered by id, so this marker comes from the grid setup and not from the
    // query's order.
    EXPECT_EQ(Column("startDateTime")->Title.SortMarker(), smUpEh);
    EXPECT_EQ(Column("PhoneNum")->Title.SortMarker(), smNoneEh);
    EXPECT_EQ(Column("id")->Title.Caption(), QStringLiteral("id")); // not a call-record title: kept

    // Row count under the caller, sum of the charges under the money.
    EXPECT_EQ(grid->FooterValue(Column("PhoneNum")->Index()).toInt(), 2);
    EXPECT_NEAR(grid->FooterValue(Column("callMoney")->Index()).toDouble(), 0.76, 1e-9);
    EXPECT_TRUE(grid->FooterText(Column("UserName")->Index()).isEmpty());
}

TEST_P(RatingGrids, StatisticsGridCaptionsFootersAndWidths)
{
    // The constant 2 and the aliases supply the field names that the setup looks for, without real
    // statistics.
    Show("select PhoneNum, UserName, 2 as gjCS, callMoney as sumMoney, BAccount as BGuoLvJuXiang, "
         "BAccount as BShiHua, Trk from pthd order by id");
    // Set before the setup runs, to show below that the setup leaves this caption alone.
    Column("Trk")->Title.SetCaption(QStringLiteral("线路"));
    SetupStatGrid(grid.get(), 1);

    EXPECT_EQ(grid->Options(), TDBGridOptions(dgTitles | dgColumnResize | dgColLines | dgRowLines | dgRowSelect |
                                              dgAlwaysShowSelection));
    EXPECT_EQ(grid->FrozenCols(), 1);
    EXPECT_EQ(grid->FooterColor(), clMoneyGreen);
    EXPECT_EQ(grid->FooterFont().Color, clMaroon);
    EXPECT_EQ(Column("PhoneNum")->Title.Caption(), QStringLiteral("电话号码"));
    EXPECT_EQ(Column("PhoneNum")->Title.SortMarker(), smUpEh);
    EXPECT_EQ(Column("UserName")->Title.Caption(), QStringLiteral("电话用户"));
    EXPECT_EQ(Column("gjCS")->Title.Caption(), QStringLiteral("国际次数"));
    EXPECT_EQ(Column("BGuoLvJuXiang")->Title.Caption(), QStringLiteral("计算规则|过滤自定义免费局向"));
    // Both rule columns are read from BAccount, so the differing widths follow the field name and
    // not the data.
    EXPECT_EQ(Column("BGuoLvJuXiang")->Width(), 50);
    EXPECT_EQ(Column("BShiHua")->Width(), 40);
    EXPECT_EQ(Column("Trk")->Title.Caption(), QStringLiteral("线路")); // not a statistics field: kept

    EXPECT_EQ(grid->FooterValue(Column("PhoneNum")->Index()).toInt(), 2);
    // A sum, 2 + 2 = 4, which a row count of 2 could not be mistaken for.
    EXPECT_EQ(grid->FooterValue(Column("gjCS")->Index()).toInt(), 4);
    EXPECT_NEAR(grid->FooterValue(Column("sumMoney")->Index()).toDouble(), 0.76, 1e-9);
    EXPECT_TRUE(grid->FooterText(Column("Trk")->Index()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Gui, RatingGrids, ::testing::Values(CoreBackend::Sqlite), CoreBackendName);
