// The room-side reports over a seeded hotel counted by hand: the room-status report (house totals,
// occupancy, level sections with their rooms in order and their counts, zero counts empty), the empty-room
// report (only state-0 rooms, a level without one prints an empty count), the room-state statistics
// (per level and summed; the show function writes its moment back), the room-price discount list (rows by
// reception object, sums, no summary without stays, heads on every page), and the main menu's commands.
#include "core/UdmConnect.h"
#include "core/UqvSubsystemLinks.h"
#include "hotel/UHotelEnums.h"
#include "reports/UReportFangTai.h"
#include "reports/UReportLinks.h"
#include "reports/UpFangTaiTongJi.h"
#include "reports/UpReportKongFang.h"
#include "reports/UpReportZheKouMingXi.h"
#include "reports/UpfrmPreview.h"
#include "reports/UqvReportExport.h"
#include "reports/Uqvreportmgr.h"
#include "tests/hotel/HotelDbFixture.h"
#include "tests/reports/ReportTestSupport.h"
#include "tests/support/ModalSteps.h"
#include "tests/support/WindowControls.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace {

using rpttest::NoSpace;

// The texts of every printing of the named band, in print order (hidden items left out).
std::vector<QStringList> Printed(TqvReport &report, const QString &band)
{
    // The pages are read from the finished layout, so the whole report is laid out before the
    // loops ask for its page count.
    report.LayoutAll();
    std::vector<QStringList> out;
    for (int p = 0; p < report.PageCount(); ++p)
        for (const TqvPlacedBand &b : report.Page(p).bands)
            if (b.band->name == band) {
                // A band that prints several times gives one list for each printing, so out.size()
                // is the number of printings and out[n] the values of the n-th one.
                QStringList texts;
                // One index runs through the band's items and its placed texts, which therefore
                // lie in the same order. Only field, sum and count items are taken. Fixed captions
                // are skipped, so the column numbers used in the tests count data items alone. A
                // hidden item still adds an empty string, which keeps the columns after it in
                // place.
                for (size_t i = 0; i < b.texts.size(); ++i)
                    if (b.band->items[i].kind == TqvItemKind::Field || b.band->items[i].kind == TqvItemKind::Sum ||
                        b.band->items[i].kind == TqvItemKind::Count)
                        texts << (b.hidden.size() > i && b.hidden[i] ? QString() : b.texts[i]);
                out.push_back(texts);
            }
    return out;
}

// Closes the next preview that opens (after its pages are laid out), as a step of the test
// (tests/support/ModalSteps.h), and tells what it showed.
struct PreviewCloser {
    // Filled while the preview is open, so both values can still be read after its window has
    // gone. An empty title means that no preview was handled.
    QString title;
    int pages = 0;
    // Must be called before the code that opens the preview, because it only registers a step for
    // a window yet to come. The step keeps a pointer to this object, so the closer has to outlive
    // the preview.
    void Arm()
    {
        // The filter lets other windows pass and picks the first one that is a report preview.
        vexotest::OnNextWindowWhere([](QWidget *w) { return qobject_cast<Tpfrmpreview *>(w) != nullptr; },
                                    [this](QWidget *w) {
                                        auto *p = qobject_cast<Tpfrmpreview *>(w);
                                        // The wait is bounded: at most 400 turns of 5 ms, about
                                        // two seconds. The loop runs the event loop, so that pages
                                        // can go on being generated. A preview that never finishes
                                        // ends in a failed check instead of a hanging test.
                                        for (int i = 0; i < 400 && p->Generating(); ++i)
                                            QTest::qWait(5);
                                        // Title and page count are copied before the click, while
                                        // the window and its report are still there to ask.
                                        title = p->Report()->ReportTitle;
                                        pages = p->Report()->PageCount();
                                        // The close button is clicked as a user would do it, which
                                        // lets the function that opened the preview return to the
                                        // test.
                                        vexotest::Click(p, "tbnClose");
                                    });
    }
};

// Every test starts from a fresh fixture. Seed fills the hotel, Printed reads the values from the
// laid-out bands, and Pdf gives the exported file whose text is checked as well. The dates in the
// seed are relative to today, so the counts for leaving and arriving hold on whatever day the
// tests run.
class RoomReports : public HotelDbTest {
protected:
    void SetUp() override
    {
        HotelDbTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function. Without
        // this check the lines below would go on and use a database connection that may not be
        // there.
        if (IsSkipped() || HasFailure())
            return;
        // The report manager is global and outlives a single test. Paper settings it still
        // remembers from an earlier test could change the margins and page counts checked here.
        g_ReportMgr.ForgetMemoryPapers();
        // The date comes from the database connection, not from the local clock, so the seeded
        // stays and the reports go by the same clock.
        today = dmConnect->GetServerTime().date();
    }

    // Sets the state code alone and adds no stay. Seed uses it for the rooms nobody lives in: 3 is
    // repair, 4 own use and 5 waiting for cleaning. The codes 1 (individual) and 2 (team) belong
    // to rooms with a stay, and 0 is an empty room.
    void SetState(const char *room, int state)
    {
        TqvSqlParams p;
        p.Add("r", QString::fromLatin1(room), ftString).Add("s", state, ftInteger);
        Exec("update FangJianSheZhi set RoomState = :s where RoomNum = :r", p);
    }
    // A reservation is kept twice, as a row of its own and as a copy on the room's row, and both
    // are written from the same parameters so that they agree. The level is fixed to B豪华间, so only
    // rooms of that level may be reserved through this helper. The room's state is not touched: a
    // reserved room still counts as empty.
    void Reserve(int number, const char *room, const QString &party, const QDateTime &arrive)
    {
        TqvSqlParams p;
        p.Add("n", number, ftInteger).Add("r", QString::fromLatin1(room), ftString).Add("j", party, ftString);
        p.Add("a", arrive, ftDateTime);
        Exec("insert into YuDingRoom (ydNumber, RoomNum, kfDengJi, JDDX, ArrivedDate, BookStyle) values (:n, :r, "
             "'B豪华间', :j, :a, 1)",
             p);
        Exec(
            "update FangJianSheZhi set ydNumber = :n, BookStyle = 1, ydJDDX = :j, ydArriveDate = :a where RoomNum = :r",
            p);
    }
    // Completes a stay that InsertStay has already written, found by its serial number. The level
    // is the stay's own copy and has to match the room's level.
    void Leave(int djlsh, const char *level, const QDateTime &leave)
    {
        TqvSqlParams p;
        p.Add("d", djlsh, ftInteger).Add("l", QString::fromUtf8(level), ftString).Add("t", leave, ftDateTime);
        Exec("update RuZhuDengJi set kfDengJi = :l, LeaveDate = :t where djlsh = :d", p);
    }

    // The hotel counted by hand:
    //   A标准间  101 empty, 102 individual (leaves today), 103 team (leaves tomorrow), 104 repair,
    //            105 own use, 106 waiting for cleaning
    //   B豪华间  201 empty (reserved, arrives tomorrow), 202 empty (reserved, arrives today),
    //            203 individual (was due yesterday)
    //   C商务套房 301 repair
    void Seed()
    {
        // Six, three and one rooms make the ten on which the occupancy rate is based.
        for (const char *r : {"101", "102", "103", "104", "105", "106"})
            InsertRoom(QString::fromLatin1(r), QStringLiteral("A标准间"), 180);
        for (const char *r : {"201", "202", "203"})
            InsertRoom(QString::fromLatin1(r), QStringLiteral("B豪华间"), 280);
        InsertRoom(QStringLiteral("301"), QStringLiteral("C商务套房"), 580);
        // One row object serves all three stays, so a field that is not set again keeps its value
        // from the stay before.
        StayRow s;
        s.djlsh = 1, s.room = "102", s.jddx = QStringLiteral("B散客"), s.guest = QStringLiteral("王建国");
        s.fangJia = 180;
        InsertStay(s);
        // The price of 180 carries over from stay 1. The team number makes this the one team stay
        // of the hotel.
        s.djlsh = 2, s.room = "103", s.teamId = 7, s.jddx = QStringLiteral("A旅游团"), s.guest = QStringLiteral("李明");
        InsertStay(s);
        // The team number has to go back to 0 here, otherwise 203 would be stored as a room of
        // team 7.
        s.djlsh = 3, s.room = "203", s.teamId = 0, s.jddx = QStringLiteral("C会议"), s.guest = QStringLiteral("赵丽");
        s.fangJia = 280;
        InsertStay(s);
        // Discounts: stay 1 pays 150 of 180, stay 3 200 of 280 by the hour.
        Exec("update RuZhuDengJi set FangJia = 150 where djlsh = 1");
        // The standard price is set along with the price paid, because the discount list prints
        // both. The rent style 1 is the one that prints as 钟点房.
        Exec("update RuZhuDengJi set stdFangJia = 280, FangJia = 200, RentStyle = 1 where djlsh = 3");
        // One stay leaves today, one tomorrow, and one was due yesterday. Only the first may show
        // up in the count of rooms leaving today, so the seed covers both sides of the date check.
        Leave(1, "A标准间", QDateTime(today, QTime(12, 0)));
        Leave(2, "A标准间", QDateTime(today.addDays(1), QTime(12, 0)));
        Leave(3, "B豪华间", QDateTime(today.addDays(-1), QTime(12, 0)));
        TqvSqlParams p;
        p.Add("t", QDateTime(today, QTime(12, 0)), ftDateTime);
        // The leave date is written on the room's row too, with the same noon as in stay 1.
        Exec("update FangJianSheZhi set CurLeaveDate = :t where RoomNum = '102'", p);
        SetState("104", 3);
        SetState("105", 4);
        SetState("106", 5);
        SetState("301", 3);
        // Of the two reservations only this one arrives today, so the arrival count has to be 1
        // although two rooms are reserved.
        Reserve(5, "202", QStringLiteral("海天公司"), QDateTime(today, QTime(18, 0)));
        Reserve(6, "201", QStringLiteral("远方公司"), QDateTime(today.addDays(1), QTime(10, 0)));
    }

    // Exports the report, also renders it to an image, and returns the path of the PDF for the
    // text checks.
    QString Pdf(TqvReport &report, const QString &name)
    {
        const QString file = dir.filePath(name + QStringLiteral(".pdf"));
        ExportReportToPdf(report, file);
        // The image name gets a suffix on the other backend, so the pictures of the two runs do
        // not overwrite each other.
        rpttest::PdfToPng(file, QStringLiteral("rpt-") + name +
                                    (GetParam() == CoreBackend::Sqlite ? QString() : QStringLiteral("-pg")));
        return file;
    }

    QDate today;
    // Holds the exported PDF files and is removed together with the fixture.
    QTemporaryDir dir;
    // Lives as long as the fixture. A test that wants to look at the messages of one step alone
    // opens a second scope of its own.
    rpttest::PromptScope prompts;
};

} // namespace

// The report sits in an inner block because its work table must be checked twice: it exists while
// the report lives and is gone once the report has been destroyed.
TEST_P(RoomReports, RoomStatusReportTotalsLevelsAndRooms)
{
    RPT_REQUIRE_TOOL("pdftotext");
    Seed();
    // Declared outside the block, since the table's name is still needed when the report no longer
    // exists.
    QString work;
    {
        TReportFangTai report;
        EXPECT_EQ(report.ReportTitle, QStringLiteral("房态报表"));
        EXPECT_NEAR(report.page.margins(QPageLayout::Millimeter).bottom(), 12, 0.01);
        work = report.FangJianInfo.StatTableName;
        EXPECT_TRUE(dmConnect->TableExists(work));
        // Counted from the seed: 101, 201 and 202 are empty; 104 and 301 are under repair; 102,
        // 103 and 203 are in house. Three of ten rooms give 30%. Leaving today is 102 alone,
        // arriving today 202 alone.
        const QMap<QString, QString> expected = {
            {"QRLFangJian", "10"}, {"QRLKongFang", "3"},       {"QRLZiYongFang", "1"},   {"QRLWeiXiu", "2"},
            {"QRLWaitClean", "1"}, {"QRLZaiZhu", "3"},         {"QRLSanKe", "2"},        {"QRLTuanDui", "1"},
            {"QRLZhuSuLv", "30%"}, {"qrTodayYdJieZhang", "1"}, {"qrTodayYdArrived", "1"}};
        // The whole map is compared, so a total that is missing or one too many fails as well as a
        // wrong number.
        EXPECT_EQ(report.Totals, expected);

        // Rooms by level, each level in room order, with the state's name, party and reservation.
        const auto rooms = Printed(report, QStringLiteral("QRSubDetail1"));
        // The first value of each detail row is the room number. The others are state, party,
        // leave date, party of the reservation and its arrival, in that order.
        QStringList order;
        for (const QStringList &r : rooms)
            order << r[0];
        EXPECT_EQ(order.join(','), QStringLiteral("101,102,103,104,105,106,201,202,203,301"));
        // Index 1 is room 102. The state is compared through RoomStateName, so the test checks the
        // code behind the name and not its wording.
        EXPECT_EQ(rooms[1][1], RoomStateName(1));
        EXPECT_EQ(rooms[1][2], QStringLiteral("B散客"));
        EXPECT_TRUE(rooms[1][3].contains(today.toString(QStringLiteral("yyyy-MM-dd")))) << rooms[1][3].toStdString();
        EXPECT_EQ(rooms[2][1], RoomStateName(2));
        EXPECT_EQ(rooms[3][1], RoomStateName(3));
        EXPECT_EQ(rooms[4][1], RoomStateName(4));
        EXPECT_EQ(rooms[5][1], RoomStateName(5));
        // Index 7 is room 202, the one reserved for today.
        EXPECT_EQ(rooms[7][4], QStringLiteral("海天公司"));
        EXPECT_TRUE(rooms[7][5].contains(today.toString(QStringLiteral("yyyy-MM-dd"))));

        // The level counts: rooms, in house, individual, team, own use, repair, waiting, empty, leaving,
        // arriving; zero prints empty.
        const auto counts = Printed(report, QStringLiteral("QRSubDetail2"));
        // Stops the test here when a level is missing, because the lines below index into the
        // list.
        ASSERT_EQ(counts.size(), 3u);
        // Ten values: six rooms, two in house, then one each up to the rooms leaving. The comma at
        // the end stands for the tenth, the arrivals, which is zero and prints empty.
        EXPECT_EQ(counts[0].join(','), QStringLiteral("6,2,1,1,1,1,1,1,1,"));
        // The two empty rooms are the reserved ones, and only one of them arrives today. Room 203
        // was due yesterday, so the place for leaving rooms stays empty.
        EXPECT_EQ(counts[1].join(','), QStringLiteral("3,1,1,,,,,2,,1"));
        EXPECT_EQ(counts[2].join(','), QStringLiteral("1,,,,,1,,,,"));
        const auto levels = Printed(report, QStringLiteral("DetailBand1"));
        ASSERT_EQ(levels.size(), 3u);
        EXPECT_EQ(levels[0][0], QStringLiteral("A标准间"));
        EXPECT_EQ(levels[2][0], QStringLiteral("C商务套房"));

        // Extracted PDF text has spaces and line breaks that depend on the layout. They are
        // removed from both the page and the expected text, so a caption and its value can be
        // matched as one run.
        const QString flat = NoSpace(rpttest::PdfText(Pdf(report, QStringLiteral("fangtai"))));
        for (const char *text : {"房态报表页码:1", "查询时间：", "房间数:10", "空房:3", "自用房:1", "维修房:2",
                                 "在住房:3", "散客房:2", "团队房:1", "待清洁:1", "住宿率:30%", "今日预计结帐:1",
                                 "今日预计到达:1", "房间号房态在住对象预计离店预定对象预计抵达", "制表时间:", "制表:"})
            EXPECT_TRUE(flat.contains(NoSpace(QString::fromUtf8(text)))) << text;
        EXPECT_TRUE(flat.indexOf(QStringLiteral("A标准间")) < flat.indexOf(QStringLiteral("B豪华间")));
        EXPECT_TRUE(flat.indexOf(QStringLiteral("B豪华间")) < flat.indexOf(QStringLiteral("C商务套房")));
    }
    EXPECT_FALSE(dmConnect->TableExists(work)); // dropped with the report
}

TEST_P(RoomReports, RoomStatusReportOfAnEmptyOrRoomlessHotel)
{
    // All rooms empty: rooms and empty counted, the rest empty, occupancy 0%.
    for (const char *r : {"101", "102"})
        InsertRoom(QString::fromLatin1(r), QStringLiteral("A标准间"), 180);
    {
        // The block ends this report before the rooms are deleted for the second half of the test.
        TReportFangTai report;
        EXPECT_EQ(report.Totals.value("QRLFangJian"), QStringLiteral("2"));
        EXPECT_EQ(report.Totals.value("QRLKongFang"), QStringLiteral("2"));
        for (const char *l : {"QRLZiYongFang", "QRLWeiXiu", "QRLWaitClean", "QRLZaiZhu", "QRLSanKe", "QRLTuanDui",
                              "qrTodayYdJieZhang", "qrTodayYdArrived"})
            EXPECT_EQ(report.Totals.value(QLatin1String(l)), QString()) << l;
        // Zero rooms in house out of two still is a rate and prints as 0%, unlike the zero counts,
        // which print empty.
        EXPECT_EQ(report.Totals.value("QRLZhuSuLv"), QStringLiteral("0%"));
    }
    // No room at all: the builder tells there are no levels; every total and the rate are empty.
    Exec("delete from FangJianSheZhi");
    // A new scope, so that the message looked for below can only come from the construction of the
    // next report.
    rpttest::PromptScope told;
    TReportFangTai none;
    EXPECT_TRUE(told.prompt->told.contains(QStringLiteral(" 没有设置客房等级")));
    // Without rooms there is nothing to divide by, so the occupancy rate is empty too and not 0%.
    for (const QString &v : none.Totals)
        EXPECT_EQ(v, QString());
    EXPECT_TRUE(Printed(none, QStringLiteral("QRSubDetail1")).empty());
    // A report without any detail row still gives one page.
    EXPECT_EQ(none.PageCount(), 1);
}

TEST_P(RoomReports, EmptyRoomReportListsOnlyEmptyRoomsPerLevel)
{
    RPT_REQUIRE_TOOL("pdftotext");
    Seed();
    TPReportKongFang report;
    EXPECT_EQ(report.ReportTitle, QStringLiteral("空房报表"));
    const auto rooms = Printed(report, QStringLiteral("QRSubDetail1"));
    // Three of the ten rooms have state 0. The two reserved ones are among them, because a
    // reservation leaves the state as it was.
    ASSERT_EQ(rooms.size(), 3u);
    EXPECT_EQ(rooms[0], QStringList({"101", "A标准间", RoomStateName(0)}));
    EXPECT_EQ(rooms[1], QStringList({"201", "B豪华间", RoomStateName(0)}));
    EXPECT_EQ(rooms[2], QStringList({"202", "B豪华间", RoomStateName(0)}));
    // Every level prints, the one without an empty room with an empty count.
    const auto footers = Printed(report, QStringLiteral("GroupFooterBand1"));
    ASSERT_EQ(footers.size(), 3u);
    EXPECT_EQ(footers[0][0], QStringLiteral("1"));
    EXPECT_EQ(footers[1][0], QStringLiteral("2"));
    // C商务套房 has only the room under repair, so no detail row stands above this footer.
    EXPECT_EQ(footers[2][0], QString());
    const QString flat = NoSpace(rpttest::PdfText(Pdf(report, QStringLiteral("kongfang"))));
    for (const char *text : {"空房报表页码:1", "查询时间：", "C商务套房空房数:", "制表:"})
        EXPECT_TRUE(flat.contains(NoSpace(QString::fromUtf8(text)))) << text;
    // The caption belongs to the footer of a level and so appears once for each of the three
    // levels.
    EXPECT_EQ(flat.count(QStringLiteral("空房数:")), 3);
    for (const char *busy : {"102", "103", "104", "105", "106", "203", "301"})
        EXPECT_FALSE(flat.contains(QLatin1String(busy))) << busy;
}

TEST_P(RoomReports, RoomStateStatisticsPerLevelAndSummed)
{
    RPT_REQUIRE_TOOL("pdftotext");
    Seed();
    // A fixed time with seconds, so the stamp printed on the page can be told from the time at
    // which the test runs.
    const QDateTime moment(today, QTime(9, 30, 15));
    TpFangTaiTongJi report(nullptr, moment);
    EXPECT_EQ(report.ReportTitle, QStringLiteral("房态统计表"));
    EXPECT_NEAR(report.page.margins(QPageLayout::Millimeter).bottom(), 15, 0.01);
    const auto rows = Printed(report, QStringLiteral("DetailBand1"));
    ASSERT_EQ(rows.size(), 3u);
    // The same ten counts as in the room-status report, with the level's name in front.
    EXPECT_EQ(rows[0].join(','), QStringLiteral("A标准间,6,2,1,1,1,1,1,1,1,"));
    EXPECT_EQ(rows[1].join(','), QStringLiteral("B豪华间,3,1,1,,,,,2,,1"));
    EXPECT_EQ(rows[2].join(','), QStringLiteral("C商务套房,1,,,,,1,,,,"));
    const auto sums = Printed(report, QStringLiteral("SummaryBand1"));
    ASSERT_EQ(sums.size(), 1u);
    // Each sum adds the three rows above, an empty place counting as zero: rooms 6+3+1 = 10, in
    // house 2+1 = 3, repair 1+1 = 2, empty 1+2 = 3.
    EXPECT_EQ(sums[0].join(','), QStringLiteral("10,3,2,1,1,2,1,3,1,1"));
    const QString flat = NoSpace(rpttest::PdfText(Pdf(report, QStringLiteral("fangtaitongji"))));
    // The pattern has no space between date and time because the page text has lost its spaces as
    // well.
    const QString stamp = moment.toString(QStringLiteral("yyyy-MM-ddHH:mm:ss"));
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("查询时间：") + stamp)));
    EXPECT_TRUE(flat.contains(QStringLiteral("制表时间:") + stamp)); // the moment, not the time of printing
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("客房等级房间数在住房散客房团队房自用房维修房待清洁空房"))));
}

TEST_P(RoomReports, StatisticsPreviewWritesTheServerTimeBack)
{
    Seed();
    // Starts far in the past. If the function did not write the time back, the difference would be
    // years and the check below would fail.
    QDateTime moment(QDate(2000, 1, 1), QTime(0, 0));
    PreviewCloser closer;
    closer.Arm();
    PreviewFangTaiTongJi(nullptr, moment);
    EXPECT_EQ(closer.title, QStringLiteral("房态统计表"));
    // The clock runs on while the preview is open, so a minute's difference in either direction is
    // accepted.
    EXPECT_LE(std::abs(moment.secsTo(dmConnect->GetServerTime())), 60);
}

TEST_P(RoomReports, DiscountListRowsSumsAndEmptyHouse)
{
    RPT_REQUIRE_TOOL("pdftotext");
    Seed();
    {
        TPReportZheKouMingXi report;
        EXPECT_EQ(report.ReportTitle, QStringLiteral("房价折扣明细表"));
        // One row for each stay in house, even for stay 2, which pays the full price and has no
        // discount.
        EXPECT_EQ(report.RowCount, 3);
        const auto rows = Printed(report, QStringLiteral("DetailBand1"));
        ASSERT_EQ(rows.size(), 3u);
        // By reception object: A旅游团 (103), B散客 (102), C会议 (203, hourly).
        EXPECT_EQ(rows[0].mid(0, 2), QStringList({"103", "A标准间"}));
        EXPECT_EQ(rows[1][0], QStringLiteral("102"));
        // Column 3 is the standard price and column 4 the price paid, 180 and 150 for stay 1.
        EXPECT_EQ(rows[1][3], QStringLiteral("￥180.00"));
        EXPECT_EQ(rows[1][4], QStringLiteral("￥150.00"));
        EXPECT_EQ(rows[2][0], QStringLiteral("203"));
        EXPECT_EQ(rows[2][2], QStringLiteral("钟点房"));
        EXPECT_EQ(rows[2][5], QStringLiteral("C会议"));
        const auto summary = Printed(report, QStringLiteral("SummaryBand1"));
        ASSERT_EQ(summary.size(), 1u);
        // Number of rooms, then the two sums: 180+180+280 = 640 at standard price and 150+180+200
        // = 530 as paid.
        EXPECT_EQ(summary[0], QStringList({"3", "￥640.00", "￥530.00"}));
        const QString flat = NoSpace(rpttest::PdfText(Pdf(report, QStringLiteral("zhekou"))));
        for (const char *text :
             {"在住旅客‘房价折扣明细表’页码:1", "查询时间：",
              "房间号客房等级出租方式标准房价房价/天接待对象结帐单位结帐方式", "房间数:3", "￥640.00", "￥530.00"})
            EXPECT_TRUE(flat.contains(NoSpace(QString::fromUtf8(text)))) << text;
    }
    // Nobody in house: the heads print, the summary does not.
    Exec("delete from RuZhuDengJi");
    TPReportZheKouMingXi none;
    EXPECT_TRUE(Printed(none, QStringLiteral("SummaryBand1")).empty());
    const QString flat = NoSpace(rpttest::PdfText(Pdf(none, QStringLiteral("zhekou-empty"))));
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("房间号客房等级出租方式"))));
    // This caption stands in the summary, so its absence shows on the paper what the band check
    // above has shown in the layout.
    EXPECT_FALSE(flat.contains(QStringLiteral("房间数:")));
}

TEST_P(RoomReports, DiscountListRepeatsItsHeadsOnEveryPage)
{
    RPT_REQUIRE_TOOL("pdftotext");
    StayRow s;
    // Eighty stays are more than one page holds. The list is built from the stays, so no rooms are
    // inserted for them.
    for (int i = 1; i <= 80; ++i) {
        s.djlsh = i;
        s.room = QString::number(1000 + i);
        // The number is padded to three digits, so sorting by the reception object as text gives
        // the order of insertion: 002 comes before 010.
        s.jddx = QStringLiteral("单位%1").arg(i, 3, 10, QLatin1Char('0'));
        s.fangJia = 100;
        InsertStay(s);
    }
    TPReportZheKouMingXi report;
    const QString file = Pdf(report, QStringLiteral("zhekou-long"));
    ASSERT_GE(report.PageCount(), 2);
    // PdfText counts pages from 1, like the printed page number, whereas TqvReport::Page is
    // indexed from 0.
    for (int p = 1; p <= report.PageCount(); ++p) {
        const QString flat = NoSpace(rpttest::PdfText(file, p));
        EXPECT_TRUE(flat.contains(QStringLiteral("页码:%1").arg(p))) << p;
        EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("查询时间：")))) << p;
        EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("房间号客房等级出租方式标准房价")))) << p;
    }
    // The sum belongs on the last page: 80 stays at 100 each make 8,000.
    EXPECT_TRUE(NoSpace(rpttest::PdfText(file, report.PageCount())).contains(NoSpace(QStringLiteral("￥8,000.00"))));
}

TEST_P(RoomReports, MainMenuCommandsOpenTheirPreviews)
{
    Seed();
    TqvSubsystemLinks links;
    // Fills the command table, which the loop below then uses by name, the way a menu would.
    InstallReportLinks(links);
    const std::pair<const char *, const char *> commands[] = {{"NFangTaiTongJi", "房态统计表"},
                                                              {"NFangTaiBaoBiao", "房态报表"},
                                                              {"NEmptyRoomReport", "空房报表"},
                                                              {"NRoomZheKouInfo", "房价折扣明细表"}};
    for (const auto &[name, title] : commands) {
        SCOPED_TRACE(name);
        // Must stop the test when a command is missing: value() would return a default-made entry,
        // and that cannot be called.
        ASSERT_TRUE(links.MenuCommands.contains(QLatin1String(name)));
        // A new closer for each command, so a title left from the turn before cannot pass for this
        // one's.
        PreviewCloser closer;
        closer.Arm();
        links.MenuCommands.value(QLatin1String(name))(nullptr);
        EXPECT_EQ(closer.title, QString::fromUtf8(title));
        EXPECT_GE(closer.pages, 1);
    }
    // For this command only its presence is checked. It is not run here.
    EXPECT_TRUE(links.MenuCommands.contains(QStringLiteral("NYingYeReport")));
}

// Sets up the parameterised suite for the database backends that GetParam tells apart. Without it
// the TEST_P bodies above would not run.
VEXO_HOTEL_DB_SUITE(RoomReports);
