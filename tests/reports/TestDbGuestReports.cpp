// The guest file, the room-change list and the lodging and team notices of stays and teams registered
// through the hotel model, rendered to PDF and read back with pdftotext on SQLite and PostgreSQL: the
// guest file of an in-house and a checked-out stay (title, check-out fields, team number, photo), the
// room changes with their sums in the currency format (empty without changes, over several pages with
// many), the lodging notice without the hourly prices, and the team notice with its room counts, its room
// list by level, a dashed line that follows the paper and its remark.
#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "hotel/UGuestInfo.h"
#include "hotel/UHotelEnums.h"
#include "hotel/UHuanFangJiLu.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UDbFormat.h"
#include "reports/UPTuanDuiNotice.h"
#include "reports/UpHuanFangJiLuBiao.h"
#include "reports/UpLvKeInfo.h"
#include "reports/UpZhuSuTongZhiDan.h"
#include "reports/UqvLayoutDevice.h"
#include "reports/UqvReportExport.h"
#include "reports/Uqvreportmgr.h"
#include "tests/reports/ReportStayDbTest.h"
#include "tests/reports/ReportTestSupport.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>

namespace {

// Without white space, full-width forms as their plain forms (as PdfText gives them).
QString CjkNoSpace(QString s)
{
    // Compatibility folding turns "：" into ":" and "￥" into "¥". Expected strings go through this
    // function too, so both sides of a comparison are folded alike and can be written here in
    // either form.
    return s.normalized(QString::NormalizationForm_KC).remove(QRegularExpression(QStringLiteral("\\s")));
}

// Guest and Team write their records through the hotel model, and the tests change or add rows by
// SQL where an exact figure is needed. A report is built once the data is complete, then Render
// makes the PDF and returns its text.
class GuestReports : public ReportStayDbTest {
protected:
    void SetUp() override
    {
        // Leaving the base SetUp by a skip or a fatal failure does not end this function, so the
        // state is checked before the database is touched.
        ReportStayDbTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        SetPolicy();
        // Three levels over four rooms: 301 and 303 share 标准间, so the team notice can be tested
        // with one room of a level still occupied and the other already left. The prices come back
        // in the lodging notice and the room changes.
        InsertRoom("301", QStringLiteral("标准间"), 180);
        InsertRoom("302", QStringLiteral("豪华间"), 380);
        InsertRoom("303", QStringLiteral("标准间"), 180);
        InsertRoom("304", QStringLiteral("单人间"), 120);
    }

    // Renders the report (after its preview handler, as the preview does) and returns the text without
    // white space; the first page goes to $VEXO_GRAB_DIR/<name>-1.png for a look when that folder is named.
    QString Render(TqvReport &report, const QString &name)
    {
        // The handler has to run before the export, since it can still change what is laid out,
        // such as the dashed line of the team notice.
        if (report.OnPreview)
            report.OnPreview(report);
        const QString file = dir.filePath(name + QStringLiteral(".pdf"));
        ExportReportToPdf(report, file);
        // The prefix differs per backend so that the pictures of both runs can lie in one folder.
        rpttest::PdfToPng(file, (GetParam() == CoreBackend::Sqlite ? QStringLiteral("rg-") : QStringLiteral("rg-pg-")) +
                                    name);
        // Kept for tests that read single pages, because the returned text covers the whole
        // document. The next Render replaces it.
        lastFile = file;
        return CjkNoSpace(rpttest::PdfText(file));
    }

    // An individual guest with a full identity in room 301, checked in through the model.
    TRoomOption Guest(int teamId = 0)
    {
        // All fields are filled in before CheckIn, which stores the stay. The returned object
        // carries the number djlsh, by which the reports and the SQL of the tests find the row. A
        // team number of 0 means an individual guest.
        TRoomOption stay = NewStay("301", At("2024-05-01 14:00:00"), teamId);
        TGuestInfo &g = stay.GuestInfo;
        g.LvKeName = QStringLiteral("王小明");
        g.Sex = QStringLiteral("男");
        g.Nation = QStringLiteral("汉族");
        g.LevelOfGuest = QStringLiteral("贵宾");
        g.Nationality = QStringLiteral("中国");
        g.zjMingCheng = QStringLiteral("身份证");
        g.zjNumber = QStringLiteral("110101199001011234");
        g.BirthDay = QStringLiteral("1990-01-01");
        g.zjDept = QStringLiteral("北京市公安局");
        g.NativePlace = QStringLiteral("北京");
        g.gnAddress = QStringLiteral("北京市东城区某街1号");
        g.Occupation = QStringLiteral("工程师");
        g.FromWhere = QStringLiteral("上海");
        g.ToWhere = QStringLiteral("广州");
        g.strMemo = QStringLiteral("需要无烟房，早上七点叫醒。");
        stay.jzDanWei = QStringLiteral("某某公司");
        CheckIn(stay);
        return stay;
    }

    TTuanDuiInfo Team(const QString &name, const QString &memo)
    {
        // The team number is not set here: callers take Tuandui_id from the returned object after
        // Insert. A stay of the team can therefore be made only once this has run.
        TTuanDuiInfo team;
        team.JDDX = name;
        team.jzStyle = QStringLiteral("挂帐");
        team.jzDanWei = QStringLiteral("会务组");
        team.lxRen = QStringLiteral("赵经理");
        team.lxPhone = QStringLiteral("13900000000");
        team.RenShu = 12;
        team.JieDaiRen = QStringLiteral("前台小李");
        team.jzFuZeRen = QStringLiteral("钱会计");
        team.FromWhere = QStringLiteral("南京");
        team.strMemo = memo;
        team.djTime = At("2024-05-01 09:00:00");
        team.LeaveDate = At("2024-05-03 12:00:00");
        // The statement is fetched first, and only the insert itself runs inside the transaction.
        const QString sql = GetTeamInsertSql();
        QvTransaction([&] { team.Insert(sql); });
        return team;
    }

    void SetNotice(const QString &text)
    {
        // To be called before the notice is built, whose NoticeText is ready after construction.
        // An empty text stands for a hotel without a notice.
        TCommonOption option;
        option.LvkeNotice = text;
        option.Save();
    }

    QTemporaryDir dir;
    // Points into dir, so it is valid no longer than the fixture.
    QString lastFile;
};

// Grouped thousands, two decimals and no currency sign: 1234.5 becomes 1,234.50. The expected sums
// of the room-change list are built with it.
QString PlainMoney(double v)
{
    return dbfmt::FormatFloat(QStringLiteral("#,##0.00"), v);
}

} // namespace

// ---- guest file ----

TEST_P(GuestReports, TheGuestFileOfAnInHouseAndOfACheckedOutStay)
{
    RPT_REQUIRE_TOOL("pdftotext");
    TRoomOption stay = Guest();
    // A check-out time and clerk on the in-house row are not printed.
    TqvSqlParams p;
    // The two columns are written by SQL because the row has to stay in the in-house table
    // although it holds check-out data.
    p.Add("t", At("2024-05-02 10:00:00"), ftDateTime).Add("d", stay.djlsh, ftInteger);
    Exec("update RuZhuDengJi set jzTime = :t, jzYuan = '夜班' where djlsh = :d", p);

    // The last argument selects the source: 0 reads the in-house stays, 1 the checked-out ones.
    // The same number is used with both below, before and after the check-out.
    TPLvKeInfo inHouse(nullptr, stay.djlsh, 0);
    EXPECT_EQ(inHouse.ReportTitle, QStringLiteral("旅客资料"));
    // The title ends in a blank. That shows only here, since the PDF text is compared without
    // white space.
    EXPECT_EQ(inHouse.TitleText, QStringLiteral("在住旅客资料 "));
    EXPECT_EQ(inHouse.Value("jzTime"), QString());
    EXPECT_EQ(inHouse.Value("jzYuan"), QString());
    const QString flat = Render(inHouse, QStringLiteral("lvkeinfo-zz"));
    for (const char *text : {"在住旅客资料",
                             "No:",
                             "房间号:301",
                             "接待对象:散客",
                             "姓名:王小明",
                             "民族:汉族",
                             "性别:男",
                             "旅客级别:贵宾",
                             "国籍:中国",
                             "证件号码:110101199001011234",
                             "出生日期:1990-01-01",
                             "发证机关:北京市公安局",
                             "籍贯:北京",
                             "单位或住址:北京市东城区某街1号",
                             "职业:工程师",
                             "何处来:上海",
                             "前往地点:广州",
                             "结帐单位:某某公司",
                             "结帐方式:现金",
                             "登记时间:2024-05-0114:00:00",
                             "登记员:系统管理员",
                             "需要无烟房，早上七点叫醒。",
                             "制表时间:",
                             "制表:"})
        EXPECT_TRUE(flat.contains(CjkNoSpace(QString::fromUtf8(text)))) << text << "\n" << flat.toStdString();
    EXPECT_TRUE(flat.contains(QString::number(stay.djlsh)));
    EXPECT_FALSE(flat.contains(QStringLiteral("夜班")));
    // Written without the blank between date and time, as the flattened text would hold it; with
    // the blank the check could not fail.
    EXPECT_FALSE(flat.contains(QStringLiteral("2024-05-0210:00:00")));
    // An individual guest: no team caption, no number.
    EXPECT_FALSE(flat.contains(QStringLiteral("团队编号")));
    EXPECT_EQ(inHouse.PageCount(), 1);

    // Checked out: the other title, and the check-out time and clerk.
    stay.CalcCharges(true, At("2024-05-02 11:00:00"));
    // The clerk is set before CheckOut, so that it is stored with the checked-out stay. The time
    // expected below is the 11:00 given to CalcCharges, not the 10:00 written into the in-house
    // row earlier.
    stay.jzYuan = QStringLiteral("收银员");
    stay.CheckOut();
    TPLvKeInfo out(nullptr, stay.djlsh, 1);
    EXPECT_EQ(out.TitleText, QStringLiteral("结帐旅客资料 "));
    const QString outFlat = Render(out, QStringLiteral("lvkeinfo-jz"));
    EXPECT_TRUE(outFlat.contains(CjkNoSpace(QStringLiteral("结帐旅客资料"))));
    EXPECT_TRUE(outFlat.contains(CjkNoSpace(QStringLiteral("结帐时间:2024-05-02 11:00:00"))));
    EXPECT_TRUE(outFlat.contains(CjkNoSpace(QStringLiteral("结帐员:收银员"))));
    EXPECT_TRUE(outFlat.contains(CjkNoSpace(QStringLiteral("姓名:王小明"))));

    // Gone from the in-house table: the in-house file has empty fields but still prints its page.
    TPLvKeInfo gone(nullptr, stay.djlsh, 0);
    // A number that finds no row is not an error: the caption 姓名: prints with nothing behind it,
    // and the report still has its single page.
    const QString goneFlat = Render(gone, QStringLiteral("lvkeinfo-none"));
    EXPECT_TRUE(goneFlat.contains(CjkNoSpace(QStringLiteral("姓名:"))));
    EXPECT_FALSE(goneFlat.contains(QStringLiteral("王小明")));
    EXPECT_EQ(gone.PageCount(), 1);
}

TEST_P(GuestReports, ATeamGuestsFileShowsTheTeamNumber)
{
    RPT_REQUIRE_TOOL("pdftotext");
    // The team comes first because the guest's stay needs the number it was given on insertion.
    const TTuanDuiInfo team = Team(QStringLiteral("春季会议团"), QString());
    // The same guest as in the test before, apart from the team number, so the caption 团队编号
    // depends on that number alone.
    const TRoomOption stay = Guest(team.Tuandui_id);
    TPLvKeInfo file(nullptr, stay.djlsh, 0);
    const QString flat = Render(file, QStringLiteral("lvkeinfo-team"));
    EXPECT_TRUE(flat.contains(QStringLiteral("团队编号:%1").arg(team.Tuandui_id))) << flat.toStdString();
}

TEST_P(GuestReports, TheGuestFileShowsTheStoredPhotoOrAWhiteBox)
{
    const TRoomOption stay = Guest();
    TPLvKeInfo blank(nullptr, stay.djlsh, 0);
    ASSERT_FALSE(blank.Photo.isNull());
    // Without a stored photo the report still holds an image, and its centre must be white rather
    // than unpainted.
    EXPECT_EQ(blank.Photo.pixelColor(blank.Photo.width() / 2, blank.Photo.height() / 2), QColor(Qt::white));
    // Asked at the photo box's size (109.3 × 76.2 mm at screen resolution).
    EXPECT_NEAR(blank.Photo.width(), 413, 1);
    // At 96 dots per inch, 76.2 mm is exactly three inches, thus 288 pixels, and 109.3 / 25.4 × 96
    // gives 413.1. The tolerance of one pixel covers the rounding.
    EXPECT_NEAR(blank.Photo.height(), 288, 1);

    // One plain red over the whole picture makes the sampled point uncritical. The colour checks
    // use limits instead of equality, so small shifts from storing and scaling do not matter.
    QImage face(200, 240, QImage::Format_RGB32);
    face.fill(QColor(200, 30, 30));
    TLvKePhoto photo;
    ASSERT_TRUE(photo.SaveGraphic(stay.djlsh, face, 95));
    // A new report is built because the photo is available from construction on; the blank one
    // made earlier would not show it.
    TPLvKeInfo withPhoto(nullptr, stay.djlsh, 0);
    const QColor c = withPhoto.Photo.pixelColor(withPhoto.Photo.width() / 2, withPhoto.Photo.height() / 2);
    EXPECT_GT(c.red(), 150);
    EXPECT_LT(c.green(), 80);
    // And the page shows it: the middle of the photo box is red on the printed page.
    withPhoto.LayoutAll();
    // An A4 page at four pixels per millimetre, 840 by 1188. The same 4 is passed to DrawPage, so
    // millimetres times four give the pixel.
    QImage page(210 * 4, 297 * 4, QImage::Format_RGB32);
    // A new QImage has undefined contents, so the paper is painted white first.
    page.fill(Qt::white);
    QPainter painter(&page);
    withPhoto.DrawPage(0, painter, 4);
    // Painting is finished before pixels are read back from the image.
    painter.end();
    // Across: 10 mm margin, 1 mm to the box and half its width of 109.3 mm make 65.65 mm, which is
    // pixel 262. Down: 60 mm is pixel 240, a height that lies inside the box.
    const QColor printed = page.pixelColor(static_cast<int>((10 + 1 + 109.3 / 2) * 4), static_cast<int>(60 * 4));
    EXPECT_GT(printed.red(), 150);
    EXPECT_LT(printed.green(), 80);
}

// ---- room-change list ----

TEST_P(GuestReports, TheRoomChangeListHoldsEveryChangeAndTheSums)
{
    RPT_REQUIRE_TOOL("pdftotext");
    TRoomOption stay = Guest();
    // One move through the model, then two with known figures.
    InsertCall("gnhd", "301", At("2024-05-01 20:00:00"), 12.5);
    // The call of 12.50 was made from room 301 before this move, so the first change has to carry
    // it as its telephone charge.
    ChangeStayRoom(stay, QStringLiteral("302"), 380, At("2024-05-02 15:00:00"), QStringLiteral("系统管理员"), 0);
    // 1234.50 is no multiple of the daily price. It can be recognised on the page and also shows
    // the thousands separator.
    InsertRoomChange(stay.djlsh, QStringLiteral("302"), At("2024-05-02 15:00:00"), At("2024-05-03 15:00:00"), 1, 380,
                     1234.5, QStringLiteral("303"));
    InsertRoomChange(stay.djlsh, QStringLiteral("303"), At("2024-05-03 15:00:00"), At("2024-05-04 15:00:00"), 1, 180,
                     180, QStringLiteral("304"));
    TqvSqlParams key;
    key.Add("d", stay.djlsh, ftInteger);
    // The sums are read from the table and not written out, because the lodging charge of the
    // first change is worked out by the model.
    const double zs = Float("select sum(ZhuSuFei) from HuanFangJiLu where RegNumber = :d", key);
    const double dh = Float("select sum(DianHuaFei) from HuanFangJiLu where RegNumber = :d", key);
    const double hf = Float("select sum(HuanFangFei) from HuanFangJiLu where RegNumber = :d", key);
    ASSERT_NEAR(dh, 12.5, 0.001);
    // The two inserted changes make up 1234.50 + 180.00 = 1414.50, so anything above that is the
    // lodging charged by the model's own move.
    ASSERT_GT(zs, 1414.5);

    TRoomOption shown;
    // The report gets the stay as the in-house table holds it after the move, not the object the
    // test has been working with.
    shown.LoadByDjlsh(stay.djlsh, "RuZhuDengJi");
    TpHuanFangJiLuBiao list(nullptr, shown);
    EXPECT_EQ(list.ReportTitle, QStringLiteral("换房记录表"));
    // The report keeps its sums as finished texts, so they are compared in print format and not as
    // numbers.
    EXPECT_EQ(list.SumZhuSuFei, PlainMoney(zs));
    EXPECT_EQ(list.SumDianHuaFei, PlainMoney(dh));
    EXPECT_EQ(list.SumHuanFangFei, PlainMoney(hf));
    const QString flat = Render(list, QStringLiteral("huanfang"));
    for (const char *text :
         {"换房记录表",         "页码:1",     "接待对象:散客", "旅客姓名:王小明", "原房间",
          "登记时间",           "换房时间",   "新房间",        "换房操作员",      "原房价",
          "住宿天数",           "本次住宿费", "本次电话费",    "本次换房费",      "2024-05-0114:00:00",
          "2024-05-0215:00:00", "380.00",     "1,234.50",      "12.50",           "制表时间:"})
        EXPECT_TRUE(flat.contains(CjkNoSpace(QString::fromUtf8(text)))) << text;
    EXPECT_TRUE(flat.contains(QStringLiteral("流水号:%1").arg(stay.djlsh)));
    EXPECT_TRUE(flat.contains(PlainMoney(zs)) && flat.contains(PlainMoney(hf))) << flat.toStdString();
    // The data-set layer's currency format, not the stay columns' "￥" mask.
    EXPECT_FALSE(flat.contains(QStringLiteral("￥")));
    // Folding turns "￥" into this sign, so this is the form a currency mask would leave in the
    // flattened text.
    EXPECT_FALSE(flat.contains(QStringLiteral("¥")));
    // One change made by the model and two inserted.
    EXPECT_EQ(list.DetailCount(), 3);
}

TEST_P(GuestReports, AStayWithoutRoomChangesPrintsTheHeadsAndEmptySums)
{
    RPT_REQUIRE_TOOL("pdftotext");
    const TRoomOption stay = Guest();
    TpHuanFangJiLuBiao list(nullptr, stay);
    // Without changes there is no sum at all: the text is empty and not 0.00, and 0.00 is also
    // looked for on the page below.
    EXPECT_EQ(list.SumZhuSuFei, QString());
    EXPECT_EQ(list.SumDianHuaFei, QString());
    EXPECT_EQ(list.SumHuanFangFei, QString());
    const QString flat = Render(list, QStringLiteral("huanfang-none"));
    EXPECT_TRUE(flat.contains(QStringLiteral("换房记录表")));
    EXPECT_TRUE(flat.contains(QStringLiteral("旅客姓名:王小明")));
    // 原房间 is printed with each change and is not part of the page head, so it must be missing
    // while the title and the guest's name are there.
    EXPECT_FALSE(flat.contains(QStringLiteral("原房间")));
    EXPECT_FALSE(flat.contains(QStringLiteral("0.00")));
    EXPECT_EQ(list.DetailCount(), 0);
    EXPECT_EQ(list.PageCount(), 1);
}

TEST_P(GuestReports, ManyRoomChangesGoOverPagesWithTheStayOnEachAndTheSumsAtTheEnd)
{
    RPT_REQUIRE_TOOL("pdftotext");
    const TRoomOption stay = Guest();
    // The changes form a chain, 600 to 601, 601 to 602 and so on up to 609, one day each, with
    // charges from 100 to 108.
    for (int i = 0; i < 9; ++i)
        InsertRoomChange(stay.djlsh, QStringLiteral("6%1").arg(i, 2, 10, QLatin1Char('0')),
                         At("2024-05-01 14:00:00").addDays(i), At("2024-05-02 14:00:00").addDays(i), 1, 100, 100 + i,
                         QStringLiteral("6%1").arg(i + 1, 2, 10, QLatin1Char('0')));
    TpHuanFangJiLuBiao list(nullptr, stay);
    Render(list, QStringLiteral("huanfang-long"));
    ASSERT_GE(list.PageCount(), 3);
    EXPECT_EQ(list.DetailCount(), 9);
    // Nine times 100 plus 0 + 1 + … + 8 = 36 gives 936.00.
    const QString total = PlainMoney(9 * 100 + 36);
    EXPECT_EQ(list.SumHuanFangFei, total);
    for (int p = 1; p <= list.PageCount(); ++p) {
        const QString page = CjkNoSpace(rpttest::PdfText(lastFile, p));
        EXPECT_TRUE(page.contains(QStringLiteral("页码:%1").arg(p))) << p;
        EXPECT_TRUE(page.contains(QStringLiteral("流水号:%1").arg(stay.djlsh))) << p;
        EXPECT_TRUE(page.contains(QStringLiteral("制表时间:"))) << p;
        // Comparing the two conditions tests both directions: the last page must show the sum, and
        // every page before it must not.
        EXPECT_EQ(page.contains(total), p == list.PageCount()) << p;
    }
    // The room numbers, counted without the print time of each page (whose digits may hold them too).
    QString all = CjkNoSpace(rpttest::PdfText(lastFile));
    // With the blank removed, the sixth of a month at seven o'clock reads 0607 and would count as
    // room 607. The pattern takes the caption and the digits, colons and hyphens behind it.
    all.remove(QRegularExpression(QStringLiteral("制表时间:[0-9: -]*")));
    // Rooms 601 to 608 appear twice, as the new room of one change and the old room of the next.
    // The ends of the chain, 600 and 609, appear once.
    for (int i = 0; i <= 9; ++i)
        EXPECT_EQ(all.count(QStringLiteral("6%1").arg(i, 2, 10, QLatin1Char('0'))), i == 0 || i == 9 ? 1 : 2) << i;
}

// ---- lodging notice ----

TEST_P(GuestReports, TheLodgingNoticeOfAStayWithTheHotelsNotice)
{
    RPT_REQUIRE_TOOL("pdftotext");
    // Two lines with a Windows line break. Each is looked for by itself below, so neither may be
    // lost at the break.
    SetNotice(QStringLiteral("1. 退房时间为中午十二点。\r\n2. 贵重物品请寄存前台。"));
    const TRoomOption stay = Guest();
    TpZhuSuTongZhiDan notice(nullptr, stay);
    EXPECT_EQ(notice.ReportTitle, QStringLiteral("住宿通知单"));
    // The notice is a slip 120 mm high, set by the report itself; no paper has been saved for its
    // title in this test.
    EXPECT_NEAR(notice.page.pageSize().size(QPageSize::Millimeter).height(), 120, 0.01);
    // Caption and value are expected side by side, as in 安排房间301标准间 with the room and its level.
    // The stay has no reduced price, so the standard and the preferential price are both 180.00.
    const QString flat = Render(notice, QStringLiteral("zhusu"));
    for (const char *text : {"住宿通知单",
                             "NO:",
                             "安排房间301标准间",
                             "入住时间2024-05-0114:00:00",
                             "接待对象散客",
                             "出租方式",
                             "标准房价￥180.00",
                             "优惠房价￥180.00",
                             "姓名王小明",
                             "旅客类别",
                             "证件名称身份证",
                             "结帐单位某某公司",
                             "证件号码110101199001011234",
                             "结帐方式现金",
                             "备注需要无烟房，早上七点叫醒。",
                             "1.退房时间为中午十二点。",
                             "2.贵重物品请寄存前台。",
                             "旅客签名：",
                             "登记员:系统管理员",
                             "制表时间:"})
        EXPECT_TRUE(flat.contains(CjkNoSpace(QString::fromUtf8(text)))) << text << "\n" << flat.toStdString();
    EXPECT_TRUE(flat.contains(QString::number(stay.djlsh)));
    // The report's heading must come first in the text, the hotel's name directly before the title
    // once white space is gone.
    EXPECT_TRUE(flat.startsWith(CjkNoSpace(dmConnect->GetClientName() + QStringLiteral(" 住宿通知单"))))
        << flat.toStdString();
    // This stay is let by the day, so the hourly price has no place on it.
    EXPECT_FALSE(flat.contains(QStringLiteral("钟点房价")));
}

TEST_P(GuestReports, AnHourlyStayWithoutRemarkOrNoticeNeverPrintsTheHourlyPrices)
{
    RPT_REQUIRE_TOOL("pdftotext");
    // Clears the notice, so that the empty NoticeText below comes from a hotel without one.
    SetNotice(QString());
    TRoomOption stay = NewStay("302", At("2024-05-01 14:00:00"));
    // The rent style and the emptied remark are set before CheckIn, so the stored stay has them as
    // well.
    stay.RentStyle = 1;
    stay.GuestInfo.strMemo.clear();
    CheckIn(stay);
    TpZhuSuTongZhiDan notice(nullptr, stay);
    EXPECT_EQ(notice.NoticeText, QString());
    EXPECT_EQ(notice.MemoText, QString());
    const QString flat = Render(notice, QStringLiteral("zhusu-hour"));
    EXPECT_TRUE(flat.contains(QStringLiteral("安排房间302豪华间")));
    // The caption of the remark stays on the slip even when there is no remark.
    EXPECT_TRUE(flat.contains(QStringLiteral("备注")));
    for (const char *text : {"钟点房价", "时长限制", "首段时长", "首段后房价"})
        EXPECT_FALSE(flat.contains(QString::fromUtf8(text))) << text;
    EXPECT_EQ(notice.PageCount(), 1);
}

TEST_P(GuestReports, WithoutAnOrganisationNameTheTitlesBeginWithThePlaceholder)
{
    Exec("delete from SoftClient");
    // Read after the delete, so this is the text used when no organisation is on record.
    const QString name = dmConnect->GetClientName();
    // With an empty name the comparisons below would hold for a title without any placeholder, so
    // the test stops here in that case.
    ASSERT_FALSE(name.isEmpty());
    const TRoomOption stay = Guest();
    TpZhuSuTongZhiDan notice(nullptr, stay);
    // The lodging notice puts a blank between name and title and the team notice does not. Both
    // titles are compared as the reports hold them, where white space still counts.
    EXPECT_EQ(notice.TitleText, name + QStringLiteral(" 住宿通知单"));
    TTuanDuiInfo team = Team(QStringLiteral("无名团"), QString());
    TPTuanDuiNotice teamNotice(nullptr, team);
    EXPECT_EQ(teamNotice.TitleText, name + QStringLiteral("团队通知单"));
}

// ---- team notice ----

TEST_P(GuestReports, TheTeamNoticeCountsTheRoomsAndListsThemByLevel)
{
    RPT_REQUIRE_TOOL("pdftotext");
    TTuanDuiInfo team = Team(QStringLiteral("春季订货会"), QStringLiteral("会务组统一结帐。\n早餐七点。"));
    // The rooms are checked in out of numerical order, and the expected list is built from the
    // levels and not from the order of arrival.
    for (const char *room : {"302", "301", "304"}) {
        TRoomOption stay = NewStay(QString::fromLatin1(room), At("2024-05-01 14:00:00"), team.Tuandui_id);
        stay.JDDX = team.JDDX;
        CheckIn(stay);
    }
    // Room 303 has left already.
    TRoomOption left = NewStay("303", At("2024-05-01 14:00:00"), team.Tuandui_id);
    left.JDDX = team.JDDX;
    CheckIn(left);
    left.CalcCharges(true, At("2024-05-02 10:00:00"));
    left.CheckOut();
    TPTuanDuiNotice notice(nullptr, team);
    EXPECT_EQ(notice.ReportTitle, QStringLiteral("团队通知单"));
    const QString flat = Render(notice, QStringLiteral("tuandui"));
    // Four rooms in all are the three in the house and the one checked out. The texts are compared
    // after Render, which has run the preview handler.
    EXPECT_EQ(notice.RoomCntText, QStringLiteral("4"));
    EXPECT_EQ(notice.JzCntText, QStringLiteral("1"));
    EXPECT_EQ(notice.ZzCntText, QStringLiteral("3"));
    // The in-house rooms by level as the database orders the levels; the checked-out room is not listed.
    ASSERT_GE(notice.MemoLines.size(), 4);
    // How Chinese level names sort depends on the database's collation, so the order is asked from
    // the backend under test and not fixed here.
    QStringList levels;
    {
        TqvSqlParams p;
        p.Add("t", team.Tuandui_id, ftInteger);
        TADOQuery q(dmConnect->ADOConnection.get());
        q.SQL.SetText(
            QStringLiteral("select distinct kfDengJi from RuZhuDengJi where Tuandui_id = :t order by kfDengJi"));
        q.Parameters.ParamByName(QStringLiteral("t"))->Value = team.Tuandui_id;
        q.Open();
        // The blanks are trimmed because each level is compared with a plain literal below.
        for (q.First(); !q.Eof(); q.Next())
            levels << q.Fields()[0]->AsString().trimmed();
        q.Close();
    }
    // Each of the three levels has exactly one room in the house, so every level contributes one
    // entry.
    ASSERT_EQ(levels.size(), 3);
    // The two arrays belong together by index: room 301 is a 标准间, 302 a 豪华间 and 304 a 单人间.
    const QString roomOf[] = {QStringLiteral("301"), QStringLiteral("302"), QStringLiteral("304")};
    const QString levelOf[] = {QStringLiteral("标准间"), QStringLiteral("豪华间"), QStringLiteral("单人间")};
    // Each entry has the form 301(标准间) followed by a semicolon and a blank. The last one has them
    // too, so the expected line ends in a blank.
    QString expected = QStringLiteral("房间列表：");
    for (const QString &level : levels)
        for (int i = 0; i < 3; ++i)
            if (levelOf[i] == level)
                expected += roomOf[i] + QStringLiteral("(") + level + QStringLiteral("); ");
    EXPECT_EQ(notice.MemoLines[0], expected);
    EXPECT_TRUE(flat.contains(CjkNoSpace(expected))) << flat.toStdString();
    // The bracket makes this an entry of the list; the bare digits 303 could also turn up in a
    // number or a time.
    EXPECT_FALSE(flat.contains(QStringLiteral("303(")));
    // Index 0 is the room list and index 1 the dashed line, so the remark starts at 2. Its line
    // break splits it into separate memo lines.
    EXPECT_EQ(notice.MemoLines[2], QStringLiteral("会务组统一结帐。"));
    EXPECT_EQ(notice.MemoLines[3], QStringLiteral("早餐七点。"));
    for (const char *text : {"团队通知单",
                             "团队编号:",
                             "接待对象春季订货会",
                             "登记时间2024-05-0109:00:00",
                             "预计离店2024-05-0312:00:00",
                             "房间数4",
                             "已结帐数1",
                             "未结帐数3",
                             "联系人赵经理",
                             "电话号码13900000000",
                             "何处来南京",
                             "人数12",
                             "结帐单位会务组",
                             "总台接待前台小李",
                             "结帐方式挂帐",
                             "团队结帐人钱会计",
                             "会务组统一结帐。",
                             "早餐七点。",
                             "团队负责人或结帐人签名:",
                             "制表:",
                             "制表时间:"})
        EXPECT_TRUE(flat.contains(CjkNoSpace(QString::fromUtf8(text)))) << text << "\n" << flat.toStdString();
    EXPECT_TRUE(flat.contains(QStringLiteral("团队编号:%1").arg(team.Tuandui_id)));
    EXPECT_TRUE(flat.contains(QStringLiteral("制表:") + g_LoginUser.GetOperatorIdOrName()));
}

TEST_P(GuestReports, ATeamWithoutRoomsHasAnEmptyListAndEmptyCounts)
{
    RPT_REQUIRE_TOOL("pdftotext");
    TTuanDuiInfo team = Team(QStringLiteral("空团"), QString());
    TPTuanDuiNotice notice(nullptr, team);
    const QString flat = Render(notice, QStringLiteral("tuandui-empty"));
    // A team without rooms gets blank counts and not zeros.
    EXPECT_EQ(notice.RoomCntText, QString());
    EXPECT_EQ(notice.JzCntText, QString());
    EXPECT_EQ(notice.ZzCntText, QString());
    ASSERT_FALSE(notice.MemoLines.isEmpty());
    EXPECT_EQ(notice.MemoLines[0], QStringLiteral("房间列表："));
    // With the counts blank the three captions follow each other directly; a printed 0 would come
    // between them.
    EXPECT_TRUE(flat.contains(QStringLiteral("房间数已结帐数未结帐数"))) << flat.toStdString();
}

TEST_P(GuestReports, TheTeamNoticesDashedLineFollowsThePaperWidth)
{
    TTuanDuiInfo team = Team(QStringLiteral("宽纸团"), QString());
    TPTuanDuiNotice narrow(nullptr, team);
    // The handler is called directly, since the test needs the dashed line for the current paper
    // but no PDF.
    narrow.OnPreview(narrow);
    ASSERT_GE(narrow.MemoLines.size(), 2);
    const int dashes = narrow.MemoLines[1].size();
    EXPECT_GT(dashes, 10);
    EXPECT_EQ(narrow.MemoLines[1], QString(dashes, QLatin1Char('-')));
    // As long as the memo is wide: it fills the line and does not wrap.
    QFont memoFont(QStringLiteral("宋体"));
    // The font has to be the memo's own, measured on the report's layout device, or the width of a
    // dash would not match the line being checked.
    memoFont.setPointSizeF(10);
    const QFontMetricsF dash(memoFont, RptLayoutDevice());
    // Dividing by ten gives millimetres, and 190 mm is the A4 width of 210 less 20 for the
    // margins. This number of dashes must fit while one more must not, so the line is exactly as
    // long as it can be.
    EXPECT_LE(dashes * dash.horizontalAdvance(QLatin1Char('-')) / 10.0, 190.0);
    EXPECT_GT((dashes + 1) * dash.horizontalAdvance(QLatin1Char('-')) / 10.0, 190.0);

    // A wider paper saved for the title: more dashes, in proportion to the memo's width.
    g_ReportMgr.paper.width = 297;
    // Saved under the title of the team notice just built, whose paper is the current one; the
    // report made next picks it up.
    g_ReportMgr.SavePaper(QMargins());
    TPTuanDuiNotice wide(nullptr, team);
    wide.OnPreview(wide);
    const int wideDashes = wide.MemoLines[1].size();
    // The usable width grows from 190 to 277 mm, a factor of about 1.46. The tolerance covers the
    // rounding to whole dashes on both papers.
    EXPECT_NEAR(static_cast<double>(wideDashes) / dashes, (297.0 - 20) / (210.0 - 20), 0.05);
}

// Tests written with TEST_P run only once their suite is instantiated, so this line has to stay
// with the fixture's name.
VEXO_HOTEL_DB_SUITE(GuestReports);
