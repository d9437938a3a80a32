// The blocks exchanged with the billing boxes and the simulated device behind the device interface.
#include "capture/UPEXAThread.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Checks how settings and call records are converted to and from the fixed blocks of a billing
// box, then runs a simulated box that keeps its state in a folder. The block tests call the
// conversion functions alone. The SimulatedBox tests select a box, then a card, before they read
// or write blocks, and the calls answer with a status, 0 for success. Card files, waiting records
// and the call log lie on disk, so a test can prepare them and a second device finds the same
// state.
TEST(PexaBlocks, RestrictedPrefixAndDialParamEntries)
{
    struct Case {
        const char *prefix;
        const char *entry;
    } prefixes[] = {{"0", "0aaaaa00"}, {"123", "01020300"}, {"17951", "01070900"}, {"90", "090aaa00"}};
    // An entry is up to three digits, with 0 written as 0a and unused places as aa, then a 00
    // byte; 17951 is cut to 01 07 09. The block ends with four aa bytes.
    for (const Case &c : prefixes)
        EXPECT_EQ(PexaRestrictedPrefixBlock({QString::fromLatin1(c.prefix)}).toHex(), QByteArray(c.entry) + "aaaaaaaa")
            << c.prefix;
    EXPECT_EQ(PexaRestrictedPrefixBlock({}).toHex(), QByteArray("aaaaaaaa"));
    QStringList forty;
    for (int i = 0; i < 40; ++i)
        forty << QString::number(100 + i);
    const QByteArray block = PexaRestrictedPrefixBlock(forty);
    // At most 32 entries are taken and the end mark follows them: 33 * 4 = 132 bytes, so the last
    // eight of the forty are left out.
    ASSERT_EQ(block.size(), 33 * 4);
    EXPECT_EQ(block.mid(31 * 4, 4).toHex(), QByteArray("01030100")); // the 32nd: 131
    EXPECT_EQ(block.right(4).toHex(), QByteArray("aaaaaaaa"));
    EXPECT_THROW(PexaRestrictedPrefixBlock({QStringLiteral("1a3")}), Exception);

    // Here an entry has eight bytes with room for four digits; 3 is stored times ten as 1e (30)
    // and 11 as 0b. The end mark is eight bytes long as well.
    EXPECT_EQ(PexaDialParamBlock({{QStringLiteral("9"), 11, 3}}).toHex(), QByteArray("09aaaaaa00001e0b"
                                                                                     "aaaaaaaa0000aaaa"));
    EXPECT_EQ(PexaDialParamBlock({{QStringLiteral("0107"), 12, 25}}).left(8).toHex(), QByteArray("0a010a070000fa0c"));
    EXPECT_EQ(PexaDialParamBlock({}).toHex(), QByteArray("aaaaaaaa0000aaaa"));
    EXPECT_THROW(PexaDialParamBlock({{QStringLiteral("*9"), 11, 3}}), Exception);
}

TEST(PexaBlocks, LineWordsStateTextsAndClock)
{
    struct Case {
        int right, style, type, ring, word;
        const char *state;
    } cases[] = {
        {1, 2, 1, 0, 113, "－－－√－－√－－√"},
        {0, 0, 0, 0, 0, "√－－√－－√－－√"},
        {3, 1, 0, 0, 35, "－－－－－－－－－－"},
        {2, 0, 1, 1, 19, "－－－－－－－－－√"},
    };
    for (const Case &c : cases) {
        TPhoneUser u;
        u.CallRight = c.right, u.jfStyle = c.style, u.LineType = c.type, u.RingDetect = c.ring;
        EXPECT_EQ(PexaLineWord(u), c.word);
        EXPECT_EQ(PexaDialStateText(c.right), QString::fromUtf8(c.state));
    }
    EXPECT_TRUE(PexaDialStateText(4).isEmpty());
    const TBoxClockBlock clock = PexaClockBlock(QDateTime(QDate(2026, 9, 5), QTime(14, 7, 30)));
    // Each part is BCD, so hour 14 is 0x14 and not 0x0e, and the year keeps its last two digits.
    EXPECT_EQ(clock, (TBoxClockBlock{0x26, 0x09, 0x05, 0x14, 0x07, 0x30}));
}

// Builds a block with the line at 0, sixteen digit places at 3 to 18 filled with 165, the start at
// 19 to 24 and the duration at 25 to 27. Pass at most sixteen digits; a seventeenth would land in
// the start's place.
TBoxRecordBlock RecordBlock(int line, std::initializer_list<qint32> digits, std::array<qint32, 6> start,
                            std::array<qint32, 3> duration)
{
    TBoxRecordBlock b{};
    b[0] = line;
    std::fill(b.begin() + 3, b.begin() + 19, 165);
    int i = 3;
    for (qint32 d : digits)
        b[size_t(i++)] = d;
    std::copy(start.begin(), start.end(), b.begin() + 19);
    std::copy(duration.begin(), duration.end(), b.begin() + 25);
    return b;
}

TEST(PexaBlocks, RecordBlocksBecomeCallRecordsOfTheirLine)
{
    TqvFetchedHd r;
    // The value 10 stands for the digit 0 and 165 for an unused place, so 8 8 10 1 165 is 8801.
    // The start is BCD, and adding 61 seconds to 23:59:58 carries into 1 February.
    ASSERT_TRUE(DecodePexaRecord(RecordBlock(2, {8, 8, 10, 1, 165}, {0x16, 0x01, 0x31, 0x23, 0x59, 0x58}, {61, 0, 0}),
                                 4, 5, r));
    EXPECT_EQ(r.m_bj, QStringLiteral("8801"));
    EXPECT_EQ(r.m_qssj, QDateTime(QDate(2016, 1, 31), QTime(23, 59, 58)));
    EXPECT_EQ(r.m_zzsj, QDateTime(QDate(2016, 2, 1), QTime(0, 0, 59)));
    EXPECT_EQ(r.m_thsc, 61);
    EXPECT_EQ(r.m_strThsc, QStringLiteral("00:01:01"));
    EXPECT_EQ(r.m_jxhao, 4);
    EXPECT_EQ(r.m_kahao, 5);
    EXPECT_EQ(r.m_lnum, 3);
    EXPECT_EQ(r.m_callType.strMemo, QStringLiteral("默认计费"));
    EXPECT_TRUE(r.m_callType.BCount);
    ASSERT_TRUE(
        DecodePexaRecord(RecordBlock(0, {1, 23}, {0x26, 0x12, 0x31, 0x08, 0x00, 0x00}, {0x10, 0x0E, 0x01}), 1, 1, r));
    EXPECT_EQ(r.m_bj, QStringLiteral("123")); // any other value as its decimal text
    // The duration is binary with the low byte first: 16 + 14 * 256 + 65536 = 69136 seconds.
    EXPECT_EQ(r.m_thsc, 0x10 + 256 * 0x0E + 65536);

    struct Skip {
        const char *name;
        TBoxRecordBlock block;
    } skipped[] = {
        {"line 32", RecordBlock(32, {1, 2}, {0x26, 1, 1, 0, 0, 0}, {1, 0, 0})},
        {"no digit", RecordBlock(1, {165, 165}, {0x26, 1, 1, 0, 0, 0}, {1, 0, 0})},
        {"month 0x13", RecordBlock(1, {1}, {0x26, 0x13, 1, 0, 0, 0}, {1, 0, 0})},
        {"not BCD", RecordBlock(1, {1}, {0x26, 0x01, 0x1A, 0, 0, 0}, {1, 0, 0})},
    };
    for (const Skip &s : skipped)
        EXPECT_FALSE(DecodePexaRecord(s.block, 1, 1, r)) << s.name;

    const qint32 year99[6] = {0x99, 0x01, 0x02, 0x03, 0x04, 0x05};
    EXPECT_EQ(PexaBcdDateTime(year99, true).date().year(), 99);
    const qint32 year26[6] = {0x26, 0x01, 0x02, 0x03, 0x04, 0x05};
    EXPECT_EQ(PexaBcdDateTime(year26, true).date().year(), 2026);
}

class SimulatedBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("box1")));
        box = std::make_unique<TqvSimulatedBillingBox>(dir.path());
    }
    // Card files are numbered from 1, while SelectCard counts from 0: Card(1, 2) is reached with
    // SelectCard(1). An existing file is replaced.
    void Card(int b, int c, const QByteArray &json)
    {
        QFile f(box->CardFile(b, c));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json);
    }
    QStringList Log() const
    {
        QFile f(dir.filePath(QStringLiteral("calls.log")));
        return f.open(QIODevice::ReadOnly)
                   ? QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                   : QStringList();
    }
    QTemporaryDir dir;
    std::unique_ptr<TqvSimulatedBillingBox> box;
};

TEST_F(SimulatedBox, BoxesCardsRecordsAndBlocksLiveInItsFolder)
{
    Card(1, 2, "{}");
    EXPECT_EQ(box->SelectBox(2), -1);
    EXPECT_EQ(box->SelectCard(1), -1); // no box selected
    EXPECT_EQ(box->SelectBox(1), 0);
    EXPECT_EQ(box->SelectCard(0), -1); // card 1 missing
    EXPECT_EQ(box->SelectCard(1), 0);
    {
        QFile f(box->RecordsFile(1, 2));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Values fill the block from index 0, so the digits begin with the fourth; a short line is
        // accepted and the empty line between is skipped.
        f.write("0 0 0 1 2 165\n\n1 0 0 3\n");
    }
    TBoxRecordBlock r{};
    EXPECT_EQ(box->ReadRecord(r), 0);
    EXPECT_EQ(r[3], 1);
    EXPECT_EQ(r[5], 165);
    EXPECT_EQ(box->ReadRecord(r), 0);
    EXPECT_EQ(r[0], 1);
    EXPECT_EQ(box->ReadRecord(r), 1); // nothing waiting
    TBoxLineWordBlock words{};
    words[4] = 113;
    EXPECT_EQ(box->WriteLineWords(words), 0);
    EXPECT_EQ(box->WriteRestrictedPrefixes(QByteArray::fromHex("0aaaaa00aaaaaaaa")), 0);
    EXPECT_EQ(box->Release(), 0);
    EXPECT_EQ(box->ReadLineWords(words), -1); // released

    // Another device on the same folder sees the state, records already read stay read.
    TqvSimulatedBillingBox again(dir.path());
    ASSERT_EQ(again.SelectBox(1), 0);
    ASSERT_EQ(again.SelectCard(1), 0);
    TBoxLineWordBlock read{};
    EXPECT_EQ(again.ReadLineWords(read), 0);
    EXPECT_EQ(read[4], 113);
    // Both records were taken by the first device; how far it got is kept in the folder, not in
    // the object.
    EXPECT_EQ(again.ReadRecord(r), 1);
    QFile f(box->CardFile(1, 2));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("restrictedPrefixes")).toString(),
              QStringLiteral("0aaaaa00aaaaaaaa"));
    EXPECT_EQ(Log().mid(0, 4), (QStringList{"SelectBox 2 -1", "SelectCard 1 -1", "SelectBox 1 0", "SelectCard 0 -1"}));
}

TEST_F(SimulatedBox, StatusesAndFailuresCanBeSet)
{
    // A status set for a call becomes its return value; a text under raise makes the call throw an
    // Exception with that message.
    Card(1, 1, R"({"status": {"WriteLineWords": 5, "ReadClock": -1}, "raise": {"ReadRecord": "线路板故障"}})");
    ASSERT_EQ(box->SelectBox(1), 0);
    ASSERT_EQ(box->SelectCard(0), 0);
    TBoxLineWordBlock words{};
    EXPECT_EQ(box->WriteLineWords(words), 5);
    TBoxClockBlock clock{};
    EXPECT_EQ(box->ReadClock(clock), -1);
    TBoxRecordBlock r{};
    try {
        box->ReadRecord(r);
        ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("线路板故障"));
    }
    // Replaced after SelectCard succeeded: the next call reads the card file again, so the damage
    // shows at once.
    Card(1, 1, "{ broken");
    EXPECT_THROW(box->ReadLineWords(words), Exception);

    QString why;
    EXPECT_EQ(OpenBillingBox(QString(), QString(), &why), nullptr);
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(OpenBillingBox(QStringLiteral("libbox.so"), QString(), &why), nullptr); // not an absolute path
    EXPECT_TRUE(why.contains(QStringLiteral("完整路径"))) << why.toStdString();
    // A library that is not there gives no device even though a folder is passed; there is no
    // fallback to the simulated box.
    EXPECT_EQ(OpenBillingBox(dir.filePath(QStringLiteral("missing.so")), dir.path(), &why), nullptr);
    EXPECT_NE(OpenBillingBox(QString(), dir.path(), &why), nullptr);
}

} // namespace
