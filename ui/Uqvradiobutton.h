#pragma once
// The radio button counterpart of TqvCheckBox.
#include "Uqvcolor.h"

#include <QRadioButton>

class TqvRadioButton : public QRadioButton {
    Q_OBJECT
public:
    explicit TqvRadioButton(QWidget *parent = nullptr);
    explicit TqvRadioButton(const QString &caption, QWidget *parent = nullptr);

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
