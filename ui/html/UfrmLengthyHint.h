#pragma once
// The please-wait window: a small top-most window with one line of text, an elapsed-time counter and a
// running bar, for waits of no known length ("正在关闭线程 %s ，请稍后..."). While it exists the rest of the
// program's interface is blocked (Uqvblocking.h): the other top-level windows are disabled and clicks on
// any window that is not a blocking window are swallowed.
//
// TqvLengthyHintThread owns the window and lets any thread set its text; the window itself is always
// created, changed and destroyed on the main thread (a worker's call is handed over by a blocking
// queued call and returns once the window shows the new text).
#include "ui/Uqvblocking.h"
#include "ui/html/Uqvhintwindow.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QWidget>
#include <mutex>

class TfrmLengthyHint : public QWidget {
    Q_OBJECT
public:
    explicit TfrmLengthyHint(QWidget *owner = nullptr);
    ~TfrmLengthyHint() override;

    // Shows "text(hh:mm:ss)" with the time since the window was created.
    void SetHintText(const QString &text);
    QString HintText() const { return m_text; }

    QLabel *lblHint = nullptr;
    QProgressBar *ProgressBar1 = nullptr;

protected:
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void UpdateLabel();

    QString m_text;
    TqvElapsedTimer m_elapsed;
    int m_timerId = 0;
    TqvWindowList m_disabled;
    bool m_hasDisabledList = false;
};

class TqvLengthyHintThread {
public:
    // The window is centred over the form, or over the program's main window when none is given.
    explicit TqvLengthyHintThread(QWidget *form = nullptr);
    virtual ~TqvLengthyHintThread();
    TqvLengthyHintThread(const TqvLengthyHintThread &) = delete;
    TqvLengthyHintThread &operator=(const TqvLengthyHintThread &) = delete;

    // Any thread: stores the text and has the main thread create (first time) and update the window;
    // returns once it shows the text.
    void ShowHintText(const QString &text);
    QString GetText() const;
    // The window, once the first text was shown (main thread).
    TfrmLengthyHint *Window() const { return m_window; }

protected:
    void ShowOnMainThread();

private:
    QPointer<QWidget> m_owner;
    QString m_text;
    mutable std::mutex m_lock;
    QPointer<TfrmLengthyHint> m_window;
};
