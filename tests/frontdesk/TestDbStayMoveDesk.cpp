// The desk's side of moving a stay into a team and back: the refusal told, the question, the move and the
// re-read of the stays the desk shows.
#include "frontdesk/URoomOptionDesk.h"
#include "hotel/Udmtolq.h"
#include "platform/db/UADODataSet.h"
#include "tests/hotel/StayDbFixture.h"

class StayMoveDesk : public StayDbTest {};

TEST_P(StayMoveDesk, TurningARoomIntoATeamAndBack)
{
    InsertRoom("101");
    InsertTeam(7, "会议团");
    TRoomOption stay = NewStay("101", At("2024-05-01 14:00:00"));
    CheckIn(stay);
    InsertConsumption(stay.djlsh, 30, At("2024-05-01 19:00:00"));
    InsertRoomChange(stay.djlsh, "100", At("2024-05-01 10:00:00"), At("2024-05-01 14:00:00"), 0, 180, 0, "101");
    TTuanDuiInfo team;
    ASSERT_TRUE(team.LoadByTeamId(7, "TuanDuiHuiYiDengJi"));

    // With a deposit balance left the move is refused.
    InsertDeposit(stay.djlsh, 0.01);
    EXPECT_FALSE(AskTurnIntoTeam(stay, team));
    ASSERT_FALSE(Prompt().told.empty());
    EXPECT_TRUE(Prompt().told.back().text.startsWith(QStringLiteral("101 的旅客尚有押金未处理")));
    InsertDeposit(stay.djlsh, -0.01);

    EXPECT_TRUE(AskTurnIntoTeam(stay, team));
    EXPECT_EQ(RoomState("101"), 2);
    EXPECT_EQ(Int("select Tuandui_id from RuZhuDengJi where RoomNum = '101'"), 7);
    EXPECT_EQ(Int("select Tuandui_id from QiTaShouFei"), 7);
    EXPECT_EQ(Int("select Tuandui_id from HuanFangJiLu"), 7);

    TADOQuery *stays = hotelModule->tbzhusudengji.get();
    stays->Close();
    stays->SQL.SetText("select * from RuZhuDengJi");
    stays->Open();
    TRoomOption back;
    EXPECT_TRUE(AskTurnIntoIndividual(back, stays));
    stays->Close();
    TRoomOption loaded;
    loaded.LoadByDjlsh(stay.djlsh, "RuZhuDengJi");
    EXPECT_EQ(loaded.Tuandui_id, 0);
    EXPECT_EQ(loaded.JDDX, QStringLiteral("散客"));
    EXPECT_TRUE(loaded.jzStyle.isEmpty());
    EXPECT_TRUE(loaded.jzDanWei.isEmpty());
    EXPECT_EQ(RoomState("101"), 1);
    EXPECT_EQ(Int("select Tuandui_id from HuanFangJiLu"), 0);

    // A team checked out meanwhile: reported, nothing changes.
    Exec("delete from TuanDuiHuiYiDengJi where Tuandui_id = 7");
    EXPECT_FALSE(AskTurnIntoTeam(loaded, team));
    EXPECT_EQ(Prompt().told.back().text, QStringLiteral("接待对象：会议团 已经不存在。"));
    EXPECT_EQ(Int("select Tuandui_id from RuZhuDengJi where RoomNum = '101'"), 0);
}

VEXO_HOTEL_DB_SUITE(StayMoveDesk);
