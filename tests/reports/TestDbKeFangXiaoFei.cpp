// The in-house room consumption cards and the historic consumption totals, rendered to PDF and read
// back: a card per stay with its stored charges, the hourly-rent row for an hourly stay only, the
// consumption items in registration order (the heads also without items); the history of a member's
// settled stays with the count and the sums, the condition on the first page only, and an empty history
// with a zero count and zero sums.
#include "platform/Exception.h"
#include "platform/db/UDbFormat.h"
#include "reports/UpKeFangXiaoFeiMingXi.h"
#include "reports/UpLiShiLvKeXiaoFeiLeiJi.h"
#include "reports/UqvReportExport.h"
#include "reports/Uqvreportmgr.h"
#include "tests/reports/ReportStayDbTest.h"
#include "tests/reports/ReportTestSupport.h"

#include <QRegularExpression>

namespace {

using rpttest::NoSpace;

using rpttest::Money;

// Checks two reports through their PDF text: cards for stays still in the house, and the summed
// history of settled ones. The card test inserts rooms and stays, sets the stored charges by SQL
// and adds consumption rows with Item. The history tests write settled stays with Out and select
// them by member through MemberOption. In both cases the data comes first, then the report object,
// then Pdf and the text search.
class ConsumptionReports : public ReportStayDbTest {
protected:
    // Unit 份, count 1 and clerk 前台 are fixed in the SQL, and the expected item row in the card
    // test relies on them.
    void Item(int djlsh, const char *name, double money, const char *at)
    {
        TqvSqlParams p;
        p.Add("d", djlsh, ftInteger).Add("n", QString::fromUtf8(name), ftString).Add("m", money, ftCurrency);
        p.Add("t", At(at), ftDateTime);
        Exec("insert into QiTaShouFei (djlsh, Tuandui_id, xfMingCheng, UnitName, UnitCount, xfMoney, RegTime, djYuan) "
             "values (:d, 0, :n, '份', 1, :m, :t, '前台')",
             p);
    }
    void Out(int djlsh, const QString &room, const char *jzTime, double zs, double dh, double hf, double qt,
             const QString &member)
    {
        StayRow s;
        s.djlsh = djlsh;
        s.room = room;
        // Style, guest type and registration time are left at the defaults of StayRow and
        // InsertStay. The history test expects them as 现金, 散客 个人 and 2024-03-01 14:00:00, so
        // changing those defaults breaks it.
        InsertStay(s, QStringLiteral("LvKeJieZhangJiLu"));
        TqvSqlParams p;
        p.Add("t", At(jzTime), ftDateTime).Add("zs", zs, ftCurrency).Add("dh", dh, ftCurrency);
        p.Add("hf", hf, ftCurrency).Add("qt", qt, ftCurrency).Add("m", zs + dh + hf + qt, ftCurrency);
        p.Add("a", member, ftString).Add("d", djlsh, ftInteger);
        Exec("update LvKeJieZhangJiLu set jzTime = :t, zsFei = :zs, dhFei = :dh, hfFei = :hf, qtFei = :qt, "
             "jzMoney = :m, AgreementCode = :a where djlsh = :d",
             p);
    }
    static TSQLOption MemberOption(const QString &code)
    {
        TSQLOption o;
        // The code is bound as a parameter, not pasted into the SQL, so a quote in it cannot end a
        // string literal. The spaces around the condition let a caller append a further clause.
        o.Condition = QStringLiteral(" jz.AgreementCode = :AgreementCode ");
        o.Params().Add(QStringLiteral("AgreementCode"), code, ftString);
        o.ConditionText = QStringLiteral("会员编号为：") + code + QStringLiteral(" 的历史消费累计。");
        return o;
    }
    QString Pdf(TqvReport &r, const QString &name)
    {
        const QString file = dir.filePath(name + QStringLiteral(".pdf"));
        ExportReportToPdf(r, file);
        // The suffix keeps the images of different backends apart, since both runs use the same
        // report name.
        rpttest::PdfToPng(file, QStringLiteral("rpt-") + name +
                                    (GetParam() == CoreBackend::Sqlite ? QString() : QStringLiteral("-pg")));
        return file;
    }
    QTemporaryDir dir;
};

} // namespace

TEST_P(ConsumptionReports, CardsShowTheStoredChargesTheHourlyRowAndTheItems)
{
    RPT_REQUIRE_TOOL("pdftotext");
    InsertRoom("101");
    InsertRoom("102");
    StayRow a;
    a.djlsh = 1;
    a.room = "101";
    a.guest = QStringLiteral("张三");
    InsertStay(a);
    StayRow b;
    b.djlsh = 2;
    b.room = "102";
    b.guest = QStringLiteral("李四");
    b.fangJia = 60;
    InsertStay(b);
    // The figures are set directly, so the card can be checked against known values. qtFei = 56
    // matches the two items added below (20 + 36), and jzTime is what the card prints as 查询时间.
    Exec("update RuZhuDengJi set zsFei = 360, dhFei = 12.5, qtFei = 56, YaJin = 500, LeftYaJin = 71.5, "
         "jzTime = '2024-03-03 09:00:00', strMemo = '要求安静' where djlsh = 1");
    // RentStyle = 1 makes stay 2 an hourly one. The four values after it are those expected in the
    // 钟点房价 row: 6, 2, 40 and 12.
    Exec("update RuZhuDengJi set RentStyle = 1, HourLimit = 6, sdHour = 2, sdPrice = 40, PricePerHour = 12 "
         "where djlsh = 2");
    // The later item is inserted first, so a list in insertion order would put 洗衣 before 早餐 and
    // fail the order check.
    Item(1, "洗衣", 20, "2024-03-02 18:00:00");
    Item(1, "早餐", 36, "2024-03-02 08:00:00");

    TpKeFangXiaoFeiMingXi report(nullptr);
    EXPECT_EQ(report.ReportTitle, QStringLiteral("在住客房消费明细表"));
    const QString text = rpttest::PdfText(Pdf(report, QStringLiteral("kefangxiaofei")));
    const QString flat = NoSpace(text);
    for (const char *caption : {"在住客房消费明细表",
                                "流水号:",
                                "查询时间:",
                                "房间号",
                                "住宿费",
                                "入住时间",
                                "房价/天",
                                "电话费",
                                "押金",
                                "天数或钟点",
                                "换房费",
                                "剩余押金",
                                "换房次数",
                                "其它消费",
                                "住宿登记",
                                "接待对象",
                                "出租方式",
                                "客人类别",
                                "结帐单位",
                                "姓名",
                                "结帐方式",
                                "备注",
                                "消费名称",
                                "计量单位",
                                "数量",
                                "消费金额",
                                "登记时间",
                                "登记员",
                                "制表:系统管理员",
                                "制表时间:"})
        EXPECT_TRUE(flat.contains(NoSpace(QString::fromUtf8(caption)))) << caption;
    // Stay 1: its stored figures and its items by time.
    const int card1 = flat.indexOf(NoSpace(QStringLiteral("流水号:1查询时间:2024-03-03 09:00:00")));
    const int card2 = flat.indexOf(NoSpace(QStringLiteral("流水号:2")));
    // indexOf gives -1 for a missing text, so both positions are asserted before the text is cut
    // at them.
    ASSERT_GE(card1, 0) << text.toStdString();
    ASSERT_GT(card2, card1);
    // The first part ends where card 2 begins, so a value found in it belongs to stay 1. The
    // second part runs to the end of the text and includes the page's foot.
    const QString first = flat.mid(card1, card2 - card1), second = flat.mid(card2);
    for (const QString &v : {QStringLiteral("101"), Money(360), Money(12.5), Money(500), Money(71.5), Money(56),
                             QStringLiteral("要求安静"), QStringLiteral("张三"), QStringLiteral("全日租")})
        EXPECT_TRUE(first.contains(NoSpace(v))) << v.toStdString();
    // The breakfast position must be above 0, which also rules out -1 for a missing item; a found
    // breakfast before laundry then proves the order by RegTime.
    const int breakfast = first.indexOf(QStringLiteral("早餐")), laundry = first.indexOf(QStringLiteral("洗衣"));
    EXPECT_TRUE(breakfast > 0 && breakfast < laundry);
    EXPECT_TRUE(first.contains(NoSpace(QStringLiteral("早餐 份 1 ￥36.00 2024-03-02 08:00:00 前台"))))
        << first.toStdString();
    // Stay 1 never had RentStyle set, so its card must leave out the hourly row altogether.
    EXPECT_FALSE(first.contains(QStringLiteral("钟点房价")));
    // Stay 2: hourly, no items: the hourly row and the heads of the empty list.
    EXPECT_TRUE(second.contains(NoSpace(QStringLiteral("时长限制（小时） 首段时长（小时） 首段价格 首段后房价/小时"))));
    EXPECT_TRUE(second.contains(NoSpace(QStringLiteral("钟点房价 6 2 ￥40.00 ￥12.00")))) << second.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("钟点房")));
    // The foot's 制表 follows the last head directly, which shows that no item row, not even an
    // empty one, stands between them.
    EXPECT_TRUE(second.contains(NoSpace(QStringLiteral("其它消费明细消费名称计量单位数量消费金额登记时间登记员制表"))))
        << second.toStdString();
}

TEST_P(ConsumptionReports, HistorySumsAMembersSettledStays)
{
    RPT_REQUIRE_TOOL("pdftotext");
    // Serials go in as 3, 1, 2, so the serial order checked below cannot come from the order of
    // insertion. The amounts are 300 + 10.5 + 45 = 355.5 and 180 + 20 = 200.
    Out(3, "103", "2024-03-05 10:00:00", 300, 10.5, 0, 45, QStringLiteral("M'01"));
    Out(1, "101", "2024-01-05 10:00:00", 180, 0, 20, 0, QStringLiteral("M'01"));
    // Another member's stay, with 999 as an amount that must not show up in a row or a sum.
    Out(2, "102", "2024-02-05 10:00:00", 999, 0, 0, 0, QStringLiteral("M02"));
    // The quote in the member code would break a statement that had the value pasted in, so this
    // also tests the binding.
    TPLiShiLvKeXiaoFeiLeiJi history(nullptr, MemberOption(QStringLiteral("M'01")));
    EXPECT_EQ(history.ReportTitle, QStringLiteral("历史消费累计"));
    const QString text = rpttest::PdfText(Pdf(history, QStringLiteral("lishixiaofei")));
    const QString flat = NoSpace(text);
    // (The code's quote is bound as it stands; the text extraction drops the digits that follow it.)
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("查询条件：会员编号为：M'")))) << text.toStdString();
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral(" 的历史消费累计。"))));
    EXPECT_EQ(history.table->rows.size(), 2u);
    for (const char *head : {"流水号", "房间号", "接待对象", "团队编号", "结帐单位", "结帐方式", "登记时间", "结帐时间",
                             "住宿费", "电话费", "换房费", "其它消费", "消费合计", "记录数", "住宿费合计", "消费累计"})
        EXPECT_TRUE(flat.contains(NoSpace(QString::fromUtf8(head)))) << head;
    // In serial order; zero charges empty.
    const int one = flat.indexOf(NoSpace(QStringLiteral("1 101 散客 个人 现金 2024-03-01 14:00:00")));
    const int three = flat.indexOf(NoSpace(QStringLiteral("3 103 散客 个人 现金 2024-03-01 14:00:00")));
    EXPECT_TRUE(one >= 0 && one < three) << text.toStdString();
    // The phone and other charges are zero and leave no text, so 180, 20 and the total 200 stand
    // next to each other.
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("2024-01-05 10:00:00 ￥180.00 ￥20.00 ￥200.00"))));
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("2024-03-05 10:00:00 ￥300.00 ￥10.50 ￥45.00 ￥355.50"))));
    EXPECT_FALSE(flat.contains(NoSpace(Money(999))));
    // 2 stays; 480, 10.5, 20, 45 and 555.5.
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("2") + Money(480) + Money(10.5) + Money(20) + Money(45) +
                                      Money(555.5) + QStringLiteral("制表时间"))))
        << text.toStdString();

    // A member without settled stays: heads and a zero summary.
    TPLiShiLvKeXiaoFeiLeiJi none(nullptr, MemberOption(QStringLiteral("M99")));
    // No row matches M99, yet the summary must still print a count of 0 and five zero amounts, not
    // blanks.
    const QString empty = NoSpace(rpttest::PdfText(Pdf(none, QStringLiteral("lishixiaofei-empty"))));
    EXPECT_TRUE(
        empty.contains(NoSpace(QStringLiteral("记录数 住宿费合计 电话费合计 换房费合计 其它消费合计 消费累计 0") +
                               Money(0) + Money(0) + Money(0) + Money(0) + Money(0))))
        << empty.toStdString();

    // A condition the database refuses raises.
    TSQLOption bad;
    bad.Condition = QStringLiteral(" jz.NoSuchColumn = 1 ");
    // The exception has to come out of the constructor, as nothing else is called on the temporary
    // object.
    EXPECT_THROW(TPLiShiLvKeXiaoFeiLeiJi(nullptr, bad), Exception);
}

TEST_P(ConsumptionReports, TheHistoryConditionPrintsOnTheFirstPageOnly)
{
    RPT_REQUIRE_TOOL("pdftotext");
    for (int i = 1; i <= 30; ++i)
        Out(i, QString::number(500 + i), "2024-03-05 10:00:00", 100, 0, 0, 0, QStringLiteral("M1"));
    TSQLOption option = MemberOption(QStringLiteral("M1"));
    // Joins a second clause to the member's condition; it relies on that condition ending in a
    // space. Both the member code and the period must then be bound in one query.
    option.Condition += QStringLiteral(" and jz.jzTime between :time1 and :time2 ");
    // March covers all 30 stays, which are settled on 2024-03-05, so the period removes none of
    // them.
    option.SetPeriod(QDate(2024, 3, 1), QDate(2024, 3, 31));
    TPLiShiLvKeXiaoFeiLeiJi history(nullptr, option);
    const QString file = Pdf(history, QStringLiteral("lishixiaofei-long"));
    // At least two pages are needed, or the check that later pages lack the condition would pass
    // without testing anything.
    ASSERT_GE(history.PageCount(), 2);
    for (int p = 1; p <= history.PageCount(); ++p) {
        const QString flat = NoSpace(rpttest::PdfText(file, p));
        EXPECT_TRUE(flat.contains(QStringLiteral("历史消费累计页码:%1").arg(p))) << p;
        EXPECT_EQ(flat.contains(NoSpace(QStringLiteral("查询条件："))), p == 1) << p;
    }
    // The summary is looked for on the last page only: 30 stays of 100 give 3000 for lodging and
    // 3000 overall, with the three other charges at zero.
    EXPECT_TRUE(
        NoSpace(rpttest::PdfText(file, history.PageCount()))
            .contains(NoSpace(QStringLiteral("30") + Money(3000) + Money(0) + Money(0) + Money(0) + Money(3000))));
}

// Gives the tests above their backend parameter; without an instantiation googletest would not run
// them.
VEXO_HOTEL_DB_SUITE(ConsumptionReports);
