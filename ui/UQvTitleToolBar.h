#pragma once
// The title and command strip along the top of a window: the bar paints its whole background as a band
// gradient (or a solid colour) and draws each button flat, its image and caption on the gradient only.
// Buttons are QActions added with AddButton; each carries its image index (Uqvimagelist.h).
#include "ui/UQvSpeedButton.h"
#include "ui/Ugradientpanel.h"
#include "ui/Uqvgdidraw.h"
#include "ui/Uqvimagelist.h"

#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <memory>

class QAction;

// The tool bar's option object: font and gradient settings (Ugradientpanel.h).
class TqvToolBarOpt : public TqvGradientOpt {
    Q_OBJECT
public:
    explicit TqvToolBarOpt(QObject *owner = nullptr)
        : TqvGradientOpt(TqvFont(QStringLiteral("Tahoma"), 8, clWhite), owner)
    {
    }

    // Installed by the tool bar: called with the option and the previous value.
    std::function<void(QObject *sender, int previous)> OnChange;

protected:
    void GradientChanged(int previous) override
    {
        if (OnChange)
            OnChange(this, previous);
    }
};

class TQvTitleToolBar : public QToolBar {
    Q_OBJECT
public:
    // Custom drawing of one button: (sender, button, its widget, default drawing in/out).
    using TqvCustomDrawButtonEvent =
        std::function<void(QObject *sender, QAction *button, QToolButton *widget, bool &defaultDraw)>;
    // Custom drawing of the bar after its background: (sender, rectangle, default drawing in/out).
    using TqvCustomDrawEvent = std::function<void(QObject *sender, const QRect &rect, bool &defaultDraw)>;

    explicit TQvTitleToolBar(QWidget *parent = nullptr);
    ~TQvTitleToolBar() override;

    TqvToolBarOpt *UserOpt() const { return m_opt; }

    bool qvGradientColor() const { return m_gradientColor; }
    void SetqvGradientColor(bool value);
    TqvGradientDirection qvGradientDirection() const { return m_direction; }
    void SetqvGradientDirection(TqvGradientDirection value);
    TColor qvGradientStartColor() const { return m_startColor; }
    void SetqvGradientStartColor(TColor value);
    TColor qvGradientEndColor() const { return m_endColor; }
    void SetqvGradientEndColor(TColor value);
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    TqvFont Font() const { return TqvFont(font(), m_fontColor); }
    void SetFont(const TqvFont &font);

    TqvImageList *Images() const { return m_images; }
    void SetImages(TqvImageList *images);

    // Adds a button: a QAction named `name` (its tool button gets the same object name).
    QAction *AddButton(const QString &name, const QString &caption, int imageIndex = -1);
    QToolButton *ButtonWidget(QAction *button) const;

    // Installs the bar's own button drawing as OnCustomDrawButton and shows the bar. The constructor calls
    // it; a window that has finished building calls Loaded, which installs it again.
    void Init();
    void Loaded() { Init(); }

    void DrawBackGround(QPainter &painter, const QRect &rect);
    // The bar's own drawing of one button: image and caption, no face.
    void OnQvCustomDrawButton(QObject *sender, QAction *button, QToolButton *widget, bool &defaultDraw);
    // Geometry of that drawing, relative to the button.
    QRect ImageRect(QAction *button) const;
    QRect CaptionRect(QAction *button) const;

    TqvCustomDrawButtonEvent OnCustomDrawButton;
    TqvCustomDrawEvent OnCustomDraw;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void actionEvent(QActionEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void OnUserOptGradientChanged();
    bool HasImage(QAction *button) const;

    TqvToolBarOpt *m_opt;
    std::unique_ptr<TqvGdiDraw> m_draw;
    bool m_gradientColor = true;
    TqvGradientDirection m_direction;
    TColor m_startColor;
    TColor m_endColor;
    TColor m_color = clBtnFace;
    TColor m_fontColor = clWindowText;
    QPointer<TqvImageList> m_images;
};
