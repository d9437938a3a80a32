// Teams: numbering, the before-post check, registration, the change carried to the team's stays, rooms,
// consumption and deposits, and what a team takes from a member customer or a reservation.
#include "hotel/UAgreeCustomer.h"
#include "hotel/UYuDingInfo.h"
#include "tests/hotel/StayDbFixture.h"

// Each TEST_P body seeds its own rows, drives the team record or a free function, and then reads
// the tables back with counting SQL, so what is checked is what reached the database. A team can
// have a row in TuanDuiHuiYiDengJi while it is in house, in TuanDuiHuiYiJieZhangJiLu once rooms
// are checked out, or in both, and many checks turn on which table a function looks at. Inserts
// run inside QvTransaction. The TeamRecord tests at the end work on records in memory only.
class Teams : public StayDbTest {};

TEST_P(Teams, NumbersContinueAfterCheckedOutTeams)
{
    // With no team in either table numbering starts at 1. The teams 3 and 9 added next sit in
    // different tables, and the next number is 10, one above the highest of both.
    EXPECT_EQ(NextTeamId(), 1);
    InsertTeam(3, "甲团");
    InsertTeam(9, "乙团", "TuanDuiHuiYiJieZhangJiLu");
    EXPECT_EQ(NextTeamId(), 10);
    // TeamIdInUse also counts checked-out teams, while TeamExists looks for in-house ones only, so
    // 9 is taken although no such team is in house.
    EXPECT_TRUE(TeamIdInUse(9));
    EXPECT_FALSE(TeamExists(9));
    EXPECT_TRUE(TeamExists(3));

    TTuanDuiInfo team;
    team.JDDX = QStringLiteral("丙团");
    team.jzStyle = QStringLiteral("现金");
    const QString sql = GetTeamInsertSql();
    QvTransaction([&] { team.Insert(sql); });
    EXPECT_EQ(team.Tuandui_id, 10);
    // Once row 10 is gone the highest stored number is 9 again, so highest plus one would give 10.
    // The 11 expected below therefore needs a memory of issued numbers that outlives the team
    // rows.
    Exec("delete from TuanDuiHuiYiDengJi where Tuandui_id = 10");
    TTuanDuiInfo next;
    next.JDDX = QStringLiteral("丁团");
    QvTransaction([&] { next.Insert(sql); });
    EXPECT_EQ(next.Tuandui_id, 11); // the number of a deleted team is not handed out again
    TTuanDuiInfo loaded;
    ASSERT_TRUE(loaded.LoadByTeamId(11, "TuanDuiHuiYiDengJi"));
    EXPECT_EQ(loaded.JDDX, QStringLiteral("丁团"));
    // The marker value shows that a load which finds no row returns false and leaves the record's
    // fields as they were.
    loaded.JDDX = QStringLiteral("不变");
    EXPECT_FALSE(loaded.LoadByTeamId(12, "TuanDuiHuiYiDengJi"));
    EXPECT_EQ(loaded.JDDX, QStringLiteral("不变"));
}

TEST_P(Teams, RegistrationThroughTheDataSetAndItsCheck)
{
    InsertTeam(3, "甲团");
    // ValidateTeam is attached to the data set, so its refusals surface from Post and not from
    // setting a field.
    auto teamSet = DataSet("select * from TuanDuiHuiYiDengJi", ValidateTeam);
    TADOQuery *teams = teamSet.get();
    TTuanDuiInfo team;
    team.JDDX = QStringLiteral("乙团");
    QvTransaction([&] { team.AppendToDataSet(teams); });
    EXPECT_EQ(team.Tuandui_id, 4);
    EXPECT_TRUE(TeamExists(4));

    // prepare leaves a row pending in the data set without posting it; message is the full text
    // that the following Post must fail with.
    struct Case {
        const char *what;
        std::function<void()> prepare;
        QString message;
    };
    auto append = [teams](int id, const QString &name) {
        teams->Append();
        teams->FieldByName("Tuandui_id")->SetAsInteger(id);
        teams->FieldByName("JDDX")->SetAsString(name);
    };
    const QString dup = QStringLiteral("接待对象 甲团 已经存在，如果确有相同名称的多个团队入住，") +
                        QStringLiteral("请在名称上稍作区分，比如加入团队负责人或领队的名字") +
                        QStringLiteral("等便于随队旅客识别的名称。 ");
    // Names are compared without surrounding spaces: two blanks count as no name, and the padded
    // forms of 散客 and 甲团 are still refused. The two cases that edit a row rely on team 4, appended
    // above.
    const Case cases[] = {
        {"no number", [&] { append(0, "新团"); }, QStringLiteral("团队编号没有被赋值.")},
        {"number in use", [&] { append(3, "新团"); }, QStringLiteral("团队编号已经存在，请再确认一次。")},
        {"no name", [&] { append(8, "  "); }, QStringLiteral("接待对象的名称没有被赋值.")},
        {"reserved name", [&] { append(8, QStringLiteral(" 散客 ")); },
         QStringLiteral("名称 \"散客\" 由酒店管理系统保留使用, 请在名称上稍作区分。")},
        {"name of another in-house team", [&] { append(8, QStringLiteral("甲团 ")); }, dup},
        {"renamed onto another team",
         [&] {
             // ASSERT_TRUE inside a lambda returns from the lambda only, so if team 4 were not
             // found the loop would still go on to Post.
             ASSERT_TRUE(teams->Locate("Tuandui_id", 4));
             teams->Edit();
             teams->FieldByName("JDDX")->SetAsString(QStringLiteral("甲团"));
         },
         dup},
        {"number changed onto another team",
         [&] {
             // Number 3 is already taken, yet the expected message is the one about changing a
             // number: for an existing row that rule answers first.
             ASSERT_TRUE(teams->Locate("Tuandui_id", 4));
             teams->Edit();
             teams->FieldByName("Tuandui_id")->SetAsInteger(3);
         },
         QStringLiteral("团队编号不允许被修改.")},
    };
    for (const Case &c : cases) {
        c.prepare();
        EXPECT_EQ(Failure([&] { teams->Post(); }), c.message) << c.what;
        // The refused row is still pending after the failed Post; cancelling it lets the next case
        // start from a clean data set.
        teams->Cancel();
    }
    // A name that merely contains 散客 is accepted; an edit keeping the name skips the name check.
    append(8, QStringLiteral("散客之家"));
    teams->Post();
    ASSERT_TRUE(teams->Locate("Tuandui_id", 3));
    teams->Edit();
    teams->FieldByName("strMemo")->SetAsString(QStringLiteral("备注"));
    teams->Post();
    teams->Close();
    EXPECT_TRUE(TeamNameExists(QStringLiteral("散客之家")));
}

TEST_P(Teams, SaveAndPropagateCarriesTheTeamToItsStays)
{
    InsertTeam(7, "会议团");
    // Team 7 gets a row in both team tables, the state of a team of which some rooms have left, so
    // that the change has to reach both.
    InsertTeam(7, "会议团", "TuanDuiHuiYiJieZhangJiLu");
    for (const char *room : {"101", "102", "103"})
        InsertRoom(room);
    // The same row object is reused for three stays; only number and room change between inserts,
    // so team and name stay equal. Two stays go in house, the third to the checked-out table.
    StayRow row;
    row.teamId = 7;
    row.jddx = "会议团";
    InsertStay(row);
    row.djlsh = 2;
    row.room = "102";
    InsertStay(row);
    row.djlsh = 3;
    row.room = "103";
    InsertStay(row, "LvKeJieZhangJiLu");
    InsertConsumption(1, 20, At("2024-03-01 20:00:00"), 7);
    // The deposit is entered for the team with 0 as its stay number, so it can be found through
    // team 7 but not through a stay.
    InsertDeposit(0, 500, 7);
    TTuanDuiInfo team;
    ASSERT_TRUE(team.LoadByTeamId(7, "TuanDuiHuiYiDengJi"));
    team.JDDX = QStringLiteral("年会团");
    team.jzStyle = QStringLiteral("挂帐");
    team.LeaveDate = At("2024-03-05 12:00:00");
    team.SaveAndPropagate();
    EXPECT_EQ(Count("select count(*) from TuanDuiHuiYiDengJi where JDDX = '年会团'"), 1);
    EXPECT_EQ(Count("select count(*) from TuanDuiHuiYiJieZhangJiLu where JDDX = '年会团'"), 1);
    EXPECT_EQ(Count("select count(*) from RuZhuDengJi where JDDX = '年会团' and jzStyle = '挂帐'"), 2);
    EXPECT_EQ(Count("select count(*) from LvKeJieZhangJiLu where JDDX = '年会团'"), 1);
    EXPECT_EQ(Count("select count(*) from QiTaShouFei where JDDX = '年会团'"), 1);
    EXPECT_EQ(Count("select count(*) from YaJinJiLu where JDDX = '年会团'"), 1);
    TFangJianInfo room;
    ASSERT_TRUE(room.LoadByRoomNum("102"));
    EXPECT_EQ(room.CurJddx.CurJDDX, QStringLiteral("年会团"));
    // The room keeps the leave date without its time: 12:00 on 5 March becomes midnight of that
    // day.
    EXPECT_EQ(room.CurJddx.CurLeaveDate, At("2024-03-05 00:00:00"));

    // A team with no in-house stays still updates both team rows and its checked-out stays.
    Exec("delete from RuZhuDengJi");
    // The rows already hold 年会团 from the first call, so a new name is needed to prove that the
    // second call wrote them.
    team.JDDX = QStringLiteral("散会团");
    team.SaveAndPropagate();
    EXPECT_EQ(Count("select count(*) from LvKeJieZhangJiLu where JDDX = '散会团'"), 1);
    EXPECT_EQ(Count("select count(*) from TuanDuiHuiYiJieZhangJiLu where JDDX = '散会团'"), 1);
}

TEST_P(Teams, CountsListsAndMemo)
{
    InsertTeam(7, "会议团");
    for (const char *room : {"101", "102"})
        InsertRoom(room);
    StayRow row;
    row.teamId = 7;
    InsertStay(row);
    row.djlsh = 2;
    row.room = "102";
    InsertStay(row, "LvKeJieZhangJiLu");
    EXPECT_EQ(CountTeamInHouseRooms(7), 1);
    EXPECT_EQ(CountTeamCheckedOutRooms(7), 1);
    TqvItems<TRoomOption> stays;
    FillTeamStays("LvKeJieZhangJiLu", 7, stays);
    ASSERT_EQ(stays.Count(), 1);
    EXPECT_EQ(stays.GetItem(0)->djlsh, 2);
    // An index past the end yields a null pointer, so callers can probe without checking Count
    // first.
    EXPECT_EQ(stays.GetItem(1), nullptr);
    TTuanDuiInfo team;
    ASSERT_TRUE(team.LoadByTeamId(7, "TuanDuiHuiYiDengJi"));
    team.strMemo = QStringLiteral(" 带空格的备注 ");
    team.SaveMemo("TuanDuiHuiYiDengJi");
    TTuanDuiInfo again;
    ASSERT_TRUE(again.LoadByTeamId(7, "TuanDuiHuiYiDengJi"));
    EXPECT_EQ(again.strMemo, QStringLiteral("带空格的备注"));
    // Stay 1 is still in house, so the call keeps the team. After the delete below only the
    // checked-out stay 2 is left, and that does not hold the team back.
    team.DeleteIfNoRooms();
    EXPECT_TRUE(TeamExists(7));
    Exec("delete from RuZhuDengJi");
    team.DeleteIfNoRooms();
    EXPECT_FALSE(TeamExists(7));
}

TEST_P(Teams, CaptionsHideTheRebateWhenTheFirstRowHasNone)
{
    InsertTeam(7, "会议团");
    // This query belongs to the shared hotelModule, not to the test, so it is closed before its
    // SQL is replaced and closed again at the end.
    TADOQuery *teams = hotelModule->tbtuanduihuiyidengji.get();
    teams->Close();
    teams->SQL.SetText("select * from TuanDuiHuiYiDengJi");
    teams->Open();
    SetTuanDuiCaptions(teams);
    EXPECT_FALSE(teams->FieldByName("AgreeReward")->Visible());
    EXPECT_FALSE(teams->FieldByName("ydNumber")->Visible());
    EXPECT_EQ(teams->FieldByName("JDDX")->DisplayLabel(), QStringLiteral("接待对象"));
    EXPECT_EQ(teams->FieldByName("RenShu")->DisplayText(), QString());
    teams->Close();
    // Visibility is decided from the data when SetTuanDuiCaptions runs, so after the update the
    // query must be reopened and the captions set again before the rebate column shows.
    Exec("update TuanDuiHuiYiDengJi set AgreeReward = 5");
    teams->Open();
    SetTuanDuiCaptions(teams);
    EXPECT_TRUE(teams->FieldByName("AgreeReward")->Visible());
    teams->Close();
}

VEXO_HOTEL_DB_SUITE(Teams);

TEST(TeamRecord, NewTeamLeavesOneDayAfterItsZeroRegistration)
{
    TTuanDuiInfo team;
    EXPECT_EQ(team.Tuandui_id, 0);
    EXPECT_FALSE(team.djTime.isValid());
    // Day zero of the TDateTime scale is 1899-12-30, so one day after a zero registration time is
    // 1899-12-31 at midnight, even though djTime itself is an invalid QDateTime.
    EXPECT_EQ(team.LeaveDate, QDateTime(QDate(1899, 12, 31), QTime(0, 0)));
    EXPECT_DOUBLE_EQ(team.YingBu, 0.0);
}

TEST(TeamRecord, MemberCustomerFillsOnlyWhatIsEmpty)
{
    // questions is 1 where the record should suggest the prefix, and 0 where the name is empty or
    // already contains the member's. For example, 年会 lacks 星光公司, so a yes gives 星光公司-年会 and a no
    // leaves 年会.
    struct Case {
        const char *what;
        QString jddx;
        std::deque<bool> answers;
        QString expected;
        size_t questions;
    };
    const Case cases[] = {
        {"empty name takes the member's", QString(), {}, QStringLiteral("星光公司"), 0},
        {"name containing the member's", QStringLiteral("星光公司年会"), {}, QStringLiteral("星光公司年会"), 0},
        {"prefix accepted", QStringLiteral("年会"), {true}, QStringLiteral("星光公司-年会"), 1},
        {"prefix refused", QStringLiteral("年会"), {false}, QStringLiteral("年会"), 1},
    };
    for (const Case &c : cases) {
        PromptScope prompts;
        // The answers are queued in the prompt as well, so a record that wrongly asked would get a
        // reply and be caught by the check that no question was recorded.
        prompts.prompt->answers = c.answers;
        TAgreeCustomer customer;
        customer.AgreementCode = QStringLiteral("M01");
        customer.JDDX = QStringLiteral("星光公司");
        customer.SalesMan = QStringLiteral("小王");
        customer.lxRen = QStringLiteral("张经理");
        customer.jzDanWei = QStringLiteral("星光公司财务");
        TTuanDuiInfo team;
        team.JDDX = c.jddx;
        // The preset values separate two rules: the salesman is overwritten by the member's 小王,
        // while a paying organisation already entered is kept.
        team.SalesMan = QStringLiteral("旧销售");
        team.jzDanWei = QStringLiteral("自付");
        // The window asks when the record suggests it, and passes the answer on.
        const bool suggested = team.MemberPrefixSuggested(customer);
        EXPECT_EQ(suggested ? size_t(1) : size_t(0), c.questions) << c.what;
        // The emptiness test must come before front(), which is undefined on an empty deque; cases
        // without a suggestion pass false.
        team.AssignAgreementCustomer(customer, suggested && !c.answers.empty() && c.answers.front());
        EXPECT_EQ(team.JDDX, c.expected) << c.what;
        EXPECT_TRUE(prompts.prompt->questions.empty()) << "the record itself asks nothing";
        EXPECT_EQ(team.SalesMan, QStringLiteral("小王"));
        EXPECT_EQ(team.lxRen, QStringLiteral("张经理"));
        EXPECT_EQ(team.jzDanWei, QStringLiteral("自付"));
        EXPECT_EQ(team.AgreementCode, QStringLiteral("M01"));
    }
}

TEST(TeamRecord, ReservationBecomesTheTeam)
{
    TYuDingInfo r;
    r.ydNumber = 12;
    r.ydTime = QDateTime(QDate(2024, 5, 1), QTime(9, 0));
    r.JDDX = QStringLiteral("旅行团");
    r.JieZhangRen = QStringLiteral("导游");
    r.PrePay = 800;
    r.RenShu = 20;
    TTuanDuiInfo team;
    // Several values change their field on the way: the reservation's time becomes the
    // registration time, its JieZhangRen becomes jzFuZeRen, and the prepayment of 800 becomes the
    // deposit YaJin.
    team.AssignReservation(r);
    EXPECT_EQ(team.ydNumber, 12);
    EXPECT_EQ(team.djTime, r.ydTime);
    EXPECT_EQ(team.jzFuZeRen, QStringLiteral("导游"));
    EXPECT_DOUBLE_EQ(team.YaJin, 800.0);
    EXPECT_EQ(team.RenShu, 20);
}
