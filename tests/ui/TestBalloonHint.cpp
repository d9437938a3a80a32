// The balloon hint manager: input errors shown as a balloon at the offending control.
#include "tests/ui/TestHtmlSupport.h"
#include "ui/html/UqvBalloonHintMgr.h"
#include "ui/html/Uqvhintwindow.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <thread>

namespace {
// The window owns the layout, label and edit through Qt's parent links, so edit is a borrowed
// pointer that lives as long as the Form does.
struct Form {
    Form()
    {
        window.setWindowTitle(QStringLiteral("操作员"));
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(new QLabel(QStringLiteral("操作员姓名")));
        edit = new QLineEdit(&window);
        edit->setObjectName(QStringLiteral("EditName"));
        layout->addWidget(edit);
        window.resize(260, 120);
        window.move(100, 100);
        window.show();
    }
    QWidget window;
    QLineEdit *edit = nullptr;
};
} // namespace

TEST(GuiBalloonHint, ShowsTheErrorAtTheMiddleOfTheControl)
{
    // The substitution is process-wide and stays in force for later tests. It comes before the
    // first widget text here, so the Chinese captions find glyphs where the named font is absent.
    QFont::insertSubstitution(QStringLiteral("宋体"), QStringLiteral("Noto Sans CJK SC"));
    // Using the manager builds it when the unit's start-up has not run yet.
    ASSERT_NE(g_BalloonHintMgr.get(), nullptr);
    EXPECT_TRUE(g_BalloonHintMgr);
    Form form;
    // The tip is compared in global coordinates, so the window has to be on screen before any
    // position is taken.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form.window));
    TqvBalloonHint &balloon = g_BalloonHintMgr->Balloon();
    // These are the defaults of the shared balloon. The test that shortens HideAfter builds its
    // own manager, which keeps the values intact here whatever the order of the tests.
    EXPECT_EQ(balloon.HideAfter, 3000);
    EXPECT_EQ(balloon.Delay, 500);
    EXPECT_EQ(balloon.Style, TqvBalloonHint::bhsBalloon);

    g_BalloonHintMgr->ShowControlHint(form.edit, QString(), QStringLiteral("请输入操作员姓名"));
    // Nothing pumps events between the call and this check, so a call on the main thread has to
    // show the balloon at once.
    EXPECT_TRUE(balloon.isVisible());
    EXPECT_TRUE(balloon.Title.isEmpty());
    EXPECT_EQ(balloon.Description, QStringLiteral("请输入操作员姓名"));
    // Both halves are integer divisions, and the tip must round the same way: a width of 241 gives
    // 120.
    const QPoint middle =
        form.edit->mapToGlobal(QPoint(0, 0)) + QPoint(form.edit->width() / 2, form.edit->height() / 2);
    EXPECT_EQ(balloon.TipPoint(), middle);
    EXPECT_TRUE(balloon.geometry().contains(middle));

    // A picture of the form with its balloon.
    QImage shot(form.window.frameGeometry().united(balloon.geometry()).size() + QSize(20, 20), QImage::Format_ARGB32);
    shot.fill(QColor(58, 110, 165));
    // Stepping back 10 pixels from the joint rectangle matches the 20 added to its size, which
    // leaves a 10 pixel margin on every side.
    const QPoint origin = form.window.frameGeometry().united(balloon.geometry()).topLeft() - QPoint(10, 10);
    QPainter p(&shot);
    // The grabbed window has no title bar or border, so it is placed by geometry() and not by
    // frameGeometry().
    p.drawImage(form.window.geometry().topLeft() - origin, form.window.grab().toImage());
    p.drawImage(balloon.geometry().topLeft() - origin, balloon.grab().toImage());
    // The painter must let go of the image before it is handed on.
    p.end();
    htmltest::SaveSnapshot(shot, QStringLiteral("balloon_at_edit"));

    // The next call replaces title, text and place.
    g_BalloonHintMgr->ShowHintAt(QStringLiteral("提示"), QStringLiteral("请选择部门"), 300, 300);
    EXPECT_EQ(balloon.Title, QStringLiteral("提示"));
    EXPECT_EQ(balloon.Description, QStringLiteral("请选择部门"));
    EXPECT_EQ(balloon.TipPoint(), QPoint(300, 300));
    // The balloon is shared by the tests and would otherwise stay up into the next one.
    balloon.HideHint();
}

TEST(GuiBalloonHint, WithoutAControlItPointsAtTheWorkArea)
{
    g_BalloonHintMgr->ShowControlHint(nullptr, QString(), QStringLiteral("x"));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The point is half the width and height of the work area: 1920 by 1040 gives (960, 520).
    EXPECT_EQ(g_BalloonHintMgr->Balloon().TipPoint(), QPoint(area.width() / 2, area.height() / 2));
    g_BalloonHintMgr->Balloon().HideHint();
}

TEST(GuiBalloonHint, HidesItselfAfterItsTime)
{
    TqvBalloonHintMgr mgr;
    // A separate manager keeps the short time away from the shared balloon, and it is set before
    // the hint is shown.
    mgr.Balloon().HideAfter = 100;
    mgr.SetImages({QIcon(QPixmap(16, 16))});
    mgr.SetImageIndex(0);
    mgr.ShowHintAt(QString(), QStringLiteral("请输入房间号"), 200, 200);
    EXPECT_TRUE(mgr.Balloon().isVisible());
    EXPECT_EQ(mgr.Balloon().ImageIndex, 0);
    // The wait runs the event loop, which the hiding needs, and its 2000 ms leave ample slack over
    // the 100.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !mgr.Balloon().isVisible(); }, 2000));
}

TEST(GuiBalloonHint, OpensAboveAPointNearTheBottom)
{
    TqvBalloonHintMgr mgr;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Five pixels above the lower edge there is no room to open downwards, so the balloon has to
    // flip.
    mgr.ShowHintAt(QString(), QStringLiteral("near the bottom"), area.left() + 50, area.bottom() - 5);
    EXPECT_TRUE(mgr.Balloon().Above());
    EXPECT_LE(mgr.Balloon().geometry().bottom(), area.bottom());
    mgr.Balloon().HideHint();
}

TEST(GuiBalloonHint, ACallFromAWorkerThreadIsQueuedToTheMainThread)
{
    Form form;
    // Starting from a hidden balloon makes its later appearance proof of the worker's call.
    g_BalloonHintMgr->Balloon().HideHint();
    std::thread worker([&] { g_BalloonHintMgr->ShowControlHint(form.edit, QString(), QStringLiteral("后台")); });
    // The main thread runs no events while it waits here, so the worker's call must return without
    // waiting for it. Joining also keeps form alive for the lambda, which holds it by reference.
    worker.join();
    EXPECT_TRUE(QTest::qWaitFor([] { return g_BalloonHintMgr->Balloon().isVisible(); }, 2000));
    EXPECT_EQ(g_BalloonHintMgr->Balloon().Description, QStringLiteral("后台"));
    g_BalloonHintMgr->Balloon().HideHint();
}
