#pragma once
// A speed button whose face is a two-colour gradient that reverses while the mouse is over it.
#include "ui/Uqvgdidraw.h"
#include "ui/Uqvusercomponent.h"

#include <QToolButton>
#include <memory>

enum TqvGradientDirection { qvGradientHor = 0, qvGradientVer = 1 };

class TQvSpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit TQvSpeedButton(QWidget *parent = nullptr);
    ~TQvSpeedButton() override;

    bool qvGradientColor() const { return m_gradientColor; }
    TqvGradientDirection qvGradientDirection() const { return m_direction; }
    TColor qvGradientStartColor() const { return m_startColor; }
    TColor qvGradientEndColor() const { return m_endColor; }
    void SetqvGradientColor(bool value);
    void SetqvGradientDirection(TqvGradientDirection value);
    void SetqvGradientStartColor(TColor value);
    void SetqvGradientEndColor(TColor value);

    // Flat: no frame until the mouse is over the button.
    bool Flat() const { return autoRaise(); }
    void SetFlat(bool flat) { setAutoRaise(flat); }
    // The glyph drawn beside (or without) the caption.
    void SetGlyph(const QImage &glyph);
    bool MouseInControl() const { return m_mouseIn; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    std::unique_ptr<TqvGdiDraw> m_draw;
    bool m_gradientColor = true;
    TqvGradientDirection m_direction = qvGradientHor;
    TColor m_startColor = clBtnFace;
    TColor m_endColor = clBtnHighlight;
    bool m_mouseIn = false;
};
