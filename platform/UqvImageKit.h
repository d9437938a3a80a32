#pragma once
// The image kit: loads and saves pictures by file format. JPEG, PNG, BMP, GIF and ICO go through Qt's image
// readers and writers (libjpeg, libpng, zlib behind them), TIFF through libtiff and JPEG 2000 (jp2, j2k,
// read only) through OpenJPEG.
//
//     TqvImageKit kit;
//     const int fmt = TqvImageKit::FormatFromExtension(QStringLiteral("JPEG"));  // ifJpg
//     if (kit.Load(path, fmt)) view->SetImage(kit.Image());
//     kit.SetImage(picture); kit.ReduceTo8Bits(); if (!kit.Save(path, TqvImageKit::ifTif)) show(kit.LastError());
//
// A picture of more than MaxPixels pixels, a damaged file or a file that is no picture is refused with a
// message in LastError() and leaves the kit's image as it was.
#include <QImage>
#include <QString>

class TqvImageKit {
public:
    enum TImageFormat {
        ifUnknown = 0,
        ifBmp,
        ifGif,
        ifJpg,
        ifPng,
        ifIco,
        ifTif,
        ifJp2,
        ifJ2k,
    };
    // The largest picture the kit decodes (width x height).
    static constexpr qint64 MaxPixels = 64LL * 1000 * 1000;

    // The format of a file extension (without its dot): its first three letters, compared ignoring case;
    // ifUnknown when the kit has no such format.
    static int FormatFromExtension(const QString &extension);
    // The format the file's first bytes show; ifUnknown when none.
    static int FormatFromContent(const QString &path);

    // Decodes the file as the format, and when that fails, as the format its content shows.
    bool Load(const QString &path, int format);
    // Encodes the image into the file in the format (jpeg at `quality` 1..100, -1 the default).
    bool Save(const QString &path, int format, int quality = -1);
    // Reduces the image to 8 bits a pixel (a palette of up to 256 colours) with error diffusion.
    void ReduceTo8Bits();

    const QImage &Image() const { return m_image; }
    void SetImage(const QImage &image) { m_image = image; }
    bool IsValid() const { return !m_image.isNull(); }
    const QString &LastError() const { return m_lastError; }

private:
    bool Decode(const QString &path, int format, QImage &out);

    QImage m_image;
    QString m_lastError;
};
