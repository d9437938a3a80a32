// Call-record query options on the database: per-table sums, a room's phone charges for a period (what the
// hotel's check-out calls), monthly periods without double counting, copies into work tables, the free
// directions bound as parameters, and the saved defaults.
#include "tests/rating/TestRatingDbFixture.h"

#include "core/UTmpTableMgr.h"
#include "rating/UDHCXOption.h"

using namespace ratingtest;

class DbQueryOptions : public RatingDbTest {
protected:
    void SetUp() override
    {
        RatingDbTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        InsertTables(FixtureTables());
        TPBXHuaDan rater;
        std::vector<TRatedHd> calls;
        auto add = [&](const TqvFetchedHd &r) {
            rater.Rate(r);
            calls.push_back(rater.RatedCall());
        };
        // Room 801 (extension 8001) from 2024-03-01 12:00 to 2024-03-05 12:00.
        add(Hd("8001", "0014155550123", "2024-03-02 10:00:00", 60));    // gjhd 8.0
        add(Hd("8001", "01062345678", "2024-03-02 11:00:00", 120));     // gnhd 0.6
        add(Hd("8001", "15012345678", "2024-03-03 09:00:00", 60));      // teshuhuadan 0.15 (Sunday: no "0" coefficient)
        add(Hd("8001", "1795101062345678", "2024-03-04 10:00:00", 60)); // IPhd 0.4
        add(Hd("8001", "88886666", "2024-03-04 10:00:00", 60));         // pthd 0.2
        add(Hd("8001", "88886666", "2024-03-04 11:00:00", 181));        // pthd 0.38
        add(AccountHd("8001", "01062345678", "2024-03-04 12:00:00", 60, "1234")); // an account call: not the room's
        add(Hd("8001", "01062345678", "2024-03-06 10:00:00", 60));                // after check-out
        add(Hd("8002", "01062345678", "2024-03-04 10:00:00", 60));                // another room
        add(Hd("8001", "01062345678", "2024-04-01 00:00:00", 60));                // midnight on the first of April
        add(Hd("8001", "8002", "2024-03-04 10:00:00", 60, 2, false, ""));         // internal, nxhd
        const std::vector<bool> stored = TqvHuaDanStore().Store(calls);
        ASSERT_EQ(std::count(stored.begin(), stored.end(), true), static_cast<long>(calls.size()));
    }
};

TEST_P(DbQueryOptions, RoomPhoneChargesForAStay)
{
    TDHCXOption opt;
    opt.bguoji = opt.bguonei = opt.bbendi = opt.bip = false;
    opt.bZhangHao = true;
    opt.bshihua = true;
    const QDateTime in = At("2024-03-01 12:00:00"), out = At("2024-03-05 12:00:00");
    EXPECT_NEAR(opt.SumRoomPhoneCharges(" 801 ", in, out), 8.0 + 0.6 + 0.15 + 0.4 + 0.2 + 0.38, 1e-9);
    // The four long-distance categories always count and account calls never.
    EXPECT_TRUE(opt.bguoji && opt.bguonei && opt.bbendi && opt.bip);
    EXPECT_FALSE(opt.bZhangHao);
    // Ordinary local calls only above the free limit when they are not charged all.
    opt.bshihua = false;
    opt.ShiHuaFreeLimit = 0.2;
    EXPECT_NEAR(opt.SumRoomPhoneCharges("801", in, out), 8.0 + 0.6 + 0.15 + 0.4 + 0.38, 1e-9);
    // Both ends of the stay count.
    EXPECT_NEAR(opt.SumRoomPhoneCharges("801", At("2024-03-02 10:00:00"), At("2024-03-02 11:00:00")), 8.6, 1e-9);
    EXPECT_DOUBLE_EQ(opt.SumRoomPhoneCharges("999", in, out), 0.0);
}

// The hotel's check-out sums a room's phone charges on a copy of the shared options (g_DhcxOptMgr), loaded
// from the saved defaults on first use; a change to the shared options shows in the next check-out.
TEST_P(DbQueryOptions, RoomPhoneChargesThroughTheCheckOutsSharedOptions)
{
    g_DhcxOptMgr.FreeOption();
    const QDateTime in = At("2024-03-01 12:00:00"), out = At("2024-03-05 12:00:00");
    auto checkOutCharges = [&](const QString &room) {
        TDHCXOption options = *g_DhcxOptMgr.GetOption(); // what the check-out does
        return options.SumRoomPhoneCharges(room, in, out);
    };
    EXPECT_NEAR(checkOutCharges("801"), 8.0 + 0.6 + 0.15 + 0.4 + 0.2 + 0.38, 1e-9);
    EXPECT_DOUBLE_EQ(checkOutCharges("8002"), 0.0);
    // The copy's adjustments (long-distance categories on, accounts off) leave the shared options as they are.
    g_DhcxOptMgr.GetOption()->bguoji = false;
    g_DhcxOptMgr.GetOption()->bZhangHao = true;
    EXPECT_NEAR(checkOutCharges("801"), 9.73, 1e-9);
    EXPECT_FALSE(g_DhcxOptMgr.GetOption()->bguoji);
    EXPECT_TRUE(g_DhcxOptMgr.GetOption()->bZhangHao);
    // Local calls above the free limit only, once the shared options say so.
    g_DhcxOptMgr.GetOption()->bshihua = false;
    g_DhcxOptMgr.GetOption()->ShiHuaFreeLimit = 0.2;
    EXPECT_NEAR(checkOutCharges("801"), 8.0 + 0.6 + 0.15 + 0.4 + 0.38, 1e-9);
    g_DhcxOptMgr.FreeOption();
}

TEST_P(DbQueryOptions, SumsPerTableAndTotal)
{
    TDHCXOption opt;
    opt.UserName = "801";
    opt.SetPeriod(At("2024-03-01 00:00:00"), At("2024-03-31 23:59:59"));
    const THuaFeiSum total = opt.SumHuaFei(shfUserName);
    EXPECT_EQ(opt.gjSum.cs, 1);
    EXPECT_NEAR(opt.gjSum.sumhf, 8.0, 1e-9);
    EXPECT_EQ(opt.gnSum.cs, 2); // 03-02 and 03-06; the account call is not counted
    EXPECT_EQ(opt.ptSum.cs, 2);
    EXPECT_EQ(opt.nxSum.cs, 0); // internal calls take no part by default
    EXPECT_EQ(total.cs, 1 + 2 + 1 + 1 + 2);
    EXPECT_NEAR(total.sumhf, 8.0 + 0.6 + 0.3 + 0.15 + 0.4 + 0.2 + 0.38, 1e-9);

    opt.bZhangHao = true;
    opt.Account = "1234";
    EXPECT_EQ(opt.SumHuaFei(shfAccount).cs, 1);
    opt.AccountUser = QStringLiteral("张三");
    EXPECT_EQ(opt.SumGnhd(shfAccountUser).cs, 1);
    opt.bZhangHao = false;
    opt.PhoneNum = "8002";
    EXPECT_EQ(opt.SumGnhd(shfPhoneNum).cs, 1);
    opt.Dept = QStringLiteral("客房部");
    EXPECT_EQ(opt.SumGnhd(shfDept).cs, 3);
    opt.AgreeNum = "HT-01";
    EXPECT_EQ(opt.SumGnhd(shfAgreeNum).cs, 2);
    EXPECT_THROW(opt.SumTable("gnhd", 9), Exception);
}

TEST_P(DbQueryOptions, InputChecksGiveZeroWithTheirWarnings)
{
    TDHCXOption opt;
    opt.SetPeriod(At("2024-03-01 00:00:00"), At("2024-03-31 23:59:59"));
    const THuaFeiSum s = opt.SumHuaFei(shfPhoneNum); // no phone number: one warning per flagged table
    EXPECT_EQ(s.cs, 0);
    EXPECT_DOUBLE_EQ(s.sumhf, 0.0);
    ASSERT_EQ(opt.SumWarnings.size(), 5);
    EXPECT_EQ(opt.SumWarnings.front(), QStringLiteral("电话号码不能为空"));
    EXPECT_EQ(opt.SumTable("", shfUserName).cs, 0);
    EXPECT_EQ(opt.SumWarnings.back(), QStringLiteral("话单表名不能为空"));
    EXPECT_EQ(opt.SumTable("gnhd", shfAccount).cs, 0);
    EXPECT_EQ(opt.SumWarnings.back(), QStringLiteral("电话帐号不能为空"));
    EXPECT_TRUE(Prompt().told.empty()) << "the caller shows the warnings";
    opt.bguoji = opt.bguonei = opt.bbendi = opt.bip = opt.bshihua = false;
    opt.UserName = "801";
    EXPECT_EQ(opt.SumHuaFei(shfUserName).cs, 0);
}

TEST_P(DbQueryOptions, MonthlyPeriodsCountAMidnightCallOnce)
{
    TDHCXOption opt;
    opt.UserName = "801";
    opt.SetMonthPeriod(2024, 3);
    const int march = opt.SumGnhd(shfUserName).cs;
    opt.SetMonthPeriod(2024, 4);
    const int april = opt.SumGnhd(shfUserName).cs;
    EXPECT_EQ(march, 2);
    EXPECT_EQ(april, 1);
    EXPECT_EQ(opt.PeriodCondition(), QStringLiteral(" startDateTime >= :time1 and startDateTime < :time2 "));
    // With both ends included the midnight call would fall in March as well.
    opt.SetPeriod(At("2024-03-01 00:00:00"), At("2024-04-01 00:00:00"));
    EXPECT_EQ(opt.SumGnhd(shfUserName).cs, 3);
    // December's month ends with the first of January.
    opt.SetMonthPeriod(2024, 12);
    EXPECT_EQ(opt.time2, At("2025-01-01 00:00:00"));
}

TEST_P(DbQueryOptions, CopyRecordsToAWorkTable)
{
    TTmpTableMgr tables;
    const QString work = tables.CreateTempTable("HDChaXun");
    TDHCXOption opt;
    opt.strTableName = work;
    opt.UserName = "801";
    opt.SetPeriod(At("2024-03-01 12:00:00"), At("2024-03-05 12:00:00"));
    opt.strWhere = QStringLiteral(" where UserName = :UserName and ") + opt.PeriodCondition() +
                   QStringLiteral(" and BAccount = :BAccount ");
    for (const char *t : {"gjhd", "gnhd", "teshuhuadan", "IPhd"})
        opt.CopyRecordsTo(t, work);
    // Ordinary calls above the free limit: the limit is a bound value.
    opt.Params.insert("xiane", 0.2);
    opt.strWhere += " and callMoney > :xiane ";
    opt.CopyRecordsTo("pthd", work);
    EXPECT_EQ(Count(work), 5);
    // Identical records collapse to one; an empty condition copies everything.
    const QString columns = dm->BuildFieldList("nxhd");
    g_SqlFunc->ExecSql(QStringLiteral("insert into nxhd (%1) select %1 from nxhd").arg(columns));
    const QString work2 = tables.CreateTempTable("HDChaXun");
    opt.strWhere.clear();
    opt.CopyRecordsTo("nxhd", work2);
    EXPECT_EQ(Count("nxhd"), 2);
    EXPECT_EQ(Count(work2), 1);
}

TEST_P(DbQueryOptions, FreeDirectionsAreBoundNotWritten)
{
    TqvSqlParams p;
    p.Add("JuXiang", "0'1");
    g_SqlFunc->ExecSql("insert into MianFeiJuXiang (JuXiang) values (:JuXiang)", p);
    g_SqlFunc->ExecSql("insert into MianFeiJuXiang (JuXiang) values ('010')");
    g_SqlFunc->ExecSql("insert into MianFeiJuXiang (JuXiang) values ('  ')");
    EXPECT_EQ(GetFreeJuXiangList(), QStringLiteral("0'1,010"));
    QVariantMap params;
    const QString condition = BuildFreeJuXiangCondition(params);
    EXPECT_FALSE(condition.contains("'"));
    EXPECT_EQ(params.size(), 2);

    TDHCXOption opt;
    opt.UserName = "801";
    opt.SetPeriod(At("2024-03-01 00:00:00"), At("2024-03-31 23:59:59"));
    opt.AppendFreeJuXiangFilter();
    EXPECT_EQ(opt.SumGnhd(shfUserName).cs, 0); // both domestic calls went to 010
    EXPECT_EQ(opt.SumGjhd(shfUserName).cs, 1);

    g_SqlFunc->ExecSql("delete from MianFeiJuXiang");
    QVariantMap none;
    EXPECT_TRUE(BuildFreeJuXiangCondition(none).isEmpty());
    EXPECT_TRUE(GetFreeJuXiangList().isEmpty());
}

TEST_P(DbQueryOptions, SavedDefaults)
{
    TDHCXOption empty;
    empty.LoadFromDb(); // no row: every flag off, no limit
    EXPECT_FALSE(empty.bguoji || empty.bguonei || empty.bbendi || empty.bip || empty.bshihua || empty.bNeiXian ||
                 empty.bComing || empty.bWake || empty.bJuXiangFilter || empty.bZhangHao);
    EXPECT_DOUBLE_EQ(empty.ShiHuaFreeLimit, 0.0);

    TDHCXOption opt;
    opt.bshihua = false;
    opt.bWake = true;
    opt.ShiHuaFreeLimit = 0.5;
    opt.SaveToDb();
    opt.SaveToDb();
    EXPECT_EQ(Count("DHCXOption"), 1);
    TDHCXOption back;
    back.LoadFromDb();
    EXPECT_TRUE(back.bguoji);
    EXPECT_FALSE(back.bshihua);
    EXPECT_TRUE(back.bWake);
    EXPECT_DOUBLE_EQ(back.ShiHuaFreeLimit, 0.5);

    // The shared option reads the saved defaults once per run.
    TqvDhcxOptMgr mgr;
    EXPECT_DOUBLE_EQ(mgr.GetOption()->ShiHuaFreeLimit, 0.5);
    g_SqlFunc->ExecSql("update DHCXOption set ShiHuaFreeLimit = 2");
    mgr.FreeOption();
    EXPECT_DOUBLE_EQ(mgr.GetOption()->ShiHuaFreeLimit, 0.0);
}

VEXO_RATING_DB_SUITE(DbQueryOptions);
