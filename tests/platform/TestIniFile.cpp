/*
 * Pins down how TIniFile reads and changes ini files on disk. The tests put raw bytes into a file
 * in a temporary program folder, work on it through TIniFile, and compare either the values
 * returned or the bytes of the whole file, so that order, blanks, line ends and encoding count
 * too. The file, not the object, holds the truth: several tests change or remove it behind an
 * existing TIniFile and expect the next read to follow.
 */
#include "platform/UqvCodePage.h"
#include "platform/UqvIniFile.h"
#include "tests/platform/PlatformTestFiles.h"
#include "tests/support/VexoTestSupport.h"

#include <QDir>
#include <QFile>
#include <thread>

namespace {

using platformtest::ReadAll;
using platformtest::WriteAll;

// A DBAccount.ini as people and older versions leave it: comments, odd blanks, duplicates, quotes.
const QByteArray kProfile = "; current account set\r\n"
                            "orphan=before any section\r\n"
                            "  [ CurDBAccount ]  \r\n"
                            "  AccountName   =   \xe9\xbb\x98\xe8\xae\xa4\xe5\xb8\x90\xe5\xa5\x97  \r\n"
                            "AccountId=7\r\n"
                            "DataBaseName=First\r\n"
                            "databasename=Second\r\n"
                            "strMemo=\"  quoted  \"\r\n"
                            "single='x'\r\n"
                            "half=\"open\r\n"
                            "NoEquals\r\n"
                            "Empty=\r\n"
                            ";Commented=1\r\n"
                            "Inline=5 ; not a comment\r\n"
                            "\r\n"
                            "[Other]\r\n"
                            "a=1\r\n"
                            "[curdbaccount]\r\n"
                            "Late=yes\r\n";

} // namespace

TEST(IniFile, ReadingFollowsTheProfileRules)
{
    vexotest::TempFolders folders;
    const QString path = folders.ProgramFolder() + "DBAccount.ini";
    WriteAll(path, kProfile);
    TIniFile ini(path);
    struct Case {
        const char *section;
        const char *key;
        QString expected;
    };
    // The fallback is the word "default", so a key that is found but empty, which gives "", can be
    // told from one that is not found. The lone quote of "half" stays because only a matching pair
    // is taken off.
    const Case cases[] = {
        {"curdbaccount", "ACCOUNTNAME", QStringLiteral("默认帐套")}, // names ignore case; blanks trimmed
        {" CurDBAccount ", " AccountId ", "7"},
        {"CurDBAccount", "DataBaseName", "First"}, // the first of two keys wins
        {"CurDBAccount", "strMemo", "  quoted  "}, // one pair of quotes goes
        {"CurDBAccount", "single", "x"},
        {"CurDBAccount", "half", "\"open"},
        {"CurDBAccount", "NoEquals", "default"}, // a key without a value
        {"CurDBAccount", "Empty", ""},           // an empty value is no default
        {"CurDBAccount", "Commented", "default"},
        {"CurDBAccount", ";Commented", "default"},
        {"CurDBAccount", "Inline", "5 ; not a comment"},
        {"CurDBAccount", "Late", "default"}, // only the first section counts
        {"", "orphan", "default"},           // keys before any section belong nowhere
        {"Other", "a", "1"},
        {"Missing", "a", "default"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.key, "default"), c.expected) << c.section << "/" << c.key;

    EXPECT_EQ(ini.ReadSections(), QStringList({"CurDBAccount", "Other"}));
    // Key names come in file order, each once and in the spelling of its first line. NoEquals is
    // listed although it has no value; the comment line and the key of the second [curdbaccount]
    // are not.
    EXPECT_EQ(ini.ReadSection("curDBaccount"), QStringList({"AccountName", "AccountId", "DataBaseName", "strMemo",
                                                            "single", "half", "NoEquals", "Empty", "Inline"}));
    EXPECT_EQ(ini.ReadSectionValues("Other"), QStringList({"a=1"}));
    // Entries three and four: the duplicate "databasename=Second" is passed over, so strMemo
    // follows directly, with its quotes taken off.
    EXPECT_EQ(ini.ReadSectionValues("CurDBAccount").mid(2, 2),
              QStringList({"DataBaseName=First", "strMemo=  quoted  "}));
    EXPECT_TRUE(ini.SectionExists("OTHER"));
    EXPECT_FALSE(ini.SectionExists("Missing"));
    // A key without an equals sign exists, although ReadString gives the default for it.
    EXPECT_TRUE(ini.ValueExists("CurDBAccount", "noequals"));
    EXPECT_FALSE(ini.ValueExists("CurDBAccount", "Late"));
}

TEST(IniFile, IntegersAndBooleansReadAsTheVclClassReadsThem)
{
    vexotest::TempFolders folders;
    const QString path = folders.ProgramFolder() + "data.ini";
    WriteAll(path, "[s]\n"
                   "dec=12\nneg=-5\nhex=0x1F\ndollar=$1F\nfull=0xFFFFFFFF\nmin=-2147483648\n"
                   "junk=12abc\nempty=\nbig=99999999999\nspaced=1 2\nplus=+3\n"
                   "one=1\nzero=0\ntwo=2\nword=true\n");
    TIniFile ini(path);
    struct Case {
        const char *key;
        int expected;
    };
    // The whole text must be a number, so "12abc" and "1 2" give the default 99, as does a number
    // too big for 32 bits. Hexadecimal may start with 0x or $, and 0xFFFFFFFF is taken as a 32-bit
    // pattern, which makes it -1.
    for (const Case &c : {Case{"dec", 12}, Case{"neg", -5}, Case{"hex", 31}, Case{"dollar", 31}, Case{"full", -1},
                          Case{"min", INT_MIN}, Case{"junk", 99}, Case{"empty", 99}, Case{"big", 99},
                          Case{"spaced", 99}, Case{"plus", 3}, Case{"missing", 99}})
        EXPECT_EQ(ini.ReadInteger("s", c.key, 99), c.expected) << c.key;
    EXPECT_TRUE(ini.ReadBool("s", "one", false));
    EXPECT_FALSE(ini.ReadBool("s", "zero", true));
    EXPECT_TRUE(ini.ReadBool("s", "two", false)) << "any non-zero number is true";
    // A boolean is read as a number, so the word "true" has no meaning of its own. Reading it with
    // both defaults shows that the default decides.
    EXPECT_TRUE(ini.ReadBool("s", "word", true)) << "not a number: the default";
    EXPECT_FALSE(ini.ReadBool("s", "word", false));
    EXPECT_TRUE(ini.ReadBool("s", "missing", true));
}

TEST(IniFile, WritingChangesOnlyTheLineConcerned)
{
    vexotest::TempFolders folders;
    const QString path = folders.ProgramFolder() + "DBAccount.ini";
    WriteAll(path, "; kept\r\n[CurDBAccount]\r\nAccountId = 1\r\n;note\r\nAccountName=A\r\n\r\n[Other]\r\nx=1\r\n");
    TIniFile ini(path);
    ini.WriteInteger("curdbaccount", "accountid", 2);       // existing key: its spelling stays
    ini.WriteString("CurDBAccount", "DataBaseName", "DB1"); // new key: after the section's last line
    ini.WriteBool("New Section", "BContainZH", true);       // new section: at the end
    ini.WriteString("Other", "x", "1");                     // unchanged
    // The changed line loses the blanks around its equals sign: "AccountId = 1" becomes
    // "AccountId=2". The new key goes below AccountName, ahead of the blank line that parts the
    // sections. Comments and untouched lines must come through byte for byte.
    EXPECT_EQ(ReadAll(path), "; kept\r\n[CurDBAccount]\r\nAccountId=2\r\n;note\r\nAccountName=A\r\n"
                             "DataBaseName=DB1\r\n\r\n[Other]\r\nx=1\r\n[New Section]\r\nBContainZH=1\r\n");

    // Deleting finds names in any case, as reading does, and a missing section or key is passed
    // over without an exception. Erasing [Other] takes its header and its line; the blank line
    // above belongs to the section before it and stays.
    ini.DeleteKey("CURDBACCOUNT", "accountname");
    ini.EraseSection("other");
    ini.DeleteKey("Missing", "x");
    ini.EraseSection("Missing");
    EXPECT_EQ(ReadAll(path), "; kept\r\n[CurDBAccount]\r\nAccountId=2\r\n;note\r\nDataBaseName=DB1\r\n\r\n"
                             "[New Section]\r\nBContainZH=1\r\n");
    EXPECT_FALSE(ini.SectionExists("Other"));
    EXPECT_EQ(ini.ReadInteger("CurDBAccount", "AccountId", 0), 2);
}

TEST(IniFile, DuplicateKeysAndSectionsGoWhollyWhenDeleted)
{
    vexotest::TempFolders folders;
    const QString path = folders.ProgramFolder() + "hdgeshi";
    WriteAll(path, "[Fmt]\nk=1\nK=2\n[other]\nk=3\n[fmt]\nk=4\n");
    TIniFile ini(path);
    // The write goes to the first of the duplicates, the one that reading finds, so the new value
    // is read back at once.
    ini.WriteString("fmt", "k", "9");
    EXPECT_EQ(ini.ReadString("Fmt", "k", ""), "9");
    // Both "k" and "K" of the section must go. If only the first went, the old value 2 would be
    // read from then on.
    ini.DeleteKey("Fmt", "K");
    EXPECT_FALSE(ini.ValueExists("Fmt", "k")) << "no older duplicate comes to light";
    // Both [Fmt] and [fmt] are erased. If the second stayed, it would become the first of its name
    // and its k=4 would be read.
    ini.EraseSection("FMT");
    EXPECT_EQ(ReadAll(path), "[other]\nk=3\n") << "LF line ends stay LF";
}

TEST(IniFile, AMissingFileReadsAsDefaultsAndIsCreatedByTheFirstWrite)
{
    vexotest::TempFolders folders;
    const QString path = folders.ProgramFolder() + "DBAccount.ini";
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("CurDBAccount", "AccountName", QStringLiteral("默认帐套")), QStringLiteral("默认帐套"));
    EXPECT_EQ(ini.ReadInteger("CurDBAccount", "AccountId", 0), 0);
    EXPECT_TRUE(ini.ReadSections().isEmpty());
    EXPECT_FALSE(ini.SectionExists("CurDBAccount"));
    EXPECT_FALSE(QFile::exists(path)) << "reading creates nothing";

    ini.WriteString("CurDBAccount", "AccountName", QStringLiteral("默认帐套"));
    // A file made by the first write gets CRLF line ends and UTF-8 without a byte-order mark.
    EXPECT_EQ(ReadAll(path), QStringLiteral("[CurDBAccount]\r\nAccountName=默认帐套\r\n").toUtf8());
    // Hidden files are listed as well, so a helper file left behind by the write would show up
    // here.
    EXPECT_EQ(QDir(folders.ProgramFolder()).entryList(QDir::Files | QDir::Hidden), QStringList({"DBAccount.ini"}));

    // The file is discarded by someone else: the next read gives the defaults again.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(ini.ReadString("CurDBAccount", "AccountName", "d"), "d");

    // Only the file is created by a write, not the folders above it; the failure is reported by an
    // exception that names the file.
    TIniFile nowhere(folders.ProgramFolder() + "no/such/folder/x.ini");
    try {
        nowhere.WriteString("s", "k", "v");
        FAIL() << "a write into a missing folder fails";
    } catch (const EIniFileException &e) {
        EXPECT_TRUE(e.Message().startsWith("Unable to write to " + nowhere.FileName())) << e.what();
    }
}

TEST(IniFile, LegacyGbkFilesAreReadAndRewrittenAsUtf8)
{
    vexotest::TempFolders folders;
    const QString path = folders.ProgramFolder() + "hdgeshi";
    const QString text = QStringLiteral("[话单格式设置]\r\nMachineName=话单格式设置\r\ncmdBeginSendHd=开始\r\n");
    WriteAll(path, qvcodepage::Encode(text, qvcodepage::kGbk));
    TIniFile ini(path);
    // Section names are matched after decoding, so a file read in the wrong encoding would fail
    // here already.
    EXPECT_EQ(ini.ReadSections(), QStringList({QStringLiteral("话单格式设置")}));
    EXPECT_EQ(ini.ReadString(QStringLiteral("话单格式设置"), "cmdBeginSendHd", ""), QStringLiteral("开始"));

    ini.WriteInteger(QStringLiteral("话单格式设置"), "HuanHang", 10);
    // A write converts the whole file, not just its new line. Expecting the old text in UTF-8 as
    // well makes sure that the two encodings are not mixed in one file.
    EXPECT_EQ(ReadAll(path), (text + "HuanHang=10\r\n").toUtf8());

    // A UTF-8 file with a byte-order mark, and a UTF-16 one, read the same.
    WriteAll(path, "\xEF\xBB\xBF" + text.toUtf8());
    EXPECT_EQ(ini.ReadString(QStringLiteral("话单格式设置"), "MachineName", ""), QStringLiteral("话单格式设置"));
    // The size is doubled because it counts 16-bit units. The bytes are copied as they lie in
    // memory, which agrees with the FF FE mark on a little-endian machine.
    WriteAll(path, QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2));
    EXPECT_EQ(ini.ReadString(QStringLiteral("话单格式设置"), "MachineName", ""), QStringLiteral("话单格式设置"));
}

TEST(IniFile, WrittenValuesAndNamesCannotBreakTheFilesStructure)
{
    vexotest::TempFolders folders;
    const QString path = folders.ProgramFolder() + "DBAccount.ini";
    TIniFile ini(path);
    // Written as it stands, this value would start a new section and a second key. Each line break
    // becomes one blank instead, with CR LF counted as one break, and the value stays on its line.
    ini.WriteString("CurDBAccount", "strMemo", "line one\r\n[Injected]\nAccountName=x");
    EXPECT_EQ(ini.ReadSections(), QStringList({"CurDBAccount"}));
    EXPECT_EQ(ini.ReadString("CurDBAccount", "strMemo", ""), "line one [Injected] AccountName=x");
    // Names are refused, not altered, since they could not be read back as given: "]" would end
    // the header early, "=" would split the key, ";k" would be a comment and "[k]" a header.
    for (const auto &[section, key] :
         {std::pair{"", "k"}, std::pair{"s]", "k"}, std::pair{"s\n[t", "k"}, std::pair{"s", ""}, std::pair{"s", "a=b"},
          std::pair{"s", "k\nx"}, std::pair{"s", ";k"}, std::pair{"s", "[k]"}})
        EXPECT_THROW(ini.WriteString(section, key, "v"), EIniFileException) << section << "/" << key;
    // None of the refused writes left a section "s" behind.
    EXPECT_EQ(ini.ReadSections(), QStringList({"CurDBAccount"}));
}

TEST(IniFile, ChangesOfOtherObjectsAndConcurrentWritersAreNotLost)
{
    vexotest::TempFolders folders;
    const QString path = folders.ProgramFolder() + "hdgeshi";
    // Two objects on one file take turns. Each must read what the other wrote last, so neither may
    // answer from an older copy of the contents.
    TIniFile a(path), b(path);
    a.WriteString("Fmt", "MachineName", "A");
    EXPECT_EQ(b.ReadString("Fmt", "MachineName", ""), "A");
    b.WriteString("Fmt", "MachineName", "B");
    EXPECT_EQ(a.ReadString("Fmt", "MachineName", ""), "B");

    constexpr int kCount = 40;
    // Each thread works through a TIniFile of its own, so the writers meet only in the file. The
    // lambda holds path by reference, which is sound because both threads are joined before path
    // goes.
    auto writer = [&](const QString &section) {
        TIniFile ini(path);
        for (int i = 0; i < kCount; ++i)
            ini.WriteInteger(section, "k" + QString::number(i), i);
    };
    std::thread t1(writer, QStringLiteral("T1"));
    std::thread t2(writer, QStringLiteral("T2"));
    // The test's own thread is the third writer, at work while the other two run.
    writer("Main");
    t1.join();
    t2.join();
    for (const char *section : {"T1", "T2", "Main"}) {
        // Each section must hold all 40 of its keys. A writer that put back contents read before
        // another's change would drop keys, and the count would fall short.
        EXPECT_EQ(a.ReadSection(section).size(), kCount) << section;
        EXPECT_EQ(a.ReadInteger(section, "k" + QString::number(kCount - 1), -1), kCount - 1) << section;
    }
}
