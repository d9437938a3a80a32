/*
 * Shows time-stamped notices that slide in at the screen's bottom right corner and close by
 * themselves. A request from any thread is queued to the application object, whose thread then
 * builds the window and starts the slide. The hide timer is only prepared at construction; it
 * starts when the slide ends, and its timeout closes and thereby deletes the window. The source of
 * the time stamp is shared by all threads and guarded by a mutex.
 */
#include "ui/Ufrmtraypopupwindow.h"

#include "platform/UqvClock.h"
#include "ui/Uqvcontrolsfunc.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>
#include <QWindow>
#include <mutex>

namespace {
std::mutex g_clockMutex;
std::function<QDateTime()> g_clock;

QDateTime PopupNow()
{
    // The clock runs outside the lock: it may read the server's time.
    std::function<QDateTime()> clock;
    {
        std::lock_guard<std::mutex> lock(g_clockMutex);
        clock = g_clock;
    }
    return clock ? clock() : qvclock::Now();
}

// The cross is drawn in code, so no picture file is needed. The lines end 2 pixels from the edge,
// which leaves room for the round caps of the 2-pixel pen.
QImage CloseGlyph()
{
    QImage img(11, 11, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(2, 2), QPointF(9, 9));
    p.drawLine(QPointF(9, 2), QPointF(2, 9));
    return img;
}
} // namespace

// Replaces the clock for notices built from now on; an empty function brings back qvclock::Now.
void SetTrayPopupClock(std::function<QDateTime()> clock)
{
    std::lock_guard<std::mutex> lock(g_clockMutex);
    g_clock = std::move(clock);
}

TfrmTrayPopupWindow::TfrmTrayPopupWindow(QWidget *owner, const QString &title, const QString &text, int displayMs)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_draw(std::make_unique<TqvGdiDraw>())
{
    setObjectName(QStringLiteral("frmTrayPopupWindow"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing deletes the window, so it must be created with new and its pointer must not be used
    // after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(13);
    setFont(font);
    resize(279, 179); // client 277 x 177 inside a one-pixel border

    m_timerHide = new QTimer(this);
    m_timerHide->setObjectName(QStringLiteral("TimerHide"));
    m_timerHide->setSingleShot(true);
    // Only the interval is set here; SlideUp starts the timer, so the display time does not
    // include the slide.
    m_timerHide->setInterval(displayMs);
    connect(m_timerHide, &QTimer::timeout, this, &QWidget::close);

    auto *layout = new QVBoxLayout(this);
    // The one-pixel margin keeps the children off the border that DrawFrame paints.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    m_panelTitle = new TGradientPanel(this);
    m_panelTitle->setObjectName(QStringLiteral("PanelTitle"));
    m_panelTitle->setFixedHeight(25);
    m_panelTitle->SetParentBackground(false);
    m_panelTitle->SetBevelOuter(bvNone);
    m_panelTitle->SetAlignment(Qt::AlignLeft);
    m_panelTitle->SetqvGradientStartColor(clHotLight);
    m_panelTitle->SetqvGradientEndColor(clInactiveCaption);
    QFont titleFont(QStringLiteral("宋体"));
    titleFont.setPixelSize(13);
    titleFont.setBold(true);
    m_panelTitle->SetFont(TqvFont(titleFont, static_cast<TColor>(0xD4D4D4)));
    m_panelTitle->SetCaption(title.isEmpty() ? QStringLiteral("消息窗口提示") : title);
    // Mouse presses on the title go to the panel, not to this window, so the filter is needed to
    // see them for dragging.
    m_panelTitle->installEventFilter(this);
    layout->addWidget(m_panelTitle);

    m_closeButton = new TQvSpeedButton(m_panelTitle);
    m_closeButton->setObjectName(QStringLiteral("SpeedBtnClose"));
    // The title strip is 277 x 25, so the 17-pixel button ends at 272, 5 pixels from the right
    // edge, with 4 pixels free above and below.
    m_closeButton->setGeometry(255, 4, 17, 17);
    m_closeButton->SetFlat(true);
    m_closeButton->SetGlyph(CloseGlyph());
    m_closeButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(m_closeButton, &QToolButton::clicked, this, [this] { SpeedBtnCloseClick(); });

    m_richEdit = new QTextEdit(this);
    m_richEdit->setObjectName(QStringLiteral("RichEdit1"));
    m_richEdit->setReadOnly(true);
    m_richEdit->setFrameShape(QFrame::NoFrame);
    m_richEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette pal = m_richEdit->palette();
    pal.setColor(QPalette::Base, ColorToQColor(clMoneyGreen));
    pal.setColor(QPalette::Text, ColorToQColor(clNavy));
    m_richEdit->setPalette(pal);
    m_richEdit->setFont(font);
    layout->addWidget(m_richEdit);

    m_richEdit->clear();
    const TColor lineColor = static_cast<TColor>(0x800000);
    // The stamp is the time at which the window is built, which for a queued notice can be later
    // than the request.
    AddRichEditLine(m_richEdit, QStringLiteral("[%1]").arg(PopupNow().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))),
                    lineColor, 100);
    AddRichEditLine(m_richEdit, text, lineColor, 100);
}

TfrmTrayPopupWindow::~TfrmTrayPopupWindow() = default;

// Disabling the button and stopping the timer first keeps a second click or a timeout from closing
// the window again. The deletion set off by close() waits for the event loop, so the button still
// exists while its click handler returns.
void TfrmTrayPopupWindow::SpeedBtnCloseClick()
{
    m_closeButton->setEnabled(false);
    m_timerHide->stop();
    close();
}

void TfrmTrayPopupWindow::DrawFrame(QPainter &painter)
{
    QRect r = rect();
    Frame3D(painter, r, clBtnFace, clBtnShadow, 1);
}

void TfrmTrayPopupWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    DrawFrame(p);
}

bool TfrmTrayPopupWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_panelTitle && event->type() == QEvent::MouseButtonPress) {
        // The title strip drags the window.
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && windowHandle())
            windowHandle()->startSystemMove();
    }
    return QWidget::eventFilter(watched, event);
}

// Places the window just below the work area, shows it there and moves it up by its own height.
// For a work area of 1920 x 1040 at the origin and a 279 x 179 window, x is 1641 and y runs from
// 1040 to 861.
void SlideUp(QWidget *window, int ms)
{
    auto *popup = qobject_cast<TfrmTrayPopupWindow *>(window);
    if (!popup)
        return;
    // Neither the button nor the timer can close the window during the slide; finish turns both on
    // again.
    popup->SpeedBtnClose()->setEnabled(false);
    popup->TimerHide()->stop();
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect wa = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    // Uses x() + width() because QRect::right() is one pixel less.
    const int left = wa.x() + wa.width() - popup->width();
    const QPoint from(left, wa.y() + wa.height());
    const QPoint to(left, wa.y() + wa.height() - popup->height());
    popup->move(from);
    auto finish = [popup] {
        popup->SpeedBtnClose()->setEnabled(true);
        popup->TimerHide()->start();
        popup->setVisible(true);
    };
    popup->show();
    if (ms > 0) {
        // The animation is a child of the popup and the popup is the context of finish, so if the
        // window is deleted early the slide ends with it and finish is not called.
        auto *slide = new QPropertyAnimation(popup, "pos", popup);
        slide->setDuration(ms);
        slide->setStartValue(from);
        slide->setEndValue(to);
        QObject::connect(slide, &QPropertyAnimation::finished, popup, finish);
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        // With a duration of zero or less the window jumps to its place and the display time
        // starts at once.
        popup->move(to);
        finish();
    }
    if (QThread::currentThread() == qApp->thread())
        QCoreApplication::processEvents();
}

TfrmTrayPopupWindow *ShowTrayPopupWindow(const QString &title, const QString &text, int displayMs)
{
    auto *window = new TfrmTrayPopupWindow(nullptr, title, text, displayMs);
    // It has no owner and goes when its time is up; a program that ends before that takes it along.
    if (QCoreApplication *app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, window, [window] { delete window; });
    SlideUp(window, 200);
    return window;
}

void ShowTrayPopup(const QString &title, const QString &text, int displayMs)
{
    QCoreApplication *app = QCoreApplication::instance();
    // Without an application object there is no event queue to post to, and the notice is dropped.
    if (!app)
        return;
    // The strings are captured by value because the caller's may be gone when the lambda runs.
    QMetaObject::invokeMethod(
        app, [title, text, displayMs] { ShowTrayPopupWindow(title, text, displayMs); }, Qt::QueuedConnection);
}
