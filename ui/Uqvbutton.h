#pragma once
// A push button with rounded corners that lets its parent's background show around them.
#include <QPushButton>

class TqvButton : public QPushButton {
    Q_OBJECT
public:
    explicit TqvButton(QWidget *parent = nullptr);
    explicit TqvButton(const QString &caption, QWidget *parent = nullptr);

    // The rectangle of the rounded window shape: from (1, 1) to (Width, Height), corners 5 x 5.
    QRect ButtonRgnRect() const { return QRect(1, 1, std::max(0, width() - 1), std::max(0, height() - 1)); }
    void SetButtonRgn();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
};
