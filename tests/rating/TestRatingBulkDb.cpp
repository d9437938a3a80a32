// The bulk road's store (TqvHuaDanBulkStore) against the store step (TqvHuaDanStore): the same rated calls
// give the same rows in the same call tables, on SQLite (own statements) and PostgreSQL (the store step).
#include "tests/rating/RatingCases.h"
#include "tests/rating/TestRatingDbFixture.h"

#include "capture/format/UhdgsOfSep.h"
#include "platform/db/UqvBulkInsert.h"
#include "rating/UHdRejects.h"
#include "rating/UHuaDanBulkStore.h"

using namespace ratingtest;

namespace {

// All eight tables are read and emptied together, so a row stored in the wrong table shows up as a
// difference too.
const QStringList kCallTables = {"gjhd", "gnhd", "teshuhuadan", "IPhd", "pthd", "nxhd", "Cominghd", "Wakehd"};

} // namespace

class DbRatingBulkStore : public RatingDbTest {
protected:
    // Turns the content of all call tables into one list of texts, so that two ways of storing can
    // be compared with a single equality check. The order is by table and then by id, which makes
    // the order of insertion part of the comparison.
    QStringList AllRows()
    {
        QStringList all;
        for (const QString &t : kCallTables) {
            QStringList rows;
            // The id only sorts and is not in the text, since rows stored again after a delete may
            // get other ids. The cost is compared as a whole number of ten-thousandths, so 0.38
            // becomes 3800 and tiny floating-point differences do not count. In SQL a null in one
            // joined column makes the whole text null.
            g_SqlFunc->QueryStrings(
                QStringLiteral("select PhoneNum || '|' || Account || '|' || AccountUser || '|' || "
                               "cast(BAccount as varchar(5)) || '|' || UserName || '|' || Dept || '|' || AgreeNum || "
                               "'|' || Trk || '|' || callNum || '|' || callPlace || '|' || "
                               "cast(startDateTime as varchar(30)) || '|' || Duration || '|' || coefficient || '|' || "
                               "cast(round(callMoney * 10000) as varchar(30)) as r from %1 order by id")
                    .arg(t),
                "r", rows);
            for (const QString &r : rows)
                all << t + QLatin1Char('|') + r;
        }
        return all;
    }
    // Empties the call tables only; the users and tariffs put in by InsertTables stay, so the next
    // store works on the same base data.
    void DeleteAll()
    {
        for (const QString &t : kCallTables)
            g_SqlFunc->ExecSql(QStringLiteral("delete from %1").arg(t), TqvSqlParams());
    }
};

TEST_P(DbRatingBulkStore, StoresTheRowsTheStoreStepStores)
{
    // The tables go into the database before the rater is built, because this constructor is
    // handed none of them.
    InsertTables(FixtureTables());
    TPBXHuaDan rater;
    std::vector<TqvFetchedHd> records;
    for (const RateCase &c : kCases)
        records.push_back(Hd(c.caller, c.called, c.start, c.seconds, c.callType, c.billed, QString::fromUtf8(c.memo)));
    // The shared cases carry no account, so two account calls are added: one whose account has a
    // user, and one where neither the caller nor the account is registered.
    records.push_back(AccountHd("8001", "01062345678", "2024-03-04 10:00:00", 60, "1234"));
    records.push_back(AccountHd("7777", "01062345678", "2024-03-04 10:00:00", 60, "9999"));
    std::vector<TRatedHd> calls;
    std::vector<TqvRatedRow> rows;
    for (const TqvFetchedHd &r : records) {
        // The same rater rates each record twice, once into a TRatedHd for the store step and once
        // through a view for the bulk road, so both results rest on the same tariffs.
        rater.Rate(r);
        calls.push_back(rater.RatedCall());
        TqvHdView v;
        v.m_zj = r.m_zj, v.m_bj = r.m_bj, v.m_trkNum = r.m_trkNum, v.m_zh = r.m_zh, v.m_bZh = r.m_bZh;
        v.m_qssj = TqvHdStamp::FromDateTime(r.m_qssj), v.m_zzsj = TqvHdStamp::FromDateTime(r.m_zzsj);
        v.SetDuration(r.m_thsc);
        // The view holds a pointer to the record's call type, so the record must stay alive and in
        // place until RateView has run.
        v.m_callType = &r.m_callType;
        // RateView fills a row that already exists, so an empty one is added first and passed by
        // reference.
        rows.emplace_back();
        rater.RateView(v, rows.back());
    }
    const std::vector<bool> stored = TqvHuaDanStore().Store(calls);
    EXPECT_EQ(std::count(stored.begin(), stored.end(), true), static_cast<long>(calls.size()));
    const QStringList expected = AllRows();
    // One row per call is required before the comparison; otherwise two roads that both lost the
    // same call would look equal.
    ASSERT_EQ(expected.size(), static_cast<qsizetype>(calls.size()));
    DeleteAll();
    {
        // The settings object is bound to the connection and lives only inside this block, so it
        // is gone before the rows are read back.
        TqvBulkSettings bulk(dmConnect->ADOConnection.get());
        const std::vector<bool> bulkStored = TqvHuaDanBulkStore().Store(rows);
        EXPECT_EQ(std::count(bulkStored.begin(), bulkStored.end(), true), static_cast<long>(rows.size()));
    }
    EXPECT_EQ(AllRows(), expected);
}

// The bulk road keeps the texts as the store step does: a trunk longer than its column stored cut to it (the
// row the store step writes) and said once; a called number longer than its column refuses its call to the
// rejected-records file while the others of the batch are stored.
TEST_P(DbRatingBulkStore, CutsAndRefusesTheTextsTheStoreStepCutsAndRefuses)
{
    InsertTables(FixtureTables());
    TPBXHuaDan rater;
    // Appends to the two result lists and does not clear them, which is why they are emptied by
    // hand before the second batch.
    const auto rate = [&rater](std::vector<TqvFetchedHd> &records, std::vector<TRatedHd> &calls,
                               std::vector<TqvRatedRow> &rows) {
        for (const TqvFetchedHd &r : records) {
            rater.Rate(r);
            calls.push_back(rater.RatedCall());
            TqvHdView v;
            v.m_zj = r.m_zj, v.m_bj = r.m_bj, v.m_trkNum = r.m_trkNum;
            v.m_qssj = TqvHdStamp::FromDateTime(r.m_qssj), v.m_zzsj = TqvHdStamp::FromDateTime(r.m_zzsj);
            v.SetDuration(r.m_thsc);
            v.m_callType = &r.m_callType;
            rows.emplace_back();
            rater.RateView(v, rows.back());
        }
    };
    std::vector<TqvFetchedHd> records = {Hd("8001", "01062345678", "2024-03-04 10:00:00", 60),
                                         Hd("8002", "02088889999", "2024-03-04 10:01:00", 60)};
    // This trunk has 30 characters and the column keeps 20, so "T9005-SIP-TRUNK-GROU" is what both
    // roads must store.
    records[1].m_trkNum = QStringLiteral("T9005-SIP-TRUNK-GROUP-NORTH-01");
    std::vector<TRatedHd> calls;
    std::vector<TqvRatedRow> rows;
    rate(records, calls, rows);
    EXPECT_EQ(TqvHuaDanStore().Store(calls), std::vector<bool>(2, true));
    const QStringList expected = AllRows();
    ASSERT_EQ(expected.size(), 2);
    EXPECT_TRUE(expected[1].contains(QStringLiteral("|T9005-SIP-TRUNK-GROU|"))) << expected[1].toStdString();
    // The event count runs on through the whole test: 1 after the store step, 2 after the bulk
    // store of the same calls, 3 after the second batch.
    EXPECT_EQ(EventCount(TqvRatingEvent::TextCut), 1);
    DeleteAll();
    EXPECT_EQ(TqvHuaDanBulkStore().Store(rows), std::vector<bool>(2, true));
    EXPECT_EQ(AllRows(), expected);
    EXPECT_EQ(EventCount(TqvRatingEvent::TextCut), 2);

    // With a called number longer than its column in the batch.
    DeleteAll();
    // The second called number has 3 + 98 = 101 characters. Unlike the trunk it must not be cut,
    // since a shortened number would be a different one.
    std::vector<TqvFetchedHd> more = {records[1],
                                      Hd("8001", "010" + QString(98, QLatin1Char('6')), "2024-03-04 10:02:00", 60)};
    calls.clear();
    rows.clear();
    rate(more, calls, rows);
    // The flags follow the order of the rows, so the caller can tell which call was refused.
    EXPECT_EQ(TqvHuaDanBulkStore().Store(rows), std::vector<bool>({true, false}));
    EXPECT_EQ(AllRows(), QStringList{expected[1]});
    EXPECT_EQ(EventCount(TqvRatingEvent::TextCut), 3);
    const QList<TRejectedHd> rejected = ReadRejectedHd();
    ASSERT_EQ(rejected.size(), 1);
    // The rejected record keeps the number at its full length of 101 characters.
    EXPECT_EQ(rejected[0].Record.m_bj.size(), 101);
}

TEST_P(DbRatingBulkStore, MonthlyJobsAreQueuedAfterTheCommit)
{
    TRatingTables t = FixtureTables();
    t.Users[0].Rule.BAutoYueTongJi = true;
    // With Ri at 4, a call on 4 December 2024 gives a job for January 2025, so the year has to
    // move on together with the month.
    t.Users[0].Rule.Ri = 4;
    InsertTables(t);
    std::vector<std::pair<QString, int>> jobs;
    // The sink writes year and month as one number, year * 100 + month, so January 2025 is 202501.
    // It fills a local list by reference, and the list is checked as soon as Store returns.
    SetYueTongJiJobSink(
        [&](const TPhoneUser &u, int year, int month) { jobs.emplace_back(u.PhoneNum, year * 100 + month); });
    TPBXHuaDan rater;
    const TqvFetchedHd r = Hd(t.Users[0].PhoneNum, "01062345678", "2024-12-04 10:00:00", 60);
    TqvHdView v;
    v.m_zj = r.m_zj, v.m_bj = r.m_bj;
    v.m_qssj = TqvHdStamp::FromDateTime(r.m_qssj), v.m_zzsj = v.m_qssj;
    v.SetDuration(r.m_thsc);
    v.m_callType = &r.m_callType;
    std::vector<TqvRatedRow> rows(1);
    rater.RateView(v, rows[0]);
    EXPECT_EQ(TqvHuaDanBulkStore().Store(rows), std::vector<bool>({true}));
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0], std::make_pair(t.Users[0].PhoneNum, 202501));
}

// StoreLines (cut, rate and bind chunk by chunk in one transaction) against each line cut, rated with
// RateView and the rows stored with Store, for chunks of one line, a few lines and the whole batch; with a
// line that is no record, a call that cannot be rated (rejected once per run) and, in the second batch, a
// business-hall phone's call (the whole batch then goes the store step's road).
TEST_P(DbRatingBulkStore, StoreLinesStoresWhatCutRateAndStoreStore)
{
    InsertTables(FixtureTables());
    ThdgsOfSep sep;
    sep.FieldSeparator = QStringLiteral(",");
    // Field positions count from 1 and must match the order in which the line lambda below joins
    // its parts: caller, called, trunk, start, end, seconds.
    sep.zjIndex = 1, sep.bjIndex = 2, sep.trkIndex = 3, sep.qsDateTimeIndex = 4, sep.zzDateTimeIndex = 5;
    sep.durationIndex = 6;
    auto line = [](const QString &caller, const QString &called, const QString &start, qint64 seconds) {
        const QDateTime at = At(start);
        return caller + QLatin1Char(',') + called + QStringLiteral(",01,") + at.toString("yyyy-MM-dd HH:mm:ss") +
               QLatin1Char(',') + at.addSecs(seconds).toString("yyyy-MM-dd HH:mm:ss") + QLatin1Char(',') +
               QString::number(seconds) + QLatin1Char(',');
    };
    std::vector<QString> plain;
    // The text line has no field for the call type or the billed flag, so only cases with call
    // type 0 that are billed can be written as lines.
    for (const RateCase &c : kCases)
        if (c.callType == 0 && c.billed)
            plain.push_back(line(c.caller, c.called, c.start, c.seconds));
    // A single field without separators: the cutter returns a value other than 0, and the line
    // counts as read but not as a call.
    plain.insert(plain.begin() + 3, QStringLiteral("8001"));                                 // no record
    // This number leads to the tariff code with the zero unit, so it cuts well and fails only when
    // it is rated.
    plain.insert(plain.begin() + 5, line("8001", "03101234567", "2024-03-04 10:00:00", 60)); // not rated
    plain.push_back(line("8200", "01062345678", "2024-03-05 10:00:00", 30));
    std::vector<QString> withHall = plain;
    // The hall phone's call sits in the middle of the batch, with ordinary calls on both sides
    // that must still be stored in their order.
    withHall.insert(withHall.begin() + 7, line("8100", "01062345678", "2024-03-04 11:00:00", 90));

    // The monthly jobs are dropped here; this test looks only at rows, counts and rejected
    // records.
    SetYueTongJiJobSink([](const TPhoneUser &, int, int) {});
    TPBXHuaDan rater;
    for (const std::vector<QString> *lines : {&plain, &withHall}) {
        TqvHdLineCutter cutter(sep);
        std::vector<TqvRatedRow> rows;
        qint64 calls = 0;
        for (const QString &l : *lines) {
            TqvHdView v;
            if (cutter.Cut(l, v) != 0)
                continue;
            ++calls;
            rows.emplace_back();
            try {
                rater.RateView(v, rows.back());
            } catch (const Exception &) {
                // The row was added before rating, so a call that cannot be rated has to take its
                // empty row away again, or it would be stored.
                rows.pop_back();
            }
        }
        // One line is no record, so there is one call fewer than lines; the call that cannot be
        // rated takes off another, which leaves two fewer rows.
        ASSERT_EQ(calls, static_cast<qint64>(lines->size()) - 1);
        ASSERT_EQ(rows.size(), lines->size() - 2);
        DeleteAll();
        TqvHuaDanBulkStore().Store(rows);
        const QStringList expected = AllRows();
        ASSERT_EQ(expected.size(), static_cast<qsizetype>(rows.size()));
        // A chunk of one line puts a border after every line, and three lines put borders between
        // good and bad ones; the result must not depend on where they fall.
        for (const size_t chunk : {size_t(1), size_t(3), TqvHuaDanBulkStore::kChunkLines}) {
            SCOPED_TRACE(testing::Message() << "chunk " << chunk << ", " << lines->size() << " lines");
            DeleteAll();
            // The rejected-records file is not emptied between the runs, so each run is measured
            // by what it adds.
            const qsizetype rejectedBefore = ReadRejectedHd().size();
            TqvBulkSettings bulk(dmConnect->ADOConnection.get());
            TqvHuaDanBulkStore store;
            TqvBulkStepTimes times;
            const TqvBulkLines got = store.StoreLines(*lines, cutter, rater, &times, chunk);
            EXPECT_EQ(got.Lines, static_cast<qint64>(lines->size()));
            EXPECT_EQ(got.Calls, calls);
            EXPECT_EQ(got.Rated, static_cast<qint64>(rows.size()));
            EXPECT_EQ(got.Stored, static_cast<qint64>(rows.size()));
            EXPECT_EQ(store.LastRows().size(), rows.size());
            EXPECT_EQ(AllRows(), expected);
            const QList<TRejectedHd> rejected = ReadRejectedHd();
            // Exactly one more per run: the call that failed in rating. The line that is no record
            // does not get into the file, and a call rejected twice, as when a batch changes
            // roads, would fail here.
            ASSERT_EQ(rejected.size(), rejectedBefore + 1);
            EXPECT_EQ(rejected.last().Stage, QStringLiteral("rate"));
            EXPECT_EQ(rejected.last().Record.m_bj, QStringLiteral("03101234567"));
            EXPECT_GT(times.CutNs + times.RateNs + times.StoreNs, 0);
        }
    }
}

VEXO_RATING_DB_SUITE(DbRatingBulkStore);
