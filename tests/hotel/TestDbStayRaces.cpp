// Two desks at once: while one desk's check-in or check-out transaction is open, a second desk (its own
// connection, on another thread) works on the same room or stay. The second one is seen waiting for the
// first and is then refused; nothing of it remains.
#include "tests/hotel/SecondDesk.h"
#include "tests/hotel/StayDbFixture.h"

class StayRaces : public StayDbTest {
protected:
    // Runs the work in a transaction of the second desk while the first desk's work holds the test's
    // transaction open; expects the second desk to wait for the first. Returns its failure text.
    QString SecondDesk(const std::function<void()> &work, const std::function<void()> &firstDesk)
    {
        TSecondDesk second;
        QvTransaction([&] {
            firstDesk();
            second.Start([&] { QvTransaction(work); });
            EXPECT_TRUE(second.SeenWaiting()) << "the second desk did not wait for the first";
        });
        return second.Finish();
    }
};

TEST_P(StayRaces, TwoDesksLetTheSameRoom)
{
    InsertRoom("101");
    TRoomOption a = NewStay("101", At("2024-05-01 14:00:00"));
    TRoomOption b = NewStay("101", At("2024-05-01 14:00:05"));
    b.GuestInfo.LvKeName = QStringLiteral("王五");
    const QString failure = SecondDesk([&] { b.CheckIn(); }, [&] { a.CheckIn(); });
    EXPECT_EQ(failure, QStringLiteral(" 101 房间已经被出租，请重新选择房间。"));
    EXPECT_EQ(Count("select count(*) from RuZhuDengJi"), 1);
    EXPECT_EQ(RoomDjlsh("101"), a.djlsh);
    EXPECT_EQ(Int("select count(*) from RuZhuDengJi where LvKeName = '李四'"), 1);
}

TEST_P(StayRaces, TwoDesksCheckOutTheSameStay)
{
    InsertRoom("101");
    TRoomOption stay = NewStay("101", At("2024-05-01 14:00:00"));
    CheckIn(stay);
    stay.CalcCharges(true, At("2024-05-02 11:00:00"));
    TRoomOption second = stay;
    second.jzYuan = QStringLiteral("第二台");
    const QString sql = GetCheckOutInsertSql();
    const QString failure =
        SecondDesk([&] { second.MoveToCheckedOut(sql, 0); }, [&] { stay.MoveToCheckedOut(sql, 0); });
    EXPECT_EQ(failure, QStringLiteral("101 房间已经不在入住房间中。"));
    EXPECT_EQ(Count("select count(*) from LvKeJieZhangJiLu"), 1);
    EXPECT_EQ(Count("select count(*) from LvKeJieZhangJiLu where jzYuan = '第二台'"), 0);
    EXPECT_EQ(RoomState("101"), 0);
}

TEST_P(StayRaces, TwoDesksRegisterTeamsAtOnce)
{
    TTuanDuiInfo a, b;
    a.JDDX = QStringLiteral("甲团");
    b.JDDX = QStringLiteral("乙团");
    const QString sql = GetTeamInsertSql();
    const QString failure = SecondDesk([&] { b.Insert(sql); }, [&] { a.Insert(sql); });
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(a.Tuandui_id, 1);
    EXPECT_EQ(b.Tuandui_id, 2);
    EXPECT_EQ(Count("select count(*) from TuanDuiHuiYiDengJi"), 2);
}

VEXO_HOTEL_DB_SUITE(StayRaces);
