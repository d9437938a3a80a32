// The checks of the settings window's number and time fields, the column layout of the information
// texts and the file name proposed for a saved information text. No database.
#include "frontdesk/UHotelSettingsInput.h"
#include "frontdesk/URoomHintMgr.h"

#include <gtest/gtest.h>

TEST(SettingsInput, NumberFieldsRefuseWhatIsNoNumberInsteadOfTakingZero)
{
    struct Case {
        const char *text;
        bool ok;
        double value;
    };
    // Blank text is accepted as 0, while a lone sign or point is refused. 10 passes and 10.01 does
    // not, so the upper bound itself belongs to the range. 1e400 is too large for a double, and
    // nan must be caught even though comparing it with either bound yields false.
    const Case cases[] = {
        {"", true, 0},       {"  ", true, 0},  {"0.5", true, 0.5},  {"10", true, 10},
        {"-", false, 0},     {".", false, 0},  {"-.", false, 0},    {"abc", false, 0},
        {"1e400", false, 0}, {"-1", false, 0}, {"10.01", false, 0}, {"nan", false, 0},
    };
    for (const Case &c : cases) {
        // -99 lies outside the accepted range, so a write to value from a refused field would
        // show.
        double value = -99;
        QString message;
        const bool ok = ParseSettingNumber(QString::fromUtf8(c.text), kPolicyDaysRange, value, message);
        EXPECT_EQ(ok, c.ok) << c.text;
        if (c.ok)
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        else {
            EXPECT_DOUBLE_EQ(value, -99) << c.text; // untouched: nothing is stored from a refused field
            EXPECT_FALSE(message.isEmpty()) << c.text;
        }
    }
}

TEST(SettingsInput, PolicyTimesMustFollowEachOtherAndTheMorningIsCapped)
{
    EXPECT_TRUE(CheckPolicyTimes(QTime(6, 0), QTime(12, 0), QTime(18, 0)).isEmpty());
    EXPECT_FALSE(CheckPolicyTimes(QTime(6, 0), QTime(18, 0), QTime(12, 0)).isEmpty());
    // Equal times are refused as well: the second must be strictly later than the first. The
    // result is the error message, empty when the times are accepted.
    EXPECT_FALSE(CheckPolicyTimes(QTime(12, 0), QTime(12, 0), QTime(18, 0)).isEmpty());
    // Noon and later fall back to one second before noon; the cap itself and earlier times come
    // back unchanged.
    EXPECT_EQ(CapMorningTime(QTime(12, 0)), QTime(11, 59, 59));
    EXPECT_EQ(CapMorningTime(QTime(23, 30)), QTime(11, 59, 59));
    EXPECT_EQ(CapMorningTime(QTime(11, 59, 59)), QTime(11, 59, 59));
    EXPECT_EQ(CapMorningTime(QTime(6, 0)), QTime(6, 0));
}

// Padding is worked out from GBK bytes, not characters: 全日租 takes 6 of its 20 columns and leaves
// 14 blanks, and 金额 right-aligned in 10 gets 6 in front.
TEST(GuestInfoText, ColumnsCountGbkBytesTwoPerChineseCharacter)
{
    // A two-character name in a 24-wide left-aligned column is followed by 20 blanks.
    EXPECT_EQ(
        GbkFormat(QStringLiteral("旅客姓名:%-24s出租方式:%-20s"), {QStringLiteral("张三"), QStringLiteral("全日租")}),
        QStringLiteral("旅客姓名:张三") + QString(20, ' ') + QStringLiteral("出租方式:全日租") + QString(14, ' '));
    // Right-aligned, unsigned, a longer value never cut, and the short/long size letters.
    EXPECT_EQ(GbkFormat(QStringLiteral("%10hs|%-4lu|%3s"),
                        {QStringLiteral("金额"), QStringLiteral("12"), QStringLiteral("abcdef")}),
              QString(6, ' ') + QStringLiteral("金额|12  |abcdef"));
    EXPECT_EQ(GbkWidth(QStringLiteral("A房")), 3);
    EXPECT_EQ(HintMoneyText(QStringLiteral("￥###,###,###,##0.00"), 1234.5), QStringLiteral("￥1,234.50"));
    // With the last argument true, zero gives empty text instead of a formatted amount.
    EXPECT_EQ(HintMoneyText(QStringLiteral("￥###,###,###,##0.00"), 0, true), QString());
    // A time of exactly midnight is dropped and only the date is printed; a null value gives one
    // blank, not empty text.
    EXPECT_EQ(HintDateTimeText(QDateTime(QDate(2024, 3, 1), QTime(0, 0))), QStringLiteral("2024-03-01"));
    EXPECT_EQ(HintDateTimeText(QDateTime(QDate(2024, 3, 1), QTime(14, 5, 6))), QStringLiteral("2024-03-01 14:05:06"));
    EXPECT_EQ(HintDateTimeText(QDateTime()), QStringLiteral(" "));
}

TEST(GuestInfoText, SavedFileNamesAreCleanedOfPathCharacters)
{
    TRoomOption stay;
    stay.djlsh = 42;
    struct Case {
        int kind;
        int team;
        const char *jddx;
        const char *title;
        const char *expected;
    };
    // Separators and reserved characters each become one underscore, leading dots vanish and an
    // inner pair of dots shrinks to one, so "../../etc/" turns into "_._etc_". Control characters
    // are dropped without a substitute. A team name with nothing left still yields a file name,
    // made of the suffix alone.
    const Case cases[] = {
        {1, 0, "散客", "", "旅客结帐信息(42)"},
        {0, 0, "散客", " 在住房间信息(42)", "在住房间信息(42)"},
        {3, 7, "../../etc/会议:团", "", "_._etc_会议_团的结帐信息"},
        {2, 7, "A/B\\C*?\"<>|", "", "A_B_C______的住宿信息"},
        {2, 7, "..", "", "的住宿信息"},
        {2, 7, "\x01\x02", "", "的住宿信息"},
    };
    for (const Case &c : cases) {
        stay.Tuandui_id = c.team;
        stay.JDDX = QString::fromUtf8(c.jddx);
        const QString name = RoomHintFileName(c.kind, stay, QString::fromUtf8(c.title));
        EXPECT_EQ(name, QString::fromUtf8(c.expected)) << c.jddx;
        EXPECT_FALSE(name.contains('/') || name.contains('\\') || name.contains(QLatin1String("..")));
    }
    EXPECT_EQ(CleanFileName(QStringLiteral("///")), QStringLiteral("___"));
    EXPECT_EQ(CleanFileName(QStringLiteral("  ")), QStringLiteral("房间信息"));
    // Here the kind picks the wording: kinds 2 and 3 use JDDX even with Tuandui_id 0, kind 1
    // ignores it and shows djlsh, and kind 0 takes the given title without its leading blank.
    stay.Tuandui_id = 0;
    stay.JDDX = QStringLiteral("某公司");
    EXPECT_EQ(RoomHintReportTitle(1, stay, QString()), QStringLiteral("散客结帐信息(42)"));
    EXPECT_EQ(RoomHintReportTitle(3, stay, QString()), QStringLiteral("某公司 的结帐信息"));
    EXPECT_EQ(RoomHintReportTitle(2, stay, QString()), QStringLiteral("某公司 的住宿信息"));
    EXPECT_EQ(RoomHintReportTitle(0, stay, QStringLiteral(" 在住房间信息(42)")), QStringLiteral("在住房间信息(42)"));
}
