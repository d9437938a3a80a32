#include "capture/UPbxHdFileThread.h"

#include "capture/UHdForwardThread.h"
#include "capture/UHdProcessThread.h"
#include "capture/UPbxHdFileRead.h"
#include "core/Uqvmessages.h"
#include "platform/Exception.h"
#include "rating/URatingDb.h"
#include "ui/Uqvmdichildmgr.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPointer>
#include <QWidget>

std::atomic<TPbxHdFileThread *> g_PbxHdFileThread{nullptr};

void SendCaptureStatusText(const QString &text)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app,
        [text] {
            if (QWidget *main = MdiMainForm()) {
                TqvMessageEvent message(WM_QV_STATUSTEXT, QVariant(int(text.size())), QVariant(text));
                QCoreApplication::sendEvent(main, &message);
            }
        },
        Qt::QueuedConnection);
}

// What the process thread's callbacks and the receiver share: how many items of the chunk are still to
// be handled, and the receiver to wake (cleared when it ends).
struct TPbxHdFileThread::THandOver {
    QMutex lock;
    qint64 pending = 0;
    TPbxHdFileThread *owner = nullptr;

    void Done()
    {
        QMutexLocker l(&lock);
        if (--pending == 0 && owner)
            owner->Wake();
    }
};

TPbxHdFileThread::TPbxHdFileThread(THdProcessThread *processor)
    : TJfThread("TPbxHdFileThread"), m_processor(processor), m_handOver(std::make_shared<THandOver>())
{
    m_opt.Validate();
    m_handOver->owner = this;
}

TPbxHdFileThread::~TPbxHdFileThread()
{
    {
        QMutexLocker l(&m_handOver->lock);
        m_handOver->owner = nullptr;
    }
    if (isRunning()) {
        Stop();
        wait();
    }
    TPbxHdFileThread *self = this;
    g_PbxHdFileThread.compare_exchange_strong(self, nullptr);
}

void TPbxHdFileThread::PostState(const QString &state) const
{
    PostCommInfo(QStringLiteral("话单接收方式：") + m_styleDesc + QStringLiteral("\r\n") + QStringLiteral("话单文件路径：") +
                 m_opt.PbxHdFilePath + QStringLiteral("\r\n") + QStringLiteral("话单文件类型：") +
                 PbxHdFileTypeNameOf(m_opt.PbxHdFileType) + QStringLiteral("\r\n") + QStringLiteral("服务状态    ：") +
                 state);
}

bool TPbxHdFileThread::HandOver(std::vector<TqvHdItem> items)
{
    {
        QMutexLocker l(&m_handOver->lock);
        m_handOver->pending = qint64(items.size());
    }
    std::shared_ptr<THandOver> state = m_handOver;
    for (TqvHdItem &item : items)
        item.Handled = [state] { state->Done(); };
    m_processor->AddRecords(std::move(items));
    const auto pending = [this] {
        QMutexLocker l(&m_handOver->lock);
        return m_handOver->pending;
    };
    while (pending() > 0 && !Terminated())
        WaitPeriod(kIdleWaitMs);
    // Stopped meanwhile: the process thread still runs (the chain stops it after this thread) and empties
    // its queue; waiting a little for it spares the next run the duplicates of this chunk.
    QElapsedTimer t;
    t.start();
    while (pending() > 0 && t.elapsed() < qMax(1000, JfStopTimeoutMs() / 2))
        QThread::msleep(5);
    return pending() == 0;
}

void TPbxHdFileThread::ReadPass(QFileSystemWatcher &watcher)
{
    m_reader->ScanPbxHdFile();
    m_reader->UpdatePbxHdFileInfo();
    // The folder's own watch sees names come and go; a file's appends only its own watch.
    QStringList files;
    for (const TPbxHdFileInfo &s : m_reader->ScanList())
        files << s.Path;
    const QStringList watched = watcher.files();
    QStringList add;
    for (const QString &f : std::as_const(files))
        if (!watched.contains(f))
            add << f;
    if (!add.isEmpty())
        watcher.addPaths(add);

    THdForwardThread *forwarder = g_HdForwardThread.load();
    while (!Terminated()) {
        const std::vector<TPbxHdFileInfo> confirmed = m_reader->History();
        std::vector<TqvHdItem> items;
        m_reader->ReadNewHd(
            [&](const TqvFetchedHd &record) {
                TqvHdItem item;
                item.Record = record;
                item.HasRecord = true;
                // A record up to one chunk beyond where this run started (or the file's first chunk, for a
                // file the history did not know) may have been handled by a run that was killed.
                if (const TPbxHdFileInfo *file = m_reader->CurrentFile())
                    item.Retaken = m_reader->CurrentRecordNo() <
                                   qint64(m_startPos.value(file->Path, 0)) / m_reader->RecordSize() + kChunkRecords;
                items.push_back(std::move(item));
                if (forwarder)
                    forwarder->AddLine(record.ToText());
            },
            kChunkRecords);
        const qint64 read = m_reader->RecordsRead();
        if (read == 0)
            break;
        if (!items.empty() && !HandOver(std::move(items))) {
            m_reader->SetHistory(confirmed); // not handled: read again by the next run
            break;
        }
        m_reader->WritePbxHdFileHis();
        if (read < kChunkRecords)
            break;
    }
    ++m_passes;
}

void TPbxHdFileThread::Execute()
{
    TqvDataRecvStyle style;
    try {
        style.Load();
    } catch (const std::exception &) {
    }
    m_styleDesc = style.m_StyleDesc;
    m_reader = CreatePbxHdFileReader(m_opt.PbxHdFileType, m_opt.PbxHdFilePath, m_opt.HistoryFilePath);
    if (!m_reader) {
        PostCommInfo(QStringLiteral("Creating object of IqvPbxHdFileRead failed."), kCommColorError);
        PostState(QStringLiteral("文件话单读取线程已关闭."));
        return;
    }
    m_reader->SetErrorSink([](const QString &text) { PostCommInfo(text, kCommColorError); });
    SendCaptureStatusText(PbxHdFileTypeNameOf(m_opt.PbxHdFileType));
    PostState(QStringLiteral("文件话单读取线程已启动."));
    try {
        m_reader->ReadPbxHdFileHis();
    } catch (const std::exception &e) {
        PostCommInfo(ratingdb::ErrorText(e), kCommColorError);
    }
    for (const TPbxHdFileInfo &h : m_reader->History())
        m_startPos.insert(h.Path, h.ReadPos);

    const QString folder = m_opt.PbxHdFilePath.trimmed();
    QFileSystemWatcher watcher;
    if (folder.isEmpty() || !QFileInfo(folder).isDir() || !watcher.addPath(folder)) {
        PostCommInfo(QStringLiteral("Creating monitoring object to directory failed."), kCommColorError);
        return;
    }
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &watcher, [this] { Wake(); });
    QObject::connect(&watcher, &QFileSystemWatcher::fileChanged, &watcher, [this] { Wake(); });
    const int rescanMs = qBound(1, m_opt.ReadInterval, 60) * 1000;
    while (!Terminated()) {
        try {
            ReadPass(watcher);
        } catch (const std::exception &e) {
            PostCommInfo(ratingdb::ErrorText(e), kCommColorError);
        }
        if (!Terminated())
            ServeEvents(rescanMs);
    }
    try {
        m_reader->WritePbxHdFileHis();
    } catch (const std::exception &e) {
        PostCommInfo(ratingdb::ErrorText(e), kCommColorError);
    }
    PostState(QStringLiteral("文件话单读取线程已关闭."));
    m_reader.reset();
}

void StartPbxHdFileThread()
{
    if (JfThreadExists(QStringLiteral("TPbxHdFileThread")))
        return;
    THdProcessThread *processor = g_HdProcessThread.load();
    if (!processor || !JfThreadExists(QStringLiteral("THdProcessThread")))
        throw Exception(QStringLiteral("HdProcessThread does not exist."));
    auto *t = new TPbxHdFileThread(processor);
    g_PbxHdFileThread = t;
    t->start();
}

void StopPbxHdFileThread()
{
    StopJfThreadsOfClass(QStringLiteral("TPbxHdFileThread"));
    g_PbxHdFileThread = nullptr;
}

void ResetPbxHdFileReadHistory()
{
    const bool running = JfThreadExists(QStringLiteral("TPbxHdFileThread"));
    if (running)
        StopPbxHdFileThread();
    const TPbxHdFileOpt opt;
    QString error;
    if (QFile::exists(opt.HistoryFilePath)) {
        QFile f(opt.HistoryFilePath);
        if (!f.remove())
            error = QStringLiteral("无法删除话单文件读取历史 %1：%2").arg(opt.HistoryFilePath, f.errorString());
    }
    if (running)
        StartPbxHdFileThread();
    if (!error.isEmpty())
        throw Exception(error);
}
