#pragma once
// Check box and radio button whose box is drawn by the style and whose caption they draw themselves (in
// silver when disabled), over the parent's background (ParentBackground) or their own Color.
#include "ui/Uqvcolor.h"

#include <QCheckBox>
#include <QRadioButton>

// What the check box and the radio button share: their settings, geometry and painting. TButton is
// QCheckBox or QRadioButton.
template <class TButton> class TqvCaptionButton : public TButton {
public:
    explicit TqvCaptionButton(QWidget *parent = nullptr) : TButton(parent) {}
    TqvCaptionButton(const QString &caption, QWidget *parent) : TButton(caption, parent) {}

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
    TColor CaptionColor() const { return this->isEnabled() ? m_fontColor : clSilver; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override { return this->rect().contains(pos); }

private:
    // The box and the space after it.
    int BoxWidth() const;

    bool m_wordWrap = false;
    bool m_parentBackground = true;
    TColor m_color = clBtnFace;
    TColor m_fontColor = clWindowText;
};

extern template class TqvCaptionButton<QCheckBox>;
extern template class TqvCaptionButton<QRadioButton>;

class TqvCheckBox : public TqvCaptionButton<QCheckBox> {
    Q_OBJECT
public:
    explicit TqvCheckBox(QWidget *parent = nullptr) : TqvCaptionButton(parent) {}
    explicit TqvCheckBox(const QString &caption, QWidget *parent = nullptr) : TqvCaptionButton(caption, parent) {}
};
