// The deposit receipt drawn as the preview draws it, read back page by page with pdftotext on SQLite and
// PostgreSQL: a guest's receipt carries the hotel's line, the stay, every movement with its clerk, amount and
// payment style, the sum, the time of print and the signature line; a team's receipt over two pages lists
// each of the team's movements once (and no other stay's), with the sum once, at the end.
#include "hotel/URoomOption.h"
#include "reports/UpYaJinJiLu.h"
#include "reports/UqvReportExport.h"
#include "tests/reports/ReportStayDbTest.h"
#include "tests/reports/ReportTestSupport.h"

namespace {

using rpttest::Squeeze;

// Text as read back from the PDF: compatibility forms folded ("￥" as "¥", "：" as ":").
QString Read(const QString &text)
{
    return text.normalized(QString::NormalizationForm_KC);
}

class DepositReceipt : public ReportStayDbTest {
protected:
    void SetUp() override
    {
        ReportStayDbTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        Exec("delete from SoftClient");
        Exec("insert into SoftClient (ClientName, PhoneNum, Address) values "
             "('西湖宾馆', '0571-87654321', '杭州市北山路28号')");
    }

    // One deposit movement as the cashier enters it.
    void Deposit(const TRoomOption &stay, double money, const char *style, const char *clerk, const QDateTime &at)
    {
        TqvSqlParams p;
        p.Add("djlsh", stay.djlsh, ftInteger).Add("RoomNum", stay.RoomNum, ftString);
        p.Add("LvKeName", stay.GuestInfo.LvKeName, ftString).Add("Tuandui_id", stay.Tuandui_id, ftInteger);
        p.Add("JDDX", stay.JDDX, ftString).Add("YaJin", money, ftCurrency);
        p.Add("PayStyle", QString::fromUtf8(style), ftString).Add("djYuan", QString::fromUtf8(clerk), ftString);
        p.Add("RegTime", at, ftDateTime);
        Exec("insert into YaJinJiLu (djlsh, RoomNum, LvKeName, Tuandui_id, JDDX, YaJin, PayStyle, djYuan, RegTime) "
             "values (:djlsh, :RoomNum, :LvKeName, :Tuandui_id, :JDDX, :YaJin, :PayStyle, :djYuan, :RegTime)",
             p);
    }

    static TRoomOption Stay(int djlsh, const char *room, const char *guest, int teamId = 0, const char *party = "散客")
    {
        TRoomOption stay;
        stay.djlsh = djlsh;
        stay.RoomNum = QString::fromLatin1(room);
        stay.GuestInfo.LvKeName = QString::fromUtf8(guest);
        stay.Tuandui_id = teamId;
        stay.JDDX = QString::fromUtf8(party);
        return stay;
    }

    // Draws the receipt as the preview does (its paper applied again) with the time of print fixed, and
    // returns the squeezed text of each page; the pages go to $VEXO_GRAB_DIR/<name>-<page>.png at 100 dpi
    // for a look when that folder is named.
    QStringList Draw(TpYaJinJiLu &receipt, const QString &name)
    {
        if (receipt.OnPreview)
            receipt.OnPreview(receipt);
        receipt.PrintTimeSource = [] { return QDateTime(QDate(2024, 5, 3), QTime(18, 0)); };
        const QString file = dir.filePath(name + QStringLiteral(".pdf"));
        ExportReportToPdf(receipt, file);
        rpttest::PdfToPng(file, name + (GetParam() == CoreBackend::Sqlite ? QString() : QStringLiteral("-pg")), 100);
        QStringList pages;
        for (int page = 1; page <= rpttest::PdfPages(file); ++page)
            pages << Squeeze(rpttest::PdfText(file, page));
        return pages;
    }

    QTemporaryDir dir;
};

} // namespace

TEST_P(DepositReceipt, AGuestsReceiptShowsTheStayEveryMovementAndTheSum)
{
    RPT_REQUIRE_TOOL("pdftotext");
    const TRoomOption stay = Stay(21, "8206", "王小明");
    Deposit(stay, 500, "现金", "张丽", At("2024-05-01 14:05:00"));
    Deposit(stay, 1000, "银行卡", "李娜", At("2024-05-02 09:10:00"));
    Deposit(stay, -300, "退押金", "张丽", At("2024-05-03 11:30:00"));

    TpYaJinJiLu receipt(0, stay);
    EXPECT_DOUBLE_EQ(receipt.SumYaJin, 1200.0);
    const QStringList pages = Draw(receipt, QStringLiteral("deposit-receipt-guest"));
    ASSERT_EQ(pages.size(), 1);
    for (const char *expected :
         {"西湖宾馆 电话:0571-87654321 地址:杭州市北山路28号", "押金记录", "页码:1", "流水号:21", "房间号:8206",
          "旅客姓名:王小明", "登记时间 登记员 押金 支付方式", "2024-05-01 14:05:00 张丽 ￥500.00 现金",
          "2024-05-02 09:10:00 李娜 ￥1,000.00 银行卡", "2024-05-03 11:30:00 张丽 -￥300.00 退押金",
          "合计： ￥1,200.00", "制表时间:2024-05-03 18:00:00", "旅客签名:"})
        EXPECT_TRUE(pages[0].contains(Read(QString::fromUtf8(expected)))) << expected << "\n" << pages[0].toStdString();
}

TEST_P(DepositReceipt, ATeamsReceiptOverTwoPagesListsEachMovementOnceAndTheSumAtTheEnd)
{
    RPT_REQUIRE_TOOL("pdftotext");
    const char *rooms[] = {"8301", "8302", "8303", "8305", "8306", "8307", "8308"};
    double sum = 0;
    QStringList lines; // time, clerk, amount, payment style
    for (int i = 0; i < 14; ++i) {
        const TRoomOption member = Stay(30 + i % 7, rooms[i % 7], "赵敏", 7, "华东医药年会");
        const double money = i == 13 ? -1000.0 : 200.0 * (i + 1);
        const QDateTime at = At("2024-05-01 15:00:00").addSecs(7 * 60 * i);
        const char *style = i == 13 ? "退押金" : (i % 2 ? "银行卡" : "现金");
        const char *clerk = i % 2 ? "李娜" : "张丽";
        Deposit(member, money, style, clerk, at);
        sum += money;
        lines << Read(QStringLiteral("%1 %2 %3 %4")
                          .arg(at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), QString::fromUtf8(clerk),
                               rpttest::Money(money), QString::fromUtf8(style)));
    }
    // Another guest's deposit at the same desk belongs on no team receipt.
    Deposit(Stay(21, "8206", "王小明"), 500, "现金", "张丽", At("2024-05-01 15:03:00"));

    TpYaJinJiLu receipt(0, Stay(30, "8301", "赵敏", 7, "华东医药年会"));
    EXPECT_DOUBLE_EQ(receipt.SumYaJin, sum);
    const QStringList pages = Draw(receipt, QStringLiteral("deposit-receipt-team"));
    ASSERT_EQ(pages.size(), 2) << pages.join(QStringLiteral("\n---\n")).toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("接待对象:华东医药年会"))) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("团队编号:7")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("登记时间 登记员 押金 支付方式")));
    for (int p = 0; p < 2; ++p) {
        for (const QString &expected :
             {QStringLiteral("押金记录"), QStringLiteral("页码:%1").arg(p + 1), QStringLiteral("西湖宾馆"),
              QStringLiteral("制表时间:2024-05-03 18:00:00"), QStringLiteral("旅客签名:")})
            EXPECT_TRUE(pages[p].contains(expected)) << p + 1 << ": " << expected.toStdString();
    }
    const QString all = pages.join(QLatin1Char(' '));
    for (const QString &line : lines)
        EXPECT_EQ(all.count(line), 1) << line.toStdString() << "\n" << all.toStdString();
    EXPECT_TRUE(lines.last().endsWith(Read(QStringLiteral("-￥1,000.00 退押金")))) << lines.last().toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("2024-05-01 15:03:00")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("合计")));
    EXPECT_TRUE(pages[1].contains(Read(QStringLiteral("合计： ￥17,200.00")))) << pages[1].toStdString();
}

VEXO_HOTEL_DB_SUITE(DepositReceipt);
