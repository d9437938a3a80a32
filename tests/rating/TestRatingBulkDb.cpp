// The bulk road's store (TqvHuaDanBulkStore) against the store step (TqvHuaDanStore): the same rated calls
// give the same rows in the same call tables, on SQLite (own statements) and PostgreSQL (the store step).
#include "tests/rating/RatingCases.h"
#include "tests/rating/TestRatingDbFixture.h"

#include "platform/db/UqvBulkInsert.h"
#include "rating/UHuaDanBulkStore.h"

using namespace ratingtest;

namespace {

const QStringList kCallTables = {"gjhd", "gnhd", "teshuhuadan", "IPhd", "pthd", "nxhd", "Cominghd", "Wakehd"};

} // namespace

class DbRatingBulkStore : public RatingDbTest {
protected:
    QStringList AllRows()
    {
        QStringList all;
        for (const QString &t : kCallTables) {
            QStringList rows;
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
    void DeleteAll()
    {
        for (const QString &t : kCallTables)
            g_SqlFunc->ExecSql(QStringLiteral("delete from %1").arg(t), TqvSqlParams());
    }
};

TEST_P(DbRatingBulkStore, StoresTheRowsTheStoreStepStores)
{
    InsertTables(FixtureTables());
    TPBXHuaDan rater;
    std::vector<TqvFetchedHd> records;
    for (const RateCase &c : kCases)
        records.push_back(Hd(c.caller, c.called, c.start, c.seconds, c.callType, c.billed, QString::fromUtf8(c.memo)));
    records.push_back(AccountHd("8001", "01062345678", "2024-03-04 10:00:00", 60, "1234"));
    records.push_back(AccountHd("7777", "01062345678", "2024-03-04 10:00:00", 60, "9999"));
    std::vector<TRatedHd> calls;
    std::vector<TqvRatedRow> rows;
    for (const TqvFetchedHd &r : records) {
        rater.Rate(r);
        calls.push_back(rater.RatedCall());
        TqvHdView v;
        v.m_zj = r.m_zj, v.m_bj = r.m_bj, v.m_trkNum = r.m_trkNum, v.m_zh = r.m_zh, v.m_bZh = r.m_bZh;
        v.m_qssj = TqvHdStamp::FromDateTime(r.m_qssj), v.m_zzsj = TqvHdStamp::FromDateTime(r.m_zzsj);
        v.SetDuration(r.m_thsc);
        v.m_callType = &r.m_callType;
        rows.emplace_back();
        rater.RateView(v, rows.back());
    }
    const std::vector<bool> stored = TqvHuaDanStore().Store(calls);
    EXPECT_EQ(std::count(stored.begin(), stored.end(), true), static_cast<long>(calls.size()));
    const QStringList expected = AllRows();
    ASSERT_EQ(expected.size(), static_cast<qsizetype>(calls.size()));
    DeleteAll();
    {
        TqvBulkSettings bulk(dmConnect->ADOConnection.get());
        const std::vector<bool> bulkStored = TqvHuaDanBulkStore().Store(rows);
        EXPECT_EQ(std::count(bulkStored.begin(), bulkStored.end(), true), static_cast<long>(rows.size()));
    }
    EXPECT_EQ(AllRows(), expected);
}

TEST_P(DbRatingBulkStore, MonthlyJobsAreQueuedAfterTheCommit)
{
    TRatingTables t = FixtureTables();
    t.Users[0].Rule.BAutoYueTongJi = true;
    t.Users[0].Rule.Ri = 4;
    InsertTables(t);
    std::vector<std::pair<QString, int>> jobs;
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

VEXO_RATING_DB_SUITE(DbRatingBulkStore);
