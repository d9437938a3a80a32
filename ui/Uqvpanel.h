#pragma once
// A panel that can be docked into a site by code or float in a window of its own, centred on the screen.
#include "ui/Ugradientpanel.h"

#include <QFrame>
#include <QPointer>

// The panel's option object: font (Ugradientpanel.h) and background colour.
class TqvPanelOpt : public TqvFontOpt {
    Q_OBJECT
public:
    explicit TqvPanelOpt(QObject *owner = nullptr) : TqvFontOpt(TqvFont(QStringLiteral("宋体"), 10, clBlack), owner) {}

    TColor BackColor() const { return m_backColor; }
    void SetBackColor(TColor color);

    // Installed by the panel: called with the option and the previous colour.
    std::function<void(QObject *sender, TColor previous)> OnChange;

private:
    TColor m_backColor = clBtnFace;
};

class TqvPanel : public QFrame {
    Q_OBJECT
public:
    explicit TqvPanel(QWidget *parent = nullptr);
    ~TqvPanel() override;

    TqvPanelOpt *UserOpt() const { return m_opt; }

    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    TqvFont Font() const { return TqvFont(font(), m_fontColor); }
    void SetFont(const TqvFont &font);
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    bool ShowCaption() const { return m_showCaption; }
    void SetShowCaption(bool show);
    // Called by the window once it is built: the caption is hidden from then on.
    void Loaded() { SetShowCaption(false); }

    // Puts the panel into a window of its own at its current size, centred on the screen; the window's
    // title is the caption; the panel becomes visible.
    void ShowFloatDlg(const QString &caption);
    // Floats the panel in its own window at the rectangle (screen coordinates).
    void ManualFloat(const QRect &screenRect);
    // Docks the panel into the site (into the site's layout when it has one).
    void ManualDock(QWidget *site);
    bool Floating() const { return m_host != nullptr; }
    QWidget *FloatHost() const { return m_host; }

    // Fired after the panel starts floating, and when its floating window is closed or hidden.
    TqvNotifyEvent OnFloating;
    TqvNotifyEvent OnHide;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TqvFloatHost;
    TqvPanelOpt *m_opt;
    TColor m_color = clBtnFace;
    TColor m_fontColor = clWindowText;
    QString m_caption;
    bool m_showCaption = true;
    QPointer<QWidget> m_host;
};
