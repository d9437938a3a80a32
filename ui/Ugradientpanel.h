#pragma once
// A panel whose background is, in this order of precedence, a tiled picture, the parent's background,
// a two-colour band gradient, or a solid colour; with an optional caption. Windows use it as a title strip
// and as a site for dockable panels.
#include "ui/UQvSpeedButton.h"
#include "ui/Uqvgdidraw.h"
#include "ui/Uqvusercomponent.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <memory>

enum TBevelCut { bvNone = 0, bvLowered = 1, bvRaised = 2, bvSpace = 3 };

// The font that every option object of the program's own controls owns (TqvGradientPanelOpt here,
// TqvToolBarOpt, TqvPanelOpt): a changed font reaches the control through OnFontChange.
class TqvFontOpt : public TqvUserComponent {
    Q_OBJECT
public:
    const TqvFont &Font() const { return m_font; }
    void SetFont(const TqvFont &font);
    // The control's side of the round trip: the control takes the font's colour into `fontColor` and the
    // font itself (its font-change event then passes the font on here); a change of the colour alone is
    // passed on at once.
    void TakeControlFont(QWidget &control, TColor &fontColor, const TqvFont &font);

    TqvNotifyEvent OnFontChange;

protected:
    TqvFontOpt(const TqvFont &font, QObject *owner) : TqvUserComponent(owner), m_font(font) {}

private:
    TqvFont m_font;
};

// The gradient settings of an option object: direction and the two colours. A changed value is stored and
// GradientChanged is called with the previous one.
class TqvGradientOpt : public TqvFontOpt {
    Q_OBJECT
public:
    TqvGradientDirection GradientDirection() const { return m_direction; }
    void SetqvGradientDirection(TqvGradientDirection value);
    TColor GradientStartColor() const { return m_startColor; }
    void SetqvGradientStartColor(TColor value);
    TColor GradientEndColor() const { return m_endColor; }
    void SetqvGradientEndColor(TColor value);

protected:
    TqvGradientOpt(const TqvFont &font, QObject *owner) : TqvFontOpt(font, owner) {}
    virtual void GradientChanged(int previous) = 0;

private:
    TqvGradientDirection m_direction = qvGradientHor;
    TColor m_startColor = clBlack;
    TColor m_endColor = clTeal;
};

class TqvGradientPanelOpt : public TqvGradientOpt {
    Q_OBJECT
public:
    explicit TqvGradientPanelOpt(QObject *owner = nullptr);

    bool GradientColor() const { return m_gradientColor; }
    void SetBGradientColor(bool value);
    TColor Color() const { return m_color; }
    void SetqvColor(TColor value);
    // The background picture; a null image clears it.
    const QImage &GetPicture() const { return m_picture; }
    void SetPicture(const QImage &picture);
    // The picture as rendered: white behind it, cut to the owning widget's height.
    const QImage &BackgroundBitmap() const { return m_bitmap; }

    // Hooks installed by the owning control.
    TqvNotifyEvent OnChange;
    TqvNotifyEvent OnBackgroundChange;

protected:
    void GradientChanged(int) override { Changed(); }

private:
    void Changed();
    void RebuildBitmap();

    QImage m_bitmap;
    bool m_gradientColor = true;
    TColor m_color = clBtnFace;
    QImage m_picture;
};

class TGradientPanel : public QWidget {
    Q_OBJECT
public:
    explicit TGradientPanel(QWidget *parent = nullptr);
    ~TGradientPanel() override;

    TqvGradientPanelOpt *UserOpt() const { return m_opt; }

    bool qvGradientColor() const { return m_gradientColor; }
    void SetqvGradientColor(bool value);
    TqvGradientDirection qvGradientDirection() const { return m_direction; }
    void SetqvGradientDirection(TqvGradientDirection value);
    TColor qvGradientStartColor() const { return m_startColor; }
    void SetqvGradientStartColor(TColor value);
    TColor qvGradientEndColor() const { return m_endColor; }
    void SetqvGradientEndColor(TColor value);

    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    bool ShowCaption() const { return m_showCaption; }
    void SetShowCaption(bool show);
    // Horizontal and vertical placement of the caption (Qt alignment flags).
    Qt::Alignment Alignment() const { return m_alignment; }
    void SetAlignment(Qt::Alignment alignment);
    Qt::Alignment VerticalAlignment() const { return m_vAlignment; }
    void SetVerticalAlignment(Qt::Alignment alignment);
    TBevelCut BevelOuter() const { return m_bevelOuter; }
    void SetBevelOuter(TBevelCut bevel);
    TBevelCut BevelInner() const { return m_bevelInner; }
    void SetBevelInner(TBevelCut bevel);
    int BevelWidth() const { return m_bevelWidth; }
    void SetBevelWidth(int width);
    int BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int width);
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    bool ParentBackground() const { return m_parentBackground; }
    void SetParentBackground(bool value);
    TqvFont Font() const;
    void SetFont(const TqvFont &font);

    // Repaints the panel and every child.
    void Invalidate();

    // Fired when the panel moves to another parent.
    TqvNotifyEvent OnParentChange;

    // Painting steps, public for windows that draw a panel's look elsewhere.
    void PaintBackground(QPainter &painter, const QRect &rect);
    void qvFillRect(QPainter &painter, const QRect &rect, const QImage &bitmap);
    static void AdjustBorderColor(TBevelCut bevel, TColor &topColor, TColor &bottomColor);
    void PaintText(QPainter &painter, const QRect &rect);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void OnUserOptFontChanged();
    void OnUserOptGradientChanged();

    TqvGradientPanelOpt *m_opt;
    std::unique_ptr<TqvGdiDraw> m_draw;
    bool m_gradientColor = true;
    TqvGradientDirection m_direction;
    TColor m_startColor;
    TColor m_endColor;
    QString m_caption;
    bool m_showCaption = true;
    Qt::Alignment m_alignment = Qt::AlignHCenter;
    Qt::Alignment m_vAlignment = Qt::AlignVCenter;
    TBevelCut m_bevelOuter = bvRaised;
    TBevelCut m_bevelInner = bvNone;
    int m_bevelWidth = 1;
    int m_borderWidth = 0;
    TColor m_color = clBtnFace;
    TColor m_fontColor = clWindowText;
    bool m_parentBackground = true;
    QPointer<QWidget> m_lastParent;
};
