#pragma once
// The start window shown while start-up builds the data modules and logs in: the reseller's start
// picture when one is set, else a teal gradient with the product title and the version.
#include "ui/Uqvgdidraw.h"

#include <QWidget>

class QLabel;

class TfrmStartWindow : public QWidget {
    Q_OBJECT
public:
    explicit TfrmStartWindow(QWidget *owner = nullptr);
    ~TfrmStartWindow() override;

    QLabel *LabelTitle = nullptr;
    QLabel *LabelVersion = nullptr;
    QLabel *Image1 = nullptr;
    // True when the start picture is shown instead of the title and version.
    bool ShowsPicture() const { return m_picture; }

    // The version line: the short version, with the hardware models' labels in front of it.
    static QString VersionLine();

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    TqvGdiDraw m_draw;
    bool m_picture = false;
};

// The window while it exists; null otherwise.
TfrmStartWindow *FrmStartWindow();

// Creates the start window once, shows it and paints it at once.
void ShowStartWindow();
// Frees the start window.
void CloseStartWindow();
