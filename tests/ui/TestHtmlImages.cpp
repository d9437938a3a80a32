// Pictures, strings and table backgrounds of hint markup: only the program's own resources, the
// resource module and the image list are shown; files, libraries and handles named in markup never are.
#include "tests/ui/TestHtmlSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using htmltest::Item;
using htmltest::Render;

namespace {

// A temporary folder of the test's own whose path has no upper-case letter (null when the system's
// temporary folder has one in its path, or none could be made).
std::unique_ptr<QTemporaryDir> LowerCaseTempDir()
{
    // The random part of the name may contain capitals, so folders are made until one has none. If
    // both cases were equally likely, six letters would succeed once in 64 tries, far within the
    // 1000. A rejected folder is removed when its pointer goes out of scope.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vexo_html_pic_XXXXXX"));
        // If a folder cannot be made at all, trying again is pointless.
        if (!dir->isValid())
            return nullptr;
        if (dir->path() == dir->path().toLower())
            return dir;
    }
    return nullptr;
}

// One-colour pictures let a test tell from a single pixel which source was drawn.
QImage Solid(QSize size, QColor color)
{
    QImage img(size, QImage::Format_ARGB32);
    img.fill(color);
    return img;
}

// Bitmap 101 is 40 x 20 red, 102 a strip of four 16 x 16 cells (red, green, blue, yellow), 103 a
// 250 x 10 bar; icon 5 is green at any size; string 101 is "资源文字".
class TestResources : public TqvHtmlResources {
public:
    QImage Bitmap(int id) const override
    {
        if (id == 101)
            return Solid(QSize(40, 20), Qt::red);
        if (id == 102) {
            QImage strip(64, 16, QImage::Format_ARGB32);
            const QColor colors[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
            for (int i = 0; i < 4; ++i)
                for (int y = 0; y < 16; ++y)
                    for (int x = 0; x < 16; ++x)
                        strip.setPixelColor(i * 16 + x, y, colors[i]);
            return strip;
        }
        if (id == 103)
            return Solid(QSize(250, 10), Qt::blue);
        // A null image stands for an unknown number.
        return {};
    }
    // The icon takes whatever size is asked for, so its drawn size shows what the markup or the
    // default requested.
    QImage Icon(int id, QSize size) const override { return id == 5 ? Solid(size, Qt::green) : QImage(); }
    QString String(int id) const override { return id == 101 ? QStringLiteral("资源文字") : QString(); }
};

// A module answering every number, to show that a named library never reaches it.
class ModuleResources : public TqvHtmlResources {
public:
    QImage Bitmap(int id) const override { return id > 0 ? Solid(QSize(12, 12), Qt::magenta) : QImage(); }
    QString String(int id) const override { return id > 0 ? QStringLiteral("module%1").arg(id) : QString(); }
};

// The program's resources are one setting shared by all drawers. It is set before each test and
// cleared after it, so tests outside this fixture do not see these pictures.
class HtmlImages : public ::testing::Test {
protected:
    void SetUp() override { qvhtml::SetProgramResources(std::make_shared<TestResources>()); }
    void TearDown() override { qvhtml::SetProgramResources(nullptr); }
};

// Keeps only the drawn pictures; table backgrounds have a kind of their own and are not counted
// here.
std::vector<Item> Images(const htmltest::Rendered &r)
{
    return r.Of(Item::Image);
}

} // namespace

TEST_F(HtmlImages, BitmapsTakeTheirBox)
{
    const auto plain = Render(QStringLiteral("<bmp idres=101>"));
    ASSERT_EQ(Images(plain).size(), 1u);
    EXPECT_EQ(Images(plain)[0].rect, QRect(0, 0, 40, 20));
    // The measured size is one more than the picture in each direction: 40 x 20 gives 41 x 21.
    EXPECT_EQ(plain.size, QSize(41, 21));
    EXPECT_EQ(plain.image.pixelColor(10, 10), QColor(Qt::red));

    const auto half = Render(QStringLiteral("<bmp idres=101 width=50%>"));
    // Only the width is scaled: 50% of 40 is 20, and the height stays 20.
    EXPECT_EQ(Images(half)[0].rect.size(), QSize(20, 20));
    EXPECT_EQ(half.size, QSize(21, 21));

    // A shadow widens the box by the shadow offsets (4, 4); the line's height follows the drawn height.
    const auto shadow = Render(QStringLiteral("<bmp idres=101 style=s>"));
    // 40 for the picture, 4 for the shadow and 1 extra give a width of 45. The height has no
    // shadow part and stays 21.
    EXPECT_EQ(shadow.size, QSize(45, 21));
    EXPECT_TRUE(Images(shadow)[0].flags & rfSoftShadow);
    // Column 41 is just right of the picture, inside the 4 pixels of shadow, so it must be darker
    // than the white canvas.
    EXPECT_LT(shadow.image.pixelColor(41, 10).lightness(), 250);
    EXPECT_EQ(shadow.image.pixelColor(44, 1), QColor(Qt::white));
    const auto halfShadow = Render(QStringLiteral("<bmp idres=101 width=50% style=gs>"));
    // The shadow is added after scaling: 20 + 4 + 1 = 25. The style letters combine, "g" for grey
    // and "s" for the shadow.
    EXPECT_EQ(halfShadow.size, QSize(25, 21));
    EXPECT_TRUE(Images(halfShadow)[0].flags & rfGray);
}

TEST_F(HtmlImages, TooWideABitmapStartsALineOfItsOwn)
{
    const auto r = Render(QStringLiteral("text <bmp idres=103>"), [](TqvHtmlDrawer &d) { d.SetMaxWidth(200); });
    // The 250 wide bar cannot widen the result: the limit of 200 plus the extra pixel gives 201.
    EXPECT_EQ(r.size.width(), 201);
    ASSERT_EQ(Images(r).size(), 1u);
    EXPECT_GT(Images(r)[0].rect.top(), r.Run(QStringLiteral("text"))->rect.top());
}

TEST_F(HtmlImages, Icons)
{
    const auto system = Render(QStringLiteral("<icon idres=5>"));
    // An icon without a size in the markup is drawn at 32 x 32.
    EXPECT_EQ(Images(system)[0].rect.size(), QSize(32, 32));
    const auto small = Render(QStringLiteral("<icon idres=5 width=16 height=16>"));
    EXPECT_EQ(Images(small)[0].rect.size(), QSize(16, 16));
    EXPECT_EQ(small.image.pixelColor(8, 8), QColor(Qt::green));
}

TEST_F(HtmlImages, StripCells)
{
    // Cells of 16 cut the 64 wide strip into four, counted from 0, so index 2 is the blue one and
    // index 4 is already past the end.
    const auto third = Render(QStringLiteral("<ilst idres=102 cx=16 index=2>"));
    ASSERT_EQ(Images(third).size(), 1u);
    EXPECT_EQ(Images(third)[0].rect.size(), QSize(16, 16));
    EXPECT_EQ(third.image.pixelColor(8, 8), QColor(Qt::blue));
    EXPECT_TRUE(Images(Render(QStringLiteral("<ilst idres=102 cx=16 index=4>"))).empty());
    // Without any source and without an image list nothing is drawn.
    EXPECT_TRUE(Images(Render(QStringLiteral("<ilst index=3>"))).empty());

    TqvHtmlDrawer d;
    QImage img = htmltest::Canvas(QSize(64, 64));
    // The markup is given to MeasureHtml only; DrawHtml draws what was measured, so the order
    // matters. The speed makes the strip an animation that starts at the cell named by "index",
    // with 64 / 16 = 4 frames.
    const QSize size = d.MeasureHtml(&img, QStringLiteral("<ilst idres=102 cx=16 index=1 speed=5>"));
    ASSERT_EQ(d.Animations().size(), 1u);
    EXPECT_EQ(d.Animations()[0].Frame, 1);
    EXPECT_EQ(d.Animations()[0].FrameCount, 4);
    EXPECT_EQ(d.Animations()[0].Speed, 5);
    QPainter p(&img);
    d.DrawHtml(&p, QRect(QPoint(0, 0), size));
    p.end();
    EXPECT_EQ(img.pixelColor(8, 8), QColor(Qt::green));
}

TEST_F(HtmlImages, ImageListIcons)
{
    // No resource is named here, so the index picks from the image list, again counted from 0.
    const auto r = Render(QStringLiteral("<ilst index=1>"), [](TqvHtmlDrawer &d) {
        d.SetImageList({QIcon(QPixmap::fromImage(Solid(QSize(16, 16), Qt::red))),
                        QIcon(QPixmap::fromImage(Solid(QSize(16, 16), Qt::blue)))},
                       QSize(16, 16));
    });
    ASSERT_EQ(Images(r).size(), 1u);
    EXPECT_EQ(Images(r)[0].rect.size(), QSize(16, 16));
    EXPECT_EQ(r.image.pixelColor(8, 8), QColor(Qt::blue));
}

TEST_F(HtmlImages, StringsOfTheProgramAndTheModule)
{
    EXPECT_EQ(Render(QStringLiteral("a<string idres=101>b")).AllText(), QStringLiteral("a资源文字b"));
    // An unknown number adds no text and leaves its neighbours joined.
    EXPECT_EQ(Render(QStringLiteral("a<string idres=999>b")).AllText(), QStringLiteral("ab"));
    const auto module = [](TqvHtmlDrawer &d) { d.SetResourceModule(std::make_shared<ModuleResources>()); };
    // "iddll" asks the resource module, while "idres" asks the program's own resources.
    EXPECT_EQ(Render(QStringLiteral("<string iddll=7>"), module).AllText(), QStringLiteral("module7"));
    // A library named in markup is never loaded, not even from the module.
    EXPECT_EQ(Render(QStringLiteral("x<string iddll=7 srcdll=res.dll>"), module).AllText(), QStringLiteral("x"));
    EXPECT_EQ(Render(QStringLiteral("x<string iddll=7>")).AllText(), QStringLiteral("x"));
}

TEST_F(HtmlImages, FilesLibrariesAndHandlesNamedInMarkupAreNeverShown)
{
    // A real picture file that the markup names (in lower case, as markup reaches the renderer): it
    // must not be read.
    const std::unique_ptr<QTemporaryDir> folder = LowerCaseTempDir();
    // The refusals below would prove nothing with a path that lower-casing changes, because the
    // file could not be found anyway.
    if (!folder)
        GTEST_SKIP() << "no temporary folder with a lower-case path";
    const QString file = folder->filePath(QStringLiteral("pic.png"));
    // The file really exists and can be read, so a missing picture means it was refused and not
    // that loading failed.
    ASSERT_TRUE(Solid(QSize(30, 30), Qt::red).save(file));
    const auto module = [](TqvHtmlDrawer &d) { d.SetResourceModule(std::make_shared<ModuleResources>()); };
    // Covers each way markup can point outside: a file, a library and a handle, for bitmaps, icons
    // and strips where they apply, and a file as table background.
    const QString refused[] = {
        QStringLiteral("<bmp file=%1>").arg(file),
        QStringLiteral("<bmp file=%1 mask=#ff00ff>").arg(file),
        QStringLiteral("<icon file=%1>").arg(file),
        QStringLiteral("<ilst file=%1 cx=10>").arg(file),
        QStringLiteral("<bmp iddll=3 srcdll=/usr/lib/x86_64-linux-gnu/libc.so.6>"),
        QStringLiteral("<icon iddll=3 srcdll=evil.dll>"),
        QStringLiteral("<bmp handle=0x12345678>"),
        QStringLiteral("<icon handle=305419896>"),
        QStringLiteral("<ilst handle=1234 cx=4>"),
        QStringLiteral("<table background=\"file:%1\"><tr><td>x</td></tr></table>").arg(file),
    };
    for (const QString &markup : refused) {
        // The module is installed for each case and answers positive bitmap numbers. Falling back
        // to it for "iddll=3" with a library named would draw a picture and fail the test.
        const auto r = Render(QStringLiteral("a") + markup + QStringLiteral("b"), module);
        EXPECT_TRUE(Images(r).empty()) << markup.toStdString();
        // A table background is recorded as BackImage, so looking at the Image items alone would
        // miss it.
        EXPECT_TRUE(r.Of(Item::BackImage).empty()) << markup.toStdString();
    }
    // The module itself serves "iddll" without a library.
    EXPECT_EQ(Images(Render(QStringLiteral("<bmp iddll=3>"), module)).size(), 1u);
}

TEST_F(HtmlImages, TableBackgroundPictures)
{
    const auto r = Render(QStringLiteral("<table background=\"idres:101\"><tr><td>abc</td></tr></table>"));
    ASSERT_EQ(r.Of(Item::BackImage).size(), 1u);
    EXPECT_EQ(r.image.pixelColor(1, 1), QColor(Qt::red));
    // A disabled table loses its background picture, whereas a disabled bitmap is still drawn, as
    // the next test shows.
    const auto disabled = Render(QStringLiteral("<table background=\"idres:101\"><tr><td>abc</td></tr></table>"),
                                 [](TqvHtmlDrawer &d) { d.SetEnabled(false); });
    EXPECT_TRUE(disabled.Of(Item::BackImage).empty());
}

TEST_F(HtmlImages, DisabledPicturesAreSilhouettes)
{
    const auto r = Render(QStringLiteral("<bmp idres=101>"), [](TqvHtmlDrawer &d) {
        d.SetDisabledColor(RGBRef(10, 20, 30));
        d.SetEnabled(false);
    });
    ASSERT_EQ(Images(r).size(), 1u);
    EXPECT_TRUE(Images(r)[0].flags & rfColorize);
    // The red of the bitmap is replaced by the disabled colour, not mixed with it.
    EXPECT_EQ(r.image.pixelColor(10, 10), QColor(10, 20, 30));
}

TEST_F(HtmlImages, PicturesInsideLinksRecordTheirArea)
{
    TqvHtmlDrawer d;
    QImage img = htmltest::Canvas(QSize(100, 40));
    const QSize size = d.MeasureHtml(&img, QStringLiteral("<a href=x><bmp idres=101></a>"));
    QPainter p(&img);
    d.DrawHtml(&p, QRect(QPoint(0, 0), size));
    ASSERT_EQ(d.Links().size(), 1u);
    // The link covers the picture's 40 columns, without the extra pixel of the measured size.
    EXPECT_EQ(d.Links()[0].Right - d.Links()[0].Left, 40);
    EXPECT_EQ(d.Links()[0].Target, QStringLiteral("x"));
}

TEST_F(HtmlImages, OversizedPicturesAreCut)
{
    TqvHtmlDrawer d;
    QImage canvas = htmltest::Canvas(QSize(100, 100));
    // The first picture is huge by percentage in width and by pixels in height, the second by
    // pixels in both.
    const QSize size = d.MeasureHtml(&canvas, QStringLiteral("<bmp idres=101 width=1000000000% height=1000000000>"
                                                             "<icon idres=5 width=99999 height=99999>"));
    // The two pictures may stand side by side, so the width allows two sides and the height one,
    // each with the extra pixel.
    EXPECT_LE(size.width(), 2 * qvhtml::kMaxPictureSide + 1);
    EXPECT_LE(size.height(), qvhtml::kMaxPictureSide + 1);
    QPainter p(&canvas);
    d.DrawHtml(&p, QRect(QPoint(0, 0), size));
    ASSERT_EQ(d.DrawnItems().size(), 2u);
    // The width comes out at 400, ten times the bitmap's own 40, and the height at the largest
    // side.
    EXPECT_EQ(d.DrawnItems()[0].rect.size(), QSize(400, qvhtml::kMaxPictureSide));
}
