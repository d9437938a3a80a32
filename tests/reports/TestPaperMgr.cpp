// The paper of each report title: first use stores the defaults, a key is read whole or replaced by the
// defaults, sizes are clamped and margins raised to the printer's when saved, a landscape paper is still a
// portrait page, the machine scope falls back to the user scope and to memory, and a damaged or absurd
// setting is refused with a message while the defaults are used.
#include "platform/UqvRegistry.h"
#include "reports/Uqvreportmgr.h"
#include "tests/reports/ReportTestSupport.h"

#include <QDir>
#include <QFile>

using namespace rpttest;

namespace {

// Drives the global g_ReportMgr through its cycle of load, edit and save, then checks the outcome
// through the manager or directly in the registry key. LoadPaper makes a title current and fills
// `paper`; tests change that field and SavePaper stores it, so a load has to come first. WriteRaw
// and ReadRaw go around the manager, to plant values it would refuse and to prove what was really
// stored. The manager outlives a single test, so the fixture clears its memory papers and gives it
// fresh folders, while `prompts` collects the messages shown.
class Paper : public ::testing::Test {
protected:
    void SetUp() override
    {
        folders = std::make_unique<vexotest::TempFolders>();
        g_ReportMgr.ForgetMemoryPapers();
    }
    // Papers kept in memory would outlive the temporary folders: the fallback test ends with "U"
    // held there at a width of 170.
    void TearDown() override
    {
        g_ReportMgr.ForgetMemoryPapers();
        folders.reset();
    }
    // The defaults a report hands to LoadPaper. Tests compare with them to see whether a stored
    // paper or the defaults were taken.
    static TqvReportSize Bill()
    {
        TqvReportSize p;
        InitReportPaper(p);
        p.bottommargin = 15;
        return p;
    }
    // Writes the given values without the manager's clamping or checks, so a key can be left
    // partial or hold absurd numbers. The key path comes from ReportPaperKeyPath, the same place
    // LoadPaper reads.
    static void WriteRaw(HKEY root, const QString &title, const std::map<QString, double> &floats,
                         const std::map<QString, int> &ints = {})
    {
        TRegistry reg(root);
        ASSERT_TRUE(reg.OpenKey(ReportPaperKeyPath(title), true));
        for (const auto &[name, v] : floats)
            reg.WriteFloat(name, v);
        for (const auto &[name, v] : ints)
            reg.WriteInteger(name, v);
    }
    static TqvReportSize ReadRaw(HKEY root, const QString &title)
    {
        TRegistry reg(root);
        TqvReportSize p;
        // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and this
        // function has to return one.
        EXPECT_TRUE(reg.OpenKeyReadOnly(ReportPaperKeyPath(title)));
        p.width = reg.ReadFloat("width");
        p.length = reg.ReadFloat("length");
        p.leftmargin = reg.ReadFloat("leftmargin");
        p.rightmargin = reg.ReadFloat("rightmargin");
        p.topmargin = reg.ReadFloat("topmargin");
        p.bottommargin = reg.ReadFloat("bottommargin");
        p.papersize = reg.ReadInteger("papersize");
        p.orientation = reg.ReadInteger("orientation");
        return p;
    }
    std::unique_ptr<vexotest::TempFolders> folders;
    rpttest::PromptScope prompts;
};

} // namespace

TEST_F(Paper, FirstUseStoresTheReportsDefaultsInTheMachineScope)
{
    g_ReportMgr.LoadPaper(QStringLiteral("旅客结帐记录"), Bill());
    EXPECT_EQ(g_ReportMgr.paper, Bill());
    // The path is pinned letter for letter: with another spelling the manager would look in
    // another key and miss papers stored earlier.
    EXPECT_EQ(g_ReportMgr.keyPath, QStringLiteral("\\SoftWare\\qvReoprtMgr\\paper\\旅客结帐记录"));
    EXPECT_EQ(g_ReportMgr.WriteScope(), TqvPaperScope::Machine);
    // Read from the registry and not from the manager, whose `paper` would match even if nothing
    // had been written.
    const TqvReportSize stored = ReadRaw(HKEY_LOCAL_MACHINE, QStringLiteral("旅客结帐记录"));
    EXPECT_EQ(stored, Bill());
    EXPECT_EQ(stored.papersize, 256);
    EXPECT_EQ(stored.orientation, 1);
    EXPECT_TRUE(prompts.prompt->told.isEmpty());
}

TEST_F(Paper, SavedPaperIsReloadedAndAppliedAsAPortraitPage)
{
    g_ReportMgr.LoadPaper(QStringLiteral("A"), Bill());
    g_ReportMgr.paper.width = 297;
    g_ReportMgr.paper.length = 210;
    g_ReportMgr.paper.leftmargin = 6;
    g_ReportMgr.paper.orientation = 2;
    // Zero printer margins raise nothing, so the left margin of 6 is stored as set.
    g_ReportMgr.SavePaper(QMargins());
    // Loading "B" overwrites the current paper, so the values checked for "A" below must come from
    // the store.
    g_ReportMgr.LoadPaper(QStringLiteral("B"), Bill()); // another report in between
    g_ReportMgr.LoadPaper(QStringLiteral("A"), Bill());
    EXPECT_EQ(g_ReportMgr.ReadScope(), TqvPaperScope::Machine);
    EXPECT_EQ(g_ReportMgr.paper.width, 297);
    EXPECT_EQ(g_ReportMgr.paper.orientation, 2);
    // Width and length already hold the turned sheet, 297 by 210. A Landscape layout would swap
    // them again, to 210 by 297, hence Portrait although the stored orientation is 2.
    const QPageLayout page = g_ReportMgr.ApplyPaper();
    EXPECT_EQ(page.orientation(), QPageLayout::Portrait);
    const QRectF full = page.fullRect(QPageLayout::Millimeter);
    EXPECT_NEAR(full.width(), 297, 0.01);
    EXPECT_NEAR(full.height(), 210, 0.01);
    EXPECT_NEAR(page.margins(QPageLayout::Millimeter).left(), 6, 0.01);
    EXPECT_EQ(g_ReportMgr.PaperForm().name(), QStringLiteral("A"));
    // Another report of the same title shares the setting; "B" kept its own.
    g_ReportMgr.LoadPaper(QStringLiteral("B"), Bill());
    EXPECT_EQ(g_ReportMgr.paper, Bill());
}

TEST_F(Paper, AnIncompleteKeyIsReplacedWholeByTheDefaults)
{
    // Two of the eight values. Were the rest merely filled in from the defaults, the width would
    // stay 100 and the comparison would fail.
    WriteRaw(HKEY_LOCAL_MACHINE, QStringLiteral("T"),
             {{QStringLiteral("width"), 100}, {QStringLiteral("length"), 100}});
    g_ReportMgr.LoadPaper(QStringLiteral("T"), Bill());
    EXPECT_EQ(g_ReportMgr.paper, Bill());
    EXPECT_EQ(ReadRaw(HKEY_LOCAL_MACHINE, QStringLiteral("T")), Bill());
}

TEST_F(Paper, SavingClampsTheSizeAndRaisesMarginsToWholePrinterMillimetres)
{
    struct Case {
        double width, length, left;
        QMargins printer; // hundredths of a millimetre
        double wantWidth, wantLength, wantLeft, wantTop;
    };
    // Widths are held to 30..1000 and lengths to 50..1000: 20 becomes 30, 1200 becomes 1000, and
    // the limits 30 and 50 themselves pass. In the last row the printer needs 4.80 mm left and
    // 12.50 mm top; fractions are cut, so 2 is raised to 4 and 10 to 12.
    const Case cases[] = {
        {20, 297, 2, QMargins(), 30, 297, 2, 10},
        {210, 1200, 2, QMargins(), 210, 1000, 2, 10},
        {30, 50, 2, QMargins(), 30, 50, 2, 10},
        {1500, 40, 2, QMargins(), 1000, 50, 2, 10},
        {210, 297, 2, QMargins(480, 1250, 0, 0), 210, 297, 4, 12},
    };
    for (const Case &c : cases) {
        // From the second case on this loads what the case before saved, so the size and all four
        // margins are set again below.
        g_ReportMgr.LoadPaper(QStringLiteral("C"), Bill());
        g_ReportMgr.paper.width = c.width;
        g_ReportMgr.paper.length = c.length;
        g_ReportMgr.paper.leftmargin = c.left;
        g_ReportMgr.paper.topmargin = 10;
        g_ReportMgr.paper.rightmargin = 2;
        g_ReportMgr.paper.bottommargin = 2;
        g_ReportMgr.SavePaper(c.printer);
        const TqvReportSize stored = ReadRaw(HKEY_LOCAL_MACHINE, QStringLiteral("C"));
        EXPECT_EQ(stored.width, c.wantWidth) << c.width;
        EXPECT_EQ(stored.length, c.wantLength) << c.length;
        EXPECT_EQ(stored.leftmargin, c.wantLeft);
        EXPECT_EQ(stored.topmargin, c.wantTop);
    }
}

TEST_F(Paper, MarginsThatLeaveNoPageAreRefusedAndNothingIsStored)
{
    g_ReportMgr.LoadPaper(QStringLiteral("M"), Bill());
    // Together 250 mm, which leaves no width to print on.
    g_ReportMgr.paper.leftmargin = 150;
    g_ReportMgr.paper.rightmargin = 100;
    // The check has to come before the first write: the key must still hold the defaults stored by
    // the load above.
    EXPECT_THROW(g_ReportMgr.SavePaper(QMargins()), Exception);
    EXPECT_EQ(ReadRaw(HKEY_LOCAL_MACHINE, QStringLiteral("M")), Bill());
}

TEST_F(Paper, AbsurdStoredValuesAreRefusedWithAMessageAndTheDefaultsKept)
{
    // With papersize and orientation added below the key is complete, so it is refused for its
    // values and not for missing ones.
    const std::map<QString, double> zeroWidth = {{"width", 0},        {"length", 297},   {"leftmargin", 10},
                                                 {"rightmargin", 10}, {"topmargin", 10}, {"bottommargin", 10}};
    std::map<QString, double> wideMargins = zeroWidth;
    // The width is made good again, leaving the left margin of 300 on a 210 mm sheet as the sole
    // reason for refusal.
    wideMargins["width"] = 210;
    wideMargins["leftmargin"] = 300;
    for (const auto &values : {zeroWidth, wideMargins}) {
        // Emptied on each pass, so that the count of one below belongs to this setting alone.
        prompts.prompt->told.clear();
        WriteRaw(HKEY_LOCAL_MACHINE, QStringLiteral("Z"), values, {{"papersize", 256}, {"orientation", 1}});
        g_ReportMgr.LoadPaper(QStringLiteral("Z"), Bill());
        EXPECT_EQ(g_ReportMgr.paper, Bill());
        ASSERT_EQ(prompts.prompt->told.size(), 1);
        EXPECT_TRUE(prompts.prompt->told[0].contains(QStringLiteral("Z")));
        // The stored setting stays for inspection.
        EXPECT_EQ(ReadRaw(HKEY_LOCAL_MACHINE, QStringLiteral("Z")).leftmargin, values.at("leftmargin"));
    }
}

TEST_F(Paper, ADamagedSettingsFileGivesTheDefaultsAndIsLeftForInspection)
{
    const QString hive = TRegistry::HiveFileName(HKEY_LOCAL_MACHINE);
    // Nothing has been written through the registry yet in this test, so the folder of the hive
    // file may not exist.
    QDir().mkpath(QFileInfo(hive).absolutePath());
    QFile f(hive);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{ not a hive");
    // Closing flushes the bytes to disk before the manager reads the file.
    f.close();
    g_ReportMgr.LoadPaper(QStringLiteral("D"), Bill());
    EXPECT_EQ(g_ReportMgr.paper, Bill());
    ASSERT_EQ(prompts.prompt->told.size(), 1);
    EXPECT_TRUE(prompts.prompt->told[0].contains(QFileInfo(hive).fileName())) << prompts.prompt->told[0].toStdString();
    QFile again(hive);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("{ not a hive"));
    // Saving still works: it goes to the user scope.
    g_ReportMgr.paper.width = 200;
    g_ReportMgr.SavePaper(QMargins());
    EXPECT_EQ(g_ReportMgr.WriteScope(), TqvPaperScope::User);
    // The reload meets the damaged machine file again and must still find the 200 saved for the
    // user.
    g_ReportMgr.LoadPaper(QStringLiteral("D"), Bill());
    EXPECT_EQ(g_ReportMgr.paper.width, 200);
}

TEST_F(Paper, AMachineScopeThatCannotBeWrittenFallsBackToTheUserScopeThenToMemory)
{
    // A program folder below a plain file can never be created, whoever runs the test.
    QFile plain(folders->UserDataFolder() + QStringLiteral("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // The environment belongs to the whole process, so both variables are put back at the end for
    // the tests that follow.
    const QByteArray oldHome = qgetenv("VEXO_HOME");
    qputenv("VEXO_HOME", (plain.fileName() + QStringLiteral("/home")).toUtf8());
    // The defaults cannot be stored in the machine scope here, yet loading must still deliver
    // them.
    g_ReportMgr.LoadPaper(QStringLiteral("U"), Bill());
    EXPECT_EQ(g_ReportMgr.paper, Bill());
    g_ReportMgr.paper.width = 180;
    EXPECT_NO_THROW(g_ReportMgr.SavePaper(QMargins()));
    EXPECT_EQ(g_ReportMgr.WriteScope(), TqvPaperScope::User);
    g_ReportMgr.LoadPaper(QStringLiteral("U"), Bill());
    EXPECT_EQ(g_ReportMgr.paper.width, 180);
    EXPECT_EQ(g_ReportMgr.ReadScope(), TqvPaperScope::User);

    const QByteArray oldUser = qgetenv("VEXO_USER_DATA");
    // Now neither scope has a folder that can be created, which leaves memory as the last resort.
    qputenv("VEXO_USER_DATA", (plain.fileName() + QStringLiteral("/user")).toUtf8());
    g_ReportMgr.LoadPaper(QStringLiteral("U"), Bill());
    // The 180 saved for the user is out of reach, so the defaults return.
    EXPECT_EQ(g_ReportMgr.paper, Bill());
    g_ReportMgr.paper.width = 170;
    EXPECT_NO_THROW(g_ReportMgr.SavePaper(QMargins()));
    EXPECT_EQ(g_ReportMgr.WriteScope(), TqvPaperScope::Memory);
    g_ReportMgr.LoadPaper(QStringLiteral("U"), Bill());
    EXPECT_EQ(g_ReportMgr.paper.width, 170);
    qputenv("VEXO_USER_DATA", oldUser);
    qputenv("VEXO_HOME", oldHome);
}

// The type and value of the variant decide, not the text: a numeric zero blanks even "￥0.00",
// while a string "0" is printed as it stands.
TEST(BlankZero, ZeroNumbersPrintNothingAndTextsStay)
{
    EXPECT_EQ(BlankZeroPrint(QVariant(0.0), QStringLiteral("￥0.00")), QString());
    EXPECT_EQ(BlankZeroPrint(QVariant(0), QStringLiteral("0")), QString());
    EXPECT_EQ(BlankZeroPrint(QVariant(12.5), QStringLiteral("￥12.50")), QStringLiteral("￥12.50"));
    EXPECT_EQ(BlankZeroPrint(QVariant(QStringLiteral("0")), QStringLiteral("0")), QStringLiteral("0"));
}
