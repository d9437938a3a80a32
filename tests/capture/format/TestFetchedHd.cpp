#include "capture/format/UqvFetchedHd.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

TqvFetchedHd Sample()
{
    TqvFetchedHd r;
    r.m_zj = QStringLiteral("8102");
    r.m_bj = QStringLiteral("13912345678");
    r.m_qssj = QDateTime(QDate(2016, 5, 4), QTime(10, 0, 0));
    r.m_zzsj = QDateTime(QDate(2016, 5, 4), QTime(10, 1, 5));
    // 65 seconds is also the distance between the two times above, so the sample is consistent.
    r.SetDuration(65);
    r.m_callType.callType = 3;
    return r;
}

TEST(FetchedHd, NewRecord)
{
    TqvFetchedHd r;
    EXPECT_TRUE(r.m_zj.isEmpty());
    EXPECT_FALSE(r.m_bZh);
    EXPECT_FALSE(r.m_qssj.isValid());
    EXPECT_FALSE(r.HasStart());
    EXPECT_EQ(r.m_thsc, 0);
    EXPECT_EQ(r.m_callType.callType, 0);
    EXPECT_TRUE(r.m_callType.BCount);
    EXPECT_EQ(r.m_callType.strMemo, QStringLiteral("默认收费"));
    EXPECT_EQ(r.m_jxhao + r.m_kahao + r.m_lnum, 0);
    // Midnight of 1899-12-30 is a valid QDateTime but the zero of the OLE date count, so HasStart
    // treats it as not set.
    r.m_qssj = QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    EXPECT_FALSE(r.HasStart()); // the value 0
}

TEST(FetchedHd, DurationText)
{
    TqvFetchedHd r;
    // 3723 is 1 * 3600 + 2 * 60 + 3.
    r.SetDuration(3723);
    EXPECT_EQ(r.m_strThsc, QStringLiteral("01:02:03"));
    r.SetDuration(100 * 3600 + 5);
    EXPECT_EQ(r.m_strThsc, QStringLiteral("100:00:05")); // hours not wrapped
}

TEST(FetchedHd, ForwardingLine)
{
    const TqvFetchedHd r = Sample();
    const QString line = r.ToText();
    EXPECT_EQ(line, QStringLiteral("8102           |13912345678                   |          |0|               |"
                                   "2016-05-04 10:00:00|2016-05-04 10:01:05|       00:01:05|0003|"));
    // The fields are 15, 30, 10, 1, 15, 19, 19, 15 and 4 characters wide, 128 in all, and each is
    // followed by a bar, which makes 137. The duration is padded on the left, the other texts on
    // the right.
    EXPECT_EQ(line.size(), 137);
    EXPECT_EQ(line.count(QLatin1Char('|')), 9);
    // The record keeps its empty trunk and account.
    EXPECT_TRUE(r.m_trkNum.isEmpty());
    EXPECT_TRUE(r.m_zh.isEmpty());
}

TEST(FetchedHd, ForwardingLineCutsLongFields)
{
    TqvFetchedHd r = Sample();
    r.m_zj = QString(20, QLatin1Char('1'));
    r.m_bj = QString(31, QLatin1Char('2'));
    r.m_trkNum = QStringLiteral("T9005");
    r.m_bZh = true;
    r.m_zh = QStringLiteral("4711");
    // Set directly and without SetDuration, to show that the line uses this text and keeps its
    // first 15 characters.
    r.m_strThsc = QStringLiteral("1234567890123456789");
    const QStringList parts = r.ToText().split(QLatin1Char('|'));
    // Nine fields give ten parts, because the bar after the last field leaves an empty one.
    ASSERT_EQ(parts.size(), 10);
    EXPECT_EQ(parts[0], QString(15, QLatin1Char('1')));
    EXPECT_EQ(parts[1], QString(30, QLatin1Char('2')));
    EXPECT_EQ(parts[2], QStringLiteral("T9005     "));
    EXPECT_EQ(parts[3], QStringLiteral("1"));
    EXPECT_EQ(parts[4], QStringLiteral("4711           "));
    EXPECT_EQ(parts[7], QStringLiteral("123456789012345"));
    EXPECT_TRUE(parts[9].isEmpty());
}

TEST(FetchedHd, ForwardingLineLeavesProcessSettingsAlone)
{
    const QLocale before = QLocale();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TqvFetchedHd r = Sample();
    // A missing start is written as the zero date, so the field keeps its width and the later ones
    // stay in place.
    r.m_qssj = QDateTime();
    const QString line = r.ToText();
    EXPECT_TRUE(line.contains(QStringLiteral("|1899-12-30 00:00:00|2016-05-04 10:01:05|")));
    EXPECT_EQ(QLocale().language(), QLocale::German);
    // The default locale belongs to the whole process, so it is put back for the tests that run
    // later.
    QLocale::setDefault(before);
}

TEST(FetchedHd, AssignCopiesEverything)
{
    TqvFetchedHd source = Sample();
    source.m_callType.BCount = false;
    source.m_callType.strMemo = QStringLiteral("来话");
    source.m_infoId = QStringLiteral("I");
    source.m_lnum = 4;
    TqvFetchedHd target;
    EXPECT_EQ(&target.Assign(source), &target);
    EXPECT_FALSE(target.m_callType.BCount);
    EXPECT_EQ(target.m_callType.strMemo, QStringLiteral("来话"));
    EXPECT_EQ(target.m_infoId, QStringLiteral("I"));
    EXPECT_EQ(target.m_lnum, 4);
    EXPECT_EQ(target.ToText(), source.ToText());
    // Assigning a record to itself must leave its fields intact.
    target.Assign(target);
    EXPECT_EQ(target.m_zj, QStringLiteral("8102"));
    target.Clear();
    EXPECT_TRUE(target.m_zj.isEmpty());
    // Assign had copied false from the source, so true shows that Clear restores the default call
    // type as well.
    EXPECT_TRUE(target.m_callType.BCount);
}

} // namespace
