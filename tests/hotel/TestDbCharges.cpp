// The charge computation: the policy's day rules, the hourly rent, room-change fees and the check-out day's
// share of them, phone charges from the call tables, consumption, deposits, rounding to fen, jiao and yuan,
// and the recomputation of every in-house stay.
#include "rating/UDHCXOption.h"
#include "tests/hotel/StayDbFixture.h"

// Prices hotel stays and compares the results with expected figures. Some tests calculate on a
// TRoomOption that Stay builds in memory; others insert rooms, stays, calls and deposits, run the
// calculation and read the stored rows back. SetUp puts a policy in place and then known values
// into the query options behind g_DhcxOptMgr, which outlive a single test, so TearDown puts the
// saved copy back. A test that needs another policy calls SetPolicy again before it calculates.
class Charges : public StayDbTest {
protected:
    void SetUp() override
    {
        StayDbTest::SetUp();
        // A return inside the base SetUp does not end this one, so a skip or failure there has to
        // be checked here. m_saved then stays false.
        if (IsSkipped() || HasFailure())
            return;
        SetPolicy();
        TDHCXOption *shared = g_DhcxOptMgr.GetOption();
        m_savedShared = *shared;
        m_saved = true;
        // While bshihua is off, a pthd call costing no more than ShiHuaFreeLimit is left out of
        // the sum and a dearer one counts in full: 0.5 adds nothing, 0.6 adds 0.6.
        shared->bshihua = false;
        shared->ShiHuaFreeLimit = 0.5;
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped or failed SetUp. Without this check the
        // default-constructed m_savedShared would overwrite the shared options.
        if (m_saved)
            *g_DhcxOptMgr.GetOption() = m_savedShared;
        StayDbTest::TearDown();
    }

    // A stay of room 101 at price `price`, not stored.
    TRoomOption Stay(const QDateTime &in, double price = 100, int rentStyle = 0)
    {
        TRoomOption s;
        // The calculation looks up room changes by this number even though the stay itself is not
        // stored, so a change inserted for stay 1 affects it.
        s.djlsh = 1;
        s.RoomNum = "101";
        s.djTime = in;
        s.FangJia = price;
        s.RentStyle = rentStyle;
        return s;
    }

private:
    TDHCXOption m_savedShared;
    bool m_saved = false;
};

TEST_P(Charges, DayRulesOfThePolicy)
{
    struct Case {
        const char *in;
        const char *out;
        double days;
        bool minimum;
    };
    // Days are the nights passed, plus one for a check-in up to 06:00:00, plus a half for leaving
    // from 12:00:00 to 18:00:00 or a whole one for leaving later. 05:30 to 11:00 the next day is 1
    // + 1 = 2; 14:00 to 12:00 the next day is 1 + 0.5 = 1.5. The minimum only lifts a result below
    // one day: 14:00 to 16:00 on one day gives 0.5, or 1 with the minimum.
    const Case cases[] = {
        {"2024-05-01 14:00:00", "2024-05-02 11:00:00", 1.0, true},
        {"2024-05-01 05:30:00", "2024-05-02 11:00:00", 2.0, true}, // early morning
        {"2024-05-01 06:00:00", "2024-05-02 11:00:00", 2.0, true}, // exactly the morning time
        {"2024-05-01 06:00:01", "2024-05-02 11:00:00", 1.0, true},
        {"2024-05-01 14:00:00", "2024-05-02 12:00:00", 1.5, true}, // noon window opens
        {"2024-05-01 14:00:00", "2024-05-02 18:00:00", 1.5, true}, // 18:00 is still the noon rule
        {"2024-05-01 14:00:00", "2024-05-02 18:00:01", 2.0, true}, // evening rule
        {"2024-05-01 14:00:00", "2024-05-02 23:59:59", 2.0, true},
        {"2024-05-01 14:00:00", "2024-05-01 16:00:00", 1.0, true}, // same day, raised to the minimum
        {"2024-05-01 14:00:00", "2024-05-01 16:00:00", 0.5, false},
        {"2024-05-01 09:00:00", "2024-05-01 11:00:00", 0.0, false},
        {"2024-05-01 14:00:00", "2024-05-04 10:00:00", 3.0, true},
    };
    for (const Case &c : cases) {
        SetPolicy(0, 0, c.minimum);
        TRoomOption s = Stay(At(c.in));
        s.jzTime = At(c.out);
        EXPECT_DOUBLE_EQ(s.CalcRoomCharge(), c.days * 100) << c.in << " → " << c.out;
        EXPECT_DOUBLE_EQ(s.zsDays, c.days) << c.in << " → " << c.out;
        EXPECT_EQ(s.hfCiShu, 0);
    }
}

TEST_P(Charges, AStayWithARoomChangeGetsNoEarlyMorningDay)
{
    InsertRoomChange(1, "100", At("2024-05-01 05:00:00"), At("2024-05-01 08:00:00"), 0, 100, 0, "101");
    // The same times without a change record would give 2 days, one night and the early-morning
    // day. The record for stay 1 removes the second, in both calculations below.
    TRoomOption s = Stay(At("2024-05-01 05:00:00"));
    s.jzTime = At("2024-05-02 11:00:00");
    s.CalcRoomCharge();
    EXPECT_EQ(s.hfCiShu, 1);
    EXPECT_DOUBLE_EQ(s.zsDays, 1.0);
    s.jzTime = At("2024-05-02 08:00:00");
    s.CalcRoomChangeCharge();
    EXPECT_DOUBLE_EQ(s.zsDays, 1.0);
}

TEST_P(Charges, RoomChangeChargeHasNoNoonEveningOrMinimumRule)
{
    TRoomOption s = Stay(At("2024-05-01 05:00:00"));
    s.jzTime = At("2024-05-01 19:00:00");
    // No night has passed, so the 100 is the early-morning day alone; an evening rule would have
    // made it 200.
    EXPECT_DOUBLE_EQ(s.CalcRoomChangeCharge(), 100.0); // only the early-morning day
    s.djTime = At("2024-05-01 14:00:00");
    EXPECT_DOUBLE_EQ(s.CalcRoomChangeCharge(), 0.0);
    s.jzTime = At("2024-05-01 13:00:00");
    EXPECT_EQ(Failure([&] { s.CalcRoomChangeCharge(); }), QStringLiteral("换房时间不能小于登记时间。 "));
}

TEST_P(Charges, HourlyRent)
{
    struct Case {
        const char *out;
        int hours;
        double price;
    };
    // The first three hours cost 50 together and each further hour 15, with a started hour counted
    // as a whole one: 4 hours are 50 + 15 = 65, 5 hours 80. One minute past the fifth hour the
    // stay is charged by the day, here one day at 200.
    const Case cases[] = {
        {"2024-05-01 14:00:00", 1, 50},  // 0 minutes count as 1 hour
        {"2024-05-01 16:10:00", 3, 50},  // 2 h 10 min
        {"2024-05-01 18:00:00", 4, 65},  // 4 h exactly
        {"2024-05-01 19:00:00", 5, 80},  // at the limit
        {"2024-05-01 19:01:00", 6, 200}, // beyond the limit: the full-day charge
    };
    for (const Case &c : cases) {
        TRoomOption s = Stay(At("2024-05-01 14:00:00"), 200, 1);
        s.jzTime = At(c.out);
        EXPECT_DOUBLE_EQ(s.CalcRoomCharge(), c.price) << c.out;
        EXPECT_EQ(s.HourRentOpt.Hours, c.hours) << c.out;
        // For an hourly stay zsDays holds the hours, not days.
        EXPECT_DOUBLE_EQ(s.zsDays, c.hours) << c.out;
    }
    // The hourly charge never exceeds the full-day charge (0 here: no minimum day).
    SetPolicy(0, 0, false);
    // 09:00 to 11:00 passes no night and ends before noon, so the day rules give 0 and that caps
    // the hourly amount.
    TRoomOption s = Stay(At("2024-05-01 09:00:00"), 200, 1);
    s.jzTime = At("2024-05-01 11:00:00");
    EXPECT_DOUBLE_EQ(s.CalcRoomCharge(), 0.0);
}

TEST_P(Charges, CheckOutBeforeCheckInIsRefusedAndNothingIsWritten)
{
    InsertRoom("101");
    StayRow row;
    InsertStay(row);
    TRoomOption s;
    s.LoadByDjlsh(1, "RuZhuDengJi");
    // Saving is requested here, so a jzTime that is still null shows the refusal left the stored
    // row untouched.
    EXPECT_EQ(Failure([&] { s.CalcCharges(true, At("2024-02-28 10:00:00")); }),
              QStringLiteral("结帐时间不能小于登记时间。   "));
    EXPECT_EQ(Count("select count(*) from RuZhuDengJi where jzTime is not null"), 0);
}

TEST_P(Charges, TheWholeBillRoundedToFenJiaoAndYuan)
{
    InsertRoom("101");
    InsertRoom("102");
    StayRow row;
    row.djTime = At("2024-05-01 14:00:00");
    row.fangJia = 100.05;
    InsertStay(row);
    InsertConsumption(1, 10.04, At("2024-05-02 19:00:00"));
    InsertConsumption(1, 5.55, At("2024-05-03 08:00:00"));
    InsertDeposit(1, 300);
    // The thousandth makes the phone sum 12.345 + 0.6 = 12.945, a half at fen that has to round up
    // to 12.95. The rent does the same: 2.5 × 100.05 = 250.125 becomes 250.13.
    InsertCall("gjhd", "101", At("2024-05-02 10:00:00"), 12.345);
    InsertCall("pthd", "101", At("2024-05-03 09:00:00"), 0.5);      // ordinary call at the free limit: free
    InsertCall("pthd", "101", At("2024-05-03 10:00:00"), 0.6);      // dearer: counts in full
    InsertCall("gnhd", "101", At("2024-05-02 11:00:00"), 50, true); // under an account code
    InsertCall("IPhd", "101", At("2024-05-01 13:59:59"), 7);        // before check-in
    InsertCall("teshuhuadan", "102", At("2024-05-02 11:00:00"), 9); // another room

    struct Expect {
        int accuracy;
        double zsFei, dhFei, qtFei, jzMoney, YingBu, drzsFei, drdhFei, drqtFei, drXiaoFei;
    };
    // Each part is rounded first and the total adds the rounded parts. With jiao, 250.1 + 12.9 +
    // 15.6 = 278.6, whereas rounding the exact sum of 278.66 would give 278.7. YingBu is the total
    // less the deposit of 300. The check-out day's share has one full day's price, although that
    // day adds only a half to zsDays, and just the call and the consumption dated 3 May.
    const Expect cases[] = {
        {0, 250.13, 12.95, 15.59, 278.67, -21.33, 100.05, 0.6, 5.55, 106.2},
        {1, 250.1, 12.9, 15.6, 278.6, -21.4, 100.1, 0.6, 5.6, 106.3},
        {2, 250, 13, 16, 279, -21, 100, 1, 6, 107},
    };
    for (const Expect &e : cases) {
        SetPolicy(e.accuracy);
        TRoomOption s;
        s.LoadByDjlsh(1, "RuZhuDengJi");
        s.CalcCharges(true, At("2024-05-03 12:30:00"));
        TRoomOption stored;
        stored.LoadByDjlsh(1, "RuZhuDengJi");
        // The computed object and the row read back must agree, so a figure that is calculated but
        // not saved fails here.
        for (const TRoomOption *r : {&s, &stored}) {
            SCOPED_TRACE(testing::Message() << "accuracy " << e.accuracy << (r == &s ? " computed" : " stored"));
            EXPECT_DOUBLE_EQ(r->zsDays, 2.5);
            EXPECT_DOUBLE_EQ(r->zsFei, e.zsFei);
            EXPECT_DOUBLE_EQ(r->dhFei, e.dhFei);
            EXPECT_DOUBLE_EQ(r->qtFei, e.qtFei);
            EXPECT_DOUBLE_EQ(r->hfFei, 0.0);
            EXPECT_DOUBLE_EQ(r->YaJin, 300.0);
            EXPECT_DOUBLE_EQ(r->jzMoney, e.jzMoney);
            EXPECT_DOUBLE_EQ(r->YingBu, e.YingBu);
            EXPECT_DOUBLE_EQ(r->LeftYaJin, -e.YingBu);
            EXPECT_DOUBLE_EQ(r->drzsFei, e.drzsFei);
            EXPECT_DOUBLE_EQ(r->drdhFei, e.drdhFei);
            EXPECT_DOUBLE_EQ(r->drqtFei, e.drqtFei);
            EXPECT_DOUBLE_EQ(r->drhfFei, 0.0);
            EXPECT_DOUBLE_EQ(r->drXiaoFei, e.drXiaoFei);
            EXPECT_EQ(r->jzTime, At("2024-05-03 12:30:00"));
        }
    }
    // Without saving nothing is written.
    TRoomOption s;
    s.LoadByDjlsh(1, "RuZhuDengJi");
    s.CalcCharges(false, At("2024-05-05 12:30:00"));
    // The time is the one saved by the last pass of the loop; the calculation for 5 May must not
    // have replaced it.
    EXPECT_EQ(Count("select count(*) from RuZhuDengJi where jzTime = '2024-05-03 12:30:00'"), 1);
}

TEST_P(Charges, PhoneSumWorksOnItsOwnCopyOfTheQueryOptions)
{
    TDHCXOption *shared = g_DhcxOptMgr.GetOption();
    shared->bguoji = false;
    shared->bZhangHao = true;
    InsertCall("gjhd", "101", At("2024-05-02 10:00:00"), 8);
    InsertCall("pthd", "101", At("2024-05-02 10:00:00"), 0.51);
    InsertCall("pthd", "101", At("2024-05-02 10:00:00"), 0.5);
    // The 8 from gjhd counts although the shared bguoji is off, and 0.51 is above the free limit,
    // which gives 8.51. The calls start exactly at the end of the period, so that bound is
    // inclusive, and the spaces around the room number do not matter.
    EXPECT_DOUBLE_EQ(SumStayPhoneCharges(0, " 101 ", At("2024-05-02 00:00:00"), At("2024-05-02 10:00:00")), 8.51);
    EXPECT_FALSE(shared->bguoji);
    EXPECT_TRUE(shared->bZhangHao);
    shared->bshihua = true;
    // bshihua is still taken from the shared options: switching it on adds the 0.5 call, 8.51 +
    // 0.5 = 9.01. Start and end are the same second here, so both bounds are inclusive.
    EXPECT_DOUBLE_EQ(SumStayPhoneCharges(0, "101", At("2024-05-02 10:00:00"), At("2024-05-02 10:00:00")), 9.01);
}

TEST_P(Charges, TeamStayDepositsBelongToTheTeam)
{
    InsertRoom("101");
    InsertTeam(3, "会议团");
    StayRow row;
    row.teamId = 3;
    row.jddx = "会议团";
    InsertStay(row);
    InsertDeposit(1, 500, 3);
    // This deposit carries no team number, yet it is not credited to the stay either. YingBu is
    // therefore the full 180, and LeftYaJin is 0 instead of the negative of YingBu as for a single
    // guest.
    InsertDeposit(1, 200);
    TRoomOption s;
    s.LoadByDjlsh(1, "RuZhuDengJi");
    s.CalcCharges(true, At("2024-03-02 11:00:00"));
    EXPECT_DOUBLE_EQ(s.zsFei, 180.0);
    EXPECT_DOUBLE_EQ(s.YaJin, 0.0);
    EXPECT_DOUBLE_EQ(s.LeftYaJin, 0.0);
    EXPECT_DOUBLE_EQ(s.YingBu, 180.0);
}

TEST_P(Charges, RoomChangesOfTheCheckOutDay)
{
    // In from yesterday in room A, A→B at 10:00, B→C at 14:00; the records come in reverse order.
    InsertRoom("C");
    StayRow row;
    row.room = "C";
    // The stay's check-in time is that of the last move, so its own rent and calls cover room C
    // only.
    row.djTime = At("2024-05-02 14:00:00");
    row.fangJia = 120;
    InsertStay(row);
    InsertRoomChange(1, "B", At("2024-05-02 10:00:00"), At("2024-05-02 14:00:00"), 0.5, 80, 40, "C");
    InsertRoomChange(1, "A", At("2024-05-01 15:00:00"), At("2024-05-02 10:00:00"), 1.0, 100, 100, "B");
    InsertCall("gjhd", "A", At("2024-05-01 20:00:00"), 1.0);  // yesterday: not today's share
    InsertCall("gjhd", "A", At("2024-05-02 09:00:00"), 2.0);  // counts
    InsertCall("gjhd", "A", At("2024-05-02 11:00:00"), 4.0);  // after leaving A
    InsertCall("gnhd", "B", At("2024-05-02 09:30:00"), 8.0);  // before B
    InsertCall("gnhd", "B", At("2024-05-02 10:30:00"), 3.0);  // counts
    InsertCall("IPhd", "C", At("2024-05-02 15:00:00"), 0.25); // the current room
    // The changes' bills hold their calls as the program closes them (here as the upgrade does for older rows).
    Exec("delete from QvSerial where SerialName = 'ZhangDanHuaDan'");
    // Has to follow the inserts above, since a bill can only take up changes and calls that are
    // already stored.
    BuildBillCallsOnce();

    TRoomOption s;
    s.LoadByDjlsh(1, "RuZhuDengJi");
    // Room A's fee of 100 counts in full because the guest left it today, though the stay there
    // began yesterday. Of the calls, only the 2 from A and the 3 from B fall both on this day and
    // within the time in that room.
    EXPECT_DOUBLE_EQ(s.CalcTodayRoomChangeFees(1, At("2024-05-02 20:00:00")), 100 + 40 + 2 + 3);
    s.CalcCharges(true, At("2024-05-02 20:00:00"));
    EXPECT_EQ(s.hfCiShu, 2);
    EXPECT_DOUBLE_EQ(s.hfFei, 140.0);
    EXPECT_DOUBLE_EQ(s.drhfFei, 145.0);
    EXPECT_DOUBLE_EQ(s.dhFei, 0.25);
    EXPECT_DOUBLE_EQ(s.drdhFei, 0.25);
    EXPECT_DOUBLE_EQ(s.zsDays, 1.0); // same day: the evening rule; no early-morning day after a change
    // The 5 for calls from the earlier rooms appears in drhfFei but not in this total, which takes
    // the changes' fees without their calls.
    EXPECT_DOUBLE_EQ(s.jzMoney, 120 + 140 + 0.25);
}

TEST_P(Charges, RecomputingEveryInHouseStay)
{
    for (const char *room : {"101", "102", "103"})
        InsertRoom(room);
    StayRow row;
    InsertStay(row);
    row.djlsh = 2;
    row.room = "102";
    row.djTime = At("2024-03-02 05:00:00");
    InsertStay(row);
    row.djlsh = 3;
    row.room = "103";
    InsertStay(row, "LvKeJieZhangJiLu");
    InsertConsumption(2, 12, At("2024-03-02 09:00:00"));
    RecomputeInHouseStays(At("2024-03-03 11:00:00"));
    EXPECT_DOUBLE_EQ(Float("select zsFei from RuZhuDengJi where djlsh = 1"), 360.0);
    // One night plus the early-morning day for the 05:00 check-in: 2 × 180.
    EXPECT_DOUBLE_EQ(Float("select zsFei from RuZhuDengJi where djlsh = 2"), 360.0);
    EXPECT_DOUBLE_EQ(Float("select jzMoney from RuZhuDengJi where djlsh = 2"), 372.0);
    EXPECT_EQ(Count("select count(*) from RuZhuDengJi where jzTime = '2024-03-03 11:00:00'"), 2);
    // Stay 3 has the same times as stay 2 and would also come to 360 if it were recomputed; as a
    // checked-out record it keeps its 0.
    EXPECT_DOUBLE_EQ(Float("select zsFei from LvKeJieZhangJiLu where djlsh = 3"), 0.0);
}

// TEST_P bodies run only for a suite that has been instantiated with parameters.
VEXO_HOTEL_DB_SUITE(Charges);
