// The bulk road (THuaDan::RateView) against Rate + RatedCall: the rating cases, account and unregistered
// callers, records that cannot be rated, and random records on random tables must come out the same.
#include "rating/UHdRejects.h"
#include "tests/rating/RatingCases.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace ratingtest;

namespace {

// Rates the record both ways; both raise the same or give the same call.
void ExpectSameRating(THuaDan &rater, const TqvFetchedHd &record, const std::string &where)
{
    // Each road keeps its own error text, so an exception raised on one road only shows as a
    // difference between the two strings. An empty text counts as "was rated".
    QString partError, viewError;
    TRatedHd part;
    try {
        rater.Rate(record);
        part = rater.RatedCall();
    } catch (const Exception &e) {
        partError = e.Message();
    }
    const TqvHdView view = TqvHdView::Of(record);
    TqvRatedRow row;
    try {
        rater.RateView(view, row);
    } catch (const Exception &e) {
        viewError = e.Message();
    }
    // A fatal failure inside a helper leaves the helper only, not the calling test. The caller
    // goes on to its next record, so `where` must name the record by itself.
    ASSERT_EQ(viewError, partError) << where;
    // Both roads refused the record with the same text. `part` was then never assigned and `row`
    // may be half filled, so there is nothing to compare.
    if (!partError.isEmpty())
        return;
    const TRatedHd got = row.ToRatedHd();
    EXPECT_EQ(got.m_zj, part.m_zj) << where;
    EXPECT_EQ(got.m_bj, part.m_bj) << where;
    EXPECT_EQ(got.m_trkNum, part.m_trkNum) << where;
    EXPECT_EQ(got.m_zh, part.m_zh) << where;
    EXPECT_EQ(got.m_zhUser, part.m_zhUser) << where;
    EXPECT_EQ(got.m_bZh, part.m_bZh) << where;
    EXPECT_EQ(got.m_qssj, part.m_qssj) << where;
    EXPECT_EQ(got.m_thsc, part.m_thsc) << where;
    EXPECT_EQ(got.m_strThsc, part.m_strThsc) << where;
    EXPECT_EQ(got.AreaCode, part.AreaCode) << where;
    EXPECT_EQ(got.AreaName, part.AreaName) << where;
    EXPECT_EQ(got.Delay, part.Delay) << where;
    EXPECT_EQ(got.m_fxs, part.m_fxs) << where;
    EXPECT_EQ(got.m_strFxs, part.m_strFxs) << where;
    EXPECT_EQ(got.m_hdKind, part.m_hdKind) << where;
    // The charges are compared exactly, without a tolerance: the two roads must do the same
    // arithmetic in the same order, as a difference in the last bit already fails.
    EXPECT_EQ(got.m_huafei, part.m_huafei) << where;
    EXPECT_EQ(got.m_huafei2, part.m_huafei2) << where;
    EXPECT_EQ(got.User.PhoneNum, part.User.PhoneNum) << where;
    EXPECT_EQ(got.User.UserName, part.User.UserName) << where;
    EXPECT_EQ(got.User.Dept, part.User.Dept) << where;
    EXPECT_EQ(got.User.AgreeNum, part.User.AgreeNum) << where;
    EXPECT_EQ(got.User.bYingYeTing, part.User.bYingYeTing) << where;
    EXPECT_EQ(got.User.Rule.BAutoYueTongJi, part.User.Rule.BAutoYueTongJi) << where;
    EXPECT_EQ(got.Record.m_bj, part.Record.m_bj) << where;
    EXPECT_EQ(got.Record.m_qssj, part.Record.m_qssj) << where;
    EXPECT_TRUE(got.Record.m_callType.SameAs(part.Record.m_callType)) << where;
}

} // namespace

TEST(RatingView, RatingCasesComeOutAsRated)
{
    TPBXHuaDan rater(FixtureTables());
    for (const RateCase &c : kCases) {
        const TqvFetchedHd r =
            Hd(c.caller, c.called, c.start, c.seconds, c.callType, c.billed, QString::fromUtf8(c.memo));
        ExpectSameRating(rater, r, c.name);
        // The helper shows only that the two roads agree. The bulk row is also held against the
        // expected kind and cost, so a mistake common to both roads is caught too.
        TqvRatedRow row;
        rater.RateView(TqvHdView::Of(r), row);
        EXPECT_EQ(row.m_hdKind, c.kind) << c.name;
        EXPECT_NEAR(row.m_huafei, c.cost, 1e-9) << c.name;
    }
}

TEST(RatingView, AccountsUnregisteredCallersAndRecordsThatCannotBeRated)
{
    TPBXHuaDan rater(FixtureTables());
    // These calls state no expected result, only that both roads agree, be it on a charge or on an
    // error text. The first three differ only in account or caller.
    ExpectSameRating(rater, AccountHd("8001", "01062345678", "2024-03-04 10:00:00", 60, "1234"), "account");
    ExpectSameRating(rater, AccountHd("8001", "01062345678", "2024-03-04 10:00:00", 60, "9999"), "unknown account");
    ExpectSameRating(rater, AccountHd("7777", "01062345678", "2024-03-04 10:00:00", 60, "1234"), "unregistered");
    ExpectSameRating(rater, Hd("7777", "02155556666", "2024-03-04 10:00:00", 120), "unregistered caller");
    TqvFetchedHd noStart = Hd("8001", "01062345678", "2024-03-04 10:00:00", 60);
    noStart.m_qssj = QDateTime();
    ExpectSameRating(rater, noStart, "no start");
    // Unlike the null time above, this is a valid QDateTime, but its value as a Delphi-style day
    // count is 0. A road testing validity and one testing for zero would part here.
    noStart.m_qssj = QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    ExpectSameRating(rater, noStart, "day zero");
    TqvFetchedHd negative = Hd("8001", "01062345678", "2024-03-04 10:00:00", 60);
    negative.m_thsc = -1;
    ExpectSameRating(rater, negative, "negative duration");
}

TEST(RatingView, RandomRecordsOnRandomTablesComeOutAsRated)
{
    // Tables read back from the fixture plus random records over the numbers and times they cover.
    QRandomGenerator rnd(424242);
    TRatingTables tables = FixtureTables();
    TPBXHuaDan rater(tables);
    QStringList numbers;
    // The area codes of all four tables serve as prefixes, so that random numbers hit real table
    // rows instead of nearly always missing them.
    for (const auto *rows : {&tables.GjAreas, &tables.GnAreas, &tables.TsAreas, &tables.IpAreas})
        for (const TArea &a : *rows)
            numbers << a.AreaCode;
    numbers << ""
            << "0"
            << "00"
            << "9"
            << "17951";
    QStringList callers;
    for (const TPhoneUser &u : tables.Users)
        callers << u.PhoneNum;
    callers << "7777"
            << "";
    const QDateTime base(QDate(2024, 1, 1), QTime(0, 0));
    for (int i = 0; i < 3000; ++i) {
        // The tail is a plain number from 0 to 99999999 without leading zeros, so its length
        // varies from one to eight digits: prefix "0" and a draw of 42 give "042".
        const QString called =
            numbers.at(static_cast<int>(rnd.bounded(numbers.size()))) + QString::number(rnd.bounded(100000000));
        TqvFetchedHd r = Hd("8001", "0", "2024-03-04 10:00:00", 0);
        r.m_zj = callers.at(static_cast<int>(rnd.bounded(callers.size())));
        // About one number in ten is cut to its first 0 to 3 characters, so empty and very short
        // called numbers occur as well.
        r.m_bj = rnd.bounded(10) == 0 ? called.left(static_cast<int>(rnd.bounded(4))) : called;
        // 2024 is a leap year: offsets from 0 to 366 * 86400 - 1 seconds spread the starts over
        // the whole year, 29 February included.
        r.m_qssj = base.addSecs(static_cast<qint64>(rnd.bounded(366 * 24 * 3600)));
        r.m_zzsj = r.m_qssj;
        // Durations run from 0 to 3999 seconds, so calls of no length are among them.
        r.SetDuration(static_cast<qint64>(rnd.bounded(4000)));
        r.m_callType.callType = static_cast<int>(rnd.bounded(6));
        r.m_callType.BCount = rnd.bounded(3) != 0;
        r.m_callType.strMemo = rnd.bounded(2) ? QStringLiteral("备注") : QString();
        if (rnd.bounded(8) == 0) {
            r.m_bZh = true;
            r.m_zh = rnd.bounded(2) ? QStringLiteral("1234") : QStringLiteral("55");
        }
        // The fixed seed repeats the same records on each run of a build, so the index and called
        // number are enough to find a failing one again. Adding or moving a draw in the loop
        // changes the records after it.
        ExpectSameRating(rater, r, QStringLiteral("record %1: %2").arg(i).arg(r.m_bj).toStdString());
    }
}
