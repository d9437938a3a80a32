/*
 * Tests forms that become children of an MDI area, with their activation and closing.
 * SetMdiMainWindow must name the area and main window first, which the fixture does;
 * SetAsMDIChildForm then gives the form a manager and a sub-window, and without an area the form
 * stays a window of its own. Main window and form handlers write to one shared log, so a test can
 * check that the main window is synchronised before the form hears of its activation. Closed
 * children are deleted through the event loop, so tests pump events before they count what is
 * left.
 */
#include "tests/ui/UiTestSupport.h"
#include "ui/Uqvmdichildmgr.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {
// A main window that notes the re-synchronisations it is asked for.
class MainWindow : public QMainWindow {
public:
    // Belongs to the fixture; while it is null, the synchronisation event goes to QMainWindow like
    // other events.
    std::vector<QString> *log = nullptr;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QvSyncMainUiEvent && log) {
            log->push_back(QStringLiteral("sync"));
            return true;
        }
        return QMainWindow::event(e);
    }
};

// A form that turns down each attempt to close it and counts them, to show that one refusal does
// not keep the other children open.
class RefusingForm : public QWidget {
public:
    int asked = 0;

protected:
    void closeEvent(QCloseEvent *e) override
    {
        ++asked;
        e->ignore();
    }
};

// The log is declared before the window and so destroyed after it. The area needs no deletion,
// because setCentralWidget hands it to the main window.
struct MdiFixture {
    std::vector<QString> log;
    MainWindow main;
    QMdiArea *area = new QMdiArea;
    MdiFixture()
    {
        main.setCentralWidget(area);
        main.resize(800, 600);
        main.log = &log;
        SetMdiMainWindow(area, &main);
        main.show();
        main.activateWindow();
        // Activation arrives through the event loop; waiting here lets it come in before the test
        // body starts.
        QTest::qWaitForWindowActive(&main);
    }
    // The body runs before the members are destroyed, so area and window are unregistered while
    // both still exist.
    ~MdiFixture()
    {
        SetMdiMainWindow(nullptr, nullptr);
        main.log = nullptr;
    }
};
} // namespace

TEST(GuiMdiChild, NullFormRaises)
{
    try {
        SetAsMDIChildForm(nullptr);
        // Reached only if the call did not throw. The expected text ends with a space, which
        // belongs to the message.
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("form parameter can not be null in SetAsMDIChildForm( TForm *form ) "));
    }
}

TEST(GuiMdiChild, FormBecomesAMaximisedChildAndActivationSyncsTheMainWindowFirst)
{
    MdiFixture f;
    auto *form = new QWidget;
    form->setWindowTitle(QStringLiteral("话单管理"));
    auto *content = new QLabel(QStringLiteral("话单管理"), form);
    content->setAlignment(Qt::AlignCenter);
    content->setAutoFillBackground(true);
    content->setPalette(QPalette(QColor(192, 220, 192)));
    (new QVBoxLayout(form))->addWidget(content);
    TqvMdiChildMgr *mgr = SetAsMDIChildForm(form);
    ASSERT_EQ(MdiChildMgrOf(form), mgr);
    mgr->OnActivate = [&](QObject *sender) {
        EXPECT_EQ(sender, form);
        f.log.push_back(QStringLiteral("form activate"));
    };
    mgr->OnDeactivate = [&](QObject *) { f.log.push_back(QStringLiteral("form deactivate")); };
    // Becoming a child does not activate the form; the first entries come with show().
    EXPECT_TRUE(f.log.empty());
    form->show(); // the first child shown becomes the active one
    ASSERT_NE(mgr->SubWindow(), nullptr);
    EXPECT_TRUE(mgr->SubWindow()->isMaximized());
    EXPECT_TRUE(mgr->Active());
    // Only the first two entries are fixed; further synchronisations may follow them.
    ASSERT_GE(f.log.size(), 2u);
    EXPECT_EQ(f.log[0], QStringLiteral("sync"));
    EXPECT_EQ(f.log[1], QStringLiteral("form activate"));

    // Showing a second child deactivates the first; activating the first again calls it back.
    auto *second = new QWidget;
    SetAsMDIChildForm(second);
    // Cleared so that front() is the first event of this switch and not a leftover of the first
    // activation.
    f.log.clear();
    second->show();
    // Names the active child outright, so the checks do not hang on whether show() alone has
    // switched to it.
    f.area->setActiveSubWindow(MdiChildMgrOf(second)->SubWindow());
    EXPECT_TRUE(MdiChildMgrOf(second)->Active());
    EXPECT_FALSE(mgr->Active());
    EXPECT_NE(std::find(f.log.begin(), f.log.end(), QStringLiteral("form deactivate")), f.log.end());
    EXPECT_EQ(f.log.front(), QStringLiteral("sync"));
    f.log.clear();
    f.area->setActiveSubWindow(mgr->SubWindow());
    EXPECT_NE(std::find(f.log.begin(), f.log.end(), QStringLiteral("form activate")), f.log.end());
    // The active child fills the area, without a frame of its own.
    uitest::Pump();
    // Sub-window and form are both as large as the viewport, which leaves no room for a title bar
    // or border.
    EXPECT_EQ(mgr->SubWindow()->geometry(), f.area->viewport()->rect());
    EXPECT_EQ(form->size(), f.area->viewport()->size());
    uitest::Snapshot(&f.main, QStringLiteral("mdi"));
    // Without an argument the call works on the area registered by the fixture.
    CloseAllMdiChildren();
    uitest::Pump();
    EXPECT_TRUE(f.area->subWindowList().isEmpty());
}

TEST(GuiMdiChild, CloseAllAsksEveryChildFromTheLast)
{
    MdiFixture f;
    std::vector<int> order;
    auto *refusing = new RefusingForm;
    SetAsMDIChildForm(refusing);
    refusing->show();
    // Closing deletes both forms; a QPointer turns null then, where a plain pointer would be left
    // dangling.
    QPointer<QWidget> a = new QWidget, b = new QWidget;
    SetAsMDIChildForm(a);
    SetAsMDIChildForm(b);
    a->show();
    b->show();
    QObject::connect(a, &QObject::destroyed, [&] { order.push_back(1); });
    QObject::connect(b, &QObject::destroyed, [&] { order.push_back(2); });
    CloseAllMdiChildren(f.area);
    uitest::Pump();
    EXPECT_EQ(refusing->asked, 1);
    // The children were added as refusing, a, b and are asked from the end: b logs 2, a logs 1,
    // and the refusing form, asked last and once, stays as the one remaining sub-window.
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
    EXPECT_EQ(f.area->subWindowList().size(), 1);
    refusing->setAttribute(Qt::WA_DeleteOnClose, false);
    // Destroying a widget sends no close event, so the form cannot refuse this. It is a child of
    // the sub-window and goes with it.
    delete MdiChildMgrOf(refusing)->SubWindow();
}

// With no area registered there is still a manager, but it has no sub-window. The maximised state
// is set on the form itself and can be read although the form is not shown.
TEST(GuiMdiChild, WithoutAnAreaTheFormStaysATopLevelWindow)
{
    SetMdiMainWindow(nullptr, nullptr);
    QWidget form;
    TqvMdiChildMgr *mgr = SetAsMDIChildForm(&form);
    EXPECT_EQ(mgr->SubWindow(), nullptr);
    EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(form.isWindow());
}
