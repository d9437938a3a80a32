// The please-wait window: set from worker threads, counting seconds, blocking the rest of the program.
#include "tests/ui/TestHtmlSupport.h"
#include "ui/Ufrmprogress.h"
#include "ui/html/UfrmLengthyHint.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

int PleaseWaitWindows()
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TfrmLengthyHint *>(w))
            ++n;
    return n;
}

// Runs `work` on a worker thread while the main thread keeps its event loop going.
void OnWorker(const std::function<void()> &work)
{
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
    });
    const bool finished = QTest::qWaitFor([&] { return done.load(); }, 10000);
    worker.join();
    ASSERT_TRUE(finished);
}

} // namespace

TEST(GuiPleaseWait, AWorkerThreadSetsTheText)
{
    QFont::insertSubstitution(QStringLiteral("微软雅黑"), QStringLiteral("Noto Sans CJK SC"));
    QMainWindow main;
    main.setWindowTitle(QStringLiteral("main"));
    main.resize(500, 300);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    {
        TqvLengthyHintThread wait(&main);
        EXPECT_EQ(wait.Window(), nullptr);
        OnWorker([&] {
            wait.ShowHintText(QStringLiteral("正在关闭线程 %1 ，请稍后...").arg(QStringLiteral("Recv")));
            // The call returns once the window shows the text.
            EXPECT_NE(wait.Window(), nullptr);
        });
        TfrmLengthyHint *window = wait.Window();
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->lblHint->text(), QStringLiteral("正在关闭线程 Recv ，请稍后...(00:00:00)"));
        EXPECT_EQ(window->windowTitle(), QStringLiteral("frmLengthyHint"));
        EXPECT_EQ(window->size(), QSize(433, 42));
        // Centred over its owner.
        EXPECT_NEAR(window->geometry().center().x(), main.frameGeometry().center().x(), 2);
        // The rest of the program is blocked.
        EXPECT_FALSE(main.isEnabled());
        EXPECT_TRUE(window->isEnabled());
        EXPECT_TRUE(BlockingHooksInstalled());

        QImage shot(window->size() + QSize(20, 20), QImage::Format_ARGB32);
        shot.fill(QColor(58, 110, 165));
        QPainter p(&shot);
        p.drawImage(10, 10, window->grab().toImage());
        p.end();
        htmltest::SaveSnapshot(shot, QStringLiteral("please_wait"));

        // Later calls change only the text; the time runs from the window's creation.
        QTest::qWait(1100);
        OnWorker([&] { wait.ShowHintText(QStringLiteral("正在关闭线程 Save ，请稍后...")); });
        EXPECT_EQ(wait.Window(), window);
        EXPECT_EQ(window->lblHint->text(), QStringLiteral("正在关闭线程 Save ，请稍后...(00:00:01)"));
        EXPECT_EQ(PleaseWaitWindows(), 1);
        // The seconds count up by themselves.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return window->lblHint->text().endsWith(QLatin1String("(00:00:02)")); }, 3000));
    }
    EXPECT_EQ(PleaseWaitWindows(), 0);
    EXPECT_TRUE(main.isEnabled());
    EXPECT_FALSE(BlockingHooksInstalled());
}

TEST(GuiPleaseWait, ClicksOnOtherWindowsAreSwallowed)
{
    TqvLengthyHintThread wait;
    wait.ShowHintText(QStringLiteral("请稍后"));
    ASSERT_TRUE(wait.Window());
    // A window that appears while the please-wait window is up is not disabled, but clicks on it
    // do not get through.
    QPushButton button(QStringLiteral("点击"));
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 0);
    // The please-wait window itself stays usable.
    EXPECT_FALSE(IsBlockingWindow(&button));
    EXPECT_TRUE(IsBlockingWindow(wait.Window()->ProgressBar1));
}

namespace {
// Counts the wheel turns and context-menu requests that reach it.
class InputCounter : public QWidget {
public:
    int wheels = 0, menus = 0;

protected:
    void wheelEvent(QWheelEvent *) override { ++wheels; }
    void contextMenuEvent(QContextMenuEvent *) override { ++menus; }
};
} // namespace

TEST(GuiPleaseWait, WheelTurnsAndContextMenusElsewhereAreSwallowed)
{
    InputCounter other;
    other.resize(50, 50);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    auto send = [&other] {
        QWheelEvent wheel(QPointF(5, 5), QPointF(other.mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&other, &wheel);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), other.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&other, &menu);
    };
    {
        TqvLengthyHintThread wait;
        wait.ShowHintText(QStringLiteral("请稍后"));
        send();
        EXPECT_EQ(other.wheels, 0);
        EXPECT_EQ(other.menus, 0);
    }
    send();
    EXPECT_EQ(other.wheels, 1);
    EXPECT_EQ(other.menus, 1);
}

TEST(GuiPleaseWait, SharesTheBlockingWithAProgressWindow)
{
    QWidget main;
    main.show();
    QWidget tip(nullptr, Qt::ToolTip);
    tip.show();
    auto progress = std::make_unique<TfrmProgress>(nullptr, 0, 3, true);
    {
        TqvLengthyHintThread wait;
        wait.ShowHintText(QStringLiteral("请稍后"));
        // Neither blocks the other.
        EXPECT_TRUE(wait.Window()->isEnabled());
        EXPECT_TRUE(progress->isEnabled());
        // Tool tips are no task windows.
        EXPECT_TRUE(tip.isEnabled());
    }
    // The please-wait window going leaves the progress window's blocking in force.
    EXPECT_TRUE(BlockingHooksInstalled());
    EXPECT_FALSE(main.isEnabled());
    progress.reset();
    EXPECT_FALSE(BlockingHooksInstalled());
    EXPECT_TRUE(main.isEnabled());
}

TEST(GuiPleaseWait, NoTextNoWindow)
{
    {
        TqvLengthyHintThread wait;
    }
    EXPECT_EQ(PleaseWaitWindows(), 0);
    EXPECT_FALSE(BlockingHooksInstalled());
}

TEST(GuiPleaseWait, WithoutOwnerItIsCentredOnTheDesktop)
{
    TqvLengthyHintThread wait;
    wait.ShowHintText(QStringLiteral("x"));
    ASSERT_TRUE(wait.Window());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_NEAR(wait.Window()->geometry().center().x(), area.center().x(), 2);
    EXPECT_NEAR(wait.Window()->geometry().center().y(), area.center().y(), 2);
}

TEST(GuiPleaseWait, DeletedFromAWorkerThread)
{
    auto wait = std::make_unique<TqvLengthyHintThread>();
    OnWorker([&] {
        wait->ShowHintText(QStringLiteral("a"));
        wait.reset(); // the window goes on the main thread
    });
    EXPECT_EQ(PleaseWaitWindows(), 0);
}

TEST(GuiPleaseWait, SecondsAsText)
{
    EXPECT_EQ(TqvElapsedTimer::SecondsToText(0), QStringLiteral("00:00:00"));
    EXPECT_EQ(TqvElapsedTimer::SecondsToText(3661), QStringLiteral("01:01:01"));
    EXPECT_EQ(TqvElapsedTimer::SecondsToText(100 * 3600 + 59), QStringLiteral("100:00:59"));
}
