// The readers of the exchanges' call-record files: decoding both record layouts, the read-history file,
// and what a pass reads as files appear, grow, shrink and vanish.
#include "capture/UPbxHdFileRead.h"
#include "tests/capture/PbxFileTestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pbxfiletest;

namespace {

// Checks how call records are decoded and which records of a folder get delivered. The first tests
// hand single built records to Decode and compare the fields, or the refusal and its error text.
// The PbxFileReading tests append records to files in a temporary folder and run passes of scan,
// update and read, in that order, with a reader whose history holds a read position per file. Each
// record built there carries its index in the caller number, so the delivered callers show which
// records were read.
QString Key(const TqvFetchedHd &r)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(r.m_zj, r.m_bj, r.m_trkNum, r.m_qssj.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
             r.m_zzsj.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), r.m_strThsc);
}

TEST(PbxFileDecode, Cc08RecordsGiveNumbersTrunkTimesAndDuration)
{
    struct Case {
        const char *name;
        QByteArray callerBytes; // 8 bytes as written
        QByteArray calledBytes; // 10 bytes
        QString caller, called;
    } cases[] = {
        {"filler after the digits",
         QByteArray::fromHex("865712"
                             "3fffffffff"),
         QByteArray::fromHex("013800138000ffffffff"), "8657123", "013800138000"},
        {"filler between digits is a blank", QByteArray::fromHex("12f4ffffffffffff"),
         QByteArray::fromHex("0f1fffffffffffffffff"), "12 4", "0 1"},
        {"nibbles a to e stay letters", QByteArray::fromHex("ab12ffffffffffff"),
         QByteArray::fromHex("e0ffffffffffffffffff"), "ab12", "e0"},
        {"leading filler trimmed", QByteArray::fromHex("ff801fffffffffff"), QByteArray::fromHex("ffffffffffffffffffff"),
         "801", ""},
    };
    TqvHuaWeiCC08File reader{QString(), QString()};
    for (const Case &c : cases) {
        QByteArray r = Cc08Record("0", "0", 0x1234, At("2026-09-05 14:07:30"), At("2026-09-05 14:09:35"));
        // The builder's own numbers are overwritten: the caller takes bytes 26 to 33, the called
        // number 38 to 47. Two digits share a byte, high nibble first, and f is filler: 86 57 12
        // 3f gives 8657123. Filler at either end is trimmed, while 12 f4 keeps it as a blank, "12
        // 4".
        r.replace(26, 8, c.callerBytes);
        r.replace(38, 10, c.calledBytes);
        TqvFetchedHd hd;
        QString error;
        ASSERT_TRUE(reader.Decode(r.constData(), hd, error)) << c.name;
        EXPECT_EQ(hd.m_zj, c.caller) << c.name;
        EXPECT_EQ(hd.m_bj, c.called) << c.name;
        EXPECT_EQ(hd.m_trkNum, QStringLiteral("4660")) << c.name; // 0x1234, little-endian at 62
        EXPECT_EQ(hd.m_qssj, At("2026-09-05 14:07:30"));
        EXPECT_EQ(hd.m_zzsj, At("2026-09-05 14:09:35"));
        EXPECT_EQ(hd.m_thsc, 125);
        EXPECT_EQ(hd.m_strThsc, QStringLiteral("00:02:05"));
        // What the record does not carry stays as a new record has it.
        EXPECT_TRUE(hd.m_zh.isEmpty());
        EXPECT_FALSE(hd.m_bZh);
        EXPECT_EQ(hd.m_callType.callType, 0);
        EXPECT_TRUE(hd.m_callType.BCount);
    }
    EXPECT_EQ(PbxPackedDigits("\x86\x57\x12\x3f\xff\xff\xff\xff", 8), QStringLiteral("8657123"));
}

TEST(PbxFileDecode, Cc08RecordsThatHoldNoCallOrABrokenOneAreNotDelivered)
{
    TqvHuaWeiCC08File reader{QString(), QString()};
    // 23:59:58 on 31 January to 00:00:59 on 1 February is 2 + 59 = 61 seconds; each case below
    // damages a copy of this record.
    const QByteArray good = Cc08Record("8001", "010123", 1, At("2026-01-31 23:59:58"), At("2026-02-01 00:00:59"));
    struct Case {
        const char *name;
        // Times take one byte per part, from year down to second, with the year counted from 2000:
        // the start at 8 to 13, the end at 14 to 19. So 1a 01 1f 17 00 00 at 14 is 2026-01-31
        // 23:00:00, before the start, and 30 at 16 makes the end 30 February.
        int offset;
        QByteArray bytes;
        // An all-zero start or end is refused silently, as a record without a call; an impossible
        // or reversed time is refused with an error text.
        bool reported;
    } cases[] = {
        {"no start", 8, QByteArray(6, '\0'), false},
        {"no end", 14, QByteArray(6, '\0'), false},
        {"month 13", 9, QByteArray(1, char(13)), true},
        {"hour 24 at the end", 17, QByteArray(1, char(24)), true},
        {"day 30 of February", 16, QByteArray(1, char(30)), true},
        {"end before start", 14, QByteArray::fromHex("1a011f170000"), true},
    };
    TqvFetchedHd hd;
    QString error;
    ASSERT_TRUE(reader.Decode(good.constData(), hd, error));
    EXPECT_EQ(hd.m_thsc, 61); // across midnight and a month end
    for (const Case &c : cases) {
        QByteArray r = good;
        r.replace(c.offset, c.bytes.size(), c.bytes);
        error.clear();
        EXPECT_FALSE(reader.Decode(r.constData(), hd, error)) << c.name;
        EXPECT_EQ(!error.isEmpty(), c.reported) << c.name << ": " << error.toStdString();
    }
}

TEST(PbxFileDecode, Tl9000RecordsGiveTheirFieldsCallTypeAndAccount)
{
    struct Case {
        char letter;
        int callType;
        const char *memo;
        bool billed;
    } letters[] = {
        {'I', 1, "来话接听", false}, {'L', 2, "内部电话不收费", false}, {'O', 0, "出局收费", true},
        {'R', 1, "来话未接", false}, {'T', 0, "出局拨号未通", false},   {'X', 0, "出局收费", true},
        {'o', 0, "出局收费", true},  {'t', 0, "出局拨号未通", false},
    };
    TqvTl9000File reader{QString(), QString()};
    for (const Case &c : letters) {
        const QByteArray r = Tl9000Record("801", c.letter, "013800138000", "12", "2026-03-01", "10:02:05", "00:02:05");
        // Decode gets a bare pointer with no length, so a record built too short has to stop the
        // test before it is read.
        ASSERT_EQ(r.size(), TqvTl9000File::kRecordSize);
        TqvFetchedHd hd;
        QString error;
        ASSERT_TRUE(reader.Decode(r.constData(), hd, error)) << c.letter;
        EXPECT_EQ(hd.m_infoId, QString(QLatin1Char(c.letter)));
        EXPECT_EQ(hd.m_callType.callType, c.callType) << c.letter;
        EXPECT_EQ(hd.m_callType.strMemo, QString::fromUtf8(c.memo)) << c.letter;
        EXPECT_EQ(hd.m_callType.BCount, c.billed) << c.letter;
        EXPECT_EQ(hd.m_zj, QStringLiteral("801"));
        EXPECT_EQ(hd.m_bj, QStringLiteral("013800138000"));
        EXPECT_EQ(hd.m_trkNum, QStringLiteral("12"));
        EXPECT_EQ(hd.m_zzsj, At("2026-03-01 10:02:05"));
        // The record carries the end and the duration; the start is worked out: 10:02:05 less
        // 00:02:05 is 10:00:00.
        EXPECT_EQ(hd.m_qssj, At("2026-03-01 10:00:00"));
        EXPECT_EQ(hd.m_thsc, 125);
        EXPECT_FALSE(hd.m_bZh);
        EXPECT_TRUE(hd.m_zh.isEmpty());
    }
}

TEST(PbxFileDecode, Tl9000DurationsAccountsAndBrokenEnds)
{
    struct Case {
        const char *name;
        // A duration without two colons counts as 0 seconds, and an unreadable part counts as 0
        // within it: xx:01:05 is 60 + 5 = 65. An account of dashes or blanks means none. An
        // unreadable end date or time refuses the whole record, as the start is computed from the
        // end.
        QByteArray duration, account, endDate, endTime;
        bool delivered;
        qint64 seconds;
        QString zh;
        bool bZh;
    } cases[] = {
        {"hours minutes seconds", "01:02:03", "----", "2026-03-01", "10:02:05", true, 3723, "", false},
        {"blanks inside parts", " 0: 2: 5", "----", "2026-03-01", "10:02:05", true, 125, "", false},
        {"no colons", "00020500", "----", "2026-03-01", "10:02:05", true, 0, "", false},
        {"one colon", "0002:05", "----", "2026-03-01", "10:02:05", true, 0, "", false},
        {"a part that is no number", "xx:01:05", "----", "2026-03-01", "10:02:05", true, 65, "", false},
        {"account", "00:00:10", "1234", "2026-03-01", "10:02:05", true, 10, "1234", true},
        {"blank account", "00:00:10", "    ", "2026-03-01", "10:02:05", true, 10, "", false},
        {"start before midnight", "00:05:00", "----", "2026-03-01", "00:02:00", true, 300, "", false},
        {"end date unreadable", "00:00:10", "----", "2026-02-30", "10:02:05", false, 0, "", false},
        {"end time unreadable", "00:00:10", "----", "2026-03-01", "25:00:00", false, 0, "", false},
    };
    TqvTl9000File reader{QString(), QString()};
    for (const Case &c : cases) {
        const QByteArray r = Tl9000Record("8001", 'O', "010123", "1", c.endDate, c.endTime, c.duration, c.account);
        TqvFetchedHd hd;
        QString error;
        ASSERT_EQ(reader.Decode(r.constData(), hd, error), c.delivered) << c.name;
        if (!c.delivered) {
            EXPECT_FALSE(error.isEmpty()) << c.name;
            continue;
        }
        EXPECT_EQ(hd.m_thsc, c.seconds) << c.name;
        // Holds across midnight too: an end of 00:02:00 less 300 seconds gives a start of 23:57:00
        // on the day before. With a duration of 0 the start equals the end.
        EXPECT_EQ(hd.m_qssj.secsTo(hd.m_zzsj), c.seconds) << c.name;
        EXPECT_EQ(hd.m_zh, c.zh) << c.name;
        EXPECT_EQ(hd.m_bZh, c.bZh) << c.name;
    }
}

TEST(PbxFileHistory, RecordLayoutRoundTripAndTrailingPartialRecord)
{
    TPbxHdFileInfo info;
    info.Path = QStringLiteral("/var/pbx/话单/b0001.bil");
    info.Size = 0x0102030405060708ULL;
    info.ReadPos = 118 * 3;
    const QByteArray bytes = info.ToBytes();
    // 1040 bytes are 1024 for the path, 512 UTF-16 units, then 8 for the size at 1024 and 8 for
    // the read position at 1032, both little-endian. History files already written depend on these
    // offsets.
    ASSERT_EQ(bytes.size(), 1040);
    EXPECT_EQ(bytes.mid(0, 2), QByteArray("/\0", 2)); // UTF-16LE
    EXPECT_EQ(quint16(qFromLittleEndian<quint16>(bytes.constData() + 2 * 9)), quint16(u'话'));
    EXPECT_EQ(bytes.mid(2 * info.Path.size(), 1024 - 2 * info.Path.size()),
              QByteArray(1024 - 2 * info.Path.size(), '\0'));
    EXPECT_EQ(bytes.mid(1024, 8), QByteArray::fromHex("0807060504030201"));
    EXPECT_EQ(qFromLittleEndian<quint64>(bytes.constData() + 1032), 354u);

    TPbxHdFileInfo second = info;
    second.Path = QStringLiteral("/var/pbx/b0002.bil");
    // Two whole records and 500 bytes make 2580; the tail is shorter than 1040 and is dropped
    // without spoiling the two before it.
    const std::vector<TPbxHdFileInfo> back =
        IqvPbxHdFileRead::ParseHistory(bytes + second.ToBytes() + QByteArray(500, 'x'));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].Path, info.Path);
    EXPECT_EQ(back[0].Size, info.Size);
    EXPECT_EQ(back[0].ReadPos, info.ReadPos);
    EXPECT_EQ(back[1].Path, second.Path);
}

// Gives each test an empty record folder and a reader with no history yet. The history file lies
// beside the folder, not in it, so the scanned folder holds only what a test puts there.
class PbxFileReading : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.filePath(QStringLiteral("pbx"));
        ASSERT_TRUE(QDir().mkpath(folder));
        history = dir.filePath(QStringLiteral("PbxHdFileRead.his"));
        reader = std::make_unique<TqvHuaWeiCC08File>(folder, history);
        reader->SetErrorSink([this](const QString &e) { errors << e; });
    }
    // Record i has caller 8000 + i, starts i minutes after 08:00:00 and lasts 30 seconds. The
    // result is count * 118 bytes, so tests can cut it at record borders.
    QByteArray Records(int from, int count)
    {
        QByteArray out;
        for (int i = from; i < from + count; ++i)
            out += Cc08Record(QByteArray::number(8000 + i), "010" + QByteArray::number(100000 + i), quint16(i),
                              At("2026-05-01 08:00:00").addSecs(60 * i), At("2026-05-01 08:00:30").addSecs(60 * i));
        return out;
    }
    // One wake-up of the receiver: scan, merge, read; the callers of the records delivered.
    QStringList Pass(qint64 max = -1)
    {
        QStringList got;
        // The order matters: the scan takes the file sizes, the update merges them into the
        // history, and the read goes from each position up to the scanned size.
        reader->ScanPbxHdFile();
        reader->UpdatePbxHdFileInfo();
        // The default of -1 sets no limit; a positive max bounds the records read in this pass,
        // broken ones included.
        reader->ReadNewHd([&](const TqvFetchedHd &r) { got << r.m_zj; }, max);
        return got;
    }
    static QStringList Callers(int from, int count)
    {
        QStringList out;
        for (int i = from; i < from + count; ++i)
            out << QString::number(8000 + i);
        return out;
    }
    QString File(const char *name) const { return folder + QLatin1Char('/') + QLatin1String(name); }

    QTemporaryDir dir;
    QString folder, history;
    std::unique_ptr<TqvHuaWeiCC08File> reader;
    QStringList errors;
};

TEST_F(PbxFileReading, NewFilesFromTheFirstRecordKnownOnesAfterTheirPositionAcrossRuns)
{
    ASSERT_TRUE(Append(File("a.bil"), Records(0, 3)));
    EXPECT_EQ(Pass(), Callers(0, 3));
    EXPECT_TRUE(Pass().isEmpty());
    ASSERT_TRUE(Append(File("a.bil"), Records(3, 2)));
    ASSERT_TRUE(Append(File("b.BIL"), Records(10, 1))); // the extension ignoring case
    EXPECT_EQ(Pass(), Callers(3, 2) + Callers(10, 1));
    reader->WritePbxHdFileHis();
    EXPECT_EQ(QFileInfo(history).size(), 2 * 1040);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              QStringList{QStringLiteral("PbxHdFileRead.his")}); // no temp left

    // The next run continues after the history's positions.
    ASSERT_TRUE(Append(File("a.bil"), Records(5, 1)));
    TqvHuaWeiCC08File next(folder, history);
    // The history has to be loaded before the update; without it a.bil would count as new and all
    // six of its records would be delivered.
    next.ReadPbxHdFileHis();
    ASSERT_EQ(next.History().size(), 2u);
    QStringList got;
    next.ScanPbxHdFile();
    next.UpdatePbxHdFileInfo();
    next.ReadNewHd([&](const TqvFetchedHd &r) { got << r.m_zj; });
    // a.bil was left at 5 * 118 = 590 and now has 708 bytes, so one record is new; b.BIL has
    // nothing past its position.
    EXPECT_EQ(got, Callers(5, 1));
}

TEST_F(PbxFileReading, PartialRecordsShrunkAndVanishedFiles)
{
    // A trailing partial record waits until it is whole.
    const QByteArray three = Records(0, 3);
    ASSERT_TRUE(Append(File("a.bil"), three.left(118 * 2 + 50)));
    EXPECT_EQ(Pass(), Callers(0, 2));
    ASSERT_TRUE(Append(File("a.bil"), three.mid(118 * 2 + 50)));
    EXPECT_EQ(Pass(), Callers(2, 1));

    // Shrunk below its position: nothing until it grows past the old position.
    {
        QFile f(File("a.bil"));
        ASSERT_TRUE(f.resize(118));
    }
    EXPECT_TRUE(Pass().isEmpty());
    ASSERT_TRUE(Append(File("a.bil"), Records(20, 2))); // 3 records: not past the old 3
    EXPECT_TRUE(Pass().isEmpty());
    // The file reaches 472 bytes and reading resumes at 354, so only 8022 comes; 8020 and 8021 lie
    // below the old position.
    ASSERT_TRUE(Append(File("a.bil"), Records(22, 1)));
    EXPECT_EQ(Pass(), Callers(22, 1));

    // Removed: it leaves the history; a file of that name later is read from its first record.
    ASSERT_TRUE(QFile::remove(File("a.bil")));
    EXPECT_TRUE(Pass().isEmpty());
    EXPECT_TRUE(reader->History().empty());
    // With the old position of 472 kept, these 236 bytes would be passed over; the dropped entry
    // makes the file start at 0 again.
    ASSERT_TRUE(Append(File("a.bil"), Records(30, 2)));
    EXPECT_EQ(Pass(), Callers(30, 2));

    // Records written after the scan wait for the next scan.
    reader->ScanPbxHdFile();
    reader->UpdatePbxHdFileInfo();
    ASSERT_TRUE(Append(File("a.bil"), Records(32, 1)));
    QStringList got;
    // The read stops at the 236 bytes seen by the scan, although the file has 354 by now.
    reader->ReadNewHd([&](const TqvFetchedHd &r) { got << r.m_zj; });
    EXPECT_TRUE(got.isEmpty());
    EXPECT_EQ(Pass(), Callers(32, 1));
}

TEST_F(PbxFileReading, OnlyRecordFilesOfTheMaskAreReadAndNamesKeepTheirCase)
{
    ASSERT_TRUE(QDir().mkpath(File("dir.bil")));
    ASSERT_TRUE(Append(File("x.bilx"), Records(0, 1)));
    ASSERT_TRUE(Append(File("x.bil.bak"), Records(1, 1)));
    ASSERT_TRUE(Append(File("x.dat"), Records(2, 1)));
    ASSERT_TRUE(Append(File("bil"), Records(3, 1)));
    EXPECT_TRUE(Pass().isEmpty());
    EXPECT_TRUE(reader->History().empty());
    // Two names that differ in case are two files here: each is read whole.
    ASSERT_TRUE(Append(File("c.bil"), Records(4, 1)));
    ASSERT_TRUE(Append(File("C.bil"), Records(5, 1)));
    QStringList got = Pass();
    got.sort();
    EXPECT_EQ(got, Callers(4, 2));
}

TEST_F(PbxFileReading, AChunkAtATimeAndBrokenRecordsCountAsRead)
{
    QByteArray records = Records(0, 5);
    records[118 * 2 + 9] = char(13); // the third record's month
    ASSERT_TRUE(Append(File("a.bil"), records));
    EXPECT_EQ(Pass(2), Callers(0, 2));
    EXPECT_EQ(reader->RecordsRead(), 2);
    // The limit counts records read: the broken third and the fourth use up the two, and only 8003
    // is delivered.
    const QStringList rest = Pass(2);
    EXPECT_EQ(rest, Callers(3, 1));
    EXPECT_EQ(reader->RecordsRead(), 2);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("第 3 条记录"))) << errors[0].toStdString();
    EXPECT_EQ(Pass(2), Callers(4, 1));
    // The position moved past the broken record as well, 5 * 118 = 590, so a later pass does not
    // report it again.
    EXPECT_EQ(reader->History().at(0).ReadPos, 5u * 118);
}

TEST_F(PbxFileReading, BothLayoutsShareOneHistory)
{
    ASSERT_TRUE(Append(File("a.bil"), Records(0, 2)));
    EXPECT_EQ(Pass(), Callers(0, 2));
    reader->WritePbxHdFileHis();
    // The type changed: the other layout's files keep their positions, its own are read from the start.
    TqvTl9000File tl(folder, history);
    ASSERT_TRUE(Append(File("t.dat"), Tl9000Record("801", 'O', "010123", "1", "2026-03-01", "10:02:05", "00:00:10")));
    tl.ReadPbxHdFileHis();
    tl.ScanPbxHdFile();
    tl.UpdatePbxHdFileInfo();
    QStringList got;
    tl.ReadNewHd([&](const TqvFetchedHd &r) { got << Key(r); });
    EXPECT_EQ(got.size(), 1);
    ASSERT_EQ(tl.History().size(), 2u);
    // a.bil is not read by this layout but still exists, so its entry stays at 236; without that
    // entry, switching the type back would deliver its two records a second time.
    EXPECT_EQ(tl.History()[0].ReadPos, 2u * 118);
}

} // namespace
