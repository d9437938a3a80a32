/*
 * Drives TTraceInfo and AppendTraceNotice against a real log file in a temporary user folder with
 * the clock fixed, then compares the result as lines from LoadLog or as raw UTF-16 bytes.
 * Constructing a TTraceInfo already writes an entry line and destroying it an exit line, so tests
 * that need known contents overwrite or remove the log after construction. The operator column
 * comes from a process-wide provider, which the fixture clears after each test. The last tests let
 * threads, and then further processes started from this same program, write one log together.
 */
#include "core/UTraceInfo.h"
#include "core/Uqvappbase.h"
#include "tests/support/VexoTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>
#include <QtEndian>
#include <thread>

namespace tracetest {
// Stand-ins for the data-module and report base classes, recognised by their class names.
class TDataModule : public QObject {
    Q_OBJECT
};
// Q_OBJECT is what puts the class name into the meta-object. That name includes the namespace,
// "tracetest::TQuickRep", so the recognition has to cope with the prefix.
class TQuickRep : public QWidget {
    Q_OBJECT
};
// Its own name is not TDataModule, so the log can recognise it only through its base class.
class TdmSample : public TDataModule {
    Q_OBJECT
};
} // namespace tracetest

namespace {
const QDateTime kAt(QDate(2026, 3, 4), QTime(5, 6, 7));
const QString kStamp = QStringLiteral("2026-03-04 05:06:07");
// Fills the 20-character operator column when no provider is set or the provider gives an empty
// name.
const QString kNobody = QString(20, QLatin1Char('-'));

// A longer word is not cut, because leftJustified only adds: "窗口，" gets 13 spaces after its 3
// characters.
QString Pad16(const QString &word)
{
    return word.leftJustified(16, QLatin1Char(' '));
}

// A file that cannot be opened gives empty bytes, so the caller's comparison fails instead of the
// read.
QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds the log's encoding independently of the code under test: two bytes per character, low
// byte first, with neither mark nor terminator. "a\r\n" gives the 6 bytes 61 00 0D 00 0A 00.
QByteArray Utf16(const QString &text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    qToLittleEndian<quint16>(text.utf16(), text.size(), bytes.data());
    return bytes;
}

void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed ASSERT leaves only this helper; the calling test is marked failed but runs on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The log's lines without BOM and line breaks.
QStringList LogLines(const TTraceInfo &trace)
{
    QStringList lines;
    trace.LoadLog(lines);
    for (QString &line : lines) {
        if (line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        // Cutting two characters blindly relies on LoadLog leaving out a line without its CR LF;
        // otherwise text would be lost here.
        line.chop(2);
    }
    return lines;
}

class TraceInfoTest : public ::testing::Test {
protected:
    // The providers set by the tests capture local variables by reference, so they must not stay
    // installed for a later test.
    void TearDown() override { SetTraceOperatorProvider(nullptr); }
    vexotest::TempFolders folders;
    vexotest::FixedClock clock{kAt};
};
} // namespace

TEST_F(TraceInfoTest, EntryAndExitLinesNameTheOwnerAndTheTime)
{
    QObject anchor;
    QString logPath;
    {
        QWidget form;
        form.setWindowTitle("房态图");
        TTraceInfo *trace = CreateTraceInfo(&form);
        logPath = trace->LogPath();
        form.setWindowTitle("changed later"); // the exit line keeps the first caption
    }
    EXPECT_EQ(logPath, folders.UserDataFolder() +
                           QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + ".log");
    TTraceInfo reader(&anchor);
    const QStringList lines = LogLines(reader);
    // The form's entry and exit, and then the entry line of the reader itself.
    ASSERT_EQ(lines.size(), 3);
    const QString object = Pad16("窗口，") + "房态图。";
    EXPECT_EQ(lines[0], kStamp + "，" + kNobody + "进入" + object);
    EXPECT_EQ(lines[1], kStamp + "，" + kNobody + "退出" + object);

    const QByteArray bytes = ReadBytes(logPath);
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
    EXPECT_EQ(bytes.count("\xFF\xFE"), 1); // the mark only before the first line
    EXPECT_TRUE(bytes.endsWith(Utf16("\r\n")));
}

TEST_F(TraceInfoTest, ObjectColumnFollowsTheKindOfOwner)
{
    // The display name belongs to the whole process, so it is put back at the end for the tests
    // that follow.
    const QString oldTitle = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName("客房管理");
    tracetest::TdmSample module;
    tracetest::TQuickRep report;
    report.setProperty("ReportTitle", "结帐单");
    QObject plain;
    struct Case {
        QObject *owner;
        QString column;
    };
    // The kind is padded to 16 characters and followed by the title: "数据模块。" is 5 characters and
    // 11 spaces, with no title after it. An owner of no known kind shows its class name instead.
    const Case cases[] = {
        {QCoreApplication::instance(), Pad16("系统，") + "客房管理。"},
        {&module, Pad16("数据模块。")},
        {&report, Pad16("报表模块，") + "结帐单。 "},
        {&plain, Pad16("QObject") + "。"},
    };
    for (const Case &c : cases) {
        TTraceInfo trace(c.owner);
        EXPECT_EQ(trace.ObjectText(), c.column);
    }
    QGuiApplication::setApplicationDisplayName(oldTitle);
}

TEST_F(TraceInfoTest, OperatorColumnIsTakenAnewForEachLine)
{
    // Declared before the owner, so it is still alive if a line is written through the provider
    // while the owner is destroyed.
    QString who;
    SetTraceOperatorProvider([&] { return who; });
    QObject owner;
    auto *trace = new TTraceInfo(&owner);
    EXPECT_EQ(trace->OperatorText(), kNobody);
    who = "张三";
    // Building a line asks the provider again; OperatorText then shows the name as of that line,
    // not as of the construction.
    trace->MakeLeaveLine();
    EXPECT_EQ(trace->OperatorText(), QString("张三，").leftJustified(20));
    EXPECT_EQ(trace->OperatorText().size(), 20);
    // 19 characters and the comma fill the column exactly, so no space follows. The 25 characters
    // below make it 26: a long name widens the column rather than being shortened.
    who = QString(19, QLatin1Char('a'));
    trace->MakeLeaveLine();
    EXPECT_EQ(trace->OperatorText(), who + "，"); // 20 characters, not cut
    who = QString(25, QLatin1Char('b'));
    trace->MakeLeaveLine();
    EXPECT_EQ(trace->OperatorText().size(), 26);
}

// What the program notices by itself, outside any window (the exchange's clock runs ahead), is a line of the
// system naming what noticed it, with the operator of the moment; a full log is cut as a writer cuts it.
TEST_F(TraceInfoTest, ANoticeWithoutAnOwnerIsALineOfTheSystemAndKeepsTheLogBelowItsLimit)
{
    QString who = "张三";
    SetTraceOperatorProvider([&] { return who; });
    AppendTraceNotice("话单采集", "交换机的时钟比服务器快约 95 秒");
    who.clear();
    // CR LF counts as one break and becomes a single space, just as the lone LF does.
    AppendTraceNotice("话单采集", "again\r\nin lines\nof a window"); // one line of the log
    QObject anchor;
    TTraceInfo reader(&anchor);
    const QStringList lines = LogLines(reader);
    ASSERT_EQ(lines.size(), 3);
    const QString object = Pad16("系统，") + "话单采集。";
    EXPECT_EQ(lines[0],
              kStamp + "，" + QString("张三，").leftJustified(20) + object + " 交换机的时钟比服务器快约 95 秒");
    EXPECT_EQ(lines[1], kStamp + "，" + kNobody + object + " again in lines of a window");

    // Lines of 10 characters with CR LF up to the limit: the notice is kept, the older half goes.
    QByteArray bytes("\xFF\xFE");
    // Stops less than 24 bytes below the limit. The notice is longer than that, so it cannot fit
    // without a trim.
    for (int n = 0; bytes.size() + 24 <= TTraceInfo::kLogLimit; ++n)
        bytes += Utf16(QString::number(n).rightJustified(10, '0') + "\r\n");
    WriteBytes(reader.LogPath(), bytes);
    AppendTraceNotice("话单采集", "full");
    const QByteArray after = ReadBytes(reader.LogPath());
    EXPECT_TRUE(after.startsWith("\xFF\xFE"));
    // The 200 bytes leave room for the notice: 19 for the time, 1 comma, 20 for the operator, 21
    // for the object, 5 for " full" and 2 for CR LF make 68 characters, or 136 bytes.
    EXPECT_LT(after.size(), TTraceInfo::kLogLimit / 2 + 200);
    EXPECT_TRUE(after.endsWith(Utf16(object + " full\r\n")));
}

TEST_F(TraceInfoTest, LoadLogReturnsLinesAsReadAndLeavesOutAnUnfinishedOne)
{
    QObject owner;
    TTraceInfo trace(&owner);
    // 3000 bytes in one line, which must come back in one piece however the file is read.
    const QString longLine(1500, QChar(0x4E2D));
    WriteBytes(trace.LogPath(), QByteArray("\xFF\xFE") + Utf16("first\r\n" + longLine + "\r\nunfinished"));
    QStringList lines;
    trace.LoadLog(lines);
    ASSERT_EQ(lines.size(), 2);
    // LoadLog hands out the mark and the line breaks unchanged; LogLines above strips them for the
    // other tests.
    EXPECT_EQ(lines[0], QString(QChar(0xFEFF)) + "first\r\n");
    EXPECT_EQ(lines[1], longLine + "\r\n");

    QFile::remove(trace.LogPath());
    // A missing log must empty the caller's list, not leave earlier entries in it.
    lines << "stale";
    trace.LoadLog(lines);
    EXPECT_TRUE(lines.isEmpty());
}

TEST_F(TraceInfoTest, TrimKeepsTheNewerHalfFromTheFirstWholeLine)
{
    QObject owner;
    TTraceInfo trace(&owner);
    const QString path = trace.LogPath();
    struct Case {
        qint64 size; // bytes of the log, BOM included
        qint64 limit;
        bool trimmed;
    };
    // The limit itself already counts as full: one byte less leaves the file alone, the exact size
    // trims it.
    const Case cases[] = {
        {TTraceInfo::kLogLimit - 1, TTraceInfo::kLogLimit, false},
        {TTraceInfo::kLogLimit, TTraceInfo::kLogLimit, true},
        {1000, 2000, false},
        {2000, 2000, true},
    };
    for (const Case &c : cases) {
        // Lines of 10 characters with CR LF: 24 bytes each; a partial line fills the size exactly.
        QByteArray bytes("\xFF\xFE");
        int n = 0;
        // For 2000 bytes this writes 83 lines, 2 + 83 * 24 = 1994, and the 6 bytes left are filled
        // with x as a line without an end.
        while (bytes.size() + 24 <= c.size)
            bytes += Utf16(QString::number(n++).rightJustified(10, '0') + "\r\n");
        bytes += QByteArray(c.size - bytes.size(), 'x');
        ASSERT_EQ(bytes.size(), c.size);
        WriteBytes(path, bytes);
        trace.TrimLog(c.limit);
        const QByteArray after = ReadBytes(path);
        if (!c.trimmed) {
            EXPECT_EQ(after, bytes);
            continue;
        }
        EXPECT_TRUE(after.startsWith("\xFF\xFE"));
        EXPECT_LT(after.size(), c.size / 2 + 2);
        const qint64 from = ((c.size / 2 / 2) * 2);
        const qsizetype lf = bytes.indexOf(QByteArray("\n\0", 2), from);
        EXPECT_EQ(after.mid(2), bytes.mid(lf + 2));
        EXPECT_FALSE(QFile::exists(folders.UserDataFolder() + "tmpLog.log"));
    }
}

TEST_F(TraceInfoTest, TrimWithoutALineFeedAfterTheMiddleLeavesOnlyTheMark)
{
    QObject owner;
    TTraceInfo trace(&owner);
    // The file has 3008 bytes and its one line feed lies at offset 6, far before the middle at
    // 1504, so no whole line is left to keep.
    WriteBytes(trace.LogPath(), QByteArray("\xFF\xFE") + Utf16("a\r\n") + QByteArray(3000, 'x'));
    trace.TrimLog(1000);
    EXPECT_EQ(ReadBytes(trace.LogPath()), QByteArray("\xFF\xFE"));
}

TEST_F(TraceInfoTest, StaleTemporaryFileIsReplacedBeforeTheNextTrim)
{
    QObject owner;
    TTraceInfo trace(&owner);
    WriteBytes(folders.UserDataFolder() + "tmpLog.log", "left over from an interrupted trim");
    WriteBytes(trace.LogPath(), QByteArray("\xFF\xFE") + Utf16(QString("0123456789\r\n").repeated(100)));
    trace.TrimLog(1000);
    const QByteArray after = ReadBytes(trace.LogPath());
    // 100 lines make 2402 bytes. Half is 1201, rounded down to 1200, which is exactly the line
    // feed of the 50th line, so 50 lines remain. Starting at the odd offset would miss it and keep
    // 49.
    EXPECT_EQ(after, QByteArray("\xFF\xFE") + Utf16(QString("0123456789\r\n").repeated(50)));
    EXPECT_FALSE(QFile::exists(folders.UserDataFolder() + "tmpLog.log"));
}

TEST_F(TraceInfoTest, LogThatCannotBeOpenedLosesTheLineSilently)
{
    QObject owner;
    TTraceInfo trace(&owner);
    QFile::remove(trace.LogPath());
    ASSERT_TRUE(QDir().mkpath(trace.LogPath())); // a folder in the log's place
    trace.AppendLine("lost");
    // With a limit of 0 the size cannot be the reason for doing nothing; the trim has to give up
    // because the log does not open.
    trace.TrimLog(0);
    QStringList lines;
    trace.LoadLog(lines);
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_FALSE(QFile::exists(folders.UserDataFolder() + "tmpLog.log"));
    QDir(trace.LogPath()).removeRecursively();
}

TEST_F(TraceInfoTest, ThreadsWritingAndTrimmingAtOnceLeaveOnlyWholeLines)
{
    QObject owner;
    TTraceInfo trace(&owner);
    // Removes the entry line written by the constructor, which would not match the pattern checked
    // at the end.
    QFile::remove(trace.LogPath());
    const QString line = QString("线程%1-%2-") + QString(40, QLatin1Char('z'));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                trace.AppendLine(line.arg(t).arg(i));
                // One thread trims, at 0, 50 and so on up to 250, while the others go on writing.
                // A line takes 96 to 100 bytes, so 8000 is reached after some 80 lines.
                if (t == 0 && i % 50 == 0)
                    trace.TrimLog(8000);
            }
        });
    for (std::thread &thread : threads)
        thread.join();
    const QByteArray bytes = ReadBytes(trace.LogPath());
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
    EXPECT_EQ(bytes.count("\xFF\xFE"), 1);
    QStringList lines;
    trace.LoadLog(lines);
    ASSERT_FALSE(lines.isEmpty());
    // The pattern is anchored at the start, so the mark has to go first. The number of lines is
    // not checked, since trimming drops some of them.
    lines[0].remove(0, 1);
    const QRegularExpression whole("^线程[0-3]-\\d+-z{40}\r\n$");
    for (const QString &l : lines)
        EXPECT_TRUE(whole.match(l).hasMatch()) << l.toStdString();
}

// The second process of the next test; skipped unless started by it.
TEST(TraceInfoChild, AppendLines)
{
    // The tag marks this process's lines and also tells a started child from an ordinary run.
    // Without the fixture the child sets up no folders of its own; its lines must end up in the
    // parent's log.
    const QString tag = qEnvironmentVariable("VEXO_TRACE_CHILD_TAG");
    if (tag.isEmpty())
        GTEST_SKIP() << "only run as a second process of the operation-log tests";
    QObject owner;
    TTraceInfo trace(&owner);
    for (int i = 0; i < 200; ++i)
        trace.AppendLine(QString("%1-%2").arg(tag).arg(i));
}

TEST_F(TraceInfoTest, ProcessesWritingAtOnceLoseNoLine)
{
    QObject owner;
    TTraceInfo trace(&owner);
    QFile::remove(trace.LogPath());
    std::vector<std::unique_ptr<QProcess>> children;
    for (const QString tag : {"p1", "p2"}) {
        auto child = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VEXO_TRACE_CHILD_TAG", tag);
        child->setProcessEnvironment(env);
        // Starts this same test program again, limited to the one test above. start does not wait,
        // so the children write while the loop below does.
        child->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=TraceInfoChild.AppendLines"});
        children.push_back(std::move(child));
    }
    for (int i = 0; i < 200; ++i)
        trace.AppendLine(QString("p0-%1").arg(i));
    for (auto &child : children) {
        ASSERT_TRUE(child->waitForFinished(60000));
        // A skipped child also exits with 0, so this alone does not show that it wrote; the search
        // for its lines does.
        EXPECT_EQ(child->exitCode(), 0);
    }
    // Besides the children's own entry and exit lines, every tagged line is there once.
    const QStringList tagged = LogLines(trace).filter(QRegularExpression("^p\\d-\\d+$"));
    for (const QString tag : {"p0", "p1", "p2"})
        for (int i = 0; i < 200; ++i)
            EXPECT_TRUE(tagged.contains(QString("%1-%2").arg(tag).arg(i))) << tag.toStdString() << i;
    // 3 writers with 200 lines each. As each expected line was found above, the exact total rules
    // out duplicates.
    EXPECT_EQ(tagged.size(), 600);
}

#include "TestTraceInfo.moc"
