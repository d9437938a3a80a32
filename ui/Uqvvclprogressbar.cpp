/*
 * Paints a progress bar in layers: background, gradient bar, then the start and end marks. Setters
 * store a value and request a repaint; paintEvent then composes the picture in m_buffer and copies
 * it to the widget in one step. The marks are kept both as fractions of the width and as pixel
 * positions with rectangles, and resizeEvent derives the pixels from the fractions again.
 * ApiDrawProgressBar composes its layers in a temporary image and draws the marks through a colour
 * key.
 */
#include "ui/Uqvvclprogressbar.h"

#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

// The end position starts at the current width, matching the end fraction's default of 1. The base
// class is constructed before the members, so width() can already be called here.
TqvVclProgressBar::TqvVclProgressBar(QWidget *parent)
    : QProgressBar(parent), m_draw(std::make_unique<TqvGdiDraw>()), m_endPos(width())
{
    setRange(0, 100);
    setValue(0);
    setTextVisible(false);
}

TqvVclProgressBar::~TqvVclProgressBar() = default;

void TqvVclProgressBar::SetPosition(int position)
{
    // QProgressBar ignores a value outside its range; clamping first makes 130 move the bar to 100
    // instead of leaving it where it was.
    setValue(std::clamp(position, minimum(), maximum()));
    update();
}

void TqvVclProgressBar::SetBkPicture(const QImage &picture)
{
    // A null picture brings the plain background colour back, because DrawBackground tests the
    // bitmap.
    m_backgroundImage = picture;
    m_backgroundBitmap = picture;
    update();
}

void TqvVclProgressBar::SetBackgroundColor(TColor color)
{
    m_backgroundColor = color;
    update();
}

void TqvVclProgressBar::SetImgList(TqvImageList *list)
{
    m_imageList = list;
    update();
}

void TqvVclProgressBar::SetBarStartColor(TColor color)
{
    // An unchanged value returns early and saves a repaint; the other setters with this test do
    // the same.
    if (color == m_barStartColor)
        return;
    m_barStartColor = color;
    update();
}

void TqvVclProgressBar::SetBarEndColor(TColor color)
{
    if (color == m_barEndColor)
        return;
    m_barEndColor = color;
    update();
}

void TqvVclProgressBar::SetBarGradientHor(bool value)
{
    if (value == m_barGradientHor)
        return;
    m_barGradientHor = value;
    update();
}

void TqvVclProgressBar::SetStartMarkImgIdx(int index)
{
    if (index == m_startMarkImgIdx)
        return;
    m_startMarkImgIdx = index;
    update();
}

void TqvVclProgressBar::SetEndMarkImgIdx(int index)
{
    if (index == m_endMarkImgIdx)
        return;
    m_endMarkImgIdx = index;
    update();
}

void TqvVclProgressBar::SetStartPercentX(double fraction)
{
    // The fraction is stored and the pixel position derived from it: 0.25 of a width of 200 gives
    // 50. resizeEvent passes the stored fraction through here again, so a position set directly
    // through SetStartSliderXPos lasts until the next resize.
    m_startPercentX = std::clamp(fraction, 0.0, 1.0);
    SetStartSliderXPos(static_cast<int>(m_startPercentX * width()));
}

void TqvVclProgressBar::SetEndPercentX(double fraction)
{
    m_endPercentX = std::clamp(fraction, 0.0, 1.0);
    SetEndSliderXPos(static_cast<int>(m_endPercentX * width()));
}

void TqvVclProgressBar::SetStartSliderXPos(int x)
{
    // Kept inside the widget and then not beyond the end mark: with the end at 100, a request for
    // 150 gives 100.
    x = std::clamp(x, 0, width());
    m_startPos = std::min(x, m_endPos);
    CalcStartSliderRect(m_startRect);
    update();
}

void TqvVclProgressBar::SetEndSliderXPos(int x)
{
    x = std::clamp(x, 0, width());
    // The mirror of the start rule: the end mark stops at the start mark and does not push it
    // along.
    m_endPos = std::max(x, m_startPos);
    CalcEndSliderRect(m_endRect);
    update();
}

void TqvVclProgressBar::CalcStartSliderRect(QRect &rect) const
{
    // Without an image list there is no mark size, and the caller's rectangle stays as it was.
    if (!m_imageList)
        return;
    // Centres the mark on its position at the top edge: a 16 pixel wide mark at position 50 starts
    // at x 42.
    rect =
        QRect(0, 0, m_imageList->Width(), m_imageList->Height()).translated(m_startPos - m_imageList->Width() / 2, 0);
}

void TqvVclProgressBar::CalcEndSliderRect(QRect &rect) const
{
    if (!m_imageList)
        return;
    rect = QRect(0, 0, m_imageList->Width(), m_imageList->Height()).translated(m_endPos - m_imageList->Width() / 2, 0);
}

double TqvVclProgressBar::GetPercenrX(const QPoint &point) const
{
    // The result is not limited to 0..1, so a point outside the widget can give a negative
    // fraction or one above 1. The zero test prevents a division by zero when the borders use up
    // the whole width.
    const int span = width() - 2 * m_borderWidth;
    return span == 0 ? 0.0 : static_cast<double>(point.x()) / span;
}

void TqvVclProgressBar::resizeEvent(QResizeEvent *event)
{
    QProgressBar::resizeEvent(event);
    SetStartPercentX(m_startPercentX);
    SetEndPercentX(m_endPercentX);
}

void TqvVclProgressBar::DrawBackground(QImage &bitmap)
{
    QPainter p(&bitmap);
    const QRect client(0, 0, width(), height());
    // The whole area goes grey first; the colour fill below leaves out the first and last row,
    // which remain as the edge lines. At height 20 it covers rows 1 to 18.
    p.fillRect(client, ColorToQColor(clMedGray));
    if (m_backgroundBitmap.isNull()) {
        p.fillRect(client.adjusted(0, 1, 0, -1), ColorToQColor(m_backgroundColor));
        return;
    }
    // Tiles start at the top left corner and cover the grey lines as well. The null test above
    // guarantees a step of at least one pixel, without which these loops would not end.
    for (int y = 0; y < height(); y += m_backgroundBitmap.height())
        for (int x = 0; x < width(); x += m_backgroundBitmap.width())
            p.drawImage(x, y, m_backgroundBitmap);
}

void TqvVclProgressBar::DrawBar(QPainter &painter)
{
    // A width of 200 at position 25 gives 50 pixels; at position 0 no bar is drawn.
    const double length = BarLength();
    if (length > 0) {
        const QRect bar(0, 1, static_cast<int>(length), height() - 2);
        m_draw->FillGradientBands(painter, bar, ColorToRGB(m_barStartColor), ColorToRGB(m_barEndColor),
                                  m_barGradientHor);
    }
}

void TqvVclProgressBar::PaintSlider(QPainter &painter)
{
    if (!m_imageList)
        return;
    // A mark at exactly 0 or 1 is not drawn, so a new bar shows none. Exact comparison works
    // because the setters clamp to precisely these values.
    if (m_startPercentX != 0 && m_startPercentX != 1)
        m_imageList->Draw(painter, m_startRect.x(), m_startRect.y(), m_startMarkImgIdx, true);
    if (m_endPercentX != 0 && m_endPercentX != 1)
        m_imageList->Draw(painter, m_endRect.x(), m_endRect.y(), m_endMarkImgIdx, true);
}

void TqvVclProgressBar::DrawProgressBar(QPainter &painter)
{
    if (width() <= 0 || height() <= 0)
        return;
    // The buffer is kept between paints and replaced when the widget's size changes.
    if (m_buffer.size() != size())
        m_buffer = QImage(size(), QImage::Format_RGB32);
    // Runs before the painter below is opened, because an image accepts one active painter at a
    // time. It also covers every pixel of a new buffer, whose contents are undefined.
    DrawBackground(m_buffer);
    {
        QPainter p(&m_buffer);
        DrawBar(p);
        PaintSlider(p);
    }
    painter.drawImage(0, 0, m_buffer);
}

void TqvVclProgressBar::ApiDrawBackground(QPainter &painter)
{
    // Works from the background colour alone and draws through the caller's painter, which is
    // already open on the image.
    const QRect client(0, 0, width(), height());
    painter.fillRect(client, ColorToQColor(clSilver));
    painter.fillRect(client.adjusted(0, 1, 0, -1), ColorToQColor(m_backgroundColor));
}

void TqvVclProgressBar::ApiDrawProgressBar(QPainter &painter)
{
    if (width() <= 0 || height() <= 0)
        return;
    QImage memory(size(), QImage::Format_RGB32);
    {
        QPainter p(&memory);
        ApiDrawBackground(p);
        DrawBar(p);
        if (m_imageList) {
            const int w = m_imageList->Width(), h = m_imageList->Height();
            auto mark = [&](double fraction, int index, const QRect &rect) {
                if (fraction == 0 || fraction == 1)
                    return;
                QImage bmp(w, h, QImage::Format_RGB32);
                // Parts the mark leaves clear stay white, and the bottom left pixel is then taken
                // as the key colour for the copy.
                bmp.fill(Qt::white);
                {
                    // The inner block ends this painter before the pixels are read.
                    QPainter mp(&bmp);
                    m_imageList->Draw(mp, 0, 0, index, true);
                }
                const TColorRef key = QColorToRef(QColor::fromRgb(bmp.pixel(0, h - 1)));
                m_draw->TransparentStretchBlt(p, rect.x(), rect.y(), rect.width(), rect.height(), bmp, 0, 0, w, h, key);
            };
            mark(m_startPercentX, m_startMarkImgIdx, m_startRect);
            mark(m_endPercentX, m_endMarkImgIdx, m_endRect);
        }
    }
    painter.drawImage(0, 0, memory);
}

void TqvVclProgressBar::paintEvent(QPaintEvent *)
{
    // The base class is not called, so the style's own progress bar is not drawn underneath.
    QPainter painter(this);
    DrawProgressBar(painter);
}
