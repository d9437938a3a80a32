#pragma once
// A progress bar that paints itself completely: a background colour between grey lines along the top and
// bottom edges (or a tiled picture), a gradient bar whose length reads Position as a percentage, and two
// marks from an image list at a start and an end fraction of the width.
#include "ui/Uqvgdidraw.h"
#include "ui/Uqvimagelist.h"

#include <QImage>
#include <QPointer>
#include <QProgressBar>
#include <algorithm>
#include <memory>

class TqvVclProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit TqvVclProgressBar(QWidget *parent = nullptr);
    ~TqvVclProgressBar() override;

    // The bar's one value (QProgressBar::value), kept within Min..Max: SetPosition and setValue both move
    // the bar. Position is read as a percentage from 0 to 100 whatever the range.
    int Position() const { return std::clamp(value(), minimum(), maximum()); }
    void SetPosition(int position);

    const QImage &BackgroundImage() const { return m_backgroundImage; }
    void SetBkPicture(const QImage &picture);
    TColor BackgroundColor() const { return m_backgroundColor; }
    void SetBackgroundColor(TColor color);
    int BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int width) { m_borderWidth = std::max(0, width); }

    TqvImageList *ImageList() const { return m_imageList; }
    void SetImgList(TqvImageList *list);
    TColor BarStartColor() const { return m_barStartColor; }
    void SetBarStartColor(TColor color);
    TColor BarEndColor() const { return m_barEndColor; }
    void SetBarEndColor(TColor color);
    bool BarGradientHor() const { return m_barGradientHor; }
    void SetBarGradientHor(bool value);
    int StartMarkImgIdx() const { return m_startMarkImgIdx; }
    void SetStartMarkImgIdx(int index);
    int EndMarkImgIdx() const { return m_endMarkImgIdx; }
    void SetEndMarkImgIdx(int index);
    double StartPercentX() const { return m_startPercentX; }
    void SetStartPercentX(double fraction);
    double EndPercentX() const { return m_endPercentX; }
    void SetEndPercentX(double fraction);

    int StartSliderXPos() const { return m_startPos; }
    int EndSliderXPos() const { return m_endPos; }
    QRect StartSliderRect() const { return m_startRect; }
    QRect EndSliderRect() const { return m_endRect; }
    void SetStartSliderXPos(int x);
    void SetEndSliderXPos(int x);
    void CalcStartSliderRect(QRect &rect) const;
    void CalcEndSliderRect(QRect &rect) const;
    void SetStartSliderLeftMost() { SetStartSliderXPos(0); }
    void SetEndSliderRightMost() { SetEndSliderXPos(width() - 2 * m_borderWidth); }
    bool StartSliderContain(const QPoint &point) const { return m_startRect.contains(point); }
    bool EndSliderContain(const QPoint &point) const { return m_endRect.contains(point); }
    double GetPercenrX(const QPoint &point) const;

    // The bar's length in pixels for the current position and width (a position above 100 fills the width).
    double BarLength() const { return std::min<double>(width(), static_cast<double>(width()) * Position() * 0.01); }

    void DrawProgressBar(QPainter &painter);
    void DrawBackground(QImage &bitmap);
    void PaintSlider(QPainter &painter);
    // A second painting path with plain pixel copies; gives the same picture.
    void ApiDrawProgressBar(QPainter &painter);
    void ApiDrawBackground(QPainter &painter);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void DrawBar(QPainter &painter);

    std::unique_ptr<TqvGdiDraw> m_draw;
    QImage m_backgroundImage;
    QImage m_backgroundBitmap;
    QImage m_buffer;
    QPointer<TqvImageList> m_imageList;
    TColor m_backgroundColor = clDefault;
    int m_borderWidth = 0;
    TColor m_barStartColor = clWhite;
    TColor m_barEndColor = clLime;
    bool m_barGradientHor = false;
    int m_startPos = 0;
    double m_startPercentX = 0;
    QRect m_startRect;
    int m_startMarkImgIdx = -1;
    int m_endPos;
    double m_endPercentX = 1;
    QRect m_endRect;
    int m_endMarkImgIdx = -1;
};
