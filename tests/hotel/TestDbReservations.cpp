// Reservations: numbering inside the writing transaction (two desks at once), the checks, the reserved
// rooms with their refusals and marks, the summary by room level, the prepayment that becomes a team
// deposit; agreement customers and their room prices.
#include "hotel/UAgreeCustomer.h"
#include "hotel/UYaJinOption.h"
#include "hotel/UYuDingInfo.h"
#include "platform/db/UADODataSet.h"
#include "tests/hotel/SecondDesk.h"
#include "tests/hotel/StayDbFixture.h"

#include <functional>

// Follows reservations from the first check to their end: Insert numbers the record, ReserveRooms
// books and marks rooms under that number, and DeleteReservation takes both away. Tests start from
// the valid record Booking returns and change what they are about, so a refusal can be traced to
// that change. Refusals are compared by their full text, in which even trailing spaces count.
// Member customers with their prices, the retry of a failed post and the form's input check are
// covered after that.
class Reservations : public StayDbTest {
protected:
    // Returns a record that passes the checks of Insert but isn't stored: ydNumber is assigned
    // only by Insert. The period is fixed, 1 June 14:00 to 3 June 12:00, because the overlap test
    // calculates with it.
    TYuDingInfo Booking(const char *name = "某某会议")
    {
        TYuDingInfo r;
        r.JDDX = QString::fromUtf8(name);
        r.jzDanWei = QStringLiteral("某公司");
        r.jzStyle = QStringLiteral("现金");
        r.ArrivedDate = At("2024-06-01 14:00:00");
        r.LeaveDate = At("2024-06-03 12:00:00");
        return r;
    }
};

TEST_P(Reservations, NumberedChecksAndSummary)
{
    TYuDingInfo first = Booking();
    // Insert writes the number and the booking time back into the object; in an empty database the
    // first number is 1.
    first.Insert();
    EXPECT_EQ(first.ydNumber, 1);
    EXPECT_TRUE(first.ydTime.isValid());

    // A case spoils one thing in a fresh booking. A prepayment of 100 is refused because Booking
    // sets no PrePayStyle, and -1 because it is below zero.
    struct Case {
        std::function<void(TYuDingInfo &)> change;
        const char *message;
    } cases[] = {
        {[](TYuDingInfo &r) { r.JDDX.clear(); }, "请输入接待对象."},
        {[](TYuDingInfo &r) { r.JDDX = QStringLiteral("散客"); },
         "名称 ‘散客 ’由酒店管理系统保留使用，请在名称上稍作区分。"},
        {[](TYuDingInfo &r) { r.jzDanWei.clear(); }, "请输入结帐单位（由谁付款）。"},
        {[](TYuDingInfo &r) { r.jzStyle.clear(); }, "请输入结帐方式。  "},
        {[](TYuDingInfo &r) { r.ArrivedDate = QDateTime(); }, "请选择预计抵达时间。 "},
        {[](TYuDingInfo &r) { r.LeaveDate = QDateTime(); }, "请选择预计离店日期。 "},
        {[](TYuDingInfo &r) { r.PrePay = -1; }, "预付金额不能小于 0 "},
        {[](TYuDingInfo &r) { r.PrePay = 100; }, "请指定预定付款方式."},
    };
    for (const Case &c : cases) {
        TYuDingInfo r = Booking();
        c.change(r);
        EXPECT_EQ(Failure([&] { r.Insert(); }), QString::fromUtf8(c.message)) << c.message;
    }
    // The eight refused inserts left no row behind the first one.
    EXPECT_EQ(Count("select count(*) from YuDingInfo"), 1);
    // Only the exact name 散客 is reserved; a name that merely contains it is accepted.
    TYuDingInfo contains = Booking("散客团");
    EXPECT_EQ(Failure([&] { contains.Insert(); }), QString());

    InsertRoom("101");
    InsertRoom("102");
    InsertRoom("201", "豪华间");
    // With no rooms reserved the summary is an empty string, not a list of zeros.
    EXPECT_EQ(GetReservedRoomSummary(first.ydNumber), QString());
    ReserveRooms(first, {"101", "102", "201"});
    // Rooms 101 and 102 have the default level and 201 the level 豪华间, which gives the counts 2 and
    // 1. An entry, the last one included, ends with a semicolon.
    EXPECT_EQ(GetReservedRoomSummary(first.ydNumber), QStringLiteral("标准间(2);豪华间(1);"));
    // The mark is 1 for a reservation without BeLockRoom; the next test shows 2 with it and 0 for
    // a room nobody reserved.
    EXPECT_EQ(Int("select BookStyle from FangJianSheZhi where RoomNum = '101'"), 1);
    EXPECT_EQ(Int("select ydNumber from FangJianSheZhi where RoomNum = '102'"), first.ydNumber);

    // Loading takes the summary into zsStandard.
    TADOQuery q(dmConnect->ADOConnection.get());
    q.SQL.SetText("select * from YuDingInfo where ydNumber = 1");
    q.Open();
    TYuDingInfo loaded;
    loaded.LoadFromDataSet(&q);
    EXPECT_EQ(loaded.zsStandard, QStringLiteral("标准间(2);豪华间(1);"));
    q.Close();

    // Deleting takes the room rows along. The second count is limited to number 1 because the
    // booking 散客团 is still stored.
    DeleteReservation(first.ydNumber);
    EXPECT_EQ(Count("select count(*) from YuDingRoom"), 0);
    EXPECT_EQ(Count("select count(*) from YuDingInfo where ydNumber = 1"), 0);
}

TEST_P(Reservations, RoomRefusalsLeaveTheRoomsAsTheyWere)
{
    InsertRoom("101");
    InsertRoom("102");
    TYuDingInfo a = Booking("甲团");
    a.BeLockRoom = true;
    a.Insert();
    ReserveRooms(a, {"101"});
    EXPECT_EQ(Int("select BookStyle from FangJianSheZhi where RoomNum = '101'"), 2);

    // From 2 June 14:00 to 4 June 12:00, this period overlaps the first one until 3 June 12:00.
    TYuDingInfo b = Booking("乙团");
    b.ArrivedDate = At("2024-06-02 14:00:00");
    b.LeaveDate = At("2024-06-04 12:00:00");
    b.Insert();
    // The good room stands first in both lists on purpose: 102 could already be booked when 999 or
    // 101 is refused, and has to be released again.
    EXPECT_EQ(Failure([&] { ReserveRooms(b, {"102", "999"}); }), QStringLiteral("房间设置中没有该房间：999 。"));
    EXPECT_EQ(Failure([&] {
                  ReserveRooms(b, {"102", "101"});
              }),
              QStringLiteral("101 房间在该时段已经被预定（预定号 %1），请重新选择房间。").arg(a.ydNumber));
    // The one row left is room 101 of the first reservation.
    EXPECT_EQ(Count("select count(*) from YuDingRoom"), 1);
    EXPECT_EQ(Int("select BookStyle from FangJianSheZhi where RoomNum = '102'"), 0);
    // The day the first one leaves, the room may be reserved again (half-open periods).
    b.ArrivedDate = a.LeaveDate;
    // Both periods meet at 3 June 12:00 and don't overlap. The new arrival isn't stored, so
    // ReserveRooms must take the period from the object it is given.
    EXPECT_EQ(Failure([&] { ReserveRooms(b, {"101"}); }), QString());
}

TEST_P(Reservations, TwoDesksNumberAtOnce)
{
    TYuDingInfo a = Booking("甲团"), b = Booking("乙团");
    // Declared after the two bookings and therefore destroyed before them, while the record its
    // work writes to still exists.
    TSecondDesk second;
    QvTransaction([&] {
        a.Insert(); // a save point inside this transaction: the counter row stays held
        // Started while the first number is still uncommitted, which is the moment two desks could
        // take the same one.
        second.Start([&] { b.Insert(); });
        // Has to be asked inside the transaction; once that ends, the second desk has nothing to
        // wait for.
        EXPECT_TRUE(second.SeenWaiting()) << "the second desk did not wait for the first";
    });
    // Only after the first transaction has ended: calling Finish inside it would wait for a desk
    // that is itself waiting for the held counter row. The number in b is read after this for the
    // same reason.
    const QString failure = second.Finish();
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(a.ydNumber, 1);
    EXPECT_EQ(b.ydNumber, 2);
    EXPECT_EQ(Count("select count(distinct ydNumber) from YuDingInfo"), 2);
}

TEST_P(Reservations, PrePayBecomesTheTeamDeposit)
{
    TYuDingInfo r = Booking();
    r.PrePay = 300;
    r.PrePayStyle = QStringLiteral("现金");
    // Team 5 doesn't exist yet, so the prepayment has nowhere to go and the call is refused.
    EXPECT_EQ(Failure([&] { QvTransaction([&] { r.TurnPrePayIntoTeamDeposit(GetYaJinJiLuInsertSql(), 5); }); }),
              QStringLiteral("请先把预订对象转为在住团队，再把预订金转为团队押金。"));
    InsertTeam(5, "某某会议");
    QvTransaction([&] { r.TurnPrePayIntoTeamDeposit(GetYaJinJiLuInsertSql(), 5); });
    EXPECT_DOUBLE_EQ(Float("select sum(YaJin) from YaJinJiLu where Tuandui_id = 5"), 300.0);
    // A prepayment of zero is no error and writes no deposit: the count stays at the one row of
    // 300.
    r.PrePay = 0;
    QvTransaction([&] { r.TurnPrePayIntoTeamDeposit(GetYaJinJiLuInsertSql(), 5); });
    EXPECT_EQ(Count("select count(*) from YaJinJiLu"), 1);
}

TEST_P(Reservations, MemberTakenOverByAReservation)
{
    TAgreeCustomer c;
    c.AgreementCode = QStringLiteral("M01");
    c.JDDX = QStringLiteral("东方公司");
    c.SalesMan = QStringLiteral("王销售");
    c.lxRen = QStringLiteral("赵联系");
    c.jzFuZeRen = QStringLiteral("钱负责");
    // The party and contact are filled in, while payer and salesman are empty, so one call shows
    // both what is kept and what is taken over.
    TYuDingInfo r = Booking("年会");
    r.lxRen = QStringLiteral("已填");
    EXPECT_TRUE(r.MemberPrefixSuggested(c));
    // With true the member's name goes in front of the party, joined by a hyphen. The contact
    // already typed stays; the empty JieZhangRen is filled from jzFuZeRen, and SalesMan from the
    // member's.
    r.AssignAgreementCustomer(c, true);
    EXPECT_EQ(r.JDDX, QStringLiteral("东方公司-年会"));
    EXPECT_EQ(r.lxRen, QStringLiteral("已填"));
    EXPECT_EQ(r.JieZhangRen, QStringLiteral("钱负责"));
    EXPECT_EQ(r.SalesMan, QStringLiteral("王销售"));
    TYuDingInfo empty;
    // Without a party there is nothing to put a prefix on, and the member's name becomes the party
    // itself.
    EXPECT_FALSE(empty.MemberPrefixSuggested(c));
    empty.AssignAgreementCustomer(c, false);
    EXPECT_EQ(empty.JDDX, QStringLiteral("东方公司"));
}

TEST_P(Reservations, AgreementCustomersAndPrices)
{
    InsertRoom("101", "标准间");
    InsertRoom("201", "豪华间");
    TAgreeCustomer c;
    c.AgreementCode = QStringLiteral("M'01"); // a quote in a code is only data
    c.JDDX = QStringLiteral("东方公司");
    SaveAgreementCustomer(c, QString());
    // An empty old code means a new customer, so an existing code is refused. Passing the code
    // itself as the old one, as the next line does, saves over the customer.
    EXPECT_EQ(Failure([&] { SaveAgreementCustomer(c, QString()); }), QStringLiteral("会员(协议)编号 M'01 已经存在。"));
    EXPECT_EQ(Failure([&] { SaveAgreementCustomer(c, QStringLiteral("M'01")); }), QString());
    TAgreeCustomer noName = c;
    noName.JDDX.clear();
    EXPECT_EQ(Failure([&] { SaveAgreementCustomer(noName, QStringLiteral("M'01")); }),
              QStringLiteral("会员(协议)客户名称不能为空。"));

    TAgreeRoomPrice std;
    std.RoomLevel = QStringLiteral("标准间");
    std.FangJia = 150;
    SaveAgreementRoomPrices(QStringLiteral(" M'01 "), {std});
    // Spaces around the code don't count: the later saves under the bare code replace this very
    // price.
    EXPECT_DOUBLE_EQ(GetAgreementRoomPrice(QStringLiteral(" M'01 "), QStringLiteral("标准间")), 150.0);
    // A level without an agreed price yields 0, not an error.
    EXPECT_DOUBLE_EQ(GetAgreementRoomPrice(QStringLiteral("M'01"), QStringLiteral("豪华间")), 0.0);

    TAgreeRoomPrice unknown = std, negative = std, lux = std;
    unknown.RoomLevel = QStringLiteral("总统套房");
    negative.FangJia = -1;
    lux.RoomLevel = QStringLiteral("豪华间");
    lux.FangJia = 300;
    EXPECT_EQ(Failure([&] {
                  // The valid price stands before the unknown level, so the refusal has to cover
                  // the whole list and not just the bad entry.
                  SaveAgreementRoomPrices("M'01", {lux, unknown});
              }),
              QStringLiteral("客房等级 总统套房 不存在，请重新选择。"));
    EXPECT_FALSE(Failure([&] { SaveAgreementRoomPrices("M'01", {negative}); }).isEmpty());
    // The same level twice in one list is refused, even with equal prices.
    EXPECT_FALSE(Failure([&] { SaveAgreementRoomPrices("M'01", {std, std}); }).isEmpty());
    EXPECT_EQ(Count("select count(*) from AgreementRoomPrice"), 1); // the refused saves changed nothing
    // Saving replaces the customer's whole list: 标准间 at 150 goes, 豪华间 at 300 comes, and the count
    // remains 1.
    SaveAgreementRoomPrices("M'01", {lux});
    EXPECT_EQ(Count("select count(*) from AgreementRoomPrice"), 1);
    EXPECT_DOUBLE_EQ(GetAgreementRoomPrice("M'01", "豪华间"), 300.0);

    // A new code carries the prices along; deleting the customer deletes them.
    TAgreeCustomer renamed = c;
    renamed.AgreementCode = QStringLiteral("M02");
    // The second argument is the code the customer had so far, which makes this a change of code
    // and not a new customer.
    SaveAgreementCustomer(renamed, QStringLiteral("M'01"));
    EXPECT_DOUBLE_EQ(GetAgreementRoomPrice("M02", "豪华间"), 300.0);
    TAgreeCustomer loaded;
    EXPECT_TRUE(loaded.LoadByCode(QStringLiteral("M02")));
    EXPECT_EQ(loaded.JDDX, QStringLiteral("东方公司"));
    EXPECT_FALSE(loaded.LoadByCode(QStringLiteral("M'01")));
    DeleteAgreementCustomer(QStringLiteral("M02"));
    EXPECT_EQ(Count("select count(*) from AgreementRoomPrice"), 0);
    EXPECT_EQ(Count("select count(*) from AgreementCustomer"), 0);
}

TEST_P(Reservations, AFailedPostOfAnEditedReservationIsRetriedOverTheFreshRow)
{
    TYuDingInfo booking = Booking();
    booking.Insert();
    TYuDingInfo other = Booking("另一会议");
    other.Insert();
    TADOQuery q(dmConnect->ADOConnection.get());
    q.SQL.SetText(QStringLiteral("select * from YuDingInfo order by ydNumber"));
    // The handlers are attached before opening, so they are in place for whatever the list does
    // from then on.
    AttachReservationListEvents(&q);
    q.Open();
    // Leaves the row in edit state without posting, so that the tests can alter the table behind
    // it first.
    auto editName = [&](int number, const QString &name) {
        ASSERT_TRUE(q.Locate(QStringLiteral("ydNumber"), number));
        q.Edit();
        q.FieldByName(QStringLiteral("JDDX"))->SetAsString(name);
    };
    // A post that failed (another desk's change, say): the row is read again and the operator's whole
    // record goes over it in one more post; a second failure of that post stands.
    editName(booking.ydNumber, QStringLiteral("改名会议"));
    Exec(QStringLiteral("update YuDingInfo set lxRen = '王经理' where ydNumber = %1").arg(booking.ydNumber));
    EDatabaseError failed(QStringLiteral("Row cannot be located for updating."));
    // Starts as daFail, so daRetry can only have come from the handler, which is called directly
    // here with a made-up error.
    TDataAction action = daFail;
    q.OnPostError(&q, failed, action);
    EXPECT_EQ(action, daRetry);
    // After the row is read again the data set must still be editing and hold the operator's name,
    // or the retry would post the fresh row unchanged.
    EXPECT_EQ(q.State(), dsEdit);
    EXPECT_EQ(q.FieldByName(QStringLiteral("JDDX"))->AsString(), QStringLiteral("改名会议"));
    // Reset because the handler left daRetry in it; this time the handler must let the failure
    // stand, or posting could go round without end.
    action = daFail;
    q.OnPostError(&q, failed, action);
    EXPECT_EQ(action, daFail);
    q.Post();
    EXPECT_EQ(Count(QStringLiteral("select count(*) from YuDingInfo where JDDX = '改名会议' and ydNumber = %1")
                        .arg(booking.ydNumber)),
              1);
    // Gone meanwhile (turned into a team or cancelled): the operator is told, nothing is written.
    editName(other.ydNumber, QStringLiteral("再改名"));
    Exec(QStringLiteral("delete from YuDingInfo where ydNumber = %1").arg(other.ydNumber));
    // A real post this time, so the error reaches the handler through the data set. Only the end
    // of the text is compared, since what precedes it isn't fixed here.
    const QString failure = Failure([&] { q.Post(); });
    EXPECT_TRUE(failure.endsWith(
        QStringLiteral("\r\n\r\n预定对象\"再改名\"已经不存在,可能已经被其他操作员转为在住对象，或者已经被取消.")))
        << failure.toStdString();
    // The first booking alone remains: the deleted one wasn't written back by the failed post.
    EXPECT_EQ(Count("select count(*) from YuDingInfo"), 1);
    q.Close();
}

VEXO_HOTEL_DB_SUITE(Reservations);

// Needs no database, hence a plain TEST outside the suite: CheckInput judges the object's fields
// and returns the refusal with its control, where Insert reports by failing. The texts aren't all
// shared: for a missing settlement style Insert says 请输入 and CheckInput 请选择.
TEST(ReservationInput, TheFirstFailingCheckNamesItsControl)
{
    const auto valid = [] {
        TYuDingInfo r;
        r.JDDX = QStringLiteral("华北会议团");
        r.jzDanWei = QStringLiteral("华北公司");
        r.jzStyle = QStringLiteral("现金");
        r.ArrivedDate = QDateTime(QDate(2024, 6, 1), QTime(0, 0));
        r.LeaveDate = QDateTime(QDate(2024, 6, 3), QTime(0, 0));
        return r;
    };
    // The untouched record must pass, otherwise the refusals below would prove nothing about the
    // changed field.
    EXPECT_FALSE(valid().CheckInput().IsRefused());

    // Names are judged without surrounding spaces: two blanks count as empty, and 散客 between
    // blanks is still reserved. The date 1899-12-30 is the zero of TDateTime and counts as not
    // chosen, and a departure equal to the arrival is already too early.
    const struct {
        const char *name;
        std::function<void(TYuDingInfo &)> change;
        const char *control;
        const char *text;
    } cases[] = {
        {"no party", [](TYuDingInfo &r) { r.JDDX = QStringLiteral("  "); }, "DBComboBoxJDDX", "请输入接待对象."},
        {"reserved name", [](TYuDingInfo &r) { r.JDDX = QStringLiteral(" 散客 "); }, "DBComboBoxJDDX",
         "名称 ‘散客 ’由酒店管理系统保留使用，请在名称上稍作区分。"},
        {"no payer", [](TYuDingInfo &r) { r.jzDanWei.clear(); }, "DBComboBoxJzDanWei", "请输入结帐单位（由谁付款）。"},
        {"no style", [](TYuDingInfo &r) { r.jzStyle.clear(); }, "DBComboBoxJzStyle", "请选择结帐方式。  "},
        {"no arrival", [](TYuDingInfo &r) { r.ArrivedDate = QDateTime(); }, "DateTimeArrivedDate",
         "请选择预计抵达时间。 "},
        {"zero arrival", [](TYuDingInfo &r) { r.ArrivedDate = QDateTime(QDate(1899, 12, 30), QTime(0, 0)); },
         "DateTimeArrivedDate", "请选择预计抵达时间。 "},
        {"no departure", [](TYuDingInfo &r) { r.LeaveDate = QDateTime(); }, "DateTimeLeaveDate",
         "请选择预计离店日期。 "},
        {"departure on arrival", [](TYuDingInfo &r) { r.LeaveDate = r.ArrivedDate; }, "DateTimeLeaveDate",
         "预计离店日期必须在预计抵达时间之后。"},
        // Two failures: the first in order is the one told.
        {"party and payer",
         [](TYuDingInfo &r) {
             r.JDDX.clear();
             r.jzDanWei.clear();
         },
         "DBComboBoxJDDX", "请输入接待对象."},
    };
    for (const auto &c : cases) {
        // A new record for each case, so that no change carries over into the next.
        TYuDingInfo r = valid();
        c.change(r);
        const TqvRefusal refusal = r.CheckInput();
        EXPECT_TRUE(refusal.IsRefused()) << c.name;
        EXPECT_EQ(refusal.Control, QString::fromLatin1(c.control)) << c.name;
        EXPECT_EQ(refusal.Text, QString::fromUtf8(c.text)) << c.name;
    }
}
