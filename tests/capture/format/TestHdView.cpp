// The bulk road (TqvHdLineCutter) against ParseHdLine + SetHdCallType: the same formats and lines, written
// and generated, must give the same result and the same record.
#include "capture/format/UHdLineParser.h"
#include "capture/format/UqvHdView.h"
#include "tests/capture/format/FormatTestSupport.h"

#include <QRandomGenerator>
#include <functional>

using namespace formattest;

namespace {

// True when the line is a call record.
bool ExpectSame(const ThdgsBase &format, const QString &line, TqvHdLineCutter &cutter)
{
    // The reference road runs first. SetHdCallType is a separate step there and runs only after
    // result 0, while Cut has to deliver the call type within the view itself.
    TqvFetchedHd part;
    const int partResult = ParseHdLine(&format, line, part);
    if (partResult == 0)
        SetHdCallType(format, part);
    // The view is new for each line, but the caller passes one cutter for all lines of a format.
    // Anything a line left behind in the cutter would show up as a difference on a later line.
    TqvHdView view;
    const int viewResult = cutter.Cut(line, view);
    EXPECT_EQ(viewResult, partResult) << qPrintable(line);
    // A refused line has to agree in its result code only; its fields are not compared. The same
    // exit is taken when the two codes differ, because the expectation above has then failed
    // already and one of the records was never completed.
    if (partResult != 0 || viewResult != 0)
        return false;
    const TqvFetchedHd got = view.ToRecord();
    EXPECT_EQ(got.m_zj, part.m_zj) << qPrintable(line);
    EXPECT_EQ(got.m_bj, part.m_bj) << qPrintable(line);
    EXPECT_EQ(got.m_trkNum, part.m_trkNum) << qPrintable(line);
    EXPECT_EQ(got.m_zh, part.m_zh) << qPrintable(line);
    EXPECT_EQ(got.m_bZh, part.m_bZh) << qPrintable(line);
    EXPECT_EQ(got.m_infoId, part.m_infoId) << qPrintable(line);
    EXPECT_EQ(got.m_qssj, part.m_qssj) << qPrintable(line);
    // QDateTime equality compares the instant, so two values with different time specs can be
    // equal. The ISO text also compares the written date, time and offset, while the equality
    // above covers the milliseconds this text leaves out.
    EXPECT_EQ(got.m_qssj.toString(Qt::ISODate), part.m_qssj.toString(Qt::ISODate)) << qPrintable(line);
    EXPECT_EQ(got.m_zzsj, part.m_zzsj) << qPrintable(line);
    EXPECT_EQ(got.m_zzsj.toString(Qt::ISODate), part.m_zzsj.toString(Qt::ISODate)) << qPrintable(line);
    EXPECT_EQ(got.m_thsc, part.m_thsc) << qPrintable(line);
    EXPECT_EQ(got.m_strThsc, part.m_strThsc) << qPrintable(line);
    EXPECT_TRUE(got.m_callType.SameAs(part.m_callType)) << qPrintable(line);
    EXPECT_EQ(got.m_callType.strCallTypeId, part.m_callType.strCallTypeId);
    // This checks the stamp's own text without going through ToRecord, so an error in the stamp
    // cannot be hidden by the conversion.
    EXPECT_EQ(view.m_qssj.ToText(), part.m_qssj.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    return true;
}

// Lines made from the given ones by replacing, dropping and inserting characters.
QStringList Mutations(const QStringList &lines, int perLine, quint32 seed)
{
    // Besides digits the set holds the separators of fields, dates and times, the letters of AM
    // and PM, a tab and a control character. Edits therefore often hit places where a parser has
    // to decide something.
    static const QString alphabet = QStringLiteral("0123456789-/: ,.;APMapmfF\t\x01xyz");
    // The fixed seed gives the same lines on every run, so a failing line comes back when the test
    // is run again.
    QRandomGenerator rnd(seed);
    QStringList out;
    for (const QString &line : lines) {
        // The unchanged line goes in first, so each given line yields perLine + 1 results. With 16
        // lines and perLine 40 that is 16 * 41 = 656.
        out << line;
        for (int i = 0; i < perLine; ++i) {
            QString m = line;
            // bounded(3) gives 0 to 2, which makes one to three edits.
            const int edits = 1 + static_cast<int>(rnd.bounded(3));
            // Removals can empty a short line, and an empty line has no position to draw. An empty
            // source line therefore just comes back perLine more times.
            for (int e = 0; e < edits && !m.isEmpty(); ++e) {
                // The position is always that of an existing character, so the insertion below
                // puts the new one before it and never after the last.
                const int at = static_cast<int>(rnd.bounded(m.size()));
                const QChar c = alphabet.at(static_cast<int>(rnd.bounded(alphabet.size())));
                switch (rnd.bounded(3)) {
                case 0:
                    m[at] = c;
                    break;
                case 1:
                    m.remove(at, 1);
                    break;
                default:
                    m.insert(at, c);
                    break;
                }
            }
            out << m;
        }
    }
    return out;
}

// One separator layout: the name for the failure trace, a setter that fills a newly made format,
// and lines tried with this layout in addition to the common ones.
struct SepCase {
    const char *name;
    std::function<void(ThdgsOfSep &)> set;
    QStringList lines;
};

TEST(HdView, SeparatorFormatGivesWhatTheLineParserGives)
{
    // Made before the first format object, because constructing a format already loads it from the
    // registry.
    Folders folders;
    // After ordinary records come padded and blank fields, two-digit years, missing seconds,
    // fractions, 12-hour marks, 30 February, hour 24, an end before its start, and durations that
    // are negative or beyond 32 bits. Whether such a line is a record is not stated here; the two
    // roads only have to agree.
    const QStringList plain = {
        "8001,013912345678,01,2024-03-01 08:00:05,2024-03-01 08:01:10,65,",
        "8001,013912345678,01,2024/3/1 8:00:05,2024/3/1 8:01:10,65,",
        "8001, 0044123 ,  ,24-03-01 08:00,24-03-01 08:01:10.250,2:05,",
        "8001,0044123,01,2024-03-01 11:59:59 PM,2024-03-02 12:00:00 am,1:02:03,",
        "8001,0044123,01,2024-03-01 12:00:00PM,2024-03-01 13:00:00,60,",
        "8001,0044123,01,2024-03-01,2024-03-01 00:00:10,10,",
        "8001,0044123,01,1899-12-30 00:00:00,1899-12-30 00:01:00,60,",
        "8001,0044123,01,2024-02-30 10:00:00,2024-03-01 00:00:10,10,",
        "8001,0044123,01,2024-03-01 10:00:00,2024-03-01 09:00:00,10,",
        "8001,0044123,01,2024-03-01 10:00:00,2024-03-01 10:00:10,10",
        "8001,,01,2024-03-01 24:00:00,2024-03-01 10:00:10,-5,",
        ",0044123,01,0000-03-01 10:00:00,2024-03-01 10:00:10,999999999999,",
        "8001;;0044123;;01;;2024-03-01 10:00:00;;2024-03-01 10:00:10;;10;;",
        "8001,0044123,O,2024-03-01 10:00:00,ACC1,I,10,",
        "",
        "8001",
    };
    const std::vector<SepCase> cases = {
        {"start, end and seconds",
         [](ThdgsOfSep &s) {
             // Field numbers count from 1. In the first plain line field 1 is 8001, field 2 is
             // 013912345678, field 4 the start and field 6 the 65.
             s.zjIndex = 1, s.bjIndex = 2, s.trkIndex = 3, s.qsDateTimeIndex = 4, s.zzDateTimeIndex = 5;
             s.durationIndex = 6;
         },
         {}},
        {"minutes:seconds, no end",
         [](ThdgsOfSep &s) {
             // No end index is set, so field 5 is not named as the end. The end time in both
             // records is still compared.
             s.zjIndex = 1, s.bjIndex = 2, s.trkIndex = 3, s.qsDateTimeIndex = 4, s.durationIndex = 6;
             s.durationFmtId = 1;
         },
         {}},
        {"hours:minutes:seconds, no start",
         [](ThdgsOfSep &s) {
             // Here the start is the field that is not named; m_qssj and its text are compared all
             // the same.
             s.zjIndex = 1, s.bjIndex = 2, s.zzDateTimeIndex = 5, s.durationIndex = 6, s.durationFmtId = 2;
         },
         {}},
        {"no duration field",
         [](ThdgsOfSep &s) { s.zjIndex = 1, s.bjIndex = 2, s.qsDateTimeIndex = 4, s.zzDateTimeIndex = 5; },
         {}},
        {"only a start", [](ThdgsOfSep &s) { s.zjIndex = 1, s.bjIndex = 2, s.qsDateTimeIndex = 4; }, {}},
        {"unknown duration format",
         [](ThdgsOfSep &s) {
             // No other case uses format 7. The record count below still has to pass 5, so an
             // unknown duration format must not make every line fail.
             s.zjIndex = 1, s.bjIndex = 2, s.qsDateTimeIndex = 4, s.durationIndex = 6, s.durationFmtId = 7;
         },
         {}},
        {"two-character separator",
         [](ThdgsOfSep &s) {
             // Of the plain lines, one is written with this separator. The comma lines reach both
             // roads without any separator in them and must still get the same result.
             s.FieldSeparator = QStringLiteral(";;");
             s.zjIndex = 1, s.bjIndex = 2, s.trkIndex = 3, s.qsDateTimeIndex = 4, s.zzDateTimeIndex = 5;
             s.durationIndex = 6;
         },
         {}},
        {"information id and accounts",
         [](ThdgsOfSep &s) {
             s.zjIndex = 1, s.bjIndex = 2, s.infoIdIndex = 3, s.qsDateTimeIndex = 4, s.zhIndex = 5;
             s.durationIndex = 7, s.BContainZH = true;
             // Kind 9 goes straight into the list in memory, where nothing in this test checks it;
             // the import test badCallKind expects the same number to be refused. Both roads must
             // carry it through to the same call type.
             for (const auto &[id, kind, billed] : std::initializer_list<std::tuple<const char *, int, bool>>{
                      {"O", 0, true}, {"I", 1, false}, {"X", 9, false}}) {
                 TCallTypeItem t;
                 t.strCallTypeId = QLatin1String(id);
                 t.callType = kind;
                 t.BCount = billed;
                 s.CallTypes().Add(t);
             }
         },
         {"8001,0044123,I,2024-03-01 10:00:00,,x,10,", "8001,0044123,X,2024-03-01 10:00:00,A,x,10,"}},
        {"no caller field", [](ThdgsOfSep &s) { s.bjIndex = 2, s.qsDateTimeIndex = 4, s.durationIndex = 6; }, {}},
        {"negative indexes",
         [](ThdgsOfSep &s) {
             // These are not the same as 0: the check below still expects records from a caller
             // index of -1.
             s.zjIndex = -1, s.bjIndex = 2, s.trkIndex = -3, s.qsDateTimeIndex = 4, s.durationIndex = 6;
         },
         {}},
    };
    for (const SepCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The setter changes only what it names, and the other indexes stay as constructed. The
        // case without a caller field depends on zjIndex being 0 at that point.
        ThdgsOfSep format;
        c.set(format);
        // Built after the setter, so the cutter gets the finished layout and not the one just
        // constructed.
        TqvHdLineCutter cutter(format);
        int records = 0;
        for (const QString &line : Mutations(plain + c.lines, 40, 7))
            records += ExpectSame(format, line, cutter) ? 1 : 0;
        // A caller index of 0 means that there is no caller field, and then no line may count as a
        // record. In the other cases the lower limit keeps the test from passing with refused
        // lines alone, where ExpectSame compares nothing but result codes.
        if (format.zjIndex != 0)
            EXPECT_GT(records, 5); // some lines of every format are records
        else
            EXPECT_EQ(records, 0);
        // Zero means that no line, however mutated, was counted as slow, so the agreement above
        // belongs to the cutter's own road.
        EXPECT_EQ(cutter.SlowLines(), 0);
    }
}

TEST(HdView, FixedPositionFormatGivesWhatTheLineParserGives)
{
    Folders folders;
    // 0        1         2         3         4         5
    // 12345678901234567890123456789012345678901234567890123456
    const QStringList plain = {
        "8001  01 0044-12.3F      240301 080005 PM 00:01:05 O", "8001  01 013912345678    240301 120005 AM 00:01:05 I",
        "80.1f 01 -013912345678.  991231 235959 PM 99:59:59 O", "      01 013912345678    240230 080005 PM 00:01:05 O",
        "8001  01 013912345678    240301 250005 XX 00:0x:05 O", "8001  01 01",
        "8001  01 013912345678    001231 000000 AM 00:00:00 Q",
    };
    // One column layout with its setter. When slow is false, not a single line may be counted in
    // SlowLines.
    struct PosCase {
        const char *name;
        std::function<void(ThdgsOfPos &)> set;
        bool slow;
    };
    // The shared columns. The other setters call this first and then change the result, so their
    // own assignments have to come after the call.
    auto common = [](ThdgsOfPos &p) {
        // Columns count from 1 and both ends belong to the range: 7 to 8 takes the two characters
        // 01, and 1 to 5 takes 8001 with the blank behind it.
        p.zjFrom = 1, p.zjTo = 5, p.trkFrom = 7, p.trkTo = 8, p.bjFrom = 10, p.bjTo = 25;
        p.qsNianFrom = 27, p.qsNianTo = 28, p.qsYueFrom = 29, p.qsYueTo = 30, p.qsRiFrom = 31, p.qsRiTo = 32;
        p.qsShiFrom = 34, p.qsShiTo = 35, p.qsFenFrom = 36, p.qsFenTo = 37, p.qsMiaoFrom = 38, p.qsMiaoTo = 39;
        p.thShiFrom = 44, p.thShiTo = 45, p.thFenFrom = 47, p.thFenTo = 48, p.thMiaoFrom = 50, p.thMiaoTo = 51;
        p.BContainHDQSSJ = true, p.BContainHDZZSJ = false;
    };
    const std::vector<PosCase> cases = {
        {"start and duration", common, false},
        {"AM/PM mark and seconds multiplied",
         [&](ThdgsOfPos &p) {
             common(p);
             p.qsAmPmFrom = 41, p.qsAmPmTo = 42, p.thMiaoMultiply = 6;
         },
         false},
        {"information id by the called number's first characters",
         [&](ThdgsOfPos &p) {
             common(p);
             // The first two characters of 013912345678 are 01, the id added below. The number
             // starting with 0044 gives 00, which has no entry, so found and missing ids both
             // occur.
             p.bjLeftFilter = 2;
             TCallTypeItem t;
             t.strCallTypeId = QStringLiteral("01");
             t.callType = 2;
             t.BCount = false;
             p.CallTypes().Add(t);
         },
         false},
        {"information id columns",
         [&](ThdgsOfPos &p) {
             common(p);
             p.infoIdFrom = 53, p.infoIdTo = 53;
             TCallTypeItem t;
             t.strCallTypeId = QStringLiteral("I");
             t.callType = 1;
             t.BCount = true;
             p.CallTypes().Add(t);
         },
         false},
        {"end only, start derived",
         [&](ThdgsOfPos &p) {
             common(p);
             // Run after common, the swaps move the start columns into the end fields without
             // repeating the numbers, and the start fields take over what the end fields held.
             std::swap(p.qsNianFrom, p.zzNianFrom), std::swap(p.qsNianTo, p.zzNianTo);
             std::swap(p.qsYueFrom, p.zzYueFrom), std::swap(p.qsYueTo, p.zzYueTo);
             std::swap(p.qsRiFrom, p.zzRiFrom), std::swap(p.qsRiTo, p.zzRiTo);
             std::swap(p.qsShiFrom, p.zzShiFrom), std::swap(p.qsShiTo, p.zzShiTo);
             std::swap(p.qsFenFrom, p.zzFenFrom), std::swap(p.qsFenTo, p.zzFenTo);
             std::swap(p.qsMiaoFrom, p.zzMiaoFrom), std::swap(p.qsMiaoTo, p.zzMiaoTo);
             // The flags have to change together with the columns; otherwise the format would
             // still announce a start.
             p.BContainHDQSSJ = false, p.BContainHDZZSJ = true;
         },
         false},
        {"account prefix of the called number",
         [&](ThdgsOfPos &p) {
             common(p);
             p.ZhOption.zhInBjLeft = 3;
         },
         false},
        {"accounts go the format's own road",
         [&](ThdgsOfPos &p) {
             common(p);
             p.BContainZH = true, p.ZhOption.zhDirectByPos = true, p.ZhOption.zhFrom = 53, p.ZhOption.zhTo = 53;
         },
         true},
    };
    for (const PosCase &c : cases) {
        SCOPED_TRACE(c.name);
        ThdgsOfPos format;
        c.set(format);
        TqvHdLineCutter cutter(format);
        int records = 0;
        // Seven lines with 60 mutations each make 7 * 61 = 427 lines per case.
        for (const QString &line : Mutations(plain, 60, 11))
            records += ExpectSame(format, line, cutter) ? 1 : 0;
        EXPECT_GT(records, 20);
        // Only the account case may use the slow road. It is not required to: its slow count is
        // simply left unchecked.
        if (!c.slow)
            EXPECT_EQ(cutter.SlowLines(), 0);
    }
}

TEST(HdView, StampsAgreeWithQDate)
{
    // The dates include the first day of year 1, a leap day in a century year, the day after the
    // February of 2100, which has no 29th, and the last day with a four-digit year.
    for (const QDate &d : {QDate(1, 1, 1), QDate(1899, 12, 30), QDate(1970, 1, 1), QDate(2000, 2, 29),
                           QDate(2024, 3, 1), QDate(2100, 3, 1), QDate(9999, 12, 31)}) {
        const TqvHdStamp s = TqvHdStamp::FromParts(d.year(), d.month(), d.day(), 23, 59, 58);
        EXPECT_EQ(s.Date(), d);
        EXPECT_EQ(s.DayOfWeek(), d.dayOfWeek());
        EXPECT_EQ(s.Time(), QTime(23, 59, 58));
        // 23:59:58 plus 2 seconds is midnight, so the carry runs through seconds, minutes and
        // hours into the date. For 9999-12-31 the result lies in year 10000.
        EXPECT_EQ(s.AddSecs(2).Date(), d.addDays(1));
        // The text must be padded with zeros like Qt's: year 1 gives 0001-01-01 23:59:58.
        EXPECT_EQ(s.ToText(), QDateTime(d, QTime(23, 59, 58)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
}

} // namespace
