/*
 * Drives a small progress window whose counts and step text sit under m_lock, while its widgets
 * are updated on the window's own thread. SetRange and StepIt first record the new state under the
 * lock, then apply it to the bar at once or, from another thread, post the update to the window. A
 * timer rebuilds the caption from the recorded state. The constructor marks the window, disables
 * the others and shows it; the destructor undoes this, enabling them last.
 */
#include "ui/UqvProgressBar.h"

#include "platform/Exception.h"
#include "ui/Uqvcolor.h"
#include "ui/Uqvdatetimefunc.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The window of the bar: a caption and the bar; it cannot be closed by the user.
class TqvProgressBarWindow : public QWidget {
public:
    // Without a parent the window is not disabled along with one that DisableTaskWindows disables.
    // CustomizeWindowHint drops the default title-bar buttons and the title alone is asked back,
    // so no close button is requested.
    TqvProgressBarWindow()
        : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                               Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    {
    }

protected:
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
};
} // namespace

int TqvProgressBar::WindowHeight(const TqvProgressBarMetrics &m)
{
    // With edge 2 and caption 17, a scroll-bar height of 17 gives 4 + 17 + 17 = 38; one of 4 gives
    // 4 + 4 = 8, below 10, so the height is 4 + 17 + 12 = 33.
    if (m.cyVScroll + 2 * m.cyEdge < 10)
        return 2 * m.cyEdge + m.cySmCaption + 12;
    return 2 * m.cyEdge + m.cySmCaption + m.cyVScroll;
}

TqvProgressBarMetrics TqvProgressBar::SystemMetrics()
{
    TqvProgressBarMetrics m;
    if (QStyle *style = QApplication::style()) {
        m.cyEdge = std::max(1, style->pixelMetric(QStyle::PM_DefaultFrameWidth));
        m.cySmCaption = style->pixelMetric(QStyle::PM_TitleBarHeight);
        m.cyVScroll = style->pixelMetric(QStyle::PM_ScrollBarExtent);
    }
    return m;
}

QRect TqvProgressBar::WindowRect(const QSize &screen, int height)
{
    // The integer division comes first, so the width can fall short of three quarters: a screen
    // 1366 wide gives left 170 and width 1020.
    const int left = screen.width() / 8;
    return QRect(left, screen.height() / 2 - height / 2, 6 * left, height);
}

TqvProgressBar::TqvProgressBar(QWidget *parent, int Min, int Max) : m_parent(parent)
{
    m_elapsed.start();
    // Widgets need a QApplication, so this is checked before the first one is built and before
    // other windows are disabled.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        throw Exception(QStringLiteral("load PROGRESS_CLASS failed. "));
    if (parent)
        m_parentRect = parent->rect();
    m_metrics = SystemMetrics();
    const int height = WindowHeight(m_metrics);
    QSize screen(1024, 768);
    if (QScreen *s = QGuiApplication::primaryScreen())
        screen = s->geometry().size();
    const QRect frame = WindowRect(screen, height);

    m_window = std::make_unique<TqvProgressBarWindow>();
    m_window->setObjectName(QStringLiteral("qvProgressBar"));
    m_window->setAttribute(Qt::WA_ShowWithoutActivating);
    m_window->setWindowTitle(QString());
    QPalette pal = m_window->palette();
    pal.setColor(QPalette::Window, RefToQColor(0xF0F0F0));
    pal.setColor(QPalette::Base, RefToQColor(0xF0F0F0));
    m_window->setPalette(pal);
    m_window->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    m_bar = new QProgressBar(m_window.get());
    m_bar->setObjectName(QStringLiteral("ProgressBar"));
    m_bar->setTextVisible(false);
    layout->addWidget(m_bar);
    // The frame rectangle holds the caption and the borders; the window's own area is what is left.
    const int client = std::max(1, height - 2 * m_metrics.cyEdge - m_metrics.cySmCaption);
    m_window->setGeometry(frame.left() + m_metrics.cyEdge, frame.top() + m_metrics.cyEdge + m_metrics.cySmCaption,
                          std::max(1, frame.width() - 2 * m_metrics.cyEdge), client);

    // The mark must be set before SetRange installs the filter, which would swallow this window's
    // input too. SetRange in turn needs m_window and m_bar to exist.
    MarkBlockingWindow(m_window.get(), bkProgressBar);
    SetRange(Min, Max, true);
    m_timer = new QTimer(m_window.get());
    m_timer->setInterval(100);
    QObject::connect(m_timer, &QTimer::timeout, m_window.get(), [this] { UpdateCaption(); });
    m_timer->start();
    m_disabled = DisableTaskWindows(nullptr);
    m_window->show();
    QCoreApplication::processEvents();
}

TqvProgressBar::~TqvProgressBar()
{
    if (m_timer)
        m_timer->stop();
    RemoveBlockingHooks(m_window.get());
    // Deletes the bar and the timer, its children, and drops updates still queued for it, whose
    // lambdas hold this object.
    m_window.reset();
    EnableTaskWindows(m_disabled);
}

bool TqvProgressBar::OnMainThread() const
{
    return QThread::currentThread() == m_window->thread();
}

void TqvProgressBar::SetRange(int Min, int Max, bool RestartTimer)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_min = Min;
        m_max = Max;
        m_stepsDone = 0;
        if (RestartTimer)
            m_elapsed.restart();
    }
    if (OnMainThread())
        ApplyRange(Min, Max);
    else
        QMetaObject::invokeMethod(
            m_window.get(), [this, Min, Max] { ApplyRange(Min, Max); }, Qt::QueuedConnection);
}

void TqvProgressBar::ApplyRange(int Min, int Max)
{
    // A Max below Min is raised for the bar alone: SetRange(5, 2) shows 5 to 5 while Max() still
    // returns 2.
    m_bar->setRange(Min, std::max(Min, Max));
    m_bar->setValue(Min);
    InstallBlockingHooks(m_window.get());
}

void TqvProgressBar::StepIt(const QString &text)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_stepsDone;
        m_stepText.Assign(QStringLiteral("%1(%2/%3)").arg(text).arg(m_stepsDone).arg(m_max));
    }
    if (!OnMainThread()) {
        QMetaObject::invokeMethod(
            m_window.get(), [this] { ApplyStep(); }, Qt::QueuedConnection);
        return;
    }
    ApplyStep();
    // Lets the window repaint and the timer fire during a job that does not return to the event
    // loop. The lock must be free here, as UpdateCaption takes it.
    QCoreApplication::processEvents();
}

void TqvProgressBar::ApplyStep()
{
    // One step; the bar stays full once it reaches its maximum.
    m_bar->setValue(std::min(m_bar->value() + 1, m_bar->maximum()));
}

void TqvProgressBar::UpdateCaption()
{
    // ElapsedMs locks m_lock itself and the mutex is not recursive, so it is called before the
    // guard below. 61,900 ms count as 61 seconds.
    const auto seconds = static_cast<std::uint64_t>(ElapsedMs() / 1000);
    QString caption;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        caption = QStringLiteral("%1 [ %2 ]").arg(m_stepText.ToQString(), SecondsToText(seconds));
    }
    m_window->setWindowTitle(caption);
}

int TqvProgressBar::Min() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_min;
}

int TqvProgressBar::Max() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_max;
}

int TqvProgressBar::StepsDone() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_stepsDone;
}

QString TqvProgressBar::StepText() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_stepText.ToQString();
}

qint64 TqvProgressBar::ElapsedMs() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_elapsed.elapsed();
}

// The title as the timer last set it, so it can lag behind StepText.
QString TqvProgressBar::Caption() const
{
    return m_window->windowTitle();
}
