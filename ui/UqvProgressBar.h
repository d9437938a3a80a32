#pragma once
// The stand-alone progress bar: a bare progress bar in a small top-most tool window with a caption, for
// jobs that run outside the windows (backing up the database, restoring it table by table, deleting call
// records). The caption shows the last step text with its count and, refreshed every 100 ms, the elapsed
// time: "<text>(<done>/<Max>) [ hh:mm:ss ]". While the object exists every other window is blocked
// (Uqvblocking.h); deleting it unblocks them, so callers hold it in a std::unique_ptr.
//
// Create and delete it on the main thread. StepIt and SetRange may be called from any thread: the step
// text and counts are kept under the object's own lock, and the window is updated through the main
// thread's event queue (on the main thread at once, with pending events processed).
#include "ui/Uqvblocking.h"
#include "ui/Uqvstr.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <memory>
#include <mutex>

class QProgressBar;
class QTimer;

// The system metrics that size the window.
struct TqvProgressBarMetrics {
    int cyEdge = 2;       // the 3-D border height
    int cySmCaption = 17; // the small caption height
    int cyVScroll = 17;   // the height of a horizontal scroll bar's arrow (the bar's own height)
};

class TqvProgressBar {
public:
    // Shows the window and blocks the other windows. parent: the window it belongs to (may be null).
    // Throws Exception "load PROGRESS_CLASS failed. " when the window cannot be built.
    TqvProgressBar(QWidget *parent, int Min, int Max);
    ~TqvProgressBar();
    TqvProgressBar(const TqvProgressBar &) = delete;
    TqvProgressBar &operator=(const TqvProgressBar &) = delete;

    // New range; position at Min, step 1, steps done 0; with RestartTimer the elapsed time starts again.
    void SetRange(int Min, int Max, bool RestartTimer);
    // One more step: the step text becomes "<text>(<done>/<Max>)" and the bar advances by one.
    void StepIt(const QString &text);
    // Builds the caption from the step text and the elapsed time and shows it (the 100 ms timer calls it).
    void UpdateCaption();

    // The window's height for the metrics: 2 x edge + small caption + scroll-bar height, with 12 in place
    // of the scroll-bar height when scroll-bar height + 2 x edge is below 10.
    static int WindowHeight(const TqvProgressBarMetrics &metrics);
    // The metrics of the current style.
    static TqvProgressBarMetrics SystemMetrics();
    // The window's frame rectangle on a screen of the size: one eighth of the width from the left, three
    // quarters wide, vertically centred.
    static QRect WindowRect(const QSize &screen, int height);

    QWidget *Window() const { return m_window.get(); }
    QProgressBar *Bar() const { return m_bar; }
    int Min() const;
    int Max() const;
    int StepsDone() const;
    QString StepText() const;
    qint64 ElapsedMs() const;
    QString Caption() const;

private:
    void ApplyRange(int Min, int Max);
    void ApplyStep();
    bool OnMainThread() const;

    QPointer<QWidget> m_parent;
    QRect m_parentRect;
    TqvProgressBarMetrics m_metrics;
    std::unique_ptr<QWidget> m_window;
    QProgressBar *m_bar = nullptr;
    QTimer *m_timer = nullptr;
    int m_min = 0;
    int m_max = 0;
    TqvWStr m_stepText;
    int m_stepsDone = 0;
    QElapsedTimer m_elapsed;
    TqvWindowList m_disabled;
    mutable std::mutex m_lock;
};
