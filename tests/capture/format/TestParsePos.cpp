/*
 * Tests the reading of call records whose fields stand at fixed, 1-based columns. A test sets
 * column numbers in a fresh format, passes a line to one getter or to ParseHdLine, and compares
 * the outcome; SetHdCallType then finds the call type from the information id kept in the record.
 * Getters return 0 or -1, and parts of a time that the layout lacks are taken from a clock that is
 * held still. Several tests reuse one record on purpose, so that a value left over from the line
 * before shows up.
 */
#include "capture/format/UHdLineParser.h"
#include "tests/capture/format/FormatTestSupport.h"

#include <map>

using namespace formattest;

namespace {

// Second 30 appears wherever a layout has no second columns: an end printed as 11:01 is read as
// 11:01:30. The year 2021 and the date 1 January fill gaps in the same way, so another value here
// changes expected times further down.
const QDateTime kNow(QDate(2021, 1, 1), QTime(12, 0, 30));

// A line with the given texts at their 1-based columns, blanks elsewhere.
QString Line(std::initializer_list<std::pair<int, const char *>> parts)
{
    QString line;
    for (const auto &[column, text] : parts) {
        const QString t = QString::fromLatin1(text);
        // The line grows only when a part ends beyond it, so parts may come in any order. With
        // "8-102" at 1 and "1234FFFF" at 7 it goes from 5 to 14 characters, with a blank in column
        // 6.
        if (line.size() < column - 1 + t.size())
            line = line.leftJustified(column - 1 + t.size(), QLatin1Char(' '));
        // The text overwrites in place and never shifts what follows; where two parts share a
        // column, the later one wins. An empty text writes nothing, but the line is still padded
        // up to the column before it.
        line.replace(column - 1, t.size(), t);
    }
    return line;
}

// The synthetic layout of these tests:
//   caller 1-5, called 7-18, date yymmdd 20-25, time hhmmss 27-32, am/pm 33-34, duration hhmmss 36-41
void SetLayout(ThdgsOfPos &p)
{
    // Only columns are set here, and the flags stay as the format was created. The am/pm columns
    // are not among them, so a test that needs the mark sets them itself.
    p.zjFrom = 1, p.zjTo = 5;
    p.bjFrom = 7, p.bjTo = 18;
    p.qsNianFrom = 20, p.qsNianTo = 21, p.qsYueFrom = 22, p.qsYueTo = 23, p.qsRiFrom = 24, p.qsRiTo = 25;
    p.qsShiFrom = 27, p.qsShiTo = 28, p.qsFenFrom = 29, p.qsFenTo = 30, p.qsMiaoFrom = 31, p.qsMiaoTo = 32;
    p.thShiFrom = 36, p.thShiTo = 37, p.thFenFrom = 38, p.thFenTo = 39, p.thMiaoFrom = 40, p.thMiaoTo = 41;
}

// The Panasonic KX-TDA/NS pattern B layout (80 columns, end time without seconds, dd/mm/yy), as shipped.
void SetPanasonic(ThdgsOfPos &p)
{
    // The line prints the end of a call but not its start, so the start is worked back as end
    // minus duration. No zzMiao columns are set, which is why the second of the end comes from the
    // clock.
    p.BContainHDQSSJ = false;
    p.BContainHDZZSJ = true;
    p.BContainZH = true;
    p.zjFrom = 17, p.zjTo = 21, p.trkFrom = 23, p.trkTo = 24, p.bjFrom = 26, p.bjTo = 45;
    p.zzRiFrom = 1, p.zzRiTo = 2, p.zzYueFrom = 4, p.zzYueTo = 5, p.zzNianFrom = 7, p.zzNianTo = 8;
    p.zzShiFrom = 10, p.zzShiTo = 11, p.zzFenFrom = 13, p.zzFenTo = 14, p.zzAmPmFrom = 15, p.zzAmPmTo = 16;
    p.thShiFrom = 47, p.thShiTo = 48, p.thFenFrom = 50, p.thFenTo = 51, p.thMiaoFrom = 53, p.thMiaoTo = 54;
    p.infoIdFrom = 78, p.infoIdTo = 80;
    // The account is taken straight from its columns. Blanks there mean a call without an account,
    // even though BContainZH is true.
    p.ZhOption.zhDirectByPos = true;
    p.ZhOption.zhFrom = 67, p.ZhOption.zhTo = 76;
}

// The Siemens HiPath 3000 layout (end date dd.mm.yy and time hh:mm:ss, call type in 75-76), as shipped.
void SetSiemens(ThdgsOfPos &p)
{
    p.BContainHDQSSJ = false;
    p.BContainHDZZSJ = true;
    p.zzRiFrom = 1, p.zzRiTo = 2, p.zzYueFrom = 4, p.zzYueTo = 5, p.zzNianFrom = 7, p.zzNianTo = 8;
    // Date and time touch: the year ends in column 8 and the hour starts in column 9. A single
    // extra character in front would shift every field.
    p.zzShiFrom = 9, p.zzShiTo = 10, p.zzFenFrom = 12, p.zzFenTo = 13, p.zzMiaoFrom = 15, p.zzMiaoTo = 16;
    p.trkFrom = 17, p.trkTo = 19, p.zjFrom = 20, p.zjTo = 25;
    // Columns 26 to 30 belong to no field. Some lines below have 00:01 there, directly behind the
    // caller, so with zjTo at 27 the caller 104 would read 10400.
    p.thShiFrom = 31, p.thShiTo = 32, p.thFenFrom = 34, p.thFenTo = 35, p.thMiaoFrom = 37, p.thMiaoTo = 38;
    p.bjFrom = 39, p.bjTo = 63;
    p.infoIdFrom = 75, p.infoIdTo = 76;
}

// GoogleTest builds a new fixture for each test, so a layout never carries over. Members are
// created in the order written and destroyed in reverse, so the folders and the fixed clock
// outlive the format.
class PosFormat : public ::testing::Test {
protected:
    Folders folders;
    vexotest::FixedClock clock{kNow};
    std::unique_ptr<ThdgsOfPos> format = NewPosFormat();
};

// Both columns of a pair are inclusive. A zero or a start behind the end returns -1 and empties
// the text, while columns past the end of the line are merely empty and return 0. This keeps an
// unusable layout apart from a short line.
TEST_F(PosFormat, ColumnTextsAndTheirLimits)
{
    QString t = QStringLiteral("old");
    const QString line = QStringLiteral("ab\x01 cd \t");
    EXPECT_EQ(ThdgsOfPos::GetPosText(line, 5, 3, t), -1);
    EXPECT_TRUE(t.isEmpty());
    EXPECT_EQ(ThdgsOfPos::GetPosText(line, 0, 3, t), -1);
    EXPECT_EQ(ThdgsOfPos::GetPosText(line, 2, 0, t), -1);
    EXPECT_EQ(ThdgsOfPos::GetPosText(line, 5, 5, t), 0);
    EXPECT_EQ(t, QStringLiteral("c"));
    // The range is cut to the 8 characters that exist. The control byte stays in the text and
    // counts as column 3, so such bytes have to be removed before columns are counted.
    EXPECT_EQ(ThdgsOfPos::GetPosText(line, 2, 20, t), 0);
    EXPECT_EQ(t, QStringLiteral("b\x01 cd")); // trimmed only at the ends
    EXPECT_EQ(ThdgsOfPos::GetPosText(line, 30, 40, t), 0);
    EXPECT_TRUE(t.isEmpty());
}

// The getters clean what they cut out: the hyphen of 8-102 turns into a blank, and the FFFF behind
// 1234 is removed.
TEST_F(PosFormat, NumbersAreCleaned)
{
    SetLayout(*format);
    const QString line = Line({{1, "8-102"}, {7, "1234FFFF"}});
    QString caller, called;
    EXPECT_EQ(format->GetCaller(line, caller), 0);
    EXPECT_EQ(caller, QStringLiteral("8 102"));
    EXPECT_EQ(format->GetCalled(line, called), 0);
    EXPECT_EQ(called, QStringLiteral("1234"));
    // With both columns 0 the layout has no trunk. The getter reports that as -1 and still empties
    // the text, so the old value cannot pass for a trunk.
    format->trkFrom = 0;
    format->trkTo = 0;
    QString trunk = QStringLiteral("old");
    EXPECT_EQ(format->GetTrunk(line, trunk), -1);
    EXPECT_TRUE(trunk.isEmpty());
}

// An invalid QDateTime marks a line that must fail, so good and bad cases share one table and one
// test body.
struct TimeCase {
    const char *date; // yymmdd
    const char *time; // hhmmss
    const char *mark;
    QDateTime expected; // invalid: the reader fails
};

// PosFormat already derives from testing::Test, so only WithParamInterface is added to get
// GetParam. TestWithParam would bring in Test a second time.
class PosFormatTimes : public PosFormat, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(PosFormatTimes, StartFromItsColumns)
{
    const TimeCase &c = GetParam();
    SetLayout(*format);
    format->qsAmPmFrom = 33;
    // Three columns for the mark let "pm " be read with its trailing blank, which has to be
    // trimmed.
    format->qsAmPmTo = 35;
    const QString line = Line({{1, "101"}, {7, "123"}, {20, c.date}, {27, c.time}, {33, c.mark}, {36, "000010"}});
    // The value is valid on purpose: a reader that failed without resetting it would be caught by
    // the isValid check below.
    QDateTime start = At(1999, 1, 1, 0, 0, 0);
    const int result = format->GetStartTime(line, start);
    if (c.expected.isValid()) {
        ASSERT_EQ(result, 0) << line.toStdString();
        EXPECT_EQ(start, c.expected);
    } else {
        EXPECT_EQ(result, -1) << line.toStdString();
        EXPECT_FALSE(start.isValid());
    }
}

// Years 00 and 16 become 2000 and 2016, and 29 February 2000 is good because that is a leap year.
// PM turns hour 11 into 23 but leaves 12 alone. Each part is trimmed by itself, so "16 5 4" has
// the month " 5" and the day " 4", while "16-504" has the month "-5" and is refused.
INSTANTIATE_TEST_SUITE_P(Cases, PosFormatTimes,
                         ::testing::Values(TimeCase{"160504", "110509", "  ", At(2016, 5, 4, 11, 5, 9)},
                                           TimeCase{"000229", "000000", "", At(2000, 2, 29, 0, 0, 0)},
                                           TimeCase{"990504", "110509", "", At(99, 5, 4, 11, 5, 9)},
                                           TimeCase{"160504", "110509", "pm ", At(2016, 5, 4, 23, 5, 9)},
                                           TimeCase{"160504", "120509", "PM", At(2016, 5, 4, 12, 5, 9)},
                                           TimeCase{"160504", "120509", "AM", At(2016, 5, 4, 12, 5, 9)},
                                           TimeCase{"161304", "110509", "", QDateTime()}, // month 13
                                           TimeCase{"160230", "110509", "", QDateTime()}, // 30 February
                                           TimeCase{"160504", "240000", "", QDateTime()}, // hour 24
                                           TimeCase{"160504", "1105 9", "",
                                                    At(2016, 5, 4, 11, 5, 9)},            // each part trimmed
                                           TimeCase{"160504", "11x509", "", QDateTime()}, // a letter
                                           TimeCase{"16-504", "110509", "", QDateTime()}, // a sign
                                           TimeCase{"16 5 4", "110509", "", At(2016, 5, 4, 11, 5, 9)},
                                           TimeCase{"1 6504", "110509", "", QDateTime()}, // blank inside a part
                                           TimeCase{"", "", "", QDateTime()}));           // short line

TEST_F(PosFormat, FourDigitYearsAndTheClock)
{
    SetLayout(*format);
    // The year now covers columns 20 to 23, which includes the month columns of SetLayout. Month
    // and day are therefore switched off by setting both of their columns to 0.
    format->qsNianTo = 23; // four digits, the rest moves on
    format->qsYueFrom = 0, format->qsYueTo = 0;
    format->qsRiFrom = 0, format->qsRiTo = 0;
    format->qsMiaoFrom = 0, format->qsMiaoTo = 0;
    const QString line = Line({{1, "101"}, {20, "2016"}, {27, "1105"}});
    QDateTime start;
    ASSERT_EQ(format->GetStartTime(line, start), 0);
    EXPECT_EQ(start, At(2016, 1, 1, 11, 5, 30)); // month, day and second from the clock

    // With both year columns 0 the year is that of the clock, although 2016 still stands in the
    // line.
    format->qsNianFrom = 0, format->qsNianTo = 0;
    ASSERT_EQ(format->GetStartTime(line, start), 0);
    EXPECT_EQ(start.date().year(), 2021);

    format->qsNianFrom = 20; // one year column 0: fails for the start
    EXPECT_EQ(format->GetStartTime(line, start), -1);
}

// For the end, one zero in the year pair is enough to fall back on the clock, whereas for the
// start a half-set pair fails. The 16 in the line is ignored; month, day and time are still read
// from it.
TEST_F(PosFormat, EndYearFromTheClockWhenEitherColumnIsZero)
{
    SetLayout(*format);
    format->BContainHDZZSJ = true;
    format->zzNianFrom = 20, format->zzNianTo = 0;
    format->zzYueFrom = 22, format->zzYueTo = 23, format->zzRiFrom = 24, format->zzRiTo = 25;
    format->zzShiFrom = 27, format->zzShiTo = 28, format->zzFenFrom = 29, format->zzFenTo = 30;
    format->zzMiaoFrom = 31, format->zzMiaoTo = 32;
    const QString line = Line({{1, "101"}, {20, "160504"}, {27, "110509"}});
    QDateTime end;
    ASSERT_EQ(format->GetEndTime(line, end), 0);
    EXPECT_EQ(end, At(2021, 5, 4, 11, 5, 9));
}

TEST_F(PosFormat, DurationUnitsAndDerivedEnd)
{
    SetLayout(*format);
    // The seconds field is multiplied by this factor: 000205 is 2 minutes and 5 units of 6, so 120
    // + 30 = 150 seconds. No end is set in the layout, so it is the start plus the duration,
    // 10:00:00 + 150 s = 10:02:30.
    format->thMiaoMultiply = 6;
    const QString line = Line({{1, "101"}, {7, "123"}, {20, "160504"}, {27, "100000"}, {36, "000205"}});
    qint64 seconds = 0;
    ASSERT_EQ(format->GetDuration(line, seconds), 0);
    EXPECT_EQ(seconds, 2 * 60 + 5 * 6);
    QDateTime end;
    ASSERT_EQ(format->GetEndTime(line, end), 0);
    EXPECT_EQ(end, At(2016, 5, 4, 10, 2, 30));

    // Hours without columns count as 0 and the sum stays 150. To leave a part out, both of its
    // columns must be 0, as the half-set minutes below fail.
    format->thShiFrom = 0, format->thShiTo = 0; // no hour columns: "00"
    ASSERT_EQ(format->GetDuration(line, seconds), 0);
    EXPECT_EQ(seconds, 150);
    format->thFenTo = 0; // one column 0: fails
    EXPECT_EQ(format->GetDuration(line, seconds), -1);
}

TEST_F(PosFormat, HugeDurationsAreRefused)
{
    SetLayout(*format);
    // Nine hour columns read 999999999, which would be 3599999996400 seconds. The value is
    // refused, not cut down to a limit, and the result is reset from 7 to 0.
    format->thShiFrom = 36, format->thShiTo = 44;
    format->thFenFrom = 0, format->thFenTo = 0, format->thMiaoFrom = 0, format->thMiaoTo = 0;
    const QString line = Line({{1, "101"}, {20, "160504"}, {27, "100000"}, {36, "999999999"}});
    qint64 seconds = 7;
    EXPECT_EQ(format->GetDuration(line, seconds), -1);
    EXPECT_EQ(seconds, 0);
}

TEST_F(PosFormat, BothTimesGiveTheDuration)
{
    SetLayout(*format);
    format->BContainHDZZSJ = true;
    // Start and end share the date in columns 20 to 25, and the end has its own time in 43 to 48.
    // The duration columns 36 to 41 are blank in both lines, so the 60 can only be 10:01:00 minus
    // 10:00:00.
    format->zzNianFrom = 20, format->zzNianTo = 21, format->zzYueFrom = 22, format->zzYueTo = 23;
    format->zzRiFrom = 24, format->zzRiTo = 25, format->zzShiFrom = 43, format->zzShiTo = 44;
    format->zzFenFrom = 45, format->zzFenTo = 46, format->zzMiaoFrom = 47, format->zzMiaoTo = 48;
    qint64 seconds = 0;
    ASSERT_EQ(format->GetDuration(Line({{20, "160504"}, {27, "100000"}, {43, "100100"}}), seconds), 0);
    EXPECT_EQ(seconds, 60);
    // An end before the start is no call.
    EXPECT_EQ(format->GetDuration(Line({{20, "160504"}, {27, "100000"}, {43, "095959"}}), seconds), -1);
}

TEST_F(PosFormat, InformationIdFromTheCalledNumber)
{
    SetLayout(*format);
    // The filter splits the called number: its first 3 digits become the information id and the
    // rest stays the number, so 17951234567 gives 179 and 51234567. HasInfoId is true without any
    // infoId columns.
    format->bjLeftFilter = 3;
    EXPECT_TRUE(format->HasInfoId());
    const QString line = Line({{1, "101"}, {7, "17951234567"}, {20, "160504"}, {27, "100000"}, {36, "000010"}});
    QString id;
    ASSERT_EQ(format->GetInfoId(line, id), 0);
    EXPECT_EQ(id, QStringLiteral("179"));
    TqvFetchedHd record;
    ASSERT_EQ(ParseHdLine(format.get(), line, record), 0);
    EXPECT_EQ(record.m_infoId, QStringLiteral("179"));
    EXPECT_EQ(record.m_bj, QStringLiteral("51234567"));
}

TEST_F(PosFormat, AccountCalls)
{
    SetLayout(*format);
    format->BContainZH = true;
    const QString line = Line({{1, "8102"}, {7, "8102#123"}, {20, "160504"}, {27, "100000"}, {36, "000010"}});
    bool isAccount = false;
    // No rule and an empty pattern: every line is an account call.
    ASSERT_EQ(format->IsAccountCall(line, isAccount), 0);
    EXPECT_TRUE(isAccount);

    // The pattern is trimmed and <EXT> is replaced by the caller of the line, here 8102. The
    // called number 8102#123 then marks an account call, and ParseHdLine keeps only the 123 behind
    // the pattern.
    format->ZhOption.strZhInfoId = QStringLiteral(" <EXT># ");
    EXPECT_EQ(format->GetZhInfoIdPattern(line), QStringLiteral("8102#"));
    format->ZhOption.bjContainZhId = true;
    ASSERT_EQ(format->IsAccountCall(line, isAccount), 0);
    EXPECT_TRUE(isAccount);
    TqvFetchedHd record;
    ASSERT_EQ(ParseHdLine(format.get(), line, record), 0);
    EXPECT_TRUE(record.m_bZh);
    EXPECT_EQ(record.m_bj, QStringLiteral("123"));

    // Reading by position goes before the pattern, which is still set and matched a moment ago.
    // The line ends at column 41, so columns 45 to 48 are empty and there is no account.
    format->ZhOption.zhDirectByPos = true;
    format->ZhOption.zhFrom = 45, format->ZhOption.zhTo = 48;
    ASSERT_EQ(format->IsAccountCall(line, isAccount), 0);
    EXPECT_FALSE(isAccount);
    // The 41 characters and three blanks put the code at column 45. It is cleaned like a phone
    // number: the hyphen becomes a blank and the f is dropped.
    ASSERT_EQ(format->IsAccountCall(line + QStringLiteral("   9-9f"), isAccount), 0);
    EXPECT_TRUE(isAccount);
    QString code;
    format->GetAccount(line + QStringLiteral("   9-9f"), code);
    EXPECT_EQ(code, QStringLiteral("9 9"));
}

// --- Real lines ------------------------------------------------------------------------------------------

// Lines copied from ../shared/realdata/smdr/panasonic-kx-tda-tde-ns-pattern-b.txt (part A padded to 80
// columns; part B with trailing blanks trimmed by its source).
const char *const kPanasonicOut = "07/12/20 11:01    401 06 234                  00:00'13 EU00000.00               ";
const char *const kPanasonicTransfer =
    "07/12/20 15:02    402 01 0376689064-          00:03'13 EU00000.00            TR ";
const char *const kPanasonicNotAnswered =
    "07/12/20 11:22    401 05 <I>234               00:00'00 EU00000.00            NA ";
const char *const kPanasonicLong = "08/12/20 09:27    601 21 <I>3483238995        11:59'59 EU00000.00               ";
// The line ends at column 65, so the information id in 78 to 80 lies past the end and reads as
// empty.
const char *const kPanasonicTrimmed = "10/12/20 16:22    234 02 3497627023           00:00'27 EU00000.00";
const char *const kPanasonicHeading =
    "\f  Date     Time   Ext CO Dial Number          Duration Cost       Acc code   CD ";
const char *const kPanasonicRule = "--------------------------------------------------------------------------------";
// Date, time and caller are there, but the line ends before the duration columns and is no call.
const char *const kPanasonicExt = "10/12/20 16:30    231    EXT236";

TEST_F(PosFormat, PanasonicLines)
{
    SetPanasonic(*format);
    TCallTypeItem na;
    na.strCallTypeId = QStringLiteral("NA");
    na.callType = 4;
    na.BCount = false;
    na.strMemo = QStringLiteral("未应答");
    format->CallTypes().Add(na);

    TqvFetchedHd r;
    ASSERT_EQ(ParseHdLine(format.get(), QString::fromLatin1(kPanasonicOut), r), 0);
    EXPECT_EQ(r.m_zj, QStringLiteral("401"));
    EXPECT_EQ(r.m_trkNum, QStringLiteral("06"));
    EXPECT_EQ(r.m_bj, QStringLiteral("234"));
    EXPECT_EQ(r.m_zzsj, At(2020, 12, 7, 11, 1, 30)); // the seconds of the end come from the clock
    EXPECT_EQ(r.m_qssj, At(2020, 12, 7, 11, 1, 17));
    EXPECT_EQ(r.m_thsc, 13);
    EXPECT_EQ(r.m_strThsc, QStringLiteral("00:00:13"));
    EXPECT_FALSE(r.m_bZh);
    EXPECT_TRUE(r.m_infoId.isEmpty());
    // An empty information id has no entry in the table, so the record gets the default type,
    // which is billed.
    SetHdCallType(*format, r);
    EXPECT_EQ(r.m_callType.strMemo, QStringLiteral("默认收费"));
    EXPECT_TRUE(r.m_callType.BCount);

    ASSERT_EQ(ParseHdLine(format.get(), QString::fromLatin1(kPanasonicTransfer), r), 0);
    EXPECT_EQ(r.m_bj, QStringLiteral("0376689064")); // the transfer mark is cleaned away
    EXPECT_EQ(r.m_infoId, QStringLiteral("TR"));
    EXPECT_EQ(r.m_thsc, 193);

    // The duration 00:00'00 is a real zero and not a blank, so an unanswered call still parses.
    // Its id NA then finds the entry added above, which is not billed.
    ASSERT_EQ(ParseHdLine(format.get(), QString::fromLatin1(kPanasonicNotAnswered), r), 0);
    EXPECT_EQ(r.m_bj, QStringLiteral("<I>234"));
    SetHdCallType(*format, r);
    EXPECT_EQ(r.m_callType.callType, 4);
    EXPECT_FALSE(r.m_callType.BCount);
    EXPECT_EQ(r.m_callType.strMemo, QStringLiteral("未应答"));

    // The start falls on the day before: 8 December 09:27:30 minus 11:59:59 is 7 December
    // 21:27:31.
    ASSERT_EQ(ParseHdLine(format.get(), QString::fromLatin1(kPanasonicLong), r), 0);
    EXPECT_EQ(r.m_thsc, 11 * 3600 + 59 * 60 + 59);
    EXPECT_EQ(r.m_qssj, At(2020, 12, 7, 21, 27, 31));

    ASSERT_EQ(ParseHdLine(format.get(), QString::fromLatin1(kPanasonicTrimmed), r), 0);
    EXPECT_EQ(r.m_bj, QStringLiteral("3497627023"));
    EXPECT_TRUE(r.m_infoId.isEmpty());

    for (const char *line : {kPanasonicHeading, kPanasonicRule, kPanasonicExt}) {
        EXPECT_EQ(ParseHdLine(format.get(), QString::fromLatin1(line), r), -1) << line;
        EXPECT_TRUE(r.m_zj.isEmpty());
        EXPECT_FALSE(r.m_qssj.isValid());
    }
}

// Lines copied from ../shared/realdata/smdr/siemens-hipath-3000.txt.
const char *const kSiemensOut = "11.04.1900:34:13  2   104     00:00:060876153281                           2";
const char *const kSiemensIn = "11.04.1900:35:48  1   10400:0100:00:070876153281                           1";
const char *const kSiemensRing = "11.04.1900:35:38  1   104             0876153281                           0";
const char *const kSiemensManual =
    "11.12.0008:23:23  4    16     00:05:2302317324856                       12 2                902725  841";
const char *const kSiemensOffset = "31.01.2115:24:25  9   110     00:00:26353877629926                        35";
// In the capture the last three lines of the file carry the bytes DLE STX DLE ETX DC3 DC1 before the date
// (written there as escapes); these are such a line with the real bytes, and the same bytes before one of
// the voice records above.
const char *const kSiemensJunkRing = "\x10\x02\x10\x03\x13\x11"
                                     "23.05.2105:25:49  1   100             0869182940                           0";
// The literal is split because a hex escape takes in all hex digits that follow: joined with the
// date, \x11 would become \x1111.
const char *const kSiemensJunkIn = "\x10\x02\x10\x03\x13\x11"
                                   "11.04.1900:35:48  1   10400:0100:00:070876153281                           1";

TEST_F(PosFormat, SiemensLines)
{
    SetSiemens(*format);
    // The ids are compared with the trimmed text of columns 75 and 76, so " 2" in a line finds the
    // entry "2".
    for (const auto &[id, kind, billed] :
         std::initializer_list<std::tuple<const char *, int, bool>>{{"1", 1, false}, {"2", 0, true}}) {
        TCallTypeItem t;
        t.strCallTypeId = QLatin1String(id);
        t.callType = kind;
        t.BCount = billed;
        format->CallTypes().Add(t);
    }

    TqvFetchedHd r;
    ASSERT_EQ(ParseHdLine(format.get(), QString::fromLatin1(kSiemensOut), r), 0);
    EXPECT_EQ(r.m_zj, QStringLiteral("104"));
    EXPECT_EQ(r.m_trkNum, QStringLiteral("2"));
    EXPECT_EQ(r.m_bj, QStringLiteral("0876153281"));
    EXPECT_EQ(r.m_zzsj, At(2019, 4, 11, 0, 34, 13));
    EXPECT_EQ(r.m_qssj, At(2019, 4, 11, 0, 34, 7));
    EXPECT_EQ(r.m_infoId, QStringLiteral("2"));
    SetHdCallType(*format, r);
    EXPECT_EQ(r.m_callType.callType, 0);
    EXPECT_TRUE(r.m_callType.BCount);

    ASSERT_EQ(ParseHdLine(format.get(), QString::fromLatin1(kSiemensIn), r), 0);
    SetHdCallType(*format, r);
    EXPECT_EQ(r.m_callType.callType, 1);
    EXPECT_FALSE(r.m_callType.BCount);
    EXPECT_EQ(r.m_thsc, 7);

    ASSERT_EQ(ParseHdLine(format.get(), QString::fromLatin1(kSiemensManual), r), 0);
    EXPECT_EQ(r.m_zzsj, At(2000, 12, 11, 8, 23, 23)); // year 00
    EXPECT_EQ(r.m_thsc, 5 * 60 + 23);

    ASSERT_EQ(ParseHdLine(format.get(), QString::fromLatin1(kSiemensOffset), r), 0);
    SetHdCallType(*format, r); // type 35 has no entry: the default type
    EXPECT_EQ(r.m_callType.callType, 0);
    EXPECT_EQ(r.m_callType.strMemo, QStringLiteral("默认收费"));

    // A ring record has no duration: no call.
    EXPECT_EQ(ParseHdLine(format.get(), QString::fromLatin1(kSiemensRing), r), -1);

    // Junk control bytes are dropped before the columns are counted, as the line cutter drops them.
    EXPECT_EQ(ParseHdLine(format.get(), QString::fromLatin1(kSiemensJunkRing), r), -1);
    // GetEndTime gets the line with the six junk bytes already removed, as the date would
    // otherwise start at column 7. Its good result shows that the ring line failed for its missing
    // duration and not for the junk.
    const QString cleaned = KeepPrintable(QByteArray(kSiemensJunkRing));
    QDateTime end;
    ASSERT_EQ(format->GetEndTime(cleaned, end), 0);
    EXPECT_EQ(end, At(2021, 5, 23, 5, 25, 49));
    ASSERT_EQ(ParseHdLine(format.get(), QString::fromLatin1(kSiemensJunkIn), r), 0);
    EXPECT_EQ(r.m_zj, QStringLiteral("104"));
    EXPECT_EQ(r.m_bj, QStringLiteral("0876153281"));
    EXPECT_EQ(r.m_zzsj, At(2019, 4, 11, 0, 35, 48));
}

// GoogleTest uses the name as part of the test name, so it must be unique and made of letters and
// digits. Refused lines leave the caller empty because it is not compared for them.
struct BadLine {
    const char *name;
    QString line;
    int result;
    const char *caller; // when parsed
};

class PosFormatBadLines : public PosFormat, public ::testing::WithParamInterface<BadLine> {};

TEST_P(PosFormatBadLines, AreRefusedOrParsedWhole)
{
    const BadLine &c = GetParam();
    SetPanasonic(*format);
    TqvFetchedHd r;
    // The record held an earlier call: nothing of it may remain.
    ASSERT_EQ(ParseHdLine(format.get(), QString::fromLatin1(kPanasonicLong), r), 0);
    EXPECT_EQ(ParseHdLine(format.get(), c.line, r), c.result) << c.line.toStdString();
    if (c.result == 0) {
        EXPECT_EQ(r.m_zj, QLatin1String(c.caller));
        // This layout has no start columns, so a start here proves that it was derived from end
        // and duration.
        EXPECT_TRUE(r.HasStart());
        EXPECT_FALSE(r.m_strThsc.isEmpty());
    } else {
        EXPECT_TRUE(r.m_zj.isEmpty());
        EXPECT_TRUE(r.m_bj.isEmpty());
        EXPECT_TRUE(r.m_trkNum.isEmpty());
        EXPECT_FALSE(r.m_qssj.isValid());
        EXPECT_FALSE(r.m_zzsj.isValid());
        EXPECT_EQ(r.m_thsc, 0);
    }
}

// Variants of ../shared/realdata/smdr/panasonic-kx-tda-tde-ns-pattern-b.txt lines.
const QString kGood = QString::fromLatin1(kPanasonicOut);
// left(n) keeps columns 1 to n and mid(n) goes on at n + 1, so left(3) + "13" + mid(5) swaps the
// month. A cut at 54 keeps the last digit of the duration, a cut at 50 does not. The 900 extra
// characters lie behind all columns of the layout, so only the length can refuse them. Control
// bytes and the two Chinese characters stand before the duration, so those lines parse only
// because both kinds are dropped before counting.
INSTANTIATE_TEST_SUITE_P(
    Cases, PosFormatBadLines,
    ::testing::Values(BadLine{"empty", QString(), -1, ""}, BadLine{"blanks", QStringLiteral("        "), -1, ""},
                      BadLine{"cutBeforeDuration", kGood.left(40), -1, ""},
                      BadLine{"cutInDuration", kGood.left(50), -1, ""},
                      BadLine{"cutAfterDuration", kGood.left(54), 0, "401"},
                      BadLine{"day32", QStringLiteral("32") + kGood.mid(2), -1, ""},
                      BadLine{"month13", kGood.left(3) + QStringLiteral("13") + kGood.mid(5), -1, ""},
                      BadLine{"hour25", kGood.left(9) + QStringLiteral("25") + kGood.mid(11), -1, ""},
                      BadLine{"letterInDate", QStringLiteral("O7") + kGood.mid(2), -1, ""},
                      BadLine{"letterInDuration", kGood.left(49) + QStringLiteral("x") + kGood.mid(50), -1, ""},
                      BadLine{"signInDuration", kGood.left(46) + QStringLiteral("-1") + kGood.mid(48), -1, ""},
                      BadLine{"tooLong", kGood + QString(900, QLatin1Char('x')), -1, ""},
                      BadLine{"junkInside", kGood.left(8) + QStringLiteral("\x01\x7f\x1b") + kGood.mid(8), 0, "401"},
                      BadLine{"gbkBytesInside", kGood.left(30) + QStringLiteral("房间") + kGood.mid(30), 0, "401"},
                      BadLine{"lettersInCaller", kGood.left(18) + QStringLiteral("4A1") + kGood.mid(21), 0, "4A1"},
                      BadLine{"controlOnly", QStringLiteral("\x10\x02\x10\x03\r\n"), -1, ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PosFormat, NoFormatParsesNothing)
{
    TqvFetchedHd r;
    EXPECT_EQ(ParseHdLine(nullptr, QString::fromLatin1(kPanasonicOut), r), -1);
    // A bare ThdgsBase gives -1 just as a null pointer does, so ParseHdLine can be called before a
    // real format is chosen.
    ThdgsBase base;
    EXPECT_EQ(ParseHdLine(&base, QString::fromLatin1(kPanasonicOut), r), -1);
}

// Here the second line parses too, unlike in the bad-line test. It ends at column 41, before the
// trunk and the account, so 07 and 9999 must be cleared or they would be recorded with the wrong
// call.
TEST_F(PosFormat, NoFieldKeepsAValueOfTheLineBefore)
{
    SetLayout(*format);
    format->trkFrom = 43, format->trkTo = 44;
    format->BContainZH = true;
    format->ZhOption.zhDirectByPos = true;
    format->ZhOption.zhFrom = 46, format->ZhOption.zhTo = 49;
    TqvFetchedHd r;
    ASSERT_EQ(
        ParseHdLine(
            format.get(),
            Line({{1, "101"}, {7, "123"}, {20, "160504"}, {27, "100000"}, {36, "000010"}, {43, "07"}, {46, "9999"}}),
            r),
        0);
    EXPECT_EQ(r.m_trkNum, QStringLiteral("07"));
    EXPECT_TRUE(r.m_bZh);
    EXPECT_EQ(r.m_zh, QStringLiteral("9999"));

    ASSERT_EQ(
        ParseHdLine(format.get(), Line({{1, "102"}, {7, "456"}, {20, "160504"}, {27, "100000"}, {36, "000020"}}), r),
        0);
    EXPECT_EQ(r.m_zj, QStringLiteral("102"));
    EXPECT_TRUE(r.m_trkNum.isEmpty());
    EXPECT_FALSE(r.m_bZh);
    EXPECT_TRUE(r.m_zh.isEmpty());
    EXPECT_EQ(r.m_thsc, 20);
}

} // namespace
