#pragma once
// A page control whose window is cut to hide its right and bottom border lines.
#include <QTabWidget>

class TqvPageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TqvPageControl(QWidget *parent = nullptr);

    // The visible part: (0, 0) to (Width - 2, Height - 1).
    QRect PageCtrlRgnRect() const { return QRect(0, 0, std::max(0, width() - 2), std::max(0, height() - 1)); }
    void SetPageCtrlRgn();
    bool ParentBackground() const { return m_parentBackground; }
    void SetParentBackground(bool value) { m_parentBackground = value; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool m_parentBackground = true;
};
