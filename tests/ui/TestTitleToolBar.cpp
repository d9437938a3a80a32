/*
 * Checks the title tool bar: what it paints behind its buttons, where caption and image lie in a
 * button, which drawing handlers survive loading, and how the bar and its option object share
 * settings. Painting is judged by single pixels of a rendered bar, the layout by the rectangles
 * the bar reports for an action.
 */
#include "tests/ui/UiTestSupport.h"
#include "ui/UQvTitleToolBar.h"
#include "ui/Udmimagelist.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

TEST(GuiTitleToolBar, PaintsGradientOrColourBehindTheButtons)
{
    QWidget window;
    window.resize(300, 40);
    auto *bar = new TQvTitleToolBar(&window);
    bar->setGeometry(0, 0, 300, 34);
    bar->SetqvGradientStartColor(clBackground);
    bar->SetqvGradientEndColor(clMoneyGreen);
    TdmImageList images;
    bar->SetImages(images.ImageListMenu16);
    bar->SetFont(TqvFont(bar->font(), clWhite));
    bar->AddButton(QStringLiteral("tbnRefresh"), QStringLiteral("  刷新  "), 3);
    bar->AddButton(QStringLiteral("tbnClose"), QStringLiteral("关闭"), 42);
    window.show();
    uitest::Snapshot(bar, QStringLiteral("titletoolbar"));
    const QImage img = uitest::Render(bar);
    // Close to the left edge the gradient has hardly left its start colour, which is expected to
    // be black here.
    EXPECT_EQ(QColor::fromRgb(img.pixel(1, 30)), QColor(0, 0, 0));
    bar->SetqvGradientColor(false);
    bar->SetColor(clYellow);
    // With the gradient off the plain colour must fill the bar; the pixel lies three from the
    // right edge, past the buttons.
    EXPECT_EQ(QColor::fromRgb(uitest::Render(bar).pixel(bar->width() - 3, 20)), QColor(255, 255, 0));
}

TEST(GuiTitleToolBar, CaptionPlacementDependsOnTheImage)
{
    QWidget window;
    auto *bar = new TQvTitleToolBar(&window);
    TdmImageList images;
    bar->SetImages(images.ImageListMenu16);
    QAction *plain = bar->AddButton(QStringLiteral("tbnPlain"), QStringLiteral("文字"), -1);
    QAction *withImage = bar->AddButton(QStringLiteral("tbnImage"), QStringLiteral("图"), 5);
    window.show();
    // An image index of -1 means no image: the caption starts at 4 and the image rectangle is
    // null.
    EXPECT_EQ(bar->CaptionRect(plain).x(), 4);
    EXPECT_TRUE(bar->ImageRect(plain).isNull());
    EXPECT_EQ(bar->ImageRect(withImage).x(), 1);
    // The image starts at 1 and is 16 wide; 2 more pixels and the usual caption indent of 4 give
    // 23.
    EXPECT_EQ(bar->CaptionRect(withImage).x(), 1 + 16 + 2 + 4);
    EXPECT_EQ(bar->findChild<QToolButton *>(QStringLiteral("tbnImage")), bar->ButtonWidget(withImage));
    QSignalSpy clicked(withImage, &QAction::triggered);
    QTest::mouseClick(bar->ButtonWidget(withImage), Qt::LeftButton);
    // A click on the widget must arrive as exactly one trigger of its action.
    EXPECT_EQ(clicked.count(), 1);
}

TEST(GuiTitleToolBar, LoadedReplacesTheButtonDrawingHandlerButKeepsCustomDraw)
{
    QWidget window;
    auto *bar = new TQvTitleToolBar(&window);
    bar->AddButton(QStringLiteral("tbnA"), QStringLiteral("A"));
    int formButtonDraws = 0, formBarDraws = 0;
    bar->OnCustomDrawButton = [&](QObject *, QAction *, QToolButton *, bool &) { ++formButtonDraws; };
    bar->OnCustomDraw = [&](QObject *, const QRect &, bool &) { ++formBarDraws; };
    // Called after both handlers are set, because it is this call that replaces the one for the
    // buttons.
    bar->Loaded();
    window.show();
    uitest::Render(&window);
    EXPECT_EQ(formButtonDraws, 0);
    EXPECT_GT(formBarDraws, 0);
}

TEST(GuiTitleToolBar, OptionAndBarShareGradientAndFont)
{
    TQvTitleToolBar bar;
    EXPECT_EQ(bar.qvGradientEndColor(), clTeal);
    // The values must agree in both directions: a change through the option shows on the bar, and
    // a change on the bar shows in the option.
    bar.UserOpt()->SetqvGradientEndColor(clRed);
    EXPECT_EQ(bar.qvGradientEndColor(), clRed);
    bar.SetqvGradientStartColor(clNavy);
    EXPECT_EQ(bar.UserOpt()->GradientStartColor(), clNavy);
    bar.UserOpt()->SetFont(TqvFont(QStringLiteral("Tahoma"), 12, clWhite));
    EXPECT_EQ(bar.font().pointSize(), 12);
    QFont f = bar.font();
    f.setPointSize(9);
    // Set through the plain widget font this time, which must reach the option as well.
    bar.setFont(f);
    EXPECT_EQ(bar.UserOpt()->Font().Font.pointSize(), 9);
}
