// The stay's call list of the check-out window ("查询话单") lists exactly the calls its bill counts.
#include "cashier/UJieZhangLogic.h"
#include "core/UTmpTableMgr.h"
#include "rating/UDHCXOption.h"
#include "tests/hotel/StayDbFixture.h"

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
// leaves out the calls on the other guest's bill, as the bill does, and lists those its own bill would take.
TEST_P(StayCallList, AnUndoneStayListsOnlyTheCallsItsBillCounts)
{
    SetPolicy(0, 0);
    InsertRoom("101");
    TUndoneInTurn h = UndoneInTurn("101");
    const QDateTime now = dmConnect->GetServerTime();
    h.second.CalcCharges(true, now);
    EXPECT_DOUBLE_EQ(h.second.dhFei, 16 + 2);
    EXPECT_EQ(Listed(h.second, now), (QList<double>{16, 2}));
    // A stay without others in its time lists every call of it.
    Exec("delete from gjhd");
    Exec("delete from gnhd");
    Exec("delete from IPhd");
    InsertCall("gjhd", "101", h.second.djTime, 3);
    InsertCall("gjhd", "101", now, 5);
    Exec("delete from LvKeJieZhangJiLu");
    Exec("delete from ZhangDanHuaDan");
    EXPECT_EQ(Listed(h.second, now), (QList<double>{3, 5}));
}

VEXO_HOTEL_DB_SUITE(StayCallList);
