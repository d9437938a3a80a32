/*
 * Checks the tool bar manager, which paints a bar's background and, if its gate allows, draws the
 * plain buttons with a hover frame, image and caption. The tests share a window whose five buttons
 * cover the cases: plain, disabled, checkable and with a menu. Drawing is checked by rendering a
 * widget and comparing pixels with the window's own background colour, so the mouse has to be
 * placed before each rendering. The gate opens through a run option query that is global to the
 * program, or by clearing the manager's flag.
 */
#include "tests/ui/UiTestSupport.h"
#include "ui/Udmimagelist.h"
#include "ui/Uqvtoolbarmgr.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A window with a tool bar of 32-pixel images and captions under them.
struct ToolBarWindow {
    QWidget window;
    QToolBar *bar;
    TdmImageList images;
    QAction *query, *stats, *closeSystem, *check, *drop;

    ToolBarWindow()
    {
        QPalette pal = window.palette();
        // The tests look for exactly this colour where only background may show; it differs from
        // the silver frame and the black caption text.
        pal.setColor(QPalette::Window, QColor(200, 220, 240));
        window.setPalette(pal);
        window.setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        bar = new QToolBar(&window);
        bar->setMovable(false);
        bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        layout->addWidget(bar);
        layout->addStretch();
        query = Add(QStringLiteral("tbnChaXunHuaDan"), QStringLiteral("查询话单"), 3);
        stats = Add(QStringLiteral("tbnHuaFeiTongJi"), QStringLiteral("话费统计"), 5);
        closeSystem = Add(QStringLiteral("tbnCloseSystem"), QStringLiteral("关闭系统"), 12);
        // Disabled for the test of the greyed image and embossed caption.
        closeSystem->setEnabled(false);
        check = Add(QStringLiteral("tbnCheck"), QStringLiteral("勾选"), 7);
        // Being checkable, or having a menu as the next button does, is what sets these two apart
        // from the plain buttons the manager draws.
        check->setCheckable(true);
        drop = Add(QStringLiteral("tbnDrop"), QStringLiteral("下拉"), 8);
        auto *menu = new QMenu(&window);
        menu->addAction(QStringLiteral("甲"));
        drop->setMenu(menu);
        // Comes after the actions have their image numbers; the tests expect icons on the actions
        // and an icon size of 32 on the bar.
        SetToolBarImages(bar, images.ImageListToolBar32);
        window.resize(420, 90);
    }
    QAction *Add(const QString &name, const QString &caption, int image)
    {
        // The bar owns the action, so the plain pointers kept in this struct last as long as the
        // bar.
        auto *a = new QAction(caption, bar);
        a->setObjectName(name);
        SetImageIndex(a, image);
        bar->addAction(a);
        return a;
    }
    QToolButton *Button(QAction *a) const { return ToolButtonOf(a); }
};

// Moves the mouse onto the point of the widget and lets the widgets see it.
void MoveMouse(QWidget *widget, const QPoint &pos)
{
    // The real cursor is moved for code that asks for its position, and the event is sent as well,
    // because moving the cursor need not bring the widget a move event.
    QCursor::setPos(widget->mapToGlobal(pos));
    QMouseEvent move(QEvent::MouseMove, QPointF(pos), QPointF(widget->mapToGlobal(pos)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    uitest::Pump();
}

// Counts exact matches only, so blended edge pixels of a text do not count. The area includes its
// last row and column and must lie inside the image.
int CountColour(const QImage &img, const QRect &area, const QColor &colour)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (QColor(img.pixel(x, y)) == colour)
                ++n;
    return n;
}

// The query is global, so it is taken back in a destructor, which also runs when an ASSERT leaves
// the test early.
struct RunOptReset {
    ~RunOptReset() { SetToolBarRunOptQuery(nullptr); }
};

} // namespace

TEST(GuiToolBarMgr, ButtonKindsAndImages)
{
    ToolBarWindow w;
    EXPECT_EQ(ToolButtonStyleOf(w.query), tbsButton);
    EXPECT_EQ(ToolButtonStyleOf(w.check), tbsCheck);
    EXPECT_EQ(ToolButtonStyleOf(w.drop), tbsDropDown);
    // An action that sits on no tool bar has no button kind.
    QAction loose(QStringLiteral("loose"));
    EXPECT_EQ(ToolButtonStyleOf(&loose), tbsNone);
    EXPECT_EQ(ToolBarImages(w.bar), w.images.ImageListToolBar32);
    EXPECT_EQ(w.bar->iconSize(), QSize(32, 32));
    EXPECT_FALSE(w.query->icon().isNull());
}

TEST(GuiToolBarMgr, TheGateDecidesWhoDrawsPlainButtons)
{
    RunOptReset reset;
    ToolBarWindow w;
    TToolBarMgr mgr(&w.window, w.bar);
    EXPECT_TRUE(mgr.m_bRunOptGate);
    EXPECT_FALSE(mgr.DrawsButton(w.query)); // no run option: default drawing
    // Answers yes for this one option only, which is enough to open the gate.
    SetToolBarRunOptQuery([](int option) { return option == qvRunOptComComponent; });
    EXPECT_TRUE(mgr.DrawsButton(w.query));
    SetToolBarRunOptQuery(nullptr);
    // With the flag cleared no run option is needed, yet the checkable and the menu button still
    // keep their default drawing.
    mgr.m_bRunOptGate = false;
    EXPECT_TRUE(mgr.DrawsButton(w.query));
    EXPECT_FALSE(mgr.DrawsButton(w.check));
    EXPECT_FALSE(mgr.DrawsButton(w.drop));
}

TEST(GuiToolBarMgr, BackgroundTakesTheParentsColourUnlessTheBarHasItsOwn)
{
    ToolBarWindow w;
    TToolBarMgr mgr(&w.window, w.bar);
    w.window.show();
    EXPECT_EQ(mgr.BackgroundColor(), QColor(200, 220, 240));
    const QImage img = uitest::Render(w.bar);
    // Near the right edge no button covers the bar, so the pixel shows the background alone.
    EXPECT_EQ(QColor(img.pixel(w.bar->width() - 2, 2)), QColor(200, 220, 240));
    QPalette own = w.bar->palette();
    own.setColor(QPalette::Window, QColor(250, 250, 200));
    w.bar->setPalette(own);
    // The manager is not told of the new palette; it must find the bar's own colour when asked.
    EXPECT_EQ(mgr.BackgroundColor(), QColor(250, 250, 200));
}

TEST(GuiToolBarMgr, DrawsHoverFrameImageAndEmbossedCaption)
{
    ToolBarWindow w;
    TToolBarMgr mgr(&w.window, w.bar);
    // Clearing the flag makes the manager draw the plain buttons without a run option being set.
    mgr.m_bRunOptGate = false;
    w.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    QToolButton *query = w.Button(w.query);
    QToolButton *closeButton = w.Button(w.closeSystem);
    // The frame is drawn only under the mouse, so the pointer goes to the middle of the button
    // before the picture is taken.
    MoveMouse(query, QPoint(query->width() / 2, query->height() / 2));
    uitest::Snapshot(&w.window, QStringLiteral("toolbarmgr"));

    // The hover frame: silver border, light gradient inside.
    QImage img = uitest::Render(query);
    EXPECT_EQ(QColor(img.pixel(query->width() / 2, 0)), ColorToQColor(clSilver));
    // A point inside the border and to the left of the image. The red value is given as a range
    // because it changes along the gradient.
    const QColor inside(img.pixel(2, query->height() - 4));
    EXPECT_GE(inside.red(), 220);
    EXPECT_LE(inside.red(), 242);
    // The image sits at the top, centred.
    const QImage icon = w.images.ImageListToolBar32->Image(3);
    // The image is 32 wide, so it starts half of that left of the middle, plus one: a button 80
    // wide gives 40 - 16 + 1 = 25. Its first row is row 1.
    const int x0 = query->width() / 2 - 16 + 1;
    bool sawIcon = false;
    for (int y = 0; y < 32 && !sawIcon; ++y)
        for (int x = 0; x < 32 && !sawIcon; ++x)
            if (qAlpha(icon.pixel(x, y)) == 255)
                sawIcon = QColor(img.pixel(x0 + x, 1 + y)) == QColor(icon.pixel(x, y));
    EXPECT_TRUE(sawIcon);

    // A disabled button: no frame even under the mouse, image greyed (the image list's disabled look, as the
    // caption is embossed), none of its colours left.
    MoveMouse(closeButton, QPoint(closeButton->width() / 2, closeButton->height() / 2));
    img = uitest::Render(closeButton);
    EXPECT_EQ(QColor(img.pixel(closeButton->width() / 2, 0)), QColor(200, 220, 240));
    const QImage closeIcon = w.images.ImageListToolBar32->Image(12);
    const int cx = closeButton->width() / 2 - 16 + 1;
    int colourPixels = 0, greyPixels = 0, colourInIcon = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const QRgb px = closeIcon.pixel(x, y);
            if (qAlpha(px) != 255)
                continue;
            const QColor drawn(img.pixel(cx + x, 1 + y));
            // Only pixels whose red, green and blue differ can show lost colour; a grey one might
            // look the same after greying.
            if (qRed(px) != qGreen(px) || qGreen(px) != qBlue(px)) {
                ++colourInIcon;
                if (drawn == QColor(px))
                    ++colourPixels;
            }
            if (drawn != QColor(200, 220, 240))
                ++greyPixels; // the greyed picture is there
        }
    // Without a coloured pixel in the icon the zero expected next would prove nothing.
    ASSERT_GT(colourInIcon, 0);
    EXPECT_EQ(colourPixels, 0);
    EXPECT_GT(greyPixels, 0);
    // The image fills rows 1 to 32, so an area from row 34 down holds the caption and none of the
    // image.
    const QRect captionArea(0, 34, closeButton->width(), closeButton->height() - 34);
    // The embossed caption consists of a highlight and a shadow copy, with no black text in it.
    EXPECT_GT(CountColour(img, captionArea, ColorToQColor(clBtnHighlight)), 0);
    EXPECT_GT(CountColour(img, captionArea, ColorToQColor(clBtnShadow)), 0);
    EXPECT_EQ(CountColour(img, captionArea, QColor(0, 0, 0)), 0);

    // An enabled button's caption is black.
    MoveMouse(&w.window, QPoint(w.window.width() - 2, w.window.height() - 2));
    img = uitest::Render(query);
    EXPECT_GT(CountColour(img, QRect(0, 34, query->width(), query->height() - 34), QColor(0, 0, 0)), 0);
    EXPECT_EQ(QColor(img.pixel(query->width() / 2, 0)), QColor(200, 220, 240)); // mouse gone: no frame
}

TEST(GuiToolBarMgr, MouseButtonsHideAndShowTheFrame)
{
    ToolBarWindow w;
    TToolBarMgr mgr(&w.window, w.bar);
    mgr.m_bRunOptGate = false;
    w.window.show();
    QToolButton *query = w.Button(w.query);
    QToolButton *drop = w.Button(w.drop);
    const QPoint mid(5, 5);
    // A left press hides the frame and the next move brings it back, while a right press leaves it
    // as it is.
    QTest::mousePress(query, Qt::LeftButton, Qt::NoModifier, mid);
    EXPECT_FALSE(mgr.Hot());
    QTest::mouseMove(query, mid + QPoint(1, 1));
    EXPECT_TRUE(mgr.Hot());
    QTest::mousePress(query, Qt::RightButton, Qt::NoModifier, mid);
    EXPECT_TRUE(mgr.Hot());
    // Releasing the right button over a drop-down-menu button leaves the frame hidden; so does any release
    // while the window is not active.
    QTest::mouseRelease(drop, Qt::RightButton, Qt::NoModifier, mid);
    EXPECT_FALSE(mgr.Hot());
    w.window.activateWindow();
    QApplication::setActiveWindow(&w.window);
    // Activation may arrive later, and the result of the release depends on it, so the test waits.
    ASSERT_TRUE(uitest::WaitFor([&] { return w.window.isActiveWindow(); }));
    QTest::mouseRelease(query, Qt::RightButton, Qt::NoModifier, mid);
    // The same release over a plain button of the active window shows the frame again.
    EXPECT_TRUE(mgr.Hot());
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(uitest::WaitFor([&] { return !w.window.isActiveWindow(); }));
    QTest::mouseRelease(query, Qt::LeftButton, Qt::NoModifier, mid);
    EXPECT_FALSE(mgr.Hot());
}

TEST(GuiToolBarMgr, ClosedGateKeepsDefaultButtonsButPaintsTheBackground)
{
    ToolBarWindow w;
    // The flag keeps its initial value and no run option query is set, so the gate stays closed.
    // This counts on earlier tests having taken their query back.
    TToolBarMgr mgr(&w.window, w.bar);
    w.window.show();
    QToolButton *query = w.Button(w.query);
    MoveMouse(query, QPoint(query->width() / 2, query->height() / 2));
    const QImage img = uitest::Render(query);
    // This is the pixel where the hover test finds the silver border when the gate is open.
    EXPECT_NE(QColor(img.pixel(query->width() / 2, 0)), ColorToQColor(clSilver)); // no hover frame of ours
    const QImage barImg = uitest::Render(w.bar);
    EXPECT_EQ(QColor(barImg.pixel(w.bar->width() - 2, 2)), QColor(200, 220, 240));
}
