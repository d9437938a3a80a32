/*
 * Pins down the 320-byte layout of a phone-bill record and the day files it goes into. Call()
 * supplies one filled TqvPhoneBillData; the first three tests turn it into raw bytes with From,
 * then compare those bytes by offset, read them back with Read, or do both. The PhoneBillFiles
 * tests hand such records to WritePhoneBill with a temporary folder and check which file each one
 * reaches, the file sizes, and the cases that write nothing. Offsets and lengths stand here as
 * plain numbers, so a change of the layout fails these tests.
 */
#include "capture/format/UqvPhoneBill.h"
#include "tests/capture/format/FormatTestSupport.h"

#include <QFileInfo>
#include <cstring>

using namespace formattest;

namespace {

TqvPhoneBillData Call()
{
    TqvPhoneBillData d;
    d.PhoneNum = QStringLiteral("8102");
    d.UserName = QStringLiteral("302");
    d.Dept = QStringLiteral("客房部");
    d.Trunk = QStringLiteral("06");
    d.BAccount = true;
    d.Account = QStringLiteral("4711");
    d.Called = QStringLiteral("02112345678");
    d.AreaName = QStringLiteral("上海市");
    // The call starts ten seconds before midnight and lasts 65 seconds, so it ends at 00:00:55 on
    // 1 January 2017: start day and end day differ in day, month and year.
    d.Start = QDateTime(QDate(2016, 12, 31), QTime(23, 59, 50));
    d.DurationText = QStringLiteral("00:01:05");
    d.Coefficient = 0.8;
    d.Cost = 0.35;
    d.Category = 4;
    return d;
}

double DoubleAt(const TqvPhoneBill &b, int offset)
{
    double v = 0;
    std::memcpy(&v, b.Bytes.data() + offset, 8); // little-endian machine
    return v;
}

TEST(PhoneBill, FieldsAtTheirOffsets)
{
    const TqvPhoneBill b = TqvPhoneBill::From(Call());
    EXPECT_EQ(sizeof(b.Bytes), 320u);
    const auto *raw = reinterpret_cast<const char *>(b.Bytes.data());
    EXPECT_EQ(QByteArray(raw, 5), QByteArray("8102\0", 5));
    // The user name is stored as UTF-16, low byte first. The literal is split because a "\0"
    // directly followed by the digit 0 or 2 would be read as one octal escape and swallow that
    // digit.
    EXPECT_EQ(QByteArray(raw + 16, 8), QByteArray("3\0"
                                                  "0\0"
                                                  "2\0\0\0",
                                                  8));
    EXPECT_EQ(QByteArray(raw + 136, 3), QByteArray("06\0", 3));
    EXPECT_EQ(b.Bytes[148], 1);
    EXPECT_EQ(QByteArray(raw + 258, 20), QByteArray("2016-12-31 23:59:50\0", 20));
    EXPECT_EQ(QByteArray(raw + 278, 9), QByteArray("00:01:05\0", 9));
    EXPECT_DOUBLE_EQ(DoubleAt(b, 296), 0.8);
    EXPECT_EQ(DoubleAt(b, 304), 0.35);
    EXPECT_EQ(b.Bytes[312], 4);
    for (int i = 316; i < 320; ++i)
        EXPECT_EQ(b.Bytes[i], 0);
}

TEST(PhoneBill, RoundTrip)
{
    const TqvPhoneBillData d = Call();
    const TqvPhoneBillData back = TqvPhoneBill::From(d).Read();
    EXPECT_EQ(back.PhoneNum, d.PhoneNum);
    EXPECT_EQ(back.UserName, d.UserName);
    EXPECT_EQ(back.Dept, d.Dept);
    EXPECT_EQ(back.Trunk, d.Trunk);
    EXPECT_EQ(back.BAccount, d.BAccount);
    EXPECT_EQ(back.Account, d.Account);
    EXPECT_EQ(back.Called, d.Called);
    EXPECT_EQ(back.AreaName, d.AreaName);
    EXPECT_EQ(back.Start, d.Start);
    EXPECT_EQ(back.DurationText, d.DurationText);
    EXPECT_EQ(back.Coefficient, d.Coefficient);
    EXPECT_EQ(back.Cost, d.Cost);
    EXPECT_EQ(back.Category, d.Category);
}

TEST(PhoneBill, FullFieldsHaveNoTerminator)
{
    TqvPhoneBillData d = Call();
    d.PhoneNum = QStringLiteral("12345678901234567890");
    // The user name and the called number each hold 30 characters, so 40 and 35 are cut to 30; the
    // 20-digit phone number is cut to 16 bytes.
    d.UserName = QString(40, QLatin1Char('u'));
    d.Called = QString(35, QLatin1Char('9'));
    d.Account = QStringLiteral("账号账号账号账号账号"); // 20 bytes in GBK: cut at 16
    const TqvPhoneBill b = TqvPhoneBill::From(d);
    const auto *raw = reinterpret_cast<const char *>(b.Bytes.data());
    EXPECT_EQ(QByteArray(raw, 16), QByteArray("1234567890123456"));
    EXPECT_EQ(b.Bytes[16], 'u'); // the user name follows at once
    const TqvPhoneBillData back = b.Read();
    EXPECT_EQ(back.PhoneNum, QStringLiteral("1234567890123456"));
    EXPECT_EQ(back.UserName, QString(30, QLatin1Char('u')));
    EXPECT_EQ(back.Called, QString(30, QLatin1Char('9')));
    // Ten characters of two bytes each, cut at 16 bytes, leave eight whole ones.
    EXPECT_EQ(back.Account, QStringLiteral("账号账号账号账号"));
}

class PhoneBillFiles : public ::testing::Test {
protected:
    Folders folders;
    QTemporaryDir dir;
};

TEST_F(PhoneBillFiles, EachCallGoesToTheFileOfItsStartDay)
{
    const QString folder = dir.path();
    TqvPhoneBillData d = Call(); // started on 31 December, written later
    ASSERT_TRUE(WritePhoneBill(folder, TqvPhoneBill::From(d)));
    d.Start = QDateTime(QDate(2017, 1, 1), QTime(0, 0, 5));
    ASSERT_TRUE(WritePhoneBill(folder + QStringLiteral("/"), TqvPhoneBill::From(d)));
    d.Start = QDateTime(QDate(2016, 12, 31), QTime(8, 0, 0));
    d.Called = QStringLiteral("110");
    ASSERT_TRUE(WritePhoneBill(folder + QStringLiteral("\\"), TqvPhoneBill::From(d)));

    const QString dec31 = PhoneBillFileName(folder, QDate(2016, 12, 31));
    EXPECT_EQ(dec31, folder + QStringLiteral("/20161231.dat"));
    // Two of the three calls started on 31 December, so 2 x 320 = 640 bytes; the folder written
    // bare and with a trailing backslash led to the same file.
    EXPECT_EQ(QFileInfo(dec31).size(), 640);
    EXPECT_EQ(QFileInfo(folder + QStringLiteral("/20170101.dat")).size(), 320);
    const QByteArray bytes = ReadFile(dec31);
    TqvPhoneBill second;
    std::memcpy(second.Bytes.data(), bytes.constData() + 320, 320);
    EXPECT_EQ(second.Read().Called, QStringLiteral("110")); // in the order written
}

TEST_F(PhoneBillFiles, NothingWrittenWithoutAFolderOrAValidStart)
{
    EXPECT_FALSE(WritePhoneBill(QString(), TqvPhoneBill::From(Call())));
    TqvPhoneBillData d = Call();
    d.Start = QDateTime();
    EXPECT_THROW(WritePhoneBill(dir.path(), TqvPhoneBill::From(d)), EqvPhoneBillError);
    TqvPhoneBill bad = TqvPhoneBill::From(Call());
    // Replaces the 19 characters of the start text and leaves its terminator at 277 alone: the
    // shape is right, but month 13, day 45 and hour 99 make no valid time.
    std::memcpy(bad.Bytes.data() + 258, "2016-13-45 99:00:00", 19);
    EXPECT_THROW(WritePhoneBill(dir.path(), bad), EqvPhoneBillError);
    // A folder that does not exist: the record is lost without an exception.
    EXPECT_FALSE(WritePhoneBill(dir.filePath(QStringLiteral("missing/folder")), TqvPhoneBill::From(Call())));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

} // namespace
