// The stay's call list of the check-out window ("查询话单") lists exactly the calls its bill counts.
#include "cashier/UJieZhangLogic.h"
#include "core/UTmpTableMgr.h"
#include "hotel/UStayCalls.h"
#include "rating/UDHCXOption.h"
#include "tests/hotel/StayDbFixture.h"

#include <QThread>

class StayCallList : public StayDbTest {
protected:
    // The money of the calls the list holds, in time order.
    QList<double> Listed(const TRoomOption &stay, const QDateTime &to)
    {
        TDHCXOption option;
        option.bZhangHao = false;
        TTmpTableMgr tables;
        TJieZhangLogic().CopyStayCalls(stay.RoomNum, option, tables, to, stay.djTime);
        QStringList money;
        g_SqlFunc->QueryStrings(
            QStringLiteral("select callMoney from %1 order by startDateTime").arg(option.strTableName),
            QStringLiteral("callMoney"), money);
        QList<double> listed;
        for (const QString &m : money)
            listed.push_back(m.toDouble());
        return listed;
    }
};

// A guest back in house after an undo, the room let to another guest meanwhile who was undone too: the list
// leaves out the calls of the other guest's closed time, as the bill does (the other guest, undone after this
// one left, closed its bill over this one's time less this one's: only this one's own call is left), and lists
// those its own bill would take once that bill is gone, with a call stamped ahead of the present.
TEST_P(StayCallList, AnUndoneStayListsOnlyTheCallsItsBillCounts)
{
    SetPolicy(0, 0);
    InsertRoom("101");
    TUndoneInTurn h = UndoneInTurn("101");
    QDateTime now = dmConnect->GetServerTime();
    h.second.CalcCharges(true, now);
    EXPECT_DOUBLE_EQ(h.second.dhFei, 2);
    EXPECT_EQ(Listed(h.second, now), (QList<double>{2}));
    // A stay without others in its time lists every call of it up to the present.
    Exec("delete from gjhd");
    Exec("delete from gnhd");
    Exec("delete from IPhd");
    InsertCall("gjhd", "101", h.second.djTime, 3);
    InsertCall("gjhd", "101", now, 5);
    InsertCall("gjhd", "101", now.addSecs(600), 7); // stamped ahead of the present
    Exec("delete from LvKeJieZhangJiLu");
    Exec("delete from ZhangDanHuaDan");
    Exec("delete from ZhangDanShiDuan");
    now = dmConnect->GetServerTime();
    EXPECT_EQ(Listed(h.second, now.addSecs(3600)), (QList<double>{3, 5, 7}));
    h.second.CalcCharges(false, now.addSecs(3600));
    EXPECT_DOUBLE_EQ(h.second.dhFei, 3 + 5 + 7);
}

// A guest whose bill took a call stamped ahead, undone after the next guest had the room over its stamp: the
// list shows that call, as his bill counts it.
TEST_P(StayCallList, AnUndoneStayListsTheCallItsBillTookForItsStampAhead)
{
    SetPolicy(0, 0);
    InsertRoom("101");
    const auto waitPast = [](const QDateTime &t) {
        while (dmConnect->GetServerTime() <= t)
            QThread::msleep(50);
    };
    const auto checkOut = [](TRoomOption &stay) {
        stay.CalcCharges(true, dmConnect->GetServerTime());
        stay.jzYuan = QStringLiteral("收银员");
        stay.CheckOut();
    };
    QDateTime now = dmConnect->GetServerTime();
    TRoomOption a = NewStay("101", now.addSecs(-3600));
    CheckIn(a);
    InsertCall("gjhd", "101", now.addSecs(-600), 1);
    const QDateTime stamp = PresentMoment().addSecs(3);
    InsertCall("gjhd", "101", stamp, 2); // stamped ahead, stored now
    checkOut(a);
    waitPast(PresentMoment());
    TRoomOption b = NewStay("101", PresentMoment());
    CheckIn(b);
    waitPast(stamp.addSecs(1));
    checkOut(b);
    TRoomOption record;
    record.LoadByDjlsh(a.djlsh, "LvKeJieZhangJiLu");
    record.UndoCheckOut();
    TRoomOption back;
    back.LoadByDjlsh(a.djlsh, "RuZhuDengJi");
    now = dmConnect->GetServerTime();
    EXPECT_EQ(Listed(back, now.addSecs(3600)), (QList<double>{1, 2}));
    back.CalcCharges(false, now.addSecs(3600));
    EXPECT_DOUBLE_EQ(back.dhFei, 1 + 2);
}

VEXO_HOTEL_DB_SUITE(StayCallList);
