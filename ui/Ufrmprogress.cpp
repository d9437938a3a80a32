/*
 * Shows the progress of a long job in a small frameless window while the program's other windows
 * are disabled. Construction starts the clocks, disables the windows and paints once; each step
 * then updates the message, the count and the gauge, and destruction enables the windows again.
 * Steps from other threads are queued to the window's own thread, so its state changes there
 * alone. A half-second timer refreshes the two elapsed times, but it fires only when events are
 * processed, which a step on the window's thread does itself.
 */
#include "ui/Ufrmprogress.h"

#include "ui/Uqvcolor.h"
#include "ui/Uqvdatetimefunc.h"
#include "ui/Uqvgdidraw.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QTimerEvent>
#include <QVBoxLayout>

qint64 g_OverallStartTick = 0;

// The clock starts at the first call, so ticks count from then and have no meaning as a time of
// day. Differences between two ticks are what the callers use.
qint64 qvTickCount()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

TqvGauge::TqvGauge(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CGaugeProgress"));
}

void TqvGauge::SetRange(int minValue, int maxValue)
{
    m_min = minValue;
    // A maximum below the minimum is raised to it, since std::clamp in SetProgress needs ordered
    // bounds.
    m_max = std::max(minValue, maxValue);
    m_progress = m_min;
    update();
}

void TqvGauge::SetProgress(int progress)
{
    m_progress = std::clamp(progress, m_min, m_max);
    update();
}

// Whole percent, rounded down: range 0 to 8 at progress 3 gives 300 / 8 = 37. An empty range
// counts as finished, which also avoids dividing by zero. The 64-bit product keeps large step
// counts from overflowing.
int TqvGauge::PercentDone() const
{
    if (m_max <= m_min)
        return 100;
    return static_cast<int>((static_cast<qint64>(m_progress - m_min) * 100) / (m_max - m_min));
}

void TqvGauge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, ColorToQColor(clCream));
    // At 37 percent a gauge 200 pixels wide gets a bar of 74 pixels.
    const int barWidth = static_cast<int>(static_cast<qint64>(r.width()) * PercentDone() / 100);
    const QRect bar(r.x(), r.y(), barWidth, r.height());
    p.fillRect(bar, ColorToQColor(clNavy));
    const QString text = QStringLiteral("%1%").arg(PercentDone());
    // The percentage: white over the bar, navy over the rest.
    p.setClipRect(bar);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, text);
    // The same text is drawn twice at the same place under two clips that meet at the bar's edge,
    // so a digit crossed by the edge changes colour there. With an empty bar, right() + 1 is the
    // left edge and this clip covers the whole gauge.
    p.setClipRect(QRect(bar.right() + 1, r.y(), r.width() - barWidth, r.height()));
    p.setPen(ColorToQColor(clNavy));
    p.drawText(r, Qt::AlignCenter, text);
}

TfrmProgress::TfrmProgress(QWidget *owner, int Min, int Max, bool ResetOverallTime)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_min(Min), m_max(Max)
{
    setObjectName(QStringLiteral("frmProgress"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowOpacity(200.0 / 255.0);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    setFont(font);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ColorToQColor(clBtnFace));
    setPalette(pal);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);
    m_label = new QLabel(QStringLiteral("Please wait ..."), this);
    m_label->setObjectName(QStringLiteral("lblProgressMsg"));
    m_label->setFixedHeight(23);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(m_label);
    m_gauge = new TqvGauge(this);
    m_gauge->setFixedHeight(17);
    m_gauge->SetRange(Min, Max);
    layout->addWidget(m_gauge);
    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar1"));
    m_statusBar->setSizeGripEnabled(false);
    m_statusBar->setStyleSheet(QStringLiteral("QStatusBar::item { border: none; }"));
    QFont barFont(QStringLiteral("宋体"), 9);
    // UpdateTimes writes the times into panels 2 and 4, each behind its caption in 1 and 3; keep
    // this order.
    const int widths[] = {260, 60, 80, 65, 50};
    const QString texts[] = {QString(), QStringLiteral("本段时长："), QString(), QStringLiteral("  总时长："),
                             QString()};
    for (int i = 0; i < 5; ++i) {
        auto *panel = new QLabel(texts[i], m_statusBar);
        panel->setFont(barFont);
        panel->setFixedWidth(widths[i]);
        m_statusBar->addWidget(panel);
        m_panels.append(panel);
    }
    layout->addWidget(m_statusBar);
    resize(530, 66);

    m_startTick = qvTickCount();
    // Without the reset the total time keeps running from an earlier window, so a job in several
    // parts shows one sum.
    if (ResetOverallTime)
        g_OverallStartTick = m_startTick;
    MarkBlockingWindow(this, bkProgressWindow);
    // The list is kept for the destructor to hand back. The flag stops DoStep from disabling the
    // windows again and overwriting it.
    m_disabled = DisableTaskWindows(this);
    m_haveDisabled = true;
    InstallBlockingHooks(this);
    m_timerId = startTimer(500);
    UpdateTimes();

    QRect area;
    if (owner && owner->isVisible())
        area = owner->window()->frameGeometry();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->geometry();
    // Centres by half the window's size: on a 1920 x 1080 screen the centre is (959, 539), so the
    // 530 x 66 window goes to (694, 506).
    if (area.isValid())
        move(area.center() - QPoint(width() / 2, height() / 2));
    show();
    // Lets the window appear before the caller starts work that may keep the event loop waiting.
    if (QThread::currentThread() == qApp->thread())
        QCoreApplication::processEvents();
}

TfrmProgress::~TfrmProgress()
{
    if (m_timerId)
        killTimer(m_timerId);
    RemoveBlockingHooks(this);
    EnableTaskWindows(m_disabled);
}

void TfrmProgress::Step(const QString &text, int delta)
{
    if (QThread::currentThread() != thread()) {
        // The lambda holds copies of the text and the delta, because the caller goes on at once.
        // With the window as context, calls still queued when it is deleted are dropped.
        QMetaObject::invokeMethod(
            this, [this, text, delta] { DoStep(text, delta); }, Qt::QueuedConnection);
        return;
    }
    DoStep(text, delta);
    // The caller's loop holds up the main thread, so the changes are painted here; processEvents
    // also delivers the timer and the steps queued by other threads.
    m_label->repaint();
    m_gauge->repaint();
    QCoreApplication::processEvents();
}

void TfrmProgress::DoStep(const QString &text, int delta)
{
    InstallBlockingHooks(this);
    if (!m_haveDisabled) {
        m_disabled = DisableTaskWindows(this);
        m_haveDisabled = true;
    }
    m_done += delta;
    // The arg calls apply to the literal alone, so a percent sign in the text is left as it is.
    // The count is not clamped but the gauge is: after 12 steps of 10 the text ends in "(12/10)"
    // and the gauge stays at 100%.
    m_label->setText(text + QStringLiteral("(%1/%2)").arg(m_done).arg(m_max));
    setWindowTitle(QString());
    m_gauge->AddProgress(delta);
}

QString TfrmProgress::MessageText() const
{
    return m_label->text();
}

QString TfrmProgress::PanelText(int index) const
{
    return index >= 0 && index < m_panels.size() ? m_panels[index]->text() : QString();
}

void TfrmProgress::UpdateTimes()
{
    const qint64 now = qvTickCount();
    // Whole seconds, rounded down: 2700 ms counts as 2. The lower bound of 0 matters because a
    // negative difference would turn into a huge unsigned number.
    m_panels[2]->setText(SecondsToText(static_cast<std::uint64_t>(std::max<qint64>(0, now - m_startTick) / 1000)));
    m_panels[4]->setText(
        SecondsToText(static_cast<std::uint64_t>(std::max<qint64>(0, now - g_OverallStartTick) / 1000)));
}

void TfrmProgress::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timerId) {
        UpdateTimes();
        update();
        return;
    }
    QWidget::timerEvent(event);
}

void TfrmProgress::closeEvent(QCloseEvent *event)
{
    // The window lives until its owner deletes it.
    event->ignore();
}

void TfrmProgress::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QRect r = rect();
    Frame3D(p, r, cl3DLight, cl3DDkShadow, 1);
    Frame3D(p, r, clBtnHighlight, clBtnShadow, 1);
}
