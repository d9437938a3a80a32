#pragma once
// The start window shown while start-up builds the data modules and logs in: the reseller's start
// picture when one is set, else a teal gradient with the product title and the version. It is no
// stay-on-top window: while start-up asks in a window of its own (connection settings, account sets), the
// start window steps aside and comes back once that window is closed.
#include "ui/Uqvgdidraw.h"

#include <QWidget>

class QLabel;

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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *LabelTitle = nullptr;
    QLabel *LabelVersion = nullptr;
    QLabel *Image1 = nullptr;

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
