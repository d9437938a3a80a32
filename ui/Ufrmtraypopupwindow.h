#pragma once
// Notices of background events: a small window slides up above the task bar at the bottom right of the
// screen, shows a time-stamped message and closes itself after the display time.
// ShowTrayPopup may be called from any thread and never waits; the window is always made on the main
// thread, when it next serves its event queue.
#include "ui/UQvSpeedButton.h"
#include "ui/Ugradientpanel.h"
#include "ui/Uqvgdidraw.h"

#include <QDateTime>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

class TfrmTrayPopupWindow : public QWidget {
    Q_OBJECT
public:
    TfrmTrayPopupWindow(QWidget *owner, const QString &title, const QString &text, int displayMs);
    ~TfrmTrayPopupWindow() override;

    TGradientPanel *PanelTitle() const { return m_panelTitle; }
    TQvSpeedButton *SpeedBtnClose() const { return m_closeButton; }
    QTextEdit *RichEdit1() const { return m_richEdit; }
    QTimer *TimerHide() const { return m_timerHide; }

    // Paints the frame of the window.
    void DrawFrame(QPainter &painter);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SpeedBtnCloseClick();

    std::unique_ptr<TqvGdiDraw> m_draw;
    TGradientPanel *m_panelTitle;
    TQvSpeedButton *m_closeButton;
    QTextEdit *m_richEdit;
    QTimer *m_timerHide;
};

// Shows the notice from any thread; returns at once.
void ShowTrayPopup(const QString &title, const QString &text, int displayMs);
// Main thread: creates the notice window and slides it up in 200 ms; returns the window (it frees itself
// when it closes).
TfrmTrayPopupWindow *ShowTrayPopupWindow(const QString &title, const QString &text, int displayMs);
// Slides a notice window up from below the work area's bottom right corner in ms milliseconds; its close
// button and hide timer start when the slide ends. Nothing for other windows.
void SlideUp(QWidget *window, int ms);
// The clock of the time stamps (the application installs the server clock); the workstation clock by
// default.
void SetTrayPopupClock(std::function<QDateTime()> clock);
