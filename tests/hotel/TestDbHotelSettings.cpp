// The hotel's single-row settings (check-out policy, common pick lists) and the salesmen.
#include "tests/hotel/HotelDbFixture.h"

#include "hotel/UFangTaiColor.h"
#include "hotel/UHotelEnums.h"
#include "hotel/UStayDbHelpers.h"
#include "hotel/UqvJzPolicy.h"
#include "ui/Uqvcolor.h"

#include "platform/db/UADODataSet.h"

// Stores the check-out policy, the pick lists, the board colours and the salesmen in the test
// database and checks what comes back. The settings objects load themselves when constructed and
// write with Save, so a test saves one object and builds a second to see what the table really
// holds. Salesmen go through a dataset instead: its hooks set the captions on opening and check a
// row before it is posted. Row counts and plain SQL confirm that a refused or repeated write left
// nothing extra behind.
class DbHotelSettings : public HotelDbTest {
protected:
    // The salesmen as the salesmen window lists them: a query of its own with the captions after opening
    // and the check before posting.
    static std::unique_ptr<TADOQuery> SalesMen()
    {
        auto q = hotelstay::NewQuery();
        q->SQL.SetText(QStringLiteral("select * from SalesMember order by SalesMan"));
        // Runs on opening, so captions and hidden columns can be checked only after Open.
        q->AfterOpen = [](TDataSet *ds) { SetSalesMemberCaptions(ds); };
        // An exception thrown here stops the Post, so the refused row never reaches the table.
        q->BeforePost = [](TDataSet *ds) { ValidateSalesMember(ds); };
        return q;
    }
};

TEST_P(DbHotelSettings, APolicyWithoutStoredRowHasTheDefaultsAndSavesAsOneRow)
{
    TqvJzPolicy &policy = g_JzPolicyMgr.GetPolicy();
    EXPECT_EQ(policy.Morning_reg_time.time(), QTime(6, 0));
    EXPECT_EQ(policy.Jiesuan_time1.time(), QTime(12, 0));
    EXPECT_EQ(policy.Jiesuan_time2.time(), QTime(18, 0));
    EXPECT_DOUBLE_EQ(policy.Morning_day, 1.0);
    EXPECT_DOUBLE_EQ(policy.Add_day1, 0.5);
    EXPECT_DOUBLE_EQ(policy.Add_day2, 1.0);
    EXPECT_TRUE(policy.BDanRiJieZhangAdd);
    EXPECT_TRUE(policy.BLockPhoneAfterLeave);
    EXPECT_EQ(policy.FangTaiAfterJieZhang, 0);
    EXPECT_EQ(policy.MoneyAccuracyType, 0);
    // The manager hands out one shared object; a change made through this reference is seen by
    // each later caller of GetPolicy.
    EXPECT_EQ(&g_JzPolicyMgr.GetPolicy(), &policy);

    policy.MoneyAccuracyType = 1;
    policy.FangTaiAfterJieZhang = 5;
    // Only the time of day matters when this is read back; the date is day zero of Delphi's
    // TDateTime.
    policy.Jiesuan_time1 = QDateTime(QDate(1899, 12, 30), QTime(13, 30));
    policy.Add_day1 = 0.25;
    policy.BGuoLvJuXiang = true;
    policy.Save();
    // The second save must replace the row: were it to add one, the count below would be 2.
    policy.Save();
    EXPECT_EQ(Count("djjzshezhi"), 1);

    // A new object reads the table, whereas GetPolicy would return the one just edited and prove
    // nothing about storage.
    TqvJzPolicy reread;
    EXPECT_EQ(reread.MoneyAccuracyType, 1);
    EXPECT_EQ(reread.FangTaiAfterJieZhang, 5);
    EXPECT_EQ(reread.Jiesuan_time1.time(), QTime(13, 30));
    EXPECT_DOUBLE_EQ(reread.Add_day1, 0.25);
    EXPECT_TRUE(reread.BGuoLvJuXiang);
    // The stored accuracy reaches the calculation: with type 1, 1.05 becomes 1.1.
    EXPECT_DOUBLE_EQ(reread.RoundMoney(1.05), 1.1);
}

TEST_P(DbHotelSettings, AFailedSaveOfASingleRowSettingKeepsTheStoredRow)
{
    TqvJzPolicy policy;
    policy.Add_day2 = 0.75;
    policy.Save();
    TCommonOption options;
    options.Nation = QStringLiteral("汉族");
    options.Save();
    TFangTaiColor colours;
    colours.RepairColor = clRed;
    colours.Save();

    // Each second save fails after the old row is gone (its insert is refused): the first row stays.
    auto refuseInserts = [this](const QString &table) {
        // PostgreSQL needs a function behind the trigger. It is shared, hence "or replace" for the
        // second table, while the trigger name carries the table name.
        Exec(Sql(QStringLiteral("create trigger trg_%1_refuse before insert on %1 begin "
                                "select raise(abort, 'refused'); end")
                     .arg(table),
                 QStringLiteral("create or replace function refuse_insert() returns trigger as $$ begin raise "
                                "exception 'refused'; end; $$ language plpgsql; create trigger trg_%1_refuse before "
                                "insert on %1 for each row execute function refuse_insert()")
                     .arg(table)));
    };
    // The triggers come only after the first saves, which need their inserts to succeed.
    refuseInserts("djjzshezhi");
    refuseInserts("CommonOption");
    policy.Add_day2 = 2.0;
    EXPECT_ANY_THROW(policy.Save());
    options.Nation = QStringLiteral("回族");
    EXPECT_ANY_THROW(options.Save());
    // The board colours re-create their table: a script that fails after the drop leaves the old table.
    ResourceCopy copy;
    // The first statement succeeds and leaves a new table with only an Id; the second fails. The
    // old table with its colour can therefore return only if the drop and the create are both
    // undone.
    WriteScriptFile(copy.Path() + "ScriptData/" + (Pg() ? "postgres" : "sqlite") + "/FangTaiColor.sql",
                    "CREATE TABLE FangTaiColor (Id int)\ngo\nCREATE TABLE broken syntax (\ngo\n");
    colours.RepairColor = clGreen;
    EXPECT_ANY_THROW(colours.Save());

    EXPECT_EQ(Count("djjzshezhi"), 1);
    // Read from the table, since the policy object still holds the 2.0 that was refused.
    EXPECT_DOUBLE_EQ(Float("select Add_day2 from djjzshezhi"), 0.75);
    EXPECT_EQ(Count("CommonOption"), 1);
    EXPECT_EQ(TCommonOption().Nation, QStringLiteral("汉族"));
    EXPECT_EQ(Count("FangTaiColor"), 1);
    EXPECT_EQ(TFangTaiColor().RepairColor, clRed);
}

TEST_P(DbHotelSettings, AnOldPolicyTableWithoutAccuracyAndPhoneLockLoadsAndSavesWithoutThem)
{
    Exec("drop table djjzshezhi");
    // The same table without MoneyAccuracyType and BLockPhoneAfterLeave.
    Exec(Sql("create table djjzshezhi (Id INTEGER PRIMARY KEY AUTOINCREMENT, Morning_reg_time datetime, "
             "Morning_day float, Jiesuan_time1 datetime, Add_day1 float, Jiesuan_time2 datetime, Add_day2 float, "
             "BDanRiJieZhangAdd bit, FangTaiAfterJieZhang int, BGuoLvJuXiang bit)",
             "create table djjzshezhi (Id serial primary key, Morning_reg_time timestamp(0), Morning_day double "
             "precision, Jiesuan_time1 timestamp(0), Add_day1 double precision, Jiesuan_time2 timestamp(0), "
             "Add_day2 double precision, BDanRiJieZhangAdd boolean, FangTaiAfterJieZhang int, BGuoLvJuXiang "
             "boolean)"));
    TqvJzPolicy policy;
    policy.Morning_day = 0.5;
    // There is no column for this value: Save must succeed without it, and the next load falls
    // back to the default 0.
    policy.MoneyAccuracyType = 2;
    policy.Save();
    TqvJzPolicy reread;
    EXPECT_DOUBLE_EQ(reread.Morning_day, 0.5);
    EXPECT_EQ(reread.MoneyAccuracyType, 0);
    EXPECT_TRUE(reread.BLockPhoneAfterLeave);
}

TEST_P(DbHotelSettings, CommonOptionsStartEmptyAndAreStoredAsOneRow)
{
    TCommonOption empty;
    EXPECT_TRUE(empty.Kefangdengji.isEmpty());
    EXPECT_TRUE(empty.ObjectStay.isEmpty());
    empty.Kefangdengji = QStringLiteral("标准间\r\n豪华间");
    empty.LvkeNotice = QStringLiteral("退房时间为中午12点。");
    empty.Save();
    // The same object is saved again, so the room grades set before the first save must survive
    // the second.
    empty.Nation = QStringLiteral("汉族\r\n回族");
    empty.Save();
    EXPECT_EQ(Count("CommonOption"), 1);
    TCommonOption reread;
    EXPECT_EQ(reread.Kefangdengji, QStringLiteral("标准间\r\n豪华间"));
    EXPECT_EQ(reread.Nation, QStringLiteral("汉族\r\n回族"));
    EXPECT_EQ(reread.LvkeNotice, QStringLiteral("退房时间为中午12点。"));
}

TEST_P(DbHotelSettings, SalesmenAreUniqueByName)
{
    const auto query = SalesMen();
    TADOQuery &sales = *query;
    sales.Open();
    EXPECT_FALSE(sales.FieldByName("Id")->Visible());
    EXPECT_EQ(sales.FieldByName("SalesMan")->DisplayLabel(), QStringLiteral("销售员"));
    for (const char *name : {"王五", "李四"}) {
        sales.Append();
        sales.FieldByName("SalesMan")->SetAsString(QString::fromUtf8(name));
        sales.FieldByName("Department")->SetAsString(QStringLiteral("销售部"));
        sales.Post();
    }

    sales.Append();
    sales.FieldByName("SalesMan")->SetAsString(QStringLiteral("王五"));
    // Caught by hand because the message text is checked too, not just the type.
    try {
        sales.Post();
        FAIL() << "a second 王五 was stored";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("销售员 王五 已经存在."));
    }
    // The refused row is still pending, so this changes its name rather than starting another row.
    sales.FieldByName("SalesMan")->SetAsString(QString());
    EXPECT_THROW(sales.Post(), Exception);
    sales.FieldByName("SalesMan")->SetAsString(QStringLiteral("   ")); // blanks pass the empty-name test
    sales.Post();
    // 王五, 李四 and the name made of blanks.
    EXPECT_EQ(Count("SalesMember"), 3);

    ASSERT_TRUE(sales.Locate("SalesMan", QStringLiteral("李四")));
    sales.Edit();
    sales.FieldByName("Department")->SetAsString(QStringLiteral("前台")); // unchanged name passes
    sales.Post();
    sales.Edit();
    sales.FieldByName("SalesMan")->SetAsString(QStringLiteral("王五"));
    EXPECT_THROW(sales.Post(), Exception);
    // Drops the refused name and leaves the edit state before the next Append.
    sales.Cancel();

    // A pending bad row is shown, cancelled and not stored.
    sales.Append();
    sales.FieldByName("SalesMan")->SetAsString(QStringLiteral("王五"));
    PostPendingChanges(&sales);
    EXPECT_EQ(sales.State(), dsBrowse);
    // Exactly one message: the earlier refused posts threw to the caller and showed nothing.
    ASSERT_EQ(Prompt().told.size(), 1u);
    EXPECT_EQ(Prompt().told[0].text, QStringLiteral("销售员 王五 已经存在."));
    sales.Close();
    EXPECT_EQ(Count("SalesMember"), 3);

    QStringList names;
    FillSalesManNames(names);
    // Sorting makes the check independent of the filling order; by character code the empty entry
    // comes first, then 李 (U+674E), then 王 (U+738B). The name stored as three blanks does not
    // appear with its blanks.
    names.sort();
    EXPECT_EQ(names, QStringList({"", "李四", "王五"}));

    sales.Open();
    ASSERT_TRUE(sales.Locate("SalesMan", QStringLiteral("李四")));
    sales.Delete();
    // Three rows less the deleted one, seen without reopening the query.
    EXPECT_EQ(sales.RecordCount(), 2);
    sales.Close();
}

TEST_P(DbHotelSettings, PendingRowsArePostedOrCancelled)
{
    const auto query = SalesMen();
    TADOQuery &sales = *query;
    // False for a query that is not open; once open, true even with nothing pending.
    EXPECT_FALSE(PostPendingChanges(&sales));
    sales.Open();
    EXPECT_TRUE(PostPendingChanges(&sales));
    sales.Append();
    sales.FieldByName("SalesMan")->SetAsString(QStringLiteral("赵六"));
    EXPECT_TRUE(PostPendingChanges(&sales));
    sales.Append();
    sales.FieldByName("SalesMan")->SetAsString(QStringLiteral("赵六"));
    PostOrCancelTable(&sales); // silently cancelled
    EXPECT_EQ(sales.State(), dsBrowse);
    EXPECT_TRUE(Prompt().told.empty());
    // The first 赵六 was posted, the duplicate was dropped.
    EXPECT_EQ(Count("SalesMember"), 1);
}

VEXO_HOTEL_DB_SUITE(DbHotelSettings);
