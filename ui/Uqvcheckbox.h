#pragma once
// Check box and radio button whose box is drawn by the style and whose caption they draw themselves (in
// silver when disabled), over the parent's background (ParentBackground) or their own Color.
#include "Uqvcolor.h"

#include <QCheckBox>

class TqvCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TqvCheckBox(QWidget *parent = nullptr);
    explicit TqvCheckBox(const QString &caption, QWidget *parent = nullptr);

    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool wrap);
    bool ParentBackground() const { return m_parentBackground; }
    void SetParentBackground(bool value);
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    TColor FontColor() const { return m_fontColor; }
    void SetFontColor(TColor color);

    QRect BoxRect() const;
    QRect CaptionRect() const;
    // The colour the caption is drawn in now.
    TColor CaptionColor() const { return isEnabled() ? m_fontColor : clSilver; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    bool m_wordWrap = false;
    bool m_parentBackground = true;
    TColor m_color = clBtnFace;
    TColor m_fontColor = clWindowText;
};
