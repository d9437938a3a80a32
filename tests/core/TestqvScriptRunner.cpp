// The script files: go lines, batches and the Base64 form.
#include "tests/core/TestDbCoreFixture.h"

#include "core/UqvScriptRunner.h"

TEST(ScriptRunner, GoLinesAreExactlyGoWithAnOptionalCount)
{
    struct Case {
        const char *line;
        bool go;
    };
    // The count must be a number separated by a space or tab, so "go x" is no separator, and
    // neither is "go;".
    const Case cases[] = {
        {"go", true},    {"GO", true},   {"Go", true},    {"go 5", true},    {"GO\t12", true}, {"goto label", false},
        {"good", false}, {"go;", false}, {"go x", false}, {"gone 1", false}, {"-- go", false}, {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsGoLine(QString::fromUtf8(c.line)), c.go) << c.line;
}

TEST(ScriptRunner, BatchesAreSplitAtGoLinesWithLinesTrimmed)
{
    struct Case {
        const char *script;
        QStringList batches;
    };
    // The last batch needs no go line after it, and empty batches are dropped, so a script of go
    // lines alone gives none. The count is not carried out: "GO 3" yields its batch once. Blank
    // lines inside a batch vanish too, "a\n\n\nb" becoming "a\nb".
    const Case cases[] = {
        {"create table A (x int)", {"create table A (x int)"}},
        {"  create table A (x int)  \r\n\r\n  go  \r\ncreate table B (y int)\r\n",
         {"create table A (x int)", "create table B (y int)"}},
        {"insert into A values (1)\nGO 3\ninsert into A values (2)\ngo\n",
         {"insert into A values (1)", "insert into A values (2)"}},
        {"select 1\ngoto done\ngood\ngo", {"select 1\ngoto done\ngood"}},
        {"go\ngo\n\n", {}},
        {"a\n\n\nb", {"a\nb"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SplitScriptBatches(QString::fromUtf8(c.script)), c.batches) << c.script;
}

TEST(ScriptRunner, ScriptFilesAreBase64OfUtf8)
{
    QTemporaryDir dir;
    const QString good = dir.path() + "/good.sql";
    WriteScriptFile(good, QStringLiteral("insert into T values ('中文')\ngo\n"));
    EXPECT_EQ(ReadScriptFile(good), QStringLiteral("insert into T values ('中文')\ngo\n"));

    const QString plain = dir.path() + "/plain.sql";
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("create table T (x int);\n");
    // Closing writes out the buffered text, which the reader would otherwise not find in the file.
    f.close();
    try {
        ReadScriptFile(plain);
        // Reached only if no exception came; FAIL then leaves the test.
        FAIL() << "plain text accepted";
    } catch (const Exception &e) {
        // The message has to name the file, so that a bad script can be found among many.
        EXPECT_TRUE(e.Message().contains(plain)) << e.what();
    }
    EXPECT_THROW(ReadScriptFile(dir.path() + "/missing.sql"), Exception);
}

TEST(ScriptRunner, ListFilesGivesFilesInNameOrder)
{
    QTemporaryDir dir;
    // The folder must not appear in the list, which holds files only.
    QDir(dir.path()).mkdir("sub");
    // Created out of order, so the sorted result cannot come from the order of creation.
    for (const char *name : {"b.sql", "a.sql", "notes.txt"}) {
        QFile f(dir.path() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // An old entry shows that the list is replaced, not added to; a missing folder empties it as
    // well.
    QStringList files{"stale"};
    ListFiles(dir.path(), files);
    EXPECT_EQ(files, QStringList({"a.sql", "b.sql", "notes.txt"}));
    ListFiles(dir.path() + "/none", files);
    EXPECT_TRUE(files.isEmpty());
}
