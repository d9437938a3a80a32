// The charge coefficient a call gets, on the record road (Rate) and on the bulk road (RateView): ties
// between rows, the "0" rows against a specific area, time band before date before weekday, a
// coefficient of 1.0 that counts as none, the edges of a band at midnight, international numbers; and
// the coefficient index against a plain scan of the rows on random tables.
#include "rating/UqvCoefficientIndex.h"
#include "tests/rating/RatingTestData.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace ratingtest;

namespace {

// Month and day are all a date row holds besides its band, with no year, so the 10-01 rows apply
// to the 2023 case as well as to the 2024 ones.
TRiQiYouHui DateRow(const QString &code, int month, int day, const QString &from, const QString &to, double xiShu)
{
    TRiQiYouHui r = Band<TRiQiYouHui>(code, from, to, xiShu);
    r.Yue = month;
    r.Ri = day;
    return r;
}

// Week counts from 0 for Sunday to 6 for Saturday, as the cases on 2024-03-03 and 2024-03-02 show.
// QDate::dayOfWeek gives 7 for a Sunday, so its result cannot be put here as it is.
TXinQiYouHui WeekRow(const QString &code, int week, const QString &from, const QString &to, double xiShu)
{
    TXinQiYouHui r = Band<TXinQiYouHui>(code, from, to, xiShu);
    r.Week = week;
    return r;
}

// Keeps the fixture's tariffs, areas and users and replaces just the three coefficient lists. The
// order inside each list is test data: of the rows that cover a call the last one wins, so moving
// a row changes expected values.
TRatingTables CoefficientTables()
{
    TRatingTables t = FixtureTables();
    // For 010 at 16:30 rows 0 and 3 both cover the call. Row 3 comes later and wins with 1.0, so
    // the 0.9 of row 0 is not used, and on a Monday nothing else applies. At 20:30 only row 5
    // covers it, which gives 0.55.
    t.Sjd = {
        Band<TSjdYouHui>("0", "14:00:00", "18:00:00", 0.9),    // 0
        Band<TSjdYouHui>("0", "15:00:00", "15:59:59", 0.6),    // 1: inside row 0, later: wins there
        Band<TSjdYouHui>("010", "00:00:00", "00:59:59", 0.4),  // 2: from midnight
        Band<TSjdYouHui>("010", "16:00:00", "17:00:00", 1.0),  // 3: full price hides row 0 for 010
        Band<TSjdYouHui>("0755", "23:00:00", "23:59:59", 0.3), // 4: to the end of the day
        Band<TSjdYouHui>("0", "20:00:00", "21:00:00", 0.55),   // 5: a "0" row after the specific rows
        Band<TSjdYouHui>("0755", "23:30:00", "23:30:00", 0.3), // 6: one second, same coefficient as 4
    };
    // On 1 October at 09:30:00 a call to 010 is covered by rows 0, 1 and 2 and takes 0.65 from the
    // last. One second later row 2 is over and row 1 gives 0.75.
    t.RiQi = {
        DateRow("0", 10, 1, "00:00:00", "23:59:59", 0.8),    // 0
        DateRow("010", 10, 1, "09:00:00", "09:59:59", 0.75), // 1
        DateRow("0", 10, 1, "09:30:00", "09:30:00", 0.65),   // 2: one second, after row 1
        DateRow("0", 10, 2, "00:00:00", "23:59:59", 1.0),    // 3: full price: the weekday rows still count
    };
    // A call to 020 on a Sunday at 10:30 is covered by rows 0 and 1 and gets 0.85; at 19:00 only
    // row 0 is left, with 0.7.
    t.XinQi = {
        WeekRow("0", 0, "00:00:00", "23:59:59", 0.7),   // 0: Sunday
        WeekRow("02", 0, "10:00:00", "10:59:59", 0.85), // 1
        WeekRow("0", 6, "22:00:00", "23:59:59", 0.45),  // 2: Saturday evening
        WeekRow("00", 0, "00:00:00", "23:59:59", 0.95), // 3: international numbers on Sundays
        WeekRow("0", 3, "00:00:00", "23:59:59", 0.5),   // 4: Wednesday
    };
    return t;
}

// One call and the coefficient it must get. An fxs of 1.0 stands both for no row at all and for a
// winning row of full price; the name tells which is meant and is printed when a check fails.
struct CoefficientCase {
    const char *name;
    const char *caller;
    const char *called;
    const char *start;
    double fxs;
};

// 2024-03-02 Saturday, 2024-03-03 Sunday, 2024-03-04 Monday; 2023-10-01 Sunday, 2024-10-01 Tuesday,
// 2024-10-02 Wednesday.
const CoefficientCase kCoefficientCases[] = {
    {"band of 0", "8001", "02012345678", "2024-03-04 14:30:00", 0.9},
    {"of two bands that cover the time the later row wins", "8001", "02012345678", "2024-03-04 15:30:00", 0.6},
    {"the later band from its first second", "8001", "02012345678", "2024-03-04 15:00:00", 0.6},
    {"the later band to its last second", "8001", "02012345678", "2024-03-04 15:59:59", 0.6},
    {"after the later band the earlier again", "8001", "02012345678", "2024-03-04 16:00:00", 0.9},
    {"band end inside", "8001", "02012345678", "2024-03-04 18:00:00", 0.9},
    {"after the band end", "8001", "02012345678", "2024-03-04 18:00:01", 1.0},
    {"band from midnight, at midnight", "8001", "01012345678", "2024-03-04 00:00:00", 0.4},
    {"band from midnight, last second", "8001", "01012345678", "2024-03-04 00:59:59", 0.4},
    {"band from midnight, after it", "8001", "01012345678", "2024-03-04 01:00:00", 1.0},
    {"specific area's band over 0's band", "8001", "01012345678", "2024-03-04 16:30:00", 1.0},
    {"the same time for another area keeps 0's band", "8001", "02012345678", "2024-03-04 16:30:00", 0.9},
    {"a 0 row after the specific rows", "8001", "01012345678", "2024-03-04 20:30:00", 0.55},
    {"band to the end of the day, last second", "8001", "075512345678", "2024-03-04 23:59:59", 0.3},
    {"two rows of one area and coefficient", "8001", "075512345678", "2024-03-04 23:30:00", 0.3},
    {"no band before it", "8001", "075512345678", "2024-03-04 22:59:59", 1.0},
    {"a number shorter than the area code", "8001", "075", "2024-03-04 23:30:00", 1.0},
    {"date", "8001", "02012345678", "2024-10-01 12:00:00", 0.8},
    {"date row of the area over 0's", "8001", "01012345678", "2024-10-01 09:15:00", 0.75},
    {"later date row of 0 over the area's", "8001", "01012345678", "2024-10-01 09:30:00", 0.65},
    {"date row of one second, after it", "8001", "01012345678", "2024-10-01 09:30:01", 0.75},
    {"band before date", "8001", "02012345678", "2024-10-01 15:30:00", 0.6},
    {"date before weekday", "8001", "02012345678", "2023-10-01 19:00:00", 0.8},
    {"a date row of 1.0 lets the weekday count", "8001", "02012345678", "2024-10-02 12:00:00", 0.5},
    {"weekday", "8001", "02012345678", "2024-03-03 19:00:00", 0.7},
    {"weekday of the longer code", "8001", "02012345678", "2024-03-03 10:30:00", 0.85},
    {"band before weekday", "8001", "02012345678", "2024-03-03 15:30:00", 0.6},
    {"weekday at midnight", "8001", "02012345678", "2024-03-03 00:00:00", 0.7},
    {"weekday to the end of the day", "8001", "02012345678", "2024-03-03 23:59:59", 0.7},
    {"the next day at midnight", "8001", "02012345678", "2024-03-04 00:00:00", 1.0},
    {"Saturday evening from its first second", "8001", "02012345678", "2024-03-02 22:00:00", 0.45},
    {"Saturday before the evening", "8001", "02012345678", "2024-03-02 21:59:59", 1.0},
    {"0's rows never cover 00 numbers", "8001", "0014155550123", "2024-03-04 15:30:00", 1.0},
    {"00's weekday row covers them", "8001", "0014155550123", "2024-03-03 19:00:00", 0.95},
    {"0's date row does not cover them", "8001", "0014155550123", "2024-10-01 12:00:00", 1.0},
    {"a number of only 0", "8001", "0", "2024-03-04 15:30:00", 0.6},
    {"a local number gets no coefficient", "8001", "88886666", "2024-03-03 19:00:00", 1.0},
    {"unregistered caller", "7777", "02012345678", "2024-03-04 15:30:00", 0.6},
    {"unregistered caller on Sunday", "7777", "02012345678", "2024-03-03 19:00:00", 0.7},
    {"caller without a number", "", "01012345678", "2024-03-04 20:30:00", 0.55},
};

} // namespace

// The expected value is checked on the Rate result alone. RateView is then compared with that
// result, field by field, so a case fails if the roads differ even where the table has no
// expectation, such as the cost.
TEST(RatingCoefficients, BothRoadsGiveTheCoefficientOfTheCase)
{
    // One rater serves all cases in turn, so a value left over from the call before would show up
    // as a wrong result in the next case.
    TPBXHuaDan rater(CoefficientTables());
    for (const CoefficientCase &c : kCoefficientCases) {
        const TqvFetchedHd r = Hd(c.caller, c.called, c.start, 60);
        rater.Rate(r);
        EXPECT_DOUBLE_EQ(rater.m_fxs, c.fxs) << c.name;
        // Taken before RateView runs on the same rater, so the comparison below holds what Rate
        // produced.
        const TRatedHd part = rater.RatedCall();
        TqvRatedRow row;
        rater.RateView(TqvHdView::Of(r), row);
        // Exact equality, unlike the check against the table: both roads must arrive at the same
        // double, not just at a close one.
        EXPECT_EQ(row.m_fxs, part.m_fxs) << c.name;
        EXPECT_EQ(row.m_strFxs, part.m_strFxs) << c.name;
        EXPECT_EQ(row.m_huafei, part.m_huafei) << c.name;
        EXPECT_EQ(row.m_hdKind, part.m_hdKind) << c.name;
        EXPECT_EQ(row.AreaName, part.AreaName) << c.name;
        // The next line dereferences the pointer, so a null ends the test here. Unregistered
        // callers are among the cases, and they too must come with a user.
        ASSERT_NE(row.User, nullptr);
        EXPECT_EQ(row.User->UserName, part.User.UserName) << c.name;
        // The prefix tells registered from unregistered for the callers of this table only: 8001
        // is registered, 7777 and the empty caller are not. A new case with another caller has to
        // fit this rule.
        const bool registered = QString::fromUtf8(c.caller).startsWith(QLatin1String("80"));
        EXPECT_EQ(part.User.UserName == QStringLiteral("用户未登记"), !registered) << c.name;
    }
}

// The plain scan below defines the right answer and the index has to agree with it. The seed is
// fixed, so a failing round comes back on the next run.
TEST(RatingCoefficients, IndexGivesTheLastApplyingRowOfAScan)
{
    // Few short codes, many overlapping windows (some ending before they start), few groups.
    QRandomGenerator rnd(5150);
    // The text "0012" holds two zeros, so half the digits drawn are 0 and codes like "0" and "00"
    // turn up often. The upper bound of bounded is exclusive, hence the + 1.
    auto digits = [&](int minLen, int maxLen) {
        QString s;
        for (int i = static_cast<int>(rnd.bounded(minLen, maxLen + 1)); i > 0; --i)
            s += QLatin1Char("0012"[rnd.bounded(4)]);
        return s;
    };
    int compared = 0;
    for (int round = 0; round < 100; ++round) {
        std::vector<TqvCoefficientIndex::TRowKey> rows;
        // Gives 0 to 79 rows. With an empty table each lookup must answer -1.
        for (int i = static_cast<int>(rnd.bounded(0, 80)); i > 0; --i) {
            TqvCoefficientIndex::TRowKey r;
            // About one row in eight has no area code; such a row must never be found.
            r.AreaCode = rnd.bounded(8) == 0 ? QString() : digits(1, 3);
            r.Group = rnd.bounded(3);
            const qint64 a = rnd.bounded(86400) * 1000, b = rnd.bounded(86400) * 1000;
            // The two ends are swapped independently. With a = 1000 and b = 5000 a swap of both
            // gives 5000 to 1000, a window that covers nothing; a swap of one gives a single
            // instant.
            r.FromMs = rnd.bounded(6) == 0 ? std::max(a, b) : std::min(a, b);
            r.ToMs = rnd.bounded(6) == 0 ? std::min(a, b) : std::max(a, b);
            if (rnd.bounded(10) == 0)
                r.ToMs = r.FromMs; // one instant
            rows.push_back(r);
        }
        TqvCoefficientIndex index;
        index.Build(rows);
        for (int probe = 0; probe < 200; ++probe) {
            // May be empty, and then no row applies.
            const QString number = digits(0, 6);
            const qint64 group = rnd.bounded(3);
            qint64 ms = rnd.bounded(86400) * 1000;
            // Random times are whole seconds and would seldom meet an edge. A third of the probes
            // therefore take the start or end of a row and shift it by -1, 0 or +1 ms, which can
            // give -1 for a band from midnight. The check for empty rows comes first because a row
            // is picked next.
            if (!rows.empty() && rnd.bounded(3) == 0) { // on or next to an edge
                const auto &r = rows[rnd.bounded(static_cast<quint32>(rows.size()))];
                ms = (rnd.bounded(2) ? r.FromMs : r.ToMs) + static_cast<qint64>(rnd.bounded(3)) - 1;
            }
            int expected = -1;
            // Runs from the last row down and stops at the first hit, so expected is the highest
            // position that applies, or -1.
            for (int i = static_cast<int>(rows.size()) - 1; i >= 0 && expected < 0; --i) {
                const auto &r = rows[static_cast<size_t>(i)];
                // The empty code needs its own test, since each string starts with the empty
                // string.
                if (r.AreaCode.isEmpty() || !number.startsWith(r.AreaCode))
                    continue;
                // For the number "0012" a row "0" is passed over while a row "00" applies. The
                // number "0" alone is still covered by "0".
                if (r.AreaCode == QLatin1String("0") && number.startsWith(QLatin1String("00")))
                    continue;
                // Both ends belong to the window. One that ends before it starts can never meet
                // both conditions.
                if (r.Group == group && r.FromMs <= ms && r.ToMs >= ms)
                    expected = i;
            }
            ASSERT_EQ(index.Find(number, group, ms), expected)
                << "round " << round << ", number " << number.toStdString() << ", ms " << ms;
            ++compared;
        }
    }
    // Makes sure the loops really ran in full: 100 rounds of 200 probes.
    EXPECT_EQ(compared, 100 * 200);
}

TEST(RatingCoefficients, TextIndexFindsTheFirstOfEqualTexts)
{
    // 8001 stands at 0 and 3, 8002 at 1 and 6, and the first place must be returned. 800 and 80011
    // are there because they share a beginning with 8001 and must not be taken for it.
    const QStringList texts = {"8001", "8002", "", "8001", "80011", "800", "8002"};
    // The views own no text, so the list they point into has to live as long as they are used.
    std::vector<QStringView> views(texts.begin(), texts.end());
    TqvTextIndex index;
    index.Build(views);
    EXPECT_EQ(index.Find(u"8001"), 0);
    EXPECT_EQ(index.Find(u"8002"), 1);
    EXPECT_EQ(index.Find(u""), 2);
    EXPECT_EQ(index.Find(u"80011"), 4);
    EXPECT_EQ(index.Find(u"800"), 5);
    EXPECT_EQ(index.Find(u"80012"), -1);
    EXPECT_EQ(index.Find(u"7777"), -1);
    // Many texts: every one found at its place.
    QStringList many;
    // Texts from 7000 to 41993 in steps of 7, all different, so each has exactly one right place.
    for (int i = 0; i < 5000; ++i)
        many << QString::number(7000 + i * 7);
    std::vector<QStringView> manyViews(many.begin(), many.end());
    // The second Build must replace the first. 8001 is in this list too, at 143 (7000 + 143 * 7),
    // so an entry kept from the first list would answer 0 and fail below.
    index.Build(manyViews);
    for (int i = 0; i < many.size(); ++i)
        ASSERT_EQ(index.Find(many.at(i)), i);
    // Lies between 7000 and 7007, so it is not in the list.
    EXPECT_EQ(index.Find(u"7001"), -1);
}
