/*
 * Decodes picture files into a QImage and encodes the kit's image back into a file. Load hands the
 * path to Decode, which picks the libtiff, OpenJPEG or Qt reader by format number; when that
 * fails, the file's first bytes may name another format for a second try. The readers share one
 * pixel limit and one way to report: false plus an error text, with the output image assigned as
 * the last step. Save sends TIFF to libtiff and the formats Qt can write to QImageWriter.
 */
#include "platform/UqvImageKit.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>

#include <openjpeg.h>
#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

QString TooLarge(qint64 w, qint64 h)
{
    return QStringLiteral("The picture is too large (%1 x %2 pixels).").arg(w).arg(h);
}

// The limit itself still passes: 8000 x 8000 is exactly 64,000,000 pixels and is accepted, 8001 x
// 8000 is not. A zero or negative side is refused too, so callers may allocate by w * h
// afterwards.
bool SizeAcceptable(qint64 w, qint64 h)
{
    return w > 0 && h > 0 && w * h <= TqvImageKit::MaxPixels;
}

// ---- TIFF ----

thread_local QString t_tiffError;

// libtiff reports failures through this callback and not through return values, so the text is
// parked in a thread-local string that the TIFF functions read after a failed call. A later
// message replaces an earlier one.
void TiffError(const char *module, const char *fmt, va_list ap)
{
    char text[512];
    std::vsnprintf(text, sizeof text, fmt, ap);
    t_tiffError = QString::fromLocal8Bit(text);
    if (module)
        t_tiffError = QString::fromLocal8Bit(module) + QStringLiteral(": ") + t_tiffError;
}

void TiffWarning(const char *, const char *, va_list) {}

// libtiff's handlers are process-wide, so the former ones are remembered and put back when the
// scope ends.
struct TiffGuard {
    TiffGuard()
    {
        m_err = TIFFSetErrorHandler(TiffError);
        m_warn = TIFFSetWarningHandler(TiffWarning);
        // Without this, a message left by an earlier file could be reported for the present one.
        t_tiffError.clear();
    }
    ~TiffGuard()
    {
        TIFFSetErrorHandler(m_err);
        TIFFSetWarningHandler(m_warn);
    }
    TIFFErrorHandler m_err;
    TIFFErrorHandler m_warn;
};

bool ReadTiff(const QString &path, QImage &out, QString &error)
{
    // Declared before the closer, so it is destroyed after it: messages raised while TIFFClose
    // runs still reach these handlers.
    TiffGuard guard;
    TIFF *tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tif) {
        error = t_tiffError.isEmpty() ? QStringLiteral("Cannot open the TIFF file.") : t_tiffError;
        return false;
    }
    std::unique_ptr<TIFF, void (*)(TIFF *)> closer(tif, TIFFClose);
    // The zeros stay when a tag is missing, which leads to the "holds no picture" message below.
    uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    if (!SizeAcceptable(w, h)) {
        error = (w == 0 || h == 0) ? QStringLiteral("The TIFF file holds no picture.") : TooLarge(w, h);
        return false;
    }
    QImage image(int(w), int(h), QImage::Format_ARGB32);
    if (image.isNull()) {
        error = TooLarge(w, h);
        return false;
    }
    // One 32-bit value per pixel, whatever the file's own depth or compression; libtiff converts
    // while reading.
    std::vector<uint32_t> raster(size_t(w) * h);
    // The orientation argument puts the top row first, as QImage has it; libtiff's plain RGBA call
    // starts at the bottom row. The final 0 tells libtiff not to stop at the first read error.
    if (!TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0)) {
        error = t_tiffError.isEmpty() ? QStringLiteral("The TIFF file is damaged.") : t_tiffError;
        return false;
    }
    for (uint32_t y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(int(y)));
        const uint32_t *src = raster.data() + size_t(y) * w;
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t p = src[x];
            // libtiff packs red into the lowest byte while QRgb has blue there, so the channels
            // are moved one by one and the raster cannot be copied as a block.
            line[x] = qRgba(TIFFGetR(p), TIFFGetG(p), TIFFGetB(p), TIFFGetA(p));
        }
    }
    out = image;
    return true;
}

// An Indexed8 image is stored with its palette at 8 bits a pixel; other formats are first
// converted to 24-bit RGB, which drops an alpha channel.
bool WriteTiff(const QString &path, const QImage &source, QString &error)
{
    TiffGuard guard;
    TIFF *tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif) {
        error = t_tiffError.isEmpty() ? QStringLiteral("Cannot create the TIFF file.") : t_tiffError;
        return false;
    }
    std::unique_ptr<TIFF, void (*)(TIFF *)> closer(tif, TIFFClose);
    const bool indexed = source.format() == QImage::Format_Indexed8;
    const QImage image = indexed ? source : source.convertToFormat(QImage::Format_RGB888);
    const uint32_t w = uint32_t(image.width()), h = uint32_t(image.height());
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    std::vector<uint16_t> r(256, 0), g(256, 0), b(256, 0);
    if (indexed) {
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
        const QList<QRgb> table = image.colorTable();
        for (int i = 0; i < table.size() && i < 256; ++i) {
            // TIFF colour maps hold 16-bit values. The factor 257 spreads 0..255 over the full
            // range: 255 becomes 65535 and 128 becomes 32896. Entries beyond the image's table
            // stay 0, since the map needs 256 of them at 8 bits.
            r[size_t(i)] = uint16_t(qRed(table[i]) * 257);
            g[size_t(i)] = uint16_t(qGreen(table[i]) * 257);
            b[size_t(i)] = uint16_t(qBlue(table[i]) * 257);
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
    } else {
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    }
    // libtiff takes a non-const buffer and may alter it while encoding, so it gets a copy of the
    // row. The copy includes Qt's padding to 4 bytes: at width 5 an RGB888 row is 16 bytes, of
    // which libtiff uses 15.
    std::vector<uint8_t> row(size_t(image.bytesPerLine()));
    for (uint32_t y = 0; y < h; ++y) {
        std::memcpy(row.data(), image.constScanLine(int(y)), row.size());
        if (TIFFWriteScanline(tif, row.data(), y, 0) < 0) {
            error = t_tiffError.isEmpty() ? QStringLiteral("Cannot write the TIFF file.") : t_tiffError;
            return false;
        }
    }
    return true;
}

// ---- JPEG 2000 ----

void OpjQuiet(const char *, void *) {}

// `codec` tells a boxed JP2 file from a bare codestream, and the wrong choice fails at the header.
// The calls depend on their order: set up the decoder, read the header, check the size, decode,
// then finish the stream. The unique_ptrs release the library's objects on the early returns.
bool ReadJpeg2000(const QString &path, OPJ_CODEC_FORMAT codec, QImage &out, QString &error)
{
    const QByteArray name = QFile::encodeName(path);
    std::unique_ptr<opj_stream_t, void (*)(opj_stream_t *)> stream(
        opj_stream_create_default_file_stream(name.constData(), OPJ_TRUE), opj_stream_destroy);
    if (!stream) {
        error = QStringLiteral("Cannot open the JPEG 2000 file.");
        return false;
    }
    std::unique_ptr<opj_codec_t, void (*)(opj_codec_t *)> codecPtr(opj_create_decompress(codec), opj_destroy_codec);
    opj_set_error_handler(codecPtr.get(), OpjQuiet, nullptr);
    opj_set_warning_handler(codecPtr.get(), OpjQuiet, nullptr);
    opj_set_info_handler(codecPtr.get(), OpjQuiet, nullptr);
    opj_dparameters_t params;
    opj_set_default_decoder_parameters(&params);
    if (!opj_setup_decoder(codecPtr.get(), &params)) {
        error = QStringLiteral("Cannot decode the JPEG 2000 file.");
        return false;
    }
    opj_image_t *raw = nullptr;
    // A failed header read can still leave an image behind; the unique_ptr takes ownership further
    // down, so it is freed by hand here.
    if (!opj_read_header(stream.get(), codecPtr.get(), &raw)) {
        if (raw)
            opj_image_destroy(raw);
        error = QStringLiteral("The JPEG 2000 file is damaged.");
        return false;
    }
    std::unique_ptr<opj_image_t, void (*)(opj_image_t *)> image(raw, opj_image_destroy);
    // The header gives the picture as an area on a reference grid that need not start at 0: x0 =
    // 10 and x1 = 110 mean a width of 100. Checking now refuses a huge picture before its samples
    // are decoded.
    const qint64 w = qint64(image->x1) - image->x0, h = qint64(image->y1) - image->y0;
    if (!SizeAcceptable(w, h)) {
        error = TooLarge(w, h);
        return false;
    }
    if (!opj_decode(codecPtr.get(), stream.get(), image.get()) || !opj_end_decompress(codecPtr.get(), stream.get())) {
        error = QStringLiteral("The JPEG 2000 file is damaged.");
        return false;
    }
    const OPJ_UINT32 n = image->numcomps;
    if (n == 0) {
        error = QStringLiteral("The JPEG 2000 file holds no picture.");
        return false;
    }
    // The pixel loop indexes the components it uses with one common y * w + x, so a subsampled or
    // differently sized one is refused. The precision limit of 1..16 bits keeps the shifts in
    // `sample` within int. Components after the third are not read and so not checked.
    for (OPJ_UINT32 c = 0; c < n && c < 3; ++c) {
        const opj_image_comp_t &comp = image->comps[c];
        if (!comp.data || comp.dx != 1 || comp.dy != 1 || qint64(comp.w) != w || qint64(comp.h) != h ||
            comp.prec == 0 || comp.prec > 16) {
            error = QStringLiteral("This kind of JPEG 2000 picture is not supported.");
            return false;
        }
    }
    QImage result(int(w), int(h), QImage::Format_RGB32);
    if (result.isNull()) {
        error = TooLarge(w, h);
        return false;
    }
    // Brings one sample to 0..255. Signed samples are first moved up by half the range, so -128 at
    // 8 bits becomes 0. Other depths are scaled with rounding: at 12 bits max is 4095, and 2048
    // gives (2048 * 255 + 2047) / 4095 = 128.
    auto sample = [&](OPJ_UINT32 c, qint64 i) {
        const opj_image_comp_t &comp = image->comps[c];
        int v = comp.data[i];
        if (comp.sgnd)
            v += 1 << (comp.prec - 1);
        const int max = (1 << comp.prec) - 1;
        v = qBound(0, v, max);
        return comp.prec == 8 ? v : int((v * 255LL + max / 2) / max);
    };
    // With one or two components the first is taken as grey and a second is ignored.
    const bool colour = n >= 3;
    for (qint64 y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(int(y)));
        for (qint64 x = 0; x < w; ++x) {
            const qint64 i = y * w + x;
            if (colour)
                line[x] = qRgb(sample(0, i), sample(1, i), sample(2, i));
            else {
                const int g = sample(0, i);
                line[x] = qRgb(g, g, g);
            }
        }
    }
    out = result;
    return true;
}

// ---- Qt's readers ----

bool ReadWithQt(const QString &path, const QByteArray &qtFormat, QImage &out, QString &error)
{
    QImageReader reader(path, qtFormat);
    // An empty name comes from a format number QtFormatName does not list; Qt then judges by the
    // content.
    reader.setDecideFormatFromContent(qtFormat.isEmpty());
    if (!reader.canRead()) {
        error = reader.errorString();
        return false;
    }
    const QSize size = reader.size();
    if (!size.isValid()) {
        // Not every reader tells the size before decoding: a bitmap's header does.
        QFile f(path);
        // The 26 bytes end just after the height field: width is at offset 18, height at 22, four
        // bytes each. Height is negative in bitmaps stored top row first, hence the absolute
        // values.
        QByteArray head;
        if (f.open(QIODevice::ReadOnly))
            head = f.read(26);
        if (head.size() == 26 && head.startsWith("BM")) {
            const qint64 w = qAbs(qint64(qFromLittleEndian<qint32>(head.constData() + 18)));
            const qint64 h = qAbs(qint64(qFromLittleEndian<qint32>(head.constData() + 22)));
            if (!SizeAcceptable(w, h)) {
                error = TooLarge(w, h);
                return false;
            }
        }
    }
    if (size.isValid() && !SizeAcceptable(size.width(), size.height())) {
        error = TooLarge(size.width(), size.height());
        return false;
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        error = reader.errorString();
        return false;
    }
    // Catches the pictures whose size the reader could not tell before decoding.
    if (!SizeAcceptable(image.width(), image.height())) {
        error = TooLarge(image.width(), image.height());
        return false;
    }
    out = image;
    return true;
}

// An empty result means that the format has no Qt name: Save refuses it, and ReadWithQt lets Qt
// detect the format.
QByteArray QtFormatName(int format)
{
    switch (format) {
    case TqvImageKit::ifBmp:
        return "bmp";
    case TqvImageKit::ifGif:
        return "gif";
    case TqvImageKit::ifJpg:
        return "jpeg";
    case TqvImageKit::ifPng:
        return "png";
    case TqvImageKit::ifIco:
        return "ico";
    default:
        return {};
    }
}

} // namespace

int TqvImageKit::FormatFromExtension(const QString &extension)
{
    // "JPEG" is cut to "jpe" and "tiff" to "tif". With its dot, ".bmp" would become ".bm" and
    // match nothing.
    const QString e = extension.left(3).toLower();
    if (e == QLatin1String("bmp"))
        return ifBmp;
    if (e == QLatin1String("gif"))
        return ifGif;
    if (e == QLatin1String("jpg") || e == QLatin1String("jpe"))
        return ifJpg;
    if (e == QLatin1String("png"))
        return ifPng;
    if (e == QLatin1String("ico"))
        return ifIco;
    if (e == QLatin1String("tif"))
        return ifTif;
    if (e == QLatin1String("jp2"))
        return ifJp2;
    if (e == QLatin1String("j2k") || e == QLatin1String("j2c") || e == QLatin1String("jpc"))
        return ifJ2k;
    return ifUnknown;
}

int TqvImageKit::FormatFromContent(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return ifUnknown;
    const QByteArray head = f.read(16);
    if (head.startsWith("BM"))
        return ifBmp;
    if (head.startsWith("GIF8"))
        return ifGif;
    if (head.startsWith("\xFF\xD8\xFF"))
        return ifJpg;
    if (head.startsWith("\x89PNG"))
        return ifPng;
    // The length is given because the signature holds zero bytes; as a plain C string it would end
    // at the first one. The same goes for the big-endian TIFF and JP2 signatures below.
    if (head.startsWith(QByteArray("\x00\x00\x01\x00", 4)))
        return ifIco;
    if (head.startsWith("II*") || head.startsWith(QByteArray("MM\x00*", 4)))
        return ifTif;
    if (head.startsWith(QByteArray("\x00\x00\x00\x0CjP  ", 8)))
        return ifJp2;
    if (head.startsWith("\xFF\x4F\xFF\x51"))
        return ifJ2k;
    return ifUnknown;
}

bool TqvImageKit::Decode(const QString &path, int format, QImage &out)
{
    switch (format) {
    case ifTif:
        return ReadTiff(path, out, m_lastError);
    case ifJp2:
        return ReadJpeg2000(path, OPJ_CODEC_JP2, out, m_lastError);
    case ifJ2k:
        return ReadJpeg2000(path, OPJ_CODEC_J2K, out, m_lastError);
    case ifUnknown:
        m_lastError = QStringLiteral("Unknown picture format.");
        return false;
    default:
        return ReadWithQt(path, QtFormatName(format), out, m_lastError);
    }
}

// Decoding goes into a local image and m_image is replaced on success, so a failed load keeps the
// former picture.
bool TqvImageKit::Load(const QString &path, int format)
{
    m_lastError.clear();
    if (!QFileInfo(path).isFile()) {
        m_lastError = QStringLiteral("The file does not exist.");
        return false;
    }
    QImage image;
    if (Decode(path, format, image)) {
        m_image = image;
        return true;
    }
    const QString first = m_lastError;
    const int byContent = FormatFromContent(path);
    // A second try makes sense when the content names a different format: a JP2 file called
    // "x.tif" fails in ReadTiff, is recognised as ifJp2 and decoded as such.
    if (byContent != ifUnknown && byContent != format && Decode(path, byContent, image)) {
        m_lastError.clear();
        m_image = image;
        return true;
    }
    // No second decoding ran in these cases, so the first error is restored. Otherwise the message
    // of the second try stays, as it fits the file's real format.
    if (byContent == format || byContent == ifUnknown)
        m_lastError = first.isEmpty() ? QStringLiteral("The file is no picture or is damaged.") : first;
    return false;
}

bool TqvImageKit::Save(const QString &path, int format, int quality)
{
    m_lastError.clear();
    if (m_image.isNull()) {
        m_lastError = QStringLiteral("The image is empty.");
        return false;
    }
    if (format == ifTif)
        return WriteTiff(path, m_image, m_lastError);
    const QByteArray qtFormat = QtFormatName(format);
    // This also turns down JPEG 2000, which has no Qt name, and formats for which the installed Qt
    // has no writer.
    if (qtFormat.isEmpty() || !QImageWriter::supportedImageFormats().contains(qtFormat)) {
        m_lastError = QStringLiteral("Writing this picture format is not supported.");
        return false;
    }
    QImageWriter writer(path, qtFormat);
    // Zero or a negative quality leaves the writer's default, and values above 100 are cut to 100.
    if (format == ifJpg && quality > 0)
        writer.setQuality(qBound(1, quality, 100));
    QImage image = m_image;
    // JPEG and BMP are written as plain RGB, so alpha and an 8-bit palette are not carried over.
    // The conversion works on a copy; m_image stays as it is.
    if (format == ifJpg || format == ifBmp)
        image = image.convertToFormat(QImage::Format_RGB32);
    if (!writer.write(image)) {
        m_lastError = writer.errorString();
        return false;
    }
    return true;
}

// The step through RGB32 removes alpha before the palette is chosen. An image that is already
// indexed keeps its palette, and WriteTiff later stores the result as a palette picture.
void TqvImageKit::ReduceTo8Bits()
{
    if (!m_image.isNull() && m_image.format() != QImage::Format_Indexed8)
        m_image = m_image.convertToFormat(QImage::Format_RGB32)
                      .convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither | Qt::PreferDither);
}
