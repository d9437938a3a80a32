// Rooms: the record, the state writes (by the transactions and by hand), the repair of states from the
// in-house stays, reservation marks, the set-up grid's check, the old text state column and the statistics.
#include "core/UTmpTableMgr.h"
#include "tests/hotel/StayDbFixture.h"

// The cases store rooms and stays through the fixture's helpers, use plain SQL for rows in a
// condition the helpers do not give, call the hotel functions and read the result back from the
// record or the table. A room's row in FangJianSheZhi repeats what RuZhuDengJi (stays in house)
// and YuDingRoom (reserved rooms) say, so much of the work here is to let the two disagree and see
// which one wins. State numbers follow the order of the refusal text: 0 空, 1 散客, 2 团队, 3 维修, 4 自用,
// 5 待清洁. Refusals are compared word for word, so a changed message has to be changed here too.
class Rooms : public StayDbTest {};

TEST_P(Rooms, RecordKeepsOnlyTheDatesOfTheCurrentStayAndReservation)
{
    InsertRoom("101");
    // The times of day and the spaces around 散客 are there to be dropped: 14:30 must load as
    // midnight of the same day and the name must come back trimmed.
    Exec("update FangJianSheZhi set CurLeaveDate = '2024-05-02 14:30:00', ydArriveDate = '2024-06-01 09:15:00', "
         "CurJDDX = ' 散客 ', djlsh = 4, BookStyle = 2, ydNumber = 3 where RoomNum = '101'");
    TFangJianInfo room;
    ASSERT_TRUE(room.LoadByRoomNum("101"));
    EXPECT_EQ(room.CurJddx.CurLeaveDate, At("2024-05-02 00:00:00"));
    EXPECT_EQ(room.ydArriveDate, At("2024-06-01 00:00:00"));
    EXPECT_EQ(room.CurJddx.CurJDDX, QStringLiteral("散客"));
    EXPECT_EQ(room.CurJddx.djlsh, 4);
    EXPECT_TRUE(room.IsLockedReservation());
    // The stay number 4 does not make the room occupied; its state does, and that was left at
    // empty.
    EXPECT_TRUE(room.IsVacant());
    EXPECT_DOUBLE_EQ(room.RoomPrice, 180.0);
    EXPECT_EQ(room.GetStateName(), QStringLiteral("空"));
    TFangJianInfo copy;
    copy = room;
    EXPECT_EQ(copy.RoomNum, QStringLiteral("101"));
    EXPECT_EQ(copy.ydNumber, 3);
    // A failed load may not leave 101's values behind, or a caller that goes on would work with
    // the wrong room. The record goes back to its defaults, which are not all zero: HourLimit
    // reads 5.
    EXPECT_FALSE(room.LoadByRoomNum("999"));
    EXPECT_TRUE(room.RoomNum.isEmpty());
    EXPECT_EQ(room.HourLimit, 5);
}

TEST_P(Rooms, StateWritesAndTheCurrentStay)
{
    InsertRoom("101");
    StayRow row;
    InsertStay(row);
    // From one occupied state to another (1 to 2) the stay's number stays on the room.
    SetRoomState("101", 2);
    EXPECT_EQ(RoomState("101"), 2);
    EXPECT_EQ(RoomDjlsh("101"), 1);
    // State 5 has no guest, so the same write must also clear the number, rent style, name and
    // leave date of the stay; otherwise the room would still point to stay 1.
    SetRoomState("101", 5);
    TFangJianInfo room;
    ASSERT_TRUE(room.LoadByRoomNum("101"));
    EXPECT_EQ(room.RoomState, 5);
    EXPECT_EQ(room.CurJddx.djlsh, 0);
    EXPECT_EQ(room.CurJddx.RentStyle, 0);
    EXPECT_TRUE(room.CurJddx.CurJDDX.isEmpty());
    EXPECT_FALSE(room.CurJddx.CurLeaveDate.isValid());
}

TEST_P(Rooms, StateByHandOnlyWhileNoStayOccupiesTheRoom)
{
    InsertRoom("101");
    InsertRoom("102");
    // Without a stay the room may go to repair and back to empty by hand.
    SetRoomStateByHand("101", 3);
    EXPECT_EQ(RoomState("101"), 3);
    SetRoomStateByHand("101", 0);
    EXPECT_EQ(RoomState("101"), 0);

    StayRow row;
    row.room = "102";
    InsertStay(row);
    // Storing the stay has put 102 into state 1. The refusal comes before any write, so the state
    // and the stay number checked next are still those of the guest.
    EXPECT_EQ(Failure([&] { SetRoomStateByHand("102", 5); }),
              QStringLiteral("102 房间已经有旅客在住，不能设置为 \"待清洁\" 房。"));
    EXPECT_EQ(RoomState("102"), 1);
    EXPECT_EQ(RoomDjlsh("102"), 1);
    // The opposite direction: by hand nobody can make a room occupied that has no stay.
    EXPECT_EQ(Failure([&] { SetRoomStateByHand("101", 1); }),
              QStringLiteral("101 房间尚未安排旅客，不能设置为 \"散客\" 房。"));
    EXPECT_EQ(Failure([&] { SetRoomStateByHand("109", 3); }), QStringLiteral("房间设置中没有该房间：109 。"));
    // 6 is the first number past the last state, 5.
    EXPECT_EQ(Failure([&] { SetRoomStateByHand("101", 6); }),
              QStringLiteral("房态只能选为: 空、散客、团队、维修、自用、待清洁"));
}

TEST_P(Rooms, NormalizeStatesFromTheInHouseStays)
{
    for (const char *room : {"101", "102", "103", "104", "105"})
        InsertRoom(room);
    Exec("update FangJianSheZhi set RoomState = 3 where RoomNum in ('101', '102')");
    Exec("update FangJianSheZhi set RoomState = 4 where RoomNum = '103'");
    Exec("update FangJianSheZhi set RoomState = 1 where RoomNum = '104'");
    StayRow row;
    row.room = "101";
    InsertStay(row);
    // Older rows can have no team at all instead of 0, and in SQL a comparison with NULL is not
    // true. This runs before the second stay is stored, so the team of that one is kept.
    Exec("update RuZhuDengJi set Tuandui_id = null");
    row.djlsh = 2;
    row.room = "105";
    row.teamId = 6;
    InsertStay(row);
    // Storing a stay sets the room's state too, so the wrong states of 101 and 105 have to be
    // written after both stays are in.
    Exec("update FangJianSheZhi set RoomState = 0 where RoomNum = '105'");
    Exec("update FangJianSheZhi set RoomState = 3 where RoomNum = '101'");
    NormalizeRoomStates();
    EXPECT_EQ(RoomState("101"), 1); // repair with an individual guest (team NULL)
    EXPECT_EQ(RoomState("102"), 3); // repair without a stay stays
    EXPECT_EQ(RoomState("103"), 4); // own use without a stay stays
    EXPECT_EQ(RoomState("104"), 0); // "individual" without a stay
    EXPECT_EQ(RoomState("105"), 2);
    // Only 104 is empty now, and 102 alone is still in repair, since 101 went from 3 to 1.
    EXPECT_EQ(CountRoomsInState(0), 1);
    EXPECT_EQ(CountRoomsInState(3), 1);
    QStringList rooms;
    FillRoomsInState(3, rooms);
    EXPECT_EQ(rooms, QStringList{"102"});
    // A second pass over settled states changes nothing; the grouped counts agree with the single ones.
    NormalizeRoomStates();
    const TRoomStateCounts counts = CountRoomsByState();
    for (int state = 0; state < 6; ++state)
        EXPECT_EQ(counts.State[state], CountRoomsInState(state)) << state;
    // 101, 105, 102 and 103 stand in states 1 to 4, one in each; the fifth room, 104, is empty and
    // not in this sum.
    EXPECT_EQ(counts.State[1] + counts.State[2] + counts.State[3] + counts.State[4], 4);
}

TEST_P(Rooms, ReservationMarks)
{
    InsertRoom("101");
    InsertRoom("102");
    MarkRoomReserved(8, 2, QStringLiteral(" 旅行社 "), At("2024-06-01 10:00:00"), "101");
    MarkRoomReserved(9, 1, QStringLiteral("个人"), At("2024-06-02 10:00:00"), "102");
    EXPECT_EQ(CountReservedRooms(2), 1);
    EXPECT_EQ(CountReservedRooms(1), 1);
    EXPECT_EQ(CountRoomsByState().ReservedLocked, 1);
    EXPECT_EQ(CountRoomsByState().Reserved, 1);
    // Reservation 8 gets its room row, reservation 9 gets none. That makes the mark on 102 stale
    // while the one on 101 has to survive.
    Exec("insert into YuDingRoom (ydNumber, RoomNum, kfDengJi, BookStyle) values (8, '101', '标准间', 2)");
    EXPECT_TRUE(ClearStaleReservationMarks());
    TFangJianInfo room;
    ASSERT_TRUE(room.LoadByRoomNum("101"));
    EXPECT_EQ(room.ydJDDX, QStringLiteral("旅行社"));
    EXPECT_EQ(room.BookStyle, 2);
    // Clearing takes the whole mark away: style, number and name together, so no half of a
    // reservation is left on the room.
    ASSERT_TRUE(room.LoadByRoomNum("102"));
    EXPECT_EQ(room.BookStyle, 0);
    EXPECT_EQ(room.ydNumber, 0);
    EXPECT_TRUE(room.ydJDDX.isEmpty());
}

TEST_P(Rooms, SetUpGridCheck)
{
    InsertRoom("101");
    InsertRoom("102");
    StayRow row;
    row.room = "102";
    InsertStay(row);
    // The two functions handed over are what is tested: ValidateRoom has to stop a Post,
    // SetNewRoomDefaults has to fill a row after Append.
    auto roomSet = DataSet("select * from FangJianSheZhi order by RoomNum", ValidateRoom, SetNewRoomDefaults);
    // The plain pointer is borrowed; roomSet owns the data set and has to live as long as the
    // lambdas below that use it.
    TADOQuery *rooms = roomSet.get();
    rooms->Open();
    struct Case {
        const char *what;
        // Run just before the Post, not when the table of cases is built, because it puts the data
        // set into edit or insert mode.
        std::function<void()> prepare;
        QString message;
    };
    auto edit = [rooms](const char *room) {
        // ASSERT_TRUE returns from the function it stands in, so this lambda must return void, and
        // a failure ends the lambda but not the test.
        ASSERT_TRUE(rooms->Locate("RoomNum", QString::fromLatin1(room)));
        rooms->Edit();
    };
    const Case cases[] = {
        {"new row with an existing number",
         [&] {
             rooms->Append();
             rooms->FieldByName("RoomNum")->SetAsString("101");
         },
         QStringLiteral("\"房间号\" 101 已经存在。")},
        {"new row without number", [&] { rooms->Append(); }, QStringLiteral("\"房间号\" 不能为空。")},
        {"renamed onto another room",
         [&] {
             edit("101");
             rooms->FieldByName("RoomNum")->SetAsString("102");
         },
         QStringLiteral("\"房间号\" 102 已经存在。")},
        {"no level",
         [&] {
             edit("101");
             // A single space counts as empty, so the check has to trim before it looks.
             rooms->FieldByName("kfDengJi")->SetAsString(" ");
         },
         QStringLiteral("\"客房等级\" 不能为空。")},
        {"state out of range",
         [&] {
             edit("101");
             rooms->FieldByName("RoomState")->SetAsInteger(9);
         },
         QStringLiteral("房态只能选为: 空、散客、团队、维修、自用、待清洁")},
        {"individual state without a guest",
         [&] {
             edit("101");
             rooms->FieldByName("RoomState")->SetAsInteger(1);
         },
         QStringLiteral("101 房间尚未安排旅客，不能设置为 \"散客\" 房。")},
        {"team state on an individual guest's room",
         [&] {
             edit("102");
             // 102 does have a guest, but one without a team. The state has to fit the kind of
             // stay, not just the fact that there is one.
             rooms->FieldByName("RoomState")->SetAsInteger(2);
         },
         QStringLiteral("102 房间为在住散客，不能设置为 \"团队\" 房。")},
    };
    for (const Case &c : cases) {
        c.prepare();
        EXPECT_EQ(Failure([&] { rooms->Post(); }), c.message) << c.what;
        // The refused row is still being edited after the failed Post; Cancel drops it so that the
        // next case starts from the stored rows.
        rooms->Cancel();
    }
    // The room saved under its own number passes; a new room gets the defaults.
    edit("101");
    rooms->FieldByName("RoomPrice")->SetAsCurrency(200);
    rooms->Post();
    rooms->Append();
    // The defaults can be read before the Post, so the person typing sees them in the new row at
    // once.
    EXPECT_EQ(rooms->FieldByName("kfDengJi")->AsString(), QStringLiteral("标准间"));
    EXPECT_EQ(rooms->FieldByName("BedCnt")->AsInteger(), 2);
    EXPECT_DOUBLE_EQ(rooms->FieldByName("sdPrice")->AsCurrency(), 50.0);
    rooms->FieldByName("RoomNum")->SetAsString("103");
    rooms->Post();
    rooms->Close();
    EXPECT_TRUE(RoomExists("103"));
    // Read by a query of its own after the data set is closed, which shows that the price reached
    // the table.
    EXPECT_DOUBLE_EQ(Float("select RoomPrice from FangJianSheZhi where RoomNum = '101'"), 200.0);
}

TEST_P(Rooms, OldTextStateColumnIsConverted)
{
    // The fixture's table already has the number column, so the old form with the text column is
    // built in its place.
    Exec("drop table FangJianSheZhi");
    Exec(Sql("create table FangJianSheZhi (RoomNum varchar(50), kfDengJi varchar(50), StrRoomState varchar(20))",
             "create table FangJianSheZhi (RoomNum citext, kfDengJi citext, StrRoomState citext)"));
    Exec("insert into FangJianSheZhi values ('101', '标准间', '待清洁')");
    Exec("insert into FangJianSheZhi values ('102', '标准间', '维修')");
    // A text that names no state becomes 0, empty, and does not stop the conversion of the other
    // rows.
    Exec("insert into FangJianSheZhi values ('103', '标准间', '不知道')");
    UpgradeRoomStateColumn();
    EXPECT_TRUE(dmConnect->FieldExists("FangJianSheZhi", "RoomState"));
    EXPECT_FALSE(dmConnect->FieldExists("FangJianSheZhi", "StrRoomState"));
    EXPECT_EQ(RoomState("101"), 5);
    EXPECT_EQ(RoomState("102"), 3);
    EXPECT_EQ(RoomState("103"), 0);
    // The text column is gone by now; a second run that converted again would lose the 5 of room
    // 101.
    UpgradeRoomStateColumn(); // nothing more to do
    EXPECT_EQ(RoomState("101"), 5);
}

TEST_P(Rooms, Statistics)
{
    TFangJianInfo owner;
    QDateTime day;
    // With no room to count the result is false, yet the day is set and an empty table is made, so
    // a caller can still show it.
    EXPECT_FALSE(owner.BuildRoomStateStatistics(day)) << "no room has a level";
    EXPECT_TRUE(day.isValid());
    EXPECT_TRUE(Prompt().told.empty()) << "the caller tells";
    ASSERT_FALSE(owner.StatTableName.isEmpty());
    EXPECT_EQ(Count(QStringLiteral("select count(*) from %1").arg(owner.StatTableName)), 0);

    InsertRoom("101");
    InsertRoom("102");
    InsertRoom("201", QStringLiteral("套房"), 380, 3);
    StayRow row;
    row.room = "102";
    InsertStay(row);
    // The leave date is set to the server's today, which makes the guest in 102 one who is due to
    // leave today (TodayYdJieZhangCnt is 1).
    Exec("update RuZhuDengJi set LeaveDate = :d", TqvSqlParams().Add("d", dmConnect->GetServerTime(), ftDateTime));
    // Remembered because the next build puts a new name into StatTableName and has to drop this
    // table; otherwise each build would leave one behind.
    const QString first = owner.StatTableName;
    EXPECT_TRUE(owner.BuildRoomStateStatistics(day));
    EXPECT_FALSE(dmConnect->TableExists(first));
    const QString t = owner.StatTableName;
    auto stat = [&](const char *column, const char *level) {
        return Int(QStringLiteral("select %1 from %2 where kfDengJi = '%3'")
                       .arg(QLatin1String(column), t, QString::fromUtf8(level)));
    };
    // Two standard rooms: 102 with its guest and 101 empty. The suite, stored in state 3, counts
    // as a repair on its own line.
    EXPECT_EQ(stat("RoomCnt", "标准间"), 2);
    EXPECT_EQ(stat("ZaiZhuCnt", "标准间"), 1);
    EXPECT_EQ(stat("SanKeCnt", "标准间"), 1);
    EXPECT_EQ(stat("EmptyCnt", "标准间"), 1);
    EXPECT_EQ(stat("TodayYdJieZhangCnt", "标准间"), 1);
    EXPECT_EQ(stat("RepairCnt", "套房"), 1);
    EXPECT_EQ(stat("RoomCnt", "套房"), 1);
}

TEST_P(Rooms, LevelsAndPickLists)
{
    InsertRoom("101");
    InsertRoom("102", QStringLiteral("套房"));
    // A blank level is not a level: it must not show up in the list.
    InsertRoom("103", QStringLiteral(" "));
    QStringList levels;
    FillRoomLevels(levels);
    // Sorted here so that the order in which the levels are read does not matter.
    levels.sort();
    EXPECT_EQ(levels, (QStringList{QStringLiteral("套房"), QStringLiteral("标准间")}));
    TqvStrItems<TqvFtItem> states;
    FillAfterCheckOutStates(states);
    ASSERT_EQ(states.Count(), 2);
    EXPECT_EQ(states.GetItem(0)->State, 5);
    EXPECT_EQ(states.GetItem(1)->Name, QStringLiteral("空"));
    // Asked for as 4, 0, 3, 5, the states come back with 0 first and 5 last. The list still holds
    // the two items from before, and a count of 4 shows that they were replaced.
    FillRoomStateItems({4, 0, 3, 5}, states);
    ASSERT_EQ(states.Count(), 4);
    EXPECT_EQ(states.GetItem(0)->State, 0);
    EXPECT_EQ(states.GetItem(3)->State, 5);
    TqvStrItems<TRoomListColumn> columns;
    SetupRoomListColumns(columns);
    ASSERT_EQ(columns.Count(), 5);
    EXPECT_EQ(columns.GetItem(4)->FieldName, QStringLiteral("CurJDDX"));
    EXPECT_EQ(columns.GetItem(3)->DisplayLabel, QStringLiteral("当前房态"));
}

VEXO_HOTEL_DB_SUITE(Rooms);
