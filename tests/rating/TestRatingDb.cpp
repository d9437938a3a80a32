// Call accounting on the database (SQLite "Db/…" and PostgreSQL "Pg/…"): the tables and their upgrade,
// rating from the stored tariffs, rated calls stored by category with their phone user, calls that cannot
// be stored kept and rated again, business-hall serial numbers and print-outs, monthly jobs.
#include "tests/rating/RatingCases.h"
#include "tests/rating/TestRatingDbFixture.h"

#include "platform/UqvCodePage.h"
#include "platform/UqvRawPrinter.h"
#include "platform/db/UADODataSet.h"
#include "rating/UDHCXOption.h"
#include "rating/UShownMoney.h"
#include "rating/UYinYeTing.h"

#include <QFile>
#include <QThread>
#include <tuple>

using namespace ratingtest;

namespace {

// Only the existence of these tables is checked, not their columns. A table added to the data
// module has to be added here to be covered.
const QStringList kRatingTables = {
    "gjhd",          "gnhd",           "teshuhuadan",  "IPhd",           "pthd",        "nxhd",        "Cominghd",
    "Wakehd",        "HDChaXun",       "YinYeTingHD",  "FeiLvDaiMa",     "GjFeiLv",     "GnFeiLv",     "TeShuFeiLv",
    "IpFeiLv",       "MrFeiLv",        "SjdYouHui",    "RiQiYouHui",     "XinQiYouHui", "GjIdList",    "GnIdList",
    "JiXiangPeiZhi", "PhoneYaJinJiLu", "tel_zhanghao", "MianFeiJuXiang", "TeShuHaoMa",  "BoHaoCanShu", "groupname",
    "groupuser",     "DHCXOption",     "HdTongJi",     "YueJieSuan"};

} // namespace

// Shared by the tests below and by DbRatingThreads, which derives from it. Each test starts by
// filling the tables it needs, because the rating objects read their tariffs when they are built.
class DbRatingStore : public RatingDbTest {
protected:
    // Rates the records with a rating object read from the database.
    std::vector<TRatedHd> RateAll(const std::vector<TqvFetchedHd> &records)
    {
        // Built anew on each call, so InsertTables must have run before, and tariff changes made
        // between two calls are seen.
        TPBXHuaDan rater;
        std::vector<TRatedHd> calls;
        // A refused record goes to the rejected-records file and is left out of the result, so the
        // result may be shorter than the input and positions then no longer match.
        for (const TqvFetchedHd &r : records)
            if (RateOrReject(rater, r))
                calls.push_back(rater.RatedCall());
        return calls;
    }
};

// Puts an older form of one call table in place, without the AccountUser column, and expects the
// upgrade to add it.
TEST_P(DbRatingStore, TablesExistAndTheUpgradeAddsAccountUserToOlderCallTables)
{
    for (const QString &t : kRatingTables)
        EXPECT_TRUE(dm->TableExists(t)) << t.toStdString();
    dm->DropTableIfExists("gnhd");
    // Sql takes the statement for SQLite first and the one for PostgreSQL second; the two must
    // describe the same columns, since the checks after them are shared.
    g_SqlFunc->ExecSql(
        Sql("create table gnhd (id INTEGER PRIMARY KEY AUTOINCREMENT, PhoneNum varchar(50), "
            "Account varchar(100), BAccount bit, UserName varchar(100), Dept varchar(100), "
            "AgreeNum varchar(50), Trk varchar(20), callNum varchar(100), callPlace varchar(100), "
            "startDateTime datetime, Duration varchar(20), coefficient varchar(20), callMoney float)",
            "create table gnhd (id serial primary key, PhoneNum citext, Account citext, BAccount boolean, "
            "UserName citext, Dept citext, AgreeNum citext, Trk citext, callNum citext, callPlace citext, "
            "startDateTime timestamp(0), Duration citext, coefficient citext, callMoney double precision)"));
    // Without this the check after the upgrade would prove nothing: the column might have been
    // there all along.
    ASSERT_FALSE(dm->FieldExists("gnhd", "AccountUser"));
    Upgrade(); // the data module registered the call-accounting step
    EXPECT_TRUE(dm->FieldExists("gnhd", "AccountUser"));
    // The upgrade has to bear being run again on a table that already has the column, because
    // adding an existing column is an error in SQL.
    Upgrade();
    EXPECT_TRUE(dm->FieldExists("gnhd", "AccountUser"));
}

// Rates the same calls with two objects, one that read its tables from the database and one that
// was handed them. A difference means a value was changed on its way into or out of the tables.
TEST_P(DbRatingStore, RatingFromTheStoredTablesMatchesTheTables)
{
    // Must come before fromDb is built, since its constructor reads the tables.
    InsertTables(FixtureTables());
    TPBXHuaDan fromDb;
    TPBXHuaDan inMemory(FixtureTables());
    // The fixture has one tariff row that draws a warning, ZERO. The count has to be sure before
    // first() is called, which needs a non-empty list.
    ASSERT_EQ(fromDb.LoadWarnings().size(), 1);
    EXPECT_TRUE(fromDb.LoadWarnings().first().contains("ZERO"));
    const std::vector<TqvFetchedHd> records = {Hd("8001", "0014155550123", "2024-03-04 10:00:00", 65),
                                               Hd("8001", "02088889999", "2024-03-04 22:30:00", 60),
                                               Hd("8001", "02155556666", "2024-03-04 22:30:00", 120),
                                               Hd("8003", "02155556666", "2024-03-04 10:00:00", 120),
                                               Hd("8001", "1795101062345678", "2024-03-04 10:00:00", 60),
                                               Hd("8001", "15312345678", "2024-10-01 10:00:00", 60),
                                               Hd("7777", "88886666", "2024-03-03 10:00:00", 241),
                                               AccountHd("8001", "01062345678", "2024-03-04 10:00:00", 9, "1234")};
    // Both objects hold the result of their latest call only, so each record is rated and compared
    // before the next.
    for (const TqvFetchedHd &r : records) {
        fromDb.Rate(r);
        inMemory.Rate(r);
        EXPECT_EQ(fromDb.m_hdKind, inMemory.m_hdKind) << r.m_bj.toStdString();
        EXPECT_EQ(fromDb.AreaName, inMemory.AreaName) << r.m_bj.toStdString();
        EXPECT_DOUBLE_EQ(fromDb.m_fxs, inMemory.m_fxs) << r.m_bj.toStdString();
        EXPECT_NEAR(fromDb.m_huafei, inMemory.m_huafei, 1e-9) << r.m_bj.toStdString();
        // The names are compared, not the pointers, as each object loaded its own users.
        EXPECT_EQ(fromDb.m_pUser->UserName, inMemory.m_pUser->UserName);
        EXPECT_EQ(fromDb.m_zhUser, inMemory.m_zhUser);
    }
}

// Runs the shared case table against tariffs that went through the database, so a case added to it
// is checked here on both back ends.
TEST_P(DbRatingStore, RatingCasesGiveTheirCostsFromTheStoredTables)
{
    InsertTables(FixtureTables());
    TPBXHuaDan rater;
    for (const RateCase &c : kCases) {
        SCOPED_TRACE(c.name);
        // If Rate throws, the test stops here, since the fields checked below would not be the
        // result of this case.
        ASSERT_NO_THROW(
            rater.Rate(Hd(c.caller, c.called, c.start, c.seconds, c.callType, c.billed, QString::fromUtf8(c.memo))));
        EXPECT_EQ(rater.m_hdKind, c.kind);
        EXPECT_EQ(rater.AreaName, QString::fromUtf8(c.place));
        // A null storedCalled means that the number is kept as it was dialled.
        EXPECT_EQ(rater.m_bj, QString::fromUtf8(c.storedCalled ? c.storedCalled : c.called));
        EXPECT_DOUBLE_EQ(rater.m_fxs, c.fxs);
        EXPECT_EQ(rater.m_strFxs, QString::fromUtf8(c.strFxs));
        EXPECT_NEAR(rater.m_huafei, c.cost, 1e-9);
    }
}

// One call for each category, then the rows of each call table compared as text. The position of
// the calls counts, because one of them is picked by index below.
TEST_P(DbRatingStore, RatedCallsLandInTheTableOfTheirCategoryWithTheirUser)
{
    InsertTables(FixtureTables());
    std::vector<TRatedHd> calls = RateAll({
        Hd("8001", "0014155550123", "2024-03-04 10:00:00", 65),          // gjhd
        Hd("8001", "02088889999", "2024-03-04 22:30:00", 65),            // gnhd, 50%
        Hd("8002", "15312345678", "2024-03-04 10:00:00", 60),            // teshuhuadan
        Hd("8003", "1795101062345678", "2024-03-04 10:00:00", 60),       // IPhd
        Hd("7777", "88886666", "2024-03-04 10:00:00", 60),               // pthd, unregistered
        Hd("8001", "8002", "2024-03-04 10:00:00", 30, 2, false, ""),     // nxhd
        Hd("8001", "02088889999", "2024-03-04 10:00:00", 30, 1, true),   // Cominghd
        Hd("8001", "8001", "2024-03-04 06:30:00", 20, 3, false, "叫醒"), // Wakehd
    });
    // calls[4] is used next, and a refused record would have moved the later calls one place up.
    ASSERT_EQ(calls.size(), 8u);
    // A copy of the pthd call with a category that has no table of its own. It differs in nothing
    // else, which is why pthd is expected to hold two equal rows.
    TRatedHd odd = calls[4];
    odd.m_hdKind = 99; // any other category: pthd
    calls.push_back(odd);
    const std::vector<bool> stored = TqvHuaDanStore().Store(calls);
    // Store gives one flag for each call: the eight rated ones and the copy.
    EXPECT_EQ(std::count(stored.begin(), stored.end(), true), 9);
    EXPECT_EQ(CallRows("gjhd"), QStringList({"8001|801|客房部|HT-01|0014155550123|美利坚合众国|00:01:05|100%"}));
    EXPECT_EQ(CallRows("gnhd"), QStringList({"8001|801|客房部|HT-01|02088889999|广东省广州市|00:01:05|50%"}));
    EXPECT_EQ(CallRows("teshuhuadan"), QStringList({"8002|802|客房部|HT-02|15312345678|中国电信|00:01:00|100%"}));
    EXPECT_EQ(CallRows("IPhd"), QStringList({"8003|803|客房部|HT-03|1795101062345678|IP电话|00:01:00|100%"}));
    EXPECT_EQ(CallRows("pthd"), QStringList({"7777|用户未登记|部门未登记||88886666|市话|00:01:00|100%",
                                             "7777|用户未登记|部门未登记||88886666|市话|00:01:00|100%"}));
    EXPECT_EQ(CallRows("nxhd"), QStringList({"8001|801|客房部|HT-01|8002|内线电话|00:00:30|0%"}));
    EXPECT_EQ(CallRows("Cominghd"), QStringList({"8001|801|客房部|HT-01|02088889999|广东省广州市|00:00:30|100%"}));
    EXPECT_EQ(CallRows("Wakehd"), QStringList({"8001|801|客房部|HT-01|8001|叫醒|00:00:20|0%"}));
    // The query has no condition; it relies on the one row that was checked above.
    EXPECT_NEAR(g_SqlFunc->QueryFloat("select callMoney from gjhd"), 8.8, 1e-9);
    EXPECT_NEAR(g_SqlFunc->QueryFloat("select callMoney from IPhd"), 0.4, 1e-9);
    // The file need not exist when nothing was refused, so its existence is tested before it is
    // read.
    EXPECT_TRUE(QFile::exists(RejectedHdFileName()) == false || ReadRejectedHd().isEmpty());
}

// StoreRatedRecord stores what the rating object holds at that moment, so each Rate is followed by
// its own store. The third call has no account and comes last to show that nothing of the account
// before it stays behind.
TEST_P(DbRatingStore, AccountCallsKeepTheirAccountUser)
{
    InsertTables(FixtureTables());
    TPBXHuaDan rater;
    rater.Rate(AccountHd("8001", "01062345678", "2024-03-04 10:00:00", 60, "1234"));
    StoreRatedRecord(rater);
    rater.Rate(AccountHd("7777", "01062345678", "2024-03-04 10:00:00", 60, "9999"));
    StoreRatedRecord(rater);
    rater.Rate(Hd("8001", "01062345678", "2024-03-04 10:00:00", 60));
    StoreRatedRecord(rater);
    QStringList rows;
    // PostgreSQL has a real boolean, turned into 1 or 0 so that one expected text fits both back
    // ends. Joining with || gives null as soon as one part is null, so the rows also prove that
    // the empty fields are stored as empty texts.
    g_SqlFunc->QueryStrings(
        Sql("select Account || '|' || AccountUser || '|' || BAccount || '|' || UserName as r from gnhd order by id",
            "select Account || '|' || AccountUser || '|' || (case when BAccount then 1 else 0 end) || '|' || UserName "
            "as r from gnhd order by id"),
        "r", rows);
    // The second row is an account call from an unregistered phone with an unknown account: the
    // account user gets a placeholder text, while UserName stays empty.
    EXPECT_EQ(rows, QStringList({"1234|张三|1|801", "9999|帐号用户未设置|1|", "||0|801"}));
}

// Storing must throw both before the first Rate and after one that failed; otherwise a call with
// no valid charge would land in a call table.
TEST_P(DbRatingStore, AnUnratedObjectIsNeverStored)
{
    InsertTables(FixtureTables());
    TPBXHuaDan rater;
    EXPECT_THROW(StoreRatedRecord(rater), Exception);
    // The object has now seen a record but holds no result. This must count as unrated just like a
    // new object.
    EXPECT_FALSE(RateOrReject(rater, Hd("8001", "03101234567", "2024-03-04 10:00:00", 60)));
    EXPECT_THROW(StoreRatedRecord(rater), Exception);
    EXPECT_EQ(Count("gnhd"), 0);
}

// Follows two refused calls, one that could not be rated and one that could not be stored, through
// the rejected-records file and back into the call tables once their causes are gone.
TEST_P(DbRatingStore, CallsThatCannotBeStoredAreKeptAndRatedAgain)
{
    InsertTables(FixtureTables());
    std::vector<TRatedHd> calls = RateAll({Hd("8001", "88886666", "2024-03-04 10:00:00", 60),
                                           Hd("8001", "8002", "2024-03-04 10:01:00", 30, 2, false, ""),
                                           Hd("8001", "01062345678", "2024-03-04 10:02:00", 60),
                                           Hd("8001", "03101234567", "2024-03-04 10:03:00", 60)}); // not rated
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(EventCount(TqvRatingEvent::Rejected), 1);
    // Only the internal call needs this table, so of the three calls the middle one alone must
    // fail.
    dm->DropTableIfExists("nxhd");
    const std::vector<bool> stored = TqvHuaDanStore().Store(calls);
    // The third call is stored although the second failed. On PostgreSQL a failed statement blocks
    // its transaction until a rollback, so the store has to recover before it goes on.
    EXPECT_EQ(stored, std::vector<bool>({true, false, true}));
    EXPECT_EQ(Count("pthd"), 1);
    EXPECT_EQ(Count("gnhd"), 1);
    // Counts since the start of the test: one from rating and one from storing.
    EXPECT_EQ(EventCount(TqvRatingEvent::Rejected), 2);
    QList<TRejectedHd> rejected = ReadRejectedHd();
    ASSERT_EQ(rejected.size(), 2);
    // The file keeps the order in which the calls were refused, so the one from rating comes
    // first.
    EXPECT_EQ(rejected[0].Stage, "rate");
    EXPECT_EQ(rejected[1].Stage, "store");
    EXPECT_TRUE(rejected[1].Reason.contains(QStringLiteral("追加话单时出错，电话号码:8001")));
    EXPECT_EQ(rejected[1].Record.m_bj, "8002");

    // The causes mended: the table is back and the tariff row has a unit length.
    ASSERT_TRUE(dm->RecreateTable("nxhd"));
    // Gives the ZERO tariff a unit length, which is what the 0310 call was refused for.
    g_SqlFunc->ExecSql("update FeiLvDaiMa set JCMS = 60 where strDaiMa = 'ZERO'");
    // Has to read the tariffs afresh: with the old ones the 0310 call would be refused again.
    const TReRateResult result = ReRateRejectedHd();
    EXPECT_EQ(result.Total, 2);
    EXPECT_EQ(result.Stored, 2);
    EXPECT_EQ(result.RejectedAgain, 0);
    EXPECT_EQ(result.StoredCalls.size(), 2);
    EXPECT_EQ(Count("nxhd"), 1);
    EXPECT_EQ(Count("gnhd"), 2);
    EXPECT_TRUE(ReadRejectedHd().isEmpty());
    // One event for the run, though two calls were stored by it.
    EXPECT_EQ(EventCount(TqvRatingEvent::ReRated), 1);
    // Nothing is stored twice by a second run.
    EXPECT_EQ(ReRateRejectedHd().Total, 0);
    EXPECT_EQ(Count("gnhd"), 2);
}

// Only what decides the money refuses a call. Each descriptive text longer than its column is stored cut to it,
// between characters (the column's last character here one outside the basic plane, kept whole), the call is
// stored, and the communication window is told once a call, naming the text; a caller or a called number
// longer than its column refuses its call to the rejected-records file, the others of the batch stored.
TEST_P(DbRatingStore, ADescriptiveTextIsCutToItsColumnAndOnlyANumberTooLongRefusesTheCall)
{
    // One call is rated and then copied for each text, with a single field made too long in each
    // copy, so that a failure points to one column.
    InsertTables(FixtureTables());
    TPBXHuaDan rater;
    ASSERT_TRUE(RateOrReject(rater, Hd("8001", "01062345678", "2024-03-04 10:00:00", 60)));
    const TRatedHd base = rater.RatedCall(); // gnhd
    // `limit` characters kept of limit + 10: limit - 1 letters and a character of two UTF-16 units.
    const auto longText = [](int limit) {
        // For a limit of 20 this gives 19 letters, one character of two units and 10 more letters:
        // 30 characters in 31 units. Cutting after 20 units would split the pair; cutting after 20
        // characters keeps 21 units.
        return QString(limit - 1, QLatin1Char('x')) + QStringLiteral("𠀀yyyyyyyyyy");
    };
    const auto kept = [](int limit) { return QString(limit - 1, QLatin1Char('x')) + QStringLiteral("𠀀"); };
    // The text member returns the address of the field to overwrite, so that one loop can fill
    // fields of the call and of its user alike.
    struct Case {
        const char *column;
        const char *caption;
        int limit;
        QString *(*text)(TRatedHd &);
    };
    // Each limit must equal the width of its column. The order matters too: the notices are later
    // matched with the cases by position.
    const Case cases[] = {
        {"Trk", "中继", 20, [](TRatedHd &c) { return &c.m_trkNum; }},
        {"callPlace", "被叫地点", 100, [](TRatedHd &c) { return &c.AreaName; }},
        {"UserName", "用户名称", 100, [](TRatedHd &c) { return &c.User.UserName; }},
        {"Dept", "部门名称", 100, [](TRatedHd &c) { return &c.User.Dept; }},
        {"AgreeNum", "合同号", 50, [](TRatedHd &c) { return &c.User.AgreeNum; }},
        {"AccountUser", "帐号用户", 100, [](TRatedHd &c) { return &c.m_zhUser; }},
        {"coefficient", "收费系数", 20, [](TRatedHd &c) { return &c.m_strFxs; }},
    };
    std::vector<TRatedHd> calls;
    int minute = 0;
    for (const Case &c : cases) {
        TRatedHd call = base;
        // The copies differ from each other in one long text only, so each gets its own start,
        // 10:01 for the first case and 10:07 for the seventh, by which its row is found again.
        call.m_qssj = base.m_qssj.addSecs(60 * ++minute);
        *c.text(call) = longText(c.limit);
        calls.push_back(call);
    }
    // What decides the money, too long: refused.
    TRatedHd longCaller = base, longCalled = base;
    // 51 characters for a column of 50.
    longCaller.m_zj = QString(51, QLatin1Char('8'));
    // 3 + 98 makes 101 characters for a column of 100.
    longCalled.m_bj = QStringLiteral("010") + QString(98, QLatin1Char('6'));
    calls.push_back(longCaller);
    calls.push_back(longCalled);

    // Seven calls stored with a cut text, then the two refused ones, in the order they were added.
    std::vector<bool> expected(std::size(cases), true);
    expected.push_back(false);
    expected.push_back(false);
    EXPECT_EQ(TqvHuaDanStore().Store(calls), expected);
    // Counting starts again so that the same start times come out as when the calls were made.
    minute = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.column);
        TqvSqlParams p;
        p.Add("start", base.m_qssj.addSecs(60 * ++minute), ftDateTime);
        QStringList got;
        // A column name cannot be bound as a parameter, so it is put into the text from the fixed
        // list above; the time is bound.
        g_SqlFunc->QueryStrings(
            QStringLiteral("select %1 as v from gnhd where startDateTime = :start").arg(QLatin1String(c.column)), "v",
            got, p);
        EXPECT_EQ(got, QStringList{kept(c.limit)});
    }
    QStringList notices;
    // The fixture collects events of several kinds, and the two refused calls may add theirs, so
    // only the cut notices are picked out.
    for (const auto &[event, text] : events)
        if (event == TqvRatingEvent::TextCut)
            notices << text;
    ASSERT_EQ(notices.size(), static_cast<qsizetype>(std::size(cases)));
    // The notice counts characters, not UTF-16 units: limit - 1 letters, the wide character and 10
    // more make limit + 10. Only the beginning is compared, up to the label before the start time.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_TRUE(notices[static_cast<qsizetype>(i)].startsWith(
            QStringLiteral("话单的%1（%2 个字符，存前 %3 个）过长，已截短保存：主叫 8001，被叫 01062345678，起始 ")
                .arg(QString::fromUtf8(cases[i].caption))
                .arg(cases[i].limit + 10)
                .arg(cases[i].limit)))
            << notices[static_cast<qsizetype>(i)].toStdString();
    const QList<TRejectedHd> rejected = ReadRejectedHd();
    ASSERT_EQ(rejected.size(), 2);
    for (const TRejectedHd &r : rejected)
        EXPECT_EQ(r.Stage, "store");
    // The caller was added before the called number, so its limit of 50 stands in the first
    // record.
    EXPECT_TRUE(rejected[0].Reason.contains(QStringLiteral("最多只能有 50 个字符")))
        << rejected[0].Reason.toStdString();
    EXPECT_TRUE(rejected[1].Reason.contains(QStringLiteral("最多只能有 100 个字符")))
        << rejected[1].Reason.toStdString();
}

// A record whose trunk text is longer than the trunk column (30 characters, the column holds 20) is rated,
// stored with its trunk cut and billed to its room; one that a run before rejected for it is stored when the
// rejected records are rated again.
TEST_P(DbRatingStore, ACallWithAnOverLongTrunkIsStoredBilledAndRatedAgain)
{
    // The live call goes through rating and storing, the earlier one through the rejected-records
    // file. Both must end with the same cut trunk.
    InsertTables(FixtureTables());
    const QString trunk = QStringLiteral("T9005-SIP-TRUNK-GROUP-NORTH-01");
    // The text has to be longer than the column, or nothing would be cut and the test would pass
    // for the wrong reason.
    ASSERT_EQ(trunk.size(), 30);
    TqvFetchedHd live = Hd("8001", "01062345678", "2024-03-04 10:00:00", 120); // 0.6
    live.m_trkNum = trunk;
    TqvFetchedHd earlier = Hd("8001", "02088889999", "2024-03-04 11:00:00", 60); // 0.3
    earlier.m_trkNum = trunk;
    // Writes the record straight into the file with the reason an earlier run would have given, so
    // the state is there without a store that fails.
    RejectHd(earlier, TRaterKind::Pbx, QStringLiteral("store"),
             QStringLiteral("追加话单时出错，电话号码:8001,\r\n\"Trk\" 最多只能有 20 个字符，这里有 30 个。"));
    EXPECT_EQ(TqvHuaDanStore().Store(RateAll({live})), std::vector<bool>({true}));
    const TReRateResult again = ReRateRejectedHd();
    EXPECT_EQ(again.Stored, 1);
    EXPECT_EQ(again.RejectedAgain, 0);
    EXPECT_TRUE(ReadRejectedHd().isEmpty());
    QStringList trunks;
    g_SqlFunc->QueryStrings("select Trk from gnhd order by startDateTime", "Trk", trunks);
    // The trunk is plain ASCII, so left(20), which counts UTF-16 units, is the same as 20
    // characters.
    EXPECT_EQ(trunks, QStringList({trunk.left(20), trunk.left(20)}));
    EXPECT_EQ(EventCount(TqvRatingEvent::TextCut), 2); // once a call
    // Billed: the room's phone charges, as the check-out adds them, hold both calls.
    TDHCXOption room;
    // The charges are 0.6 for the live call and 0.3 for the earlier one. As doubles they do not
    // add up to exactly 0.9, so the sum goes through ShownMoney.
    EXPECT_DOUBLE_EQ(ShownMoney(room.SumRoomPhoneCharges("801", At("2024-03-04 00:00:00"), At("2024-03-04 23:59:59"))),
                     0.9);
}

// A charge is rounded once, to the fen, half away from zero on its decimal value, when it is rated: 0.319 a
// minute with a surcharge of 5 % is 0.33495 and so 0.33 (not 0.3350 and so 0.34), 0.119 with 5 % is 0.12495
// and so 0.12. The room's three calls then read 0.57 in its call list (the calls as shown, added) and in what
// its bill adds (the calls as stored), on both back ends; a call list of the same calls added up 0.60 beside
// a bill of 0.58 when each was shown through four places.
TEST_P(DbRatingStore, AChargeIsRoundedOnceWhenRatedAndARoomsCallListAddsUpToItsBill)
{
    // Uses tables of its own instead of the fixture, with just the two tariffs, two areas and one
    // phone that the sums need.
    TRatingTables t;
    t.DaiMa = {Code("A", 60, 60, 0.319, 60, 0.319, 0, 0, 5), Code("B", 60, 60, 0.119, 60, 0.119, 0, 0, 5)};
    t.GnAreas = {Area("010", QStringLiteral("北京市"), "A"), Area("020", QStringLiteral("广东省广州市"), "B")};
    t.Users = {User("8101", "801", QStringLiteral("客房部"), "")};
    InsertTables(t);
    TPBXHuaDan rater;
    std::vector<TRatedHd> calls;
    // Each call lasts 60 seconds, one unit of its tariff, so the expected cost is one unit price
    // with the surcharge added and then rounded.
    for (const auto &[called, start, cost] : {std::tuple{"01062345678", "2024-03-04 10:00:00", 0.33},
                                              std::tuple{"02088889999", "2024-03-04 11:00:00", 0.12},
                                              std::tuple{"02088880001", "2024-03-04 12:00:00", 0.12}}) {
        ASSERT_TRUE(RateOrReject(rater, Hd("8101", called, start, 60)));
        // Compared without tolerance, since a value such as 0.33495 would pass a loose check and
        // still spoil the sum.
        EXPECT_EQ(rater.m_huafei, cost) << called; // exactly the double of the fen
        calls.push_back(rater.RatedCall());
    }
    EXPECT_EQ(TqvHuaDanStore().Store(calls), std::vector<bool>(3, true));
    std::vector<double> stored;
    TADOQuery q(dmConnect->ADOConnection.get());
    q.SQL.SetText("select callMoney from gnhd order by startDateTime");
    // Reads the stored values as doubles through the data set, to show that the column gives back
    // exactly what was rated.
    for (q.Open(); !q.Eof(); q.Next())
        stored.push_back(q.FieldByName("callMoney")->AsFloat());
    EXPECT_EQ(stored, std::vector<double>({0.33, 0.12, 0.12}));
    // The call list's way to the total: it takes the query of the list and adds the amounts as
    // shown.
    const double list = ShownCallMoneyTotal(" select * from gnhd where UserName = '801' ");
    TDHCXOption room;
    // The bill's way to the total. Stored unrounded, the three charges would add up to 0.58485 and
    // read 0.58 here, against 0.57 in the list.
    const double bill =
        ShownMoney(room.SumRoomPhoneCharges("801", At("2024-03-04 00:00:00"), At("2024-03-04 23:59:59")));
    EXPECT_DOUBLE_EQ(list, 0.57);
    EXPECT_DOUBLE_EQ(bill, 0.57);
}

// The cause is left as it is, so rating the record again must fail too.
TEST_P(DbRatingStore, ACallThatFailsAgainStaysInTheFile)
{
    InsertTables(FixtureTables());
    TPBXHuaDan rater;
    EXPECT_FALSE(RateOrReject(rater, Hd("8001", "03101234567", "2024-03-04 10:03:00", 60)));
    const TReRateResult result = ReRateRejectedHd();
    EXPECT_EQ(result.Total, 1);
    EXPECT_EQ(result.RejectedAgain, 1);
    // One record, not two: the refused call goes back into the file in place of the old entry, not
    // beside it.
    ASSERT_EQ(ReadRejectedHd().size(), 1);
}

// Calls from a business-hall phone get a second row with a serial number and a printed receipt
// besides their row in the call table.
TEST_P(DbRatingStore, BusinessHallCallsGetSerialNumbersAndArePrinted)
{
    InsertTables(FixtureTables());
    // The name of the operator logged in is written to each hall row and to each receipt, so the
    // login has to come before the calls are stored.
    ASSERT_TRUE(g_LoginUser.Login(QStringLiteral("系统管理员"), QStringLiteral("abc")));
    const QString printer = folders->ProgramFolder() + "hall.prn";
    // A name that begins with "file:" sends the print-out to that file, which is read back below.
    // The setting is shared by the whole program, so it is taken back as soon as the calls are
    // stored.
    qvrawprinter::SetCurrentPrinter("file:" + printer);
    // Two calls from the hall phone 8100 and one from 8001, which is no hall phone and so gets
    // neither a number nor a receipt.
    std::vector<TRatedHd> calls = RateAll({Hd("8100", "01062345678", "2024-03-04 10:00:00", 65),
                                           Hd("8100", "15012345678", "2024-03-04 10:05:00", 60),
                                           Hd("8001", "01062345678", "2024-03-04 10:06:00", 60)});
    TqvHuaDanStore().Store(calls);
    qvrawprinter::SetCurrentPrinter(QString());
    QStringList rows;
    g_SqlFunc->QueryStrings(
        "select LSH || '|' || CZY || '|' || PhoneNum || '|' || UserName || '|' || callPlace || '|' || "
        "coefficient as r from YinYeTingHD order by LSH",
        "r", rows);
    EXPECT_EQ(rows, QStringList({"1|系统管理员|8100|营业厅1|北京市|100%", "2|系统管理员|8100|营业厅1|中国移动|100%"}));
    // The 010 calls of 8100 and 8001. The hall's mobile call belongs to another call table.
    EXPECT_EQ(Count("gnhd"), 2); // the call-table rows as well

    QFile f(printer);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The receipts are written in GB18030, so the bytes are decoded before they are searched for
    // Chinese text.
    const QString text = qvcodepage::Decode(f.readAll(), qvcodepage::kGb18030);
    EXPECT_EQ(text.count(QStringLiteral("营业厅话费收据")), 2);
    EXPECT_TRUE(text.contains(QStringLiteral("流 水 号:2 ")));
    EXPECT_TRUE(text.contains(QStringLiteral("操 作 员:系统管理员")));

    // The serial number is guarded by a unique key.
    EXPECT_THROW(g_SqlFunc->ExecSql("insert into YinYeTingHD (LSH, PhoneNum) values (2, '8100')"), Exception);
    // A printer that cannot print: the call is recorded and the operator is told.
    qvrawprinter::SetCurrentPrinter("file:/nonexistent-folder/hall.prn");
    // The folder does not exist, so the receipt cannot be written while the store itself has
    // nothing wrong.
    TqvHuaDanStore().Store(RateAll({Hd("8100", "01062345678", "2024-03-04 11:00:00", 60)}));
    qvrawprinter::SetCurrentPrinter(QString());
    EXPECT_EQ(Count("YinYeTingHD"), 3);
    // The failed print-out does not cost the call its number: 3 follows 2.
    EXPECT_EQ(g_SqlFunc->QueryInt("select max(LSH) from YinYeTingHD"), 3);
    EXPECT_EQ(EventCount(TqvRatingEvent::PrinterUnavailable), 1);
}

// A serial number must belong to the transaction it is drawn in; otherwise a rollback would leave
// a gap in the numbers.
TEST_P(DbRatingStore, SerialNumbersAreDrawnInsideTheCallersTransaction)
{
    InsertTables(FixtureTables());
    std::vector<TRatedHd> calls = RateAll({Hd("8100", "01062345678", "2024-03-04 10:00:00", 65)});
    ASSERT_EQ(calls.size(), 1u);
    calls[0].User.yytPrintStyle = 0;
    TADOConnection *conn = dm->ADOConnection.get();
    {
        TqvTransaction caller(conn);
        const int first = StoreYytRecord(conn, calls[0]);
        // The same call again, before the commit. It must see the number drawn just before it, or
        // both would get 1.
        const int second = StoreYytRecord(conn, calls[0]);
        caller.Commit();
        EXPECT_EQ(first, 1);
        EXPECT_EQ(second, 2);
    }
    // A draw rolled back with its transaction gives its number back.
    {
        // Leaves its block without Commit, and that rolls the row back.
        TqvTransaction caller(conn);
        EXPECT_EQ(StoreYytRecord(conn, calls[0]), 3);
    }
    // Drawn with no transaction of the caller open, and it gets 3, the number the rollback gave
    // back.
    EXPECT_EQ(StoreYytRecord(conn, calls[0]), 3);
}

// Checks which calls queue a monthly job for their user, and for which month.
TEST_P(DbRatingStore, MonthlyJobsAreQueuedAfterTheCallIsStored)
{
    InsertTables(FixtureTables());
    std::vector<std::tuple<QString, int, int>> jobs;
    // With no sink set the call is stored as usual, and its job is dropped, not kept for a sink
    // that is set later.
    TqvHuaDanStore().Store(RateAll({Hd("8200", "01062345678", "2024-03-20 10:00:00", 60)})); // no sink: nothing
    SetYueTongJiJobSink([&](const TPhoneUser &u, int y, int m) { jobs.emplace_back(u.PhoneNum, y, m); });
    TqvHuaDanStore().Store(RateAll(
        {Hd("8200", "01062345678", "2024-03-20 10:00:00", 60), Hd("8200", "01062345678", "2024-03-21 10:00:00", 60),
         Hd("8200", "01062345678", "2024-12-25 10:00:00", 60), Hd("8001", "01062345678", "2024-12-25 10:00:00", 60)}));
    using J = std::tuple<QString, int, int>;
    // For 8200 a call on 20 March counts for March, one on the 21st for April, and one on 25
    // December for January of the next year. The call of 8001 queues nothing.
    EXPECT_EQ(jobs, std::vector<J>({J{"8200", 2024, 3}, J{"8200", 2024, 4}, J{"8200", 2025, 1}}));
    // A call that is not stored queues nothing.
    jobs.clear();
    // Takes away the table the call belongs to, so that storing it fails.
    dm->DropTableIfExists("gnhd");
    TqvHuaDanStore().Store(RateAll({Hd("8200", "01062345678", "2024-03-20 10:00:00", 60)}));
    EXPECT_TRUE(jobs.empty());
}

TEST_P(DbRatingStore, ManyCallsAreStoredInOneTransaction)
{
    InsertTables(FixtureTables());
    std::vector<TqvFetchedHd> records;
    // The minutes repeat after 60 calls while the durations run from 60 to 359 seconds, so calls
    // with the same numbers and the same start must all be kept as separate rows.
    for (int i = 0; i < 300; ++i)
        records.push_back(Hd("8001", "01062345678",
                             QStringLiteral("2024-03-04 10:%1:00").arg(i % 60, 2, 10, QLatin1Char('0')), 60 + i));
    const std::vector<TRatedHd> calls = RateAll(records);
    TADOConnection *conn = dm->ADOConnection.get();
    // Taken after the rating, so the statements that read the tariffs are not counted.
    const int before = conn->PrepareCount();
    const std::vector<bool> stored = TqvHuaDanStore().Store(calls);
    EXPECT_EQ(std::count(stored.begin(), stored.end(), true), 300);
    EXPECT_EQ(Count("gnhd"), 300);
    // One prepared insert reused for every row, no per-row commit.
    EXPECT_LE(conn->PrepareCount() - before, 3);
    // The store must close its transaction, or whatever runs next on this connection would end up
    // inside it.
    EXPECT_FALSE(conn->InTransaction());
}

// TEST_P cases do not run until their suite is instantiated. A derived fixture is a suite of its
// own, so DbRatingThreads has its own line at the end.
VEXO_RATING_DB_SUITE(DbRatingStore);

// The capture side's road: a process thread builds its own rating object (reading the tables on its own
// connection) and rates; the main thread stores what it rated.
class DbRatingThreads : public DbRatingStore {};

TEST_P(DbRatingThreads, AWorkerThreadRatesAndTheMainThreadStores)
{
    InsertTables(FixtureTables());
    // These three are filled by the worker and read by the main thread without a lock. That works
    // because the main thread touches them only after wait has returned.
    std::vector<TRatedHd> rated;
    QStringList warnings;
    QString failure;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        // An exception that left the thread function would end the whole program, so its message
        // is handed over in failure instead.
        try {
            // Built inside the thread, not outside, so that the tables are read on the connection
            // of this thread.
            TPBXHuaDan rater;
            warnings = rater.LoadWarnings();
            for (const TqvFetchedHd &r : {Hd("8001", "01062345678", "2024-03-04 10:00:00", 60),
                                          Hd("8001", "03101234567", "2024-03-04 10:01:00", 60),
                                          Hd("8100", "15312345678", "2024-03-04 10:02:00", 60)})
                if (RateOrReject(rater, r))
                    rated.push_back(rater.RatedCall());
        } catch (const Exception &e) {
            failure = e.Message();
        }
        // Stands after the try block, so the rating object is already gone when the connections
        // are released, and it is reached after a caught exception as well.
        TADOConnection::ReleaseThreadConnections();
    }));
    worker->start();
    // Must succeed before the results are read, and waits at most a minute so that a blocked
    // worker does not hang the run.
    ASSERT_TRUE(worker->wait(60000));
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(warnings.size(), 1);
    // Three records went in, and the 0310 call in the middle is refused for its tariff.
    ASSERT_EQ(rated.size(), 2u);
    // Storing the call of 8100 prints a hall receipt, which goes to a file here and not to a
    // printer.
    qvrawprinter::SetCurrentPrinter("file:" + folders->ProgramFolder() + "hall.prn");
    const std::vector<bool> stored = TqvHuaDanStore().Store(rated);
    qvrawprinter::SetCurrentPrinter(QString());
    EXPECT_EQ(stored, std::vector<bool>({true, true}));
    EXPECT_EQ(Count("gnhd"), 1);
    EXPECT_EQ(Count("teshuhuadan"), 1);
    // The hall call counts twice, once here and once in the table of its category, teshuhuadan.
    EXPECT_EQ(Count("YinYeTingHD"), 1);
    // Refused on the worker thread, but found from the main thread in the same file.
    EXPECT_EQ(ReadRejectedHd().size(), 1);
    // The record of the daily record file.
    const TqvPhoneBillData bill = rated[0].ToPhoneBillData();
    EXPECT_EQ(bill.UserName, "801");
    EXPECT_EQ(bill.Category, 1);
    EXPECT_NEAR(bill.Cost, 0.3, 1e-9);
}

VEXO_RATING_DB_SUITE(DbRatingThreads);
