// The file of record lines no format in use could read: lines taken out one for one (the same line twice
// stays once when one was handled), lines kept meanwhile stay, and the file's bound keeps the newest whole
// lines.
#include "capture/UHdUnparsed.h"
#include "tests/support/VexoTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

TEST(UnparsedLines, HandledLinesLeaveOneForOneAndLinesKeptMeanwhileStay)
{
    vexotest::TempFolders folders;
    EXPECT_TRUE(ReadUnparsedHdLines().isEmpty());
    ASSERT_TRUE(KeepUnparsedHdLines({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A")}, 20, 10));
    const QStringList taken = ReadUnparsedHdLines();
    EXPECT_EQ(taken, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A")}));
    ASSERT_TRUE(KeepUnparsedHdLines({QStringLiteral("C")}, 20, 10)); // while the taken ones were billed
    ASSERT_TRUE(RemoveUnparsedHdLines({QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(ReadUnparsedHdLines(), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_EQ(KeptUnparsedHdLines(), (QSet<QString>{QStringLiteral("A"), QStringLiteral("C")}));
}

TEST(UnparsedLines, AtTheMaximumTheNewestWholeLinesStay)
{
    vexotest::TempFolders folders;
    // 99 characters and the line end: 1 MiB holds 10485.76 lines.
    QStringList lines;
    for (int i = 0; i < 10486; ++i)
        lines << QStringLiteral("%1").arg(i, 99, 10, QLatin1Char('0'));
    ASSERT_TRUE(KeepUnparsedHdLines(lines.mid(0, 10485), 1, 10)); // below 1 MiB: whole
    EXPECT_EQ(ReadUnparsedHdLines().size(), 10485);
    ASSERT_TRUE(KeepUnparsedHdLines(lines.mid(10485), 1, 10)); // 1 MiB reached: half of it kept (LeftSize
                                                               // cannot reach the maximum)
    const QStringList kept = ReadUnparsedHdLines();
    EXPECT_EQ(kept, lines.mid(lines.size() - 5242)); // 5242 whole lines of 100 bytes fit in 512 KiB
    EXPECT_LE(QFileInfo(UnparsedHdFileName()).size(), 524288);
}

} // namespace
