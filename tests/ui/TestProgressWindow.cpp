/*
 * Exercises the progress window through its visible text, its counters and the blocking it imposes
 * on the rest of the program. Blocking lasts as long as a window object lives, so the tests use
 * inner scopes and reset() to choose when it ends, then check both the disabled windows and the
 * shared hooks. The overall start tick is a global that outlives single windows.
 */
#include "tests/ui/UiTestSupport.h"
#include "ui/Ufrmprogress.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

TEST(GuiProgressWindow, BlocksTheOtherWindowsWhileItExists)
{
    QWidget main;
    main.show();
    {
        TfrmProgress progress(nullptr, 0, 10, true);
        EXPECT_TRUE(progress.isVisible());
        EXPECT_FALSE(main.isEnabled());
        EXPECT_TRUE(BlockingHooksInstalled());
        // A window opened afterwards takes no clicks.
        QPushButton later(QStringLiteral("later"));
        later.show();
        QSignalSpy clicked(&later, &QPushButton::clicked);
        // This button was created after the blocking began, so the click tests the swallowing of
        // input and not the disabling that main shows.
        QTest::mouseClick(&later, Qt::LeftButton);
        EXPECT_EQ(clicked.count(), 0);
        uitest::Snapshot(&progress, QStringLiteral("progress"));
    }
    EXPECT_TRUE(main.isEnabled());
    EXPECT_FALSE(BlockingHooksInstalled());
    QPushButton after(QStringLiteral("after"));
    after.show();
    QSignalSpy clicked(&after, &QPushButton::clicked);
    QTest::mouseClick(&after, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
}

TEST(GuiProgressWindow, StepShowsTextCountAndAdvancesTheGauge)
{
    TfrmProgress progress(nullptr, 0, 4, true);
    EXPECT_EQ(progress.MessageText(), QStringLiteral("Please wait ..."));
    progress.Step(QStringLiteral("正在处理月统计数据，请稍候..."), 1);
    EXPECT_EQ(progress.MessageText(), QStringLiteral("正在处理月统计数据，请稍候...(1/4)"));
    EXPECT_EQ(progress.Gauge()->Progress(), 1);
    // A step of 0 swaps the text but leaves the count, so the suffix stays (1/4).
    progress.Step(QStringLiteral("只改文字"), 0);
    EXPECT_EQ(progress.MessageText(), QStringLiteral("只改文字(1/4)"));
    EXPECT_EQ(progress.Gauge()->Progress(), 1);
    // The count itself is not capped: 1 + 0 + 5 gives 6 of 4 steps.
    progress.Step(QStringLiteral("x"), 5);
    EXPECT_EQ(progress.StepsDone(), 6);
    EXPECT_EQ(progress.Gauge()->Progress(), 4); // the gauge stops at its maximum
    EXPECT_EQ(progress.PanelText(1), QStringLiteral("本段时长："));
    EXPECT_EQ(progress.PanelText(2), QStringLiteral("00:00:00"));
    uitest::Snapshot(&progress, QStringLiteral("progress-stepped"));
}

TEST(GuiProgressWindow, OverallTimeRunsOnAcrossWindows)
{
    qint64 firstStart;
    {
        TfrmProgress first(nullptr, 0, 1, true);
        firstStart = first.StartTick();
        EXPECT_EQ(g_OverallStartTick, firstStart);
    }
    // Without this pause both windows could start on the same tick, and the strict comparison
    // below would fail.
    QTest::qWait(20);
    // Passing false as the last argument keeps the overall start; true, as for the first window,
    // sets it to the window's own start.
    TfrmProgress second(nullptr, 0, 1, false);
    EXPECT_EQ(g_OverallStartTick, firstStart);
    EXPECT_GT(second.StartTick(), firstStart);
}

TEST(GuiProgressWindow, DeletingANestedWindowKeepsTheOuterBlocking)
{
    QWidget main;
    main.show();
    auto outer = std::make_unique<TfrmProgress>(nullptr, 0, 3, true);
    {
        TfrmProgress inner(nullptr, 0, 2, false);
        inner.Step(QStringLiteral("inner"), 1);
    }
    EXPECT_TRUE(BlockingHooksInstalled());
    EXPECT_FALSE(main.isEnabled());
    // The outer window must still take steps after the nested one is gone.
    outer->Step(QStringLiteral("outer"), 1);
    QPushButton later(QStringLiteral("later"));
    later.show();
    QSignalSpy clicked(&later, &QPushButton::clicked);
    QTest::mouseClick(&later, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 0);
    outer.reset();
    EXPECT_TRUE(main.isEnabled());
}

TEST(GuiProgressWindow, OtherBlockingWindowsStayUsable)
{
    TfrmProgress progress(nullptr, 0, 3, true);
    QPushButton pleaseWait(QStringLiteral("wait"));
    // The mark exempts this button from the swallowing that stops an unmarked one.
    MarkBlockingWindow(&pleaseWait, bkLengthyHint);
    pleaseWait.show();
    QSignalSpy clicked(&pleaseWait, &QPushButton::clicked);
    QTest::mouseClick(&pleaseWait, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
}

TEST(GuiProgressWindow, StepsFromAWorkerArriveThroughTheEventQueue)
{
    TfrmProgress progress(nullptr, 0, 100, true);
    QThread *worker = QThread::create([&progress] {
        for (int i = 0; i < 50; ++i)
            progress.Step(QStringLiteral("worker"), 1);
    });
    worker->start();
    // Waiting here lets the main thread handle the queued steps.
    ASSERT_TRUE(uitest::WaitFor([&] { return progress.StepsDone() == 50; }));
    // The count can reach 50 before the thread has ended, and deleting a running QThread aborts
    // the program.
    worker->wait();
    delete worker;
    EXPECT_EQ(progress.MessageText(), QStringLiteral("worker(50/100)"));
}
