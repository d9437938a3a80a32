// Consumption and deposit records of a stay or team: inserting them, the roll-ups of the stay's and team's
// totals (one statement, 0 without rows), the cascades of a team rename, and the refusals.
#include "tests/hotel/HotelDbFixture.h"
#include "tests/hotel/SecondDesk.h"

#include "hotel/UAgreeReward.h"
#include "hotel/UDanWeiZhiChu.h"
#include "hotel/UFuKuanJiLu.h"
#include "hotel/UHuanFangJiLu.h"
#include "hotel/UJzStyle.h"
#include "hotel/UMoneyHandOver.h"
#include "hotel/UQiTaShouFei.h"
#include "hotel/URewardJiLu.h"
#include "hotel/URoomOption.h"
#include "hotel/UTuanDuiInfo.h"
#include "hotel/UYaJinOption.h"
#include "hotel/UYuDingInfo.h"
#include "hotel/UqvJzPolicy.h"

#include "core/UTmpTableMgr.h"
#include "core/UdmConnect.h"
#include "platform/db/UADODataSet.h"

#include <cmath>

// Exercises the consumption, deposit and settlement records against a database, checking both the
// rows they write and the totals kept on the owning stay or team. SetUp seeds an in-house stay 5
// and a checked-out stay 3, so a test picks the target by number and by the flag given to Insert.
// Consumption goes in through a plain Insert call, while deposits are inserted inside a
// transaction that the caller opens. The helpers build a valid item and read one total back by
// SQL, independently of the record classes. The last test leaves the totals aside and sends the
// records through parameters, inserts and data sets to pin down trimming, empty dates and absent
// columns.
class DbHotelRecords : public HotelDbTest {
protected:
    void SetUp() override
    {
        // A skip or fatal failure in the base SetUp just returns here, so the state is tested
        // before anything is inserted into tables that may not be available.
        HotelDbTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        InsertRoom("101");
        InsertRoom("102");
        // Stay 5 relies on the defaults of StayRow for its room and goes into the default table of
        // InsertStay, which the tests read back as RuZhuDengJi.
        StayRow in;
        in.djlsh = 5;
        InsertStay(in);
        StayRow out;
        out.djlsh = 3;
        out.room = "102";
        // Stay 3 exists in the check-out table alone. That makes it the subject both for make-up
        // entries and for refusals of a stay that is no longer in house.
        InsertStay(out, "LvKeJieZhangJiLu");
    }

    TQiTaShouFei Item(int djlsh, const QString &room, double money, const QString &name = QStringLiteral("矿泉水"))
    {
        // The item is two units at half the money, so price times count equals the amount: 12.5
        // becomes 2 x 6.25. A NaN amount gives a NaN price as well. The fixed RegTime lets the
        // period tests place their bounds exactly on it or one second past it.
        TQiTaShouFei item;
        item.djlsh = djlsh;
        item.RoomNum = room;
        item.JDDX = QStringLiteral("散客");
        item.LvKeName = QStringLiteral("张三");
        item.xfMingCheng = name;
        item.UnitName = QStringLiteral("瓶");
        item.UnitCount = 2;
        item.UnitPrice = money / 2;
        item.xfMoney = money;
        item.RegTime = At("2024-03-02 10:00:00");
        return item;
    }

    double StayMoney(const char *table, const char *column, int djlsh)
    {
        // Table and column names cannot be bound as parameters, so they are spliced into the text
        // and must come from literals in the tests. The stay number is bound.
        TqvSqlParams p;
        p.Add("djlsh", djlsh, ftInteger);
        return Float(QStringLiteral("select %1 from %2 where djlsh = :djlsh").arg(column, table), p);
    }
    bool StayMoneyIsNull(const char *table, const char *column, int djlsh)
    {
        // Counts the matching rows whose column is null. A stay that does not exist also yields
        // false, so a test should check the value too before concluding that a zero was stored.
        TqvSqlParams p;
        p.Add("djlsh", djlsh, ftInteger);
        return Int(QStringLiteral("select count(*) from %2 where djlsh = :djlsh and %1 is null").arg(column, table),
                   p) > 0;
    }
};

TEST_P(DbHotelRecords, ConsumptionRollsUpIntoTheStayOfItsTable)
{
    // Passing true makes Insert refresh the total in RuZhuDengJi; passing false, as further down,
    // refreshes LvKeJieZhangJiLu.
    Item(5, "101", 12.5).Insert(true);
    EXPECT_DOUBLE_EQ(StayMoney("RuZhuDengJi", "qtFei", 5), 12.5);
    Item(5, "101", 30.25, QStringLiteral("洗衣")).Insert(true);
    // The total is the sum of both stored rows, 12.5 + 30.25 = 42.75, rather than the last amount
    // entered.
    EXPECT_DOUBLE_EQ(StayMoney("RuZhuDengJi", "qtFei", 5), 42.75);
    EXPECT_DOUBLE_EQ(SumStayConsumption(5), 42.75);
    // Stay 4 has no items; the sum must come back as 0 and not as a null or an error.
    EXPECT_DOUBLE_EQ(SumStayConsumption(4), 0.0);
    // Start and end both equal the items' RegTime, which proves that both bounds are inclusive.
    // The next check starts one second later and finds nothing.
    EXPECT_DOUBLE_EQ(SumStayConsumptionBetween(5, At("2024-03-02 10:00:00"), At("2024-03-02 10:00:00")), 42.75);
    EXPECT_DOUBLE_EQ(SumStayConsumptionBetween(5, At("2024-03-02 10:00:01"), At("2024-03-03 00:00:00")), 0.0);

    // A make-up entry of a checked-out stay changes the check-out record only.
    TQiTaShouFei makeUp = Item(3, "102", 8.0);
    makeUp.BChongZhang = true;
    makeUp.Insert(false);
    EXPECT_DOUBLE_EQ(StayMoney("LvKeJieZhangJiLu", "qtFei", 3), 8.0);
    // Stay 5 acts as the control: its total must not move when an item is booked on stay 3.
    EXPECT_DOUBLE_EQ(StayMoney("RuZhuDengJi", "qtFei", 5), 42.75);

    // The stored row reads back as it was entered (negative amounts are allowed: goods priced below 0).
    Item(5, "101", -5.0, QStringLiteral("折扣")).Insert(true);
    // A negative amount lowers the total like any other row: 42.75 - 5 = 37.75.
    EXPECT_DOUBLE_EQ(StayMoney("RuZhuDengJi", "qtFei", 5), 37.75);
    // Read back through a consumption list as the windows show it.
    TADOQuery q(dmConnect->ADOConnection.get());
    q.SQL.SetText(QStringLiteral("select * from QiTaShouFei"));
    // The handler has to be in place before Open, because the captions, display formats and hidden
    // columns checked below are applied when the data set opens.
    q.AfterOpen = [](TDataSet *ds) { SetQiTaShouFeiCaptions(ds); };
    q.Open();
    // Locate puts the cursor on the row that LoadFromDataSet then reads. The assertion is fatal,
    // since without a match the checks below would look at another row.
    ASSERT_TRUE(q.Locate("xfMingCheng", QStringLiteral("洗衣")));
    TQiTaShouFei read;
    read.LoadFromDataSet(&q);
    EXPECT_EQ(read.djlsh, 5);
    EXPECT_EQ(read.UnitCount, 2);
    EXPECT_DOUBLE_EQ(read.xfMoney, 30.25);
    // Item sets neither the tax rate nor the clerk, so these two values show what is filled in
    // without the caller's help.
    EXPECT_DOUBLE_EQ(read.TaxRate, 5.0);
    EXPECT_EQ(read.djYuan, QStringLiteral("系统管理员"));
    EXPECT_EQ(read.RegTime, At("2024-03-02 10:00:00"));
    EXPECT_FALSE(q.FieldByName("Id")->Visible());
    // DisplayText is the formatted text with the currency sign; the stored number stays 30.25, as
    // read above.
    EXPECT_EQ(q.FieldByName("xfMoney")->DisplayText(), QStringLiteral("￥30.25"));
    EXPECT_EQ(q.FieldByName("TaxRate")->DisplayLabel(), QStringLiteral("营业税率"));
    q.Close();
}

TEST_P(DbHotelRecords, ARollUpWithoutItemsStoresZeroNotNull)
{
    // Both totals start as null, so a zero found afterwards must have been written by the roll-up.
    Exec("update RuZhuDengJi set qtFei = null, YaJin = null");
    TQiTaShouFei item = Item(5, "101", 1.0);
    // The item is never inserted. It just carries stay number 5, and the roll-up runs over an
    // empty set of rows, where a bare SQL sum would give null. The result 1 is the count of stay
    // rows updated.
    EXPECT_EQ(item.UpdateStayTotal(true), 1);
    EXPECT_FALSE(StayMoneyIsNull("RuZhuDengJi", "qtFei", 5));
    EXPECT_DOUBLE_EQ(StayMoney("RuZhuDengJi", "qtFei", 5), 0.0);
    // The deposit roll-up follows the same rule: one stay row is updated although no deposit
    // exists.
    EXPECT_EQ(UpdateStayDepositTotal(5), 1);
    EXPECT_FALSE(StayMoneyIsNull("RuZhuDengJi", "YaJin", 5));
}

TEST_P(DbHotelRecords, BadConsumptionIsRefusedAndLeavesNothing)
{
    struct Case {
        TQiTaShouFei item;
        bool inHouse;
        QString message;
    };
    // The first three items are wrong in themselves. The other two are valid items whose stay
    // cannot be found in the table that the flag selects.
    TQiTaShouFei nan = Item(5, "101", std::nan(""));
    TQiTaShouFei zero = Item(5, "101", 0.0);
    TQiTaShouFei noName = Item(5, "101", 3.0, QStringLiteral("  "));
    TQiTaShouFei left = Item(3, "102", 3.0); // checked out meanwhile: not in house any more
    // With the flag false the stay is looked for among the check-out records, hence the different
    // message for number 99.
    TQiTaShouFei noRecord = Item(99, "109", 3.0);
    const Case cases[] = {
        {nan, true, QStringLiteral("消费金额无效，请重新输入。")},
        {zero, true, QStringLiteral("消费金额不能为零.")},
        {noName, true, QStringLiteral("请输入消费名称.")},
        {left, true, QStringLiteral("102 房间已经不在入住房间中，不能再登记消费。")},
        {noRecord, false, QStringLiteral("流水号 99  的旅客结帐记录不存在。")},
    };
    for (const Case &c : cases) {
        // Insert works on a copy, so the case table stays as it was declared.
        TQiTaShouFei item = c.item;
        try {
            item.Insert(c.inHouse);
            // Reached just when Insert did not throw. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << c.message.toStdString();
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    // Checked once after the loop: a row left behind by one of the refused inserts would show
    // here, and a changed total of stay 3 on the next line.
    EXPECT_EQ(Count("QiTaShouFei"), 0);
    EXPECT_DOUBLE_EQ(StayMoney("LvKeJieZhangJiLu", "qtFei", 3), 0.0);
}

TEST_P(DbHotelRecords, DepositsOfAStayAddUpIncludingRefunds)
{
    // The mode decides which sign a payment style accepts: 0 takes positive amounts, 1 takes
    // negative ones. Both styles are needed here, one for the deposit and one for the refund.
    Exec("insert into YaJinStyle (PayStyle, YaJinOpMode) values ('现金', 0)");
    Exec("insert into YaJinStyle (PayStyle, YaJinOpMode) values ('退押金', 1)");
    const QString sql = GetYaJinJiLuInsertSql();
    TYaJinOption deposit;
    // A new deposit already names a payment style and the clerk; this test never sets the clerk
    // itself.
    EXPECT_EQ(deposit.PayStyle, QStringLiteral("现金"));
    EXPECT_EQ(deposit.djYuan, QStringLiteral("系统管理员"));
    deposit.djlsh = 5;
    deposit.RoomNum = "101";
    deposit.LvKeName = "张三";
    deposit.JDDX = "散客";
    // Before the first insert the sum is 0, not null.
    EXPECT_DOUBLE_EQ(deposit.GetDepositSum(), 0.0);
    deposit.YaJin = 500;
    QvTransaction([&] { deposit.Insert(sql); });
    // The copy carries over the stay, room and guest, so the refund differs from the deposit in
    // amount and style alone.
    TYaJinOption refund = deposit;
    refund.YaJin = -200;
    refund.PayStyle = "退押金";
    QvTransaction([&] { refund.Insert(sql); });
    // The refund is a second row with a negative amount: 500 - 200 = 300. The total stored on the
    // stay and the sum computed from the deposit rows have to agree.
    EXPECT_DOUBLE_EQ(StayMoney("RuZhuDengJi", "YaJin", 5), 300.0);
    EXPECT_DOUBLE_EQ(deposit.GetDepositSum(), 300.0);
    EXPECT_EQ(Int("select count(*) from YaJinJiLu where StyleId = 0"), 2);

    // The list of the stay's deposits keeps its current row when it is opened again.
    TADOQuery list;
    list.SetConnection(dmConnect->ADOConnection.get());
    // An id of 0 lists the deposits of the whole stay; a real id, as used further down, narrows
    // the list to that one deposit.
    deposit.OpenDepositList(&list, 0);
    EXPECT_EQ(list.RecordCount(), 2);
    // The cursor is moved to the last row because a fresh open would normally stand on the first
    // one. With two rows, keeping the position can therefore be told apart from losing it.
    list.Last();
    const int lastId = list.FieldByName("id")->AsInteger();
    EXPECT_EQ(list.FieldByName("YaJin")->DisplayLabel(), QStringLiteral("押金"));
    deposit.OpenDepositList(&list, 0);
    EXPECT_EQ(list.FieldByName("id")->AsInteger(), lastId);
    deposit.OpenDepositList(&list, lastId);
    EXPECT_EQ(list.RecordCount(), 1);
    deposit.CloseDepositList(&list);
    EXPECT_FALSE(list.Active());
}

TEST_P(DbHotelRecords, BadDepositsAreRefusedBeforeAnythingIsWritten)
{
    // The two styles give the sign cases below something to break: mode 0 refuses -10 and mode 1
    // refuses 10.
    Exec("insert into YaJinStyle (PayStyle, YaJinOpMode) values ('现金', 0)");
    Exec("insert into YaJinStyle (PayStyle, YaJinOpMode) values ('退押金', 1)");
    const QString sql = GetYaJinJiLuInsertSql();
    struct Case {
        QString style;
        double amount;
        int djlsh;
        QString message;
    };
    // The first five cases use stay 5, which is in house, so the style or the amount is what gets
    // refused. The last one has a valid style and amount, but stay 3 has already checked out.
    const Case cases[] = {
        {" ", 100, 5, QStringLiteral("请指定押金支付方式。")},
        {"现金", 0, 5, QStringLiteral("押金金额不能为零。")},
        {"现金", std::nan(""), 5, QStringLiteral("请输入要追加的押金.")},
        {"现金", -10, 5, QStringLiteral("押金方式：\"现金\" 必须输入正数,如果押金方式设置有误，请和管理人员联系.")},
        {"退押金", 10, 5, QStringLiteral("押金方式：\"退押金\" 必须输入负数,如果押金方式设置有误，请和管理人员联系.")},
        {"现金", 10, 3, QStringLiteral("102 房间已经不在入住房间中，不能再登记押金。")},
    };
    for (const Case &c : cases) {
        TYaJinOption d;
        d.djlsh = c.djlsh;
        // The room number is part of the refusal for a departed stay, so it has to match the stay.
        d.RoomNum = c.djlsh == 5 ? "101" : "102";
        d.PayStyle = c.style;
        d.YaJin = c.amount;
        try {
            // Insert throws inside the transaction and the exception passes through QvTransaction
            // to the handler below with its message unchanged.
            QvTransaction([&] { d.Insert(sql); });
            ADD_FAILURE() << c.message.toStdString();
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    EXPECT_EQ(Count("YaJinJiLu"), 0);
    // A style that is not set up has no sign rule.
    TYaJinOption other;
    // This style has no row in YaJinStyle, so -1 is accepted and becomes the stay's total. No room
    // is set either, which does not stop the insert.
    other.djlsh = 5;
    other.PayStyle = "支票";
    other.YaJin = -1;
    QvTransaction([&] { other.Insert(sql); });
    EXPECT_DOUBLE_EQ(StayMoney("RuZhuDengJi", "YaJin", 5), -1.0);
}

TEST_P(DbHotelRecords, ATeamDepositNamesNoStayAndSumsIntoBothTeamTables)
{
    // The team is put into both the current and the check-out table, so that one deposit can be
    // seen to update both totals.
    InsertTeam(7, "会议A");
    InsertTeam(7, "会议A", "TuanDuiHuiYiJieZhangJiLu");
    StayRow member;
    member.djlsh = 8;
    member.room = "103";
    member.teamId = 7;
    member.jddx = "会议A";
    InsertRoom("103");
    InsertStay(member);
    // The deposit starts out naming the member's stay, room and guest as well as the team. The
    // team number wins, and Insert clears the other three.
    TYaJinOption d;
    d.djlsh = 8;
    d.RoomNum = "103";
    d.LvKeName = "李四";
    d.Tuandui_id = 7;
    d.JDDX = "会议A";
    d.YaJin = 1000;
    QvTransaction([&] { d.Insert(GetYaJinJiLuInsertSql()); });
    // Insert clears these members on the record itself, not just in the stored row. A caller that
    // still needs the stay number must keep its own copy.
    EXPECT_EQ(d.djlsh, 0);
    EXPECT_TRUE(d.RoomNum.isEmpty());
    EXPECT_TRUE(d.LvKeName.isEmpty());
    EXPECT_EQ(Int("select djlsh from YaJinJiLu"), 0);
    EXPECT_DOUBLE_EQ(Float("select YaJin from TuanDuiHuiYiDengJi where Tuandui_id = 7"), 1000.0);
    EXPECT_DOUBLE_EQ(Float("select YaJin from TuanDuiHuiYiJieZhangJiLu where Tuandui_id = 7"), 1000.0);
    // The member's own stay keeps a deposit total of 0; counting the money there too would credit
    // it twice.
    EXPECT_DOUBLE_EQ(StayMoney("RuZhuDengJi", "YaJin", 8), 0.0);
    // With a team number set, the sum is taken over the team's deposits instead of a stay's.
    EXPECT_DOUBLE_EQ(d.GetDepositSum(), 1000.0);

    // A team that exists in neither table takes no deposit.
    TYaJinOption gone;
    gone.Tuandui_id = 9;
    gone.JDDX = "旧团";
    gone.YaJin = 10;
    EXPECT_THROW(QvTransaction([&] { gone.Insert(GetYaJinJiLuInsertSql()); }), Exception);
    // The one row is the earlier deposit of team 7; the refused one for team 9 left nothing
    // behind.
    EXPECT_EQ(Count("YaJinJiLu"), 1);
}

TEST_P(DbHotelRecords, StyleWorkTablesNameUnstyledDepositsAndSumByStyle)
{
    // Raw SQL is used because the record refuses a blank style. The three rows cover a named
    // style, an empty one and a null one, on three different days.
    Exec("insert into YaJinJiLu (djlsh, Tuandui_id, YaJin, PayStyle, RegTime) values (5, 0, 100, '现金', "
         "'2024-03-01 10:00:00')");
    Exec("insert into YaJinJiLu (djlsh, Tuandui_id, YaJin, PayStyle, RegTime) values (5, 0, 50, '', "
         "'2024-03-02 10:00:00')");
    Exec("insert into YaJinJiLu (djlsh, Tuandui_id, YaJin, PayStyle, RegTime) values (5, 0, 20, null, "
         "'2024-03-05 10:00:00')");
    TTmpTableMgr tables;
    const QString work = tables.CreateTempTable("YaJinStyle");
    // Building the table first writes the placeholder name into the unstyled deposits and then
    // lists the styles used in the period. The period covers 2 March alone, so the named style of
    // 1 March is missing from the list.
    BuildYaJinStyleTableForPeriod(work, At("2024-03-02 00:00:00"), At("2024-03-02 23:59:59"));
    QStringList styles;
    g_SqlFunc->QueryStrings("select PayStyle from " + work, "PayStyle", styles);
    EXPECT_EQ(styles, QStringList({"未指定押金方式"}));
    // Two rows carry the placeholder although one of them, dated 5 March, lies outside the period:
    // the naming is not limited by the dates.
    EXPECT_EQ(Int("select count(*) from YaJinJiLu where PayStyle = '未指定押金方式'"), 2);
    // Empty and null styles now count together, 50 + 20 = 70. Within the period just the 50
    // remains.
    EXPECT_DOUBLE_EQ(SumDepositsByStyle("未指定押金方式"), 70.0);
    EXPECT_DOUBLE_EQ(SumDepositsByStyleInPeriod("未指定押金方式", At("2024-03-02 00:00:00"), At("2024-03-02 23:59:59")),
                     50.0);
    // Without a period both styles are listed. The count of 2 also shows that rebuilding into the
    // same work table does not leave the earlier row beside the new ones.
    BuildYaJinStyleTable(work);
    EXPECT_EQ(Count(work), 2);
    EXPECT_DOUBLE_EQ(SumDepositsByStyle("支票"), 0.0);
}

TEST_P(DbHotelRecords, ItemsFollowTheirStayIntoATeamAndTheTeamsName)
{
    Item(5, "101", 10.0).Insert(true);
    Item(5, "101", 20.0, QStringLiteral("洗衣")).Insert(true);
    // This deposit belongs to stay 5 and has no team. It stays that way to the end, which matters
    // for the count after the rename.
    TYaJinOption d;
    d.djlsh = 5;
    d.YaJin = 100;
    QvTransaction([&] { d.Insert(GetYaJinJiLuInsertSql()); });

    // The stay (taken over as a whole) moves into team 7 and changes room.
    InsertTeam(7, "会议A");
    // The stay is loaded and then changed in memory; its own row in RuZhuDengJi is not saved. The
    // items take their new team, room and guest from this object.
    TRoomOption stay;
    stay.LoadByDjlsh(5, "RuZhuDengJi");
    stay.Tuandui_id = 7;
    stay.JDDX = "会议A";
    stay.RoomNum = "109";
    stay.GuestInfo.LvKeName = "张三丰";
    TQiTaShouFei owner;
    owner.AssignStay(stay);
    EXPECT_EQ(owner.djlsh, 5);
    // Rewrites the owner columns of the items already stored for stay 5. AssignStay alone changes
    // just the record in memory.
    owner.UpdateStayOwner();
    EXPECT_EQ(Int("select count(*) from QiTaShouFei where Tuandui_id = 7 and JDDX = '会议A' and RoomNum = '109' "
                  "and LvKeName = '张三丰'"),
              2);
    // The deposit record takes over the same stay data, but nothing is written, so the stored
    // deposit of stay 5 keeps team 0.
    TYaJinOption taken;
    taken.AssignStay(stay);
    EXPECT_EQ(taken.LvKeName, QStringLiteral("张三丰"));
    EXPECT_EQ(taken.Tuandui_id, 7);

    // Renaming the team renames its items and its deposits, and nothing of other stays.
    Exec("insert into YaJinJiLu (djlsh, Tuandui_id, JDDX, YaJin, PayStyle) values (0, 7, '会议A', 300, '现金')");
    // A row of another team, there to show that the rename is limited to team 7.
    Exec("insert into QiTaShouFei (djlsh, Tuandui_id, JDDX, xfMingCheng, xfMoney) values (6, 8, '会议B', '餐', 5)");
    TTuanDuiInfo team;
    team.Tuandui_id = 7;
    team.JDDX = " 年会 ";
    TQiTaShouFei().RenameTeam(team);
    TYaJinOption().RenameTeam(team);
    // Both items of stay 5 were moved to team 7 above, so both get the new name, with its spaces.
    EXPECT_EQ(Int("select count(*) from QiTaShouFei where JDDX = ' 年会 '"), 2); // consumption: as given
    // One row and not two: the deposit taken on stay 5 never got the team number, so just the
    // deposit inserted for team 7 is renamed.
    EXPECT_EQ(Int("select count(*) from YaJinJiLu where JDDX = '年会'"), 1);     // deposits: trimmed
    EXPECT_EQ(Int("select count(*) from QiTaShouFei where JDDX = '会议B'"), 1);
}

TEST_P(DbHotelRecords, TwoDesksAddingToOneStayAtOnceAreBothCounted)
{
    // Desk one holds its transaction open while desk two enters a consumption item and a deposit for the
    // same stay: desk two waits for desk one, and both roll-ups count both desks' rows.
    const QString sql = GetYaJinJiLuInsertSql();
    // Desk two's records are prepared before its work starts, so the other desk has nothing left
    // to do but insert.
    TQiTaShouFei second = Item(5, "101", 20.0);
    TYaJinOption secondDeposit;
    secondDeposit.djlsh = 5;
    secondDeposit.YaJin = 200;
    // Opened before the first insert and held past it: the updated stay row stays locked until
    // Commit, and that is what desk two runs into.
    TqvTransaction deskOne;
    Item(5, "101", 10.0).Insert(true);
    TYaJinOption firstDeposit;
    firstDeposit.djlsh = 5;
    firstDeposit.YaJin = 100;
    firstDeposit.Insert(sql);
    TSecondDesk desk;
    desk.Start([&] {
        second.Insert(true);
        QvTransaction([&] { secondDeposit.Insert(sql); });
    });
    // Must be asked before Commit, which ends the wait. A non-fatal check is used so that the
    // commit and Finish still run if it fails.
    EXPECT_TRUE(desk.SeenWaiting()) << "desk two did not wait for desk one";
    deskOne.Commit();
    // Finish comes after Commit; while desk one still held the stay, desk two could not get to its
    // end. An error on desk two comes back as text and is reported here.
    const QString failure = desk.Finish();
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    // 10 + 20 = 30, and 100 + 200 = 300 below. Had desk two summed without seeing desk one's rows,
    // it would have stored 20 and 200.
    EXPECT_DOUBLE_EQ(StayMoney("RuZhuDengJi", "qtFei", 5), 30.0);
    EXPECT_DOUBLE_EQ(StayMoney("RuZhuDengJi", "YaJin", 5), 300.0);
}

VEXO_HOTEL_DB_SUITE(DbHotelRecords);

// The records load, save and bind from one column table each; what each of them read and wrote before stays:
// texts bound as they stand where the record bound them so, the deposit style's name read as it stands,
// the empty and the zero date stored as NULL, absent goods columns leaving the members alone, and the room
// change's memo written empty. Every member of the money and settlement records makes the round trip (bound
// into an insert, loaded back, saved into a new row through a data set, loaded again) with a value of its
// own, so a column missing from a table or tied to the wrong member shows.
TEST_P(DbHotelRecords, ColumnTablesKeepWhatTheRecordsReadAndWrote)
{
    auto open = [](const QString &sql) {
        // The query is owned by the returned pointer, so it goes away at the end of the block that
        // holds it. Several checks below use a block of their own for that reason.
        auto q = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
        q->SQL.SetText(sql);
        q->Open();
        return q;
    };

    TYaJinOption deposit;
    deposit.djlsh = 5;
    deposit.RoomNum = QStringLiteral(" 101 ");
    deposit.JDDX = QStringLiteral("散客");
    deposit.YaJin = 100;
    deposit.PayStyle = QStringLiteral(" 现金 ");
    deposit.LvKeName = QStringLiteral("张三");
    deposit.RegTime = QDateTime();
    TqvSqlParams p;
    // Binding the parameters and running the insert directly goes around the checks and the
    // roll-up in Insert, so the result shows the column mapping alone.
    deposit.SetSqlParams(p);
    Exec(GetYaJinJiLuInsertSql(), p);
    {
        auto q = open(QStringLiteral("select * from YaJinJiLu"));
        // The raw field still has its spaces, while the loaded record below has them trimmed: for
        // the room number trimming happens on reading, not on writing. The payment style keeps its
        // spaces both ways.
        EXPECT_EQ(q->FieldByName(QStringLiteral("RoomNum"))->AsString(), QStringLiteral(" 101 "));
        EXPECT_TRUE(q->FieldByName(QStringLiteral("RegTime"))->IsNull());
        TYaJinOption back;
        back.LoadFromDataSet(q.get());
        EXPECT_EQ(back.RoomNum, QStringLiteral("101"));
        EXPECT_EQ(back.PayStyle, QStringLiteral(" 现金 "));
        EXPECT_EQ(back.YaJin, 100.0);
        EXPECT_FALSE(back.RegTime.isValid());
    }

    THuanFangJiLu change;
    change.RegNumber = 5;
    change.OldRoom = QStringLiteral("101");
    change.ZhuSuFei = 12.5;
    change.DianHuaFei = 0.25;
    change.NewRoom = QStringLiteral("102");
    change.NewRegTime = At("2024-03-02 10:00:00");
    change.HuanFangMemo = QStringLiteral("不写入");
    change.Insert(GetHuanFangJiLuInsertSql());
    {
        auto q = open(QStringLiteral("select * from HuanFangJiLu"));
        THuanFangJiLu back;
        back.LoadFromDataSet(q.get());
        // The fee is never assigned here; it is the sum of the two charges, 12.5 + 0.25 = 12.75.
        EXPECT_EQ(back.HuanFangFei, 12.75);
        EXPECT_EQ(back.NewRegTime, At("2024-03-02 10:00:00"));
        EXPECT_FALSE(back.OldRegTime.isValid());
        EXPECT_TRUE(back.HuanFangMemo.isEmpty());
    }

    TQiTaShouFei item = Item(5, QStringLiteral("101"), 8.0);
    item.KindId = 3;
    item.WareCode = QStringLiteral("W1");
    TqvSqlParams itemParams;
    item.SetSqlParams(itemParams);
    Exec(GetQiTaShouFeiInsertSql(), itemParams);
    {
        // The column list leaves out KindId and WareCode on purpose.
        auto q =
            open(QStringLiteral("select djlsh, RoomNum, Tuandui_id, JDDX, LvKeName, xfMingCheng, UnitName, UnitCount, "
                                "UnitPrice, UnitCost, TaxRate, Tax, strMemo, xfDate, RegTime, xfMoney, djYuan, "
                                "RemoteIp, BChongZhang from QiTaShouFei"));
        TQiTaShouFei back;
        // These values differ from the stored 3 and W1, so finding them after the load proves that
        // absent columns leave the members untouched.
        back.KindId = 9;
        back.WareCode = QStringLiteral("kept");
        back.LoadFromDataSet(q.get());
        EXPECT_EQ(back.KindId, 9);
        EXPECT_EQ(back.WareCode, QStringLiteral("kept"));
        EXPECT_EQ(back.xfMoney, 8.0);
        EXPECT_FALSE(back.xfDate.isValid());
        EXPECT_EQ(back.RegTime, At("2024-03-02 10:00:00"));
    }

    TYuDingInfo booking;
    booking.ydNumber = 41;
    booking.ydTime = QDateTime(QDate(1899, 12, 30), QTime(0, 0)); // the zero date
    booking.JDDX = QStringLiteral(" 某某会议 ");
    booking.ArrivedDate = At("2024-06-01 14:00:00");
    TqvSqlParams bookingParams;
    booking.SetSqlParams(bookingParams);
    Exec(dmConnect->BuildInsertSql(QStringLiteral("YuDingInfo")), bookingParams);
    {
        auto q = open(QStringLiteral("select * from YuDingInfo"));
        // A zero date that was set and a leave date that was never set both end up as null and
        // read back as invalid dates.
        EXPECT_TRUE(q->FieldByName(QStringLiteral("ydTime"))->IsNull());
        EXPECT_TRUE(q->FieldByName(QStringLiteral("LeaveDate"))->IsNull());
        EXPECT_EQ(q->FieldByName(QStringLiteral("JDDX"))->AsString(), QStringLiteral(" 某某会议 "));
        TYuDingInfo back;
        back.LoadFromDataSet(q.get());
        EXPECT_EQ(back.ydNumber, 41);
        EXPECT_EQ(back.JDDX, QStringLiteral("某某会议"));
        EXPECT_EQ(back.ArrivedDate, At("2024-06-01 14:00:00"));
        EXPECT_FALSE(back.ydTime.isValid());
    }

    // Reads the row the query selects into a new record.
    auto loaded = [&open](auto record, const QString &sql) {
        // The record comes in by value and is returned filled, so the caller's object is not
        // changed. An empty result is reported as a failure, but the load still runs.
        auto q = open(sql);
        EXPECT_FALSE(q->IsEmpty()) << sql.toStdString();
        record.LoadFromDataSet(q.get());
        return record;
    };
    // Appends a row to the table through a data set and saves the record into it.
    auto appended = [&open](const auto &record, const QString &table) {
        // Selecting every column gives the new row a field for each one the record may save.
        // Append has to come before the save and Post after it, or the values would not reach the
        // table.
        auto q = open(QStringLiteral("select * from ") + table);
        q->Append();
        record.SaveToDataSet(q.get());
        q->Post();
    };
    auto text = [&open](const QString &sql) { return open(sql)->Fields().Fields(0)->AsString(); };

    // The commission claim: texts bound and saved trimmed, except the memo; the auditor read as it stands.
    TRewardJiLu claim;
    claim.djlsh = 5;
    claim.RoomNum = QStringLiteral(" 101 ");
    claim.Tuandui_id = 7;
    claim.JDDX = QStringLiteral("散客");
    claim.Rewarder = QStringLiteral(" 李四 ");
    claim.Reward = 12.5;
    claim.djTime = At("2024-03-02 10:00:00");
    claim.djYuan = QStringLiteral("甲");
    claim.RewardState = 1;
    claim.Auditer = QStringLiteral("乙");
    claim.AuditTime = At("2024-03-03 09:30:00");
    claim.strMemo = QStringLiteral(" 备注 ");
    TqvSqlParams claimParams;
    claim.SetSqlParams(claimParams);
    Exec(dmConnect->BuildInsertSql(QStringLiteral("RewardJiLu")), claimParams);
    // Compares member by member, so a failure names the column that was lost or swapped.
    auto sameClaim = [](const TRewardJiLu &a, const TRewardJiLu &b) {
        EXPECT_EQ(a.djlsh, b.djlsh);
        EXPECT_EQ(a.RoomNum, b.RoomNum);
        EXPECT_EQ(a.Tuandui_id, b.Tuandui_id);
        EXPECT_EQ(a.JDDX, b.JDDX);
        EXPECT_EQ(a.Rewarder, b.Rewarder);
        EXPECT_EQ(a.Reward, b.Reward);
        EXPECT_EQ(a.djTime, b.djTime);
        EXPECT_EQ(a.djYuan, b.djYuan);
        EXPECT_EQ(a.RewardState, b.RewardState);
        EXPECT_EQ(a.Auditer, b.Auditer);
        EXPECT_EQ(a.AuditTime, b.AuditTime);
        EXPECT_EQ(a.strMemo, b.strMemo);
    };
    TRewardJiLu claimBack = loaded(TRewardJiLu(), QStringLiteral("select * from RewardJiLu where djlsh = 5"));
    // The expected record differs from the original where trimming applies, in the room and the
    // rewarder. The memo keeps its surrounding spaces.
    TRewardJiLu claimExpected = claim;
    claimExpected.RoomNum = QStringLiteral("101");
    claimExpected.Rewarder = QStringLiteral("李四");
    sameClaim(claimBack, claimExpected);
    claimBack.djlsh = 6;
    // The spaces are there to be removed: saving through the data set trims the auditor, as the
    // next query shows.
    claimBack.Auditer = QStringLiteral(" 丙 ");
    claimBack.AuditTime = QDateTime();
    appended(claimBack, QStringLiteral("RewardJiLu"));
    EXPECT_EQ(text(QStringLiteral("select Auditer from RewardJiLu where djlsh = 6")), QStringLiteral("丙"));
    // Puts the spaces back by SQL. The load must then return them, which makes the result equal to
    // claimBack and proves that reading does not trim.
    Exec(QStringLiteral("update RewardJiLu set Auditer = ' 丙 ' where djlsh = 6"));
    sameClaim(loaded(TRewardJiLu(), QStringLiteral("select * from RewardJiLu where djlsh = 6")), claimBack);

    // The payment: texts read trimmed, written as they stand (the style bound trimmed); the payment's date
    // written as the date alone.
    TFuKuanJiLu payment;
    payment.djlsh = 3;
    payment.TuanduiId = 8;
    payment.RoomNum = QStringLiteral(" 102 ");
    payment.LvKeName = QStringLiteral("张三");
    payment.JDDX = QStringLiteral("某公司");
    payment.FuKuanTime = At("2024-03-04 15:45:00");
    payment.FuKuanStyle = QStringLiteral(" 现金 ");
    payment.FuKuanMoney = 88.25;
    payment.FuKuanRen = QStringLiteral("王五");
    payment.DengJiTime = At("2024-03-04 16:00:00");
    payment.CaoZuoYuan = QStringLiteral("甲");
    TqvSqlParams paymentParams;
    payment.SetSqlParams(paymentParams);
    Exec(dmConnect->BuildInsertSql(QStringLiteral("FuKuanJiLu")), paymentParams);
    // The two raw reads separate the rules for binding: the room keeps its spaces while the style
    // loses them.
    EXPECT_EQ(text(QStringLiteral("select RoomNum from FuKuanJiLu where djlsh = 3")), QStringLiteral(" 102 "));
    EXPECT_EQ(text(QStringLiteral("select FuKuanStyle from FuKuanJiLu where djlsh = 3")), QStringLiteral("现金"));
    auto samePayment = [](const TFuKuanJiLu &a, const TFuKuanJiLu &b) {
        EXPECT_EQ(a.djlsh, b.djlsh);
        EXPECT_EQ(a.TuanduiId, b.TuanduiId);
        EXPECT_EQ(a.RoomNum, b.RoomNum);
        EXPECT_EQ(a.LvKeName, b.LvKeName);
        EXPECT_EQ(a.JDDX, b.JDDX);
        EXPECT_EQ(a.FuKuanTime, b.FuKuanTime);
        EXPECT_EQ(a.FuKuanStyle, b.FuKuanStyle);
        EXPECT_EQ(a.FuKuanMoney, b.FuKuanMoney);
        EXPECT_EQ(a.FuKuanRen, b.FuKuanRen);
        EXPECT_EQ(a.DengJiTime, b.DengJiTime);
        EXPECT_EQ(a.CaoZuoYuan, b.CaoZuoYuan);
    };
    TFuKuanJiLu paymentBack = loaded(TFuKuanJiLu(), QStringLiteral("select * from FuKuanJiLu where djlsh = 3"));
    TFuKuanJiLu paymentExpected = payment;
    paymentExpected.RoomNum = QStringLiteral("102");
    paymentExpected.FuKuanStyle = QStringLiteral("现金");
    // The payment at 15:45 comes back as midnight of the same day. The registration time keeps its
    // 16:00, so the cut applies to the payment's date alone.
    paymentExpected.FuKuanTime = At("2024-03-04 00:00:00");
    samePayment(paymentBack, paymentExpected);
    paymentBack.djlsh = 4;
    paymentBack.FuKuanTime = At("2024-03-05 11:11:00");
    // Saving through a data set does not trim the style, unlike binding it as a parameter above.
    paymentBack.FuKuanStyle = QStringLiteral(" 支票 ");
    appended(paymentBack, QStringLiteral("FuKuanJiLu"));
    EXPECT_EQ(text(QStringLiteral("select FuKuanStyle from FuKuanJiLu where djlsh = 4")), QStringLiteral(" 支票 "));
    // The record is adjusted to what a load should return: the 11:11 is dropped and the style is
    // trimmed on reading.
    paymentBack.FuKuanTime = At("2024-03-05 00:00:00");
    paymentBack.FuKuanStyle = QStringLiteral("支票");
    samePayment(loaded(TFuKuanJiLu(), QStringLiteral("select * from FuKuanJiLu where djlsh = 4")), paymentBack);

    // The organisation's expense: texts trimmed everywhere; the change stamps bound empty.
    TDanWeiZhiChu expense;
    expense.djNum = 21;
    expense.BuMenName = QStringLiteral(" 餐饮部 ");
    expense.Invoicekind = QStringLiteral("发票");
    expense.InvoiceNum = QStringLiteral("No.7");
    expense.PayItemName = QStringLiteral("采购");
    expense.PayTime = At("2024-03-06 08:00:00");
    expense.PayOutMoney = 300.5;
    expense.Company = QStringLiteral("某商店");
    expense.Payee = QStringLiteral("赵六");
    expense.ExecuteBy = QStringLiteral("钱七");
    expense.PermitBy = QStringLiteral("孙八");
    expense.djTime = At("2024-03-06 09:00:00");
    expense.djYuan = QStringLiteral("甲");
    expense.StrMemo = QStringLiteral("备注");
    TqvSqlParams expenseParams;
    expense.SetSqlParams(expenseParams);
    Exec(dmConnect->BuildInsertSql(QStringLiteral("DanWeiZhiChu")), expenseParams);
    auto sameExpense = [](const TDanWeiZhiChu &a, const TDanWeiZhiChu &b) {
        EXPECT_EQ(a.djNum, b.djNum);
        EXPECT_EQ(a.BuMenName, b.BuMenName);
        EXPECT_EQ(a.Invoicekind, b.Invoicekind);
        EXPECT_EQ(a.InvoiceNum, b.InvoiceNum);
        EXPECT_EQ(a.PayItemName, b.PayItemName);
        EXPECT_EQ(a.PayTime, b.PayTime);
        EXPECT_EQ(a.PayOutMoney, b.PayOutMoney);
        EXPECT_EQ(a.Company, b.Company);
        EXPECT_EQ(a.Payee, b.Payee);
        EXPECT_EQ(a.ExecuteBy, b.ExecuteBy);
        EXPECT_EQ(a.PermitBy, b.PermitBy);
        EXPECT_EQ(a.djTime, b.djTime);
        EXPECT_EQ(a.djYuan, b.djYuan);
        EXPECT_EQ(a.StrMemo, b.StrMemo);
    };
    // The clerk of the change may be stored as an empty text or as null, and both pass; the time
    // of the change must be null.
    EXPECT_EQ(Int("select count(*) from DanWeiZhiChu where djNum = 21 and coalesce(ModifyYuan, '') = '' and ModifyTime "
                  "is null"),
              1);
    TDanWeiZhiChu expenseBack = loaded(TDanWeiZhiChu(), QStringLiteral("select * from DanWeiZhiChu where djNum = 21"));
    TDanWeiZhiChu expenseExpected = expense;
    expenseExpected.BuMenName = QStringLiteral("餐饮部");
    sameExpense(expenseBack, expenseExpected);
    expenseBack.djNum = 22;
    // An invalid date has to survive the way through the data set too, not just through
    // parameters.
    expenseBack.PayTime = QDateTime();
    appended(expenseBack, QStringLiteral("DanWeiZhiChu"));
    sameExpense(loaded(TDanWeiZhiChu(), QStringLiteral("select * from DanWeiZhiChu where djNum = 22")), expenseBack);

    // The money hand-over item: texts read and bound as they stand.
    TMoneyHandOver handOver;
    handOver.HandOverMoney = 1234.5;
    handOver.MoneyKind = QStringLiteral(" 美元 ");
    handOver.HandOverPerson = QStringLiteral("甲");
    handOver.HandOverTime = At("2024-03-07 18:00:00");
    handOver.TakeOverPerson = QStringLiteral("乙");
    handOver.strMemo = QStringLiteral(" 夜班 ");
    handOver.Insert(GetMoneyHandOverInsertSql());
    // The query has no condition and relies on the row inserted just above being the one in the
    // table.
    const TMoneyHandOver handOverBack = loaded(TMoneyHandOver(), QStringLiteral("select * from MoneyHandOver"));
    EXPECT_EQ(handOverBack.HandOverMoney, 1234.5);
    EXPECT_EQ(handOverBack.MoneyKind, QStringLiteral(" 美元 "));
    EXPECT_EQ(handOverBack.HandOverPerson, QStringLiteral("甲"));
    EXPECT_EQ(handOverBack.HandOverTime, At("2024-03-07 18:00:00"));
    EXPECT_EQ(handOverBack.TakeOverPerson, QStringLiteral("乙"));
    EXPECT_EQ(handOverBack.strMemo, QStringLiteral(" 夜班 "));

    // The member rebate application: texts trimmed; a table without RewardStyle reads style 0.
    TAgreeReward rebate;
    rebate.djlsh = 5;
    rebate.RoomNum = QStringLiteral("101");
    rebate.Tuandui_id = 9;
    rebate.JDDX = QStringLiteral(" 某会议 ");
    rebate.AgreementCode = QStringLiteral("M01");
    rebate.ReturnPoints = 40;
    rebate.AgreeReward = 20.75;
    rebate.djTime = At("2024-03-08 10:00:00");
    rebate.djYuan = QStringLiteral("甲");
    rebate.AuditState = 2;
    rebate.RewardStyle = 1;
    rebate.Auditer = QStringLiteral("乙");
    rebate.AuditTime = At("2024-03-08 11:00:00");
    rebate.strMemo = QStringLiteral("备注");
    TqvSqlParams rebateParams;
    rebate.SetSqlParams(rebateParams);
    Exec(dmConnect->BuildInsertSql(QStringLiteral("AgreeReward")), rebateParams);
    auto sameRebate = [](const TAgreeReward &a, const TAgreeReward &b) {
        EXPECT_EQ(a.djlsh, b.djlsh);
        EXPECT_EQ(a.RoomNum, b.RoomNum);
        EXPECT_EQ(a.Tuandui_id, b.Tuandui_id);
        EXPECT_EQ(a.JDDX, b.JDDX);
        EXPECT_EQ(a.AgreementCode, b.AgreementCode);
        EXPECT_EQ(a.ReturnPoints, b.ReturnPoints);
        EXPECT_EQ(a.AgreeReward, b.AgreeReward);
        EXPECT_EQ(a.djTime, b.djTime);
        EXPECT_EQ(a.djYuan, b.djYuan);
        EXPECT_EQ(a.AuditState, b.AuditState);
        EXPECT_EQ(a.RewardStyle, b.RewardStyle);
        EXPECT_EQ(a.Auditer, b.Auditer);
        EXPECT_EQ(a.AuditTime, b.AuditTime);
        EXPECT_EQ(a.strMemo, b.strMemo);
    };
    TAgreeReward rebateBack = loaded(TAgreeReward(), QStringLiteral("select * from AgreeReward where djlsh = 5"));
    TAgreeReward rebateExpected = rebate;
    rebateExpected.JDDX = QStringLiteral("某会议");
    sameRebate(rebateBack, rebateExpected);
    rebateBack.djlsh = 6;
    // The first row stored style 1 and this one stores 0, so both values make the round trip.
    rebateBack.RewardStyle = 0;
    appended(rebateBack, QStringLiteral("AgreeReward"));
    sameRebate(loaded(TAgreeReward(), QStringLiteral("select * from AgreeReward where djlsh = 6")), rebateBack);
    TAgreeReward withoutStyle;
    // Set to 1 beforehand, and the stored row holds 1 as well. The 0 read below can therefore come
    // just from the absent column, which resets this member, whereas the goods columns above leave
    // theirs alone.
    withoutStyle.RewardStyle = 1;
    {
        auto q = open(QStringLiteral("select djlsh, RoomNum, Tuandui_id, JDDX, AgreementCode, ReturnPoints, "
                                     "AgreeReward, djTime, djYuan, AuditState, Auditer, AuditTime, strMemo "
                                     "from AgreeReward where djlsh = 5"));
        withoutStyle.LoadFromDataSet(q.get());
    }
    EXPECT_EQ(withoutStyle.RewardStyle, 0);
    EXPECT_EQ(withoutStyle.ReturnPoints, 40);

    // The settlement style: the name trimmed both ways.
    TJzStyle style;
    style.JzStyle = QStringLiteral(" 月结挂帐 ");
    style.BZeroYingBu = false;
    appended(style, QStringLiteral("JzStyle"));
    TqvSqlParams styleName;
    styleName.Add(QStringLiteral("JzStyle"), QStringLiteral("月结挂帐"), ftString);
    // The search uses the name without spaces, and one match shows that saving trimmed it.
    EXPECT_EQ(Int(QStringLiteral("select count(*) from JzStyle where JzStyle = :JzStyle"), styleName), 1);
    TJzStyle styleBack;
    {
        // Newest first, because the table may hold other styles and the load reads the row the
        // query starts on.
        auto q = open(QStringLiteral("select * from JzStyle order by Id desc"));
        styleBack.LoadFromDataSet(q.get());
    }
    EXPECT_EQ(styleBack.JzStyle, QStringLiteral("月结挂帐"));
    EXPECT_FALSE(styleBack.BZeroYingBu);

    // The check-out policy: every member saved and read back, none of them at its default.
    TqvJzPolicy policy;
    // A time of day is held as a date value on 30 December 1899, so the whole value, date
    // included, must come back the same.
    policy.Morning_reg_time = QDateTime(QDate(1899, 12, 30), QTime(5, 30));
    policy.Morning_day = 0.75;
    policy.Jiesuan_time1 = QDateTime(QDate(1899, 12, 30), QTime(13, 0));
    policy.Add_day1 = 0.25;
    policy.Jiesuan_time2 = QDateTime(QDate(1899, 12, 30), QTime(19, 15));
    policy.Add_day2 = 1.5;
    policy.BDanRiJieZhangAdd = false;
    policy.FangTaiAfterJieZhang = 5;
    policy.BLockPhoneAfterLeave = false;
    policy.MoneyAccuracyType = 1;
    policy.BGuoLvJuXiang = true;
    policy.Save();
    // Constructing a policy reads the stored settings, so this second object shows what Save wrote
    // and shares nothing with the first.
    const TqvJzPolicy policyBack;
    EXPECT_EQ(policyBack.Morning_reg_time, policy.Morning_reg_time);
    EXPECT_EQ(policyBack.Morning_day, 0.75);
    EXPECT_EQ(policyBack.Jiesuan_time1, policy.Jiesuan_time1);
    EXPECT_EQ(policyBack.Add_day1, 0.25);
    EXPECT_EQ(policyBack.Jiesuan_time2, policy.Jiesuan_time2);
    EXPECT_EQ(policyBack.Add_day2, 1.5);
    EXPECT_FALSE(policyBack.BDanRiJieZhangAdd);
    EXPECT_EQ(policyBack.FangTaiAfterJieZhang, 5);
    EXPECT_FALSE(policyBack.BLockPhoneAfterLeave);
    EXPECT_EQ(policyBack.MoneyAccuracyType, 1);
    EXPECT_TRUE(policyBack.BGuoLvJuXiang);
}
