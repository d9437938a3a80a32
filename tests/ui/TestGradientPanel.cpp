/*
 * Renders a gradient panel inside a plain parent widget and checks its pixels, then checks that
 * the panel and its option object report the same settings. The drawing tests put a panel at the
 * parent's origin and sample the parent, so panel and parent coordinates are equal and the pixel
 * read is the composed result. The settings test writes on one side, the panel or UserOpt(), and
 * reads on the other. Where the gradient is to be seen, the parent background has to be switched
 * off first, because a new panel shows its parent's.
 */
#include "tests/ui/UiTestSupport.h"
#include "ui/Ugradientpanel.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {
// A parent with a plain known background.
std::unique_ptr<QWidget> Parent(QColor color)
{
    auto parent = std::make_unique<QWidget>();
    parent->resize(200, 100);
    parent->setAutoFillBackground(true);
    QPalette pal = parent->palette();
    pal.setColor(QPalette::Window, color);
    parent->setPalette(pal);
    return parent;
}
using uitest::Pixel;
} // namespace

TEST(GuiGradientPanel, BackgroundFollowsParentGradientOrColour)
{
    auto parent = Parent(QColor(10, 20, 30));
    // The parent widget owns the panel and deletes it, so the raw pointer is never freed here.
    auto *panel = new TGradientPanel(parent.get());
    panel->setGeometry(0, 0, 128, 40);
    // With no outer bevel the outermost columns, 0 and 127, belong to the fill and can be sampled
    // below.
    panel->SetBevelOuter(bvNone);
    parent->show();
    // A new panel shows its parent's background.
    EXPECT_EQ(Pixel(parent.get(), 64, 20), QColor(10, 20, 30));
    // Without it: black to teal bands, left to right.
    panel->SetParentBackground(false);
    EXPECT_EQ(Pixel(parent.get(), 0, 20), QColor(0, 0, 0));
    // The last band stops just short of full teal, whose green and blue are 128.
    EXPECT_EQ(Pixel(parent.get(), 127, 20), QColor(0, 126, 126));
    uitest::Snapshot(panel, QStringLiteral("gradientpanel"));
    // Without the gradient: the panel's colour.
    panel->SetqvGradientColor(false);
    panel->SetColor(clYellow);
    EXPECT_EQ(Pixel(parent.get(), 64, 20), QColor(255, 255, 0));
}

TEST(GuiGradientPanel, PictureTilesFromTheOriginAndIsCutToTheHeight)
{
    auto parent = Parent(Qt::white);
    auto *panel = new TGradientPanel(parent.get());
    panel->setGeometry(0, 0, 100, 50);
    panel->SetParentBackground(false);
    QImage picture(30, 80, QImage::Format_RGB32);
    picture.fill(Qt::red);
    panel->UserOpt()->SetPicture(picture);
    // The picture is 80 high and the panel 50, so the background bitmap keeps 50 rows.
    EXPECT_EQ(panel->UserOpt()->BackgroundBitmap().height(), 50);
    // Column 60 lies beyond the picture's own 30 columns: the tiles start at 0, 30 and 60.
    EXPECT_EQ(Pixel(parent.get(), 60, 25), QColor(Qt::red));
    // A null image takes the picture away again.
    panel->UserOpt()->SetPicture(QImage());
    EXPECT_EQ(Pixel(parent.get(), 1, 25), QColor(0, 0, 0)); // the gradient is back
}

TEST(GuiGradientPanel, GradientSettingsAndFontStayInStepWithTheOption)
{
    TGradientPanel panel;
    panel.SetqvGradientStartColor(clRed);
    EXPECT_EQ(panel.UserOpt()->GradientStartColor(), clRed);
    panel.UserOpt()->SetqvGradientEndColor(clBlue);
    EXPECT_EQ(panel.qvGradientEndColor(), clBlue);
    panel.UserOpt()->SetqvGradientDirection(qvGradientVer);
    EXPECT_EQ(panel.qvGradientDirection(), qvGradientVer);
    panel.SetColor(clAqua);
    EXPECT_EQ(panel.UserOpt()->Color(), clAqua);

    QFont big(QStringLiteral("宋体"), 14);
    panel.setFont(big);
    EXPECT_EQ(panel.UserOpt()->Font().Font, big);
    // A QFont carries no colour, so the size is read from the widget's font and the colour from
    // Font().
    panel.UserOpt()->SetFont(TqvFont(QStringLiteral("Tahoma"), 11, clWhite));
    EXPECT_EQ(panel.font().pointSize(), 11);
    EXPECT_EQ(panel.Font().Color, clWhite);
}

TEST(GuiGradientPanel, ParentChangeFiresOncePerNewParent)
{
    QWidget a, b;
    // Declared after both parents, the panel is destroyed before them, so neither parent deletes
    // this stack object.
    TGradientPanel panel(&a);
    int fired = 0;
    panel.OnParentChange = [&](QObject *sender) {
        EXPECT_EQ(sender, &panel);
        ++fired;
    };
    panel.setParent(&b);
    EXPECT_EQ(fired, 1);
    // Setting the same parent again is no change, so the count stays at 1.
    panel.setParent(&b);
    EXPECT_EQ(fired, 1);
    panel.setParent(nullptr);
}

TEST(GuiGradientPanel, CaptionIsDrawnInTheFontColour)
{
    auto parent = Parent(Qt::white);
    auto *panel = new TGradientPanel(parent.get());
    panel->setGeometry(0, 0, 160, 30);
    panel->SetParentBackground(false);
    panel->SetqvGradientColor(false);
    panel->SetColor(clWhite);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(20);
    font.setBold(true);
    panel->SetFont(TqvFont(font, clRed));
    panel->SetCaption(QStringLiteral("房间信息"));
    const QImage img = uitest::Render(parent.get());
    int red = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 160; ++x)
            red += QColor::fromRgb(img.pixel(x, y)) == QColor(255, 0, 0);
    // Blended edge pixels are not pure red and do not count; the large bold font leaves enough
    // solid ones.
    EXPECT_GT(red, 20);
    panel->SetShowCaption(false);
    const QImage plain = uitest::Render(parent.get());
    EXPECT_NE(img, plain);
    // As the windows use it: a title strip, teal to money green, white caption at the left.
    panel->SetShowCaption(true);
    panel->SetqvGradientColor(true);
    panel->SetqvGradientStartColor(clTeal);
    panel->SetqvGradientEndColor(clMoneyGreen);
    panel->SetAlignment(Qt::AlignLeft);
    panel->SetFont(TqvFont(QStringLiteral("宋体"), 10, clWhite));
    panel->setGeometry(0, 0, 200, 25);
    uitest::Snapshot(panel, QStringLiteral("gradientpanel-title"));
}
