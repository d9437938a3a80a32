#pragma once
// The program-wide progress window of long operations. The caller creates it with the number of steps,
// calls Step once per unit of work, and deletes it when done (hold it in a std::unique_ptr, so that an
// exception deletes it too). While it exists the other windows are blocked (Uqvblocking.h). Create and
// delete it on the main thread; Step may be called from any thread (updates from other threads reach the
// window through the main thread's event queue, and the caller never waits for them).
#include "ui/Uqvblocking.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <QWidget>

// The tick count (ms) at which the current long job began; a window created with ResetOverallTime sets it.
extern qint64 g_OverallStartTick;
// A monotonic millisecond tick count.
qint64 qvTickCount();

// A flat gauge: a bar in ForeColor on BackColor with the percentage in the middle.
class TqvGauge : public QWidget {
    Q_OBJECT
public:
    explicit TqvGauge(QWidget *parent = nullptr);
    void SetRange(int minValue, int maxValue);
    int MinValue() const { return m_min; }
    int MaxValue() const { return m_max; }
    int Progress() const { return m_progress; }
    void SetProgress(int progress);
    void AddProgress(int delta) { SetProgress(m_progress + delta); }
    int PercentDone() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_min = 0;
    int m_max = 100;
    int m_progress = 0;
};

class TfrmProgress : public QWidget {
    Q_OBJECT
public:
    // owner: the window to centre over (none: the screen); the window is not its child.
    TfrmProgress(QWidget *owner, int Min, int Max, bool ResetOverallTime);
    // The argument order (owner, flag, max, min) is refused at compile time.
    TfrmProgress(QWidget *owner, bool ResetOverallTime, int Max, int Min) = delete;
    ~TfrmProgress() override;

    // Adds delta to the steps done and shows the text followed by "(done/Max)"; on the main thread the
    // window repaints at once.
    void Step(const QString &text, int delta);

    int Min() const { return m_min; }
    int Max() const { return m_max; }
    int StepsDone() const { return m_done; }
    qint64 StartTick() const { return m_startTick; }
    QString MessageText() const;
    QString PanelText(int index) const;
    TqvGauge *Gauge() const { return m_gauge; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void DoStep(const QString &text, int delta);
    void UpdateTimes();

    int m_min;
    int m_max;
    int m_done = 0;
    qint64 m_startTick;
    int m_timerId = 0;
    TqvWindowList m_disabled;
    bool m_haveDisabled = false;
    QLabel *m_label;
    TqvGauge *m_gauge;
    QStatusBar *m_statusBar;
    QList<QLabel *> m_panels;
};
