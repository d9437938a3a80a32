// The in-house room list and the in-house guests' consumption of the day, rendered to PDF and read back:
// the stays in serial order with their prices and day shares, zero amounts empty, the rent style's name,
// the price sums and room count (no totals without stays), the column sums of the day list (empty when
// zero) and the record count; the day list recomputes and saves the stays, and the room list then shows
// the same stored prices.
#include "platform/Exception.h"
#include "platform/db/UDbFormat.h"
#include "reports/UPRoomList.h"
#include "reports/UPZaiZhuDrXiaoFei.h"
#include "reports/UqvReportExport.h"
#include "reports/Uqvreportmgr.h"
#include "tests/reports/ReportStayDbTest.h"
#include "tests/reports/ReportTestSupport.h"
#include "tests/support/VexoTestSupport.h"

#include <QRegularExpression>

namespace {

using rpttest::NoSpace;

using rpttest::Money;

// The tests take two ways to their stays: ThreeStays and the long list write rows directly, so the
// printed prices are known in advance, while the day list test goes through CheckIn and has the
// shares computed. Both lists read the same stay table, and that is why the last part of the day
// list test can compare the room list with the prices stored there.
class InHouseLists : public ReportStayDbTest {
protected:
    void SetUp() override
    {
        ReportStayDbTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        // Runs only after the base set-up came through, and before a test makes its stays.
        SetPolicy();
    }
    // Three stays written as they are: 102 (serial 1), 101 (serial 2, no standard price), 103 (serial 3).
    void ThreeStays()
    {
        for (const char *room : {"101", "102", "103"})
            InsertRoom(QString::fromLatin1(room));
        // The serials run 1, 2, 3 for rooms 102, 101, 103, so a list sorted by room number would
        // come out differently from one sorted by serial.
        StayRow a;
        a.djlsh = 1;
        a.room = "102";
        a.guest = QStringLiteral("王五");
        a.fangJia = 150;
        InsertStay(a);
        StayRow b;
        b.djlsh = 2;
        b.room = "101";
        b.guest = QStringLiteral("张三");
        b.jddx = QStringLiteral("会议团");
        // A price of 0 is a valid stay here; it tests that the list leaves the price empty and
        // still counts the room.
        b.fangJia = 0;
        InsertStay(b);
        StayRow c;
        c.djlsh = 3;
        c.room = "103";
        c.guest = QStringLiteral("李四");
        c.fangJia = 180.5;
        c.jzDanWei = QStringLiteral("公司");
        InsertStay(c);
        // Gives 102 a standard price unlike its own, 200 against 150, so exchanged columns would
        // be noticed. 103 is expected with 180.50 in both columns.
        Exec("update RuZhuDengJi set stdFangJia = 200 where djlsh = 1");
    }
    QString Pdf(TqvReport &r, const QString &name)
    {
        const QString file = dir.filePath(name + QStringLiteral(".pdf"));
        ExportReportToPdf(r, file);
        // The picture's name carries the backend, so the PostgreSQL run does not overwrite the one
        // from SQLite.
        rpttest::PdfToPng(file, QStringLiteral("rpt-") + name +
                                    (GetParam() == CoreBackend::Sqlite ? QString() : QStringLiteral("-pg")));
        return file;
    }
    QTemporaryDir dir;
};

} // namespace

TEST_P(InHouseLists, RoomListPrintsTheStaysInSerialOrderWithPriceSumsAndTheRoomCount)
{
    RPT_REQUIRE_TOOL("pdftotext");
    ThreeStays();
    TPRoomList list(nullptr, QStringLiteral("djlsh"));
    EXPECT_EQ(list.ReportTitle, QStringLiteral("在住房间列表"));
    const QString file = Pdf(list, QStringLiteral("roomlist"));
    // The text with its layout is kept for the failure messages; the searches use the version
    // without blanks.
    const QString text = rpttest::PdfText(file);
    const QString flat = NoSpace(text);
    for (const char *head : {"在住房间列表", "查询时间：", "房间号", "登记时间", "标准房价", "优惠房价", "旅客姓名",
                             "接待对象", "结帐单位", "结帐方式", "制表时间:", "制表:系统管理员", "页码:1"})
        EXPECT_TRUE(flat.contains(NoSpace(QString::fromUtf8(head)))) << head;
    // Serial order: 102, 101, 103; a zero price prints empty.
    const int r102 = flat.indexOf(QStringLiteral("1022024-03-0114:00:00")),
              r101 = flat.indexOf(QStringLiteral("1012024-03-0114:00:00")),
              r103 = flat.indexOf(QStringLiteral("1032024-03-0114:00:00"));
    // indexOf gives -1 for a missing row. Testing the first position is enough, since the others
    // must be larger than it.
    EXPECT_TRUE(r102 >= 0 && r102 < r101 && r101 < r103) << text.toStdString();
    EXPECT_TRUE(
        flat.contains(NoSpace(QStringLiteral("102 2024-03-01 14:00:00 ￥200.00 ￥150.00 王五 散客 个人 现金"))));
    // With both prices empty the guest's name follows the check-in time directly.
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("101 2024-03-01 14:00:00 张三 会议团 个人 现金"))));
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("￥180.50 ￥180.50 李四 散客 公司"))));
    // 200 + 0 + 180.5 and 150 + 0 + 180.5, three rooms.
    EXPECT_TRUE(flat.contains(NoSpace(Money(380.5) + Money(330.5) + QStringLiteral("房间数:3")))) << text.toStdString();
}

TEST_P(InHouseLists, EmptyHouseGivesHeadsWithoutTotalsAndABadOrderIsRefused)
{
    RPT_REQUIRE_TOOL("pdftotext");
    TPRoomList rooms(nullptr, QStringLiteral("djlsh"));
    const QString flat = NoSpace(rpttest::PdfText(Pdf(rooms, QStringLiteral("roomlist-empty"))));
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("房间号登记时间标准房价优惠房价"))));
    EXPECT_FALSE(flat.contains(QStringLiteral("房间数")));
    EXPECT_FALSE(flat.contains(QStringLiteral("¥")));

    TPZaiZhuDrXiaoFei day(nullptr);
    const QString dayFlat = NoSpace(rpttest::PdfText(Pdf(day, QStringLiteral("drxiaofei-empty"))));
    EXPECT_TRUE(dayFlat.contains(NoSpace(QStringLiteral("流水号 房间号 出租方式 房价/天 当日住宿费 当日电话费 "
                                                        "当日换房费 当日其它费 当日消费"))));
    // The day list prints its count even for an empty house. The print time follows at once, which
    // shows that the column sums between them are blank.
    EXPECT_TRUE(dayFlat.contains(NoSpace(QStringLiteral("记录数:0制表时间:")))) << dayFlat.toStdString();
    EXPECT_FALSE(dayFlat.contains(QStringLiteral("¥")));

    // The order must be a bare column name: a second statement, a direction, an empty text and a
    // column number each make the constructor throw.
    for (const char *bad : {"djlsh; drop table RuZhuDengJi", "djlsh desc", "", "1"})
        EXPECT_THROW(TPRoomList(nullptr, QString::fromLatin1(bad)), Exception) << bad;
    // Also proves that the table named in the first text still exists, since the count could not
    // run without it.
    EXPECT_EQ(Int("select count(*) from RuZhuDengJi"), 0);
    TPRoomList byRoom(nullptr, QStringLiteral("RoomNum"));
    EXPECT_EQ(byRoom.table->rows.size(), 0u);
}

TEST_P(InHouseLists, DayListRecomputesTheStaysAndSumsTheDayShares)
{
    RPT_REQUIRE_TOOL("pdftotext");
    for (const char *room : {"201", "202", "203"})
        InsertRoom(QString::fromLatin1(room), QStringLiteral("标准间"), 180);
    // The times are taken from the database server's clock, and the check-ins, the consumption and
    // the call are all placed relative to this one moment.
    const QDateTime now = dmConnect->GetServerTime();
    TRoomOption day = NewStay("201", now.addSecs(-3 * 3600));
    CheckIn(day);
    TRoomOption hourly = NewStay("202", now.addSecs(-2 * 3600));
    // Rent style 1 is printed as 钟点房. It has to be set before CheckIn, which works from this
    // option.
    hourly.RentStyle = 1;
    CheckIn(hourly);
    TRoomOption free = NewStay("203", now.addSecs(-3600));
    free.FangJia = 0;
    CheckIn(free);
    // Both within today, also just after midnight.
    InsertConsumption(day.djlsh, 36, vexotest::EarlierToday(now, 60));
    InsertCall("gnhd", "201", vexotest::EarlierToday(now, 120), 2.5);
    // Clears the stored shares, so that values found later can only come from the list having
    // computed and saved them again.
    Exec("update RuZhuDengJi set zsFei = 0, drzsFei = 0, drdhFei = 0, drqtFei = 0, drXiaoFei = 0");

    // The constructor does the recomputing and saving; the stored values are checked before
    // anything is exported.
    TPZaiZhuDrXiaoFei list(nullptr);
    EXPECT_EQ(list.ReportTitle, QStringLiteral("在住旅客当日消费"));
    // The stays were recomputed and saved: the day shares are back.
    auto stored = [&](const char *column, int djlsh) {
        // The serial is bound, but a column name cannot be a parameter and is put into the
        // statement's text.
        TqvSqlParams p;
        p.Add("d", djlsh, ftInteger);
        return Float(QStringLiteral("select %1 from RuZhuDengJi where djlsh = :d").arg(QLatin1String(column)), p);
    };
    EXPECT_DOUBLE_EQ(stored("drqtFei", day.djlsh), 36);
    EXPECT_DOUBLE_EQ(stored("drdhFei", day.djlsh), 2.5);
    // Only the sign is checked, as the lodging share can depend on the hour at which the test
    // runs.
    EXPECT_GT(stored("drzsFei", day.djlsh), 0);
    const QString file = Pdf(list, QStringLiteral("drxiaofei"));
    const QString text = rpttest::PdfText(file);
    const QString flat = NoSpace(text);
    EXPECT_TRUE(flat.contains(QStringLiteral("全日租"))) << text.toStdString();
    EXPECT_TRUE(flat.contains(QStringLiteral("钟点房")));
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("查询时间:") + QvDateTimeText(list.QueryTime))));
    // Each line: serial, room, rent style, price and the shares as stored; zero shares empty.
    for (const TRoomOption *s : {&day, &hourly, &free}) {
        QString line = QString::number(s->djlsh) + s->RoomNum;
        line += s->RentStyle == 1 ? QStringLiteral("钟点房") : QStringLiteral("全日租");
        // The columns in their printed order. The amounts are taken from the stored rows and not
        // written as constants, so the line holds at whatever time of day the test runs.
        for (const char *c : {"FangJia", "drzsFei", "drdhFei", "drhfFei", "drqtFei", "drXiaoFei"}) {
            const double v = stored(c, s->djlsh);
            line += v == 0 ? QString() : Money(v);
        }
        EXPECT_TRUE(flat.contains(NoSpace(line))) << line.toStdString() << "\n" << text.toStdString();
    }
    // The sums: the room price 180 + 180 + 0, the day's other charges 36, phone 2.5; no room changes.
    double zs = 0, total = 0, price = 0, stdPrice = 0;
    // The standard prices are added up here too, for the comparison with the room list at the end.
    for (const TRoomOption *s : {&day, &hourly, &free}) {
        price += stored("FangJia", s->djlsh);
        stdPrice += stored("stdFangJia", s->djlsh);
        zs += stored("drzsFei", s->djlsh);
        total += stored("drXiaoFei", s->djlsh);
    }
    EXPECT_DOUBLE_EQ(price, 360);
    // The room-change sum stands between phone and other charges and is blank when zero, so ￥36.00
    // follows ￥2.50 directly.
    const QString sums = QStringLiteral("记录数:3") + Money(price) + Money(zs) + Money(2.5) + Money(36) + Money(total);
    EXPECT_TRUE(flat.contains(NoSpace(sums))) << sums.toStdString() << "\n" << text.toStdString();

    // The room list afterwards shows the same stored prices.
    TPRoomList rooms(nullptr, QStringLiteral("djlsh"));
    const QString roomsFlat = NoSpace(rpttest::PdfText(Pdf(rooms, QStringLiteral("roomlist-after"))));
    EXPECT_TRUE(roomsFlat.contains(NoSpace(Money(stdPrice) + Money(price) + QStringLiteral("房间数:3"))))
        << roomsFlat.toStdString();
}

TEST_P(InHouseLists, ALongRoomListRepeatsItsHeadsOnEveryPage)
{
    RPT_REQUIRE_TOOL("pdftotext");
    // Enough stays to fill more than one page, in rooms 1001 to 1070.
    for (int i = 1; i <= 70; ++i) {
        const QString room = QString::number(1000 + i);
        InsertRoom(room);
        StayRow s;
        s.djlsh = i;
        s.room = room;
        s.fangJia = 100;
        InsertStay(s);
    }
    TPRoomList list(nullptr, QStringLiteral("djlsh"));
    const QString file = Pdf(list, QStringLiteral("roomlist-long"));
    // Fatal, since repeated heads cannot be checked on one page. The count is read after the
    // export.
    ASSERT_GE(list.PageCount(), 2);
    for (int p = 1; p <= list.PageCount(); ++p) {
        const QString flat = NoSpace(rpttest::PdfText(file, p));
        EXPECT_TRUE(flat.contains(QStringLiteral("在住房间列表页码:%1").arg(p))) << p;
        EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("房间号登记时间标准房价")))) << p;
        // The count belongs to the last page alone; finding it on an earlier page fails as well.
        EXPECT_EQ(flat.contains(QStringLiteral("房间数:70")), p == list.PageCount()) << p;
    }
    // 70 × 100 = 7000, once for the standard price and once for the price.
    EXPECT_TRUE(NoSpace(rpttest::PdfText(file, list.PageCount())).contains(NoSpace(Money(7000) + Money(7000))));
}

VEXO_HOTEL_DB_SUITE(InHouseLists);
