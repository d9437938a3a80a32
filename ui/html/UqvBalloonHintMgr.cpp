/*
 * Shows a small window with an icon, title and text whose tail points at a screen point, and takes
 * it down again by timer or click. A request runs from ShowControlHint, which turns a widget into
 * a point, through ShowHintAt to ShowHint. Off the main thread the first two queue themselves
 * there and return before the balloon is up. ShowHint has Layout fix the rectangles for one side
 * of the point, and paintEvent later draws from those stored rectangles. A changed text or icon
 * index therefore needs another ShowHint to be laid out.
 */
#include "ui/html/UqvBalloonHintMgr.h"
#include "ui/UqvMainThread.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QThread>

namespace {
constexpr int kTailHeight = 14;
constexpr int kTailBase = 14;
constexpr int kTailInset = 18; // distance of the tail from the box's left edge
constexpr int kPadding = 8;
constexpr int kMaxTextWidth = 320;
constexpr int kRadius = 6;

} // namespace

// --- the balloon -------------------------------------------------------------------------------

TqvBalloonHint::TqvBalloonHint()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    // Lets the desktop show through around the rounded corners and beside the tail, where
    // paintEvent draws nothing.
    setAttribute(Qt::WA_TranslucentBackground);
    // Keeps the keyboard focus in the control that the user is about to correct.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QStringLiteral("BalloonHint"));
    m_hideTimer.setSingleShot(true);
    connect(&m_hideTimer, &QTimer::timeout, this, &TqvBalloonHint::HideHint);
}

TqvBalloonHint::~TqvBalloonHint() = default;

QSize TqvBalloonHint::Layout()
{
    QFont titleFont = font();
    titleFont.setBold(true);
    const QFontMetrics tfm(titleFont), fm(font());
    const bool hasIcon = ImageIndex >= 0 && ImageIndex < Images.size() && !Images[ImageIndex].isNull();
    const int iconSide = hasIcon ? 16 : 0;
    const int gap = hasIcon ? 6 : 0;
    QRect titleRect, textRect;
    if (!Title.isEmpty())
        titleRect = tfm.boundingRect(QRect(0, 0, kMaxTextWidth, 10000), Qt::TextWordWrap, Title);
    if (!Description.isEmpty())
        textRect = fm.boundingRect(QRect(0, 0, kMaxTextWidth, 10000), Qt::TextWordWrap, Description);
    const int headHeight = std::max(iconSide, titleRect.height());
    const int contentWidth = std::max(iconSide + gap + titleRect.width(), textRect.width());
    const int between = (!Title.isEmpty() || hasIcon) && !Description.isEmpty() ? 4 : 0;
    const int contentHeight = headHeight + between + textRect.height();
    // The minimum of 18 + 14 + 6 = 38 pixels leaves room for the tail and a rounded corner under a
    // very short text. It also keeps the lower bounds of the clamps in paintEvent below their
    // upper bounds, which std::clamp requires.
    const int boxW = std::max(contentWidth + 2 * kPadding, kTailInset + kTailBase + kRadius);
    const int boxH = contentHeight + 2 * kPadding;
    m_box = QRect(0, m_above ? 0 : kTailHeight, boxW, boxH);
    const QPoint origin = m_box.topLeft() + QPoint(kPadding, kPadding);
    // A part that is absent gets an invalid rectangle, which is how paintEvent knows to skip it.
    m_iconRect = hasIcon ? QRect(origin, QSize(iconSide, iconSide)) : QRect();
    m_titleRect =
        Title.isEmpty() ? QRect() : QRect(origin + QPoint(iconSide + gap, 0), QSize(titleRect.width(), headHeight));
    m_textRect = Description.isEmpty()
                     ? QRect()
                     : QRect(origin + QPoint(0, headHeight + between), QSize(contentWidth, textRect.height()));
    // A title of 60x16 over a text of 100x16 without an icon gives a box of 116x52 and a window of
    // 117x67. The height includes the tail on either side, so the size does not depend on m_above.
    return QSize(boxW + 1, boxH + kTailHeight + 1);
}

void TqvBalloonHint::ShowHint(QPoint point)
{
    m_tip = point;
    // Below the point when there is room, else above it; inside the screen horizontally.
    const QScreen *screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    m_above = false;
    QSize size = Layout();
    // In a work area 1040 high starting at 0, a window 67 high for y = 1000 would end at 1067, so
    // it goes above with its top at 933. When neither side has room it stays below.
    if (point.y() + size.height() > area.bottom() + 1 && point.y() - size.height() >= area.top()) {
        m_above = true;
        // The size stays the same, but the box and its contents must move to the top of the window
        // to free the bottom for the tail.
        size = Layout();
    }
    int left = point.x() - kTailInset;
    // The inner max keeps the bounds in order when the balloon is wider than the work area; it
    // then starts at the left edge.
    left = std::clamp(left, area.left(), std::max(area.left(), area.right() + 1 - size.width()));
    const int top = m_above ? point.y() - size.height() : point.y();
    setGeometry(QRect(QPoint(left, top), size));
    show();
    raise();
    // A balloon that is already visible with the same geometry would otherwise keep its old
    // picture.
    update();
    // Starting a running timer restarts it, so a second hint gets its full time. A HideAfter of
    // zero or less becomes 1 ms.
    m_hideTimer.start(std::max(HideAfter, 1));
}

void TqvBalloonHint::HideHint()
{
    m_hideTimer.stop();
    hide();
}

void TqvBalloonHint::mousePressEvent(QMouseEvent *event)
{
    Q_UNUSED(event);
    HideHint();
}

void TqvBalloonHint::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The tip comes from the stored screen point, so the tail still aims there after ShowHint has
    // pushed the window sideways.
    const QPoint tip = mapFromGlobal(m_tip);
    const int tipX = std::clamp(tip.x(), m_box.left() + kRadius, m_box.right() - kRadius);
    const int baseX = std::clamp(tipX + kTailBase / 3, m_box.left() + kRadius, m_box.right() - kRadius - kTailBase);
    QPainterPath path;
    // The half-pixel inset puts the one-pixel outline on pixel centres, which keeps it sharp.
    path.addRoundedRect(QRectF(m_box).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    if (Style == bhsBalloon) {
        QPolygonF tail;
        const qreal edge = m_above ? m_box.bottom() + 0.5 : m_box.top() + 0.5;
        const qreal tipY = m_above ? height() - 1 : 0;
        tail << QPointF(baseX, edge) << QPointF(tipX, tipY) << QPointF(baseX + kTailBase, edge);
        QPainterPath tailPath;
        tailPath.addPolygon(tail);
        tailPath.closeSubpath();
        path = path.united(tailPath);
    }
    const QPalette pal = palette();
    p.setPen(QPen(pal.color(QPalette::ToolTipText), 1));
    p.setBrush(pal.color(QPalette::ToolTipBase));
    p.drawPath(path);
    if (m_iconRect.isValid())
        Images[ImageIndex].paint(&p, m_iconRect);
    p.setPen(pal.color(QPalette::ToolTipText));
    if (m_titleRect.isValid()) {
        QFont titleFont = font();
        titleFont.setBold(true);
        p.setFont(titleFont);
        p.drawText(m_titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, Title);
    }
    if (m_textRect.isValid()) {
        p.setFont(font());
        p.drawText(m_textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, Description);
    }
}

// --- the manager -------------------------------------------------------------------------------

TqvBalloonHintMgr::TqvBalloonHintMgr() : m_balloon(std::make_unique<TqvBalloonHint>())
{
    m_balloon->Title = QStringLiteral("Hint");
    m_balloon->Delay = 500;
    m_balloon->Style = TqvBalloonHint::bhsBalloon;
    m_balloon->HideAfter = 3000;
}

TqvBalloonHintMgr::~TqvBalloonHintMgr() = default;

void TqvBalloonHintMgr::ShowHintAt(const QString &title, const QString &text, int x, int y)
{
    if (!OnMainThread()) {
        // A call from a worker thread is handed to the main thread, which owns the balloon.
        if (QCoreApplication::instance())
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [this, title, text, x, y] { ShowHintAt(title, text, x, y); },
                Qt::QueuedConnection);
        return;
    }
    QApplication::beep();
    m_balloon->Title = title;
    m_balloon->Description = text;
    m_balloon->ShowHint(QPoint(x, y));
}

void TqvBalloonHintMgr::ShowControlHint(QWidget *control, const QString &title, const QString &text)
{
    if (!OnMainThread()) {
        if (QCoreApplication::instance()) {
            const QPointer<QWidget> guarded(control);
            // A guarded pointer is null both for no control and for one destroyed while the call
            // was queued. This flag tells them apart: the first shows a centred hint, the second
            // drops it.
            const bool hadControl = control != nullptr;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [this, guarded, hadControl, title, text] {
                    if (!hadControl || guarded)
                        ShowControlHint(guarded.data(), title, text);
                },
                Qt::QueuedConnection);
        }
        return;
    }
    QPoint point;
    if (control) {
        point = control->mapToGlobal(QPoint(0, 0)) + QPoint(control->width() / 2, control->height() / 2);
    } else {
        const QScreen *screen = QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        point = QPoint(area.width() / 2, area.height() / 2);
    }
    ShowHintAt(title, text, point.x(), point.y());
}

void TqvBalloonHintMgr::SetImages(const QList<QIcon> &images)
{
    m_balloon->Images = images;
}

// The index is not checked here; Layout leaves the icon out when it is negative or beyond the
// list.
void TqvBalloonHintMgr::SetImageIndex(int index)
{
    m_balloon->ImageIndex = index;
}
