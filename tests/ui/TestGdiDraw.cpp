/*
 * Draws with TqvGdiDraw into small QImages and compares single pixels with values worked out by
 * hand; a few tests call TqvDib, the colour helpers or DrawShadowText directly. The usual course
 * is Canvas, then a QPainter in a block of its own so that it has ended before the image is read,
 * then At. Some effect fills are checked through draw.Dib() instead, which holds the palette
 * indexes of the latest such fill and so has to be read before the next one. The last test puts
 * all effects on one sheet and also hands it to uitest::SnapshotImage.
 */
#include "tests/ui/UiTestSupport.h"
#include "ui/Uqvgdidraw.h"

#include <QPainter>
#include <QRegion>
#include <gtest/gtest.h>
#include <vector>

namespace {
// The default mid-grey is none of the colours the tests draw, so a pixel that is still grey was
// left alone. RGB32 has no alpha channel, which keeps exact comparisons possible.
QImage Canvas(int w, int h, QColor fill = QColor(128, 128, 128))
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(fill);
    return img;
}

// QColor::fromRgb ignores the alpha byte, so the result is opaque and compares equal to a plain
// QColor(r, g, b).
QColor At(const QImage &img, int x, int y)
{
    return QColor::fromRgb(img.pixel(x, y));
}
} // namespace

// The parameter is the effect number given to FillRectEffect.
class GdiDrawSolid : public ::testing::TestWithParam<int> {};

TEST_P(GdiDrawSolid, EffectFillsColourOne)
{
    QImage img = Canvas(20, 10);
    TqvGdiDraw draw;
    {
        QPainter p(&img);
        draw.FillRectEffect(p, GetParam(), QRect(0, 0, 20, 10), RGBRef(10, 200, 30), RGBRef(0, 0, 255),
                            RGBRef(255, 0, 0), 0, 0);
    }
    // The two opposite corners are included because a fill one pixel short would still pass in the
    // middle.
    for (QPoint pt : {QPoint(0, 0), QPoint(19, 9), QPoint(10, 5)})
        EXPECT_EQ(At(img, pt.x(), pt.y()), QColor(10, 200, 30));
}

// Effects run from -1 (feTransparent) to 15 (feMetal), so 16 and 99 lie past the end. They and -1
// must give the same solid fill as 0.
INSTANTIATE_TEST_SUITE_P(GdiDraw, GdiDrawSolid, ::testing::Values(0, -1, 16, 99));

TEST(GdiDraw, HorizontalGradientBandsRunFromColourOneToNearlyColourThree)
{
    QImage img = Canvas(128, 4);
    TqvGdiDraw draw;
    {
        QPainter p(&img);
        // 128 pixels over 64 bands make each band 2 pixels wide, so x = 127 lies in band 63. There
        // red is 255 / 64 = 3 and blue is 63 x 255 / 64 = 251, both cut down to whole numbers.
        draw.FillRectEffect(p, feHGradient, QRect(0, 0, 128, 4), RGBRef(255, 0, 0), 0, RGBRef(0, 0, 255), 0, 0);
    }
    EXPECT_EQ(At(img, 0, 0), QColor(255, 0, 0));
    // The last band is (red + 63 x blue) / 64, never quite blue.
    EXPECT_EQ(At(img, 127, 3), QColor(3, 0, 251));
}

TEST(GdiDraw, NarrowRectangleSkipsEmptyBandsAndStaysInside)
{
    QImage img = Canvas(30, 4, Qt::white);
    TqvGdiDraw draw;
    {
        QPainter p(&img);
        // Ten pixels cannot hold 64 bands. With edges at i x 10 / 64, band 5 runs from 0 to 0 and
        // is empty, while band 6 runs from 0 to 1 and colours the first pixel with blue 1530 >> 6
        // = 23.
        draw.FillGradientBands(p, QRect(10, 0, 10, 4), RGBRef(0, 0, 0), RGBRef(0, 0, 255), true);
    }
    // The rectangle covers x = 10 to 19, so these are its direct neighbours on both sides.
    EXPECT_EQ(At(img, 9, 0), QColor(Qt::white));
    EXPECT_EQ(At(img, 20, 0), QColor(Qt::white));
    // Bands 0 to 5 are empty at this width: the first visible band is band 6.
    EXPECT_EQ(At(img, 10, 0), QColor(0, 0, (6 * 255) >> 6));
    // Starting at -1 lets the first pixel pass with any blue; after that the value may stay level
    // or rise, but not fall back.
    int last = -1;
    for (int x = 10; x < 20; ++x) {
        EXPECT_GE(At(img, x, 0).blue(), last);
        last = At(img, x, 0).blue();
    }
}

TEST(GdiDraw, CentredGradientsMeetColourThreeInTheMiddle)
{
    QImage img = Canvas(128, 128);
    TqvGdiDraw draw;
    {
        QPainter p(&img);
        draw.FillRectEffect(p, feVCGradient, QRect(0, 0, 128, 128), RGBRef(0, 0, 0), 0, RGBRef(255, 255, 255), 0, 0);
    }
    EXPECT_EQ(At(img, 5, 0), QColor(0, 0, 0));
    // Row 64 opens the second half, where colour 3 is reached exactly. The last row is only
    // required to be close to colour 1.
    EXPECT_EQ(At(img, 5, 64), QColor(255, 255, 255));
    EXPECT_LT(At(img, 5, 127).red(), 10); // back towards colour 1
}

TEST(GdiDraw, HShadeWithoutNoiseRunsFromColourThreeAtTheBottom)
{
    const int W = 8, H = 50;
    QImage img = Canvas(W, H);
    TqvGdiDraw draw;
    {
        QPainter p(&img);
        draw.FillRectEffect(p, feHShade, QRect(0, 0, W, H), RGBRef(255, 255, 255), RGBRef(128, 128, 128),
                            RGBRef(0, 0, 0), 0, 0);
    }
    const TqvDib &dib = draw.Dib();
    ASSERT_EQ(dib.Width(), W);
    // Rows count from the bottom, so the top one is row 49 and its index is 49 x 255 / 50 = 249.
    // The bottom row is row 0 with index 0.
    const int top = ((H - 1) * 255) / H;
    for (int x = 0; x < W; ++x) {
        // Without noise N is 0, or 1 when the generator returns its largest value.
        EXPECT_LE(dib.GetPixel(x, H - 1), 1);
        EXPECT_GE(dib.GetPixel(x, 0), top);
        EXPECT_LE(dib.GetPixel(x, 0), top + 1);
    }
    // The palette turns indexes into colours: 0 is colour 3 and 255 is colour 1, which is why the
    // bottom row shows colour 3.
    EXPECT_EQ(dib.PaletteEntry(0), RGBRef(0, 0, 0));
    EXPECT_EQ(dib.PaletteEntry(255), RGBRef(255, 255, 255));
}

TEST(GdiDraw, SoftBumpStaysBetweenNoiseBounds)
{
    // With a = 40 the indexes before noise lie in 40 to 215, so noise of up to 40 either way just
    // about uses up the range of a byte.
    const int a = 40;
    TqvGdiDraw draw;
    QImage img = Canvas(40, 30);
    {
        QPainter p(&img);
        draw.FillRectEffect(p, feSoftBump, QRect(0, 0, 40, 30), RGBRef(255, 255, 255), RGBRef(0, 128, 0),
                            RGBRef(0, 0, 0), a, 0);
    }
    // Before noise every index lies in a .. 255 - a; the noise adds -a .. about +a.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const int v = draw.Dib().GetPixel(x, y);
            EXPECT_GE(v, 0);
            EXPECT_LE(v, 255);
        }
}

TEST(GdiDraw, EffectsThatDivideBySizeDrawOnDegenerateRectangles)
{
    TqvGdiDraw draw;
    // Sides of 1 are the hard case, as a formula that divides by a side less one would divide by 0
    // there.
    for (int effect = feNoise; effect <= feMetal; ++effect)
        for (QSize size : {QSize(1, 1), QSize(5, 1), QSize(1, 7), QSize(3, 2)}) {
            QImage img = Canvas(size.width(), size.height());
            // Declared after the image and so destroyed before it, as a QPainter must not outlive
            // the device it paints on.
            QPainter p(&img);
            draw.FillRectEffect(p, effect, QRect(QPoint(0, 0), size), RGBRef(255, 0, 0), RGBRef(0, 255, 0),
                                RGBRef(0, 0, 255), 10, 0);
            // One TqvGdiDraw serves all calls, and neighbouring widths differ (1, 5, 1, 3, then 1
            // again), so a call that left the previous DIB in place would be noticed.
            EXPECT_EQ(draw.Dib().Width(), size.width()) << effect;
        }
    // An empty rectangle draws nothing.
    QImage img = Canvas(4, 4);
    {
        QPainter p(&img);
        draw.FillRectEffect(p, feMetal, QRect(0, 0, 0, 4), RGBRef(255, 0, 0), 0, 0, 0, 0);
    }
    EXPECT_EQ(At(img, 0, 0), QColor(128, 128, 128));
}

TEST(GdiDraw, VisibleExtentRendersOnlyWhatThePainterShows)
{
    // A tall hshade without noise: the visible rows get the indexes of the whole fill.
    const int W = 6, H = 1000;
    QImage img = Canvas(W, 10);
    TqvGdiDraw draw;
    {
        QPainter p(&img);
        // With eeVisible the DIB covers only the rows the 10-pixel-high device can show, but the
        // shading must still be that of the whole 1000 rows.
        draw.FillRectEffect(p, feHShade, QRect(0, 0, W, H), RGBRef(255, 255, 255), RGBRef(128, 128, 128),
                            RGBRef(0, 0, 0), 0, 0, eeVisible);
    }
    const TqvDib &dib = draw.Dib();
    ASSERT_EQ(dib.Width(), W);
    ASSERT_EQ(dib.Height(), 11); // the device's rows and one more
    for (int y = 0; y < 10; ++y) {
        // For y = 0 this is row 999 with index 254, for y = 9 row 990 with index 252. Shading
        // spread over the 11 DIB rows alone would already have dropped to about 23 at y = 9.
        const int row = H - 1 - y; // counted from the bottom
        EXPECT_GE(dib.GetPixel(0, y), (row * 255) / H);
        EXPECT_LE(dib.GetPixel(0, y), (row * 255) / H + 1);
    }
    // A side above the limit is filled solid; an empty rectangle draws nothing.
    {
        QPainter p(&img);
        draw.FillRectEffect(p, feNoise, QRect(0, 0, 2, kMaxVisibleEffectSide + 1), RGBRef(10, 20, 30), 0, 0, 5, 0,
                            eeVisible);
        draw.FillRectEffect(p, feNoise, QRect(4, 0, 0, 5), RGBRef(10, 20, 30), 0, 0, 5, 0, eeVisible);
    }
    EXPECT_EQ(At(img, 1, 9), QColor(10, 20, 30));
    // The canvas still carries the hshade fill here, so the test asks for "not the new colour" and
    // not for the canvas grey.
    EXPECT_NE(At(img, 4, 0), QColor(10, 20, 30));
}

TEST(GdiDraw, TileOverAHugeAreaDrawsOnlyTheVisiblePart)
{
    QImage img = Canvas(8, 8);
    QImage tile(2, 1, QImage::Format_RGB32);
    tile.setPixel(0, 0, qRgb(255, 0, 0));
    tile.setPixel(1, 0, qRgb(0, 0, 255));
    TqvGdiDraw draw;
    {
        QPainter p(&img);
        // The area starts at x = -2^24 and would take 2^24 x 2^24 tiles if drawn in full. As 2^24
        // is even, a 2-pixel tile begins exactly at x = 0: even columns are red and odd ones blue.
        // The area starts at y = 1, so row 0 stays grey.
        draw.TileBitmap(p, -(1 << 24), 1, 1 << 25, 1 << 24, tile, 0, 0, 2, 1);
    }
    EXPECT_EQ(At(img, 0, 0), QColor(128, 128, 128));
    EXPECT_EQ(At(img, 0, 7), QColor(255, 0, 0)); // the tiles run on from the area's left edge
    EXPECT_EQ(At(img, 7, 3), QColor(0, 0, 255));
}

TEST(GdiDraw, BlurAlphaAveragesOverTheBox)
{
    QImage mask(5, 5, QImage::Format_Alpha8);
    mask.fill(0);
    // A single set pixel makes the box visible: with 3 x 3 it spreads to the direct neighbours as
    // 255 / 9 = 28, and row 0, two rows away, gets nothing.
    mask.scanLine(2)[2] = 255;
    const QImage blurred = TqvGdiDraw::BlurAlpha(mask, 2, 3); // 2 is made 3
    ASSERT_EQ(blurred.format(), QImage::Format_Alpha8);
    EXPECT_EQ(blurred.constScanLine(1)[1], 255 / 9);
    EXPECT_EQ(blurred.constScanLine(3)[3], 255 / 9);
    EXPECT_EQ(blurred.constScanLine(0)[2], 0);
    // Outside counts as 0: a full mask darkens less at its corners.
    QImage full(4, 4, QImage::Format_Alpha8);
    full.fill(255);
    const QImage edge = TqvGdiDraw::BlurAlpha(full, 3, 3);
    // A corner's box holds 4 pixels of the mask and 5 outside it: 4 x 255 / 9 = 113. At (1, 1) all
    // 9 lie inside, so the value stays 255.
    EXPECT_EQ(edge.constScanLine(0)[0], (4 * 255) / 9);
    EXPECT_EQ(edge.constScanLine(1)[1], 255);
}

TEST(GdiDraw, TileWithZeroTileSizeDrawsNothing)
{
    QImage img = Canvas(20, 20);
    QImage tile(4, 4, QImage::Format_RGB32);
    tile.fill(Qt::red);
    TqvGdiDraw draw;
    {
        QPainter p(&img);
        // A tile width of 0 or a height of -1 gives no step by which tiling could advance, so such
        // calls must return without drawing.
        draw.TileBitmap(p, 0, 0, 20, 20, tile, 0, 0, 0, 4);
        draw.TileBitmap(p, 0, 0, 20, 20, tile, 0, 0, 4, -1);
    }
    EXPECT_EQ(At(img, 0, 0), QColor(128, 128, 128));
    {
        QPainter p(&img);
        // The area covers 2 to 11 in both directions. Tiles of 4 start at 2, 6 and 10, so the last
        // one has to be cut to 2 pixels, and (12, 12) must remain grey.
        draw.TileBitmap(p, 2, 2, 10, 10, tile, 0, 0, 4, 4);
    }
    EXPECT_EQ(At(img, 2, 2), QColor(Qt::red));
    EXPECT_EQ(At(img, 11, 11), QColor(Qt::red));
    EXPECT_EQ(At(img, 12, 12), QColor(128, 128, 128));
}

TEST(GdiDraw, TintAboveHundredActsAsHundred)
{
    TqvDib dib;
    ASSERT_TRUE(dib.Create(4, 4, 8));
    dib.SetPaletteEntry(3, 10, 20, 30);
    dib.TintPalette(RGBRef(200, 100, 50), 150);
    EXPECT_EQ(dib.PaletteEntry(3), RGBRef(200, 100, 50));
    // Entry 0 was not set beforehand: a full tint replaces whatever an entry held.
    EXPECT_EQ(dib.PaletteEntry(0), RGBRef(200, 100, 50));
}

TEST(GdiDraw, DibRowsAreStoredBottomUp)
{
    TqvDib dib;
    ASSERT_TRUE(dib.Create(5, 3, 8));
    // Rows are padded to a multiple of 4 bytes, so 5 pixels take 8. The palette is 256 entries of
    // 4 bytes.
    EXPECT_EQ(dib.GetStride(), 8);
    EXPECT_EQ(dib.GetPaletteSize(), 1024);
    EXPECT_EQ(dib.GetInfoSize(), 1024 + 40 + 24);
    dib.SetPixel(2, 0, 77);
    // Pixel rows count from the top but the first one is stored last: y = 0 of 3 rows begins at 2
    // x 8 = 16, so x = 2 is byte 18.
    EXPECT_EQ(dib.GetBits()[2 * dib.GetStride() + 2], 77);
    // Writes to the left, to the right and below the image are ignored.
    dib.SetPixel(-1, 0, 5);
    dib.SetPixel(5, 0, 5);
    dib.SetPixel(0, 3, 5);
    EXPECT_EQ(dib.GetPixel(0, 0), 0);
    // A failed Create also gives up the earlier bitmap, so GetBits returns null afterwards and the
    // result has to be checked before pixels are used.
    EXPECT_FALSE(dib.Create(0, 3, 8));
    EXPECT_EQ(dib.GetBits(), nullptr);
}

TEST(GdiDraw, ColourHelpersWorkOnPixelValues)
{
    EXPECT_EQ(TqvGdiDraw::GrayColor(0xFF0000u), 0x4C4C4Cu); // trunc(255 x 0.299) = 76
    // Each channel becomes 255 less itself (0x10 gives 0xEF), and the top byte is cleared.
    EXPECT_EQ(TqvGdiDraw::InvertColor(0xAA102030u), 0x00EFDFCFu);
    EXPECT_EQ(TqvGdiDraw::DarkenColor(0x808080u, 0.5), 0x404040u);
    EXPECT_EQ(TqvGdiDraw::DarkenColor(0xFF808080u, 1.0), 0x808080u);
    // Channels grow by a quarter: 0x80 becomes 0xA0 and 0x10 becomes 0x14, while 0xF0 would be 300
    // and stops at 255. In the next line a factor above 1 leaves the colour as it was.
    EXPECT_EQ(TqvGdiDraw::LightenColor(0xF08010u, 0.25), 0xFFA014u);
    EXPECT_EQ(TqvGdiDraw::LightenColor(0x102030u, 1.5), 0x102030u);
    // 255 x 0.5 = 127.5 is cut to 127 (0x7F), not rounded up.
    EXPECT_EQ(TqvGdiDraw::BlendColors(0xFF0000u, 0.5, 0x0000FFu, 0.5), 0x7F007Fu);
}

TEST(GdiDraw, PaintBitmapKeepsTheDestinationUnderTransparentPixels)
{
    QImage bmp(2, 1, QImage::Format_RGB32);
    bmp.setPixel(0, 0, qRgb(255, 0, 255)); // transparent key
    bmp.setPixel(1, 0, qRgb(255, 0, 0));
    QImage img = Canvas(2, 1);
    TqvGdiDraw draw;
    {
        QPainter p(&img);
        draw.PaintBitmap(p, 0, 0, 2, 1, bmp, true, RGBRef(255, 0, 255), 0);
    }
    EXPECT_EQ(At(img, 0, 0), QColor(128, 128, 128));
    EXPECT_EQ(At(img, 1, 0), QColor(255, 0, 0));
    EXPECT_FALSE(draw.HasAlpha());
}

TEST(GdiDraw, PaintBitmapInvertTurnsTransparentPixelsWhite)
{
    QImage bmp(2, 1, QImage::Format_RGB32);
    bmp.setPixel(0, 0, qRgb(255, 0, 255));
    bmp.setPixel(1, 0, qRgb(255, 0, 0));
    QImage img = Canvas(2, 1);
    TqvGdiDraw draw;
    {
        QPainter p(&img);
        draw.PaintBitmap(p, 0, 0, 2, 1, bmp, true, RGBRef(255, 0, 255), rfInvert);
    }
    // Plain inversion would turn the magenta key into green. White shows that key pixels are
    // handled apart from the others, of which red becomes cyan.
    EXPECT_EQ(At(img, 0, 0), QColor(255, 255, 255));
    EXPECT_EQ(At(img, 1, 0), QColor(0, 255, 255));
}

TEST(GdiDraw, PaintBitmapGreysAndBlendsImagesWithAlpha)
{
    QImage bmp(1, 1, QImage::Format_ARGB32);
    bmp.setPixel(0, 0, qRgba(255, 0, 0, 255));
    QImage img = Canvas(1, 1, Qt::black);
    TqvGdiDraw draw;
    {
        QPainter p(&img);
        draw.PaintBitmap(p, 0, 0, 1, 1, bmp, false, 0, rfGray);
    }
    // Unlike the RGB32 bitmaps above, an ARGB32 one is reported as having alpha even though its
    // only pixel is opaque.
    EXPECT_TRUE(draw.HasAlpha());
    EXPECT_EQ(At(img, 0, 0), QColor(76, 76, 76));
}

TEST(GdiDraw, BitmapCellOutsideTheStripDrawsNothing)
{
    QImage strip(8, 4, QImage::Format_RGB32);
    strip.fill(Qt::red);
    QImage img = Canvas(4, 4);
    TqvGdiDraw draw;
    {
        QPainter p(&img);
        // The strip holds two cells of 4 pixels, 0 and 1. Cell 2 would start at x = 8, just past
        // the end, and the next call asks for a cell width of 0.
        draw.PaintBitmapCell(p, 0, 0, 4, 4, strip, 2, 4, 4, false, 0, 0);
        draw.PaintBitmapCell(p, 0, 0, 4, 4, strip, 0, 0, 4, false, 0, 0);
    }
    EXPECT_EQ(At(img, 1, 1), QColor(128, 128, 128));
    {
        QPainter p(&img);
        draw.PaintBitmapCell(p, 0, 0, 4, 4, strip, 1, 4, 4, false, 0, 0);
    }
    EXPECT_EQ(At(img, 1, 1), QColor(Qt::red));
}

TEST(GdiDraw, ShadowDarkensUnderTheMaskOnly)
{
    QImage mask(4, 1, QImage::Format_RGB32);
    // White in the mask means no shadow; the one black pixel takes the shadow colour, here 0, at
    // full strength.
    mask.fill(Qt::white);
    mask.setPixel(2, 0, qRgb(0, 0, 0));
    QImage img = Canvas(4, 1, QColor(200, 200, 200));
    TqvGdiDraw draw;
    {
        QPainter p(&img);
        draw.PaintShadow(p, 0, 0, 4, 1, mask, false, 0, 0);
    }
    EXPECT_EQ(At(img, 0, 0), QColor(200, 200, 200));
    EXPECT_EQ(At(img, 2, 0), QColor(0, 0, 0));
}

TEST(GdiDraw, BorderWithTopAndBottomOnlyDrawsTwoLinesInTheirColours)
{
    QImage img = Canvas(20, 20, Qt::white);
    TqvBorderStyle style;
    style.LeftTopColor = RGBRef(255, 0, 0);
    style.RightBottomColor = RGBRef(0, 0, 255);
    style.Left = style.Right = false;
    TqvGdiDraw draw;
    {
        QPainter p(&img);
        draw.DrawBorder(p, QRect(2, 2, 10, 10), style);
    }
    EXPECT_EQ(At(img, 6, 2), QColor(255, 0, 0));
    // The bottom line lies at top + height = 12, one below QRect::bottom(), so the border reaches
    // a pixel beyond the QRect. The right side is looked for at x = 12 for the same reason.
    EXPECT_EQ(At(img, 6, 12), QColor(0, 0, 255));
    EXPECT_EQ(At(img, 2, 7), QColor(Qt::white));
    EXPECT_EQ(At(img, 12, 7), QColor(Qt::white));
    // Style 0 and a width of 0 draw nothing.
    QImage none = Canvas(20, 20, Qt::white);
    style.Style = 0;
    {
        QPainter p(&none);
        draw.DrawBorder(p, QRect(2, 2, 10, 10), style);
    }
    EXPECT_EQ(At(none, 6, 2), QColor(Qt::white));
}

TEST(GdiDraw, DoubleLineIsDrawnTwiceWidthsApart)
{
    QImage img = Canvas(20, 20, Qt::white);
    TqvLineStyle style;
    // Style 6 is the double line. At the default width of 1 the second stroke lies 2 pixels
    // further down, at y = 7, with y = 6 left free. DrawLine changes the caller's points, so they
    // need setting again before another use.
    style.Style = 6;
    QPoint a(2, 5), b(15, 5);
    TqvGdiDraw draw;
    {
        QPainter p(&img);
        draw.DrawLine(p, a, b, style);
    }
    EXPECT_EQ(At(img, 8, 5), QColor(Qt::black));
    EXPECT_EQ(At(img, 8, 7), QColor(Qt::black));
    EXPECT_EQ(At(img, 8, 6), QColor(Qt::white));
    EXPECT_EQ(a, QPoint(2, 7)); // moved in place, downwards only for a horizontal line
}

TEST(GdiDraw, OpenEndedLinesLeaveTheEndPointOut)
{
    QImage img = Canvas(20, 20, Qt::white);
    TqvLineStyle thin, thick;
    thick.Width = 3;
    // The pairs are a-b to the right, g-h to the left, i-j upwards, c-d a single point, and e-f
    // for the thick pen.
    QPoint a(2, 5), b(10, 5), c(4, 12), d(4, 12), e(2, 16), f(10, 16), g(10, 8), h(2, 8), i(15, 10), j(15, 2);
    TqvGdiDraw draw;
    {
        QPainter p(&img);
        draw.DrawLine(p, a, b, thin, leOpenEnd);
        draw.DrawLine(p, g, h, thin, leOpenEnd);
        draw.DrawLine(p, i, j, thin, leOpenEnd);
        draw.DrawLine(p, c, d, thin, leOpenEnd);
        draw.DrawLine(p, e, f, thick, leOpenEnd);
    }
    EXPECT_EQ(At(img, 2, 5), QColor(Qt::black));
    EXPECT_EQ(At(img, 9, 5), QColor(Qt::black));
    // A line from 2 to 10 fills pixels 2 to 9; run the other way, from 10 to 2, it fills 10 to 3.
    EXPECT_EQ(At(img, 10, 5), QColor(Qt::white));
    // Whichever way a line runs, its start is drawn and its end is not.
    EXPECT_EQ(At(img, 10, 8), QColor(Qt::black));
    EXPECT_EQ(At(img, 3, 8), QColor(Qt::black));
    EXPECT_EQ(At(img, 2, 8), QColor(Qt::white));
    EXPECT_EQ(At(img, 15, 10), QColor(Qt::black));
    EXPECT_EQ(At(img, 15, 3), QColor(Qt::black));
    EXPECT_EQ(At(img, 15, 2), QColor(Qt::white));
    EXPECT_EQ(At(img, 4, 12), QColor(Qt::white)); // a line from a point to itself
    EXPECT_EQ(At(img, 2, 16), QColor(Qt::black));
    EXPECT_EQ(At(img, 1, 16), QColor(Qt::white)); // flat caps
    // Square ends reach past both end points.
    QImage square = Canvas(20, 20, Qt::white);
    {
        QPainter p(&square);
        // Points c to f are passed a second time, and the pixels expected below rely on the first
        // calls not having moved them, unlike with a double line.
        draw.DrawLine(p, c, d, thin);
        draw.DrawLine(p, e, f, thick);
    }
    EXPECT_EQ(At(square, 4, 12), QColor(Qt::black));
    // A square cap adds half the pen width, 1.5 pixels, at each end, which is enough to cover x =
    // 1 and x = 11.
    EXPECT_EQ(At(square, 1, 16), QColor(Qt::black));
    EXPECT_EQ(At(square, 11, 16), QColor(Qt::black));
}

TEST(GdiDraw, DisabledShadowTextIsEmbossed)
{
    QImage img = Canvas(80, 50, QColor(0, 0, 0));
    QFont font(QStringLiteral("DejaVu Sans"));
    // Large bold strokes have fully covered pixels inside. Thin ones could consist of blended edge
    // pixels only, and the exact colour matches below would then fail.
    font.setPixelSize(40);
    font.setBold(true);
    {
        QPainter p(&img);
        p.setFont(font);
        // The last argument is the enabled state. When it is false the requested red must not
        // appear; the text is built from the highlight and shadow colours.
        DrawShadowText(p, QRect(0, 0, 80, 50), QStringLiteral("H"), clRed, Qt::AlignCenter, false);
    }
    bool highlight = false, shadow = false, red = false;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = At(img, x, y);
            highlight |= c == ColorToQColor(clBtnHighlight);
            shadow |= c == ColorToQColor(clBtnShadow);
            red |= c == QColor(255, 0, 0);
        }
    EXPECT_TRUE(highlight);
    EXPECT_TRUE(shadow);
    EXPECT_FALSE(red);
}

TEST(GdiDraw, AlphaBlendRectMixesByPercent)
{
    QImage src(2, 2, QImage::Format_RGB32);
    src.fill(Qt::white);
    QImage img = Canvas(2, 2, Qt::black);
    TqvGdiDraw draw;
    {
        QPainter p(&img);
        EXPECT_EQ(draw.AlphaBlendRect(p, 0, 0, 2, 2, src, 0, 0, 50), 1);
    }
    // Half of 255 may come out as 127 or 128 depending on rounding, hence the tolerance.
    EXPECT_NEAR(At(img, 0, 0).red(), 128, 2);
    {
        QPainter p(&img);
        // A percentage above 100 counts as 100, so the source fully replaces the earlier half
        // blend.
        draw.AlphaBlendRect(p, 0, 0, 2, 2, src, 0, 0, 150);
    }
    EXPECT_EQ(At(img, 1, 1), QColor(Qt::white));
}

TEST(GdiDraw, GradientFillRectRunsTopToBottomForDirectionOne)
{
    QImage img = Canvas(10, 100);
    TqvGdiDraw draw;
    {
        QPainter p(&img);
        EXPECT_TRUE(draw.GradientFillRect(p, QRect(0, 0, 10, 100), clBlack, clWhite, 1));
    }
    EXPECT_LT(At(img, 5, 0).red(), 5);
    EXPECT_GT(At(img, 5, 99).red(), 250);
    // Equal colours at both ends of a row show that the gradient does not run sideways.
    EXPECT_EQ(At(img, 0, 50), At(img, 9, 50));
}

TEST(GdiDraw, TransparentStretchBltLeavesKeyColourOut)
{
    QImage src(2, 1, QImage::Format_RGB32);
    src.setPixel(0, 0, qRgb(0, 255, 0));
    src.setPixel(1, 0, qRgb(0, 0, 255));
    QImage img = Canvas(4, 2);
    TqvGdiDraw draw;
    {
        QPainter p(&img);
        // Each source pixel is stretched to 2 x 2: the green key covers x = 0 and 1, which stay
        // grey, and blue covers x = 2 and 3.
        EXPECT_TRUE(draw.TransparentStretchBlt(p, 0, 0, 4, 2, src, 0, 0, 2, 1, RGBRef(0, 255, 0)));
    }
    EXPECT_EQ(At(img, 0, 0), QColor(128, 128, 128));
    EXPECT_EQ(At(img, 3, 1), QColor(0, 0, 255));
}

TEST(GdiDraw, ColorToRgbResolvesSystemColours)
{
    EXPECT_EQ(ColorToRGB(clTeal), RGBRef(0, 128, 128));
    EXPECT_EQ(ColorToRGB(clBtnFace), RGBRef(240, 240, 240));
    // RefToPixel yields 0xRRGGBB, with red in the highest of the three bytes.
    EXPECT_EQ(RefToPixel(RGBRef(1, 2, 3)), 0x010203u);
    // The double line uses a solid pen, as its second stroke is drawn separately. An unknown style
    // such as 42 falls back to solid too.
    EXPECT_EQ(PenStyleOf(6), Qt::SolidLine);
    EXPECT_EQ(PenStyleOf(4), Qt::DashDotLine);
    EXPECT_EQ(PenStyleOf(42), Qt::SolidLine);
}

TEST(GdiDraw, EveryEffectStaysInsideItsRectangle)
{
    // A sheet of all fill effects (-1 to 15), with noise and tint, each in its own cell: nothing reaches the
    // gutters between the cells.
    const int cw = 96, ch = 40, gap = 6, cols = 6;
    const QColor grey(128, 128, 128);
    QImage sheet = Canvas(gap + cols * (cw + gap), gap + 3 * (ch + gap) + 60, grey);
    TqvGdiDraw draw;
    std::vector<QRect> cells;
    {
        QPainter p(&sheet);
        for (int effect = feTransparent; effect <= feMetal; ++effect) {
            // Effects start at -1, so adding 1 gives a cell number from 0 to 16. With 6 columns
            // that fills two rows and five cells of the third.
            const int i = effect + 1;
            const QRect cell(gap + (i % cols) * (cw + gap), gap + (i / cols) * (ch + gap), cw, ch);
            cells.push_back(cell);
            draw.FillRectEffect(p, effect, cell, RGBRef(0, 128, 128), RGBRef(255, 255, 255), RGBRef(0, 0, 128),
                                effect >= feNoise ? 12 : 0, effect == feMetal ? 20 : 0);
        }
        // Below the effects, for the eye: an icon coloured, with a soft shadow, a double border and lines.
        QImage icon(24, 24, QImage::Format_ARGB32);
        icon.fill(Qt::transparent);
        {
            QPainter ip(&icon);
            ip.setBrush(QColor(200, 30, 30));
            ip.setPen(Qt::NoPen);
            // The circle leaves the icon's corners transparent and its centre opaque; the last two
            // checks depend on both.
            ip.drawEllipse(2, 2, 20, 20);
        }
        const int y = gap + 3 * (ch + gap);
        draw.PaintIcon(p, gap, y, 24, 24, icon, rfSoftShadow, true, 4, 4, 5, 5, RGBRef(0, 0, 0));
        draw.PaintIcon(p, gap + 40, y, 24, 24, icon, rfColorize, false, 0, 0, 0, 0, RGBRef(0, 0, 255));
        draw.PaintIcon(p, gap + 80, y, 24, 24, icon, rfGray | rfShadow, true, 3, 3, 0, 0, RGBRef(0, 0, 0));
        TqvBorderStyle border;
        border.Style = 6;
        border.LeftTopColor = RGBRef(255, 255, 255);
        border.RightBottomColor = RGBRef(0, 0, 0);
        draw.DrawBorder(p, QRect(gap + 130, y, 60, 40), border);
        for (int style = 1; style <= 6; ++style) {
            // The points are made afresh for each style because the double line, style 6, moves
            // them.
            QPoint a(gap + 210, y + style * 8), b(gap + 400, y + style * 8);
            TqvLineStyle line;
            line.Style = style;
            line.Color = RGBRef(255, 255, 0);
            draw.DrawLine(p, a, b, line);
        }
        DrawShadowText(p, QRect(gap + 420, y, 160, 24), QStringLiteral("打印预览"), clBlack, Qt::AlignLeft, false);
    }
    uitest::SnapshotImage(sheet, QStringLiteral("gdidraw-effects"));
    // Stops where the icon row begins, since shadows, borders and text there are meant to lie
    // outside the cells.
    const QRect effects(0, 0, sheet.width(), gap + 3 * (ch + gap));
    QRegion inside;
    for (const QRect &c : cells)
        inside += c;
    // Counting first gives one failure with a total instead of a message for each of the roughly
    // 89,000 pixels visited.
    int outside = 0;
    for (int yy = effects.top(); yy <= effects.bottom(); ++yy)
        for (int xx = effects.left(); xx <= effects.right(); ++xx)
            if (!inside.contains(QPoint(xx, yy)) && At(sheet, xx, yy) != grey)
                ++outside;
    EXPECT_EQ(outside, 0);
    // The coloured icon: opaque pixels in the colour, the corners (transparent) untouched.
    const int y = gap + 3 * (ch + gap);
    EXPECT_EQ(At(sheet, gap + 40 + 12, y + 12), QColor(0, 0, 255));
    EXPECT_EQ(At(sheet, gap + 40, y), grey);
}
