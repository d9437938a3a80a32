// Two desks at once: while one desk's check-in or check-out transaction is open, a second desk (its own
// connection, on another thread) works on the same room or stay. The second one waits for the first and is
// then refused; nothing of it remains.
#include "tests/hotel/StayDbFixture.h"

#include <QThread>
#include <atomic>

class StayRaces : public StayDbTest {
protected:
    // Runs the work on a thread of its own (the program's connection gives it its own connection) while the
    // main thread keeps its transaction open for a moment; returns the second desk's failure text.
    QString SecondDesk(const std::function<void()> &work, const std::function<void()> &firstDesk)
    {
        QString failure;
        std::atomic<bool> started{false};
        std::unique_ptr<QThread> thread(QThread::create([&] {
            started = true;
            try {
                QvTransaction(work);
            } catch (const Exception &e) {
                failure = e.Message();
            }
            TADOConnection::ReleaseThreadConnections();
        }));
        QvTransaction([&] {
            firstDesk();
            thread->start();
            while (!started)
                QThread::msleep(5);
            QThread::msleep(400); // the second desk now waits for this transaction
        });
        thread->wait();
        return failure;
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
