/*
 * Checks the progress bar control by its numbers and by the pixels it paints. Three things share
 * the width: the filled bar, set by the position, and a start and an end slider, kept both as
 * fractions and as pixel places. The sliders limit each other, so the order in which a test sets
 * them decides the result. Colours are read from a rendering of the widget, with bar and
 * background set to plain colours that tell them apart.
 */
#include "tests/ui/UiTestSupport.h"
#include "ui/Udmimagelist.h"
#include "ui/Uqvvclprogressbar.h"

#include <QPainter>
#include <gtest/gtest.h>
#include <limits>

namespace {
using uitest::Pixel;
} // namespace

TEST(GuiVclProgressBar, PositionIsAPercentageWhateverTheRange)
{
    TqvVclProgressBar bar;
    bar.resize(200, 20);
    bar.setRange(0, 200);
    bar.SetBackgroundColor(clWhite);
    bar.SetBarStartColor(clRed);
    bar.SetBarEndColor(clRed);
    bar.SetPosition(50);
    // Half of the 200 pixel width. Measured against the range of 0 to 200, a position of 50 would
    // give only 50 pixels.
    EXPECT_DOUBLE_EQ(bar.BarLength(), 100.0);
    bar.show();
    uitest::Snapshot(&bar, QStringLiteral("vclprogressbar"));
    EXPECT_EQ(Pixel(&bar, 50, 10), QColor(255, 0, 0));
    EXPECT_EQ(Pixel(&bar, 150, 10), QColor(255, 255, 255));
    // Grey lines along the top and bottom edges.
    EXPECT_EQ(Pixel(&bar, 150, 0), ColorToQColor(clMedGray));
    EXPECT_EQ(Pixel(&bar, 50, 19), ColorToQColor(clMedGray));
    bar.SetPosition(0);
    EXPECT_EQ(Pixel(&bar, 0, 10), QColor(255, 255, 255));
    bar.resize(90, 20);
    // One percent of 90 pixels is 0.9, less than a whole pixel, so column 0 keeps the background
    // colour.
    bar.SetPosition(1);
    EXPECT_LT(bar.BarLength(), 1.0);
    EXPECT_EQ(Pixel(&bar, 0, 10), QColor(255, 255, 255));
    // A position past 100 fills the width and no more, however large.
    bar.SetPosition(std::numeric_limits<int>::max());
    EXPECT_DOUBLE_EQ(bar.BarLength(), 90.0);
    EXPECT_EQ(Pixel(&bar, 89, 10), QColor(255, 0, 0));
}

TEST(GuiVclProgressBar, SlidersStayWithinTheWidthAndInOrder)
{
    TqvVclProgressBar bar;
    bar.resize(200, 20);
    // The end goes to the far right first, because the start can't pass it: 1.5 then stops at 1.0,
    // which is pixel 200.
    bar.SetEndPercentX(1.0);
    bar.SetStartPercentX(1.5);
    EXPECT_DOUBLE_EQ(bar.StartPercentX(), 1.0);
    EXPECT_EQ(bar.StartSliderXPos(), 200);
    bar.SetStartPercentX(0.2);
    bar.SetEndPercentX(0.5);
    // The sliders are now at 40 and 100. Asking for 150 takes the start only as far as the end, at
    // 100.
    bar.SetStartSliderXPos(150);
    EXPECT_EQ(bar.StartSliderXPos(), 100);
    // The start now stands at 100 too, so the end can't move left of it, neither to 10 nor to -5.
    bar.SetEndSliderXPos(10);
    EXPECT_EQ(bar.EndSliderXPos(), 100);
    bar.SetEndSliderXPos(-5);
    EXPECT_EQ(bar.EndSliderXPos(), 100);
    EXPECT_DOUBLE_EQ(bar.GetPercenrX(QPoint(50, 0)), 0.25);
}

TEST(GuiVclProgressBar, WideningRecomputesStartBeforeEnd)
{
    TqvVclProgressBar bar;
    bar.resize(100, 20);
    bar.show();
    bar.SetStartPercentX(0.8);
    bar.SetEndPercentX(0.9); // start 80, end 90
    // At the new width the fractions ask for 160 and 180. The start is held at 90, where the end
    // still stands, and then the end moves to 180. Computing the end first would let the start
    // reach 160.
    bar.resize(200, 20);
    // The start is recomputed first, limited by the end of the old width.
    EXPECT_EQ(bar.StartSliderXPos(), 90);
    EXPECT_EQ(bar.EndSliderXPos(), 180);
}

TEST(GuiVclProgressBar, MarksShowOnlyInsideTheBar)
{
    TdmImageList images;
    TqvVclProgressBar bar;
    bar.resize(200, 20);
    bar.show();
    bar.SetBackgroundColor(clWhite);
    bar.SetStartMarkImgIdx(42);
    bar.SetEndMarkImgIdx(45);
    // Taken while the mark indexes are set but there is no image list, so it shows the bar without
    // marks.
    const QImage without = uitest::Render(&bar);
    bar.SetImgList(images.ImageListMenu16);
    // At 0 and 1 (the initial fractions) no mark is drawn.
    EXPECT_EQ(uitest::Render(&bar), without);
    // Assigning the list does not place the marks; setting a fraction does.
    EXPECT_TRUE(bar.StartSliderRect().isNull());
    bar.SetStartPercentX(0.25);
    // A quarter of 200 is 50, and the 16 pixel mark is centred on it, covering columns 42 to 57.
    // That makes 42 the first column inside and 58 the first one outside.
    EXPECT_EQ(bar.StartSliderRect(), QRect(50 - 8, 0, 16, 16));
    EXPECT_TRUE(bar.StartSliderContain(QPoint(42, 0)));
    EXPECT_FALSE(bar.StartSliderContain(QPoint(58, 0)));
    EXPECT_NE(uitest::Render(&bar), without);
    const QImage startOnly = uitest::Render(&bar);
    bar.SetEndPercentX(0.75);
    EXPECT_EQ(bar.EndSliderRect(), QRect(150 - 8, 0, 16, 16));
    const QImage both = uitest::Render(&bar);
    EXPECT_NE(both, startOnly) << "the end mark is drawn";
    // The end mark begins at column 142, so the first 140 columns must not change when it appears.
    EXPECT_EQ(both.copy(0, 0, 140, 20), startOnly.copy(0, 0, 140, 20)) << "only inside the end mark's rectangle";
    // At the far end again the end mark goes, the start mark stays.
    bar.SetEndPercentX(1.0);
    EXPECT_EQ(uitest::Render(&bar), startOnly);
    bar.SetEndPercentX(0.75);
    bar.SetPosition(60);
    uitest::Snapshot(&bar, QStringLiteral("vclprogressbar-marks"));
}

TEST(GuiVclProgressBar, PositionIsOneValueClampedToTheRange)
{
    TqvVclProgressBar bar;
    bar.resize(100, 20);
    bar.SetBackgroundColor(clWhite);
    bar.SetBarStartColor(clRed);
    bar.SetBarEndColor(clRed);
    bar.SetPosition(150);
    EXPECT_EQ(bar.Position(), 100);
    EXPECT_EQ(bar.value(), 100);
    bar.SetPosition(-5);
    EXPECT_EQ(bar.Position(), 0);
    EXPECT_EQ(bar.value(), 0);
    // setValue moves the bar as SetPosition does.
    bar.setValue(40);
    EXPECT_EQ(bar.Position(), 40);
    EXPECT_DOUBLE_EQ(bar.BarLength(), 40.0);
    EXPECT_EQ(Pixel(&bar, 30, 10), QColor(255, 0, 0));
    EXPECT_EQ(Pixel(&bar, 50, 10), QColor(255, 255, 255));
    // A range that leaves the position outside keeps it at the range's nearer end.
    bar.setRange(60, 100);
    EXPECT_EQ(bar.Position(), 60);
    bar.SetPosition(70);
    bar.setRange(0, 50);
    EXPECT_LE(bar.Position(), 50);
    EXPECT_GE(bar.Position(), 0);
}

// The second painting path: the same bar, background and marks; only the edge lines are the lighter
// silver of the plain fill.
TEST(GuiVclProgressBar, ApiDrawProgressBarGivesTheSamePicture)
{
    TdmImageList images;
    TqvVclProgressBar bar;
    bar.resize(200, 20);
    bar.show();
    bar.SetBackgroundColor(clWhite);
    bar.SetBarStartColor(clRed);
    bar.SetBarEndColor(clBlue);
    bar.SetImgList(images.ImageListMenu16);
    bar.SetStartMarkImgIdx(42);
    bar.SetEndMarkImgIdx(45);
    bar.SetStartPercentX(0.25);
    bar.SetEndPercentX(0.75);
    bar.SetPosition(60);
    // Runs one of the two painting paths on a fresh picture. It starts black, a colour not given
    // to the bar, so a background left unpainted would fail the check for white below.
    auto paint = [&](bool api) {
        QImage picture(bar.size(), QImage::Format_RGB32);
        picture.fill(Qt::black);
        QPainter p(&picture);
        if (api)
            bar.ApiDrawProgressBar(p);
        else
            bar.DrawProgressBar(p);
        return picture;
    };
    const QImage drawn = paint(false), api = paint(true);
    ASSERT_EQ(api.size(), drawn.size());
    EXPECT_EQ(QColor::fromRgb(api.pixel(180, 0)), ColorToQColor(clSilver));
    EXPECT_EQ(QColor::fromRgb(api.pixel(180, 19)), ColorToQColor(clSilver));
    EXPECT_EQ(QColor::fromRgb(drawn.pixel(180, 0)), ColorToQColor(clMedGray));
    // Kept as copies, since they are used again after the image list has been taken away.
    const QRect marks[] = {bar.StartSliderRect(), bar.EndSliderRect()};
    int differing = 0;
    // Rows 0 and 19 hold the edge lines, whose colours differ between the paths, so only the rows
    // between them are compared.
    for (int y = 1; y < 19; ++y) {
        for (int x = 0; x < 200; ++x) {
            if (marks[0].contains(x, y) || marks[1].contains(x, y))
                continue;
            differing += api.pixel(x, y) != drawn.pixel(x, y);
        }
    }
    EXPECT_EQ(differing, 0) << "bar and background";
    EXPECT_EQ(QColor::fromRgb(api.pixel(10, 10)), QColor::fromRgb(drawn.pixel(10, 10)));
    EXPECT_NE(QColor::fromRgb(api.pixel(10, 10)), QColor(255, 255, 255)) << "the bar is drawn";
    // Position 60 fills 120 of the 200 pixels. Column 170 lies past that and past the end mark,
    // which covers 142 to 157.
    EXPECT_EQ(QColor::fromRgb(api.pixel(170, 10)), QColor(255, 255, 255)) << "past the bar: background";
    // The marks are drawn by both paths.
    bar.SetImgList(nullptr);
    // The same path without an image list: a difference inside a mark's rectangle can then come
    // only from the mark.
    const QImage plain = paint(true);
    for (const QRect &mark : marks)
        EXPECT_NE(api.copy(mark), plain.copy(mark)) << mark.x();
}

TEST(GuiVclProgressBar, BackgroundPictureIsTiled)
{
    TqvVclProgressBar bar;
    bar.resize(50, 20);
    QImage tile(7, 7, QImage::Format_RGB32);
    tile.fill(Qt::blue);
    bar.SetBkPicture(tile);
    // Column 45 falls in the seventh copy of the 7 pixel tile (42 to 48), so a picture drawn once
    // would not reach it. Row 0 shows the picture too, not the grey edge line of the plain bar.
    EXPECT_EQ(Pixel(&bar, 45, 0), QColor(0, 0, 255));
}
