/*
 * Lays out, draws and shows HTML hint windows: a body with an optional tail that points at a
 * screen point. LayoutHint measures the text, has PlaceHint choose the side and CreateHintRegion
 * build the outline, and keeps the result with a rendered background in m_layout; painting only
 * reads it, so a layout must come before showing. TqvManualHintWnd shows hints on request after a
 * timer tick, while an application-wide event filter replaces Qt's tool tips. InitializeHintUnit
 * creates the filter and the balloon manager once a QApplication exists, and FinalizeHintUnit
 * removes them.
 */
#include "ui/html/Uqvhintwindow.h"
#include "ui/Uqvcombobox.h"
#include "ui/Uqvelidedlabel.h"
#include "ui/html/UqvBalloonHintMgr.h"
#include "ui/html/UqvHtmlEscape.h"

#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>
#include <cmath>

QString TqvElapsedTimer::SecondsToText(qint64 seconds)
{
    // Negative times read as 00:00:00. Hours do not wrap at a day: 3725 gives 01:02:05 and 360000
    // gives 100:00:00.
    if (seconds < 0)
        seconds = 0;
    return QString::asprintf("%02llu:%02d:%02d", static_cast<unsigned long long>(seconds / 3600),
                             int((seconds / 60) % 60), int(seconds % 60));
}

namespace {

// Size settings of the three shapes.
constexpr int kShapes[3][9] = {
    {0, 0, 10, 10, 0, 0, 0, 0, 0},
    {16, 16, 10, 10, 12, 16, 16, 0, 0},
    {16, 16, 10, 10, 0, 0, 0, 0, 0},
};

// The window edge that carries the tail: with TopEdge the window hangs below the point, with
// LeftEdge it stands to the right of it.
enum Edge { TopEdge, BottomEdge, LeftEdge, RightEdge };

// Direction codes come in blocks of 16, one for each edge. The remainder, read by Variant, tells
// where along the edge the tail sits, so 33 is the left edge with the tail near its lower end.
Edge EdgeOf(int direction)
{
    if (direction < 16)
        return TopEdge;
    if (direction < 32)
        return BottomEdge;
    if (direction < 48)
        return LeftEdge;
    return RightEdge;
}

int Variant(int direction)
{
    return direction % 16;
} // 0 start, 1 end, 2 centre

QRect VirtualScreen()
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return screen->virtualGeometry();
    return QRect(0, 0, 1024, 768);
}

// A 32-bit picture for the window's drawing, at the resolution of the screen.
QImage WindowImage(QSize size, const QWidget *w)
{
    QImage img(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    const int dpi = w->logicalDpiY() > 0 ? w->logicalDpiY() : 96;
    // Dots per inch to dots per metre: 96 / 0.0254 rounds to 3780. Text sized in points then comes
    // out as large in the picture as on the window.
    const int dpm = int(std::lround(dpi / 0.0254));
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    img.fill(Qt::transparent);
    return img;
}

} // namespace

// --- TqvHintWindow -------------------------------------------------------------------------------

TqvHintWindow::TqvHintWindow(QWidget *owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                         Qt::WindowTransparentForInput),
      m_drawer(std::make_unique<TqvHtmlDrawer>())
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // A hint opening under the cursor must not take the mouse, or the widget below would get a
    // Leave event and the application filter would hide the hint again.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    setFont(QFont(QStringLiteral("Arial"), 9));
    SetShapeStyle(1);
    m_drawer->SetNotifyWindow(this, WM_QV_HINTLINK, 0);
    m_drawer->SetMaxWidth(0);
}

TqvHintWindow::~TqvHintWindow() = default;

// Entries 0 and 1 are the corner diameters, 2 and 3 the text margins, 4 the width of the tail at
// its base, 5 its length and 6 its distance from the body's corner. Style 1 is rounded with a
// tail, 2 rounded without one, any other number square without one.
void TqvHintWindow::SetShapeStyle(int shape)
{
    const int s = (shape == 1 || shape == 2) ? shape : 0;
    for (int i = 0; i < 9; ++i)
        m_sizes[size_t(i)] = kShapes[s][i];
}

void TqvHintWindow::SetSize(int index, int value)
{
    if (index >= 0 && index < 9)
        m_sizes[size_t(index)] = std::clamp(value, 0, 1000);
}

void TqvHintWindow::SetDirection(int direction)
{
    // Only a wish: PlaceHint turns an unknown code into 16, may pick another side to fit the
    // screen, and records the outcome in m_layout.direction.
    m_direction = direction;
}

void TqvHintWindow::SetEffect(int effect, int noise)
{
    // LayoutHint renders the effect, the noise and the three colours into the stored body, so a
    // change shows only after the next layout.
    m_effect = effect;
    m_noise = noise;
}

void TqvHintWindow::SetColors(TColorRef begin, TColorRef middle, TColorRef end)
{
    m_begin = begin;
    m_middle = middle;
    m_end = end;
}

void TqvHintWindow::SetBorder(TColorRef color, int width, int height)
{
    m_hasBorder = false;
    // A zero in either size switches the frame off. DrawHint draws the frame at each paint, so no
    // new layout is needed.
    if (width != 0 && height != 0) {
        m_hasBorder = true;
        m_borderColor = color;
        m_borderWidth = std::clamp(width, 0, 100);
        m_borderHeight = std::clamp(height, 0, 100);
    }
}

void TqvHintWindow::SetShadow(int offsetX, int offsetY, int darkness, bool soft, int blurWidth, int blurHeight)
{
    // The offsets also enlarge the window in LayoutHint, so a change needs a new layout to get its
    // room.
    m_shadowX = std::clamp(offsetX, 0, 100);
    m_shadowY = std::clamp(offsetY, 0, 100);
    m_shadowDarkness = std::clamp(darkness, 0, 100);
    m_shadowSoft = soft;
    m_blurW = std::clamp(blurWidth, 0, 255);
    m_blurH = std::clamp(blurHeight, 0, 255);
}

QRect TqvHintWindow::CalcHintRect(int maxWidth, const QString &text, void *data)
{
    Q_UNUSED(maxWidth);
    Q_UNUSED(data);
    return CalcHintRectAt(QCursor::pos(), text);
}

QRect TqvHintWindow::CalcHintRectAt(QPoint anchor, const QString &text)
{
    // LayoutHint falls back on the title when it is given an empty text.
    setWindowTitle(text);
    LayoutHint(anchor.x(), anchor.y(), text);
    return QRect(QPoint(0, 0), m_layout.windowRect.size());
}

void TqvHintWindow::ActivateHint(const QRect &rect, const QString &text)
{
    Q_UNUSED(rect);
    Q_UNUSED(text);
    // Calls within 250 ms of the last accepted one are dropped, and a dropped call does not
    // restart the wait.
    if (m_throttle.ElapsedMs() < 250)
        return;
    m_throttle.Restart();
    // Position and size come from the stored layout, not from the rectangle passed in, so
    // CalcHintRect or CalcHintRectAt must have run first.
    setGeometry(QRect(m_layout.screenRect.topLeft(), m_layout.windowRect.size()));
    show();
    raise();
    update();
}

void TqvHintWindow::ActivateHintData(const QRect &rect, const QString &text, void *data)
{
    Q_UNUSED(data);
    ActivateHint(rect, text);
}

void TqvHintWindow::DoTimer(int id)
{
    Q_UNUSED(id);
}

void TqvHintWindow::timerEvent(QTimerEvent *event)
{
    DoTimer(event->timerId());
    QWidget::timerEvent(event);
}

// Chooses the side that fits the screen and finds the tip inside the window, whose full size goes
// out through W and H. Take x 1900, y 40, a window of 300 by 100, a tail offset of 16 and a screen
// 1920 wide starting at 0, 0. Direction 16 becomes 17, as 1900 + 300 - 16 passes 1920, and then 1,
// as 40 - 100 lies above the screen. The tip is (284, 0) and the window spans 1616 to 1916.
void TqvHintWindow::PlaceHint(int direction, int x, int y, int &W, int &H)
{
    const int tail = m_sizes[5];
    const int m = m_sizes[6];
    W = m_layout.bodyRect.width();
    H = m_layout.bodyRect.height();
    // The fits below swap an edge only for its opposite, so the tail stays on the same axis.
    if (direction >= 32)
        W += tail;
    else
        H += tail;
    const QRect screen = VirtualScreen();
    const int sLeft = screen.left(), sTop = screen.top();
    const int sRight = screen.left() + screen.width(), sBottom = screen.top() + screen.height();

    int d = direction;
    switch (d) {
    case 0:
    case 16:
    case 1:
    case 17:
    case 2:
    case 18:
    case 32:
    case 33:
    case 34:
    case 48:
    case 49:
    case 50:
        break;
    default:
        d = 16;
        break;
    }
    const int base = d & ~15; // 0, 16, 32 or 48
    // 1. Horizontal fit.
    if (base == 0 || base == 16) {
        // Variant 0 spreads the window to the right of the point, variant 1 to the left. When
        // neither has room the centred form is taken, because step 3 can shift it.
        switch (Variant(d)) {
        case 0:
            if (x + W - m > sRight)
                d = base + ((x + m - W < sLeft) ? 2 : 1);
            break;
        case 1:
            if (x + m - W < sLeft)
                d = base + ((x + W - m > sRight) ? 2 : 0);
            break;
        default:
            // A point closer to the screen's side than the tail offset takes the corner on that
            // side: x 10 with an offset of 16 gives variant 0.
            if (m >= x - sLeft)
                d = base + 0;
            else if (m >= sRight - x)
                d = base + 1;
            break;
        }
    } else if (base == 32) {
        if (x + W > sRight)
            d += 16;
    } else if (x - W < sLeft) {
        d -= 16;
    }
    // 2. Vertical fit.
    const int base2 = d & ~15;
    if (base2 == 0) {
        if (y + H > sBottom)
            d += 16;
    } else if (base2 == 16) {
        if (y - H < sTop)
            d -= 16;
    } else {
        switch (Variant(d)) {
        case 0:
            if (y + H - m > sBottom)
                d = base2 + ((y + m - H < sTop) ? 2 : 1);
            break;
        case 1:
            if (y + m - H < sTop)
                d = base2 + ((y + H - m > sBottom) ? 2 : 0);
            break;
        default:
            if (m >= y - sTop)
                d = base2 + 0;
            else if (m >= sBottom - y)
                d = base2 + 1;
            break;
        }
    }
    // 3. The tip.
    const Edge edge = EdgeOf(d);
    int tipX = 0, tipY = 0;
    if (edge == TopEdge || edge == BottomEdge) {
        tipY = edge == TopEdge ? 0 : H;
        switch (Variant(d)) {
        case 0:
            tipX = m;
            break;
        case 1:
            tipX = W - m;
            break;
        default: {
            // Moving the tip inside the window moves the window the other way. With x 1850 and W
            // 300 the window would reach 2000 on a screen 1920 wide, so the tip goes from 150 to
            // 230 and the window spans 1620 to 1920.
            tipX = W / 2;
            const bool passRight = x + W / 2 > sRight, passLeft = x - W / 2 < sLeft;
            if (passRight && !passLeft)
                tipX += x + W / 2 - sRight;
            else if (passLeft && !passRight)
                tipX += x - W / 2 - sLeft;
            break;
        }
        }
        // 4. Clamp.
        if (Variant(d) == 1) {
            if (x + W - tipX > sRight)
                tipX = x + W - sRight;
        } else if (x - tipX < sLeft) {
            // For x 5 and a tip at 16 the window would start at -11; a tip at 5 starts it at 0.
            tipX = x - sLeft;
        }
    } else {
        tipX = edge == LeftEdge ? 0 : W;
        switch (Variant(d)) {
        case 0:
            tipY = m;
            break;
        case 1:
            tipY = H - m;
            break;
        default: {
            tipY = H / 2;
            const bool passBottom = y + H / 2 > sBottom, passTop = y - H / 2 < sTop;
            if (passBottom && !passTop)
                tipY += y + H / 2 - sBottom;
            else if (passTop && !passBottom)
                tipY += y - H / 2 - sTop;
            break;
        }
        }
        if (Variant(d) == 1) {
            if (y + H - tipY > sBottom)
                tipY = y + H - sBottom;
        } else if (y - tipY < sTop) {
            tipY = y - sTop;
        }
    }
    // 5. Text and body move away from a tail on the top or left edge.
    if (edge == TopEdge) {
        m_layout.textRect.translate(0, tail);
        m_layout.bodyRect.translate(0, tail);
    } else if (edge == LeftEdge) {
        m_layout.textRect.translate(tail, 0);
        m_layout.bodyRect.translate(tail, 0);
    }
    // CreateHintRegion and LayoutHint read the final side and tip from here, not from m_direction.
    m_layout.direction = d;
    m_layout.tip = QPoint(tipX, tipY);
}

QPainterPath TqvHintWindow::CreateHintRegion(int W, int H) const
{
    const int tail = m_sizes[5], baseWidth = m_sizes[4], m = m_sizes[6];
    const int d = m_layout.direction;
    const Edge edge = EdgeOf(d);
    int left = 0, top = 0, right = W, bottom = H;
    switch (edge) {
    case TopEdge:
        top += tail;
        break;
    case BottomEdge:
        bottom -= tail;
        break;
    case LeftEdge:
        left += tail;
        break;
    case RightEdge:
        right -= tail;
        break;
    }
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    // Qt takes radii, so the stored diameters are halved: 16 gives a radius of 8.
    path.addRoundedRect(QRectF(left, top, right + 1 - left, bottom + 1 - top), m_sizes[0] / 2.0, m_sizes[1] / 2.0);
    if (tail != 0 && baseWidth != 0) {
        QPointF a, b;
        const QPoint tip = m_layout.tip;
        if (edge == TopEdge || edge == BottomEdge) {
            const int y = edge == TopEdge ? top : bottom;
            int from;
            switch (Variant(d)) {
            case 0:
                from = left + m;
                a = QPointF(from, y);
                b = QPointF(from + baseWidth, y);
                break;
            case 1:
                // The base is measured back from the far corner: right 300, offset 16 and base 12
                // give 284 to 272.
                from = right - m;
                a = QPointF(from, y);
                b = QPointF(from - baseWidth, y);
                break;
            default:
                // Centred on the tip, not on the body, so the tail stays upright when the tip was
                // shifted to keep the window on the screen.
                from = tip.x() - baseWidth / 2;
                a = QPointF(from, y);
                b = QPointF(from + baseWidth, y);
                break;
            }
        } else {
            const int x = edge == LeftEdge ? left : right;
            int from;
            switch (Variant(d)) {
            case 0:
                from = top + m;
                a = QPointF(x, from);
                b = QPointF(x, from + baseWidth);
                break;
            case 1:
                from = bottom - m;
                a = QPointF(x, from);
                b = QPointF(x, from - baseWidth);
                break;
            default:
                from = tip.y() - baseWidth / 2;
                a = QPointF(x, from);
                b = QPointF(x, from + baseWidth);
                break;
            }
        }
        QPolygonF triangle;
        triangle << QPointF(tip) << a << b;
        QPainterPath tailPath;
        tailPath.addPolygon(triangle);
        tailPath.closeSubpath();
        // Merged into one outline, so that the frame does not run across the root of the tail.
        path = path.united(tailPath);
    }
    return path;
}

void TqvHintWindow::LayoutHint(int x, int y, const QString &text)
{
    const QString shown = text.isEmpty() ? windowTitle() : text;
    const QSize size = m_drawer->MeasureHtml(this, shown);
    const int mx = m_sizes[2], my = m_sizes[3];
    m_layout = TLayout();
    m_layout.textRect = QRect(mx, my, size.width(), size.height());
    // The body never grows past the screen: a larger hint could not be seen whole, and its pictures
    // would take memory in proportion to whatever size a malformed text asks for. The text is still
    // drawn at its measured size; the body cuts it off.
    const QRect screen = VirtualScreen();
    m_layout.bodyRect = QRect(0, 0, std::min(size.width() + 2 * mx, std::max(screen.width(), 64)),
                              std::min(size.height() + 2 * my, std::max(screen.height(), 64)));
    int W = 0, H = 0;
    // The order matters: PlaceHint needs the body's size and settles the direction and tip that
    // CreateHintRegion builds on. A text of 200 by 40 with margins of 10 makes a body of 220 by
    // 60, and a tail of 16 at the bottom makes the window 220 by 76.
    PlaceHint(m_direction, x, y, W, H);
    m_layout.region = CreateHintRegion(W, H);

    // The body: the effect fill, and the tail striped with the body's edge next to it.
    QImage body = WindowImage(QSize(W, H), this);
    {
        QPainter p(&body);
        const QRect b = m_layout.bodyRect;
        TqvGdiDraw &draw = m_drawer->GetGdiDraw();
        draw.FillRectEffect(p, m_effect, b, m_begin, m_middle, m_end, std::uint8_t(m_noise), 5, eeVisible);
        // A separate copy, so the lines are read from finished pixels while the painter writes to
        // the same picture.
        const QImage snapshot = body.copy();
        const int right = b.x() + b.width(), bottom = b.y() + b.height();
        // A one-pixel line from just inside the body's edge, repeated over the strip up to the window edge.
        auto stripe = [&](const QRect &area, const QImage &line) {
            draw.TileBitmap(p, area.x(), area.y(), area.width(), area.height(), line, 0, 0, line.width(),
                            line.height());
        };
        switch (EdgeOf(m_layout.direction)) {
        case TopEdge:
            stripe(QRect(0, 0, W, b.y()), snapshot.copy(0, b.y() + 1, W, 1));
            break;
        case BottomEdge:
            stripe(QRect(0, bottom, W, H - bottom), snapshot.copy(0, bottom - 1, W, 1));
            break;
        case LeftEdge:
            stripe(QRect(0, 0, b.x(), H), snapshot.copy(b.x() + 1, 0, 1, H));
            break;
        case RightEdge:
            stripe(QRect(right, 0, W - right, H), snapshot.copy(right - 1, 0, 1, H));
            break;
        }
    }
    m_layout.body = body;
    // The origin is the requested point less the tip's place in the window, which puts the tip
    // exactly on the point. The shadow adds room only on the right and below, so it does not move
    // the origin.
    m_layout.screenRect = QRect(x - m_layout.tip.x(), y - m_layout.tip.y(), W, H);
    m_layout.windowRect = QRect(0, 0, W + m_shadowX, H + m_shadowY);
}

void TqvHintWindow::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter p(this);
    DrawHint(p);
}

void TqvHintWindow::DrawHint(QPainter &painter)
{
    const TLayout &L = m_layout;
    if (L.body.isNull())
        return;
    const QSize full = L.windowRect.size();
    const QSize bodySize = L.body.size();
    // The body with the text and the frame.
    QImage text = L.body.copy();
    {
        QPainter p(&text);
        // Text and frame go on a copy, so the stored body can serve the next paint unmarked.
        m_drawer->DrawHtml(&p, L.textRect);
        if (m_hasBorder) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setClipPath(L.region);
            // The clip cuts off the outer half of the line, hence the doubling: a frame of 1 is
            // drawn with a pen of 2.
            p.setPen(QPen(RefToQColor(m_borderColor), 2 * std::max(m_borderWidth, m_borderHeight)));
            p.setBrush(Qt::NoBrush);
            p.drawPath(L.region);
        }
    }
    // The window's own picture: shadow, then the body blended over it.
    QImage out = WindowImage(full, this);
    {
        QPainter p(&out);
        if (m_shadowX != 0 || m_shadowY != 0) {
            const int c = int(std::lround(255.0 * (100 - m_shadowDarkness) / 100.0));
            // The shadow fades with the window. Darkness 40 gives c 153; at transparency 0 the
            // mask gets 255 - 153 = 102, at transparency 50 g is 204 and the mask gets 51.
            const int g = m_transparency * (255 - c) / 100 + c;
            QImage mask(bodySize, QImage::Format_Alpha8);
            mask.fill(0);
            {
                QPainter mp(&mask);
                mp.setRenderHint(QPainter::Antialiasing);
                mp.fillPath(L.region, QColor(0, 0, 0, 255 - g));
            }
            if (m_shadowSoft)
                mask = TqvGdiDraw::BlurAlpha(mask, m_blurW, m_blurH);
            QImage shadow(bodySize, QImage::Format_ARGB32);
            shadow.fill(Qt::black);
            shadow.setAlphaChannel(mask);
            p.drawImage(m_shadowX, m_shadowY, shadow);
        }
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity((100 - m_transparency) / 100.0);
        p.setPen(Qt::NoPen);
        // Filling the outline with the picture as a brush gives it smooth edges, and the brush
        // starts at 0, 0, so picture and region line up.
        p.setBrush(QBrush(text));
        p.drawPath(L.region);
    }
    // Replaces the window's pixels, alpha included; normal blending would let earlier content show
    // through the transparent parts.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, out);
}

// --- TqvManualHintWnd ----------------------------------------------------------------------------

TqvManualHintWnd::TqvManualHintWnd(QWidget *owner) : TqvHintWindow(owner)
{
    SetShapeStyle(0);
}

TqvManualHintWnd::~TqvManualHintWnd()
{
    StopTimer();
}

void TqvManualHintWnd::ShowHint(const QString &text, int x, int y)
{
    if (QThread::currentThread() != thread()) {
        // The window and its timer belong to their own thread: a call from elsewhere is queued there.
        QMetaObject::invokeMethod(
            this, [this, text, x, y] { ShowHint(text, x, y); }, Qt::QueuedConnection);
        return;
    }
    // A later call before the tick only replaces the waiting text and point. The running timer is
    // not restarted, so steady calls cannot keep putting the hint off.
    m_pendingText = text;
    m_pendingPoint = QPoint(x, y);
    if (m_timerId == 0)
        m_timerId = startTimer(250);
}

void TqvManualHintWnd::StopTimer()
{
    if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
}

void TqvManualHintWnd::HideHint()
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this] { HideHint(); }, Qt::QueuedConnection);
        return;
    }
    // Without this a hint still waiting would appear at the next tick.
    StopTimer();
    HideWindow();
}

void TqvManualHintWnd::DoTimer(int id)
{
    if (id == 0 || id != m_timerId)
        return;
    // The timer repeats: one tick shows the hint, and a following one finds it visible at the
    // wanted point and ends the timer.
    if (isVisible() && m_shownAt == m_pendingPoint)
        StopTimer();
    else
        ShowAt(m_pendingText, m_pendingPoint.x(), m_pendingPoint.y());
}

void TqvManualHintWnd::ShowAt(const QString &text, int x, int y)
{
    // Hidden first, so that the old picture is not seen at the new place or size. The 250 ms limit
    // of ActivateHint does not apply on this path.
    HideWindow();
    LayoutHint(x, y, text);
    setGeometry(QRect(Layout().screenRect.topLeft(), Layout().windowRect.size()));
    show();
    raise();
    update();
    m_shownAt = QPoint(x, y);
}

void TqvManualHintWnd::HideWindow()
{
    if (isVisible())
        hide();
    update();
}

// --- the unit's start-up: application hints and the balloon manager --------------------------------

TqvBalloonHintMgrRef g_BalloonHintMgr;

namespace {

// Shows the tool-tip text of every widget in the application hint window in place of Qt's tool tip,
// and hides it when the mouse leaves the widget, clicks, types or scrolls.
class TqvAppHintFilter : public QObject {
public:
    TqvAppHintFilter() : m_window(std::make_unique<TqvHintWindow>())
    {
        m_hideTimer.setSingleShot(true);
        QObject::connect(&m_hideTimer, &QTimer::timeout, [this] { Hide(); });
    }
    TqvHintWindow *Window() const { return m_window.get(); }

protected:
    // Installed on the application, so it receives events meant for other objects and has to check
    // which one is concerned. Returning true for a tool tip keeps Qt from showing its own; the
    // other events are only watched and go on.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ToolTip: {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (!widget || widget == m_window.get())
                return false;
            auto *help = static_cast<QHelpEvent *>(event);
            QString tip = widget->toolTip();
            // A combo box's or a label's text shown cut (a long name) is told whole, before its own tip.
            QString full = qvcombo::ComboBoxFullText(widget, help->pos());
            if (full.isEmpty())
                full = qvlabel::ElidedLabelFullText(widget);
            if (!full.isEmpty())
                tip = HtmlEscape(full) + (tip.isEmpty() ? QString() : QStringLiteral("<br>") + tip);
            if (tip.isEmpty())
                return false;
            // The same tip is already up: claim the event, but neither lay out again nor extend
            // its time.
            if (m_window->isVisible() && m_widget == widget && m_tip == tip)
                return true;
            const QRect rect = m_window->CalcHintRectAt(help->globalPos(), tip);
            m_window->ActivateHint(rect, tip);
            m_widget = widget;
            m_tip = tip;
            // A duration of zero or less, such as Qt's default of -1, means ten seconds here.
            m_hideTimer.start(widget->toolTipDuration() > 0 ? widget->toolTipDuration() : 10000);
            return true;
        }
        case QEvent::Leave:
            if (watched == m_widget)
                Hide();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::Wheel:
        case QEvent::ApplicationDeactivate:
            if (m_window->isVisible())
                Hide();
            break;
        case QEvent::Hide:
        case QEvent::Destroy:
            if (watched == m_widget)
                Hide();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void Hide()
    {
        m_hideTimer.stop();
        m_window->hide();
        m_widget = nullptr;
        m_tip.clear();
    }

    std::unique_ptr<TqvHintWindow> m_window;
    QPointer<QWidget> m_widget;
    QString m_tip;
    QTimer m_hideTimer;
};

bool g_unitStarted = false;
TqvAppHintFilter *g_appHints = nullptr;
TqvBalloonHintMgr *g_balloonMgr = nullptr;

// Runs while the application object is being constructed, when no widget may be made yet: the
// start-up proper follows as the first thing the event loop does.
void StartHintUnit()
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { InitializeHintUnit(); }, Qt::QueuedConnection);
}

} // namespace

TqvBalloonHintMgrRef::operator bool() const
{
    return g_balloonMgr != nullptr;
}

TqvBalloonHintMgr *TqvBalloonHintMgrRef::get() const
{
    // An early user need not wait for the queued start. Without a QApplication the start does
    // nothing and null is returned.
    if (!g_balloonMgr)
        InitializeHintUnit();
    return g_balloonMgr;
}

void InitializeHintUnit()
{
    if (g_unitStarted)
        return;
    // Widgets need a QApplication. The flag is still false here, so a later call can succeed.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // Set before the objects are made, so a nested call returns at once instead of making a second
    // set.
    g_unitStarted = true;
    g_balloonMgr = new TqvBalloonHintMgr();
    g_appHints = new TqvAppHintFilter();
    qApp->installEventFilter(g_appHints);
    qvcombo::InstallComboBoxRule();
    // Qt runs this while the application object is being destroyed, so the hint window does not
    // outlive it.
    qAddPostRoutine(FinalizeHintUnit);
}

void FinalizeHintUnit()
{
    if (!g_unitStarted)
        return;
    // Lets a call by hand be followed by the one from the post routine, which then does nothing.
    g_unitStarted = false;
    if (g_appHints) {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(g_appHints);
        delete g_appHints;
        g_appHints = nullptr;
    }
    delete g_balloonMgr;
    g_balloonMgr = nullptr;
}

TqvHintWindow *ApplicationHintWindow()
{
    return g_appHints ? g_appHints->Window() : nullptr;
}

Q_COREAPP_STARTUP_FUNCTION(StartHintUnit)
