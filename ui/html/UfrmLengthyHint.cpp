#include "UfrmLengthyHint.h"

#include <QApplication>
#include <QMainWindow>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QTimerEvent>
#include <QVBoxLayout>

// --- blocking windows --------------------------------------------------------------------------

namespace qvblocking {
namespace {

const char *const kMark = "qvBlockingWindow";

// Swallows the clicks and wheel turns aimed at any window that is not a blocking window; mouse moves
// pass, so hints still show.
class TBlockingGuard : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu: {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (!widget)
                return false;
            return !IsBlockingWindow(widget);
        }
        default:
            return false;
        }
    }
};

TBlockingGuard *g_guard = nullptr;

} // namespace

void MarkBlockingWindow(QWidget *window)
{
    if (window)
        window->setProperty(kMark, true);
}

bool IsBlockingWindow(const QWidget *widget)
{
    const QWidget *window = widget ? widget->window() : nullptr;
    return window && window->property(kMark).toBool();
}

std::vector<QPointer<QWidget>> DisableTaskWindows(QWidget *keep)
{
    std::vector<QPointer<QWidget>> disabled;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w == keep || !w->isVisible() || !w->isEnabled() || IsBlockingWindow(w))
            continue;
        if (w->windowType() == Qt::ToolTip || w->windowType() == Qt::Popup)
            continue;
        w->setEnabled(false);
        disabled.emplace_back(w);
    }
    return disabled;
}

void EnableTaskWindows(const std::vector<QPointer<QWidget>> &windows)
{
    for (const QPointer<QWidget> &w : windows)
        if (w)
            w->setEnabled(true);
}

void InstallBlockingHooks()
{
    if (g_guard || !QCoreApplication::instance())
        return;
    g_guard = new TBlockingGuard();
    QCoreApplication::instance()->installEventFilter(g_guard);
}

void RemoveBlockingHooks()
{
    if (!g_guard)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(g_guard);
    delete g_guard;
    g_guard = nullptr;
}

bool BlockingHooksInstalled()
{
    return g_guard != nullptr;
}

QWidget *MainForm()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(w))
            return w;
    return nullptr;
}

} // namespace qvblocking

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
    qvblocking::MarkBlockingWindow(this);
    m_disabled = qvblocking::DisableTaskWindows(nullptr);
    m_hasDisabledList = !m_disabled.empty();
    qvblocking::InstallBlockingHooks();
    hide();
    m_timerId = startTimer(1000);
}

TfrmLengthyHint::~TfrmLengthyHint()
{
    qvblocking::RemoveBlockingHooks();
    qvblocking::EnableTaskWindows(m_disabled);
    if (m_timerId != 0)
        killTimer(m_timerId);
}

void TfrmLengthyHint::UpdateLabel()
{
    lblHint->setText(
        QStringLiteral("%1(%2)").arg(m_text, TqvElapsedTimer::SecondsToText(m_elapsed.ElapsedMs() / 1000)));
}

void TfrmLengthyHint::SetHintText(const QString &text)
{
    qvblocking::InstallBlockingHooks();
    if (!m_hasDisabledList) {
        m_disabled = qvblocking::DisableTaskWindows(nullptr);
        m_hasDisabledList = !m_disabled.empty();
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

namespace {
bool OnMainThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}
} // namespace

TqvLengthyHintThread::TqvLengthyHintThread(QWidget *form) : m_owner(form ? form : qvblocking::MainForm()) {}

TqvLengthyHintThread::~TqvLengthyHintThread()
{
    if (!QCoreApplication::instance()) {
        delete m_window.data();
        return;
    }
    auto destroy = [this] { delete m_window.data(); };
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
    if (!m_window)
        m_window = new TfrmLengthyHint(m_owner);
    m_window->SetHintText(GetText());
    m_window->show();
    m_window->raise();
    m_window->repaint();
}
