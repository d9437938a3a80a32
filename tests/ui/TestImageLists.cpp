/*
 * Checks the application's shared image lists: how many pictures each has and of what size, that
 * pictures with a meaning differ from each other, and that drawing hits the given position. The
 * lists are reached through a TdmImageList module, which publishes itself in the global
 * dmImageList while it exists, so the tests that need it create their own and let it go out of
 * scope. The first test also paints every picture into one sheet for a snapshot.
 */
#include "tests/ui/UiTestSupport.h"
#include "ui/Udmimagelist.h"

#include <QPainter>
#include <gtest/gtest.h>

TEST(GuiImageLists, ModuleHoldsTheThreeListsWithTheirSizes)
{
    ASSERT_EQ(dmImageList, nullptr);
    {
        TdmImageList module;
        EXPECT_EQ(dmImageList, &module);
        EXPECT_EQ(module.ImageListToolBar32->Count(), 26);
        EXPECT_EQ(module.ImageListToolBar32->Width(), 32);
        EXPECT_EQ(module.StateImageList16->Count(), 3);
        EXPECT_EQ(module.ImageListMenu16->Count(), 108);
        // 107 is the last of 108; an index past either end gives a null image, not a failure.
        EXPECT_EQ(module.ImageListMenu16->Image(107).size(), QSize(16, 16));
        EXPECT_TRUE(module.ImageListMenu16->Image(108).isNull());
        EXPECT_TRUE(module.ImageListMenu16->Image(-1).isNull());
        // The lists as drawn, enabled and disabled, for the eye.
        QImage sheet(2 * 13 * 34 + 20, 2 * 36 + 2 * 9 * 18 + 2 * 20, QImage::Format_RGB32);
        sheet.fill(Qt::white);
        QPainter p(&sheet);
        for (int pass = 0; pass < 2; ++pass) {
            const bool enabled = pass == 0;
            // The disabled pass goes 13 x 34 + 20 = 462 pixels to the right of the enabled one.
            const int x0 = pass * (13 * 34 + 20);
            for (int i = 0; i < module.ImageListToolBar32->Count(); ++i)
                module.ImageListToolBar32->Draw(p, x0 + (i % 13) * 34, (i / 13) * 36, i, enabled);
            for (int i = 0; i < module.StateImageList16->Count(); ++i)
                module.StateImageList16->Draw(p, x0 + i * 18, 2 * 36 + 4, i, enabled);
            for (int i = 0; i < module.ImageListMenu16->Count(); ++i)
                module.ImageListMenu16->Draw(p, x0 + (i % 12) * 18, 2 * 36 + 24 + (i / 12) * 18, i, enabled);
        }
        p.end();
        uitest::SnapshotImage(sheet, QStringLiteral("imagelists"));
    }
    EXPECT_EQ(dmImageList, nullptr);
}

TEST(GuiImageLists, PicturesWithAMeaningAreDistinct)
{
    TdmImageList module;
    TqvImageList *menu = module.ImageListMenu16;
    const int meaningful[] = {0, 15, 25, 42, 45, 47, 48, 49, 53, 64, 65, 80, 81, 82, 83, 84, 85, 89, 98};
    // Each pair is compared once, and a picture never with itself.
    for (int i : meaningful)
        for (int j : meaningful)
            if (i < j)
                EXPECT_NE(menu->Image(i), menu->Image(j)) << i << " " << j;
    EXPECT_NE(module.StateImageList16->Image(1), module.StateImageList16->Image(2));
    for (int i = 16; i <= 20; ++i)
        EXPECT_NE(module.ImageListToolBar32->Image(i), module.ImageListToolBar32->Image(i + 1));
}

TEST(GuiImageLists, DrawPaintsAtThePositionAndIgnoresBadIndexes)
{
    TqvImageList list(2, 2);
    QImage red(2, 2, QImage::Format_ARGB32);
    red.fill(Qt::red);
    EXPECT_EQ(list.Add(red), 0);
    QImage canvas(4, 4, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter p(&canvas);
        list.Draw(p, 2, 2, 0);
        // The list holds one picture, so index 5 paints nothing and the corner stays white.
        list.Draw(p, 0, 0, 5);
    }
    EXPECT_EQ(QColor::fromRgb(canvas.pixel(3, 3)), QColor(Qt::red));
    EXPECT_EQ(QColor::fromRgb(canvas.pixel(0, 0)), QColor(Qt::white));
    QObject item;
    // -1 means that no index has been set.
    EXPECT_EQ(ImageIndexOf(&item), -1);
    SetImageIndex(&item, 45);
    EXPECT_EQ(ImageIndexOf(&item), 45);
}
