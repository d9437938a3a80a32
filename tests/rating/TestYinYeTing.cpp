// Business-hall print-outs: the record line and the receipt, values cut between characters to their byte
// widths, GB18030 bytes on a raw printer (a file target here), and a printer that cannot print. Also the
// rejected-records file format and the settlement month of a call.
#include "platform/UqvCodePage.h"
#include "platform/UqvRawPrinter.h"
#include "rating/UHdRejects.h"
#include "rating/UHuaDanStore.h"
#include "rating/UYinYeTing.h"
#include "tests/rating/RatingTestData.h"
#include "tests/support/VexoTestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace ratingtest;

namespace {

// The base call of the hall tests. The texts for duration and coefficient are set by hand beside
// the numbers, so a test that changes one must mind the other. Style 2 makes PrintYytRecord print
// the receipt.
TRatedHd HallCall(const QString &caller = "8100", double fxs = 0.8)
{
    TRatedHd c;
    c.m_zj = caller;
    c.m_bj = "01062345678";
    c.m_trkNum = "0012";
    c.m_qssj = At("2024-03-04 10:00:00");
    c.m_strThsc = "00:01:05";
    c.AreaName = "北京市";
    c.m_fxs = fxs;
    c.m_strFxs = "80%";
    c.m_huafei = 1.5;
    c.User.UserName = "营业厅1";
    c.User.bYingYeTing = true;
    c.User.yytPrintStyle = 2;
    return c;
}

} // namespace

TEST(YinYeTing, RecordLine)
{
    // The twelve-digit caller is cut to nine characters, while the shorter values are filled with
    // blanks so that the bars line up. The charge stands last and gets no padding.
    const QString line = YytLineText(HallCall("861012345678"), 12);
    EXPECT_EQ(line,
              QStringLiteral("No:12      |861012345|0012|01062345678     |2024-03-04 10:00:00|00:01:05 |80% |1.50"));
}

TEST(YinYeTing, ReceiptLines)
{
    TRatedHd c = HallCall();
    c.AreaName =
        QStringLiteral("辽宁省沈阳市、铁岭市、抚顺市"); // 28 bytes in GB18030: cut at 19 bytes between characters
    const QStringList lines = YytReceiptLines(c, 7, "营业厅1", "张三", At("2024-03-04 10:05:00"));
    // Fatal, because the lines are read by index below.
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines[0], QString(22, ' ') + QStringLiteral("营业厅话费收据"));
    EXPECT_EQ(lines[1], QString(60, '-'));
    EXPECT_EQ(lines[2], QStringLiteral("流 水 号:7                     操 作 员:张三                  "));
    // The nine characters kept take 18 bytes. The tenth would need bytes 19 and 20, one past the
    // limit, so it is dropped whole and blanks fill the rest.
    EXPECT_EQ(lines[4], QStringLiteral("被叫号码:01062345678           被叫地点:辽宁省沈阳市、铁岭    "));
    EXPECT_EQ(lines[5], QStringLiteral("起始时间:2024-03-04 10:00:00   通话时长:00:01:05              "));
    // The coefficient from the number (80%), the cost with two decimals.
    EXPECT_EQ(lines[6], QStringLiteral("收费系数:80%                   话    费:1.50                  "));
    EXPECT_EQ(lines[7], QStringLiteral("打印时间:2024-03-04 10:05:00   "));
    EXPECT_EQ(lines[8], QString(60, '-'));
    for (int i = 2; i < 8; ++i) // every value fills whole characters
        EXPECT_FALSE(qvcodepage::Decode(qvcodepage::Encode(lines[i], qvcodepage::kGb18030), qvcodepage::kGb18030)
                         .contains(QChar(0xFFFD)));
}

// The charge printed is the call's as the lists show it: rounded once to the fen, halves away from zero.
TEST(YinYeTing, ChargeIsPrintedAsTheListsShowIt)
{
    // 0.33495 must not pass through 0.3350, which would give 0.34. The double nearest 1.005 lies
    // slightly below it, so rounding its binary value would give 1.00; the decimal value gives
    // 1.01.
    const struct {
        double money;
        const char *printed;
    } cases[] = {{1.5, "1.50"}, {0.125, "0.13"}, {0.33495, "0.33"}, {1.005, "1.01"}};
    for (const auto &c : cases) {
        TRatedHd call = HallCall();
        call.m_huafei = c.money;
        // The bar before the figure and the end of the line after it pin the whole field, so a
        // longer number ending in the same digits does not pass. The label and the blank do the
        // same for the receipt.
        EXPECT_TRUE(YytLineText(call, 1).endsWith(QLatin1String("|") + QLatin1String(c.printed))) << c.money;
        EXPECT_TRUE(YytReceiptLines(call, 1, "营业厅1", "张三", At("2024-03-04 10:05:00"))[6].contains(
            QStringLiteral("话    费:") + QLatin1String(c.printed) + QLatin1Char(' ')))
            << c.money;
    }
}

TEST(YinYeTing, FieldsAreCutBetweenCharacters)
{
    // "北京" is 4 bytes: 3 bytes hold only "北", padded with one blank to a width of 3.
    EXPECT_EQ(YytField(QStringLiteral("北京"), 3, 3), QStringLiteral("北 "));
    // The first number is the width to fill, the second the most bytes kept: four bytes get two
    // blanks to reach 6, and the limit of 19 is not touched. Below, a limit of 9 cuts plain
    // digits, and a width of 0 adds no blanks.
    EXPECT_EQ(YytField(QStringLiteral("北京"), 6, 19), QStringLiteral("北京  "));
    EXPECT_EQ(YytField(QStringLiteral("123456789012"), 9, 9), QStringLiteral("123456789"));
    EXPECT_EQ(YytField(QStringLiteral("1.50"), 0, 10), QStringLiteral("1.50"));
}

TEST(YinYeTing, ReceiptGoesToThePrinterAsGb18030)
{
    vexotest::TempFolders folders;
    const QString file = folders.ProgramFolder() + "printer.prn";
    // The "file:" prefix sends the raw printer bytes to a file, which is read back below.
    qvrawprinter::SetCurrentPrinter(QStringLiteral("file:") + file);
    TRatedHd c = HallCall();
    EXPECT_TRUE(PrintYytRecord(c, 3));
    c.User.yytPrintStyle = 1;
    EXPECT_TRUE(PrintYytRecord(c, 4));
    c.User.yytPrintStyle = 0;
    // A style that prints nothing still returns true; false is what a failing printer gives.
    EXPECT_TRUE(PrintYytRecord(c, 5)); // nothing printed
    c.User.yytPrintStyle = 3;
    EXPECT_TRUE(PrintYytRecord(c, 6)); // nothing printed
    // The current printer outlives this test, so it is reset before the first fatal check, which
    // could otherwise leave later tests printing to this file.
    qvrawprinter::SetCurrentPrinter(QString());

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const QStringList lines = qvcodepage::Decode(bytes, qvcodepage::kGb18030).split("\r\n");
    // The count also proves that the second job was appended to the first and that styles 0 and 3
    // added nothing.
    ASSERT_EQ(lines.size(), 11); // nine receipt lines, one record line, the empty rest after the last "\r\n"
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("营业厅话费收据")));
    EXPECT_TRUE(lines[9].startsWith(QStringLiteral("No:4       |8100")));
    // Looks at the bytes themselves, not at decoded text, to prove the encoding directly.
    EXPECT_TRUE(bytes.contains(qvcodepage::Encode(QStringLiteral("营业厅话费收据"), qvcodepage::kGb18030)));
}

TEST(YinYeTing, PrinterThatCannotPrintIsReported)
{
    QStringList reports;
    SetRatingStatusCallback([&](TqvRatingEvent event, const QString &text) {
        if (event == TqvRatingEvent::PrinterUnavailable)
            reports << text;
    });
    // Two ways to fail: a file whose folder does not exist, and a printer name that is not known.
    // Each must return false and send one report.
    qvrawprinter::SetCurrentPrinter(QStringLiteral("file:/nonexistent-folder/x/printer.prn"));
    EXPECT_FALSE(PrintYytRecord(HallCall(), 9));
    qvrawprinter::SetCurrentPrinter(QStringLiteral("vexo-no-such-printer"));
    EXPECT_FALSE(PrintYytRecord(HallCall(), 10));
    qvrawprinter::SetCurrentPrinter(QString());
    // The callback holds a reference to `reports`, so it must be removed before that list goes out
    // of scope.
    SetRatingStatusCallback(nullptr);
    ASSERT_EQ(reports.size(), 2);
    EXPECT_TRUE(reports[0].contains(QStringLiteral("流水号 9")));
    EXPECT_TRUE(reports[1].contains("vexo-no-such-printer"));
}

TEST(HdRejects, LineKeepsTheWholeRecord)
{
    TRejectedHd e;
    e.When = At("2024-03-04 10:00:01");
    e.Stage = "rate";
    // Quotes, a line break, a bar and a blank inside the account are characters that could break a
    // line format; they must come back unchanged.
    e.Reason = QStringLiteral("计算话费时：\"x\"\r\n第二行");
    e.Kind = TRaterKind::Pexa;
    e.Record = AccountHd("8001", "0105\"|6234", "2024-03-04 10:00:00", 65, "12 34");
    // A format that kept whole seconds only would lose these 250 ms and fail the comparison of
    // m_qssj below.
    e.Record.m_qssj = e.Record.m_qssj.addMSecs(250);
    e.Record.m_infoId = "07";
    e.Record.m_callType.callType = 2;
    e.Record.m_callType.BCount = false;
    e.Record.m_callType.strMemo = QStringLiteral("内线");
    e.Record.m_jxhao = 3;
    e.Record.m_lnum = 7;
    const QString line = RejectedHdToLine(e);
    // The reason contains "\r\n"; written raw, it would spread one record over two lines.
    EXPECT_FALSE(line.contains('\n'));
    TRejectedHd back;
    ASSERT_TRUE(RejectedHdFromLine(line, back));
    EXPECT_EQ(back.When, e.When);
    EXPECT_EQ(back.Stage, e.Stage);
    EXPECT_EQ(back.Reason, e.Reason);
    EXPECT_EQ(back.Kind, TRaterKind::Pexa);
    EXPECT_EQ(back.Record.ToText(), e.Record.ToText());
    EXPECT_EQ(back.Record.m_qssj, e.Record.m_qssj);
    EXPECT_EQ(back.Record.m_infoId, "07");
    EXPECT_TRUE(back.Record.m_callType.SameAs(e.Record.m_callType));
    EXPECT_EQ(back.Record.m_jxhao, 3);
    EXPECT_EQ(back.Record.m_lnum, 7);
    // Text that is not JSON is refused, and so is valid JSON that holds nothing but the stage.
    EXPECT_FALSE(RejectedHdFromLine("{not json", back));
    EXPECT_FALSE(RejectedHdFromLine("{\"stage\":\"rate\"}", back));
}

TEST(HdRejects, RecordThatCannotBeRatedGoesToTheFileAndIsReported)
{
    // Must exist before the first rejection, so that the rejects file lands in the temporary
    // program folder, as the last check confirms.
    vexotest::TempFolders folders;
    QStringList reports;
    SetRatingStatusCallback([&](TqvRatingEvent event, const QString &text) {
        if (event == TqvRatingEvent::Rejected)
            reports << text;
    });
    TPBXHuaDan rater(FixtureTables());
    // The first call is rated and must leave no trace. The second differs only in the called
    // number and is refused, so one report and one stored record are expected.
    EXPECT_TRUE(RateOrReject(rater, Hd("8001", "01062345678", "2024-03-04 10:00:00", 60)));
    EXPECT_FALSE(RateOrReject(rater, Hd("8001", "03101234567", "2024-03-04 10:00:00", 60)));
    SetRatingStatusCallback(nullptr);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("03101234567"));
    const QList<TRejectedHd> rejected = ReadRejectedHd();
    ASSERT_EQ(rejected.size(), 1);
    EXPECT_EQ(rejected[0].Stage, "rate");
    EXPECT_TRUE(rejected[0].Reason.contains("ZERO"));
    EXPECT_EQ(rejected[0].Record.m_bj, "03101234567");
    EXPECT_TRUE(RejectedHdFileName().startsWith(folders.ProgramFolder()));
}

TEST(HdRejects, SettlementMonthOfACall)
{
    struct Case {
        const char *start;
        int day, year, month;
    };
    // A call from 00:00 of the settlement day on belongs to the next month. With day 21, 23:59:59
    // on 20 March is March and one second later is April; 25 December moves on to January 2025.
    // With day 1, every call falls in the following month. Day 31 in February 2024 becomes 29, so
    // the 29th counts as March and the 28th still as February.
    const Case cases[] = {{"2024-03-20 23:59:59", 21, 2024, 3},
                          {"2024-03-21 00:00:00", 21, 2024, 4},
                          {"2024-12-25 08:00:00", 21, 2025, 1},
                          {"2024-12-01 08:00:00", 1, 2025, 1},
                          // A settlement day the month does not have is its last day.
                          {"2024-02-29 00:00:00", 31, 2024, 3},
                          {"2024-02-28 23:59:59", 31, 2024, 2},
                          {"2023-02-28 08:00:00", 30, 2023, 3},
                          {"2024-04-30 00:00:00", 31, 2024, 5},
                          {"2024-04-29 12:00:00", 31, 2024, 4}};
    for (const Case &c : cases) {
        // No expected year or month is 0, so a result left unset fails.
        int y = 0, m = 0;
        YueTongJiMonthOf(At(c.start), c.day, y, m);
        EXPECT_EQ(y, c.year) << c.start;
        EXPECT_EQ(m, c.month) << c.start;
    }
}
