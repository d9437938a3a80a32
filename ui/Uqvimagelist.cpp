/*
 * Keeps a vector of images brought to one common size and hands them out by index as images,
 * pixmaps or icons, or paints them directly. Add is the single way in, also for the cells of a
 * strip, and the disabled look is computed on request in Pixmap. Two free functions store an image
 * index on any QObject.
 */
#include "ui/Uqvimagelist.h"

#include <QPainter>
#include <QVariant>

TqvImageList::TqvImageList(int width, int height, QObject *owner) : QObject(owner), m_width(width), m_height(height) {}

int TqvImageList::Add(const QImage &image)
{
    QImage img = image.convertToFormat(QImage::Format_ARGB32);
    if (!img.isNull() && img.size() != QSize(m_width, m_height))
        img = img.scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // A null image still takes a place, as a transparent cell, so the indexes of later images do
    // not shift.
    if (img.isNull()) {
        img = QImage(m_width, m_height, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
    }
    m_images.push_back(img);
    return Count() - 1;
}

int TqvImageList::AddStrip(const QImage &strip)
{
    // A cell size of 0 would keep the loops below from advancing.
    if (strip.isNull() || m_width <= 0 || m_height <= 0)
        return 0;
    int added = 0;
    // Only whole cells count: with 16 x 16 cells, a 70 x 16 strip gives 4 images and its last 6
    // columns are ignored.
    for (int y = 0; y + m_height <= strip.height(); y += m_height)
        for (int x = 0; x + m_width <= strip.width(); x += m_width) {
            Add(strip.copy(x, y, m_width, m_height));
            ++added;
        }
    return added;
}

QImage TqvImageList::Image(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    return m_images[static_cast<size_t>(index)];
}

bool TqvImageList::GetBitmap(int index, QImage &bitmap) const
{
    // The caller's bitmap is overwritten on failure too, with a null image.
    bitmap = Image(index);
    return !bitmap.isNull();
}

QIcon TqvImageList::Icon(int index) const
{
    const QImage img = Image(index);
    if (img.isNull())
        return {};
    QIcon icon(QPixmap::fromImage(img));
    // With its own disabled pixmap the icon shows the same faded look as Draw, instead of one
    // generated by the style.
    icon.addPixmap(Pixmap(index, false), QIcon::Disabled);
    return icon;
}

QPixmap TqvImageList::Pixmap(int index, bool enabled) const
{
    QImage img = Image(index);
    if (img.isNull())
        return {};
    if (!enabled) {
        for (int y = 0; y < img.height(); ++y) {
            // scanLine detaches the local copy, so the stored image keeps its colours.
            auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                const int g = qGray(line[x]);
                // Greys are squeezed into the light half, 128 to 255, and alpha is halved: opaque
                // black becomes grey 128 with alpha 127.
                const int light = 128 + g / 2;
                line[x] = qRgba(light, light, light, qAlpha(line[x]) / 2);
            }
        }
    }
    return QPixmap::fromImage(img);
}

void TqvImageList::Draw(QPainter &painter, int x, int y, int index, bool enabled) const
{
    if (index < 0 || index >= Count())
        return;
    if (enabled)
        painter.drawImage(x, y, m_images[static_cast<size_t>(index)]);
    else
        painter.drawPixmap(x, y, Pixmap(index, false));
}

int ImageIndexOf(const QObject *item)
{
    if (!item)
        return -1;
    const QVariant v = item->property("ImageIndex");
    // An unset property reads as an invalid variant, which must not turn into index 0.
    return v.isValid() ? v.toInt() : -1;
}

void SetImageIndex(QObject *item, int index)
{
    if (item)
        item->setProperty("ImageIndex", index);
}
