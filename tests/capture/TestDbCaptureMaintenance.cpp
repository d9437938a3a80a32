// The maintenance actions of the call-accounting side on SQLite and PostgreSQL: duplicate calls removed
// in place in one transaction, the business-hall serial numbers reset, the database file compacted; each
// with the capture stopped meanwhile and started again only when it ran, nothing at all when cancelled.
#include "capture/UCaptureMaintenance.h"
#include "capture/UHdProcessThread.h"
#include "core/UqvJfThreadControl.h"
#include "rating/UPhoneUser.h"
#include "tests/capture/CaptureTestSupport.h"

using namespace capturetest;

namespace {

class CaptureMaintenance : public CaptureDbTest {
protected:
    void SetUp() override
    {
        CaptureDbTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        InstallCaptureChain();     // the thread control the actions stop and start
        UseRecvStyle(rsTcpClient); // no peer: the chain runs and receives nothing
    }
    void TearDown() override
    {
        SetJfThreadControl(nullptr);
        SetPhoneCmdSink(nullptr);
        CaptureDbTest::TearDown();
    }
    void Call(const QString &table, const char *phone, const char *number, const char *start, const char *duration,
              double money)
    {
        TqvSqlParams p;
        p.Add(QStringLiteral("PhoneNum"), QString::fromLatin1(phone), ftString)
            .Add(QStringLiteral("callNum"), QString::fromLatin1(number), ftString)
            .Add(QStringLiteral("Trk"), QStringLiteral("1"), ftString)
            .Add(QStringLiteral("startDateTime"), QDateTime::fromString(QString::fromLatin1(start), Qt::ISODate),
                 ftDateTime)
            .Add(QStringLiteral("Duration"), QString::fromLatin1(duration), ftString)
            .Add(QStringLiteral("callMoney"), money, ftFloat);
        g_SqlFunc->ExecSql(QStringLiteral("insert into %1 (PhoneNum, callNum, Trk, startDateTime, Duration, callMoney) "
                                          "values (:PhoneNum, :callNum, :Trk, :startDateTime, :Duration, :callMoney)")
                               .arg(table),
                           p);
    }
    QStringList Ids(const QString &table)
    {
        QStringList ids;
        g_SqlFunc->QueryStrings(QStringLiteral("select id from %1 order by id").arg(table), QStringLiteral("id"), ids);
        return ids;
    }
    THdProcessThread *Processor() const { return g_HdProcessThread.load(); }
};

TEST_P(CaptureMaintenance, DuplicatesGoInPlaceTheFirstOfEachStaysAndTheCaptureRestarts)
{
    Call(QStringLiteral("pthd"), "8001", "5551234", "2026-03-01T10:00:00", "00:01:00", 0.2); // id 1
    Call(QStringLiteral("pthd"), "8001", "5551234", "2026-03-01T10:00:00", "00:01:00", 0.2); // 2: duplicate of 1
    Call(QStringLiteral("pthd"), "8001", "5551234", "2026-03-01T10:00:00", "00:01:01", 0.2); // 3: other duration
    Call(QStringLiteral("pthd"), "8001", "5551234", "2026-03-01T10:00:00", "00:01:00", 0.2); // 4: duplicate of 1
    Call(QStringLiteral("pthd"), "8002", "5551234", "2026-03-01T10:00:00", "00:01:00", 0.2); // 5: other phone
    Call(QStringLiteral("gnhd"), "8001", "010123", "2026-03-01T11:00:00", "00:02:00", 0.6);
    Call(QStringLiteral("gnhd"), "8001", "010123", "2026-03-01T11:00:00", "00:02:00", 0.6);
    Call(QStringLiteral("gnhd"), "8001", "010123", "2026-03-01T11:00:00", "00:02:00", 0.7); // other money
    StartPbxThreads();
    THdProcessThread *before = Processor();
    ASSERT_NE(before, nullptr);

    FilterDuplicateHuaDan();
    EXPECT_EQ(Ids(QStringLiteral("pthd")), (QStringList{"1", "3", "5"}));
    EXPECT_EQ(Ids(QStringLiteral("gnhd")), (QStringList{"1", "3"}));
    EXPECT_EQ(Prompt().told.back().text, QStringLiteral("过滤完毕."));
    // Stopped and started again: a new chain.
    EXPECT_TRUE(JfThreadsRunning());
    EXPECT_NE(Processor(), nullptr);
    EXPECT_NE(Processor(), before);
    // The table was not re-created: the next row numbers on.
    Call(QStringLiteral("pthd"), "8003", "5551234", "2026-03-01T12:00:00", "00:00:10", 0.2);
    EXPECT_EQ(Ids(QStringLiteral("pthd")).last(), QStringLiteral("6"));
}

TEST_P(CaptureMaintenance, AFailingTableLeavesEveryTableAsItWasAndCancelDoesNothing)
{
    Call(QStringLiteral("gjhd"), "8001", "001212", "2026-03-01T10:00:00", "00:01:00", 1.0);
    Call(QStringLiteral("gjhd"), "8001", "001212", "2026-03-01T10:00:00", "00:01:00", 1.0);
    // The seventh table is a view here: deleting from it fails after the first six were filtered.
    g_SqlFunc->ExecSql(QStringLiteral("drop table nxhd"));
    g_SqlFunc->ExecSql(QStringLiteral("create view nxhd as select distinct * from pthd"));
    g_SqlFunc->ExecSql(QStringLiteral("drop table Wakehd")); // a missing table is skipped
    EXPECT_ANY_THROW(FilterDuplicateHuaDan());
    EXPECT_EQ(Ids(QStringLiteral("gjhd")).size(), 2);
    EXPECT_FALSE(JfThreadsRunning()); // it did not run before

    g_SqlFunc->ExecSql(QStringLiteral("drop view nxhd"));
    StartPbxThreads();
    THdProcessThread *running = Processor();
    Prompt().answers = {false};
    FilterDuplicateHuaDan();
    EXPECT_EQ(Ids(QStringLiteral("gjhd")).size(), 2);
    EXPECT_EQ(Processor(), running); // untouched
    FilterDuplicateHuaDan();
    EXPECT_EQ(Ids(QStringLiteral("gjhd")).size(), 1);
}

TEST_P(CaptureMaintenance, ResetYytSerialNumbersStartsTheNextBusinessHallCallAtOne)
{
    TqvHuaDanStore store;
    const auto payPhoneCall = [&](const char *start) {
        TqvFetchedHd r =
            ratingtest::Hd(QStringLiteral("8100"), QStringLiteral("010123456"), QString::fromLatin1(start), 60);
        TPBXHuaDan pbx(LoadRatingTables());
        pbx.Rate(r);
        store.StoreOne(pbx.RatedCall());
    };
    payPhoneCall("2026-03-01 10:00:00");
    payPhoneCall("2026-03-01 10:05:00");
    ASSERT_EQ(g_SqlFunc->QueryInt(QStringLiteral("select max(LSH) from YinYeTingHD")), 2);
    Prompt().answers = {true, false}; // the second question cancelled
    ResetYytSerialNumbers();
    EXPECT_EQ(Count(QStringLiteral("YinYeTingHD")), 2);
    ResetYytSerialNumbers();
    EXPECT_EQ(Count(QStringLiteral("YinYeTingHD")), 0);
    EXPECT_EQ(Prompt().told.back().text, QStringLiteral("营业厅流水号重置完毕。"));
    payPhoneCall("2026-03-01 10:10:00");
    EXPECT_EQ(g_SqlFunc->QueryInt(QStringLiteral("select LSH from YinYeTingHD")), 1);
}

TEST_P(CaptureMaintenance, CompactionOnTheEmbeddedDatabaseOnlyAndTheCaptureOnlyWhenItRan)
{
    if (GetParam() == CoreBackend::Postgres) {
        app->SetEditionFlag(roSqlServer);
        CompactBillingDatabase();
        EXPECT_TRUE(Prompt().questions.empty()); // nothing asked, nothing done
        return;
    }
    StartPbxThreads();
    THdProcessThread *before = Processor();
    CompactBillingDatabase();
    ASSERT_EQ(Prompt().questions.size(), 2u); // the capture's question, then the compaction's own
    EXPECT_EQ(Prompt().told.back().text, QStringLiteral("优化数据库成功."));
    EXPECT_NE(Processor(), before);
    EXPECT_TRUE(JfThreadsRunning());
    EXPECT_EQ(Count(QStringLiteral("pthd")), 0); // the connection opens again on its next use

    StopAllJfThreads();
    CompactBillingDatabase();
    EXPECT_FALSE(JfThreadsRunning()); // not running before: not started
}

VEXO_RATING_DB_SUITE(CaptureMaintenance);

} // namespace
