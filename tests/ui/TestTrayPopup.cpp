/*
 * Shows tray notices through the program's own functions and checks what reaches the screen: the
 * text, the screen corner, and the ways a notice goes away. Notices are found by scanning the
 * application's top-level widgets, so one left open by a test would be counted in the next. Waits
 * run the event loop, which the timers and deletions depend on.
 */
#include "tests/support/VexoTestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Ufrmtraypopupwindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace {
QList<TfrmTrayPopupWindow *> Popups()
{
    // Hidden windows don't count, so a notice that is closed but not yet deleted is already left
    // out.
    QList<TfrmTrayPopupWindow *> list;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<TfrmTrayPopupWindow *>(w); p && p->isVisible())
            list.append(p);
    return list;
}

void CloseAll()
{
    // The loop runs over a list built beforehand, so closing a notice can't disturb it.
    for (TfrmTrayPopupWindow *p : Popups())
        p->close();
    uitest::Pump();
}
} // namespace

TEST(GuiTrayPopup, NoticeFromAWorkerThreadAppearsOnTheMainThread)
{
    vexotest::FixedClock clock(QDateTime(QDate(2024, 3, 9), QTime(10, 11, 12)));
    QThread *worker = QThread::create(
        [] { ShowTrayPopup(QStringLiteral("消息窗口提示"), QStringLiteral("计费数据更新完毕."), 20000); });
    worker->start();
    // Blocks the main thread without running its events, so the worker's call has to return before
    // the notice can appear.
    worker->wait();
    delete worker;
    ASSERT_TRUE(uitest::WaitFor([] { return Popups().size() == 1; }));
    TfrmTrayPopupWindow *popup = Popups().first();
    EXPECT_EQ(popup->thread(), qApp->thread());
    EXPECT_EQ(popup->PanelTitle()->Caption(), QStringLiteral("消息窗口提示"));
    EXPECT_EQ(popup->RichEdit1()->toPlainText(), QStringLiteral("[2024-03-09 10:11:12]\n计费数据更新完毕."));
    ASSERT_TRUE(uitest::WaitFor([&] { return popup->TimerHide()->isActive(); }));
    const QRect wa = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(popup->geometry().bottomRight(), wa.bottomRight());
    uitest::Snapshot(popup, QStringLiteral("traypopup"));
    CloseAll();
}

TEST(GuiTrayPopup, EmptyTitleKeepsTheDefaultAndLineBreaksMakeLines)
{
    TfrmTrayPopupWindow *popup = ShowTrayPopupWindow(QString(), QStringLiteral("第一行\r\n第二行\n第三行"), 20000);
    EXPECT_EQ(popup->PanelTitle()->Caption(), QStringLiteral("消息窗口提示"));
    // One line for the time stamp plus three of text make 4; "\r\n" counts as a single break.
    EXPECT_EQ(popup->RichEdit1()->document()->blockCount(), 4);
    CloseAll();
}

TEST(GuiTrayPopup, CloseButtonFreesTheWindowOnce)
{
    // QPointer turns null when the window is deleted, which a plain pointer could not show.
    QPointer<TfrmTrayPopupWindow> popup = ShowTrayPopupWindow(QStringLiteral("t"), QStringLiteral("x"), 20000);
    ASSERT_TRUE(uitest::WaitFor([&] { return popup->SpeedBtnClose()->isEnabled(); }));
    QTest::mouseClick(popup->SpeedBtnClose(), Qt::LeftButton);
    uitest::Pump();
    EXPECT_TRUE(popup.isNull());
}

TEST(GuiTrayPopup, TwoNoticesLieAtTheSamePlaceAndCloseByThemselves)
{
    QPointer<TfrmTrayPopupWindow> a = ShowTrayPopupWindow(QStringLiteral("a"), QStringLiteral("1"), 150);
    QPointer<TfrmTrayPopupWindow> b = ShowTrayPopupWindow(QStringLiteral("b"), QStringLiteral("2"), 150);
    ASSERT_TRUE(uitest::WaitFor([&] { return a && b && a->TimerHide()->isActive() && b->TimerHide()->isActive(); }));
    EXPECT_EQ(a->geometry(), b->geometry());
    EXPECT_TRUE(uitest::WaitFor([&] { return a.isNull() && b.isNull(); }));
}

TEST(GuiTrayPopup, SlideUpIgnoresOtherWindows)
{
    QWidget other;
    SlideUp(&other, 10);
    EXPECT_FALSE(other.isVisible());
}
