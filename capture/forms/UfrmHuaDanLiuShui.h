#pragma once
// TfrmHuaDanLiuShui ("话单流水屏"): every rated call as one row the moment the store has taken it, above the
// clock, the running time, the number of calls processed and the docked communication window; four buttons
// open the main call-accounting functions through the main window. A singleton MDI child. A call the store
// refused (it went to the rejected-records file) shows as refused: its charge reads "未保存", the row is in
// the error colour of the communication window, a line under it gives the reason, and it is not counted
// with the processed calls.
#include <QElapsedTimer>
#include <QString>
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
    // Adds the row of one rated call (main thread): stored when `refusal` is empty, else refused for it.
    void AddCall(const TRatedHd &call, const QString &refusal = QString());
    // 24 rows below a 768-pixel-high screen, else 37.
    int RowLimit() const;
    // The stored calls shown since the program started.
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
