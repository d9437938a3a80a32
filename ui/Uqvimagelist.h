#pragma once
// A list of equally sized images addressed by index, and the image index that menu items, tool buttons
// and other items carry (the dynamic property "ImageIndex", -1 when unset).
#include <QIcon>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <vector>

class QPainter;

class TqvImageList : public QObject {
    Q_OBJECT
public:
    TqvImageList(int width, int height, QObject *owner = nullptr);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Count() const { return static_cast<int>(m_images.size()); }

    // Appends an image (scaled to the list's size when it differs); returns its index.
    int Add(const QImage &image);
    void Clear() { m_images.clear(); }
    // Appends the cells of a strip picture, left to right and top to bottom; returns the number added.
    int AddStrip(const QImage &strip);
    bool LoadStrip(const QString &fileName) { return AddStrip(QImage(fileName)) > 0; }

    // The image at the index (ARGB32), null outside the list.
    QImage Image(int index) const;
    bool GetBitmap(int index, QImage &bitmap) const;
    QIcon Icon(int index) const;
    // Enabled or in the disabled (grey, faded) look.
    QPixmap Pixmap(int index, bool enabled = true) const;
    // Draws the image with its top-left corner at (x, y); nothing outside the list.
    void Draw(QPainter &painter, int x, int y, int index, bool enabled = true) const;

private:
    int m_width;
    int m_height;
    std::vector<QImage> m_images;
};

// The image index carried by an item (QAction, QToolButton, …): -1 when none is set.
int ImageIndexOf(const QObject *item);
void SetImageIndex(QObject *item, int index);
