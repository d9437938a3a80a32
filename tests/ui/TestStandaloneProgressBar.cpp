#include "tests/ui/UiTestSupport.h"
#include "ui/UqvProgressBar.h"

#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <thread>

TEST(StandaloneProgressBar, HeightFollowsTheMetricsUnlessTheyAreTiny)
{
    const struct {
        TqvProgressBarMetrics metrics;
        int height;
    } cases[] = {
        {{2, 17, 17}, 2 * 2 + 17 + 17}, {{2, 15, 30}, 2 * 2 + 15 + 30}, // large scroll bars
        {{2, 15, 6}, 2 * 2 + 15 + 6},                                   // 6 + 4 = 10: still the metrics
        {{1, 15, 7}, 2 * 1 + 15 + 12},                                  // 7 + 2 = 9 < 10: the fixed 12 pixels
        {{0, 12, 0}, 12 + 12},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TqvProgressBar::WindowHeight(c.metrics), c.height)
            << c.metrics.cyEdge << " " << c.metrics.cySmCaption << " " << c.metrics.cyVScroll;
}

TEST(StandaloneProgressBar, WindowLiesAcrossTheMiddleOfTheScreen)
{
    EXPECT_EQ(TqvProgressBar::WindowRect(QSize(1024, 768), 40), QRect(128, 364, 768, 40));
    EXPECT_EQ(TqvProgressBar::WindowRect(QSize(1366, 767), 39), QRect(170, 364, 1020, 39));
}

TEST(GuiStandaloneProgressBar, BlocksTheOtherWindowsWhileItExists)
{
    QWidget other;
    auto *button = new QPushButton(QStringLiteral("按钮"), &other);
    other.show();
    {
        TqvProgressBar bar(&other, 0, 10);
        QWidget *window = bar.Window();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_TRUE(window->windowFlags() & Qt::Tool);
        EXPECT_TRUE(IsBlockingWindow(window));
        EXPECT_FALSE(other.isEnabled());
        EXPECT_TRUE(BlockingHooksInstalled());
        EXPECT_EQ(bar.Bar()->minimum(), 0);
        EXPECT_EQ(bar.Bar()->maximum(), 10);
        EXPECT_EQ(bar.Bar()->value(), 0);
        EXPECT_TRUE(bar.Caption().isEmpty());
        window->close(); // the user cannot close it
        EXPECT_TRUE(window->isVisible());
    }
    EXPECT_TRUE(other.isEnabled());
    EXPECT_FALSE(BlockingHooksInstalled());
    EXPECT_TRUE(button->isEnabled());
}

// A job under the bar leaves the program as the operator can type into it: the window that should be active is,
// with the focus on the control that had it (disabling the windows took it away), also where none of the
// program's windows was active any more (a window manager may leave it so when the backup window closes itself
// as its question box closes; here the bar takes the activation with it when it goes).
TEST(GuiStandaloneProgressBar, WhenItGoesTheOperatorsWindowIsActiveWithItsFocus)
{
    enum Course { MainWindowAlone, DialogHidesItself, ModalDialogStays };
    for (const Course course : {MainWindowAlone, DialogHidesItself, ModalDialogStays}) {
        SCOPED_TRACE(course);
        // Each window with two fields, the focus in its second one.
        QMainWindow main;
        auto *central = new QWidget(&main);
        (new QVBoxLayout(central))->addWidget(new QLineEdit(central));
        auto *board = new QLineEdit(central);
        central->layout()->addWidget(board);
        main.setCentralWidget(central);
        main.show();
        QDialog dialog(&main);
        (new QVBoxLayout(&dialog))->addWidget(new QLineEdit(&dialog));
        auto *field = new QLineEdit(&dialog);
        dialog.layout()->addWidget(field);
        dialog.setModal(true);
        board->setFocus();
        main.activateWindow();
        ASSERT_TRUE(uitest::WaitFor([&] { return QApplication::activeWindow() == &main; }));
        QWidget *window = &main;
        QWidget *focus = board;
        if (course != MainWindowAlone) {
            dialog.show();
            field->setFocus();
            dialog.activateWindow();
            ASSERT_TRUE(uitest::WaitFor([&] { return QApplication::activeWindow() == &dialog; }));
            if (course == DialogHidesItself) {
                dialog.hide();
            } else {
                window = &dialog;
                focus = field;
            }
        }
        {
            TqvProgressBar bar(nullptr, 0, 1);
            uitest::Pump();
            EXPECT_NE(QApplication::activeWindow(), window) << "the bar took the activation";
        }
        EXPECT_TRUE(uitest::WaitFor([&] { return QApplication::activeWindow() == window; }))
            << "active: "
            << (QApplication::activeWindow() ? qPrintable(QApplication::activeWindow()->objectName()) : "none");
        EXPECT_EQ(QApplication::focusWidget(), focus);
    }
}

TEST(GuiStandaloneProgressBar, StepsShowTextCountAndElapsedTime)
{
    TqvProgressBar bar(nullptr, 0, 3);
    const QString table = QStringLiteral("正在创建并效验：RuZhuDengJi,请稍候......");
    bar.StepIt(table);
    bar.StepIt(table);
    EXPECT_EQ(bar.StepsDone(), 2);
    EXPECT_EQ(bar.Bar()->value(), 2);
    EXPECT_EQ(bar.StepText(), table + QStringLiteral("(2/3)"));
    bar.UpdateCaption();
    EXPECT_EQ(bar.Caption(), table + QStringLiteral("(2/3) [ 00:00:00 ]"));
    uitest::Snapshot(bar.Window(), QStringLiteral("standaloneprogressbar"));
    // Stepping past the end keeps the bar full.
    bar.StepIt(table);
    bar.StepIt(table);
    EXPECT_EQ(bar.Bar()->value(), 3);
    EXPECT_EQ(bar.StepText(), table + QStringLiteral("(4/3)"));
    // The timer refreshes the caption by itself.
    bar.StepIt(QStringLiteral("最后"));
    EXPECT_TRUE(uitest::WaitFor([&] { return bar.Caption().startsWith(QStringLiteral("最后(5/3) [ ")); }, 2000));
}

TEST(GuiStandaloneProgressBar, SetRangeRestartsTheCountAndOptionallyTheTime)
{
    TqvProgressBar bar(nullptr, 0, 5);
    bar.StepIt(QStringLiteral("a"));
    QTest::qWait(30);
    const qint64 before = bar.ElapsedMs();
    ASSERT_GE(before, 30);
    bar.SetRange(10, 20, false);
    EXPECT_EQ(bar.StepsDone(), 0);
    EXPECT_EQ(bar.Min(), 10);
    EXPECT_EQ(bar.Max(), 20);
    EXPECT_EQ(bar.Bar()->value(), 10);
    EXPECT_GE(bar.ElapsedMs(), before); // the time runs on
    bar.StepIt(QStringLiteral("b"));
    EXPECT_EQ(bar.StepText(), QStringLiteral("b(1/20)"));
    bar.SetRange(0, 7, true);
    EXPECT_LT(bar.ElapsedMs(), before); // the time starts again
    EXPECT_EQ(bar.StepsDone(), 0);
    EXPECT_TRUE(BlockingHooksInstalled());
}

TEST(GuiStandaloneProgressBar, AnotherThreadStepsThroughTheMainThreadsQueue)
{
    TqvProgressBar bar(nullptr, 0, 200);
    std::thread worker([&] {
        for (int i = 0; i < 200; ++i)
            bar.StepIt(QStringLiteral("删除话单"));
    });
    // The worker never waits for the main thread; the window follows once the events are served.
    worker.join();
    EXPECT_EQ(bar.StepsDone(), 200);
    EXPECT_EQ(bar.StepText(), QStringLiteral("删除话单(200/200)"));
    EXPECT_TRUE(uitest::WaitFor([&] { return bar.Bar()->value() == 200; }));
    EXPECT_TRUE(uitest::WaitFor([&] { return bar.Caption().startsWith(QStringLiteral("删除话单(200/200) [ ")); }));
}
