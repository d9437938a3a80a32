// The raw-data file and its handled position as a program that is killed leaves them: the position is on
// disk from the first byte of a run, and a trim never leaves a position that skips unhandled bytes.
#include "capture/URawDataSaveThread.h"
#include "capture/format/UqvDataRecvStyle.h"
#include "platform/UqvRegistry.h"
#include "tests/capture/CaptureTestSupport.h"
#include "tests/support/VexoTestSupport.h"

#include <QFile>
#include <QFileInfo>

using namespace capturetest;

namespace {

QByteArray ReadAll(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// What SIGKILL leaves on disk: the two files as they are while the saver runs.
struct DiskState {
    QByteArray data, mark;
    bool hasMark = false;
    static DiskState Take()
    {
        DiskState s;
        s.data = ReadAll(TRawDataSaveThread::FileName());
        s.hasMark = QFile::exists(TRawDataSaveThread::MarkFileName());
        s.mark = ReadAll(TRawDataSaveThread::MarkFileName());
        return s;
    }
    void Restore() const
    {
        WriteAll(TRawDataSaveThread::FileName(), data);
        if (hasMark)
            WriteAll(TRawDataSaveThread::MarkFileName(), mark);
        else
            QFile::remove(TRawDataSaveThread::MarkFileName());
    }
};

TEST(RawDataFile, BytesOfAFirstRunKilledBeforeAnyLineWasHandledAreTakenAtTheNextStart)
{
    vexotest::TempFolders folders;
    const QByteArray bytes = "2017/07/04 10:00:00,00:00:10,1,217\r\n2017/07/04 10:01";
    DiskState killed;
    {
        TRawDataSaveThread raw;
        ASSERT_EQ(raw.AddData(bytes.constData(), bytes.size()), bytes.size());
        killed = DiskState::Take();
    }
    killed.Restore();
    EXPECT_TRUE(killed.hasMark);
    qint64 start = -1;
    {
        TRawDataSaveThread raw;
        EXPECT_EQ(raw.Unprocessed(start), bytes);
        EXPECT_EQ(start, 0);
    }

    // A file of an earlier program without a position counts as handled, and from now on has one.
    QFile::remove(TRawDataSaveThread::MarkFileName());
    TRawDataSaveThread again;
    EXPECT_TRUE(again.Unprocessed(start).isEmpty());
    EXPECT_EQ(start, bytes.size());
    EXPECT_EQ(ReadAll(TRawDataSaveThread::MarkFileName()), QByteArray::number(bytes.size()));
}

TEST(RawDataFile, TrimWaitsForHandledBytesAndAKillAroundItLosesNothing)
{
    vexotest::TempFolders folders;
    TRawDataSaveOpt opt;
    opt.MaxSize = 2;
    opt.LeftSize = 1;
    opt.Save();
    QByteArray line = QByteArray(98, 'x') + "\r\n";
    QByteArray block;
    while (block.size() < 2 * 1048576 + 500)
        block += line;

    StartRawDataSaveThread();
    TRawDataSaveThread *raw = g_RawDataSaveThread.load();
    ASSERT_NE(raw, nullptr);
    // Above the maximum, but the last line is not handled yet: the file stays whole (the check the thread
    // makes after the write, made here).
    const qint64 end = raw->AddData(block.constData(), block.size());
    ASSERT_EQ(end, block.size());
    raw->MarkProcessed(end - line.size());
    EXPECT_FALSE(raw->TrimIfNeeded());
    EXPECT_EQ(QFileInfo(TRawDataSaveThread::FileName()).size(), block.size());
    // Handled: trimmed to its last MiB, the position at the new end.
    raw->MarkProcessed(end);
    ASSERT_TRUE(WaitFor(
        [] {
            return QFileInfo(TRawDataSaveThread::FileName()).size() == 1048576 &&
                   ReadAll(TRawDataSaveThread::MarkFileName()) == QByteArray::number(1048576);
        },
        5000));
    EXPECT_EQ(raw->ProcessedPos(), end);
    // Bytes after the trim go on from there.
    EXPECT_EQ(raw->AddData(line.constData(), line.size()), end + line.size());
    StopAllJfThreads();
    EXPECT_FALSE(QFile::exists(QFileInfo(TRawDataSaveThread::FileName()).path() + QStringLiteral("/PbxData.tmp")));

    // Killed after the trim but before the new position was written: the old position lies beyond the
    // shorter file and every byte of it counts as handled, as it was.
    WriteAll(TRawDataSaveThread::MarkFileName(), QByteArray::number(block.size()));
    WriteAll(TRawDataSaveThread::FileName(), block.right(1048576));
    TRawDataSaveThread after;
    qint64 start = -1;
    EXPECT_TRUE(after.Unprocessed(start).isEmpty());
    EXPECT_EQ(start, 1048576);
}

TEST(RawDataFile, ReachingTheMaximumKeepsExactlyTheLastPartWithEveryByteValue)
{
    vexotest::TempFolders folders; // MaxSize 20, LeftSize 10
    QByteArray bytes(20971519, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i % 251); // NUL and every other value, not aligned to a MiB
    TRawDataSaveThread raw;       // the thread is not started: the test makes its checks itself
    raw.MarkProcessed(raw.AddData(bytes.constData(), bytes.size()));
    EXPECT_FALSE(raw.TrimIfNeeded());
    EXPECT_EQ(ReadAll(TRawDataSaveThread::FileName()), bytes); // 20971519 bytes: left alone
    const char last = '\0';
    raw.MarkProcessed(raw.AddData(&last, 1));
    EXPECT_TRUE(raw.TrimIfNeeded()); // 20971520: trimmed
    bytes += last;
    EXPECT_EQ(ReadAll(TRawDataSaveThread::FileName()), bytes.right(10485760));
}

TEST(RawDataFile, LeftSizeAtOrAboveMaxSizeLeavesAFileNoLongerThanLeftSizeAsItIs)
{
    struct Case {
        int max, left;
        qint64 afterMore; // the size after 1000 bytes more than MaxSize
    };
    for (const Case c : {Case{1, 1, 1048576}, Case{1, 3, 1048576 + 1000}}) {
        vexotest::TempFolders folders;
        {
            // As another program may leave them (the settings window keeps LeftSize below MaxSize).
            TRegistry reg(HKEY_LOCAL_MACHINE);
            ASSERT_TRUE(reg.OpenKey(CaptureOptKeyPath(QStringLiteral("RawDataOpt")), true));
            reg.WriteInteger(QStringLiteral("MaxSize"), c.max);
            reg.WriteInteger(QStringLiteral("LeftSize"), c.left);
        }
        QByteArray bytes(1048576, 'x');
        bytes[0] = '\0';
        TRawDataSaveThread raw;
        raw.MarkProcessed(raw.AddData(bytes.constData(), bytes.size()));
        raw.TrimIfNeeded();
        EXPECT_EQ(ReadAll(TRawDataSaveThread::FileName()), bytes) << c.max << "/" << c.left;
        const QByteArray more(1000, 'y');
        raw.MarkProcessed(raw.AddData(more.constData(), more.size()));
        raw.TrimIfNeeded();
        EXPECT_EQ(ReadAll(TRawDataSaveThread::FileName()), (bytes + more).right(c.afterMore)) << c.max << "/" << c.left;
    }
}

} // namespace
