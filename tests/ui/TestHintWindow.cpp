// The application hint window and the manual hint window (offscreen widgets).
#include "tests/ui/TestHtmlSupport.h"
#include "ui/html/Uqvhintwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

// Tests take their offsets from the edges of this rectangle, because the origin of a virtual
// desktop need not be (0, 0).
QRect Screen()
{
    return QGuiApplication::primaryScreen()->virtualGeometry();
}

const QString kRoomHint = QStringLiteral(
    "<center><h4>旅客信息提示</h4><br><hr color=red></center><br>"
    "<table border=1 bordercolor=lightslategray  style='border-collapse:collapse' cellspacing=1 cellpadding=2  >"
    "<tr><td>房 间 号：</td><td align=left ><a>8101</a></td></tr>"
    "<tr><td>旅客姓名：</td><td align=left ><a>张三 Smith</a></td></tr>"
    "<tr><td>登记时间：</td><td align=left ><a>2024-01-02 10:11:12</a></td></tr>"
    "<tr><td>旅客押金：</td><td align=left ><a>￥500.00</a></td></tr></table>");

// Counts how often a widget is shown.
class ShowCounter : public QObject {
public:
    int shows = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        // Returning false lets the event go on to the widget, so counting does not change what is
        // shown.
        return false;
    }
};

// Maps the two font families named by the hints to one that has Chinese glyphs, so that the text
// can be laid out and drawn where the named fonts are absent. Qt skips a substitute already in its
// list, so calling this from several tests adds nothing.
void Substitutes()
{
    QFont::insertSubstitution(QStringLiteral("宋体"), QStringLiteral("Noto Sans CJK SC"));
    QFont::insertSubstitution(QStringLiteral("微软雅黑"), QStringLiteral("Noto Sans CJK SC"));
}

} // namespace

TEST(GuiHintWindow, LaysOutABalloonWithItsTipAtTheAnchor)
{
    Substitutes();
    TqvHintWindow w;
    const QRect screen = Screen();
    const QPoint anchor(screen.left() + 100, screen.top() + 400);
    // One call does the whole layout: it returns the window's rectangle, stores the parts in
    // Layout() and keeps the markup as the window title. Nothing is shown yet.
    const QRect rect = w.CalcHintRectAt(anchor, kRoomHint);
    const auto &L = w.Layout();
    EXPECT_EQ(L.direction, 16);
    // The tip is relative to the window, so adding the window's corner gives the screen point.
    // With the tip at x = 16 and the anchor at left + 100, the window starts at left + 84.
    EXPECT_EQ(L.screenRect.topLeft() + L.tip, anchor);
    // Direction 16 puts the window above the anchor, with the tip on the bottom edge, 16 pixels
    // from the left.
    EXPECT_EQ(L.tip, QPoint(16, L.screenRect.height()));
    // Text margins of 10, the tail of 16 below the body, the shadow offset (1, 1).
    EXPECT_EQ(L.textRect.topLeft(), QPoint(10, 10));
    EXPECT_EQ(L.bodyRect.size(), L.textRect.size() + QSize(20, 20));
    EXPECT_EQ(L.screenRect.height(), L.bodyRect.height() + 16);
    // The returned rectangle includes the shadow, while screenRect ends at the balloon's outline.
    EXPECT_EQ(rect.size(), L.screenRect.size() + QSize(1, 1));
    EXPECT_EQ(w.windowTitle(), kRoomHint);
    // The point lies half a pixel right of the tip and 1.5 above the bottom, just inside the
    // narrow end of the tail. It fails if the outline is closed without the tail.
    EXPECT_TRUE(L.region.contains(QPointF(L.tip) + QPointF(0.5, -1.5)));
}

// One anchor near or away from a screen edge: "direction" is what the test asks for, "expected" is
// what the layout must settle on.
struct PlaceCase {
    const char *name;
    int direction;
    int dx, dy; // anchor from the screen's left/top (negative: from its right/bottom)
    int shape;
    int expected;
};

// Each PlaceCase becomes a test of its own with a fresh window, so no direction carries over from
// the case before.
class GuiHintPlace : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(GuiHintPlace, ChoosesTheDirectionThatFits)
{
    const PlaceCase c = GetParam();
    TqvHintWindow w;
    w.SetShapeStyle(c.shape);
    w.SetDirection(c.direction);
    const QRect s = Screen();
    // A negative offset counts back from the far edge: dx = -20 on a screen 800 wide starting at 0
    // gives x = 780. Zero counts from the left or top.
    const QPoint anchor(c.dx >= 0 ? s.left() + c.dx : s.left() + s.width() + c.dx,
                        c.dy >= 0 ? s.top() + c.dy : s.top() + s.height() + c.dy);
    w.CalcHintRectAt(anchor, QStringLiteral("<b>a hint of some width</b><br>second line<br>third line"));
    const auto &L = w.Layout();
    EXPECT_EQ(L.direction, c.expected);
    // Whichever direction is chosen, the tip must still point at the anchor; a window moved back
    // onto the screen without its tail would fail here.
    EXPECT_EQ(L.screenRect.topLeft() + L.tip, anchor);
    // The window stays on the screen (a centred tail may leave half a pixel of an odd width over).
    EXPECT_GE(L.screenRect.left(), s.left());
    EXPECT_LE(L.screenRect.left() + L.screenRect.width(), s.left() + s.width() + 1);
}

// Starting from 16, lack of room at the right gives 17, at the top 0, and at both 1. The side
// directions 32 and 48 change into each other, and 32 near the bottom becomes 33. The centred 18
// gives way to 16 when the anchor is 5 pixels from the left, but stays 18 at 40 from the right. An
// unknown value such as 7 is treated as 16. The case names become test names, so they must be
// unique and use only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Gui, GuiHintPlace,
                         ::testing::Values(PlaceCase{"Fits", 16, 100, 300, 1, 16},
                                           PlaceCase{"NearTheRightEdge", 16, -20, 300, 1, 17},
                                           PlaceCase{"NearTheTopEdge", 16, 100, 5, 1, 0},
                                           PlaceCase{"NearTheTopRightCorner", 16, -20, 5, 1, 1},
                                           PlaceCase{"CentreNearTheLeftEdge", 18, 5, 300, 1, 16},
                                           PlaceCase{"CentreNearTheRightEdgeStaysCentred", 18, -40, 300, 1, 18},
                                           PlaceCase{"LeftEdgeNearTheRight", 32, -20, 300, 1, 48},
                                           PlaceCase{"RightEdgeNearTheLeft", 48, 20, 300, 1, 32},
                                           PlaceCase{"LeftEdgeNearTheBottom", 32, 100, -20, 1, 33},
                                           PlaceCase{"BelowNearTheBottom", 0, 100, -10, 1, 16},
                                           PlaceCase{"UnknownDirection", 7, 100, 300, 1, 16}),
                         [](const ::testing::TestParamInfo<PlaceCase> &info) { return std::string(info.param.name); });

TEST(GuiHintWindow, ACentreTailNearAnEdgeStaysInsideTheBody)
{
    TqvHintWindow w;
    w.SetDirection(18);
    const QRect s = Screen();
    // The anchor is 40 pixels from the right edge, so a window wider than 80 cannot be centred on
    // it.
    const QPoint anchor(s.left() + s.width() - 40, s.top() + 300);
    w.CalcHintRectAt(anchor, QStringLiteral("a rather long hint text that makes a wide window"));
    const auto &L = w.Layout();
    ASSERT_EQ(L.direction, 18);
    // The window is pushed left while the tip stays on the anchor, so the tip ends up right of the
    // middle but still inside the width.
    EXPECT_GT(L.tip.x(), L.screenRect.width() / 2);
    EXPECT_LT(L.tip.x(), L.screenRect.width());
    // The pushed window ends at the screen's right edge; the tolerance of 1 covers the half pixel
    // of an odd width.
    EXPECT_NEAR(L.screenRect.left() + L.screenRect.width(), s.left() + s.width(), 1);
}

TEST(GuiHintWindow, ShapesWithoutTailSitOnTheAnchor)
{
    const QRect s = Screen();
    for (int shape : {0, 2}) {
        // A new window for each shape, so that no setting of the previous one is left.
        TqvHintWindow w;
        w.SetShapeStyle(shape);
        const QPoint anchor(s.left() + 100, s.top() + 300);
        w.CalcHintRectAt(anchor, QStringLiteral("plain"));
        EXPECT_EQ(w.Layout().screenRect.left(), anchor.x()) << shape;
        // With room above, the lower-left corner is on the anchor: the window's top plus its
        // height gives the anchor's y.
        EXPECT_EQ(w.Layout().screenRect.top() + w.Layout().screenRect.height(), anchor.y()) << shape;
        // No room above: the upper-left corner sits on the anchor.
        const QPoint top(s.left() + 100, s.top() + 3);
        // Three pixels from the top cannot hold a line of text, so the window goes below the
        // anchor instead.
        w.CalcHintRectAt(top, QStringLiteral("plain"));
        EXPECT_EQ(w.Layout().screenRect.topLeft(), top) << shape;
    }
}

TEST(GuiHintWindow, SizesAndBorder)
{
    TqvHintWindow w;
    EXPECT_EQ(w.Size(5), 16);
    // Index 9 lies past the slots 0 to 8 read by the loop; the value must be dropped and not land
    // in one of them.
    w.SetSize(9, 77);
    for (int i = 0; i < 9; ++i)
        EXPECT_NE(w.Size(i), 77);
    w.SetShapeStyle(7);
    EXPECT_EQ(w.Size(0), 0);
    EXPECT_EQ(w.Size(2), 10);
    // The two calls differ only in the last argument: 0 leaves the window without a border, 1
    // gives it one.
    w.SetBorder(RGBRef(255, 0, 0), 1, 0);
    EXPECT_FALSE(w.HasBorder());
    w.SetBorder(RGBRef(255, 0, 0), 1, 1);
    EXPECT_TRUE(w.HasBorder());
}

TEST(GuiHintWindow, ActivationsWithin250msShowOnce)
{
    const QRect s = Screen();
    // The fonts laid out once before, so that the window's own layout comes quickly.
    TqvHintWindow().CalcHintRectAt(QPoint(s.left() + 100, s.top() + 300), QStringLiteral("first"));
    QElapsedTimer since; // started before the window's own stopwatch
    since.start();
    TqvHintWindow w;
    ShowCounter counter;
    w.installEventFilter(&counter);
    w.CalcHintRectAt(QPoint(s.left() + 100, s.top() + 300), QStringLiteral("first"));
    // The empty rectangle and text are enough, because the window uses the layout made by
    // CalcHintRectAt just before.
    w.ActivateHint(QRect(), QString());
    // "since" started earlier and is read after the call, so it is never less than the window's
    // own time at the activation. Below 250 here means the activation really came too early; above
    // it nothing can be concluded and the check is left out.
    if (since.elapsed() < 250) // less than 250 ms after construction (a loaded machine may take longer): nothing
        EXPECT_FALSE(w.isVisible());
    QTest::qWait(300);
    w.ActivateHint(QRect(), QString());
    EXPECT_TRUE(w.isVisible());
    const QPoint first = w.pos();
    w.CalcHintRectAt(QPoint(s.left() + 300, s.top() + 300), QStringLiteral("second"));
    // This activation follows the successful one without a wait, so it is dropped: the new layout
    // at left + 300 is calculated, but the window keeps its old place and is not shown again.
    w.ActivateHint(QRect(), QString());
    EXPECT_EQ(w.pos(), first);
    EXPECT_EQ(counter.shows, 1);
}

TEST(GuiHintWindow, ManualHintShowsAfterATickAndStops)
{
    TqvManualHintWnd w;
    ShowCounter counter;
    w.installEventFilter(&counter);
    const QRect s = Screen();
    const QPoint p(s.left() + 200, s.top() + 300);
    w.ShowHint(QStringLiteral("long explanation"), p.x(), p.y());
    // Asking again for the same text and point must not lead to a second show; the counter is
    // checked below.
    w.ShowHint(QStringLiteral("long explanation"), p.x(), p.y());
    // ShowHint only records the request. The window appears from a timer tick, which needs the
    // event loop to run.
    EXPECT_FALSE(w.isVisible());
    // qWaitFor runs the event loop until the condition holds; 1000 ms is only the upper limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.isVisible(); }, 1000));
    EXPECT_EQ(w.ShownAt(), p);
    // The pending state ends by itself once the hint is up, without a call to HideHint.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.IsPending(); }, 1000));
    EXPECT_EQ(counter.shows, 1);
    // Shape 0: no tail, the body's lower-left corner on the point.
    EXPECT_EQ(w.geometry().left(), p.x());

    // A new point moves the window at the next tick.
    const QPoint q(p.x() + 50, p.y() + 20);
    w.ShowHint(QStringLiteral("long explanation"), q.x(), q.y());
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.ShownAt() == q; }, 1000));
    // Unlike showing, hiding takes effect at once and needs no tick.
    w.HideHint();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.IsPending());

    // Hidden before the first tick: nothing shows.
    TqvManualHintWnd other;
    other.ShowHint(QStringLiteral("x"), p.x(), p.y());
    other.HideHint();
    // The wait runs the event loop, so a tick that HideHint had left pending could still bring the
    // window up.
    QTest::qWait(400);
    EXPECT_FALSE(other.isVisible());
}

TEST(GuiHintWindow, AnEmptyTextLaysOutTheCaption)
{
    TqvManualHintWnd w;
    // The caption is markup too: with an empty text it takes the text's place and reaches the
    // drawer with its tags.
    w.setWindowTitle(QStringLiteral("<b>caption</b>"));
    const QRect s = Screen();
    w.ShowAt(QString(), s.left() + 100, s.top() + 300);
    EXPECT_GT(w.Layout().textRect.width(), 20);
    EXPECT_EQ(w.Drawer().Text(), QStringLiteral("<b>caption</b>"));
}

TEST(GuiHintWindow, AHintLargerThanTheScreenIsCutToIt)
{
    // A memo of many thousand lines (or a malformed text) measures far taller than any screen: the
    // window and its pictures stay within the screen.
    TqvHintWindow w;
    const QRect s = Screen();
    // The 4000 lines make the text too tall and the unbroken run of 3000 letters makes it too
    // wide, so both limits are tested at once.
    const QString memo = QStringLiteral("line\n").repeated(4000) + QString(3000, QLatin1Char('w'));
    const QRect rect = w.CalcHintRectAt(QPoint(s.left() + 100, s.top() + 100), memo);
    EXPECT_GT(w.Layout().textRect.height(), 5 * s.height()); // measured whole
    EXPECT_GT(w.Layout().textRect.width(), s.width());
    // Measuring is not limited, but the body is. The text rectangle may therefore be larger than
    // the body that holds it.
    EXPECT_LE(w.Layout().bodyRect.height(), s.height());
    EXPECT_LE(w.Layout().bodyRect.width(), s.width());
    // The body may fill the screen, and the tail (16) and the shadow (1) come on top: at a screen
    // height of 800 the limit is 817.
    EXPECT_LE(rect.height(), s.height() + 16 + 1);
    EXPECT_LE(rect.width(), s.width() + 1);
    // The body picture leaves out the shadow's one pixel at the right and bottom, so its size
    // follows the cut window and not the measured text.
    EXPECT_EQ(w.Layout().body.size(), w.Layout().windowRect.size() - QSize(1, 1));
    QTest::qWait(300);
    w.ActivateHint(QRect(), QString());
    // Grabbing paints the window, so this also shows that a cut hint can be drawn at its full
    // window size.
    const QImage shot = w.grab().toImage();
    EXPECT_EQ(shot.size(), rect.size());
}

TEST(GuiHintWindow, ReplacesTheToolTipsOfWidgets)
{
    QCoreApplication::processEvents(); // the unit's start-up runs first thing in the event loop
    TqvHintWindow *hint = ApplicationHintWindow();
    ASSERT_TRUE(hint);
    QTest::qWait(300); // past the activation throttle
    QWidget window;
    auto *edit = new QLineEdit(&window);
    edit->setToolTip(QStringLiteral("<b>房间</b> 8101"));
    window.resize(200, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The first point is in the edit's coordinates, the second the same point on the screen; the
    // hint's tip must land on the second.
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit, &help);
    EXPECT_TRUE(hint->isVisible());
    // The event must be taken before Qt handles it, or its own tool tip would appear as well.
    EXPECT_FALSE(QToolTip::isVisible());
    // The sum holds for any direction, so the test does not depend on where the window manager
    // puts the edit.
    EXPECT_EQ(hint->Layout().screenRect.topLeft() + hint->Layout().tip, edit->mapToGlobal(QPoint(5, 5)));
    EXPECT_EQ(hint->Drawer().Text(), QStringLiteral("<b>房间</b> 8101"));
    // Typing hides it.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // The key goes straight to the edit, so the test does not need the window to be active.
    QApplication::sendEvent(edit, &key);
    EXPECT_FALSE(hint->isVisible());
}

TEST(GuiHintWindow, RendersARoomHint)
{
    Substitutes();
    TqvHintWindow w;
    const QRect s = Screen();
    w.CalcHintRectAt(QPoint(s.left() + 100, s.top() + 400), kRoomHint);
    // Lets the 250 ms after construction pass; otherwise the activation would be dropped and the
    // window stay hidden.
    QTest::qWait(300);
    w.ActivateHint(QRect(), QString());
    ASSERT_TRUE(w.isVisible());
    const QImage shot = w.grab().toImage();
    // Leaves a margin of 10 on each side, and the opaque fill makes transparent corners and the
    // shadow visible in the saved picture.
    QImage out(shot.size() + QSize(20, 20), QImage::Format_ARGB32);
    out.fill(QColor(58, 110, 165));
    QPainter p(&out);
    p.drawImage(10, 10, shot);
    // The painter must let go of the image before it is saved.
    p.end();
    htmltest::SaveSnapshot(out, QStringLiteral("hint_room"));
    // The body is filled (not transparent) at its middle, the corners outside the outline are clear.
    const QRect body = w.Layout().bodyRect;
    // This layout has its tail at the bottom, so the body starts at the window's top. Its middle
    // can be sampled there and (0, 0) is the cut-off corner of the outline.
    EXPECT_EQ(shot.pixelColor(body.center()).alpha(), 255);
    EXPECT_EQ(shot.pixelColor(0, 0).alpha(), 0);
    // The heading rule is red.
    bool red = false;
    // Walks down the body's middle column, which the centred rule must cross, and stops at the
    // first red pixel. The limits leave some room for blended colours.
    for (int y = 0; y < body.height() && !red; ++y) {
        const QColor c = shot.pixelColor(body.center().x(), y);
        red = c.red() > 200 && c.green() < 60 && c.blue() < 60;
    }
    EXPECT_TRUE(red);
}

TEST(GuiHintWindow, RendersAFormattedHint)
{
    Substitutes();
    TqvHintWindow w;
    const QRect s = Screen();
    // Mixes headings, entities, styles, sub- and superscript, a span, a tab and a table in one
    // hint, so the snapshot shows them together and the item counts below have something to count.
    const QString text = QStringLiteral("<center><h4>帐套信息</h4><br><hr color=red></center><br>"
                                        "帐套名称：<a>主帐套 2024</a><br><br>"
                                        "帐套说明：<a>&lt;总店&gt; &amp; 分店</a><br>"
                                        "<b>粗体</b> <i>斜体</i> <u>下划线</u> <font color=#c00000 "
                                        "size=4>红色大字</font> H<sub>2</sub>O m<sup>2</sup><br>"
                                        "<span class=cpp-comment>// 备注</span><t>制表<br>"
                                        "<center><hr color=red></center>"
                                        "<table border=1 bordercolor=gray cellpadding=3 bgcolor=#ffffe0 "
                                        "bgeffect=vgradient bgendcolor=white>"
                                        "<tr><td colspan=2><b>本日合计</b></td></tr>"
                                        "<tr><td>房费</td><td align=right><a>￥1,280.00</a></td></tr>"
                                        "<tr><td>押金</td><td align=right><font color=red>￥500.00</font></td></tr>"
                                        "</table>");
    w.CalcHintRectAt(QPoint(s.left() + 60, s.top() + 20), text);
    QTest::qWait(300);
    w.ActivateHint(QRect(), QString());
    ASSERT_TRUE(w.isVisible());
    EXPECT_EQ(w.Layout().direction, 0); // no room above: below the anchor, tail on top
    const QImage shot = w.grab().toImage();
    QImage out(shot.size() + QSize(20, 20), QImage::Format_ARGB32);
    out.fill(QColor(58, 110, 165));
    QPainter p(&out);
    p.drawImage(10, 10, shot);
    p.end();
    htmltest::SaveSnapshot(out, QStringLiteral("hint_formatted"));
    EXPECT_EQ(w.Drawer().DrawnItems().size() > 10, true);
    // The table below the text: two columns, three rows, a gradient fill and borders.
    ASSERT_EQ(w.Drawer().Tables().size(), 1u);
    // The first row has a single cell with colspan=2; the second column comes from the two rows
    // below it.
    EXPECT_EQ(w.Drawer().Tables()[0].ColWidths.size(), 2u);
    EXPECT_EQ(w.Drawer().Tables()[0].RowHeights.size(), 3u);
    int fills = 0, borders = 0;
    // The drawer lists what it painted, so fills and borders can be counted without looking for
    // them in the pixels.
    for (const auto &item : w.Drawer().DrawnItems()) {
        fills += item.kind == TqvHtmlDrawer::TDrawnItem::Fill ? 1 : 0;
        borders += item.kind == TqvHtmlDrawer::TDrawnItem::Border ? 1 : 0;
    }
    EXPECT_GE(fills, 1);
    // One spanning cell and two rows of two make five cells, and the table's own border is the
    // sixth.
    EXPECT_GE(borders, 6); // the table and its five cells
}
