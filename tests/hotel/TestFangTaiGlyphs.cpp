// The board's default glyphs come from the glyph source the window side installs (the image list's menu
// images); without one they are plain white 16 x 16 glyphs. No database: the stored row is not read.
#include "hotel/UFangTaiColor.h"

#include <QColor>
#include <gtest/gtest.h>
#include <vector>

TEST(FangTaiGlyphs, DefaultsComeFromTheInstalledSource)
{
    std::vector<int> asked;
    SetFangTaiGlyphSource([&asked](int index) {
        asked.push_back(index);
        QImage glyph(20, 18, QImage::Format_ARGB32); // larger than a glyph: cut, not scaled
        glyph.fill(QColor(200, 0, 0));
        return glyph;
    });
    TFangTaiColor colours;
    SetFangTaiGlyphSource(nullptr);
    EXPECT_EQ(asked, (std::vector<int>{80, 49, 81})); // clock, no lock, lock
    for (const QImage *glyph : {&colours.ClockGlyph, &colours.NoLockGlyph, &colours.LockGlyph}) {
        EXPECT_EQ(glyph->size(), QSize(16, 16));
        EXPECT_EQ(QColor(glyph->pixel(15, 15)), QColor(200, 0, 0));
    }

    TFangTaiColor plain;
    EXPECT_EQ(plain.ClockGlyph.size(), QSize(16, 16));
    EXPECT_EQ(QColor(plain.LockGlyph.pixel(3, 3)), QColor(Qt::white));
}
