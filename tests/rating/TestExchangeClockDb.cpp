// The exchange's clock as the stored calls show it: a call the store step stores whose end lies after the
// server's present tells by about how much the exchange's clock runs ahead, once, and again only when the
// offset changes by a minute or more. On SQLite ("Db/…") the workstation's clock is the server's and is
// fixed; on PostgreSQL ("Pg/…") the calls are stamped ahead of the server's own clock.
#include "rating/UExchangeClock.h"
#include "tests/rating/TestRatingDbFixture.h"
#include "tests/support/VexoTestSupport.h"

#include <QRegularExpression>
#include <QThread>
#include <atomic>
#include <optional>

using namespace ratingtest;

namespace {

// The seconds a notice says the clock runs ahead by; -1 when it says none.
qint64 SaidSeconds(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("交换机的时钟比服务器快约 (\\d+) 秒"));
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

} // namespace

TEST(ExchangeClock, AnEndIsAheadByItsRoundedSecondsBeyondTheStampsRounding)
{
    const QDateTime present(QDate(2024, 3, 4), QTime(12, 0, 0));
    struct Case {
        qint64 ms; // the end after the present
        qint64 ahead;
    };
    const Case cases[] = {
        {-600000, 0},
        {0, 0},
        {999, 0},
        {1499, 0}, // a call stored as it ended: whole seconds, a duration rounded
                   // up
        {1500, 2},
        {2000, 2},
        {95000, 95},
        {95499, 95},
        {95500, 96},
        {86400000, 86400},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExchangeClockAheadSeconds(present.addMSecs(c.ms), present), c.ahead) << c.ms << " ms";
    EXPECT_EQ(ExchangeClockAheadSeconds(QDateTime(), present), 0);
    EXPECT_EQ(ExchangeClockAheadSeconds(present.addSecs(95), QDateTime()), 0);

    const QString notice = ExchangeClockAheadNotice(95, QStringLiteral("8001"), present.addSecs(95), present);
    EXPECT_EQ(notice, QStringLiteral("交换机的时钟比服务器快约 95 秒，请校准交换机的时钟。\r\n"
                                     "话单结束于  ：2024-03-04 12:01:35（主叫 8001）\r\n"
                                     "服务器时间  ：2024-03-04 12:00:00\r\n"
                                     "时间超前的客房话单计入此刻住在该房间的客人。"));
}

// Threads that store calls at once tell one offset once between them.
TEST(ExchangeClock, ThreadsStoringAtOnceTellAnOffsetOnce)
{
    std::atomic<int> told{0};
    SetRatingStatusCallback([&](TqvRatingEvent event, const QString &) {
        if (event == TqvRatingEvent::ClockAhead)
            ++told;
    });
    ForgetExchangeClockNotice();
    const QDateTime present(QDate(2024, 3, 4), QTime(12, 0, 0));
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(QThread::create([&, t] {
            for (int i = 0; i < 200; ++i)
                NoteExchangeClock(present.addSecs(95 + (t + i) % 30), QStringLiteral("8001"), present);
        }));
    for (auto &t : threads)
        t->start();
    for (auto &t : threads)
        ASSERT_TRUE(t->wait(60000));
    EXPECT_EQ(told.load(), 1);
    SetRatingStatusCallback(nullptr);
    ForgetExchangeClockNotice();
}

class DbExchangeClock : public RatingDbTest {
protected:
    void SetUp() override
    {
        RatingDbTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        InsertTables(FixtureTables());
        if (GetParam() == CoreBackend::Sqlite)
            clock.emplace(QDateTime(QDate(2024, 3, 4), QTime(12, 0, 0)));
        ForgetExchangeClockNotice();
    }
    void TearDown() override
    {
        ForgetExchangeClockNotice();
        clock.reset();
        RatingDbTest::TearDown();
    }

    // A rated call of the caller that ends `ahead` seconds after the server's present (before it when
    // negative), as the exchange stamped it.
    TRatedHd CallEndingAhead(qint64 ahead, const QString &caller = QStringLiteral("8001"), qint64 seconds = 61)
    {
        const QDateTime start = dm->GetServerTime().addSecs(ahead - seconds);
        TPBXHuaDan rater;
        EXPECT_TRUE(RateOrReject(rater, Hd(caller, QStringLiteral("01062345678"),
                                           start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), seconds)));
        return rater.RatedCall();
    }

    // The notices of a clock ahead so far.
    QStringList Notices() const
    {
        QStringList out;
        for (const auto &e : events)
            if (e.first == TqvRatingEvent::ClockAhead)
                out << e.second;
        return out;
    }

    // Expects a notice of about `seconds` (the server's clock moves on while the test stamps and stores: a
    // second or two less on PostgreSQL, exactly on the fixed clock).
    void ExpectSaid(const QString &notice, qint64 seconds, const QString &caller = QStringLiteral("8001"))
    {
        const qint64 said = SaidSeconds(notice);
        if (clock)
            EXPECT_EQ(said, seconds) << notice.toStdString();
        else {
            EXPECT_LE(said, seconds) << notice.toStdString();
            EXPECT_GE(said, seconds - 2) << notice.toStdString();
        }
        EXPECT_TRUE(notice.contains(QStringLiteral("（主叫 %1）").arg(caller))) << notice.toStdString();
        EXPECT_TRUE(notice.contains(QStringLiteral("请校准交换机的时钟"))) << notice.toStdString();
    }

    std::optional<vexotest::FixedClock> clock;
};

// One call after another, as live capture stores them: what each tells.
TEST_P(DbExchangeClock, AClockAheadIsToldOnceAndAgainWhenItsOffsetChangesByAMinute)
{
    struct Step {
        const char *what;
        qint64 ahead; // the call's end after the server's present, in seconds
        qint64 told;  // the offset told; 0: nothing
    };
    const Step steps[] = {
        {"a call that ended before the present", -30, 0},
        {"an end a second ahead: the stamps' rounding", 1, 0},
        {"the first call ahead", 95, 95},
        {"a similar offset", 90, 0},
        {"55 s more than told", 150, 0},
        {"three minutes ahead", 180, 180},
        {"a call that ended long ago", -600, 0},
        {"back by more than a minute", 100, 100},
    };
    int notices = 0;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        ASSERT_EQ(TqvHuaDanStore().Store({CallEndingAhead(s.ahead)}), std::vector<bool>{true});
        const QStringList said = Notices();
        ASSERT_EQ(said.size(), notices + (s.told ? 1 : 0)) << said.join('\n').toStdString();
        if (s.told)
            ExpectSaid(said.back(), s.told);
        notices = int(said.size());
    }
    EXPECT_EQ(Count("gnhd"), int(std::size(steps))); // every call is stored whatever its stamp
}

// A batch tells by its latest end, of a call it stored: one read of the server's present a batch.
TEST_P(DbExchangeClock, ABatchTellsByTheLatestEndOfTheCallsItStored)
{
    ASSERT_EQ(TqvHuaDanStore().Store(
                  {CallEndingAhead(-20), CallEndingAhead(200, QStringLiteral("8200")), CallEndingAhead(95)}),
              std::vector<bool>({true, true, true}));
    ASSERT_EQ(Notices().size(), 1) << Notices().join('\n').toStdString();
    ExpectSaid(Notices().front(), 200, QStringLiteral("8200"));

    // A call that could not be stored tells nothing, however far ahead it is stamped.
    ForgetExchangeClockNotice();
    events.clear();
    dm->DropTableIfExists(QStringLiteral("gnhd"));
    EXPECT_EQ(TqvHuaDanStore().Store({CallEndingAhead(500)}), std::vector<bool>{false});
    EXPECT_TRUE(Notices().isEmpty()) << Notices().join('\n').toStdString();
}

VEXO_RATING_DB_SUITE(DbExchangeClock);
