// A text longer than its column holds is refused by every record operation of the hotel that stores what an
// operator typed, on SQLite and PostgreSQL alike, and nothing is stored: whether the operation inserts and
// takes back the new key, inserts, or rewrites a row.
#include "core/ULoginUser.h"
#include "hotel/UAgreeCustomer.h"
#include "hotel/UAgreeReward.h"
#include "hotel/UDanWeiZhiChu.h"
#include "hotel/UFuKuanJiLu.h"
#include "hotel/UGuestInfo.h"
#include "hotel/UHuanFangJiLu.h"
#include "hotel/UMoneyHandOver.h"
#include "hotel/URewardJiLu.h"
#include "hotel/UStayEdit.h"
#include "hotel/UYuDingInfo.h"
#include "tests/core/LongTextCases.h"
#include "tests/hotel/StayDbFixture.h"

#include <QImage>

// Checks the refusals by handing a table of writers to ExpectLongTextsRefused; each writer builds
// a record and stores it with the given text in one column. The fixture prepares what those
// records hang on: a stay in house, a stay already checked out, a member and a single point in
// time. The test adds a second cashier, runs the table, and then looks at the stay and at room 102
// for traces a half-done operation would have left.
class LongTexts : public StayDbTest {
protected:
    void SetUp() override
    {
        // GTEST_SKIP and ASSERT leave only the function they stand in, so a base SetUp that
        // skipped or failed still returns here. Without the check below, the seeding would go on
        // regardless.
        StayDbTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        SetPolicy();
        // Room 101 is taken by the stay in house; room 102 stays unoccupied so that the check-in
        // case has a room to ask for.
        for (const char *room : {"101", "102"})
            InsertRoom(QString::fromLatin1(room));
        // The clock is read once, from the database server. The stay begins 3600 seconds earlier,
        // so charges, payments and the room change stamped with this time fall after its
        // registration.
        now = dmConnect->GetServerTime();
        inHouse = NewStay(QStringLiteral("101"), now.addSecs(-3600));
        CheckIn(inHouse);
        StayRow out;
        out.djlsh = 900;
        out.room = QStringLiteral("102");
        // The row goes straight into the checked-out table, with no check-in, so RuZhuDengJi holds
        // a single stay and the closing count can expect 1.
        InsertStay(out, QStringLiteral("LvKeJieZhangJiLu"));
        // The update comes before the load, so checkedOut carries the member code and the sum. The
        // rebate case applies for 100 points against these 1000.
        Exec("update LvKeJieZhangJiLu set AgreementCode = 'HZ001', jzMoney = 1000 where djlsh = 900"); // 1000 points
        checkedOut.LoadByDjlsh(900, QStringLiteral("LvKeJieZhangJiLu"));
        Exec("insert into AgreementCustomer (AgreementCode, JDDX) values ('HZ001', '杭州华东科技有限公司')");
    }

    // Shared by the writers below, which capture the fixture by reference.
    QDateTime now;
    TRoomOption inHouse, checkedOut;
};

TEST_P(LongTexts, EveryRecordOperationRefusesATextLongerThanItsColumn)
{
    // Declared outside the table because the hand-over writer refers to it when it runs. The
    // ASSERT ends the test if the second login fails, as the hand-over would then lack its
    // receiver.
    TLoginUser takeOver;
    ASSERT_TRUE(LogInSecondCashier(takeOver));

    // An entry holds a label, the table and column under test, and the writer. The other fields a
    // record needs are filled in, so that the long text is what gets refused; a field that becomes
    // mandatory has to be set here as well, or its refusal would take the place of the one meant.
    const TLongTextCase cases[] = {
        {"a guest's name at check-in", "RuZhuDengJi", "LvKeName",
         [&](const QString &text) {
             // Room 102, because 101 is already occupied by inHouse.
             TRoomOption stay = NewStay(QStringLiteral("102"), now);
             stay.GuestInfo.LvKeName = text;
             CheckIn(stay);
         }},
        {"the paying organisation of an in-house stay, edited", "RuZhuDengJi", "jzDanWei",
         [&](const QString &text) {
             // A copy is edited, since SaveEditedStay takes the stay as it was before as its
             // second argument.
             TRoomOption stay = inHouse;
             stay.jzDanWei = text;
             SaveEditedStay(stay, inHouse);
         }},
        {"an address read from an ID card", "RuZhuDengJi", "gnAddress",
         [&](const QString &text) {
             TIdCardFields card;
             card.Name = QStringLiteral("李四");
             card.Address = text;
             SaveIdCardToStay(inHouse.djlsh, card, QImage());
         }},
        {"a team's name at its registration", "TuanDuiHuiYiDengJi", "JDDX",
         [&](const QString &text) {
             TTuanDuiInfo team;
             team.JDDX = text;
             team.djTime = now;
             team.LeaveDate = now.addDays(1);
             team.jzStyle = QStringLiteral("现金");
             team.jzDanWei = QStringLiteral("个人");
             // The transaction is opened here, around the team's insert, whereas the neighbouring
             // writers call their operation directly.
             QvTransaction([&] { team.Insert(GetTeamInsertSql()); });
         }},
        {"a reservation's party", "YuDingInfo", "JDDX",
         [&](const QString &text) {
             TYuDingInfo reservation;
             reservation.JDDX = text;
             reservation.jzDanWei = QStringLiteral("个人");
             reservation.jzStyle = QStringLiteral("现金");
             reservation.ArrivedDate = now.addDays(1);
             reservation.LeaveDate = now.addDays(2);
             reservation.Insert();
         }},
        {"a consumption item's name", "QiTaShouFei", "xfMingCheng",
         [&](const QString &text) {
             TQiTaShouFei item;
             item.AssignStay(inHouse);
             item.xfMingCheng = text;
             item.xfMoney = 10;
             item.RegTime = now;
             // The flag goes with the stay: true for the one in house, false in the next case for
             // the one checked out.
             item.Insert(true);
         }},
        {"a make-up charge's unit on a checked-out stay", "QiTaShouFei", "UnitName",
         [&](const QString &text) {
             TQiTaShouFei item;
             item.AssignStay(checkedOut);
             item.BChongZhang = true;
             item.xfMingCheng = QStringLiteral("迷你吧");
             item.UnitName = text;
             item.xfMoney = 10;
             item.RegTime = now;
             item.Insert(false);
         }},
        {"a deposit's payment style", "YaJinJiLu", "PayStyle",
         [&](const QString &text) {
             TYaJinOption deposit;
             deposit.AssignStay(inHouse);
             // A deposit that slipped through would show up in the stay's YaJin, which the last
             // check reads.
             deposit.YaJin = 500;
             deposit.PayStyle = text;
             deposit.InsertInHouse(GetYaJinJiLuInsertSql());
         }},
        {"a payment's payer after check-out", "FuKuanJiLu", "FuKuanRen",
         [&](const QString &text) {
             TFuKuanJiLu payment;
             payment.AssignStay(checkedOut);
             payment.FuKuanTime = now;
             payment.FuKuanStyle = QStringLiteral("现金");
             payment.FuKuanRen = text;
             payment.FuKuanMoney = 100;
             payment.Insert();
         }},
        {"an expense's item", "DanWeiZhiChu", "PayItemName",
         [&](const QString &text) {
             TDanWeiZhiChu expense;
             expense.BuMenName = QStringLiteral("客房部");
             expense.PayItemName = text;
             expense.PayOutMoney = 80;
             expense.PayTime = now;
             expense.Insert();
         }},
        {"a hand-over's money kind", "MoneyHandOver", "MoneyKind",
         [&](const QString &text) {
             TqvItems<TMoneyHandOver> items;
             TMoneyHandOver item;
             item.HandOverMoney = 1000;
             item.MoneyKind = text;
             items.Add(item);
             SaveMoneyHandOverItems(items, g_LoginUser, takeOver);
         }},
        {"a member customer's name", "AgreementCustomer", "JDDX",
         [&](const QString &text) {
             TAgreeCustomer customer;
             customer.AgreementCode = QStringLiteral("SH002");
             customer.JDDX = text;
             // The empty second argument means there is no earlier code: the customer is saved as
             // a new one.
             SaveAgreementCustomer(customer, QString());
         }},
        {"a member's rebate application for a party", "AgreeReward", "JDDX",
         [&](const QString &text) {
             TAgreeReward reward;
             reward.AgreementCode = QStringLiteral("HZ001");
             reward.Tuandui_id = 7;
             reward.JDDX = text;
             reward.ReturnPoints = 100;
             reward.AgreeReward = 50;
             reward.RewardStyle = 1;
             ApplyAgreeReward(reward);
         }},
        {"a salesman's commission claim", "RewardJiLu", "Rewarder",
         [&](const QString &text) {
             TRewardJiLu claim;
             claim.AssignStay(inHouse);
             claim.Rewarder = text;
             claim.Reward = 50;
             claim.Insert();
         }},
        {"a room change's new room", "HuanFangJiLu", "NewRoom",
         [&](const QString &text) {
             THuanFangJiLu change;
             change.AssignStay(inHouse);
             change.OldRoom = inHouse.RoomNum;
             change.OldRegTime = inHouse.djTime;
             // The text goes only into the record of the change; no room is moved here.
             change.NewRoom = text;
             change.NewRegTime = now;
             change.Insert(GetHuanFangJiLuInsertSql());
         }},
    };
    ExpectLongTextsRefused(cases);

    // The stay's figures and the rooms are as they were: the refused items left no roll-up behind.
    EXPECT_EQ(Int("select count(*) from RuZhuDengJi"), 1);
    // The refused check-in asked for this room, so a changed state would mean it was marked before
    // the stay was stored.
    EXPECT_EQ(RoomState(QStringLiteral("102")), 0);
    // The refused item of 10 would stand in qtFei, the refused deposit of 500 in YaJin.
    EXPECT_EQ(Int("select count(*) from RuZhuDengJi where qtFei <> 0 or YaJin <> 0"), 0);
}

VEXO_HOTEL_DB_SUITE(LongTexts);
