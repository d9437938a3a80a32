#pragma once
// The application hint window: every control hint of the program is a shaped, borderless, top-most
// window whose text is hint markup (UqvHtmlDrawer.h). TqvHintWindow lays a hint out (a body with
// rounded corners and a tail whose tip points at the anchor, an effect fill, a soft drop shadow) and
// shows it; TqvManualHintWnd is one that code shows and hides itself at a screen point.
//
// InitializeHintUnit() (run once when the QApplication starts, and callable again at no cost) builds the
// balloon-hint manager g_BalloonHintMgr and makes the hint window show the tool-tip text of every
// widget in place of Qt's own tool tip.
#include "ui/html/UqvHtmlDrawer.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainterPath>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <array>
#include <climits>
#include <memory>

// A stopwatch in milliseconds.
class TqvElapsedTimer {
public:
    TqvElapsedTimer() { m_timer.start(); }
    void Restart() { m_timer.restart(); }
    qint64 ElapsedMs() const { return m_timer.elapsed(); }
    // Seconds as "%02lu:%02d:%02d": hours (not wrapped at 24), minutes, seconds.
    static QString SecondsToText(qint64 seconds);

private:
    QElapsedTimer m_timer;
};

class TqvHintWindow : public QWidget {
    Q_OBJECT
public:
    // The message number the renderer would notify link clicks with.
    static constexpr int WM_QV_HINTLINK = 1125;

    explicit TqvHintWindow(QWidget *owner = nullptr);
    ~TqvHintWindow() override;

    // 0 plain rectangle, 1 balloon with tail, 2 rounded without tail; other values as 0.
    void SetShapeStyle(int shape);
    // Size setting 0-8 (corner ellipse width and height, text margins, tail base width, tail height,
    // tail distance from the end of its edge); other indexes are ignored.
    void SetSize(int index, int value);
    // Preferred tail direction: 0, 1, 2 tail on the top edge at the left, right or centre; 16, 17, 18
    // on the bottom edge; 32, 33, 34 on the left edge at the top, bottom or centre; 48, 49, 50 on the
    // right edge.
    void SetDirection(int direction);
    void SetEffect(int effect, int noise);
    void SetColors(TColorRef begin, TColorRef middle, TColorRef end);
    // A frame along the outline; stored only when width and height are both non-zero.
    void SetBorder(TColorRef color, int width, int height);
    void SetShadow(int offsetX, int offsetY, int darkness, bool soft, int blurWidth, int blurHeight);

    // Lays the text out at the mouse cursor and answers the window rectangle at (0, 0) (shadow
    // included); the maximum width is not used. The text also becomes the window title.
    virtual QRect CalcHintRect(int maxWidth, const QString &text, void *data = nullptr);
    // The same with an explicit anchor point (screen coordinates).
    QRect CalcHintRectAt(QPoint anchor, const QString &text);
    // Shows the window where the last layout placed it, unless the previous activation (or the
    // construction) was less than 250 ms ago. The rectangle is not used.
    virtual void ActivateHint(const QRect &rect, const QString &text);
    virtual void ActivateHintData(const QRect &rect, const QString &text, void *data);
    // Timer ticks of the window.
    virtual void DoTimer(int id);

    TqvHtmlDrawer &Drawer() { return *m_drawer; }

    // The layout of the hint being shown.
    struct TLayout {
        QRect textRect;   // where the markup is drawn
        QRect bodyRect;   // the text plus the margins
        QRect windowRect; // body and tail, plus the shadow offsets
        QRect screenRect; // the window on the screen, without the shadow growth
        int direction = 16;
        QPoint tip;          // the tail's tip in window coordinates
        QPainterPath region; // body and tail
        QImage body;         // the filled body and tail
    };
    const TLayout &Layout() const { return m_layout; }
    int Direction() const { return m_direction; }
    int Size(int index) const { return index >= 0 && index < 9 ? m_sizes[size_t(index)] : 0; }
    bool HasBorder() const { return m_hasBorder; }

protected:
    // Lays out the text (or, when empty, the window title) with its tail tip at (x, y).
    void LayoutHint(int x, int y, const QString &text);
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void DrawHint(QPainter &painter);

private:
    void PlaceHint(int direction, int x, int y, int &W, int &H);
    QPainterPath CreateHintRegion(int W, int H) const;

    std::unique_ptr<TqvHtmlDrawer> m_drawer;
    TqvElapsedTimer m_throttle;
    int m_direction = 16;
    int m_effect = 13, m_noise = 5;
    TColorRef m_begin = 0xFFFFFF, m_middle = 0xFFF7F0, m_end = 0xD0C0C0;
    int m_transparency = 0;
    bool m_hasBorder = false;
    TColorRef m_borderColor = 0;
    int m_borderWidth = 0, m_borderHeight = 0;
    int m_shadowX = 1, m_shadowY = 1, m_shadowDarkness = 50;
    bool m_shadowSoft = true;
    int m_blurW = 7, m_blurH = 7;
    std::array<int, 9> m_sizes{};
    TLayout m_layout;
};

class TqvManualHintWnd : public TqvHintWindow {
    Q_OBJECT
public:
    explicit TqvManualHintWnd(QWidget *owner = nullptr);
    ~TqvManualHintWnd() override;

    // Shows the text at the screen point at the next tick of a 250 ms timer; returns at once. A newer
    // request replaces a pending one.
    void ShowHint(const QString &text, int x, int y);
    // Drops a pending request and hides the window.
    void HideHint();
    void DoTimer(int id) override;
    // Lays out and shows the text at the point now.
    void ShowAt(const QString &text, int x, int y);
    void HideWindow();

    bool IsPending() const { return m_timerId != 0; }
    QPoint ShownAt() const { return m_shownAt; }

private:
    void StopTimer();

    QPoint m_pendingPoint;
    QString m_pendingText;
    int m_timerId = 0;
    QPoint m_shownAt{INT_MIN, INT_MIN};
};

// Runs the unit's start-up once: builds g_BalloonHintMgr and puts the application hint window in place
// of Qt's tool tips. Needs a QApplication; runs by itself as the first thing its event loop does (and
// when g_BalloonHintMgr is first used); calling it again does nothing.
void InitializeHintUnit();
// Undoes it (runs by itself when the QApplication goes).
void FinalizeHintUnit();
// The hint window that shows the tool tips of the program's widgets (null before InitializeHintUnit).
TqvHintWindow *ApplicationHintWindow();
