/*
 * Keeps a wait window on screen while other work runs, and blocks the interface for as long as
 * that window object lives: the constructor disables the other windows and the destructor enables
 * them again. TqvLengthyHintThread stores the text under a mutex and then has the main thread
 * create or update the window, which reads the text back through GetText. A new text and the
 * one-second timer both end in UpdateLabel, so the counter also runs between texts.
 */
#include "ui/html/UfrmLengthyHint.h"
#include "ui/UqvMainThread.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QTimerEvent>
#include <QVBoxLayout>

// --- the window ----------------------------------------------------------------------------------

TfrmLengthyHint::TfrmLengthyHint(QWidget *owner)
    : QWidget(nullptr, Qt::Window | Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmLengthyHint"));
    setWindowTitle(QStringLiteral("frmLengthyHint"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);

    lblHint = new QLabel(this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setFixedHeight(23);
    lblHint->setFont(QFont(QStringLiteral("微软雅黑"), 9));
    lblHint->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblHint->setAutoFillBackground(true);
    QPalette pal = lblHint->palette();
    pal.setColor(QPalette::Window, palette().color(QPalette::Highlight));
    pal.setColor(QPalette::WindowText, Qt::white);
    lblHint->setPalette(pal);
    layout->addWidget(lblHint);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setFixedHeight(17);
    ProgressBar1->setRange(0, 0); // running without a known end
    ProgressBar1->setTextVisible(false);
    layout->addWidget(ProgressBar1);

    // The label's 23 and the bar's 17 pixels make 40; the added 2 are the one-pixel margins in
    // which paintEvent draws the frame.
    resize(431 + 2, 40 + 2);
    // Centred over the owner, or on the desktop without one.
    QRect area;
    if (owner) {
        area = owner->frameGeometry();
    } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    if (area.isValid())
        move(area.center() - QPoint(width() / 2, height() / 2));

    lblHint->clear();
    m_elapsed.Restart();
    MarkBlockingWindow(this, bkLengthyHint);
    m_disabled = DisableTaskWindows(nullptr);
    m_hasDisabledList = !m_disabled.isEmpty();
    InstallBlockingHooks(this);
    hide();
    m_timerId = startTimer(1000);
}

TfrmLengthyHint::~TfrmLengthyHint()
{
    RemoveBlockingHooks(this);
    EnableTaskWindows(m_disabled);
    if (m_timerId != 0)
        killTimer(m_timerId);
}

void TfrmLengthyHint::UpdateLabel()
{
    // One arg() call fills both places in a single pass, so a text that itself contains "%2" is
    // not replaced by the time.
    lblHint->setText(
        QStringLiteral("%1(%2)").arg(m_text, TqvElapsedTimer::SecondsToText(m_elapsed.ElapsedMs() / 1000)));
}

void TfrmLengthyHint::SetHintText(const QString &text)
{
    InstallBlockingHooks(this);
    // Tried again only while no window has been disabled; overwriting a filled list would lose the
    // windows the destructor has to enable.
    if (!m_hasDisabledList) {
        m_disabled = DisableTaskWindows(nullptr);
        m_hasDisabledList = !m_disabled.isEmpty();
    }
    m_text = text;
    UpdateLabel();
    update();
}

void TfrmLengthyHint::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timerId) {
        UpdateLabel();
        return;
    }
    QWidget::timerEvent(event);
}

void TfrmLengthyHint::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter p(this);
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// --- the owner of the window ---------------------------------------------------------------------

TqvLengthyHintThread::TqvLengthyHintThread(QWidget *form) : m_owner(form ? form : MainForm()) {}

TqvLengthyHintThread::~TqvLengthyHintThread()
{
    if (!QCoreApplication::instance()) {
        delete m_window.data();
        return;
    }
    auto destroy = [this] { delete m_window.data(); };
    // A blocking queued call to the thread's own queue would deadlock, hence the test. Waiting is
    // needed because the lambda uses this.
    if (OnMainThread())
        destroy();
    else
        QMetaObject::invokeMethod(QCoreApplication::instance(), destroy, Qt::BlockingQueuedConnection);
}

QString TqvLengthyHintThread::GetText() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_text;
}

void TqvLengthyHintThread::ShowHintText(const QString &text)
{
    {
        // The lock ends with this block: ShowOnMainThread takes it again in GetText, so holding it
        // during the blocking call would deadlock.
        std::lock_guard<std::mutex> guard(m_lock);
        m_text = text;
    }
    if (!QCoreApplication::instance())
        return;
    if (OnMainThread()) {
        ShowOnMainThread();
        QCoreApplication::processEvents();
    } else {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [this] { ShowOnMainThread(); }, Qt::BlockingQueuedConnection);
    }
}

void TqvLengthyHintThread::ShowOnMainThread()
{
    // A window destroyed elsewhere reads as null here, so the next text builds a new one, with its
    // time counted from zero.
    if (!m_window)
        m_window = new TfrmLengthyHint(m_owner);
    m_window->SetHintText(GetText());
    m_window->show();
    m_window->raise();
    m_window->repaint();
}
