/*
 * Paints effect fills, borders, lines, tiles and recoloured pictures through a QPainter. Fill
 * effects 1 to 6 are drawn directly as colour bands, while 7 to 15 write palette indexes into an
 * 8-bit image of the visible part, which is drawn once at the end. Pictures are stretched, then
 * recoloured, and the resulting alpha also serves as the silhouette of the shadow. The noise
 * effects share the generator state of the object, so the number and order of the draws decide the
 * pattern, and repainting the same area gives different grain.
 */
#include "UqvHtmlGdi.h"

#include <QPaintDevice>
#include <QPen>
#include <algorithm>
#include <climits>
#include <vector>

namespace qvhtml {

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const qint64 num = qint64(a) * qint64(b);
    qint64 q = num / c;
    const qint64 rem = num % c;
    // Round half away from zero.
    if (rem != 0) {
        // Comparing twice the remainder with the divisor finds the half without fractions: 7 * 1 /
        // 2 gives q 3 and remainder 1, 2 >= 2 holds, so the result is 4; with -7 it is -4.
        const qint64 twice = 2 * (rem < 0 ? -rem : rem);
        // Widened before the sign change, because negating INT_MIN as an int would overflow.
        const qint64 absC = c < 0 ? -qint64(c) : qint64(c);
        if (twice >= absC)
            q += ((num < 0) != (c < 0)) ? -1 : 1;
    }
    return int(std::clamp<qint64>(q, INT_MIN, INT_MAX));
}

namespace {

// Code 6 (double) ends up as a solid pen; DrawBorder and DrawLine add the second line themselves.
// Code 0 does not get here, since both return on it first.
Qt::PenStyle PenStyleOf(int code)
{
    switch (code) {
    case 2:
        return Qt::DashLine;
    case 3:
        return Qt::DotLine;
    case 4:
        return Qt::DashDotLine;
    case 5:
        return Qt::DashDotDotLine;
    default:
        return Qt::SolidLine;
    }
}

QPen MakePen(ColorRef color, int style, int width)
{
    QPen pen(ToQColor(color));
    pen.setStyle(PenStyleOf(style));
    pen.setWidth(width);
    // Square caps lengthen each line by half the pen width, which fills the corners where border
    // sides meet. DrawLine replaces them with flat caps.
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// The part of the rectangle that can reach the painter's device (in the painter's coordinates).
QRect VisiblePart(const QPainter &p, const QRect &r)
{
    QRect visible = r;
    if (const QPaintDevice *dev = p.device()) {
        const QRect devRect(0, 0, dev->width(), dev->height());
        // With a transform that cannot be inverted the device limit is skipped and the rectangle
        // stays uncut by it.
        bool invertible = false;
        const QTransform inverse = p.worldTransform().inverted(&invertible);
        if (invertible)
            visible = visible.intersected(inverse.mapRect(devRect).adjusted(-1, -1, 1, 1));
    }
    // toAlignedRect rounds outward, so pixels that the clip covers only partly still count as
    // visible.
    if (p.hasClipping())
        visible = visible.intersected(p.clipBoundingRect().toAlignedRect());
    return visible;
}

// The shift picks the byte: 0 for red, 8 for green, 16 for blue.
int Channel(ColorRef c, int shift)
{
    return int((c >> shift) & 0xFF);
}

// Bends a value of -127..128 into a curve that is flat around 0 and steep at the ends, keeping the
// sign: 64 becomes 16, 127 becomes 125 and 128 stays 128.
int Cube(int v)
{
    return ((v * v * v) / 128) / 128;
}

} // namespace

int TqvHtmlGdi::Rand()
{
    // Unsigned arithmetic wraps at 32 bits by definition, and the generator relies on that.
    // Starting from 1 the state becomes 2745024, whose upper bits give 41 as the first number.
    m_seed = m_seed * 214013u + 2531011u;
    return int((m_seed >> 16) & 0x7FFF);
}

void TqvHtmlGdi::FillGradientBands(QPainter &p, const TRect &r, ColorRef from, ColorRef to, bool horizontal)
{
    // Held in 64 bits so that the products with the band number below cannot overflow.
    const qint64 extent = horizontal ? r.Width() : r.Height();
    if (extent <= 0 || r.Width() <= 0 || r.Height() <= 0)
        return;
    for (int i = 0; i < 64; ++i) {
        // Weighted mix in 64ths. Since i stops at 63, the last band is close to the end colour but
        // not equal to it: from 0 to 255 it gets 63 * 255 / 64 = 251.
        const int red = ((64 - i) * Channel(from, 0) + i * Channel(to, 0)) >> 6;
        const int green = ((64 - i) * Channel(from, 8) + i * Channel(to, 8)) >> 6;
        const int blue = ((64 - i) * Channel(from, 16) + i * Channel(to, 16)) >> 6;
        // Each band ends where the next one starts, so rounding leaves neither gaps nor overlaps.
        // An extent of 100 gives the bands 0..1, 1..3 and so on up to 100.
        const int a = int((extent * i) >> 6);
        const int b = int((extent * (i + 1)) >> 6);
        // Extents below 64 have fewer pixels than bands. With 10 pixels, bands 0 to 5 are empty
        // and band 6 paints the first pixel.
        if (b <= a)
            continue;
        const QColor c(red, green, blue);
        if (horizontal)
            p.fillRect(QRect(r.Left + a, r.Top, b - a, r.Height()), c);
        else
            p.fillRect(QRect(r.Left, r.Top + a, r.Width(), b - a), c);
    }
}

void TqvHtmlGdi::FillRectEffect(QPainter &p, int effect, const TRect &r, ColorRef c1, ColorRef c2, ColorRef c3,
                                int noise, int tint)
{
    if (r.Width() <= 0 || r.Height() <= 0)
        return;
    // An odd size gives the spare pixel to the second half: width 5 splits into 2 and 3. Both
    // halves use the same middle value and so meet exactly.
    const int halfW = r.Left + r.Width() / 2;
    const int halfH = r.Top + r.Height() / 2;
    switch (effect) {
    case 1:
        FillGradientBands(p, r, c1, c3, true);
        return;
    case 2:
        FillGradientBands(p, r, c1, c3, false);
        return;
    // Effects 3 and 4 run to colour 3 in the middle and back to colour 1; effects 5 and 6 pass
    // through colour 2 in the middle and end at colour 3.
    case 3:
        FillGradientBands(p, {r.Left, r.Top, halfW, r.Bottom}, c1, c3, true);
        FillGradientBands(p, {halfW, r.Top, r.Right, r.Bottom}, c3, c1, true);
        return;
    case 4:
        FillGradientBands(p, {r.Left, r.Top, r.Right, halfH}, c1, c3, false);
        FillGradientBands(p, {r.Left, halfH, r.Right, r.Bottom}, c3, c1, false);
        return;
    case 5:
        FillGradientBands(p, {r.Left, r.Top, halfW, r.Bottom}, c1, c2, true);
        FillGradientBands(p, {halfW, r.Top, r.Right, r.Bottom}, c2, c3, true);
        return;
    case 6:
        FillGradientBands(p, {r.Left, r.Top, r.Right, halfH}, c1, c2, false);
        FillGradientBands(p, {r.Left, halfH, r.Right, r.Bottom}, c2, c3, false);
        return;
    default:
        break;
    }
    const QRect visible = VisiblePart(p, r.ToQRect());
    // The limit is checked against the whole rectangle, not its visible part, so a tall area that
    // shows only a few rows still gets the solid fill.
    if (effect < 7 || effect > 15 || r.Width() > kMaxPictureSide || r.Height() > kMaxPictureSide) {
        p.fillRect(visible, ToQColor(c1));
        return;
    }
    if (visible.isEmpty())
        return;

    // The palette: entry 0 is colour 3, 128 about colour 2, 255 colour 1; then tinted toward colour 1.
    QList<QRgb> palette(256);
    int entries[256][3];
    for (int j = 0; j <= 128; ++j)
        for (int ch = 0; ch < 3; ++ch)
            entries[j][ch] = (Channel(c3, ch * 8) * (128 - j) + Channel(c2, ch * 8) * j) / 128;
    // Starts at entry 128 and replaces the pure colour 2 written there by the loop above with 127
    // parts of colour 2 and one of colour 1; k = 128 makes entry 255 exactly colour 1.
    for (int k = 1; k <= 128; ++k)
        for (int ch = 0; ch < 3; ++ch)
            entries[127 + k][ch] = (Channel(c2, ch * 8) * (128 - k) + Channel(c1, ch * 8) * k) / 128;
    // At 0 the palette stays as built; at 100 each entry becomes colour 1 and the effect is no
    // longer visible.
    const int pct = std::clamp(tint, 0, 100);
    for (int i = 0; i < 256; ++i) {
        int rgb[3];
        for (int ch = 0; ch < 3; ++ch)
            rgb[ch] = ((100 - pct) * entries[i][ch] + pct * Channel(c1, ch * 8)) / 100;
        palette[i] = qRgb(rgb[0], rgb[1], rgb[2]);
    }

    const int W = r.Width(), H = r.Height();
    const int a = noise & 0xFF;
    // Bucket width that turns a draw of 0..32767 into 0..2a. For a = 10 it is 1638, so Rand() / q
    // is 0..20 and N() is -10..10. The inner max avoids a division by zero when there is no noise.
    const unsigned q = std::max(1u, 32767u / unsigned(std::max(1, 2 * a)));
    auto N = [&]() { return int(unsigned(Rand()) / q) - a; };

    QImage img(visible.size(), QImage::Format_Indexed8);
    img.setColorTable(palette);
    img.fill(0);
    // Row r counts from the bottom row upward, column c from the left.
    auto at = [&](int row, int col) -> uchar * {
        // Rows and columns are numbered over the whole rectangle, while the image holds only the
        // visible part, hence the shift by its corner. This keeps shading in place when part of
        // the rectangle is cut off.
        const int x = r.Left + col - visible.left();
        const int y = (r.Bottom - 1 - row) - visible.top();
        return img.scanLine(y) + x;
    };
    // QRect::bottom() is the last row inside, whereas r.Bottom lies just outside, hence the -1. A
    // fully visible rectangle gives row 0 here.
    const int rowFirst = r.Bottom - 1 - visible.bottom(); // lowest visible row number
    const int rowLast = r.Bottom - 1 - visible.top();
    const int colFirst = visible.left() - r.Left;
    const int colLast = visible.right() - r.Left;
    auto rows = [&](auto &&fn) {
        for (int row = rowFirst; row <= rowLast; ++row)
            for (int col = colFirst; col <= colLast; ++col)
                fn(row, col);
    };
    // Same pixels as in rows, but column by column. The order matters because each N() call
    // advances the generator, so swapping the two changes which pixel gets which noise.
    auto cols = [&](auto &&fn) {
        for (int col = colFirst; col <= colLast; ++col)
            for (int row = rowFirst; row <= rowLast; ++row)
                fn(row, col);
    };

    switch (effect) {
    case 7:
        rows([&](int row, int col) { *at(row, col) = uchar(128 + N()); });
        break;
    case 8: {
        // Two ramps are added, so each gets half of the range left by the noise. For a = 10, s is
        // 117: at most 117 + 117 + 10 = 244, and noise of 10 either way stays within 0..255.
        const int s = (255 - 2 * a) / 2;
        rows([&](int row, int col) {
            *at(row, col) = uchar(int(qint64(row) * s / H) + a + int(qint64(W - col) * s / W) + N());
        });
        break;
    }
    case 9: {
        // The ramp starts at a and spans 255 - 2a, leaving room for the noise at both ends:
        // 10..245 for a = 10. As rows count from the bottom, colour 3 is at the bottom and colour
        // 1 at the top.
        const int s = 255 - 2 * a;
        rows([&](int row, int col) { *at(row, col) = uchar(int(qint64(row) * s / H) + a + N()); });
        break;
    }
    case 10: {
        // Column 0 gets the highest index, so colour 1 is at the left and colour 3 at the right.
        const int s = 255 - 2 * a;
        cols([&](int row, int col) { *at(row, col) = uchar(int(qint64(W - col) * s / W) + a + N()); });
        break;
    }
    case 11:
        rows([&](int row, int col) {
            // Centres the row position on 0, so the middle stays near colour 2 and the change
            // gathers at the edges. With H = 100 and no noise, row 0 gives index 3, row 50 gives
            // 128 and row 99 gives 247.
            const int v = int(qint64(row) * 255 / H) - 127;
            *at(row, col) = uchar(128 + ((128 - a) * Cube(v)) / 128 + N());
        });
        break;
    case 12:
        cols([&](int row, int col) {
            const int v = int(qint64(W - col) * 255 / W) - 127;
            *at(row, col) = uchar(128 + ((128 - a) * Cube(v)) / 128 + N());
        });
        break;
    case 13:
        rows([&](int row, int col) {
            const int vr = int(qint64(row) * 255 / H) - 127;
            const int vc = int(qint64(W - col) * 255 / W) - 127;
            int idx = 128 + ((128 - a) * (Cube(vr) + Cube(vc))) / 128;
            // The two curves add up near the corners and can pass the palette: 128 + 119 + 128 =
            // 375 at the top left for H = 100. The limits are applied before the noise and leave a
            // entries for it on each side.
            idx = std::max(idx, a);
            idx = std::min(idx, 255 - a);
            *at(row, col) = uchar(idx + N());
        });
        break;
    case 14: {
        rows([&](int row, int col) {
            // Reserves 2a instead of a, because pixels between the side bevels get noise a second
            // time in the next pass.
            const int v = int(qint64(row) * 255 / H) - 127;
            *at(row, col) = uchar(128 + ((128 - 2 * a) * Cube(v)) / 128 + N());
        });
        // Bevel width, a sixth of the width but at most 16. Widths below 6 make R zero and a
        // height of 1 makes Q zero; the test below then skips the bevels, which divide by both.
        const qint64 R = std::min(W / 6, 16);
        const qint64 Q = (qint64(H) * H) / 4;
        if (R > 0 && Q > 0) {
            rows([&](int row, int col) {
                uchar *px = at(row, col);
                const qint64 dy = row - H / 2;
                const qint64 dx = col - W / 2;
                // A parabola bounds the bevels: they are R wide in the middle row and shrink to
                // nothing toward the top and bottom. With W = 96, R is 16 and o is 32 in the
                // middle row, so columns above 80 and below 16 are bevelled.
                const qint64 o = (dy * dy * R) / Q + W / 2 - R;
                int idx = *px;
                // The right bevel falls from about the middle of the palette to colour 3 at the
                // edge; the left one, handled next, rises to colour 1 at its edge.
                if (o < dx)
                    idx = int((qint64(W - col) * 128) / R) + a;
                if (dx + o < 0)
                    idx = (255 - a) - int((qint64(col) * 128) / R);
                *px = uchar(idx + N());
            });
        }
        break;
    }
    case 15: {
        // Strokes are collected separately because the shading pass below adds them to its ramps;
        // pixels without a stroke add 0.
        std::vector<uchar> strokes(size_t(visible.width()) * size_t(visible.height()), 0);
        auto setPixel = [&](int x, int yFromTop, int v) {
            const int vx = r.Left + x - visible.left();
            const int vy = r.Top + yFromTop - visible.top();
            // Tested first against the rectangle and then against the visible part. Strokes are
            // drawn from their full path, so clipping hides pieces of them without moving the
            // rest.
            if (x < 0 || yFromTop < 0 || x >= W || yFromTop >= H)
                return;
            if (vx < 0 || vy < 0 || vx >= visible.width() || vy >= visible.height())
                return;
            strokes[size_t(vy) * size_t(visible.width()) + size_t(vx)] = uchar(v);
        };
        // Divisors that scale a draw to the size: for W = 100 it is 327, and 32767 / 327 = 100.
        // The result can thus equal W, one past the last column, which setPixel drops.
        const int dx = std::max(1, 32767 / W);
        const int dy = std::max(1, 32767 / H);
        const int dm = std::max(1, 32767 / std::min(W, H));
        for (int s = 0; s < 200; ++s) {
            // The four draws for a stroke must keep this order, as each takes the next number of
            // the generator.
            const int x0 = Rand() / dx;
            const int y0 = Rand() / dy;
            const int L = (Rand() / dm) / 2;
            // Gives 0..40, the share that the ramp formula below sets aside as 40.
            const int v = Rand() / 819;
            // Each round draws two diagonals from the same row: one runs down and left from x0,
            // the other up and right from the column mirrored at W - x0. Later strokes overwrite
            // earlier ones.
            for (int k = 0; k < L; ++k) {
                if (x0 - k > 0 && y0 + k < H)
                    setPixel(x0 - k, y0 + k, v);
                if (x0 + k < W && y0 - k > 0)
                    setPixel(W - x0 + k, y0 - k, v);
            }
        }
        // For a = 10, s is 97, so 97 + 97 + 40 for the stroke + 20 for noise gives at most 254.
        // The noise here is 0..2a, not centred, so no base value is added.
        const int s = (255 - 2 * a - 40) / 2;
        rows([&](int row, int col) {
            const int vx = r.Left + col - visible.left();
            const int vy = (r.Bottom - 1 - row) - visible.top();
            const int old = strokes[size_t(vy) * size_t(visible.width()) + size_t(vx)];
            *at(row, col) =
                uchar(int(qint64(row) * s / H) + int(qint64(W - col) * s / W) + old + int(unsigned(Rand()) / q));
        });
        break;
    }
    default:
        break;
    }
    p.drawImage(visible.topLeft(), img);
}

void TqvHtmlGdi::DrawBorder(QPainter &p, const TRect &r, const BorderStyle &style)
{
    const int w = style.Width;
    if (style.Style == 0 || w <= 0)
        return;
    // Moves the pen's centre line inward by half the width. Width 1 gives w / 2 = 0, so the lines
    // lie exactly on the edge coordinates.
    const int l = r.Left + w / 2, t = r.Top + w / 2, rr = r.Right - w / 2, b = r.Bottom - w / 2;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(MakePen(style.LeftTopColor, style.Style, w));
    if (style.Left)
        p.drawLine(l, b, l, t);
    if (style.Top)
        p.drawLine(l, t, rr, t);
    // Distance of the inner line for double style: with width 1 it lies 2 pixels further in, which
    // leaves one pixel free between the lines.
    const int i = 2 * w;
    if (style.Style == 6) {
        if (style.Left)
            p.drawLine(l + i, b - i, l + i, t + i);
        if (style.Top)
            p.drawLine(l + i, t + i, rr - i, t + i);
    }
    // Drawn after left and top, so this colour wins in the corners that both colours share.
    p.setPen(MakePen(style.RightBottomColor, style.Style, w));
    if (style.Right)
        p.drawLine(rr, t, rr, b);
    if (style.Bottom)
        p.drawLine(rr, b, l, b);
    if (style.Style == 6) {
        if (style.Right)
            p.drawLine(rr - i, t + i, rr - i, b - i);
        if (style.Bottom)
            p.drawLine(rr - i, b - i, l + i, b - i);
    }
    p.restore();
}

void TqvHtmlGdi::DrawLine(QPainter &p, QPoint a, QPoint b, const LineStyle &style)
{
    if (style.Style == 0 || style.Width <= 0 || a == b)
        return;
    // The end point itself is not drawn.
    if (a.y() == b.y())
        b.rx() += b.x() > a.x() ? -1 : 1;
    else if (a.x() == b.x())
        b.ry() += b.y() > a.y() ? -1 : 1;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    QPen pen = MakePen(style.Color, style.Style, style.Width);
    // Keeps wide lines from reaching past their ends by half the width, as the square caps of
    // MakePen would.
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.drawLine(a, b);
    if (style.Style == 6) {
        const int d = 2 * style.Width;
        const bool vertical = a.x() == b.x(), horizontal = a.y() == b.y();
        // A horizontal line gets its twin below, a vertical one to the right, and a slanted one is
        // moved both ways.
        const QPoint move(horizontal ? 0 : d, vertical ? 0 : d);
        a += move;
        b += move;
        p.drawLine(a, b);
    }
    p.restore();
}

void TqvHtmlGdi::TileImage(QPainter &p, const TRect &area, const QImage &tile)
{
    if (tile.isNull() || tile.width() <= 0 || tile.height() <= 0 || area.Width() <= 0 || area.Height() <= 0)
        return;
    p.save();
    // Starts the pattern at the area's corner. Without it the tiles would be aligned to the
    // painter's origin and cut differently depending on where the area lies.
    p.setBrushOrigin(area.Left, area.Top);
    p.fillRect(area.ToQRect(), QBrush(tile));
    p.restore();
}

QImage TqvHtmlGdi::Recolor(const QImage &image, int flags, bool useMask, ColorRef maskColor, ColorRef fill)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    // QRgb keeps red in the third byte and ColorRef in the lowest, so the values must be rebuilt
    // before they can be compared: ColorRef 0x0000FF is red and becomes 0xFFFF0000.
    const QRgb key = qRgb(Channel(maskColor, 0), Channel(maskColor, 8), Channel(maskColor, 16));
    const QRgb fillRgb = qRgb(Channel(fill, 0), Channel(fill, 8), Channel(fill, 16));
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb c = line[x];
            const bool transparent = (useMask && (c & 0xFFFFFF) == (key & 0xFFFFFF)) || qAlpha(c) == 0;
            int r = qRed(c), g = qGreen(c), b = qBlue(c);
            if (transparent) {
                r = g = b = 0;
            } else {
                // The flags add up in this order: darken and lighten together turn 200 into 150
                // and then 187. Colorize comes last and replaces the result of the others, leaving
                // only the alpha of the picture.
                if (flags & rfGray) {
                    const int grey = int(r * 0.299 + g * 0.587 + b * 0.114);
                    r = g = b = grey;
                }
                if (flags & rfDarken) {
                    r = int(r * 0.75);
                    g = int(g * 0.75);
                    b = int(b * 0.75);
                }
                if (flags & rfLighten) {
                    r = int(std::min(r * 1.25, 255.0));
                    g = int(std::min(g * 1.25, 255.0));
                    b = int(std::min(b * 1.25, 255.0));
                }
                if (flags & rfColorize) {
                    r = qRed(fillRgb);
                    g = qGreen(fillRgb);
                    b = qBlue(fillRgb);
                }
            }
            // Applies to transparent pixels too, turning their black into white, but they stay
            // invisible because alpha is written as 0.
            if (flags & rfInvert) {
                r = 255 - r;
                g = 255 - g;
                b = 255 - b;
            }
            line[x] = qRgba(r, g, b, transparent ? 0 : qAlpha(c));
        }
    }
    return out;
}

QImage TqvHtmlGdi::BlurAlpha(const QImage &image, int bx, int by)
{
    QImage src = image.convertToFormat(QImage::Format_Alpha8);
    // An odd kernel has a centre pixel, so the blur does not shift the picture. A size of 0
    // becomes 1, which leaves that direction unblurred.
    if (bx % 2 == 0)
        ++bx;
    if (by % 2 == 0)
        ++by;
    bx = std::clamp(bx, 1, 255);
    by = std::clamp(by, 1, 255);
    const int w = src.width(), h = src.height();
    if (w <= 0 || h <= 0)
        return src;
    // Holds plain row sums, not averages; dividing once at the end avoids rounding twice.
    std::vector<int> tmp(size_t(w) * size_t(h));
    // Rows first: sliding window sums.
    for (int y = 0; y < h; ++y) {
        const uchar *line = src.constScanLine(y);
        int sum = 0;
        const int half = bx / 2;
        for (int x = -half; x <= half; ++x)
            sum += (x >= 0 && x < w) ? line[x] : 0;
        for (int x = 0; x < w; ++x) {
            tmp[size_t(y) * size_t(w) + size_t(x)] = sum;
            // Moves the window one pixel on: for bx = 3 at x = 5, pixel 4 leaves and pixel 7
            // enters. The cost per pixel therefore does not grow with the kernel.
            const int out = x - half, in = x + half + 1;
            sum -= (out >= 0 && out < w) ? line[out] : 0;
            sum += (in >= 0 && in < w) ? line[in] : 0;
        }
    }
    QImage dst(w, h, QImage::Format_Alpha8);
    const int half = by / 2;
    const int div = bx * by;
    for (int x = 0; x < w; ++x) {
        qint64 sum = 0;
        for (int y = -half; y <= half; ++y)
            sum += (y >= 0 && y < h) ? tmp[size_t(y) * size_t(w) + size_t(x)] : 0;
        for (int y = 0; y < h; ++y) {
            // The divisor stays the full kernel even at the border, so edges fade: in an opaque
            // image a 3 x 3 blur leaves 4 * 255 / 9 = 113 in the corner.
            dst.scanLine(y)[x] = uchar(std::clamp<qint64>(sum / div, 0, 255));
            const int out = y - half, in = y + half + 1;
            sum -= (out >= 0 && out < h) ? tmp[size_t(out) * size_t(w) + size_t(x)] : 0;
            sum += (in >= 0 && in < h) ? tmp[size_t(in) * size_t(w) + size_t(x)] : 0;
        }
    }
    return dst;
}

void TqvHtmlGdi::PaintImage(QPainter &p, int x, int y, int w, int h, const QImage &image, bool useMask,
                            ColorRef maskColor, int flags, bool offset, int ox, int oy, int bx, int by, ColorRef color)
{
    if (image.isNull() || w <= 0 || h <= 0)
        return;
    w = std::min(w, kMaxPictureSide);
    h = std::min(h, kMaxPictureSide);
    // Stretching comes before Recolor and takes whole pixels without blending. Smooth scaling
    // would mix the mask colour into its neighbours, and those pixels would no longer match it.
    const QImage scaled = (image.width() == w && image.height() == h)
                              ? image
                              : image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QImage picture = Recolor(scaled, flags, useMask, maskColor, color);
    int px = x, py = y;
    if (offset) {
        if (flags & (rfShadow | rfSoftShadow)) {
            // The silhouette darkens what lies under it by the grey level of the colour.
            const int darkness = 255 - Channel(color, 16);
            QImage mask(w, h, QImage::Format_Alpha8);
            mask.fill(0);
            const bool soft = (flags & rfSoftShadow) != 0;
            QRect inner(0, 0, w, h);
            if (soft) {
                // The same rounding to odd as in BlurAlpha, so the margin fits the kernel really
                // used.
                const int sbx = bx % 2 == 0 ? bx + 1 : bx;
                const int sby = by % 2 == 0 ? by + 1 : by;
                // Shrinks the silhouette by the kernel so the blur has room to spread inside the w
                // x h mask. For w = 100 and bx = 10 it starts at 5 and is 89 wide.
                inner = QRect(sbx / 2, sby / 2, std::max(1, w - sbx), std::max(1, h - sby));
            }
            const QImage alpha = picture.convertToFormat(QImage::Format_Alpha8)
                                     .scaled(inner.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
            for (int yy = 0; yy < alpha.height(); ++yy) {
                const uchar *src = alpha.constScanLine(yy);
                uchar *dst = mask.scanLine(yy + inner.top()) + inner.left();
                for (int xx = 0; xx < alpha.width() && xx + inner.left() < w; ++xx)
                    dst[xx] = uchar(src[xx] * darkness / 255);
            }
            if (soft)
                mask = BlurAlpha(mask, bx, by);
            QImage shadow(w, h, QImage::Format_ARGB32);
            // Black with the mask as alpha: drawn over the background it darkens it in proportion
            // to the mask.
            shadow.fill(Qt::black);
            shadow.setAlphaChannel(mask);
            p.drawImage(x + ox, y + oy, shadow);
        } else {
            // Without a shadow flag the offset moves the picture itself; with one, the picture
            // stays at (x, y).
            px += ox;
            py += oy;
        }
    }
    // Drawn last so that the picture covers its shadow.
    p.drawImage(px, py, picture);
}

} // namespace qvhtml
