/*
 * Checks the status bar manager: the rectangle worked out for a panel, the takeover of a bar's
 * draw and mouse handlers, and the stretching of the last panel. The routing test uses a manager
 * subclass whose overrides record each event and pass it to the base class only when told to.
 * Handlers set on the bar before the manager is built must stay silent while the overrides keep
 * events to themselves, run again through the base calls, and be back in place once the manager is
 * destroyed.
 */
#include "platform/Exception.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Uqvcolor.h"
#include "ui/Uqvstatusbarbasemgr.h"

#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A manager that draws its owner-drawn panels itself and counts the events it receives.
class PanelMgr : public TqvStatusBarBaseMgr {
public:
    using TqvStatusBarBaseMgr::TqvStatusBarBaseMgr;
    QList<int> drawn;
    int moves = 0, doubleClicks = 0;
    // While this is false an override keeps the event to itself; when true it also runs the base
    // operation, which reaches the handler the bar had before.
    bool callBase = false;

    void DrawPanel(TqvStatusBar *bar, TqvStatusPanel *panel, const QRect &rect) override
    {
        drawn.append(panel->Index);
        bar->Canvas()->fillRect(rect, QColor(255, 255, 0));
        bar->Canvas()->setPen(Qt::black);
        bar->Canvas()->drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignVCenter, QStringLiteral("你有新的邮件。"));
        if (callBase)
            TqvStatusBarBaseMgr::DrawPanel(bar, panel, rect);
    }
    void MouseMove(QObject *sender, Qt::MouseButtons b, Qt::KeyboardModifiers s, int x, int y) override
    {
        ++moves;
        if (callBase)
            TqvStatusBarBaseMgr::MouseMove(sender, b, s, x, y);
    }
    void DblClick(QObject *sender) override
    {
        ++doubleClicks;
        if (callBase)
            TqvStatusBarBaseMgr::DblClick(sender);
    }
};

} // namespace

TEST(GuiStatusBarMgr, PanelRectangles)
{
    TqvStatusBar bar;
    bar.resize(400, 22);
    bar.AddPanel(60);
    bar.AddPanel(100);
    bar.AddPanel(80);
    QLabel notABar;
    // Both corners are inclusive. Panel 1 starts at 60 and is 100 wide, so it runs from 60 + 2 =
    // 62 to 160 - 2 = 158. With a border of 2 the top moves from 1 to 3 and the bottom from 20 to
    // 18. An index outside the panels, or a widget that is no status bar, gives the empty
    // rectangle.
    const struct {
        QWidget *control;
        int index, border;
        QRect expected;
    } cases[] = {
        {&bar, 0, 0, QRect(QPoint(2, 1), QPoint(58, 20))}, // Left 2, Right 59 exclusive, Bottom 21 exclusive
        {&bar, 1, 0, QRect(QPoint(62, 1), QPoint(158, 20))},
        {&bar, 2, 2, QRect(QPoint(162, 3), QPoint(238, 18))}, // the border width moves top and bottom
        {&bar, 3, 0, QRect(0, 0, 0, 0)},
        {&bar, -1, 0, QRect(0, 0, 0, 0)},
        {&notABar, 0, 0, QRect(0, 0, 0, 0)},
    };
    for (const auto &c : cases) {
        bar.SetBorderWidth(c.border);
        // The expected bottoms count on a height of 22, so the size is set again after each change
        // of the border.
        bar.resize(400, 22);
        EXPECT_EQ(GetStatusPanelRect(c.control, c.index), c.expected) << c.index;
    }
}

TEST(GuiStatusBarMgr, ManagerRoutesEventsAndGivesTheOldHandlersBack)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->addStretch();
    auto *bar = new TqvStatusBar(&window);
    layout->addWidget(bar);
    bar->AddPanel(90, QStringLiteral("操作员："));
    bar->AddPanel(120, QString(), psOwnerDraw);
    bar->AddPanel(50, QStringLiteral("帐套"));
    int oldDraws = 0, oldMoves = 0, oldClicks = 0;
    QObject *oldClickSender = nullptr;
    // These must be set before the manager is built, because they are the handlers it has to give
    // back.
    bar->OnDrawPanel = [&](TqvStatusBar *, TqvStatusPanel *, const QRect &) { ++oldDraws; };
    bar->OnMouseMove = [&](QObject *, Qt::MouseButtons, Qt::KeyboardModifiers, int, int) { ++oldMoves; };
    bar->OnDblClick = [&](QObject *sender) {
        ++oldClicks;
        oldClickSender = sender;
    };
    window.resize(400, 80);
    window.show();
    {
        PanelMgr mgr(bar, &window);
        EXPECT_EQ(mgr.Form(), &window);
        const QImage img = uitest::Render(bar);
        uitest::Snapshot(bar, QStringLiteral("statusbarmgr"));
        // The number of paints is left open, so the list is checked for holding panel 1 and
        // nothing else.
        ASSERT_FALSE(mgr.drawn.isEmpty());
        EXPECT_EQ(mgr.drawn.count(1), mgr.drawn.size()); // text panels are drawn by the bar
        const QRect panel1 = GetStatusPanelRect(bar, 1);
        // Sampled near the right edge, away from the start of the left-aligned text, to meet the
        // yellow fill.
        EXPECT_EQ(QColor(img.pixel(panel1.right() - 2, panel1.center().y())), QColor(255, 255, 0));
        EXPECT_EQ(oldDraws, 0);
        QTest::mouseMove(bar, QPoint(20, 5));
        QTest::mouseDClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(20, 5));
        EXPECT_GE(mgr.moves, 1);
        EXPECT_EQ(mgr.doubleClicks, 1);
        EXPECT_EQ(oldMoves, 0);
        EXPECT_EQ(oldClicks, 0);
        // The base operations call the bar's previous handlers.
        mgr.callBase = true;
        uitest::Render(bar);
        QTest::mouseDClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(20, 5));
        // Only one panel is owner-drawn, so one rendering means exactly one call.
        EXPECT_EQ(oldDraws, 1);
        EXPECT_EQ(oldClicks, 1);
        EXPECT_EQ(oldClickSender, bar);
    }
    // Back to the previous handlers.
    const int drawsBefore = oldDraws;
    uitest::Render(bar);
    EXPECT_EQ(oldDraws, drawsBefore + 1);
    QTest::mouseDClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(20, 5));
    EXPECT_EQ(oldClicks, 2);
}

TEST(GuiStatusBarMgr, StretchLastPanel)
{
    TqvStatusBar bar;
    bar.resize(500, 22);
    TqvStatusBarBaseMgr mgr(&bar, nullptr);
    // Without panels there is no last one to stretch.
    EXPECT_THROW(mgr.StretchLastPanel(), Exception);
    bar.AddPanel(60);
    bar.AddPanel(70);
    mgr.StretchLastPanel();
    // The last panel gets the full bar width of 500, not the 440 left over beside the first panel.
    EXPECT_EQ(bar.Panel(1)->Width, 500);
    EXPECT_EQ(bar.Panel(0)->Width, 60);
}
