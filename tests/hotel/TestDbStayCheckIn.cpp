// Check-in and stay updates: the SQL and data-set forms, the room let inside the transaction, the refusals
// (occupied, missing, locked, repair, no settlement data), the registration serial and the before-post check.
#include "hotel/UHotelSerials.h"
#include "hotel/UHuanFangJiLu.h"
#include "hotel/UStayDbHelpers.h"
#include "hotel/UStayEdit.h"
#include "tests/hotel/StayDbFixture.h"

// Drives stay records through check-in, update, loading and room change, and compares what the
// tables hold afterwards. A TRoomOption is filled by NewStay or by hand, CheckIn gives it a djlsh,
// and the stay row and the room row are then read back, because the two must agree on who holds
// the room. Refused work is wrapped in Failure, whose text is compared with the expected message,
// and row counts show that nothing was stored. The data-set tests take the other route, where
// ValidateStay is attached to the set and judges a row when it is posted. The StayRecord tests at
// the end need no fixture and look at the record's own rules.
class StayCheckIn : public StayDbTest {};

TEST_P(StayCheckIn, IndividualAndTeamRoomsTakeTheirStateAndCurrentStay)
{
    InsertRoom("101");
    InsertRoom("102");
    InsertTeam(7, "会议团");
    TRoomOption single = NewStay("101", At("2024-05-01 14:00:00"));
    CheckIn(single);
    TRoomOption member = NewStay("102", At("2024-05-01 15:00:00"), 7);
    CheckIn(member);

    // The serial is drawn during check-in and written back into the caller's record; in empty
    // tables the first stay gets 1 and the next one 2.
    EXPECT_EQ(single.djlsh, 1);
    EXPECT_EQ(member.djlsh, 2);
    // The team decides the state: a stay without one puts its room in state 1, a stay with a team
    // id (here 7) in state 2.
    EXPECT_EQ(RoomState("101"), 1);
    EXPECT_EQ(RoomState("102"), 2);
    EXPECT_EQ(RoomDjlsh("102"), 2);
    TFangJianInfo room;
    ASSERT_TRUE(room.LoadByRoomNum("102"));
    EXPECT_EQ(room.CurJddx.CurJDDX, QStringLiteral("会议团"));
    // The room row repeats the stay's expected departure, here the midnight after the 15:00
    // registration.
    EXPECT_EQ(room.CurJddx.CurLeaveDate, At("2024-05-02 00:00:00"));

    TRoomOption loaded;
    ASSERT_TRUE(loaded.LoadByRoomNum("101", "RuZhuDengJi"));
    EXPECT_EQ(loaded.djlsh, 1);
    EXPECT_EQ(loaded.GuestInfo.LvKeName, QStringLiteral("李四"));
    EXPECT_EQ(loaded.djTime, At("2024-05-01 14:00:00"));
    EXPECT_DOUBLE_EQ(loaded.FangJia, 180.0);
    EXPECT_EQ(loaded.zsRenShu, 1);
    EXPECT_EQ(loaded.HourRentOpt.sdHour, 3);
}

TEST_P(StayCheckIn, SecondCheckInOfTheSameRoomIsRefusedAndLeavesNothing)
{
    InsertRoom("101");
    TRoomOption first = NewStay("101", At("2024-05-01 14:00:00"));
    CheckIn(first);
    TRoomOption second = NewStay("101", At("2024-05-01 15:00:00"));
    // A different guest name lets the last check tell whose row survived the refusal.
    second.GuestInfo.LvKeName = QStringLiteral("王五");
    const QString error = Failure([&] { CheckIn(second); });
    EXPECT_EQ(error, QStringLiteral(" 101 房间已经被出租，请重新选择房间。"));
    EXPECT_EQ(Count("select count(*) from RuZhuDengJi"), 1);
    // The room must still point at the first stay's serial; a refusal that had already rewritten
    // the room row would show here.
    EXPECT_EQ(RoomDjlsh("101"), first.djlsh);
    TRoomOption occupant;
    occupant.LoadByDjlsh(first.djlsh, "RuZhuDengJi");
    EXPECT_EQ(occupant.GuestInfo.LvKeName, QStringLiteral("李四"));
}

TEST_P(StayCheckIn, RoomsThatCannotBeLetAreRefusedWithTheirReason)
{
    // The last argument is the room state; 3 is the one that the refusal text below calls 维修.
    InsertRoom("201", QStringLiteral("标准间"), 180, 3);
    InsertRoom("202");
    // The lock lives in the room row itself: ydNumber names the reservation, while ydJDDX and
    // ydArriveDate supply the holder and the day quoted in the refusal.
    Exec("update FangJianSheZhi set ydNumber = 5, BookStyle = 2, ydJDDX = '旅行社', "
         "ydArriveDate = '2024-05-03 00:00:00' where RoomNum = '202'");
    struct Case {
        QString room;
        // Number of the reservation the stay comes from; 0 means it comes from none.
        int ydNumber;
        QString message;
    };
    const Case cases[] = {
        {"201", 0, QStringLiteral("201 房间为 维修 房，请重新安排房间。")},
        {"202", 0, QStringLiteral("202 房间已被 旅行社 锁定预定，抵达时间为：2024-05-03 ，请重新安排房间。")},
        {"203", 0, QStringLiteral("房间设置中没有该房间：203 。")},
    };
    for (const Case &c : cases) {
        // Settlement style and paying organisation are filled in for each case, so the refusal can
        // only come from the room and not from missing settlement data.
        TRoomOption stay;
        stay.RoomNum = c.room;
        stay.JDDX = QStringLiteral("散客");
        stay.djTime = At("2024-05-01 14:00:00");
        stay.jzStyle = QStringLiteral("现金");
        stay.jzDanWei = QStringLiteral("个人");
        stay.ydNumber = c.ydNumber;
        EXPECT_EQ(Failure([&] { CheckIn(stay); }), c.message) << c.room.toStdString();
    }
    EXPECT_EQ(Count("select count(*) from RuZhuDengJi"), 0);
    EXPECT_EQ(RoomState("201"), 3);

    // The reservation's own stay may take its locked room.
    TRoomOption booked = NewStay("202", At("2024-05-03 10:00:00"));
    // 5 equals the ydNumber stored in the row of room 202; the same room was refused above to a
    // stay asking with 0.
    booked.ydNumber = 5;
    CheckIn(booked);
    EXPECT_EQ(RoomState("202"), 1);
}

TEST_P(StayCheckIn, StayWithoutSettlementStyleOrPayingOrganisationIsRefused)
{
    InsertRoom("101");
    TRoomOption stay = NewStay("101", At("2024-05-01 14:00:00"));
    // A style made of blanks counts as missing, just like an empty one.
    stay.jzStyle = QStringLiteral("  ");
    EXPECT_EQ(Failure([&] { CheckIn(stay); }), QStringLiteral("请选择结帐方式。"));
    stay.jzStyle = QStringLiteral("现金");
    stay.jzDanWei.clear();
    EXPECT_EQ(Failure([&] { CheckIn(stay); }), QStringLiteral("请输入旅客结帐单位(由谁付款)。"));
    EXPECT_EQ(Count("select count(*) from RuZhuDengJi"), 0);
    // State 0 is a vacant room, so neither refusal got as far as letting it.
    EXPECT_EQ(RoomState("101"), 0);
}

TEST_P(StayCheckIn, SerialNumbersAreNeverHandedOutTwiceEvenAfterADelete)
{
    InsertRoom("101");
    InsertRoom("102");
    TRoomOption a = NewStay("101", At("2024-05-01 14:00:00"));
    CheckIn(a);
    TRoomOption b = NewStay("102", At("2024-05-01 14:00:00"));
    CheckIn(b);
    EXPECT_EQ(b.djlsh, a.djlsh + 1);
    // Row and room are both cleaned up, so the tables no longer show that b existed. With a = 1
    // and b = 2, a serial taken as the highest stored number plus one would be 2 again; c has to
    // be above 2.
    Exec(QStringLiteral("delete from RuZhuDengJi where djlsh = %1").arg(b.djlsh));
    Exec("update FangJianSheZhi set RoomState = 0, djlsh = 0 where RoomNum = '102'");
    TRoomOption c = NewStay("102", At("2024-05-02 14:00:00"));
    CheckIn(c);
    EXPECT_GT(c.djlsh, b.djlsh);
    // Callers that only look see the next free number of the tables.
    EXPECT_EQ(NextDjlsh(), a.djlsh > c.djlsh ? a.djlsh + 1 : c.djlsh + 1);
}

TEST_P(StayCheckIn, NextDjlshLooksAtBothStayTables)
{
    // With both tables empty the numbering begins at 1.
    EXPECT_EQ(NextDjlsh(), 1);
    InsertRoom("101");
    InsertRoom("102");
    StayRow inHouse;
    inHouse.djlsh = 41;
    InsertStay(inHouse);
    StayRow gone;
    gone.djlsh = 57;
    gone.room = "102";
    // The second argument selects the table of checked-out stays; without it the row goes among
    // the in-house ones.
    InsertStay(gone, "LvKeJieZhangJiLu");
    // The higher of the two tables counts: max(41, 57) + 1 = 58. Looking at the in-house table
    // alone would give 42, which would later run into 57.
    EXPECT_EQ(NextDjlsh(), 58);
    EXPECT_TRUE(DjlshExists(57));
    EXPECT_TRUE(IsStayInHouse(41));
    EXPECT_FALSE(IsStayInHouse(57));
    EXPECT_TRUE(IsStayCheckedOut(57));
    EXPECT_FALSE(DjlshExists(42));
    // Blanks around the room number are ignored. Room 102 appears only in a checked-out stay, and
    // that does not make it occupied.
    EXPECT_TRUE(IsRoomOccupied(" 101 "));
    EXPECT_FALSE(IsRoomOccupied("102"));
}

TEST_P(StayCheckIn, DataSetCheckInRunsTheBeforePostCheck)
{
    InsertRoom("101");
    // The smart pointer keeps the query alive for the whole test; stays below merely borrows it.
    auto staysSet = DataSet("select * from RuZhuDengJi", ValidateStay);
    TADOQuery *stays = staysSet.get();
    TRoomOption stay = NewStay("101", At("2024-05-01 14:00:00"));
    // An empty departure is not refused but filled in with one day after registration: 2024-05-01
    // 14:00 gives 2024-05-02 14:00 in the stored row.
    stay.LeaveDate = QDateTime();
    QvTransaction([&] { stay.AppendToDataSet(stays); });
    EXPECT_EQ(stay.djlsh, 1);
    EXPECT_EQ(RoomState("101"), 1);
    TRoomOption loaded;
    loaded.LoadByDjlsh(1, "RuZhuDengJi");
    EXPECT_EQ(loaded.LeaveDate, At("2024-05-02 14:00:00"));

    // A second new row for the occupied room: refused, the room keeps its stay.
    TRoomOption other = NewStay("101", At("2024-05-01 16:00:00"));
    EXPECT_EQ(Failure([&] { QvTransaction([&] { other.AppendToDataSet(stays); }); }),
              QStringLiteral(" 101 房间已经被出租，请重新选择房间。"));
    // The refused post can leave the set in insert state with the row still pending; it is dropped
    // before the set is closed and opened on another query.
    if (stays->State() == dsInsert)
        stays->Cancel();
    EXPECT_EQ(Count("select count(*) from RuZhuDengJi"), 1);

    // Editing the occupant's own row passes the check.
    stays->Close();
    stays->SQL.SetText("select * from RuZhuDengJi where djlsh = 1");
    stays->Open();
    // Room 101 is occupied, but by this very row, so the check has to compare the occupant's
    // serial and not just ask whether the room is taken.
    stays->Edit();
    stays->FieldByName("LvKeName")->SetAsString(QStringLiteral("赵六"));
    stays->Post();
    loaded.LoadByDjlsh(1, "RuZhuDengJi");
    EXPECT_EQ(loaded.GuestInfo.LvKeName, QStringLiteral("赵六"));
    stays->Close();
}

TEST_P(StayCheckIn, BeforePostCheckRefusals)
{
    InsertRoom("101");
    auto staysSet = DataSet("select * from RuZhuDengJi", ValidateStay);
    TADOQuery *stays = staysSet.get();
    stays->Open();
    struct Case {
        int djlsh;
        QString room;
        QDateTime djTime;
        QString message;
    };
    // Serial 9 is used only by a checked-out stay, so the duplicate case below proves that the
    // check looks beyond the table being posted to.
    StayRow existing;
    existing.djlsh = 9;
    existing.room = "101";
    InsertStay(existing, "LvKeJieZhangJiLu");
    // Each case spoils one value, so the message shows which check answered. A room number of one
    // blank counts as empty, and a default QDateTime is an invalid one.
    const Case cases[] = {
        {0, "101", At("2024-05-01 14:00:00"), QStringLiteral("登记流水号不能为0.")},
        {9, "101", At("2024-05-01 14:00:00"), QStringLiteral("流水号已经存在，请重新点击确认按钮。")},
        {10, " ", At("2024-05-01 14:00:00"), QStringLiteral("房间号不能为空.")},
        {10, "101", QDateTime(), QStringLiteral("请选择登记时间。")},
    };
    for (const Case &c : cases) {
        TRoomOption stay;
        stay.djlsh = c.djlsh;
        stay.RoomNum = c.room;
        stay.djTime = c.djTime;
        stays->Append();
        // This only fills the pending row; the refusal is expected from Post.
        stay.SaveToDataSet(stays);
        EXPECT_EQ(Failure([&] { stays->Post(); }), c.message);
        // Drops the refused row so that the next case appends to a set with nothing pending.
        stays->Cancel();
    }
    stays->Close();
    EXPECT_EQ(Count("select count(*) from RuZhuDengJi"), 0);
}

TEST_P(StayCheckIn, UpdateKeepsItsRoomAndRefusesAnOccupiedOne)
{
    InsertRoom("101");
    InsertRoom("102");
    InsertRoom("103");
    TRoomOption a = NewStay("101", At("2024-05-01 14:00:00"));
    CheckIn(a);
    TRoomOption b = NewStay("102", At("2024-05-01 14:00:00"));
    CheckIn(b);

    a.GuestInfo.LvKeName = QStringLiteral("改名");
    // The room is already let to this stay, so saving it again must not be taken for a second
    // letting.
    QvTransaction([&] { a.Update(); });
    EXPECT_EQ(RoomState("101"), 1);

    // Moving the stay into the occupied room 102 is refused; into the vacant 103 it is let.
    a.RoomNum = "102";
    EXPECT_EQ(Failure([&] { QvTransaction([&] { a.Update(); }); }),
              QStringLiteral(" 102 房间已经被出租，请重新选择房间。"));
    // The refused update leaves the record in memory still naming 102, so the next target is set
    // explicitly.
    a.RoomNum = "103";
    // The move and the new state of the old room share one transaction, so both rooms change or
    // neither does. Room 101 ends in state 5 with serial 0, holding no stay.
    QvTransaction([&] {
        a.Update();
        SetRoomState("101", 5);
    });
    EXPECT_EQ(RoomState("103"), 1);
    EXPECT_EQ(RoomDjlsh("103"), a.djlsh);
    EXPECT_EQ(RoomState("101"), 5);
    EXPECT_EQ(RoomDjlsh("101"), 0);
}

TEST_P(StayCheckIn, MemberPriceAppliesToTeamStaysOnly)
{
    Exec("insert into AgreementRoomPrice (AgreementCode, RoomLevel, FangJia) values ('VIP1', '标准间', 150)");
    Exec("insert into AgreementRoomPrice (AgreementCode, RoomLevel, FangJia) values ('VIP1', '套房', 0)");
    TRoomOption stay;
    stay.FangJia = 180;
    stay.kfDengJi = QStringLiteral("标准间");
    // The blanks are deliberate: the lookup has to find the code stored as VIP1.
    stay.AgreementCode = QStringLiteral(" VIP1 ");
    stay.ApplyAgreementPrice();
    EXPECT_DOUBLE_EQ(stay.FangJia, 180.0); // individual
    // From here on the stay belongs to a team and the price list applies. The suite's listed price
    // of 0 counts as no agreed price, so 180 is kept and the stay does not become free.
    stay.Tuandui_id = 3;
    stay.kfDengJi = QStringLiteral("套房");
    stay.ApplyAgreementPrice();
    EXPECT_DOUBLE_EQ(stay.FangJia, 180.0); // member price 0
    stay.kfDengJi = QStringLiteral("标准间");
    stay.ApplyAgreementPrice();
    // The same code now replaces 180 with the listed 150, which shows that the price list was
    // reachable in the two cases that kept the old price.
    EXPECT_DOUBLE_EQ(stay.FangJia, 150.0);
}

TEST_P(StayCheckIn, LoadingAMissingStay)
{
    InsertRoom("101");
    TRoomOption stay;
    // The preset values expose a difference between the two loaders: a miss by room number returns
    // false and leaves the record alone, while a miss by serial empties it, so djlsh 0 is the sign
    // that nothing was found.
    stay.RoomNum = "keep";
    stay.djlsh = 5;
    EXPECT_FALSE(stay.LoadByRoomNum("101", "RuZhuDengJi"));
    EXPECT_EQ(stay.RoomNum, QStringLiteral("keep"));
    stay.LoadByDjlsh(77, "RuZhuDengJi");
    EXPECT_EQ(stay.djlsh, 0);
    EXPECT_TRUE(stay.RoomNum.isEmpty());
    EXPECT_TRUE(stay.GuestInfo.LvKeName.isEmpty());
}

TEST_P(StayCheckIn, InHouseStaysOfATeamOrOfTheIndividualGuests)
{
    // The rooms are created, and the stays below inserted, out of number order, so that the order
    // of the list can be checked.
    for (const char *room : {"103", "101", "102", "104"})
        InsertRoom(room);
    StayRow s;
    s.djlsh = 1;
    s.room = "103";
    InsertStay(s);
    s.djlsh = 2;
    s.room = "101";
    InsertStay(s);
    s.djlsh = 3;
    s.room = "102";
    s.teamId = 4;
    InsertStay(s);
    s.djlsh = 4;
    s.room = "104";
    // The row object is reused, so the team id 4 of the previous stay has to be taken back.
    s.teamId = 0;
    InsertStay(s);
    // A null team id must count as no team, the same as 0; a plain comparison with 0 in SQL would
    // drop this stay.
    Exec("update RuZhuDengJi set Tuandui_id = null where djlsh = 4");
    TqvStrItems<TRoomOption> individual;
    // Team 0 asks for the individual guests. They come sorted by room, 101, 103, 104, and not by
    // serial, which would put 103 first; 102 belongs to team 4.
    FillInHouseStays(0, individual);
    ASSERT_EQ(individual.Count(), 3);
    EXPECT_EQ(individual.GetItem(0)->RoomNum, QStringLiteral("101"));
    EXPECT_EQ(individual.GetItem(2)->RoomNum, QStringLiteral("104"));
    TqvStrItems<TRoomOption> team;
    FillInHouseStays(4, team);
    ASSERT_EQ(team.Count(), 1);
    EXPECT_EQ(team.GetItem(0)->djlsh, 3);
}

TEST_P(StayCheckIn, RoomChangeRecords)
{
    TRoomOption before;
    before.djlsh = 12;
    before.RoomNum = "101";
    before.FangJia = 150;
    before.zsDays = 2;
    before.zsFei = 300;
    before.dhFei = 12.5;
    before.djTime = At("2024-05-01 14:00:00");
    // The copy keeps djlsh 12: a room change moves the same stay, it does not start another one.
    TRoomOption after = before;
    after.RoomNum = "102";
    after.djTime = At("2024-05-03 10:00:00");
    after.djYuan = QStringLiteral("前台");
    // The calls made so far are billed with the old room, so the stay goes on in the new room with
    // no phone charge.
    after.dhFei = 0;
    // The old room's bill closes over its calls: the phone charge is theirs.
    InsertCall("gjhd", "101", At("2024-05-02 10:00:00"), 12.5);
    const QString sql = GetHuanFangJiLuInsertSql();
    THuanFangJiLu change;
    change.RecordRoomChange(sql, before, after);
    // Recording the change also ties the call to this stay and to the change record, through a
    // HuanFangId above 0.
    EXPECT_EQ(Int("select count(*) from ZhangDanHuaDan where djlsh = 12 and HuanFangId > 0"), 1);
    TRoomOption wrong = before; // a phone charge that is not the sum of the calls: refused, nothing stored
    wrong.dhFei = 4;
    EXPECT_FALSE(
        Failure([&] { QvTransaction([&] { THuanFangJiLu().RecordRoomChange(sql, wrong, after); }); }).isEmpty());
    TRoomOption again = after;
    again.RoomNum = "103";
    change.RecordRoomChange(sql, after, again);
    const auto query = hotelstay::NewQuery();
    TADOQuery *q = query.get();
    // The second change was made from a copy with the same djTime, so the time alone may not
    // separate the two records and Id settles their order.
    q->SQL.SetText("select * from HuanFangJiLu order by NewRegTime, Id");
    q->Open();
    THuanFangJiLu first;
    first.LoadFromDataSet(q);
    q->Next();
    THuanFangJiLu second;
    second.LoadFromDataSet(q);
    q->Close();
    EXPECT_EQ(first.RegNumber, 12);
    EXPECT_DOUBLE_EQ(first.OldFangJia, 150.0);
    EXPECT_DOUBLE_EQ(first.ZhuSuTS, 2.0);
    EXPECT_DOUBLE_EQ(first.ZhuSuFei, 300.0);
    EXPECT_DOUBLE_EQ(first.DianHuaFei, 12.5);
    // The old room's total is lodging plus phone: 300 + 12.5 = 312.5.
    EXPECT_DOUBLE_EQ(first.HuanFangFei, 312.5);
    EXPECT_EQ(first.NewRoom, QStringLiteral("102"));
    EXPECT_EQ(first.CaoZuoYuan, QStringLiteral("前台"));
    EXPECT_EQ(second.RegNumber, 12);
    EXPECT_EQ(second.OldRoom, QStringLiteral("102"));
    // MoveToTeam goes by the RegNumber in the record and reaches every change of that stay, so
    // both rows get team 7.
    change.RegNumber = 12;
    change.MoveToTeam(7);
    EXPECT_EQ(Int("select count(*) from HuanFangJiLu where Tuandui_id = 7"), 2);
}

VEXO_HOTEL_DB_SUITE(StayCheckIn);

// --- the record itself -----------------------------------------------------------------------------------------

TEST(StayRecord, NewStayAndCopies)
{
    TRoomOption stay;
    EXPECT_EQ(stay.zsRenShu, 1);
    EXPECT_EQ(stay.HourRentOpt.HourLimit, 5);
    EXPECT_EQ(stay.HourRentOpt.sdHour, 3);
    EXPECT_DOUBLE_EQ(stay.HourRentOpt.sdPrice, 50.0);
    EXPECT_DOUBLE_EQ(stay.HourRentOpt.PricePerHour, 15.0);
    EXPECT_DOUBLE_EQ(stay.jzMoney, 0.0);
    // A new record has no registration time until one is set; the before-post check above refuses
    // a stay in that condition.
    EXPECT_FALSE(stay.djTime.isValid());

    stay.GuestInfo.LvKeName = QStringLiteral("甲");
    stay.HourRentOpt.sdPrice = 60;
    TRoomOption copy(stay);
    // Changing the copy must not reach the original, so the nested guest and hourly-rent data have
    // to be copied and not shared.
    copy.GuestInfo.LvKeName = QStringLiteral("乙");
    copy.HourRentOpt.sdPrice = 70;
    EXPECT_EQ(stay.GuestInfo.LvKeName, QStringLiteral("甲"));
    EXPECT_DOUBLE_EQ(stay.HourRentOpt.sdPrice, 60.0);
    TRoomOption assigned;
    assigned = copy;
    EXPECT_EQ(assigned.GuestInfo.LvKeName, QStringLiteral("乙"));
    // Self-assignment has to leave the record intact; an assignment that cleared its target first
    // would lose the 70.
    assigned = assigned;
    EXPECT_DOUBLE_EQ(assigned.HourRentOpt.sdPrice, 70.0);
}

TEST(StayRecord, TeamFillsTheStayButNotTheGuestsOwnPlaces)
{
    TTuanDuiInfo team;
    team.Tuandui_id = 4;
    team.JDDX = QStringLiteral("会议");
    team.jzStyle = QStringLiteral("挂帐");
    team.FromWhere = QStringLiteral("北京");
    team.ToWhere = QStringLiteral("上海");
    TRoomOption stay;
    // Only one of the two places is filled in beforehand: the guest's 广州 survives the team's 北京,
    // while the empty ToWhere takes the team's 上海.
    stay.GuestInfo.FromWhere = QStringLiteral("广州");
    stay.AssignTeam(team);
    EXPECT_EQ(stay.Tuandui_id, 4);
    EXPECT_EQ(stay.jzStyle, QStringLiteral("挂帐"));
    EXPECT_EQ(stay.GuestInfo.FromWhere, QStringLiteral("广州"));
    EXPECT_EQ(stay.GuestInfo.ToWhere, QStringLiteral("上海"));
}

TEST(StayRecord, CheckInDialogRules)
{
    // An hourly stay without a price takes the standard price; a day stay or a priced one keeps its own.
    const struct {
        // 1 is an hourly stay and 0 a day stay, and a price of 0 means none was given: {1, 0}
        // takes stdFangJia 88, while {0, 0} stays at 0.
        int rentStyle;
        double price;
        double expected;
    } prices[] = {{1, 0, 88}, {1, 40, 40}, {0, 0, 0}, {0, 120, 120}};
    for (const auto &c : prices) {
        TRoomOption stay;
        stay.stdFangJia = 88;
        stay.RentStyle = c.rentStyle;
        stay.FangJia = c.price;
        stay.DefaultHourlyPrice();
        EXPECT_DOUBLE_EQ(stay.FangJia, c.expected) << c.rentStyle << " " << c.price;
    }

    // A departure before the registration becomes the next day at 00:00; one on or after it stays.
    const QDateTime registered(QDate(2024, 5, 1), QTime(14, 30));
    // The time of day counts, not just the date: midnight of 2024-05-01 lies before 14:30 on that
    // day and moves to 2024-05-02 00:00, while a departure equal to the registration is accepted.
    const struct {
        QDateTime leave;
        // What CorrectLeaveDate returns: true only when it had to change the departure.
        bool corrected;
        QDateTime expected;
    } leaves[] = {
        {QDateTime(QDate(2024, 4, 28), QTime(0, 0)), true, QDateTime(QDate(2024, 5, 2), QTime(0, 0))},
        {QDateTime(QDate(2024, 5, 1), QTime(0, 0)), true, QDateTime(QDate(2024, 5, 2), QTime(0, 0))},
        {registered, false, registered},
        {QDateTime(QDate(2024, 5, 3), QTime(0, 0)), false, QDateTime(QDate(2024, 5, 3), QTime(0, 0))},
    };
    for (const auto &c : leaves) {
        TRoomOption stay;
        stay.djTime = registered;
        stay.LeaveDate = c.leave;
        EXPECT_EQ(stay.CorrectLeaveDate(), c.corrected) << c.leave.toString().toStdString();
        EXPECT_EQ(stay.LeaveDate, c.expected) << c.leave.toString().toStdString();
        EXPECT_EQ(stay.djTime, registered);
    }
}
