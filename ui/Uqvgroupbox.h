#pragma once
// The group box of the program's dialogs: it draws its frame and caption itself, in the style's themed
// frame or in the classic double (3-D) or single frame, over the parent's background or its own Color.
#include "ui/Uqvcolor.h"

#include <QGroupBox>

class TqvGroupBox : public QGroupBox {
    Q_OBJECT
public:
    explicit TqvGroupBox(QWidget *parent = nullptr);
    explicit TqvGroupBox(const QString &caption, QWidget *parent = nullptr);

    QString Caption() const { return title(); }
    void SetCaption(const QString &caption) { setTitle(caption); }
    // Themed frame (the default) or the classic frame.
    bool Themed() const { return m_themed; }
    void SetThemed(bool themed);
    bool Ctl3D() const { return m_ctl3D; }
    void SetCtl3D(bool value);
    bool ParentBackground() const { return m_parentBackground; }
    void SetParentBackground(bool value);
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    TColor FontColor() const { return m_fontColor; }
    void SetFontColor(TColor color);

    // Where the caption goes (empty for an empty caption) and the rectangle of the frame.
    QRect CaptionRect() const;
    QRect FrameRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void DrawVistaGroupBox(QPainter &painter);
    void DrawXpGroupBox(QPainter &painter);

    bool m_themed = true;
    bool m_ctl3D = true;
    bool m_parentBackground = true;
    TColor m_color = clBtnFace;
    TColor m_fontColor = clWindowText;
};
