/*
 * Checks how a command for the switch is built from a pattern and turned into bytes.
 * FillCmdPattern replaces the placeholders with values written in the chosen send style, and
 * CmdTextToBytes then converts such a text for sending. A bad value gives an empty text and a
 * message, whereas the checker CheckCmdValue raises. An empty pattern also gives an empty text, so
 * a caller has to look at the message to tell the two apart.
 */
#include "capture/format/UCmdOpt.h"

#include <gtest/gtest.h>

namespace {

TCmdPatternValues Phone()
{
    TCmdPatternValues v;
    v.PortNum = 44;
    v.PhoneNum = QStringLiteral("8102");
    v.UserName = QStringLiteral("302");
    v.CallRight = 3;
    // Hour 6 and second 5 have one digit, which shows the difference in style: text writes 6 and
    // 5, byte values are 0x06 and 0x05.
    v.WakeTime = QTime(6, 30, 5);
    return v;
}

struct FillCase {
    const char *pattern;
    int style;
    // The port is the one value that changes between the cases; the others come from Phone().
    qint64 port;
    const char *expected;
};

class CmdPatternFill : public ::testing::TestWithParam<FillCase> {};

TEST_P(CmdPatternFill, FillsEveryPlaceholderByTheSendStyle)
{
    const FillCase &c = GetParam();
    TCmdPatternValues v = Phone();
    v.PortNum = c.port;
    // Starts with an old message, so the test also proves that a successful call clears it.
    QString error = QStringLiteral("old");
    EXPECT_EQ(FillCmdPattern(QString::fromUtf8(c.pattern), v, c.style, 10, &error), QString::fromUtf8(c.expected));
    EXPECT_TRUE(error.isEmpty());
}

// Port 300 is 0x12C, so it gives the low byte 0x2c and then 0x1. The width of 2 in the format
// includes the prefix, hence 0x1 and not 0x01, and printf adds no prefix to zero, hence 00.
// CallRight is padded differently, as 0x03.
INSTANTIATE_TEST_SUITE_P(Cases, CmdPatternFill,
                         ::testing::Values(
                             // the port's low byte, then its second byte when that is not 0 ("%#02x")
                             FillCase{"0xaa PortNum 0x45", cssHexBytes, 44, "0xaa 0x2c 0x45"},
                             FillCase{"PortNum", cssHexBytes, 300, "0x2c 0x1"},
                             FillCase{"PortNum", cssHexBytes, 0, "00"}, FillCase{"PortNum", cssHexBytes, 1, "0x1"},
                             FillCase{"PortNum", cssText, 300, "300"}, FillCase{"CallRight", cssHexBytes, 44, "0x03"},
                             FillCase{"CallRight", cssText, 44, "3"},
                             FillCase{"0x01 HH MM SS", cssHexBytes, 44, "0x01 0x06 0x1E 0x05"},
                             FillCase{"W,PhoneNum,HH:MM", cssText, 44, "W,8102,6:30"},
                             FillCase{"LOCK UserName", cssText, 44, "LOCK 302"},
                             FillCase{"no placeholder", cssText, 44, "no placeholder"}));

TEST(CmdPattern, ValuesAreNotSearchedForPlaceholdersAgain)
{
    TCmdPatternValues v = Phone();
    v.UserName = QStringLiteral("SS1"); // a room named like a placeholder
    // If the inserted text were searched again, the SS in SS1 would become 5 and the result would
    // start with N=51.
    EXPECT_EQ(FillCmdPattern(QStringLiteral("N=UserName;S=SS"), v, cssText, 10, nullptr), QStringLiteral("N=SS1;S=5"));
}

TEST(CmdPattern, EmptyPatternBuildsNothingWithoutError)
{
    QString error = QStringLiteral("x");
    EXPECT_TRUE(FillCmdPattern(QString(), Phone(), cssHexBytes, 10, &error).isEmpty());
    // The old message is cleared here too, which marks the empty result as no failure.
    EXPECT_TRUE(error.isEmpty());
}

struct RefusedCase {
    // Becomes part of the test's name, so it has to be unique and made of letters and digits.
    const char *name;
    const char *pattern;
    int style;
    int huanHang;
    // Spoils one value of an otherwise valid set, so the refusal can only come from that value.
    std::function<void(TCmdPatternValues &)> change;
    const char *reasonPart;
};

class CmdPatternRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(CmdPatternRefused, ABadValueIsRefusedWithAMessageAndNothingIsBuilt)
{
    const RefusedCase &c = GetParam();
    TCmdPatternValues v = Phone();
    c.change(v);
    QString error;
    EXPECT_TRUE(FillCmdPattern(QString::fromUtf8(c.pattern), v, c.style, c.huanHang, &error).isEmpty());
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.reasonPart))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("交换机指令未发送"))) << error.toStdString();
}

// Some limits depend on the other arguments. A blank is refused in byte style, where blanks
// separate the values, but a user name may hold one in text style. The semicolon is refused
// because this case passes it as huanHang. The right 256 is the first that does not fit one byte,
// and port 70000 does not fit two.
INSTANTIATE_TEST_SUITE_P(
    Cases, CmdPatternRefused,
    ::testing::Values(
        RefusedCase{"letters", "D PhoneNum", cssText, 10, [](auto &v) { v.PhoneNum = "81a2"; }, "只能由数字组成"},
        RefusedCase{"blank", "D PhoneNum", cssText, 10, [](auto &v) { v.PhoneNum = "81 02"; }, "只能由数字组成"},
        RefusedCase{"empty", "D PhoneNum", cssText, 10, [](auto &v) { v.PhoneNum = ""; }, "为空"},
        RefusedCase{"crlf", "N UserName", cssText, 10, [](auto &v) { v.UserName = "302\r\nRESET"; }, "控制字符"},
        RefusedCase{"blankHex", "UserName", cssHexBytes, 10, [](auto &v) { v.UserName = "30 2"; }, "空格"},
        RefusedCase{"separator", "N UserName", cssText, ';', [](auto &v) { v.UserName = "30;2"; }, "换行符"},
        RefusedCase{"noGbk", "N UserName", cssText, 10, [](auto &v) { v.UserName = "房\U0001F600"; }, "无法接收"},
        RefusedCase{"negPort", "PortNum", cssText, 10, [](auto &v) { v.PortNum = -1; }, "负数"},
        RefusedCase{"bigPort", "PortNum", cssHexBytes, 10, [](auto &v) { v.PortNum = 70000; }, "0～65535"},
        RefusedCase{"bigRight", "CallRight", cssHexBytes, 10, [](auto &v) { v.CallRight = 256; }, "0～255"},
        RefusedCase{"noWake", "W HH", cssText, 10, [](auto &v) { v.WakeTime = QTime(); }, "叫醒时间"},
        RefusedCase{"badStyle", "PhoneNum", 7, 10, [](auto &) {}, "发送方式"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CmdPattern, OnlyThePlaceholdersThatOccurAreChecked)
{
    TCmdPatternValues v = Phone();
    // The tab would be refused as a control character if the pattern contained UserName.
    v.UserName = QStringLiteral("bad\tname");
    EXPECT_EQ(FillCmdPattern(QStringLiteral("D PhoneNum"), v, cssText, 10, nullptr), QStringLiteral("D 8102"));
}

TEST(CmdValue, CheckerRaisesTheSameMessage)
{
    EXPECT_THROW(CheckCmdValue(cpPhoneNum, QStringLiteral("12#"), cssText, 10), ECmdValueError);
    EXPECT_NO_THROW(CheckCmdValue(cpPhoneNum, QStringLiteral("0123456789"), cssText, 10));
    EXPECT_NO_THROW(CheckCmdValue(cpUserName, QStringLiteral("商务 301"), cssText, 10));
    // 60 is the first minute out of range, and 23 below is the last valid hour.
    EXPECT_THROW(CheckCmdValue(cpMM, 60, cssText), ECmdValueError);
    EXPECT_NO_THROW(CheckCmdValue(cpHH, 23, cssHexBytes));
    // Numbers given as text have to be decimal: 0x10 is not read as 16.
    EXPECT_TRUE(CmdValueError(cpCallRight, QStringLiteral("0x10"), cssText, 10).contains(QStringLiteral("不是整数")));
}

TEST(CmdBytes, ByteValuesAreNumbersBetweenBlanks)
{
    QByteArray bytes;
    ASSERT_TRUE(CmdTextToBytes(QStringLiteral(" 0xaa 0x02 0x45 "), cssHexBytes, bytes));
    EXPECT_EQ(bytes, QByteArray("\xaa\x02\x45", 3));
    // A run of blanks separates like a single one, and a number without prefix is decimal: 64
    // becomes the byte 0x40.
    ASSERT_TRUE(CmdTextToBytes(QStringLiteral("0x1B  64"), cssHexBytes, bytes));
    EXPECT_EQ(bytes, QByteArray("\x1b\x40", 2));
    // 0x12C is 300, and only 0x2C remains. This is why FillCmdPattern writes a larger port as two
    // values.
    ASSERT_TRUE(CmdTextToBytes(QStringLiteral("0x12C"), cssHexBytes, bytes)); // the low 8 bits
    EXPECT_EQ(bytes, QByteArray("\x2c", 1));
    EXPECT_FALSE(CmdTextToBytes(QStringLiteral("   "), cssHexBytes, bytes));
    // The previous call left one byte here, so this shows that the output is cleared even when
    // there is nothing to send.
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_THROW(CmdTextToBytes(QStringLiteral("0xaa zz"), cssHexBytes, bytes), ECmdValueError);
}

TEST(CmdBytes, TextIsSentInTheAnsiCodePageTrimmed)
{
    QByteArray bytes;
    // Trimming also removes the line end, while the blank inside the text stays. Each of the two
    // Chinese characters takes two bytes.
    ASSERT_TRUE(CmdTextToBytes(QStringLiteral("  锁定 302\r\n"), cssText, bytes));
    EXPECT_EQ(bytes, QByteArray("\xcb\xf8\xb6\xa8 302"));
    EXPECT_FALSE(CmdTextToBytes(QStringLiteral(" \t"), cssText, bytes));
    // An unknown send style returns false here and does not raise.
    EXPECT_FALSE(CmdTextToBytes(QStringLiteral("x"), 2, bytes));
}

TEST(CmdOptions, DefaultsAndReset)
{
    TCmdOpt opt;
    EXPECT_EQ(opt.cmdSendStyle, cssHexBytes);
    EXPECT_EQ(opt.chrInterval, 0);
    opt.cmdLockPhoneFormat = QStringLiteral("L PortNum");
    opt.cmdInterval = 50;
    // The copy is taken before Reset and has to keep the changed values afterwards.
    TCmdOpt copy = opt;
    EXPECT_TRUE(copy == opt);
    opt.Reset();
    EXPECT_TRUE(opt == TCmdOpt());
    EXPECT_FALSE(copy == opt);
}

} // namespace
