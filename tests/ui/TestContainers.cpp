/*
 * Checks the group box, page control and panel as containers: where captions and frame lines are
 * painted, how the page control's mask follows its size, and how a panel floats, docks again and
 * shares its colour and font with its option object. The frame tests render a box over a
 * near-black parent and read single pixels, so a gap in the line shows up as the parent's colour.
 * The floating tests follow the host window from ShowFloatDlg until it is closed or its panel is
 * deleted.
 */
#include "tests/ui/UiTestSupport.h"
#include "ui/Uqvgroupbox.h"
#include "ui/Uqvpagecontrol.h"
#include "ui/Uqvpanel.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <gtest/gtest.h>

TEST(GuiGroupBox, CaptionSitsEightPixelsFromItsEdge)
{
    TqvGroupBox box(QStringLiteral("备份设置"));
    box.resize(200, 100);
    // The width is measured with the box's own font, because fonts differ between machines.
    const int textWidth = QFontMetrics(box.font()).horizontalAdvance(box.title());
    EXPECT_EQ(box.CaptionRect().x(), 8);
    box.setLayoutDirection(Qt::RightToLeft);
    // Right to left, the 8 pixels count from the right edge: a caption 60 wide starts at 200 - 60
    // - 8 = 132.
    EXPECT_EQ(box.CaptionRect().x(), 200 - textWidth - 8);
    box.SetCaption(QString());
    EXPECT_TRUE(box.CaptionRect().isNull());
}

TEST(GuiGroupBox, ClassicFrameTopLineAtHalfTheTextHeight)
{
    QWidget parent;
    parent.setAutoFillBackground(true);
    QPalette pal = parent.palette();
    pal.setColor(QPalette::Window, QColor(10, 10, 10));
    // Near-black differs from the frame colours compared below, so a pixel without a frame line is
    // easy to tell.
    parent.setPalette(pal);
    parent.resize(200, 100);
    auto *box = new TqvGroupBox(QString(), &parent);
    box->setGeometry(0, 0, 200, 100);
    box->SetThemed(false);
    parent.show();
    // This is the upper row of the frame: a font height of 16 gives row 7, and the highlight line
    // follows in row 8.
    const int top = QFontMetrics(box->font()).height() / 2 - 1;
    QImage img = uitest::Render(box);
    // Empty caption: the double frame runs without a gap.
    EXPECT_EQ(QColor::fromRgb(img.pixel(100, top)), ColorToQColor(clBtnShadow));
    EXPECT_EQ(QColor::fromRgb(img.pixel(100, top + 1)), ColorToQColor(clBtnHighlight));
    box->SetCtl3D(false);
    // The earlier image is a finished picture, so the box has to be rendered again after the
    // change.
    img = uitest::Render(box);
    EXPECT_EQ(QColor::fromRgb(img.pixel(100, top)), ColorToQColor(clWindowFrame));
    // The flat frame is a single line, so the row that held the highlight shows the parent's
    // colour again.
    EXPECT_EQ(QColor::fromRgb(img.pixel(100, top + 1)), QColor(10, 10, 10));
    box->SetCaption(QStringLiteral("操作员"));
    box->SetThemed(true);
    box->setEnabled(false);
    uitest::Snapshot(box, QStringLiteral("groupbox-disabled"));
}

TEST(GuiGroupBox, CaptionCutsTheFrameLineOnlyWhereItStands)
{
    QWidget form;
    form.setAutoFillBackground(true);
    QPalette pal = form.palette();
    pal.setColor(QPalette::Window, QColor(10, 10, 10));
    form.setPalette(pal);
    form.resize(640, 260);
    // Four spaces make a caption that has a width but no ink, so each pixel in its gap must be
    // pure background.
    auto *blank = new TqvGroupBox(QStringLiteral("    "), &form);
    blank->setGeometry(10, 10, 200, 100);
    blank->SetThemed(false);
    form.show();
    const QRect caption = blank->CaptionRect();
    const int top = QFontMetrics(blank->font()).height() / 2 - 1;
    const QImage img = uitest::Render(blank);
    // QRect::right() is the last column inside the rectangle, hence the comparison with <=.
    for (int x = caption.left(); x <= caption.right(); ++x)
        EXPECT_EQ(QColor::fromRgb(img.pixel(x, top)), QColor(10, 10, 10)) << x;
    // Two pixels beyond either end the line must be back, so the gap is no wider than the caption
    // needs.
    EXPECT_EQ(QColor::fromRgb(img.pixel(caption.left() - 2, top)), ColorToQColor(clBtnShadow));
    EXPECT_EQ(QColor::fromRgb(img.pixel(caption.right() + 2, top)), ColorToQColor(clBtnShadow));

    // The containers together, for the eye: themed, disabled, classic 3-D and flat group boxes, a page
    // control and a panel.
    pal.setColor(QPalette::Window, ColorToQColor(clBtnFace));
    form.setPalette(pal);
    auto *themed = new TqvGroupBox(QStringLiteral("备份设置"), &form);
    themed->setGeometry(220, 10, 200, 100);
    auto *disabled = new TqvGroupBox(QStringLiteral("操作员"), &form);
    disabled->setGeometry(430, 10, 200, 100);
    disabled->setEnabled(false);
    blank->SetCaption(QStringLiteral("经典框"));
    auto *flat = new TqvGroupBox(QStringLiteral("单线框"), &form);
    flat->setGeometry(10, 120, 200, 100);
    flat->SetThemed(false);
    flat->SetCtl3D(false);
    auto *pages = new TqvPageControl(&form);
    pages->addTab(new QLabel(QStringLiteral("一")), QStringLiteral("操作员设置"));
    pages->addTab(new QLabel(QStringLiteral("二")), QStringLiteral("分组权限设置"));
    pages->setGeometry(220, 120, 200, 100);
    auto *panel = new TqvPanel(&form);
    panel->SetCaption(QStringLiteral("房间信息"));
    panel->SetColor(clMoneyGreen);
    panel->setGeometry(430, 120, 200, 100);
    // Children added to a window that is already visible stay hidden until they are shown
    // themselves. The casts give the list one element type.
    for (QWidget *w : {static_cast<QWidget *>(themed), static_cast<QWidget *>(disabled), static_cast<QWidget *>(flat),
                       static_cast<QWidget *>(pages), static_cast<QWidget *>(panel)})
        w->show();
    uitest::Pump();
    uitest::Snapshot(&form, QStringLiteral("containers"));
}

TEST(GuiPageControl, RegionHidesRightAndBottomBorderLines)
{
    TqvPageControl pages;
    pages.addTab(new QLabel(QStringLiteral("一")), QStringLiteral("操作员设置"));
    pages.addTab(new QLabel(QStringLiteral("二")), QStringLiteral("分组权限设置"));
    pages.resize(200, 100);
    pages.show();
    // Two columns on the right and one row at the bottom are masked off: 200 by 100 leaves 198 by
    // 99.
    EXPECT_EQ(pages.mask().boundingRect(), QRect(0, 0, 198, 99));
    // The mask does not stretch by itself, so the control has to rebuild it on each resize.
    pages.resize(300, 150);
    EXPECT_EQ(pages.mask().boundingRect(), QRect(0, 0, 298, 149));
}

TEST(GuiPanel, ShowFloatDlgFloatsCentredInATitledWindow)
{
    QWidget site;
    auto *layout = new QVBoxLayout(&site);
    auto *panel = new TqvPanel(&site);
    panel->resize(240, 120);
    layout->addWidget(panel);
    site.show();
    int floated = 0, hidden = 0;
    // Both handlers are set before floating starts, because OnFloating is expected to have run
    // once by the time ShowFloatDlg returns.
    panel->OnFloating = [&](QObject *) { ++floated; };
    panel->OnHide = [&](QObject *) { ++hidden; };
    // The layout may have changed the panel's size when site was shown. The size is set again
    // because the centring below is worked out from 240 by 120.
    panel->resize(240, 120);
    panel->ShowFloatDlg(QStringLiteral("消息提示窗口"));
    ASSERT_TRUE(panel->Floating());
    QWidget *host = panel->FloatHost();
    EXPECT_EQ(host->windowTitle(), QStringLiteral("消息提示窗口"));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(floated, 1);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Centring uses the whole screen and not the work area: 1920 by 1080 gives (840, 480).
    EXPECT_EQ(host->geometry().topLeft(), QPoint((screen.width() - 240) / 2, (screen.height() - 120) / 2));
    // Closing the host reports OnHide but must leave the panel alive, since it is docked back
    // next.
    host->close();
    EXPECT_EQ(hidden, 1);
    panel->ManualDock(&site);
    EXPECT_FALSE(panel->Floating());
    EXPECT_EQ(panel->parentWidget(), &site);
    // Pending events run here while the panel and its site still exist.
    uitest::Pump();
}

TEST(GuiPanel, ColourAndFontFollowTheOption)
{
    TqvPanel panel;
    panel.UserOpt()->SetBackColor(clTeal);
    EXPECT_EQ(panel.Color(), clTeal);
    // The link works in both directions: the option sets the panel above, and here the panel sets
    // the option.
    panel.SetColor(clMoneyGreen);
    EXPECT_EQ(panel.UserOpt()->BackColor(), clMoneyGreen);
    panel.UserOpt()->SetFont(TqvFont(QStringLiteral("宋体"), 15, clNavy));
    EXPECT_EQ(panel.font().pointSize(), 15);
    EXPECT_EQ(panel.Font().Color, clNavy);
    QFont f = panel.font();
    f.setPointSize(8);
    // Even a font set through plain Qt has to reach the option, not just one set through the
    // option itself.
    panel.setFont(f);
    EXPECT_EQ(panel.UserOpt()->Font().Font.pointSize(), 8);
}

TEST(GuiPanel, PanelDeletedWhileFloatingTakesItsWindowAlong)
{
    // The panel has no parent, so the test owns it and deletes it by hand.
    auto *panel = new TqvPanel;
    panel->resize(100, 50);
    panel->ShowFloatDlg(QStringLiteral("x"));
    // QPointer turns null when the window is destroyed, so it can still be asked after the panel
    // is gone.
    QPointer<QWidget> host = panel->FloatHost();
    ASSERT_TRUE(host);
    delete panel;
    // If the host is released by a deferred delete, that needs the event loop to run before the
    // check.
    uitest::Pump();
    EXPECT_TRUE(host.isNull());
}
