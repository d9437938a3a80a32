// Records kept around a stay: salesman commissions, member rebates and points, payments after check-out,
// organisation expenses and the shift money hand-over — their main paths and refusals.
#include "core/ULoginUser.h"
#include "hotel/UAgreeReward.h"
#include "hotel/UDanWeiZhiChu.h"
#include "hotel/UFuKuanJiLu.h"
#include "hotel/UMoneyHandOver.h"
#include "hotel/URewardJiLu.h"
#include "tests/hotel/StayDbFixture.h"

// Each case fills a record, lets its insert or save refuse wrong values, then stores right ones
// and checks the rows with SQL. Failure gives the text of the refusal, and a count of 0 rows after
// it shows, where it is checked, that nothing was written on the way. Commissions, points and
// payments hang on a stay's number, a member's code or a team, so check-out records are stored
// first where the code looks them up. Expenses and the hand-over stand alone but depend on the
// user who is logged in.
class SettledRecords : public StayDbTest {};

TEST_P(SettledRecords, CommissionClaims)
{
    TRewardJiLu claim;
    claim.djlsh = 3;
    // Stored with spaces here and without them in the second claim: the list of names must show
    // one person, not two.
    claim.Rewarder = QStringLiteral(" 王销售 ");
    for (double bad : {0.0, -5.0}) {
        claim.Reward = bad;
        EXPECT_EQ(Failure([&] { claim.Insert(); }), QStringLiteral("提成金额必须大于 0 。"));
    }
    EXPECT_EQ(Count("select count(*) from RewardJiLu"), 0);
    claim.Reward = 50;
    claim.Insert();
    TRewardJiLu second = claim;
    second.Rewarder = QStringLiteral("王销售");
    second.Insert();
    QStringList names;
    FillRewarderNames(names);
    EXPECT_EQ(names, QStringList{QStringLiteral("王销售")});
    const int id = Int("select min(Id) from RewardJiLu");
    // Once the first claim has been decided (state 2), its figures are fixed and an update is
    // refused.
    SetRewardClaimState(id, 2, QStringLiteral("经理"), At("2024-06-01 10:00:00"));
    EXPECT_EQ(Failure([&] { UpdateRewardClaim(id, claim); }),
              QStringLiteral("该提成申请已经审核或已经不存在，不能修改。"));
    EXPECT_EQ(Failure([&] { SetRewardClaimState(id, 7, "经理", At("2024-06-01 10:00:00")); }),
              QStringLiteral("审核状态无效。"));
    // A state written by hand shows as unknown.
    Exec("update RewardJiLu set RewardState = 7");
    TADOQuery q(dmConnect->ADOConnection.get());
    q.SQL.SetText("select * from RewardJiLu");
    q.Open();
    // The captions also bring the text for the state number, so the stored 7 is shown in words and
    // not as a bare number.
    SetRewardJiLuCaptions(&q);
    EXPECT_EQ(q.FieldByName("RewardState")->DisplayText(), QStringLiteral("未知状态"));
    EXPECT_EQ(q.FieldByName("Rewarder")->DisplayLabel(), QStringLiteral("提成人员"));
}

TEST_P(SettledRecords, RebatesPointsAndCleanUp)
{
    // A member's points: money settled by checked-out stays, rounded to whole points.
    StayRow out;
    out.djlsh = 1;
    InsertStay(out, "LvKeJieZhangJiLu");
    // The member's code holds an apostrophe, doubled here for SQL and single in the record below.
    // A query that pasted the code in unescaped would break on it.
    Exec("update LvKeJieZhangJiLu set AgreementCode = 'M''1', jzMoney = 1234.5");
    TAgreeReward r;
    r.AgreementCode = QStringLiteral("M'1");
    r.Tuandui_id = 7;
    struct Bad {
        int points;
        double money;
    } bad[] = {{-1, 10}, {10, -1}, {0, 0}};
    // Negative points, negative money, and nothing at all are refused; one of the two may be 0 as
    // long as the other is not.
    for (const Bad &b : bad) {
        r.ReturnPoints = b.points;
        r.AgreeReward = b.money;
        EXPECT_FALSE(Failure([&] { r.Insert(); }).isEmpty()) << b.points << " " << b.money;
    }
    EXPECT_EQ(Count("select count(*) from AgreeReward"), 0);
    r.ReturnPoints = 200;
    r.AgreeReward = 20;
    r.Insert();
    // Has no condition because the 200 points are the only row so far; the 300 are stored
    // afterwards and get state 2.
    Exec("update AgreeReward set AuditState = 1");
    r.ReturnPoints = 300;
    r.Insert();
    Exec("update AgreeReward set AuditState = 2 where ReturnPoints = 300");
    r.CalcPoints();
    EXPECT_EQ(r.TotalPoints, 1234);
    EXPECT_EQ(r.PendingPoints, 200);
    EXPECT_EQ(r.ApprovedPoints, 300);
    // Points still waiting for a decision are taken off as well, so they cannot be spent twice:
    // 1234.5 gives 1234, less 200 waiting and 300 approved leaves 734.
    EXPECT_EQ(r.AvailablePoints, 734);
    // The calculated figures are not copied with the record; a copy has to call CalcPoints itself.
    TAgreeReward copy = r;
    EXPECT_EQ(copy.TotalPoints, 0);
    const int style0 = Int("select min(Id) from AgreeReward where ReturnPoints = 300");
    EXPECT_FALSE(Failure([&] { SetAgreeRewardState(style0, 3, "经理", At("2024-06-01 10:00:00")); }).isEmpty());

    // Clean-up: team 7 has left (unapproved ones go), team 8 is in house (nothing goes), team 9 is in
    // neither table (all go).
    InsertTeam(7, "甲团", "TuanDuiHuiYiJieZhangJiLu");
    InsertTeam(8, "乙团");
    Exec("insert into AgreeReward (Tuandui_id, AgreementCode, AuditState, RewardStyle) values (8, 'M', 0, 0)");
    Exec("insert into AgreeReward (Tuandui_id, AgreementCode, AuditState, RewardStyle) values (9, 'M', 2, 0)");
    // Two rows go: the undecided 200 points of team 7 and the row of team 9, although that one was
    // approved. The approved 300 of team 7 stay.
    EXPECT_EQ(CleanUpAgreeRewards(), 2);
    EXPECT_EQ(Count("select count(*) from AgreeReward where Tuandui_id = 7"), 1);
    EXPECT_EQ(Count("select count(*) from AgreeReward where Tuandui_id = 8"), 1);
    EXPECT_EQ(Count("select count(*) from AgreeReward where Tuandui_id = 9"), 0);
    EXPECT_EQ(AgreeAuditStateName(5), QStringLiteral("未知状态"));
    EXPECT_EQ(RewardStyleName(1), QStringLiteral("另行处理"));
}

TEST_P(SettledRecords, PaymentsAfterCheckOut)
{
    StayRow out;
    out.djlsh = 4;
    InsertStay(out, "LvKeJieZhangJiLu");
    TFuKuanJiLu pay;
    pay.djlsh = 4;
    pay.FuKuanStyle = QStringLiteral("支票");
    pay.FuKuanMoney = 0;
    EXPECT_EQ(Failure([&] { pay.Insert(); }), QStringLiteral("付款金额必须大于 0 。"));
    pay.FuKuanMoney = 100;
    // The time of day is dropped when the payment is stored, which is why the search for exactly
    // midnight below finds it.
    pay.FuKuanTime = At("2024-06-01 15:42:00");
    pay.Insert();
    TqvSqlParams day;
    day.Add("t", At("2024-06-01 00:00:00"), ftDateTime);
    EXPECT_EQ(Int("select count(*) from FuKuanJiLu where FuKuanTime = :t", day), 1); // the date alone
    EXPECT_DOUBLE_EQ(pay.GetPaymentSum(), 100.0);
    TFuKuanJiLu inHouse = pay;
    // A payment needs a check-out record of its stay, and 99 has none.
    inHouse.djlsh = 99;
    EXPECT_EQ(Failure([&] { inHouse.Insert(); }), QStringLiteral("流水号 99  的旅客结帐记录不存在。"));
    // A payment without style (older rows) is listed under 未指定付款方式 without being rewritten.
    Exec("insert into FuKuanJiLu (djlsh, FuKuanStyle, FuKuanMoney, DengJiTime) values (4, '', 30, '2024-06-02 "
         "10:00:00')");
    const QStringList styles = PaymentStyles();
    EXPECT_TRUE(styles.contains(QStringLiteral("未指定付款方式")));
    EXPECT_TRUE(styles.contains(QStringLiteral("支票")));
    EXPECT_DOUBLE_EQ(SumPaymentsByStyle(QStringLiteral("未指定付款方式")), 30.0);
    // The name for a missing style is made up when reading; the stored row keeps its empty text.
    EXPECT_EQ(Count("select count(*) from FuKuanJiLu where FuKuanStyle = ''"), 1);
    // The row typed in by hand has a DengJiTime inside this period and no FuKuanTime, and it is
    // found; the cheque is outside.
    EXPECT_TRUE(PaymentStylesInPeriod(At("2024-06-02 00:00:00"), At("2024-06-03 00:00:00")) ==
                QStringList{QStringLiteral("未指定付款方式")});
}

TEST_P(SettledRecords, ExpensesKeepTheirFirstEntry)
{
    TDanWeiZhiChu e;
    e.BuMenName = QStringLiteral("客房部");
    e.PayItemName = QStringLiteral("洗涤");
    e.PayOutMoney = -3;
    EXPECT_EQ(Failure([&] { e.Insert(); }), QStringLiteral("支付金额必须大于 0 。"));
    e.PayOutMoney = 80;
    e.Insert();
    EXPECT_EQ(e.djNum, 1);
    // The copy carries number 1 along, and the insert must give it the next number instead of
    // storing 1 twice.
    TDanWeiZhiChu second = e;
    second.Insert();
    EXPECT_EQ(second.djNum, 2);
    // The first entry is given another clerk, so that an update which overwrote him would be
    // noticed.
    Exec("update DanWeiZhiChu set djYuan = '前任', djTime = '2024-01-01 08:00:00' where djNum = 1");
    e.PayOutMoney = 90;
    // Must not reach the table: an update writes the amount and puts the logged-in user into
    // ModifyYuan, but leaves djYuan alone.
    e.djYuan = QStringLiteral("别人");
    e.Update();
    EXPECT_DOUBLE_EQ(Float("select PayOutMoney from DanWeiZhiChu where djNum = 1"), 90.0);
    EXPECT_EQ(Int("select count(*) from DanWeiZhiChu where djNum = 1 and djYuan = '前任'"), 1);
    EXPECT_EQ(Int("select count(*) from DanWeiZhiChu where djNum = 1 and ModifyYuan = '系统管理员'"), 1);
    DeleteDanWeiZhiChu(1);
    // An update that meets no row has to say so, or the change would be lost in silence.
    EXPECT_EQ(Failure([&] { e.Update(); }), QStringLiteral("登记序号为 1 的支出记录已经不存在。"));
}

TEST_P(SettledRecords, MoneyHandOver)
{
    // A second user is needed because handing money over to oneself is refused, as checked below.
    TLoginUser takeOver;
    ASSERT_TRUE(LogInSecondCashier(takeOver));
    TqvItems<TMoneyHandOver> items;
    TMoneyHandOver cash;
    cash.HandOverMoney = 1000;
    items.Add(cash);
    TMoneyHandOver cheque;
    cheque.MoneyKind = QStringLiteral("支票");
    cheque.HandOverMoney = 250.5;
    cheque.strMemo = QStringLiteral("<b>x</b>");
    items.Add(cheque);
    const double wrong = 1200;
    // 1000 + 250.50 = 1250.50 is not 1200. The amount due is optional: the calls without it skip
    // this comparison.
    EXPECT_EQ(Failure([&] { SaveMoneyHandOverItems(items, g_LoginUser, takeOver, &wrong); }),
              QStringLiteral("移交款项合计 ￥1,250.50 与应交金额 ￥1,200.00 不符，请核对。"));
    EXPECT_FALSE(Failure([&] { SaveMoneyHandOverItems(items, g_LoginUser, g_LoginUser); }).isEmpty());
    EXPECT_EQ(Count("select count(*) from MoneyHandOver"), 0);
    const double right = 1250.5;
    SaveMoneyHandOverItems(items, g_LoginUser, takeOver, &right);
    // Both items carry the same time, which keeps the rows of one hand-over together.
    EXPECT_EQ(Count("select count(distinct HandOverTime) from MoneyHandOver"), 1);
    EXPECT_EQ(Count("select count(*) from MoneyHandOver where TakeOverPerson = '收银乙' and HandOverPerson = "
                    "'系统管理员'"),
              2);
    TMoneyHandOver half;
    half.HandOverMoney = 0.5;
    // The memo is free text and goes into a page, so its angle brackets have to come out as
    // entities.
    half.strMemo = QStringLiteral("<script>alert(1)</script>");
    const QString html = half.HtmlInfo();
    EXPECT_TRUE(html.contains(QStringLiteral("￥0.50")));
    EXPECT_FALSE(html.contains(QStringLiteral("<script>")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;script&gt;")));
    EXPECT_EQ(HandOverMoneyText(1234567.8), QStringLiteral("￥1,234,567.80"));
}

VEXO_HOTEL_DB_SUITE(SettledRecords);
