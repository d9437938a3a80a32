/*
 * Exercises a registry kept in files: TRegistry over a JSON hive file per root key, the binary
 * hive files that SaveKey writes and RestoreKey reads, and the file reading and writing below
 * them. Most tests write through one TRegistry and then read back through the same object, a
 * second one or the file itself, so the hive file is the state that objects, threads and processes
 * share. A TRegistry also holds a current key that every successful OpenKey moves, so the order of
 * the OpenKey calls decides where later relative paths and values land. Failures show up in two
 * ways: value calls and damaged files raise ERegistryException, while key calls mostly return
 * false and leave a text in LastErrorText.
 */
#include "platform/UqvFileStore.h"
#include "platform/UqvRegHiveStore.h"
#include "platform/UqvRegistry.h"
#include "tests/platform/PlatformTestFiles.h"
#include "tests/support/VexoTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtEndian>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <latch>
#include <thread>

namespace {

using platformtest::ReadAll;
using platformtest::WriteAll;

// Runs `f` and gives the message of the ERegistryException it raises ("" when none).
QString RegistryError(const std::function<void()> &f)
{
    // Catching just ERegistryException lets an exception of another type escape and fail the
    // calling test, so a wrong exception class cannot pass for the expected message.
    try {
        f();
    } catch (const ERegistryException &e) {
        return e.Message();
    }
    return {};
}

// There is no leading backslash, so OpenKey takes this path relative to the open key. Tests that
// may already have a key open put a backslash before it; otherwise the path would be nested under
// the current key.
const QString kFormatKey = QStringLiteral("SoftWare\\TesmoraSoft\\HuaDanGeShi");

} // namespace

TEST(Registry, TypedValuesRoundTripThroughTheHiveFile)
{
    // Declared ahead of the registry objects, so it is destroyed after them and the folders
    // outlast their users.
    vexotest::TempFolders folders;
    // The explicit length is needed because the data begins with a zero byte: the constructor
    // without a length would stop there and give an empty array.
    const QByteArray bytes("\x00\x01\xfe\xff", 4);
    const QDateTime backTime(QDate(2024, 5, 1), QTime(18, 30, 15));
    {
        // The writing object lives in its own block. It is gone before the second TRegistry opens
        // the key, so the values read below cannot come from state held in the writer.
        TRegistry reg(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey(kFormatKey, true));
        reg.WriteString("MachineName", QStringLiteral("话单格式设置"));
        reg.WriteExpandString("strMemo", QStringLiteral("默认计费 %TEMP%"));
        reg.WriteString("Empty", QString());
        reg.WriteInteger("HuanHang", 10);
        reg.WriteInteger("LeftSize", -1);
        reg.WriteBool("BContainHDQSSJ", true);
        reg.WriteFloat("width", 210.5);
        reg.WriteDateTime("BackTime", backTime);
        reg.WriteBinaryData("Raw", bytes);
        reg.WriteBinaryData("NoBytes", QByteArray());
    }
    TRegistry reg(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(kFormatKey, false));
    EXPECT_EQ(reg.ReadString("MachineName"), QStringLiteral("话单格式设置"));
    EXPECT_EQ(reg.ReadString("strMemo"), QStringLiteral("默认计费 %TEMP%"));
    // QString compares a null string equal to an empty one, so this does not tell which of the two
    // ReadString returns.
    EXPECT_EQ(reg.ReadString("Empty"), QString());
    EXPECT_EQ(reg.ReadInteger("HuanHang"), 10);
    EXPECT_EQ(reg.ReadInteger("LeftSize"), -1);
    EXPECT_TRUE(reg.ReadBool("BContainHDQSSJ"));
    EXPECT_EQ(reg.ReadFloat("width"), 210.5);
    EXPECT_EQ(reg.ReadDateTime("BackTime"), backTime);
    EXPECT_EQ(reg.ReadBinaryData("Raw"), bytes);
    EXPECT_EQ(reg.ReadBinaryData("NoBytes"), QByteArray());

    struct Expect {
        const char *name;
        TRegDataType type;
        int size;
    };
    // Text sizes count UTF-16 bytes with the terminator: MachineName has 6 characters, so (6 + 1)
    // * 2 = 14; strMemo has 11, so 24; an empty string still takes 2. Booleans are stored as
    // 4-byte integers, floats and date-times as 8 bytes of binary, and a missing value reports
    // rdUnknown and -1 instead of raising.
    for (const Expect &e :
         {Expect{"MachineName", rdString, 14}, Expect{"strMemo", rdExpandString, 24}, Expect{"Empty", rdString, 2},
          Expect{"HuanHang", rdInteger, 4}, Expect{"BContainHDQSSJ", rdInteger, 4}, Expect{"width", rdBinary, 8},
          Expect{"BackTime", rdBinary, 8}, Expect{"Raw", rdBinary, 4}, Expect{"Missing", rdUnknown, -1}}) {
        EXPECT_EQ(reg.GetDataType(e.name), e.type) << e.name;
        EXPECT_EQ(reg.GetDataSize(e.name), e.size) << e.name;
    }
    // The list follows the order of the writes above, so adding or moving a write there changes
    // it.
    EXPECT_EQ(reg.GetValueNames(), QStringList({"MachineName", "strMemo", "Empty", "HuanHang", "LeftSize",
                                                "BContainHDQSSJ", "width", "BackTime", "Raw", "NoBytes"}));
}

TEST(Registry, DateTimesAreDaysSince30December1899)
{
    vexotest::TempFolders folders;
    TRegistry reg(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("Dates", true));
    struct Case {
        double days;
        QDateTime time;
    };
    // The whole part counts days and the fraction is the time of day, added forward even for
    // negative numbers: -1.25 is one day back, 29 December, plus 0.25 of a day, so 06:00. Reading
    // it as a plain offset would give 18:00 on the 28th.
    for (const Case &c : {Case{0.0, QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
                          Case{45413.75, QDateTime(QDate(2024, 5, 1), QTime(18, 0))},
                          Case{-1.25, QDateTime(QDate(1899, 12, 29), QTime(6, 0))}}) {
        // Each direction is checked against the raw number. Writing and reading back only as a
        // date-time would also pass if both conversions shared the same mistake.
        reg.WriteDateTime("t", c.time);
        EXPECT_EQ(reg.ReadFloat("t"), c.days) << c.time.toString().toStdString();
        reg.WriteFloat("t", c.days);
        EXPECT_EQ(reg.ReadDateTime("t"), c.time) << c.days;
    }
    // 8 bytes of a little-endian double, as the backup records keep BackTime.
    reg.WriteDateTime("t", QDateTime(QDate(2024, 5, 1), QTime(18, 0)));
    const QByteArray raw = reg.ReadBinaryData("t");
    // Stops the test before the next line reads 8 bytes from a shorter array.
    ASSERT_EQ(raw.size(), 8);
    EXPECT_EQ(qFromLittleEndian<double>(raw.constData()), 45413.75);
}

TEST(Registry, MissingValuesAndWrongTypesFailAsTheVclRegistryDoes)
{
    vexotest::TempFolders folders;
    TRegistry reg(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(kFormatKey, true));
    reg.WriteString("Text", "abc");
    reg.WriteInteger("Number", 7);
    // Four bytes is the size of an integer but not of a double, so this one value shows that
    // ReadInteger goes by the stored type and not the size, and that ReadFloat refuses binary data
    // of the wrong length.
    reg.WriteBinaryData("Four", QByteArray(4, '\1'));

    struct Case {
        const char *what;
        std::function<void()> read;
        QString error;
    };
    // The lambdas hold reg by reference and run in the loop below, while the key is still open. An
    // empty expected text means the call must not raise: ReadString and ReadBinaryData give an
    // empty result for a missing value, whereas the integer, boolean, float and date-time reads
    // raise.
    const std::vector<Case> cases = {
        {"ReadInteger missing", [&] { reg.ReadInteger("zjFrom"); }, "Failed to get data for 'zjFrom'"},
        {"ReadBool missing", [&] { reg.ReadBool("BCount"); }, "Failed to get data for 'BCount'"},
        {"ReadFloat missing", [&] { reg.ReadFloat("width"); }, "Failed to get data for 'width'"},
        {"ReadDateTime missing", [&] { reg.ReadDateTime("BackTime"); }, "Failed to get data for 'BackTime'"},
        {"ReadInteger of text", [&] { reg.ReadInteger("Text"); }, "Invalid data type for 'Text'"},
        {"ReadInteger of binary", [&] { reg.ReadInteger("Four"); }, "Invalid data type for 'Four'"},
        {"ReadString of integer", [&] { reg.ReadString("Number"); }, "Invalid data type for 'Number'"},
        {"ReadString of binary", [&] { reg.ReadString("Four"); }, "Invalid data type for 'Four'"},
        {"ReadFloat of 4 bytes", [&] { reg.ReadFloat("Four"); }, "Invalid data type for 'Four'"},
        {"ReadBinaryData of text", [&] { reg.ReadBinaryData("Text"); }, "Invalid data type for 'Text'"},
        {"ReadBinaryData of integer", [&] { reg.ReadBinaryData("Number"); }, "Invalid data type for 'Number'"},
        {"ReadString missing", [&] { EXPECT_EQ(reg.ReadString("cmdLockPhoneFormat"), QString()); }, ""},
        {"ReadBinaryData missing", [&] { EXPECT_TRUE(reg.ReadBinaryData("Nothing").isEmpty()); }, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RegistryError(c.read), c.error) << c.what;
    // The exception is the program's exception class.
    EXPECT_THROW(reg.ReadInteger("zjFrom"), Exception);
}

TEST(Registry, NamesIgnoreCaseAndKeepTheirSpelling)
{
    vexotest::TempFolders folders;
    TRegistry reg(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("SoftWare\\TesmoraSoft\\BackUpList", true));
    reg.WriteString("BackDir", "/backups/a");
    reg.CloseKey();

    // Differs from the path that created the key in case and in its leading and trailing
    // backslashes, yet must reach the same key.
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\tesmorasoft\\backuplist\\", false));
    EXPECT_EQ(reg.ReadString("BACKDIR"), "/backups/a");
    // Writing under another spelling must replace the data of the existing value and keep its
    // first spelling. A case-sensitive lookup would leave two names in the list checked next.
    reg.WriteString("backdir", "/backups/b");
    EXPECT_EQ(reg.GetValueNames(), QStringList({"BackDir"}));
    EXPECT_EQ(reg.ReadString("BackDir"), "/backups/b");
    EXPECT_TRUE(reg.ValueExists("bAcKdIr"));

    // The leading backslash is needed because a key is still open; without it the lookup would
    // start below BackUpList.
    ASSERT_TRUE(reg.OpenKey("\\software", false));
    EXPECT_EQ(reg.GetKeyNames(), QStringList({"TesmoraSoft"}));
    ASSERT_TRUE(reg.OpenKey("\\", false));
    EXPECT_EQ(reg.GetKeyNames(), QStringList({"SoftWare"}));
}

TEST(Registry, KeyPathsAreRelativeToTheOpenKeyUnlessTheyBeginWithABackslash)
{
    vexotest::TempFolders folders;
    TRegistry reg(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(reg.OpenKey("Software\\TesmoraSoft", false)) << "a missing key is not created";
    EXPECT_FALSE(reg.HasCurrentKey());

    ASSERT_TRUE(reg.OpenKey("Software\\TesmoraSoft", true));
    EXPECT_EQ(reg.CurrentPath(), "Software\\TesmoraSoft");
    // Opening a relative path moves the current key deeper, so CurrentPath is the old path joined
    // with the new one. This is also why the bare KeyExists("HuaDanGeShi") below fails: it looks
    // under CallType.
    ASSERT_TRUE(reg.OpenKey("HuaDanGeShi\\CallType", true));
    EXPECT_EQ(reg.CurrentPath(), "Software\\TesmoraSoft\\HuaDanGeShi\\CallType");
    EXPECT_TRUE(reg.KeyExists("\\Software\\TesmoraSoft\\HuaDanGeShi"));
    EXPECT_FALSE(reg.KeyExists("HuaDanGeShi")) << "relative to the open key";

    // An absolute path drops the previous position, and CurrentPath reports it without the leading
    // backslash.
    ASSERT_TRUE(reg.OpenKey("\\Software\\TesmoraSoft\\JfRecvStyle\\vexo", true));
    EXPECT_EQ(reg.CurrentPath(), "Software\\TesmoraSoft\\JfRecvStyle\\vexo");
    EXPECT_TRUE(reg.CreateKey("Sub"));
    EXPECT_TRUE(reg.KeyExists("Sub"));
    EXPECT_EQ(reg.CurrentPath(), "Software\\TesmoraSoft\\JfRecvStyle\\vexo") << "CreateKey does not open";

    reg.CloseKey();
    EXPECT_EQ(reg.CurrentPath(), QString());
    EXPECT_TRUE(reg.KeyExists("Software\\TesmoraSoft\\JfRecvStyle\\vexo\\Sub")) << "from the root when none is open";
    // 300 characters exceed the limit of 255. The refusal is a false result with a text in
    // LastErrorText, not an exception.
    EXPECT_FALSE(reg.OpenKey(QString(300, 'x'), true)) << "a key name has at most 255 characters";
    EXPECT_FALSE(reg.LastErrorText().isEmpty());
}

TEST(Registry, SubkeysAreListedInTheRegistrysOrderAndValuesInCreationOrder)
{
    vexotest::TempFolders folders;
    TRegistry reg(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("Order", true));
    // The names are created out of order on purpose. Subkeys sort as text without regard to case:
    // "10" comes before "2", and "b" stands between "A" and "C", where a comparison by character
    // code would give A, C, b.
    for (const char *name : {"2", "10", "b", "A", "1", "C"})
        reg.CreateKey(name);
    for (const char *name : {"zeta", "Alpha", "mid"})
        reg.WriteInteger(name, 1);
    EXPECT_EQ(reg.GetKeyNames(), QStringList({"1", "10", "2", "A", "b", "C"}));
    EXPECT_EQ(reg.GetValueNames(), QStringList({"zeta", "Alpha", "mid"}));
    EXPECT_TRUE(reg.HasSubKeys());
}

TEST(Registry, DeleteKeyRemovesTheWholeSubtree)
{
    vexotest::TempFolders folders;
    TRegistry reg(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(kFormatKey + "\\CallType\\0", true));
    reg.WriteString("strCallTypeId", "01");
    ASSERT_TRUE(reg.OpenKey("\\" + kFormatKey + "\\CallType\\1\\Deeper", true));
    reg.WriteInteger("x", 1);
    ASSERT_TRUE(reg.OpenKey("\\" + kFormatKey + "\\CallRight", true));
    ASSERT_TRUE(reg.OpenKey("\\" + kFormatKey, false));
    reg.WriteString("MachineName", "m");

    // The path is relative to the open format key, and the spelling differs from the one that
    // created it. The open key itself must stay usable, which the read of MachineName below relies
    // on.
    EXPECT_TRUE(reg.DeleteKey("callTYPE"));
    EXPECT_FALSE(reg.KeyExists("CallType"));
    EXPECT_FALSE(reg.KeyExists("CallType\\1\\Deeper"));
    EXPECT_TRUE(reg.KeyExists("CallRight"));
    EXPECT_EQ(reg.ReadString("MachineName"), "m");
    EXPECT_FALSE(reg.DeleteKey("CallType")) << "already gone";

    // A second object looks at the stored hive, so the removal is seen to reach further than the
    // object that made it.
    TRegistry other(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(other.KeyExists(kFormatKey + "\\CallType\\0"));
}

TEST(Registry, DeleteValueAndClearingAKeyKeepsItsSubkeys)
{
    vexotest::TempFolders folders;
    TRegistry reg(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(kFormatKey, true));
    reg.WriteString("a", "1");
    reg.WriteString("b", "2");
    reg.CreateKey("CallType");
    EXPECT_TRUE(reg.DeleteValue("A"));
    EXPECT_FALSE(reg.DeleteValue("a"));
    // The names are fetched once, before the first delete. Only "b" is left here, as "a" went
    // above.
    for (const QString &name : reg.GetValueNames())
        reg.DeleteValue(name);
    EXPECT_TRUE(reg.GetValueNames().isEmpty());
    EXPECT_EQ(reg.GetKeyNames(), QStringList({"CallType"}));
}

TEST(Registry, WritesNeedAKeyOpenForWriting)
{
    vexotest::TempFolders folders;
    TRegistry reg(HKEY_LOCAL_MACHINE);
    // With no key open a write raises, while the reads below just come back empty. The first 28
    // characters end at the opening parenthesis, so the reason that follows it is not pinned down.
    EXPECT_EQ(RegistryError([&] { reg.WriteInteger("x", 1); }).left(28), "Failed to set data for 'x' (");
    EXPECT_EQ(reg.ReadString("x"), QString());
    EXPECT_FALSE(reg.ValueExists("x"));
    EXPECT_TRUE(reg.GetValueNames().isEmpty());

    ASSERT_TRUE(reg.OpenKey("RO", true));
    reg.WriteInteger("x", 1);
    // The path is absolute because RO is already open. In a key opened this way WriteInteger and a
    // relative CreateKey raise, but DeleteValue returns false, so callers must check its result.
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\RO"));
    EXPECT_EQ(reg.ReadInteger("x"), 1);
    EXPECT_FALSE(RegistryError([&] { reg.WriteInteger("x", 2); }).isEmpty());
    EXPECT_FALSE(reg.DeleteValue("x"));
    EXPECT_EQ(reg.ReadInteger("x"), 1);
    EXPECT_EQ(RegistryError([&] { reg.CreateKey("Sub"); }), "Failed to create key Sub");
    EXPECT_TRUE(reg.CreateKey("\\Elsewhere")) << "an absolute path does not go through the read-only key";
    EXPECT_FALSE(reg.OpenKeyReadOnly("\\Missing"));

    // A key deleted behind the open object's back cannot take values any more.
    ASSERT_TRUE(reg.OpenKey("\\RO", false));
    TRegistry other(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(other.DeleteKey("RO"));
    // The write must raise and must not bring the key back, which the next check confirms through
    // the other object.
    EXPECT_FALSE(RegistryError([&] { reg.WriteInteger("x", 3); }).isEmpty());
    EXPECT_FALSE(other.KeyExists("RO"));
}

TEST(Registry, EachRootKeyHasItsOwnHiveFile)
{
    vexotest::TempFolders folders;
    const QString machine = folders.ProgramFolder() + "registry.machine.json";
    const QString user = folders.UserDataFolder() + "registry.user.json";
    EXPECT_EQ(TRegistry::HiveFileName(HKEY_LOCAL_MACHINE), machine);
    EXPECT_EQ(TRegistry::HiveFileName(HKEY_CURRENT_USER), user);

    TRegistry reg; // HKEY_CURRENT_USER, as the VCL class starts
    EXPECT_EQ(reg.RootKey(), HKEY_CURRENT_USER);
    // The file does not exist yet, and a lookup must leave it so. The hive file first appears
    // through the creating OpenKey and the write below.
    EXPECT_FALSE(reg.KeyExists("Software")) << "a missing hive file is an empty hive";
    EXPECT_FALSE(QFile::exists(user)) << "reading creates no file";
    ASSERT_TRUE(reg.OpenKey("Software\\deZado\\Locales", true));
    reg.WriteString("/opt/vexo/bin/vexo", "CHS");
    EXPECT_TRUE(QFile::exists(user));
    EXPECT_FALSE(QFile::exists(machine));

    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(reg.HasCurrentKey()) << "changing the root closes the key";
    EXPECT_FALSE(reg.KeyExists("Software\\deZado"));

    // The file is readable text: a value name with slashes and backslashes survives.
    const QJsonDocument doc = QJsonDocument::fromJson(ReadAll(user));
    ASSERT_TRUE(doc.isObject());
    EXPECT_TRUE(ReadAll(user).contains("\"CHS\""));
    reg.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey("Software\\deZado\\Locales", false));
    EXPECT_EQ(reg.ReadString("/opt/vexo/bin/vexo"), "CHS");
    // Writes leave nothing but the hive file behind (no temporary or lock files).
    EXPECT_EQ(QDir(folders.UserDataFolder()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"registry.user.json"}));
}

TEST(Registry, ADamagedHiveFileRaisesAClearErrorAndIsNeverOverwritten)
{
    vexotest::TempFolders folders;
    const QString machine = TRegistry::HiveFileName(HKEY_LOCAL_MACHINE);
    // The text stops in the middle of a value: it begins like a hive, with the format marker and a
    // root, but is not complete JSON.
    const QByteArray damaged("{ \"VexoRegistryHive\": 1, \"root\": { \"name\": \"\", \"values\": [ {\"name\": ");
    WriteAll(machine, damaged);

    TRegistry reg(HKEY_LOCAL_MACHINE);
    // Even an OpenKey that may create the key has to raise. Taking the damaged file for an empty
    // hive would let the next write replace its contents, and the comparison at the end of this
    // block would fail.
    const QString error = RegistryError([&] { reg.OpenKey(kFormatKey, true); });
    EXPECT_TRUE(error.contains(machine)) << error.toStdString();
    EXPECT_TRUE(error.contains("damaged")) << error.toStdString();
    EXPECT_FALSE(RegistryError([&] { reg.KeyExists("Software"); }).isEmpty());
    EXPECT_FALSE(RegistryError([&] { reg.CreateKey("Software"); }).isEmpty());
    EXPECT_EQ(ReadAll(machine), damaged);

    // A hive of an unknown kind is refused the same way; a repaired file is taken at once.
    WriteAll(machine, "[1, 2, 3]");
    EXPECT_FALSE(RegistryError([&] { reg.KeyExists("Software"); }).isEmpty());
    WriteAll(machine, "");
    // A file of zero bytes counts as an empty hive, unlike the broken texts before it. The same
    // TRegistry is used throughout, so an earlier failure must not stick to the object.
    EXPECT_TRUE(reg.OpenKey(kFormatKey, true));
    reg.WriteInteger("HuanHang", 13);
    EXPECT_EQ(reg.ReadInteger("HuanHang"), 13);
}

TEST(Registry, AHiveFileEditedByHandIsTakenAsItIs)
{
    vexotest::TempFolders folders;
    WriteAll(TRegistry::HiveFileName(HKEY_LOCAL_MACHINE), R"({
  "VexoRegistryHive": 1,
  "root": { "name": "", "subkeys": [ { "name": "Software", "subkeys": [ { "name": "TesmoraSoft", "subkeys": [
    { "name": "DSN", "values": [
      { "name": "ServerName", "type": "REG_SZ", "data": "db.example" },
      { "name": "ConnProtocol", "type": "REG_DWORD", "data": 4294967295 },
      { "name": "Blob", "type": "REG_BINARY", "data": "00ff" },
      { "name": "Multi", "type": 7, "data": "610000000000" } ] } ] } ] } ] } })");
    TRegistry reg(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("\\software\\TesmoraSoft\\DSN", true));
    EXPECT_EQ(reg.ReadString("ServerName"), "db.example");
    // 4294967295 is 0xFFFFFFFF, stored unsigned in the file and read back as a signed 32-bit
    // integer, hence -1.
    EXPECT_EQ(reg.ReadInteger("ConnProtocol"), -1);
    EXPECT_EQ(reg.ReadBinaryData("Blob"), QByteArray("\x00\xff", 2));
    // A type given as a number is kept though TRegDataType has no name for it. ReadBinaryData
    // still hands out the raw bytes, 12 hex digits making 6, while it raises for strings and
    // integers.
    EXPECT_EQ(reg.GetDataType("Multi"), rdUnknown);
    EXPECT_EQ(reg.ReadBinaryData("Multi").size(), 6);
}

TEST(Registry, AnotherObjectsWritesAreSeenAtOnce)
{
    vexotest::TempFolders folders;
    TRegistry a(HKEY_LOCAL_MACHINE), b(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(a.OpenKey(kFormatKey, true));
    ASSERT_TRUE(b.OpenKey(kFormatKey, true));
    // Both objects keep their key open the whole time. The value changes in each round, so data
    // remembered from an earlier round would not match.
    for (int i = 0; i < 20; ++i) {
        a.WriteInteger("HuanHang", i);
        EXPECT_EQ(b.ReadInteger("HuanHang"), i);
        b.WriteString("MachineName", QString::number(i));
        EXPECT_EQ(a.ReadString("MachineName"), QString::number(i));
    }
}

namespace {
// Writes `count` integer values named <prefix><n> under the key "Concurrent", one write at a time.
void WriteMany(const QString &prefix, int count)
{
    // The function opens its own TRegistry, so concurrent callers share the hive file but not an
    // object or its current key. It returns void because ASSERT_TRUE needs that.
    TRegistry reg(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("Concurrent", true));
    for (int i = 0; i < count; ++i)
        reg.WriteInteger(prefix + QString::number(i), i);
}
} // namespace

// The writer run in a second process by the test below; skipped in a normal run. It says "ready" and
// waits for one byte on its standard input (the start barrier the parent's writers wait on too).
// A hive file that another process creates while this one reads it is either missing or whole to the
// reader, never an error: the first writer of a fresh folder must not break a reader beside it.
TEST(Registry, AHiveFileCreatedWhileItIsReadIsMissingOrWhole)
{
    vexotest::TempFolders folders;
    const QString path = QDir(folders.ProgramFolder()).filePath("created.json");
    // A fixed content of known length lets the reader tell a whole file from one caught
    // half-written.
    const QByteArray content(4096, 'x');
    std::atomic<bool> stop{false};
    std::atomic<int> created{0};
    // Creates and removes the file over and over, so the reader keeps meeting the moment of
    // creation. A failed write ends the thread early; the check on created at the end catches the
    // case where no write succeeded at all.
    std::thread writer([&] {
        while (!stop) {
            if (!qvstore::WriteFileAtomically(path, content).isEmpty())
                return;
            ++created;
            QFile::remove(path);
        }
    });
    int missing = 0;
    int whole = 0;
    QStringList errors;
    // Reads at least 2000 times, then goes on until both a missing and a whole file have been
    // seen, up to 20000 times. Three errors end it sooner. Not meeting both states is no failure,
    // since that depends on timing.
    for (int i = 0; i < 20000 && errors.size() < 3 && (i < 2000 || missing == 0 || whole == 0); ++i) {
        QByteArray bytes;
        bool isMissing = false;
        QString error;
        if (!qvstore::ReadWholeFile(path, bytes, isMissing, error))
            errors << error;
        else if (isMissing)
            ++missing;
        else if (bytes == content)
            ++whole;
        else
            errors << QStringLiteral("a part of the file: %1 bytes").arg(bytes.size());
    }
    // Must come before join, because the writer loops until it sees the flag.
    stop = true;
    writer.join();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_GT(created.load(), 0);
}

TEST(RegistryChildProcess, WriteMany)
{
    const QString prefix = qEnvironmentVariable("VEXO_REGISTRY_CHILD_PREFIX");
    if (prefix.isEmpty())
        GTEST_SKIP() << "run by ConcurrentWritersInThreadsAndProcessesLoseNothing";
    // The parent searches the output for this text. Output to a pipe is normally buffered, so
    // without the flush the parent could wait in vain while this process waits for its byte.
    std::fputs("\nchild-ready\n", stdout);
    std::fflush(stdout);
    char go = 0;
    // Blocks until the parent sends its byte. If the input closes instead, fread gives 0 and the
    // test fails without writing.
    ASSERT_EQ(std::fread(&go, 1, 1, stdin), 1u);
    WriteMany(prefix, qEnvironmentVariableIntValue("VEXO_REGISTRY_CHILD_COUNT"));
}

TEST(Registry, ConcurrentWritersInThreadsAndProcessesLoseNothing)
{
    vexotest::TempFolders folders;
    constexpr int kCount = 60;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VEXO_REGISTRY_CHILD_PREFIX", "p");
    env.insert("VEXO_REGISTRY_CHILD_COUNT", QString::number(kCount));
    // Points the child at this test's program folder, where the machine hive lies, so that both
    // processes write to the same file.
    env.insert("VEXO_HOME", folders.ProgramFolder());
    child.setProcessEnvironment(env);
    // Merging the error output means that the child's failure text is shown if its exit code is
    // not 0.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=RegistryChildProcess.WriteMany"});
    ASSERT_TRUE(child.waitForStarted());
    // The child is ready to write once it says so; then the two threads, this thread and the child start
    // writing together behind one barrier (a latch here, a byte on the child's standard input there).
    QByteArray childOutput;
    // The output is collected before it is searched, because the marker may arrive split over two
    // reads.
    while (!childOutput.contains("child-ready")) {
        ASSERT_TRUE(child.waitForReadyRead(60000)) << childOutput.toStdString();
        childOutput += child.readAll();
    }
    // Three arrivals are expected: the two threads and this one. The child cannot join a latch, so
    // it gets its byte instead.
    std::latch start(3);

    std::thread t1([&] {
        start.arrive_and_wait();
        WriteMany(QStringLiteral("t"), kCount);
    });
    std::thread t2([&] {
        start.arrive_and_wait();
        TRegistry reg(HKEY_LOCAL_MACHINE);
        for (int i = 0; i < kCount; ++i) {
            // The absolute path matters from the second round on: with Sub0 open, a relative one
            // would nest the keys, and the count of subkeys directly under Concurrent would come
            // out wrong.
            ASSERT_TRUE(reg.OpenKey("\\Concurrent\\Sub" + QString::number(i), true));
            reg.WriteString("v", "x");
        }
    });
    child.write("g");
    // QProcess buffers what is written, and no event loop runs here. Without this wait the byte
    // might not leave until waitForFinished, when the other writers are already done.
    child.waitForBytesWritten(10000);
    start.arrive_and_wait();
    WriteMany("m", kCount);
    t1.join();
    t2.join();
    ASSERT_TRUE(child.waitForFinished(120000));
    ASSERT_EQ(child.exitCode(), 0) << (childOutput + child.readAll()).toStdString();

    TRegistry reg(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("Concurrent", false));
    // Three writers with 60 values each make 180, and the second thread adds 60 subkeys whose own
    // values are not counted here. A writer that saved an outdated copy of the hive would drop the
    // others' entries and lower these counts.
    EXPECT_EQ(reg.GetValueNames().size(), 3 * kCount);
    EXPECT_EQ(reg.GetKeyNames().size(), kCount);
    for (const char *prefix : {"p", "t", "m"}) {
        for (int i = 0; i < kCount; ++i)
            ASSERT_EQ(reg.ReadInteger(prefix + QString::number(i)), i) << prefix << i;
    }
}

namespace {
// The whole subtree of a key as text lines: key paths, value names, types and data.
QStringList DumpLines(TRegistry &reg, const QString &path)
{
    QStringList lines;
    EXPECT_TRUE(reg.OpenKey("\\" + path, false)) << path.toStdString();
    // The values come before the recursion because the calls below move reg to other keys. After
    // DumpLines returns, reg stands on the last key visited, not on path.
    for (const QString &name : reg.GetValueNames()) {
        const TRegDataType type = reg.GetDataType(name);
        QString data;
        if (type == rdString || type == rdExpandString)
            data = reg.ReadString(name);
        else if (type == rdInteger)
            data = QString::number(reg.ReadInteger(name));
        else
            data = QString::fromLatin1(reg.ReadBinaryData(name).toHex());
        // Keeps failure messages readable: a long text is replaced by its length and hash. The
        // 40003 bytes of "Big", for instance, are 80006 hex digits before this step.
        if (data.size() > 64)
            data = QStringLiteral("%1 characters, %2").arg(data.size()).arg(qHash(data));
        lines << QStringLiteral("%1 = %2 (%3)").arg(name, data).arg(int(type));
    }
    for (const QString &sub : reg.GetKeyNames()) {
        lines << "[" + sub + "]";
        for (const QString &line : DumpLines(reg, path + "\\" + sub))
            lines << "  " + line;
    }
    return lines;
}

std::string Dump(TRegistry &reg, const QString &path)
{
    return DumpLines(reg, path).join('\n').toStdString();
}

// A format key as the capture settings leave it.
void FillFormatKey(TRegistry &reg)
{
    ASSERT_TRUE(reg.OpenKey("\\" + kFormatKey, true));
    reg.WriteString("MachineName", QStringLiteral("话单格式设置"));
    reg.WriteInteger("HuanHang", 10);
    reg.WriteInteger("HdFieldExtractStyle", 1);
    reg.WriteBool("BContainHDQSSJ", true);
    reg.WriteString("cmdBeginSendHd", "");
    reg.WriteString("FieldSeparator", ",");
    // 40003 bytes are more than a hive file keeps in one piece, so saving this key also covers
    // segmented data. The different ending would reveal a lost tail.
    reg.WriteBinaryData("Big", QByteArray(40000, 'z') + "end");
    reg.WriteFloat("f", -0.5);
    // This path is relative and moves the current key down, so the sibling keys that follow are
    // opened by absolute paths.
    ASSERT_TRUE(reg.OpenKey("CallType\\0", true));
    reg.WriteString("strCallTypeId", "01");
    reg.WriteInteger("callType", 0);
    reg.WriteExpandString("strMemo", QStringLiteral("市话"));
    reg.WriteInteger("BCount", 1);
    ASSERT_TRUE(reg.OpenKey("\\" + kFormatKey + "\\SerialComm\\vexo", true));
    reg.WriteInteger("ComPort", 3);
    reg.WriteInteger("BaudRate", 9600);
    ASSERT_TRUE(reg.OpenKey("\\" + kFormatKey + QStringLiteral("\\CallRight\\分机"), true));
    reg.WriteInteger(QStringLiteral("等级"), -7);
    reg.CloseKey();
}
} // namespace

TEST(Registry, SaveKeyAndRestoreKeyCarryAKeyWithAllItsSubkeysInAHiveFile)
{
    vexotest::TempFolders folders;
    TRegistry reg(HKEY_LOCAL_MACHINE);
    FillFormatKey(reg);
    const std::string before = Dump(reg, kFormatKey);
    // Makes sure that the dump has real content; two empty dumps would compare equal further down.
    ASSERT_GT(std::count(before.begin(), before.end(), '\n'), 15);

    const QString file = folders.UserDataFolder() + "format.HDG";
    ASSERT_TRUE(reg.SaveKey("\\" + kFormatKey, file)) << reg.LastErrorText().toStdString();
    const QByteArray hive = ReadAll(file);
    // A header block of 4096 bytes and at least one bin of the same size give the minimum of 8192,
    // and the total stays a multiple of 4096.
    ASSERT_GE(hive.size(), 8192);
    EXPECT_TRUE(hive.startsWith("regf"));
    EXPECT_EQ(hive.mid(4096, 4), "hbin");
    EXPECT_EQ(hive.size() % 4096, 0);
    quint32 checksum = 0;
    // The header checksum is the exclusive-or of the 127 little-endian words before offset 0x1FC
    // (508 / 4 = 127), where it is stored itself.
    for (int i = 0; i < 0x1FC; i += 4)
        checksum ^= qFromLittleEndian<quint32>(hive.constData() + i);
    EXPECT_EQ(qFromLittleEndian<quint32>(hive.constData() + 0x1FC), checksum);

    // Another machine: the format key holds something else; the restore replaces it entirely.
    vexotest::TempFolders otherMachine;
    TRegistry other(HKEY_LOCAL_MACHINE);
    // Stale and Leftover are missing from the saved key. They must be gone after the restore, so
    // merging the file into the existing key would fail the comparison of the dumps, while the
    // sibling Beside has to survive.
    ASSERT_TRUE(other.OpenKey("\\" + kFormatKey + "\\Stale", true));
    ASSERT_TRUE(other.OpenKey("\\" + kFormatKey, false));
    other.WriteString("Leftover", "x");
    ASSERT_TRUE(other.OpenKey("\\Software\\TesmoraSoft\\Beside", true));
    ASSERT_TRUE(other.RestoreKey("\\" + kFormatKey, file)) << other.LastErrorText().toStdString();
    EXPECT_EQ(Dump(other, kFormatKey), before);
    EXPECT_TRUE(other.KeyExists("\\Software\\TesmoraSoft\\Beside"));
}

TEST(Registry, SaveKeyAndRestoreKeyReportFailuresAndChangeNothing)
{
    vexotest::TempFolders folders;
    TRegistry reg(HKEY_LOCAL_MACHINE);
    FillFormatKey(reg);
    const QString file = folders.UserDataFolder() + "format.HDG";
    // The same file serves twice: as an existing target that SaveKey must leave alone, and as an
    // unreadable source for RestoreKey.
    WriteAll(file, "not a hive");

    EXPECT_FALSE(reg.SaveKey("\\" + kFormatKey, file)) << "an existing file is not overwritten";
    EXPECT_FALSE(reg.LastErrorText().isEmpty());
    EXPECT_EQ(ReadAll(file), "not a hive");
    EXPECT_FALSE(reg.SaveKey("\\Software\\Missing", folders.UserDataFolder() + "other.HDG"));
    EXPECT_FALSE(QFile::exists(folders.UserDataFolder() + "other.HDG"));
    EXPECT_FALSE(reg.SaveKey("\\" + kFormatKey, folders.UserDataFolder() + "no/such/folder.HDG"));

    const std::string before = Dump(reg, kFormatKey);
    EXPECT_FALSE(reg.RestoreKey("\\" + kFormatKey, file));
    EXPECT_TRUE(reg.LastErrorText().contains(file)) << reg.LastErrorText().toStdString();
    EXPECT_FALSE(reg.RestoreKey("\\" + kFormatKey, folders.UserDataFolder() + "missing.HDG"));

    // A hive cut short is refused as well.
    const QString good = folders.UserDataFolder() + "good.HDG";
    ASSERT_TRUE(reg.SaveKey("\\" + kFormatKey, good));
    const QString cut = folders.UserDataFolder() + "cut.HDG";
    // Keeps the whole header and just the first 64 bytes after it, so the file begins like a hive
    // and the damage lies in the missing data.
    WriteAll(cut, ReadAll(good).left(4096 + 64));
    EXPECT_FALSE(reg.RestoreKey("\\" + kFormatKey, cut));
    // The comparison comes after all three refused restores, so a key that one of them had partly
    // replaced would show up here.
    EXPECT_EQ(Dump(reg, kFormatKey), before);
}

TEST(RegistryHiveFile, ManySubkeysAndBigValuesSurviveTheHiveFormat)
{
    // Past 500 subkeys the writer indexes several subkey lists; past 16344 bytes data goes in segments.
    qvregstore::Key key;
    key.name = "HuaDanGeShi";
    // With at most 500 entries in a list, 1200 subkeys need at least three lists and an index over
    // them.
    for (int i = 0; i < 1200; ++i) {
        qvregstore::Key &sub = key.AddSubKey(QString::number(i));
        qvregstore::Value v;
        v.name = QStringLiteral("值");
        v.type = qvregstore::kRegDword;
        // This constructor copies the four bytes, so the value stays right when i changes.
        v.data = QByteArray(reinterpret_cast<const char *>(&i), 4);
        sub.SetValue(v);
    }
    qvregstore::Value big;
    big.name = "Big";
    big.type = qvregstore::kRegBinary;
    // The pattern repeats every 256 bytes, and 16344 is not a multiple of that (63 * 256 + 216),
    // so data segments put together in the wrong order would not match.
    for (int i = 0; i < 50000; ++i)
        big.data.append(char(i * 7));
    key.SetValue(big);

    const qvregstore::Key back = qvreghive::ReadHive(qvreghive::WriteHive(key, "x.HDG"), "x.HDG");
    EXPECT_EQ(back.name, "HuaDanGeShi");
    // Checked with ASSERT because the loop indexes both lists by the same position. It also
    // requires the subkeys to come back in the same order.
    ASSERT_EQ(back.subkeys.size(), key.subkeys.size());
    for (size_t i = 0; i < key.subkeys.size(); ++i) {
        ASSERT_EQ(back.subkeys[i].name, key.subkeys[i].name);
        ASSERT_EQ(back.subkeys[i].values.size(), 1u);
        EXPECT_EQ(back.subkeys[i].values[0].name, QStringLiteral("值"));
        EXPECT_EQ(back.subkeys[i].values[0].data, key.subkeys[i].values[0].data);
    }
    ASSERT_EQ(back.values.size(), 1u);
    EXPECT_EQ(back.values[0].data, big.data);
}
