// The hotel serial numbers: drawn inside the writing transaction from a counter that never goes back, so a
// number is not handed out twice, not even after its row was deleted.
#include "tests/hotel/HotelDbFixture.h"
#include "tests/hotel/SecondDesk.h"

#include "hotel/UHotelSerials.h"

class DbHotelSerials : public HotelDbTest {};

TEST_P(DbHotelSerials, DrawingOutsideATransactionIsRefused)
{
    EXPECT_THROW(NextHotelSerial(THotelSerial::Djlsh), Exception);
    EXPECT_EQ(Int("select count(*) from QvSerial where SerialName not like 'ZhangDan%'"), 0);
}

TEST_P(DbHotelSerials, NumbersFollowTheStoredOnesAndAreNotReusedAfterADelete)
{
    StayRow in;
    in.djlsh = 41;
    InsertRoom("101");
    InsertStay(in);
    StayRow out;
    out.djlsh = 57;
    out.room = "102";
    InsertStay(out, "LvKeJieZhangJiLu");
    int first = 0, second = 0;
    QvTransaction([&] { first = NextHotelSerial(THotelSerial::Djlsh); });
    EXPECT_EQ(first, 58);
    // The drawn number was never stored; deleting the stays does not bring the numbers back either.
    Exec("delete from LvKeJieZhangJiLu");
    Exec("delete from RuZhuDengJi");
    QvTransaction([&] { second = NextHotelSerial(THotelSerial::Djlsh); });
    EXPECT_EQ(second, 59);

    // Team and reservation numbers are counted apart.
    InsertTeam(7, "会议A", "TuanDuiHuiYiJieZhangJiLu");
    int team = 0, reservation = 0;
    QvTransaction([&] {
        team = NextHotelSerial(THotelSerial::TeamId);
        reservation = NextHotelSerial(THotelSerial::YdNumber);
    });
    EXPECT_EQ(team, 8);
    EXPECT_EQ(reservation, 1);
}

TEST_P(DbHotelSerials, ARolledBackDrawLeavesTheCounterAsItWas)
{
    QvTransaction([&] { EXPECT_EQ(NextHotelSerial(THotelSerial::TeamId), 1); });
    EXPECT_THROW(QvTransaction([&] {
                     EXPECT_EQ(NextHotelSerial(THotelSerial::TeamId), 2);
                     throw Exception("stop");
                 }),
                 Exception);
    int next = 0;
    QvTransaction([&] { next = NextHotelSerial(THotelSerial::TeamId); });
    EXPECT_EQ(next, 2);
    ResetHotelSerial(THotelSerial::TeamId);
    QvTransaction([&] { next = NextHotelSerial(THotelSerial::TeamId); });
    EXPECT_EQ(next, 1);
}

TEST_P(DbHotelSerials, ASecondDeskWaitsForTheFirstAndGetsTheNextNumber)
{
    TqvTransaction firstDesk;
    const int first = NextHotelSerial(THotelSerial::Djlsh);
    int second = 0;
    TSecondDesk desk;
    desk.Start([&] { QvTransaction([&] { second = NextHotelSerial(THotelSerial::Djlsh); }); });
    // The counter row is held until the first desk's transaction ends.
    EXPECT_TRUE(desk.SeenWaiting()) << "the second desk did not wait for the first";
    firstDesk.Commit();
    const QString failure = desk.Finish();
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}

VEXO_HOTEL_DB_SUITE(DbHotelSerials);
