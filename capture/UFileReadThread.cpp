/*
 * Runs a file test from start to result on a thread that cleans up after itself.
 * StartFileReadThread creates, publishes and starts it; Execute times ReadFile, shows the notices
 * and stores the final text. ReadFile returns open errors, read errors and a stop as text, while
 * exceptions are caught in Execute. The count is atomic and the result text is locked, so other
 * threads can ask for both during the run.
 */
#include "capture/UFileReadThread.h"

#include "capture/UHdExtractThread.h"
#include "capture/format/UHdLineParser.h"
#include "capture/format/Uqvhdgsclasses.h"
#include "ui/Ufrmtraypopupwindow.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

std::atomic<TFileReadThread *> g_FileReadThread{nullptr};

namespace {
const QString kNoticeTitle = QStringLiteral("消息窗口提示");
constexpr int kNoticeMs = 20000;
} // namespace

TFileReadThread::TFileReadThread(const QString &path) : TJfThread("TFileReadThread"), m_path(path) {}

TFileReadThread::~TFileReadThread()
{
    // Only an entry that still points to this object is cleared; deleting a refused, never
    // published thread leaves the global alone.
    TFileReadThread *self = this;
    g_FileReadThread.compare_exchange_strong(self, nullptr);
}

QString TFileReadThread::ResultText() const
{
    QMutexLocker lock(&m_resultLock);
    return m_result;
}

QString TFileReadThread::DoneText(qint64 elapsedMs, quint64 lines)
{
    // Fractions of a second are dropped: 3725900 ms gives 3725 s and so 01:02:05. Hours are not
    // wrapped at 24.
    const qint64 s = elapsedMs / 1000;
    const QString time = QString::asprintf("%02lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
    return QStringLiteral("文件数据处理完毕, 共耗时 %1 ,处理数据行数：%2 行。").arg(time).arg(lines);
}

QString TFileReadThread::ReadFile()
{
    // Line feed is the default, the current format may replace it, and a ".txt" suffix in any case
    // brings it back.
    int separator = 10;
    if (auto format = CreateCurrentHdgs())
        separator = format->HuanHang;
    if (QFileInfo(m_path).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0)
        separator = 10;
    const int pause = 5 * Tick();
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral(" CreateFile() failed. \" %1").arg(m_path);
    m_count = 0;
    while (!file.atEnd()) {
        const QByteArray block = file.read(kFileReadBlock);
        // An empty block ends the loop either way; the file's error state tells a failed read from
        // a normal end.
        if (block.isEmpty()) {
            if (file.error() != QFile::NoError)
                return file.errorString() + QStringLiteral(" \" ") + m_path;
            break;
        }
        // Loaded again for each block, so an extractor replaced during the run is followed. While
        // there is none, the bytes are still read and counted but go nowhere.
        if (THdExtractThread *extractor = g_HdExtractThread.load())
            extractor->AddBytes(block.constData(), block.size());
        // The separator is one byte, so a block border cannot split it. A last line without a
        // separator is not counted: three such lines give 2.
        m_count += quint64(block.count(char(separator)));
        // Checked after the hand-over, so a stop falls between blocks and the count covers what
        // was read.
        if (Terminated())
            return QStringLiteral("文件处理线程被中断....");
        WaitPeriod(pause);
    }
    return QString();
}

void TFileReadThread::Execute()
{
    QElapsedTimer timer;
    timer.start();
    QString text;
    try {
        const QString error = ReadFile();
        if (!error.isEmpty())
            ShowTrayPopup(kNoticeTitle, error, kNoticeMs);
        text = DoneText(timer.elapsed(), m_count.load());
        ShowTrayPopup(kNoticeTitle, text, kNoticeMs);
    } catch (const std::exception &e) {
        const auto *ex = dynamic_cast<const Exception *>(&e);
        text = QStringLiteral("处理文件数据时出错：\r\n") + (ex ? ex->Message() : QString::fromLocal8Bit(e.what()));
        PostCommInfo(text, kCommColorError);
    }
    // Stored as the last step; until then ResultText returns an empty string.
    QMutexLocker lock(&m_resultLock);
    m_result = text;
}

bool StartFileReadThread(const QString &path)
{
    if (JfThreadExists(QStringLiteral("TFileReadThread")))
        return false;
    auto *t = new TFileReadThread(path);
    // A refused thread was neither published nor started, so it can be deleted directly.
    if (t->Refused()) {
        delete t;
        return false;
    }
    g_FileReadThread = t;
    // It ends by itself: the thread object goes away when its run is over.
    QObject::connect(
        t, &QThread::finished, t, [t] { StopOneJfThread(t, 5000); }, Qt::QueuedConnection);
    // Started only after the connection is made, or a very short file could finish unnoticed. The
    // queued call runs in the thread that created the object, which needs an event loop, and not
    // in the one that is ending.
    t->start();
    return true;
}
