// Where windows open: whole on the screen, centred on the window they were opened from unless their opener
// placed them, shrunk to the work area when larger; frameless windows place themselves.
#include "tests/ui/UiTestSupport.h"
#include "ui/UqvWindowPlacement.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

QRect WorkArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

std::string Text(const QRect &r)
{
    return "(" + std::to_string(r.x()) + ", " + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height()) + ")";
}

// The opener: a window off the middle of the screen, active, so that being centred on it differs from being
// centred on the screen.
class GuiWindowPlacement : public ::testing::Test {
protected:
    void SetUp() override
    {
        qApp->installEventFilter(&placement);
        const QRect area = WorkArea();
        owner.setWindowTitle(QStringLiteral("前台"));
        owner.setGeometry(area.x() + 30, area.y() + 20, area.width() / 2, area.height() / 2);
        owner.show();
        owner.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    }

    TqvWindowPlacement placement;
    QWidget owner;
};

TEST_F(GuiWindowPlacement, WindowsOpenWholeAndCentredOnTheirOwnerUnlessPlaced)
{
    const QRect area = WorkArea();
    enum Expect { CentredOnOwner, AtBottomRight, FillsTheArea, WherePlaced };
    const struct Case {
        const char *name;
        std::function<QWidget *(QWidget *owner)> make;
        QSize size;
        std::function<void(QWidget *)> place; // what the opener does before showing it
        Expect expect;
    } cases[] = {
        {"dialog of the owner", [](QWidget *o) { return new QDialog(o); }, QSize(300, 200), {}, CentredOnOwner},
        {"dialog without a parent", [](QWidget *) { return new QDialog; }, QSize(300, 200), {}, CentredOnOwner},
        {"tool window of the owner",
         [](QWidget *o) { return new QWidget(o, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint); },
         QSize(260, 180),
         {},
         CentredOnOwner},
        {"picker placed below a box at the bottom of the screen", [](QWidget *o) { return new QDialog(o); },
         QSize(320, 240), [area](QWidget *w) { w->move(area.right() - 100, area.bottom() - 30); }, AtBottomRight},
        {"window taller and wider than the screen",
         [](QWidget *o) { return new QDialog(o); },
         QSize(area.width() + 200, area.height() + 150),
         {},
         FillsTheArea},
        {"frameless pop-up placed by its own code",
         [](QWidget *o) { return new QWidget(o, Qt::Tool | Qt::FramelessWindowHint); }, QSize(200, 100),
         [area](QWidget *w) { w->move(area.left() + 10, area.bottom() + 40); }, WherePlaced},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        owner.activateWindow(); // the operator works in the owner when the window opens
        ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
        std::unique_ptr<QWidget> window(c.make(&owner));
        window->setWindowTitle(QStringLiteral("选择仓库"));
        window->resize(c.size);
        if (c.place)
            c.place(window.get());
        const QPoint placedAt = window->pos();
        window->show();
        QApplication::processEvents();
        const QRect frame = window->frameGeometry();
        switch (c.expect) {
        case CentredOnOwner:
            EXPECT_LE((frame.center() - owner.frameGeometry().center()).manhattanLength(), 2)
                << Text(frame) << " owner " << Text(owner.frameGeometry());
            EXPECT_TRUE(area.contains(frame)) << Text(frame);
            break;
        case AtBottomRight:
            EXPECT_TRUE(area.contains(frame)) << Text(frame);
            EXPECT_EQ(frame.bottomRight(), area.bottomRight()) << Text(frame);
            EXPECT_EQ(window->size(), c.size); // moved, not shrunk
            break;
        case FillsTheArea:
            EXPECT_EQ(frame, area) << Text(frame);
            break;
        case WherePlaced:
            EXPECT_EQ(frame.topLeft(), placedAt) << Text(frame);
            break;
        }
    }
}

// A message box sizes itself as it is shown; it still opens centred on the active window, also without a
// parent.
TEST_F(GuiWindowPlacement, AMessageBoxOpensCentredOnTheActiveWindow)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"),
                    QStringLiteral("本系统已经在运行（程序文件夹：/home/前台/vexo），本次启动结束。\r\n"
                                   "它的窗口已经显示在最前面，请在那里继续使用。"),
                    QMessageBox::Ok);
    box.show();
    QApplication::processEvents();
    const QRect frame = box.frameGeometry();
    EXPECT_LE((frame.center() - owner.frameGeometry().center()).manhattanLength(), 2)
        << Text(frame) << " owner " << Text(owner.frameGeometry());
    EXPECT_TRUE(WorkArea().contains(frame)) << Text(frame);
    uitest::Snapshot(&box, QStringLiteral("message_box_centred"));
}

// A window shown again keeps the place it had (the operator may have moved it), still whole on the screen.
TEST_F(GuiWindowPlacement, AWindowShownAgainKeepsItsPlace)
{
    QDialog dialog(&owner);
    dialog.resize(240, 160);
    dialog.show();
    QApplication::processEvents();
    const QRect area = WorkArea();
    dialog.move(area.left() + 5, area.top() + 5);
    dialog.hide();
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.frameGeometry().topLeft(), QPoint(area.left() + 5, area.top() + 5));
}

} // namespace
