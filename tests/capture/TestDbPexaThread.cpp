// The billing boxes on SQLite and PostgreSQL, through the simulated device: polling stores the boxes'
// records with their line's phone user, a failing box is reported and the others are polled on; dial
// rights, restricted prefixes, dial parameters and the clock reach every box and the database only after
// the device said 0; pay phones are barred after a call; the business-hall monitor shows its lines.
#include "capture/UJfThread.h"
#include "capture/UPEXAThread.h"
#include "core/UqvJfThreadControl.h"
#include "tests/capture/CaptureTestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <set>

using namespace capturetest;

namespace {

// Runs the billing-box thread and the settings actions against a simulated device whose boxes are
// files in a folder. A test enters phones in the database, writes a JSON state file per card and
// text lines for waiting call records, then starts the polling thread, opens the monitor or calls
// a settings action. It judges the result from three sides: the database rows, the card state the
// device wrote back, and the device's log of calls. The device, poll pause and callbacks are set
// through global functions, so TearDown stops the threads first and then puts these back.
class PexaBoxes : public CaptureDbTest {
protected:
    void SetUp() override
    {
        CaptureDbTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        folder = QDir(qvfolders::ProgramFolder()).filePath(QStringLiteral("boxes"));
        auto device = std::make_unique<TqvSimulatedBillingBox>(folder);
        // The raw pointer has to be taken before the move, which leaves device empty. The helpers
        // use it to ask for the file paths of a card.
        sim = device.get();
        SetBillingBox(std::move(device));
        // Several tests wait for a number of polling rounds; a pause of 1 ms keeps those waits
        // short.
        TPEXAThread::SetPollPauseMs(1);
        app->SetEditionFlag(roBillingBox);
    }
    void TearDown() override
    {
        // The threads use the device and the callbacks, so they stop before any of these is
        // cleared. GoogleTest also calls TearDown when SetUp returned early, so this can run with
        // no thread started.
        StopPexaThreads();
        SetPexaMonitorSink(nullptr);
        SetPexaStayBalanceCheck(nullptr);
        SetBillingBox(nullptr);
        TPEXAThread::SetPollPauseMs(-1);
        CaptureDbTest::TearDown();
    }
    // A phone on a box line.
    void Phone(const char *number, const char *room, int box, int card, int line, bool payPhone = false,
               bool continueDial = true)
    {
        TPhoneUser u =
            ratingtest::User(QString::fromLatin1(number), QString::fromUtf8(room), QStringLiteral("客房部"), QString());
        u.jxhao = box, u.kahao = card, u.lnum = line;
        u.bYingYeTing = payPhone;
        InsertUser(u);
        // The flag is set by an update of its own, which finds the row only because InsertUser ran
        // first.
        if (!continueDial)
            g_SqlFunc->ExecSql(QStringLiteral("update JiXiangPeiZhi set bContinueDial = :b where PhoneNum = :p"),
                               TqvSqlParams()
                                   .Add(QStringLiteral("b"), false, ftBoolean)
                                   .Add(QStringLiteral("p"), QString::fromLatin1(number)));
    }
    // Replaces the whole state file, since WriteOnly truncates it. A test that must keep what the
    // device wrote, such as line words, starts from CardState() and adds to it. An empty state
    // still leaves a file behind.
    void Card(int box, int card, const QJsonObject &state = {})
    {
        ASSERT_TRUE(QDir().mkpath(QDir(folder).filePath(QStringLiteral("box%1").arg(box))));
        QFile f(sim->CardFile(box, card));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(state).toJson());
    }
    QJsonObject CardState(int box, int card) const
    {
        QFile f(sim->CardFile(box, card));
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    }
    // A stored call record of line `line` (1-based) dialled to `digits`, started at 2026-06-01 10:mm:00.
    void Record(int box, int card, int line, const QByteArray &digits, int minute, int seconds)
    {
        // The line is stored counting from 0. Sixteen digit places follow: a dialled 0 is written
        // as 10 and an unused place as 165, so "0311777" becomes 10 3 1 1 7 7 7 and nine times
        // 165. Digits after the sixteenth are dropped.
        QByteArray text = QByteArray::number(line - 1) + " 0 0";
        for (int i = 0; i < 16; ++i)
            text += ' ' + QByteArray::number(i < digits.size() ? (digits[i] == '0' ? 10 : digits[i] - '0') : 165);
        // Date and time are BCD bytes written as decimal text: minute 11 is 0x11 and appears as
        // 17. The duration is split into a low and a high byte, so 125 seconds gives 125 and 0,
        // while 300 would give 44 and 1.
        text += QStringLiteral(" %1 %2 %3 %4 %5 %6 %7 %8 %9")
                    .arg(0x26)
                    .arg(0x06)
                    .arg(0x01)
                    .arg(0x10)
                    .arg(((minute / 10) << 4) | (minute % 10))
                    .arg(0)
                    .arg(seconds % 256)
                    .arg(seconds / 256)
                    .arg(0)
                    .toLatin1();
        QFile f(sim->RecordsFile(box, card));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(text + '\n');
    }
    QStringList Log() const
    {
        QFile f(QDir(folder).filePath(QStringLiteral("calls.log")));
        return f.open(QIODevice::ReadOnly)
                   ? QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                   : QStringList();
    }
    int LineWord(int box, int card, int line) const
    {
        return CardState(box, card).value(QStringLiteral("lineWords")).toArray().at(2 * (line - 1)).toInt();
    }
    // The column name goes into the SQL text as it is, and only the phone number is bound. No
    // matching row gives an empty string.
    QString Row(const char *phone, const char *columns)
    {
        QStringList r;
        g_SqlFunc->QueryStrings(
            QStringLiteral("select %1 as v from JiXiangPeiZhi where PhoneNum = :p").arg(QLatin1String(columns)),
            QStringLiteral("v"), r, TqvSqlParams().Add(QStringLiteral("p"), QString::fromLatin1(phone)));
        return r.value(0);
    }
    // Without a thread the result is -1, so a wait for a number of polls cannot succeed by
    // mistake.
    qint64 Polls() const
    {
        TPEXAThread *t = PEXAThread.load();
        return t ? t->Polls() : -1;
    }

    QString folder;
    TqvSimulatedBillingBox *sim = nullptr;
};

TEST_P(PexaBoxes, PollsEveryPairInTurnAndStoresItsRecordsWithTheLinesPhoneUser)
{
    Phone("6001", "601", 1, 1, 1);
    Phone("6002", "602", 1, 2, 3);
    Phone("6003", "603", 2, 1, 8);
    Card(1, 1);
    Card(1, 2);
    Card(2, 1);
    Record(1, 1, 1, "010123456", 1, 61);
    Record(1, 2, 3, "0311777", 2, 125);
    Record(2, 1, 8, "88010000", 3, 30);
    StartPexaThreads();
    // The three records could all be stored in the first round. Waiting for seven polls as well
    // gives the log enough selections to show the order starting over at the first pair.
    ASSERT_TRUE(WaitFor([&] { return StoredCalls() >= 3 && Polls() >= 7; })) << comm->All().toStdString();
    StopPexaThreads();
    QStringList keys = StoredKeys();
    keys.sort();
    EXPECT_EQ(keys,
              (QStringList{"6001|010123456||2026-06-01 10:01:00|00:01:01", "6002|0311777||2026-06-01 10:02:00|00:02:05",
                           "6003|88010000||2026-06-01 10:03:00|00:00:30"}));
    EXPECT_EQ(g_SqlFunc->QueryInt(QStringLiteral("select count(*) from gnhd where UserName = '602'"), TqvSqlParams()),
              1);
    // Pairs in turn, each sequence selected and released: (1,1), (1,2), (2,1), (1,1) …
    QStringList selects;
    int sequences = 0, releases = 0;
    QString box;
    // SelectBox opens a sequence and its number is kept until SelectCard completes the pair. The
    // log counts cards from 0, so "SelectBox 1" and "SelectCard 0" give "1/0", the fixture's box
    // 1, card 1.
    for (const QString &l : Log()) {
        const QStringList part = l.split(QLatin1Char(' '));
        if (part[0] == QLatin1String("SelectBox"))
            box = part[1], ++sequences;
        else if (part[0] == QLatin1String("SelectCard"))
            selects << box + QLatin1Char('/') + part[1];
        else if (part[0] == QLatin1String("Release"))
            ++releases;
    }
    ASSERT_GE(selects.size(), 4);
    EXPECT_EQ(selects.mid(0, 4), (QStringList{"1/0", "1/1", "2/0", "1/0"}));
    // This can be compared only once the thread has stopped; a sequence still under way would have
    // its SelectBox logged but not its Release.
    EXPECT_EQ(releases, sequences);
}

TEST_P(PexaBoxes, AFailingBoxIsReportedAndReleasedAndTheOthersArePolledOn)
{
    Phone("6001", "601", 1, 1, 1);
    Phone("6002", "602", 1, 2, 1);
    Card(1, 1,
         QJsonObject{
             {QStringLiteral("raise"), QJsonObject{{QStringLiteral("ReadRecord"), QStringLiteral("线路板故障")}}}});
    Card(1, 2);
    StartPexaThreads();
    ASSERT_TRUE(WaitFor([&] { return comm->Has(QStringLiteral("线路板故障")); }));
    // Written only after the fault was reported, so storing it proves that polling went past the
    // failing card.
    Record(1, 2, 1, "010123456", 5, 10);
    ASSERT_TRUE(WaitFor([&] { return StoredCalls() == 1; })) << comm->All().toStdString();
    const qint64 polls = Polls();
    // Four more polls over two pairs bring the failing card round again, so one recovery is not
    // enough to pass.
    ASSERT_TRUE(WaitFor([&] { return Polls() >= polls + 4; }));
    StopPexaThreads();
    const QStringList log = Log();
    // The line right after a failed read must be the release, with no further call to the box in
    // between. ASSERT_LT guards the access to i + 1.
    for (qsizetype i = 0; i < log.size(); ++i)
        if (log[i] == QLatin1String("ReadRecord -99")) {
            ASSERT_LT(i + 1, log.size());
            EXPECT_TRUE(log[i + 1].startsWith(QLatin1String("Release"))) << log[i + 1].toStdString();
        }
}

TEST_P(PexaBoxes, DialRightsReachTheLinesAndTheDatabaseOnlyWhenTheBoxSaidZero)
{
    Phone("6011", "611", 1, 1, 2);
    Phone("6012", "611", 1, 1, 5);
    Card(1, 1);
    // The room's stay gets a row too, because the right must reach it as well as both phones of
    // the room.
    g_SqlFunc->ExecSql(QStringLiteral("insert into RuZhuDengJi (djlsh, RoomNum, DialRight) values (1, '611', 0)"));
    ASSERT_TRUE(SetPexaRoomDialRight(3, QStringLiteral("611")));
    EXPECT_EQ(LineWord(1, 1, 2), 3);
    EXPECT_EQ(LineWord(1, 1, 5), 3);
    EXPECT_EQ(CardState(1, 1).value(QStringLiteral("lineWords")).toArray().at(3).toInt(), 31);
    EXPECT_EQ(Row("6011", "CallRight"), QStringLiteral("3"));
    EXPECT_EQ(Row("6012", "strKTState"), QStringLiteral("－－－－－－－－－－"));
    EXPECT_EQ(
        g_SqlFunc->QueryInt(QStringLiteral("select DialRight from RuZhuDengJi where RoomNum = '611'"), TqvSqlParams()),
        3);

    ASSERT_TRUE(SetPexaRoomDialRight(0, QStringLiteral("611"))); // unlocked again
    EXPECT_EQ(LineWord(1, 1, 2), 0);
    EXPECT_EQ(Row("6011", "CallRight"), QStringLiteral("0"));

    // Any answer but 0 leaves the database as it was.
    for (int status : {-1, 7}) {
        // Starting from the present state keeps the line words. Trying -1 and 7 shows that a
        // positive answer counts as a refusal just like a negative one, and the requested right 2
        // differs from the stored 0, so a wrong update would be seen.
        QJsonObject state = CardState(1, 1);
        state.insert(QStringLiteral("status"), QJsonObject{{QStringLiteral("WriteLineWords"), status}});
        Card(1, 1, state);
        EXPECT_FALSE(SetPexaRoomDialRight(2, QStringLiteral("611"))) << status;
        EXPECT_EQ(Row("6011", "CallRight"), QStringLiteral("0")) << status;
        EXPECT_EQ(g_SqlFunc->QueryInt(QStringLiteral("select DialRight from RuZhuDengJi where RoomNum = '611'"),
                                      TqvSqlParams()),
                  0);
    }
    EXPECT_FALSE(SetPexaRoomDialRight(3, QStringLiteral("999"))); // no phone in that room
}

TEST_P(PexaBoxes, PrefixesDialParametersAndClockGoToEveryPair)
{
    Phone("6001", "601", 1, 1, 1);
    Phone("6002", "602", 1, 2, 1);
    Phone("6003", "603", 3, 1, 1); // box 3 does not answer
    Card(1, 1);
    Card(1, 2);
    g_SqlFunc->ExecSql(QStringLiteral("insert into TeShuHaoMa (SpecialJuHao) values ('0')"));
    g_SqlFunc->ExecSql(QStringLiteral("insert into TeShuHaoMa (SpecialJuHao) values ('17951')"));
    g_SqlFunc->ExecSql(
        QStringLiteral("insert into BoHaoCanShu (strDialPrefix, maxDialLength, DelayTime) values ('9', 11, 3)"));
    g_SqlFunc->ExecSql(
        QStringLiteral("insert into BoHaoCanShu (strDialPrefix, maxDialLength, DelayTime) values ('8', 0, 3)"));
    // The result counts the pairs that took the setting: three are configured, but box 3 has no
    // card file, which leaves two.
    EXPECT_EQ(SetPexaRestrictedPrefixes(false), 2);
    EXPECT_EQ(SetPexaDialParams(false), 2);
    EXPECT_EQ(CalibratePexaClock(false), 2);
    // Both cards must hold the full values. A run that ended after the first pair would leave card
    // 2 without these entries, which read as empty strings. For the clock only the six parts are
    // counted, as their values depend on when the test runs.
    for (int card : {1, 2}) {
        const QJsonObject s = CardState(1, card);
        EXPECT_EQ(s.value(QStringLiteral("restrictedPrefixes")).toString(), QStringLiteral("0aaaaa0001070900aaaaaaaa"));
        EXPECT_EQ(s.value(QStringLiteral("dialParams")).toString(), QStringLiteral("09aaaaaa00001e0baaaaaaaa0000aaaa"));
        EXPECT_EQ(s.value(QStringLiteral("clock")).toArray().size(), 6);
    }
    // A prefix that is no number stops before any box is written.
    g_SqlFunc->ExecSql(QStringLiteral("insert into TeShuHaoMa (SpecialJuHao) values ('12#')"));
    // The log length is taken before the call, so an equal length afterwards shows that not even a
    // box selection was sent.
    const int written = Log().size();
    EXPECT_THROW(SetPexaRestrictedPrefixes(false), Exception);
    EXPECT_EQ(Log().size(), written);
}

TEST_P(PexaBoxes, APayPhoneThatMayNotDialOnIsBarredAfterItsCallAndARoomWithoutDepositToo)
{
    Phone("6101", "营业厅1", 1, 1, 4, true, false);
    Phone("6102", "621", 1, 2, 6);
    Card(1, 1);
    Card(1, 2);
    QStringList checked;
    // Returning true bars the room's line. The list is read only after StopPexaThreads(), when
    // polling can no longer add to it.
    SetPexaStayBalanceCheck([&](const QString &room) {
        checked << room;
        return room == QLatin1String("621"); // its deposit is used up
    });
    Record(1, 1, 4, "010123456", 7, 20);
    Record(1, 2, 6, "020555", 8, 40);
    StartPexaThreads();
    // The call count can reach 2 before the line of 6102 is barred, so the wait also asks for its
    // CallRight.
    ASSERT_TRUE(WaitFor([&] { return StoredCalls() == 2 && Row("6102", "CallRight") == QLatin1String("3"); }))
        << comm->All().toStdString();
    StopPexaThreads();
    EXPECT_EQ(LineWord(1, 1, 4), 3);
    EXPECT_EQ(Row("6101", "CallRight"), QStringLiteral("3"));
    EXPECT_EQ(Row("6101", "strKTState"), QStringLiteral("－－－－－－－－－－"));
    EXPECT_EQ(LineWord(1, 2, 6), 3);
    EXPECT_TRUE(checked.contains(QStringLiteral("621")));
    EXPECT_EQ(Count(QStringLiteral("YinYeTingHD")), 1);

    // The box refuses the line word: the row stays as it was.
    g_SqlFunc->ExecSql(QStringLiteral("update JiXiangPeiZhi set CallRight = 0 where PhoneNum = '6101'"));
    QJsonObject state = CardState(1, 1);
    state.insert(QStringLiteral("status"), QJsonObject{{QStringLiteral("WriteLineWords"), -1}});
    Card(1, 1, state);
    Record(1, 1, 4, "010123456", 9, 20);
    StartPexaThreads();
    ASSERT_TRUE(WaitFor([&] { return StoredCalls() == 3; }));
    StopPexaThreads();
    EXPECT_EQ(Row("6101", "CallRight"), QStringLiteral("0"));
}

TEST_P(PexaBoxes, TheMonitorShowsBusyLinesByTheirKeyReadsIdleOnesAndItsStopPollsAgain)
{
    // Two pay phones on one card, a third on a card of its own whose line is busy with nothing dialled yet;
    // the phone of line 2 is listed after that of line 3, so the rows meet their states by key, not order.
    Phone("6202", "营业厅2", 1, 1, 3, true);
    Phone("6201", "营业厅1", 1, 1, 2, true);
    Phone("6301", "营业厅3", 1, 2, 1, true);
    QJsonArray states{0, 1, 0, 0, 0, 0, 0, 0}; // line 2 busy
    QJsonArray digits;
    for (int i = 0; i < 256; ++i)
        digits.append(165);
    digits[32 * 1 + 0] = 1, digits[32 * 1 + 1] = 3, digits[32 * 1 + 2] = 8, digits[32 * 1 + 3] = 10;
    QJsonArray meters;
    for (int i = 0; i < 64; ++i)
        meters.append(0);
    meters[8 * 1 + 1] = 65; // jfStyle 0: words 1 to 3
    QJsonArray calls;
    for (int i = 0; i < 256; ++i)
        calls.append(0);
    const int start[6] = {0x26, 0x06, 0x02, 0x09, 0x30, 0x15};
    for (int i = 0; i < 6; ++i)
        calls[32 * 1 + 19 + i] = start[i];
    Card(1, 1,
         QJsonObject{{QStringLiteral("lineStates"), states},
                     {QStringLiteral("digits"), digits},
                     {QStringLiteral("meters"), meters},
                     {QStringLiteral("calls"), calls}});
    QJsonArray nothingDialled;
    for (int i = 0; i < 256; ++i)
        nothingDialled.append(165);
    // This card has neither calls nor meters, which is why its busy line shows no start and a time
    // of zero.
    Card(1, 2,
         QJsonObject{{QStringLiteral("lineStates"), QJsonArray{1, 0, 0, 0, 0, 0, 0, 0}},
                     {QStringLiteral("digits"), nothingDialled}});
    Record(1, 1, 3, "010123456", 11, 15); // waiting on the idle phone's card

    InstallCaptureChain(); // the thread control the monitor stops and starts
    StartPexaThreads();    // billing as usual before the monitor opens
    ASSERT_TRUE(PEXAThread.load() && PEXAThread.load()->Mode() == pmPolling);
    std::map<QString, TqvBoxLineState> rows; // by phone number
    const auto key = [](const TqvBoxLineState &s) {
        return QStringLiteral("%1/%2/%3/%4").arg(s.Box).arg(s.Card).arg(s.Line).arg(s.PhoneNum);
    };
    // Collects every combination of box, card, line and phone ever reported. A state matched to
    // the wrong phone even once would remain as an extra key, while rows keeps just the latest
    // state of each phone.
    std::set<QString> keys;
    int updates = 0;
    StartPexaLineMonitor([&](const TqvBoxLineState &s) {
        rows[s.PhoneNum] = s;
        keys.insert(key(s));
        ++updates;
    });
    ASSERT_TRUE(PEXAThread.load() && PEXAThread.load()->Mode() == pmMonitor);
    ASSERT_TRUE(WaitFor([&] { return rows.size() == 3 && StoredCalls() == 1; })) << comm->All().toStdString();
    StopPexaLineMonitor();
    // Polling again, and no state reaches the closed monitor any more.
    ASSERT_TRUE(PEXAThread.load() && PEXAThread.load()->Mode() == pmPolling);
    // The count is taken after the monitor closed. A further record is then stored, so the polling
    // thread has demonstrably worked in between, and an unchanged count means that none of it
    // reached the callback.
    const int seen = updates;
    Record(1, 1, 3, "010765432", 12, 30);
    ASSERT_TRUE(WaitFor([&] { return StoredCalls() == 2; }));
    EXPECT_EQ(updates, seen);
    StopPexaLineMonitor(); // a second close does nothing
    EXPECT_TRUE(PEXAThread.load() && PEXAThread.load()->Mode() == pmPolling);
    StopPexaThreads();
    // TearDown does not reset the thread control or the links, so this is done here, after the
    // threads have stopped, to keep them from the next test.
    SetJfThreadControl(nullptr);
    BillingBoxLinks() = TqvBillingBoxLinks();

    EXPECT_EQ(keys, (std::set<QString>{"1/1/2/6201", "1/1/3/6202", "1/2/1/6301"}));
    const TqvBoxLineState &busy = rows["6201"];
    EXPECT_TRUE(busy.Busy);
    EXPECT_EQ(PexaMonitorTexts(busy), (QStringList{"1380", "2026-06-02 09:30:15", "00:01:05"}));
    EXPECT_FALSE(rows["6202"].Busy);
    EXPECT_EQ(PexaMonitorTexts(rows["6202"]), (QStringList{"", "", ""}));
    // Busy with nothing dialled: a busy row with an empty number, no start and no time elapsed.
    EXPECT_TRUE(rows["6301"].Busy);
    EXPECT_EQ(PexaMonitorTexts(rows["6301"]), (QStringList{"", "", "00:00:00"}));
}

TEST_P(PexaBoxes, WithoutADeviceTheThreadSaysSoAndTheSettingsActionsRefuse)
{
    // Replaces the device that SetUp installed, before the thread starts.
    SetBillingBox(nullptr); // the settings name none
    Phone("6001", "601", 1, 1, 1);
    StartPexaThreads();
    ASSERT_TRUE(WaitFor([&] { return comm->Has(QStringLiteral("没有计费箱设备")); }));
    StopPexaThreads();
    // The two actions refuse in different ways: the prefixes throw, while the room's dial right
    // returns false and leaves the phone's row unchanged.
    EXPECT_THROW(SetPexaRestrictedPrefixes(false), Exception);
    EXPECT_FALSE(SetPexaRoomDialRight(3, QStringLiteral("601")));
    EXPECT_EQ(Row("6001", "CallRight"), QStringLiteral("0"));
}

VEXO_RATING_DB_SUITE(PexaBoxes);

} // namespace
