#pragma once
// The drawing steps of the hint renderer and the hint windows: effect fills (solid, gradients and the
// palette-bitmap effects), styled borders and lines, tiled pictures, recoloured pictures with drop
// shadows. Everything paints through a QPainter, clips its work to the painter's device and never
// throws; a step that cannot be done draws nothing.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <cstdint>

namespace qvhtml {

// A colour value with red in the low byte, green in the next and blue in the third (0x808000 is teal).
using ColorRef = quint32;

constexpr ColorRef Rgb(int r, int g, int b)
{
    return ColorRef(r & 0xFF) | (ColorRef(g & 0xFF) << 8) | (ColorRef(b & 0xFF) << 16);
}
inline QColor ToQColor(ColorRef c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
inline ColorRef FromQColor(const QColor &c)
{
    return Rgb(c.red(), c.green(), c.blue());
}

// a * b / c in 64 bits, rounded half away from zero; -1 when c is 0; saturated to the int range.
int MulDiv(int a, int b, int c);

// A rectangle given by its edges; Right and Bottom lie just outside it.
struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    QRect ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    bool operator==(const TRect &) const = default;
};

// One line: colour, border style code (0 none, 1 solid, 2 dashed, 3 dotted, 4 dash-dot, 5 dash-dot-dot,
// 6 double, other as solid) and width in pixels.
struct LineStyle {
    ColorRef Color = 0;
    int Style = 1;
    int Width = 1;
};

// A rectangle border: top-left and bottom-right colours, the sides to draw, style code and width.
struct BorderStyle {
    ColorRef LeftTopColor = 0;
    ColorRef RightBottomColor = 0;
    bool Left = true, Top = true, Right = true, Bottom = true;
    int Style = 1;
    int Width = 1;
};

// Recolour flags of pictures.
enum : int {
    rfGray = 0x0001,
    rfDarken = 0x0002,
    rfLighten = 0x0004,
    rfColorize = 0x0008,
    rfShadow = 0x0100,
    rfSoftShadow = 0x0200,
    rfInvert = 0x8000,
};

// The drawing kit of one renderer or window. Holds the pseudo-random state of the noise effects.
class TqvHtmlGdi {
public:
    TqvHtmlGdi() = default;
    virtual ~TqvHtmlGdi() = default;

    // Fills the rectangle by effect number: 0 (and -1 and any unknown number) solid colour 1;
    // 1-6 gradients of 64 bands; 7 noise, 8 diagshade, 9 hshade, 10 vshade, 11 hbump, 12 vbump,
    // 13 softbump, 14 hardbump, 15 metal (a 256-colour palette from colour 3 over colour 2 to
    // colour 1, tinted toward colour 1 by the tint percent).
    void FillRectEffect(QPainter &p, int effect, const TRect &r, ColorRef c1, ColorRef c2, ColorRef c3, int noise,
                        int tint);
    // 64 solid bands from one colour to the other, left to right or top to bottom.
    void FillGradientBands(QPainter &p, const TRect &r, ColorRef from, ColorRef to, bool horizontal);
    // The four sides of the rectangle: left and top in the top-left colour, right and bottom in the
    // bottom-right colour, on the pixel rows and columns of the rectangle's edges (Right, Bottom
    // included); double style adds an inner line twice the width inside.
    void DrawBorder(QPainter &p, const TRect &r, const BorderStyle &style);
    // One line from a up to b (b itself not drawn); double style adds a second line moved by twice the width.
    void DrawLine(QPainter &p, QPoint a, QPoint b, const LineStyle &style);
    // Repeats the tile over the area, clipped to it.
    void TileImage(QPainter &p, const TRect &area, const QImage &tile);
    // Draws the picture stretched to w x h at (x, y): pixels of the mask colour are transparent when
    // useMask is set; flags recolour it (gray, darken, lighten, colorize in `color`, invert); with
    // `offset` and a shadow flag a silhouette darkened by the grey level of `color` lies under it at
    // (x + ox, y + oy), blurred by bx x by for the soft shadow; with `offset` and no shadow flag the
    // picture itself moves by the offset.
    void PaintImage(QPainter &p, int x, int y, int w, int h, const QImage &image, bool useMask, ColorRef maskColor,
                    int flags, bool offset, int ox, int oy, int bx, int by, ColorRef color);
    // The picture recoloured by the flags (32-bit with alpha; transparent pixels keep alpha 0).
    static QImage Recolor(const QImage &image, int flags, bool useMask, ColorRef maskColor, ColorRef fill);
    // A box blur of the alpha channel with a bx x by kernel (made odd); positions outside count as
    // transparent.
    static QImage BlurAlpha(const QImage &image, int bx, int by);

    // The C-library style generator of the noise effects: 0..32767, never seeded.
    int Rand();

private:
    quint32 m_seed = 1;
};

// The largest picture side the kit draws; larger requests are cut to it.
constexpr int kMaxPictureSide = 4096;

} // namespace qvhtml
