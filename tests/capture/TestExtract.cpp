// The line cutter of the extractor: which bytes make a line, where lines end, long buffers, several
// producers at once. The extractor is fed directly (no thread running) and its lines read back through
// the raw-line hook.
#include "capture/UHdExtractThread.h"
#include "capture/format/UhdgsOfSep.h"
#include "tests/capture/CaptureTestSupport.h"

#include <thread>

namespace {

class ExtractLines : public ::testing::Test {
protected:
    void SetUp() override
    {
        THdExtractThread::SetRawLineSink([this](const QString &line) { lines << line; });
    }
    void TearDown() override { THdExtractThread::SetRawLineSink(nullptr); }
    std::unique_ptr<THdExtractThread> Extractor(int separator)
    {
        ThdgsOfSep s;
        capturetest::SetAvaya(s);
        s.HdFieldExtractStyle = hesBySeparator;
        s.HuanHang = separator;
        s.SaveToRegistry();
        return std::make_unique<THdExtractThread>();
    }
    void Feed(THdExtractThread &x, const QByteArray &bytes) { x.AddBytes(bytes.constData(), bytes.size()); }

    vexotest::TempFolders folders;
    QStringList lines;
};

TEST_F(ExtractLines, BytesBecomeLines)
{
    struct Case {
        int separator;
        QByteArray input;
        QStringList expected;
    };
    const Case cases[] = {
        {10, QByteArray("AB\r\n"), {"AB"}},                           // CR dropped
        {10, QByteArray("A\n\n\nB\n"), {"A", "B"}},                   // no empty lines
        {10, QByteArray("x\x00y\x7f\xff\xb5\xe7z\n", 9), {"xyz"}},    // NUL, DEL, GBK bytes dropped
        {13, QByteArray("one\rtwo\r"), {"one", "two"}},               // another separator
        {59, QByteArray("a;b;c\n"), {}},                              // a printable separator never ends a line
        {10, QByteArray("\f  Date     Time\n"), {"  Date     Time"}}, // page heading: its form feed dropped
        {10, QByteArray("par") + QByteArray("tial"), {}},             // no end yet
    };
    for (const Case &c : cases) {
        lines.clear();
        auto x = Extractor(c.separator);
        Feed(*x, c.input);
        x->ExtractAll();
        EXPECT_EQ(lines, c.expected) << c.input.toHex().constData();
    }
}

TEST_F(ExtractLines, LongBuffersAreClearedAbove900Characters)
{
    auto x = Extractor(10);
    Feed(*x, QByteArray(900, 'a'));
    Feed(*x, "b\n");
    x->ExtractAll();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].size(), 901); // 900 stayed, the next chunk continued it

    lines.clear();
    Feed(*x, QByteArray(901, 'a'));
    Feed(*x, "tail\n");
    x->ExtractAll();
    EXPECT_EQ(lines, QStringList{"tail"});
}

TEST_F(ExtractLines, LinesCutByReadsAreJoined)
{
    auto x = Extractor(10);
    const QList<QByteArray> sample = capturetest::AvayaLines();
    ASSERT_GT(sample.size(), 100);
    QByteArray stream;
    for (const QByteArray &l : sample)
        stream += l + "\r\n";
    // Reads of 1 to 97 bytes.
    for (qsizetype i = 0, n = 1; i < stream.size(); i += n, n = n % 97 + 1)
        Feed(*x, stream.mid(i, n));
    x->ExtractAll();
    ASSERT_EQ(lines.size(), sample.size());
    for (int i = 0; i < sample.size(); ++i)
        EXPECT_EQ(lines[i], KeepPrintable(sample[i]));
}

TEST_F(ExtractLines, SeveralProducersNeverInterleave)
{
    auto x = Extractor(10);
    const auto producer = [&](char c) {
        const QByteArray line = QByteArray(60, c) + '\n';
        for (int i = 0; i < 500; ++i)
            x->AddBytes(line.constData(), line.size());
    };
    std::thread a(producer, 'a'), b(producer, 'b'), c(producer, 'c');
    a.join();
    b.join();
    c.join();
    x->ExtractAll();
    ASSERT_EQ(lines.size(), 1500);
    for (const QString &l : lines)
        EXPECT_TRUE(l == QString(60, QLatin1Char('a')) || l == QString(60, QLatin1Char('b')) ||
                    l == QString(60, QLatin1Char('c')))
            << l.toStdString();
}

} // namespace
