#pragma once
// The program's painting kit on QPainter: band gradients and sixteen fill effects, blending, bitmaps and
// icons drawn greyed, tinted, inverted or with a drop shadow, styled borders and lines, embossed text.
// Every operation draws on the painter it is given, keeps no painter state, and never throws: a failure
// only leaves the drawing undone.
//
// Rectangles are read as the platform's rectangles: Left = x(), Top = y(), Right = x() + width(),
// Bottom = y() + height() (right and bottom exclusive).
// Bitmaps are QImages. An image without an alpha channel counts as a bitmap whose alpha bytes are 0; one
// with an alpha channel carries its own alpha (and is drawn by blending).
#include "ui/Uqvcolor.h"
#include "ui/Uqvdib.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>

class QPainter;
class QWidget;

// Recolour flags.
enum : std::uint16_t {
    rfGray = 0x0001,
    rfDarken = 0x0002,
    rfLighten = 0x0004,
    rfColorize = 0x0008,
    rfShadow = 0x0100,
    rfSoftShadow = 0x0200,
    rfInvert = 0x8000,
};

// Fill effect numbers of FillRectEffect (also the values of the hint markup's bgeffect attribute).
enum TqvFillEffect : int {
    feTransparent = -1,
    feSolid = 0,
    feHGradient = 1,
    feVGradient = 2,
    feHCGradient = 3,
    feVCGradient = 4,
    fe3HGradient = 5,
    fe3VGradient = 6,
    feNoise = 7,
    feDiagShade = 8,
    feHShade = 9,
    feVShade = 10,
    feHBump = 11,
    feVBump = 12,
    feSoftBump = 13,
    feHardBump = 14,
    feMetal = 15,
};

// Border style codes: 0 none, 1 solid, 2 dashed, 3 dotted, 4 dash-dot, 5 dash-dot-dot, 6 double.
struct TqvLineStyle {
    TColorRef Color = 0;
    int Style = 1;
    int Width = 1;
};

struct TqvBorderStyle {
    TColorRef LeftTopColor = 0;
    TColorRef RightBottomColor = 0;
    bool Left = true;
    bool Top = true;
    bool Right = true;
    bool Bottom = true;
    int Style = 1;
    int Width = 1;
};

// The pen style of a border style code (other codes: solid; 0 gives no pen).
Qt::PenStyle PenStyleOf(int code);

// What an effect fill (7 to 15) renders: the whole rectangle into Dib(), or only the part of it that the
// painter can show, a rectangle with a side above kMaxVisibleEffectSide being filled solid instead. The
// second serves rectangles that come from outside input, such as the tables of hint markup.
enum TqvEffectExtent { eeWhole, eeVisible };
constexpr int kMaxVisibleEffectSide = 4096;

// How DrawLine ends a line: square caps with both end points drawn, or open-ended as the platform's line
// drawing does (flat caps, the end point itself left out, nothing for a line from a point to itself).
enum TqvLineEnds { leSquare, leOpenEnd };

// The pseudo-random numbers of the noise effects: 0 to 32767, one fixed sequence per thread.
int qvRand();
void qvSrand(unsigned seed);

class TqvGdiDraw {
public:
    TqvGdiDraw() = default;
    virtual ~TqvGdiDraw();
    TqvGdiDraw(const TqvGdiDraw &) = delete;
    TqvGdiDraw &operator=(const TqvGdiDraw &) = delete;

    static QSize GetIconSize(const QImage &icon) { return icon.isNull() ? QSize(0, 0) : icon.size(); }
    static QSize GetBitmapSize(const QImage &bitmap) { return bitmap.isNull() ? QSize(0, 0) : bitmap.size(); }

    // destination = source x p + destination x (1 - p), p = percent / 100; 100 or more copies. 1 on success.
    int AlphaBlendRect(QPainter &dest, int x, int y, int width, int height, const QImage &source, int sx, int sy,
                       int percent);
    // Per pixel, p = source alpha / 255.
    int AlphaBlendByAlpha(QPainter &dest, int x, int y, int width, int height, const QImage &source, int sx, int sy);
    // A new ARGB32 image of width x height recoloured by the flags (pixel values keep the source alpha).
    QImage RecolorBitmap(const QImage &bitmap, int width, int height, std::uint16_t flags, bool useTransparent,
                         TColorRef transparentColor, TColorRef fillColor);

    static std::uint32_t GrayColor(std::uint32_t pixel);
    static std::uint32_t InvertColor(std::uint32_t pixel);
    static std::uint32_t DarkenColor(std::uint32_t pixel, double factor);
    static std::uint32_t LightenColor(std::uint32_t pixel, double amount);
    static std::uint32_t BlendColors(std::uint32_t a, double weightA, std::uint32_t b, double weightB);

    // A copy of the icon at width x height (null for a null icon or size).
    static QImage StretchIcon(const QImage &icon, int width, int height);
    // Stretches the source area to width x height and copies every pixel that is not the key colour.
    bool TransparentStretchBlt(QPainter &dest, int x, int y, int width, int height, const QImage &source, int sx,
                               int sy, int sw, int sh, TColorRef keyColor);
    // Two-colour linear gradient: left to right, or top to bottom when direction is 1. True on success.
    bool GradientFillRect(QPainter &dest, const QRect &rect, TColor startColor, TColor endColor, int direction);
    // 64 solid bands from `from` to `to`.
    void FillGradientBands(QPainter &dest, const QRect &rect, TColorRef from, TColorRef to, bool horizontal);
    void FillRectEffect(QPainter &dest, int effect, const QRect &rect, TColorRef color1, TColorRef color2,
                        TColorRef color3, std::uint8_t noise, std::uint8_t tintPercent,
                        TqvEffectExtent extent = eeWhole);
    // Repeats the source tile (the area of tileWidth x tileHeight at (sx, sy)) over the area, drawing only
    // what the painter can show; a tile width or height of 0 or less draws nothing.
    void TileBitmap(QPainter &dest, int x, int y, int width, int height, const QImage &source, int sx, int sy,
                    int tileWidth, int tileHeight);
    void PaintBitmap(QPainter &dest, int x, int y, int width, int height, const QImage &bitmap, bool useTransparent,
                     TColorRef transparentColor, std::uint16_t flags, bool offset = false, int offsetX = 0,
                     int offsetY = 0, int blurX = 0, int blurY = 0, TColorRef color = 0);
    void PaintIcon(QPainter &dest, int x, int y, int width, int height, const QImage &icon, std::uint16_t flags,
                   bool offset = false, int offsetX = 0, int offsetY = 0, int blurX = 0, int blurY = 0,
                   TColorRef color = 0);
    void PaintBitmapCell(QPainter &dest, int x, int y, int width, int height, const QImage &strip, int index,
                         int cellWidth, int cellHeight, bool useTransparent, TColorRef transparentColor,
                         std::uint16_t flags, bool offset = false, int offsetX = 0, int offsetY = 0, int blurX = 0,
                         int blurY = 0, TColorRef color = 0);
    // Darkens the destination under the mask (white leaves it, black darkens fully).
    void PaintShadow(QPainter &dest, int x, int y, int width, int height, const QImage &mask, bool soft, int blurX,
                     int blurY);
    // A box blur of an alpha mask (Alpha8 result): each value becomes the mean, truncated, over a box of
    // blurX x blurY centred on it (both made odd and kept within 1 to 255), positions outside the mask
    // counting as 0. The soft shadows blur their masks with it.
    static QImage BlurAlpha(const QImage &mask, int blurX, int blurY);
    void DrawBorder(QPainter &dest, const QRect &rect, const TqvBorderStyle &style);
    // One line, or two for the double style (the points are moved in place for the second one).
    void DrawLine(QPainter &dest, QPoint &start, QPoint &end, const TqvLineStyle &style, TqvLineEnds ends = leSquare);

    // The palette bitmap of the last effect fill (effects 7 to 15).
    const TqvDib &Dib() const { return m_dib; }
    bool HasAlpha() const { return m_hasAlpha; }

private:
    // Renders effect 7 to 15 of a width x height rectangle into m_dib, keeping only `window` of it: columns
    // from the left, rows from the bottom (the whole rectangle when the window covers it).
    void FillDibEffect(int effect, int width, int height, const QRect &window, TColorRef c1, TColorRef c2, TColorRef c3,
                       std::uint8_t noise, std::uint8_t tint);
    void DrawMaskedImage(QPainter &dest, int x, int y, const QImage &mask, const QImage &image);

    TqvDib m_dib;
    bool m_hasAlpha = false;
};

// Draws the text in the colour with Qt alignment and text flags; disabled: embossed, once in the button
// highlight colour moved by (1, 1), then in the button shadow colour.
void DrawShadowText(QPainter &dest, const QRect &rect, const QString &text, TColor color, int flags, bool enabled);
// The parent's background under a control. Widgets here are composed over their parent, so a widget with a
// parent shows that background already: true (nothing needs drawing) for a widget with a parent that does
// not fill its own background, false otherwise.
bool DrawParentThemeBackground(QWidget *widget, QPainter &dest, const QRect &rect);

// A 3-D frame `width` pixels wide: top and left lines in topColor, bottom and right in bottomColor; the
// rectangle shrinks by the frame.
void Frame3D(QPainter &dest, QRect &rect, TColor topColor, TColor bottomColor, int width);
