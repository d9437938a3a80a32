/*
 * Draws bitmaps, icons, shadows, gradients, noisy fills, borders, lines and text through a
 * QPainter, computing pixels as 0xAARRGGBB words. PaintBitmapCell cuts a cell for PaintBitmap,
 * which like PaintIcon lets RecolorBitmap derive an image and a shadow mask, then calls
 * PaintShadow and last DrawMaskedImage. RecolorBitmap records in m_hasAlpha that it met a nonzero
 * alpha byte, and DrawMaskedImage picks its method by that flag, so a paint call has to clear it
 * first. FillRectEffect draws gradients as bands and leaves textures to FillDibEffect, which fills
 * m_dib with palette indices and noise from qvRand.
 */
#include "ui/Uqvgdidraw.h"

#include <QLinearGradient>
#include <QPaintEngine>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace {
thread_local unsigned t_randSeed = 1;

// The edge is exclusive, one past QRect::right(): x = 10 and width 5 give 15, where right() gives
// 14.
int RectRight(const QRect &r)
{
    return r.x() + r.width();
}
int RectBottom(const QRect &r)
{
    return r.y() + r.height();
}

int Chan(std::uint32_t p, int shift)
{
    return static_cast<int>((p >> shift) & 0xFF);
}
std::uint32_t MakePixel(int r, int g, int b)
{
    return (static_cast<std::uint32_t>(r & 0xFF) << 16) | (static_cast<std::uint32_t>(g & 0xFF) << 8) |
           static_cast<std::uint32_t>(b & 0xFF);
}

// The image as ARGB32 pixel values; an image without an alpha channel gets alpha bytes of 0.
QImage PixelValues(const QImage &src)
{
    QImage img = src.convertToFormat(QImage::Format_ARGB32);
    // The conversion gives such an image alpha 255 everywhere. Left in place, that would make
    // RecolorBitmap set m_hasAlpha for plain bitmaps, and DrawMaskedImage would then ignore their
    // mask.
    if (!src.hasAlphaChannel()) {
        for (int y = 0; y < img.height(); ++y) {
            auto *line = reinterpret_cast<std::uint32_t *>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                line[x] &= 0x00FFFFFF;
        }
    }
    return img;
}

// The same pixels, read as opaque.
QImage Opaque(const QImage &argb)
{
    // This QImage only borrows the buffer of argb, so the deep copy is what lets the result
    // outlive it.
    QImage img(argb.constBits(), argb.width(), argb.height(), argb.bytesPerLine(), QImage::Format_RGB32);
    return img.copy();
}

// A cubic curve for v from -127 to 128, flat around 0 and steep at the ends, with the sign kept:
// 64 gives 16 and 127 gives 125.
int Cube(int v)
{
    return ((v * v * v) / 128) / 128;
}
} // namespace

int qvRand()
{
    // The step relies on unsigned wraparound. The result is bits 16 to 30 of the new seed, so 0 to
    // 32767: seed 1 becomes 2745024 and yields 41.
    t_randSeed = t_randSeed * 214013u + 2531011u;
    return static_cast<int>((t_randSeed >> 16) & 0x7FFF);
}

void qvSrand(unsigned seed)
{
    t_randSeed = seed;
}

Qt::PenStyle PenStyleOf(int code)
{
    switch (code) {
    case 0:
        return Qt::NoPen;
    case 2:
        return Qt::DashLine;
    case 3:
        return Qt::DotLine;
    case 4:
        return Qt::DashDotLine;
    case 5:
        return Qt::DashDotDotLine;
    // Code 6, the double line, also ends up here; DrawBorder and DrawLine produce it by drawing a
    // second solid line.
    default:
        return Qt::SolidLine;
    }
}

TqvGdiDraw::~TqvGdiDraw()
{
    m_dib.Clear();
}

std::uint32_t TqvGdiDraw::GrayColor(std::uint32_t p)
{
    const int g = static_cast<int>(Chan(p, 16) * 0.299 + Chan(p, 8) * 0.587 + Chan(p, 0) * 0.114);
    return MakePixel(g, g, g);
}

std::uint32_t TqvGdiDraw::InvertColor(std::uint32_t p)
{
    return MakePixel(255 - Chan(p, 16), 255 - Chan(p, 8), 255 - Chan(p, 0));
}

std::uint32_t TqvGdiDraw::DarkenColor(std::uint32_t p, double factor)
{
    // A factor outside this range leaves the colour alone but still drops the alpha byte. With
    // 0.75, a channel of 200 becomes 150.
    if (factor < 0 || factor >= 1)
        return p & 0x00FFFFFF;
    return MakePixel(static_cast<int>(Chan(p, 16) * factor), static_cast<int>(Chan(p, 8) * factor),
                     static_cast<int>(Chan(p, 0) * factor));
}

std::uint32_t TqvGdiDraw::LightenColor(std::uint32_t p, double amount)
{
    if (amount <= 0 || amount > 1)
        return p & 0x00FFFFFF;
    auto up = [amount](int c) { return static_cast<int>(std::min(c * (1 + amount), 255.0)); };
    return MakePixel(up(Chan(p, 16)), up(Chan(p, 8)), up(Chan(p, 0)));
}

std::uint32_t TqvGdiDraw::BlendColors(std::uint32_t a, double wa, std::uint32_t b, double wb)
{
    // The weights need not add up to 1; the clamp catches any excess. For 200 and 100, weights of
    // 0.5 each give 150, and weights of 1 each give 300, cut to 255.
    auto mix = [&](int shift) {
        return std::clamp(static_cast<int>(Chan(a, shift) * wa + Chan(b, shift) * wb), 0, 255);
    };
    return MakePixel(mix(16), mix(8), mix(0));
}

int TqvGdiDraw::AlphaBlendRect(QPainter &dest, int x, int y, int width, int height, const QImage &source, int sx,
                               int sy, int percent)
{
    if (!dest.isActive() || source.isNull() || width <= 0 || height <= 0)
        return 0;
    // Alpha in the source is ignored here: a half-transparent pixel is drawn with its full colour,
    // and only percent decides how much shows through.
    const QImage area = Opaque(PixelValues(source.copy(sx, sy, width, height)));
    dest.save();
    dest.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // This replaces the painter's own opacity until restore(): 40 gives 0.4, negative values 0.
    // From 100 up the painter's current opacity stays in force.
    if (percent < 100)
        dest.setOpacity(std::max(percent, 0) * 0.01);
    dest.drawImage(x, y, area);
    dest.restore();
    return 1;
}

int TqvGdiDraw::AlphaBlendByAlpha(QPainter &dest, int x, int y, int width, int height, const QImage &source, int sx,
                                  int sy)
{
    if (!dest.isActive() || source.isNull() || width <= 0 || height <= 0)
        return 0;
    const QImage area = source.copy(sx, sy, width, height).convertToFormat(QImage::Format_ARGB32);
    dest.save();
    dest.setCompositionMode(QPainter::CompositionMode_SourceOver);
    dest.drawImage(x, y, area);
    dest.restore();
    return 1;
}

// The result is always width by height, and positions beyond the bitmap count as 0. The effects
// change only the colour, while the source's alpha byte passes through. m_hasAlpha can be set here
// but is not cleared, so it collects over several calls.
QImage TqvGdiDraw::RecolorBitmap(const QImage &bitmap, int width, int height, std::uint16_t flags, bool useTransparent,
                                 TColorRef transparentColor, TColorRef fillColor)
{
    if (bitmap.isNull() || width <= 0 || height <= 0)
        return {};
    QImage src = PixelValues(bitmap);
    QImage out(width, height, QImage::Format_ARGB32);
    if (out.isNull())
        return {};
    out.fill(0);
    const std::uint32_t transparentPixel = RefToPixel(transparentColor);
    const std::uint32_t fillPixel = RefToPixel(fillColor);
    for (int y = 0; y < height; ++y) {
        auto *dst = reinterpret_cast<std::uint32_t *>(out.scanLine(y));
        const auto *srcLine =
            y < src.height() ? reinterpret_cast<const std::uint32_t *>(src.constScanLine(y)) : nullptr;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = (srcLine && x < src.width()) ? srcLine[x] : 0;
            if (c & 0xFF000000)
                m_hasAlpha = true;
            std::uint32_t d = 0;
            if (!(useTransparent && (c & 0x00FFFFFF) == transparentPixel)) {
                // The order matters: darken and lighten work on the gray value, and colorize
                // discards what came before. A gray of 200 with both darken and lighten becomes
                // 150, then 187.
                d = (flags & rfGray) ? GrayColor(c) : (c & 0x00FFFFFF);
                if (flags & rfDarken)
                    d = DarkenColor(d, 0.75);
                if (flags & rfLighten)
                    d = LightenColor(d, 0.25);
                if (flags & rfColorize)
                    d = fillPixel;
            }
            // Inversion also reaches keyed pixels, whose d is 0. The mask in PaintBitmap depends
            // on it: with a white fill, kept pixels go from white to black, keyed ones from 0 to
            // white.
            if (flags & rfInvert)
                d = InvertColor(d);
            dst[x] = (c & 0xFF000000) | (d & 0x00FFFFFF);
        }
    }
    return out;
}

QImage TqvGdiDraw::StretchIcon(const QImage &icon, int width, int height)
{
    if (icon.isNull() || width <= 0 || height <= 0)
        return {};
    return icon.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

bool TqvGdiDraw::TransparentStretchBlt(QPainter &dest, int x, int y, int width, int height, const QImage &source,
                                       int sx, int sy, int sw, int sh, TColorRef keyColor)
{
    if (source.isNull() || width <= 0 || height <= 0 || sw <= 0 || sh <= 0)
        return false;
    // Scaling without smoothing keeps exact source colours. Smoothing would mix the key colour
    // into its neighbours, and those mixtures would miss the comparison below and leave a fringe.
    QImage tmp = source.copy(sx, sy, sw, sh)
                     .scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                     .convertToFormat(QImage::Format_ARGB32);
    if (tmp.isNull())
        return false;
    const std::uint32_t key = RefToPixel(keyColor);
    for (int row = 0; row < tmp.height(); ++row) {
        auto *line = reinterpret_cast<std::uint32_t *>(tmp.scanLine(row));
        for (int col = 0; col < tmp.width(); ++col)
            line[col] = ((line[col] & 0x00FFFFFF) == key) ? 0 : (line[col] | 0xFF000000);
    }
    dest.drawImage(x, y, tmp);
    return true;
}

bool TqvGdiDraw::GradientFillRect(QPainter &dest, const QRect &rect, TColor startColor, TColor endColor, int direction)
{
    if (!dest.isActive())
        return false;
    if (rect.width() <= 0 || rect.height() <= 0)
        return true;
    QLinearGradient gradient;
    // 1 runs the gradient from top to bottom, any other value from left to right.
    if (direction == 1) {
        gradient.setStart(0, rect.y());
        gradient.setFinalStop(0, RectBottom(rect));
    } else {
        gradient.setStart(rect.x(), 0);
        gradient.setFinalStop(RectRight(rect), 0);
    }
    gradient.setColorAt(0, ColorToQColor(startColor));
    gradient.setColorAt(1, ColorToQColor(endColor));
    dest.fillRect(rect, gradient);
    return true;
}

void TqvGdiDraw::FillGradientBands(QPainter &dest, const QRect &rect, TColorRef from, TColorRef to, bool horizontal)
{
    const qint64 left = rect.x(), top = rect.y(), width = rect.width(), height = rect.height();
    for (int i = 0; i < 64; ++i) {
        // The weights add up to 64, so the first band is exactly from, while the last stops one
        // step short of to: going from 0 to 255 it reaches (63 * 255) >> 6 = 251.
        const int r = ((64 - i) * GetRValue(from) + i * GetRValue(to)) >> 6;
        const int g = ((64 - i) * GetGValue(from) + i * GetGValue(to)) >> 6;
        const int b = ((64 - i) * GetBValue(from) + i * GetBValue(to)) >> 6;
        QRect band;
        if (horizontal) {
            // Each band ends where the next begins, so rounding leaves no gaps. A width of 100
            // gives 0 to 1, then 1 to 3; below 64 pixels some bands are empty and skipped.
            const qint64 a = left + ((width * i) >> 6);
            const qint64 e = left + ((width * (i + 1)) >> 6);
            band = QRect(static_cast<int>(a), rect.y(), static_cast<int>(e - a), rect.height());
        } else {
            const qint64 a = top + ((height * i) >> 6);
            const qint64 e = top + ((height * (i + 1)) >> 6);
            band = QRect(rect.x(), static_cast<int>(a), rect.width(), static_cast<int>(e - a));
        }
        if (band.width() > 0 && band.height() > 0)
            dest.fillRect(band, QColor(r, g, b));
    }
}

namespace {
// The part of the rectangle that can reach the painter's device (in the painter's coordinates).
QRect VisiblePart(const QPainter &p, const QRect &r)
{
    QRect visible = r;
    if (const QPaintDevice *dev = p.device()) {
        // The device rectangle is mapped back through the inverse transform and widened by one
        // unit on each side to cover rounding. A transform without an inverse skips this cut.
        const QRect devRect(0, 0, dev->width(), dev->height());
        bool invertible = false;
        const QTransform inverse = p.worldTransform().inverted(&invertible);
        if (invertible)
            visible = visible.intersected(inverse.mapRect(devRect).adjusted(-1, -1, 1, 1));
    }
    if (p.hasClipping())
        visible = visible.intersected(p.clipBoundingRect().toAlignedRect());
    return visible;
}
} // namespace

void TqvGdiDraw::FillRectEffect(QPainter &dest, int effect, const QRect &rect, TColorRef c1, TColorRef c2, TColorRef c3,
                                std::uint8_t noise, std::uint8_t tintPercent, TqvEffectExtent extent)
{
    const int left = rect.x(), top = rect.y(), right = RectRight(rect), bottom = RectBottom(rect);
    const int midX = left + (right - left) / 2;
    const int midY = top + (bottom - top) / 2;
    switch (effect) {
    case feHGradient:
        FillGradientBands(dest, rect, c1, c3, true);
        return;
    case feVGradient:
        FillGradientBands(dest, rect, c1, c3, false);
        return;
    case feHCGradient:
        FillGradientBands(dest, QRect(left, top, midX - left, bottom - top), c1, c3, true);
        FillGradientBands(dest, QRect(midX, top, right - midX, bottom - top), c3, c1, true);
        return;
    case feVCGradient:
        FillGradientBands(dest, QRect(left, top, right - left, midY - top), c1, c3, false);
        FillGradientBands(dest, QRect(left, midY, right - left, bottom - midY), c3, c1, false);
        return;
    case fe3HGradient:
        FillGradientBands(dest, QRect(left, top, midX - left, bottom - top), c1, c2, true);
        FillGradientBands(dest, QRect(midX, top, right - midX, bottom - top), c2, c3, true);
        return;
    case fe3VGradient:
        FillGradientBands(dest, QRect(left, top, right - left, midY - top), c1, c2, false);
        FillGradientBands(dest, QRect(left, midY, right - left, bottom - midY), c2, c3, false);
        return;
    default:
        break;
    }
    // The gradients above need no such test, since FillGradientBands skips empty bands, but
    // FillDibEffect divides by both sides.
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    const bool dibEffect = effect >= feNoise && effect <= feMetal;
    if (dibEffect && extent == eeWhole) {
        FillDibEffect(effect, rect.width(), rect.height(), QRect(0, 0, rect.width(), rect.height()), c1, c2, c3, noise,
                      tintPercent);
        m_dib.Draw(dest, left, top);
        return;
    }
    // Only visible pixels are computed, though their shading still follows from the full size. A
    // rectangle over the side limit falls through to the plain c1 fill, as does an effect not
    // handled above.
    if (dibEffect && rect.width() <= kMaxVisibleEffectSide && rect.height() <= kMaxVisibleEffectSide) {
        const QRect visible = VisiblePart(dest, rect);
        if (visible.isEmpty())
            return;
        // The window in effect coordinates: columns from the left, rows from the bottom.
        const QRect window(visible.left() - left, bottom - 1 - visible.bottom(), visible.width(), visible.height());
        // For a rectangle from y = 0 to 100 with rows 0 to 29 visible, the window covers stored
        // rows 70 to 99, because 100 - 1 - 29 = 70.
        FillDibEffect(effect, rect.width(), rect.height(), window, c1, c2, c3, noise, tintPercent);
        m_dib.Draw(dest, visible.left(), visible.top());
        return;
    }
    dest.fillRect(rect, RefToQColor(c1));
}

void TqvGdiDraw::FillDibEffect(int effect, int W, int H, const QRect &window, TColorRef c1, TColorRef c2, TColorRef c3,
                               std::uint8_t noise, std::uint8_t tint)
{
    if (!m_dib.Create(window.width(), window.height(), 8))
        return;
    // Palette index 0 is c3, the middle is about c2 and 255 is c1, with straight blends between,
    // so the effects below only have to compute a level from 0 to 255.
    for (int j = 0; j <= 128; ++j)
        m_dib.SetPaletteEntry(j, (GetRValue(c3) * (128 - j) + GetRValue(c2) * j) / 128,
                              (GetGValue(c3) * (128 - j) + GetGValue(c2) * j) / 128,
                              (GetBValue(c3) * (128 - j) + GetBValue(c2) * j) / 128);
    for (int k = 1; k <= 128; ++k)
        m_dib.SetPaletteEntry(127 + k, (GetRValue(c2) * (128 - k) + GetRValue(c1) * k) / 128,
                              (GetGValue(c2) * (128 - k) + GetGValue(c1) * k) / 128,
                              (GetBValue(c2) * (128 - k) + GetBValue(c1) * k) / 128);
    m_dib.TintPalette(c1, tint);

    const int a = noise;
    // Splits the random range into noise steps. For a = 10, q is 1638, qvRand() / q runs from 0 to
    // 20 and N from -10 to 10. For a = 0 the max keeps the division valid, and N is 0 except when
    // qvRand() returns 32767, which gives 1.
    const unsigned q = 32767u / static_cast<unsigned>(std::max(1, 2 * a));
    auto N = [&]() { return static_cast<int>(static_cast<unsigned>(qvRand()) / q) - a; };
    std::uint8_t *bits = m_dib.GetBits();
    const int stride = m_dib.GetStride();
    // Columns cFirst to cLast and rows rFirst to rLast of the rectangle are kept; rows count from the bottom as stored.
    const int cFirst = window.left(), cLast = window.right(), rFirst = window.top(), rLast = window.bottom();
    // c and r are positions in the full rectangle and have to lie inside the window, since nothing
    // here checks them.
    auto at = [&](int c, int r) -> std::uint8_t & {
        return bits[static_cast<size_t>(r - rFirst) * stride + (c - cFirst)];
    };
    // The sum wraps in a byte instead of stopping at 255: 250 + 10 would give 4. Shading therefore
    // has to leave room for noise; with a = 10, feHShade yields levels from 10 to 244 before it is
    // added.
    auto add = [](std::uint8_t &px, int v) { px = static_cast<std::uint8_t>(px + v); };
    // Products of a coordinate and a factor, divided by a side, in 64 bits.
    auto scaled = [](qint64 v, qint64 factor, qint64 side) { return static_cast<int>((v * factor) / side); };

    // One random number is spent per pixel, so the loop order decides which pixel gets which
    // number, and swapping rowWise for columnWise changes the texture for a given seed.
    auto rowWise = [&](auto index) {
        for (int r = rFirst; r <= rLast; ++r)
            for (int c = cFirst; c <= cLast; ++c) {
                std::uint8_t &px = at(c, r);
                px = static_cast<std::uint8_t>(index(c, r));
                add(px, N());
            }
    };
    auto columnWise = [&](auto index) {
        for (int c = cFirst; c <= cLast; ++c)
            for (int r = rFirst; r <= rLast; ++r) {
                std::uint8_t &px = at(c, r);
                px = static_cast<std::uint8_t>(index(c, r));
                add(px, N());
            }
    };

    switch (effect) {
    case feNoise:
        rowWise([](int, int) { return 128; });
        break;
    case feDiagShade: {
        // Two ramps of half the range each add up, so levels run from about a at the bottom right
        // (c3) to about 255 - a at the top left (c1).
        const int s = (255 - 2 * a) / 2;
        rowWise([&](int c, int r) { return scaled(r, s, H) + a + scaled(W - c, s, W); });
        break;
    }
    case feHShade: {
        const int s = 255 - 2 * a;
        rowWise([&](int, int r) { return scaled(r, s, H) + a; });
        break;
    }
    case feVShade: {
        const int s = 255 - 2 * a;
        columnWise([&](int c, int) { return scaled(W - c, s, W) + a; });
        break;
    }
    case feHBump:
        // The cubic curve holds the middle near c2 and bends sharply to c3 at the bottom and c1 at
        // the top. With a = 10 the lowest row gets 128 - 115 = 13, which leaves room for noise of
        // 10.
        rowWise([&](int, int r) { return 128 + ((128 - a) * Cube(scaled(r, 255, H) - 127)) / 128; });
        break;
    case feVBump:
        columnWise([&](int c, int) { return 128 + ((128 - a) * Cube(scaled(W - c, 255, W) - 127)) / 128; });
        break;
    case feSoftBump:
        rowWise([&](int c, int r) {
            const int vr = scaled(r, 255, H) - 127;
            const int vc = scaled(W - c, 255, W) - 127;
            int index = 128 + ((128 - a) * (Cube(vr) + Cube(vc))) / 128;
            // Both curves together can leave the range: at the top left corner of a large
            // rectangle with a = 10 the sum is 128 + 233 = 361, cut to 245. Clamping to this
            // margin keeps the noise from wrapping the byte.
            index = std::max(index, a);
            index = std::min(index, 255 - a);
            return index;
        });
        break;
    case feHardBump: {
        // The factor leaves a margin of 2 * a because pixels outside the edge bands get noise
        // twice, once here and once in the loop below.
        rowWise([&](int, int r) { return 128 + ((128 - 2 * a) * Cube(scaled(r, 255, H) - 127)) / 128; });
        // The edges: a zero radius or height term would divide by zero; both are taken as at least 1.
        const qint64 R = std::max(1, std::min(W / 6, 16));
        const qint64 Q = std::max<qint64>(1, (qint64(H) * H) / 4);
        for (int r = rFirst; r <= rLast; ++r)
            for (int c = cFirst; c <= cLast; ++c) {
                std::uint8_t &px = at(c, r);
                const qint64 dy = r - H / 2;
                const qint64 dx = c - W / 2;
                // o is half the width of the body at this row, a parabola that leaves side bands R
                // wide at mid-height and none at the very bottom. For W = 120 and H = 40, R is 16
                // and Q is 400: at r = 20, o is 44 and columns 0 to 15 and 105 to 119 belong to
                // the bands; at r = 0, o is 60 and no column does.
                const qint64 o = (dy * dy * R) / Q + W / 2 - R;
                // The right band falls toward c3, the left one rises toward c1. Both assign, so
                // noise already in the pixel is discarded.
                if (o < dx)
                    px = static_cast<std::uint8_t>(scaled(W - c, 128, R) + a);
                if (dx + o < 0)
                    px = static_cast<std::uint8_t>((255 - a) - scaled(c, 128, R));
                add(px, N());
            }
        break;
    }
    case feMetal: {
        // The last loop reads each pixel back as its streak level, so pixels without a streak have
        // to start at 0.
        m_dib.FillBits(0);
        // 32767 div W (or H) is 0 for a side wider than 32767 pixels; the divisors are taken as at least 1.
        const int dw = std::max(1, 32767 / W);
        const int dh = std::max(1, 32767 / H);
        const int dm = std::max(1, 32767 / std::min(W, H));
        // SetPixel counts y from the top of the kept window, which lies this many rows below the top.
        const int windowTop = H - 1 - rLast;
        // Streaks are placed by the full W and H, and each round draws four random numbers
        // whatever the window is. The level v runs from 0 to 40 (32767 / 819).
        for (int i = 0; i < 200; ++i) {
            const int x0 = qvRand() / dw;
            const int y0 = qvRand() / dh;
            const int L = (qvRand() / dm) / 2;
            const std::uint8_t v = static_cast<std::uint8_t>(qvRand() / 819);
            for (int k = 0; k < L; ++k) {
                if (x0 - k > 0 && y0 + k < H)
                    m_dib.SetPixel(x0 - k - cFirst, y0 + k - windowTop, v);
                if (x0 + k < W && y0 - k > 0)
                    m_dib.SetPixel(W - x0 + k - cFirst, y0 - k - windowTop, v);
            }
        }
        // Takes 40 for the streaks and 2 * a for noise out of the range, then halves the rest
        // between two ramps. Noise is added below without subtracting a: with a = 10, s is 97 and
        // the sum stays within 97 + 97 + 40 + 20 = 254.
        const int s = (255 - 2 * a - 40) / 2;
        for (int r = rFirst; r <= rLast; ++r)
            for (int c = cFirst; c <= cLast; ++c) {
                std::uint8_t &px = at(c, r);
                px = static_cast<std::uint8_t>(scaled(r, s, H) + scaled(W - c, s, W) + px);
                add(px, static_cast<int>(static_cast<unsigned>(qvRand()) / q));
            }
        break;
    }
    default:
        break;
    }
}

void TqvGdiDraw::TileBitmap(QPainter &dest, int x, int y, int width, int height, const QImage &source, int sx, int sy,
                            int tileWidth, int tileHeight)
{
    if (source.isNull() || tileWidth <= 0 || tileHeight <= 0 || width <= 0 || height <= 0)
        return;
    // The tile as the source shows it (what lies beyond the source stays transparent), repeated by a brush
    // from (x, y), so that only what the painter can show is drawn.
    QImage tile(tileWidth, tileHeight, QImage::Format_ARGB32_Premultiplied);
    if (tile.isNull())
        return;
    tile.fill(Qt::transparent);
    {
        // The painter has its own block because it must finish before the tile goes into a brush.
        // Source mode copies alpha instead of blending.
        QPainter p(&tile);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(0, 0), source, QRect(sx, sy, tileWidth, tileHeight));
    }
    dest.save();
    dest.setBrushOrigin(x, y);
    dest.fillRect(QRect(x, y, width, height), QBrush(tile));
    dest.restore();
}

void TqvGdiDraw::DrawMaskedImage(QPainter &dest, int x, int y, const QImage &mask, const QImage &image)
{
    if (m_hasAlpha) {
        AlphaBlendByAlpha(dest, x, y, image.width(), image.height(), image, 0, 0);
        return;
    }
    dest.save();
    if (dest.paintEngine() && dest.paintEngine()->hasFeature(QPaintEngine::RasterOpModes)) {
        // AND with the mask, then OR with the image. White mask pixels keep the destination and
        // black ones clear it, so the image has to be black wherever the mask is white: (0x5A &
        // 0xFF) | 0x00 stays 0x5A, while (0x5A & 0x00) | image gives the image.
        dest.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        dest.drawImage(x, y, Opaque(mask));
        dest.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
        dest.drawImage(x, y, Opaque(image));
    } else {
        // Without raster operations: the pixels under black mask pixels are replaced by the image.
        QImage cut = Opaque(image).convertToFormat(QImage::Format_ARGB32);
        for (int row = 0; row < cut.height(); ++row) {
            auto *line = reinterpret_cast<std::uint32_t *>(cut.scanLine(row));
            // The mask is read at the image's rows and columns, so it must be 32-bit and at least
            // as large; both callers pass equal sizes.
            const auto *m = reinterpret_cast<const std::uint32_t *>(mask.constScanLine(row));
            for (int col = 0; col < cut.width(); ++col)
                if ((m[col] & 0x00FFFFFF) != 0)
                    line[col] = 0;
        }
        dest.setCompositionMode(QPainter::CompositionMode_SourceOver);
        dest.drawImage(x, y, cut);
    }
    dest.restore();
}

void TqvGdiDraw::PaintBitmap(QPainter &dest, int x, int y, int width, int height, const QImage &bitmap,
                             bool useTransparent, TColorRef transparentColor, std::uint16_t flags, bool offset,
                             int offsetX, int offsetY, int blurX, int blurY, TColorRef color)
{
    m_hasAlpha = false;
    if (bitmap.isNull() || width <= 0 || height <= 0)
        return;
    const QImage copy = bitmap.size() == QSize(width, height)
                            ? bitmap
                            : bitmap.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QImage mask =
        RecolorBitmap(copy, width, height, rfColorize | rfInvert, useTransparent, transparentColor, 0xFFFFFF);
    const QImage image = RecolorBitmap(copy, width, height, flags, useTransparent, transparentColor, color);
    if (mask.isNull() || image.isNull())
        return;
    int ix = x, iy = y;
    if (offset) {
        const int px = x + offsetX, py = y + offsetY;
        // With a shadow flag the offset moves only the shadow, and the bitmap is drawn over it at
        // (x, y). Without one the offset moves the bitmap itself.
        if (flags & (rfShadow | rfSoftShadow)) {
            const bool hadAlpha = m_hasAlpha;
            // The colour goes in inverted and rfInvert turns it back, so kept pixels hold the
            // colour and keyed ones white. PaintShadow takes its strength from the blue byte: gray
            // 128 is passed as 127, comes back as 128 and darkens by 127.
            const QImage shadow = RecolorBitmap(copy, width, height, rfColorize | rfInvert, useTransparent,
                                                transparentColor, PixelToRef(InvertColor(RefToPixel(color))));
            m_hasAlpha = hadAlpha;
            PaintShadow(dest, px, py, width, height, shadow, (flags & rfSoftShadow) != 0, blurX, blurY);
        } else {
            ix = px;
            iy = py;
        }
    }
    DrawMaskedImage(dest, ix, iy, mask, image);
}

void TqvGdiDraw::PaintIcon(QPainter &dest, int x, int y, int width, int height, const QImage &icon, std::uint16_t flags,
                           bool offset, int offsetX, int offsetY, int blurX, int blurY, TColorRef color)
{
    m_hasAlpha = false;
    if (icon.isNull() || width <= 0 || height <= 0)
        return;
    const QImage copy = (icon.size() == QSize(width, height) ? icon : StretchIcon(icon, width, height))
                            .convertToFormat(QImage::Format_ARGB32);
    // The icon's mask bitmap: white where the icon is transparent, black elsewhere (no alpha).
    QImage iconMask(width, height, QImage::Format_RGB32);
    for (int row = 0; row < height; ++row) {
        const auto *src = reinterpret_cast<const std::uint32_t *>(copy.constScanLine(row));
        auto *m = reinterpret_cast<std::uint32_t *>(iconMask.scanLine(row));
        for (int col = 0; col < width; ++col)
            m[col] = (src[col] >> 24) == 0 ? 0xFFFFFFFF : 0xFF000000;
    }
    QImage image;
    // Colorizing starts from the mask, whose black pixels are the solid ones. The mask carries no
    // alpha, so m_hasAlpha stays false and the image is drawn through the mask, whereas a
    // full-colour icon with any nonzero alpha takes the alpha route.
    if (flags & rfColorize)
        image = RecolorBitmap(iconMask, width, height, flags, true, 0xFFFFFF, color);
    else
        image = RecolorBitmap(copy, width, height, flags, true, 0x000000, color);
    if (image.isNull())
        return;
    int ix = x, iy = y;
    if (offset) {
        const int px = x + offsetX, py = y + offsetY;
        if (flags & (rfShadow | rfSoftShadow)) {
            const bool hadAlpha = m_hasAlpha;
            const QImage shadow = RecolorBitmap(iconMask, width, height, rfColorize | rfInvert, true, 0xFFFFFF,
                                                PixelToRef(InvertColor(RefToPixel(color))));
            m_hasAlpha = hadAlpha;
            PaintShadow(dest, px, py, width, height, shadow, (flags & rfSoftShadow) != 0, blurX, blurY);
        } else {
            ix = px;
            iy = py;
        }
    }
    DrawMaskedImage(dest, ix, iy, PixelValues(iconMask), image);
}

void TqvGdiDraw::PaintBitmapCell(QPainter &dest, int x, int y, int width, int height, const QImage &strip, int index,
                                 int cellWidth, int cellHeight, bool useTransparent, TColorRef transparentColor,
                                 std::uint16_t flags, bool offset, int offsetX, int offsetY, int blurX, int blurY,
                                 TColorRef color)
{
    if (strip.isNull() || cellWidth <= 0 || cellHeight <= 0)
        return;
    // Cells are numbered row by row, and partial ones at the right or bottom are left out. A 64 by
    // 32 strip of 16 by 16 cells has 4 columns and 8 cells, and index 5 is cut at (16, 16). A
    // strip narrower than a cell gives count 0, and returning then also keeps index % columns from
    // dividing by zero.
    const int columns = strip.width() / cellWidth;
    const int count = columns * (strip.height() / cellHeight);
    if (count == 0 || index < 0 || index >= count)
        return;
    const QImage cell =
        strip.copy((index % columns) * cellWidth, (index / columns) * cellHeight, cellWidth, cellHeight);
    PaintBitmap(dest, x, y, width, height, cell, useTransparent, transparentColor, flags, offset, offsetX, offsetY,
                blurX, blurY, color);
}

void TqvGdiDraw::PaintShadow(QPainter &dest, int x, int y, int width, int height, const QImage &mask, bool soft,
                             int blurX, int blurY)
{
    if (mask.isNull() || width <= 0 || height <= 0)
        return;
    // The mask as it lies over the area: white leaves the destination, black darkens it fully. Soft: the
    // mask is stretched into the inner rectangle (so the blurred edge stays inside the area) and blurred.
    QImage section(width, height, QImage::Format_RGB32);
    if (section.isNull())
        return;
    if (soft) {
        if (blurX % 2 == 0)
            ++blurX;
        if (blurY % 2 == 0)
            ++blurY;
        blurX = std::max(blurX, 1);
        blurY = std::max(blurY, 1);
        section.fill(Qt::white);
        // For a width of 40 and blurX 4, made 5, the mask is drawn 35 wide from column 2, leaving
        // 2 columns on the left and 3 on the right for a blur that reaches 2 pixels. If nothing is
        // left inside, the section stays white and no shadow appears.
        const int iw = width - blurX, ih = height - blurY;
        if (iw > 0 && ih > 0) {
            QPainter p(&section);
            p.drawImage(QRect(blurX / 2, blurY / 2, iw, ih), Opaque(PixelValues(mask)));
        }
    } else {
        section = Opaque(PixelValues(mask.scaled(width, height)));
    }
    // How much each pixel darkens: 255 - the mask's blue byte (outside positions count as white).
    QImage darkness(width, height, QImage::Format_Alpha8);
    for (int row = 0; row < height; ++row) {
        const auto *line = reinterpret_cast<const std::uint32_t *>(section.constScanLine(row));
        uchar *out = darkness.scanLine(row);
        for (int col = 0; col < width; ++col)
            out[col] = static_cast<uchar>(255 - (line[col] & 0xFF));
    }
    if (soft)
        darkness = BlurAlpha(darkness, blurX, blurY);
    // The shade is black throughout and only its alpha varies, so the shadow darkens the
    // destination without tinting it.
    QImage shade(width, height, QImage::Format_ARGB32);
    shade.fill(Qt::black);
    shade.setAlphaChannel(darkness);
    dest.save();
    dest.setCompositionMode(QPainter::CompositionMode_SourceOver);
    dest.drawImage(x, y, shade);
    dest.restore();
}

QImage TqvGdiDraw::BlurAlpha(const QImage &mask, int blurX, int blurY)
{
    const QImage src = mask.convertToFormat(QImage::Format_Alpha8);
    if (blurX % 2 == 0)
        ++blurX;
    if (blurY % 2 == 0)
        ++blurY;
    blurX = std::clamp(blurX, 1, 255);
    blurY = std::clamp(blurY, 1, 255);
    const int w = src.width(), h = src.height();
    if (w <= 0 || h <= 0)
        return src;
    // Two sliding-window passes of box sums, rows first.
    std::vector<int> rows(static_cast<size_t>(w) * h);
    const int hx = blurX / 2, hy = blurY / 2;
    for (int y = 0; y < h; ++y) {
        const uchar *line = src.constScanLine(y);
        auto value = [&](int x) { return (x >= 0 && x < w) ? line[x] : 0; };
        int sum = 0;
        // The first window is summed in full; each step then adds the pixel entering on the right
        // and removes the one leaving on the left, so the cost per pixel does not grow with the
        // blur size. Sums stay undivided and reach at most 255 * 255 = 65025.
        for (int x = -hx; x <= hx; ++x)
            sum += value(x);
        for (int x = 0; x < w; ++x) {
            rows[static_cast<size_t>(y) * w + x] = sum;
            sum += value(x + hx + 1) - value(x - hx);
        }
    }
    QImage dst(w, h, QImage::Format_Alpha8);
    // A single division by the whole box area avoids rounding twice. With a 3 by 3 box, a lone
    // inner pixel of 255 becomes nine pixels of 255 / 9 = 28.
    const qint64 div = static_cast<qint64>(blurX) * blurY;
    for (int x = 0; x < w; ++x) {
        auto value = [&](int y) -> qint64 { return (y >= 0 && y < h) ? rows[static_cast<size_t>(y) * w + x] : 0; };
        qint64 sum = 0;
        for (int y = -hy; y <= hy; ++y)
            sum += value(y);
        for (int y = 0; y < h; ++y) {
            dst.scanLine(y)[x] = static_cast<uchar>(std::clamp<qint64>(sum / div, 0, 255));
            sum += value(y + hy + 1) - value(y - hy);
        }
    }
    return dst;
}

void TqvGdiDraw::DrawBorder(QPainter &dest, const QRect &rect, const TqvBorderStyle &style)
{
    if (style.Style == 0 || style.Width <= 0)
        return;
    const int w = style.Width;
    // A pen is centred on its line, so the lines move inward by half its width: with width 4 and x
    // = 10, the left line runs at 12 and its edge falls on 10.
    const int left = rect.x() + w / 2, top = rect.y() + w / 2;
    const int right = RectRight(rect) - w / 2, bottom = RectBottom(rect) - w / 2;
    dest.save();
    dest.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(RefToQColor(style.LeftTopColor), w, PenStyleOf(style.Style), Qt::SquareCap, Qt::MiterJoin);
    dest.setPen(pen);
    if (style.Left)
        dest.drawLine(left, bottom, left, top);
    if (style.Top)
        dest.drawLine(left, top, right, top);
    // The inner line lies 2 * w further in, which leaves a gap as wide as the pen between the two.
    if (style.Style == 6) {
        if (style.Left)
            dest.drawLine(left + 2 * w, bottom - 2 * w, left + 2 * w, top + 2 * w);
        if (style.Top)
            dest.drawLine(left + 2 * w, top + 2 * w, right - 2 * w, top + 2 * w);
    }
    if (style.RightBottomColor != style.LeftTopColor) {
        pen.setColor(RefToQColor(style.RightBottomColor));
        dest.setPen(pen);
    }
    if (style.Right)
        dest.drawLine(right, top, right, bottom);
    if (style.Bottom)
        dest.drawLine(right, bottom, left, bottom);
    if (style.Style == 6) {
        if (style.Right)
            dest.drawLine(right - 2 * w, top + 2 * w, right - 2 * w, bottom - 2 * w);
        if (style.Bottom)
            dest.drawLine(right - 2 * w, bottom - 2 * w, left + 2 * w, bottom - 2 * w);
    }
    dest.restore();
}

// For style 6 both points come back moved to the second line. A horizontal line moves only in y, a
// vertical one only in x, a slanted one in both: with width 1, a line at y = 10 gets its twin at y
// = 12, and start and end then hold 12.
void TqvGdiDraw::DrawLine(QPainter &dest, QPoint &start, QPoint &end, const TqvLineStyle &style, TqvLineEnds ends)
{
    if (style.Style == 0 || style.Width <= 0)
        return;
    if (ends == leOpenEnd && start == end)
        return;
    // Open-ended: flat caps end the line at the edge of the end pixel, which stays out. A pixel spans from
    // its coordinate to the next, so a line running toward smaller coordinates moves by one on that axis.
    auto drawn = [ends](QPoint a, QPoint b) {
        // From x = 10 to x = 4 the line is drawn from 11 to 5, which covers pixels 5 to 10 and
        // leaves out 4.
        if (ends == leOpenEnd) {
            const QPoint shift(b.x() < a.x() ? 1 : 0, b.y() < a.y() ? 1 : 0);
            a += shift;
            b += shift;
        }
        return QLine(a, b);
    };
    dest.save();
    dest.setRenderHint(QPainter::Antialiasing, false);
    dest.setPen(QPen(RefToQColor(style.Color), style.Width, PenStyleOf(style.Style),
                     ends == leOpenEnd ? Qt::FlatCap : Qt::SquareCap));
    dest.drawLine(drawn(start, end));
    if (style.Style == 6) {
        const int shift = 2 * style.Width;
        const bool vertical = start.x() == end.x();
        const bool horizontal = start.y() == end.y();
        if (!vertical) {
            start.ry() += shift;
            end.ry() += shift;
        }
        if (!horizontal) {
            start.rx() += shift;
            end.rx() += shift;
        }
        dest.drawLine(drawn(start, end));
    }
    dest.restore();
}

void DrawShadowText(QPainter &dest, const QRect &rect, const QString &text, TColor color, int flags, bool enabled)
{
    dest.save();
    dest.setBackgroundMode(Qt::TransparentMode);
    if (enabled) {
        dest.setPen(ColorToQColor(color));
        dest.drawText(rect, flags, text);
    } else {
        // Disabled text ignores color and looks engraved: the highlight copy goes down first, one
        // pixel right and below, so the shadow copy covers it where they overlap.
        dest.setPen(ColorToQColor(clBtnHighlight));
        dest.drawText(rect.translated(1, 1), flags, text);
        dest.setPen(ColorToQColor(clBtnShadow));
        dest.drawText(rect, flags, text);
    }
    dest.restore();
}

// Paints nothing; it only reports whether the widget has a parent and does not fill its own
// background.
bool DrawParentThemeBackground(QWidget *widget, QPainter &, const QRect &)
{
    return widget && widget->parentWidget() && !widget->autoFillBackground();
}

// Draws nested one-pixel rings and leaves in rect what remains inside: 10 by 10 at (0, 0) with
// width 2 comes back as 6 by 6 at (2, 2). The loop stops early once nothing is left.
void Frame3D(QPainter &dest, QRect &rect, TColor topColor, TColor bottomColor, int width)
{
    const QColor top = ColorToQColor(topColor), bottom = ColorToQColor(bottomColor);
    for (int i = 0; i < width && rect.width() > 0 && rect.height() > 0; ++i) {
        const int l = rect.x(), t = rect.y(), r = rect.x() + rect.width() - 1, b = rect.y() + rect.height() - 1;
        dest.fillRect(QRect(l, t, r - l + 1, 1), top);
        dest.fillRect(QRect(l, t, 1, b - t + 1), top);
        // Drawn after the top colour, so the bottom colour takes the top right and bottom left
        // corners.
        dest.fillRect(QRect(l, b, r - l + 1, 1), bottom);
        dest.fillRect(QRect(r, t, 1, b - t + 1), bottom);
        rect.adjust(1, 1, -1, -1);
    }
}
