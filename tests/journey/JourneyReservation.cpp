// The reservations window: a party books two rooms, and on arrival the reservation becomes a team in
// house with both rooms occupied (在住对象).
#include "tests/journey/JourneyDriver.h"
#include "tests/journey/JourneyHotelData.h"

#include <gtest/gtest.h>

using namespace journey;

TEST(JourneyReservation, APartyBooksTwoRoomsAndArrives)
{
    // The steps form one chain: the reservation number read after 应用 is the key for the later
    // checks of reserved rooms and of the reservation's removal.
    RunProgram({}, [](TJourney &j) {
        SeedHotel(j);
        j.Login();
        j.CheckMainWindow(QStringLiteral("login"));

        // 预定信息 → 增加预定: the party, who pays and how, 应用.
        j.ToolButton(QStringLiteral("tbnYuDingInfo"));
        j.WaitShown(QStringLiteral("tbnNewYuDing"));
        j.ClickOn(QStringLiteral("tbnNewYuDing"));
        j.Fill(QStringLiteral("DBComboBoxJDDX"), QStringLiteral("东方旅行团"));
        j.Fill(QStringLiteral("DBComboBoxJzDanWei"), QStringLiteral("东方旅行社"));
        j.Pick(QStringLiteral("DBComboBoxJzStyle"), QStringLiteral("挂帐"));
        j.Shot(QStringLiteral("reservation"));
        j.ClickOn(QStringLiteral("tbnApply"));
        // The number is read back by the party's name, since nothing before this point has it.
        // Zero or less means that no such row was stored.
        const int ydNumber = SqlInt(j, QStringLiteral("select ydNumber from YuDingInfo where JDDX = '东方旅行团'"));
        if (ydNumber <= 0)
            j.Fail(QStringLiteral("the reservation of 东方旅行团 was not stored"));

        // 安排房间: 8201 and 8202 ticked (a double click ticks a room), 确认选择.
        j.ClickOn(QStringLiteral("tbnNewRoom"));
        j.WaitShown(QStringLiteral("TfrmSelectYuDingRoom"));
        for (const char *room : kDeluxeRooms)
            j.ClickItem(QStringLiteral("ListViewRooms"), QString::fromLatin1(room), true);
        j.Shot(QStringLiteral("reserved-rooms"));
        j.ClickOn(QStringLiteral("tbnOK"));
        j.WaitGone(QStringLiteral("TfrmSelectYuDingRoom"));
        // The count is taken after the room window has gone. It must be exactly two, so a lost
        // room and a room stored twice both fail.
        if (SqlInt(j, QStringLiteral("select count(*) from YuDingRoom where ydNumber = :n"), {{"n", ydNumber}}) != 2)
            j.Fail(QStringLiteral("the two rooms were not reserved"));

        // 在住对象: the party arrives.
        j.ClickOn(QStringLiteral("tbnTurnToZzJDDX"));
        j.AnswerBox(QStringLiteral("转为在住对象？"), {QStringLiteral("是(Y)"), QStringLiteral("Yes")});
        j.AnswerBox(QStringLiteral("已经成功转为在住对象"));
        const int team =
            SqlInt(j, QStringLiteral("select Tuandui_id from TuanDuiHuiYiDengJi where JDDX = '东方旅行团'"));
        // The join counts a check-in row only when the room itself is also in state 2, so a team
        // member whose room was left unchanged does not count.
        const int occupied = SqlInt(j,
                                    QStringLiteral("select count(*) from RuZhuDengJi s join FangJianSheZhi r on "
                                                   "r.RoomNum = s.RoomNum where s.Tuandui_id = :t and r.RoomState = 2"),
                                    {{"t", team}});
        // Arrival moves the reservation instead of copying it: the team exists, both rooms are
        // occupied, and the row in YuDingInfo is gone.
        if (team <= 0 || occupied != 2 ||
            SqlInt(j, QStringLiteral("select count(*) from YuDingInfo where ydNumber = :n"), {{"n", ydNumber}}) != 0)
            j.Fail(QStringLiteral("after 在住对象: team %1, %2 team rooms occupied").arg(team).arg(occupied));
        j.Shot(QStringLiteral("arrived"));
        j.StaysInFront(QStringLiteral("TfrmYuDingInfo"));

        j.ClickOn(QStringLiteral("tbnClose"));
        // The main window is checked only once the reservations window's button has disappeared.
        j.WaitGone(QStringLiteral("tbnNewYuDing"));
        j.CheckMainWindow(QStringLiteral("reservations"));
        j.ExitProgram();
    });
}
