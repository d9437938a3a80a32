// The start and stop of the capture chain, and its installation into the program.
#include "capture/UCmdSendThread.h"
#include "capture/UHdExtractThread.h"
#include "capture/UHdForwardThread.h"
#include "capture/UHdProcessThread.h"
#include "capture/UHdSaveThread.h"
#include "capture/UJfThread.h"
#include "capture/ULptIoRecv.h"
#include "capture/UPEXAThread.h"
#include "capture/UPbxHdFileThread.h"
#include "capture/URawDataSaveThread.h"
#include "capture/USerialThread.h"
#include "capture/UTcpRecv.h"
#include "capture/UYueTongJiThread.h"
#include "capture/format/UqvDataRecvStyle.h"
#include "core/UTraceInfo.h"
#include "core/Uqvappbase.h"
#include "platform/Exception.h"
#include "rating/UBillingBoxLinks.h"
#include "rating/UHdRejects.h"
#include "rating/UHuaDanStore.h"
#include "rating/UPhoneUser.h"
#include "rating/URatingStatus.h"
#include "rating/UYytMonitor.h"
#include "ui/html/UfrmLengthyHint.h"

#include <QApplication>
#include <QThread>

namespace {

QString TextOf(const std::exception &e)
{
    if (auto *ex = dynamic_cast<const Exception *>(&e))
        return ex->Message();
    return QString::fromLocal8Bit(e.what());
}

// Feeds what the raw-data file holds beyond the last handled line to the extractor, before any new byte.
void RecoverUnhandledBytes()
{
    TRawDataSaveThread *raw = g_RawDataSaveThread.load();
    THdExtractThread *extractor = g_HdExtractThread.load();
    if (!raw || !extractor)
        return;
    qint64 start = 0;
    const QByteArray bytes = raw->Unprocessed(start);
    if (bytes.isEmpty())
        return;
    PostCommInfo(QStringLiteral("上次运行收到但未处理的 %1 字节话单数据，现在处理。").arg(bytes.size()));
    extractor->AddBytes(bytes.constData(), bytes.size(), start + bytes.size());
}

class TCaptureControl : public TqvJfThreadControl {
public:
    bool Running() const override { return JfThreadCount() > 0; }
    void Stop() override
    {
        if (g_App && g_App->HasRunOpt(roBillingBox))
            StopPexaThreads();
        else
            StopAllJfThreads();
    }
    void Start() override
    {
        if (g_App && g_App->HasRunOpt(roBillingBox))
            StartPexaThreads();
        else
            StartPbxThreads();
    }
};

// The business-hall monitor's lines from the billing boxes.
class TBoxLineSource : public TqvYytLineSource {
public:
    ~TBoxLineSource() override { Stop(); }
    void Start(const std::vector<TYytPhone> &, std::function<void(const TYytLineState &)> update) override
    {
        m_running = true;
        StartPexaLineMonitor([update = std::move(update)](const TqvBoxLineState &box) {
            TYytLineState state;
            state.Key = TYytLineKey{box.Box, box.Card, box.Line, box.PhoneNum};
            state.Busy = box.Busy;
            state.Number = box.Number;
            state.Start = box.Start;
            state.ElapsedSeconds = box.ElapsedSeconds;
            update(state);
        });
    }
    void Stop() override
    {
        if (!m_running)
            return;
        m_running = false;
        StopPexaLineMonitor();
    }

private:
    bool m_running = false;
};

} // namespace

void StartPbxThreads()
{
    try {
        if (JfThreadCount() > 0)
            StopAllJfThreads();
        StartRawDataSaveThread();
        StartHdSaveThread();
        StartYueTongJiThread();
        StartCmdSendThread();
        StartHdForwardThread();
        StartHdProcessThread();
        StartHdExtractThread();
        RecoverUnhandledBytes();
        TqvDataRecvStyle style;
        style.Load();
        switch (style.m_RecvStyleId) {
        case rsSerialPort:
            StartSerialThread();
            break;
        case rsTcpServer:
            StartTcpServerRecv();
            break;
        case rsTcpClient:
            StartTcpClientRecv();
            break;
        case rsPbxFile:
            StartPbxHdFileThread();
            break;
        case rsLptDirect:
            StartLptIoRecv();
            break;
        default:
            break;
        }
    } catch (const std::exception &e) {
        PostCommInfo(QStringLiteral("启动计费相关线程时: \n") + TextOf(e), kCommColorError);
    }
}

void StopAllJfThreads()
{
    try {
        // The please-wait window, on a desktop only (a program without widgets has none).
        std::unique_ptr<TqvLengthyHintThread> hint;
        if (JfThreadCount() > 0 && qobject_cast<QApplication *>(QCoreApplication::instance()) &&
            QThread::currentThread() == QCoreApplication::instance()->thread())
            hint = std::make_unique<TqvLengthyHintThread>();
        while (JfThreadCount() > 0) {
            TJfThread *last = LastJfThread(); // newest first
            if (!last)
                break;
            if (hint)
                hint->ShowHintText(QStringLiteral("正在关闭线程 %1 ，请稍后...").arg(last->ClassName().mid(1)));
            if (!StopOneJfThread(last))
                break; // reported; it stays registered
        }
    } catch (const std::exception &e) {
        PostCommInfo(QStringLiteral("停止计费线程时: ") + TextOf(e), kCommColorError);
    }
}

void SignalTariffReload()
{
    if (THdProcessThread *p = g_HdProcessThread.load())
        p->SignalReload();
    if (TPbxHdFileThread *f = g_PbxHdFileThread.load())
        f->SignalReload();
}

namespace {

// Writes to the boxes with the billing-box thread stopped, and starts it again in every case.
int WithPexaThreadsStopped(int (*write)(bool progress))
{
    StopPexaThreads();
    struct TRestart {
        ~TRestart() { StartPexaThreads(); }
    } restart;
    return write(true);
}

} // namespace

void InstallCaptureChain()
{
    SetJfThreadControl(std::make_unique<TCaptureControl>());
    BillingBoxLinks().WriteRestrictedPrefixes = [] { return WithPexaThreadsStopped(SetPexaRestrictedPrefixes); };
    BillingBoxLinks().WriteDialParams = [] { return WithPexaThreadsStopped(SetPexaDialParams); };
    BillingBoxLinks().CalibrateClock = [] { return WithPexaThreadsStopped(CalibratePexaClock); };
    // With no device in the settings the monitor shows its phones as having none.
    SetYytLineSourceFactory([]() -> std::unique_ptr<TqvYytLineSource> {
        TBillingBoxOpt opt;
        opt.Load();
        if (opt.DriverLibrary.isEmpty() && opt.SimulationFolder.isEmpty())
            return nullptr;
        return std::make_unique<TBoxLineSource>();
    });
    SetPhoneCmdSink([](const QString &command) { return QueuePbxCmd(command); });
    SetYueTongJiJobSink([](const TPhoneUser &user, int year, int month) {
        if (TYueTongJiThread *t = g_YueTongJiThread.load()) {
            TYTJData job;
            job.User = user;
            job.Year = year;
            job.Month = month;
            t->AddJob(std::move(job));
        }
    });
    SetRatingStatusCallback([](TqvRatingEvent event, const QString &text) {
        PostCommInfo(text, event == TqvRatingEvent::ReRated ? kCommColorNormal : kCommColorError);
        // An exchange clock that runs ahead moves calls between guests: the log keeps it for whoever asks later.
        if (event == TqvRatingEvent::ClockAhead)
            AppendTraceNotice(QStringLiteral("话单采集"), text);
    });
}
