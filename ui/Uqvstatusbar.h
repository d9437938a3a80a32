#pragma once
// A status bar with panels, as the program's windows use it: panels side by side from the left, each with
// its width, text and style (a text panel draws its text; an owner-drawn panel is painted by the bar's
// OnDrawPanel handler through the bar's Canvas). The bar's events are handlers named like them:
// OnDrawPanel, OnMouseMove (mouse moves over the bar, with or without a button held) and OnDblClick.
//
// Panel rectangles (client coordinates, right and bottom exclusive): panel i spans from S + 2 to
// S + Width(i) - 1 horizontally, S being the sum of the widths of the panels before it, and from
// BorderWidth + 1 to Height - BorderWidth - 1 vertically (GetStatusPanelRect below).
// Main thread only.
#include "ui/Uqvusercomponent.h"

#include <QPointer>
#include <QRect>
#include <QStatusBar>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class TqvStatusBar;

enum TqvStatusPanelStyle { psText = 0, psOwnerDraw = 1 };

class TqvStatusPanel {
public:
    int Index = 0;
    int Width = 50;
    QString Text;
    TqvStatusPanelStyle Style = psText;
    Qt::Alignment Alignment = Qt::AlignLeft;
};

class TqvStatusBar : public QStatusBar {
    Q_OBJECT
public:
    using TqvDrawPanelEvent = std::function<void(TqvStatusBar *statusBar, TqvStatusPanel *panel, const QRect &rect)>;
    using TqvMouseMoveEvent =
        std::function<void(QObject *sender, Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int X, int Y)>;

    explicit TqvStatusBar(QWidget *parent = nullptr);
    ~TqvStatusBar() override;

    int PanelCount() const { return static_cast<int>(m_panels.size()); }
    // The panel at the index; null outside the list.
    TqvStatusPanel *Panel(int index) const;
    TqvStatusPanel *AddPanel(int width, const QString &text = QString(), TqvStatusPanelStyle style = psText);
    void ClearPanels();
    void SetPanelText(int index, const QString &text);
    void SetPanelWidth(int index, int width);

    int BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int width);
    // The painter of the bar while it paints (for OnDrawPanel); null at other times.
    QPainter *Canvas() const { return m_canvas; }

    TqvDrawPanelEvent OnDrawPanel;
    TqvMouseMoveEvent OnMouseMove;
    TqvNotifyEvent OnDblClick;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    std::vector<std::unique_ptr<TqvStatusPanel>> m_panels;
    int m_borderWidth = 0;
    QPainter *m_canvas = nullptr;
};

// The rectangle of the panel in the bar's client coordinates (see above); empty unless Control is a
// TqvStatusBar and 0 <= Index < its panel count.
QRect GetStatusPanelRect(QWidget *Control, int Index);
