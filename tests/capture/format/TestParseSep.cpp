/*
 * Tests the reading of call records whose fields are divided by a separator and chosen by a
 * 1-based index, with index 0 for a field the line does not have. ParseHdLine reads the fields
 * through a ThdgsOfSep into a record and works out a missing start, end or duration from the
 * others; SetHdCallType then looks up the call type by the information id. A field counts only if
 * its closing separator is there, so a record cut short loses its last field.
 */
#include "capture/format/UHdLineParser.h"
#include "tests/capture/format/FormatTestSupport.h"

using namespace formattest;

namespace {

class SepFormat : public ::testing::Test {
protected:
    Folders folders;
    // Each test gets its own format, so indexes and call types set in one test do not reach the
    // next. No clock is fixed, because a date and time field must bring its own date.
    ThdgsOfSep format;
};

TEST_F(SepFormat, DefaultsAndFormatLists)
{
    EXPECT_EQ(format.FieldSeparator, QStringLiteral(","));
    EXPECT_EQ(format.HdFieldExtractStyle, hesBySeparator);
    EXPECT_FALSE(format.HasInfoId());
    // Both functions append, so one list collects the date form and then the three duration forms,
    // and a null list is accepted. The order of the duration names matches durationFmtId: 0 is
    // seconds only, 1 minutes and seconds, 2 hours, minutes and seconds.
    QStringList names;
    ListDateTimeFormats(&names);
    ListDurationFormats(&names);
    ListDurationFormats(nullptr);
    EXPECT_EQ(names, QStringList({"年-月-日 时:分:秒", "只含秒", "分:秒", "时:分:秒"}));
}

TEST_F(SepFormat, FieldsBetweenSeparators)
{
    QString t = QStringLiteral("old");
    // Index 0 is no error: the result is 0 and only the emptied text tells that there is no field.
    EXPECT_EQ(ThdgsOfSep::GetSepField(QStringLiteral("a, b ,c"), 0, t, QStringLiteral(",")), 0);
    EXPECT_TRUE(t.isEmpty());
    ThdgsOfSep::GetSepField(QStringLiteral("a, b ,c"), 2, t, QStringLiteral(","));
    EXPECT_EQ(t, QStringLiteral("b"));
    ThdgsOfSep::GetSepField(QStringLiteral("a, b ,c"), 3, t, QStringLiteral(",")); // the last field needs its separator
    EXPECT_TRUE(t.isEmpty());
    ThdgsOfSep::GetSepField(QStringLiteral("a, b ,c"), 9, t, QStringLiteral(","));
    EXPECT_TRUE(t.isEmpty());
    // The separator is matched as a whole, so the single semicolon stays inside field 2. An empty
    // separator, as in the last call, yields no field.
    ThdgsOfSep::GetSepField(QStringLiteral("a;;b;c;;d;;"), 2, t, QStringLiteral(";;"));
    EXPECT_EQ(t, QStringLiteral("b;c"));
    ThdgsOfSep::GetSepField(QStringLiteral("a,b,"), 1, t, QString());
    EXPECT_TRUE(t.isEmpty());
}

TEST_F(SepFormat, DateWithSlashesAndPlainSeconds)
{
    // durationFmtId keeps its default, which reads plain seconds: 65 gives the text 00:01:05 and
    // an end of 10:01:05.
    format.zjIndex = 1;
    format.bjIndex = 2;
    format.qsDateTimeIndex = 3;
    format.durationIndex = 4;
    TqvFetchedHd r;
    ASSERT_EQ(ParseHdLine(&format, QStringLiteral("8102,13912345678,2016/05/04 10:00:00,65,"), r), 0);
    EXPECT_EQ(r.m_zj, QStringLiteral("8102"));
    EXPECT_EQ(r.m_bj, QStringLiteral("13912345678"));
    EXPECT_EQ(r.m_qssj, At(2016, 5, 4, 10, 0, 0));
    EXPECT_EQ(r.m_thsc, 65);
    EXPECT_EQ(r.m_zzsj, At(2016, 5, 4, 10, 1, 5));
    EXPECT_EQ(r.m_strThsc, QStringLiteral("00:01:05"));
    // Without the final separator the duration field is empty: no call.
    EXPECT_EQ(ParseHdLine(&format, QStringLiteral("8102,13912345678,2016/05/04 10:00:00,65"), r), -1);
    // A called number beyond the fields is empty and accepted.
    format.bjIndex = 9;
    ASSERT_EQ(ParseHdLine(&format, QStringLiteral("8102,13912345678,2016/05/04 10:00:00,65,"), r), 0);
    EXPECT_TRUE(r.m_bj.isEmpty());
    // Without a caller field no line is parsed.
    format.zjIndex = 0;
    // Index 0 for the caller refuses the line, while a caller field that exists but is empty is
    // accepted, as kAvayaIncoming shows.
    EXPECT_EQ(ParseHdLine(&format, QStringLiteral("8102,13912345678,2016/05/04 10:00:00,65,"), r), -1);
}

struct DurationCase {
    int fmt;
    const char *text;
    qint64 seconds; // -1: the reader fails
};

class SepFormatDurations : public SepFormat, public ::testing::WithParamInterface<DurationCase> {};

TEST_P(SepFormatDurations, ReadByTheirFormat)
{
    const DurationCase &c = GetParam();
    format.durationIndex = 2;
    format.durationFmtId = c.fmt;
    qint64 seconds = 99;
    // The comma behind the text closes field 2; without it the field would read as empty and the
    // good cases would fail.
    const int result = format.GetDuration(QStringLiteral("x,%1,").arg(QLatin1String(c.text)), seconds);
    if (c.seconds < 0) {
        EXPECT_EQ(result, -1);
    } else {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(seconds, c.seconds);
    }
}

// The number of parts must fit the format: 125 and 2:0:5 both fail as minutes and seconds. 1:02:03
// is 3600 + 120 + 3 = 3723. A sign is refused, outer blanks are trimmed, and 99999999 hours are
// more than the reader accepts.
INSTANTIATE_TEST_SUITE_P(Cases, SepFormatDurations,
                         ::testing::Values(DurationCase{0, "65", 65}, DurationCase{0, "", -1},
                                           DurationCase{0, "6x", -1}, DurationCase{0, "-5", -1},
                                           DurationCase{1, "2:05", 125}, DurationCase{1, "125", -1},
                                           DurationCase{1, "2:0:5", -1}, DurationCase{2, "1:02:03", 3723},
                                           DurationCase{2, "1:02", -1}, DurationCase{2, "99999999:00:00", -1},
                                           DurationCase{2, " 00:00:20 ", 20}));

TEST_F(SepFormat, MissingTimesComeFromTheOthers)
{
    // The indexes change step by step and each block builds on the one before; zzDateTimeIndex,
    // for one, stays 3 until the last block. Moving a block changes what it checks.
    format.zjIndex = 1;
    TqvFetchedHd r;
    // start and end, no duration field
    format.qsDateTimeIndex = 2;
    format.zzDateTimeIndex = 3;
    ASSERT_EQ(ParseHdLine(&format, QStringLiteral("1,2016-05-04 10:00:00,2016-05-04 10:01:00,"), r), 0);
    EXPECT_EQ(r.m_thsc, 60);
    // The end is 59 minutes before the start. This is refused and not taken as a call over
    // midnight.
    EXPECT_EQ(ParseHdLine(&format, QStringLiteral("1,2016-05-04 10:00:00,2016-05-04 09:01:00,"), r), -1);
    // end and duration, no start
    format.qsDateTimeIndex = 0;
    format.durationIndex = 2;
    format.durationFmtId = 0;
    ASSERT_EQ(ParseHdLine(&format, QStringLiteral("1,30,2016-05-04 10:01:00,"), r), 0);
    // The start is the end minus the duration, 10:01:00 - 30 s.
    EXPECT_EQ(r.m_qssj, At(2016, 5, 4, 10, 0, 30));
    // an end without duration and start: no start, so no call
    format.durationIndex = 0;
    EXPECT_EQ(ParseHdLine(&format, QStringLiteral("1,30,2016-05-04 10:01:00,"), r), -1);
    // a start without duration and end: the end is the start, the duration 0
    format.qsDateTimeIndex = 3;
    format.zzDateTimeIndex = 0;
    ASSERT_EQ(ParseHdLine(&format, QStringLiteral("1,30,2016-05-04 10:01:00,"), r), 0);
    EXPECT_EQ(r.m_zzsj, r.m_qssj);
    EXPECT_EQ(r.m_thsc, 0);
}

TEST_F(SepFormat, DateTimeFieldForms)
{
    QDateTime t;
    // Parts may have a single digit, missing seconds count as 0 and a missing time as midnight.
    // The year 16 becomes 2016, and PM turns 11 into 23.
    EXPECT_TRUE(ThdgsOfSep::ReadDateTimeField(QStringLiteral("2016-5-4 9:05"), t));
    EXPECT_EQ(t, At(2016, 5, 4, 9, 5, 0));
    EXPECT_TRUE(ThdgsOfSep::ReadDateTimeField(QStringLiteral("2016/05/04"), t));
    EXPECT_EQ(t, At(2016, 5, 4, 0, 0, 0));
    EXPECT_TRUE(ThdgsOfSep::ReadDateTimeField(QStringLiteral("16-05-04 11:00:00 PM"), t));
    EXPECT_EQ(t, At(2016, 5, 4, 23, 0, 0));
    // The date is required, and one bad part fails the whole field. A T in place of the blank,
    // dots in the date and PM behind hour 13 are refused as well.
    for (const char *bad : {"10:00:00", "2016-13-01 10:00:00", "2016-02-30", "2016-05-04 24:00:00",
                            "2016.05.04 10:00:00", "", "2016-05-04T10:00:00", "2016-05-04 13:00 PM"})
        EXPECT_FALSE(ThdgsOfSep::ReadDateTimeField(QLatin1String(bad), t)) << bad;
}

// Lines copied from ../shared/realdata/smdr/avaya-ip-office.txt (part A; the header line is the
// collector's own; the fragment is the start of part B2, which continues a record cut by a TCP read).
const char *const kAvayaTrunk = "2017/07/01 08:30:22,00:01:01,0,217,O,600988600,0600988600,,0,1005727,0,E217,GRZYBEK,"
                                "T9005,Line 5.0,0,0,,,,,,,,,,,U,GRZYBEK,,192.168.0.201,20806,192.168.0.201,20809";
// The letters outside ASCII stand in field 15, behind all fields checked here. Fields are found by
// counting separators, so losing such letters would not move a field.
const char *const kAvayaUtf8 = "2017/07/01 08:13:24,00:00:20,7,214,O,215,215,,1,1005724,0,E214,BOBOLI,E215,"
                               "WŁOCŁAWSKA,0,0,,,,,,,,,,,,,,192.168.0.201,20797,192.168.0.201,20799";
const char *const kAvayaIncoming = "2017/07/04 11:01:57,00:00:00,26,,I,212,,,0,1005817,0,E212,GRABOWA,T9005,"
                                   "Line 5.0,0,0,,,,,,,,,,,,,,192.168.0.201,2,0.0.0.0,0";
const char *const kAvayaDialString = "2017/07/01 09:46:44,00:00:15,0,212,O,?GRABOWA,?GRABOWA,,0,1005728,0,E212,"
                                     "GRABOWA,V9511,VM Channel 11,0,0,,,,,,,,,,,,,,192.168.0.201,20811,"
                                     "192.168.0.201,20813";
const char *const kAvayaHeader = "DATETIME,DURATION,RING,CALLER,DIR,CALLED,DIALED,ACC,EXT,CALLID,CONT,P1DEV,P1NAME,"
                                 "P2DEV,P2NAME,,,,,,,,,,,,,,,,IP1,PORT1,IP2,PORT2";
const char *const kAvayaFragment = "1008744,0,E218,Volunteer9,T9014,Line 14.0,0,0,,,,,,,,,,,,,";

TEST_F(SepFormat, AvayaLines)
{
    SetAvaya(format);
    TqvFetchedHd r;
    ASSERT_EQ(ParseHdLine(&format, QString::fromUtf8(kAvayaTrunk), r), 0);
    EXPECT_EQ(r.m_zj, QStringLiteral("217"));
    EXPECT_EQ(r.m_bj, QStringLiteral("600988600"));
    EXPECT_EQ(r.m_trkNum, QStringLiteral("T9005"));
    EXPECT_EQ(r.m_qssj, At(2017, 7, 1, 8, 30, 22));
    EXPECT_EQ(r.m_thsc, 61);
    EXPECT_EQ(r.m_zzsj, At(2017, 7, 1, 8, 31, 23));
    EXPECT_EQ(r.m_infoId, QStringLiteral("O"));
    EXPECT_FALSE(r.m_bZh);
    SetHdCallType(format, r);
    EXPECT_EQ(r.m_callType.callType, 0);
    EXPECT_TRUE(r.m_callType.BCount);

    ASSERT_EQ(ParseHdLine(&format, QString::fromUtf8(kAvayaUtf8), r), 0);
    EXPECT_EQ(r.m_bj, QStringLiteral("215"));
    EXPECT_EQ(r.m_trkNum, QStringLiteral("E215"));

    ASSERT_EQ(ParseHdLine(&format, QString::fromUtf8(kAvayaIncoming), r), 0);
    EXPECT_TRUE(r.m_zj.isEmpty()); // no caller number: an empty field is still a field
    EXPECT_EQ(r.m_thsc, 0);
    SetHdCallType(format, r);
    EXPECT_EQ(r.m_callType.callType, 1);
    EXPECT_FALSE(r.m_callType.BCount);

    ASSERT_EQ(ParseHdLine(&format, QString::fromUtf8(kAvayaDialString), r), 0);
    EXPECT_EQ(r.m_bj, QStringLiteral("?GRABOWA"));

    // Neither line has a date in field 1: the heading has the word DATETIME there and the fragment
    // starts with 1008744.
    EXPECT_EQ(ParseHdLine(&format, QString::fromUtf8(kAvayaHeader), r), -1);
    EXPECT_EQ(ParseHdLine(&format, QString::fromUtf8(kAvayaFragment), r), -1);
}

TEST_F(SepFormat, AccountField)
{
    SetAvaya(format);
    TqvFetchedHd r;
    // The call of kAvayaTrunk with an account code keyed in (field 8).
    QString line = QString::fromUtf8(kAvayaTrunk);
    // The search text takes in the leading 0 of field 7 and the empty field 8, so it matches in
    // one place only. The code fills field 8 and later fields keep their index.
    line.replace(QStringLiteral("0600988600,,"), QStringLiteral("0600988600,4711,"));
    ASSERT_EQ(ParseHdLine(&format, line, r), 0);
    EXPECT_TRUE(r.m_bZh);
    EXPECT_EQ(r.m_zh, QStringLiteral("4711"));
    format.BContainZH = false; // the format carries no accounts
    // The record still holds 4711 from the parse before, so this also shows that the account is
    // cleared and not just skipped.
    ASSERT_EQ(ParseHdLine(&format, line, r), 0);
    EXPECT_FALSE(r.m_bZh);
    EXPECT_TRUE(r.m_zh.isEmpty());
}

struct SepBadLine {
    const char *name;
    QString line;
    int result;
};

class SepFormatBadLines : public SepFormat, public ::testing::WithParamInterface<SepBadLine> {};

TEST_P(SepFormatBadLines, AreRefusedWithoutARecord)
{
    SetAvaya(format);
    TqvFetchedHd r;
    // A good line fills the record first, so the empty fields below prove that a refused line
    // clears it. For lines that parse, only the result is compared.
    ASSERT_EQ(ParseHdLine(&format, QString::fromUtf8(kAvayaTrunk), r), 0);
    EXPECT_EQ(ParseHdLine(&format, GetParam().line, r), GetParam().result);
    if (GetParam().result != 0) {
        EXPECT_TRUE(r.m_zj.isEmpty());
        EXPECT_TRUE(r.m_trkNum.isEmpty());
        EXPECT_TRUE(r.m_infoId.isEmpty());
        EXPECT_FALSE(r.HasStart());
    }
}

// Variants of the line kAvayaTrunk (../shared/realdata/smdr/avaya-ip-office.txt).
QString Avaya(const char *from, const char *to)
{
    // replace changes each occurrence, so the search text has to stand in the line exactly once.
    // If it were absent, the good line would come back unchanged and parse.
    return QString::fromUtf8(kAvayaTrunk).replace(QLatin1String(from), QLatin1String(to));
}

// left(35) ends with the comma behind the caller 217, and a missing called number, direction or
// trunk is accepted. left(25) stops inside the duration, which has no separator then and reads as
// empty. The 900 commas only add empty fields at the end, so the length alone refuses that line.
// "2\x01" is split from "17" because the hex escape would take in those digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, SepFormatBadLines,
    ::testing::Values(SepBadLine{"empty", QString(), -1},
                      SepBadLine{"noSeparator", QStringLiteral("2017/07/01 08:30:22 00:01:01 217"), -1},
                      SepBadLine{"month13", Avaya("2017/07/01", "2017/13/01"), -1},
                      SepBadLine{"february30", Avaya("2017/07/01", "2017/02/30"), -1},
                      SepBadLine{"hour25", Avaya("08:30:22,", "25:30:22,"), -1},
                      SepBadLine{"timeOnly", Avaya("2017/07/01 08:30:22", "08:30:22"), -1},
                      SepBadLine{"letterInDuration", Avaya("00:01:01", "00:0l:01"), -1},
                      SepBadLine{"negativeDuration", Avaya("00:01:01", "-0:01:01"), -1},
                      SepBadLine{"hugeDuration", Avaya("00:01:01", "99999999:01:01"), -1},
                      SepBadLine{"cutAfterCaller", QString::fromUtf8(kAvayaTrunk).left(35), 0},
                      SepBadLine{"cutInDuration", QString::fromUtf8(kAvayaTrunk).left(25), -1},
                      SepBadLine{"tooLong", QString::fromUtf8(kAvayaTrunk) + QString(900, QLatin1Char(',')), -1},
                      SepBadLine{"controlBytes",
                                 Avaya("217,O", "2\x01"
                                                "17,\x02O"),
                                 0},
                      SepBadLine{"unknownDirection", Avaya(",O,", ",X,"), 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SepFormat, UnknownDirectionGetsTheDefaultType)
{
    SetAvaya(format);
    TqvFetchedHd r;
    ASSERT_EQ(ParseHdLine(&format, Avaya(",O,", ",X,"), r), 0);
    SetHdCallType(format, r);
    EXPECT_EQ(r.m_callType.callType, 0);
    EXPECT_TRUE(r.m_callType.BCount);
    EXPECT_EQ(r.m_callType.strMemo, QStringLiteral("默认收费"));
    // A call type of an unknown kind counts as none.
    TCallTypeItem odd;
    // The record still carries the id X, so it need not be parsed again. X now has an entry, but
    // its kind 9 is not accepted and the default type is used as before.
    odd.strCallTypeId = QStringLiteral("X");
    odd.callType = 9;
    format.CallTypes().Add(odd);
    SetHdCallType(format, r);
    EXPECT_EQ(r.m_callType.callType, 0);
}

} // namespace
