#pragma once
// TfrmHuaDanLiuShui ("话单流水屏"): every rated call as one row the moment it is stored, above the clock,
// the running time, the number of calls processed and the docked communication window; four buttons
// open the main call-accounting functions through the main window. A singleton MDI child.
#include <QElapsedTimer>
#include <QWidget>
#include <memory>

namespace Ui {
class TfrmHuaDanLiuShui;
}
class QTreeWidget;
struct TRatedHd;

class TfrmHuaDanLiuShui : public QWidget {
    Q_OBJECT
public:
    TfrmHuaDanLiuShui(QWidget *mainWindow, bool asMdiChild);
    ~TfrmHuaDanLiuShui() override;
    // Adds the row of one rated call (main thread).
    void AddCall(const TRatedHd &call);
    // 24 rows below a 768-pixel-high screen, else 37.
    int RowLimit() const;
    // The rows shown since the program started.
    static qint64 ProcessedCount();
    // Docks the communication window into PanelCommInfo.
    void DockCommInfo();

protected:
    bool event(QEvent *e) override;
    void timerEvent(QTimerEvent *e) override;

private:
    QTreeWidget *List() const;

    void Tick();
    void PostToMain(int message);

    std::unique_ptr<Ui::TfrmHuaDanLiuShui> ui;
    QWidget *m_main;
    QElapsedTimer m_clock;
    int m_timerId = 0;
};

// Creates the page when missing and shows it; closes the other MDI children first (except the control
// panel and the room-status board). Raises "Please create main form first!" without a main window.
TfrmHuaDanLiuShui *ShowHuaDanLiuShui(QWidget *mainWindow, bool asMdiChild = true);
