// The in-house guest lists over the hotel module's in-house stays as the desk opens them: one card per stay
// with the stay's display texts, in the data set's order, the data set left where it was; the overseas
// Chinese and foreign lists with their own cards, titles and paper keys; an empty set prints the heads
// without cards; a long list repeats its header and footer on every page; the general list keeps one
// paper per title.
#include "hotel/Udmtolq.h"
#include "platform/db/UADODataSet.h"
#include "reports/UpGuoNeiLvKeXinXi.h"
#include "reports/UpHuaQiaoXinXi.h"
#include "reports/UpWaiGuoLvKeXinXi.h"
#include "reports/UqvReportExport.h"
#include "reports/Uqvreportmgr.h"
#include "tests/reports/ReportStayDbTest.h"
#include "tests/reports/ReportTestSupport.h"

#include <QRegularExpression>

namespace {

using rpttest::NoSpace;

// Every printed text of a laid-out report in print order (what the PDF holds; pdftotext loses the digits of
// runs that mix Latin letters and digits, so those values are checked here).
QString LaidOutText(TqvReport &report)
{
    // The layout has to exist before the pages can be walked. Texts marked hidden are skipped, so
    // a value the report suppresses does not count as printed. White space goes at the end, which
    // lets an expected string run caption and value together across neighbouring items.
    report.LayoutAll();
    QString all;
    for (int p = 0; p < report.PageCount(); ++p)
        for (const TqvPlacedBand &b : report.Page(p).bands)
            for (size_t i = 0; i < b.texts.size(); ++i)
                if (!b.hidden[i])
                    all += b.texts[i];
    return NoSpace(all);
}

// A test seeds stays, opens them with OpenStays, turns the data set into rows with RptDisplayRows
// and hands those to a report, which Pdf then renders. The data set is the hotel module's single
// stay query, so each OpenStays call replaces what the call before it had opened.
class GuestLists : public ReportStayDbTest {
protected:
    // Three in-house guests: a domestic one (102), an overseas Chinese (201) and a foreigner (301).
    void SeedGuests()
    {
        for (const char *r : {"102", "201", "301"})
            InsertRoom(QString::fromLatin1(r));
        // One row object serves all three stays, so a field once set carries over to the next
        // insert. The party is set last for that reason: stays 1 and 2 keep the default, which
        // prints as 散客, and just stay 3 gets 海天公司.
        StayRow s;
        s.djlsh = 1, s.room = QStringLiteral("102"), s.guest = QStringLiteral("王建国");
        InsertStay(s);
        s.djlsh = 2, s.room = QStringLiteral("201"), s.guest = QStringLiteral("陈志明");
        InsertStay(s);
        s.djlsh = 3, s.room = QStringLiteral("301"), s.guest = QStringLiteral("John Smith"),
        s.jddx = QStringLiteral("海天公司");
        InsertStay(s);
        // GuestKind 0, 1 and 2 are the values OpenStays filters by. The two people here must print
        // as 2, against the zero of the next guest.
        Exec("update RuZhuDengJi set GuestKind = 0, Sex = '男', zjMingCheng = '身份证', zjNumber = "
             "'330102198001011234', Nationality = '中国', zsRenShu = 2 where djlsh = 1");
        // The zero in zsRenShu is deliberate: the general list has to leave the number blank for
        // this guest.
        Exec("update RuZhuDengJi set GuestKind = 1, Sex = '男', NativePlace = '广东台山', Address = "
             "'香港九龙弥敦道88号', "
             "zjMingCheng = '回乡证', zjNumber = 'H12345678', BirthDay = '1975-06-01', VisaTypeAndPeriod = "
             "'2030-01-01', rjDiDian = '罗湖', rjShiJian = '2024-02-28', ToWhere = '广州', Occupation = '商人', "
             "zsRenShu = 0 where djlsh = 2");
        // The passport number and address mix Latin letters and digits, so they are looked for in
        // the laid-out text and not in the PDF.
        Exec("update RuZhuDengJi set GuestKind = 2, Sex = 'M', Nationality = 'USA', Address = '12 Main St, Boston', "
             "zjMingCheng = 'Passport', zjNumber = 'P9876543', VisaTypeAndPeriod = 'L 2024-06-30', ResidencePermit "
             "= '2024-12-31', BirthDay = '1970-01-02', ObjectOfStay = '商务' where djlsh = 3");
    }

    // The desk's stay query: all stays, or one guest kind, in room order.
    TADOQuery *OpenStays(int kind = -1)
    {
        // The query remains the module's; callers get a plain pointer and must not delete it. It
        // is closed before its text changes, because an earlier call in the same test may have
        // left it open.
        TADOQuery *q = hotelModule->tbzhusudengji.get();
        q->Close();
        q->SQL.SetText(kind < 0 ? QStringLiteral("select * from RuZhuDengJi order by RoomNum ")
                                : QStringLiteral(" select * from RuZhuDengJi where GuestKind = :k order by RoomNum"));
        // The parameter k exists in the filtered statement alone. Kind 0 is a real filter, which
        // is why "all stays" is -1 and the test is for zero or more.
        if (kind >= 0)
            q->Parameters.ParamByName(QStringLiteral("k"))->SetAsInteger(kind);
        q->Open();
        return q;
    }

    QString Pdf(TqvReport &report, const QString &name)
    {
        // Returns the path of the PDF so that a test can read it whole or page by page. The
        // picture's name gets "-pg" on PostgreSQL, which keeps the two backends from overwriting
        // each other's images.
        const QString file = dir.filePath(name + QStringLiteral(".pdf"));
        ExportReportToPdf(report, file);
        rpttest::PdfToPng(file, QStringLiteral("rpt-") + name +
                                    (GetParam() == CoreBackend::Sqlite ? QString() : QStringLiteral("-pg")));
        return file;
    }
    // Removed together with the PDFs in it when the fixture is destroyed, so a path from Pdf is
    // good within its own test only.
    QTemporaryDir dir;
};

} // namespace

TEST_P(GuestLists, TheGeneralListPrintsOneCardPerStayInTheDeskOrder)
{
    RPT_REQUIRE_TOOL("pdftotext");
    SeedGuests();
    TADOQuery *stays = OpenStays();
    // In room order the rows are 102, 201, 301. Standing on the middle one shows up a walk that
    // leaves the cursor at either end.
    stays->Locate(QStringLiteral("RoomNum"), QStringLiteral("201"));
    int scrolls = 0;
    // The handler refers to a local variable, so it is taken off again below, before that variable
    // goes out of scope while the module's query still exists.
    stays->AfterScroll = [&scrolls](TDataSet *) { ++scrolls; };

    TPGuoNeiLvKeXinXi list(nullptr, QStringLiteral("所有在住旅客"), RptDisplayRows(stays));
    // The desk's data set stays where it was, without scroll events.
    EXPECT_EQ(stays->FieldByName(QStringLiteral("RoomNum"))->AsString(), QStringLiteral("201"));
    EXPECT_EQ(scrolls, 0);
    stays->AfterScroll = nullptr;

    EXPECT_EQ(list.ReportTitle, QStringLiteral("所有在住旅客"));
    ASSERT_EQ(list.table->rows.size(), 3u);
    const QString file = Pdf(list, QStringLiteral("guests-all"));
    const QString flat = NoSpace(rpttest::PdfText(file));
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("所有在住旅客页码:1"))));
    for (const char *text :
         {"房间号102接待对象散客", "入住时间2024-03-0114:00:00姓名王建国性别男",
          "证件名称身份证证件号吗330102198001011234国籍中国", "旅客类别国内旅客人数2结帐单位个人",
          "单位住址结帐方式现金", "旅客类别华侨", "旅客类别外国旅客", "制表:系统管理员", "制表时间:"})
        EXPECT_TRUE(flat.contains(NoSpace(QString::fromUtf8(text)))) << text << "\n" << flat.toStdString();
    // In the desk's order; a zero of people prints empty.
    const int a = flat.indexOf(QStringLiteral("王建国")), b = flat.indexOf(QStringLiteral("陈志明")),
              c = flat.indexOf(QStringLiteral("JohnSmith"));
    // indexOf gives -1 for a missing name, so a >= 0 together with the rising order proves that
    // all three names are there.
    EXPECT_TRUE(a >= 0 && a < b && b < c);
    // Nothing stands between the caption 人数 and the next caption 结帐单位, so a printed 0 would break
    // this match.
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("旅客类别华侨人数结帐单位个人"))));
    EXPECT_EQ(list.PageCount(), 1);
}

TEST_P(GuestLists, OverseasAndForeignListsHaveTheirOwnCardsAndTitles)
{
    RPT_REQUIRE_TOOL("pdftotext");
    SeedGuests();
    TpHuaQiaoXinXi overseas(nullptr, RptDisplayRows(OpenStays(1)));
    EXPECT_EQ(overseas.ReportTitle, QStringLiteral("华侨（港澳台同胞）信息"));
    const QString flatHq = NoSpace(rpttest::PdfText(Pdf(overseas, QStringLiteral("guests-overseas"))));
    EXPECT_TRUE(flatHq.contains(NoSpace(QStringLiteral("华侨（港澳台同胞）住宿登记表页码：1"))))
        << flatHq.toStdString();
    // The card values are compared here because numbers such as H12345678 do not survive
    // pdftotext. The PDF serves for the heading and for the guest who must be absent.
    const QString laidHq = LaidOutText(overseas);
    for (const char *text :
         {"华侨（港澳台同胞）住宿登记表页码：1", "房间号201", "姓名陈志明登记时间2024-03-0114:00:00",
          "籍贯广东台山性别男", "境外详细地址香港九龙弥敦道88号证件名称回乡证", "出生日期1975-06-01证件号吗H12345678",
          "证件或签证有效期2030-01-01入境地点罗湖", "入境时间2024-02-28前往地点广州", "职业身份商人结帐单位个人",
          "结帐方式现金", "制表时间:", "制表:系统管理员"})
        EXPECT_TRUE(laidHq.contains(NoSpace(QString::fromUtf8(text)))) << text << "\n" << laidHq.toStdString();
    // The domestic guest has kind 0 and must have been kept out by the filter for kind 1.
    EXPECT_FALSE(flatHq.contains(QStringLiteral("王建国")));

    // Opening kind 2 reuses the query that fed the overseas list, whose texts have all been
    // collected by now.
    TpWaiGuoLvKeXinXi foreign(nullptr, RptDisplayRows(OpenStays(2)));
    EXPECT_EQ(foreign.ReportTitle, QStringLiteral("国外旅客信息"));
    const QString flatWg = NoSpace(rpttest::PdfText(Pdf(foreign, QStringLiteral("guests-foreign"))));
    EXPECT_TRUE(flatWg.contains(NoSpace(QStringLiteral("外国人住宿登记表页码：1")))) << flatWg.toStdString();
    EXPECT_TRUE(flatWg.contains(NoSpace(QStringLiteral("停留事由商务结帐单位个人")))) << flatWg.toStdString();
    const QString laidWg = LaidOutText(foreign);
    for (const char *text : {"外国人住宿登记表页码：1", "房间号301接待对象海天公司", "姓名JohnSmith证件名称Passport",
                             "性别M证件号码P9876543", "国籍USA国外永久住址12MainSt,Boston",
                             "签证种类及有效期L2024-06-30居留证件有效期2024-12-31", "出生日期1970-01-02",
                             "停留事由商务结帐单位个人", "预计离店", "制表：系统管理员", "制表时间："})
        EXPECT_TRUE(laidWg.contains(NoSpace(QString::fromUtf8(text)))) << text << "\n" << laidWg.toStdString();
}

TEST_P(GuestLists, AnEmptySetPrintsTheHeadsWithoutCards)
{
    RPT_REQUIRE_TOOL("pdftotext");
    TPGuoNeiLvKeXinXi list(nullptr, QStringLiteral("在住散客"), RptDisplayRows(OpenStays()));
    const QString flat = NoSpace(rpttest::PdfText(Pdf(list, QStringLiteral("guests-empty"))));
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("在住散客页码:1"))));
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("制表时间:"))));
    // 房间号 is a caption on the card itself, so its absence shows that no card was drawn.
    EXPECT_FALSE(flat.contains(QStringLiteral("房间号")));
    EXPECT_EQ(list.PageCount(), 1);
    // A closed data set gives no rows and prints the same; so do no rows at all.
    hotelModule->tbzhusudengji->Close();
    TpWaiGuoLvKeXinXi closed(nullptr, RptDisplayRows(hotelModule->tbzhusudengji.get()));
    // No PDF is exported here, so the layout is asked for directly before pages and details are
    // counted.
    closed.LayoutAll();
    EXPECT_EQ(closed.PageCount(), 1);
    EXPECT_EQ(closed.DetailCount(), 0);
    TpHuaQiaoXinXi none(nullptr, nullptr);
    none.LayoutAll();
    EXPECT_EQ(none.PageCount(), 1);
    EXPECT_EQ(none.DetailCount(), 0);
}

TEST_P(GuestLists, ALongListRepeatsHeaderTitleRowAndFooterOnEveryPage)
{
    RPT_REQUIRE_TOOL("pdftotext");
    for (int i = 1; i <= 30; ++i) {
        const QString room = QStringLiteral("%1").arg(500 + i);
        InsertRoom(room);
        StayRow s;
        // Padding to two digits makes names from 旅客01号 to 旅客30号. The count at the end builds them
        // with the same expression.
        s.djlsh = i, s.room = room, s.guest = QStringLiteral("旅客%1号").arg(i, 2, 10, QLatin1Char('0'));
        InsertStay(s);
    }
    TPGuoNeiLvKeXinXi list(nullptr, QStringLiteral("所有在住旅客"), RptDisplayRows(OpenStays()));
    const QString file = Pdf(list, QStringLiteral("guests-long"));
    // With three pages or more there is at least one that is neither the first nor the last.
    ASSERT_GE(list.PageCount(), 3);
    EXPECT_EQ(list.DetailCount(), 30);
    for (int p = 1; p <= list.PageCount(); ++p) {
        const QString flat = NoSpace(rpttest::PdfText(file, p));
        EXPECT_TRUE(flat.contains(QStringLiteral("所有在住旅客页码:%1").arg(p))) << p;
        EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("制表:系统管理员")))) << p;
        EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("制表时间:")))) << p;
    }
    // Exactly one hit for each name means that no card was lost at a page break and none was
    // printed on both sides of it.
    const QString all = NoSpace(rpttest::PdfText(file));
    for (int i = 1; i <= 30; ++i)
        EXPECT_EQ(all.count(QStringLiteral("旅客%1号").arg(i, 2, 10, QLatin1Char('0'))), 1) << i;
}

TEST_P(GuestLists, EachTitleOfTheGeneralListKeepsItsOwnPaper)
{
    // No stays are seeded: this test looks at paper and band geometry, so the same empty table can
    // serve every list.
    const TqvRptTablePtr rows = RptDisplayRows(OpenStays());
    {
        TPGuoNeiLvKeXinXi list(nullptr, QStringLiteral("在住散客"), rows);
        // With nothing saved under the title yet, these are the report's own margins, and the 6 mm
        // is the figure the other titles must still show later.
        EXPECT_NEAR(list.page.margins(QPageLayout::Millimeter).left(), 6, 0.01);
        EXPECT_NEAR(list.page.margins(QPageLayout::Millimeter).bottom(), 12, 0.01);
        // The manager holds one current paper. After the list is built that is the paper of 在住散客,
        // so the new margin is saved under this title, as the next list of the same title
        // confirms.
        g_ReportMgr.paper.leftmargin = 20;
        g_ReportMgr.SavePaper(QMargins());
    }
    TPGuoNeiLvKeXinXi again(nullptr, QStringLiteral("在住散客"), rows);
    EXPECT_NEAR(again.page.margins(QPageLayout::Millimeter).left(), 20, 0.01);
    for (const char *other : {"所有在住旅客", "在住国内旅客"}) {
        TPGuoNeiLvKeXinXi list(nullptr, QString::fromUtf8(other), rows);
        EXPECT_NEAR(list.page.margins(QPageLayout::Millimeter).left(), 6, 0.01) << other;
    }
    // A paper changed while the preview shows applies when it runs again: the cards fit the new width.
    again.LayoutAll();
    // The loop has just built lists with other titles, so the paper of this title is made current
    // again before its width is changed and saved.
    g_ReportMgr.LoadPaper(again.ReportTitle, TqvReportSize{});
    g_ReportMgr.paper.width = 150;
    g_ReportMgr.SavePaper(QMargins());
    // The order matters: the handler takes over the saved paper, ResetLayout drops the pages laid
    // out for the old width, and LayoutAll places everything anew.
    again.OnPreview(again);
    again.ResetLayout();
    again.LayoutAll();
    EXPECT_NEAR(again.PageSizeMm().width(), 150, 0.01);
    // The cards are child bands. Between a left margin of 20 mm and a right one of 6 mm, a 150 mm
    // paper leaves 124 mm, and no item may end beyond that; 0.01 allows for rounding.
    for (const TqvRptBand &b : again.bands)
        for (const TqvRptBand &c : b.children)
            for (const TqvRptItem &it : c.items)
                EXPECT_LE(it.rect.right(), 150 - 20 - 6 + 0.01) << c.name.toStdString();
}

VEXO_HOTEL_DB_SUITE(GuestLists);
