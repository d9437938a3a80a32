#pragma once
// The start window shown while start-up builds the data modules and logs in: the reseller's start
// picture when one is set, else a teal gradient with the product title and the version; while a long step of
// start-up runs (the database's one-time upgrade), what it does and how far it is, at its foot. It is no
// stay-on-top window: while start-up asks in a window of its own (connection settings, account sets), the
// start window steps aside and comes back once that window is closed.
#include "ui/Uqvgdidraw.h"

#include <QWidget>

class QFrame;
class QLabel;
class TqvGauge;

class TfrmStartWindow : public QWidget {
    Q_OBJECT
public:
    explicit TfrmStartWindow(QWidget *owner = nullptr);
    ~TfrmStartWindow() override;

    // True when the start picture is shown instead of the title and version.
    bool ShowsPicture() const { return m_picture; }

    // The version line: the short version, with the hardware models' labels in front of it.
    static QString VersionLine();

    // Whether a window of the program other than this one is shown that does not stay on top by itself.
    bool AWindowAsks() const;
    void StepAsideForAskingWindows();

    // Shows at the window's foot what a long step of start-up does (`text`) and how far it is (`done` of
    // `total`, as a count and a bar with the percentage), paints it, and lets the desktop's requests through
    // (expose, the window manager's ping) with the posted events; keys, clicks and timers wait for the step's
    // end. The work calls it every 100 to 200 ms: often enough that the window never looks hung, seldom enough
    // to cost it nothing.
    void ShowProgress(const QString &text, int done, int total);
    // The step is over: its text and bar go.
    void HideProgress();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildProgressPanel();

    QLabel *LabelTitle = nullptr;
    QLabel *LabelVersion = nullptr;
    QLabel *Image1 = nullptr;
    QFrame *PanelProgress = nullptr;
    QLabel *LabelProgress = nullptr;
    QLabel *LabelProgressCount = nullptr;
    TqvGauge *GaugeProgress = nullptr;

    TqvGdiDraw m_draw;
    bool m_picture = false;
    bool m_steppedAside = false;
};

// The window while it exists; null otherwise.
TfrmStartWindow *FrmStartWindow();

// Creates the start window once, shows it and paints it at once.
void ShowStartWindow();
// Frees the start window.
void CloseStartWindow();
